/*
 * Saves and restores the interview counts of chosen cells through an archive. The stream holds the
 * number of entries, their tokens, and then one block per entry in the same order: the counts, the
 * face agents and the web agents. Blocks carry no length, so the writing and reading functions
 * must change together, and a block must be read in full even if its cell no longer exists.
 */
#include <unordered_map>

#include "quota/quota.h"
#include "quota/quota_archive.h"

namespace velto {
namespace {

/// Any negative agent id ends a list.
constexpr int32_t kEndOfAgents = -1;

// Serves both directions, so the order of the arguments is the stored layout.
void TransferCounts(CArchive& archive, QuotaCounts& counts)
{
    archive.Transfer(counts.completed, counts.incompleted, counts.appointmentsInQuota, counts.appointments,
                     counts.running, counts.reserved, counts.available, counts.availableForTelephony,
                     counts.availableForWeb);
}

void WriteAgentCounts(CArchive& archive, const QuotaAllocationMap& agents)
{
    for (const auto& [agent, allocation] : agents) {
        // A negative id would end the list early for the reader, so such entries are left out.
        // Agent 7 with 3 completed and 1 incompleted is stored as 7, 3, 1, followed by -1.
        if (agent >= 0 && allocation)
            archive << agent << allocation->GetCompletedCount() << allocation->GetIncompletedCount();
    }
    archive << kEndOfAgents;
}

void ReadAgentCounts(CArchive& archive, QuotaAllocations& allocations)
{
    for (auto agent = archive.Read<int32_t>(); agent >= 0; agent = archive.Read<int32_t>()) {
        const auto completed = archive.Read<int32_t>();
        const auto incompleted = archive.Read<int32_t>();
        CQuotaAllocation* allocation = allocations.Find(agent, true);
        allocation->SetCompletedCount(completed);
        allocation->SetIncompletedCount(incompleted);
    }
}

void WriteRuntimeCounts(CArchive& archive, const CQuotaCell& cell)
{
    // TransferCounts needs a mutable reference because it can also read, so a const cell is
    // written from a copy.
    QuotaCounts counts = cell.GetCounts();
    TransferCounts(archive, counts);
    WriteAgentCounts(archive, cell.GetAllocationForFace());
    WriteAgentCounts(archive, cell.GetAllocationForWeb());
}

}  // namespace

void CQuota::GetRuntimeData(const std::vector<int>& tokens, CArchive& archive) const
{
    std::vector<CQuotaResponse*> lines;
    // The lines come back in tree order, with null first if the root was asked for. Tokens without
    // a line drop out, which is why the tokens written below come from `lines` and not from the
    // argument.
    FindResponses(tokens, lines);
    TransferSucceeds([&] {
        archive << CountOf(lines);
        for (const CQuotaResponse* line : lines)
            archive << (line ? line->GetToken() : CQuotaConstants::kRootToken);
        for (const CQuotaCell* line : lines)
            WriteRuntimeCounts(archive, line ? *line : *this);
    });
}

void CQuota::ReadRuntimeCounts(CArchive& archive, CQuotaCell& cell)
{
    TransferCounts(archive, cell.m_counts);
    ReadAgentCounts(archive, cell.m_face);
    ReadAgentCounts(archive, cell.m_web);
}

bool CQuota::SetRuntimeData(std::vector<int>* tokens, CArchive& archive)
{
    return TransferSucceeds([&] {
        // The count comes from the archive, so it passes through CheckCount before it sizes the
        // vector.
        std::vector<int> entries(archive.CheckCount(archive.Read<int32_t>(), sizeof(int32_t)));
        for (int& token : entries)
            archive >> token;
        // This happens before any counts are read, so a later failure leaves the tokens in the
        // caller's list.
        if (tokens)
            tokens->insert(tokens->end(), entries.begin(), entries.end());

        std::vector<CQuotaResponse*> lines;
        FindResponses(entries, lines);
        std::unordered_map<int, CQuotaCell*> cells{{CQuotaConstants::kRootToken, this}};
        for (CQuotaResponse* line : lines) {
            if (line)
                cells.try_emplace(line->GetToken(), line);
        }
        CQuotaResponse lacking;
        for (const int token : entries)
            ReadRuntimeCounts(archive, *cells.try_emplace(token, &lacking).first->second);
    });
}

}  // namespace velto
