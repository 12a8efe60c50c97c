#pragma once

#include <cstdint>
#include <optional>

#include "platform/string.h"

// Start-up and shut-down. A host attaches before it starts threads that use the library, and detaches when they have
// ended. Both may be called twice: the second call does nothing. A detached library may be attached again.

namespace velto {

struct ProgramVersion {
    uint16_t major = 0;
    uint16_t minor = 0;
    uint16_t build = 0;
    uint16_t revision = 0;
};

/// What a host says of itself.
struct HostIdentity {
    ProgramVersion version;
    CString companyName;
};

ProgramVersion GetLibraryVersion();

/// Prepares the HTTP client and loads the time-zone tables. When the host is one of the suite's own programs and its
/// major, minor or build number is not the library's, a message box says so first; start-up goes on regardless.
void AttachLibrary(const std::optional<HostIdentity>& host = std::nullopt);

/// Releases the HTTP client's global state and the keyword tables. No script language object may still be in use.
/// An asynchronous web-service call that is still under way keeps the HTTP client's state until it ends.
void DetachLibrary();

}  // namespace velto
