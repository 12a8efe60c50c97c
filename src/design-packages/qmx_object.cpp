#include "design-packages/qmx_object.h"

#include <algorithm>

#include "foundation/static_tools.h"
#include "platform/path.h"
#include "script/precompiled_module.h"

namespace velto {
namespace {

constexpr size_t kCompatibilityParts = 4;

std::vector<int32_t> VersionParts(const CString& version)
{
    std::vector<int32_t> parts;
    CStaticTools::FindTokensLong(version, u'.', parts);
    return parts;
}

}  // namespace

bool CQmxObject::CStringComparePath::operator()(const CString& left, const CString& right) const
{
    return CompareNoCase(WithForwardSlashes(left), WithForwardSlashes(right)) < 0;
}

void CQmxObject::CQmxProperty::AddOption(const CString& name, const CString& value)
{
    m_optionNames.push_back(name);
    m_optionValues.push_back(value);
}

int CQmxObject::CQmxProperty::GetOptionIndex(const CString& value) const
{
    return std::max(IndexOf(m_optionValues, value.IsEmpty() ? m_defaultValue : value), 0);
}

CQmxObject::CQmxObject() = default;

CQmxObject::CQmxObject(const CQmxObject& source)
    : CObjet(source),
      m_info(source.m_info),
      m_properties(source.m_properties),
      m_categories(source.m_categories),
      m_defaultOutput(source.m_defaultOutput),
      m_outputs(source.m_outputs),
      m_files(source.m_files)
{
    CompileModules();
}

CQmxObject::~CQmxObject() = default;

int16_t CQmxObject::CompareVersion(const CQmxObject& other) const
{
    std::vector<int32_t> mine = VersionParts(GetVersion());
    std::vector<int32_t> theirs = VersionParts(other.GetVersion());
    mine.resize(std::max(mine.size(), theirs.size()));
    theirs.resize(mine.size());
    return mine < theirs ? -1 : mine > theirs ? 1 : 0;
}

bool CQmxObject::IsCompatibleWithVeltoVersion(const std::vector<int32_t>& hostVersion) const
{
    std::vector<int32_t> required = VersionParts(GetVeltoCompatibility());
    required.resize(std::min(required.size(), kCompatibilityParts));
    std::vector<int32_t> host = hostVersion;
    host.resize(required.size());
    return required <= host;
}

bool CQmxObject::IsCompatibleWithVeltoVersion(const CString& hostVersion) const
{
    return IsCompatibleWithVeltoVersion(VersionParts(hostVersion));
}

bool CQmxObject::FindProperty(const CString& id, const CQmxProperty*& property) const
{
    const auto found =
        std::ranges::find_if(m_properties, [&](const CQmxProperty& each) { return EqualsNoCase(each.GetID(), id); });
    if (found == m_properties.end())
        return false;
    property = &*found;
    return true;
}

const CQmxObject::CQmxProperty* CQmxObject::FindExactProperty(const CString& id) const
{
    const auto found = std::ranges::find(m_properties, id, &CQmxProperty::GetID);
    return found == m_properties.end() ? nullptr : &*found;
}

bool CQmxObject::FindScriptExtension(const CString& name, const CPrecompiledModule*& module) const
{
    for (const auto& each : m_modules) {
        if (EqualsNoCase(each->GetName(), name)) {
            module = each.get();
            return true;
        }
    }
    return false;
}

int CQmxObject::AddCategory(const CString& id, const CString& name)
{
    CQmxCategory& category = m_categories.emplace_back();
    category.id = id;
    category.name = name;
    return CountOf(m_categories) - 1;
}

CString CQmxObject::GetContentURL(const CString& resourcePath, const CString& fileName, ContentMode mode) const
{
    if (mode == ContentMode::Share)
        return GetShareURL(resourcePath, fileName);
    return mode == ContentMode::Static ? GetStaticURL(resourcePath, fileName) : CString();
}

CString CQmxObject::GetShareURL(const CString& resourcePath, const CString& fileName)
{
    if (resourcePath.IsEmpty() || resourcePath.EndsWith(u"/"))
        return resourcePath + fileName;
    return resourcePath + u'/' + fileName;
}

CString CQmxObject::GetStaticURL(const CString& resourcePath, const CString& fileName) const
{
    return GetShareURL(resourcePath, GetName() + u'/' + fileName);
}

}  // namespace velto
