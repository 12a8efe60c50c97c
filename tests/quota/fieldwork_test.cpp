/*
 * Checks a quota in use: counting interviews, deciding whether a candidate still fits, and ranking
 * answers by what they lack. A Category carries the answers of one interview; the same category is
 * first tested against the tree of questions, lines and groups and then counted in it. The rule
 * behind most of the tests is that both steps must visit the same cells, or a full cell would go
 * on filling. Fixed cases pin down single rules, and seeded random trees check the rule as a
 * whole.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>

#include "platform/random.h"
#include "quota/tree_walk.h"
#include "quota_trees.h"

namespace velto {
namespace {

using Category = CQuota::Category;

/// The cells that have reached their maximum.
Tokens Reached(const CQuota& quota, const Category& category)
{
    Tokens tokens;
    // The return value must be true exactly when a token is listed, so each test that uses this
    // helper checks that as well.
    const bool reached = quota.GetReached(true, false, false, false, category, &tokens);
    EXPECT_EQ(reached, !tokens.empty());
    return tokens;
}

// Runs DoQuotaToDo once and keeps what it returned. Positions count from 1 into the codes passed,
// so codes 5 to 10 give positions 1 to 6, and weights[i] belongs to positions[i], with the highest
// weight first.
struct ToDo {
    ToDo(const CQuota& quota, int32_t questionId, const CDWordArray& codes, bool keepMet = false, bool useGap = false)
    {
        quota.DoQuotaToDo(questionId, codes, {questionId}, {}, keepMet, useGap, false, positions, weights);
    }

    std::vector<int> positions;
    std::vector<double> weights;
};

TEST(QuotaCounting, ACellFillsUpAndEveryCopyAgrees)
{
    GenderAndAge t;
    EXPECT_EQ(TargetsOf(t.quota, t.young), Targets(50, 50));
    t.quota.UpdateCountsAndPercentages();
    EXPECT_EQ(TargetsOf(t.quota, t.old), Targets(50, 50));
    // A snapshot without interviews. The end of the test takes back everything it has counted and
    // must arrive at the same stored text.
    const std::string empty = Stored(t.quota);
    for (int i = 0; i < 50; ++i) {
        // Tested before counting, so the fiftieth interview is still let in with 49 in the cell;
        // only the next one finds it full.
        EXPECT_EQ(Reached(t.quota, t.ManAged(20)), Tokens{});
        t.quota.AddCompleteInterview(t.ManAged(20));
    }

    // The quota travels in two other forms, for the client and for the interview. Both must judge
    // as the original does, or the cell would be open in one place and closed in another.
    CQuota client;
    CByteArray blob;
    ASSERT_TRUE(t.quota.SerializeClient(blob) && client.DeSerializeClient(blob));
    CQuota inInterview;
    ASSERT_TRUE(Load(inInterview, Stored(t.quota, Kind::Interview), Kind::Interview));
    for (const CQuota* quota : {&t.quota, &client, &inInterview}) {
        EXPECT_EQ(Reached(*quota, t.ManAged(20)), Tokens{t.young});
        EXPECT_EQ(Reached(*quota, t.ManAged(35)), Tokens{});
    }

    // Numeric answers hold the index of a range, not the number itself. No range has index 40, so
    // this interview falls on the line for other ages, as does the man of 17.
    Category stale = t.ManAged(20);
    stale.numericAnswers[t.kAgeId] = 40;
    // A gender without a line: the interview counts for the quota as a whole, but nothing is
    // counted below the question.
    const Category unknownGender{{{t.kGenderId, {9}}}, {}};
    t.quota.AddCompleteInterview(t.ManAged(17));
    t.quota.AddRunningInterview(stale);
    t.quota.AddIncompleteInterview(unknownGender);
    EXPECT_EQ(t.quota.FindResponse(t.otherAge)->GetCompletedCount(), 1);
    EXPECT_EQ(t.quota.FindResponse(t.otherAge)->GetRunningCount(), 1);
    // Fifty from the loop and the man of 17; his gender line counts him although no age range
    // does.
    EXPECT_EQ(t.quota.FindResponse(t.man)->GetCompletedCount(), 51);
    EXPECT_EQ(t.quota.GetIncompletedCount(), 1);
    EXPECT_EQ(t.quota.GetQuestion(0)->GetTotalIncompletedCount(), 0);
    EXPECT_FALSE(t.quota.CheckCompleted(true));

    t.quota.RemoveIncompleteInterview(unknownGender);
    t.quota.RemoveRunningInterview(stale);
    t.quota.RemoveCompleteInterview(t.ManAged(17));
    // A negative number takes interviews back, here the fifty of the loop in one call.
    t.quota.UpdateInterviewCounts(t.ManAged(20), 0, -50, 0);
    EXPECT_EQ(Stored(t.quota), empty);
}

TEST(QuotaCounting, AMemberCountsItsGroupAndTheGroupsSubQuestions)
{
    CQuota quota;
    const int question = AddQuestion(quota, 0, 1, QuotaType::ClosedMultiple);
    const int group = quota.AddGroup(u"G", {AddLine(quota, question, 1, 1, 1), AddLine(quota, question, 2, 1, 1)});
    const int single = AddLine(quota, question, 3, 1, 1);
    const int below = AddLine(quota, AddQuestion(quota, group, 2), 9, 1, 1);
    quota.AddCompleteInterview({{{1, {1, 2, 3}}, {2, {9}}}, {}});
    // Three answers to one question are still one interview, so the quota counts 1. The group also
    // counts 1 although two of its members were chosen; its total of 2 goes with one for each of
    // them.
    EXPECT_EQ(quota.GetCompletedCount(), 1);
    EXPECT_EQ(quota.FindResponse(group)->GetCompletedCount(), 1);
    EXPECT_EQ(quota.FindResponse(group)->GetTotalCompletedCount(), 2);
    EXPECT_EQ(quota.FindResponse(single)->GetCompletedCount(), 1);
    EXPECT_EQ(quota.FindResponse(below)->GetCompletedCount(), 1);
}

TEST(QuotaCounting, ALineOfferedWithoutCodesCountsItselfAndNotItsMembers)
{
    // An empty list of codes counts the line that it is offered to and what lies below it, as one answer would: the
    // members of a group are lines of their own, which the interview did not choose.
    CQuota quota;
    const int question = AddQuestion(quota, 0, 1, QuotaType::ClosedMultiple);
    CQuotaResponse& group = *quota.FindResponse(
        quota.AddGroup(u"G", {AddLine(quota, question, 1, 1, 1), AddLine(quota, question, 2, 1, 1)}));
    const int below = AddLine(quota, AddQuestion(quota, group.GetToken(), 2), 9, 1, 1);
    CQuotaResponse& first = *group.FindResponseByCode(1);
    const CQuotaResponse& second = *group.FindResponseByCode(2);
    const Category category{{{2, {9}}}, {}};
    EXPECT_TRUE(quota.UpdateInterviewCounts_Response(&group, category, {}, 0, 1, 0));
    EXPECT_EQ(group.GetCompletedCount(), 1);
    EXPECT_EQ(first.GetCompletedCount(), 0);
    EXPECT_EQ(second.GetCompletedCount(), 0);
    EXPECT_EQ(quota.FindResponse(below)->GetCompletedCount(), 1);
    // Offering the member directly counts that member alone. The group above keeps its 1, because
    // this call works downwards from the line that it is given.
    EXPECT_TRUE(quota.UpdateInterviewCounts_Response(&first, category, {}, 0, 1, 0));
    EXPECT_EQ(first.GetCompletedCount(), 1);
    EXPECT_EQ(group.GetCompletedCount(), 1);
}

/// How many of the candidates the quota lets in, one after another, counting each one that it admits.
int Admitted(CQuota& quota, const std::vector<Category>& candidates)
{
    int admitted = 0;
    for (const Category& candidate : candidates) {
        // A refused candidate leaves the counts alone. The test has to come before the counting: a
        // cell with a maximum of 5 is reached at 5, so five equal candidates get in and the sixth
        // does not.
        if (quota.IsReached(true, false, false, candidate))
            continue;
        quota.AddCompleteInterview(candidate);
        ++admitted;
    }
    return admitted;
}

TEST(QuotaCounting, ACellNeverTakesMoreThanItsMaximum)
{
    // A group of at most 5 that holds a range and the question's "{ Other }" or "{ DK /NA }" line. Grouping skips
    // "{ DK /NA }", but a tree that was read may have it in a group.
    const auto groupWith = [](CQuota& quota, int32_t specialCode) {
        const int question = AddQuestion(quota, 0, 1, QuotaType::Numeric);
        const int range = quota.AddResponseNumeric(question, 18, 35);
        const int special = quota.FindQuestion(question, true)->FindResponseByCode(specialCode)->GetToken();
        CQuotaResponse& group = *quota.FindResponse(quota.AddGroup(u"G", {special, range}));
        // Only one member means that grouping has skipped the special line. It is then removed
        // from the question and put into the group by hand, so both variants end up with two
        // members.
        if (group.GetResponseCount() == 1 && quota.RemoveResponse(special)) {
            CQuotaResponseNumeric noAnswer;
            noAnswer.SetCodeResponse(specialCode);
            quota.AddResponse(group.GetToken(), noAnswer, false);
        }
        EXPECT_EQ(group.GetResponseCount(), 2);
        group.SetMaximumTargetCount(5);
        // Higher than the group's 5, so that the group and not the range is what holds candidates
        // back.
        group.FindResponseByCode(CQuotaConstants::kRangeCode)->SetMaximumTargetCount(10);
        return group.GetToken();
    };
    const Category inRange{{}, {{1, Category::kFirstRange}}};
    const Category outside{{}, {{1, Category::kOutsideRanges}}};
    const Category noAnswer{};
    // An answer outside the ranges falls on one special line and a missing answer on the other.
    for (const auto& [specialCode, special] :
         {std::pair(CQuotaConstants::kOtherCode, outside), std::pair(CQuotaConstants::kNoAnswerCode, noAnswer)}) {
        CQuota quota;
        quota.SetMinimumTarget(100);
        const int group = groupWith(quota, specialCode);
        // Five candidates on the special line fill the group. The range inside it has counted none
        // of its 10, yet it must now let nobody in.
        EXPECT_EQ(Admitted(quota, std::vector(5, special)), 5) << specialCode;
        EXPECT_EQ(quota.FindResponse(group)->GetCompletedCount(), 5) << specialCode;
        EXPECT_EQ(Admitted(quota, std::vector(5, inRange)), 0) << specialCode;
    }

    // A cell of 1 below a group's sub-question.
    CQuota quota;
    quota.SetMinimumTarget(100);
    const int question = AddQuestion(quota, 0, 1);
    const int group = quota.AddGroup(u"G", {AddLine(quota, question, 1, 0, 10), AddLine(quota, question, 2, 0, 10)});
    const int cell = AddLine(quota, AddQuestion(quota, group, 2), 9, 0, 1);
    // The lines above allow 10 each, so only the cell of 1 can refuse the second and third
    // candidate.
    EXPECT_EQ(Admitted(quota, std::vector(3, Category{{{1, {2}}, {2, {9}}}, {}})), 1);
    EXPECT_EQ(quota.FindResponse(cell)->GetCompletedCount(), 1);
}

TEST(QuotaCounting, ASpecialLineNeverTakesMoreThanItsMaximum)
{
    // A number falls on "{ Other }" only where no range takes it, whatever range that line was given. A category that
    // lacks the question, or says it has no number, falls on "{ DK /NA }", which a range on it does not change.
    const Category lacking{};
    const Category passed{{{1, {CQuotaConstants::kNoAnswerCode}}}, {}};
    const Category noValue{{}, {{1, Category::kNoValue}}};
    const Category inFirstRange{{}, {{1, Category::kFirstRange}}};
    const Category outside{{}, {{1, Category::kOutsideRanges}}};
    const struct {
        int32_t special;
        bool ranged;
        Category candidate;
        int admitted;
    } cases[] = {
        {CQuotaConstants::kNoAnswerCode, false, lacking, 1},     {CQuotaConstants::kNoAnswerCode, false, passed, 1},
        {CQuotaConstants::kNoAnswerCode, false, noValue, 1},     {CQuotaConstants::kNoAnswerCode, true, lacking, 1},
        {CQuotaConstants::kNoAnswerCode, true, inFirstRange, 4}, {CQuotaConstants::kOtherCode, false, outside, 1},
        {CQuotaConstants::kOtherCode, true, outside, 1},         {CQuotaConstants::kOtherCode, true, inFirstRange, 4},
    };
    for (const auto& c : cases) {
        CQuota quota;
        quota.SetMinimumTarget(100);
        const int question = AddQuestion(quota, 0, 1, QuotaType::Numeric);
        quota.FindResponse(quota.AddResponseNumeric(question, 0, 50))->SetMaximumTargetCount(10);
        quota.FindResponse(quota.AddResponseNumeric(question, 50, 100))->SetMaximumTargetCount(10);
        CQuotaResponse& special = *quota.FindQuestion(question, true)->FindResponseByCode(c.special);
        special.SetMaximumTargetCount(1);
        if (c.ranged) {
            // This range covers both of the others, so a number would land here if the range of a
            // special line counted.
            special.AsNumeric()->SetRangeMin(0);
            special.AsNumeric()->SetRangeMax(100);
        }
        EXPECT_EQ(Admitted(quota, std::vector(4, c.candidate)), c.admitted) << c.special << " " << c.ranged;
        EXPECT_EQ(special.GetCompletedCount(), c.admitted == 1 ? 1 : 0) << c.special << " " << c.ranged;
    }
}

/// Random trees over five questions (1 and 2 single, 3 multiple, 4 and 5 numeric): groups inside groups, special
/// lines moved into groups and given ranges, sub-questions below lines and groups; categories that answer every
/// question, and candidates that do not.
class RandomTrees {
public:
    explicit RandomTrees(uint32_t seed) : m_random(seed) {}

    CQuota Tree()
    {
        CQuota quota;
        quota.SetMinimumTarget(1000);
        for (int count = 1 + Pick(2); count > 0; --count)
            AddQuestionTree(quota, CQuotaConstants::kRootToken, {}, 0);
        return quota;
    }

    Category Answers()
    {
        Category category;
        for (int32_t id = 1; id <= 5; ++id) {
            // One question in five is skipped. For a numeric one, a draw of 1 is outside the
            // ranges, 2 and 4 give the first range and 3 the second; for a single one, draws 1 to
            // 4 give codes 2, 3, 1, 2.
            const int draw = Pick(5);
            if (draw == 0) {  // Skipped.
                category.closedAnswers[id] = {CQuotaConstants::kNoAnswerCode};
            } else if (TypeOf(id) == QuotaType::Numeric) {
                category.numericAnswers[id] = draw == 1 ? Category::kOutsideRanges : Category::kFirstRange + draw % 2;
            } else if (TypeOf(id) == QuotaType::ClosedMultiple) {
                for (int32_t code = 1; code <= 3; ++code) {
                    // Code 3 is forced when neither 1 nor 2 was drawn, so an answered multiple
                    // question has at least one code.
                    if (Pick(2) || (code == 3 && category.closedAnswers[id].empty()))
                        category.closedAnswers[id].push_back(code);
                }
            } else {
                category.closedAnswers[id] = {1 + draw % 3};
            }
        }
        return category;
    }

    /// Some questions lacking, as in a category read from a text or of an interview that ended early; some passed
    /// (-1), some without a number, some with a range index that the tree no longer has.
    Category Candidate()
    {
        Category category = Answers();
        for (int32_t id = 1; id <= 5; ++id) {
            // Draws 3 to 7 keep the answer. 0 removes it, 1 marks the question as passed, and 2
            // leaves an entry without a usable value.
            const int draw = Pick(8);
            if (draw > 2)
                continue;
            // Both maps are cleared, since a skipped numeric question has its entry among the
            // closed answers.
            category.closedAnswers.erase(id);
            category.numericAnswers.erase(id);
            if (draw == 1) {
                category.closedAnswers[id] = {CQuotaConstants::kNoAnswerCode};
            } else if (draw == 2) {
                if (TypeOf(id) == QuotaType::Numeric)
                    category.numericAnswers[id] = Pick(2) ? -1 : Category::kFirstRange + 4;
                else
                    category.closedAnswers[id] = {};
            }
        }
        return category;
    }

    /// Small maxima, some of them empty; a few lines without an open target of their own; some interviews already
    /// counted, never beyond a maximum.
    void SetTargets(CQuota& quota)
    {
        using enum CQuotaConstants::AllowOverQuotaType;
        ForEachNode(quota, [&](CQuotaResponse& line) {
            const int maximum = Pick(4);
            if (Pick(6) == 0)
                line.SetMaximumTargetEmpty();
            else
                line.SetMaximumTargetCount(maximum);
            line.SetPriority(Pick(10) == 0 ? 0 : CQuotaResponse::kDefaultPriority);
            // Always is left out, because such a line may go beyond its maximum, which is what the
            // test using these targets rules out.
            line.SetAllowOverQuota(std::array{Never, WithFirstFlag, WithSecondFlag}[static_cast<size_t>(Pick(3))]);
            // The halved draw stays within the maximum: with 3 it is 0 to 3, halved to 0 or 1, and
            // with 1 it is 0.
            line.SetCompletedCount(Pick(maximum + 1) / 2);
        });
    }

private:
    static QuotaType TypeOf(int32_t id)
    {
        return id <= 2 ? QuotaType::ClosedSingle : id == 3 ? QuotaType::ClosedMultiple : QuotaType::Numeric;
    }

    // The count must be above 0, as a remainder by 0 is undefined; callers check for empty lists
    // first.
    int Pick(int count) { return m_random.Next() % count; }
    int PickOf(const std::vector<int>& tokens) { return tokens[static_cast<size_t>(Pick(CountOf(tokens)))]; }

    // Adds one question with its lines and then, by calling itself, questions below some of those
    // lines. The set of ids above is passed by value, so a question cannot stand below itself,
    // while two branches may both contain it.
    void AddQuestionTree(CQuota& quota, int parent, std::set<int32_t> above, int depth)
    {
        std::vector<int> ids;
        for (int32_t id = 1; id <= 5; ++id) {
            if (!above.contains(id))
                ids.push_back(id);
        }
        // There is always an id left: at most two questions stand above this one, and there are
        // five to draw from.
        const int32_t id = PickOf(ids);
        above.insert(id);
        const int question = AddQuestion(quota, parent, id, TypeOf(id));
        if (!quota.FindQuestion(question, true))
            return;
        // The question itself comes first and its groups follow. As later groups draw their parent
        // from this list too, groups can end up inside groups.
        std::vector<int> places{question};
        for (int count = Pick(3); count > 0; --count) {
            const int place = PickOf(places);
            places.push_back(place == question ? quota.AddGroup(u"G", {question})
                                               : quota.AddResponse(place, CQuotaResponseGroup(), false));
        }
        if (TypeOf(id) == QuotaType::Numeric) {
            for (const double low : {0.0, 10.0}) {
                if (Pick(3))
                    quota.AddResponseNumeric(PickOf(places), low, low + 10);
            }
        } else {
            for (int32_t code = 1; code <= 3; ++code)
                AddLine(quota, PickOf(places), code, 0, 0);
        }
        for (const int32_t code : {CQuotaConstants::kOtherCode, CQuotaConstants::kNoAnswerCode}) {
            const CQuotaResponse* special = quota.FindQuestion(question, true)->FindResponseByCode(code);
            // With no group, the draw below would be Pick(0).
            if (!special || places.size() == 1 || Pick(2))
                continue;
            // Read before the removal, after which the pointer may no longer lead to a line.
            const bool numeric = special->AsNumeric();
            quota.RemoveResponse(special->GetToken());
            // Index 0 is the question itself, so the draw starts at 1 and yields only groups.
            const int group = places[static_cast<size_t>(1 + Pick(CountOf(places) - 1))];
            if (numeric) {
                CQuotaResponseNumeric line;
                line.SetCodeResponse(code);
                quota.AddResponse(group, line, false);
            } else {
                AddLine(quota, group, code, 0, 0);
            }
        }
        // A range given to a special line, as a tree read from elsewhere may have, across both of the others.
        ForEachNode(*quota.FindQuestion(question, true), [&](CQuotaResponse& line) {
            // A numeric line that is not a range is a special one. Its 5 to 15 overlaps half of 0
            // to 10 and half of 10 to 20.
            if (line.AsNumeric() && !line.AsRange() && Pick(3) == 0) {
                line.AsNumeric()->SetRangeMin(5);
                line.AsNumeric()->SetRangeMax(15);
            }
        });
        // Ends the recursion, so a tree is at most three questions deep.
        if (depth == 2)
            return;
        // Tokens are collected first and questions added afterwards, so the tree does not change
        // while it is being walked.
        std::vector<int> lines;
        ForEachNode(*quota.FindQuestion(question, true),
                    [&](CQuotaResponse& line) { lines.push_back(line.GetToken()); });
        for (int count = lines.empty() ? 0 : Pick(3); count > 0; --count)
            AddQuestionTree(quota, PickOf(lines), above, depth + 1);
    }

    // One stream feeds the trees, targets and answers. An extra draw anywhere changes everything
    // after it, so the tree number in a failure message holds only for the same sequence of calls.
    CRandomGenerator m_random;
};

TEST(QuotaCounting, CountsExactlyTheCellsThatTheReachedTestTests)
{
    // What an interview adds to is what holds the next one back once it is full. With every cell at its maximum, the
    // reached test gives all the cells that it tests.
    RandomTrees random(7);
    for (int tree = 0; tree < 500; ++tree) {
        CQuota quota = random.Tree();
        // The copy has the same tokens as the counted tree, which is what makes the two lists
        // comparable. It is only tested, never counted into, so its maxima of 0 stay reached.
        CQuota full = quota;
        ForEachNode(full, [](CQuotaResponse& line) {
            line.SetMaximumTargetCount(0);
            line.SetPriority(CQuotaResponse::kDefaultPriority);
            line.SetAllowOverQuota(CQuotaConstants::AllowOverQuotaType::Never);
        });
        for (int interview = 0; interview < 10; ++interview) {
            // Answers and not Candidate: without an answer to a closed question its lines are
            // tested but none is counted, and the lists would differ.
            const Category category = random.Answers();
            Tokens tested;
            full.GetReached(true, false, false, false, category, &tested);
            // The quota as a whole can be reported as reached too, but the walk below visits only
            // lines.
            std::erase(tested, CQuotaConstants::kRootToken);
            std::ranges::sort(tested);

            std::map<int, int> before;
            ForEachNode(quota, [&](CQuotaResponse& line) { before[line.GetToken()] = line.GetCompletedCount(); });
            quota.AddCompleteInterview(category);
            Tokens counted;
            ForEachNode(quota, [&](CQuotaResponse& line) {
                if (line.GetCompletedCount() != before[line.GetToken()])
                    counted.push_back(line.GetToken());
            });
            // Sorted on both sides, since the order of the test and that of the walk need not
            // agree.
            std::ranges::sort(counted);
            ASSERT_EQ(counted, tested) << "tree " << tree << ", interview " << interview;
        }
    }
}

TEST(QuotaCounting, CandidatesTakenWhileNotReachedKeepEveryCellWithinItsMaximum)
{
    RandomTrees random(46);
    for (int tree = 0; tree < 10000; ++tree) {
        CQuota quota = random.Tree();
        random.SetTargets(quota);
        for (int candidate = 0; candidate < 12; ++candidate) {
            const Category category = random.Candidate();
            if (quota.IsReached(true, false, false, category))
                continue;
            quota.AddCompleteInterview(category);
            // The whole tree is checked after each admission, not just the lines that the
            // candidate answers, so a count that lands in an unexpected cell is noticed at once.
            ForEachNode(quota, [&](CQuotaResponse& line) {
                ASSERT_LE(line.GetObservedCount(true), line.GetMaximumTargetCount())
                    << "tree " << tree << ", candidate " << candidate << ", line " << line.GetToken();
            });
        }
    }
}

TEST(QuotaCounting, ARangeWithoutALowerBoundCountsOnlyItself)
{
    CQuota quota;
    const int question = AddQuestion(quota, 0, 1, QuotaType::Numeric);
    quota.AddResponseNumeric(question, kEmptyNumber, 18);
    quota.AddResponseNumeric(question, 18, 99);
    quota.AddCompleteInterview({{}, {{1, Category::kFirstRange}}});
    // A total of 2 would mean that the range from 18 had counted the same interview.
    EXPECT_EQ(quota.GetQuestion(0)->GetTotalCompletedCount(), 1);
}

TEST(QuotaReached, OverQuotaPermissionsMatterOnlyForTheMaximum)
{
    using enum CQuotaConstants::AllowOverQuotaType;
    const struct {
        CQuotaConstants::AllowOverQuotaType allow;
        bool plain, withFirstFlag, withSecondFlag;
    } cases[] = {
        {WithFirstFlag, true, false, true},
        {WithSecondFlag, true, true, false},
        {Never, true, true, true},
        {Always, false, false, false},
    };
    GenderAndAge t;
    const Category woman{{{t.kGenderId, {t.kWomanCode}}}, {}};
    // 40 running and 60 completed interviews make up the 100 of this line only while running ones
    // are included.
    t.quota.UpdateInterviewCounts(woman, 40, 60, 0);
    for (const auto& c : cases) {
        t.quota.FindResponse(t.woman)->SetAllowOverQuota(c.allow);
        EXPECT_EQ(t.quota.IsReached(true, false, false, woman), c.plain);
        EXPECT_EQ(t.quota.IsReached(true, true, false, woman), c.withFirstFlag);
        EXPECT_EQ(t.quota.IsReached(true, false, true, woman), c.withSecondFlag);
        // The first argument asks for the minimum here, and no permission lifts that, not even
        // Always with both flags set.
        EXPECT_TRUE(t.quota.IsReached(false, true, true, woman));
    }
    // Now 60 of 100 count, so the line is open again.
    t.quota.SetIncludeRunning(false);
    EXPECT_FALSE(t.quota.IsReached(false, false, false, woman));
}

TEST(QuotaReached, AnUnansweredQuestionIsReachedOnlyWithAllItsLines)
{
    // Nothing is counted under a closed question without an answer, but whatever the answer turns out to be, its line
    // must be reached. A numeric question without a number is counted under "{ DK /NA }", so that line alone decides.
    GenderAndAge t;
    const Category man{{{t.kGenderId, {t.kManCode}}}, {}};
    const int unknownGender =
        t.quota.FindQuestion(t.gender, true)->FindResponseByCode(CQuotaConstants::kNoAnswerCode)->GetToken();
    // Tokens go up by 2, so this is the line created just before the one for other ages.
    const int unknownAge = t.otherAge - 2;
    // A priority of 0 closes a line whatever its counts are.
    for (const int token : {t.otherAge, t.young, t.old})
        t.quota.FindResponse(token)->SetPriority(0);
    EXPECT_EQ(Reached(t.quota, man), Tokens{});
    t.quota.FindResponse(unknownAge)->SetPriority(0);
    EXPECT_EQ(Reached(t.quota, man), Tokens{unknownAge});
    for (const int token : {t.otherAge, t.young, t.old})
        t.quota.FindResponse(token)->SetPriority(CQuotaResponse::kDefaultPriority);

    // The line for a missing age is still closed from above, which blocks men too. With an empty
    // category only the line for an unknown gender is open at first, and that is enough to report
    // nothing.
    t.quota.FindResponse(t.woman)->SetPriority(0);
    EXPECT_EQ(Reached(t.quota, {}), Tokens{});
    t.quota.FindResponse(unknownGender)->SetPriority(0);
    // The man's own line is not in the list: he is held back by the age question below it. The
    // full quota adds its root token 0 in front.
    EXPECT_EQ(Reached(t.quota, {}), (Tokens{unknownGender, unknownAge, t.woman}));
    t.quota.SetCompletedCount(200);
    EXPECT_EQ(Reached(t.quota, {}), (Tokens{0, unknownGender, unknownAge, t.woman}));
}

TEST(QuotaReached, OtherInsideAGroupTakesWhatNoRangeTakes)
{
    GenderAndAge t;
    t.quota.AddResponseNumeric(AddQuestion(t.quota, t.woman, t.kAgeId, QuotaType::Numeric), 99, 120);
    const int group = t.quota.AddGroup(u"Rest", {t.otherAge, t.old});
    CQuotaResponse& other = *t.quota.FindResponse(group)->GetResponse(0);
    other.SetPriority(0);
    Category centenarian = t.ManAged(20);
    // Range indexes run over the whole quota: the woman's 99 to 120 comes third, after the two
    // ranges for men. The man's age question has no such range, so the answer falls on its line
    // for other ages.
    centenarian.numericAnswers[t.kAgeId] = Category::kFirstRange + 2;
    EXPECT_EQ(Reached(t.quota, centenarian), Tokens{other.GetToken()});
    EXPECT_EQ(Reached(t.quota, t.ManAged(20)), Tokens{});
    // This age lies in the same group as the closed line, which shows that closing one member does
    // not close the group.
    EXPECT_EQ(Reached(t.quota, t.ManAged(40)), Tokens{});
}

TEST(QuotaSelection, DropsAnswersUntilALineFits)
{
    GenderAndAge t;
    t.quota.UpdateInterviewCounts(t.ManAged(20), 0, 50, 0);
    t.quota.UpdateInterviewCounts(t.ManAged(40), 0, 8, 0);
    EXPECT_TRUE(t.quota.IsQuotaFullFor(true, false, false, t.ManAged(20), {t.kAgeId}));
    EXPECT_FALSE(t.quota.IsQuotaFullFor(true, false, false, t.ManAged(40), {t.kAgeId}));
    // The line for older men takes 50 and has 8, which leaves 42.
    EXPECT_EQ(t.quota.GetMaximumToDo(t.ManAged(40), {t.kGenderId, t.kAgeId}), 42);
    EXPECT_EQ(t.quota.GetCategoryMinimumTarget(t.ManAged(40), {t.kGenderId, t.kAgeId}), 50);

    Category woman = t.ManAged(20);
    woman.closedAnswers[t.kGenderId] = {t.kWomanCode};
    t.quota.FindResponse(t.woman)->SetCompletedCount(100);
    EXPECT_TRUE(t.quota.IsQuotaFullFor(true, false, false, woman, {t.kGenderId}));
    EXPECT_FALSE(t.quota.IsQuotaFullFor(true, false, false, woman, {t.kAgeId}));
    // No line combines a woman with an age, so the whole quota answers: 200 less the 58 interviews
    // counted above. The 100 set directly on her line did not go into that sum.
    EXPECT_EQ(t.quota.GetMaximumToDo(woman, {t.kGenderId, t.kAgeId}), 142);
}

TEST(QuotaToDo, WeighsCandidatesByWhatTheyLack)
{
    CQuota quota;
    quota.SetMinimumTarget(40);
    // The question stands only below a grouped line.
    const int top = AddLine(quota, AddQuestion(quota, 0, 5), 1, 40, 60);
    const int question = AddQuestion(quota, top, 1);
    for (const auto& [code, completed] : {std::pair(1, 4), {2, 9}, {3, 10}})
        quota.FindResponse(AddLine(quota, question, code, 10, 20))->SetCompletedCount(completed);
    quota.AddGroup(u"G", {top});

    // Weights carry a small random part, hence the tolerance of 0.003. The same seed must give
    // exactly the same weights again.
    SRand(7);
    const ToDo open(quota, 1, {1, 2, 3});
    // Code 3 has met its minimum of 10 and drops out. The others weigh what is left up to the
    // maximum: 20 - 4 = 16 and 20 - 9 = 11.
    ASSERT_EQ(open.positions, (std::vector{1, 2}));
    EXPECT_NEAR(open.weights[0], 16, 0.003);
    EXPECT_NEAR(open.weights[1], 11, 0.003);
    SRand(7);
    EXPECT_EQ(ToDo(quota, 1, {1, 2, 3}).weights, open.weights);

    const ToDo all(quota, 1, {3, 2, 1}, true);
    // Position 3 is now code 1, which still lacks most. The met code 3 is kept but pushed down by
    // 1000: 20 - 10 - 1000 = -990.
    ASSERT_EQ(all.positions, (std::vector{3, 2, 1}));
    EXPECT_NEAR(all.weights[2], -990, 0.003);

    quota.SetCompletedCount(20);
    EXPECT_NEAR(ToDo(quota, 1, {1}, false, true).weights.at(0), 30, 0.003);
}

TEST(QuotaToDo, WeightsThatAreNoNumbersSortLast)
{
    CQuota quota;
    const int question = AddQuestion(quota, 0, 1);
    AddLine(quota, question, 1, 0, 0);
    AddLine(quota, question, 2, 1, 2);
    const ToDo toDo(quota, 1, {1, 2}, true, true);
    // NaN compares false with every number, so a plain comparison gives no valid sort order; the
    // line with targets of 0 has to be placed last explicitly.
    ASSERT_EQ(toDo.positions, (std::vector{2, 1}));
    EXPECT_TRUE(std::isnan(toDo.weights[1]));
}

TEST(QuotaToDo, AQuestionOutsideTheQuotaIsShuffled)
{
    SRand(1);
    const ToDo toDo(CQuota(), 1, {5, 6, 7, 8, 9, 10});
    const std::vector inOrder{1, 2, 3, 4, 5, 6};
    EXPECT_TRUE(std::ranges::is_permutation(toDo.positions, inOrder));
    // The seed makes this check repeatable: of the 720 orders of six items, one is the original.
    EXPECT_NE(toDo.positions, inOrder);
    EXPECT_EQ(toDo.weights, std::vector(6, 1.0));
}

}  // namespace
}  // namespace velto
