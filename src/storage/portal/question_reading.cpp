/*
 * Loads the questions of a survey, and then their responses, from the portal tables into a
 * questionnaire. Each of the two classes first collects the rows with what belongs to them, then
 * walks the tree given by parent ids and positions and hands the objects over in that order. The
 * questions have to be loaded first, because a response looks up its question in the
 * questionnaire. Deleted rows keep their place in the trees but yield no object.
 */
#include "foundation/static_tools.h"
#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "storage/portal/db_structure_portal.h"
#include "storage/portal/entity_rows.h"
#include "storage/portal/tree_places.h"

namespace velto {
namespace {

CString Joined(const std::vector<int32_t>& ids)
{
    CString text;
    CStaticTools::WriteTokensLong(text, u';', ids);
    return text;
}

/// In the questionnaire's order, and without the ids that it does not have.
CDWordArray KnownVersions(const CQuestionnaire& questionnaire, const std::vector<int32_t>& scenarioIds)
{
    // The questionnaire takes its scenarios as text, so the ids are joined for it first.
    CDWordArray versions;
    questionnaire.StringToVersions(Joined(scenarioIds), versions);
    return versions;
}

/// The live questions of a survey, with all their child rows. The questionnaire is not touched before AddTo.
class QuestionRows {
public:
    QuestionRows(const ConnectionPtr& connection, const CQuestionnaire& questionnaire, bool allLanguages)
    {
        const int32_t surveyId = questionnaire.GetId();
        ReadRows<CTblQuestionsPortal>(connection, OfSurvey(surveyId), [&](auto& row) { Take(row, questionnaire); });
        // Without a live question the IN lists below would be empty, which SQL Server rejects as a
        // syntax error. AddTo can still run, and raises the highest id by those of the deleted
        // questions.
        if (m_indexOfId.empty())
            return;
        // The child reads below are limited to these ids, because EntryOf throws for an id that is
        // not among them. The map is ordered, so live questions 12 and 3 give "3,12".
        const CString ids = KeyList(m_indexOfId);
        ReadChildRows(connection, Formatted(u"SurveyId = %ld AND QuestionId IN (%s)", surveyId, ids));
        for (const auto& [id, scenarios] :
             ReadScenarios(connection, OfEntities(surveyId, ScenarioEntityType::Question, ids)))
            EntryOf(id).question->SetVersions(KnownVersions(questionnaire, scenarios));
        for (const EntityText& text : ReadTexts(connection, OfEntities(surveyId, CaptionEntityType::Question, ids))) {
            CQuestion& question = *EntryOf(text.entityId).question;
            if (text.type == CaptionType::LongCaption &&
                (allLanguages || text.languageId == questionnaire.GetDefaultLanguageId()))
                question.SetLocalisedLongCaption(text.languageId, text.text);
            else if (text.type == CaptionType::ShortCaption && allLanguages)
                question.SetLocalisedShortCaption(text.languageId, text.text);
        }
    }

    void AddTo(CQuestionnaire& questionnaire)
    {
        // The walk must not yield a deleted row, whose entry has no question to dereference. The
        // questions are moved out on the way, so this can run once per object.
        for (const TreeStep& step : WalkTree(m_tree, u"question")) {
            Entry& entry = m_entries[step.row];
            CQuestion& question = *entry.question;
            FromPortalQuestionSettings(entry.settings, question);
            // The first category alone decides the class, which the question keeps as an index and
            // not as an id. Without a category, or with an unknown one, the class stays as it was.
            if (int index; !question.AccessCategoryIds().empty() &&
                           questionnaire.FindQuestionClassById(question.AccessCategoryIds().front(), index))
                question.SetQuestionClass(index);
            question.SetLinkedModalities(Joined(entry.linkedResponses));
            question.SetTags(entry.tags);
            // Only the parent's own column counts, so invisibility does not reach grandchildren.
            if (step.parent >= 0 && !m_entries[step.parent].isStoredVisible)
                question.SetVisible(false);
            question.SetIndent(step.indent);
            question.SetCurrentlyMoving(false);
            // The questionnaire owns the question from here on. The entry remains, since the steps
            // of its children still read isStoredVisible from it.
            questionnaire.AddQuestion(std::move(entry.question));
        }
        // Deleted questions count too: with live ids 4 and 7 and a deleted 9, the maximum becomes
        // at least 9.
        questionnaire.SetCodeQuestionMax(std::max(questionnaire.GetCodeQuestionMax(), m_highestId));
    }

private:
    struct Entry {
        std::unique_ptr<CQuestion> question;
        // As the row gave it, whatever AddTo does to the question later. With A hidden, B below A
        // and C below B, B becomes invisible, but C stays visible because B's own value is still
        // true.
        bool isStoredVisible;
        QuestionSettings settings;
        std::vector<int32_t> linkedResponses;
        std::vector<int32_t> tags;
    };

