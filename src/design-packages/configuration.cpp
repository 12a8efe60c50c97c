/*
 * Reads the XML configuration of a page or a control into the fields of its package. Both
 * ReadXMLInfo methods start with OpenConfiguration, which parses the text and finds the root, and
 * then pass one CMarkup cursor from reader to reader: information, outputs, properties. A control
 * whose root has no version is read by ReadXMLInfo100 instead, which expects variables in place of
 * properties. Words become enumeration values by their place in the lists below, and the functions
 * ending in AsString go back the same way. Missing elements and unknown words fall back to
 * defaults, so a read fails only when the text cannot be parsed or has another root.
 */
#include <span>

#include "design-packages/qmc_control.h"
#include "design-packages/qmx_page.h"
#include "foundation/static_tools.h"
#include "foundation/xml_tool.h"

// Config.xml. Each child element is sought after the one found before it, so the order of the reads below is part of
// the format.

namespace velto {
namespace {

using Words = std::span<const std::u16string_view>;
using PropertyType = CQmxObject::cptPropertyType;

// Each list is in the order of its enumeration.
constexpr std::u16string_view kModes[] = {u"dynamic", u"share", u"static", u"modules"};
constexpr std::u16string_view kPositions[] = {u"none", u"head", u"placeholder", u"foot"};
constexpr std::u16string_view kContentTypes[] = {u"flash", u"css",    u"html",  u"javascript", u"image",
                                                 u"text",  u"binary", u"video", u"audio",      u"vsx"};
constexpr std::u16string_view kPropertyTypes[] = {u"string", u"number", u"color", u"boolean", u"file", u"question"};
constexpr std::u16string_view kColorFormats[] = {u"rgb", u"rgba", u"hexa"};
/// The property types of the old form, in lower case.
constexpr std::u16string_view kVariableTypes[] = {u"string", u"number", u"colour", u"boolean"};

// Marks the properties that stand directly under "properties", outside any category.
constexpr int kNoCategory = -1;

// A value beyond the list gives an empty text. A negative one is caught by the same test, since it
// becomes a huge number when cast to size_t.
template <class Enum>
CString WordOf(Words words, Enum value)
{
    const auto index = static_cast<size_t>(value);
    return index < words.size() ? CString(words[index]) : CString();
}

// In kModes, "share" stands at index 1 and gives the enumeration value 1; a word that is not in
// the list gives `byDefault`.
template <class Enum>
Enum ValueOf(Words words, const CString& word, Enum byDefault)
{
    const int index = IndexOf(words, word.View());
    return index < 0 ? byDefault : static_cast<Enum>(index);
}

CString NextText(CMarkup& xml, std::u16string_view name)
{
    return xml.FindChildElem(name) ? xml.GetChildData() : CString();
}

// The type to read is deduced from the default, so passing 0 reads a number and passing false
// reads a flag.
template <class Value>
Value Attribute(const CMarkup& xml, std::u16string_view name, Value byDefault)
{
    Value value = byDefault;
    CXMLTool::XMLReadAttrib(xml, name, value, byDefault);
    return value;
}

CQmxObject::CQmxProperty ReadProperty(CMarkup& xml)
{
    CQmxObject::CQmxProperty property;
    property.SetID(xml.GetAttrib(u"id"));
    property.SetCaption(xml.GetAttrib(u"name"));
    property.SetVisible(Attribute(xml, u"visible", true));
    property.SetType(ValueOf(kPropertyTypes, xml.GetAttrib(u"type"), PropertyType::String));
    if (property.GetType() == PropertyType::Color)
        property.SetColorFormat(ValueOf(kColorFormats, xml.GetAttrib(u"colorFormat"), CQmxObject::ColorFormat::Rgb));
    // In a file that puts "value" before "description", the description would still be found, but
    // the search for "value" would start after it and leave the default value empty.
    property.SetDescription(NextText(xml, u"description"));
    property.SetDefaultValue(NextText(xml, u"value"));
    CXMLTool::ReadChild(xml, u"options", [&] {
        CXMLTool::ReadChildren(xml, u"option",
                               [&] { property.AddOption(xml.GetAttrib(u"text"), xml.GetAttrib(u"value")); });
    });
    return property;
}

}  // namespace

CString CQmxObject::GetModeAsString(ContentMode mode)
{
    return WordOf(kModes, mode);
}

CString CQmxObject::GetPositionAsString(ContentPosition position)
{
    return WordOf(kPositions, position);
}

CString CQmxObject::GetContentAsString(ContentType type)
{
    return WordOf(kContentTypes, type);
}

CString CQmxObject::CQmxProperty::GetTypeAsString(cptPropertyType type)
{
    return WordOf(kPropertyTypes, type);
}

bool CQmxObject::CQmxContent::ReadXML(CMarkup& xml)
{
    fileName = xml.GetAttrib(u"fileName");
    mode = ValueOf(kModes, xml.GetAttrib(u"mode"), ContentMode::Dynamic);
    position = ValueOf(kPositions, xml.GetAttrib(u"position"), ContentPosition::Placeholder);
    type = ValueOf(kContentTypes, xml.GetAttrib(u"type"), ContentType::Text);
    yield = NextText(xml, u"yield");
    // An attribute named twice keeps the value that was read last.
    CXMLTool::ReadChildren(xml, u"attribute", [&] { attributes[xml.GetAttrib(u"name")] = NextText(xml, u"value"); });
    return true;
}

bool CQmxObject::CQmxOutput::ReadXML(CMarkup& xml)
{
    m_id = xml.GetAttrib(u"id");
    m_defaultGeneration = Attribute(xml, u"defaultGeneration", false);
    m_masterPage = xml.GetAttrib(u"masterPage");
    m_manageLoopDepth = xml.GetAttrib(u"manageLoopDepth");
    m_description = NextText(xml, u"description");
    m_condition = NextText(xml, u"condition");
    CXMLTool::ReadChildren(xml, u"content", [&] { m_contents.emplace_back().ReadXML(xml); });
    return true;
}

bool CQmxObject::OpenConfiguration(CMarkup& xml, const CString& text, std::u16string_view root)
{
    // Cleared before the text is parsed, so a configuration that cannot be read leaves the package
    // without properties rather than with those of an earlier read.
    m_properties.clear();
    if (!xml.SetDoc(text) || !xml.FindElem(root))
        return false;
    SetConfigXMLFromFile(text);
    std::vector<int32_t> version;
    CStaticTools::FindTokensLong(xml.GetAttrib(u"version"), u'.', version);
    // Only the first number counts: "3.2" gives format 3. A root without a version is taken to be
    // in the current format.
    m_info.formatVersion = version.empty() ? kCurrentFormat : version.front();
    return true;
}

// Expects the cursor on the "info" element. The control reader goes on to "category" with the same
// cursor, so in the file that element has to come after those read here.
void CQmxObject::ReadXMLDescription(CMarkup& xml)
{
    m_info.name = NextText(xml, u"name");
    m_info.guid = NextText(xml, u"guid");
    m_info.version = NextText(xml, u"version");
    m_info.date.ParseDateTime(NextText(xml, u"date"));
    m_info.description = NextText(xml, u"description");
    m_info.author = NextText(xml, u"author");
    m_info.company = NextText(xml, u"company");
    m_info.helpUrl = NextText(xml, u"helpURL");
    m_info.webSite = NextText(xml, u"site");
}

void CQmxObject::ReadXMLOutputs(CMarkup& xml)
{
    // -1 stands for "not found yet" and is tested again once the outputs have been read. It also
    // remains when the file has no outputs at all.
    m_defaultOutput = -1;
    CXMLTool::ReadChild(xml, u"outputs", [&] {
        const CString defaultId = xml.GetAttrib(u"defaultOutput");
        CXMLTool::ReadChildren(xml, u"output", [&] {
            m_outputs.emplace_back().ReadXML(xml);
            if (m_outputs.back().GetID() == defaultId)
                m_defaultOutput = CountOf(m_outputs) - 1;
        });
        // When no identifier matches, the last output becomes the default: with three outputs that
        // is index 2. With an empty list the count of 0 gives -1 again.
        if (m_defaultOutput < 0)
            m_defaultOutput = CountOf(m_outputs) - 1;
    });
}

void CQmxObject::ReadXMLProperties(CMarkup& xml, bool forControl)
{
    CXMLTool::ReadChild(xml, u"properties", [&] {
        // Categories are read before the loose properties, so in the file the loose ones belong
        // after the last category.
        CXMLTool::ReadChildren(xml, u"category", [&] {
            ReadXMLProperties(AddCategory(xml.GetAttrib(u"id"), xml.GetAttrib(u"name")), xml, forControl);
        });
        ReadXMLProperties(kNoCategory, xml, forControl);
    });
}

void CQmxObject::ReadXMLProperties(int category, CMarkup& xml, bool forControl)
{
    CXMLTool::ReadChildren(xml, u"property", [&] {
        // The first loose property creates the default category and stores its index in the
        // parameter, which the lambda captures by reference, so the following ones join the same
        // category. A package without loose properties gets no default category.
        if (category == kNoCategory)
            category = AddCategory(u"Default", u"default");
        CQmxProperty& property = m_properties.emplace_back(ReadProperty(xml));
        property.SetCategory(category);
        property.SetForControl(forControl);
    });
}

bool CQmxPage::ReadXMLInfo(const CString& text)
{
    CMarkup xml;
    if (!OpenConfiguration(xml, text, u"page"))
        return false;
    m_info.compatibility = xml.GetAttrib(u"veltoCompat");
    CXMLTool::ReadChild(xml, u"info", [&] { ReadXMLDescription(xml); });
    ReadXMLOutputs(xml);
    ReadXMLProperties(xml, false);
    return true;
}

bool CQmcControl::ReadXMLInfo(const CString& text)
{
    CMarkup xml;
    if (!OpenConfiguration(xml, text, TAG_QMC_CONTROL))
        return false;
    // The missing version is the only sign of the old form, whose root element has the same name.
    if (xml.GetAttrib(u"version").IsEmpty())
        return ReadXMLInfo100(xml);

    m_info.compatibility = xml.GetAttrib(u"veltoCompat");
    CXMLTool::ReadChild(xml, u"info", [&] {
        ReadXMLDescription(xml);
        m_settings.category = NextText(xml, u"category");
        CXMLTool::XMLRead(xml, u"showcontrol", m_settings.showControl, false);
        CXMLTool::ReadChild(xml, u"constraints",
                            [&] { CXMLTool::ReadChildren(xml, u"constraint", [&] { ReadXMLConstraint(xml); }); });
        ReadXMLDefaultSize(xml);
    });
    ReadXMLOutputs(xml);
    ReadXMLProperties(xml, true);
    return true;
}

// Reads attributes only, so the cursor stays where the loop over the constraints needs it. A
// second constraint on the same subject replaces all the settings of the first, because an
// attribute it lacks is written as its default. Other subjects are ignored.
void CQmcControl::ReadXMLConstraint(const CMarkup& xml)
{
    const CString subject = xml.GetAttrib(u"on");
    if (subject == u"questions") {
        ReadXMLQuestionKinds(xml);
        m_settings.requireParentLoop = Attribute(xml, u"requireParentLoop", false);
        m_settings.requireLoopDepth = Attribute(xml, u"requireLoopDepth", 0);
        m_settings.manageSemiOpen = Attribute(xml, u"manageSemiOpen", false);
        m_settings.manageHeader = Attribute(xml, u"manageHeader", false);
    } else if (subject == u"controls") {
        ReadXMLParents(xml, u"textbox", u"checkbox");
    } else if (subject == u"responses") {
        m_settings.minResponses = Attribute(xml, u"min", 0);
        m_settings.maxResponses = Attribute(xml, u"max", 0);
    }
}

// Serves both forms: the attributes stand on a "constraint" element in the current one and on
// "applyto" in the old one.
void CQmcControl::ReadXMLQuestionKinds(const CMarkup& xml)
{
    m_settings.chapter = Attribute(xml, u"chapter", false);
    m_settings.single = Attribute(xml, u"single", false);
    m_settings.multiple = Attribute(xml, u"multiple", false);
    m_settings.numeric = Attribute(xml, u"numeric", false);
    m_settings.open = Attribute(xml, u"open", false);
    m_settings.date = Attribute(xml, u"date", false);
}

// Only the words for the text box and the check box differ between the two forms, so the callers
// supply them: "textbox" and "checkbox" now, "edit" and "check" in the old form.
void CQmcControl::ReadXMLParents(const CMarkup& xml, std::u16string_view editName, std::u16string_view checkBoxName)
{
    m_settings.childOfEdit = Attribute(xml, editName, false);
    m_settings.childOfBlock = Attribute(xml, u"responseblock", false);
    m_settings.childOfLabel = Attribute(xml, u"label", false);
    m_settings.childOfSemiOpen = Attribute(xml, u"semiopen", false);
    m_settings.childOfCheckBox = Attribute(xml, checkBoxName, false);
}

// Without a "default" element both sizes keep the values they had; with one, a missing attribute
// sets its size to 0.
void CQmcControl::ReadXMLDefaultSize(CMarkup& xml)
{
    CXMLTool::ReadChild(xml, u"default", [&] {
        m_settings.defaultWidth = Attribute(xml, u"width", 0);
        m_settings.defaultHeight = Attribute(xml, u"height", 0);
    });
}

// The old form has an "id" where the current one has a "guid", and its author comes before its
// version, so ReadXMLDescription cannot be used for it.
bool CQmcControl::ReadXMLInfo100(CMarkup& xml)
{
    CXMLTool::ReadChild(xml, u"info", [&] {
        m_info.name = NextText(xml, u"name");
        m_info.id = NextText(xml, u"id");
        m_info.author = NextText(xml, u"author");
        m_info.version = NextText(xml, u"version");
        m_info.date.ParseDateTime(NextText(xml, u"date"));
        m_settings.category = NextText(xml, u"category");
        CXMLTool::XMLRead(xml, u"showcontrol", m_settings.showControl, false);
        CXMLTool::ReadChild(xml, u"applyto", [&] { ReadXMLQuestionKinds(xml); });
        CXMLTool::ReadChild(xml, u"childof", [&] { ReadXMLParents(xml, u"edit", u"check"); });
        ReadXMLDefaultSize(xml);
    });
    CXMLTool::ReadChild(xml, u"variables", [&] { ReadXMLVariables(xml); });
    return true;
}

void CQmcControl::ReadXMLVariables(CMarkup& xml)
{
    // Maps the name of a category to its index. Old variables name their category one by one, and
    // without the map two variables of the same category would each add it again.
    std::map<CString, int> categories;
    CXMLTool::ReadChildren(xml, u"variable", [&] {
        CQmxProperty& property = m_properties.emplace_back();
        property.SetID(xml.GetAttrib(u"name"));
        // The old form has a name but no separate caption, so the identifier serves as both.
        property.SetCaption(property.GetID());
        property.SetVisible(Attribute(xml, u"visible", true));
        // Lowered first because the list is in lower case: "Colour" becomes "colour", found at
        // index 2, which is also the place of "color" in kPropertyTypes. The two lists must keep
        // matching in their first four places.
        property.SetType(ValueOf(kVariableTypes, ToLower(NextText(xml, u"type")), PropertyType::String));
        property.SetDefaultValue(NextText(xml, u"value"));
        const CString category = NextText(xml, u"category");
        if (!categories.contains(category))
            categories[category] = AddCategory(category, category);
        property.SetCategory(categories[category]);
    });
}

}  // namespace velto
