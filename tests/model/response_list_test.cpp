/*
 * Checks how a question edits, searches, sorts and links its list of responses. The hierarchy
 * exists only as list order plus an indent per response, so most tests write a list as a short
 * outline, run one edit and compare the outline afterwards. FromOutline and OutlineOf are each
 * other's reverse, and MarkedIn shows which responses an edit flagged as moving. Since the letters
 * serve as ids, a selection such as {'B'} names a response and not a position.
 */
#include <set>
#include <sstream>
#include <string>

#include "model/sample_questions.h"

namespace velto {
namespace {

using testing::ElementsAre;

/// Reads "A1 B2 -C2": each response has a letter as its id, then its indent; "-" makes it a deleted one.
CQuestion FromOutline(const std::string& outline)
{
    CQuestion question = ClosedQuestion();
    std::istringstream words(outline);
    for (std::string word; words >> word;) {
        CModalite& response = AddResponse(question, word[word.size() - 2]);
        response.SetIndent(static_cast<int16_t>(word.back() - '0'));
        response.SetDeleted(word[0] == '-');
        // Clears the mark left from building the list, so that MarkedIn later reports only what
        // the tested edit did.
        response.SetCurrentlyMoving(false);
    }
    return question;
}

std::string OutlineOf(const CQuestion& question)
{
    std::string outline;
    for (int i = 0; i < question.GetNbreModalite(); ++i) {
        const CModalite& response = question.GetModalite(i);
        outline += std::string(i > 0, ' ') + std::string(response.IsDeleted(), '-') +
                   static_cast<char>(response.GetCode()) + std::to_string(response.GetIndent());
    }
    return outline;
}

std::string MarkedIn(const CQuestion& question)
{
    std::string marked;
    for (int i = 0; i < question.GetNbreModalite(); ++i) {
        if (question.GetModalite(i).IsCurrentlyMoving())
            marked += static_cast<char>(question.GetModalite(i).GetCode());
    }
    return marked;
}

TEST(ResponseEditing, IndentsAndUnindentsWholeSubtrees)
{
    const auto indent = &CQuestion::IndentResponses;
    const auto unindent = &CQuestion::UnindentResponses;
    // An edit that has nothing to do still returns true. To be indented, a response needs a live
    // one before it to go under, so A stays put behind the deleted X, and a selected B stays with
    // it. A selected child moves once with its parent, not twice: C goes from 2 to 3. An
    // unindented subtree moves behind the remaining siblings, because C would otherwise become a
    // child of B.
    const struct {
        bool (CQuestion::*edit)(const std::set<int>&);
        const char* before;
        std::set<int> selection;
        const char* after;
    } cases[] = {
        {indent, "-X1 A1 B1", {'A'}, "-X1 A1 B1"},
        {indent, "A1 B1", {'A', 'B'}, "A1 B1"},
        {indent, "A1 B2", {'B'}, "A1 B2"},
        {indent, "A1 B1 -X1 C2 D1", {'B', 'C'}, "A1 B2 -X1 C3 D1"},
        {indent, "A1 B1 C1", {'B', 'C'}, "A1 B2 C2"},
        {unindent, "A1 B1", {'B'}, "A1 B1"},
        {unindent, "A1 B2 b3 C2 D1", {'B'}, "A1 C2 B1 b2 D1"},
        {unindent, "A1 B2 C2 c3 D1", {'B'}, "A1 C2 c3 B1 D1"},
        {unindent, "A1 B2 C2 D2", {'B', 'D'}, "A1 C2 B1 D1"},
    };
    for (const auto& row : cases) {
        CQuestion question = FromOutline(row.before);
        EXPECT_TRUE((question.*row.edit)(row.selection));
        EXPECT_EQ(OutlineOf(question), row.after) << row.before;
    }
}

TEST(ResponseEditing, MovesSubtreesInTheOrderOfTheirIds)
{
    CQuestion question = FromOutline("C1 c2 B1 A1 D1");
    // The target 5 is the end of the list as it stands before anything is taken out. A lands
    // before C because the set is ordered by id, and c keeps its depth relative to C, going from 2
    // to 3.
    EXPECT_TRUE(question.MoveResponses({'A', 'C'}, 5, 2));
    EXPECT_EQ(OutlineOf(question), "B1 D1 A2 C2 c3");
    EXPECT_TRUE(question.MoveResponses({'C'}, 0, 1));
    EXPECT_EQ(OutlineOf(question), "C1 c2 B1 D1 A2");
}

TEST(ResponseEditing, RefusesABadSelectionOrTargetBeforeChangingAnything)
{
    CQuestion question = FromOutline("A1 B1 C2");
    EXPECT_FALSE(question.IndentResponses({'B', 'Z'}));
    EXPECT_FALSE(question.UnindentResponses({'C', 'Z'}));
    EXPECT_FALSE(question.MoveResponses({'B', 'Z'}, 0, 1));
    // With three responses, 3 would still be a valid target, the end of the list, so 4 is the
    // first one beyond it.
    EXPECT_FALSE(question.MoveResponses({'A'}, 4, 1));
    EXPECT_FALSE(question.MoveResponses({'A'}, -1, 1));
    EXPECT_THROW(question.RemoveModalite(3), CInvalidArgException);
    EXPECT_EQ(OutlineOf(question), "A1 B1 C2");
    EXPECT_EQ(MarkedIn(question), "");
}

TEST(ResponseEditing, MarksTheNeighboursOfAnInsertionOrRemoval)
{
    CQuestion shrinking = FromOutline("A1 B2 C2 c3 N2 D2 E1");
    auto removed = shrinking.RemoveModalite(4);
    // Taking out N marks the sibling before it with its child c, and the sibling after it.
    EXPECT_EQ(MarkedIn(shrinking), "CcD");

    CQuestion growing = FromOutline("A1 B2 C2 c3 D2 E1");
    // The returned 6 is the last index of the grown list of seven, while N itself goes in at 4.
    // This time the parent A and N are marked as well, but c is not.
    EXPECT_EQ(growing.InsertModalite(4, std::move(removed)), 6);
    EXPECT_EQ(MarkedIn(growing), "ACND");
}

TEST(ResponseList, KnowsItsHierarchy)
{
    const CQuestion question = FromOutline("A1 B2 C3 -D1 E2 F1");
    EXPECT_EQ(question.GetParentModalite(2), 1);
    // The deleted D is passed over, so the parent of E is A.
    EXPECT_EQ(question.GetParentModalite(4), 0);
    EXPECT_EQ(question.GetParentModalite(5), -1);
    EXPECT_TRUE(question.IsModaliteAncestor(2, 0));
    EXPECT_FALSE(question.IsModaliteAncestor(4, 1));
    EXPECT_FALSE(question.IsModaliteAncestor(2, 2));
    // Here the deleted D does count: E is unreachable behind it, even though its parent by index
    // is A.
    for (const int index : {0, 1, 2, 3, 4, 5})
        EXPECT_EQ(question.IsModaliteReachable(index), index != 3 && index != 4) << index;
}

TEST(ResponseList, ListsTheDeepestLinkSourceFirst)
{
    const CQuestion deepest = FromOutline("A1 -B1"), middle = FromOutline("C1");
    CQuestion question = FromOutline("-D1 E1");
    middle.SetQuestionSource(&deepest);
    middle.SetTypeLiaison(LinkType::All);
    question.SetQuestionSource(&middle);
    question.SetTypeLiaison(LinkType::Answered);

    std::vector<int32_t> ids;
    CDWordArray codes;
    std::vector<const CModalite*> responses;
    std::vector<std::unique_ptr<CModalite>> copies;
    question.GetAllModalityCodes(ids, false);
    question.DonnerCodeModalites(codes, false);
    question.GetAdrModalities(responses, false);
    question.DonnerModalites(copies, false);
    // The question's own deleted D is missing from all four results, but the deleted B of the
    // source shows up in the two Donner results. Those copies belong to the asking question, while
    // GetAdrModalities hands out the sources' own objects.
    EXPECT_THAT(ids, ElementsAre('A', 'C', 'E'));
    EXPECT_THAT(codes, ElementsAre('A', 'B', 'C', 'E'));
    EXPECT_THAT(responses, ElementsAre(&deepest.GetModalite(0), &middle.GetModalite(0), &question.GetModalite(1)));
    ASSERT_EQ(copies.size(), 4U);
    EXPECT_EQ(copies[1]->GetCode(), 'B');
    EXPECT_EQ(copies[1]->GetQuestion(), &question);

    question.SetSemiOuverte(true);
    question.SetNonReponse(true);
    ids = {'E', -5, 'Z', kDontKnowCode, 'B', kNoResponseCode};
    // E has the order 5, so the deleted D takes up 4 although the lists above omit it. The result
    // keeps the order of the input, and ids without an order drop out.
    question.TransformCodeIntoOrder(ids);
    EXPECT_THAT(ids, ElementsAre(5, 6, 7, 2));
    // Fractions are cut, so 2.9 means order 2, which is B, and 0.5 means 0 and gives nothing.
    // 1e300 does not fit an int, where a plain conversion would be undefined in C++.
    question.TransformOrderIntoCode({2.9, kEmptyNumber, 6, 0.5, -2, 5, 1e300}, ids);
    EXPECT_THAT(ids, ElementsAre('B', kDontKnowCode, kDontKnowCode, 'E'));
}

TEST(ResponseList, FindsIdsInALongListThroughEveryEdit)
{
    CQuestion question = ClosedQuestion();
    const auto expectAsAScan = [&question] {
        for (int32_t id = 0; id < 60; ++id) {
            int scanned = 0, index = -1;
            while (scanned < question.GetNbreModalite() && question.GetModalite(scanned).GetCode() != id)
                ++scanned;
            // A search must give the first of several equal ids, and the number of responses as
            // the index when there is none.
            EXPECT_EQ(question.FindModaliteById(id, index), scanned < question.GetNbreModalite());
            EXPECT_EQ(index, scanned) << id;
        }
    };
    for (int32_t id = 0; id < 45; ++id) {
        // The ids 0 to 4 occur twice, at 0 to 4 and again at 40 to 44. The captions fall from 99
        // to 55, so sorting later reverses the list.
        AddResponse(question, id % 40).SetLongCaption(kNoLanguage, Formatted(u"%d", 99 - id));
        expectAsAScan();
    }
    // Changes an id through the response, without a call to the list. The search must notice: 50
    // is now at 3, and 3 is found at its second place, 43. The assignment after it likewise
    // replaces id 7 by a second 30.
    question.GetAdrModalite(3)->SetCode(50);
    expectAsAScan();
    *question.GetAdrModalite(7) = question.GetModalite(30);
    expectAsAScan();
    auto last = question.RemoveModalite(44);
    expectAsAScan();
    question.InsertModalite(0, std::move(last));
    expectAsAScan();
    question.SortModalites(kEnglish);
    expectAsAScan();
    // A short list keeps its summaries elsewhere than a long one.
    while (question.GetNbreModalite() > 5) {
        // Removing the first response shifts the index of all the others.
        question.RemoveModalite(0);
        expectAsAScan();
    }
}

TEST(ResponseList, SortsAScaleByValueThenCaptionWithUnsetValuesLast)
{
    CQuestion question = ClosedQuestion();
    const std::pair<CString, double> responses[] = {{u"a", kEmptyNumber}, {u"C", 2}, {u"b", 2}, {u"d", -1}};
    for (const auto& [caption, value] : responses) {
        CModalite& response = AddResponse(question, caption[0]);
        response.SetLongCaption(kNoLanguage, caption);
        response.SetValue(value);
    }
    question.SortModalites(kEnglish);
    EXPECT_EQ(OutlineOf(question), "a1 b1 C1 d1");
    question.SetEchelle(true);
    question.SortModalites(kEnglish);
    // A scale goes by rising value: d with -1 first, then b and C, whose equal values leave the
    // order to the caption regardless of case, and a without a value last.
    EXPECT_EQ(OutlineOf(question), "d1 b1 C1 a1");
}

TEST(ResponseList, CountsAnExclusiveResponseOnlyWhenItComesFirst)
{
    CQuestion question = FromOutline("A1 B1 C1 -D1 E1");
    question.GetAdrModalite(0)->SetExclusive(true);
    question.GetAdrModalite(1)->SetSelectable(false);
    question.GetAdrModalite(4)->SetExclusive(true);
    // The 2 are A, which is exclusive but first, and C. The later exclusive E adds nothing.
    EXPECT_EQ(question.EvaluateMaxNumberOfResponses(false), 2);
    EXPECT_EQ(question.EvaluateMaxNumberOfResponses(true), 3);
}

TEST(ResponseList, KeepsLinkedIdsInTheirStoredForm)
{
    CQuestion question;
    question.AddLinkedModalite(4, LinkedVisibility::Visible);
    question.AddLinkedModalite(9, LinkedVisibility::Visible);
    question.AddLinkedModalite(4, LinkedVisibility::Hidden);
    // Adding 4 again changes its visibility but not the list. The leading separator belongs to the
    // stored form after adding; removing 4 leaves a plain 9.
    EXPECT_EQ(question.GetLinkedModalities(), u";4;9");
    EXPECT_EQ(question.AccessLinkedModalitiesVisibility().at(4), LinkedVisibility::Hidden);
    EXPECT_TRUE(question.RemoveLinkedModalite(4));
    EXPECT_FALSE(question.RemoveLinkedModalite(4));
    EXPECT_EQ(question.GetLinkedModalities(), u"9");
}

}  // namespace
}  // namespace velto
