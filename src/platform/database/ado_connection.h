#pragma once

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/database/database_error.h"
#include "platform/database/driver.h"
#include "platform/database/sql_lexer.h"
#include "platform/database/work_mark.h"

namespace velto {

class CSqlDialect;

/// A connection to a database, for one thread at a time. Every failure throws CDatabaseError; a statement that fails
/// leaves an open transaction as it was.
///
/// "Provider=SQLite;data source=PATH;" and the Access providers open an SQLite file. A text without a provider, or
/// with MSDASQL, goes to ODBC.
///
/// The library's own SQL is written in SQL Server's notation for every engine: [names], N'texts', "texts", 0x bytes,
/// DATALENGTH, ? for parameters, Booleans as 0 and 1, and batches with SET NOCOUNT. What differs in structure is an
/// operation of CSqlDialect.
class CADOConnection {
public:
    CADOConnection();
    /// Rolls back an open transaction.
    ~CADOConnection();

    /// Never creates a file.
    void Open(std::u16string_view connectionText, bool readOnly = false);
    /// Creates and opens a database file that does not exist yet.
    void Create(std::u16string_view connectionText);
    void Close();
    bool IsOpen() const { return m_driver != nullptr; }

    DatabaseEngine GetEngine() const { return Driver().GetEngine(); }
    const CSqlDialect& GetDialect() const;
    /// How the engine reads the quotes of a statement sent now, which on PostgreSQL a setting of the session decides.
    SqlReading GetSqlReading();
    /// Whether the connection text named an Access provider, as that of a questionnaire file does.
    bool IsAccess() const { return m_isAccess; }
    static bool NamesAccessProvider(std::u16string_view connectionText);
    /// Whether the connection text opens a database file, not an ODBC data source.
    static bool NamesFile(std::u16string_view connectionText);

    /// Runs the library's own SQL. A batch that has parameters holds one statement.
    ResultSet Execute(const CString& sql, const Row& parameters = {});
    /// Runs a caller's SQL, which is in the engine's own dialect, untouched. Rows after the first `mostRows` are not
    /// read, so that they cost nothing where the engine hands rows over one at a time.
    ResultSet ExecuteNative(const CString& sql, const Row& parameters = {}, size_t mostRows = kEveryRow);
    /// The same into an empty `result`, which receives each row as the engine hands it over: when a later row fails,
    /// those before it stay there.
    void ExecuteNativeInto(const CString& sql, ResultSet& result);

    /// Transactions nest; BeginTrans gives the new depth, 1 for the outermost. CommitTrans leaves the transaction open
    /// when it fails.
    int32_t BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    int32_t GetTransactionDepth() const { return m_depth; }
    /// Marks the work done so far, so that one can learn later whether a rollback took it back.
    CWorkMark MarkWork() const;

    /// The table's schema, remembered until ForgetSchemas. It has no columns when there is no such table.
    TableSchema GetSchema(const CString& table);
    void ForgetSchemas() { m_schemas.clear(); }

private:
    void OpenDriver(std::u16string_view connectionText, FileOpening opening);
    CDatabaseDriver& Driver() const;
    /// The statements of a batch with parameters as the engine takes them, kept: such a statement is sent again and
    /// again with other values, and its translation would cost more than its run.
    std::shared_ptr<const CStringArray> KeptTranslation(const CString& sql);
    ResultSet RunStatements(const CStringArray& statements, const Row& parameters);
    ResultSet Run(const CString& statement, const Row& parameters, size_t mostRows = kEveryRow);
    void RunInto(const CString& statement, const Row& parameters, size_t mostRows, ResultSet& result);

    /// Ends the innermost transaction's level, which then stands for what became of its work.
    void EndLevel(int state);

    std::unique_ptr<CDatabaseDriver> m_driver;
    bool m_isAccess = false;
    int32_t m_depth = 0;
    std::vector<std::shared_ptr<CWorkMark::Level>> m_levels;  ///< One for each open transaction, the innermost last.
    std::map<CString, TableSchema, LessNoCase> m_schemas;
    std::unordered_map<CString, std::shared_ptr<const CStringArray>> m_translations;
};

using ConnectionPtr = std::shared_ptr<CADOConnection>;

/// A transaction for the length of a scope, nested in the caller's when there is one: the work of the scope is kept
/// only when Commit is reached, and is otherwise rolled back, leaving the caller's work as it was.
class CTransaction {
public:
    explicit CTransaction(CADOConnection& connection);
    CTransaction(const CTransaction&) = delete;
    CTransaction& operator=(const CTransaction&) = delete;
    ~CTransaction();

    void Commit();

private:
    CADOConnection& m_connection;
    bool m_isOpen = true;
};

/// The ODBC data source of the read-only store.
class CDatabase {
public:
    void OpenEx(std::u16string_view connectionText, bool readOnly) { m_connection->Open(connectionText, readOnly); }
    void Close() { m_connection->Close(); }
    const ConnectionPtr& GetConnection() const { return m_connection; }

private:
    ConnectionPtr m_connection = std::make_shared<CADOConnection>();
};

}  // namespace velto
