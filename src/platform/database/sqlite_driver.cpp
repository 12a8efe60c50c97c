/*
 * Runs SQL on a SQLite file through the C API and turns results into typed rows. OpenSqliteDriver
 * checks the path, creates the file if asked, and builds a driver; RunInto then prepares
 * statements, and Step binds, steps and collects rows. Values pass through StoredValue, which
 * reads what SQLite holds, and SqliteValue, which fits it to the column's declared type. Failures
 * that SQLite reports to the driver become CDatabaseError by way of Check and Fail. A table of
 * open files, shared by the whole process behind a mutex, lets IsSqliteFileInUse recognise the
 * process's own connections before it probes for others.
 */
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/database/database_error.h"
#include "platform/database/driver.h"
#include "platform/encoding.h"
#include "platform/numbers.h"
#include "platform/path.h"

namespace velto {
namespace {

// How long a statement waits for another connection's lock before SQLite reports it as busy and
// Check throws.
constexpr int kBusyLimitMilliseconds = 60'000;
// On reaching this number KeptStatement drops all the kept statements, not just the oldest.
constexpr size_t kMostKeptStatements = 64;

// SqliteColumn compares whole names without regard to case, after cutting off a size in brackets.
// The list goes beyond what the dialect writes, with names such as BIT, REAL and NVARCHAR, so that
// tables made elsewhere can be read too.
constexpr std::pair<std::u16string_view, DataType> kDeclaredTypes[] = {
    {u"BOOLEAN", DataType::Boolean},     {u"BIT", DataType::Boolean},        {u"SMALLINT", DataType::SmallInt},
    {u"INT", DataType::Integer},         {u"INTEGER", DataType::Integer},    {u"BIGINT", DataType::BigInt},
    {u"SINGLE FLOAT", DataType::Single}, {u"DOUBLE", DataType::Double},      {u"REAL", DataType::Double},
    {u"FLOAT", DataType::Double},        {u"DATETIME", DataType::TimeStamp}, {u"TIMESTAMP", DataType::TimeStamp},
    {u"DATE", DataType::TimeStamp},      {u"GUID", DataType::Guid},          {u"VARCHAR", DataType::VarWChar},
    {u"NVARCHAR", DataType::VarWChar},   {u"TEXT", DataType::LongVarWChar},  {u"VARBINARY", DataType::VarBinary},
    {u"BLOB", DataType::LongVarBinary},
};

using Database = std::unique_ptr<sqlite3, decltype(&sqlite3_close_v2)>;
using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

[[noreturn]] void Fail(CString description)
{
    throw CDatabaseError(CDatabaseError::Code::Failed, std::move(description), u"SQLite");
}

// SQLite gives a null pointer where it has no text, such as the declared type of a computed
// column.
CString TextOf(const char* utf8)
{
    return utf8 ? FromUtf8(utf8) : CString();
}

int BindText(sqlite3_stmt* statement, int index, const CString& text)
{
    const std::string bytes = ToUtf8(text);
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which are gone when this function returns. The
    // explicit size lets a text hold NUL characters.
    return sqlite3_bind_text64(statement, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// SQLite has no type for dates or decimals, so both are bound as text. Types without a case of
// their own are bound as 64-bit integers.
int Bind(sqlite3_stmt* statement, int index, const COleVariant& value)
{
    switch (value.GetType()) {
    case VT_EMPTY:
    case VT_NULL: return sqlite3_bind_null(statement, index);
    case VT_BOOL: return sqlite3_bind_int(statement, index, value.GetBool());
    case VT_R4:
    case VT_R8:
    case VT_CY: return sqlite3_bind_double(statement, index, value.GetDouble());
    case VT_DATE: return BindText(statement, index, SqlDateText(value.GetDouble()));
    case VT_BSTR:
    case VT_DECIMAL: return BindText(statement, index, value.GetText());
    case kVariantBytes:
        // An empty array may have a null data pointer, and SQLite would bind that as NULL; a blob
        // of zero length keeps empty and NULL apart.
        if (value.GetBytes().empty())
            return sqlite3_bind_zeroblob(statement, index, 0);
        return sqlite3_bind_blob64(statement, index, value.GetBytes().data(), value.GetBytes().size(),
                                   SQLITE_TRANSIENT);
    default: return sqlite3_bind_int64(statement, index, value.GetInteger());
    }
}

COleVariant StoredValue(sqlite3_stmt* statement, int column)
{
    // The type must be asked for before the value is fetched, since fetching may convert the value
    // and leave its type undefined.
    const int type = sqlite3_column_type(statement, column);
    if (type == SQLITE_NULL)
        return COleVariant::Null();
    if (type == SQLITE_INTEGER)
        return ComputedInteger(sqlite3_column_int64(statement, column));
    if (type == SQLITE_FLOAT)
        return sqlite3_column_double(statement, column);

    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
    // Asked after the pointer, so that the size belongs to the bytes just fetched. Both text and
    // blobs may hold zero bytes, so the size decides where they end.
    const size_t size = sqlite3_column_bytes(statement, column);
    return type == SQLITE_TEXT ? COleVariant(FromUtf8({bytes, size})) : COleVariant(CByteArray(bytes, bytes + size));
}

/// A file by its device and inode, which do not depend on the path that named it.
using FileIdentity = std::pair<dev_t, ino_t>;

std::optional<FileIdentity> IdentityOf(const std::string& file)
{
    // A file that does not exist, or cannot be examined, has no identity.
    struct stat status = {};
    if (stat(file.c_str(), &status) != 0)
        return std::nullopt;
    return FileIdentity(status.st_dev, status.st_ino);
}

/// The files that the connections of this process hold open, with the number of connections to each.
class OpenFiles {
public:
    static OpenFiles& Get()
    {
        static OpenFiles files;
        return files;
    }

    void Add(const FileIdentity& file)
    {
        const std::scoped_lock lock(m_mutex);
        ++m_counts[file];
    }
    void Remove(const FileIdentity& file)
    {
        const std::scoped_lock lock(m_mutex);
        // An entry goes when its count reaches 0, because Holds looks only for its presence. With
        // two connections to a file, closing one leaves 1 and the file still counts as held.
        if (const auto found = m_counts.find(file); found != m_counts.end() && --found->second == 0)
            m_counts.erase(found);
    }
    bool Holds(const FileIdentity& file) const
    {
        const std::scoped_lock lock(m_mutex);
        return m_counts.contains(file);
    }

private:
    mutable std::mutex m_mutex;
    std::map<FileIdentity, int> m_counts;
};

/// Whether a connection of another program reads or writes the file now: only then does it hold a lock.
bool IsLockedElsewhere(const std::string& file)
{
    sqlite3* probe = nullptr;
    const int opened = sqlite3_open_v2(file.c_str(), &probe, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    // SQLite usually hands out a handle even when opening fails, so it is owned before the status
    // is looked at.
    const Database closeAtEnd(probe, sqlite3_close_v2);
    if (opened != SQLITE_OK)
        return false;
    // An exclusive transaction is granted only while no other connection holds a lock. The probe
    // sets no busy timeout, so the answer comes at once, and a granted lock is given back right
    // away.
    const int status = sqlite3_exec(probe, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    if (status == SQLITE_OK)
        sqlite3_exec(probe, "ROLLBACK", nullptr, nullptr, nullptr);
    return status == SQLITE_BUSY || status == SQLITE_LOCKED;
}

/// The path as SQLite has to be given it.
std::string FileName(const CString& path)
{
    // The path is passed on as a C string, which a NUL would cut short and make name another file.
    if (path.Contains(u'\0'))
        Fail(u"The path holds a NUL character.");
    // The prefix keeps SQLite from reading a path as a URI, or as a database in memory.
    std::string file = NativePath(path);
    // So ":memory:" becomes "./:memory:" and names an ordinary file in the current directory.
    if (!file.starts_with('/'))
        file.insert(0, "./");
    return file;
}

class CSqliteDriver : public CDatabaseDriver {
public:
    // A constructor that throws does not run the destructor, so the file is counted last, after
    // each check has passed; otherwise a failed opening would leave it counted for good.
    CSqliteDriver(const std::string& path, bool readOnly)
    {
        sqlite3* database = nullptr;
        const int access = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
        // SQLITE_OPEN_NOMUTEX leaves out SQLite's own locking of the connection, so two threads
        // must not use one driver at the same time.
        const int status = sqlite3_open_v2(path.c_str(), &database, access | SQLITE_OPEN_NOMUTEX, nullptr);
        // The handle is stored before the check: Check reads the error message from it, and it is
        // closed if Check throws.
        m_database.reset(database);
        Check(status);
        sqlite3_busy_timeout(database, kBusyLimitMilliseconds);
        // A quoted name that is no column would otherwise be taken for a text.
        sqlite3_db_config(database, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        sqlite3_db_config(database, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
        // Only a first read shows that the file is a database.
        Check(sqlite3_exec(database, "SELECT count(*) FROM sqlite_schema; PRAGMA synchronous=EXTRA", nullptr, nullptr,
                           nullptr));
        m_file = IdentityOf(path);
        if (m_file)
            OpenFiles::Get().Add(*m_file);
    }
    ~CSqliteDriver() override
    {
        if (m_file)
            OpenFiles::Get().Remove(*m_file);
    }
    CSqliteDriver(const CSqliteDriver&) = delete;
    CSqliteDriver& operator=(const CSqliteDriver&) = delete;

    DatabaseEngine GetEngine() const override { return DatabaseEngine::Sqlite; }
    // Taking the write lock at once lets a second writer wait; one that had already read would be refused.
    void Begin() override { Run(u"BEGIN IMMEDIATE", {}, 0); }
    void Commit() override { Run(u"COMMIT", {}, 0); }
    void Rollback() override { Run(u"ROLLBACK", {}, 0); }
    // SQLite is in autocommit mode whenever no transaction is open. While the caller believes one
    // is, true means that SQLite has rolled it back by itself, as it may after an error such as a
    // full disk.
    bool HasLostTransaction() const override { return sqlite3_get_autocommit(m_database.get()) != 0; }

    // With parameters the text must be a single statement, which is kept for the next call.
    // Without them it may hold several, which are prepared and run in turn and not kept.
    void RunInto(const CString& sql, const Row& parameters, size_t mostRows, ResultSet& result) override
    {
        if (sql.Contains(u'\0'))
            Fail(u"The statement holds a NUL character.");
        if (!parameters.empty()) {
            Kept& kept = KeptStatement(sql);
            return Step(kept.statement.get(), parameters, mostRows, result, &kept);
        }

        const std::string text = ToUtf8(sql);
        // Prepare moves rest past the statement it compiled, and the loop ends at the closing
        // zero. Each statement is compiled only after the one before has run, so it can use a
        // table that was just created.
        for (const char* rest = text.c_str(); *rest;) {
            const Statement statement = Prepare(rest);
            if (!statement)
                continue;
            // The first result with columns is the one returned. Later statements still run, but
            // with a limit of no rows and into a result that is thrown away:
            // "INSERT...;SELECT...;DELETE..." returns the rows of the SELECT, and the DELETE still
            // takes effect.
            if (!result.columns.empty()) {
                ResultSet later;
                Step(statement.get(), parameters, 0, later);
                continue;
            }
            // A result without columns holds no rows, and the next statement's takes its place.
            result = {};
            Step(statement.get(), parameters, mostRows, result);
        }
    }

private:
    void Check(int status) const
    {
        // SQLITE_ROW counts as a failure here, so Step must not pass it on. The message is that of
        // the connection's latest call, so a status has to be checked before the next call
        // replaces it.
        if (status != SQLITE_OK && status != SQLITE_DONE)
            Fail(TextOf(sqlite3_errmsg(m_database.get())));
    }

    /// Null when only blanks or a comment stood before the next statement.
    Statement Prepare(const char*& rest) const
    {
        sqlite3_stmt* statement = nullptr;
        Check(sqlite3_prepare_v2(m_database.get(), rest, -1, &statement, &rest));
        return {statement, sqlite3_finalize};
    }

    /// A statement with parameters, compiled once, and the columns of its result, which cost more to make than a
    /// short statement costs to run.
    struct Kept {
        Statement statement;
        std::vector<ColumnDefinition> columns;
        /// The times that SQLite had compiled the statement again, after a change of its tables, when the columns
        /// were read; -1 before.
        int recompilations = -1;
    };

    // The SQL text itself is the key, so texts that differ by a blank are kept apart. The
    // reference lasts until a later call empties the full map; adding entries does not move it.
    Kept& KeptStatement(const CString& sql)
    {
        if (const auto kept = m_statements.find(sql); kept != m_statements.end())
            return kept->second;
        if (m_statements.size() == kMostKeptStatements)
            m_statements.clear();
        const std::string text = ToUtf8(sql);
        const char* rest = text.c_str();
        Statement statement = Prepare(rest);
        // The second call must find nothing but blanks or a comment. "DELETE FROM t WHERE a=?;"
        // passes, while another statement after the semicolon is refused.
        if (!statement || Prepare(rest))
            Fail(u"Parameters need exactly one statement.");
        return m_statements.emplace(sql, Kept{std::move(statement)}).first->second;
    }

    static std::vector<ColumnDefinition> ColumnsOf(sqlite3_stmt* statement)
    {
        std::vector<ColumnDefinition> columns;
        columns.reserve(sqlite3_column_count(statement));
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            // A computed column such as count(*) has no declared type; SqliteColumn then gets an
            // empty declaration, which matches no known type.
            columns.push_back(
                SqliteColumn(TextOf(sqlite3_column_name(statement, i)), TextOf(sqlite3_column_decltype(statement, i))));
        }
        return columns;
    }

    void Step(sqlite3_stmt* statement, const Row& parameters, size_t mostRows, ResultSet& result,
              Kept* kept = nullptr) const
    {
        // The deleter resets the statement instead of freeing it, on return as well as on an
        // exception. A kept statement can then be bound again, and no unfinished read goes on
        // holding its lock.
        const Statement resetAtEnd(statement, sqlite3_reset);
        // SQLite treats a parameter without a value as NULL, so a missing one would otherwise go
        // unnoticed.
        if (sqlite3_bind_parameter_count(statement) != CountOf(parameters))
            Fail(u"The number of values is not that of the statement's parameters.");
        // SQLite numbers parameters from 1: parameters[0] goes to number 1.
        for (int i = 0; i < CountOf(parameters); ++i)
            Check(Bind(statement, i + 1, parameters[i]));

        // The first step compiles a kept statement again when its table has changed.
        int status = sqlite3_step(statement);
        if (!kept) {
            result.columns = ColumnsOf(statement);
        } else {
            // A change of the table, such as a new column, makes SQLite compile the statement again at its first step.
            const int recompilations = sqlite3_stmt_status(statement, SQLITE_STMTSTATUS_REPREPARE, 0);
            // On the first run the count, 0 or more, differs from the initial -1 and the columns
            // are read. If it is still the same on the next run, the copy is used again.
            if (recompilations != kept->recompilations) {
                kept->columns = ColumnsOf(statement);
                kept->recompilations = recompilations;
            }
            result.columns = kept->columns;
        }
        // The first step has done all that a statement changes; a row that is not wanted is not stepped to.
        while (status == SQLITE_ROW && result.rows.size() < mostRows) {
            Row row;
            row.reserve(result.columns.size());
            for (int i = 0; i < CountOf(result.columns); ++i)
                row.push_back(SqliteValue(StoredValue(statement, i), result.columns[i].type));
            // With mostRows at 1, this row fills the result and no second step is made, so the
            // status stays SQLITE_ROW.
            result.rows.push_back(std::move(row));
            if (result.rows.size() < mostRows)
                status = sqlite3_step(statement);
        }
        if (status != SQLITE_ROW)
            Check(status);
        // SQLite counts the rows of the latest INSERT, UPDATE or DELETE, and a SELECT leaves that
        // count as it was. After a SELECT the number therefore still belongs to an earlier change.
        result.affectedRows = sqlite3_changes64(m_database.get());
    }

    // Declared before m_statements and so destroyed after it: the kept statements are finalized
    // before their connection is closed.
    Database m_database{nullptr, sqlite3_close_v2};
    std::unordered_map<CString, Kept> m_statements;
    std::optional<FileIdentity> m_file;
};

}  // namespace

std::unique_ptr<CDatabaseDriver> OpenSqliteDriver(const CString& path, FileOpening opening)
{
    const std::string file = FileName(path);
    if (opening == FileOpening::CreateNew) {
        // O_EXCL makes the test for an existing file and the creation one step, so of two programs
        // creating the same file only one succeeds. The empty file left here is a valid empty
        // database to SQLite.
        const int descriptor = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0)
            Fail(errno == EEXIST ? u"Database already exists."
                                 : CFileException::FromSystemError(errno, path).GetErrorMessage());
        close(descriptor);
    }
    try {
        return std::make_unique<CSqliteDriver>(file, opening == FileOpening::ReadOnly);
    } catch (const CDatabaseError& error) {
        // Thrown again to add the path, which SQLite's own message may lack.
        Fail(Formatted(u"%s: '%s'", error.GetDescription(), path));
    }
}

bool IsSqliteFileInUse(const CString& path)
{
    const std::string file = FileName(path);
    const std::optional<FileIdentity> identity = IdentityOf(file);
    // A missing file is not in use. The process's own table is asked first, and the file is probed
    // only if it is not listed there.
    return identity && (OpenFiles::Get().Holds(*identity) || IsLockedElsewhere(file));
}

// "VARCHAR(50)" gives the size 50 and the name VARCHAR. Without a bracket the size keeps its
// default, and an unlisted name leaves the type at its default.
ColumnDefinition SqliteColumn(CString name, std::u16string_view declaration)
{
    ColumnDefinition column{std::move(name)};
    const size_t bracket = declaration.find(u'(');
    if (bracket != declaration.npos)
        column.size = LeadingInt32(declaration.substr(bracket + 1));
    const std::u16string_view typeName = TrimmedView(declaration.substr(0, bracket));
    for (const auto& [knownName, type] : kDeclaredTypes) {
        if (EqualsNoCase(knownName, typeName))
            column.type = type;
    }
    return column;
}

// SQLite lets a column hold values of other types than the declared one. What cannot be converted
// is returned as stored, so that one odd value does not make the whole query fail.
COleVariant SqliteValue(COleVariant stored, DataType type)
{
    const bool isWholeType = type == DataType::Integer || type == DataType::SmallInt || type == DataType::BigInt;
    // A real number in a whole-number column, such as 2.5 in an INT column, is handed back
    // unconverted.
    if (isWholeType && stored.GetType() == VT_R8)
        return stored;
    try {
        return ConvertToColumnType(stored, type);
    } catch (const CDatabaseError&) {
        return stored;
    }
}

// 5 becomes a 32-bit value and 3000000000 stays a 64-bit one.
COleVariant ComputedInteger(int64_t value)
{
    return std::in_range<int32_t>(value) ? COleVariant(static_cast<int32_t>(value)) : COleVariant(value);
}

}  // namespace velto
