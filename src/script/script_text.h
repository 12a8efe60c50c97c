#pragma once

#include <cstdint>

#include "platform/string.h"

namespace velto {

/// How many numbers the set constants of a text may hold in all. The system promises memory that it may not have, so a
/// failed allocation alone does not catch an absurd range.
constexpr int64_t kMaxSetSize = int64_t{1} << 26;

/// Whether `text` with every `from` replaced by `to` stays within the longest text of a value. Without regard to
/// case every place where `from` could start is counted as a match.
bool IsReplacementWithinLimit(const CString& text, const CString& from, const CString& to, bool caseSensitive);

/// Reads what stands between the "#" markers of a date constant: always the day before the month.
bool ReadScriptDate(const CString& text, double& date);

}  // namespace velto
