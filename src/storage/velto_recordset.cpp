/*
 * Reads named fields as numbers or text whatever type the column returns, and keeps the edit mode
 * of an ADO recordset in step with its calls.
 */
#include "storage/velto_recordset.h"

#include "foundation/static_tools.h"
#include "platform/database/sql_lexer.h"
#include "platform/numbers.h"

namespace velto {

double CVeltoRecordset::NumberOr(const COleVariant& value, double fallback)
{
    switch (value.GetType()) {
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8: return value.GetDouble();
    // Narrowing to one byte turns a true stored as -1 into 255; false stays 0.
    case VT_BOOL: return static_cast<uint8_t>(value.GetInteger());
    default: return fallback;
    }
}

int32_t CVeltoRecordset::GetFieldValueLong(const CString& field, int32_t fallback)
{
    return TruncateTo(GetFieldValueDouble(field, fallback));
}

CString CVeltoRecordset::GetFieldValueString(const CString& field)
{
    return CStaticTools::VariantToString(GetFieldValue(field), true);
}

CString CVeltoRecordsetADO::GetDefaultSQL()
{
    return SqlName(m_tableName);
}

void CVeltoRecordsetADO::AddNew()
{
    ADOAddNew();
    m_editMode = EditMode::Adding;
}

void CVeltoRecordsetADO::Edit()
{
    ADOEdit();
    m_editMode = EditMode::Editing;
}

// The mode is reset after ADOUpdate returns, so an update that throws leaves it at Editing or
// Adding.
void CVeltoRecordsetADO::Update()
{
    ADOUpdate();
    m_editMode = EditMode::None;
}

}  // namespace velto
