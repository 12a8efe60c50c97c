// Outside text wherever the author's markup puts it on a page: element text, attribute values in each quoting, tags,
// addresses, script and style blocks, event handlers, comments. It is escaped once, for the place it lands in, and no
// later pass over the page finds a marker that it made. The pages are also written out, when VELTO_HTML_CASES names a
// file, for a check that reads each one with an HTML parser as a browser does.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <span>

#include "interview-script/masque_language.h"
#include "interview-script/masque_language_context.h"
#include "interview/outside_text.h"
#include "platform/encoding.h"
#include "screens/dom_element.h"
#include "support/interview_walker.h"
#include "support/package_builder.h"
#include "support/parsed_page.h"
#include "support/survey_builder.h"
#include "web-pages/internet_page_state.h"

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
    // Comments that end where a browser ends them, before an address.
    {"address", u"<!--><a id=\"m\" href=\"\u00A4\">x</a><!--->", u"\u00A4"},
    {"address", u"<p><!-- a --!><a id=\"m\" href=\u00A4>x</a></p>", u"\u00A4"},
    {"script address", u"<a id=\"m\" href=\"javascript:s = 'a\u00A4b'\">x</a>", u"a\u00A4b"},
    {"script address", u"<a id=\"m\" href=\tJavaScript:s=\"a\u00A4b\">x</a>", u"a\u00A4b"},
    {"refresh", u"<meta id=\"m\" http-equiv=\"refresh\" content=\"0; url=\u00A4\">", u"\u00A4"},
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

/// Shapes drawn after those above, with draws of their own: the content of a meta tag, which only a refresh reads as
/// an address, wherever its http-equiv stands.
const Pattern kMetaPatterns[] = {
    {"content", u"<meta id=\"m\" name=\"description\" content=\"5; a\u00A4b\">", u"5; a\u00A4b"},
    {"content", u"<meta id=\"m\" http-equiv=\"content-language\" content=5;\u00A4>", u"5;\u00A4"},
    {"refresh", u"<meta id=\"m\" content=\"0; url=\u00A4\" http-equiv=Refresh>", u"\u00A4"},
    {"refresh", u"<meta id=\"m\" content='0; url=\u00A4' HTTP-EQUIV=\"REFRESH\">", u"\u00A4"},
};

/// Shapes drawn in a loop of their own: addresses whose scheme references spell or that outside text helps to name,
/// pages that the author writes in a data address, and scripts that an escaped comment keeps open.
const Pattern kReadingPatterns[] = {
    {"script address", u"<a id=\"m\" href=\"javascript&#58;s = 'a\u00A4b'\">x</a>", u"a\u00A4b"},
    {"script address", u"<a id=\"m\" href='java&Tab;script&colon;s=\"a\u00A4b\"'>x</a>", u"a\u00A4b"},
    {"script address", u"<a id=\"m\" href=&#x6A;ava&#10;script&#x3a;s='a\u00A4b'>x</a>", u"a\u00A4b"},
    {"scheme", u"<a id=\"m\" href=\"\u00A4:x\">x</a>", u"\u00A4:x"},
    {"scheme", u"<a id=\"m\" href=java\u00A4&colon;x>x</a>", u"java\u00A4:x"},
    {"scheme", u"<a id=\"m\" href=\"\u00A4script:x\">x</a>", u"\u00A4script:x"},
    {"data", u"<iframe id=\"m\" src=\"data:text/html,<p title='a\u00A4b'></p>\"></iframe>", u"a\u00A4b"},
    {"data text", u"<iframe id=\"m\" src='data:text/html;charset=utf-8,%3Cp%3Ea\u00A4b%3C/p%3E'></iframe>",
     u"a\u00A4b"},
    {"data text", u"<a id=\"m\" href=\"DATA:text/html,a\u00A4b\">x</a>", u"a\u00A4b"},
    {"data base64", u"<iframe id=\"m\" src=\"data:text/html;base64,PHA+\u00A4\"></iframe>", u""},
    {"script", u"<script id=\"m\"><!--\nvar w = \"<script></script>\";\nvar s = \"a\u00A4b\";\n//-->\n</script>",
     u"a\u00A4b"},
    {"script", u"<script id=\"m\"><!-- <SCRIPT>'</script>'\nvar s = 'a\u00A4b';\n-->\n</script>", u"a\u00A4b"},
    {"text", u"<script><!--></script><p id=\"m\">a\u00A4b</p>", u"a\u00A4b"},
    {"attribute", u"<script><!-- --></script><p id=\"m\" title=a\u00A4b></p>", u"a\u00A4b"},
};

