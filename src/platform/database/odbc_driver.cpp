/*
 * Runs statements through the ODBC driver manager and turns their results into rows of variants.
 * Connecting also asks for the engine's name, which from then on decides how text is encoded,
 * which texts are refused and how column types are read. RunInto binds the values as Parameters,
 * sends the statement and walks through its results, of which ReadResult fetches the first that
 * has columns. Failing calls go through Check, which throws the driver's own message with the
 * passwords masked. Begin leaves autocommit off until Commit or Rollback has succeeded.
 */
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <array>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include "platform/database/connection_text.h"
#include "platform/database/database_error.h"
#include "platform/database/driver.h"
#include "platform/encoding.h"
#include "platform/numbers.h"

namespace velto {
namespace {

// Wide only reinterprets pointers, and buffer sizes are counted in char16_t, so a build in which
// SQLWCHAR has four bytes has to stop here.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t));

constexpr uintptr_t kLoginLimitSeconds = 30;

/// The PostgreSQL driver sets the process's locale and back while it connects, so two connections may not be made at
/// once.
std::mutex g_connecting;

/// Longer parameters have to be declared as long data.
constexpr size_t kMostShortDataBytes = 8000;

// The ODBC functions take input text through pointers that are not const, hence the const_cast;
// the same cast serves the buffers that they fill.
SQLWCHAR* Wide(const char16_t* text)
{
    return reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(text));
}

// ODBC passes an integer attribute in the pointer argument itself: the result is a number in
// disguise and must not be dereferenced.
SQLPOINTER Setting(uintptr_t value)
{
    return reinterpret_cast<SQLPOINTER>(value);
}

/// Owns a handle of the driver manager.
class Handle {
public:
    Handle(SQLSMALLINT type, SQLHANDLE parent) : m_type(type)
    {
        // A constructor that throws runs no destructor, so a handle that was never allocated is
        // not freed either.
        if (!SQL_SUCCEEDED(SQLAllocHandle(type, parent, &m_handle)))
            throw CDatabaseError(CDatabaseError::Code::Failed, u"No ODBC handle could be had.", u"ODBC");
        // The version has to be set before a connection is allocated from the environment; the
        // driver manager refuses that allocation otherwise.
        if (type == SQL_HANDLE_ENV)
            SQLSetEnvAttr(m_handle, SQL_ATTR_ODBC_VERSION, Setting(SQL_OV_ODBC3), 0);
    }
    // A copy would free the same handle a second time.
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { SQLFreeHandle(m_type, m_handle); }

    operator SQLHANDLE() const { return m_handle; }

