#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/collections.h"

// What the questionnaire's lists have in common.

namespace velto {

/// Raises a highest id by one and gives it. A stored counter may be at the limit, where it wraps.
inline int32_t NextId(int32_t& highest)
{
    highest = static_cast<int32_t>(static_cast<uint32_t>(highest) + 1);
    return highest;
}

inline void RaiseTo(int32_t& highest, int32_t id)
{
    highest = std::max(highest, id);
}

/// The id that an object keeps or, below 1, is given. The highest id follows.
inline int32_t ClaimId(int32_t& highest, int32_t id)
{
    if (id < 1)
        return NextId(highest);
    RaiseTo(highest, id);
    return id;
}

/// Gives the index of the new item.
template <class Item>
int AppendTo(std::vector<Item>& items, Item item)
{
    items.push_back(std::move(item));
    return CountOf(items) - 1;
}

template <class Item>
Item TakeFrom(std::vector<Item>& items, int index)
{
    Item item = std::move(At(items, index));
    RemoveAt(items, index);
    return item;
}

/// The first object of a list of pointers that matches. A miss leaves `index` at the size of the list.
template <class List, class Matches>
bool FindFirst(const List& list, int& index, Matches matches)
{
    const auto found = std::find_if(list.begin(), list.end(), [&](const auto& item) { return matches(*item); });
    index = static_cast<int>(found - list.begin());
    return found != list.end();
}

/// Hands out a position that an index gave, -1 for a miss, as FindFirst does.
template <class List>
bool ReportPosition(const List& list, int position, int& index)
{
    index = position >= 0 ? position : CountOf(list);
    return position >= 0;
}

/// Hands out the object at such a position. A miss leaves the pointer untouched.
template <class List, class Object>
bool ReportObject(const List& list, int position, Object*& object)
{
    if (!IsValidIndex(list, position))
        return false;
    object = list[static_cast<size_t>(position)].get();
    return true;
}

}  // namespace velto
