/*
 * Maps the table Filtre to record members and sets the starting values that depend on the file
 * version. Table() lists the columns, while the constructor supplies what an older file cannot say
 * about when a routing runs.
 */
#include "storage/questionnaire-file/tbl_filtre_odbc.h"

namespace velto {

const FileTable& CTblFiltreOdbc::Table()
{
    using enum ColumnType;
    using Record = CTblFiltreOdbc;
    // The upgradeValue of RoutingOrder names a column, so each existing row gets its own key:
    // routing 7 receives order 7, and the upgraded routings keep the sequence of their keys.
    static const Column<Record> kColumns[] = {
        {u"CodeFiltre", &Record::m_CodeFiltre, Long, 0, {.autoNumber = true}},
        {u"TypeFiltre", &Record::m_TypeFiltre, Integer},
        {u"CodeQuestionDepart", &Record::m_CodeQuestionDepart, Long},
        {u"CodeQuestionArrivee", &Record::m_CodeQuestionArrivee, Long},
        {u"TypeCondition", &Record::m_TypeCondition, Integer},
        {u"ModalitesFiltres", &Record::m_ModalitesFiltres, Memo},
        {u"Condition", &Record::m_Condition, Memo},
        {u"Message", &Record::m_Message, Memo},
        {u"EstBloquant", &Record::m_EstBloquant, Integer},
        {u"ModalitesNePasPoser", &Record::m_ModalitesNePasPoser, Memo},
        {u"SpecifierValeur", &Record::m_SpecifierValeur, Memo},
        {u"SpecifierValeurSinon", &Record::m_SpecifierValeurSinon, Memo},
        {u"EstAvant", &Record::m_EstAvant, Integer, 0, {.since = 308}},
        {u"EstPendant", &Record::m_EstPendant, Integer, 0, {.since = 308}},
        {u"EstApres", &Record::m_EstApres, Integer, 0, {.since = 308}},
        {u"IsEdits", &Record::m_IsEdits, Integer, 0, {.since = 408}},
        {u"Versions", &Record::m_Versions, Memo, 0, {.since = 408}},
        {u"Description", &Record::m_Description, Memo, 0, {.since = 501}},
        {u"IsRunIfNotAsked", &Record::m_IsRunIfNotAsked, Boolean, 0, {.since = 501, .upgradeValue = u"1"}},
        {u"RoutingOrder", &Record::m_RoutingOrder, Long, 0, {.since = 502, .upgradeValue = u"[CodeFiltre]"}},
        {u"IsRestart", &Record::m_IsRestart, Boolean, 0, {.since = 504, .upgradeValue = u"0"}},
        {u"Name", &Record::m_Name, Memo, 0, {.since = 604}},
    };
    static const FileTable table = {
        u"CTblFiltreOdbc",
        u"ODBC;DSN=Fichier Velto",
        TableLayout(u"Filtre", kColumns,
                    {PrimaryKey({u"CodeFiltre"}), {u"Index1", {u"CodeQuestionDepart", u"TypeFiltre"}}}),
    };
    return table;
}

// These values depend on the version, so they cannot be member initializers; the body runs after
// those and overrides them.
CTblFiltreOdbc::CTblFiltreOdbc(int version, CDatabase* database) : CFileRecord(version, database)
{
    // Versions 500 and 502 start as true, only 501 as false. For files before 5.01 this agrees
    // with the upgradeValue of 1.
    m_IsRunIfNotAsked = version != 501;
    // Before routings had timings, each ran during and after its question.
    m_EstPendant = version < 308;
    // Version 307 sets both timings to 1, version 308 sets both to 0 and leaves them to the
    // columns. EstAvant stays 0 either way.
    m_EstApres = version < 308;
}

}  // namespace velto
