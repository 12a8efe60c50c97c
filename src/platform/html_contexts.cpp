#include "platform/html_contexts.h"

#include <algorithm>

#include "platform/encoding.h"
#include "platform/string.h"

namespace velto {

namespace {

enum class State : uint8_t {
    Data,
    TagOpen,     ///< After "<".
    EndTagOpen,  ///< After "</".
    TagName,
    BeforeAttributeName,
    AttributeName,
    AfterAttributeName,
    BeforeValue,
    DoubleQuotedValue,
    SingleQuotedValue,
    UnquotedValue,
    Comment,       ///< <!-- up to -->
    BogusComment,  ///< <! or <? or </ and no letter, up to >
    RawText,       ///< A script or style block, a title or a text area, up to its end tag.
    Cdata,         ///< <![CDATA[ up to ]]>, in an SVG or MathML element.
};

/// Where an element stands: in HTML, or in one of the two kinds of foreign content that a page may hold.
enum class Space : uint8_t { Html, Svg, MathMl };

/// An element open inside an SVG or MathML element, itself or another.
struct ElementOpen {
    CString name;
    Space space = Space::Html;
    /// An element whose start tags and text are read as HTML reads them: an SVG title, desc or foreignObject, a MathML
    /// annotation of HTML (`isHtmlPoint`) or a MathML token (`isTextPoint`), inside which only mglyph and malignmark
    /// stay MathML.
    bool isHtmlPoint = false;
    bool isTextPoint = false;

