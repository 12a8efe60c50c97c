/*
 * Saves and restores the fraud statistics in two forms, a versioned binary archive and a JSON
 * text. Both carry the two medians and the two coefficient maps, but not the interview counts. The
 * JSON form merges the maps into one list of questions, which reading splits again by question id.
 */
#include "interview/fraud_detection_state.h"

#include "foundation/archive_version.h"
#include "foundation/json_parser.h"
#include "questionnaire/questionnaire.h"

namespace velto {
namespace {

constexpr const char16_t* kDurationMedian = u"durationMedian";
constexpr const char16_t* kSpeedMedian = u"speedMedian";
constexpr const char16_t* kQuestions = u"questions";
constexpr const char16_t* kQuestionId = u"questionID";
constexpr const char16_t* kQuestionCoefficient = u"questionCoefficient";
constexpr const char16_t* kInterviewCoefficient = u"interviewCoefficient";

/// A whole number is written without a fraction, and so comes back as an integer.
double NumberOf(const CDataObject& value)
{
    return value.GetDouble(value.GetInt());
}

}  // namespace

void CFraudDetectionState::Serialize(CArchiveVersion& archive)
{
    // For a version that fails this check nothing is transferred, so the members keep the values
    // they had.
    if (CQuestionnaire::IsCompatible506(archive.GetVersion())) {
        archive.Transfer(m_survey.durationMedian, m_survey.speedMedian, m_survey.opposedCoefficients,
                         m_interviewCoefficients);
    }
}

CString CFraudDetectionState::ToJSON() const
{
    CDataObject questions = CDataObject::MakeEmptyArray();
    // The survey's map decides which questions are listed: with survey ids 1 and 2 and own ids 2
    // and 3, the list holds 1 and 2, and only 2 has both coefficients.
    for (const auto& [id, coefficient] : m_survey.opposedCoefficients) {
        CDataObject& question = questions.PushLast({});
        question[kQuestionId] = id;
        question[kQuestionCoefficient] = coefficient;
        if (const auto own = m_interviewCoefficients.find(id); own != m_interviewCoefficients.end())
            question[kInterviewCoefficient] = own->second;
    }

    CDataObject state;
    state[kDurationMedian] = m_survey.durationMedian;
    state[kSpeedMedian] = m_survey.speedMedian;
    state[kQuestions] = std::move(questions);
    return state.ToJson();
}

void CFraudDetectionState::FromJSON(const CString& text)
{
    CDataObject state;
    // Text that does not parse leaves the whole state as it was.
    if (!CJSONParser().Parse(text, state))
        return;
    if (state.HasKey(kSpeedMedian))
        m_survey.speedMedian = NumberOf(state[kSpeedMedian]);
    if (state.HasKey(kDurationMedian))
        m_survey.durationMedian = NumberOf(state[kDurationMedian]);

    // Coefficients are merged by id: a listed one replaces the old value, and ids that are not
    // listed keep theirs.
    for (CDataObject question : state[kQuestions].GetArray()) {
        if (!question.HasKey(kQuestionId))
            continue;
        const int32_t id = question[kQuestionId].GetInt();
        if (question.HasKey(kQuestionCoefficient))
            m_survey.opposedCoefficients[id] = NumberOf(question[kQuestionCoefficient]);
        if (question.HasKey(kInterviewCoefficient))
            m_interviewCoefficients[id] = NumberOf(question[kInterviewCoefficient]);
    }
}

}  // namespace velto
