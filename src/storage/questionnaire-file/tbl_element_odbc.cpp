/*
 * Maps the table Element, which holds what is placed on a classic screen, to record members.
 * Table() describes the columns, the key and the index, and the base record works from that
 * description. RequeryScreen() narrows the record to one screen by setting the filter and then
 * running the query again. An element refers to its screen, question and response by number only;
 * the layout declares no foreign keys, so nothing described here keeps those numbers valid when
 * the other row goes away.
 */
#include "storage/questionnaire-file/tbl_element_odbc.h"

namespace velto {

// The description is built on the first call and then shared by all records of this type. The
// returned reference stays valid until the program ends, and callers cannot change it.
const FileTable& CTblElementOdbc::Table()
{
    using enum ColumnType;
    using Record = CTblElementOdbc;
    // A new column needs its first file version in `since`, because a column without it counts as
    // present in files of every version. With PlayCount, for example, a file of version 302 has no
    // such column and one of version 303 has it. The member pointer fixes where a value lands, so
    // the C++ type must suit the column type: here Long goes with int32_t, Integer with int16_t,
    // and Text and Memo with CString. An upgradeValue is SQL text, which is why even the number -1
    // of HierarchyLevel is written as a string.
    static const Column<Record> kColumns[] = {
        {u"CodeElement", &Record::m_CodeElement, Long, 0, {.autoNumber = true}},
        {u"CodeEcran", &Record::m_CodeEcran, Long},
        {u"CodeQuestion", &Record::m_CodeQuestion, Long},
        {u"CodeModalite", &Record::m_CodeModalite, Long},
        {u"LibelleElement", &Record::m_LibelleElement, Memo},
        {u"TypeElement", &Record::m_TypeElement, Integer},
        {u"CouleurFond", &Record::m_CouleurFond, Long},
        {u"CouleurAvant", &Record::m_CouleurAvant, Long},
        {u"IsTransparent", &Record::m_IsTransparent, Boolean, 0, {.since = 303}},
        {u"EstEffet3D", &Record::m_EstEffet3D, Integer},
        {u"PositionGauche", &Record::m_PositionGauche, Double},
        {u"PositionHaut", &Record::m_PositionHaut, Double},
        {u"PositionLargeur", &Record::m_PositionLargeur, Double},
        {u"PositionHauteur", &Record::m_PositionHauteur, Double},
        {u"PoliceNom", &Record::m_PoliceNom, Text, 255},
        {u"PoliceTaille", &Record::m_PoliceTaille, Double},
        {u"PoliceGras", &Record::m_PoliceGras, Integer},
        {u"PoliceItalique", &Record::m_PoliceItalique, Integer},
        {u"PoliceSouligne", &Record::m_PoliceSouligne, Integer},
        {u"TypeSelection", &Record::m_TypeSelection, Integer},
        {u"CodeBitmap", &Record::m_CodeBitmap, Long},
        {u"PositionBitmap", &Record::m_PositionBitmap, Integer},
        {u"CodeSaisie", &Record::m_CodeSaisie, Text, 10},
        {u"IsStartOnLoad", &Record::m_IsStartOnLoad, Boolean, 0, {.since = 303}},
        {u"IsFullScreen", &Record::m_IsFullScreen, Boolean, 0, {.since = 303}},
        {u"IsKeepRatio", &Record::m_IsKeepRatio, Boolean, 0, {.since = 303}},
        {u"IsStretch", &Record::m_IsStretch, Boolean, 0, {.since = 303}},
        {u"PlayCount", &Record::m_PlayCount, Integer, 0, {.since = 303}},
        {u"IsShowOrder", &Record::m_IsShowOrder, Boolean, 0, {.since = 303}},
        {u"IsShowEntryCode", &Record::m_IsShowEntryCode, Boolean, 0, {.since = 303}},
        {u"IsDynamicCaption", &Record::m_IsDynamicCaption, Boolean, 0, {.since = 303}},
        {u"EditWidth", &Record::m_EditWidth, Integer, 0, {.since = 303}},
        {u"EditHeight", &Record::m_EditHeight, Integer, 0, {.since = 303}},
        {u"HTMLCell", &Record::m_HTMLCell, Memo, 0, {.since = 303}},
        {u"HTMLBefore", &Record::m_HTMLBefore, Memo, 0, {.since = 303}},
        {u"HTMLAfter", &Record::m_HTMLAfter, Memo, 0, {.since = 303}},
        {u"DynamicResource", &Record::m_DynamicResource, Text, 255, {.since = 307}},
        {u"IsSortItems", &Record::m_IsSortItems, Boolean, 0, {.since = 307}},
        {u"FormPosition", &Record::m_FormPosition, Integer, 0, {.since = 310}},
        {u"PoliceCharSet", &Record::m_PoliceCharSet, Integer, 0, {.since = 401}},
        {u"IsCaptionUpdate", &Record::m_IsCaptionUpdate, Boolean, 0, {.since = 402}},
        {u"HTMLLine", &Record::m_HTMLLine, Memo, 0, {.since = 403}},
        {u"HTMLControl", &Record::m_HTMLControl, Memo, 0, {.since = 403}},
        {u"IsShowTicks", &Record::m_IsShowTicks, Boolean, 0, {.since = 403}},
        {u"Alignment", &Record::m_Alignment, Integer, 0, {.since = 403}},
        {u"IsStartRecordingOnLoad", &Record::m_IsStartRecordingOnLoad, Boolean, 0, {.since = 405}},
        {u"IsAllowRecordingPause", &Record::m_IsAllowRecordingPause, Boolean, 0, {.since = 405}},
        {u"IsVisible", &Record::m_IsVisible, Boolean, 0, {.since = 406}},
        {u"ScriptType", &Record::m_ScriptType, Integer, 0, {.since = 409}},
        {u"ResponseBlock", &Record::m_ResponseBlock, Memo, 0, {.since = 501}},
        {u"IsErrorControl", &Record::m_IsErrorControl, Boolean, 0, {.since = 501, .upgradeValue = u"0"}},
        {u"IsGenerateHTMLFont", &Record::m_IsGenerateHTMLFont, Boolean, 0, {.since = 501, .upgradeValue = u"0"}},
        {u"Skin", &Record::m_Skin, Memo, 0, {.since = 501}},
        {u"MMInControl", &Record::m_MMInControl, Memo, 0, {.since = 502}},
        {u"MMAfter", &Record::m_MMAfter, Memo, 0, {.since = 502}},
        {u"IsAutomaticHeight", &Record::m_IsAutomaticHeight, Boolean, 0, {.since = 503, .upgradeValue = u"0"}},
        {u"HTMLPosition", &Record::m_HTMLPosition, Integer, 0, {.since = 503, .upgradeValue = u"0"}},
        {u"HierarchyLevel", &Record::m_HierarchyLevel, Integer, 0, {.since = 503, .upgradeValue = u"-1"}},
        {u"CustomProperties", &Record::m_CustomProperties, Memo, 0, {.since = 503}},
        {u"HTMLClass", &Record::m_HTMLClass, Memo, 0, {.since = 503}},
    };
    // Index1 covers CodeEcran, the column that RequeryScreen() filters on, so the elements of one
    // screen can be found without reading the whole table. It is not the key, since many elements
    // share a screen.
    static const FileTable table = {
        u"CTblElementOdbc",
        u"ODBC;DSN=Fichier Velto",
        TableLayout(u"Element", kColumns, {PrimaryKey({u"CodeElement"}), {u"Index1", {u"CodeEcran"}}}),
    };
    return table;
}

void CTblElementOdbc::RequeryScreen(int32_t screenId)
{
    // The filter must be in place before Requery() runs. It replaces any earlier filter and is not
    // reset here, so a later Requery() on this record reads the same screen again. A screenId of
    // 12 gives "[CodeEcran] = 12"; an integer needs no quoting.
    m_strFilter = Formatted(u"[CodeEcran] = %d", screenId);
    Requery();
}

}  // namespace velto
