/*
 * Stores and loads a key-in session through a single field list, which serves both directions.
 */
#include "interview/key_in_session.h"

#include "foundation/archive_version.h"
#include "platform/date_archive.h"

namespace velto {

void CKeyInSession::Serialize(CArchiveVersion& archive)
{
    const auto exchange = [&archive](auto&... fields) {
        if (archive.IsStoring())
            (archive << ... << fields);
        else
            (archive >> ... >> fields);
    };
    auto reason = static_cast<int32_t>(m_reason);
    // The order of this list is the stored layout, so moving, adding or removing a field changes
    // how existing records are read.
    exchange(reason, m_seed, m_keyInAgentId, m_verifyAgentId, m_questionCount, m_entryPositionsCount,
             m_errorsOnVerifyCount, m_zevErrorsOnVerifyCount, m_keyStrokeCount, m_endTime, m_startTime, m_taskId,
             m_outboundGroupId, m_locationId);
    m_reason = static_cast<KeyInReason>(reason);
}

}  // namespace velto
