#pragma once

#include <cstdint>
#include <vector>

#include "quota/quota.h"

namespace velto {

/// Tells which lines of a quota a category falls on, for the length of one operation on the tree. It works out the
/// tree's numeric ranges once. The quota and the category must outlive it; the category's closed answers may change.
class CategoryMatcher {
public:
    CategoryMatcher(const CQuota& quota, const CQuota::Category& category);

    const CQuota& GetQuota() const { return m_quota; }

    /// Null when the category has no list for the question. The list may be empty.
    const std::vector<int32_t>* ClosedAnswer(int32_t questionId) const;
    bool HasNumericAnswer(int32_t questionId) const { return NumericIndex(questionId) > CQuota::Category::kNoValue; }
    /// Null without a numeric answer, and for one outside the ranges.
    const QuotaRange* AnswerRange(int32_t questionId) const;

    /// Whether the question has a closed answer with at least one code, or a numeric one.
    bool IsAnswered(int32_t questionId) const;
    /// Whether that answer falls on the line or on one of its members.
    bool Accepts(const CQuotaResponse& line, int32_t questionId) const;

private:
    int32_t NumericIndex(int32_t questionId) const;
    const QuotaRanges& RangesOf(int32_t questionId) const;

    const CQuota& m_quota;
    const CQuota::Category& m_category;
    CQuota::NumericRanges m_ranges;
};

}  // namespace velto
