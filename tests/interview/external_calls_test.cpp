#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <span>
#include <string_view>
#include <thread>

#include "foundation/data_object.h"
#include "foundation/json_parser.h"
#include "interview/interview_codes.h"
#include "platform/encoding.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/numbers.h"
#include "platform/path.h"
#include "support/interview_walker.h"
#include "support/loopback_http_server.h"
#include "support/printers.h"
#include "support/survey_builder.h"
#include "support/temporary_folder.h"
#include "support/test_database.h"

namespace velto {
namespace {

/// Writes down what the engine tells its host.
class LoggingInterview : public CMasqueSaisieErrorStoring {
public:
    explicit LoggingInterview(const CQuestionnaire& questionnaire) : CMasqueSaisieErrorStoring(&questionnaire)
    {
        Creer(1, 1, false);
    }

    /// Answers the first question and runs its routings.
    bool Submit(const CString& answer)
    {
        EXPECT_TRUE(StoreAnswer(*this, 0, answer));
        return IntegrerFiltre(0, true, RoutingTiming::After, false, nullptr, nullptr);
    }
    const CString& Value(int position) const { return GetReponse(position).GetReponse(); }

    void WriteToFullLog(const CString& title, const CString& text) const override { log += title + u": " + text; }
    mutable CString log;

protected:
    void LogResultToWebServiceCall(const CString&, int32_t, int status, const CString& text) override
    {
        log.AppendFormat(u"%d %s;", status, text);
    }
};

/// Saves the interview to a file and reads that file into another interview. Gives the file's bytes.
std::string SaveAndRead(CMasqueSaisie& interview, CMasqueSaisie& read)
{
    const TemporaryFolder folder;
    interview.SetDirectory(folder.Path());
    read.SetDirectory(folder.Path());
    EXPECT_TRUE(interview.Save(1)) << interview.GetLastError();
    EXPECT_TRUE(read.Lire(1, false)) << read.GetLastError();
    return folder.Read(u"Intvw1");
}

/// Whether the bytes hold the text, in UTF-8 or in UTF-16.
bool Holds(const std::string& bytes, const CString& text)
{
    const std::u16string_view units = text.View();
    const std::string wide(reinterpret_cast<const char*>(units.data()), units.size() * sizeof(char16_t));
    return bytes.find(ToUtf8(text)) != std::string::npos || bytes.find(wide) != std::string::npos;
}

class WebServices : public testing::Test {
protected:
    WebServices()
    {
        routing.SetWsURL(server.Url(u"/find?q=??Q??"));
        routing.SetWsMethod(u"POST");
        routing.SetWsWait(true);
        routing.SetWsInterfaceType(0);
    }