    // Throws std::out_of_range for an id that is deleted or unknown. The reference holds until the
    // entries grow, so it is for use after all question rows have been taken.
    Entry& EntryOf(int32_t id) { return m_entries[m_indexOfId.at(id)]; }

    void Take(const CTblQuestionsPortal& row, const CQuestionnaire& questionnaire)
    {
        // Stands before the test for deletion, so that deleted ids raise the maximum as well.
        m_highestId = std::max(m_highestId, row.m_id);
        if (row.m_isDeleted) {
            // Kept for its place: what was saved below it while it was live stands where it stood.
            m_tree.push_back({row.m_id, ValueOr(row.m_parentId, 0), row.m_position, true});
            // Has no question, and counts as visible so that a deleted parent does not hide the
            // live questions below it.
            m_entries.push_back({nullptr, true});
            return;
        }
        auto question = std::make_unique<CQuestion>();
        question->SetQuestionnaire(&questionnaire);
        ReadQuestionColumns(row, *question);
        ReadStamps(row, *question);
        question->SetCodeBoucleSource(0);
        question->SetMergeChanged(false);

        // The size is the position that the new entry is about to get, so this has to come before
        // the push_back.
        m_indexOfId[row.m_id] = m_entries.size();
        m_tree.push_back({row.m_id, ValueOr(row.m_parentId, 0), row.m_position});
        // Has to be read before the next line: a braced list is evaluated from left to right, so
        // the pointer would already be moved from.
        const bool isVisible = question->EstVisible();
        m_entries.push_back({std::move(question), isVisible});
    }

    void ReadChildRows(const ConnectionPtr& connection, const CString& filter)
    {
        // Should a name occur twice for one question, the row read last wins.
        ReadRows<CTblQuestionSettingsPortal>(
            connection, filter, [&](const auto& row) { EntryOf(row.m_ownerId).settings[row.m_name] = row.m_value; });
        ReadRows<CTblQuestionCategoriesPortal>(connection, filter, [&](const auto& row) {
            EntryOf(row.m_ownerId).question->AccessCategoryIds().push_back(row.m_itemId);
        });
        ReadRows<CTblQuestionLinkedResponsesPortal>(connection, filter, [&](const auto& row) {
            // One row serves two purposes: the id joins the list that AddTo sets as text, while
            // the visibility goes straight into the question, by response id.
            Entry& entry = EntryOf(row.m_questionId);
            entry.linkedResponses.push_back(row.m_responseId);
            entry.question->AccessLinkedModalitiesVisibility()[row.m_responseId] = KnownVisibility(row.m_visibility);
        });
        ReadRows<CTblQuestionTagsPortal>(connection, filter,
                                         [&](const auto& row) { EntryOf(row.m_ownerId).tags.push_back(row.m_itemId); });
    }

    std::vector<Entry> m_entries;
    std::vector<TreeRow> m_tree;            ///< Parallel to the entries.
    std::map<int32_t, size_t> m_indexOfId;  ///< Of the live questions.
    int32_t m_highestId = 0;
};

/// The live responses of a questionnaire's questions. Reading them links the semi-open questions to them.
class ResponseRows {
public:
    ResponseRows(const ConnectionPtr& connection, CQuestionnaire& questionnaire)
        : m_connection(connection), m_questionnaire(questionnaire), m_surveyId(questionnaire.GetId())
    {
        // Takes in deleted responses and those of deleted questions. Take decides what becomes of
        // each.
        const CString filter = Formatted(
            u"SurveyId = %ld AND QuestionId IN (SELECT Questions.Id FROM Questions WHERE Questions.SurveyId = %ld)",
            m_surveyId, m_surveyId);
        ReadRows<CTblResponsesPortal>(connection, filter, [&](const auto& row) { Take(row); });
        // A live response whose question the survey does not hold, deleted or not, would be left out unseen.
        const CString stray = Formatted(u"SurveyId = %ld AND (QuestionId IS NULL OR QuestionId NOT IN (SELECT "
                                        u"Questions.Id FROM Questions WHERE Questions.SurveyId = %ld))",
                                        m_surveyId, m_surveyId);
        // In SQL, NULL NOT IN (...) is not true, so the filter has to ask for a missing question
        // id separately. Deleted strays are tolerated; a live one stops the load.
        ReadRows<CTblResponsesPortal>(connection, stray, [&](const auto& row) {
            if (!row.m_isDeleted)
                throw CDatabaseError(CDatabaseError::Code::Failed,
                                     Formatted(u"The response %ld names the question %ld, which is not in the survey: "
                                               u"the survey's rows are damaged.",
                                               row.m_id, ValueOr(row.m_questionId, 0)));
        });
        // Comes last because it finds the responses through the map that Take has filled.
        ReadVersionsAndTags();
    }

