/*
 * Keeps the figures that a quota line and the whole quota share, and hands them out through small
 * accessors. A caller writes a count or a target with a setter and reads it back from the same
 * struct; no setter here adjusts another figure or the line state. Targets are replaced as a
 * whole, so their type and values change together. The face and web halves mirror each other, and
 * each passes its work on to its own QuotaAllocations. CQuota and QuotaArchive are friends and
 * write the protected members directly.
 */
#pragma once

#include <cstdint>

#include "quota/quota_allocation.h"
#include "quota/quota_constants.h"
#include "quota/quota_target.h"

namespace velto {

/// The interviews and contacts that were counted in a cell.
struct QuotaCounts {
    /// What counts towards a target.
    int64_t Observed(bool includeRunning) const
    {
        // Widening the first term makes the whole sum 64-bit: 2,000,000,000 completed and
        // 500,000,000 appointments in quota give 2,500,000,000, which an int cannot hold. With 10
        // completed, 2 appointments in quota and 3 running, the result is 12, or 15 when running
        // interviews are included. The plain appointments, the incompleted and the reserved never
        // count.
        return int64_t{completed} + appointmentsInQuota + (includeRunning ? running : 0);
    }

    int completed = 0;
    int incompleted = 0;
    int appointments = 0;
    int appointmentsInQuota = 0;
    int running = 0;
    int reserved = 0;
    int available = 0;
    int availableForTelephony = 0;
    int availableForWeb = 0;
};

/// What a quota line and the whole quota have in common: two targets, counts, the agents' allocations and a state.
class CQuotaCell {
public:
    const QuotaTarget& GetMinimum() const { return m_minimum; }
    // Gives the stored count whatever the target's type is, so look at the type before relying on
    // it.
    int GetMinimumTargetCount() const { return m_minimum.count; }
    CQuotaConstants::QuotaTargetType GetMinimumTargetType() const { return m_minimum.type; }
    void SetMinimumTargetEmpty() { m_minimum = QuotaTarget::NoMinimum(); }

    const QuotaTarget& GetMaximum() const { return m_maximum; }
    CQuotaConstants::QuotaTargetType GetMaximumTargetType() const { return m_maximum.type; }
    void SetMaximumTargetCount(int count) { m_maximum = QuotaTarget::OfCount(count); }
    void SetMaximumTargetPercentage(double percentage) { m_maximum = QuotaTarget::OfPercentage(percentage); }
    void SetMaximumTargetEmpty() { m_maximum = QuotaTarget::NoMaximum(); }

    const QuotaCounts& GetCounts() const { return m_counts; }
    int GetCompletedCount() const { return m_counts.completed; }
    void SetCompletedCount(int count) { m_counts.completed = count; }
    int GetIncompletedCount() const { return m_counts.incompleted; }
    void SetIncompletedCount(int count) { m_counts.incompleted = count; }
    int GetAppointmentCount() const { return m_counts.appointments; }
    void SetAppointmentCount(int count) { m_counts.appointments = count; }
    int GetAppointmentInQuotaCount() const { return m_counts.appointmentsInQuota; }
    void SetAppointmentInQuotaCount(int count) { m_counts.appointmentsInQuota = count; }
    int GetRunningCount() const { return m_counts.running; }
    void SetRunningCount(int count) { m_counts.running = count; }
    int GetReservedCount() const { return m_counts.reserved; }
    void SetReservedCount(int count) { m_counts.reserved = count; }
    int GetAvailableCount() const { return m_counts.available; }
    void SetAvailableCount(int count) { m_counts.available = count; }
    int GetAvailableForTelephonyCount() const { return m_counts.availableForTelephony; }
    void SetAvailableForTelephonyCount(int count) { m_counts.availableForTelephony = count; }
    int GetAvailableForWebCount() const { return m_counts.availableForWeb; }
    void SetAvailableForWebCount(int count) { m_counts.availableForWeb = count; }

    // An agent's allocation is null when there is none and none is to be created. The totals are derived.

    const QuotaAllocations& GetFaceAllocations() const { return m_face; }
    const QuotaAllocationMap& GetAllocationForFace() const { return m_face.agents; }
    const CQuotaAllocation* GetAllocationForFaceAgent(int32_t agent) const { return m_face.Find(agent); }
    // Unlike the const overload, this one can add an entry for the agent when `create` is true, so
    // it is no mere lookup.
    CQuotaAllocation* GetAllocationForFaceAgent(int32_t agent, bool create) { return m_face.Find(agent, create); }
    void ResetAllocationCountsForFace() { m_face.ResetCounts(); }
    int GetCompletedForFaceCount() const { return m_face.GetCompletedCount(); }
    // Reads a stored total. Nothing is summed here, so the figure is as recent as the last write
    // to it.
    int GetAllocatedForFaceMinimumCount() const { return m_face.minimumTotal; }
    void SetAllocatedForFaceMinimumCount(int count) { m_face.minimumTotal = count; }
    int GetAllocatedForFaceMaximumCount() const { return m_face.maximumTotal; }
    void SetAllocatedForFaceMaximumCount(int count) { m_face.maximumTotal = count; }

    const QuotaAllocations& GetWebAllocations() const { return m_web; }
    const QuotaAllocationMap& GetAllocationForWeb() const { return m_web.agents; }
    const CQuotaAllocation* GetAllocationForWebAgent(int32_t agent) const { return m_web.Find(agent); }
    CQuotaAllocation* GetAllocationForWebAgent(int32_t agent, bool create) { return m_web.Find(agent, create); }
    void ResetAllocationCountsForWeb() { m_web.ResetCounts(); }
    int GetCompletedForWebCount() const { return m_web.GetCompletedCount(); }
    int GetAllocatedForWebMinimumCount() const { return m_web.minimumTotal; }
    void SetAllocatedForWebMinimumCount(int count) { m_web.minimumTotal = count; }
    int GetAllocatedForWebMaximumCount() const { return m_web.maximumTotal; }
    void SetAllocatedForWebMaximumCount(int count) { m_web.maximumTotal = count; }

    /// CQuotaConstants::QuotaLineState bits, as of the last CQuota::LineStateVerifyForTokens.
    int GetLineState() const { return m_lineState; }

protected:
    // Protected, so that a cell exists only as the base of something else and cannot be sliced off
    // by a copy or deleted through a CQuotaCell pointer, which the non-virtual destructor would
    // not support. Declaring the copies also suppresses the moves: moving a derived object copies
    // this part.
    CQuotaCell() = default;
    CQuotaCell(const CQuotaCell&) = default;
    CQuotaCell& operator=(const CQuotaCell&) = default;
    ~CQuotaCell() = default;

    QuotaTarget m_minimum;
    QuotaTarget m_maximum;
    QuotaCounts m_counts;
    QuotaAllocations m_face;
    QuotaAllocations m_web;
    // NoState lacks the Calculated bit, which tells a cell that was never verified from one that
    // was. The setters leave the state alone, so it can lag behind the counts. As an example,
    // 0x8003 is Calculated, Open and MinimumReached.
    int m_lineState = CQuotaConstants::NoState;

    // CQuota is itself a cell; friendship also lets it reach the protected members of other cells,
    // such as the targets of a line.
    friend class CQuota;
    friend class QuotaArchive;
};

}  // namespace velto
