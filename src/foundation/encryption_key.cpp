/*
 * Keeps an AES key in its stored form, raw or RSA-wrapped, apart from the opened form that the
 * ciphers use. Open unwraps the stored bytes into the open key, Encrypt and Decrypt work with that
 * open key alone, and Close wipes it. Open and Export share Unwrap, while GenerateKey and Export
 * share Wrap, so wrapping and unwrapping agree on the padding. The RSA functions turn key texts
 * into DER and leave the arithmetic to the platform.
 */
#include "foundation/encryption_key.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/encoding.h"

namespace velto {

namespace {

constexpr int kRsaBits = 1024;
constexpr size_t kPemLineLength = 64;

RsaPadding Padding(bool oaep)
{
    return oaep ? RsaPadding::OaepSha1 : RsaPadding::Pkcs1;
}

// Touches `out` only when there is a result, which is how the callers keep their output unchanged
// on failure.
bool HandOut(std::optional<CByteArray> result, CByteArray& out)
{
    if (result)
        out = std::move(*result);
    return result.has_value();
}

/// Empty for a text that is not Base64, which no reader takes for a key.
CByteArray DerFromKeyText(const CString& keyText)
{
    constexpr std::u16string_view kBeginMarker = u"-----BEGIN";
    constexpr std::u16string_view kDashes = u"-----";
    CString base64 = keyText;
    if (const int begin = keyText.Find(kBeginMarker); begin >= 0) {
        // The search starts behind "-----BEGIN", so it finds the dashes that end the marker line
        // and not those that open it. SpanExcluding then stops at the first dash of the END line.
        const int markerEnd = keyText.Find(kDashes, begin + CountOf(kBeginMarker));
        base64 = keyText.Mid(markerEnd + CountOf(kDashes)).SpanExcluding(u"-");
    }
    return Base64Decode(ToUtf8(base64)).value_or(CByteArray());
}

CString KeyTextFromDer(ByteView der, std::u16string_view kind, bool pem)
{
    const std::string base64 = Base64Encode(der);
    CString lines;
    // The last line may be shorter: 100 characters give one line of 64 and one of 36.
    for (size_t start = 0; start < base64.size(); start += kPemLineLength)
        lines += FromUtf8(base64.substr(start, kPemLineLength)) + u"\r\n";
    return pem ? Formatted(u"-----BEGIN %s-----\r\n%s-----END %s-----", kind, lines, kind) : lines;
}

bool Wrap(const AesKey& key, const CString& publicKeyText, CByteArray& out)
{
    if (!publicKeyText.IsEmpty())
        return CEncryptionKey::EncryptRSA(publicKeyText, key, out, false);
    out.assign(key.begin(), key.end());
    return true;
}

}  // namespace

const CString CEncryptionKey::NoPEM;

CEncryptionKey::CEncryptionKey(CByteArray bytes, const CString& privateKeyText)
    : m_bytes(std::move(bytes)), m_privateKeyText(privateKeyText)
{}

CEncryptionKey::CEncryptionKey(const uint8_t* bytes, uint32_t size, const CString& privateKeyText)
    : CEncryptionKey(bytes ? CByteArray(bytes, bytes + size) : CByteArray(), privateKeyText)
{}

CEncryptionKey::CEncryptionKey(const CEncryptionKey& other) : CEncryptionKey(other.m_bytes, other.m_privateKeyText) {}

CEncryptionKey& CEncryptionKey::operator=(const CEncryptionKey& other)
{
    // m_openKey is not touched, so an open target goes on working with its earlier key until Close
    // and then Open are called.
    m_bytes = other.m_bytes;
    m_privateKeyText = other.m_privateKeyText;
    return *this;
}

CEncryptionKey::~CEncryptionKey()
{
    Close();
    WipeSecret(m_bytes);
}

bool CEncryptionKey::operator==(const CEncryptionKey& other) const
{
    // Compares the stored forms: one AES key wrapped twice gives unequal objects, since the
    // padding of RSA encryption is random.
    return m_bytes == other.m_bytes && m_privateKeyText == other.m_privateKeyText;
}

bool CEncryptionKey::Open()
{
    // A key that is already open is kept, so a second Open does not pick up bytes assigned in
    // between.
    if (!m_openKey)
        m_openKey = Unwrap();
    return IsOpened();
}

bool CEncryptionKey::Close()
{
    // The wipe must come before the reset, which ends the key's lifetime without clearing its
    // memory.
    if (m_openKey)
        WipeSecret(*m_openKey);
    m_openKey.reset();
    return true;
}

std::optional<AesKey> CEncryptionKey::Unwrap() const
{
    // Without a private key text this copy already is the raw key; otherwise DecryptRSA replaces
    // it with the unwrapped bytes.
    CByteArray raw = m_bytes;
    if (!m_privateKeyText.IsEmpty() && !DecryptRSA(m_privateKeyText, m_bytes, raw, false))
        return std::nullopt;
    std::optional<AesKey> key;
    // With any other length `key` stays empty, which the callers take as failure.
    if (raw.size() == AesKey().size())
        std::ranges::copy(raw, key.emplace().begin());
    WipeSecret(raw);
    return key;
}

bool CEncryptionKey::Encrypt(ByteView plain, bool randomIV, CByteArray& out, int prefix) const
{
    AesIv iv{};
    if (!m_openKey || prefix < 0 || (randomIV && !FillRandom(iv)))
        return false;
    const std::optional<CByteArray> cipher = AesCbcEncrypt(*m_openKey, iv, plain);
    if (!cipher)
        return false;
    // Nothing can be refused from here on, so `out` may now be overwritten. With a prefix of 1 and
    // a random IV, the IV takes bytes 1 to 16 and the cipher text starts at byte 17.
    out.assign(static_cast<size_t>(prefix), 0);
    if (randomIV)
        out.insert(out.end(), iv.begin(), iv.end());
    out.insert(out.end(), cipher->begin(), cipher->end());
    return true;
}

bool CEncryptionKey::Decrypt(ByteView cipher, bool randomIV, CByteArray& out, int prefix) const
{
    const size_t ivSize = randomIV ? kAesBlockSize : 0;
    // The sign is tested before the sum, where a negative prefix would wrap: -1 + 16 gives 15 as a
    // size_t. The size test keeps both subspans below within the input.
    if (!m_openKey || prefix < 0 || cipher.size() < prefix + ivSize)
        return false;
    AesIv iv{};
    // Copies nothing when ivSize is 0; the IV then stays all zero, as in Encrypt.
    std::ranges::copy(cipher.subspan(prefix, ivSize), iv.begin());
    return HandOut(AesCbcDecrypt(*m_openKey, iv, cipher.subspan(prefix + ivSize)), out);
}

bool CEncryptionKey::Export(CByteArray& out, const CString& publicKeyText) const
{
    // Unwraps the stored bytes anew instead of using m_openKey, so the result follows the latest
    // assignment.
    const std::optional<AesKey> key = Unwrap();
    return key && Wrap(*key, publicKeyText, out);
}

bool CEncryptionKey::GenerateKey(CEncryptionKey& key, const CString& privateKeyText)
{
    CString publicKeyText;
    if (!privateKeyText.IsEmpty() && !GeneratePublicKeyFromPrivateKeyRSA(privateKeyText, publicKeyText, true))
        return false;
    AesKey raw;
    const bool made = FillRandom(raw) && Wrap(raw, publicKeyText, key.m_bytes);
    WipeSecret(raw);
    if (!made)
        return false;
    // Set only after Wrap has replaced the bytes, because Unwrap needs the two to belong together.
    key.m_privateKeyText = privateKeyText;
    // Drops a key opened earlier, which no longer matches the new bytes.
    return key.Close();
}

bool CEncryptionKey::GeneratePublicPrivateKeyPairRSA(CString& privateKeyText, CString& publicKeyText, bool pem)
{
    const std::optional<CByteArray> der = RsaGeneratePrivateKey(kRsaBits);
    if (!der)
        return false;
    privateKeyText = KeyTextFromDer(*der, u"RSA PRIVATE KEY", pem);
    publicKeyText.Empty();
    return GeneratePublicKeyFromPrivateKeyRSA(privateKeyText, publicKeyText, pem);
}

bool CEncryptionKey::GeneratePublicKeyFromPrivateKeyRSA(const CString& privateKeyText, CString& publicKeyText, bool pem)
{
    const std::optional<CByteArray> der = RsaPublicKeyOf(DerFromKeyText(privateKeyText));
    if (der)
        publicKeyText = KeyTextFromDer(*der, u"PUBLIC KEY", pem);
    return der.has_value();
}

bool CEncryptionKey::EncryptRSA(const CString& publicKeyText, ByteView plain, CByteArray& out, bool oaep)
{
    return HandOut(RsaEncrypt(DerFromKeyText(publicKeyText), plain, Padding(oaep)), out);
}

bool CEncryptionKey::DecryptRSA(const CString& privateKeyText, ByteView cipher, CByteArray& out, bool oaep)
{
    return HandOut(RsaDecrypt(DerFromKeyText(privateKeyText), cipher, Padding(oaep)), out);
}

}  // namespace velto
