/*
 * Looks after the binary QuotaCategory column: widens it to a number of categories, empties it,
 * and appends bytes that an SQL expression gives. The public methods run as writing attempts on
 * the main response table. WidenQuotaCategories and EmptyQuotaCategories take the table's name
 * instead, so that the single-table store can use them on its interview table.
 */
#include "platform/database/sql_dialect.h"
#include "storage/answer_fields.h"
#include "storage/db_structure_ado.h"

namespace velto {
namespace {

constexpr std::u16string_view kColumn = u"QuotaCategory";

}  // namespace

bool CDBStructureAdo::WidenQuotaCategories(const CString& table, int categories)
{
    const int32_t width = Connection().GetDialect().ReadColumnLength(Connection(), table, kColumn);
    if (width == 0)
        return false;
    if (width >= categories)
        return true;
    // The size is a power of two, held to 800: 300 categories give 512, while 900 give 800, which
    // is too narrow and fails below.
    const int newWidth = CalculateNewQuotaCategoryFieldSize(categories);
    if (newWidth < categories)
        return false;
    CADOCatalog(m_connection).GetTable(table).ResizeBinaryColumn(kColumn, newWidth, false);
    return true;
}

void CDBStructureAdo::EmptyQuotaCategories(const CString& table)
{
    // NULL is named on its own because DATALENGTH of NULL is NULL, which the comparison would not
    // select. Rows that are already empty are not written again.
    Connection().Execute(Formatted(u"SET NOCOUNT ON;\nUPDATE [%s] SET QuotaCategory=0x WHERE QuotaCategory IS NULL OR "
                                   u"DATALENGTH(QuotaCategory)<>0;\nSET NOCOUNT OFF;",
                                   table));
}

bool CDBStructureAdo::CheckAndUpdateQuotaCategoryFieldSize(int categories)
{
    return AttemptWriting({u"CDBStructureAdo::CheckAndUpdateQuotaCategoryFieldSize"},
                          [&] { return WidenQuotaCategories(GetResponseTableName(kMainTable), categories); });
}

bool CDBStructureAdo::ResetQuotaCategories()
{
    return AttemptWriting({u"CDBStructureAdo::ResetQuotaCategories"},
                          [&] { EmptyQuotaCategories(GetResponseTableName(kMainTable)); });
}

bool CDBStructureAdo::UpdateQuotaCategories(int32_t /*questionId*/, int16_t table, const CString& preamble,
                                            const CString& expression)
{
    return AttemptWriting({u"CDBStructureAdo::UpdateQuotaCategories"}, [&] {
        // Answers that lie in the main table itself need no join, so the joined name is then
        // empty.
        Connection().GetDialect().AppendBytes(
            Connection(), {.table = GetResponseTableName(kMainTable),
                           .column = kColumn,
                           .joinedTable = table == kMainTable ? CString() : GetResponseTableName(table),
                           .joinCondition = u"A.Cle1=B.Cle1",
                           .preamble = m_surveyId >= 1 ? preamble : CString(),
                           .expression = expression});
    });
}

}  // namespace velto
