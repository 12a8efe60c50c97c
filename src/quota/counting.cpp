#include <algorithm>
#include <optional>

#include "quota/category_matcher.h"
#include "quota/quota.h"

namespace velto {
namespace {

/// Adds interviews of one category to the lines that it falls into.
class InterviewCounter {
public:
    InterviewCounter(const CQuota& quota, const CQuota::Category& category, int running, int completed, int incomplete)
        : m_matcher(quota, category), m_running(running), m_completed(completed), m_incomplete(incomplete)
    {}

    void CountWithSubQuestions(CQuotaCell& cell, const CQuotaQuestionSet& questions) const
    {
        AddTo(cell);
        for (const auto& question : questions.GetQuestionList())
            CountQuestion(*question);
    }

    void CountQuestion(const CQuotaQuestion& question) const
    {
        if (question.IsNumeric()) {
            CountNumericQuestion(question);
            return;
        }
        const std::vector<int32_t>* codes = m_matcher.ClosedAnswer(question.GetCodeQuestion());
        if (!question.IsClosed() || !codes || codes->empty())
            return;
        for (const auto& line : question.GetResponseList())
            CountClosedLine(*line, *codes);
    }

    /// No codes count any line.
    bool CountClosedLine(CQuotaResponse& line, const std::vector<int32_t>& codes) const
    {
        return CountLine(line, [&](const CQuotaResponse& each) {
            return codes.empty() || IndexOf(codes, each.GetCodeResponse()) >= 0;
        });
    }

    /// No value counts any numeric line.
    bool CountNumericLine(CQuotaResponse& line, std::optional<double> value) const
    {
        return CountLine(line, [&](const CQuotaResponse& each) {
            return each.AsNumeric() && (!value || each.AsNumeric()->Holds(*value));
        });
    }

private:
    void AddTo(CQuotaCell& cell) const
    {
        cell.SetRunningCount(LimitedCount(int64_t{cell.GetRunningCount()} + m_running));
        cell.SetCompletedCount(LimitedCount(int64_t{cell.GetCompletedCount()} + m_completed));
        cell.SetIncompletedCount(LimitedCount(int64_t{cell.GetIncompletedCount()} + m_incomplete));
    }

    template <class Test>
    bool CountLine(CQuotaResponse& line, const Test& takesAnswer) const
    {
        if (takesAnswer(line)) {
            CountWithSubQuestions(line, line);
            return true;
        }
        if (!line.AsGroup())
            return false;
        bool counted = false;
        for (const auto& member : line.GetResponseList())
            counted |= CountLine(*member, takesAnswer);
        // The reached test looks at a group's sub-questions, so they are counted too. Counters stored before they were
        // are read as they stand.
        if (counted)
            CountWithSubQuestions(line, line);
        return counted;
    }

    void CountNumericQuestion(const CQuotaQuestion& question) const
    {
        const int32_t id = question.GetCodeQuestion();
        bool counted = false;
        if (const QuotaRange* range = m_matcher.AnswerRange(id)) {
            for (const auto& line : question.GetResponseList())
                counted |= CountNumericLine(*line, range->first);
        }
        if (counted)
            return;
        const bool hasValue = m_matcher.HasNumericAnswer(id);
        const CQuotaResponse* special =
            question.FindResponseByCode(hasValue ? CQuotaConstants::kOtherCode : CQuotaConstants::kNoAnswerCode);
        if (!special)
            return;
        // Through the groups that hold the line, since the reached test tests them.
        for (const auto& line : question.GetResponseList()) {
            if (CountLine(*line, [special](const CQuotaResponse& each) { return &each == special; }))
                return;
        }
    }

    CategoryMatcher m_matcher;
    int m_running;
    int m_completed;
    int m_incomplete;
};

}  // namespace

void CQuota::UpdateInterviewCounts(const Category& category, int running, int completed, int incomplete)
{
    InterviewCounter(*this, category, running, completed, incomplete).CountWithSubQuestions(*this, *this);
}

void CQuota::UpdateInterviewCounts_Question(CQuotaQuestion* question, const Category& category, int running,
                                            int completed, int incomplete)
{
    InterviewCounter(*this, category, running, completed, incomplete).CountQuestion(*question);
}

bool CQuota::UpdateInterviewCounts_Response(CQuotaResponse* line, const Category& category,
                                            const std::vector<int32_t>& codes, int running, int completed,
                                            int incomplete)
{
    return InterviewCounter(*this, category, running, completed, incomplete).CountClosedLine(*line, codes);
}

bool CQuota::UpdateInterviewCounts_ResponseNumeric(CQuotaResponse* line, const Category& category, double value,
                                                   int running, int completed, int incomplete)
{
    return InterviewCounter(*this, category, running, completed, incomplete)
        .CountNumericLine(*line, value != kEmptyNumber ? std::optional(value) : std::nullopt);
}

bool CQuota::CheckCompleted(bool recompute)
{
    if (recompute) {
        m_completed = GetCompletedCount() >= GetMinimumTarget() &&
                      std::ranges::all_of(m_questions, &CQuotaQuestion::IsTargetMinimumReached);
    }
    return m_completed;
}

}  // namespace velto
