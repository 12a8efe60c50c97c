#pragma once

#include <functional>
#include <limits>
#include <variant>

#include "platform/database/ado_catalog.h"
#include "storage/ado_recordset.h"
#include "storage/column_type.h"

namespace velto {

class CTableRecord;

/// The file-structure version, major * 100 + minor, of a table that has all its columns.
inline constexpr int kAnyFileVersion = std::numeric_limits<int>::max();

/// What only some columns need to say.
struct ColumnOptions {
    int since = 0;  ///< The first file-structure version that has the column, whose upgrade step adds it.
    std::u16string_view upgradeValue = {};  ///< SQL for the value that this step gives the existing rows.
    int alsoAddedBy = 0;                    ///< A later step that adds the column where it is missing.
    bool autoNumber = false;
    bool isKeyWritten = false;  ///< The member gives a new row its auto-number, in place of the database.
};

template <class Record>
using RecordMember =
    std::variant<int32_t Record::*, int16_t Record::*, bool Record::*, double Record::*, CString Record::*,
                 CByteArray Record::*, COleDateTime Record::*, TIMESTAMP_STRUCT Record::*>;
using MemberAddress =
    std::variant<int32_t*, int16_t*, bool*, double*, CString*, CByteArray*, COleDateTime*, TIMESTAMP_STRUCT*>;

/// One column of a record class's table, and the member that holds it. The member's initialiser is its initial value.
template <class Record>
struct Column {
    std::u16string_view name;
    RecordMember<Record> member;
    ColumnType type;
    int32_t size = 0;
    ColumnOptions options = {};
};

/// A Column, whatever its record class.
struct TableColumn {
    std::u16string_view name;
    std::function<MemberAddress(CTableRecord&)> memberOf;
    ColumnType type;
    int32_t size;
    ColumnOptions options;
};

/// The columns and indexes of a table, from which its exchange, its creation and its upgrades all follow:
///
///     const TableLayout& CSample::Layout()
///     {
///         static const Column<CSample> kColumns[] = {
///             {u"Id", &CSample::m_Id, ColumnType::Long},
///             {u"Caption", &CSample::m_Caption, ColumnType::Text, 255, {.since = 505}},
///         };
///         static const TableLayout layout(u"Samples", kColumns, {PrimaryKey({u"Id"})});
///         return layout;
///     }
///
/// Failures throw CDatabaseError.
class TableLayout {
public:
    template <class Record, size_t N>
    TableLayout(CString name, const Column<Record> (&columns)[N], std::vector<IndexDefinition> indexes = {})
        : m_name(std::move(name)), m_indexes(std::move(indexes))
    {
        AppendColumns(columns);
    }

    /// For columns that several tables share, with members of a base class.
    template <class Record, size_t N>
    void AppendColumns(const Column<Record> (&columns)[N])
    {
        for (const Column<Record>& column : columns)
            m_columns.push_back(Bind(column));
    }

    const CString& GetName() const { return m_name; }
    const std::vector<TableColumn>& GetColumns() const { return m_columns; }
    const std::vector<IndexDefinition>& GetIndexes() const { return m_indexes; }

    /// A new table, for CADOCatalog::AppendTable, with the columns of that version. `access` says that it is for a
    /// questionnaire file; an empty name stands for the layout's own.
    CADOTable Define(bool access, int version = kAnyFileVersion, const CString& name = {}) const;
    /// Adds the columns that came with that version and gives them their values. One that exists is left alone.
    void Upgrade(const CADOCatalog& catalog, bool access, int version) const;

private:
    template <class Record>
    static TableColumn Bind(const Column<Record>& column)
    {
        const auto memberOf = [member = column.member](CTableRecord& record) {
            return std::visit([&](auto own) -> MemberAddress { return &(static_cast<Record&>(record).*own); }, member);
        };
        return {column.name, memberOf, column.type, column.size, column.options};
    }

    CString m_name;
    std::vector<TableColumn> m_columns;
    std::vector<IndexDefinition> m_indexes;
};

inline IndexDefinition PrimaryKey(CStringArray columns)
{
    return {u"PrimaryKey", std::move(columns), true, true};
}

/// The base of the record classes: one row of a table in public members, exchanged as the table's layout says.
class CTableRecord : public CADORecordset {
public:
    void ReadData(bool write) override;
    CString GetDefaultSQL() override;
    const CString& GetFilter() const override { return m_strFilter; }
    const CString& GetOrder() const override { return m_strSort; }
    /// The number of columns in the record's version.
    int GetFieldCount() const;

    /// Opens the table read-only and calls `visit()` with each row in the members.
    template <class Visitor>
    void ForEachRow(const ConnectionPtr& connection, Visitor visit)
    {
        VisitRows(connection, LockType::ReadOnly, visit);
    }
    /// The same for a visitor that may call ADOUpdate or ADODelete. The record stays open, to take new rows.
    template <class Visitor>
    void EditEachRow(const ConnectionPtr& connection, Visitor visit)
    {
        VisitRows(connection, LockType::Optimistic, visit);
    }
    /// Opens the table and loads its first row, for reading or for ADOUpdate. False when there is none.
    bool OpenFirstRow(const ConnectionPtr& connection);
    /// Narrows the open record to the rows with that id in the first column, or with -1 widens it to all, without a
    /// query and without loading the members. False when it then has no row.
    bool FindById(int32_t id);

    // Reading from the ODBC data source that the constructor was given. Each move loads the members.

    virtual CString GetDefaultConnect() { return {}; }
    virtual void Open();
    void Requery() { Open(); }
    bool IsEOF() const { return IsADOEOF(); }
    void MoveNext();
    void Close() { ADOClose(); }

    CString m_strFilter;  ///< The WHERE condition, read when the record is opened.
    CString m_strSort;    ///< The ORDER BY list.

protected:
    /// The layout must be that of the class being constructed, and outlive it.
    explicit CTableRecord(const TableLayout& layout, int version = kAnyFileVersion, CDatabase* database = nullptr)
        : m_layout(&layout), m_version(version), m_database(database)
    {}

    const TableLayout& GetLayout() const { return *m_layout; }
    int GetVersion() const { return m_version; }
    /// Whether this record exchanges the column.
    virtual bool HasColumn(const TableColumn& column) const { return column.options.since <= m_version; }
    /// Takes one member, or all of them, from another record of the same class.
    void CopyMember(CTableRecord& source, const TableColumn& column);
    void CopyMembers(CTableRecord& source);

private:
    template <class Visitor>
    void VisitRows(const ConnectionPtr& connection, LockType lock, Visitor& visit)
    {
        for (ADOOpen(connection, lock); !IsADOEOF(); ADOMoveNext()) {
            ADOEdit();
            visit();
        }
    }
    void DoFieldExchange();

    const TableLayout* m_layout;
    int m_version;
    CDatabase* m_database;
};

}  // namespace velto
