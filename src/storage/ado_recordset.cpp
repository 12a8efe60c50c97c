/*
 * Carries a record's members to and from the current row of a CRowset, or gathers them into one
 * INSERT statement. The derived class's ReadData does the exchange in both directions. ADOUpdate
 * picks the target by m_bInsertPending, which ADOAddNew and ADOEdit set, so one of those two has
 * to come before it.
 */
#include "storage/ado_recordset.h"

#include "platform/database/sql_lexer.h"

namespace velto {

void CADORecordset::ADOOpen(const ConnectionPtr& connection, LockType lock, CursorType /*cursor*/, bool skipDbmsCheck,
                            bool allowDirectInsert)
{
    // Let go first, so that if opening throws, this object counts as unopened and does not keep
    // its former rows.
    m_pRecordset.reset();
    m_pRecordset =
        std::make_shared<CRowset>(connection, RowQuery{GetFields(), GetDefaultSQL(), GetFilter(), GetOrder()}, lock);
    if (!skipDbmsCheck)
        m_bAccess = connection->IsAccess();
    // ADOOpen only clears this flag: opening the same object again with allowDirectInsert does not
    // turn direct insert back on.
    if (!allowDirectInsert || m_pRecordset->HasAutoNumber())
        m_bDirectInsert = false;
}

void CADORecordset::ADORequery()
{
    Rows().Requery();
    if (!IsADOEOF())
        ReadData(false);
}

void CADORecordset::ADOMoveFirst()
{
    Rows().MoveFirst();
    ReadData(false);
}

void CADORecordset::ADOMoveLast()
{
    Rows().MoveLast();
    ReadData(false);
}

void CADORecordset::ADOAddNew()
{
    m_bInsertPending = m_bDirectInsert;
    m_isInsertSent = false;
    if (!m_bDirectInsert)
        Rows().AddNew();
}

void CADORecordset::ADOEdit()
{
    m_bInsertPending = false;
    ReadData(false);
}

void CADORecordset::ADOUpdate()
{
    if (m_bInsertPending) {
        InsertDirectly();
        return;
    }
    ReadData(true);
    Rows().Update();
}

void CADORecordset::InsertDirectly()
{
    if (m_isInsertSent)
        throw CDatabaseError(CDatabaseError::Code::ItemNotFound, u"A new row has to begin with ADOAddNew.");
    // Built afresh each time, since a failed Execute leaves m_isInsertSent false and the next
    // ADOUpdate comes through here again.
    m_strInsertFields.Empty();
    m_strInsertValues.Empty();
    m_insertParameters.clear();
    ReadData(true);
    const CString insert =
        Formatted(u"INSERT INTO %s(%s) VALUES(%s)", GetDefaultSQL(), m_strInsertFields, m_strInsertValues);
    Rows().GetConnection()->Execute(insert, m_insertParameters);
    m_isInsertSent = true;
}

void CADORecordset::CreateInsertParameter(std::u16string_view column, const COleVariant& value)
{
    const CString name = column.starts_with(u'[') ? SingleSqlName(column).value_or(column) : CString(column);
    COleVariant converted = ConvertToColumnType(value, Rows().GetFields()[Rows().FieldIndex(name)].type);
    AppendSqlItem(m_strInsertFields, SqlName(name));
    // A parameter that is NULL has no type, and SQL Server would not take it for a binary column.
    AppendSqlItem(m_strInsertValues, converted.IsNullOrEmpty() ? u"NULL" : u"?");
    // Parameters match the question marks by position, so a NULL must not be pushed: 5, NULL, 7
    // gives ?, NULL, ? and two parameters.
    if (!converted.IsNullOrEmpty())
        m_insertParameters.push_back(std::move(converted));
}

void CADORecordset::ADODeleteDirect(const ConnectionPtr& connection)
{
    // With an empty filter every row of the table goes. Text given to ADOFilter plays no part
    // here.
    CString statement = Formatted(u"DELETE FROM %s", GetDefaultSQL());
    if (!GetFilter().IsEmpty())
        statement.AppendFormat(u" WHERE (%s)", GetFilter());
    Opened(connection).Execute(statement);
}

}  // namespace velto
