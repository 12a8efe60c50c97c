// What stays of an interview that has ended, and what its address shows from then on.

#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <random>
#include <thread>

#include "host_fixture.h"
#include "platform/file.h"
#include "support/loopback_http_server.h"
#include "web-server/server_codes.h"

namespace velto {
namespace {

using testing::HasSubstr;
using testing::Not;

constexpr const char* kAction = "/cgi-bin/VeltoExt.dll?";

class InterviewEnding : public HostTest {
protected:
    /// The address of an interview, and of its identity page, as the browser knows them.
    struct Address {
        std::string query;  ///< "Survey=...&Intvw=..."
        std::string intvw;
        int number = 0;

        std::string Show() const { return kAction + std::string("Action=DoInterview&") + query; }
        std::string Identity() const
        {
            return kAction + std::string("Action=SetIdentity&") + query + "&Parameters=&veltoidentity=false";
        }
    };

    static Address AddressOf(const Browser& browser, const std::string& name = "demo")
    {
        const std::string intvw = ToUtf8(browser.Field(u"Intvw"));
        return {"Survey=" + name + "&Intvw=" + intvw, intvw, NumberOf(browser)};
    }

    /// Every way in which a browser or a client can come back to an interview, each with the page that it gets.
    std::vector<std::pair<std::string, std::string>> ComeBack(Browser& browser, const Address& address,
                                                              const CString& oldPage, const std::string& position)
    {
        std::vector<std::pair<std::string, std::string>> pages;
        for (int reload = 0; reload < 3; ++reload)
            pages.emplace_back("reload", browser.Get(address.Show()).body);
        Browser stranger = NewBrowser();
        pages.emplace_back("without its cookie", stranger.Get(address.Show()).body);
        browser.SetPage(oldPage);
        pages.emplace_back("old page posted", browser.Submit().body);
        pages.emplace_back("identity page", browser.Get(address.Identity()).body);
        pages.emplace_back(
            "question link",
            browser.Get(std::string(kAction) + "Action=GoTo&" + address.query + "&Position=0&shortcut=Gender").body);
        pages.emplace_back("JSON page",
                           browser
                               .Json("/cgi-bin/VeltoExt.dll", R"({"action":"NextPage","survey":"demo","interview":")" +
                                                                  address.intvw + R"(","position":)" + position + "}")
                               .body);
        return pages;
    }

    /// Answers every page of "demo" as a man.
    void CompleteAMan()
    {
        Browser browser = NewBrowser();
        Begin(browser);
        browser.Submit({{u"U0", u"1"}});
        browser.Submit({{u"C1", u"30"}});
        browser.Submit({{u"S2", u"first"}});
        ASSERT_EQ(browser.Page(), u"Thank you");
    }
};

TEST_F(InterviewEnding, AnInterviewThatAFullQuotaStoppedAnswersOnlyWithTheQuotaPage)
{
    options().SetOutOfQuotaPage(u"The quota is full");
    WriteSurvey("demo", survey);
    WriteQuota("demo", QuotaOnGender(1));
    Start({"--allow-navigation", "demo"});
    CompleteAMan();

    Browser late = NewBrowser();
    Begin(late);
    const CString firstPage = late.Page();
    const Address address = AddressOf(late);
    late.Submit({{u"U0", u"1"}});
    ASSERT_EQ(late.Page(), u"The quota is full");
    const std::string stopped = InterviewFile(address.number);

    const auto expectTheStop = [&](Browser& browser) {
        for (const auto& [way, page] : ComeBack(browser, address, firstPage, "1")) {
            SCOPED_TRACE(way);
            EXPECT_THAT(page, HasSubstr("The quota is full"));
            EXPECT_THAT(page, Not(HasSubstr("name=\\\"C1\\\"")));
            EXPECT_THAT(page, Not(HasSubstr("name=\"C1\"")));
        }
    };
    expectTheStop(late);
    // Nor do the page's scripts reach it.
    EXPECT_THAT(late.Post(std::string(kAction) + address.query + "&Action=DoLiveRouting&Position=1", "C1=30").body,
                HasSubstr("Incorrect parameter"));

    // The file keeps the stop as it was, also once the host has saved what it held; so does the file after a restart.
    host->Stop(SIGTERM);
    EXPECT_EQ(InterviewFile(address.number), stopped);
    // Nor does a cell that has room again take the interview up.
    WriteQuota("demo", QuotaOnGender(5));
    Start({"--allow-navigation", "demo"});
    Browser again = NewBrowser();
    expectTheStop(again);
    host->Stop(SIGTERM);
    EXPECT_EQ(InterviewFile(address.number), stopped);
    const auto saved = SavedInterview(address.number);
    EXPECT_FALSE(saved->IsCompleted());
    EXPECT_EQ(saved->GetMainInterviewCode(), kQuotaFullCode);
    EXPECT_EQ(saved->GetReponse(1).GetReponse(), u"");
}

