#include "storage/ado_recordset.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

#include "platform/database/ado_catalog.h"
#include "platform/encoding.h"
#include "storage/velto_recordset.h"

#include "support/printers.h"
#include "support/test_database.h"

namespace velto {
namespace {

/// Each column with the values of its type that it takes, one to a row. A row past a column's values holds NULL.
const std::vector<std::pair<ColumnDefinition, Row>> kEveryType = {
    {{u"1234;1", DataType::Boolean}, {true, false}},
    {{u"1234;2", DataType::SmallInt}, {int16_t{-32768}, int16_t{1}}},
    {{u"1234;3", DataType::Integer}, {INT32_MIN, 0}},
    {{u"1234;4", DataType::BigInt}, {INT64_MAX}},
    {{u"1234;5", DataType::Single}, {0.1F}},
    {{u"1234;6", DataType::Double}, {0.1 + 0.2, -999999.99}},
    {{u"1234;7", DataType::TimeStamp}, {COleDateTime(2021, 7, 1, 10, 0, 1), COleDateTime(-1.25)}},
    {{u"1234;8", DataType::Guid}, {u"{0A1B2C3D-0000-4000-8000-00000000000F}"}},
    {{u"1234;9", DataType::VarWChar, 50}, {u"", u"é中😀", u"it's; 0x41 N'é' --"}},
    {{u"1234;10", DataType::LongVarWChar}, {u"", CString(u'中', 5000) + u"😀"}},
    {{u"1234;11", DataType::VarBinary, 8}, {CByteArray(), CByteArray{0, 255, '\''}}},
    {{u"1234;12", DataType::LongVarBinary}, {CByteArray(), CByteArray(20000, 0)}},
};

/// A row of the table of every type, whose columns are exchanged as variants.
class VariantRow : public CADORecordset {
public:
    VariantRow() : m_values(kEveryType.size()) {}

    void ReadData(bool write) override
    {
        for (size_t i = 0; i < kEveryType.size(); ++i)
            ADO_Variant(write, kEveryType[i].first.name, m_values[i]);
    }
    CString GetDefaultSQL() override { return u"[Every Type]"; }
    const CString& GetFilter() const override { return m_none; }
    const CString& GetOrder() const override { return m_none; }
    bool IsDirectInsert() const { return m_bDirectInsert; }

