/*
 * Folds the figures of a set's lines into one figure: a sum, a maximum, a minimum, or an agent's
 * combined allocation. The public getters choose a CQuotaResponse getter and hand it, with
 * m_responses, to one of the file-local templates, which do the looping and decide what kUnlimited
 * and an empty set mean. Nothing is cached, so a result reflects the lines as they stand at the
 * call.
 */
#include <algorithm>
#include <functional>
#include <type_traits>

#include "quota/quota_response.h"

namespace velto {
namespace {

using Lines = CQuotaResponseSet::Responses;
using Line = CQuotaResponse;

constexpr int kUnlimited = CQuotaConstants::kUnlimited;

// The getter's own return type drives the templates, so int counts and double percentages need no
// separate overloads.
template <class Getter>
using ValueOf = std::invoke_result_t<Getter, const Line&>;

/// Unlimited as soon as one value is.
template <class Getter>
ValueOf<Getter> Total(const Lines& lines, Getter get)
{
    constexpr bool kIsCount = std::is_integral_v<ValueOf<Getter>>;
    // Counts are summed in 64 bits because the total of several int values may not fit in an int.
    std::conditional_t<kIsCount, int64_t, double> total = 0;
    for (const auto& line : lines) {
        const auto value = std::invoke(get, *line);
        // Must come before the addition: kUnlimited is a marker, and added as a number it would
        // distort the total. For 10, kUnlimited, 20 the loop stops at the second line and the 20
        // is not read.
        if (value == kUnlimited)
            return kUnlimited;
        total += value;
    }
    // Only counts are narrowed through LimitedCount; a double total is returned with its fraction.
    if constexpr (kIsCount)
        return LimitedCount(total);
    else
        return total;
}

// Sums without a kUnlimited test, so each value counts as an ordinary number. The flags go
// unchanged, in the same order, to the getter of each line.
template <class Getter, class... Flags>
int PlainTotal(const Lines& lines, Getter get, Flags... flags)
{
    int64_t total = 0;
    for (const auto& line : lines)
        total += std::invoke(get, *line, flags...);
    return LimitedCount(total);
}

// One unlimited line makes the result unlimited, whatever the others hold. The search starts at 0,
// which is also the result for an empty set.
template <class Getter>
ValueOf<Getter> Largest(const Lines& lines, Getter get)
{
    ValueOf<Getter> largest = 0;
    for (const auto& line : lines) {
        const auto value = std::invoke(get, *line);
        if (value == kUnlimited)
            return kUnlimited;
        largest = std::max(largest, value);
    }
    return largest;
}

// Starts from kUnlimited, so an empty set, or one with only unlimited lines, gives kUnlimited. One
// limited line is enough to decide: kUnlimited, 40, 25 gives 25. This rests on kUnlimited
// comparing greater than the real values.
template <class Getter>
ValueOf<Getter> Smallest(const Lines& lines, Getter get)
{
    ValueOf<Getter> smallest = kUnlimited;
    for (const auto& line : lines)
        smallest = std::min(smallest, std::invoke(get, *line));
    return smallest;
}

// The result is never null: an agent without an allocation on any line gets the zero start value.
// The caller owns the object.
template <class Getter>
std::unique_ptr<CQuotaAllocation> TotalAllocation(const Lines& lines, Getter getAllocations, int32_t agent)
{
    const CQuotaAllocation::Target zero{.isPercentage = true};
    auto total = std::make_unique<CQuotaAllocation>(zero, zero);
    for (const auto& line : lines) {
        // A null from Find means that the line has nothing to add for this agent.
        if (const CQuotaAllocation* allocation = std::invoke(getAllocations, *line).Find(agent))
            total->Add(*allocation);
    }
    return total;
}

}  // namespace

int CQuotaResponseSet::GetTotalMinimumCount() const
{
    return Total(m_responses, &Line::GetMinimumTargetCount);
}

int CQuotaResponseSet::GetTotalMaximumCount() const
{
    return Total(m_responses, &Line::GetMaximumTargetCount);
}

// Takes the double branch of Total; the sum is not held to 100.
double CQuotaResponseSet::GetTotalMinimumPercentage() const
{
    return Total(m_responses, &Line::GetMinimumTargetPercentage);
}

double CQuotaResponseSet::GetTotalMaximumPercentage() const
{
    return Total(m_responses, &Line::GetMaximumTargetPercentage);
}

int CQuotaResponseSet::GetTotalCompletedCount() const
{
    return Total(m_responses, &Line::GetCompletedCount);
}

int CQuotaResponseSet::GetTotalIncompletedCount() const
{
    return Total(m_responses, &Line::GetIncompletedCount);
}

int CQuotaResponseSet::GetTotalAppointmentCount() const
{
    return Total(m_responses, &Line::GetAppointmentCount);
}

int CQuotaResponseSet::GetTotalAppointmentInQuotaCount() const
{
    return Total(m_responses, &Line::GetAppointmentInQuotaCount);
}

int CQuotaResponseSet::GetTotalRunningCount() const
{
    return Total(m_responses, &Line::GetRunningCount);
}

int CQuotaResponseSet::GetTotalReservedCount() const
{
    return Total(m_responses, &Line::GetReservedCount);
}

int CQuotaResponseSet::GetTotalAvailableCount() const
{
    return Total(m_responses, &Line::GetAvailableCount);
}

int CQuotaResponseSet::GetTotalAvailableForTelephonyCount() const
{
    return Total(m_responses, &Line::GetAvailableForTelephonyCount);
}

int CQuotaResponseSet::GetTotalAvailableForWebCount() const
{
    return Total(m_responses, &Line::GetAvailableForWebCount);
}

int CQuotaResponseSet::GetTotalCompletedForFaceCount() const
{
    return Total(m_responses, &Line::GetCompletedForFaceCount);
}

int CQuotaResponseSet::GetTotalCompletedForWebCount() const
{
    return Total(m_responses, &Line::GetCompletedForWebCount);
}

// The name lacks the word Total, but this too is a sum over the lines.
int CQuotaResponseSet::GetAllocatedForFaceMinimumCount() const
{
    return Total(m_responses, &Line::GetAllocatedForFaceMinimumCount);
}

int CQuotaResponseSet::GetAllocatedForFaceMaximumCount() const
{
    return Total(m_responses, &Line::GetAllocatedForFaceMaximumCount);
}

int CQuotaResponseSet::GetAllocatedForWebMinimumCount() const
{
    return Total(m_responses, &Line::GetAllocatedForWebMinimumCount);
}

int CQuotaResponseSet::GetAllocatedForWebMaximumCount() const
{
    return Total(m_responses, &Line::GetAllocatedForWebMaximumCount);
}

// Goes through PlainTotal because the line getter takes a flag, which Total could not pass on.
int CQuotaResponseSet::GetTotalObservedCount(bool includeRunning) const
{
    return PlainTotal(m_responses, &Line::GetObservedCount, includeRunning);
}

int CQuotaResponseSet::GetTotalMissingCount(bool includeRunning, bool useMaximum) const
{
    return PlainTotal(m_responses, &Line::GetMissingCount, includeRunning, useMaximum);
}

int CQuotaResponseSet::GetTotalMissingCountTelephony(bool includeRunning, bool useMaximum) const
{
    return PlainTotal(m_responses, &Line::GetMissingCountTelephony, includeRunning, useMaximum);
}

int CQuotaResponseSet::GetTotalMissingCountWeb(bool includeRunning, bool useMaximum) const
{
    return PlainTotal(m_responses, &Line::GetMissingCountWeb, includeRunning, useMaximum);
}

int CQuotaResponseSet::GetTotalToDoCountMaximum(bool includeRunning, bool useMaximum) const
{
    return PlainTotal(m_responses, &Line::GetToDoCountMaximum, includeRunning, useMaximum);
}

int CQuotaResponseSet::GetTotalToDoCountMinimum(bool includeRunning, bool useMaximum, bool evenWithoutPriority) const
{
    return PlainTotal(m_responses, &Line::GetToDoCountMinimum, includeRunning, useMaximum, evenWithoutPriority);
}

std::unique_ptr<CQuotaAllocation> CQuotaResponseSet::GetAllocationForFaceAgent(int32_t agent) const
{
    return TotalAllocation(m_responses, &Line::GetFaceAllocations, agent);
}

std::unique_ptr<CQuotaAllocation> CQuotaResponseSet::GetAllocationForWebAgent(int32_t agent) const
{
    return TotalAllocation(m_responses, &Line::GetWebAllocations, agent);
}

// The highest minimum, not a sum: 10, 30 and 20 give 30.
int CQuotaResponseSet::GetMaxMinimumCount() const
{
    return Largest(m_responses, &Line::GetMinimumTargetCount);
}

int CQuotaResponseSet::GetMaxMaximumCount() const
{
    return Largest(m_responses, &Line::GetMaximumTargetCount);
}

double CQuotaResponseSet::GetMaxMinimumPercentage() const
{
    return Largest(m_responses, &Line::GetMinimumTargetPercentage);
}

double CQuotaResponseSet::GetMaxMaximumPercentage() const
{
    return Largest(m_responses, &Line::GetMaximumTargetPercentage);
}

// Unlimited lines drop out here, while in GetMaxMinimumCount one of them decides the result.
int CQuotaResponseSet::GetMinMinimumCount() const
{
    return Smallest(m_responses, &Line::GetMinimumTargetCount);
}

int CQuotaResponseSet::GetMinMaximumCount() const
{
    return Smallest(m_responses, &Line::GetMaximumTargetCount);
}

double CQuotaResponseSet::GetMinMinimumPercentage() const
{
    return Smallest(m_responses, &Line::GetMinimumTargetPercentage);
}

double CQuotaResponseSet::GetMinMaximumPercentage() const
{
    return Smallest(m_responses, &Line::GetMaximumTargetPercentage);
}

}  // namespace velto
