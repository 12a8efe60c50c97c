/*
 * Writes and reads the messages that bring one copy of a quota tree up to date with another.
 * GetUpdate stores the revision and a mask of sections, then the settings, structure and modified
 * lines that the mask names, and Update reads them back in the same order. The Transfer functions
 * serve both directions, since the archive decides whether a call stores or loads, so their order
 * of calls is the format itself. Update applies a message to this quota as it reads it.
 */
#include <algorithm>
#include <cstdlib>

#include "platform/file.h"
#include "quota/quota.h"
#include "quota/quota_archive.h"

namespace velto {
namespace {

constexpr int kRootToken = CQuotaConstants::kRootToken;
constexpr int32_t kNoAgent = CQuotaConstants::kNoAgent;

/// Hands the caller a block of what `write` stores; nothing is handed over when that fails.
template <class Writer>
bool BuildMessage(unsigned char*& data, uint32_t& length, Writer write)
{
    return TransferSucceeds([&] {
        CMemFile file;
        CArchive archive(&file, CArchive::Mode::Store);
        write(archive);
        archive.Close();
        const std::string& bytes = file.GetBytes();
        // The block comes from malloc, so the caller has to release it with free. The outputs are
        // set after the last step that can throw, which leaves them untouched on failure.
        auto* block = static_cast<unsigned char*>(std::malloc(bytes.size()));
        if (!block)
            throw std::bad_alloc();
        std::copy(bytes.begin(), bytes.end(), block);
        data = block;
        length = static_cast<uint32_t>(bytes.size());
    });
}

void TransferWholeTree(CArchive& archive, CQuota& quota, CQuota::SerializationType kind)
{
    QuotaArchive(archive, QuotaArchive::kVersion, kind, kNoAgent).TransferQuota(quota);
}

/// The two copies are out of step when a message names a line that one of them lacks.
CQuotaResponse& RequireLine(const CQuota& quota, int token, const CArchive& archive)
{
    CQuotaResponse* line = quota.FindResponse(token);
    if (!line)
        archive.Throw(CArchiveException::Cause::BadIndex);
    return *line;
}

/// Only the form that defines each target travels.
void TransferTargets(CArchive& archive, CQuotaAllocation& allocation)
{
    // A percentage of 25 travels as true and 25, a count of 40 as false and 40.
    CQuotaAllocation::Target minimum = allocation.GetMinimum();
    CQuotaAllocation::Target maximum = allocation.GetMaximum();
    for (CQuotaAllocation::Target* target : {&minimum, &maximum}) {
        archive.Transfer(target->isPercentage);
        if (target->isPercentage)
            archive.Transfer(target->percentage);
        else
            archive.Transfer(target->count);
    }
    // This runs when storing too, which is why the storing caller passes a copy and not the
    // quota's own allocation.
    allocation.Update(CQuotaAllocation(minimum, maximum), true, false);
}

/// Gives the agents that were known before loading and that the message does not list.
std::set<int32_t> TransferAllocationTargets(CArchive& archive, QuotaAllocations& allocations)
{
    const int count = QuotaArchive::TransferCount(archive, allocations.agents.size());
    // With agents 3, 5 and 8 known and a message that lists 5 and 9, the set starts as 3, 5, 8.
    // Then 5 is updated and taken out, 9 is added to the allocations, and 3 and 8 are returned.
    // When storing, the set stays empty.
    std::set<int32_t> unlisted;
    for (const auto& [agent, allocation] : allocations.agents) {
        if (archive.IsStoring()) {
            CQuotaAllocation targets = allocation.value_or(CQuotaAllocation());
            TransferTargets(archive << agent, targets);
        } else {
            unlisted.insert(agent);
        }
    }
    for (int i = 0; archive.IsLoading() && i < count; ++i) {
        const auto agent = archive.Read<int32_t>();
        const CQuotaAllocation* present = allocations.Find(agent);
        CQuotaAllocation updated = present ? *present : CQuotaAllocation();
        TransferTargets(archive, updated);
        allocations.agents[agent] = updated;
        unlisted.erase(agent);
    }
    return unlisted;
}

}  // namespace

void CQuota::TransferSettings(CArchive& archive)
{
    archive.Transfer(m_settings.includeRunning, m_settings.singleTarget, m_settings.interviewQuotaType,
                     m_settings.showInClient, m_settings.saveRunningCounts, m_settings.defaultAllowOverQuota);
}

void CQuota::WriteStructureSection(CArchive& archive)
{
    constexpr SerializationType kKind = SerializationType::Questionnaire;
    // When m_structureToken names no line, the whole tree is written under kRootToken, and the
    // token tells the reader which of the two layouts follows.
    CQuotaResponse* line = FindResponse(m_structureToken);
    if (!line) {
        TransferWholeTree(archive << kRootToken << kKind, *this, kKind);
        return;
    }
    archive << m_structureToken << kKind << QuotaArchive::kVersion << m_lastResponseToken << m_lastQuestionToken;
    Serialize_Response(archive, QuotaArchive::kVersion, kKind, line, kNoAgent);
}

void CQuota::ReadStructureSection(CArchive& archive, std::vector<int>& updatedTokens)
{
    const auto token = archive.Read<int32_t>();
    const auto kind = archive.Read<SerializationType>();
    if (token == kRootToken) {
        TransferWholeTree(archive, *this, kind);
    } else {
        const auto version = archive.Read<int16_t>();
        archive >> m_lastResponseToken >> m_lastQuestionToken;
        CQuotaResponse& line = RequireLine(*this, token, archive);
        std::list<int> path;
        GetTokenPath(line.m_parentToken, false, path);
        QuotaArchive records(archive, version, kind, kNoAgent, CountOf(path) - 1);
        // The line object stays and only its contents are replaced. The old children go first,
        // since the records are read into this same line, and the caches are dropped so that none
        // still describes them during the reading.
        line.RemoveAllQuestions();
        line.RemoveAllResponses();
        ResetCaches();
        records.TransferLine(line);
    }
    updatedTokens.push_back(token);
    RefreshCache();
}

void CQuota::TransferTargetBlock(CArchive& archive, int token)
{
    if (token == kRootToken) {
        TransferRootBlock(archive);
        return;
    }
    CQuotaResponse& line = RequireLine(*this, token, archive);
    archive.Transfer(line.m_priority, line.m_allowOverQuota);
    QuotaArchive::TransferCompactTarget(archive, line.m_minimum, QuotaTarget::NoMinimum());
    QuotaArchive::TransferCompactTarget(archive, line.m_maximum, QuotaTarget::NoMaximum());
    // Nothing in the message says whether a name follows. Both copies must hold the same kind of
    // line under this token, or the reading goes out of step.
    if (CQuotaResponseGroup* group = line.AsGroup()) {
        CString name = group->GetName();
        archive.Transfer(name);
        group->SetName(name);
    }
    // The returned agents are ignored here: an agent that a line's list leaves out keeps its
    // allocation.
    TransferAllocationTargets(archive, line.m_face);
    TransferAllocationTargets(archive, line.m_web);
}

void CQuota::TransferRootBlock(CArchive& archive)
{
    archive.Transfer(m_minimum.count);
    // Loading starts from a default target and not from m_maximum, so nothing of the old maximum
    // carries over into the new one.
    QuotaTarget maximum = archive.IsStoring() ? m_maximum : QuotaTarget();
    QuotaArchive::TransferCompactTarget(archive, maximum, QuotaTarget::NoMaximum());
    m_maximum = maximum;
    // The root lists every agent, so one that is not listed has left the survey.
    for (const int32_t agent : TransferAllocationTargets(archive, m_face))
        RemoveFaceAllocationAgent(agent);
    // The loop runs over the returned set and not over the allocations, so the removals do not
    // disturb it.
    for (const int32_t agent : TransferAllocationTargets(archive, m_web))
        RemoveWebAllocationAgent(agent);
}

bool CQuota::GetUpdate(UpdateType& type, unsigned char*& data, uint32_t& length, bool reset)
{
    const UpdateType sections = GetUpdateState();
    // The type stays NoUpdate unless the message is built. With no sections the message still
    // holds the revision and the mask, and the caller gets its block although the result is false.
    type = CQuotaConstants::NoUpdate;
    const bool built = BuildMessage(data, length, [&](CArchive& archive) {
        archive << m_revision << sections;
        if (sections & CQuotaConstants::Settings)
            TransferSettings(archive);
        if (sections & CQuotaConstants::Structure)
            WriteStructureSection(archive);
        if (sections & CQuotaConstants::ModifiedLines) {
            archive << CountOf(m_modifiedTokens);
            for (const int token : m_modifiedTokens)
                TransferTargetBlock(archive << token, token);
        }
    });
    if (!built)
        return false;
    type = sections;
    // The changes are forgotten only after a successful build, so a later call can still send them
    // after a failure.
    if (reset)
        ResetModifiedStatus();
    return sections != CQuotaConstants::NoUpdate;
}

bool CQuota::GetUpdateTree(unsigned char*& data, uint32_t& length, bool client, bool header) const
{
    const SerializationType kind = client ? SerializationType::Client : SerializationType::Questionnaire;
    return BuildMessage(data, length, [&](CArchive& archive) {
        archive << m_revision;
        // The header has the shape that Update expects: a mask with just the structure section,
        // then the root token and the kind.
        if (header)
            archive << CQuotaConstants::Structure << kRootToken << kind;
        // Without an agent, storing only reads the tree.
        TransferWholeTree(archive, const_cast<CQuota&>(*this), kind);
    });
}

bool CQuota::Update(UpdateType type, const unsigned char* data, uint32_t length, std::vector<int>* updatedTokens)
{
    CMemFile file(std::string(data, data + length));
    CArchive archive(&file, CArchive::Mode::Load);
    // Apart from this case the type argument is not used: the mask inside the message decides
    // which sections are read.
    if (type == CQuotaConstants::RuntimeData)
        return SetRuntimeData(updatedTokens, archive);

    std::vector<int> unwanted;
    std::vector<int>& tokens = updatedTokens ? *updatedTokens : unwanted;
    return TransferSucceeds([&] {
        archive >> m_revision;
        const auto sections = archive.Read<UpdateType>();
        if (sections & CQuotaConstants::Settings)
            TransferSettings(archive);
        // The structure comes before the modified lines, because their tokens may name lines that
        // it brings.
        if (sections & CQuotaConstants::Structure)
            ReadStructureSection(archive, tokens);
        if (sections & CQuotaConstants::ModifiedLines) {
            for (int left = QuotaArchive::TransferCount(archive, 0); left > 0; --left) {
                const auto token = archive.Read<int32_t>();
                TransferTargetBlock(archive, token);
                tokens.push_back(token);
            }
        }
        UpdateCountsAndPercentages();
    });
}

}  // namespace velto
