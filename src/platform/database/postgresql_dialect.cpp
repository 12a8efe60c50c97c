/*
 * Spells the database layer's SQL for PostgreSQL and reads tables back from the server's catalog.
 * What the server cannot express is stored in a form that reading recognises: a Boolean as
 * numeric(1,0), the size of a VarBinary in the column's comment, the order of insertion in a
 * velto_row column. CreateTable, AddColumn and CreateIndex write these forms, while ReadSchema and
 * RestoreDeclaredTypes turn them back, so both sides have to change together. The dialect holds no
 * state, and one object serves all callers.
 */
#include <algorithm>
#include <utility>

#include "platform/database/ado_connection.h"
#include "platform/database/sql_dialect.h"
#include "platform/numbers.h"

namespace velto {
namespace {

/// PostgreSQL keeps no order of insertion, so a table holds it in this column for as long as it has no primary key.
constexpr std::u16string_view kRowNumber = u"velto_row";

/// A Boolean has to compare with 0 and 1, and still be told from a number.
constexpr std::u16string_view kBooleanType = u"numeric(1,0)";

// Searched both ways, by type in Declaration and by the start of the name in ToColumn, and the
// first match wins. The order therefore matters: "timestamp" reads back as TimeStamp and not Date,
// "character varying" as VarWChar, "bytea" as LongVarBinary. The first row is also what
// Declaration uses for a type that is not listed.
constexpr std::pair<DataType, std::u16string_view> kTypeNames[] = {
    {DataType::Integer, u"integer"},
    {DataType::Boolean, kBooleanType},
    {DataType::SmallInt, u"smallint"},
    {DataType::BigInt, u"bigint"},
    {DataType::Single, u"real"},
    {DataType::Double, u"double precision"},
    {DataType::TimeStamp, u"timestamp"},
    {DataType::Date, u"timestamp"},
    {DataType::Guid, u"uuid"},
    {DataType::VarWChar, u"character varying"},
    {DataType::VarChar, u"character varying"},
    {DataType::LongVarWChar, u"text"},
    {DataType::LongVarBinary, u"bytea"},
    {DataType::VarBinary, u"bytea"},
};

/// A bytea has no size, so that of a VarBinary column is kept in its comment.
constexpr std::u16string_view kSizeComment = u"varbinary(";

// Gives a further statement, with its leading ";", to append to another one, or nothing for other
// types. A size of 50 is stored as 'varbinary(50)', a negative one as 0.
CString SizeComment(const CString& table, const ColumnDefinition& column)
{
    if (column.type != DataType::VarBinary)
        return {};
    return Formatted(u";COMMENT ON COLUMN %s.%s IS '%s%d)'", SqlName(table), SqlName(column.name), kSizeComment,
                     std::max(column.size, 0));
}

ColumnDefinition ToColumn(const CString& name, const CString& typeName, const CString& comment)
{
    ColumnDefinition column{name};
    // Matching the start lets "character varying(255)" and "timestamp without time zone" find
    // their rows. A numeric(10,2) matches none and keeps the column's default type.
    const auto known =
        std::ranges::find_if(kTypeNames, [&](const auto& row) { return typeName.StartsWith(row.second); });
    if (known != std::end(kTypeNames))
        column.type = known->first;
    // From "character varying(255)" the text after the bracket is "255)", whose leading number is
    // the size.
    if (column.type == DataType::VarWChar)
        column.size = LeadingInt32(typeName.Mid(typeName.Find(u'(') + 1));
    // The table finds LongVarBinary for every bytea; only the comment tells the two apart.
    // 'varbinary(50)' gives back VarBinary with size 50.
    if (column.type == DataType::LongVarBinary && comment.StartsWith(kSizeComment)) {
        column.type = DataType::VarBinary;
        column.size = LeadingInt32(comment.View().substr(kSizeComment.size()));
    }
    return column;
}

class CPostgreSqlDialect : public CRespeltDialect {
public:
    void RestoreDeclaredTypes(ResultSet& result) const override
    {
        for (int i = 0; i < CountOf(result.columns); ++i) {
            ColumnDefinition& column = result.columns[i];
            // A numeric(1,0) arrives from the driver as Unknown with size 1. A numeric(10,2) has
            // size 10 and stays a number.
            if (column.type != DataType::Unknown || column.size != 1)
                continue;
            column.type = DataType::Boolean;
            for (Row& row : result.rows)
                row[i] = ConvertToColumnType(row[i], DataType::Boolean);
        }
    }

