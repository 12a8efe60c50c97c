/*
 * Reads an HTML page into a flat list of its start tags, each with its attributes and the text
 * behind it, and derives an outline and the fields a form would send. There is no tree: end tags,
 * comments and declarations are passed over. The helpers work on one view that shrinks from the
 * front as they take from it, so each continues where the one before stopped.
 */
#include "support/parsed_page.h"

#include <algorithm>

#include "platform/encoding.h"
#include "platform/numbers.h"

namespace velto {
namespace {

using View = std::u16string_view;

// A count beyond the end takes what is left. The callers rely on this: a search that finds nothing
// gives npos, which thus means "up to the end", and broken HTML ends the scan instead of failing.
View Take(View& text, size_t count)
{
    const View taken = text.substr(0, count);
    text.remove_prefix(taken.size());
    return taken;
}

void SkipAny(View& text, View units)
{
    Take(text, text.find_first_not_of(units));
}

// Decodes in a single pass: "&amp;lt;" becomes "&lt;" and is not decoded again. An unknown name
// such as "&copy;" stays as written.
CString Decoded(View text)
{
    constexpr std::pair<View, char16_t> kNamed[] = {{u"&amp;", u'&'},   {u"&lt;", u'<'},   {u"&gt;", u'>'},
                                                    {u"&quot;", u'"'},  {u"&nbsp;", 0xA0}, {u"&eacute;", 0xE9},
                                                    {u"&colon;", u':'}, {u"&Tab;", u'\t'}, {u"&NewLine;", u'\n'}};
    CString plain;
    while (!text.empty()) {
        const auto* named = std::ranges::find_if(kNamed, [&](const auto& row) { return text.starts_with(row.first); });
        const bool isHex = text.starts_with(u"&#x") || text.starts_with(u"&#X");
        const auto number = isHex                     ? ScanInt32(text.substr(3), 16)
                            : text.starts_with(u"&#") ? ScanInt32(text.substr(2))
                                                      : ScannedNumber<int32_t>();
        if (named != std::end(kNamed)) {
            plain += named->second;
            Take(text, named->first.size());
        } else if (number.length > 0) {
            AppendCodePoint(plain, static_cast<char32_t>(number.value));
            // For "&#x41;B" the scan reads two digits, so 2 + 3 units go, then the optional
            // semicolon, which leaves "B".
            Take(text, number.length + (isHex ? 3 : 2));
            if (text.starts_with(u';'))
                Take(text, 1);
        } else {
            plain += Take(text, 1);
        }
    }
    return plain;
}

// A quoted value ends at the same kind of quote, so it may hold the other kind and ">". An
// unquoted one ends at a blank or ">" and keeps its slashes.
View TakeValue(View& html)
{
    if (!html.starts_with(u'"') && !html.starts_with(u'\''))
        return Take(html, html.find_first_of(u" \t\r\n>"));
    const View quote = Take(html, 1);
    const View value = Take(html, html.find(quote));
    Take(html, 1);
    return value;
}

/// `html` starts behind the "<".
ParsedPage::Element TakeElement(View& html)
{
    ParsedPage::Element element;
    element.tag = ToLower(Take(html, html.find_first_of(u" \t\r\n/>")));
    for (SkipAny(html, u" \t\r\n/"); !html.empty() && html.front() != u'>'; SkipAny(html, u" \t\r\n/")) {
        // The search starts at 1, so a name has at least one unit, even if that is a stray "=".
        const CString name = ToLower(Take(html, html.find_first_of(u" \t\r\n/>=", 1)));
        SkipAny(html, u" \t\r\n");
        const bool hasValue = html.starts_with(u'=');
        SkipAny(html, u"= \t\r\n");
        // emplace keeps the first of two attributes with the same name, as browsers do. One
        // without a value is stored as empty, so Has still finds it.
        element.attributes.emplace(name, hasValue ? Decoded(TakeValue(html)) : CString());
    }
    Take(html, 1);

    const bool isCode = element.tag == u"script" || element.tag == u"style";
    // Script, style and text area run to their own end tag, so a "<" inside starts no element. For
    // others the text stops at the next tag: in "<b>a<i>b</i>c</b>" the "c" belongs to no element.
    const CString end = isCode || element.tag == u"textarea" ? u"</" + element.tag : CString(u"<");
    // A result of -1 turns into a huge count here, and Take then gives the rest of the page.
    View text = Take(html, static_cast<size_t>(FindNoCase(html, end)));
    // A browser drops the one line break that follows the start tag of a text area.
    if (element.tag == u"textarea")
        text.remove_prefix(text.starts_with(u"\r\n") ? 2 : text.starts_with(u'\n') || text.starts_with(u'\r') ? 1 : 0);
    element.text = isCode ? CString(text) : Decoded(text);
    return element;
}

}  // namespace

// A missing attribute and an empty one read the same; Has tells them apart.
CString ParsedPage::Element::operator[](const CString& attribute) const
{
    return Has(attribute) ? attributes.at(attribute) : CString();
}

ParsedPage::ParsedPage(View html)
{
    // Drops the text before the next "<", then the "<" itself; the loop ends when there is none
    // left to take.
    while (Take(html, html.find(u'<')), !Take(html, 1).empty()) {
        if (html.starts_with(u"!--"))
            Take(html, html.find(u"-->"));
        else if (!html.empty() && IsAsciiLetter(html.front()))
            m_elements.push_back(TakeElement(html));
    }
}

std::vector<ParsedPage::Element> ParsedPage::All(View tag) const
{
    std::vector<Element> found;
    std::ranges::copy_if(m_elements, std::back_inserter(found),
                         [&](const Element& element) { return element.tag == tag; });
    return found;
}

// Leaves out values, texts and end tags: "<p class='a'>x</p>" gives "<p class>".
CString ParsedPage::Outline() const
{
    CString outline;
    for (const Element& element : m_elements) {
        outline += u'<' + element.tag;
        for (const auto& [name, value] : element.attributes)
            outline += u' ' + name;
        outline += u'>';
    }
    return outline;
}

ParsedPage::Fields ParsedPage::FormFields() const
{
    Fields fields;
    CString list;
    for (const Element& element : m_elements) {
        const CString name = element[u"name"];
        const CString type = element[u"type"];
        if (element.tag == u"select") {
            // An option does not carry the field's name, so that of the latest select is
            // remembered for it. A list without a marked option adds no field.
            list = name;
        } else if (element.tag == u"option" && element.Has(u"selected")) {
            fields.emplace_back(list, element[u"value"]);
        } else if (element.tag == u"textarea") {
            fields.emplace_back(name, element.text);
        } else if (element.tag != u"input" || name.IsEmpty() || type == u"submit" || type == u"image" ||
                   type == u"button") {
            continue;
        } else if (type != u"radio" && type != u"checkbox") {
            fields.emplace_back(name, element[u"value"]);
        } else if (element.Has(u"checked")) {
            // A ticked box without a value attribute sends "on", as in a browser, while value=""
            // stays empty.
            fields.emplace_back(name, element.Has(u"value") ? element[u"value"] : CString(u"on"));
        }
    }
    return fields;
}

}  // namespace velto
