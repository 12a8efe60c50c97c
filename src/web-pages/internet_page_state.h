#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "interview/entry_error_list.h"
#include "interview/outside_text.h"
#include "platform/string.h"

namespace velto {

class CEcranVirtual;
class CElementVirtual;
class CInternetTheme;
class CQmxPage;

/// What every writer of one page needs to know while that page is rendered.
///
/// It owns nothing that it points to. Property names are compared with case.
class CInternetPageState {
public:
    using PropertyMap = std::map<CString, CString>;
    /// An element's id, and its number among the question controls of the page.
    using ElementKey = std::pair<int32_t, int>;

    CInternetPageState() = default;
    /// Each argument may be null. The entries and the properties are copied.
    CInternetPageState(const EntryErrorList* errors, const std::vector<int>* entries, const CEcranVirtual* screen,
                       const CQmxPage* page, const CInternetTheme* theme, const PropertyMap* qmpProperties,
                       const CElementVirtual* element);
    /// The state of the same page for one of its elements.
    CInternetPageState(const CInternetPageState& other, const CElementVirtual* element);

    /// Points the state at copies of what it described. Its properties stay as they are.
    void PointAtCopies(const EntryErrorList* errors, const CEcranVirtual* screen, const CInternetTheme* theme,
                       const CElementVirtual* element)
    {
        m_errors = errors;
        m_screen = screen;
        m_theme = theme;
        m_element = element;
    }

    /// The page template; null for a classic page frame.
    const CQmxPage* GetQMP() const { return m_page; }
    /// The entry positions that the page shows.
    const std::vector<int>& GetEntries() const { return m_entries; }
    const CEcranVirtual* GetScreen() const { return m_screen; }
    const EntryErrorList* GetErrors() const { return m_errors; }
    const CInternetTheme* GetTheme() const { return m_theme; }
    /// The output that the page template chose; -1 until it has run.
    int GetSelectedQmpOutput() const { return m_selectedOutput; }
    void SetSelectedQmpOutput(int index) { m_selectedOutput = index; }

    /// The element being written; null for the page as a whole.
    const CElementVirtual* GetQMCElement() const { return m_element; }
    /// Also takes the element's control properties, with their overrides. A null element leaves the properties.
    void SetElement(const CElementVirtual* element);
    /// Takes effect when an element with that key is next made the current one.
    void SetOverridenQmcProperty(const ElementKey& key, const CString& name, const CString& value)
    {
        m_qmcOverrides[key][name] = value;
    }
    /// Gives the current element the overrides of its id under any number. A DOM page shows each element once, and its
    /// property routings run before its controls are numbered.
    void ApplyOverridesOfEveryInstance();
    /// Both lookups leave `value` alone when they answer false.
    bool IsQmcPropertyValue(const CString& name, CString& value) const;
    bool IsQmpPropertyValue(const CString& name, CString& value) const;

    const PropertyMap& GetQMPPoperties() const { return m_qmpProperties; }
    PropertyMap& GetQMPPoperties() { return m_qmpProperties; }
    void SetQmpProperty(const CString& name, const CString& value) { m_qmpProperties[name] = value; }

    /// A value that a script computed from outside text is stored escaped for HTML, which makes it harmless to any
    /// reader. These map such a value to the text before its escaping, for readers that have another target.
    void AddPropertyOrigins(const std::map<CString, CMixedText>& origins);
    CMixedText WithOrigins(const CString& value) const;

private:
    const CQmxPage* m_page = nullptr;
    std::vector<int> m_entries;
    const CEcranVirtual* m_screen = nullptr;
    const EntryErrorList* m_errors = nullptr;
    const CInternetTheme* m_theme = nullptr;
    const CElementVirtual* m_element = nullptr;
    int m_selectedOutput = -1;
    PropertyMap m_qmpProperties;
    std::map<ElementKey, PropertyMap> m_qmcOverrides;
    PropertyMap m_qmcProperties;
    std::map<CString, CMixedText> m_propertyOrigins;
};

}  // namespace velto
