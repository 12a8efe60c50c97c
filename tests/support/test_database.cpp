/*
 * Gives a test a database of its own, as a SQLite file in a temporary folder or as a new database
 * on a PostgreSQL server, and turns query results into text to compare. The constructor settles
 * the connection text, which Connect then uses for each new connection.
 */
#include "support/test_database.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>

#include "foundation/static_tools.h"
#include "platform/encoding.h"

namespace velto {
namespace {

CString ServerText()
{
    const char* text = std::getenv("VELTO_TEST_POSTGRES");
    if (!text)
        throw std::runtime_error("No PostgreSQL server: use ./run test, or tools/with-postgres.");
    return FromUtf8(text);
}

void TellServer(const CString& statement)
{
    CADOConnection connection;
    // PostgreSQL cannot drop the database that a connection is using, so these statements run from
    // "postgres". The server text must end with a semicolon, as the database name is appended
    // directly.
    connection.Open(ServerText() + u"Database=postgres;");
    connection.ExecuteNative(statement);
}

CString ValueText(const COleVariant& value)
{
    if (value.GetType() == VT_NULL)
        return u"NULL";
    if (value.GetType() != kVariantBytes)
        return CStaticTools::VariantToString(value, true);
    CString text = u"0x";
    for (const uint8_t byte : value.GetBytes())
        text.AppendFormat(u"%02X", byte);
    return text;
}

}  // namespace

TestDatabase::TestDatabase(DatabaseEngine engine)
{
    if (engine == DatabaseEngine::Sqlite) {
        m_connectionText = Formatted(u"Provider=SQLite;data source=%s;", m_folder.PathOf(u"test.db"));
        CADOConnection().Create(m_connectionText);
        return;
    }
    static std::atomic<int> count = 0;
    // The process id keeps test processes running side by side apart, and the counter the
    // databases within one: process 812 starts with test_812_1.
    m_serverDatabase = Formatted(u"test_%d_%d", getpid(), ++count);
    TellServer(u"CREATE DATABASE " + m_serverDatabase);
    m_connectionText = ServerText() + Formatted(u"Database=%s;", m_serverDatabase);
}

TestDatabase::~TestDatabase()
{
    // The name is empty for SQLite, whose file goes with m_folder. FORCE ends connections still
    // open, and the expectation reports an exception that would otherwise leave the destructor and
    // end the program.
    if (!m_serverDatabase.IsEmpty()) {
        EXPECT_NO_THROW(TellServer(Formatted(u"DROP DATABASE %s WITH (FORCE)", m_serverDatabase)));
    }
}

ConnectionPtr TestDatabase::Connect() const
{
    auto connection = std::make_shared<CADOConnection>();
    connection->Open(m_connectionText);
    return connection;
}

CString OnEachEngine::Query(const CString& sql) const
{
    return QueryText(*m_connection, sql);
}

CString QueryText(CADOConnection& connection, const CString& sql)
{
    CString text;
    for (const Row& row : connection.Execute(sql).rows) {
        // The last value is recognised by its address, since an equal value may stand earlier in
        // the row. Rows (1, 2) and (3, null) give "1,2;3,NULL;", and the final semicolon is cut
        // off below.
        for (const COleVariant& value : row)
            text += ValueText(value) + (&value == &row.back() ? u';' : u',');
    }
    return text.Left(text.GetLength() - 1);
}

std::string EngineName(const testing::TestParamInfo<DatabaseEngine>& info)
{
    return info.param == DatabaseEngine::Sqlite ? "SQLite" : "PostgreSQL";
}

}  // namespace velto