    // Joins the messages that the last call on this handle left behind. The next ODBC call on the
    // handle clears them, so they have to be read right after the failure.
    CString Diagnostics() const
    {
        CString text;
        std::array<char16_t, 6> state = {};
        std::array<char16_t, 1024> message = {};
        SQLINTEGER nativeCode = 0;
        SQLSMALLINT length = 0;
        // Records count from 1, and the loop ends at the first number that has none. A message
        // longer than the buffer is cut, but still counts as a success and does not end the loop.
        for (SQLSMALLINT record = 1;
             SQL_SUCCEEDED(SQLGetDiagRecW(m_type, m_handle, record, Wide(state.data()), &nativeCode,
                                          Wide(message.data()), message.size() - 1, &length));
             ++record)
            text += CString(message.data()) + u' ';
        return text.Trim().IsEmpty() ? u"The ODBC driver gave no reason." : text;
    }

private:
    SQLSMALLINT m_type;
    SQLHANDLE m_handle = SQL_NULL_HANDLE;
};

/// A parameter's value in the form in which the driver reads it while the statement runs.
struct Parameter {
    // Left at these defaults, a parameter is an SQL NULL; ToParameter returns just that for
    // VT_EMPTY and VT_NULL.
    SQLSMALLINT valueType = SQL_C_CHAR;
    SQLSMALLINT sqlType = SQL_VARCHAR;
    SQLULEN size = 1;
    SQLSMALLINT digits = 0;
    std::string data;
    SQLLEN length = SQL_NULL_DATA;
};

template <class Number>
Parameter NumberParameter(SQLSMALLINT valueType, SQLSMALLINT sqlType, Number value)
{
    // The number's raw bytes become the data. Size and digits stay 0 because ODBC ignores them for
    // integers and floating-point types.
    return {valueType, sqlType, 0, 0, std::string(reinterpret_cast<const char*>(&value), sizeof value), sizeof value};
}

Parameter DataParameter(SQLSMALLINT valueType, SQLSMALLINT shortType, SQLSMALLINT longType, std::string data)
{
    const size_t length = data.size();
    // ODBC wants the column size in characters but the length in bytes. A wide text of 5000 units
    // has 10000 bytes, so it goes as the long type with size 5000. An empty value is declared with
    // size 1, as a driver may refuse a size of 0.
    const size_t size = valueType == SQL_C_WCHAR ? length / sizeof(SQLWCHAR) : length;
    return {valueType,
            length > kMostShortDataBytes ? longType : shortType,
            std::max<size_t>(size, 1),
            0,
            std::move(data),
            static_cast<SQLLEN>(length)};
}

/// The driver would join a lone surrogate to the character after it, or refuse the text; it becomes U+FFFD instead.
CString WithPairedSurrogates(const CString& text)
{
    const auto isSurrogate = [](char16_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; };
    // This does not tell a proper pair from a lone half, so a text with either takes the way
    // through UTF-8.
    if (std::ranges::none_of(text.View(), isSurrogate))
        return text;
    return FromUtf8(ToUtf8(text));
}

DataType TypeOf(SQLSMALLINT sqlType)
{
    switch (sqlType) {
    case SQL_BIT: return DataType::Boolean;
    case SQL_TINYINT:
    case SQL_SMALLINT: return DataType::SmallInt;
    case SQL_INTEGER: return DataType::Integer;
    case SQL_BIGINT: return DataType::BigInt;
    case SQL_REAL: return DataType::Single;
    case SQL_FLOAT:
    case SQL_DOUBLE: return DataType::Double;
    case SQL_NUMERIC:
    // Unknown sends the value through NumberFromText, which chooses between an integer and a
    // decimal by the digits.
    case SQL_DECIMAL: return DataType::Unknown;
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIMESTAMP: return DataType::TimeStamp;
    case SQL_GUID: return DataType::Guid;
    case SQL_BINARY:
    case SQL_VARBINARY: return DataType::VarBinary;
    case SQL_LONGVARBINARY: return DataType::LongVarBinary;
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR: return DataType::LongVarWChar;
    default: return DataType::VarWChar;
    }
}

/// A decimal or a computed number, such as a count or @@IDENTITY.
COleVariant NumberFromText(const CString& text)
{
    // "12" is scanned to its end and becomes an integer, while "12.50" has characters left over
    // and becomes a decimal. So does a whole number that is too large for 64 bits.
    const auto whole = ScanInt64(text);
    if (whole.length == text.View().size() && !whole.outOfRange)
        return ComputedInteger(whole.value);
    return COleVariant::Decimal(text);
}

class COdbcDriver : public CDatabaseDriver {
public:
    COdbcDriver(const CConnectionText& text, bool readOnly) : m_text(text)
    {
        const std::scoped_lock connecting(g_connecting);
        // The login limit works only if it is set before the connection is made.
        SQLSetConnectAttrW(m_connection, SQL_ATTR_LOGIN_TIMEOUT, Setting(kLoginLimitSeconds), 0);
        if (readOnly)
            SQLSetConnectAttrW(m_connection, SQL_ATTR_ACCESS_MODE, Setting(SQL_MODE_READ_ONLY), 0);
        // The SQLite driver would create a missing file; the others ignore an item that they do not know.
        const CString items = text.ForOdbc() + u"NoCreat=1;";
        // Without a prompt, missing login data is an error and no dialog opens. If Check throws
        // here, ~COdbcDriver does not run, but the members still free their handles.
        Check(SQLDriverConnectW(m_connection, nullptr, Wide(items.GetString()), SQL_NTS, nullptr, 0, nullptr,
                                SQL_DRIVER_NOPROMPT),
              m_connection);

        std::array<char16_t, 64> name = {};
        // This length is in bytes, not characters, and leaves room for the final zero. A name that
        // matches neither test keeps the engine at SQL Server.
        SQLGetInfoW(m_connection, SQL_DBMS_NAME, name.data(), sizeof name - sizeof(char16_t), nullptr);
        if (StartsWithNoCase(name.data(), u"PostgreSQL"))
            m_engine = DatabaseEngine::PostgreSql;
        else if (StartsWithNoCase(name.data(), u"SQLite"))
            m_engine = DatabaseEngine::Sqlite;
    }

