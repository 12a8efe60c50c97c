/*
 * Reads and saves the media resources of a questionnaire, which are spread over two tables: one
 * row per code with name and type, and one row per file with its language, version and content.
 * Reading loads the descriptions first, then the files of those codes, and finally the versions
 * from the scenario links. Saving settles the code first, then writes the description and the
 * file, because both rows depend on it. Routing modules are read by a separate path, from the
 * library rows that the survey lists.
 */
#include "questionnaire/questionnaire.h"
#include "storage/portal/db_structure_portal.h"
#include "storage/portal/entity_rows.h"
#include "storage/portal/library_items.h"
#include "storage/portal/survey_records.h"

namespace velto {
namespace {

// What the files of one code have in common, kept by code while they are read.
struct ResourceDescription {
    CString name;
    ResourceType type;
};

// The id is that of the file, the code that of the group it belongs to. The version is not set
// here; ReadSurveyFiles adds it afterwards from the scenario links.
std::shared_ptr<CMediaResource> ReadFile(const CTblResourceFilesPortal& row, const ResourceDescription& description)
{
    auto resource = std::make_shared<CMediaResource>();
    resource->SetId(row.m_id);
    resource->SetCode(row.m_resourceId);
    resource->SetName(description.name);
    resource->SetType(description.type);
    resource->SetLanguageID(row.m_languageId);
    resource->SetStoredOutside(row.m_isExternal);
    resource->SetPath(row.m_fileLocation);
    resource->SetFile(row.m_data);
    ReadStamps(row, *resource);
    return resource;
}

bool HasFile(const ConnectionPtr& connection, const CString& filter)
{
    // Selects the id alone, so that the file's content is not fetched just to learn whether a row
    // exists.
    return !Opened(connection).Execute(u"SELECT [Id] FROM [ResourceFiles] WHERE " + filter).rows.empty();
}

/// Code 0 means "no language group" in the model, but the code is the key here: only one file of a survey can keep it.
int32_t CodeForUngrouped(const ConnectionPtr& connection, const CQuestionnaire& questionnaire, int32_t resourceId)
{
    const int32_t surveyId = questionnaire.GetId();
    // A file saved before keeps the code of its row, so saving it again does not use up a new one.
    if (const auto own = ReadFirstRow<CTblResourceFilesPortal>(connection, OfSurveyWithId(surveyId, resourceId)))
        return own->m_resourceId;
    if (!HasFile(connection, Formatted(u"SurveyId = %ld AND ResourceId = 0", surveyId)))
        return 0;

    // Both sources count: the model can hold codes not saved yet, and the table codes that the
    // model lacks. If the highest are 4 in the model and 9 in the table, the result is 10.
    int32_t highest = 0;
    for (const auto& resource : questionnaire.AccessResources())
        highest = std::max(highest, resource->GetCode());
    ReadRows<CTblResourcesPortal>(connection, OfSurvey(surveyId),
                                  [&](const auto& row) { highest = std::max(highest, row.m_id); });
    return highest + 1;
}

/// The variant in the default language speaks for its code; any other only makes sure that the code has a row.
void SaveDescription(const ConnectionPtr& connection, const CQuestionnaire& questionnaire,
                     const CMediaResource& resource, const SaveStamp& stamp)
{
    const CString filter = OfSurveyWithId(questionnaire.GetId(), resource.GetCode());
    SaveRow<CTblResourcesPortal>(connection, filter, [&](auto& row, bool isNew) {
        // An existing row is left as it is, stamp included, when another language is saved. A new
        // row is filled whatever the language, and a later save of the default language replaces
        // its name and type.
        if (!isNew && resource.GetLanguageID() != questionnaire.GetDefaultLanguageId())
            return;
        row.Stamp(isNew, resource.IsDeleted(), stamp.userId, stamp.date);
        row.m_surveyId = questionnaire.GetId();
        row.m_id = resource.GetCode();
        row.m_name = resource.GetName();
        row.m_type = StoredCode(resource.GetType());
    });
}

/// A file is stored under its first version only.
void SaveFile(const ConnectionPtr& connection, int32_t surveyId, const CMediaResource& resource, const SaveStamp& stamp)
{
    const bool hasVersion = !resource.GetVersions().empty();
    const int32_t scenarioId = hasVersion ? static_cast<int32_t>(resource.GetVersions().front()) : NullIf(0, 0);
    // The file's own row, whatever group, language or version it had: each of them may have changed since.
    CString filter = OfSurveyWithId(surveyId, resource.GetId());
    // Without a row under the file's id, one with the same code, language and version is looked
    // for and takes over this id below. A missing version needs IS NULL, because in SQL a
    // comparison with = NULL matches no row.
    if (!HasFile(connection, filter)) {
        filter = Formatted(u"SurveyId = %ld AND ResourceId = %d AND LanguageId = %ld AND ScenarioId %s", surveyId,
                           resource.GetCode(), resource.GetLanguageID(),
                           hasVersion ? Formatted(u"= %ld", scenarioId) : CString(u"IS NULL"));
    }

    bool hadVersion = false;
    SaveRow<CTblResourceFilesPortal>(connection, filter, [&](auto& row, bool isNew) {
        // Has to be read before m_scenarioId is overwritten further down. A new row had no
        // version.
        hadVersion = !isNew && !CADORecordset::IsNull(row.m_scenarioId);
        row.Stamp(isNew, resource.IsDeleted(), stamp.userId, stamp.date);
        row.m_surveyId = surveyId;
        row.m_id = resource.GetId();
        row.m_resourceId = resource.GetCode();
        row.m_languageId = resource.GetLanguageID();
        row.m_scenarioId = scenarioId;
        row.m_isExternal = resource.IsStoredOutside();
        row.m_fileLocation = resource.GetPath();
        row.m_data = resource.GetFileBytes();
    });
    // With no version before or now there is no link to change. If the version has just been
    // removed, the code goes on, and the replacement below adds nothing, which clears the old
    // link.
    if (!hasVersion && !hadVersion)
        return;
    const auto type = ScenarioEntityType::Resource;
    ReplaceRows<CTblScenarioEntitiesPortal>(connection, OfEntity(surveyId, type, resource.GetId()), [&](auto& rows) {
        if (hasVersion)
            rows.Add(surveyId, scenarioId, StoredCode(type), resource.GetId());
    });
}

void ReadSurveyFiles(const ConnectionPtr& connection, CQuestionnaire& questionnaire)
{
    const int32_t surveyId = questionnaire.GetId();
    std::map<int32_t, ResourceDescription> descriptions;
    ReadRows<CTblResourcesPortal>(connection, OfSurvey(surveyId), [&](const auto& row) {
        descriptions[row.m_id] = {row.m_name, static_cast<ResourceType>(row.m_type)};
    });
    // An empty map would put an empty list into the IN clause of the next query, which is not
    // valid SQL. The same holds for the files before their versions are read.
    if (descriptions.empty())
        return;

    std::map<int32_t, std::shared_ptr<CMediaResource>> files;
    const CString filter = Formatted(u"SurveyId = %ld AND ResourceId IN (%s)", surveyId, KeyList(descriptions));
    ReadRows<CTblResourceFilesPortal>(connection, filter, [&](const auto& row) {
        // The filter admits only codes that are in the map, so the lookup does not add an empty
        // description.
        const auto resource = ReadFile(row, descriptions[row.m_resourceId]);
        questionnaire.AddResource(resource);
        // The map shares the object with the questionnaire, so setting the version below also
        // changes the resource already added there.
        files[resource->GetId()] = resource;
    });
    if (files.empty())
        return;

    // The query is limited to the ids in the map, as files.at throws for an unknown one. Of
    // several scenarios only the last is kept: 4, 7 gives version 7.
    for (const auto& [id, scenarios] :
         ReadScenarios(connection, OfEntities(surveyId, ScenarioEntityType::Resource, KeyList(files))))
        files.at(id)->SetVersions({static_cast<uint32_t>(scenarios.back())});
}

}  // namespace

bool CDBStructurePortal::ReadResources(CQuestionnaire& questionnaire)
{
    // Without an open connection the result is false and Read is not called.
    return IsOpen() && Read(u"ReadResources", &questionnaire,
                            [&](const ConnectionPtr& connection) { ReadSurveyFiles(connection, questionnaire); });
}

bool CDBStructurePortal::ReadRoutingModules(CQuestionnaire& questionnaire)
{
    return Run(u"ReadRoutingModules", &questionnaire, [&](const ConnectionPtr& connection) {
        std::vector<int32_t> ids;
        // The ids are collected first, so the query for the list is finished before the modules
        // are read one by one.
        ReadRows<CTblSurveyRoutingModulesPortal>(connection, OfSurvey(questionnaire.GetId()),
                                                 [&](const auto& row) { ids.push_back(row.m_itemId); });
        // A module that the library no longer holds is not the survey's to read, and the read goes on with the
        // others: a failure is left to the database, which makes the read of the survey fail.
        for (const int32_t id : ids) {
            const auto row = ReadFirstRow<CTblRoutingModulesPortal>(connection, WithId(id));
            if (!row)
                continue;
            const auto module = std::make_shared<CMediaResource>();
            ReadModuleRow(*row, *module);
            questionnaire.AddResource(module);
        }
        return true;
    });
}

bool CDBStructurePortal::SaveAllResources(CQuestionnaire& questionnaire, int32_t userId)
{
    return WriteAll(u"SaveAllResources", &questionnaire, [&](const ConnectionPtr&) {
        // Stops at the first resource that fails, and the result is then false. A questionnaire
        // without resources gives true.
        return std::ranges::all_of(questionnaire.AccessResources(), [&](const auto& resource) {
            return SaveMediaResource(questionnaire, *resource, userId);
        });
    });
}

bool CDBStructurePortal::SaveMediaResource(CQuestionnaire& questionnaire, CMediaResource& resource, int32_t userId)
{
    // These are not stored here, yet count as success; otherwise one of them would end
    // SaveAllResources early.
    if (resource.IsQmx() || resource.GetType() == ResourceType::Duz)
        return true;
    return Write(u"SaveMediaResource", &questionnaire, [&](const ConnectionPtr& connection) {
        // Must come before both saves: the description uses the code as its key, and the file
        // refers to it. The code may remain 0 if no other file of the survey has it.
        if (resource.GetCode() == 0)
            resource.SetGivenCode(CodeForUngrouped(connection, questionnaire, resource.GetId()),
                                  connection->MarkWork());
        const SaveStamp stamp = SaveStamp::Local(userId);
        // ReadSurveyFiles reaches a file only through the description of its code, so that row is
        // ensured first.
        SaveDescription(connection, questionnaire, resource, stamp);
        SaveFile(connection, questionnaire.GetId(), resource, stamp);
    });
}

}  // namespace velto
