#pragma once

#include <cstdint>

namespace velto {

/// Milliseconds on a clock that never goes back. Never 0, so that 0 can stand for "no time stamp".
uint64_t GetTickCount64();

}  // namespace velto
