#include "storage/db_structure_ado.h"

namespace velto {
namespace {

bool BoolOr(const COleVariant& value, bool fallback)
{
    return value.GetType() == VT_BOOL ? value.GetBool() : fallback;
}

int32_t LongOr(const COleVariant& value, int32_t fallback)
{
    return value.GetType() == VT_I2 || value.GetType() == VT_I4 ? static_cast<int32_t>(value.GetInteger()) : fallback;
}

CString TextOf(const COleVariant& value)
{
    return value.GetType() == VT_BSTR ? value.GetText() : CString();
}

}  // namespace

bool CDBStructureAdo::GetFieldValueAsBool(const CRowset& rows, std::u16string_view field)
{
    return BoolOr(rows.GetValue(field), false);
}

int32_t CDBStructureAdo::GetFieldValueAsLong(const CRowset& rows, std::u16string_view field)
{
    return LongOr(rows.GetValue(field), 0);
}

int32_t CDBStructureAdo::GetFieldValueAsLongOrNULL(const CRowset& rows, std::u16string_view field, int32_t valueForNull)
{
    const COleVariant& value = rows.GetValue(field);
    return value.GetType() == VT_NULL ? valueForNull : LongOr(value, 0);
}

CString CDBStructureAdo::GetFieldValueAsString(const CRowset& rows, std::u16string_view field)
{
    return TextOf(rows.GetValue(field));
}

bool CDBStructureAdo::GetFieldValueBool(const CRowset& rows, int index, bool fallback)
{
    return BoolOr(rows.GetValue(index), fallback);
}

COleDateTime CDBStructureAdo::GetFieldValueDateTime(const CRowset& rows, int index)
{
    const COleVariant& value = rows.GetValue(index);
    return value.GetType() == VT_DATE || value.IsNullOrEmpty() ? value.GetDate() : COleDateTime();
}

double CDBStructureAdo::GetFieldValueDouble(const CRowset& rows, int index, double fallback)
{
    return CVeltoRecordset::NumberOr(rows.GetValue(index), fallback);
}

int32_t CDBStructureAdo::GetFieldValueLong(const CRowset& rows, int index, int32_t fallback)
{
    return LongOr(rows.GetValue(index), fallback);
}

CString CDBStructureAdo::GetFieldValueString(const CRowset& rows, int index)
{
    return TextOf(rows.GetValue(index));
}

bool CDBStructureAdo::GetFieldValueBool(CVeltoRecordsetADO& recordset, const CString& field, bool fallback)
{
    return BoolOr(recordset.GetFieldValue(field), fallback);
}

double CDBStructureAdo::GetFieldValueDouble(CVeltoRecordsetADO& recordset, const CString& field, double fallback)
{
    return recordset.GetFieldValueDouble(field, fallback);
}

int32_t CDBStructureAdo::GetFieldValueLong(CVeltoRecordsetADO& recordset, const CString& field, int32_t fallback)
{
    return LongOr(recordset.GetFieldValue(field), fallback);
}

void CDBStructureAdo::GetFieldValueString(CVeltoRecordsetADO& recordset, const CString& field, CString& text)
{
    text = recordset.GetFieldValueString(field);
}

}  // namespace velto
