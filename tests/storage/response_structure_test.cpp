/*
 * Checks where the answers of a survey are placed in the response tables, and that this placement
 * survives growth, retyping, rollback and failure. A test builds a survey, verifies the structure,
 * and then compares three things: the table and slot ranges kept on the questions, the number of
 * fields of each table, and the interviews that read back. The fixture runs most of these in a
 * questionnaire file and in a server layout on two engines. The plain tests at the end cover
 * layouts, field names and interviewers on a questionnaire file.
 */
#include "response_tables_fixture.h"
#include "support/failing_writes.h"

namespace velto {
namespace {

/// The fields of every response table, one table to a line.
CString LayoutOf(CDBStructureAdo& store)
{
    CString layout;
    // Response tables are numbered from 1. The names come from the catalogue, so the text shows
    // what the database really holds and not what the questionnaire believes; two layouts compare
    // equal only with the same fields in the same order.
    for (int table = 1, count = store.GetResponseTableCount(); table <= count; ++table) {
        const CADOTable definition = store.GetCatalog()->GetTable(store.GetResponseTableName(table));
        for (const ColumnDefinition& column : definition.GetColumns())
            layout += column.name + u' ';
        layout += u'\n';
    }
    return layout;
}

// Adds to the fixture the means to compare the shape of the tables before and after a change.
class ResponseStructure : public ResponseTablesFixture {
protected:
    /// The number of fields of each table.
    std::vector<int> Widths()
    {
        std::vector<int> widths;
        for (int table = 1, count = Store().GetResponseTableCount(); table <= count; ++table)
            widths.push_back(Store().NewVeltoTableDef(Store().GetResponseTableName(table))->GetFieldCount());
        return widths;
    }

