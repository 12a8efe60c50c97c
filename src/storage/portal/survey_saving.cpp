/*
 * Writes a survey and the short lists that belong to it to the portal tables. Each save runs in a
 * Write or WriteAll callback, where small helpers copy the model's values into rows chosen by
 * survey id. SaveSurvey stores the survey's own row first, because a new survey gets its id there
 * and the links, controls, properties and options that follow are keyed by it. Versions,
 * revisions, tags and question classes are merged as lists by their own ids, and some of them can
 * also be saved one at a time. Where the portal assigns ids or times, they are copied back into
 * the model.
 */
#include <set>

#include "foundation/time_tools.h"
#include "model/language.h"
#include "model/media_resource.h"
#include "model/question_class.h"
#include "model/revision.h"
#include "model/survey_tag.h"
#include "model/version.h"
#include "questionnaire/questionnaire.h"
#include "storage/portal/db_structure_portal.h"
#include "storage/portal/library_items.h"
#include "storage/portal/portal_rows.h"
#include "storage/portal/survey_records.h"
#include "web-pages/internet_options.h"

namespace velto {
namespace {

// Selects the row by the questionnaire's current id and fills it. The questionnaire then takes
// over what was stored, so it must not be used for dependent rows before this returns.
void SaveSurveyRow(const ConnectionPtr& connection, CQuestionnaire& questionnaire, const SaveStamp& stamp)
{
    // SaveRow hands back the stored row but not whether it was new, so the callback carries that
    // out through this flag.
    bool isCreated = false;
    const auto stored =
        SaveRow<CTblSurveysPortal>(connection, WithId(questionnaire.GetId()), [&](auto& row, bool isNew) {
            isCreated = isNew;
            row.Stamp(isNew, questionnaire.IsDeleted(), stamp.userId, stamp.date);
            row.m_portalId = questionnaire.GetPortalId();
            row.m_name = questionnaire.GetName();
            row.m_description = questionnaire.GetDescription();
            row.m_type = StoredCode(KnownSurveyType(StoredCode(questionnaire.GetType())));
            // Both numbers share one text column: major 3 and minor 2 are stored as "3.2".
            row.m_version = Formatted(u"%d.%d", questionnaire.GetMajorVersion(), questionnaire.GetMinorVersion());
            row.m_defaultLanguageId = questionnaire.GetDefaultLanguageId();
            row.m_defaultPageTemplateId = questionnaire.GetDefaultPageTemplateId();
        });
    // SQLite may give the id of a survey whose creation was rolled back to the next new one.
    if (isCreated)
        questionnaire.SetGivenId(stored.m_id, Opened(connection).MarkWork());
    // The time is taken from the stored row, not from the stamp passed in, so that the model holds
    // what the table holds.
    questionnaire.SetLastStructureUpdate(stored.m_updatedAt, Opened(connection).MarkWork());
    ReadStamps(stored, questionnaire, Opened(connection).MarkWork());
}

// Rebuilds two lists from the model, replacing whatever rows the survey had. An empty list in the
// model therefore leaves the survey without rows in that table.
void SaveLibraryLinks(const ConnectionPtr& connection, const CQuestionnaire& questionnaire)
{
    const int32_t surveyId = questionnaire.GetId();
    ReplaceRows<CTblSurveyRoutingModulesPortal>(connection, OfSurvey(surveyId), [&](auto& rows) {
        // Resources of other types are passed over; those of type Duz alone get a row here.
        for (const auto& resource : questionnaire.AccessResources()) {
            if (resource->GetType() == ResourceType::Duz)
                rows.Add(surveyId, surveyId, resource->GetPortalId());
        }
    });
    ReplaceRows<CTblSurveyLanguagesPortal>(connection, OfSurvey(surveyId), [&](auto& rows) {
        for (int i = 0; i < questionnaire.GetLanguageCount(); ++i)
            rows.Add(surveyId, surveyId, static_cast<int32_t>(questionnaire.GetLanguage(i).GetId()));
    });
}

// Stores the default control of each question type, then the properties of those controls. Both
// tables are replaced for the survey, so a type dropped from the maps loses its rows.
void SaveDefaultControls(const ConnectionPtr& connection, const CQuestionnaire& questionnaire)
{
    const int32_t surveyId = questionnaire.GetId();
    const auto& controls = questionnaire.AccessMapQuestionTypeToDefaultControlId();
    ReplaceRows<CTblSurveyDefaultControlsPortal>(connection, OfSurvey(surveyId), [&](auto& rows) {
        for (const auto& [questionType, controlId] : controls)
            rows.Add(surveyId, questionType, controlId);
    });
    ReplaceRows<CTblSurveyDefaultControlsPropertiesPortal>(connection, OfSurvey(surveyId), [&](auto& rows) {
        for (const auto& [questionType, properties] : questionnaire.AccessMapQuestionTypeDefaultControlProperties()) {
            // A property row also carries the control's id, which only the other map knows. With
            // controls {2: 15} and properties for types 2 and 7, type 2's properties are written
            // with control 15 and type 7's are skipped, having no control to belong to.
            const auto control = controls.find(questionType);
            if (control == controls.end())
                continue;
            for (const auto& [name, value] : properties)
                rows.Add(surveyId, questionType, control->second, name, value);
        }
    });
}

// Replaces both property sets of the survey. The page template's values go in as they are, while
// the theme's pass through FilledProperties first.
void SaveTemplateAndThemeProperties(const ConnectionPtr& connection, int32_t surveyId, const CInternetOptions& options)
{
    ReplaceRows<CTblSurveyDefaultPageTemplatePropertiesPortal>(
        connection, OfSurvey(surveyId), [&](auto& rows) { rows.AddAll(surveyId, surveyId, options.GetQMPValues()); });
    ReplaceRows<CTblSurveyThemePropertiesPortal>(connection, OfSurvey(surveyId), [&](auto& rows) {
        rows.AddAll(surveyId, surveyId, FilledProperties(options.GetTheme()));
    });
}

// Keeps at most a single text per survey and option type. An empty text is stored as the absence
// of a row, so saving one deletes what was there.
void SaveOption(const ConnectionPtr& connection, int32_t surveyId, AdditionalOptionTypes type, const CString& text)
{
    // Survey 12 with option code 3 gives "SurveyId = 12 AND OptionType = 3". The same filter
    // serves the deletion and the save, so both reach the same row.
    const CString filter = Formatted(u"SurveyId = %ld AND OptionType = %ld", surveyId, StoredCode(type));
    if (text.IsEmpty()) {
        DeleteRows<CTblSurveyAdditionalOptionsPortal>(connection, filter);
        return;
    }
    // The key columns are set along with the text because the filter merely finds a row; a new one
    // does not get its survey and type from it.
    SaveRow<CTblSurveyAdditionalOptionsPortal>(connection, filter, [&](auto& row, bool /*isNew*/) {
        row.m_surveyId = surveyId;
        row.m_optionType = StoredCode(type);
        row.m_text = text;
    });
}

// Fills the columns that SaveVersions and SaveVersion have in common. The short caption becomes
// the name and the long one the description; stamping is left to the callers, which differ in when
// they do it.
void WriteVersion(const CVersion& version, int32_t surveyId, CTblScenariosPortal& row)
{
    row.m_surveyId = surveyId;
    row.m_id = version.GetId();
    row.m_name = version.GetShortCaption();
    row.m_description = version.GetLongCaption();
}

// Shared by tags and question classes, whose rows both derive from CLabelRecord. It sets the
// deleted flag but no user or time, so the caller has to stamp the row as well.
template <class Label>
void WriteLabel(const Label& label, int32_t surveyId, CLabelRecord& row)
{
    row.m_surveyId = surveyId;
    row.m_id = label.GetId();
    row.m_name = label.GetCaption();
    row.m_isDeleted = label.IsDeleted();
}

}  // namespace

// Refuses a survey of type Other before anything is written. Otherwise the survey's row and its
// dependent rows are saved in one WriteAll.
bool CDBStructurePortal::SaveSurvey(CQuestionnaire& questionnaire, int32_t userId)
{
    if (questionnaire.GetType() == SurveyType::Other)
        return false;
    return WriteAll(u"SaveSurvey", &questionnaire, [&](const ConnectionPtr& connection) {
        // This has to come first: for a new survey, GetId gives the stored id only after this
        // call, and each later step reads it.
        SaveSurveyRow(connection, questionnaire, SaveStamp::Local(userId));
        SaveLibraryLinks(connection, questionnaire);
        SaveDefaultControls(connection, questionnaire);
        SaveTemplateAndThemeProperties(connection, questionnaire.GetId(), questionnaire.GetInternetOptions());
        // The outcome of this nested save becomes the callback's own, so a failure with the
        // options makes the whole save report failure.
        return SaveInternetSettings(questionnaire);
    });
}

// An id of -1 marks a survey that has no row yet. With any other id the condition short-circuits
// to true and nothing is written.
bool CDBStructurePortal::SaveSurveyIfNotInDB(CQuestionnaire& questionnaire)
{
    return questionnaire.GetId() != -1 || SaveSurvey(questionnaire, questionnaire.GetContextUserId());
}

// Goes through the options that the questionnaire lists and no others: a stored option whose type
// is not listed keeps its row. To remove one, it must be listed with an empty text.
bool CDBStructurePortal::SaveInternetSettings(CQuestionnaire& questionnaire)
{
    return Write(u"SaveInternetSettings", &questionnaire, [&](const ConnectionPtr& connection) {
        for (const auto& [type, text] : questionnaire.GetAdditionalOptions())
            SaveOption(connection, questionnaire.GetId(), type, text);
    });
}

bool CDBStructurePortal::SaveAdditionalOption(CQuestionnaire& questionnaire, AdditionalOptionTypes type,
                                              const CString& text)
{
    return WriteAll(u"SaveAdditionalOption", &questionnaire, [&](const ConnectionPtr& connection) {
        // The option row needs a survey id, so a survey without a row is saved first. The id is
        // read only afterwards, in the next call, as the save may have changed it.
        if (!SaveSurveyIfNotInDB(questionnaire))
            return false;
        SaveOption(connection, questionnaire.GetId(), type, text);
        return true;
    });
}

// Saves the languages one by one through SaveLanguage, under the questionnaire's context user. The
// first that fails ends the loop, and its error is passed on to the questionnaire through Fail.
bool CDBStructurePortal::SaveLanguages(CQuestionnaire& questionnaire)
{
    if (!IsOpen())
        return false;
    return WriteAll(u"SaveLanguages", &questionnaire, [&](const ConnectionPtr&) {
        for (int i = 0; i < questionnaire.GetLanguageCount(); ++i) {
            if (!SaveLanguage(questionnaire.GetLanguage(i), questionnaire.GetContextUserId()))
                return Fail(questionnaire, GetLastError());
        }
        return true;
    });
}

bool CDBStructurePortal::SaveVersions(CQuestionnaire& questionnaire)
{
    if (!IsOpen())
        return false;
    // Taken once, before the loop over the rows, so that all versions created by this save carry
    // the same time.
    const SaveStamp stamp = SaveStamp::Local(questionnaire.GetContextUserId());
    const auto versions = ListOf(questionnaire, questionnaire.GetVersionCount(), &CQuestionnaire::GetAdrVersion);
    return Write(u"SaveVersions", &questionnaire, [&](const ConnectionPtr& connection) {
        // The list is the whole truth here: OtherRows::Delete asks for the removal of the survey's
        // rows that match no version in it. Passing a partial list would lose the rest.
        MergeRows<CTblScenariosPortal>(connection, OfSurvey(questionnaire.GetId()), versions, &CVersion::GetId,
                                       OtherRows::Delete, [&](auto& row, const CVersion& version, bool isNew) {
                                           if (isNew)
                                               row.Stamp(true, version.IsDeleted(), stamp.userId, stamp.date);
                                           WriteVersion(version, questionnaire.GetId(), row);
                                       });
    });
}

bool CDBStructurePortal::SaveVersion(CQuestionnaire& questionnaire, CVersion& version, int32_t userId)
{
    // Version ids are looked up within their survey, so the filter names both.
    const CString filter = OfSurveyWithId(questionnaire.GetId(), version.GetId());
    return Write(u"SaveVersion", &questionnaire, [&](const ConnectionPtr& connection) {
        SaveRow<CTblScenariosPortal>(connection, filter, [&](auto& row, bool isNew) {
            row.Stamp(isNew, version.IsDeleted(), userId, SaveStamp::Local(userId).date);
            WriteVersion(version, questionnaire.GetId(), row);
        });
    });
}

// Copies a revision's content, with its questions, responses and routings flattened to strings.
// The callers stamp the row themselves before calling this.
void CDBStructurePortal::SaveRevisionInTbl(const CQuestionnaire& questionnaire, const CRevision& revision,
                                           CTblRevisionsPortal& row, bool /*isNew*/)
{
    row.m_surveyId = questionnaire.GetId();
    row.m_id = revision.GetId();
    row.m_description = revision.GetDescription();
    row.m_author = revision.GetAuthor();
    row.m_questions = revision.GetQuestionsAsString();
    row.m_responses = revision.GetModalitiesAsString();
    row.m_routings = revision.GetRoutingsAsString();
}

bool CDBStructurePortal::SaveAllRevisions(CQuestionnaire& questionnaire)
{
    if (!IsOpen())
        return false;
    const SaveStamp stamp = SaveStamp::Local(questionnaire.GetContextUserId());
    const auto revisions = ListOf(questionnaire, questionnaire.GetRevisionCount(), &CQuestionnaire::GetAdrRevision);
    return Write(u"SaveAllRevisions", &questionnaire, [&](const ConnectionPtr& connection) {
        // As with versions, rows of the survey that match no revision in the list are to be
        // deleted, so the list must be complete.
        MergeRows<CTblRevisionsPortal>(connection, OfSurvey(questionnaire.GetId()), revisions, &CRevision::GetId,
                                       OtherRows::Delete, [&](auto& row, const CRevision& revision, bool isNew) {
                                           // Revision rows are stamped with the stamp's timeStamp,
                                           // where the other tables in these saves take its date.
                                           // The two are not interchangeable.
                                           row.Stamp(isNew, revision.IsDeleted(), stamp.userId, stamp.timeStamp);
                                           SaveRevisionInTbl(questionnaire, revision, row, isNew);
                                       });
    });
}

bool CDBStructurePortal::SaveRevision(CQuestionnaire& questionnaire, CRevision& revision, int32_t userId)
{
    const SaveStamp stamp = SaveStamp::Local(userId);
    const CString filter = OfSurveyWithId(questionnaire.GetId(), revision.GetId());
    return Write(u"SaveRevision", &questionnaire, [&](const ConnectionPtr& connection) {
        // Both flags are set inside the row callback and read after SaveRow has returned, when the
        // revision in memory is brought up to date.
        bool isCreated = false;
        bool isFirstDeletion = false;
        SaveRow<CTblRevisionsPortal>(connection, filter, [&](auto& row, bool isNew) {
            isCreated = isNew;
            if (isNew)
                row.StampCreated(userId, CTimeTools::SystemTimeToTimeStamp(revision.GetCreatedAt()));
            row.StampUpdated(userId, stamp.timeStamp);
            // The result tells whether this save is the one that marks the row deleted;
            // MarkDeleted below runs only then, so saving a deleted revision again does not renew
            // its deletion in memory.
            isFirstDeletion = row.StampDeleted(revision.IsDeleted(), userId, stamp.timeStamp);
            SaveRevisionInTbl(questionnaire, revision, row, isNew);
        });
        if (isCreated) {
            auto stamps = revision.GetStamps();
            stamps.createdBy = userId;
            stamps.createdAt = stamp.time;
            revision.SetStamps(std::move(stamps), connection->MarkWork());
        }
        MarkUpdated(revision, userId, stamp.time, connection->MarkWork());
        if (isFirstDeletion)
            MarkDeleted(revision, userId, stamp.time, connection->MarkWork());
    });
}

// Writes a tag's content. The overload below, told apart by its pointer parameters, writes the
// stamps; a complete save needs both.
void CDBStructurePortal::SaveTagInTbl(const CQuestionnaire& questionnaire, CSurveyTag& tag, CTblTagPortal& row)
{
    WriteLabel(tag, questionnaire.GetId(), row);
}

void CDBStructurePortal::SaveTagInTbl(const CQuestionnaire* /*questionnaire*/, CSurveyTag* tag, CTblTagPortal& row,
                                      int32_t userId, COleDateTime now)
{
    row.StampUpdated(userId, now);
    row.StampDeleted(tag->IsDeleted(), userId, now);
}

bool CDBStructurePortal::SaveTags(CQuestionnaire& questionnaire)
{
    return SaveTags(questionnaire, questionnaire.GetContextUserId());
}

// Saves the questionnaire's full tag list. Tags are still merged with OtherRows::Keep, so stored
// tags absent from the list are not removed.
bool CDBStructurePortal::SaveTags(CQuestionnaire& questionnaire, int32_t userId)
{
    return SaveTags(questionnaire, ListOf(questionnaire, questionnaire.GetTagCount(), &CQuestionnaire::GetAdrTag),
                    userId);
}

// Passes a list of one to the common save, which is possible because that save leaves the survey's
// other tags alone.
bool CDBStructurePortal::SaveTag(CQuestionnaire& questionnaire, CSurveyTag* tag, int32_t userId)
{
    return SaveTags(questionnaire, {tag}, userId);
}

bool CDBStructurePortal::SaveTags(CQuestionnaire& questionnaire, const std::vector<CSurveyTag*>& tags, int32_t userId)
{
    const SaveStamp stamp = SaveStamp::Local(userId);
    return Write(u"SaveTags", &questionnaire, [&](const ConnectionPtr& connection) {
        MergeRows<CTblTagPortal>(connection, OfSurvey(questionnaire.GetId()), tags, &CSurveyTag::GetId, OtherRows::Keep,
                                 [&](auto& row, CSurveyTag& tag, bool isNew) {
                                     // Creation is stamped on a new row only, while the update
                                     // stamp that follows is set each time, so an existing tag
                                     // keeps its original creator and date.
                                     if (isNew)
                                         row.StampCreated(userId, stamp.date);
                                     SaveTagInTbl(&questionnaire, &tag, row, userId, stamp.date);
                                     SaveTagInTbl(questionnaire, tag, row);
                                     MarkUpdated(tag, userId, stamp.date, connection->MarkWork());
                                 });
    });
}

bool CDBStructurePortal::SaveQuestionClasses(CQuestionnaire& questionnaire)
{
    const auto classes =
        ListOf(questionnaire, questionnaire.GetQuestionClassCount(), &CQuestionnaire::GetAdrQuestionClass);
    // With the database closed, the check on the left ends the expression and no save is
    // attempted.
    return IsOpen() && SaveQuestionClasses(classes, &questionnaire, questionnaire.GetContextUserId());
}

bool CDBStructurePortal::SaveQuestionClass(CQuestionnaire& questionnaire, CQuestionClass& questionClass, int32_t userId)
{
    return IsOpen() && SaveQuestionClasses({&questionClass}, &questionnaire, userId);
}

// The common save behind the two above. An empty list counts as success without a write; for any
// other list the questionnaire must not be null, since its id goes into the filter and into each
// row.
bool CDBStructurePortal::SaveQuestionClasses(const std::vector<CQuestionClass*>& classes, CQuestionnaire* questionnaire,
                                             int32_t userId)
{
    if (classes.empty())
        return true;
    std::set<int32_t> ids;
    std::vector<CQuestionClass*> distinct = classes;
    // Drops later entries with an id already seen, so that no row is written twice: ids 4, 7, 4
    // leave 4 and 7. The set is captured by reference, which keeps it shared even if the algorithm
    // copies the predicate.
    std::erase_if(distinct, [&](const CQuestionClass* item) { return !ids.insert(item->GetId()).second; });

    const SaveStamp stamp = SaveStamp::Local(userId);
    return Write(u"SaveQuestionClasses", questionnaire, [&](const ConnectionPtr& connection) {
        // OtherRows::Keep matters here because SaveQuestionClass passes a single class; deleting
        // the unmatched rows would wipe out the survey's other classes.
        MergeRows<CTblCategoriesPortal>(connection, OfSurvey(questionnaire->GetId()), distinct, &CQuestionClass::GetId,
                                        OtherRows::Keep, [&](auto& row, CQuestionClass& item, bool isNew) {
                                            row.Stamp(isNew, item.IsDeleted(), userId, stamp.date);
                                            WriteLabel(item, questionnaire->GetId(), row);
                                            MarkUpdated(item, userId, stamp.date, connection->MarkWork());
                                        });
    });
}

}  // namespace velto
