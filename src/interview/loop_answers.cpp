/*
 * Finds and lists the entries of an interview that belong to loops. Entries lie in one flat
 * sequence in which an iteration is followed by its sub-answers, so searches narrow a span of
 * positions from the whole interview to one iteration's sub-tree, loop by loop. Listing starts at
 * a loop's first iteration and steps through the later ones. Most of it only reads, but
 * FindAndPrepareResponse can fill an empty iteration to make a path exist.
 */
#include <algorithm>

#include "foundation/static_tools.h"
#include "interview/masque_saisie.h"
#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "screens/ecran_virtual.h"

namespace velto {

namespace {

/// The positions from `first` to `last`, both included.
struct Span {
    int first;
    // A last position below the first makes the span empty, as for an interview without entries,
    // which gives 0 to -1.
    int last;
};

Span WholeInterview(const CMasqueSaisie& interview)
{
    return {0, interview.GetNbreReponse() - 1};
}

// The entry itself is included: position 4 with 3 sub-answers gives 4 to 7.
Span SubTreeOf(const CMasqueSaisie& interview, int position)
{
    return {position, position + interview.GetReponse(position).GetNbSousReponse()};
}

/// The first entry of a question within a span that `accept` takes, or -1.
template <class Accept>
int FindEntry(const CMasqueSaisie& interview, int questionIndex, Span span, Accept accept)
{
    const CQuestionnaire& questionnaire = *interview.GetQuestionnaire();
    if (questionIndex < 0 || questionIndex >= questionnaire.GetNbreQuestion())
        return -1;
    const int32_t id = questionnaire.GetQuestion(questionIndex).GetCodeQuestion();
    const int last = std::min(span.last, interview.GetNbreReponse() - 1);
    for (int position = span.first; position <= last; ++position) {
        // Jumps straight to the next entry with the question's id. The loop's increment then
        // resumes just after an entry that was refused.
        position = interview.TrouverCodeQuestion(id, SearchDirection::Forward, position);
        if (position < 0 || position > last)
            break;
        const CReponse& entry = interview.GetReponse(position);
        // Having the id is not enough: the entry must also carry the same question index.
        if (entry.GetNroQuestion() == questionIndex && accept(entry))
            return position;
    }
    return -1;
}

int FindEntry(const CMasqueSaisie& interview, int questionIndex, Span span)
{
    return FindEntry(interview, questionIndex, span, [](const CReponse&) { return true; });
}

int FindIteration(const CMasqueSaisie& interview, int loopIndex, Span span, int32_t itemCode)
{
    return FindEntry(interview, loopIndex, span, [itemCode](const CReponse& entry) {
        int32_t code = 0;
        // A text that EstLong rejects matches no item, so the initial 0 is not mistaken for item
        // code 0.
        return CStaticTools::EstLong(entry.GetReponse(), code) && code == itemCode;
    });
}

}  // namespace

// Steps back one iteration at a time until there is none before. An entry with a negative number
// of sub-answers is returned as it is.
int CMasqueSaisie::GetFirstLoopItemResponse(int position) const
{
    int previous = 0;
    while (GetReponse(position).GetNbSousReponse() >= 0 && DonnerPositionItemBoucle(position, -1, previous))
        position = previous;
    return position;
}

void CMasqueSaisie::GetLoopAllResponseIds(int position, std::vector<int32_t>& codes, std::vector<int>* entries,
                                          const std::set<int>* allowedRoutingPositions) const
{
    const int first = GetFirstLoopItemResponse(position);
    int found = 0;
    // Iterations are counted from the first one, which is number 0. The number of entries bounds
    // the loop, as there cannot be more iterations than that.
    for (int iteration = 0; iteration < GetNbreReponse() && DonnerPositionItemBoucle(first, iteration, found);
         ++iteration) {
        const CReponse& entry = GetReponse(found);
        const int origin = entry.GetFilteringResponse();
        // An iteration skipped by a routing counts only if the entry that caused the skip is among
        // the allowed positions. Without that set, no such iteration counts.
        const bool counts =
            !entry.IsSkippedByRouting() || (allowedRoutingPositions && allowedRoutingPositions->contains(origin));
        const int32_t code = entry.GetReponseAModalite();
        if (!counts || !entry.EstTypeReponseLisible() || code == kNoResponseCode)
            continue;
        // Codes and positions are appended together, so that the same index in both lists means
        // the same iteration when both start out empty.
        codes.push_back(code);
        if (entries)
            entries->push_back(found);
    }
}

void CMasqueSaisie::GetAllResponsesForLoop(int position, std::vector<int32_t>& codes) const
{
    GetLoopAllResponseIds(position, codes, nullptr, nullptr);
}

void CMasqueSaisie::DonnerTouteReponseBoucle(int position, CDWordArray& codes) const
{
    std::vector<int32_t> items;
    GetAllResponsesForLoop(position, items);
    CStaticTools::VectorLongToCDWordArray(items, codes);
}

void CMasqueSaisie::GetChildResponses(int position, std::vector<int>& children) const
{
    const int last = std::min(SubTreeOf(*this, position).last, GetNbreReponse() - 1);
    for (int child = position + 1; child <= last; ++child) {
        // Only direct children have this position as their source. Deeper descendants lie in the
        // same span but are passed over.
        if (GetReponse(child).GetReponseSource() == position)
            children.push_back(child);
    }
}

int CMasqueSaisie::FindLoopResponse(int questionIndex, const CDWordArray& itemCodes,
                                    const std::vector<int>& loopQuestionIndexes) const
{
    Span span = WholeInterview(*this);
    // The arrays list the innermost loop first, so they are read from the end. With loops {7, 3}
    // and items {2, 5}, item 5 of question 3 is sought in the whole interview, then item 2 of
    // question 7 within that iteration, and last the question itself within that one.
    for (int level = CountOf(loopQuestionIndexes) - 1; level >= 0; --level) {
        if (!IsValidIndex(itemCodes, level))
            return -1;
        const int iteration =
            FindIteration(*this, loopQuestionIndexes[level], span, static_cast<int32_t>(itemCodes[level]));
        if (iteration < 0)
            return -1;
        span = SubTreeOf(*this, iteration);
    }
    return FindEntry(*this, questionIndex, span);
}

// Here the path runs from the outermost loop inwards. An iteration that is missing is made from
// the first empty entry of its loop within the span, and -1 is returned when none is empty.
int CMasqueSaisie::FindAndPrepareResponse(int questionIndex, const std::vector<std::pair<int, int32_t>>& path)
{
    Span span = WholeInterview(*this);
    for (const auto& [loopIndex, itemCode] : path) {
        int iteration = FindIteration(*this, loopIndex, span, itemCode);
        if (iteration < 0) {
            iteration =
                FindEntry(*this, loopIndex, span, [](const CReponse& entry) { return entry.GetReponse().IsEmpty(); });
            if (iteration < 0)
                return -1;
            CReponse& entry = *GetAdrReponse(iteration);
            entry.SetReponseAModalite(itemCode, m_modified);
            // Only an entry still to be asked becomes answered; any other state is kept.
            if (entry.GetTypeReponse() == EntryState::ToAsk)
                entry.SetTypeReponse(EntryState::Answered);
            RemoveSkipIteration(iteration, iteration);
        }
        span = SubTreeOf(*this, iteration);
    }
    return FindEntry(*this, questionIndex, span);
}

int CMasqueSaisie::FindAndPrepareResponse(int questionIndex, const CDWordArray& itemCodes,
                                          const CDWordArray& loopQuestionIndexes)
{
    if (itemCodes.size() != loopQuestionIndexes.size())
        return -1;
    std::vector<std::pair<int, int32_t>> path;
    // The arrays have the innermost loop first, so they are reversed into the order that the path
    // needs.
    for (int level = CountOf(itemCodes) - 1; level >= 0; --level)
        path.emplace_back(static_cast<int>(loopQuestionIndexes[level]), static_cast<int32_t>(itemCodes[level]));
    return FindAndPrepareResponse(questionIndex, path);
}

void CMasqueSaisie::FindAvailableLoopAnswers(int position, std::vector<int>& entries, const CEcranVirtual* screen) const
{
    const CQuestion& loop = m_questionnaire->GetQuestion(GetReponse(position).GetNroQuestion());
    const int32_t perPage = CStaticTools::ToLong(Translate(loop.GetMaxVisibleResponses(), {.position = position}));
    // One response per page needs no list: the entry itself is the page, whatever its state.
    if (perPage == 1) {
        entries = {position};
        return;
    }

    std::set<int> shown;
    if (screen)
        screen->FindEntryPositions(shown, *this);
    // With a screen, iterations skipped because of an entry on that same screen stay in the list.
    std::vector<int32_t> codes;
    entries.clear();
    GetLoopAllResponseIds(position, codes, &entries, screen ? &shown : nullptr);
    if (perPage <= 0)
        return;

    // Keeps the page that holds the position; the binary search needs the entries in ascending
    // order. With entries {10, 14, 18, 22, 26}, position 22 and 2 per page, the place is 3,
    // rounded down to 2, so 10 and 14 go and {18, 22} remain.
    const auto place = std::ranges::lower_bound(entries, position) - entries.begin();
    entries.erase(entries.begin(), entries.begin() + place / perPage * perPage);
    entries.resize(std::min(CountOf(entries), perPage));
}

}  // namespace velto
