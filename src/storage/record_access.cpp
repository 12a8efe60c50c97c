/*
 * Opens, filters, searches and adds rows of the response tables through ADO record sets. A record
 * set is made with just a table name; it gets its rows when OpenOn sets a filter and opens it.
 * Record sets are passed around as CVeltoRecordset, and Own turns them back into the ADO class.
 */
#include "platform/database/sql_dialect.h"
#include "storage/db_structure_ado.h"

namespace velto {
namespace {

// No row meets this condition, so a table can be opened without any of its rows.
constexpr std::u16string_view kNoRows = u"(1=0)";

CVeltoRecordsetADO& Own(CVeltoRecordset& recordset)
{
    // The cast gives null for a record set of another class.
    auto* own = dynamic_cast<CVeltoRecordsetADO*>(&recordset);
    return Opened(own);
}

std::unique_ptr<CVeltoRecordsetADO> RecordsetOn(const CString& table)
{
    auto recordset = std::make_unique<CVeltoRecordsetADO>();
    recordset->SetTableName(table);
    return recordset;
}

CString KeyCondition(const CString& keyName, int32_t key)
{
    return Formatted(u"(%s = %d)", keyName, key);
}

void OpenOn(CVeltoRecordset& recordset, const ConnectionPtr& connection, const CString& filter,
            LockType lock = LockType::Optimistic)
{
    Own(recordset).SetFilter(filter);
    Own(recordset).ADOOpen(connection, lock);
}

}  // namespace

CDBStructureAdo::Recordsets CDBStructureAdo::NewVeltoRecordsets(int count)
{
    Recordsets recordsets;
    // Tables count from 1 and the list from 0, so table 1 lies at index 0.
    for (int table = 1; table <= count; ++table)
        recordsets.push_back(RecordsetOn(GetResponseTableName(table)));
    return recordsets;
}

CVeltoRecordset& CDBStructureAdo::GetVeltoRecordset(int index, const Recordsets& recordsets)
{
    return *At(recordsets, index);
}

std::unique_ptr<CVeltoRecordset> CDBStructureAdo::OpenVeltoRecordset(int table, int32_t key)
{
    // The record set is given back with its filter set but not yet opened. A key below 1 leaves it
    // without a filter.
    auto recordset = RecordsetOn(GetResponseTableName(table));
    if (key >= 1)
        recordset->SetFilter(Formatted(u"[%s]=%ld", GetKeyName(1), key));
    return recordset;
}

void CDBStructureAdo::OpenMainVeltoRecordset(CVeltoRecordset& mainTable, int32_t key)
{
    OpenOn(mainTable, m_connection, key >= 1 ? KeyCondition(GetKeyName(1), key) : CString(kNoRows));
}

void CDBStructureAdo::OpenOtherVeltoRecordsets(int count, const Recordsets& recordsets, int32_t key)
{
    // Index 0 is the main table, which OpenMainVeltoRecordset opens. With a count of 3 this opens
    // indexes 1 and 2, thus tables 2 and 3.
    for (int index = 1; index < count; ++index)
        OpenOn(GetVeltoRecordset(index, recordsets), m_connection, KeyCondition(GetKeyName(1), key));
}

void CDBStructureAdo::RemoveFilter(CVeltoRecordset& recordset)
{
    // The old filter gives way to one that selects nothing, not to the whole table.
    OpenOn(recordset, m_connection, kNoRows);
}

bool CDBStructureAdo::FindRecord(CVeltoRecordset& recordset, const CDWordArray& keys, bool readOnly)
{
    CString filter;
    // Keys go by position: 7 and 2 ask for a first key of 7 and a second key of 2.
    for (int i = 0; i < CountOf(keys); ++i)
        AppendSqlItem(filter, KeyCondition(GetKeyName(i + 1), static_cast<int32_t>(keys[i])), u" And ");

    CVeltoRecordsetADO& rows = Own(recordset);
    // A record set that is open, not being edited and has the same filter is used as it stands,
    // with the lock it has. So readOnly counts only when it is opened again.
    if (!rows.IsOpen() || rows.GetEditMode() != EditMode::None || rows.GetFilter() != filter)
        OpenOn(rows, m_connection, filter, readOnly ? LockType::ReadOnly : LockType::Optimistic);
    return !rows.IsEOF();
}

int32_t CDBStructureAdo::AddNewRecord(CVeltoRecordset& mainTable, int32_t key)
{
    if (m_isAccess)
        return CDBStructureVirtual::AddNewRecord(mainTable, key);

    const CSqlDialect& dialect = Connection().GetDialect();
    // Without a key of its own the row is numbered by the database. NewKey also gets the means to
    // delete a row that was added under a key.
    if (key < 1)
        key = NewKey(
            [&] { return dialect.InsertAutoNumbered(Connection(), GetResponseTableName(1), GetKeyName(1), {}, {}); },
            [&](int32_t taken) { DeleteMainRow(taken); });
    else
        dialect.InsertWithKey(Connection(), GetResponseTableName(1), GetKeyName(1), key, {}, {});
    // The row is in the table by now. It is opened again and put in edit mode, so that the caller
    // can fill it and save it with an update.
    OpenMainVeltoRecordset(mainTable, key);
    mainTable.Edit();
    return key;
}

void CDBStructureAdo::DeleteMainRow(int32_t key)
{
    Connection().Execute(Formatted(u"DELETE FROM [%s] WHERE [%s]=%ld", GetResponseTableName(1), GetKeyName(1), key));
}

// On every engine a record set stands on the row that it added, which holds its key.
void CDBStructureAdo::RepositionToGetNewKey(CVeltoRecordset& /*mainTable*/) {}

std::optional<bool> CDBStructureAdo::LookForData()
{
    // Stays empty if the query fails, which tells a failure from a table without rows.
    std::optional<bool> found;
    Attempt({u"CDBStructureAdo::IsDataInFile"}, [&] {
        const CString query = Connection().GetDialect().SelectFirst(GetKeyName(1), SqlName(GetResponseTableName(1)));
        found = !Connection().Execute(query).rows.empty();
    });
    return found;
}

}  // namespace velto
