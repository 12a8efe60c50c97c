/*
 * Loads the properties, questions, responses and captions of a questionnaire file into a
 * CQuestionnaire. Questions have to be read before responses and captions, because these are
 * attached to the question found by its code, and rows without such a question are passed over.
 * Captions come last in each method since they complete objects that the main tables have created.
 * The public methods run their work through Attempt, and the questionnaire's version decides
 * whether the caption tables are read, so it must be set beforehand.
 */
#include <algorithm>

#include "model/question.h"
#include "storage/db_structure_ado.h"
#include "storage/questionnaire-file/file_readers.h"
#include "storage/questionnaire-file/file_rows.h"
#include "storage/questionnaire-file/tbl_modalite_odbc.h"
#include "storage/questionnaire-file/tbl_propriete_odbc.h"
#include "storage/questionnaire-file/tbl_question_caption_odbc.h"
#include "storage/questionnaire-file/tbl_question_odbc.h"
#include "storage/questionnaire-file/tbl_response_caption_odbc.h"

namespace velto {
namespace {

using ResponsesById = std::unordered_map<int32_t, CModalite*>;

// Adds the questions in their stored order and notes the highest code in use. Rows marked as
// deleted are not added but still count for the code: with codes 3, 8 and 5, where 8 is deleted,
// the questionnaire gets two questions and a highest code of 8. An empty table gives 0.
void ReadQuestionTable(const ConnectionPtr& connection, CQuestionnaire& questionnaire)
{
    int32_t highestCode = 0;
    CTblQuestionOdbc row(questionnaire.GetVersion());
    row.m_strSort = u"OrdreQuestion";
    row.ForEachRow(connection, [&] {
        highestCode = std::max(highestCode, row.m_CodeQuestion);
        if (row.m_EstSupprime == 0)
            questionnaire.AddQuestion(QuestionFromRow(row, questionnaire, Coverage::Full));
    });
    questionnaire.SetCodeQuestionMax(highestCode);
}

void ReadQuestionCaptions(const ConnectionPtr& connection, CQuestionnaire& questionnaire)
{
    CTblQuestionCaptionOdbc row(questionnaire.GetVersion());
    row.ForEachRow(connection, [&] {
        // The caption table may hold rows for questions that ReadQuestionTable left out; these
        // find no question and are ignored.
        if (CQuestion* question = nullptr; questionnaire.FindQuestionById(row.m_CodeQuestion, question))
            ReadCaptionRow(row, *question);
    });
}

// The short way to load responses, for callers that need no captions: each response receives its
// code and nothing else. The questionnaire's highest response code is left as it was, unlike in
// ReadResponseTable.
void ReadResponseCodes(CADOConnection& connection, CQuestionnaire& questionnaire)
{
    // The indices 0 and 1 used below follow the order of the columns in this query. The third
    // column only serves the sort.
    CRowset rows(connection.Execute(u"Select [CodeModalite],[CodeQuestion],[OrdreModalite] From [Modalite] "
                                    u"WHERE [EstSupprime]=0 Order By [OrdreModalite] "));
    for (; !rows.IsEOF(); rows.MoveNext()) {
        CQuestion* question = nullptr;
        if (!questionnaire.FindQuestionById(CDBStructureAdo::GetFieldValueLong(rows, 1, 0), question))
            continue;
        auto response = std::make_unique<CModalite>();
        response->SetCode(CDBStructureAdo::GetFieldValueLong(rows, 0, 0));
        question->AddModalite(std::move(response));
    }
}

// Loads the responses in full and returns them by code, so that the captions can find them without
// a search through every question. The pointers refer to responses owned by their questions and
// hold only as long as those stay in place.
ResponsesById ReadResponseTable(const ConnectionPtr& connection, CQuestionnaire& questionnaire)
{
    ResponsesById responses;
    CTblModaliteOdbc row(questionnaire.GetVersion());
    row.m_strSort = u"OrdreModalite";
    row.ForEachRow(connection, [&] {
        // Done before any row is skipped, so that deleted responses and those of absent questions
        // still raise the highest code.
        questionnaire.SetCodeModaliteMax(std::max(questionnaire.GetCodeModaliteMax(), row.m_CodeModalite));
        CQuestion* question = nullptr;
        if (row.m_EstSupprime || !questionnaire.FindQuestionById(row.m_CodeQuestion, question))
            return;
        // AddModalite takes over the response, so its address is asked of the question afterwards,
        // by the position returned. If two rows share a code, the map keeps the later one.
        const int position = question->AddModalite(ResponseFromRow(row, questionnaire, Coverage::Full));
        responses[row.m_CodeModalite] = question->GetAdrModalite(position);
    });
    return responses;
}

void ReadResponseCaptions(const ConnectionPtr& connection, int version, const ResponsesById& responses)
{
    CTblResponseCaptionOdbc row(version);
    row.ForEachRow(connection, [&] {
        CModalite* response = LookUp(responses, row.m_CodeModalite);
        // The code of the response alone is not enough: a caption row that names response 12 under
        // question 3 is ignored if response 12 was loaded under question 5.
        if (response && response->GetQuestion()->GetCodeQuestion() == row.m_CodeQuestion)
            ReadCaptionRow(row, *response);
    });
}

}  // namespace

// Returns false, with the questionnaire unchanged, when no first row can be opened.
bool ReadPropertyTable(const ConnectionPtr& connection, CQuestionnaire& questionnaire)
{
    CTblProprieteOdbc row;
    if (!row.OpenFirstRow(connection))
        return false;
    // Starting from the present numbers means that whatever GetFileVersion does not set stays as
    // it was.
    int major = questionnaire.GetMajorVersion();
    int minor = questionnaire.GetMinorVersion();
    row.GetFileVersion(major, minor);
    questionnaire.SetMajorVersion(major);
    questionnaire.SetMinorVersion(minor);
    questionnaire.SetDataEntryStructureUpdated(row.m_EstReponseMaj != 0);
    questionnaire.SetLastStructureUpdate(row.m_DateModifStructure);
    return true;
}

void ReadCaptionRow(const CTblQuestionCaptionOdbc& row, CQuestion& question)
{
    question.SetLocalisedLongCaption(row.m_LanguageId, row.m_LongCaption);
    question.SetLocalisedShortCaption(row.m_LanguageId, row.m_ShortCaption);
}

void ReadCaptionRow(const CTblResponseCaptionOdbc& row, CModalite& response)
{
    // Older files keep the long caption in the short one's column.
    const bool isOldLayout = row.m_LongCaption.IsEmpty();
    // With only "Yes" in the short column, "Yes" becomes the long caption and no short one is set.
    // With "Yes, often" and "Yes", each goes to its own place. With only a long caption, the short
    // one is left alone.
    response.SetLocalisedLongCaption(row.m_LanguageId, isOldLayout ? row.m_ShortCaption : row.m_LongCaption);
    if (!isOldLayout && !row.m_ShortCaption.IsEmpty())
        response.SetLocalisedShortCaption(row.m_LanguageId, row.m_ShortCaption);
}

bool CDBStructureAdo::LirePropriete(CQuestionnaire& questionnaire)
{
    return Attempt({u"CDBStructureAdo::LirePropriete", &questionnaire},
                   [&] { return ReadPropertyTable(m_connection, questionnaire); });
}

// Without captions, or in a file older than kLanguages, each question still has the long caption
// from its own row, in the default language.
bool CDBStructureAdo::LireQuestions(CQuestionnaire& questionnaire, bool captions)
{
    return Attempt({u"CDBStructureAdo::LireQuestions", &questionnaire}, [&] {
        ReadQuestionTable(m_connection, questionnaire);
        if (captions && questionnaire.GetVersion() >= FileVersion::kLanguages)
            ReadQuestionCaptions(m_connection, questionnaire);
    });
}

// The captions flag decides more than captions here: without it the responses carry only their
// codes, with none of their other columns.
bool CDBStructureAdo::LireModalites(CQuestionnaire& questionnaire, bool captions)
{
    return Attempt({u"CDBStructureAdo::LireModalites", &questionnaire}, [&] {
        if (!captions) {
            ReadResponseCodes(Connection(), questionnaire);
            return;
        }
        const ResponsesById responses = ReadResponseTable(m_connection, questionnaire);
        if (questionnaire.GetVersion() >= FileVersion::kLanguages)
            ReadResponseCaptions(m_connection, questionnaire.GetVersion(), responses);
    });
}

}  // namespace velto
