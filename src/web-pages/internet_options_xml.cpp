/*
 * Stores the options of web interview pages as XML and reads them back, either as a full element
 * in a caller's document or as a separate text with the theme, page template, style sheet and
 * script. Constant tables pair XML names with members of InternetSettings, and the same tables
 * drive Export and Import, so a new row serves both directions. Both walk the sections in the same
 * order, with the theme between two groups of them. They balance IntoElem with OutOfElem, so that
 * each step starts at the level it expects.
 */
#include <algorithm>
#include <span>
#include <string_view>
#include <variant>

#include "design-packages/qmx_page.h"
#include "foundation/xml_tool.h"
#include "model/xml_attribute.h"
#include "web-pages/internet_options.h"

namespace velto {

namespace {

using S = InternetSettings;

/// Left out while the setting has its default value.
struct Attribute {
    std::u16string_view name;
    InternetSetting setting;
    bool alwaysWritten = false;
};

/// A child element that is left out while its text is empty.
struct Text {
    std::u16string_view name;
    CString InternetSettings::*setting;
    /// A copy for older readers, which is read only in place of the newer elements.
    bool legacy = false;
};

struct Section {
    std::u16string_view name;
    std::span<const Attribute> attributes;
    std::span<const Text> texts;
};

constexpr std::u16string_view kOptionsElement = u"InternetOptions";
constexpr std::u16string_view kThemeQmpElement = u"ThemeQMP";
constexpr std::u16string_view kMainCssElement = u"MainCss";
constexpr std::u16string_view kMainJavaScriptElement = u"MainJavaScript";
constexpr std::u16string_view kGenerationElement = u"Generation";
constexpr std::u16string_view kControlAttribute = u"Control";

// These sit on the InternetOptions element itself. ID and Name stand beside them but are handled
// apart, because they are not members of InternetSettings.
constexpr Attribute kOptionsAttributes[] = {
    {u"Cookies", &S::useCookies},
    {u"Duration", &S::cookieDuration},
    {u"StoreQuota", &S::storeQuotasInDat},
    {u"ConnTimeOut", &S::reconnectionTimeOut},
};

constexpr Attribute kButtonsAttributes[] = {
    {u"Prev", &S::previousButton},
    {u"Pos", &S::buttonsPosition},
    {u"OffsetX", &S::buttonsOffsetX},
    {u"OffsetY", &S::buttonsOffsetY},
};
// With previousProperties "a" and nextProperties "b", a file gets PrevProp "b", NextProp "a",
// PrevButtonProp "a" and NextButtonProp "b". Straightening the legacy rows would swap the two
// buttons' properties for files that have only the older pair.
constexpr Text kButtonsTexts[] = {
    {u"PrevBmp", &S::previousBitmap},
    {u"NextBmp", &S::nextBitmap},
    {u"Between", &S::betweenButtons},
    // The older pair is crossed in every stored file.
    {u"PrevProp", &S::nextProperties, true},
    {u"NextProp", &S::previousProperties, true},
    {u"PrevButtonProp", &S::previousProperties},
    {u"NextButtonProp", &S::nextProperties},
    {u"Before", &S::beforeButtons},
    {u"After", &S::afterButtons},
};

// Layout is written even at its default of 0, while a Width of 640 is left out and comes back from
// the defaults of InternetSettings. Changing a default there therefore changes the meaning of
// stored files that lack the attribute.
constexpr Attribute kPageAttributes[] = {
    {u"Layout", &S::pageLayout, true}, {u"Unit", &S::pageUnit},
    {u"Width", &S::assumedPageWidth},  {u"MargX", &S::leftMargin},
    {u"MargY", &S::topMargin},         {u"Flow", &S::flowTag},
    {u"GenWidth", &S::generateWidth},  {u"GenCol", &S::generateBackColor},
    {u"HtmlType", &S::htmlType},
};
constexpr Text kPageTexts[] = {
    {u"Header", &S::header},          {u"Footer", &S::footer}, {u"Body", &S::bodyTag},
    {u"Html", &S::htmlTag},           {u"Head", &S::headTag},  {u"BeforeCont", &S::beforeContent},
    {u"AfterCont", &S::afterContent},
};

constexpr Attribute kErrorsAttributes[] = {
    {u"Display", &S::errorDisplayType},
    {u"FShift", &S::errorFixedShift},
    {u"PShift", &S::errorProportionalShift},
};
constexpr Text kErrorsTexts[] = {
    {u"Before", &S::beforeError},
    {u"Between", &S::betweenError},
    {u"After", &S::afterError},
    {u"CtrlTR", &S::errorControlTR},
    {u"CtrlTD", &S::errorControlTD},
    {u"CtrlBefore", &S::errorControlBefore},
    {u"CtrlAfter", &S::errorControlAfter},
    {u"CtrlInCtrl", &S::errorControlInControl},
};

constexpr Attribute kTableAttributes[] = {{u"HdrCol", &S::headerColumn}};
constexpr Text kTableTexts[] = {
    {u"TblTag", &S::tableTag},
    {u"HdrColTxt", &S::headerColumnText},
    {u"HdrColTd", &S::headerColumnTD},
    {u"DefTd", &S::defaultTD},
};

constexpr Attribute kScriptAttributes[] = {
    {u"Script", &S::generateVeltoScript},       {u"Version", &S::jsVersion},
    {u"Validation", &S::validationType},        {u"FlyVal", &S::onTheFlyValidation},
    {u"ValLayer", &S::generateValidationLayer}, {u"LiveRouting", &S::liveRouting},
};
// Texts are compared with the empty text and not with their defaults. The default "../Scripts/" of
// jsLivePath is thus written out, and only an empty path is omitted.
constexpr Text kScriptTexts[] = {
    {u"LivePath", &S::jsLivePath},          {u"TestPath", &S::jsTestPath}, {u"ResLivePath", &S::resourceLivePath},
    {u"ResTestPath", &S::resourceTestPath}, {u"Skin", &S::responseSkin},
};

constexpr Text kExitTexts[] = {
    {u"Final", &S::finalPage},         {u"Pause", &S::pausePage},
    {u"Offline", &S::offlinePage},     {u"Completed", &S::alreadyCompletedPage},
    {u"Error", &S::internalErrorPage}, {u"OutOfQuota", &S::outOfQuotaPage},
    {u"ScreenOut", &S::screenOutPage}, {u"Frauder", &S::frauderPage},
};

// The sections are split in two because the ThemeQMP element, which no table describes, is written
// between Page and Errors.
constexpr Section kSectionsBeforeTheme[] = {
    {u"Buttons", kButtonsAttributes, kButtonsTexts},
    {u"Page", kPageAttributes, kPageTexts},
};
constexpr Section kSectionsAfterTheme[] = {
    {u"Errors", kErrorsAttributes, kErrorsTexts},
    {u"Table", kTableAttributes, kTableTexts},
    {u"JavaScript", kScriptAttributes, kScriptTexts},
    {u"Exit", {}, kExitTexts},
};

// Only the reader checks this list. WriteGeneration writes other kinds too, but ReadGeneration
// skips them, so a new kind must be added here to survive a round trip.
constexpr std::u16string_view kQuestionKinds[] = {
    CInternetOptions::generateChapter,    CInternetOptions::generateSingle,       CInternetOptions::generateMultiple,
    CInternetOptions::generateNumeric,    CInternetOptions::generateOpen,         CInternetOptions::generateDate,
    CInternetOptions::generateSingleLoop, CInternetOptions::generateMultipleLoop, CInternetOptions::generateNumericLoop,
    CInternetOptions::generateOpenLoop,   CInternetOptions::generateDateLoop,
};

// The element must still be the current one, so this has to run between AddElem and IntoElem.
void WriteAttributes(CMarkup& xml, std::span<const Attribute> attributes, const InternetSettings& settings)
{
    const InternetSettings defaults;
    for (const Attribute& attribute : attributes) {
        // The variant holds one of four member pointer types, and the generic lambda is compiled
        // for each, so every setting is compared and written in its own type. For example, a
        // reconnectionTimeOut of 180 equals the default and is skipped, while 60 is written.
        const auto write = [&](auto member) {
            if (attribute.alwaysWritten || settings.*member != defaults.*member)
                CXMLTool::XMLWriteAttrib(xml, attribute.name, settings.*member);
        };
        std::visit(write, attribute.setting);
    }
}

// Runs after IntoElem, which makes the found child the current element. An absent attribute sets
// the member back to its default, whatever it held before.
void ReadAttributes(const CMarkup& xml, std::span<const Attribute> attributes, InternetSettings& settings)
{
    const InternetSettings defaults;
    for (const Attribute& attribute : attributes) {
        const auto read = [&](auto member) {
            CXMLTool::XMLReadAttrib(xml, attribute.name, settings.*member, defaults.*member);
        };
        std::visit(read, attribute.setting);
    }
}

void WriteSections(CMarkup& xml, std::span<const Section> sections, const InternetSettings& settings)
{
    for (const Section& section : sections) {
        // The element is added even when all its settings have their defaults. Its presence makes
        // the reader reset them, whereas a missing section would leave them alone.
        xml.AddElem(section.name);
        WriteAttributes(xml, section.attributes, settings);
        xml.IntoElem();
        for (const Text& text : section.texts)
            CXMLTool::XMLWriteOptional(xml, text.name, settings.*text.setting, CString());
        xml.OutOfElem();
    }
}

/// The older pair counts only where the newer one says nothing.
void ReadLegacyTexts(CMarkup& xml, std::span<const Text> texts, InternetSettings& settings)
{
    // One filled member is enough to show that the newer pair was stored. In sections without
    // legacy rows the loop below finds nothing to do.
    if (!settings.previousProperties.IsEmpty() || !settings.nextProperties.IsEmpty())
        return;
    for (const Text& text : texts) {
        if (text.legacy)
            settings.*text.setting = ReadChildText(xml, text.name);
    }
}

void ReadTexts(CMarkup& xml, std::span<const Text> texts, InternetSettings& settings)
{
    for (const Text& text : texts) {
        if (!text.legacy)
            settings.*text.setting = ReadChildText(xml, text.name);
    }
    // Must follow the loop, since it tests the two members that the newer rows have just set. Run
    // earlier, it would judge by values left from before the read.
    ReadLegacyTexts(xml, texts, settings);
}

void ReadSections(CMarkup& xml, std::span<const Section> sections, InternetSettings& settings)
{
    for (const Section& section : sections) {
        // A missing section keeps the settings that the object already has; only a section that is
        // present resets what it does not mention.
        if (!CXMLTool::FindChild(xml, section.name))
            continue;
        xml.IntoElem();
        ReadAttributes(xml, section.attributes, settings);
        ReadTexts(xml, section.texts, settings);
        xml.OutOfElem();
    }
}

bool HasOwnTheme(const CInternetOptions& options)
{
    // Theme equality covers the 25 properties only, so a library theme with its own id and name
    // but default looks does not count.
    return options.GetTheme() != CInternetTheme();
}

bool HasPageTemplate(const CInternetOptions& options)
{
    return !options.GetMainQmp().IsEmpty() || !options.GetQMPValues().empty();
}

/// Leaves the document inside the element, so that the caller can add to it.
void OpenThemeQmp(CMarkup& xml, const CInternetOptions& options)
{
    xml.AddElem(kThemeQmpElement);
    xml.IntoElem();
    // A default theme is left out. ReadThemeQmp does not touch the theme in that case, so the
    // defaults come back only if the reading object starts with them.
    if (HasOwnTheme(options))
        options.GetTheme().ToXML(xml);
    if (HasPageTemplate(options))
        CQmxPage::PropertiesToXML(xml, options.GetMainQmp(), options.GetQMPValues());
}

/// Reads the children of the current element.
void ReadThemeQmp(CMarkup& xml, CInternetOptions& options)
{
    options.GetAdrTheme()->FromXML(xml);

    CString mainQmp = options.GetMainQmp();
    CQmxPage::PropertiesFromXML(xml, mainQmp, *options.GetAdrQMPValues());
    options.SetMainQmp(mainQmp);

    // A missing or empty element keeps the current style sheet, and the same goes for the script
    // below. Export writes neither of them, so reading its output must not clear them.
    if (const CString css = ReadChildText(xml, kMainCssElement); !css.IsEmpty())
        options.SetMainCss(css);
    if (const CString script = ReadChildText(xml, kMainJavaScriptElement); !script.IsEmpty())
        options.SetMainJavaScript(script);
}

void WriteGeneration(CMarkup& xml, const CInternetOptions& options)
{
    xml.AddElem(kGenerationElement);
    xml.IntoElem();
    for (const auto& [kind, values] : options.GetGenerationOptions()) {
        const CString control = options.GetGenerationQMC(kind);
        // The order of the tests matters: AddElem must not run for a kind without a control, or an
        // empty element would remain. It also fails for a kind that cannot be added as an element,
        // which is then skipped.
        if (control.IsEmpty() || !xml.AddElem(kind))
            continue;
        xml.SetAttrib(kControlAttribute, control);
        for (const auto& [name, value] : values) {
            // The control's name is kept in the same map as its properties. It has already gone
            // out as the Control attribute, so it must not appear again as a child.
            if (name != CInternetOptions::generateQMCName)
                xml.AddChildElem(name, value);
        }
    }
    xml.OutOfElem();
}

void ReadGeneration(CMarkup& xml, CInternetOptions::GenerationOptions& options)
{
    if (!CXMLTool::FindChild(xml, kGenerationElement))
        return;
    xml.IntoElem();
    while (xml.FindChildElem()) {
        const CString kind = xml.GetChildTagName();
        // Case is ignored here, but the entry below is stored under the spelling found in the
        // file. Skipping happens before IntoElem, so the search simply goes on with the next
        // sibling.
        if (std::ranges::none_of(kQuestionKinds, [&](std::u16string_view known) { return EqualsNoCase(known, kind); }))
            continue;
        xml.IntoElem();
        // Puts the Control attribute back under the key that WriteGeneration left out of the
        // children.
        CInternetOptions::PropertyMap values{{CInternetOptions::generateQMCName, xml.GetAttrib(kControlAttribute)}};
        while (xml.FindChildElem())
            values[xml.GetChildTagName()] = xml.GetChildData();
        // Replaces the whole entry of that kind: if a kind occurs twice, the later element wins
        // and nothing is merged. Kinds absent from the file keep their present entries.
        options[kind] = std::move(values);
        xml.OutOfElem();
    }
    xml.OutOfElem();
}

}  // namespace

void CInternetOptions::Export(CMarkup& xml) const
{
    xml.AddElem(kOptionsElement);
    CXMLTool::XMLWriteAttribOptional(xml, u"ID", m_id, 0);
    CXMLTool::XMLWriteAttribOptional(xml, u"Name", m_name, CString());
    WriteAttributes(xml, kOptionsAttributes, m_settings);

    xml.IntoElem();
    WriteSections(xml, kSectionsBeforeTheme, m_settings);
    // Closed again at once, so MainCss and MainJavaScript appear only in the text of
    // BuildThemeAndQmxProperties.
    OpenThemeQmp(xml, *this);
    xml.OutOfElem();
    WriteSections(xml, kSectionsAfterTheme, m_settings);
    WriteGeneration(xml, *this);
    xml.OutOfElem();
}

bool CInternetOptions::Import(CMarkup& xml)
{
    // Fails before anything has been changed. After this point the object is updated in place.
    if (!CXMLTool::FindChild(xml, kOptionsElement))
        return false;
    xml.IntoElem();
    CXMLTool::XMLReadAttrib(xml, u"ID", m_id, 0);
    CXMLTool::XMLReadAttrib(xml, u"Name", m_name, CString());
    ReadAttributes(xml, kOptionsAttributes, m_settings);
    // The XML has no pause button, and surveys kept in it are run without one.
    m_settings.pauseButton = false;

    ReadSections(xml, kSectionsBeforeTheme, m_settings);
    if (CXMLTool::FindChild(xml, kThemeQmpElement)) {
        xml.IntoElem();
        ReadThemeQmp(xml, *this);
        xml.OutOfElem();
    }
    ReadSections(xml, kSectionsAfterTheme, m_settings);
    ReadGeneration(xml, m_generationOptions);
    xml.OutOfElem();
    return true;
}

CString CInternetOptions::BuildThemeAndQmxProperties() const
{
    // The empty text stands for a default theme with no page template, and
    // SetThemeAndQmxProperties reads it that way.
    if (!HasOwnTheme(*this) && !HasPageTemplate(*this))
        return {};
    CMarkup xml;
    OpenThemeQmp(xml, *this);
    CXMLTool::XMLWriteOptional(xml, kMainCssElement, GetMainCss(), CString());
    CXMLTool::XMLWriteOptional(xml, kMainJavaScriptElement, GetMainJavaScript(), CString());
    // ThemeQMP is the root here and nothing follows it, so the element need not be left before the
    // document is taken.
    return xml.GetDoc();
}

bool CInternetOptions::SetThemeAndQmxProperties(const CString& text, CString& error)
{
    // The writer gives the empty text for the defaults, and nothing else that is not such a document: a text that
    // does not parse is a damaged file, whose theme and page template would be lost if it read as the defaults.
    CMarkup xml;
    if (!text.IsEmpty()) {
        // Parsing comes before the resets below, so a damaged text leaves the present theme and
        // template as they were.
        error = CXMLTool::OpenStoredDocument(xml, text, kThemeQmpElement);
        if (!error.IsEmpty())
            return false;
    }
    // The reset is needed because ReadThemeQmp keeps what the text does not mention: a text with
    // only a page template would otherwise leave the previous theme in force. The assignment
    // replaces the properties but not the theme's id or name.
    m_theme = CInternetTheme();
    m_mainQmp.Empty();
    m_qmpValues.clear();
    if (!text.IsEmpty())
        ReadThemeQmp(xml, *this);
    return true;
}

}  // namespace velto
