#pragma once

#include "platform/database/driver.h"
#include "platform/database/sql_lexer.h"

namespace velto {

class CADOConnection;

/// An update that lengthens a binary column of every row of a table. NULL on either side gives NULL.
struct ByteAppend {
    CString table;
    CString column;
    CString joinedTable;  ///< May be empty. Its row, which may be missing, is B, and the updated row is A.
    CString joinCondition;
    CString preamble;    ///< Statements to run first, in the engine's own dialect. May be empty.
    CString expression;  ///< The bytes to append, in the engine's own dialect.
};

/// Everything in which the engines' SQL differs. A dialect has no state and serves any number of threads.
///
/// Statements, fields, values and conditions, given or returned, are in the library's own notation (see
/// CADOConnection); table, column and index names are plain. Failures throw CDatabaseError.
class CSqlDialect {
public:
    static const CSqlDialect& Of(DatabaseEngine engine);
    virtual ~CSqlDialect() = default;

    /// The statements of a batch, as the engine takes them.
    virtual CStringArray Translate(const CString& sql) const = 0;
    /// Gives the values of a column whose type the engine lacks their declared type.
    virtual void RestoreDeclaredTypes(ResultSet& /*result*/) const {}

    // Rows

    /// Without fields, a row of defaults.
    static CString Insert(const CString& table, const CString& fields, const CString& values);
    /// Selects the first row. `from` is all that follows FROM.
    virtual CString SelectFirst(const CString& fields, const CString& from) const;
    /// Inserts a row, which may have no values, and gives its auto-number.
    virtual int32_t InsertAutoNumbered(CADOConnection& connection, const CString& table, const CString& keyColumn,
                                       const CString& fields, const CString& values, const Row& parameters = {}) const;
    /// Inserts a row into a table that has no key of its own, and gives the engine's number of that row, which grows
    /// past the range of a 32-bit key.
    static int64_t InsertNumberedRow(CADOConnection& connection, const CString& table, const CString& numberColumn,
                                     const CString& fields, const CString& values, const Row& parameters);
    /// Inserts a row under a chosen auto-number; later ones continue above it. `fields` and `values` are the others.
    virtual void InsertWithKey(CADOConnection& connection, const CString& table, const CString& keyColumn, int32_t key,
                               const CString& fields, const CString& values, const Row& parameters = {}) const;
    virtual void AppendBytes(CADOConnection& connection, const ByteAppend& update) const = 0;

    virtual CString Savepoint(const CString& name) const { return u"SAVEPOINT " + name; }
    virtual CString ReleaseSavepoint(const CString& name) const { return u"RELEASE SAVEPOINT " + name; }
    virtual CString RollBackToSavepoint(const CString& name) const;

    // Structure. CADOCatalog and CADOTable are the usual way to these.

    virtual CStringArray ReadTableNames(CADOConnection& connection) const = 0;
    /// Without columns when there is no such table.
    virtual TableSchema ReadSchema(CADOConnection& connection, const CString& table) const = 0;
    /// The declared size of a binary column; 0 when it has none, or there is no such column.
    virtual int32_t ReadColumnLength(CADOConnection& connection, const CString& table, const CString& column) const;

    /// Batches. `isNumbered` says that the table has an auto-number column.
    virtual CString CreateTable(const CString& table, const std::vector<ColumnDefinition>& columns) const;
    virtual CString AddColumn(const CString& table, const ColumnDefinition& column) const;
    virtual CString DropColumn(const CString& table, const CString& column) const;
    virtual CString RenameColumn(const CString& table, const CString& oldName, const CString& newName) const;
    /// Only SQL Server heeds `notNull`.
    virtual CString ResizeBinaryColumn(const CString& table, const CString& column, int32_t size,
                                       bool notNull) const = 0;
    virtual CString CreateIndex(const CString& table, const IndexDefinition& index, bool isNumbered) const = 0;
    virtual CString DropIndex(const CString& table, const CString& index) const;

protected:
    /// What follows a column's name where it is declared.
    virtual CString Declaration(const ColumnDefinition& column) const = 0;

    /// The first value of a result that must have one.
    static int32_t FirstInteger(const ResultSet& result);
    /// The texts of the first column.
    static CStringArray FirstTexts(const ResultSet& result);
    /// The size of a text column for which none was asked.
    static int32_t TextSize(const ColumnDefinition& column) { return column.size > 0 ? column.size : 255; }
    /// An index name that is unique in the whole database.
    static CString GlobalIndexName(const CString& table, const CString& index);
};

/// A dialect into which the library's SQL has to be respelt.
class CRespeltDialect : public CSqlDialect {
public:
    CStringArray Translate(const CString& sql) const final;
    void AppendBytes(CADOConnection& connection, const ByteAppend& update) const final;

protected:
    /// The expression that joins two byte strings.
    virtual CString JoinBytes(const CString& first, const CString& second) const = 0;
    virtual CString SpellName(const CString& name) const = 0;
    virtual CString SpellText(const CString& text) const = 0;
    virtual CString SpellBytes(const CString& hexDigits) const = 0;
    virtual CString SpellByteLength() const = 0;

private:
    CString Spell(const SqlToken& token) const;
};

const CSqlDialect& SqliteDialect();
const CSqlDialect& PostgreSqlDialect();
const CSqlDialect& SqlServerDialect();

}  // namespace velto
