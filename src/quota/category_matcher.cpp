#include "quota/category_matcher.h"

#include <algorithm>

namespace velto {

CategoryMatcher::CategoryMatcher(const CQuota& quota, const CQuota::Category& category)
    : m_quota(quota), m_category(category)
{
    if (!category.numericAnswers.empty())
        quota.GetNumericRanges(m_ranges);
}

const std::vector<int32_t>* CategoryMatcher::ClosedAnswer(int32_t questionId) const
{
    const auto answer = m_category.closedAnswers.find(questionId);
    return answer != m_category.closedAnswers.end() ? &answer->second : nullptr;
}

int32_t CategoryMatcher::NumericIndex(int32_t questionId) const
{
    const auto answer = m_category.numericAnswers.find(questionId);
    return answer != m_category.numericAnswers.end() ? answer->second : CQuota::Category::kNoValue;
}

const QuotaRanges& CategoryMatcher::RangesOf(int32_t questionId) const
{
    static const QuotaRanges kNone;
    const auto ranges = m_ranges.find(questionId);
    return ranges != m_ranges.end() ? ranges->second : kNone;
}

const QuotaRange* CategoryMatcher::AnswerRange(int32_t questionId) const
{
    const QuotaRanges& ranges = RangesOf(questionId);
    const int64_t position = int64_t{NumericIndex(questionId)} - CQuota::Category::kFirstRange;
    return IsValidIndex(ranges, position) ? &At(ranges, position) : nullptr;
}

bool CategoryMatcher::IsAnswered(int32_t questionId) const
{
    const std::vector<int32_t>* codes = ClosedAnswer(questionId);
    return (codes && !codes->empty()) || HasNumericAnswer(questionId);
}

bool CategoryMatcher::Accepts(const CQuotaResponse& line, int32_t questionId) const
{
    const std::vector<int32_t>* codes = ClosedAnswer(questionId);
    if (codes && !codes->empty())
        return CQuota::IsClosedResponseForAnyCode(&line, *codes);
    return HasNumericAnswer(questionId) &&
           m_quota.IsNumericResponseForIndex(&line, RangesOf(questionId), NumericIndex(questionId));
}

bool CQuota::IsClosedResponseForAnyCode(const CQuotaResponse* line, const std::vector<int32_t>& codes)
{
    return std::ranges::any_of(codes, [line](int32_t code) { return line->FindResponseByCode(code) != nullptr; });
}

}  // namespace velto
