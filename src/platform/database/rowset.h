#pragma once

#include <map>
#include <optional>
#include <set>
#include <unordered_map>

#include "platform/database/ado_connection.h"

namespace velto {

enum class LockType : int32_t {
    ReadOnly = 1,
    Optimistic = 3,       ///< Update and Delete go to the database at once.
    BatchOptimistic = 4,  ///< They wait for UpdateBatch.
};

/// Every record set is a snapshot that moves both ways, whatever cursor is asked for.
enum class CursorType : int32_t { ForwardOnly = 0, Keyset = 1, Dynamic = 2, Static = 3 };

/// The pieces of a SELECT, in the library's own notation. The filter and the order may be empty.
struct RowQuery {
    CString fields;
    CString from;
    CString filter;
    CString order;

    CString ToSql() const;
};

/// A snapshot of rows in memory with a current row. Any number can be open while other statements run. Failures throw
/// CDatabaseError.
///
/// Only the rows of a single table can be changed: an update writes the changed columns and finds its row by key.
/// Moving away from a changed row updates it.
class CRowset {
public:
    /// Read-only rows: `CRowset rows(connection.Execute(sql))`.
    explicit CRowset(ResultSet result);
    /// Without an order, the rows of a table come in key order, else in the order of insertion.
    CRowset(ConnectionPtr connection, RowQuery query, LockType lock);

    const ConnectionPtr& GetConnection() const { return m_connection; }
    /// Changes that were not sent are dropped.
    void Close();
    /// Reads the rows again and keeps the position, as far as there still is one.
    void Requery();

    const std::vector<ColumnDefinition>& GetFields() const { return m_fields; }
    /// The index of the field of that name, in any letter case, or -1.
    int FindField(std::u16string_view name) const;
    /// As FindField, but throws the ItemNotFound error.
    int FieldIndex(std::u16string_view name) const;
    bool HasAutoNumber() const { return m_autoNumberField >= 0; }

    bool IsEOF() const;
    /// These two throw when there are no rows, and MoveNext at the end.
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    /// Shows only the rows with "column = n", or all for the empty text, and moves to the first.
    void SetFilter(std::u16string_view filter);

    const COleVariant& GetValue(int field) const;
    const COleVariant& GetValue(std::u16string_view name) const { return GetValue(FieldIndex(name)); }
    /// The value is converted to the type of its column.
    void SetValue(int field, const COleVariant& value);
    void SetValue(std::u16string_view name, const COleVariant& value) { SetValue(FieldIndex(name), value); }

    /// The new row is the current one, whatever the filter, and holds its auto-number once it has been sent.
    void AddNew();
    void Update();
    void CancelUpdate();
    /// The row stays the current one, without values, until the next move.
    void Delete();
    /// Sends the waiting changes, in the order of the rows, with one flush to disk: all of them or, when one fails,
    /// none, and the record set is closed.
    void UpdateBatch();

private:
    struct Entry {
        Row values;
        std::optional<Row> stored;  ///< What the database holds, while that differs.
        COleVariant hiddenKey;
        bool isNew = false;
        bool isDeleted = false;
    };
    struct Filter {
        int field;
        int64_t value;
    };
    using RowsByValue = std::unordered_map<int64_t, std::set<size_t>>;

    void Load();
    void Adopt(ResultSet result);
    void RequireOpen() const;
    const Entry& Current() const;
    Entry& Current();
    void RequireUpdatable() const;
    size_t NextShownRow(size_t start) const;
    void IndexRow(size_t row);

    void Send(Entry& entry);
    void SendInsert(Entry& entry);
    void SendUpdate(Entry& entry);
    void SendToRow(CString statement, Row parameters, const Entry& entry);

    ConnectionPtr m_connection;
    RowQuery m_query;
    LockType m_lock = LockType::ReadOnly;
    CString m_table;  ///< Empty unless the rows come from one table.
    TableSchema m_schema;
    bool m_isOpen = true;

    std::vector<ColumnDefinition> m_fields;
    std::unordered_map<CString, int, HashNoCase, EqualNoCase> m_fieldIndexes;
    int m_autoNumberField = -1;
    std::vector<Entry> m_rows;
    size_t m_position = 0;

    std::optional<Row> m_beforeEdit;  ///< The current row as it was, until Update; no values for a row being added.
    std::set<size_t> m_waitingRows;
    std::optional<Filter> m_filter;
    std::map<int, RowsByValue> m_filterIndexes;  ///< By field. A row may also stand under a value that it had.
};

}  // namespace velto
