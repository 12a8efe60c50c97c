/*
 * Finds the quota lines that a category falls into and derives figures from them, such as whether
 * they are full or how much is left to do. The CQuota methods build a LineSelector for the call
 * and hand it a selection, which maps the questions in play to whether they are matched on the
 * current path. The walk goes down through questions and lines, marks matches on copies of that
 * map and collects lines once no entry is left unmatched. When nothing is found,
 * SelectWithRelaxation takes questions out of play one at a time.
 */
#include "quota/line_selector.h"

#include <algorithm>
#include <limits>

namespace velto {
namespace {

/// What a line of priority 0 counts as among the values of the selected lines.
constexpr int32_t kNotWorkedOn = -3;

/// A line without targets is represented by the nearest group that limits it.
const CQuotaResponse* Representative(const CQuotaResponse& line, const CQuota::Lines& groups)
{
    if (!line.IsWithoutTargets())
        return &line;
    // The reverse search meets the innermost group first. If group A has a maximum of 50 and B
    // inside it is kUnlimited with priority, B is passed over and A is returned. A group without
    // priority qualifies whatever its maximum.
    const auto limiting = std::find_if(groups.rbegin(), groups.rend(), [](const CQuotaResponse* group) {
        const int maximum = group->GetMaximumTargetCount();
        return (maximum != CQuotaConstants::kUnlimited && maximum != 0) || !group->HasPriority();
    });
    return limiting != groups.rend() ? *limiting : &line;
}

// Takes the largest value over the selected lines, without relaxation. Values 4 and 7 give 7, but
// if the line with 7 has no priority it counts as -3 and the result is 4. With no line selected,
// the quota's own to-do count is returned.
template <class Getter>
int32_t LargestOfSelection(const CQuota& quota, const CQuota::Category& category,
                           const std::vector<int32_t>& questionIds, Getter valueOf)
{
    CQuota::Lines lines;
    LineSelector(quota, category).SelectIn(quota, LineSelector::InPlay(questionIds), false, lines);
    if (lines.empty())
        return quota.GetToDoCountMinimum(false);
    int32_t largest = std::numeric_limits<int32_t>::min();
    for (const CQuotaResponse* line : lines)
        largest = std::max(largest, line->HasPriority() ? valueOf(*line) : kNotWorkedOn);
    return largest;
}

}  // namespace

LineSelector::SelectionSet LineSelector::InPlay(const std::vector<int32_t>& questionIds)
{
    SelectionSet selection;
    for (const int32_t id : questionIds)
        selection[id] = false;
    return selection;
}

LineSelector::Match LineSelector::MatchOf(const CQuotaResponse& line, int32_t questionId,
                                          const SelectionSet& selection) const
{
    const std::vector<int32_t>* codes = m_matcher.ClosedAnswer(questionId);
    // An empty list stands for any answer.
    if (codes && codes->empty())
        return selection.contains(questionId) ? Match::Matched : Match::Neutral;
    if (!m_matcher.IsAnswered(questionId))
        return Match::Neutral;
    if (!m_matcher.Accepts(line, questionId))
        return Match::Refused;
    // For a closed answer a group stays neutral, which leaves the match to its members; a numeric
    // answer matches on the group itself.
    return codes && line.GetResponseCount() > 0 ? Match::Neutral : Match::Matched;
}

void LineSelector::SelectIn(const CQuotaQuestionSet& questions, const SelectionSet& selection, bool allMatched,
                            Lines& selected) const
{
    for (const auto& question : questions.GetQuestionList())
        SelectIn(*question, question->GetCodeQuestion(), selection, allMatched, {}, selected);
}

void LineSelector::SelectIn(const CQuotaResponseSet& lines, int32_t questionId, const SelectionSet& selection,
                            bool allMatched, const Lines& groups, Lines& selected) const
{
    // With A and B in play, a matching line of A gives {A: true, B: false} and is not selected
    // yet; a line of B that matches below it completes the map. A question that was not in play is
    // entered as true and so cannot hold up completion.
    SelectionSet withQuestion = selection;
    withQuestion[questionId] = true;
    const bool completes = std::ranges::all_of(withQuestion, &SelectionSet::value_type::second);

    for (const auto& line : lines.GetResponseList()) {
        const Match match = MatchOf(*line, questionId, selection);
        if (match == Match::Refused)
            continue;
        const SelectionSet& below = match == Match::Matched ? withQuestion : selection;
        const bool all = match == Match::Matched ? completes : allMatched;
        if (line->GetResponseCount() > 0) {
            Lines innerGroups = groups;
            innerGroups.push_back(line.get());
            SelectIn(*line, questionId, below, all, innerGroups, selected);
        } else if (all) {
            // Several members without targets can share one limiting group, so the same line may
            // be appended more than once.
            selected.push_back(Representative(*line, groups));
        }
        // A selected line does not end the walk: the questions below it are searched too and can
        // add lines of their own.
        SelectIn(*line, below, all, selected);
    }
}

// With the order A, B, C and all three in play, the tries are ABC, BC and C. A question out of
// play need not match any more, but its lines still refuse an answer they do not accept.
void LineSelector::SelectWithRelaxation(const std::vector<int32_t>& order, SelectionSet selection,
                                        Lines& selected) const
{
    const size_t sizeBefore = selected.size();
    for (size_t next = 0;; ++next) {
        SelectIn(m_matcher.GetQuota(), selection, false, selected);
        // The last question of the order is never given up.
        if (selected.size() > sizeBefore || selection.size() <= 1 || next + 1 >= order.size())
            return;
        selection.erase(order[next]);
    }
}

void CQuota::GetResponsesForCategory(const std::vector<int32_t>& relaxationOrder, const SelectionSet& selection,
                                     const Category& category, Lines& lines) const
{
    LineSelector(*this, category).SelectWithRelaxation(relaxationOrder, selection, lines);
}

void CQuota::GetResponsesForSelectedCategory(const CQuotaQuestionSet& questions, const Category& category,
                                             const SelectionSet& selection, bool allMatched, Lines& lines) const
{
    LineSelector(*this, category).SelectIn(questions, selection, allMatched, lines);
}

void CQuota::GetResponsesForSelectedCategory(const CQuotaResponseSet& responses, int32_t questionId,
                                             const Category& category, const SelectionSet& selection, bool allMatched,
                                             Lines& lines, const Lines& path) const
{
    LineSelector(*this, category).SelectIn(responses, questionId, selection, allMatched, path, lines);
}

void CQuota::GetResponsesForTargetResponseAndCategory(int32_t questionId, int32_t responseCode,
                                                      const std::vector<int32_t>& questionIds, const Category& category,
                                                      Lines& lines) const
{
    // Working on a copy leaves the caller's category unchanged. An empty list, which means any
    // answer, is narrowed to this one code.
    Category completed = category;
    completed.closedAnswers[questionId].push_back(responseCode);
    lines.clear();
    GetResponsesForCategory(questionIds, LineSelector::InPlay(questionIds), completed, lines);
}

bool CQuota::IsQuotaFullFor(bool maximum, bool, bool, const Category& category,
                            const std::vector<int32_t>& targetIds) const
{
    std::vector<int32_t> ids;
    for (const auto& [id, codes] : category.closedAnswers)
        ids.push_back(id);
    for (const auto& [id, index] : category.numericAnswers)
        ids.push_back(id);
    // The selection is taken before the order is rearranged, so it holds the answered questions
    // alone. Targets go to the end to be given up last: answers to 10, 20 and 30 with target 10
    // give the order 20, 30, 10.
    const SelectionSet selection = LineSelector::InPlay(ids);
    std::erase_if(ids, [&](int32_t id) { return IndexOf(targetIds, id) >= 0; });
    ids.insert(ids.end(), targetIds.begin(), targetIds.end());

    Lines lines;
    GetResponsesForCategory(ids, selection, category, lines);
    // A category that meets no line is not full.
    return !lines.empty() && std::ranges::none_of(lines, [&](const CQuotaResponse* line) {
        return line->GetToDoCountMinimum(IsIncludeRunning(), maximum, false) > 0;
    });
}

int32_t CQuota::GetMaximumToDo(const Category& category, const std::vector<int32_t>& questionIds) const
{
    return LargestOfSelection(*this, category, questionIds, [this](const CQuotaResponse& line) {
        return line.GetToDoCountMinimum(IsIncludeRunning(), false, false);
    });
}

int32_t CQuota::GetCategoryMinimumTarget(const Category& category, const std::vector<int32_t>& questionIds) const
{
    return LargestOfSelection(*this, category, questionIds,
                              [](const CQuotaResponse& line) { return line.GetMinimumTargetCount(); });
}

}  // namespace velto