    /// Answers with the status that the request's body names, or else with 201.
    CLoopbackHttpServer server{[](const ReceivedHttpRequest& request) {
        const int status = std::atoi(request.body.c_str());
        return HttpResponseBytes(status != 0 ? status : 201, "r\xC3\xA9ponse", "X-Id: 7\r\n");
    }};
    SurveyBuilder survey;
    CQuestion& q = survey.Open(u"Q");
    CQuestion& target = survey.Open(u"Target");
    CFiltre& routing = survey.Routing(RoutingType::WebService, q, nullptr, &target);
};

TEST_F(WebServices, SendEachRequestOnceAndStoreTheBody)
{
    routing.SetWsBody(u"<??Q?\?>");
    routing.SetWsHeaders({u"X-Answer"}, {u"??Q??"});
    LoggingInterview interview(survey.Prepare());
    interview.Submit(u"a&b=!!1!!");
    EXPECT_EQ(interview.Value(1), u"réponse");
    ASSERT_EQ(server.Requests().size(), 1u);
    const ReceivedHttpRequest request = server.Requests().front();
    EXPECT_EQ(request.method + request.target, "POST/find?q=a%26b%3D%21%211%21%21");
    EXPECT_EQ(request.body, "<a&b=!!1!!>");
    EXPECT_EQ(request.Header("X-Answer"), "a&b=!!1!!");

    LoggingInterview resumed(survey.Get());
    resumed.SetExternalCallsFromJson(interview.GetExternalCallsAsJson());
    resumed.Submit(u"a&b=!!1!!");
    resumed.Submit(u"other");
    EXPECT_EQ(resumed.log, u"201 [Cached];201 réponse;");
    EXPECT_EQ(server.Requests().size(), 2u);
}

TEST_F(WebServices, RunTheSuccessOrTheErrorScript)
{
    routing.SetWsBody(u"??Q??");
    routing.SetWsWait(false);
    routing.SetWsInterfaceType(1);
    routing.SetValueIfTrue(uR"(^2^.SetValue(CurrentHttpResponse.Body + CurrentHttpResponse.Headers["X-Id"]))");
    routing.SetValueIfFalse(uR"(^2^.SetValue("failed " + CurrentHttpResponse.StatusCode))");
    LoggingInterview interview(survey.Prepare());
    interview.Submit(u"200");
    EXPECT_EQ(interview.Value(1), u"réponse7");
    interview.Submit(u"404");
    EXPECT_EQ(interview.Value(1), u"failed 404");
}

TEST_F(WebServices, KeepTheResponseUnderTheRequestThatWasSent)
{
    struct ChangingInterview : LoggingInterview {
        using LoggingInterview::LoggingInterview;
        void LogResultToWebServiceCall(const CString&, int32_t, int, const CString&) override
        {
            StoreAnswer(*this, 0, u"changed");
        }
    };
    ChangingInterview interview(survey.Prepare());
    interview.Submit(u"sent");
    EXPECT_TRUE(interview.GetExternalCallsAsJson().Contains(u"q=sent"));
}

TEST_F(WebServices, SendNothingWithALineBreakInAHeader)
{
    routing.SetWsHeaders({u"X-Answer"}, {u"??Q??"});
    LoggingInterview interview(survey.Prepare());
    interview.Submit(u"a\r\nX-Admin: 1");
    interview.Submit(u"a\r\nX-Admin: 1");
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(interview.log, u"-1 ;-1 [Cached];");
    EXPECT_EQ(interview.Value(1), u"");
}

TEST_F(WebServices, StoreOnlyTheDigestOfCredentials)
{
    const CString digest = u"sha256:ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    routing.SetWsHeaders({u"authoriZation"}, {u"abc"});
    LoggingInterview interview(survey.Prepare());
    interview.Submit(u"a");
    interview.Submit(u"a");
    const CString calls = interview.GetExternalCallsAsJson();
    CString older = calls;
    ASSERT_EQ(older.Replace(digest, u"abc"), 1);

    // An older record is found by its clear value, and is not written in the clear again.
    interview.SetExternalCallsFromJson(older);
    EXPECT_EQ(interview.GetExternalCallsAsJson(), calls);
    interview.Submit(u"a");
    interview.SetExternalCallsFromJson(calls);
    interview.Submit(u"a");
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests().front().Header("Authorization"), "abc");
}

TEST_F(WebServices, StoreTheUserPartOfTheAddressAndEveryKeyOrTokenHeaderAsDigests)
{
    const CString url = server.Url(u"/find");
    routing.SetWsURL(u"http://user:pw-secret-0@" + url.Mid(CountOf(u"http://") - 1) +
                     u"?q=??Q??&api_key=q-secret-6&Access_Token=q-secret-7&page=2#x=1");
    routing.SetWsHeaders({u"X-Api-Key", u"x-session-TOKEN", u"Client-Secret", u"X-Password", u"X-Answer"},
                         {u"k-secret-1", u"t-secret-2", u"c-secret-3", u"p-secret-4", u"plain-5"});
    LoggingInterview interview(survey.Prepare());
    interview.Submit(u"a");
    const CString calls = interview.GetExternalCallsAsJson();
    LoggingInterview read(survey.Get());
    const std::string file = SaveAndRead(interview, read);
    for (const CString secret :
         {u"pw-secret-0", u"k-secret-1", u"t-secret-2", u"c-secret-3", u"p-secret-4", u"q-secret-6", u"q-secret-7"}) {
        EXPECT_FALSE(calls.Contains(secret)) << secret;
        EXPECT_FALSE(Holds(file, secret)) << secret;
    }
    EXPECT_TRUE(calls.Contains(u"plain-5"));
    EXPECT_TRUE(calls.Contains(u"@127.0.0.1:"));
    EXPECT_TRUE(calls.Contains(u"/find?q=a&api_key=sha256:"));
    EXPECT_TRUE(calls.Contains(u"&page=2#x=1"));

    read.Submit(u"a");
    EXPECT_EQ(read.log, u"201 [Cached];");
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests().front().Header("Authorization"), "Basic dXNlcjpwdy1zZWNyZXQtMA==");
    EXPECT_EQ(server.Requests().front().Header("X-Api-Key"), "k-secret-1");
    EXPECT_EQ(server.Requests().front().target, "/find?q=a&api_key=q-secret-6&Access_Token=q-secret-7&page=2");
}

TEST_F(WebServices, StoreCookiesAndTheCredentialsOfABodyAsDigestsAndCallAgainWhereACookieWasSet)
{
    CLoopbackHttpServer login{[](const ReceivedHttpRequest&) {
        return HttpResponseBytes(201, "welcome", "Set-Cookie: id=s-secret-4; HttpOnly\r\nX-Id: 7\r\n");
    }};
    routing.SetWsURL(login.Url(u"/login?q=??Q??"));
    routing.SetWsHeaders({u"Cookie", u"X-Answer"}, {u"session=c-secret-3", u"plain-5"});
    const struct {
        CString body;
        std::vector<CString> secrets;
        CString kept;  ///< As the JSON of the calls writes it.
    } bodies[] = {
        {u"{\"user\": \"??Q??\", \"password\": \"b-secret-1\", \"inner\": {\"api_key\" : 987654321 }}",
         {u"b-secret-1", u"987654321"},
         u"{\\\"user\\\": \\\"a\\\", \\\"password\\\": \\\"sha256:"},
        {u"user=??Q??&client_secret=b-secret-2&x=1", {u"b-secret-2"}, u"user=a&client_secret=sha256:"},
        // No form and no JSON: a key there is markup.
        {u"<login key=\"??Q??\"/>", {}, u"<login key=\\\"a\\\"/>"},
    };
    size_t sent = 0;
    for (const auto& [body, secrets, kept] : bodies) {
        routing.SetWsBody(body);
        LoggingInterview interview(survey.Prepare());
        interview.Submit(u"a");
        EXPECT_EQ(interview.Value(1), u"welcome");
        const CString calls = interview.GetExternalCallsAsJson();
        LoggingInterview read(survey.Get());
        const std::string file = SaveAndRead(interview, read);
        std::vector<CString> stored = secrets;
        stored.insert(stored.end(), {u"c-secret-3", u"s-secret-4"});
        for (const CString& secret : stored) {
            EXPECT_FALSE(calls.Contains(secret)) << secret;
            EXPECT_FALSE(Holds(file, secret)) << secret;
        }
        EXPECT_TRUE(calls.Contains(kept)) << calls;
        EXPECT_TRUE(calls.Contains(u"plain-5"));

        // The record no longer holds the cookie that the routing would read, so the request goes out again.
        read.Submit(u"a");
        EXPECT_EQ(read.log, u"201 welcome;");
        const std::vector<ReceivedHttpRequest> requests = login.Requests();
        ASSERT_EQ(requests.size(), sent += 2);
        CString written = body;
        written.Replace(u"??Q??", u"a");
        EXPECT_EQ(requests.back().body, ToUtf8(written));
        EXPECT_EQ(requests.back().Header("Cookie"), "session=c-secret-3");
    }

    // A record of an older kind holds them in the clear; once read, it holds none, and is no longer taken whole.
    LoggingInterview old(survey.Get());
    old.SetExternalCallsFromJson(
        uR"([{"type":1,"input":["POST","http://h/login","password=b-secret-1","Cookie","c-secret-3"],)"
        uR"("output":["201","welcome","Set-Cookie","s-secret-4"]}])");
    const CString calls = old.GetExternalCallsAsJson();
    for (const CString secret : {u"b-secret-1", u"c-secret-3", u"s-secret-4"})
        EXPECT_FALSE(calls.Contains(secret)) << secret;
    CDataObject records;
    ASSERT_TRUE(CJSONParser().Parse(calls, records));
    CDataObject record = records.GetArray().at(0);
    EXPECT_EQ(record[u"type"].GetInt(), static_cast<int>(MaskExternalCallType::CutWebService));
}

