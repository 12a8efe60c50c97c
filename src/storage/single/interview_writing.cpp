/*
 * Stores an interview: its row in the interview table, then its answers in the data table, inside
 * one WriteWhole. The row is found or inserted first, because the answers are written under its
 * key. Before anything stored is replaced, RequireKeysOfStoredAnswers checks that nothing would be
 * lost that this store or the earlier read could not open. Then the background fields are updated,
 * the old answers deleted and the new ones inserted. The caller's key changes only at the very
 * end.
 */
#include "foundation/static_tools.h"
#include "interview/masque_saisie.h"
#include "model/question.h"
#include "platform/database/sql_dialect.h"
#include "questionnaire/questionnaire.h"
#include "storage/single/answer_writer.h"
#include "storage/single/db_structure_single.h"
#include "storage/single/interview_fields.h"

namespace velto {
namespace {

// The field has to have a getter; WriteFields sees to that.
void WriteField(CVeltoRecordset& row, const MainField& field, const CMasqueSaisie& interview)
{
    COleVariant value = field.get(interview);
    // A server would refuse the whole interview for a link parameter that is too long for its column.
    if (field.type == ColumnType::Text)
        value = FittedToColumn(value.GetText(), field.size);
    row.SetFieldValue(field.name, value);
}

template <class Selector>
void WriteFields(CVeltoRecordset& row, const CMasqueSaisie& interview, Selector isSelected)
{
    for (const MainField& field : InterviewFields()) {
        if (field.get && isSelected(field))
            WriteField(row, field, interview);
    }
}

/// Stops at the first column that an older table lacks.
template <class Selector>
void WriteNewerFields(CVeltoRecordset& row, const CMasqueSaisie& interview, Selector isSelected)
{
    // The error is dropped, and the fields set before it keep their new values. An older table
    // thus still gets the part of a group that it has columns for.
    CString ignored;
    AttemptOperation({}, ignored, [&] { WriteFields(row, interview, isSelected); });
}

auto InGroup(FieldGroup group)
{
    return [group](const MainField& field) { return field.group == group; };
}

// Without a questionnaire all answers of the interview go. With one, only those to its questions
// go, and rows of questions that it does not contain stay.
CString DeleteAnswers(const CString& dataTable, int32_t key, const CQuestionnaire* onlyOf)
{
    if (!onlyOf)
        return Formatted(u"DELETE FROM %s WHERE InterviewID=%ld", dataTable, key);
    CString ids;
    for (int i = 0; i < onlyOf->GetNbreQuestion(); ++i)
        AppendSqlItem(ids, Formatted(u"%ld", onlyOf->GetQuestion(i).GetCodeQuestion()));
    // For a questionnaire without questions the list becomes "in (NULL)", which is valid SQL and
    // matches no row, whereas "in ()" would be a syntax error.
    return Formatted(u"DELETE FROM %s WHERE (InterviewID=%ld) and QuestionID in (%s)", dataTable, key,
                     ids.IsEmpty() ? CString(u"NULL") : ids);
}

}  // namespace

void CDBStructureSingle::OpenInterviewRow(CVeltoRecordset& interviews, int32_t key) const
{
    auto& row = Opened(dynamic_cast<CVeltoRecordsetADO*>(&interviews));
    row.SetTableName(GetInterviewTableName());
    // The condition 1=0 opens the record set with no row in it, so IsEOF holds for an interview
    // that has no key yet.
    row.SetFilter(key > 0 ? Formatted(u"[%s]=%ld", GetInterviewKey(), key) : u"(1=0)");
    row.ADOOpen(m_connection);
}

// NewKey gets two steps to work with: one inserts a row that holds just the seed and gives its
// automatic number, the other deletes a row by its key. The record set is then opened on the new
// row, so the remaining fields are written as an update.
int32_t CDBStructureSingle::AddNewRecord(CVeltoRecordset& interviews, int32_t seed)
{
    const int32_t key = NewKey(
        [&] {
            return Connection().GetDialect().InsertAutoNumbered(Connection(), GetInterviewTableName(),
                                                                GetInterviewKey(), u"Seed", Formatted(u"%ld", seed));
        },
        [&](int32_t taken) {
            Connection().Execute(
                Formatted(u"DELETE FROM [%s] WHERE [%s]=%ld", GetInterviewTableName(), GetInterviewKey(), taken));
        });
    OpenInterviewRow(interviews, key);
    return key;
}

// Inserts the row under the caller's key instead of an automatic number. The result is false if
// the insertion fails or the row is not found afterwards.
bool CDBStructureSingle::AddNewRecordWithInterviewId(CVeltoRecordset& interviews, int32_t key, int32_t seed)
{
    return Attempt({u"CDBStructureSingle::AddNewRecordWithInterviewId"}, [&] {
        Connection().GetDialect().InsertWithKey(Connection(), GetInterviewTableName(), GetInterviewKey(), key, u"Seed",
                                                Formatted(u"%ld", seed));
        OpenInterviewRow(interviews, key);
        return !interviews.IsEOF();
    });
}

// Only sets fields in the record set, which has to stand on the interview's row; WriteMasque
// stores them with ADOUpdate.
bool CDBStructureSingle::WriteBackgroundData(CVeltoRecordset& interviews, int32_t interviewerCode, int32_t callId,
                                             bool completed, const CMasqueSaisie& interview)
{
    return Attempt({u"CDBStructureSingle::WriteBackgroundData"}, [&] {
        interviews.SetFieldValue(u"AgentId", interviewerCode);
        interviews.SetFieldValue(u"CallId", callId);
        interviews.SetFieldValue(u"Completed", int16_t{completed});
        // Without the key the address was not read either, so a stored one stays.
        const auto address = m_keys.Encrypt(interview.GetIPAddress(), true, AnswerKeys::IdTag::Int);
        // With a stored address and no encrypted one to replace it, the field is not touched. When
        // there is neither, it is set to empty bytes.
        if (address || interviews.GetFieldValue(kEncryptedAddressField).IsNullOrEmpty())
            interviews.SetFieldValue(kEncryptedAddressField, address.value_or(CByteArray()));
        // These columns are required: if the table lacks one, the error is not swallowed and the
        // write fails.
        WriteFields(interviews, interview, [](const MainField& field) { return field.group <= FieldGroup::V502; });

        // One call for each group, so that a column missing from one does not keep the next from
        // being written.
        WriteNewerFields(interviews, interview, InGroup(FieldGroup::V503));
        WriteNewerFields(interviews, interview, InGroup(FieldGroup::V504));
        // In a table without QuotaCategory, the writing of its group ends at that column and may
        // not get as far as Quota, which is therefore tried by itself.
        if (!interviews.FieldExists(u"QuotaCategory"))
            WriteNewerFields(interviews, interview, [](const MainField& field) { return field.name == u"Quota"; });
        WriteNewerFields(interviews, interview, InGroup(FieldGroup::V506));
    });
}

namespace {

CDatabaseError ReadWithoutTheKey(int32_t key, bool anonymous)
{
    return CDatabaseError(
        CDatabaseError::Code::Failed,
        Formatted(u"Interview %ld was read without the %s key, and a write of it would replace values "
                  u"under that key that the read could not open.",
                  key, KeyName(anonymous)));
}

}  // namespace

// Makes three checks and throws at the first that fails: that this store's keys open every
// encrypted answer of the interview, that the object does not lack values which its own read left
// closed, and that the stored address can be opened. It has to run before the row or the answers
// are changed.
void CDBStructureSingle::RequireKeysOfStoredAnswers(const CMasqueSaisie& interview, int32_t key) const
{
    // A NULL mark counts as 0, the data key. DATALENGTH leaves out rows whose EncryptedData is
    // NULL or empty, since they need no key.
    CRowset rows(Connection().Execute(
        Formatted(u"SELECT QuestionID,COALESCE(AnonymizationType,0),EncryptedData FROM [%s] WHERE InterviewID=%ld AND "
                  u"DATALENGTH(EncryptedData)>0",
                  GetDataTableName(), key)));
    for (; !rows.IsEOF(); rows.MoveNext()) {
        const bool anonymous = GetFieldValueLong(rows, 1, 0) != 0;
        if (!m_keys.Has(anonymous)) {
            throw CDatabaseError(
                CDatabaseError::Code::Failed,
                Formatted(u"Interview %ld has answers that need the %s key.", key, KeyName(anonymous)));
        }
        CByteArray bytes;
        CStaticTools::VariantToByteArray(rows.GetValue(2), bytes);
        // The opened value is not used. The call is there to throw when the key is present but
        // does not fit the bytes.
        m_keys.Open(bytes, anonymous, key, Formatted(u"an answer to question %ld", GetFieldValueLong(rows, 0, 0)));
    }
    // A value that the read of this object could not open read as no answer, so that writing the object back would put
    // nothing in its place, or an answer given without it in view, though this store holds the key. The question's
    // rows count in whatever form they are stored now, since a conversion may have taken them out of their key since
    // the read; and a new answer to the question does not make the stored one seen.
    const CMasqueSaisie::ValuesUnreadForWantOfKey& unread = interview.GetValuesUnreadForWantOfKey();
    // The record concerns the interview that was read. An object read from interview 5 and written
    // to interview 8 is not held back by it.
    const bool wasRead = unread.interview == key;
    if (wasRead && unread.whole) {
        throw CDatabaseError(CDatabaseError::Code::Failed,
                             Formatted(u"Interview %ld was not read whole, and a write of it would replace the values "
                                       u"that the failed read did not give.",
                                       key));
    }
    if (wasRead && !unread.questions.empty()) {
        CString ids;
        for (const auto& [question, anonymous] : unread.questions)
            AppendSqlItem(ids, Formatted(u"%ld", question));
        // One row is enough to refuse the write, and its question id tells which key to name in
        // the message.
        const CRowset stored(Connection().Execute(Connection().GetDialect().SelectFirst(
            u"QuestionID",
            Formatted(u"[%s] WHERE InterviewID=%ld AND QuestionID IN (%s)", GetDataTableName(), key, ids))));
        // The lookup finds its entry because the IN list was made from this same map.
        if (!stored.IsEOF())
            throw ReadWithoutTheKey(key, unread.questions.at(GetFieldValueLong(stored, 0, 0)));
    }
    // Without the anonymity key a stored address is kept as it is; with a wrong one it would be written over.
    const CRowset row(Connection().Execute(Connection().GetDialect().SelectFirst(
        kEncryptedAddressField, Formatted(u"[%s] WHERE [%s]=%ld", GetInterviewTableName(), GetInterviewKey(), key))));
    if (!row.IsEOF() && !row.GetValue(0).GetBytes().empty()) {
        m_keys.Open(row.GetValue(0).GetBytes(), true, key, u"an IP address");
        // Refuses only if the key has arrived since the read: the write would then encrypt the
        // object's empty address over the stored one. While the key is still missing,
        // WriteBackgroundData leaves the column alone.
        if (wasRead && unread.address && m_keys.Has(true))
            throw ReadWithoutTheKey(key, true);
    }
}

bool CDBStructureSingle::WriteMasque(const CQuestionnaire& questionnaire, CMasqueSaisie& interview, int32_t& key,
                                     int32_t callId, int32_t interviewerCode, bool completed, bool /*writeDurations*/,
                                     std::vector<std::unique_ptr<CSemiOpen>>& newSemiOpens, const CDWordArray* tables)
{
    return WriteWhole(interview, key, newSemiOpens, {u"CDBStructureSingle::WriteMasque"}, [&] {
        if (!SaveMasqueSemiOpen(interview, newSemiOpens))
            return false;
        CVeltoRecordsetADO row;
        OpenInterviewRow(row, key);
        // Also true for a key below 1, for which the record set was opened on no row.
        const bool isNew = row.IsEOF();
        // Kept apart from `key`, so that the caller's key is unchanged when a later step fails.
        int32_t rowKey = key;
        // Three cases. Key 0 inserts a row under a new number; key 42 with a stored row checks the
        // encryption keys before replacing it; key 42 without a row inserts one under 42.
        if (key < 1)
            rowKey = AddNewRecord(row, interview.GetSeed());
        else if (!isNew)
            RequireKeysOfStoredAnswers(interview, key);
        else if (!AddNewRecordWithInterviewId(row, key, interview.GetSeed()))
            return false;
        if (!WriteBackgroundData(row, interviewerCode, callId, completed, interview))
            return false;
        row.ADOUpdate();

        // A new row has no answers to remove. Of `tables` only its presence counts: when it is
        // given, the deletion is limited to the questions of the interview's own questionnaire.
        if (!isNew)
            Connection().Execute(
                DeleteAnswers(GetDataTableName(), key, tables ? interview.GetQuestionnaire() : nullptr));
        std::set<int32_t> invisibleRoutings;
        questionnaire.GetInvisibleRoutings(invisibleRoutings);
        // SQLite compiles a statement in the process, which costs more than the insert itself: there the rows go one
        // at a time with their values bound, through statements that it keeps compiled for the next interview. A
        // server takes each batch in one exchange.
        if (Connection().GetEngine() == DatabaseEngine::Sqlite) {
            for (const AnswerInsert& insert :
                 MakeAnswerInserts(GetDataTableName(), rowKey, interview, invisibleRoutings, m_keys)) {
                for (const Row& values : insert.rows)
                    Connection().Execute(insert.statement, values);
            }
        } else {
            for (const CString& batch :
                 MakeAnswerBatches(GetDataTableName(), rowKey, interview, invisibleRoutings, m_keys))
                Connection().Execute(batch);
        }
        key = rowKey;
        return true;
    });
}

// Writes through the other overload, then adds the semi-open answers created on the way to the
// questionnaire. A failed write leaves the questionnaire as it was.
bool CDBStructureSingle::WriteMasque(CQuestionnaire& questionnaire, CMasqueSaisie& interview, int32_t& key,
                                     int32_t callId, int32_t interviewerCode, bool completed, bool writeDurations,
                                     const CDWordArray* tables)
{
    std::vector<std::unique_ptr<CSemiOpen>> newSemiOpens;
    // std::as_const and the extra list argument select the overload that does the writing.
    const bool written = WriteMasque(std::as_const(questionnaire), interview, key, callId, interviewerCode, completed,
                                     writeDurations, newSemiOpens, tables);
    if (!written)
        return false;
    // Plain pointers for the call below; newSemiOpens goes on owning the objects until this method
    // returns.
    std::vector<CSemiOpen*> stored;
    for (const auto& semiOpen : newSemiOpens)
        stored.push_back(semiOpen.get());
    questionnaire.UpdateSemiOpenResponses(stored, MarkWork());
    return true;
}

}  // namespace velto
