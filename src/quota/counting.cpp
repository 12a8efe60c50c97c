/*
 * Adds interview amounts to the quota cells that a category and its answers reach, and works out
 * whether the survey is completed. The survey-wide entry point adds to the quota's own cell and
 * then walks its questions, while the others start the walk at one question or one line. CellWalk
 * calls back into the counter, whose CloseLine does the adding for lines.
 */
#include <algorithm>

#include "quota/cell_walk.h"
#include "quota/quota.h"

namespace velto {
namespace {

/// Adds interviews of one category to the cells that it falls into.
class InterviewCounter : public CellWalk<InterviewCounter> {
public:
    // Empty because counting needs no sums from the cells below: Add ignores what it is given.
    struct Tally {};

    InterviewCounter(const CQuota& quota, const CQuota::Category& category, int running, int completed, int incomplete)
        : CellWalk(quota, category), m_running(running), m_completed(completed), m_incomplete(incomplete)
    {}

    void CountQuota(CQuota& quota)
    {
        AddTo(quota);
        Tally tally;
        WalkSubQuestions(quota, tally);
    }

    /// False, counting nothing, when the answer does not fall on the line.
    bool CountLine(CQuotaResponse& line, const QuestionAnswer& answer)
    {
        return answer.FallsOn(line) && WalkLine(line, answer);
    }

    Tally OpenQuestion(const CQuotaQuestion&) const { return {}; }
    Tally OpenLine(const CQuotaResponse&) const { return {}; }
    void Add(Tally&, bool) const {}
    bool CloseQuestion(const CQuotaQuestion&, const QuestionAnswer&, Tally&) const { return true; }
    bool Unanswered(const CQuotaQuestion&) const { return false; }

    bool CloseLine(CQuotaResponse& line, Tally&) const
    {
        AddTo(line);
        return true;
    }

private:
    void AddTo(CQuotaCell& cell) const
    {
        // The sum is formed in 64 bits, as 2147483647 + 1 would overflow an int; LimitedCount then
        // turns it back into a count.
        cell.SetRunningCount(LimitedCount(int64_t{cell.GetRunningCount()} + m_running));
        cell.SetCompletedCount(LimitedCount(int64_t{cell.GetCompletedCount()} + m_completed));
        cell.SetIncompletedCount(LimitedCount(int64_t{cell.GetIncompletedCount()} + m_incomplete));
    }

    int m_running;
    int m_completed;
    int m_incomplete;
};

}  // namespace

void CQuota::UpdateInterviewCounts(const Category& category, int running, int completed, int incomplete)
{
    InterviewCounter(*this, category, running, completed, incomplete).CountQuota(*this);
}

void CQuota::UpdateInterviewCounts_Question(CQuotaQuestion* question, const Category& category, int running,
                                            int completed, int incomplete)
{
    // Bypasses CountQuota, so the survey's own counts are not raised here.
    InterviewCounter(*this, category, running, completed, incomplete).WalkQuestion(*question);
}

bool CQuota::UpdateInterviewCounts_Response(CQuotaResponse* line, const Category& category,
                                            const std::vector<int32_t>& codes, int running, int completed,
                                            int incomplete)
{
    InterviewCounter counter(*this, category, running, completed, incomplete);
    // No codes take the line offered as it stands, and not the members of a group, which are lines of their own.
    if (codes.empty())
        return counter.WalkLine(*line, QuestionAnswer::Of(QuestionAnswer::Kind::Nothing));
    return counter.CountLine(*line, QuestionAnswer::OfCodes(codes));
}

bool CQuota::UpdateInterviewCounts_ResponseNumeric(CQuotaResponse* line, const Category& category, double value,
                                                   int running, int completed, int incomplete)
{
    // kEmptyNumber marks a missing value and must not be matched against ranges as a number, so it
    // is turned into a kind of answer instead.
    const QuestionAnswer answer = value != kEmptyNumber ? QuestionAnswer::OfValue(value)
                                                        : QuestionAnswer::Of(QuestionAnswer::Kind::EveryNumericLine);
    return InterviewCounter(*this, category, running, completed, incomplete).CountLine(*line, answer);
}

bool CQuota::CheckCompleted(bool recompute)
{
    // Without a recompute the last stored result is returned, even when counts or targets have
    // changed since. A recompute needs the survey's own minimum and those of its questions; with
    // no questions, a completed count of 0 against a minimum of 0 gives true.
    if (recompute) {
        m_completed = GetCompletedCount() >= GetMinimumTarget() &&
                      std::ranges::all_of(m_questions, &CQuotaQuestion::IsTargetMinimumReached);
    }
    return m_completed;
}

}  // namespace velto
