#include "quota/category_matcher.h"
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

    bool any = false;
    bool every = true;
};

struct ReachedOptions {
    bool maximum;
    bool firstOverQuota;
    bool secondOverQuota;
    bool all;
};

/// Tests the cells of one category against their targets. The tokens of the reached ones are appended.
class ReachedTest {
public:
    ReachedTest(const CQuota& quota, const CQuota::Category& category, const ReachedOptions& options,
                std::vector<int>* tokens)
        : m_matcher(quota, category), m_options(options), m_tokens(tokens)
    {}

    bool TestQuota() const
    {
        const CQuota& quota = m_matcher.GetQuota();
        Verdict verdict{.every = quota.GetQuestionCount() > 0};
        if (quota.GetToDoCountMinimum(m_options.maximum) <= 0)
            verdict = ReachedItself(CQuotaConstants::kRootToken);
        AddSubQuestions(quota, verdict);
        return Result(verdict);
    }

    bool TestQuestion(const CQuotaQuestion& question) const
    {
        const int32_t id = question.GetCodeQuestion();
        if (!m_matcher.IsAnswered(id))
            return TestUnansweredQuestion(question);
        Verdict verdict;
        AddAnsweredLines(question, id, verdict);
        const std::vector<int32_t>* codes = m_matcher.ClosedAnswer(id);
        if (verdict.any && codes && !codes->empty() &&
            question.GetQuestionType() == CQuotaQuestion::Type::ClosedMultiple)
            return true;
        return Result(verdict);
    }

    bool TestLine(const CQuotaResponse& line, int32_t questionId) const
    {
        Verdict verdict{.every = line.GetResponseCount() > 0 || line.GetQuestionCount() > 0};
        if (IsReached(line))
            verdict = ReachedItself(line.GetToken());
        AddAnsweredLines(line, questionId, verdict);
        AddSubQuestions(line, verdict);
        return Result(verdict);
    }

private:
    bool Result(const Verdict& verdict) const { return m_options.all ? verdict.every : verdict.any; }

    Verdict ReachedItself(int token) const
    {
        if (m_tokens)
            m_tokens->push_back(token);
        return {true, true};
    }

    bool IsReached(const CQuotaResponse& line) const
    {
        if (line.GetToDoCountMinimum(m_matcher.GetQuota().IsIncludeRunning(), m_options.maximum, false) > 0)
            return false;
        if (!m_options.maximum)
            return true;
        using Allow = CQuotaConstants::AllowOverQuotaType;
        switch (line.GetAllowOverQuota()) {
        case Allow::WithFirstFlag: return !m_options.firstOverQuota;
        case Allow::WithSecondFlag: return !m_options.secondOverQuota;
        case Allow::Always: return false;
        default: return true;
        }
    }

    /// Whatever the answer turns out to be, its line must be reached.
    bool TestUnansweredQuestion(const CQuotaQuestion& question) const
    {
        const size_t tokensBefore = m_tokens ? m_tokens->size() : 0;
        Verdict verdict;
        for (const auto& line : question.GetResponseList())
            verdict.Add(TestLine(*line, question.GetCodeQuestion()));
        if (m_tokens && (m_options.all || !verdict.every))
            m_tokens->resize(tokensBefore);
        return verdict.every;
    }

    void AddAnsweredLines(const CQuotaResponseSet& lines, int32_t questionId, Verdict& verdict) const
    {
        for (const auto& line : lines.GetResponseList()) {
            if (m_matcher.Accepts(*line, questionId))
                verdict.Add(TestLine(*line, questionId));
        }
    }

    void AddSubQuestions(const CQuotaQuestionSet& questions, Verdict& verdict) const
    {
        for (const auto& question : questions.GetQuestionList())
            verdict.Add(TestQuestion(*question));
    }

    CategoryMatcher m_matcher;
    ReachedOptions m_options;
    std::vector<int>* m_tokens;
};

}  // namespace

bool CQuota::GetReached(bool maximum, bool firstOverQuota, bool secondOverQuota, bool all, const Category& category,
                        std::vector<int>* tokens) const
{
    if (tokens)
        tokens->clear();
    return ReachedTest(*this, category, {maximum, firstOverQuota, secondOverQuota, all}, tokens).TestQuota();
}

bool CQuota::GetReached_Question(const CQuotaQuestion* question, bool maximum, bool firstOverQuota,
                                 bool secondOverQuota, bool all, const Category& category,
                                 std::vector<int>* tokens) const
{
    return ReachedTest(*this, category, {maximum, firstOverQuota, secondOverQuota, all}, tokens)
        .TestQuestion(*question);
}

bool CQuota::GetReached_Response(const CQuotaResponse* line, bool maximum, bool firstOverQuota, bool secondOverQuota,
                                 bool all, int32_t questionId, const Category& category, std::vector<int>* tokens) const
{
    return ReachedTest(*this, category, {maximum, firstOverQuota, secondOverQuota, all}, tokens)
        .TestLine(*line, questionId);
}

bool CQuota::IsReached(bool maximum, bool firstOverQuota, bool secondOverQuota, const Category& category) const
{
    return GetReached(maximum, firstOverQuota, secondOverQuota, false, category, nullptr);
}

}  // namespace velto
