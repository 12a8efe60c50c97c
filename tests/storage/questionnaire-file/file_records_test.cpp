/*
 * Checks the record classes of a questionnaire file directly, below the level of a whole
 * questionnaire. A record is built for a file version, which settles the columns it exchanges; it
 * is opened on a connection, given a new row, filled through its members and written by an update,
 * and plain SQL then shows what reached the table. The first tests run on a test file, while the
 * side tables of semi-open answers and interviewers run once per database engine, because their
 * numbering and text lengths must come out the same there.
 */
#include "storage/questionnaire-file/tbl_ecran_odbc.h"
#include "storage/questionnaire-file/tbl_element_odbc.h"
#include "storage/questionnaire-file/tbl_enqueteur_odbc.h"
#include "storage/questionnaire-file/tbl_filtre_odbc.h"
#include "storage/questionnaire-file/tbl_generation_settings_odbc.h"
#include "storage/questionnaire-file/tbl_internet_setting_odbc.h"
#include "storage/questionnaire-file/tbl_language_odbc.h"
#include "storage/questionnaire-file/tbl_modalite_odbc.h"
#include "storage/questionnaire-file/tbl_question_odbc.h"
#include "storage/questionnaire-file/tbl_resource_odbc.h"
#include "storage/questionnaire-file/tbl_response_caption_odbc.h"
#include "storage/questionnaire-file/tbl_revision_odbc.h"
#include "storage/questionnaire-file/tbl_semi_open_odbc.h"
#include "support/printers.h"
#include "support/questionnaire_file.h"
#include "support/test_database.h"
#include "web-pages/internet_options.h"

