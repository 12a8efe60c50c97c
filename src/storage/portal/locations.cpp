/*
 * Updates the stored places of questions, responses and routings without rewriting their whole
 * contents. Each public method does its database work inside Write and returns whether that
 * succeeded. The SaveAll methods handle every moved object of one survey or question, while the
 * single versions need a row that already exists. Questions and responses form trees, so
 * TreePlaces works out their parents and positions and mends neighbouring rows; routings have a
 * plain order and need neither.
 */
#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "routing/filtre.h"
#include "storage/portal/db_structure_portal.h"
#include "storage/portal/portal_rows.h"
#include "storage/portal/tree_places.h"

namespace velto {
namespace {

// Changes one row that must already be there. SaveRow reports a missing row as new, and the
// exception then stops the save before a row with nothing but a place in it is inserted.
template <class Record, class Filler>
void SaveStoredRow(const ConnectionPtr& connection, int32_t surveyId, int32_t id, Filler fill)
{
    SaveRow<Record>(connection, OfSurveyWithId(surveyId, id), [&](Record& row, bool isNew) {
        if (isNew)
            throw CDatabaseError(CDatabaseError::Code::RowNotFound, Formatted(u"The id %ld has not been saved.", id));
        fill(row);
    });
}

/// In the work that wrote the places, so that a save whose rows a rollback takes back, its own or the host's, leaves
/// the objects marked as moved and can be repeated.
template <class Object>
void ClearMovedFlags(const std::vector<Object*>& objects, const ConnectionPtr& connection)
{
    for (Object* object : objects)
        object->SetMoved(false, connection->MarkWork());
}

}  // namespace

bool CDBStructurePortal::SaveAllQuestionsLocation(CQuestionnaire& questionnaire, int32_t /*userId*/)
{
    // Pointers to all questions are collected first and those that have not moved are dropped, so
    // the same list serves both the updates and the clearing of the marks.
    auto moved = ListOf(questionnaire, questionnaire.GetNbreQuestion(), &CQuestionnaire::GetAdrQuestion);
    std::erase_if(moved, [](const CQuestion* question) { return !question->HasMoved(); });
    // Built from the whole questionnaire and not from the moved questions alone, since a place
    // depends on the questions around it.
    const TreePlaces places(questionnaire, TreePlaces::Top::LowestIndent);
    const bool saved = Write(u"SaveAllQuestionsLocation", &questionnaire, [&](const ConnectionPtr& connection) {
        for (const CQuestion* question : moved) {
            const TreePlace& place = places.Of(*question);
            // The statement bypasses the record classes, so a missing parent has to be turned into
            // a real NULL parameter here.
            const auto parent = CADORecordset::IsNull(place.parentId) ? COleVariant::Null() : place.parentId;
            connection->Execute(u"UPDATE Questions SET ParentId = ?, Position = ? WHERE SurveyId = ? AND Id = ?",
                                {parent, place.position, questionnaire.GetId(), question->GetCodeQuestion()});
        }
        // Runs after the updates, so that it sees the new places. When nothing has moved, no row
        // is touched at all.
        if (!moved.empty())
            places.MendRows<CTblQuestionsPortal>(connection, OfSurvey(questionnaire.GetId()));
        ClearMovedFlags(moved, connection);
    });
    return saved;
}

bool CDBStructurePortal::SaveQuestionLocation(CQuestion& question, int32_t userId)
{
    const bool saved =
        Write(u"SaveQuestionLocation", question.GetQuestionnaire(), [&](const ConnectionPtr& connection) {
            const CQuestionnaire& questionnaire = QuestionnaireOf(question);
            const TreePlaces places(questionnaire, TreePlaces::Top::LowestIndent);
            SaveStoredRow<CTblQuestionsPortal>(
                connection, questionnaire.GetId(), question.GetCodeQuestion(), [&](auto& row) {
                    // The first argument is false because SaveStoredRow has already refused a new
                    // row: the creation stamps stay as they are.
                    row.Stamp(false, question.IsDeleted(), userId, SaveStamp::Utc(userId).timeStamp);
                    places.Write(question, row);
                    // An element id of -1 means none and is stored as NULL.
                    row.m_mergingPageElementId = NullIf(question.GetMergingPageElementId(), -1);
                });
            places.MendRows<CTblQuestionsPortal>(connection, OfSurvey(questionnaire.GetId()));
            // The type is named because a braced list gives the compiler nothing to deduce it
            // from.
            ClearMovedFlags<CQuestion>({&question}, connection);
        });
    return saved;
}

bool CDBStructurePortal::SaveAllModalityLocations(CQuestion& question, int32_t /*userId*/)
{
    std::vector<CModalite*> moved;
    const TreePlaces places(question);
    // Called for each stored response of the question, with three outcomes: a response the
    // question no longer holds is marked deleted, a moved one gets its new place, and an unmoved
    // one is written only if Mend had to change it. Other rows cause no update.
    const auto saveRow = [&](CTblResponsesPortal& row) {
        // The search sets `index`, which the next branch uses; it is valid there because that
        // branch is reached only when the response was found.
        if (int index; !question.FindModaliteById(row.m_id, index)) {
            row.m_isDeleted = true;
            row.ADOUpdate();
        } else if (CModalite* response = question.GetAdrModalite(index); response->HasMoved()) {
            places.Write(*response, row);
            row.ADOUpdate();
            moved.push_back(response);
        } else if (places.Mend(row)) {
            row.ADOUpdate();
        }
    };
    const bool saved =
        Write(u"SaveAllModalityLocations", question.GetQuestionnaire(), [&](const ConnectionPtr& connection) {
            const CString filter = Formatted(u"SurveyId = %ld AND QuestionId = %ld", QuestionnaireOf(question).GetId(),
                                             question.GetCodeQuestion());
            ChangeRows<CTblResponsesPortal>(connection, filter, saveRow);
            ClearMovedFlags(moved, connection);
        });
    return saved;
}

bool CDBStructurePortal::SaveModaliteLocation(CModalite& response, int32_t userId)
{
    return Write(u"SaveModaliteLocation", FindQuestionnaire(response), [&](const ConnectionPtr& connection) {
        const CQuestion& question = QuestionOf(response);
        const int32_t surveyId = QuestionnaireOf(question).GetId();
        const SaveStamp stamp = SaveStamp::Local(userId);
        // Set while the row is filled and read after it is stored, because only the row knows
        // whether it was deleted before.
        bool isFirstDeletion = false;
        const TreePlaces places(question);
        SaveStoredRow<CTblResponsesPortal>(connection, surveyId, response.GetCode(), [&](auto& row) {
            row.StampUpdated(userId, stamp.timeStamp);
            isFirstDeletion = row.StampDeleted(response.IsDeleted(), userId, stamp.timeStamp);
            places.Write(response, row);
        });
        places.MendRows<CTblResponsesPortal>(
            connection, Formatted(u"SurveyId = %ld AND QuestionId = %ld", surveyId, question.GetCodeQuestion()));
        MarkUpdated(response, userId, stamp.time, connection->MarkWork());
        // A live row with a deleted response gives true, and the object is marked too. Saving
        // again finds the row deleted already, gives false, and the first deletion's user and time
        // stay.
        if (isFirstDeletion)
            MarkDeleted(response, userId, stamp.time, connection->MarkWork());
    });
}

bool CDBStructurePortal::SaveAllFiltresLocation(CQuestionnaire& questionnaire, int32_t userId)
{
    std::vector<CFiltre*> moved;
    const SaveStamp stamp = SaveStamp::Local(userId);
    const auto saveRow = [&](CTblRoutingsPortal& row) {
        CFiltre* routing = nullptr;
        // An implicit routing may have been given the id of one that has gone.
        if (!questionnaire.FindRoutingById(row.m_id, routing) || routing->IsImplicit()) {
            row.m_isDeleted = true;
        } else if (routing->HasMoved()) {
            // The order is taken from the routing as it stands; there is no parent to store.
            row.m_position = routing->GetRoutingOrder();
            moved.push_back(routing);
        } else {
            // Leaves before the stamp, so that a routing that stayed where it was keeps its last
            // user and time of update.
            return;
        }
        row.StampUpdated(userId, stamp.timeStamp);
        row.ADOUpdate();
    };
    const bool saved = Write(u"SaveAllFiltresLocation", &questionnaire, [&](const ConnectionPtr& connection) {
        ChangeRows<CTblRoutingsPortal>(connection, OfSurvey(questionnaire.GetId()), saveRow);
        ClearMovedFlags(moved, connection);
    });
    return saved;
}

}  // namespace velto
