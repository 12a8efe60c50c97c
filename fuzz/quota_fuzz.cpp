// Applies the input as a message from another copy of a quota tree: the first byte chooses between the counts of
// lines and an update of settings, structure and targets, and the rest is the message. A tree that takes it must
// then pass itself on whole to a third copy, which must come to write the same tree, and go on counting.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/data_object.h"
#include "quota/quota.h"

namespace velto {
namespace {

using QuestionType = CQuotaConstants::QuotaQuestionType;

int AddQuestion(CQuota& quota, int parent, int32_t code, QuestionType type)
{
    CQuotaQuestion question;
    question.SetCodeQuestion(code);
    question.SetQuestionType(type);
    return quota.AddQuestion(parent, question, true, -1, false);
}

int AddLine(CQuota& quota, int parent, int32_t code, int minimum, int maximum)
{
    CQuotaResponse line;
    line.SetCodeResponse(code);
    line.SetMinimumTargetCount(minimum);
    line.SetMaximumTargetCount(maximum);
    return quota.AddResponse(parent, line, false);
}

/// Gender, with an age range under each answer and a group, and agents with targets of their own.
CQuota BuildTree()
{
    CQuota quota;
    quota.SetMinimumTarget(200);
    const int gender = AddQuestion(quota, 0, 1, QuestionType::ClosedSingle);
    for (const int32_t code : {1, 2}) {
        const int line = AddLine(quota, gender, code, 50, 120);
        const int age = AddQuestion(quota, line, 2, QuestionType::Numeric);
        quota.AddResponseNumeric(age, 18, 35);
        quota.AddResponseNumeric(age, 35, 99);
    }
    const int region = AddQuestion(quota, 0, 3, QuestionType::ClosedMultiple);
    quota.AddGroup(u"South", {AddLine(quota, region, 1, 0, 30), AddLine(quota, region, 2, 0, 30)});
    CQuotaAllocation allocation;
    allocation.SetMinimumTargetCount(5);
    allocation.SetMaximumTargetCount(10);
    quota.SetAllocationForWebAgent(3, allocation, true, false);
    quota.SetAllocationForFaceAgent(4, allocation, true, false);
    quota.UpdateCountsAndPercentages();
    quota.SetTrackChanges(true);
    return quota;
}

/// The message of the whole tree, with its header; empty when it cannot be written.
std::string WholeTree(const CQuota& quota)
{
    unsigned char* data = nullptr;
    uint32_t length = 0;
    std::string bytes;
    if (quota.GetUpdateTree(data, length, false, true))
        bytes.assign(data, data + length);
    std::free(data);
    return bytes;
}

const unsigned char* Bytes(const std::string& bytes)
{
    return reinterpret_cast<const unsigned char*>(bytes.data());
}

const CQuota& Tree()
{
    static const CQuota tree = BuildTree();
    return tree;
}

}  // namespace
}  // namespace velto

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace velto;
    if (size == 0)
        return -1;
    const auto type = (data[0] & 1) ? CQuotaConstants::RuntimeData : CQuotaConstants::Structure;
    CQuota quota = Tree();
    std::vector<int> tokens;
    if (!quota.Update(type, data + 1, static_cast<uint32_t>(size - 1), &tokens))
        return 0;

    // A new receiver that is sent the whole tree of this one must come to write the same tree. (One that had agents
    // of its own would keep them.)
    const std::string tree = WholeTree(quota);
    CQuota receiver;
    if (!tree.empty() && (!receiver.Update(CQuotaConstants::Structure, Bytes(tree), CountOf(tree), nullptr) ||
                          WholeTree(receiver) != tree))
        __builtin_trap();

    const CQuota::Category category{{{1, {2}}, {3, {1, 2}}}, {{2, CQuota::Category::kFirstRange}}};
    quota.AddCompleteInterview(category);
    quota.AddRunningInterview(category);
    quota.IsReached(true, false, false, category);
    quota.GetMaximumToDo(category, {1, 2, 3});
    quota.GetToDoCountMinimum(true);
    CDataObject json;
    quota.ToJson(json);
    CString xml;
    quota.ToXML(xml, CQuota::AllocationType::Web, 3);
    return 0;
}
