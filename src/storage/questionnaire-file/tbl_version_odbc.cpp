/*
 * Describes the Versions table to the record base class: which member each column fills, VersionId
 * as the primary key and a second index on ShortCaption.
 */
#include "storage/questionnaire-file/tbl_version_odbc.h"

namespace velto {

const FileTable& CTblVersionOdbc::Table()
{
    using enum ColumnType;
    using Record = CTblVersionOdbc;
    static const Column<Record> kColumns[] = {
        {u"VersionId", &Record::m_VersionId, Long},
        {u"LongCaption", &Record::m_LongCaption, Memo},
        {u"ShortCaption", &Record::m_ShortCaption, Text, 255},
    };
    // Static, so the reference that is returned stays valid after the call.
    static const FileTable table = {
        u"CTblVersionOdbc",
        u"ODBC;DSN=Rien",
        TableLayout(u"Versions", kColumns, {PrimaryKey({u"VersionId"}), {u"Index1", {u"ShortCaption"}}}),
    };
    return table;
}

}  // namespace velto
