#include "questionnaire/questionnaire.h"
#include "storage/answer_fields.h"
#include "storage/db_structure_ado.h"
#include "storage/interview_lists.h"

namespace velto {

bool CDBStructureAdo::GetInterviewIds(std::vector<int32_t>& keys, std::vector<int32_t>& callIds,
                                      std::vector<int32_t>& interviewerCodes, std::vector<bool>& completed)
{
    return ListInterviews(*this, u"CDBStructureAdo::GetInterviewIds", GetResponseTableName(kMainTable),
                          Into(keys, GetKeyName(1)), Into(callIds, u"CallId"), Into(interviewerCodes, u"CodeEnqueteur"),
                          Into(completed, u"Completed"));
}

bool CDBStructureAdo::GetInterviewDetails(std::vector<int32_t>& keys, std::vector<int32_t>& callIds,
                                          std::vector<int32_t>& interviewerCodes, std::vector<bool>& completed,
                                          std::vector<COleDateTime>& starts, std::vector<COleDateTime>& ends)
{
    return ListInterviews(*this, u"CDBStructureAdo::GetInterviewDetails", GetResponseTableName(kMainTable),
                          Into(keys, GetKeyName(1)), Into(callIds, u"CallId"), Into(interviewerCodes, u"CodeEnqueteur"),
                          Into(completed, u"Completed"), Into(starts, u"DebutInterview"), Into(ends, u"FinInterview"));
}

bool CDBStructureAdo::GetInterviewGuids(std::vector<int32_t>& keys, std::vector<bool>& completed,
                                        std::vector<COleDateTime>& starts, std::vector<COleDateTime>& ends,
                                        std::vector<CString>& guids)
{
    return ListInterviews(*this, u"CDBStructureAdo::GetInterviewGuids", GetResponseTableName(kMainTable),
                          Into(keys, GetKeyName(1)), Into(completed, u"Completed"), Into(starts, u"DebutInterview"),
                          Into(ends, u"FinInterview"), Into(guids, u"Guid"));
}

bool CDBStructureAdo::DeleteInterview(int32_t key, const CQuestionnaire& questionnaire)
{
    return AttemptWriting({u"CDBStructureAdo::DeleteInterview"}, [&] {
        RefuseTakenBackKey(key);
        const int count = ResponseTableCountOf(questionnaire);
        for (int table = kMainTable; table <= count; ++table) {
            Connection().Execute(
                Formatted(u"DELETE FROM [%s] WHERE (%s=%ld)", GetResponseTableName(table), GetKeyName(1), key));
        }
        return count > 0;
    });
}

bool CDBStructureAdo::DeleteAllInterviews(const CQuestionnaire& questionnaire)
{
    return AttemptWriting({u"CDBStructureAdo::DeleteAllInterviews"}, [&] {
        const int count = ResponseTableCountOf(questionnaire);
        for (int table = kMainTable; table <= count; ++table)
            Connection().Execute(Formatted(u"DELETE FROM [%s]", GetResponseTableName(table)));
    });
}

void CDBStructureAdo::UpdateCompleted(const CString& table, const CString& keyName, int32_t key, bool completed)
{
    Connection().Execute(
        Formatted(u"UPDATE [%s] SET Completed=%d WHERE [%s]=%ld", table, completed ? 1 : 0, keyName, key));
}

bool CDBStructureAdo::SetInterviewCompleted(int32_t key, bool completed)
{
    return AttemptWriting({u"CDBStructureAdo::SetInterviewCompleted"}, [&] {
        RefuseTakenBackKey(key);
        UpdateCompleted(GetResponseTableName(kMainTable), GetKeyName(1), key, completed);
    });
}

void CDBStructureAdo::UpdateResult(const CString& table, const CString& keyName, int32_t key, int result, int subResult,
                                   int callCount)
{
    Connection().Execute(Formatted(u"UPDATE [%s] SET LastResult=%d,LastSubResult=%d,CallCount=%d WHERE [%s]=%ld", table,
                                   result, subResult, callCount, keyName, key));
}

bool CDBStructureAdo::WriteResult(const CQuestionnaire& questionnaire, int32_t key, int result, int subResult,
                                  int callCount)
{
    if (questionnaire.GetVersion() < static_cast<int>(FieldGroup::V502))
        return true;
    return AttemptWriting({u"CDBStructureAdo::WriteResult"}, [&] {
        RefuseTakenBackKey(key);
        UpdateResult(GetResponseTableName(kMainTable), GetKeyName(1), key, result, subResult, callCount);
    });
}

}  // namespace velto
