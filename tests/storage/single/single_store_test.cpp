/*
 * Tests the store that keeps each answer as a row of one data table, on each engine. Most tests
 * build a survey, make its tables, write an interview through a walker, and compare what is read
 * back with what was written, both as text. Around that stand three larger themes: writes that
 * fail or are rolled back must leave the database and the objects in memory as they were, values
 * under two keys must not be lost by a store that cannot open them, and conversions between clear
 * and encrypted rows must keep every value. Many queries name tables and question codes outright,
 * so they depend on the survey id and on the order in which questions are built.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <set>
#include <thread>

#include "platform/database/sql_dialect.h"
#include "platform/encoding.h"
#include "platform/file.h"
#include "storage/single/answer_writer.h"
#include "storage/single/db_structure_single.h"
#include "support/failing_writes.h"
#include "support/interview_walker.h"
#include "support/object_state.h"
#include "support/printers.h"
#include "support/survey_builder.h"
#include "support/test_database.h"

namespace velto {
namespace {

// The id becomes part of the table names, padded to four digits. The queries below spell out
// Velto0012, so the two must change together.
constexpr int32_t kSurveyId = 12;
// Quotes, a semicolon, a comment mark, a question mark, brackets, a backslash, a line end and
// characters outside ASCII: each would do harm if the text were taken for part of a statement
// instead of a value.
const CString kAwkwardText = u"it's; 0x41 N'é' -- \\ ? [x] \"中\"\r\n";

// The same byte gives an equal key, so two stores can be given the same key without sharing the
// object, and Key(9) serves as a wrong one. The size matters: further down, keys of 0, 16, 31 and
// 33 bytes are refused.
std::shared_ptr<CEncryptionKey> Key(uint8_t byte)
{
    return std::make_shared<CEncryptionKey>(CByteArray(32, byte), CEncryptionKey::NoPEM);
}

/// "Name=answer " for each question that holds an answer, and "Name- " for one that is skipped.
CString Answers(InterviewWalker& walk)
{
    CString answers;
    for (int position = 0; position < walk->GetNbreReponse(); ++position) {
        const CReponse& entry = walk->GetReponse(position);
        // Loops and chapters are passed over, and so is a skipped entry whose source is 0 or more.
        // Both sides of a comparison go through this function, so such entries cannot make a test
        // fail, nor be checked by it.
        if (!walk->GetQuestionnaire()->GetQuestion(entry.GetNroQuestion()).IsQuestion())
            continue;
        if (entry.EstTypeReponseAvecInformation())
            answers += walk.Name(position) + u'=' + entry.GetReponse() + u' ';
        else if (entry.EstTypeReponseSautee() && entry.GetReponseSource() < 0)
            answers += walk.Name(position) + u"- ";
    }
    return answers;
}

// Holds the survey and the store under test on the connection that the base class opens for each
// engine. A test usually goes from BuildSurvey to Interview, WriteNew and StoredAnswers.
class SingleStore : public OnEachEngine {
protected:
    /// Gender, a skipped question, a multiple-choice loop inside a counter loop, and a text.
    void BuildSurvey()
    {
        // The codes follow the order of building: Gender 1, Children 2, Trips 3, Means 4, Score 5,
        // Comment 6, Last 7. Queries and triggers below use these numbers, so a question put in
        // between would shift them.
        const CQuestion& gender = m_survey.Single(u"Gender", {u"Man", u"Woman"});
        // A man is not asked about children. This gives the long interview its skipped question,
        // while interviews that begin with 2 have to answer Children next.
        m_survey.Routing(RoutingType::DoNotAsk, gender, Has(gender, {1}), &m_survey.Numeric(u"Children"));
        m_survey.BeginCounterLoop(u"Trips", 3);
        m_survey.BeginLoop(u"Means", LoopType::Preliminary, {u"Bus", u"Train", u"Car"});
        m_score = &m_survey.Numeric(u"Score");
        m_score->SetNbreDecimal(2);
        m_survey.End();
        m_survey.End();
        m_comment = &m_survey.Open(u"Comment");
        m_survey.Open(u"Last");
        m_survey.Screens();
        Verify();
    }

    // Prepares the survey before each call, so that a question added or changed since then is
    // taken into account. It can be called again in the middle of a test to complete existing
    // tables.
    void Verify() { ASSERT_TRUE(m_store.VerifyResponseStructure(m_survey.Prepare())) << LastError(); }

    std::unique_ptr<InterviewWalker> Interview(std::initializer_list<CString> answers)
    {
        // The seed of 77 is fixed and is read back in the first test. Answers are given in the
        // order in which the survey asks, and the walk then stands at the next question, so a
        // short list leaves an unfinished interview.
        auto walk = std::make_unique<InterviewWalker>(m_survey.Get(), 77);
        for (const CString& answer : answers)
            walk->Answer(answer);
        return walk;
    }

    /// A survey of Gender, Secret and an anonymous Email on a store that encrypts every value under keys 1 and 2, and
    /// an interview of it with an address, not yet written.
    std::unique_ptr<InterviewWalker> EncryptedInterviewWithAnAnonymousEmail()
    {
        m_survey.Single(u"Gender", {u"Man", u"Woman"});
        m_survey.Open(u"Secret");
        m_survey.Open(u"Email").SetAnonymity(AnonymityType::Anonymous);
        m_survey.Screens();
        // The tables are made before the keys are given and before encryption is turned on, so
        // there is nothing yet to convert.
        Verify();
        m_store.SetEncryptionKeys(Key(1), Key(2));
        m_store.SetEncryptionSettings(true, {});
        auto written = Interview({u"2", u"hidden", u"a@example.org"});
        (*written)->SetIPAddress(u"192.0.2.1");
        return written;
    }

    std::unique_ptr<InterviewWalker> LongInterview()
    {
        // A man, so Children is skipped. Two trips: the first by bus and car with the scores 1.25
        // and 2, the second by train with the score 3. Then comes the comment, and Last stays open
        // as the current question.
        return Interview({u"1", u"2", u"1;3", u"1.25", u"2", u"2", u"3", kAwkwardText});
    }

    /// The listed form is the one with the list of new typed answers and of response tables.
    bool Write(CDBStructureSingle& store, CMasqueSaisie& interview, int32_t& key, bool listed = false)
    {
        if (!listed)
            return store.WriteMasque(m_survey.Get(), interview, key, 5, 6, false, true, nullptr);
        std::vector<std::unique_ptr<CSemiOpen>> semiOpens;
        const CDWordArray tables{1};
        // Passing the survey as const goes with the form that takes the two lists. In both forms 6
        // is the interviewer that is read back as the agent.
        return store.WriteMasque(std::as_const(m_survey.Get()), interview, key, 5, 6, false, true, semiOpens, &tables);
    }
    bool Write(CDBStructureSingle& store, InterviewWalker& walk, int32_t& key, bool listed = false)
    {
        return Write(store, walk.Interview(), key, listed);
    }

    int32_t WriteNew(InterviewWalker& walk)
    {
        // A key of 0 asks the store to choose one. Writing the same walker again through this
        // method makes a further interview and does not replace the first.
        int32_t key = 0;
        EXPECT_TRUE(Write(m_store, walk, key)) << LastError();
        return key;
    }

    std::unique_ptr<InterviewWalker> Read(CDBStructureSingle& store, int32_t key)
    {
        // A new object each time, so nothing in the result can come from the interview that was
        // written.
        auto walk = std::make_unique<InterviewWalker>(m_survey.Get());
        EXPECT_TRUE(store.ReadMasque(walk->Interview(), key, true)) << testing::PrintToString(store.GetLastError());
        return walk;
    }

    CString StoredAnswers(int32_t key) { return Answers(*Read(m_store, key)); }
    std::string LastError() const { return testing::PrintToString(m_store.GetLastError()); }
    // Counts the rows that are marked as encrypted and yet hold a clear value. A row without the
    // mark counts as -1 and is left out, so a result of 0 says nothing about rows that were never
    // marked.
    CString ClearValues() const
    {
        return Query(u"SELECT COUNT(*) FROM Velto0012Data WHERE COALESCE(AnonymizationType,-1) >= 0 AND "
                     u"(ClosedData IS NOT NULL OR NumericData IS NOT NULL OR OpenData IS NOT NULL)");
    }

    SurveyBuilder m_survey;
    CQuestion* m_score = nullptr;
    CQuestion* m_comment = nullptr;
    CDBStructureSingle m_store{m_connection, kSurveyId};
};
INSTANTIATE_TEST_SUITE_P(On, SingleStore, EachEngine(), EngineName);

TEST_P(SingleStore, GivesBackAnswersSkipsPositionAndBackground)
{
    BuildSurvey();
    // The awkward comment, a skipped question and loops of two levels are all in this one
    // interview; the lines that follow add background values of several types.
    const auto written = LongInterview();
    (*written)->SetBrokerId(u"Panel", u"P-1");
    (*written)->SetLatitude(48.5);
    (*written)->SetDeviceId(u"Phone");
    (*written)->SetClickCount(9);
    (*written)->SetQuotaCategory({1, 0});
    (*written)->SetStartTime(COleDateTime(2021, 7, 1, 10, 0, 0), 120);
    int32_t key = WriteNew(*written);

    const auto read = Read(m_store, key);
    EXPECT_EQ(Answers(*read), Answers(*written));
    EXPECT_EQ(read->Current(), u"Last");
    EXPECT_EQ((*read)->GetSeed(), 77);
    EXPECT_EQ((*read)->GetAgentId(), 6);
    EXPECT_EQ((*read)->GetGUID(), (*written)->GetGUID());
    EXPECT_EQ((*read)->GetBrokerPanelId(), u"P-1");
    EXPECT_EQ((*read)->GetLatitude(), 48.5);
    EXPECT_EQ((*read)->GetDeviceId(), u"Phone");
    EXPECT_EQ((*read)->GetClickCount(), 9);
    EXPECT_EQ((*read)->GetQuotaCategory(), (CByteArray{1, 0}));
    EXPECT_EQ((*read)->GetStartTime(), (*written)->GetStartTime());
    // The two loop columns tell the three scores apart. The first is the number of the trip; the
    // second is 3, 4 or 5 for bus, train and car. So 1.25 lies under trip 1 by bus, and 3 under
    // trip 2 by train.
    EXPECT_EQ(Query(u"SELECT LoopID1, LoopID2, NumericData FROM Velto0012Data WHERE QuestionID = 5 ORDER BY 1, 2"),
              u"1,3,1.25;1,5,2;2,4,3");

    // Writing a shorter interview over the key must remove the rows that it has no answer for. One
    // row is left: question 1 with the response 2.
    const auto shorter = Interview({u"2"});
    ASSERT_TRUE(Write(m_store, *shorter, key));
    EXPECT_EQ(Query(u"SELECT QuestionID, ClosedData FROM Velto0012Data"), u"1,2");
    // A key that no interview has makes the read fail instead of giving an empty interview.
    EXPECT_FALSE(m_store.ReadMasque(read->Interview(), key + 1, true));
}

// The table cannot tell an answer that a committed page gave from a value that a page left without committing it, so
// that what it gives back is to be asked again, and no link passes it before a page gives it again.
TEST_P(SingleStore, GivesBackAnswersThatNoLinkPassesBeforeAPageGivesThemAgain)
{
    BuildSurvey();
    const auto written = LongInterview();
    (*written)->ReculerUpToExactly(0);
    const auto read = Read(m_store, WriteNew(*written));
    int given = 0;
    for (int position = 0; position < (*read)->GetNbreReponse(); ++position) {
        const CReponse& entry = (*read)->GetReponse(position);
        if (entry.GetTypeReponse() == EntryState::AskAgain) {
            ++given;
            EXPECT_TRUE(entry.IsFromUncommittedPage()) << position;
        }
    }
    // Keeps the loop above from passing with nothing checked: the interview has to give back more
    // than three such entries.
    EXPECT_GT(given, 3);
    // The interview therefore starts again from its first entry, although all its answers are
    // there.
    EXPECT_EQ((*read)->GetFirstEntryToAsk(), 0);
}

TEST_P(SingleStore, KeepsTableAndIterationLoopsAndSemiOpenTexts)
{
    // Three kinds of storage in one survey: several responses with a typed one among them, a table
    // loop over dates, and an iteration loop in which the respondent chooses the order.
    CQuestion& drink = m_survey.Multiple(u"Drink", {u"Tea", u"Milk"});
    drink.SetSemiOuverte(true);
    m_survey.BeginLoop(u"Days", LoopType::Table, {u"Mon", u"Tue"});
    m_survey.Date(u"When");
    m_survey.End();
    m_survey.BeginLoop(u"Shops", LoopType::Iteration, {u"A", u"B"});
    m_survey.Numeric(u"Spent");
    m_survey.End();
    Verify();
    // After the two dates the second shop is taken first, with 10, and then the first with 20, so
    // the order of the passes differs from that of the list.
    const auto written = Interview({u"1", u"01/02/2021", u"03/04/2021", u"2", u"10", u"1", u"20"});
    bool changed = false;
    written->Entry(u"Drink").SetReponseAModalite(std::vector<int32_t>{1, (*written)->AddSemiOpen(&drink, u"Mate")},
                                                 changed);

    const int32_t key = WriteNew(*written);
    const CString stored = StoredAnswers(key);
    EXPECT_EQ(stored, Answers(*written));
    // The write has given the typed text a row of its own and made it known to the question.
    ASSERT_EQ(drink.GetSemiOpenCount(), 1);

    // A typed answer that cannot be stored stops the write before anything is changed.
    m_connection->ExecuteNative(u"DROP TABLE Velto0012SemiOpen");
    written->Entry(u"Drink").SetReponseAModalite(std::vector<int32_t>{(*written)->AddSemiOpen(&drink, u"Yerba")},
                                                 changed);
    // Taken before the failing write. The comparison after it shows that the codes in memory were
    // not changed halfway, and the last line shows that the stored rows were not either.
    const CString typed = Answers(*written);
    int32_t sameKey = key;
    EXPECT_FALSE(Write(m_store, *written, sameKey));
    EXPECT_THAT(LastError(), testing::HasSubstr("SemiOpen"));
    EXPECT_EQ(Answers(*written), typed);
    EXPECT_EQ(StoredAnswers(key), stored);
}

TEST_P(SingleStore, StoresEveryTextThatARespondentOrAStartAddressGives)
{
    CQuestion& drink = m_survey.Single(u"Drink", {u"Tea"});
    drink.SetSemiOuverte(true);
    m_survey.Open(u"Remark");
    Verify();
    // Two texts that are legal in memory and awkward in a database: one with a zero character
    // inside, and one with half of a surrogate pair standing alone.
    const CString withNul(std::u16string{u'a', u'\0', u'b'});
    const CString lone(std::u16string{u'x', char16_t{0xDE00}, u'y'});
    const auto written = Interview({u"1", withNul});
    bool changed = false;
    // The emoji takes units 255 and 256, and in the broker's name units 50 and 51. A cut at a
    // fixed length would fall between its halves; what is stored ends before the pair, at 254 and
    // 49 units.
    written->Entry(u"Drink").SetReponseAModalite(
        std::vector<int32_t>{(*written)->AddSemiOpen(&drink, CString(u'x', 254) + u"😀y")}, changed);
    (*written)->SetBrokerId(CString(u'b', 49) + u"😀tail", lone);

    const auto read = Read(m_store, WriteNew(*written));
    // SQLite keeps a zero character in a text. PostgreSQL cannot hold one, so there it is replaced
    // by U+FFFD, as the lone half of a pair is on both engines.
    const bool keepsNul = GetParam() == DatabaseEngine::Sqlite;
    EXPECT_EQ(read->Entry(u"Remark").GetReponse(), keepsNul ? withNul : u"a\uFFFDb");
    EXPECT_EQ(CString((*read)->GetBroker()), CString(u'b', 49));
    EXPECT_EQ(CString((*read)->GetBrokerPanelId()), u"x\uFFFDy");
    EXPECT_EQ(Query(u"SELECT Caption FROM Velto0012SemiOpen WHERE QuestionID<>-1"), CString(u'x', 254));
}

TEST_P(SingleStore, KeepsARowOnlyForAValue)
{
    // A chapter is no answer, even one that stops the interview to show its own page.
    CQuestion& welcome = m_survey.BeginChapter(u"Welcome");
    welcome.SetArret(true);
    m_survey.Single(u"Gender", {u"Man", u"Woman"});
    m_survey.End();
    m_survey.Open(u"Last");
    m_survey.Screens();
    Verify();
    // The empty answer turns the page of the chapter. It must leave no row, so the result begins
    // with the code after the chapter's.
    const auto written = Interview({u"", u"2", u"x"});
    const int32_t key = WriteNew(*written);
    EXPECT_EQ(Query(u"SELECT QuestionID, DataOrder, ClosedData, OpenData FROM Velto0012Data ORDER BY 1"),
              Formatted(u"%d,1,2,NULL;%d,1,NULL,x", welcome.GetCodeQuestion() + 1, welcome.GetCodeQuestion() + 2));
    EXPECT_EQ(StoredAnswers(key), Answers(*written));
}

TEST_P(SingleStore, EveryRowOfGeneratedSurveysHoldsAValue)
{
    // Chapters that stop or not, nested, around questions of each kind and a counter loop, answered in full.
    std::mt19937 random(47);
    const auto chance = [&](int percent) { return std::uniform_int_distribution<int>(1, 100)(random) <= percent; };
    for (int draw = 0; draw < 24; ++draw) {
        SurveyBuilder survey;
        // The number of chapters that are still open. A chapter may close at a later item or not
        // at all, so what is left is closed after the loop; otherwise the survey would end inside
        // a chapter.
        int open = 0;
        const int items = std::uniform_int_distribution<int>(2, 9)(random);
        for (int item = 0; item < items; ++item) {
            const CString name = Formatted(u"I%d", item);
            if (chance(30)) {
                survey.BeginChapter(name).SetArret(chance(60));
                ++open;
            } else if (open > 0 && chance(25)) {
                survey.End();
                --open;
            } else if (chance(15)) {
                survey.BeginCounterLoop(name, 2);
                survey.Numeric(name + u"N");
                survey.End();
            } else if (chance(40)) {
                survey.Single(name, {u"a", u"b"});
            } else {
                chance(50) ? survey.Numeric(name) : survey.Open(name);
            }
        }
        while (open-- > 0)
            survey.End();
        survey.Screens();
        CDBStructureSingle store{m_connection, kSurveyId};
        ASSERT_TRUE(store.VerifyResponseStructure(survey.Prepare())) << LastError();

        InterviewWalker walk(survey.Get(), draw + 1);
        // Goes on until the survey has no next question. The answer follows the kind of the entry:
        // the second response for a list, a letter for a text, and 1 for the rest, which covers
        // numbers, counter loops and the pages of chapters.
        for (CString name = walk.Next(); !name.IsEmpty();) {
            const CQuestion& question = *walk->GetQuestionParNroReponse(walk->GetReponseActive());
            name = walk.Answer(question.EstAModalite() ? u"2" : question.EstOuverte() ? u"t" : u"1");
        }
        int32_t key = 0;
        ASSERT_TRUE(store.WriteMasque(survey.Get(), walk.Interview(), key, 5, 6, true, true, nullptr)) << draw;
        // A row needs a value in one of the four columns, clear or encrypted. A row with none
        // would be an entry that was stored without having an answer.
        EXPECT_EQ(Query(Formatted(u"SELECT COUNT(*) FROM Velto0012Data WHERE InterviewID=%d AND ClosedData IS NULL "
                                  u"AND NumericData IS NULL AND OpenData IS NULL AND EncryptedData IS NULL",
                                  key)),
                  u"0")
            << "draw " << draw << ": " << ToUtf8(walk.Layout());

        InterviewWalker read(survey.Get());
        ASSERT_TRUE(store.ReadMasque(read.Interview(), key, true)) << draw;
        EXPECT_EQ(Answers(read), Answers(walk)) << "draw " << draw;
    }
}

/// The rows of the interview's answers in the order of their insertion, with the type that SQLite stored for each
/// value and every bit of its numbers.
CString StoredRows(CADOConnection& connection, int32_t key)
{
    CString sql;
    for (const Row& column : connection.ExecuteNative(u"PRAGMA table_info(Velto0012Data)").rows) {
        const CString name = column[1].GetText();
        if (name != u"InterviewID")
            AppendSqlItem(sql, Formatted(u"typeof(\"%s\"),\"%s\"", name, name));
    }
    CString rows;
    for (const Row& row :
         connection
             .ExecuteNative(Formatted(u"SELECT %s FROM Velto0012Data WHERE InterviewID=%d ORDER BY rowid", sql, key))
             .rows) {
        for (const COleVariant& value : row) {
            // Doubles are written with %a, which loses no bit, where a decimal form could make two
            // different numbers look alike. Encrypted bytes are given by their count.
            char bits[64] = "NULL";
            if (value.GetType() == VT_R8 || value.GetType() == VT_R4)
                std::snprintf(bits, sizeof bits, "%a", value.GetDouble());
            else if (value.GetType() == kVariantBytes)
                std::snprintf(bits, sizeof bits, "%zu bytes", value.GetBytes().size());
            else if (!value.IsNullOrEmpty() && value.GetType() != VT_BSTR)
                std::snprintf(bits, sizeof bits, "%lld", static_cast<long long>(value.GetInteger()));
            rows += (value.GetType() == VT_BSTR ? value.GetText() : FromUtf8(bits)) + u'|';
        }
        rows += u'\n';
    }
    return rows;
}

TEST_P(SingleStore, BindsTheValuesOfEachRowAsItsStatementOnceWroteThem)
{
    // Compares rows that the store writes with bound values against rows from statements that
    // carry their values as text.
    if (GetParam() != DatabaseEngine::Sqlite)
        GTEST_SKIP() << "a server takes the statements that hold the values";
    // Generated surveys and answers: numbers of every size and count of decimals, negative and zero among them,
    // awkward texts, several responses, and loops, whose rows each statement written with its values stored in the
    // same order, of the same types, to the last bit.
    std::mt19937 random(4242);
    // Both ends are included.
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const CString texts[] = {kAwkwardText, u"'", u"''", u"N'x'", u"é中😀", u"0x41", u"?", u"-- x", u"a;b"};
    for (int draw = 0; draw < 40; ++draw) {
        SurveyBuilder survey;
        const int items = pick(2, 8);
        for (int item = 0; item < items; ++item) {
            const CString name = Formatted(u"I%d", item);
            switch (pick(0, 3)) {
            case 0: survey.Single(name, {u"a", u"b", u"c"}); break;
            case 1: survey.Multiple(name, {u"a", u"b", u"c"}); break;
            // A wide range and 15 decimals, so that large, tiny and long numbers pass the page's
            // checks and reach the database.
            case 2: survey.Numeric(name, -1e13, 1e13).SetNbreDecimal(15); break;
            default:
                survey.BeginCounterLoop(name, 3);
                survey.Numeric(name + u"N", -1e13, 1e13).SetNbreDecimal(15);
                survey.Open(name + u"T");
                survey.End();
                break;
            }
        }
        survey.Open(u"Last");
        survey.Screens();
        CDBStructureSingle store{m_connection, kSurveyId};
        ASSERT_TRUE(store.VerifyResponseStructure(survey.Prepare())) << LastError();

        InterviewWalker walk(survey.Get(), draw + 1);
        for (CString name = walk.Next(); !name.IsEmpty();) {
            const CQuestion& question = *walk->GetQuestionParNroReponse(walk->GetReponseActive());
            CString answer = texts[pick(0, std::size(texts) - 1)];
            if (question.IsLoop()) {
                answer = Formatted(u"%d", pick(1, 3));
            } else if (question.EstAModalite()) {
                answer = question.EstMultiple() && pick(0, 1) ? u"1;3" : Formatted(u"%d", pick(1, 3));
            } else if (!question.EstOuverte()) {
                const int decimals = pick(0, 15);
                // A whole number of up to twelve digits is divided by a power of ten and printed
                // with a drawn count of decimals. For example 123456 divided by 1000 and printed
                // with one decimal gives the answer 123.5. Zero and negative numbers come out of
                // the same draw.
                const int64_t whole = std::uniform_int_distribution<int64_t>(-999'999'999'999, 999'999'999'999)(random);
                char number[64];
                std::snprintf(number, sizeof number, "%.*f", decimals,
                              static_cast<double>(whole) / std::pow(10.0, pick(0, 15)));
                answer = FromUtf8(number);
            }
            name = walk.Answer(answer);
        }
        // The store takes this chosen key, from 1 to 40. The second copy goes under the key plus
        // 1000, so the two sets of rows cannot meet in the same table.
        int32_t key = draw + 1;
        ASSERT_TRUE(store.WriteMasque(survey.Get(), walk.Interview(), key, 5, 6, true, true, nullptr)) << LastError();
        std::set<int32_t> invisible;
        survey.Get().GetInvisibleRoutings(invisible);
        const int32_t written = key + 1000;
        // The same walk is turned into statements that hold the values and is run straight on the
        // connection. No interview row is made for this copy, as only the data rows are compared.
        for (const CString& batch :
             MakeAnswerBatches(u"[Velto0012Data]", written, walk.Interview(), invisible, AnswerKeys()))
            m_connection->Execute(batch);
        const CString rows = StoredRows(*m_connection, key);
        // Two empty results would be equal too, so the first must hold something.
        EXPECT_NE(rows, u"") << draw;
        EXPECT_EQ(rows, StoredRows(*m_connection, written)) << "draw " << draw << ": " << ToUtf8(walk.Layout());
    }
}

TEST_P(SingleStore, BindsTheRowsOfAListOfColumnsTooLongForOneStatementInTheOrderOfTheStatements)
{
    if (GetParam() != DatabaseEngine::Sqlite)
        GTEST_SKIP() << "a server takes the statements that hold the values";
    // More rows of numbers than one statement holds, and a row of codes between the statements that hold them.
    m_survey.Single(u"S", {u"a", u"b"});
    for (int i = 0; i < 960; ++i)
        m_survey.Numeric(Formatted(u"Q%d", i));
    Verify();
    const auto written = Interview({u"2"});
    written->Finish(u"7");
    int32_t key = 1;
    ASSERT_TRUE(Write(m_store, *written, key)) << LastError();
    std::set<int32_t> invisible;
    m_survey.Get().GetInvisibleRoutings(invisible);
    // Key 2 gets the rows of the statements and key 1 those of the store. Equal text means equal
    // order as well, since the rows are listed by their rowid.
    for (const CString& batch : MakeAnswerBatches(u"[Velto0012Data]", 2, written->Interview(), invisible, AnswerKeys()))
        m_connection->Execute(batch);
    EXPECT_EQ(StoredRows(*m_connection, 1), StoredRows(*m_connection, 2));
}

TEST_P(SingleStore, TakesAThousandRowsAndAChosenKey)
{
    // A thousand questions, all answered with 7, make a thousand rows for one interview.
    for (int i = 0; i < 1000; ++i)
        m_survey.Numeric(Formatted(u"Q%d", i));
    Verify();
    const auto written = Interview({});
    written->Finish(u"7");

    // A key other than 0 is taken as given, even though no interview has it yet. The next free key
    // follows it, which is why the seed gets 501.
    int32_t key = 500;
    ASSERT_TRUE(Write(m_store, *written, key)) << LastError();
    EXPECT_EQ(key, 500);
    EXPECT_EQ(StoredAnswers(500), Answers(*written));
    ASSERT_TRUE(m_store.WriteSeed(m_survey.Get(), 3, key));
    EXPECT_EQ(key, 501);
    ASSERT_TRUE(m_store.DeleteInterview(501, m_survey.Get()));
    // The key of the deleted interview is not given again: 501 was the highest, and the next one
    // is still 502.
    EXPECT_EQ(WriteNew(*written), 502);
}

TEST_P(SingleStore, ASeedThatFailsAfterItsRowWasAddedKeepsTheGivenKey)
{
    BuildSurvey();
    const bool isSqlite = GetParam() == DatabaseEngine::Sqlite;
    // PostgreSQL needs a function for a trigger to call, while SQLite raises the error inside the
    // trigger itself.
    if (!isSqlite) {
        m_connection->ExecuteNative(
            u"CREATE FUNCTION refuse() RETURNS trigger AS 'BEGIN RAISE EXCEPTION ''refused''; END' LANGUAGE plpgsql");
    }
    // The trigger is on updates, so the seed's row is added first and the step after it fails. The
    // added row must go, and the caller's key must still be 0, or the caller would hold a key
    // without an interview.
    m_connection->ExecuteNative(
        Formatted(u"CREATE TRIGGER fail BEFORE UPDATE ON Velto0012Interview FOR EACH ROW %s",
                  isSqlite ? u"BEGIN SELECT RAISE(ABORT,'refused'); END" : u"EXECUTE FUNCTION refuse()"));
    int32_t key = 0;
    EXPECT_FALSE(m_store.WriteSeed(m_survey.Get(), 3, key));
    EXPECT_THAT(LastError(), testing::HasSubstr("refused"));
    EXPECT_EQ(key, 0);
    EXPECT_EQ(Query(u"SELECT COUNT(*) FROM Velto0012Interview"), u"0");
}

TEST_P(SingleStore, AWriteThatFailsAtAnyStatementChangesNothing)
{
    BuildSurvey();
    const auto old = LongInterview();
    int32_t key = WriteNew(*old);
    // Differs from the stored interview in each part: a woman with 4 children, one trip by train
    // with the score 9, and a text. It gives one row for each of the questions 1 to 6, so that a
    // trigger can stop the write at each of them.
    const auto replacement = Interview({u"2", u"4", u"1", u"2", u"9", u"text"});
    const CString everything = u"SELECT InterviewID, LastSeenQuestion, CallCount FROM Velto0012Interview";
    const CString before = Query(everything);
    (*replacement)->SetCallCount(3);

    const bool isSqlite = GetParam() == DatabaseEngine::Sqlite;
    if (!isSqlite) {
        m_connection->ExecuteNative(
            u"CREATE FUNCTION refuse() RETURNS trigger AS 'BEGIN RAISE EXCEPTION ''refused''; END' LANGUAGE plpgsql");
    }
    // Stands for the host's own work in the same transaction. It must still be there after a write
    // inside that transaction has failed.
    m_connection->ExecuteNative(u"CREATE TABLE HostWork (Step INTEGER)");
    constexpr int32_t kNew = 0;
    constexpr int32_t kChosen = 900;
    // Not a key but a mark, replaced by the key of the stored interview when the case is run, as
    // that key is not known to the table of cases.
    constexpr int32_t kStored = -1;
    // Each case names the statement that fails and the key that is handed in. Conditions on the
    // question let the rows before it go in first, so that a write that is half done has to be
    // undone and not merely refused.
    const struct {
        CString event, table, condition;
        int32_t key;
    } failures[] = {
        {u"INSERT", u"Velto0012Interview", u"1=1", kNew},
        {u"INSERT", u"Velto0012Interview", u"1=1", kChosen},
        {u"UPDATE", u"Velto0012Interview", u"1=1", kNew},
        {u"UPDATE", u"Velto0012Interview", u"1=1", kChosen},
        {u"INSERT", u"Velto0012Data", u"1=1", kNew},
        {u"INSERT", u"Velto0012Data", u"1=1", kChosen},
        {u"UPDATE", u"Velto0012Interview", u"1=1", kStored},
        {u"DELETE", u"Velto0012Data", u"1=1", kStored},
        {u"INSERT", u"Velto0012Data", u"NEW.QuestionID=1", kStored},
        {u"INSERT", u"Velto0012Data", u"NEW.QuestionID=2", kStored},
        {u"INSERT", u"Velto0012Data", u"NEW.QuestionID=3", kStored},
        {u"INSERT", u"Velto0012Data", u"NEW.QuestionID=4", kStored},
        {u"INSERT", u"Velto0012Data", u"NEW.QuestionID=5", kStored},
        {u"INSERT", u"Velto0012Data", u"NEW.QuestionID=6", kStored},
    };
    int hostSteps = 0;
    for (const auto& failure : failures) {
        m_connection->ExecuteNative(Formatted(
            u"CREATE TRIGGER fail BEFORE %s ON %s FOR EACH ROW WHEN (%s) %s", failure.event, failure.table,
            failure.condition, isSqlite ? u"BEGIN SELECT RAISE(ABORT,'refused'); END" : u"EXECUTE FUNCTION refuse()"));
        // The write must also give back a transaction of the host's as it found it.
        for (const bool inHostTransaction : {false, true}) {
            SCOPED_TRACE(testing::PrintToString(failure.event + u' ' + failure.table + u' ' + failure.condition) +
                         (inHostTransaction ? " in a transaction" : ""));
            if (inHostTransaction) {
                m_connection->BeginTrans();
                m_connection->Execute(Formatted(u"INSERT INTO HostWork (Step) VALUES (%d)", ++hostSteps));
            }
            // A copy of the key is passed, and it has to come back unchanged: a failed write may
            // not leave the number of a row that was taken back.
            const int32_t given = failure.key == kStored ? key : failure.key;
            int32_t usedKey = given;
            EXPECT_FALSE(Write(m_store, *replacement, usedKey));
            EXPECT_THAT(LastError(), testing::HasSubstr("refused"));
            EXPECT_EQ(usedKey, given);
            EXPECT_EQ(Query(everything), before);
            EXPECT_EQ(StoredAnswers(key), Answers(*old));
            // The host commits after the failure. Its step must be kept, which the count of steps
            // checks at the end: 14 cases give 14 rows.
            if (inHostTransaction)
                m_connection->CommitTrans();
        }
        // PostgreSQL wants the table named when a trigger is dropped; SQLite does not take it.
        m_connection->ExecuteNative(isSqlite ? u"DROP TRIGGER fail" : u"DROP TRIGGER fail ON " + failure.table);
    }
    EXPECT_EQ(Query(u"SELECT COUNT(*) FROM HostWork"), Formatted(u"%d", hostSteps));
    // The object that failed so often is written at last, which shows that no attempt left it in a
    // state that stops a later one.
    ASSERT_TRUE(Write(m_store, *replacement, key));
    EXPECT_EQ(StoredAnswers(key), Answers(*replacement));
}

TEST_P(SingleStore, AWriteThatIsTakenBackTakesBackTheKeyThatItGave)
{
    BuildSurvey();
    const auto first = LongInterview();
    const auto second = Interview({u"2", u"4", u"1", u"2", u"9", u"text"});
    // Filled in by the write and not set back by the host's rollback, so it then names an
    // interview that is no longer there.
    int32_t firstKey = 0;
    m_connection->BeginTrans();
    ASSERT_TRUE(Write(m_store, *first, firstKey));
    m_connection->RollbackTrans();
    // SQLite gives the taken-back key again, here to another interview.
    const int32_t secondKey = WriteNew(*second);
    // The caller still holds the taken-back key, which may by now belong to the second interview.
    // The write must notice that its own row is gone and take a fresh key, or it would replace
    // someone else's answers.
    ASSERT_TRUE(Write(m_store, *first, firstKey)) << LastError();
    EXPECT_NE(firstKey, secondKey);
    EXPECT_EQ(StoredAnswers(secondKey), Answers(*second));
    EXPECT_EQ(StoredAnswers(firstKey), Answers(*first));

    // Every way of taking a write back, of a new interview and of a stored one, leaves the interview as it was.
    FailingWrites failing(m_connection);
    const auto third = Interview({u"2", u"5", u"1", u"3", u"8", u"late"});
    // The answers and the key that the object remembers: both have to be as before after each
    // attempt that was taken back.
    const auto state = [&] { return Answers(*third) + Formatted(u"given %ld", (*third)->GetGivenKey().Get()); };
    const auto error = [&] { return m_store.GetLastError(); };
    int32_t newKey = 0;
    // Pointers, so that the key a write gives is kept for the checks after it. The first writes
    // over a stored interview, the second makes a new one.
    for (int32_t* key : {&firstKey, &newKey}) {
        failing.TakeBackEachWay([&] { return Write(m_store, *third, *key); }, state, error);
        EXPECT_EQ(StoredAnswers(*key), Answers(*third));
        EXPECT_EQ(StoredAnswers(secondKey), Answers(*second));
    }
    // The first key, now with the third interview's answers, the second, and the new one.
    EXPECT_EQ(Query(u"SELECT COUNT(*) FROM Velto0012Interview"), u"3");
}

// The store's other writes hold nothing in memory that a rollback could leave behind: each is taken back whole by the
// host's rollback and by its own failure at any write, and its retry stores what a first attempt stores.
TEST_P(SingleStore, EveryOtherWriteIsTakenBackWholeEachWay)
{
    BuildSurvey();
    const int32_t key = WriteNew(*LongInterview());
    int32_t seedKey = 0;
    // The order counts: the writes run one after another on the same tables, so the interview must
    // still exist for WriteResult and SetInterviewCompleted, and the deletions come last. The
    // seed's key is set to 0 inside the call, so that each attempt asks for a new one.
    const struct {
        const char* name;
        std::function<bool()> write;
    } writes[] = {
        {"WriteSeed", [&] { return m_store.WriteSeed(m_survey.Get(), 3, seedKey = 0); }},
        {"WriteResult", [&] { return m_store.WriteResult(m_survey.Get(), key, 4, 5, 6); }},
        {"SetInterviewCompleted", [&] { return m_store.SetInterviewCompleted(key, true); }},
        {"DeleteInterview", [&] { return m_store.DeleteInterview(key, m_survey.Get()); }},
        {"DeleteAllInterviews", [&] { return m_store.DeleteAllInterviews(m_survey.Get()); }},
    };
    FailingWrites failing(m_connection);
    for (const auto& write : writes) {
        SCOPED_TRACE(write.name);
        const auto stored = [&] {
            return Query(u"SELECT InterviewID, Completed, CallCount FROM Velto0012Interview ORDER BY InterviewID") +
                   u" | " + Query(u"SELECT COUNT(*) FROM Velto0012Data");
        };
        const CString before = stored();
        failing.TakeBackEachWay(
            write.write, [&] { return CString(); }, [&] { return m_store.GetLastError(); });
        // Each write has to change what is compared. Otherwise an attempt that was not taken back
        // could pass unseen.
        EXPECT_NE(stored(), before);
    }
    EXPECT_EQ(Query(u"SELECT COUNT(*) FROM Velto0012Interview"), u"0");
}

// A typed text that a write stored goes with the write's rows. After the host's rollback its question no longer knows
// it, and the retry stores it again rather than naming, or writing over, the row that another interview's text has
// taken since; every way of taking the write back leaves the question as it was, and the interview naming its texts.
TEST_P(SingleStore, ATypedTextThatARollbackTookBackIsStoredAgain)
{
    CQuestion& drink = m_survey.Single(u"Drink", {u"Tea", u"Milk"});
    drink.SetSemiOuverte(true);
    Verify();
    const auto typing = [&](const CString& text) {
        auto walk = Interview({u"1"});
        bool changed = false;
        // Adds the text to the interview first and then answers with the code that this gives,
        // with its sign turned.
        walk->Entry(u"Drink").SetReponseAModalite(std::vector<int32_t>{-(*walk)->AddSemiOpen(&drink, text)}, changed);
        return walk;
    };
    const auto typed = [&](InterviewWalker& walk) {
        std::vector<int32_t> codes;
        walk.Entry(u"Drink").GetReponseAModalite(codes);
        CString text;
        for (const int32_t code : codes)
            text += walk->FindSemiOpenText(drink, code).value_or(Formatted(u"no text for %d", code)) + u';';
        // A code without a text is spelled out, so a stale code shows up in the comparison instead
        // of vanishing.
        return text;
    };
    const auto storedText = [&](int32_t key) { return typed(*Read(m_store, key)); };

    const auto first = typing(u"Mate");
    int32_t firstKey = 0;
    m_connection->BeginTrans();
    ASSERT_TRUE(Write(m_store, *first, firstKey)) << LastError();
    m_connection->RollbackTrans();
    // The question forgets the text together with its row. If it still knew Mate, the next write
    // would name a row that does not exist, or one that Yerba has taken.
    EXPECT_EQ(drink.GetSemiOpenCount(), 0);
    const int32_t secondKey = WriteNew(*typing(u"Yerba"));
    ASSERT_TRUE(Write(m_store, *first, firstKey)) << LastError();
    EXPECT_EQ(storedText(firstKey), u"Mate;");
    EXPECT_EQ(storedText(secondKey), u"Yerba;");

    FailingWrites failing(m_connection);
    const auto third = typing(u"Chai");
    // Covers both places that hold a typed text: the codes and texts of the interview, and the
    // list of texts that the question knows.
    const auto state = [&] {
        CString state = typed(*third) + u" known";
        for (int i = 0; i < drink.GetSemiOpenCount(); ++i) {
            const CSemiOpen& known = drink.GetSemiOpen(i);
            state.AppendFormat(u" %d=%s", known.GetCode(), known.GetLongCaption(known.GetLanguageId()));
        }
        return state;
    };
    int32_t thirdKey = 0;
    failing.TakeBackEachWay([&] { return Write(m_store, *third, thirdKey); }, state,
                            [&] { return m_store.GetLastError(); });
    EXPECT_EQ(storedText(thirdKey), u"Chai;");
    EXPECT_EQ(storedText(secondKey), u"Yerba;");
    // Mate, Yerba and Chai, one row each: none was stored twice by a retry. Rows under question -1
    // are not counted.
    EXPECT_EQ(Query(u"SELECT COUNT(*) FROM Velto0012SemiOpen WHERE QuestionID<>-1"), u"3");
}

// The interview's file is kept between writes, and a host that reads an interview back from it holds no record of the
// write that a rollback took back. So the file puts back the codes of the typed texts first, as the next write would,
// and the interview read from it stores its text again rather than naming the row that another interview took since.
TEST_P(SingleStore, TheFileOfAnInterviewWhoseWriteWasTakenBackNamesNoTakenBackText)
{
    CQuestion& drink = m_survey.Single(u"Drink", {u"Tea", u"Milk"});
    drink.SetSemiOuverte(true);
    Verify();
    auto first = Interview({u"1"});
    bool changed = false;
    first->Entry(u"Drink").SetReponseAModalite(std::vector<int32_t>{-(*first)->AddSemiOpen(&drink, u"Mate")}, changed);
    int32_t key = 0;
    m_connection->BeginTrans();
    ASSERT_TRUE(Write(m_store, *first, key)) << LastError();
    m_connection->RollbackTrans();

    CMemFile file;
    // Saved after the rollback and before any further write, which is the moment when the
    // interview could still carry the code of a row that is gone.
    ASSERT_TRUE((*first)->SaveToFile(file));
    auto again = Interview({});
    // The bytes are moved to a second file for the reading, so it begins at their start.
    CMemFile record(file.Detach());
    ASSERT_TRUE((*again)->ReadFromFile(record)) << (*again)->GetLastError();
    auto other = Interview({u"1"});
    other->Entry(u"Drink").SetReponseAModalite(std::vector<int32_t>{-(*other)->AddSemiOpen(&drink, u"Yerba")}, changed);
    // Stored between the saving of the file and the writing of what was read from it, so that
    // Yerba can take the row that Mate had.
    const int32_t otherKey = WriteNew(*other);
    key = 0;
    ASSERT_TRUE(Write(m_store, *again, key)) << LastError();
    const auto storedText = [&](int32_t stored) {
        const auto read = Read(m_store, stored);
        std::vector<int32_t> codes;
        read->Entry(u"Drink").GetReponseAModalite(codes);
        CString text;
        for (const int32_t code : codes)
            text += (*read)->FindSemiOpenText(drink, code).value_or(Formatted(u"no text for %d", code)) + u';';
        return text;
    };
    EXPECT_EQ(storedText(key), u"Mate;");
    EXPECT_EQ(storedText(otherKey), u"Yerba;");
}

// A rollback puts back the codes by which an interview names its typed texts as it takes the write's rows back, so
// that whatever reads the interview before its next write finds it as it was: after one write taken back, after two
// writes in one transaction of the host, with another text typed between them, which stays, and after the second of
// those alone, taken back by a savepoint of the host's. The interview's file then holds what it held before, too.
TEST_P(SingleStore, ARollbackPutsBackTheCodesOfTheTypedTextsAsItHappens)
{
    CQuestion& drink = m_survey.Single(u"Drink", {u"Tea", u"Milk"});
    drink.SetSemiOuverte(true);
    Verify();
    // Adds to the answers that are there, so a second call leaves both texts chosen.
    const auto type = [&](InterviewWalker& walk, const CString& text) {
        std::vector<int32_t> codes;
        walk.Entry(u"Drink").GetReponseAModalite(codes);
        codes.push_back(-walk->AddSemiOpen(&drink, text));
        bool changed = false;
        walk.Entry(u"Drink").SetReponseAModalite(codes, changed);
    };
    const struct {
        const char* name;
        int writes;
        bool secondInSavepoint;
    } cases[] = {{"one write", 1, false}, {"two writes", 2, false}, {"the second write in a savepoint", 2, true}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const auto walk = Interview({u"1"});
        // What the respondent did, without a write.
        const auto unwritten = Interview({u"1"});
        type(*walk, u"Mate");
        type(*unwritten, u"Mate");
        // What the interview has to look like after the rollback. The entries are compared in each
        // case, the whole state where the same object can be compared with itself.
        CString entries = EntriesOf(walk->Interview());
        CString whole = StateOf(walk->Interview());
        int32_t key = 0;
        m_connection->BeginTrans();
        ASSERT_TRUE(Write(m_store, *walk, key)) << LastError();
        if (test.writes == 2) {
            type(*walk, u"Chai");
            type(*unwritten, u"Chai");
            // After two writes with a text typed between them no earlier moment of this interview
            // looks like the expected result. A second interview that went through the same typing
            // without a write serves instead; its times differ, so they are taken out.
            entries = WithoutTimes(EntriesOf(unwritten->Interview()));
            if (test.secondInSavepoint) {
                // A transaction begun inside another becomes a savepoint. Its rollback must stop
                // at the state after the first write, so the expected state is taken again here.
                m_connection->BeginTrans();
                entries = EntriesOf(walk->Interview());
                whole = StateOf(walk->Interview());
            }
            ASSERT_TRUE(Write(m_store, *walk, key)) << LastError();
        }
        // A copy made before the rollback is put back with the interview.
        const CMasqueSaisie copy(walk->Interview());
        // Ends the innermost level: the savepoint if there is one, the host's whole transaction
        // otherwise.
        m_connection->RollbackTrans();
        EXPECT_EQ(EntriesOf(copy), EntriesOf(walk->Interview()));
        if (test.writes == 2 && !test.secondInSavepoint) {
            EXPECT_EQ(WithoutTimes(EntriesOf(walk->Interview())), entries);
            continue;
        }
        EXPECT_EQ(EntriesOf(walk->Interview()), entries);
        EXPECT_EQ(StateOf(walk->Interview()), whole);
        // The savepoint case still has the outer transaction open. Rolling it back takes the first
        // write too, so that no typed text is left in the end.
        if (test.secondInSavepoint)
            m_connection->RollbackTrans();
    }
    EXPECT_EQ(Query(u"SELECT COUNT(*) FROM Velto0012SemiOpen WHERE QuestionID<>-1"), u"0");
}

// Drawn shapes of the host's transactions, with savepoints released and rolled back in any order and three interviews
// written at any level, some typing the same text: after each rollback, every interview whose writes it took back
// reads as it did before the first of them, and the others as their last write left them. Once all is closed, each
// interview written again stores its own texts, and no typed text of a write taken back is left in the database.
TEST_P(SingleStore, EveryShapeOfTheHostsTransactionsPutsBackTheCodesOfTheWritesThatItTakesBack)
{
    CQuestion& drink = m_survey.Single(u"Drink", {u"Tea", u"Milk"});
    drink.SetSemiOuverte(true);
    Verify();
    // Mate stands there twice and is drawn half the time, so that several interviews often type
    // the same text.
    const CString texts[] = {u"Mate", u"Chai", u"Kvas", u"Mate"};
    const auto typed = [&](InterviewWalker& walk) {
        std::vector<int32_t> codes;
        walk.Entry(u"Drink").GetReponseAModalite(codes);
        CString text;
        for (const int32_t code : codes)
            text += (code == 1 ? u"Tea"
                               : walk->FindSemiOpenText(drink, code).value_or(Formatted(u"no text for %d", code))) +
                    u';';
        return text;
    };
    // Gathered over all the seeds, since the tables are not emptied between them.
    std::set<CString> everyText;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        // Taken straight from the generator with a remainder, which gives the same steps for a
        // seed on every standard library.
        const auto draw = [&](int count) { return static_cast<int>(random() % static_cast<uint32_t>(count)); };
        // A write that may still be taken back: the depth of the transaction that it belongs to,
        // and the entries as they were before it.
        struct Written {
            int level;
            CString before;
        };
        struct Respondent {
            std::unique_ptr<InterviewWalker> walk;
            int32_t key = 0;
            CString answer = u"Tea;";  ///< What it stores, as `typed` writes it.
            std::set<CString> typedTexts;
            std::vector<Written> live;  ///< Its writes that a rollback may still take back, the oldest first.
        };
        std::vector<Respondent> respondents(3);
        for (Respondent& respondent : respondents)
            respondent.walk = Interview({u"1"});
        int depth = 0;
        CString steps;
        // At least 14 steps, and then as many as it takes to close what is open: from step 14 on,
        // the choice is 3 or 4, a commit or a rollback.
        for (int step = 0; step < 14 || depth > 0; ++step) {
            // Outside a transaction there is nothing to commit or roll back, so just 0 to 2 are
            // drawn. A 0 at depth 3 does not begin a fourth level but falls through to a write.
            const int choice = step >= 14 ? 3 + draw(2) : draw(depth == 0 ? 3 : 5);
            if (choice == 0 && depth < 3) {
                m_connection->BeginTrans();
                ++depth;
                steps += u"begin ";
            } else if (choice <= 2) {
                Respondent& respondent = respondents[static_cast<size_t>(draw(3))];
                InterviewWalker& walk = *respondent.walk;
                // A text is typed only where no write may be taken back, so that a rollback brings back one state.
                const CString text = texts[draw(4)] + Formatted(u"%u", seed);
                // An interview that types a text again holds it twice and stores both, so each types a text once.
                if (respondent.live.empty() && draw(2) == 0 && respondent.typedTexts.insert(text).second) {
                    everyText.insert(text);
                    bool changed = false;
                    walk.Entry(u"Drink").SetReponseAModalite(std::vector<int32_t>{-walk->AddSemiOpen(&drink, text)},
                                                             changed);
                    respondent.answer = text + u';';
                    steps += u"type:" + text + u' ';
                }
                const CString before = EntriesOf(walk.Interview());
                ASSERT_TRUE(Write(m_store, walk, respondent.key)) << LastError() << steps;
                // At depth 0 a write is final as soon as it is done, so it is not remembered.
                if (depth > 0)
                    respondent.live.push_back({depth, before});
                steps += Formatted(u"write%d ", static_cast<int>(&respondent - respondents.data()));
            } else if (choice == 3) {
                m_connection->CommitTrans();
                for (Respondent& respondent : respondents) {
                    // Releasing a level hands its writes to the one around it. At depth 2, writes
                    // of the levels 1 and 2 both stand at 1 afterwards. At depth 1 they come to 0,
                    // which no rollback can reach any more, and they are dropped.
                    for (Written& written : respondent.live)
                        written.level = std::min(written.level, depth - 1);
                    std::erase_if(respondent.live, [](const Written& written) { return written.level == 0; });
                }
                --depth;
                steps += u"commit ";
            } else {
                m_connection->RollbackTrans();
                steps += u"rollback ";
                for (Respondent& respondent : respondents) {
                    // The list runs from the oldest write to the newest, and its levels do not
                    // fall along the way. The first write at the present depth therefore begins
                    // the part that is taken back, and the entries from before it are what the
                    // interview must show.
                    const auto taken = std::ranges::find_if(
                        respondent.live, [&](const Written& written) { return written.level == depth; });
                    if (taken == respondent.live.end())
                        continue;
                    const CString before = taken->before;
                    respondent.live.erase(taken, respondent.live.end());
                    EXPECT_EQ(EntriesOf(respondent.walk->Interview()), before) << steps;
                }
                --depth;
            }
        }
        for (Respondent& respondent : respondents) {
            // All transactions are closed here, so this last write stays. It must store the text
            // that the interview shows, whatever became of the rows that earlier writes had given
            // it.
            ASSERT_TRUE(Write(m_store, *respondent.walk, respondent.key)) << LastError() << steps;
            EXPECT_EQ(typed(*Read(m_store, respondent.key)), respondent.answer) << steps;
            EXPECT_EQ(typed(*respondent.walk), respondent.answer) << steps;
        }
        // Distinct texts set the upper bound. A row left behind by a write that was taken back
        // would raise the count above it.
        EXPECT_LE(std::stoi(ToUtf8(Query(u"SELECT COUNT(*) FROM Velto0012SemiOpen WHERE QuestionID<>-1"))),
                  static_cast<int>(everyText.size()))
            << steps;
    }
}

// An error that ends the host's whole transaction in the middle of a write, once that write has given its typed texts
// their rows, takes back the host's earlier writes with it. Each interview then reads as before its first write, the
// one under way too, whether that write is the same interview's again, with a text typed since, or another's.
TEST_P(SingleStore, AnErrorThatEndsTheHostsTransactionDuringAWritePutsBackTheCodesOfEveryWriteInIt)
{
    if (GetParam() != DatabaseEngine::Sqlite)
        GTEST_SKIP() << "a failed statement takes back only its own operation here";
    CQuestion& drink = m_survey.Single(u"Drink", {u"Tea", u"Milk"});
    drink.SetSemiOuverte(true);
    Verify();
    m_connection->ExecuteNative(u"CREATE TABLE Armed (N INTEGER)");
    // The trigger acts only while Armed has a row. That row is added inside the host's
    // transaction, so the rollback that the trigger causes removes it again, and the writes after
    // it go through without any step to disarm it.
    m_connection->ExecuteNative(u"CREATE TRIGGER lost BEFORE INSERT ON Velto0012Data WHEN EXISTS (SELECT 1 FROM Armed) "
                                u"BEGIN SELECT RAISE(ROLLBACK, 'disk I/O error'); END");
    const auto type = [&](InterviewWalker& walk, const CString& text) {
        bool changed = false;
        walk.Entry(u"Drink").SetReponseAModalite(std::vector<int32_t>{-walk->AddSemiOpen(&drink, text)}, changed);
    };
    const auto typed = [&](InterviewWalker& walk) {
        std::vector<int32_t> codes;
        walk.Entry(u"Drink").GetReponseAModalite(codes);
        CString text;
        for (const int32_t code : codes)
            text += walk->FindSemiOpenText(drink, code).value_or(Formatted(u"no text for %d", code)) + u';';
        return text;
    };
    for (const bool sameInterview : {true, false}) {
        SCOPED_TRACE(sameInterview ? "the same interview" : "another interview");
        const auto first = Interview({u"1"});
        const auto second = sameInterview ? nullptr : Interview({u"1"});
        // The interview whose write will fail: the first one again, or another that has not been
        // written yet.
        InterviewWalker& again = sameInterview ? *first : *second;
        type(*first, u"Mate");
        const CString firstBefore = EntriesOf(first->Interview());
        int32_t firstKey = 0;
        m_connection->BeginTrans();
        ASSERT_TRUE(Write(m_store, *first, firstKey)) << LastError();
        type(again, u"Chai");
        // Taken after the typing and before the failing write, which must bring the other
        // interview back to exactly this.
        const CString againBefore = EntriesOf(again.Interview());
        // The same interview is written under the key that it already has, the other as a new one.
        int32_t againKey = sameInterview ? firstKey : 0;
        m_connection->ExecuteNative(u"INSERT INTO Armed VALUES (1)");
        EXPECT_FALSE(Write(m_store, again, againKey));
        EXPECT_THAT(LastError(), testing::HasSubstr("rolled back the whole transaction"));
        if (sameInterview) {
            // The text typed after the first write stays, as though nothing had been written.
            const auto unwritten = Interview({u"1"});
            type(*unwritten, u"Mate");
            type(*unwritten, u"Chai");
            EXPECT_EQ(WithoutTimes(EntriesOf(first->Interview())), WithoutTimes(EntriesOf(unwritten->Interview())));
        } else {
            EXPECT_EQ(EntriesOf(first->Interview()), firstBefore);
            EXPECT_EQ(EntriesOf(second->Interview()), againBefore);
        }
        // SQLite has ended the transaction by itself, but the connection still counts the host's
        // as open. The host has to close it before the next write can succeed.
        m_connection->RollbackTrans();
        ASSERT_TRUE(Write(m_store, *first, firstKey)) << LastError();
        // Typing replaces the answer, so the same interview ends with Chai alone. With two
        // interviews the first still has Mate.
        EXPECT_EQ(typed(*Read(m_store, firstKey)), sameInterview ? u"Chai;" : u"Mate;");
        if (!sameInterview) {
            ASSERT_TRUE(Write(m_store, *second, againKey)) << LastError();
            EXPECT_EQ(typed(*Read(m_store, againKey)), u"Chai;");
        }
    }
}

TEST_P(SingleStore, EightWritersKeepTheirOwnInterviews)
{
    BuildSurvey();
    constexpr int kWriters = 8;
    constexpr int kEach = 5;
    // Sized before the threads start. Each writer fills its own five places, for example 5 to 9
    // for writer 1, so no two threads touch the same element and the vector does not grow.
    std::vector<int32_t> keys(kWriters * kEach);
    const auto interview = [&](int number) { return Interview({u"2", Formatted(u"%d", number)}); };
    std::vector<std::jthread> writers;
    for (int writer = 0; writer < kWriters; ++writer) {
        writers.emplace_back([&, writer] {
            // Each thread has its own store on its own connection; what they share is the database
            // and the survey.
            CDBStructureSingle store(m_database.ConnectionText(), kSurveyId);
            ASSERT_TRUE(store.Open(false));
            for (int number = writer * kEach; number < (writer + 1) * kEach; ++number)
                EXPECT_TRUE(Write(store, *interview(number), keys[number]));
        });
    }
    // Destroying the threads joins them, so the keys are complete before they are read below.
    writers.clear();
    // The number is the answer to Children, different in each interview, so rows that landed under
    // another writer's key would show.
    for (int number = 0; number < CountOf(keys); ++number)
        EXPECT_EQ(StoredAnswers(keys[number]), Answers(*interview(number)));
}

TEST_P(SingleStore, EncryptsWithTwoKeysAndNeverWritesWhatItCouldNotRead)
{
    BuildSurvey();
    m_comment->SetAnonymity(AnonymityType::Anonymous);
    const auto written = LongInterview();
    (*written)->SetIPAddress(u"192.0.2.1");
    int32_t key = 0;
    // An anonymous answer and an address cannot be stored without the anonymity key, and the write
    // is refused rather than leaving them clear or dropping them.
    EXPECT_FALSE(Write(m_store, *written, key));
    EXPECT_THAT(LastError(), testing::HasSubstr("anonymity key"));

    m_store.SetEncryptionKeys(Key(1), Key(2));
    m_store.SetEncryptionSettings(true, {});
    key = WriteNew(*written);
    EXPECT_EQ(ClearValues(), u"0");
    EXPECT_EQ(StoredAnswers(key), Answers(*written));

    CDBStructureSingle limited(m_connection, kSurveyId);
    // The data key alone: this store can open all but the comment and the address.
    limited.SetEncryptionKeys(Key(1), nullptr);
    const auto partial = Read(limited, key);
    CString expected = Answers(*written);
    // The one answer under the anonymity key is taken out of the expected text; the others must
    // read as usual.
    expected.Replace(u"Comment=" + kAwkwardText + u' ', u"");
    EXPECT_EQ(Answers(*partial), expected);
    EXPECT_EQ((*partial)->GetIPAddress(), u"");
    EXPECT_FALSE(Write(limited, *partial, key));
    EXPECT_EQ(StoredAnswers(key), Answers(*written));

    // The comment needs no key now, but what the store read without one still lacks it.
    ASSERT_TRUE(m_store.UpdateEncryptionSettings(m_survey.Get(), false, {m_comment->GetCodeQuestion()}));
    EXPECT_FALSE(Write(limited, *partial, key));
    EXPECT_THAT(testing::PrintToString(limited.GetLastError()), testing::HasSubstr("read without the anonymity key"));
    EXPECT_EQ(StoredAnswers(key), Answers(*written));
    // With the same settings as the other store, the comment is clear for this one as well.
    // Reading again gives an object that holds all the answers, where the earlier one still has
    // the gap.
    limited.SetEncryptionSettings(false, {m_comment->GetCodeQuestion()});
    // This store still cannot open the address. The write passes because the answers are complete,
    // and the address under the other key stays as it is, which the last line checks with both
    // keys.
    ASSERT_TRUE(Write(limited, *Read(limited, key), key)) << testing::PrintToString(limited.GetLastError());
    EXPECT_EQ(StoredAnswers(key), Answers(*written));
    EXPECT_EQ((*Read(m_store, key))->GetIPAddress(), u"192.0.2.1");
}

TEST_P(SingleStore, AValueThatItsKeyDoesNotOpenIsNeitherReadNorWrittenOver)
{
    m_survey.Single(u"Gender", {u"Man", u"Woman"});
    m_survey.Numeric(u"Age");
    m_survey.Open(u"Secret");
    m_survey.Open(u"Email").SetAnonymity(AnonymityType::Anonymous);
    m_survey.Open(u"Last");
    m_survey.Screens();
    Verify();
    m_store.SetEncryptionKeys(Key(1), Key(2));
    m_store.SetEncryptionSettings(true, {});
    const auto written = Interview({u"2", u"41", u"hidden", u"a@example.org", u"end"});
    (*written)->SetIPAddress(u"192.0.2.1");
    const CString answers = Answers(*written);
    // Reads with the right keys and compares answers and address, so it shows after each attempt
    // that nothing in the database was touched.
    const auto rightlyRead = [&](int32_t key) {
        const auto read = Read(m_store, key);
        EXPECT_EQ(Answers(*read), answers);
        EXPECT_EQ((*read)->GetIPAddress(), u"192.0.2.1");
    };

    // Keys that cannot be opened: the host gave them, and the values were not stored under them.
    CString privateKey;
    CString publicKey;
    ASSERT_TRUE(CEncryptionKey::GeneratePublicPrivateKeyPairRSA(privateKey, publicKey, true));
    CByteArray wrapped;
    // The data key is wrapped for the first pair here, before the second call puts another public
    // key into the same variable. The wrapped key thus opens with the first private key and not
    // with the second.
    ASSERT_TRUE(Key(1)->Export(wrapped, publicKey));
    const auto sized = [](uint8_t byte, size_t size) {
        return std::make_shared<CEncryptionKey>(CByteArray(size, byte), CEncryptionKey::NoPEM);
    };
    CString otherPrivateKey;
    ASSERT_TRUE(CEncryptionKey::GeneratePublicPrivateKeyPairRSA(otherPrivateKey, publicKey, true));

    const std::shared_ptr<CEncryptionKey> none;
    // A wrong key and an absent one are told apart. With a wrong key both read and write are
    // refused, with a message; without a key the read goes through and the value counts as
    // unanswered.
    const struct {
        const char* name;
        std::shared_ptr<CEncryptionKey> data, anonymity;
        const char* refusal;  ///< Of a read and of a write; none when both go through.
    } cases[] = {
        {"right keys", Key(1), Key(2), nullptr},
        {"right data key wrapped for its private key", std::make_shared<CEncryptionKey>(wrapped, privateKey), Key(2),
         nullptr},
        {"wrong data key", Key(9), Key(2), "data key"},
        {"wrong anonymity key", Key(1), Key(9), "anonymity key"},
        {"swapped keys", Key(2), Key(1), "key of this store does not decrypt"},
        {"no data key", none, Key(2), nullptr},
        {"no anonymity key", Key(1), none, nullptr},
        {"data key of 16 bytes", sized(1, 16), Key(2), "data key of this store cannot be opened"},
        {"data key of 33 bytes", sized(1, 33), Key(2), "data key of this store cannot be opened"},
        {"data key of no bytes", sized(1, 0), Key(2), "data key of this store cannot be opened"},
        {"data key wrapped for another private key", std::make_shared<CEncryptionKey>(wrapped, otherPrivateKey), Key(2),
         "data key of this store cannot be opened"},
        {"anonymity key of 31 bytes", Key(1), sized(2, 31), "anonymity key of this store cannot be opened"},
    };
    for (const auto& keys : cases) {
        SCOPED_TRACE(keys.name);
        int32_t key = WriteNew(*written);
        CDBStructureSingle other(m_connection, kSurveyId);
        other.SetEncryptionKeys(keys.data, keys.anonymity);
        other.SetEncryptionSettings(true, {});
        InterviewWalker read(m_survey.Get());
        const bool wasRead = other.ReadMasque(read.Interview(), key, true);
        if (keys.refusal) {
            EXPECT_FALSE(wasRead);
            EXPECT_THAT(testing::PrintToString(other.GetLastError()), testing::HasSubstr(keys.refusal));
            EXPECT_THAT(testing::PrintToString(other.GetLastError()),
                        testing::HasSubstr("Interview " + std::to_string(key)));
        }
        CStringArray texts;
        // Secret is under the data key. Without any data key the call still succeeds, while a key
        // that does not fit makes it fail, even when it is the anonymity key.
        EXPECT_EQ(other.ReadInterviewResponses(m_survey.Get(), key, {u"Secret"}, texts), !keys.refusal);
        // Whatever it read, a store that lacks a key or holds a wrong one writes nothing over what it could not read.
        const bool keysFit = !keys.refusal && keys.data && keys.anonymity;
        EXPECT_EQ(Write(other, read, key), keysFit) << testing::PrintToString(other.GetLastError());
        // Not just the object that this store read, but the complete one as well: a store without
        // the right keys may not replace stored values by ones under other keys.
        EXPECT_EQ(Write(other, *written, key), keysFit) << testing::PrintToString(other.GetLastError());
        if (!keysFit && keys.refusal)
            EXPECT_THAT(testing::PrintToString(other.GetLastError()), testing::HasSubstr(keys.refusal));
        rightlyRead(key);
    }

    // The same store, given other keys after it wrote.
    int32_t key = WriteNew(*written);
    // The store has written under its first keys and must not rely on that: the new keys are tried
    // against the stored values again.
    m_store.SetEncryptionKeys(Key(9), Key(8));
    InterviewWalker read(m_survey.Get());
    EXPECT_FALSE(m_store.ReadMasque(read.Interview(), key, true));
    EXPECT_FALSE(Write(m_store, *written, key));
    m_store.SetEncryptionKeys(Key(1), Key(2));
    rightlyRead(key);
}

// A value whose key a store lacks reads as no answer. Once the store is given the key, or another store that has it
// takes what the first one read, a write of that object would erase the values that it never held.
TEST_P(SingleStore, AnInterviewReadWithoutAKeyIsNotWrittenOverTheValuesUnderThatKey)
{
    const auto written = EncryptedInterviewWithAnAnonymousEmail();
    const auto expectAsWritten = [&](int32_t key) {
        const auto read = Read(m_store, key);
        EXPECT_EQ(Answers(*read), Answers(*written));
        EXPECT_EQ((*read)->GetIPAddress(), u"192.0.2.1");
    };

    // Eight rounds: either key lacking, the key given to the same store or the write done by
    // another, and both forms of writing.
    for (const bool anonymity : {false, true}) {
        for (const bool sameStore : {true, false}) {
            for (const bool listed : {false, true}) {
                SCOPED_TRACE(testing::Message() << "without the " << (anonymity ? "anonymity" : "data") << " key, "
                                                << (sameStore ? "given it since" : "written by another store")
                                                << (listed ? ", listed form" : ""));
                const int32_t key = WriteNew(*written);
                CDBStructureSingle reader(m_connection, kSurveyId);
                // Leaves out one of the two keys, so the read succeeds and the values under that
                // key are not in the object.
                reader.SetEncryptionKeys(anonymity ? Key(1) : nullptr, anonymity ? nullptr : Key(2));
                reader.SetEncryptionSettings(true, {});
                InterviewWalker read(m_survey.Get());
                ASSERT_TRUE(reader.ReadMasque(read.Interview(), key, true))
                    << testing::PrintToString(reader.GetLastError());
                CDBStructureSingle other(m_connection, kSurveyId);
                other.SetEncryptionSettings(true, {});
                CDBStructureSingle& writer = sameStore ? reader : other;
                // From here on the writer has both keys. It could encrypt what it is given, so
                // only the memory of how the object was read can stop the write.
                writer.SetEncryptionKeys(Key(1), Key(2));
                const std::string refusal =
                    ToUtf8(Formatted(u"Interview %ld was read without the %s key", key, KeyName(anonymity)));
                const auto expectRefused = [&](CMasqueSaisie& interview) {
                    // A copy, so that a write that changed the key would show against the one of
                    // the round.
                    int32_t again = key;
                    EXPECT_FALSE(Write(writer, interview, again, listed));
                    EXPECT_THAT(testing::PrintToString(writer.GetLastError()), testing::HasSubstr(refusal));
                    EXPECT_EQ(again, key);
                    expectAsWritten(key);
                };
                expectRefused(read.Interview());
                // A copy knows what it was read without; a new answer to a question that the read could not open
                // does not make the stored one seen.
                CMasqueSaisie copy(read.Interview());
                expectRefused(copy);
                // Answering the hidden question does not lift the refusal, because the stored
                // value would still be replaced by someone who has not seen it.
                read.Store(anonymity ? u"Email" : u"Secret", u"again");
                expectRefused(read.Interview());

                // Read again with the key, the object holds every value, and its write goes through.
                ASSERT_TRUE(writer.ReadMasque(read.Interview(), key, true));
                int32_t again = key;
                EXPECT_TRUE(Write(writer, read, again, listed)) << testing::PrintToString(writer.GetLastError());
                expectAsWritten(key);
                // A new interview made on the object holds nothing that it did not read.
                ASSERT_TRUE(copy.CreateNew(77, key, true));
                // Starting a new interview on the object clears the memory of the earlier read, so
                // it may be written even over that key, and the stored interview is then empty.
                EXPECT_TRUE(Write(writer, copy, again, listed)) << testing::PrintToString(writer.GetLastError());
                EXPECT_EQ(Answers(*Read(m_store, key)), u"");
            }
        }
    }
}

// An unread answer that decides a routing or a loop also hides the clear rows behind it from the read.
TEST_P(SingleStore, AnUnreadAnswerInOrBeforeALoopKeepsTheLoopFromBeingWrittenOver)
{
    BuildSurvey();
    m_store.SetEncryptionKeys(Key(1), Key(2));
    const auto written = LongInterview();
    const CQuestionnaire& survey = m_survey.Get();
    // Three places for the one hidden answer: Gender decides whether Children is asked, Means
    // decides which passes the inner loop has, and Score lies inside that loop.
    for (const CString& hidden : {u"Gender", u"Means", u"Score"}) {
        for (const bool listed : {false, true}) {
            SCOPED_TRACE(testing::Message() << ToUtf8(hidden) << (listed ? ", listed form" : ""));
            // Only the one question under the data key.
            std::set<int32_t> excepted;
            // Names all other questions as exceptions, so their rows stay clear and a reader
            // without the data key sees them.
            for (int index = 0; index < survey.GetNbreQuestion(); ++index) {
                if (survey.GetQuestion(index).GetShortcut() != hidden)
                    excepted.insert(survey.GetQuestion(index).GetCodeQuestion());
            }
            m_store.SetEncryptionSettings(true, excepted);
            const int32_t key = WriteNew(*written);
            CDBStructureSingle reader(m_connection, kSurveyId);
            reader.SetEncryptionKeys(nullptr, Key(2));
            const auto read = Read(reader, key);
            // The read has to have lost something; otherwise the refusal below would have no
            // cause.
            ASSERT_NE(Answers(*read), Answers(*written));
            int32_t again = key;
            EXPECT_FALSE(Write(m_store, *read, again, listed));
            EXPECT_EQ(StoredAnswers(key), Answers(*written));
            // Over another interview the object replaces that one's values, as any object does, and what it was read
            // from keeps its own.
            int32_t other = WriteNew(*written);
            EXPECT_TRUE(Write(m_store, *read, other, listed)) << LastError();
            EXPECT_EQ(StoredAnswers(other), Answers(*read));
            EXPECT_EQ(StoredAnswers(key), Answers(*written));
        }
    }
}

// A read that a wrong key stops part-way leaves the object without the stored values; written over that interview by
// a store that has the right keys, it would erase them, however the object stood before the read.
TEST_P(SingleStore, AnInterviewWhoseReadFailedIsNotWrittenOverThatInterview)
{
    const auto written = EncryptedInterviewWithAnAnonymousEmail();
    // What the object holds before the failing read: nothing, all values, or all but those under
    // the data key. The second is the tempting one, as the object looks complete.
    enum class Before { Fresh, ReadWithTheKeys, ReadWithoutTheDataKey };
    for (const Before before : {Before::Fresh, Before::ReadWithTheKeys, Before::ReadWithoutTheDataKey}) {
        for (const bool wrongData : {true, false}) {
            SCOPED_TRACE(testing::Message() << "before " << static_cast<int>(before) << ", wrong "
                                            << (wrongData ? "data" : "anonymity") << " key");
            const int32_t key = WriteNew(*written);
            InterviewWalker object(m_survey.Get());
            if (before != Before::Fresh) {
                CDBStructureSingle first(m_connection, kSurveyId);
                first.SetEncryptionKeys(before == Before::ReadWithTheKeys ? Key(1) : nullptr, Key(2));
                first.SetEncryptionSettings(true, {});
                ASSERT_TRUE(first.ReadMasque(object.Interview(), key, true));
            }
            CDBStructureSingle wrong(m_connection, kSurveyId);
            // One key is wrong and the other right, so the read can take some values before it
            // meets the one that it cannot open.
            wrong.SetEncryptionKeys(wrongData ? Key(9) : Key(1), wrongData ? Key(2) : Key(9));
            wrong.SetEncryptionSettings(true, {});
            EXPECT_FALSE(wrong.ReadMasque(object.Interview(), key, true));
            int32_t again = key;
            // The answer of the write is not checked, just reported. What counts is that the
            // stored values are whole afterwards.
            const bool done = Write(m_store, object, again);
            const auto read = Read(m_store, key);
            EXPECT_EQ(Answers(*read), Answers(*written)) << "write answered " << done;
            EXPECT_EQ((*read)->GetIPAddress(), u"192.0.2.1") << "write answered " << done;
        }
    }
}

// The address is the only value under the anonymity key when no answer is anonymised and nothing else is encrypted.
TEST_P(SingleStore, AnAddressThatTheAnonymityKeyDoesNotOpenIsNeitherReadNorWrittenOver)
{
    m_survey.Open(u"Comment");
    m_survey.Screens();
    Verify();
    // Keys without any encryption settings: the comment stays clear, and the address alone is
    // stored under the anonymity key.
    m_store.SetEncryptionKeys(Key(1), Key(2));
    const auto written = Interview({u"plain"});
    (*written)->SetIPAddress(u"192.0.2.1");
    const int32_t key = WriteNew(*written);

    CDBStructureSingle other(m_connection, kSurveyId);
    other.SetEncryptionKeys(Key(1), Key(9));
    InterviewWalker read(m_survey.Get());
    EXPECT_FALSE(other.ReadMasque(read.Interview(), key, true));
    // The message says what could not be opened, since there is no question to name here.
    EXPECT_THAT(testing::PrintToString(other.GetLastError()), testing::HasSubstr("an IP address"));
    int32_t again = key;
    EXPECT_FALSE(Write(other, *written, again));
    EXPECT_THAT(testing::PrintToString(other.GetLastError()), testing::HasSubstr("anonymity key"));
    EXPECT_EQ((*Read(m_store, key))->GetIPAddress(), u"192.0.2.1");

    // Read without the anonymity key, the address is the only value left unread; written back by a store that has
    // the key, the same one given it since or another, it would be erased.
    for (const bool sameStore : {true, false}) {
        SCOPED_TRACE(sameStore ? "given the key since" : "written by another store");
        CDBStructureSingle reader(m_connection, kSurveyId);
        reader.SetEncryptionKeys(Key(1), nullptr);
        InterviewWalker unread(m_survey.Get());
        ASSERT_TRUE(reader.ReadMasque(unread.Interview(), key, true)) << testing::PrintToString(reader.GetLastError());
        EXPECT_EQ(unread.Interview().GetIPAddress(), u"");
        CDBStructureSingle keyed(m_connection, kSurveyId);
        // A reference, so that giving keys to the writer gives them to the reader when the two are
        // the same store.
        CDBStructureSingle& writer = sameStore ? reader : keyed;
        writer.SetEncryptionKeys(Key(1), Key(2));
        again = key;
        EXPECT_FALSE(Write(writer, unread, again));
        EXPECT_THAT(testing::PrintToString(writer.GetLastError()),
                    testing::HasSubstr("read without the anonymity key"));
        EXPECT_EQ((*Read(m_store, key))->GetIPAddress(), u"192.0.2.1");
    }
}

TEST_P(SingleStore, ConversionsKeepEveryValue)
{
    BuildSurvey();
    const auto written = LongInterview();
    const int32_t key = WriteNew(*written);
    const CString rows = u"SELECT QuestionID, LoopID1, LoopID2, DataOrder, ClosedData, NumericData, OpenData "
                         u"FROM Velto0012Data ORDER BY 1, 2, 3, 4";
    const CString before = Query(rows);
    // Without keys the conversion has to fail before it touches a row.
    EXPECT_FALSE(m_store.UpdateEncryptionSettings(m_survey.Get(), true, {}));
    EXPECT_EQ(Query(rows), before);

    m_store.SetEncryptionKeys(Key(1), Key(2));
    // The question is declared as a text while its stored values are numbers. The conversion must
    // take each value from the column that it lies in; going by the declared type, it would find
    // nothing and lose the scores.
    m_score->SetTypeQuestion(QuestionType::Open);
    ASSERT_TRUE(m_store.EncryptQuestionData(m_survey.Get())) << LastError();
    m_score->SetTypeQuestion(QuestionType::Numeric);
    EXPECT_EQ(ClearValues(), u"0");
    EXPECT_EQ(StoredAnswers(key), Answers(*written));
    ASSERT_TRUE(m_store.UpdateEncryptionSettings(m_survey.Get(), false, {}));
    // Back from encrypted to clear, each value is in the column and in the form that it had
    // before, which a comparison of answers as text could miss.
    EXPECT_EQ(Query(rows), before);

    m_score->SetTypeQuestion(QuestionType::Open);
    ASSERT_TRUE(m_store.UpdateEncryptionSettings(m_survey.Get(), true, {})) << LastError();
    m_score->SetTypeQuestion(QuestionType::Numeric);
    EXPECT_EQ(ClearValues(), u"0");
    m_score->SetAnonymity(AnonymityType::Anonymous);
    CDBStructureSingle limited(m_connection, kSurveyId);
    limited.SetEncryptionKeys(Key(1), nullptr);
    // Moving the scores under the anonymity key needs that key, so this store fails and the rows
    // stay as they were for the one that follows.
    EXPECT_FALSE(limited.MarkAnonymizedQuestions(m_survey.Get()));
    ASSERT_TRUE(m_store.MarkAnonymizedQuestions(m_survey.Get()));
    EXPECT_EQ(StoredAnswers(key), Answers(*written));
    // After the change a store with the data key alone no longer sees the scores, which shows that
    // they really changed keys.
    EXPECT_EQ(Answers(*Read(limited, key)).Find(u"Score"), -1);
}

TEST_P(SingleStore, AConversionThatFailsAtAnyRowChangesNothing)
{
    BuildSurvey();
    const auto written = LongInterview();
    const int32_t key = WriteNew(*written);
    m_store.SetEncryptionKeys(Key(1), Key(2));
    FailingWrites failing(m_connection);
    const auto error = [&] { return m_store.GetLastError(); };
    // Several questions hold rows, so that a failure after the first has converted some would show.
    EXPECT_GT(failing.FailEachWrite([&] { return m_store.UpdateEncryptionSettings(m_survey.Get(), true, {}); }, error),
              2);
    EXPECT_EQ(ClearValues(), u"0");
    // The way back is tried in the same manner, as it writes rows of its own and can fail at each
    // of them.
    EXPECT_GT(failing.FailEachWrite([&] { return m_store.UpdateEncryptionSettings(m_survey.Get(), false, {}); }, error),
              2);
    // Now the settings say encrypted while the rows are clear again, which is the state that
    // EncryptQuestionData works from.
    m_store.SetEncryptionSettings(true, {});
    EXPECT_GT(failing.FailEachWrite([&] { return m_store.EncryptQuestionData(m_survey.Get()); }, error), 2);
    EXPECT_EQ(StoredAnswers(key), Answers(*written));
}

TEST_P(SingleStore, AStructureThatCannotBeCompletedAddsNoTable)
{
    BuildSurvey();
    const bool isSqlite = GetParam() == DatabaseEngine::Sqlite;
    const CString tables = isSqlite ? u"SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY 1"
                                    : u"SELECT tablename FROM pg_tables WHERE schemaname = current_schema() ORDER BY 1";
    // The data table's name is taken, so its creation fails after the interview table and its companions were made.
    m_connection->ExecuteNative(u"CREATE VIEW Velto0013Data AS SELECT 1 AS Taken");
    // The list of tables before the attempt; a table left over from the half-made structure would
    // make it differ.
    const CString before = Query(tables);
    CDBStructureSingle other(m_connection, 13);
    EXPECT_FALSE(other.VerifyResponseStructure(m_survey.Get()));
    EXPECT_EQ(Query(tables), before);

    m_connection->ExecuteNative(u"DROP VIEW Velto0013Data");
    ASSERT_TRUE(other.VerifyResponseStructure(m_survey.Get())) << testing::PrintToString(other.GetLastError());
    // PostgreSQL folds names without quotes to lower case, so its catalogue lists the table that
    // way.
    EXPECT_TRUE(Query(tables).Contains(isSqlite ? u"Velto0013Interview" : u"velto0013interview"));
}

TEST_P(SingleStore, FollowsANewLoopLevelAndOlderTables)
{
    m_survey.Numeric(u"Age");
    Verify();
    const int32_t first = WriteNew(*Interview({u"30"}));
    EXPECT_EQ(StoredAnswers(first), u"Age=30 ");

    // The survey had no loop when its first interview was stored. The table now has to tell passes
    // apart, and the old row must still be read as an answer outside a loop.
    m_survey.BeginLoop(u"Days", LoopType::Table, {u"Mon", u"Tue"});
    m_survey.Numeric(u"Cups");
    m_survey.End();
    m_survey.Get().SetMinorVersion(5);
    // Makes the interview table look like an older one without this column, which the verification
    // has to add again.
    CADOCatalog(m_connection).GetTable(m_store.GetInterviewTableName()).DeleteColumn(u"DeviceId");
    Verify();
    const auto second = Interview({u"40", u"1", u"2"});
    // Writes and reads inside a transaction of the host's, so the completed tables must work there
    // too.
    m_connection->BeginTrans();
    EXPECT_EQ(StoredAnswers(WriteNew(*second)), Answers(*second));
    m_connection->CommitTrans();
    EXPECT_EQ(StoredAnswers(first), u"Age=30 ");
}

TEST_P(SingleStore, CompletesAnOlderDataTableAndPutsItsRowsUnderTheirKeys)
{
    BuildSurvey();
    const auto written = LongInterview();
    const int32_t key = WriteNew(*written);
    CADOTable data = CADOCatalog(m_connection).GetTable(m_store.GetDataTableName());
    // Without these two columns the table can neither mark a row as encrypted nor hold its value,
    // as in one made before encryption.
    data.DeleteColumn(u"AnonymizationType");
    data.DeleteColumn(u"EncryptedData");

    m_score->SetAnonymity(AnonymityType::Anonymous);
    m_store.SetEncryptionKeys(Key(1), Key(2));
    // General encryption is off, so the anonymous Score alone has to be converted when the columns
    // are added.
    m_store.SetEncryptionSettings(false, {});
    Verify();
    const int32_t score = m_score->GetCodeQuestion();
    // The long interview has three scores, so three rows must have the mark 1, no clear number and
    // an encrypted value.
    EXPECT_EQ(Query(Formatted(u"SELECT COUNT(*) FROM Velto0012Data WHERE QuestionID = %ld AND AnonymizationType = 1 "
                              u"AND NumericData IS NULL AND EncryptedData IS NOT NULL",
                              score)),
              u"3");
    // The rows of other questions get the new columns but nothing in them.
    EXPECT_EQ(Query(Formatted(u"SELECT COUNT(*) FROM Velto0012Data WHERE QuestionID <> %ld AND "
                              u"(AnonymizationType IS NOT NULL OR EncryptedData IS NOT NULL)",
                              score)),
              u"0");
    EXPECT_EQ(StoredAnswers(key), Answers(*written));

    CDBStructureSingle limited(m_connection, kSurveyId);
    limited.SetEncryptionKeys(Key(1), nullptr);
    EXPECT_EQ(Answers(*Read(limited, key)).Find(u"Score"), -1);
}

TEST_P(SingleStore, OpensOnItsConnectionTextAndListsInterviewsThatWereOnlySeeded)
{
    m_survey.Single(u"Gender", {u"Man", u"Woman"});
    m_survey.Numeric(u"Age");
    m_survey.Prepare();
    // This store keeps the Access flag, under which its Booleans may not be NULL.
    CDBStructureSingle store(m_database.ConnectionText(), kSurveyId);
    ASSERT_TRUE(store.Open(false));
    ASSERT_TRUE(store.VerifyResponseStructure(m_survey.Get())) << testing::PrintToString(store.GetLastError());
    int32_t seeded = 0;
    ASSERT_TRUE(store.WriteSeed(m_survey.Get(), 4, seeded));
    const auto written = Interview({u"2", u"30"});
    int32_t key = 0;
    ASSERT_TRUE(Write(store, *written, key)) << testing::PrintToString(store.GetLastError());
    EXPECT_EQ(Answers(*Read(store, key)), Answers(*written));

    // The 9 must be gone afterwards: this list is replaced by the call and not added to.
    std::vector<int32_t> keys{9};
    std::vector<bool> completed;
    std::vector<COleDateTime> starts;
    std::vector<COleDateTime> ends;
    std::vector<CString> guids;
    ASSERT_TRUE(store.GetInterviewGuids(keys, completed, starts, ends, guids));
    ASSERT_THAT(keys, testing::UnorderedElementsAre(seeded, key));
    // The order of the interviews is not promised, so the place of each is looked up. The five
    // lists run in parallel, and one place serves for all of them.
    const int seedRow = IndexOf(keys, seeded);
    EXPECT_TRUE(starts.at(seedRow).IsValid());
    // An interview that was only seeded has a start and no end, and its identifier comes back as
    // an empty text.
    EXPECT_FALSE(ends.at(seedRow).IsValid());
    EXPECT_EQ(guids.at(seedRow), u"");
    EXPECT_EQ(CGuid(guids.at(IndexOf(keys, key))), (*written)->GetGUID());
    EXPECT_THAT(completed, testing::ElementsAre(false, false));
}

TEST_P(SingleStore, AppendsQuotaCategoriesAndListsInterviews)
{
    BuildSurvey();
    const int32_t woman = WriteNew(*Interview({u"2"}));
    const int32_t traveller = WriteNew(*LongInterview());
    EXPECT_TRUE(m_store.CheckAndUpdateQuotaCategoryFieldSize(33));
    EXPECT_FALSE(m_store.CheckAndUpdateQuotaCategoryFieldSize(801));
    // After a request for 33 the field is 64 long, and the refused request for 801 has not altered
    // that.
    EXPECT_EQ(m_connection->GetDialect().ReadColumnLength(*m_connection, u"Velto0012Interview", u"QuotaCategory"), 64);

    // Writes bytes as a literal of the engine: X'02' for SQLite, a call of decode for PostgreSQL.
    const auto bytes = [&](const CString& digits) {
        return Formatted(GetParam() == DatabaseEngine::Sqlite ? u"X'%s'" : u"decode('%s','hex')", digits);
    };
    ASSERT_TRUE(m_store.ResetQuotaCategories());
    // Adds a first byte of 0 to both interviews, also to the woman's, who has no answer to
    // question 5.
    ASSERT_TRUE(m_store.UpdateQuotaCategories(5, 0, {}, bytes(u"00"))) << LastError();
    ASSERT_TRUE(m_store.UpdateQuotaCategories(
        1, 0, {},
        Formatted(u"CASE WHEN B.ClosedData %%%% 2 = 0 AND EXISTS (SELECT 1 FROM %%s) THEN %s ELSE %s END", bytes(u"02"),
                  bytes(u"01"))))
        << LastError();
    // The woman's code 2 leaves no remainder and gets the byte 2; the man's code 1 gets the byte
    // 1. Both follow the 0 of the first call, so categories are added at the end and not replaced.
    EXPECT_EQ((*Read(m_store, woman))->GetQuotaCategory(), (CByteArray{0, 2}));
    EXPECT_EQ((*Read(m_store, traveller))->GetQuotaCategory(), (CByteArray{0, 1}));

    ASSERT_TRUE(m_store.SetInterviewCompleted(traveller, true));
    ASSERT_TRUE(m_store.WriteResult(m_survey.Get(), traveller, 4, 5, 6));
    std::vector<int32_t> keys{9};
    std::vector<int32_t> calls;
    std::vector<int32_t> agents;
    std::vector<bool> completed;
    ASSERT_TRUE(m_store.GetInterviewIds(keys, calls, agents, completed));
    EXPECT_THAT(keys, testing::UnorderedElementsAre(woman, traveller));
    // Both were written by interviewer 6, so this list needs no particular order.
    EXPECT_THAT(agents, testing::ElementsAre(6, 6));
    EXPECT_TRUE(completed.at(IndexOf(keys, traveller)));
    std::vector<int32_t> results;
    ASSERT_TRUE(m_store.RunQueryAndReturnFirstField(u"SELECT LastResult FROM Velto0012Interview ORDER BY 1", results));
    // The result 4 belongs to the traveller; the other interview still has 0.
    EXPECT_THAT(results, testing::ElementsAre(0, 4));
    ASSERT_TRUE(m_store.DeleteAllInterviews(m_survey.Get()));
    EXPECT_EQ(Query(u"SELECT COUNT(*) FROM Velto0012Data"), u"0");
}

TEST_P(SingleStore, RefusesAnInterviewWithANumberBeyondEveryDouble)
{
    // A number that reads as infinite, which no check of the page lets through but a script or an older file can
    // leave, or a time that is no number, has no form in a column of numbers: the interview is refused on every
    // engine and no row of it is kept, where SQLite stored 0 once the values were bound.
    m_survey.Numeric(u"N");
    m_survey.Open(u"Last");
    m_survey.Screens();
    Verify();
    int32_t key = 0;
    // The first four read as infinite: two by name and two because they exceed the range of a
    // double. The last stands for a time that is no number, and is set as the duration of another
    // question, as it does not come from an answer.
    for (const CString number : {u"inf", u"-Infinity", u"1e400", u"-1e999", u"nan"}) {
        const auto walk = Interview({u"1", u"x"});
        bool changed = false;
        if (number == u"nan")
            walk->Entry(u"Last").SetDuration(std::numeric_limits<double>::quiet_NaN());
        else
            walk->Entry(u"N").SetReponse(number, changed);
        // A key of its own for each case, chosen by the test, so that the two counts below look
        // for exactly the interview that was refused.
        ++key;
        int32_t written = key;
        EXPECT_FALSE(Write(m_store, *walk, written)) << ToUtf8(number);
        EXPECT_EQ(Query(Formatted(u"SELECT COUNT(*) FROM Velto0012Data WHERE InterviewID=%d", key)), u"0");
        EXPECT_EQ(Query(Formatted(u"SELECT COUNT(*) FROM Velto0012Interview WHERE InterviewID=%d", key)), u"0");
    }
}

}  // namespace
}  // namespace velto
