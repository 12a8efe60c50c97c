#pragma once

#include <cstdint>

namespace velto {

/// How many blocks this thread has taken from operator new since it started, so that a case can show that its loop
/// takes none.
uint64_t AllocationsOfThisThread();

}  // namespace velto
