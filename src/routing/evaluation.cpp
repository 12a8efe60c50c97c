// A leaf of a condition, evaluated on an interview.

#include "interview-script/masque_language.h"
#include "interview/masque_saisie.h"
#include "model/question.h"
#include "platform/exception.h"
#include "questionnaire/questionnaire.h"
#include "routing/answer_state.h"
#include "routing/filtre.h"
#include "routing/script_dialect.h"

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
    // Tested ahead of readability, so a closed question that counts as not asked yields its own
    // code and a condition can list that state like a response.
    if (isClosed && CountsAsNotAsked(entry.GetTypeReponse()))
        return {kNotAskedCode};
    // An unreadable answer gives an empty list, which keeps it apart from the "don't know" code
    // that a readable but empty answer gets below.
    if (isClosed && !entry.EstTypeReponseLisible())
        return {};

    std::vector<int32_t> ids;
    entry.GetReponseAModalite(ids);
    if (isClosed || question.IsLoop())
        CCondition::TranslateSemiOpenResponses(ids);
    // For a closed question, a readable answer with no ids becomes {kDontKnowCode}. A loop or an
    // open question keeps its empty list.
    if (isClosed && ids.empty())
        ids.push_back(kDontKnowCode);
    return ids;
}

}  // namespace

// Saves EvaluateCondition a lookup by id: the index and loop flag found here are reused by
// FindQuestionPlace for as long as the questionnaire's stamp stays the same.
void CCondition::NoteQuestionPlace(const CQuestionnaire& questionnaire) const
{
    // Cleared first, so that an early return leaves no place of a former question behind.
    m_place = {};
    int index = -1;
    if (m_questionId == 0 || IsSpecialStartQuestion(m_questionId) ||
        !questionnaire.FindQuestionById(m_questionId, index))
        return;
    const bool inLoop = questionnaire.GetLoopAtOrAbove(index) >= 0;
    // Taken last, once the lookups have brought the indexes up to date.
    m_place = {questionnaire.GetQuestionPlacesStamp(), index, inLoop};
}

// Takes the noted place if its stamp, range and question id all still match, and otherwise
// searches by id. False means that the questionnaire has no such question.
bool CCondition::FindQuestionPlace(const CQuestionnaire& questionnaire, int& index, bool& inLoop) const
{
    // The id check catches a leaf that has been given another question since.
    if (m_place.stamp != 0 && m_place.stamp == questionnaire.GetQuestionPlacesStamp() && m_place.index >= 0 &&
        m_place.index < questionnaire.GetNbreQuestion() &&
        questionnaire.GetQuestion(m_place.index).GetCodeQuestion() == m_questionId) {
        index = m_place.index;
        inLoop = m_place.inLoop;
        return true;
    }
    // The slow path does not look for a loop, so it reports one. False comes only from a place
    // where NoteQuestionPlace found none.
    inLoop = true;
    return questionnaire.FindQuestionById(m_questionId, index);
}

void CConditionVirtual::CheckEntry(const CMasqueSaisie& interview, int entry)
{
    // Both ends are allowed: with 5 answers, -1 to 5 pass and 6 throws.
    if (entry < -1 || entry > interview.GetNbreReponse())
        ThrowInvalidArgument();
}

// Settles which question and entry the leaf tests, then which kind of test applies, and hands over
// to the script, numeric or closed evaluation.
[[gnu::hot]] bool CCondition::EvaluateCondition(const CMasqueSaisie& interview, int entry,
                                                CMasqueLanguageContext* context, const CFiltre& routing) const
{
    CheckEntry(interview, entry);
    const CQuestion* question = nullptr;
    if (m_questionId != 0 && !IsSpecialStartQuestion(m_questionId)) {
        const CQuestionnaire& questionnaire = *interview.GetQuestionnaire();
        int index = -1;
        bool inLoop = true;
        // A question that cannot be found makes the leaf false whatever its test type, negative
        // tests included.
        if (!FindQuestionPlace(questionnaire, index, inLoop))
            return false;
        question = &questionnaire.GetQuestion(index);
        // From here on `entry` is the tested question's entry, and a script runs there too, not at
        // the entry that was passed in.
        entry = interview.FindRelatedEntry(entry, index, inLoop, false);
        if (entry < 0)
            return false;
    } else if (m_questionId != kNoStartQuestion && m_questionId != kStartAtEnd) {
        // Without a question of its own, the leaf tests the one at the current entry. The two
        // excluded start codes leave `question` null.
        question = interview.GetQuestionParNroReponse(entry);
    }
    if (question && !question->IsQuestion() && !question->IsChapter() && !question->IsLoop())
        return false;

    const bool isNumeric =
        question && (question->Is(QuestionType::Numeric) || (question->IsLoop() && !question->EstAModalite()));
    // The stored type is first mapped to the family that fits the question, so the same leaf can
    // be read as a numeric or a closed test.
    if ((isNumeric ? AsNumericTest(m_type) : AsClosedTest(m_type)) == ConditionType::Script)
        return EvaluateScriptCondition(interview, entry, context, routing);
    // With no question there is no answer to read, so the test runs on an empty list, flagged as
    // not asked.
    if (!question)
        return EvaluateClosedCondition({}, false);

    const CReponse& answer = interview.GetReponse(entry);
    if (isNumeric)
        return EvaluateNumericCondition(answer);
    return EvaluateClosedCondition(TestedResponses(*question, answer), !CountsAsNotAsked(answer.GetTypeReponse()));
}

[[gnu::hot]] bool CCondition::EvaluateScriptCondition(const CMasqueSaisie& interview, int entry,
                                                      CMasqueLanguageContext* context, const CFiltre& routing) const
{
    const bool isDebugged = interview.GetDebugWindow() != nullptr;
    // Sent before compilation, so the debugger sees the condition even when its script does not
    // compile.
    if (isDebugged && routing.IsDebugCondition())
        interview.SendRoutingDebugPoint(entry, routing, CMasqueSaisie::DebugBranch::Condition);
    const CPrecompiledScript* script = nullptr;
    if (!GetPrecompiledScript(script, *interview.GetQuestionnaire(), routing)) {
        interview.ReportRoutingScriptFault(routing, m_script, ScriptDialect::Interview, true);
        return false;
    }

    CMasqueLanguage dialect(interview, entry, routing.GetCodeFiltre(), context, nullptr);
    if (routing.GetTypeFiltre() == RoutingType::IgnoreResponses)
        dialect.SetIgnoreResponseQuestionID(routing.GetCodeQuestionArrivee());
    CTokenRunValue result;
    int error = ScriptError::None;
    // A result of 3 holds and 0 does not. A result that is no plain number or boolean also counts
    // as false, without an error.
    if (dialect.Run(*script, result, error, 0))
        return result.IsPlainNumberOrBoolean() && result.GetValue() != 0;
    // A run-time error reaches only an attached debugger; for the interview the condition is
    // simply false.
    if (isDebugged)
        interview.SendScriptRunTimeErrorToDebug({}, error);
    return false;
}

}  // namespace velto
