/*
 * Wraps OpenSSL and zlib behind functions that take byte views and return values, so that no
 * library handle leaves this code. The public functions are thin: they pick an algorithm,
 * direction or encoding and hand over to a shared helper in the unnamed namespace. Hashes and
 * HMACs throw on failure, while AES and RSA answer with an empty optional. RSA keys travel as DER
 * and are parsed anew for each call. There is no shared state of its own, but OpenSSL's error
 * queue belongs to the thread, which is why the helpers empty it when a call fails.
 */
#include "platform/crypto.h"

// RC2 is otherwise offered only by the legacy provider, which would have to be loaded into the host's process.
#define OPENSSL_SUPPRESS_DEPRECATED

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/rc2.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <zlib.h>

#include <algorithm>
#include <limits>
#include <memory>

namespace velto {

namespace {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;
using KeyContext = std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)>;
using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

/// OpenSSL counts in ints; half the range leaves room for padding and for Base64.
constexpr size_t kLongestInput = std::numeric_limits<int>::max() / 2;

/// An error left in the thread's queue would be blamed on the host's next TLS call.
std::nullopt_t Failure()
{
    ERR_clear_error();
    return std::nullopt;
}

[[noreturn]] void ThrowHashFailure()
{
    ERR_clear_error();
    throw CException(u"The hash could not be computed.");
}

// OpenSSL writes the digest without being told how much room there is, so Digest must be at least
// as long as the algorithm's output: 20 bytes for SHA-1, 32 for SHA-256.
template <class Digest>
Digest Hash(const EVP_MD* algorithm, ByteView bytes)
{
    Digest digest{};
    if (!EVP_Digest(bytes.data(), bytes.size(), digest.data(), nullptr, algorithm, nullptr))
        ThrowHashFailure();
    return digest;
}

template <class Digest>
Digest Hmac(const EVP_MD* algorithm, ByteView key, ByteView message)
{
    // A null key means "the previous key" to OpenSSL, not an empty one.
    const void* keyBytes = key.empty() ? static_cast<const void*>("") : key.data();
    Digest digest{};
    // OpenSSL takes the key's length as an int but the message's as a size_t, so the limit applies
    // to the key alone.
    if (key.size() > kLongestInput ||
        !HMAC(algorithm, keyBytes, CountOf(key), message.data(), message.size(), digest.data(), nullptr))
        ThrowHashFailure();
    return digest;
}

std::optional<CByteArray> AesCbc(const AesKey& key, const AesIv& iv, ByteView input, bool encrypt)
{
    // OpenSSL has not been called yet, so there is no error to clear.
    if (input.size() > kLongestInput)
        return std::nullopt;
    const CipherContext context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    // Room for the longest result: padding adds 1 to 16 bytes when encrypting, so 16 bytes of
    // input become 32.
    CByteArray output(input.size() + kAesBlockSize);
    int body = 0;
    int tail = 0;
    if (!context || !EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv.data(), encrypt) ||
        !EVP_CipherUpdate(context.get(), output.data(), &body, input.data(), CountOf(input)) ||
        !EVP_CipherFinal_ex(context.get(), output.data() + body, &tail))
        return Failure();
    // Update holds back what it cannot finish and Final delivers it: 20 plain bytes encrypt to 16
    // + 16, and those 32 decrypt to 16 + 4. Final is also where wrong padding or an incomplete
    // last block shows.
    output.resize(body + tail);
    return output;
}

// Transforms a single block without any chaining, which is left to the caller. The direction is
// RC2_ENCRYPT or RC2_DECRYPT.
Rc2Block Rc2(ByteView key, int effectiveBits, const Rc2Block& input, int direction)
{
    if (key.empty())
        ThrowInvalidArgument();
    RC2_KEY schedule;
    RC2_set_key(&schedule, CountOf(key), key.data(), effectiveBits);
    Rc2Block output{};
    RC2_ecb_encrypt(input.data(), output.data(), &schedule, direction);
    return output;
}

