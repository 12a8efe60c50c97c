#pragma once

#include <optional>
#include <string_view>

#include "script/token_run_value.h"

// Reading the wizard's JSON, in which anything may be absent or of another type than expected.

namespace velto {

/// None when the text is not a JSON object or array.
inline std::optional<CTokenRunValue> ParsedJson(const CString& text)
{
    CTokenRunValue value;
    if (int errorPosition = 0; !value.ParseJSON(text, errorPosition))
        return std::nullopt;
    return value;
}

/// Empty for null.
inline CString JsonText(const CTokenRunValue* value)
{
    return value ? value->GetValueAsString(0) : CString();
}

/// Empty for null and for what is not an array.
inline CTokenRunValue::ValueList JsonElements(const CTokenRunValue* array)
{
    CTokenRunValue::ValueList elements;
    if (array)
        array->GetAllValues(elements);
    return elements;
}

}  // namespace velto
