#include "web-pages/html_tags.h"

#include <algorithm>
#include <initializer_list>

#include "interview/outside_text.h"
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

/// A browser takes a tab or a line break around the equals sign of an attribute as it takes a space.
int SkipBlanks(const CString& attributes, int index)
{
    while (index < attributes.GetLength() && IsSpace(attributes[index]))
        ++index;
    return index;
}

/// Whether the name from `start` to `end` is the whole name of an attribute with a value; in "data-class" the word
/// "class" is not.
bool IsAttributeName(const CString& attributes, int start, int end)
{
    if (const char16_t before = start > 0 ? attributes[start - 1] : u' ';
        !IsSpace(before) && before != u'"' && before != u'\'')
        return false;
    return attributes[SkipBlanks(attributes, end)] == u'=';
}

/// Where the next attribute called `name` starts, from `from` on; -1 when there is none. Quoted values are passed
/// over, since a value may hold what a respondent typed.
int FindAttributeName(const CString& attributes, std::u16string_view name, bool anyCase, int from)
{
    const int length = CountOf(name);
    for (int index = from; index < attributes.GetLength(); ++index) {
        const std::u16string_view rest = attributes.View().substr(index);
        if (anyCase ? StartsWithNoCase(rest, name) : rest.starts_with(name)) {
            if (IsAttributeName(attributes, index, index + length))
                return index;
        } else if (attributes[index] == u'=') {
            const int value = SkipBlanks(attributes, index + 1);
            if (const char16_t quote = attributes[value]; quote == u'"' || quote == u'\'')
                index = std::max(attributes.Find(quote, value + 1), value);
        }
    }
    return -1;
}

/// Where an attribute's value lies, its quotes left out.
struct AttributeValue {
    int start;
    int end;    ///< -1 when there is no value.
    int after;  ///< Past the closing quote.
};

/// A browser reads a value in double quotes, in single quotes or without quotes up to the next blank; each of them
/// must be moved, or the attribute written after it would be a second one, which browsers drop.
AttributeValue FindValue(const CString& attributes, int open)
{
    if (const char16_t quote = attributes[open]; quote == u'"' || quote == u'\'') {
        const int close = attributes.Find(quote, open + 1);
        return {open + 1, close, close + 1};
    }
    int end = open;
    while (end < attributes.GetLength() && !IsSpace(attributes[end]))
        ++end;
    return {open, end > open ? end : -1, end};
}

void ExtractAttribute(std::u16string_view name, std::u16string_view separator, CMixedText& attributes,
                      CMixedText& values)
{
    const CString& text = attributes.Text();
    CMixedText kept;
    int keptUpTo = 0;
    int next = 0;
    for (int start; (start = FindAttributeName(text, name, true, next)) >= 0;) {
        next = start + static_cast<int>(name.size());
        const AttributeValue value = FindValue(text, SkipBlanks(text, SkipBlanks(text, next) + 1));
        if (value.end < 0)
            continue;

        if (!values.IsEmpty() && !values.Text().EndsWith(separator))
            values.Append(separator);
        values.Append(attributes, value.start, value.end);

        // The unit before the name goes with the attribute, unless it closes the value of another one.
        const bool dropsUnitBefore = start > keptUpTo && text[start - 1] != u'"' && text[start - 1] != u'\'';
        kept.Append(attributes, keptUpTo, start - (dropsUnitBefore ? 1 : 0));
        keptUpTo = next = value.after;
    }
    if (keptUpTo == 0)
        return;
    kept.Append(attributes, keptUpTo, text.GetLength());
    const auto first = std::ranges::find_if_not(kept.Text(), IsSpace);
    attributes = kept.Slice(static_cast<int>(first - kept.Text().begin()), kept.GetLength());
}

void ExtractAttribute(std::u16string_view name, std::u16string_view separator, CString& attributes, CString& values)
{
    CMixedText mixedAttributes(attributes);
    CMixedText mixedValues(values);
    ExtractAttribute(name, separator, mixedAttributes, mixedValues);
    attributes = mixedAttributes.Text();
    values = mixedValues.Text();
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
    ExtractAttribute(u"class", u" ", attributes, classes);
}

void ExtractStyleAttributeFromTD(CString& attributes, CString& styles)
{
    ExtractAttribute(u"style", u";", attributes, styles);
}

void ExtractClassAttributeFromTD(CMixedText& attributes, CMixedText& classes)
{
    ExtractAttribute(u"class", u" ", attributes, classes);
}

void ExtractStyleAttributeFromTD(CMixedText& attributes, CMixedText& styles)
{
    ExtractAttribute(u"style", u";", attributes, styles);
}

void AddInvisibleInAttributes(CMixedText& attributes)
{
    constexpr std::u16string_view kName = u"style";
    const CString& text = attributes.Text();
    const int style = FindAttributeName(text, kName, false, 0);
    int valueStart = -1;
    if (style >= 0) {
        const int value = SkipBlanks(text, SkipBlanks(text, style + CountOf(kName)) + 1);
        if (const char16_t first = text[value]; first == u'"' || first == u'\'')
            valueStart = value + 1;
        else if (first != 0 && first != u' ')
            valueStart = value;
    }
    if (valueStart < 0)
        return attributes.Append(GetHTMLAttr(u"style", u"visibility:hidden"));
    CMixedText hidden = attributes.Slice(0, valueStart);
    hidden.Append(u"visibility:hidden;");
    hidden.Append(attributes, valueStart, attributes.GetLength());
    attributes = std::move(hidden);
}

}  // namespace velto