    Row m_values;

private:
    CString m_none;
};

size_t RowCount()
{
    size_t count = 0;
    for (const auto& [column, values] : kEveryType)
        count = std::max(count, values.size());
    return count + 1;
}

COleVariant ValueAt(size_t column, size_t row)
{
    const Row& values = kEveryType[column].second;
    return row < values.size() ? values[row] : COleVariant::Null();
}

class AdoRecordset : public OnEachEngine {
protected:
    /// The texts of column T in the rows that the filter picks, in the order of the column `orderBy`, joined by ",".
    CString ReadTexts(const CString& table, const CString& orderBy, const CString& filter)
    {
        CVeltoRecordsetADO rows;
        rows.SetTableName(table);
        rows.SetFilter(filter);
        rows.SetOrder(orderBy);
        rows.ADOOpen(m_connection);
        CString texts;
        for (; !rows.IsEOF(); rows.MoveNext())
            texts += (texts.IsEmpty() ? u"" : u",") + rows.GetFieldValueString(u"T");
        return texts;
    }
};
INSTANTIATE_TEST_SUITE_P(On, AdoRecordset, EachEngine(), EngineName);

TEST_P(AdoRecordset, InsertsEveryTypeDirectlyAndThroughTheRecordSet)
{
    const CADOCatalog catalog(m_connection);
    for (const bool direct : {true, false}) {
        SCOPED_TRACE(direct ? "direct" : "through the record set");
        CADOTable table(u"Every Type");
        for (const auto& [column, values] : kEveryType)
            table.AppendColumn(column);
        catalog.AppendTable(table);

        VariantRow written;
        written.ADOOpen(m_connection, LockType::Optimistic, CursorType::Keyset, false, direct);
        EXPECT_EQ(written.IsDirectInsert(), direct);
        for (size_t row = 0; row < RowCount(); ++row) {
            written.ADOAddNew();
            for (size_t column = 0; column < kEveryType.size(); ++column)
                written.m_values[column] = ValueAt(column, row);
            written.ADOUpdate();
        }
        // A direct insert leaves the record set as it was read.
        EXPECT_EQ(written.IsADOEOF(), direct);

        VariantRow read;
        read.ADOOpen(m_connection);
        read.ADOMoveFirst();
        for (size_t row = 0; row < RowCount(); ++row, read.ADOMoveNext()) {
            ASSERT_FALSE(read.IsADOEOF());
            read.ReadData(false);
            for (size_t column = 0; column < kEveryType.size(); ++column) {
                EXPECT_TRUE(read.m_values[column] == ValueAt(column, row))
                    << kEveryType[column].first.name << " in row " << row << " has the type "
                    << read.m_values[column].GetType();
            }
        }
        EXPECT_TRUE(read.IsADOEOF());
        catalog.DeleteTable(u"Every Type");
    }
}

// Rows picked by a filter of a column and a number, as the stores find a row by its key, each key after the other in
// one connection, and read again after a change; and filters of other shapes beside them.
TEST_P(AdoRecordset, ReadsTheRowsThatAFilterOfAColumnAndANumberPicks)
{
    CADOTable table(u"Keyed");
    table.AppendColumn({u"K", DataType::Integer});
    table.AppendColumn({u"T", DataType::VarWChar, 20});
    CADOCatalog(m_connection).AppendTable(table);
    Query(u"INSERT INTO Keyed (K, T) VALUES (3, 'three'), (4, 'four'), (-2, 'minus two'), (2147483647, 'most')");
    const auto read = [&](const CString& filter) { return ReadTexts(u"Keyed", u"[K]", filter); };
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"[K]=3", u"three"},
        {u"[K]=4", u"four"},
        {u"[K]=-2", u"minus two"},
        {u"[K]=9", u""},
        {u"[K]=03", u"three"},
        {u"[K]=2147483647", u"most"},
        {u"[K]=3 OR [K]=4", u"three,four"},
        {u"[K]=-2 OR 1=1", u"minus two,three,four,most"},
        {u"[K]=3", u"three"},
    };
    for (const auto& [filter, expected] : cases)
        EXPECT_EQ(read(filter), expected) << ToUtf8(filter);

    CVeltoRecordsetADO row;
    row.SetTableName(u"Keyed");
    row.SetFilter(u"[K]=4");
    row.ADOOpen(m_connection);
    Query(u"UPDATE Keyed SET T = 'four again' WHERE K = 4");
    row.ADORequery();
    EXPECT_EQ(row.GetFieldValueString(u"T"), u"four again");
}