    bool IsForeignContent() const { return space != Space::Html && !isHtmlPoint && !isTextPoint; }
};

/// The start tags that end every SVG and MathML element open up to HTML, and are read as HTML.
bool LeavesForeignContent(const CString& tag)
{
    constexpr std::u16string_view kTags[] = {
        u"b",     u"big",   u"blockquote", u"body",   u"br",   u"center", u"code",  u"dd", u"div",  u"dl",   u"dt",
        u"em",    u"embed", u"h1",         u"h2",     u"h3",   u"h4",     u"h5",    u"h6", u"head", u"hr",   u"i",
        u"img",   u"li",    u"listing",    u"menu",   u"meta", u"nobr",   u"ol",    u"p",  u"pre",  u"ruby", u"s",
        u"small", u"span",  u"strong",     u"strike", u"sub",  u"sup",    u"table", u"tt", u"u",    u"ul",   u"var"};
    return std::ranges::find(kTags, tag.View()) != std::end(kTags);
}

/// HTML elements that have no content, and so no end tag.
bool IsVoidElement(const CString& tag)
{
    constexpr std::u16string_view kTags[] = {u"area",  u"base",  u"basefont", u"bgsound", u"br",    u"col",
                                             u"embed", u"frame", u"hr",       u"img",     u"input", u"keygen",
                                             u"link",  u"meta",  u"param",    u"source",  u"track", u"wbr"};
    return std::ranges::find(kTags, tag.View()) != std::end(kTags);
}

constexpr bool IsTagSpace(char16_t unit)
{
    return unit == u' ' || unit == u'\t' || unit == u'\n' || unit == u'\f' || unit == u'\r';
}

/// The named references of the ASCII characters and of the no-break space, by name, which is read in its case.
constexpr std::pair<std::u16string_view, char16_t> kNamedReferences[] = {
    {u"Tab", u'\t'},         {u"NewLine", u'\n'}, {u"excl", u'!'},   {u"quot", u'"'},   {u"QUOT", u'"'},
    {u"num", u'#'},          {u"dollar", u'$'},   {u"percnt", u'%'}, {u"amp", u'&'},    {u"AMP", u'&'},
    {u"apos", u'\''},        {u"lpar", u'('},     {u"rpar", u')'},   {u"ast", u'*'},    {u"midast", u'*'},
    {u"plus", u'+'},         {u"comma", u','},    {u"period", u'.'}, {u"sol", u'/'},    {u"colon", u':'},
    {u"semi", u';'},         {u"lt", u'<'},       {u"LT", u'<'},     {u"equals", u'='}, {u"gt", u'>'},
    {u"GT", u'>'},           {u"quest", u'?'},    {u"commat", u'@'}, {u"lsqb", u'['},   {u"lbrack", u'['},
    {u"bsol", u'\\'},        {u"rsqb", u']'},     {u"rbrack", u']'}, {u"Hat", u'^'},    {u"lowbar", u'_'},
    {u"UnderBar", u'_'},     {u"grave", u'`'},    {u"lcub", u'{'},   {u"lbrace", u'{'}, {u"verbar", u'|'},
    {u"vert", u'|'},         {u"rcub", u'}'},     {u"rbrace", u'}'}, {u"nbsp", 0xA0},   {u"DiacriticalGrave", u'`'},
    {u"VerticalLine", u'|'},
};

/// The value of a hexadecimal digit, or -1.
int HexValue(char16_t unit)
{
    if (IsAsciiDigit(unit))
        return unit - u'0';
    const char16_t lower = ToLower(unit);
    return lower >= u'a' && lower <= u'f' ? lower - u'a' + 10 : -1;
}

/// Attributes whose value a browser reads as an address.
constexpr std::u16string_view kUrlAttributes[] = {u"href",   u"src",        u"action", u"formaction", u"cite",
                                                  u"poster", u"background", u"data",   u"srcset",     u"xlink:href"};

HtmlContext ValueContext(const CString& attribute)
{
    if (attribute.Contains(kHtmlStandIn))
        return HtmlContext::Script;
    if (attribute.View().starts_with(u"on"))
        return HtmlContext::Script;
    if (attribute == u"style")
        return HtmlContext::Style;
    if (std::ranges::find(kUrlAttributes, attribute.View()) != std::end(kUrlAttributes))
        return HtmlContext::Url;
    return HtmlContext::Text;
}

/// What a block's content is read as, once its start tag ends.
HtmlContext BlockContext(const CString& tag)
{
    if (tag == u"script")
        return HtmlContext::Script;
    if (tag == u"style")
        return HtmlContext::Style;
    return HtmlContext::Text;
}

bool HasRawContent(const CString& tag)
{
    constexpr std::u16string_view kRawTags[] = {u"script", u"style",  u"title",   u"textarea",
                                                u"xmp",    u"iframe", u"noembed", u"noframes"};
    return std::ranges::find(kRawTags, tag.View()) != std::end(kRawTags);
}

/// The scheme that an address names, as a browser reads it: the blanks and controls before it are dropped, tabs and
/// line breaks anywhere in it, and its character references are decoded. Outside text may stand among its units.
struct Scheme {
    size_t end = std::u16string_view::npos;  ///< Just after its colon; npos when the address names no scheme.
    bool hasStandIn = false;
    CString name;  ///< In lower case.
};

Scheme ReadScheme(std::u16string_view value)
{
    Scheme scheme;
    bool isLeading = true;
    for (size_t at = 0; at < value.size();) {
        char32_t unit = value[at];
        size_t length = 1;
        if (unit == u'&') {
            if (const size_t reference = ReadCharacterReference(value, at, unit); reference > 0)
                length = reference;
        }
        at += length;
        if (length == 1 && value[at - 1] == kHtmlStandIn) {
            scheme.hasStandIn = true;
            scheme.name += u'?';
            isLeading = false;
            continue;
        }
        if ((isLeading && unit <= u' ') || unit == u'\t' || unit == u'\n' || unit == u'\r')
            continue;
        isLeading = false;
        if (unit == u':') {
            if (!scheme.name.IsEmpty())
                scheme.end = at;
            return scheme;
        }
        const bool isSchemeUnit =
            unit < 0x80 && (IsAsciiLetter(static_cast<char16_t>(unit)) ||
                            (!scheme.name.IsEmpty() && (IsAsciiDigit(static_cast<char16_t>(unit)) || unit == u'+' ||
                                                        unit == u'-' || unit == u'.')));
        if (!isSchemeUnit)
            return {};
        scheme.name += ToLower(static_cast<char16_t>(unit));
    }
    return {};
}

/// Whether the media type of a data address, what follows "data:" up to its comma, makes it a page of markup.
bool HoldsMarkup(std::u16string_view type)
{
    CString essence = Trimmed(CString(type.substr(0, type.find(u';'))));
    essence.MakeLower();
    return essence == u"text/html" || essence.View().ends_with(u"xml");
}

/// Whether the media type of a data address ends in ";base64", as a browser reads it.
bool IsBase64(std::u16string_view type)
{
    CString rest = CString(type);
    rest.TrimRight();
    if (rest.GetLength() < 6 || !EqualsNoCase(rest.View().substr(rest.GetLength() - 6), u"base64"))
        return false;
    CString before = rest.Left(rest.GetLength() - 6);
    before.TrimRight(u' ');
    return before.View().ends_with(u';');
}

/// Where the address begins in the value of a refresh, "5; url='next'" say, as a browser reads it; npos when the value
/// has no delay in front and so refreshes nothing. The delay may also stand alone before the address, without "url=".
size_t RefreshAddressStart(std::u16string_view value)
{
    size_t at = 0;
    const auto skipBlanks = [&] {
        while (at < value.size() && IsTagSpace(value[at]))
            ++at;
    };
    const auto isLetter = [&](size_t index, char16_t lower) {
        return index < value.size() && ToLower(value[index]) == lower;
    };
    skipBlanks();
    if (at == value.size() || !(IsAsciiDigit(value[at]) || value[at] == u'.'))
        return std::u16string_view::npos;
    while (at < value.size() && (IsAsciiDigit(value[at]) || value[at] == u'.'))
        ++at;
    if (at < value.size() && !IsTagSpace(value[at]) && value[at] != u';' && value[at] != u',')
        return std::u16string_view::npos;
    skipBlanks();
    if (at < value.size() && (value[at] == u';' || value[at] == u','))
        ++at;
    skipBlanks();
    if (isLetter(at, u'u') && isLetter(at + 1, u'r') && isLetter(at + 2, u'l')) {
        const size_t address = at;
        at += 3;
        skipBlanks();
        if (at < value.size() && value[at] == u'=') {
            ++at;
            skipBlanks();
        } else {
            at = address;
        }
    }
    if (at < value.size() && (value[at] == u'\'' || value[at] == u'"'))
        ++at;
    return at;
}

/// The value of the first attribute of the tag whose name begins at `tagStart` that has the name, in any case and
/// quoting, wherever it stands among the others; false when the tag has none.
bool FindTagAttribute(std::u16string_view markup, size_t tagStart, std::u16string_view sought,
                      std::u16string_view& value)
{
    size_t at = tagStart;
    while (at < markup.size() && !IsTagSpace(markup[at]) && markup[at] != u'/' && markup[at] != u'>')
        ++at;
    while (at < markup.size() && markup[at] != u'>') {
        if (IsTagSpace(markup[at]) || markup[at] == u'/') {
            ++at;
            continue;
        }
        const size_t nameStart = at;
        ++at;  // A name may begin with "=".
        while (at < markup.size() && !IsTagSpace(markup[at]) && markup[at] != u'/' && markup[at] != u'>' &&
               markup[at] != u'=')
            ++at;
        const std::u16string_view name = markup.substr(nameStart, at - nameStart);
        while (at < markup.size() && IsTagSpace(markup[at]))
            ++at;
        value = {};
        if (at < markup.size() && markup[at] == u'=') {
            ++at;
            while (at < markup.size() && IsTagSpace(markup[at]))
                ++at;
            if (at < markup.size() && (markup[at] == u'"' || markup[at] == u'\'')) {
                const size_t close = markup.find(markup[at], at + 1);
                const size_t end = close == std::u16string_view::npos ? markup.size() : close;
                value = markup.substr(at + 1, end - at - 1);
                at = end + 1;
            } else {
                const size_t valueStart = at;
                while (at < markup.size() && !IsTagSpace(markup[at]) && markup[at] != u'>')
                    ++at;
                value = markup.substr(valueStart, at - valueStart);
            }
        }
        if (EqualsNoCase(name, sought))
            return true;
    }
    return false;
}

/// Whether the meta tag whose name begins at `tagStart` refreshes the page, by the first http-equiv attribute among
/// its attributes. A value that outside text fills, or that a reference may spell, is taken to refresh: the address
/// is then percent-encoded as any refresh's is.
bool MetaRefreshes(std::u16string_view markup, size_t tagStart)
{
    std::u16string_view value;
    return FindTagAttribute(markup, tagStart, u"http-equiv", value) &&
           (EqualsNoCase(value, u"refresh") || value.find(kHtmlStandIn) != value.npos ||
            value.find(u'&') != value.npos);
}

/// Whether an attribute of the tag whose name begins at `tagStart` holds what an animation sets a link's address to:
/// from, to, by or values, where the tag's attributeName names href. A name that outside text fills, or that a
/// reference may spell, is taken to name it.
bool AnimatesAddress(std::u16string_view markup, size_t tagStart, const CString& attribute)
{
    if (attribute != u"from" && attribute != u"to" && attribute != u"by" && attribute != u"values")
        return false;
    std::u16string_view name;
    if (!FindTagAttribute(markup, tagStart, u"attributename", name))
        return false;
    if (name.find(kHtmlStandIn) != name.npos || name.find(u'&') != name.npos)
        return true;
    const std::u16string_view trimmed = TrimmedView(name);
    return EqualsNoCase(trimmed, u"href") || EqualsNoCase(trimmed, u"xlink:href");
}

/// How many pages, each held in another, are read at most; the layers of a place fit in a byte.
constexpr uint8_t kMaxNesting = 8;

class Reader {
public:
    /// `scripting`: as a browser that runs scripts reads the markup, which takes the content of a noscript element for
    /// raw text.
    Reader(std::u16string_view markup, bool scripting) : m_markup(markup), m_scripting(scripting)
    {
        m_places.resize(markup.size());
    }

