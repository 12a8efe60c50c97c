/*
 * Declares the records that carry one row each of a routing, its targets and its action parameters
 * between the database and the code that converts routings.
 */
#pragma once

#include "storage/portal/portal_record.h"

// The rows of routings.

namespace velto {

/// A routing.
class CTblRoutingsPortal : public CTimeStampedRecord {
public:
    explicit CTblRoutingsPortal(CDatabase* database = nullptr) : CTimeStampedRecord(Layout(), database) {}
    static const TableLayout& Layout();

    int32_t m_id = 0;
    int32_t m_surveyId = 0;
    CString m_name;
    CString m_description;
    int32_t m_startQuestionId = 0;
    int32_t m_position = 0;
    int32_t m_conditionType = 0;
    CString m_condition;
    // An index into the actions of routing_columns.cpp, or -1 for a type without a code.
    int32_t m_actionType = 0;
    bool m_isRunIfNotAsked = false;
    bool m_isBefore = false;
    bool m_isDuring = false;
    bool m_isAfter = false;
    bool m_isEdits = false;
    bool m_isOnError = false;
};

/// An id that a routing acts on.
class CTblRoutingTargetsPortal : public CPortalRecord {
public:
    explicit CTblRoutingTargetsPortal(CDatabase* database = nullptr) : CPortalRecord(Layout(), database) {}
    static const TableLayout& Layout();
    void Add(int32_t surveyId, int32_t routingId, int32_t targetType, int32_t targetId);

    int32_t m_surveyId = -1;
    int32_t m_routingId = 0;
    int32_t m_targetType = 0;  ///< A RoutingTargetType.
    // Holds 1 instead of an id when the type is NoQuestion.
    int32_t m_targetId = 0;
};

/// A setting of a routing's action.
class CTblRoutingActionParametersPortal : public CPropertyRecord {
public:
    explicit CTblRoutingActionParametersPortal(CDatabase* database = nullptr) : CPropertyRecord(Layout(), database)
    {
        // Assigned in the body because the member belongs to the base class, which an initializer
        // list here cannot reach.
        m_surveyId = -1;
    }
    static const TableLayout& Layout();
};

}  // namespace velto
