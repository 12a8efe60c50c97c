// The patterns in which scripts have numbers and dates written.

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/locale.h"
#include "platform/ole_date_time.h"
#include "script/velto_language.h"

namespace velto {
namespace {

// A number pattern taken apart: the literal text around the placeholders and what the placeholders
// ask for. "$#,##0.0# kg" gives the prefix "$", the suffix " kg", one integer digit, grouping, two
// decimals and one required decimal.
struct NumberPattern {
    CString prefix;
    CString suffix;
    int integerDigits = 0;  ///< The zeros behind the last "#" of the integer part.
    bool isGrouped = false;
    int decimals = 0;
    int requiredDecimals = 0;
};

NumberPattern ReadNumberPattern(std::u16string_view text)
{
    // Cuts the front off `text`, so each step sees what the one before it left. A search that
    // finds nothing passes npos and takes the whole rest, so a pattern without placeholders is all
    // prefix.
    const auto takeUpTo = [&text](size_t end) {
        const std::u16string_view taken = text.substr(0, end);
        text.remove_prefix(taken.size());
        return taken;
    };
    NumberPattern pattern;
    pattern.prefix = takeUpTo(text.find_first_of(u"#0."));
    // A "#" starts the count of zeros again: "0,000" asks for four digits, "#,##0" for one and
    // "0#" for none.
    for (const char16_t unit : takeUpTo(text.find_first_not_of(u"#0,"))) {
        if (unit == u',')
            pattern.isGrouped = true;
        else
            pattern.integerDigits = unit == u'0' ? pattern.integerDigits + 1 : 0;
    }
    if (text.starts_with(u'.')) {
        // The search starts at 1 to step over the point itself. Commas among the decimals are
        // consumed but not counted.
        for (const char16_t unit : takeUpTo(text.find_first_not_of(u"#0,", 1))) {
            pattern.decimals += unit == u'0' || unit == u'#' ? 1 : 0;
            pattern.requiredDecimals += unit == u'0' ? 1 : 0;
        }
    }
    pattern.suffix = text;
    return pattern;
}

/// The decimals of a fraction. One that rounds to 1 is carried into `integer`.
CString DecimalDigits(double fraction, const NumberPattern& pattern, double& integer)
{
    // Without decimals the fraction is dropped unless it is 1 to one significant digit: 1.7 gives 1 and 1.96 gives 2.
    const CString rounded = Formatted(u"%.*f", std::max(pattern.decimals, 1), fraction);
    // The fraction is below 1, so a leading "1" can only come from rounding: 0.996 with two
    // decimals gives "1.00", which raises the integer and leaves "00".
    if (rounded.StartsWith(u"1"))
        ++integer;
    CString digits = rounded.Mid(2, pattern.decimals);
    // Trims all trailing zeros, then restores the required ones: with "0.0##", 0.5 goes from "500"
    // to "5", and 0 goes from "000" through nothing to "0".
    digits.TrimRight(u'0');
    return digits + CString(u'0', pattern.requiredDecimals - digits.GetLength());
}

/// The digits of the integer part, grouped when there is a separator. `padding` receives the zeros that go before them.
CString PreparerIntegerPart(double integer, int minimumDigits, const CString& separator, CString& padding)
{
    constexpr int kGroupSize = 3;
    CString digits = Formatted(u"%.0f", integer);
    // Measured before the separators go in, so that they don't count as digits. The count is
    // negative for a number longer than the minimum, which has to give no padding.
    padding = CString(u'0', minimumDigits - digits.GetLength());
    // Works from right to left, so an insertion doesn't shift the positions still to come: 1234567
    // becomes "1234,567" and then "1,234,567".
    for (int position = digits.GetLength() - kGroupSize; position > 0; position -= kGroupSize)
        digits.Insert(position, separator);
    return digits;
}

/// Of the keys that begin alike, the longer comes first.
constexpr std::pair<std::u16string_view, std::u16string_view> kDateKeys[] = {
    {u"dddd", u"%A"}, {u"ddd", u"%a"}, {u"dd", u"%d"}, {u"d", u"%#d"},   {u"MMMM", u"%B"},
    {u"MMM", u"%b"},  {u"MM", u"%m"},  {u"M", u"%#m"}, {u"yyyy", u"%Y"}, {u"yy", u"%y"},
    {u"HH", u"%H"},   {u"H", u"%#H"},  {u"hh", u"%I"}, {u"h", u"%#I"},   {u"mm", u"%M"},
    {u"m", u"%#M"},   {u"ss", u"%S"},  {u"s", u"%#S"}, {u"AMPM", u"%p"}, {u"ampm", u"%p"},
};

// Without a match, `position` and `output` stay as they were, so the caller can try the next key
// at the same place.
bool MatchFormatKey(std::u16string_view key, std::u16string_view replacement, const CString& pattern, int& position,
                    CString& output)
{
    if (!pattern.View().substr(position).starts_with(key))
        return false;
    output += replacement;
    position += CountOf(key);
    return true;
}

}  // namespace

CString CVeltoLanguage::TranslateFormatNumber(const CString& pattern, double value, const CString& decimalSeparator,
                                              const CString& thousandsSeparator)
{
    const NumberPattern form = ReadNumberPattern(pattern);
    const LocaleInfo& locale = GetLocale(GetLanguageID());
    const CString point = decimalSeparator.IsEmpty() ? CString(locale.decimalSeparator) : decimalSeparator;
    const CString grouping = thousandsSeparator.IsEmpty() ? CString(locale.thousandsSeparator) : thousandsSeparator;

    double integer = 0;
    const double fraction = std::modf(std::abs(value), &integer);
    // Must run before the integer part is written, since rounding can raise `integer`: 9.996 with
    // "0.00" becomes "10.00". The 0 replaces the fraction of a NaN, which has no digits to cut
    // out.
    const CString decimals = DecimalDigits(std::isfinite(value) ? fraction : 0, form, integer);
    CString padding;
    const CString digits =
        PreparerIntegerPart(integer, form.integerDigits, form.isGrouped ? grouping : CString(), padding);

    CString text = form.prefix;
    // Looks at the rounded digits, so -0.001 with "0.00" gives "0.00" without a minus sign.
    if (value < 0 && (integer != 0 || decimals.SpanIncluding(u"0") != decimals))
        text += u'-';
    // A zero integer part is left out when the pattern requires no integer digit and decimals
    // remain: with "#.##", 0.5 gives ".5", but 0 gives "0".
    if (integer != 0 || form.integerDigits > 0 || decimals.IsEmpty())
        text += padding + digits;
    if (!decimals.IsEmpty())
        text += point + decimals;
    return text + form.suffix;
}

// Expects one origin for each unit of the pattern, and the length of a text formatted with that
// same pattern, so that prefix and suffix fit. What lies between them counts as the author's.
TextOrigins CVeltoLanguage::FormattedNumberOrigins(const CString& pattern, const TextOrigins& patternOrigins,
                                                   int formattedLength)
{
    if (patternOrigins.empty())
        return {};
    const NumberPattern form = ReadNumberPattern(pattern);
    const int prefix = form.prefix.GetLength();
    const int suffix = form.suffix.GetLength();
    TextOrigins origins(static_cast<size_t>(formattedLength), TextOrigin::Author);
    std::copy_n(patternOrigins.begin(), prefix, origins.begin());
    std::copy_n(patternOrigins.end() - suffix, suffix, origins.end() - suffix);
    DropAuthorOnly(origins);
    return origins;
}

CString CVeltoLanguage::TranslateFormatDate(const CString& pattern)
{
    CString format;
    for (int position = 0; position < pattern.GetLength();) {
        const auto matches = [&](const auto& key) {
            return MatchFormatKey(key.first, key.second, pattern, position, format);
        };
        // The search stops at the first matching key, so each round takes one key or copies one
        // unit: "d/M/yyyy" gives "%#d/%#m/%Y".
        if (std::ranges::none_of(kDateKeys, matches))
            format += pattern[position++];
    }
    return format;
}

CString CVeltoLanguage::TranslateFormatDate(const CString& pattern, double date)
{
    return COleDateTime(date).Format(TranslateFormatDate(pattern), GetLanguageID());
}

}  // namespace velto
