/*
 * Sends interviews through the response tables and back, on the several homes that such tables can
 * have. A test builds a survey, calls Verify(), answers the survey with an InterviewWalker, writes
 * the interview, and then compares what is loaded. Verify() has to come after the last question
 * and before the first write that is meant to succeed, since without the tables a write fails.
 * Many tests also read the raw rows, because a mistake that writer and reader share would cancel
 * out in a round trip.
 */
#include "platform/database/sql_dialect.h"
#include "quota/quota.h"
#include "response_tables_fixture.h"
#include "storage/main_table.h"
#include "storage/questionnaire-file/tbl_semi_open_odbc.h"
#include "support/failing_writes.h"

namespace velto {
namespace {

// A typed answer lives in two places, as a negative code in the row of the interview and as a text
// in a table of its own, so the helpers here cover both.
class StoredInterview : public ResponseTablesFixture {
protected:
    /// Gives the closed question, whose interviews may type an answer of their own.
    CQuestion& AddSemiOpenQuestion()
    {
        CQuestion& colour = m_survey.Single(u"Colour", {u"Red"});
        colour.SetSemiOuverte(true);
        return colour;
    }

    // Sets the answer directly on the entry. The interview hands out a code for the text and the
    // entry gets it negated, so that a typed answer such as -11 cannot be taken for a listed item.
    // The entry is marked as answered by hand, since no page commits it here.
    static void TypeAnswer(InterviewWalker& walk, const CQuestion& question, const CString& text)
    {
        bool changed = false;
        CReponse& entry = walk.Entry(question.GetShortcut());
        entry.SetReponseAModalite(-walk->AddSemiOpen(&question, text), changed);
        entry.SetTypeReponse(EntryState::Answered);
    }

