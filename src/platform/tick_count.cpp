/*
 * Takes the steady clock in whole milliseconds, plus one because that count may be 0.
 */
#include "platform/tick_count.h"

#include <chrono>

namespace velto {

uint64_t GetTickCount64()
{
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count()) + 1;
}

}  // namespace velto
