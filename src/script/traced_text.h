#pragma once

#include <string_view>

#include "foundation/text_origin.h"
#include "platform/string.h"

// The string functions give their results the origins of the units that they took from their operands, so that the
// respondent's units stay known as such wherever a script moves them, and say that they did.

namespace velto {

class CCall;

/// A text that is built piece by piece, with the origins of its units: empty while they are all the author's.
struct TracedText {
    CString text;
    TextOrigins origins;

    /// Appends a piece whose units have these origins, empty where they are all the author's.
    void Append(std::u16string_view piece, const TextOrigins& pieceOrigins);
    /// Appends the units of `source` from `first` up to, not including, `end`, with their origins.
    void Append(std::u16string_view source, const TextOrigins& sourceOrigins, int first, int end);
};

/// Makes the result the text, whose origins are exact.
void SetTracedResult(CCall& call, TracedText traced);

/// Makes the result `piece`, the units of operand 0 from `first` on, with their origins.
void SetSliceResult(CCall& call, std::u16string_view piece, int first);

/// Makes the result `text`, which has a unit for each unit of operand 0, with the origins of those units.
void SetUnitForUnitResult(CCall& call, CString text);

}  // namespace velto
