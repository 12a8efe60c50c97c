/*
 * Keeps the meanings of one word as a chain of shared, constant nodes. Adding a meaning copies the
 * nodes before the insertion point and shares the rest, so other keywords on the old chain notice
 * nothing. Stepping to the next meaning overwrites the keyword with its homonym, so a caller that
 * wants to return must keep the first one.
 */
#include "script/keyword.h"

#include <utility>

#include "platform/numbers.h"

namespace velto {

CKeyword::CKeyword(TokenType type, KeywordValue value, ObjectType target, CString prototype, ObjectType returnType,
                   RunFunction run)
    : m_type(type), m_run(run), m_target(target), m_returnType(returnType), m_prototype(std::move(prototype))
{
    SetValue(value);
}

void CKeyword::SetValue(KeywordValue value)
{
    m_value = value.number;
    m_id = TruncateTo<int16_t>(value.number);
}

void CKeyword::AddHomonym(const CKeyword& keyword)
{
    const bool goesNext =
        !m_homonym || (keyword.m_target != ObjectType::Generic && m_homonym->m_target == ObjectType::Generic);
    auto next = std::make_shared<CKeyword>(goesNext ? keyword : *m_homonym);
    if (!goesNext)
        next->AddHomonym(keyword);
    else if (m_homonym)
        next->m_homonym = m_homonym;
    m_homonym = std::move(next);
}

void CKeyword::ApplyHomonym()
{
    // The copy keeps the homonym alive while its owner is overwritten.
    if (const std::shared_ptr<const CKeyword> next = m_homonym)
        *this = *next;
}

uint32_t CKeyword::CalculateMemoryUsage(bool embedded) const
{
    constexpr uint32_t kEntrySize = 56;
    // An embedded keyword with two homonyms gives 0 + 56 + 56 = 112.
    return (embedded ? 0 : kEntrySize) + (m_homonym ? m_homonym->CalculateMemoryUsage(false) : 0);
}

}  // namespace velto
