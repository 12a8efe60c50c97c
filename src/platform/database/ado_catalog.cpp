/*
 * Keeps table definitions in memory and turns changes to them into SQL batches, which the
 * connection's dialect words. A table without a connection just gathers columns and indexes;
 * AppendTable creates it from GetCreation and attaches the connection, after which its changes run
 * through ChangeStructure. The in-memory columns are altered after the database has accepted a
 * change, so a failed batch leaves them as they were.
 */
#include "platform/database/ado_catalog.h"

#include <algorithm>

#include "platform/database/sql_dialect.h"

namespace velto {
namespace {

// Runs the batch wholly or not at all: an exception before Commit makes the transaction's
// destructor roll back. The connection's remembered schemas are dropped first, as they would
// describe the old structure.
void ChangeStructure(CADOConnection& connection, const CString& batch)
{
    connection.ForgetSchemas();
    CTransaction transaction(connection);
    connection.Execute(batch);
    transaction.Commit();
}

[[noreturn]] void ThrowNotFound(std::u16string_view kind, const CString& name)
{
    throw CDatabaseError(CDatabaseError::Code::ItemNotFound, Formatted(u"The %s '%s' cannot be found.", kind, name));
}

}  // namespace

// The pointer leads into m_columns, so adding or deleting a column may leave it dangling.
const ColumnDefinition* CADOTable::FindColumn(std::u16string_view name) const
{
    const int index = velto::FindColumn(m_columns, name);
    return index < 0 ? nullptr : &m_columns[index];
}

int CADOTable::ColumnIndex(const CString& name) const
{
    const int index = velto::FindColumn(m_columns, name);
    if (index < 0)
        ThrowNotFound(u"column", name);
    return index;
}

bool CADOTable::IsNumbered() const
{
    return std::ranges::any_of(m_columns, &ColumnDefinition::autoNumber);
}

void CADOTable::AppendColumn(const ColumnDefinition& column)
{
    if (FindColumn(column.name))
        throw CDatabaseError(CDatabaseError::Code::Failed,
                             Formatted(u"The column '%s' already exists in table '%s'.", column.name, m_name));
    if (m_connection)
        ChangeStructure(*m_connection, m_connection->GetDialect().AddColumn(m_name, column));
    m_columns.push_back(column);
}

void CADOTable::DeleteColumn(const CString& name)
{
    // Throws for an unknown name before anything reaches the database.
    const int index = ColumnIndex(name);
    if (m_connection)
        ChangeStructure(*m_connection, m_connection->GetDialect().DropColumn(m_name, name));
    RemoveAt(m_columns, index);
}

void CADOTable::RenameColumn(const CString& oldName, const CString& newName)
{
    const int index = ColumnIndex(oldName);
    if (m_connection)
        ChangeStructure(*m_connection, m_connection->GetDialect().RenameColumn(m_name, oldName, newName));
    m_columns[index].name = newName;
}

void CADOTable::ResizeBinaryColumn(const CString& name, int32_t size, bool notNull)
{
    const int index = ColumnIndex(name);
    if (m_connection)
        ChangeStructure(*m_connection, m_connection->GetDialect().ResizeBinaryColumn(m_name, name, size, notNull));
    m_columns[index].size = size;
}

void CADOTable::AppendIndex(const IndexDefinition& index)
{
    // An attached table does not record the index, since m_newIndexes holds just those still to be
    // created with the table.
    if (m_connection) {
        ChangeStructure(*m_connection, m_connection->GetDialect().CreateIndex(m_name, index, IsNumbered()));
        return;
    }
    // Key columns must not be nullable, and CREATE TABLE is worded from m_columns, so they are
    // marked before GetCreation reads them.
    if (index.primaryKey) {
        for (const CString& column : index.columns)
            m_columns[ColumnIndex(column)].nullable = false;
    }
    m_newIndexes.push_back(index);
}

// Works on an attached table; indexes waiting in m_newIndexes are not searched.
void CADOTable::DeleteIndex(const CString& name)
{
    CADOConnection& connection = Opened(m_connection);
    ChangeStructure(connection, connection.GetDialect().DropIndex(m_name, name));
}

CString CADOTable::GetCreation(const CSqlDialect& dialect) const
{
    // The table comes first, as the indexes refer to it: two indexes give three statements parted
    // by semicolons.
    CString batch = dialect.CreateTable(m_name, m_columns);
    for (const IndexDefinition& index : m_newIndexes)
        batch += u';' + dialect.CreateIndex(m_name, index, IsNumbered());
    return batch;
}

CADOCatalog::CADOCatalog(ConnectionPtr connection) : m_connection(std::move(connection))
{
    Opened(m_connection);
}

CStringArray CADOCatalog::GetTableNames() const
{
    return m_connection->GetDialect().ReadTableNames(*m_connection);
}

// Asks the dialect directly instead of the connection's GetSchema, whose remembered answer could
// be out of date. A schema without columns means that there is no table.
bool CADOCatalog::HasTable(const CString& name) const
{
    return !m_connection->GetDialect().ReadSchema(*m_connection, name).columns.empty();
}

// Loads the columns but not the indexes, so GetCreation on the result words the table alone.
CADOTable CADOCatalog::GetTable(const CString& name) const
{
    CADOTable table(name);
    table.m_connection = m_connection;
    table.m_columns = m_connection->GetDialect().ReadSchema(*m_connection, name).columns;
    if (table.m_columns.empty())
        ThrowNotFound(u"table", name);
    return table;
}

void CADOCatalog::AppendTable(CADOTable& table) const
{
    // If this throws, the table stays new with its indexes still waiting, and can be appended
    // again.
    ChangeStructure(*m_connection, table.GetCreation(m_connection->GetDialect()));
    table.m_connection = m_connection;
    table.m_newIndexes.clear();
}

void CADOCatalog::DeleteTable(const CString& name) const
{
    ChangeStructure(*m_connection, u"DROP TABLE " + SqlName(name));
}

}  // namespace velto
