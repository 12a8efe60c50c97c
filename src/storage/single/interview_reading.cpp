/*
 * Reads one stored interview into a CMasqueSaisie. The interview's row comes first, through column
 * lists that shrink until the table can serve them; its fields then go through the setters of
 * InterviewFields, the encrypted address is opened, and the answers and the last position follow.
 * Values that stay closed for want of a key are gathered on the way and recorded in the object,
 * where the writing code looks for them before it replaces anything.
 */
#include "interview/masque_saisie.h"
#include "platform/database/sql_dialect.h"
#include "questionnaire/questionnaire.h"
#include "storage/single/answer_reader.h"
#include "storage/single/db_structure_single.h"
#include "storage/single/interview_fields.h"

namespace velto {
namespace {

/// The column lists that a read tries, from the newest down, until the table has them all.
enum class ColumnLevel { LocalTimes = 1, UtcTimes, Quota, Position, Fraud };

// Each level adds to the one before, so Fraud also asks for the columns of Quota and Position. One
// column that the table lacks makes the whole SELECT fail, which is what ReadRow uses to step
// down.
CString ColumnsOf(ColumnLevel level)
{
    CString columns = u"Seed,AgentId,CallId,IPAddressEncrypted,Completed,";
    columns += level == ColumnLevel::LocalTimes
                   ? u"StartInterview,EndInterview,"
                   : u"StartInterviewUTC,StartInterviewUTCOffset,EndInterviewUTC,EndInterviewUTCOffset,";
    columns += u"LanguageId,Quotas,QuotasToDo,KeyStrokeCount,ErrorsOnVerifyCount,Guid,LastResult,LastSubResult,"
               u"CallCount,Revision,WebIdentity,Resolution,Capabilities,Broker,BrokerPanelId,Longitude,Latitude,"
               u"PanelId,ListId";
    if (level >= ColumnLevel::Quota)
        columns += u",QuotaCategory,Quota";
    if (level >= ColumnLevel::Position)
        columns += u",LastSeenQuestion,DeviceId";
    if (level >= ColumnLevel::Fraud)
        columns += u",ClickCount,Speed,Duration,FraudInformation,ExternalCalls";
    return columns;
}

bool Has(int version, FieldGroup group)
{
    return version >= static_cast<int>(group);
}

// Starts at the highest level that the questionnaire's version allows and goes down one level at
// each database error. An interview that does not exist is no error: the row set simply comes back
// empty.
CRowset ReadRow(CADOConnection& connection, const CString& from, int version)
{
    ColumnLevel level = CQuestionnaire::IsCompatible506(version) ? ColumnLevel::Fraud : ColumnLevel::Position;
    // Overrides the choice above, so a version before V504 tries at most two lists: UtcTimes, then
    // LocalTimes.
    if (!Has(version, FieldGroup::V504))
        level = ColumnLevel::UtcTimes;
    for (;; level = static_cast<ColumnLevel>(static_cast<int>(level) - 1)) {
        try {
            return CRowset(connection.Execute(connection.GetDialect().SelectFirst(ColumnsOf(level), from)));
        } catch (const CDatabaseError&) {
            // The lowest level ends the loop by passing the error on. An error with another cause,
            // such as a lost connection, therefore also surfaces here, after the remaining levels
            // have been tried.
            if (level == ColumnLevel::LocalTimes)
                throw;
        }
    }
}

/// A field that the version asks for and the row lacks is an error, but for the times and the device.
bool IsRead(const MainField& field, const CRowset& row, int version)
{
    // The prefixes also cover the UTC times and their offsets. A row read at the LocalTimes level
    // has StartInterview but no StartInterviewUTC, and whichever is there gets read.
    const bool isTime = field.name.starts_with(u"StartInterview") || field.name.starts_with(u"EndInterview");
    if (isTime || field.name == u"DeviceId")
        return row.FindField(field.name) >= 0;
    // The same test as in ReadRow, which asks for the Fraud columns only when it holds.
    if (field.group == FieldGroup::V506)
        return CQuestionnaire::IsCompatible506(version);
    // Fields of group V503 are already read when the version is V502.
    return Has(version, field.group == FieldGroup::V503 ? FieldGroup::V502 : field.group);
}

void ReadBackground(const CRowset& row, const AnswerKeys& keys, int32_t key, CMasqueSaisie& interview,
                    CMasqueSaisie::ValuesUnreadForWantOfKey& unread)
{
    for (const MainField& field : InterviewFields()) {
        if (field.set && IsRead(field, row, interview.GetQuestionnaire()->GetVersion()))
            field.set(interview, row.GetValue(field.name));
    }
    if (const CByteArray& bytes = row.GetValue(kEncryptedAddressField).GetBytes(); !bytes.empty()) {
        // Opened under the anonymity key. No result means that the store lacks this key; the flag
        // then keeps a later write from mistaking the empty address for the stored one.
        if (const auto address = keys.Open(bytes, true, key, u"an IP address"))
            interview.SetIPAddress(std::holds_alternative<CString>(*address) ? std::get<CString>(*address) : CString());
        else
            unread.address = true;
    }
}

}  // namespace

// Gives false before the object is touched when the interview does not exist. Otherwise the object
// is created anew, so whatever it held gives way to the stored interview.
bool CDBStructureSingle::ReadMasque(CMasqueSaisie& interview, int32_t key, bool createFlag)
{
    return Attempt({u"CDBStructureVirtual::ReadMasque"}, [&] {
        RefuseTakenBackKey(key);
        const CQuestionnaire& questionnaire = *interview.GetQuestionnaire();
        const CString from = Formatted(u"%s WHERE [%s]=%ld", GetInterviewTableName(), GetInterviewKey(), key);
        const CRowset row = ReadRow(Connection(), from, questionnaire.GetVersion());
        if (row.IsEOF())
            return false;
        const int32_t seed = GetFieldValueAsLong(row, u"Seed");
        if (interview.IsCreated())
            interview.CreateNew(seed, key, createFlag);
        else
            interview.Creer(seed, key, createFlag);
        interview.SetExecQuery(false);
        // Until the read has ended, the object made anew holds none of the stored values: a read that fails from here
        // on, on a key that does not open a value say, leaves it marked so, and no write puts it over the interview.
        interview.SetValuesUnreadForWantOfKey({.interview = key, .whole = true});
        CMasqueSaisie::ValuesUnreadForWantOfKey unread{.interview = key};
        ReadBackground(row, m_keys, key, interview, unread);

        // Worked out at the first read and kept, so later reads through this store use the same
        // number of loop columns.
        if (m_loopDepth < 0)
            m_loopDepth = GetNumberOfImbricatedLoops(questionnaire);
        ReadStoredAnswers(Connection(), GetDataTableName(), m_loopDepth, key, m_keys, interview, unread);
        // Replaces the mark set above only now that all answers are in. From here on, only the
        // values listed in `unread` stand in the way of a write.
        interview.SetValuesUnreadForWantOfKey(std::move(unread));
        // An older table may have been read without this column, hence the search for it before
        // its value is used.
        if (const int field = row.FindField(u"LastSeenQuestion");
            field >= 0 && !row.GetValue(field).GetText().IsEmpty())
            interview.SetCurrentPositionFromString(row.GetValue(field).GetText());
        return true;
    });
}

}  // namespace velto
