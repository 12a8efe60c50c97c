/*
 * Checks that a message written by one quota tree brings a second tree into step with it. The
 * fixture holds a sending tree that records its changes and a copy taken before a test edits
 * anything. A test edits the sender, takes the bytes out of it, applies them to the copy and
 * compares the two. Taking an update also clears what was recorded, so the order of edits and
 * takes matters. Several tests also feed the receiver messages that are cut short, which it must
 * refuse.
 */
#include <cstdlib>

#include "quota_trees.h"
#include "support/archives.h"

namespace velto {
namespace {

using Sections = CQuotaConstants::QuotaUpdateType;

/// Takes over and releases the block that `write` hands over; empty when there is none.
template <class Writer>
std::string MessageOf(Writer write)
{
    // A writer that hands over nothing leaves these start values, and the range from null to null
    // then gives an empty string. Releasing null does no harm.
    unsigned char* data = nullptr;
    uint32_t length = 0;
    write(data, length);
    const std::string bytes(data, data + length);
    std::free(data);
    return bytes;
}

std::string TakeUpdate(CQuota& quota, int expectedSections)
{
    return MessageOf([&](unsigned char*& data, uint32_t& length) {
        // Starts with a section that is not expected, so a GetUpdate that forgets to set the
        // sections fails the comparison even when 0 is expected.
        Sections sections = Sections::RuntimeData;
        EXPECT_EQ(quota.GetUpdate(sections, data, length, true), expectedSections != 0);
        EXPECT_EQ(sections, expectedSections);
    });
}

// Structure is passed also for messages that carry settings or modified lines. Only a bare block
// of runtime data needs its own type.
bool Apply(CQuota& quota, const std::string& message, Tokens* tokens = nullptr, Sections type = Sections::Structure)
{
    return quota.Update(type, reinterpret_cast<const unsigned char*>(message.data()), CountOf(message), tokens);
}

class QuotaMessages : public testing::Test, protected GenderAndAge {
protected:
    QuotaMessages()
    {
        // Counts are worked out before the copy is taken, so both trees start equal. Tracking
        // starts after the tree is built, so its construction is not sent as a change.
        quota.UpdateCountsAndPercentages();
        quota.SetTrackChanges(true);
        copy = quota;
    }

    void ExpectInStep()
    {
        CString report;
        // The comparison gives a readable report of a difference, and the stored bytes must then
        // match as well.
        EXPECT_TRUE(CQuota::CompareTree(quota, copy, report)) << report;
        EXPECT_EQ(Stored(copy), Stored(quota));
    }

    /// And what a part of it deleted is no longer found.
    void ExpectNoPartApplies(const std::string& message)
    {
        Tokens tokens;
        copy.GetAllTokens(tokens);
        // Runs from the empty message up to the one that lacks just its last byte.
        for (size_t size = 0; size < message.size(); ++size) {
            // A refused message may already have changed its receiver, so the next length starts
            // from a fresh copy.
            CQuota receiver = copy;
            ASSERT_FALSE(Apply(receiver, message.substr(0, size))) << size;
            for (const int token : tokens) {
                // A lookup may give null for a node that is gone, but never a node with another
                // token, which would mean that the index still points at something stale.
                const CQuotaResponse* line = receiver.FindResponse(token);
                const CQuotaQuestion* question = receiver.FindQuestion(token, true);
                ASSERT_TRUE(!line || line->GetToken() == token) << size;
                ASSERT_TRUE(!question || question->GetToken() == token) << size;
            }
        }
    }

