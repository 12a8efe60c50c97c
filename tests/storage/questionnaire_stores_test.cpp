/*
 * Runs the reading and saving of a questionnaire against a store that notes each step by name, so
 * that a test can compare the whole order of steps with one string and make a chosen step fail.
 * The read tests vary the file version and the failing step. The save tests look at the resource
 * files written beside the database as well as at the steps. The last test uses a real SQLite file
 * with almost no room left, to see whose transaction is lost when a write fails.
 */
#include "model/media_resource.h"
#include "platform/file_system.h"
#include "questionnaire/questionnaire.h"
#include "storage/db_structure_ado.h"
#include "support/printers.h"
#include "support/questionnaire_file.h"
#include "support/survey_builder.h"
#include "support/temporary_folder.h"
#include "support/test_database.h"

namespace velto {
namespace {

constexpr int32_t kFrench = 1036;

/// Notes each call in place of doing it, and fails the one that it is told to.
class RecordingStore : public CDBStructureAdo {
public:
    // The text is needed by the save tests alone: the folder that resources go to is taken from
    // the database path in it, though this store opens no database.
    explicit RecordingStore(const CString& connectionString = {}) : CDBStructureAdo(connectionString) {}

    // This is the first step of a read, so the version set here decides which steps follow. With
    // 506 the questionnaire becomes major 5, minor 6.
    bool LirePropriete(CQuestionnaire& questionnaire) override
    {
        questionnaire.SetMajorVersion(version / 100);
        questionnaire.SetMinorVersion(version % 100);
        return Note(u"Properties");
    }
    // Neither the opening nor the transaction is noted, so the calls list holds steps of content
    // alone. A save goes through with the null transaction given here.
    bool Open(bool) override { return true; }
    std::unique_ptr<CTransaction> BeginWriting() override { return nullptr; }
    bool ReadLanguages(CQuestionnaire&) override { return Note(u"Languages"); }
    bool ReadVersions(CQuestionnaire&) override { return Note(u"Versions"); }
    bool ReadQuestionClasses(CQuestionnaire&) override { return Note(u"Classes"); }
    bool ReadRevisions(CQuestionnaire&) override { return Note(u"Revisions"); }
    bool ReadTags(CQuestionnaire&) override { return Note(u"Tags"); }
    bool ReadResources(CQuestionnaire&) override { return Note(u"Resources"); }
    bool ReadRoutingModules(CQuestionnaire&) override { return Note(u"Modules"); }
    bool LireQuestions(CQuestionnaire&, bool) override { return Note(u"Questions"); }
    bool LireModalites(CQuestionnaire&, bool) override { return Note(u"Responses"); }
    bool LireModalitesSemiOuvertes(CQuestionnaire&) override { return Note(u"SemiOpens"); }
    bool LireFiltres(CQuestionnaire&) override { return Note(u"Routings"); }
    bool ReadErrorMessages(CQuestionnaire&) override { return Note(u"Messages"); }
    bool ReadGenerationSettings(CQuestionnaire&) override { return Note(u"Groups"); }
    bool LireEcrans(CQuestionnaire&) override { return Note(u"Screens"); }
    bool LireControles(CQuestionnaire&) override { return Note(u"Elements"); }
    bool ReadInternetSettings(CQuestionnaire&) override { return Note(u"Web"); }

    bool DoSaveQuestionnaire(CQuestionnaire*) override { return Note(u"Questions"); }
    bool DoSaveFilters(CQuestionnaire*) override { return Note(u"Routings"); }
    bool DeleteAllFiltersNotInThisQuestionnaire(CQuestionnaire&) override { return Note(u"OldRoutings"); }
    bool SauverEcrans(CQuestionnaire&) override { return Note(u"Screens"); }
    bool DeleteAllScreensNotInThisQuestionnaire(CQuestionnaire&) override { return Note(u"OldScreens"); }
    bool SaveErrorMessages(CQuestionnaire&) override { return Note(u"Messages"); }
    bool SaveInternetSettings(CQuestionnaire&) override { return Note(u"Web"); }
    bool SaveVersions(CQuestionnaire&) override { return Note(u"Versions"); }
    bool SaveAllRevisions(CQuestionnaire&) override { return Note(u"Revisions"); }

