/*
 * Exercises the ADO store from the path in its connection string down to the rows in its tables.
 * The first tests work with strings, error texts and temporary files, while the AdoStoreOn tests
 * run once per engine on the fixture's connection. There, most tests create response tables,
 * change them through the store and its record sets, and read the outcome back in plain SQL, so
 * the store does not vouch for itself. Stores can share one connection, so closing one or
 * beginning a transaction on it affects the others.
 */
#include "storage/db_structure_ado.h"

#include "platform/file_system.h"
#include "storage/qry_sql_data_structure.h"
#include "support/printers.h"
#include "support/survey_builder.h"
#include "support/test_database.h"

namespace velto {
namespace {

TEST(StoreFactory, TakesThePathFromTheDataSource)
{
    EXPECT_EQ(CDBStructureAdo::GetZevConnectionString(u"/a/b.zev"),
              u"Provider=Microsoft.ACE.OLEDB.12.0;data source=/a/b.zev;");
    // The key is found whatever its case and wherever it stands. Its value runs up to the
    // semicolon, so the blank after "x" belongs to the path, while blanks around the equals sign
    // do not.
    EXPECT_EQ(CDBStructureVirtual::Factory(DataBaseType::AdoConnection, u"a=b; Data Source=C:\\x ;c=d")->GetPath(),
              u"C:\\x ");
    EXPECT_EQ(CDBStructureVirtual::Factory(DataBaseType::AdoConnection, u"Data Source = x.db ;")->GetPath(), u"x.db ");
    // A text that names no data source still yields a store, whereas an unknown type of database
    // yields none.
    EXPECT_EQ(CDBStructureVirtual::Factory(DataBaseType::AdoConnection, u"DSN=x")->GetPath(), u"");
    EXPECT_EQ(CDBStructureVirtual::Factory(DataBaseType{5}, u"x"), nullptr);
}

TEST(StoreFactory, KeepsASemicolonInTheNameOfAQuestionnaireFile)
{
    const TemporaryFolder folder;
    // A path cut at its semicolon would name this file, so its content is compared once the
    // questionnaire file exists.
    folder.Write(u"a", "not a questionnaire");
    const CString path = folder.PathOf(u"a;b.zev");
    EXPECT_EQ(CDBStructureAdo::GetZevConnectionString(path),
              u"Provider=Microsoft.ACE.OLEDB.12.0;data source=\"" + path + u"\";");

    // For this type the factory is given the bare path, not a connection string, and has to quote
    // it itself.
    const auto store = CDBStructureVirtual::Factory(DataBaseType::QuestionnaireFile, path);
    EXPECT_EQ(store->GetPath(), path);
    ASSERT_TRUE(store->CreateDatabase(0)) << store->GetLastError();
    EXPECT_EQ(folder.Read(u"a"), "not a questionnaire");
    EXPECT_TRUE(CDBStructureVirtual::Factory(DataBaseType::QuestionnaireFile, path)->Open(true));
}

TEST(StoreFactory, CreatesNoQuestionnaireFileInPlaceOfOneInUse)
{
    const TemporaryFolder folder;
    const CString path = folder.PathOf(u"a.zev");
    CDBStructureAdo first(CDBStructureAdo::GetZevConnectionString(path));
    ASSERT_TRUE(first.CreateDatabase(0)) << first.GetLastError();
    const ConnectionPtr written = first.GetConnection();
    written->Execute(u"CREATE TABLE T (N INT); INSERT INTO T VALUES (1)");
    // Stays open but idle until the first store is closed.
    CADOConnection other;
    other.Open(u"ODBC;Driver=SQLite3;Database=" + path);

    CDBStructureAdo second(CDBStructureAdo::GetZevConnectionString(path));
    // The first store counts as using the file in both rounds: idle between its own statements,
    // and within an open transaction.
    for (const bool inTransaction : {false, true}) {
        if (inTransaction)
            written->BeginTrans();
        written->Execute(u"INSERT INTO T VALUES (2)");
        EXPECT_FALSE(second.CreateDatabase(0));
        EXPECT_EQ(second.GetLastError(), path + u" is in use.");
    }
    written->CommitTrans();
    // One row from the start and one from each round, so neither refused creation touched the
    // file.
    EXPECT_EQ(QueryText(*written, u"SELECT N FROM T"), u"1;2;2");

    // A connection of another program is seen only while it reads or writes.
    first.Close();
    other.BeginTrans();
    other.Execute(u"INSERT INTO T VALUES (3)");
    EXPECT_FALSE(second.CreateDatabase(0));
    other.RollbackTrans();
    other.Close();
    // With nobody left in the file, creation succeeds and replaces it, which is why table T is
    // gone afterwards.
    EXPECT_TRUE(second.CreateDatabase(0)) << second.GetLastError();
    EXPECT_FALSE(second.IsExistingTable(u"T"));
}

TEST(StoreErrors, BecomeATextInTheStoreAndTheQuestionnaire)
{
    CDBStructureAdo store(u"");
    CQuestionnaire questionnaire;
    const auto refuse = [] { throw CDatabaseError(CDatabaseError::Code::Failed, u"no", u"engine"); };

    EXPECT_FALSE(store.Attempt({u"A::B", &questionnaire, [] { return u" (Q1)"; }}, refuse));
    EXPECT_EQ(store.GetLastError(), u"Error accessing database in A::B : [engine] no (Q1)");
    EXPECT_EQ(questionnaire.GetLastError(), store.GetLastError());
    // This wording leaves out the engine's name that the default wording puts in brackets.
    EXPECT_FALSE(store.Attempt({.name = u"A::B", .wording = StoreOperation::Wording::Odbc}, refuse));
    EXPECT_EQ(store.GetLastError(), u"Database error 'no' in A::B");
    EXPECT_FALSE(store.Attempt({u"A::B"}, [] { throw CException(u"own"); }));
    // An operation that returns false without throwing fails too, but sets no text, so "own" from
    // the attempt before is still there.
    EXPECT_FALSE(store.Attempt({u"A::B"}, [] { return false; }));
    EXPECT_EQ(store.GetLastError(), u"own");
}

TEST(AdoStore, ReportsAMissingFileWithoutCreatingIt)
{
    const TemporaryFolder folder;
    CDBStructureAdo store(CDBStructureAdo::GetZevConnectionString(folder.PathOf(u"none.zev")));
    // Without an open connection these two calls throw, whereas Open below turns its failure into
    // false and a text.
    EXPECT_THROW(store.CommitTrans(), CDatabaseError);
    EXPECT_THROW(store.IsExistingTable(u"Any"), CDatabaseError);
    EXPECT_FALSE(store.Open(false) || store.IsOpen() || FileExists(store.GetPath()));
    EXPECT_TRUE(store.GetLastError().Contains(u"CDBStructureAdo::Open")) << store.GetLastError();
}

class AdoStoreOn : public OnEachEngine {
protected:
    // The fatal assertions need a function that returns void, and they leave only this helper, so
    // a test that calls it runs on after a failure.
    static void CreateResponseTables(CDBStructureAdo& store)
    {
        store.OpenCatalog();
        const auto mainTable = store.CreateVeltoTableDef(store.GetResponseTableName(1), 1, true);
        ASSERT_TRUE(mainTable && store.TryCreateField(*mainTable, u"Seed", ColumnType::Long, 0, false));
        ASSERT_TRUE(store.CreateVeltoTableDef(store.GetResponseTableName(2), 2, false));
    }

