/*
 * Describes the Tags table to the record base class: which member each column fills, TagId as the
 * primary key and a second index on Caption.
 */
#include "storage/questionnaire-file/tbl_tag_odbc.h"

namespace velto {

const FileTable& CTblTagOdbc::Table()
{
    using enum ColumnType;
    using Record = CTblTagOdbc;
    static const Column<Record> kColumns[] = {
        {u"TagId", &Record::m_TagId, Long},
        {u"Caption", &Record::m_Caption, Text, 255},
        {u"Description", &Record::m_Description, Memo},
    };
    // Built on the first call and shared by the later ones.
    static const FileTable table = {
        u"CTblTagOdbc",
        u"ODBC;DSN=Rien",
        TableLayout(u"Tags", kColumns, {PrimaryKey({u"TagId"}), {u"Index1", {u"Caption"}}}),
    };
    return table;
}

}  // namespace velto
