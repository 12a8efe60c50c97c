/*
 * Runs scripts and page texts that read the properties, contents and errors of a control package,
 * its page package and the theme, and checks how a respondent's answer is escaped on the way. The
 * fixture declares one question that supplies the answer and one that shows the control. A test
 * first sets its overrides, routings, errors or theme values and then calls Start, which creates
 * the interview, stores the answer and runs the routings that set properties. After that Expect
 * evaluates scripts for their plain values, while Translate renders page text, where the escaping
 * depends on the place.
 */
#include "design-packages/qmx_page.h"
#include "interview-script/masque_language_context.h"
#include "interview-script/masque_qmx_language.h"
#include "interview/masque_saisie_error_storing.h"
#include "screens/dom_element.h"
#include "support/interview_walker.h"
#include "support/package_builder.h"
#include "support/printers.h"
#include "support/script_checks.h"
#include "support/survey_builder.h"
#include "web-pages/internet_page_state.h"
#include "web-pages/internet_theme.h"

namespace velto {
namespace {

// Positions of the two entries in the interview, in the order in which the constructor declares
// the questions. Scripts and properties count from 1 instead, so ^1^ and the value "1" of the
// property source both mean Name.
constexpr int kName = 0;
constexpr int kShown = 1;

/// Scripts that run while the control of the second question is rendered.
class PackageScripting : public testing::Test {
protected:
    PackageScripting()
    {
        m_survey.Open(u"Name");
        m_shown = &m_survey.Numeric(u"Shown");
        PackageBuilder control = PackageBuilder::Control("Slider");
        // The order of the calls matters: scripts below read Contents[1] as the logo and
        // Properties[2] as label, counting from 1. The properties on and odd differ only in the
        // case of their value, and that decides the outcome: "true" gives the number 1 and "True"
        // gives DK.
        control.Content("static", "image", "none", "img/logo.png")
            .Content("dynamic", "text", "none", "part.txt", "{%= 1 + 1 %} ??Name??")
            .Property("size", "number", "5")
            .Property("label", "string", "Hi ??Name??")
            .Property("on", "boolean", "true")
            .Property("odd", "boolean", "True")
            .Property("ink", "color", "1,2,3", "colorFormat='rgba'")
            .Property("source", "question", "1")
            .Property("logo", "file", "1");
        m_element.SetId(7);
        m_element.SetControlId(control.AddTo(m_survey.Get()).GetPortalId());
        m_element.SetPositionSaisie(kShown);
        m_element.SetSelectedOutput(0);
        // The title stands ahead of the standard master, so a message page in the tests below
        // begins with it, as in "T<meta".
        const std::string master = "{%= CurrentQMP.PropValue(\"title\") %}" + std::string(PackageBuilder::kMaster);
        m_page = PackageBuilder::Page("Frame")
                     .Master("m", master)
                     .Property("title", "string", "T")
                     .AddTo(m_survey.Get())
                     .GetPage();
    }

    // Builds a new interview and a new page state around the answer, so a test may call it once
    // for each of its cases. Routings must be added before it, because the survey is prepared and
    // the routings are run here.
    void Start(const CString& name)
    {
        m_interview = std::make_unique<CMasqueSaisieErrorStoring>(&m_survey.Prepare());
        m_interview->Creer(1, 1, false);
        m_interview->SetResourcePath(u"res/");
        StoreAnswer(*m_interview, kName, name);
        m_state = CInternetPageState(&m_errors, nullptr, nullptr, m_page, &m_theme, nullptr, &m_element);
        CMasqueLanguageContext cache;
        // The qualified name calls the version of CElementVirtual even if a derived class
        // overrides it. It has to run before the scripts of a test, which read the properties that
        // it sets.
        m_element.CElementVirtual::RunSetQmxProperties(*m_interview, m_state, cache, 0);
        m_state.SetElement(&m_element);
    }

    // Each row gets a language of its own at the entry of Shown, so a variable of one script does
    // not reach the next. The interview and the page state are shared by all rows, and errors add
    // up in the interview.
    void Expect(const std::vector<ScriptValue>& rows)
    {
        for (const ScriptValue& row : rows) {
            CMasqueLanguage language(*m_interview, kShown, 0, nullptr, &m_state);
            ExpectValues(language, {row});
        }
    }

