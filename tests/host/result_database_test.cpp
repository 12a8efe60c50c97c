// The finished interviews in the results database: each once, also over restarts, crashes and outages.

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "host_fixture.h"
#include "support/test_database.h"

namespace velto {
namespace {

using testing::HasSubstr;
using testing::Not;

// Goes into the Pwd part of a LateDatabase connection text. The catch-up test looks for it in the
// host's greeting and errors, where five asterisks or nothing may stand in its place.
constexpr const char* kSecret = "s3cret-Word";

/// A database that does not exist until it is created, as one that is down until it comes back. Its connection text
/// holds a password, which the host must never show.
class LateDatabase {
public:
    // Only puts the name and the connection text together; no database is touched before Create.
    // The test can therefore start a host on this text while nothing answers behind it.
    LateDatabase(DatabaseEngine engine, const TemporaryFolder& folder) : m_engine(engine)
    {
        if (engine == DatabaseEngine::Sqlite) {
            m_text = Formatted(u"Provider=SQLite;data source=%s;", folder.PathOf(u"late.db"));
        } else {
            static int count = 0;
            // The process id keeps test processes that run side by side apart, and the static
            // count keeps apart the objects of one process: the first two in process 4711 are
            // late_4711_1 and late_4711_2.
            m_name = Formatted(u"late_%d_%d", static_cast<int>(::getpid()), ++count);
            m_text = Server() + Formatted(u"Database=%s;", m_name);
        }
        m_text += FromUtf8(std::string("Pwd=") + kSecret + ";");
    }
    // A test's local object goes at the end of the test body, before TearDown stops the host, so
    // the host may still be connected. FORCE ends such sessions, without which PostgreSQL refuses
    // the drop. EXPECT_NO_THROW turns a failed drop into a test failure, where an exception
    // leaving a destructor would end the process.
    ~LateDatabase()
    {
        if (m_created && m_engine == DatabaseEngine::PostgreSql) {
            EXPECT_NO_THROW(Tell(u"DROP DATABASE " + m_name + u" WITH (FORCE)"));
        }
    }

    std::string Text() const { return ToUtf8(m_text); }

    // Brings the database up under the text that the host was already given. The flag is set last,
    // so that after a failed creation the destructor does not try to drop what was never made.
    void Create()
    {
        if (m_engine == DatabaseEngine::Sqlite)
            CADOConnection().Create(m_text);
        else
            Tell(u"CREATE DATABASE " + m_name);
        m_created = true;
    }

private:
    // Gives the connection text of the server, without a database. Callers append "Database=...;"
    // directly, so the variable's value has to end with a semicolon.
    static CString Server()
    {
        const char* text = std::getenv("VELTO_TEST_POSTGRES");
        if (!text)
            throw std::runtime_error("No PostgreSQL server: use ./run test, or tools/with-postgres.");
        return FromUtf8(text);
    }
    // Runs one statement on the server's own "postgres" database, because PostgreSQL can neither
    // create a database over a connection to it nor drop the one that the session is using.
    static void Tell(const CString& statement)
    {
        CADOConnection server;
        server.Open(Server() + u"Database=postgres;");
        server.ExecuteNative(statement);
    }

    DatabaseEngine m_engine;
    CString m_name;
    CString m_text;
    bool m_created = false;
};

/// The host of "demo" on each engine: SQLite in the file that the host makes in its data folder, PostgreSQL in a
/// database of the test's own.
class HostResults : public HostTest, public testing::WithParamInterface<DatabaseEngine> {
protected:
    // m_server belongs to this class and is destroyed before the members of the base class.
    // Without the reset here, the test's database would be dropped under a running host.
    void TearDown() override
    {
        // Before the database goes.
        host.reset();
    }

    // Has to be called before Start and before ConnectionText, since for PostgreSQL it creates the
    // database that both refer to. A second call would replace that database with an empty one, so
    // tests that restart the host keep the returned options and pass them again.
    std::vector<std::string> DatabaseOptions()
    {
        if (GetParam() == DatabaseEngine::Sqlite)
            return {};
        m_server.emplace(DatabaseEngine::PostgreSql);
        return {"--database", ToUtf8(m_server->ConnectionText())};
    }

