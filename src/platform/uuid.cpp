#include "platform/uuid.h"

#include <algorithm>
#include <bit>

#include "platform/crypto.h"
#include "platform/numbers.h"

namespace velto {

namespace {

using GuidBytes = std::array<uint8_t, 16>;

constexpr std::u16string_view kBareLayout = u"xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx";

/// The bytes stand in the order in which the text shows them.
GUID FromTextOrder(const GuidBytes& bytes)
{
    GUID guid;
    guid.Data1 = static_cast<uint32_t>(bytes[0] << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3]);
    guid.Data2 = static_cast<uint16_t>(bytes[4] << 8 | bytes[5]);
    guid.Data3 = static_cast<uint16_t>(bytes[6] << 8 | bytes[7]);
    std::copy(bytes.begin() + 8, bytes.end(), guid.Data4.begin());
    return guid;
}

}  // namespace

std::optional<GUID> NewGuid()
{
    GuidBytes bytes;
    if (!FillRandom(bytes))
        return std::nullopt;
    // The version and variant bits of RFC 4122.
    bytes[6] = (bytes[6] & 0x0F) | 0x40;
    bytes[8] = (bytes[8] & 0x3F) | 0x80;
    return FromTextOrder(bytes);
}

std::optional<GUID> ParseBareGuid(std::u16string_view text)
{
    if (text.size() != kBareLayout.size())
        return std::nullopt;
    GuidBytes bytes{};
    size_t digitCount = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (kBareLayout[i] == u'-') {
            if (text[i] != u'-')
                return std::nullopt;
            continue;
        }
        const int digit = HexDigitValue(text[i]);
        if (digit < 0)
            return std::nullopt;
        uint8_t& byte = bytes[digitCount++ / 2];
        byte = static_cast<uint8_t>(byte << 4 | digit);
    }
    return FromTextOrder(bytes);
}

CString FormatBareGuid(const GUID& guid)
{
    const auto& tail = guid.Data4;
    return Formatted(u"%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", guid.Data1, guid.Data2, guid.Data3, tail[0],
                     tail[1], tail[2], tail[3], tail[4], tail[5], tail[6], tail[7]);
}

uint16_t HashGuid(const GUID& guid)
{
    // Fletcher's checksum.
    int sum = 0;
    int sumOfSums = 0;
    for (const uint8_t byte : std::bit_cast<GuidBytes>(guid)) {
        sum = (sum + byte) % 255;
        sumOfSums = (sumOfSums + sum) % 255;
    }
    return static_cast<uint16_t>(sumOfSums << 8 | sum);
}

}  // namespace velto
