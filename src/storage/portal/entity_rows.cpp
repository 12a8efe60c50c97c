/*
 * Stores and reads the texts of portal entities in two tables: a caption row names the entity and
 * the kind of text, and translation rows hold the wordings by language. Reads go from captions to
 * translations, because a translation knows only its caption id. SaveTexts runs the other way in a
 * fixed order: it empties existing captions, inserts the missing ones, reads all their ids back
 * and then writes the translations in one go. Single captions can also be filled and added through
 * a record set, and the versions of entities are read from a table of their own.
 */
#include "storage/portal/entity_rows.h"

#include <algorithm>
#include <set>

#include "foundation/xml_tool.h"
#include "storage/portal/stored_procedures.h"

namespace velto {
namespace {

/// An entity's id and one of its caption types.
using CaptionKey = std::pair<int32_t, CaptionType>;

// The caption id plays no part in the key, so two rows for the same entity and type count as one.
CaptionKey KeyOf(const CTblCaptionsPortal& row)
{
    return {row.m_entityId, static_cast<CaptionType>(row.m_type)};
}

// Gathers translations so that one InsertTranslations call can send them together. Nothing reaches
// the database until Insert is called.
class TranslationDocument {
public:
    void Add(int32_t captionId, int32_t languageId, const CString& text)
    {
        // Ids of 0 and below stand for no language, so such a text is dropped here and callers
        // need not filter.
        if (languageId > 0)
            m_rows.push_back({captionId, languageId, text});
    }
    void Insert(const ConnectionPtr& connection) const { InsertTranslations(connection, m_rows); }

private:
    std::vector<Translation> m_rows;
};

/// Stamps the captions and deletes the translations of those of the types given. Gives those that it found.
std::set<CaptionKey> EmptyCaptions(const ConnectionPtr& connection, const CString& filter,
                                   const std::vector<CaptionType>& types, const SaveStamp& stamp)
{
    std::set<CaptionKey> found;
    std::vector<int32_t> ids;
    // The filter selects by entity and not by type, so captions of other types are also stamped
    // and reported as found. Only the ids of the given types are kept for the deletion below.
    ChangeRows<CTblCaptionsPortal>(connection, filter, [&](auto& row) {
        // The texts of other types, such as the portal application's own, are not written again: they stay.
        if (std::ranges::find(types, KeyOf(row).second) != types.end())
            ids.push_back(row.m_id);
        found.insert(KeyOf(row));
        row.StampUpdated(stamp.userId, stamp.date);
        row.ADOUpdate();
    });
    // Without ids the filter would read "CaptionId IN ()", which is not valid SQL.
    if (!ids.empty())
        DeleteRows<CTblTranslationsPortal>(connection, Formatted(u"CaptionId IN (%s)", IdList(ids)));
    return found;
}

// Sends all new captions as one XML document, with one Caption element for each key. The ids are
// not given back here, so the caller has to read them afterwards.
void InsertCaptions(const ConnectionPtr& connection, int32_t surveyId, CaptionEntityType entityType,
                    const std::vector<CaptionKey>& captions, const SaveStamp& stamp)
{
    // The date is the only value inserted as text; the others are formatted as integers and need
    // no escaping.
    const CString time = CXMLTool::EscapeMarkup(stamp.date.Format(u"%Y-%m-%d %H:%M:%S"));
    CString elements;
    for (const auto& [entityId, type] : captions) {
        elements.AppendFormat(
            u"<Caption EntityType=\"%ld\" SurveyId=\"%ld\" EntityId=\"%ld\" Type=\"%ld\" CreatedBy=\"%ld\" "
            u"CreatedAt=\"%s\" UpdatedBy=\"%ld\" UpdatedAt=\"%s\" IsDeleted=\"0\"/>",
            StoredCode(entityType), surveyId, entityId, StoredCode(type), stamp.userId, time, stamp.userId, time);
    }
    InsertCaptionsByXml(connection, Formatted(u"<Captions>%s</Captions>", elements));
}

}  // namespace

// The filter goes into a subquery and into a plain condition, so it must not be empty and may use
// only columns of Captions.
void DeleteCaptions(const ConnectionPtr& connection, const CString& captionFilter)
{
    // Translations go first: the subquery finds them through their captions and would select
    // nothing once those were deleted.
    DeleteRows<CTblTranslationsPortal>(connection,
                                       Formatted(u"CaptionId IN (SELECT Id FROM [Captions] WHERE %s)", captionFilter));
    DeleteRows<CTblCaptionsPortal>(connection, captionFilter);
}

std::vector<EntityText> ReadTexts(const ConnectionPtr& connection, const CString& captionFilter)
{
    // Translation rows carry only a caption id, so this map leads from it back to the entity and
    // the type.
    std::map<int32_t, CaptionKey> captions;
    ReadRows<CTblCaptionsPortal>(connection, captionFilter, [&](const auto& row) { captions[row.m_id] = KeyOf(row); });

    std::vector<EntityText> texts;
    if (captions.empty())
        return texts;
    ReadRows<CTblTranslationsPortal>(connection, Formatted(u"CaptionId IN (%s)", KeyList(captions)),
                                     [&](const auto& row) {
                                         // The entry exists, since the filter admits only caption
                                         // ids that are keys of the map.
                                         const auto& [entityId, type] = captions[row.m_captionId];
                                         texts.push_back({entityId, type, row.m_languageId, row.m_text});
                                     });
    return texts;
}

// Every text must belong to one of the given entities and types, as only their captions are
// emptied and completed here.
void SaveTexts(const ConnectionPtr& connection, int32_t surveyId, CaptionEntityType entityType,
               const std::vector<int32_t>& entityIds, const std::vector<CaptionType>& types,
               const std::vector<EntityText>& texts, const SaveStamp& stamp)
{
    const CString filter = OfEntities(surveyId, entityType, IdList(entityIds));
    std::set<CaptionKey> known = EmptyCaptions(connection, filter, types, stamp);
    std::vector<CaptionKey> missing;
    for (const int32_t entityId : entityIds) {
        for (const CaptionType type : types) {
            // emplace also records the key, so an entity id given twice does not yield two
            // captions. For entities 5 and 6 with types A and B, where only (5, A) is known, the
            // missing ones are (5, B), (6, A) and (6, B).
            if (known.emplace(entityId, type).second)
                missing.emplace_back(entityId, type);
        }
    }
    InsertCaptions(connection, surveyId, entityType, missing, stamp);

    // Reads old and new captions alike, because the XML insert gave no ids.
    std::map<CaptionKey, int32_t> captionIds;
    ReadRows<CTblCaptionsPortal>(connection, filter, [&](const auto& row) { captionIds[KeyOf(row)] = row.m_id; });
    for (const int32_t entityId : entityIds) {
        for (const CaptionType type : types) {
            // Checked before any translation is written, so that a caption that was not stored
            // ends in a database error that names the entity, and not in a failed lookup below.
            if (!captionIds.contains({entityId, type})) {
                throw CDatabaseError(CDatabaseError::Code::RowNotFound,
                                     Formatted(u"No caption was stored for the id %ld.", entityId));
            }
        }
    }
    TranslationDocument document;
    for (const EntityText& text : texts)
        document.Add(captionIds.at({text.entityId, text.type}), text.languageId, text.text);
    document.Insert(connection);
}

// The caption row itself is left alone, stamps included. With an empty map the caption simply ends
// up without translations.
void ReplaceTranslations(const ConnectionPtr& connection, int32_t captionId, const std::map<int, CString>& texts)
{
    DeleteRows<CTblTranslationsPortal>(connection, Formatted(u"CaptionId = %d", captionId));
    TranslationDocument document;
    for (const auto& [languageId, text] : texts)
        document.Add(captionId, languageId, text);
    document.Insert(connection);
}

void FillNewCaption(CTblCaptionsPortal& row, int32_t surveyId, CaptionEntityType entityType, int32_t entityId,
                    CaptionType type, int32_t userId, const COleDateTime& now)
{
    row.m_entityType = StoredCode(entityType);
    row.m_surveyId = surveyId;
    // A survey's error message is found by its entity id, which holds the survey's id, so its
    // SurveyId column stays NULL.
    if (entityType == CaptionEntityType::SurveyErrorMessage)
        CADORecordset::SetNull(row.m_surveyId);
    row.m_entityId = entityId;
    row.m_type = StoredCode(type);
    row.StampCreated(userId, now);
}

// The record set must already be open for adding and must send each update at once; in a batch the
// new row would have no id yet when it is read back.
int32_t AddCaption(CTblCaptionsPortal& rows, int32_t surveyId, CaptionEntityType entityType, int32_t entityId,
                   CaptionType type, int32_t userId, const COleDateTime& now)
{
    rows.ADOAddNew();
    FillNewCaption(rows, surveyId, entityType, entityId, type, userId, now);
    rows.ADOUpdate();
    // Loads the stored row into the members, so that m_id holds the id that the database gave.
    rows.ReadData(false);
    return rows.m_id;
}

// An entity without rows gets no entry at all. Since that means that it belongs to all versions, a
// caller must not take a missing entry for "no version".
std::unordered_map<int32_t, std::vector<int32_t>> ReadScenarios(const ConnectionPtr& connection, const CString& filter)
{
    std::unordered_map<int32_t, std::vector<int32_t>> scenarios;
    ReadRows<CTblScenarioEntitiesPortal>(
        connection, filter, [&](const auto& row) { scenarios[row.m_entityId].push_back(row.m_scenarioId); });
    return scenarios;
}

}  // namespace velto
