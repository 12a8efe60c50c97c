/*
 * Turns a font, its colours and an alignment into CSS declarations for a style attribute. One
 * function writes an element's whole look, another only what sets a pane's font apart from its
 * block's, and both share the same declaration texts. Results can be appended to one another, as
 * each declaration closes itself.
 */
#include "web-pages/inline_styles.h"

#include "platform/numbers.h"
#include "screens/element.h"
#include "web-pages/html_tags.h"

namespace velto {
namespace {

constexpr std::u16string_view kFontFamily = u"FONT-FAMILY: %s;";
constexpr std::u16string_view kBold = u"FONT-WEIGHT: bold;";
constexpr std::u16string_view kItalic = u"FONT-STYLE: italic;";
constexpr std::u16string_view kUnderline = u"TEXT-DECORATION: underline;";

}  // namespace

CString PrepareScreen_GetHtmlStyleOfElement(const CElement& element)
{
    CString style;
    if (!element.IsGenerateHTMLFont())
        return style;
    const CPolice& font = element.GetPolice();
    if (!element.IsTransparent())
        style.AppendFormat(u"BACKGROUND-COLOR:#%s;", ColorToHTML(element.GetCouleurFond()));
    if (!font.GetNom().IsEmpty())
        style.AppendFormat(kFontFamily, font.GetNom());
    // A size of zero or less writes no declaration. The size may carry a fraction, which %d cannot
    // take, so it is made an integer first.
    if (font.GetTaille() > 0)
        style.AppendFormat(u"FONT-SIZE: %dpx;", TruncateTo(font.GetTaille()));
    if (font.EstSouligne())
        style += kUnderline;
    if (font.EstGras())
        style += kBold;
    if (font.EstItalique())
        style += kItalic;
    // The low byte is red, so 0x332211 gives "COLOR: #112233;".
    style.AppendFormat(u"COLOR: #%s;", ColorToHTML(element.GetCouleurAvant()));
    return style;
}

// Fonts that agree in name, size and all three styles give an empty text. A size of 10.5 against
// 12 gives "FONT-SIZE: 10.5;".
CString GetFontDifferences(const CPolice& font, const CPolice& blockFont)
{
    CString style;
    if (font.GetNom() != blockFont.GetNom())
        style.AppendFormat(kFontFamily, font.GetNom());
    // Existing pages owe their look to this size having no unit.
    if (font.GetTaille() != blockFont.GetTaille())
        style.AppendFormat(u"FONT-SIZE: %.15g;", font.GetTaille());
    if (font.EstGras() != blockFont.EstGras())
        style += kBold;
    if (font.EstItalique() != blockFont.EstItalique())
        style += kItalic;
    if (font.EstSouligne() != blockFont.EstSouligne())
        style += kUnderline;
    return style;
}

// Any other alignment gives an empty view. The views point to literals, so they stay valid.
std::u16string_view GetAlignmentStyle(TextAlignment alignment)
{
    switch (alignment) {
    case TextAlignment::Centre: return u"TEXT-ALIGN: center;";
    case TextAlignment::Right: return u"TEXT-ALIGN: right;";
    default: return {};
    }
}

}  // namespace velto
