/*
 * Renders pages of a small survey and checks what stands round and between the questions: frame,
 * client script, error texts, templates, live routing, and which options a setting comes from. The
 * fixture builds one screen with a numeric question, and its tests change options and then render.
 * Html() and Rendered() start an interview on first use and keep it, so a later change of options
 * shows in the next rendering of that same interview. Two tests call PrepareScreen directly to see
 * its result without RenderScreen between. The tests of the page state and of the placeholders
 * need no survey at all.
 */
#include <atomic>
#include <thread>

#include "design-packages/qmc_control.h"
#include "design-packages/qmx_page.h"
#include "page_fixture.h"
#include "web-pages/internet_page_state.h"

namespace velto {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::Not;

class PageAssembly : public PageTest {
protected:
    PageAssembly()
    {
        // The script version falls back on these numbers when the options leave it empty: survey
        // 5.6 loads script 1.2, while 5.1 loads 1.0.
        survey.Get().SetMajorVersion(5);
        survey.Get().SetMinorVersion(6);
    }

    // The base class is built first, so `survey` exists when these references are bound. `screen`
    // uses `age` and must stay below it.
    CQuestion& age = survey.Numeric(u"Age", 0, 120);
    CEcran& screen = survey.Screen({&age});
};

TEST_F(PageAssembly, WritesTheFrameInOrderAndNoRowsWithoutAnInterview)
{
    options.SetHtmlTag(u"<html>");
    options.SetGenerateVeltoScript(false);
    options.SetHeadTag(u"<title>T</title>");
    options.SetHeader(u"[header]");
    options.SetBeforeContent(u"[before]");
    options.SetAfterContent(u"[after]");
    options.SetFooter(u"[footer !!1+1!!]");
    options.SetMainCss(u"p{}");
    options.SetMainJavaScript(u"go();");
    options.SetPauseButton(false);
    options.SetBetweenButtons(u"|");
    options.SetNextBitmap(u"next.png");

    CString html;
    // The null at the end stands in the interview's place. Without one the table has no rows and
    // the script in the footer stays as written.
    options.PrepareScreen(html, screen, errors, u"<form>", true, true, survey.Prepare(), nullptr);
    EXPECT_EQ(html, u"<html>\r\n\t<head>\r\n"
                    u"\t\t<meta name=\"GENERATOR\" content=\"VeltoExt\" />\r\n"
                    u"\t\t<meta name=\"Copyright\" content=\"Copyright Velto\" />\r\n"
                    u"\t\t<style type=\"text/css\"> /* Empty style used by the VeltoScript */ </style>\r\n"
                    u"\t\t<script type=\"text/javascript\">function loadFormVelto(){}</script>\r\n"
                    u"\t\t<title>T</title><style type=\"text/css\">p{}</style>\r\n\t</head>\r\n"
                    u"\t<body bgcolor=\"#ffffff\"  onload=\"loadFormVelto();\">\r\n"
                    u"[header]\r\n<form>[before]\r\n"
                    u"<table  border=\"0\" cellpadding=\"0\" cellspacing=\"0\" width=\"100%\">\r\n</table>\r\n"
                    u"[after]\r\n<input type=\"submit\"  name=\"Previous\" />|"
                    u"<input type=\"image\"  src=\"file://next.png\" name=\"Next\" />"
                    u"<input type=\"submit\" value=\"<>\" style=\"visibility:hidden\" name=\"veltoStay\" />\r\n"
                    u"\r\n\t\t</form>[footer !!1+1!!]\r\n"
                    u"<script type=\"text/javascript\">go();</script>\r\n\t</body>\r\n</html>");

    // Html() renders with an interview, so the footer's 1+1 is now worked out as 2. In this form
    // the footer stands before the closing form tag and the load handler begins with a capital.
    options.SetHtmlType(Options::HtmlType::Html);
    // Start() also fills `walk`, so Html() renders this very interview and sees its charset. Code
    // page 65001 is written as utf-8.
    Start()->SetCharset(65001);
    EXPECT_THAT(Html(), AllOf(Holds(u"[footer 2]\r\n\r\n\t\t</form>"), Holds(u"onload=\"LoadFormVelto();\""),
                              Holds(u"content=\"text/html;charset=utf-8\"")));
}

TEST_F(PageAssembly, ConfiguresTheClientScriptForItsVersion)
{
    age.SetNbreDecimal(2);
    options.SetResponseSkin(u"it's");
    options.SetUsedInLocal(true);
    // The version shapes the constructor call. Script 2.0 names the question once and 1.1.0 twice;
    // the empty version also adds a second flag before the limits 0 and 120, the one that live
    // routing turns on.
    const struct {
        CString version, load, handler;
    } cases[] = {
        {u"2.0", u" };\r\n\t\t\t\tVeltoScript.load(1.0, false, false);",
         u"(0,'Age',eQuestionType.numeric,false,0,120,null,2)"},
        {u"1.1.0", u"skinName=\"it\\'s\";\r\n\t\t\t\tVeltoScript.load(1.1, false, false);",
         u"(0,'Age','Age',eQuestionType.numeric,false,0,120,null,2)"},
        {u"", u"load(1.2, true, false);", u"(0,'Age','Age',eQuestionType.numeric,false,false,0,120,null,2)"},
    };
    for (const auto& row : cases) {
        options.SetJSVersion(row.version);
        EXPECT_THAT(Html(), AllOf(Holds(row.load),
                                  Holds(u"\t\tQuestionHandler.add(new Question" + row.handler + u").init();\r\n")));
    }
    // The last row left the version empty, so these checks see the script chosen by the survey's
    // own version.
    EXPECT_THAT(Html(), AllOf(Holds(u" src=\"../Scripts/NimbrelScript.min.js\""), Holds(u"languageId=2057;"),
                              Holds(u"decimalSeparator : \".\""), Holds(u"eValidatorSummaryMode.ONALERT;")));

    // The folder gets a closing backslash, doubled because it stands inside a JavaScript string.
    options.SetJSLivePath(u"js");
    survey.Get().SetMinorVersion(1);
    EXPECT_THAT(Html(), AllOf(Holds(u"pathOfScripts='js\\\\';"), Holds(u"load(1.0,")));
}

TEST_F(PageAssembly, ShowsErrorsByTheDisplayType)
{
    // A null entry must be passed over: were it counted, the two display types that show the first
    // error would have nothing to show.
    errors.push_back(nullptr);
    Refuse(0, u"It's low");
    Refuse(0, u"Odd");
    options.SetBeforeError(u"[");
    options.SetAfterError(u"]");
    // Texts in the page end in a line break tag. Texts in an alert are JavaScript strings, so the
    // apostrophe is escaped and the breaks are written as \n. With None, the texts before and
    // after the errors still appear.
    const std::pair<Options::ErrorDisplayType, CString> cases[] = {
        {Options::ErrorDisplayType::None, u"[\r\n]\r\n<form>"},
        {Options::ErrorDisplayType::AllInPage, u"[\r\nIt's low<br />\r\nOdd<br />\r\n]"},
        {Options::ErrorDisplayType::FirstInPage, u"[\r\nIt's low<br />\r\n]"},
        {Options::ErrorDisplayType::AllInAlert, u"function ShowErrors(){ alert('It\\'s low\\nOdd\\n');}"},
        {Options::ErrorDisplayType::FirstInAlert, u"function ShowErrors(){ alert('It\\'s low');}"},
    };
    for (const auto& [type, shown] : cases) {
        options.SetErrorDisplayType(type);
        EXPECT_THAT(Html(), Holds(shown));
        // The call of ShowErrors must come and go with its function, so the expectation is read
        // from whether the expected text holds an alert.
        EXPECT_EQ(Html().Contains(u"{ShowErrors();}"), shown.Contains(u"alert"));
    }
}

TEST_F(PageAssembly, TakesEachGroupOfSettingsFromTheNearestOptionsThatDefineIt)
{
    options.SetHeader(u"survey header");
    options.SetFooter(u"survey footer");
    options.SetBeforeContent(u"survey content");
    // The fixture made this group take everything from the survey. Switching off single defaults
    // makes it define its own header and footer, while its content still comes from the survey.
    Options& group = *survey.Get().GetAdrScreenGroup(0)->GetAdrSettings()->GetAdrInternetOptions();
    group.SetUseDefaultHeader(false);
    group.SetHeader(u"group header");
    group.SetUseDefaultFooter(false);
    group.SetFooter(u"group footer");
    // The screen is nearer than its group, so its footer wins over the group's.
    screen.GetAdrInternetOptions()->SetUseDefaultFooter(false);
    screen.GetAdrInternetOptions()->SetFooter(u"screen footer");

    EXPECT_THAT(Html(), AllOf(Holds(u"survey content"), Holds(u"group header"), Holds(u"screen footer"),
                              Not(Holds(u"survey header")), Not(Holds(u"group footer"))));
}

TEST_F(PageAssembly, FillsTheScreensTemplateOrElseTheMainOne)
{
    UseTemplate();
    CMediaResource& own = PackageBuilder::Page("Own")
                              .Master("wide", "<velto-head/>[{%= CurrentQMP.PropValue(\"tone\") %}]"
                                              "<velto-form><velto-questions/></velto-form><velto-foot/>")
                              .Property("tone", "string", "plain")
                              .AddTo(survey.Get());
    // UseTemplate added its package first, as number 0, so "Own" is number 1.
    screen.SetResource(1);
    screen.SetQmpProperty(u"tone", u"warm", false);
    // Quotes and backslashes must reach the foot unchanged, whereas the script in the text after
    // the content is worked out.
    options.SetMainJavaScript(u"/\\d+/.test(\"\\\"\");");
    options.SetAfterContent(u"!!1+1!!");

    const auto page = Rendered();
    EXPECT_EQ(page.OutputName, u"wide");
    // The sum of the parts proves that filling the template adds nothing between them. "warm" is
    // the screen's value, which replaces the package's "plain".
    EXPECT_EQ(page.Html, page.Head + u"[warm]" + page.Form + page.Foot);
    EXPECT_THAT(page.Head, Holds(u"VeltoScript.load("));
    EXPECT_THAT(page.Form, AllOf(Holds(u"<form><table "), Holds(u"name=\"C0\""), Holds(u"</table>\r\n2\r\n</form>")));
    EXPECT_THAT(page.Foot, AllOf(Holds(u"new Question(0,"), Holds(u">/\\d+/.test(\"\\\"\");</script>")));
    EXPECT_EQ(options.GetInternetPageState(&screen, walk->Interview())->GetQMP(), own.GetPage());

    // A screen whose own package is deleted falls back on the main template, whose output is
    // called "main".
    own.SetDeleted(true);
    EXPECT_EQ(Rendered().OutputName, u"main");
}

/// A question control of the page whose own value of the property "tone" is `tone`.
CElement ControlElement(int32_t id, int number, const CString& tone)
{
    CElement element;
    element.SetCodeElement(id);
    element.SetQmcIndex(number);
    element.SetMMInControl(CQmcControl::PropertiesToString({{u"tone", tone}}));
    return element;
}

TEST(PageState, GivesAnOverrideOnlyToTheElementOfItsIdAndNumberOnceItIsCurrent)
{
    CInternetPageState state;
    // A failed lookup must leave the caller's value alone, which this text makes visible.
    CString value = u"untouched";
    EXPECT_FALSE(state.IsQmcPropertyValue(u"tone", value));
    EXPECT_FALSE(state.IsQmpPropertyValue(u"tone", value));
    EXPECT_EQ(value, u"untouched");
    EXPECT_EQ(state.GetSelectedQmpOutput(), -1);

    // Both elements have id 12 and differ in their number, so an override must be matched by both.
    const CElement first = ControlElement(12, 0, u"plain");
    const CElement second = ControlElement(12, 1, u"own");
    state.SetElement(&first);
    // The element is already current, so the override waits: the lookup below still gives "plain"
    // until SetElement is called again. Names are told apart by case, which makes "Tone" a second
    // property.
    state.SetOverridenQmcProperty({12, 0}, u"tone", u"warm");
    state.SetOverridenQmcProperty({12, 0}, u"Tone", u"loud");
    EXPECT_TRUE(state.IsQmcPropertyValue(u"tone", value));
    EXPECT_EQ(value, u"plain");

    state.SetElement(&first);
    state.IsQmcPropertyValue(u"tone", value);
    EXPECT_EQ(value, u"warm");
    EXPECT_TRUE(state.IsQmcPropertyValue(u"Tone", value));
    EXPECT_EQ(value, u"loud");
    // Setting null does not drop the values found for the element before.
    state.SetElement(nullptr);
    EXPECT_TRUE(state.IsQmcPropertyValue(u"Tone", value));

    // A copy made for another element looks up that element's values, yet it carries the overrides
    // along: a copy of the copy, made for the first element, finds "loud" again.
    const CInternetPageState forSecond(state, &second);
    EXPECT_FALSE(forSecond.IsQmcPropertyValue(u"Tone", value));
    forSecond.IsQmcPropertyValue(u"tone", value);
    EXPECT_EQ(value, u"own");
    EXPECT_TRUE(CInternetPageState(forSecond, &first).IsQmcPropertyValue(u"Tone", value));
}

TEST(Placeholders, TakeTheirTextsAsWrittenInEveryForm)
{
    // Each later placeholder is also found in what an earlier one put in.
    const CString head = u"$1<velto-questions/>";
    // Like the $1 of the head, these backslashes would change if the replacement read its text as
    // a pattern.
    const CString foot = u"/\\d/.test(\"\\\"\") \\' \\";
    // `filled` is the whole page and `form` the block from the opening to the closing form tag,
    // both included. Tags match in either case and with white space before their end. A
    // self-closed form tag stays as it is, and a closing tag before the opening one is replaced
    // but gives no block.
    const struct {
        CString page, filled, form;
    } cases[] = {
        {u"<velto-head><VELTO-HEAD /><Velto-Head\t/>", u"$1Q$1Q$1Q", u""},
        {u"<velto-form >[<velto-questions>]</VELTO-form\r\n>", u"<form>[Q]</form>", u"<form>[Q]</form>"},
        {u"<velto-form/>.</velto-form>.<velto-form>", u"<velto-form/>.</form>.<form>", u""},
        {u"<velto-foot><velto-foot />", foot + foot, u""},
        {u"<velto-heads><velto-foot/ >", u"<velto-heads><velto-foot/ >", u""},
    };
    for (const auto& [page, filled, form] : cases) {
        CString block;
        EXPECT_EQ(CInternetOptions::FillMasterPage(CMixedText(page), head, u"<form>", {CMixedText(CString(u"Q"))}, foot,
                                                   &block),
                  filled)
            << page;
        EXPECT_EQ(block, form) << page;
        EXPECT_EQ(CQmxPage::FindFormBlock(page).IsEmpty(), form.IsEmpty()) << page;
    }
}

TEST_F(PageAssembly, ReportsATemplateThatFails)
{
    // The first output carries an expression that cannot be parsed. PrepareScreen must report this
    // by returning true and emptying the text it was given, not go on to the output "last".
    PackageBuilder::Page("Broken")
        .Master("first", PackageBuilder::kMaster, "1 +* (")
        .Master("last")
        .AddTo(survey.Get());
    options.SetMainQmp(u"Broken");
    CString html = u"old";
    EXPECT_TRUE(options.PrepareScreen(html, screen, survey.Get().GetScreenGroup(0), errors, u"<form>", false, true,
                                      survey.Get(), &Start().Interview()));
    EXPECT_EQ(html, u"");
}

TEST_F(PageAssembly, TellsTheClientWhichAnswersTriggerLiveRouting)
{
    CQuestion& name = survey.Open(u"Name");
    CQuestion& town = survey.Open(u"Town");
    SurveyBuilder::Element(screen, Type::Open, &name);
    SurveyBuilder::Element(screen, Type::Open, &town);
    CElement& greeting = SurveyBuilder::Element(screen, Type::Caption);
    greeting.SetLibelle(u"Hello ??Name??");
    greeting.SetCaptionUpdate(true);
    // The routing reads Age, question 1, while the page is open, and the caption takes in the text
    // of Name. Those two must report their changes to the server; Town is merely acted upon and
    // must not.
    survey.Routing(RoutingType::DoNotAsk, age, ScriptTest(u"^1^ = 17"), &town).SetDuring(true);

    const auto onBothRoads =
        AllOf(Holds(u"'Age',eQuestionType.numeric,false,true,"), Holds(u"'Name',eQuestionType.open,false,true)"),
              Holds(u"'Town',eQuestionType.open,false,false)"), Holds(u"class=\"velto-live0_1\""));
    EXPECT_THAT(Html(), onBothRoads);
    UseTemplate();
    EXPECT_THAT(Html(), onBothRoads);
    options.SetLiveRouting(false);
    EXPECT_THAT(Html(), Not(Holds(u"false,true")));
}

TEST_F(PageAssembly, GivesTheSamePagesOnManyThreads)
{
    // The seed becomes part of a response text, so a page that mixes up two interviews shows the
    // wrong number.
    CQuestion& brands = survey.Multiple(u"Brands", {u"A", u"B !!Interview.Seed!!"});
    SurveyBuilder::Element(screen, Type::ResponseBlock, &brands);
    options.SetHtmlType(Options::HtmlType::Html);
    options.SetPageLayout(Options::PageLayout::Fixed);
    // The survey is prepared once, before a thread starts. The threads share it as const, and each
    // rendering has an interview of its own.
    const CQuestionnaire& questionnaire = survey.Prepare();
    const auto render = [&](int seed) {
        InterviewWalker own(questionnaire, seed);
        own.Next();
        return RenderCurrentScreen(own.Interview()).Html;
    };

    Options::SetDefaultDocType(u"<!DOCTYPE html>");
    constexpr int kThreadCount = 4;
    // The array has its full size beforehand, and each thread writes to its own place, so it is
    // not resized while they run.
    CStringArray pages(kThreadCount);
    std::atomic<int> running = kThreadCount;
    std::vector<std::thread> threads;
    for (int seed = 0; seed < kThreadCount; ++seed) {
        // `seed` is captured by value because the loop changes it while the thread runs.
        threads.emplace_back([&, seed] {
            for (int round = 0; round < 10; ++round)
                At(pages, seed) = render(seed);
            --running;
        });
    }
    // The default document type is shared by all options. Setting it again and again while the
    // others render makes reads and writes overlap.
    for (; running > 0; std::this_thread::yield())
        Options::SetDefaultDocType(u"<!DOCTYPE html>");
    for (std::thread& thread : threads)
        thread.join();

    // Rendering the same seeds afterwards, on one thread, gives the pages to compare with.
    EXPECT_THAT(pages, ElementsAre(render(0), render(1), render(2), render(3)));
    EXPECT_TRUE(pages[3].StartsWith(u"<!DOCTYPE html>\r\n<!--"));
    EXPECT_THAT(pages[3], Holds(u">B 3<"));
    // The default is static and would otherwise show in the pages of later tests.
    Options::SetDefaultDocType({});
}

}  // namespace
}  // namespace velto
