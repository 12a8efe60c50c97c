/*
 * Turns interview numbers into 16-character keys and back. Coding packs the number and its
 * checksum into one RC2 block, encrypts it under a key derived from the base text and the seed,
 * and writes seed and block in base 36. Decoding reads the seed first, since it is needed to
 * rebuild the cipher key, then decrypts and compares the checksum. Keys that start with no digit
 * go to the older letter scheme.
 */
#include "foundation/crypter.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string>

#include "foundation/coder_keys.h"
#include "platform/crypto.h"

namespace velto {

namespace {

using Uint128 = unsigned __int128;

constexpr std::u16string_view kDigits = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr uint32_t kBase = 36;
// 36^12 is below 2^64 and 36^13 above it, so 8 bytes need at most 13 digits; the 14th is always a
// leading zero when encoding.
constexpr int kGroupDigits = 14;
constexpr int kGroupBytes = 8;

constexpr int kKeyLength = 16;
constexpr int kSeedDigits = 3;
// The first seed digit is limited to 0-9, which leaves 10 * 36 * 36 = 12960 codes.
constexpr uint32_t kSeedCodes = 10 * kBase * kBase;
constexpr int kNumberBits = 40;
constexpr uint64_t kLargestNumber = (uint64_t{1} << kNumberBits) - 1;
constexpr int kEffectiveKeyBits = 16;

Rc2Block ToLittleEndian(uint64_t value)
{
    Rc2Block bytes;
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    return bytes;
}

uint64_t FromLittleEndian(ByteView bytes)
{
    uint64_t value = 0;
    for (size_t i = 0; i < bytes.size(); ++i)
        value |= uint64_t{bytes[i]} << (8 * i);
    return value;
}

// Fourteen digits can reach about 2^72, hence the 128-bit result. Lower-case letters are not
// digits here.
std::optional<Uint128> ValueOfDigits(std::u16string_view digits)
{
    Uint128 value = 0;
    for (const char16_t digit : digits) {
        const size_t digitValue = kDigits.find(digit);
        if (digitValue == std::u16string_view::npos)
            return std::nullopt;
        value = value * kBase + digitValue;
    }
    return value;
}

bool ExceedsGroupBytes(Uint128 value)
{
    return value > std::numeric_limits<uint64_t>::max();
}

std::string CipherKey(uint32_t seedCode)
{
    // The seed code is appended in decimal, so code 75 gives the base text followed by ",75".
    // Changing the base text makes earlier keys undecodable.
    return GetInterviewKeyBase() + ',' + std::to_string(seedCode);
}

}  // namespace

CString CCrypter::CodeNumber16(uint64_t number, uint32_t seed)
{
    if (number > kLargestNumber)
        return {};
    // Seeds that differ by a multiple of 12960 give the same key: 12965 acts as 5.
    const uint32_t seedCode = seed % kSeedCodes;
    // Bits 0 to 39 hold the number, bits 40 to 55 the checksum, and the top eight bits are zero.
    const Rc2Block plain = ToLittleEndian(number | uint64_t{CalculateCheckSum(number)} << kNumberBits);
    const Rc2Block cipher = Rc2Encrypt(AsBytes(CipherKey(seedCode)), kEffectiveKeyBits, plain);

    CString key;
    // The seed code is written lowest digit first: 1234 becomes "4F3", from 4, then 123 % 36 = 15,
    // then 123 / 36 = 3.
    key += kDigits[seedCode % 10];
    key += kDigits[seedCode / 10 % kBase];
    key += kDigits[seedCode / 10 / kBase];
    // 64 bits never need the first digit of their group.
    return key + EncodeBase36(cipher.data(), CountOf(cipher)).Mid(1);
}

CString CCrypter::CodeNumber16(int32_t number, uint32_t seed)
{
    // Widening to a signed type keeps a negative number negative, so that the next overload can
    // refuse it.
    return CodeNumber16(int64_t{number}, seed);
}

CString CCrypter::CodeNumber16(int64_t number, uint32_t seed)
{
    if (number < 0 || number > std::numeric_limits<int32_t>::max())
        return {};
    return CodeNumber16(static_cast<uint64_t>(number), seed);
}

bool CCrypter::DecodeNumber16(const CString& key, uint64_t& number)
{
    if (key.GetLength() != kKeyLength)
        return false;
    if (!IsAsciiDigit(key[0])) {
        int32_t oldNumber = 0;
        if (!DecodeNumber16_old(key, oldNumber))
            return false;
        number = static_cast<uint64_t>(oldNumber);
        return true;
    }

    // Reversing puts the high digit first: for "4F3", "3F" is 3 * 36 + 15 = 123, and the leading 4
    // completes 1234.
    const std::optional<Uint128> seedTens = ValueOfDigits(key.Mid(1, kSeedDigits - 1).MakeReverse());
    const std::optional<Uint128> block = ValueOfDigits(key.Mid(kSeedDigits));
    // Thirteen digits can express more than 64 bits; such a value cannot come from a cipher block.
    if (!seedTens || !block || ExceedsGroupBytes(*block))
        return false;
    const uint32_t seedCode = static_cast<uint32_t>(*seedTens) * 10 + (key[0] - u'0');
    const Rc2Block cipher = ToLittleEndian(static_cast<uint64_t>(*block));
    const uint64_t plain = FromLittleEndian(Rc2Decrypt(AsBytes(CipherKey(seedCode)), kEffectiveKeyBits, cipher));
    number = plain & kLargestNumber;
    return static_cast<uint16_t>(plain >> kNumberBits) == CalculateCheckSum(number);
}

bool CCrypter::DecodeNumber16(const CString& key, int32_t& number)
{
    uint64_t wide = 0;
    if (!DecodeNumber16(key, wide) || wide > uint64_t{std::numeric_limits<int32_t>::max()})
        return false;
    number = static_cast<int32_t>(wide);
    return true;
}

bool CCrypter::DecodeNumber16(const CString& key, int64_t& number)
{
    int32_t narrow = 0;
    if (!DecodeNumber16(key, narrow))
        return false;
    number = narrow;
    return true;
}

uint16_t CCrypter::CalculateCheckSum(uint64_t number)
{
    return static_cast<uint16_t>(Crc32(ToLittleEndian(number)));
}

CString CCrypter::EncodeBase36(const uint8_t* bytes, int count)
{
    if (count <= 0 || count > kGroupBytes)
        return {};
    uint64_t value = FromLittleEndian(ByteView(bytes, bytes + count));
    CString digits(u'0', kGroupDigits);
    // The zeros already in place serve as padding: the single byte 37 gives twelve zeros and "11".
    for (int position = kGroupDigits - 1; value != 0; --position, value /= kBase)
        digits.SetAt(position, kDigits[value % kBase]);
    return digits;
}

int CCrypter::DecodeBase36(const CString& digits, uint8_t* buffer, int bufferSize)
{
    // One group may yield nine bytes, so a smaller buffer is refused up front, whatever the digits
    // are.
    if (bufferSize <= kGroupBytes)
        return -1;
    CByteArray bytes;
    for (int start = 0; start < digits.GetLength(); start += kGroupDigits) {
        CString group = digits.Mid(start, kGroupDigits);
        // Padding goes on the right, so a lone "1" counts as 36^13, not as 1.
        group.Units().resize(kGroupDigits, u'0');
        const std::optional<Uint128> value = ValueOfDigits(group);
        if (!value)
            return -1;
        if (ExceedsGroupBytes(*value))
            bytes.push_back(static_cast<uint8_t>(*value >> 64));
        for (const uint8_t byte : ToLittleEndian(static_cast<uint64_t>(*value)))
            bytes.push_back(byte);
    }
    if (CountOf(bytes) > bufferSize)
        return -1;
    // The buffer is touched only after the digits and the size have passed, so a failure leaves it
    // as it was.
    std::ranges::copy(bytes, buffer);
    return CountOf(bytes);
}

}  // namespace velto
