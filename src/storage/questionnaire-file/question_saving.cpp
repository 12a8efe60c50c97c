/*
 * Writes questions, responses and their captions from a CQuestionnaire into the file. Questions
 * and responses are matched to stored rows by code, so that rows are updated in place, added, or
 * marked as deleted when their item is gone. The caption tables are instead emptied and written
 * anew from memory. Responses follow questions, and each caption table follows the table it
 * belongs to, because a new response may receive its code only while its row is filled.
 */
#include "model/question.h"
#include "storage/db_structure_ado.h"
#include "storage/questionnaire-file/file_rows.h"
#include "storage/questionnaire-file/tbl_modalite_odbc.h"
#include "storage/questionnaire-file/tbl_question_caption_odbc.h"
#include "storage/questionnaire-file/tbl_question_odbc.h"
#include "storage/questionnaire-file/tbl_response_caption_odbc.h"

namespace velto {
namespace {

// Applies to the short captions of questions, which go through FittedToColumn.
constexpr int kLongestShortCaption = 255;

/// A question or a response, with its position in its list.
template <class Object>
struct Placed {
    // Not owned: the questionnaire keeps the object and must not drop it while the list is in use.
    Object* object;
    int position;
};

std::vector<Placed<CQuestion>> PlacedQuestions(const CQuestionnaire& questionnaire)
{
    std::vector<Placed<CQuestion>> questions;
    for (int position = 0; position < questionnaire.GetNbreQuestion(); ++position)
        questions.push_back({questionnaire.GetAdrQuestion(position), position});
    return questions;
}

// Positions start again at 0 for each question. Two questions with 2 and 3 responses give 0, 1, 0,
// 1, 2, which the rows store as 1, 2, 1, 2, 3.
std::vector<Placed<CModalite>> PlacedResponses(const CQuestionnaire& questionnaire)
{
    std::vector<Placed<CModalite>> responses;
    for (const Placed<CQuestion>& question : PlacedQuestions(questionnaire)) {
        for (int position = 0; position < question.object->GetNbreModalite(); ++position)
            responses.push_back({question.object->GetAdrModalite(position), position});
    }
    return responses;
}

/// Writes each item into its row, or a new one, as `fill(object, position, isNewRow)` sets it. A row that has lost its
/// item is only marked, so that its code is never given again.
template <class Record, class Object, class CodeOf, class Filler>
void SaveItems(const ConnectionPtr& connection, Record& row, const int32_t& rowCode, std::vector<Placed<Object>> items,
               CodeOf codeOf, Filler fill)
{
    using Item = Placed<Object>;
    // The callers pass a pointer to a member function, which std::invoke can call on the object.
    const auto idOf = [&](const Item& item) { return std::invoke(codeOf, *item.object); };
    // Receives null for a stored row whose code no item has. Both cases end in the same ADOUpdate,
    // so fill must not write the row itself.
    const auto update = [&](const Item* item) {
        if (item)
            fill(*item->object, item->position, false);
        else
            row.m_EstSupprime = true;
        row.ADOUpdate();
    };
    // These are pointers into items, which therefore must not grow or be reordered until the loop
    // below has ended.
    const auto all = ListOf(items, CountOf(items), [](auto& list, int index) { return &list[index]; });
    // The code is passed as a reference to the record's own field, so it follows the record from
    // row to row. The items that come back are those without a stored row, and they are added one
    // at a time. The blank row has to exist before fill sets the fields, and each row is written
    // before the next is filled, because NextResponseCode looks for the highest code in the table.
    for (const Item* item : EditStoredRows(connection, row, rowCode, all, idOf, RowOwner::Last, update)) {
        row.AddBlankRow();
        fill(*item->object, item->position, true);
        row.ADOUpdate();
    }
}

// Removes the old rows before the table is opened for adding. Captions that are not in memory are
// lost by this, so they must have been loaded before a save.
void OpenEmptied(CTableRecord& rows, const ConnectionPtr& connection)
{
    rows.ADODeleteDirect(connection);
    rows.ADOOpen(connection);
}

/// Calls `visit(languageId, longCaption, shortCaption)` for each real language in which the object has a caption.
template <class Object, class Visitor>
void ForEachCaption(const Object& object, Visitor visit)
{
    // The three lists run in parallel: the same index gives a language and its two captions.
    // Entries whose language id is 0 or below are skipped, so ids -1, 1 and 2 lead to visits for 1
    // and 2 only.
    std::vector<int32_t> languages;
    CStringArray longCaptions;
    CStringArray shortCaptions;
    object.GetAllLocalisedTexts(languages, longCaptions, shortCaptions);
    for (size_t i = 0; i < languages.size(); ++i) {
        if (languages[i] > 0)
            visit(languages[i], longCaptions[i], shortCaptions[i]);
    }
}

}  // namespace

bool CDBStructureAdo::DoSaveQuestionnaire(CQuestionnaire* questionnaire)
{
    CQuestionnaire& survey = *questionnaire;
    // The rows of the questions refer to classes, versions and tags, so these are saved first. The
    // chain stops at the first step that fails, and no question or response has been touched by
    // then.
    if (!SaveLanguages(survey) || !SaveQuestionClasses(survey) || !SaveVersions(survey) || !SaveTags(survey) ||
        !WriteUpdateQuestionnaire())
        return false;

    // Both texts live outside the lambdas so that whereItFailed can read them when the message is
    // made. Each fill sets them before it converts its item, so they name the item last begun;
    // while questions are saved the response caption is still empty.
    CString shortcut;
    CString responseCaption;
    CTblQuestionOdbc questionRow(survey.GetVersion());
    CTblModaliteOdbc responseRow(survey.GetVersion());
    const auto fillQuestion = [&](CQuestion& question, int position, bool isNewRow) {
        shortcut = question.GetShortcut();
        SaveQuestionInTbl(survey, position, question, questionRow, isNewRow);
    };
    const auto fillResponse = [&](CModalite& response, int position, bool isNewRow) {
        // A response is reported with the shortcut of its question, since its own caption may
        // occur in many questions.
        shortcut = response.GetQuestion()->GetShortcut();
        responseCaption = response.GetLongCaption(survey.GetDefaultLanguageId());
        SaveModaliteInTbl(survey, position, response, responseRow, isNewRow);
    };
    const auto whereItFailed = [&] { return Formatted(u"(%s %s)", shortcut, responseCaption); };

    return AttemptWriting({u"CDBStructureAdo::DoSaveQuestionnaire", questionnaire, whereItFailed}, [&] {
        const bool hasCaptionTables = survey.GetVersion() >= FileVersion::kLanguages;
        SaveItems(m_connection, questionRow, questionRow.m_CodeQuestion, PlacedQuestions(survey),
                  &CQuestion::GetCodeQuestion, fillQuestion);
        if (hasCaptionTables)
            SaveQuestionCaptions(questionnaire);
        SaveItems(m_connection, responseRow, responseRow.m_CodeModalite, PlacedResponses(survey), &CModalite::GetCode,
                  fillResponse);
        // Has to follow the responses: SaveModaliteInTbl may just have given some of them a new
        // code, and the caption rows are stored under it.
        if (hasCaptionTables)
            SaveResponseCaptions(questionnaire);
    });
}

// Rewrites both caption tables and leaves the questions and responses alone. An older file has no
// such tables, which counts as success with nothing written. Codes are stored as they stand in
// memory, so they should already match the rows in the file.
bool CDBStructureAdo::SaveCaptionsOnly(CQuestionnaire* questionnaire)
{
    if (questionnaire->GetVersion() < FileVersion::kLanguages)
        return true;
    return AttemptWriting({u"CDBStructureAdo::SaveCaptionsOnly", questionnaire}, [&] {
        SaveQuestionCaptions(questionnaire);
        SaveResponseCaptions(questionnaire);
    });
}

void CDBStructureAdo::SaveQuestionCaptions(const CQuestionnaire* questionnaire)
{
    CTblQuestionCaptionOdbc row(questionnaire->GetVersion());
    OpenEmptied(row, m_connection);
    for (int index = 0; index < questionnaire->GetNbreQuestion(); ++index) {
        const CQuestion& question = questionnaire->GetQuestion(index);
        ForEachCaption(question, [&](int32_t languageId, const CString& longCaption, const CString& shortCaption) {
            row.ADOAddNew();
            row.m_CodeQuestion = question.GetCodeQuestion();
            row.m_LanguageId = languageId;
            row.m_LongCaption = longCaption;
            row.m_ShortCaption = FittedToColumn(shortCaption, kLongestShortCaption);
            row.ADOUpdate();
        });
    }
}

void CDBStructureAdo::SaveResponseCaptions(const CQuestionnaire* questionnaire)
{
    // Before kResponseShortCaptions the long caption goes into the short column as well, where
    // ReadCaptionRow looks for it when the long column is empty. From that version on, each column
    // gets its own text.
    const bool hasBothColumns = questionnaire->GetVersion() >= FileVersion::kResponseShortCaptions;
    CTblResponseCaptionOdbc row(questionnaire->GetVersion());
    OpenEmptied(row, m_connection);
    for (const CModalite* response : AllResponsesOf(*questionnaire)) {
        ForEachCaption(*response, [&](int32_t languageId, const CString& longCaption, const CString& shortCaption) {
            row.ADOAddNew();
            row.m_CodeModalite = response->GetCode();
            row.m_CodeQuestion = response->GetQuestion()->GetCodeQuestion();
            row.m_LanguageId = languageId;
            row.m_LongCaption = longCaption;
            row.m_ShortCaption = hasBothColumns ? shortCaption : longCaption;
            row.ADOUpdate();
        });
    }
}

}  // namespace velto
