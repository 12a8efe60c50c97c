#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "questionnaire/id_table.h"

namespace velto {

class CFiltre;

/// The routings of each start question, in the order in which they were filed. They all live in one block, so that
/// looking up a question without routings reads about one cache line and a question with routings about two. Beside
/// it, one small slot for each item of the question list as it was when the routings were filed says where the
/// routings of that item start: an interview that walks the list in order reads these slots one after the other.
/// Not thread-safe for changes; any number of threads may look up at once.
class CRoutingsByQuestion {
public:
    /// A start question id and one of its routings.
    using Filed = std::pair<int32_t, const CFiltre*>;

    /// Files these in place of what was filed; equal start ids keep their order. `itemIds` are the ids of the items of
    /// the question list, in its order.
    void Assign(std::vector<Filed> filed, std::vector<int32_t> itemIds = {});
    /// Appends the routings of a start question.
    void AppendTo(int32_t startQuestionId, std::vector<const CFiltre*>& routings) const;
    /// The same as AppendTo(startQuestionId) for the item at `itemIndex` of the question list. The slot of the item is
    /// used only while it was filed under that id; the list may have changed since.
    void AppendToItem(int itemIndex, int32_t startQuestionId, std::vector<const CFiltre*>& routings) const;
    /// Forgets the routings that `remove` takes.
    template <class Remove>
    void EraseIf(Remove remove)
    {
        if (std::erase_if(m_filed, [&](const Filed& filed) { return remove(filed.second); }) > 0)
            IndexSpans();
    }
    void Clear();

private:
    /// Where the routings of one start question lie in m_filed.
    struct Span {
        uint32_t first = 0;
        uint32_t count = 0;
    };

    /// The start of an item's routings in m_filed, which run on while their start id is the item's.
    struct ItemSlot {
        static constexpr uint32_t kNone = UINT32_MAX;

        int32_t id = 0;
        uint32_t first = kNone;
    };

    void IndexSpans();
    void AppendSpan(uint32_t first, uint32_t count, std::vector<const CFiltre*>& routings) const;

    /// Sorted by start id.
    std::vector<Filed> m_filed;
    CIdTable<Span> m_spans;
    std::vector<ItemSlot> m_items;
};

}  // namespace velto
