#include <string_view>

#include "design-packages/qmx_page.h"
#include "foundation/xml_tool.h"

namespace velto {

namespace {

constexpr std::u16string_view TAG_QMP_PAGE = u"VeltoDesignPage";
constexpr std::u16string_view TAG_QMX_PROPERTY = u"property";
constexpr std::u16string_view TAG_QMX_NAME = u"name";
constexpr std::u16string_view TAG_QMX_VALUE = u"value";
constexpr std::u16string_view kMainQmpAttribute = u"mainQmp";

/// Adds the properties as children of the current element.
void WriteProperties(CMarkup& xml, const std::map<CString, CString>& properties)
{
    xml.IntoElem();
    for (const auto& [name, value] : properties) {
        xml.AddElem(TAG_QMX_PROPERTY);
        xml.AddChildElem(TAG_QMX_NAME, name);
        xml.AddChildElem(TAG_QMX_VALUE, value);
    }
    xml.OutOfElem();
}

void ReadProperties(CMarkup& xml, std::map<CString, CString>& properties)
{
    while (xml.FindChildElem(TAG_QMX_PROPERTY)) {
        xml.IntoElem();
        CString name;
        CXMLTool::XMLRead(xml, TAG_QMX_NAME, name, CString());
        CXMLTool::XMLRead(xml, TAG_QMX_VALUE, properties[name], CString());
        xml.OutOfElem();
    }
}

}  // namespace

void CQmxPage::PropertiesToXML(CMarkup& xml, const CString& mainQmp, const std::map<CString, CString>& properties)
{
    xml.AddElem(TAG_QMP_PAGE);
    CXMLTool::XMLWriteAttribOptional(xml, kMainQmpAttribute, mainQmp, CString());
    WriteProperties(xml, properties);
}

void CQmxPage::PropertiesFromXML(CMarkup& xml, CString& mainQmp, std::map<CString, CString>& properties)
{
    if (!xml.FindChildElem(TAG_QMP_PAGE))
        return;
    xml.IntoElem();
    mainQmp = xml.GetAttrib(kMainQmpAttribute);
    ReadProperties(xml, properties);
    xml.OutOfElem();
}

}  // namespace velto
