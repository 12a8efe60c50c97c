#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "platform/string.h"

// Numbers to and from text, always with "." as the decimal point and never with grouping.

namespace velto {

/// The one conversion from a double to an integer: it drops the fraction, gives the nearest limit of the type for a
/// value beyond it, and 0 for a NaN.
template <std::integral Integer = int32_t>
constexpr Integer TruncateTo(double value) noexcept
{
    using Limits = std::numeric_limits<Integer>;
    if (value != value)
        return 0;
    if (value <= static_cast<double>(Limits::min()))
        return Limits::min();
    if (value >= static_cast<double>(Limits::max()))
        return Limits::max();
    return static_cast<Integer>(value);
}

/// The number at the start of a text.
template <class Number>
struct ScannedNumber {
    Number value = 0;
    size_t length = 0;        ///< Units read, leading white space included; 0 when there is no number.
    bool outOfRange = false;  ///< The value is then the nearest limit (for a double: an infinity, or 0).
};

/// Reads white space, a sign and digits of `base` (2 to 36), as strtol does. Base 16 allows a leading "0x".
ScannedNumber<int32_t> ScanInt32(std::u16string_view text, int base = 10) noexcept;
ScannedNumber<int64_t> ScanInt64(std::u16string_view text, int base = 10) noexcept;
/// Reads white space, a sign, decimal digits with a fraction, and an exponent. "inf", "nan" and hexadecimal forms are
/// not numbers.
ScannedNumber<double> ScanDouble(std::u16string_view text);

/// One number as ScanDouble reads it, or several separated by commas, with blanks around each: what SQL may hold
/// outside its quotes where a value was put in.
bool IsNumberList(std::u16string_view text);

/// The number at the start of the text, whatever follows it, or 0: what atoi and atof give. Integers saturate.
inline int32_t LeadingInt32(std::u16string_view text) noexcept
{
    return ScanInt32(text).value;
}
inline int64_t LeadingInt64(std::u16string_view text) noexcept
{
    return ScanInt64(text).value;
}
inline double LeadingDouble(std::u16string_view text)
{
    return ScanDouble(text).value;
}

/// 0 to 15, or -1 for a unit that is no hexadecimal digit.
int HexDigitValue(char16_t unit) noexcept;

/// The decimal digits; quicker than a format.
CString IntegerText(int64_t value);
void AppendInteger(CString& text, int64_t value);
/// As "%.15g", or with another number of significant digits.
CString DoubleText(double value, int significantDigits = 15);

}  // namespace velto
