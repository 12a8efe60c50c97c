#include "script/global_values.h"

#include <algorithm>
#include <span>

namespace velto {

[[gnu::hot]] void CPrecompiledScript::CGlobalValues::Allocate(const CPrecompiledScript& compiled)
{
    ClearValues();
    const size_t count = compiled.GetTokens().size();
    if (values.size() < count) {
        // Growing moves the values, so no slot may be left pointing at them, even when an allocation fails. The links
        // grow first, so that there is always one for each value.
        slots.clear();
        links.resize(count);
        values.resize(count);
    }
    // A released record keeps its slots pointing at its own values, so the next run of the same size finds them set.
    const size_t pointed = std::min(slots.size(), count);
    slots.resize(count);
    for (size_t index = pointed; index < count; ++index)
        slots.data()[index] = values.data() + index;
    script = &compiled;
}

void CPrecompiledScript::CGlobalValues::Dereference()
{
    for (size_t index = 0; index < slots.size(); ++index) {
        slots[index] = &values[index];
        links[index] = Link();
    }
}

[[gnu::hot]] void CPrecompiledScript::CGlobalValues::ClearValues()
{
    // Without a script the values are clear already.
    if (!script)
        return;
    // The links go first: one may hold a reference to a value of this record, which must be the value's only
    // reference again before that value is recycled.
    const size_t used = std::min(slots.size(), values.size());
    if (m_linksChanged) {
        for (Link& link : std::span(links.data(), used))
            link = Link();
        m_linksChanged = false;
    }
    CTokenRunValue* value = values.data();
    for (CTokenRunValue*& slot : std::span(slots.data(), used)) {
        value->Recycle();
        slot = value++;
    }
    slots.resize(used);
    script = nullptr;
}

[[gnu::hot]] void CPrecompiledScript::CGlobalValues::Release()
{
    ClearValues();
    modules.clear();
}

void CPrecompiledScript::CGlobalValues::Repoint(int index, CTokenRunValue* value, bool hold)
{
    if (hold)
        value->IncrementReference();
    m_linksChanged = true;
    slots[index] = value;
    links[index].held.reset(hold ? value : nullptr);
}

}  // namespace velto
