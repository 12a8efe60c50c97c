// Outside text in the author's SQL, against the engines' own parsers: whatever is filled in, the statement that is
// sent has the shape that it has with a harmless value in the same place, or nothing is sent.

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdlib>
#include <memory>
#include <random>

#include "interview/outside_text.h"
#include "platform/database/driver.h"
#include "platform/database/sql_lexer.h"
#include "platform/encoding.h"
#include "platform/numbers.h"

namespace velto {
namespace {

constexpr unsigned kSqlite = 1;
constexpr unsigned kPostgreSql = 2;
constexpr unsigned kBoth = kSqlite | kPostgreSql;

struct Piece {
    const char16_t* text;  ///< '@' stands for a stretch of outside text, '#' for one inside bits or bytes.
    unsigned engines = kBoth;
};

const Piece kSelected[] = {
    {u"a"},
    {u"a AS \"it's\""},
    {u"a AS \"@\""},
    {u"a AS [it's]", kSqlite},
    {u"a AS `it's @`", kSqlite},
    {u"'@'"},
    {u"'it''s @'"},
    {u"@"},
    {u"a, @"},
    {u"E'@'", kPostgreSql},
    {u"E'\\@'", kPostgreSql},
    {u"E'it\\'s @'", kPostgreSql},
    {u"$$@$$", kPostgreSql},
    {u"$q$ $ @$q$", kPostgreSql},
    {u"$q@$ x $q$", kPostgreSql},
    {u"U&'@'", kPostgreSql},
    {u"X'#' AS c"},
    {u"x'0a#' AS c"},
    {u"B'#' AS c", kPostgreSql},
    {u"N'@'", kPostgreSql},
    {u"E'x'\n'@'", kPostgreSql},
    {u"'x' -- it's\n '@'", kPostgreSql},
    {u"X'0a'\n'#' AS c", kPostgreSql},
    {u"$a(') AS b", kSqlite},
    {u":a::b(\"it's\")", kSqlite},
    {u":b(/*) AS c", kSqlite},
};
const Piece kBetween[] = {
    {u""},
    {u" -- it's \"x\" @\n"},
    {u" /* it's \"x\" @ */"},
    {u" /* /* it's */ @ */", kPostgreSql},
    {u" -- the respondent's row\n"},
    {u" /* it's */"},
};
const Piece kConditions[] = {
    {u"a=@"},
    {u"a IN (@)"},
    {u"a=-@"},
    {u"a=@-1"},
    {u"a='@'"},
    {u"a='x' OR a=@"},
    {u"a=$1 OR a=@", kPostgreSql},
    {u"X'#'=X'0a'"},
    {u"B'#'=B'1'", kPostgreSql},
};
const Piece kTails[] = {
    {u""}, {u";"}, {u"; SELECT @"}, {u" -- @"}, {u" /* @"}, {u"; SELECT 'it''s'"},
};
const char16_t* const kNumbers[] = {u"1", u"-1", u"1,2,3", u" 2.5 ", u"-1e5", u"1\n"};
const char16_t* const kHostile[] = {
    u"'",
    u"''",
    u"\\",
    u"\\'",
    u";",
    u"--",
    u"/*",
    u"*/",
    u"$$",
    u"$q$",
    u"\0",
    u"\U0001F600",
    u"\n",
    u"\"",
    u"]",
    u"`",
    u" DELETE FROM t",
    u"x",
    u")",
    u"E'",
    u"0x1",
    u"$1",
    u"-",
    u"\u00A0",
    u"\v",
    u"0a",
    u"X'",
};
const char16_t* const kBits[] = {u"0a", u"1", u"F0", u"'", u"''", u"\\", u"g", u" ", u"\n", u"--"};

/// What the engine's parser makes of a statement: whether it can read it, and the columns, parameters and writing of
/// each statement in it.
struct Shape {
    /// Statements that differ in shape might both fail for a type or a name, so such a failure matches any shape
    /// that the parser could read.
    bool Matches(const Shape& other) const
    {
        if (isUnreadable || other.isUnreadable)
            return isUnreadable == other.isUnreadable;
        return hasFailed || other.hasFailed || statements == other.statements;
    }
    std::string Text() const
    {
        std::string text = isUnreadable ? "unreadable" : hasFailed ? "failed" : "";
        for (const auto& [columns, parameters, isReadOnly] : statements)
            text += " (" + std::to_string(columns) + ", " + std::to_string(parameters) + ", " +
                    std::to_string(isReadOnly) + ")";
        return text;
    }

