#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/collections.h"
#include "platform/ole_variant.h"

namespace velto {

/// The declared type of a column, with the variant type that its values have.
enum class DataType : int32_t {
    Unknown = 0,          ///< A computed column: its values have whatever type fits them.
    SmallInt = 2,         ///< VT_I2
    Integer = 3,          ///< VT_I4
    Single = 4,           ///< VT_R4
    Double = 5,           ///< VT_R8
    Date = 7,             ///< VT_DATE, to the millisecond. A questionnaire file reports its dates so.
    Boolean = 11,         ///< VT_BOOL; 0 or 1 in SQL.
    BigInt = 20,          ///< VT_I8
    Guid = 72,            ///< VT_BSTR, in upper case between braces.
    TimeStamp = 135,      ///< As Date, in any other database.
    VarChar = 200,        ///< The same as VarWChar: all text is Unicode.
    VarWChar = 202,       ///< VT_BSTR
    LongVarWChar = 203,   ///< VT_BSTR
    VarBinary = 204,      ///< kVariantBytes; of any length when the size is below 1.
    LongVarBinary = 205,  ///< kVariantBytes
};

struct ColumnDefinition {
    CString name;
    DataType type = DataType::Unknown;
    int32_t size = 0;  ///< For VarWChar and VarBinary. Only a server enforces the size of a text.
    bool nullable = true;
    bool autoNumber = false;  ///< It is then the table's primary key, and must be there when the table is created.
};

struct IndexDefinition {
    CString name;  ///< Unique within its table.
    CStringArray columns;
    bool primaryKey = false;
    bool unique = false;  ///< NULLs count as equal.
    bool clustered = false;
};

struct TableSchema {
    std::vector<ColumnDefinition> columns;
    /// What tells one row from the others and orders them: the primary key, else a hidden number that follows the
    /// order of insertion, else nothing.
    CStringArray key;
    bool isKeyHidden = false;
};

using Row = std::vector<COleVariant>;

/// As many rows as a result has.
constexpr size_t kEveryRow = std::numeric_limits<size_t>::max();

/// What a statement gave back.
struct ResultSet {
    std::vector<ColumnDefinition> columns;
    std::vector<Row> rows;
    int64_t affectedRows = 0;
};

/// The index of the column of that name, in any letter case, or -1.
int FindColumn(const std::vector<ColumnDefinition>& columns, std::u16string_view name);

/// The value as a column of that type holds it; an empty value becomes NULL. Throws the TypeMismatch error.
COleVariant ConvertToColumnType(const COleVariant& value, DataType type);

/// "2021-07-01 10:00:00.000". Throws the TypeMismatch error outside the years 100 to 9999.
CString SqlDateText(DATE date);

}  // namespace velto
