#pragma once

#include <array>
#include <cstdint>
#include <map>

namespace velto {

/// The contacts available for one quota line. The hosts give the counters their meaning.
struct CQuotaTokenAvailabilityDetails {
    int token = 0;
    std::array<int32_t, 12> counters{};
    std::array<std::array<int32_t, 29>, 4> series{};
};

/// Availability records by token.
class CMapQuotaTokenAvailabilityDetails : public std::map<int, CQuotaTokenAvailabilityDetails> {
public:
    CMapQuotaTokenAvailabilityDetails() = default;
    CMapQuotaTokenAvailabilityDetails(const CMapQuotaTokenAvailabilityDetails&) = default;
    CMapQuotaTokenAvailabilityDetails& operator=(const CMapQuotaTokenAvailabilityDetails&) = default;
    virtual ~CMapQuotaTokenAvailabilityDetails() = default;

    /// Adds every counter of `other` to the same counter of the same token.
    void Add(const CMapQuotaTokenAvailabilityDetails& other);
};

}  // namespace velto
