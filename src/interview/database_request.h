#pragma once

#include "interview/masque_saisie.h"
#include "platform/database/schema.h"

namespace velto {

/// A statement for an outside database and the connection text for it, both translated.
struct CMasqueSaisie::DatabaseRequest {
    /// Connects, runs the statement, reads no more than `mostRows` rows of its result and disconnects. Throws
    /// CDatabaseError, also for a request that is refused.
    ResultSet Run(size_t mostRows) const;

    CString connection;
    CString query;
    /// Why the request must not run; empty when it may.
    CString refusal;
};

}  // namespace velto