// A filter of a column and a number reads what the same filter reads written as any other condition, where the
// number stands at the edges of what a key holds and past them, is negative or zero, has leading zeros or no digits,
// for a column whose name needs its brackets, and, where the engine compares a text with a number, for a column of
// texts that hold numbers: each filter is read as it stands and within parentheses, which no key filter has.
TEST_P(AdoRecordset, ReadsWithAKeyFilterWhatTheSameConditionReadsOtherwise)
{
    CADOTable table(u"Edges");
    table.AppendColumn({u"Key No", DataType::Integer});
    table.AppendColumn({u"T", DataType::VarWChar, 20});
    CADOCatalog(m_connection).AppendTable(table);
    Query(u"INSERT INTO Edges ([Key No], T) VALUES (0, '5'), (5, '05'), (-999999999, 'a'), (999999999, 'b'), "
          u"(1000000000, 'c'), (-2147483648, 'd'), (2147483647, 'e'), (7, '7.0')");
    const auto read = [&](const CString& filter) { return ReadTexts(u"Edges", u"[Key No]", filter); };
    std::vector<std::pair<CString, CString>> cases = {
        {u"[Key No]=0", u"5"},          {u"[Key No]=-0", u"5"},          {u"[Key No]=00", u"5"},
        {u"[Key No]=005", u"05"},       {u"[Key No]=5", u"05"},          {u"[Key No]=-5", u""},
        {u"[Key No]=7", u"7.0"},        {u"[Key No]=-999999999", u"a"},  {u"[Key No]=999999999", u"b"},
        {u"[Key No]=1000000000", u"c"}, {u"[Key No]=-2147483648", u"d"}, {u"[Key No]=2147483647", u"e"},
        {u"[Key No]=2147483648", u""},  {u"[Key No]=99999999999", u""},  {u"[Key No]=4294967301", u""},
        {u"[Key No]=-4294967301", u""},
    };
    if (GetParam() == DatabaseEngine::Sqlite) {
        // A column of texts compares the number as a text, and a number with leading zeros is the number.
        cases.insert(cases.end(), {{u"[T]=5", u"5"}, {u"[T]=05", u"5"}, {u"[T]=7", u""}, {u"[T]=-0", u""}});
    }
    std::mt19937 random(42);
    for (int count = 0; count < 40; ++count) {
        const int32_t number = std::uniform_int_distribution<int32_t>(-1'000'000'000, 1'000'000'000)(random);
        cases.emplace_back(u"[Key No]=" + FromUtf8(std::to_string(number)), number == 0   ? u"5"
                                                                            : number == 5 ? u"05"
                                                                            : number == 7 ? u"7.0"
                                                                                          : u"");
    }
    for (const auto& [filter, expected] : cases) {
        EXPECT_EQ(read(filter), expected) << ToUtf8(filter);
        EXPECT_EQ(read(u"(" + filter + u")"), expected) << ToUtf8(filter);
    }
}

/// The exchanges that only host programs use, over text columns, so that what they store can be seen.
class HostRow : public CADORecordset {
public:
    void ReadData(bool write) override
    {
        ADO_UnicodeText(write, u"Unicode", m_unicode);
        ADO_Text_Ex(write, u"Optional", m_optional, true);
        ADO_Date(write, u"Stamp", m_stamp);
    }
    CString GetDefaultSQL() override { return u"[Host]"; }
    const CString& GetFilter() const override { return m_none; }
    const CString& GetOrder() const override { return m_none; }

    CString m_unicode;
    CString m_optional;
    TIMESTAMP_STRUCT m_stamp;

private:
    CString m_none;
};

TEST_P(AdoRecordset, ExchangesTheFormsThatHostsUse)
{
    CADOTable table(u"Host");
    for (const CString name : {u"Unicode", u"Optional", u"Stamp"})
        table.AppendColumn({name, DataType::LongVarWChar});
    CADOCatalog(m_connection).AppendTable(table);

    HostRow row;
    row.ADOOpen(m_connection);
    row.ADOAddNew();
    row.m_unicode = u"é€😀";
    row.m_stamp = {2021, 7, 1, 10, 0, 59, 123'456'789};
    row.ADOUpdate();
    const CString everything = u"SELECT Unicode,Optional,Stamp FROM Host";
    EXPECT_EQ(Query(everything), u"é€😀,NULL,2021-07-01 10:00:59.1234567");

    Query(u"UPDATE Host SET Stamp='2021-07-01 10:00:59.7654321'");
    row.ADORequery();
    row.ADOEdit();
    EXPECT_EQ(row.m_unicode, u"é&#8364;&#55357;&#56832;");
    EXPECT_EQ(row.m_optional, u"");
    EXPECT_EQ(row.m_stamp.fraction, 765'432'100U);
    row.m_unicode = u"€";
    row.m_stamp.fraction = 5'000'000;
    row.ADOUpdate();
    EXPECT_EQ(Query(everything), u"€,NULL,2021-07-01 10:00:59.0050000");

    EXPECT_EQ(CADORecordset::GetVariantAsDouble(int16_t{-3}), -3);
    EXPECT_EQ(CADORecordset::GetVariantAsDouble(u"7"), 0);
    EXPECT_EQ(CADORecordset::GetVariantAsDouble(COleVariant::Null()), 0);
}