TEST_F(WebServices, CallOnceAcrossASavedFileThatHoldsNoCredentials)
{
    // As long as its digest, so that a file of an older kind can be made by hand.
    const std::string secret = "Bearer 0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
    routing.SetWsHeaders({u"Authorization"}, {FromUtf8(secret)});
    LoggingInterview interview(survey.Prepare());
    interview.Submit(u"a&b=c");
    LoggingInterview read(survey.Get());
    std::string file = SaveAndRead(interview, read);
    EXPECT_FALSE(Holds(file, FromUtf8(secret)));

    read.Submit(u"a&b=c");
    EXPECT_EQ(read.log, u"201 [Cached];");
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests().front().target, "/find?q=a%26b%3Dc");
    EXPECT_EQ(server.Requests().front().Header("Authorization"), secret);

    const size_t digest = file.find("sha256:");
    ASSERT_NE(digest, std::string::npos);
    CMemFile older(file.replace(digest, secret.size(), secret));
    LoggingInterview fromOlder(survey.Get());
    ASSERT_TRUE(fromOlder.ReadFromFile(older));
    fromOlder.Submit(u"a&b=c");
    CMemFile saved;
    ASSERT_TRUE(fromOlder.SaveToFile(saved));
    EXPECT_FALSE(Holds(saved.GetBytes(), FromUtf8(secret)));
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(WebServices, SurviveIncompleteRecords)
{
    LoggingInterview interview(survey.Prepare());
    interview.SetExternalCallsFromJson(uR"([3,{"type":1,"input":["POST",")" + server.Url(u"/find?q=a") + uR"(",7]}])");
    interview.Submit(u"a");
    EXPECT_EQ(interview.log, u"0 [Cached];");
    interview.SetExternalCallsFromJson(u"[{");
    EXPECT_EQ(interview.GetExternalCallsAsJson(), u"null");
}

