// Whether everything that is asked has a screen or a page to be shown on.

#include "questionnaire/check_helpers.h"
#include "screens/dom_element.h"
#include "screens/ecran.h"
#include "screens/screen_group.h"

namespace velto {
namespace {

/// A page holds one container, which holds the caption and the control.
constexpr int kContainerChildCount = 2;

// Questions need a screen according to their type. Chapters and the Preliminary and Counter loops
// need one only when EstArret says so, an Iteration loop needs one regardless, and other items
// need none.
bool NeedsScreen(const CQuestion& item)
{
    constexpr QuestionType kAskedTypes[] = {QuestionType::Closed,       QuestionType::Date,
                                            QuestionType::Open,         QuestionType::Numeric,
                                            QuestionType::ClosedValues, QuestionType::ClosedRanges};
    if (item.IsQuestion())
        return IndexOf(kAskedTypes, item.GetTypeQuestion()) >= 0;
    const bool canPause = item.IsChapter() || item.Is(LoopType::Preliminary) || item.Is(LoopType::Counter);
    return canPause ? item.EstArret() : item.Is(LoopType::Iteration);
}

// The group refers to screens by index into the questionnaire's list. An index outside the list or
// a deleted screen is passed over rather than reported, and the first live screen that fits the
// question settles it.
bool HasScreenFor(const CScreenGroup& group, const CQuestion& item, const CQuestionnaire& questionnaire)
{
    for (size_t position = 0; position < group.GetScreensCount(); ++position) {
        const int index = group.GetScreenIndex(position);
        if (index < 0 || index >= questionnaire.GetNbreEcran())
            continue;
        const CEcran& screen = questionnaire.GetEcran(index);
        if (!screen.IsDeleted() && screen.EstPourCodeQuestion(item.GetCodeQuestion(), questionnaire))
            return true;
    }
    return false;
}

}  // namespace

bool CQuestionnaire::CheckScreenGeneration(CheckResults& results) const
{
    // Only a warning: answers can still be keyed in.
    if (IsUsingDOMScreens() ? m_domElements.empty() : m_screens.empty())
        results.Add(FindingType::NoScreens);

    // Set up after the NoScreens warning and before the loop, because it has to judge what
    // CheckScreenForQuestion adds to the same results.
    const CCheckReport report(results);
    for (const auto& item : m_questions) {
        if (item->EstVisible() && NeedsScreen(*item))
            CheckScreenForQuestion(*item, results);
    }
    return report.IsClean();
}

bool CQuestionnaire::CheckScreenForQuestion(const CQuestion& question, CheckResults& results) const
{
    CCheckReport report(results);
    if (IsUsingDOMScreens()) {
        if (int page = 0; !FindDOMElementPageByQuestionId(question.GetCodeQuestion(), page))
            report.Add(FindingType::ScreenMissing, question);
        return report.IsClean();
    }
    // With classic screens each live group must show the question by itself, so there is one
    // finding per group that lacks it: three live groups of which one has the screen give two
    // findings. Without live groups nothing is reported.
    for (const auto& group : m_screenGroups) {
        if (!group->IsDeleted() && !HasScreenFor(*group, question, *this))
            report.Add(FindingType::ScreenMissing, question, group->GetGroupID(), group->GetName());
    }
    return report.IsClean();
}

// Stricter than CheckScreenGeneration: an empty list of elements fails at once, and each visible
// item needs a page, whether or not NeedsScreen would ask for one.
bool CQuestionnaire::CheckDOMElements(CheckResults& results) const
{
    if (m_domElements.empty()) {
        results.Add(FindingType::NoScreens);
        return false;
    }
    CCheckReport report(results);
    for (const auto& item : m_questions) {
        if (!item->EstVisible())
            continue;
        // The tests build on each other: page is used only once it was found, and GetChild(0) only
        // once the page is known to have exactly one child. An item therefore gets at most one
        // finding, the outermost one.
        CDOMElement* page = nullptr;
        if (!FindDOMElementPageByQuestionId(item->GetCodeQuestion(), page))
            report.Add(FindingType::ScreenMissing, *item);
        else if (page->GetChildrenCount() != 1)
            report.Add(FindingType::PageContainerMissing, *item, page->GetId());
        else if (const CDOMElement* container = page->GetChild(0);
                 container->GetChildrenCount() != kContainerChildCount)
            report.Add(FindingType::PageContainerInvalid, *item, container->GetId());
    }
    return report.IsClean();
}

}  // namespace velto