    ~COdbcDriver() override
    {
        // SQLDisconnect refuses while a transaction is open, so that is rolled back first. Both
        // results are ignored because a destructor must not throw.
        SQLEndTran(SQL_HANDLE_DBC, m_connection, SQL_ROLLBACK);
        SQLDisconnect(m_connection);
    }

    DatabaseEngine GetEngine() const override { return m_engine; }
    // ODBC has no call to begin a transaction: with autocommit off, the next statement opens one.
    void Begin() override { SetAutoCommit(SQL_AUTOCOMMIT_OFF); }
    void Commit() override { End(SQL_COMMIT); }
    void Rollback() override { End(SQL_ROLLBACK); }

    void RunInto(const CString& sql, const Row& values, size_t mostRows, ResultSet& result) override
    {
        RefuseNul(sql);
        // SQLBindParameter keeps the addresses of data and length until the statement runs. A
        // deque leaves its elements in place as it grows, where a vector would move them. Declared
        // before the statement, it also outlives that handle.
        std::deque<Parameter> parameters;
        const Handle statement(SQL_HANDLE_STMT, m_connection);
        // Braces in a statement are the engine's, not escapes of the driver.
        if (m_engine != DatabaseEngine::SqlServer)
            SQLSetStmtAttrW(statement, SQL_ATTR_NOSCAN, Setting(SQL_NOSCAN_ON), 0);
        for (const COleVariant& value : values) {
            Parameter& p = parameters.emplace_back(ToParameter(value));
            // Parameter numbers count from 1, so the size after adding the value is its number.
            Check(SQLBindParameter(statement, parameters.size(), SQL_PARAM_INPUT, p.valueType, p.sqlType, p.size,
                                   p.digits, p.data.data(), p.data.size(), &p.length),
                  statement);
        }

        // An error in a later statement of a batch shows only when its result is asked for.
        SQLRETURN status = Send(statement, sql);
        // For "UPDATE ...;SELECT ..." with no row to update, SQL_NO_DATA here does not mean the
        // end of the batch. Without this step the loop below would not start and the SELECT would
        // be lost.
        if (status == SQL_NO_DATA)  // The first statement changed no row.
            status = SQLMoreResults(statement);
        for (; status != SQL_NO_DATA; status = SQLMoreResults(statement)) {
            Check(status, statement);
            // Until a result with columns turns up, each one replaces the one before, so a batch
            // of plain changes ends with the row count of its last result. After that, later
            // results are still stepped through, but not read.
            if (result.columns.empty()) {
                result = {};
                ReadResult(statement, mostRows, result);
            }
        }
    }

private:
    // The handle has to be the one that the failed call was made on, as the diagnostics hang on
    // it. SQL_NO_DATA counts as a failure here, so callers that expect it test for it first.
    void Check(SQLRETURN status, const Handle& handle) const
    {
        if (!SQL_SUCCEEDED(status))
            throw CDatabaseError(CDatabaseError::Code::Failed, m_text.HidePasswordsIn(handle.Diagnostics()), u"ODBC");
    }

    /// The drivers would silently cut the text there.
    void RefuseNul(const CString& text) const
    {
        if (m_engine != DatabaseEngine::SqlServer && text.Contains(u'\0'))
            throw CDatabaseError(CDatabaseError::Code::TypeMismatch, u"A text cannot hold a NUL character.", u"ODBC");
    }

    /// The SQLite driver speaks UTF-8 only, and the driver manager would convert through the process locale.
    bool IsNarrow() const { return m_engine == DatabaseEngine::Sqlite; }

    void SetAutoCommit(uintptr_t mode)
    {
        Check(SQLSetConnectAttrW(m_connection, SQL_ATTR_AUTOCOMMIT, Setting(mode), 0), m_connection);
    }

    void End(SQLSMALLINT completion)
    {
        // The transaction has to end before autocommit comes back, since switching that on commits
        // whatever is open: in the other order a Rollback would commit. If SQLEndTran fails, Check
        // throws with autocommit still off, so a Rollback can follow.
        Check(SQLEndTran(SQL_HANDLE_DBC, m_connection, completion), m_connection);
        SetAutoCommit(SQL_AUTOCOMMIT_ON);
    }

