#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace velto {

/// A map from ids to small values that lives in one block. A lookup reads one slot and its neighbours, usually a single
/// cache line, where a node-based map reads a bucket and a node or two elsewhere in the heap. Consecutive ids sit in
/// neighbouring slots, so that a walk through a questionnaire reads few new lines. Open addressing with linear probing;
/// a removal moves the slots after it back, so that no marks of removed ids build up. Not thread-safe for writes.
///
/// The table can also stand for a map whose keys live elsewhere: the id is then the key's hash, which several keys may
/// share, and the forms that take `same` look only at the slots of that id whose value `same` accepts, i.e. whose value
/// leads to the very key. They must be used throughout; the plain forms treat an id as unique.
template <class Value>
class CIdTable {
public:
    int GetCount() const { return m_count; }

    /// Null for an id that is not in the table. The pointer lasts until the next change.
    const Value* Find(int32_t id) const { return Find(id, AnyValue); }
    Value* Find(int32_t id) { return const_cast<Value*>(std::as_const(*this).Find(id)); }
    template <class Same>
    const Value* Find(int32_t id, Same same) const
    {
        if (m_slots.empty())
            return nullptr;
        for (size_t slot = Home(id);; slot = Next(slot)) {
            const Slot& candidate = m_slots[slot];
            if (!candidate.used)
                return nullptr;
            if (candidate.id == id && same(candidate.value))
                return &candidate.value;
        }
    }
    template <class Same>
    Value* Find(int32_t id, Same same)
    {
        return const_cast<Value*>(std::as_const(*this).Find(id, same));
    }

    /// The value of the id, which is `initial` if the id was not there yet.
    Value& Emplace(int32_t id, const Value& initial) { return Emplace(id, initial, AnyValue); }
    template <class Same>
    Value& Emplace(int32_t id, const Value& initial, Same same)
    {
        if (Value* found = Find(id, same))
            return *found;
        // At most half full, so that a probe ends soon and there is always a free slot.
        if (2 * (static_cast<size_t>(m_count) + 1) > m_slots.size())
            Grow();
        size_t slot = Home(id);
        while (m_slots[slot].used)
            slot = Next(slot);
        m_slots[slot] = {id, true, initial};
        ++m_count;
        return m_slots[slot].value;
    }

    void Erase(int32_t id) { Erase(id, AnyValue); }
    template <class Same>
    void Erase(int32_t id, Same same)
    {
        if (m_slots.empty())
            return;
        size_t hole = Home(id);
        for (; m_slots[hole].used; hole = Next(hole)) {
            if (m_slots[hole].id == id && same(m_slots[hole].value))
                break;
        }
        if (!m_slots[hole].used)
            return;
        --m_count;
        // A later slot of the same run moves into the hole unless its home lies after the hole.
        for (size_t slot = Next(hole); m_slots[slot].used; slot = Next(slot)) {
            const size_t fromHome = (slot - Home(m_slots[slot].id)) & Mask();
            const size_t fromHole = (slot - hole) & Mask();
            if (fromHome >= fromHole) {
                m_slots[hole] = m_slots[slot];
                hole = slot;
            }
        }
        m_slots[hole].used = false;
    }

    void Clear()
    {
        m_slots.clear();
        m_count = 0;
    }

private:
    static constexpr size_t kFirstSize = 16;
    /// Ids that differ in their lowest bits only share a group of neighbouring slots; the groups are spread.
    static constexpr int kGroupBits = 3;

    static bool AnyValue(const Value&) { return true; }

    struct Slot {
        int32_t id = 0;
        bool used = false;
        Value value{};
    };

    size_t Mask() const { return m_slots.size() - 1; }
    size_t Next(size_t slot) const { return (slot + 1) & Mask(); }
    size_t Home(int32_t id) const
    {
        const auto bits = static_cast<uint32_t>(id);
        const uint32_t group = (bits >> kGroupBits) * 0x9E3779B1U;
        // The multiplication leaves its best bits at the top; a rotation brings them down to where the mask looks.
        const uint32_t spread = std::rotl(group, 16) << kGroupBits;
        return (spread | (bits & ((1U << kGroupBits) - 1))) & Mask();
    }

    void Grow()
    {
        std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(std::max(kFirstSize, 2 * m_slots.size())));
        for (const Slot& slot : old) {
            if (!slot.used)
                continue;
            size_t free = Home(slot.id);
            while (m_slots[free].used)
                free = Next(free);
            m_slots[free] = slot;
        }
    }

    /// A power of two in size, or empty.
    std::vector<Slot> m_slots;
    int m_count = 0;
};

}  // namespace velto
