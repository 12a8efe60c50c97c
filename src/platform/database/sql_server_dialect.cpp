/*
 * Spells the operations of CSqlDialect for SQL Server. The library's notation is already SQL
 * Server's, so Translate hands a batch on unchanged, and the other methods only fill names, fields
 * and values into T-SQL. Some return the text for the caller to run; others run it on the
 * connection they are given. One table of type names serves both directions, reading a schema and
 * declaring a column, and the single dialect object holds no data of its own.
 */
#include <algorithm>
#include <utility>

#include "platform/database/ado_connection.h"
#include "platform/database/sql_dialect.h"

namespace velto {
namespace {

// Both directions take the first match, so the order matters. TimeStamp and Date are both declared
// as datetime, which reads back as TimeStamp; nvarchar reads back as VarWChar, not VarChar. The
// first row also serves as the declaration of a type that has no row.
constexpr std::pair<DataType, std::u16string_view> kTypeNames[] = {
    {DataType::Integer, u"int"},
    {DataType::Boolean, u"bit"},
    {DataType::SmallInt, u"smallint"},
    {DataType::BigInt, u"bigint"},
    {DataType::Single, u"real"},
    {DataType::Double, u"float"},
    {DataType::TimeStamp, u"datetime"},
    {DataType::TimeStamp, u"datetime2"},
    {DataType::Date, u"datetime"},
    {DataType::Guid, u"uniqueidentifier"},
    {DataType::VarWChar, u"nvarchar"},
    {DataType::VarWChar, u"varchar"},
    {DataType::VarChar, u"nvarchar"},
    {DataType::LongVarWChar, u"nvarchar(max)"},
    {DataType::LongVarWChar, u"ntext"},
    {DataType::VarBinary, u"varbinary"},
    {DataType::LongVarBinary, u"varbinary(max)"},
    {DataType::LongVarBinary, u"image"},
};

int32_t IntegerOf(const COleVariant& value)
{
    return static_cast<int32_t>(value.GetInteger());
}

class CSqlServerDialect : public CSqlDialect {
public:
    CStringArray Translate(const CString& sql) const override
    {
        // The batch stays one string, however many statements it holds. An empty one gives no
        // statements at all, which is what makes ReleaseSavepoint's empty text harmless to
        // translate.
        return sql.IsEmpty() ? CStringArray() : CStringArray{sql};
    }

    CString SelectFirst(const CString& fields, const CString& from) const override
    {
        // Which row is first depends on the ORDER BY that `from` may carry.
        return Formatted(u"SELECT TOP 1 %s FROM %s", fields, from);
    }

    int32_t InsertAutoNumbered(CADOConnection& connection, const CString& table, const CString&, const CString& fields,
                               const CString& values, const Row& parameters) const override
    {
        // NOCOUNT keeps the INSERT's row count from arriving ahead of the identity, which
        // FirstInteger reads. Without fields it takes DEFAULT VALUES, since T-SQL accepts no empty
        // column list. The key column's name is not needed.
        const CString batch =
            fields.IsEmpty() ? Formatted(u"SET NOCOUNT ON;INSERT INTO [%s] DEFAULT VALUES;SELECT @@IDENTITY;", table)
                             : Formatted(u"SET NOCOUNT ON;INSERT INTO %s (%s) VALUES (%s);SELECT @@IDENTITY;",
                                         SqlName(table), fields, values);
        return FirstInteger(connection.Execute(batch, parameters));
    }

    void InsertWithKey(CADOConnection& connection, const CString& table, const CString& keyColumn, int32_t key,
                       const CString& fields, const CString& values, const Row& parameters) const override
    {
        // The comma belongs to the other fields, so that a row with nothing but its key has none.
        // Key 7 with fields `a,b` and values `?,?` gives `([Id],a,b) VALUES (7,?,?)` for a key
        // column Id.
        const CString comma = fields.IsEmpty() ? u"" : u",";
        // SQL Server refuses an explicit value for an identity column unless IDENTITY_INSERT is
        // on, and a session can have it on for one table only, so it is switched off again at
        // once. A key above the current identity raises it, which lets later rows continue from
        // there.
        connection.Execute(
            Formatted(u"SET NOCOUNT ON;SET IDENTITY_INSERT [%s] ON;INSERT INTO [%s] ([%s]%s) VALUES (%ld%s);"
                      u"SET IDENTITY_INSERT [%s] OFF;",
                      table, table, keyColumn, comma + fields, key, comma + values, table),
            parameters);
    }

