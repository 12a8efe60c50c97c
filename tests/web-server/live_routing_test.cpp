#include <chrono>
#include <future>
#include <map>
#include <random>
#include <thread>

#include "foundation/static_tools.h"
#include "server_fixture.h"
#include "support/loopback_http_server.h"
#include "support/package_builder.h"

namespace velto {
namespace {

/// One screen, on which the second question is not asked of those who answer "No" to the first.
class LiveRouting : public ServerTest {
protected:
    LiveRouting() { survey.Routing(RoutingType::DoNotAsk, drinks, Has(drinks, {2}), &cups).SetDuring(true); }

    CQuestion& drinks = survey.Single(u"Drinks", {u"Yes", u"No"});
    CQuestion& cups = survey.Numeric(u"Cups");
    CEcran& screen = survey.Screen({&drinks, &cups});
};

TEST_F(LiveRouting, HidesAQuestionAndBringsItBackWithItsValue)
{
    CElement& caption = SurveyBuilder::Element(screen, ScreenElementType::Caption);
    caption.SetLibelle(u"??Cups?? cups");
    caption.SetCaptionUpdate(true);
    Start();
    EXPECT_EQ(Ask(Form({{u"Action", u"EvaluateRouting"}, {u"U0", u"2"}})),
              u"QuestionHandler.all[1].hide();QuestionHandler.UpdateLiveCaption(\"velto-live0_1\",\" cups\");");
    EXPECT_EQ(Ask(Form({{u"Action", u"DoLiveRouting"}, {u"U0", u"1"}, {u"C1", u"3"}})),
              uR"({"actions":[{"action":"showQuestion","question":{"id":2,"inputCode":1,"shortcut":"Cups"}},)"
              uR"({"action":"updateCaption","caption":"3 cups","selector":".velto-live0_1"}],"success":true})");
    EXPECT_EQ(Interview().GetReponseActive(), 0);
    EXPECT_THAT(Ask(Form({{u"Action", u"getChapters"}})), Holds(u"VeltoScript.updateChapters("));
    EXPECT_EQ(Post({{u"U0", u"2"}}), u"Thank you");
}

/// A page of three questions, on which the second is not asked of those who answer "No" to the first, on classic
/// screens and on pages, whose control writes whether its question is skipped.
class PageShownAgain : public ServerTest, public testing::WithParamInterface<bool> {
protected:
    PageShownAgain()
    {
        survey.Routing(RoutingType::DoNotAsk, drinks, Has(drinks, {2}), &cups).SetDuring(true);
        if (GetParam()) {
            PackageBuilder::Page("Frame").Master("main").AddTo(survey.Get());
            const int32_t control =
                PackageBuilder::Control("Any")
                    .Output("main")
                    .Html("<i>{%= CurrentQuestion.InputName() %} {%= CurrentQuestion.IsSkipped %}</i>")
                    .AddTo(survey.Get())
                    .GetPortalId();
            options.SetMainQmp(u"Frame");
            survey.Page({&drinks, &cups, &more});
            survey.Pages();
            survey.Get().SetPageIdFromInternetOptions();
            for (int index = 0; index < survey.Get().GetDOMElementCount(); ++index)
                survey.Get().GetAdrDOMElement(index)->SetControlId(control);
        } else {
            survey.Screen({&drinks, &cups, &more});
        }
    }

    /// Whether the page shows Cups hidden, as the live answer that skipped it left it.
    bool ShowsCupsHidden() const
    {
        return GetParam() ? page.Contains(u"<i>C1 true</i>") : page.Contains(u"QuestionHandler.all[1].hide();");
    }

