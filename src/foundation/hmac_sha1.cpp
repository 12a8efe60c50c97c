/*
 * Passes text and key to the platform's HmacSha1 and copies the result into the caller's buffer.
 */
#include "foundation/hmac_sha1.h"

#include <algorithm>

#include "platform/crypto.h"

namespace velto {

void CHMAC_SHA1::HMAC_SHA1(const uint8_t* text, int textLength, const uint8_t* key, int keyLength,
                           uint8_t* digest) const
{
    // Must precede the views, whose end would otherwise lie before their start.
    if (textLength < 0 || keyLength < 0)
        ThrowInvalidArgument();
    std::ranges::copy(HmacSha1(ByteView(key, key + keyLength), ByteView(text, text + textLength)), digest);
}

}  // namespace velto
