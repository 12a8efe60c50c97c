// The response lists of a question, as scripts get them.

#include <algorithm>
#include <set>
#include <unordered_map>

#include "design-packages/qmc_control.h"
#include "foundation/static_tools.h"
#include "interview-script/masque_call.h"
#include "interview-script/masque_language_context.h"
#include "interview-script/response_objects.h"
#include "interview/masque_modality.h"
#include "interview/masque_saisie.h"
#include "model/media_resource.h"
#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "screens/element_virtual.h"
#include "web-pages/internet_page_state.h"

namespace velto {
namespace {

using Id = MasquePropertyId;
using Items = CMasqueLanguageContext::ResponseItems;
/// Items in the order of the result; null where a rank was not given.
using Selection = std::vector<const CMasqueModality*>;

// Chooses between the full list and the one cut down to what is available. BuildThroughCache also
// uses it to pick one of the two cache slots.
enum class Shown { All, AvailableOnly };
enum class Headers { Dropped, Kept };

/// The items of one entry, and the values that are made from them.
class CResponseList {
public:
    // Reads the context, interview and entry position from the call once. The item list starts out
    // empty, so returning before any Build gives the script an empty result.
    explicit CResponseList(CMasqueCall& call)
        : m_call(call), m_dialect(call.Dialect()), m_interview(call.Interview()), m_entry(call.Entry(0))
    {}

    void Build(Shown shown, Headers headers, const CEcranVirtual* screen = nullptr)
    {
        // Data is read into the items only when CreateResponsesArray reports success; otherwise
        // the list stays as that call left it. The two ids passed from the dialect are the same
        // ones that BuildThroughCache tests before it uses the cache.
        if (m_interview.CreateResponsesArray(m_entry, *m_items, shown == Shown::AvailableOnly, headers == Headers::Kept,
                                             m_dialect.GetIgnoreResponseQuestionID(), m_dialect.GetRotatingResponse()))
            m_interview.ReadDataForResponsesArray(m_entry, *m_items, m_dialect.GetCurrentEntry(),
                                                  m_call.IsNamedQuestion(0), screen);
    }

    void BuildThroughCache(Shown shown, Headers headers)
    {
        // The lists that an ignore or order script sees are not the ones that other scripts should get.
        CMasqueLanguageContext* cache = m_dialect.GetContext();
        // Both ids are -1 when no such script is running. Only then may the cache be read or
        // filled.
        if (!cache || m_dialect.GetIgnoreResponseQuestionID() != -1 || m_dialect.GetRotatingResponse() != -1)
            return Build(shown, headers);

        const bool withHeaders = headers == Headers::Kept;
        // The cache for all responses is keyed by entry alone, without the header flag, so callers
        // asking for Shown::All here have to agree on one Headers value. The cache for available
        // responses keeps the two header variants apart.
        if (shown == Shown::All ? cache->FindCachedResponses(m_entry, *m_items)
                                : cache->FindCachedAvailableResponses(m_entry, withHeaders, *m_items))
            return;
        Build(shown, headers);
        if (shown == Shown::All)
            cache->SetCachedResponses(m_entry, *m_items);
        else
            cache->SetCachedAvailableResponses(m_entry, withHeaders, *m_items);
    }

    // Puts an extra item, such as a header or a counter value, under the ownership of this list,
    // so that Share can hand it out like the built ones. Pointers already held in a Selection stay
    // valid, because the list stores pointers to items and growing it does not move the items.
    CMasqueModality& Add(std::shared_ptr<CMasqueModality> item)
    {
        // Captions are later translated against the entry position of the item, so an item made by
        // hand needs it too.
        item->SetEntryPosition(m_entry);
        return *m_items->emplace_back(std::move(item));
    }

    const Items& GetItems() const { return *m_items; }

    Selection All() const
    {
        Selection all;
        for (const auto& item : *m_items)
            all.push_back(item.get());
        return all;
    }

    // Places each selected item at its rank minus one, whatever its place in the list. Ranks 1 and
    // 3 give three elements with null in the middle, so callers must expect null. Selected items
    // with a rank below 1 are left out, and of two items with the same rank the later one in the
    // list wins.
    Selection SelectedByRank() const
    {
        Selection answers;
        for (const auto& item : *m_items) {
            if (!item->IsSelected() || item->GetRank() < 1)
                continue;
            const auto rank = static_cast<size_t>(item->GetRank());
            // Only ever grows: an item of rank 2 that follows one of rank 5 must not cut the
            // result back to two elements.
            answers.resize(std::max(answers.size(), rank));
            answers[rank - 1] = item.get();
        }
        return answers;
    }

