// The recordings that routings start and stop.

#include "interview/masque_saisie.h"

namespace velto {

void CMasqueSaisie::CheckRecordings()
{
    // Stopping one removes it from the list.
    const std::vector<Recording> running = m_recordings;
    for (auto recording = running.rbegin(); recording != running.rend(); ++recording) {
        if (recording->endPosition < m_position)
            IntegrerStopRecording(m_position, recording->name, nullptr);
    }
}

}  // namespace velto
