/*
 * Writes questions and responses, with the rows that hang on them, to the portal tables. The
 * single-object calls go through the list versions, which check the tree places, take one stamp
 * for the whole call and merge the main rows. In that merge, one callback fills the rows of the
 * saved objects and another corrects the places of the other rows. Captions, scenarios, tags and
 * other child rows follow on the same connection, once the main rows are merged. A list has to
 * belong to one questionnaire, and a list of responses to one question, because the first element
 * decides for all.
 */
#include <unordered_set>

#include "model/media_resource.h"
#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "storage/portal/db_structure_portal.h"
#include "storage/portal/entity_rows.h"
#include "storage/portal/tree_places.h"

namespace velto {
namespace {

/// The questions' own long and short captions, or the responses' long ones.
template <class Object, class IdOf>
void SaveCaptions(const ConnectionPtr& connection, int32_t surveyId, CaptionEntityType entityType,
                  const std::vector<Object*>& objects, IdOf idOf, const SaveStamp& stamp)
{
    // The list also goes to SaveTexts, so a type left out here is neither collected nor named
    // there. Responses stop at the long caption.
    std::vector<CaptionType> types{CaptionType::LongCaption};
    if (entityType == CaptionEntityType::Question)
        types.push_back(CaptionType::ShortCaption);

    std::vector<int32_t> ids;
    std::vector<EntityText> texts;
    for (const Object* object : objects) {
        // The id is added even when the object has no texts, so SaveTexts still learns of it.
        // std::invoke is needed because idOf is a pointer to a member function.
        ids.push_back(std::invoke(idOf, object));
        std::vector<int32_t> languages;
        CStringArray longTexts;
        CStringArray shortTexts;
        object->GetAllLocalisedTexts(languages, longTexts, shortTexts);
        // The three lists run in parallel, entry i of each being for the same language. A question
        // with two languages gives four texts, a response with two gives two.
        for (size_t i = 0; i < languages.size(); ++i) {
            for (const CaptionType type : types)
                texts.push_back(
                    {ids.back(), type, languages[i], type == CaptionType::LongCaption ? longTexts[i] : shortTexts[i]});
        }
    }
    SaveTexts(connection, surveyId, entityType, ids, types, texts, stamp);
}

/// Whether the list holds every response of the question.
bool HoldsEveryResponse(const std::vector<CModalite*>& responses, const CQuestion& question)
{
    // A shorter list cannot hold them all, and this test also keeps the index in the next loop
    // within the list. A question without responses passes at once.
    const int count = question.GetNbreModalite();
    if (CountOf(responses) < count)
        return false;
    // A save of the whole question lists them in their order.
    bool inOrder = true;
    for (int i = 0; i < count && inOrder; ++i)
        inOrder = responses[i] == &question.GetModalite(i);
    if (inOrder)
        return true;
    // The list is in another order or has gaps. The set makes each lookup cheap and is not misled
    // by duplicates: for a question with A and B, the list A, A passes the size test but fails
    // here on B.
    const std::unordered_set<const CModalite*> listed(responses.begin(), responses.end());
    for (int i = 0; i < count; ++i) {
        if (!listed.contains(&question.GetModalite(i)))
            return false;
    }
    return true;
}

// The filter must cover the same objects as the list, since the rows it selects are replaced by
// those added here. An object without tags therefore ends up with no tag rows.
template <class Record, class Object, class IdOf>
void SaveTagLinks(const ConnectionPtr& connection, const CString& filter, int32_t surveyId,
                  const std::vector<Object*>& objects, IdOf idOf)
{
    ReplaceRows<Record>(connection, filter, [&](Record& rows) {
        for (const Object* object : objects) {
            for (const int32_t tag : object->GetTags())
                rows.Add(surveyId, std::invoke(idOf, object), tag);
        }
    });
}

void SaveChildRows(const ConnectionPtr& connection, int32_t surveyId, const std::vector<CQuestion*>& questions,
                   const SaveStamp& stamp)
{
    const auto idOf = &CQuestion::GetCodeQuestion;
    // One filter serves the settings, linked responses and tags, all of which have a QuestionId
    // column. For question 12 of survey 3 it reads "SurveyId = 3 AND QuestionId IN (12)". An empty
    // list would give IN (), which is not valid SQL; SaveQuestions returns before that.
    const CString filter = Formatted(u"SurveyId = %ld AND QuestionId IN (%s)", surveyId, IdList(questions, idOf));
    ReplaceRows<CTblQuestionSettingsPortal>(connection, filter, [&](auto& rows) {
        for (const CQuestion* question : questions) {
            // Made anew for each question, so that no setting of the previous one is carried over.
            QuestionSettings settings;
            ToPortalQuestionSettings(*question, settings);
            rows.AddAll(surveyId, question->GetCodeQuestion(), settings);
        }
    });
    SaveCaptions(connection, surveyId, CaptionEntityType::Question, questions, idOf, stamp);
    ReplaceRows<CTblQuestionLinkedResponsesPortal>(connection, filter, [&](auto& rows) {
        for (const CQuestion* question : questions) {
            for (const auto& [responseId, visibility] : question->AccessLinkedModalitiesVisibility()) {
                // The code goes through KnownVisibility before it is stored, so the column
                // receives what that function returns and not the raw value of the model.
                rows.Add(surveyId, question->GetCodeQuestion(), responseId,
                         StoredCode(KnownVisibility(StoredCode(visibility))));
            }
        }
    });
    SaveScenarios(connection, surveyId, ScenarioEntityType::Question, questions, idOf);
    SaveTagLinks<CTblQuestionTagsPortal>(connection, filter, surveyId, questions, idOf);
}

void SaveChildRows(const ConnectionPtr& connection, int32_t surveyId, const std::vector<CModalite*>& responses,
                   const SaveStamp& stamp)
{
    const auto idOf = &CModalite::GetCode;
    const CString filter = Formatted(u"SurveyId = %ld AND ResponseId IN (%s)", surveyId, IdList(responses, idOf));
    SaveTagLinks<CTblResponseTagsPortal>(connection, filter, surveyId, responses, idOf);
    SaveScenarios(connection, surveyId, ScenarioEntityType::Response, responses, idOf);
    SaveCaptions(connection, surveyId, CaptionEntityType::Response, responses, idOf, stamp);
}

}  // namespace

// Copies the question's content only. Stamps and tree place are not set here; SaveQuestions does
// that just before the call.
void CDBStructurePortal::SaveQuestionInTbl(const CQuestionnaire& questionnaire, int /*index*/, CQuestion& question,
                                           CTblQuestionsPortal& row, bool /*isNew*/)
{
    row.m_surveyId = questionnaire.GetId();
    row.m_isDeleted = question.IsDeleted();
    WriteQuestionColumns(question, row);
}

// The counterpart of the overload above: it sets stamps and tree place but copies no content, and
// leaves the update of the row to the caller. It builds the places of the questionnaire on each
// call, where SaveQuestions builds them once for its list.
void CDBStructurePortal::SaveQuestionInTbl(const CQuestionnaire* questionnaire, CQuestion* question, int /*index*/,
                                           CTblQuestionsPortal& row, int32_t userId, TIMESTAMP_STRUCT now)
{
    row.StampUpdated(userId, now);
    row.StampDeleted(question->IsDeleted(), userId, now);
    TreePlaces(*questionnaire, TreePlaces::Top::IndentOne).Write(*question, row);
}

bool CDBStructurePortal::SaveQuestion(CQuestion& question, int32_t userId)
{
    return SaveQuestions({&question}, userId);
}

bool CDBStructurePortal::SaveQuestions(const std::vector<CQuestion*>& questions, int32_t userId)
{
    // Needed before front() is called, which is undefined on an empty vector. Nothing to save
    // counts as success.
    if (questions.empty())
        return true;
    return Write(u"SaveQuestions", questions.front()->GetQuestionnaire(), [&](const ConnectionPtr& connection) {
        const CQuestionnaire& questionnaire = QuestionnaireOf(*questions.front());
        const TreePlaces places(questionnaire, TreePlaces::Top::IndentOne);
        // Comes before the merge, so the places are checked before any row is written.
        places.Require(questions);

        const SaveStamp stamp = SaveStamp::Local(userId);
        const auto fill = [&](CTblQuestionsPortal& row, CQuestion& question, bool isNew) {
            // An existing row keeps its values in these two columns unless WriteQuestionColumns
            // sets them; a new one starts from 0.
            if (isNew)
                row.m_decimalPrecision = row.m_arrayColumnsCount = 0;
            row.Stamp(isNew, question.IsDeleted(), userId, stamp.timeStamp);
            places.Write(question, row);
            SaveQuestionInTbl(questionnaire, -1, question, row, isNew);
            MarkUpdated(question, userId, stamp.time, connection->MarkWork());
        };
        // Runs for rows of the survey outside the list. Only a row that Mend reports as changed is
        // written, which spares the others an update.
        const auto mend = [&](CTblQuestionsPortal& row) {
            if (places.Mend(row))
                row.ADOUpdate();
        };
        // Reads the rows of the whole survey and not just the listed ones, because saving one
        // question can shift the places of others.
        MergeRows<CTblQuestionsPortal>(connection, OfSurvey(questionnaire.GetId()), questions,
                                       &CQuestion::GetCodeQuestion, mend, fill);
        // Reached only after the merge has returned, so an exception there leaves the flags as
        // they were.
        for (CQuestion* question : questions)
            question->SetMergeChanged(false, connection->MarkWork());
        SaveChildRows(connection, questionnaire.GetId(), questions, stamp);
    });
}

void CDBStructurePortal::SaveModaliteInTbl(const CQuestionnaire& questionnaire, int /*index*/, CModalite& response,
                                           CTblResponsesPortal& row, bool /*isNew*/)
{
    row.m_surveyId = questionnaire.GetId();
    row.m_questionId = QuestionOf(response).GetCodeQuestion();
    row.m_isDeleted = response.IsDeleted();
    WriteResponseColumns(response, row);
    // The model refers to a resource by its index in the questionnaire, the table by its code.
    // With three resources, index 2 stores the code of the third, while index 3 stores NULL.
    if (IsValidIndex(questionnaire.AccessResources(), response.GetResource()))
        row.m_resourceId = questionnaire.GetResource(response.GetResource()).GetCode();
    else
        CADORecordset::SetNull(row.m_resourceId);
}

void CDBStructurePortal::SaveModaliteInTbl(const CQuestionnaire* /*questionnaire*/, const CQuestion* question,
                                           CModalite* response, int /*index*/, CTblResponsesPortal& row, int32_t userId,
                                           TIMESTAMP_STRUCT now)
{
    row.StampUpdated(userId, now);
    row.StampDeleted(response->IsDeleted(), userId, now);
    TreePlaces(*question).Write(*response, row);
}

bool CDBStructurePortal::SaveModalite(CModalite& response, int32_t userId)
{
    // A lone response takes the same path as a list, so the places of its siblings are mended too.
    return SaveModalities({&response}, userId);
}

bool CDBStructurePortal::SaveModalities(const std::vector<CModalite*>& responses, int32_t userId)
{
    if (responses.empty())
        return true;
    return Write(u"SaveModalities", FindQuestionnaire(*responses.front()), [&](const ConnectionPtr& connection) {
        const CQuestion& question = QuestionOf(*responses.front());
        const CQuestionnaire& questionnaire = QuestionnaireOf(question);
        // Built from the first response's question alone, so the places of all the listed
        // responses are looked up in that question.
        const TreePlaces places(question);
        places.Require(responses);

        const SaveStamp stamp = SaveStamp::Local(userId);
        const auto fill = [&](CTblResponsesPortal& row, CModalite& response, bool isNew) {
            row.Stamp(isNew, response.IsDeleted(), userId, stamp.timeStamp);
            places.Write(response, row);
            SaveModaliteInTbl(questionnaire, -1, response, row, isNew);
            MarkUpdated(response, userId, stamp.time, connection->MarkWork());
        };
        // By id, so that a response that has moved to this question keeps its one row, and the question's other
        // rows, whose places the saved ones may change. A save of all the question's responses leaves none of its
        // other rows a place to mend, and reads by id alone, which the key finds: the wider filter has the database go
        // through every response of the survey, for each question of a whole save.
        const CString ids = IdList(responses, &CModalite::GetCode);
        // Take question 12 of survey 3 with responses 5, 6 and 7. Saving all three, in any order,
        // reads by those ids alone; saving only 5 reads "SurveyId = 3 AND (QuestionId = 12 OR Id
        // IN (5))", which brings in 6 and 7 for mending.
        const CString filter = HoldsEveryResponse(responses, question)
                                   ? Formatted(u"SurveyId = %ld AND Id IN (%s)", questionnaire.GetId(), ids)
                                   : Formatted(u"SurveyId = %ld AND (QuestionId = %ld OR Id IN (%s))",
                                               questionnaire.GetId(), question.GetCodeQuestion(), ids);
        const auto mend = [&](CTblResponsesPortal& row) {
            if (places.Mend(row))
                row.ADOUpdate();
        };
        MergeRows<CTblResponsesPortal>(connection, filter, responses, &CModalite::GetCode, mend, fill);
        SaveChildRows(connection, questionnaire.GetId(), responses, stamp);
    });
}

}  // namespace velto
