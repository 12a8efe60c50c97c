/*
 * Converts property values between maps and XML, finds the questions they refer to and formats
 * colours. Controls use a whole document with their own root element, while pages add an element
 * to a document that the caller holds. Both share the same layout of properties, written by
 * WriteProperties and walked by ForEachProperty, which must therefore change together.
 */
#include <algorithm>
#include <string_view>

#include "design-packages/qmc_control.h"
#include "design-packages/qmx_page.h"
#include "foundation/static_tools.h"
#include "foundation/xml_tool.h"
#include "platform/numbers.h"

namespace velto {

namespace {

using PropertyMap = CQmxObject::PropertyMap;

constexpr std::u16string_view kMainQmpAttribute = u"mainQmp";

/// Adds the properties as children of the current element.
void WriteProperties(CMarkup& xml, const PropertyMap& properties)
{
    xml.IntoElem();
    for (const auto& [name, value] : properties) {
        xml.AddElem(CQmxObject::TAG_QMX_PROPERTY);
        xml.AddChildElem(CQmxObject::TAG_QMX_NAME, name);
        xml.AddChildElem(CQmxObject::TAG_QMX_VALUE, value);
    }
    // Goes back up to the element that the caller added, so that the caller can carry on from
    // there.
    xml.OutOfElem();
}

/// Calls `use` with the name and the value of each property under the current element.
template <class Use>
void ForEachProperty(CMarkup& xml, Use use)
{
    while (xml.FindChildElem(CQmxObject::TAG_QMX_PROPERTY)) {
        xml.IntoElem();
        // Declared inside the loop, so a property without a name or value element gets an empty
        // text, not the one from the property before.
        CString name;
        CString value;
        CXMLTool::XMLRead(xml, CQmxObject::TAG_QMX_NAME, name, CString());
        CXMLTool::XMLRead(xml, CQmxObject::TAG_QMX_VALUE, value, CString());
        use(name, value);
        xml.OutOfElem();
    }
}

// Adds to what the map already holds. A name that occurs twice keeps its last value.
void ReadProperties(CMarkup& xml, PropertyMap& properties)
{
    ForEachProperty(xml, [&](const CString& name, const CString& value) { properties[name] = value; });
}

bool OpenControlOverrides(CMarkup& xml, const CString& overrides)
{
    return xml.SetDoc(overrides) && xml.FindElem(CQmcControl::TAG_QMC_CONTROL);
}

}  // namespace

// Text that is not XML, or has another root element, leaves the map as it was.
void CQmxObject::ParsePropertyValues(const CString& overrides, PropertyMap& values)
{
    CMarkup xml;
    if (OpenControlOverrides(xml, overrides))
        ReadProperties(xml, values);
}

// Only properties declared as questions count, and a value that EstLong does not accept as a
// number is passed over.
void CQmxObject::GetQuestionsInProperties(const PropertyMap& values, std::set<int32_t>& questionIds) const
{
    for (const CQmxProperty& property : m_properties) {
        if (property.GetType() != cptPropertyType::Question)
            continue;
        const auto value = values.find(property.GetID());
        if (int32_t id = 0; value != values.end() && CStaticTools::EstLong(value->second, id))
            questionIds.insert(id);
    }
}

void CQmxObject::GetQuestionsInProperties(const CString& overrides, std::set<int32_t>& questionIds) const
{
    // Spares the parsing of the XML when the package has no question property at all.
    if (std::ranges::find(m_properties, cptPropertyType::Question, &CQmxProperty::GetType) == m_properties.end())
        return;
    PropertyMap values;
    ParsePropertyValues(overrides, values);
    GetQuestionsInProperties(values, questionIds);
}

bool CQmxObject::CQmxProperty::IsStructural() const
{
    return EqualsNoCase(m_id, kGridOrientationProperty);
}

// Takes components separated by commas and gives an empty text if there are fewer than three.
CString CQmxObject::CQmxProperty::OutputColor(const CString& value) const
{
    std::vector<double> parts;
    CStaticTools::FindTokensDouble(value, u',', parts, true);
    if (parts.size() < 3)
        return {};
    // A component beyond its range would write a colour that no browser reads, or hundreds of digits.
    const auto component = [&parts](size_t index) { return std::clamp(TruncateTo(parts[index]), 0, 255); };
    // Components 300, 0 and 16 are clamped to 255, 0 and 16, which gives `#ff0010` in the Hexa
    // format and `255,0,16` in the others.
    CString color = Formatted(m_colorFormat == ColorFormat::Hexa ? u"#%02x%02x%02x" : u"%d,%d,%d", component(0),
                              component(1), component(2));
    if (m_colorFormat == ColorFormat::Rgba) {
        // Comparing the part with itself is false only for NaN, which std::clamp would let
        // through; it becomes 1.0. An alpha of 0.5 is written as `,0.500000`.
        const double alpha = parts.size() > 3 && parts[3] == parts[3] ? std::clamp(parts[3], 0.0, 1.0) : 1.0;
        color += parts.size() > 3 ? Formatted(u",%f", alpha) : CString(u",1");
    }
    return color;
}

// Keeps only names that the control declares. Unlike ReadProperties, emplace leaves an existing
// value alone, so the first of two equal names wins.
void CQmcControl::PropertiesToMap(const CString& overrides, PropertyMap& values) const
{
    CMarkup xml;
    if (!OpenControlOverrides(xml, overrides))
        return;
    ForEachProperty(xml, [&](const CString& name, const CString& value) {
        if (FindExactProperty(name))
            values.emplace(name, value);
    });
}

CString CQmcControl::PropertiesToString(const PropertyMap& values)
{
    CMarkup xml;
    xml.AddElem(TAG_QMC_CONTROL);
    WriteProperties(xml, values);
    return xml.GetDoc();
}

// The counterpart of PropertiesFromXML; the element, attribute and layout must stay the same in
// both.
void CQmxPage::PropertiesToXML(CMarkup& xml, const CString& mainQmp, const PropertyMap& properties)
{
    xml.AddElem(TAG_QMP_PAGE);
    CXMLTool::XMLWriteAttribOptional(xml, kMainQmpAttribute, mainQmp, CString());
    WriteProperties(xml, properties);
}

void CQmxPage::PropertiesFromXML(CMarkup& xml, CString& mainQmp, PropertyMap& properties)
{
    // Without a page element, the caller's name and map keep what they had.
    if (!CXMLTool::FindChild(xml, TAG_QMP_PAGE))
        return;
    xml.IntoElem();
    mainQmp = xml.GetAttrib(kMainQmpAttribute);
    ReadProperties(xml, properties);
    xml.OutOfElem();
}

}  // namespace velto
