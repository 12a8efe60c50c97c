#pragma once

#include <cstdint>

namespace velto {

/// How a script text names its questions. Only the dialects interpret it.
enum class ScriptMode : int16_t {
    ById = 0,        ///< The stored form: ??12??, ^12^.
    ByShortcut = 1,  ///< The form that authors write: ??Q1??, Q1.
};

}  // namespace velto
