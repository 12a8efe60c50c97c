#pragma once

#include <functional>

#include "storage/portal/entity_records.h"
#include "storage/portal/portal_codes.h"
#include "storage/portal/portal_rows.h"

// The texts and versions of questions, responses, routings, elements and resources. Failures throw CDatabaseError.

namespace velto {

struct EntityText {
    int32_t entityId;
    CaptionType type;
    int32_t languageId;
    CString text;
};

/// The filter of the captions, or the scenario rows, of some entities of one kind.
template <class EntityType>
CString OfEntities(int32_t surveyId, EntityType type, const CString& idList)
{
    return Formatted(u"SurveyId = %ld AND EntityType = %d AND EntityId IN (%s)", surveyId, StoredCode(type), idList);
}

template <class EntityType>
CString OfEntity(int32_t surveyId, EntityType type, int32_t id)
{
    return Formatted(u"SurveyId = %ld AND EntityType = %d AND EntityId = %ld", surveyId, StoredCode(type), id);
}

/// Deletes the captions that the filter selects, with their translations.
void DeleteCaptions(const ConnectionPtr& connection, const CString& captionFilter);

/// The translations of the captions that the filter selects, in row order.
std::vector<EntityText> ReadTexts(const ConnectionPtr& connection, const CString& captionFilter);

/// Replaces all the translations of some entities. Each entity gets a caption of each of the types, and a caption that
/// exists keeps its id. Texts without a language are left out.
void SaveTexts(const ConnectionPtr& connection, int32_t surveyId, CaptionEntityType entityType,
               const std::vector<int32_t>& entityIds, const std::vector<CaptionType>& types,
               const std::vector<EntityText>& texts, const SaveStamp& stamp);

/// The same for one caption whose id is known.
void ReplaceTranslations(const ConnectionPtr& connection, int32_t captionId, const std::map<int, CString>& texts);

/// Sets what a new caption holds, but for its id.
void FillNewCaption(CTblCaptionsPortal& row, int32_t surveyId, CaptionEntityType entityType, int32_t entityId,
                    CaptionType type, int32_t userId, const COleDateTime& now);
/// Adds a caption to a record set that sends at once, and gives its id.
int32_t AddCaption(CTblCaptionsPortal& rows, int32_t surveyId, CaptionEntityType entityType, int32_t entityId,
                   CaptionType type, int32_t userId, const COleDateTime& now);

/// The version ids of each entity, in row order.
std::unordered_map<int32_t, std::vector<int32_t>> ReadScenarios(const ConnectionPtr& connection, const CString& filter);

template <class Object, class IdOf>
void SaveScenarios(const ConnectionPtr& connection, int32_t surveyId, ScenarioEntityType type,
                   const std::vector<Object*>& objects, IdOf idOf)
{
    ReplaceRows<CTblScenarioEntitiesPortal>(
        connection, OfEntities(surveyId, type, IdList(objects, idOf)), [&](auto& rows) {
            for (const Object* object : objects) {
                for (const uint32_t version : object->GetVersions())
                    rows.Add(surveyId, static_cast<int32_t>(version), StoredCode(type), std::invoke(idOf, object));
            }
        });
}

}  // namespace velto
