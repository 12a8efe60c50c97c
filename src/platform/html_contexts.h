#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace velto {

/// How a browser reads a unit of a page, as far as escaping what is put there is concerned.
enum class HtmlContext : uint8_t {
    Text,               ///< Element text, a title or text area, a comment, or a quoted attribute value.
    Tag,                ///< Inside a tag but in no value: its name, an attribute's name, or between them.
    UnquotedAttribute,  ///< An attribute value without quotes, which white space ends.
    Url,                ///< The value of an attribute that holds an address, such as href or src, in any quoting.
    Script,             ///< A script block, or an event handler's value, in which no character reference is read.
    Style,              ///< A style block or a style attribute's value.
    Base64,             ///< The base64 content of a data address of markup, in which no escape keeps text as text.
};

/// Where a unit of a page stands.
struct HtmlPlace {
    HtmlContext context = HtmlContext::Text;
    bool isUnquoted = false;   ///< In an attribute value without quotes, which a blank or a quote would end.
    bool startsValue = false;  ///< The first unit of an attribute's value.
    bool isValue = false;      ///< In an attribute's value, whose character references are decoded.
    /// In a tag that outside text that is HTML already begins: the markup that a script wrote as it is, which is
    /// read as the markup that it is.
    bool inOutsideTag = false;
    /// In the scheme of an address, up to and with its colon, where outside text stands among the units of the scheme
    /// and so may help to form it.
    bool inScheme = false;
    /// How many pages hold the page that the unit stands in: in the content of a data address of markup, or in a
    /// frame's page written in its srcdoc attribute, the rest of the place is that of the page held there. Each
    /// decodes what it holds once before the held page is read.
    uint8_t nesting = 0;
    /// Of each holding page, outermost first from the lowest bit: whether it holds the page in a value whose
    /// character references are all it decodes (srcdoc) rather than in a data address, which percent-decodes it.
    uint8_t referenceLayers = 0;
    /// In the content of a noscript element as a browser that runs scripts reads it, as raw text up to its end tag,
    /// which such a browser does not show: the rest of the place is where a browser that runs none reads the unit.
    bool inNoscript = false;
    /// In an address of a list that ";" divides, the values of an animation of a link say, where a ";" of outside text
    /// would begin an address of the respondent's.
    bool inList = false;

    bool operator==(const HtmlPlace&) const = default;
};

/// Stands in the markup for a stretch of text that is to be escaped for its place. It is read as a letter that
/// changes no state, except right after "<" or "</", where it begins no tag: the escaped text begins with "&".
constexpr char16_t kHtmlStandIn = 0xFFFF;

/// The place of each unit of a piece of markup, read as the HTML tokenizer reads it, from the start of element text.
/// A script, style, title or text area is closed only by its own end tag. The result has one place for each unit.
/// Inside an SVG or MathML element these are elements as any other, whose content is markup, except where the element
/// lets HTML in again (an SVG title, desc or foreignObject, a MathML token or an annotation of HTML); a script or a
/// style there is code all the same, in which character references are decoded, and a CDATA section is text.
/// A noscript element is read both as a browser that runs scripts reads it and as one that runs none: a unit stands
/// where the first reads it, except in the element's content, which only the second shows; and where the first reads
/// text and the second a tag, as after a "</noscript>" that ends the first's element inside a value, the tag's.
/// `escaped`, when given, marks the units of outside text that was escaped as text already: a value without quotes
/// holds their blanks and ">" rather than ends at them, and they begin no tag after another's "<" or "</", since the
/// page writes a reference there; in a script or a style block, where the page writes them with the escapes of a
/// string, they end nothing.
std::vector<HtmlPlace> ReadHtmlPlaces(std::u16string_view markup, const std::vector<bool>* escaped = nullptr);

/// The character reference that begins at `at`, which holds "&", as a browser reads it in an attribute's value: its
/// length, 0 when there is none, and the code point that it stands for in `decoded`. Only the named references of
/// ASCII characters and of the no-break space are known.
size_t ReadCharacterReference(std::u16string_view text, size_t at, char32_t& decoded);

}  // namespace velto
