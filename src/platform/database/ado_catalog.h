#pragma once

#include "platform/database/ado_connection.h"

namespace velto {

/// The definition of a table. A new one only collects columns and indexes until a catalog appends it; from then on,
/// and for one that a catalog handed out, each change goes to the database at once. Failures throw CDatabaseError.
class CADOTable {
public:
    explicit CADOTable(CString name) : m_name(std::move(name)) {}

    const CString& GetName() const { return m_name; }
    /// Null while the table is new.
    const ConnectionPtr& GetConnection() const { return m_connection; }
    const std::vector<ColumnDefinition>& GetColumns() const { return m_columns; }
    /// Null when there is no column of that name, in any letter case.
    const ColumnDefinition* FindColumn(std::u16string_view name) const;

    void AppendColumn(const ColumnDefinition& column);
    void DeleteColumn(const CString& name);
    void RenameColumn(const CString& oldName, const CString& newName);
    /// See CSqlDialect::ResizeBinaryColumn.
    void ResizeBinaryColumn(const CString& name, int32_t size, bool notNull);
    void AppendIndex(const IndexDefinition& index);
    /// Not for the primary key.
    void DeleteIndex(const CString& name);

    /// The batch that creates a new table with its indexes, in the library's own notation.
    CString GetCreation(const CSqlDialect& dialect) const;

private:
    friend class CADOCatalog;

    int ColumnIndex(const CString& name) const;
    bool IsNumbered() const;

    CString m_name;
    ConnectionPtr m_connection;
    std::vector<ColumnDefinition> m_columns;
    std::vector<IndexDefinition> m_newIndexes;
};

/// The tables of a database. It remembers nothing, so it is always up to date. Failures throw CDatabaseError.
class CADOCatalog {
public:
    explicit CADOCatalog(ConnectionPtr connection);

    const ConnectionPtr& GetConnection() const { return m_connection; }

    /// PostgreSQL gives the names in lower case.
    CStringArray GetTableNames() const;
    bool HasTable(const CString& name) const;
    /// Throws the ItemNotFound error for a table that does not exist.
    CADOTable GetTable(const CString& name) const;
    /// Creates a new table, wholly or not at all.
    void AppendTable(CADOTable& table) const;
    void DeleteTable(const CString& name) const;

private:
    ConnectionPtr m_connection;
};

using CatalogPtr = std::shared_ptr<CADOCatalog>;

}  // namespace velto
