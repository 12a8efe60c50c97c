#pragma once

#include <optional>
#include <vector>

#include "platform/string.h"

namespace velto {

/// The "key=value;" items of a connection text. A value between braces or quotes is read whole, ";" included, and a
/// doubled closing character stands for itself.
class CConnectionText {
public:
    explicit CConnectionText(std::u16string_view text);

    /// The first value of the key, in any letter case. A bare value keeps the blanks at its end.
    std::optional<CString> Find(std::u16string_view key) const;
    /// The items that the ODBC driver manager understands, as they were written.
    CString ForOdbc() const;
    /// The message, with every password of this text hidden.
    CString HidePasswordsIn(CString message) const;

    /// The value as an item has to hold it: in double quotes when it could not be read back bare.
    static CString QuoteValue(const CString& value);

private:
    struct Item {
        CString key;
        CString value;
        CString written;
    };
    std::vector<Item> m_items;
};

}  // namespace velto
