/*
 * Checks the plain data of a quota: survey-wide targets, the tracking of changed settings, and the
 * allocations of agents. Targets can be held as a count or a percentage, and getters convert
 * between the two only on request. Allocations are kept by agent and by channel, and two flags
 * decide whether targets, counts or both are taken from the one passed in.
 */
#include <functional>
#include <utility>

#include "quota_trees.h"

namespace velto {
namespace {

TEST(QuotaSurveyTargets, TheMaximumKeepsTheFormThatItWasSetIn)
{
    CQuota quota;
    quota.SetMinimumTarget(200);
    quota.SetMaximumTargetPercentage(110.0);
    // With false the getter answers only for the form that was set, and gives -1 otherwise. With
    // true it converts by the minimum target: 110 % of 200 is 220, and 150 of 200 is 75 %.
    EXPECT_EQ(quota.GetMaximumTargetCount(false), -1);
    EXPECT_EQ(quota.GetMaximumTargetCount(true), 220);
    quota.SetMaximumTargetCount(150);
    EXPECT_EQ(quota.GetMaximumTargetPercentage(false), -1.0);
    EXPECT_EQ(quota.GetMaximumTargetPercentage(true), 75.0);
    // An unset percentage also discards the count of 150. Unset (-1) is not the same as empty,
    // which means unlimited.
    quota.SetMaximumTargetPercentage(-1.0);
    EXPECT_EQ(quota.GetMaximumTargetCount(true), -1);
    quota.SetMaximumTargetEmpty();
    EXPECT_EQ(quota.GetMaximumTargetCount(true), CQuotaConstants::kUnlimited);
    EXPECT_EQ(quota.GetMaximumTargetType(), CQuotaConstants::QuotaTargetType::Empty);
}

TEST(QuotaSurveyTargets, OnlyTheSettingsAreTracked)
{
    // Some of these write back the value just read, so calling the setter is what counts, not a
    // change of value.
    const std::function<void(CQuota&)> settings[] = {
        [](CQuota& quota) { quota.SetIncludeRunning(quota.IsIncludeRunning()); },
        [](CQuota& quota) { quota.SetSingleTarget(false); },
        [](CQuota& quota) { quota.SetInterviewQuotaType(quota.GetInterviewQuotaType()); },
        [](CQuota& quota) { quota.SetShowQuotaInVeltoClient(false); },
        [](CQuota& quota) { quota.SetSaveRunningCounts(false); },
        [](CQuota& quota) { quota.SetDefaultAllowOverQuota(quota.GetDefaultAllowOverQuota()); },
    };
    for (const auto& set : settings) {
        // A fresh quota for each setter, since a state left by one would hide that another sets
        // none.
        CQuota quota;
        quota.SetTrackChanges(true);
        set(quota);
        EXPECT_EQ(quota.GetUpdateState(), CQuotaConstants::Settings);
    }

    CQuota quota;
    quota.SetTrackChanges(true);
    quota.SetCompletedCount(4);
    quota.SetMinimumTarget(100);
    quota.SetMaximumTargetCount(120);
    quota.SetAllocatedForFaceMinimumCount(3);
    EXPECT_EQ(quota.GetUpdateState(), CQuotaConstants::NoUpdate);
    quota.SetTrackChanges(false);
    quota.SetSingleTarget(true);
    EXPECT_EQ(quota.GetUpdateState(), CQuotaConstants::NoUpdate);
}

TEST(QuotaAllocations, AnAgentIsKnownBeforeItHasAnAllocation)
{
    CQuota quota;
    quota.AddFaceAllocationAgent(7);
    // The agent has no allocation yet, so the whole of it is taken, with the count of 3, although
    // the last flag is false.
    quota.SetAllocationForFaceAgent(7, Allocation(1, 2, 3), true, false);
    EXPECT_EQ(*std::as_const(quota).GetAllocationForFaceAgent(7), Allocation(1, 2, 3));
    // Adding a known agent again neither lists it twice nor resets its allocation.
    quota.AddFaceAllocationAgent(7);
    quota.AddFaceAllocationAgent(9);
    EXPECT_EQ(std::as_const(quota).GetAllocationForFaceAgent(9), nullptr);
    EXPECT_EQ(quota.GetAllocationForFaceAgent(9, false), nullptr);
    std::vector<int32_t> agents{1};
    quota.GetFaceAllocationAgents(agents);
    // The list is appended to, so the 1 already in it stays.
    EXPECT_EQ(agents, (std::vector<int32_t>{1, 7, 9}));

    CQuotaAllocation* created = quota.GetAllocationForFaceAgent(9, true);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(*created, CQuotaAllocation());
    EXPECT_EQ(quota.GetAllocationForFaceAgent(9, true), created);

    // Now that an allocation exists, the first flag takes the targets and the second the count: 4,
    // 5 arrive and 3 stays, and after the next call 4, 5 stay and 1 arrives.
    quota.SetAllocationForFaceAgent(7, Allocation(4, 5, 6), true, false);
    EXPECT_EQ(*quota.GetAllocationForFaceAgent(7, false), Allocation(4, 5, 3));
    quota.SetAllocationForFaceAgent(7, Allocation(8, 8, 1), false, true);
    EXPECT_EQ(*quota.GetAllocationForFaceAgent(7, false), Allocation(4, 5, 1));
    quota.SetAllocationForFaceAgent(9, Allocation(0, 0, 2), false, true);
    // Agent 7 has 1 and agent 9 has 2. The reset clears these counts but leaves the targets.
    EXPECT_EQ(quota.GetCompletedForFaceCount(), 3);
    quota.ResetAllocationCountsForFace();
    EXPECT_EQ(quota.GetCompletedForFaceCount(), 0);
    EXPECT_EQ(*quota.GetAllocationForFaceAgent(7, false), Allocation(4, 5));
    EXPECT_EQ(quota.GetCompletedForWebCount(), 0);

    // A line takes the counts of a new allocation only when asked to.
    CQuotaResponse line;
    line.SetAllocationForWebAgent(4, Allocation(1, 2, 3), true, false);
    EXPECT_EQ(*line.GetAllocationForWebAgent(4), Allocation(1, 2));
}

TEST(QuotaAllocations, SettersOfATargetIgnoreTheUnsetValue)
{
    CQuotaAllocation allocation;
    allocation.SetMinimumTargetPercentage(30.0);
    // Unlike the maximum of a quota, an allocation ignores -1, so the form set before is kept.
    allocation.SetMinimumTargetCount(-1);
    allocation.SetMaximumTargetCount(12);
    allocation.SetMaximumTargetPercentage(-1.0);
    EXPECT_TRUE(allocation.IsMinimumTargetPercentage());
    EXPECT_EQ(allocation.GetMinimumTargetPercentage(), 30.0);
    EXPECT_EQ(allocation.GetMinimumTargetCount(), -1);
    EXPECT_FALSE(allocation.IsMaximumTargetPercentage());
    EXPECT_EQ(allocation.GetMaximumTargetCount(), 12);
    EXPECT_EQ(allocation.GetMaximumTargetPercentage(), -1.0);

    allocation.SetCompletedCount(5);
    EXPECT_EQ(CQuotaAllocation(allocation, true).GetCompletedCount(), 0);
    EXPECT_EQ(CQuotaAllocation(allocation, false), allocation);
    EXPECT_NE(CQuotaAllocation(allocation, true), allocation);

    int token = 5;
    // Tokens go up in steps of 2, and the argument is changed as well as returned.
    EXPECT_EQ(CQuota::IncreaseToken(token), 7);
    EXPECT_EQ(token, 7);
    EXPECT_EQ(CQuotaIssue(), CQuotaIssue(CQuotaIssue::QuotaIssue::None, 0));
    EXPECT_NE(CQuotaIssue(CQuotaIssue::QuotaIssue::UnknownQuestion, 4),
              CQuotaIssue(CQuotaIssue::QuotaIssue::UnknownQuestion, 5));
}

}  // namespace
}  // namespace velto
