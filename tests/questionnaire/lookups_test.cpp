/*
 * Holds the questionnaire's lookups of questions and page elements to what a plain walk over the
 * list would give. One helper recomputes ids, shortcuts, parents, subtree sizes and enclosing
 * loops by scanning, and is run after random edits and from several threads at once. The remaining
 * tests use small fixed trees whose expected answers can be read off by hand. They show where
 * deleted items are passed over and where they still count.
 */
#include <gmock/gmock.h>

#include <random>
#include <thread>

#include "platform/numbers.h"
#include "screens/dom_element.h"
#include "support/printers.h"
#include "support/survey_builder.h"

namespace velto {
namespace {

using testing::ElementsAre;

/// Checks every indexed question lookup against a scan of the list.
void ExpectIndexesMatchAScan(const CQuestionnaire& questionnaire, int keyCount)
{
    // The two lookups settle duplicates in opposite ways. By id the last question wins, deleted or
    // not, and a miss gives -1. By shortcut with true the first undeleted one wins, and a miss
    // gives the length of the list. With ids 3, 5, 3, looking for 3 gives index 2.
    const int count = questionnaire.GetNbreQuestion();
    for (int key = 0; key < keyCount; ++key) {
        int lastWithId = -1;
        int firstLive = count;
        for (int index = 0; index < count; ++index) {
            const CQuestion& question = questionnaire.GetQuestion(index);
            if (question.GetCodeQuestion() == key)
                lastWithId = index;
            if (firstLive == count && !question.IsDeleted() && question.GetShortcut() == IntegerText(key))
                firstLive = index;
        }
        int found = -1;
        ASSERT_EQ(questionnaire.FindQuestionById(key, found), lastWithId >= 0);
        ASSERT_EQ(found, lastWithId);
        ASSERT_EQ(questionnaire.FindQuestionByShortcut(IntegerText(key), found, true), firstLive < count);
        ASSERT_EQ(found, firstLive);
    }

    std::vector<int> parents;
    for (int index = 0; index < count; ++index) {
        const auto indentOf = [&](int at) { return questionnaire.GetQuestion(at).GetIndent(); };
        // The parent is the nearest earlier undeleted question whose indent is exactly one less,
        // or -1. Questions with other indents are passed over: with indents 1, 2, 1, 3 the last
        // one gets index 1 as its parent, although index 2 lies between.
        int parent = index - 1;
        while (parent >= 0 &&
               (questionnaire.GetQuestion(parent).IsDeleted() || indentOf(parent) != indentOf(index) - 1))
            --parent;
        // The subtree is the unbroken run of deeper indents that follows, deleted questions
        // included. With indents 1, 2, 1, 3 the first question has one, since the run stops at
        // index 2.
        int end = index + 1;
        while (end < count && indentOf(end) > indentOf(index))
            ++end;
        int byAddress = -1;
        questionnaire.FindQuestionByAdr(&questionnaire.GetQuestion(index), byAddress);
        ASSERT_EQ(byAddress, index);
        ASSERT_EQ(questionnaire.GetParentQuestion(index), parent);
        ASSERT_EQ(questionnaire.DonnerNbreSousQuestion(index), end - index - 1);
        // Stored before the climb below, which reads it at once. A parent has a lower index than
        // its child, so the entries further up are there already.
        parents.push_back(parent);
        int loop = index;
        while (loop >= 0 && !questionnaire.GetQuestion(loop).IsLoop())
            loop = parents[loop];
        ASSERT_EQ(questionnaire.GetLoopAtOrAbove(index), loop);
    }
}

TEST(QuestionLookups, GiveWhatAScanGivesAfterAnyEdit)
{
    // With just 12 ids and shortcuts, duplicates and misses both come up often.
    constexpr int kKeyCount = 12;
    std::mt19937 generator(1);
    // The limit must be above 0. Calls that pass the count are reached only when the list has a
    // question.
    const auto below = [&](int limit) { return static_cast<int>(generator() % static_cast<unsigned>(limit)); };
    const auto anyQuestion = [&] {
        auto question = std::make_unique<CQuestion>();
        question->SetCodeQuestion(below(kKeyCount));
        question->SetShortcut(IntegerText(below(kKeyCount)));
        question->SetIndent(static_cast<int16_t>(1 + below(3)));
        question->SetTypeElement(below(3) == 0 ? ElementKind::Loop : ElementKind::Question);
        return question;
    };

    CQuestionnaire questionnaire;
    for (int step = 0; step < 2000; ++step) {
        const int count = questionnaire.GetNbreQuestion();
        CQuestion* question = count > 0 ? questionnaire.GetAdrQuestion(below(count)) : nullptr;
        // An empty list leads to case 0, which adds a question, as the other cases need one to
        // work on.
        switch (question ? below(10) : 0) {
        case 0: questionnaire.AddQuestion(anyQuestion()); break;
        case 1: questionnaire.InsertQuestion(below(count + 1), anyQuestion()); break;
        case 2:
        // The removed question is given a new id when it is no longer in the list, which must not
        // disturb the indexes.
        case 3: questionnaire.RemoveQuestion(below(count))->SetCodeQuestion(0); break;
        case 4: question->SetCodeQuestion(below(kKeyCount)); break;
        case 5: question->SetShortcut(IntegerText(below(kKeyCount))); break;
        case 6: question->SetIndent(static_cast<int16_t>(1 + below(3))); break;
        case 7: question->SetDeleted(!question->IsDeleted()); break;
        case 8: question->SetTypeElement(question->IsLoop() ? ElementKind::Question : ElementKind::Loop); break;
        // Either way several indexed properties change in one call, so the indexes must notice
        // this as they notice the single setters.
        default: below(2) ? question->CopyPropertiesNotModalities(*anyQuestion()) : void(*question = *anyQuestion());
        }
        // Checking about one step in three lets several edits pile up between lookups.
        // ASSERT_NO_FATAL_FAILURE is needed because a failed ASSERT in the helper returns from the
        // helper alone.
        if (below(3) == 0) {
            ASSERT_NO_FATAL_FAILURE(ExpectIndexesMatchAScan(questionnaire, kKeyCount)) << "step " << step;
        }
    }
}

TEST(QuestionLookups, AgreeBetweenThreadsThatRaceToBuildTheIndexes)
{
    SurveyBuilder survey;
    for (int number = 1; number <= 200; ++number)
        survey.Open(IntegerText(number));

    std::vector<std::thread> threads;
    for (int thread = 0; thread < 4; ++thread) {
        threads.emplace_back([&] {
            // All four threads share one survey, finished before they start, and may each find the
            // indexes not yet built. The 201 keys run from 0 to 200, so shortcut 0 is a miss.
            survey.Get().PrepareLinks();
            ExpectIndexesMatchAScan(survey.Get(), 201);
        });
    }
    // The threads hold a reference to the survey, so they must end before it goes away. Destroying
    // a thread that was not joined would also end the program.
    for (std::thread& thread : threads)
        thread.join();
}

TEST(QuestionTree, WalksPassOverDeletedItemsButCountThem)
{
    SurveyBuilder survey;
    survey.BeginChapter(u"A").SetBundleType(BundleType::OfLoop);
    survey.BeginLoop(u"B", LoopType::Table, {u"x"});
    survey.Open(u"C");
    survey.End();
    survey.Open(u"Gone").SetDeleted(true);
    survey.Open(u"D");
    survey.End();
    survey.Open(u"E");
    const CQuestionnaire& tree = survey.Get();
    // The names stand for list positions and must follow the order in which the survey was built
    // above.
    enum { A, B, C, Gone, D, E };

    EXPECT_EQ(tree.GetNextSiblingQuestion(B), D);
    EXPECT_EQ(tree.GetNextSiblingQuestion(D), -1);
    // C has no sibling, so the walk climbs to its parent B and takes that one's next sibling.
    EXPECT_EQ(tree.GetNextSiblingOrNextUncleQuestion(C), D);
    EXPECT_EQ(tree.GetPreviousSiblingQuestion(D), B);
    EXPECT_EQ(tree.GetPreviousSiblingQuestion(B), -1);
    EXPECT_EQ(tree.GetPreviousSiblingOrParentQuestion(B), A);

    CDWordArray children;
    // Unlike the sibling walks, this list of children contains the deleted question. The
    // grandchild C is left out.
    tree.TrouverSousQuestions(children, A, true);
    EXPECT_THAT(children, ElementsAre(B, Gone, D));
    EXPECT_TRUE(tree.IsQuestionAncestor(C, A));
    EXPECT_FALSE(tree.IsQuestionAncestor(C, C));
    EXPECT_FALSE(tree.IsQuestionAncestor(A, -1));
    // The question itself does not count as its own container: C finds A's type by way of B, while
    // A finds none.
    EXPECT_EQ(tree.GetBundleTypeContainingQuesiton(C), BundleType::OfLoop);
    EXPECT_EQ(tree.GetBundleTypeContainingQuesiton(A), BundleType::None);

    // C lies in the loop B. A jump from C out to E or to -1 is accepted, but one into the loop is
    // refused, even from B itself.
    EXPECT_TRUE(tree.IsGotoOK(C, E));
    EXPECT_TRUE(tree.IsGotoOK(C, -1));
    EXPECT_FALSE(tree.IsGotoOK(B, C));
    EXPECT_FALSE(tree.IsGotoOK(-1, C));
}

TEST(QuestionTree, GivesScriptsTheTypeAndDepthOfAReference)
{
    SurveyBuilder survey;
    survey.BeginLoop(u"Table", LoopType::Table, {u"x"});
    survey.BeginCounterLoop(u"Counter", 3);
    survey.Multiple(u"Multiple", {u"a", u"b"});
    survey.Date(u"Date");
    survey.End();
    survey.End();
    survey.Open(u"Texts").SetTableau(true);

    const struct {
        CString shortcut;
        bool withLoops;
        bool loopValue;
        ValueType type;
        int dimension;
    } cases[] = {
        {u"Multiple", true, false, ValueType::Number, 3}, {u"Multiple", false, false, ValueType::Number, 1},
        {u"Date", true, false, ValueType::Date, 2},       {u"Texts", true, false, ValueType::String, 1},
        {u"Counter", true, false, ValueType::Number, 2},  {u"Counter", false, true, ValueType::Number, 0},
        {u"Table", false, true, ValueType::Number, 1},    {u"Table", false, false, ValueType::Number, 0},
    };
    // The dimension adds up the levels. Multiple has 1 of its own and, with loops, 2 more for
    // Table and Counter, which makes 3. Date has none of its own, so it gets 2. Asked for as a
    // loop value, Table gives 1 but Counter 0.
    for (const auto& expected : cases) {
        int index = 0;
        ASSERT_TRUE(survey.Get().FindQuestionByShortcut(expected.shortcut, index, false));
        // Starting from values that no case expects shows that both results are really written.
        ValueType type = ValueType::Unset;
        int16_t dimension = -1;
        survey.Get().GetQuestionTypeAndDimension(index, expected.withLoops, type, dimension, expected.loopValue);
        EXPECT_EQ(type, expected.type) << expected.shortcut;
        EXPECT_EQ(dimension, expected.dimension) << expected.shortcut;
    }
}

TEST(ElementLookups, TellTypesAndDeletedPagesApartAndFollowEdits)
{
    using Type = CDOMElement::Type;
    SurveyBuilder survey;
    CQuestion& chapter = survey.BeginChapter(u"Chapter");
    CQuestion& question = survey.Open(u"Q");
    CQuestionnaire& questionnaire = survey.Get();
    const auto add = [&](Type type, int32_t questionId, CDOMElement* parent) {
        CDOMElement* element =
            questionnaire.GetAdrDOMElement(questionnaire.AppendDOMElement(std::make_unique<CDOMElement>()));
        // Type and question are set after the element has joined the list, so the lookups have to
        // pick up later changes.
        element->SetType(type);
        element->SetQuestionId(questionId);
        if (parent)
            parent->RawAdoptChild(-1, element);
        return element;
    };
    CDOMElement* oldPage = add(Type::Page, 2, nullptr);
    oldPage->SetDeleted(true);
    CDOMElement* merging = add(Type::MergingPage, -1, nullptr);
    CDOMElement* chapterPage = add(Type::Page, 1, merging);
    CDOMElement* caption = add(Type::Caption, 1, chapterPage);
    add(Type::Control, 1, chapterPage);
    CDOMElement* page = add(Type::Page, 2, merging);
    CDOMElement* control = add(Type::Control, 2, page);

    CDOMElement* found = nullptr;
    const CDOMElement* foundEvenDeleted = nullptr;
    // The type of the result pointer matters: the call with a plain pointer passes over the
    // deleted page, while the one with a pointer to const returns it, as it comes first.
    EXPECT_TRUE(questionnaire.FindDOMElementPageByQuestionId(2, found) && found == page);
    EXPECT_TRUE(questionnaire.FindDOMElementPageByQuestionId(2, foundEvenDeleted) && foundEvenDeleted == oldPage);
    // A control element was added for the chapter, yet this lookup reports none. The chapter's own
    // control is its caption, as checked below.
    EXPECT_FALSE(questionnaire.FindDOMElementControlByQuestionId(1, found));

    // Once the question names a merging page, that page is the topmost one, instead of the
    // question's own page inside it.
    question.SetMergingPageElementId(merging->GetId());
    EXPECT_TRUE(questionnaire.FindTopMostDOMElementPageByQuestionId(2, found) && found == merging);
    EXPECT_EQ(questionnaire.FindControlDOMElementForQuestion(question), control);
    EXPECT_EQ(questionnaire.FindControlDOMElementForQuestion(chapter), caption);

    control->SetId(99);
    // This leaves question 2 with its deleted page alone, which the lookup passes over.
    page->SetQuestionId(7);
    EXPECT_TRUE(questionnaire.FindDOMElementById(99, found) && found == control);
    EXPECT_FALSE(questionnaire.FindDOMElementPageByQuestionId(2, found));
}

}  // namespace
}  // namespace velto