// Gives a null Key for empty or unreadable DER and may leave the error queued; WriteKey and Rsa
// test for null and clear the queue.
Key ReadPrivateKey(ByteView der)
{
    // The parser moves the pointer that it is given, so it gets a copy.
    const uint8_t* cursor = der.data();
    return {der.empty() ? nullptr : d2i_PrivateKey(EVP_PKEY_RSA, nullptr, &cursor, std::ssize(der)), EVP_PKEY_free};
}

Key ReadPublicKey(ByteView der)
{
    const uint8_t* cursor = der.data();
    return {der.empty() ? nullptr : d2i_PUBKEY(nullptr, &cursor, std::ssize(der)), EVP_PKEY_free};
}

// Calls the encoder twice, first without a buffer to learn the size, then to write. A null key
// counts as size 0 and so fails.
std::optional<CByteArray> WriteKey(const Key& key, int (*encode)(const EVP_PKEY*, uint8_t**))
{
    const int size = key ? encode(key.get(), nullptr) : 0;
    if (size <= 0)
        return Failure();
    CByteArray der(size);
    // The encoder advances this pointer past what it wrote; the array keeps its own.
    uint8_t* cursor = der.data();
    if (encode(key.get(), &cursor) != size)
        return Failure();
    return der;
}

std::optional<CByteArray> Rsa(const Key& key, ByteView input, RsaPadding padding, bool encrypt)
{
    if (!key)
        return Failure();
    const KeyContext context(EVP_PKEY_CTX_new(key.get(), nullptr), EVP_PKEY_CTX_free);
    const auto begin = encrypt ? EVP_PKEY_encrypt_init : EVP_PKEY_decrypt_init;
    const auto transform = encrypt ? EVP_PKEY_encrypt : EVP_PKEY_decrypt;
    const int mode = padding == RsaPadding::Pkcs1 ? RSA_PKCS1_PADDING : RSA_PKCS1_OAEP_PADDING;
    // An empty view may hold a null pointer, so a valid address stands in for it, with length 0.
    const uint8_t* bytes = input.empty() ? AsBytes("").data() : input.data();
    // The key size in bytes bounds the result: 256 for a key of 2048 bits. At least one byte keeps
    // the pointer from being null, which OpenSSL would take as a question about the size.
    CByteArray output(std::max(EVP_PKEY_get_size(key.get()), 1));
    size_t size = output.size();
    // The padding can be set only once the operation is initialised. These calls also report
    // errors as negative numbers, so a plain test for zero would miss some.
    if (!context || begin(context.get()) <= 0 || EVP_PKEY_CTX_set_rsa_padding(context.get(), mode) <= 0 ||
        transform(context.get(), output.data(), &size, bytes, input.size()) <= 0)
        return Failure();
    // The transform has replaced the room in `size` with the bytes written, which after decryption
    // are fewer than the key size.
    output.resize(size);
    return output;
}

// "=" is not a digit, so one that is left after Base64Decode strips the padding makes the text
// invalid.
bool IsBase64Digit(char character)
{
    return IsAsciiLetter(character) || IsAsciiDigit(character) || character == '+' || character == '/';
}

}  // namespace

uint32_t Crc32(ByteView bytes, uint32_t previous)
{
    // zlib answers a null buffer with the initial value, whatever came before.
    return bytes.empty() ? previous : static_cast<uint32_t>(crc32_z(previous, bytes.data(), bytes.size()));
}

Sha1Digest Sha1(ByteView bytes)
{
    return Hash<Sha1Digest>(EVP_sha1(), bytes);
}

Sha256Digest Sha256(ByteView bytes)
{
    return Hash<Sha256Digest>(EVP_sha256(), bytes);
}

Sha1Digest HmacSha1(ByteView key, ByteView message)
{
    return Hmac<Sha1Digest>(EVP_sha1(), key, message);
}

Sha256Digest HmacSha256(ByteView key, ByteView message)
{
    return Hmac<Sha256Digest>(EVP_sha256(), key, message);
}

