#pragma once

#include <cstdint>
#include <optional>

#include "platform/string.h"

namespace velto {

class CQuestion;

/// Reads what was typed for a date question, as a respondent of that language writes it. Nothing when it is no date.
std::optional<double> ParseDateAnswer(const CQuestion& question, const CString& text, int32_t languageId);

}  // namespace velto