    /// Gives the id of a response that has a text but was not loaded.
    std::optional<int32_t> ReadCaptions(bool allLanguages)
    {
        using enum CaptionType;
        // Texts of the last two types are not kept. They are read so that one belonging to a
        // response that was not loaded is noticed, and the first such id ends the reading.
        for (const CaptionType type : {LongCaption, ShortCaption, OtherResponseCaption}) {
            const CString filter =
                Formatted(u"SurveyId = %ld AND EntityType = %d AND Type = %d AND EntityId IN (%s)", m_surveyId,
                          StoredCode(CaptionEntityType::Response), StoredCode(type), LiveIds());
            for (const EntityText& text : ReadTexts(m_connection, filter)) {
                CModalite* response = Find(text.entityId);
                // LiveIds asks the database, while Find knows what Take kept. They differ when a
                // question is live in the database but absent from the questionnaire.
                if (!response)
                    return text.entityId;
                if (type == LongCaption && (allLanguages || text.languageId == m_questionnaire.GetDefaultLanguageId()))
                    response->SetLocalisedLongCaption(text.languageId, text.text);
            }
        }
        return std::nullopt;
    }

    // Moves the responses out of their lists, so it can run once. Each question receives its
    // responses in the order of its own tree.
    void AddToQuestions()
    {
        for (auto& [questionId, list] : m_lists) {
            for (const TreeStep& step : WalkTree(list.tree, u"response")) {
                list.responses[step.row]->SetIndent(step.indent);
                list.responses[step.row]->SetCurrentlyMoving(false);
                list.question->AddModalite(std::move(list.responses[step.row]));
            }
        }
        // Includes deleted responses and those whose question was not found, since Take counts
        // them before it returns.
        m_questionnaire.SetCodeModaliteMax(std::max(m_questionnaire.GetCodeModaliteMax(), m_highestId));
    }

private:
    struct List {
        CQuestion* question = nullptr;
        std::vector<std::unique_ptr<CModalite>> responses;
        std::vector<TreeRow> tree;  ///< Parallel to the responses.
    };

    CString LiveIds() const
    {
        // Meant to stand inside an IN, so the statement does not grow with the number of
        // responses. The survey is compared along with the question id, so that a question with
        // the same id in another survey cannot make a response count as live.
        return Formatted(
            u"SELECT Responses.Id FROM Responses, Questions WHERE Responses.QuestionId = Questions.Id AND "
            u"Responses.SurveyId = Questions.SurveyId AND Questions.SurveyId = %ld AND Questions.IsDeleted = 0 AND "
            u"Responses.IsDeleted = 0",
            m_surveyId);
    }

    CModalite* Find(int32_t id) const
    {
        const auto found = m_responseOfId.find(id);
        return found == m_responseOfId.end() ? nullptr : found->second;
    }

    int ResourceOfCode(int32_t code)
    {
        // A code that is not found stays in the map as -1, so it is not searched again. If ten
        // responses share a code, the questionnaire is searched once, found or not.
        const auto [known, isNew] = m_resourceOfCode.try_emplace(code, -1);
        if (int index; isNew && m_questionnaire.FindLocalisedResource(index, code, -1, -1))
            known->second = index;
        return known->second;
    }

