#pragma once

#include <memory>

#include "platform/database/schema.h"

namespace velto {

class CConnectionText;

enum class DatabaseEngine { Sqlite, PostgreSql, SqlServer };

/// An open link to one engine, under CADOConnection. Every failure throws CDatabaseError.
class CDatabaseDriver {
public:
    virtual ~CDatabaseDriver() = default;

    /// An engine that is none of ours counts as SQL Server, whose statements pass unchanged.
    virtual DatabaseEngine GetEngine() const = 0;
    /// Runs SQL of the engine's own dialect. The result is that of the first statement that has columns, of which
    /// no more than `mostRows` rows are read; every statement runs all the same.
    ResultSet Run(const CString& sql, const Row& parameters, size_t mostRows)
    {
        ResultSet result;
        RunInto(sql, parameters, mostRows, result);
        return result;
    }
    /// The same into an empty `result`, which receives each row as it is read: when a later row fails, those before
    /// it stay there.
    virtual void RunInto(const CString& sql, const Row& parameters, size_t mostRows, ResultSet& result) = 0;
    /// The outermost transaction.
    virtual void Begin() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    /// Whether the engine has given up the transaction that Begin started.
    virtual bool HasLostTransaction() const { return false; }
};

enum class FileOpening { Existing, ReadOnly, CreateNew };

std::unique_ptr<CDatabaseDriver> OpenSqliteDriver(const CString& path, FileOpening opening);
/// Whether a connection of this process holds the file open, or one of another program is reading or writing it.
bool IsSqliteFileInUse(const CString& path);
std::unique_ptr<CDatabaseDriver> OpenOdbcDriver(const CConnectionText& text, bool readOnly);

/// The type and size that an SQLite declaration such as "VARCHAR(255)" stands for.
ColumnDefinition SqliteColumn(CString name, std::u16string_view declaration);
/// SQLite lets any column hold any value; one that does not fit the declared type is left as it is.
COleVariant SqliteValue(COleVariant stored, DataType type);
/// VT_I4 when it fits, else VT_I8.
COleVariant ComputedInteger(int64_t value);

}  // namespace velto
