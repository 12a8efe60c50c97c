// Outside text wherever the author's markup puts it on a page: element text, attribute values in each quoting, tags,
// addresses, script and style blocks, event handlers, comments. It is escaped once, for the place it lands in, and no
// later pass over the page finds a marker that it made. The pages are also written out, when VELTO_HTML_CASES names a
// file, for a check that reads each one with an HTML parser as a browser does.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>

#include "interview-script/masque_language.h"
#include "interview/outside_text.h"
#include "platform/encoding.h"
#include "support/interview_walker.h"
#include "support/survey_builder.h"

namespace velto {
namespace {

constexpr char16_t kMarker = u'\u00A4';  ///< Stands for the stretch of outside text in the patterns.

/// Author's markup with the outside text in one place; `kind` tells the parser check what to read back there, and
/// `expected` is the text that it must find, with the marker for the outside text.
struct Pattern {
    const char* kind;
    const char16_t* markup;
    const char16_t* expected;
};

const Pattern kPatterns[] = {
    {"text", u"<p id=\"m\">a\u00A4b</p>", u"a\u00A4b"},
    {"text", u"<p id=\"m\">a{\u00A4}b</p>", u"a{\u00A4}b"},
    {"text", u"<p id=\"m\"><\u00A4</p>", u"<\u00A4"},
    {"text", u"<textarea id=\"m\">a\u00A4b</textarea>", u"a\u00A4b"},
    {"text", u"<title id=\"m\">a\u00A4b</title>", u"a\u00A4b"},
    {"attribute", u"<p id=\"m\" title=\"a\u00A4b\"></p>", u"a\u00A4b"},
    {"attribute", u"<p id=\"m\" title='a{\u00A4}b'></p>", u"a{\u00A4}b"},
    {"attribute", u"<p id=\"m\" title=a\u00A4b></p>", u"a\u00A4b"},
    {"attribute", u"<p id=\"m\" title=\u00A4></p>", u"\u00A4"},
    {"address", u"<a id=\"m\" href=\"\u00A4\">x</a>", u"\u00A4"},
    {"document", u"<iframe id=\"m\" srcdoc=\"<p title='a\u00A4b'></p>\"></iframe>", u"a\u00A4b"},
    {"document", u"<iframe id=\"m\" srcdoc=a\u00A4b></iframe>", u"a\u00A4b"},
    {"address", u"<a id=\"m\" href=\u00A4>x</a>", u"\u00A4"},
    {"query", u"<a id=\"m\" href=\"https://panel.example/p?q=a\u00A4b&amp;k=1\">x</a>", u"a\u00A4b"},
    {"query", u"<a id=\"m\" href=https://panel.example/p?q={\u00A4}>x</a>", u"{\u00A4}"},
    {"path", u"<img id=\"m\" alt=\"\" src='https://panel.example/a/b\u00A4c/d?k=1'>", u"b\u00A4c"},
    {"script", u"<script id=\"m\">var s = \"a\u00A4b\";</script>", u"a\u00A4b"},
    {"script", u"<script id=\"m\">var s = 'a</\u00A4b';</script>", u"a</\u00A4b"},
    {"script", u"<script id=\"m\">var s = `{\u00A4}`;</script>", u"{\u00A4}"},
    {"script", u"<SCRIPT id=\"m\">var s = \"<\u00A4\";</script >", u"<\u00A4"},
    {"handler", u"<button id=\"m\" onclick=\"s = 'a\u00A4b'\">x</button>", u"a\u00A4b"},
    {"handler", u"<button id=\"m\" onclick=s=\"a\u00A4b\">x</button>", u"a\u00A4b"},
    {"handler", u"<button id=\"m\" onclick='s = \"a\u00A4b\"'>x</button>", u"a\u00A4b"},
    {"style", u"<style id=\"m\">#m::after { content: \"a\u00A4b\" }</style>", u"a\u00A4b"},
    {"style", u"<style id=\"m\">#m::after { content: '</\u00A4' }</style>", u"</\u00A4"},
    {"style", u"<style id=\"m\">#m::after { content: \"a\u00A4 b\" }</style>", u"a\u00A4 b"},
    {"declaration", u"<p id=\"m\" style=--v:\u00A4\t></p>", nullptr},
    {"declaration", u"<p id=\"m\" style=\"--v: 'a\u00A4b'\"></p>", u"a\u00A4b"},
    // Outside text here has no one reading to give back: only that it changes nothing else on the page is checked.
    {"tag", u"<p id=\"m\" \u00A4></p>", nullptr},
    {"tag", u"<p id=\"m\"\u00A4 class=\"c\"></p>", nullptr},
    {"tag", u"<p id=\"m\"></\u00A4></p>", nullptr},
    {"code", u"<script id=\"m\">var n = \u00A4;</script>", nullptr},
    {"code", u"<style id=\"m\">#m { color: \u00A4 }</style>", nullptr},
    {"code", u"<p id=\"m\"><!-- a\u00A4b --></p>", nullptr},
};

const char16_t* const kPieces[] = {
    u"\"",
    u"'",
    u"`",
    u"<",
    u">",
    u"&",
    u"&amp;",
    u"&#",
    u";",
    u"=",
    u"/",
    u"\\",
    u" ",
    u"\t",
    u"\n",
    u"\r\n",
    u"\r",
    u"{",
    u"}",
    u"%",
    u"{%",
    u"%}",
    u"!",
    u"!!",
    u"?",
    u"??",
    u"$",
    u"${",
    u"#",
    u"-->",
    u"<!--",
    u"</",
    u"</script>",
    u"</SCRIPT ",
    u"</style>",
    u"<script>",
    u"<img src=x onerror=alert(1)>",
    u" onclick=alert(1)",
    u"javascript:alert(1)",
    u" JavaScript:",
    u"java\tscript:",
    u"data:text/html,",
    u"https://panel.example/back?a=1",
    u"?a=1&b=2#f",
    u"/../",
    u"+",
    u"x",
    u"42",
    u"\u00E9\u4E2D",
    u"\U0001F600",
    u"\u2028",
    u"\u00A0",
    u"script",
    u"style",
};

/// A text that no parser reads specially: every unit an escape of the JSON string it stands in.
std::string JsonText(const CString& text)
{
    std::string json = "\"";
    for (const char16_t unit : text.Units()) {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(unit));
        json += IsAsciiLetter(unit) || IsAsciiDigit(unit) || unit == u' ' ? std::string(1, static_cast<char>(unit))
                                                                          : std::string(escape);
    }
    return json + "\"";
}

/// The pattern's markup with the outside text in place of the marker, escaped for the page; as a script escaped it
/// for a string of its own, JSON say, when `asJson`.
CString Escaped(const Pattern& pattern, const CString& outside, bool asJson = false)
{
    const CString markup = pattern.markup;
    const int marker = markup.Find(kMarker);
    CMixedText text(markup.Left(marker));
    text.Append(asJson ? CMixedText::Outside(outside).EscapedWithOrigins(TextTarget::JsonString)
                       : CMixedText::Outside(outside));
    text.Append(markup.View().substr(marker + 1));
    return text.Escaped(TextTarget::Html);
}

CString Page(const CString& body)
{
    return u"<!DOCTYPE html><html><head><title>t</title></head><body>" + body + u"</body></html>";
}

int CountOf(const CString& text, std::u16string_view sought)
{
    int count = 0;
    for (int found = text.Find(sought); found >= 0; found = text.Find(sought, found + 1))
        ++count;
    return count;
}

TEST(OutsideHtml, EscapesOnceForEachPlaceAndFormsNoMarker)
{
    std::mt19937 random(43);
    std::string cases = "[\n";
    constexpr int kCases = 3000;
    for (int index = 0; index < kCases; ++index) {
        const Pattern& pattern = kPatterns[index % std::size(kPatterns)];
        CString outside;
        for (int pieces = 1 + static_cast<int>(random() % 4); pieces > 0; --pieces)
            outside += kPieces[random() % std::size(kPieces)];
        // In a script's string, what a script escaped for one already stands as it is.
        const CString kind = CString(FromUtf8(pattern.kind));
        const bool asJson = (kind == u"script" || kind == u"handler") && random() % 2 == 0;
        const CString page = Page(Escaped(pattern, outside, asJson));
        SCOPED_TRACE(ToUtf8(page));
        // The patterns hold no marker of their own.
        for (const std::u16string_view marker : {u"{%", u"%}", u"!!", u"??"})
            EXPECT_EQ(CountOf(page, marker), 0) << ToUtf8(marker);
        CString expected = pattern.expected ? CString(pattern.expected) : CString();
        expected.Replace(CString(kMarker), outside);
        cases += index ? ",\n" : "";
        cases += "{\"kind\":\"" + std::string(pattern.kind) + "\",\"page\":" + JsonText(page) +
                 ",\"harmless\":" + JsonText(Page(Escaped(pattern, u"x"))) +
                 ",\"expected\":" + (pattern.expected ? JsonText(expected) : "null") + "}";
    }
    if (const char* const file = std::getenv("VELTO_HTML_CASES"))
        std::ofstream(file) << cases << "\n]\n";
}

/// An open question whose answer stands in captions of pages.
class OutsideHtmlCaptions : public testing::Test {
protected:
    OutsideHtmlCaptions()
    {
        m_survey.Open(u"Q");
        m_survey.Open(u"Last");
    }

