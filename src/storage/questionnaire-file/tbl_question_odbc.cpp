/*
 * Maps the row of a questionnaire element to members and reads the rows in questionnaire order.
 * Table() supplies the column list that ties row and members together, and Open() fixes the sort
 * before it hands over to the base class. Removed rows are not filtered out here, so a caller gets
 * them too and has to check m_EstSupprime.
 */
#include "storage/questionnaire-file/tbl_question_odbc.h"

namespace velto {

// The statics are built once, on the first call, even if several threads make it together. Callers
// share the result by reference.
const FileTable& CTblQuestionOdbc::Table()
{
    using enum ColumnType;
    using Record = CTblQuestionOdbc;
    // An entry gives the column's name, its member, its type, then a length for Text and options.
    // The type has to fit the member: Long goes with int32_t, Integer with int16_t, Boolean with
    // bool, Double with double, and Memo and Text with CString. EstSupprime is an Integer here but
    // a Boolean in CTblModaliteOdbc. Where options follow a type without a length, 0 fills the
    // length's place. The entries rise by file version: a 4.02 file ends at IsSemiOpenMandatory,
    // and RotationSeed first appears in 4.03.
    static const Column<Record> kColumns[] = {
        {u"OrdreQuestion", &Record::m_OrdreQuestion, Long},
        {u"CodeQuestion", &Record::m_CodeQuestion, Long},
        {u"LibelleCourt", &Record::m_LibelleCourt, Text, 50},
        {u"Indent", &Record::m_Indent, Integer},
        {u"PictureType", &Record::m_PictureType, Integer},
        {u"LibelleLong", &Record::m_LibelleLong, Memo},
        {u"TypeQuestion", &Record::m_TypeQuestion, Integer},
        {u"EstNonReponse", &Record::m_EstNonReponse, Boolean},
        {u"EstEchelle", &Record::m_EstEchelle, Boolean},
        {u"EstSemiOuverte", &Record::m_EstSemiOuverte, Boolean},
        {u"NbreDecimal", &Record::m_NbreDecimal, Integer},
        {u"BorneMin", &Record::m_BorneMin, Double},
        {u"BorneMax", &Record::m_BorneMax, Double},
        {u"EstMultiple", &Record::m_EstMultiple, Boolean},
        {u"NbMaxReponse", &Record::m_NbMaxReponse, Integer},
        {u"NroTableReponse", &Record::m_NroTableReponse, Integer},
        {u"EstSupprime", &Record::m_EstSupprime, Integer},
        {u"TypeLiaison", &Record::m_TypeLiaison, Integer},
        {u"CodeQuestionSource", &Record::m_CodeQuestionSource, Long},
        {u"EstEntete", &Record::m_EstEntete, Integer},
        {u"ExpressionCalculee", &Record::m_ExpressionCalculee, Memo},
        {u"OrdreReponse", &Record::m_OrdreReponse, Integer},
        {u"EstVisible", &Record::m_EstVisible, Integer},
        {u"EstOrthographe", &Record::m_EstOrthographe, Integer},
        {u"ExpDebut", &Record::m_ExpDebut, Long},
        {u"ExpLongueur", &Record::m_ExpLongueur, Long},
        {u"ExpEspacement", &Record::m_ExpEspacement, Long},
        {u"EstClasse", &Record::m_EstClasse, Integer},
        {u"EstArret", &Record::m_EstArret, Integer},
        {u"TypeImportation", &Record::m_TypeImportation, Integer},
        {u"ChaineImportation", &Record::m_ChaineImportation, Memo},
        {u"BaseImportation", &Record::m_BaseImportation, Text, 255},
        {u"EstImportationParNumero", &Record::m_EstImportationParNumero, Integer},
        {u"EstQuota", &Record::m_EstQuota, Integer},
        {u"EstSauvegarde", &Record::m_EstSauvegarde, Integer},
        {u"EstVisibleDansAnalyse", &Record::m_EstVisibleDansAnalyse, Integer},
        {u"NroTableReponseBoucle", &Record::m_NroTableReponseBoucle, Integer},
        {u"EstTableau", &Record::m_EstTableau, Boolean},
        {u"CodeBoucleSource", &Record::m_CodeBoucleSource, Long},
        {u"EstDevelopperNiveau", &Record::m_EstDevelopperNiveau, Boolean},
        {u"NroTableReponseReference", &Record::m_NroTableReponseReference, Integer},
        {u"FastFinderBase", &Record::m_FastFinderBase, Memo, 0, {.since = 400}},
        {u"FastFinderQuery", &Record::m_FastFinderQuery, Memo, 0, {.since = 400}},
        {u"FastFinderMustMatch", &Record::m_FastFinderMustMatch, Boolean, 0, {.since = 400}},
        {u"IsUppercase", &Record::m_IsUppercase, Integer, 0, {.since = 400}},
        {u"IsLevelLink", &Record::m_IsLevelLink, Boolean, 0, {.since = 401}},
        {u"IsSemiOpenMandatory", &Record::m_IsSemiOpenMandatory, Boolean, 0, {.since = 402}},
        {u"RotationSeed", &Record::m_RotationSeed, Long, 0, {.since = 403}},
        {u"DateType", &Record::m_DateType, Integer, 0, {.since = 403}},
        {u"Versions", &Record::m_Versions, Memo, 0, {.since = 403}},
        {u"NREntry", &Record::m_NREntry, Text, 20, {.since = 404}},
        {u"IsRecording", &Record::m_IsRecording, Boolean, 0, {.since = 405}},
        {u"QuestionClassId", &Record::m_QuestionClassId, Long, 0, {.since = 406}},
        {u"UserData", &Record::m_UserData, Memo, 0, {.since = 406}},
        {u"IsProbabilityQuestion", &Record::m_IsProbabilityQuestion, Boolean, 0, {.since = 407}},
        {u"IVRNumber", &Record::m_IVRNumber, Text, 50, {.since = 500}},
        {u"AdditionalTables", &Record::m_AdditionalTables, Text, 50, {.since = 501}},
        {u"IsTranslated", &Record::m_IsTranslated, Boolean, 0, {.since = 502, .upgradeValue = u"1"}},
        {u"IncrementQuestionId", &Record::m_IncrementQuestionId, Long, 0, {.since = 503, .upgradeValue = u"0"}},
        {u"LinkedModalities", &Record::m_LinkedModalities, Memo, 0, {.since = 503}},
        {u"HierarchicalType", &Record::m_HierarchicalType, Integer, 0, {.since = 503, .upgradeValue = u"0"}},
        {u"HierarchicalSeparator", &Record::m_HierarchicalSeparator, Text, 5, {.since = 503}},
        {u"HierarchicalDefaultDisplay",
         &Record::m_HierarchicalDefaultDisplay,
         Integer,
         0,
         {.since = 503, .upgradeValue = u"0"}},
        {u"Tags", &Record::m_Tags, Memo, 0, {.since = 505}},
        {u"IsSystem", &Record::m_IsSystem, Boolean, 0, {.since = 505, .upgradeValue = u"0"}},
        {u"StraightliningType", &Record::m_StraightliningType, Integer, 0, {.since = 506, .upgradeValue = u"0"}},
    };
    // The table of questions is named Questionnaire. Its key is CodeQuestion, which stays with a
    // question, while OrdreQuestion is a position that can change and so has just an index, the
    // one that suits the sort in Open().
    static const FileTable table = {
        u"CTblQuestionOdbc",
        u"ODBC;DSN=Fichier Velto",
        TableLayout(u"Questionnaire", kColumns, {PrimaryKey({u"CodeQuestion"}), {u"Index1", {u"OrdreQuestion"}}}),
    };
    return table;
}

// Replaces a sort that the caller had set, but leaves m_strFilter alone.
void CTblQuestionOdbc::Open()
{
    m_strSort = u"[OrdreQuestion]";
    // The sort must be in place by now, because the rows are fetched with it on opening. The base
    // class is named so that the call does not come back to this override.
    CTableRecord::Open();
}

}  // namespace velto
