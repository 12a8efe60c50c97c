/*
 * Binds a response's members to the columns of the Modalite table and reads one question's
 * responses in order. Table() gives the layout that the record works from, and RequeryQuestion()
 * sets the filter and sort that Requery() then uses.
 */
#include "storage/questionnaire-file/tbl_modalite_odbc.h"

namespace velto {

const FileTable& CTblModaliteOdbc::Table()
{
    using enum ColumnType;
    using Record = CTblModaliteOdbc;
    // An upgradeValue is for the rows of a file that is older than the column. It agrees with the
    // member's starting value: IsSelectable and IsTranslated get 1 where the members start as
    // true, and ResourceId gets 0.
    static const Column<Record> kColumns[] = {
        {u"CodeModalite", &Record::m_CodeModalite, Long},
        {u"CodeQuestion", &Record::m_CodeQuestion, Long},
        {u"OrdreModalite", &Record::m_OrdreModalite, Integer},
        {u"LibelleModalite", &Record::m_LibelleModalite, Memo},
        {u"EstSupprime", &Record::m_EstSupprime, Boolean},
        {u"SemiOuverte", &Record::m_SemiOuverte, Boolean},
        {u"LibelleLongModalite", &Record::m_LibelleLongModalite, Memo},
        {u"ValeurModalite", &Record::m_ValeurModalite, Double},
        {u"CodeSaisie", &Record::m_CodeSaisie, Text, 255},
        {u"IsExclusive", &Record::m_IsExclusive, Boolean, 0, {.since = 307}},
        {u"RotationBehaviour", &Record::m_RotationBehaviour, Integer, 0, {.since = 307}},
        {u"Versions", &Record::m_Versions, Memo, 0, {.since = 406}},
        {u"UserData", &Record::m_UserData, Memo, 0, {.since = 406}},
        {u"IsSelectable", &Record::m_IsSelectable, Boolean, 0, {.since = 502, .upgradeValue = u"1"}},
        {u"BaseType", &Record::m_BaseType, Integer, 0, {.since = 502, .upgradeValue = u"0"}},
        {u"IsTranslated", &Record::m_IsTranslated, Boolean, 0, {.since = 502, .upgradeValue = u"1"}},
        {u"ResourceId", &Record::m_ResourceId, Long, 0, {.since = 503, .upgradeValue = u"0"}},
        {u"SemiOpenQuestionId", &Record::m_SemiOpenQuestionId, Long, 0, {.since = 503, .upgradeValue = u"0"}},
        {u"Indent", &Record::m_Indent, Integer, 0, {.since = 503, .upgradeValue = u"0"}},
        {u"Tags", &Record::m_Tags, Memo, 0, {.since = 505}},
        {u"Probability", &Record::m_Probability, Double, 0, {.since = 506, .upgradeValue = u"-999999.99"}},
    };
    // Index1 has the columns that RequeryQuestion() filters and sorts by.
    static const FileTable table = {
        u"CTblModaliteOdbc",
        u"ODBC;DSN=Fichier Velto",
        TableLayout(u"Modalite", kColumns,
                    {PrimaryKey({u"CodeModalite"}), {u"Index1", {u"CodeQuestion", u"OrdreModalite"}}}),
    };
    return table;
}

void CTblModaliteOdbc::RequeryQuestion(int32_t questionId)
{
    // Removed responses keep their rows, so they have to be filtered out here. Question 12 gives
    // [CodeQuestion] = 12 AND [EstSupprime] = 0.
    m_strFilter = Formatted(u"[CodeQuestion] = %d AND [EstSupprime] = 0", questionId);
    m_strSort = u"[OrdreModalite]";
    Requery();
}

}  // namespace velto
