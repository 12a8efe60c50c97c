/*
 * Supplies the SQL text and the schema reading that differ for SQLite, as overrides of a shared
 * dialect base. Declarations and indexes written here are read back by ReadSchema, so the two
 * sides have to agree: the type names must be ones that SqliteColumn knows, and the index that
 * marks a primary key must get the same name in both places. The dialect keeps no state of its
 * own; methods that need the database get the connection as an argument and run their queries
 * through it.
 */
#include <optional>
#include <utility>

#include "platform/database/ado_connection.h"
#include "platform/database/sql_dialect.h"
#include "platform/encoding.h"

namespace velto {
namespace {

/// SQLite cannot add a primary key to a table, so a unique index with this mark stands for one.
constexpr std::u16string_view kPrimaryKeyIndex = u"primary key";

// Unknown shares INT with Integer. Some types do not survive the round trip: Date and TimeStamp
// both become DATETIME, which SqliteColumn reads as TimeStamp, and VarChar comes back as VarWChar.
CString TypeName(const ColumnDefinition& column, int32_t textSize)
{
    switch (column.type) {
    case DataType::Boolean: return u"BOOLEAN";
    case DataType::SmallInt: return u"SMALLINT";
    case DataType::Unknown:
    case DataType::Integer: break;
    case DataType::BigInt: return u"BIGINT";
    case DataType::Single: return u"SINGLE FLOAT";
    case DataType::Double: return u"DOUBLE";
    case DataType::Date:
    case DataType::TimeStamp: return u"DATETIME";
    case DataType::Guid: return u"GUID";
    case DataType::VarChar:
    case DataType::VarWChar: return Formatted(u"VARCHAR(%d)", textSize);
    case DataType::LongVarWChar: return u"TEXT";
    case DataType::VarBinary: return column.size > 0 ? Formatted(u"VARBINARY(%d)", column.size) : u"VARBINARY";
    case DataType::LongVarBinary: return u"BLOB";
    }
    return u"INT";
}

class CSqliteDialect : public CRespeltDialect {
public:
    CStringArray ReadTableNames(CADOConnection& connection) const override
    {
        // GLOB takes the underscore literally, where LIKE would let it match any character. The
        // pattern leaves out SQLite's own tables, such as the sqlite_sequence that AUTOINCREMENT
        // brings with it.
        return FirstTexts(
            connection.Execute(u"SELECT name FROM sqlite_master WHERE type='table' AND name NOT GLOB 'sqlite_*'"));
    }

    int32_t InsertAutoNumbered(CADOConnection& connection, const CString& table, const CString& keyColumn,
                               const CString& fields, const CString& values, const Row& parameters) const override
    {
        std::optional<CTransaction> alone;
        // A transaction is opened here only when the caller has none, so that the insert and a
        // possible delete belong together. Inside the caller's transaction the delete alone takes
        // the row out, and committing stays with the caller.
        if (connection.GetTransactionDepth() == 0)
            alone.emplace(connection);
        const ResultSet inserted =
            connection.Execute(Insert(table, fields, values) + u" RETURNING " + SqlName(keyColumn), parameters);
        // No returned row gives 0, which passes the range check and is returned as the key.
        const int64_t key = inserted.rows.empty() ? 0 : inserted.rows[0][0].GetInteger();
        // SQLite numbers on past the largest key that the column's type holds: such a row is taken out at once.
        if (!std::in_range<int32_t>(key)) {
            connection.Execute(Formatted(u"DELETE FROM %s WHERE %s=?", SqlName(table), SqlName(keyColumn)),
                               {COleVariant(key)});
            throw CDatabaseError(CDatabaseError::Code::Failed,
                                 Formatted(u"The table %s has no number left for a new row.", table));
        }
        if (alone)
            alone->Commit();
        return static_cast<int32_t>(key);
    }

    // The key is looked for in three places, in this order: the declared primary key, the unique
    // index that CreateIndex makes in its place, and last the hidden rowid.
    TableSchema ReadSchema(CADOConnection& connection, const CString& table) const override
    {
        TableSchema schema;
        const CString info = Formatted(u" FROM pragma_table_info(%s)", SqlText(table));
        schema.key = FirstTexts(connection.Execute(u"SELECT name" + info + u" WHERE pk>0 ORDER BY pk"));
        for (const Row& row : connection.Execute(u"SELECT name,type,[notnull]" + info + u" ORDER BY cid").rows) {
            ColumnDefinition column = SqliteColumn(row[0].GetText(), row[1].GetText());
            column.nullable = !ConvertToColumnType(row[2], DataType::Boolean).GetBool();
            // Needs schema.key to be read already. SQLite numbers a column by itself only if it is
            // the sole key and declared as exactly INTEGER; an INT key does not count.
            column.autoNumber = schema.key == CStringArray{column.name} && EqualsNoCase(row[1].GetText(), u"INTEGER");
            if (column.type == DataType::TimeStamp && connection.IsAccess())
                column.type = DataType::Date;
            schema.columns.push_back(std::move(column));
        }
        if (schema.key.empty()) {
            const CString index = SqlText(GlobalIndexName(table, kPrimaryKeyIndex));
            schema.key = FirstTexts(
                connection.Execute(Formatted(u"SELECT name FROM pragma_index_info(%s) ORDER BY seqno", index)));
        }
        // A table that does not exist has no columns, and no rowid either: its query must fail as a missing table.
        if (schema.key.empty() && !schema.columns.empty() && !IsView(connection, table)) {
            schema.key = {u"rowid"};
            schema.isKeyHidden = true;
        }
        return schema;
    }

