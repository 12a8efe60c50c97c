#include <curl/curl.h>

#include <algorithm>
#include <utility>

#include "interview/outside_text.h"
#include "platform/database/sql_lexer.h"
#include "platform/encoding.h"
#include "platform/html_contexts.h"
#include "platform/numbers.h"
#include "platform/process.h"
#include "script/token_run_value.h"

namespace velto {

namespace {

/// The end of the units from `first` on, up to `end` at most, that have one origin.
int RunEnd(const std::vector<TextOrigin>& origins, int first, int end)
{
    const TextOrigin* const units = origins.data();
    const int limit = std::min(end, CountOf(origins));
    int next = first + 1;
    while (next < limit && units[next] == units[first])
        ++next;
    return next;
}

/// Whether the unit makes a marker with a neighbour, or could with what a caller joins to the text.
bool CanFormMarker(const CString& text, int index)
{
    const bool first = index == 0;
    const bool last = index == text.GetLength() - 1;
    const char16_t before = first ? u' ' : text[index - 1];
    const char16_t after = text[index + 1];
    switch (const char16_t unit = text[index]) {
    case u'!':
    case u'?': return first || last || before == unit || after == unit;
    case u'%': return first || last || before == u'{' || after == u'}';
    default: return false;
    }
}

void AppendReference(CString& out, char16_t unit)
{
    out.AppendFormat(u"&#%d;", static_cast<int>(unit));
}

/// Whether a unit that is not the author's would make "{%" or "%}", "!!" or "??" with a neighbour of another origin.
bool FormsMarkerAcrossEdge(const CMixedText& text, int index)
{
    const CString& units = text.Text();
    const auto neighbour = [&](int at, char16_t unit) {
        return at >= 0 && at < units.GetLength() && units[at] == unit && text.OriginAt(at) != text.OriginAt(index);
    };
    switch (units[index]) {
    case u'{': return neighbour(index + 1, u'%');
    case u'}': return neighbour(index - 1, u'%');
    case u'%': return neighbour(index - 1, u'{') || neighbour(index + 1, u'}');
    case u'!':
    case u'?': return neighbour(index - 1, units[index]) || neighbour(index + 1, units[index]);
    default: return false;
    }
}

/// Whether the output ends in "<" or in "</" and letters, which a letter would take on towards an end tag.
bool EndsInTagOpening(const CString& out)
{
    int index = out.GetLength() - 1;
    while (index >= 0 && IsAsciiLetter(out[index]))
        --index;
    if (index >= 0 && out[index] == u'<')
        return true;
    return index >= 1 && out[index] == u'/' && out[index - 1] == u'<';
}

/// A unit of outside text in a script block, an event handler or a style: what is not an ASCII letter or digit takes
/// the escape of a string of the language, which gives back the unit whatever quotes the author put around it and
/// cannot end the block. Past the ASCII range only the line separators of scripts are special.
void AppendForCode(CString& out, const CMixedText& text, int index, HtmlContext context)
{
    const CString& units = text.Text();
    const char16_t unit = units[index];
    const bool isPlain =
        unit >= 0x80 ? unit != u'\u2028' && unit != u'\u2029' : IsAsciiLetter(unit) || IsAsciiDigit(unit);
    if (isPlain && !(IsAsciiLetter(unit) && EndsInTagOpening(out)))
        return out.AppendChar(unit);
    if (context == HtmlContext::Script)
        return out.AppendFormat(u"\\u%04x", static_cast<int>(unit));
    out.AppendFormat(u"\\%06x", static_cast<int>(unit));
    // A style sheet takes one blank after an escape as its end, and would lose the author's blank that follows.
    constexpr std::u16string_view kBlanks = u" \t\n\r\f";
    if (index + 1 < units.GetLength() && !text.IsOutside(index + 1) && kBlanks.find(units[index + 1]) != kBlanks.npos)
        out += u' ';
}

/// A unit of outside text where the page decodes character references.
void AppendForMarkup(CString& out, const CString& units, int index, HtmlPlace place)
{
    const char16_t unit = units[index];
    // A reference to a CR is a parse error: a browser reads a CR, alone or before an LF, as one line break, and so the
    // reference says that.
    if (unit == u'\r')
        return index + 1 < units.GetLength() && units[index + 1] == u'\n' ? void() : AppendReference(out, u'\n');
    // In a value that a blank ends, nothing but letters and digits is safe. In a tag not even a letter is, which would
    // make a tag or an attribute of the respondent's, such as a script or an event handler.
    if (place.context == HtmlContext::Tag || place.isUnquoted) {
        const bool isPlain =
            unit >= 0x80 || IsAsciiDigit(unit) || (place.context != HtmlContext::Tag && IsAsciiLetter(unit));
        return isPlain ? out.AppendChar(unit) : AppendReference(out, unit);
    }
    switch (unit) {
    case u'&': return out.Append(u"&amp;");
    case u'<': return out.Append(u"&lt;");
    case u'>': return out.Append(u"&gt;");
    case u'"': return out.Append(u"&quot;");
    case u'\'':
    // Inside a string of a script that the author wrote around the answer, these would end or break the string.
    case u'\\':
    case u'\n':
    case u'!':
    case u'?':
    case u'%': return AppendReference(out, unit);
    default: return out.AppendChar(unit);
    }
}

void AppendForUrl(CString& out, std::u16string_view text, bool everyByte = false);

/// Whether a unit of outside text that is HTML already, made for text, would be read as markup where it lands: in a
/// tag it would name attributes; in a value without quotes its blanks and ">" would end the value, and its quotes,
/// "<", "=" and "`" are errors there; after another's "<" or "</" it would begin a tag.
bool IsMarkupAsText(const CString& out, const CMixedText& text, int index, HtmlPlace place)
{
    constexpr std::u16string_view kUnquoted = u" \t\n\f\r>\"'<=`";
    const char16_t unit = text.Text()[index];
    // In the author's tag it is a name of the respondent's, in which a letter would help to name an attribute, and
    // which takes references as raw outside text does.
    if (place.context == HtmlContext::Tag && !place.inOutsideTag)
        return unit < 0x80 && !IsAsciiDigit(unit);
    if (place.isUnquoted && kUnquoted.find(unit) != kUnquoted.npos)
        return true;
    const int length = out.GetLength();
    const bool afterOpening =
        length > 0 && (out[length - 1] == u'<' || (length > 1 && out[length - 2] == u'<' && out[length - 1] == u'/'));
    return afterOpening && index > 0 && text.OriginAt(index - 1) != text.OriginAt(index) &&
           (IsAsciiLetter(unit) || unit == u'/' || unit == u'!' || unit == u'?');
}

/// Whether outside text is HTML already, which the page reads as the markup that it is.
bool IsHtmlAlready(TextOrigin origin)
{
    return origin == TextOrigin::OutsideMarkup || origin == TextOrigin::OutsideJson;
}

/// Whether the ";" at `index` ends a character reference of the outside text that it stands in.
bool EndsReference(const CMixedText& text, int index)
{
    // The longest reference that the page reads is a numeric one with its digits clamped, well within this.
    constexpr int kLongest = 32;
    for (int at = index - 1; at >= 0 && index - at < kLongest && text.OriginAt(at) == text.OriginAt(index); --at) {
        char32_t decoded = 0;
        if (text.Text()[at] == u'&')
            return ReadCharacterReference(text.Text().View(), at, decoded) == static_cast<size_t>(index - at + 1);
    }
    return false;
}

/// A unit that is not the author's, escaped for its place when it is outside text there, and when it would make a
/// marker with its neighbour whatever it is.
void AppendForHtml(CString& out, const CMixedText& text, int index, HtmlPlace place)
{
    const CString& units = text.Text();
    const char16_t unit = units[index];
    const bool isCode = place.context == HtmlContext::Script || place.context == HtmlContext::Style;
    const TextOrigin written = text.OriginAt(index);
    if (written == TextOrigin::OutsideJson && place.context == HtmlContext::Script) {
        // The JSON of an object is code, whose strings hold the respondent's characters escaped for a script. In a
        // handler the value's references are decoded before it runs, and would give back what the JSON escapes.
        const bool formsMarker = CanFormMarker(units, index) || FormsMarkerAcrossEdge(text, index);
        // An author may hold it in a string, of JSON.parse('...') say, which the respondent's quote, backquote or "$"
        // inside its strings would end or open a stretch of: they take the escape that every string reads, which is
        // the same character to the JSON too. JSON holds none of them outside its strings.
        if (unit == u'\'' || unit == u'`' || unit == u'$')
            return out.AppendFormat(u"\\u%04x", static_cast<int>(unit));
        if (place.isValue)
            return formsMarker ? AppendReference(out, unit) : AppendForMarkup(out, units, index, place);
        return formsMarker ? out.AppendFormat(u"\\u%04x", static_cast<int>(unit)) : out.AppendChar(unit);
    }
    // Elsewhere it is HTML already, as markup that a script writes is.
    const TextOrigin origin = written == TextOrigin::OutsideJson ? TextOrigin::OutsideMarkup : written;
    // In a list of addresses, a ";" of the respondent's, or a reference to one in text that is HTML already, would
    // begin an address of its own: in the address it is "%3B", and the reference is shown as it is written.
    if (place.inList && place.context == HtmlContext::Url && origin != TextOrigin::Finished) {
        char32_t decoded = 0;
        if (unit == u';' && !(IsHtmlAlready(origin) && EndsReference(text, index)))
            return out.Append(u"%3B");
        if (unit == u'&' && IsHtmlAlready(origin) && ReadCharacterReference(units.View(), index, decoded) > 0 &&
            decoded == u';')
            return out.Append(u"&amp;");
    }
    const bool isEscaped = origin == TextOrigin::Finished || origin == TextOrigin::OutsideMarkup ||
                           (origin == TextOrigin::OutsideScript && place.context == HtmlContext::Script);
    const bool formsMarker =
        FormsMarkerAcrossEdge(text, index) || (origin == TextOrigin::OutsideMarkup && CanFormMarker(units, index));
    if (origin == TextOrigin::OutsideScript && place.context == HtmlContext::Script) {
        // JSON that a script built is the content of a string in double quotes, which an author may also put in one
        // in single quotes or in a template, such as JSON.parse('...'): there its quote and "$" take the escape that
        // every string reads.
        if (unit == u'\'' || unit == u'`' || unit == u'$')
            return out.AppendFormat(u"\\u%04x", static_cast<int>(unit));
        // An event handler is a script read from an attribute's value, whose references are decoded first, and in
        // which the JSON's quotes and "&" would end the value or make a quote.
        if (place.isValue)
            return formsMarker ? AppendReference(out, unit) : AppendForMarkup(out, units, index, place);
    }
    // Text that is HTML already, a message say, is text to a script or a style sheet, which read it as the markup
    // that it is only inside the author's strings: bare, it would run or style as the respondent wrote. It takes the
    // escapes of a string, which a handler's value does not decode, and which are no code outside a string.
    if (origin == TextOrigin::OutsideMarkup && isCode)
        return AppendForCode(out, text, index, place.context);
    if (place.context == HtmlContext::Base64 && origin != TextOrigin::Finished)
        return AppendForUrl(out, units.View().substr(index, 1), true);
    if (isEscaped && !formsMarker) {
        if (origin == TextOrigin::OutsideMarkup && IsMarkupAsText(out, text, index, place))
            return AppendReference(out, unit);
        return out.AppendChar(unit);
    }
    if (isCode)
        return AppendForCode(out, text, index, place.context);
    if (isEscaped || formsMarker)
        return AppendReference(out, unit);
    AppendForMarkup(out, units, index, place);
}

void AppendForJson(CString& out, char16_t unit)
{
    constexpr std::u16string_view kShortForms = u"\"\\\b\f\n\r\t";
    constexpr std::u16string_view kShortLetters = u"\"\\bfnrt";
    constexpr std::u16string_view kLongForms = u"<!?%\u2028\u2029";
    if (const size_t form = kShortForms.find(unit); form != kShortForms.npos) {
        out += u'\\';
        out += kShortLetters[form];
    } else if (unit < u' ' || kLongForms.find(unit) != kLongForms.npos) {
        out.AppendFormat(u"\\u%04x", static_cast<int>(unit));
    } else {
        out += unit;
    }
}

/// Percent-encodes the text's UTF-8 bytes, all of them when `everyByte`, and otherwise those of other characters than
/// the unreserved ones of addresses.
void AppendForUrl(CString& out, std::u16string_view text, bool everyByte)
{
    for (const char byte : ToUtf8(text)) {
        const char16_t unit = static_cast<uint8_t>(byte);
        if (!everyByte &&
            (IsAsciiLetter(unit) || IsAsciiDigit(unit) || unit == u'-' || unit == u'.' || unit == u'_' || unit == u'~'))
            out += unit;
        else
            out.AppendFormat(u"%%%02X", static_cast<int>(unit));
    }
}

/// Whether the unit at `index` is a "." of a path segment that is "." or ".." whole. Only the author's "/", "?" and "#"
/// delimit the parts, since the URL target encodes those of outside text. Such a segment, and the one before it, would
/// be taken out of the path by the client, so that an answer climbs up the author's path; "%2E" is a segment of its
/// own there. In the query and the fragment dots are text.
bool IsInDotSegment(const CMixedText& text, int index)
{
    const CString& units = text.Text();
    const auto delimits = [&](int at, std::u16string_view delimiters) {
        return !text.IsOutside(at) && delimiters.find(units[at]) != delimiters.npos;
    };
    int begin = index;
    while (begin > 0 && !delimits(begin - 1, u"/?#"))
        --begin;
    int end = index + 1;
    while (end < units.GetLength() && !delimits(end, u"/?#"))
        ++end;
    if (end - begin > 2 || begin == 0 || units[begin - 1] != u'/' ||
        std::any_of(units.begin() + begin, units.begin() + end, [](char16_t unit) { return unit != u'.'; }))
        return false;
    for (int at = 0; at < begin; ++at) {
        if (delimits(at, u"?#"))
            return false;
    }
    return true;
}

/// Whether the text ends in an odd number of backslashes after `start`, the last of which escapes what comes next.
bool EndsInEscape(const CString& text, int start)
{
    int backslashes = 0;
    for (int index = text.GetLength() - 1; index >= start && text[index] == u'\\'; --index)
        ++backslashes;
    return backslashes % 2 == 1;
}

/// Whether outside text is a number or a list of numbers with no blank but those of SQL: a blank of another script
/// continues a name on both engines, and a vertical tab is no blank to SQLite, so a number beside such a blank would be
/// read as a name, or not at all.
bool IsSqlNumberList(std::u16string_view text)
{
    return IsNumberList(text) && std::ranges::all_of(text, [](char16_t unit) {
               return unit >= u' ' ? unit < 0x7F : unit == u'\t' || unit == u'\n' || unit == u'\f' || unit == u'\r';
           });
}

/// What the host part of an address may take from outside text.
bool IsHostUnit(char16_t unit)
{
    return IsAsciiLetter(unit) || IsAsciiDigit(unit) || unit == u'-' || unit == u'.';
}

/// The scheme, host and port of an address as curl reads them, empty where it cannot read the address.
struct CurlUrlParts {
    explicit CurlUrlParts(const CString& url)
    {
        CURLU* const handle = curl_url();
        if (!handle || curl_url_set(handle, CURLUPART_URL, ToUtf8(url).c_str(), 0) != CURLUE_OK) {
            curl_url_cleanup(handle);
            return;
        }
        const auto part = [&](CURLUPart which) {
            char* text = nullptr;
            std::string value;
            if (curl_url_get(handle, which, &text, 0) == CURLUE_OK && text)
                value = text;
            curl_free(text);
            return FromUtf8(value);
        };
        scheme = part(CURLUPART_SCHEME);
        host = part(CURLUPART_HOST);
        port = part(CURLUPART_PORT);
        curl_url_cleanup(handle);
    }

