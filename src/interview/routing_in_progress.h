#pragma once

#include "interview/masque_saisie.h"

namespace velto {

/// Marks, for as long as it lives, a routing that is being evaluated for the response list of an entry. The routing's
/// scripts may read that very list, whose nested build must then pass over the routing.
class CMasqueSaisie::RoutingInProgress {
public:
    RoutingInProgress(const CMasqueSaisie& interview, const CFiltre& routing, int position)
        : m_stack(interview.m_routingsInProgress), m_nested(IndexOf(m_stack, std::pair(&routing, position)) >= 0)
    {
        m_stack.emplace_back(&routing, position);
    }
    RoutingInProgress(const RoutingInProgress&) = delete;
    RoutingInProgress& operator=(const RoutingInProgress&) = delete;
    ~RoutingInProgress() { m_stack.pop_back(); }

    bool IsNested() const { return m_nested; }

private:
    std::vector<std::pair<const CFiltre*, int>>& m_stack;
    bool m_nested;
};

}  // namespace velto
