#pragma once

#include <string_view>
#include <vector>

#include "platform/string.h"

namespace velto {

/// Splits a parameter text by the Windows rules: blanks and tabs separate arguments outside double quotes; two quotes
/// inside quotes give one; backslashes are halved before a quote, and an odd one makes that quote a plain character.
std::vector<CString> SplitProgramArguments(std::u16string_view parameters);

/// Starts a program and does not wait for it. No shell is involved: each argument reaches the program as it is. A name
/// without a separator is searched along PATH. The program runs in `directory`, or in the current one when that is
/// empty, and inherits only the three standard streams. False when it cannot be started.
bool StartProgram(const CString& program, const std::vector<CString>& arguments, const CString& directory);

}  // namespace velto