    CQuestion& drinks = survey.Single(u"Drinks", {u"Yes", u"No"});
    CQuestion& cups = survey.Numeric(u"Cups");
    CQuestion& more = survey.Numeric(u"More", 0, 20);
};

// A page shown again shows what the interview holds, whatever asks for it: after a post refused for another answer,
// a question that the posted answers skip is hidden, as on a reload and as the live answer left it, and it is shown
// once an answer brings it back.
TEST_P(PageShownAgain, ShowsHiddenTheQuestionsThatThePostedAnswersSkip)
{
    Start();
    EXPECT_FALSE(ShowsCupsHidden()) << page;
    Post({{u"U0", u"2"}, {u"C2", u"99"}});
    ASSERT_EQ(Interview().GetReponseActive(), 0);
    EXPECT_TRUE(ShowsCupsHidden()) << page;
    Open(host->Follow({kAddress}));
    EXPECT_TRUE(ShowsCupsHidden()) << page;
    Post({{u"U0", u"1"}, {u"C1", u"3"}, {u"C2", u"99"}});
    ASSERT_EQ(Interview().GetReponseActive(), 0);
    EXPECT_FALSE(ShowsCupsHidden()) << page;
    Open(host->Follow({kAddress}));
    EXPECT_FALSE(ShowsCupsHidden()) << page;
}

INSTANTIATE_TEST_SUITE_P(Layouts, PageShownAgain, testing::Bool(),
                         [](const auto& info) { return info.param ? "Pages" : "Screens"; });

/// The value of the first string that follows `key` in a reply, its escapes undone where they are JSON's or a script's.
CString StringAfter(const CString& reply, std::u16string_view key)
{
    CString value;
    for (int at = reply.Find(key) + static_cast<int>(key.size()); at < reply.GetLength() && reply[at] != u'"'; ++at) {
        if (reply[at] == u'\\')
            ++at;
        value += reply[at];
    }
    return value;
}

TEST_F(LiveRouting, RefreshesACaptionAsThePageWritesItInTheAuthorsMarkupAroundIt)
{
    CQuestion& name = survey.Open(u"Name");
    SurveyBuilder::Element(screen, ScreenElementType::Open, &name);
    CElement& caption = SurveyBuilder::Element(screen, ScreenElementType::Caption);
    caption.SetHTMLBefore(u"<span id=\"c\" title=");
    caption.SetLibelle(u"a??Name??");
    caption.SetHTMLAfter(u">x</span>");
    caption.SetCaptionUpdate(true);
    Start();
    for (const CString answer : {u"x onclick=alert(1)", u"\"><img src=x onerror=alert(1)>"}) {
        SCOPED_TRACE(ToUtf8(answer));
        const CString json = Ask(Form({{u"Action", u"DoLiveRouting"}, {u"S2", answer}}));
        const CString script = Ask(Form({{u"Action", u"EvaluateRouting"}, {u"S2", answer}}));
        for (const CString& refreshed :
             {StringAfter(json, u"\"caption\":\""), StringAfter(script, u"(\"velto-live0_1\",\"")}) {
            const ParsedPage cell(caption.GetHTMLBefore() + refreshed + caption.GetHTMLAfter());
            ASSERT_EQ(cell.Elements().size(), 1U) << ToUtf8(refreshed);
            EXPECT_EQ(cell.Elements()[0].attributes,
                      (std::map<CString, CString>{{u"id", u"c"}, {u"title", u"a" + answer}}));
        }
    }
}

// Live routing reads and routes only the page that the respondent has in front of him: a position of any other
// page would move the interview there, past every check in between.
TEST_F(LiveRouting, RefusesAPositionOffThePageAndLeavesTheInterviewWhereItWas)
{
    survey.Open(u"Unseen").SetVisible(false);
    survey.Open(u"Comment");
    survey.Open(u"Last");
    Start();
    Post({{u"U0", u"1"}, {u"C1", u"2"}});
    ASSERT_EQ(Field(u"Position"), u"3");

    const struct {
        const char16_t* position;
        const char* why;
    } kOffThePage[] = {{u"0", "an earlier page"}, {u"2", "an entry without a page"}, {u"4", "a later page"}};
    for (const auto& row : kOffThePage) {
        EXPECT_EQ(Ask(Form({{u"Action", u"EvaluateRouting"}, {u"Position", row.position}, {u"S4", u"planted"}})),
                  u"alert(\"Incorrect parameter\");")
            << row.why;
        EXPECT_EQ(Ask(Form({{u"Action", u"DoLiveRouting"}, {u"Position", row.position}, {u"S4", u"planted"}})),
                  uR"({"message":"Incorrect parameter", "success" : false})")
            << row.why;
        EXPECT_EQ(Interview().GetReponseActive(), 3) << row.why;
        EXPECT_EQ(Answer(4), u"") << row.why;
    }
    EXPECT_THAT(Ask(Form({{u"Action", u"DoLiveRouting"}, {u"S3", u"Fine"}})), Holds(u"\"success\":true"));
    EXPECT_EQ(Interview().GetReponseActive(), 3);
    Post({{u"S3", u"Fine"}});
    EXPECT_EQ(Field(u"Position"), u"4");

    // A completed interview has no page left to change.
    EXPECT_EQ(Post({{u"S4", u"Done"}}), u"Thank you");
    EXPECT_EQ(Ask(Form({{u"Action", u"EvaluateRouting"}, {u"Position", u"4"}, {u"S4", u"Changed"}})),
              u"alert(\"Incorrect parameter\");");
    EXPECT_EQ(Answer(4), u"Done");
}

// A live request may change the posted values and what the page's own routings change, and nothing else: naming an
// entry of the page that a routing has hidden leaves the interview on that page rather than walking on from there.
TEST_F(LiveRouting, StaysOnThePageWhenItNamesAHiddenEntryOfIt)
{
    survey.Open(u"Last");
    Start();
    ASSERT_THAT(Ask(Form({{u"Action", u"EvaluateRouting"}, {u"U0", u"2"}})), Holds(u"hide()"));
    ASSERT_TRUE(Interview().GetReponse(1).EstTypeReponseSautee());

    const struct {
        const char16_t* action;
        const char16_t* answer;
    } kActions[] = {{u"EvaluateRouting", u"QuestionHandler.all[1].hide();"}, {u"DoLiveRouting", u"\"success\":true"}};
    for (const auto& row : kActions) {
        EXPECT_THAT(Ask(Form({{u"Action", row.action}, {u"Position", u"1"}, {u"U0", u"2"}})), Holds(row.answer))
            << ToUtf8(row.action);
        EXPECT_EQ(Interview().GetReponseActive(), 0) << ToUtf8(row.action);
        // A reload shows the same page.
        Open(host->Follow({kAddress}));
        EXPECT_EQ(Field(u"Position"), u"0") << ToUtf8(row.action);
        EXPECT_EQ(Interview().GetReponse(2).GetTypeReponse(), EntryState::ToAsk) << ToUtf8(row.action);
    }
}

/// A classic screen of questions with live captions in a generated order, some of whose questions a routing on the page
/// before skips, and live captions of no question and of a question that the screen does not ask.
class GeneratedLiveCaptions : public ServerTest {
public:
    explicit GeneratedLiveCaptions(uint32_t seed) : random(seed)
    {
        CQuestion& first = survey.Open(u"First");
        survey.Screen({&first});
        std::vector<const CQuestion*> questions;
        for (int number = 1, count = 2 + Pick(4); number <= count; ++number) {
            CQuestion& question = survey.Open(Formatted(u"Q%d", number));
            question.SetLongCaption(SurveyBuilder::kEnglish, Formatted(u"Q%d is for ??First??", number));
            if (number < count && Pick(2) == 0)
                survey.Routing(RoutingType::DoNotAsk, first, nullptr, &question);
            questions.push_back(&question);
        }
        CEcran& screen = survey.Screen(questions);
        for (int number = 1, count = Pick(3); number <= count; ++number) {
            SurveyBuilder::Element(screen, ScreenElementType::Caption, Pick(2) ? nullptr : &first)
                .SetLibelle(Formatted(u"Note %d for ??First??", number));
        }
        for (const auto& element : screen.GetElements()) {
            if (element->GetType() != ScreenElementType::Caption || Pick(4) == 0)
                continue;
            element->SetCaptionUpdate(true);
            element->SetPosition({Pick(3) * 3000.0, Pick(4) * 300.0 + Pick(2) * 40, 3000, 300});
        }
    }

