/*
 * Describes the columns of a per-survey table and supplies its quoted name when a record is
 * opened.
 */
#include "storage/qry_sql_data_structure.h"

#include "platform/database/sql_lexer.h"

namespace velto {

// The constructor passes this to the base class, before any member exists, so it is static. The
// layout is built once and shared by all records.
const TableLayout& CQrySQLDataStructure::Layout()
{
    using Record = CQrySQLDataStructure;
    static const Column<Record> kColumns[] = {
        {u"QuestionID", &Record::m_QuestionID, ColumnType::Long},
        {u"DataTable", &Record::m_DataTable, ColumnType::Long},
        {u"LoopDataTable", &Record::m_LoopDataTable, ColumnType::Long},
        {u"ReferenceLoopDataTable", &Record::m_ReferenceLoopDataTable, ColumnType::Long},
        {u"AdditionalTables", &Record::m_AdditionalTables, ColumnType::Text, 255},
    };
    static const TableLayout layout({}, kColumns, {{u"PK", {u"QuestionID"}, true, true}});
    return layout;
}

// The name holds the survey id, which may be negative.
CString CQrySQLDataStructure::GetDefaultSQL()
{
    return SqlName(m_strTableName);
}

}  // namespace velto
