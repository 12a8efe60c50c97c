/*
 * Checks the quota tree by itself: editing and finding nodes, cutting number ranges, copying,
 * working out targets, grouping lines and deriving line states. Nodes are addressed by token, and
 * moving a line into a group gives it a new one, so tests look tokens up again after a move.
 * Derived numbers and states are not always current after an edit, so tests call the update of
 * counts or the verification of line states before they read them. Expected values come from small
 * trees whose sums can be worked out by hand.
 */
#include <optional>

#include "quota/quota_token_availability_details.h"
#include "quota_trees.h"

namespace velto {
namespace {

using State = CQuotaConstants::QuotaLineState;
using Ids = std::vector<int32_t>;

constexpr int kUnlimited = CQuotaConstants::kUnlimited;

TEST(QuotaTree, RefusedEditsLeaveTheTreeUnchanged)
{
    GenderAndAge t;
    // The stored bytes stand for the whole tree, so a refused edit that leaves a partial change
    // behind is noticed below.
    const std::string before = Stored(t.quota);
    EXPECT_EQ(AddQuestion(t.quota, 999, 7), -1);
    // A refusal tells its reason by number: -1 for an unknown parent, -2 for a code that is
    // already taken, -3 for a range that does not fit and -4 for a type that cannot be used.
    EXPECT_EQ(AddQuestion(t.quota, 0, t.kGenderId), -2);
    // Gender already lies on the path above young, and a question may not occur twice on one path.
    // In separate branches it may, as PathsAndRelatives does with age.
    EXPECT_EQ(AddQuestion(t.quota, t.young, t.kGenderId), -2);
    EXPECT_EQ(AddQuestion(t.quota, 0, 7, QuotaType::Unusable), -4);
    EXPECT_EQ(AddLine(t.quota, 999, 3, 1, 1), -1);
    EXPECT_EQ(AddLine(t.quota, t.gender, t.kManCode, 1, 1), -2);
    // The first range is empty. The others overlap 18 to 35 or 35 to 99: 30 to 40 crosses the
    // border between them, 0 to 19 reaches one year into the first, and 0 to 200 encloses both.
    for (const auto& [from, to] : {std::pair(5, 5), {30, 40}, {0, 19}, {0, 200}})
        EXPECT_EQ(t.quota.AddResponseNumeric(t.age, from, to), -3) << from << ' ' << to;
    // Tokens of the wrong kind: a question cannot be removed as a line, nor a line as a question.
    EXPECT_FALSE(t.quota.RemoveResponse(t.age));
    EXPECT_FALSE(t.quota.RemoveQuestion(t.man));
    EXPECT_EQ(Stored(t.quota), before);
    // Ranges may touch. This one ends at 18, where young begins.
    EXPECT_GT(t.quota.AddResponseNumeric(t.age, 0, 18), 0);
}

TEST(QuotaTree, AQuestionCanReplaceItselfAtAnotherPosition)
{
    GenderAndAge t;
    const int region = AddQuestion(t.quota, 0, 7);
    // The source is the node in the tree itself, so the question has to be copied before the old
    // place is removed. Its code is not refused as a duplicate, because the question replaces
    // itself.
    const int moved = t.quota.AddQuestion(0, *t.quota.FindQuestion(t.gender, true), false, region, false);
    EXPECT_EQ(t.quota.GetQuestion(1)->GetToken(), moved);
    EXPECT_EQ(t.quota.GetQuestionCount(), 2);
    // The moved subtree gets new tokens, and the old ones find nothing any more.
    EXPECT_EQ(t.quota.FindResponse(t.young), nullptr);
    // Nothing was lost or doubled: gender has 3 lines, age has 4 and the new question has its
    // no-answer line.
    EXPECT_EQ(t.quota.GetResponseCount(), 8);
}

TEST(QuotaTree, QuestionIdsFollowTheLinesThatBringAndTakeThem)
{
    GenderAndAge t;
    // A copy with the whole subtree, taken because the original goes away with the removal.
    const CQuotaResponse man = *t.quota.FindResponse(t.man);
    EXPECT_TRUE(t.quota.IsContainsQuestion(t.kAgeId));
    t.quota.RemoveResponse(t.man);
    EXPECT_FALSE(t.quota.IsContainsQuestion(t.kAgeId));
    // The last argument keeps the tokens of the copy, so the line comes back under its old one.
    EXPECT_EQ(t.quota.AddResponse(t.gender, man, true), t.man);
    EXPECT_TRUE(t.quota.IsContainsQuestion(t.kAgeId));
    // Called through the base class, which must still keep the question ids and the token lookup
    // of the quota up to date.
    static_cast<CQuotaQuestionSet&>(t.quota).RemoveAllQuestions();
    EXPECT_FALSE(t.quota.IsContainsQuestion(t.kGenderId));
    EXPECT_EQ(t.quota.FindResponse(t.man), nullptr);
}

TEST(QuotaTree, LookupsByTokenKeepToTheirKind)
{
    GenderAndAge t;
    EXPECT_EQ(t.gender, 1);
    EXPECT_EQ(t.quota.FindResponse(2)->GetCodeResponse(), CQuotaConstants::kNoAnswerCode);
    EXPECT_EQ(t.quota.FindQuestion(2, true), nullptr);
    // Token 0 is the survey itself, which is neither a question nor a line in these lookups.
    EXPECT_EQ(t.quota.FindQuestion(0, true), nullptr);
    EXPECT_EQ(t.quota.FindResponse(-1), nullptr);
    EXPECT_EQ(t.quota.FindResponse(t.age), nullptr);
    EXPECT_EQ(t.quota.FindQuestionForResponse(t.young)->GetToken(), t.age);
    EXPECT_EQ(t.quota.FindQuestionForResponse(t.age), nullptr);

    std::vector<CQuotaResponse*> lines;
    EXPECT_TRUE(t.quota.FindResponses({t.young, 0, t.man}, lines));
    // The result follows ascending tokens, not the order of the request. The survey has no line
    // and takes its place as null.
    EXPECT_EQ(lines, (std::vector{static_cast<CQuotaResponse*>(nullptr), t.quota.FindResponse(t.man),
                                  t.quota.FindResponse(t.young)}));
    EXPECT_FALSE(t.quota.FindResponses({t.man, t.age, 999}, lines));
    // Just man is a line. The question and the unknown token add nothing but make the call fail,
    // and the earlier result is replaced.
    EXPECT_EQ(lines.size(), 1U);

    // Filled beforehand to show that a lookup replaces the path, and empties it when it fails.
    std::list<int> path{7};
    EXPECT_TRUE(t.quota.GetTokenPath(0, false, path));
    EXPECT_EQ(path, std::list{0});
    EXPECT_FALSE(t.quota.GetTokenPath(999, false, path));
    EXPECT_TRUE(path.empty());
    // A node is not below itself, so there is no relative path.
    EXPECT_FALSE(t.quota.GetTokenPathRelative(t.age, t.age, true, path));
    EXPECT_TRUE(t.quota.GetTokenPath(t.young, true, path));
    // With true the path leaves out the questions and keeps the survey and the lines.
    EXPECT_EQ(path, (std::list{0, t.man, t.young}));
}

TEST(QuotaTree, PathsAndRelatives)
{
    GenderAndAge t;
    AddQuestion(t.quota, t.young, 7);
    AddQuestion(t.quota, t.woman, t.kAgeId, QuotaType::Numeric);
    std::list<int> path;
    EXPECT_TRUE(t.quota.GetTokenPath(t.young, false, path));
    EXPECT_EQ(path, (std::list{0, t.gender, t.man, t.age, t.young}));
    EXPECT_TRUE(t.quota.GetTokenPathRelative(t.gender, t.young, true, path));
    // A relative path leaves out its starting node and includes the one it leads to.
    EXPECT_EQ(path, (std::list{t.man, t.young}));
    EXPECT_FALSE(t.quota.GetTokenPathRelative(t.woman, t.young, true, path));

    const int unknownAge = t.otherAge - 2;
    // A path of codes must lead back to the token it came from. The lines young and old are not
    // among the tokens, as both have the code shared by ranges.
    for (const int token : {0, t.gender, 2, t.woman, t.age, unknownAge, t.otherAge}) {
        CQuota::CodePath codes;
        EXPECT_TRUE(t.quota.GetTokenPath(token, codes));
        EXPECT_EQ(t.quota.FindTokenPath(codes), token);
    }

    Ids ids;
    t.quota.GetAllQuestionsRelatedToQuestion(t.kAgeId, ids);
    // Related questions are those above and below any place where age is used, and age itself. Age
    // is used twice here but listed once.
    EXPECT_EQ(ids, (Ids{7, t.kAgeId, t.kGenderId}));
    std::vector<CQuotaQuestion*> places;
    // At 20 the interview passes through young, where question 7 hangs. At 40 it goes to old,
    // which has no question below it.
    EXPECT_TRUE(t.quota.FindAllQuestionsByCode(7, t.ManAged(20), places));
    EXPECT_FALSE(t.quota.FindAllQuestionsByCode(7, t.ManAged(40), places));
}

TEST(QuotaTree, RangesAreCutAtEachOthersEnds)
{
    QuotaRanges ranges;
    // The second range cuts the first at 5 and leaves 0 to 5, 5 to 10 and 10 to 25. The third cuts
    // at 20 and 25, and the fourth changes nothing. The last one fills the gap from 30 to 40, adds
    // -5 to 0 and cuts 40 to 50 at 45.
    for (const QuotaRange& range : QuotaRanges{{0, 10}, {5, 25}, {20, 30}, {5, 10}, {40, 50}, {-5, 45}})
        CQuota::AddRange(ranges, range);
    EXPECT_EQ(ranges,
              (QuotaRanges{{-5, 0}, {0, 5}, {5, 10}, {10, 20}, {20, 25}, {25, 30}, {30, 40}, {40, 45}, {45, 50}}));

    GenderAndAge t;
    const CQuotaQuestion& age = *t.quota.FindQuestion(t.age, true);
    const QuotaRanges pieces{{0, 18}, {18, 30}, {30, 35}, {35, 99}};
    // Positive positions count the pieces from 1. Piece 1, 0 to 18, belongs to no line and falls
    // to other, piece 3 lies inside young and piece 4 is old. Position -5 gives the line for no
    // answer.
    for (const auto& [position, token] :
         {std::pair(-5, t.otherAge - 2), {-2, t.otherAge}, {0, t.otherAge}, {1, t.otherAge}, {3, t.young}, {4, t.old}})
        EXPECT_EQ(age.FindResponseByCode(position, pieces)->GetToken(), token) << position;
    // There are four pieces, so position 5 is past the end and gives null.
    EXPECT_EQ(age.FindResponseByCode(5, pieces), nullptr);
}

TEST(QuotaTree, OtherInAGroupTakesOnlyWhatNoRangeTakes)
{
    GenderAndAge t;
    const int group = t.quota.AddGroup(u"Other and young", {t.otherAge, t.young});
    // This range stays outside the group, and the other line inside the group must leave it alone
    // all the same.
    const int last = t.quota.AddResponseNumeric(t.age, 99, 120);
    const CQuotaResponse& other = *t.quota.FindResponse(group)->GetResponse(0);
    // Joining the group gave the lines new tokens, so the fixture's tokens for other and young no
    // longer serve.
    const int young = t.quota.FindResponse(group)->GetResponse(1)->GetToken();
    const CQuotaQuestion& age = *t.quota.FindQuestion(t.age, true);
    const QuotaRanges pieces{{18, 35}, {35, 99}, {99, 120}};
    for (const auto& [position, token] :
         {std::pair(-1, t.otherAge - 2), {0, other.GetToken()}, {1, young}, {2, t.old}, {3, last}})
        EXPECT_EQ(age.FindResponseByCode(position, pieces)->GetToken(), token) << position;

    using Category = CQuota::Category;
    // Other takes a value outside the ranges, but not a missing value. It leaves the first range
    // to young in its own group and the third to the line outside the group.
    for (const auto& [index, taken] : {std::pair(Category::kNoValue, false),
                                       {Category::kOutsideRanges, true},
                                       {Category::kFirstRange, false},
                                       {Category::kFirstRange + 2, false}})
        EXPECT_EQ(t.quota.IsNumericResponseForIndex(&other, pieces, index), taken) << index;
}

TEST(QuotaTree, AssignmentKeepsOwnAgentsAndOwnPendingChanges)
{
    GenderAndAge t;
    t.quota.SetAllocationForFaceAgent(1, Allocation(5, 6, 2), false, false);
    t.quota.AddFaceAllocationAgent(2);
    t.quota.AddModifiedToken(t.man);
    // A copy takes over the tree, but not the changes that its source has yet to send.
    EXPECT_FALSE(CQuota(t.quota).IsTokenModified(t.man));

    CQuota target;
    // Both trees know agent 2, but the targets 7 and 8 are set on the receiving side alone and
    // must survive the assignment.
    target.SetAllocationForFaceAgent(2, Allocation(7, 8), true, true);
    target.AddModifiedToken(0);
    target = t.quota;
    EXPECT_TRUE(target.IsTokenModified(0));
    EXPECT_EQ(*target.GetAllocationForFaceAgent(1), Allocation(5, 6, 2));
    EXPECT_EQ(*target.GetAllocationForFaceAgent(2), Allocation(7, 8));
    // The nodes are copied and not shared, or an edit of one tree would reach the other.
    EXPECT_NE(target.FindResponse(t.young), t.quota.FindResponse(t.young));
    // The copied line must still be a range, so copying has to keep the actual class of a line.
    EXPECT_TRUE(target.FindResponse(t.young)->AsRange());
    EXPECT_TRUE(CQuota::IsSameTree(target, t.quota, false, true));
    target.FindResponse(t.young)->SetCompletedCount(1);
    // The last argument decides whether counts are compared too. A completed interview makes the
    // trees differ only when it is true.
    EXPECT_TRUE(CQuota::IsSameTree(target, t.quota, false, false));
    EXPECT_FALSE(CQuota::IsSameTree(target, t.quota, false, true));
}

TEST(QuotaTargets, TotalsAndAllocationsStopAtTheEmptyMaximum)
{
    GenderAndAge t;
    CQuotaAllocation half;
    half.SetMinimumTargetPercentage(50);
    half.SetMaximumTargetPercentage(50);
    // Token 2 is the no-answer line of gender, which has no maximum. It makes the sums below
    // unlimited.
    for (const int token : {2, t.man})
        t.quota.FindResponse(token)->SetAllocationForFaceAgent(4, half, true, true);
    t.quota.FindResponse(t.man)->SetAllocationForFaceAgent(5, Allocation(10, 20), true, true);
    t.quota.UpdateCountsAndPercentages();

    const CQuotaResponse& man = *t.quota.FindResponse(t.man);
    // Man has 100 interviews. Agent 4 gets half, 50, and agent 5 has 10 to 20, so the sums are 60
    // and 70.
    EXPECT_EQ(man.GetAllocatedForFaceMinimumCount(), 60);
    EXPECT_EQ(man.GetAllocatedForFaceMaximumCount(), 70);
    EXPECT_EQ(man.GetAllocationForFaceAgent(5)->GetMaximumTargetPercentage(), 20.0);
    const CQuotaQuestion& gender = *t.quota.GetQuestion(0);
    // Man and woman need 100 each and the no-answer line needs none.
    EXPECT_EQ(gender.GetTotalMinimumCount(), 200);
    // One line without a maximum makes the whole sum unlimited, so the value must not be added up
    // like an ordinary number.
    EXPECT_EQ(gender.GetTotalMaximumCount(), kUnlimited);
    EXPECT_EQ(gender.GetTotalToDoCountMaximum(false, true), kUnlimited);
    // The smallest maximum among the lines, which the unlimited one does not affect.
    EXPECT_EQ(gender.GetMinMaximumCount(), 100);
    EXPECT_EQ(gender.GetAllocationForFaceAgent(4)->GetMaximumTargetCount(), kUnlimited);
    EXPECT_TRUE(t.quota.CheckTargetsEqual());
    t.quota.FindResponse(t.old)->SetMaximumTargetCount(50);
    EXPECT_FALSE(t.quota.CheckTargetsEqual());

    t.quota.FindResponse(t.young)->SetAllocationForFaceAgent(4, half, true, true);
    // The same number as a web agent, to show that removing the face agent leaves the web
    // allocation alone.
    t.quota.FindResponse(t.young)->SetAllocationForWebAgent(4, half, true, true);
    t.quota.SetAllocationForFaceAgent(4, half, true, true);
    t.quota.RemoveFaceAllocationAgent(4);
    EXPECT_EQ(t.quota.GetAllocationForFaceAgent(4), nullptr);
    // Removal reaches every level, from the survey down to the line of young.
    EXPECT_EQ(man.GetAllocationForFaceAgent(4), nullptr);
    EXPECT_EQ(t.quota.FindResponse(t.young)->GetAllocationForFaceAgent(4), nullptr);
    EXPECT_NE(t.quota.FindResponse(t.young)->GetAllocationForWebAgent(4), nullptr);
    EXPECT_NE(man.GetAllocationForFaceAgent(5), nullptr);
    // No agent in particular means that the face allocations of all agents go, here also that of
    // agent 5.
    t.quota.RemoveFaceAllocationAgent(CQuotaConstants::kNoAgent);
    EXPECT_TRUE(man.GetAllocationForFace().empty());
}

TEST(QuotaTargets, TheSurveyMaximumIsWorkedOutFromTheOtherForm)
{
    CQuota quota;
    EXPECT_EQ(quota.GetMinimumTargetType(), CQuotaConstants::QuotaTargetType::Count);
    EXPECT_EQ(quota.GetMaximumTargetType(), CQuotaConstants::QuotaTargetType::Percentage);
    EXPECT_EQ(quota.GetMaximumTargetPercentage(false), 100.0);
    // The maximum starts as 100 percent of the minimum, and the targets count as equal only after
    // the update has worked out the numbers.
    EXPECT_FALSE(quota.CheckTargetsEqual());
    quota.UpdateCountsAndPercentages();
    EXPECT_TRUE(quota.CheckTargetsEqual());

    const struct {
        int minimum;
        std::optional<int> count;
        std::optional<double> percentage;
        int resolvedCount;
        double resolvedPercentage;
    } cases[] = {
        {201, {}, 50.0, 100, 50.0},
        {200, 50, {}, 50, 25.0},
        {0, 50, {}, 50, -1.0},
    };
    for (const auto& c : cases) {
        quota.SetMinimumTarget(c.minimum);
        if (c.count)
            quota.SetMaximumTargetCount(*c.count);
        else
            quota.SetMaximumTargetPercentage(*c.percentage);
        EXPECT_EQ(quota.GetMaximumTargetCount(true), c.resolvedCount) << c.minimum;
        EXPECT_EQ(quota.GetMaximumTargetPercentage(true), c.resolvedPercentage) << c.minimum;
    }

    CQuotaAllocation allocation = Allocation(5, 6);
    // Negative targets are ignored. The second call must not turn the maximum into a percentage
    // either.
    allocation.SetMinimumTargetCount(-1);
    allocation.SetMaximumTargetPercentage(-1.0);
    EXPECT_EQ(allocation, Allocation(5, 6));
}

TEST(QuotaTargets, SurveyCountsAgainstItsTargets)
{
    CQuota quota;
    quota.SetMinimumTarget(100);
    quota.SetMaximumTargetPercentage(110.5);
    quota.SetCompletedCount(60);
    quota.SetAppointmentInQuotaCount(10);
    quota.SetRunningCount(5);
    quota.SetAvailableCount(20);
    // Missing is what is left after completed, appointments, running and available: 100 - 60 - 10
    // - 5 - 20 = 5.
    EXPECT_EQ(quota.GetMissingCount(false), 5);
    // Available contacts are not yet interviews and do not count here: 100 - 60 - 10 - 5 = 25.
    EXPECT_EQ(quota.GetToDoCountMinimum(false), 25);
    // The maximum of 110.5 percent comes out as 110. With true just the completed interviews are
    // taken off, which leaves 50.
    EXPECT_EQ(quota.GetToDoCountMaximum(true), 50);
    quota.SetIncludeRunning(false);
    // Without the 5 running interviews the gap grows from 5 to 10.
    EXPECT_EQ(quota.GetMissingCount(false), 10);
}

TEST(QuotaGroups, GroupingAndDissolvingKeepTheCounts)
{
    CQuota quota;
    quota.SetMinimumTarget(100);
    const int question = AddQuestion(quota, 0, 1);
    const int first = AddLine(quota, question, 1, 30, 40);
    const int second = AddLine(quota, question, 2, 20, 25);
    quota.FindResponse(second)->SetCompletedCount(7);
    const CQuota before = quota;

    // Token 2 is the no-answer line and does not join the group, and first is listed twice but
    // joins once. That leaves two members with 30 + 20 = 50 and 40 + 25 = 65.
    const int group = quota.AddGroup(u"Both", {first, 2, second, first});
    EXPECT_EQ(TargetsOf(quota, group), Targets(50, 65));
    EXPECT_EQ(quota.FindResponse(first), nullptr);
    ASSERT_EQ(quota.FindResponse(group)->GetResponseCount(), 2);
    const CQuotaResponse& member = *quota.FindResponse(group)->GetResponse(1);
    EXPECT_EQ(TargetsOf(quota, member.GetToken()), Targets(20, 25));
    EXPECT_EQ(member.GetCompletedCount(), 7);

    EXPECT_TRUE(quota.RemoveGroup(group));
    // The earlier copy still has the lines directly below the question, so dissolving must restore
    // them with their targets and counts.
    EXPECT_TRUE(CQuota::IsSameTree(*quota.GetQuestion(0), *before.GetQuestion(0), true));
}

TEST(QuotaGroups, PercentagesKeepTheirInterviewsThroughEveryMove)
{
    CQuota quota;
    quota.SetMinimumTarget(1000);
    // The line above question 2 has 100 of the survey's 1000 interviews. A share of 50 percent is
    // therefore 50 interviews and not 500.
    const int question = AddQuestion(quota, AddLine(quota, AddQuestion(quota, 0, 1), 1, 100, 100), 2);
    // Looks a line up by its code each time, because a move gives it a new token.
    const auto tokenOf = [&](int32_t code) {
        return quota.FindQuestion(question, true)->FindResponseByCode(code)->GetToken();
    };
    const auto expectCounts = [&] {
        for (const auto& [code, count] : {std::pair(1, 50), {2, 10}, {3, 15}, {4, 20}})
            EXPECT_EQ(TargetsOf(quota, tokenOf(code)), Targets(count, count)) << code;
    };
    AddShare(quota, question, 1, 50);
    AddLine(quota, question, 2, 10, 10);
    AddShare(quota, question, 3, 15);
    AddShare(quota, question, 4, 20);

    const int counted = quota.AddGroup(u"Counts", {tokenOf(2)});
    Tokens moved;
    // The share of 50 percent enters a group that has 10 interviews. It must stay at 50 interviews
    // and not become half of the group, so the group grows to 60.
    quota.MoveResponsesQuota({tokenOf(1)}, counted, moved);
    // Reports the token that the line has after the move.
    EXPECT_EQ(moved, Tokens{tokenOf(1)});
    EXPECT_EQ(TargetsOf(quota, counted), Targets(60, 60));
    expectCounts();

    const int shared = quota.AddGroup(u"Shares", {tokenOf(3), tokenOf(4)});
    quota.MoveResponsesQuota({tokenOf(1)}, shared, moved);
    EXPECT_EQ(TargetsOf(quota, counted), Targets(10, 10));
    // The shares of 15 and 20 are joined by the 50, which makes 85, while the group it left falls
    // back to 10.
    EXPECT_EQ(TargetsOf(quota, shared), Targets(85, 85));
    expectCounts();

    // Takes members out of two different groups at once: 10 + 15 + 20 = 45. The line with 50 stays
    // behind alone in the second group.
    const int third = quota.AddGroup(u"Mixed", {tokenOf(2), tokenOf(3), tokenOf(4)});
    EXPECT_EQ(TargetsOf(quota, third), Targets(45, 45));
    EXPECT_EQ(TargetsOf(quota, shared), Targets(50, 50));
    expectCounts();
}

TEST(QuotaGroups, ALineThatItsDestinationRefusesKeepsItsPlace)
{
    CQuota quota;
    const int question = AddQuestion(quota, 0, 1);
    const int group = quota.AddGroup(u"G", {AddLine(quota, question, 1, 30, 40)});
    const int member = quota.FindResponse(group)->GetResponse(0)->GetToken();
    // Accepted with the same code 1, because the first line now sits inside the group and not
    // beside it.
    const int twin = AddLine(quota, question, 1, 5, 6);
    const int elsewhere = AddQuestion(quota, 0, 2);
    const std::string before = Stored(quota);

    Tokens moved;
    // The group already holds a line with code 1, and a group cannot be moved into itself.
    quota.MoveResponsesQuota({twin, group}, group, moved);
    // Leaving the group would put the member beside its twin with the same code, and the other
    // question below is no place for it at all.
    quota.MoveResponsesQuota({member}, question, moved);
    quota.MoveResponsesQuota({member}, elsewhere, moved);
    EXPECT_EQ(moved, Tokens{});
    // Dissolving would put two lines with code 1 side by side, so the group has to stay.
    EXPECT_FALSE(quota.RemoveGroup(group));
    EXPECT_EQ(Stored(quota), before);

    // The twin joins the new group first, and the member with the same code is then refused. It
    // stays in the old group with its token and its 30 and 40.
    EXPECT_EQ(TargetsOf(quota, quota.AddGroup(u"H", {twin, member})), Targets(5, 6));
    EXPECT_EQ(TargetsOf(quota, member), Targets(30, 40));
    EXPECT_EQ(TargetsOf(quota, group), Targets(30, 40));
}

TEST(QuotaLineStates, BlockingSpreadsDownAndUpAndIsLifted)
{
    GenderAndAge t;
    const auto blocked = [&] {
        Tokens all;
        t.quota.GetAllTokens(all);
        std::erase_if(all, [&](int token) {
            const CQuotaQuestion* question = t.quota.FindQuestion(token, true);
            // The survey has no entry among the lines, so token 0 is answered by the quota itself.
            // The cell is null for a question, whose own state is read instead.
            const CQuotaCell* cell = token == 0 ? static_cast<CQuotaCell*>(&t.quota) : t.quota.FindResponse(token);
            return !((question ? question->GetLineState() : cell->GetLineState()) & State::Blocked);
        });
        return all;
    };
    // These are all the lines of gender. With priority 0 on each, nothing below the survey is open
    // any more, so the block spreads down to age and also up to gender and the survey.
    for (const int token : {2, t.man, t.woman})
        t.quota.FindResponse(token)->SetPriority(0);
    std::set<int> changed;
    // An empty set of tokens checks the whole tree.
    t.quota.LineStateVerifyForTokens({}, changed, false);
    Tokens all;
    t.quota.GetAllTokens(all);
    EXPECT_EQ(blocked(), all);
    EXPECT_EQ(changed, std::set(all.begin(), all.end()));

    t.quota.FindResponse(t.man)->SetPriority(3);
    // Checking man alone must also lift the block from his subtree and from the nodes above him.
    // The other two lines keep their own priority 0.
    t.quota.LineStateVerifyForTokens({t.man}, false);
    EXPECT_EQ(blocked(), (Tokens{2, t.woman}));
}

TEST(QuotaLineStates, ContactsOfUnknownAnswerCoverWhatALineMisses)
{
    GenderAndAge t;
    t.quota.FindQuestion(t.gender, true)->SetQuestionImport(u"Sex");
    // These 30 contacts have no known gender, so they may turn out to fit any line of the
    // question.
    t.quota.FindResponse(2)->SetAvailableCount(30);
    t.quota.FindResponse(t.man)->SetAvailableCount(70);
    t.quota.FindResponse(t.woman)->SetCompletedCount(100);
    t.quota.FindResponse(t.young)->SetAvailableCount(20);
    t.quota.LineStateVerifyForTokens({}, false);

    const auto summary = [&](int token, CQuotaConstants::QuotaAvailableType type, bool detailed = true) {
        return CQuota::GetLineStateSummarized(t.quota.FindResponse(token)->GetLineState(), type, detailed);
    };
    using enum CQuotaConstants::QuotaAvailableType;
    // Man needs 100 and has 70 contacts of his own, and the 30 unknown ones just close the gap.
    // The detailed summary still tells this apart, while the plain one calls the line open.
    EXPECT_EQ(summary(t.man, All), State::StrictlyShort);
    EXPECT_EQ(summary(t.man, Web), State::ShortWeb);
    EXPECT_EQ(summary(t.man, All, false), State::Open);
    // Young reaches its 50 with 20 + 30. Old has no contacts of its own, and 30 are too few for
    // its 50.
    EXPECT_EQ(summary(t.young, All), State::Open);
    EXPECT_EQ(summary(t.old, All), State::Short);
    EXPECT_EQ(summary(t.woman, All), State::MaximumReached);
    int all = 0, telephony = 0, web = 0;
    t.quota.FindResponse(t.young)->GetAvailableExtra(t.quota, all, telephony, web);
    // The unknown contacts of gender also count for a line two levels further down.
    EXPECT_EQ(all, 30);
}

TEST(QuotaAvailability, AddingMergesByToken)
{
    CMapQuotaTokenAvailabilityDetails one;
    one[4].counters[11] = 2;
    one[4].series[3][28] = 5;
    CMapQuotaTokenAvailabilityDetails total;
    // Added twice to an empty total, so the first call has to create the entry and the second has
    // to sum into it: 2 + 2 = 4 and 5 + 5 = 10.
    total.Add(one);
    total.Add(one);
    EXPECT_EQ(total[4].token, 4);
    EXPECT_EQ(total[4].counters[11], 4);
    EXPECT_EQ(total[4].series[3][28], 10);
}

}  // namespace
}  // namespace velto
