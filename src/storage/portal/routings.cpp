/*
 * Loads the routings of a questionnaire and saves them with their targets, action parameters,
 * captions and versions. Loading collects the main rows in a map by id, applies the child rows to
 * the routings found there, and hands the finished routings to the questionnaire last. Saving
 * merges the main rows and then replaces the child rows of the same ids. The conversion of single
 * values is left to the functions of routing_columns.
 */
#include <set>

#include "questionnaire/questionnaire.h"
#include "routing/filtre.h"
#include "storage/portal/db_structure_portal.h"
#include "storage/portal/entity_rows.h"

namespace velto {
namespace {

using RoutingsById = std::map<int32_t, std::unique_ptr<CFiltre>>;

// These values are cast to CFiltre::RoutingCaptionType on reading and on saving, so both
// enumerations must give the mail fields the same numbers.
constexpr CaptionType kMailFields[] = {CaptionType::From, CaptionType::To, CaptionType::Bcc, CaptionType::Subject,
                                       CaptionType::Text};

bool HasPlainMessage(const CFiltre& routing)
{
    return routing.GetTypeFiltre() == RoutingType::Message || routing.GetTypeFiltre() == RoutingType::CustomLiveAction;
}

CString OfKind(int32_t surveyId, int32_t entityType)
{
    return Formatted(u"SurveyId = %ld AND EntityType = %d", surveyId, entityType);
}

/// Calls `apply(rows, routing)` for each routing that has rows.
template <class RowsById, class Applier>
void ApplyRows(const RowsById& rowsById, const RoutingsById& routings, Applier apply)
{
    // Rows whose routing is not in the map, such as those of a deleted one, are dropped. A routing
    // without rows is not touched at all and keeps its defaults, so its missing parameters are not
    // set to the empty text either.
    for (const auto& [id, routing] : routings) {
        if (const auto rows = rowsById.find(id); rows != rowsById.end())
            apply(rows->second, *routing);
    }
}

// The routing's type decides which captions count. A plain message accepts both caption types,
// although saving picks one of them by the routing's type; captions that do not fit are ignored.
void ApplyText(const EntityText& text, CFiltre& routing)
{
    if (HasPlainMessage(routing) && (text.type == CaptionType::Message || text.type == CaptionType::AjaxMessage))
        routing.SetLocalisedMessage(text.languageId, text.text);
    else if (routing.GetTypeFiltre() == RoutingType::SendMail && IndexOf(kMailFields, text.type) >= 0)
        routing.SetLocalisedMailField(text.languageId, static_cast<CFiltre::RoutingCaptionType>(text.type), text.text);
}

void ApplyVersions(const std::vector<int32_t>& scenarioIds, CFiltre& routing)
{
    // The set sorts the ids and removes duplicates: 5, 2, 5 becomes 2, 5.
    const std::set<int32_t> sorted(scenarioIds.begin(), scenarioIds.end());
    routing.SetVersions({sorted.begin(), sorted.end()});
}

// Needs routings whose main columns have been read, since targets, parameters and texts are all
// interpreted by the routing's type.
void ReadChildRows(const ConnectionPtr& connection, int32_t surveyId, const RoutingsById& routings)
{
    std::unordered_map<int32_t, RoutingTargets> targets;
    ReadRows<CTblRoutingTargetsPortal>(connection, OfSurvey(surveyId), [&](const auto& row) {
        targets[row.m_routingId].emplace_back(static_cast<RoutingTargetType>(row.m_targetType), row.m_targetId);
    });
    ApplyRows(targets, routings, ApplyRoutingTargets);

    // Keyed by name within each routing, so if a name occurs twice the row read last wins.
    std::unordered_map<int32_t, std::map<CString, CString>> parameters;
    ReadRows<CTblRoutingActionParametersPortal>(
        connection, OfSurvey(surveyId), [&](const auto& row) { parameters[row.m_ownerId][row.m_name] = row.m_value; });
    ApplyRows(parameters, routings, ApplyActionParameters);

    for (const EntityText& text : ReadTexts(connection, OfKind(surveyId, StoredCode(CaptionEntityType::Routing)))) {
        if (const auto routing = routings.find(text.entityId); routing != routings.end())
            ApplyText(text, *routing->second);
    }
    ApplyRows(ReadScenarios(connection, OfKind(surveyId, StoredCode(ScenarioEntityType::Routing))), routings,
              ApplyVersions);
}

}  // namespace

bool CDBStructurePortal::LireFiltres(CQuestionnaire& questionnaire)
{
    return Read(u"LireFiltres", &questionnaire, [&](const ConnectionPtr& connection) {
        // Owns the routings until the end. If a row cannot be read, the exception leaves before
        // AddFiltre and the questionnaire receives none of them.
        RoutingsById routings;
        int32_t highestId = 0;
        ReadRows<CTblRoutingsPortal>(connection, OfSurvey(questionnaire.GetId()), [&](const auto& row) {
            // Taken before deleted rows are skipped, because their ids are still in use in the
            // table. With the rows 4 and 9, where 9 is deleted, the maximum becomes at least 9.
            highestId = std::max(highestId, row.m_id);
            if (row.m_isDeleted)
                return;
            CFiltre& routing = *(routings[row.m_id] = std::make_unique<CFiltre>());
            routing.SetQuestionnaire(&questionnaire);
            ReadStamps(row, routing);
            ReadRoutingColumns(row, questionnaire, routing);
        });
        if (!routings.empty())
            ReadChildRows(connection, questionnaire.GetId(), routings);

        // First, so that a routing without an id is not given that of another.
        questionnaire.SetCodeFiltreMax(std::max(questionnaire.GetCodeFiltreMax(), highestId));
        // Moves ownership to the questionnaire in ascending order of id. The map's pointers are
        // null afterwards, so the child rows have to be applied before.
        for (auto& [id, routing] : routings)
            questionnaire.AddFiltre(std::move(routing));
    });
}

// Sets the stamps only; the overload with isNew sets the content. A deleted routing is marked in
// its row, which LireFiltres then skips.
void CDBStructurePortal::SaveRoutingInTbl(const CQuestionnaire* /*questionnaire*/, const CFiltre* routing,
                                          CTblRoutingsPortal& row, int32_t userId, TIMESTAMP_STRUCT now)
{
    row.StampUpdated(userId, now);
    row.StampDeleted(routing->IsDeleted(), userId, now);
}

void CDBStructurePortal::SaveRoutingInTbl(const CQuestionnaire* questionnaire, const CFiltre* routing,
                                          CTblRoutingsPortal& row, bool /*isNew*/)
{
    row.m_surveyId = questionnaire->GetId();
    WriteRoutingColumns(*routing, *questionnaire, row);
}

void CDBStructurePortal::SaveRoutingTargetsInTbl(const CQuestionnaire* questionnaire, CTblRoutingTargetsPortal& rows,
                                                 const CFiltre* routing)
{
    // A routing may yield no targets, in which case no row is added.
    for (const auto& [type, id] : RoutingTargetsOf(*routing))
        rows.Add(questionnaire->GetId(), routing->GetCodeFiltre(), StoredCode(type), id);
}

void CDBStructurePortal::SaveRoutingActionParametersInTbl(const CQuestionnaire* questionnaire,
                                                          CTblRoutingActionParametersPortal& rows,
                                                          const CFiltre* routing)
{
    rows.AddAll(questionnaire->GetId(), routing->GetCodeFiltre(), ActionParametersOf(*routing));
}

// Adds one caption per text field and one translation per language. The caption comes first,
// because its translations refer to the id that addCaption returns. Routings of other types add
// nothing.
void CDBStructurePortal::SaveRoutingCaptionsInTbl(const CQuestionnaire* questionnaire, CTblCaptionsPortal& captions,
                                                  CTblTranslationsPortal& translations, CFiltre* routing,
                                                  int32_t userId, COleDateTime now)
{
    const auto addCaption = [&](CaptionType type) {
        return AddCaption(captions, questionnaire->GetId(), CaptionEntityType::Routing, routing->GetCodeFiltre(), type,
                          userId, now);
    };
    if (HasPlainMessage(*routing)) {
        const bool isMessage = routing->GetTypeFiltre() == RoutingType::Message;
        const int32_t captionId = addCaption(isMessage ? CaptionType::Message : CaptionType::AjaxMessage);
        for (const auto& [languageId, text] : routing->AccessAllMessages())
            translations.Add(captionId, languageId, text);
    } else if (routing->GetTypeFiltre() == RoutingType::SendMail) {
        std::map<CFiltre::RoutingCaptionType, int32_t> captionIds;
        // The captions are added even when no language has a text for them.
        for (const CaptionType field : kMailFields)
            captionIds[static_cast<CFiltre::RoutingCaptionType>(field)] = addCaption(field);
        for (const auto& [languageId, message] : routing->AccessAllMessages()) {
            // A language with an empty message gets no translations; any other gets one for each
            // mail field, blank fields included.
            if (message.IsEmpty())
                continue;
            for (const auto& [field, captionId] : captionIds)
                translations.Add(captionId, languageId, routing->GetLocalisedMailField(languageId, field));
        }
    }
}

bool CDBStructurePortal::SaveFiltre(CFiltre& routing, int32_t userId)
{
    return SaveFiltres({&routing}, userId);
}

// The routings must belong to one questionnaire, as that of the first supplies the survey id for
// the whole list.
bool CDBStructurePortal::SaveFiltres(const std::vector<CFiltre*>& list, int32_t userId)
{
    std::vector<CFiltre*> routings = list;
    // Implicit routings are not stored. If nothing else is left, the early return counts as
    // success and keeps front() from being called on an empty vector.
    std::erase_if(routings, [](const CFiltre* routing) { return routing->IsImplicit(); });
    if (routings.empty())
        return true;
    const CQuestionnaire* questionnaire = routings.front()->GetQuestionnaire();
    return Write(u"SaveFiltres", questionnaire, [&](const ConnectionPtr& connection) {
        const int32_t surveyId = Opened(questionnaire).GetId();
        const SaveStamp stamp = SaveStamp::Local(userId);
        // The same id list limits the main rows, the child rows and the captions, so routings
        // outside the list keep theirs.
        const CString ids = IdList(routings, &CFiltre::GetCodeFiltre);
        const auto fill = [&](CTblRoutingsPortal& row, CFiltre& routing, bool isNew) {
            // The creation stamp is set for new rows only, so saving again does not overwrite who
            // created the routing and when.
            if (isNew)
                row.StampCreated(userId, stamp.timeStamp);
            SaveRoutingInTbl(questionnaire, &routing, row, userId, stamp.timeStamp);
            SaveRoutingInTbl(questionnaire, &routing, row, isNew);
            MarkUpdated(routing, userId, stamp.time, connection->MarkWork());
        };
        MergeRows<CTblRoutingsPortal>(connection, Formatted(u"SurveyId = %ld AND Id IN (%s)", surveyId, ids), routings,
                                      &CFiltre::GetCodeFiltre, OtherRows::Keep, fill);

        const CString childFilter = Formatted(u"SurveyId = %ld AND RoutingId IN (%s)", surveyId, ids);
        // Replaced as a whole, since a target has no key by which an old row could be matched with
        // a new one.
        ReplaceRows<CTblRoutingTargetsPortal>(connection, childFilter, [&](auto& rows) {
            for (const CFiltre* routing : routings)
                SaveRoutingTargetsInTbl(questionnaire, rows, routing);
        });
        ReplaceRows<CTblRoutingActionParametersPortal>(connection, childFilter, [&](auto& rows) {
            for (const CFiltre* routing : routings)
                SaveRoutingActionParametersInTbl(questionnaire, rows, routing);
        });

        // The old captions go before the new ones are added, or each save would leave another set
        // for the same routing.
        DeleteCaptions(connection, OfEntities(surveyId, CaptionEntityType::Routing, ids));
        CTblCaptionsPortal captions;
        // Stays open while the translations are added, because both tables are filled in turn: a
        // caption, then the translations that need its id.
        OpenForAdding(captions, connection, LockType::Optimistic);
        AddRows<CTblTranslationsPortal>(connection, [&](auto& translations) {
            for (CFiltre* routing : routings)
                SaveRoutingCaptionsInTbl(questionnaire, captions, translations, routing, userId, stamp.date);
        });
        SaveScenarios(connection, surveyId, ScenarioEntityType::Routing, routings, &CFiltre::GetCodeFiltre);
    });
}

}  // namespace velto