    /// Every live caption on the second page gets, from both forms of live routing, the text that the page shows.
    void CheckThatUpdatesReachTheirCaptions()
    {
        Start();
        Post({{u"S0", u"Ann"}});
        const std::map<CString, CString> shown = LiveCaptionsOnThePage();
        const std::map<CString, CString> updated = UpdatedCaptions(Ask(Form({{u"Action", u"EvaluateRouting"}})));
        for (const auto& [name, text] : shown) {
            const auto update = updated.find(name);
            ASSERT_NE(update, updated.end()) << ToUtf8(name);
            EXPECT_EQ(update->second, text) << ToUtf8(name);
        }
        const CString json = Ask(Form({{u"Action", u"DoLiveRouting"}}));
        for (const auto& [name, text] : shown)
            EXPECT_THAT(json, Holds(u"\"caption\":\"" + text + u"\",\"selector\":\"." + name + u'"'));
    }

private:
    int Pick(int count) { return static_cast<int>(random() % static_cast<uint32_t>(count)); }

    /// The text of each live caption on the page, by the name that live routing gives it.
    std::map<CString, CString> LiveCaptionsOnThePage() const
    {
        std::map<CString, CString> captions;
        const ParsedPage parsed(page);
        for (const ParsedPage::Element& element : parsed.Elements()) {
            CStringArray classes;
            CStaticTools::LireChaineSeparateurString(element[u"class"] + u' ', u' ', classes);
            for (const CString& name : classes) {
                if (name.StartsWith(u"velto-live"))
                    captions.emplace(name, CString(element.text).Trim());
            }
        }
        return captions;
    }

    /// The texts that an update sends, by the names of the captions.
    static std::map<CString, CString> UpdatedCaptions(const CString& script)
    {
        std::map<CString, CString> captions;
        constexpr std::u16string_view kCall = u"QuestionHandler.UpdateLiveCaption(\"";
        for (int at = script.Find(kCall); at >= 0; at = script.Find(kCall, at + 1)) {
            const int name = at + static_cast<int>(kCall.size());
            const int text = script.Find(u"\",\"", name) + 3;
            captions.emplace(script.Mid(name, text - 3 - name), script.Mid(text, script.Find(u"\");", text) - text));
        }
        return captions;
    }

