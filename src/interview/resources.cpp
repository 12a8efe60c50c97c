/*
 * Puts resource addresses together for the interview's screens and picks the resource of elements
 * that choose theirs through an expression. The UpdateResourcePath overloads set the member path
 * that GetResourceUrl later puts in front of a resource's address when the questionnaire uses DOM
 * screens. Texts have their resource placeholder rewritten just before they are translated.
 */
#include "foundation/static_tools.h"
#include "interview/debugger_messages.h"
#include "interview/masque_saisie.h"
#include "platform/wnd.h"
#include "questionnaire/questionnaire.h"
#include "screens/ecran.h"
#include "screens/element.h"
#include "web-pages/internet_options.h"

namespace velto {

namespace {

/// Relative to the page's address.
constexpr std::u16string_view kDefaultResourcePath = u"../Resources/";

/// Elements of this stored type keep their resource.
constexpr auto kTypeWithoutDynamicResource = static_cast<ScreenElementType>(17);

/// The entry of the screen's first element that has one; -1 for none.
int FirstEntryOf(const CEcran& screen)
{
    for (const auto& element : screen.GetElements()) {
        if (!element->EstSupprime() && element->GetPositionSaisie() != -1)
            return element->GetPositionSaisie();
    }
    return -1;
}

}  // namespace

CString CMasqueSaisie::GetResourceUrl(int resource) const
{
    CString url = m_questionnaire->GetResourceUrl(resource);
    if (!m_questionnaire->IsUsingDOMScreens())
        return url;
    // Adds a slash only where the path lacks one: "img" and "img/" both turn "a.png" into
    // "img/a.png".
    return m_resourcePath + (m_resourcePath.EndsWith(u"/") ? u"" : u"/") + url;
}

void CMasqueSaisie::RetrieveResourcePath(const CInternetOptions* options, CString& path) const
{
    path = m_debugWindow ? options->GetResourceTestPath() : options->GetResourceLivePath();
    // The window gets the address of the caller's string and can replace the path in place.
    // SendMessage returns only after the message is handled, so the string outlives its use there.
    if (m_debugWindow)
        m_debugWindow->SendMessage(DebugMessage::ResourcePath, reinterpret_cast<WPARAM>(&path));
}

void CMasqueSaisie::UpdateResourcePath()
{
    CString folder;
    RetrieveResourcePath(&m_questionnaire->GetInternetOptions(), folder);
    if (folder.IsEmpty())
        m_resourcePath = m_resourcePathForCaption = kDefaultResourcePath;
}

void CMasqueSaisie::UpdateResourcePath(const CDOMElement* /*page*/)
{
    m_resourcePath = m_resourcePathForCaption = kDefaultResourcePath;
}

void CMasqueSaisie::UpdateResourcePath(const CEcran* screen)
{
    // A screen whose group lies outside 0 to count - 1 leaves both paths as they were.
    if (screen->GetGroup() >= 0 && screen->GetGroup() < m_questionnaire->GetScreenGroupCount())
        m_resourcePath = m_resourcePathForCaption = kDefaultResourcePath;
}

void CMasqueSaisie::TransformResourceURLIntoPath(CString& text) const
{
    CStaticTools::ReplaceCaseInsensitive(text, u"??respath??", u"??physicalrespath??");
}

CMixedText CMasqueSaisie::TranslateWithResourcePaths(CString text, int position, TextTarget target) const
{
    // Has to come before the translation, which consumes the text and would otherwise meet the
    // untransformed placeholder.
    TransformResourceURLIntoPath(text);
    return TranslateMixed(CMixedText(std::move(text)), {.position = position, .target = target});
}

void CMasqueSaisie::LinkDynamicResources(CEcran* screen) const
{
    for (const auto& element : screen->GetElements()) {
        if (element->EstSupprime() || element->GetType() == kTypeWithoutDynamicResource ||
            element->GetDynamicResource().IsEmpty())
            continue;
        // An element without an entry of its own has its expression evaluated at the screen's
        // first entry, or at -1 if the screen has none.
        const int position = element->GetPositionSaisie() != -1 ? element->GetPositionSaisie() : FirstEntryOf(*screen);
        int32_t code = 0;
        int resource = 0;
        // If the result is no number, or no resource matches its code for this language and
        // version, the element keeps the resource it had.
        if (CStaticTools::EstLong(EvaluateCode(element->GetDynamicResource(), position), code) &&
            m_questionnaire->FindLocalisedResource(resource, code, m_languageId, m_versionId))
            element->SetResource(resource);
    }
}

}  // namespace velto
