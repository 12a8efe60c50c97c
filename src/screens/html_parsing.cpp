/*
 * Turns a caption with simple tags into runs of text, each with its font and its offset in the
 * source. ParseHTMLText walks from tag to tag and carries the current font along. Style tags
 * switch one property of that font, while font and span tags save the whole font on a stack and
 * take it back on closing. Attributes and style values are read by helpers that eat a view from
 * the front.
 */
#include <algorithm>
#include <utility>

#include "foundation/static_tools.h"
#include "screens/html_drawer.h"

namespace velto {
namespace {

using NamedValues = std::vector<std::pair<CString, CString>>;

struct StyleTag {
    std::u16string_view name;
    void (CPolice::*set)(bool);
};

// Existing captions use "ul" for underlining.
constexpr StyleTag kStyleTags[] = {
    {u"b", &CPolice::SetGras},      {u"strong", &CPolice::SetGras}, {u"i", &CPolice::SetItalique},
    {u"em", &CPolice::SetItalique}, {u"ul", &CPolice::SetSouligne}, {u"u", &CPolice::SetSouligne},
};

// Expects the tag trimmed and without brackets. A break with attributes, such as "br clear=all",
// does not match and has no effect.
bool IsLineBreakTag(std::u16string_view tag)
{
    return EqualsNoCase(tag, u"br") || EqualsNoCase(tag, u"br/") || EqualsNoCase(tag, u"br /");
}

/// Cuts the text at the first separator, which is dropped, and gives what stood before it; all when there is none.
std::u16string_view TakeUpTo(std::u16string_view& text, char16_t separator)
{
    const std::u16string_view taken = text.substr(0, text.find(separator));
    // Without a separator everything is taken, and min stops the removal at the end: for "red" 3
    // units are removed, not 4.
    text.remove_prefix(std::min(taken.size() + 1, text.size()));
    return taken;
}

NamedValues GetAttributes(std::u16string_view text)
{
    NamedValues attributes;
    // Each pass eats an equals sign, so the loop ends. From color=red size="2" come (color, red)
    // and (size, 2).
    while (text.find(u'=') != text.npos) {
        const CString name = TrimmedView(TakeUpTo(text, u'='));
        text.remove_prefix(std::min(text.find_first_not_of(u' '), text.size()));
        // Stays empty when an opening quote has no partner; ApplyFontTag skips such a value.
        CString value;
        if (!text.starts_with(u'"')) {
            value = TakeUpTo(text, u' ');
        } else if (text.find(u'"', 1) != text.npos) {
            text.remove_prefix(1);
            value = TakeUpTo(text, u'"');
        }
        attributes.emplace_back(name, value);
    }
    return attributes;
}

NamedValues GetStyleValues(std::u16string_view style)
{
    NamedValues values;
    while (!style.empty()) {
        std::u16string_view part = TakeUpTo(style, u';');
        // A part without a colon is dropped, which also covers blanks after the last semicolon.
        if (part.find(u':') == part.npos)
            continue;
        const std::u16string_view name = TakeUpTo(part, u':');
        values.emplace_back(TrimmedView(name), TrimmedView(part));
    }
    return values;
}

void ApplyColour(const CString& text, CHTMLFont& font)
{
    if (uint32_t colour = 0; CHTMLDrawer::GetColorFromString(text, colour))
        font.SetColor(colour);
}

void ApplySize(const CString& text, CHTMLFont& font)
{
    const int16_t previous = font.GetHTMLSize();
    if (text.StartsWith(u"+"))
        font.SetHTMLSize(static_cast<int16_t>(previous + CStaticTools::ToShort(text.Mid(1))));
    else if (text.StartsWith(u"-"))
        font.SetHTMLSize(static_cast<int16_t>(previous - CStaticTools::ToShort(text.Mid(1))));
    else
        font.SetHTMLSize(CStaticTools::ToShort(text));
    // Dividing by the previous coefficient undoes the earlier step, so steps do not pile up. A
    // size of 20 at step 3 becomes 20 * 1.5 / 1.0 = 30 with "+2"; a following "2" gives 30 * 0.8 /
    // 1.5 = 16.
    font.SetTaille(font.GetTaille() * CHTMLFont::GetHTMLSizeCoeffient(font.GetHTMLSize()) /
                   CHTMLFont::GetHTMLSizeCoeffient(previous));
}

void ApplyFontTag(const CString& attributes, CHTMLFont& font)
{
    for (const auto& [name, value] : GetAttributes(attributes)) {
        if (value.IsEmpty())
            continue;
        if (EqualsNoCase(name, u"face"))
            font.SetNom(value);
        else if (EqualsNoCase(name, u"size"))
            ApplySize(value, font);
        else if (EqualsNoCase(name, u"color"))
            ApplyColour(value, font);
    }
}

void ApplySpanTag(const CString& attributes, CHTMLFont& font)
{
    for (const auto& [attribute, style] : GetAttributes(attributes)) {
        if (!EqualsNoCase(attribute, u"style"))
            continue;
        for (const auto& [name, value] : GetStyleValues(style)) {
            if (EqualsNoCase(name, u"color"))
                ApplyColour(value, font);
        }
    }
}

/// `saved` holds the fonts that the open font and span tags replaced.
void UpdatePoliceAccordingToTag(const CString& tag, CHTMLFont& font, std::vector<CHTMLFont>& saved)
{
    const bool closing = tag.StartsWith(u"/");
    const std::u16string_view name = tag.View().substr(closing ? 1 : 0);
    // The whole name must match, so a style tag with attributes is ignored. Styles are not
    // counted: once a strong inside a b is closed, the font is no longer bold.
    for (const StyleTag& style : kStyleTags) {
        if (EqualsNoCase(name, style.name))
            (font.*style.set)(!closing);
    }

    const bool fontTag = StartsWithNoCase(name, u"font");
    if (!fontTag && !StartsWithNoCase(name, u"span"))
        return;
    if (!closing) {
        // Saved even if no attribute is understood, so that the closing tag finds its partner.
        saved.push_back(font);
        if (fontTag)
            ApplyFontTag(tag.Mid(4), font);
        else
            ApplySpanTag(tag.Mid(5), font);
    } else if (!saved.empty()) {
        // One stack serves both tags, so a closing span also ends an open font. Style changes made
        // since the opening tag are undone as well.
        font = saved.back();
        saved.pop_back();
    }
}

void AddText(CHTMLDrawer::Atoms& atoms, CString text, const CHTMLFont& font, int start)
{
    if (text.IsEmpty())
        return;
    // Codes are replaced only after the tags are cut out, so a bracket that comes from a code is
    // not read as a tag.
    CStaticTools::ReplaceSpecialHTMLCodes(text);
    CHTMLAtom& atom = atoms.emplace_back();
    atom.SetText(std::move(text));
    atom.SetHTMLFont(font);
    atom.SetStart(start);
}

}  // namespace

double CHTMLFont::GetHTMLSizeCoeffient(int16_t step)
{
    // Steps below 1 count as normal and those above 7 as 7: 0 gives 1.0 and 9 gives 3.0. No result
    // is zero, which ApplySize needs for its division.
    constexpr double kCoefficients[] = {0.625, 0.8, 1.0, 1.125, 1.5, 2.0, 3.0};
    return step < 1 ? 1.0 : kCoefficients[std::min<int>(step, CountOf(kCoefficients)) - 1];
}

void CHTMLDrawer::ParseHTMLText(const CString& text, const CHTMLFont& font, Atoms& atoms) const
{
    CHTMLFont current = font;
    std::vector<CHTMLFont> saved;
    int start = 0;
    for (int open = text.Find(u'<'); open >= 0; open = text.Find(u'<', start)) {
        const int close = text.Find(u'>', open);
        // An opening bracket that is never closed ends the loop; the text from start on, bracket
        // included, becomes the last run.
        if (close < 0)
            break;
        // Must come before the tag is applied, since this text still belongs to the font in force
        // before it.
        AddText(atoms, text.Mid(start, open - start), current, start);
        start = close + 1;

        const CString tag = Trimmed(text.Mid(open + 1, close - open - 1));
        if (IsLineBreakTag(tag))
            AddText(atoms, u"\r\n", current, start);
        else
            UpdatePoliceAccordingToTag(tag, current, saved);
    }
    AddText(atoms, text.Mid(start), current, start);
}

// Break tags come out as "\r\n" and special codes are replaced, as in parsing; the default font
// has no influence on the text.
CString CHTMLDrawer::RemoveTags(const CString& text) const
{
    Atoms atoms;
    ParseHTMLText(text, CHTMLFont(), atoms);
    CString plain;
    for (const CHTMLAtom& atom : atoms)
        plain += atom.GetText();
    return plain;
}

}  // namespace velto
