#pragma once

#include "storage/portal/portal_record.h"

// The rows of questions and responses.

namespace velto {

/// A chapter, question or loop.
class CTblQuestionsPortal : public CTimeStampedRecord {
public:
    explicit CTblQuestionsPortal(CDatabase* database = nullptr) : CTimeStampedRecord(Layout(), database) {}
    static const TableLayout& Layout();

    int32_t m_id = 0;
    int32_t m_surveyId = 0;
    CString m_shortcut;
    int32_t m_type = 0;
    int32_t m_position = 0;
    int32_t m_parentId = 0;  ///< NULL at the top.
    bool m_allowsNoResponse = false;
    CString m_noResponseEntry;
    int32_t m_decimalPrecision = 0;
    CString m_pattern;
    double m_minValue = 0;
    double m_maxValue = 0;
    int32_t m_minResponseCount = 0;
    int32_t m_maxResponseCount = 0;
    bool m_isMinResponseCountFixed = false;
    bool m_isMaxResponseCountFixed = false;
    CString m_maxVisibleResponses;
    int32_t m_linkType = 0;
    int32_t m_linkedQuestionId = 0;
    bool m_isLevelLinked = false;
    int32_t m_rotationType = 0;
    int32_t m_rotationSeed = 0;
    int32_t m_dateTimeType = 0;
    int32_t m_mergingPageElementId = 0;
    int32_t m_visibility = 0;  ///< A PortalVisibility.
    bool m_isVisibleInAnalyse = false;
    bool m_isLevelDeveloped = false;
    bool m_isScaled = false;
    bool m_isRanked = false;
    bool m_isProbability = false;
    bool m_isRecordable = false;
    bool m_isUppercase = false;
    bool m_isUsedAsArray = false;
    int32_t m_arrayColumnsCount = 0;  ///< An open question keeps its length here.
    bool m_isExcludedFromTranslation = false;
    int32_t m_questionIdToIncrement = 0;
    CString m_ivrNumber;
    CString m_userData;
    int32_t m_anonymisationType = 0;
    int32_t m_straightLiningDetectionType = 0;
};

/// A setting of a question that has no column.
class CTblQuestionSettingsPortal : public CPropertyRecord {
public:
    explicit CTblQuestionSettingsPortal(CDatabase* database = nullptr) : CPropertyRecord(Layout(), database) {}
    static const TableLayout& Layout();
};

/// A response that a question takes from its link source.
class CTblQuestionLinkedResponsesPortal : public CPortalRecord {
public:
    explicit CTblQuestionLinkedResponsesPortal(CDatabase* database = nullptr) : CPortalRecord(Layout(), database) {}
    static const TableLayout& Layout();
    void Add(int32_t surveyId, int32_t questionId, int32_t responseId, int32_t visibility);

    int32_t m_surveyId = -1;
    int32_t m_questionId = 0;
    int32_t m_responseId = 0;
    int32_t m_visibility = 0;  ///< A LinkedVisibility.
};

/// A tag of a question.
class CTblQuestionTagsPortal : public CListItemRecord {
public:
    explicit CTblQuestionTagsPortal(CDatabase* database = nullptr) : CListItemRecord(Layout(), database) {}
    static const TableLayout& Layout();
};

/// A class of a question. Only the portal application writes these.
class CTblQuestionCategoriesPortal : public CListItemRecord {
public:
    explicit CTblQuestionCategoriesPortal(CDatabase* database = nullptr) : CListItemRecord(Layout(), database)
    {
        m_surveyId = -1;
    }
    static const TableLayout& Layout();
};

/// A response option.
class CTblResponsesPortal : public CTimeStampedRecord {
public:
    explicit CTblResponsesPortal(CDatabase* database = nullptr) : CTimeStampedRecord(Layout(), database) {}
    static const TableLayout& Layout();

    int32_t m_surveyId = -1;
    int32_t m_id = 0;
    int32_t m_questionId = 0;
    int32_t m_parentId = 0;  ///< NULL at the top.
    int32_t m_position = 0;
    int32_t m_type = 0;
    int32_t m_baseType = 0;
    int32_t m_rotationBehaviour = 0;
    CString m_entryCode;
    double m_factor = 0;
    bool m_isExclusive = false;
    bool m_isSelectable = false;
    bool m_isExcludedFromTranslation = false;
    int32_t m_resourceId = 0;  ///< A resource code.
    int32_t m_semiOpenQuestionId = 0;
    CString m_userData;
};

/// A tag of a response.
class CTblResponseTagsPortal : public CListItemRecord {
public:
    explicit CTblResponseTagsPortal(CDatabase* database = nullptr) : CListItemRecord(Layout(), database) {}
    static const TableLayout& Layout();
};

}  // namespace velto
