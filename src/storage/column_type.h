#pragma once

#include "platform/database/schema.h"

namespace velto {

/// The type codes by which the stores ask for columns. Any other code means Long.
enum class ColumnType : int16_t {
    Other = 0,
    Boolean = 1,
    Integer = 3,  ///< 16 bits.
    Long = 4,
    Double = 7,
    Date = 8,
    Bytes = 9,  ///< Only reported, for both binary types.
    Text = 10,
    LongBinary = 11,
    Memo = 12,
    Guid = 15,
    Binary = 17,  ///< Of any length when the size is below 1.
};

/// `access` says that the database is a questionnaire file.
DataType ToDataType(ColumnType type, bool access);
/// The code that is reported for an existing column: Integer, Long, Double, Memo, Bytes or Other.
ColumnType ReportedColumnType(DataType type);

/// The text as a text column of that size takes it: its first units, and fewer than the size when the last of them
/// would begin a surrogate pair.
CString FittedToColumn(const CString& text, int32_t size);

/// A column as the stores create it: nullable, unless it is an auto-number or a Boolean of a questionnaire file.
ColumnDefinition StoreColumn(CString name, DataType type, int32_t size, bool autoNumber, bool access);

}  // namespace velto
