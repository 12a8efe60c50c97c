#pragma once

#include <cstdint>
#include <optional>

#include "platform/locale.h"
#include "platform/string.h"

// What the string methods ask of the libraries for regular expressions, collation and Unicode. Nothing here throws
// for a bad pattern or text.

namespace velto {

/// Whether the Perl expression matches anywhere. False when it is invalid or too costly to match. Matching counts
/// against the run's budget of work, and may throw CRunBudget::Exceeded.
bool MatchesPattern(const CString& text, const CString& pattern);

/// Replaces the first match, or all, by a Perl format ("$1", "$&"). The text is unchanged where MatchesPattern fails;
/// nothing when the result would pass the longest text of a value. Matching counts against the run's budget of work,
/// and may throw CRunBudget::Exceeded.
std::optional<CString> ReplacePattern(const CString& text, const CString& pattern, const CString& replacement, bool all,
                                      bool ignoreCase);

inline constexpr int kPrimaryCollation = 1;
inline constexpr int kIdenticalCollation = 5;

/// -1, 0 or 1 by the locale's rules, at a level from primary to identical; nothing when the comparison fails.
std::optional<int> Collate(const CString& left, const CString& right, int level, const LocaleInfo& locale);

/// The text within Windows-1252. A character that it lacks gives its plain form where it has one, else "?".
CString NearestWindows1252(const CString& text);

}  // namespace velto