TEST_F(InterviewEnding, AStopOnTheLastPageStaysWhenTheCellHasRoomAgain)
{
    options().SetOutOfQuotaPage(u"The quota is full");
    WriteSurvey("demo", survey);
    WriteQuota("demo", QuotaOnGender(1));
    Start();
    // Both reach the last page while the cell has room; the first to finish fills it.
    Browser first = NewBrowser();
    Browser second = NewBrowser();
    for (Browser* browser : {&first, &second}) {
        Begin(*browser);
        browser->Submit({{u"U0", u"1"}});
        browser->Submit({{u"C1", u"30"}});
    }
    const Address address = AddressOf(second);
    first.Submit({{u"S2", u"first"}});
    ASSERT_EQ(first.Page(), u"Thank you");
    second.Submit({{u"S2", u"second"}});
    ASSERT_EQ(second.Page(), u"The quota is full");
    const std::string stopped = InterviewFile(address.number);

    host->Stop(SIGTERM);
    WriteQuota("demo", QuotaOnGender(5));
    Start();
    EXPECT_EQ(NewBrowser().Get(address.Show()).body, "The quota is full");
    host->Stop(SIGTERM);
    EXPECT_EQ(InterviewFile(address.number), stopped);
    const auto saved = SavedInterview(address.number);
    EXPECT_FALSE(saved->IsCompleted());
    // The answers stay in the file, though no results database takes an interview that is not complete.
    EXPECT_EQ(saved->GetReponse(1).GetReponse(), u"30");
    EXPECT_EQ(saved->GetReponse(2).GetReponse(), u"second");
}

TEST_F(InterviewEnding, AQuotaStopWithoutAPageOfTheSurveysOwnKeepsTheMessageOfTheQuota)
{
    WriteSurvey("demo", survey);
    WriteQuota("demo", QuotaOnGender(1));
    Start();
    CompleteAMan();
    Browser browser = NewBrowser();
    Begin(browser);
    const Address address = AddressOf(browser);
    const std::string stop = browser.Submit({{u"U0", u"1"}}).body;
    ASSERT_THAT(stop, HasSubstr("Pallax for Velto"));
    const std::string stopped = InterviewFile(address.number);
    EXPECT_EQ(browser.Get(address.Show()).body, stop);
    EXPECT_EQ(browser.Get(address.Show()).body, stop);
    EXPECT_EQ(InterviewFile(address.number), stopped);
}

TEST_F(InterviewEnding, AQuotaStopWithoutAPageOfTheSurveysOwnTakesAnAnswerInItsBodyTagAsAnAttribute)
{
    options().SetBodyTag(u"class=??Why??");
    WriteSurvey("demo", survey);
    WriteQuota("demo", QuotaOnGender(1));
    Start();
    Browser first = NewBrowser();
    Browser second = NewBrowser();
    for (Browser* browser : {&first, &second}) {
        Begin(*browser);
        browser->Submit({{u"U0", u"1"}});
        browser->Submit({{u"C1", u"30"}});
    }
    first.Submit({{u"S2", u"first"}});
    const std::string stop = second.Submit({{u"S2", u"x onmouseover=alert(1)"}}).body;
    ASSERT_THAT(stop, HasSubstr("Pallax for Velto"));
    EXPECT_THAT(stop, HasSubstr("<body class=x&#32;onmouseover&#61;alert&#40;1&#41; onLoad="));
}

