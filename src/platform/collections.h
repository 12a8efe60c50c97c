#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#include "platform/exception.h"
#include "platform/string.h"

namespace velto {

using CStringArray = std::vector<CString>;
using CDWordArray = std::vector<uint32_t>;
using CWordArray = std::vector<uint16_t>;
using CByteArray = std::vector<uint8_t>;

/// The number of items, as the int in which indexes are kept.
template <class Items>
constexpr int CountOf(const Items& items) noexcept
{
    return static_cast<int>(std::size(items));
}

/// False for a negative index too.
template <class Items, std::integral Index>
constexpr bool IsValidIndex(const Items& items, Index index) noexcept
{
    return static_cast<size_t>(index) < std::size(items);
}

/// The item at `index`. Throws CInvalidArgException when there is none.
template <class Items, std::integral Index>
constexpr decltype(auto) At(Items&& items, Index index)
{
    if (!IsValidIndex(items, index))
        ThrowInvalidArgument();
    return items[static_cast<size_t>(index)];
}

/// The index of the first item equal to `value`, or -1.
template <class Items, class Value>
constexpr int IndexOf(const Items& items, const Value& value)
{
    int index = 0;
    for (const auto& item : items) {
        if (item == value)
            return index;
        ++index;
    }
    return -1;
}

/// Inserts before `index`; an index past the end first grows the vector with default items.
/// Throws CInvalidArgException for a negative index.
template <class Item, class Value>
void InsertAt(std::vector<Item>& items, int index, Value&& value)
{
    if (index < 0)
        ThrowInvalidArgument();
    Item item(std::forward<Value>(value));
    if (index > CountOf(items))
        items.resize(static_cast<size_t>(index));
    items.insert(items.begin() + index, std::move(item));
}

/// Throws CInvalidArgException unless all `count` items exist.
template <class Item>
void RemoveAt(std::vector<Item>& items, int index, int count = 1)
{
    if (index < 0 || count < 0 || count > CountOf(items) - index)
        ThrowInvalidArgument();
    items.erase(items.begin() + index, items.begin() + index + count);
}

}  // namespace velto
