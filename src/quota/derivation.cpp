/*
 * Keeps the count and the percentage of quota targets in step down the tree, and checks whether
 * minimums equal maximums. Derivation runs from the top: the survey's minimum count is the first
 * base, and a line's minimum count, once derived, is the base for its allocations, members and
 * questions. A parent must therefore be finished before its children. The equality checks read the
 * stored counts and derive nothing themselves.
 */
#include <algorithm>

#include "quota/quota.h"

namespace velto {
namespace {

constexpr int kUnlimited = CQuotaConstants::kUnlimited;

/// The allocations of a line and those of the survey treat an empty maximum a little differently.
enum class Owner { Survey, Line };

/// Without a base, the other form of a target is 0.
void Derive(QuotaTarget& target, const QuotaTarget& whenEmpty, int base, bool hasBase)
{
    // The form that was set stays and the other is overwritten: with a base of 200, a count of 50
    // gets 50 * 100.0 / 200 = 25 percent. An empty target is replaced whole.
    if (target.IsEmpty())
        target = whenEmpty;
    else if (target.IsPercentage())
        target.count = hasBase ? CountFromPercentage(base, target.percentage) : 0;
    else if (target.IsCount())
        target.percentage = hasBase ? target.count * 100.0 / base : 0.0;
}

CQuotaAllocation::Target DerivedMinimum(CQuotaAllocation::Target target, int base)
{
    if (target.isPercentage)
        target.count = CountFromPercentage(base, target.percentage);
    else
        target.percentage = PercentageFromCount(base, target.count);
    return target;
}

CQuotaAllocation::Target DerivedMaximum(CQuotaAllocation::Target target, int base, Owner owner)
{
    // No share can be taken of an unlimited base. A percentage of 30 then gives an unlimited count
    // and 0 gives 0, while a count gives an unlimited percentage, except that a line's count of 0
    // gives 0.
    if (base != kUnlimited)
        return DerivedMinimum(target, base);
    if (target.isPercentage)
        target.count = target.percentage != 0.0 ? kUnlimited : 0;
    else
        target.percentage = owner == Owner::Line && target.count == 0 ? 0.0 : kUnlimited;
    return target;
}

void DeriveAllocations(QuotaAllocations& allocations, int minimum, int maximum, Owner owner)
{
    int64_t minimumTotal = 0;
    int64_t maximumTotal = 0;
    bool unlimited = false;
    for (auto& [agent, allocation] : allocations.agents) {
        if (!allocation)
            continue;
        const CQuotaAllocation derived(DerivedMinimum(allocation->GetMinimum(), minimum),
                                       DerivedMaximum(allocation->GetMaximum(), maximum, owner));
        allocation->Update(derived, true, false);
        minimumTotal += derived.GetMinimumTargetCount();
        maximumTotal += derived.GetMaximumTargetCount();
        // Once set, the flag stays set for the remaining agents. It is reached only for agents
        // with an allocation, so without one both totals are 0 even under an unlimited maximum.
        unlimited = unlimited || maximumTotal > kUnlimited ||
                    (owner == Owner::Line ? derived.GetMaximumTargetPercentage() == kUnlimited : maximum == kUnlimited);
    }
    allocations.minimumTotal = LimitedCount(minimumTotal);
    allocations.maximumTotal = unlimited ? kUnlimited : LimitedCount(maximumTotal);
}

bool AreEqual(const QuotaTarget& minimum, const QuotaTarget& maximum)
{
    if (minimum.IsEmpty())
        return maximum.IsEmpty() || maximum.count == 0;
    // Comes before the forms are compared, so that equal percentages still differ when only the
    // maximum has a count of 0.
    if (maximum.count == 0 && minimum.count != 0)
        return false;
    if (minimum.IsCount())
        return maximum.IsCount() && minimum.count == maximum.count;
    // The forms must match too: a minimum set as a count of 50 differs from a maximum set as a
    // percentage that also yields 50.
    return minimum.IsPercentage() && maximum.IsPercentage() && minimum.percentage == maximum.percentage;
}

bool AreAllTargetsEqual(const CQuotaQuestionSet::Questions& questions)
{
    return std::ranges::all_of(questions,
                               [](const auto& question) { return CQuota::CheckTargetsEqual_Question(question.get()); });
}

bool AreAllTargetsEqual(const CQuotaResponseSet::Responses& lines)
{
    return std::ranges::all_of(lines, [](const auto& line) { return CQuota::CheckTargetsEqual_Response(line.get()); });
}

}  // namespace

void CQuota::UpdateCountsAndPercentages()
{
    if (m_derivationLocked)
        return;
    const int base = m_minimum.count;
    Derive(m_maximum, QuotaTarget::NoMaximum(), base, base != 0);
    DeriveAllocations(m_face, base, m_maximum.count, Owner::Survey);
    DeriveAllocations(m_web, base, m_maximum.count, Owner::Survey);
    for (const auto& question : m_questions)
        UpdateCountsAndPercentages_Question(base, question.get());
}

void CQuota::UpdateCountsAndPercentages_Question(int base, CQuotaQuestion* question) const
{
    for (const auto& line : question->m_responses)
        UpdateCountsAndPercentages_Response(base, line.get());
}

void CQuota::UpdateCountsAndPercentages_Response(int base, CQuotaResponse* line) const
{
    // Tested here again because adding a question or a line derives its subtree without passing
    // through UpdateCountsAndPercentages.
    if (m_derivationLocked)
        return;
    // Both targets are shares of the minimum count above, the maximum included: under a minimum of
    // 200, 10 to 20 percent means 20 to 40 interviews.
    Derive(line->m_minimum, QuotaTarget::NoMinimum(), base, base >= 1);
    Derive(line->m_maximum, QuotaTarget::NoMaximum(), base, base >= 1);
    // Read only after Derive, which may have just rewritten the count.
    const int minimum = line->m_minimum.count;
    DeriveAllocations(line->m_face, minimum, line->m_maximum.count, Owner::Line);
    DeriveAllocations(line->m_web, minimum, line->m_maximum.count, Owner::Line);
    for (const auto& member : line->m_responses)
        UpdateCountsAndPercentages_Response(minimum, member.get());
    for (const auto& question : line->m_questions)
        UpdateCountsAndPercentages_Question(minimum, question.get());
}

int CQuota::PercentageBaseUnder(int token) const
{
    const CQuotaResponse* line = FindLineAtOrAbove(token);
    return line ? line->GetMinimumTargetCount() : GetMinimumTarget();
}

bool CQuota::CheckTargetsEqual() const
{
    // Only counts matter for the survey, whatever form its targets have; an empty maximum also
    // matches a minimum of 0.
    const bool equal = (m_maximum.IsEmpty() && m_minimum.count == 0) || m_minimum.count == m_maximum.count;
    return equal && AreAllTargetsEqual(m_questions);
}

bool CQuota::CheckTargetsEqual_Question(const CQuotaQuestion* question)
{
    return AreAllTargetsEqual(question->m_responses);
}

bool CQuota::CheckTargetsEqual_Response(const CQuotaResponse* line)
{
    return AreEqual(line->m_minimum, line->m_maximum) && AreAllTargetsEqual(line->m_responses) &&
           AreAllTargetsEqual(line->m_questions);
}

}  // namespace velto
