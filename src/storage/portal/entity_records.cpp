/*
 * Maps captions, their translations and the links between scenarios and entities to tables, and
 * adds rows to the last two. A caption belongs to an entity, given by type and id within a survey,
 * and its texts lie in the translations, one row for each language. The caption's row therefore
 * has to be stored first, since its id is what a translation refers to.
 */
#include "storage/portal/entity_records.h"

#include "platform/database/sql_lexer.h"

namespace velto {

const TableLayout& CTblCaptionsPortal::Layout()
{
    // The database numbers the captions, so the id of a new one is known only after its row is
    // written.
    static const Column<CTblCaptionsPortal> kColumns[] = {
        {u"Id", &CTblCaptionsPortal::m_id, ColumnType::Long, 0, {.autoNumber = true}},
        {u"EntityType", &CTblCaptionsPortal::m_entityType, ColumnType::Long},
        {u"SurveyId", &CTblCaptionsPortal::m_surveyId, ColumnType::Long},
        {u"EntityId", &CTblCaptionsPortal::m_entityId, ColumnType::Long},
        {u"Type", &CTblCaptionsPortal::m_type, ColumnType::Long},
    };
    // The first index serves searches within a survey; the second finds an entity by type and id
    // alone.
    static const TableLayout layout =
        Audited({u"Captions",
                 kColumns,
                 {OwnerIndex({u"SurveyId", u"EntityType", u"EntityId"}), {u"Entity", {u"EntityType", u"EntityId"}}}});
    return layout;
}

CString CTblCaptionsPortal::GetFields() const
{
    // With m_withId set, the base class gives the select list. Otherwise it is put together here
    // from the columns that HasColumn accepts, in layout order and parted by commas.
    if (m_withId)
        return CDatedRecord::GetFields();
    CString fields;
    for (const TableColumn& column : Layout().GetColumns()) {
        if (HasColumn(column))
            AppendSqlItem(fields, SqlName(column.name), u", ");
    }
    return fields;
}

const TableLayout& CTblTranslationsPortal::Layout()
{
    static const Column<CTblTranslationsPortal> kColumns[] = {
        {u"CaptionId", &CTblTranslationsPortal::m_captionId, ColumnType::Long},
        {u"LanguageId", &CTblTranslationsPortal::m_languageId, ColumnType::Long},
        {u"Text", &CTblTranslationsPortal::m_text, ColumnType::Memo},
    };
    // The key holds one text for each caption and language, so caption 7 can have a row for
    // language 1 and another for language 2.
    static const TableLayout layout(u"Translations", kColumns, {RowKey({u"CaptionId", u"LanguageId"})});
    return layout;
}

void CTblTranslationsPortal::Add(int32_t captionId, int32_t languageId, const CString& text)
{
    // The values are set between ADOAddNew and ADOUpdate, so that they go into the new row and not
    // into the current one.
    ADOAddNew();
    m_captionId = captionId;
    m_languageId = languageId;
    m_text = text;
    ADOUpdate();
}

const TableLayout& CTblScenarioEntitiesPortal::Layout()
{
    static const Column<CTblScenarioEntitiesPortal> kColumns[] = {
        {u"SurveyId", &CTblScenarioEntitiesPortal::m_surveyId, ColumnType::Long},
        {u"ScenarioId", &CTblScenarioEntitiesPortal::m_scenarioId, ColumnType::Long},
        {u"EntityType", &CTblScenarioEntitiesPortal::m_entityType, ColumnType::Long},
        {u"EntityId", &CTblScenarioEntitiesPortal::m_entityId, ColumnType::Long},
    };
    // The scenario is not part of this index, which gathers the links of one entity across
    // scenarios.
    static const TableLayout layout(u"ScenarioEntities", kColumns,
                                    {OwnerIndex({u"SurveyId", u"EntityType", u"EntityId"})});
    return layout;
}

// Adds the link without looking whether the same one is there already.
void CTblScenarioEntitiesPortal::Add(int32_t surveyId, int32_t scenarioId, int32_t entityType, int32_t entityId)
{
    ADOAddNew();
    m_surveyId = surveyId;
    m_scenarioId = scenarioId;
    m_entityType = entityType;
    m_entityId = entityId;
    ADOUpdate();
}

}  // namespace velto
