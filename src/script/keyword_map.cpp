/*
 * Fills keyword tables and creates a dialect's shared table on demand: Build runs the dialect's
 * builder on a fresh table under the lock, then publishes the pointer for readers that take no
 * lock.
 */
#include "script/keyword_map.h"

#include <mutex>
#include <utility>

namespace velto {
namespace {

// Recursive, because a dialect builds its table from that of the dialect which it extends.
std::recursive_mutex keywordTableLock;

}  // namespace

void CKeywordMap::AddKeyword(const CString& name, const CKeyword& keyword)
{
    // An existing entry is left as it is by try_emplace, so the first registration stays the head
    // of the chain.
    const auto [entry, added] = m_entries.try_emplace(name, keyword);
    if (!added)
        entry->second.AddHomonym(keyword);
}

void CKeywordMap::AddKeywords(std::span<const KeywordRow> rows)
{
    for (const KeywordRow& row : rows) {
        CString prototype;
        for (const ParameterCode code : row.parameters) {
            if (code != ParameterCode::None)
                prototype += static_cast<char16_t>(code);
        }
        AddKeyword(row.name, CKeyword(row.type, row.id, row.target, std::move(prototype), row.result, row.run));
    }
}

const CKeywordMap& CSharedKeywordMap::Build()
{
    const std::lock_guard lock(keywordTableLock);
    if (!m_map) {
        auto map = std::make_unique<CKeywordMap>();
        m_build(*map);
        m_map = std::move(map);
        m_published.store(m_map.get(), std::memory_order_release);
    }
    return *m_map;
}

void CSharedKeywordMap::Free()
{
    // Withdrawn before the table is destroyed, so that a later Get goes to Build and not to a
    // dangling pointer.
    m_published.store(nullptr, std::memory_order_release);
    m_map.reset();
}

}  // namespace velto