    std::vector<HtmlPlace> Read() &&
    {
        while (m_next < m_markup.size())
            Step(m_markup[m_next]);
        return std::move(m_places);
    }

    void TakeAsEscaped(const std::vector<bool>* escaped) { m_escaped = escaped; }

private:
    void Mark(HtmlPlace place) { m_places[m_next] = place; }
    void Take(HtmlPlace place = {})
    {
        Mark(place);
        ++m_next;
    }
    bool IsEscaped(size_t at) const { return m_escaped && (*m_escaped)[at]; }
    bool At(std::u16string_view text) const
    {
        return m_markup.size() - m_next >= text.size() && EqualsNoCase(m_markup.substr(m_next, text.size()), text);
    }

    /// `isSelfClosing`: the tag ends in "/>", which closes an SVG or MathML element at once, though no HTML one.
    void EndTag(bool isSelfClosing)
    {
        m_state = State::Data;
        m_inOutsideTag = false;
        if (m_isEndTag)
            return CloseElement();
        if (!OpenElement(isSelfClosing))
            return;
        if (HasRawContent(m_tag) || (m_scripting && m_tag == u"noscript")) {
            m_state = State::RawText;
            m_rawTag = m_tag;
            m_script = Script::Plain;
            m_dashes = 0;
        }
    }

    /// Reads a start tag as the HTML parser does, for the elements open since the first SVG or MathML one: whether
    /// the tag is read as HTML reads it, or as an element of foreign content, whose content is markup whatever its
    /// name. Only what decides that is kept: HTML elements open in an HTML point of foreign content, and no tree.
    bool OpenElement(bool isSelfClosing)
    {
        if (!m_open.empty() && IsForeignFor(m_tag)) {
            if (!LeavesForeignContent(m_tag) && !(m_tag == u"font" && HasFontAttribute())) {
                if (!isSelfClosing)
                    m_open.push_back(Foreign(m_open.back().space));
                return false;
            }
            while (!m_open.empty() && m_open.back().IsForeignContent())
                m_open.pop_back();
        }
        if (m_tag == u"svg" || m_tag == u"math") {
            if (!isSelfClosing)
                m_open.push_back(Foreign(m_tag == u"svg" ? Space::Svg : Space::MathMl));
            return false;
        }
        if (!m_open.empty() && !IsVoidElement(m_tag))
            m_open.push_back({m_tag});
        return true;
    }

    /// Whether a start tag is read by the rules of foreign content, as an element of the one that is open.
    bool IsForeignFor(const CString& tag) const
    {
        const ElementOpen& open = m_open.back();
        if (open.space == Space::Html || open.isHtmlPoint)
            return false;
        if (open.isTextPoint)
            return tag == u"mglyph" || tag == u"malignmark";
        return !(open.space == Space::MathMl && open.name == u"annotation-xml" && tag == u"svg");
    }

