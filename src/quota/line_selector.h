#pragma once

#include <cstdint>
#include <vector>

#include "quota/category_matcher.h"
#include "quota/quota.h"

namespace velto {

/// Selects the lines of a quota on whose path a category matches every question in play, and appends them to a list.
/// The quota and the category must outlive it; the category's closed answers may change between selections.
class LineSelector {
public:
    using Lines = CQuota::Lines;
    using SelectionSet = CQuota::SelectionSet;

    LineSelector(const CQuota& quota, const CQuota::Category& category) : m_matcher(quota, category) {}

    /// With none of them matched yet.
    static SelectionSet InPlay(const std::vector<int32_t>& questionIds);

    void SelectIn(const CQuotaQuestionSet& questions, const SelectionSet& selection, bool allMatched,
                  Lines& selected) const;
    /// `groups` are those between the question and the lines, the outermost first.
    void SelectIn(const CQuotaResponseSet& lines, int32_t questionId, const SelectionSet& selection, bool allMatched,
                  const Lines& groups, Lines& selected) const;
    /// Selects from the root, taking questions out of play in that order until a line is found.
    void SelectWithRelaxation(const std::vector<int32_t>& order, SelectionSet selection, Lines& selected) const;

private:
    enum class Match { Refused, Neutral, Matched };

    Match MatchOf(const CQuotaResponse& line, int32_t questionId, const SelectionSet& selection) const;

    CategoryMatcher m_matcher;
};

}  // namespace velto
