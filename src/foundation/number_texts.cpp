/*
 * Reads numbers from text and writes numbers as text. The readers of whole numbers share
 * ReadWholeNumber, which works in 64 bits, and differ in how they treat a value outside their own
 * type; doubles go through EstDouble. Both ways try PlainDigits first and scan only what it
 * refuses. The numeric To functions turn a failed read into 0. Further functions give the shortest
 * exact output, JSON numbers, a change of decimal mark, the reading of typed group separators and
 * a comparison that allows for rounding.
 */
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>

#include "foundation/static_tools.h"
#include "platform/locale.h"
#include "platform/numbers.h"

namespace velto {
namespace {

constexpr std::u16string_view kBlanks = u" \t";

std::u16string_view SkipBlanks(std::u16string_view text)
{
    // For a text of blanks alone the search gives npos, which min turns into the length, so substr
    // yields an empty view and does not throw.
    return text.substr(std::min(text.find_first_not_of(kBlanks), text.size()));
}

/// Reads a text of a few decimal digits and nothing else, as stored answers and codes are written. The value is
/// given through a reference, since an optional that comes back through memory costs more here than the digits do.
bool PlainDigits(std::u16string_view text, int64_t& value)
{
    // Up to 15 digits, which a double also holds exactly.
    constexpr size_t kLongest = 15;
    if (text.empty() || text.size() > kLongest)
        return false;
    int64_t number = 0;
    for (const char16_t unit : text) {
        if (unit < u'0' || unit > u'9')
            return false;
        number = number * 10 + (unit - u'0');
    }
    value = number;
    return true;
}

/// Reads the syntax that all whole numbers share; the range is left to the caller.
bool ReadWholeNumber(std::u16string_view text, int64_t& value)
{
    if (PlainDigits(text, value))
        return true;
    text = SkipBlanks(text);
    // Spaces and tabs are gone by now, so white space found here is of another kind and the text
    // is refused. EstDouble, in contrast, skips all that IsSpace accepts.
    if (text.empty() || IsSpace(text.front()))
        return false;
    const ScannedNumber<int64_t> number = ScanInt64(text);
    // A result of 0 counts only when the text begins with the digit 0, which refuses words and
    // also "-0". Only blanks may follow the number: "-12 " is read, "-12x" is not.
    if ((number.value == 0 && text.front() != u'0') || !SkipBlanks(text.substr(number.length)).empty())
        return false;
    value = number.value;
    return true;
}

// On failure the value stays as it was: "70000" is a whole number but fails for int16_t.
template <class Integer>
bool ReadInRange(std::u16string_view text, Integer& value)
{
    int64_t number = 0;
    if (!ReadWholeNumber(text, number) || !std::in_range<Integer>(number))
        return false;
    value = static_cast<Integer>(number);
    return true;
}

template <class Number>
Number ValueOrZero(std::u16string_view text, bool (*read)(std::u16string_view, Number&))
{
    Number value = 0;
    read(text, value);
    return value;
}

ScannedNumber<double> ScanDoubleOrInfinity(std::u16string_view text)
{
    const ScannedNumber<double> number = ScanDouble(text);
    if (number.length > 0)
        return number;
    const size_t sign = text.starts_with(u'-') || text.starts_with(u'+') ? 1 : 0;
    // The longer name has to come first: otherwise "infinity" would match as "inf" and leave
    // "inity" behind, which EstDouble refuses as a trailing rest.
    for (const std::u16string_view name : {u"infinity", u"inf"}) {
        if (StartsWithNoCase(text.substr(sign), name))
            return {text.starts_with(u'-') ? -HUGE_VAL : HUGE_VAL, sign + name.size()};
    }
    return {};
}

/// Takes the next run of digits, with its sign, off the front of `text`. Empty when there is none.
std::u16string_view TakeNumber(std::u16string_view& text)
{
    // Without a digit both iterators stand at the end, so the result and the remaining text are
    // empty. A sign counts only directly before the digits, and a decimal point ends the run.
    auto first = std::find_if(text.begin(), text.end(), CStaticTools::IsDigit);
    const auto last = std::find_if_not(first, text.end(), CStaticTools::IsDigit);
    if (first != last && first != text.begin() && (first[-1] == u'-' || first[-1] == u'+'))
        --first;
    text = {last, text.end()};
    return {first, last};
}

/// Maps doubles onto a line on which neighbours differ by one, and both zeros are one point.
uint64_t PlaceOnNumberLine(double value)
{
    // Bit patterns of negative numbers grow away from zero, so they are mirrored below the middle,
    // 2^63. -0.0 gives 0 - 2^63, which wraps to 2^63, the same place as +0.0; the negative number
    // closest to zero gives 2^63 - 1.
    constexpr uint64_t kSignBit = uint64_t{1} << 63;
    const auto bits = std::bit_cast<uint64_t>(value);
    return bits & kSignBit ? 0 - bits : bits | kSignBit;
}

}  // namespace

bool CStaticTools::EstLong(std::u16string_view text, int32_t& value)
{
    return ReadInRange(text, value);
}

bool CStaticTools::IsShort(std::u16string_view text, int16_t& value)
{
    return ReadInRange(text, value);
}

bool CStaticTools::EstDWORD(std::u16string_view text, uint32_t& value)
{
    constexpr int64_t kLargest = std::numeric_limits<uint32_t>::max();
    int64_t number = 0;
    if (!ReadWholeNumber(text, number))
        return false;
    // Numbers beyond the limit on either side become the largest value: "5000000000" gives
    // 4294967295. Negative ones within it wrap, so "-1" gives 4294967295 too, and "-2" gives
    // 4294967294.
    value = static_cast<uint32_t>(number > kLargest || number < -kLargest ? kLargest : number);
    return true;
}

bool CStaticTools::IsLongPtr(std::u16string_view text, int64_t& value)
{
    return ReadWholeNumber(text, value);
}

bool CStaticTools::IsDWORD64(std::u16string_view text, uint64_t& value)
{
    int64_t number = 0;
    if (!ReadWholeNumber(text, number))
        return false;
    // Negative numbers wrap: "-1" becomes 2^64 - 1.
    value = static_cast<uint64_t>(number);
    return true;
}

[[gnu::hot]] bool CStaticTools::EstDouble(std::u16string_view text, double& value, bool /*english*/)
{
    if (int64_t digits = 0; PlainDigits(text, digits)) {
        value = static_cast<double>(digits);
        return true;
    }
    text = {std::find_if_not(text.begin(), text.end(), IsSpace), text.end()};
    if (text.empty())
        return false;
    const ScannedNumber<double> number = ScanDoubleOrInfinity(text);
    // The value is written before the checks, so it can change although the result is false. A
    // scan that finds nothing gives 0 and fails, because the text does not begin with a zero; ".0"
    // and "+0" fail by the same test.
    value = number.value;
    if (value == 0 && !text.starts_with(u'0') && !text.starts_with(u"-0"))
        return false;
    return SkipBlanks(text.substr(number.length)).empty();
}

bool CStaticTools::IsDouble(std::u16string_view text, double& value, bool english)
{
    return EstDouble(text, value, english);
}

// Never reports failure: ToBool gives every text a value.
bool CStaticTools::IsBool(std::u16string_view text, bool& value)
{
    value = ToBool(text);
    return true;
}

bool CStaticTools::IsInterval(std::u16string_view text, double& low, double& high)
{
    // "from 5 to 10" gives 5 and 10. "about 5" gives 5 twice, since the empty second run fails.
    // Without digits low and high stay unchanged.
    if (!EstDouble(TakeNumber(text), low, false))
        return false;
    if (!EstDouble(TakeNumber(text), high, false))
        high = low;
    return true;
}

int32_t CStaticTools::ToLong(std::u16string_view text)
{
    return ValueOrZero(text, EstLong);
}

int16_t CStaticTools::ToShort(std::u16string_view text)
{
    return ValueOrZero(text, IsShort);
}

uint32_t CStaticTools::ToDWORD(std::u16string_view text)
{
    return ValueOrZero(text, EstDWORD);
}

uint64_t CStaticTools::ToDWORD64(std::u16string_view text)
{
    return ValueOrZero(text, IsDWORD64);
}

int64_t CStaticTools::ToLongPtr(std::u16string_view text)
{
    return ValueOrZero(text, IsLongPtr);
}

double CStaticTools::ToDouble(std::u16string_view text, bool english)
{
    double value = 0;
    return EstDouble(text, value, english) ? value : 0;
}

CString CStaticTools::ToString(int32_t value)
{
    return IntegerText(value);
}

CString CStaticTools::ToString(int64_t value)
{
    return IntegerText(value);
}

CString CStaticTools::ToString(double value, bool /*english*/)
{
    return DoubleText(value);
}

CString CStaticTools::FormatDoubleAsEnglish(std::u16string_view format, double value)
{
    return Formatted(format, value);
}

CString CStaticTools::ToStringForPrint(double value, bool /*english*/)
{
    using Limits = std::numeric_limits<double>;
    // Tries 15 and 16 digits and settles for 17, which tell any two doubles apart. 0.1 passes with
    // 15 and 1.0 / 3 with 16, while 0.1 + 0.2 needs 17. NaN equals nothing, so it also ends at 17.
    for (int digits = Limits::digits10; digits < Limits::max_digits10; ++digits) {
        if (CString text = DoubleText(value, digits); LeadingDouble(text) == value)
            return text;
    }
    return DoubleText(value, Limits::max_digits10);
}

CString CStaticTools::ToJSONNumber(double value)
{
    // Most numbers are whole, and below 10^15 "%.15g" holds all their digits, so they need not be read back.
    constexpr double kFirstWithExponent = 1e15;
    // Zero is left to the other path, as an integer would drop the sign of -0.0. NaN and the
    // infinities fail the comparison with the limit and end as null, since JSON has no form for
    // them.
    if (value != 0 && std::abs(value) < kFirstWithExponent && value == std::trunc(value))
        return IntegerText(TruncateTo<int64_t>(value));
    return std::isfinite(value) ? ToStringForPrint(value, true) : CString(u"null");
}

CString CStaticTools::DoubleToEnglish(const CString& text)
{
    double value = 0;
    return EstDouble(text, value, false) ? DoubleText(value) : text;
}

CString CStaticTools::DoubleToLocale(const CString& text, int32_t localeId, double* value)
{
    double number = 0;
    if (!EstDouble(text, number, true))
        return text;
    if (value)
        *value = number;
    if (localeId == 0)
        return DoubleText(number);

    // The digits stay as they were written and only the points are exchanged: with a decimal comma
    // "1.50" becomes "1,50".
    CString local = text;
    local.Replace(u'.', GetLocale(static_cast<LCID>(localeId)).decimalSeparator);
    return local;
}

std::optional<CString> CStaticTools::TypedNumberToEnglish(std::u16string_view text, int32_t localeId)
{
    constexpr char16_t kNoBreakSpace = u'\u00A0';
    constexpr char16_t kNarrowNoBreakSpace = u'\u202F';
    const LocaleInfo& locale = GetLocale(static_cast<LCID>(localeId));
    const char16_t decimal = locale.decimalSeparator;
    // The decimal mark takes precedence over grouping. "1.234" is therefore 1.234 where the point
    // is the decimal mark, but 1234 where the comma is and the point separates thousands.
    const auto isGroup = [&](char16_t unit) {
        return unit != decimal && (unit == locale.thousandsSeparator || unit == u' ' || unit == kNoBreakSpace ||
                                   unit == kNarrowNoBreakSpace);
    };
    // A comma or a point that is neither mark would otherwise be taken for a decimal point by the reader of numbers.
    const auto isMark = [&](char16_t unit) { return unit == u',' || unit == u'.' || unit == decimal || isGroup(unit); };

    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    const size_t point = text.find(decimal);
    const std::u16string_view whole = text.substr(0, point);
    const std::u16string_view fraction = point == std::u16string_view::npos ? u"" : text.substr(point + 1);
    // No mark may follow the decimal one: with a decimal comma "1,234,5" fails here.
    if (std::ranges::any_of(fraction, isMark))
        return std::nullopt;

    CString plain;
    // Only a whole part with marks is checked. One without is taken over as it is, letters
    // included, so the result still has to be read as a number.
    if (std::ranges::any_of(whole, isMark)) {
        size_t at = !whole.empty() && (whole[0] == u'-' || whole[0] == u'+') ? 1 : 0;
        plain = whole.substr(0, at);
        // One to three digits, then groups of a separator and three digits.
        for (size_t group = 0; at < whole.size() || group == 0; ++group) {
            // Each group after the first uses up one separator. "12 345" passes; "1 23", "1234
            // 567" and a separator with no digits after it do not.
            if (group > 0 && !isGroup(whole[at++]))
                return std::nullopt;
            const size_t digits = std::min(whole.find_first_not_of(u"0123456789", at), whole.size()) - at;
            if (digits == 0 || digits > 3 || (group > 0 && digits != 3))
                return std::nullopt;
            plain += whole.substr(at, digits);
            at += digits;
        }
    } else {
        plain = whole;
    }
    if (point != std::u16string_view::npos)
        plain += u'.' + CString(fraction);
    return plain;
}

bool CStaticTools::DoublesEqual(double left, double right)
{
    // Counted in neighbouring doubles, so the tolerance scales with the numbers: 0.1 + 0.2 and 0.3
    // are one step apart and equal, while 1e-300 and 0 are far apart.
    constexpr uint64_t kLargestDistance = 4;
    if (std::isnan(left) || std::isnan(right))
        return false;
    // The braces choose the overload that returns values; the one for two arguments would return
    // references to temporaries. The difference is unsigned, so the lower place must be the one
    // subtracted.
    const auto [low, high] = std::minmax({PlaceOnNumberLine(left), PlaceOnNumberLine(right)});
    return high - low <= kLargestDistance;
}

}  // namespace velto
