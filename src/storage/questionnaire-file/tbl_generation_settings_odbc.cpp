/*
 * Maps the table GenerationSettings to record members, one row per set of settings, with one Memo
 * column for each kind of screen part.
 */
#include "storage/questionnaire-file/tbl_generation_settings_odbc.h"

namespace velto {

const FileTable& CTblGenerationSettingsOdbc::Table()
{
    using enum ColumnType;
    using Record = CTblGenerationSettingsOdbc;
    // IsDeleted has no `since`, so it is not tied to a first version as InternetSettings and
    // ResponseBlocks are; alsoAddedBy names 5.01 as a step that adds it too. Those two belong to
    // files from 5.01 on, so a record opened as version 500 leaves their members empty.
    static const Column<Record> kColumns[] = {
        {u"SettingId", &Record::m_SettingId, Long, 0, {.autoNumber = true}},
        {u"IsDeleted", &Record::m_IsDeleted, Boolean, 0, {.alsoAddedBy = 501}},
        {u"TemplateName", &Record::m_TemplateName, Text, 50},
        {u"TemplateProperties", &Record::m_TemplateProperties, Memo},
        {u"Screen", &Record::m_Screen, Memo},
        {u"Question", &Record::m_Question, Memo},
        {u"Chapter", &Record::m_Chapter, Memo},
        {u"Response", &Record::m_Response, Memo},
        {u"Open", &Record::m_Open, Memo},
        {u"Numerical", &Record::m_Numerical, Memo},
        {u"Label", &Record::m_Label, Memo},
        {u"ListBox", &Record::m_ListBox, Memo},
        {u"ComboBox", &Record::m_ComboBox, Memo},
        {u"LoopItem", &Record::m_LoopItem, Memo},
        {u"Button", &Record::m_Button, Memo},
        {u"InternetSettings", &Record::m_InternetSettings, Memo, 0, {.since = 501}},
        {u"ResponseBlocks", &Record::m_ResponseBlocks, Memo, 0, {.since = 501}},
    };
    // The key is an automatic number, so TemplateName need not be unique.
    static const FileTable table = {
        u"CTblGenerationSettingsOdbc",
        u"ODBC;DSN=Fichier Velto03",
        TableLayout(u"GenerationSettings", kColumns, {PrimaryKey({u"SettingId"})}),
    };
    return table;
}

}  // namespace velto
