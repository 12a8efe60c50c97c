/*
 * Turns the list into text and back, in a full form with the types and a short form without them.
 * Reading moves a view, `rest`, along the text: the Take helpers cut a name, a value or a sign off
 * its front, and when one of them gives nothing, the loop ends with the entries read so far.
 * SetString gathers all entries before it tells types from values, while SetStringFromCSV stores
 * each value as it is read.
 */
#include <algorithm>
#include <optional>

#include "foundation/property_list.h"
#include "foundation/static_tools.h"

namespace velto {
namespace {

using Entries = std::map<CString, CString, std::less<>>;

constexpr std::u16string_view kTypeSuffix = u"[T]";

// The signs of the layout in which some hosts hand a list over. It is read, never written.
constexpr char16_t kEndOfName = 0x01;
constexpr char16_t kEndOfValue = 0x02;
constexpr char16_t kCarriageReturnSign = 0x03;

/// The units that a quoted value escapes, and the letters that stand for them after a backslash.
constexpr std::u16string_view kEscapedUnits = u"\n\r\"\\";
// Matches kEscapedUnits position by position: the line feed, at index 0, pairs with `n`, and a
// quote or a backslash with itself. A unit added to one needs its partner at the same index in the
// other.
constexpr std::u16string_view kEscapeLetters = u"nr\"\\";

void AppendQuoted(CString& text, std::u16string_view value)
{
    text += u'"';
    for (const char16_t unit : value) {
        const size_t escape = kEscapedUnits.find(unit);
        if (escape != kEscapedUnits.npos)
            text += u'\\';
        text += escape == kEscapedUnits.npos ? unit : kEscapeLetters[escape];
    }
    text += u'"';
}

/// Takes the text up to the next `end`, and that sign, off the front of `rest`.
std::optional<std::u16string_view> TakeUpTo(std::u16string_view& rest, char16_t end)
{
    const size_t position = rest.find(end);
    if (position == rest.npos)
        return std::nullopt;
    const std::u16string_view taken = rest.substr(0, position);
    rest.remove_prefix(position + 1);
    return taken;
}

/// Takes a name, its sign and the blanks before its value.
std::optional<CString> TakeName(std::u16string_view& rest, char16_t sign)
{
    const std::optional<std::u16string_view> name = TakeUpTo(rest, sign);
    if (!name)
        return std::nullopt;
    // When only blanks or nothing is left, the search gives npos, and the minimum turns that into
    // removing all that remains.
    rest.remove_prefix(std::min(rest.find_first_not_of(u' '), rest.size()));
    return Trimmed(*name);
}

/// Gives nothing when either quote is missing. An unknown escape is dropped.
std::optional<CString> TakeQuoted(std::u16string_view& rest)
{
    if (!rest.starts_with(u'"'))
        return std::nullopt;
    CString value;
    for (size_t i = 1; i < rest.size(); ++i) {
        if (rest[i] == u'"') {
            rest.remove_prefix(i + 1);
            return value;
        }
        // A backslash as the last unit moves `i` past the end, so the loop stops and the value
        // counts as unclosed.
        if (rest[i] != u'\\')
            value += rest[i];
        else if (++i < rest.size() && kEscapeLetters.find(rest[i]) != kEscapeLetters.npos)
            value += kEscapedUnits[kEscapeLetters.find(rest[i])];
    }
    return std::nullopt;
}

Entries ReadQuotedLayout(std::u16string_view rest)
{
    Entries entries;
    while (std::optional<CString> name = TakeName(rest, u'=')) {
        std::optional<CString> value = TakeQuoted(rest);
        if (!value)
            break;
        entries.insert_or_assign(std::move(*name), std::move(*value));
    }
    return entries;
}

Entries ReadControlLayout(CString text)
{
    text.Replace(kCarriageReturnSign, u'\r');
    Entries entries;
    std::u16string_view rest = text;
    while (const std::optional<std::u16string_view> name = TakeUpTo(rest, kEndOfName)) {
        const std::optional<std::u16string_view> value = TakeUpTo(rest, kEndOfValue);
        if (!value)
            break;
        entries.insert_or_assign(*name, *value);
    }
    return entries;
}

}  // namespace

CString CPropertyList::GetString() const
{
    CString text;
    for (const auto& [name, value] : m_values) {
        text += name;
        text += u" = ";
        AppendQuoted(text, value);
        text += u' ';
    }
    for (const auto& [name, type] : m_types) {
        // A type finds its value again only under the very same spelling.
        const auto value = m_values.find(name);
        text.AppendFormat(u"%s%s = \"%ld\" ", value == m_values.end() ? name : value->first, kTypeSuffix, type);
    }
    return text;
}

void CPropertyList::SetString(const CString& text)
{
    // The last unit decides the layout: GetString ends each entry with a blank, so its texts go to
    // the quoted reader. All entries are needed before the first is stored, since `a[T]` is a type
    // beside an entry `a` but an ordinary value without one.
    const Entries entries = text.View().ends_with(kEndOfValue) ? ReadControlLayout(text) : ReadQuotedLayout(text);
    m_values.clear();
    for (const auto& [name, value] : entries) {
        // For a name shorter than the suffix the subtraction wraps around and substr gives the
        // whole name; EndsWith then refuses it.
        const std::u16string_view typed = name.View().substr(0, name.View().size() - kTypeSuffix.size());
        if (name.EndsWith(kTypeSuffix) && entries.contains(typed))
            m_types[typed] = CStaticTools::ToInt(value);
        else
            SetProperty(name, value);
    }
}

CString CPropertyList::GetStringAsCSV() const
{
    CString text;
    for (const auto& [name, value] : m_values) {
        text.AppendFormat(text.IsEmpty() ? u"%s:" : u",%s:", name);
        if (int32_t number = 0; CStaticTools::EstLong(value, number))
            text += CStaticTools::ToString(number);
        else if (value == u"true" || value == u"false")
            text += value;
        else
            AppendQuoted(text, value);
    }
    return text;
}

void CPropertyList::SetStringFromCSV(const CString& text)
{
    m_values.clear();
    std::u16string_view rest = text;
    while (const std::optional<CString> name = TakeName(rest, u':')) {
        // A bare value runs to the next comma or the end and stays in `rest`. TakeUpTo below then
        // drops it with its comma, or drops whatever follows a closing quote; without a comma this
        // was the last entry.
        const std::optional<CString> value =
            rest.starts_with(u'"') ? TakeQuoted(rest) : Trimmed(rest.substr(0, rest.find(u',')));
        if (!value)
            break;
        SetProperty(*name, *value);
        if (!TakeUpTo(rest, u','))
            break;
    }
}

}  // namespace velto