    bool HasFontAttribute() const
    {
        std::u16string_view value;
        return std::ranges::any_of(
            std::initializer_list<std::u16string_view>{u"color", u"face", u"size"},
            [&](std::u16string_view name) { return FindTagAttribute(m_markup, m_tagStart, name, value); });
    }

    /// The element of foreign content that the start tag being read opens.
    ElementOpen Foreign(Space space) const
    {
        ElementOpen element{m_tag, space};
        if (space == Space::Svg) {
            element.isHtmlPoint = m_tag == u"foreignobject" || m_tag == u"desc" || m_tag == u"title";
        } else {
            constexpr std::u16string_view kTokens[] = {u"mi", u"mo", u"mn", u"ms", u"mtext"};
            element.isTextPoint = std::ranges::find(kTokens, m_tag.View()) != std::end(kTokens);
            // An encoding that outside text fills is not taken to be HTML: read as foreign content, the annotation's
            // content is markup, which a raw text element would not be.
            std::u16string_view encoding;
            element.isHtmlPoint =
                m_tag == u"annotation-xml" && FindTagAttribute(m_markup, m_tagStart, u"encoding", encoding) &&
                (EqualsNoCase(encoding, u"text/html") || EqualsNoCase(encoding, u"application/xhtml+xml"));
        }
        return element;
    }

    /// An end tag closes the innermost open element of its name, and "</p>" and "</br>" in foreign content close all
    /// of it up to HTML.
    void CloseElement()
    {
        if (m_open.empty())
            return;
        if ((m_tag == u"p" || m_tag == u"br") && m_open.back().IsForeignContent()) {
            while (!m_open.empty() && m_open.back().IsForeignContent())
                m_open.pop_back();
            return;
        }
        for (size_t at = m_open.size(); at-- > 0;) {
            if (m_open[at].name == m_tag)
                return m_open.resize(at);
        }
    }

    /// The place of text in the element that is open: a script or a style element of foreign content is code, as its
    /// HTML namesake is, and references are decoded in it before it runs, except in a CDATA section.
    HtmlPlace TextPlace(bool decodesReferences = true) const
    {
        if (m_open.empty() || m_open.back().space == Space::Html)
            return {};
        if (m_open.back().name == u"script")
            return {.context = HtmlContext::Script, .isValue = decodesReferences};
        if (m_open.back().name == u"style")
            return {.context = HtmlContext::Style, .isValue = decodesReferences};
        return {};
    }

    HtmlPlace ValuePlace(bool isUnquoted)
    {
        // A frame's page is the author's own content, and outside text in it lands where it stands in that page.
        if (m_isDocument && m_next - m_dataStart < m_dataPlaces.size())
            return m_dataPlaces[m_next - m_dataStart];
        if (m_itemStart != std::u16string_view::npos)
            BeginListItem();
        const size_t valueStart = m_itemStart != std::u16string_view::npos ? m_itemStart : m_valueStart;
        HtmlPlace place{m_valueContext, isUnquoted, valueStart == m_next, true};
        place.inList = m_itemStart != std::u16string_view::npos;
        size_t addressStart = valueStart;
        // The content of a meta tag that refreshes the page to an address holds that address after its delay.
        if (m_addressStart != std::u16string_view::npos && m_next >= m_addressStart) {
            place = {HtmlContext::Url, isUnquoted, m_addressStart == m_next, true};
            addressStart = m_addressStart;
        }
        if (place.context != HtmlContext::Url || m_scheme.end == std::u16string_view::npos)
            return place;
        if (m_next < addressStart + m_scheme.end) {
            place.inScheme = m_scheme.hasStandIn;
            return place;
        }
        if (m_scheme.hasStandIn || addressStart != valueStart)
            return place;
        // What an address of the javascript scheme holds after its scheme is a script, as an event handler is.
        if (m_scheme.name == u"javascript")
            return {.context = HtmlContext::Script, .isUnquoted = isUnquoted, .isValue = true, .inList = place.inList};
        // A data address is the author's own content, and outside text in it lands in what the content is.
        if (m_next >= m_dataStart && m_next - m_dataStart < m_dataPlaces.size())
            return m_dataPlaces[m_next - m_dataStart];
        return place;
    }

    /// The end of the attribute's value that begins at `start`, in the quote that `quote` is, or none, where outside
    /// text that is HTML already ends nothing.
    size_t ValueEnd(size_t start, char16_t quote) const
    {
        size_t end = start;
        while (
            end < m_markup.size() &&
            (quote ? m_markup[end] != quote : IsEscaped(end) || (!IsTagSpace(m_markup[end]) && m_markup[end] != u'>')))
            ++end;
        return end;
    }

    /// In a list of addresses, an address begins after each ";" of the author's and the blanks after it.
    void BeginListItem()
    {
        if (m_next <= m_itemStart || m_markup[m_next - 1] != u';' || IsEscaped(m_next - 1))
            return;
        size_t at = m_next;
        while (at < m_valueEnd && IsTagSpace(m_markup[at]))
            ++at;
        m_itemStart = at;
        ReadSchemeAt(at, m_valueEnd);
    }

