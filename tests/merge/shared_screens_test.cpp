// A screen or page that shows questions of a module's chapter beside others, after the module is imported.

#include "model/tree_position.h"
#include "module_fixture.h"
#include "screens/dom_element.h"
#include "screens/ecran.h"
#include "screens/element.h"

namespace velto::module_test {
namespace {

using Layout = std::vector<std::vector<CString>>;

// A layout lists the shared screens or pages, each as the shortcuts it shows in order: {{Ka,
// After}} is one with two questions, {} is none. The name only labels failures.
struct Case {
    const char* name;
    Layout target;  ///< Screens or pages that show several questions; every other question has one of its own.
    Layout module;  ///< The same in the module, where "-After" stands for the target's question After.
    bool keepsShared = false;  ///< The target's first shared screen or page stays exactly as it was.
};

/// The target holds a chapter of Ka and Kb, and then After. The module has a question before the chapter, so that its
/// ids differ from the target's.
void Build(SurveyBuilder& survey, bool isModule, const Layout& layout, bool pages)
{
    if (isModule)
        survey.Open(u"Padding");
    const CQuestion& chapter = survey.BeginChapter(u"Part");
    survey.Open(u"Ka");
    survey.Open(u"Kb");
    // Here the reference stands inside the chapter, while the target's own After follows it, so a
    // module layout can put the outside question beside Ka or Kb.
    if (isModule)
        survey.Open(u"-After");
    survey.End();
    if (!isModule)
        survey.Open(u"After");
    if (pages)
        ChapterPage(survey, chapter);
    // Shared screens are made before those of the remaining questions, so the first has index 0,
    // where the screens test looks for it.
    for (const auto& shortcuts : layout) {
        std::vector<const CQuestion*> questions;
        for (const CString& shortcut : shortcuts)
            questions.push_back(&Question(survey.Get(), shortcut));
        if (pages)
            survey.Page(questions);
        else
            survey.Screen(questions);
    }
    if (pages)
        survey.Pages();
    else
        survey.Screens();
}

// Imports the module at the target's chapter Part and returns the merge result. The lists and maps
// handed to the call are new each time and then dropped, so a second import gets nothing from the
// first through them.
int Import(CQuestionnaire& target, const CQuestionnaire& module)
{
    CDWordArray treeIndexes;
    CDWordArray treeLevels;
    CMergeQuestionnaire::Owned<CTreePosition> positions;
    CObArray actions;
    CMergeQuestionnaire::QuestionMapping mapping;
    CMergeQuestionnaire::ResourceMap resources;
    return RecordingMerge().ImportChanges(&target, QuestionIndex(target, u"Part"), module, u"MOD", treeIndexes,
                                          treeLevels, positions, actions, false, false, false, mapping, resources);
}

// Counts the undeleted screens that show each of the three questions. A 0 means that a question
// was lost, a 2 that an old screen lives on beside the new one. The result ends with a space,
// which the expected text needs too.
CString LiveScreensOf(const CQuestionnaire& survey)
{
    CString counts;
    for (const CString shortcut : {u"Ka", u"Kb", u"After"}) {
        int count = 0;
        for (int index = 0; index < survey.GetNbreEcran(); ++index) {
            const CEcran& screen = survey.GetEcran(index);
            count +=
                !screen.IsDeleted() && screen.EstPourCodeQuestion(Question(survey, shortcut).GetCodeQuestion(), survey);
        }
        counts += Formatted(u"%s:%d ", shortcut, count);
    }
    return counts;
}

CString LivePagesOf(const CQuestionnaire& survey)
{
    CString counts;
    for (const CString shortcut : {u"Ka", u"Kb", u"After"}) {
        int count = 0;
        for (int index = 0; index < survey.GetDOMElementCount(); ++index) {
            const CDOMElement& page = survey.GetDOMElement(index);
            // A page under a deleted parent is not counted, even if its own flag is unset; the
            // parent may also be null.
            count += page.GetType() == CDOMElement::Type::Page && !page.IsDeleted() &&
                     !(page.GetParent() && page.GetParent()->IsDeleted()) &&
                     page.GetQuestionId() == Question(survey, shortcut).GetCodeQuestion();
        }
        counts += Formatted(u"%s:%d ", shortcut, count);
    }
    return counts;
}

TEST(SharedScreens, KeepTheQuestionsOutsideTheChapterWhenAnImportReplacesThem)
{
    const Case cases[] = {
        {"the module shows Ka on its own", {{u"Ka", u"After"}}, {}},
        {"the module shows the chapter in another order", {{u"After", u"Kb", u"Ka"}}, {{u"Ka", u"Kb"}}},
        {"the outside question stands between", {{u"Ka", u"After", u"Kb"}}, {}},
        {"the module shows the same screen", {{u"Ka", u"After"}}, {{u"Ka", u"-After"}}, true},
        {"the module shows the same questions in another order",
         {{u"Ka", u"Kb", u"After"}},
         {{u"Kb", u"-After", u"Ka"}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurveyBuilder target;
        Build(target, false, c.target, false);
        SurveyBuilder module;
        Build(module, true, c.module, false);
        CQuestionnaire& survey = target.Get();
        // A copy, because the import may change the screen in place; its code is compared
        // afterwards.
        const CEcran shared = survey.GetEcran(0);

        ASSERT_EQ(Import(survey, module.Get()), MergeResult::Done);
        EXPECT_EQ(LiveScreensOf(survey), u"Ka:1 Kb:1 After:1 ");
        // The shared screen must survive at index 0 with its old code, not be replaced by a new
        // screen.
        const CEcran& after = survey.GetEcran(0);
        EXPECT_FALSE(after.IsDeleted());
        for (int index = 0; index < after.GetNbreElement(); ++index) {
            const CElement& element = after.GetElement(index);
            const bool ofAfter = element.GetCodeQuestion() == Question(survey, u"After").GetCodeQuestion();
            // If the target shows Ka and After together and the module does not, Ka's elements are
            // marked deleted but stay in the list, and After's stay live. If both show the same
            // questions together, no element is marked.
            EXPECT_EQ(element.EstSupprime(), !c.keepsShared && !ofAfter) << "element " << index;
        }
        EXPECT_EQ(after.GetCodeEcran(), shared.GetCodeEcran());
        ExpectSoundStructure(target.Prepare());
        EXPECT_EQ(InterviewWalker(target.Prepare()).Finish(u"x"), u"Ka Kb After");
    }
}

TEST(SharedPages, KeepTheQuestionsOutsideTheChapterWhenAnImportReplacesThem)
{
    // Unlike for screens, the row with the same questions in another order leaves keepsShared
    // unset, so the children of the shared page are not compared there. In the row without a
    // shared page in the target, After starts on a page of its own.
    const Case cases[] = {
        {"the module shows Ka on its own", {{u"Ka", u"After"}}, {}},
        {"the module merges the chapter in another order", {{u"After", u"Kb", u"Ka"}}, {{u"Ka", u"Kb"}}},
        {"the outside question stands between", {{u"Ka", u"After", u"Kb"}}, {}},
        {"the module merges a question with a reference", {}, {{u"Ka", u"-After"}}},
        {"the module merges the same pages", {{u"Ka", u"After"}}, {{u"Ka", u"-After"}}, true},
        {"the module merges the chapter with a reference in another order",
         {{u"Ka", u"Kb", u"After"}},
         {{u"Kb", u"-After", u"Ka"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurveyBuilder target;
        Build(target, false, c.target, true);
        SurveyBuilder module;
        Build(module, true, c.module, true);
        CQuestionnaire& survey = target.Get();
        // Looked up anew at each call, so comparing the pointers after the import shows whether
        // After still has the same page object on top.
        const auto topOfAfter = [&] {
            CDOMElement* page = nullptr;
            survey.FindTopMostDOMElementPageByQuestionId(Question(survey, u"After").GetCodeQuestion(), page);
            return page;
        };
        const CDOMElement* shared = topOfAfter();
        ASSERT_NE(shared, nullptr);
        // Holds the list of children as it was, since shared points to the live page.
        const CDOMElement before(*shared);

        ASSERT_EQ(Import(survey, module.Get()), MergeResult::Done);
        EXPECT_EQ(LivePagesOf(survey), u"Ka:1 Kb:1 After:1 ");
        EXPECT_EQ(topOfAfter(), shared) << "After keeps its page where it was";
        EXPECT_FALSE(shared->IsDeleted());
        if (c.keepsShared) {
            EXPECT_EQ(shared->GetChildren(), before.GetChildren());
        }
        ExpectSoundStructure(target.Prepare());
        EXPECT_EQ(InterviewWalker(target.Prepare()).Finish(u"x"), u"Ka Kb After");

        // The first import has already brought the pages in line with the module, so the second
        // must neither add elements nor leave a question on two live pages.
        const int elements = survey.GetDOMElementCount();
        ASSERT_EQ(Import(survey, module.Get()), MergeResult::Done);
        EXPECT_EQ(survey.GetDOMElementCount(), elements) << "a second import changes no page";
        EXPECT_EQ(LivePagesOf(survey), u"Ka:1 Kb:1 After:1 ");
    }
}

}  // namespace
}  // namespace velto::module_test
