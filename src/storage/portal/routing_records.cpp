/*
 * Describes the tables behind the routing records: their names, columns and keys, with each column
 * of a routing or target bound to the member that holds its value. Each layout is a function-local
 * static, built on the first call and shared by the records of its class, whose constructors pass
 * it to the base.
 */
#include "storage/portal/routing_records.h"

namespace velto {

const TableLayout& CTblRoutingsPortal::Layout()
{
    // Static because the layout is built from it and outlives the call.
    static const Column<CTblRoutingsPortal> kColumns[] = {
        {u"Id", &CTblRoutingsPortal::m_id, ColumnType::Long},
        {u"SurveyId", &CTblRoutingsPortal::m_surveyId, ColumnType::Long},
        {u"Name", &CTblRoutingsPortal::m_name, ColumnType::Memo},
        {u"Description", &CTblRoutingsPortal::m_description, ColumnType::Memo},
        {u"StartQuestionId", &CTblRoutingsPortal::m_startQuestionId, ColumnType::Long},
        {u"Position", &CTblRoutingsPortal::m_position, ColumnType::Long},
        {u"ConditionType", &CTblRoutingsPortal::m_conditionType, ColumnType::Long},
        {u"Condition", &CTblRoutingsPortal::m_condition, ColumnType::Memo},
        {u"ActionType", &CTblRoutingsPortal::m_actionType, ColumnType::Long},
        {u"IsRunIfNotAsked", &CTblRoutingsPortal::m_isRunIfNotAsked, ColumnType::Boolean},
        {u"IsBefore", &CTblRoutingsPortal::m_isBefore, ColumnType::Boolean},
        {u"IsDuring", &CTblRoutingsPortal::m_isDuring, ColumnType::Boolean},
        {u"IsAfter", &CTblRoutingsPortal::m_isAfter, ColumnType::Boolean},
        {u"IsEdits", &CTblRoutingsPortal::m_isEdits, ColumnType::Boolean},
        {u"IsOnError", &CTblRoutingsPortal::m_isOnError, ColumnType::Boolean},
    };
    // The key takes both columns, so an Id need be unique only within its survey.
    static const TableLayout layout = Audited({u"Routings", kColumns, {RowKey({u"SurveyId", u"Id"})}});
    return layout;
}

const TableLayout& CTblRoutingTargetsPortal::Layout()
{
    static const Column<CTblRoutingTargetsPortal> kColumns[] = {
        {u"SurveyId", &CTblRoutingTargetsPortal::m_surveyId, ColumnType::Long},
        {u"RoutingId", &CTblRoutingTargetsPortal::m_routingId, ColumnType::Long},
        {u"TargetType", &CTblRoutingTargetsPortal::m_targetType, ColumnType::Long},
        {u"TargetId", &CTblRoutingTargetsPortal::m_targetId, ColumnType::Long},
    };
    // Indexed by owner and not keyed, as one routing may have several targets, even of one type.
    static const TableLayout layout(u"RoutingTargets", kColumns, {OwnerIndex({u"SurveyId", u"RoutingId"})});
    return layout;
}

void CTblRoutingTargetsPortal::Add(int32_t surveyId, int32_t routingId, int32_t targetType, int32_t targetId)
{
    // The fields are set between the two calls: ADOAddNew starts the row and ADOUpdate stores it.
    ADOAddNew();
    m_surveyId = surveyId;
    m_routingId = routingId;
    m_targetType = targetType;
    m_targetId = targetId;
    ADOUpdate();
}

const TableLayout& CTblRoutingActionParametersPortal::Layout()
{
    // RoutingId is the owner column, which the record exposes as m_ownerId.
    static const TableLayout layout = MakeLayout(u"RoutingActionParameters", u"RoutingId");
    return layout;
}

}  // namespace velto
