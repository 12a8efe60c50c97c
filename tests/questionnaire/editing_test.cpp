/*
 * Edits small questionnaires built from outline strings and compares the result with an expected
 * string. In an outline a letter names a question and the digit its level, so "A1 B2" is B below
 * A. Outlined builds the questions first and their pages second, and the moves then have to change
 * both in step. MergedPagesOf prints the merged pages and checks on the way that both sides still
 * agree.
 */
#include <gmock/gmock.h>

#include <random>

#include "support/document_outlines.h"

namespace velto {
namespace {

/// The merging pages that are not deleted, each as the shortcuts of its pages: "[AB][DE]". Every question has to name
/// the parent of its page.
CString MergedPagesOf(const CQuestionnaire& questionnaire)
{
    CString text;
    for (int index = 0; index < questionnaire.GetDOMElementCount(); ++index) {
        const CDOMElement& element = questionnaire.GetDOMElement(index);
        const CQuestion* question = nullptr;
        if (element.GetType() == CDOMElement::Type::Page &&
            questionnaire.FindQuestionById(element.GetQuestionId(), question)) {
            // A page without a parent is in no merging page, and its question must then hold -1.
            EXPECT_EQ(question->GetMergingPageElementId(), element.GetParent() ? element.GetParent()->GetId() : -1)
                << question->GetShortcut();
        }
        if (element.GetType() != CDOMElement::Type::MergingPage)
            continue;
        EXPECT_TRUE(element.IsDeleted() ? element.GetChildrenCount() == 0 : element.GetChildrenCount() >= 2);
        if (element.IsDeleted())
            continue;
        text += u'[';
        for (const CDOMElement* page : element.GetChildren())
            text += questionnaire.FindQuestionById(page->GetQuestionId(), question) ? question->GetShortcut() : u"?";
        text += u']';
    }
    return text;
}

// The members are initialised in the order of their declaration, so survey has to stay above
// document, which refers to the questionnaire inside it.
struct Outlined {
    explicit Outlined(const CString& outline)
    {
        AddOutline(survey, outline);
        GivePages(document);
    }
    std::set<int> Ids(const CString& letters) const { return IdsOf(document, letters); }