    // The name depends on the survey id, so it is asked of the store at each call and bracketed
    // for use in plain SQL.
    CString SemiOpenTable() { return u'[' + CTblSemiOpenOdbc::GetTableName(Store().GetSurveyId(), false) + u']'; }
};
INSTANTIATE_TEST_SUITE_P(In, StoredInterview, EachHome(), HomeName);

// Nests two loops so that the key of a row grows with its depth: Cle1 is the interview, Cle2 the
// brand and Cle3 the car. One brand is dropped at the end, and the rows below it must go while a
// twin interview keeps its own.
TEST_P(StoredInterview, ReturnsWithNestedLoopsAndLosesTheRowsOfADroppedIteration)
{
    CQuestion& owner = m_survey.Single(u"Owner", {u"Yes", u"No"});
    CQuestion& why = m_survey.Open(u"Why");
    // Answering Owner with 1 keeps Why from being asked, which gives the skipped entry that is
    // checked below.
    m_survey.Routing(RoutingType::DoNotAsk, owner, Has(owner, {1}), &why);
    CQuestion& brands = m_survey.BeginLoop(u"Brands", LoopType::Preliminary, {u"A", u"B", u"C"});
    m_survey.Open(u"Remark");
    CQuestion& cars = m_survey.BeginCounterLoop(u"Cars", 3);
    CQuestion& price = m_survey.Numeric(u"Price");
    price.SetNbreDecimal(2);
    m_survey.End();
    m_survey.End();
    m_survey.BeginLoop(u"Days", LoopType::Table, {u"Mon", u"Tue"});
    m_survey.Multiple(u"Meals", {u"Lunch", u"Tea", u"Dinner"});
    m_survey.End();
    CQuestion& trips = m_survey.BeginLoop(u"Trips", LoopType::Iteration, {u"Sea", u"Hills", u"Town"});
    trips.SetNonReponse(true);
    m_survey.Numeric(u"Nights");
    m_survey.End();
    const CQuestion& colour = AddSemiOpenQuestion();
    ASSERT_TRUE(Verify());

    InterviewWalker walk(m_survey.Get());
    // In the order asked: Owner 1; brands C, then A; for C a remark and 2 cars at 12.5 and -3; for
    // A a remark and 1 car at 7; the meals of both days; Hills for 14 nights, then -1 to end the
    // trips; and Red.
    for (const CString answer :
         {u"1", u"3;1", u"it's é中😀", u"2", u"12.5", u"-3", u"x", u"1", u"7", u"3;1", u"2", u"2", u"14", u"-1", u"1"})
        walk.Answer(answer);
    ASSERT_EQ(walk.Current(), u"");
    TypeAnswer(walk, colour, u"Teal");
    walk.Entry(u"Owner").SetDuration(12.9);
    walk->SetQuotaCategory({3, 0, 255});
    const int32_t key = Save(walk.Interview());

    const CString itemSlots = Field(brands, 1) + u',' + Field(brands, 2) + u',' + Field(brands, 3);
    // Slot 0 of a question holds its time and the later slots its answers. So 12.9 is stored as
    // 12, the skipped Why as -1 without an answer, and Teal as -11.
    EXPECT_EQ(Rows(1, Field(owner, 0) + u',' + Field(why, 0) + u',' + Field(why, 1) + u',' + Field(colour, 1)),
              u"12,-1,NULL,-11");
    // The slots keep the order of choice: 5 is C and 3 is A, the same values that Cle2 carries in
    // the next table. The third slot is NULL because two brands were chosen.
    EXPECT_EQ(Rows(1, itemSlots), u"5,3,NULL");
    EXPECT_EQ(Rows(2, u"Ordre,Cle2," + Field(cars, 1)), u"1,5,2;2,3,1");
    // The rows are listed by price, not by iteration: -3 is the second car of brand 5, 12.5 its
    // first, and 7 the one car of brand 3.
    EXPECT_EQ(Rows(3, Field(price, 1) + u",Cle1,Cle2,Cle3,Ordre"), u"-3,1,5,2,2;7,1,3,1,1;12.5,1,5,1,1");

    // The second round reads what the save of a loaded interview wrote, so a value that gets lost
    // on the way through memory shows up there.
    for (int round = 0; round < 2; ++round) {
        CMasqueSaisie loaded = Load(key);
        EXPECT_EQ(Answers(loaded), Answers(walk.Interview()));
        EXPECT_EQ(loaded.GetReponse(walk.Position(u"Why")).GetTypeReponse(), EntryState::Skipped);
        EXPECT_EQ(loaded.GetReponse(walk.Position(u"Owner")).GetDuration(), 12);
        EXPECT_EQ(loaded.GetQuotaCategory(), walk->GetQuotaCategory());
        EXPECT_EQ(Save(loaded, key), key);
    }
    // Three bytes were set. A file measures their stored form as 6, a server as 3.
    EXPECT_EQ(Rows(1, u"DATALENGTH(QuotaCategory)"), IsFile() ? u"6" : u"3");

    // A twin under another key, to show that changing the first interview touches no rows but its
    // own.
    const int32_t otherKey = Save(walk.Interview());
    walk.Store(u"Brands", u"3");
    Save(walk.Interview(), key);
    // Overwriting leaves -2 in the slots without a brand, where the first save of the twin left
    // NULL. Interview 1 keeps brand 5 with its two cars; the car of brand 3 has to go as well,
    // though it lies one table deeper.
    EXPECT_EQ(Rows(1, u"Cle1," + itemSlots), u"1,5,-2,-2;2,5,3,NULL");
    EXPECT_EQ(Query(u"SELECT Cle1,Cle2 FROM " + Table(2) + u" ORDER BY 1,2"), u"1,5;2,3;2,5");
    EXPECT_EQ(Query(u"SELECT count(*) FROM " + Table(3) + u" WHERE Cle1=1"), u"2");
    EXPECT_EQ(Answers(Load(key)), Answers(walk.Interview()));
    EXPECT_NE(Answers(Load(otherKey)), Answers(walk.Interview()));
}

// Ordre is the place among the saved iterations and no fixed property of an item. With C and A
// chosen, C has 1 and A has 2; once C is dropped, A moves up to 1 instead of keeping a 2 with a
// gap before it.
TEST_P(StoredInterview, NumbersTheSavedIterationsAfreshAtEachSave)
{
    m_survey.BeginLoop(u"Brands", LoopType::Preliminary, {u"A", u"B", u"C"});
    m_survey.Open(u"Remark");
    m_survey.End();
    ASSERT_TRUE(Verify());

    InterviewWalker walk(m_survey.Get());
    for (const CString answer : {u"3;1", u"on C", u"on A"})
        walk.Answer(answer);
    const int32_t key = Save(walk.Interview());
    EXPECT_EQ(Rows(2, u"Cle2,Ordre"), u"1,2;3,1");
    walk.Store(u"Brands", u"1");
    Save(walk.Interview(), key);
    EXPECT_EQ(Rows(2, u"Cle2,Ordre"), u"1,1");
    EXPECT_EQ(Answers(Load(key)), Answers(walk.Interview()));
}

// Uses values that are easily altered on the way: a date with a time, three decimals, an explicit
// non-answer, and a long text full of quotes, semicolons, line breaks and a character that takes
// two units.
TEST_P(StoredInterview, ReturnsDatesLongTextsAndTimes)
{
    m_survey.BeginChapter(u"Part").SetArret(true);
    m_survey.Date(u"Day");
    m_survey.Date(u"Stamp", DateType::DateAndTime);
    m_survey.Numeric(u"Price").SetNbreDecimal(3);
    m_survey.Open(u"Letter");
    m_survey.Open(u"Blank");
    m_survey.Single(u"Pick", {u"A", u"B"}).SetNonReponse(true);
    m_survey.End();
    ASSERT_TRUE(Verify());

    InterviewWalker walk(m_survey.Get());
    CString letter;
    for (int line = 0; line < 700; ++line)
        letter += u"it's \"é中😀\";\n";
    const std::pair<CString, CString> answers[] = {
        {u"Day", u"06/05/2024"}, {u"Stamp", u"06/05/2024 10:30:15"}, {u"Price", u"0.125"}, {u"Letter", letter},
        {u"Pick", u"-1"},
    };
    for (const auto& [name, answer] : answers)
        walk.Store(name, answer);
    // An empty text is an answer only when time was spent on it.
    bool changed = false;
    walk.Entry(u"Blank").SetReponse({}, changed);
    walk.Entry(u"Blank").SetTypeReponse(EntryState::Answered);
    // The fraction is dropped, so 3.7 comes back as 3, which still counts as time spent.
    walk.Entry(u"Blank").SetDuration(3.7);
    walk.Entry(u"Part").SetDuration(44);

    int32_t key = Save(walk.Interview());
    // What was loaded is written back under the same key and read again, so the comparisons cover
    // two trips. The row count of 1 shows that the second write replaced the row.
    CMasqueSaisie first = Load(key);
    ASSERT_TRUE(Succeeds(Store().WriteMasque(m_survey.Get(), first, key, 7, 9, true, true, nullptr)));
    const CMasqueSaisie loaded = Load(key);
    EXPECT_EQ(Rows(1, u"count(*)"), u"1");
    EXPECT_EQ(Answers(loaded), Answers(walk.Interview()));
    EXPECT_EQ(loaded.GetReponse(walk.Position(u"Letter")).GetReponse(), letter);
    EXPECT_EQ(loaded.GetReponse(walk.Position(u"Blank")).GetDuration(), 3);
    EXPECT_EQ(loaded.GetReponse(walk.Position(u"Part")).GetDuration(), 44);
}

// The tables cannot tell an answer that a committed page gave from a value that a page left without committing it,
// so that what they give back is to be asked again, and no link passes it before a page gives it again.
TEST_P(StoredInterview, GivesBackAnswersThatNoLinkPassesBeforeAPageGivesThemAgain)
{
    m_survey.Open(u"Name");
    m_survey.Numeric(u"Age");
    m_survey.Open(u"Last");
    ASSERT_TRUE(Verify());
    InterviewWalker walk(m_survey.Get());
    walk.Answer(u"Ann");
    walk.Answer(u"30");
    // Goes back to the first entry, so that the save happens with two answers lying at or after
    // the current position.
    walk->ReculerUpToExactly(0);
    const CMasqueSaisie loaded = Load(Save(walk.Interview()));
    for (const int position : {0, 1}) {
        EXPECT_EQ(loaded.GetReponse(position).GetTypeReponse(), EntryState::AskAgain);
        EXPECT_TRUE(loaded.GetReponse(position).IsFromUncommittedPage());
    }
    // Although Name and Age come back with their values, the interview resumes at its start and
    // not at Last.
    EXPECT_EQ(loaded.GetFirstEntryToAsk(), 0);
}

TEST_P(StoredInterview, KeepsItsBackgroundData)
{
    m_survey.Numeric(u"Age");
    m_survey.Numeric(u"Size");
    m_survey.Screens();
    ASSERT_TRUE(Verify());
    InterviewWalker walk(m_survey.Get(), 4711);
    walk.Answer(u"30");
    // The two offsets differ, 120 and 180, so that a mix-up of start and end would be noticed.
    walk->SetStartTime(COleDateTime(2024, 5, 6, 10, 0, 0), 120);
    walk->SetEndTime(COleDateTime(2024, 5, 6, 10, 30, 0), 180);
    walk->SetIPAddress(u"10.0.0.1");
    walk->SetBrokerId(u"broker", u"p1");
    walk->SetWebResolution(u"800x600");
    walk->SetLatitude(48.25);
    walk->SetMainInterviewCode(3);
    walk->SetDeviceId(u"tablet");
    walk->SetClickCount(8);
    walk->GetQuota().SetShowQuotaInVeltoClient(true);

    const CMasqueSaisie loaded = Load(Save(walk.Interview()));
    // Goes through the list of main fields, so a field that is added there with a getter is
    // compared without a change here. Quota is left out and checked by HasQuota() below.
    for (const MainField& field : MainFields()) {
        if (field.get && field.name != u"Quota") {
            EXPECT_TRUE(field.get(loaded) == field.get(walk.Interview())) << CString(field.name);
        }
    }
    // Size is the last question seen because Age was answered and Size was not. The 7 and the 9
    // are the call and the interviewer that come with Save().
    EXPECT_EQ(Rows(1, u"Seed,CallId,CodeEnqueteur,Broker,BrokerPanelId,Latitude,LastResult,LastSeenQuestion"),
              u"4711,7,9,broker,p1,48.25,3,Size");
    EXPECT_EQ(loaded.GetSeed(), 4711);
    EXPECT_EQ(loaded.GetGUID().ToString(), walk->GetGUID().ToString());
    EXPECT_EQ(loaded.GetCurrentPositionAsString(), u"Size");
    EXPECT_EQ(loaded.GetDeviceId(), u"tablet");
    EXPECT_TRUE(loaded.IsCompleted() && loaded.GetAgentId() == 9 && loaded.GetCallId() == 7);
    EXPECT_TRUE(loaded.HasQuota());
}

TEST_P(StoredInterview, StoresEveryTextThatARespondentOrAStartAddressGives)
{
    m_survey.Open(u"Remark");
    const CQuestion& colour = AddSemiOpenQuestion();
    ASSERT_TRUE(Verify());
    // Built from single units, because a plain literal would be read as ending at its NUL.
    const CString withNul(std::u16string{u'a', u'\0', u'b'});
    InterviewWalker walk(m_survey.Get());
    walk.Answer(withNul);
    // Each is cut before the pair of units that would not fit whole.
    TypeAnswer(walk, colour, CString(u'x', 254) + u"😀y");
    walk->SetBrokerId(CString(u'b', 49) + u"😀tail", CString(u'p', 60));

    // The key starts at 0 both times, so this writes two interviews with the same typed text. The
    // single LibelleSO found at the end shows that they share one stored answer.
    for (int save = 0; save < 2; ++save) {
        int32_t key = 0;
        ASSERT_TRUE(Succeeds(Store().WriteMasque(m_survey.Get(), walk.Interview(), key, 0, 0, true, true, nullptr)));
        const CMasqueSaisie loaded = Load(key);
        // PostgreSQL cannot hold a NUL in a text, so U+FFFD takes its place there. The other homes
        // return the text unchanged.
        const bool keepsNul = GetParam() != TableHome::PostgreSqlServer;
        EXPECT_EQ(loaded.GetReponse(walk.Position(u"Remark")).GetReponse(), keepsNul ? withNul : u"a\uFFFDb");
        EXPECT_EQ(CString(loaded.GetBroker()), CString(u'b', 49));
        EXPECT_EQ(CString(loaded.GetBrokerPanelId()), CString(u'p', 50));
    }
    EXPECT_EQ(Query(u"SELECT LibelleSO FROM " + SemiOpenTable() + u" WHERE CodeQuestion<>-1"), CString(u'x', 254));
}

TEST_P(StoredInterview, KeepsNoPositionThatIsTooLongForItsColumn)
{
    // Cut short, the position of the twelfth shop would name the first.
    CStringArray shops;
    for (int shop = 1; shop <= 12; ++shop)
        shops.push_back(Formatted(u"Shop %d", shop));
    m_survey.BeginLoop(u"Shops", LoopType::Table, shops);
    // With 253 letters, the position ending in :1 has 255 units and the one ending in :12 has 256.
    // Losing the last unit would turn the twelfth shop into the first, a position that exists and
    // so would raise no error.
    const CString& shortcut = m_survey.Open(CString(u'S', 253)).GetShortcut();
    m_survey.End();
    m_survey.Open(u"Last");
    ASSERT_TRUE(Verify());
    InterviewWalker walk(m_survey.Get());
    // Eleven answers leave the interview waiting at the twelfth shop.
    for (int shop = 1; shop < 12; ++shop)
        walk.Answer(u"text");
    const int32_t key = Save(walk.Interview());
    CMasqueSaisie read = Load(key);
    EXPECT_NE(read.GetCurrentPositionAsString(), shortcut + u":1");
    EXPECT_EQ(Query(u"SELECT LastSeenQuestion FROM " + Table(1)), u"");

    // An empty column must not stay empty: once the current position fits, the next save stores it
    // again.
    walk.Answer(u"text");
    ASSERT_EQ(walk.Current(), u"Last");
    Save(walk.Interview(), key);
    EXPECT_EQ(Load(key).GetCurrentPositionAsString(), u"Last");
}

TEST_P(StoredInterview, KeepsNoPositionThatIsTooLongForTheColumnOfAnUpgradedTable)
{
    // A table that its upgrade gave the position has a narrower column for it than a new table.
    m_survey.BeginLoop(u"Shops", LoopType::Table, {u"A", u"B"});
    const CString& shortcut = m_survey.Open(CString(u'S', 49)).GetShortcut();
    m_survey.End();
    m_survey.Open(u"Last");
    ASSERT_TRUE(Verify());
    // Verify() created the column as a new table has it, so it is dropped and added again with a
    // width of 50. This has to happen before the first save.
    Query(u"ALTER TABLE " + Table(1) + u" DROP COLUMN LastSeenQuestion");
    const auto table = Store().NewVeltoTableDef(Store().GetResponseTableName(1));
    ASSERT_TRUE(Store().TryCreateField(*table, u"LastSeenQuestion", ColumnType::Text, 50, false));

    InterviewWalker walk(m_survey.Get());
    walk.Answer(u"text");
    // 49 letters and :2 make 51 units, one more than this column takes. The width has to be that
    // of the actual column, since a check against the width in a new table would let this position
    // through.
    ASSERT_EQ(walk->GetCurrentPositionAsString(), shortcut + u":2");
    const int32_t key = Save(walk.Interview());
    EXPECT_EQ(Query(u"SELECT LastSeenQuestion FROM " + Table(1)), u"");
    walk.Answer(u"text");
    Save(walk.Interview(), key);
    EXPECT_EQ(Load(key).GetCurrentPositionAsString(), u"Last");
}

// Gives the outer loop one time, on its first entry, and the inner loop one time per outer
// iteration. The three numbers differ, so that a time that lands on a wrong entry changes the
// text.
TEST_P(StoredInterview, KeepsTheTimesOfTableLoopsThroughAReadAndASave)
{
    const CQuestion& days = m_survey.BeginLoop(u"Days", LoopType::Table, {u"Mon", u"Tue"});
    m_survey.BeginLoop(u"Meals", LoopType::Table, {u"Lunch", u"Dinner"});
    m_survey.Numeric(u"Cost");
    m_survey.End();
    m_survey.End();
    ASSERT_TRUE(Verify());
    InterviewWalker walk(m_survey.Get());
    walk.Finish(u"3");
    std::vector<int> outer;
    for (int position = 0; position < walk->GetNbreReponse(); ++position) {
        if (walk->GetQuestionParNroReponse(position) == &days)
            outer.push_back(position);
    }
    ASSERT_EQ(outer.size(), 2U);
    const auto times = [&](const CMasqueSaisie& interview) {
        CString text = Formatted(u"%g", interview.GetReponse(outer[0]).GetDuration());
        // The first entry of the inner loop directly follows the entry of its outer iteration,
        // hence the + 1.
        for (const int iteration : outer)
            text.AppendFormat(u" %g", interview.GetReponse(iteration + 1).GetDuration());
        return text;
    };
    walk->GetAdrReponse(outer[0])->SetDuration(107);
    walk->GetAdrReponse(outer[0] + 1)->SetDuration(109);
    walk->GetAdrReponse(outer[1] + 1)->SetDuration(115);
    ASSERT_EQ(times(walk.Interview()), u"107 109 115");

    const int32_t key = Save(walk.Interview());
    CMasqueSaisie read = Load(key);
    EXPECT_EQ(times(read), u"107 109 115");
    // Saving what was read must neither move the times nor add to them.
    Save(read, key);
    EXPECT_EQ(times(Load(key)), u"107 109 115");
}

TEST_P(StoredInterview, KeepsTheTimeOfATableLoopWhoseFirstIterationARoutingSkips)
{
    m_survey.Single(u"Pick", {u"Yes", u"No"});
    const CQuestion& days = m_survey.BeginLoop(u"Days", LoopType::Table, {u"Mon", u"Tue"});
    const CQuestion& cost = m_survey.Numeric(u"Cost");
    m_survey.End();
    // Leaves out Cost on Monday, where CurrentItem(1) is 1, and asks it on Tuesday. The condition
    // is tested before the question and not during or after it.
    CFiltre& onlyTuesday = m_survey.Routing(RoutingType::DoNotAsk, cost, ScriptTest(u"CurrentItem(1) = 1"), &cost);
    onlyTuesday.SetBefore(true);
    onlyTuesday.SetDuring(false);
    onlyTuesday.SetAfter(false);
    ASSERT_TRUE(Verify());
    InterviewWalker walk(m_survey.Get());
    // Makes sure that Monday's Cost was really passed over. Without that, the time set below would
    // lie on an ordinary iteration and the test would prove nothing.
    ASSERT_EQ(walk.Finish(u"1"), u"Pick Cost:2");
    const int loop = walk.Position(days.GetShortcut());
    walk->GetAdrReponse(loop)->SetDuration(107);

    const int32_t key = Save(walk.Interview());
    CMasqueSaisie read = Load(key);
    EXPECT_EQ(read.GetReponse(loop).GetDuration(), 107);
    Save(read, key);
    EXPECT_EQ(Load(key).GetReponse(loop).GetDuration(), 107);
}

// The minor version of the survey tells the store which columns to count on. Version 3 copes
// without DeviceId but fails without Broker, and version 2 works without either.
TEST_P(StoredInterview, ToleratesTheColumnsThatOlderVersionsLack)
{
    m_survey.Numeric(u"Age");
    ASSERT_TRUE(Verify());
    const auto mainTable = Store().NewVeltoTableDef(Store().GetResponseTableName(1));
    mainTable->DeleteField(u"DeviceId");
    m_survey.Get().SetMinorVersion(3);
    EXPECT_EQ(Answers(Load(SaveAnswering(u"1"))), u"Age=1");

    mainTable->DeleteField(u"Broker");
    InterviewWalker walk(m_survey.Get());
    int32_t key = 0;
    EXPECT_FALSE(Store().WriteMasque(m_survey.Get(), walk.Interview(), key, 0, 0, false, false, nullptr));
    // The message has to name the step that failed, so that a failure elsewhere does not pass for
    // the expected one.
    EXPECT_TRUE(Store().GetLastError().Contains(u"WriteBackgroundData")) << Store().GetLastError();

    m_survey.Get().SetMinorVersion(2);
    const CMasqueSaisie loaded = Load(Save(walk.Interview()));
    // At minor version 2 the panel id comes back as -1, while the offset of the start time still
    // makes the trip.
    EXPECT_EQ(loaded.GetPanelId(), -1);
    EXPECT_EQ(loaded.GetStartTimeUTCOffset(), walk->GetStartTimeUTCOffset());
}

// The two forms of WriteMasque() treat a new typed answer differently. Without the list, the
// answer is added to the survey at once; with it, the answer is handed back in the list and the
// survey stays as it was.
TEST_P(StoredInterview, NamesATypedAnswerByItsStoredId)
{
    const CQuestion& colour = AddSemiOpenQuestion();
    ASSERT_TRUE(Verify());
    InterviewWalker first(m_survey.Get());
    TypeAnswer(first, colour, u"Teal");
    int32_t key = 0;
    ASSERT_TRUE(Succeeds(Store().WriteMasque(m_survey.Get(), first.Interview(), key, 0, 0, true, true, nullptr)));
    EXPECT_EQ(Answers(Load(key)), u"Colour=-11");
    ASSERT_EQ(m_survey.Get().CopySemiOpens(colour).size(), 1u);

    InterviewWalker second(m_survey.Get());
    TypeAnswer(second, colour, u"Mauve");
    CMasqueSaisie::SemiOpens added;
    key = 0;
    ASSERT_TRUE(Store().WriteMasque(m_survey.Get(), second.Interview(), key, 0, 0, true, true, added, nullptr));
    ASSERT_EQ(added.size(), 1u);
    // Teal already has 11, so Mauve gets the next code.
    EXPECT_EQ(added[0]->GetCode(), 12);
    // Still Teal alone: bringing Mauve into the survey is left to the caller that received the
    // list.
    EXPECT_EQ(m_survey.Get().CopySemiOpens(colour).size(), 1u);
    EXPECT_EQ(Rows(1, Field(colour, 1)), u"-12;-11");
}

TEST_P(StoredInterview, StaysAsItWasWhenATypedAnswerCannotBeStored)
{
    const CQuestion& colour = AddSemiOpenQuestion();
    ASSERT_TRUE(Verify());
    int32_t key = SaveAnswering(u"1");
    // Takes away the table for the text and leaves that of the interview intact, so that a write
    // that stored the row first would be found out.
    Query(u"DROP TABLE " + SemiOpenTable());

    InterviewWalker walk(m_survey.Get());
    TypeAnswer(walk, colour, u"Teal");
    const CString typed = Answers(walk.Interview());
    CMasqueSaisie::SemiOpens added;
    EXPECT_FALSE(Store().WriteMasque(m_survey.Get(), walk.Interview(), key, 1, 1, false, true, added, nullptr));
    EXPECT_FALSE(Store().WriteMasque(m_survey.Get(), walk.Interview(), key, 1, 1, false, true, nullptr));
    // The interview in memory keeps the code it had before the two failed writes, and the row
    // keeps call 7 and item 1 instead of call 1 and a typed answer.
    EXPECT_EQ(Answers(walk.Interview()), typed);
    EXPECT_EQ(Rows(1, u"CallId," + Field(colour, 1)), u"7,1");
}

TEST_P(StoredInterview, AWriteOrADeletionThatFailsAtAnyRowLeavesEveryTableAsItWas)
{
    m_survey.Single(u"Owner", {u"Yes", u"No"});
    m_survey.BeginLoop(u"Brands", LoopType::Preliminary, {u"A", u"B", u"C"});
    m_survey.Numeric(u"Score");
    m_survey.End();
    const CQuestion& colour = AddSemiOpenQuestion();
    ASSERT_TRUE(Verify());
    InterviewWalker old(m_survey.Get());
    for (const CString answer : {u"1", u"1;2", u"5", u"6", u"1"})
        old.Answer(answer);
    const int32_t key = Save(old.Interview());

    FailingWrites failing(Store().GetConnection());
    const auto error = [&] { return Store().GetLastError(); };
    for (const bool firstForm : {true, false}) {
        SCOPED_TRACE(firstForm ? "first form" : "second form");
        // The new answers replace brands 1 and 2 with brand 3, so the first of these saves has
        // loop rows to remove as well as rows to write.
        InterviewWalker walk(m_survey.Get());
        for (const CString answer : {u"2", u"3", u"7"})
            walk.Answer(answer);
        TypeAnswer(walk, colour, firstForm ? u"Teal" : u"Mauve");
        int32_t usedKey = key;
        // This can run many times, so what it leaves behind matters: usedKey lives outside and
        // must survive a failure unchanged, while the list of added answers starts empty at each
        // attempt.
        const auto write = [&] {
            CMasqueSaisie::SemiOpens added;
            if (firstForm)
                return Store().WriteMasque(m_survey.Get(), walk.Interview(), usedKey, 7, 9, true, true, added, nullptr);
            return Store().WriteMasque(m_survey.Get(), walk.Interview(), usedKey, 7, 9, true, true, nullptr);
        };
        // A count above 1 shows that the save takes several writes, so that a failure after the
        // first of them was tried too.
        EXPECT_GT(failing.FailEachWrite(write, error), 1);
        EXPECT_EQ(usedKey, key);
        EXPECT_EQ(Answers(Load(key)), Answers(walk.Interview()));
    }
    // One row for each text, although the saves were attempted repeatedly: the failed attempts
    // left no text behind.
    EXPECT_EQ(Query(u"SELECT COUNT(*) FROM " + SemiOpenTable() + u" WHERE LibelleSO IN ('Teal', 'Mauve')"), u"2");

    InterviewWalker added(m_survey.Get());
    added.Answer(u"2");
    int32_t newKey = 0;
    EXPECT_GT(failing.FailEachWrite(
                  [&] {
                      // A failed insertion must not hand out a key, or the next attempt would
                      // start with the key of an interview that does not exist.
                      EXPECT_EQ(newKey, 0);
                      return Store().WriteMasque(m_survey.Get(), added.Interview(), newKey, 0, 0, true, true, nullptr);
                  },
                  error),
              0);
    EXPECT_EQ(Answers(Load(newKey)), u"Owner=2");

    EXPECT_GT(failing.FailEachWrite([&] { return Store().DeleteInterview(key, m_survey.Get()); }, error), 1);
    // The new interview is what remains in the main table. It was saved before any brand was
    // chosen and so has no row in the second table.
    EXPECT_EQ(Rows(1, u"Cle1") + u'/' + Rows(2, u"Cle1"), Formatted(u"%d/", newKey));
}

// The first form uses the key it is given, 57, though no row has it. The second form replaces the
// unknown key 90 with the one after the highest, 58. WriteSeed() adds a row as well, so it changes
// the 58 it is given to 59.
TEST_P(StoredInterview, TakesAnUnusedKeyOnlyInTheFirstForm)
{
    m_survey.Numeric(u"Age");
    InterviewWalker walk(m_survey.Prepare());
    int32_t key = 0;
    // Fails because Verify() has not run yet.
    EXPECT_FALSE(Store().WriteSeed(m_survey.Get(), 5, key));
    ASSERT_TRUE(Verify());

    EXPECT_EQ(Save(walk.Interview(), 57), 57);
    key = 90;
    EXPECT_TRUE(Store().WriteMasque(m_survey.Get(), walk.Interview(), key, 0, 0, true, true, nullptr));
    EXPECT_EQ(key, 58);
    EXPECT_TRUE(Store().WriteSeed(m_survey.Get(), 5, key));
    EXPECT_EQ(key, 59);
    // The save takes part in the transaction of its caller, so the rollback removes it and the
    // list of keys ends at 59.
    Store().BeginTrans();
    Save(walk.Interview());
    Store().RollbackTrans();
    EXPECT_EQ(Rows(1, u"Cle1,Seed"), u"57,1;58,1;59,5");

    CMasqueSaisie missing(&m_survey.Get());
    // No row has key 3, so reading fails and leaves the interview marked as not created.
    EXPECT_FALSE(Store().ReadMasque(missing, 3, true) || missing.IsCreated());
}

TEST_P(StoredInterview, UpdatesOnlyTheListedTablesAndLosesNoRowOfThem)
{
    m_survey.Numeric(u"Age");
    m_survey.BeginLoop(u"Days", LoopType::Table, {u"Mon"});
    m_survey.Numeric(u"Hours");
    m_survey.BeginLoop(u"Meals", LoopType::Table, {u"Tea"});
    m_survey.Numeric(u"Cups");
    m_survey.End();
    m_survey.End();
    ASSERT_TRUE(Verify());
    const int32_t key = SaveAnswering(u"1");

    InterviewWalker walk(m_survey.Get());
    walk.Finish(u"2");
    // The list counts tables from 0, so 2 means the third one, which holds Cups. Age and Hours
    // therefore keep their 1 when the interview is updated.
    const CDWordArray innermost = {2};
    Save(walk.Interview(), key, &innermost);
    EXPECT_EQ(Answers(Load(key)), u"Age=1 Hours:1=1 Cups:1:1=2");
    // A new interview has no earlier rows to keep, so here the list does not hold back the other
    // tables.
    EXPECT_EQ(Answers(Load(Save(walk.Interview(), 0, &innermost))), Answers(walk.Interview()));
}

TEST_P(StoredInterview, SharesTheRowsOfLinkedLoopsAndLeavesOutAnUnsavedOne)
{
    const CQuestion& days = m_survey.BeginLoop(u"Days", LoopType::Table, {u"Mon", u"Tue"});
    m_survey.Numeric(u"Hours");
    m_survey.End();
    // Takes its items from Days and shares its rows, so Pay is stored beside Hours. That leaves
    // two tables, the main one and the one of Days with a row for each day.
    CQuestion& again = m_survey.BeginLoop(u"Again", LoopType::Table, {});
    again.SetTypeLiaison(LinkType::All);
    again.SetCodeQuestionSource(days.GetCodeQuestion());
    again.SetLevelLink(true);
    again.SetNbMaxReponse(2);
    m_survey.Numeric(u"Pay");
    m_survey.End();
    // Lost is absent from the loaded answers, and its loop adds nothing to the table count.
    m_survey.BeginLoop(u"Unsaved", LoopType::Table, {u"A"}).SetSaved(false);
    m_survey.Numeric(u"Lost");
    m_survey.End();
    ASSERT_TRUE(Verify());

    EXPECT_EQ(Answers(Load(SaveAnswering(u"4"))), u"Hours:1=4 Hours:2=4 Pay:1=4 Pay:2=4");
    EXPECT_EQ(Store().GetResponseTableCount(), 2);
    EXPECT_EQ(Rows(2, u"Cle2"), u"1;2");
}

TEST_P(StoredInterview, ReportsTheQuestionThatCannotBeWritten)
{
    const CQuestion& age = m_survey.Numeric(u"Age");
    ASSERT_TRUE(Verify());
    // Removes the column of the answer after Verify() has made it, so that the write fails at a
    // known question and the message has to end with its shortcut.
    Store()
        .NewVeltoTableDef(Store().GetResponseTableName(1))
        ->DeleteField(Store().GetFieldName(age.GetCodeQuestion(), 1));
    InterviewWalker walk(m_survey.Get());
    int32_t key = 0;
    EXPECT_FALSE(Store().WriteMasque(m_survey.Get(), walk.Interview(), key, 0, 0, true, true, nullptr));
    const CString error = Store().GetLastError();
    EXPECT_TRUE(error.Contains(u"CDBStructureVirtual.SaveSubQuestionnaire") && error.EndsWith(u" (Age)")) << error;
}

TEST_P(StoredInterview, IsListedMarkedAndDeleted)
{
    m_survey.BeginLoop(u"Days", LoopType::Table, {u"Mon"});
    m_survey.Numeric(u"Hours");
    m_survey.End();
    // Before the tables exist, deleting one interview fails, while deleting all of them counts as
    // done.
    EXPECT_FALSE(Store().DeleteInterview(1, m_survey.Get()));
    EXPECT_TRUE(Store().DeleteAllInterviews(m_survey.Get()));
    ASSERT_TRUE(Verify());
    for (int interview = 0; interview < 3; ++interview)
        SaveAnswering(u"1");
    // Makes the survey forget its number of tables. The deletion still has to reach the loop rows
    // of interview 2, as the list of table 2 shows.
    m_survey.Get().SetResponseTableCount(-1);
    EXPECT_TRUE(Store().DeleteInterview(2, m_survey.Get()));
    EXPECT_TRUE(Store().SetInterviewCompleted(1, false));
    EXPECT_TRUE(Store().WriteResult(m_survey.Get(), 3, 4, 5, 6));
    EXPECT_EQ(Rows(2, u"Cle1"), u"1;3");
    EXPECT_EQ(Rows(1, u"Cle1,LastResult,LastSubResult,CallCount"), u"1,0,0,0;3,4,5,6");

    std::vector<int32_t> keys, callIds, interviewers;
    std::vector<bool> completed;
    std::vector<COleDateTime> starts, ends;
    CStringArray guids;
    // The same vectors go through all three calls, so each call has to replace their contents: two
    // keys are expected at the end, not six.
    EXPECT_TRUE(Store().GetInterviewIds(keys, callIds, interviewers, completed));
    EXPECT_TRUE(Store().GetInterviewDetails(keys, callIds, interviewers, completed, starts, ends));
    ASSERT_TRUE(Store().GetInterviewGuids(keys, completed, starts, ends, guids));
    ASSERT_EQ(keys, (std::vector{1, 3}));
    EXPECT_EQ(callIds, (std::vector{7, 7}));
    EXPECT_EQ(interviewers, (std::vector{9, 9}));
    EXPECT_EQ(completed, (std::vector{false, true}));
    // Interview 1 was set back to not completed and has no end, which is reported as an invalid
    // date.
    EXPECT_TRUE(starts[0].IsValid() && ends[0].GetStatus() == COleDateTime::invalid && guids[0] != guids[1]);

    EXPECT_TRUE(Store().DeleteAllInterviews(m_survey.Get()));
    EXPECT_EQ(Rows(1, u"Cle1") + Rows(2, u"Cle1"), u"");
}

TEST_P(StoredInterview, GetsItsQuotaCategoriesFromItsOwnRows)
{
    m_survey.Numeric(u"Age");
    const CQuestion& wide = WideQuestion(m_survey, u"Wide", 100);
    ASSERT_TRUE(Verify());
    // These become rows 1 and 2, with the answers 1 and 2. The two calls of WriteSeed() add rows 3
    // and 4, which have no answer.
    SaveAnswering(u"1");
    SaveAnswering(u"2");
    int32_t key = 0;
    ASSERT_TRUE(Store().WriteSeed(m_survey.Get(), 5, key));

    const auto width = [&] {
        return Store().GetCatalog()->GetTable(Store().GetResponseTableName(1)).FindColumn(u"QuotaCategory")->size;
    };
    // A request for 32 ends with a width of 32, one for 801 is refused and changes nothing, and
    // one for 33 gives 64.
    EXPECT_TRUE(Store().CheckAndUpdateQuotaCategoryFieldSize(32));
    EXPECT_FALSE(Store().CheckAndUpdateQuotaCategoryFieldSize(801));
    EXPECT_EQ(width(), 32);
    EXPECT_TRUE(Succeeds(Store().CheckAndUpdateQuotaCategoryFieldSize(33)));
    EXPECT_EQ(width(), 64);
    EXPECT_TRUE(Store().WriteSeed(m_survey.Get(), 6, key));

    const CSqlDialect& dialect = Store().GetConnection()->GetDialect();
    // Puts an expression into the SQL of the engine at hand, because it is passed on as a ready
    // piece of a statement.
    const auto native = [&](const CString& expression) { return dialect.Translate(expression).front(); };
    const CString byAnswer = u"CASE B." + Field(wide, 1) + u" WHEN 1 THEN 0x0100 WHEN 2 THEN 0x8200 ELSE 0x0000 END";
    // The reset comes first because each update appends its bytes to what a row has. Row 2 gets
    // 0x8200 and then 0x0700, which makes 0x82000700. Rows 3 and 4 fall to the ELSE branch and end
    // with 0x00000700.
    EXPECT_TRUE(Succeeds(Store().ResetQuotaCategories()));
    EXPECT_TRUE(Succeeds(Store().UpdateQuotaCategories(0, 2, {}, native(byAnswer))));
    EXPECT_TRUE(Succeeds(Store().UpdateQuotaCategories(0, 1, {}, native(u"0x0700"))));
    EXPECT_EQ(Rows(1, u"Cle1,QuotaCategory"), u"1,0x01000700;2,0x82000700;3,0x00000700;4,0x00000700");
}

// Imitates an old file: the main table is created with the first 12 fields, and the upgrade has to
// add the others before an interview with a device and a click count can be stored and read.
TEST(UpgradedFile, TakesInterviewsWithTheNewestFields)
{
    TestQuestionnaireFile file(500);
    CDBStructureAdo& store = file.Store();
    const auto mainTable = store.CreateVeltoTableDef(store.GetResponseTableName(1), 1, true);
    for (const MainField& field : MainFields().first(12))
        store.TryCreateField(*mainTable, field.name, field.type, field.size, false);
    SurveyBuilder survey;
    ASSERT_TRUE(store.MoveToMostRecentVersion(survey.Get())) << store.GetLastError();

    InterviewWalker walk(survey.Prepare());
    walk->SetDeviceId(u"tablet");
    walk->SetClickCount(8);
    int32_t key = 0;
    CMasqueSaisie loaded(&survey.Get());
    // The load runs only if the write succeeded, so the error shown belongs to the call that
    // failed.
    ASSERT_TRUE(store.WriteMasque(survey.Get(), walk.Interview(), key, 0, 0, true, true, nullptr) &&
                store.ReadMasque(loaded, key, true))
        << store.GetLastError();
    EXPECT_EQ(loaded.GetDeviceId(), u"tablet");
    EXPECT_EQ(loaded.GetClickCount(), 8);
}

}  // namespace
}  // namespace velto
