// What a request may reach: only its own interview, only the static folders, only configured error pages.

#include <chrono>
#include <functional>
#include <random>
#include <thread>

#include "host_fixture.h"

namespace velto {
namespace {

using testing::HasSubstr;
using testing::Not;

constexpr const char* kAction = "/cgi-bin/VeltoExt.dll?";

TEST_F(HostTest, RefusesAnInterviewTextThatItDidNotGive)
{
    WriteSurvey("demo", survey);
    WriteSurvey("other", survey);
    Start();
    Browser browser = NewBrowser();
    Begin(browser);
    browser.Submit({{u"U0", u"2"}});
    const std::string intvw = ToUtf8(browser.Field(u"Intvw"));
    const int number = NumberOf(browser);
    const std::string before = InterviewFile(number);

    std::string changed = intvw;
    changed.back() = changed.back() == 'A' ? 'B' : 'A';
    const std::string otherNumber = std::to_string(number + 1) + intvw.substr(intvw.find('-'));
    struct Case {
        const char* what;
        std::string survey;
        std::string intvw;
    };
    for (const Case& attempt :
         {Case{"changed code", "demo", changed}, Case{"bare number", "demo", std::to_string(number)},
          Case{"code of another number", "demo", otherNumber}, Case{"another survey", "other", intvw}}) {
        SCOPED_TRACE(attempt.what);
        Browser stranger = NewBrowser();
        const std::string address = "Survey=" + attempt.survey + "&Intvw=" + attempt.intvw;
        const HttpReply shown = stranger.Get(kAction + std::string("Action=DoInterview&") + address);
        EXPECT_THAT(shown.body, Not(HasSubstr("Age")));
        const HttpReply posted =
            stranger.Post(kAction + std::string("Action=DoInterview&") + address,
                          "Action=CommitScreen&" + address + "&Position=1&C1=44&Qor=" + ToUtf8(browser.Field(u"Qor")));
        EXPECT_THAT(posted.body, Not(HasSubstr("Why")));
        EXPECT_EQ(InterviewFile(number), before);
    }

    // The respondent goes on undisturbed.
    browser.Submit({{u"C1", u"30"}});
    EXPECT_THAT(browser.Page(), Holds(u"Why"));
    EXPECT_THAT(host->Errors(), Not(HasSubstr(intvw.substr(intvw.find('-') + 1))));
}

TEST_F(HostTest, ServesTheStaticFoldersAndNothingBeyondThem)
{
    WriteSurvey("demo", survey);
    surveys.Write(u"Resources/logo.svg", "<svg/>");
    Start();
    Browser browser = NewBrowser();
    Begin(browser);

    struct Case {
        std::string target;
        int status;
    };
    for (const Case& request : {
             Case{"/scripts/detection.js", 200},
             Case{"//Scripts//NimbrelScript.min.js", 200},
             Case{"/Resources/logo.svg", 200},
             Case{"/scripts/", 404},
             Case{"/Resources/", 404},
             Case{"/scripts/../CMakeLists.txt", 404},
             Case{"/Resources/%2e%2e/demo.xml", 404},
             Case{"/Resources/..%2Fdemo.xml", 404},
             Case{"/Resources/%2E%2E/%2E%2E/" + ToUtf8(data.Path().Mid(data.Path().ReverseFind(u'/') + 1)) +
                      "/host-keys",
                  404},
             Case{"/Resources/.hidden", 404},
             Case{"/demo.xml", 404},
             Case{"/host-keys", 404},
             Case{"/interviews/demo/Intvw1", 404},
         }) {
        SCOPED_TRACE(request.target);
        const HttpReply reply =
            browser.Raw("GET " + request.target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
        EXPECT_EQ(reply.status, request.status);
        EXPECT_EQ(reply.Header("x-content-type-options"), "nosniff");
        EXPECT_EQ(reply.Header("referrer-policy"), "same-origin");
        EXPECT_THAT(reply.body, Not(HasSubstr("secret=")));
        EXPECT_THAT(reply.body, Not(HasSubstr("<Survey")));
    }
}

TEST_F(HostTest, RedirectsToAnErrorPageOnlyWhenItIsConfigured)
{
    WriteSurvey("demo", survey);
    Start({"--error-page", "http://127.0.0.1/sorry"});
    struct Case {
        std::string errorPage;
        std::string location;
    };
    for (const Case& request : {
             Case{"http%3A%2F%2F127.0.0.1%2Fsorry", "http://127.0.0.1/sorry?Error=103&SurveyName=nosuch&WVID="},
             Case{"http%3A%2F%2Fexample.com%2F", ""},
             Case{"http%3A%2F%2F127.0.0.1%2Fsorry%0D%0ASet-Cookie%3A%20x%3D1", ""},
             Case{"http%3A%2F%2F127.0.0.1%2Fsorry%0A", ""},
         }) {
        SCOPED_TRACE(request.errorPage);
        Browser browser = NewBrowser();
        const HttpReply reply = browser.Get(
            kAction + std::string("Action=StartSurvey&Survey=nosuch&ErrorPage=") + request.errorPage, false);
        EXPECT_EQ(reply.Header("location"), request.location);
        EXPECT_EQ(reply.status, request.location.empty() ? 200 : 303);
        EXPECT_TRUE(reply.cookies.empty());
    }
}

TEST_F(HostTest, LetsRespondentsMoveAboutOnlyWhereTheSurveyAllowsIt)
{
    WriteSurvey("demo", survey);
    WriteSurvey("free", survey);
    Start({"--allow-navigation", "free"});
    for (const std::string name : {"demo", "free"}) {
        SCOPED_TRACE(name);
        const bool allowed = name == "free";
        Browser browser = NewBrowser();
        // Not even where moves are allowed may a link pass a question never answered.
        Begin(browser, name, "&FromQuestion=Why");
        EXPECT_THAT(browser.Page(), Holds(u"name=\"U0\""));
        browser.Submit({{u"U0", u"1"}});
        if (allowed)
            browser.Get(kAction + std::string("Action=GoTo&Survey=free&Intvw=") + ToUtf8(browser.Field(u"Intvw")) +
                        "&shortcut=Why");
        EXPECT_THAT(browser.Page(), Holds(u"name=\"C1\""));

        const HttpReply moved = browser.Get(std::string(kAction) + "Action=GoTo&Survey=" + name +
                                            "&Intvw=" + ToUtf8(browser.Field(u"Intvw")) + "&shortcut=Gender");
        EXPECT_EQ(moved.status, allowed ? 200 : 403);
        EXPECT_THAT(browser.Page(), Holds(allowed ? u"name=\"U0\"" : u"name=\"C1\""));
    }
}

/// Drink, Cups and Why, the start of the survey "drinks", to which each test adds its screen and what else it needs.
struct Drinks {
    Drinks() { survey.ScreenGroup(u"Web").GetAdrSettings()->GetAdrInternetOptions()->SetUseDefaultAll(true); }

    SurveyBuilder survey;
    CQuestion& drink = survey.Single(u"Drink", {u"Tea", u"Coffee", u"Water"});
    CQuestion& cups = survey.Numeric(u"Cups", 0, 20);
    CQuestion& why = survey.Open(u"Why");
};

/// Runs the walk twice: with the host keeping the interview in memory between the requests, then with the host
/// dropping it, so that each request reads it back from its file. The walk calls the function that it is given where
/// the interview is to be dropped; it waits for that with the second host, and does nothing with the first.
template <class Walk>
void KeptAndDropped(const std::function<void(const std::vector<std::string>&)>& start, Walk walk)
{
    for (const bool dropped : {false, true}) {
        SCOPED_TRACE(dropped ? "dropped from memory between the requests" : "kept in memory");
        start({"--allow-navigation", "drinks", "--idle-seconds", dropped ? "1" : "300"});
        walk([dropped] {
            if (dropped)
                std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        });
    }
}

// A live request leaves in the page what the respondent has chosen so far, which no committed page gave: a link does
// not pass it, whether the host keeps the interview in memory between the requests or drops it and reads it back from
// its file, and it passes again a page that was committed and gone back over.
TEST_F(HostTest, LetsNoLinkPassAValueThatOnlyALiveRequestGave)
{
    Drinks drinks;
    drinks.survey.Routing(RoutingType::DoNotAsk, drinks.drink, Has(drinks.drink, {3}), &drinks.cups).SetDuring(true);
    drinks.survey.Screen({&drinks.drink, &drinks.cups});
    WriteSurvey("drinks", drinks.survey);
    KeptAndDropped(
        [&](const std::vector<std::string>& options) { Start(options); },
        [&](const auto& between) {
            Browser browser = NewBrowser();
            Begin(browser, "drinks");
            ASSERT_THAT(browser.Page(), Holds(u"name=\"U0\""));
            const std::string goTo = kAction + std::string("Action=GoTo&Survey=drinks&Intvw=") +
                                     ToUtf8(browser.Field(u"Intvw")) + "&shortcut=";
            EXPECT_EQ(browser.Submit({{u"Action", u"DoLiveRouting"}, {u"Position", u"0"}, {u"U0", u"3"}}).status, 200);
            between();
            browser.Get(goTo + "Why");
            EXPECT_THAT(browser.Page(), Holds(u"name=\"U0\""));
            EXPECT_THAT(browser.Page(), Not(Holds(u"name=\"S2\"")));

            browser.Submit({{u"U0", u"3"}});
            ASSERT_THAT(browser.Page(), Holds(u"name=\"S2\""));
            between();
            browser.Get(goTo + "Drink");
            EXPECT_THAT(browser.Page(), Holds(u"name=\"U0\""));
            between();
            browser.Get(goTo + "Why");
            EXPECT_THAT(browser.Page(), Holds(u"name=\"S2\""));
        });
}

// A hidden field for a later question, or for one between the questions of its screen that the screen does not show,
// leaves its value to be offered on that question's own screen: a reload and the next posts show that screen, filled
// in, whether the host keeps the interview in memory or reads it back from its file.
TEST_F(HostTest, ShowsTheQuestionThatAHiddenFieldOfAnEarlierPageFilled)
{
    struct Case {
        const char* what;
        bool between;
        ParsedPage::Fields posted;
        const char16_t* field;
        const char16_t* value;
        ParsedPage::Fields next;
        const char16_t* after;
    };
    const Case cases[] = {
        {"a later question",
         false,
         {{u"U0", u"1"}, {u"C1", u"2"}, {u"_Why", u"tired"}},
         u"S2",
         u"tired",
         {{u"S2", u"sleepy"}},
         u"S3"},
        {"a question between",
         true,
         {{u"U0", u"1"}, {u"S2", u"tired"}, {u"_Cups", u"7"}},
         u"C1",
         u"7",
         {{u"C1", u"8"}},
         u"S3"},
    };
    for (const Case& shape : cases) {
        SCOPED_TRACE(shape.what);
        Drinks drinks;
        drinks.survey.Open(u"Last");
        drinks.survey.Screen({&drinks.drink, shape.between ? &drinks.why : &drinks.cups});
        WriteSurvey("drinks", drinks.survey);
        KeptAndDropped([&](const std::vector<std::string>& options) { Start(options); },
                       [&](const auto& between) {
                           Browser browser = NewBrowser();
                           Begin(browser, "drinks");
                           ASSERT_THAT(browser.Page(), Holds(u"name=\"U0\""));
                           browser.Submit(shape.posted);
                           const CString shown = u"name=\"" + CString(shape.field) + u"\"";
                           EXPECT_THAT(browser.Page(), Holds(shown));
                           EXPECT_THAT(browser.Page(), Holds(shape.value));
                           between();
                           browser.Get(kAction + std::string("Action=GoTo&Survey=drinks&Intvw=") +
                                       ToUtf8(browser.Field(u"Intvw")) + "&shortcut=Last");
                           EXPECT_THAT(browser.Page(), Holds(shown));
                           EXPECT_THAT(browser.Page(), Holds(shape.value));
                           browser.Submit(shape.next);
                           EXPECT_THAT(browser.Page(), Holds(u"name=\"" + CString(shape.after) + u"\""));
                       });
    }
}

TEST_F(HostTest, ScreensTheStartParametersThatTheIdentityPageCarries)
{
    WriteSurvey("demo", survey);
    WriteSurvey("free", survey);
    Start({"--allow-navigation", "free"});
    // Each as the identity page carries the start address's query, escaped once more for this address. The last one
    // held x=a%26FromQuestion%3DWhy: one parameter, whose value only looks like a move.
    struct Case {
        std::string survey;
        std::string carried;
        const char16_t* field;
    };
    for (const Case& request : {
             Case{"free", "FromQuestion%253DWhy", u"C1"},
             Case{"free", "FromQuestion%253DGender", u"U0"},
             Case{"demo", "FromQuestion%253DWhy", u"C1"},
             Case{"demo", "Lang%253Dfr%2526FromQuestion%253DWhy", u"C1"},
             Case{"free", "x%253Da%252526FromQuestion%25253DWhy", u"C1"},
         }) {
        SCOPED_TRACE(request.survey + " " + request.carried);
        Browser browser = NewBrowser();
        Begin(browser, request.survey);
        browser.Submit({{u"U0", u"2"}});
        ASSERT_THAT(browser.Page(), Holds(u"name=\"C1\""));
        browser.Get(kAction + std::string("Action=SetIdentity&Survey=") + request.survey +
                    "&Intvw=" + ToUtf8(browser.Field(u"Intvw")) + "&veltoidentity=true&Parameters=" + request.carried);
        EXPECT_THAT(browser.Page(), Holds(u"name=\"" + CString(request.field) + u"\""));
    }
}

TEST_F(HostTest, GivesQuestionsAddressesOfItsOwn)
{
    why.SetLongCaption(SurveyBuilder::kEnglish, u"Why? <a id=\"back\" href=\"!!Gender.GotoURL()!!\">Change</a>");
    WriteSurvey("demo", survey);
    Start({"--allow-navigation", "demo"});
    Browser browser = NewBrowser();
    Begin(browser);
    browser.Submit({{u"U0", u"2"}});
    browser.Submit({{u"C1", u"30"}});
    std::string link;
    for (const auto& anchor : ParsedPage(browser.Page()).All(u"a"))
        link = ToUtf8(anchor[u"href"]);
    ASSERT_THAT(link, testing::StartsWith("http://127.0.0.1:" + std::to_string(host->Port()) +
                                          "/cgi-bin/VeltoExt.dll?Action=GoTo&Survey=demo&Intvw="));
    browser.Get(TargetOf(link));
    EXPECT_EQ(browser.Field(u"Position"), u"0");
}

TEST_F(HostTest, RefusesToMoveOrRouteACompletedInterview)
{
    WriteSurvey("demo", survey);
    Start({"--allow-navigation", "demo"});
    Browser browser = NewBrowser();
    Begin(browser);
    browser.Submit({{u"U0", u"2"}});
    browser.Submit({{u"C1", u"30"}});
    const std::string address = "Survey=demo&Intvw=" + ToUtf8(browser.Field(u"Intvw"));
    ParsedPage::Fields form = ParsedPage(browser.Page()).FormFields();
    std::erase_if(form, [](const auto& field) { return field.first == u"Action"; });
    browser.Submit({{u"S2", u"done"}});
    ASSERT_EQ(browser.Page(), u"Thank you");
    const int number = std::stoi(address.substr(address.find("Intvw=") + 6));
    const std::string completed = InterviewFile(number);

    for (const std::string action : {"GoTo", "EvaluateRouting", "DoLiveRouting"}) {
        SCOPED_TRACE(action);
        const HttpReply reply =
            browser.Post(kAction + address + "&shortcut=Gender&Action=" + action, EncodeFields(form));
        EXPECT_THAT(reply.body, HasSubstr("Incorrect parameter"));
        EXPECT_EQ(InterviewFile(number), completed);
    }
    // Refreshing the final page does not open the interview again.
    browser.Get(kAction + std::string("Action=DoInterview&") + address);
    EXPECT_THAT(browser.Page(), Not(Holds(u"name=\"U0\"")));
    EXPECT_EQ(InterviewFile(number), completed);
}

// The final page may show answers. It goes to the browser that posted the last page, whichever browsers took the
// interview up on the way, also while it waits for that browser's redirect; any other is shown the page of completed
// interviews. Browsers take turns as the seed says.
TEST_F(HostTest, ShowsTheFinalPageOnlyToTheBrowserThatFinished)
{
    options().SetFinalPage(u"Thank you, ??Why??");
    WriteSurvey("demo", survey);
    Start();
    const CString fields[] = {u"U0", u"C1", u"S2"};
    const CString answers[] = {u"2", u"30", u"secret"};
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        const auto any = [&](int count) { return std::uniform_int_distribution(0, count - 1)(random); };
        std::vector<Browser> browsers(3, NewBrowser());
        Begin(browsers[0]);
        const std::string address =
            kAction + std::string("Action=DoInterview&Survey=demo&Intvw=") + ToUtf8(browsers[0].Field(u"Intvw"));
        for (Browser& other : browsers)
            other.Get(address);

        int last = -1;
        for (int page = 0; page < 3;) {
            Browser& browser = browsers[static_cast<size_t>(any(3))];
            if (any(2) == 0) {
                browser.Get(address);
                continue;
            }
            if (!browser.Page().Contains(u"name=\"" + fields[page] + u"\"")) {
                // An old page, which stores nothing; the browser is sent to where the interview is.
                browser.Submit();
                continue;
            }
            const HttpReply posted = browser.Submit({{fields[page], answers[page]}}, page < 2);
            if (++page == 3) {
                last = static_cast<int>(&browser - browsers.data());
                ASSERT_EQ(posted.status, 303);
                for (int peek = any(3); peek > 0; --peek)
                    EXPECT_EQ(browsers[static_cast<size_t>((last + 1 + any(2)) % 3)].Get(address).body, "Done before");
                EXPECT_EQ(NewBrowser().Get(address).body, "Done before");
                EXPECT_EQ(browser.Get(TargetOf(posted.Header("location"))).body, "Thank you, secret");
            }
        }
        for (size_t index = 0; index < browsers.size(); ++index)
            EXPECT_EQ(browsers[index].Get(address).body,
                      static_cast<int>(index) == last ? "Thank you, secret" : "Done before")
                << index;
    }
}

}  // namespace
}  // namespace velto
