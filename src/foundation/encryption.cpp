#include "foundation/encryption.h"

#include <array>
#include <bit>
#include <cstring>
#include <utility>

#include "platform/encoding.h"
#include "platform/numbers.h"

namespace velto {

namespace {

static_assert(std::endian::native == std::endian::little, "Numbers are encrypted as they lie in memory.");

template <class Number>
std::array<uint8_t, sizeof(Number)> BytesOf(Number value)
{
    return std::bit_cast<std::array<uint8_t, sizeof(Number)>>(value);
}

}  // namespace

bool CEncryption::Initialize(const CEncryptionKey& key, bool randomIV, bool typeTags)
{
    m_key.Close();
    m_key = key;
    m_randomIV = randomIV;
    m_typeTags = typeTags;
    return m_key.Open();
}

bool CEncryption::Encrypt(ByteView plain, CByteArray& out, int prefix) const
{
    return m_key.Encrypt(plain, m_randomIV, out, prefix);
}

bool CEncryption::Decrypt(ByteView cipher, CByteArray& out, int prefix) const
{
    return m_key.Decrypt(cipher, m_randomIV, out, prefix);
}

bool CEncryption::EncryptTagged(uint8_t tag, ByteView plain, CByteArray& out) const
{
    if (!Encrypt(plain, out, m_typeTags ? 1 : 0))
        return false;
    if (m_typeTags)
        out.front() = tag;
    return true;
}

bool CEncryption::DecryptTagged(uint8_t tag, ByteView cipher, CByteArray& plain) const
{
    return m_typeTags ? HasTag(cipher, tag) && Decrypt(cipher, plain, 1) : Decrypt(cipher, plain, 0);
}

template <class Number>
bool CEncryption::DecryptNumber(uint8_t tag, ByteView cipher, Number& value) const
{
    CByteArray plain;
    if (!DecryptTagged(tag, cipher, plain) || plain.size() != sizeof value)
        return false;
    std::memcpy(&value, plain.data(), sizeof value);
    return true;
}

bool CEncryption::EncryptInt(int value, CByteArray& out) const
{
    return EncryptTagged(m_PrefixInt, BytesOf(value), out);
}

bool CEncryption::EncryptLong(int32_t value, CByteArray& out) const
{
    return EncryptTagged(m_PrefixLong, BytesOf(value), out);
}

bool CEncryption::EncryptDouble(double value, CByteArray& out) const
{
    return EncryptTagged(m_PrefixDouble, BytesOf(value), out);
}

bool CEncryption::EncryptString(const CString& value, CByteArray& out) const
{
    const std::u16string_view upToNul(value.GetString());
    return EncryptTagged(m_PrefixString, AsBytes(ToUtf8(upToNul)), out);
}

bool CEncryption::EncryptInt(int value, CString& hexText) const
{
    CByteArray bytes;
    return EncryptInt(value, bytes) && ByteArrayToHexString(bytes, hexText);
}

bool CEncryption::EncryptLong(int32_t value, CString& hexText) const
{
    CByteArray bytes;
    return EncryptLong(value, bytes) && ByteArrayToHexString(bytes, hexText);
}

bool CEncryption::EncryptDouble(double value, CString& hexText) const
{
    CByteArray bytes;
    return EncryptDouble(value, bytes) && ByteArrayToHexString(bytes, hexText);
}

bool CEncryption::EncryptString(const CString& value, CString& hexText) const
{
    CByteArray bytes;
    return EncryptString(value, bytes) && ByteArrayToHexString(bytes, hexText);
}

bool CEncryption::DecryptInt(ByteView cipher, int& value) const
{
    return DecryptNumber(m_PrefixInt, cipher, value);
}

bool CEncryption::DecryptLong(ByteView cipher, int32_t& value) const
{
    return DecryptNumber(m_PrefixLong, cipher, value);
}

bool CEncryption::DecryptDouble(ByteView cipher, double& value) const
{
    return DecryptNumber(m_PrefixDouble, cipher, value);
}

bool CEncryption::DecryptString(ByteView cipher, CString& value) const
{
    CByteArray plain;
    // Every text is encrypted as valid UTF-8, so bytes that are none came from another key, even where the padding
    // happened to check.
    if (!DecryptTagged(m_PrefixString, cipher, plain) || !IsValidUtf8(AsChars(plain)))
        return false;
    value = FromUtf8(AsChars(plain));
    return true;
}

bool CEncryption::ByteArrayToBase64(ByteView bytes, CString& text)
{
    text = FromUtf8(Base64Encode(bytes));
    return true;
}

bool CEncryption::Base64ToByteArray(const CString& text, CByteArray& out)
{
    std::optional<CByteArray> bytes = Base64Decode(ToUtf8(text));
    if (bytes)
        out = std::move(*bytes);
    return bytes.has_value();
}

bool CEncryption::ByteArrayToHexString(ByteView bytes, CString& text)
{
    constexpr std::u16string_view kHexDigits = u"0123456789abcdef";
    text.Empty();
    for (const uint8_t byte : bytes) {
        text += kHexDigits[byte >> 4];
        text += kHexDigits[byte & 0x0F];
    }
    return true;
}

bool CEncryption::HexStringToByteArray(const CString& text, CByteArray& out)
{
    CByteArray bytes;
    for (int position = 0; position < text.GetLength(); ++position) {
        if (IsSpace(text[position]))
            continue;
        const int high = HexDigitValue(text[position]);
        const int low = HexDigitValue(text[++position]);
        if (high < 0 || low < 0)
            return false;
        bytes.push_back(static_cast<uint8_t>(high << 4 | low));
    }
    out = std::move(bytes);
    return true;
}

}  // namespace velto
