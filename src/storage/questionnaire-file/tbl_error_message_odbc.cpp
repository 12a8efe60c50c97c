/*
 * Maps the table ErrorMessages, keyed by message and language together, so a message can have one
 * text per language but not two in the same one. Neither number is automatic; the caller supplies
 * both.
 */
#include "storage/questionnaire-file/tbl_error_message_odbc.h"

namespace velto {

const FileTable& CTblErrorMessageOdbc::Table()
{
    using enum ColumnType;
    using Record = CTblErrorMessageOdbc;
    static const Column<Record> kColumns[] = {
        {u"MessageId", &Record::m_MessageId, Long},
        {u"LanguageId", &Record::m_LanguageId, Long},
        {u"MessageText", &Record::m_MessageText, Memo},
    };
    static const FileTable table = {
        u"CTblErrorMessageOdbc",
        u"ODBC;DSN=Fichier Velto11",
        TableLayout(u"ErrorMessages", kColumns, {PrimaryKey({u"MessageId", u"LanguageId"})}),
    };
    return table;
}

}  // namespace velto
