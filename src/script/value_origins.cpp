// The origins of the units of a value's texts: outside text, and the author's.

#include <algorithm>
#include <utility>

#include "script/nesting_guard.h"
#include "script/token_run_value.h"

namespace velto {

// The overload without origins runs first, and the origins are then fitted to the length of m_text
// as stored, since `text` has been moved from by then. Settle comes last, as it does after each
// direct change to m_origins in these methods.
void CTokenRunValue::SetValue(CString text, TextOrigins origins)
{
    SetValue(std::move(text));
    m_origins = FitOrigins(std::move(origins), m_text.GetLength());
    Settle();
}

void CTokenRunValue::SetOutsideText(std::u16string_view text, TextOrigin origin)
{
    SetText(text);
    // An empty m_origins stands for a text that is the author's throughout, so TextOrigin::Author
    // needs no entries.
    if (origin != TextOrigin::Author && !text.empty()) {
        m_origins.assign(text.size(), origin);
        Settle();
    }
}

void CTokenRunValue::SetRunStringValue(std::u16string_view text, TextOrigins origins)
{
    SetRunStringValue(text);
    m_origins = FitOrigins(std::move(origins), m_text.GetLength());
    Settle();
}

bool CTokenRunValue::ChildrenHoldOutsideText() const
{
    const NestingGuard nesting;
    // What lies too deep to be looked at is taken as outside text, which errs on the safe side.
    if (nesting.IsTooDeep())
        return true;
    for (const Element& element : m_elements) {
        if (element.value->HoldsOutsideText())
            return true;
    }
    if (m_members) {
        // The mere presence of an entry counts, whatever origins it lists, so one kept for a key
        // of the author's alone would make the whole value count as holding outside text.
        if (!m_members->keyOrigins.empty())
            return true;
        for (const auto& [key, member] : *m_members) {
            if (member->HoldsOutsideText())
                return true;
        }
    }
    return false;
}

bool CTokenRunValue::HoldsPipedText() const
{
    const auto isPiped = [](const TextOrigins& origins) {
        return std::ranges::find(origins, TextOrigin::OutsidePiped) != origins.end();
    };
    if (isPiped(m_origins))
        return true;
    // A value without children is answered before a nesting level is taken, so only one with
    // children can meet the depth limit and its cautious true.
    if (!HasChildren())
        return false;
    const NestingGuard nesting;
    if (nesting.IsTooDeep())
        return true;
    for (const Element& element : m_elements) {
        if (element.value->HoldsPipedText())
            return true;
    }
    if (m_members) {
        for (const auto& [key, origins] : m_members->keyOrigins) {
            if (isPiped(origins))
                return true;
        }
        for (const auto& [key, member] : *m_members) {
            if (member->HoldsPipedText())
                return true;
        }
    }
    return false;
}

void CTokenRunValue::MarkAllOutside(TextOrigin origin)
{
    // Only units still marked as the author's change; a unit that already has an outside origin
    // keeps it. A text of three units without origins gets three entries.
    const auto mark = [origin](TextOrigins& origins, int length) {
        if (origins.empty())
            origins.assign(static_cast<size_t>(length), origin);
        else
            std::ranges::replace(origins, TextOrigin::Author, origin);
    };
    if (ShowsOwnText() && !m_text.IsEmpty()) {
        mark(m_origins, m_text.GetLength());
        Settle();
    }
    if (!HasChildren())
        return;
    const NestingGuard nesting;
    // Texts below this depth would keep counting as the author's, so the value becomes an error
    // rather than staying partly marked.
    if (nesting.IsTooDeep())
        return SetRunError();
    for (const Element& element : m_elements)
        element.value->MarkAllOutside(origin);
    if (m_members) {
        for (const auto& [key, member] : *m_members) {
            if (!key.IsEmpty()) {
                TextOrigins origins = GetKeyOrigins(key);
                mark(origins, key.GetLength());
                // This runs while the loop walks m_members, so SetKeyOrigins must not add or
                // remove members.
                SetKeyOrigins(key, std::move(origins));
            }
            member->MarkAllOutside(origin);
        }
    }
}

void CTokenRunValue::SetValue(const CStringArray& texts, TextOrigin origin)
{
    SetValue(texts);
    if (origin == TextOrigin::Author)
        return;
    for (const Element& element : m_elements) {
        CTokenRunValue& text = *element.value;
        if (!text.m_text.IsEmpty()) {
            text.m_origins.assign(static_cast<size_t>(text.m_text.GetLength()), origin);
            text.Settle();
        }
    }
}

}  // namespace velto
