/*
 * Tests the cells that a category falls on against their minimum or maximum targets. Each entry
 * point at the bottom builds a ReachedTest for one call and starts it at the quota, a question or
 * a line. The CellWalk base is handed the Open, Add, Close and Unanswered hooks, while a Verdict
 * gathers the results of one level and Result reduces it to a bool. Tokens of reached cells are
 * pushed as a side effect of opening a line, so a branch that is rejected later has to withdraw
 * them itself.
 */
#include "quota/cell_walk.h"
#include "quota/quota.h"

namespace velto {
namespace {

/// Whether any, and whether every, cell that was tested is reached.
struct Verdict {
    void Add(bool reached)
    {
        any = any || reached;
        every = every && reached;
    }

    // These are the neutral starting values. With nothing added, `any` mode gives false and `all`
    // mode gives true, so callers that need an empty level to fail must set `every` to false
    // themselves.
    bool any = false;
    bool every = true;
};

// The entry points fill this by position, and all four members are bool, so reordering them would
// still compile but swap their meaning.
struct ReachedOptions {
    bool maximum;
    bool firstOverQuota;
    bool secondOverQuota;
    bool all;
};

/// Tests the cells of one category against their targets. The tokens of the reached ones are appended.
class ReachedTest : public CellWalk<ReachedTest> {
public:
    using Tally = Verdict;

    ReachedTest(const CQuota& quota, const CQuota::Category& category, const ReachedOptions& options,
                std::vector<int>* tokens)
        : CellWalk(quota, category), m_options(options), m_tokens(tokens)
    {}

    bool TestQuota()
    {
        const CQuota& quota = GetMatcher().GetQuota();
        // A quota without questions has nothing below that could fail, so `every` starts false
        // there. Otherwise `all` mode would report an unmet, empty quota as reached.
        Verdict verdict{.every = quota.GetQuestionCount() > 0};
        if (quota.GetToDoCountMinimum(m_options.maximum) <= 0)
            verdict = ReachedItself(CQuotaConstants::kRootToken);
        // This also runs when the root itself is reached. Add can't turn `any` back to false, but
        // it can still turn `every` false.
        WalkSubQuestions(quota, verdict);
        return Result(verdict);
    }

    /// A line of the question, as if the category's answer fell on it.
    bool TestLine(const CQuotaResponse& line)
    {
        const CQuotaQuestion* question = GetMatcher().GetQuota().FindQuestionForResponse(line.GetToken());
        return WalkLine(line, question ? GetMatcher().AnswerTo(*question) : QuestionAnswer::Of(Kind::Nothing));
    }

    Verdict OpenQuestion(const CQuotaQuestion&) const { return {}; }

    Verdict OpenLine(const CQuotaResponse& line) const
    {
        if (IsReached(line))
            return ReachedItself(line.GetToken());
        // An unmet line with members or sub-questions leaves the decision to them. An unmet line
        // with nothing below starts with `every` false, so it fails in both modes.
        return {.every = line.GetResponseCount() > 0 || line.GetQuestionCount() > 0};
    }

    void Add(Verdict& verdict, bool reached) const { verdict.Add(reached); }

    bool CloseQuestion(const CQuotaQuestion& question, const QuestionAnswer& answer, const Verdict& verdict) const
    {
        // With several answers allowed, one reached answer settles the question, even in `all`
        // mode. Of two chosen lines with one reached, `every` is false but the question still
        // counts as reached.
        if (verdict.any && answer.GetKind() == Kind::Codes &&
            question.GetQuestionType() == CQuotaQuestion::Type::ClosedMultiple)
            return true;
        return Result(verdict);
    }

    bool CloseLine(const CQuotaResponse&, const Verdict& verdict) const { return Result(verdict); }

    /// Nothing is counted under the question, but whatever the answer turns out to be, its line must be reached.
    bool Unanswered(const CQuotaQuestion& question)
    {
        // OpenLine and the walk below push tokens before the outcome is known, so the old size is
        // kept to roll back to.
        const size_t tokensBefore = m_tokens ? m_tokens->size() : 0;
        Verdict verdict;
        for (const auto& line : question.GetResponseList()) {
            Verdict below = OpenLine(*line);
            WalkSubQuestions(*line, below);
            verdict.Add(Result(below));
        }
        // The tokens found here survive only in `any` mode, and only if each line passed. In `all`
        // mode they are dropped even when the result is true.
        if (m_tokens && (m_options.all || !verdict.every))
            m_tokens->resize(tokensBefore);
        return verdict.every;
    }

private:
    using Kind = QuestionAnswer::Kind;

    bool Result(const Verdict& verdict) const { return m_options.all ? verdict.every : verdict.any; }

    Verdict ReachedItself(int token) const
    {
        // A null list means that the caller wants the verdict only.
        if (m_tokens)
            m_tokens->push_back(token);
        return {true, true};
    }

    bool IsReached(const CQuotaResponse& line) const
    {
        if (line.GetToDoCountMinimum(GetMatcher().GetQuota().IsIncludeRunning(), m_options.maximum, false) > 0)
            return false;
        // The over-quota settings matter only for the maximum. A line whose minimum is met counts
        // as reached whatever they say.
        if (!m_options.maximum)
            return true;
        using Allow = CQuotaConstants::AllowOverQuotaType;
        // The maximum is met here, but a line may be allowed to exceed it. With WithFirstFlag, the
        // line is not reached while firstOverQuota is set, and reached when it is not.
        switch (line.GetAllowOverQuota()) {
        case Allow::WithFirstFlag: return !m_options.firstOverQuota;
        case Allow::WithSecondFlag: return !m_options.secondOverQuota;
        case Allow::Always: return false;
        default: return true;
        }
    }

    ReachedOptions m_options;
    std::vector<int>* m_tokens;
};

}  // namespace

bool CQuota::GetReached(bool maximum, bool firstOverQuota, bool secondOverQuota, bool all, const Category& category,
                        std::vector<int>* tokens) const
{
    // Only this entry point empties the list. The question and line variants append to what the
    // caller already has.
    if (tokens)
        tokens->clear();
    return ReachedTest(*this, category, {maximum, firstOverQuota, secondOverQuota, all}, tokens).TestQuota();
}

bool CQuota::GetReached_Question(const CQuotaQuestion* question, bool maximum, bool firstOverQuota,
                                 bool secondOverQuota, bool all, const Category& category,
                                 std::vector<int>* tokens) const
{
    // The question is dereferenced without a check, so it must not be null. The same holds for the
    // line in GetReached_Response.
    return ReachedTest(*this, category, {maximum, firstOverQuota, secondOverQuota, all}, tokens)
        .WalkQuestion(*question);
}

bool CQuota::GetReached_Response(const CQuotaResponse* line, bool maximum, bool firstOverQuota, bool secondOverQuota,
                                 bool all, int32_t, const Category& category, std::vector<int>* tokens) const
{
    return ReachedTest(*this, category, {maximum, firstOverQuota, secondOverQuota, all}, tokens).TestLine(*line);
}

bool CQuota::IsReached(bool maximum, bool firstOverQuota, bool secondOverQuota, const Category& category) const
{
    // `all` is false, so a single reached cell is enough.
    return GetReached(maximum, firstOverQuota, secondOverQuota, false, category, nullptr);
}

}  // namespace velto