    CString scheme;
    CString host;
    CString port;
};

/// Whether outside text is still to be escaped for its place on a page.
bool IsRawOutside(TextOrigin origin)
{
    return origin == TextOrigin::Outside || origin == TextOrigin::OutsidePiped || origin == TextOrigin::OutsideScript;
}

/// Where each unit of the text stands on a page, read from all but its outside text, each stretch of which is one
/// stand-in; a stretch that goes on across one of the breaks between the pieces of the text is two. What was escaped
/// already counts as the markup that it is.
std::vector<HtmlPlace> HtmlPlacesOf(const CMixedText& text, std::span<const int> breaks)
{
    const auto isRaw = [&](int index) { return IsRawOutside(text.OriginAt(index)); };
    CString shape;
    std::vector<int> inShape(text.GetLength());
    // Outside text that is HTML already is read as the markup that it is, except that it was made for text: it stays
    // in a value without quotes that it lands in, where blanks and ">" end nothing, and begins no tag.
    std::vector<bool> held;
    size_t nextBreak = 0;
    for (int index = 0; index < text.GetLength(); ++index) {
        bool isBreak = false;
        for (; nextBreak < breaks.size() && breaks[nextBreak] <= index; ++nextBreak)
            isBreak = isBreak || breaks[nextBreak] == index;
        if (!isRaw(index) || index == 0 || !isRaw(index - 1) || isBreak)
            shape += isRaw(index) ? kHtmlStandIn : text.Text()[index];
        inShape[index] = shape.GetLength() - 1;
        if (IsHtmlAlready(text.OriginAt(index))) {
            held.resize(shape.GetLength());
            held.back() = true;
        }
    }
    held.resize(held.empty() ? 0 : shape.GetLength());
    const std::vector<HtmlPlace> read = ReadHtmlPlaces(shape.View(), held.empty() ? nullptr : &held);
    std::vector<HtmlPlace> places(text.GetLength());
    for (int index = 0; index < text.GetLength(); ++index)
        places[index] = read[inShape[index]];
    return places;
}

/// Whether an address names a scheme other than http and https, as a browser reads it: the blanks and controls before
/// it are dropped, and tabs and line breaks anywhere in it. A refresh also drops a quote before the address.
bool NamesOtherScheme(std::u16string_view address)
{
    CString scheme;
    size_t at = 0;
    while (at < address.size() && (address[at] <= u' ' || address[at] == u'\'' || address[at] == u'"'))
        ++at;
    for (; at < address.size(); ++at) {
        const char16_t unit = address[at];
        if (unit == u'\t' || unit == u'\n' || unit == u'\r')
            continue;
        if (unit == u':')
            return !scheme.IsEmpty() && !EqualsNoCase(scheme.View(), u"http") && !EqualsNoCase(scheme.View(), u"https");
        const bool isSchemeUnit =
            IsAsciiLetter(unit) ||
            (!scheme.IsEmpty() && (IsAsciiDigit(unit) || unit == u'+' || unit == u'-' || unit == u'.'));
        if (!isSchemeUnit)
            return false;
        scheme += unit;
    }
    return false;
}

/// The end of the outside text from `index` on that stands inside an address which the author began, and which is
/// percent-encoded as a whole; `index` when there is none. Outside text at the start of an address's value gives the
/// whole address, a return link from a panel say, and is escaped as any value is; but an address of another scheme
/// than http or https, such as "javascript:", would run or open what the respondent wrote, and is encoded into a
/// path of the page's own site.
int EncodedInAddressEnd(const CMixedText& text, const std::vector<HtmlPlace>& places, int index, int end)
{
    const auto isRaw = [&](int at) { return IsRawOutside(text.OriginAt(at)); };
    if (places.empty() || places[index].context != HtmlContext::Url || !isRaw(index))
        return index;
    // A stretch that is encoded is taken whole, so that one whose first unit was not stands as it is.
    const bool isInStretch = index > 0 && places[index - 1] == places[index] && isRaw(index - 1);
    if (places[index].startsValue && isInStretch)
        return index;
    int next = index;
    while (next < end && places[next] == places[index] && isRaw(next))
        ++next;
    if (places[index].startsValue && !NamesOtherScheme(text.Text().View().substr(index, next - index)))
        return index;
    return next;
}

/// A "%" that the output has from `first` on after an author's "{" is written as a reference, which the attribute's
/// value reads as "%", so that no later pass reads "{%" there.
void SpellPercentAfterBrace(CString& out, int first)
{
    if (first > 0 && out[first - 1] == u'{' && out.GetLength() > first && out[first] == u'%')
        out.Units().replace(first, 1, u"&#37;");
}

/// Percent-encoded outside text of an address.
void AppendForAddress(CString& out, std::u16string_view text)
{
    const int first = out.GetLength();
    AppendForUrl(out, text);
    SpellPercentAfterBrace(out, first);
}

/// The end of the outside text from `index` on that helps to form the scheme of an address, other than http or https,
/// which would run or open what the respondent wrote; `index` when there is none. The scheme is read as a browser
/// reads it, the references of the units around the outside text decoded, and the outside text as it will stand.
int FormsSchemeEnd(const CMixedText& text, const std::vector<HtmlPlace>& places, int index, int end)
{
    const auto isRaw = [&](int at) { return IsRawOutside(text.OriginAt(at)); };
    // Outside text that is HTML already is the respondent's too: it stands as it is in an address, but may not help to
    // name its scheme. Each of its units has a place of its own, where a raw stretch has one for all.
    const auto isOutside = [&](int at) { return isRaw(at) || IsHtmlAlready(text.OriginAt(at)); };
    const auto goesOn = [&](int at) {
        return isOutside(at) && text.OriginAt(at) == text.OriginAt(index) && places[at].inScheme &&
               places[at].nesting == places[index].nesting && (isRaw(at) ? places[at] == places[index] : true);
    };
    if (places.empty() || !places[index].inScheme || !isOutside(index) || (index > 0 && goesOn(index - 1)))
        return index;
    // Inside a page that another holds the units around are those of that page, whose scheme is not read.
    if (places[index].nesting == 0) {
        int first = index;
        while (first > 0 && places[first - 1].inScheme)
            --first;
        int last = index;
        while (last < text.GetLength() && places[last].inScheme)
            ++last;
        CString address;
        const std::u16string_view units = text.Text().View().substr(0, last);
        for (int at = first; at < last;) {
            char32_t unit = units[at];
            size_t length = 1;
            if (unit == u'&' && !isRaw(at)) {
                if (const size_t reference = ReadCharacterReference(units, at, unit); reference > 0)
                    length = reference;
            }
            AppendCodePoint(address, unit);
            at += static_cast<int>(length);
        }
        if (!NamesOtherScheme(address.View()))
            return index;
    }
    int next = index;
    while (next < end && goesOn(next))
        ++next;
    return next;
}

/// Text that is HTML already as the characters that it shows, which an address percent-encodes.
CString DecodedReferences(std::u16string_view text)
{
    CString decoded;
    for (size_t at = 0; at < text.size();) {
        char32_t unit = text[at];
        size_t length = 1;
        if (unit == u'&') {
            if (const size_t reference = ReadCharacterReference(text, at, unit); reference > 0)
                length = reference;
        }
        AppendCodePoint(decoded, unit);
        at += length;
    }
    return decoded;
}

/// Outside text that helps to form the scheme of an address, percent-encoded from its first unit on: a "%" ends a
/// scheme, and so the address becomes a path of the page's own site.
void AppendBreakingScheme(CString& out, const CString& text)
{
    const int first = out.GetLength();
    AppendForAddress(out, text.View());
    if (const char16_t unit = out.GetLength() > first ? out[first] : u'%';
        IsAsciiLetter(unit) || IsAsciiDigit(unit) || unit == u'-' || unit == u'.') {
        out.Units().replace(first, 1, Formatted(u"%%%02X", static_cast<int>(unit)).View());
    }
}

/// Encodes what the output has from `first` on once for each page that holds the page where it stands, innermost
/// first, since a browser decodes what each holds before it reads it: percent escapes for a data address, references
/// for a frame's srcdoc, where only letters and digits stand as they are in any quoting.
void EncodeForHoldingPages(CString& out, int first, HtmlPlace place)
{
    for (int layer = place.nesting - 1; layer >= 0; --layer) {
        const CString tail = out.Mid(first);
        out.Truncate(first);
        if ((place.referenceLayers >> layer & 1) != 0) {
            for (const char16_t unit : tail.View()) {
                if (unit >= 0x80 || IsAsciiLetter(unit) || IsAsciiDigit(unit))
                    out += unit;
                else
                    AppendReference(out, unit);
            }
        } else {
            AppendForUrl(out, tail.View());
        }
    }
    SpellPercentAfterBrace(out, first);
}

}  // namespace

CMixedText::CMixedText(CString text, TextOrigin origin) : m_text(std::move(text))
{
    if (origin != TextOrigin::Author)
        m_origins.assign(m_text.Units().size(), origin);
}

CMixedText::CMixedText(CString text, TextOrigins origins)
    : m_text(std::move(text)), m_origins(FitOrigins(std::move(origins), m_text.GetLength()))
{
    DropAuthorOnly(m_origins);
}

int CMixedText::StretchEnd(int first) const
{
    int end = first + 1;
    while (end < GetLength() && IsOutside(end) == IsOutside(first))
        ++end;
    return end;
}

CStringArray CMixedText::OutsideParts() const
{
    CStringArray parts;
    for (int first = 0, end = 0; HasOutsideText() && first < GetLength(); first = end) {
        end = StretchEnd(first);
        if (IsOutside(first))
            parts.push_back(m_text.Mid(first, end - first));
    }
    return parts;
}

void CMixedText::Append(std::u16string_view text, TextOrigin origin)
{
    if (!text.empty() && (origin != TextOrigin::Author || HasOutsideText())) {
        m_origins.resize(m_text.Units().size(), TextOrigin::Author);
        m_origins.insert(m_origins.end(), text.size(), origin);
    }
    m_text += text;
}

void CMixedText::Append(const CMixedText& text, int first, int end)
{
    while (first < end) {
        const TextOrigin origin = text.OriginAt(first);
        const int next = text.HasOutsideText() ? RunEnd(text.m_origins, first, end) : end;
        Append(text.m_text.View().substr(first, next - first), origin);
        first = next;
    }
}

CMixedText CMixedText::Slice(int first, int end) const
{
    CMixedText slice;
    slice.Append(*this, first, end);
    return slice;
}

int CMixedText::Find(std::u16string_view sought, int start) const
{
    int found = m_text.Find(sought, start);
    while (found >= 0 && HasOutsideText()) {
        const auto first = m_origins.begin() + found;
        if (std::count(first, first + CountOf(sought), TextOrigin::Author) == CountOf(sought))
            break;
        found = m_text.Find(sought, found + 1);
    }
    return found;
}

void CMixedText::Replace(std::u16string_view sought, const CMixedText& replacement)
{
    int found = sought.empty() ? -1 : Find(sought);
    if (found < 0)
        return;
    CMixedText result;
    int done = 0;
    for (; found >= 0; found = Find(sought, done)) {
        result.Append(*this, done, found);
        result.Append(replacement);
        done = found + CountOf(sought);
    }
    result.Append(*this, done, GetLength());
    *this = std::move(result);
}

bool CMixedText::IsFinished(TextTarget target) const
{
    if (!HasOutsideText() || target == TextTarget::Plain || target == TextTarget::ProgramArgument)
        return true;
    if (target != TextTarget::Html)
        return false;
    // The usual case in a page, whose pieces were escaped before they were joined; but an escaped piece can still
    // make a marker with what stands beside it, which only an edge between the two can show.
    const TextOrigin* const origins = m_origins.data();
    for (int index = 0; index < CountOf(m_origins); ++index) {
        const TextOrigin origin = origins[index];
        if (origin != TextOrigin::Author && origin != TextOrigin::Finished)
            return false;
        if (index > 0 && origin != origins[index - 1] &&
            FormsMarkerAcrossEdge(*this, origin == TextOrigin::Finished ? index : index - 1))
            return false;
    }
    return true;
}

CString CMixedText::Escaped(TextTarget target) &&
{
    return IsFinished(target) ? std::move(m_text) : std::as_const(*this).Escaped(target);
}

CString CMixedText::Escaped(TextTarget target) const&
{
    if (IsFinished(target))
        return m_text;
    CString out;
    EscapeInto(target, out, nullptr);
    return out;
}

CMixedText CMixedText::EscapedWithOrigins(TextTarget target) const
{
    if (IsFinished(target))
        return *this;
    CMixedText out;
    EscapeInto(target, out.m_text, &out.m_origins);
    DropAuthorOnly(out.m_origins);
    return out;
}

void CMixedText::EscapeInto(TextTarget target, CString& out, TextOrigins* origins) const
{
    EscapeInto(target, out, origins, {}, nullptr);
}

void CMixedText::EscapeInto(TextTarget target, CString& out, TextOrigins* origins, std::span<const int> breaks,
                            std::vector<int>* offsets) const
{
    // What the HTML target made of outside text is HTML now, and what the URL target encoded is finished: a signed
    // address that goes into another one must stay as it was signed. The other targets leave its kind as it was.
    // What the JSON target escaped is a script's string now, which a script block on a page takes as it is. What the
    // HTML target escaped for a script or a style sheet is finished: it is no markup, and a page that joins it again
    // takes it as it is, where an escape of it would stand for the escape itself.
    const auto escapedOrigin = [&](int index, HtmlPlace place) {
        const TextOrigin origin = OriginAt(index);
        if (target == TextTarget::Html && (place.context == HtmlContext::Script || place.context == HtmlContext::Style))
            return TextOrigin::Finished;
        if (target == TextTarget::JsonString &&
            (origin == TextOrigin::Outside || origin == TextOrigin::OutsidePiped || origin == TextOrigin::OutsideJson))
            return TextOrigin::OutsideScript;
        return target == TextTarget::Html && origin != TextOrigin::Finished ? TextOrigin::OutsideMarkup : origin;
    };
    const std::vector<HtmlPlace> places =
        target == TextTarget::Html ? HtmlPlacesOf(*this, breaks) : std::vector<HtmlPlace>();
    const auto mark = [&](TextOrigin origin) {
        if (origins)
            origins->resize(out.Units().size(), origin);
    };
    size_t nextBreak = 0;
    const auto markBreaks = [&](int upTo) {
        for (; nextBreak < breaks.size() && breaks[nextBreak] <= upTo; ++nextBreak) {
            if (offsets)
                offsets->push_back(out.GetLength());
        }
    };
    out.Preallocate(out.GetLength() + GetLength());
    mark(TextOrigin::Author);
    for (int first = 0, end = 0; first < GetLength(); first = end) {
        markBreaks(first);
        end = StretchEnd(first);
        if (nextBreak < breaks.size())
            end = std::min(end, breaks[nextBreak]);
        const std::u16string_view stretch = m_text.View().substr(first, end - first);
        if (!IsOutside(first)) {
            out += stretch;
            mark(TextOrigin::Author);
        } else if (target == TextTarget::Url) {
            for (int index = first, next = first; index < end; index = next) {
                const bool isFinished = OriginAt(index) == TextOrigin::Finished;
                for (next = index + 1; next < end && (OriginAt(next) == TextOrigin::Finished) == isFinished;)
                    ++next;
                const std::u16string_view part = stretch.substr(index - first, next - index);
                if (isFinished) {
                    out += part;
                } else {
                    int from = index;
                    for (int at = index; at < next; ++at) {
                        if (m_text[at] == u'.' && IsInDotSegment(*this, at)) {
                            AppendForUrl(out, part.substr(from - index, at - from));
                            out += u"%2E";
                            from = at + 1;
                        }
                    }
                    AppendForUrl(out, part.substr(from - index));
                }
                mark(TextOrigin::Finished);
            }
        } else {
            for (int index = first; index < end; ++index) {
                const int written = out.GetLength();
                const HtmlPlace held = places.empty() ? HtmlPlace{} : places[index];
                const int depth = held.nesting;
                if (const int next = FormsSchemeEnd(*this, places, index, end); next > index) {
                    AppendBreakingScheme(out, IsHtmlAlready(OriginAt(index))
                                                  ? DecodedReferences(stretch.substr(index - first, next - index))
                                                  : CString(stretch.substr(index - first, next - index)));
                    EncodeForHoldingPages(out, written, held);
                    mark(TextOrigin::OutsideMarkup);
                    index = next - 1;
                } else if (const int next = EncodedInAddressEnd(*this, places, index, end); next > index) {
                    AppendForAddress(out, stretch.substr(index - first, next - index));
                    EncodeForHoldingPages(out, written, held);
                    mark(TextOrigin::OutsideMarkup);
                    index = next - 1;
                } else if (target == TextTarget::Html) {
                    AppendForHtml(out, *this, index, places[index]);
                    // What was finished for its page already stands as it is, percent escapes and all.
                    if (depth > 0 && OriginAt(index) != TextOrigin::Finished) {
                        // The two halves of a character are encoded as the one character that they make.
                        if (IsHighSurrogate(m_text[index]) && index + 1 < end && IsLowSurrogate(m_text[index + 1])) {
                            ++index;
                            AppendForHtml(out, *this, index, places[index]);
                        }
                        EncodeForHoldingPages(out, written, held);
                    }
                } else if (target == TextTarget::JsonString)
                    AppendForJson(out, m_text[index]);
                else
                    out.Units().append(m_text[index] == u'\'' ? 2 : 1, m_text[index]);
                mark(escapedOrigin(index, places.empty() ? HtmlPlace{} : places[index]));
            }
        }
    }
    markBreaks(GetLength());
}

CStringArray CMixedText::EscapedInTurn(std::span<const CMixedText> texts)
{
    CMixedText joined;
    for (const CMixedText& text : texts)
        joined.Append(text);
    CStringArray escaped;
    if (joined.IsFinished(TextTarget::Html)) {
        for (const CMixedText& text : texts)
            escaped.push_back(text.Text());
        return escaped;
    }
    std::vector<int> breaks;
    for (size_t index = 0, start = 0; index + 1 < texts.size(); ++index)
        breaks.push_back(static_cast<int>(start += texts[index].GetLength()));
    CString out;
    std::vector<int> offsets;
    joined.EscapeInto(TextTarget::Html, out, nullptr, breaks, &offsets);
    offsets.insert(offsets.begin(), 0);
    offsets.push_back(out.GetLength());
    for (size_t index = 0; index < texts.size(); ++index)
        escaped.push_back(out.Mid(offsets[index], offsets[index + 1] - offsets[index]));
    return escaped;
}

CString CMixedText::EscapedAsAttributes() const
{
    if (IsFinished(TextTarget::Html))
        return m_text;
    // Read alone, the attributes would be element text. They are read in a tag written around them, and the tag,
    // which the escape leaves as it is, is taken off again.
    constexpr std::u16string_view kOpening = u"<p ";
    CMixedText tag{CString(kOpening)};
    tag.Append(*this);
    tag.Append(u">");
    CString out;
    tag.EscapeInto(TextTarget::Html, out, nullptr);
    return out.Mid(CountOf(kOpening), out.GetLength() - CountOf(kOpening) - 1);
}

CString CMixedText::EscapedAsScript() const
{
    return EscapedBetween(u"<script>", u"</script>");
}

CString CMixedText::EscapedBetween(std::u16string_view opening, std::u16string_view closing) const
{
    if (IsFinished(TextTarget::Html))
        return m_text;
    CMixedText block{CString(opening)};
    block.Append(*this);
    block.Append(closing);
    CString out;
    block.EscapeInto(TextTarget::Html, out, nullptr);
    return out.Mid(CountOf(opening), out.GetLength() - CountOf(opening) - CountOf(closing));
}

CMixedText CMixedText::Piped() const
{
    CMixedText piped = *this;
    std::ranges::replace_if(
        piped.m_origins,
        [](TextOrigin origin) { return origin == TextOrigin::Outside || origin == TextOrigin::OutsideJson; },
        TextOrigin::OutsidePiped);
    return piped;
}

CStringArray CMixedText::SplitArguments() const
{
    // Splitting keeps ordinary units in their order, so one stand-in can hold the place of all that are hidden from it.
    constexpr char16_t kStandIn = 0xFFFF;
    CString masked = m_text;
    CString hidden;
    for (int index = 0; index < GetLength(); ++index) {
        if (IsOutside(index) || m_text[index] == kStandIn) {
            hidden += m_text[index];
            masked.SetAt(index, kStandIn);
        }
    }
    CStringArray arguments = SplitProgramArguments(masked);
    int next = 0;
    for (CString& argument : arguments) {
        CString restored;
        for (const char16_t unit : argument) {
            if (unit != kStandIn)
                restored += unit;
            else if (const char16_t was = hidden[next++]; was != kEmptyPlace)
                restored += was;
        }
        argument = std::move(restored);
    }
    return arguments;
}

CString CMixedText::UrlRefusal() const
{
    if (!HasOutsideText())
        return {};
    // Only the author's units delimit the parts: outside text takes no part in where they begin and end.
    const auto authors = [&](int index, std::u16string_view units) {
        return index < GetLength() && !IsOutside(index) && units.find(m_text[index]) != units.npos;
    };
    int schemeEnd = 0;
    while (schemeEnd < GetLength() && !authors(schemeEnd, u":/?#"))
        ++schemeEnd;
    const CString scheme = m_text.Left(schemeEnd);
    const bool hasAuthorsScheme = authors(schemeEnd, u":") && authors(schemeEnd + 1, u"/") &&
                                  authors(schemeEnd + 2, u"/") && schemeEnd > 0 &&
                                  std::none_of(m_origins.begin(), m_origins.begin() + schemeEnd,
                                               [](TextOrigin origin) { return origin != TextOrigin::Author; });
    if (!hasAuthorsScheme)
        return u"The address does not begin with a scheme and a host of the survey's own.";
    const int authorityBegin = schemeEnd + 3;
    int authorityEnd = authorityBegin;
    int hostBegin = authorityBegin;
    for (; authorityEnd < GetLength() && !authors(authorityEnd, u"/?#"); ++authorityEnd) {
        if (authors(authorityEnd, u"@"))
            hostBegin = authorityEnd + 1;
    }
    for (int index = hostBegin; index < authorityEnd; ++index) {
        if (IsOutside(index) && !IsHostUnit(m_text[index]))
            return u"A value inserted into the address's host holds characters that are not allowed there.";
    }
    // The host and port as written must be what curl finds there once the rest is encoded.
    const CurlUrlParts read(Escaped(TextTarget::Url));
    const CString hostAndPort = read.port.IsEmpty() ? read.host : read.host + u":" + read.port;
    if (!EqualsNoCase(read.scheme, scheme) ||
        !EqualsNoCase(hostAndPort, m_text.View().substr(hostBegin, authorityEnd - hostBegin)))
        return u"The address with the values inserted does not have the scheme and host that were written.";
    return {};
}

bool CMixedText::ToSql(const SqlReading& reading, CString& statement, CString& refusal) const
{
    using Kind = NativeSqlSpan::Kind;
    statement.Empty();
    // The author's units with a digit in place of each stretch of outside text: the engine's own reading of it tells
    // where each stretch stands, since no outside unit may take part in that reading.
    CString shape;
    for (int first = 0, end = 0; first < GetLength(); first = end) {
        end = StretchEnd(first);
        shape += IsOutside(first) ? u"0" : m_text.View().substr(first, end - first);
    }
    const std::vector<NativeSqlSpan> spans = FindNativeSqlSpans(shape, reading);

    std::vector<int> placeInStatement(shape.GetLength() + 1);
    auto span = spans.begin();
    for (int first = 0, end = 0, place = 0; first < GetLength(); first = end) {
        end = StretchEnd(first);
        const std::u16string_view stretch = m_text.View().substr(first, end - first);
        if (!IsOutside(first)) {
            for (const char16_t unit : stretch) {
                placeInStatement[place++] = statement.GetLength();
                statement += unit;
            }
            continue;
        }
        placeInStatement[place] = statement.GetLength();
        while (span != spans.end() && span->contentEnd <= place)
            ++span;
        const bool inContent = span != spans.end() && span->contentBegin <= place;
        const Kind kind = inContent ? span->kind : Kind::Comment;
        ++place;
        if (stretch.find(u'\0') != stretch.npos) {
            refusal = u"A value inserted into the statement holds a NUL character.";
            return false;
        }
        if (kind == Kind::EscapedText && EndsInEscape(statement, placeInStatement[span->contentBegin])) {
            refusal = u"A value inserted into the statement follows a backslash that would escape its first character.";
            return false;
        }
        if (kind == Kind::Text || kind == Kind::EscapedText) {
            for (const char16_t unit : stretch)
                statement.Units().append(unit == u'\'' || (unit == u'\\' && kind == Kind::EscapedText) ? 2 : 1, unit);
        } else if (kind == Kind::Bits) {
            // Nothing escapes in bits or bytes, and a doubled quote would end the literal there.
            if (stretch.find_first_not_of(u"0123456789abcdefABCDEF") != stretch.npos) {
                refusal = u"A value inserted into a literal of bits or bytes is not hexadecimal digits.";
                return false;
            }
            statement += stretch;
        } else if (kind == Kind::DollarText || IsSqlNumberList(stretch)) {
            statement += stretch;
        } else {
            refusal = u"A value inserted outside quotes is not a number or a list of numbers.";
            return false;
        }
    }
    placeInStatement[shape.GetLength()] = statement.GetLength();

    // A value that closes its dollar quote, takes an author's backslash with it or starts a comment shows here.
    std::vector<NativeSqlSpan> expected = spans;
    for (NativeSqlSpan& moved : expected) {
        for (int* const place : {&moved.begin, &moved.contentBegin, &moved.contentEnd, &moved.end})
            *place = placeInStatement[*place];
    }
    if (FindNativeSqlSpans(statement, reading) != expected) {
        refusal = u"A value inserted into the statement would end a quoted text, a name or a comment, or start one.";
        return false;
    }
    return true;
}

CString EscapeOutsideText(const CString& text, TextTarget target)
{
    if (target != TextTarget::Url)
        return CMixedText::Outside(text).Escaped(target);
    CString encoded;
    AppendForUrl(encoded, text);
    return encoded;
}

CMixedText MixedTextOf(const CTokenRunValue& value, int32_t locale)
{
    TextOrigins origins;
    CString text = value.GetValueAsString(locale, origins);
    return CMixedText(std::move(text), std::move(origins));
}

void SetMixedValue(CTokenRunValue& value, CMixedText text)
{
    value.SetValue(std::move(text.m_text), std::move(text.m_origins));
}

void SetMixedValues(CTokenRunValue& value, const std::vector<CMixedText>& texts)
{
    CStringArray plain;
    plain.reserve(texts.size());
    for (const CMixedText& text : texts)
        plain.push_back(text.Text());
    value.SetValue(plain);
    for (int index = 0; index < CountOf(texts); ++index) {
        if (texts[index].HasOutsideText())
            value.CreateSubValue(index)->SetValue(texts[index].Text(), texts[index].Origins());
    }
}

CMixedText DoubleAuthorsQuotes(CMixedText text)
{
    text.Replace(u"'", CMixedText(u"''"));
    return text;
}

}  // namespace velto
