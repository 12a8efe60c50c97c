// Finding entries by question, by loop and by progress.

#include <algorithm>
#include <limits>

#include "interview/masque_saisie.h"
#include "model/question.h"
#include "questionnaire/questionnaire.h"

namespace velto {
namespace {

/// The indexes of the loops around a question, innermost first, led by the question itself when it is a loop.
[[gnu::hot]] std::vector<int> LoopsAtOrAbove(const CQuestionnaire& questionnaire, int index)
{
    std::vector<int> loops;
    // Most of the work is spared for a question outside every loop. Otherwise the order matters:
    // FindSharedIteration relies on the innermost loop coming first.
    if (questionnaire.GetLoopAtOrAbove(index) < 0)
        return loops;
    if (questionnaire.GetQuestion(index).IsLoop())
        loops.push_back(index);
    questionnaire.IsQuestionInLoop(index, loops);
    return loops;
}

}  // namespace

// Null when there is no questionnaire, or when the position or the entry's question index is out
// of range. The climbs through parents end on that null once they reach -1.
const CQuestion* CMasqueSaisie::GetQuestionParNroReponse(int position) const
{
    if (!m_questionnaire || !m_entries.Contains(position))
        return nullptr;
    const int index = m_entries[position].GetNroQuestion();
    return index >= 0 && index < m_questionnaire->GetNbreQuestion() ? &m_questionnaire->GetQuestion(index) : nullptr;
}

const CQuestion* CMasqueSaisie::GetCurrentQuestion() const
{
    if (!m_entries.Contains(m_position))
        ThrowInvalidArgument();
    return GetQuestionParNroReponse(m_position);
}

const CQuestion* CMasqueSaisie::GetQuestionActive() const
{
    // This comes before the test for a stop, so a current position outside the list throws rather
    // than giving null.
    const CQuestion* question = GetCurrentQuestion();
    return IsStoppableOnPosition(m_position) ? question : nullptr;
}

int CMasqueSaisie::TrouverCodeQuestion(int32_t questionId, SearchDirection direction, int start) const
{
    // A start outside the list counts as 0, except that a backward search reads -1 as the end of
    // the list.
    const int from = m_entries.Contains(start) ? start : 0;
    switch (direction) {
    case SearchDirection::Backward: return m_entries.FindUpTo(questionId, start == -1 ? GetNbreReponse() : from);
    case SearchDirection::Forward: return m_entries.FindFrom(questionId, from);
    case SearchDirection::FromStart: return m_entries.FindFrom(questionId, 0);
    }
    return -1;
}

void CMasqueSaisie::DonnerNroSaisieParCodeQuestion(int32_t questionId, std::vector<int>& positions) const
{
    m_entries.FindAll(questionId, positions);
}

int CMasqueSaisie::FindNextOrPreviousEntry(int32_t questionId, int position) const
{
    const int next = TrouverCodeQuestion(questionId, SearchDirection::Forward, position + 1);
    return next != -1 ? next : TrouverCodeQuestion(questionId, SearchDirection::Backward, position);
}

bool CMasqueSaisie::DonnerPositionItemBoucle(int position, int iteration, int& found) const
{
    if (!m_entries.Contains(position))
        return false;
    const CReponse& entry = m_entries[position];
    // Iterations of a loop lie one subtree apart: from position 10 with 3 descendants, iteration 2
    // is at 10 + 4 * 2 = 18. The 64-bit sum is clamped so that the cast cannot overflow. Past the
    // last iteration another entry may stand there, hence the comparison of question and parent.
    const int64_t wanted = position + (int64_t{entry.GetNbSousReponse()} + 1) * iteration;
    found = static_cast<int>(std::clamp<int64_t>(wanted, -1, std::numeric_limits<int>::max()));
    return m_entries.Contains(found) && m_entries[found].GetNroQuestion() == entry.GetNroQuestion() &&
           m_entries[found].GetReponseSource() == entry.GetReponseSource();
}

std::vector<int> CMasqueSaisie::GetIterationsFrom(int position) const
{
    std::vector<int> iterations{position};
    // A descendant count of -1 makes the step 0, and the entry would then find itself forever; the
    // test for a later position ends that.
    for (int next = 0; DonnerPositionItemBoucle(iterations.back(), 1, next) && next > iterations.back();)
        iterations.push_back(next);
    return iterations;
}

int CMasqueSaisie::GetSubTreeEnd(int position) const
{
    const int descendants = m_entries[position].GetNbSousReponse();
    // The end is inclusive and stays within the list: in a list of 10, position 8 with 5
    // descendants ends at 9. The lookup above throws for a position outside the list, so the
    // clamp's bounds are in order.
    return position + std::clamp(descendants, 0, GetNbreReponse() - 1 - position);
}

int CMasqueSaisie::GetParentEntry(int position) const
{
    // Stored parents are taken as they are, and only one that precedes its child leads out of the tree.
    const int parent = m_entries.Contains(position) ? m_entries[position].GetReponseSource() : -1;
    // Each step up therefore reaches a smaller position, so every climb ends.
    return parent >= 0 && parent < position ? parent : -1;
}

int CMasqueSaisie::FindIterationAtOrAbove(int position) const
{
    for (; const CQuestion* question = GetQuestionParNroReponse(position); position = GetParentEntry(position)) {
        if (question->IsLoop())
            return position;
    }
    return -1;
}

int CMasqueSaisie::FindIterationAbove(int position) const
{
    return FindIterationAtOrAbove(GetParentEntry(position));
}

bool CMasqueSaisie::IsResponseLoopOrInsideLoop(int position, std::vector<int>& loops) const
{
    // The vector may already hold loops of the caller, so only growth counts as a find.
    const size_t known = loops.size();
    for (int loop = FindIterationAtOrAbove(position); loop != -1; loop = FindIterationAbove(loop))
        loops.push_back(loop);
    return loops.size() > known;
}

bool CMasqueSaisie::IsResponseInsideLoop(int position, std::vector<int>& loops) const
{
    return IsResponseLoopOrInsideLoop(GetParentEntry(position), loops);
}

// Remembers the entries of questions outside loops, including -1 for none, by the question's
// address. They hold while the questionnaire, its stamp of question places and the list's change
// count are all the same; a stamp of 0 is never current. The questionnaire must not be null.
[[gnu::hot]] int CMasqueSaisie::FindRelatedEntry(int position, const CQuestion& question, bool strict) const
{
    RelatedEntries& kept = m_relatedEntries;
    const auto isCurrent = [&](uint64_t places) {
        return places != 0 && places == kept.places && m_questionnaire == kept.questionnaire &&
               m_entries.GetChangeCount() == kept.entries;
    };
    if (isCurrent(m_questionnaire->GetQuestionPlacesStamp())) {
        for (const auto& [known, entry] : kept.found) {
            if (known == &question)
                return entry;
        }
    }

    int index = 0;
    if (!m_questionnaire->FindQuestionById(question.GetCodeQuestion(), index))
        return -1;
    const int entry = FindRelatedEntry(position, index, true, strict);
    // Outside every loop neither the position nor strictness plays a part. The stamp is taken last, once the lookups
    // have brought the questionnaire's indexes up to date.
    if (m_questionnaire->GetLoopAtOrAbove(index) >= 0)
        return entry;
    const uint64_t places = m_questionnaire->GetQuestionPlacesStamp();
    if (places == 0)
        return entry;
    if (!isCurrent(places)) {
        kept.questionnaire = m_questionnaire;
        kept.places = places;
        kept.entries = m_entries.GetChangeCount();
        kept.found.clear();
    }
    // Once the store is full, further questions are simply looked up each time.
    if (kept.found.size() < RelatedEntries::kKept)
        kept.found.emplace_back(&question, entry);
    return entry;
}

[[gnu::hot]] int CMasqueSaisie::FindRelatedEntry(int position, int index, bool inLoop, bool strict) const
{
    const int32_t id = m_questionnaire->GetQuestion(index).GetCodeQuestion();
    int first = 0;
    int last = GetNbreReponse() - 1;
    const std::vector<int> loops = inLoop ? LoopsAtOrAbove(*m_questionnaire, index) : std::vector<int>();
    // A position of -1 or just past the end searches the whole list. Otherwise a shared iteration
    // limits the search to its subtree: one at 20 with 4 descendants allows 20 to 24, and an entry
    // at 26 is refused below. Without a shared iteration, strict gives up and the search is
    // otherwise unrestricted.
    if (!loops.empty() && position != -1 && position != GetNbreReponse()) {
        const int iteration = FindSharedIteration(position, loops);
        if (iteration != -1) {
            first = iteration;
            last = GetSubTreeEnd(iteration);
        } else if (strict) {
            return -1;
        }
    }

    int found = m_entries.FindFrom(id, first);
    // The index of instances knows only ids, so entries with the same id but another question
    // index are passed over.
    while (found != -1 && m_entries[found].GetNroQuestion() != index)
        found = m_entries.FindFrom(id, found + 1);
    return found <= last ? found : -1;
}

int CMasqueSaisie::FindSharedIteration(int position, const std::vector<int>& loops) const
{
    if (!GetQuestionParNroReponse(position))
        return -1;
    const std::vector<int> own = LoopsAtOrAbove(*m_questionnaire, m_entries[position].GetNroQuestion());
    // Takes the target's innermost loop that also surrounds the position. For target loops 5, 2
    // and own loops 9, 2 that is 2, and the climb below stops at the position's own iteration of
    // it.
    const auto shared = std::find_first_of(loops.begin(), loops.end(), own.begin(), own.end());
    if (shared == loops.end())
        return -1;
    while (position != -1 && m_entries[position].GetNroQuestion() != *shared)
        position = GetParentEntry(position);
    return position;
}

const CQuestion* CMasqueSaisie::GetAnsweredQuestion(int position) const
{
    const CReponse& entry = m_entries[position];
    const EntryState state = entry.GetTypeReponse();
    if ((state != EntryState::Answered && state != EntryState::AskAgain) || entry.GetFiltreID() != kNoRouting)
        return nullptr;
    const CQuestion* question = GetQuestionParNroReponse(position);
    const bool takesAnswer = question && (question->EstNumeriqueLibre() || question->EstOuverte() ||
                                          question->EstDate() || question->EstAModalite());
    return takesAnswer ? question : nullptr;
}

int32_t CMasqueSaisie::GetQuestionCount() const
{
    int32_t count = 0;
    // Entries are counted, so a question answered in three iterations counts three times.
    for (int position = 0; position < GetNbreReponse(); ++position)
        count += GetAnsweredQuestion(position) != nullptr;
    return count;
}

int32_t CMasqueSaisie::GetEntryPositionCount() const
{
    int32_t count = 0;
    for (int position = 0; position < GetNbreReponse(); ++position) {
        const CQuestion* question = GetAnsweredQuestion(position);
        if (!question)
            continue;
        CDWordArray codes;
        // A preliminary loop's codes are gathered by DonnerTouteReponseBoucle, not read from this
        // entry. A closed question counts once per code and others count 1, so three codes, a
        // number and a date make 5.
        if (question->Is(LoopType::Preliminary))
            DonnerTouteReponseBoucle(position, codes);
        else if (question->EstAModalite())
            m_entries[position].GetReponseAModalite(codes);
        count += question->EstAModalite() ? CountOf(codes) : 1;
    }
    return count;
}

int CMasqueSaisie::GetLastCompletedResponse() const
{
    // An open question or a pause may be left without an answer, so only the time spent tells whether it was seen.
    int firstUnseen = -1;
    for (int position = 0; position < GetNbreReponse(); ++position) {
        const CQuestion* question = GetQuestionParNroReponse(position);
        if (!question)
            continue;
        const CReponse& entry = m_entries[position];
        if (!question->EstVisible()) {
            // The loop's increment then steps past the hidden subtree.
            position = GetSubTreeEnd(position);
            continue;
        }

        const bool seen = entry.GetDuration() != 0;
        if (entry.GetTypeReponse() != EntryState::ToAsk) {
            // Time spent on a later entry shows that the respondent got past the unseen one, so it
            // no longer marks the place to resume.
            if (seen && entry.EstTypeReponseARemplir())
                firstUnseen = -1;
            if (CheckBlockedByMessage(position))
                return position;
            continue;
        }
        // A question that cannot be left blank ends the search here, yet an earlier unseen entry
        // comes first: with an unseen open question at 4 and this one at 6, the answer is 4.
        if (question->IsQuestion() && !question->EstOuverte())
            return firstUnseen != -1 ? firstUnseen : position;
        const bool pause = question->IsChapter() && question->EstArret();
        if ((pause || question->EstOuverte()) && !seen && firstUnseen == -1)
            firstUnseen = position;
        else if (pause && seen)
            firstUnseen = -1;
    }
    // The entry count means that nothing is left to visit.
    return firstUnseen != -1 ? firstUnseen : GetNbreReponse();
}

}  // namespace velto