    /// The scheme of the address that begins at `start`.
    void ReadSchemeAt(size_t start, size_t end)
    {
        m_scheme = ReadScheme(m_markup.substr(start, end - start));
        // Outside text that is HTML already is text of the respondent's as well, which may help to form the scheme.
        for (size_t at = start; m_escaped && m_scheme.end != std::u16string_view::npos && at < start + m_scheme.end &&
                                at < m_markup.size();
             ++at)
            m_scheme.hasStandIn = m_scheme.hasStandIn || IsEscaped(at);
    }

    void BeginValue(size_t start, char16_t quote)
    {
        m_valueStart = start;
        m_itemStart = std::u16string_view::npos;
        m_valueContext = ValueContext(m_attribute);
        if (m_valueContext == HtmlContext::Text && !m_isEndTag && AnimatesAddress(m_markup, m_tagStart, m_attribute)) {
            m_valueContext = HtmlContext::Url;
            if (m_attribute == u"values") {
                m_itemStart = start;
                m_valueEnd = ValueEnd(start, quote);
            }
        }
        m_addressStart = std::u16string_view::npos;
        m_scheme = {};
        m_dataStart = std::u16string_view::npos;
        m_dataPlaces.clear();
        m_isDocument = false;
        if (!m_isEndTag && m_tag == u"iframe" && m_attribute == u"srcdoc") {
            m_isDocument = true;
            m_dataStart = start;
            return ReadHeldPage(start, ValueEnd(start, quote), true);
        }
        if (!m_isEndTag && m_tag == u"meta" && m_attribute == u"content" && MetaRefreshes(m_markup, m_tagStart)) {
            const size_t address = RefreshAddressStart(m_markup.substr(start));
            if (address != std::u16string_view::npos)
                m_addressStart = start + address;
        }
        const size_t addressStart = m_addressStart != std::u16string_view::npos ? m_addressStart : start;
        if (addressStart == start && m_valueContext != HtmlContext::Url)
            return;
        const size_t end = ValueEnd(start, quote);
        ReadSchemeAt(addressStart, end);
        if (m_scheme.name == u"data" && !m_scheme.hasStandIn && addressStart == start)
            ReadDataContent(start + m_scheme.end, end);
    }

    /// The places of the content of a data address, whose media type begins at `start`: after its comma, a page of
    /// markup is read as the page that it is once the value's references and the address's percent escapes are
    /// decoded; in base64 no escape keeps outside text as text.
    void ReadDataContent(size_t start, size_t end)
    {
        // The media type ends at the address's first comma, read with the value's references decoded and without the
        // tabs and line breaks that a browser drops from an address wherever they stand; a fragment holds none.
        CString type;
        size_t at = start;
        for (;;) {
            if (at >= end)
                return;
            char32_t unit = m_markup[at];
            size_t length = 1;
            if (unit == u'&' && !IsEscaped(at)) {
                if (const size_t reference = ReadCharacterReference(m_markup.substr(0, end), at, unit); reference)
                    length = reference;
            }
            if (unit == u'#' && !IsEscaped(at))
                return;
            at += length;
            if (unit == u',')
                break;
            if (unit != u'\t' && unit != u'\n' && unit != u'\r')
                AppendCodePoint(type, unit);
        }
        m_dataStart = at;
        const bool isMarkup = HoldsMarkup(type.View()) || type.Find(kHtmlStandIn) >= 0;
        if (!isMarkup)
            return;
        if (IsBase64(type.View())) {
            m_dataPlaces.assign(end - m_dataStart, {.context = HtmlContext::Base64,
                                                    .isValue = true,
                                                    .nesting = static_cast<uint8_t>(m_nesting + 1),
                                                    .referenceLayers = m_referenceLayers});
            return;
        }
        ReadHeldPage(m_dataStart, end, false);
    }

    /// The places of the page that the value holds from `start` to `end`: its references decoded, and then, in a data
    /// address, its percent escapes, give the page that is read; each unit of the value is read where the character of
    /// the page that it makes stands.
    void ReadHeldPage(size_t start, size_t end, bool isDocument)
    {
        const uint8_t nesting = static_cast<uint8_t>(m_nesting + 1);
        const uint8_t layers = static_cast<uint8_t>(m_referenceLayers | (isDocument ? 1u << m_nesting : 0u));
        // Pages held that deep are not read: outside text there is percent-encoded whole, which keeps it text in any
        // of them.
        if (nesting >= kMaxNesting) {
            m_dataPlaces.assign(
                end - start,
                {.context = HtmlContext::Base64, .isValue = true, .nesting = nesting, .referenceLayers = layers});
            return;
        }
        // The value's references are decoded first; an address's fragment is no part of the content, and its tabs and
        // line breaks none of either.
        std::vector<std::pair<char32_t, size_t>> address;  // Each character with the unit of the value that begins it.
        size_t at = start;
        while (at < end) {
            char32_t unit = m_markup[at];
            size_t length = 1;
            // Outside text that is HTML already is encoded again for the value, and so reads in the page held as it
            // reads here.
            if (unit == u'&' && !IsEscaped(at)) {
                if (const size_t reference = ReadCharacterReference(m_markup.substr(0, end), at, unit); reference)
                    length = reference;
            }
            if (unit == u'#' && !isDocument && !IsEscaped(at))
                break;
            if (isDocument || (unit != u'\t' && unit != u'\n' && unit != u'\r'))
                address.emplace_back(unit, at);
            at += length;
        }
        if (address.empty())
            return;
        const auto hex = [&](size_t index) {
            return index < address.size() && address[index].first < 0x80
                       ? HexValue(static_cast<char16_t>(address[index].first))
                       : -1;
        };
        // Then an address's percent escapes, to the content as the page holds it. A byte of a longer character, or a
        // character beyond the first plane, changes no state of the reader.
        CString content;
        std::vector<int> made(at - start);
        for (size_t index = 0; index < address.size();) {
            char32_t unit = address[index].first;
            size_t count = 1;
            if (!isDocument && unit == u'%' && !IsEscaped(address[index].second) && hex(index + 1) >= 0 &&
                hex(index + 2) >= 0) {
                unit = static_cast<char32_t>(hex(index + 1) * 16 + hex(index + 2));
                count = 3;
            }
            content += unit >= 0x80 && (count == 3 || unit > 0xFFFF) ? u'x' : static_cast<char16_t>(unit);
            const size_t last = index + count < address.size() ? address[index + count].second : at;
            std::fill(made.begin() + (address[index].second - start), made.begin() + (last - start),
                      content.GetLength() - 1);
            index += count;
        }
        Reader inner(content.View(), m_scripting);
        inner.m_nesting = nesting;
        inner.m_referenceLayers = layers;
        // Outside text that is HTML already stays so in the page held.
        std::vector<bool> escaped;
        if (m_escaped) {
            escaped.resize(content.GetLength());
            for (size_t unit = 0; unit < made.size(); ++unit)
                escaped[made[unit]] = escaped[made[unit]] || IsEscaped(start + unit);
            inner.TakeAsEscaped(&escaped);
        }
        const std::vector<HtmlPlace> places = std::move(inner).Read();
        m_dataPlaces.reserve(made.size());
        for (const int unit : made) {
            HtmlPlace place = places[unit];
            if (place.nesting < nesting) {
                place.nesting = nesting;
                place.referenceLayers = layers;
            }
            m_dataPlaces.push_back(place);
        }
    }

