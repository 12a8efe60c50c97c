/*
 * Turns a table layout, whose columns are each bound to a record member, into table definitions,
 * upgrade steps and the exchange of rows. ReadData walks the layout and lets the type of each
 * member choose the ADO call, which works in both directions according to one flag. The version a
 * column came with, set against the version asked for, decides whether it takes part in creation
 * and exchange. The ODBC-style methods at the end load the members themselves after each move, by
 * way of DoFieldExchange.
 */
#include "storage/table_record.h"

#include <algorithm>

#include "platform/database/sql_lexer.h"

namespace velto {
namespace {

// Define and Upgrade both come here, so a column added by an upgrade has the same form as in a new
// table.
ColumnDefinition Definition(const TableColumn& column, bool access)
{
    return StoreColumn(column.name, ToDataType(column.type, access), column.size, column.options.autoNumber, access);
}

/// Chooses the exchange for one column by the type of its member.
struct Exchange {
    CTableRecord& record;
    const TableColumn& column;
    // True sends the member to the database, false loads it from there.
    bool write;

    // The auto-number test comes first because such a column also has an ordinary type. With
    // isKeyWritten it falls through to the plain calls, and the member supplies the number.
    void operator()(int32_t* member) const
    {
        if (column.options.autoNumber && !column.options.isKeyWritten)
            record.ADO_Counter(write, column.name, *member);
        else if (column.type == ColumnType::Boolean)
            record.ADO_Bool(write, column.name, *member);
        else if (column.type == ColumnType::Integer)
            record.ADO_Int(write, column.name, *member);
        else
            record.ADO_Long(write, column.name, *member);
    }
    void operator()(int16_t* member) const
    {
        // The exchange works on an int, so the value passes through a local. The copy back matters
        // when loading; a number outside -32768 to 32767 would not survive the cast.
        int number = *member;
        record.ADO_Int(write, column.name, number);
        *member = static_cast<int16_t>(number);
    }
    void operator()(bool* member) const { record.ADO_Bool(write, column.name, *member); }
    void operator()(double* member) const { record.ADO_Double(write, column.name, *member); }
    void operator()(CString* member) const
    {
        // A server refuses the whole save for a text that is longer than its column, where a file would keep it; so
        // a text is cut to its column on every engine, before a pair of units that would not fit whole.
        if (write && column.type == ColumnType::Text && column.size > 0 && member->GetLength() > column.size) {
            // The cut is made on a copy: a caption of 300 units goes to a column of 255 shortened,
            // while the member keeps its 300.
            CString fitted = FittedToColumn(*member, column.size);
            record.ADO_Text(write, column.name, fitted);
            return;
        }
        record.ADO_Text(write, column.name, *member);
    }
    void operator()(CByteArray* member) const { record.ADO_Binary(write, column.name, *member); }
    void operator()(COleDateTime* member) const { record.ADO_Date(write, column.name, *member); }
    void operator()(TIMESTAMP_STRUCT* member) const { record.ADO_Date(write, column.name, *member); }
};

}  // namespace

// With version 504 a column marked `since = 505` is left out; the default version takes every
// column.
CADOTable TableLayout::Define(bool access, int version, const CString& name) const
{
    CADOTable table(name.IsEmpty() ? m_name : name);
    for (const TableColumn& column : m_columns) {
        if (column.options.since <= version)
            table.AppendColumn(Definition(column, access));
    }
    for (const IndexDefinition& index : m_indexes)
        table.AppendIndex(index);
    return table;
}

// Performs a single step, not all steps up to `version`: 505 adds the columns marked 505 and
// leaves those of 504 to their own call.
void TableLayout::Upgrade(const CADOCatalog& catalog, bool access, int version) const
{
    CADOTable table = catalog.GetTable(m_name);
    for (const TableColumn& column : m_columns) {
        const bool isOfThisStep = column.options.since == version || column.options.alsoAddedBy == version;
        // Skipping a column that exists also skips its UPDATE, so values already stored there are
        // not overwritten.
        if (!isOfThisStep || table.FindColumn(column.name))
            continue;
        table.AppendColumn(Definition(column, access));
        // The UPDATE has no condition and fills every row. The value is inserted as SQL, so a text
        // constant must bring its own quotes.
        if (!column.options.upgradeValue.empty()) {
            catalog.GetConnection()->Execute(
                Formatted(u"UPDATE [%s] SET [%s]=%s", m_name, column.name, column.options.upgradeValue));
        }
    }
}

void CTableRecord::ReadData(bool write)
{
    for (const TableColumn& column : m_layout->GetColumns()) {
        if (HasColumn(column))
            std::visit(Exchange{*this, column, write}, column.memberOf(*this));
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

bool CTableRecord::OpenFirstRow(const ConnectionPtr& connection)
{
    ADOOpen(connection);
    if (IsADOEOF())
        return false;
    ADOEdit();
    return true;
}

// The id is compared with the first column of the layout, so that column must be the numeric key:
// 7 on a layout that starts with Id filters by "Id = 7".
bool CTableRecord::FindById(int32_t id)
{
    ADOFilter(id == -1 ? CString() : Formatted(u"%s = %ld", m_layout->GetColumns().front().name, id));
    return !IsADOEOF();
}

// Both records must be of the layout's class, since memberOf casts to it. The same column then
// gives the same pointer type on both sides, which std::get relies on.
void CTableRecord::CopyMember(CTableRecord& source, const TableColumn& column)
{
    std::visit([&](auto* member) { *member = *std::get<decltype(member)>(column.memberOf(source)); },
               column.memberOf(*this));
}

// Takes every column of the layout, including those that HasColumn keeps out of the exchange.
void CTableRecord::CopyMembers(CTableRecord& source)
{
    for (const TableColumn& column : m_layout->GetColumns())
        CopyMember(source, column);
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

// Past the last row the members keep the values of the row before, so callers must test IsEOF
// before they use them.
void CTableRecord::DoFieldExchange()
{
    if (!IsADOEOF())
        ReadData(false);
}

}  // namespace velto
