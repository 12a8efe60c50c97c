/*
 * Turns GUIDs into text and back, makes random ones and hashes them. The text paths share a
 * 16-byte array in text order: parsing fills it and folds it into the fields, formatting unfolds
 * the fields into it and prints it. One layout string drives both, an x standing for a digit and a
 * hyphen for itself. NewGuid fills the same kind of array with random bytes, so the version and
 * variant bits have fixed places in it.
 */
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

// The inverse of FromTextOrder. Shifting gives the same result whatever the machine's byte order:
// a Data1 of 0x01234567 becomes 01 23 45 67.
GuidBytes ToTextOrder(const GUID& guid)
{
    GuidBytes bytes;
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(guid.Data1 >> (24 - 8 * i));
    bytes[4] = static_cast<uint8_t>(guid.Data2 >> 8);
    bytes[5] = static_cast<uint8_t>(guid.Data2);
    bytes[6] = static_cast<uint8_t>(guid.Data3 >> 8);
    bytes[7] = static_cast<uint8_t>(guid.Data3);
    std::copy(guid.Data4.begin(), guid.Data4.end(), bytes.begin() + 8);
    return bytes;
}

}  // namespace

std::optional<GUID> NewGuid()
{
    GuidBytes bytes;
    if (!FillRandom(bytes))
        return std::nullopt;
    // The version and variant bits of RFC 4122.
    bytes[6] = (bytes[6] & 0x0F) | 0x40;
    // A byte of 0xFF becomes 0xBF, so the fourth group starts with 8, 9, A or B.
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
        // Two digits share a byte, the high one first: 3 and then F make 0x03, then 0x3F.
        uint8_t& byte = bytes[digitCount++ / 2];
        byte = static_cast<uint8_t>(byte << 4 | digit);
    }
    return FromTextOrder(bytes);
}

CString FormatBareGuid(const GUID& guid)
{
    // Written digit by digit: every page of a web interview makes one, and a formatted text costs ten times as much.
    constexpr std::u16string_view kDigits = u"0123456789ABCDEF";
    const GuidBytes bytes = ToTextOrder(guid);
    std::u16string text(kBareLayout);
    size_t digitCount = 0;
    for (char16_t& unit : text) {
        if (unit == u'-')
            continue;
        const uint8_t byte = bytes[digitCount / 2];
        unit = kDigits[digitCount++ % 2 == 0 ? byte >> 4 : byte & 0x0F];
    }
    return CString(std::move(text));
}

uint16_t HashGuid(const GUID& guid)
{
    // Fletcher's checksum.
    int sum = 0;
    int sumOfSums = 0;
    // The bytes are taken as they lie in memory, so the result depends on the machine's byte
    // order.
    for (const uint8_t byte : std::bit_cast<GuidBytes>(guid)) {
        sum = (sum + byte) % 255;
        sumOfSums = (sumOfSums + sum) % 255;
    }
    // Both sums stay below 255, so each fits in its byte: the bytes 1, 2 and fourteen zeros give 3
    // and 46, hence 0x2E03.
    return static_cast<uint16_t>(sumOfSums << 8 | sum);
}

}  // namespace velto
