/*
 * Supplies the shared behaviour of the portal's records: reading flags, and building layouts and
 * adding rows for tables of properties and of list items. The tables differ in name and owner
 * column, so the derived classes pass these in and inherit the rest.
 */
#include "storage/portal/portal_record.h"

namespace velto {

void CPortalRecord::ReadData(bool write)
{
    // Must run before the base class reads the row. If one row holds true and the next holds NULL,
    // the second would otherwise still show true.
    if (!write) {
        // The exchange leaves a member alone for NULL, which would be the previous row's flag.
        for (const TableColumn& column : GetLayout().GetColumns()) {
            if (column.type == ColumnType::Boolean)
                *std::get<bool*>(column.memberOf(*this)) = false;
        }
    }
    CTableRecord::ReadData(write);
}

// With an owner column the table is looked up by survey and owner together, without one by the
// survey alone. In that case `m_ownerId` is not bound to any column, and the owner id given to Add
// is not stored.
TableLayout CPropertyRecord::MakeLayout(const CString& table, std::u16string_view ownerColumn)
{
    const Column<CPropertyRecord> survey{u"SurveyId", &CPropertyRecord::m_surveyId, ColumnType::Long};
    const Column<CPropertyRecord> owner{ownerColumn, &CPropertyRecord::m_ownerId, ColumnType::Long};
    const Column<CPropertyRecord> name{u"Name", &CPropertyRecord::m_name, ColumnType::Memo};
    const Column<CPropertyRecord> value{u"Value", &CPropertyRecord::m_value, ColumnType::Memo};
    if (ownerColumn.empty())
        return TableLayout(table, {survey, name, value}, {OwnerIndex({u"SurveyId"})});
    return TableLayout(table, {survey, owner, name, value}, {OwnerIndex({u"SurveyId", ownerColumn})});
}

void CPropertyRecord::Add(int32_t surveyId, int32_t ownerId, const CString& name, const CString& value)
{
    // Begins the new row, so the members are set after it and before ADOUpdate stores them.
    ADOAddNew();
    m_surveyId = surveyId;
    m_ownerId = ownerId;
    m_name = name;
    m_value = value;
    ADOUpdate();
}

// Follows the same rule for an empty owner column as the properties do.
TableLayout CListItemRecord::MakeLayout(const CString& table, std::u16string_view ownerColumn,
                                        std::u16string_view itemColumn)
{
    const Column<CListItemRecord> survey{u"SurveyId", &CListItemRecord::m_surveyId, ColumnType::Long};
    const Column<CListItemRecord> owner{ownerColumn, &CListItemRecord::m_ownerId, ColumnType::Long};
    const Column<CListItemRecord> item{itemColumn, &CListItemRecord::m_itemId, ColumnType::Long};
    if (ownerColumn.empty())
        return TableLayout(table, {survey, item}, {OwnerIndex({u"SurveyId"})});
    return TableLayout(table, {survey, owner, item}, {OwnerIndex({u"SurveyId", ownerColumn})});
}

void CListItemRecord::Add(int32_t surveyId, int32_t ownerId, int32_t itemId)
{
    ADOAddNew();
    m_surveyId = surveyId;
    m_ownerId = ownerId;
    m_itemId = itemId;
    ADOUpdate();
}

}  // namespace velto
