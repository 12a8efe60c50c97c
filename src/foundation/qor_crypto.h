#pragma once

#include <string>
#include <string_view>

#include "platform/string.h"

namespace velto::qor {

/// Codes the number in the "Qor" request parameter so that it cannot be read at sight: its decimal text, combined with
/// a key by exclusive or, in Base64. This hides the number; it does not protect it.
class Crypto {
public:
    /// Takes the key in force now (see SetQorKey).
    Crypto();

    CString Encrypt(int number) const;

    /// -1 for an empty text. Throws std::invalid_argument for a text that holds no coded number, and
    /// std::out_of_range for a number beyond an int.
    int Decrypt(const CString& text) const;

private:
    std::string CombineWithKey(std::string_view bytes) const;

    std::string m_key;
};

}  // namespace velto::qor
