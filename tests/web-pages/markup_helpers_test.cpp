/*
 * Checks the helpers that build markup and script text: tag and attribute writers, the functions
 * that move class and style attributes of a cell into lists, and the escaping of strings for a
 * script. The tag writers escape nothing, and the extracting functions edit both of their
 * arguments in place. One test builds random attribute texts and reads the finished cell back with
 * a page parser.
 */
#include <gtest/gtest.h>

#include <random>

#include "support/parsed_page.h"
#include "support/printers.h"
#include "web-pages/html_tags.h"
#include "web-pages/internet_options.h"

namespace velto {
namespace {

TEST(HtmlTags, WriteTheirArgumentsUnescaped)
{
    // The inner quote arrives unchanged and would end the value early, so callers have to escape
    // an attribute's value themselves.
    EXPECT_EQ(GetOpenTag(u"body", GetHTMLAttr(u"title", u"a\"b")), u"<body title=\"a\"b\">");
    EXPECT_EQ(GetSingleTag(u"hr", GetHTMLAttr(u"size", -2)), u"<hr size=\"-2\" />");
    EXPECT_EQ(GetTag(u"b", u"", u"<x>", false), u"<b><x></b>");
    // Without the last argument the content stands on a line of its own; false keeps it directly
    // between the tags.
    EXPECT_EQ(GetTag(u"b", u"", u"x"), u"<b>\r\nx\r\n</b>");
    // The highest byte is dropped and the others are reversed: FF is red, 80 green and 00 blue.
    EXPECT_EQ(ColorToHTML(0x640080FF), u"ff8000");
}

TEST(HtmlTags, MoveClassAndStyleAttributesIntoLists)
{
    // A blank is added between list items where none stands yet, so "a" and "a " both give "a b".
    // Longer names such as subclass or data-class, a class without a value, and text inside
    // another attribute's value do not count. With an unclosed quote the attributes stay as they
    // are.
    const struct {
        CString attributes, list, attributesAfter, listAfter;
    } cases[] = {
        {u"CLASS = \"Big\" id=\"x\" class=\"b\" nowrap", u"a", u"id=\"x\" nowrap", u"a Big b"},
        {u" id=\"x\" class=\"b\"", u"a ", u"id=\"x\"", u"a b"},
        {u"id=\"x\"class=\"a\"class=\"b\"", u"", u"id=\"x\"", u"a b"},
        {u" subclass=\"a\" classic=\"b\" class", u"", u" subclass=\"a\" classic=\"b\" class", u""},
        {u" class=\"open", u"", u" class=\"open", u""},
        {u" class='a' title=\"b\" class=\"c\" class=d", u"", u"title=\"b\"", u"a c d"},
        {u"class = 'a b' id=x", u"", u"id=x", u"a b"},
        {u" class='open", u"", u" class='open", u""},
        {u"data-class=\"a\" x:class=\"b\"\tclass=\"c\"", u"", u"data-class=\"a\" x:class=\"b\"", u"c"},
        {u" title=\"class=\" alt='class=\"' class=\"mine\"", u"", u"title=\"class=\" alt='class=\"'", u"mine"},
    };
    // Taken by value, because the call changes both texts.
    for (auto test : cases) {
        SCOPED_TRACE(test.attributes);
        ExtractClassAttributeFromTD(test.attributes, test.list);
        EXPECT_EQ(test.attributes, test.attributesAfter);
        EXPECT_EQ(test.list, test.listAfter);
    }

    // Styles are joined with ";" where it is missing: "z:0" gets one, "a:1;" already has its own.
    CString attributes = u"style=\"a:1;\" class=\"c\" style=\"b:2\"";
    CString styles = u"z:0";
    ExtractStyleAttributeFromTD(attributes, styles);
    EXPECT_EQ(attributes, u"class=\"c\"");
    EXPECT_EQ(styles, u"z:0;a:1;b:2");
}

// Whatever form the author gave a cell's class attribute, the cell ends with one, which holds the author's classes
// and the page's own: a second one would be dropped by the browser, and the page script would miss the cell.
TEST(HtmlTags, LeaveOneClassAttributeWhateverItsForm)
{
    const std::u16string_view others[] = {u"id=\"x\"", u"title='class=\"q\"'", u"data-class=\"d\"",
                                          u"nowrap",   u"align=left",          u"alt=\"class='q'\""};
    const std::u16string_view forms[] = {u"class=\"%s\"", u"class='%s'", u"class=%s",       u"CLASS = '%s'",
                                         u"Class=\"%s\"", u"class =%s",  u"class\t=\t'%s'", u"class\r\n=\n\"%s\""};
    const std::u16string_view blanks[] = {u" ", u"  ", u"\t", u"\r\n "};
    // The fixed seed makes each run draw the same texts, so a failure can be repeated.
    std::mt19937 random(47);
    for (int round = 0; round < 400; ++round) {
        CString attributes;
        CString expected;
        for (int part = 0, parts = static_cast<int>(random() % 5); part < parts; ++part) {
            const bool isClass = random() % 2 == 0;
            // The number is the part's position, so the names are distinct and the comparison also
            // checks their order.
            const CString name = Formatted(u"c%d", part);
            // Each part begins with a blank; without it, a value without quotes would run into the
            // next attribute.
            attributes += CString(blanks[random() % std::size(blanks)]) +
                          (isClass ? Formatted(forms[random() % std::size(forms)], name)
                                   : CString(others[random() % std::size(others)]));
            if (isClass)
                expected += name + u" ";
        }
        SCOPED_TRACE(attributes);
        CString classes;
        ExtractClassAttributeFromTD(attributes, classes);
        classes += classes.IsEmpty() ? u"velto-control" : u" velto-control";
        const ParsedPage page(u"<td " + attributes + GetHTMLAttr(u"class", classes) + u">x</td>");
        ASSERT_EQ(page.Elements().size(), 1U);
        // The expected text ends with a blank after each author's class, so the page's own class
        // can follow directly.
        EXPECT_EQ(page.Elements()[0][u"class"], expected + u"velto-control");
    }
}

TEST(ScriptStrings, CannotEndTheStringOrTheScript)
{
    // CR LF and a lone LF both become \n, and a lone CR becomes \r. The "<" is replaced before
    // "/script" in any case and before "!--", while "</b>" and "<!-" stay. Named entities are
    // decoded on request and just once: "&amp;lt;" gives an escaped "&" followed by "lt;", not
    // "<". Names are case-sensitive, and numeric references or a name without its semicolon stay
    // as written.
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
