/*
 * Carries edits from the rows in memory to the database. SetValue or AddNew opens an edit, marked
 * by m_beforeEdit, and Update closes it: it sends the row at once or, with the BatchOptimistic
 * lock, notes its position for UpdateBatch. Send then picks an insert, update or delete from the
 * entry's flags. While an entry differs from its stored row, the stored values are kept, because
 * SendUpdate compares with them and SendToRow finds the row by them.
 */
#include <algorithm>

#include "platform/database/rowset.h"
#include "platform/database/sql_dialect.h"

namespace velto {

using Code = CDatabaseError::Code;

void CRowset::RequireUpdatable() const
{
    RequireOpen();
    if (m_lock == LockType::ReadOnly || m_table.IsEmpty())
        throw CDatabaseError(Code::NotUpdatable, u"The record set does not support updating.");
}

void CRowset::SetValue(int field, const COleVariant& value)
{
    RequireUpdatable();
    const COleVariant& present = GetValue(field);
    const ColumnDefinition& column = m_fields[field];
    // Clearing a flag that cannot be NULL sets it to false.
    const bool isUnsetFlag = column.type == DataType::Boolean && !column.nullable && value.IsNullOrEmpty();
    COleVariant converted = isUnsetFlag ? COleVariant(false) : ConvertToColumnType(value, column.type);
    // Setting an equal value opens no edit, so Update has nothing to send for it.
    if (converted == present)
        return;

    Entry& entry = Current();
    // The two copies differ in a batch. If 5 becomes 6, Update is called and 6 becomes 7,
    // m_beforeEdit holds 6 for CancelUpdate while stored still holds 5 for the WHERE clause.
    if (!m_beforeEdit)
        m_beforeEdit = entry.values;
    if (!entry.isNew && !entry.stored)
        entry.stored = entry.values;
    entry.values[field] = std::move(converted);
}

// The values start as VT_EMPTY, which SendInsert leaves out of the statement. The empty
// m_beforeEdit marks the row as being added, so Update inserts it even if no value was set.
void CRowset::AddNew()
{
    RequireUpdatable();
    Update();
    m_position = m_rows.size();
    m_rows.push_back({.values = Row(m_fields.size()), .isNew = true});
    m_beforeEdit.emplace();
}

void CRowset::Update()
{
    RequireOpen();
    if (!m_beforeEdit)
        return;
    if (m_lock == LockType::BatchOptimistic)
        m_waitingRows.insert(m_position);
    else
        Send(Current());
    // Reached only when Send succeeded; after a failure the edit stays open and can be corrected
    // or cancelled. Indexing comes after sending because an auto-number is known only then.
    m_beforeEdit.reset();
    IndexRow(m_position);
}

void CRowset::CancelUpdate()
{
    RequireOpen();
    if (!m_beforeEdit)
        return;
    // A row being added is the last one, since moves call Update first. Removing it leaves the
    // position at the end.
    if (m_beforeEdit->empty())
        m_rows.pop_back();
    else
        Current().values = std::move(*m_beforeEdit);
    m_beforeEdit.reset();
}

// Drops an open edit of the row. A new row that was never sent needs no statement: it is only
// marked here or, in a batch, passed over by Send.
void CRowset::Delete()
{
    RequireUpdatable();
    Entry& entry = Current();
    if (m_lock == LockType::BatchOptimistic)
        m_waitingRows.insert(m_position);
    else if (!entry.isNew)
        SendToRow(u"DELETE FROM " + SqlName(m_table), {}, entry);
    entry.isDeleted = true;
    m_beforeEdit.reset();
}

void CRowset::UpdateBatch()
{
    Update();
    if (m_waitingRows.empty())
        return;
    try {
        CTransaction transaction(*m_connection);
        for (const size_t row : m_waitingRows)
            Send(m_rows[row]);
        transaction.Commit();
    } catch (...) {
        // None of the batch is stored then, while the rows that were sent say that they are.
        Close();
        throw;
    }
    // Auto-numbers came with the inserts, so the rows are indexed again under their final values.
    for (const size_t row : m_waitingRows)
        IndexRow(row);
    m_waitingRows.clear();
}

void CRowset::Send(Entry& entry)
{
    if (entry.isDeleted) {
        if (!entry.isNew)
            SendToRow(u"DELETE FROM " + SqlName(m_table), {}, entry);
    } else if (entry.isNew) {
        SendInsert(entry);
    } else {
        SendUpdate(entry);
    }
    // Done only after the statement succeeded: from here on the row counts as stored just as it is
    // in memory.
    entry.isNew = false;
    entry.stored.reset();
}

void CRowset::SendInsert(Entry& entry)
{
    CString fields;
    CString values;
    Row parameters;
    for (int i = 0; i < CountOf(m_fields); ++i) {
        COleVariant& value = entry.values[i];
        if (i == m_autoNumberField)
            continue;
        if (value.GetType() == VT_EMPTY) {
            // Left to the column's default.
            value = m_fields[i].type == DataType::Boolean && !m_fields[i].nullable ? COleVariant(false)
                                                                                   : COleVariant::Null();
            continue;
        }
        AppendSqlItem(fields, SqlName(m_fields[i].name));
        // NULL is written out and takes no parameter, so the parameters must match the remaining
        // "?" in order: 1, NULL, "x" gives "?,NULL,?" with two parameters.
        AppendSqlItem(values, value.GetType() == VT_NULL ? u"NULL" : u"?");
        if (value.GetType() != VT_NULL)
            parameters.push_back(value);
    }

    const CSqlDialect& dialect = m_connection->GetDialect();
    if (HasAutoNumber()) {
        const CString& keyColumn = m_fields[m_autoNumberField].name;
        COleVariant& key = entry.values[m_autoNumberField];
        // Without a key the database assigns one, which is written back into the row; a key set by
        // the caller is inserted as it is.
        if (key.IsNullOrEmpty())
            key = dialect.InsertAutoNumbered(*m_connection, m_table, keyColumn, fields, values, parameters);
        else
            dialect.InsertWithKey(*m_connection, m_table, keyColumn, static_cast<int32_t>(key.GetInteger()), fields,
                                  values, parameters);
    } else if (m_schema.isKeyHidden) {
        entry.hiddenKey =
            CSqlDialect::InsertNumberedRow(*m_connection, m_table, m_schema.key[0], fields, values, parameters);
    } else {
        m_connection->Execute(CSqlDialect::Insert(m_table, fields, values), parameters);
    }
}

// Writes only the columns that differ from the stored row. A value changed from 5 to 6 and back to
// 5 leaves no assignment, and no statement is sent.
void CRowset::SendUpdate(Entry& entry)
{
    CString assignments;
    Row parameters;
    for (int i = 0; entry.stored && i < CountOf(m_fields); ++i) {
        const COleVariant& value = entry.values[i];
        if (value == (*entry.stored)[i])
            continue;
        AppendSqlItem(assignments, SqlName(m_fields[i].name) + (value.IsNullOrEmpty() ? u"=NULL" : u"=?"));
        if (!value.IsNullOrEmpty())
            parameters.push_back(value);
    }
    if (!assignments.IsEmpty())
        SendToRow(Formatted(u"UPDATE %s SET %s", SqlName(m_table), assignments), std::move(parameters), entry);
}

void CRowset::SendToRow(CString statement, Row parameters, const Entry& entry)
{
    // Without a key, all fields together identify the row. A key that is not hidden must be among
    // the selected fields, or FieldIndex throws.
    CStringArray key = m_schema.key;
    if (key.empty()) {
        for (const ColumnDefinition& field : m_fields)
            key.push_back(field.name);
    }
    // The old values find the row even when its key changes: for 5 to 6, the parameters are 6 for
    // SET and then 5 for WHERE.
    const Row& stored = entry.stored ? *entry.stored : entry.values;
    CString condition;
    for (const CString& column : key) {
        const COleVariant& value = m_schema.isKeyHidden ? entry.hiddenKey : stored[FieldIndex(column)];
        // In SQL "=NULL" matches nothing, hence IS NULL, which takes no parameter.
        AppendSqlItem(condition, SqlName(column) + (value.IsNullOrEmpty() ? u" IS NULL" : u"=?"), u" AND ");
        if (!value.IsNullOrEmpty())
            parameters.push_back(value);
    }
    // SQL Server gives no count, which shows as -1, while NOCOUNT is on.
    if (m_connection->Execute(statement + u" WHERE " + condition, parameters).affectedRows == 0)
        throw CDatabaseError(Code::RowNotFound, u"Row cannot be located for updating.");
}

}  // namespace velto