    void AppendBytes(CADOConnection& connection, const ByteAppend& update) const override
    {
        // The preamble is placed directly before UPDATE with nothing between them, so it has to
        // end its own last statement.
        const CString& column = update.column;
        if (update.joinedTable.IsEmpty()) {
            connection.ExecuteNative(
                Formatted(u"SET NOCOUNT ON;\r\n%sUPDATE [%s] SET %s = %s + %s;\r\nSET NOCOUNT OFF;", update.preamble,
                          update.table, column, column, update.expression));
            return;
        }
        // The LEFT JOIN keeps rows of A that have no partner. The columns of B are NULL for them,
        // and the expression has to allow for that if the bytes are not to become NULL.
        connection.ExecuteNative(Formatted(
            u"SET NOCOUNT ON;\n%sUPDATE A SET A.%s = A.%s + %s FROM [%s] A LEFT JOIN [%s] B ON %s;\r\nSET NOCOUNT OFF;",
            update.preamble, column, column, update.expression, update.table, update.joinedTable,
            update.joinCondition));
    }

    // The driver starts its transaction with the first statement that touches a table, and a savepoint needs one.
    CString Savepoint(const CString& name) const override
    {
        // TOP 0 fetches no row, but naming a table is enough. The IF covers only the SELECT; the
        // savepoint is set in either case.
        return u"IF @@TRANCOUNT=0 SELECT TOP 0 name FROM sys.objects;SAVE TRANSACTION " + name;
    }
    // T-SQL has no statement to release a savepoint; it lasts until the transaction ends.
    CString ReleaseSavepoint(const CString&) const override { return {}; }
    CString RollBackToSavepoint(const CString& name) const override { return u"ROLLBACK TRANSACTION " + name; }

    CStringArray ReadTableNames(CADOConnection& connection) const override
    {
        return FirstTexts(connection.Execute(u"SELECT name FROM sys.tables ORDER BY name"));
    }

    TableSchema ReadSchema(CADOConnection& connection, const CString& table) const override
    {
        // OBJECT_ID parses its argument as a name that may have several parts, so the brackets
        // keep a point inside the table's name from splitting it. For an unknown table it gives
        // NULL, both queries find no rows and the schema stays empty.
        const Row name = {SqlName(table)};
        TableSchema schema;
        // Ordered by position in the key, which can differ from the order of the columns in the
        // table.
        schema.key = FirstTexts(
            connection.Execute(u"SELECT COL_NAME(c.object_id,c.column_id) FROM sys.indexes i JOIN sys.index_columns c "
                               u"ON c.object_id=i.object_id AND c.index_id=i.index_id "
                               u"WHERE i.is_primary_key=1 AND i.object_id=OBJECT_ID(?) ORDER BY c.key_ordinal",
                               name));
        const ResultSet columns = connection.Execute(
            u"SELECT "
            u"name,TYPE_NAME(system_type_id),COLUMNPROPERTY(object_id,name,'charmaxlen'),is_nullable,is_identity "
            u"FROM sys.columns WHERE object_id=OBJECT_ID(?) ORDER BY column_id",
            name);
        for (const Row& row : columns.rows) {
            const auto known =
                std::ranges::find_if(kTypeNames, [&](const auto& type) { return row[1].GetText() == type.second; });
            // The indexes follow the order of the SELECT list above, so the two have to change
            // together. A type without a row in the table becomes Unknown instead of failing.
            ColumnDefinition column{row[0].GetText(), known == std::end(kTypeNames) ? DataType::Unknown : known->first,
                                    IntegerOf(row[2]), row[3].GetBool(), row[4].GetBool()};
            // The server names the type of an nvarchar(max) column plainly nvarchar and gives its
            // length as -1.
            if (column.type == DataType::VarWChar && column.size < 0)
                column.type = DataType::LongVarWChar;
            schema.columns.push_back(std::move(column));
        }
        return schema;
    }

