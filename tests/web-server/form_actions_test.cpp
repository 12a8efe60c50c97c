#include <functional>
#include <random>
#include <thread>
#include <tuple>

#include "foundation/time_tools.h"
#include "platform/numbers.h"
#include "routing/value_scripts.h"
#include "server_fixture.h"
#include "support/package_builder.h"

namespace velto {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::Not;

/// Three screens, for the entries 0 to 2.
class FormActions : public ServerTest {
protected:
    const CString& StartOnLastPage()
    {
        Start();
        Post({{u"U0", u"2"}});
        return Post({{u"C1", u"30"}});
    }

    CQuestion& gender = survey.Single(u"Gender", {u"Man", u"Woman"});
    CQuestion& age = survey.Numeric(u"Age", 18, 99);
    CQuestion& why = survey.Open(u"Why");
};

// The page that asks the browser what it is shows only its heading, and a screen reader reads it in the interview's
// language.
TEST_F(FormActions, TheIdentityPageHasTheInterviewsLanguageATitleAMainRegionAndAHeading)
{
    survey.Language(SurveyBuilder::kFrench);
    const std::tuple<const char16_t*, const char16_t*, const char16_t*> cases[] = {
        {u"", u"en-GB", u"We are retrieving your interview"},
        {u"fr", u"fr-FR", u"Nous récupérons votre questionnaire"},
    };
    for (const auto& [language, tag, heading] : cases) {
        const ParsedPage identity(Serve().Follow({u"Action=StartSurvey&Survey=Demo&Lang=" + CString(language)}).body);
        EXPECT_EQ(identity.All(u"html").at(0)[u"lang"], CString(tag));
        EXPECT_EQ(identity.All(u"title").at(0).text, u"Velto for Web");
        EXPECT_EQ(identity.All(u"main").size(), 1U);
        ASSERT_EQ(identity.All(u"h1").size(), 1U);
        EXPECT_EQ(identity.All(u"h1").at(0).text, CString(heading));
        EXPECT_EQ(identity.All(u"form").size(), 1U);
    }
}

// A loop over the responses chosen earlier, with a page for the question inside it, shows that page once for each
// chosen response, and for no other, and names the response where the caption pipes the loop.
TEST_F(FormActions, ShowAPageToEachIterationOfALinkedLoop)
{
    CQuestion& known = survey.Multiple(u"Known", {u"Alpha", u"Beta", u"Gamma"});
    CQuestion& loop = survey.BeginLoop(u"Brands", LoopType::Table, {u"Alpha", u"Beta", u"Gamma"});
    CQuestion& rating = survey.Single(u"Rating", {u"Good", u"Poor"});
    survey.End();
    loop.SetTypeLiaison(LinkType::Answered);
    loop.SetCodeQuestionSource(known.GetCodeQuestion());
    rating.SetLongCaption(SurveyBuilder::kEnglish, u"How good is ??Brands???");
    // The responses of Rating are 9 (Good) and 10 (Poor), after those of the questions and the loop before it.
    Start();
    Post({{u"U0", u"1"}});
    Post({{u"C1", u"30"}});
    Post({{u"S2", u"x"}});
    EXPECT_THAT(Post({{u"M3", u"3,5"}}), AllOf(Holds(u"How good is Alpha?"), Holds(u"name=\"U5\"")));
    EXPECT_THAT(Post({{u"U5", u"10"}}), AllOf(Holds(u"How good is Gamma?"), Not(Holds(u"Beta"))));
    EXPECT_EQ(Post({{u"U9", u"9"}}), u"Thank you");
    EXPECT_EQ(Answer(5) + u'|' + Answer(7) + u'|' + Answer(9), u"10||9");
    EXPECT_TRUE(Interview().IsCompleted());
}

TEST_F(FormActions, TakeARespondentFromTheLinkToTheFinalPage)
{
    options.SetGenerateVeltoScript(true);
    options.SetNextBitmap(u"next.png");
    options.SetFinalPage(u"Thank you for ??Why??");
    survey.Language(SurveyBuilder::kFrench);
    Open(Serve().Follow({.query = u"Action=startsurvey&Survey=Demo&Lang=xx",
                         .headers = {{u"USER-AGENT", u"Mozilla/5.0 Chrome/1 Safari/2"}}}));
    EXPECT_THAT(page, Holds(u"src=\"http://host/scripts/detection.js\""));
    EXPECT_THAT(page, Holds(u"value=\"Action%3Dstartsurvey%26Survey%3DDemo%26Lang%3Dxx\""));

    const CString time = (CTimeTools::GetCurrentTimeUTC() + COleDateTimeSpan(0, 0, 10, 0)).Format(u"%Y-%m-%dT%H:%M:%S");
    const MemoryReply redirect = host->Send(Form({{u"veltoidentity", u"true"}, {u"veltotime", time}}));
    EXPECT_EQ(redirect.redirect, kAddress);
    EXPECT_THAT(Open(host->Send({kAddress})), AllOf(Holds(u"Gender"), Holds(u"../Scripts/NimbrelScript.min.js"),
                                                    Holds(u"next.png"), Not(Holds(u"file://"))));
    EXPECT_EQ(Interview().GetBrowser() + u' ' + Interview().GetIPAddress(), u"Chrome 192.0.2.1");
    EXPECT_NEAR(Interview().GetCurrentUTCOffset(), 600, 30);

    // The stored page is replayed once. After that the screen is rendered anew, with a new token.
    const CString token = Field(u"sessionToken");
    Open(host->Send({kAddress}));
    EXPECT_NE(Field(u"sessionToken"), token);

    Post({{u"U0", u"2"}});
    EXPECT_THAT(Post({{u"C1", u"5"}}), AllOf(Holds(u"Age"), Holds(u"between 18 and 99")));
    EXPECT_THAT(Post({{u"C1", u"30"}}), Holds(u"Why"));
    Post({{u"Previous", u"<"}});
    EXPECT_EQ(Field(u"C1"), u"30");
    Post();
    const MemoryRequest last = Form({{u"S2", u"é & !!1+1!!"}});
    EXPECT_EQ(Ask(last), u"Thank you for é &amp; &#33;&#33;1+1&#33;&#33;");
    EXPECT_EQ(Answer(0) + u' ' + Answer(1), u"2 30");
    EXPECT_TRUE(Interview().IsCompleted());
    EXPECT_EQ(Interview().GetMainInterviewCode(), kCompletedCode);
    EXPECT_FALSE(Interview().IsInUse());
    EXPECT_EQ(Ask(last), u"Done before");
    EXPECT_THAT(host->GetLog(), ElementsAre(Holds(u"Lang \"xx\" names no language")));
}

TEST_F(FormActions, StartInTheLanguageAndWithTheDataOfTheLink)
{
    survey.Language(SurveyBuilder::kFrench);
    why.SetTypeImportation(ImportType::WebParameter);
    why.SetChaineImportation(u"source");
    Start(u"Lang=fr&source=mail&FromQuestion=Age");
    EXPECT_EQ(Interview().GetLanguageId(), SurveyBuilder::kFrench);
    EXPECT_EQ(Answer(2), u"mail");
    // A link cannot pass a question never answered.
    EXPECT_EQ(Field(u"Position"), u"0");
}

TEST_F(FormActions, RefuseMalformedRequestsWithoutTouchingTheInterview)
{
    Start();
    Post({{u"U0", u"2"}});
    const CString page1008 = u"<html><body>Incorrect parameter</body></html>";
    const CString page1006 = u"<html><body>Parameter missing</body></html>";
    const CString json1008 = u"{\"message\":\"Incorrect parameter\", \"success\" : false}";
    const std::pair<Fields, CString> cases[] = {
        {{{u"Qor", u"!!"}}, page1008},
        {{{u"Position", u"99999"}}, page1008},
        {{{u"Position", u"12x"}}, page1008},
        {{{u"Position", u""}}, page1006},
        {{{u"Survey", u"Other"}}, u"<html><body>Expected input parameter</body></html>"},
        {{{u"Intvw", u"2"}}, page1008},
        {{{u"Action", u"DoLiveRouting"}, {u"Position", u"-5"}}, json1008},
        {{{u"Action", u"EvaluateRouting"}, {u"Position", u"3"}}, u"alert(\"Incorrect parameter\");"},
        {{{u"Action", u"getChapters"}, {u"Intvw", u"2"}}, u";"},
        {{{u"Action", u"DoInterview"}, {u"Qor", u"!!"}}, page1008},
        {{{u"Action", u"DoInterview"}, {u"Intvw", u"2"}}, u"No such interview"},
        {{{u"Action", u"MultiSession"}, {u"Qor", u"!!"}}, page1008},
        {{{u"Action", u"GoTo"}, {u"Position", u"x"}}, page1006},
        {{{u"Action", u"StartSurvey"}, {u"Survey", u""}}, u"<html><body>No questionnaire parameter</body></html>"},
        {{{u"Action", u"StartSurvey"}, {u"Survey", u"A'B"}},
         u"<html><body>Questionnaire 'A&#x27;B' is not available - reason (101)</body></html>"},
    };
    for (auto [fields, expected] : cases) {
        fields.emplace_back(u"C1", u"50");
        EXPECT_EQ(Ask({{}, Form(fields).body}), expected) << EncodeForm(fields);
        EXPECT_EQ(Interview().GetReponseActive(), 1);
        EXPECT_EQ(Answer(0) + u'|' + Answer(1), u"2|");
    }
    EXPECT_EQ(host->Send({u"Action=Dance"}).answers, 0);
    EXPECT_THAT(Post({{u"C1", u"50"}}), Holds(u"Why"));
}

TEST_F(FormActions, AnswerOnceToAnyRequestInAnyOrder)
{
    survey.BeginChapter(u"Part");
    survey.BeginLoop(u"Rows", LoopType::Table, {u"A", u"B"});
    const CQuestion& score = survey.Numeric(u"Score");
    survey.End();
    survey.End();
    survey.Open(u"Unseen").SetVisible(false);
    survey.Screen({&gender, &age});
    survey.Routing(RoutingType::DoNotAsk, gender, Has(gender, {1}), &age).SetDuring(true);
    survey.Routing(RoutingType::GoTo, why, Has(gender, {2}), &score);
    survey.Routing(RoutingType::GoBack, score, NumericTest(score, ConditionType::Equal, 1), &why);
    Serve();

    const std::vector<CStringArray> choices = {
        {u"Action=CommitScreen", u"Action=CommitScreen", u"Action=DoInterview", u"Action=SetIdentity", u"Action=GoTo",
         u"Action=EvaluateRouting", u"Action=DoLiveRouting", u"Action=getChapters", u"Action=MultiSession"},
        {u"", u"", u"", u"Previous=1", u"Pause=1", u"veltoStay=1"},
        {u"", u"shortcut=Score", u"shortcut=Part", u"shortcut=Unseen", u"FromStart=1", u"FromQuestion=Score:2",
         u"FromQuestion=Unseen", u"FromQuestion=:-1:"},
        {u"U0=1", u"U0=2&C1=20", u"M0=-3,-1,7&O0=x", u"R0+1=9", u"_Score=1&_Rows=9&_Part=1"},
        {u"S2=a&C5=2&C7=2", u"S2=a&C5=1&C7=1", u"S2=&C5=%00"},
    };
    std::minstd_rand random;
    for (int number = 1; number <= 60; ++number) {
        host->Send({u"Action=StartSurvey&Survey=Demo"});
        for (int step = 0; step < 30; ++step) {
            const int position = step % 2 ? host->GetInterview(number)->GetReponseActive() : int(random() % 13) - 2;
            CString query = Formatted(u"Survey=Demo&Intvw=%d&Position=%d", number, position);
            for (const CStringArray& choice : choices)
                query += u'&' + choice[random() % choice.size()];
            ASSERT_NO_THROW(Ask({query})) << number << " " << query;
        }
    }
}

TEST_F(FormActions, AnswerOnceWhenASaveFails)
{
    Start();
    host->savesFail = true;
    const Fields posts[] = {
        {{u"Action", u"SetIdentity"}}, {{u"Next", u"1"}},     {{u"veltoStay", u"1"}},        {{u"Pause", u"1"}},
        {{u"Action", u"GoTo"}},        {{u"Previous", u"1"}}, {{u"Action", u"StartSurvey"}}, {{u"U0", u"1"}},
    };
    for (const Fields& fields : posts) {
        EXPECT_EQ(Ask(Form(fields)), u"Error 116") << EncodeForm(fields);
        EXPECT_FALSE(Interview().HasCachedScreen());
    }
    EXPECT_EQ(host->GetLog().back(),
              u"CVeltoExtension::NextPage(ACTION_FORWARD): Cannot Save Interview 1. Error: Disk 100% full");
    EXPECT_EQ(Interview().GetReponseActive(), 1);
}

TEST_F(FormActions, AnswerOnceWhenAPageTemplateFails)
{
    PackageBuilder::Page("Frame").Master("main").Content("static", "text", "head", "t").AddTo(survey.Get());
    options.SetMainQmp(u"Frame");
    EXPECT_EQ(Start(), u"Error 125");
    EXPECT_FALSE(Interview().HasCachedScreen());

    survey.Pages();
    EXPECT_EQ(Start(), u"Error 125");
    EXPECT_THAT(host->GetLog(), ElementsAre(Holds(u"Cannot render QMP for interview (1)")));
}

TEST_F(FormActions, ServeDomPages)
{
    why.SetNonReponse(true);
    PackageBuilder::Page("Frame").Master("main").AddTo(survey.Get());
    const int32_t control = PackageBuilder::Control("Any")
                                .Output("main")
                                .Html("<i>{%= CurrentQuestion.InputName() %}</i>")
                                .AddTo(survey.Get())
                                .GetPortalId();
    options.SetMainQmp(u"Frame");
    survey.Page({&gender, &age});
    survey.Pages();
    survey.Get().SetPageIdFromInternetOptions();
    for (int index = 0; index < survey.Get().GetDOMElementCount(); ++index)
        survey.Get().GetAdrDOMElement(index)->SetControlId(control);

    EXPECT_THAT(Start(), AllOf(Holds(u"<i>U0</i>"), Holds(u"<i>C1</i>")));
    EXPECT_THAT(Post({{u"U0", u"1"}, {u"C1", u""}}), Holds(u"<i>C1</i>"));
    EXPECT_THAT(Post({{u"U0", u"1"}, {u"C1", u"20"}}), Holds(u"<i>S2</i>"));
    EXPECT_EQ(Post({{u"S2", u""}}), u"Thank you");
}

// A link names the language by the tag, the abbreviation or the number that the survey's languages carry, or by the
// prefix that older links used; a value that names none of them starts in the default language, and is logged.
TEST_F(FormActions, StartInTheLanguageThatTheLinkNamesInAnyOfItsForms)
{
    survey.Language(1031);
    const std::pair<CString, int32_t> cases[] = {
        {u"de", 1031},   {u"DE", 1031}, {u"de-DE", 1031},  {u"DEU", 1031},  {u"1031", 1031},      {u"en-gb", 2057},
        {u"2057", 2057}, {u"", 2057},   {u"german", 2057}, {u"1036", 2057}, {u"de-DE%0Ax", 2057},
    };
    for (const auto& [lang, language] : cases) {
        Start(u"Lang=" + lang);
        EXPECT_EQ(Interview().GetLanguageId(), language) << ToUtf8(lang);
        const bool named = language == 1031 || lang == u"en-gb" || lang == u"2057" || lang.IsEmpty();
        EXPECT_EQ(host->GetLog().size(), named ? 0u : 1u) << ToUtf8(lang);
        if (!named)
            EXPECT_THAT(host->GetLog().front(), AllOf(Holds(u"names no language"), Not(Holds(u"\n")))) << ToUtf8(lang);
    }
}

TEST_F(FormActions, ReadAnOldPageAsIfTheRespondentHadGoneBack)
{
    Start();
    const MemoryRequest old = Form({{u"U0", u"1"}});
    Post({{u"U0", u"2"}});
    Post({{u"C1", u"30"}});
    Open(host->Follow(old));
    EXPECT_EQ(Answer(0), u"1");
    EXPECT_EQ(Field(u"C1"), u"30");
}

TEST_F(FormActions, CarryWarningsOnAndKeepAnswersOverAPause)
{
    CFiltre& warning = survey.Routing(RoutingType::Message, gender);
    warning.SetMessage(SurveyBuilder::kEnglish, u"Are you sure?");
    warning.SetBloquant(false);
    Start();
    EXPECT_THAT(Post({{u"U0", u"1"}}), AllOf(Holds(u"Age"), Holds(u"Are you sure?")));
    Post({{u"C1", u"20"}, {u"veltostay", u"1"}});
    EXPECT_EQ(Field(u"C1"), u"20");
    EXPECT_EQ(Post({{u"C1", u"21"}, {u"Pause", u"1"}}), u"Resume with 1");
    Open(host->Follow({kAddress}));
    EXPECT_EQ(Field(u"C1"), u"21");
}

TEST_F(FormActions, ResumeWithTheParametersThatTheIdentityPageCarried)
{
    StartOnLastPage();
    const MemoryRequest identity =
        Form({{u"Action", u"commitscreen"}, {u"veltoidentity", u"again"}, {u"Parameters", u"FromStart%3D1"}});
    EXPECT_THAT(Ask(identity), Holds(u"Gender"));
    EXPECT_EQ(Interview().GetWebIdentity(), u"again");

    // An escaped "=" inside a value must stay escaped until the query is split.
    struct Host : MemoryHost {
        using MemoryHost::MemoryHost;
        void ShowInterviewErrorPage(CHttpInputVirtual&, CHttpOutputVirtual& response, const CHttpQuestionnaireVirtual&,
                                    int, const WebInterviewPtr&, const CString& errorPage) override
        {
            response.ShowHTMLPage(errorPage);
        }
    } other(survey.Get());
    Open(other.Follow({u"Action=StartSurvey&Survey=Demo&ErrorPage=a%3Db%26c"}));
    const MemoryRequest post = Form({{u"veltoidentity", u"true"}});
    other.Follow(post);
    other.savesFail = true;
    EXPECT_EQ(other.Follow(post).body, u"a=b&c");
}

TEST_F(FormActions, KeepTheStartingAddressThatTheHostGave)
{
    Open(Serve().Follow({u"Action=StartSurvey&Survey=Demo&fullurl=x%3FFromStart%3D1"}));
    EXPECT_THAT(page, Holds(u"name=\"Parameters\" value=\"FromStart%3D1\""));
}

TEST_F(FormActions, RunRestartRoutingsOnlyAfterALongPause)
{
    survey.Routing(RoutingType::SetValue, kStartAtRestart, nullptr, &why).SetValueIfTrue(u"\"restarted\"");
    Start();
    host->cacheIsCold = true;
    for (const auto& [seconds, answer] : {std::pair(30, u""), std::pair(3600, u"restarted")}) {
        Interview().SetEndTime(CTimeTools::GetCurrentTimeUTC() - COleDateTimeSpan(0, 0, 0, seconds), 0);
        EXPECT_THAT(Ask({kAddress}), Holds(u"Gender"));
        EXPECT_EQ(Answer(2), answer);
    }
    EXPECT_NEAR((CTimeTools::GetCurrentTimeUTC() - Interview().GetEndTimeUTC()).GetTotalSeconds(), 60, 30);
}

TEST_F(FormActions, GoToAQuestionOrStayWhenItHasNoScreen)
{
    survey.Open(u"Unseen").SetVisible(false);
    StartOnLastPage();
    const struct {
        CString query;
        CString position;
    } jumps[] = {
        {u"Position=0&shortcut=Gender", u"0"},
        {u"Position=0&shortcut=Why", u"2"},
        {u"Position=99999&shortcut=Age", u"1"},
        {u"shortcut=Nowhere", u"1"},
        {u"shortcut=Unseen", u"1"},
    };
    for (const auto& jump : jumps) {
        Open(host->Follow({u"Action=GoTo&Survey=Demo&Intvw=1&" + jump.query}));
        EXPECT_EQ(Field(u"Position"), jump.position) << jump.query;
    }
    Post();
    Post({{u"S2", u"So"}});
    // A completed interview shows its end, wherever a link points.
    EXPECT_EQ(Ask({u"Action=GoTo&Survey=Demo&Intvw=1&shortcut=Gender"}), u"Done before");
    EXPECT_TRUE(Interview().IsCompleted());
}

TEST_F(FormActions, StopAtAFullQuotaForGood)
{
    options.SetHeader(u"<h1>??Gender?? </h1>");
    Start();
    host->quotaIsFull = true;
    const CString stop = Ask(Form({{u"U0", u"2"}}));
    EXPECT_THAT(stop, AllOf(Holds(u"<title>Pallax for Velto</title>"), Holds(u"<h1>Woman </h1>"), Holds(u"Men")));
    EXPECT_EQ(Interview().GetMainInterviewCode(), kQuotaFullCode);
    // A cell that opens again later does not take the interview up again.
    host->quotaIsFull = false;
    EXPECT_EQ(Ask(Form({{u"U0", u"1"}})), stop);
    EXPECT_EQ(Ask({kAddress}), stop);
    EXPECT_EQ(Interview().GetMainInterviewCode(), kQuotaFullCode);
    EXPECT_EQ(Answer(0), u"2");

    options.SetOutOfQuotaPage(u"Enough of ??Gender??");
    Start();
    host->quotaIsFull = true;
    EXPECT_EQ(Post({{u"U0", u"1"}}), u"Enough of Man");
}

TEST_F(FormActions, EndWithThePageOfTheResultCode)
{
    options.SetScreenOutPage(u"Not for you");
    survey.Routing(RoutingType::GoToIncomplete, gender, Has(gender, {1})).SetValueIfTrue(u"13");
    Start();
    EXPECT_EQ(Post({{u"U0", u"1"}}), u"Not for you");
    EXPECT_EQ(Interview().GetMainInterviewCode(), kScreenedOutCode);
}

TEST_F(FormActions, PauseASecondSessionButNotTheOwner)
{
    survey.Get().BlockMultipleSessions(true);
    Start();
    EXPECT_EQ(host->Send({kAddress}).redirect, u"Action=MultiSession&Survey=Demo&Intvw=1");
    EXPECT_EQ(Ask({kAddress}), u"Resume with 1");
    EXPECT_EQ(Ask(Form({{u"U0", u"1"}, {u"sessionToken", u"stale"}})), u"Resume with 1");
    EXPECT_THAT(Post({{u"U0", u"2"}}), Holds(u"Age"));
    EXPECT_THAT(Ask({.query = kAddress, .noPause = true}), Holds(u"Age"));
    EXPECT_THAT(Ask({kAddress + CString(u"&AllowMultiSession=false")}), Holds(u"Age"));
}

struct LocalNumbers {
    int32_t language;
    const char16_t* link;
    const char16_t* boundsMessage;
    const char16_t* pipedAnswer;
    /// 89.90 as a respondent of the language types it, a thousand and a half grouped, and forms that fit neither.
    const char16_t* typed;
    const char16_t* grouped;
    std::vector<CString> refused;
};

/// A survey in one language, whose second page pipes the answer to the first.
class NumbersForReaders : public ServerTest, public testing::WithParamInterface<LocalNumbers> {};

// What the respondent reads has the decimal point of the interview's language; the answer is stored with a point.
TEST_P(NumbersForReaders, TakeTheDecimalPointOfTheInterviewsLanguage)
{
    const LocalNumbers& local = GetParam();
    if (local.language != SurveyBuilder::kEnglish)
        survey.Language(local.language);
    survey.Numeric(u"Price", 0.5, 250).SetNbreDecimal(2);
    survey.Open(u"Echo").SetLongCaption(local.language, u"Paid ??Price??");
    Start(local.link);
    ASSERT_EQ(Interview().GetLanguageId(), local.language);

    EXPECT_THAT(Post({{u"C0", u"300"}}), Holds(local.boundsMessage));
    // A page shown again shows what was typed, whatever the interview holds.
    EXPECT_EQ(Field(u"C0"), u"300");
    for (const CString& typed : local.refused) {
        Post({{u"C0", typed}});
        EXPECT_EQ(Field(u"C0"), typed);
        EXPECT_EQ(Answer(0), u"") << ToUtf8(typed);
    }
    EXPECT_THAT(Post({{u"C0", local.grouped}}), Holds(local.boundsMessage));
    EXPECT_EQ(Field(u"C0"), local.grouped);
    EXPECT_THAT(Post({{u"C0", local.typed}}), Holds(local.pipedAnswer));
    EXPECT_EQ(Answer(0), u"89.90");
}

INSTANTIATE_TEST_SUITE_P(Languages, NumbersForReaders,
                         testing::Values(LocalNumbers{1031,
                                                      u"Lang=de",
                                                      u"zwischen 0,5 und 250",
                                                      u"Paid 89,90",
                                                      u"89,90",
                                                      u"1.000,5",
                                                      {u"89.90", u"1,000,5", u"1.00.0", u"1.000.5"}},
                                         LocalNumbers{SurveyBuilder::kEnglish,
                                                      u"",
                                                      u"between 0.5 and 250",
                                                      u"Paid 89.90",
                                                      u"89.90",
                                                      u"1,000.5",
                                                      {u"89,90", u"1,000,5", u"1.00.0", u"1.000,5"}}));

/// Respondents of many ages, four after one another on each of twelve threads, all on the one prepared survey. The
/// age chooses the path through a script routing, and every page must show that respondent's own answers.
class ParallelRespondents : public FormActions {
protected:
    ParallelRespondents()
    {
        why.SetLongCaption(SurveyBuilder::kEnglish, u"Why ??Age?? and !!Age + 1!!?");
        survey.Routing(RoutingType::DoNotAsk, age, ScriptTest(u"^2^ Mod 2 = 1"), &why);
        options.SetFinalPage(u"[??Age?? ??Why??]");
    }

