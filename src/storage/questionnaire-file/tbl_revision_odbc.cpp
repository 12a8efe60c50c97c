/*
 * Describes the Revisions table, with one row per revision. RevisionId is the key but not an
 * autonumber, so whoever adds a row must set a number that is not yet in use. DesignVersion
 * belongs to files from 5.05 on and has no upgradeValue.
 */
#include "storage/questionnaire-file/tbl_revision_odbc.h"

namespace velto {

const FileTable& CTblRevisionOdbc::Table()
{
    using enum ColumnType;
    using Record = CTblRevisionOdbc;
    static const Column<Record> kColumns[] = {
        {u"RevisionId", &Record::m_RevisionId, Long},
        {u"Description", &Record::m_Description, Text, 255},
        {u"Author", &Record::m_Author, Text, 255},
        {u"Date", &Record::m_Date, Date},
        {u"Questions", &Record::m_Questions, Memo},
        {u"Modalities", &Record::m_Modalities, Memo},
        {u"Routings", &Record::m_Routings, Memo},
        {u"DesignVersion", &Record::m_DesignVersion, Text, 255, {.since = 505}},
    };
    static const FileTable table = {
        u"CTblRevisionOdbc",
        u"ODBC;DSN=Fichier Velto01",
        TableLayout(u"Revisions", kColumns, {PrimaryKey({u"RevisionId"})}),
    };
    return table;
}

}  // namespace velto