    void Take(const CTblResponsesPortal& row)
    {
        m_highestId = std::max(m_highestId, row.m_id);
        CQuestion* question = nullptr;
        // The responses of a deleted question end here without an error, because the question was
        // not added to the questionnaire.
        if (!m_questionnaire.FindQuestionById(row.m_questionId, question))
            return;
        // Created only once the question is found, so that no list reaches AddToQuestions without
        // one.
        List& list = m_lists[row.m_questionId];
        list.question = question;
        if (row.m_isDeleted) {
            // A response stands in its own question's tree alone, so a deleted response of another question is no
            // place of it.
            list.tree.push_back({row.m_id, ValueOr(row.m_parentId, 0), row.m_position, true});
            // The empty pointer keeps the positions equal to those in the tree, by which the walk
            // finds the responses.
            list.responses.push_back(nullptr);
            return;
        }
        auto response = std::make_unique<CModalite>();
        response->SetQuestion(question);
        ReadResponseColumns(row, *response);
        ReadStamps(row, *response);
        if (!CADORecordset::IsNull(row.m_resourceId))
            response->SetResource(ResourceOfCode(row.m_resourceId));
        // Links both ends: the response is marked as semi-open, and the question that it names
        // learns the response's id. If that question is not in the questionnaire, the mark is set
        // all the same.
        if (response->GetSemiOpenQuestionID() > 0) {
            response->SetSemiOpen(true);
            if (CQuestion* other = nullptr; m_questionnaire.FindQuestionById(response->GetSemiOpenQuestionID(), other))
                other->SetSemiOpenResponseId(row.m_id);
        }

        // Taken before the pointer is moved. The response keeps its address when its ownership
        // passes to the list.
        m_responseOfId[row.m_id] = response.get();
        list.tree.push_back({row.m_id, ValueOr(row.m_parentId, 0), row.m_position});
        list.responses.push_back(std::move(response));
    }

    void ReadVersionsAndTags()
    {
        for (const auto& [id, scenarios] :
             ReadScenarios(m_connection, OfEntities(m_surveyId, ScenarioEntityType::Response, LiveIds()))) {
            // Unlike a caption, a scenario or tag of a response that was not loaded is passed over
            // in silence.
            if (CModalite* response = Find(id))
                response->SetVersions(KnownVersions(m_questionnaire, scenarios));
        }
        // A row holds one tag, while SetTags takes the whole list, so the tags are gathered by
        // response first.
        std::unordered_map<int32_t, std::vector<int32_t>> tagsOfId;
        ReadRows<CTblResponseTagsPortal>(m_connection,
                                         Formatted(u"SurveyId = %ld AND ResponseId IN (%s)", m_surveyId, LiveIds()),
                                         [&](const auto& row) { tagsOfId[row.m_ownerId].push_back(row.m_itemId); });
        for (const auto& [id, tags] : tagsOfId) {
            if (CModalite* response = Find(id))
                response->SetTags(tags);
        }
    }

    // A reference, so the caller's pointer has to outlive this object.
    const ConnectionPtr& m_connection;
    CQuestionnaire& m_questionnaire;
    int32_t m_surveyId;
    std::map<int32_t, List> m_lists;  ///< By question id.
    std::unordered_map<int32_t, CModalite*> m_responseOfId;
    std::unordered_map<int32_t, int> m_resourceOfCode;
    int32_t m_highestId = 0;
};

}  // namespace

bool CDBStructurePortal::LireQuestions(CQuestionnaire& questionnaire, bool allLanguages)
{
    return Run(u"LireQuestions", &questionnaire, [&](const ConnectionPtr& connection) {
        try {
            QuestionRows(connection, questionnaire, allLanguages).AddTo(questionnaire);
            return true;
        } catch (const std::bad_alloc&) {
            // Only a lack of memory is turned into a message here. Other exceptions, such as
            // CDatabaseError, pass on to Run.
            return Fail(questionnaire,
                        Formatted(u"%s memory exception: %s", u"CDBStructurePortal::LireQuestions", u"Out of memory."));
        }
    });
}

bool CDBStructurePortal::LireModalites(CQuestionnaire& questionnaire, bool allLanguages)
{
    return Run(u"LireModalites", &questionnaire, [&](const ConnectionPtr& connection) {
        ResponseRows rows(connection, questionnaire);
        // Checked before AddToQuestions, so that when a caption has no response, the load fails
        // before a question has received any responses.
        if (const auto strayId = rows.ReadCaptions(allLanguages)) {
            return Fail(questionnaire,
                        Formatted(u"CDBStructurePortal::LireModalites. Unable to load the survey. Captions were read "
                                  u"for a response which wasn't loaded. Survey ID: %d. Response ID: %d.",
                                  questionnaire.GetId(), *strayId));
        }
        rows.AddToQuestions();
        return true;
    });
}

}  // namespace velto
