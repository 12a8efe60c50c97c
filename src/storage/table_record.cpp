#include "storage/table_record.h"

#include <algorithm>

#include "platform/database/sql_lexer.h"

namespace velto {
namespace {

ColumnDefinition Definition(const Column<CTableRecord>& column, bool access)
{
    return StoreColumn(column.name, ToDataType(column.type, access), column.size, column.options.autoNumber, access);
}

/// Chooses the exchange for one column by the type of its member.
struct Exchange {
    CTableRecord& record;
    const Column<CTableRecord>& column;
    bool write;

    void operator()(int32_t CTableRecord::*member) const
    {
        if (column.options.autoNumber)
            record.ADO_Counter(write, column.name, record.*member);
        else if (column.type == ColumnType::Boolean)
            record.ADO_Bool(write, column.name, record.*member);
        else if (column.type == ColumnType::Integer)
            record.ADO_Int(write, column.name, record.*member);
        else
            record.ADO_Long(write, column.name, record.*member);
    }
    void operator()(bool CTableRecord::*member) const { record.ADO_Bool(write, column.name, record.*member); }
    void operator()(double CTableRecord::*member) const { record.ADO_Double(write, column.name, record.*member); }
    void operator()(CString CTableRecord::*member) const { record.ADO_Text(write, column.name, record.*member); }
    void operator()(CByteArray CTableRecord::*member) const { record.ADO_Binary(write, column.name, record.*member); }
    void operator()(COleDateTime CTableRecord::*member) const { record.ADO_Date(write, column.name, record.*member); }
    void operator()(TIMESTAMP_STRUCT CTableRecord::*member) const
    {
        record.ADO_Date(write, column.name, record.*member);
    }
};

}  // namespace

CADOTable TableLayout::Define(bool access, int version, const CString& name) const
{
    CADOTable table(name.IsEmpty() ? m_name : name);
    for (const Column<CTableRecord>& column : m_columns) {
        if (column.options.since <= version)
            table.AppendColumn(Definition(column, access));
    }
    for (const IndexDefinition& index : m_indexes)
        table.AppendIndex(index);
    return table;
}

void TableLayout::Upgrade(const CADOCatalog& catalog, bool access, int version) const
{
    CADOTable table = catalog.GetTable(m_name);
    for (const Column<CTableRecord>& column : m_columns) {
        if (column.options.since != version || table.FindColumn(column.name))
            continue;
        table.AppendColumn(Definition(column, access));
        if (!column.options.upgradeValue.empty()) {
            catalog.GetConnection()->Execute(
                Formatted(u"UPDATE [%s] SET [%s]=%s", m_name, column.name, column.options.upgradeValue));
        }
    }
}

void CTableRecord::ReadData(bool write)
{
    for (const Column<CTableRecord>& column : m_layout->GetColumns()) {
        if (HasColumn(column))
            std::visit(Exchange{*this, column, write}, column.member);
    }
}

CString CTableRecord::GetDefaultSQL()
{
    return SqlName(m_layout->GetName());
}

int CTableRecord::GetFieldCount() const
{
    return static_cast<int>(
        std::ranges::count_if(m_layout->GetColumns(), [this](const auto& column) { return HasColumn(column); }));
}

void CTableRecord::Open()
{
    ADOOpen(Opened(m_database).GetConnection(), LockType::ReadOnly);
    DoFieldExchange();
}

void CTableRecord::MoveNext()
{
    ADOMoveNext();
    DoFieldExchange();
}

void CTableRecord::DoFieldExchange()
{
    if (!IsADOEOF())
        ReadData(false);
}

}  // namespace velto