    /// `asked` is what the page of the question Why shows to a respondent of an age.
    void ExpectThemKeptApart(const std::function<CString(int)>& asked)
    {
        Serve();
        const auto respond = [&](int years) {
            const CString answers[] = {Formatted(u"U0=%d", 1 + years % 2), Formatted(u"C1=%d", years),
                                       Formatted(u"S2=So%d", years)};
            CString shown = host->Follow({u"Action=StartSurvey&Survey=Demo&veltoidentity=true"}).body;
            for (const CString& answer : answers) {
                if (answer.StartsWith(u"S2")) {
                    EXPECT_THAT(shown, Holds(asked(years))) << years;
                }
                Fields hidden = ParsedPage(shown).FormFields();
                std::erase_if(hidden, [](const auto& field) { return field.second.IsEmpty(); });
                shown = host->Follow({{}, answer + u'&' + EncodeForm(hidden)}).body;
                if (shown.StartsWith(u"["))
                    break;
            }
            EXPECT_EQ(shown, years % 2 ? Formatted(u"[%d ]", years) : Formatted(u"[%d So%d]", years, years));
        };
        constexpr int kThreads = 12;
        constexpr int kRounds = 4;
        std::vector<std::jthread> threads;
        for (int thread = 0; thread < kThreads; ++thread) {
            threads.emplace_back([&, thread] {
                for (int round = 0; round < kRounds; ++round)
                    respond(20 + thread * kRounds + round);
            });
        }
        threads.clear();
        for (int number = 1; number <= kThreads * kRounds; ++number)
            EXPECT_TRUE(host->GetInterview(number)->IsCompleted()) << number;
    }
};

TEST_F(ParallelRespondents, KeepApartOnClassicScreens)
{
    ExpectThemKeptApart([](int years) { return Formatted(u"Why %d and %d?", years, years + 1); });
}

TEST_F(ParallelRespondents, KeepApartOnDomPages)
{
    PackageBuilder::Page("Frame").Master("main").AddTo(survey.Get());
    const int32_t control = PackageBuilder::Control("Any")
                                .Output("main")
                                .Html("<i>{%= CurrentQuestion.InputName() %} {%= CurrentQuestion.LongCaption %}</i>")
                                .AddTo(survey.Get())
                                .GetPortalId();
    options.SetMainQmp(u"Frame");
    survey.Pages();
    survey.Get().SetPageIdFromInternetOptions();
    for (int index = 0; index < survey.Get().GetDOMElementCount(); ++index)
        survey.Get().GetAdrDOMElement(index)->SetControlId(control);
    ExpectThemKeptApart([](int years) { return Formatted(u"<i>S2 Why %d and %d?</i>", years, years + 1); });
}

/// The parameter chooses DOM pages instead of classic screens.
class ShownRoutings : public ServerTest, public testing::WithParamInterface<bool> {};

// The page posted, a reload and a step back each show a screen once: a Before routing that counts, by a value or by a
// script, does so as the walk arrives at its entry and again as the screen is shown, and one of a later question of
// the screen, by a value, also as the screen is prepared.
TEST_P(ShownRoutings, CountOnArrivalAndAsTheScreenIsShown)
{
    CQuestion& start = survey.Numeric(u"X");
    CQuestion& first = survey.Numeric(u"A");
    CQuestion& opening = survey.Numeric(u"B");
    CQuestion& later = survey.Numeric(u"C");
    survey.Numeric(u"D");
    CQuestion& countedA = survey.Numeric(u"NA");
    CQuestion& countedC = survey.Numeric(u"NC");
    survey.Numeric(u"SA");
    survey.Numeric(u"SC");
    const auto before = [&](RoutingType type, const CQuestion& at, const CString& script, const CQuestion* target) {
        CFiltre& routing = survey.Routing(type, at, nullptr, target);
        routing.SetValueIfTrue(
            type == RoutingType::RunScript
                ? TranslatedScript(script, ScriptMode::ByShortcut, ScriptDialect::ReadWrite, survey.Get(), -1)
                : script);
        routing.SetBefore(true);
        routing.SetAfter(false);
    };
    before(RoutingType::RunScript, start, u"NA.SetValue(0)\nNC.SetValue(0)\nSA.SetValue(0)\nSC.SetValue(0)", nullptr);
    for (const auto& [at, counted] : {std::pair{&first, &countedA}, std::pair{&later, &countedC}}) {
        before(RoutingType::SetValue, *at, Formatted(u"^%d^ + 1", counted->GetCodeQuestion()), counted);
        const CString script = u"S" + at->GetShortcut();
        before(RoutingType::RunScript, *at, script + u".SetValue(" + script + u".Value + 1)", nullptr);
    }
    if (GetParam()) {
        PackageBuilder::Page("Frame").Master("main").AddTo(survey.Get());
        const int32_t control = PackageBuilder::Control("Any")
                                    .Output("main")
                                    .Html("<i>{%= CurrentQuestion.InputName() %}</i>")
                                    .AddTo(survey.Get())
                                    .GetPortalId();
        options.SetMainQmp(u"Frame");
        survey.Page({&opening, &later});
        survey.Pages();
        survey.Get().SetPageIdFromInternetOptions();
        for (int index = 0; index < survey.Get().GetDOMElementCount(); ++index)
            survey.Get().GetAdrDOMElement(index)->SetControlId(control);
    } else {
        survey.Screen({&opening, &later});
    }
    Start();
    const struct {
        const char* request;
        Fields posted;
        int shown;
        const char16_t* counts;
    } steps[] = {
        {"post", {{u"C0", u"1"}}, 1, u"2 0 2 0"},
        {"reload", {}, 1, u"3 0 3 0"},
        {"post", {{u"C1", u"1"}}, 2, u"3 2 3 1"},
        {"reload", {}, 2, u"3 4 3 2"},
        {"post", {{u"C2", u"1"}, {u"C3", u"1"}}, 4, u"3 4 3 2"},
        {"back", {{u"Previous", u"<"}}, 2, u"3 6 3 3"},
    };
    for (const auto& step : steps) {
        if (step.request == std::string_view("reload"))
            Open(host->Follow({kAddress}));
        else
            Post(step.posted);
        EXPECT_EQ(Interview().GetReponseActive(), step.shown) << step.request;
        EXPECT_EQ(Answer(5) + u' ' + Answer(6) + u' ' + Answer(7) + u' ' + Answer(8), step.counts)
            << step.request << " to " << step.shown;
    }
}

INSTANTIATE_TEST_SUITE_P(ScreensAndPages, ShownRoutings, testing::Bool());

// What the respondent typed is shown where the author's markup puts it as a browser reads that place: in an address
// whose scheme references spell, in one whose scheme the answer would help to name, in a page that a data address
// holds, and in a script that an escaped comment keeps open past the end tag that it holds.
class AuthorsMarkup : public ServerTest {};

TEST_F(AuthorsMarkup, ShowsAnswersWhereItPutsThemAsABrowserReadsThePlace)
{
    survey.Open(u"A");
    survey.Open(u"B");
    survey.Open(u"Last").SetLongCaption(SurveyBuilder::kEnglish,
                                        u"<a href=\"javascript&#58;go('??B??')\">x</a><a href=\"??A??:go(1)\">y</a>"
                                        u"<iframe src=\"data:text/html,<b>??B??</b>\"></iframe>"
                                        u"<script><!--<script></script>\nvar n = ??B??;\n--></script>");
    Start();
    Post({{u"S0", u"javascript"}});
    const CString html = Post({{u"S1", u"');alert(1)//<b>"}});
    const CString script = u"\\u0027\\u0029\\u003balert\\u00281\\u0029\\u002f\\u002f\\u003cb\\u003e";
    EXPECT_THAT(html,
                AllOf(Holds(u"<a href=\"javascript&#58;go('" + script + u"')\">x</a>"),
                      Holds(u"<a href=\"%6Aavascript:go(1)\">y</a>"),
                      Holds(u"<iframe src=\"data:text/html,<b>%26%2339%3B%29%3Balert%281%29%2F%2F%26lt%3Bb%26gt%3B"
                            u"</b>\"></iframe>"),
                      Holds(u"\nvar n = " + script + u";\n")));
}

}  // namespace

TEST_F(FormActions, ShowAPageAgainWhenARoutingJumpsBackToAnyOfItsEntries)
{
    // A jump to the page's second entry leaves the position on its first, where it stood when the page was posted.
    survey.Screen({&gender, &age});
    survey.Routing(RoutingType::GoTo, age, NumericTest(age, ConditionType::Equal, 50), &age);
    survey.Routing(RoutingType::GoTo, age, NumericTest(age, ConditionType::Equal, 60), &gender);
    Start();
    for (const CString typed : {u"60", u"50"}) {
        SCOPED_TRACE(typed);
        EXPECT_THAT(Post({{u"U0", u"1"}, {u"C1", typed}}), AllOf(Holds(u"Gender"), Holds(u"Age"), Not(Holds(u"Why"))));
    }
    EXPECT_THAT(Post({{u"U0", u"1"}, {u"C1", u"30"}}), Holds(u"Why"));
    EXPECT_EQ(Answer(1), u"30");
}

}  // namespace velto
