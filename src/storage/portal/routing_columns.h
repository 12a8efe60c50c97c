#pragma once

#include <map>

#include "routing/routing_codes.h"
#include "storage/portal/portal_codes.h"
#include "storage/portal/routing_records.h"

// What the rows of [Routings], [RoutingTargets] and [RoutingActionParameters] mean, in both directions.

namespace velto {

class CFiltre;
class CQuestionnaire;

/// [ActionType]; -1 for a type that the portal does not have. Three codes serve two types each, which an action
/// parameter tells apart.
int16_t ToPortalActionType(RoutingType type);
RoutingType FromPortalActionType(int16_t code);

/// Without the stamps.
void ReadRoutingColumns(const CTblRoutingsPortal& row, const CQuestionnaire& questionnaire, CFiltre& routing);
void WriteRoutingColumns(const CFiltre& routing, const CQuestionnaire& questionnaire, CTblRoutingsPortal& row);

using RoutingTargets = std::vector<std::pair<RoutingTargetType, int32_t>>;

void ApplyRoutingTargets(const RoutingTargets& targets, CFiltre& routing);
RoutingTargets RoutingTargetsOf(const CFiltre& routing);

/// A parameter of the routing's type that is missing reads as the empty text.
void ApplyActionParameters(const std::map<CString, CString>& parameters, CFiltre& routing);
/// Names and values, in the order in which they are stored.
std::vector<std::pair<CString, CString>> ActionParametersOf(const CFiltre& routing);

}  // namespace velto
