#pragma once

#include <gmock/gmock.h>

#include <initializer_list>
#include <memory>

#include "model/language.h"
#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "support/printers.h"

namespace velto {

inline constexpr int32_t kEnglish = 2057;
inline constexpr int32_t kFrench = 1036;

inline CModalite& AddResponse(CQuestion& question, int32_t id, const CString& entryCode = {})
{
    CModalite& response = *question.GetAdrModalite(question.AddModalite(std::make_unique<CModalite>()));
    response.SetCode(id);
    response.SetEntryCode(entryCode);
    return response;
}

/// A closed question with one response for each entry code, numbered from `firstId`.
inline CQuestion ClosedQuestion(std::initializer_list<CString> entryCodes = {}, int32_t firstId = 1)
{
    CQuestion question;
    question.SetTypeElement(ElementKind::Question);
    question.SetTypeQuestion(QuestionType::Closed);
    for (const CString& code : entryCodes)
        AddResponse(question, firstId++, code);
    return question;
}

/// A questionnaire whose default language is English.
class ModelInQuestionnaire : public testing::Test {
protected:
    ModelInQuestionnaire() { m_questionnaire.SetDefaultLanguageId(kEnglish); }

    /// Appends a copy, with its position plus 100 as its id.
    CQuestion& Add(const CQuestion& question)
    {
        auto copy = std::make_unique<CQuestion>(question);
        copy->SetCodeQuestion(100 + m_questionnaire.GetNbreQuestion());
        return *m_questionnaire.GetAdrQuestion(m_questionnaire.AddQuestion(std::move(copy)));
    }

    CQuestionnaire m_questionnaire;
};

}  // namespace velto
