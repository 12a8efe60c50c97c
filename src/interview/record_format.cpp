#include "interview/record_format.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "foundation/archive_version.h"
#include "foundation/time_tools.h"
#include "model/semi_open.h"
#include "platform/archive_end.h"
#include "platform/date_archive.h"
#include "questionnaire/questionnaire.h"
#include "quota/quota.h"
#include "screens/screen_group.h"

namespace velto {
namespace {

/// The version of a record that does not begin with one. No record is written in an older layout.
constexpr int32_t kHeaderlessVersion = 402;
constexpr int32_t kWithPanelSurvey = 501;
constexpr int32_t kWithOutcome = 502;
/// From here on the times are UTC, too.
constexpr int32_t kWithWebFields = 503;
constexpr int32_t kWithQuota = 504;

/// Announces the quota block.
constexpr std::u16string_view kQuotaMarker = u"*";

/// Announces, after the last field, the entries whose values no committed page gave. Readers of the record stop at
/// its last field, so that older ones, and a peer, read the record as it always was. The block is written only for an
/// interview that has such an entry, so that every other record stays byte for byte what it was, and a record without
/// one, as older writers wrote them all, reads as it always did. What may follow a record without the block, the room
/// that a memory file makes for a record, is zeros.
constexpr int64_t kUncommittedTag = 0x5e0d'c0ff'ee41'a7b3;

}  // namespace

CMasqueSaisie::RecordFormat::RecordFormat(CMasqueSaisie& interview, CArchiveVersion& archive)
    : m_interview(interview), m_archive(archive)
{
    if (!interview.m_questionnaire)
        ThrowInvalidArgument();
}

bool CMasqueSaisie::RecordFormat::Has(int32_t firstVersion) const
{
    return m_archive.GetVersion() >= firstVersion;
}

bool CMasqueSaisie::RecordFormat::Is506() const
{
    return CQuestionnaire::IsCompatible506(m_archive.GetVersion());
}

// ---- Both directions ----

void CMasqueSaisie::RecordFormat::TransferSession()
{
    CMasqueSaisie& i = m_interview;
    m_archive.Transfer(i.m_completionPosition, i.m_completionRoutingId, i.m_agentId, i.m_panelId, i.m_languageId);
    // Stored files have the marker twice; the second one counts.
    m_archive.Transfer(m_quotaMarker, i.m_callId, i.m_charset, m_quotaMarker);
    m_archive.Transfer(i.m_keyStrokeCount, i.m_errorsOnVerifyCount, i.m_versionId);
    if (m_archive.IsLoading())
        i.m_created = true;
    i.m_keyInSession.Serialize(m_archive);
    m_archive.Transfer(i.m_listId);
}

void CMasqueSaisie::RecordFormat::TransferOutcome()
{
    CMasqueSaisie& i = m_interview;
    if (Has(kWithPanelSurvey))
        m_archive.Transfer(i.m_panelSurveyId);
    if (!Has(kWithOutcome))
        return;
    m_archive.Transfer(i.m_guid, i.m_mainInterviewCode);
    if (Is506())
        m_archive.Transfer(i.m_secondaryInterviewCode);
    else
        m_archive.TransferAs<int16_t>(i.m_secondaryInterviewCode);
    m_archive.Transfer(i.m_callCount, i.m_questionnaireRevision);
}

void CMasqueSaisie::RecordFormat::TransferWebFields()
{
    CMasqueSaisie& i = m_interview;
    if (m_archive.IsStoring()) {
        m_archive << i.IsMarkAsIncomplete();
    } else {
        i.m_completionState = ForcedCompletionState::None;
        if (m_archive.Read<bool>())
            i.m_completionState = ForcedCompletionState::Incomplete;
    }
    m_archive.Transfer(i.m_webIdentity, i.m_webResolution);
    if (m_archive.IsLoading())
        i.ParseWebResolution();
    m_archive.Transfer(i.m_webCapabilities, i.m_completed, i.m_broker, i.m_brokerPanelId, i.m_latitude, i.m_longitude,
                       i.m_startTimeOffset, i.m_endTimeOffset);
}

void CMasqueSaisie::RecordFormat::TransferCallsAndEffort()
{
    CMasqueSaisie& i = m_interview;
    if (m_archive.IsStoring()) {
        m_archive.WriteCount(i.m_externalCalls.size());
        for (const ExternalCall& call : i.m_externalCalls)
            m_archive << static_cast<int16_t>(call.kind) << call.input << call.output;
    } else {
        for (size_t left = m_archive.ReadCount(); left > 0; --left) {
            ExternalCall call;
            m_archive.TransferAs<int16_t>(call.kind);
            m_archive >> call.input >> call.output;
            call.input = WithoutCredentials(call.kind, std::move(call.input));
            i.m_externalCalls.push_back(std::move(call));
        }
    }
    i.m_fraud.Serialize(m_archive);
    m_archive.Transfer(i.m_clickCount, i.m_speed, i.m_duration, i.m_mode, i.m_completionState, i.m_revisionIncrement);
}

// ---- Writing ----

void CMasqueSaisie::RecordFormat::Write()
{
    const CQuota* quota = m_interview.m_quota.get();
    if (quota && (m_interview.IsStoreQuotasInDat() ||
                  quota->GetInterviewQuotaType() == CQuotaConstants::InterviewQuotaType::StoredWithInterview))
        m_quotaMarker = kQuotaMarker;

    WriteHead();
    WriteAnswers();
    TransferSession();
    m_archive << GetScreenGroupId();
    TransferOutcome();
    if (Has(kWithWebFields))
        TransferWebFields();
    if (Has(kWithQuota)) {
        WriteQuota();
        m_archive << m_interview.m_deviceId;
    }
    if (Is506())
        TransferCallsAndEffort();
    WriteUncommitted();
}

void CMasqueSaisie::RecordFormat::WriteUncommitted()
{
    std::vector<int32_t> positions;
    for (int position = 0; position < m_interview.GetNbreReponse(); ++position) {
        if (m_interview.GetReponse(position).IsFromUncommittedPage())
            positions.push_back(position);
    }
    if (positions.empty())
        return;
    m_archive << kUncommittedTag;
    m_archive.WriteCount(positions.size());
    for (const int32_t position : positions)
        m_archive << position;
}

void CMasqueSaisie::RecordFormat::WriteHead()
{
    const CMasqueSaisie& i = m_interview;
    m_archive.SetVersion(std::max(i.m_questionnaire->GetVersion(), kHeaderlessVersion));
    // A negative seed at the very start would be taken for a version.
    if (m_archive.GetVersion() > kHeaderlessVersion || i.m_seed < 0)
        m_archive << -m_archive.GetVersion();
    m_archive << i.m_seed << i.m_interviewId << i.m_position << i.m_errorLanguage << i.m_ipAddress;
    if (Has(kWithWebFields))
        m_archive << i.m_startTime << i.m_endTime;
    else
        m_archive << i.GetStartTime() << i.GetEndTime();
}

void CMasqueSaisie::RecordFormat::WriteAnswers()
{
    const CMasqueSaisie& i = m_interview;
    m_archive << i.GetNbreReponse();
    // Storing changes no entry, so the list need not be told of an edit.
    for (int position = 0; position < i.GetNbreReponse(); ++position)
        const_cast<CReponse&>(i.GetReponse(position)).Serialize(m_archive, *i.m_questionnaire);

    m_archive << i.m_lastSemiOpenCode << CountOf(i.m_semiOpens);
    for (const auto& semiOpen : i.m_semiOpens) {
        i.AttachQuestion(*semiOpen);
        semiOpen->Serialize(m_archive);
    }
}

int32_t CMasqueSaisie::RecordFormat::GetScreenGroupId() const
{
    const CQuestionnaire& questionnaire = *m_interview.m_questionnaire;
    const int group = m_interview.m_group;
    const bool known = group >= 0 && group < questionnaire.GetScreenGroupCount();
    return known ? questionnaire.GetScreenGroup(group).GetGroupID() : -1;
}

void CMasqueSaisie::RecordFormat::WriteQuota()
{
    if (m_quotaMarker != kQuotaMarker)
        return;
    CQuota& quota = *m_interview.m_quota;
    if (!quota.Serialize(m_archive, CQuota::SerializationType::Interview, CQuotaConstants::kNoAgent))
        m_archive.Throw(CArchiveException::Cause::Generic);
    quota.FillMissingInfo(*m_interview.m_questionnaire);
}

// ---- Reading ----

void CMasqueSaisie::RecordFormat::Read()
{
    m_interview.m_entries.Clear();
    m_interview.m_semiOpens.clear();
    m_interview.m_externalCalls.clear();

    ReadHead();
    ReadEntries();
    try {
        ReadTail();
    } catch (const CArchiveEndException& end) {
        // The record was cut inside its last fields, and the block of the values that no committed page gave, which
        // follows them, was cut off with them.
        m_interview.SetLastError(end);
        MarkEveryValueToAskAgain();
    }
}

void CMasqueSaisie::RecordFormat::ReadHead()
{
    CMasqueSaisie& i = m_interview;
    const auto first = m_archive.Read<int32_t>();
    if (first == std::numeric_limits<int32_t>::min())
        m_archive.Throw(CArchiveException::Cause::BadSchema);
    m_archive.SetVersion(first < 0 ? -first : kHeaderlessVersion);
    i.m_seed = first < 0 ? m_archive.Read<int32_t>() : first;
    m_archive >> i.m_interviewId >> i.m_position >> i.m_errorLanguage >> i.m_ipAddress >> i.m_startTime >> i.m_endTime;
}

void CMasqueSaisie::RecordFormat::ReadEntries()
{
    for (size_t left = m_archive.CheckCount(m_archive.Read<int32_t>()); left > 0; --left) {
        auto entry = std::make_unique<CReponse>();
        entry->Serialize(m_archive, *m_interview.m_questionnaire);
        m_interview.AddReponse(std::move(entry));
    }
    // The interview stands before its first entry, at one of them, or past the last one.
    const CEntryList& entries = m_interview.m_entries;
    if (m_interview.m_position < -1 || m_interview.m_position > entries.GetCount())
        m_archive.Throw(CArchiveException::Cause::BadIndex);
    for (int position = 0; position < entries.GetCount(); ++position) {
        if (const int linked = entries[position].GetLiaisonReponse(); linked != -1 && !entries.Contains(linked))
            m_archive.Throw(CArchiveException::Cause::BadIndex);
    }
}

void CMasqueSaisie::RecordFormat::ReadTail()
{
    ReadSemiOpens();
    TransferSession();
    ReadScreenGroup();
    TransferOutcome();
    const bool timesAreUtc = Has(kWithWebFields) && ReadUpToEnd([this] { TransferWebFields(); });
    // Behind an unreadable quota block the later fields cannot be found.
    const bool fieldsFollow = !Has(kWithQuota) || ReadQuota();
    bool whole = (timesAreUtc || !Has(kWithWebFields)) && fieldsFollow;
    if (fieldsFollow && Has(kWithQuota))
        whole = ReadUpToEnd([this] { m_archive >> m_interview.m_deviceId; }) && whole;
    DeriveMissingFields(!timesAreUtc);
    if (fieldsFollow && Is506())
        TransferCallsAndEffort();
    if (whole)
        ReadUncommitted();
    else if (m_cutShort || (!fieldsFollow && (timesAreUtc || !Has(kWithWebFields))))
        // The record was cut inside a field, or went on past a field or a quota block that cannot be read, and so
        // perhaps on to the block of the values that no committed page gave, which can no longer be found. A record
        // that simply ended before a field, as an older writer's does, had no such block.
        MarkEveryValueToAskAgain();
}

void CMasqueSaisie::RecordFormat::ReadUncommitted()
{
    CEntryList& entries = m_interview.m_entries;
    try {
        if (!FindUncommittedTag())
            return;
        int32_t previous = -1;
        for (size_t left = m_archive.ReadCount(sizeof(int32_t)); left > 0; --left) {
            const auto position = m_archive.Read<int32_t>();
            if (position <= previous || position >= entries.GetCount())
                m_archive.Throw(CArchiveException::Cause::BadIndex);
            entries.Edit(position).SetFromUncommittedPage(true);
            previous = position;
        }
    } catch (const CArchiveException&) {
        MarkEveryValueToAskAgain();
    }
}

void CMasqueSaisie::RecordFormat::MarkEveryValueToAskAgain()
{
    // The record may say that some values were given by no committed page, and not which: none of those that are to
    // be asked again is taken for an answer.
    CEntryList& entries = m_interview.m_entries;
    for (int position = 0; position < entries.GetCount(); ++position) {
        if (entries[position].GetTypeReponse() == EntryState::AskAgain)
            entries.Edit(position).SetFromUncommittedPage(true);
    }
}

bool CMasqueSaisie::RecordFormat::FindUncommittedTag()
{
    // Behind the last field there is nothing, the zeros of the room that a memory file makes for a record, or the
    // block. Anything else is a block that was cut or damaged, which cannot say which values it names.
    uint8_t bytes[sizeof kUncommittedTag] = {};
    const size_t read = m_archive.Read(bytes, sizeof bytes);
    if (read == sizeof bytes && std::memcmp(bytes, &kUncommittedTag, sizeof bytes) == 0)
        return true;
    for (size_t length = read; length > 0; length = m_archive.Read(bytes, sizeof bytes)) {
        if (std::any_of(bytes, bytes + length, [](uint8_t byte) { return byte != 0; }))
            m_archive.Throw(CArchiveException::Cause::BadSchema);
    }
    return false;
}

void CMasqueSaisie::RecordFormat::ReadSemiOpens()
{
    m_archive >> m_interview.m_lastSemiOpenCode;
    for (size_t left = m_archive.CheckCount(m_archive.Read<int32_t>()); left > 0; --left) {
        auto semiOpen = std::make_unique<CSemiOpen>();
        semiOpen->Serialize(m_archive);
        m_interview.AttachQuestion(*semiOpen);
        m_interview.m_semiOpens.push_back(std::move(semiOpen));
    }
}

void CMasqueSaisie::RecordFormat::ReadScreenGroup()
{
    const auto id = m_archive.Read<int32_t>();
    const CQuestionnaire& questionnaire = *m_interview.m_questionnaire;
    int group = 0;
    const bool usable =
        id != 0 && questionnaire.FindScreenGroupById(id, group) && !questionnaire.GetScreenGroup(group).IsDeleted();
    m_interview.m_group = usable ? group : 0;
}

bool CMasqueSaisie::RecordFormat::ReadQuota()
{
    m_interview.m_quota.reset();
    if (m_quotaMarker != kQuotaMarker)
        return true;
    auto quota = std::make_unique<CQuota>();
    if (!quota->Serialize(m_archive, CQuota::SerializationType::Interview, CQuotaConstants::kNoAgent)) {
        m_interview.m_lastError = u"The quota of the interview cannot be read.";
        return false;
    }
    m_interview.m_quota = std::move(quota);
    return true;
}

template <class Step>
bool CMasqueSaisie::RecordFormat::ReadUpToEnd(Step step)
{
    const bool atEnd = m_archive.GetBytesLeft() == 0;
    try {
        step();
        return true;
    } catch (const CArchiveException& error) {
        if (error.GetCause() != CArchiveException::Cause::EndOfFile)
            throw;
    }
    // What is left belongs to the value that was cut off, and must not be taken for later fields.
    for (char rest[256]; m_archive.Read(rest, sizeof rest) > 0;) {
    }
    m_cutShort = m_cutShort || !atEnd;
    return false;
}

void CMasqueSaisie::RecordFormat::DeriveMissingFields(bool timesAreLocal)
{
    CMasqueSaisie& i = m_interview;
    if (timesAreLocal) {
        const int offset = CTimeTools::GetCurrentUTCOffsetLocal();
        i.m_startTimeOffset = offset;
        i.m_endTimeOffset = offset;
        i.m_startTime = CTimeTools::DateTimeLocalToUTC_offset(i.m_startTime, offset);
        i.m_endTime = CTimeTools::DateTimeLocalToUTC_offset(i.m_endTime, offset);
    }
    i.m_currentUTCOffset = i.m_endTimeOffset;
    i.m_clickCount = 0;
    i.m_speed = 0;
    i.m_duration = 0;
    i.m_mode = InterviewMode::Web;
    i.m_revisionIncrement = 0;

    // The duration of an older record has always been counted without its last entry.
    if (!Is506()) {
        for (int position = 0; position < i.GetNbreReponse() - 1; ++position)
            i.m_duration += std::max(0.0, i.GetReponse(position).GetDuration());
    }
}

}  // namespace velto
