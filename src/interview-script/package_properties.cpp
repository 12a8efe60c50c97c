/*
 * Turns a property of a control or page template into the value that a page, a JSON text or a
 * script sees. Lookups go through Find, which takes the value set for the page or else the
 * default, translates it and keeps track of which parts come from outside. The public readers then
 * shape that result: file properties become URLs, question properties lead to an entry, and
 * numbers are parsed. Text keeps its origins up to the last step, where it is escaped for its
 * target.
 */
#include "interview-script/package_properties.h"

#include "design-packages/qmc_control.h"
#include "design-packages/qmx_page.h"
#include "foundation/static_tools.h"
#include "interview-script/masque_language.h"
#include "interview/masque_saisie.h"
#include "model/media_resource.h"
#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "screens/element_virtual.h"
#include "web-pages/internet_page_state.h"

namespace velto {

using PropertyType = CQmxObject::cptPropertyType;

// Only Number and Boolean properties can give a number: true gives 1 and a Number holding 12 gives
// 12, but a String holding 12 gives nothing. Callers must handle the empty result.
std::optional<double> PropertyNumber(const CString& text, PropertyType type)
{
    if (type == PropertyType::Boolean && (text == u"true" || text == u"false"))
        return text == u"true";
    const bool isNumeric = type == PropertyType::Number || type == PropertyType::Boolean;
    if (double number = 0; isNumeric && CStaticTools::EstDouble(text, number, true))
        return number;
    return std::nullopt;
}

// Without a page state the package is dropped too, so the single test of m_package in Find also
// covers its uses of m_state.
CPackageProperties::CPackageProperties(const CQmxObject* package, bool isControl, const CInternetPageState* state,
                                       const CMasqueSaisie& interview)
    : m_package(state ? package : nullptr), m_isControl(isControl), m_state(state), m_interview(interview)
{
    // The position decides which entry piped answers and related questions refer to: that of the
    // element being rendered, or else the interview's active one.
    const CElementVirtual* element = state ? state->GetQMCElement() : nullptr;
    m_position = element ? element->GetPositionSaisie() : interview.GetReponseActive();
}

CPackageProperties CPackageProperties::OfControl(const CQmcControl* control, const CInternetPageState* state,
                                                 const CMasqueSaisie& interview)
{
    return {control, true, state, interview};
}

CPackageProperties CPackageProperties::OfPage(const CInternetPageState* state, const CMasqueSaisie& interview)
{
    return {state ? state->GetQMP() : nullptr, false, state, interview};
}

// Gives nothing only when there is no package or no such property, and reports the latter. The
// target matters already here, since it is part of the translation's context.
std::optional<CPackageProperties::Value> CPackageProperties::Find(const CString& name, TextTarget target) const
{
    if (!m_package)
        return std::nullopt;
    const CQmxObject::CQmxProperty* property = nullptr;
    if (!m_package->FindProperty(name, property)) {
        m_interview.SendMissingPropertyToDebug(name);
        return std::nullopt;
    }
    // Overrides are stored under the property's own id, however the script spells it.
    const auto findOverride =
        m_isControl ? &CInternetPageState::IsQmcPropertyValue : &CInternetPageState::IsQmpPropertyValue;
    // The default is put in first and stands unless one of the two lookups replaces it. The name
    // as spelled is tried before the property's id.
    CString stored = property->GetDefaultValue();
    if (!(m_state->*findOverride)(name, stored))
        (m_state->*findOverride)(property->GetID(), stored);

    const TranslateContext context{.position = m_position, .pageState = m_state, .target = target};
    CMixedText text = m_interview.TranslateMixed(m_state->WithOrigins(stored), context);
    // A structural property must not be shaped by outside text, so a value containing any is
    // replaced by the default. The default may pipe an answer too, and then the property ends up
    // empty.
    if (property->IsStructural() && text.HasOutsideText()) {
        text = m_interview.TranslateMixed(CMixedText(property->GetDefaultValue()), context);
        if (text.HasOutsideText())
            text = CMixedText();
    }
    // The colour is converted after translation, so that a piped value is converted as well.
    if (property->GetType() == PropertyType::Color)
        text = CMixedText(property->OutputColor(text.Text()));
    return Value{property->GetType(), std::move(text)};
}

// Gives nothing when the text is no whole number or no resource has that id, so the caller can
// fall back to the text.
std::optional<CString> CPackageProperties::UrlById(const CString& text) const
{
    const CQuestionnaire& questionnaire = *m_interview.GetQuestionnaire();
    int resource = -1;
    if (int32_t id = 0; !CStaticTools::EstLong(text, id) || !questionnaire.FindResourceById(id, resource))
        return std::nullopt;
    const int group = questionnaire.GetResource(resource).GetCode();
    // Resources with the same non-zero code are variants of one another. The variant for the
    // current language and version is preferred, and the resource found by id stays if there is
    // none.
    if (int localised = -1;
        group != 0 &&
        questionnaire.FindLocalisedResource(localised, group, m_interview.GetLanguageId(), m_interview.GetVersionId()))
        resource = localised;
    return m_interview.GetResourceUrl(resource);
}

std::optional<CString> CPackageProperties::UrlByName(const CString& text) const
{
    if (int resource = -1; m_interview.GetQuestionnaire()->FindResourceByName(text, resource))
        return m_interview.GetResourceUrl(resource);
    return std::nullopt;
}

// The text is a question's id. An unknown question gives nothing, which GetEntry relies on to
// report it.
std::optional<int> CPackageProperties::FindEntry(const CString& text) const
{
    const CQuestion* question = nullptr;
    if (!m_interview.GetQuestionnaire()->FindQuestionById(CStaticTools::ToLong(text), question))
        return std::nullopt;
    return m_interview.FindRelatedEntry(m_position, *question, false);
}

CMixedText CPackageProperties::FindText(const CString& name, TextTarget target) const
{
    const std::optional<Value> value = Find(name, target);
    if (!value)
        return {};
    if (value->type != PropertyType::File)
        return value->text;
    // A control refers to a file by resource id, a page template by resource name. If no resource
    // matches, the text itself is used, so a literal address still works.
    const std::optional<CString> url = m_isControl ? UrlById(value->text.Text()) : UrlByName(value->text.Text());
    return url ? CMixedText(*url) : value->text;
}

CMixedText CPackageProperties::GetText(const CString& name) const
{
    return FindText(name, TextTarget::Html).Piped();
}

// The text is escaped before the quotes are added, or they would be escaped too. For a Number, an
// answer of 12 is written bare, while an answer of 12;x becomes the string "12;x".
CMixedText CPackageProperties::GetJson(const CString& name, PropertyType type) const
{
    const CMixedText text = FindText(name, TextTarget::JsonString);
    CMixedText json = text.EscapedWithOrigins(TextTarget::JsonString);
    const bool isNumeric = type == PropertyType::Number || type == PropertyType::Boolean;
    // Without quotes, outside text that is no number would be code.
    if (isNumeric && (!text.HasOutsideText() || PropertyNumber(text.Text(), type)))
        return json;
    CMixedText quoted(u"\"");
    quoted.Append(json);
    quoted.Append(u"\"");
    return quoted;
}

// The value is left as it was when the property is not found, so callers must clear it beforehand
// if it may hold something.
void CPackageProperties::GetTypedValue(const CString& name, CTokenRunValue& value) const
{
    const std::optional<Value> found = Find(name, TextTarget::Html);
    if (!found)
        return;
    const CString& text = found->text.Text();
    switch (found->type) {
    case PropertyType::Number:
    case PropertyType::Boolean:
        // Text that is no number gives the empty value and not 0, so a script can tell the two
        // apart.
        value.SetValue(PropertyNumber(text, found->type).value_or(CTokenRunValue::kEmpty));
        break;
    case PropertyType::String:
    case PropertyType::Color: SetMixedValue(value, found->text.Piped()); break;
    case PropertyType::File:
        if (const std::optional<CString> url = UrlByName(text))
            value.SetValue(*url);
        else
            SetMixedValue(value, found->text.Piped());
        break;
    case PropertyType::Question: {
        // An unknown question becomes entry -1, for which no question is found below, and the
        // result is then empty text.
        const int entry = FindEntry(text).value_or(-1);
        const CQuestion* question = m_interview.GetQuestionParNroReponse(entry);
        const CString answer = question ? m_interview.GetReponse(entry).GetReponse() : CString();
        // The answer to an open question is typed by the respondent and is marked as outside text;
        // other answers are not.
        if (question && question->EstOuverte())
            value.SetOutsideText(answer);
        else
            value.SetValue(answer);
        break;
    }
    }
}

// Gives -1 whenever there is no entry. An empty property is a valid way to name no question and is
// not reported, but a text that matches no question is.
int CPackageProperties::GetEntry(const CString& name) const
{
    const std::optional<Value> value = Find(name, TextTarget::Html);
    if (!value || value->type != PropertyType::Question || value->text.IsEmpty())
        return -1;
    const std::optional<int> entry = FindEntry(value->text.Text());
    if (!entry)
        m_interview.SendMissingPropertyToDebug(name);
    return entry.value_or(-1);
}

// For callers that want finished text: the origins are used up by the escaping here, so the result
// must not be escaped for HTML again.
CString CMasqueLanguage::GetQMCPropertyValue(const CString& name, const CInternetPageState* pageState,
                                             const CQmcControl* control, const CMasqueSaisie& interview)
{
    return CPackageProperties::OfControl(control, pageState, interview).GetText(name).Escaped(TextTarget::Html);
}

CString CMasqueLanguage::GetQMPPropertyValue(const CString& name, const CInternetPageState* pageState,
                                             const CMasqueSaisie& interview)
{
    return CPackageProperties::OfPage(pageState, interview).GetText(name).Escaped(TextTarget::Html);
}

void CMasqueLanguage::GetQMCPropertyValueAsVariant(const CString& name, const CInternetPageState* pageState,
                                                   const CQmcControl* control, const CMasqueSaisie& interview,
                                                   CTokenRunValue& value)
{
    CPackageProperties::OfControl(control, pageState, interview).GetTypedValue(name, value);
}

void CMasqueLanguage::GetQMPPropertyValueAsVariant(const CString& name, const CInternetPageState* pageState,
                                                   const CMasqueSaisie& interview, CTokenRunValue& value)
{
    CPackageProperties::OfPage(pageState, interview).GetTypedValue(name, value);
}

}  // namespace velto
