#pragma once

#include <cstdint>

#include "platform/string.h"

namespace velto {

/// How many numbers the set constants of a text may hold in all. The system promises memory that it may not have, so a
/// failed allocation alone does not catch an absurd range.
constexpr int64_t kMaxSetSize = int64_t{1} << 26;

/// Reads what stands between the "#" markers of a date constant: always the day before the month.
bool ReadScriptDate(const CString& text, double& date);

}  // namespace velto
