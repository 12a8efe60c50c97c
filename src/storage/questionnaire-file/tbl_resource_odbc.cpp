/*
 * Describes the Resource table, whose rows tell what a media resource is and where its file lies.
 */
#include "storage/questionnaire-file/tbl_resource_odbc.h"

namespace velto {

const FileTable& CTblResourceOdbc::Table()
{
    using enum ColumnType;
    using Record = CTblResourceOdbc;
    // The database gives ResourceId when a row is added. A file at 5.03 has LanguageID, added in
    // 5.02, but neither Versions nor StoredOutside, added in 5.04. On an upgrade StoredOutside
    // gets 0, the same as the member's false.
    static const Column<Record> kColumns[] = {
        {u"ResourceId", &Record::m_ResourceId, Long, 0, {.autoNumber = true}},
        {u"ResourceName", &Record::m_ResourceName, Text, 255},
        {u"ResourceType", &Record::m_ResourceType, Integer},
        {u"ResourcePath", &Record::m_ResourcePath, Memo},
        {u"ResourceCode", &Record::m_ResourceCode, Integer, 0, {.since = 307}},
        {u"InControl", &Record::m_InControl, Memo, 0, {.since = 502}},
        {u"AdditionalParams", &Record::m_AdditionalParams, Memo, 0, {.since = 502}},
        {u"MimeType", &Record::m_MimeType, Text, 50, {.since = 502}},
        {u"LanguageID", &Record::m_LanguageID, Long, 0, {.since = 502, .upgradeValue = u"0"}},
        {u"Versions", &Record::m_Versions, Memo, 0, {.since = 504}},
        {u"StoredOutside", &Record::m_StoredOutside, Boolean, 0, {.since = 504, .upgradeValue = u"0"}},
    };
    static const FileTable table = {
        u"CTblResourceOdbc",
        u"ODBC;DSN=Fichier Velto01",
        TableLayout(u"Resource", kColumns, {PrimaryKey({u"ResourceId"})}),
    };
    return table;
}

}  // namespace velto
