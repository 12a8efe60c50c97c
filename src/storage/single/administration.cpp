/*
 * Manages the interviews of the single-table store, which keeps a row for the interview in one
 * table and its answers in another, both under the interview key. Methods that change one existing
 * interview first refuse a key that was taken back, within the same writing attempt. The listing
 * methods hand ListInterviews pairs of a list and a column. Quota categories lie in the interview
 * table and are computed from the data table.
 */
#include "platform/database/sql_dialect.h"
#include "questionnaire/questionnaire.h"
#include "storage/interview_lists.h"
#include "storage/single/db_structure_single.h"

namespace velto {
namespace {

/// "%s" becomes the table's name and "%%" a percent sign.
CString WithTableName(std::u16string_view format, const CString& table)
{
    CString expression;
    while (!format.empty()) {
        const bool isTable = format.starts_with(u"%s");
        if (isTable)
            expression += table;
        else
            expression += format.front();
        // Both two-character marks are skipped whole, anything else by one character. "%%s"
        // therefore gives "%s" as text: the first step takes both percent signs, and the "s" left
        // over is an ordinary character.
        format.remove_prefix(isTable || format.starts_with(u"%%") ? 2 : 1);
    }
    return expression;
}

// Survey ids start at 1. It throws instead of returning a flag, so that the attempt around it ends
// before any statement is sent.
void RequireSurvey(int32_t surveyId)
{
    if (surveyId < 1)
        throw CDatabaseError(CDatabaseError::Code::Failed, u"The store has no survey id.");
}

}  // namespace

bool CDBStructureSingle::WriteSeed(const CQuestionnaire& /*questionnaire*/, int32_t seed, int32_t& key)
{
    return ReserveInterview({u"CDBStructureSingle::WriteSeed"}, key, [&] {
        CVeltoRecordsetADO row;
        // The new row can still be filled at this point, so the start time is set before ADOUpdate
        // saves it. The key goes back to ReserveInterview.
        const int32_t added = AddNewRecord(row, seed);
        row.SetFieldValue(u"StartInterview", COleDateTime::GetCurrentTime());
        row.ADOUpdate();
        return added;
    });
}

bool CDBStructureSingle::WriteResult(const CQuestionnaire& questionnaire, int32_t key, int result, int subResult,
                                     int callCount)
{
    // For a questionnaire of an earlier version nothing is written, and the call counts as a
    // success.
    if (questionnaire.GetVersion() < static_cast<int>(FieldGroup::V502))
        return true;
    return AttemptWriting({u"CDBStructureSingle::WriteResult"}, [&] {
        // Comes before the update, so that a key that was taken back changes no row.
        RefuseTakenBackKey(key);
        UpdateResult(GetInterviewTableName(), GetInterviewKey(), key, result, subResult, callCount);
    });
}

bool CDBStructureSingle::SetInterviewCompleted(int32_t key, bool completed)
{
    return AttemptWriting({u"CDBStructureSingle::SetInterviewCompleted"}, [&] {
        RefuseTakenBackKey(key);
        UpdateCompleted(GetInterviewTableName(), GetInterviewKey(), key, completed);
    });
}

bool CDBStructureSingle::DeleteInterview(int32_t key, const CQuestionnaire& /*questionnaire*/)
{
    return AttemptWriting({u"CDBStructureSingle::DeleteInterview"}, [&] {
        RefuseTakenBackKey(key);
        // The answers go first and the interview's row last, so that at no step do answers remain
        // without their interview.
        for (const CString& table : {GetDataTableName(), GetInterviewTableName()})
            Connection().Execute(Formatted(u"DELETE FROM %s WHERE (%s=%ld)", table, GetInterviewKey(), key));
    });
}

bool CDBStructureSingle::DeleteAllInterviews(const CQuestionnaire& /*questionnaire*/)
{
    return AttemptWriting({u"CDBStructureSingle::DeleteAllInterviews"}, [&] {
        // There is no condition here: both tables lose all their rows, in the same order as for a
        // single interview.
        for (const CString& table : {GetDataTableName(), GetInterviewTableName()})
            Connection().Execute(Formatted(u"DELETE FROM %s ", table));
    });
}

bool CDBStructureSingle::RunQueryAndReturnFirstField(const CString& sql, std::vector<int32_t>& values)
{
    return Attempt({u"CDBStructureSingle::RunQueryAndReturnFirstField"}, [&] { AppendFirstFields(sql, values); });
}

bool CDBStructureSingle::GetInterviewIds(std::vector<int32_t>& keys, std::vector<int32_t>& callIds,
                                         std::vector<int32_t>& interviewerCodes, std::vector<bool>& completed)
{
    // Each Into ties a list of the caller to the column that fills it, so the two must match in
    // type and meaning.
    return ListInterviews(*this, u"CDBStructureSingle::GetInterviewIds", GetInterviewTableName(),
                          Into(keys, GetInterviewKey()), Into(callIds, u"CallId"), Into(interviewerCodes, u"AgentID"),
                          Into(completed, u"Completed"));
}

bool CDBStructureSingle::GetInterviewDetails(std::vector<int32_t>& keys, std::vector<int32_t>& callIds,
                                             std::vector<int32_t>& interviewerCodes, std::vector<bool>& completed,
                                             std::vector<COleDateTime>& starts, std::vector<COleDateTime>& ends)
{
    return ListInterviews(*this, u"CDBStructureSingle::GetInterviewDetails", GetInterviewTableName(),
                          Into(keys, GetInterviewKey()), Into(callIds, u"CallId"), Into(interviewerCodes, u"AgentId"),
                          Into(completed, u"Completed"), Into(starts, u"StartInterview"), Into(ends, u"EndInterview"));
}

bool CDBStructureSingle::GetInterviewGuids(std::vector<int32_t>& keys, std::vector<bool>& completed,
                                           std::vector<COleDateTime>& starts, std::vector<COleDateTime>& ends,
                                           std::vector<CString>& guids)
{
    return ListInterviews(*this, u"CDBStructureSingle::GetInterviewGuids", GetInterviewTableName(),
                          Into(keys, GetInterviewKey()), Into(completed, u"Completed"), Into(starts, u"StartInterview"),
                          Into(ends, u"EndInterview"), Into(guids, u"Guid"));
}

bool CDBStructureSingle::CheckAndUpdateQuotaCategoryFieldSize(int categories)
{
    // The column lies in the interview table here, where the general ADO store has it in the main
    // response table.
    return AttemptWriting({u"CDBStructureSingle::CheckAndUpdateQuotaCategoryFieldSize"},
                          [&] { return WidenQuotaCategories(GetInterviewTableName(), categories); });
}

bool CDBStructureSingle::ResetQuotaCategories()
{
    return AttemptWriting({u"CDBStructureSingle::ResetQuotaCategories"}, [&] {
        // Checked before the statement is built, so that nothing is emptied for a store without a
        // survey.
        RequireSurvey(m_surveyId);
        EmptyQuotaCategories(GetInterviewTableName());
    });
}

// The table number is not needed: the answers to a question are found in the one data table by the
// question's id.
bool CDBStructureSingle::UpdateQuotaCategories(int32_t questionId, int16_t /*table*/, const CString& preamble,
                                               const CString& expression)
{
    return AttemptWriting({u"CDBStructureSingle::UpdateQuotaCategories"}, [&] {
        RequireSurvey(m_surveyId);
        // The interview table is the one that is changed, and the data table is joined to it. For
        // question 12 the condition ends in B.QuestionID=12, which keeps the answers to other
        // questions out.
        const ByteAppend update{
            .table = GetInterviewTableName(),
            .column = u"QuotaCategory",
            .joinedTable = GetDataTableName(),
            .joinCondition = Formatted(u"A.InterviewID=B.InterviewID AND B.QuestionID=%ld", questionId),
            .preamble = preamble,
            .expression = WithTableName(expression, GetDataTableName())};
        Connection().GetDialect().AppendBytes(Connection(), update);
    });
}

}  // namespace velto
