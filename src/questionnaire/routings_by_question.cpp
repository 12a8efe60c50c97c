#include "questionnaire/routings_by_question.h"

#include <algorithm>

namespace velto {

void CRoutingsByQuestion::Assign(std::vector<Filed> filed)
{
    std::ranges::stable_sort(filed, {}, &Filed::first);
    m_filed = std::move(filed);
    IndexSpans();
}

void CRoutingsByQuestion::AppendTo(int32_t startQuestionId, std::vector<const CFiltre*>& routings) const
{
    const Span* span = m_spans.Find(startQuestionId);
    if (!span)
        return;
    const auto first = m_filed.begin() + span->first;
    std::transform(first, first + span->count, std::back_inserter(routings),
                   [](const Filed& filed) { return filed.second; });
}

void CRoutingsByQuestion::Clear()
{
    m_filed.clear();
    m_spans.Clear();
}

void CRoutingsByQuestion::IndexSpans()
{
    m_spans.Clear();
    for (size_t first = 0; first < m_filed.size();) {
        size_t end = first + 1;
        while (end < m_filed.size() && m_filed[end].first == m_filed[first].first)
            ++end;
        m_spans.Emplace(m_filed[first].first, {static_cast<uint32_t>(first), static_cast<uint32_t>(end - first)});
        first = end;
    }
}

}  // namespace velto
