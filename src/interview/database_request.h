#pragma once

#include "interview/masque_saisie.h"
#include "platform/database/schema.h"

namespace velto {

/// A statement for an outside database and the connection text for it, both translated.
struct CMasqueSaisie::DatabaseRequest {
    /// Connects, runs the statement and disconnects. Throws CDatabaseError, also for a request that is refused.
    ResultSet Run() const;

    CString connection;
    CString query;
    /// Why the request must not run; empty when it may.
    CString refusal;
};

}  // namespace velto
