/*
 * Repeats the Database tests for each engine that EachEngine gives, so one statement text and one
 * expected value must hold for SQLite and PostgreSQL alike, except where a test asks for the
 * engine. Tables are made through the catalog, rows go in through a CRowset or a statement, and
 * results are mostly read back by a new query rather than from the object that wrote them.
 * Catalog, rowsets and queries share m_connection and so work inside the transaction open on it; a
 * test that needs an outside view connects again through m_database. The DatabaseOpening tests
 * choose their own files, servers and connection texts.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/database/ado_catalog.h"
#include "platform/database/connection_text.h"
#include "platform/database/rowset.h"
#include "platform/database/sql_dialect.h"
#include "platform/file_system.h"
#include "support/printers.h"
#include "support/test_database.h"

namespace velto {
namespace {

// Holds what a scan of SQL text could take for syntax: a closing quote, a 0x literal, an N prefix,
// a comment, a backslash, a parameter mark, an ODBC brace and a bracketed name.
const CString kAwkwardText = u"it's; 0x41 N'é' -- \\ ? {d} \"[x]\"\r\n";

// An empty result means that no CDatabaseError came out of the action. Other exceptions pass
// through and fail the test by themselves.
template <class Action>
CString FailureOf(Action action)
{
    try {
        action();
    } catch (const CDatabaseError& error) {
        return error.GetDescription();
    }
    return {};
}

class Database : public OnEachEngine {
protected:
    CADOTable Create(const std::vector<ColumnDefinition>& columns, const std::vector<IndexDefinition>& indexes = {})
    {
        CADOTable table(u"My Table");
        for (const ColumnDefinition& column : columns)
            table.AppendColumn(column);
        m_catalog.AppendTable(table);
        for (const IndexDefinition& index : indexes)
            table.AppendIndex(index);
        return table;
    }
    // Id numbers itself when a row leaves it out, and refuses a number that is already there; the
    // tests below lean on both.
    CADOTable CreateNumbered()
    {
        return Create({{u"Id", DataType::Integer, 0, false, true}, {u"N", DataType::Integer}});
    }
    // The name differs in case from the one given to Create, so each use also needs names to match
    // without regard to case.
    CRowset Open(LockType lock = LockType::Optimistic) { return {m_connection, {u"*", u"[my table]"}, lock}; }

    // Returns the first column of the new row, read after Update. Where that column is Id, this is
    // the number the engine chose, so the row must still be current and its number fetched back.
    static int64_t Add(CRowset& rows, std::u16string_view column, const COleVariant& value)
    {
        rows.AddNew();
        rows.SetValue(column, value);
        rows.Update();
        return rows.GetValue(0).GetInteger();
    }

    CADOCatalog m_catalog{m_connection};
};
INSTANTIATE_TEST_SUITE_P(On, Database, EachEngine(), EngineName);

TEST_P(Database, GivesEachValueBackWithTheTypeOfItsColumn)
{
    // The values sit where a conversion would show: the ends of the integer ranges, 0.1 + 0.2 with
    // its last digits, u"007" that must not turn into 7, characters of two, three and four UTF-8
    // bytes, and -1.25, which as an OLE date is 06:00 on 29 December 1899.
    const std::pair<DataType, Row> cases[] = {
        {DataType::Boolean, {true, false}},
        {DataType::SmallInt, {int16_t{-32768}, int16_t{1}}},
        {DataType::Integer, {INT32_MIN, 0}},
        {DataType::BigInt, {INT64_MAX, int64_t{1}}},
        {DataType::Single, {0.1F, 2.F}},
        {DataType::Double, {0.1 + 0.2, 3.0, -999999.99, 1e300}},
        {DataType::TimeStamp, {COleDateTime(2021, 7, 1, 10, 0, 1), COleDateTime(), COleDateTime(-1.25)}},
        {DataType::Guid, {u"{0A1B2C3D-0000-4000-8000-00000000000F}"}},
        {DataType::VarWChar, {u"", u"é中😀", kAwkwardText, u"007"}},
        {DataType::LongVarWChar, {u"", CString(u'é', 127) + u"😀" + CString(u'中', 70000)}},
        {DataType::VarBinary, {CByteArray(), CByteArray{0, 255, '\\', '\''}}},
        {DataType::LongVarBinary, {CByteArray(), CByteArray(256, 7), CByteArray(100000, 0)}},
    };
    for (const auto& [type, values] : cases) {
        SCOPED_TRACE(static_cast<int>(type));
        // The column name starts with a digit and holds a semicolon, so it works only if it is
        // quoted wherever a statement is built.
        Create({{u"Id", DataType::Integer, 0, false, true}, {u"1234;1", type, 100}});
        EXPECT_EQ(m_catalog.GetTable(u"MY TABLE").FindColumn(u"1234;1")->type, type);
        CRowset rows = Open();
        for (const COleVariant& value : values)
            Add(rows, u"1234;1", value);
        // Null goes in last, so the reading loop below ends on its row.
        Add(rows, u"1234;1", COleVariant::Null());

        // A new rowset has to fetch the values from the table and cannot answer with those it was
        // given.
        rows = Open();
        for (const COleVariant& value : values) {
            EXPECT_TRUE(rows.GetValue(u"1234;1") == value)
                << &value - values.data() << ": " << rows.GetValue(1).GetType();
            rows.MoveNext();
        }
        EXPECT_EQ(rows.GetValue(1).GetType(), VT_NULL);
        // The next pass creates a table of the same name, so this one has to go first.
        m_catalog.DeleteTable(u"My Table");
    }
}

TEST_P(Database, ReadsLiteralsAndBatchesInOneNotation)
{
    Create({{u"T", DataType::LongVarWChar}, {u"B", DataType::VarBinary, 8}, {u"F", DataType::Boolean}});
    // Two rows go in through SQL Server notation: the second has a double-quoted empty text and
    // 0x, a binary value of no bytes.
    m_connection->Execute(
        Formatted(u"SET NOCOUNT ON;\nINSERT INTO [My Table] (T,b,[F]) VALUES (%s,0x00ff,1),(\"\",0x,0);\r\n"
                  u"SET NOCOUNT OFF;",
                  SqlText(kAwkwardText)));
    EXPECT_EQ(Query(u"SELECT T,B FROM [My Table] WHERE F=1 AND DATALENGTH(B)=2"), kAwkwardText + u",0x00FF");
    // TRUE=FALSE adds no row, so only the second one matches. Its empty values come back as an
    // empty text and 0x, not as NULL.
    EXPECT_EQ(Query(u"SELECT T,B FROM [My Table] WHERE F=0 OR TRUE=FALSE"), u",0x");
    EXPECT_TRUE(m_connection->Execute(u"SELECT count(*) FROM [My Table]").rows[0][0] == COleVariant(2));
    EXPECT_NE(FailureOf([&] { Query(u"SELECT [Missing] FROM [My Table]"); }), u"");
}

TEST_P(Database, ReadsNoMoreRowsThanAskedAndRunsEveryStatement)
{
    m_connection->ExecuteNative(u"CREATE TABLE T (N INT); CREATE TABLE Later (N INT)");
    m_connection->ExecuteNative(u"INSERT INTO T VALUES (1), (2), (3)");
    // A limit of 0 still has to give the column, and kEveryRow takes all three rows.
    const struct {
        size_t mostRows;
        size_t rows;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {kEveryRow, 3}};
    for (const auto& c : cases) {
        const ResultSet batch =
            m_connection->ExecuteNative(u"SELECT N FROM T ORDER BY N; INSERT INTO Later VALUES (1)", {}, c.mostRows);
        EXPECT_EQ(batch.columns.size(), 1U) << c.mostRows;
        EXPECT_EQ(batch.rows.size(), c.rows) << c.mostRows;
        // A statement with parameters is kept, and must start again from its first row.
        const ResultSet kept = m_connection->ExecuteNative(u"SELECT N FROM T WHERE N > ? ORDER BY N", {0}, c.mostRows);
        EXPECT_EQ(kept.rows.size(), c.rows) << c.mostRows;
        if (!kept.rows.empty())
            EXPECT_TRUE(kept.rows[0][0] == COleVariant(1)) << c.mostRows;
    }
    // One row for each of the four passes: the INSERT after the SELECT ran even when the limit cut
    // the SELECT short.
    EXPECT_EQ(Query(u"SELECT count(*) FROM Later"), u"4");
}

TEST_P(Database, StoresAnyTextTheSameWayWhetherBoundOrWrittenInTheStatement)
{
    const std::u16string nul = {u'a', u'\0', u'b'};
    // None of the three surrogates has its partner beside it, so each becomes one U+FFFD while x,
    // y and z stay as they are.
    const std::u16string lone = {u'x', char16_t{0xD83D}, u'y', char16_t{0xDE00}, u'z', char16_t{0xD83D}};
    // SQLite keeps a NUL inside a text; on the other engine U+FFFD takes its place.
    const bool keepsNul = GetParam() == DatabaseEngine::Sqlite;
    const std::pair<CString, CString> cases[] = {
        {CString(nul), keepsNul ? CString(nul) : CString(u"a\uFFFDb")},
        {CString(lone), u"x\uFFFDy\uFFFDz\uFFFD"},
        {u"é中😀", u"é中😀"},
    };
    Create({{u"T", DataType::LongVarWChar}, {u"V", DataType::VarWChar, 50}});
    for (const auto& [text, stored] : cases) {
        SCOPED_TRACE(testing::PrintToString(text));
        m_connection->Execute(u"DELETE FROM [My Table]");
        m_connection->Execute(u"INSERT INTO [My Table] (T,V) VALUES (?,?)", {text, text});
        // The second row holds the same text as a literal, and the loop below expects both rows to
        // read alike.
        m_connection->Execute(Formatted(u"INSERT INTO [My Table] (T,V) VALUES (%s,%s)", SqlText(text), SqlText(text)));
        const ResultSet rows = m_connection->Execute(u"SELECT T,V FROM [My Table]");
        ASSERT_EQ(rows.rows.size(), 2U);
        for (const Row& row : rows.rows) {
            EXPECT_EQ(row[0].GetText(), stored);
            EXPECT_EQ(row[1].GetText(), stored);
        }
    }
}

TEST_P(Database, NeverGivesAnAutoNumberAgain)
{
    CreateNumbered();
    CRowset rows = Open();
    EXPECT_EQ(Add(rows, u"N", 1), 1);
    // A number given by hand moves the counter on when it is higher, so 58 follows 57. The lower
    // 20 must not pull it back.
    EXPECT_EQ(Add(rows, u"Id", 57), 57);
    EXPECT_EQ(Add(rows, u"Id", 20), 20);
    // The new row is the current one, also when the filter does not show it.
    rows.SetFilter(u"N = 1");
    EXPECT_EQ(Add(rows, u"N", 2), 58);
    // Removes 58, the row just added, although the filter shows only the row with N = 1. The next
    // number is 59, so 58 is not used twice.
    rows.Delete();
    EXPECT_EQ(Add(rows, u"N", 3), 59);
    EXPECT_EQ(Query(u"SELECT Id FROM [My Table] ORDER BY Id"), u"1;20;57;59");
}

TEST_P(Database, RollsBackANestedTransactionAloneAndSurvivesAFailedStatement)
{
    CreateNumbered();
    const auto insert = [&](int32_t id) { m_connection->Execute(u"INSERT INTO [My Table] (Id) VALUES (?)", {id}); };
    EXPECT_EQ(m_connection->BeginTrans(), 1);
    insert(1);
    // PostgreSQL by itself refuses all further statements in a transaction once one has failed.
    // The inserts below succeed only if the connection takes back the failed statement alone.
    EXPECT_NE(FailureOf([&] { insert(1); }), u"");
    EXPECT_NE(FailureOf([&] { Query(u"SELECT [Missing] FROM [My Table]"); }), u"");
    {
        // Leaves its block without Commit, so its destructor rolls back 2 and leaves 1 in place.
        const CTransaction dropped(*m_connection);
        insert(2);
        EXPECT_NE(FailureOf([&] { insert(2); }), u"");
    }
    {
        CTransaction kept(*m_connection);
        insert(3);
        kept.Commit();
    }
    // The duplicate is refused because the committed inner level left 3 in the outer transaction.
    EXPECT_NE(FailureOf([&] { insert(3); }), u"");
    // Another connection sees nothing yet: committing the inner level published no row, and only
    // CommitTrans on the outer level does.
    EXPECT_EQ(QueryText(*m_database.Connect(), u"SELECT Id FROM [My Table]"), u"");
    m_connection->CommitTrans();
    EXPECT_EQ(QueryText(*m_database.Connect(), u"SELECT Id FROM [My Table] ORDER BY Id"), u"1;3");
}

// SQLite ends the whole transaction on a full disk or an I/O error; a trigger's RAISE(ROLLBACK) does the same. The work
// done at every level of it then reads as taken back, where a failure that takes back only its statement leaves it.
TEST_P(Database, TakesBackTheWorkOfEveryLevelWhenAFailedStatementEndedTheWholeTransaction)
{
    if (m_connection->GetEngine() != DatabaseEngine::Sqlite)
        GTEST_SKIP() << "a failed statement takes back only itself here";
    CreateNumbered();
    // The trigger lets N up to 97 through. 98 raises ABORT, which undoes just the statement, and a
    // higher N such as 99 raises ROLLBACK, which ends the transaction.
    m_connection->ExecuteNative(
        u"CREATE TRIGGER lost BEFORE INSERT ON [My Table] WHEN NEW.N > 97 BEGIN SELECT CASE NEW.N WHEN 98 THEN "
        u"RAISE(ABORT, 'refused') ELSE RAISE(ROLLBACK, 'disk I/O error') END; END");
    const auto insert = [&](int32_t n) { m_connection->Execute(u"INSERT INTO [My Table] (N) VALUES (?)", {n}); };

    m_connection->BeginTrans();
    insert(77);
    const CWorkMark hosts = m_connection->MarkWork();
    {
        const CTransaction operation(*m_connection);
        insert(1);
        const CWorkMark own = m_connection->MarkWork();
        int putBacks = 0;
        // The test has to hold this pointer, because a wait lapses when its function is let go.
        const auto putBack = std::make_shared<const std::function<void()>>([&] { ++putBacks; });
        own.WhenUndone(putBack);
        EXPECT_EQ(FailureOf([&] { insert(98); }), u"refused");
        // The refusal of 98 took back only its own statement, so the work of both levels still
        // stands.
        EXPECT_FALSE(hosts.IsUndone() || own.IsUndone());
        EXPECT_EQ(FailureOf([&] { insert(99); }), u"disk I/O error");
        EXPECT_TRUE(hosts.IsUndone() && own.IsUndone());
        // Counted inside the block, before the destructor of the inner transaction runs: the
        // failed statement itself set off the call.
        EXPECT_EQ(putBacks, 1);
    }
    // The engine has no transaction any more, while the caller still believes in one. Run now,
    // this insert would be stored on its own, so it is refused until RollbackTrans closes the
    // outer level.
    EXPECT_EQ(FailureOf([&] { insert(78); }), u"The transaction was rolled back after an earlier error.");
    m_connection->RollbackTrans();
    EXPECT_EQ(Query(u"SELECT N FROM [My Table]"), u"");
}

// What waits for a rollback of some work runs as the rollback happens, once, whichever level takes the work back: never
// when the work is kept, and not once its owner let it go.
TEST_P(Database, RunsWhatWaitsForTheRollbackOfSomeWorkAsTheRollbackHappens)
{
    CADOConnection& connection = *m_connection;
    int runs = 0;
    auto putBack = std::make_shared<const std::function<void()>>([&] { ++runs; });
    // The mark is a temporary, so the wait has to outlast it.
    const auto wait = [&] { connection.MarkWork().WhenUndone(putBack); };
    const struct {
        const char* name;
        std::function<void()> steps;
        int runs;
    } cases[] = {
        {"rolled back",
         [&] {
             connection.BeginTrans();
             wait();
             // The same function waits twice on the same work and must still run only once.
             wait();
             connection.RollbackTrans();
         },
         1},
        {"committed",
         [&] {
             connection.BeginTrans();
             wait();
             connection.CommitTrans();
         },
         0},
        {"outside a transaction", wait, 0},
        {"a savepoint released into a transaction that is rolled back",
         [&] {
             connection.BeginTrans();
             connection.BeginTrans();
             wait();
             // Committing the inner level only hands its work to the outer one, so the wait moves
             // there and runs when the outer level rolls back.
             connection.CommitTrans();
             EXPECT_EQ(runs, 0);
             connection.RollbackTrans();
         },
         1},
        {"a savepoint released into a transaction that commits",
         [&] {
             connection.BeginTrans();
             connection.BeginTrans();
             wait();
             connection.CommitTrans();
             connection.CommitTrans();
         },
         0},
        {"a savepoint rolled back in a transaction that commits",
         [&] {
             connection.BeginTrans();
             connection.BeginTrans();
             wait();
             connection.RollbackTrans();
             // Checked before the outer commit, to show that the call came with the rollback of
             // the savepoint and not at the end.
             EXPECT_EQ(runs, 1);
             connection.CommitTrans();
         },
         1},
        {"marked after the rollback",
         [&] {
             connection.BeginTrans();
             const CWorkMark mark = connection.MarkWork();
             connection.RollbackTrans();
             // The work is already undone, so the function runs at once instead of waiting for a
             // rollback that has passed.
             mark.WhenUndone(putBack);
         },
         1},
        {"let go by its owner",
         [&] {
             connection.BeginTrans();
             auto gone = std::make_shared<const std::function<void()>>([&] { ++runs; });
             connection.MarkWork().WhenUndone(gone);
             // Drops the only owner the test has. The rollback below must not run the function,
             // which means the connection does not keep it alive.
             gone.reset();
             connection.RollbackTrans();
         },
         0},
    };
    // The function in putBack lives through the whole loop, so a wait left over from a committed
    // case would run in a later rollback and spoil that count.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        runs = 0;
        test.steps();
        EXPECT_EQ(runs, test.runs);
        // A transaction left open would turn the next case's outer level into a savepoint.
        EXPECT_EQ(connection.GetTransactionDepth(), 0);
    }
}

TEST_P(Database, KeepsTheRowsOfATableWithoutKeyApartAndInOrder)
{
    Create({{u"N", DataType::Integer}});
    CRowset rows = Open();
    for (const int32_t n : {9, 5, 5, 1})
        Add(rows, u"N", n);
    rows.SetFilter(u"[n] = 5");
    // Two rows match the filter and have equal values, yet only the current one may change.
    // Without a key, the rowset must tell them apart by the engine's own row number.
    rows.SetValue(u"N", 6);
    rows.Update();
    rows.SetFilter(u"N=9");
    rows.Delete();

    CString seen;
    for (rows = Open(); !rows.IsEOF(); rows.MoveNext())
        seen.AppendFormat(u"%d/%d ", rows.GetValue(0).GetInteger(), rows.GetFields().size());
    // 9 is gone, the first 5 became 6 and the second stayed, in the order of insertion. The 1
    // after each slash counts the fields, so the row number is not shown as a column.
    EXPECT_EQ(seen, u"6/1 5/1 1/1 ");
}

TEST_P(Database, ChangesTheRowItAddedToATableWithoutKeyWhenItsNumberPasses32Bits)
{
    Create({{u"N", DataType::Integer}});
    // Row 5 is where the number of the next row would land if it were cut to 32 bits.
    constexpr int64_t kNext = (int64_t{1} << 32) + 5;
    // kNext is 4294967301. PostgreSQL gets there by restarting the counter of velto_row; SQLite
    // gives the highest rowid plus one, so a row at kNext - 1 leads to it.
    if (GetParam() == DatabaseEngine::PostgreSql) {
        m_connection->ExecuteNative(u"INSERT INTO \"my table\" (n,velto_row) OVERRIDING SYSTEM VALUE VALUES (1,5)");
        m_connection->ExecuteNative(Formatted(u"ALTER TABLE \"my table\" ALTER velto_row RESTART WITH %lld", kNext));
    } else {
        m_connection->ExecuteNative(u"INSERT INTO \"My Table\" (N,rowid) VALUES (1,5)");
        m_connection->ExecuteNative(Formatted(u"INSERT INTO \"My Table\" (N,rowid) VALUES (2,%lld)", kNext - 1));
    }
    CRowset rows = Open();
    Add(rows, u"N", 7);
    // With the number cut to 32 bits this change would hit row 5, and the query would give 7 and 8
    // where 1 and 8 belong.
    rows.SetValue(u"N", 8);
    rows.Update();
    EXPECT_EQ(Query(u"SELECT N FROM [My Table] ORDER BY N"),
              GetParam() == DatabaseEngine::PostgreSql ? u"1;8" : u"1;2;8");
}

TEST_P(Database, GivesTheColumnsThatTheTableHasNowToAStatementSentAgain)
{
    // Each step changes the columns that the same statement with parameters gives, between two of its runs.
    const struct {
        // The first step changes nothing and sets the starting point. Each column reads as name,
        // type number and size, so VARCHAR(20) gives Later 202 20.
        const char16_t* change;
        const char16_t* columns;
    } steps[] = {
        {u"", u"N 3 0"},
        {u"ALTER TABLE [My Table] ADD [Later] VARCHAR(20)", u"N 3 0,Later 202 20"},
        {u"ALTER TABLE [My Table] RENAME COLUMN [Later] TO [Renamed]", u"N 3 0,Renamed 202 20"},
        {u"DROP TABLE [My Table];CREATE TABLE [My Table] (N FLOAT, T TEXT)", u"N 5 0,T 203 0"},
    };
    if (GetParam() != DatabaseEngine::Sqlite)
        GTEST_SKIP() << "the statements and their columns are the server's to keep";
    Create({{u"N", DataType::Integer}});
    for (const auto& step : steps) {
        SCOPED_TRACE(ToUtf8(step.change));
        if (*step.change)
            m_connection->Execute(step.change);
        m_connection->Execute(u"DELETE FROM [My Table];INSERT INTO [My Table] (N) VALUES (2)");
        // The first run meets a statement kept from before the change; the second uses what that
        // run left behind.
        for (int run = 0; run < 2; ++run) {
            const ResultSet result = m_connection->Execute(u"SELECT * FROM [My Table] WHERE N>?", {1});
            CString columns;
            for (const ColumnDefinition& column : result.columns) {
                AppendSqlItem(columns, Formatted(u"%s %d %d", column.name, static_cast<int>(column.type), column.size));
            }
            EXPECT_EQ(columns, step.columns);
            ASSERT_EQ(result.rows.size(), 1U);
            // N turns from an integer into a FLOAT in the last step, so it is read as a double
            // throughout.
            EXPECT_EQ(result.rows[0][0].GetDouble(), 2);
        }
    }
}

TEST_P(Database, GivesTheColumnsThatAnotherConnectionGaveTheTableToAStatementSentAgain)
{
    // Another process, a second host or a tool, changes the table between two runs of a statement kept here.
    if (GetParam() != DatabaseEngine::Sqlite)
        GTEST_SKIP() << "the statements and their columns are the server's to keep";
    Create({{u"N", DataType::Integer}});
    m_connection->Execute(u"INSERT INTO [My Table] (N) VALUES (2)");
    const ConnectionPtr other = m_database.Connect();
    const auto columns = [&] {
        CString names;
        for (const ColumnDefinition& column : m_connection->Execute(u"SELECT * FROM [My Table] WHERE N>?", {1}).columns)
            AppendSqlItem(names, column.name);
        return names;
    };
    EXPECT_EQ(columns(), u"N");
    other->Execute(u"ALTER TABLE [My Table] ADD [Later] VARCHAR(20)");
    EXPECT_EQ(columns(), u"N,Later");
    // The new table has the same column names in another order, so columns remembered by position
    // would be wrong here.
    other->Execute(
        u"DROP TABLE [My Table];CREATE TABLE [My Table] (T TEXT, N FLOAT);INSERT INTO [My Table] VALUES ('a',2)");
    EXPECT_EQ(columns(), u"T,N");
}

TEST_P(Database, NamesATableThatIsMissing)
{
    const CString failure = FailureOf([&] { Open(LockType::ReadOnly); });
    // The error has to name the table, in whatever case the engine writes it; a missing name gives
    // a negative position.
    EXPECT_GE(FindNoCase(failure, u"my table"), 0) << ToUtf8(failure);
}

TEST_P(Database, SendsABatchOnlyWhenAskedAndWritesOnlyChangedColumns)
{
    Create({{u"K", DataType::Integer}, {u"A", DataType::Integer}, {u"B", DataType::Integer}},
           {{u"PrimaryKey", {u"K"}, true}});
    m_connection->Execute(u"INSERT INTO [My Table] (K,A,B) VALUES (2,0,0),(1,0,0)");
    CRowset rows = Open(LockType::BatchOptimistic);
    // Rows come in key order, so this is K=1 although K=2 was inserted first. MoveNext keeps the
    // edit without a call to Update.
    rows.SetValue(u"A", 7);
    rows.MoveNext();
    rows.Delete();
    Add(rows, u"K", 3);
    // Changes B behind the rowset, which read 0 for it. After UpdateBatch the row is 1,7,8: had
    // the batch written all columns, B would be 0 again.
    m_connection->Execute(u"UPDATE [My Table] SET B=8");
    EXPECT_EQ(Query(u"SELECT K,A,B FROM [My Table] ORDER BY K"), u"1,0,8;2,0,8");
    rows.UpdateBatch();
    EXPECT_EQ(Query(u"SELECT K,A,B FROM [My Table] ORDER BY K"), u"1,7,8;3,NULL,NULL");

    m_connection->Execute(u"DELETE FROM [My Table]");
    rows.SetValue(u"A", 1);
    // The row is no longer in the table, so the update finds nothing to change and has to report
    // that instead of passing quietly.
    EXPECT_EQ(FailureOf([&] { rows.UpdateBatch(); }), u"Row cannot be located for updating.");
}

TEST_P(Database, StoresNoneOfABatchThatFails)
{
    Create({{u"K", DataType::Integer}, {u"A", DataType::Integer}}, {{u"PrimaryKey", {u"K"}, true}});
    m_connection->Execute(u"INSERT INTO [My Table] (K,A) VALUES (1,0),(2,0)");
    CRowset rows = Open(LockType::BatchOptimistic);
    rows.SetValue(u"A", 7);
    rows.MoveNext();
    rows.SetValue(u"A", 8);
    m_connection->Execute(u"DELETE FROM [My Table] WHERE K=2");
    EXPECT_EQ(FailureOf([&] { rows.UpdateBatch(); }), u"Row cannot be located for updating.");
    // The change to K=1 could be stored, but the one to K=2 found no row. A of 0 shows that the
    // first was taken back.
    EXPECT_EQ(Query(u"SELECT K,A FROM [My Table] ORDER BY K"), u"1,0");
    // A second try fails as well, so the failed batch was not dropped as if it had been sent.
    EXPECT_NE(FailureOf([&] { rows.UpdateBatch(); }), u"");
}

TEST_P(Database, ChangesColumnsAndIndexesWithoutLosingRows)
{
    CADOTable table = Create({{u"A", DataType::Integer}, {u"L", DataType::Integer}, {u"Q", DataType::VarBinary, 32}},
                             {{u"Index1", {u"A", u"L"}, false, true}});
    const auto insert = [&] { m_connection->Execute(u"INSERT INTO [My Table] (A,Q) VALUES (1,0x01)"); };
    insert();
    // Both rows leave L empty. Standard SQL lets NULLs differ in a unique index, but here (1,
    // NULL) twice counts as a duplicate.
    EXPECT_NE(FailureOf(insert), u"");
    // Index1 covers A and L, so it goes before those columns are renamed and deleted.
    table.DeleteIndex(u"Index1");
    table.ResizeBinaryColumn(u"Q", 64, false);
    table.RenameColumn(u"a", u"New Name");
    table.DeleteColumn(u"L");
    // The table already has a row and F takes no NULL, so that row needs a value; the query below
    // finds 0.
    table.AppendColumn({u"F", DataType::Boolean, 0, false});

    EXPECT_EQ(m_connection->GetDialect().ReadColumnLength(*m_connection, u"My Table", u"Q"), 64);
    EXPECT_EQ(Query(u"SELECT * FROM (SELECT [new name],Q,F FROM [My Table]) t"), u"1,0x01,0");
    EXPECT_EQ(m_catalog.GetTable(u"My Table").GetColumns().size(), 3U);
    EXPECT_FALSE(m_catalog.HasTable(u"Other"));
}

TEST(DatabaseOpening, FailsWithATextAndCreatesNoFile)
{
    const TemporaryFolder folder;
    folder.Write(u"text.db", std::string(500, 'x'));
    // Covers a file that does not exist, directly and through ODBC, a file that is no database, a
    // text without a source, an unknown provider and a server that does not answer.
    for (const CString& text : {
             u"Provider=Microsoft.ACE.OLEDB.12.0;data source=" + folder.PathOf(u"missing.db"),
             u"Driver=SQLite3;Database=" + folder.PathOf(u"missing.db"),
             u"Provider=SQLite;data source=" + folder.PathOf(u"text.db"),
             CString(u"Provider=SQLite;"),
             CString(u"Provider=Other;Password=secret"),
             CString(u"Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=1;Uid=secret;Pwd=secret"),
         }) {
        const CString failure = FailureOf([&] { CADOConnection().Open(text); });
        EXPECT_NE(failure, u"") << testing::PrintToString(text);
        // The connection text holds a password, and error texts can end up in logs or on screen,
        // so none of it may be repeated there.
        EXPECT_FALSE(failure.Contains(u"secret"));
    }
    EXPECT_FALSE(ReadFileBytes(folder.PathOf(u"missing.db")));
}

TEST(DatabaseOpening, ReportsAServerThatHasGoneAndADatabaseThatIsMissing)
{
    const TestDatabase database(DatabaseEngine::PostgreSql);
    const ConnectionPtr connection = database.Connect();
    // Ends every other session on the database and waits up to 5000 ms for each to be gone, so the
    // next statement surely meets a dead connection.
    database.Connect()->Execute(u"SELECT pg_terminate_backend(pid,5000) FROM pg_stat_activity "
                                u"WHERE datname=current_database() AND pid<>pg_backend_pid()");
    EXPECT_NE(FailureOf([&] { connection->Execute(u"SELECT 1"); }), u"");

    CString missing = database.ConnectionText();
    // Exactly one replacement proves that the text now names another database; otherwise the test
    // would open the existing one.
    ASSERT_EQ(missing.Replace(u"Database=test_", u"Database=missing_"), 1);
    EXPECT_NE(FailureOf([&] { CADOConnection().Open(missing); }), u"");
}

TEST(DatabaseOpening, WaitsForAFileThatAnotherConnectionIsWriting)
{
    const TestDatabase database(DatabaseEngine::Sqlite);
    const ConnectionPtr writer = database.Connect();
    writer->Execute(u"CREATE TABLE T (N INT)");
    writer->BeginTrans();
    writer->Execute(u"INSERT INTO T VALUES (1)");
    // Once this thread starts, only it uses the writer. The main thread meets the write lock and
    // has to wait about 300 ms; without waiting, its insert would fail as busy.
    std::thread committer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        writer->CommitTrans();
    });
    const ConnectionPtr waiting = database.Connect();
    EXPECT_EQ(FailureOf([&] { waiting->Execute(u"INSERT INTO T VALUES (2)"); }), u"");
    committer.join();
    EXPECT_EQ(QueryText(*waiting, u"SELECT N FROM T ORDER BY N"), u"1;2");
}

TEST(DatabaseOpening, ReadsAFileWithAnAwkwardNameDirectlyAndThroughOdbc)
{
    const TemporaryFolder folder;
    CADOConnection file;
    // The file name holds a semicolon, which ends a value in a connection text, and double quotes,
    // so it must be quoted to arrive whole.
    file.Create(u"Provider=SQLite; Data Source=" + CConnectionText::QuoteValue(folder.PathOf(u"a;\"b\".db")) + u";");
    EXPECT_TRUE(ReadFileBytes(folder.PathOf(u"a;\"b\".db")));

    file.Create(u"Provider=SQLite;data source=" + folder.PathOf(u"plain.db"));
    file.Execute(u"CREATE TABLE T (F BOOLEAN, S SMALLINT, D DATETIME, X TEXT);"
                 u"INSERT INTO T VALUES (1,2,'2021-07-01 12:00:00.000','é中😀')");
    const auto odbc = std::make_shared<CADOConnection>();
    odbc->Open(u"ODBC;Driver=SQLite3;Database=" + folder.PathOf(u"plain.db"), true);
    const CRowset rows(odbc, {u"*", u"[T]"}, LockType::ReadOnly);
    // The same types are expected through ODBC as from the file directly: a boolean, a 16-bit
    // integer, a date and a text with characters beyond 16 bits.
    const Row expected = {true, int16_t{2}, COleDateTime(2021, 7, 1, 12, 0, 0), u"é中😀"};
    for (int i = 0; i < CountOf(expected); ++i)
        EXPECT_TRUE(rows.GetValue(i) == expected[i]) << i;
}

}  // namespace
}  // namespace velto
