// A respondent's way through a survey, what the host keeps of it, and what it tells when it cannot serve.

#include <sys/stat.h>

#include <filesystem>
#include <future>
#include <map>
#include <thread>

#include <boost/asio/ip/tcp.hpp>

#include "host_fixture.h"
#include "model/media_resource.h"
#include "storage/db_structure_ado.h"
#include "support/loopback_http_server.h"
#include "support/source_tree.h"

namespace velto {
namespace {

using testing::AllOf;
using testing::HasSubstr;
using testing::Not;

// The digit in the field names U0, C1 and S2 is the position of the answer in the saved interview.
// The walk takes in a refused answer and a step back, so the file has to hold what was accepted,
// not what was typed first.
TEST_F(HostTest, TakesARespondentToTheFinalPageAndKeepsTheRecordOverARestart)
{
    WriteSurvey("demo", survey);
    Start();
    EXPECT_THAT(host->Greeting(), HasSubstr("demo: http://127.0.0.1:" + std::to_string(host->Port()) +
                                            "/cgi-bin/VeltoExt.dll?Action=StartSurvey&Survey=demo\n"));

    Browser browser = NewBrowser();
    // The second argument keeps the browser from following the redirect, so the 303 and its cookie
    // can be checked here. A plain Get(kStart) follows it and ends at the page's own status.
    const HttpReply start = browser.Get(kStart, false);
    EXPECT_EQ(start.status, 303);
    // Fatal on purpose: the next check reads cookies[0], which does not exist if no cookie came.
    ASSERT_EQ(start.cookies.size(), 1u);
    EXPECT_THAT(start.cookies[0], testing::StartsWith("velto-session-"));
    EXPECT_THAT(start.Header("set-cookie"), AllOf(HasSubstr("; HttpOnly"), HasSubstr("; SameSite=Lax")));
    Begin(browser);
    EXPECT_THAT(browser.Page(), Holds(u"Gender"));
    browser.Submit({{u"U0", u"2"}});
    // 5 lies below the lower bound of 18, so the same question comes back with the range message.
    // The interview has not moved on, and the next submit answers C1 again.
    const HttpReply invalid = browser.Submit({{u"C1", u"5"}});
    EXPECT_THAT(browser.Page(), Holds(u"between 18 and 99"));
    EXPECT_EQ(invalid.Header("content-type"), "text/html; charset=utf-8");
    EXPECT_EQ(invalid.Header("cache-control"), "no-store");
    EXPECT_EQ(invalid.Header("x-content-type-options"), "nosniff");
    EXPECT_EQ(invalid.Header("referrer-policy"), "same-origin");
    browser.Submit({{u"C1", u"30"}});
    // 30 was accepted, so S2 is on the screen and this goes back one page. C1 must then show the
    // stored 30, and the submit without fields sends that value on unchanged.
    browser.Submit({{u"Previous", u"<"}});
    EXPECT_EQ(browser.Field(u"C1"), u"30");
    browser.Submit();
    const int number = NumberOf(browser);
    // Read while a question is still on the screen, because the address is needed again after the
    // restart, when this browser is no longer used.
    const std::string address = browser.FormTarget();
    // The three characters take two, three and three bytes in UTF-8, so a wrong conversion between
    // the form, the memory and the file would show in the comparison below.
    browser.Submit({{u"S2", u"é€中"}});
    EXPECT_EQ(browser.Page(), u"Thank you");

    // SIGTERM saves what is in memory; the interview's address stays valid after a restart.
    EXPECT_EQ(host->Stop(SIGTERM), 0);
    const auto saved = SavedInterview(number);
    EXPECT_TRUE(saved->IsCompleted());
    EXPECT_EQ(saved->GetReponse(0).GetReponse() + u' ' + saved->GetReponse(1).GetReponse() + u' ' +
                  saved->GetReponse(2).GetReponse(),
              u"2 30 é€中");
    EXPECT_EQ(saved->GetIPAddress(), u"127.0.0.1");
    // The file's text as it stands before the restart. Opening a completed interview, even twice,
    // must leave it identical.
    const std::string record = InterviewFile(number);
    Start();
    Browser again = NewBrowser();
    again.Get(address);
    EXPECT_EQ(again.Page(), u"Done before");
    again.Get(address);
    EXPECT_EQ(InterviewFile(number), record);
}

// A live request that names an entry which a routing has hidden on the page leaves the interview on that page.
TEST_F(HostTest, KeepsASampleOnItsPageWhenALiveRequestNamesAHiddenEntryOfIt)
{
    // Built directly because the surveys come from the source tree, while Start() serves the
    // folder that WriteSurvey fills. The data still goes to the fixture's own folder.
    host.emplace(SourceTreePath("examples/surveys"), ToUtf8(data.Path()));
    Browser browser = NewBrowser();
    Begin(browser, "coffee");
    ASSERT_EQ(browser.Field(u"Position"), u"1");
    // A GET of this address makes the host show the interview where it now stands, which tells a
    // moved interview from one that only sent an odd reply.
    const std::string reload =
        "/cgi-bin/VeltoExt.dll?Action=DoInterview&Survey=coffee&Intvw=" + ToUtf8(browser.Field(u"Intvw"));
    const CString firstPage = browser.Page();

    // Both requests claim position 2 while the page is at position 1. Each must be answered with
    // 200 and yet leave the interview where it was, so the second action starts from the same
    // state as the first.
    for (const char16_t* action : {u"EvaluateRouting", u"DoLiveRouting"}) {
        EXPECT_EQ(browser
                      .Post(browser.FormTarget(), EncodeFields({{u"Action", action},
                                                                {u"Survey", u"coffee"},
                                                                {u"Intvw", browser.Field(u"Intvw")},
                                                                {u"Position", u"2"}}))
                      .status,
                  200)
            << ToUtf8(action);
        browser.Get(reload);
        EXPECT_EQ(browser.Field(u"Position"), u"1") << ToUtf8(action);
        EXPECT_THAT(browser.Page(), Holds(u"Which hot drink")) << ToUtf8(action);
    }
    EXPECT_EQ(host->Stop(SIGTERM), 0);
    // The interview is still on its first page when the host stops, so no file with this extension
    // may have been written for it.
    for (const auto& entry : std::filesystem::directory_iterator(ToUtf8(data.PathOf(u"interviews/coffee"))))
        EXPECT_NE(entry.path().extension(), ".stored") << entry.path();
}

TEST_F(HostTest, ServesTheJsonExchangeWithItsTextInUtf8)
{
    WriteSurvey("demo", survey);
    Start();
    Browser client = NewBrowser();
    // Every request of the exchange goes through here, so the content type is checked on each
    // reply and not only on the first.
    const auto send = [&](const std::string& body) {
        const HttpReply reply = client.Json("/cgi-bin/VeltoExt.dll", body);
        EXPECT_EQ(reply.Header("content-type"), "application/json; charset=utf-8");
        return reply.body;
    };
    const std::string first = send(R"({"action":"StartSurvey","survey":"demo"})");
    ASSERT_THAT(first, HasSubstr(R"("inputName":"U0")"));
    // 13 is the length of the searched text, including the quote that opens the value: 11
    // characters for the quoted name, one for the colon, one for the quote. The key then runs up
    // to the next quote.
    const size_t start = first.find(R"("interview":")") + 13;
    const std::string intvw = first.substr(start, first.find('"', start) - start);
    const std::string address = R"("survey":"demo","interview":")" + intvw + "\",";
    // A request names the position of the screen it answers: position 0 with U0 brings C1, and
    // position 1 with C1 brings S2.
    EXPECT_THAT(send(R"({"action":"NextPage",)" + address + R"("position":0,"U0":"2"})"), HasSubstr("\"C1\""));
    EXPECT_THAT(send(R"({"action":"NextPage",)" + address + R"("position":1,"C1":"30"})"), HasSubstr("\"S2\""));
    send(R"({"action":"NextPage",)" + address + R"("position":2,"S2":"é€中"})");
    // The key begins with the interview's number, and stoi stops at the first character that is
    // not a digit. The host is still running, so the completed interview must be on disk without a
    // shutdown.
    const auto saved = SavedInterview(std::stoi(intvw));
    EXPECT_TRUE(saved->IsCompleted());
    EXPECT_EQ(saved->GetReponse(2).GetReponse(), u"é€中");
}

TEST_F(HostTest, TellsScriptsNoInterviewKey)
{
    // Set before WriteSurvey, since the host reads the survey from the file written there. The
    // placeholder must come out as -1 on the final page instead of the interview's key.
    options().SetFinalPage(u"Id !!IntvwId!!");
    WriteSurvey("demo", survey);
    Start();
    Browser browser = NewBrowser();
    Begin(browser);
    browser.Submit({{u"U0", u"2"}});
    browser.Submit({{u"C1", u"30"}});
    browser.Submit({{u"S2", u"x"}});
    EXPECT_EQ(browser.Page(), u"Id -1");
}

TEST_F(HostTest, TakesUpAnInterviewAgainAfterDroppingItWhenIdle)
{
    WriteSurvey("demo", survey);
    // With a limit of one second, the pause of 2.5 seconds below leaves room for the sweep to run
    // after the interview has become idle.
    Start({"--idle-seconds", "1"});
    Browser browser = NewBrowser();
    Begin(browser);
    browser.Submit({{u"U0", u"2"}});
    // Saved and dropped at the sweep after a second; the page in the browser is still the current one.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    // The host no longer has the interview in memory, so it has to read it back from its file
    // before it can take this answer. The S2 field on the next page shows that the answer was
    // accepted.
    browser.Submit({{u"C1", u"30"}});
    EXPECT_THAT(browser.Page(), Holds(u"name=\"S2\""));
    const auto saved = SavedInterview(NumberOf(browser));
    // The 2 was given before the interview was dropped and the 30 after it, so the pair proves
    // that reloading lost nothing.
    EXPECT_EQ(saved->GetReponse(0).GetReponse() + u' ' + saved->GetReponse(1).GetReponse(), u"2 30");
}

TEST_F(HostTest, SavesTheAnswerOfAWebServiceThatCameAfterThePage)
{
    const CLoopbackHttpServer service(
        [](const ReceivedHttpRequest& request) { return HttpResponseBytes(200, request.target); });
    SurveyBuilder calls;
    const CQuestion& name = calls.Open(u"Name");
    calls.Open(u"Next");
    // Result is created as an argument of this call, after Name and Next, so it is the third
    // question and its answer is at position 2.
    CFiltre& call = calls.Routing(RoutingType::WebService, name, nullptr, &calls.Open(u"Result"));
    call.SetWsURL(service.Url(u"/??Name??"));
    call.SetWsMethod(u"GET");
    // The page goes out without waiting for the service, so the answer can arrive when no request
    // is being handled.
    call.SetWsWait(false);
    WriteSurvey("calls", calls);
    Start();

    Browser browser = NewBrowser();
    Begin(browser, "calls");
    browser.Submit({{u"S0", u"Ann"}});
    ASSERT_EQ(browser.Field(u"Position"), u"1");
    const int number = NumberOf(browser);
    // No request follows: the host saves the answer by itself.
    CString result;
    // Reads the file afresh up to 100 times, 100 ms apart, and so gives the host about ten seconds
    // before the comparison fails on an empty result.
    for (int attempt = 0; attempt < 100 && result.IsEmpty(); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        result = SavedInterview(calls, "calls", number)->GetReponse(2).GetReponse();
    }
    EXPECT_EQ(result, u"/Ann");
}

// The interview file keeps a web-service body only up to the host's limit, in a record that says it is cut, while the
// answer that the routing gave is the whole body.
TEST_F(HostTest, KeepsALongWebServiceBodyCutInTheInterviewFile)
{
    const std::string body(5000, 'x');
    const CLoopbackHttpServer service([&](const ReceivedHttpRequest&) { return HttpResponseBytes(200, body); });
    SurveyBuilder calls;
    // Here Result is created before Next, so its answer is at position 1, unlike in the previous
    // test.
    const CQuestion& name = calls.Open(u"Name");
    CFiltre& call = calls.Routing(RoutingType::WebService, name, nullptr, &calls.Open(u"Result"));
    calls.Open(u"Next");
    call.SetWsURL(service.Url(u"/??Name??"));
    call.SetWsMethod(u"GET");
    // The routing finishes before the next page is sent, so the saved interview can be read at
    // once, without polling.
    call.SetWsWait(true);
    WriteSurvey("calls", calls);
    Start({"--max-recorded-body", "1000"});

    Browser browser = NewBrowser();
    Begin(browser, "calls");
    browser.Submit({{u"S0", u"Ann"}});
    const auto saved = SavedInterview(calls, "calls", NumberOf(browser));
    EXPECT_EQ(ToUtf8(saved->GetReponse(1).GetReponse()), body);
    const CString records = saved->GetExternalCallsAsJson();
    // The closing quote must follow directly after 1000 characters. A record that kept more of the
    // 5000 would not match.
    EXPECT_TRUE(records.Contains(u"\"output\":[\"200\",\"" + FromUtf8(body.substr(0, 1000)) + u"\",")) << records;
    EXPECT_TRUE(records.Contains(u"\"type\":2")) << records;
}

TEST_F(HostTest, KeepsItsKeysForTheOwnerAndGivesNumbersOnceAcrossRestarts)
{
    WriteSurvey("demo", survey);
    WriteSurvey("other", survey);
    Start();
    struct stat status {};
    ASSERT_EQ(::stat(ToUtf8(data.PathOf(u"host-keys")).c_str(), &status), 0);
    // The mask drops the file type and leaves the permission bits. 0600 means that the owner reads
    // and writes and nobody else has access.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    const std::string keys = data.Read(u"host-keys");

    std::vector<int> numbers;
    // Two surveys take turns to show that they share one sequence: demo gets 1, other gets 2, and
    // demo must then get a number that neither has had.
    for (const std::string name : {"demo", "other", "demo"}) {
        Browser browser = NewBrowser();
        Begin(browser, name);
        numbers.push_back(NumberOf(browser));
        // A crash loses no number that was given.
        if (name == "other") {
            host->Stop(SIGKILL);
            Start();
        }
    }
    EXPECT_EQ(numbers[0], 1);
    EXPECT_EQ(numbers[1], 2);
    // Greater than 2 rather than equal to 3: the restart after the kill may skip numbers but must
    // not give one twice.
    EXPECT_GT(numbers[2], 2);
    EXPECT_EQ(data.Read(u"host-keys"), keys);
}

TEST_F(HostTest, GivesNoNumberBeyondTheLargestOne)
{
    WriteSurvey("demo", survey);
    // The name alone counts, since the content is no interview. 2147483647 is the largest 32-bit
    // signed integer, so the next number would overflow, and the host must refuse the start
    // instead.
    data.Write(u"interviews/demo/Intvw2147483647", "not an interview");
    Start();
    Browser browser = NewBrowser();
    const HttpReply refused = browser.Get(kStart);
    EXPECT_EQ(refused.status, 500);
    EXPECT_THAT(refused.body, HasSubstr("error 114"));
}

TEST_F(HostTest, BelievesAForwardedAddressOnlyFromItsProxy)
{
    WriteSurvey("demo", survey);
    for (const bool trusted : {false, true}) {
        SCOPED_TRACE(trusted);
        Start(trusted ? std::vector<std::string>{"--trusted-proxy", "127.0.0.1"} : std::vector<std::string>{});
        Browser browser = NewBrowser();
        browser.Raw("GET /cgi-bin/VeltoExt.dll?Action=StartSurvey&Survey=demo&veltoidentity=true HTTP/1.1\r\n"
                    "Host: 127.0.0.1\r\nX-Forwarded-For: 203.0.113.9, 198.51.100.7\r\nConnection: close\r\n\r\n");
        // Saved at its first screen, before the answer left.
        host->Stop(SIGKILL);
        const auto saved = SavedInterview(LastNumber());
        EXPECT_EQ(saved->GetIPAddress(), trusted ? u"198.51.100.7" : u"127.0.0.1");
        EXPECT_EQ(saved->GetWebIdentity(), u"true");
    }
}

TEST_F(HostTest, AnswersWhatItCannotServeWithAnErrorAndLimitsRequests)
{
    WriteSurvey("demo", survey);
    // Small limits make each refusal quick to provoke: a body of 4096 bytes exceeds 2048, and an
    // unfinished request times out after a second. The single thread matters for the waiting
    // connections below.
    Start({"--max-body", "2048", "--request-timeout", "1", "--threads", "1"});
    Browser browser = NewBrowser();
    struct Case {
        std::string request;
        int status;
    };
    const std::string big(4096, 'a');
    for (const Case& sent : {
             Case{"GET /cgi-bin/VeltoExt.dll?Action=Unknown HTTP/1.1\r\nHost: h\r\n\r\n", 400},
             Case{"PUT /cgi-bin/VeltoExt.dll?Action=StartSurvey HTTP/1.1\r\nHost: h\r\nContent-Length: 0\r\n\r\n", 405},
             Case{"GET /elsewhere HTTP/1.1\r\nHost: h\r\n\r\n", 404},
             Case{"POST /cgi-bin/VeltoExt.dll HTTP/1.1\r\nHost: h\r\nContent-Length: 4096\r\n\r\n" + big, 413},
             Case{"GET /cgi-bin/VeltoExt.dll HTTP/1.1\r\nHost: h\r\nX-Big: " + std::string(20000, 'b') + "\r\n\r\n",
                  431},
             Case{"GARBAGE\r\n\r\n", 400},
         }) {
        SCOPED_TRACE(sent.request.substr(0, 40));
        // Sent as raw bytes, because the malformed and oversized requests could not be expressed
        // as ordinary form or JSON submissions.
        const HttpReply reply = browser.Raw(sent.request);
        EXPECT_EQ(reply.status, sent.status);
        EXPECT_EQ(reply.Header("content-type"), "text/plain; charset=utf-8");
        EXPECT_EQ(reply.Header("cache-control") + ", " + reply.Header("x-content-type-options") + ", " +
                      reply.Header("referrer-policy"),
                  "no-store, nosniff, same-origin");
    }
    // Connections that wait hold no thread: the one thread still answers.
    boost::asio::io_context context;
    // Holds the sockets open until the test ends; they connect but send nothing.
    std::vector<boost::asio::ip::tcp::socket> waiting;
    for (int index = 0; index < 8; ++index)
        waiting.emplace_back(context).connect({boost::asio::ip::make_address("127.0.0.1"), host->Port()});
    // If each of the eight silent connections held the thread until its one-second timeout, this
    // request could wait about eight seconds, well past the four allowed. It runs on its own
    // thread so that the wait can be measured.
    auto answered = std::async(std::launch::async, [&] { return browser.Get(kStart).status; });
    ASSERT_EQ(answered.wait_for(std::chrono::seconds(4)), std::future_status::ready);
    EXPECT_EQ(answered.get(), 200);

    // A request that does not arrive whole in time loses its connection.
    Browser slow(host->Port());
    // The blank line that ends the headers is left out, so the request stays incomplete and only
    // the host's timeout can end the call.
    auto closed = std::async(std::launch::async, [&] { return slow.Raw("GET /cgi-bin/VeltoExt.dll HTTP/1.1\r\n"); });
    EXPECT_EQ(closed.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // A survey that it does not serve.
    EXPECT_THAT(browser.Get("/cgi-bin/VeltoExt.dll?Action=StartSurvey&Survey=..%2Fdemo").body,
                HasSubstr("is not available"));
}

TEST_F(HostTest, ServesAQuestionnaireFileWithTheMediaFilesBesideIt)
{
    const auto logo = std::make_shared<CMediaResource>();
    logo->SetType(ResourceType::Image);
    logo->SetPath(surveys.Write(u"Resources/logo.svg", "<svg/>"));
    gender.GetAdrModalite(1)->SetResource(survey.Get().AddResource(logo));
    survey.Screens();
    const CString file = surveys.PathOf(u"demo.zev");
    // The database must exist before the questionnaire is saved into it. Both steps are fatal on
    // failure, since the host would otherwise start without the survey.
    ASSERT_TRUE(CDBStructureAdo(CDBStructureAdo::GetZevConnectionString(file)).CreateDatabase(0));
    ASSERT_TRUE(survey.Get().SaveToZevFormat(file, DataBaseType::QuestionnaireFile)) << survey.Get().GetLastError();
    Start();

    Browser client = NewBrowser();
    const std::string screen = client.Json("/cgi-bin/VeltoExt.dll", R"({"action":"StartSurvey","survey":"demo"})").body;
    const std::string logoUrl = "/Resources/logo.svg";
    // The quote after the path makes sure that the address ends there. The same address is then
    // fetched and must return the bytes written beside the questionnaire.
    ASSERT_THAT(screen, HasSubstr(logoUrl + "\""));
    EXPECT_EQ(client.Get(logoUrl).body, "<svg/>");

    Browser browser = NewBrowser();
    Begin(browser);
    EXPECT_THAT(browser.Page(), Holds(u"Woman"));
    browser.Submit({{u"U0", u"2"}});
    browser.Submit({{u"C1", u"30"}});
    browser.Submit({{u"S2", u"Fine"}});
    EXPECT_EQ(browser.Page(), u"Thank you");
    // The JSON client has already opened an interview of its own. The browser began later, so the
    // last number is the one that was completed.
    EXPECT_EQ(SavedInterview(LastNumber())->GetReponse(1).GetReponse(), u"30");
}

/// Each file of the folder, with its size and the time it was last written.
std::map<std::string, std::pair<uintmax_t, std::filesystem::file_time_type>> FolderState(const std::string& folder)
{
    // The map is ordered by path, so two states compare equal whatever order the folder is listed
    // in.
    std::map<std::string, std::pair<uintmax_t, std::filesystem::file_time_type>> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            files[entry.path().string()] = {entry.file_size(), entry.last_write_time()};
    }
    return files;
}

// The host prints the file of an interview as XML while another host serves the folder, and changes nothing in it;
// the XML reads back as the interview that the file holds.
TEST_F(HostTest, PrintsAnInterviewsFileAsXml)
{
    WriteSurvey("demo", survey);
    Start();
    Browser browser = NewBrowser();
    Begin(browser);
    browser.Submit({{u"U0", u"2"}});
    browser.Submit({{u"C1", u"30"}});
    const int number = NumberOf(browser);
    // Holds what would damage careless XML: markup characters, quotes, an emoji that takes two
    // UTF-16 units, and the sequence that closes a CDATA section.
    const CString typed = u"<b>é & \"中\"</b> 😀 ]]>";
    browser.Submit({{u"S2", typed}});
    ASSERT_EQ(browser.Page(), u"Thank you");
    // Once the results database holds it, the host writes nothing more for it.
    for (int wait = 0; wait < 300 && !std::filesystem::exists(StoredMark(number)); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(std::filesystem::exists(StoredMark(number))) << host->Errors();

    // Taken only once the stored mark exists, because the serving host could otherwise still write
    // and the difference would be blamed on the printing.
    const auto before = FolderState(ToUtf8(data.Path()));
    std::string output;
    const std::vector<std::string> folders = {"--surveys", ToUtf8(surveys.Path()), "--data", ToUtf8(data.Path())};
    std::vector<std::string> arguments = folders;
    arguments.insert(arguments.end(), {"--print-interview", std::to_string(number)});
    ASSERT_EQ(RunHostToEnd(arguments, output), 0) << output;
    EXPECT_EQ(FolderState(ToUtf8(data.Path())), before);

    const auto saved = SavedInterview(number);
    CMarkup xml;
    ASSERT_TRUE(xml.SetDocBytes(output)) << output;
    ASSERT_TRUE(xml.FindElem(u"Interview")) << output;
    CMasqueSaisie printed(&survey.Get());
    EntryErrorList errors;
    ASSERT_TRUE(printed.FromXml(xml, errors)) << output;
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(printed.GetSeed(), number);
    EXPECT_TRUE(printed.IsCompleted());
    // Fatal, so that the loop does not ask the printed interview for positions it does not have.
    ASSERT_EQ(printed.GetNbreReponse(), saved->GetNbreReponse());
    for (int position = 0; position < saved->GetNbreReponse(); ++position)
        EXPECT_EQ(printed.GetReponse(position).GetReponse(), saved->GetReponse(position).GetReponse()) << position;
    // Compares with the text that was typed, since the file and the XML could agree on the same
    // damaged value.
    EXPECT_EQ(printed.GetReponse(2).GetReponse(), typed);

    // 999999 is a valid number for which no interview exists, while 0 and x are refused as values
    // before any search. All three end with status 1.
    for (const auto& [value, message] :
         {std::pair{"999999", "no interview 999999"}, std::pair{"0", "bad value for --print-interview"},
          std::pair{"x", "bad value for --print-interview"}}) {
        // Starts again from the folders alone; otherwise the options of the earlier runs would
        // pile up.
        arguments = folders;
        arguments.insert(arguments.end(), {"--print-interview", value});
        EXPECT_EQ(RunHostToEnd(arguments, output), 1) << value;
        EXPECT_THAT(output, HasSubstr(message));
    }
}

TEST_F(HostTest, EndsWithAClearMessageWhenItCannotServe)
{
    WriteSurvey("demo", survey);
    data.Write(u"plain-file", "x");
    // Each unusable survey gets a folder of its own, so that a run can fail only on the file its
    // message names.
    TemporaryFolder broken;
    broken.Write(u"broken.xml", "<NotASurvey/>");
    TemporaryFolder badName;
    badName.Write(u"two words.xml", "<Survey/>");
    TemporaryFolder notAFile;
    notAFile.Write(u"plain.zev", "plain text");
    // This host stays up during the runs below: the busy port and the data folder in use are both
    // its own.
    Start();
    const std::string busyPort = std::to_string(host->Port());

    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string message;
    };
    const std::string surveysPath = ToUtf8(surveys.Path());
    // Port 0 wherever the port is not the point: the default one may be taken by a host that someone runs.
    for (const Case& run : {
             // The runs that must fail for another reason use the data folder "fresh", as the
             // running host already holds its own. 70000 is refused because a port number ends at
             // 65535.
             Case{{"--help"}, 0, "Usage: velto-host"},
             Case{{"--surveys", surveysPath}, 1, "both --surveys and --data are required"},
             Case{{"--surveys", surveysPath, "--data", ToUtf8(data.PathOf(u"fresh")), "--port", "70000"},
                  1,
                  "bad value for --port"},
             Case{{"--surveys", ToUtf8(broken.Path()), "--data", ToUtf8(data.PathOf(u"fresh")), "--port", "0"},
                  1,
                  "broken.xml: not a readable"},
             Case{{"--surveys", ToUtf8(badName.Path()), "--data", ToUtf8(data.PathOf(u"fresh")), "--port", "0"},
                  1,
                  "two words.xml"},
             Case{{"--surveys", ToUtf8(notAFile.Path()), "--data", ToUtf8(data.PathOf(u"fresh")), "--port", "0"},
                  1,
                  "plain.zev: Error accessing database in CDBStructureAdo::Open"},
             Case{{"--surveys", surveysPath, "--data", ToUtf8(data.PathOf(u"fresh")), "--port", busyPort},
                  1,
                  "cannot listen on 127.0.0.1:" + busyPort},
             Case{{"--surveys", surveysPath, "--data", ToUtf8(data.PathOf(u"plain-file")), "--port", "0"},
                  1,
                  "plain-file"},
             Case{{"--surveys", surveysPath, "--data", ToUtf8(data.Path()), "--port", "0"},
                  1,
                  "another velto-host uses the data folder"},
         }) {
        SCOPED_TRACE(run.message);
        std::string output;
        EXPECT_EQ(RunHostToEnd(run.arguments, output), run.status);
        EXPECT_THAT(output, HasSubstr(run.message));
    }
    // The failed attempt to open the file as a database must not have altered it.
    EXPECT_EQ(notAFile.Read(u"plain.zev"), "plain text");
}

}  // namespace
}  // namespace velto