    void InsertWithKey(CADOConnection& connection, const CString& table, const CString& keyColumn, int32_t key,
                       const CString& fields, const CString& values, const Row& parameters) const override
    {
        // The server parses the first argument as an identifier, so it needs the quoted spelling,
        // but takes the second literally, so the column is folded and not quoted.
        const CString sequence =
            Formatted(u"pg_get_serial_sequence(%s,%s)", SqlText(SpellName(table)), SqlText(Folded(keyColumn)));
        // True only when the key lies beyond the last number drawn. After 7, a key of 12 moves the
        // sequence so that 13 comes next, and a key of 5 leaves it alone. A sequence that was
        // never used has no last value and counts as 0.
        const CString isAhead = Formatted(u" WHERE %d>coalesce(pg_sequence_last_value(%s),0)", key, sequence);
        // Has to be open before LOCK TABLE, which the server accepts only in a transaction, and it
        // holds the lock until the row is in.
        CTransaction transaction(connection);
        // This first look takes no lock, so keys below the sequence do not hold up other writers.
        // The condition is tested again under the lock, as the sequence may have moved on in
        // between; setval without it could turn it back.
        if (!connection.Execute(u"SELECT 1" + isAhead).rows.empty()) {
            // Without the lock, a number drawn by another writer meanwhile could be given again.
            connection.Execute(Formatted(u"LOCK TABLE %s IN SHARE ROW EXCLUSIVE MODE;SELECT setval(%s,%d)%s",
                                         SqlName(table), sequence, key, isAhead));
        }
        CSqlDialect::InsertWithKey(connection, table, keyColumn, key, fields, values, parameters);
        transaction.Commit();
    }

    CStringArray ReadTableNames(CADOConnection& connection) const override
    {
        return FirstTexts(
            connection.Execute(u"SELECT tablename::text FROM pg_tables WHERE schemaname=current_schema() ORDER BY 1"));
    }

    TableSchema ReadSchema(CADOConnection& connection, const CString& table) const override
    {
        // to_regclass gives NULL for a missing table instead of an error, so the schema then comes
        // out empty.
        const CString relation = Formatted(u"to_regclass(%s)", SqlText(SpellName(table)));
        TableSchema schema;
        // Sorted by the position in the index, so a key of (b,a) keeps that order even if the
        // table has a first.
        schema.key = FirstTexts(connection.Execute(Formatted(
            u"SELECT attname::text FROM pg_index JOIN pg_attribute ON attrelid=indrelid AND attnum=ANY(indkey) "
            u"WHERE indisprimary AND indrelid=%s ORDER BY array_position(indkey,attnum)",
            relation)));
        // Numbers below 1 are the system columns, and a dropped column keeps its row in the
        // catalog; both have to be left out.
        const ResultSet columns = connection.Execute(Formatted(
            u"SELECT attname::text,format_type(atttypid,atttypmod),col_description(attrelid,attnum),attnotnull,"
            u"attidentity<>'' FROM pg_attribute WHERE attrelid=%s AND attnum>0 AND NOT attisdropped ORDER BY attnum",
            relation));
        for (const Row& row : columns.rows) {
            // The row number stands in as the key of a table without a primary key, and is kept
            // out of the list of columns.
            if (row[0].GetText() == kRowNumber) {
                schema.key = {kRowNumber};
                schema.isKeyHidden = true;
                continue;
            }
            ColumnDefinition& column =
                schema.columns.emplace_back(ToColumn(row[0].GetText(), row[1].GetText(), row[2].GetText()));
            column.nullable = !row[3].GetBool();
            column.autoNumber = row[4].GetBool();
        }
        return schema;
    }

    CString CreateTable(const CString& table, const std::vector<ColumnDefinition>& columns) const override
    {
        // A table with an autoNumber column already has its primary key from Declaration and needs
        // no row number.
        CString batch = CSqlDialect::CreateTable(table, columns);
        if (std::ranges::none_of(columns, &ColumnDefinition::autoNumber))
            batch.AppendFormat(u";ALTER TABLE %s ADD %s bigint GENERATED ALWAYS AS IDENTITY", SqlName(table),
                               kRowNumber);
        for (const ColumnDefinition& column : columns)
            batch += SizeComment(table, column);
        return batch;
    }

