#pragma once

#include <span>

#include "platform/ole_variant.h"
#include "storage/column_type.h"

namespace velto {

class CMasqueSaisie;

/// The file-structure version with which a fixed field came.
enum class FieldGroup : int { Base = 0, V502 = 502, V503 = 503, V504 = 504, V506 = 506 };

/// A fixed field of the main response table, which has one row for each interview.
struct MainField {
    std::u16string_view name;
    FieldGroup group;
    ColumnType type;
    int32_t size = 0;
    /// These two are null where the interview alone does not tell. An empty variant leaves the field as it is.
    COleVariant (*get)(const CMasqueSaisie& interview) = nullptr;
    void (*set)(CMasqueSaisie& interview, const COleVariant& value) = nullptr;
};

/// In the order of their creation, after the key.
std::span<const MainField> MainFields();

/// The names that hosts are told for the main table of a file version, without the key.
CStringArray ListedMainFields(int version, bool serverLayout);

/// A value that is no date and cannot be taken for one, NULL included, gives an invalid date.
COleDateTime StoredDate(const COleVariant& value);

}  // namespace velto
