/*
 * Reads numbers from the start of UTF-16 text and writes numbers back as text. Both scanners walk
 * a Cursor: integers grow digit by digit, while a double is first delimited and then converted
 * from a narrow copy. The length in the result tells how much of the text was the number, which
 * IsNumberList relies on.
 */
#include "platform/numbers.h"

#include <locale.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <iterator>
#include <string>

namespace velto {
namespace {

constexpr int kNoDigit = 36;

int DigitValue(char16_t unit)
{
    if (IsAsciiDigit(unit))
        return unit - u'0';
    return IsAsciiLetter(unit) ? ToLower(unit) - u'a' + 10 : kNoDigit;
}

/// A position in a text, beyond whose end there are only zeros.
struct Cursor {
    // Zero past the end is no digit, sign or point, so the loops stop there without a bounds test
    // of their own.
    char16_t Peek(size_t ahead = 0) const { return position + ahead < text.size() ? text[position + ahead] : u'\0'; }

    void SkipSpace()
    {
        while (IsSpace(Peek()))
            ++position;
    }
    /// Gives whether the sign was a minus.
    bool SkipSign()
    {
        const char16_t sign = Peek();
        if (sign == u'-' || sign == u'+')
            ++position;
        return sign == u'-';
    }
    /// Gives whether there were any.
    bool SkipDigits()
    {
        const size_t start = position;
        while (IsAsciiDigit(Peek()))
            ++position;
        return position > start;
    }
    bool SkipMantissa()
    {
        const bool hasWholePart = SkipDigits();
        if (Peek() != u'.')
            return hasWholePart;
        ++position;
        // SkipDigits has to come first: the other way round, "1.25" would stop after the point.
        // "5." and ".5" pass, "." does not.
        return SkipDigits() || hasWholePart;
    }
    void SkipExponent()
    {
        if (Peek() != u'e' && Peek() != u'E')
            return;
        // Without digits the "e" is no exponent: "2e+" goes back to the "e" and has length 1.
        const size_t start = position++;
        SkipSign();
        if (!SkipDigits())
            position = start;
    }

    std::u16string_view text;
    size_t position = 0;
};

template <class Integer>
ScannedNumber<Integer> ScanInteger(std::u16string_view text, int base)
{
    Cursor cursor{text};
    cursor.SkipSpace();
    const bool negative = cursor.SkipSign();
    // The prefix counts only before a hexadecimal digit; "0xg" is the number 0 with length 1.
    if (base == 16 && cursor.Peek() == u'0' && ToLower(cursor.Peek(1)) == u'x' && DigitValue(cursor.Peek(2)) < base)
        cursor.position += 2;

    ScannedNumber<Integer> number;
    for (int digit = 0; (digit = DigitValue(cursor.Peek())) < base; number.length = ++cursor.position) {
        // Negative numbers are built downwards, so "-2147483648" fits an int32_t. After an
        // overflow the remaining digits still count in the length.
        number.outOfRange = number.outOfRange || __builtin_mul_overflow(number.value, base, &number.value) ||
                            __builtin_add_overflow(number.value, negative ? -digit : digit, &number.value);
    }
    if (number.outOfRange)
        number.value = negative ? std::numeric_limits<Integer>::min() : std::numeric_limits<Integer>::max();
    return number;
}

/// from_chars refuses both what is too large and what is too small, without telling them apart.
double NearestDouble(const std::string& digits)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    return strtod_l(digits.c_str(), nullptr, cLocale);
}

}  // namespace

ScannedNumber<int32_t> ScanInt32(std::u16string_view text, int base) noexcept
{
    return ScanInteger<int32_t>(text, base);
}

ScannedNumber<int64_t> ScanInt64(std::u16string_view text, int base) noexcept
{
    return ScanInteger<int64_t>(text, base);
}

ScannedNumber<double> ScanDouble(std::u16string_view text)
{
    Cursor cursor{text};
    cursor.SkipSpace();
    const bool negative = cursor.SkipSign();
    // The sign stays out of the copy because from_chars takes no plus; negating at the end also
    // gives -0.0 for "-0".
    const size_t start = cursor.position;
    if (!cursor.SkipMantissa())
        return {};
    cursor.SkipExponent();

    ScannedNumber<double> number{.length = cursor.position};
    const std::string digits(text.begin() + start, text.begin() + cursor.position);
    if (std::from_chars(digits.data(), digits.data() + digits.size(), number.value).ec != std::errc()) {
        number.value = NearestDouble(digits);
        // A true zero converts above, so 0 here is an underflow, as with "1e-400"; "1e999" gives
        // infinity.
        number.outOfRange = number.value == 0 || number.value > std::numeric_limits<double>::max();
    }
    if (negative)
        number.value = -number.value;
    return number;
}

bool IsNumberList(std::u16string_view text)
{
    for (;;) {
        const size_t comma = text.find(u',');
        const std::u16string_view item = TrimmedView(text.substr(0, comma));
        // An empty item needs its own test, as its length and size would both be 0. So "1,,2" and
        // "1," fail, and "12ab" fails with length 2 of 4.
        if (item.empty() || ScanDouble(item).length != item.size())
            return false;
        if (comma == text.npos)
            return true;
        text.remove_prefix(comma + 1);
    }
}

int HexDigitValue(char16_t unit) noexcept
{
    const int value = DigitValue(unit);
    return value < 16 ? value : -1;
}

CString IntegerText(int64_t value)
{
    CString text;
    AppendInteger(text, value);
    return text;
}

void AppendInteger(CString& text, int64_t value)
{
    char digits[20];
    char16_t units[std::size(digits)];
    char* end = std::to_chars(digits, std::end(digits), value).ptr;
    text.Append({units, std::copy(digits, end, units)});
}

CString DoubleText(double value, int significantDigits)
{
    // Most numbers of a survey are whole, and those need no rounding.
    const int32_t whole = TruncateTo(value);
    // An int32_t can have 10 digits, which a precision of 9 or less might round. Zero goes to the
    // format because an integer would lose the sign of -0.0.
    if (whole == value && whole != 0 && significantDigits > std::numeric_limits<int32_t>::digits10)
        return IntegerText(whole);
    return Formatted(u"%.*g", significantDigits, value);
}

}  // namespace velto
