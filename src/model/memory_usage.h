#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "foundation/static_tools.h"

namespace velto {

/// An estimate of the bytes of `record`, unless its container counts them, and of what its `members` hold on the heap.
template <class Record, class... Members>
uint32_t EstimateMemory(const Record& record, bool withoutSelf, const Members&... members)
{
    const auto held = []<class Member>(const Member& member) {
        if constexpr (std::is_same_v<Member, std::vector<int32_t>>)
            return static_cast<uint32_t>(member.capacity() * sizeof(int32_t));
        else
            return CStaticTools::CalculateMemoryUsage(member, true);
    };
    return ((withoutSelf ? 0 : static_cast<uint32_t>(sizeof record)) + ... + held(members));
}

}  // namespace velto
