// The default control of each kind of question and the default page template. The document names them by id, the web
// options by name.

#include "design-packages/qmc_control.h"
#include "model/media_resource.h"
#include "questionnaire/questionnaire.h"
#include "web-pages/internet_options.h"

namespace velto {
namespace {

// Links the key under which the document stores a default control to the name of the group that
// holds it in the web options.
struct ControlKind {
    int32_t key;
    const char16_t* group;
};

// Key 6 has no row, so a default control stored under it is not carried over in either direction.
constexpr ControlKind kControlKinds[] = {
    {0, u"Chapter"},  {1, u"Single"},    {2, u"Numeric"},       {3, u"Date"},
    {4, u"Open"},     {5, u"Multiple"},  {7, u"SingleLoop"},    {8, u"NumericLoop"},
    {9, u"DateLoop"}, {10, u"OpenLoop"}, {11, u"MultipleLoop"},
};

// The control's name sits among the ordinary properties of its group under this key, so both
// directions have to treat it apart from the others.
constexpr char16_t kControlName[] = u"QMCName";

}  // namespace

void CQuestionnaire::SyncGenerationFromInternetOptions()
{
    // Emptied first, so that a kind whose group is missing from the options ends up without a
    // default instead of keeping its old one.
    m_defaultControls.clear();
    m_controlProperties.clear();
    for (const ControlKind& kind : kControlKinds)
        SetQuestionnaireGeneration(m_internetOptions->GetGenerationOptions(), kind.key, kind.group);
}

void CQuestionnaire::SetQuestionnaireGeneration(const GenerationOptions& options, int32_t questionType,
                                                const CString& group)
{
    const auto found = options.find(group);
    if (found == options.end())
        return;
    const PropertyMap& properties = found->second;
    const auto controlName = properties.find(kControlName);
    // Gets its value from FindQmcByName, so the portal id may be read only after that call has
    // succeeded; the order of the tests ensures it. The document stores portal ids, so a control
    // with portal id 0 is passed over together with its properties.
    int index = 0;
    if (controlName == properties.end() || !FindQmcByName(index, controlName->second) ||
        GetResource(index).GetPortalId() == 0)
        return;

    SetQuestionTypeDefaultControlId(questionType, GetResource(index).GetPortalId());
    for (const auto& [name, value] : properties) {
        if (name != kControlName)
            SetDefaultControlProperty(questionType, name, value);
    }
}

void CQuestionnaire::SyncGenerationFromQuestionnaire(const ResourcesById& controls)
{
    // Built from nothing and set as a whole, so groups of the former options do not survive.
    GenerationOptions options;
    for (const ControlKind& kind : kControlKinds)
        SetInternetOptionsGeneration(controls, options, kind.key, kind.group);
    m_internetOptions->SetGenerationOptions(options);
}

void CQuestionnaire::SetInternetOptionsGeneration(const ResourcesById& controls, GenerationOptions& options,
                                                  int32_t questionType, const CString& group) const
{
    const auto controlId = m_defaultControls.find(questionType);
    // Two lookups in a row: from the kind to the control id, then from the id to the resource. A
    // miss in either ends at controls.end(), and a null resource is turned away as well.
    const auto found = controlId != m_defaultControls.end() ? controls.find(controlId->second) : controls.end();
    if (found == controls.end() || !found->second)
        return;
    CMediaResource& resource = *found->second;
    // Has to run before GetControl, which gives the control read from the package.
    resource.PrepareQmxObjectFromMemoryWithoutExtraction(nullptr);
    // A package that could not be read leaves no control, or one without a name.
    if (!resource.GetControl() || resource.GetControl()->GetName().IsEmpty())
        return;

    // The brackets create the group, so this waits until the control has a name; a kind that fails
    // above leaves no empty group.
    PropertyMap& properties = options[group];
    properties[kControlName] = resource.GetControl()->GetName();
    // insert does not overwrite, so the name set above wins over a stored property with the same
    // key.
    if (const auto defaults = m_controlProperties.find(questionType); defaults != m_controlProperties.end())
        properties.insert(defaults->second.begin(), defaults->second.end());
}

void CQuestionnaire::SetPageIdFromInternetOptions()
{
    int index = 0;
    // Without DOM screens, or without a template of that name, both fields keep their values.
    if (!IsUsingDOMScreens() || !FindQmpByName(index, m_internetOptions->GetMainQmp()))
        return;
    const CMediaResource& resource = GetResource(index);
    // The flag tells which kind of id the next field holds. Portal id 31 gives true and 31; portal
    // id 0 with the resource's own id 4 gives false and 4.
    m_pageInPortal = resource.GetPortalId() > 0;
    m_defaultPageTemplateId = m_pageInPortal ? resource.GetPortalId() : resource.GetId();
}

}  // namespace velto
