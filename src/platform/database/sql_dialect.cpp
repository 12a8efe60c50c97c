/*
 * Builds the SQL statements whose wording depends on the database engine. Of picks the dialect for
 * a connection's engine; CSqlDialect supplies general wording, and CRespeltDialect rewrites the
 * library's own notation token by token for an engine that spells it differently. Table and column
 * names come in plain and are quoted here with SqlName or SpellName, whereas field lists and value
 * lists arrive as finished SQL. The parameters are passed on unchanged, so their order must match
 * the "?" in the value list.
 */
#include "platform/database/sql_dialect.h"

#include "platform/database/ado_connection.h"

namespace velto {

// SQL Server is also the answer for a value outside the enumeration, so a reference is returned in
// every case.
const CSqlDialect& CSqlDialect::Of(DatabaseEngine engine)
{
    switch (engine) {
    case DatabaseEngine::Sqlite: return SqliteDialect();
    case DatabaseEngine::PostgreSql: return PostgreSqlDialect();
    case DatabaseEngine::SqlServer: break;
    }
    return SqlServerDialect();
}

// LIMIT comes last, so from may carry its own WHERE or ORDER BY. Without an order, the database
// chooses which row is first. SQL Server has no LIMIT and needs other wording.
CString CSqlDialect::SelectFirst(const CString& fields, const CString& from) const
{
    return Formatted(u"SELECT %s FROM %s LIMIT 1", fields, from);
}

// The insert itself returns the new number, so no second query is needed and another connection's
// insert cannot get in between. Throws when no row comes back or the number does not fit 32 bits.
int32_t CSqlDialect::InsertAutoNumbered(CADOConnection& connection, const CString& table, const CString& keyColumn,
                                        const CString& fields, const CString& values, const Row& parameters) const
{
    return FirstInteger(
        connection.Execute(Insert(table, fields, values) + u" RETURNING " + SqlName(keyColumn), parameters));
}

// Does not go through FirstInteger, which would limit the number to 32 bits. SQL Server has no
// RETURNING, so this serves only engines that know the clause.
int64_t CSqlDialect::InsertNumberedRow(CADOConnection& connection, const CString& table, const CString& numberColumn,
                                       const CString& fields, const CString& values, const Row& parameters)
{
    const ResultSet inserted =
        connection.Execute(Insert(table, fields, values) + u" RETURNING " + SqlName(numberColumn), parameters);
    if (inserted.rows.empty())
        throw CDatabaseError(CDatabaseError::Code::NoCurrentRow, u"The statement gave no row.");
    return inserted.rows[0][0].GetInteger();
}

void CSqlDialect::InsertWithKey(CADOConnection& connection, const CString& table, const CString& keyColumn, int32_t key,
                                const CString& fields, const CString& values, const Row& parameters) const
{
    // The key is written as digits, not as a parameter, so the "?" in values still match
    // parameters. Key 7 with "[A]" and "?" gives "([Id],[A]) VALUES (7,?)"; without other fields
    // the comma goes too, giving "([Id]) VALUES (7)".
    const CString comma = fields.IsEmpty() ? u"" : u",";
    connection.Execute(Insert(table, SqlName(keyColumn) + comma + fields, Formatted(u"%d%s%s", key, comma, values)),
                       parameters);
}

// Rolling back to a savepoint undoes the work after it but leaves the savepoint itself in place,
// so it is released as well. The result is two statements in one text.
CString CSqlDialect::RollBackToSavepoint(const CString& name) const
{
    return u"ROLLBACK TO SAVEPOINT " + name + u';' + ReleaseSavepoint(name);
}

// Reads the schema of the whole table for one size. A column that does not exist gives 0, the same
// as one without a declared size.
int32_t CSqlDialect::ReadColumnLength(CADOConnection& connection, const CString& table, const CString& column) const
{
    const TableSchema schema = ReadSchema(connection, table);
    const int index = FindColumn(schema.columns, column);
    return index < 0 ? 0 : schema.columns[index].size;
}

CString CSqlDialect::CreateTable(const CString& table, const std::vector<ColumnDefinition>& columns) const
{
    CString declarations;
    for (const ColumnDefinition& column : columns)
        AppendSqlItem(declarations, SqlName(column.name) + u' ' + Declaration(column), u", ");
    return Formatted(u"CREATE TABLE %s (%s)", SqlName(table), declarations);
}

CString CSqlDialect::AddColumn(const CString& table, const ColumnDefinition& column) const
{
    return Formatted(u"ALTER TABLE %s ADD %s %s", SqlName(table), SqlName(column.name), Declaration(column));
}

CString CSqlDialect::DropColumn(const CString& table, const CString& column) const
{
    return Formatted(u"ALTER TABLE %s DROP COLUMN %s", SqlName(table), SqlName(column));
}

CString CSqlDialect::RenameColumn(const CString& table, const CString& oldName, const CString& newName) const
{
    return Formatted(u"ALTER TABLE %s RENAME COLUMN %s TO %s", SqlName(table), SqlName(oldName), SqlName(newName));
}

// The statement names no table, so the index must have been created under the same
// GlobalIndexName.
CString CSqlDialect::DropIndex(const CString& table, const CString& index) const
{
    return u"DROP INDEX " + SqlName(GlobalIndexName(table, index));
}

CString CSqlDialect::Insert(const CString& table, const CString& fields, const CString& values)
{
    // An empty column list is not valid in every engine, so a row without values needs this form.
    if (fields.IsEmpty())
        return Formatted(u"INSERT INTO %s DEFAULT VALUES", SqlName(table));
    return Formatted(u"INSERT INTO %s (%s) VALUES (%s)", SqlName(table), fields, values);
}

// Takes the first column of the first row. The conversion accepts whatever numeric type the engine
// reports and throws when the value does not fit 32 bits.
int32_t CSqlDialect::FirstInteger(const ResultSet& result)
{
    if (result.rows.empty())
        throw CDatabaseError(CDatabaseError::Code::NoCurrentRow, u"The statement gave no row.");
    return static_cast<int32_t>(ConvertToColumnType(result.rows[0][0], DataType::Integer).GetInteger());
}

// Takes the first column of each row; no rows give an empty array.
CStringArray CSqlDialect::FirstTexts(const ResultSet& result)
{
    CStringArray texts;
    for (const Row& row : result.rows)
        texts.push_back(row[0].GetText());
    return texts;
}

// Index names are unique only within their table here, while SQLite and PostgreSQL share them
// among tables. "ByDate" of "Answers" becomes "Answers:ByDate", which is a valid name only when
// quoted.
CString CSqlDialect::GlobalIndexName(const CString& table, const CString& index)
{
    return table + u':' + index;
}

// Splits at semicolon tokens, so one inside a text literal separates nothing. The list starts with
// one empty statement for the tokens to go into.
CStringArray CRespeltDialect::Translate(const CString& sql) const
{
    CStringArray statements(1);
    for (const SqlToken& token : LexSql(sql)) {
        if (token.IsSymbol(u';'))
            statements.emplace_back();
        else if (token.kind != SqlToken::Kind::Space || !statements.back().IsEmpty())
            statements.back() += Spell(token);
    }
    // Empty statements come from a closing or doubled semicolon. SET NOCOUNT is a SQL Server
    // setting; the test of the beginning works because leading spaces were left out above. The
    // list may end up empty.
    std::erase_if(statements, [](const CString& statement) {
        return statement.IsEmpty() || StartsWithNoCase(statement, u"SET NOCOUNT");
    });
    return statements;
}

// Updates all rows of the table. Names and the join condition are respelled here, but the
// expression and the preamble are used as given and must already be in the engine's SQL.
void CRespeltDialect::AppendBytes(CADOConnection& connection, const ByteAppend& update) const
{
    CString target = SpellName(update.table);
    CString bytes = update.expression;
    if (!update.joinedTable.IsEmpty()) {
        // An update cannot take an outer join here, but a subquery can.
        target += u" AS A";
        // The one-row table on the left makes the subquery give a row even when nothing in B
        // matches; B's columns are then NULL. LIMIT 1 keeps several matches from giving more than
        // one value.
        bytes = Formatted(u"SELECT %s FROM (SELECT 1) one LEFT JOIN %s B ON %s LIMIT 1", bytes,
                          SpellName(update.joinedTable), At(Translate(update.joinCondition), 0));
    }
    // Runs first, so that the update can use what the preamble sets up.
    if (!Trimmed(update.preamble).IsEmpty())
        connection.ExecuteNative(update.preamble);
    const CString column = SpellName(update.column);
    connection.ExecuteNative(Formatted(u"UPDATE %s SET %s=%s", target, column, JoinBytes(column, u'(' + bytes + u')')));
}

CString CRespeltDialect::Spell(const SqlToken& token) const
{
    switch (token.kind) {
    case SqlToken::Kind::Name: return SpellName(token.value);
    case SqlToken::Kind::Text: return SpellText(token.value);
    // Two hex digits make a byte, so an odd count gets a leading zero: "ABC" becomes "0ABC".
    case SqlToken::Kind::Bytes: return SpellBytes(token.value.GetLength() % 2 ? u'0' + token.value : token.value);
    default: return token.IsWord(u"DATALENGTH") ? SpellByteLength() : token.value;
    }
}

}  // namespace velto