// Different lengths answer at once; the constant time holds for contents of equal length.
bool SecretsEqual(ByteView left, ByteView right)
{
    return left.size() == right.size() && CRYPTO_memcmp(left.data(), right.data(), left.size()) == 0;
}

void WipeSecret(std::span<uint8_t> secret)
{
    if (!secret.empty())
        OPENSSL_cleanse(secret.data(), secret.size());
}

// After false the buffer's contents must not be used.
bool FillRandom(std::span<uint8_t> bytes)
{
    return bytes.size() <= kLongestInput && RAND_bytes(bytes.data(), CountOf(bytes)) == 1;
}

std::optional<CByteArray> AesCbcEncrypt(const AesKey& key, const AesIv& iv, ByteView plain)
{
    return AesCbc(key, iv, plain, true);
}

std::optional<CByteArray> AesCbcDecrypt(const AesKey& key, const AesIv& iv, ByteView cipher)
{
    return AesCbc(key, iv, cipher, false);
}

Rc2Block Rc2Encrypt(ByteView key, int effectiveBits, const Rc2Block& plain)
{
    return Rc2(key, effectiveBits, plain, RC2_ENCRYPT);
}

Rc2Block Rc2Decrypt(ByteView key, int effectiveBits, const Rc2Block& cipher)
{
    return Rc2(key, effectiveBits, cipher, RC2_DECRYPT);
}

// A failed generation gives a null key, which WriteKey turns into an empty result.
std::optional<CByteArray> RsaGeneratePrivateKey(int bits)
{
    return WriteKey(Key(EVP_RSA_gen(bits), EVP_PKEY_free), i2d_PrivateKey);
}

std::optional<CByteArray> RsaPublicKeyOf(ByteView privateKey)
{
    return WriteKey(ReadPrivateKey(privateKey), i2d_PUBKEY);
}

std::optional<CByteArray> RsaEncrypt(ByteView publicKey, ByteView plain, RsaPadding padding)
{
    return Rsa(ReadPublicKey(publicKey), plain, padding, true);
}

std::optional<CByteArray> RsaDecrypt(ByteView privateKey, ByteView cipher, RsaPadding padding)
{
    return Rsa(ReadPrivateKey(privateKey), cipher, padding, false);
}

std::string Base64Encode(ByteView bytes)
{
    if (bytes.size() > kLongestInput)
        ThrowInvalidArgument();
    // The encoder also writes a terminator, for which a string always has room.
    std::string text((bytes.size() + 2) / 3 * 4, '\0');
    EVP_EncodeBlock(reinterpret_cast<uint8_t*>(text.data()), bytes.data(), CountOf(bytes));
    return text;
}

std::optional<CByteArray> Base64Decode(std::string_view text)
{
    std::string digits(text);
    std::erase_if(digits, [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
    // Takes off two at most: "QQ==" becomes "QQ", while "QQ===" keeps one and is refused below.
    for (int padding = 0; padding < 2 && digits.ends_with('='); ++padding)
        digits.pop_back();
    // A single digit left over carries 6 bits, too few for a byte.
    if (digits.size() > kLongestInput || digits.size() % 4 == 1 || !std::ranges::all_of(digits, IsBase64Digit))
        return std::nullopt;

    // The true length, taken before the padding is restored: 6 digits hold 36 bits, so 4 whole
    // bytes.
    const size_t size = digits.size() * 3 / 4;
    // The decoder wants whole groups of four and writes three bytes for each, counting padding as
    // zeros. 6 digits grow to 8 and decode to 6 bytes, of which the last two are cut off below.
    digits.resize((digits.size() + 3) / 4 * 4, '=');
    CByteArray bytes(digits.size() / 4 * 3);
    if (!digits.empty() && EVP_DecodeBlock(bytes.data(), AsBytes(digits).data(), CountOf(digits)) < 0)
        return std::nullopt;
    bytes.resize(size);
    return bytes;
}

}  // namespace velto
