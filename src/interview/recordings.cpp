// The recordings that routings start and stop.

#include <algorithm>

#include "interview-script/masque_language_context.h"
#include "interview/masque_saisie.h"
#include "routing/filtre.h"
#include "web-pages/masque_ajax_impact.h"

namespace velto {

bool CMasqueSaisie::IntegrerStartRecording(int position, const CFiltre& routing, CMasqueAjaxImpact* impact)
{
    int end = GetNbreReponse();
    if (routing.GetCodeQuestionArrivee() != -1) {
        end = TrouverCodeQuestion(routing.GetCodeQuestionArrivee(), SearchDirection::Forward, position + 1);
        if (end <= position)
            return false;
    }
    const CString name = Translate(routing.GetValueIfTrue(), {.position = end});
    if (std::ranges::find(m_recordings, name, &Recording::name) != m_recordings.end())
        return false;

    m_recordings.push_back({name, end});
    if (impact)
        impact->AddStartRecording();
    return true;
}

bool CMasqueSaisie::IntegrerStopRecording(int position, const CString& name, CMasqueAjaxImpact* impact)
{
    // A stored name is translated already, and may hold outside text.
    auto recording = std::ranges::find(m_recordings, name, &Recording::name);
    if (recording == m_recordings.end())
        recording = std::ranges::find(m_recordings, Translate(name, {.position = position}), &Recording::name);
    if (m_recordings.empty())
        return true;

    m_recordings.erase(recording != m_recordings.end() ? recording : std::prev(recording));
    if (impact)
        impact->AddStopRecording();
    return true;
}

void CMasqueSaisie::CheckRecordings()
{
    // Stopping one removes it from the list.
    const std::vector<Recording> running = m_recordings;
    for (auto recording = running.rbegin(); recording != running.rend(); ++recording) {
        if (recording->endPosition < m_position)
            IntegrerStopRecording(m_position, recording->name, nullptr);
    }
}

void CMasqueSaisie::ReenableRecordings()
{
    for (int position = 0; position < std::min(m_position, GetNbreReponse()); ++position) {
        CMasqueLanguageContext cache;
        for (const CFiltre* routing : GetRoutingsOfEntry(position)) {
            const RoutingType type = routing->GetTypeFiltre();
            if (type == RoutingType::StartRecording && ConditionHolds(position, *routing, &cache))
                IntegrerStartRecording(position, *routing, nullptr);
            else if (type == RoutingType::StopRecording && ConditionHolds(position, *routing, &cache))
                IntegrerStopRecording(position, routing->GetValueIfTrue(), nullptr);
        }
    }
}

}  // namespace velto
