#include "web-pages/page_text.h"

#include "foundation/static_tools.h"
#include "web-pages/internet_options.h"

namespace velto {

void AppendWord(CMixedText& list, std::u16string_view word)
{
    if (!list.IsEmpty() && !word.empty())
        list.Append(u" ");
    list.Append(word);
}

CMixedText AfterBlank(const CMixedText& text)
{
    return text.IsEmpty() ? text : Join(u" ", text);
}

CString AsLine(CString text)
{
    if (!text.IsEmpty())
        text += u"\r\n";
    return text;
}

CMixedText GetSingleTag(std::u16string_view tag, const CMixedText& attributes)
{
    return Join(u"<", tag, attributes, u" />");
}

CMixedText GetTag(std::u16string_view tag, const CMixedText& attributes, const CMixedText& content, bool lineBreaks)
{
    const std::u16string_view lineBreak = lineBreaks ? u"\r\n" : u"";
    return Join(u"<", tag, attributes, u">", lineBreak, content, lineBreak, GetCloseTag(tag));
}

CMixedText GetClassAttribute(const CMixedText& classes)
{
    return classes.IsEmpty() ? classes : Join(u" class=\"", classes, u"\"");
}

void AddClasses(CMixedText& attributes, std::u16string_view classes)
{
    CMixedText list;
    ExtractClassAttributeFromTD(attributes, list);
    AppendWord(list, classes);
    attributes.Append(GetClassAttribute(list));
}

CString GetStyleAttribute(std::u16string_view style)
{
    return style.empty() ? CString() : GetHTMLAttr(u"style", style);
}

CMixedText GetValueAttribute(const CString& value)
{
    CString escaped = EscapeOutsideText(value, TextTarget::Html);
    escaped.Replace(u"&quot;", u"&#34;");
    return Finished(GetHTMLAttr(u"value", escaped));
}

CMixedText GetTextAreaContent(const CString& value)
{
    // The entities hold none of these units, which the HTML target escapes as well. Line ends and backslashes stay as
    // typed, since no script stands in a text area.
    CString escaped = CStaticTools::MakeHtmlProof(value);
    for (const std::u16string_view unit : {u"'", u"!", u"?", u"%"})
        escaped.Replace(unit, EscapeOutsideText(unit, TextTarget::Html));
    // A browser drops the line break that follows the start tag, so an answer that begins with one keeps it.
    return Finished(u"\r\n" + escaped);
}

CString CInternetOptions::RemoveCrossScriptAttackInValue(const CString& value)
{
    CString cleaned = value;
    cleaned.Replace(u"'", u"&#39;");
    cleaned.Replace(u"\"", u"&#34;");
    return cleaned;
}

void CInternetOptions::AddInvisibleInAttributes(CString& attributes)
{
    CMixedText mixed(attributes);
    velto::AddInvisibleInAttributes(mixed);
    attributes = mixed.Text();
}

}  // namespace velto