TEST_P(AdoRecordset, CutsATimeStampToTheMillisecondInADateColumn)
{
    CADOTable table(u"Host");
    table.AppendColumn({u"Unicode", DataType::LongVarWChar});
    table.AppendColumn({u"Optional", DataType::LongVarWChar});
    table.AppendColumn({u"Stamp", DataType::TimeStamp});
    CADOCatalog(m_connection).AppendTable(table);
    const TIMESTAMP_STRUCT lastInstant = {2021, 12, 31, 23, 59, 59, 999'999'999};

    for (const bool direct : {true, false}) {
        HostRow row;
        row.ADOOpen(m_connection, LockType::Optimistic, CursorType::Keyset, false, direct);
        row.ADOAddNew();
        row.m_unicode = direct ? u"direct" : u"through the record set";
        row.m_stamp = lastInstant;
        row.ADOUpdate();
    }
    HostRow row;
    row.ADOOpen(m_connection);
    row.ADOMoveFirst();
    row.ADOEdit();
    row.m_stamp.fraction = 123'999'999;
    row.ADOUpdate();

    std::vector<uint32_t> fractions;
    for (row.ADORequery(); !row.IsADOEOF(); row.ADOMoveNext()) {
        row.ADOEdit();
        EXPECT_EQ(row.m_stamp.year * 10000 + row.m_stamp.month * 100 + row.m_stamp.day, 20211231);
        EXPECT_EQ(row.m_stamp.hour * 10000 + row.m_stamp.minute * 100 + row.m_stamp.second, 235959);
        fractions.push_back(row.m_stamp.fraction);
    }
    EXPECT_EQ(fractions, (std::vector<uint32_t>{123'000'000, 999'000'000}));
}

TEST_P(AdoRecordset, CutsABoundTimeToTheMillisecondOnEveryPath)
{
    CADOTable table(u"Times");
    table.AppendColumn({u"Stamp", DataType::TimeStamp});
    table.AppendColumn({u"Text", DataType::LongVarWChar});
    CADOCatalog(m_connection).AppendTable(table);
    const COleDateTime lastInstant = COleDateTime(2024, 5, 1, 23, 59, 59) + COleDateTimeSpan(0.9996 / 86400);
    const COleDateTime exact = COleDateTime(2024, 5, 1, 12, 0, 0) + COleDateTimeSpan(0.123 / 86400);
    for (const COleDateTime& time : {lastInstant, exact})
        m_connection->Execute(u"INSERT INTO Times (Stamp, Text) VALUES (?, ?)", {COleVariant(time), COleVariant(time)});
    EXPECT_EQ(Query(u"SELECT Text FROM Times ORDER BY Text"), u"2024-05-01 12:00:00.123;2024-05-01 23:59:59.999");
    const ResultSet stamps = m_connection->Execute(u"SELECT Stamp FROM Times ORDER BY Stamp");
    ASSERT_EQ(stamps.rows.size(), 2U);
    SYSTEMTIME fields;
    ASSERT_TRUE(COleDateTime(stamps.rows[1][0].GetDouble()).GetAsPreciseSystemTime(fields));
    EXPECT_EQ(fields.wDay * 1000000 + fields.wHour * 10000 + fields.wMinute * 100 + fields.wSecond, 1235959);
    EXPECT_EQ(fields.wMilliseconds, 999);
    ASSERT_TRUE(COleDateTime(stamps.rows[0][0].GetDouble()).GetAsPreciseSystemTime(fields));
    EXPECT_EQ(fields.wMilliseconds, 123);
}

