/*
 * Translates the stores' type codes to database types and back, and fits texts and column
 * definitions to a column. The two translations are not inverses: a Text column is created as
 * VarWChar but reported as Memo.
 */
#include "storage/column_type.h"

#include "platform/encoding.h"

namespace velto {

CString FittedToColumn(const CString& text, int32_t size)
{
    // A size of zero or less means no limit, so the text passes whole.
    return size <= 0 ? text : LeftWhole(text, size);
}

DataType ToDataType(ColumnType type, bool access)
{
    switch (type) {
    case ColumnType::Boolean: return DataType::Boolean;
    case ColumnType::Integer: return DataType::SmallInt;
    case ColumnType::Double: return DataType::Double;
    case ColumnType::Date: return access ? DataType::Date : DataType::TimeStamp;
    case ColumnType::Text: return DataType::VarWChar;
    case ColumnType::LongBinary: return DataType::LongVarBinary;
    case ColumnType::Memo: return DataType::LongVarWChar;
    case ColumnType::Guid: return DataType::Guid;
    case ColumnType::Binary: return DataType::VarBinary;
    // Long comes here, and so do Bytes and Other, which have no case of their own.
    default: return DataType::Integer;
    }
}

ColumnType ReportedColumnType(DataType type)
{
    switch (type) {
    case DataType::SmallInt: return ColumnType::Integer;
    case DataType::Integer:
    case DataType::BigInt: return ColumnType::Long;
    case DataType::Double: return ColumnType::Double;
    case DataType::VarWChar:
    case DataType::LongVarWChar: return ColumnType::Memo;
    case DataType::VarBinary:
    case DataType::LongVarBinary: return ColumnType::Bytes;
    // Boolean, both date types and Guid are reported as Other.
    default: return ColumnType::Other;
    }
}

ColumnDefinition StoreColumn(CString name, DataType type, int32_t size, bool autoNumber, bool access)
{
    return {std::move(name), type, size, !autoNumber && !(access && type == DataType::Boolean), autoNumber};
}

}  // namespace velto
