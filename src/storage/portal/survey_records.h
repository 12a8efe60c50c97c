#pragma once

#include "storage/portal/portal_record.h"

// The rows that belong to a survey as a whole.

namespace velto {

/// A survey, survey template or question template.
class CTblSurveysPortal : public CDatedRecord {
public:
    explicit CTblSurveysPortal(CDatabase* database = nullptr) : CDatedRecord(Layout(), database) {}
    static const TableLayout& Layout();

    int32_t m_id = 0;        ///< The SurveyId of all its other rows.
    int32_t m_portalId = 0;  ///< The portal application's own number for it.
    CString m_name;
    CString m_description;
    int32_t m_type = 0;
    int32_t m_defaultLanguageId = 0;
    CString m_version;  ///< Major and minor, as "6.4".
    int32_t m_defaultPageTemplateId = 0;
};

/// A language of a survey.
class CTblSurveyLanguagesPortal : public CListItemRecord {
public:
    explicit CTblSurveyLanguagesPortal(CDatabase* database = nullptr) : CListItemRecord(Layout(), database) {}
    static const TableLayout& Layout();
};

/// A routing module of the library that a survey uses.
class CTblSurveyRoutingModulesPortal : public CListItemRecord {
public:
    explicit CTblSurveyRoutingModulesPortal(CDatabase* database = nullptr) : CListItemRecord(Layout(), database) {}
    static const TableLayout& Layout();
};

/// A property of a survey's theme.
class CTblSurveyThemePropertiesPortal : public CPropertyRecord {
public:
    explicit CTblSurveyThemePropertiesPortal(CDatabase* database = nullptr) : CPropertyRecord(Layout(), database)
    {
        m_surveyId = -1;
    }
    static const TableLayout& Layout();
};

/// A property of a survey's default page template.
class CTblSurveyDefaultPageTemplatePropertiesPortal : public CPropertyRecord {
public:
    explicit CTblSurveyDefaultPageTemplatePropertiesPortal(CDatabase* database = nullptr)
        : CPropertyRecord(Layout(), database)
    {}
    static const TableLayout& Layout();
};

/// The default control of a question type.
class CTblSurveyDefaultControlsPortal : public CPortalRecord {
public:
    explicit CTblSurveyDefaultControlsPortal(CDatabase* database = nullptr) : CPortalRecord(Layout(), database) {}
    static const TableLayout& Layout();
    void Add(int32_t surveyId, int32_t questionType, int32_t controlId);

    int32_t m_surveyId = 0;
    int32_t m_questionType = 0;
    int32_t m_controlId = 0;
};

/// A property of the default control of a question type.
class CTblSurveyDefaultControlsPropertiesPortal : public CPortalRecord {
public:
    explicit CTblSurveyDefaultControlsPropertiesPortal(CDatabase* database = nullptr)
        : CPortalRecord(Layout(), database)
    {}
    static const TableLayout& Layout();
    void Add(int32_t surveyId, int32_t questionType, int32_t controlId, const CString& name, const CString& value);

    int32_t m_surveyId = 0;
    int32_t m_questionType = 0;
    int32_t m_controlId = 0;
    CString m_name;
    CString m_value;
};

/// A web text of a survey.
class CTblSurveyAdditionalOptionsPortal : public CPortalRecord {
public:
    explicit CTblSurveyAdditionalOptionsPortal(CDatabase* database = nullptr) : CPortalRecord(Layout(), database) {}
    static const TableLayout& Layout();

    int32_t m_surveyId = 0;
    int32_t m_optionType = 0;  ///< An AdditionalOptionTypes.
    CString m_text;
};

/// A revision. The last three texts are ids joined by ";".
class CTblRevisionsPortal : public CTimeStampedRecord {
public:
    explicit CTblRevisionsPortal(CDatabase* database = nullptr) : CTimeStampedRecord(Layout(), database) {}
    static const TableLayout& Layout();

    int32_t m_surveyId = 0;
    int32_t m_id = 0;
    CString m_description;
    CString m_author;
    CString m_questions;
    CString m_responses;
    CString m_routings;
};

/// A version of a survey.
class CTblScenariosPortal : public CDatedRecord {
public:
    explicit CTblScenariosPortal(CDatabase* database = nullptr) : CDatedRecord(Layout(), database) {}
    static const TableLayout& Layout();

    int32_t m_id = 0;
    int32_t m_surveyId = 0;
    CString m_name;
    CString m_description;
};

/// An id of a survey with its name.
class CLabelRecord : public CDatedRecord {
public:
    int32_t m_surveyId = -1;
    int32_t m_id = 0;
    CString m_name;

protected:
    using CDatedRecord::CDatedRecord;
    static TableLayout MakeLayout(const CString& table);
};

/// A tag.
class CTblTagPortal : public CLabelRecord {
public:
    explicit CTblTagPortal(CDatabase* database = nullptr) : CLabelRecord(Layout(), database) {}
    static const TableLayout& Layout();
};

/// A question class.
class CTblCategoriesPortal : public CLabelRecord {
public:
    explicit CTblCategoriesPortal(CDatabase* database = nullptr) : CLabelRecord(Layout(), database) {}
    static const TableLayout& Layout();
};

/// What the files of one resource code share.
class CTblResourcesPortal : public CDatedRecord {
public:
    explicit CTblResourcesPortal(CDatabase* database = nullptr) : CDatedRecord(Layout(), database) {}
    static const TableLayout& Layout();

    int32_t m_id = 0;  ///< The resource code.
    int32_t m_surveyId = 0;
    CString m_name;
    int32_t m_type = 0;
};

/// The file of a resource code for one language and scenario.
class CTblResourceFilesPortal : public CDatedRecord {
public:
    explicit CTblResourceFilesPortal(CDatabase* database = nullptr) : CDatedRecord(Layout(), database) {}
    static const TableLayout& Layout();

    int32_t m_id = 0;  ///< The resource id.
    int32_t m_surveyId = -1;
    int32_t m_languageId = 0;
    int32_t m_scenarioId = 0;  ///< NULL without versions.
    int32_t m_resourceId = 0;  ///< The resource code.
    bool m_isExternal = false;
    CString m_fileLocation;
    CByteArray m_data;
};

}  // namespace velto
