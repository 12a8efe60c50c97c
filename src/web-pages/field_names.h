#pragma once

#include <cstdint>

#include "platform/string.h"

namespace velto {

/// The letter with which the name of a form field begins. The entry position follows it.
enum class FieldKind : char16_t {
    Single = u'U',
    Multiple = u'M',
    List = u'L',
    Rank = u'R',
    Numeric = u'C',
    Open = u'S',
    Date = u'D',
    Time = u'T',
    DropDown = u'B',
    SemiOpen = u'O',
    HierarchicalFilter = u'H',  ///< Never read back.
};

/// Stands before the name of the visible check box of an ordered multiple choice. Its hidden twin has the plain name,
/// and the place of the response in the answer as its value.
inline constexpr std::u16string_view kOrderedCheckBoxPrefix = u"chk";

/// The field of a whole entry: "S3".
CString FieldName(FieldKind kind, int entry);
/// The field of one response of an entry: "M3 12".
CString FieldName(FieldKind kind, int entry, int32_t responseCode);

}  // namespace velto
