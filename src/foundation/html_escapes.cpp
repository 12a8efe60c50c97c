/*
 * Escapes text for HTML and turns escapes back into characters, by three independent routes.
 * MakeHtmlProof writes named entities, ReplaceSpecialHTMLCodes decodes a few names in place, and
 * CStringFromHTMLCompatibleText decodes decimal references only. The names written outnumber those
 * decoded: &eacute; is written here, but neither decoder turns it back.
 */
#include <algorithm>

#include "foundation/static_tools.h"
#include "platform/encoding.h"
#include "platform/numbers.h"

namespace velto {
namespace {

struct Entity {
    char16_t unit;
    std::u16string_view text;
};

/// In the order of the units.
constexpr Entity kWrittenEntities[] = {
    {u'"', u"&quot;"},   {u'&', u"&amp;"},    {u'<', u"&lt;"},     {u'>', u"&gt;"},     {u'©', u"&copy;"},
    {u'®', u"&reg;"},    {u'À', u"&Agrave;"}, {u'Â', u"&Acirc;"},  {u'Ä', u"&Auml;"},   {u'Å', u"&Aring;"},
    {u'Æ', u"&AElig;"},  {u'Ç', u"&Ccedil;"}, {u'È', u"&Egrave;"}, {u'É', u"&Eacute;"}, {u'Ê', u"&Ecirc;"},
    {u'Ë', u"&Euml;"},   {u'Ï', u"&Iuml;"},   {u'Ô', u"&Ocirc;"},  {u'Ö', u"&Ouml;"},   {u'Ø', u"&Oslash;"},
    {u'Ù', u"&Ugrave;"}, {u'Û', u"&Ucirc;"},  {u'Ü', u"&Uuml;"},   {u'ß', u"&szlig;"},  {u'à', u"&agrave;"},
    {u'â', u"&acirc;"},  {u'ä', u"&auml;"},   {u'å', u"&aring;"},  {u'æ', u"&aelig;"},  {u'ç', u"&ccedil;"},
    {u'è', u"&egrave;"}, {u'é', u"&eacute;"}, {u'ê', u"&ecirc;"},  {u'ë', u"&euml;"},   {u'ï', u"&iuml;"},
    {u'ô', u"&ocirc;"},  {u'ö', u"&ouml;"},   {u'ø', u"&oslash;"}, {u'ù', u"&ugrave;"}, {u'û', u"&ucirc;"},
    {u'ü', u"&uuml;"},   {u'€', u"&euro;"},
};
// The binary search in FindWrittenEntity could miss an entry that is out of order, so such a table
// does not compile.
static_assert(std::ranges::is_sorted(kWrittenEntities, {}, &Entity::unit));

/// In the order in which they are decoded, which decides what a doubly escaped entity gives.
constexpr Entity kDecodedEntities[] = {
    {u'>', u"&gt;"},   {u'<', u"&lt;"},  {u'&', u"&amp;"},  {u'"', u"&quot;"},
    {u'©', u"&copy;"}, {u'®', u"&reg;"}, {u' ', u"&nbsp;"},
};

const Entity* FindWrittenEntity(char16_t unit)
{
    // A shortcut past the search. The table has no blank or ASCII letter; an entry for one would
    // have no effect while this test stands.
    if (unit == u' ' || IsAsciiLetter(unit))
        return nullptr;
    const Entity* entity = std::ranges::lower_bound(kWrittenEntities, unit, {}, &Entity::unit);
    // lower_bound gives the first entry that is not below the unit: for an equals sign that is the
    // entry of the greater-than sign, which the comparison then turns down.
    return entity != std::end(kWrittenEntities) && entity->unit == unit ? entity : nullptr;
}

/// The code and the length of the "&#233;" that the text starts with; length 0 when it starts with none.
ScannedNumber<int32_t> ScanCharacterReference(std::u16string_view text)
{
    constexpr int32_t kLastCodePoint = 0x10FFFF;
    // A digit must follow at once, so "&#x41;" and "&#-5;" are left as plain text.
    if (text.size() < 3 || !text.starts_with(u"&#") || !IsAsciiDigit(text[2]))
        return {};
    const ScannedNumber<int32_t> code = ScanInt32(text.substr(2));
    // A surrogate is half of a UTF-16 pair and names no character; two such references must not make one.
    const auto unit = static_cast<char16_t>(code.value);
    // The cast keeps only 16 bits, so the range is tested too; otherwise the valid code 0x1D800
    // would pass for the surrogate 0xD800.
    const bool isSurrogate = code.value <= 0xFFFF && (IsHighSurrogate(unit) || IsLowSurrogate(unit));
    if (code.value < 1 || code.value > kLastCodePoint || isSurrogate || !text.substr(2 + code.length).starts_with(u';'))
        return {};
    // The 3 stands for "&#" and the semicolon: "&#233;" gives the code 233 and the length 6.
    return {code.value, code.length + 3};
}

}  // namespace

CString CStaticTools::MakeHtmlProof(std::u16string_view text)
{
    CString html;
    html.Preallocate(CountOf(text));
    for (const char16_t unit : text) {
        if (const Entity* entity = FindWrittenEntity(unit))
            html += entity->text;
        else
            html += unit;
    }
    return html;
}

bool CStaticTools::ReplaceSpecialHTMLCodes(CString& text)
{
    if (!text.Contains(u'&'))
        return false;
    int count = 0;
    // Each pass sees the result of those before it. "&amp;lt;" stops at "&lt;", as the pass for
    // that is over, but "&amp;quot;" ends as a plain quotation mark.
    for (const Entity& entity : kDecodedEntities)
        count += text.Replace(entity.text, {&entity.unit, 1});
    // ConvertHTMLToPlainText goes round again while this is true, so it must be false once nothing
    // was replaced.
    return count > 0;
}

CString CStaticTools::CStringFromHTMLCompatibleText(std::u16string_view text)
{
    CString plain;
    plain.Preallocate(CountOf(text));
    while (!text.empty()) {
        const ScannedNumber<int32_t> reference = ScanCharacterReference(text);
        AppendCodePoint(plain, reference.length > 0 ? static_cast<char32_t>(reference.value) : text.front());
        // At least one unit goes each time; with the length 0 of a missing reference the loop
        // would never end.
        text.remove_prefix(std::max<size_t>(reference.length, 1));
    }
    return plain;
}

}  // namespace velto