/// Shapes drawn in a loop of their own, with outside text that is HTML already among them: addresses and scripts in
/// the page that a frame holds in its srcdoc, and outside text in a tag and in a scheme.
const Pattern kNestedPatterns[] = {
    {"document address", u"<iframe id=\"m\" srcdoc=\"<a href='\u00A4'>x</a>\"></iframe>", u"\u00A4"},
    {"document address", u"<iframe id=\"m\" srcdoc='<a href=\"java\u00A4:x\">x</a>'></iframe>", u"java\u00A4:x"},
    {"document address", u"<iframe id=\"m\" srcdoc=\"<a href=&quot;\u00A4&amp;#58;x&quot;>x</a>\"></iframe>",
     u"\u00A4:x"},
    {"document script", u"<iframe id=\"m\" srcdoc=\"<script>var s = 'a\u00A4b';</script>\"></iframe>", u"a\u00A4b"},
    {"document", u"<iframe id=\"m\" srcdoc='<p title=a\u00A4b></p>'></iframe>", u"a\u00A4b"},
    {"tag", u"<p id=\"m\" \u00A4></p>", nullptr},
    {"tag", u"<p id=\"m\"\u00A4 class=\"c\"></p>", nullptr},
    {"scheme", u"<a id=\"m\" href=\"\u00A4:x\">x</a>", u"\u00A4:x"},
    {"scheme", u"<a id=\"m\" href='\u00A4&#58;x'>x</a>", u"\u00A4:x"},
    {"scheme", u"<a id=\"m\" href=java\u00A4&colon;x>x</a>", u"java\u00A4:x"},
};

/// Shapes drawn in a loop of their own: the content of a noscript element, which a browser that runs scripts reads as
/// raw text up to its end tag and one that runs none as markup, and scripts, handlers and the author's openings of
/// tags, which outside text that is HTML already takes too.
const Pattern kNoscriptPatterns[] = {
    {"noscript text", u"<noscript><p id=\"m\">a\u00A4b</p></noscript>", u"a\u00A4b"},
    {"noscript attribute", u"<noscript><p id=\"m\" title=\"a\u00A4b\"></p></noscript>", u"a\u00A4b"},
    {"noscript attribute", u"<NOSCRIPT><p id=\"m\" title=a\u00A4b></p></noscript >", u"a\u00A4b"},
    {"noscript script", u"<noscript><script id=\"m\">var s = 'a\u00A4b';</script></noscript>", u"a\u00A4b"},
    // Where the content ends for a browser that runs scripts, the rest of the author's value is markup.
    {"tag", u"<noscript><p id=\"m\" title=\"</noscript><img src=x onerror=go(\u00A4)>\"></p></noscript>", nullptr},
    {"tag", u"<noscript><p id=\"m\" title='</noscript><b title=\u00A4>'></p></noscript>", nullptr},
    {"tag", u"<noscript><p id=\"m\" title='</noscript>' \u00A4></p></noscript>", nullptr},
    {"script", u"<script id=\"m\">var s = \"a\u00A4b\";</script>", u"a\u00A4b"},
    {"handler", u"<button id=\"m\" onclick=\"s = 'a\u00A4b'\">x</button>", u"a\u00A4b"},
    {"handler", u"<button id=\"m\" onclick=s='a\u00A4b'>x</button>", u"a\u00A4b"},
    {"code", u"<script id=\"m\">var n = \u00A4;</script>", nullptr},
    {"tag", u"<p id=\"m\"><\u00A4</p>", nullptr},
    {"tag", u"<p id=\"m\"></\u00A4></p>", nullptr},
    {"tag", u"<textarea id=\"m\"></\u00A4></textarea>", nullptr},
};

/// Shapes drawn in a loop of their own: outside text bare as code in a script, a handler or a style sheet, where it
/// must run nothing, with text that is HTML already and an answer that "Write" lets through among it; the same in the
/// author's strings; and the JSON of a question that "Write" puts there, which stays code.
const Pattern kCodePatterns[] = {
    {"bare script", u"<script id=\"m\">var n = \u00A4;</script>", u""},
    {"bare script", u"<script id=\"m\">go(\u00A4, 1); var s = 'a';</script>", u""},
    {"bare script", u"<script id=\"m\"><!--\nvar n = \u00A4;\n--></script>", u""},
    {"bare handler", u"<button id=\"m\" onclick=\"n = \u00A4\">x</button>", u""},
    {"bare handler", u"<button id=\"m\" onclick=go(\u00A4)>x</button>", u""},
    {"script", u"<script id=\"m\">var s = 'a\u00A4b';</script>", u"a\u00A4b"},
    {"handler", u"<button id=\"m\" onclick='s = \"a\u00A4b\"'>x</button>", u"a\u00A4b"},
    {"code", u"<style id=\"m\">#m { color: \u00A4 }</style>", nullptr},
    {"declaration", u"<p id=\"m\" style=\"--v: 'a\u00A4b'\"></p>", u"a\u00A4b"},
    {"json script", u"<script id=\"m\">var s = \u00A4;</script>", u"\u00A4"},
    {"json handler", u"<button id=\"m\" onclick='s = \u00A4'>x</button>", u"\u00A4"},
    {"json handler", u"<button id=\"m\" onclick=\"s = \u00A4\">x</button>", u"\u00A4"},
};

