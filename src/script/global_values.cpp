#include "script/global_values.h"

#include <span>

namespace velto {

void CPrecompiledScript::CGlobalValues::Allocate(const CPrecompiledScript& compiled)
{
    ClearValues();
    const size_t count = compiled.GetTokens().size();
    if (values.size() < count) {
        values.resize(count);
        links.resize(count);
    }
    slots.resize(count);
    CTokenRunValue* value = values.data();
    for (CTokenRunValue*& slot : slots)
        slot = value++;
    script = &compiled;
}

void CPrecompiledScript::CGlobalValues::Dereference()
{
    for (size_t index = 0; index < slots.size(); ++index) {
        slots[index] = &values[index];
        links[index] = Link();
    }
}

void CPrecompiledScript::CGlobalValues::ClearValues()
{
    // The slots are dropped, so they need not point back. The links go first: one may hold a reference to a value of
    // this record, which must be the value's only reference again before that value is recycled.
    const std::span<Link> used(links.data(), slots.size());
    for (Link& link : used)
        link = Link();
    for (CTokenRunValue& value : std::span(values.data(), slots.size()))
        value.Recycle();
    slots.clear();
    script = nullptr;
}

void CPrecompiledScript::CGlobalValues::Release()
{
    ClearValues();
    modules.clear();
}

void CPrecompiledScript::CGlobalValues::Repoint(int index, CTokenRunValue* value, bool hold)
{
    if (hold)
        value->IncrementReference();
    slots[index] = value;
    links[index].held.reset(hold ? value : nullptr);
}

}  // namespace velto
