#pragma once

#include <cstdint>
#include <vector>

#include "platform/collections.h"
#include "platform/string.h"

// How the dialect reads entries, shared by question values, properties and methods.

namespace velto {

class CMasqueSaisie;
class CQuestion;
class CTokenRunValue;

/// The number that an answer's text holds, or the empty number.
double NumberOfAnswer(const CString& text);

/// Writes the answer to a numeric, date or open question. False, with nothing written, for any other question.
bool SetTypedAnswer(CTokenRunValue& value, const CQuestion& question, const CString& text);

/// Writes positions as an array, or as the first of them or the empty number.
void SetPositions(CTokenRunValue& value, const std::vector<int32_t>& positions, bool asArray);

/// The entry code of each position that scripts see, and behind them the other-specify and don't-know codes.
CStringArray EntryCodesOf(const CQuestion& question);
/// The code of a position from 1; empty when there is none.
CString EntryCodeAt(const CStringArray& codes, int32_t position);

/// The positions of all entries of the question at an index, ascending; none for -1.
std::vector<int> EntriesOfQuestion(const CMasqueSaisie& interview, int question);

}  // namespace velto
