/*
 * Checks the conversions between bytes, Base64, URL escapes, HTML and plain text, mostly with
 * tables run through ExpectConversions. The conversion of HTML to plain text is also compared with
 * PlainTextTheSlowWay, a simple model written here, on random broken markup. Further tests use
 * very long pages, where repeated searching from the front would be slow.
 */
#include <random>

#include "foundation/static_tools.h"
#include "support/printers.h"

namespace velto {
namespace {

using Tools = CStaticTools;

// The parameter type selects the wide overload where a converter has several, and a lambda without
// captures fits it too.
void ExpectConversions(CString (*convert)(std::u16string_view),
                       std::initializer_list<std::pair<CString, CString>> cases)
{
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(convert(text), expected) << text;
}

/// The conversion as plainly as it can be put, always searching from the front.
CString PlainTextTheSlowWay(CString text)
{
    // Returns the length of the tag up to and including its closing bracket, or 0 if the opening
    // is absent or never closed; first receives its position.
    const auto findTag = [&text](std::u16string_view opening, int& first) {
        first = text.Find(opening);
        return std::max(text.Find(u'>', first) - first + 1, 0) * (first >= 0);
    };
    // Declared outside the loop because a link without an address of its own repeats the last one.
    CString address;
    for (int first = 0, length = 0; (length = findTag(u"<a", first)) > 0;) {
        const CString tag = text.Mid(first, length);
        const int opening = tag.Find(u'"', tag.Find(u"href="));
        if (const int closing = tag.Find(u'"', opening + 1); opening >= 0 && closing >= 0)
            address = tag.Mid(opening + 1, closing - opening - 1);
        text.Delete(first, length);
        // Searches again from the front, so an end tag that stands before its start tag is paired
        // as well.
        if ((length = findTag(u"</a", first)) > 0)
            text = text.Left(first) + u" [" + address + u"]" + text.Mid(first + length);
    }
    // If the closing bracket comes first, just that one character goes. Once either kind has run
    // out the rest stays, which is why 2 > 1 survives in the table further down.
    while (text.Contains(u'<') && text.Contains(u'>')) {
        const int first = text.FindOneOf(u"<>");
        text.Delete(first, text.Find(u'>') - first + 1);
    }
    // Decoding can bring new tags to light, as with &lt;b&gt;, so the whole conversion repeats
    // until nothing is left to decode.
    return Tools::ReplaceSpecialHTMLCodes(text) ? PlainTextTheSlowWay(text) : Trimmed(text);
}

TEST(TextEncodings, FallBackOnWindows1252WhenNoCharacterReadsAsUtf8)
{
    // One complete multi-byte character is enough to treat the whole text as UTF-8, and stray
    // bytes then become U+FFFD. An encoded U+FFFD counts as such a character; plain ASCII letters
    // do not.
    const std::pair<std::string, CString> cases[] = {
        {"caf\xC3\xA9", u"café"},
        {"caf\xE9 \x80", u"café €"},
        {"D\xE9sol\xE9", u"Désolé"},
        {"caf\xE9\x80", u"café€"},
        {"\xE9\x91 \xF0\x9F\x98", u"é‘ ðŸ˜"},
        {"\xC3\xA9\xE9", u"é\uFFFD"},
        {"\xEF\xBF\xBD\xE9", u"\uFFFD\uFFFD"},
        {"", u""},
    };
    for (const auto& [bytes, expected] : cases)
        EXPECT_EQ(Tools::FromUTF8(bytes), expected) << bytes;
}

TEST(TextEncodings, WriteBase64InLines)
{
    // A line holds 72 characters, which is 54 bytes. A full last line is followed by an empty one,
    // so 54 bytes end in two line feeds, and no bytes at all still give one.
    const std::pair<std::string, CString> cases[] = {
        {"", u"\n"},
        {"ab", u"YWI=\n"},
        {"\xFB\xFF\xBF", u"+/+/\n"},
        {std::string(53, '\0'), CString(u'A', 71) + u"=\n"},
        {std::string(54, '\0'), CString(u'A', 72) + u"\n\n"},
        {std::string(55, '\0'), CString(u'A', 72) + u"\nAA==\n"},
    };
    CByteArray decoded;
    for (const auto& [bytes, expected] : cases) {
        CString text;
        Tools::EncodeFromBinary(bytes.data(), bytes.size(), text);
        EXPECT_EQ(text, expected);
        Tools::DecodeToBinary(text, decoded);
        EXPECT_EQ(decoded, CByteArray(bytes.begin(), bytes.end()));
    }
    // The blank and the star are skipped; the final 0 carries only six bits and yields no byte.
    Tools::DecodeToBinary(u"YW J*j0", decoded);
    EXPECT_EQ(decoded, (CByteArray{'a', 'b', 'c'}));
}

TEST(TextEncodings, UndoUrlEscapes)
{
    // A plus sign stays, incomplete escapes are kept, and %2541 is decoded once, to %41.
    ExpectConversions(Tools::EscapeToAscii, {{u"a%20b+%e9", u"a b+é"}, {u"50%", u"50%"}, {u"%2541%4", u"%41%4"}});
    EXPECT_EQ(Tools::EscapeToAscii("%C3%A9"), "\xC3\xA9");
    // Blanks are ignored, while x counts as a zero digit.
    EXPECT_EQ(Tools::FromHex(u" 1xF "), 0x10F);
}

TEST(Html, EscapesMarkupAndCommonLetters)
{
    EXPECT_EQ(Tools::MakeHtmlProof(u"<\"Café\" & 5€ ñ'>"), u"&lt;&quot;Caf&eacute;&quot; &amp; 5&euro; ñ'&gt;");
    // One call does not undo both nestings alike: the doubly escaped quote is fully decoded, but
    // the doubly escaped bracket stops at &lt;.
    CString text = u"&amp;lt;&amp;quot;&nbsp;&copy;";
    EXPECT_TRUE(Tools::ReplaceSpecialHTMLCodes(text));
    EXPECT_EQ(text, u"&lt;\" ©");
}

TEST(Html, DecodesOnlyWellFormedReferences)
{
    // Codes from 55296 to 57343 are halves of a surrogate pair, which no reference may name alone.
    const CString malformed = u"&#x41; &#; &#0; &#-5; &#1114112; &#99999999999; &# 65; &#65 &#55296; &#56320; "
                              u"&#57343;&#56319; &#56319;&#57343;";
    ExpectConversions(Tools::CStringFromHTMLCompatibleText,
                      {{u"&#233;&#128512;&#55295;&#57344;", u"é\U0001F600\uD7FF\uE000"},
                       {u"&#&#38;#65;", u"&#&#65;"},
                       {malformed, malformed}});
}

TEST(Html, BecomesPlainText)
{
    ExpectConversions(Tools::ConvertHTMLToPlainText,
                      {
                          {u"<title>t</title><BODY x><p><a href=\"x.html\">Next</a></p></Body>", u"Next [x.html]"},
                          {u"<a href=\"x\">1</a> <a>2</a>", u"1 [x] 2 [x]"},
                          {u" &lt;b&gt;bold ", u"bold"},
                          {u"1 > 0 <i>and</i> 2 > 1", u"1  0 and 2 > 1"},
                      });
    CString many;
    for (int i = 0; i < 10001; ++i)
        many += u"<i>";
    // Removal of ordinary tags stops after 10000, so the last of 10001 remains.
    EXPECT_EQ(Tools::ConvertHTMLToPlainText(many), u"<i>");
}

TEST(Html, BecomesTheSamePlainTextHoweverItIsBroken)
{
    // The escaped bracket matters here: it forms tags only after decoding and so reaches the
    // repeated pass.
    const std::u16string_view pieces[] = {u"<a", u"</a",     u"<",  u">", u">",   u"/",
                                          u"a",  u"href=\"", u"\"", u"x", u"&lt;"};
    std::mt19937 random(1);
    for (int round = 0; round < 5000; ++round) {
        CString html;
        for (int i = 0; i < 20; ++i)
            html += pieces[random() % std::size(pieces)];
        ASSERT_EQ(Tools::ConvertHTMLToPlainText(html), PlainTextTheSlowWay(html)) << html;
    }
}

TEST(Html, PairsLinkTagsThatLieFarApart)
{
    CString starts;
    CString ends;
    CString addresses;
    for (int i = 0; i < 20000; ++i) {
        starts.AppendFormat(u"<a href=\"%d\">", i);
        ends += u"</a>";
        addresses.AppendFormat(u" [%d]", i);
    }
    const CString text(u'x', 100000);
    // The texts are compared inside EXPECT_TRUE so that a failure does not print more than 100000
    // characters.
    EXPECT_TRUE(Tools::ConvertHTMLToPlainText(starts + text + ends) == text + addresses);
    EXPECT_TRUE(Tools::ConvertHTMLToPlainText(u'x' + ends + text + starts) == u'x' + addresses + text);
    // The end tag is never closed, so no link finds a partner: the start tags vanish without an
    // address and the unfinished tag stays.
    EXPECT_TRUE(Tools::ConvertHTMLToPlainText(starts + u"</a" + text) == u"</a" + text);
}

TEST(Html, CompletesPages)
{
    // Only a page without a head receives the title; an existing one stays untitled. The %s must
    // come through untouched, so the page may not serve as a format string.
    ExpectConversions(
        [](std::u16string_view page) { return Tools::FixHtmlPage(page, u"T"); },
        {
            {u"a\n%s", u"<html>\n<head>\n\t<title>T</title>\n</head>\n<body>\n\ta\n\t%s\n</body>\n</html>"},
            {u"<body>a</body>", u"<html>\n<head>\n\t<title>T</title>\n</head>\n<body>a\n</body>\n</html>"},
            {u"<head>", u"<html>\n<head>\n</head>\n<body>\n</body>\n</html>"},
            {u"<HEAD></HEAD><BODY>a", u"<html>\n\t<HEAD></head>\n<body>a</body>\n</html>"},
            {u"<HTML><body>a", u"<HTML><body>a\n\t</body>\n</html>"},
        });
}

}  // namespace
}  // namespace velto
