#include "platform/database/ado_connection.h"

#include "platform/database/connection_text.h"
#include "platform/database/sql_dialect.h"

namespace velto {
namespace {

using Code = CDatabaseError::Code;

CString ProviderOf(const CConnectionText& text)
{
    return Trimmed(text.Find(u"Provider").value_or(u"MSDASQL"));
}

bool IsAccessProvider(std::u16string_view provider)
{
    return StartsWithNoCase(provider, u"Microsoft.ACE.OLEDB") || StartsWithNoCase(provider, u"Microsoft.Jet.OLEDB");
}

bool OpensFile(std::u16string_view provider)
{
    return IsAccessProvider(provider) || EqualsNoCase(provider, u"SQLite");
}

CString SavepointName(int32_t depth)
{
    return Formatted(u"velto_level%d", depth);
}

void RequireTransaction(int32_t depth)
{
    if (depth == 0)
        throw CDatabaseError(Code::Failed, u"No transaction is active.");
}

enum LevelState { kOpen, kCommitted, kReleased, kRolledBack };

/// Enough for the shapes of statement that a store sends again and again; the cache starts anew beyond it.
constexpr size_t kMostKeptTranslations = 64;

}  // namespace

/// A released savepoint's work shares the fate of the transaction around it.
struct CWorkMark::Level {
    using PutBack = std::weak_ptr<const std::function<void()>>;

    /// Runs what waits for a rollback of this level's work, the latest first, as its own changes were made last.
    void TakeBack() const
    {
        const std::vector<PutBack> waiting = std::exchange(whenUndone, {});
        for (auto putBack = waiting.rbegin(); putBack != waiting.rend(); ++putBack) {
            if (const auto run = putBack->lock())
                (*run)();
        }
    }
    /// The work of a released savepoint is now that of the level around it.
    void HandOver() const
    {
        if (outer)
            outer->whenUndone.insert(outer->whenUndone.end(), whenUndone.begin(), whenUndone.end());
        whenUndone.clear();
    }

