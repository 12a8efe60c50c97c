/*
 * Stores a screen element in two forms: a versioned binary archive and a Control element in XML.
 * In the archive no field has a name, so the order and width of the transfers are the format, and
 * the same calls both load and save. In XML, values are found by name, and a default stands for an
 * attribute that is left out. Export and Import therefore share one table of text children and one
 * visitor of option attributes, so that names and defaults agree in both directions.
 */
#include "foundation/archive_version.h"
#include "model/xml_attribute.h"
#include "questionnaire/questionnaire.h"
#include "screens/ecran.h"
#include "screens/element.h"

namespace velto {
namespace {

constexpr const char16_t* kControlTag = u"Control";
// The key is stored inside the custom property text, in archives as well as in XML, so renaming it
// would lose the input types already saved.
constexpr const char16_t* kInputTypeKey = u"String";
constexpr COLORREF kWhite = RGB(255, 255, 255);

/// A child that holds a text, and is left out when the text is empty.
struct TextChild {
    std::u16string_view name;
    // A plain function rather than a member pointer, so that a computed text such as
    // FixedCaptionOf fits the table too.
    CString (*get)(const CElement&);
    // Import calls it for each entry of the table, whether or not the file held that child.
    void (CElement::*set)(const CString&);
};

// Turns a member getter into a plain function that fits TextChild::get, with one instantiation for
// each getter.
template <auto Getter>
CString TextOf(const CElement& element)
{
    return (element.*Getter)();
}

// A dynamic caption counts as empty here, so Export leaves the caption child out and the file
// holds only captions that are fixed.
CString FixedCaptionOf(const CElement& element)
{
    return element.IsDynamicCaption() ? CString() : element.GetLibelle();
}

const TextChild kTextChildren[] = {
    {u"Caption", FixedCaptionOf, &CElement::SetLibelle},
    {u"DynRes", TextOf<&CElement::GetDynamicResource>, &CElement::SetDynamicResource},
    {u"Cell", TextOf<&CElement::GetHTMLCell>, &CElement::SetHTMLCell},
    {u"Before", TextOf<&CElement::GetHTMLBefore>, &CElement::SetHTMLBefore},
    {u"After", TextOf<&CElement::GetHTMLAfter>, &CElement::SetHTMLAfter},
    {u"Line", TextOf<&CElement::GetHTMLLine>, &CElement::SetHTMLLine},
    {u"InCtrl", TextOf<&CElement::GetHTMLControl>, &CElement::SetHTMLControl},
    {u"Block", TextOf<&CElement::GetResponseBlockAsString>, &CElement::SetResponseBlockFromString},
    {u"MMInCtrl", TextOf<&CElement::GetMMInControl>, &CElement::SetMMInControl},
    {u"MMAfter", TextOf<&CElement::GetMMAfter>, &CElement::SetMMAfter},
    {u"Custom", TextOf<&CElement::PrepareCustomProperties>, &CElement::ReadCustomProperties},
    {u"Class", TextOf<&CElement::GetHTMLClass>, &CElement::SetHTMLClass},
};

}  // namespace

CString CElement::PrepareCustomProperties() const
{
    CPropertyList properties;
    if (!GetHTMLInputType().IsEmpty())
        properties.SetProperty(kInputTypeKey, GetHTMLInputType());
    return properties.GetString();
}

// An empty text changes nothing. A text without the key also keeps the present input type, because
// that is passed as the fallback.
void CElement::ReadCustomProperties(const CString& text)
{
    if (!text.IsEmpty())
        SetHTMLInputType(CPropertyList(text, false).GetPropertyString(kInputTypeKey, GetHTMLInputType()));
}

void CElement::Serialize(CArchiveVersion& archive)
{
    SerializeOriginalFields(archive);
    SerializeLaterFields(archive);
}

void CElement::SerializeOriginalFields(CArchiveVersion& archive)
{
    Presentation& looks = m_presentation;
    // The id sits behind Get and Set, so it passes through a local variable that the archive can
    // read or fill. It is set back only after loading, and saving leaves the element's id
    // untouched.
    int32_t id = m_binding.id.Get();
    archive.Transfer(id, m_binding.questionId, m_binding.responseCode, m_binding.entryCode, m_binding.caption,
                     m_binding.type, looks.backColour, looks.foreColour);
    if (!archive.IsStoring())
        m_binding.id.Set(id);
    // Flags take 32 bits each in the archive. Another width would shift all the fields that
    // follow.
    archive.TransferAs<int32_t>(looks.transparent);
    archive.Transfer(looks.border, looks.formPosition, looks.selection, looks.bitmapCode, looks.bitmapName,
                     looks.bitmapPosition);
    looks.position.Serialize(archive);
    looks.font.Serialize(archive);

    // An element may stand outside a screen, and then there is no questionnaire to renumber its
    // resource.
    const CQuestionnaire* questionnaire = m_screen ? m_screen->GetQuestionnaire() : nullptr;
    // Saving writes the resource's new index in the questionnaire. Loading, or saving without a
    // questionnaire, transfers the number as it is.
    if (archive.IsStoring() && questionnaire)
        archive << questionnaire->GetResourceNewIndex(looks.resource);
    else
        archive.Transfer(looks.resource);

    archive.TransferAs<int32_t>(looks.startOnLoad, looks.fullScreen, looks.stretch, looks.keepRatio);
    archive.Transfer(looks.playCount, looks.dynamicResource);
    archive.TransferAs<int32_t>(looks.showOrder, looks.showEntryCode, m_binding.dynamicCaption);
    archive.Transfer(looks.editWidth, looks.editHeight, looks.htmlCell, looks.htmlBefore, looks.htmlAfter);
    archive.TransferAs<int32_t>(looks.sortItems, looks.deleted);
}

void CElement::SerializeLaterFields(CArchiveVersion& archive)
{
    Presentation& looks = m_presentation;
    // The blocks below follow the order of their versions. An archive of version 405, for example,
    // holds the blocks for 403 and 405 and ends there, and the fields of later blocks keep the
    // values that the element already has. A new field needs a block of its own with a higher
    // version, or older archives would be read out of step.
    const int32_t version = archive.GetVersion();
    if (version >= 403) {
        archive.Transfer(looks.htmlLine, looks.htmlControl);
        archive.TransferAs<int32_t>(looks.showTicks);
        archive.Transfer(looks.alignment);
    }
    if (version >= 405)
        archive.TransferAs<int32_t>(looks.startRecordingOnLoad, looks.allowRecordingPause);
    if (version >= 409)
        archive.Transfer(looks.scriptType);
    if (version >= 501) {
        // The response block is stored as text, so each direction needs its own conversion instead
        // of a shared Transfer.
        if (archive.IsStoring())
            archive << GetResponseBlockAsString();
        else
            SetResponseBlockFromString(archive.Read<CString>());
        archive.TransferAs<int32_t>(looks.errorControl, looks.generateHtmlFont);
        archive.Transfer(looks.skin);
        archive.TransferAs<int32_t>(looks.captionUpdate);
    }
    if (version >= 502)
        archive.Transfer(looks.mmInControl, looks.mmAfter);
    if (version >= 503) {
        archive.Transfer(looks.hierarchyLevel, looks.automaticHeight);
        // This one takes 16 bits, unlike the flags around it.
        archive.TransferAs<int16_t>(looks.htmlPosition);
        if (archive.IsStoring())
            archive << PrepareCustomProperties();
        else
            ReadCustomProperties(archive.Read<CString>());
        archive.Transfer(looks.htmlClass);
    }
}

// Element is const CElement when exporting and CElement when importing, so one list of names
// serves a visitor that reads the fields and one that assigns them. With "Play" absent, for
// instance, Import sets the play count to 1.
template <class Element, class Visit>
void CElement::VisitOptionAttributes(Element& element, Visit visit)
{
    auto& looks = element.m_presentation;
    visit(u"Auto", looks.startOnLoad, false);
    visit(u"Full", looks.fullScreen, false);
    visit(u"Stretch", looks.stretch, false);
    visit(u"Ratio", looks.keepRatio, true);
    // The default carries the type as well as the value: Import gives ReadAttribute nothing else
    // to deduce it from.
    visit(u"Play", looks.playCount, int16_t{1});
    visit(u"CtrlW", looks.editWidth, int16_t{40});
    // Not the height of a new element, but what existing files mean when they leave it out.
    visit(u"CtrlH", looks.editHeight, int16_t{40});
    visit(u"Sort", looks.sortItems, false);
    visit(u"Dynamic", element.m_binding.dynamicCaption, true);
    visit(u"Align", looks.alignment, TextAlignment::Left);
    visit(u"Error", looks.errorControl, false);
    visit(u"GenFont", looks.generateHtmlFont, false);
    visit(u"Live", looks.captionUpdate, false);
    visit(u"HLevel", looks.hierarchyLevel, -1);
    visit(u"AutoH", looks.automaticHeight, false);
}

void CElement::Export(CMarkup& xml, const CQuestionnaire& questionnaire) const
{
    xml.AddElem(kControlTag);
    WriteAttribute(xml, u"ID", GetCodeElement(), 0);
    WriteAttribute(xml, u"Deleted", EstSupprime(), false);
    WriteAttribute(xml, u"Question", GetCodeQuestion(), 0);
    WriteAttribute(xml, u"Response", GetCodeModalite(), 0);
    WriteAttribute(xml, u"Type", GetType());
    WriteAttribute(xml, u"BackCol", GetCouleurFond(), kWhite);
    WriteAttribute(xml, u"ForeCol", GetCouleurAvant(), 0);
    WriteAttribute(xml, u"Trans", IsTransparent(), true);
    WriteAttribute(xml, u"FormPos", GetFormPosition(), FormPosition::Band);
    WriteAttribute(xml, u"X", GetPosition().GetLeft());
    WriteAttribute(xml, u"Y", GetPosition().GetTop());
    WriteAttribute(xml, u"W", GetPosition().GetWidth());
    WriteAttribute(xml, u"H", GetPosition().GetHeight());
    // Like the archive, the file gets the resource's new index, and Import takes that number
    // unchanged.
    WriteAttribute(xml, u"Resource", questionnaire.GetResourceNewIndex(GetResource()), -1);
    VisitOptionAttributes(*this, [&](std::u16string_view name, auto value, auto byDefault) {
        WriteAttribute(xml, name, value, byDefault);
    });
    WriteAttribute(xml, u"HtmlPos", GetHTMLPosition(), HtmlPosition::Default);

    // The text children and the font go inside the Control element, and OutOfElem then returns to
    // its level, so that the next element becomes a sibling.
    xml.IntoElem();
    for (const TextChild& child : kTextChildren)
        CXMLTool::XMLWriteOptional(xml, child.name, child.get(*this), CString());
    GetPolice().Export(xml);
    xml.OutOfElem();
}

void CElement::Import(CMarkup& xml)
{
    // The caller has found the Control element as a child. This step makes it the current element,
    // whose attributes and children are read below.
    xml.IntoElem();
    SetCodeElement(ReadAttribute(xml, u"ID", 0));
    SetSupprime(ReadAttribute(xml, u"Deleted", false));
    SetCodeQuestion(ReadAttribute(xml, u"Question", 0));
    SetCodeModalite(ReadAttribute(xml, u"Response", 0));
    SetType(ReadAttribute(xml, u"Type", ScreenElementType::None));
    SetCouleurFond(ReadAttribute(xml, u"BackCol", kWhite));
    // The type is given because a bare 0 would be read as an int.
    SetCouleurAvant(ReadAttribute<COLORREF>(xml, u"ForeCol", 0));
    SetTransparent(ReadAttribute(xml, u"Trans", true));
    SetFormPosition(ReadAttribute(xml, u"FormPos", FormPosition::Band));
    SetPosition({ReadAttribute(xml, u"X", 0.0), ReadAttribute(xml, u"Y", 0.0), ReadAttribute(xml, u"W", 0.0),
                 ReadAttribute(xml, u"H", 0.0)});
    SetResource(ReadAttribute(xml, u"Resource", -1));
    VisitOptionAttributes(*this, [&](std::u16string_view name, auto& value, auto byDefault) {
        value = ReadAttribute(xml, name, byDefault);
    });
    // Read as a 16-bit number, the width that it has in the archive, and then converted to the
    // enumeration.
    SetHTMLPosition(HtmlPosition{ReadAttribute<int16_t>(xml, u"HtmlPos", 0)});

    for (const TextChild& child : kTextChildren)
        (this->*child.set)(ReadChildText(xml, child.name));
    // Looking up the texts moves the child position, so the search for the font has to start again
    // from the first child.
    xml.ResetChildPos();
    m_presentation.font.Import(xml);
    xml.OutOfElem();
}

// Reads the next Control child and adds it to the screen, which must not be null. The child
// position stays on the element just read, so repeated calls walk through the siblings until one
// returns false.
bool CElement::Import(CMarkup& xml, CEcran* screen)
{
    if (!xml.FindChildElem(kControlTag))
        return false;
    auto element = std::make_unique<CElement>();
    element->Import(xml);
    // The element is handed over only once it is completely read, and the screen takes ownership
    // of it.
    screen->AddElement(std::move(element));
    return true;
}

}  // namespace velto
