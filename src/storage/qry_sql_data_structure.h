#pragma once

#include "storage/table_record.h"

namespace velto {

/// A row of a survey's data-structure table: the response tables in which one question's data lies.
class CQrySQLDataStructure : public CTableRecord {
public:
    explicit CQrySQLDataStructure(CDatabase* database = nullptr) : CTableRecord(Layout(), kAnyFileVersion, database) {}

    /// Without a table name, since each survey has its own.
    static const TableLayout& Layout();
    CString GetDefaultSQL() override;
    CString GetDefaultConnect() override { return u"ODBC;DSN="; }

    int32_t m_QuestionID = 0;
    int32_t m_DataTable = 0;
    int32_t m_LoopDataTable = 0;
    int32_t m_ReferenceLoopDataTable = 0;
    CString m_AdditionalTables;
    CString m_strTableName;  ///< To be set before the record is opened.
};

}  // namespace velto
