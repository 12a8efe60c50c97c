#pragma once

#include "storage/portal/portal_record.h"

// The rows of DOM pages.

namespace velto {

/// An element of a DOM page. The ids and the position are NULL for none.
class CTblElementsPortal : public CDatedRecord {
public:
    explicit CTblElementsPortal(CDatabase* database = nullptr) : CDatedRecord(Layout(), database)
    {
        m_deletedBy = -1;
        m_deletedAt = COleDateTime::Null();
    }
    static const TableLayout& Layout();

    int32_t m_surveyId = 0;
    int32_t m_id = -1;
    int32_t m_questionId = 0;
    int32_t m_parentId = 0;
    int32_t m_position = 0;
    int32_t m_type = 0;
    int32_t m_captionType = 0;  ///< Always NULL.
    bool m_isLiveCaption = false;
    int32_t m_controlId = 0;
    int32_t m_pageTemplateId = 0;
    CString m_beforeStart;
    CString m_afterStart;
    CString m_beforeEnd;
    CString m_afterEnd;
    CString m_classes;
    CString m_attributes;
    CString m_style;
};

/// A theme property that an element overrides.
class CTblElementThemePropertiesPortal : public CPropertyRecord {
public:
    explicit CTblElementThemePropertiesPortal(CDatabase* database = nullptr) : CPropertyRecord(Layout(), database)
    {
        m_surveyId = -1;
        m_ownerId = -1;
    }
    static const TableLayout& Layout();
};

/// A property of an element's control or page template.
class CTblElementExtensionPropertiesPortal : public CPropertyRecord {
public:
    explicit CTblElementExtensionPropertiesPortal(CDatabase* database = nullptr) : CPropertyRecord(Layout(), database)
    {
        m_surveyId = -1;
    }
    static const TableLayout& Layout();
};

}  // namespace velto