/// A body of that many bytes of UTF-8, of characters of one to four bytes, the same for the same length and seed.
std::string LongBody(size_t bytes, uint32_t seed)
{
    static constexpr std::string_view kCharacters[] = {"a", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"};
    std::mt19937 random(seed);
    std::string body;
    while (body.size() < bytes) {
        const std::string_view next = kCharacters[random() % std::size(kCharacters)];
        body += body.size() + next.size() <= bytes ? next : "a";
    }
    return body;
}

/// A service whose body is the LongBody that the answer "LENGTH-SEED" names.
class LongWebServices : public testing::Test {
protected:
    LongWebServices()
    {
        routing.SetWsURL(server.Url(u"/long?q=??Q??"));
        routing.SetWsMethod(u"GET");
        routing.SetWsWait(true);
        routing.SetWsInterfaceType(0);
    }

    /// The answer that the routing gives its target: the whole body, whatever the record keeps of it.
    static CString Expected(size_t bytes, uint32_t seed) { return FromUtf8(LongBody(bytes, seed)); }

    /// The one record: its type and its body.
    static std::pair<int, std::string> Record(const CMasqueSaisie& interview)
    {
        CDataObject calls;
        EXPECT_TRUE(CJSONParser().Parse(interview.GetExternalCallsAsJson(), calls));
        if (calls.GetDataType() != CDataObject::Type::Array || calls.GetArray().size() != 1)
            return {-1, {}};
        CDataObject& record = calls[0];
        return {record[u"type"].GetInt(), ToUtf8(record[u"output"][1].GetString())};
    }

    CLoopbackHttpServer server{[](const ReceivedHttpRequest& request) {
        const std::string asked = request.target.substr(request.target.find("q=") + 2);
        const size_t dash = asked.find('-');
        return HttpResponseBytes(200, LongBody(std::stoul(asked.substr(0, dash)),
                                               static_cast<uint32_t>(std::stoul(asked.substr(dash + 1)))));
    }};
    SurveyBuilder survey;
    CQuestion& q = survey.Open(u"Q");
    CQuestion& target = survey.Open(u"Target");
    CFiltre& routing = survey.Routing(RoutingType::WebService, q, nullptr, &target);
};

// Every save writes the records again, so a body beyond the limit is kept cut, in a record that says so; the routing
// still reads it whole, and since the record is not the whole answer, the same request calls the service again.
TEST_F(LongWebServices, AreKeptCutAndCalledAgainRatherThanReplayed)
{
    LoggingInterview interview(survey.Prepare());
    EXPECT_EQ(CMasqueSaisie::kDefaultRecordedBodyLimit, 65536u);
    interview.Submit(u"70000-1");
    EXPECT_EQ(interview.Value(1), Expected(70000, 1));
    const auto [type, body] = Record(interview);
    EXPECT_EQ(type, static_cast<int>(MaskExternalCallType::CutWebService));
    EXPECT_EQ(body, LongBody(70000, 1).substr(0, body.size()));
    EXPECT_GT(body.size(), 65536u - 4);
    EXPECT_LE(body.size(), 65536u);

    interview.Submit(u"70000-1");
    EXPECT_EQ(server.Requests().size(), 2u);
    EXPECT_EQ(interview.Value(1), Expected(70000, 1));
    LoggingInterview read(survey.Get());
    SaveAndRead(interview, read);
    EXPECT_EQ(Record(read), Record(interview));
    read.Submit(u"70000-1");
    EXPECT_EQ(server.Requests().size(), 3u);
    EXPECT_EQ(read.log, u"200 " + FromUtf8(LongBody(70000, 1)) + u';');

    // A body at the limit is whole, and is replayed.
    interview.SetRecordedBodyLimit(100);
    interview.SetExternalCallsFromJson(u"null");
    interview.Submit(u"100-2");
    interview.Submit(u"100-2");
    EXPECT_EQ(Record(interview), std::pair(1, LongBody(100, 2)));
    EXPECT_EQ(server.Requests().size(), 4u);
}

// Generated limits and bodies about them: the routing reads the whole body; the record keeps the longest start of it
// within the limit that ends between two characters, says whether it is cut, and only a whole one answers a request
// again, also once read back from the interview file.
TEST_F(LongWebServices, KeepTheLongestWholeCharactersWithinTheLimit)
{
    std::mt19937 random(7);
    const CQuestionnaire& prepared = survey.Prepare();
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        const size_t limit = random() % 300;
        const size_t bytes = random() % 2 ? limit + random() % 8 : random() % 400;
        const CString answer = IntegerText(static_cast<int64_t>(bytes)) + u'-' + IntegerText(seed);
        LoggingInterview interview(prepared);
        interview.SetRecordedBodyLimit(limit);
        interview.Submit(answer);
        ASSERT_EQ(interview.Value(1), Expected(bytes, seed));

        const std::string whole = LongBody(bytes, seed);
        const auto [type, body] = Record(interview);
        const bool cut = bytes > limit;
        EXPECT_EQ(type, static_cast<int>(cut ? MaskExternalCallType::CutWebService : MaskExternalCallType::WebService));
        EXPECT_EQ(body, whole.substr(0, body.size()));
        EXPECT_LE(body.size(), limit);
        if (cut) {
            // The next character would not have fitted.
            const auto lead = static_cast<uint8_t>(whole[body.size()]);
            EXPECT_GT(body.size() + (lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4), limit);
        } else {
            EXPECT_EQ(body, whole);
        }

        const size_t calls = server.Requests().size();
        LoggingInterview read(prepared);
        if (seed % 4 == 0)
            SaveAndRead(interview, read);
        else
            read.SetExternalCallsFromJson(interview.GetExternalCallsAsJson());
        EXPECT_EQ(Record(read), Record(interview));
        read.Submit(answer);
        EXPECT_EQ(read.Value(1), Expected(bytes, seed));
        EXPECT_EQ(server.Requests().size(), calls + (cut ? 1 : 0));
    }
}