    // SQLite cannot change a column's type in place, so a column "photo" is copied to a new "photo
    // resized", dropped, and the copy renamed to "photo". The copy must come before the drop. The
    // column ends up last in the table, as SQLite appends new ones.
    CString ResizeBinaryColumn(const CString& table, const CString& column, int32_t size, bool) const override
    {
        const CString resized = column + u" resized";
        return AddColumn(table, {resized, DataType::VarBinary, size}) +
               Formatted(u";UPDATE %s SET %s=%s;", SqlName(table), SqlName(resized), SqlName(column)) +
               DropColumn(table, column) + u';' + RenameColumn(table, resized, column);
    }

    CString CreateIndex(const CString& table, const IndexDefinition& index, bool isNumbered) const override
    {
        // An automatically numbered key is already part of the column's declaration, so there is
        // no statement to run.
        if (index.primaryKey && isNumbered)
            return {};
        const CString name = GlobalIndexName(table, index.primaryKey ? kPrimaryKeyIndex : index.name.View());
        // No value equals NULL, so another stands in for it. The first column stays plain to serve look-ups.
        const bool nullsAreEqual = index.unique && !index.primaryKey;
        // -9e999 overflows to minus infinity. For a unique index on a and b the keys are a and
        // ifnull(b,-9e999), so a second row (1, NULL) meets the first as (1, -infinity) and is
        // refused.
        CString keys;
        for (const CString& column : index.columns)
            AppendSqlItem(
                keys, nullsAreEqual && !keys.IsEmpty() ? u"ifnull(" + SqlName(column) + u",-9e999)" : SqlName(column));
        return Formatted(u"CREATE %sINDEX %s ON %s (%s)", index.unique || index.primaryKey ? u"UNIQUE " : u"",
                         SqlName(name), SqlName(table), keys);
    }

private:
    // Comparison in sqlite_master minds case by default, while SQLite's names do not, hence
    // NOCASE.
    static bool IsView(CADOConnection& connection, const CString& name)
    {
        return !connection.Execute(u"SELECT 1 FROM sqlite_master WHERE type='view' AND name=? COLLATE NOCASE", {name})
                    .rows.empty();
    }

    CString Declaration(const ColumnDefinition& column) const override
    {
        if (column.autoNumber)
            return u"INTEGER PRIMARY KEY AUTOINCREMENT";
        const CString type = TypeName(column, TextSize(column));
        if (column.nullable)
            return type;
        // An insert may leave out a boolean column and get 0; for the other types there is no
        // default, and leaving one out fails.
        return type + (column.type == DataType::Boolean ? u" NOT NULL DEFAULT 0" : u" NOT NULL");
    }

    // Unlike double quotes, these two are never taken for a text.
    CString SpellName(const CString& name) const override
    {
        // Brackets offer no way to escape a closing bracket inside them.
        return name.Contains(u']') ? Quoted(name, u'`', u'`') : SqlName(name);
    }

    // A NUL would end the statement early, and the driver refuses one, so such a text is spelled
    // by its UTF-8 bytes: a, NUL, b becomes CAST(X'610062' AS TEXT).
    CString SpellText(const CString& text) const override
    {
        if (!text.Contains(u'\0'))
            return Quoted(text, u'\'', u'\'');
        CString digits;
        // Without the cast to unsigned, a byte such as C3 could be widened as a negative number
        // and print as ffffffc3.
        for (const char byte : ToUtf8(text))
            digits.AppendFormat(u"%02x", static_cast<uint8_t>(byte));
        return u"CAST(" + SpellBytes(digits) + u" AS TEXT)";
    }

    CString JoinBytes(const CString& first, const CString& second) const override
    {
        // The || operator yields a text even for two blobs, so the result is cast back.
        return Formatted(u"CAST(%s||%s AS BLOB)", first, second);
    }

    CString SpellBytes(const CString& hexDigits) const override { return u"X'" + hexDigits + u'\''; }
    // For a blob, length counts bytes; for a text it would count characters.
    CString SpellByteLength() const override { return u"length"; }
};

}  // namespace

const CSqlDialect& SqliteDialect()
{
    static const CSqliteDialect dialect;
    return dialect;
}

}  // namespace velto
