#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/collections.h"

// Hashes, ciphers and randomness. Everything here is safe on any number of threads.

namespace velto {

using ByteView = std::span<const uint8_t>;

inline ByteView AsBytes(std::string_view text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

inline std::string_view AsChars(ByteView bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

/// The IEEE CRC-32. Pass the CRC of the bytes before as `previous` to go on from them.
uint32_t Crc32(ByteView bytes, uint32_t previous = 0);

using Sha1Digest = std::array<uint8_t, 20>;
using Sha256Digest = std::array<uint8_t, 32>;

/// These throw CException when the system lacks the algorithm.
Sha1Digest Sha1(ByteView bytes);
Sha256Digest Sha256(ByteView bytes);
Sha1Digest HmacSha1(ByteView key, ByteView message);
Sha256Digest HmacSha256(ByteView key, ByteView message);

/// Compares in a time that does not depend on where the bytes differ.
bool SecretsEqual(ByteView left, ByteView right);

/// Overwrites a secret in a way that the compiler cannot drop.
void WipeSecret(std::span<uint8_t> secret);

/// Fills the buffer with bytes fit for keys.
[[nodiscard]] bool FillRandom(std::span<uint8_t> bytes);

inline constexpr size_t kAesBlockSize = 16;
using AesKey = std::array<uint8_t, 32>;
using AesIv = std::array<uint8_t, kAesBlockSize>;

/// AES-256 in CBC mode with PKCS#7 padding. Decryption gives nothing for a wrong length or padding.
std::optional<CByteArray> AesCbcEncrypt(const AesKey& key, const AesIv& iv, ByteView plain);
std::optional<CByteArray> AesCbcDecrypt(const AesKey& key, const AesIv& iv, ByteView cipher);

using Rc2Block = std::array<uint8_t, 8>;

/// One block of RC2 (RFC 2268) under a key of 1 to 128 bytes.
Rc2Block Rc2Encrypt(ByteView key, int effectiveBits, const Rc2Block& plain);
Rc2Block Rc2Decrypt(ByteView key, int effectiveBits, const Rc2Block& cipher);

enum class RsaPadding { Pkcs1, OaepSha1 };

/// A private key is the DER of a PKCS#1 RSAPrivateKey, a public key the DER of an X.509 SubjectPublicKeyInfo.
/// Cipher texts are big-endian.
std::optional<CByteArray> RsaGeneratePrivateKey(int bits);
std::optional<CByteArray> RsaPublicKeyOf(ByteView privateKey);
std::optional<CByteArray> RsaEncrypt(ByteView publicKey, ByteView plain, RsaPadding padding);
std::optional<CByteArray> RsaDecrypt(ByteView privateKey, ByteView cipher, RsaPadding padding);

/// The standard alphabet with "=" padding, on one line.
std::string Base64Encode(ByteView bytes);

/// Skips blanks and line breaks and accepts missing padding; gives nothing for any other departure from Base64.
std::optional<CByteArray> Base64Decode(std::string_view text);

}  // namespace velto
