/*
 * Registers each CRuntimeClass by name as it is constructed, so that a stored name can be turned
 * back into a class and, through its factory, a new object.
 */
#include "platform/object.h"

#include <cassert>
#include <unordered_map>

namespace velto {
namespace {

/// Filled while the library and its host are being loaded, and only read afterwards.
std::unordered_map<std::string_view, const CRuntimeClass*>& ClassesByName()
{
    // Built on the first call, so registration works whatever order the source files are
    // initialized in.
    static std::unordered_map<std::string_view, const CRuntimeClass*> classes;
    return classes;
}

}  // namespace

const CRuntimeClass CObject::kRuntimeClass("CObject", nullptr, nullptr);

CRuntimeClass::CRuntimeClass(std::string_view name, const CRuntimeClass* base, Factory factory)
    : m_name(name), m_base(base), m_factory(factory)
{
    // The first class keeps a name used twice. The insertion stays outside the assert, which
    // NDEBUG removes.
    [[maybe_unused]] const bool isNewName = ClassesByName().emplace(name, this).second;
    assert(isNewName);
}

const CRuntimeClass* CRuntimeClass::FromName(std::string_view name)
{
    const auto found = ClassesByName().find(name);
    return found == ClassesByName().end() ? nullptr : found->second;
}

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    return this == base || (m_base && m_base->IsDerivedFrom(base));
}

std::unique_ptr<CObject> CRuntimeClass::CreateObject() const
{
    return m_factory ? m_factory() : nullptr;
}

}  // namespace velto
