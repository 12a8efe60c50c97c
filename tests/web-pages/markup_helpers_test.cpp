#include <gtest/gtest.h>

#include "support/printers.h"
#include "web-pages/html_tags.h"
#include "web-pages/internet_options.h"

namespace velto {
namespace {

TEST(HtmlTags, WriteTheirArgumentsUnescaped)
{
    EXPECT_EQ(GetOpenTag(u"body", GetHTMLAttr(u"title", u"a\"b")), u"<body title=\"a\"b\">");
    EXPECT_EQ(GetSingleTag(u"hr", GetHTMLAttr(u"size", -2)), u"<hr size=\"-2\" />");
    EXPECT_EQ(GetTag(u"b", u"", u"<x>", false), u"<b><x></b>");
    EXPECT_EQ(GetTag(u"b", u"", u"x"), u"<b>\r\nx\r\n</b>");
    EXPECT_EQ(ColorToHTML(0x640080FF), u"ff8000");
}

TEST(HtmlTags, MoveClassAndStyleAttributesIntoLists)
{
    const struct {
        CString attributes, list, attributesAfter, listAfter;
    } cases[] = {
        {u"CLASS = \"Big\" id=\"x\" class=\"b\" nowrap", u"a", u"id=\"x\" nowrap", u"a Big b"},
        {u" id=\"x\" class=\"b\"", u"a ", u"id=\"x\"", u"a b"},
        {u"id=\"x\"class=\"a\"class=\"b\"", u"", u"id=\"x\"", u"a b"},
        {u" subclass=\"a\" classic=\"b\" class", u"", u" subclass=\"a\" classic=\"b\" class", u""},
        {u" class=\"open", u"", u" class=\"open", u""},
        {u" class='a' title=\"b\" class=\"c\"", u"", u"class='a' title=\"b\"", u"c"},
        {u"data-class=\"a\" x:class=\"b\"\tclass=\"c\"", u"", u"data-class=\"a\" x:class=\"b\"", u"c"},
        {u" title=\"class=\" alt='class=\"' class=\"mine\"", u"", u"title=\"class=\" alt='class=\"'", u"mine"},
    };
    for (auto test : cases) {
        SCOPED_TRACE(test.attributes);
        ExtractClassAttributeFromTD(test.attributes, test.list);
        EXPECT_EQ(test.attributes, test.attributesAfter);
        EXPECT_EQ(test.list, test.listAfter);
    }

    CString attributes = u"style=\"a:1;\" class=\"c\" style=\"b:2\"";
    CString styles = u"z:0";
    ExtractStyleAttributeFromTD(attributes, styles);
    EXPECT_EQ(attributes, u"class=\"c\"");
    EXPECT_EQ(styles, u"z:0;a:1;b:2");
}

TEST(ScriptStrings, CannotEndTheStringOrTheScript)
{
    const struct {
        CString text;
        bool entities;
        CString escaped;
    } cases[] = {
        {u"'a' \"b\" \\", false, uR"(\'a\' \"b\" \\)"},
        {u"a\r\nb\nc\rd\r\r\n", false, uR"(a\nb\nc\rd\r\n)"},
        {u"</ScRiPt><!-- </b> <!-", false, u"\\u003C/ScRiPt>\\u003C!-- </b> <!-"},
        {u"&eacute;&lt;", false, u"&eacute;&lt;"},
        {u"&Eacute;&eacute;&apos;&thetasym;&diams;", true, u"\\u00C9\\u00E9\\u0027\\u03D1\\u2666"},
        {u"&amp;lt;&&gt;", true, u"\\u0026lt;&\\u003E"},
        {u"&#39; &EACUTE; &; &amp", true, u"&#39; &EACUTE; &; &amp"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(CInternetOptions::FormatStringForXHTML(test.text, test.entities), test.escaped);
}

}  // namespace
}  // namespace velto