TEST(WebServiceAddresses, SendNothingWhereAnAnswerWouldMoveTheSchemeHostOrPort)
{
    const auto answering = [](const char* name) {
        return [name](const ReceivedHttpRequest&) { return HttpResponseBytes(200, name); };
    };
    CLoopbackHttpServer first(answering("first"));
    CLoopbackHttpServer second(answering("second"));
    const CString firstUrl = first.Url(u"");
    const CString firstPort = firstUrl.Mid(firstUrl.ReverseFind(u':') + 1);
    const CString secondAuthority = second.Url(u"").Mid(CountOf(u"http://") - 1);
    const struct {
        CString url;
        CString answer;
        const char* sent;  ///< The target that reaches the first server, or null when nothing is sent.
    } cases[] = {
        {u"http://??Q?\?.localhost:" + firstPort + u"/api?id=1", secondAuthority + u"/stolen#", nullptr},
        {firstUrl + u"??Q?\?", u"@" + secondAuthority + u"/via-userinfo?", nullptr},
        {firstUrl + u":??Q?\?", secondAuthority, nullptr},
        {u"??Q?\?/api", second.Url(u""), nullptr},
        {u"http??Q?\?/api", u"://" + secondAuthority, nullptr},
        {u"http://??Q?\?:" + firstPort + u"/api", u"127.0.0.1", "/api"},
        {firstUrl + u"/api/??Q?\?", u"../stolen?x=1#", "/api/..%2Fstolen%3Fx%3D1%23"},
        {u"http://u:??Q?\?@" + firstUrl.Mid(7) + u"/api", u"p@" + secondAuthority + u"/", "/api"},
        // A segment that an answer makes "." or ".." stays a segment, where curl would take it and the one before
        // it out of the path.
        {firstUrl + u"/api/v1/??Q?\?/x", u"..", "/api/v1/%2E%2E/x"},
        {firstUrl + u"/api/v1/.??Q?\?", u".", "/api/v1/.%2E"},
        {firstUrl + u"/api/??Q?\?/??Q?\?/x", u".", "/api/%2E/%2E/x"},
        {firstUrl + u"/api/??Q?\?/x?k=??Q?\?#??Q?\?", u"...", "/api/.../x?k=..."},
    };
    for (const auto& row : cases) {
        SurveyBuilder survey;
        CQuestion& q = survey.Open(u"Q");
        CQuestion& target = survey.Open(u"Target");
        CFiltre& routing = survey.Routing(RoutingType::WebService, q, nullptr, &target);
        routing.SetWsURL(row.url);
        routing.SetWsMethod(u"GET");
        routing.SetWsWait(true);
        routing.SetWsInterfaceType(0);
        const size_t before = first.Requests().size();
        LoggingInterview interview(survey.Prepare());
        interview.Submit(row.answer);

        ASSERT_EQ(first.Requests().size(), before + (row.sent ? 1 : 0)) << row.url;
        EXPECT_EQ(interview.Value(1), row.sent ? u"first" : u"") << row.url;
        if (row.sent)
            EXPECT_EQ(first.Requests().back().target, row.sent);
        else
            EXPECT_TRUE(interview.log.StartsWith(u"-1 ") && interview.log.GetLength() > 4) << interview.log;
    }
    EXPECT_TRUE(second.Requests().empty());
}

class OutsideDatabase : public OnEachEngine {
protected:
    OutsideDatabase()
    {
        m_connection->ExecuteNative(u"CREATE TABLE people (id INT, name VARCHAR(40))");
        m_connection->ExecuteNative(u"INSERT INTO people VALUES (1, 'blue'), (2, 'Purple'), (7, 'Red')");
    }

    CQuestion& Import(CQuestion& question, const CString& query, const CString& connectionEnd = {})
    {
        question.SetTypeImportation(ImportType::Database);
        question.SetBaseImportation(m_database.ConnectionText() + connectionEnd);
        question.SetChaineImportation(query);
        return question;
    }

    void QueryRouting(const CString& query, const CString& connectionEnd = {})
    {
        CFiltre& routing = survey.Routing(RoutingType::Query, q);
        routing.SetValueIfTrue(m_database.ConnectionText() + connectionEnd);
        routing.SetValueIfFalse(query);
    }

    SurveyBuilder survey;
    CQuestion& q = survey.Open(u"Q");
};
INSTANTIATE_TEST_SUITE_P(On, OutsideDatabase, EachEngine(), EngineName);

TEST_P(OutsideDatabase, TakesAnswersOnlyAsValues)
{
    QueryRouting(u"UPDATE people SET name = '??Q?\?' WHERE id = 1");
    QueryRouting(u"DELETE FROM people WHERE id IN (??Q?\?)");
    LoggingInterview interview(survey.Prepare());

    EXPECT_FALSE(interview.Submit(u"0) OR ('a'='a"));
    EXPECT_EQ(Query(u"SELECT name FROM people ORDER BY id"), u"0) OR ('a'='a;Purple;Red");
    EXPECT_TRUE(interview.GetLastError().StartsWith(u"Error while executing query \"DELETE FROM people"));
    EXPECT_TRUE(interview.GetLastError().Contains(u"\" for question 'Q': "));
    EXPECT_EQ(interview.GetErrors().at(0).kind, LoggingInterview::ErrorKind::StartQuery);

    EXPECT_TRUE(interview.Submit(u"2, 7"));
    interview.SetExecQuery(false);
    EXPECT_FALSE(interview.Submit(u"1"));
    EXPECT_EQ(Query(u"SELECT name FROM people"), u"2, 7");
}

TEST_P(OutsideDatabase, ReadsTheAuthorsCommentsNamesAndQuotesAsTheEngineDoes)
{
    const bool isSqlite = GetParam() == DatabaseEngine::Sqlite;
    const CString attack = u"1; DELETE FROM people";
    const struct {
        CString query;
        bool isRefused;
    } cases[] = {
        {u"SELECT id FROM people -- the respondent's row\nWHERE id=??Q??", true},
        {u"SELECT id AS \"it's\" FROM people WHERE id=??Q??", true},
        {u"SELECT id FROM people /* it's */ WHERE id=??Q??", true},
        {isSqlite ? u"SELECT id AS [it's] FROM people WHERE id=??Q??" : u"SELECT $$it's$$ FROM people WHERE id=??Q??",
         true},
        {isSqlite ? u"SELECT id FROM people WHERE name = 'a\\' OR id=??Q??"
                  : u"SELECT id FROM people WHERE name = E'a\\'' OR id=??Q??",
         true},
        {isSqlite ? u"SELECT id, $a(') FROM people WHERE id=??Q??"
                  : u"SELECT id FROM people /* /* it's */ */ WHERE id=??Q??",
         true},
        {u"SELECT id FROM people WHERE name = '-- ??Q?? /*'", false},
        {isSqlite ? u"SELECT id FROM people WHERE name = '??Q?\?'" : u"SELECT id FROM people WHERE name = E'??Q?\?'",
         false},
    };
    for (const CString& answer : {attack, CString(u"\\'; DELETE FROM people; --")}) {
        for (const auto& row : cases) {
            SurveyBuilder built;
            CQuestion& asked = built.Open(u"Q");
            CFiltre& routing = built.Routing(RoutingType::Query, asked);
            routing.SetValueIfTrue(m_database.ConnectionText());
            routing.SetValueIfFalse(row.query);
            Import(built.Open(u"Imported"), row.query);
            LoggingInterview interview(built.Prepare());
            const bool refused = row.isRefused;

            EXPECT_EQ(interview.Submit(answer), !refused) << row.query << interview.GetLastError();
            EXPECT_EQ(interview.GetLastError().Contains(u"A value inserted"), refused) << row.query;
            EXPECT_EQ(interview.DoODBCImport(1), !refused) << row.query << interview.GetLastError();
            EXPECT_EQ(interview.log.Contains(u"Error: A value inserted"), refused) << row.query;
            EXPECT_EQ(Query(u"SELECT COUNT(*) FROM people"), u"3") << row.query << " " << answer;
        }
    }
}