    int32_t ReadColumnLength(CADOConnection& connection, const CString& table, const CString& column) const override
    {
        return FirstInteger(connection.Execute(Formatted(u"SELECT length=COL_LENGTH('%s', '%s')", table, column)));
    }

    CString RenameColumn(const CString& table, const CString& oldName, const CString& newName) const override
    {
        // The new name goes without brackets because sp_rename takes it literally and would make
        // them part of the name.
        return Formatted(u"EXEC sp_rename '%s.%s', '%s', 'COLUMN'", table, oldName, newName);
    }

    CString ResizeBinaryColumn(const CString& table, const CString& column, int32_t size, bool notNull) const override
    {
        // ALTER COLUMN does not keep the old nullability: without NOT NULL the column becomes
        // nullable, so the caller has to pass what it was.
        return Formatted(u"ALTER TABLE %s ALTER COLUMN %s varbinary(%ld)%s;", table, column, size,
                         notNull ? u" NOT NULL" : u"");
    }

    CString CreateIndex(const CString& table, const IndexDefinition& index, bool) const override
    {
        // Always spelt out, because SQL Server would otherwise make a primary key clustered by
        // default.
        const CString clustering = index.clustered ? u"CLUSTERED" : u"NONCLUSTERED";
        if (index.primaryKey) {
            // Unlike that of an index, the name of a constraint has to be unique in the database.
            const CString name = index.name.Contains(table) ? index.name : GlobalIndexName(table, index.name);
            return Formatted(u"ALTER TABLE %s ADD CONSTRAINT %s PRIMARY KEY %s (%s)", SqlName(table), SqlName(name),
                             clustering, SqlNames(index.columns));
        }
        return Formatted(u"CREATE %s%s INDEX %s ON %s (%s)", index.unique ? u"UNIQUE " : u"", clustering,
                         SqlName(index.name), SqlName(table), SqlNames(index.columns));
    }

    CString DropIndex(const CString& table, const CString& index) const override
    {
        // Index names are unique only within their table, hence the ON.
        return Formatted(u"DROP INDEX %s ON %s", SqlName(index), SqlName(table));
    }

private:
    CString Declaration(const ColumnDefinition& column) const override
    {
        // An auto-number is an int whatever type, size or nullability the definition gives.
        if (column.autoNumber)
            return u"int IDENTITY NOT NULL";
        const auto known = std::ranges::find_if(kTypeNames, [&](const auto& row) { return row.first == column.type; });
        CString declaration = (known != std::end(kTypeNames) ? known : kTypeNames)->second;
        // A VarWChar of size 40 becomes nvarchar(40), and one of size 0 nvarchar(255). The long
        // types already carry `(max)` in their names.
        if (column.type == DataType::VarChar || column.type == DataType::VarWChar)
            declaration.AppendFormat(u"(%d)", TextSize(column));
        // A size of -1, as ReadSchema may report for varbinary(max), leads back to `(max)`.
        if (column.type == DataType::VarBinary)
            declaration += column.size > 0 ? Formatted(u"(%d)", column.size) : u"(max)";
        // The default lets a Boolean column be added to a table that already has rows, which SQL
        // Server refuses for a NOT NULL column without one.
        if (!column.nullable)
            declaration += column.type == DataType::Boolean ? u" NOT NULL DEFAULT 0" : u" NOT NULL";
        return declaration;
    }
};

}  // namespace

const CSqlDialect& SqlServerDialect()
{
    // Built on the first call, which the language makes safe across threads, and shared by all
    // callers afterwards.
    static const CSqlServerDialect dialect;
    return dialect;
}

}  // namespace velto
