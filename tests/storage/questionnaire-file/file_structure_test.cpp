#include "platform/markup.h"
#include "questionnaire/questionnaire.h"
#include "routing/filtre.h"
#include "screens/ecran.h"
#include "storage/questionnaire-file/file_fixture.h"
#include "storage/questionnaire-file/tbl_ecran_odbc.h"
#include "storage/questionnaire-file/tbl_propriete_odbc.h"
#include "support/failing_writes.h"
#include "support/printers.h"
#include "support/questionnaire_file.h"
#include "support/survey_builder.h"
#include "support/test_database.h"
#include "web-pages/internet_options.h"

namespace velto {
namespace {

constexpr const char16_t* kVersion = u"SELECT Version FROM Propriete";
constexpr const char16_t* kSchema = u"SELECT sql FROM sqlite_master";

/// Every column with its table and type, by name.
CString ColumnsOf(TestQuestionnaireFile& file)
{
    return file.Query(
        u"SELECT t.name,c.name,c.type FROM sqlite_master t,pragma_table_info(t.name) c WHERE t.type='table' "
        u"ORDER BY 1,2");
}

void Fill(TestQuestionnaireFile& file)
{
    file.Query(u"INSERT INTO Filtre (CodeFiltre) VALUES (4),(9);"
               u"INSERT INTO Modalite (CodeModalite) VALUES (1);"
               u"INSERT INTO ResponseCaption (CodeModalite,ShortCaption) VALUES (1,'Oui');"
               u"INSERT INTO InternetSettings (htmlHeader) VALUES ('top');"
               u"INSERT INTO Ecran (IsUsingDefault,htmlHeader,MaxSubForms) VALUES (0,'own',12),(1,'unused',-1);"
               u"INSERT INTO Element (CodeEcran) VALUES (1)");
}

TEST(FileCreation, ReplacesTheFileThatThePathNamesAndNoOther)
{
    const TemporaryFolder folder;
    folder.Write(u"a", "kept");
    const CString path = folder.Write(u"a;\"b\".zev", "replaced");
    const auto store = CDBStructureVirtual::Factory(DataBaseType::QuestionnaireFile, path);
    EXPECT_EQ(store->GetPath(), path);
    ASSERT_TRUE(store->CreateDatabase(0)) << store->GetLastError();
    ASSERT_TRUE(store->CreateDatabase(0)) << store->GetLastError();
    EXPECT_EQ(folder.Read(u"a"), "kept");

    CDBStructureAdo reopened(CDBStructureAdo::GetZevConnectionString(path));
    ASSERT_TRUE(reopened.Open(true) && CTblProprieteOdbc::AddPropriete1(&reopened));
    EXPECT_EQ(CADOCatalog(reopened.GetConnection()).GetTableNames().size(), 13u);
    EXPECT_EQ(QueryText(*reopened.GetConnection(), u"SELECT Cle,Version FROM Propriete"), u"1,5.6");

    for (const CString provider : {u"SQLOLEDB", u"SQLite"}) {
        CDBStructureAdo server(Formatted(u"Provider=%s;data source=%s", provider, folder.PathOf(u"a")));
        EXPECT_FALSE(server.CreateDatabase(0));
        EXPECT_EQ(folder.Read(u"a"), "kept");
    }
}

TEST(FileCreation, CreatesATableOnlyOnce)
{
    TestQuestionnaireFile file;
    EXPECT_TRUE(CTblEcranOdbc::VerifyTable(&file.Store()) && CTblEcranOdbc::VerifyTable(&file.Store()));
    EXPECT_FALSE(CTblEcranOdbc::CreateTable(&file.Store()));
    EXPECT_TRUE(
        StartsWithNoCase(file.Store().GetLastError(), u"Error accessing database in CTblEcranOdbc::CreateTable : ["));
}

TEST(FileMarks, SayWhetherTheResponseTablesMatch)
{
    TestQuestionnaireFile file;
    const CString mark = u"SELECT EstReponseMaj,DateModifStructure IS NULL FROM Propriete";
    file.Query(u"UPDATE Propriete SET DateModifStructure=NULL");
    EXPECT_TRUE(file.Store().WriteUpdateStructure(true));
    EXPECT_EQ(file.Query(mark), u"1,1");
    EXPECT_TRUE(file.Store().WriteUpdateQuestionnaire());
    EXPECT_EQ(file.Query(mark), u"0,0");

    file.Query(u"DELETE FROM Propriete");
    EXPECT_FALSE(file.Store().WriteUpdateQuestionnaire());
    EXPECT_EQ(file.Store().GetLastError(), u"");
}

TEST(FileMarks, StoreThePlacementInTheRowsOfLiveQuestions)
{
    SurveyBuilder survey;
    survey.Open(u"A").SetNroTableReponse(2);
    survey.Open(u"B").SetNroTableReponse(3);
    TestQuestionnaireFile file;
    file.Query(u"INSERT INTO Questionnaire (CodeQuestion,EstSupprime,NroTableReponse) VALUES (1,0,9),(2,1,9),(3,0,9)");
    ASSERT_TRUE(file.Store().SaveQuestionsStructure(survey.Get())) << file.Store().GetLastError();
    EXPECT_EQ(file.Query(u"SELECT NroTableReponse FROM Questionnaire ORDER BY CodeQuestion"), u"2;9;9");
}

TEST(FileUpgrade, KeepsWhatAnOldFileHolds)
{
    TestQuestionnaireFile file(500);
    Fill(file);
    CQuestionnaire questionnaire;
    questionnaire.SetMinorVersion(0);
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(file.Store().MoveToMostRecentVersion(questionnaire)) << file.Store().GetLastError();
        EXPECT_EQ(questionnaire.GetVersion(), 506);
        EXPECT_EQ(file.Query(kVersion), u"5.6");
        EXPECT_EQ(file.Query(u"SELECT RoutingOrder,IsRunIfNotAsked FROM Filtre"), u"4,1;9,1");
        EXPECT_EQ(file.Query(u"SELECT IsSelectable,Probability FROM Modalite"), u"1,-999999.99");
        EXPECT_EQ(file.Query(u"SELECT LongCaption,ShortCaption FROM ResponseCaption"), u"Oui,");
        EXPECT_EQ(file.Query(u"SELECT nAssumedPageWidth,strJSLivePath FROM InternetSettings"), u"640,..\\Scripts\\");
        EXPECT_EQ(file.Query(u"SELECT HierarchyLevel FROM Element"), u"-1");

        CString screens;
        CTblEcranOdbc screen(506);
        screen.ForEachRow(file.Store().GetConnection(), [&] {
            CInternetOptions options;
            screen.ToInternetOptions(options);
            screens.AppendFormat(u"%s %d %s;", options.GetHeader(), options.IsUseDefaultHeader(),
                                 screen.m_strMaxSubForms);
        });
        EXPECT_EQ(screens, u"own 0 12; 1 -1;");

        // The second run meets every column again.
        file.Query(u"UPDATE Propriete SET Version='5.0'; UPDATE Ecran SET htmlHeader='stale',MaxSubForms=0");
    }
}

/// What a read questionnaire shows of the tables that the upgrade steps change.
CString Shown(const CQuestionnaire& questionnaire)
{
    CMarkup xml;
    questionnaire.GetQuestionsAsXML(xml, true, true);
    // The new columns of the questionnaire's own web options take other defaults than the old record gave.
    CString text = xml.GetDoc();
    const int options = text.Find(u"<InternetOptions ID");
    text = text.Left(options) + text.Mid(text.Find(u"</InternetOptions>", options));
    for (int index = 0; index < questionnaire.GetNbreFiltre(); ++index)
        text.AppendFormat(u" routing %d", questionnaire.GetFiltre(index).GetRoutingOrder());
    const CEcran& screen = questionnaire.GetEcran(0);
    text.AppendFormat(u" screen %s %s", screen.GetMaxSubForms(), screen.GetInternetOptions().ToString());
    return text;
}

TEST(FileUpgrade, ReadsAsBeforeWhatAnOldFileHolds)
{
    for (int version = 500; version <= 505; ++version) {
        SCOPED_TRACE(version);
        TestQuestionnaireFile file(version);
        SurveyBuilder survey;
        survey.Language(kFrench);
        CQuestion& question = survey.Single(u"Q", {u"Yes", u"No"});
        question.GetAdrModalite(0)->SetLongCaption(kFrench, u"Oui");
        survey.Routing(RoutingType::GoTo, question);
        survey.Routing(RoutingType::GoTo, question).SetRoutingOrder(1);
        survey.Screen({&question}).SetMaxSubForms(u"12");
        Save(survey.Get(), file);
        // Only a file of 5.00 still reads the screen's own web options from these columns.
        file.Query(u"UPDATE Ecran SET IsUsingDefault=0,htmlHeader='own',refNextPic='next.png'");

        const CString before = Shown(*ReadWhole(file.Path()));
        EXPECT_TRUE(before.Contains(u"Oui") && before.Contains(u"screen 12 ")) << before;
        EXPECT_EQ(before.Contains(u"Header = \"own\""), version == 500) << before;
        CQuestionnaire questionnaire;
        ASSERT_TRUE(file.Store().MoveToMostRecentVersion(questionnaire)) << file.Store().GetLastError();
        EXPECT_EQ(Shown(*ReadWhole(file.Path())), before);
    }
}

TEST(FileUpgrade, GivesEveryVersionTheNewestColumns)
{
    TestQuestionnaireFile newest(506);
    for (int version = 500; version <= 505; ++version) {
        TestQuestionnaireFile file(version);
        CQuestionnaire questionnaire;
        file.Store().Close();
        ASSERT_TRUE(file.Store().MoveToMostRecentVersion(questionnaire)) << file.Store().GetLastError();
        EXPECT_EQ(ColumnsOf(file), ColumnsOf(newest)) << version;
    }
}

TEST(FileUpgrade, ExtendsTheMainResponseTable)
{
    TestQuestionnaireFile file(500);
    file.Query(u"CREATE TABLE [VEL Reponse1] (Cle1 INT,Broker TEXT)");
    CQuestionnaire questionnaire;
    ASSERT_TRUE(file.Store().MoveToMostRecentVersion(questionnaire)) << file.Store().GetLastError();
    const auto table = file.Store().NewVeltoTableDef(u"VEL Reponse1");
    EXPECT_EQ(table->GetFieldCount(), 29);
    EXPECT_TRUE(file.Store().IsExistingField(*table, u"DeviceId", nullptr));
    EXPECT_TRUE(file.Store().IsExistingField(*table, u"ClickCount", nullptr));
    EXPECT_FALSE(file.Store().IsExistingField(*table, u"IPAddressEncrypted", nullptr));
}

TEST(FileUpgrade, DecidesByTheVersionText)
{
    struct Case {
        int version;
        CString change;
        CString propertiesAfter;
    };
    const Case cases[] = {
        {604, u"", u"1,6.4"},
        {505, u"DROP TABLE InternetSettings", u"1,5.6"},
        {500, u"DROP TABLE Ecran; DROP TABLE GenerationSettings; DROP TABLE Element; DROP TABLE Resource", u"1,5.6"},
    };
    for (const Case& each : cases) {
        TestQuestionnaireFile file(each.version);
        file.Query(each.change);
        CQuestionnaire questionnaire;
        EXPECT_TRUE(file.Store().MoveToMostRecentVersion(questionnaire)) << file.Store().GetLastError();
        EXPECT_EQ(file.Query(u"SELECT Cle,Version FROM Propriete"), each.propertiesAfter) << each.change;
    }
}

TEST(FileUpgrade, ChangesNothingWhenItFails)
{
    struct Case {
        int version;
        CString fault;
        CString error;
    };
    const Case cases[] = {
        {410, u"",
         u"CDBStructureAdo::MoveToMostRecentVersion: Can not upgrade from version 410 to most recent version."},
        {500, u"DROP TABLE Language", u"CTblLanguageOdbc::MoveTo506"},
        {500, u"CREATE VIEW [VEL Reponse1] AS SELECT 1 AS Cle1", u"CDBStructureAdo::TryCreateField"},
        {500, u"UPDATE Propriete SET Version='5'", u"The version '5' of the file cannot be read."},
        {500, u"UPDATE Propriete SET Version='5.0.1'", u"The version '5.0.1' of the file cannot be read."},
        {500, u"DELETE FROM Propriete", u"The file has no row of properties that gives its version."},
    };
    for (const Case& each : cases) {
        TestQuestionnaireFile file(each.version);
        Fill(file);
        file.Query(each.fault);
        const CString before = file.Query(kSchema) + file.Query(kVersion);
        CQuestionnaire questionnaire;
        questionnaire.SetMinorVersion(0);

        EXPECT_FALSE(file.Store().MoveToMostRecentVersion(questionnaire));
        EXPECT_TRUE(file.Store().GetLastError().Contains(each.error)) << file.Store().GetLastError();
        EXPECT_EQ(file.Query(kSchema) + file.Query(kVersion), before);
        EXPECT_EQ(file.Query(u"SELECT ShortCaption FROM ResponseCaption"), u"Oui");
        EXPECT_EQ(questionnaire.GetVersion(), 500);
    }
}

// An upgrade taken back, by the host's rollback or by its own failure at any write, leaves the questionnaire at the
// version of the file that the rollback gives back, so that its saves write the columns that the file has and its
// reads read those, and the retry upgrades the file as the first attempt did.
TEST(FileUpgrade, TakenBackLeavesTheQuestionnaireAtTheVersionOfTheFile)
{
    TestQuestionnaireFile file(500);
    Fill(file);
    CQuestionnaire questionnaire;
    questionnaire.SetMinorVersion(0);
    CDBStructureAdo& store = file.Store();
    ASSERT_TRUE(store.Open(false)) << store.GetLastError();
    FailingWrites failing(store.GetConnection());
    failing.SetHost([&] { store.BeginTrans(); }, [&] { store.RollbackTrans(); });
    failing.TakeBackEachWay([&] { return store.MoveToMostRecentVersion(questionnaire); },
                            [&] { return Formatted(u"%d", questionnaire.GetVersion()); },
                            [&] { return store.GetLastError(); });
    EXPECT_EQ(questionnaire.GetVersion(), 506);
    EXPECT_EQ(file.Query(kVersion), u"5.6");
}

TEST(FileUpgrade, TakesPartInTheCallersTransaction)
{
    TestQuestionnaireFile failing(500);
    Fill(failing);
    failing.Query(u"DROP TABLE Language");
    const CString before = failing.Query(kSchema) + failing.Query(kVersion);
    CQuestionnaire questionnaire;
    ASSERT_EQ(failing.Store().BeginTrans(), 1);
    failing.Query(u"UPDATE Filtre SET TypeFiltre=7");
    EXPECT_FALSE(failing.Store().MoveToMostRecentVersion(questionnaire));
    EXPECT_EQ(failing.Store().GetConnection()->GetTransactionDepth(), 1);
    ASSERT_TRUE(failing.Store().CommitTrans());
    EXPECT_EQ(failing.Query(kSchema) + failing.Query(kVersion), before);
    EXPECT_EQ(failing.Query(u"SELECT TypeFiltre FROM Filtre"), u"7;7");

    TestQuestionnaireFile undone(500);
    ASSERT_EQ(undone.Store().BeginTrans(), 1);
    ASSERT_TRUE(undone.Store().MoveToMostRecentVersion(questionnaire)) << undone.Store().GetLastError();
    EXPECT_EQ(undone.Query(kVersion), u"5.6");
    ASSERT_TRUE(undone.Store().RollbackTrans());
    EXPECT_EQ(undone.Query(kVersion), u"5.0");
    EXPECT_FALSE(undone.Query(kSchema).Contains(u"StraightliningType"));
}

}  // namespace
}  // namespace velto
