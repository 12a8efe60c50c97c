/*
 * Ranks the candidate answers to a question by how much their interviews are still needed.
 * DoQuotaToDo tries each candidate as the answer, lets LineSelector pick the matching lines, and
 * has FindMinMaxToDo reduce them to one minimum and one maximum need. These become a weight, and
 * the result is two parallel lists, heaviest first, holding 1-based positions and weights.
 * Candidates can be dropped on the way, so the lists may be shorter than the input.
 */
#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

#include "platform/random.h"
#include "quota/line_selector.h"
#include "quota/quota.h"

namespace velto {
namespace {

// The start value for both searches, negated where the largest value is sought, so the first real
// to-do count replaces it.
constexpr double kBeyondAnyToDo = 1e77;
/// A line without targets always needs one more interview, and lags a little.
constexpr double kToDoWithoutTargets = 1.0;
constexpr double kGapWithoutTargets = 0.01;
constexpr double kGapWithoutPriority = -1.0;
/// Puts the candidates whose minimum is met behind the others.
constexpr double kMetPenalty = 1000.0;

struct WeighedCandidate {
    int position;
    double weight;
};

/// The middle draw, rounded down: the jitter runs from -16383 to 16384 steps.
constexpr int kMiddleDraw = kRandMax / 2;

/// At most about 0.0025 either way: it only orders equal weights.
double Jitter()
{
    return (Rand() - kMiddleDraw) * 1.52587890625e-7;
}

// Sorts descending with NaN last. A NaN can come from GapOf when the target and the survey's
// minimum target are both 0. Plain `>` would treat it as equal to every weight, which is not the
// consistent order that the sort requires.
bool IsHeavier(const WeighedCandidate& left, const WeighedCandidate& right)
{
    return left.weight > right.weight || (std::isnan(right.weight) && !std::isnan(left.weight));
}

/// By how many percentage points the line's share of the interviews lies below its share of the survey's target.
double GapOf(const CQuota& quota, const CQuotaResponse& line, int target)
{
    if (!line.HasPriority())
        return kGapWithoutPriority;
    const double observed = line.GetObservedCount(quota.IsIncludeRunning());
    const double observedShare = quota.GetObservedCount() != 0 ? observed / quota.GetObservedCount() : 0.0;
    // With a target of 50 out of 200 and 10 of 100 interviews observed, the shares are 25% and
    // 10%, so the gap is 15. A line ahead of its share gets a negative gap.
    return (static_cast<double>(target) / quota.GetMinimumTarget() - observedShare) * 100.0;
}

/// Those of a candidate's lines that say how much it is needed.
CQuota::Lines LinesToWeigh(const CQuota& quota, const CQuota::Lines& selected, const CQuota::Category& answered,
                           bool openLinesOnly)
{
    const auto isUsed = [&](const CQuotaResponse* line) {
        // A no-answer line without targets says nothing about need, so it must not influence the
        // weight.
        if (line->GetCodeResponse() == CQuotaConstants::kNoAnswerCode && line->GetMinimumTargetCount() == 0 &&
            line->GetMaximumTargetCount() == 0)
            return false;
        if (!openLinesOnly || line->GetToDoCountMaximum(false, false) > 0)
            return true;
        // A line whose maximum is used up still counts if its question is already answered,
        // because that answer can't change any more. The question being weighed was erased from
        // `answered`, so its own full lines are left out.
        const CQuotaQuestion* question = quota.FindQuestionForResponse(line->GetToken());
        return !question || answered.closedAnswers.contains(question->GetCodeQuestion());
    };
    CQuota::Lines used;
    std::ranges::copy_if(selected, std::back_inserter(used), isUsed);
    // If the filter removed everything, something is still weighed: the first selected line with
    // openLinesOnly, otherwise all of them. The result is empty only when nothing was selected.
    if (!used.empty() || selected.empty())
        return used;
    return openLinesOnly ? CQuota::Lines{selected.front()} : selected;
}

void Shuffle(size_t count, std::vector<int>& positions, std::vector<double>& weights)
{
    positions.resize(count);
    std::iota(positions.begin(), positions.end(), 1);
    weights.assign(count, 1.0);
    std::shuffle(positions.begin(), positions.end(), std::mt19937(static_cast<uint32_t>(Rand())));
}

}  // namespace

void CQuota::DoQuotaToDo(int32_t questionId, const CDWordArray& candidates, const std::vector<int32_t>& questionIds,
                         const Category& category, bool keepMet, bool useGap, bool openLinesOnly,
                         std::vector<int>& positions, std::vector<double>& weights) const
{
    // Without this question in the quota there is nothing to weigh, so the order is random. Three
    // candidates might give the positions 3, 1, 2, each with weight 1.
    if (!FindQuestionByCode(questionId, true)) {
        Shuffle(candidates.size(), positions, weights);
        return;
    }
    // `answered` stays without this question throughout, while `withCandidate` receives each
    // candidate in turn.
    Category answered = category;
    answered.closedAnswers.erase(questionId);
    Category withCandidate = answered;
    const LineSelector selector(*this, withCandidate);

    // A candidate for which no line is selected keeps these start values. Its minimum is then
    // below 0, so it is dropped unless keepMet is set.
    std::vector<double> minimumToDo(candidates.size(), -kBeyondAnyToDo);
    std::vector<double> minimumGap(candidates.size());
    std::vector<double> maximumToDo(candidates.size(), kBeyondAnyToDo);
    std::vector<double> maximumGap(candidates.size());
    std::vector<WeighedCandidate> kept;
    for (int i = 0; i < CountOf(candidates); ++i) {
        withCandidate.closedAnswers[questionId] = {static_cast<int32_t>(candidates[i])};
        Lines selected;
        selector.SelectWithRelaxation(questionIds, LineSelector::InPlay(questionIds), selected);
        for (const CQuotaResponse* line : LinesToWeigh(*this, selected, answered, openLinesOnly))
            FindMinMaxToDo(line, i, minimumToDo, minimumGap, maximumToDo, maximumGap);

        if (!keepMet && (minimumToDo[i] <= 0 || maximumToDo[i] <= 0))
            continue;
        // The gap is taken from the bound with the larger need, and from the maximum on a tie.
        // With a minimum need of 5 and a maximum need of 3, it is the minimum's gap.
        const double gap = minimumToDo[i] > maximumToDo[i] ? minimumGap[i] : maximumGap[i];
        const double need = useGap ? gap : std::max(minimumToDo[i], maximumToDo[i]);
        // With a minimum need of 0 and a maximum need of 4, the weight is 4 - 1000 = -996 plus
        // jitter. It thus lands behind candidates whose minimum is still open.
        kept.push_back({i + 1, (minimumToDo[i] <= 0 ? need - kMetPenalty : need) + Jitter()});
    }

    std::stable_sort(kept.begin(), kept.end(), IsHeavier);
    positions.clear();
    weights.clear();
    for (const WeighedCandidate& candidate : kept) {
        positions.push_back(candidate.position);
        weights.push_back(candidate.weight);
    }
}

// Keeps the largest minimum need and the smallest maximum need over a candidate's lines, since the
// neediest line sets the urgency and the tightest one sets the room. Lines needing 3 and 7 for the
// minimum, and 10 and 8 for the maximum, leave 7 and 8. Each gap comes from the line that set the
// need, and on a tie the earlier line stays.
void CQuota::FindMinMaxToDo(const CQuotaResponse* line, int candidate, std::vector<double>& minimumToDo,
                            std::vector<double>& minimumGap, std::vector<double>& maximumToDo,
                            std::vector<double>& maximumGap) const
{
    const bool unbound = line->IsWithoutTargets();
    const auto toDo = [&](bool maximum) -> double {
        return unbound ? kToDoWithoutTargets : line->GetToDoCountMinimum(IsIncludeRunning(), maximum, false);
    };
    if (toDo(false) > At(minimumToDo, candidate)) {
        minimumToDo[candidate] = toDo(false);
        At(minimumGap, candidate) = unbound ? kGapWithoutTargets : GapOf(*this, *line, line->GetMinimumTargetCount());
    }
    if (toDo(true) < At(maximumToDo, candidate)) {
        maximumToDo[candidate] = toDo(true);
        At(maximumGap, candidate) = unbound ? kGapWithoutTargets : GapOf(*this, *line, line->GetMaximumTargetCount());
    }
}

}  // namespace velto