TEST_P(OutsideDatabase, KeepsAnAnswerInsideEachFormOfLiteralAsTheConnectionReadsIt)
{
    const bool isSqlite = GetParam() == DatabaseEngine::Sqlite;
    const CString answer = u"\\'; DELETE FROM people; --";
    // On PostgreSQL a backslash escapes in every text while standard_conforming_strings is off, which the database,
    // the login or the connection text may set; a statement that sets it changes only the texts sent after it.
    const CString offForTheDatabase = u"DO $$ BEGIN EXECUTE format('ALTER DATABASE %I SET standard_conforming_strings "
                                      u"= %s', current_database(), 'off'); END $$";
    struct Case {
        CString connectionEnd;
        bool isOffForTheDatabase;
        CString query;
        CString value;  ///< Empty where the answer is refused.
    };
    const Case postgreSql[] = {
        {{}, true, u"SELECT 'a ??Q?\?' FROM people WHERE id = 7", u"a " + answer},
        {u"ConnSettings={SET standard_conforming_strings=off};", false, u"SELECT 'a ??Q?\?' FROM people WHERE id = 7",
         u"a " + answer},
        {{}, false, u"SET standard_conforming_strings = off; SELECT '??Q?\?' FROM people WHERE id = 7", answer},
        {{}, false, u"SELECT E'a'\n'??Q?\?' FROM people WHERE id = 7", u"a" + answer},
        {{}, true, u"SELECT N'??Q?\?' FROM people WHERE id = 7", answer},
        {{}, false, u"SELECT X'??Q?\?' = X'00' FROM people WHERE id = 7", {}},
        {{}, false, u"SELECT B'??Q?\?' = B'0' FROM people WHERE id = 7", {}},
    };
    const Case sqlite[] = {
        {{}, false, u"SELECT X'??Q?\?' = X'00' FROM people WHERE id = 7", {}},
        {{}, false, u"SELECT x'00??Q?\?' AS c FROM people WHERE id = 7", {}},
    };
    for (const Case& row : isSqlite ? std::span<const Case>(sqlite) : std::span<const Case>(postgreSql)) {
        if (row.isOffForTheDatabase)
            m_connection->ExecuteNative(offForTheDatabase);
        SurveyBuilder built;
        built.Open(u"Q");
        Import(built.Open(u"Imported"), row.query, row.connectionEnd);
        LoggingInterview interview(built.Prepare());
        StoreAnswer(interview, 0, answer);
        EXPECT_EQ(interview.DoODBCImport(1), !row.value.IsEmpty()) << row.query << interview.GetLastError();
        EXPECT_EQ(interview.Value(1), row.value) << row.query;
        EXPECT_EQ(interview.log.Contains(u"Error: A value inserted"), row.value.IsEmpty()) << row.query;
        if (row.isOffForTheDatabase)
            m_connection->ExecuteNative(u"DO $$ BEGIN EXECUTE format('ALTER DATABASE %I RESET "
                                        u"standard_conforming_strings', current_database()); END $$");
        EXPECT_EQ(Query(u"SELECT COUNT(*) FROM people"), u"3") << row.query;
    }
}

TEST_P(OutsideDatabase, FindsAQuoteInsideALiteralAndRefusesAnythingButNumbersOutsideOne)
{
    m_connection->ExecuteNative(u"INSERT INTO people VALUES (9, 'O''Neil')");
    Import(survey.Open(u"Quoted"), u"SELECT id FROM people WHERE name = '??Q?\?'")
        .SetBaseImportation(m_database.ConnectionText() + u"PWD=sesame;");
    Import(survey.Open(u"Bare"), u"SELECT name FROM people WHERE id = ??Q??");
    survey.Prepare();
    const struct {
        const char16_t* answer;
        const char16_t* quoted;
        const char16_t* bare;
    } cases[] = {
        {u"O'Neil", u"9", nullptr},
        {u"1 OR 1=1", u"", nullptr},
        {u"7", u"", u"Red"},
        {u"Red", u"7", nullptr},
    };
    for (const auto& row : cases) {
        const CString answer = row.answer;
        LoggingInterview interview(survey.Get());
        StoreAnswer(interview, 0, answer);
        EXPECT_TRUE(interview.DoODBCImport(1)) << interview.GetLastError();
        EXPECT_EQ(interview.Value(1), row.quoted) << answer;
        EXPECT_EQ(interview.DoODBCImport(2), row.bare != nullptr) << answer;
        EXPECT_EQ(interview.Value(2), row.bare ? row.bare : u"") << answer;

        LoggingInterview read(survey.Get());
        EXPECT_FALSE(Holds(SaveAndRead(interview, read), u"sesame"));
    }
}

