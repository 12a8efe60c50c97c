#include "platform/database/sql_lexer.h"
#include "questionnaire/questionnaire.h"
#include "storage/answer_fields.h"
#include "storage/db_structure_ado.h"
#include "storage/main_table.h"

namespace velto {
namespace {

using Store = CDBStructureAdo;

/// A list that takes one column of the main table.
template <class Item>
struct ListedColumn {
    CString name;
    std::vector<Item>& items;
};

void Append(const CRowset& rows, const ListedColumn<int32_t>& column)
{
    column.items.push_back(Store::GetFieldValueAsLong(rows, column.name));
}

void Append(const CRowset& rows, const ListedColumn<bool>& column)
{
    column.items.push_back(Store::GetFieldValueAsBool(rows, column.name));
}

void Append(const CRowset& rows, const ListedColumn<COleDateTime>& column)
{
    column.items.push_back(StoredDate(rows.GetValue(column.name)));
}

void Append(const CRowset& rows, const ListedColumn<CString>& column)
{
    column.items.push_back(Store::GetFieldValueAsString(rows, column.name));
}

template <class Item>
ListedColumn<Item> Into(std::vector<Item>& items, CString name)
{
    return {std::move(name), items};
}

template <class... Items>
bool ListInterviews(Store& store, std::u16string_view operation, const ListedColumn<Items>&... columns)
{
    (columns.items.clear(), ...);
    return store.Attempt({operation}, [&] {
        const RowQuery query = {SqlNames({columns.name...}), SqlName(store.GetResponseTableName(kMainTable)), {}, {}};
        for (CRowset rows(store.GetConnection(), query, LockType::ReadOnly); !rows.IsEOF(); rows.MoveNext())
            (Append(rows, columns), ...);
    });
}

}  // namespace

bool CDBStructureAdo::GetInterviewIds(std::vector<int32_t>& keys, std::vector<int32_t>& callIds,
                                      std::vector<int32_t>& interviewerCodes, std::vector<bool>& completed)
{
    return ListInterviews(*this, u"CDBStructureAdo::GetInterviewIds", Into(keys, GetKeyName(1)),
                          Into(callIds, u"CallId"), Into(interviewerCodes, u"CodeEnqueteur"),
                          Into(completed, u"Completed"));
}

bool CDBStructureAdo::GetInterviewDetails(std::vector<int32_t>& keys, std::vector<int32_t>& callIds,
                                          std::vector<int32_t>& interviewerCodes, std::vector<bool>& completed,
                                          std::vector<COleDateTime>& starts, std::vector<COleDateTime>& ends)
{
    return ListInterviews(*this, u"CDBStructureAdo::GetInterviewDetails", Into(keys, GetKeyName(1)),
                          Into(callIds, u"CallId"), Into(interviewerCodes, u"CodeEnqueteur"),
                          Into(completed, u"Completed"), Into(starts, u"DebutInterview"), Into(ends, u"FinInterview"));
}

bool CDBStructureAdo::GetInterviewGuids(std::vector<int32_t>& keys, std::vector<bool>& completed,
                                        std::vector<COleDateTime>& starts, std::vector<COleDateTime>& ends,
                                        std::vector<CString>& guids)
{
    return ListInterviews(*this, u"CDBStructureAdo::GetInterviewGuids", Into(keys, GetKeyName(1)),
                          Into(completed, u"Completed"), Into(starts, u"DebutInterview"), Into(ends, u"FinInterview"),
                          Into(guids, u"Guid"));
}

bool CDBStructureAdo::DeleteInterview(int32_t key, const CQuestionnaire& questionnaire)
{
    return AttemptWriting({u"CDBStructureAdo::DeleteInterview"}, [&] {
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

bool CDBStructureAdo::SetInterviewCompleted(int32_t key, bool completed)
{
    return Attempt({u"CDBStructureAdo::SetInterviewCompleted"}, [&] {
        Connection().Execute(Formatted(u"UPDATE [%s] SET Completed=%d WHERE [%s]=%ld", GetResponseTableName(kMainTable),
                                       completed ? 1 : 0, GetKeyName(1), key));
    });
}

bool CDBStructureAdo::WriteResult(const CQuestionnaire& questionnaire, int32_t key, int result, int subResult,
                                  int callCount)
{
    if (questionnaire.GetVersion() < static_cast<int>(FieldGroup::V502))
        return true;
    return Attempt({u"CDBStructureAdo::WriteResult"}, [&] {
        Connection().Execute(Formatted(u"UPDATE [%s] SET LastResult=%d,LastSubResult=%d,CallCount=%d WHERE [%s]=%ld",
                                       GetResponseTableName(kMainTable), result, subResult, callCount, GetKeyName(1),
                                       key));
    });
}

}  // namespace velto
