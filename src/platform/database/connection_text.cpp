/*
 * Splits a connection text into items of key, value and written form, and answers from that list.
 * The constructor does the reading with TakeValue; Find, ForOdbc and HidePasswordsIn then only
 * walk the items in their order. QuoteValue goes the other way and shares OpensQuotedValue with
 * the reader, so both agree on what opens a quoted value.
 */
#include "platform/database/connection_text.h"

#include <algorithm>

#include "platform/database/sql_lexer.h"

namespace velto {
namespace {

bool OpensQuotedValue(std::u16string_view text)
{
    // An empty text gives npos and so false, which is why TakeValue may call front() after this
    // test.
    return text.find_first_of(u"{\"'") == 0;
}

/// Takes a value and what follows it, up to the next ";", from the front of `rest`.
CString TakeValue(std::u16string_view& rest)
{
    std::optional<CString> quoted;
    // "Data Source = x" names the file "x": blanks after "=" only set the value apart.
    rest.remove_prefix(std::min(rest.find_first_not_of(u' '), rest.size()));
    if (OpensQuotedValue(rest))
        quoted = TakeQuoted(rest, rest.front() == u'{' ? u'}' : rest.front());
    const std::u16string_view bare = rest.substr(0, rest.find(u';'));
    // Anything between a closing quote and the next ";" is skipped here: it is no part of the
    // value but stays in the item's written form.
    rest.remove_prefix(bare.size());
    return quoted ? *quoted : CString(bare);
}

}  // namespace

CConnectionText::CConnectionText(std::u16string_view text)
{
    // A piece that ends in ";" without a "=" makes no item: "DSN=a;junk;UID=b" gives DSN and UID.
    for (size_t end = text.find_first_of(u"=;"); end != text.npos; end = text.find_first_of(u"=;")) {
        const std::u16string_view item = text;
        text.remove_prefix(end + 1);
        if (item[end] == u'=') {
            CString value = TakeValue(text);
            m_items.push_back(
                {Trimmed(item.substr(0, end)), std::move(value), Trimmed(item.substr(0, item.size() - text.size()))});
        }
    }
}

std::optional<CString> CConnectionText::Find(std::u16string_view key) const
{
    for (const Item& item : m_items) {
        if (EqualsNoCase(item.key, key))
            return item.value;
    }
    return std::nullopt;
}

CString CConnectionText::ForOdbc() const
{
    CString text;
    for (const Item& item : m_items) {
        if (!EqualsNoCase(item.key, u"Provider"))
            text += item.written + u';';
    }
    return text;
}

CString CConnectionText::HidePasswordsIn(CString message) const
{
    for (const Item& item : m_items) {
        if ((EqualsNoCase(item.key, u"PWD") || EndsWithNoCase(item.key, u"Password")) && !item.value.IsEmpty())
            message.Replace(item.value, u"*****");
    }
    return message;
}

CString CConnectionText::QuoteValue(const CString& value)
{
    return value.Contains(u';') || OpensQuotedValue(TrimmedView(value)) ? Quoted(value, u'"', u'"') : value;
}

}  // namespace velto