    void TestBody() override {}

    std::mt19937 random;
};

// Each caption that live routing updates on a classic screen is the one whose text the update brings, also when the
// page leaves out a live caption before it: the update had numbered the captions of the screen with those left out,
// and the page those that it wrote.
TEST(LiveCaptions, OfAClassicScreenAreUpdatedUnderTheNamesThatThePageGaveThem)
{
    for (uint32_t seed = 1; seed <= 150; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        GeneratedLiveCaptions(seed).CheckThatUpdatesReachTheirCaptions();
    }
}

// A page's own routing may hide the entry that the interview stands on, its first: the live request still leaves the
// interview on that page, neither on the page before nor past it.
TEST_F(LiveRouting, StaysOnThePageWhenARoutingHidesItsFirstEntry)
{
    CQuestion& first = survey.Open(u"First");
    CQuestion& second = survey.Single(u"Second", {u"Yes", u"No"});
    survey.Screen({&first, &second});
    survey.Open(u"Last");
    survey.Routing(RoutingType::DoNotAsk, second, Has(second, {1}), &first).SetDuring(true);
    Start();
    Post({{u"U0", u"1"}, {u"C1", u"2"}});
    ASSERT_EQ(Field(u"Position"), u"2");
    for (const char16_t* action : {u"EvaluateRouting", u"DoLiveRouting"}) {
        Ask(Form({{u"Action", action}, {u"Position", u"3"}, {u"U3", u"3"}}));
        EXPECT_TRUE(Interview().GetReponse(2).EstTypeReponseSautee()) << ToUtf8(action);
        Open(host->Follow({kAddress}));
        EXPECT_EQ(Field(u"Position"), u"3") << ToUtf8(action);
        EXPECT_EQ(Interview().GetReponse(0).GetTypeReponse(), EntryState::Answered) << ToUtf8(action);
    }
}

// A link may take the interview to a later question of a page, whose own routing then hides it: the live request
// leaves the interview on that page, and the next showing does not walk on past the value that it left.
TEST_F(LiveRouting, StaysOnThePageWhenARoutingHidesTheLaterEntryThatItStandsOn)
{
    survey.Open(u"Why");
    for (const char16_t* action : {u"EvaluateRouting", u"DoLiveRouting"}) {
        Start();
        Post({{u"U0", u"1"}, {u"C1", u"2"}});
        ASSERT_EQ(Field(u"Position"), u"2");
        Open(host->Follow({u"Action=GoTo&Survey=Demo&Intvw=1&shortcut=Cups"}));
        ASSERT_EQ(Interview().GetReponseActive(), 1);
        Ask(Form({{u"Action", action}, {u"Position", u"1"}, {u"U0", u"2"}}));
        EXPECT_TRUE(Interview().GetReponse(1).EstTypeReponseSautee()) << ToUtf8(action);
        Open(host->Follow({kAddress}));
        EXPECT_EQ(Field(u"Position"), u"0") << ToUtf8(action);
        EXPECT_THAT(page, Holds(u"name=\"U0\"")) << ToUtf8(action);
    }
}

class AsynchronousCalls : public ServerTest {
protected:
    ~AsynchronousCalls() override { CHttpMasqueSaisie::SetServer(nullptr); }

    CString AwaitAnswer(int entry)
    {
        for (int attempt = 0; attempt < 3000; ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const std::lock_guard lock(*Interview().GetMutex());
            if (!Answer(entry).IsEmpty())
                return Answer(entry);
        }
        return {};
    }
};

TEST_F(AsynchronousCalls, DoNotDelayThePageAndReachTheInterviewLater)
{
    std::promise<void> pageShown;
    const CLoopbackHttpServer service([shown = pageShown.get_future().share()](const ReceivedHttpRequest& request) {
        const bool inTime = shown.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        return HttpResponseBytes(200, inTime ? request.target : "the page waited");
    });
    const CQuestion& name = survey.Open(u"Name");
    survey.Open(u"Next");
    CFiltre& call = survey.Routing(RoutingType::WebService, name, nullptr, &survey.Open(u"Result"));
    call.SetWsURL(service.Url(u"/??Name??"));
    call.SetWsMethod(u"GET");
    call.SetWsWait(false);
    Start();
    CHttpMasqueSaisie::SetServer(&*host);

    Post({{u"S0", u"Ann"}});
    pageShown.set_value();
    EXPECT_EQ(Field(u"Position"), u"1");
    EXPECT_EQ(AwaitAnswer(2), u"/Ann");
}

}  // namespace
}  // namespace velto