    SurveyBuilder survey;
    CQuestionnaire& document = survey.Get();
};

// A selected question takes its subtree along. With "BCD", C is selected and also lies below B,
// yet it goes down one level only, from 2 to 3. Unindenting C in "P1 C2 D2 E1" puts it behind D,
// because D would otherwise become a child of C.
TEST(TreeEditing, IndentsAndUnindentsWholeSubtrees)
{
    const struct {
        bool indent;
        CString before, selection, after;
    } cases[] = {
        {true, u"A1 B1 C2 D1", u"B", u"A1 B2 C3 D1"},
        {true, u"A1 B1 C2 D1", u"BCD", u"A1 B2 C3 D2"},
        {true, u"A1 B2", u"B", u"A1 B2"},
        {true, u"A1 B1", u"AB", u"A1 B1"},
        {false, u"P1 C2 D2 E1", u"C", u"P1 D2 C1 E1"},
        {false, u"P1 C2 X3 D2 Y3 E1", u"C", u"P1 D2 Y3 C1 X2 E1"},
        {false, u"P1 C2 D2 X3 E2", u"CD", u"P1 E2 C1 D1 X2"},
        {false, u"P1 C2 D2 Q1 E2 F2", u"CE", u"P1 D2 C1 Q1 F2 E1"},
        {false, u"A1 B1", u"B", u"A1 B1"},
    };
    for (const auto& [indent, before, selection, after] : cases) {
        Outlined tree(before);
        // The result is true even where nothing can move: B in "A1 B2" is already as deep as it
        // can be, and the B of "A1 B1" is already at the top.
        EXPECT_TRUE(indent ? tree.document.IndentQuestionsAndDOMElements(tree.Ids(selection))
                           : tree.document.UnindentQuestionsAndDOMElements(tree.Ids(selection)));
        EXPECT_EQ(OutlineOf(tree.document), after) << before << " / " << selection;
    }
}

// B goes below A, so B and the siblings after it, C and E, get a new place. A stays, and D keeps
// its place below C.
TEST(TreeEditing, FlagsTheSiblingsWhosePlaceChanges)
{
    Outlined tree(u"A1 B1 C1 D2 E1");
    tree.document.IndentQuestionsAndDOMElements(tree.Ids(u"B"));
    CString moving;
    for (const char16_t letter : CString(u"ABCDE"))
        moving += Named(tree.document, CString(letter)).IsCurrentlyMoving() ? letter : u'-';
    EXPECT_EQ(moving, u"-BC-E");
}

TEST(TreeEditing, MovesSubtreesInTheOrderOfTheirRootIds)
{
    Outlined tree(u"A1 B2 X2 C1 D1 E1");
    Named(tree.document, u"X").SetDeleted(true);
    // The target is an index into the list before the move, deleted questions included: in A B X C
    // D E, 5 is the place of E. At level 2, A lands below D and takes B from level 2 to 3.
    EXPECT_TRUE(tree.document.MoveQuestionsAndDOMElements(tree.Ids(u"A"), 5, 2));
    EXPECT_EQ(OutlineOf(tree.document), u"C1 D1 A2 B3 E1");
    EXPECT_EQ(tree.document.GetQuestion(0).GetShortcut(), u"X");
    // The list is now X C D A B E. B lands before C although it stood after it, because the roots
    // go in the order of their ids, not of their places.
    EXPECT_TRUE(tree.document.MoveQuestionsAndDOMElements(tree.Ids(u"CB"), 6, 1));
    EXPECT_EQ(OutlineOf(tree.document), u"D1 A2 E1 B1 C1");

    // One unknown id refuses the whole move, and so does a target past the end, which is 6 for six
    // questions.
    EXPECT_FALSE(tree.document.MoveQuestionsAndDOMElements({1, 99}, 0, 1));
    EXPECT_FALSE(tree.document.MoveQuestionsAndDOMElements({1}, 7, 1));
    EXPECT_EQ(OutlineOf(tree.document), u"D1 A2 E1 B1 C1");
}

TEST(TreeEditing, KeepsSemiOpenQuestionsInPlace)
{
    Outlined tree(u"Q1 S2 T2 A1 B1");
    CQuestionnaire& document = tree.document;
    Named(document, u"S").SetSemiOpenResponseId(1);
    Named(document, u"T").SetSemiOpenResponseId(2);
    // The check runs as the argument, so its error text is read only afterwards.
    const auto refusal = [&](bool allowed) { return allowed ? CString() : document.GetLastError(); };

    EXPECT_EQ(refusal(document.CanUnindentQuestions(tree.Ids(u"S"))),
              u"Semi-open questions are not allowed to be moved");
    EXPECT_EQ(refusal(document.CanIndentQuestions(tree.Ids(u"A"))),
              u"Cannot indent question into a semi-open questions");
    // The second argument is the id of the new parent, the third the place among its children. Q
    // has the id 1 and holds S and T, both semi-open: places 0 and 1 would be before or between
    // them, and only 2, behind both, is allowed.
    EXPECT_EQ(refusal(document.CanMoveQuestions(tree.Ids(u"B"), 99, 0)),
              u"Cannot found parent question as move target");
    EXPECT_EQ(refusal(document.CanMoveQuestions(tree.Ids(u"B"), 2, 0)),
              u"Cannot append questions into a semi-open question");
    EXPECT_EQ(refusal(document.CanMoveQuestions(tree.Ids(u"B"), 1, 0)),
              u"Cannot prepend questions before a semi-open question");
    EXPECT_EQ(refusal(document.CanMoveQuestions(tree.Ids(u"B"), 1, 1)),
              u"Cannot insert questions between 2 semi-open questions");
    EXPECT_TRUE(document.CanMoveQuestions(tree.Ids(u"B"), 1, 2));
    // S may go when its parent Q goes with it; the parent -1 is the top level.
    EXPECT_TRUE(document.CanMoveQuestions(tree.Ids(u"QS"), -1, 5));
    EXPECT_TRUE(document.CanIndentQuestions(tree.Ids(u"B")));
    EXPECT_FALSE(document.CanIndentQuestions({99}));
}

// Without GivePages there are no page elements, so the moves have to work on the questions alone
// and must not create any.
TEST(TreeEditing, MovesTheQuestionsOfAClassicDocument)
{
    SurveyBuilder survey;
    CQuestionnaire& document = survey.Get();
    AddOutline(survey, u"P1 C2 D2 E1");
    EXPECT_TRUE(document.MoveQuestionsAndDOMElements(IdsOf(document, u"E"), 0, 1));
    EXPECT_TRUE(document.UnindentQuestionsAndDOMElements(IdsOf(document, u"C")));
    EXPECT_EQ(OutlineOf(document), u"E1 P1 D2 C1");
    EXPECT_EQ(document.GetDOMElementCount(), 0);
}

TEST(MergingPages, DisappearWithFewerThanTwoPages)
{
    const struct {
        CString merged;
        bool questionGone;
        bool result;
        CString pages;
    } cases[] = {
        {u"ABC", false, true, u"[ABC]"}, {u"AB", false, true, u"[AB]"}, {u"A", false, true, u""},
        {u"A", true, false, u""},        {u"", false, true, u""},
    };
    for (const auto& [merged, questionGone, result, pages] : cases) {
        SCOPED_TRACE(merged);
        Outlined tree(u"A1 B1 C1");
        CDOMElement& mergingPage = MergePages(tree.document, merged);
        if (questionGone)
            tree.document.RemoveQuestion(0);
        // With the question of its only page removed, the merging page is still deleted, but the
        // call returns false.
        EXPECT_EQ(tree.document.TryDeleteDesertedMergingPage(mergingPage.GetId()), result);
        EXPECT_EQ(mergingPage.IsDeleted(), pages.IsEmpty());
        if (!questionGone) {
            EXPECT_EQ(MergedPagesOf(tree.document), pages);
        }
    }

    Outlined tree(u"A1 B1");
    CDOMElement& page = PageOf(tree.document, u"A");
    // An ordinary page is refused and stays, while null and an unknown id have nothing to delete
    // and count as success.
    EXPECT_FALSE(tree.document.TryDeleteDesertedMergingPage(&page));
    EXPECT_TRUE(tree.document.TryDeleteDesertedMergingPage(nullptr));
    EXPECT_TRUE(tree.document.TryDeleteDesertedMergingPage(999));
    EXPECT_FALSE(page.IsDeleted());

    CDOMElement& other = PageOf(tree.document, u"B");
    tree.document.RawMoveDOMElement(999, 0, &other);
    EXPECT_EQ(other.GetParent(), nullptr);
    tree.document.RawMoveDOMElement(page.GetId(), -1, &other);
    EXPECT_EQ(other.GetParent(), &page);

    // Below itself or below what it holds, a page would hang in a circle that no walk up its parents leaves.
    const std::vector<CDOMElement*> children = page.GetChildren();
    tree.document.RawMoveDOMElement(page.GetId(), 0, &page);
    tree.document.RawMoveDOMElement(other.GetId(), 0, &page);
    other.AdoptChildThroughMergedPages(0, &page);
    ASSERT_EQ(page.GetParent(), nullptr);
    EXPECT_EQ(other.GetParent(), &page);
    EXPECT_EQ(page.GetChildren(), children);
    EXPECT_TRUE(other.IsReachable(tree.document, false));
}

// A page joins a merging page when it lands between two of its pages and leaves its own when it
// lands away from it: E at 2 gives [ABECD], A at 5 gives [BCD]. F at 1 leaves G alone, so [FG]
// goes. E and H together at 2 do not join but split ABCD into [AB] and [CD].
TEST(MergingPages, FollowTheirQuestions)
{
    const struct {
        CString moved;
        int target;
        CString pages;
    } cases[] = {
        {u"A", 3, u"[BCAD][FG]"},    {u"D", 1, u"[ADBC][FG]"}, {u"D", 0, u"[DABC][FG]"},  {u"A", 5, u"[BCD][FG]"},
        {u"E", 2, u"[ABECD][FG]"},   {u"F", 1, u"[AFBCD]"},    {u"CD", 0, u"[CDAB][FG]"}, {u"AB", 9, u"[CD][FG][AB]"},
        {u"EH", 2, u"[AB][FG][CD]"}, {u"EH", 6, u"[ABCD]"},    {u"L", 2, u"[ABLCD][FG]"},
    };
    for (const auto& [moved, target, pages] : cases) {
        SCOPED_TRACE(Formatted(u"%s to %d", moved, target));
        Outlined tree(u"A1 B1 C1 D1 E1 F1 G1 H1 L1");
        MergePages(tree.document, u"ABCD");
        MergePages(tree.document, u"FG");
        EXPECT_TRUE(tree.document.MoveQuestionsAndDOMElements(tree.Ids(moved), target, 1));
        EXPECT_EQ(MergedPagesOf(tree.document), pages);
    }
}

// L takes its child C to the front, away from A and B. Both halves stay merged, and the one with A
// still has the classes that were set on the page of four.
TEST(MergingPages, EndAfterALoopThatMovesInFront)
{
    Outlined tree(u"A1 B1 L1 C2");
    MergePages(tree.document, u"ABLC").SetClasses(u"grid");
    EXPECT_TRUE(tree.document.MoveQuestionsAndDOMElements(tree.Ids(u"L"), 0, 1));
    EXPECT_EQ(MergedPagesOf(tree.document), u"[LC][AB]");
    EXPECT_EQ(PageOf(tree.document, u"A").GetParent()->GetClasses(), u"grid");
}

TEST(MergingPages, PlaceAPageBesideItsNeighbourDespiteDeletedSiblings)
{
    Outlined tree(u"X1 A1 B1 C1");
    MergePages(tree.document, u"XABC");
    PageOf(tree.document, u"X").SetDeleted(true);
    Named(tree.document, u"X").SetDeleted(true);
    // Target 2 is the place of B in X A B C. The deleted X still counts among the pages, so C has
    // to come between A and B.
    EXPECT_TRUE(tree.document.MoveQuestionsAndDOMElements(tree.Ids(u"C"), 2, 1));
    EXPECT_EQ(MergedPagesOf(tree.document), u"[XACB]");
}

TEST(MergingPages, StayConsistentThroughAnyMoves)
{
    std::minstd_rand random;
    for (int round = 0; round < 100; ++round) {
        Outlined tree(u"A1 B1 C1 L1 D2 E1 F1 G1 H1");
        MergePages(tree.document, u"ABC");
        MergePages(tree.document, u"LDE");
        MergePages(tree.document, u"GH");
        for (int move = 0; move < 4; ++move) {
            std::set<int> selection;
            // Draws one to four ids from 1 to 9; a repeated one counts once in the set. The target
            // below runs from 0 to 9, the end, and may lie inside what is moved.
            for (size_t count = 1 + random() % 4; count > 0; --count)
                selection.insert(static_cast<int>(1 + random() % 9));
            ASSERT_TRUE(tree.document.MoveQuestionsAndDOMElements(selection, static_cast<int>(random() % 10), 1));
            // Called for the checks it makes, not for its text.
            MergedPagesOf(tree.document);
        }
    }
}

}  // namespace
}  // namespace velto