TEST_F(InterviewEnding, AFinishedInterviewOpenedAgainShowsItsEndAndChangesNothing)
{
    WriteSurvey("demo", survey);
    Start({"--idle-seconds", "2"});
    Browser browser = NewBrowser();
    Begin(browser);
    browser.Submit({{u"U0", u"2"}});
    browser.Submit({{u"C1", u"30"}});
    const CString lastPage = browser.Page();
    // The question stands quoted, as a field's name; a bare "S2" may as well come in a random token of the page.
    const std::string lastQuestion = "\"S2\"";
    ASSERT_THAT(ToUtf8(lastPage), HasSubstr(lastQuestion));
    const Address address = AddressOf(browser);
    browser.Submit({{u"S2", u"done"}});
    ASSERT_EQ(browser.Page(), u"Thank you");
    // The final page may show the answers: only the browser that holds the session sees it again.
    EXPECT_EQ(browser.Get(address.Show()).body, "Thank you");
    EXPECT_EQ(NewBrowser().Get(address.Show()).body, "Done before");
    for (int wait = 0; wait < 300 && !std::filesystem::exists(StoredMark(address.number)); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const CString sql = u"SELECT InterviewID, Completed, StartInterview, EndInterview FROM Velto0001Interview";
    const CString stored = Results(sql);
    ASSERT_THAT(ToUtf8(stored), testing::StartsWith(std::to_string(address.number) + ",1,"));

    // Once the host has dropped it from memory, and with it the session, as though it had ended two hours ago: an
    // interview that is taken up long after its last page counts as restarted.
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    const auto ended = SavedInterview(address.number);
    ended->SetEndTimeUTC(ended->GetEndTimeUTC() - COleDateTimeSpan(0, 2, 0, 0));
    CReplacementFile file(data.PathOf(FromUtf8("interviews/demo/Intvw" + std::to_string(address.number))));
    ASSERT_TRUE(ended->SaveToFile(file));
    file.Commit();
    const std::string record = InterviewFile(address.number);

    for (const auto& [way, page] : ComeBack(browser, address, lastPage, "2")) {
        SCOPED_TRACE(way);
        if (way == "question link") {
            EXPECT_THAT(page, HasSubstr("This survey is answered in its order."));
            continue;
        }
        EXPECT_THAT(page, HasSubstr("Done before"));
        EXPECT_THAT(page, Not(HasSubstr(lastQuestion)));
    }
    // Dropped again, and taken up once more from the file.
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    EXPECT_EQ(NewBrowser().Get(address.Show()).body, "Done before");
    host->Stop(SIGTERM);
    EXPECT_EQ(InterviewFile(address.number), record);
    EXPECT_EQ(Results(sql), stored);
}

// A web-service answer that comes after the end, of a complete or of a quota stop, among the other ways of coming
// back, at times that the seed gives: the file keeps the end as it was, and the results keep what was typed. The
// service holds each answer until the interview has ended, since an answer that came before would rightly be taken by
// the interview that is still going on, however slowly the host runs.
TEST_F(InterviewEnding, AWebServiceAnswerAfterTheEndChangesNothing)
{
    std::mutex lock;
    std::condition_variable letGo;
    int answersLetGo = 0;
    int answers = 0;
    const CLoopbackHttpServer service([&](const ReceivedHttpRequest&) {
        std::unique_lock guard(lock);
        // Bounded, so that a test that fails before it lets the answer go still ends.
        letGo.wait_for(guard, std::chrono::seconds(60), [&] { return answersLetGo > answers; });
        ++answers;
        return HttpResponseBytes(200, "from the service");
    });
    const auto answerNow = [&] {
        const std::lock_guard guard(lock);
        ++answersLetGo;
        letGo.notify_all();
    };
    CFiltre& call = survey.Routing(RoutingType::WebService, gender, nullptr, &why);
    call.SetWsURL(service.Url(u"/late"));
    call.SetWsMethod(u"GET");
    call.SetWsWait(false);
    options().SetOutOfQuotaPage(u"The quota is full");
    WriteSurvey("demo", survey);
    WriteQuota("demo", "<Quota Revision=\"1\" MaxTarget=\"1000\"><Question Type=\"1\" Code=\"1\">"
                       "<Response Code=\"1\" MaxTarget=\"0\"/><Response Code=\"2\" MaxTarget=\"1000\"/>"
                       "</Question></Quota>");
    Start({"--idle-seconds", "1"});
    for (uint32_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        const bool stopped = seed % 2 == 0;
        // The answer goes after so many moments of coming back, the first of them before it.
        const int answerAfter = std::uniform_int_distribution(1, 6)(random);
        Browser browser = NewBrowser();
        Begin(browser);
        const CString firstPage = browser.Page();
        const Address address = AddressOf(browser);
        browser.Submit({{u"U0", stopped ? u"1" : u"2"}});
        if (!stopped) {
            browser.Submit({{u"C1", u"30"}});
            browser.Submit({{u"S2", u"typed"}});
        }
        ASSERT_EQ(browser.Page(), stopped ? u"The quota is full" : u"Thank you");
        const std::string record = InterviewFile(address.number);

        const std::string dropped =
            "Web service answer dropped for interview " + std::to_string(address.number) + ", which has ended";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (int round = 0;
             host->Errors().find(dropped) == std::string::npos && std::chrono::steady_clock::now() < deadline;
             ++round) {
            if (round == answerAfter)
                answerNow();
            std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution(0, 300)(random)));
            if (std::uniform_int_distribution(0, 2)(random) == 0)
                ComeBack(browser, address, firstPage, "1");
        }
        EXPECT_THAT(host->Errors(), HasSubstr(dropped));
        // The sweep that saves what a web-service answer brought, and that drops the interview when it is idle.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        ComeBack(browser, address, firstPage, "1");
        EXPECT_TRUE(InterviewFile(address.number) == record)
            << "written again, with Why = " << ToUtf8(SavedInterview(address.number)->GetReponse(2).GetReponse());
        if (stopped)
            continue;
        for (int wait = 0; wait < 300 && !std::filesystem::exists(StoredMark(address.number)); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(Results(u"SELECT OpenData FROM Velto0001Data WHERE QuestionID = 3 AND InterviewID = " +
                          FromUtf8(std::to_string(address.number))),
                  u"typed");
    }
    EXPECT_EQ(service.Requests().size(), 4u);
}

