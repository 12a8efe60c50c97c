/*
 * Copies table numbers between the questions in memory and their stored rows. ReadDataStructure
 * clears the questions and fills them through Place; the save methods go the other way through the
 * two WritePlacement overloads. Rows and questions are matched by question id, and on a server
 * VerifyDataStructureTable creates the table that reading and saving use.
 */
#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "storage/db_structure_ado.h"
#include "storage/qry_sql_data_structure.h"
#include "storage/questionnaire-file/tbl_question_odbc.h"

// In which response tables each question's answers lie. A questionnaire file keeps that in the question's own row, a
// server in the survey's data-structure table. The Access flag alone tells the two apart, in reading, checking and
// saving alike, so that a placement is always found where it was written.

namespace velto {
namespace {

// The id is not written, because the caller found the question by this row's own id. The row must
// already be in editing.
void WritePlacement(const CQuestion& question, CTblQuestionOdbc& row)
{
    row.m_NroTableReponse = question.GetNroTableReponse();
    row.m_NroTableReponseBoucle = question.GetNroTableReponseBoucle();
    row.m_NroTableReponseReference = question.GetNroTableReponseReference();
    row.m_AdditionalTables = question.GetAdditionalTables();
    row.ADOUpdate();
}

// Serves both for a row being edited and for one begun with ADOAddNew, which has no id yet; hence
// the id is set as well.
void WritePlacement(const CQuestion& question, CQrySQLDataStructure& row)
{
    row.m_QuestionID = question.GetCodeQuestion();
    row.m_DataTable = question.GetNroTableReponse();
    row.m_LoopDataTable = question.GetNroTableReponseBoucle();
    row.m_ReferenceLoopDataTable = question.GetNroTableReponseReference();
    row.m_AdditionalTables = question.GetAdditionalTables();
    row.ADOUpdate();
}

// An id that the questionnaire does not know is passed over. The table numbers are narrowed to 16
// bits, so they must not exceed 32767. All three are plain ints, so the compiler would not notice
// a swap: the order is own table, last body table, first body table.
void Place(const CQuestionnaire& questionnaire, int32_t id, int table, int lastBodyTable, int firstBodyTable,
           const CString& additionalTables)
{
    CQuestion* question = nullptr;
    if (!questionnaire.FindQuestionById(id, question))
        return;
    question->SetNroTableReponse(static_cast<int16_t>(table));
    question->SetNroTableReponseBoucle(static_cast<int16_t>(lastBodyTable));
    question->SetNroTableReponseReference(static_cast<int16_t>(firstBodyTable));
    question->SetAdditionalTables(additionalTables);
}

}  // namespace

bool CDBStructureAdo::ReadDataStructure(CQuestionnaire& questionnaire)
{
    // Cleared before any row is read, so a question without a row ends up unplaced and does not
    // keep the tables of an earlier read. This also holds when the read fails.
    for (int index = 0; index < questionnaire.GetNbreQuestion(); ++index)
        questionnaire.GetAdrQuestion(index)->ResetZEVSettings();

    return Attempt({u"CDBStructureAdo::ReadDataStructure"}, [&] {
        if (m_isAccess) {
            CTblQuestionOdbc row(questionnaire.GetVersion());
            row.ForEachRow(m_connection, [&] {
                if (row.m_EstSupprime == 0) {
                    Place(questionnaire, row.m_CodeQuestion, row.m_NroTableReponse, row.m_NroTableReponseBoucle,
                          row.m_NroTableReponseReference, row.m_AdditionalTables);
                }
            });
        } else {
            CQrySQLDataStructure row;
            row.m_strTableName = GetDataStructureTableName();
            row.ForEachRow(m_connection, [&] {
                Place(questionnaire, row.m_QuestionID, row.m_DataTable, row.m_LoopDataTable,
                      row.m_ReferenceLoopDataTable, row.m_AdditionalTables);
            });
        }
    });
}

bool CDBStructureAdo::VerifyDataStructureTable()
{
    // With Access the placement lies in the question rows, so there is no table to create.
    if (m_isAccess)
        return true;
    return AttemptWriting({u"CDBStructureAdo::VerifyDataStructureTable"}, [&] {
        OpenCatalog();
        // A table that exists is left as it is; its columns are not compared with the layout.
        if (IsExistingTable(GetDataStructureTableName()))
            return;
        CADOTable table = CQrySQLDataStructure::Layout().Define(false, kAnyFileVersion, GetDataStructureTableName());
        Catalog().AppendTable(table);
    });
}

bool CDBStructureAdo::SaveQuestionsStructure(const CQuestionnaire& questionnaire)
{
    // Written where ReadDataStructure looks for it, whatever the survey id.
    return m_isAccess ? SaveQuestionsStructureToZEV(questionnaire) : SaveQuestionsStructureToSQL(questionnaire);
}

// Changes existing rows only: a question without a row is not added, and rows marked as deleted
// stay untouched, just as the reading skips them. Returns false at once when nothing is open.
bool CDBStructureAdo::SaveQuestionsStructureToZEV(const CQuestionnaire& questionnaire)
{
    return m_isOpen && AttemptWriting({u"CDBStructureAdo::SaveQuestionsStructureToZEV"}, [&] {
               CTblQuestionOdbc row(questionnaire.GetVersion());
               row.EditEachRow(m_connection, [&] {
                   const CQuestion* question = nullptr;
                   if (row.m_EstSupprime == 0 && questionnaire.FindQuestionById(row.m_CodeQuestion, question))
                       WritePlacement(*question, row);
               });
           });
}

// Brings the table in line with the questionnaire in two passes. With questions 10, 20 and 30 and
// rows for 10, 20 and 99, the first pass updates 10 and 20 and deletes 99, and the second inserts
// 30.
bool CDBStructureAdo::SaveQuestionsStructureToSQL(const CQuestionnaire& questionnaire)
{
    return AttemptWriting({u"CDBStructureAdo::SaveQuestionsStructureToSQL"}, [&] {
        // Indexed by the question's position in the questionnaire, not by its id.
        std::vector<bool> hasRow(static_cast<size_t>(questionnaire.GetNbreQuestion()));
        CQrySQLDataStructure row;
        row.m_strTableName = GetDataStructureTableName();
        row.EditEachRow(m_connection, [&] {
            if (int index = 0; questionnaire.FindQuestionById(row.m_QuestionID, index)) {
                WritePlacement(questionnaire.GetQuestion(index), row);
                hasRow[index] = true;
            } else {
                row.ADODelete();
            }
        });
        // Runs after the walk, when it is known which questions have no row. It relies on `row`
        // still being open, since a direct insert takes its connection and column types from the
        // record set.
        for (int index = 0; index < CountOf(hasRow); ++index) {
            if (!hasRow[index]) {
                // Needed for each new row: after one insert has been sent, ADOUpdate throws until
                // ADOAddNew is called again.
                row.ADOAddNew();
                WritePlacement(questionnaire.GetQuestion(index), row);
            }
        }
    });
}

}  // namespace velto
