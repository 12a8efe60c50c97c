#pragma once

#include <cstdint>

namespace velto {

/// The largest value that a draw gives.
inline constexpr int kRandMax = 0x7FFF;

/// The generator behind every rotation and shuffle. A stored interview rebuilds its orders from its seed, so the
/// sequence must never change: seed 1 gives 41, 18467, 6334. It is no source of secrets.
class CRandomGenerator {
public:
    constexpr explicit CRandomGenerator(uint32_t seed = 1) : m_state(seed) {}

    /// The next draw, from 0 to kRandMax.
    constexpr int Next()
    {
        m_state = m_state * 214013U + 2531011U;
        return static_cast<int>(m_state >> 16) & kRandMax;
    }

private:
    uint32_t m_state;
};

/// Seeds the calling thread's generator, which the engine and the scripts share. A new thread starts with seed 1.
void SRand(uint32_t seed, int droppedDraws = 0);

/// The next draw of the calling thread's generator, from 0 to kRandMax.
int Rand();

}  // namespace velto
