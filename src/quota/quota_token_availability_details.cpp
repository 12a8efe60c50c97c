/*
 * Merges availability records token by token, adding counters position by position and clamping
 * each sum with LimitedCount.
 */
#include "quota/quota_token_availability_details.h"

#include "quota/quota_target.h"

namespace velto {
namespace {

template <size_t kSize>
void AddCounters(std::array<int32_t, kSize>& totals, const std::array<int32_t, kSize>& counters)
{
    for (size_t i = 0; i < kSize; ++i)
        totals[i] = LimitedCount(int64_t{totals[i]} + counters[i]);
}

}  // namespace

void CMapQuotaTokenAvailabilityDetails::Add(const CMapQuotaTokenAvailabilityDetails& other)
{
    // try_emplace leaves an existing record alone and otherwise starts one from zero, so tokens
    // found only in `other` are added too.
    for (const auto& [token, details] : other) {
        CQuotaTokenAvailabilityDetails& totals =
            try_emplace(token, CQuotaTokenAvailabilityDetails{.token = token}).first->second;
        AddCounters(totals.counters, details.counters);
        for (size_t i = 0; i < totals.series.size(); ++i)
            AddCounters(totals.series[i], details.series[i]);
    }
}

}  // namespace velto
