/*
 * Moves a quota tree to and from an archive, with the same code for storing and loading, so the
 * order of the Transfer calls is the archive format. TransferQuota handles the survey's own data
 * and then descends: questions hold lines, and lines hold further lines and questions. The
 * serialization kind selects the fields and the version adds later ones. The CQuota functions at
 * the end start a transfer of the whole tree or of a single question or line, and the client pair
 * also packs the result into a zip.
 */
#include "quota/quota_archive.h"

#include <algorithm>

#include "platform/file.h"
#include "platform/zip.h"
#include "quota/tree_walk.h"

namespace velto {
namespace {

// The archive versions that brought fields.
constexpr int16_t kWithShowInClient = 2;
constexpr int16_t kWithClosedImportType = 3;
constexpr int16_t kWithRunningAndOverQuotaSettings = 4;
// A field is transferred from its version on. An archive of version 4 has no reserved counts, and
// loading it leaves that member as it was.
constexpr int16_t kWithReservedCounts = 5;

constexpr const char16_t* kClientEntryName = u"data";

// Keeps the one value that the flag selects: {kNotDerived, 25.0, true} becomes a target of 25
// percent.
QuotaTarget AsTarget(const CQuotaAllocation::Target& target)
{
    return target.isPercentage ? QuotaTarget::OfPercentage(target.percentage) : QuotaTarget::OfCount(target.count);
}

/// All zero for an agent without an allocation.
CQuotaAllocation FaceAllocationOf(const CQuotaCell& cell, int32_t agent)
{
    const CQuotaAllocation* allocation = cell.GetAllocationForFaceAgent(agent);
    return allocation ? *allocation : CQuotaAllocation();
}

// Looks through nested lines too, since a numeric line may sit inside a group, but not into the
// questions below a line. An empty set gives false.
bool HasNumericLine(const CQuotaResponseSet& set)
{
    return std::ranges::any_of(set.GetResponseList(),
                               [](const auto& line) { return line->AsNumeric() || HasNumericLine(*line); });
}

}  // namespace

QuotaArchive::QuotaArchive(CArchive& archive, int16_t version, CQuota::SerializationType kind, int32_t agent,
                           int nesting)
    : m_archive(archive), m_version(version), m_kind(kind), m_agent(agent), m_nesting(nesting)
{
    if (!IsFull() && !IsForInterview() && kind != CQuota::SerializationType::Client)
        archive.Throw(CArchiveException::Cause::BadSchema);
}

// False when loading: a cut copy is written in the layout of an ordinary client archive, so the
// reader needs no agent. Each branch that writes cut values must therefore match the fields and
// order of its uncut counterpart.
bool QuotaArchive::IsCutForAgent() const
{
    return m_archive.IsStoring() && m_kind == CQuota::SerializationType::Client && m_agent > 0;
}

// Questions and lines each take one level, so a line's sub-question is two levels below the
// question that holds the line. The limit stops the recursion on deeply nested input; the caller
// lowers m_nesting again when its record is done.
void QuotaArchive::EnterRecord()
{
    if (++m_nesting > CQuota::kMaxNesting)
        m_archive.Throw(CArchiveException::Cause::BadIndex);
}

// When storing, returns the given size; when loading, returns the size read and disregards the
// argument. A negative size is rejected here so that the callers can loop on the result directly.
int QuotaArchive::TransferCount(CArchive& archive, size_t count)
{
    auto stored = static_cast<int32_t>(count);
    archive.Transfer(stored);
    if (stored < 0)
        archive.Throw(CArchiveException::Cause::BadIndex);
    return stored;
}

// The type goes first because, on loading, the tests below depend on the value just read. A count
// target of 40 takes a type and 40, while an empty target takes the type alone and is loaded as
// whenEmpty.
void QuotaArchive::TransferCompactTarget(CArchive& archive, QuotaTarget& target, const QuotaTarget& whenEmpty)
{
    archive.Transfer(target.type);
    if (target.IsCount())
        archive.Transfer(target.count);
    else if (target.IsPercentage())
        archive.Transfer(target.percentage);
    else if (archive.IsLoading())
        target = whenEmpty;
}

void QuotaArchive::TransferQuota(CQuota& quota)
{
    // TransferQuestions appends what it loads, so the old questions must go first.
    if (m_archive.IsLoading())
        quota.RemoveAllQuestions();
    // On loading, this replaces the version given to the constructor, so it must precede every
    // version test. Separate question and line records carry no version, and their callers have to
    // supply it.
    m_archive.Transfer(m_version);
    if (!IsForInterview())
        m_archive.Transfer(quota.m_lastResponseToken, quota.m_lastQuestionToken);
    TransferSettings(quota);
    TransferSurveyTargets(quota);
    TransferSurveyCounts(quota);
    TransferQuestions(quota);
    if (m_archive.IsLoading())
        RaiseTokenCounters(quota);
    // Compact targets hold a count or a percentage but not both, so the figures are worked out
    // once the whole tree is present. A full archive brings both values and is left as stored.
    if (m_archive.IsLoading() && !IsFull())
        quota.UpdateCountsAndPercentages();
}

void QuotaArchive::RaiseTokenCounters(CQuota& quota)
{
    // An interview's copy carries no counters, and those of any archive may lag behind its tokens: the next node must
    // never be given a token that one already has, since lookups, messages and changes are kept by token.
    struct Raise {
        void operator()(CQuotaQuestion& question) const { questions = std::max(questions, question.GetToken()); }
        void operator()(CQuotaResponse& line) const { lines = std::max(lines, line.GetToken()); }
        // References, so that the quota's own counters rise even if the visitor is copied. With a
        // counter of 4 and tokens 3, 9 and 7, the counter ends at 9; one already higher stays.
        int& questions;
        int& lines;
    };
    ForEachNode(quota, Raise{quota.m_lastQuestionToken, quota.m_lastResponseToken});
}

void QuotaArchive::TransferSettings(CQuota& quota)
{
    CQuota::Settings& settings = quota.m_settings;
    m_archive.Transfer(settings.includeRunning, settings.singleTarget, settings.interviewQuotaType);
    if (m_version >= kWithShowInClient)
        m_archive.Transfer(settings.showInClient);
    if (m_version >= kWithRunningAndOverQuotaSettings)
        m_archive.Transfer(settings.saveRunningCounts, settings.defaultAllowOverQuota);
}

void QuotaArchive::TransferSurveyTargets(CQuota& quota)
{
    if (IsCutForAgent()) {
        quota.AddFaceAllocationAgent(m_agent);
        const CQuotaAllocation allocation = FaceAllocationOf(quota, m_agent);
        const QuotaTarget maximum = QuotaTarget::OfCount(allocation.GetMaximumTargetCount());
        // The same four values in the same order as the uncut transfer below, with the maximum
        // always written as a count.
        m_archive << allocation.GetMinimumTargetCount() << maximum.type << maximum.count << maximum.percentage;
        return;
    }
    m_archive.Transfer(quota.m_minimum.count, quota.m_maximum.type, quota.m_maximum.count, quota.m_maximum.percentage);
    if (IsFull()) {
        TransferAllocations(quota.m_face);
        TransferAllocations(quota.m_web);
    }
}

void QuotaArchive::TransferSurveyCounts(CQuota& quota)
{
    QuotaCounts& counts = quota.m_counts;
    TransferCompletedCount(quota);
    m_archive.Transfer(counts.appointmentsInQuota, counts.running);
    if (m_version >= kWithReservedCounts)
        m_archive.Transfer(counts.reserved);
    // An interview's copy does get the survey's running and reserved counts, unlike those of its
    // lines, which TransferLineCounts leaves out.
    if (IsForInterview())
        return;
    m_archive.Transfer(counts.incompleted, counts.appointments);
    TransferContactsAndTotals(quota);
}

void QuotaArchive::TransferQuestion(CQuotaQuestion& question)
{
    EnterRecord();
    m_archive.Transfer(question.m_parentToken, question.m_token, question.m_code);
    if (!IsForInterview()) {
        m_archive.Transfer(question.m_type, question.m_import, question.m_importType);
        if (m_version >= kWithClosedImportType)
            m_archive.Transfer(question.m_closedImportType);
    }
    TransferLines(question);
    // This form has no question type, and the ranges of a closed question would never be tested.
    if (m_archive.IsLoading() && IsForInterview() && HasNumericLine(question))
        question.m_type = CQuotaQuestion::Type::Numeric;
    --m_nesting;
}

void QuotaArchive::TransferLine(CQuotaResponse& line)
{
    // The class precedes the record because LoadLine must know which object to create. When
    // loading into an existing line, the class is read to advance the archive and then dropped, as
    // an object cannot change its type.
    CQuotaResponse::Class lineClass = line.GetClass();
    m_archive.Transfer(lineClass);
    TransferLineRecord(line);
}

std::unique_ptr<CQuotaResponse> QuotaArchive::LoadLine()
{
    std::unique_ptr<CQuotaResponse> line = CQuotaResponse::Create(m_archive.Read<CQuotaResponse::Class>());
    TransferLineRecord(*line);
    return line;
}

void QuotaArchive::TransferLineRecord(CQuotaResponse& line)
{
    EnterRecord();
    TransferLineIdentity(line);
    TransferLineTargets(line);
    m_archive.Transfer(line.m_priority, line.m_allowOverQuota);
    TransferLineCounts(line);
    // Both calls recurse back into line records, so a line's whole subtree is stored inside its
    // own record. Nested lines come before questions, and loading relies on that order.
    TransferLines(line);
    TransferQuestions(line);
    --m_nesting;
}

void QuotaArchive::TransferLineIdentity(CQuotaResponse& line)
{
    m_archive.Transfer(line.m_parentToken, line.m_token);
    // A group has a name in place of a code, and its caption is not archived. Loading a full
    // archive therefore takes the caption from the name.
    if (CQuotaResponseGroup* group = line.AsGroup()) {
        if (!IsForInterview())
            m_archive.Transfer(group->m_name);
        if (IsFull() && m_archive.IsLoading())
            line.m_shortCaption = group->m_name;
        return;
    }
    m_archive.Transfer(line.m_code);
    if (CQuotaResponseNumeric* numeric = line.AsNumeric())
        m_archive.Transfer(numeric->m_rangeMin, numeric->m_rangeMax);
    if (IsFull())
        m_archive.Transfer(line.m_shortCaption);
}

void QuotaArchive::TransferLineTargets(CQuotaResponse& line)
{
    if (IsFull()) {
        for (QuotaTarget* target : {&line.m_minimum, &line.m_maximum})
            m_archive.Transfer(target->type, target->count, target->percentage);
        TransferAllocations(line.m_face);
        TransferAllocations(line.m_web);
    } else if (IsCutForAgent()) {
        const CQuotaAllocation allocation = FaceAllocationOf(line, m_agent);
        // The targets are temporary copies, so the line keeps its own values. This branch runs
        // when storing, so the empty default passed here is not used.
        for (QuotaTarget target : {AsTarget(allocation.GetMinimum()), AsTarget(allocation.GetMaximum())})
            TransferCompactTarget(m_archive, target, {});
    } else {
        TransferCompactTarget(m_archive, line.m_minimum, QuotaTarget::NoMinimum());
        TransferCompactTarget(m_archive, line.m_maximum, QuotaTarget::NoMaximum());
    }
}

void QuotaArchive::TransferLineCounts(CQuotaResponse& line)
{
    QuotaCounts& counts = line.m_counts;
    TransferCompletedCount(line);
    m_archive.Transfer(counts.appointmentsInQuota);
    if (IsForInterview())
        return;
    m_archive.Transfer(counts.incompleted, counts.appointments, counts.running);
    if (m_version >= kWithReservedCounts)
        m_archive.Transfer(counts.reserved);
    TransferContactsAndTotals(line);
}

void QuotaArchive::TransferCompletedCount(CQuotaCell& cell)
{
    // An agent without an allocation on this cell gets a completed count of 0, not the count of
    // all agents.
    if (IsCutForAgent())
        m_archive << FaceAllocationOf(cell, m_agent).GetCompletedCount();
    else
        m_archive.Transfer(cell.m_counts.completed);
}

void QuotaArchive::TransferContactsAndTotals(CQuotaCell& cell)
{
    m_archive.Transfer(cell.m_counts.availableForTelephony, cell.m_counts.availableForWeb, cell.m_counts.available);
    m_archive.Transfer(cell.m_face.minimumTotal, cell.m_face.maximumTotal, cell.m_web.minimumTotal,
                       cell.m_web.maximumTotal);
}

void QuotaArchive::TransferAllocations(QuotaAllocations& allocations)
{
    const int count = TransferCount(m_archive, allocations.agents.size());
    if (m_archive.IsStoring()) {
        for (const auto& [agent, allocation] : allocations.agents) {
            m_archive << agent;
            // An agent without an allocation is stored as zeros, so after loading it has an
            // all-zero allocation instead of none.
            allocation.value_or(CQuotaAllocation()).Serialize(m_archive);
        }
        return;
    }
    // Agents that the archive does not list keep their allocations, as an assigned quota keeps them: only the root
    // block of an update message removes agents.
    for (int i = 0; i < count; ++i) {
        const auto agent = m_archive.Read<int32_t>();
        CQuotaAllocation allocation;
        allocation.Serialize(m_archive);
        allocations.agents[agent] = allocation;
    }
}

void QuotaArchive::TransferQuestions(CQuotaQuestionSet& set)
{
    const int count = TransferCount(m_archive, set.m_questions.size());
    for (int i = 0; i < count; ++i) {
        if (m_archive.IsStoring()) {
            TransferQuestion(*set.m_questions[i]);
        } else {
            // The question joins the set after it has loaded completely. If the transfer throws,
            // the pointer frees the partial question and the set never holds it.
            auto question = std::make_unique<CQuotaQuestion>();
            TransferQuestion(*question);
            set.m_questions.push_back(std::move(question));
        }
    }
}

void QuotaArchive::TransferLines(CQuotaResponseSet& set)
{
    const int count = TransferCount(m_archive, set.m_responses.size());
    for (int i = 0; i < count; ++i) {
        if (m_archive.IsStoring())
            TransferLine(*set.m_responses[i]);
        else
            set.m_responses.push_back(LoadLine());
    }
}

bool CQuota::Serialize(CArchive& archive, SerializationType kind, int32_t agent)
{
    return TransferSucceeds([&] { QuotaArchive(archive, QuotaArchive::kVersion, kind, agent).TransferQuota(*this); });
}

// Unlike Serialize, this does not go through TransferSucceeds, so archive exceptions reach the
// caller.
void CQuota::Serialize_Question(CArchive& archive, int16_t version, SerializationType kind, CQuotaQuestion* question,
                                int32_t agent)
{
    if (archive.IsLoading())
        ResetCaches();
    QuotaArchive(archive, version, kind, agent).TransferQuestion(*question);
}

// A given line is transferred in place and the result is null. A null line requires a loading
// archive: the result then owns the new line, and the reference is set to point at it without
// owning it.
std::unique_ptr<CQuotaResponse> CQuota::Serialize_Response(CArchive& archive, int16_t version, SerializationType kind,
                                                           CQuotaResponse*& line, int32_t agent)
{
    QuotaArchive records(archive, version, kind, agent);
    if (archive.IsLoading())
        ResetCaches();
    if (line) {
        records.TransferLine(*line);
        return nullptr;
    }
    std::unique_ptr<CQuotaResponse> loaded = records.LoadLine();
    line = loaded.get();
    return loaded;
}

bool CQuota::SerializeClient(CByteArray& blob) const
{
    return TransferSucceeds([&] {
        CMemFile file;
        CArchive archive(&file, CArchive::Mode::Store);
        // Without an agent, storing only reads the tree.
        QuotaArchive(archive, QuotaArchive::kVersion, SerializationType::Client, CQuotaConstants::kNoAgent)
            .TransferQuota(const_cast<CQuota&>(*this));
        // Closed before the bytes are taken, so that they are copied from a finished file.
        archive.Close();

        CZipWriter zip;
        const CByteArray bytes(file.GetBytes().begin(), file.GetBytes().end());
        // A failed add and a failed finish both end as an empty optional, which leads to the one
        // exception below. The caller's blob is assigned last and stays unchanged on such a
        // failure.
        std::optional<CByteArray> packed = zip.AddBytes(kClientEntryName, bytes) ? zip.Finish() : std::nullopt;
        if (!packed)
            throw CFileException(CFileException::Cause::Generic);
        blob = std::move(*packed);
    });
}

bool CQuota::DeSerializeClient(const CByteArray& blob)
{
    return TransferSucceeds([&] {
        const std::unique_ptr<CZipReader> zip = CZipReader::OpenMemory(blob);
        // The entry is taken by position, not by name. A blob that cannot be opened or unpacked
        // throws before TransferQuota starts, so the quota still has its questions; a failure
        // during the transfer comes after they were removed.
        const std::optional<CByteArray> bytes = zip ? zip->Unzip(0) : std::nullopt;
        if (!bytes)
            throw CFileException(CFileException::Cause::InvalidFile);
        CMemFile file(std::string(bytes->begin(), bytes->end()));
        CArchive archive(&file, CArchive::Mode::Load);
        QuotaArchive(archive, QuotaArchive::kVersion, SerializationType::Client, CQuotaConstants::kNoAgent)
            .TransferQuota(*this);
    });
}

}  // namespace velto
