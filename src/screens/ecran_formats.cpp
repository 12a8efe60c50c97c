/*
 * Reads and writes a screen in its two stored forms, a versioned binary archive and XML, and the
 * overrides as an XML text that both of them embed. In the archive one sequence of calls serves
 * loading and storing, so the order of the transfers is the format itself, and version tests
 * decide which fields take part. The XML side has a separate writer and reader that must agree on
 * tags, attributes and defaults. The static Import adds an empty screen to the questionnaire and
 * its group, then lets the member Import fill it.
 */
#include <algorithm>

#include "design-packages/qmx_page.h"
#include "foundation/archive_version.h"
#include "foundation/static_tools.h"
#include "foundation/xml_tool.h"
#include "model/xml_attribute.h"
#include "platform/numbers.h"
#include "questionnaire/questionnaire.h"
#include "screens/ecran.h"
#include "screens/screen_group.h"

namespace velto {
namespace {

// The tags are part of the stored texts: with one renamed, texts already written would no longer
// be read in full.
constexpr const char16_t* kScreenTag = u"Screen";
constexpr const char16_t* kControlsTag = u"Controls";
constexpr const char16_t* kWebOptionsTag = u"IO";
constexpr const char16_t* kOverridesTag = u"ThemeQMP";
constexpr const char16_t* kThemeTag = u"Theme";
constexpr const char16_t* kPropertyTag = u"property";
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kDefaultToolbarColour = RGB(192, 192, 192);

}  // namespace

CString CEcran::GetThemeAndQmpAsString() const
{
    if (m_properties.theme.empty() && m_properties.pageTemplate.empty())
        return {};

    CMarkup xml;
    xml.AddElem(kOverridesTag);
    xml.IntoElem();
    if (!m_properties.theme.empty()) {
        xml.AddElem(kThemeTag);
        xml.IntoElem();
        for (const auto& [id, value] : m_properties.theme) {
            xml.AddElem(kPropertyTag);
            xml.AddChildElem(u"name", CInternetTheme::PropIdToAttributeName(id));
            xml.AddChildElem(u"value", value);
        }
        // Back to the root, so that the page template's properties stand beside the theme and not
        // inside it.
        xml.OutOfElem();
    }
    if (!m_properties.pageTemplate.empty())
        CQmxPage::PropertiesToXML(xml, CString(), m_properties.pageTemplate);
    return xml.GetDoc();
}

bool CEcran::SetThemeAndQmp(const CString& text, CString& error)
{
    if (text.IsEmpty())
        return true;
    // The writer gives the empty text for no overrides: any text that does not parse is damaged, and read as none it
    // would lose the screen's own look.
    CMarkup xml;
    // An empty result means success. The overrides are touched only after this check, so a damaged
    // text leaves them as they were.
    error = CXMLTool::OpenStoredDocument(xml, text, kOverridesTag);
    if (!error.IsEmpty())
        return false;

    if (xml.FindChildElem(kThemeTag)) {
        xml.IntoElem();
        while (xml.FindChildElem(kPropertyTag)) {
            xml.IntoElem();
            CInternetTheme::PropId id{};
            // A property whose name is not known is skipped. When a name occurs twice, the last
            // value wins.
            if (CInternetTheme::AttributeNameToPropId(ReadChildText(xml, u"name"), id))
                m_properties.theme[id] = ReadChildText(xml, u"value");
            // Needed for skipped properties too, or the next search would look inside this one.
            xml.OutOfElem();
        }
        xml.OutOfElem();
    }
    // Read only because the call gives it; the writer above passes an empty one for a screen.
    CString mainTemplate;
    CQmxPage::PropertiesFromXML(xml, mainTemplate, m_properties.pageTemplate);
    return true;
}

void CEcran::Serialize(CArchiveVersion& archive)
{
    const int32_t version = archive.GetVersion();
    SerializeProperties(archive);
    // Version 405, for example, has the properties, the old options and the elements, but no
    // group. Version 502 has the properties, the group, the two buttons, the options as one text
    // and the elements, but no automatic submit.
    if (version < 501)
        SerializeOldWebOptions(archive);
    if (version >= 410)
        archive.Transfer(m_properties.group);
    if (version >= 501) {
        archive.TransferAs<int32_t>(m_properties.previousButton, m_properties.appointmentButton);
        if (archive.IsStoring())
            archive << m_internetOptions.ToString();
        else
            m_internetOptions.FromString(archive.Read<CString>());
    }
    if (version >= 503)
        archive.TransferAs<int32_t>(m_properties.autoSubmit);
    SerializeElements(archive);
}

void CEcran::SerializeProperties(CArchiveVersion& archive)
{
    Properties& own = m_properties;
    // The id is wrapped in an undoable value, so it is transferred through a local and set only on
    // loading.
    int32_t id = own.id.Get();
    archive.Transfer(id);
    if (!archive.IsStoring())
        own.id.Set(id);
    // Stores the caption that the screen shows, which loading takes as the stored one. The flag
    // for the default caption is not transferred here; CheckDefaultCaption can work it out from
    // this text.
    if (archive.IsStoring() && m_questionnaire)
        archive << GetCaption(*m_questionnaire);
    else
        archive.Transfer(own.caption);
    archive.Transfer(own.backColour, own.selectionColour);
    SerializeResourceIndex(archive, own.resource);
    archive.Transfer(own.resourcePosition, own.subFormType);

    // Before version 503 the field was a number: the text "12" is stored as 12 and loaded as "12"
    // again.
    if (archive.GetVersion() >= 503)
        archive.Transfer(own.maxSubForms);
    else if (archive.IsStoring())
        archive << CStaticTools::ToLong(own.maxSubForms);
    else
        own.maxSubForms = IntegerText(archive.Read<int32_t>());

    archive.TransferAs<int32_t>(own.deleted);
    if (archive.IsStoring()) {
        archive << GetThemeAndQmpAsString();
    } else if (CString error; !SetThemeAndQmp(archive.Read<CString>(), error)) {
        // The id was loaded above, so the message can name the screen.
        archive.ThrowDamaged(Formatted(u"the overrides of the screen %ld cannot be read: %s", own.id.Get(), error));
    }
    archive.TransferAs<int32_t>(own.showDisabled, own.removeEmptySpaces);
    archive.Transfer(own.checkBoxSize, own.tabOrderType, own.toolbarPosition, own.toolbarColour);
    SerializeResourceIndex(archive, own.toolbarResource);
    archive.Transfer(own.toolbarResourcePosition);
}

void CEcran::SerializeResourceIndex(CArchive& archive, int& resource) const
{
    if (archive.IsLoading())
        archive >> resource;
    else
        archive << (m_questionnaire ? m_questionnaire->GetResourceNewIndex(resource) : -1);
}

void CEcran::SerializeOldWebOptions(CArchiveVersion& archive)
{
    using PageLayout = CInternetOptions::PageLayout;
    InternetSettings& web = *m_internetOptions.GetAdrSettings();

    // One flag stood for all the groups of options, and errors could not be styled for a single screen.
    bool useDefaults = m_internetOptions.IsUseDefaultBodyTag();
    archive.TransferAs<int32_t>(web.previousButton, web.pauseButton, m_properties.appointmentButton, useDefaults);
    if (archive.IsLoading()) {
        m_properties.previousButton = web.previousButton;
        // This order matters: when the flag is off, the next call still puts the errors back to
        // their default.
        m_internetOptions.SetUseDefaultAll(useDefaults);
        m_internetOptions.SetUseDefaultErrors(true);
    }

    // Holds the place of a text that is no longer kept, so that the fields after it line up.
    CString unused;
    archive.Transfer(web.header, web.footer, web.previousBitmap, web.pauseBitmap, web.nextBitmap, web.betweenButtons,
                     unused, web.nextProperties, web.pauseProperties, web.previousProperties, web.beforeButtons,
                     web.afterButtons);
    archive.TransferAs<int32_t>(web.headerColumn);
    archive.Transfer(web.headerColumnText, web.headerColumnTD, web.defaultTD);
    if (archive.GetVersion() < 403)
        return;

    // The old form knows only two layouts: any other than Table is stored as 0 and loaded as Flow.
    bool tableLayout = m_internetOptions.GetPageLayout() == PageLayout::Table;
    archive.TransferAs<int32_t>(tableLayout);
    if (archive.IsLoading())
        m_internetOptions.SetPageLayout(tableLayout ? PageLayout::Table : PageLayout::Flow);
    archive.Transfer(web.tableTag, web.bodyTag);
}

void CEcran::SerializeElements(CArchive& archive)
{
    if (archive.IsStoring()) {
        archive.SerializeArray(m_elements);
        return;
    }
    // Loaded apart first, because each element must be bound to this screen. Attaching keeps the
    // stored ids and does not touch the questionnaire.
    Elements loaded;
    archive.SerializeArray(loaded);
    for (auto& element : loaded)
        AttachElement(std::move(element));
}

void CEcran::Export(CMarkup& xml, const CQuestionnaire& questionnaire) const
{
    xml.AddElem(kScreenTag);
    WriteAttribute(xml, u"ID", GetCodeEcran());
    // The caption that the screen shows; a read tells again whether it is the default one.
    WriteAttribute(xml, u"Name", GetCaption(questionnaire));
    WriteAttribute(xml, u"BackCol", GetCouleurFond(), kWhite);
    WriteAttribute(xml, u"ForeCol", GetCouleurFond(), 0);
    WriteAttribute(xml, u"Deleted", IsDeleted(), false);
    WriteAttribute(xml, u"FormType", GetSubFormType(), SubFormType::None);
    WriteAttribute(xml, u"MaxForms", GetMaxSubForms(), CString());
    WriteAttribute(xml, u"Auto", IsAutoSubmit(), false);
    WriteAttribute(xml, u"CheckBoxSize", m_properties.checkBoxSize, kDefaultCheckBoxSize);
    WriteAttribute(xml, u"ToolbarCol", m_properties.toolbarColour, kDefaultToolbarColour);

    xml.IntoElem();
    CXMLTool::XMLWriteOptional(xml, kWebOptionsTag, m_internetOptions.ToString(), CString());
    CXMLTool::XMLWriteOptional(xml, kOverridesTag, GetThemeAndQmpAsString(), CString());
    xml.AddElem(kControlsTag);
    xml.IntoElem();
    for (const auto& element : m_elements)
        element->Export(xml, questionnaire);
    // Leaves the controls and then the screen, so that the caller's next element becomes a sibling
    // of this screen.
    xml.OutOfElem();
    xml.OutOfElem();
}

bool CEcran::Import(CMarkup& xml, CString& error)
{
    xml.IntoElem();
    // From the colour on, the defaults below equal those that Export passes for the same
    // attributes; change them in both places.
    SetCodeEcran(ReadAttribute(xml, u"ID", 0));
    SetLibelle(ReadAttribute(xml, u"Name", CString()));
    // Both colour attributes carry the background, and this one has always won.
    SetCouleurFond(ReadAttribute<COLORREF>(xml, u"ForeCol", 0));
    SetDeleted(ReadAttribute(xml, u"Deleted", false));
    SetSubFormType(ReadAttribute(xml, u"FormType", SubFormType::None));
    SetMaxSubForms(ReadAttribute(xml, u"MaxForms", CString()));
    SetAutoSubmit(ReadAttribute(xml, u"Auto", false));
    m_properties.checkBoxSize = ReadAttribute(xml, u"CheckBoxSize", kDefaultCheckBoxSize);
    m_properties.toolbarColour = ReadAttribute(xml, u"ToolbarCol", kDefaultToolbarColour);

    m_internetOptions.FromString(ReadChildText(xml, kWebOptionsTag));
    // Starts again from the first child, so that the order of the children does not matter.
    xml.ResetChildPos();
    CString unread;
    // A failure here does not stop the read: the controls are still imported and the cursor leaves
    // the screen, and only the result tells of it.
    if (!SetThemeAndQmp(ReadChildText(xml, kOverridesTag), unread))
        error = Formatted(u"The overrides of the screen %ld cannot be read: %s", GetCodeEcran(), unread);
    xml.ResetChildPos();
    if (xml.FindChildElem(kControlsTag)) {
        xml.IntoElem();
        // The call does all the work for one control, hence the empty body.
        while (CElement::Import(xml, this)) {
        }
        xml.OutOfElem();
    }
    xml.OutOfElem();
    return unread.IsEmpty();
}

bool CEcran::Import(CMarkup& xml, CQuestionnaire* questionnaire, int group, CString& error)
{
    if (!xml.FindChildElem(kScreenTag))
        return false;
    // The screen joins the questionnaire before it is read, and stays there when the read fails.
    const int index = questionnaire->AddEcran(std::make_unique<CEcran>());
    questionnaire->GetAdrScreenGroup(group)->AddScreen(index);

    CEcran& screen = *questionnaire->GetAdrEcran(index);
    screen.SetGroup(group);
    const bool read = screen.Import(xml, error);
    // Comes after the read, which sets the id. It only raises the highest: with 9, a screen 4
    // leaves 9 and a screen 12 gives 12.
    questionnaire->SetCodeEcranMax(std::max(questionnaire->GetCodeEcranMax(), screen.GetCodeEcran()));
    return read;
}

}  // namespace velto