    // Adds an interview and returns the key it was given, which is wantedKey, or one above the
    // highest when that is 0. Seed holds ten times the key, so a row shows which call wrote it:
    // key 57 stores 570.
    static int32_t AddInterview(CDBStructureAdo& store, int32_t wantedKey)
    {
        const auto mainTable = store.OpenVeltoRecordset(1, wantedKey);
        store.RemoveFilter(*mainTable);
        const int32_t key = store.AddNewRecord(*mainTable, wantedKey);
        mainTable->SetFieldValue(u"Seed", key * 10);
        mainTable->Update();
        return key;
    }

    CDBStructureAdo m_server{m_connection, 15, false};
};
INSTANTIATE_TEST_SUITE_P(On, AdoStoreOn, EachEngine(), EngineName);

TEST_P(AdoStoreOn, NumbersInterviewsAboveAGivenKeyInBothLayouts)
{
    // Both stores use one connection and can stand side by side because their layouts name the
    // tables differently.
    CDBStructureAdo file(m_connection, CDBStructureAdo::kNoSurvey, true);
    for (CDBStructureAdo* store : {&file, &m_server}) {
        CreateResponseTables(*store);
        EXPECT_EQ(store->LookForData(), false);
        EXPECT_EQ(AddInterview(*store, 0), 1);
        EXPECT_EQ(AddInterview(*store, 57), 57);
        EXPECT_EQ(AddInterview(*store, 0), 58);
        // The interview added here must leave no row behind, as the queries after the loop show.
        store->BeginTrans();
        AddInterview(*store, 0);
        store->RollbackTrans();
        EXPECT_TRUE(store->IsDataInFile());
    }
    EXPECT_EQ(Query(u"SELECT Cle1,Seed FROM [VEL Reponse1] ORDER BY 1"), u"1,10;57,570;58,580");
    EXPECT_EQ(Query(u"SELECT Cle1,Seed FROM VELResponse15_1 ORDER BY 1"), u"1,10;57,570;58,580");

    EXPECT_TRUE(m_server.DeleteResponseStructure(3));
    EXPECT_FALSE(m_server.IsExistingTable(u"VELResponse15_2"));
    // The answer has three states: true or false while the table can be read, and no value, with
    // an error text, once it is gone.
    EXPECT_EQ(m_server.LookForData(), std::nullopt);
    EXPECT_TRUE(m_server.GetLastError().Contains(u"CDBStructureAdo::IsDataInFile"));
}

TEST_P(AdoStoreOn, RefusesANewInterviewWhenNoKeyIsLeft)
{
    CreateResponseTables(m_server);
    // The steps of AddInterview are written out because ten times this key would overflow an
    // int32_t. No Update follows, yet the count below finds the row, so AddNewRecord has stored it
    // already.
    const auto mainTable = m_server.OpenVeltoRecordset(1, INT32_MAX);
    m_server.RemoveFilter(*mainTable);
    EXPECT_EQ(m_server.AddNewRecord(*mainTable, INT32_MAX), INT32_MAX);
    // The second attempt shows that a refusal neither adds a row nor makes the next call succeed.
    for (int attempt = 0; attempt < 2; ++attempt)
        EXPECT_THROW(AddInterview(m_server, 0), CDatabaseError);
    EXPECT_EQ(Query(u"SELECT count(*),max(Cle1) FROM VELResponse15_1"), u"1,2147483647");
}

TEST_P(AdoStoreOn, FindsARowByItsKeysEvenANegativeOne)
{
    CreateResponseTables(m_server);
    // Ordre differs in every row, so reading it tells which row a record set stands on.
    Query(u"INSERT INTO VELResponse15_2 (Cle1,Cle2,Ordre) VALUES (12,-1,1),(12,3,2),(13,3,3)");
    EXPECT_THROW(Query(u"INSERT INTO VELResponse15_2 (Cle1,Cle2) VALUES (12,3)"), CDatabaseError);

    const auto recordsets = m_server.NewVeltoRecordsets(2);
    m_server.OpenOtherVeltoRecordsets(2, recordsets, 13);
    // Record sets are counted from 0 but tables from 1, so index 1 is the table VELResponse15_2.
    CVeltoRecordset& rows = m_server.GetVeltoRecordset(1, recordsets);
    EXPECT_EQ(rows.GetFieldValueLong(u"Ordre", 0), 3);
    // The record set was opened for interview 13, yet the search must reach interview 12. The key
    // -1 is passed as 4294967295 and has to match the negative number stored.
    ASSERT_TRUE(m_server.FindRecord(rows, {12, static_cast<uint32_t>(-1)}, true));
    EXPECT_EQ(rows.GetFieldValueLong(u"Ordre", 0), 1);
    EXPECT_FALSE(m_server.FindRecord(rows, {13, 4}, false));
}

TEST_P(AdoStoreOn, ReportsColumnTypesAndWhatCannotBeCreated)
{
    CreateResponseTables(m_server);
    EXPECT_EQ(m_server.CreateVeltoTableDef(u"VELResponse15_1", 1, true), nullptr);
    EXPECT_TRUE(m_server.GetLastError().Contains(u"CDBStructureAdo::InitialiseResponseTable"));

    using enum ColumnType;
    const auto table = m_server.NewVeltoTableDef(u"VELResponse15_1");
    // Some types come back as another than was asked for: Text as Memo, Binary as Bytes and Date
    // as Other.
    for (const auto& [asked, reported] :
         {std::pair(Integer, Integer), {Long, Long}, {Double, Double}, {Text, Memo}, {Binary, Bytes}, {Date, Other}}) {
        const CString name = m_server.GetFieldName(1234, static_cast<int>(asked));
        ASSERT_TRUE(m_server.TryCreateField(*table, name, asked, 0, false)) << m_server.GetLastError();
        // No pair expects Guid, so a call that leaves the type unset fails the comparison.
        ColumnType type = Guid;
        EXPECT_TRUE(m_server.IsExistingField(*m_server.NewVeltoTableDef(u"VELResponse15_1"), name, &type));
        EXPECT_EQ(type, reported);
    }
    EXPECT_FALSE(m_server.TryCreateField(*table, u"Q1234_4", Long, 0, false));
    EXPECT_TRUE(m_server.GetLastError().Contains(u"CDBStructureAdo::TryCreateField"));
}

TEST_P(AdoStoreOn, ReadsValuesByTheirType)
{
    CADOTable table(u"Mixed");
    // The name takes the number of columns already present, which gives C0 to C3 in the order of
    // these types.
    for (const DataType type : {DataType::Boolean, DataType::SmallInt, DataType::VarWChar, DataType::Integer})
        CDBStructureAdo::CreateField(table, Formatted(u"C%d", CountOf(table.GetColumns())), type, 0, false, {}, false);
    CADOCatalog(m_connection).AppendTable(table);
    Query(u"INSERT INTO Mixed VALUES (1,-5,'9',NULL),(0,NULL,'',NULL),(0,7,'',NULL)");

    const CRowset rows(m_connection->Execute(u"SELECT * FROM Mixed"));
    // The getters do not convert freely: a true Boolean is 255 as a double, but as a long it gives
    // way to the default 3. The -5 in C1 is not true as a bool and is empty as a string.
    EXPECT_EQ(CDBStructureAdo::GetFieldValueDouble(rows, 0, 0), 255);
    EXPECT_EQ(CDBStructureAdo::GetFieldValueLong(rows, 0, 3), 3);
    EXPECT_FALSE(CDBStructureAdo::GetFieldValueAsBool(rows, u"C1"));
    EXPECT_EQ(CDBStructureAdo::GetFieldValueString(rows, 1), u"");
    // The default stands in for NULL only: the text '9' is no number here and gives 0, while the
    // NULL in C3 gives 4.
    EXPECT_EQ(CDBStructureAdo::GetFieldValueAsLongOrNULL(rows, u"C2", 4), 0);
    EXPECT_EQ(CDBStructureAdo::GetFieldValueAsLongOrNULL(rows, u"C3", 4), 4);
    EXPECT_TRUE(CDBStructureAdo::GetFieldValueDateTime(rows, 2).IsValid());
    EXPECT_TRUE(CDBStructureAdo::GetFieldValueDateTime(rows, 3).IsNull());

    // Results are appended to what the vector holds. C1 adds -5 and 7 and skips its NULL, the
    // texts of C2 add nothing although the call succeeds, and the count adds 3.
    std::vector<int32_t> values = {1};
    EXPECT_TRUE(m_server.RunQueryAndReturnFirstField(u"SELECT C1 FROM Mixed", values));
    EXPECT_TRUE(m_server.RunQueryAndReturnFirstField(u"SELECT C2 FROM Mixed", values));
    EXPECT_TRUE(m_server.RunQueryAndReturnFirstField(u"SELECT count(*) FROM Mixed", values));
    EXPECT_EQ(values, (std::vector<int32_t>{1, -5, 7, 3}));
}

TEST_P(AdoStoreOn, KeepsOnePlacementRowForEachQuestion)
{
    CADOTable table = CQrySQLDataStructure::Layout().Define(false, kAnyFileVersion, u"VELDataStructure15");
    CADOCatalog(m_connection).AppendTable(table);
    // Question 2 is in the survey below and question 8 is not, so saving has to update one row,
    // remove the other and insert one for question 1.
    Query(u"INSERT INTO VELDataStructure15 (QuestionID,DataTable) VALUES (2,9),(8,9)");
    SurveyBuilder survey;
    survey.Open(u"A").SetAdditionalTables(u"1:1,86;2:87,200");
    survey.Open(u"B").SetNroTableReponse(3);

    ASSERT_TRUE(m_server.SaveQuestionsStructure(survey.Get())) << m_server.GetLastError();
    EXPECT_EQ(Query(u"SELECT QuestionID,DataTable,AdditionalTables FROM VELDataStructure15 ORDER BY 1"),
              u"1,0,1:1,86;2:87,200;2,3,");
}

TEST_P(AdoStoreOn, KeepsNothingOfAFailedOperationAndAllOfTheCallersWork)
{
    CDBStructureAdo store(m_database.ConnectionText());
    ASSERT_TRUE(store.Open(false));
    CreateResponseTables(store);
    // The second interview repeats the key of the first and fails, so the first has to be undone
    // with it.
    const auto addTwice = [&](int32_t key) {
        return store.AttemptWriting({u"A::B"}, [&] {
            AddInterview(store, key);
            AddInterview(store, key);
        });
    };
    EXPECT_FALSE(addTwice(5));
    store.BeginTrans();
    // Opening again inside a transaction must keep the connection, or the caller's work would be
    // lost.
    ASSERT_TRUE(store.Open(false));
    AddInterview(store, 7);
    // Only the work of this attempt is undone: interview 7, written earlier in the same
    // transaction, survives to the commit.
    EXPECT_FALSE(addTwice(6));
    EXPECT_TRUE(store.AttemptWriting({u"A::B"}, [&] { AddInterview(store, 8); }));
    EXPECT_TRUE(store.CommitTrans());
    EXPECT_EQ(Query(u"SELECT Cle1 FROM [VEL Reponse1] ORDER BY Cle1"), u"7;8");
}

TEST_P(AdoStoreOn, SharesItsConnectionWithItsCopies)
{
    CDBStructureAdo store(m_database.ConnectionText());
    ASSERT_TRUE(store.Open(false));
    CDBStructureAdo copy = store;
    std::vector<int32_t> values;
    EXPECT_TRUE(copy.RunQueryAndReturnFirstField(u"SELECT 1", values));
    // Closing one store closes the connection for its copy as well, which then reports an error
    // and leaves the values as they were.
    store.Close();
    EXPECT_FALSE(copy.RunQueryAndReturnFirstField(u"SELECT 1", values));
    EXPECT_TRUE(
        copy.GetLastError().StartsWith(u"Error accessing database in CDBStructureAdo::RunQueryAndReturnFirstField"))
        << copy.GetLastError();
    EXPECT_EQ(values, std::vector<int32_t>{1});
}

TEST_P(AdoStoreOn, NeverGivesUpTheCallersConnection)
{
    EXPECT_TRUE(m_server.Open(true));
    // Unlike a store that opened its connection itself, one that was handed a connection leaves it
    // open on Close.
    m_server.Close();
    EXPECT_TRUE(m_server.IsOpen() && m_server.GetConnection() == m_connection && m_connection->IsOpen());
}

}  // namespace
}  // namespace velto
