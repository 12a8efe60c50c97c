#pragma once

#include <concepts>
#include <unordered_set>

#include "quota/quota.h"

// Walks in tree order. The visitor is given the kinds of node that it accepts: `CQuotaQuestion&`, `CQuotaResponse&`
// or, with `auto&`, both. It must not add or remove nodes.

namespace velto {

template <class Visitor>
void ForEachNode(CQuotaResponse& line, Visitor&& visit);

template <class Visitor>
void ForEachNode(CQuotaQuestion& question, Visitor&& visit)
{
    if constexpr (std::invocable<Visitor, CQuotaQuestion&>)
        visit(question);
    for (const auto& line : question.GetResponseList())
        ForEachNode(*line, visit);
}

template <class Visitor>
void ForEachNodeIn(const CQuotaQuestionSet& questions, Visitor&& visit)
{
    for (const auto& question : questions.GetQuestionList())
        ForEachNode(*question, visit);
}

template <class Visitor>
void ForEachNode(CQuotaResponse& line, Visitor&& visit)
{
    if constexpr (std::invocable<Visitor, CQuotaResponse&>)
        visit(line);
    for (const auto& member : line.GetResponseList())
        ForEachNode(*member, visit);
    ForEachNodeIn(line, visit);
}

template <class Visitor>
void ForEachNode(const CQuota& quota, Visitor&& visit)
{
    ForEachNodeIn(quota, visit);
}

/// Visits a line and then, while `visit(line, question)` says so, each line above that has sub-questions on the way.
/// True when that reached the root. The parent tokens of a damaged archive may form a circle, which ends the walk.
template <class Visitor>
bool WalkUpFromLine(const CQuota& quota, int token, Visitor&& visit)
{
    std::unordered_set<int> seen;
    while (token != CQuotaConstants::kRootToken) {
        const CQuotaQuestion* question = quota.FindQuestionForResponse(token);
        if (!question || !seen.insert(token).second || !visit(*quota.FindResponse(token), *question))
            return false;
        token = question->GetParentToken();
    }
    return true;
}

}  // namespace velto