    // Major version times 100 plus the minor one, so 305 stands for 3.5.
    int version = 506;
    // The name of the step that answers false. While it is empty no step fails, since each noted
    // name has text.
    CString failing;
    CString calls;

private:
    bool Note(const CString& call)
    {
        calls += calls.IsEmpty() ? call : u' ' + call;
        // The error is set on success too, so it names the latest step. A questionnaire that stops
        // at a failure and takes over the store's error then reports exactly the failing step.
        SetLastError(call);
        return call != failing;
    }
};

// The fourth flag is off here. The narrow read in the first test turns on that one alone, and gets
// the messages without responses, routings, screens or elements.
bool ReadAll(CQuestionnaire& questionnaire, RecordingStore& store)
{
    return questionnaire.Read(true, true, true, false, true, &store, kFrench, true);
}

void AddResource(CQuestionnaire& questionnaire)
{
    const auto resource = std::make_shared<CMediaResource>();
    resource->SetPath(u"logo.png");
    resource->SetFile({'p', 'n', 'g'});
    questionnaire.AddResource(resource);
}

TEST(QuestionnaireRead, AsksForWhatTheFileVersionHolds)
{
    // Each version asks for what the earlier one did and more: 409 adds languages, versions,
    // classes, revisions and the web settings to the list of 305, and 506 adds tags after the
    // revisions and groups before the screens.
    const std::pair<int, CString> cases[] = {
        {305, u"Properties Resources Modules Questions Responses SemiOpens Routings Messages Screens Elements"},
        {409, u"Properties Languages Versions Classes Revisions Resources Modules Questions Responses SemiOpens "
              u"Routings Messages Screens Elements Web"},
        {506, u"Properties Languages Versions Classes Revisions Tags Resources Modules Questions Responses SemiOpens "
              u"Routings Messages Groups Screens Elements Web"},
    };
    for (const auto& [version, calls] : cases) {
        RecordingStore store;
        store.version = version;
        CQuestionnaire questionnaire;
        EXPECT_TRUE(ReadAll(questionnaire, store));
        EXPECT_EQ(store.calls, calls);
        // The store reads languages without setting one. At 305 that step is not asked for, and
        // the language handed to the read becomes the default; at 409 and 506 it does not.
        EXPECT_EQ(questionnaire.GetDefaultLanguageId() == kFrench, version == 305);
    }

    RecordingStore store;
    store.version = 401;
    EXPECT_TRUE(CQuestionnaire().Read(false, false, false, true, false, &store, kFrench, true));
    EXPECT_EQ(store.calls, u"Properties Languages Resources Modules Questions Messages");
}

TEST(QuestionnaireRead, TellsWhereItStopped)
{
    // A stage is coarser than a step: a failure at the tags is told as the revisions stage, at the
    // groups as the screens stage, and at the modules as the resources stage. The error text still
    // names the step itself.
    const std::pair<CString, LoadStage> cases[] = {
        {u"Routings", LoadStage::Routings},   {u"Tags", LoadStage::Revisions},    {u"Groups", LoadStage::Screens},
        {u"Resources", LoadStage::Resources}, {u"Modules", LoadStage::Resources}, {u"SemiOpens", LoadStage::Responses}};
    // One questionnaire and one store serve all the cases, so a failed read must leave nothing
    // behind that changes the outcome of the next.
    CQuestionnaire questionnaire;
    RecordingStore store;
    for (const auto& [failing, stage] : cases) {
        store.failing = failing;
        EXPECT_FALSE(ReadAll(questionnaire, store));
        EXPECT_EQ(questionnaire.GetErrorLevel(), stage);
        EXPECT_EQ(questionnaire.GetLastError(), failing);
    }

    // Version 3.0 is refused on its number, before the step that is still set to fail is reached,
    // so the error is about the age and not about the semi-opens.
    store.version = 300;
    EXPECT_FALSE(ReadAll(questionnaire, store));
    EXPECT_EQ(questionnaire.GetLastError(), u"Questionnaire too old. Must be version 3.1 or more");
    EXPECT_FALSE(questionnaire.Read(u"x", true, true, true, true, true, DataBaseType{0}, kFrench, true));
    EXPECT_EQ(questionnaire.GetLastError(), u"Unknown database type 0");
}

TEST(QuestionnaireSave, StopsAtAFailureAndThenWritesNoResources)
{
    const TemporaryFolder folder;
    RecordingStore store(CDBStructureAdo::GetZevConnectionString(folder.PathOf(u"a.zev")));
    CQuestionnaire questionnaire;
    EXPECT_TRUE(questionnaire.SaveToZevFormat(&store));
    // Rows that the questionnaire no longer has are deleted after the present ones are saved, for
    // the routings and for the screens alike.
    EXPECT_EQ(store.calls, u"Questions Routings OldRoutings Screens OldScreens Messages Web Versions Revisions");

    AddResource(questionnaire);
    store.calls.Empty();
    store.failing = u"Screens";
    EXPECT_FALSE(questionnaire.SaveToZevFormat(&store));
    EXPECT_EQ(store.calls, u"Questions Routings OldRoutings Screens");
    EXPECT_EQ(questionnaire.GetLastError(), u"Screens");
    // The files are written after the database steps have gone through. Here the save stopped at
    // the screens, so nothing lies in the folder until the retry succeeds.
    EXPECT_FALSE(FileExists(folder.PathOf(u"logo.png")));
    store.failing.Empty();
    EXPECT_TRUE(questionnaire.SaveToZevFormat(&store));
    EXPECT_EQ(folder.Read(u"logo.png"), "png");
}

TEST(QuestionnaireSave, WritesResourcesBesideTheFileOfAStoreThatItMakes)
{
    const TemporaryFolder folder;
    const CString text = u"Provider=SQLite;data source=" + folder.PathOf(u"a.db");
    // The questionnaire makes its own store from the text, so the database has to exist before the
    // save.
    ASSERT_TRUE(CDBStructureAdo(text).CreateDatabase(0));
    CQuestionnaire questionnaire;
    AddResource(questionnaire);
    ASSERT_TRUE(questionnaire.SaveToZevFormat(text, DataBaseType::AdoConnection)) << questionnaire.GetLastError();
    EXPECT_EQ(folder.Read(u"logo.png"), "png");
}

TEST(QuestionnaireSave, WritesResourcesBesideEveryDatabaseFileAndFailsWithoutThem)
{
    const TemporaryFolder folder;
    CQuestionnaire questionnaire;
    AddResource(questionnaire);
    RecordingStore server(u"Provider=SQLite;data source=" + folder.PathOf(u"a.db"));
    EXPECT_TRUE(questionnaire.SaveToZevFormat(&server));
    EXPECT_EQ(folder.Read(u"logo.png"), "png");

    // The folder part of this path is an ordinary file, so nothing can be written under it. The
    // database steps succeed and the resources fail.
    RecordingStore blocked(CDBStructureAdo::GetZevConnectionString(folder.Write(u"file", "") + u"/a.zev"));
    EXPECT_FALSE(questionnaire.SaveToZevFormat(&blocked));
    EXPECT_TRUE(questionnaire.GetLastError().Contains(u"resources"));
    // With two causes of failure at once the earlier one is told: the web step fails before the
    // resources are tried.
    blocked.failing = u"Web";
    EXPECT_FALSE(questionnaire.SaveToZevFormat(&blocked));
    EXPECT_EQ(questionnaire.GetLastError(), u"Web");
}

}  // namespace
// A full disk makes SQLite roll back the whole transaction, the host's earlier work with it: the save says so, and
// the host's transaction takes no more work until the host rolls it back.
TEST(QuestionnaireSave, SaysWhenAFullDiskTookTheHostsTransactionWithIt)
{
    TestQuestionnaireFile file;
    CDBStructureAdo& store = file.Store();
    ASSERT_TRUE(store.VerifyAgentTable());
    SurveyBuilder survey;
    for (int i = 0; i < 200; ++i)
        survey.Single(Formatted(u"Q%d", i), {u"Yes", u"No"}).SetLongCaption(kFrench, CString(u'x', 500));
    // Lets the file grow by two pages beyond its present size. One interviewer's row still fits,
    // while 200 captions of 500 characters, 100,000 in all, do not.
    const auto fillDisk = [](CDBStructureAdo& full) {
        CADOConnection& connection = *full.GetConnection();
        const int64_t pages = connection.ExecuteNative(u"PRAGMA page_count").rows.at(0).at(0).GetInteger();
        connection.ExecuteNative(Formatted(u"PRAGMA max_page_count = %ld", pages + 2));
    };
    fillDisk(store);

    ASSERT_EQ(store.BeginTrans(), 1);
    EXPECT_TRUE(store.AddZEVAgent(77, u"Roux", u"Anne"));
    EXPECT_FALSE(survey.Get().SaveToZevFormat(&store));
    const CString error = survey.Get().GetLastError();
    EXPECT_TRUE(error.Contains(u"full") &&
                error.Contains(u"The database rolled back the whole transaction around this operation"))
        << testing::PrintToString(error);
    // SQLite has already ended the transaction by itself, so a statement run now would be
    // committed on its own. The store refuses it until the host has rolled back.
    EXPECT_FALSE(store.AddZEVAgent(78, u"Diaz", u"Luis"));
    EXPECT_TRUE(store.GetLastError().Contains(u"The transaction was rolled back after an earlier error."))
        << testing::PrintToString(store.GetLastError());
    EXPECT_TRUE(store.RollbackTrans());
    // Neither interviewer is there: 77 went with the lost transaction and 78 was refused.
    EXPECT_EQ(file.Query(u"SELECT COUNT(*) FROM Enqueteur"), u"0");

    // Without a transaction of the host's, what was lost was the save's own.
    store.GetConnection()->ExecuteNative(
        u"CREATE TRIGGER lost BEFORE INSERT ON Questionnaire BEGIN SELECT RAISE(ROLLBACK, 'disk I/O error'); END");
    // RAISE(ROLLBACK) ends the transaction as the full disk did, but the one that it ends now was
    // begun by the save, so the error gives the cause and says nothing of a host's work.
    EXPECT_FALSE(survey.Get().SaveToZevFormat(&store));
    EXPECT_TRUE(survey.Get().GetLastError().Contains(u"disk I/O error"));
    EXPECT_FALSE(survey.Get().GetLastError().Contains(u"rolled back the whole transaction"));
}

}  // namespace velto
