/*
 * Checks that a record type described by a column layout exchanges its members with a table on
 * each engine. One layout drives everything: it defines the table at a chosen version, binds the
 * members of the record and adds later columns by upgrade steps. The tests write through one
 * record and read through another, so that a value has to come from the table.
 */
#include "storage/table_record.h"

#include "storage/velto_recordset.h"
#include "support/printers.h"
#include "support/test_database.h"

namespace velto {
namespace {

class SampleRecord : public CTableRecord {
public:
    explicit SampleRecord(int version = kAnyFileVersion) : CTableRecord(Layout(), version) {}

    // The columns and the layout are static, so they are built once and shared by all records.
    // Width exists from version 501 on; rows that are older get 640, which differs from the
    // member's own 7 so that the source of a value can be told.
    static const TableLayout& Layout()
    {
        static const Column<SampleRecord> kColumns[] = {
            {u"Id", &SampleRecord::m_id, ColumnType::Long},
            {u"Short", &SampleRecord::m_short, ColumnType::Integer},
            {u"Flag", &SampleRecord::m_flag, ColumnType::Boolean},
            {u"Real", &SampleRecord::m_real, ColumnType::Double},
            {u"Text", &SampleRecord::m_text, ColumnType::Memo},
            {u"Bytes", &SampleRecord::m_bytes, ColumnType::LongBinary},
            {u"Day", &SampleRecord::m_day, ColumnType::Date},
            {u"Stamp", &SampleRecord::m_stamp, ColumnType::Date},
            {u"Width", &SampleRecord::m_width, ColumnType::Long, 0, {.since = 501, .upgradeValue = u"640"}},
        };
        static const TableLayout layout(u"Sample", kColumns, {PrimaryKey({u"Id"})});
        return layout;
    }

    int32_t m_id = 0;
    int32_t m_short = 0;
    bool m_flag = false;
    double m_real = 0;
    CString m_text;
    CByteArray m_bytes;
    COleDateTime m_day;
    TIMESTAMP_STRUCT m_stamp;
    int32_t m_width = 7;
};

class TableRecord : public OnEachEngine {
protected:
    // Builds the table as a file of the given version would have it: at 500 it has no Width.
    void Create(int version)
    {
        CADOTable table = SampleRecord::Layout().Define(true, version);
        m_catalog.AppendTable(table);
    }

    CADOCatalog m_catalog{m_connection};
};
INSTANTIATE_TEST_SUITE_P(On, TableRecord, EachEngine(), EngineName);

TEST_P(TableRecord, ExchangesItsMembersDirectlyAndThroughTheRecordSet)
{
    Create(kAnyFileVersion);
    const TIMESTAMP_STRUCT stamp = {2021, 7, 1, 10, 0, 59, 5'000'000};
    // The flag also serves as the key, so the direct pass writes row 1 and the other row 0.
    for (const bool direct : {true, false}) {
        SampleRecord written;
        written.ADOOpen(m_connection, LockType::Optimistic, CursorType::Keyset, false, direct);
        written.ADOAddNew();
        written.m_id = direct;
        written.m_short = 70000;
        written.m_flag = true;
        CADORecordset::SetNull(written.m_real);
        // Contains quotes and pieces that look like SQL, which must come back as plain text.
        written.m_text = u"é中😀 it's; 0x41 N'é' --";
        written.m_day = COleDateTime::Null();
        written.m_stamp = stamp;
        written.ADOUpdate();

        SampleRecord read;
        read.m_strFilter = Formatted(u"Id=%d", direct);
        read.ADOOpen(m_connection);
        read.ADOEdit();
        // The column keeps 16 bits: 70000 - 65536 = 4464.
        EXPECT_EQ(read.m_short, 4464);
        EXPECT_TRUE(read.m_flag && CADORecordset::IsNull(read.m_real) && read.m_day.IsNull() && read.m_stamp == stamp);
        EXPECT_EQ(read.m_text, written.m_text);
        read.m_real = 2.5;
        read.m_text.Empty();
        read.ADOUpdate();
    }
    EXPECT_EQ(Query(u"SELECT [Real],[Text],Bytes,[Day] FROM Sample"), u"2.5,,0x,NULL;2.5,,0x,NULL");

    CVeltoRecordsetADO byName;
    byName.SetTableName(u"Sample");
    byName.ADOOpen(m_connection);
    // Fields are found whatever the case of their name. As a whole number -2.9 loses its fraction
    // and gives -2, a true flag reads as 255, and the empty text yields the default that was
    // passed, 9.
    byName.SetFieldValue(u"real", -2.9);
    EXPECT_EQ(byName.GetFieldValueDouble(u"Real", 0), -2.9);
    EXPECT_EQ(byName.GetFieldValueLong(u"Real", 0), -2);
    EXPECT_EQ(byName.GetFieldValueLong(u"Flag", 0), 255);
    EXPECT_EQ(byName.GetFieldValueLong(u"Text", 9), 9);
}

TEST_P(TableRecord, LeavesOutLaterColumnsUntilTheirUpgradeStepAddsThemOnce)
{
    Create(500);
    SampleRecord old(500);
    old.ADOOpen(m_connection);
    old.ADOAddNew();
    old.ADOUpdate();
    // The row is already stored and no new addition or edit was begun, so a second update has
    // nothing to act on and throws.
    EXPECT_THROW(old.ADOUpdate(), CDatabaseError);
    EXPECT_EQ(old.GetFieldCount(), 8);
    // A record without a version expects Width too, which this table lacks.
    EXPECT_THROW(SampleRecord().ForEachRow(m_connection, [] {}), CDatabaseError);

    SampleRecord::Layout().Upgrade(m_catalog, true, 501);
    // Changes 640 to 641, so that a second upgrade that filled the column again would be noticed.
    m_connection->Execute(u"UPDATE Sample SET Width=Width+1");
    SampleRecord::Layout().Upgrade(m_catalog, true, 501);
    SampleRecord current;
    current.ForEachRow(m_connection, [] {});
    EXPECT_EQ(current.m_width, 641);
}

}  // namespace
}  // namespace velto
