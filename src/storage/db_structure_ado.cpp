/*
 * Manages the connection and catalog behind a store, and runs transactions and simple queries on
 * them. An empty m_connectionString marks a connection that belongs to the caller, which Open
 * keeps and Close leaves open. Transactions and queries go through Connection(), which throws when
 * there is none.
 */
#include "storage/db_structure_ado.h"

#include "platform/database/connection_text.h"

namespace velto {

CDBStructureAdo::CDBStructureAdo(const CString& connectionString)
    : CDBStructureVirtual(CConnectionText(connectionString).Find(u"data source").value_or(u"")),
      m_connectionString(connectionString)
{}

CDBStructureAdo::CDBStructureAdo(ConnectionPtr connection, int32_t surveyId, bool isAccess)
    : CDBStructureVirtual({}), m_connection(std::move(connection)), m_surveyId(surveyId), m_isAccess(isAccess)
{
    m_isOpen = true;
}

CDBStructureAdo::~CDBStructureAdo()
{
    // The end of a copy also closes the shared connection, unless that is the caller's.
    Close();
}

CString CDBStructureAdo::GetZevConnectionString(const CString& path)
{
    return Formatted(u"Provider=Microsoft.ACE.OLEDB.12.0;data source=%s;", CConnectionText::QuoteValue(path));
}

bool CDBStructureAdo::IsQuestionnaireFile() const
{
    return CADOConnection::NamesAccessProvider(m_connectionString);
}

bool CDBStructureAdo::KeepsMediaFilesBesideItsFile() const
{
    return CADOConnection::NamesFile(m_connectionString);
}

bool CDBStructureAdo::Open(bool /*readOnly*/)
{
    // A questionnaire opens every store that it is given. That must not cost the caller a connection or a transaction.
    if (m_isOpen && m_connection && (m_connectionString.IsEmpty() || m_connection->GetTransactionDepth() > 0))
        return true;

    m_connection = std::make_shared<CADOConnection>();
    // A catalog is tied to its connection object, so one in use is rebuilt on the new connection.
    // Otherwise it waits for OpenCatalog.
    if (m_catalog)
        m_catalog = std::make_shared<CADOCatalog>(m_connection);
    m_isOpen = Attempt({u"CDBStructureAdo::Open"}, [this] { m_connection->Open(m_connectionString); });
    return m_isOpen;
}

void CDBStructureAdo::Close()
{
    // The catalog goes in either case; with the caller's connection the store then still counts as
    // open.
    m_catalog.reset();
    if (!m_connection || m_connectionString.IsEmpty())
        return;
    m_connection->Close();
    m_connection.reset();
    m_isOpen = false;
}

void CDBStructureAdo::OpenCatalog()
{
    if (!m_catalog)
        m_catalog = std::make_shared<CADOCatalog>(m_connection);
}

int32_t CDBStructureAdo::BeginTrans()
{
    return Connection().BeginTrans();
}

bool CDBStructureAdo::CommitTrans()
{
    Connection().CommitTrans();
    return true;
}

bool CDBStructureAdo::RollbackTrans()
{
    Connection().RollbackTrans();
    return true;
}

std::unique_ptr<CTransaction> CDBStructureAdo::BeginWriting()
{
    return std::make_unique<CTransaction>(Connection());
}

void CDBStructureAdo::AppendFirstFields(const CString& sql, std::vector<int32_t>& values)
{
    for (CRowset rows(Connection().ExecuteNative(sql)); !rows.IsEOF(); rows.MoveNext()) {
        const VARTYPE type = rows.GetValue(0).GetType();
        // Only 16-bit and 32-bit integers are taken. NULL and other types are passed over, so
        // there may be fewer values than rows.
        if (type == VT_I2 || type == VT_I4)
            values.push_back(GetFieldValueLong(rows, 0, 0));
    }
}

bool CDBStructureAdo::RunQueryAndReturnFirstField(const CString& sql, std::vector<int32_t>& values)
{
    // Values are appended as they are read, so a failure midway leaves the earlier ones in the
    // list.
    return Attempt({u"CDBStructureAdo::RunQueryAndReturnFirstField"}, [&] { AppendFirstFields(sql, values); });
}

}  // namespace velto
