#pragma once

#include <cstdint>
#include <optional>

#include "platform/collections.h"
#include "platform/crypto.h"
#include "platform/string.h"

namespace velto {

/// A 256-bit AES key, held either raw or wrapped with an RSA public key together with the private key that unwraps it.
/// It encrypts only while it is open; an open key may be used by several threads at once.
///
/// RSA keys are texts: the Base64 of a PKCS#1 private key or of an X.509 public key info, with or without PEM marker
/// lines. Every operation reports failure as false and then leaves its output as it was.
class CEncryptionKey {
public:
    /// The RSA key text that asks for no wrapping.
    static const CString NoPEM;

    CEncryptionKey() = default;
    CEncryptionKey(CByteArray bytes, const CString& privateKeyText);
    CEncryptionKey(const uint8_t* bytes, uint32_t size, const CString& privateKeyText);

    /// A copy is closed. An assignment leaves the target open or closed, with the key that it had opened.
    CEncryptionKey(const CEncryptionKey& other);
    CEncryptionKey& operator=(const CEncryptionKey& other);
    virtual ~CEncryptionKey();

    bool operator==(const CEncryptionKey& other) const;

    /// False unless the bytes are, or unwrap to, 32 bytes.
    bool Open();
    bool Close();
    bool IsOpened() const { return m_openKey.has_value(); }

    /// The bytes as they are held: raw or wrapped. Null when there are none.
    const uint8_t* GetKeyData() const { return m_bytes.empty() ? nullptr : m_bytes.data(); }
    uint32_t GetKeySize() const { return static_cast<uint32_t>(m_bytes.size()); }

    /// AES-256-CBC. The encrypted form is `prefix` bytes for the caller to fill, the IV when it is random (otherwise
    /// it is all zero and not stored), and the cipher text.
    bool Encrypt(ByteView plain, bool randomIV, CByteArray& out, int prefix) const;
    bool Decrypt(ByteView cipher, bool randomIV, CByteArray& out, int prefix) const;

    /// The raw key, wrapped with the public key unless that is NoPEM. The key need not be open.
    bool Export(CByteArray& out, const CString& publicKeyText) const;

    /// Gives `key` new random bytes, wrapped for the private key unless that is NoPEM, and leaves it closed.
    static bool GenerateKey(CEncryptionKey& key, const CString& privateKeyText);

    /// A new 1024-bit pair. The Base64 lines end in CR LF; `pem` puts the marker lines round them.
    static bool GeneratePublicPrivateKeyPairRSA(CString& privateKeyText, CString& publicKeyText, bool pem);
    static bool GeneratePublicKeyFromPrivateKeyRSA(const CString& privateKeyText, CString& publicKeyText, bool pem);

    /// The padding is OAEP with SHA-1, or else PKCS#1 v1.5. Cipher texts are big-endian.
    static bool EncryptRSA(const CString& publicKeyText, ByteView plain, CByteArray& out, bool oaep);
    static bool DecryptRSA(const CString& privateKeyText, ByteView cipher, CByteArray& out, bool oaep);

private:
    std::optional<AesKey> Unwrap() const;

    CByteArray m_bytes;
    CString m_privateKeyText;
    std::optional<AesKey> m_openKey;
};

}  // namespace velto