    void Return(const CMasqueModality* item) const { m_call.Result().SetValue(ValueType::Response, Share(item)); }
    // Keeps the length and the gaps of the selection: a null element becomes a null object at the
    // same index.
    void Return(const Selection& selection) const
    {
        std::vector<std::shared_ptr<const CObjet>> objects;
        for (const CMasqueModality* item : selection)
            objects.push_back(Share(item));
        m_call.Result().SetValue(ValueType::Response, objects);
    }

private:
    // Uses the aliasing constructor of shared_ptr: the pointer refers to one item but shares
    // ownership of the whole list. A script that holds a single response thus keeps its siblings,
    // parent and children alive after this object is gone. A null item gives a pointer that
    // compares equal to null.
    std::shared_ptr<const CObjet> Share(const CMasqueModality* item) const { return {m_items, item}; }

    CMasqueCall& m_call;
    const CMasqueLanguage& m_dialect;
    const CMasqueSaisie& m_interview;
    int m_entry;
    // Shared rather than held by value, since the results handed to the script outlive the
    // CResponseList on the stack of the caller.
    std::shared_ptr<Items> m_items = std::make_shared<Items>();
};

/// The place of the item that an entry holds, or -1.
int PlaceOfItem(const Selection& items, const CReponse& entry)
{
    // Items are matched by code, not by index, so the place found is valid only for the selection
    // passed in. Null gaps are skipped but still count as places.
    const int32_t code = entry.GetReponseAModalite();
    const auto found = std::ranges::find_if(items, [&](const auto* item) { return item && item->GetCode() == code; });
    return found != items.end() ? static_cast<int>(found - items.begin()) : -1;
}

/// The questions that the element being written shows; none without one.
std::set<int> QuestionsOfCurrentElement(const CMasqueLanguage& dialect)
{
    std::set<int> entries;
    if (const CElementVirtual* element = dialect.GetCurrentElement())
        element->FindEntryPositions(entries, dialect.Interview());
    std::set<int> questions;
    // Several entries can belong to one question, for example in different iterations, and the set
    // reduces them to one number. Entries that lead to no question are passed over.
    for (const int entry : entries) {
        if (dialect.Interview().GetQuestionParNroReponse(entry))
            questions.insert(dialect.Interview().GetReponse(entry).GetNroQuestion());
    }
    return questions;
}

/// Takes the iterations in which nothing is left to show out of a loop's answer. What a routing of the page itself has
/// skipped still counts, since the respondent can bring it back.
void DeselectEmptyIterations(const CMasqueLanguage& dialect, int loopEntry, const Items& items)
{
    const CMasqueSaisie& interview = dialect.Interview();
    std::set<int> pageEntries;
    if (const CInternetPageState* page = dialect.GetPageState())
        pageEntries.insert(page->GetEntries().begin(), page->GetEntries().end());
    // An empty set means no restriction, so without a current element an entry of any question can
    // keep its iteration.
    const std::set<int> questions = QuestionsOfCurrentElement(dialect);
    const auto showsSomething = [&](int iteration) {
        // Walks the entries below the iteration up to and including the end of its subtree. The
        // entry of the iteration itself is not looked at, so an iteration with nothing under it
        // shows nothing.
        for (int entry = iteration + 1, end = interview.GetSubTreeEnd(iteration) + 1; entry < end; ++entry) {
            const CReponse& inner = interview.GetReponse(entry);
            if ((questions.empty() || questions.contains(inner.GetNroQuestion())) &&
                (!inner.EstTypeReponseSautee() || pageEntries.contains(inner.GetFilteringResponse())))
                return true;
        }
        return false;
    };

    std::vector<int32_t> codes;
    std::vector<int> iterations;
    // Fills two parallel vectors, the code at each place belonging to the iteration entry at the
    // same place. If a code occurs twice, try_emplace keeps the first.
    interview.GetLoopAllResponseIds(loopEntry, codes, &iterations, nullptr);
    std::unordered_map<int32_t, int> iterationOf;
    for (size_t place = 0; place < codes.size(); ++place)
        iterationOf.try_emplace(codes[place], iterations[place]);

    std::vector<int> freedRanks;
    for (const auto& item : items) {
        const auto found = iterationOf.find(item->GetCode());
        // An item whose code has no iteration entry stays selected, as there is nothing to judge
        // it by.
        if (!item->IsSelected() || found == iterationOf.end() || showsSomething(found->second))
            continue;
        // The rank has to be noted before it is reset, because the second pass needs it to close
        // the gaps.
        freedRanks.push_back(item->GetRank());
        item->SetSelected(false);
        item->SetRank(0);
    }
    // The search below needs sorted ranks, and all of them must be known first, since an item late
    // in the list can free a low rank.
    std::ranges::sort(freedRanks);
    for (const auto& item : items) {
        // Each item moves up by the number of freed ranks below its own. With ranks 1 to 4 and
        // rank 2 freed, 1 stays, 3 becomes 2 and 4 becomes 3. Items of rank 0 have nothing below
        // them and keep 0.
        const auto freedBelow = std::ranges::lower_bound(freedRanks, item->GetRank()) - freedRanks.begin();
        item->SetRank(item->GetRank() - static_cast<int>(freedBelow));
    }
}

// Climbs from the parent of the current entry until it meets an entry of the loop or runs out of
// parents, which a negative position signals. The current entry itself does not count, so a script
// on the loop question is not inside it unless an outer entry belongs to the same question.
bool RunsInsideLoop(const CMasqueLanguage& dialect, int loop)
{
    const CMasqueSaisie& interview = dialect.Interview();
    for (int entry = interview.GetParentEntry(dialect.GetCurrentEntry()); entry >= 0;
         entry = interview.GetParentEntry(entry)) {
        if (interview.GetReponse(entry).GetNroQuestion() == loop)
            return true;
    }
    return false;
}

/// The iterations that share a page with the one of the entry.
Selection PageOfIteration(const CMasqueLanguage& dialect, int entry, const CQuestion& loop, const Selection& answers)
{
    const int place = PlaceOfItem(answers, dialect.Interview().GetReponse(entry));
    // Without a place among the answers there is no page to choose, so the result is empty rather
    // than the full list.
    if (place < 0)
        return {};
    // The page size is a caption that may depend on the entry, so it is translated in that context
    // before it is turned into a number.
    const int pageSize =
        CStaticTools::ToLong(dialect.TranslateCaption(CMixedText(loop.GetMaxVisibleResponses()), entry, 0).Text());
    if (pageSize < 1 || pageSize >= CountOf(answers))
        return answers;
    // Integer division finds the start of the page. With a page size of 3 and place 4, first is 3
    // and the page holds places 3 to 5; with five answers the upper bound is cut to 5, leaving
    // places 3 and 4.
    const int first = place / pageSize * pageSize;
    return {answers.begin() + first, answers.begin() + std::min(first + pageSize, CountOf(answers))};
}

/// The response above an indented one, in the question that owns them; null when there is none.
const CModalite* ParentResponse(const CQuestion& question, int32_t code)
{
    // The response found by code may belong to another question than the one asked. Parent indexes
    // count within the owner's own list, so the code is looked up a second time there.
    const CModalite* response = nullptr;
    const CQuestion* owner = question.FindModaliteById(code, response) ? response->GetQuestion() : nullptr;
    int index = 0;
    const int parent = owner && owner->FindModaliteById(code, index) ? owner->GetParentModalite(index) : -1;
    return parent >= 0 ? &owner->GetModalite(parent) : nullptr;
}

std::shared_ptr<CMasqueModality> MakeHeaderItem(const CMasqueSaisie& interview, const CModalite& header)
{
    auto item = std::make_shared<CMasqueModality>(&header);
    const CQuestionnaire& questionnaire = *interview.GetQuestionnaire();
    int resource = header.GetResource();
    // An index outside the questionnaire's resources means no picture; the item is returned
    // without a resource or URL.
    if (resource < 0 || resource >= questionnaire.GetResourceCount())
        return item;
    const int32_t code = questionnaire.GetResource(resource).GetCode();
    // The localised index goes into its own variable, so a failed lookup leaves the header's own
    // resource in place. A code of 0 is not looked up at all.
    if (int localised = 0; code != 0 && questionnaire.FindLocalisedResource(localised, code, interview.GetLanguageId(),
                                                                            interview.GetVersionId()))
        resource = localised;
    item->SetResource(resource);
    item->SetResourceUrl(interview.GetResourceUrl(resource));
    return item;
}

// Puts the unselectable parent of indented answers in front of them, once per run. With a and b
// under header H and c at the top level, the answers a, b, c become H, a, b, c, while a, c, b
// become H, a, c, H, b.
Selection WithHeaders(const Selection& answers, const CQuestion& question, const CMasqueSaisie& interview,
                      CResponseList& list)
{
    Selection result;
    const CModalite* lastHeader = nullptr;
    for (const CMasqueModality* answer : answers) {
        const bool isIndented = answer && answer->GetIndent() > 1;
        const CModalite* parent = isIndented ? ParentResponse(question, answer->GetCode()) : nullptr;
        // A top-level answer, or one under a parent that can itself be selected, ends the run. A
        // null gap does not, so the header is not repeated after it.
        if ((answer && !isIndented) || (parent && parent->IsSelectable())) {
            lastHeader = nullptr;
        } else if (parent && parent != lastHeader) {
            // The new item is appended to the list for ownership only; its position for the script
            // comes from the result.
            result.push_back(&list.Add(MakeHeaderItem(interview, *parent)));
            lastHeader = parent;
        }
        result.push_back(answer);
    }
    return result;
}

Selection AvailableAnswers(CMasqueCall& call, const CQuestion& question, CResponseList& list)
{
    const CMasqueLanguage& dialect = call.Dialect();
    // Must come before SelectedByRank, which reads the selection and ranks that this step changes.
    if (question.IsLoop())
        DeselectEmptyIterations(dialect, call.Entry(0), list.GetItems());
    Selection answers = list.SelectedByRank();
    // Paging comes before the headers are added, so that headers do not count towards the page
    // size. It applies only when the current script runs within an iteration of this same loop.
    if (question.IsLoop() && RunsInsideLoop(dialect, call.QuestionIndex(0)))
        answers = PageOfIteration(dialect, call.Entry(0), question, answers);
    return WithHeaders(answers, question, call.Interview(), list);
}

// Counter loops get a response made on the spot, in which the number serves as caption, entry
// code, code and index alike. The item takes over ownership of that response.
std::shared_ptr<CMasqueModality> MakeCounterItem(const CQuestion& loop, int32_t count, int32_t languageId)
{
    auto response = std::make_unique<CModalite>();
    response->SetQuestion(&loop);
    response->SetLongCaption(languageId, IntegerText(count));
    response->SetEntryCode(IntegerText(count));
    response->SetCode(count);
    response->SetExclusive(true);
    auto item = std::make_shared<CMasqueModality>(std::move(response));
    item->SetIndex(count);
    return item;
}

}  // namespace

bool CMasqueLanguage::IsResponseArraySupported(const CQuestion& question)
{
    return question.EstAModalite() || question.Is(LoopType::Counter);
}

// Headers are also kept when there is no current QMC to ask.
bool CMasqueLanguage::IsHeaderInAvailableResponses() const
{
    return !m_currentQmc || m_currentQmc->IsManageHeader();
}

void RunResponseList(CMasqueCall& call)
{
    CResponseList list(call);
    const CQuestion* question = call.Interview().GetQuestionParNroReponse(call.Entry(0));
    // An unsupported question gives an empty array, not a missing value.
    if (!question || !CMasqueLanguage::IsResponseArraySupported(*question))
        return list.Return(Selection());

    const CInternetPageState* page = call.Dialect().GetPageState();
    const CEcranVirtual* screen = page ? page->GetScreen() : nullptr;
    switch (call.GetId<Id>()) {
    case Id::Responses: list.BuildThroughCache(Shown::All, Headers::Kept); return list.Return(list.All());
    case Id::AvailableResponses:
        list.BuildThroughCache(Shown::AvailableOnly,
                               call.Dialect().IsHeaderInAvailableResponses() ? Headers::Kept : Headers::Dropped);
        return list.Return(list.All());
    case Id::Answers: list.Build(Shown::All, Headers::Dropped, screen); return list.Return(list.SelectedByRank());
    default:
        // Built afresh instead of through the cache, because AvailableAnswers then changes ranks
        // and selection in these items and adds headers to the list.
        list.Build(Shown::AvailableOnly, Headers::Dropped, screen);
        return list.Return(AvailableAnswers(call, *question, list));
    }
}

void RunCurrentIteration(CMasqueCall& call)
{
    CResponseList list(call);
    const CQuestion* loop = call.Interview().GetQuestionParNroReponse(call.Entry(0));
    if (!loop || !loop->IsLoop())
        return list.Return(nullptr);
    const CReponse& iteration = *call.Answer(0);
    // The item is made from the value stored in the iteration, so no list has to be built for a
    // counter loop.
    if (loop->Is(LoopType::Counter))
        return list.Return(&list.Add(MakeCounterItem(*loop, iteration.GetReponseAModalite(), call.LanguageId())));

    list.Build(Shown::All, Headers::Dropped);
    const Selection items = list.All();
    const int place = PlaceOfItem(items, iteration);
    // An iteration whose code is not in the list gives a null response, as does a question that is
    // not a loop.
    list.Return(place >= 0 ? items[place] : nullptr);
}

}  // namespace velto
