/*
 * Keeps the routings sorted by start question in one array and finds them by two indexes: a table
 * from question id to a span, and a slot per list item that holds just the start of its run. Both
 * hold positions in the array, so IndexSpans must run again after a change to it.
 */
#include "questionnaire/routings_by_question.h"

#include <algorithm>

namespace velto {

void CRoutingsByQuestion::Assign(std::vector<Filed> filed, std::vector<int32_t> itemIds)
{
    std::ranges::stable_sort(filed, {}, &Filed::first);
    m_filed = std::move(filed);
    m_items.clear();
    m_items.reserve(itemIds.size());
    for (const int32_t id : itemIds)
        m_items.push_back({id, ItemSlot::kNone});
    IndexSpans();
}

void CRoutingsByQuestion::AppendTo(int32_t startQuestionId, std::vector<const CFiltre*>& routings) const
{
    if (const Span* span = m_spans.Find(startQuestionId))
        AppendSpan(span->first, span->count, routings);
}

void CRoutingsByQuestion::AppendToItem(int itemIndex, int32_t startQuestionId,
                                       std::vector<const CFiltre*>& routings) const
{
    // A slot filed under another id says nothing about this question, so the table is asked
    // instead.
    if (itemIndex < 0 || static_cast<size_t>(itemIndex) >= m_items.size() ||
        m_items[static_cast<size_t>(itemIndex)].id != startQuestionId) {
        AppendTo(startQuestionId, routings);
        return;
    }
    const uint32_t first = m_items[static_cast<size_t>(itemIndex)].first;
    if (first == ItemSlot::kNone)
        return;
    // The slot has no count, so the run is measured here: with start ids 5, 7, 7, 9 and first 1,
    // end stops at 3 and two routings are appended.
    uint32_t end = first;
    while (end < m_filed.size() && m_filed[end].first == startQuestionId)
        ++end;
    AppendSpan(first, end - first, routings);
}

void CRoutingsByQuestion::AppendSpan(uint32_t first, uint32_t count, std::vector<const CFiltre*>& routings) const
{
    const auto begin = m_filed.begin() + first;
    std::transform(begin, begin + count, std::back_inserter(routings), [](const Filed& filed) { return filed.second; });
}

void CRoutingsByQuestion::Clear()
{
    m_filed.clear();
    m_spans.Clear();
    m_items.clear();
}

void CRoutingsByQuestion::IndexSpans()
{
    m_spans.Clear();
    for (size_t first = 0; first < m_filed.size();) {
        // Relies on equal ids being adjacent: 5, 7, 7, 9 gives the spans {0, 1}, {1, 2} and {3,
        // 1}.
        size_t end = first + 1;
        while (end < m_filed.size() && m_filed[end].first == m_filed[first].first)
            ++end;
        m_spans.Emplace(m_filed[first].first, {static_cast<uint32_t>(first), static_cast<uint32_t>(end - first)});
        first = end;
    }
    for (ItemSlot& item : m_items) {
        const Span* span = m_spans.Find(item.id);
        item.first = span ? span->first : ItemSlot::kNone;
    }
}

}  // namespace velto