TEST_P(OutsideDatabase, TakesNoConnectionItemsFromAnswers)
{
    QueryRouting(u"SELECT 1", u"APP=??Q??;");
    Import(survey.Open(u"Name"), u"SELECT 1").SetBaseImportation(m_database.ConnectionText() + u"APP=!!Q.Value!!;");
    for (const CString answer : {u"plain", u"a;b", u"a=b", u"{", u"'", u"\"", u"a/b", u"a\\b", u"a..b"}) {
        LoggingInterview interview(survey.Prepare());
        EXPECT_EQ(interview.Submit(answer), answer == u"plain") << answer;
        EXPECT_EQ(interview.DoODBCImport(1), answer == u"plain") << answer;
    }
}

TEST_P(OutsideDatabase, FillsEachKindOfQuestion)
{
    const CString names = u"SELECT name FROM people ORDER BY id";
    const CString ids = u"SELECT id FROM people ORDER BY id DESC";
    Import(survey.Multiple(u"Captions", {u"Red", u"Blue"}), names);
    Import(survey.Single(u"FromTheSameRecord", {u"Red", u"Blue"}), names);
    Import(survey.Multiple(u"Positions", {u"a", u"b"}), ids).SetClosedImportationType(ClosedImportType::ByPosition);
    CQuestion& coded = Import(survey.Single(u"Codes", {u"a", u"b"}), ids);
    coded.SetClosedImportationType(ClosedImportType::ByEntryCode);
    coded.GetAdrModalite(1)->SetEntryCode(u"007");
    Import(survey.Numeric(u"Number"), ids).SetInvisibleWhenImported(true);
    Import(survey.Numeric(u"NoNumber"), names);
    Import(survey.Open(u"Table"), u"SELECT id, name FROM people WHERE id < 7 ORDER BY id").SetTableau(true);
    Import(survey.Date(u"Day"), u"SELECT '2023-03-15'");
    Import(survey.Date(u"Serial"), u"SELECT 45000.5");

    InterviewWalker walk(survey.Prepare());
    walk.Next();
    walk.Store(u"Q", u"x");
    while (!walk.Next().IsEmpty()) {
    }
    CStringArray answers;
    for (int position = 1; position < walk->GetNbreReponse(); ++position)
        answers.push_back(walk->GetReponse(position).GetReponse());
    EXPECT_EQ(answers, (CStringArray{u"2;1", u"4", u"6;5", u"8", u"7", u"", u"1|blue|2|Purple", u"45000", u"45000.5"}));
    EXPECT_FALSE(walk.Entry(u"Number").EstVisible());
}