    void Step(char16_t unit)
    {
        HtmlPlace tag{HtmlContext::Tag};
        tag.inOutsideTag = m_inOutsideTag;
        // Outside text that is HTML already was made for text, and in the author's tag it is the respondent's, as raw
        // outside text is: it ends no name and begins no value, and so adds no attribute. A tag that it begins itself
        // is the markup that a script wrote as it is, as the author asked.
        if (IsEscaped(m_next) && !m_inOutsideTag &&
            (m_state == State::TagName || m_state == State::BeforeAttributeName || m_state == State::AttributeName ||
             m_state == State::AfterAttributeName))
            unit = kHtmlStandIn;
        switch (m_state) {
        case State::Data:
            Take(TextPlace());
            if (unit == u'<')
                m_state = State::TagOpen;
            return;
        case State::TagOpen:
            if (IsEscaped(m_next) && !IsEscaped(m_next - 1)) {
                m_state = State::Data;
            } else if (constexpr std::u16string_view kCdata = u"![CDATA[";
                       unit == u'!' && !m_open.empty() && m_open.back().space != Space::Html &&
                       m_markup.substr(m_next).starts_with(kCdata)) {
                // Only inside an SVG or MathML element, and in capitals, does this begin a CDATA section.
                std::fill_n(m_places.begin() + m_next, kCdata.size(), tag);
                m_next += kCdata.size();
                m_state = State::Cdata;
            } else if (unit == u'!' && At(u"!--")) {
                m_next += 3;
                std::fill_n(m_places.begin() + m_next - 3, 3, tag);
                m_state = State::Comment;
                // "<!-->" and "<!--->" are comments that end there.
                for (const std::u16string_view end : {u">", u"->"}) {
                    if (At(end)) {
                        std::fill_n(m_places.begin() + m_next, end.size(), tag);
                        m_next += end.size();
                        m_state = State::Data;
                        break;
                    }
                }
            } else if (unit == u'!' || unit == u'?') {
                Take(tag);
                m_state = State::BogusComment;
            } else if (unit == u'/') {
                Take(tag);
                m_state = State::EndTagOpen;
            } else if (IsAsciiLetter(unit)) {
                BeginTag(false);
            } else {
                m_places[m_next] = unit == kHtmlStandIn ? tag : TextPlace();
                m_state = State::Data;
                if (unit == kHtmlStandIn)
                    ++m_next;
            }
            return;
        case State::EndTagOpen:
            if (IsEscaped(m_next) && !IsEscaped(m_next - 1)) {
                Take({HtmlContext::Tag});
                m_state = State::BogusComment;
            } else if (IsAsciiLetter(unit)) {
                BeginTag(true);
            } else if (unit == u'>') {
                Take(tag);
                m_state = State::Data;
            } else {
                if (unit == kHtmlStandIn)
                    Take(tag);
                m_state = State::BogusComment;
            }
            return;
        case State::TagName:
            if (IsTagSpace(unit) || unit == u'/') {
                m_state = State::BeforeAttributeName;
            } else if (unit == u'>') {
                Take(tag);
                return EndTag(IsSelfClosing());
            } else {
                m_tag += ToLower(unit);
            }
            Take(tag);
            return;
        case State::BeforeAttributeName:
            if (unit == u'>') {
                Take(tag);
                return EndTag(IsSelfClosing());
            }
            if (IsTagSpace(unit) || unit == u'/')
                return Take(tag);
            m_attribute.Empty();
            m_state = State::AttributeName;
            return;
        case State::AttributeName:
            if (IsTagSpace(unit) || unit == u'/' || unit == u'>') {
                m_state = State::AfterAttributeName;
                return;
            }
            Take(tag);
            if (unit == u'=') {
                if (m_attribute.IsEmpty()) {
                    m_attribute += unit;
                    return;
                }
                m_state = State::BeforeValue;
                return;
            }
            m_attribute += ToLower(unit);
            return;
        case State::AfterAttributeName:
            if (unit == u'=') {
                Take(tag);
                m_state = State::BeforeValue;
            } else if (unit == u'>') {
                Take(tag);
                EndTag(IsSelfClosing());
            } else if (IsTagSpace(unit) || unit == u'/') {
                Take(tag);
            } else {
                m_attribute.Empty();
                m_state = State::AttributeName;
            }
            return;
        case State::BeforeValue:
            if (IsEscaped(m_next)) {
                BeginValue(m_next, 0);
                m_state = State::UnquotedValue;
                return;
            }
            if (IsTagSpace(unit))
                return Take(tag);
            if (unit == u'"') {
                m_state = State::DoubleQuotedValue;
            } else if (unit == u'\'') {
                m_state = State::SingleQuotedValue;
            } else if (unit == u'>') {
                Take(tag);
                return EndTag(IsSelfClosing());
            } else {
                BeginValue(m_next, 0);
                m_state = State::UnquotedValue;
                return;
            }
            BeginValue(m_next + 1, unit);
            return Take(tag);
        case State::DoubleQuotedValue:
        case State::SingleQuotedValue:
            // In a handler or a style, outside text that is HTML already is written with the escapes of a string or
            // with references, which end no value.
            if (const HtmlContext held = ValuePlace(false).context;
                IsEscaped(m_next) && (held == HtmlContext::Script || held == HtmlContext::Style))
                return Take(ValuePlace(false));
            if (unit == (m_state == State::DoubleQuotedValue ? u'"' : u'\'')) {
                Take(tag);
                m_state = State::BeforeAttributeName;
                return;
            }
            return Take(ValuePlace(false));
        case State::UnquotedValue:
            if (IsEscaped(m_next)) {
                Take(ValuePlace(true));
            } else if (IsTagSpace(unit)) {
                Take(tag);
                m_state = State::BeforeAttributeName;
            } else if (unit == u'>') {
                Take(tag);
                EndTag(false);
            } else {
                Take(ValuePlace(true));
            }
            return;
        case State::Comment:
            // A browser also ends a comment at "--!>".
            for (const std::u16string_view end : {u"-->", u"--!>"}) {
                if (At(end)) {
                    std::fill_n(m_places.begin() + m_next, end.size(), HtmlPlace{});
                    m_next += end.size();
                    m_state = State::Data;
                    return;
                }
            }
            return Take();
        case State::BogusComment:
            Take();
            if (unit == u'>')
                m_state = State::Data;
            return;
        case State::Cdata:
            if (At(u"]]>")) {
                std::fill_n(m_places.begin() + m_next, 3, tag);
                m_next += 3;
                m_state = State::Data;
                return;
            }
            return Take(TextPlace(false));
        case State::RawText: {
            const HtmlPlace content{.context = BlockContext(m_rawTag), .inNoscript = m_rawTag == u"noscript"};
            // Outside text that is HTML already is text to a script or a style sheet, and is written there with the
            // escapes of a string: it neither ends the block nor begins or ends a stretch of it.
            if ((content.context == HtmlContext::Script || content.context == HtmlContext::Style) &&
                IsEscaped(m_next)) {
                m_dashes = 0;
                return Take(content);
            }
            if (m_rawTag == u"script" && StepInScript())
                return;
            const size_t after = m_next + 2 + m_rawTag.GetLength();
            if (m_script != Script::DoubleEscaped && At(u"</") && after <= m_markup.size() &&
                !IsHeldOpening(m_next + 2) &&
                EqualsNoCase(m_markup.substr(m_next + 2, m_rawTag.GetLength()), m_rawTag.View()) &&
                (after == m_markup.size() || IsTagSpace(m_markup[after]) || m_markup[after] == u'/' ||
                 m_markup[after] == u'>')) {
                Take(tag);
                BeginTag(true);
                return;
            }
            return Take(content);
        }
        }
    }

