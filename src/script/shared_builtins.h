#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/string.h"
#include "script/call.h"

// What the function form and the member form of a built-in have in common.

namespace velto {

/// A calendar field of a date; -1 when the date cannot be split or the id names no field.
int DateField(double date, PropertyId field);

/// The position, from 1, of the first occurrence in upper case; 0 when there is none.
int FindInUpperCase(const CString& text, const CString& sought);

/// The integer part, and never a negative zero.
double IntegerPart(double number);

/// The numbers that are not the empty value, ascending, each with its position in the value counted from 1.
struct RankedNumbers {
    explicit RankedNumbers(const CTokenRunValue& value);

    bool HasRank(size_t rank) const { return rank >= 1 && rank <= numbers.size(); }
    /// The index of the smallest, or greatest, number of that rank.
    size_t IndexOfRank(size_t rank, bool greatest) const { return greatest ? numbers.size() - rank : rank - 1; }

    std::vector<double> numbers;
    std::vector<int> positions;
};

/// The count, the sum and the sum of squares of numbers, without the empty value.
struct Moments {
    explicit Moments(const std::vector<double>& numbers);

    double Mean() const { return count == 0 ? 0 : sum / count; }

    double count = 0;
    double sum = 0;
    double sumOfSquares = 0;
};

/// Makes the result `count` elements of operand 0, drawn from the thread's generator, in the order that they have
/// there.
void SelectRandom(CCall& call, int count);

/// Makes the result a shuffled copy of operand 0.
void Shuffle(CCall& call, int32_t seed);

/// The date in operand 0, read by the pattern in operand 1 or else in the language's locale. False when it is none.
bool ReadDate(CCall& call, double& date);

/// Makes the result the pieces of operand 0, joined by the separator in operand 1 or else by ";", each unit with its
/// origin. A run error when the text would pass the longest text of a value.
void Join(CCall& call);

}  // namespace velto