    SQLRETURN Send(const Handle& statement, const CString& sql) const
    {
        if (!IsNarrow()) {
            // The length is passed along because a statement for SQL Server may hold a NUL, at
            // which SQL_NTS would stop.
            const CString paired = WithPairedSurrogates(sql);
            return SQLExecDirectW(statement, Wide(paired.GetString()), paired.GetLength());
        }
        std::string text = ToUtf8(sql);
        // SQL_NTS is enough here, as RunInto has already refused a NUL in a statement for SQLite.
        return SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
    }

    Parameter TextParameter(CString text) const
    {
        // As in a text written into the statement: no text of this server can hold a NUL, and a respondent's whole
        // interview must not fail for one.
        if (m_engine == DatabaseEngine::PostgreSql)
            text.Replace(u'\0', u'\uFFFD');
        // With the replacement above and SQL Server exempt, this can refuse only a text for
        // SQLite.
        RefuseNul(text);
        if (IsNarrow())
            return DataParameter(SQL_C_CHAR, SQL_VARCHAR, SQL_LONGVARCHAR, ToUtf8(text));
        return DataParameter(SQL_C_WCHAR, SQL_WVARCHAR, SQL_WLONGVARCHAR, ToUtf16Le(WithPairedSurrogates(text)));
    }

    Parameter DateParameter(DATE date) const
    {
        Parameter parameter = TextParameter(SqlDateText(date));
        // SQL Server reads a plain text by the language of the login.
        if (m_engine == DatabaseEngine::SqlServer) {
            // The value still travels as wide text; only the declared type changes, so the
            // conversion follows the timestamp format and not the login's language. The three
            // digits are those of the fraction of a second.
            parameter.sqlType = SQL_TYPE_TIMESTAMP;
            parameter.digits = 3;
        }
        return parameter;
    }

    Parameter ToParameter(const COleVariant& value) const
    {
        switch (value.GetType()) {
        case VT_EMPTY:
        case VT_NULL: return {};
        // Bound as an integer and not as a bit, which suits the numeric(1,0) that Boolean columns
        // have in PostgreSQL.
        case VT_BOOL: return NumberParameter(SQL_C_SLONG, SQL_INTEGER, int32_t{value.GetBool()});
        case VT_I8: return NumberParameter(SQL_C_SBIGINT, SQL_BIGINT, value.GetInteger());
        case VT_R4:
        case VT_R8:
        case VT_CY: return NumberParameter(SQL_C_DOUBLE, SQL_DOUBLE, value.GetDouble());
        case VT_DATE: return DateParameter(value.GetDouble());
        case VT_BSTR:
        // A decimal goes as text because a double could not hold all its digits.
        case VT_DECIMAL: return TextParameter(value.GetText());
        case kVariantBytes:
            return DataParameter(SQL_C_BINARY, SQL_VARBINARY, SQL_LONGVARBINARY,
                                 {value.GetBytes().begin(), value.GetBytes().end()});
        default: return NumberParameter(SQL_C_SLONG, SQL_INTEGER, static_cast<int32_t>(value.GetInteger()));
        }
    }

    CString ColumnAttribute(const Handle& statement, SQLUSMALLINT number, SQLUSMALLINT attribute) const
    {
        std::array<char16_t, 256> text = {};
        // The buffer size is in bytes here, whereas SQLDescribeColW below counts characters. A
        // longer text is cut to 255 characters without an error.
        Check(SQLColAttributeW(statement, number, attribute, text.data(), sizeof text - sizeof(char16_t), nullptr,
                               nullptr),
              statement);
        return text.data();
    }

    ColumnDefinition DescribeColumn(const Handle& statement, SQLUSMALLINT number) const
    {
        std::array<char16_t, 256> name = {};
        SQLSMALLINT sqlType = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        Check(SQLDescribeColW(statement, number, Wide(name.data()), name.size() - 1, nullptr, &sqlType, &size, &digits,
                              nullptr),
              statement);
        ColumnDefinition column{name.data(), TypeOf(sqlType), static_cast<int32_t>(size)};
        if (m_engine == DatabaseEngine::SqlServer)
            return column;

        const CString typeName = ColumnAttribute(statement, number, SQL_DESC_TYPE_NAME);
        if (m_engine == DatabaseEngine::Sqlite) {
            // The declared type wins over the driver's own mapping; a declaration that
            // SqliteColumn does not know leaves that mapping in place.
            if (const DataType declared = SqliteColumn({}, typeName).type; declared != DataType::Unknown)
                column.type = declared;
        } else if (typeName == u"bool") {
            column.type = DataType::Boolean;
        }
        // A bigint without a base table is computed, as by count(*). As Unknown it is read by its
        // value, so that a small count can become a VT_I4.
        if (column.type == DataType::BigInt && ColumnAttribute(statement, number, SQL_DESC_BASE_TABLE_NAME).IsEmpty())
            column.type = DataType::Unknown;
        return column;
    }