/// Shapes drawn in a loop of their own: SVG and MathML, in which a title, a text area, a frame or a style is an element
/// as any other, whose content is markup, except inside the elements that let HTML in again and after the HTML tags
/// that end them; links and the animations that set a link's address, and scripts with and without a CDATA section.
const Pattern kForeignPatterns[] = {
    {"address", u"<svg><title><a id=\"m\" href=\"\u00A4\">x</a></title></svg>", u"\u00A4"},
    {"address", u"<svg><textarea><a id=\"m\" href=\u00A4>x</a></textarea></svg>", u"\u00A4"},
    {"address", u"<svg><xmp><a id=\"m\" xlink:href='\u00A4'>x</a></xmp></svg>", u"\u00A4"},
    {"address", u"<SVG><iframe><image id=\"m\" href=\"\u00A4\"/></iframe></svg>", u"\u00A4"},
    {"address", u"<svg><style><use id=\"m\" href=\"\u00A4\"/></style></svg>", u"\u00A4"},
    {"address", u"<math><annotation-xml><textarea><a id=\"m\" href=\"\u00A4\">x</a></textarea></annotation-xml></math>",
     u"\u00A4"},
    {"address", u"<svg><desc><svg><noembed><a id=\"m\" href=\"\u00A4\">x</a></noembed></svg></desc></svg>", u"\u00A4"},
    {"text", u"<svg><title><textarea id=\"m\">a\u00A4b</textarea></title></svg>", u"a\u00A4b"},
    {"text", u"<svg><circle/><p><textarea id=\"m\">a\u00A4b</textarea></p>", u"a\u00A4b"},
    {"text", u"<math><mtext><textarea id=\"m\">a\u00A4b</textarea></mtext></math>", u"a\u00A4b"},
    {"text", u"<svg><foreignObject><p id=\"m\">a\u00A4b</p></foreignObject></svg>", u"a\u00A4b"},
    {"attribute", u"<svg></svg><title></title><p id=\"m\" title=\"a\u00A4b\"></p>", u"a\u00A4b"},
    {"script", u"<svg><script id=\"m\">var s = 'a\u00A4b';</script></svg>", u"a\u00A4b"},
    {"script", u"<svg><script id=\"m\"><![CDATA[var s = \"a\u00A4b\";]]></script></svg>", u"a\u00A4b"},
    {"style", u"<svg><style id=\"m\">#m::after { content: \"a\u00A4b\" }</style></svg>", u"a\u00A4b"},
    {"handler", u"<svg><title></title><a id=\"m\" onclick=\"s = 'a\u00A4b'\">x</a></svg>", u"a\u00A4b"},
    {"animation", u"<svg><a><animate id=\"m\" attributeName=\"href\" values=\"\u00A4\"/></a></svg>", u"\u00A4"},
    {"animation", u"<svg><a><set id=\"m\" to=\u00A4 attributeName=href /></a></svg>", u"\u00A4"},
    {"animation",
     u"<svg><a><animate id=\"m\" attributeName=\"xlink:href\" values=\"https://panel.example/a; \u00A4\"/></a></svg>",
     u"https://panel.example/a; \u00A4"},
    {"tag", u"<svg><title><b id=\"m\" \u00A4></b></title></svg>", nullptr},
    // Where HTML comes back, a script reads no reference again.
    {"script", u"<svg><circle/><p><script id=\"m\">var s = 'a\u00A4b';</script></p></svg>", u"a\u00A4b"},
    {"script", u"<svg><title><script id=\"m\">var s = 'a\u00A4b';</script></title></svg>", u"a\u00A4b"},
    {"script", u"<svg><desc><script id=\"m\">var s = 'a\u00A4b';</script></desc></svg>", u"a\u00A4b"},
};

const std::u16string_view kPieces[] = {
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
    // Units that no page holds as they are: a browser reads them as the replacement character.
    std::u16string_view(u"\0", 1),
    u"\xD800",
    u"\xDFFF",
    u"a\xDBFF",
};