    /// Leaves the main table without an answer and one loop without a body.
    void AddMixedSurvey()
    {
        WideQuestion(m_survey, u"Wide", 100);
        m_survey.BeginLoop(u"Trips", LoopType::Iteration, {u"Sea", u"Hills"});
        m_survey.Open(u"Where");
        WideQuestion(m_survey, u"Wider", 130);
        m_survey.End();
        m_survey.Numeric(u"Unsaved").SetSaved(false);
        m_survey.BeginCounterLoop(u"Empty", 2);
        m_survey.End();
    }
};
INSTANTIATE_TEST_SUITE_P(In, ResponseStructure, EachHome(), HomeName);

TEST_P(ResponseStructure, SpreadsTheSlotsOfAWideQuestionOverTables)
{
    CQuestion& wide = WideQuestion(m_survey, u"Wide", 200);
    ASSERT_TRUE(Verify());
    // A range reads as table, first slot, last slot: 86 slots lie in table 1 and 114 in table 2,
    // 200 in all. The widths are larger than that, as the tables have fields besides these slots:
    // 42 in the first and 1 in the second.
    EXPECT_EQ(wide.GetAdditionalTables(), u"1:1,86;2:87,200");
    EXPECT_EQ(Widths(), (std::vector{128, 115}));
    EXPECT_EQ(Answers(Load(SaveAnswering(FirstResponses(100)))), u"Wide=" + FirstResponses(100));
}

TEST_P(ResponseStructure, IsRecreatedFromTheStoredPlacement)
{
    AddMixedSurvey();
    ASSERT_TRUE(Verify());
    // Six tables: the main one, one for Wide, three for Trips and its body, and one for the loop
    // without a body, whose three fields are as many as a loop has of its own.
    EXPECT_EQ(Widths(), (std::vector{41, 102, 6, 128, 11, 3}));
    const CString layout = LayoutOf(Store());
    // Positions count from 0, so this is Trips, after Wide. The ids in the loop below count from
    // 1.
    const CQuestion& trips = m_survey.Get().GetQuestion(1);
    if (IsFile()) {
        // The placement lies in the rows of the questions.
        for (int id = 1; id <= m_survey.Get().GetNbreQuestion(); ++id)
            Query(Formatted(u"INSERT INTO Questionnaire (CodeQuestion,EstSupprime) VALUES (%d,0)", id));
        // The first verification found no rows to keep the placement in. This one finds the tables
        // as they should be and writes the placement into the rows just added.
        ASSERT_TRUE(Verify());
    }

    ASSERT_TRUE(Succeeds(Store().ReadDataStructure(m_survey.Get())));
    EXPECT_EQ(trips.GetNroTableReponse(), 3);
    EXPECT_EQ(trips.GetNroTableReponseReference(), 4);
    EXPECT_EQ(trips.GetNroTableReponseBoucle(), 5);
    // The tables are built anew from what was read just before, so each question must land in the
    // same table and field as it had.
    ASSERT_TRUE(Succeeds(Store().DeleteAndRecreateResponseStructure(m_survey.Get(), true)));
    EXPECT_EQ(LayoutOf(Store()), layout);
}

TEST_P(ResponseStructure, SetsAsideTheAnswersOfAQuestionWhoseTypeChanged)
{
    CQuestion& age = m_survey.Open(u"Age");
    ASSERT_TRUE(Verify());
    const int32_t key = SaveAnswering(u"forty");
    age.SetTypeQuestion(QuestionType::Numeric);
    ASSERT_TRUE(Verify());
    // The second verification must find nothing left to do. If it took the renamed field for
    // another mismatch, the table would have more than the 44 fields counted below.
    ASSERT_TRUE(Verify());

    const CADOTable table = Store().GetCatalog()->GetTable(Store().GetResponseTableName(1));
    ASSERT_EQ(table.GetColumns().size(), 44u);
    // The old field keeps its place and its text, and only its name changes; the new field for
    // numbers comes after it. The name holds spaces, hence the brackets in the query.
    const CString oldName = table.GetColumns()[42].name;
    EXPECT_TRUE(StartsWithNoCase(oldName, u"Old " + Store().GetFieldName(1, 1) + u" 2")) << oldName;
    EXPECT_EQ(Rows(1, u'[' + oldName + u']'), u"forty");
    // The earlier interview reads as unanswered, since its text stays in the set-aside field and
    // is not converted.
    EXPECT_EQ(Answers(Load(key)), u"");
    EXPECT_EQ(Answers(Load(SaveAnswering(u"41"))), u"Age=41");
}

TEST_P(ResponseStructure, GrowsAroundStoredInterviews)
{
    CQuestion& wide = WideQuestion(m_survey, u"Wide", 90);
    // Fewer choices than responses: the question first gets room for 84 and is widened to 88 while
    // an interview is stored.
    wide.SetNbMaxReponse(84);
    ASSERT_TRUE(Verify());
    const int32_t key = SaveAnswering(u"2;1");

    wide.SetNbMaxReponse(88);
    const CQuestion& wider = WideQuestion(m_survey, u"Wider", 130);
    m_survey.BeginLoop(u"Days", LoopType::Table, {u"Mon"});
    m_survey.Multiple(u"Meals", {u"Lunch", u"Tea"});
    m_survey.End();
    // Makes the verification count the tables again; the count is 4 afterwards.
    m_survey.Get().SetResponseTableCount(-1);
    ASSERT_TRUE(Verify());
    // Here a question gets one slot more than it may have answers: 89 for 88, and 131 for 130.
    // Table 2 takes the last 4 of Wide and the first 122 of Wider, which with one further field
    // makes 127. The remaining 9 go to table 3, whose width is 10.
    EXPECT_EQ(wide.GetAdditionalTables(), u"1:1,85;2:86,89");
    EXPECT_EQ(wider.GetAdditionalTables(), u"2:1,122;3:123,131");
    EXPECT_EQ(Widths(), (std::vector{127, 127, 10, 6}));
    EXPECT_EQ(m_survey.Get().GetResponseTableCount(), 4);

    EXPECT_EQ(Answers(Load(key)), u"Wide=2;1");
    InterviewWalker walk(m_survey.Get());
    for (const CString& answer : {FirstResponses(88), FirstResponses(130), CString(u"2")})
        walk.Answer(answer);
    // The longer interview is saved over the old key, so rows must be written in tables that did
    // not exist when that key was given.
    EXPECT_EQ(Answers(Load(Save(walk.Interview(), key))), Answers(walk.Interview()));
}

// A verification that is taken back, by the host's rollback or by its own failure at any write, leaves every question
// placed as it was, so that the retry places them as the first attempt did.
TEST_P(ResponseStructure, PlacesThatARollbackTookBackAreGivenAgain)
{
    CQuestion& wide = WideQuestion(m_survey, u"Wide", 90);
    wide.SetNbMaxReponse(84);
    ASSERT_TRUE(Verify());
    SaveAnswering(u"2;1");
    wide.SetNbMaxReponse(88);
    WideQuestion(m_survey, u"Wider", 130);
    m_survey.BeginLoop(u"Days", LoopType::Table, {u"Mon"});
    m_survey.Multiple(u"Meals", {u"Lunch", u"Tea"});
    m_survey.End();
    CQuestionnaire& questionnaire = m_survey.Prepare();
    questionnaire.SetResponseTableCount(-1);
    questionnaire.SetDataEntryStructureUpdated(false);
    // Writes down all that a verification changes in memory: the mark, the count of tables, and
    // the four places of each question. A failed or rolled-back attempt must leave this text as it
    // was.
    const auto places = [&] {
        CString places = Formatted(u"updated %d, %d tables:", questionnaire.IsDataEntryStructureUpdated(),
                                   questionnaire.GetResponseTableCount());
        for (int i = 0; i < questionnaire.GetNbreQuestion(); ++i) {
            const CQuestion& question = questionnaire.GetQuestion(i);
            places.AppendFormat(u" %d,%d,%d,%s", question.GetNroTableReponse(), question.GetNroTableReponseBoucle(),
                                question.GetNroTableReponseReference(), question.GetAdditionalTables());
        }
        return places;
    };

    // A questionnaire file keeps the placement in the rows of the questions.
    for (int id = 1; IsFile() && id <= questionnaire.GetNbreQuestion(); ++id)
        Query(Formatted(u"INSERT INTO Questionnaire (CodeQuestion,EstSupprime) VALUES (%d,0)", id));
    FailingWrites failing(Store().GetConnection());
    // The attempt is made, taken back and repeated in there. What it returns is compared with the
    // database below, so the last attempt must have been kept.
    const CString written = failing.TakeBackEachWay([&] { return Store().VerifyResponseStructure(questionnaire); },
                                                    places, [&] { return Store().GetLastError(); });
    EXPECT_EQ(failing.Snapshot(), written);
    EXPECT_EQ(wide.GetAdditionalTables(), u"1:1,85;2:86,89");
    EXPECT_EQ(Widths(), (std::vector{127, 127, 10, 6}));

    // Tables made again place every question anew, and count and mark the tables.
    questionnaire.SetResponseTableCount(-1);
    questionnaire.SetDataEntryStructureUpdated(false);
    // Without this the questions would still carry the places of the first half of the test, and
    // nothing would show that they are placed anew.
    for (int i = 0; i < questionnaire.GetNbreQuestion(); ++i)
        questionnaire.GetAdrQuestion(i)->ResetZEVSettings();
    const CString remade =
        failing.TakeBackEachWay([&] { return Store().DeleteAndRecreateResponseStructure(questionnaire, false); },
                                places, [&] { return Store().GetLastError(); });
    EXPECT_EQ(failing.Snapshot(), remade);
}

TEST_P(ResponseStructure, DropsNothingWhenItCannotTellWhetherThereAreInterviews)
{
    AddMixedSurvey();
    ASSERT_TRUE(Verify());
    int32_t key = 0;
    ASSERT_TRUE(Store().WriteSeed(m_survey.Get(), 5, key));
    // With its key field renamed, the main table can no longer be asked whether it holds
    // interviews. The verification has to stop there, as though there were some, and the seed of 5
    // must still be in its row at the end.
    Store().NewVeltoTableDef(Store().GetResponseTableName(1))->RenameField(u"Cle1", u"Damaged");
    const CString layout = LayoutOf(Store());

    EXPECT_FALSE(Verify());
    EXPECT_TRUE(Store().GetLastError().Contains(u"IsDataInFile")) << Store().GetLastError();
    EXPECT_EQ(LayoutOf(Store()), layout);
    EXPECT_EQ(Rows(1, u"Seed"), u"5");
}

TEST_P(ResponseStructure, FailsWhenATableCannotBeCreated)
{
    AddMixedSurvey();
    // Takes the name of the second table with a foreign one, so the creation fails after the first
    // table. The structure must then not be marked as updated.
    Query(u"CREATE TABLE " + Table(2) + u" (Other INT)");
    EXPECT_FALSE(Verify());
    EXPECT_TRUE(Store().GetLastError().Contains(u"InitialiseResponseTable")) << Store().GetLastError();
    EXPECT_FALSE(m_survey.Get().IsDataEntryStructureUpdated());
}

TEST_P(ResponseStructure, IsCopiedToGhostTables)
{
    AddMixedSurvey();
    // A file has no survey id. A server's ghost gets the next id, 16, in a database of its own, so
    // its table names differ from the source's while the fields must be the same.
    const int32_t ghostId = IsFile() ? CDBStructureAdo::kNoSurvey : kSurveyId + 1;
    const TestDatabase otherDatabase(Store().GetConnection()->GetEngine());
    CDBStructureAdo ghost(otherDatabase.Connect(), ghostId, IsFile());
    // The source has not been verified yet, so its questions have no places that could be copied.
    EXPECT_FALSE(ghost.VerifyGhostResponseStructure(m_survey.Get()));

    ASSERT_TRUE(Verify());
    // The second run meets tables that are already there and must leave the same layout.
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(m_survey.Get().VerifyGhostDataEntryStructure(ghost.GetConnection(), ghostId, IsFile()))
            << m_survey.Get().GetLastError();
        EXPECT_EQ(LayoutOf(ghost), LayoutOf(Store()));
    }
}

TEST(AnswerPlacement, IsFoundWhereItWasSavedWhateverTheSurveyId)
{
    constexpr int32_t kFile = CDBStructureAdo::kNoSurvey;
    // The survey id and the Access flag are varied apart from each other, in four pairs, since the
    // place where a placement is kept must be the same for writing and for reading in each of
    // them.
    for (const auto& [surveyId, isAccess] : {std::pair{kFile, true}, {15, false}, {kFile, false}, {15, true}}) {
        SCOPED_TRACE(testing::Message() << "survey " << surveyId << (isAccess ? ", Access" : ", server"));
        TestQuestionnaireFile file;
        CDBStructureAdo& store = file.Store();
        store.SetSurveyId(surveyId);
        store.SetAccessDB(isAccess);
        SurveyBuilder survey;
        survey.Numeric(u"Age");
        const CQuestion& wide = WideQuestion(survey, u"Wide", 200);
        // The rows that the file layout keeps a placement in.
        for (int id = 1; id <= survey.Get().GetNbreQuestion(); ++id)
            file.Query(Formatted(u"INSERT INTO Questionnaire (CodeQuestion,EstSupprime) VALUES (%d,0)", id));
        ASSERT_TRUE(store.VerifyResponseStructure(survey.Prepare())) << store.GetLastError();
        const CString spread = wide.GetAdditionalTables();
        // An empty list would mean that Wide fitted in one table, and the test would prove
        // nothing.
        ASSERT_FALSE(spread.IsEmpty());

        ASSERT_TRUE(store.ReadDataStructure(survey.Get())) << store.GetLastError();
        EXPECT_EQ(wide.GetNroTableReponse(), 1);
        EXPECT_EQ(wide.GetAdditionalTables(), spread);
        InterviewWalker walk(survey.Get());
        walk.Answer(u"41");
        // 150 answers are more than the 128 fields of the widest table seen in these tests, so
        // they must cross from one table to the next.
        walk.Answer(FirstResponses(150));
        int32_t key = 0;
        CMasqueSaisie::SemiOpens added;
        ASSERT_TRUE(store.WriteMasque(survey.Get(), walk.Interview(), key, 7, 9, true, true, added, nullptr))
            << store.GetLastError();
        CMasqueSaisie loaded(&survey.Get());
        ASSERT_TRUE(store.ReadMasque(loaded, key, true)) << store.GetLastError();
        EXPECT_EQ(loaded.GetReponse(0).GetReponse(), u"41");
        EXPECT_EQ(loaded.GetReponse(1).GetReponse(), FirstResponses(150));
    }
}

TEST(FieldLists, NameTheFieldsOfEachTableInBothLayouts)
{
    TestQuestionnaireFile file;
    SurveyBuilder survey;
    survey.BeginLoop(u"Trips", LoopType::Iteration, {u"Sea", u"Hills"});
    survey.Numeric(u"Nights");
    survey.Numeric(u"Old").SetTypeQuestion(QuestionType::OldNumeric);
    survey.End();
    CQuestionnaire& questionnaire = survey.Get();
    ASSERT_TRUE(file.Store().VerifyResponseStructure(questionnaire));

    constexpr int kLoopFields = 3;
    // The version decides how many fixed fields the main table has. The loop adds its three fields
    // to that table, so 506 gives 42 + 3 = 45 names.
    for (const auto& [version, fixedFields] : {std::pair{501, 13}, {503, 31}, {506, 42}, {600, 36}}) {
        questionnaire.SetMajorVersion(version / 100);
        questionnaire.SetMinorVersion(version % 100);
        int count = 0;
        CDWordArray levels;
        std::vector<CStringArray> zev, sql;
        CDBStructureVirtual::GetFieldsInQuestionnaire(questionnaire, count, levels, zev, sql);
        ASSERT_EQ(levels, (CDWordArray{1, 2}));
        EXPECT_EQ(CountOf(zev[0]), fixedFields + kLoopFields) << version;
        EXPECT_EQ(IndexOf(sql[0], u"IPADDressEncrypted"), version > 503 ? 35 : -1);
        // The loop's table has its three key fields and then the two fields of Nights, whose code
        // is 2. The question of the old numeric type gets no field. The two lists run in parallel
        // and differ in how a field is written: "2;0" against "Q2_0".
        EXPECT_EQ(zev[1], (CStringArray{u"Cle1", u"Cle2", u"Ordre", u"2;0", u"2;1"}));
        EXPECT_EQ(sql[1], (CStringArray{u"Cle1", u"Cle2", u"Ordre", u"Q2_0", u"Q2_1"}));
    }
}

TEST(Interviewers, KeepTheirCodesAndTheirFirstNames)
{
    TestQuestionnaireFile file;
    CDBStructureAdo& store = file.Store();
    ASSERT_TRUE(store.VerifyAgentTable());
    EXPECT_TRUE(store.AddZEVAgent(12, u"Roux", u"Anne"));
    // The two ways of adding differ on a code that is taken: this one refuses it, while
    // CreateAgent answers true and leaves the stored names alone, as the list below shows.
    EXPECT_FALSE(store.AddZEVAgent(12, u"Other", u"Other"));
    EXPECT_TRUE(store.CreateAgent(12, u"Other", u"Other") && store.CreateAgent(5, u"Diaz", u"Luis"));

    // Codes are added behind what the array already holds, so with the 99 in front they stand one
    // place further than their names. They come in the order of the codes, 5 before 12, although
    // 12 was added first.
    CDWordArray codes = {99};
    CStringArray firstNames, lastNames;
    EXPECT_TRUE(store.GetZEVAgentList(codes, firstNames, lastNames));
    EXPECT_EQ(codes, (CDWordArray{99, 5, 12}));
    EXPECT_EQ(firstNames, (CStringArray{u"Luis", u"Anne"}));
    EXPECT_EQ(lastNames, (CStringArray{u"Diaz", u"Roux"}));
}

}  // namespace
}  // namespace velto
