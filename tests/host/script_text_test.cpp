// Script texts built around a respondent's text, through the real host: the author's markup and the structure of an
// address stay as written, and what the respondent typed, through every text operation, shows as typed and runs
// nothing.

#include "host_fixture.h"
#include "support/parsed_page.h"

namespace velto {
namespace {

/// The text of the first element of the page with that id, up to its next tag, or one of its attributes.
CString Of(const ParsedPage& page, const CString& id, const CString& attribute = {})
{
    for (const auto& element : page.Elements()) {
        if (element[u"id"] == id)
            return attribute.IsEmpty() ? element.text : element[attribute];
    }
    return u"(none)";
}

/// The value of a query parameter as a server reads it: each "%" and two hexadecimal digits are a byte of UTF-8.
CString PercentDecoded(std::u16string_view value)
{
    std::string bytes;
    for (size_t index = 0; index < value.size(); ++index) {
        if (value[index] == u'%' && index + 2 < value.size()) {
            bytes += static_cast<char>(std::stoi(ToUtf8(value.substr(index + 1, 2)), nullptr, 16));
            index += 2;
        } else {
            bytes += ToUtf8(value.substr(index, 1));
        }
    }
    return FromUtf8(bytes);
}

/// A text as a dictionary shows it in JSON, with a backslash written as its code.
CString AsJsonString(const CString& text)
{
    CString json = text;
    json.Replace(u"\\", u"\\u005C");
    json.Replace(u"\"", u"\\\"");
    return u'"' + json + u'"';
}

TEST_F(HostTest, KeepsTheAuthorsMarkupAroundAnAnswerThatScriptsPassOn)
{
    SurveyBuilder texts;
    texts.ScreenGroup(u"Web").GetAdrSettings()->GetAdrInternetOptions()->SetUseDefaultAll(true);
    CQuestion& pid = texts.Open(u"PID");
    pid.SetTypeImportation(ImportType::WebParameter);
    pid.SetChaineImportation(u"pid");
    pid.SetInvisibleWhenImported(true);
    texts.Open(u"Nm");
    CQuestion& check = texts.Single(u"Check", {u"Yes", u"No"});
    check.SetLongCaption(
        SurveyBuilder::kEnglish,
        u"<a id=\"back\" href=\"!!\"https://panel.example/back/done?pid=\" + PID.Value + \"&st=1\"!!\">back</a>"
        u"!!Replace(\"<i id=\\\"replaced\\\">(x)</i>\", \"x\", Nm.Value)!!"
        u"!!(\"<u id=\\\"joined\\\">,\" + Nm.Value + \",</u>\").Split(\",\").Join(\"\")!!"
        u"!!Dim d As Dictionary\nd[\"k\"] = Nm.Value\nd[\"j\"] = \"<s id=\\\"member\\\">\"\nd[\"j\"] + d[\"k\"] + "
        u"\"</s>\"!!"
        u"!!Dim e As Dictionary\ne[\"k\"] = Nm.Value\n\"<b id=\\\"json\\\">\" + e + \"</b>\"!!"
        u"!!Function Wrap(s As String) As String\nReturn \"<em id=\\\"returned\\\">\" + s + \"</em>\"\nEndFunction\n"
        u"Wrap(Nm.Value)!!"
        u"<p id=\"encoded\">{% WriteEncoded(\"<q>\" + Nm.Value + \"</q>\") %}</p>");
    texts.Get().GetInternetOptions().SetFinalPage(u"<p id=\"final\">!!\"<i>Thanks \" + Nm.Value + \"</i>\"!!</p>");
    WriteSurvey("demo", texts);
    Start();

    struct Shown {
        ParsedPage piped;
        ParsedPage final;
    };
    const auto answer = [&](const CString& text) {
        Browser browser = NewBrowser();
        Begin(browser, "demo", "&pid=" + EncodeFields({{u"", text}}).substr(1));
        browser.Submit({{u"S1", text}});
        const ParsedPage piped(browser.Page());
        browser.Submit({{u"U2", u"1"}});
        return Shown{piped, ParsedPage(browser.Page())};
    };

    const Shown harmless = answer(u"Bob");
    ASSERT_EQ(Of(harmless.piped, u"replaced"), u"(Bob)") << host->Errors();
    for (const CString& text : {
             CString(u"Bob"),
             CString(u"I <3 it"),
             CString(u"</u></i><script>document.title='x'</script>"),
             CString(u"<img src=x onerror=\"document.title='x'\">"),
             CString(u"??Nm?? !!1+1!! {%= 2 %} {%:= 3 %} {% Write(\"x\") %}"),
             CString(u"&lt; &amp; &#33; &nbsp"),
             CString(u"He said \"hi\" & it's 5' 9\\\""),
             CString(u"AbC9== a/b x?y & \u00E9\u4E2D"),
         }) {
        SCOPED_TRACE(ToUtf8(text));
        const Shown shown = answer(text);
        EXPECT_EQ(shown.piped.Outline(), harmless.piped.Outline());
        EXPECT_EQ(shown.final.Outline(), harmless.final.Outline());
        // In the author's address the answer is one parameter's value, however many "&" or "#" it holds.
        const CString link = Of(shown.piped, u"back", u"href");
        const std::u16string_view back = link.View();
        const std::u16string_view start = u"https://panel.example/back/done?pid=", end = u"&st=1";
        ASSERT_TRUE(back.starts_with(start) && back.ends_with(end)) << ToUtf8(back);
        const std::u16string_view value = back.substr(start.size(), back.size() - start.size() - end.size());
        EXPECT_EQ(value.find_first_of(u"&#? "), value.npos);
        EXPECT_EQ(PercentDecoded(value), text);
        EXPECT_EQ(Of(shown.piped, u"replaced"), u"(" + text + u")");
        EXPECT_EQ(Of(shown.piped, u"joined"), text);
        EXPECT_EQ(Of(shown.piped, u"member"), text);
        EXPECT_EQ(Of(shown.piped, u"json"), u"{\"k\":" + AsJsonString(text) + u"}");
        EXPECT_EQ(Of(shown.piped, u"returned"), text);
        EXPECT_EQ(Of(shown.piped, u"encoded"), u"<q>" + text + u"</q>");
        EXPECT_EQ(Of(shown.final, u"final"), u"");
        EXPECT_EQ(ParsedPage(shown.final).Elements().back().text, u"Thanks " + text);
    }
}

}  // namespace
}  // namespace velto
