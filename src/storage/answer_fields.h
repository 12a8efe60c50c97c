#pragma once

#include <optional>
#include <vector>

#include "storage/column_type.h"

// What a chapter, question or loop (an "element") has in the response tables. Its field 0 holds the seconds spent on
// it, and its value fields are numbered from 1. Those of a closed question, or of a loop whose items are chosen, are
// "slots" that hold one code each.

namespace velto {

class CQuestion;

inline constexpr int kMainTable = 1;
inline constexpr int kTimeField = 0;
/// The time of an element that was skipped.
inline constexpr int32_t kSkippedTime = -1;
/// Files before this version have no times.
inline constexpr int kFirstVersionWithTimes = 311;
/// In the tables of a loop's body: which of the loop's saved iterations a row is, from 1.
inline constexpr std::u16string_view kOrderField = u"Ordre";

/// How the answer to a question is stored.
enum class AnswerForm { None, Codes, Number, Text };
/// None for the question types that are not stored, and for chapters and loops.
AnswerForm AnswerFormOf(const CQuestion& element);
/// A question whose fields are created but never used.
bool HasUnusedFields(const CQuestion& element);
/// A loop whose slots hold the items that were chosen.
bool HasItemSlots(const CQuestion& element);

struct ValueFields {
    int count = 0;
    ColumnType type = ColumnType::Long;
};
/// No value for an element that has not even a time field.
std::optional<ValueFields> ValueFieldsOf(const CQuestion& element);

/// Whether the element is saved and has been given a table.
bool IsPlaced(const CQuestion& element);

/// The tables of an element's value fields. Only a closed question may have more than one.
struct FieldTables {
    explicit FieldTables(const CQuestion& element);
    int TableOf(int field) const { return IsValidIndex(indexes, field) ? tables[indexes[field]] : tables.front(); }

    std::vector<int> tables;   ///< The element's own comes first.
    std::vector<int> indexes;  ///< Into `tables`, by field.
};

}  // namespace velto
