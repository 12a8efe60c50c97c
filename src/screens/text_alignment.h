#pragma once

#include <cstdint>

namespace velto {

/// The numbers are stored.
enum class TextAlignment : int16_t { Unset = -1, Left = 0, Centre = 1, Right = 2 };

}  // namespace velto
