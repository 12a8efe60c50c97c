#pragma once

#include "platform/string.h"

namespace velto {

/// Reads what stands between the "#" markers of a date constant: always the day before the month.
bool ReadScriptDate(const CString& text, double& date);

}  // namespace velto
