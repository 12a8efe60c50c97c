#pragma once

#include <cstdint>
#include <map>

#include "platform/string.h"

namespace velto {

class CArchiveVersion;

/// The survey's statistics against which an interview is judged, and the interview's own straightlining coefficients.
class CFraudDetectionState {
public:
    /// By question id.
    using Coefficients = std::map<int32_t, double>;

    CFraudDetectionState() = default;
    CFraudDetectionState(const CFraudDetectionState&) = default;
    /// Takes the survey's statistics and keeps the own straightlining coefficients.
    CFraudDetectionState& operator=(const CFraudDetectionState& other)
    {
        m_survey = other.m_survey;
        return *this;
    }

    double GetInterviewDurationMedian() const { return m_survey.durationMedian; }
    void SetInterviewDurationMedian(double value) { m_survey.durationMedian = value; }
    double GetInterviewSpeedMedian() const { return m_survey.speedMedian; }
    void SetInterviewSpeedMedian(double value) { m_survey.speedMedian = value; }
    const Coefficients& GetQuestionOpposedCoefficients() const { return m_survey.opposedCoefficients; }
    void SetQuestionOpposedCoefficients(const Coefficients& value) { m_survey.opposedCoefficients = value; }
    /// The number of interviews when each statistic was last computed. Neither is stored.
    int GetInterviewCountAtLastDuration() const { return m_survey.countAtLastDuration; }
    void SetInterviewCountAtLastDuration(int value) { m_survey.countAtLastDuration = value; }
    int GetInterviewCountAtLastStraightlining() const { return m_survey.countAtLastStraightlining; }
    void SetInterviewCountAtLastStraightlining(int value) { m_survey.countAtLastStraightlining = value; }

    void SetStraightliningInterviewCoefficient(int32_t questionId, double value)
    {
        m_interviewCoefficients[questionId] = value;
    }

    /// Reading adds to the coefficients that are there.
    void Serialize(CArchiveVersion& archive);
    CString ToJSON() const;
    void FromJSON(const CString& text);

private:
    struct SurveyStatistics {
        double durationMedian = 0;
        double speedMedian = 0;
        Coefficients opposedCoefficients;
        int countAtLastDuration = 0;
        int countAtLastStraightlining = 0;
    };

    SurveyStatistics m_survey;
    Coefficients m_interviewCoefficients;
};

}  // namespace velto
