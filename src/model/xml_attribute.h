#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>

#include "foundation/xml_tool.h"

// The attributes of the current element as values, stored codes included.

namespace velto {

template <class T>
T ReadAttribute(const CMarkup& xml, std::u16string_view name, const T& byDefault)
{
    if constexpr (std::is_enum_v<T>) {
        return static_cast<T>(ReadAttribute(xml, name, static_cast<std::underlying_type_t<T>>(byDefault)));
    } else {
        T value{};
        CXMLTool::XMLReadAttrib(xml, name, value, byDefault);
        return value;
    }
}

template <class T>
void WriteAttribute(CMarkup& xml, std::u16string_view name, const T& value)
{
    if constexpr (std::is_enum_v<T>)
        CXMLTool::XMLWriteAttrib(xml, name, static_cast<int32_t>(value));
    else
        CXMLTool::XMLWriteAttrib(xml, name, value);
}

/// Leaves out a value that equals the reader's default.
template <class T>
void WriteAttribute(CMarkup& xml, std::u16string_view name, const T& value, const std::type_identity_t<T>& byDefault)
{
    if constexpr (std::is_enum_v<T>)
        WriteAttribute(xml, name, static_cast<int32_t>(value), static_cast<int32_t>(byDefault));
    else
        CXMLTool::XMLWriteAttribOptional(xml, name, value, byDefault);
}

/// The text of the current element's first child of that name, wherever it stands among the others: a file written by
/// hand need not keep the order of the writer.
inline CString ReadChildText(CMarkup& xml, std::u16string_view name)
{
    CString text;
    xml.ResetChildPos();
    CXMLTool::XMLRead(xml, name, text, CString());
    return text;
}

}  // namespace velto