    // Decides by m_server and not by the engine. A test on a LateDatabase leaves m_server empty
    // even for PostgreSQL, and so must give Query its own connection text.
    CString ConnectionText() const
    {
        return m_server ? m_server->ConnectionText()
                        : u"Provider=SQLite;data source=" + data.PathOf(u"results.db") + u";";
    }

    // Reads through a connection of its own, and so sees what the host has committed. As the
    // expected values show, the result is one text with commas between columns and semicolons
    // between rows: two rows of two columns read "1,0;2,0". An empty connection text means the
    // test's usual database.
    CString Query(const CString& sql, const CString& connectionText = {}) const
    {
        CADOConnection connection;
        connection.Open(connectionText.IsEmpty() ? ConnectionText() : connectionText);
        return QueryText(connection, sql);
    }

    void Execute(const CString& sql) const
    {
        CADOConnection connection;
        connection.Open(ConnectionText());
        connection.Execute(sql);
    }

    /// Answers every page of "demo" and gives the interview's number.
    int Finish(const CString& text)
    {
        // With the text "x", these posts end as the three rows of the data table that the first
        // test spells out: question 1 with the closed code 2, question 2 with the number 30 and
        // question 3 with the open text "x".
        Browser browser = NewBrowser();
        Begin(browser);
        browser.Submit({{u"U0", u"2"}});
        browser.Submit({{u"C1", u"30"}});
        const int number = NumberOf(browser);
        browser.Submit({{u"S2", text}});
        // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value and
        // cannot stand in a function that returns the number.
        EXPECT_EQ(browser.Page(), u"Thank you");
        return number;
    }

    // The host leaves this file beside the interview once the database has it; for interview 7 it
    // is Intvw7.stored. The tests use it in both ways: they wait for it to appear, and remove it
    // to imitate a crash.
    std::filesystem::path StoredMark(int number) const
    {
        return ToUtf8(data.PathOf(FromUtf8("interviews/demo/Intvw" + std::to_string(number) + ".stored")));
    }