    int state = kOpen;
    std::shared_ptr<const Level> outer;
    mutable std::vector<PutBack> whenUndone;  ///< The oldest first.
};

bool CWorkMark::IsUndone() const
{
    for (const Level* level = m_level.get(); level; level = level->outer.get()) {
        if (level->state == kRolledBack)
            return true;
        if (level->state == kCommitted)
            return false;
    }
    return false;
}

void CWorkMark::WhenUndone(const std::shared_ptr<const std::function<void()>>& putBack) const
{
    for (const Level* level = m_level.get(); level; level = level->outer.get()) {
        if (level->state == kRolledBack) {
            (*putBack)();
            return;
        }
        if (level->state == kCommitted)
            return;
        if (level->state == kOpen) {
            if (level->whenUndone.empty() || level->whenUndone.back().lock() != putBack)
                level->whenUndone.push_back(putBack);
            return;
        }
    }
}

bool CWorkMark::IsKept() const
{
    for (const Level* level = m_level.get(); level; level = level->outer.get()) {
        if (level->state == kRolledBack)
            return false;
        if (level->state == kCommitted)
            return true;
        if (level->state == kOpen)
            return false;
    }
    return true;
}

CADOConnection::CADOConnection() = default;
CADOConnection::~CADOConnection()
{
    Close();
}

bool CADOConnection::NamesAccessProvider(std::u16string_view connectionText)
{
    return IsAccessProvider(ProviderOf(CConnectionText(connectionText)));
}

bool CADOConnection::NamesFile(std::u16string_view connectionText)
{
    return OpensFile(ProviderOf(CConnectionText(connectionText)));
}

void CADOConnection::Open(std::u16string_view connectionText, bool readOnly)
{
    OpenDriver(connectionText, readOnly ? FileOpening::ReadOnly : FileOpening::Existing);
}

void CADOConnection::Create(std::u16string_view connectionText)
{
    OpenDriver(connectionText, FileOpening::CreateNew);
}

void CADOConnection::OpenDriver(std::u16string_view connectionText, FileOpening opening)
{
    Close();
    const CConnectionText text(connectionText);
    const CString provider = ProviderOf(text);
    m_isAccess = IsAccessProvider(provider);
    if (OpensFile(provider))
        m_driver = OpenSqliteDriver(text.Find(u"data source").value_or(u""), opening);
    else if (!StartsWithNoCase(provider, u"MSDASQL"))
        throw CDatabaseError(Code::NoProvider,
                             text.HidePasswordsIn(Formatted(u"Provider '%s' cannot be found.", provider)));
    else if (opening == FileOpening::CreateNew)
        throw CDatabaseError(Code::Failed, u"A database cannot be created through ODBC.");
    else
        m_driver = OpenOdbcDriver(text, opening == FileOpening::ReadOnly);
}

void CADOConnection::Close()
{
    m_driver.reset();
    // The next engine may spell them otherwise.
    m_translations.clear();
    // The engine rolls back what was not committed.
    while (!m_levels.empty())
        EndLevel(kRolledBack);
    m_depth = 0;
    ForgetSchemas();
}

CWorkMark CADOConnection::MarkWork() const
{
    return m_levels.empty() ? CWorkMark() : CWorkMark(m_levels.back());
}

void CADOConnection::EndLevel(int state)
{
    if (m_levels.empty())
        return;
    const std::shared_ptr<CWorkMark::Level> level = std::move(m_levels.back());
    m_levels.pop_back();
    level->state = state;
    if (state == kRolledBack)
        level->TakeBack();
    else if (state == kReleased)
        level->HandOver();
    else
        level->whenUndone.clear();
}

CDatabaseDriver& CADOConnection::Driver() const
{
    if (!m_driver)
        throw CDatabaseError(Code::Closed, u"Operation is not allowed when the connection is closed.");
    return *m_driver;
}

const CSqlDialect& CADOConnection::GetDialect() const
{
    return CSqlDialect::Of(GetEngine());
}

SqlReading CADOConnection::GetSqlReading()
{
    if (GetEngine() != DatabaseEngine::PostgreSql)
        return GetEngine();
    // Asked before each statement that needs it: the server, the database, the login and the connection text may
    // each set it, and an earlier statement may have changed it. The server reads the whole of a text that it is sent
    // before it runs any of it, so a text that changes it still reads its own quotes as they were.
    const ResultSet setting = Run(u"SHOW standard_conforming_strings", {});
    const bool isOff =
        !setting.rows.empty() && !setting.rows[0].empty() && EqualsNoCase(setting.rows[0][0].GetText(), u"off");
    return {DatabaseEngine::PostgreSql, isOff};
}

ResultSet CADOConnection::Run(const CString& statement, const Row& parameters, size_t mostRows)
{
    ResultSet result;
    RunInto(statement, parameters, mostRows, result);
    return result;
}

void CADOConnection::RunInto(const CString& statement, const Row& parameters, size_t mostRows, ResultSet& result)
{
    // Otherwise the statement would be committed on its own, without the work that went before it.
    if (m_depth > 0 && Driver().HasLostTransaction())
        throw CDatabaseError(Code::Failed, u"The transaction was rolled back after an earlier error.");
    try {
        Driver().RunInto(statement, parameters, mostRows, result);
    } catch (const CDatabaseError&) {
        // SQLite ends the whole transaction on some errors, such as a full disk or an I/O error, where a failed
        // statement otherwise takes back only itself: the work that went before it, at every level, is gone too.
        if (m_depth > 0 && Driver().HasLostTransaction()) {
            for (const auto& level : m_levels)
                level->state = kRolledBack;
            for (auto level = m_levels.rbegin(); level != m_levels.rend(); ++level)
                (*level)->TakeBack();
        }
        throw;
    }
}

std::shared_ptr<const CStringArray> CADOConnection::KeptTranslation(const CString& sql)
{
    if (const auto kept = m_translations.find(sql); kept != m_translations.end())
        return kept->second;
    if (m_translations.size() == kMostKeptTranslations)
        m_translations.clear();
    auto translation = std::make_shared<const CStringArray>(GetDialect().Translate(sql));
    m_translations.emplace(sql, translation);
    return translation;
}

ResultSet CADOConnection::Execute(const CString& sql, const Row& parameters)
{
    if (parameters.empty())
        return RunStatements(GetDialect().Translate(sql), parameters);
    // Held for the run, which a statement that the cache drops meanwhile does not cut short.
    const std::shared_ptr<const CStringArray> statements = KeptTranslation(sql);
    return RunStatements(*statements, parameters);
}

ResultSet CADOConnection::RunStatements(const CStringArray& statements, const Row& parameters)
{
    ResultSet result;
    for (const CString& statement : statements) {
        ResultSet next = Run(statement, parameters);
        if (result.columns.empty())
            result = std::move(next);
    }
    GetDialect().RestoreDeclaredTypes(result);
    return result;
}

ResultSet CADOConnection::ExecuteNative(const CString& sql, const Row& parameters, size_t mostRows)
{
    ForgetSchemas();
    return Run(sql, parameters, mostRows);
}

void CADOConnection::ExecuteNativeInto(const CString& sql, ResultSet& result)
{
    ForgetSchemas();
    RunInto(sql, {}, kEveryRow, result);
}

int32_t CADOConnection::BeginTrans()
{
    if (m_depth == 0)
        Driver().Begin();
    else
        Execute(GetDialect().Savepoint(SavepointName(m_depth + 1)));
    auto level = std::make_shared<CWorkMark::Level>();
    level->outer = m_levels.empty() ? nullptr : m_levels.back();
    m_levels.push_back(std::move(level));
    return ++m_depth;
}

void CADOConnection::CommitTrans()
{
    RequireTransaction(m_depth);
    if (m_depth == 1)
        Driver().Commit();
    else
        Execute(GetDialect().ReleaseSavepoint(SavepointName(m_depth)));
    EndLevel(m_depth == 1 ? kCommitted : kReleased);
    --m_depth;
}

void CADOConnection::RollbackTrans()
{
    RequireTransaction(m_depth);
    ForgetSchemas();
    EndLevel(kRolledBack);
    const int32_t depth = m_depth--;
    if (Driver().HasLostTransaction())
        return;
    if (depth == 1)
        Driver().Rollback();
    else
        Execute(GetDialect().RollBackToSavepoint(SavepointName(depth)));
}

TableSchema CADOConnection::GetSchema(const CString& table)
{
    if (const auto known = m_schemas.find(table); known != m_schemas.end())
        return known->second;
    TableSchema schema = GetDialect().ReadSchema(*this, table);
    if (!schema.columns.empty())
        m_schemas.emplace(table, schema);
    return schema;
}

CTransaction::CTransaction(CADOConnection& connection) : m_connection(connection)
{
    m_connection.BeginTrans();
}

CTransaction::~CTransaction()
{
    // The failure that ended the scope is the one to report.
    try {
        if (m_isOpen)
            m_connection.RollbackTrans();
    } catch (const CDatabaseError&) {
    }
}

void CTransaction::Commit()
{
    m_connection.CommitTrans();
    m_isOpen = false;
}

}  // namespace velto