TEST_P(OutsideDatabase, ReadsNoRowThatItCannotUse)
{
    // Each row after the first fails when the engine comes to it. PostgreSQL's driver makes the whole result at once
    // unless it is asked to fetch rows one at a time. Each question has a text of its own, since the same texts would
    // share the values read.
    const bool isSqlite = GetParam() == DatabaseEngine::Sqlite;
    const CString rowByRow = isSqlite ? u"" : u"UseDeclareFetch=1;Fetch=1;";
    const auto laterRowsFail = [&](const char16_t* name) {
        const CString failure = isSqlite ? u"json(name)" : u"CAST(CAST(name AS INT) AS VARCHAR)";
        return Formatted(u"SELECT CASE WHEN id = 1 THEN name ELSE %s END AS %s FROM people", failure, name);
    };
    QueryRouting(laterRowsFail(u"routing"), rowByRow);
    CQuestion& single = Import(survey.Single(u"Single", {u"Red", u"Blue"}), laterRowsFail(u"single"), rowByRow);
    Import(survey.Open(u"Open"), laterRowsFail(u"open"), rowByRow);
    Import(survey.Multiple(u"Multiple", {u"Red", u"Blue"}), laterRowsFail(u"multiple"), rowByRow);
    Import(survey.Open(u"Table"), laterRowsFail(u"tabled"), rowByRow).SetTableau(true);
    LoggingInterview interview(survey.Prepare());

    EXPECT_TRUE(interview.Submit(u"x")) << interview.GetLastError();
    const struct {
        int position;
        CString answer;
    } cases[] = {
        {1, Formatted(u"%d", single.GetAdrModalite(1)->GetCode())},
        {2, u"blue"},
        {3, u""},
        {4, u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(interview.DoODBCImport(c.position), !c.answer.IsEmpty()) << c.position << interview.GetLastError();
        EXPECT_EQ(interview.Value(c.position), c.answer) << c.position;
    }
}

TEST_P(OutsideDatabase, IsAskedAgainOnlyAfterAFailureAndKeepsItsPassword)
{
    Import(survey.Open(u"Name"), u"SELECT name FROM later")
        .SetBaseImportation(m_database.ConnectionText() + u"PWD=sesame;");
    LoggingInterview interview(survey.Prepare());
    EXPECT_FALSE(interview.DoODBCImport(1));
    EXPECT_EQ(interview.GetReponse(1).GetTypeReponse(), EntryState::AskAgain);
    EXPECT_EQ(interview.log, u"Intvw 1 - ODBC Import for response 1: \r\nError: " + interview.GetLastError());
    EXPECT_EQ(interview.GetErrors().at(0).kind, LoggingInterview::ErrorKind::Import);

    m_connection->ExecuteNative(u"CREATE TABLE later AS SELECT name FROM people WHERE id = 7");
    EXPECT_TRUE(interview.DoODBCImport(1));
    EXPECT_TRUE(interview.log.EndsWith(u"PWD=*****;\r\nQuery: SELECT name FROM later\r\nValues: Red"));
    CString calls = interview.GetExternalCallsAsJson();
    EXPECT_FALSE(calls.Contains(u"sesame"));

    m_connection->ExecuteNative(u"DROP TABLE later");
    EXPECT_TRUE(interview.DoODBCImport(1));
    calls.Replace(u"*****", u"sesame");
    interview.SetExternalCallsFromJson(calls);
    EXPECT_TRUE(interview.DoODBCImport(1));
    EXPECT_EQ(interview.Value(1), u"Red");
}

TEST(ProgramRoutings, KeepAnAnswerInsideOneArgumentAndOneFolder)
{
    const TemporaryFolder folder;
    const CString script =
        folder.Write(u"bin/tool", "#!/bin/sh\nprintf '[%s]' \"$@\" >> part && cp part a && mv a out\n");
    std::filesystem::permissions(NativePath(script), std::filesystem::perms::owner_all);

    SurveyBuilder survey;
    CQuestion& argument = survey.Open(u"Argument");
    survey.Open(u"Tool");
    survey.Open(u"Unanswered");
    CFiltre& routing = survey.Routing(RoutingType::StartProgram, argument);
    routing.SetValueIfTrue(folder.PathOf(u"bin/") + u"??Tool??");
    // An answer that is empty is an argument all the same, so that the next one keeps its place.
    routing.SetValueIfFalse(u"\"one argument\" -n=??Argument?? !!Unanswered!! last");
    LoggingInterview interview(survey.Prepare());

    StoreAnswer(interview, 1, u"../bin/tool");
    interview.Submit(u"outside");
    StoreAnswer(interview, 1, u"tool");
    interview.SetExecQuery(false);
    interview.Submit(u"forbidden");
    interview.SetExecQuery(true);
    interview.Submit(u"a b; c\" --force $(id)");

    for (int attempt = 0; attempt < 3000 && !FileExists(folder.PathOf(u"bin/out")); ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(folder.Read(u"bin/out"), "[one argument][-n=a b; c\" --force $(id)][][last]");
}

TEST(ProgramRoutings, StartNothingThatAnAnswerAloneNames)
{
    const TemporaryFolder folder;
    SurveyBuilder survey;
    CQuestion& tool = survey.Open(u"Tool");
    CFiltre& alongPath = survey.Routing(RoutingType::StartProgram, tool);
    alongPath.SetValueIfTrue(u"??Tool??");
    alongPath.SetValueIfFalse(folder.PathOf(u"made-by-path"));
    CFiltre& inFolder = survey.Routing(RoutingType::StartProgram, tool);
    inFolder.SetValueIfTrue(u"/usr/bin/??Tool??");
    inFolder.SetValueIfFalse(folder.PathOf(u"made-in-a-folder"));
    LoggingInterview interview(survey.Prepare());
    interview.Submit(u"touch");

    for (int attempt = 0; attempt < 3000 && !FileExists(folder.PathOf(u"made-in-a-folder")); ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(FileExists(folder.PathOf(u"made-in-a-folder")));
    EXPECT_FALSE(FileExists(folder.PathOf(u"made-by-path")));
}

class RecordingInterview : public LoggingInterview {
public:
    using LoggingInterview::IntegrerStartRecording;
    using LoggingInterview::LoggingInterview;

    /// Starts the recording when it was not.
    bool IsRunning(const CFiltre& start) { return !IntegrerStartRecording(0, start, nullptr); }
};

TEST(Recordings, RunUpToTheirTargetOrAStopRouting)
{
    SurveyBuilder survey;
    CQuestion& a = survey.Open(u"A");
    CQuestion& b = survey.Open(u"B");
    CQuestion& c = survey.Open(u"C");
    survey.Open(u"D");
    const auto routing = [&](RoutingType type, const CQuestion& start, const CString& name, const CQuestion* end) {
        CFiltre& made = survey.Routing(type, start, nullptr, end);
        made.SetValueIfTrue(name);
        return &made;
    };
    const CFiltre* upToB = routing(RoutingType::StartRecording, a, u"??A??", &b);
    const CFiltre* whole = routing(RoutingType::StartRecording, a, u"whole", nullptr);
    const CFiltre* latest = routing(RoutingType::StartRecording, a, u"latest", nullptr);
    routing(RoutingType::StopRecording, c, u"unknown", nullptr);

    const auto runningAfter = [&](int answers, bool resumed) {
        RecordingInterview interview(survey.Prepare());
        std::set<int> executed;
        interview.Avancer(executed, nullptr, true);
        for (int position = 0; position < answers; ++position) {
            // The first recording's name looks like a marker.
            StoreAnswer(interview, position, u"??B??");
            interview.Avancer(executed, nullptr, true);
        }
        RecordingInterview copy(survey.Get());
        copy.Copy(interview);
        copy.ReenableRecordings();
        RecordingInterview& asked = resumed ? copy : interview;
        return std::vector{asked.IsRunning(*upToB), asked.IsRunning(*whole), asked.IsRunning(*latest)};
    };
    EXPECT_EQ(runningAfter(1, false), (std::vector{true, true, true}));
    EXPECT_EQ(runningAfter(3, false), (std::vector{false, true, false}));
    EXPECT_EQ(runningAfter(3, true), (std::vector{true, true, false}));
}

}  // namespace
}  // namespace velto