TEST_F(InterviewEnding, AnEndThatARoutingMadeIncompleteShowsItsOwnPageAgain)
{
    options().SetScreenOutPage(u"Not for you");
    survey.Routing(RoutingType::GoToIncomplete, gender, Has(gender, {1}))
        .SetValueIfTrue(FromUtf8(std::to_string(kScreenedOutCode)));
    WriteSurvey("demo", survey);
    Start();
    Browser browser = NewBrowser();
    Begin(browser);
    const Address address = AddressOf(browser);
    browser.Submit({{u"U0", u"1"}});
    ASSERT_EQ(browser.Page(), u"Not for you");
    EXPECT_EQ(NewBrowser().Get(address.Show()).body, "Not for you");
}

TEST_F(InterviewEnding, AnEndWithoutSavingKeepsNeitherAnswersNorIdentity)
{
    options().SetScreenOutPage(u"Not for you");
    CFiltre& screenOut = survey.Routing(RoutingType::GoToWithoutSaving, gender, Has(gender, {1}));
    screenOut.SetValueIfTrue(FromUtf8(std::to_string(kScreenedOutCode)));
    WriteSurvey("demo", survey);
    Start();

    for (const bool json : {false, true}) {
        SCOPED_TRACE(json ? "JSON" : "form");
        Browser browser = NewBrowser();
        int number = 0;
        if (json) {
            const std::string start =
                browser.Json("/cgi-bin/VeltoExt.dll", R"({"action":"StartSurvey","survey":"demo"})").body;
            const size_t at = start.find(R"("interview":")") + 13;
            const std::string intvw = start.substr(at, start.find('"', at) - at);
            number = std::stoi(intvw);
            EXPECT_THAT(browser
                            .Json("/cgi-bin/VeltoExt.dll", R"({"action":"NextPage","survey":"demo","interview":")" +
                                                               intvw + R"(","position":0,"U0":"1"})")
                            .body,
                        HasSubstr("Not for you"));
        } else {
            Begin(browser);
            const Address address = AddressOf(browser);
            number = address.number;
            browser.Submit({{u"U0", u"1"}});
            EXPECT_EQ(browser.Page(), u"Not for you");
            // Its address shows its end again, from memory and, after a restart, from the file.
            EXPECT_EQ(browser.Get(address.Show()).body, "Not for you");
            EXPECT_EQ(NewBrowser().Get(address.Show()).body, "Not for you");
            host->Stop(SIGTERM);
            Start();
            EXPECT_EQ(NewBrowser().Get(address.Show()).body, "Not for you");
        }

        // The file holds its texts in UTF-16.
        const auto utf16 = [](std::string_view text) {
            std::string bytes;
            for (const char letter : text)
                bytes += {letter, '\0'};
            return bytes;
        };
        const std::string file = InterviewFile(number);
        EXPECT_THAT(file, Not(HasSubstr(utf16("127.0.0.1"))));
        EXPECT_THAT(file, Not(HasSubstr(utf16("screen-width"))));
        const auto saved = SavedInterview(number);
        EXPECT_TRUE(saved->IsCompleted());
        EXPECT_EQ(saved->GetCompletionState(), ForcedCompletionState::NoSave);
        EXPECT_EQ(saved->GetMainInterviewCode(), kScreenedOutCode);
        EXPECT_EQ(saved->GetReponse(0).GetReponse(), u"");
        EXPECT_EQ(saved->GetReponse(0).GetTypeReponse(), EntryState::ToAsk);
        EXPECT_EQ(saved->GetIPAddress() + saved->GetWebIdentity() + saved->GetWebResolution() + saved->GetBrowser(),
                  u"");
    }
}