namespace velto {
namespace {

/// Each pair is a version and the count from there on; the version before it still has the previous count.
template <class Record>
void ExpectFieldCounts(int earliest, const std::vector<std::pair<int, int>>& counts)
{
    // Names the table in a failure, as the expectations below print a version number alone.
    SCOPED_TRACE(Record::GetTableName());
    for (const auto& [version, count] : counts) {
        // Testing the version just before as well pins the exact version at which a count changes.
        // For questions, 399 must still give 41 and 400 must give 45; then 400 is asked again for
        // 45 as the predecessor of 401.
        EXPECT_EQ(Record(version - 1).GetFieldCount(), earliest) << version - 1;
        EXPECT_EQ(Record(version).GetFieldCount(), count) << version;
        earliest = count;
    }
    // After the loop this holds the count of the last pair, so a record for any version must
    // exchange as many columns as the newest one listed.
    EXPECT_EQ(Record(kAnyFileVersion).GetFieldCount(), earliest);
}

TEST(FileRecords, ExchangeTheColumnsOfTheirVersion)
{
    ExpectFieldCounts<CTblQuestionOdbc>(41, {{400, 45},
                                             {401, 46},
                                             {402, 47},
                                             {403, 50},
                                             {404, 51},
                                             {405, 52},
                                             {406, 54},
                                             {407, 55},
                                             {500, 56},
                                             {501, 57},
                                             {502, 58},
                                             {503, 63},
                                             {505, 65},
                                             {506, 66}});
    ExpectFieldCounts<CTblModaliteOdbc>(9, {{307, 11}, {406, 13}, {502, 16}, {503, 19}, {505, 20}, {506, 21}});
    ExpectFieldCounts<CTblResponseCaptionOdbc>(4, {{505, 5}});
    ExpectFieldCounts<CTblLanguageOdbc>(3, {{506, 5}});
    ExpectFieldCounts<CTblRevisionOdbc>(7, {{505, 8}});
    ExpectFieldCounts<CTblInternetSettingOdbc>(25, {{501, 62}, {502, 65}, {503, 71}, {504, 73}, {506, 74}});
    // A count can also fall: 17 columns before version 410, 15 from 410 on, and 17 again from 501.
    ExpectFieldCounts<CTblGenerationSettingsOdbc>(17, {{410, 15}, {501, 17}});
    ExpectFieldCounts<CTblResourceOdbc>(4, {{307, 5}, {502, 9}, {504, 11}});
    ExpectFieldCounts<CTblFiltreOdbc>(12, {{308, 15}, {408, 17}, {501, 19}, {502, 20}, {504, 21}, {604, 22}});
    ExpectFieldCounts<CTblEcranOdbc>(21, {{303, 24}, {305, 28}, {310, 37}, {403, 40}, {410, 41}, {501, 42}, {503, 44}});
    ExpectFieldCounts<CTblElementOdbc>(22, {{303, 36},
                                            {307, 38},
                                            {310, 39},
                                            {401, 40},
                                            {402, 41},
                                            {403, 45},
                                            {405, 47},
                                            {406, 48},
                                            {409, 49},
                                            {501, 53},
                                            {502, 55},
                                            {503, 60}});
    // The version alone does not settle this count: 402 gives 6 columns with the arguments -1 and
    // false, but 8 with 42 and true.
    EXPECT_EQ(CTblSemiOpenOdbc(402, -1, false).GetFieldCount(), 6);
    EXPECT_EQ(CTblSemiOpenOdbc(403, -1, false).GetFieldCount(), 8);
    EXPECT_EQ(CTblSemiOpenOdbc(402, 42, true).GetFieldCount(), 8);
}

TEST(FileRecords, StartABlankRowFromTheInitialValuesOfTheirVersion)
{
    TestQuestionnaireFile file(501);
    CTblFiltreOdbc routing(501);
    routing.ADOOpen(file.Store().GetConnection());
    routing.AddBlankRow();
    routing.m_Condition = u"first";
    routing.m_IsRunIfNotAsked = true;
    routing.ADOUpdate();
    // Nothing is assigned between this call and the update, so the second row shows the initial
    // values. If members kept what the first row had, the query would give "first,1" twice.
    routing.AddBlankRow();
    routing.ADOUpdate();
    // Going back to edit the row just written brings its generated number into the record, which
    // is 2 for the second insert.
    routing.ADOEdit();
    EXPECT_EQ(routing.m_CodeFiltre, 2);
    EXPECT_EQ(file.Query(u"SELECT [Condition],IsRunIfNotAsked FROM Filtre"), u"first,1;,0");
}

TEST(FileRecords, CarryTheWebOptionsWithTheirName)
{
    CInternetOptions saved;
    saved.SetName(u"Ελληνικά");
    saved.SetHeader(u"<h1>");
    saved.SetHtmlTag(u"lang='el'");
    saved.SetErrorFixedShift(-3);
    saved.SetFrauderPage(u"caught");
    saved.SetMainQmp(u"Page");

    TestQuestionnaireFile file;
    CTblInternetSettingOdbc written(506);
    // False says that the table has no row yet. The record is open all the same and takes the new
    // row that follows.
    ASSERT_FALSE(written.OpenFirstRow(file.Store().GetConnection()));
    written.ADOAddNew();
    written.FromInternetOptions(saved);
    written.ADOUpdate();
    EXPECT_EQ(file.Query(u"SELECT htmlHeader,nErrorFixedShift,htmlFrauderPage FROM InternetSettings"),
              u"<h1>,-3,caught");

    // The copying method is passed as a member pointer, so one reading of the same row can be
    // compared between versions and between the full and the layout copy.
    const auto read = [&](int version, void (CTblInternetSettingOdbc::*copy)(CInternetOptions&) const) {
        CInternetOptions options;
        CTblInternetSettingOdbc row(version);
        row.OpenFirstRow(file.Store().GetConnection());
        (row.*copy)(options);
        return options;
    };
    const CInternetOptions whole = read(506, &CTblInternetSettingOdbc::ToInternetOptions);
    EXPECT_TRUE(whole == saved);
    // Compared separately, so that the test does not depend on the equality above covering the
    // name.
    EXPECT_EQ(whole.GetName(), saved.GetName());

    // The row was written with the columns of 506 and is read with the fewer ones of 500. The
    // header comes through, while the main page template, saved as "Page", stays at its empty
    // default because 500 does not exchange it.
    const CInternetOptions old = read(500, &CTblInternetSettingOdbc::ToInternetOptions);
    EXPECT_EQ(old.GetHeader(), u"<h1>");
    EXPECT_EQ(old.GetAssumedPageWidth(), 0);
    EXPECT_TRUE(old.IsLiveRouting() && old.GetJSLivePath().IsEmpty() && old.GetMainQmp().IsEmpty());

    // The layout copy takes the error shift but leaves out the HTML tag and the page text,
    // although the row holds both.
    const CInternetOptions layout = read(506, &CTblInternetSettingOdbc::ToLayoutOptions);
    EXPECT_EQ(layout.GetErrorFixedShift(), -3);
    EXPECT_TRUE(layout.GetHtmlTag().IsEmpty() && layout.GetFrauderPage().IsEmpty());
}

using SideTables = OnEachEngine;
INSTANTIATE_TEST_SUITE_P(On, SideTables, EachEngine(), EngineName);

TEST_P(SideTables, ReserveTheFirstTenSemiOpenIds)
{
    const auto catalog = std::make_shared<CADOCatalog>(m_connection);
    CString error;
    // The new table is filled with ten placeholder rows that belong to no question, which keeps
    // the ids 1 to 10 from real answers.
    ASSERT_TRUE(CTblSemiOpenOdbc::CreateTableADO(m_connection, catalog, 506, false, 42, true, error)) << error;
    EXPECT_EQ(Query(u"SELECT count(*) FROM Velto0042SemiOpen WHERE QuestionID=-1 AND Caption='DO NOT DELETE'"), u"10");

    CTblSemiOpenOdbc answer(506, 42, true);
    answer.ADOOpen(m_connection);
    answer.ADOAddNew();
    answer.m_CodeInto = 7;
    answer.ADOUpdate();
    // The first real answer comes after the ten placeholders and therefore gets 11. The id 12 is
    // one past the last row and is not found.
    EXPECT_EQ(Query(u"SELECT SemiOpenID FROM Velto0042SemiOpen WHERE CodeInto=7"), u"11");
    EXPECT_TRUE(answer.FindById(11));
    EXPECT_FALSE(answer.FindById(12));
    EXPECT_TRUE(answer.FindById(-1));

    // Version 402 with false as the last flag gives a table of another name and other column
    // names, so it can stand beside the first one. It has ten reserved rows as well;
    // count(AgentId) skips nulls, so 0 means that they name no agent.
    ASSERT_TRUE(CTblSemiOpenOdbc::CreateTableADO(m_connection, catalog, 402, false, 42, false, error)) << error;
    EXPECT_EQ(Query(u"SELECT max(CodeReponseSO),count(AgentId) FROM VelSemiOpen42"), u"10,0");
    // Creating a table that exists fails, and the error text names the method in which it failed.
    EXPECT_FALSE(CTblSemiOpenOdbc::CreateTableADO(m_connection, catalog, 506, false, 42, true, error));
    EXPECT_TRUE(error.Contains(u"CTblSemiOpenOdbc::CreateTableADO")) << error;
}

TEST_P(SideTables, KeepAnInterviewersOwnNumber)
{
    CString error;
    ASSERT_TRUE(CTblEnqueteurOdbc::CreateTableADO(std::make_shared<CADOCatalog>(m_connection), error)) << error;
    CTblEnqueteurOdbc interviewer;
    interviewer.ADOOpen(m_connection);
    interviewer.ADOAddNew();
    // This key is the caller's own and not one that the table generates, so the first row must
    // keep 17 and not become 1.
    interviewer.m_CodeEnqueteur = 17;
    interviewer.ADOUpdate();
    EXPECT_EQ(Query(u"SELECT CodeEnqueteur FROM Enqueteur"), u"17");
}

TEST_P(SideTables, CutADesignersTextToItsColumnBetweenWholeCharacters)
{
    CString error;
    ASSERT_TRUE(CTblEnqueteurOdbc::CreateTableADO(std::make_shared<CADOCatalog>(m_connection), error)) << error;
    CTblEnqueteurOdbc interviewer;
    interviewer.ADOOpen(m_connection);
    interviewer.ADOAddNew();
    interviewer.m_CodeEnqueteur = 17;
    // The emoji takes two UTF-16 units, the 50th and 51st here. The column holds 50, so cutting by
    // units alone would leave half a pair; the text must end after the 49 letters. The plain first
    // name below uses its full 50.
    interviewer.m_Nom = CString(u'n', 49) + u"😀tail";
    interviewer.m_Prenom = CString(u'p', 60);
    interviewer.ADOUpdate();
    EXPECT_EQ(Query(u"SELECT Nom, Prenom FROM Enqueteur"), CString(u'n', 49) + u',' + CString(u'p', 50));
}

}  // namespace
}  // namespace velto
