// A leaf of a condition, evaluated on an interview.

#include "interview-script/masque_language.h"
#include "interview/masque_saisie.h"
#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "routing/answer_state.h"
#include "routing/filtre.h"

namespace velto {
namespace {

bool IsClosedQuestion(const CQuestion& question)
{
    return question.Is(QuestionType::Closed) || question.Is(QuestionType::ClosedValues) ||
           question.Is(QuestionType::ClosedRanges);
}

/// The answer as a condition's response list names it.
std::vector<int32_t> TestedResponses(const CQuestion& question, const CReponse& entry)
{
    const bool isClosed = IsClosedQuestion(question);
    if (isClosed && CountsAsNotAsked(entry.GetTypeReponse()))
        return {kNotAskedCode};
    if (isClosed && !entry.EstTypeReponseLisible())
        return {};

    std::vector<int32_t> ids;
    entry.GetReponseAModalite(ids);
    if (isClosed || question.IsLoop())
        CCondition::TranslateSemiOpenResponses(ids);
    if (isClosed && ids.empty())
        ids.push_back(kDontKnowCode);
    return ids;
}

}  // namespace

bool CCondition::EvaluateCondition(const CMasqueSaisie& interview, int entry, CMasqueLanguageContext* context,
                                   const CFiltre& routing) const
{
    const CQuestion* question = nullptr;
    if (m_questionId != 0 && !IsSpecialStartQuestion(m_questionId)) {
        if (!interview.GetQuestionnaire()->FindQuestionById(m_questionId, question))
            return false;
        entry = interview.FindRelatedEntry(entry, *question, false);
        if (entry < 0)
            return false;
    } else if (m_questionId != kNoStartQuestion && m_questionId != kStartAtEnd) {
        question = interview.GetQuestionParNroReponse(entry);
    }
    if (question && !question->IsQuestion() && !question->IsChapter() && !question->IsLoop())
        return false;

    const bool isNumeric =
        question && (question->Is(QuestionType::Numeric) || (question->IsLoop() && !question->EstAModalite()));
    if ((isNumeric ? AsNumericTest(m_type) : AsClosedTest(m_type)) == ConditionType::Script)
        return EvaluateScriptCondition(interview, entry, context, routing);
    if (!question)
        return EvaluateClosedCondition({}, false);

    const CReponse& answer = interview.GetReponse(entry);
    if (isNumeric)
        return EvaluateNumericCondition(answer);
    return EvaluateClosedCondition(TestedResponses(*question, answer), !CountsAsNotAsked(answer.GetTypeReponse()));
}

bool CCondition::EvaluateScriptCondition(const CMasqueSaisie& interview, int entry, CMasqueLanguageContext* context,
                                         const CFiltre& routing) const
{
    const bool isDebugged = interview.GetDebugWindow() != nullptr;
    if (isDebugged && routing.IsDebugCondition())
        interview.SendRoutingDebugPoint(entry, routing, CMasqueSaisie::DebugBranch::Condition);
    const CPrecompiledScript* script = nullptr;
    if (!GetPrecompiledScript(script, *interview.GetQuestionnaire(), routing))
        return false;

    CMasqueLanguage dialect(interview, entry, routing.GetCodeFiltre(), context, nullptr);
    if (routing.GetTypeFiltre() == RoutingType::IgnoreResponses)
        dialect.SetIgnoreResponseQuestionID(routing.GetCodeQuestionArrivee());
    CTokenRunValue result;
    int error = ScriptError::None;
    if (dialect.Run(*script, result, error, 0))
        return result.IsPlainNumberOrBoolean() && result.GetValue() != 0;
    if (isDebugged)
        interview.SendScriptRunTimeErrorToDebug({}, error);
    return false;
}

}  // namespace velto
