/*
 * Describes the Language table: Table() builds the column list on its first call and hands out the
 * same object afterwards. IETFName and ParentLanguageId belong to files from 5.06 on, which is
 * written here as 506.
 */
#include "storage/questionnaire-file/tbl_language_odbc.h"

namespace velto {

const FileTable& CTblLanguageOdbc::Table()
{
    using enum ColumnType;
    using Record = CTblLanguageOdbc;
    static const Column<Record> kColumns[] = {
        {u"LanguageId", &Record::m_LanguageId, Long},
        {u"IsDefault", &Record::m_IsDefault, Boolean},
        {u"LanguageName", &Record::m_LanguageName, Text, 255},
        {u"IETFName", &Record::m_IETFName, Text, 10, {.since = 506}},
        {u"ParentLanguageId", &Record::m_ParentLanguageId, Long, 0, {.since = 506}},
    };
    static const FileTable table = {
        u"CTblLanguageOdbc",
        u"ODBC;DSN=dsnLanguage",
        TableLayout(u"Language", kColumns),
    };
    return table;
}

}  // namespace velto
