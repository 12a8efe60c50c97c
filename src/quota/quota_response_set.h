#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace velto {

class CQuotaAllocation;
class CQuotaQuestion;
class CQuotaResponse;

/// From the first value up to, but without, the second.
using QuotaRange = std::pair<double, double>;
/// In ascending order and without overlap.
using QuotaRanges = std::vector<QuotaRange>;

/// The lines of a quota question, or the members of a group. It owns them; copies are deep and keep each line's class.
///
/// A CQuota remembers where its nodes are. Remove them through the CQuota, or call CQuota::RefreshCache afterwards.
class CQuotaResponseSet {
public:
    using Responses = std::vector<std::unique_ptr<CQuotaResponse>>;

    CQuotaResponseSet();
    CQuotaResponseSet(const CQuotaResponseSet& other);
    CQuotaResponseSet& operator=(const CQuotaResponseSet& other);
    virtual ~CQuotaResponseSet();

    const Responses& GetResponseList() const { return m_responses; }
    int GetResponseCount() const { return static_cast<int>(m_responses.size()); }
    /// Null for an index outside the set.
    const CQuotaResponse* GetResponse(int index) const;
    CQuotaResponse* GetResponse(int index);
    /// These append the lines of response options and of ranges, or `all` lines. With `recursive` each line is
    /// followed by its members.
    void GetResponses(std::vector<int32_t>& codes, bool all, bool recursive) const;
    void GetResponses(std::vector<const CQuotaResponse*>& responses, bool all, bool recursive) const;

    /// Each gives the first match, or null.
    virtual CQuotaResponse* FindResponse(int token, bool recursive) const;
    virtual CQuotaQuestion* FindQuestion(int token) const;
    virtual CQuotaResponse* FindResponseByCode(int32_t code) const;
    /// For a numeric question `code` is a position in `ranges` from 1, 0 for a value outside them all, or negative
    /// for no answer.
    virtual CQuotaResponse* FindResponseByCode(int32_t code, const QuotaRanges& ranges) const;

    /// False when no line of the set has the token.
    bool RemoveResponse(int token);
    void RemoveAllResponses();

    // Totals over the set's own lines: a group counts with its own values. One empty maximum makes a total unlimited.

    int GetTotalMinimumCount() const;
    int GetTotalMaximumCount() const;
    double GetTotalMinimumPercentage() const;
    double GetTotalMaximumPercentage() const;
    int GetTotalCompletedCount() const;
    int GetTotalIncompletedCount() const;
    int GetTotalAppointmentCount() const;
    int GetTotalAppointmentInQuotaCount() const;
    int GetTotalRunningCount() const;
    int GetTotalReservedCount() const;
    int GetTotalAvailableCount() const;
    int GetTotalAvailableForTelephonyCount() const;
    int GetTotalAvailableForWebCount() const;
    int GetTotalCompletedForFaceCount() const;
    int GetTotalCompletedForWebCount() const;
    int GetAllocatedForFaceMinimumCount() const;
    int GetAllocatedForFaceMaximumCount() const;
    int GetAllocatedForWebMinimumCount() const;
    int GetAllocatedForWebMaximumCount() const;
    int GetTotalObservedCount(bool includeRunning) const;
    int GetTotalMissingCount(bool includeRunning, bool useMaximum) const;
    int GetTotalMissingCountTelephony(bool includeRunning, bool useMaximum) const;
    int GetTotalMissingCountWeb(bool includeRunning, bool useMaximum) const;
    int GetTotalToDoCountMaximum(bool includeRunning, bool useMaximum) const;
    int GetTotalToDoCountMinimum(bool includeRunning, bool useMaximum, bool evenWithoutPriority) const;
    /// The sum of one agent's allocations.
    std::unique_ptr<CQuotaAllocation> GetAllocationForFaceAgent(int32_t agent) const;
    std::unique_ptr<CQuotaAllocation> GetAllocationForWebAgent(int32_t agent) const;

    /// The largest value of a line; 0 for an empty set.
    int GetMaxMinimumCount() const;
    int GetMaxMaximumCount() const;
    double GetMaxMinimumPercentage() const;
    double GetMaxMaximumPercentage() const;
    /// The smallest; unlimited for an empty set.
    int GetMinMinimumCount() const;
    int GetMinMaximumCount() const;
    double GetMinMinimumPercentage() const;
    double GetMinMaximumPercentage() const;

private:
    Responses m_responses;

    friend class CQuota;
    friend class OldQuotaReader;
    friend class QuotaArchive;
};

}  // namespace velto
