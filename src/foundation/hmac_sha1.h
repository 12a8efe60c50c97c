#pragma once

#include <cstdint>

namespace velto {

/// HMAC-SHA1 (RFC 2104). It holds no state, so one object may serve several threads.
class CHMAC_SHA1 {
public:
    static constexpr int kDigestLength = 20;

    /// Writes kDigestLength bytes to `digest`. Throws the invalid-argument exception for a negative length.
    void HMAC_SHA1(const uint8_t* text, int textLength, const uint8_t* key, int keyLength, uint8_t* digest) const;
};

}  // namespace velto