    CString Translate(const CString& answer, const CString& caption)
    {
        InterviewWalker walk(m_survey.Prepare());
        walk.Store(u"Q", answer);
        return walk->Translate(caption, {.position = walk.Position(u"Last"), .target = TextTarget::Html});
    }

    SurveyBuilder m_survey;
};

TEST_F(OutsideHtmlCaptions, WriteNoScriptOpeningWhereASignedLinkEncodesAnAnswerAfterABrace)
{
    ASSERT_TRUE(CMasqueLanguage::SetSigningKey(1, "secret"));
    const CString page =
        Translate(u"=x", u"<a href=\"!!HMacSHA1(\"https://panel.example/?p={\" + Q.Value, \"s\", 1)!!\">"
                         u"50 %} off</a>");
    CMasqueLanguage::SetSigningKey(1, {});
    EXPECT_EQ(page, u"<a href=\"https://panel.example/?p={&#37;3Dx&s=n20L53hQeLrfZxht6RP3L-pHPKE\">50 %} off</a>");
    // A later pass over the page finds no block in it.
    EXPECT_EQ(Translate(u"y", page), page);
}

TEST_F(OutsideHtmlCaptions, EscapeAnAnswerForTheScriptOrStyleBlockThatItStandsIn)
{
    const CString answer = u"\"\\\n</script>!!1+1!!";
    const struct {
        CString caption;
        CString html;
    } cases[] = {
        {u"<p title=\"??Q??\">??Q??</p>", u"<p title=\"&quot;&#92;&#10;&lt;/script&gt;&#33;&#33;1+1&#33;&#33;\">"
                                          u"&quot;&#92;&#10;&lt;/script&gt;&#33;&#33;1+1&#33;&#33;</p>"},
        {u"<script>var s = \"??Q??\";</script>",
         u"<script>var s = \"\\u0022\\u005c\\u000a\\u003c\\u002fscript\\u003e\\u0021\\u00211\\u002b1\\u0021\\u0021\";"
         u"</script>"},
        {u"<style>p::after { content: '!!Q!!' }</style>",
         u"<style>p::after { content: '\\000022\\00005c\\00000a\\00003c\\00002fscript\\00003e\\000021\\0000211"
         u"\\00002b1\\000021\\000021' }</style>"},
        {u"<p onclick=\"alert('!!Q!!')\">", u"<p onclick=\"alert('\\u0022\\u005c\\u000a\\u003c\\u002fscript\\u003e"
                                            u"\\u0021\\u00211\\u002b1\\u0021\\u0021')\">"},
        {u"<a href=\"/next?q=??Q??\">", u"<a href=\"/next?q=%22%5C%0A%3C%2Fscript%3E%21%211%2B1%21%21\">"},
    };
    for (const auto& [caption, html] : cases)
        EXPECT_EQ(Translate(answer, caption), html) << ToUtf8(caption);
}

TEST_F(OutsideHtmlCaptions, OpenOnlyAnAddressOnTheWebWhereAnAnswerGivesItWhole)
{
    const struct {
        CString answer;
        CString href;
    } cases[] = {
        {u"https://panel.example/back?a=1&b=2", u"https://panel.example/back&#63;a=1&amp;b=2"},
        {u"HTTP://panel.example/", u"HTTP://panel.example/"},
        {u"/done?st=1", u"/done&#63;st=1"},
        {u"javascript:alert(1)", u"javascript%3Aalert%281%29"},
        {u" Java\tScript:alert(1)", u"%20Java%09Script%3Aalert%281%29"},
        {u"data:text/html,x", u"data%3Atext%2Fhtml%2Cx"},
    };
    for (const auto& [answer, href] : cases) {
        EXPECT_EQ(Translate(answer, u"<a href=\"??Q??\">back</a>"), u"<a href=\"" + href + u"\">back</a>")
            << ToUtf8(answer);
    }
}

}  // namespace
}  // namespace velto
