#include <algorithm>
#include <limits>

#include "foundation/time_tools.h"
#include "interview/masque_saisie.h"
#include "model/question.h"
#include "platform/exception.h"
#include "questionnaire/questionnaire.h"

namespace velto {

namespace {

using SemiOpens = CMasqueSaisie::SemiOpens;

template <class Matches>
const CSemiOpen* FindSemiOpen(const SemiOpens& semiOpens, Matches matches)
{
    const auto found = std::ranges::find_if(semiOpens, [&](const auto& semiOpen) { return matches(*semiOpen); });
    return found == semiOpens.end() ? nullptr : found->get();
}

/// The code under which an answer names a typed text once the store has numbered it.
int32_t SavedCode(int32_t code, const CQuestion& question, const SemiOpens& typed, const CQuestionnaire& questionnaire)
{
    const int64_t id = -int64_t{code};
    if (const CSemiOpen* saved = FindSemiOpen(typed, [id](const CSemiOpen& text) { return text.GetCodeInDB() == id; }))
        return -saved->GetCode();

    // A store's own ids may lie in the range of the temporary ones.
    const auto hasId = [id](const CSemiOpen& text) { return text.GetCode() == id; };
    const auto isStored = [&](const CSemiOpen& text) {
        return hasId(text) && text.GetCodeQuestion() == question.GetCodeQuestion() && text.GetCodeInDB() != 0;
    };
    const bool known = FindSemiOpen(typed, isStored) || FindSemiOpen(questionnaire.CopySemiOpens(question), hasId);
    return known ? code : kSemiOpenCode;
}

}  // namespace

int32_t CMasqueSaisie::AddSemiOpen(const CQuestion* question, const CString& text)
{
    // A damaged record or document can leave no code above the last one.
    if (m_lastSemiOpenCode == std::numeric_limits<int32_t>::max())
        ThrowInvalidArgument();
    auto semiOpen = std::make_unique<CSemiOpen>();
    semiOpen->SetCode(++m_lastSemiOpenCode);
    semiOpen->SetQuestion(question);
    semiOpen->SetCodeQuestion(question->GetCodeQuestion());
    semiOpen->SetLongCaption(m_languageId, text);
    semiOpen->SetTimeCreated(CTimeTools::GetCurrentTimeUTC());
    semiOpen->SetLanguageId(m_languageId);
    semiOpen->SetAgentId(m_agentId);
    m_semiOpens.push_back(std::move(semiOpen));
    return m_lastSemiOpenCode;
}

int32_t CMasqueSaisie::GetSemiOpenCode(const CQuestion* question, const CString& text)
{
    const auto hasText = [&](const CSemiOpen& semiOpen) {
        return semiOpen.GetLanguageId() == m_languageId && EqualsNoCase(semiOpen.GetLongCaption(m_languageId), text);
    };
    const SemiOpens kept = m_questionnaire->CopySemiOpens(*question);
    const CSemiOpen* found = FindSemiOpen(kept, hasText);
    if (!found) {
        found = FindSemiOpen(m_semiOpens, [&](const CSemiOpen& semiOpen) {
            return semiOpen.GetCodeQuestion() == question->GetCodeQuestion() && hasText(semiOpen);
        });
    }
    return found ? found->GetCode() : AddSemiOpen(question, text);
}

void CMasqueSaisie::GetQuestionSemiOpens(const CQuestion* question, SemiOpens& copies) const
{
    copies.clear();
    for (const auto& semiOpen : m_semiOpens) {
        if (semiOpen->GetCodeQuestion() == question->GetCodeQuestion())
            copies.emplace_back(std::make_unique<CSemiOpen>(*semiOpen))->SetQuestion(question);
    }
}

std::optional<CString> CMasqueSaisie::FindSemiOpenText(const CQuestion& question, int32_t code) const
{
    if (code >= kSemiOpenCode)
        return std::nullopt;
    const int64_t id = -int64_t{code};
    const CSemiOpen* found = FindSemiOpen(m_semiOpens, [&](const CSemiOpen& text) {
        return text.GetCode() == id && text.GetCodeQuestion() == question.GetCodeQuestion();
    });
    const SemiOpens kept = found ? SemiOpens() : m_questionnaire->CopySemiOpens(question);
    if (!found)
        found = FindSemiOpen(kept, [id](const CSemiOpen& text) { return text.GetCode() == id; });
    return found ? std::optional(found->GetLongCaption(m_languageId)) : std::nullopt;
}

void CMasqueSaisie::ImpactSaveSemiOpen()
{
    std::vector<int32_t> codes;
    for (int position = 0; position < GetNbreReponse(); ++position) {
        const CQuestion* question = GetQuestionParNroReponse(position);
        if (!question || !question->EstAModalite() || !question->EstSemiOuverte() ||
            !GetReponse(position).EstTypeReponseAvecInformation())
            continue;
        GetReponse(position).GetReponseAModalite(codes);
        for (int32_t& code : codes) {
            if (code <= -kSemiOpenCodeBase)
                code = SavedCode(code, *question, m_semiOpens, *m_questionnaire);
        }
        GetAdrReponse(position)->SetReponseAModalite(codes, m_modified);
    }
}

void CMasqueSaisie::SortSemiOpens(SemiOpens& semiOpens) const
{
    const auto comesBefore = [this](const auto& left, const auto& right) {
        return CompareNoCase(left->GetLongCaption(m_languageId), right->GetLongCaption(m_languageId)) < 0;
    };
    if (std::ranges::is_sorted(semiOpens, comesBefore))
        return;

    std::unique_ptr<CSemiOpen> pivot = std::move(semiOpens[semiOpens.size() / 2]);
    SemiOpens before;
    SemiOpens after;
    for (auto& semiOpen : semiOpens) {
        if (semiOpen)
            (comesBefore(semiOpen, pivot) ? before : after).push_back(std::move(semiOpen));
    }
    SortSemiOpens(before);
    SortSemiOpens(after);
    before.push_back(std::move(pivot));
    std::ranges::move(after, std::back_inserter(before));
    semiOpens = std::move(before);
}

void CMasqueSaisie::TransformSemiOpenResponses(CDWordArray& codes) const
{
    for (uint32_t& code : codes)
        code = static_cast<uint32_t>(std::max(static_cast<int32_t>(code), kSemiOpenCode));
}

}  // namespace velto