    CQuota copy;
};

TEST_F(QuotaMessages, AnUpdateBringsACopyIntoStep)
{
    AddQuestion(quota, man, 7);
    // The edits fill three sections: this flag goes into the settings, the new question into the
    // structure, and the line marked by AddModifiedToken into the modified lines.
    quota.SetSingleTarget(true);
    quota.FindResponse(old)->SetMinimumTargetCount(12);
    quota.FindResponse(old)->SetAllocationForWebAgent(3, Allocation(1, 2), true, false);
    quota.AddModifiedToken(old);
    quota.UpdateCountsAndPercentages();

    const std::string message = TakeUpdate(quota, Sections::Settings | Sections::Structure | Sections::ModifiedLines);
    ExpectNoPartApplies(message);
    // The cut messages went to copies of the copy, so the copy itself has not changed yet.
    EXPECT_FALSE(copy.IsContainsQuestion(7));
    Tokens tokens;
    EXPECT_TRUE(Apply(copy, message, &tokens));
    EXPECT_EQ(tokens, (Tokens{man, old}));
    EXPECT_TRUE(copy.IsContainsQuestion(7));
    ExpectInStep();
    // The first take cleared the recorded changes. The next message names no section and shrinks
    // to 8 bytes.
    EXPECT_EQ(TakeUpdate(quota, 0).size(), 8U);

    // An empty tree has none of the nodes that this message changes, so it must refuse the
    // message.
    CQuota stranger;
    EXPECT_FALSE(Apply(stranger, message));
}

TEST_F(QuotaMessages, TheWholeTreeReplacesAnother)
{
    const std::string message =
        MessageOf([&](unsigned char*& data, uint32_t& length) { quota.GetUpdateTree(data, length, false, true); });
    ExpectNoPartApplies(message);
    // An agent that only the copy has keeps its allocation; only a root block removes agents.
    copy.SetAllocationForWebAgent(5, Allocation(1, 2), true, true);
    EXPECT_TRUE(Apply(copy, message));
    ASSERT_NE(copy.GetAllocationForWebAgent(5), nullptr);
    EXPECT_EQ(copy.GetAllocationForWebAgent(5)->GetMaximumTargetCount(), 2);
    // Agent 5 exists only on the receiver and would make the comparison fail. It must also go
    // before the reset below, since assignment keeps the agents of its target.
    copy.RemoveWebAllocationAgent(5);
    copy.UpdateCountsAndPercentages();
    ExpectInStep();
    copy = CQuota();
    // Unlike an update, the whole tree can also be applied to an empty receiver.
    EXPECT_TRUE(Apply(copy, message));
    ExpectInStep();
}

TEST_F(QuotaMessages, ALineThatIsSentAgainKeepsTheAgentsThatOnlyTheCopyHas)
{
    quota.FindResponse(man)->SetAllocationForFaceAgent(1, Allocation(3, 4), true, true);
    quota.UpdateCountsAndPercentages();
    // Agent 1 is on both sides with different targets, where the sender's 3 and 4 must win over 7
    // and 8. Agent 2 is on the copy alone and must keep 1 and 2.
    copy.FindResponse(man)->SetAllocationForFaceAgent(1, Allocation(7, 8), true, true);
    copy.FindResponse(man)->SetAllocationForFaceAgent(2, Allocation(1, 2), true, true);
    quota.SetStructureModified(man);
    EXPECT_TRUE(Apply(copy, TakeUpdate(quota, Sections::Structure)));
    const CQuotaResponse& line = *copy.FindResponse(man);
    ASSERT_NE(line.GetAllocationForFaceAgent(1), nullptr);
    EXPECT_EQ(line.GetAllocationForFaceAgent(1)->GetMaximumTargetCount(), 4);
    ASSERT_NE(line.GetAllocationForFaceAgent(2), nullptr);
    EXPECT_EQ(line.GetAllocationForFaceAgent(2)->GetMaximumTargetCount(), 2);
    copy.RemoveFaceAllocationAgent(2);
    copy.UpdateCountsAndPercentages();
    ExpectInStep();
}

TEST_F(QuotaMessages, AChangeBelowARemovedQuestionIsNotLost)
{
    // This records a change below gender, and the next step removes gender with everything under
    // it. The message must still bring the removal across, although the first recorded node no
    // longer exists.
    quota.AddResponseNumeric(age, 0, 18);
    quota.RemoveQuestion(gender);
    EXPECT_TRUE(Apply(copy, TakeUpdate(quota, Sections::Structure)));
    ExpectInStep();
}

TEST_F(QuotaMessages, TheStructureSectionCoversEveryRecordedNode)
{
    // Two different lines are sent as the nearest line above both: man for young and old, the
    // survey for man and young, since no other line lies above man. The same line twice is sent as
    // itself. The token of a question or an unknown one falls back to the survey, token 0.
    const struct {
        int first, second, sent;
    } cases[] = {{young, old, man}, {man, young, 0}, {young, young, young}, {age, age, 0}, {young, 999, 0}};
    for (const auto& c : cases) {
        quota.SetStructureModified(c.first);
        quota.SetStructureModified(c.second);
        Tokens tokens;
        EXPECT_TRUE(Apply(copy, TakeUpdate(quota, Sections::Structure), &tokens));
        EXPECT_EQ(tokens, Tokens{c.sent}) << c.first << ' ' << c.second;
    }
}

TEST_F(QuotaMessages, TheRootBlockRemovesTheAgentsThatItDoesNotList)
{
    // The sender does not know agent 2. The root block must remove it from the survey and also
    // from the line of man, or the trees would still differ.
    copy.AddFaceAllocationAgent(2);
    copy.FindResponse(man)->SetAllocationForFaceAgent(2, Allocation(1, 2), true, true);
    quota.SetAllocationForFaceAgent(1, Allocation(3, 4), true, true);
    quota.SetMaximumTargetCount(250);
    quota.AddModifiedToken(0);
    quota.UpdateCountsAndPercentages();
    const std::string message = TakeUpdate(quota, Sections::ModifiedLines);
    EXPECT_EQ(Hex(message), Hex(Bytes("00000000 02000000 01000000 00000000 C8000000 01000000 FA000000"
                                      "01000000 01000000 00 03000000 00 04000000 00000000")));
    EXPECT_TRUE(Apply(copy, message));
    ExpectInStep();

    // An unknown token makes the whole update fail: no bytes come out, not even the short message
    // of an update without changes, and the token stays pending.
    quota.AddModifiedToken(999);
    EXPECT_EQ(TakeUpdate(quota, 0), "");
    EXPECT_TRUE(quota.IsTokenModified(999));
}

TEST_F(QuotaMessages, RuntimeDataFindsItsLinesByToken)
{
    // The receiver lacks a line that the message describes. It must step over that data and still
    // give the next line its own numbers.
    copy.RemoveResponse(young);
    quota.UpdateInterviewCounts(ManAged(20), 0, 3, 0);
    quota.UpdateInterviewCounts(ManAged(40), 1, 5, 0);
    quota.FindResponse(young)->SetAllocationForFaceAgent(4, Allocation(1, 2, 1), true, true);
    quota.FindResponse(old)->SetAllocationForWebAgent(6, Allocation(1, 2, 4), true, true);
    const std::string message = StoredBytes(0, [&](CArchive& archive) {
        // The tokens are asked for out of order and one is unknown. The message leaves out 999 and
        // carries the others in ascending order.
        quota.GetRuntimeData({old, 999, young, 0}, archive);
    });

    Tokens tokens;
    EXPECT_TRUE(Apply(copy, message, &tokens, Sections::RuntimeData));
    // Young is reported although the copy has no such line, so the tokens tell what the message
    // carried and not what was found.
    EXPECT_EQ(tokens, (Tokens{0, young, old}));
    // The two updates above add 3 and 5 to the survey, which makes 8. For old, the 1 and the 5
    // together give 6.
    EXPECT_EQ(copy.GetCompletedCount(), 8);
    EXPECT_EQ(copy.FindResponse(old)->GetObservedCount(true), 6);
    EXPECT_EQ(copy.FindResponse(old)->GetCompletedForWebCount(), 4);
    // The face allocation belongs to young. Finding it on old would mean that the skipped data had
    // slipped into the next line.
    EXPECT_TRUE(copy.FindResponse(old)->GetAllocationForFace().empty());
    for (size_t size = 0; size < message.size(); ++size)
        ASSERT_FALSE(Apply(copy, message.substr(0, size), nullptr, Sections::RuntimeData)) << size;

    EXPECT_EQ(Hex(StoredBytes(0, [&](CArchive& archive) { quota.GetRuntimeData({young}, archive); })),
              Hex(Bytes("01000000 0C000000 03000000 00000000 00000000 00000000 00000000"
                        "00000000 00000000 00000000 00000000 04000000 01000000 00000000 FFFFFFFF FFFFFFFF")));
}

TEST_F(QuotaMessages, ALineBlockSetsTheTargetsThatItCarries)
{
    // The bytes below name the line by its number, so the test stops here if the fixture gives out
    // its tokens differently.
    ASSERT_EQ(man, 4);
    // Still used after the update, because a line block changes the line in place and does not
    // replace it.
    CQuotaResponse& line = *copy.FindResponse(man);
    line.SetAllocationForWebAgent(2, Allocation(1, 2, 3), true, true);
    line.SetAllocationForWebAgent(9, Allocation(1, 2, 4), true, true);
    const std::string message = Bytes("03000000 02000000 01000000 04000000 0100 03000000 07000000"
                                      "02000000 0000000000004E40 00000000 02000000"
                                      "09000000 00 05000000 01 0000000000004440"
                                      "0B000000 01 0000000000003440 00 07000000");
    ExpectNoPartApplies(message);
    Tokens tokens;
    ASSERT_TRUE(Apply(copy, message, &tokens));
    EXPECT_EQ(tokens, Tokens{man});
    EXPECT_EQ(copy.GetTreeRevisionNumber(), 3);
    EXPECT_EQ(line.GetPriority(), 1);
    EXPECT_EQ(line.GetAllowOverQuota(), CQuotaConstants::AllowOverQuotaType::Always);
    EXPECT_EQ(line.GetMinimumTargetType(), CQuotaConstants::QuotaTargetType::Empty);
    EXPECT_EQ(TargetsOf(copy, man), Targets(0, 120));
    // Agent 2 is not in the message and keeps both its targets and its count, as a line block does
    // not remove agents.
    const CQuotaAllocation& unlisted = *line.GetAllocationForWebAgent(2);
    EXPECT_EQ(Targets(unlisted.GetMinimumTargetCount(), unlisted.GetMaximumTargetCount()), Targets(1, 2));
    EXPECT_EQ(unlisted.GetCompletedCount(), 3);
    // Agent 9 gets new targets, a count for the minimum and a percentage for the maximum, while
    // the 4 interviews it has completed stay.
    const CQuotaAllocation& kept = *line.GetAllocationForWebAgent(9);
    EXPECT_EQ(kept.GetMinimumTargetCount(), 5);
    EXPECT_EQ(kept.GetMaximumTargetPercentage(), 40.0);
    EXPECT_EQ(kept.GetCompletedCount(), 4);
    // Agent 11 is new to the line and therefore starts with no completed interviews.
    const CQuotaAllocation& added = *line.GetAllocationForWebAgent(11);
    EXPECT_TRUE(added.IsMinimumTargetPercentage() && !added.IsMaximumTargetPercentage());
    EXPECT_EQ(added.GetMaximumTargetCount(), 7);
    EXPECT_EQ(added.GetCompletedCount(), 0);
}

}  // namespace
}  // namespace velto
