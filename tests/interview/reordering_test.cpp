/*
 * Checks that the flat list of an interview's entries stays a sound tree when entries change
 * places. Each test builds a survey in memory, walks it with InterviewWalker and reorders entries,
 * either through a script in a routing or by a direct call to SetNextQuestion. The outcome is
 * compared as the nested text that Tree builds or as the order in which questions are asked. The
 * last two tests go back after a move, to see that routings which ran before it can still be
 * undone.
 */
#include <gtest/gtest.h>

#include "support/interview_walker.h"
#include "support/printers.h"
#include "support/survey_builder.h"

namespace velto {
namespace {

/// The entries as their parents and descendant counts both describe them: "Chapter(A B) C".
CString Tree(InterviewWalker& walk, int parent = -1)
{
    const int last = parent == -1 ? walk->GetNbreReponse() - 1 : parent + walk->GetReponse(parent).GetNbSousReponse();
    CString text;
    // Adding the descendant count steps over a whole subtree, so only direct children are visited.
    // With Start at 0, Chapter at 1 holding two entries and C at 4, the top level visits 0, 1 and
    // 4.
    for (int position = parent + 1; position <= last; position += walk->GetReponse(position).GetNbSousReponse() + 1) {
        EXPECT_EQ(walk->GetReponse(position).GetReponseSource(), parent);
        const CString children = Tree(walk, position);
        text += walk.Name(position) + (children.IsEmpty() ? CString(u" ") : u'(' + children + u") ");
    }
    return text.TrimRight();
}

TEST(EntryReordering, AnOrderScriptNumbersTheChildren)
{
    // The numbers count the children of Chapter from 1: A, Loop, C, D. "{3; 1}" brings C and A to
    // the front and the others keep their order, with both iterations of Loop moving as one child.
    // 9 names no child and the second 4 repeats D, so neither changes the result, and a text in
    // place of a list leaves the order alone.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"{3; 1}", u"Start Chapter(C A Loop(N:1) Loop(N:2) D)"},
        {u"{4; 9; 2} + {4}", u"Start Chapter(D Loop(N:1) Loop(N:2) A C)"},
        {u"\"3\"", u"Start Chapter(A Loop(N:1) Loop(N:2) C D)"},
    };
    for (const auto& [script, expected] : cases) {
        SurveyBuilder survey;
        CQuestion& start = survey.Numeric(u"Start");
        CQuestion& chapter = survey.BeginChapter(u"Chapter");
        survey.Numeric(u"A");
        survey.BeginLoop(u"Loop", LoopType::Table, {u"x", u"y"});
        survey.Numeric(u"N");
        survey.End();
        survey.Numeric(u"C");
        survey.Numeric(u"D");
        survey.Routing(RoutingType::OrderQuestions, start, nullptr, &chapter).SetValueIfTrue(script);
        InterviewWalker walk(survey.Prepare());
        walk.Answer(u"1");
        EXPECT_EQ(Tree(walk), CString(expected));
    }
}

TEST(EntryReordering, ATableLoopFollowsTheOrderOfItsItems)
{
    // With two iterations only items 1 and 2 take part, and the script then puts 2 before 1.
    // Ordering first and cutting afterwards would give 4 and 2 instead.
    const std::pair<int16_t, const char16_t*> cases[] = {{4, u"Start N:4 N:2 N:1 N:3"}, {2, u"Start N:2 N:1"}};
    for (const auto& [iterations, expected] : cases) {
        SurveyBuilder survey;
        survey.Numeric(u"Start");
        CQuestion& loop = survey.BeginLoop(u"Loop", LoopType::Table, {u"a", u"b", u"c", u"d"});
        loop.SetNbMaxReponse(iterations);
        survey.Numeric(u"N");
        CFiltre& routing = survey.Routing(RoutingType::OrderResponses, loop, nullptr, &loop);
        routing.SetValueIfTrue(u"{4; 2; 1; 3}");
        routing.SetBefore(true);
        routing.SetAfter(false);
        EXPECT_EQ(InterviewWalker(survey.Prepare()).Finish(u"1"), expected);
    }
}

TEST(EntryReordering, MovingABlockKeepsTheTreeWhole)
{
    SurveyBuilder survey;
    survey.Numeric(u"A");
    survey.BeginChapter(u"Out");
    survey.BeginChapter(u"In");
    survey.Numeric(u"B");
    survey.Numeric(u"C");
    survey.End();
    survey.End();
    survey.BeginLoop(u"L", LoopType::Table, {u"x", u"y"});
    survey.Numeric(u"N");
    survey.Prepare();

    // The moved entry takes its descendants along and lands behind the whole subtree of the
    // anchor, under the anchor's parent: C behind Out stands after In and B, not inside them. A
    // loop moves with both iterations. Out cannot go behind its own descendant B, so that row
    // keeps the tree as it was.
    const struct {
        const char16_t* anchor;
        const char16_t* moved;
        const char16_t* expected;
    } cases[] = {
        {u"B", u"A", u"Out(In(B A C)) L(N:1) L(N:2)"},   {u"A", u"C", u"A C Out(In(B)) L(N:1) L(N:2)"},
        {u"B", u"L", u"A Out(In(B L(N:1) L(N:2) C))"},   {u"L", u"In", u"A Out L(N:1) L(N:2) In(B C)"},
        {u"Out", u"C", u"A Out(In(B)) C L(N:1) L(N:2)"}, {u"C", u"B", u"A Out(In(C B)) L(N:1) L(N:2)"},
        {u"B", u"Out", u"A Out(In(B C)) L(N:1) L(N:2)"},
    };
    for (const auto& [anchor, moved, expected] : cases) {
        // A new walker for each row starts from the unmoved order, so the rows do not build on
        // each other.
        InterviewWalker walk(survey.Get());
        const int position = walk->SetNextQuestion(walk.Position(anchor), walk.Position(moved));
        EXPECT_EQ(Tree(walk), CString(expected));
        EXPECT_EQ(position, walk.Position(moved));
    }
}

TEST(EntryReordering, ARoutingThatHasMovedCanStillBeUndone)
{
    SurveyBuilder survey;
    CQuestion& a = survey.Numeric(u"A");
    survey.Numeric(u"B");
    CQuestion& c = survey.Numeric(u"C");
    survey.Numeric(u"D");
    survey.Routing(RoutingType::GoToIncomplete, a, NumericTest(a, ConditionType::Equal, 1), &c);
    InterviewWalker walk(survey.Prepare());
    walk.Finish(u"1");

    // The order becomes B C A D, so B now stands before the entry whose routing has to be undone.
    walk->SetNextQuestion(walk.Position(u"C"), walk.Position(u"A"));
    walk.BackTo(u"A");
    walk.Answer(u"2");
    EXPECT_FALSE(walk->IsMarkAsIncomplete());
    EXPECT_EQ(walk.State(u"B"), EntryState::ToAsk);
}

TEST(EntryReordering, SkipsMadeBeforeAMoveOutOfNestedChaptersAreStillUndone)
{
    SurveyBuilder survey;
    CQuestion& a = survey.Numeric(u"A");
    survey.BeginChapter(u"Out");
    survey.BeginChapter(u"In");
    CQuestion& b = survey.Numeric(u"B");
    CQuestion& c = survey.Numeric(u"C");
    survey.End();
    survey.End();
    CQuestion& d = survey.Numeric(u"D");
    survey.Routing(RoutingType::DoNotAsk, a, NumericTest(a, ConditionType::Equal, 1), &c);
    survey.Routing(RoutingType::DoNotAsk, b, NumericTest(b, ConditionType::Equal, 1), &d);
    InterviewWalker walk(survey.Prepare());
    EXPECT_EQ(walk.Finish(u"1"), u"A B");

    // B leaves two chapters at once: In drops from two descendants to one, and Out from three to
    // two. The skips of C, made from A, and of D, made from B, must still be tied to their makers
    // at the new positions.
    walk->SetNextQuestion(walk.Position(u"Out"), walk.Position(u"B"));
    EXPECT_EQ(Tree(walk), u"A Out(In(C)) B D");
    EXPECT_EQ(walk.State(u"C"), EntryState::Skipped);
    EXPECT_EQ(walk.State(u"D"), EntryState::Skipped);

    walk.BackTo(u"A");
    EXPECT_EQ(walk.Finish(u"2"), u"A C B D");
    EXPECT_EQ(Tree(walk), u"A Out(In(C)) B D");
}

}  // namespace
}  // namespace velto
