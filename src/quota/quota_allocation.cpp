/*
 * Holds an agent's minimum, maximum and counts, and the operations on a map of such records by
 * agent id. The setters for both targets go through SetCount and SetPercentage, which keep a
 * target either a count or a percentage. The map operations pass over agents that have no
 * allocation, so these add nothing to a total.
 */
#include "quota/quota_allocation.h"

#include "platform/archive.h"
#include "quota/quota_target.h"

namespace velto {
namespace {

using Target = CQuotaAllocation::Target;

// Replaces the whole target, so an earlier percentage does not survive: {kNotDerived, 25.0, true}
// set to 40 becomes {40, kNotDerived, false}.
void SetCount(Target& target, int count)
{
    if (count != QuotaTarget::kNotDerived)
        target = {count, QuotaTarget::kNotDerived, false};
}

void SetPercentage(Target& target, double percentage)
{
    if (percentage != QuotaTarget::kNotDerived)
        target = {QuotaTarget::kNotDerived, percentage, true};
}

bool IsSame(const Target& left, const Target& right)
{
    return left.count == right.count && IsSamePercentage(left.percentage, right.percentage) &&
           left.isPercentage == right.isPercentage;
}

Target Sum(const Target& left, const Target& right)
{
    // The counts are added in 64 bits because two large ints could overflow before LimitedCount
    // sees the sum.
    return {LimitedCount(int64_t{left.count} + right.count), left.percentage + right.percentage,
            left.isPercentage && right.isPercentage};
}

}  // namespace

CQuotaAllocation::CQuotaAllocation(const CQuotaAllocation& other, bool resetCounts)
{
    // The counts start at zero from their member initializers, so a reset just means not copying
    // them.
    Update(other, true, !resetCounts);
}

bool CQuotaAllocation::operator==(const CQuotaAllocation& other) const
{
    return IsSame(m_minimum, other.m_minimum) && IsSame(m_maximum, other.m_maximum) &&
           m_completed == other.m_completed && m_incompleted == other.m_incompleted;
}

CQuotaAllocation& CQuotaAllocation::Update(const CQuotaAllocation& other, bool targets, bool counts)
{
    if (targets) {
        m_minimum = other.m_minimum;
        m_maximum = other.m_maximum;
    }
    if (counts) {
        m_completed = other.m_completed;
        m_incompleted = other.m_incompleted;
    }
    return *this;
}

void CQuotaAllocation::Add(const CQuotaAllocation& other)
{
    // Read before the sums below overwrite m_maximum. Unlimited plus 50 must stay unlimited, not
    // become a number computed from the marker.
    const bool unlimited =
        m_maximum.count == CQuotaConstants::kUnlimited || other.m_maximum.count == CQuotaConstants::kUnlimited;
    m_minimum = Sum(m_minimum, other.m_minimum);
    m_maximum = Sum(m_maximum, other.m_maximum);
    if (unlimited)
        m_maximum.count = CQuotaConstants::kUnlimited;
    m_completed = LimitedCount(int64_t{m_completed} + other.m_completed);
    m_incompleted = LimitedCount(int64_t{m_incompleted} + other.m_incompleted);
}

void CQuotaAllocation::Serialize(CArchive& archive)
{
    for (Target* target : {&m_minimum, &m_maximum})
        archive.Transfer(target->count, target->percentage, target->isPercentage);
    archive.Transfer(m_completed, m_incompleted);
}

void CQuotaAllocation::SetMinimumTargetCount(int count)
{
    SetCount(m_minimum, count);
}

void CQuotaAllocation::SetMinimumTargetPercentage(double percentage)
{
    SetPercentage(m_minimum, percentage);
}

void CQuotaAllocation::SetMaximumTargetCount(int count)
{
    SetCount(m_maximum, count);
}

void CQuotaAllocation::SetMaximumTargetPercentage(double percentage)
{
    SetPercentage(m_maximum, percentage);
}

const CQuotaAllocation* QuotaAllocations::Find(int32_t agent) const
{
    const auto entry = agents.find(agent);
    return entry != agents.end() && entry->second ? &*entry->second : nullptr;
}

CQuotaAllocation* QuotaAllocations::Find(int32_t agent, bool create)
{
    // The one-argument call picks the const overload, which inserts nothing, so a lookup without
    // create leaves the map unchanged. With create, an unknown agent and a known one without an
    // allocation both get an all-zero record.
    if (Find(agent))
        return &*agents[agent];
    return create ? &agents[agent].emplace() : nullptr;
}

int QuotaAllocations::GetCompletedCount() const
{
    int64_t total = 0;
    for (const auto& [agent, allocation] : agents) {
        if (allocation)
            total += allocation->GetCompletedCount();
    }
    return LimitedCount(total);
}

void QuotaAllocations::ResetCounts()
{
    for (auto& [agent, allocation] : agents) {
        // Copying just the counts of a default record zeroes them and leaves the targets alone.
        if (allocation)
            allocation->Update(CQuotaAllocation(), false, true);
    }
}

void QuotaAllocations::Remove(int32_t agent)
{
    if (agent == CQuotaConstants::kNoAgent)
        agents.clear();
    else
        agents.erase(agent);
}

}  // namespace velto
