#pragma once

#include <map>
#include <string_view>

#include "platform/string.h"

namespace velto {

/// A table keyed by names of the language, which ignore case.
template <class T>
using NameMap = std::map<CString, T, LessNoCase>;

/// The value stored under the name, or null.
template <class T>
const T* FindByName(const NameMap<T>& map, std::u16string_view name)
{
    const auto found = map.find(name);
    return found == map.end() ? nullptr : &found->second;
}

}  // namespace velto