TEST_F(InterviewEnding, AnEndWithoutSavingShowsItsAnswersOnlyOnItsFirstPage)
{
    // An end page may pipe what the file no longer keeps.
    options().SetScreenOutPage(u"Not for you [??Gender??] [{%= Interview.IPAddress %}]");
    survey.Routing(RoutingType::GoToWithoutSaving, gender, Has(gender, {1}))
        .SetValueIfTrue(FromUtf8(std::to_string(kScreenedOutCode)));
    WriteSurvey("demo", survey);
    Start();
    const std::string forgotten = "Not for you [] []";

    Browser browser = NewBrowser();
    Begin(browser);
    const Address address = AddressOf(browser);
    browser.Submit({{u"U0", u"1"}});
    EXPECT_EQ(browser.Page(), u"Not for you [Man] [127.0.0.1]");
    const std::string ended = InterviewFile(address.number);
    // From then on, in memory as after a restart, the interview holds only what its file holds.
    EXPECT_EQ(browser.Get(address.Show()).body, forgotten);
    EXPECT_EQ(NewBrowser().Get(address.Show()).body, forgotten);

    Browser client = NewBrowser();
    const std::string start = client.Json("/cgi-bin/VeltoExt.dll", R"({"action":"StartSurvey","survey":"demo"})").body;
    const size_t at = start.find(R"("interview":")") + 13;
    const std::string intvw = start.substr(at, start.find('"', at) - at);
    EXPECT_THAT(client
                    .Json("/cgi-bin/VeltoExt.dll", R"({"action":"NextPage","survey":"demo","interview":")" + intvw +
                                                       R"(","position":0,"U0":"1"})")
                    .body,
                HasSubstr("Not for you [Man]"));
    EXPECT_EQ(NewBrowser().Get(std::string(kAction) + "Action=DoInterview&Survey=demo&Intvw=" + intvw).body, forgotten);

    host->Stop(SIGTERM);
    EXPECT_EQ(InterviewFile(address.number), ended);
    Start();
    EXPECT_EQ(NewBrowser().Get(address.Show()).body, forgotten);
}

}  // namespace
}  // namespace velto
