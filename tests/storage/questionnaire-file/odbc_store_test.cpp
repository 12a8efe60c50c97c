/*
 * Reads one questionnaire file by two routes, directly through its path and through the ODBC
 * driver manager under a data source name, and compares what comes back. The fixture writes the
 * list of data sources and points ODBCINI at it before a test body runs, so that a name resolves
 * to that test's file. The tests write through the path, since the ODBC store refuses to save.
 */
#include <cstdlib>

#include "platform/path.h"
#include "storage/questionnaire-file/file_fixture.h"

namespace velto {
namespace {

/// A questionnaire file that the driver manager knows as a data source, for the length of a test.
class OdbcStore : public testing::Test {
protected:
    OdbcStore()
    {
        const std::string entry = "[" + ToUtf8(m_name) + "]\nDriver=SQLite3\nDatabase=" + NativePath(m_file.Path());
        // The last argument makes setenv replace a value already set. It copies the string, so the
        // temporary path may end with this statement.
        setenv("ODBCINI", NativePath(DataSourceFolder().Write(u"odbc.ini", entry + "\n")).c_str(), 1);
    }
    ~OdbcStore() override { unsetenv("ODBCINI"); }

    /// The driver manager remembers where its list lies, and what it said of each name.
    static const TemporaryFolder& DataSourceFolder()
    {
        // Being static, the folder outlives each fixture, so the list stays at one path while each
        // test rewrites its content.
        static const TemporaryFolder folder;
        return folder;
    }

    TestQuestionnaireFile m_file;
    // Built from the folder of m_file, which therefore has to be declared first.
    const CString m_name = FileNameOf(m_file.Folder().Path());
};

TEST_F(OdbcStore, ReadsTheCoreOfAQuestionnaireAsTheAdoStoreDoes)
{
    SurveyBuilder survey;
    survey.Language(kFrench);
    CQuestion& question = survey.Single(u"Drink", {u"Removed", u"Τσάι"});
    question.SetLongCaption(kFrench, CString(u'飲', 2000));
    question.SetRotationSeed(5);
    question.GetAdrModalite(1)->SetLongCaption(kFrench, u"Thé vert");
    question.GetAdrModalite(1)->SetShortCaption(kFrench, u"Thé");
    // The 2 is the code of the second response, not its index, so the condition still holds a
    // valid code once the first response is removed.
    CFiltre& routing = survey.Routing(RoutingType::Message, question, Has(question, {2}));
    routing.SetAfter(false);
    routing.SetEdits(true);
    survey.Screen({&question});
    survey.Open(u"Removed");
    AddResource(survey.Get(), 1, u"a.png");
    survey.Get().SetCustomErrorMessage(kFrench, 5, u"Trop");
    survey.Get().GetInternetOptions().SetHeader(u"<h1>");
    Save(survey.Get(), m_file);
    // Removing only after a first save means that the file already has rows for the response and
    // the question, and both reads must leave them out.
    question.RemoveModalite(0);
    survey.Get().RemoveQuestion(1);
    Save(survey.Get(), m_file);

    const auto ado = ReadWhole(m_file.Path());
    const auto odbc = ReadWhole(m_name, DataBaseType::OdbcDataSource);
    for (const CQuestionnaire* read : {ado.get(), odbc.get()}) {
        ASSERT_EQ(read->GetNbreQuestion(), 1);
        // One question is left, yet the highest code stays 2, that of the removed question.
        EXPECT_EQ(read->GetCodeQuestionMax(), 2);
        EXPECT_EQ(read->GetQuestion(0).GetLongCaption(kFrench), question.GetLongCaption(kFrench));
        ASSERT_EQ(read->GetQuestion(0).GetNbreModalite(), 1);
        EXPECT_EQ(read->GetQuestion(0).GetModalite(0).GetLongCaption(kEnglish), u"Τσάι");
        EXPECT_EQ(read->GetQuestion(0).GetModalite(0).GetLongCaption(kFrench), u"Thé vert");
        EXPECT_TRUE(read->GetFiltre(0).IsEdits());
        EXPECT_FALSE(read->GetFiltre(0).IsDuring() || read->GetFiltre(0).IsAfter());
        EXPECT_EQ(read->GetScreenGroup(0).GetEcran(0).GetNbreElement(), 3);
        EXPECT_EQ(read->GetCustomErrorMessage(kFrench, 5), u"Trop");
        EXPECT_EQ(read->GetInternetOptions().GetHeader(), u"<h1>");
    }
    // Outside the loop because the stores differ here: the seed 5 and the resource were saved, but
    // the ODBC read brings back neither.
    EXPECT_EQ(odbc->GetQuestion(0).GetRotationSeed(), -1);
    EXPECT_EQ(odbc->GetResourceCount(), 0);
}

TEST_F(OdbcStore, SaysWhyItFails)
{
    SurveyBuilder survey;
    survey.Open(u"Name");
    CQuestionnaire& questionnaire = survey.Get();
    Save(questionnaire, m_file);
    EXPECT_FALSE(questionnaire.SaveToZevFormat(m_name, DataBaseType::OdbcDataSource));
    EXPECT_EQ(questionnaire.GetLastError(), u"CDBStructureOdbc::DoSaveQuestionnaire not supported.");
    EXPECT_FALSE(questionnaire.VerifyDataEntryStructures(m_name, DataBaseType::OdbcDataSource));
    EXPECT_EQ(questionnaire.GetLastError(), u"CDBStructureOdbc::VerifyResponseStructure not supported.");
    // No store has the type 0, so the call fails on the type itself and reports its number.
    EXPECT_FALSE(questionnaire.VerifyDataEntryStructures(m_name, DataBaseType{0}));
    EXPECT_EQ(questionnaire.GetLastError(), u"Unknown database type 0");

    // The data source still opens without this table, so the failure comes while the questions are
    // read. Only the two ends of the message are compared, leaving the driver's own words between
    // them free.
    m_file.Query(u"DROP TABLE QuestionCaption");
    EXPECT_FALSE(questionnaire.Read(m_name, true, true, true, false, true, DataBaseType::OdbcDataSource, 0, true));
    const CString& error = questionnaire.GetLastError();
    EXPECT_TRUE(error.View().starts_with(u"Database error '")) << error;
    EXPECT_TRUE(error.View().ends_with(u"' in CDBStructureOdbc::LireQuestions Name")) << error;

    // The factory returns a store even for a name that is not in the list; the driver manager's
    // refusal shows up at Open.
    const auto unknown = CDBStructureVirtual::Factory(DataBaseType::OdbcDataSource, u"Nowhere");
    EXPECT_FALSE(unknown->LirePropriete(questionnaire));
    EXPECT_EQ(unknown->GetLastError(), u"");
    EXPECT_FALSE(unknown->Open(true));
    EXPECT_TRUE(unknown->GetLastError().Contains(u"Data source name not found")) << unknown->GetLastError();
}

}  // namespace
}  // namespace velto