    // Looks every 100 ms and gives up after 30 seconds by the steady clock, which a change of the
    // system time does not move. It returns false instead of failing, so that the caller can
    // assert and print the host's errors. An empty list counts as stored at once.
    bool WaitUntilStored(const std::vector<int>& numbers) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (;;) {
            if (std::all_of(numbers.begin(), numbers.end(),
                            [&](int number) { return std::filesystem::exists(StoredMark(number)); }))
                return true;
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    // Filled by DatabaseOptions for PostgreSQL only; empty, it stands for the SQLite file in the
    // data folder.
    std::optional<TestDatabase> m_server;
};
// Runs each TEST_P of this class once per engine, with the engine's name in the test's name.
INSTANTIATE_TEST_SUITE_P(On, HostResults, testing::Values(DatabaseEngine::Sqlite, DatabaseEngine::PostgreSql),
                         EngineName);

// Stores two interviews, changes their rows behind the host's back, kills it and starts it again.
// Whatever the second host wrote once more would show as a change undone.
TEST_P(HostResults, StoresEachFinishedInterviewOnceAndNotAgainAfterARestart)
{
    WriteSurvey("demo", survey);
    const std::vector<std::string> options = DatabaseOptions();
    Start(options);
    EXPECT_THAT(host->Greeting(), HasSubstr("  demo: Velto0001Interview and Velto0001Data\n"));
    // The text mixes characters outside ASCII with an apostrophe, a semicolon, a hexadecimal
    // number and a comment sign of SQL. Pasted into a statement unquoted, it would break the
    // statement or be cut at the dashes.
    const int first = Finish(u"é€中 it's; 0x41 --");
    const int second = Finish(u"second");
    // This interview stops after its first page. The next query lists two rows only, which shows
    // that an unfinished interview is not sent to the database.
    Browser unfinished = NewBrowser();
    Begin(unfinished);
    unfinished.Submit({{u"U0", u"1"}});
    ASSERT_TRUE(WaitUntilStored({first, second})) << host->Errors();

    // The seed equals the interview's number, so interviews 1 and 2 give "1,1,1,0;2,2,1,0".
    EXPECT_EQ(Query(Formatted(u"SELECT InterviewID, Seed, Completed, CallId FROM Velto0001Interview ORDER BY 1")),
              Formatted(u"%d,%d,1,0;%d,%d,1,0", first, first, second, second));
    // Each kind of answer has a column of its own and leaves the other two NULL: the code 2 in
    // ClosedData, the number 30 in NumericData and the text in OpenData.
    EXPECT_EQ(Query(Formatted(u"SELECT QuestionID, DataOrder, ClosedData, NumericData, OpenData FROM Velto0001Data "
                              u"WHERE InterviewID = %d ORDER BY 1",
                              first)),
              u"1,1,2,NULL,NULL;2,1,NULL,30,NULL;3,1,NULL,NULL,é€中 it's; 0x41 --");

    // A host that wrote an interview again would undo these changes: the first keeps its mark, and the second
    // loses it, as in a crash between the database's commit and the mark.
    Execute(u"UPDATE Velto0001Interview SET CallId = 42");
    Execute(Formatted(u"DELETE FROM Velto0001Data WHERE InterviewID = %d", first));
    std::filesystem::remove(StoredMark(second));
    // SIGKILL cannot be caught, so the host has no chance to finish or tidy up. What the next one
    // knows comes from the files and the database alone.
    host->Stop(SIGKILL);
    // A survey whose name comes first takes a new number; the others keep theirs.
    WriteSurvey("alpha", survey);
    Start(options);
    EXPECT_THAT(host->Greeting(), HasSubstr("  alpha: Velto0002Interview and Velto0002Data\n"));
    EXPECT_THAT(host->Greeting(), HasSubstr("  demo: Velto0001Interview and Velto0001Data\n"));
    const int third = Finish(u"third");
    // The interviews found at the start come before a later one.
    ASSERT_TRUE(WaitUntilStored({third})) << host->Errors();
    // The second has its mark again, while the 42 below shows that its row was left as it was: the
    // host found the interview in the database and renewed the mark only.
    EXPECT_TRUE(std::filesystem::exists(StoredMark(second)));
    EXPECT_EQ(Query(u"SELECT InterviewID, CallId FROM Velto0001Interview ORDER BY 1"),
              Formatted(u"%d,42;%d,42;%d,0", first, second, third));
    // Three rows each for the second and the third interview. The three of the first were deleted,
    // and writing it again would make the count 9.
    EXPECT_EQ(Query(u"SELECT COUNT(*) FROM Velto0001Data"), u"6");
    EXPECT_EQ(Query(u"SELECT COUNT(*) FROM Velto0002Interview"), u"0");
}

// Two interviews finish while the database does not exist, one before a kill of the host and one
// after it. Both have to arrive once the database is created, without another restart.
TEST_P(HostResults, CatchesUpOnADatabaseThatWasDownAtCompletionAlsoAfterARestart)
{
    WriteSurvey("demo", survey);
    LateDatabase late(GetParam(), data);
    const std::vector<std::string> options = {"--database", late.Text(), "--database-retry", "1"};
    Start(options);
    // The respondent sees the final page at once.
    const auto started = std::chrono::steady_clock::now();
    const int first = Finish(u"first");
    // The respondent's last page must not wait for the database. A host that tried to store the
    // interview before it answered could exceed this limit.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    // Leaves time for attempts to fail, so that the check below also covers an attempt made and
    // not just one still to come.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_FALSE(std::filesystem::exists(StoredMark(first)));

    // The first interview is now known only from its files, and the next host has to find it
    // there.
    host->Stop(SIGKILL);
    Start(options);
    const int second = Finish(u"second");
    EXPECT_THAT(host->Errors(), HasSubstr("cannot be reached"));
    // The host keeps running over this line, so the retries alone have to notice that the database
    // is there.
    late.Create();
    ASSERT_TRUE(WaitUntilStored({first, second})) << host->Errors();
    const CString connection = FromUtf8(late.Text());
    EXPECT_EQ(Query(u"SELECT InterviewID, Completed FROM Velto0001Interview ORDER BY 1", connection),
              Formatted(u"%d,1;%d,1", first, second));
    EXPECT_EQ(Query(u"SELECT InterviewID, OpenData FROM Velto0001Data WHERE QuestionID = 3 ORDER BY 1", connection),
              Formatted(u"%d,first;%d,second", first, second));
    // The greeting does show the connection text, with the password masked. Without the first
    // matcher, a greeting that left the text out would pass as well.
    EXPECT_THAT(host->Greeting(), AllOf(HasSubstr("Pwd=*****"), Not(HasSubstr(kSecret))));
    EXPECT_THAT(host->Errors(), Not(HasSubstr(kSecret)));
}

/// What respondents type that markup, scripts, entities and caption markers would change on its way.
const CString kHostileAnswers[] = {
    u"price < 100 > 50",
    u"&lt; &gt; &#60; &#62; &amp; &nbsp",
    u"<b>bold</b><img src=x onerror=\"document.title='x'\">",
    u"</textarea><script>document.title='x'</script>",
    u"??Say?\? !!1+1!! {%= 2 %} {% Write(\"x\") %}",
    u"He said \"hi\" & it's 5' 9\"",
    CString(u"a\0b", 3),
    u"\u200Fright \u202Eto\u202C left \u2067\u05D0\u2069",
};

/// A 2,000 character answer that holds every kind of character above.
CString LongAnswer()
{
    CString text;
    // One piece has 31 characters, so 65 copies make 2,015 and the cut to 2,000 falls 16
    // characters into the last copy, right after the question marks that open a caption marker.
    // The answer thus also ends in a marker that is never closed. The backslash between question
    // marks keeps compilers that know trigraphs from reading one there.
    while (text.GetLength() < 2000)
        text += u"<i a='\"'>&amp;??Say?\?!!1!!\u202E</i>";
    return text.Left(2000);
}

/// The text of the page's element of that id, as a browser shows it.
CString TextOf(const CString& page, const CString& id)
{
    // The first element with the id wins. The text "(none)" tells a missing element from one that
    // is there but empty.
    const ParsedPage parsed(page);
    for (const auto& element : parsed.Elements()) {
        if (element[u"id"] == id)
            return element.text;
    }
    return u"(none)";
}

// Sends each answer through the ways it can take: piped into a caption, shown again in its own
// field, posted back from there, piped into the final page, saved in the file and written to the
// database. It must come out of each as the text that was typed.
TEST_P(HostResults, KeepsWhatRespondentsTypeAndPipesItAsText)
{
    SurveyBuilder echo;
    echo.ScreenGroup(u"Web").GetAdrSettings()->GetAdrInternetOptions()->SetUseDefaultAll(true);
    echo.Open(u"Say");
    // The first response sets the author's own underline around the piped answer, so the page has
    // to keep the markup of the survey while it shows the answer's as text.
    CQuestion& check = echo.Single(u"Check", {u"<u>??Say?\?</u>", u"No"});
    check.SetLongCaption(SurveyBuilder::kEnglish, u"<p id=\"echo\">??Say?\?</p>");
    echo.Get().GetInternetOptions().SetFinalPage(u"<p id=\"final\">??Say?\?</p>");
    WriteSurvey("demo", echo);
    Start(DatabaseOptions());

    struct Shown {
        int number = 0;
        CString piped;
        CString asked;  ///< The page of the question again, after a step back.
        CString field;  ///< Its value there, which the browser sends once more.
        CString last;
    };
    const auto answer = [&](const CString& text) {
        Browser browser = NewBrowser();
        Begin(browser);
        Shown shown{.number = NumberOf(browser)};
        browser.Submit({{u"S0", text}});
        shown.piped = browser.Page();
        // The step back makes the host write the answer into the text field, and the empty Submit
        // below posts that field as the browser read it. An answer escaped once too often or too
        // little would change on this second round and show in the final page.
        browser.Submit({{u"Previous", u"1"}});
        shown.asked = browser.Page();
        shown.field = browser.Field(u"S0");
        browser.Submit();
        browser.Submit({{u"U1", u"2"}});
        shown.last = browser.Page();
        return shown;
    };

    // The pages of a plain word are the measure for the others. The two asserts make sure that the
    // word is really piped; otherwise the equal outlines further down would prove nothing.
    const Shown harmless = answer(u"harmless");
    ASSERT_EQ(TextOf(harmless.piped, u"echo"), u"harmless");
    ASSERT_EQ(TextOf(harmless.last, u"final"), u"harmless");
    std::vector<CString> answers(std::begin(kHostileAnswers), std::end(kHostileAnswers));
    answers.push_back(LongAnswer());
    std::map<int, CString> typed;
    for (const CString& text : answers) {
        SCOPED_TRACE(ToUtf8(text.Left(60)));
        const Shown shown = answer(text);
        typed[shown.number] = text;
        // An answer whose tags came alive would add elements to the page, and the outline would
        // differ from that of the plain word.
        EXPECT_EQ(ParsedPage(shown.piped).Outline(), ParsedPage(harmless.piped).Outline());
        EXPECT_EQ(ParsedPage(shown.asked).Outline(), ParsedPage(harmless.asked).Outline());
        EXPECT_EQ(ParsedPage(shown.last).Outline(), ParsedPage(harmless.last).Outline());
        EXPECT_EQ(TextOf(shown.piped, u"echo"), text);
        EXPECT_EQ(shown.field, text);
        EXPECT_EQ(TextOf(shown.last, u"final"), text);
    }

    std::vector<int> numbers;
    for (const auto& entry : typed)
        numbers.push_back(entry.first);
    ASSERT_TRUE(WaitUntilStored(numbers)) << host->Errors();
    // The host is stopped before its interview files are read, so that nothing writes to them
    // meanwhile.
    host->Stop(SIGTERM);
    for (const auto& [stored, text] : typed) {
        SCOPED_TRACE(ToUtf8(text.Left(60)));
        EXPECT_EQ(SavedInterview(echo, "demo", stored)->GetReponse(0).GetReponse(), text);
        // PostgreSQL keeps no NUL in a text.
        CString kept = text;
        // The length has to be given for the text of one NUL, since a plain literal would end
        // before it and give an empty text. With the replacement, the answer of a, NUL and b is
        // expected as three characters with U+FFFD in the middle.
        if (GetParam() == DatabaseEngine::PostgreSql)
            kept.Replace(CString(u"\0", 1), u"\uFFFD");
        EXPECT_EQ(
            Query(Formatted(u"SELECT OpenData FROM Velto0001Data WHERE InterviewID = %d AND QuestionID = 1", stored)),
            kept);
    }
}

/// The width of the column of the typed "other" texts; the interview file keeps them whole.
constexpr int kLongestOtherText = 255;

/// The answers that do not come from a text question: an "other" text typed beside a list of brands, and a
/// parameter of the start address.
TEST_P(HostResults, KeepsTypedOtherTextsAndStartParametersAsTyped)
{
    SurveyBuilder brands;
    brands.ScreenGroup(u"Web").GetAdrSettings()->GetAdrInternetOptions()->SetUseDefaultAll(true);
    // From takes its answer from the address and is not shown, so the first page asks for Brand.
    // It still occupies position 0, which is why Brand is posted as U1 and O1, and Check as U2.
    CQuestion& from = brands.Open(u"From");
    from.SetTypeImportation(ImportType::WebParameter);
    from.SetChaineImportation(u"from");
    from.SetInvisibleWhenImported(true);
    CQuestion& brand = brands.Single(u"Brand", {u"Known"});
    // Makes the question semi-open: beside "Known" a respondent can choose "other" and type a
    // text, for which the screen gets a field of its own in the next line.
    brand.SetSemiOuverte(true);
    SurveyBuilder::Element(brands.Screen({&brand}), ScreenElementType::SemiOpen, &brand);
    CQuestion& check = brands.Single(u"Check", {u"Yes", u"No"});
    check.SetLongCaption(SurveyBuilder::kEnglish, u"<p id=\"from\">??From?\?</p><p id=\"brand\">??Brand?\?</p>");
    brands.Get().GetInternetOptions().SetFinalPage(u"Thank you");
    WriteSurvey("demo", brands);
    Start(DatabaseOptions());

    struct Shown {
        int number = 0;
        CString piped;
        CString typedAgain;  ///< The "other" field after a step back, which the browser sends once more.
    };
    const auto answer = [&](const CString& text) {
        Browser browser = NewBrowser();
        // A field without a name is encoded as an equals sign and its value. Cutting the first
        // character leaves the encoded value alone, to follow "&from=".
        Begin(browser, "demo", "&from=" + EncodeFields({{u"", text}}).substr(1));
        Shown shown{.number = NumberOf(browser)};
        browser.Submit({{u"U1", IntegerText(kSemiOpenCode)}, {u"O1", text}});
        shown.piped = browser.Page();
        browser.Submit({{u"Previous", u"1"}});
        shown.typedAgain = browser.Field(u"O1");
        // O1 is not given here, so the browser sends the text that the page put into the field.
        // The check of the stored answer then covers this second posting too.
        browser.Submit({{u"U1", IntegerText(kSemiOpenCode)}});
        browser.Submit({{u"U2", IntegerText(ResponseId(check, 1))}});
        EXPECT_EQ(browser.Page(), u"Thank you");
        return shown;
    };

    const Shown harmless = answer(u"harmless");
    ASSERT_EQ(TextOf(harmless.piped, u"from"), u"harmless");
    ASSERT_EQ(TextOf(harmless.piped, u"brand"), u"harmless");
    std::vector<CString> answers(std::begin(kHostileAnswers), std::end(kHostileAnswers));
    answers.push_back(LongAnswer());
    std::map<int, CString> typed;
    for (const CString& text : answers) {
        SCOPED_TRACE(ToUtf8(text.Left(60)));
        const Shown shown = answer(text);
        typed[shown.number] = text;
        EXPECT_EQ(ParsedPage(shown.piped).Outline(), ParsedPage(harmless.piped).Outline());
        EXPECT_EQ(TextOf(shown.piped, u"from"), text);
        EXPECT_EQ(TextOf(shown.piped, u"brand"), text);
        EXPECT_EQ(shown.typedAgain, text);
    }

    std::vector<int> numbers;
    for (const auto& entry : typed)
        numbers.push_back(entry.first);
    ASSERT_TRUE(WaitUntilStored(numbers)) << host->Errors();
    host->Stop(SIGTERM);
    for (const auto& [stored, text] : typed) {
        SCOPED_TRACE(ToUtf8(text.Left(60)));
        const std::unique_ptr<CMasqueSaisie> saved = SavedInterview(brands, "demo", stored);
        // The file holds both texts in full, the NUL and all 2,000 characters of the long answer
        // included; the limits of the database are applied to the expected value only after this.
        EXPECT_EQ(saved->GetReponse(0).GetReponse(), text);
        EXPECT_EQ(saved->DonnerReponseClair(1), text);
        CString kept = text;
        if (GetParam() == DatabaseEngine::PostgreSql)
            kept.Replace(CString(u"\0", 1), u"\uFFFD");
        EXPECT_EQ(
            Query(Formatted(u"SELECT OpenData FROM Velto0001Data WHERE InterviewID = %d AND QuestionID = 1", stored)),
            kept);
        // The typed text lies in a table of its own. The data row points to it with a negative
        // code, so a ClosedData of -3 belongs to the row with the SemiOpenID 3 of the same
        // question.
        EXPECT_EQ(Query(Formatted(u"SELECT s.Caption FROM Velto0001SemiOpen s JOIN Velto0001Data d "
                                  u"ON d.QuestionID = s.QuestionID AND -d.ClosedData = s.SemiOpenID "
                                  u"WHERE d.InterviewID = %d AND d.QuestionID = 2",
                                  stored)),
                  kept.Left(kLongestOtherText));
    }
}

// Interviews that wait together for the database are written under one commit; one that the database refuses takes
// back only its own rows, on either engine, and the others are stored and marked. While the table "Hold" has a row,
// the database refuses every interview, so that those that finish meanwhile wait together for the next attempt.
TEST_P(HostResults, StoresTheOthersOfTheInterviewsWaitingTogetherWhenTheDatabaseRefusesOne)
{
    WriteSurvey("demo", survey);
    std::vector<std::string> options = DatabaseOptions();
    options.insert(options.end(), {"--database-retry", "1"});
    Start(options);
    // This first run leaves the tables behind, on which the trigger can then be set. The host is
    // stopped while the test changes the database.
    const int before = Finish(u"before");
    ASSERT_TRUE(WaitUntilStored({before})) << host->Errors();
    host->Stop(SIGKILL);
    Execute(u"CREATE TABLE Hold (Id INTEGER)");
    Execute(u"INSERT INTO Hold VALUES (1)");
    {
        CADOConnection connection;
        connection.Open(ConnectionText());
        // The two engines write triggers differently: SQLite holds the condition and the refusal
        // in the trigger itself, while PostgreSQL needs a function that the trigger calls. Both
        // fire on the data table. An interview row written before the refusal would therefore show
        // in the list below if it were not taken back.
        if (GetParam() == DatabaseEngine::Sqlite) {
            connection.ExecuteNative(
                u"CREATE TRIGGER Refuse BEFORE INSERT ON Velto0001Data WHEN NEW.OpenData = 'refused' OR "
                u"EXISTS (SELECT 1 FROM Hold) BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
        } else {
            connection.ExecuteNative(
                u"CREATE FUNCTION Refuse() RETURNS trigger AS $$ BEGIN IF NEW.OpenData = 'refused' OR EXISTS "
                u"(SELECT 1 FROM Hold) THEN RAISE EXCEPTION 'refused by the test'; END IF; RETURN NEW; END $$ "
                u"LANGUAGE plpgsql");
            connection.ExecuteNative(
                u"CREATE TRIGGER Refuse BEFORE INSERT ON Velto0001Data FOR EACH ROW EXECUTE FUNCTION Refuse()");
        }
    }

    Start(options);
    const int first = Finish(u"first");
    const int refused = Finish(u"refused");
    const int third = Finish(u"third");
    // Each has been refused once, and waits for the next attempt with the others.
    const std::vector<int> waiting = {first, refused, third};
    // Looks up to 300 times with 20 ms between, about 6 seconds. Running out of turns fails
    // nothing here; the checks that follow decide.
    for (int wait = 0; wait < 300; ++wait) {
        const std::string errors = host->Errors();
        if (std::all_of(waiting.begin(), waiting.end(), [&](int number) {
                // The words on both sides of the number keep interview 1 from being found in a
                // message about interview 12.
                return errors.find("Interview " + std::to_string(number) + " of demo cannot be stored") !=
                       std::string::npos;
            }))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // From here on the trigger refuses only the interview whose text is "refused".
    Execute(u"DELETE FROM Hold");
    ASSERT_TRUE(WaitUntilStored({first, third})) << host->Errors();
    // The other two are stored by now, so a host that marked the whole group after the commit
    // would have marked this one as well.
    EXPECT_FALSE(std::filesystem::exists(StoredMark(refused)));
    EXPECT_THAT(host->Errors(), HasSubstr("Interview " + std::to_string(refused) + " of demo cannot be stored"));
    EXPECT_EQ(Query(u"SELECT InterviewID FROM Velto0001Interview ORDER BY 1"),
              Formatted(u"%d;%d;%d", before, first, third));

    {
        CADOConnection connection;
        connection.Open(ConnectionText());
        // PostgreSQL wants the table named when a trigger is dropped, and SQLite does not accept
        // it.
        connection.ExecuteNative(u"DROP TRIGGER Refuse" +
                                 CString(GetParam() == DatabaseEngine::Sqlite ? u"" : u" ON Velto0001Data"));
    }
    // The host was not restarted: a refused interview stays in its queue and is stored as soon as
    // the database takes it.
    ASSERT_TRUE(WaitUntilStored({refused})) << host->Errors();
    EXPECT_EQ(Query(u"SELECT InterviewID, OpenData FROM Velto0001Data WHERE QuestionID = 3 ORDER BY 1"),
              Formatted(u"%d,before;%d,first;%d,refused;%d,third", before, first, refused, third));
}

TEST_P(HostResults, OpensAgainAConnectionThatTheServerHasDropped)
{
    if (GetParam() == DatabaseEngine::Sqlite)
        GTEST_SKIP() << "a file cannot drop its connection";
    WriteSurvey("demo", survey);
    std::vector<std::string> options = DatabaseOptions();
    options.insert(options.end(), {"--database-retry", "3"});
    Start(options);
    const int first = Finish(u"first");
    ASSERT_TRUE(WaitUntilStored({first})) << host->Errors();

    // Ends the sessions of this database other than the one that runs the query, the host's among
    // them. The 5000 makes the server wait up to that many milliseconds for each to be gone, so
    // that the host cannot still use the old session for the next interview.
    Execute(u"SELECT pg_terminate_backend(pid, 5000) FROM pg_stat_activity "
            u"WHERE datname = current_database() AND pid <> pg_backend_pid()");
    // The respondent still reaches the last page, although the host's connection is dead by now.
    const int second = Finish(u"second");
    // The first attempt finds the connection dropped, and the next waits for the retry.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_FALSE(std::filesystem::exists(StoredMark(second)));
    ASSERT_TRUE(WaitUntilStored({second})) << host->Errors();
    EXPECT_EQ(Query(u"SELECT InterviewID, OpenData FROM Velto0001Data WHERE QuestionID = 3 ORDER BY 1"),
              Formatted(u"%d,first;%d,second", first, second));
    EXPECT_THAT(host->Errors(), HasSubstr("The results database is lost"));
}

}  // namespace
}  // namespace velto
