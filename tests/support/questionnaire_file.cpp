/*
 * Makes questionnaire files for tests, either as the store itself creates one or as a file of a
 * chosen version. For a chosen version, the database is created first, the store is opened on it,
 * and the tables then come from a list that gives the version in which each one starts. Both ways
 * leave the store open for the test to query.
 */
#include "support/questionnaire_file.h"

#include "storage/questionnaire-file/tbl_ecran_odbc.h"
#include "storage/questionnaire-file/tbl_element_odbc.h"
#include "storage/questionnaire-file/tbl_error_message_odbc.h"
#include "storage/questionnaire-file/tbl_filtre_odbc.h"
#include "storage/questionnaire-file/tbl_generation_settings_odbc.h"
#include "storage/questionnaire-file/tbl_internet_setting_odbc.h"
#include "storage/questionnaire-file/tbl_language_odbc.h"
#include "storage/questionnaire-file/tbl_modalite_odbc.h"
#include "storage/questionnaire-file/tbl_propriete_odbc.h"
#include "storage/questionnaire-file/tbl_question_caption_odbc.h"
#include "storage/questionnaire-file/tbl_question_class_odbc.h"
#include "storage/questionnaire-file/tbl_question_odbc.h"
#include "storage/questionnaire-file/tbl_resource_odbc.h"
#include "storage/questionnaire-file/tbl_response_caption_odbc.h"
#include "storage/questionnaire-file/tbl_revision_odbc.h"
#include "storage/questionnaire-file/tbl_tag_odbc.h"
#include "storage/questionnaire-file/tbl_version_odbc.h"
#include "support/test_database.h"

namespace velto {
namespace {

// Holds a function rather than the table itself, so the list below can be constexpr and each table
// is fetched only when it is needed. Version 0 marks a table that is made for every version.
struct TableSince {
    const FileTable& (*table)();
    int version = 0;
};

// Versions are written as major * 100 + minor. For 404, the seven unmarked tables and those marked
// 310, 401 and 404 are made, twelve in all; the five from 406 on are left out.
constexpr TableSince kTables[] = {
    {CTblProprieteOdbc::Table},
    {CTblQuestionOdbc::Table},
    {CTblModaliteOdbc::Table},
    {CTblFiltreOdbc::Table},
    {CTblEcranOdbc::Table},
    {CTblElementOdbc::Table},
    {CTblResourceOdbc::Table},
    {CTblErrorMessageOdbc::Table, 310},
    {CTblLanguageOdbc::Table, 401},
    {CTblQuestionCaptionOdbc::Table, 401},
    {CTblResponseCaptionOdbc::Table, 401},
    {CTblInternetSettingOdbc::Table, 404},
    {CTblVersionOdbc::Table, 406},
    {CTblQuestionClassOdbc::Table, 406},
    {CTblRevisionOdbc::Table, 407},
    {CTblGenerationSettingsOdbc::Table, 410},
    {CTblTagOdbc::Table, 505},
};

}  // namespace

TestQuestionnaireFile::TestQuestionnaireFile()
{
    // A constructor cannot return false, so a failure becomes an exception with the store's
    // message.
    if (!m_store.CreateDatabase(0))
        throw CException(m_store.GetLastError());
}

TestQuestionnaireFile::TestQuestionnaireFile(int version)
{
    // The database has to exist before the store can open it.
    CADOConnection().Create(CDBStructureAdo::GetZevConnectionString(Path()));
    m_store.Open(false);
    CreateQuestionnaireFileTables(m_store, version);
}

void CreateQuestionnaireFileTables(CDBStructureAdo& store, int version)
{
    store.OpenCatalog();
    // Tables, property row and version go into one transaction, and an exception on the way leaves
    // before the Commit.
    CTransaction creation(*store.GetConnection());
    for (const TableSince& entry : kTables) {
        if (entry.version <= version) {
            CADOTable table = entry.table().layout.Define(true, version);
            store.GetCatalog()->AppendTable(table);
        }
    }
    CTblProprieteOdbc::AddPropriete1(&store);
    // An UPDATE changes only rows that exist, so this follows AddPropriete1. The minor number gets
    // no leading zero: 504 is written as 5.4 and 410 as 4.10.
    QueryText(*store.GetConnection(), Formatted(u"UPDATE Propriete SET Version='%d.%d'", version / 100, version % 100));
    creation.Commit();
}

CString TestQuestionnaireFile::Query(const CString& sql) const
{
    return QueryText(*m_store.GetConnection(), sql);
}

}  // namespace velto
