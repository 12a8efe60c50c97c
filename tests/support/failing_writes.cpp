/*
 * Refuses the n-th row written to a database and checks that an operation leaves no trace when
 * that happens. The triggers made by the constructor add one to `seen` for each row and raise the
 * refusal when it reaches `armed`; FailAt sets both numbers. FailEachWrite arms row 1, 2, 3 and so
 * on until the operation succeeds, comparing snapshots after each failure. TakeBackEachWay puts a
 * run inside a rolled-back transaction before that, and watches the caller's objects as well as
 * the tables.
 */
#include "support/failing_writes.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/object_state.h"
#include "support/printers.h"
#include "support/test_database.h"

namespace velto {
namespace {

constexpr std::u16string_view kCount = u"velto_failing_writes";
constexpr std::u16string_view kRefusal = u"refused by the test";
// Ends the loop for an operation that fails whatever row is armed.
constexpr int kMostRuns = 5000;

CStringArray TablesOf(CADOConnection& connection)
{
    // SQLite's own tables are left out by name, since it allows no triggers on them.
    const bool isSqlite = connection.GetEngine() == DatabaseEngine::Sqlite;
    // In one order, so that the snapshots of two databases that hold the same rows are equal.
    const CString sql =
        isSqlite ? u"SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name"
                 : u"SELECT tablename FROM pg_tables WHERE schemaname = current_schema() ORDER BY tablename";
    CStringArray tables;
    for (const Row& row : connection.ExecuteNative(sql).rows)
        tables.push_back(row[0].GetText());
    return tables;
}

}  // namespace

// The tables are listed before the count table is created, which keeps that table out of m_tables:
// it gets no trigger of its own and does not show in a snapshot. The list is read through
// m_connection, which therefore has to be declared before m_tables.
FailingWrites::FailingWrites(ConnectionPtr shared) : m_connection(std::move(shared)), m_tables(TablesOf(*m_connection))
{
    CADOConnection& connection = *m_connection;
    connection.ExecuteNative(Formatted(u"CREATE TABLE %s (armed INTEGER, seen INTEGER)", kCount));
    // The one row of the table; the updates name no row, so there must be no second.
    connection.ExecuteNative(Formatted(u"INSERT INTO %s VALUES (0, 0)", kCount));
    const bool isSqlite = connection.GetEngine() == DatabaseEngine::Sqlite;
    if (!isSqlite) {
        // A BEFORE trigger that returns null skips the row. NEW is null for a DELETE, hence the
        // COALESCE with OLD.
        connection.ExecuteNative(Formatted(
            u"CREATE FUNCTION %s() RETURNS trigger AS 'BEGIN UPDATE %s SET seen = seen + 1; IF EXISTS (SELECT 1 FROM "
            u"%s "
            u"WHERE armed > 0 AND seen = armed) THEN RAISE EXCEPTION ''%s''; END IF; RETURN COALESCE(NEW, OLD); END' "
            u"LANGUAGE plpgsql",
            kCount, kCount, kCount, kRefusal));
    }
    for (const CString& table : m_tables) {
        for (const std::u16string_view event : {u"INSERT", u"UPDATE", u"DELETE"}) {
            const CString name = Formatted(u"\"%s %s %s\"", kCount, table, event);
            if (isSqlite) {
                // The SELECT finds a row, and so raises, just when the count has reached the armed
                // number. ABORT undoes the current statement but leaves the transaction open, so
                // taking back earlier statements is up to the operation.
                connection.ExecuteNative(Formatted(
                    u"CREATE TRIGGER %s BEFORE %s ON \"%s\" BEGIN UPDATE %s SET seen = seen + 1; SELECT RAISE(ABORT, "
                    u"'%s') FROM %s WHERE armed > 0 AND seen = armed; END",
                    name, event, table, kCount, kRefusal, kCount));
            } else {
                // PostgreSQL would otherwise fire once per statement, and a statement that writes
                // three rows would count as one.
                connection.ExecuteNative(
                    Formatted(u"CREATE TRIGGER %s BEFORE %s ON \"%s\" FOR EACH ROW EXECUTE FUNCTION %s()", name, event,
                              table, kCount));
            }
        }
    }
}

// Give both or neither: TakeBackEachWay tests them one by one, and one alone would be paired with
// the connection's own transaction.
void FailingWrites::SetHost(std::function<void()> begin, std::function<void()> rollBack)
{
    m_begin = std::move(begin);
    m_rollBack = std::move(rollBack);
}

void FailingWrites::FailAt(int row)
{
    // The count starts over with each call. FailAt(3) lets two rows through and refuses the third.
    m_connection->ExecuteNative(Formatted(u"UPDATE %s SET armed = %d, seen = 0", kCount, row));
}

CString FailingWrites::Snapshot() const
{
    CString snapshot;
    for (const CString& table : m_tables) {
        const CString rows = QueryText(*m_connection, u"SELECT * FROM [" + table + u']');
        CStringArray sorted;
        // Splits at the semicolons. For "a;b" it takes "a", goes on at 2, takes "b" and sets
        // `start` to 4, past the length, which ends the loop. An empty text gives no row.
        for (int start = 0; start <= rows.GetLength() && !rows.IsEmpty();) {
            const int end = rows.Find(u';', start);
            sorted.push_back(rows.Mid(start, (end < 0 ? rows.GetLength() : end) - start));
            start = end < 0 ? rows.GetLength() + 1 : end + 1;
        }
        // A SELECT without ORDER BY promises no order.
        std::ranges::sort(sorted);
        snapshot += table + u':';
        for (const CString& row : sorted)
            snapshot += u' ' + row + u';';
        snapshot += u'\n';
    }
    return snapshot;
}

CString FailingWrites::Rows() const
{
    return WithoutTimes(Snapshot());
}

std::vector<FailingWrites::Sequence> FailingWrites::Sequences() const
{
    std::vector<Sequence> sequences;
    if (m_connection->GetEngine() == DatabaseEngine::Sqlite)
        return sequences;
    // The names are quoted as identifiers because setval parses its text as one and would fold
    // capitals.
    const CString sql = u"SELECT quote_ident(sequencename), COALESCE(CAST(last_value AS TEXT), '') FROM pg_sequences "
                        u"WHERE schemaname = current_schema()";
    for (const Row& row : m_connection->ExecuteNative(sql).rows)
        sequences.push_back({row[0].GetText(), row[1].GetText()});
    return sequences;
}

// A rollback does not take back a sequence. With `true` the next value follows lastValue, so 7 is
// followed by 8 at a step of one; with `false` the start value itself comes next.
void FailingWrites::SetBack(const std::vector<Sequence>& sequences)
{
    for (const Sequence& sequence : sequences) {
        m_connection->ExecuteNative(
            sequence.lastValue.IsEmpty()
                ? Formatted(u"SELECT setval('%s', (SELECT start_value FROM pg_sequences WHERE schemaname = "
                            u"current_schema() AND quote_ident(sequencename) = '%s'), false)",
                            sequence.name, sequence.name)
                : Formatted(u"SELECT setval('%s', %s, true)", sequence.name, sequence.lastValue));
    }
}

int FailingWrites::FailEachWrite(const std::function<bool()>& operation, const std::function<CString()>& error)
{
    const CString before = Snapshot();
    const std::vector<Sequence> sequences = Sequences();
    // An operation that writes three rows fails in runs 1 to 3 and succeeds in run 4, which gives
    // 3. The rows of that last run stay in the database.
    for (int row = 1; row < kMostRuns; ++row) {
        FailAt(row);
        const bool done = operation();
        // Disarmed at once, so that nothing done between the runs is refused.
        FailAt(0);
        const CString reason = error();
        if (done)
            return row - 1;
        SetBack(sequences);
        SCOPED_TRACE(testing::Message() << "row " << row << ": " << testing::PrintToString(reason));
        EXPECT_TRUE(reason.Contains(kRefusal));
        const CString after = Snapshot();
        EXPECT_EQ(after, before);
        // Stops at the first run that goes wrong, as later ones would start from changed data. The
        // negative row tells which it was.
        if (after != before || !reason.Contains(kRefusal))
            return -row;
    }
    ADD_FAILURE() << "The operation still fails after " << kMostRuns << " runs";
    return -kMostRuns;
}

CString FailingWrites::TakeBackEachWay(const std::function<bool()>& operation, const std::function<CString()>& state,
                                       const std::function<CString()>& error)
{
    const CString before = state();
    const std::vector<Sequence> sequences = Sequences();
    if (m_begin)
        m_begin();
    else
        m_connection->BeginTrans();
    EXPECT_TRUE(operation()) << testing::PrintToString(error());
    // Taken before the rollback, while the rows are still visible.
    const CString written = Snapshot();
    if (m_rollBack)
        m_rollBack();
    else
        m_connection->RollbackTrans();
    SetBack(sequences);
    const CString undone = state();
    EXPECT_TRUE(undone == before) << "after the caller's rollback:" << LinesApart(undone, before);
    const int failures = FailEachWrite(
        [&] {
            // A run that succeeds is meant to change the state, so `before` stands in for it and
            // nothing is compared.
            const bool done = operation();
            if (const CString after = done ? before : state(); after != before)
                ADD_FAILURE() << "after a failed write:" << LinesApart(after, before);
            return done;
        },
        error);
    // Fails for a negative result and also for 0, an operation that wrote no row and so tested
    // nothing.
    EXPECT_GT(failures, 0);
    return written;
}

}  // namespace velto
