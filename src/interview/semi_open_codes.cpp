/*
 * Keeps copies of the interview's semi-open answers and of the entries that name them by code, so
 * that a write that is taken back is also taken back in memory. The constructor holds the state
 * before the write, NoteWritten adds the state after it, and PutBack exchanges the second for the
 * first. The interview keeps such records for writes that may still be rolled back, and applies
 * them once their unit of work is undone.
 */
#include "interview/semi_open_codes.h"

#include <algorithm>

#include "interview/masque_saisie.h"
#include "model/question.h"

namespace velto {
namespace {

/// Whether an answer entry may name semi-open answers by codes that their saving changes.
bool MayNameSemiOpens(const CMasqueSaisie& interview, int position)
{
    const CQuestion* question = interview.GetQuestionParNroReponse(position);
    return question && question->EstAModalite() && question->EstSemiOuverte() &&
           interview.GetReponse(position).EstTypeReponseAvecInformation();
}

}  // namespace

CSemiOpenCodes::CSemiOpenCodes(const CMasqueSaisie& interview)
{
    for (const auto& answer : interview.GetSemiOpens())
        m_answers.push_back({*answer, 0});
    for (int position = 0; !m_answers.empty() && position < interview.GetNbreReponse(); ++position) {
        if (!MayNameSemiOpens(interview, position))
            continue;
        Entry& entry = m_entries.emplace_back(Entry{position, {}, {}});
        interview.GetReponse(position).GetReponseAModalite(entry.before);
    }
}

void CSemiOpenCodes::NoteWritten(const CMasqueSaisie& interview)
{
    // Answers are paired by index, so the interview must still hold those of the constructor in
    // the same order when this runs.
    for (size_t index = 0; index < m_answers.size(); ++index)
        m_answers[index].written = interview.GetSemiOpens()[index]->GetCode();
    for (Entry& entry : m_entries)
        interview.GetReponse(entry.position).GetReponseAModalite(entry.written);
}

void CSemiOpenCodes::PutBack(CMasqueSaisie& interview) const
{
    for (const Answer& answer : m_answers) {
        // The answer is looked up by its question and its new code, not by its index, because the
        // list may have changed since; one that is gone is passed over.
        const auto written = std::ranges::find_if(interview.GetSemiOpens(), [&](const auto& now) {
            return now->GetCodeQuestion() == answer.before.GetCodeQuestion() && now->GetCode() == answer.written;
        });
        if (written != interview.GetSemiOpens().end())
            **written = answer.before;
    }
    std::vector<int32_t> codes;
    for (const Entry& entry : m_entries) {
        if (entry.position >= interview.GetNbreReponse())
            continue;
        codes.clear();
        interview.GetReponse(entry.position).GetReponseAModalite(codes);
        // Code by code, as the write changed them, so that a text that the respondent typed or took away since stays.
        bool putBack = false;
        for (int32_t& code : codes) {
            const auto written = std::ranges::find(entry.written, code);
            const auto index = static_cast<size_t>(written - entry.written.begin());
            // With before {0, 5} and written {12, 5}, the present codes {5, 12, 7} become {5, 0,
            // 7}: 12 goes back, 5 was not changed by the write and 7 came later. The size test
            // covers a write that left more codes than there were.
            if (written != entry.written.end() && index < entry.before.size() && entry.before[index] != code) {
                code = entry.before[index];
                putBack = true;
            }
        }
        bool changed = false;
        if (putBack)
            interview.GetAdrReponse(entry.position)->SetReponseAModalite(codes, changed);
    }
}

void CMasqueSaisie::NoteCodesOfAWrite(std::shared_ptr<const CSemiOpenCodes> codes, CWorkMark work)
{
    // Kept writes can no longer be undone, so their records are dropped here.
    std::erase_if(m_codesOfWrites, [](const CodesOfAWrite& write) { return write.work.IsKept(); });
    if (codes->IsEmpty() || work.IsKept())
        return;
    m_codesOfWrites.push_back({std::move(codes), work});
    work.WhenUndone(PutBackWhenUndone());
}

void CMasqueSaisie::PutBackCodesOfATakenBackWrite()
{
    // A later write started from the codes that an earlier one gave, so the latest is put back first.
    for (size_t index = m_codesOfWrites.size(); index-- > 0;) {
        if (!m_codesOfWrites[index].work.IsUndone())
            continue;
        m_codesOfWrites[index].codes->PutBack(*this);
        // Going down from the end, this erase moves only records that have already been looked at.
        m_codesOfWrites.erase(m_codesOfWrites.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

bool CMasqueSaisie::HasCodesThatARollbackMayPutBack() const
{
    return std::ranges::any_of(m_codesOfWrites, [](const CodesOfAWrite& write) { return !write.work.IsKept(); });
}

const std::shared_ptr<const std::function<void()>>& CMasqueSaisie::PutBackWhenUndone()
{
    if (!m_putBackWhenUndone) {
        // One function, holding this object's address, is made on first use and shared by the
        // writes. While m_codesHeld is set it does nothing, and the undone records wait for a
        // later call.
        m_putBackWhenUndone = std::make_shared<const std::function<void()>>([this] {
            if (!m_codesHeld)
                PutBackCodesOfATakenBackWrite();
        });
    }
    return m_putBackWhenUndone;
}

}  // namespace velto
