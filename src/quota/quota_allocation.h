#pragma once

#include <cstdint>
#include <map>
#include <optional>

namespace velto {

class CArchive;

/// The targets and counts of one face-to-face or web agent, on a line or on the whole quota. Its percentages are
/// those of the line's own minimum and maximum.
class CQuotaAllocation {
public:
    struct Target {
        int count = 0;
        double percentage = 0.0;
        bool isPercentage = false;
    };

    CQuotaAllocation() = default;
    CQuotaAllocation(const Target& minimum, const Target& maximum) : m_minimum(minimum), m_maximum(maximum) {}
    CQuotaAllocation(const CQuotaAllocation& other, bool resetCounts);
    CQuotaAllocation(const CQuotaAllocation&) = default;
    CQuotaAllocation& operator=(const CQuotaAllocation&) = default;
    virtual ~CQuotaAllocation() = default;

    bool operator==(const CQuotaAllocation& other) const;
    /// Takes over the targets of `other`, its counts, or both.
    CQuotaAllocation& Update(const CQuotaAllocation& other, bool targets, bool counts);
    /// Adds the targets and counts of `other`. A target stays a percentage only when both are.
    void Add(const CQuotaAllocation& other);
    void Serialize(CArchive& archive);

    const Target& GetMinimum() const { return m_minimum; }
    const Target& GetMaximum() const { return m_maximum; }
    int GetMinimumTargetCount() const { return m_minimum.count; }
    double GetMinimumTargetPercentage() const { return m_minimum.percentage; }
    bool IsMinimumTargetPercentage() const { return m_minimum.isPercentage; }
    int GetMaximumTargetCount() const { return m_maximum.count; }
    double GetMaximumTargetPercentage() const { return m_maximum.percentage; }
    bool IsMaximumTargetPercentage() const { return m_maximum.isPercentage; }
    /// These four ignore the value -1.
    void SetMinimumTargetCount(int count);
    void SetMinimumTargetPercentage(double percentage);
    void SetMaximumTargetCount(int count);
    void SetMaximumTargetPercentage(double percentage);

    int GetCompletedCount() const { return m_completed; }
    void SetCompletedCount(int count) { m_completed = count; }
    int GetIncompletedCount() const { return m_incompleted; }
    void SetIncompletedCount(int count) { m_incompleted = count; }

private:
    Target m_minimum;
    Target m_maximum;
    int m_completed = 0;
    int m_incompleted = 0;
};

/// By agent id. An agent may be known and have no allocation yet.
using QuotaAllocationMap = std::map<int32_t, std::optional<CQuotaAllocation>>;

/// The agents of one channel, face to face or web, on a line or on the whole quota.
struct QuotaAllocations {
    /// Null when the agent has no allocation.
    const CQuotaAllocation* Find(int32_t agent) const;
    CQuotaAllocation* Find(int32_t agent, bool create);
    int GetCompletedCount() const;
    void ResetCounts();
    /// CQuotaConstants::kNoAgent removes them all.
    void Remove(int32_t agent);

    QuotaAllocationMap agents;
    int minimumTotal = 0;
    int maximumTotal = 0;
};

}  // namespace velto