    /// Whether the tag that ended at the unit before ends in "/>", read where a value without quotes does not hold the
    /// "/".
    bool IsSelfClosing() const { return m_next >= 2 && m_markup[m_next - 2] == u'/' && !IsEscaped(m_next - 2); }

    /// Whether the name of a tag that begins at `name`, after "<" or "</", begins no tag for a browser, since the page
    /// writes the first unit of outside text that is HTML already after the author's opening as a reference, in a
    /// block as in element text.
    bool IsHeldOpening(size_t name) const { return name < m_markup.size() && IsEscaped(name) && !IsEscaped(name - 1); }

    /// Whether "script" follows at `at`, and then a blank, "/" or ">".
    bool IsScriptTagAt(size_t at) const
    {
        constexpr std::u16string_view kName = u"script";
        const size_t after = at + kName.size();
        return after < m_markup.size() && EqualsNoCase(m_markup.substr(at, kName.size()), kName) &&
               (IsTagSpace(m_markup[after]) || m_markup[after] == u'/' || m_markup[after] == u'>');
    }

    /// Inside a script block, "<!--" begins an escaped stretch, which "-->" ends, and in which "<script" begins a
    /// stretch that its own "</script" ends rather than the block: a browser ends the block only at an end tag outside
    /// the latter. Whether the unit was taken here, as a unit of script that changes the stretch that it stands in.
    bool StepInScript()
    {
        const HtmlPlace script{HtmlContext::Script};
        const char16_t unit = m_markup[m_next];
        if (m_script == Script::Plain) {
            if (!At(u"<!--"))
                return false;
            std::fill_n(m_places.begin() + m_next, 4, script);
            m_next += 4;
            m_script = Script::Escaped;
            m_dashes = 2;
            return true;
        }
        if (unit == u'-' || (unit == u'>' && m_dashes >= 2)) {
            m_dashes = unit == u'-' ? m_dashes + 1 : 0;
            if (unit == u'>')
                m_script = Script::Plain;
            Take(script);
            return true;
        }
        m_dashes = 0;
        const bool isEscaped = m_script == Script::Escaped;
        const size_t name = m_next + (isEscaped ? 1 : 2);
        if (!At(isEscaped ? u"<" : u"</") || !IsScriptTagAt(name) || IsHeldOpening(name))
            return false;
        std::fill(m_places.begin() + m_next, m_places.begin() + name + 6, script);
        m_next = name + 6;
        m_script = isEscaped ? Script::DoubleEscaped : Script::Escaped;
        return true;
    }

