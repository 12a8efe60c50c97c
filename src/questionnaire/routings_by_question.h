#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "questionnaire/id_table.h"

namespace velto {

class CFiltre;

/// The routings of each start question, in the order in which they were filed. They all live in one block, so that
/// looking up a question without routings reads about one cache line and a question with routings about two. Not
/// thread-safe for changes; any number of threads may look up at once.
class CRoutingsByQuestion {
public:
    /// A start question id and one of its routings.
    using Filed = std::pair<int32_t, const CFiltre*>;

    /// Files these in place of what was filed; equal start ids keep their order.
    void Assign(std::vector<Filed> filed);
    /// Appends the routings of a start question.
    void AppendTo(int32_t startQuestionId, std::vector<const CFiltre*>& routings) const;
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

    void IndexSpans();

    /// Sorted by start id.
    std::vector<Filed> m_filed;
    CIdTable<Span> m_spans;
};

}  // namespace velto
