// Making DOM pages: from classic screens, or from nothing for the questions that lack theirs.

#include <algorithm>
#include <map>
#include <optional>

#include "design-packages/qmx_object.h"
#include "model/question.h"
#include "questionnaire/merging_pages.h"
#include "questionnaire/questionnaire.h"
#include "screens/dom_element.h"
#include "screens/ecran.h"
#include "screens/screen_group.h"

namespace velto {
namespace {

using Type = CDOMElement::Type;

constexpr int kAtEnd = -1;
constexpr int32_t kNoQuestion = -1;

/// How a DOM element names a design package.
struct PackageName {
    // A portal id or a resource id, depending on inPortal; the number means nothing without the
    // flag, so the two must be passed on together.
    int32_t id;
    bool inPortal;
};

/// Nothing unless the index is that of a resource of that type.
std::optional<PackageName> PackageAt(const CQuestionnaire& questionnaire, int index, ResourceType type)
{
    if (!IsValidIndex(questionnaire.AccessResources(), index) || questionnaire.GetResource(index).GetType() != type)
        return std::nullopt;
    // A positive portal id takes precedence: a resource with id 12 and portal id 340 gives {340,
    // true}, and with portal id 0 it gives {12, false}.
    const CMediaResource& resource = questionnaire.GetResource(index);
    return resource.GetPortalId() > 0 ? PackageName{resource.GetPortalId(), true}
                                      : PackageName{resource.GetId(), false};
}

// The questionnaire takes ownership of the element, and the parent is linked to it by plain
// pointer. Without a parent the element stays a root. Callers hold on to the returned reference
// while they append further elements.
CDOMElement& AppendElement(CQuestionnaire& questionnaire, Type type, int32_t questionId, CDOMElement* parent)
{
    auto created = std::make_unique<CDOMElement>(true);
    created->SetType(type);
    created->SetQuestionId(questionId);
    CDOMElement& element = *questionnaire.GetAdrDOMElement(questionnaire.AppendDOMElement(std::move(created)));
    if (parent)
        parent->RawAdoptChild(kAtEnd, &element);
    return element;
}

// Searches from the back, so the last of several children of that type wins; null if there is
// none.
CDOMElement* LastChildOfType(const CDOMElement& parent, Type type)
{
    const auto& children = parent.GetChildren();
    const auto found = std::find_if(children.rbegin(), children.rend(),
                                    [type](const CDOMElement* child) { return child->GetType() == type; });
    return found != children.rend() ? *found : nullptr;
}

// Turns one classic screen into DOM pages, one for each question it shows, and puts these under a
// merging page if there are several questions. Convert builds a page when it meets the first
// element of a question, takes over the controls of the elements and then fills the gaps with the
// default. m_mergingPage carries the choice from Convert to AppendPageOf, so a converter serves
// one screen and one call.
class ScreenConverter {
public:
    ScreenConverter(CQuestionnaire& questionnaire, const CEcran& screen)
        : m_questionnaire(questionnaire), m_screen(screen)
    {}

    void Convert(PackageName defaultControl)
    {
        const std::vector<Shown> shown = ShownElements();
        // Elements of questions A, A need one plain page; A, B need a merging page with two pages
        // below it. On an empty list the predicate is never called, so front() is not reached and
        // nothing is created.
        if (std::ranges::any_of(shown, [&](const Shown& other) { return other.question != shown.front().question; })) {
            m_mergingPage = &AppendElement(m_questionnaire, Type::MergingPage, kNoQuestion, nullptr);
            m_questionnaire.MoveEcranPropertyToDomElement(m_screen, m_mergingPage);
        }

        // Pages are made in the order of the elements on the screen, since the loop over shown
        // creates them. The map's own order, by pointer, only affects the second pass, where order
        // does not matter.
        std::map<const CQuestion*, CDOMElement*> holders;
        for (const auto& [element, question] : shown) {
            // A question met for the first time gets a null entry here, which is what triggers its
            // page. If several elements of a question name a control, the last one sets the
            // control id.
            CDOMElement*& holder = holders[question];
            if (!holder)
                holder = &AppendPageOf(*question);
            TakeControl(*element, *holder);
        }
        // Has to wait until all elements are done, because a later element may still bring a
        // control. Chapters are left out, as their holder is a caption.
        for (const auto& [question, holder] : holders) {
            if (!question->IsChapter() && holder->GetControlId() < 1)
                SetControl(*holder, defaultControl);
        }
    }

private:
    struct Shown {
        const CElement* element;
        CQuestion* question;
    };

    // Elements that are deleted, have question code 0 or name a question that cannot be found are
    // dropped, so question is never null in the result.
    std::vector<Shown> ShownElements() const
    {
        std::vector<Shown> shown;
        for (const auto& element : m_screen.GetElements()) {
            CQuestion* question = nullptr;
            if (!element->IsDeleted() && !element->EstSupprime() && element->GetCodeQuestion() != 0 &&
                m_questionnaire.FindQuestionById(element->GetCodeQuestion(), question))
                shown.push_back({element.get(), question});
        }
        return shown;
    }

