/*
 * Both directions share CombineWithKey: exclusive or with the same key bytes undoes itself, so
 * Decrypt takes the steps of Encrypt in reverse.
 */
#include "foundation/qor_crypto.h"

#include <stdexcept>

#include "foundation/coder_keys.h"
#include "platform/crypto.h"
#include "platform/encoding.h"

namespace velto::qor {

Crypto::Crypto() : m_key(GetQorKey()) {}

CString Crypto::Encrypt(int number) const
{
    return FromUtf8(Base64Encode(AsBytes(CombineWithKey(std::to_string(number)))));
}

int Crypto::Decrypt(const CString& text) const
{
    if (text.IsEmpty())
        return -1;
    const std::optional<CByteArray> bytes = Base64Decode(ToUtf8(text));
    // CombineWithKey uses one key byte for each byte of its input, so input longer than the key is
    // refused before it gets there.
    if (!bytes || bytes->size() > m_key.size())
        throw std::invalid_argument("Unable to decode from base 64 the qor.");
    return std::stoi(CombineWithKey(AsChars(*bytes)));
}

std::string Crypto::CombineWithKey(std::string_view bytes) const
{
    std::string combined(bytes);
    for (size_t i = 0; i < combined.size(); ++i)
        combined[i] ^= m_key[i];
    return combined;
}

}  // namespace velto::qor
