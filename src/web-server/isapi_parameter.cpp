/*
 * Splits the text of a request at "&" and then at "=", decodes each part, and stores the results
 * in one map. Splitting comes before decoding, so an escaped "%26" or "%3D" stays inside its name
 * or value. Decoding first gathers raw bytes and only then reads them as UTF-8. Pairs go through
 * the search for a free name, while a name without a value overwrites.
 */
#include "web-server/isapi_parameter.h"

#include <cstdio>
#include <optional>
#include <string>

#include "foundation/static_tools.h"
#include "platform/encoding.h"
#include "platform/numbers.h"

namespace velto {
namespace {

/// The byte that the "%" at `at` and the two hexadecimal digits after it stand for; none when they are not two
/// digits. Such a "%" is kept as it was typed: read as far as its digits go, it made "%zz" a NUL and lost "abc%".
std::optional<char> EscapedByte(std::u16string_view text, size_t at)
{
    // `at` must lie inside the text, or this unsigned subtraction would wrap. For "abc%" it gives
    // 4 - 3 = 1, so no digits are read.
    if (text.size() - at < 3)
        return std::nullopt;
    const int high = HexDigitValue(text[at + 1]);
    const int low = HexDigitValue(text[at + 2]);
    if (high < 0 || low < 0)
        return std::nullopt;
    // "%41" gives 4 * 16 + 1 = 65, the letter "A".
    return static_cast<char>(high * 16 + low);
}

std::string DecodeBytes(std::u16string_view text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'+') {
            bytes += ' ';
        } else if (const std::optional<char> escaped = text[i] == u'%' ? EscapedByte(text, i) : std::nullopt) {
            // The test above asks whether a byte was found, not whether it is non-zero, so "%00"
            // does add a NUL.
            bytes += *escaped;
            i += 2;
        } else {
            bytes += static_cast<char>(text[i]);
        }
    }
    return bytes;
}

void StripAngleBrackets(CString& text)
{
    text.Remove(u'<');
    text.Remove(u'>');
    for (const std::u16string_view reference : {u"&lt;", u"&gt;", u"&#60;", u"&#62;"})
        text.Replace(reference, u"");
}

}  // namespace

bool CIsapiParameter::Parse(std::u16string_view text)
{
    CStringArray pieces;
    LireChaineSeparateurString(text, u'&', pieces);

    bool stored = false;
    std::map<CString, int> lastSuffixes;
    CStringArray parts;
    for (const CString& piece : pieces) {
        LireChaineSeparateurString(piece, u'=', parts);
        // "a=b=c" has three parts and is passed over. "a=" has one part, since nothing is kept
        // after the last separator, and so counts as a name without a value.
        if (parts.empty() || parts.size() > 2)
            continue;
        CString name;
        ConvertIsapiString(name, parts[0]);
        if (parts.size() == 1) {
            ParseIndividualComponent(name);
        } else {
            CString value;
            ConvertIsapiString(value, parts[1]);
            StoreUnderFreeName(std::move(name), std::move(value), lastSuffixes);
        }
        stored = true;
    }
    return stored;
}

void CIsapiParameter::ParseIndividualComponents(const CString& name, const CString& value)
{
    try {
        std::map<CString, int> lastSuffixes;
        StoreUnderFreeName(name, value, lastSuffixes);
    } catch (const std::exception&) {
        std::puts("EXCEEEEEEEEEEEEPTION !!!");
    }
}

void CIsapiParameter::StoreUnderFreeName(CString name, CString value, std::map<CString, int>& lastSuffixes)
{
    // Renaming precedes the search, so a second command becomes Action_1.
    if (EqualsNoCase(name, u"MfcISAPICommand"))
        name = u"Action";
    CString freeName = name;
    // For "a=1&a=2&a=3" the names are a, a_1 and a_2. The shared counter spares a retry of numbers
    // already found taken.
    while (Contains(freeName))
        freeName = Formatted(u"%s_%d", name, ++lastSuffixes[name]);
    m_values.emplace(std::move(freeName), std::move(value));
}

const CString& CIsapiParameter::Get(const CString& name) const
{
    // Static because a reference to it is returned.
    static const CString kAbsent;
    const auto found = m_values.find(name);
    return found == m_values.end() ? kAbsent : found->second;
}

bool CIsapiParameter::Lookup(const CString& name, CString& value) const
{
    const auto found = m_values.find(name);
    if (found == m_values.end())
        return false;
    value = found->second;
    return true;
}

void CIsapiParameter::ConvertIsapiString(CString& decoded, std::u16string_view encoded) const
{
    const std::string bytes = DecodeBytes(encoded);
    if (bytes.empty())
        return;
    decoded = FromUtf8(bytes);
    // Stripping follows decoding so that "%3Cb%3E" is reduced to "b" as well.
    if (m_stripAngleBrackets)
        StripAngleBrackets(decoded);
}

void CIsapiParameter::LireChaineSeparateurString(std::u16string_view text, char16_t separator, CStringArray& pieces)
{
    CStaticTools::LireChaineSeparateurString(text, separator, pieces);
}

}  // namespace velto