    /// At the first letter of a tag's name.
    void BeginTag(bool isEndTag)
    {
        m_isEndTag = isEndTag;
        m_tag.Empty();
        m_tagStart = m_next;
        const size_t opening = m_next - (m_markup[m_next - 1] == u'/' ? 2 : 1);
        m_inOutsideTag = IsEscaped(opening);
        m_state = State::TagName;
        if (m_markup[m_next] == u'/')
            Take({HtmlContext::Tag});
    }

    std::u16string_view m_markup;
    std::vector<HtmlPlace> m_places;
    size_t m_next = 0;
    State m_state = State::Data;
    CString m_tag;
    size_t m_tagStart = 0;  ///< Where the name of the tag being read begins.
    CString m_rawTag;
    CString m_attribute;
    bool m_isEndTag = false;
    size_t m_valueStart = 0;
    HtmlContext m_valueContext = HtmlContext::Text;  ///< What the value being read is, by its attribute and tag.
    /// Where the address being read begins in a value that holds a list of them, npos in any other value.
    size_t m_itemStart = std::u16string_view::npos;
    size_t m_valueEnd = 0;  ///< Where such a value ends.
    /// The elements open since the first SVG or MathML one that is still open, innermost last; none in HTML content.
    std::vector<ElementOpen> m_open;
    size_t m_addressStart = std::u16string_view::npos;  ///< Where a refresh's address begins in the value being read.
    Scheme m_scheme;                                    ///< The scheme of the address in the value being read.
    size_t m_dataStart = std::u16string_view::npos;     ///< Where the content of a data address begins.
    std::vector<HtmlPlace> m_dataPlaces;                ///< The places of the content of a data address of markup.
    uint8_t m_nesting = 0;                              ///< How many pages hold the markup.
    uint8_t m_referenceLayers = 0;                      ///< Which of them hold it in a srcdoc, as in HtmlPlace.
    bool m_isDocument = false;                          ///< Whether the value being read is a frame's page.
    bool m_inOutsideTag = false;                        ///< Whether outside text that is HTML already began the tag.
    enum class Script : uint8_t { Plain, Escaped, DoubleEscaped } m_script = Script::Plain;
    int m_dashes = 0;  ///< The dashes in a row before the unit in an escaped stretch of a script.
    const std::vector<bool>* m_escaped = nullptr;  ///< The units of outside text that was escaped as text.
    bool m_scripting = true;                       ///< Whether the content of a noscript element is raw text.
};

}  // namespace

std::vector<HtmlPlace> ReadHtmlPlaces(std::u16string_view markup, const std::vector<bool>* escaped)
{
    Reader reader(markup, true);
    reader.TakeAsEscaped(escaped);
    std::vector<HtmlPlace> places = std::move(reader).Read();
    if (std::ranges::none_of(places, &HtmlPlace::inNoscript))
        return places;
    // What a noscript element holds is markup to a browser that runs no scripts, and it may end the element elsewhere,
    // "</noscript>" in a value say; what stands there must be safe in both readings.
    Reader withoutScripts(markup, false);
    withoutScripts.TakeAsEscaped(escaped);
    const std::vector<HtmlPlace> shown = std::move(withoutScripts).Read();
    for (size_t at = 0; at < places.size(); ++at) {
        HtmlPlace& place = places[at];
        if (place.inNoscript) {
            place = shown[at];
            place.inNoscript = true;
        } else if (place.context == HtmlContext::Text && shown[at].context == HtmlContext::Tag) {
            place.context = HtmlContext::Tag;
        }
    }
    return places;
}

size_t ReadCharacterReference(std::u16string_view text, size_t at, char32_t& decoded)
{
    size_t next = at + 1;
    if (next < text.size() && text[next] == u'#') {
        const bool isHex = next + 1 < text.size() && (text[next + 1] == u'x' || text[next + 1] == u'X');
        next += isHex ? 2 : 1;
        const size_t digits = next;
        char32_t value = 0;
        for (; next < text.size() && (isHex ? HexValue(text[next]) >= 0 : IsAsciiDigit(text[next])); ++next)
            value = std::min<char32_t>(value * (isHex ? 16 : 10) + HexValue(text[next]), 0x110000);
        if (next == digits)
            return 0;
        // A browser reads a reference to no character as the replacement character.
        decoded = value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF) ? 0xFFFD : value;
        return next - at + (next < text.size() && text[next] == u';' ? 1 : 0);
    }
    for (const auto& [name, unit] : kNamedReferences) {
        if (text.substr(next).starts_with(name) && next + name.size() < text.size() &&
            text[next + name.size()] == u';') {
            decoded = unit;
            return name.size() + 2;
        }
    }
    return 0;
}

}  // namespace velto