    SurveyBuilder m_survey;
    const CQuestion* m_shown = nullptr;
    const CQmxPage* m_page = nullptr;
    CDOMElement m_element;
    CInternetTheme m_theme;
    // The page state is given the address of this list in Start; a test that needs errors adds
    // them before that.
    EntryErrorList m_errors;
    CInternetPageState m_state;
    // Null until Start, which replaces it at every call.
    std::unique_ptr<CMasqueSaisieErrorStoring> m_interview;
};

TEST_F(PackageScripting, ReadsProperties)
{
    // The value set on the element wins over the default 5 of the package.
    m_element.SetExtensionProperty(u"size", u"12.5");
    Start(u"Ann");
    // GetValue finds size under the name SIZE, and PropsToJsonObject finds label under Label but
    // writes the name as it was asked for. The colour 1,2,3 comes out with a fourth part, 1,
    // because its format is rgba. The sum 13.5 is 1 for the true boolean plus 12.5.
    Expect({
        {u"CurrentQMC.Name + CurrentQMC.OutputId + CurrentQMP.Name + CurrentQMP.OutputId", u"SlidermainFrame"},
        {u"CurrentQMC.GetValue(\"SIZE\")", u"12.5"},
        {u"CurrentQMC.PropValue(\"label\")", u"Hi Ann"},
        {u"CurrentQMC.PropValue(\"ink\")", u"1,2,3,1"},
        {u"CurrentQMC.PropValue(\"logo\")", m_interview->GetResourceUrl(0)},
        {u"CurrentQMC.Var(\"on\").ToNumber() + CurrentQMC.Var(\"size\").ToNumber()", u"13.5"},
        {u"CurrentQMC.Var(\"odd\").ToNumber() = DK", u"1"},
        {u"CurrentQMC.Var(\"source\")", u"Ann"},
        {u"CurrentQMC.PropQuestion(\"source\").Shortcut", u"Name"},
        {u"CurrentQMC.Properties[2].Id + CurrentQMC.Properties[2].Type + CurrentQMC.Properties[2].Value",
         u"labelstringHi Ann"},
        {u"CurrentQMC.GetProperty(\"size\").ToString()", u"{\"id\":\"size\",\"type\":\"number\",\"value\":12.5}"},
        {u"CurrentQMC.GetProperty(\"on\").ToString()", u"{\"id\":\"on\",\"type\":\"boolean\",\"value\":true}"},
        {u"CurrentQMC.PropsToJsonObject({\"size\";\"Label\"})", u"{\"size\":12.5,\"Label\":\"Hi Ann\"}"},
        {u"CurrentQMC.PropsToJsonArray({\"on\";\"ink\"}, 1)", u"true,\"1,2,3,1\""},
        {u"CurrentQMP.PropsToJsonObject(1)", u"\"title\":\"T\""},
    });
    EXPECT_TRUE(m_interview->GetErrors().empty());

    // Unlike GetValue, GetProperty does not take SIZE for size. Together with the unknown name a
    // this leaves two errors, and both lookups give empty text instead of ending the script.
    Expect({{u"CurrentQMC.GetValue(\"a\") + CurrentQMC.GetProperty(\"SIZE\").Type", u""}});
    EXPECT_EQ(m_interview->GetErrors().size(), 2u);
}

TEST_F(PackageScripting, ReadsContentsAndErrors)
{
    // This error belongs to the other question. CurrentQMC.Errors therefore counts 1 and
    // Interview.Errors counts 2, and 1 * 10 + 2 gives the 12 expected below.
    m_errors.push_back(std::make_unique<CMasqueEntryError>(kName, u"Elsewhere", MessageCode::Routing));
    m_errors.push_back(std::make_unique<CMasqueEntryError>(kShown, u"Wrong", MessageCode::NotNumeric));
    Start(u"Ann");
    Expect({
        {u"CurrentQMC.Contents[1].ToString()",
         u"{\"fileName\":\"img/logo.png\",\"type\":\"image\",\"mode\":\"static\",\"position\":\"none\"}"},
        {u"CurrentQMC.GetContent(\"STATIC/img/logo.png\").ToURL()", u"res/Slider/img/logo.png"},
        {u"CurrentQMC.GetContent(\"dynamic/part.txt\").ToText()", u"2 Ann"},
        {u"CurrentQMC.GetContent(\"part.txt\").FileName", u""},
        {u"CurrentQMC.URLTo(\"share/a.js\") + CurrentQMC.URLTo(\"dynamic/a\") + CurrentQMC.URLTo(\"a\")", u"res/a.js"},
        {u"CurrentQMP.URLTo(\"static/a\") + CurrentQMP.URLTo(\" img/a\")", u"res/Frame/a img/a"},
        {u"CurrentQMC.Errors.Count * 10 + Interview.Errors.Count", u"12"},
        {u"Dim e = CurrentQMC.Errors[1]\ne.Message + e.Key + e.Id + e.FromQuestion.Shortcut",
         u"Wrongexpected_0_numeric4Shown"},
    });
}

TEST_F(PackageScripting, TakesTheMessageOfAnErrorAsTheRespondentsText)
{
    m_errors.push_back(std::make_unique<CMasqueEntryError>(kShown, u"\u201c1' OR '1'='1 !!Now!!\u201d is no number",
                                                           MessageCode::NotNumeric));
    Start(u"Ann");
    // ExpectMarkedValues shows piped text between {{ and }}. The whole message is marked, since it
    // may quote what the respondent typed, while the key and the number of the error are not.
    CMasqueLanguage language(*m_interview, kShown, 0, nullptr, &m_state);
    ExpectMarkedValues(language, {
                                     {u"\"<p>\" + Interview.Errors[1].Message + \"</p>\"",
                                      u"<p>{{\u201c1' OR '1'='1 !!Now!!\u201d is no number}}</p>"},
                                     {u"CurrentQMC.Errors[1].Key + CurrentQMC.Errors[1].Id", u"expected_0_numeric4"},
                                 });
}

TEST_F(PackageScripting, ReadsWhatAPropertyRoutingSet)
{
    // The first call sets size to 7. The second asks for Size, which matches no property, so 7
    // stays, the sum below is 8 and the interview holds one error.
    m_survey.Routing(RoutingType::SetQmxProperties, *m_shown)
        .SetValueIfTrue(u"CurrentQMC.SetProperty(\"size\", 7)\nCurrentQMC.SetProperty(\"Size\", 9)");
    Start(u"Ann");
    Expect({
        {u"CurrentQMC.Var(\"size\") + 1", u"8"},
        {u"CurrentQMC.PropsToJsonObject({\"size\"})", u"{\"size\":7}"},
    });
    EXPECT_EQ(m_interview->GetErrors().size(), 1u);
}

TEST_F(PackageScripting, KeepsAnAnswerInsideItsPropertyValue)
{
    // The answer reaches the properties in three ways: through this value on the element, through
    // the default of label in the package, and through the routing that sets title.
    m_element.SetExtensionProperty(u"odd", u"??Name??");
    m_survey.Routing(RoutingType::SetQmxProperties, *m_shown)
        .SetValueIfTrue(u"CurrentQMP.SetProperty(\"title\", ^1^.Value)");
    // Holds what could break out of its place: a double quote, a backslash, a line break, a
    // closing script tag, and the !! marks that would make the page run 1+1.
    const CString answer = u"\"\\\n</script>!!1+1!!";
    Start(answer);
    const CString json = u"\\\"\\\\\\n\\u003c/script>\\u0021\\u00211+1\\u0021\\u0021";
    const CString html = u"&quot;&#92;&#10;&lt;/script&gt;&#33;&#33;1+1&#33;&#33;";
    // The JSON functions escape as they write. PropValue gives a script the answer as typed, and
    // its escaping waits until Translate knows the place.
    Expect({
        {u"CurrentQMC.PropsToJsonObject({\"label\";\"odd\"})",
         u"{\"label\":\"Hi " + json + u"\",\"odd\":\"" + json + u"\"}"},
        {u"CurrentQMP.PropsToJsonArray()", u"[\"" + json + u"\"]"},
        {u"CurrentQMC.PropValue(\"label\")", u"Hi " + answer},
        {u"CurrentQMP.PropValue(\"title\")", answer},
    });
    EXPECT_EQ(m_interview->Translate(u"{%= CurrentQMC.PropValue(\"label\") %}",
                                     {.pageState = &m_state, .target = TextTarget::Html}),
              u"Hi " + html);
    // In a script block the JSON is the script's already, and is not escaped again; in an attribute it is.
    const std::pair<CString, CString> pages[] = {
        {u"<script>var p = !!CurrentQMC.PropsToJsonObject({\"odd\"})!!;</script>",
         u"<script>var p = {\"odd\":\"" + json + u"\"};</script>"},
        {u"<p data-p='!!CurrentQMC.PropsToJsonObject({\"odd\"})!!'>",
         u"<p "
         u"data-p='{\"odd\":\"&#92;&quot;&#92;&#92;&#92;n&#92;u003c/"
         u"script&gt;&#92;u0021&#92;u00211+1&#92;u0021&#92;u0021\"}'>"},
        // An event handler decodes its value before it runs it, and so the JSON there takes references too.
        {u"<p onclick='f(!!CurrentQMC.PropsToJsonObject({\"odd\"})!!)'>",
         u"<p "
         u"onclick='f({\"odd\":\"&#92;&quot;&#92;&#92;&#92;n&#92;u003c/"
         u"script&gt;&#92;u0021&#92;u00211+1&#92;u0021&#92;u0021\"})'>"},
    };
    for (const auto& [page, html] : pages)
        EXPECT_EQ(m_interview->Translate(page, {.pageState = &m_state, .target = TextTarget::Html}), html);

    // The answer in a property is escaped for the place in the page where the property lands, however it is written.
    const CString script = u"\\u0022\\u005c\\u000a\\u003c\\u002fscript\\u003e\\u0021\\u00211\\u002b1\\u0021\\u0021";
    // Without quotes around the attribute, the slash and the plus sign become references too, and
    // the quote and the angle brackets are written by number.
    const CString unquoted = u"&#34;&#92;&#10;&#60;&#47;script&#62;&#33;&#33;1&#43;1&#33;&#33;";
    const std::pair<CString, CString> places[] = {
        {u"<script>var s = \"{%= CurrentQMC.PropValue(\"label\") %}\";</script>",
         u"<script>var s = \"Hi " + script + u"\";</script>"},
        {u"<script>var s = '{%= CurrentQMC.Var(\"label\") %}';</script>",
         u"<script>var s = 'Hi " + script + u"';</script>"},
        {u"<p title={%= CurrentQMP.PropValue(\"title\") %}>", u"<p title=" + unquoted + u">"},
        {u"<p title={%:= CurrentQMP.PropValue(\"title\") %}>", u"<p title=" + unquoted + u">"},
        {u"<p>{%:= CurrentQMC.Properties[2].Value %}</p>", u"<p>Hi " + html + u"</p>"},
    };
    for (const auto& [page, html] : places)
        EXPECT_EQ(m_interview->Translate(page, {.pageState = &m_state, .target = TextTarget::Html}), html);
}

TEST_F(PackageScripting, WritesTheJsonOfPropertiesForThePlaceItLandsInHoweverABlockWritesIt)
{
    m_element.SetExtensionProperty(u"odd", u"??Name??");
    // A property that pipes another one.
    m_element.SetExtensionProperty(u"label", u"<b>{%:= CurrentQMC.PropValue(\"odd\") %}</b>");
    Start(u"a'b\"c");
    // In the last row label pipes odd inside a script block of its own. The author's <b> tags stay
    // markup there and only the answer between them is escaped.
    const std::pair<CString, CString> pages[] = {
        {u"<script>var p = JSON.parse('{%:= CurrentQMC.PropsToJsonObject({\"odd\"}) %}');</script>",
         u"<script>var p = JSON.parse('{\"odd\":\"a\\u0027b\\\"c\"}');</script>"},
        {u"<p data-p='{%:= CurrentQMC.PropsToJsonObject({\"odd\"}) %}'>",
         u"<p data-p='{\"odd\":\"a&#39;b&#92;&quot;c\"}'>"},
        {u"<p data-p={%:= CurrentQMC.PropsToJsonArray({\"odd\"}) %}>", u"<p data-p=[\"a&#39;b&#92;&#34;c\"]>"},
        {u"<script>var p = {%:= CurrentQMC.PropsToJsonObject({\"label\"}) %};</script>",
         u"<script>var p = {\"label\":\"<b>a\\u0027b\\\"c</b>\"};</script>"},
    };
    for (const auto& [page, html] : pages)
        EXPECT_EQ(m_interview->Translate(page, {.pageState = &m_state, .target = TextTarget::Html}), html);
}

TEST_F(PackageScripting, KeepsTheAuthorsMarkupAroundAnAnswerInAPropertyValue)
{
    m_survey.Routing(RoutingType::SetQmxProperties, *m_shown)
        .SetValueIfTrue(u"CurrentQMP.SetProperty(\"title\", \"<i>Thanks \" + ^1^.Value + \"</i>\")");
    // For each answer, html is the title as the page shows it and json is the title inside a JSON
    // string. Bob needs no escaping and reads the same in both.
    const struct {
        CString answer;
        CString html;
        CString json;
    } cases[] = {
        {u"Bob", u"<i>Thanks Bob</i>", u"<i>Thanks Bob</i>"},
        {u"I <3 it", u"<i>Thanks I &lt;3 it</i>", u"<i>Thanks I \\u003c3 it</i>"},
    };
    for (const auto& [answer, html, json] : cases) {
        SCOPED_TRACE(ToUtf8(answer));
        // The routing runs again in each round, so title is made from the new answer.
        Start(answer);
        Expect({
            {u"CurrentQMP.PropValue(\"title\")", u"<i>Thanks " + answer + u"</i>"},
            {u"CurrentQMP.PropsToJsonObject(1)", u"\"title\":\"" + json + u"\""},
        });
        // Only the < that came from the answer turns into &lt;. The <i> tags were joined to it in
        // the routing's script and still count as the author's.
        EXPECT_EQ(m_interview->Translate(u"{%:= CurrentQMP.PropValue(\"title\") %}",
                                         {.pageState = &m_state, .target = TextTarget::Html}),
                  html);
    }
}

TEST_F(PackageScripting, EscapesAPipedAnswerWhateverAScriptMakesOfIt)
{
    m_element.SetExtensionProperty(u"logo", u"??Name??");
    // The answer is itself a tag, so a step that forgot which text was piped would put real markup
    // in the page.
    Start(u"<b>");
    const std::pair<CString, CString> pages[] = {
        // An operation that does not follow its units gives all of its text as piped.
        {u"<p>{%:= CurrentQMC.PropValue(\"label\").ReplaceRegexp(\"z\", \"y\") %}</p>", u"<p>Hi &lt;b&gt;</p>"},
        {u"<p>{%:= CurrentQMC.PropValue(\"label\").ToUpperCase() %}</p>", u"<p>HI &lt;B&gt;</p>"},
        // A file that names no resource of the survey is the text as typed.
        {u"<script>var s = '{%:= CurrentQMC.Var(\"logo\") %}';</script>",
         u"<script>var s = '\\u003cb\\u003e';</script>"},
        // The JSON of a property holds its value as the page shows it, as that of a question holds its captions.
        {u"<p>{%:= CurrentQMC.GetProperty(\"label\").ToString() %}</p>",
         u"<p>{\"id\":\"label\",\"type\":\"string\",\"value\":\"Hi &lt;b&gt;\"}</p>"},
    };
    for (const auto& [page, html] : pages)
        EXPECT_EQ(m_interview->Translate(page, {.pageState = &m_state, .target = TextTarget::Html}), html);
}

TEST_F(PackageScripting, GivesTheValueOfAPropertyToTheRendererAsThePageShowsIt)
{
    m_survey.Routing(RoutingType::SetQmxProperties, *m_shown)
        .SetValueIfTrue(u"CurrentQMP.SetProperty(\"title\", \"<i>\" + ^1^.Value + \"</i>\")");
    Start(u"<b>");
    // These two functions return text that is already escaped for the page, unlike PropValue in a
    // script. In title the routing's <i> stays and the answer's <b> does not.
    const CQmcControl* control = m_element.GetQMCControl(m_survey.Get());
    EXPECT_EQ(CMasqueLanguage::GetQMCPropertyValue(u"label", &m_state, control, *m_interview), u"Hi &lt;b&gt;");
    EXPECT_EQ(CMasqueLanguage::GetQMPPropertyValue(u"title", &m_state, *m_interview), u"<i>&lt;b&gt;</i>");
}

TEST_F(PackageScripting, BuildsAMessagePage)
{
    Start(u"Ann");
    // The calls chain on CurrentQMP, and the title set first replaces T at the head of the page.
    // The delay of 2.5 is written as the whole number 3, and the quote in the address as a
    // reference.
    Expect({
        {u"CurrentQMP.SetProperty(\"title\", \"Bye\").Redirect(\"a\\\"b\", 2.5).ShowMessage(\"Thanks\")",
         u"Bye<meta http-equiv=\"refresh\" content=\"3; URL=a&quot;b\">Thanks</form>"},
    });
}

TEST_F(PackageScripting, RefreshesAMessagePageOnlyToAnAddressOnTheWebThatAnAnswerGives)
{
    // The expected url is for an answer that makes up the whole address. One that starts with
    // https stays an address, with only its special characters as references. The others have
    // their colon percent-encoded, so a browser reads a relative path and no script; a leading
    // space or capitals make no difference.
    const struct {
        CString answer;
        CString url;
    } cases[] = {
        {u"https://panel.example/back?a=1&b=2\"", u"https://panel.example/back&#63;a=1&amp;b=2&quot;"},
        {u"javascript:alert(1)", u"javascript%3Aalert%281%29"},
        {u" JavaScript:alert(1)", u"%20JavaScript%3Aalert%281%29"},
    };
    for (const auto& [answer, url] : cases) {
        Start(answer);
        // In the second row the answer is just a parameter behind /next?id=, so even the https
        // address is encoded in full.
        Expect({
            {u"CurrentQMP.Redirect(\"\" + CurrentQMC.Var(\"source\"), 0).ShowMessage(\"Thanks\")",
             u"T<meta http-equiv=\"refresh\" content=\"0; URL=" + url + u"\">Thanks</form>"},
            {u"CurrentQMP.Redirect(\"/next?id=\" + CurrentQMC.Var(\"source\"), 0).ShowMessage(\"\")",
             u"T<meta http-equiv=\"refresh\" content=\"0; URL=/next?id=" + EscapeOutsideText(answer, TextTarget::Url) +
                 u"\"></form>"},
        });
    }
}

TEST_F(PackageScripting, ReadsTheTheme)
{
    // The values cover the ways to write a theme property: as it stands, as a script between !!
    // marks, and as a piped answer. The script for BlackColor joins "1,2," and 3 into the colour
    // 1,2,3.
    m_theme.SetPropValue(u"ErrorColor", u"255,0,0");
    m_theme.SetPropValue(u"BlackColor", u"!!\"1,2,\" + 3!!");
    // This is no list of colour parts. Read as a colour it gives 0,0,0,0, while Var still gives
    // the text.
    m_theme.SetPropValue(u"WhiteColor", u"!!\"snow\"!!");
    m_theme.SetPropValue(u"NormalFS", u"??Name??");
    m_theme.SetPropValue(u"LargeFS", u"??Name??");
    Start(u"<");
    // The first part of a colour stands in the lowest byte: 255,0,0 ends in 0000FF, and 1,2,3 ends
    // in 030201.
    const CString red = CInternetTheme::GetPropColor(0x640000FF);
    Expect({
        {u"Theme.ErrorColor + Theme.PropValue(\"ErrorColor\")", red + red},
        {u"Theme.BlackColor", CInternetTheme::GetPropColor(0x64030201)},
        {u"Theme.WhiteColor + Theme.Var(\"WhiteColor\").ToString()", u"0,0,0,0snow"},
        {u"Theme.NormalFS + Theme.LargeFS + Theme.PropValue(\"none\")", u"<??Name??"},
    });
    // The answer is escaped for the style sheet in which the theme's value lands.
    EXPECT_EQ(m_interview->Translate(u"<style>p { font-size: {%= Theme.NormalFS %} }</style>",
                                     {.pageState = &m_state, .target = TextTarget::Html}),
              u"<style>p { font-size: \\00003c  }</style>");
    // An empty page state has no theme, and a script that reads one then gets empty text.
    m_state = {};
    Expect({{u"Theme.ErrorColor", u""}});
}

}  // namespace
}  // namespace velto
