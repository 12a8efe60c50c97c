/*
 * Keeps the context of one page while it is rendered and answers property lookups for the page
 * template and for the current element's control. Making an element current loads its control
 * properties and then lays the overrides stored for its id and number on top. Errors, screen,
 * page, theme and element are borrowed, so they must outlive the state and its copies.
 */
#include "web-pages/internet_page_state.h"

#include "screens/element_virtual.h"

namespace velto {
namespace {

// Presence decides, not content: a property stored as the empty text is found.
bool FindValue(const CInternetPageState::PropertyMap& values, const CString& name, CString& value)
{
    const auto found = values.find(name);
    if (found == values.end())
        return false;
    value = found->second;
    return true;
}

}  // namespace

CInternetPageState::CInternetPageState(const EntryErrorList* errors, const std::vector<int>* entries,
                                       const CEcranVirtual* screen, const CQmxPage* page, const CInternetTheme* theme,
                                       const PropertyMap* qmpProperties, const CElementVirtual* element)
    : m_page(page), m_screen(screen), m_errors(errors), m_theme(theme)
{
    if (entries)
        m_entries = *entries;
    if (qmpProperties)
        m_qmpProperties = *qmpProperties;
    SetElement(element);
}

CInternetPageState::CInternetPageState(const CInternetPageState& other, const CElementVirtual* element)
    : CInternetPageState(other)
{
    // Drops the properties of the element that the source state described. SetElement does not
    // clear them itself, and with a null element they would stay.
    m_qmcProperties.clear();
    SetElement(element);
}

void CInternetPageState::SetElement(const CElementVirtual* element)
{
    m_element = element;
    if (!element)
        return;
    // The element's own values come first, so that the overrides below replace them.
    element->GetQMCProperties(m_qmcProperties);
    const auto overrides = m_qmcOverrides.find({element->GetElementID(), element->GetQmcIndex()});
    if (overrides == m_qmcOverrides.end())
        return;
    for (const auto& [name, value] : overrides->second)
        m_qmcProperties[name] = value;
}

void CInternetPageState::ApplyOverridesOfEveryInstance()
{
    // The map is ordered by id, then number, so where instances 1 and 2 override the same name,
    // the value of instance 2 remains.
    for (const auto& [key, values] : m_qmcOverrides) {
        if (!m_element || key.first != m_element->GetElementID())
            continue;
        for (const auto& [name, value] : values)
            m_qmcProperties[name] = value;
    }
}

void CInternetPageState::AddPropertyOrigins(const std::map<CString, CMixedText>& origins)
{
    // A value that already has an origin keeps it, because insert does not replace entries.
    m_propertyOrigins.insert(origins.begin(), origins.end());
}

CMixedText CInternetPageState::WithOrigins(const CString& value) const
{
    const auto found = m_propertyOrigins.find(value);
    return found == m_propertyOrigins.end() ? CMixedText(value) : found->second;
}

bool CInternetPageState::IsQmcPropertyValue(const CString& name, CString& value) const
{
    return FindValue(m_qmcProperties, name, value);
}

bool CInternetPageState::IsQmpPropertyValue(const CString& name, CString& value) const
{
    return FindValue(m_qmpProperties, name, value);
}

}  // namespace velto