    /// Gives the element that takes the question's control: for a chapter, its caption.
    CDOMElement& AppendPageOf(CQuestion& question)
    {
        const int32_t id = question.GetCodeQuestion();
        CDOMElement& page = AppendElement(m_questionnaire, Type::Page, id, m_mergingPage);
        // The screen's properties are copied once: Convert has already given them to the merging
        // page if there is one, otherwise the question's only page gets them here.
        if (m_mergingPage)
            question.SetMergingPageElementId(m_mergingPage->GetId());
        else
            m_questionnaire.MoveEcranPropertyToDomElement(m_screen, &page);
        CDOMElement& container = AppendElement(m_questionnaire, Type::Question, id, &page);
        CDOMElement& caption = AppendElement(m_questionnaire, Type::Caption, id, &container);
        // The container thus holds a caption and a control, or for a chapter the caption alone.
        return question.IsChapter() ? caption : AppendElement(m_questionnaire, Type::Control, id, &container);
    }

    static void SetControl(CDOMElement& holder, PackageName control)
    {
        holder.SetControlId(control.id);
        holder.SetControlInPortal(control.inPortal);
    }

    void TakeControl(const CElement& element, CDOMElement& holder) const
    {
        const std::optional<PackageName> control =
            PackageAt(m_questionnaire, element.GetResource(), ResourceType::Control);
        // Without a control resource the holder keeps what an earlier element gave it, and the
        // element's own property values are not read.
        if (!control)
            return;
        SetControl(holder, *control);
        CDOMElement::PropertyMap properties;
        CQmxObject::ParsePropertyValues(element.GetMMInControl(), properties);
        for (const auto& [name, value] : properties)
            holder.SetExtensionProperty(name, value);
    }

    CQuestionnaire& m_questionnaire;
    const CEcran& m_screen;
    CDOMElement* m_mergingPage = nullptr;
};

}  // namespace

// Converts only the first live group that has screens; other groups are not looked at.
// DiscardPages comes before that search, so it also runs when no group qualifies and nothing is
// built.
void CQuestionnaire::UpgradeScreensToD6(int32_t defaultControlId, bool defaultControlInPortal)
{
    DiscardPages(*this);
    const auto source = std::ranges::find_if(
        m_screenGroups, [](const auto& group) { return !group->IsDeleted() && group->GetScreensCount() > 0; });
    if (source == m_screenGroups.end())
        return;
    for (size_t position = 0; position < (*source)->GetScreensCount(); ++position) {
        // The group may list an index that is out of range or belongs to a deleted screen; such
        // entries are skipped.
        const int index = (*source)->GetScreenIndex(position);
        if (IsValidIndex(m_screens, index) && !GetEcran(index).IsDeleted())
            ScreenConverter(*this, GetEcran(index)).Convert({defaultControlId, defaultControlInPortal});
    }
}

// Copies, despite the name: the screen is const and keeps its values. Options that use the default
// are not written to the page, so only what the screen sets itself is carried over.
void CQuestionnaire::MoveEcranPropertyToDomElement(const CEcran& screen, CDOMElement* page)
{
    using PropId = CInternetTheme::PropId;
    const auto setTheme = [page](PropId id, const CString& value) {
        page->SetThemeProperty(CInternetTheme::PropIdToAttributeName(id), value);
    };

    const CInternetOptions& options = screen.GetInternetOptions();
    if (!options.IsUseDefaultCss())
        setTheme(PropId::AdditionalCSS, options.GetMainCss());
    if (!options.IsUseDefaultJavaScript())
        setTheme(PropId::AdditionalJavascript, options.GetMainJavaScript());
    if (!options.IsUseDefaultBeforeContent())
        page->SetBeforeStart(options.GetBeforeContent());
    if (!options.IsUseDefaultAfterContent())
        page->SetAfterEnd(options.GetAfterContent());
    for (const auto& [id, value] : screen.GetThemeProperties())
        setTheme(id, value);
    for (const auto& [name, value] : screen.GetQMPProperties())
        page->SetExtensionProperty(name, value);
    if (const std::optional<PackageName> pageTemplate =
            PackageAt(*this, screen.GetResource(), ResourceType::PageTemplate)) {
        page->SetPageTemplateId(pageTemplate->id);
        page->SetPageInPortal(pageTemplate->inPortal);
    }
}

// Fills gaps only: page, container, caption and control are each looked up first and created if
// absent, from the outside in because each needs its parent. Parts that exist keep their settings.
// The index must be that of a question, since it is not checked here.
bool CQuestionnaire::GenerateMissingDOMElementsForQuestion(int index)
{
    const int32_t id = GetQuestion(index).GetCodeQuestion();
    CDOMElement* page = nullptr;
    if (!FindDOMElementPageByQuestionId(id, page))
        page = &AppendElement(*this, Type::Page, id, nullptr);
    CDOMElement* container = LastChildOfType(*page, Type::Question);
    if (!container)
        container = &AppendElement(*this, Type::Question, id, page);
    if (!LastChildOfType(*container, Type::Caption))
        AppendElement(*this, Type::Caption, id, container);
    if (!LastChildOfType(*container, Type::Control)) {
        CDOMElement& control = AppendElement(*this, Type::Control, id, container);
        int resource = -1;
        control.SetControlId(control.GetDefaultControl(this, resource));
    }
    return true;
}

bool CQuestionnaire::GenerateMissingDOMElementsForAllQuestions()
{
    for (int index = 0; index < GetNbreQuestion(); ++index)
        GenerateMissingDOMElementsForQuestion(index);
    return true;
}

}  // namespace velto
