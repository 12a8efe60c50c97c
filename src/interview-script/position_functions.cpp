// The built-in functions that tell where the script runs, in what order things are shown, and how long they took.

#include <algorithm>
#include <numeric>

#include "interview-script/answer_reading.h"
#include "interview-script/builtin_functions.h"
#include "interview-script/masque_call.h"
#include "interview/masque_saisie.h"
#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "web-pages/internet_page_state.h"

namespace velto {
namespace {

/// The rank of the current iteration among those that are asked.
int CountAskedIterations(const CMasqueSaisie& interview, int iteration, int currentEntry)
{
    // Iterations of the same loop that belong to an earlier pass of an enclosing loop lie before
    // the parent entry, so the lower bound drops them. With the parent at 4, iterations at 5, 8
    // and 11, the one at 8 skipped by routing and the script at 12, the rank is 2.
    const int parent = interview.GetParentEntry(iteration);
    const std::vector<int> entries = EntriesOfQuestion(interview, interview.GetReponse(iteration).GetNroQuestion());
    return static_cast<int>(std::ranges::count_if(entries, [&](int entry) {
        return entry > parent && entry <= currentEntry && !interview.GetReponse(entry).IsSkippedByRouting();
    }));
}

// Gives 0 when the script is in no loop or the level does not exist, and -1 when the item's code
// has no place in the loop's order.
int32_t CurrentItem(CMasqueCall& call)
{
    const CMasqueSaisie& interview = call.Interview();
    const int currentEntry = call.Dialect().GetCurrentEntry();
    std::vector<int> iterations;
    // An entry without a question leaves the list empty, so the level check below ends the call
    // with 0.
    if (interview.GetQuestionParNroReponse(currentEntry))
        interview.IsResponseLoopOrInsideLoop(currentEntry, iterations);
    const int32_t level = call.Integer(0);
    if (level < 1 || level > CountOf(iterations))
        return 0;

    const int iteration = iterations[level - 1];
    const CQuestion& loop = *interview.GetQuestionParNroReponse(iteration);
    const int32_t code = interview.GetReponse(iteration).GetReponseAModalite();
    // A loop without a list of items has no order to look up. A counter gives its own number, with
    // a negative one turned into 0, and other kinds give 0.
    if (!loop.EstAModalite())
        return loop.Is(LoopType::Counter) ? std::max(code, 0) : 0;
    if (call.GetId<MasqueFunctionId>() == MasqueFunctionId::CurrentItemOrder)
        return CountAskedIterations(interview, iteration, currentEntry);
    // The place is counted from 0 while scripts count from 1: place 2 is returned as 3.
    int place = 0;
    return interview.TransformReponseCodeIntoOrder(loop, code, place) ? place + 1 : -1;
}

// Gives the positions, from 1, of a chapter's direct sub-questions in the order that the interview
// shows them.
std::vector<int32_t> OrderOfChapter(const CMasqueSaisie& interview, int index)
{
    const CQuestion& chapter = interview.GetQuestionnaire()->GetQuestion(index);
    CDWordArray children;
    interview.GetQuestionnaire()->TrouverSousQuestions(children, index, true);
    // The sub-questions found above serve only for their number. They are overwritten with 1, 2, 3
    // and so on, and rotating these gives design positions in shown order, such as 3, 1, 2.
    std::iota(children.begin(), children.end(), 1U);
    // The chapter's own ordering, seed and code go in, so the result depends on the same settings
    // as the chapter itself.
    interview.EffectuerRotation(chapter.GetOrdreReponse(), chapter.GetRotationSeed(), chapter.GetCodeQuestion(),
                                children);
    return {children.begin(), children.end()};
}

ResponseItems ShownResponses(const CMasqueSaisie& interview, int entry)
{
    ResponseItems items;
    interview.CreateResponsesArray(entry, items, true, true, -1, -1);
    return items;
}

/// Adds the responses that only other iterations of the page show, so that a grid has a row for each.
void AddResponsesOfPage(const CMasqueSaisie& interview, int entry, const std::vector<int>& pageEntries,
                        ResponseItems& items)
{
    // Entries of the same question are recognised below by the address of the question object.
    const CQuestion& question = *interview.GetQuestionParNroReponse(entry);
    std::vector<int> order;
    // The order is worked out only when the first response has to be inserted, as many pages need
    // none. A response outside that order ranks by its own index.
    const auto orderOf = [&](const std::shared_ptr<CMasqueModality>& item) {
        if (order.empty()) {
            CMasqueSaisie::Responses responses;
            question.GetAdrModalities(responses, false);
            interview.EvaluateResponseOrder(question, responses, order, entry, nullptr);
        }
        return IsValidIndex(order, item->GetIndex() - 1) ? order[item->GetIndex() - 1] : item->GetIndex();
    };

    for (const int other : pageEntries) {
        if (other == entry || interview.GetQuestionParNroReponse(other) != &question)
            continue;
        for (const auto& item : ShownResponses(interview, other)) {
            // Responses are matched by code, so one that several iterations show gets a single
            // row.
            if (std::ranges::find(items, item->GetCode(), &CMasqueModality::GetCode) != items.end())
                continue;
            // The new response goes before the first listed one that ranks higher, or at the end.
            // With ranks 1 and 4 listed, rank 3 lands between them; those already listed keep
            // their relative order.
            const auto follows = [&](const auto& listed) { return orderOf(listed) > orderOf(item); };
            items.insert(std::ranges::find_if(items, follows), item);
        }
    }
}

// Gives the indexes of the responses in shown order, or an empty list when the question has no
// entry related to the current one. While a page is rendered, responses shown by its other
// iterations are merged in.
std::vector<int32_t> OrderOfResponses(const CMasqueLanguage& dialect, const CQuestion& question)
{
    const CMasqueSaisie& interview = dialect.Interview();
    const int entry = interview.FindRelatedEntry(dialect.GetCurrentEntry(), question, false);
    if (entry < 0)
        return {};
    ResponseItems items = ShownResponses(interview, entry);
    if (const CInternetPageState* page = dialect.GetPageState())
        AddResponsesOfPage(interview, entry, page->GetEntries(), items);
    std::vector<int32_t> positions;
    for (const auto& item : items)
        positions.push_back(item->GetIndex());
    return positions;
}

// Half open: `first` belongs to the range and `end` does not.
struct EntryRange {
    int first;
    int end;
};

/// The inside of the innermost iteration of one of the loops that the script runs in; else the whole interview.
EntryRange CurrentIterationOf(const CMasqueLanguage& dialect, const std::vector<int>& loops)
{
    const CMasqueSaisie& interview = dialect.Interview();
    // The climb starts at the parent, so an iteration that is itself the current entry is not
    // considered. An empty list of loops matches nothing and leads to the whole interview.
    for (int entry = interview.GetParentEntry(dialect.GetCurrentEntry()); entry >= 0;
         entry = interview.GetParentEntry(entry)) {
        // The iteration's own entry stays outside the range. The subtree end is its last entry,
        // hence the 1 added to make an exclusive end.
        if (IndexOf(loops, interview.GetReponse(entry).GetNroQuestion()) >= 0)
            return {entry + 1, interview.GetSubTreeEnd(entry) + 1};
    }
    return {0, interview.GetNbreReponse()};
}

/// The time spent from one question to the other, each time that both occur in the range, or only the first time.
double TimeBetween(const CMasqueSaisie& interview, const CQuestion& one, const CQuestion& other, EntryRange range,
                   bool repeats)
{
    double seconds = 0;
    for (int start = range.first; start < range.end;) {
        const auto find = [&](const CQuestion& question) {
            return interview.TrouverCodeQuestion(question.GetCodeQuestion(), SearchDirection::Forward, start);
        };
        // Sorting the two lets the questions be given in either order. As a question that is not
        // found gives a negative entry, testing the smaller one catches a miss of either.
        const auto [first, last] = std::minmax({find(one), find(other)});
        if (first < 0 || last >= range.end)
            break;
        // Both ends count, so naming one question twice gives the time spent on it alone. A
        // negative duration adds nothing: 5, -1 and 10 make 15.
        for (int entry = first; entry <= last; ++entry)
            seconds += std::max(interview.GetReponse(entry).GetDuration(), 0.0);
        // The next search begins behind this pair, so no entry is counted twice. Moving to the end
        // of the range stops the loop after one pair.
        start = repeats ? last + 1 : range.end;
    }
    return seconds;
}

// With one argument the time is that of the single question. An unknown question gives 0.
double InterviewTime(CMasqueCall& call)
{
    const int first = FindQuestionOrReport(call, call.Text(0), call.Text(0));
    const int last = call.Has(1) ? FindQuestionOrReport(call, call.Text(1), call.Text(1)) : first;
    if (first < 0 || last < 0)
        return 0;

    const CQuestionnaire& questionnaire = call.Questionnaire();
    std::vector<int> loops;
    std::vector<int> loopsOfLast;
    questionnaire.IsQuestionInLoop(first, loops);
    questionnaire.IsQuestionInLoop(last, loopsOfLast);
    // Both questions must sit in exactly the same loops, or their occurrences could not be paired.
    if (loops != loopsOfLast)
        return 0;
    // The third argument limits the sum to the iteration that the script is in. Without it,
    // questions inside a loop are summed over all iterations of the interview.
    const EntryRange range = CurrentIterationOf(call.Dialect(), call.Flag(2) ? loops : std::vector<int>());
    return TimeBetween(call.Interview(), questionnaire.GetQuestion(first), questionnaire.GetQuestion(last), range,
                       !loops.empty());
}

}  // namespace

// The level must be a number; any other type is a run error instead of 0.
void RunCurrentItem(CMasqueCall& call)
{
    if (call[0].GetRunType() == ValueType::Number)
        call.Result().SetValue(CurrentItem(call));
    else
        call.Result().SetRunError();
}

// An unknown question yields an empty number array, so the result keeps its type.
void RunOrderOf(CMasqueCall& call)
{
    const int index = FindQuestionOrReport(call, call.Text(0), call.Text(0));
    if (index < 0)
        return call.Result().SetNumbers(ValueType::Number, {});
    const CQuestion& question = call.Questionnaire().GetQuestion(index);
    call.Result().SetValue(question.IsChapter() ? OrderOfChapter(call.Interview(), index)
                                                : OrderOfResponses(call.Dialect(), question));
}

void RunInterviewTime(CMasqueCall& call)
{
    call.Result().SetValue(InterviewTime(call));
}

}  // namespace velto
