/*
 * Implements how a screen copies itself, manages its elements, resolves its caption and overrides,
 * and answers lookups about questions and entry positions. Elements enter through AttachElement,
 * which binds them to the screen; AddElement first settles the element's id against the
 * questionnaire's highest one. Captions and theme values follow one pattern: a stored value
 * applies unless a flag or an absent entry says that the default does. The questionnaire is a
 * borrowed pointer that may be null, so methods that need questions take one as a parameter.
 */
#include "screens/ecran.h"

#include <algorithm>
#include <optional>

#include "model/memory_usage.h"
#include "model/question.h"
#include "platform/encoding.h"
#include "questionnaire/list_helpers.h"
#include "questionnaire/questionnaire.h"

namespace velto {

using PropId = CInternetTheme::PropId;

const CRuntimeClass CEcran::kRuntimeClass = CRuntimeClass::Of<CEcran, CObjet>("CEcran");

CEcran::CEcran()
{
    m_internetOptions.SetUseDefaultAll(true);
}

CEcran::CEcran(const CEcran& source)
    : CObjet(source),
      CEcranVirtual(source),
      m_properties(source.m_properties),
      m_internetOptions(source.m_internetOptions),
      m_questionnaire(source.m_questionnaire)
{
    m_elements.reserve(source.m_elements.size());
    // Each element points back to its screen, so the copy clones them. AttachElement leaves the
    // ids and the questionnaire's highest id alone.
    for (const auto& element : source.m_elements)
        AttachElement(std::make_unique<CElement>(*element));
}

CEcran& CEcran::operator=(const CEcran& source)
{
    // Without this test, a self-assignment would clear the very elements that the loop below
    // copies.
    if (this == &source)
        return *this;
    CopyProperties(source);
    DeleteAllElements();
    for (const auto& element : source.m_elements)
        AddElement(std::make_unique<CElement>(*element));
    return *this;
}

void CEcran::CopyProperties(const CEcran& source)
{
    m_properties = source.m_properties;
    m_internetOptions = source.m_internetOptions;
}

uint32_t CEcran::CalculateMemoryUsage(bool countedByContainer) const
{
    uint32_t bytes = EstimateMemory(*this, countedByContainer, m_properties.caption, m_properties.maxSubForms);
    bytes += static_cast<uint32_t>(m_elements.size() + sizeof(void*));
    for (const auto& element : m_elements)
        bytes += element->CalculateMemoryUsage(false);
    return bytes;
}

void CEcran::SetCaption(const CString& text, bool custom)
{
    // The text is stored even when it is not custom: GetDefaultCaption falls back to it when the
    // shortcuts cannot be joined.
    SetLibelle(text);
    SetUseDefaultCaption(!custom);
}

CString CEcran::GetCaption(const CQuestionnaire& questionnaire) const
{
    return IsUseDefaultCaption() ? GetDefaultCaption(questionnaire) : GetLibelle();
}

CString CEcran::GetDefaultCaption(const CQuestionnaire& questionnaire) const
{
    return JoinUsedShortcuts(questionnaire).value_or(GetLibelle());
}

void CEcran::CheckDefaultCaption(const CQuestionnaire& questionnaire)
{
    // Without all of its questions the screen has no default caption to compare with: the one it shows then is its
    // own text, which would always match and be replaced once the questions are there.
    // A store that cut a long default caption to its column keeps no whole one to compare with.
    const std::optional<CString> shortcuts = JoinUsedShortcuts(questionnaire);
    // A joined text of 300 characters matches a stored caption that holds its first 255. One of 40
    // characters must match in full. An empty optional turns the default off.
    SetUseDefaultCaption(
        shortcuts && (*shortcuts == GetLibelle() || (shortcuts->GetLength() > kLongestStoredCaption &&
                                                     LeftWhole(*shortcuts, kLongestStoredCaption) == GetLibelle())));
}

void CEcran::SetThemeProperty(PropId id, const CString& value, bool useDefault)
{
    // These two properties live in two places: IsThemePropertyDefined reads them from the web page
    // options, while ApplyOverriddenTheme and the stored text use the map. Both must change
    // together. Going back to the default only sets the flag and leaves the old text in the
    // options.
    if (id == PropId::AdditionalJavascript) {
        m_internetOptions.SetUseDefaultMainJavaScript(useDefault);
        if (!useDefault)
            m_internetOptions.SetMainJavaScript(value);
    } else if (id == PropId::AdditionalCSS) {
        m_internetOptions.SetUseDefaultCss(useDefault);
        if (!useDefault)
            m_internetOptions.SetMainCss(value);
    }

    if (useDefault)
        m_properties.theme.erase(id);
    else
        m_properties.theme[id] = value;
}

bool CEcran::IsThemePropertyDefined(PropId id, CString& value) const
{
    // Null means that the screen inherits the property; `value` then keeps what the caller put in
    // it.
    const CString* defined = nullptr;
    if (id == PropId::AdditionalJavascript)
        defined = m_internetOptions.IsUseDefaultMainJavaScript() ? nullptr : &m_internetOptions.GetMainJavaScript();
    else if (id == PropId::AdditionalCSS)
        defined = m_internetOptions.IsUseDefaultCss() ? nullptr : &m_internetOptions.GetMainCss();
    else if (const auto found = m_properties.theme.find(id); found != m_properties.theme.end())
        defined = &found->second;

    if (defined)
        value = *defined;
    return defined != nullptr;
}

void CEcran::ApplyOverriddenTheme(CInternetTheme& theme) const
{
    for (const auto& [id, value] : m_properties.theme)
        theme.SetPropertyString(id, value);
}

void CEcran::SetQmpProperty(const CString& name, const CString& value, bool remove)
{
    // Removing ignores `value`, and a name that is not there is no error.
    if (remove)
        m_properties.pageTemplate.erase(name);
    else
        m_properties.pageTemplate[name] = value;
}

bool CEcran::IsQmpPropertyDefined(const CString& name, CString& value) const
{
    const auto found = m_properties.pageTemplate.find(name);
    if (found == m_properties.pageTemplate.end())
        return false;
    value = found->second;
    return true;
}

void CEcran::ApplyOverriddenQmpProperties(PropertyMap& properties) const
{
    for (const auto& [name, value] : m_properties.pageTemplate)
        properties[name] = value;
}

int CEcran::AddElement(std::unique_ptr<CElement> element)
{
    if (m_questionnaire) {
        int32_t highest = m_questionnaire->GetCodeElementMax();
        // With a highest id of 7, an element with id 12 keeps it and raises the highest to 12; one
        // with id 5 changes nothing, so the questionnaire is not written to.
        element->SetCodeElement(ClaimId(highest, element->GetCodeElement()));
        // Adding an element edits the document, although the screen otherwise only reads it.
        if (highest != m_questionnaire->GetCodeElementMax())
            const_cast<CQuestionnaire*>(m_questionnaire)->SetCodeElementMax(highest);
    }
    return AttachElement(std::move(element));
}

int CEcran::AttachElement(std::unique_ptr<CElement> element)
{
    // Must come before the move, which leaves `element` empty.
    element->SetEcran(this);
    return AppendTo(m_elements, std::move(element));
}

void CEcran::EnleverElementsInactifs()
{
    // Removing destroys the elements and shifts the indexes after them, so pointers and indexes
    // taken earlier no longer hold.
    RemoveElementsIf([](const CElement& element) { return element.EstInactif(); });
}

void CEcran::EnleverElementsNonAffectes()
{
    // Elements with question code 0 stay, even without an entry position.
    RemoveElementsIf(
        [](const CElement& element) { return element.GetCodeQuestion() != 0 && element.GetPositionSaisie() == -1; });
}

bool CEcran::FindElementByID(int32_t id, const CElement*& element) const
{
    int index = 0;
    FindFirst(m_elements, index, [id](const CElement& candidate) { return candidate.GetCodeElement() == id; });
    return ReportObject(m_elements, index, element);
}

bool CEcran::FindControl(ScreenElementType type, int entry, int32_t questionId, int32_t responseCode, CElement*& found)
{
    found = nullptr;
    for (const auto& element : m_elements) {
        if (element->IsControl(type, entry, questionId, responseCode)) {
            found = element.get();
            return true;
        }
        // The block itself was compared above; only then are its panes searched.
        if (element->GetType() == ScreenElementType::ResponseBlock &&
            element->FindControl(type, entry, questionId, responseCode, found))
            return true;
    }
    return false;
}

bool CEcran::FindControl(ScreenElementType type, int entry, int32_t questionId, int32_t responseCode,
                         CElementVirtual*& found)
{
    // A reference to a CElement pointer cannot bind to a CElementVirtual pointer, so the result
    // passes through a local one.
    CElement* element = nullptr;
    FindControl(type, entry, questionId, responseCode, element);
    found = element;
    return found != nullptr;
}

int CEcran::GetFirstPositionSaisie() const
{
    int first = INT32_MAX;
    for (const auto& element : m_elements) {
        if (element->GetPositionSaisie() != -1)
            first = std::min(first, element->GetPositionSaisie());
    }
    // Positions 0 and 4 give 1, positions 3 and 5 give 3. With no position the start value
    // INT32_MAX comes through.
    return std::max(first, 1);
}

void CEcran::FindEntryPositions(std::set<int>& entries, const CMasqueSaisie& interview) const
{
    for (const auto& element : m_elements)
        element->FindEntryPositions(entries, interview);
}

void CEcran::GetUsedQuestionIDs(std::set<int32_t>& ids, const CQuestionnaire& questionnaire) const
{
    int32_t previousId = 0;
    for (const auto& element : m_elements) {
        if (element->EstSupprime())
            continue;
        element->GetUsedQuestionIDs(ids, questionnaire);

        // A question usually has a run of elements, one for each response.
        const int32_t id = element->GetCodeQuestion();
        const CQuestion* question = nullptr;
        // The exchange runs only for ids above 0, so elements without a question do not break a
        // run: 5, 0, 5 looks question 5 up once. The order 5, 7, 5 looks it up twice, which the
        // set absorbs.
        if (id > 0 && id != std::exchange(previousId, id) && questionnaire.FindQuestionById(id, question) &&
            question->EstAModalite())
            question->GetSemiOpenQuestionIDs(ids);
    }
}

bool CEcran::EstPourCodeQuestion(int32_t questionId, const CQuestionnaire& questionnaire) const
{
    return std::ranges::any_of(m_elements, [&](const auto& element) {
        if (element->EstSupprime())
            return false;
        // The element's own question is compared first, which spares building the set below.
        if (element->GetCodeQuestion() == questionId)
            return true;
        std::set<int32_t> ids;
        element->GetUsedQuestionIDs(ids, questionnaire);
        return ids.contains(questionId);
    });
}

}  // namespace velto
