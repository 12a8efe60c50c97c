// Turning DOM pages back into classic screens: one plain column to a page, which keeps its design packages.

#include <algorithm>

#include "design-packages/qmc_control.h"
#include "model/question.h"
#include "questionnaire/list_helpers.h"
#include "questionnaire/merging_pages.h"
#include "questionnaire/questionnaire.h"
#include "screens/dom_element.h"
#include "screens/ecran.h"
#include "screens/screen_group.h"

namespace velto {
namespace {

using Type = CDOMElement::Type;

// In twips.
constexpr double kMargin = 150;
constexpr double kColumnWidth = 7500;
constexpr double kCaptionHeight = 1500;
constexpr double kBlockHeight = 3000;

/// The index of the package of that type that has the id, as its portal id or as its resource id; -1 for none.
int FindPackage(const CQuestionnaire& questionnaire, ResourceType type, int32_t id, bool inPortal)
{
    int index = 0;
    const auto matches = [&](const CMediaResource& resource) {
        return resource.GetType() == type && (inPortal ? resource.GetPortalId() : resource.GetId()) == id;
    };
    // An id of -1 is turned away before the search, so it cannot match a package that has -1 as
    // its own id.
    return id != -1 && FindFirst(questionnaire.AccessResources(), index, matches) ? index : -1;
}

bool IsWithinDeleted(const CDOMElement* element)
{
    // The climb stops at the first deleted element, the starting one included. Running past the
    // root leaves null, which means that nothing on the way was deleted.
    while (element && !element->IsDeleted())
        element = element->GetParent();
    return element != nullptr;
}

/// The first group that is not deleted gives up its screens. Without one, a group is made.
int ClearedScreenGroup(CQuestionnaire& questionnaire)
{
    for (int index = 0; index < questionnaire.GetScreenGroupCount(); ++index) {
        if (!questionnaire.GetScreenGroup(index).IsDeleted()) {
            questionnaire.GetAdrScreenGroup(index)->DeleteScreens(true);
            return index;
        }
    }
    auto settings = std::make_unique<CGenerationSettings>();
    settings->SetTemplateName(u"Screens");
    return questionnaire.AddScreenGroupFromSettings(std::move(settings), true);
}

// Builds one screen from one page. The screen under construction and the next free height are
// members, and Convert gives the screen away, so each page needs a new converter.
class PageConverter {
public:
    explicit PageConverter(CQuestionnaire& questionnaire) : m_questionnaire(questionnaire) {}

    std::unique_ptr<CEcran> Convert(const CDOMElement& page)
    {
        // The screen numbers its elements through its questionnaire.
        m_screen->SetQuestionnaire(&m_questionnaire);
        m_screen->SetCaption({}, false);
        if (page.GetPageTemplateId() > 0)
            m_screen->SetResource(FindPackage(m_questionnaire, ResourceType::PageTemplate, page.GetPageTemplateId(),
                                              page.IsPageInPortal()));
        // The page's extension properties go with it, so that its template keeps its settings on
        // the screen.
        for (const auto& [name, value] : page.GetExtensionProperties())
            m_screen->SetQmpProperty(name, value, false);
        AddDescendantsOf(page);
        return std::move(m_screen);
    }

private:
    void AddDescendantsOf(const CDOMElement& parent)
    {
        // Depth first, with a parent before its children, so the column follows the order of the
        // tree. A deleted child is skipped with all that it holds. Elements that are neither
        // caption nor control add nothing themselves, but their descendants are still visited.
        for (const CDOMElement* child : parent.GetChildren()) {
            if (child->IsDeleted())
                continue;
            if (child->GetType() == Type::Caption)
                Stack(ScreenElementType::Caption, *child, kCaptionHeight);
            else if (child->GetType() == Type::Control)
                AddResponseBlock(*child);
            AddDescendantsOf(*child);
        }
    }

    CElement& Stack(ScreenElementType type, const CDOMElement& original, double height)
    {
        auto element = std::make_unique<CElement>();
        element->SetType(type);
        element->SetCodeQuestion(original.GetQuestionId());
        element->SetPosition({kMargin, m_top, kColumnWidth, height});
        // The next element starts one margin below this one. A caption first on the page lies at
        // 150 and is 1500 high, so a response block after it starts at 1800 and the element after
        // that at 4950.
        m_top += height + kMargin;
        // The screen owns the element from here on. The reference lets the caller go on setting it
        // up in place.
        return *m_screen->GetAdrElement(m_screen->AddElement(std::move(element)));
    }

    void AddResponseBlock(const CDOMElement& control)
    {
        int index = 0;
        // A control gets no block when its question cannot be found, or when that is a chapter or
        // a table loop.
        if (!m_questionnaire.FindQuestionById(control.GetQuestionId(), index))
            return;
        if (const CQuestion& question = m_questionnaire.GetQuestion(index);
            question.IsChapter() || question.Is(LoopType::Table))
            return;

        // The block is stacked before its package is looked up, so a control without a known
        // package still leaves a plain block for its question.
        CElement& block = Stack(ScreenElementType::ResponseBlock, control, kBlockHeight);
        const int resource =
            FindPackage(m_questionnaire, ResourceType::Control, control.GetControlId(), control.IsControlInPortal());
        if (resource == -1)
            return;
        block.SetResource(resource);
        block.SetMMInControl(CQmcControl::PropertiesToString(control.GetExtensionProperties()));
        const CQmcControl* package = m_questionnaire.GetResource(resource).GetControl();
        // The vertical loop is set only if the package needs at least one loop level and the
        // question really lies in a loop.
        if (package && package->GetRequireLoopDepth() >= 1 && m_questionnaire.IsQuestionInLoop(index))
            block.SetRBVerticalLoop(1);
    }

    CQuestionnaire& m_questionnaire;
    std::unique_ptr<CEcran> m_screen = std::make_unique<CEcran>();
    double m_top = kMargin;
};

}  // namespace

void CQuestionnaire::DowngradeScreensToD5()
{
    int group = -1;
    for (const auto& element : m_domElements) {
        if (element->GetType() != Type::Page || IsWithinDeleted(element.get()))
            continue;
        // The group is cleared once, at the first live page. Clearing it for each page would
        // remove the screens just added, and without any live page the existing screens stay as
        // they are.
        if (group == -1)
            group = ClearedScreenGroup(*this);
        std::unique_ptr<CEcran> screen = PageConverter(*this).Convert(*element);
        screen->SetCodeEcran(NextId(m_highestIds.screen));
        screen->SetGroup(group);
        // A page that gave no element is dropped here with its screen.
        if (screen->GetNbreElement() > 0)
            GetAdrScreenGroup(group)->AddScreen(AddEcran(std::move(screen)));
    }

    if (const int index = FindPackage(*this, ResourceType::PageTemplate, m_defaultPageTemplateId, m_pageInPortal);
        index != -1)
        m_internetOptions->SetMainQmp(GetResource(index).GetName());
    // This comes last because the loop above reads the pages that it deletes.
    DiscardPages(*this);
}

}  // namespace velto
