/*
 * Creates the side tables where they are missing, and adds and lists the interviewers. Changes run
 * as writing attempts and the listing as a plain attempt, and the methods return what the attempt
 * gives.
 */
#include "storage/db_structure_ado.h"
#include "storage/questionnaire-file/tbl_enqueteur_odbc.h"
#include "storage/questionnaire-file/tbl_semi_open_odbc.h"

// The tables that go with the response tables: the semi-open answers and, in a questionnaire file, the interviewers.

namespace velto {
namespace {

// The record set must be open already.
void AddInterviewer(CTblEnqueteurOdbc& row, int32_t code, const CString& lastName, const CString& firstName)
{
    row.ADOAddNew();
    row.m_CodeEnqueteur = code;
    row.m_Nom = lastName;
    row.m_Prenom = firstName;
    row.ADOUpdate();
}

}  // namespace

bool CDBStructureAdo::VerifySemiOpenTable(int32_t fileVersion)
{
    return AttemptWriting({u"CDBStructureAdo::VerifySemiOpenTable"}, [&] {
        // The catalog is opened first because the creation works on it. A table that exists is
        // accepted without a look at its columns.
        OpenCatalog();
        return IsExistingTable(CTblSemiOpenOdbc::GetTableName(m_surveyId, IsSqlServerSingle())) ||
               CTblSemiOpenOdbc::CreateTableADO(m_connection, m_catalog, fileVersion, m_isAccess, m_surveyId,
                                                IsSqlServerSingle(), m_lastError);
    });
}

bool CDBStructureAdo::VerifyAgentTable()
{
    // A store with a survey id has no interviewer table to check, which counts as success.
    if (m_surveyId != kNoSurvey)
        return true;
    return AttemptWriting({u"CDBStructureAdo::VerifyAgentTable"}, [&] {
        OpenCatalog();
        return IsExistingTable(CTblEnqueteurOdbc::GetTableName()) ||
               CTblEnqueteurOdbc::CreateTableADO(m_catalog, m_lastError);
    });
}

// Adds the row without looking whether the code is taken. CreateAgent is the one to call when the
// interviewer may be there already.
bool CDBStructureAdo::AddZEVAgent(int32_t code, const CString& lastName, const CString& firstName)
{
    return AttemptWriting({u"CDBStructureAdo::AddZEVAgent"}, [&] {
        CTblEnqueteurOdbc row;
        row.ADOOpen(m_connection);
        AddInterviewer(row, code, lastName, firstName);
    });
}

bool CDBStructureAdo::CreateAgent(int32_t code, const CString& lastName, const CString& firstName)
{
    return AttemptWriting({u"CDBStructure::CreateAgent"}, [&] {
        CTblEnqueteurOdbc row;
        row.ADOOpen(m_connection);
        // An interviewer who is found keeps the stored names, and the call still succeeds.
        if (!row.FindById(code))
            AddInterviewer(row, code, lastName, firstName);
    });
}

bool CDBStructureAdo::GetZEVAgentList(CDWordArray& codes, CStringArray& firstNames, CStringArray& lastNames)
{
    return Attempt({u"CDBStructureAdo::GetZEVAgentList"}, [&] {
        CTblEnqueteurOdbc row;
        // The lists grow together, so one index gives the code and both names of an interviewer.
        // Rows are added after whatever the lists hold on entry.
        row.ForEachRow(m_connection, [&] {
            codes.push_back(static_cast<uint32_t>(row.m_CodeEnqueteur));
            firstNames.push_back(row.m_Prenom);
            lastNames.push_back(row.m_Nom);
        });
    });
}

}  // namespace velto
