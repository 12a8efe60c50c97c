#pragma once

#include <cstdint>

#include "foundation/encryption_key.h"

namespace velto {

/// Encrypts single values. An encrypted value is a type tag (when tags are on), the IV (when it is random) and the
/// cipher text; its text form is those bytes in lower-case hexadecimal. Numbers are encrypted as their little-endian
/// bytes, a text as its UTF-8 up to the first NUL.
///
/// Every operation reports failure as false and then leaves its output as it was. A copy has the same key and flags,
/// but must be initialised itself.
class CEncryption {
public:
    static constexpr uint8_t m_PrefixLong = 1;
    static constexpr uint8_t m_PrefixInt = 2;
    static constexpr uint8_t m_PrefixString = 3;
    static constexpr uint8_t m_PrefixDouble = 4;

    virtual ~CEncryption() = default;

    /// Opens a copy of the key in place of the one held so far.
    bool Initialize(const CEncryptionKey& key, bool randomIV, bool typeTags);
    bool IsInitialized() const { return m_key.IsOpened(); }
    bool Terminate() { return m_key.Close(); }

    /// Untyped; see CEncryptionKey.
    bool Encrypt(ByteView plain, CByteArray& out, int prefix) const;
    bool Decrypt(ByteView cipher, CByteArray& out, int prefix) const;

    bool EncryptInt(int value, CByteArray& out) const;
    bool EncryptLong(int32_t value, CByteArray& out) const;
    bool EncryptDouble(double value, CByteArray& out) const;
    bool EncryptString(const CString& value, CByteArray& out) const;

    bool EncryptInt(int value, CString& hexText) const;
    bool EncryptLong(int32_t value, CString& hexText) const;
    bool EncryptDouble(double value, CString& hexText) const;
    bool EncryptString(const CString& value, CString& hexText) const;

    bool DecryptInt(ByteView cipher, int& value) const;
    bool DecryptLong(ByteView cipher, int32_t& value) const;
    bool DecryptDouble(ByteView cipher, double& value) const;
    bool DecryptString(ByteView cipher, CString& value) const;

    /// These only look at the first byte, whether tags are on or not.
    static bool IsInt(ByteView cipher) { return HasTag(cipher, m_PrefixInt); }
    static bool IsLong(ByteView cipher) { return HasTag(cipher, m_PrefixLong); }
    static bool IsDouble(ByteView cipher) { return HasTag(cipher, m_PrefixDouble); }
    static bool IsString(ByteView cipher) { return HasTag(cipher, m_PrefixString); }

    /// The writers use no blanks or line breaks; the readers skip them.
    static bool ByteArrayToBase64(ByteView bytes, CString& text);
    static bool Base64ToByteArray(const CString& text, CByteArray& out);
    static bool ByteArrayToHexString(ByteView bytes, CString& text);
    static bool HexStringToByteArray(const CString& text, CByteArray& out);

private:
    static bool HasTag(ByteView cipher, uint8_t tag) { return !cipher.empty() && cipher.front() == tag; }
    bool EncryptTagged(uint8_t tag, ByteView plain, CByteArray& out) const;
    bool DecryptTagged(uint8_t tag, ByteView cipher, CByteArray& plain) const;
    template <class Number>
    bool DecryptNumber(uint8_t tag, ByteView cipher, Number& value) const;

    CEncryptionKey m_key;
    bool m_randomIV = false;
    bool m_typeTags = true;
};

}  // namespace velto
