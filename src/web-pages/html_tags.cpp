#include "web-pages/html_tags.h"

#include <initializer_list>

#include "platform/numbers.h"

namespace velto {

namespace {

CString Concatenate(std::initializer_list<std::u16string_view> pieces)
{
    size_t length = 0;
    for (const std::u16string_view piece : pieces)
        length += piece.size();
    CString text;
    text.Preallocate(static_cast<int>(length));
    for (const std::u16string_view piece : pieces)
        text += piece;
    return text;
}

bool IsAttributeName(const CString& attributes, int start, int end)
{
    if (start > 0 && (IsLetter(attributes[start - 1]) || IsAsciiDigit(attributes[start - 1])))
        return false;
    while (attributes[end] == u' ')
        ++end;
    return attributes[end] == u'=';
}

void ExtractAttribute(std::u16string_view name, char16_t separator, CString& attributes, CString& values)
{
    CString kept;
    int keptUpTo = 0;
    int next = 0;
    for (int start; (start = FindNoCase(attributes, name, next)) >= 0;) {
        next = start + static_cast<int>(name.size());
        if (!IsAttributeName(attributes, start, next))
            continue;
        const int open = attributes.Find(u'"', next);
        const int close = open < 0 ? -1 : attributes.Find(u'"', open + 1);
        if (close < 0)
            continue;

        if (!values.IsEmpty() && values.View().back() != separator)
            values += separator;
        values += attributes.Mid(open + 1, close - open - 1);

        // The unit before the name goes with the attribute, unless it closes the value of another one.
        const bool dropsUnitBefore =
            start > keptUpTo && attributes[start - 1] != u'"' && attributes[start - 1] != u'\'';
        kept += attributes.Mid(keptUpTo, start - keptUpTo - (dropsUnitBefore ? 1 : 0));
        keptUpTo = next = close + 1;
    }
    if (keptUpTo > 0)
        attributes = (kept + attributes.Mid(keptUpTo)).TrimLeft();
}

}  // namespace

CString GetOpenTag(std::u16string_view tag, std::u16string_view attributes)
{
    return Concatenate({u"<", tag, attributes, u">"});
}

CString GetCloseTag(std::u16string_view tag)
{
    return Concatenate({u"</", tag, u">"});
}

CString GetSingleTag(std::u16string_view tag, std::u16string_view attributes)
{
    return Concatenate({u"<", tag, attributes, u" />"});
}

CString GetTag(std::u16string_view tag, std::u16string_view attributes, std::u16string_view content, bool lineBreaks)
{
    const std::u16string_view lineBreak = lineBreaks ? u"\r\n" : u"";
    return Concatenate({u"<", tag, attributes, u">", lineBreak, content, lineBreak, u"</", tag, u">"});
}

CString GetHTMLAttr(std::u16string_view name, std::u16string_view value)
{
    return Concatenate({u" ", name, u"=\"", value, u"\""});
}

CString GetHTMLAttr(std::u16string_view name, int32_t value)
{
    return GetHTMLAttr(name, IntegerText(value));
}

CString ColorToHTML(uint32_t colour)
{
    return Formatted(u"%02x%02x%02x", colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

void ExtractClassAttributeFromTD(CString& attributes, CString& classes)
{
    ExtractAttribute(u"class", u' ', attributes, classes);
}

void ExtractStyleAttributeFromTD(CString& attributes, CString& styles)
{
    ExtractAttribute(u"style", u';', attributes, styles);
}

}  // namespace velto
