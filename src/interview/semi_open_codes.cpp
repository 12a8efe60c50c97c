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
    for (size_t index = 0; index < m_answers.size(); ++index)
        m_answers[index].written = interview.GetSemiOpens()[index]->GetCode();
    for (Entry& entry : m_entries)
        interview.GetReponse(entry.position).GetReponseAModalite(entry.written);
}

void CSemiOpenCodes::PutBack(CMasqueSaisie& interview) const
{
    for (const Answer& answer : m_answers) {
        const auto written = std::ranges::find_if(interview.GetSemiOpens(), [&](const auto& now) {
            return now->GetCodeQuestion() == answer.before.GetCodeQuestion() && now->GetCode() == answer.written;
        });
        if (written != interview.GetSemiOpens().end())
            **written = answer.before;
    }
    std::vector<int32_t> codes;
    for (const Entry& entry : m_entries) {
        codes.clear();
        if (entry.position < interview.GetNbreReponse())
            interview.GetReponse(entry.position).GetReponseAModalite(codes);
        bool changed = false;
        if (codes == entry.written)
            interview.GetAdrReponse(entry.position)->SetReponseAModalite(entry.before, changed);
    }
}

void CMasqueSaisie::PutBackCodesOfATakenBackWrite()
{
    if (const std::shared_ptr<const CSemiOpenCodes> takenBack = m_semiOpenCodesBefore.Get()) {
        takenBack->PutBack(*this);
        ForgetSemiOpenCodesBefore();
    }
}

}  // namespace velto
