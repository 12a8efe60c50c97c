#pragma once

#include "storage/portal/portal_record.h"

// The rows that objects of several kinds share: their texts and their versions.

namespace velto {

/// One text of an entity, whose wordings are its translations.
class CTblCaptionsPortal : public CDatedRecord {
public:
    explicit CTblCaptionsPortal(CDatabase* database = nullptr, bool bWithId = true)
        : CDatedRecord(Layout(), database), m_withId(bWithId)
    {}
    static const TableLayout& Layout();
    CString GetFields() const override;

    int32_t m_id = 0;
    int32_t m_entityType = 0;  ///< A CaptionEntityType.
    int32_t m_surveyId = 0;    ///< NULL for an error message.
    int32_t m_entityId = 0;
    int32_t m_type = 0;  ///< A CaptionType.

private:
    bool HasColumn(const TableColumn& column) const override { return m_withId || !column.options.autoNumber; }

    bool m_withId;
};

/// A caption in one language.
class CTblTranslationsPortal : public CPortalRecord {
public:
    explicit CTblTranslationsPortal(CDatabase* database = nullptr) : CPortalRecord(Layout(), database) {}
    static const TableLayout& Layout();
    void Add(int32_t captionId, int32_t languageId, const CString& text);

    int32_t m_captionId = 0;
    int32_t m_languageId = 0;
    CString m_text;
};

/// A version that an entity belongs to. An entity without rows belongs to all.
class CTblScenarioEntitiesPortal : public CPortalRecord {
public:
    explicit CTblScenarioEntitiesPortal(CDatabase* database = nullptr) : CPortalRecord(Layout(), database) {}
    static const TableLayout& Layout();
    void Add(int32_t surveyId, int32_t scenarioId, int32_t entityType, int32_t entityId);

    int32_t m_surveyId = -1;
    int32_t m_scenarioId = 0;
    int32_t m_entityType = 0;  ///< A ScenarioEntityType.
    int32_t m_entityId = 0;
};

}  // namespace velto