    /// Nothing for NULL.
    std::optional<std::string> ReadData(const Handle& statement, SQLUSMALLINT number, SQLSMALLINT valueType) const
    {
        // The driver ends each piece of character data with a zero, which needs room beyond the
        // data and is cut off again by the resize below. Binary data has none.
        const size_t terminator = valueType == SQL_C_WCHAR ? sizeof(SQLWCHAR) : valueType == SQL_C_CHAR ? 1 : 0;
        std::string data;
        for (size_t room = 256;; room *= 4) {
            const size_t start = data.size();
            data.resize(start + room + terminator);
            SQLLEN left = 0;
            Check(SQLGetData(statement, number, valueType, data.data() + start, room + terminator, &left), statement);
            if (left == SQL_NULL_DATA)
                return std::nullopt;
            // The driver reports what was left before this call. For 1000 bytes the first call
            // says 1000, more than its room of 256, so 256 are kept; the second says 744, which
            // fits into 1024, and the value is complete. SQL_NO_TOTAL means that the rest is
            // unknown, so the piece counts as full.
            const bool isComplete = left != SQL_NO_TOTAL && static_cast<size_t>(left) <= room;
            data.resize(start + (isComplete ? left : room));
            if (isComplete)
                return data;
        }
    }

    COleVariant ReadValue(const Handle& statement, SQLUSMALLINT number, DataType type) const
    {
        const bool isBinary = type == DataType::VarBinary || type == DataType::LongVarBinary;
        // Values other than binary ones are fetched as text, in UTF-8 or UTF-16, and converted by
        // the column's type afterwards.
        const auto data = ReadData(statement, number, isBinary ? SQL_C_BINARY : IsNarrow() ? SQL_C_CHAR : SQL_C_WCHAR);
        if (!data)
            return COleVariant::Null();
        if (isBinary)
            return CByteArray(data->begin(), data->end());
        if (IsNarrow())
            return SqliteValue(FromUtf8(*data), type);
        const CString text = FromUtf16Le(*data);
        return type == DataType::Unknown ? NumberFromText(text) : ConvertToColumnType(text, type);
    }

    /// The rows that are not read are dropped with the result when the statement moves on.
    void ReadResult(const Handle& statement, size_t mostRows, ResultSet& result) const
    {
        SQLSMALLINT count = 0;
        Check(SQLNumResultCols(statement, &count), statement);
        // No columns means that the statement gave no result set, so only its row count is kept.
        if (count == 0) {
            SQLLEN affected = 0;
            SQLRowCount(statement, &affected);
            result.affectedRows = affected;
            return;
        }
        for (SQLSMALLINT number = 1; number <= count; ++number)
            result.columns.push_back(DescribeColumn(statement, number));
        // With `mostRows` 0 nothing is fetched, but the columns are already described.
        while (result.rows.size() < mostRows) {
            const SQLRETURN status = SQLFetch(statement);
            if (status == SQL_NO_DATA)
                break;
            Check(status, statement);
            Row row;
            // Drivers need not allow SQLGetData out of order, so the columns are read from left to
            // right.
            for (SQLSMALLINT i = 0; i < count; ++i)
                row.push_back(ReadValue(statement, i + 1, result.columns[i].type));
            // A row is added only when all its values have been read, so a failure leaves just the
            // whole rows before it.
            result.rows.push_back(std::move(row));
        }
    }

    // Kept after connecting because Check needs the passwords to mask them in later messages.
    CConnectionText m_text;
    // Must stay declared before m_connection, which is allocated from it and has to be freed
    // first.
    Handle m_environment{SQL_HANDLE_ENV, SQL_NULL_HANDLE};
    Handle m_connection{SQL_HANDLE_DBC, m_environment};
    DatabaseEngine m_engine = DatabaseEngine::SqlServer;
};

}  // namespace

std::unique_ptr<CDatabaseDriver> OpenOdbcDriver(const CConnectionText& text, bool readOnly)
{
    return std::make_unique<COdbcDriver>(text, readOnly);
}

}  // namespace velto