    CString AddColumn(const CString& table, const ColumnDefinition& column) const override
    {
        return CSqlDialect::AddColumn(table, column) + SizeComment(table, column);
    }

    CString ResizeBinaryColumn(const CString& table, const CString& column, int32_t size, bool) const override
    {
        // A bytea has no limit to alter, so a new size changes only the comment.
        return SizeComment(table, {column, DataType::VarBinary, size});
    }

    CString CreateIndex(const CString& table, const IndexDefinition& index, bool isNumbered) const override
    {
        // Declaration has already made the numbered column the primary key, and the server refuses
        // a second one.
        if (index.primaryKey && isNumbered)
            return {};
        // The real key takes over from the row number in one statement, so the table is never left
        // without either.
        if (index.primaryKey)
            return Formatted(u"ALTER TABLE %s DROP COLUMN IF EXISTS %s, ADD PRIMARY KEY (%s)", SqlName(table),
                             kRowNumber, SqlNames(index.columns));
        // NULLS NOT DISTINCT makes two NULLs count as duplicates, which the server would otherwise
        // let through. Index names are shared by the whole schema, so the table's name goes into
        // them.
        return Formatted(
            index.unique ? u"CREATE UNIQUE INDEX %s ON %s (%s) NULLS NOT DISTINCT" : u"CREATE INDEX %s ON %s (%s)",
            SqlName(GlobalIndexName(table, index.name)), SqlName(table), SqlNames(index.columns));
    }

private:
    /// As the server folds a bare name, so that a name is the same with and without brackets.
    static CString Folded(CString name)
    {
        // Only ASCII letters are folded: "Größe" becomes "größe", but "Ä" stays as it is.
        for (char16_t& unit : name.Units())
            unit = IsAsciiLetter(unit) ? ToLower(unit) : unit;
        return name;
    }

    CString Declaration(const ColumnDefinition& column) const override
    {
        // BY DEFAULT lets InsertWithKey give a number of its own, which ALWAYS would refuse.
        if (column.autoNumber)
            return u"integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY";
        const auto known = std::ranges::find_if(kTypeNames, [&](const auto& row) { return row.first == column.type; });
        CString declaration = (known != std::end(kTypeNames) ? known : kTypeNames)->second;
        if (column.type == DataType::VarChar || column.type == DataType::VarWChar)
            declaration.AppendFormat(u"(%d)", TextSize(column));
        // The default lets an INSERT leave out a Boolean that may not be NULL; it is then false.
        if (!column.nullable)
            declaration += column.type == DataType::Boolean ? u" NOT NULL DEFAULT 0" : u" NOT NULL";
        return declaration;
    }

    CString SpellName(const CString& name) const override { return Quoted(Folded(name), u'"', u'"'); }

    // The E form means the same whatever the server's setting for backslashes.
    CString SpellText(const CString& text) const override
    {
        CString literal = Quoted(text, u'\'', u'\'');
        // No text of this server can hold a NUL, and a respondent's whole interview must not fail for one.
        literal.Replace(u'\0', u'\uFFFD');
        // Replace changes the literal and returns how often, so the E form is used only where
        // there is a backslash: C:\a becomes E'C:\\a'. The blank keeps the E from joining a word
        // before it.
        return literal.Replace(u"\\", u"\\\\") > 0 ? u" E" + literal : literal;
    }

    CString JoinBytes(const CString& first, const CString& second) const override
    {
        // The cast gives a second operand without a type of its own the one that joining bytes
        // needs.
        return Formatted(u"%s||CAST(%s AS bytea)", first, second);
    }

    CString SpellBytes(const CString& hexDigits) const override { return u"decode('" + hexDigits + u"','hex')"; }
    CString SpellByteLength() const override { return u"octet_length"; }
};

}  // namespace

const CSqlDialect& PostgreSqlDialect()
{
    // Built at the first call and shared from then on.
    static const CPostgreSqlDialect dialect;
    return dialect;
}

}  // namespace velto