/// Pieces of the outside text of the shapes of code, which make code of a script more often than those above.
const std::u16string_view kCodePieces[] = {
    u"alert(1)", u"go(1)",     u"x=1",
    u"1",        u"x",         u";",
    u",",        u"(",         u")",
    u"=",        u" ",         u"\n",
    u"\u2028",   u"\u00A0",    u"'",
    u"\"",       u"`",         u"${",
    u"}",        u"\\",        u"/*",
    u"*/",       u"//",        u"<!--",
    u"-->",      u"</script>", u"</style>",
    u"&#39;",    u"&quot;",    u"{%",
    u"!!",       u"??",        std::u16string_view(u"\0", 1),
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

/// The ways by which outside text reaches the page besides standing in it as a stretch of its own: a caption's marker,
/// a block that writes an answer, a property of a design package and another question's caption that pipe the answer,
/// written either way.
const char16_t* const kPaths[] = {
    u"??Q??",
    u"{%= Q.Value %}",
    u"{%= CurrentQMC.PropValue(\"p\") %}",
    u"{%:= CurrentQMC.Var(\"p\") %}",
    // Another question's caption, and an operation that does not follow the origins of its units.
    u"{%:= Piped.LongCaption %}",
    u"{%:= CurrentQMC.PropValue(\"p\").ReplaceRegexp(\"z\", \"z\") %}",
};

/// The ways in for the shapes of code: an answer that "Write" lets through, besides a caption's marker, a block that
/// encodes and a property; and for the JSON shapes, the JSON of the question, and nothing else.
const char16_t* const kCodePaths[] = {
    u"{%:= Q.Value %}",
    u"??Q??",
    u"{%= Q.Value %}",
    u"{%:= CurrentQMC.Var(\"p\") %}",
};
const char16_t* const kJsonPaths[] = {u"{%:= Q.ToString() %}"};

/// The pattern's markup with the outside text in place of the marker, escaped for the page; as a script escaped it
/// for a string of its own, JSON say, when `asJson`, and as the text of an element, an error's message say, when
/// `asMarkup`.
CString Escaped(const Pattern& pattern, const CString& outside, bool asJson = false, bool asMarkup = false)
{
    const CString markup = pattern.markup;
    const int marker = markup.Find(kMarker);
    CMixedText text(markup.Left(marker));
    text.Append(asJson     ? CMixedText::Outside(outside).EscapedWithOrigins(TextTarget::JsonString)
                : asMarkup ? CMixedText::Outside(outside).EscapedWithOrigins(TextTarget::Html)
                           : CMixedText::Outside(outside));
    text.Append(markup.View().substr(marker + 1));
    const CMixedText escaped = text.EscapedWithOrigins(TextTarget::Html);
    // What was escaped for a script or a style sheet once is escaped no more when it is joined into a page again, as
    // a content of a design package that a script writes is.
    constexpr std::string_view kCodeKinds[] = {"script",      "handler",      "style",          "declaration",
                                               "bare script", "bare handler", "script address", "noscript script"};
    if (std::ranges::find(kCodeKinds, std::string_view(pattern.kind)) != std::end(kCodeKinds))
        EXPECT_EQ(escaped.Escaped(TextTarget::Html), escaped.Text());
    return escaped.Text();
}

/// The pattern's markup as a page writes it whose tag holds attributes that were translated on their own, those of a
/// table cell say; nothing when the marker stands in no attributes of a paragraph's tag.
std::optional<CString> EscapedAsAttributes(const Pattern& pattern, const CString& outside)
{
    const CString markup = pattern.markup;
    constexpr std::u16string_view kOpening = u"<p ";
    constexpr int kLength = static_cast<int>(kOpening.size());
    const int marker = markup.Find(kMarker);
    const int end = markup.Find(u'>');
    if (!markup.View().starts_with(kOpening) || end < marker)
        return std::nullopt;
    CMixedText attributes(markup.Mid(kLength, marker - kLength));
    attributes.Append(CMixedText::Outside(outside));
    attributes.Append(markup.View().substr(marker + 1, end - marker - 1));
    return CString(kOpening) + attributes.EscapedAsAttributes() + markup.Mid(end);
}

/// The pattern's markup as a page writes it from three texts that were translated one after another, with the
/// outside text in the middle one, and the cuts between them drawn anywhere in the author's markup around it: the
/// texts around a control whose tag one of them opens and another ends, say.
CString EscapedInPieces(const Pattern& pattern, const CString& outside, std::mt19937& cutting)
{
    const CString markup = pattern.markup;
    const int marker = markup.Find(kMarker);
    const int first = static_cast<int>(cutting() % (marker + 1));
    const int last = marker + 1 + static_cast<int>(cutting() % (markup.GetLength() - marker));
    CMixedText middle(markup.Mid(first, marker - first));
    middle.Append(CMixedText::Outside(outside));
    middle.Append(markup.View().substr(marker + 1, last - marker - 1));
    const CMixedText texts[] = {CMixedText(markup.Left(first)), middle, CMixedText(markup.Mid(last))};
    CString page;
    for (const CString& text : CMixedText::EscapedInTurn(texts))
        page += text;
    return page;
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

/// An open question whose answer a control's property pipes, on the page of a later question.
class OutsideHtml : public testing::Test {
protected:
    OutsideHtml()
    {
        m_survey.Open(u"Q");
        m_survey.Open(u"Piped").SetLongCaption(SurveyBuilder::kEnglish, u"??Q??");
        m_survey.Open(u"Last");
        PackageBuilder control = PackageBuilder::Control("Box");
        control.Property("p", "string", "??Q??");
        control.Property("velto-gridOrientation", "string", "??Q??");
        m_element.SetControlId(control.AddTo(m_survey.Get()).GetPortalId());
        m_walk.emplace(m_survey.Prepare());
        m_element.SetPositionSaisie(m_walk->Position(u"Last"));
        m_element.SetSelectedOutput(0);
        m_state = CInternetPageState(&m_errors, nullptr, nullptr, nullptr, nullptr, nullptr, &m_element);
        CMasqueLanguageContext cache;
        m_element.CElementVirtual::RunSetQmxProperties(m_walk->Interview(), m_state, cache, 0);
        m_state.SetElement(&m_element);
    }

    /// The pattern's markup with the path in place of the marker, translated for the page with the answer stored;
    /// false when the answer is refused or not stored as it was typed.
    bool Translated(const Pattern& pattern, const CString& path, const CString& answer, CString& page)
    {
        const int position = m_walk->Position(u"Q");
        if (!StoreAnswer(m_walk->Interview(), position, answer) ||
            m_walk->Interview().GetReponse(position).GetReponse() != answer)
            return false;
        CString markup = pattern.markup;
        markup.Replace(CString(kMarker), path);
        page = m_walk->Interview().Translate(
            markup, {.position = m_walk->Position(u"Last"), .pageState = &m_state, .target = TextTarget::Html});
        return true;
    }

    SurveyBuilder m_survey;
    std::optional<InterviewWalker> m_walk;
    CDOMElement m_element;
    EntryErrorList m_errors;
    CInternetPageState m_state;
};

TEST_F(OutsideHtml, EscapesOnceForEachPlaceAndFormsNoMarker)
{
    std::string cases = "[\n";
    int count = 0;
    int throughPaths = 0;
    int asAttributes = 0;
    int inPieces = 0;
    // `cutting` draws where the texts are cut that are escaped one after another; the other draws are `random`'s.
    bool markupToo = false;
    bool markupInTags = false;
    // `paths` are the ways in through the interview; where `onlyPaths`, a case that none of them takes is not drawn.
    const auto check = [&](const Pattern& pattern, std::mt19937& random, std::mt19937* cutting,
                           std::span<const char16_t* const> paths = kPaths, bool onlyPaths = false,
                           std::span<const std::u16string_view> pieces = kPieces) {
        CString outside;
        for (int left = 1 + static_cast<int>(random() % 4); left > 0; --left)
            outside += pieces[random() % pieces.size()];
        // In a script's string, what a script escaped for one already stands as it is.
        const CString kind = CString(FromUtf8(pattern.kind));
        const bool asJson = (kind == u"script" || kind == u"handler") && random() % 2 == 0;
        // Outside text that is HTML already, which text and attribute values take, those without quotes too.
        const bool asMarkup =
            !asJson && !onlyPaths && markupToo &&
            (kind == u"text" || kind == u"attribute" || (markupInTags && kind != u"document script")) &&
            random() % 2 == 0;
        // Every other case reaches the page through a caption, a block or a property, and some through the
        // attributes of a tag that the page writes around them, or through texts that it writes one after another.
        const size_t way = random() % (onlyPaths ? paths.size() : 2 * paths.size());
        CString page;
        CString harmless;
        if (asMarkup) {
            page = Escaped(pattern, outside, false, true);
            harmless = Escaped(pattern, u"x");
        } else if (way < paths.size() && Translated(pattern, paths[way], u"x", harmless) &&
                   Translated(pattern, paths[way], outside, page)) {
            ++throughPaths;
        } else if (onlyPaths) {
            return;
        } else if (const auto attributes = EscapedAsAttributes(pattern, outside); way == paths.size() && attributes) {
            page = *attributes;
            harmless = *EscapedAsAttributes(pattern, u"x");
            ++asAttributes;
        } else if (cutting && way > paths.size()) {
            std::mt19937 again = *cutting;
            page = EscapedInPieces(pattern, outside, *cutting);
            harmless = EscapedInPieces(pattern, u"x", again);
            ++inPieces;
        } else {
            page = Escaped(pattern, outside, asJson);
            harmless = Escaped(pattern, u"x");
        }
        page = Page(page);
        harmless = Page(harmless);
        SCOPED_TRACE(ToUtf8(page));
        // The patterns hold no marker of their own.
        for (const std::u16string_view marker : {u"{%", u"%}", u"!!", u"??"})
            EXPECT_EQ(CountOf(page, marker), 0) << ToUtf8(marker);
        CString expected = pattern.expected ? CString(pattern.expected) : CString();
        // A script or a style sheet reads text that is HTML already in its string as the markup that it is, a NUL
        // in it too, which a script's string escape gives back as it was.
        const bool isCode = kind == u"script" || kind == u"handler" || kind == u"noscript script" ||
                            kind == u"declaration" || kind == u"style";
        expected.Replace(CString(kMarker),
                         asMarkup && isCode ? CMixedText::Outside(outside).Escaped(TextTarget::Html) : outside);
        cases += count++ ? ",\n" : "";
        cases += "{\"kind\":\"" + std::string(pattern.kind) + "\",\"page\":" + JsonText(page) +
                 ",\"harmless\":" + JsonText(harmless) +
                 ",\"expected\":" + (pattern.expected ? JsonText(expected) : "null") + "}";
    };
    std::mt19937 random(43);
    constexpr int kCases = 3000;
    for (int index = 0; index < kCases; ++index)
        check(kPatterns[index % std::size(kPatterns)], random, nullptr);
    // Most answers are stored as typed and come back through every path.
    EXPECT_GT(throughPaths, kCases / 3);
    EXPECT_GT(asAttributes, kCases / 100);

    // The shapes added since, and every shape again in texts escaped one after another.
    std::mt19937 more(4302);
    std::mt19937 cutting(4303);
    constexpr int kMoreCases = 1500;
    for (int index = 0; index < kMoreCases; ++index) {
        const bool isMeta = index % 3 == 0;
        check(isMeta ? kMetaPatterns[index / 3 % std::size(kMetaPatterns)] : kPatterns[index % std::size(kPatterns)],
              more, &cutting);
    }
    EXPECT_GT(inPieces, kMoreCases / 5);

    // The shapes that the reading of addresses, data addresses and escaped scripts gives, and every text and
    // attribute shape again with outside text that is HTML already.
    std::mt19937 reading(4304);
    std::mt19937 cuttingAgain(4305);
    markupToo = true;
    constexpr int kReadingCases = 1500;
    for (int index = 0; index < kReadingCases; ++index) {
        const bool isReading = index % 2 == 0;
        check(isReading ? kReadingPatterns[index / 2 % std::size(kReadingPatterns)]
                        : kPatterns[index / 2 % std::size(kPatterns)],
              reading, &cuttingAgain);
    }

    // The pages that frames hold, tags and schemes, with outside text that is HTML already there too.
    std::mt19937 nested(4306);
    std::mt19937 cuttingNested(4307);
    markupInTags = true;
    constexpr int kNestedCases = 900;
    for (int index = 0; index < kNestedCases; ++index)
        check(kNestedPatterns[index % std::size(kNestedPatterns)], nested, &cuttingNested);

    // Noscript elements, and scripts, handlers and openings of tags, with outside text that is HTML already there too.
    std::mt19937 noscript(4308);
    std::mt19937 cuttingNoscript(4309);
    constexpr int kNoscriptCases = 1300;
    for (int index = 0; index < kNoscriptCases; ++index)
        check(kNoscriptPatterns[index % std::size(kNoscriptPatterns)], noscript, &cuttingNoscript);

    // Outside text bare as code, with text that is HTML already and what "Write" lets through; and the JSON of a
    // question that "Write" puts into a script.
    std::mt19937 code(4310);
    std::mt19937 cuttingCode(4311);
    constexpr int kCodeCases = 1200;
    const int before = count;
    for (int index = 0; index < kCodeCases; ++index) {
        const Pattern& pattern = kCodePatterns[index % std::size(kCodePatterns)];
        const bool isJson = std::string_view(pattern.kind).starts_with("json");
        check(pattern, code, &cuttingCode, isJson ? std::span<const char16_t* const>(kJsonPaths) : kCodePaths, isJson,
              kCodePieces);
    }
    EXPECT_GT(count - before, kCodeCases * 9 / 10);

    // SVG and MathML, with outside text that is HTML already there too.
    std::mt19937 foreign(4312);
    std::mt19937 cuttingForeign(4313);
    constexpr int kForeignCases = 1000;
    for (int index = 0; index < kForeignCases; ++index)
        check(kForeignPatterns[index % std::size(kForeignPatterns)], foreign, &cuttingForeign);
    if (const char* const file = std::getenv("VELTO_HTML_CASES"))
        std::ofstream(file) << cases << "\n]\n";
}

TEST_F(OutsideHtml, GivesNoStructuralPropertyTheAnswersText)
{
    // The orientation of a grid lays the control out, and the page reads the answers back by it.
    for (const char16_t* const path : {u"{%= CurrentQMC.PropValue(\"velto-gridOrientation\") %}",
                                       u"{%:= CurrentQMC.Var(\"velto-gridOrientation\") %}"}) {
        CString page;
        ASSERT_TRUE(Translated({"text", u"<p>\u00A4</p>", nullptr}, path, u"horizontal", page));
        EXPECT_EQ(page, u"<p></p>") << ToUtf8(path);
        ASSERT_TRUE(Translated({"text", u"<p>\u00A4|{%= CurrentQMC.PropValue(\"p\") %}</p>", nullptr}, path,
                               u"horizontal", page));
        EXPECT_EQ(page, u"<p>|horizontal</p>") << ToUtf8(path);
    }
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

TEST_F(OutsideHtmlCaptions, EscapeWhatABlockWritesForThePlaceItLandsIn)
{
    const struct {
        CString answer;
        CString caption;
        CString html;
    } cases[] = {
        {u"x onclick=alert(1)", u"<p title={%= Q.Value %}>", u"<p title=x&#32;onclick&#61;alert&#40;1&#41;>"},
        {u"javascript:alert(1)", u"<a href=\"{%= Q.Value %}\">", u"<a href=\"javascript%3Aalert%281%29\">"},
        {u"a\"b", u"<script>var s = \"{%= Q.Value %}\";</script>", u"<script>var s = \"a\\u0022b\";</script>"},
        {u"a\"b", u"<p>{%= \"<\" + Q.Value %}</p>", u"<p>&lt;a&quot;b</p>"},
        // What the block writes as it is stays the respondent's markup, as the author asked.
        {u"<b>", u"<p>{%:= Q.Value %}</p>", u"<p><b></p>"},
    };
    for (const auto& [answer, caption, html] : cases)
        EXPECT_EQ(Translate(answer, caption), html) << ToUtf8(caption);
}

TEST_F(OutsideHtmlCaptions, EscapeAnAnswerForTheScriptOfAnAddressThatRunsOne)
{
    // A browser decodes the address's percent escapes before it runs the script, and so would run the answer's quote.
    const CString answer = u"');alert(1)//%27";
    const CString script = u"\\u0027\\u0029\\u003balert\\u00281\\u0029\\u002f\\u002f\\u002527";
    const struct {
        CString caption;
        CString html;
    } cases[] = {
        {u"<a href=\"javascript:go('??Q?\?')\">x</a>", u"<a href=\"javascript:go('" + script + u"')\">x</a>"},
        {u"<a href=javascript:go('??Q?\?')>x</a>", u"<a href=javascript:go('" + script + u"')>x</a>"},
        {u"<form action=' Java\tScript:go(\"!!Q!!\")'>", u"<form action=' Java\tScript:go(\"" + script + u"\")'>"},
        // A browser reads a numeric reference without its ";" too.
        {u"<a href=\"javascript&#58go('??Q?\?')\">x</a>", u"<a href=\"javascript&#58go('" + script + u"')\">x</a>"},
        {u"<a href='javascript&#x3Ago(\"??Q?\?\")'>x</a>", u"<a href='javascript&#x3Ago(\"" + script + u"\")'>x</a>"},
        // Any other address takes the answer percent-encoded.
        {u"<a href=\"https://panel.example/?q=??Q??\">x</a>",
         u"<a href=\"https://panel.example/?q=%27%29%3Balert%281%29%2F%2F%2527\">x</a>"},
    };
    for (const auto& [caption, html] : cases)
        EXPECT_EQ(Translate(answer, caption), html) << ToUtf8(caption);
}

/// Texts that a page writes one after another: each gets back its own units, and answers at the ends of two of them
/// are read where they land in the whole.
TEST(OutsideHtmlInTurn, KeepEachTextsUnitsAndReadTheAnswersAtTheirEndsWhereTheyLand)
{
    const auto text = [](std::u16string_view author, std::u16string_view outside = {},
                         std::u16string_view afterwards = {}) {
        CMixedText mixed{CString(author)};
        mixed.Append(CMixedText::Outside(CString(outside)));
        mixed.Append(CString(afterwards));
        return mixed;
    };
    const struct {
        std::vector<CMixedText> texts;
        CStringArray expected;
    } cases[] = {
        // The author's units of two texts in a row stay in each, though the page writes its markup between them.
        {{text(u"<b title=\""), text(u"y"), text(u"", u"\" x", u"\">")}, {u"<b title=\"", u"y", u"&quot; x\">"}},
        // An address that one answer begins and the next goes on with: what the second adds is no part of the
        // scheme that the first begins.
        {{text(u"<a href=\"", u"javascript"), text(u"", u":alert(1)", u"\">x</a>")},
         {u"<a href=\"javascript", u"%3Aalert%281%29\">x</a>"}},
        {{text(u"<a href=", u"java"), text(u"", u"script:"), text(u"", u"alert(1)", u">x</a>")},
         {u"<a href=java", u"script%3A", u"alert%281%29>x</a>"}},
        // A scheme that the author's units before and after an answer would name with it.
        {{text(u"<a href=\"java"), text(u"", u"script"), text(u":alert(1)\">x</a>")},
         {u"<a href=\"java", u"%73cript", u":alert(1)\">x</a>"}},
        {{text(u"<a href=", u"javascript"), text(u"&#58;x>")}, {u"<a href=%6Aavascript", u"&#58;x>"}},
        // A script block that an escaped comment keeps open past the end tag of the script that it writes.
        {{text(u"<script><!--<script>"), text(u"</script>"), text(u"", u"a(1)", u"--></script>")},
         {u"<script><!--<script>", u"</script>", u"a\\u00281\\u0029--></script>"}},
        // An answer in each of three texts, in a value without quotes that the first opens and the last ends.
        {{text(u"<i title=", u"a b"), text(u"", u"\"c"), text(u"", u"'d", u" class=k>x</i>")},
         {u"<i title=a&#32;b", u"&#34;c", u"&#39;d class=k>x</i>"}},
    };
    for (const auto& [texts, expected] : cases) {
        const CStringArray escaped = CMixedText::EscapedInTurn(texts);
        EXPECT_EQ(escaped, expected) << ToUtf8(escaped.back());
    }
}

TEST_F(OutsideHtmlCaptions, EscapeAnAnswerAfterACommentWhereABrowserEndsIt)
{
    for (const CString comment : {u"<!-->", u"<!--->", u"<!-- a --!>"}) {
        EXPECT_EQ(Translate(u"javascript:alert(1)", comment + u"<a href=\"??Q??\">x</a>"),
                  comment + u"<a href=\"javascript%3Aalert%281%29\">x</a>")
            << ToUtf8(comment);
    }
}

TEST_F(OutsideHtmlCaptions, TakeAnAnswerAfterTheAuthorsQuoteInARefreshAsTheWholeAddress)
{
    const CString caption = u"<meta http-equiv=\"refresh\" content=\"0; url='??Q??'\">";
    EXPECT_EQ(Translate(u"https://panel.example/back", caption),
              u"<meta http-equiv=\"refresh\" content=\"0; url='https://panel.example/back'\">");
    EXPECT_EQ(Translate(u"javascript:alert(1)", caption),
              u"<meta http-equiv=\"refresh\" content=\"0; url='javascript%3Aalert%281%29'\">");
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
        // A refresh opens the address after its delay as a link does.
        EXPECT_EQ(Translate(answer, u"<meta http-equiv=\"refresh\" content=\"3;URL=??Q??\">"),
                  u"<meta http-equiv=\"refresh\" content=\"3;URL=" + href + u"\">")
            << ToUtf8(answer);
    }
    EXPECT_EQ(Translate(u"'javascript:alert(1)", u"<meta http-equiv=\"refresh\" content=\"0; url=??Q??\">"),
              u"<meta http-equiv=\"refresh\" content=\"0; url=%27javascript%3Aalert%281%29\">");
    // Elsewhere the content of a meta tag is text.
    EXPECT_EQ(Translate(u"javascript:alert(1)", u"<meta name=\"description\" content=\"??Q??\">"),
              u"<meta name=\"description\" content=\"javascript:alert(1)\">");
}

TEST_F(OutsideHtmlCaptions, KeepTheJsonOfAQuestionInsideTheAuthorsStringInAScriptOrAHandler)
{
    // The JSON is code, which an author may also hold in a string, of JSON.parse say: a quote, a backquote or a "${"
    // of the answer inside its strings ends no string of the script. In a handler, the JSON's quotes end no value.
    const CString answer = u"';alert(1)//`${alert(2)}\"";
    for (const CString caption : {u"<script>var q = JSON.parse('{%:= Q.ToString() %}');</script>",
                                  u"<script>var q = `{%:= Q.ToString() %}`;</script>",
                                  u"<button onclick=\"go('{%:= Q.ToString() %}')\">x</button>",
                                  u"<button onclick='go(\"{%:= Q.ToString() %}\")'>x</button>"}) {
        const ParsedPage page(Translate(answer, caption));
        const ParsedPage::Element& element = page.Elements().at(0);
        const CString code = element.tag == u"script" ? element.text : element[u"onclick"];
        const int value = code.Find(u"\"inputValue\":\"");
        ASSERT_GE(value, 0) << ToUtf8(code);
        EXPECT_EQ(code.Mid(value, code.ReverseFind(u'}') - value),
                  u"\"inputValue\":\"\\u0027;alert(1)//\\u0060\\u0024{alert(2)}\\\"\"")
            << ToUtf8(code);
        EXPECT_EQ(page.Outline(), u"<" + element.tag + (element.tag == u"script" ? u">" : u" onclick>"));
    }
}

TEST_F(OutsideHtmlCaptions, WriteTheJsonOfAQuestionThatABlockEncodesAsText)
{
    // What a block encodes is text, the JSON of an object too: in a script, the content of the author's string.
    const CString page = Translate(u"a\"b", u"<script>var s = \"{%= Q.ToString() %}\";</script>");
    const CString code = ParsedPage(page).Elements().at(0).text;
    EXPECT_TRUE(code.StartsWith(u"var s = \"\\u007b\\u0022shortcut\\u0022")) << ToUtf8(code);
    EXPECT_EQ(code.Find(u"a\\\"b"), -1) << ToUtf8(code);
}

TEST(OutsideHtmlAsMarkup, BeginsNoTagDirectlyAfterTheAuthorsOpening)
{
    // Text that is HTML already directly after the author's "<" would begin a tag of the respondent's, and after "</"
    // an end tag that ends the author's text area, after which the author's handler is live.
    const auto page = [](const CString& message, const CString& answer) {
        CMixedText text(u"<p id=\"a1\"><");
        text.Append(CMixedText(message, TextOrigin::OutsideMarkup));
        text.Append(u"</p><textarea id=\"a2\"></");
        text.Append(CMixedText(message, TextOrigin::OutsideMarkup));
        text.Append(u"><b id=\"a3\" onclick=\"s='");
        text.Append(CMixedText::Outside(answer));
        text.Append(u"'\">x</b></textarea>");
        return text.Escaped(TextTarget::Html);
    };
    const ParsedPage harmless(page(u"harmless", u"harmless"));
    ASSERT_EQ(harmless.Outline(), u"<p id><textarea id>");
    for (const CString attack : {u"img src=x onerror=alert(1)", u"textarea &#39;);alert(1)//"}) {
        const CString html = page(attack, u"');alert(1)//");
        EXPECT_EQ(ParsedPage(html).Outline(), harmless.Outline()) << ToUtf8(html);
    }
}

TEST(OutsideHtmlAsMarkup, EndsNoScriptAtAnEndTagThatItNamesAfterTheAuthorsOpening)
{
    // The page writes the first unit of such text after "</" or "<" as a reference, so that a browser reads no end tag
    // of the script there, nor the opening of a script inside its comment. What follows is read as the browser reads
    // it: the answer is escaped as after a message that names no tag.
    const auto answerAfter = [](std::u16string_view before, const CString& message, std::u16string_view after) {
        CMixedText text(before);
        text.Append(CMixedText(message, TextOrigin::OutsideMarkup));
        text.Append(after);
        text.Append(CMixedText::Outside(u"${alert(1)}\\'\"`javascript:alert(1)"));
        text.Append(u"\">x</a>`;</script>");
        const CString html = text.Escaped(TextTarget::Html);
        return html.Mid(html.Find(after) + static_cast<int>(after.size()));
    };
    const struct {
        std::u16string_view before, after;
    } places[] = {
        // Still in the script, in the template of its string.
        {u"<script>var s = \"</", u"\"; var t = `"},
        // Out of the script at the author's end tag, in an address.
        {u"<script><!--<", u"</script><a href=\""},
    };
    for (const auto& place : places) {
        const CString expected = answerAfter(place.before, u"b>", place.after);
        for (const CString message : {u"script>", u"SCRIPT >", u"script/>"})
            EXPECT_EQ(answerAfter(place.before, message, place.after), expected) << ToUtf8(message);
    }
}

}  // namespace
}  // namespace velto
