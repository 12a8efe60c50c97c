/*
 * Writes accepted answers into the interview's entries and spreads a loop's answer over its
 * iterations. Each Stocker method for a question type first runs the matching check, then stores
 * the value if the entry may be changed, and then sets the entry's state. Numbers, dates and open
 * texts are stored only when accepted, but closed answers are stored even when refused. For loops,
 * StockerBoucle follows the storing, because it reads the answer back from the entry. m_modified
 * and the quota flag gather changes across these calls.
 */
#include <algorithm>
#include <cmath>
#include <utility>

#include "foundation/static_tools.h"
#include "interview/answer_dates.h"
#include "interview/masque_saisie.h"
#include "model/question.h"
#include "platform/numbers.h"
#include "questionnaire/questionnaire.h"
#include "quota/quota.h"

namespace velto {

namespace {

// An answer that is not confirmed is kept, but its question will be put again.
EntryState StateOfAnswer(bool confirmed)
{
    return confirmed ? EntryState::Answered : EntryState::AskAgain;
}

}  // namespace

// Skipped entries are excluded by name as well, so an answer sent for a skipped question does not
// bring it back.
bool CMasqueSaisie::CanStoreAnswer(int position) const
{
    const CReponse& entry = GetReponse(position);
    return entry.EstTypeReponseModifiable() && entry.GetTypeReponse() != EntryState::Skipped;
}

void CMasqueSaisie::NoteQuotaAnswer(const CQuestion& question)
{
    // There may be no quota at all. The flag is only raised here, so one answer outside the quota
    // does not undo an earlier one inside it.
    if (m_quota && m_quota->IsContainsQuestion(question.GetCodeQuestion()))
        m_quotaModified = true;
}

bool CMasqueSaisie::StockerReponseModalite(int position, bool confirm, CDWordArray& codes, ErrorPtr& error,
                                           GridPlace grid)
{
    // "Don't know" gives way to any real choice beside it, so "don't know" and 4 become 4. This
    // changes the caller's list and has to precede the check, which would count the extra code.
    if (codes.size() > 1)
        std::erase(codes, static_cast<uint32_t>(kDontKnowCode));
    const bool accepted = EstReponseModaliteOk(position, codes, confirm, error, grid);
    const CQuestion* question = GetQuestionParNroReponse(position);
    if (!question)
        return accepted;

    // A refused choice is stored too; its state below shows that it is not settled.
    if (CanStoreAnswer(position)) {
        CReponse& entry = *GetAdrReponse(position);
        // The codes as signed ids, which SetReponseAModalite would make of them too, in a list that the interview
        // keeps.
        std::vector<int32_t>& stored = m_closedAnswerLists.stored;
        stored.assign(codes.begin(), codes.end());
        entry.SetReponseAModalite(stored, m_modified);
        NoteQuotaAnswer(*question);
        // An entry hidden by the loop code stays hidden. Any other counts as answered only if it
        // is both confirmed and accepted.
        if (entry.GetTypeReponse() != EntryState::Hidden)
            entry.SetTypeReponse(StateOfAnswer(confirm && accepted));
    }
    if (question->IsLoop())
        StockerBoucle(*question, position);
    return accepted;
}

bool CMasqueSaisie::StockerReponseModalite(int position, bool confirm, const std::vector<int32_t>& codes,
                                           ErrorPtr& error)
{
    // This list must differ from the two others in m_closedAnswerLists, because the call below
    // fills those while this one is in use. It is taken out and put back to reuse its memory.
    CDWordArray posted = std::exchange(m_closedAnswerLists.posted, {});
    posted.assign(codes.begin(), codes.end());
    const bool accepted = StockerReponseModalite(position, confirm, posted, error);
    m_closedAnswerLists.posted = std::move(posted);
    return accepted;
}

bool CMasqueSaisie::StockerReponseNumerique(int position, const CString& text, bool confirm, ErrorPtr& error)
{
    if (!EstReponseNumeriqueOk(position, text, confirm, error))
        return false;
    const CQuestion* question = GetQuestionParNroReponse(position);
    if (!question || !CanStoreAnswer(position))
        return true;

    CReponse& entry = *GetAdrReponse(position);
    // The "no answer" entry is stored as an empty answer, not as its text.
    if (text == question->GetNREntry()) {
        entry.SetReponse({}, m_modified);
    } else if (question->IsLoop()) {
        // The check took a decimal comma for a point, and the iterations are counted from the same number. The count
        // is about to give way to the first item's code, so it tells nothing about a change.
        CString count = text;
        count.Replace(u',', u'.');
        // Receives the change mark in place of m_modified and is then dropped.
        bool changed = false;
        entry.SetReponse(CStaticTools::DoubleToEnglish(count), changed);
    } else if (text.Contains(u',')) {
        // Stored with a point, so "2,5" becomes "2.5" and later readers need to know only one
        // notation.
        CString number = text;
        number.Replace(u',', u'.');
        entry.SetReponse(number, m_modified);
    } else {
        entry.SetReponse(text, m_modified);
    }
    NoteQuotaAnswer(*question);
    entry.SetTypeReponse(StateOfAnswer(confirm));
    // Comes after the answer is stored, since the iterations are counted from the entry.
    if (question->IsLoop())
        StockerBoucle(*question, position);
    return true;
}

bool CMasqueSaisie::StockerReponseDate(int position, const CString& text, bool confirm, ErrorPtr& error)
{
    if (!EstReponseDateOk(position, text, confirm, error))
        return false;
    const CQuestion* question = GetQuestionParNroReponse(position);
    if (question && CanStoreAnswer(position)) {
        // Read a second time because the check reports only whether the text is good. An accepted
        // text that gives no date is stored as empty.
        const std::optional<double> date = ParseDateAnswer(*question, text, m_languageId);
        // The number is stored, not the typed text, so the answer no longer depends on the
        // respondent's language: 18:00 on a time question is kept as 0.75.
        GetAdrReponse(position)->SetReponse(date ? DoubleText(*date) : CString(), m_modified);
        StockerAutreReponse(position, confirm);
    }
    return true;
}

bool CMasqueSaisie::StockerReponseOuverte(int position, const CString& text, bool confirm, ErrorPtr& error)
{
    if (!EstReponseOuverteOk(position, text, confirm, error))
        return false;
    if (CanStoreAnswer(position)) {
        GetAdrReponse(position)->SetReponse(text, m_modified);
        StockerAutreReponse(position, confirm);
    }
    return true;
}

void CMasqueSaisie::StockerAutreReponse(int position, bool confirm)
{
    // Tested again here because the method can be called without a store before it.
    if (CanStoreAnswer(position))
        GetAdrReponse(position)->SetTypeReponse(StateOfAnswer(confirm));
}

void CMasqueSaisie::SetReponseTypeForDKNAOnInternetParams(int position)
{
    // Applies whatever state the entry is in; there is no test of CanStoreAnswer.
    GetAdrReponse(position)->SetTypeReponse(EntryState::AskAgain);
}

void CMasqueSaisie::StoreIterationItem(int iteration, int32_t code)
{
    CReponse& entry = *GetAdrReponse(iteration);
    // "Don't know" marks an unused iteration. Its item is emptied and the jump goes past its
    // sub-entries: at entry 20 with 4 of them, the target is 25.
    if (code == kDontKnowCode) {
        entry.SetReponse({}, m_modified);
        AllerA(iteration, iteration + 1 + entry.GetNbSousReponse(), kNoRouting, nullptr, false);
    } else {
        entry.SetReponseAModalite(code, m_modified);
        // An iteration that had been unused before may still be marked as skipped, so the mark is
        // removed when it gets an item.
        RemoveSkipIteration(iteration, iteration);
    }
}

void CMasqueSaisie::StoreIterationLoop(const CQuestion& loop, int position)
{
    std::vector<int32_t> codes;
    GetReponse(position).GetReponseAModalite(codes);
    int next = 0;
    // Without an item there are no further iterations to ask. The search goes on until an
    // iteration has no position, and the jump goes to next as that call left it. If every
    // iteration is found, nothing is skipped.
    if (codes.empty() || codes.front() == kDontKnowCode) {
        for (int iteration = 1; iteration <= loop.GetNbMaxReponse(); ++iteration) {
            if (!DonnerPositionItemBoucle(position, iteration, next))
                return AllerA(position, next, kNoRouting, nullptr, false);
        }
        return;
    }

    // A real item may follow an earlier empty one, whose jump has to be withdrawn first.
    EnleverFiltre(position, kNoRouting, nullptr);
    ResponseSummaries responses;
    loop.GetResponseSummaries(responses, false);
    std::vector<bool> inactive;
    std::vector<CMixedText> captions;
    std::vector<bool> selectable;
    ImpactLinks(position, responses, inactive, captions, selectable);

    // The last item has just been taken, which leaves the next iteration nothing to ask.
    if (std::ranges::count(inactive, false) == 1 && DonnerPositionItemBoucle(position, 1, next)) {
        // Emptied before the call below, which therefore takes the branch for no item and returns
        // without reaching this point again.
        GetAdrReponse(next)->SetReponse({}, m_modified);
        StoreIterationLoop(loop, next);
        // Set after the call, together with the skip marks, which name the current iteration as
        // the source of the skip.
        GetAdrReponse(next)->SetTypeReponse(EntryState::Skipped);
        m_entries.SetSkipMarks(next, position, kNoRouting);
    }
}

void CMasqueSaisie::StockerBoucle(const CQuestion& loop, int position)
{
    const CReponse& answer = GetReponse(position);
    const int maximum = loop.GetNbMaxReponse();
    int entry = 0;
    if (loop.GetLoopType() == LoopType::Iteration) {
        StoreIterationLoop(loop, position);
    } else if (loop.GetLoopType() == LoopType::Preliminary) {
        std::vector<int32_t> codes;
        answer.GetReponseAModalite(codes);
        // Codes 4 and 9 with a maximum of 4 give the items 4, 9, "don't know", "don't know", so
        // iterations left over from a longer answer are cleared.
        for (int iteration = 0; iteration < maximum && DonnerPositionItemBoucle(position, iteration, entry);
             ++iteration)
            StoreIterationItem(entry, iteration < CountOf(codes) ? codes[iteration] : kDontKnowCode);
    } else if (loop.GetLoopType() == LoopType::Counter) {
        // A count of 3 with a maximum of 5 gives the items 1, 2, 3 and then "don't know" twice.
        const int32_t count = CStaticTools::ToLong(answer.GetReponse());
        for (int iteration = 0; iteration < maximum && DonnerPositionItemBoucle(position, iteration, entry);
             ++iteration) {
            // The first item overwrites the typed count, which would look like a change each time,
            // so the flag is restored after it. A real change still shows in later items: going
            // from 3 to 4 gives the fourth one a code. Those later items are hidden, as there is
            // nothing to ask about them.
            const bool wasModified = m_modified;
            StoreIterationItem(entry, iteration < count ? iteration + 1 : kDontKnowCode);
            if (iteration == 0)
                m_modified = wasModified;
            else
                GetAdrReponse(entry)->SetTypeReponse(EntryState::Hidden);
        }
    }
}

void CMasqueSaisie::AllocateDuration(COleDateTimeSpan span, const std::set<int>& positions)
{
    // Only entries that are to be filled in take a share of the time.
    const auto isAsked = [this](int position) { return GetReponse(position).EstTypeReponseARemplir(); };
    const int64_t count = std::ranges::count_if(positions, isAsked);
    // Also protects the divisions below from a count of 0.
    if (count == 0)
        return;

    // Older formats keep whole seconds, so the first entries take what does not divide.
    const bool fractional = CQuestionnaire::IsCompatible506(m_questionnaire->GetVersion());
    const auto seconds = TruncateTo<int64_t>(span.GetTotalSeconds());
    // 17 seconds over 5 entries give 3 each with 2 to spare, so the first two entries get 4. With
    // fractions, each gets 3.4.
    const int64_t wholeShare = seconds / count;
    const double share =
        fractional ? span.m_span * kSecondsPerDay / static_cast<double>(count) : static_cast<double>(wholeShare);
    int64_t spare = fractional ? 0 : seconds % count;
    // The set runs in ascending order, so the spare seconds go to the lowest positions.
    for (const int position : positions) {
        if (!isAsked(position))
            continue;
        CReponse& entry = *GetAdrReponse(position);
        // A negative duration is counted as 0 before the share is added. Time adds up over several
        // visits, since the earlier value is kept.
        entry.SetDuration(std::max(entry.GetDuration(), 0.0) + share + (spare-- > 0 ? 1 : 0));
    }
}

}  // namespace velto