    bool isUnreadable = false;
    bool hasFailed = false;
    std::vector<std::array<int, 3>> statements;
};

class Parser {
public:
    virtual ~Parser() = default;
    virtual Shape Read(const std::string& sql) = 0;
};

class SqliteParser : public Parser {
public:
    SqliteParser()
    {
        EXPECT_EQ(sqlite3_open(":memory:", &m_database), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(m_database, "CREATE TABLE t (a INT)", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    ~SqliteParser() override { sqlite3_close(m_database); }

    Shape Read(const std::string& sql) override
    {
        Shape shape;
        const char* rest = sql.data();
        const char* const end = rest + sql.size();
        while (rest < end) {
            sqlite3_stmt* statement = nullptr;
            const char* tail = nullptr;
            if (sqlite3_prepare_v2(m_database, rest, static_cast<int>(end - rest), &statement, &tail) != SQLITE_OK) {
                // SQLite gives no tail past a statement that fails, so nothing after it can be compared.
                shape.isUnreadable = true;
                return shape;
            }
            if (statement) {
                shape.statements.push_back({sqlite3_column_count(statement), sqlite3_bind_parameter_count(statement),
                                            sqlite3_stmt_readonly(statement)});
                sqlite3_finalize(statement);
            }
            rest = tail;
        }
        return shape;
    }

private:
    sqlite3* m_database = nullptr;
};

/// The server's parser through the protocol's own preparation, which takes a single statement.
class PostgreSqlParser : public Parser {
public:
    /// `backslashEscapes`: with standard_conforming_strings off, which a server, a database or a login may set.
    PostgreSqlParser(const std::string& serverText, bool backslashEscapes)
    {
        const auto item = [&](const std::string& name) {
            const size_t start = serverText.find(name + "=") + name.size() + 1;
            return serverText.substr(start, serverText.find(';', start) - start);
        };
        const std::string conninfo =
            "host=" + item("Server") + " port=" + item("Port") + " user=postgres dbname=postgres";
        m_server = PQconnectdb(conninfo.c_str());
        EXPECT_EQ(PQstatus(m_server), CONNECTION_OK) << PQerrorMessage(m_server);
        PQclear(PQexec(m_server, "CREATE TEMP TABLE t (a INT)"));
        if (backslashEscapes)
            PQclear(PQexec(m_server, "SET standard_conforming_strings = off; SET escape_string_warning = off"));
    }
    ~PostgreSqlParser() override { PQfinish(m_server); }

    Shape Read(const std::string& sql) override
    {
        Shape shape;
        PGresult* prepared = PQprepare(m_server, "", sql.c_str(), 0, nullptr);
        if (PQresultStatus(prepared) != PGRES_COMMAND_OK) {
            // A syntax error, or more than one statement, which the protocol's preparation refuses alike.
            const char* state = PQresultErrorField(prepared, PG_DIAG_SQLSTATE);
            shape.isUnreadable = !state || std::string_view(state) == "42601";
            shape.hasFailed = true;
        } else {
            PGresult* described = PQdescribePrepared(m_server, "");
            shape.statements.push_back({PQnfields(described), PQnparams(described), 0});
            PQclear(described);
        }
        PQclear(prepared);
        return shape;
    }

private:
    PGconn* m_server = nullptr;
};

template <size_t count>
const char16_t* Pick(std::mt19937& random, const Piece (&pieces)[count], unsigned engine)
{
    for (;;) {
        const Piece& piece = pieces[random() % count];
        if (piece.engines & engine)
            return piece.text;
    }
}

/// The author's query with each '@' and '#' filled by `fill`, which is given which of the two it fills.
template <typename Fill>
CMixedText Filled(std::u16string_view pattern, Fill fill)
{
    CMixedText query;
    for (const char16_t unit : pattern) {
        if (unit == u'@' || unit == u'#')
            query.Append(fill(unit == u'#'), TextOrigin::Outside);
        else
            query.Append(std::u16string_view(&unit, 1));
    }
    return query;
}

/// A harmless value of the same kind: as many ones as a list has numbers, or two letters that are also a byte. A zero
/// would make a NUL after a backslash in PostgreSQL's E'text'.
CString HarmlessFor(const CString& outside)
{
    if (!IsNumberList(outside))
        return u"ab";
    CString ones = u"1";
    for (int count = std::ranges::count(outside.View(), u','); count > 0; --count)
        ones += u",1";
    return ones;
}

void CheckShapes(const SqlReading& reading, Parser& parser, uint32_t seed, int cases)
{
    const unsigned engineBit = reading.engine == DatabaseEngine::Sqlite ? kSqlite : kPostgreSql;
    std::mt19937 random(seed);
    int sent = 0;
    for (int index = 0; index < cases; ++index) {
        const CString pattern = CString(u"SELECT ") + Pick(random, kSelected, engineBit) + u" FROM t" +
                                Pick(random, kBetween, engineBit) + u" WHERE " + Pick(random, kConditions, engineBit) +
                                Pick(random, kTails, engineBit);
        CStringArray fills;
        const CMixedText query = Filled(pattern, [&](bool isBits) {
            CString outside;
            for (int count = 1 + random() % 3; count > 0; --count) {
                const bool isNumber = random() % 2 == 0;
                const char16_t* piece = isBits     ? kBits[random() % std::size(kBits)]
                                        : isNumber ? kNumbers[random() % std::size(kNumbers)]
                                                   : kHostile[random() % std::size(kHostile)];
                outside += *piece ? CString(piece) : CString(u'\0');
            }
            fills.push_back(outside);
            return outside;
        });
        CString statement, refusal;
        if (!query.ToSql(reading, statement, refusal)) {
            EXPECT_FALSE(refusal.IsEmpty());
            continue;
        }
        ++sent;
        size_t next = 0;
        // Bits or bytes keep their count of digits, which decides whether they are read.
        const CMixedText harmless = Filled(pattern, [&](bool isBits) {
            const CString& outside = fills.at(next++);
            return isBits ? CString(u'0', outside.GetLength()) : HarmlessFor(outside);
        });
        CString harmlessStatement;
        ASSERT_TRUE(harmless.ToSql(reading, harmlessStatement, refusal)) << ToUtf8(harmlessStatement);
        const Shape shape = parser.Read(ToUtf8(statement));
        const Shape expected = parser.Read(ToUtf8(harmlessStatement));
        EXPECT_TRUE(shape.Matches(expected))
            << "seed " << seed << ", case " << index << ": " << ToUtf8(statement) << "\nis" << shape.Text()
            << " against" << expected.Text() << ": " << ToUtf8(harmlessStatement);
    }
    // Most combinations are refused, but enough must be sent for the check to mean something.
    EXPECT_GT(sent, cases / 20);
}

constexpr uint32_t kSeed = 43;
constexpr int kCases = 20000;

TEST(OutsideSql, KeepsTheShapeOfTheStatementForSqlitesParser)
{
    SqliteParser parser;
    CheckShapes(DatabaseEngine::Sqlite, parser, kSeed, kCases);
}

TEST(OutsideSql, KeepsTheShapeOfTheStatementForPostgreSqlsParser)
{
    const char* server = std::getenv("VELTO_TEST_POSTGRES");
    ASSERT_NE(server, nullptr) << "No PostgreSQL server: use ./run test, or tools/with-postgres.";
    for (const bool backslashEscapes : {false, true}) {
        SCOPED_TRACE(backslashEscapes ? "with backslash escapes in every text" : "with standard strings");
        PostgreSqlParser parser(server, backslashEscapes);
        CheckShapes(SqlReading(DatabaseEngine::PostgreSql, backslashEscapes), parser, kSeed, kCases);
    }
}

}  // namespace
}  // namespace velto
