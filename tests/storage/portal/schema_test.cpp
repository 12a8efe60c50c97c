/*
 * Guards the published SQL scripts of the portal schema and the stored procedures and deletion
 * that work on it. The scripts in the source tree are compared with those generated from the
 * record classes, and then run on an empty database that must be able to take a survey. The other
 * tests call the procedures directly with XML and rows written by hand, and look at the tables
 * with SQL.
 */
#include <fstream>

#include "foundation/static_tools.h"
#include "platform/encoding.h"
#include "platform/file_system.h"
#include "storage/portal/portal_fixture.h"
#include "storage/portal/stored_procedures.h"
#include "support/source_tree.h"

namespace velto {
namespace {

// ScriptPath uses the entry that it finds without a further check, so an engine under test needs a
// row here.
const std::pair<DatabaseEngine, const char*> kScripts[] = {
    {DatabaseEngine::Sqlite, "sqlite.sql"},
    {DatabaseEngine::PostgreSql, "postgresql.sql"},
    {DatabaseEngine::SqlServer, "sqlserver.sql"},
};

std::string ScriptPath(DatabaseEngine engine)
{
    const auto script = std::ranges::find(kScripts, engine, &std::pair<DatabaseEngine, const char*>::first);
    return SourceTreePath(std::string("docs/portal-schema/") + script->second);
}

// A script that cannot be read gives an empty text. That counts as out of date in the first test
// and stops the one that builds a database.
CString PublishedScript(DatabaseEngine engine)
{
    return FromUtf8(ReadFileBytes(FromUtf8(ScriptPath(engine))).value_or(""));
}

TEST(PortalSchema, PublishedScriptsAreThoseOfTheRecordClasses)
{
    for (const auto& [engine, name] : kScripts) {
        const CString script = PortalSchemaScript(engine);
        if (PublishedScript(engine) == script)
            continue;
        // Leaves the right script in the working folder, ready to replace the published one.
        // Binary mode keeps the line ends as generated, which the comparison relies on.
        std::ofstream(name, std::ios::binary) << ToUtf8(script);
        ADD_FAILURE() << ScriptPath(engine) << " is out of date. The script that the record classes give is in " << name
                      << " in the folder of the test.";
    }
}

using PortalDatabase = PortalTest;
INSTANTIATE_TEST_SUITE_P(On, PortalDatabase, EachEngine(), EngineName);

TEST_P(PortalDatabase, PublishedScriptMakesADatabaseThatTakesASurvey)
{
    // A separate database, since the one of the fixture is not built from the published script.
    const TestDatabase empty(GetParam());
    const ConnectionPtr connection = empty.Connect();
    CString script = PublishedScript(GetParam());
    ASSERT_FALSE(script.IsEmpty());
    // Runs the script one statement at a time, cut at a semicolon that ends a line. Moving on by 2
    // skips both characters, and text after the last such end is not run.
    for (int end; (end = script.Find(u";\n")) >= 0; script = script.Mid(end + 2))
        connection->ExecuteNative(script.Left(end));

    SurveyBuilder survey;
    survey.Single(u"Colour", {u"Red", u"Blue"}).SetLongCaption(kEnglish, u"Which?");
    CDBStructurePortal store(connection);
    ASSERT_TRUE(survey.Get().SaveToZevFormat(&store)) << testing::PrintToString(survey.Get().GetLastError());
    CQuestionnaire read;
    read.SetId(survey.Get().GetId());
    ASSERT_TRUE(read.Read(true, true, true, false, true, &store, 0, true));
    EXPECT_EQ(read.GetQuestion(0).GetLongCaption(kEnglish), u"Which?");
    EXPECT_EQ(read.GetQuestion(0).GetNbreModalite(), 2);
}

TEST_P(PortalDatabase, ProceduresTakeDocumentsWrittenByHand)
{
    // A document without captions must be accepted and add nothing: the next one starts at Id 1.
    InsertCaptionsByXml(m_connection, u"<Captions></Captions>");
    InsertCaptionsByXml(
        m_connection,
        u"<Captions><Caption EntityType=\"0\" SurveyId=\"7\" EntityId=\"3\" Type=\"1\" CreatedBy=\"2\" "
        u"CreatedAt=\"2024-05-06 07:08:09\" UpdatedBy=\"4\" UpdatedAt=\"2024-05-06 07:08:09\" IsDeleted=\"0\"/>"
        u"<Caption EntityType=\"5\" SurveyId=\"7\" EntityId=\"7\" Type=\"45\" CreatedBy=\"2\" "
        u"CreatedAt=\"2024-05-06 07:08:09\" UpdatedBy=\"2\" UpdatedAt=\"2024-05-06 07:08:09\" IsDeleted=\"0\"/>"
        u"</Captions>");
    EXPECT_EQ(Query(u"SELECT Id, EntityType, SurveyId, EntityId, Type, CreatedBy, UpdatedBy, IsDeleted FROM Captions "
                    u"ORDER BY Id"),
              u"1,0,7,3,1,2,4,0;2,5,7,7,45,2,2,0");
    // Dates are stored as days since 30 December 1899: 45418 days, and 07:08:09 is 25689 of 86400
    // seconds, or 0.2973263889.
    EXPECT_EQ(Query(u"SELECT CreatedAt FROM Captions WHERE Id = 1"), u"45418.2973263889");  // 2024-05-06 07:08:09

    InsertTranslations(m_connection, {});
    // The end mark of a CDATA section, a line break, blanks alone and an empty text must all
    // arrive unchanged.
    InsertTranslations(m_connection, {{1, 2057, u"a]]>b\r\nc"}, {1, 1036, u"  "}, {2, 2057, u""}});
    EXPECT_EQ(Query(u"SELECT CaptionId, LanguageId, Text FROM Translations ORDER BY CaptionId, LanguageId"),
              u"1,1036,  ;1,2057,a]]>b\r\nc;2,2057,");
    // The explicit length of 10 keeps the text from ending at its null character. The end mark is
    // split over two CDATA sections, and the two characters that XML forbids become U+FFFD, while
    // tab and line break stay.
    EXPECT_EQ(TranslationsDocument({{1, 2057, CString(u"a]]>b\0\x1F\t\r\n", 10)}, {2, 1036, u""}}),
              u"<Translations><Translation CaptionId=\"1\" LanguageId=\"2057\"><Text><![CDATA[a]]]]><![CDATA[>b\uFFFD"
              u"\uFFFD\t\r\n]]></Text></Translation><Translation CaptionId=\"2\" LanguageId=\"1036\"><Text><![CDATA[]]>"
              u"</Text></Translation></Translations>");
}

// Deletes one of two surveys, with the flag that takes its row in Surveys too.
TEST_P(PortalDatabase, HardDeleteTakesTheSurveyRowOnlyWhenAsked)
{
    SurveyBuilder first;
    first.Open(u"First").SetLongCaption(kEnglish, u"One");
    first.Get().SetCustomErrorMessage(kEnglish, 3, u"Oops");
    Save(first.Get());
    SurveyBuilder second;
    second.Open(u"Second").SetLongCaption(kEnglish, u"Two");
    Save(second.Get());
    // A global message belongs to no survey, so the deletion has to leave it alone.
    m_connection->Execute(u"INSERT INTO Captions(EntityType, EntityId, Type) VALUES (4,0,50)");
    m_connection->Execute(u"INSERT INTO Translations(CaptionId, LanguageId, Text) VALUES (?, 2057, 'global')",
                          {CStaticTools::ToLong(Query(u"SELECT MAX(Id) FROM Captions"))});
    const CString secondRows = Query(u"SELECT Id, EntityType, SurveyId FROM Captions WHERE SurveyId = 2");

    HardDeleteSurveyRows(m_connection, first.Get().GetId(), true);
    EXPECT_EQ(Query(u"SELECT Id FROM Surveys"), u"2");
    EXPECT_EQ(Query(u"SELECT COUNT(*) FROM Questions WHERE SurveyId = 1"), u"0");
    // The captions of a survey's own messages are saved with a NULL SurveyId, so a deletion by
    // that column alone would miss them.
    EXPECT_EQ(Query(u"SELECT COUNT(*) FROM Captions WHERE EntityType = 5"), u"0");
    EXPECT_EQ(Query(u"SELECT Id, EntityType, SurveyId FROM Captions WHERE SurveyId = 2"), secondRows);
    // One and Oops belonged to the first survey. The text of the second and the global one remain.
    EXPECT_EQ(Query(u"SELECT Text FROM Translations WHERE Text IN ('One', 'Oops', 'Two', 'global') ORDER BY Text"),
              u"Two;global");
}

}  // namespace
}  // namespace velto
