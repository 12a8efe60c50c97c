#pragma once

#include "interview/masque_saisie.h"
#include "platform/database/schema.h"

namespace velto {

/// A statement for an outside database and the connection text for it, both translated.
struct CMasqueSaisie::DatabaseRequest {
    /// Connects, runs the statement as the engine is to read it, reads no more than `mostRows` rows of its result and
    /// disconnects. Throws CDatabaseError, also for a request that is refused.
    ResultSet Run(size_t mostRows) const;

    CString connection;
    /// The statement with its outside text escaped as in a quoted text, for finding it again and for the log.
    CString query;
    /// The statement with the origin of each unit: which units are outside text, and where they may stand, depends
    /// on the dialect of the engine that the connection reaches.
    CMixedText statement;
    /// Why the request must not run; empty when it may.
    CString refusal;
};

}  // namespace velto