TEST_P(AdoRecordset, CutsGeneratedTimesToTheMillisecondWhetherBoundOrWritten)
{
    // Times over the whole range of dates, those before 1899 included, with parts below the millisecond just above
    // a whole one, just below the next and halfway, as well as none; every one is stored in its own millisecond, as a
    // date and as a text, and a time that is read back is written back the same.
    CADOTable table(u"Times");
    table.AppendColumn({u"Id", DataType::Integer});
    table.AppendColumn({u"Stamp", DataType::TimeStamp});
    table.AppendColumn({u"Text", DataType::LongVarWChar});
    CADOCatalog(m_connection).AppendTable(table);
    constexpr uint32_t kSeed = 44;
    constexpr int kCount = 300;
    std::mt19937 random(kSeed);
    const auto draw = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    std::vector<CString> expected;
    // Two that are not left to chance: a whole millisecond that its number holds a little below, and a time before
    // 1899 a little below midnight, which is the start of the next day.
    const std::pair<COleDateTime, CString> kFixed[] = {
        {COleDateTime(1997, 8, 3, 0, 29, 31) + COleDateTimeSpan(0.013 / kSecondsPerDay), u"1997-08-03 00:29:31.013"},
        {COleDateTime(1850, 5, 1, 23, 59, 59) + COleDateTimeSpan(0.9999997 / kSecondsPerDay),
         u"1850-05-02 00:00:00.000"},
    };
    for (const auto& [time, text] : kFixed) {
        m_connection->Execute(u"INSERT INTO Times (Id, Stamp, Text) VALUES (?, ?, ?)",
                              {static_cast<int>(expected.size()), COleVariant(time), COleVariant(time)});
        expected.push_back(text);
    }
    for (int id = static_cast<int>(expected.size()); id < kCount; ++id) {
        const int year = id % 4 == 0 ? draw(100, 1899) : draw(1900, 9999);
        const bool isLastSecond = id % 3 == 0;
        const COleDateTime seconds(year, draw(1, 12), draw(1, 28), isLastSecond ? 23 : draw(0, 23),
                                   isLastSecond ? 59 : draw(0, 59), isLastSecond ? 59 : draw(0, 59));
        const int milliseconds = id % 5 == 0 ? 999 : draw(0, 999);
        // A number of days tells times apart only to a step of its own, forty microseconds at the end of the range;
        // the parts near a whole millisecond keep a few steps from it.
        const double magnitude = std::fabs(seconds.m_dt);
        const double step = (std::nextafter(magnitude, 1e9) - magnitude) * kMillisecondsPerDay * 1000;
        const double margin = std::max(20.0, 4 * step);
        const double microseconds = std::array{0.0, margin, 500.0, 1000 - margin}[id % 4];
        const COleDateTime time =
            seconds + COleDateTimeSpan((milliseconds * 1000 + microseconds) / (kMillisecondsPerDay * 1000.0));
        m_connection->Execute(u"INSERT INTO Times (Id, Stamp, Text) VALUES (?, ?, ?)",
                              {id, COleVariant(time), COleVariant(time)});
        expected.push_back(seconds.Format(u"%Y-%m-%d %H:%M:%S") + Formatted(u".%03d", milliseconds));
    }
    for (const Row& row : m_connection->Execute(u"SELECT Id, Stamp FROM Times").rows) {
        m_connection->Execute(u"INSERT INTO Times (Id, Stamp, Text) VALUES (?, ?, ?)",
                              {row[0].GetInteger() + kCount, row[1], row[1]});
    }
    const ResultSet rows = m_connection->Execute(u"SELECT Id, Stamp, Text FROM Times ORDER BY Id");
    ASSERT_EQ(rows.rows.size(), 2 * expected.size());
    for (const Row& row : rows.rows) {
        const CString& wanted = expected.at(static_cast<size_t>(row[0].GetInteger() % kCount));
        SCOPED_TRACE(testing::Message() << "seed " << kSeed << ", id " << row[0].GetInteger() << ": "
                                        << ToUtf8(wanted));
        EXPECT_EQ(row[2].GetText(), wanted);
        SYSTEMTIME fields;
        ASSERT_TRUE(COleDateTime(row[1].GetDouble()).GetAsPreciseSystemTime(fields));
        EXPECT_EQ(Formatted(u"%04d-%02d-%02d %02d:%02d:%02d.%03d", fields.wYear, fields.wMonth, fields.wDay,
                            fields.wHour, fields.wMinute, fields.wSecond, fields.wMilliseconds),
                  wanted);
    }
}

}  // namespace
}  // namespace velto
