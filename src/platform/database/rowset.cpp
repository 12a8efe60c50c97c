/*
 * Loads a query's rows into memory and moves a current position over them. Load completes the
 * query with the table's key, and Adopt turns the result into entries and drops any edit, waiting
 * change and filter. MoveFirst, MoveNext and SetFilter call Update before they leave a row, so a
 * pending edit is sent or queued first. The position, the waiting rows and the filter indexes all
 * hold indexes into m_rows, so a deleted row keeps its place there and is skipped.
 */
#include "platform/database/rowset.h"

#include <algorithm>
#include <utility>

#include "platform/database/sql_lexer.h"
#include "platform/numbers.h"

namespace velto {
namespace {

using Code = CDatabaseError::Code;

[[noreturn]] void ThrowNoCurrentRow()
{
    throw CDatabaseError(Code::NoCurrentRow, u"There is no current record.");
}

/// A filter that picks rows by a column and a whole number, "[Column]=N" as the stores find a row by its key: the
/// filter with "?" in the number's place, and the number.
std::optional<std::pair<CString, int32_t>> KeyFilterOf(const CString& filter)
{
    const std::u16string_view text = filter;
    if (!text.starts_with(u'['))
        return std::nullopt;
    const size_t close = text.find(u"]=");
    // The first "]" must be the one before the "=", so a name with a doubled bracket, as in
    // "[a]]b]=5", is not taken.
    if (close == text.npos || text.find(u']') != close)
        return std::nullopt;
    std::u16string_view digits = text.substr(close + 2);
    const bool negative = digits.starts_with(u'-');
    digits.remove_prefix(negative);
    // At most nine digits fit an int32_t without an overflow check. "[Id]=-42" gives "[Id]=?" and
    // -42, while "[Id]=007" and "[Id]=1 AND [B]=2" stay ordinary filters.
    if (digits.empty() || digits.size() > 9 || (digits.size() > 1 && digits.front() == u'0'))
        return std::nullopt;
    int32_t number = 0;
    for (const char16_t digit : digits) {
        if (digit < u'0' || digit > u'9')
            return std::nullopt;
        number = number * 10 + (digit - u'0');
    }
    return std::pair{CString(text.substr(0, close + 2)) + u'?', negative ? -number : number};
}

// The whole number by which a row is indexed and compared; a fraction is cut, so 2.7 counts as 2.
// Null, text and bytes have none, so a row with such a value matches no filter.
std::optional<int64_t> FilterValueOf(const COleVariant& value)
{
    if (value.IsNullOrEmpty() || value.GetType() == VT_BSTR || value.GetType() == kVariantBytes)
        return std::nullopt;
    return value.GetType() == VT_BOOL ? int64_t{value.GetBool()} : TruncateTo<int64_t>(value.GetDouble());
}

}  // namespace

CString RowQuery::ToSql() const
{
    CString sql = Formatted(u"SELECT %s FROM %s", fields, from);
    if (!filter.IsEmpty())
        sql.AppendFormat(u" WHERE (%s)", filter);
    if (!order.IsEmpty())
        sql.AppendFormat(u" ORDER BY %s", order);
    return sql;
}

// The lock stays ReadOnly and the table name empty, so RequireUpdatable refuses changes to these
// rows.
CRowset::CRowset(ResultSet result)
{
    Adopt(std::move(result));
}

// When the source is not a single table name, m_table stays empty: Load then reads no schema and
// adds no key, and the rows cannot be changed.
CRowset::CRowset(ConnectionPtr connection, RowQuery query, LockType lock)
    : m_connection(std::move(connection)),
      m_query(std::move(query)),
      m_lock(lock),
      m_table(SingleSqlName(m_query.from).value_or(u""))
{
    Load();
}

void CRowset::Load()
{
    CADOConnection& connection = Opened(m_connection);
    if (!m_table.IsEmpty())
        m_schema = connection.GetSchema(m_table);

    // Works on a copy, so that Requery starts again from the caller's query and does not add the
    // key twice. SQL Server rejects a column listed twice in ORDER BY, which a key after the
    // caller's order could cause.
    RowQuery query = m_query;
    // The key also settles the order of rows that the caller's order leaves equal.
    if (!m_schema.key.empty() && (query.order.IsEmpty() || connection.GetEngine() != DatabaseEngine::SqlServer))
        AppendSqlItem(query.order, SqlNames(m_schema.key));
    // The hidden key must come last, because Adopt takes the last field and the last value of each
    // row for it.
    if (m_schema.isKeyHidden) {
        CStringArray names;
        for (const ColumnDefinition& column : m_schema.columns)
            names.push_back(column.name);
        query.fields = (query.fields == u"*" ? SqlNames(names) : query.fields) + u',' + SqlNames(m_schema.key);
    }
    // SQLite keeps compiled the statements that have parameters, and to compile the read of a wide table costs far
    // more than to read its row: a filter by a key goes with the key as a parameter, so that one statement serves all.
    if (auto keyFilter = connection.GetEngine() == DatabaseEngine::Sqlite ? KeyFilterOf(query.filter) : std::nullopt) {
        query.filter = std::move(keyFilter->first);
        return Adopt(connection.Execute(query.ToSql(), {COleVariant(keyFilter->second)}));
    }
    Adopt(connection.Execute(query.ToSql()));
}

// Leaves m_position alone: it starts at 0, and Requery limits it after a reload.
void CRowset::Adopt(ResultSet result)
{
    m_fields = std::move(result.columns);
    if (m_schema.isKeyHidden)
        m_fields.pop_back();
    m_fieldIndexes.clear();
    // Emplace keeps the first of equal names, so when a join gives two "ID" columns, the second
    // can be reached only by its index.
    for (int i = 0; i < CountOf(m_fields); ++i)
        m_fieldIndexes.emplace(m_fields[i].name, i);
    for (const ColumnDefinition& column : m_schema.columns) {
        if (const int field = FindField(column.name); field >= 0) {
            m_fields[field].nullable = column.nullable;
            if (column.autoNumber)
                m_autoNumberField = field;
        }
    }

    m_rows.clear();
    m_rows.reserve(result.rows.size());
    for (Row& row : result.rows) {
        Entry& entry = m_rows.emplace_back(Entry{std::move(row)});
        // With the hidden key moved aside, the values line up with m_fields again; SendToRow later
        // finds the row by it.
        if (m_schema.isKeyHidden) {
            entry.hiddenKey = entry.values.back();
            entry.values.pop_back();
        }
    }
    // The waiting rows and the indexes hold positions in the old rows and would point at wrong
    // ones now.
    m_beforeEdit.reset();
    m_waitingRows.clear();
    m_filterIndexes.clear();
    m_filter.reset();
}

void CRowset::Close()
{
    RequireOpen();
    m_isOpen = false;
    m_rows.clear();
}

// Unsent changes and the filter are lost. If the position was 7 and only 5 rows come back, it
// becomes 5, which is the end.
void CRowset::Requery()
{
    RequireOpen();
    Load();
    m_position = std::min(m_position, m_rows.size());
}

void CRowset::RequireOpen() const
{
    if (!m_isOpen)
        throw CDatabaseError(Code::Closed, u"Operation is not allowed when the record set is closed.");
}

int CRowset::FindField(std::u16string_view name) const
{
    const auto found = m_fieldIndexes.find(name);
    return found == m_fieldIndexes.end() ? -1 : found->second;
}

int CRowset::FieldIndex(std::u16string_view name) const
{
    const int field = FindField(name);
    if (field < 0)
        throw CDatabaseError(Code::ItemNotFound, Formatted(u"The column '%s' cannot be found.", name));
    return field;
}

// The position may rest on a row that Delete has marked, so being before the end is not enough.
// IsEOF also throws when the record set is closed.
const CRowset::Entry& CRowset::Current() const
{
    if (IsEOF() || m_rows[m_position].isDeleted)
        ThrowNoCurrentRow();
    return m_rows[m_position];
}

CRowset::Entry& CRowset::Current()
{
    return const_cast<Entry&>(std::as_const(*this).Current());
}

const COleVariant& CRowset::GetValue(int field) const
{
    if (!IsValidIndex(m_fields, field))
        throw CDatabaseError(Code::ItemNotFound, Formatted(u"There is no column %d.", field));
    return Current().values[field];
}

bool CRowset::IsEOF() const
{
    RequireOpen();
    return m_position >= m_rows.size();
}

// The first visible row at or after start, or m_rows.size() when there is none, which IsEOF takes
// as the end. With a filter, SetFilter must have built the index of its field.
size_t CRowset::NextShownRow(size_t start) const
{
    if (!m_filter) {
        while (start < m_rows.size() && m_rows[start].isDeleted)
            ++start;
        return start;
    }
    const RowsByValue& index = m_filterIndexes.at(m_filter->field);
    if (const auto rows = index.find(m_filter->value); rows != index.end()) {
        for (auto row = rows->second.lower_bound(start); row != rows->second.end(); ++row) {
            const Entry& entry = m_rows[*row];
            // The index may still list the row under a former value, so its present value decides.
            if (!entry.isDeleted && FilterValueOf(entry.values[m_filter->field]) == m_filter->value)
                return *row;
        }
    }
    return m_rows.size();
}

void CRowset::MoveFirst()
{
    Update();
    m_position = NextShownRow(0);
    if (IsEOF())
        ThrowNoCurrentRow();
}

// Walks over all visible rows, since the last entries may be deleted or filtered out: with rows 0
// to 4 and row 4 deleted, it stops at 3.
void CRowset::MoveLast()
{
    MoveFirst();
    for (size_t row = m_position; row < m_rows.size(); row = NextShownRow(row + 1))
        m_position = row;
}

// Tests for the end rather than calling Current, so that a loop can delete the current row and
// then move on.
void CRowset::MoveNext()
{
    if (IsEOF())
        ThrowNoCurrentRow();
    Update();
    m_position = NextShownRow(m_position + 1);
}

// Unlike MoveFirst, this does not throw when no row matches; the position is then at the end.
// "([Kind]=3)" is stripped to "[Kind]=3" and split at its last "=".
void CRowset::SetFilter(std::u16string_view filter)
{
    Update();
    CString condition = filter;
    m_filter.reset();
    if (!condition.Trim(u"() ").IsEmpty()) {
        const int equals = condition.ReverseFind(u'=');
        const std::optional<CString> column = SingleSqlName(condition.Left(equals));
        const CString number = condition.Mid(equals + 1);
        const auto value = ScanInt64(number);
        if (!column || value.length == 0 || value.length != number.View().size())
            throw CDatabaseError(Code::Failed, u"A filter has the form 'column = number'.");

        m_filter = Filter{FieldIndex(*column), value.value};
        // An index is built at the first filter on its field and serves later filters with other
        // numbers.
        if (m_filterIndexes.try_emplace(m_filter->field).second) {
            for (size_t row = 0; row < m_rows.size(); ++row)
                IndexRow(row);
        }
    }
    m_position = NextShownRow(0);
}

// Only adds: a row whose value goes from 3 to 7 stands under both, and NextShownRow drops the
// stale entry.
void CRowset::IndexRow(size_t row)
{
    for (auto& [field, index] : m_filterIndexes) {
        if (const auto value = FilterValueOf(m_rows[row].values[field]))
            index[*value].insert(row);
    }
}

}  // namespace velto
