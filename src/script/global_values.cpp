#include "script/global_values.h"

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
    for (size_t index = 0; index < count; ++index)
        slots[index] = &values[index];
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
    Dereference();
    for (size_t index = 0; index < slots.size(); ++index)
        values[index].Recycle();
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
