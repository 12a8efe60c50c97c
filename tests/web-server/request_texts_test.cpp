/*
 * Checks the text that goes in and out of a web request: query strings split into named values,
 * error answers escaped for the form they are sent in, and percent-encoding. Nothing here starts a
 * server; each test calls the code directly and compares whole strings, so any change in escaping
 * or order shows up as a failure.
 */
#include <gtest/gtest.h>

#include "support/printers.h"
#include "web-server/http_masque_server_virtual.h"

namespace velto {
namespace {

CString Parsed(const CString& text, bool strip = true)
{
    CIsapiParameter parameters(strip);
    const bool stored = parameters.Parse(text);
    // Parse reports whether anything was stored: "k=a=b&&" leaves no entry, so it must return
    // false.
    EXPECT_EQ(stored, parameters.GetCount() > 0);
    CString list;
    for (const auto& [name, value] : parameters.GetMap())
        list += Formatted(u"[%s|%s]", name, value);
    return list;
}

TEST(RequestParameters, SurviveAnyText)
{
    // Expected lists follow the map's order, not that of the text. A repeated name takes the next
    // free number: in the second case the second "a" becomes a_1, and the third becomes a_3
    // because a_2 is already taken.
    const std::pair<CString, CString> cases[] = {
        {u"", u""},
        {u"a=1&a_2=x&a=2&a=3", u"[a|1][a_1|2][a_2|x][a_3|3]"},
        {u"mfcisapicommand=Go&Action=Stay", u"[Action|Go][Action_1|Stay]"},
        {u"s=caf%C3%a9+bar&M4+7=on", u"[M4 7|on][s|café bar]"},
        {u"k=a=b&&", u""},
        {u"a=1&a=&flag", u"[a|][flag|]"},
        {u"a=1&=2", u"[|2][a|1]"},
        // A "%" that two hexadecimal digits do not follow stays as typed.
        {u"v=50%&w=%5&x=%9zb&y=%FF&z=%zz%1&t=abc%", u"[t|abc%][v|50%][w|%5][x|%9zb][y|\uFFFD][z|%zz%1]"},
        {u"a=%%41%4&b=100%25%", u"[a|%A%4][b|100%%]"},
        {u"x=%3Cb%3E%26lt;%26%2362;%26amp;", u"[x|b&amp;]"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(Parsed(text), expected) << text;
    // Without stripping, the decoded angle brackets stay; the last case above loses them, even
    // when written as entities.
    EXPECT_EQ(Parsed(u"x=%3Cb%3E", false), u"[x|<b>]");
}

// Keeps the last body or redirect address in one field, so each expectation must come before the
// next call overwrites it.
class Response final : public CHttpOutputVirtual {
public:
    void SetResponseHeader(const std::string&) override {}
    const char* GetResponseHeader() override { return nullptr; }
    void Redirect(const CString& url) override { sent = url; }
    void SendResponse(OutputFormat, const CString& body, int) override { sent = body; }

    CString sent;
};

TEST(ErrorAnswers, AreEscapedForTheirForm)
{
    Response response;
    response.ShowGeneralErrorInJson(109, u"\"S\"");
    EXPECT_EQ(response.sent,
              uR"x({"message":"Questionnaire '\"S\"' is not available - reason (109)", "success" : false})x");
    response.ShowGeneralErrorInJavascript(106, u"S");
    EXPECT_EQ(response.sent, uR"x(alert("Questionnaire \'S\' unexpected error - reason (106)");)x");
    response.ShowErrorQuestionnaireUnavailable(u"<a/>", 1000, {}, {});
    EXPECT_EQ(response.sent, u"<html><body>Unknown error &lt;a&#x2F;&gt;</body></html>");
    // Given an address, the error goes out as a redirect instead of a page. The line break in it
    // must leave as %0D%0A, or the rest would start a header of its own.
    response.ShowErrorQuestionnaireUnavailable(u"A&B\n", 103, u"U\r\nSet-Cookie: a", u"X\x7F é");
    EXPECT_EQ(response.sent, u"U%0D%0ASet-Cookie: a?Error=103&SurveyName=A&amp;B%0A&WVID=X%7F é");
}

// Makes URLEncode callable from the test by class name, without an instance.
struct ServerTools : CHttpMasqueServerVirtual {
    using CHttpMasqueServerVirtual::URLEncode;
};

TEST(UrlEncoding, UsesUtf8OnlyWhereOneByteIsNotEnough)
{
    // "§" fits in one byte and gives %A7, while "€" needs its three UTF-8 bytes, %E2%82%AC; "é"
    // passes unchanged.
    EXPECT_EQ(ServerTools::URLEncode(u"a b&é§€😀"), u"a+b%26é%A7%E2%82%AC%F0%9F%98%80");
}

}  // namespace
}  // namespace velto
