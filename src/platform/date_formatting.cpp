/*
 * Turns dates into text in two ways: by a locale's own pattern of repeated letters, such as
 * "dd.MM.yyyy", and by a format of "%" conversions. Both start from a date split into its calendar
 * fields and draw names and patterns from the locale. The conversions for a whole date or time
 * hand the locale's pattern to FormatByLocalePattern, so both ways share the same field writer. A
 * null date gives an empty text, and one that cannot be split gives a fixed message.
 */
#include <algorithm>

#include "platform/ole_date_time.h"

namespace velto {
namespace {

constexpr std::u16string_view kInvalidDateText = u"Invalid DateTime";

// The width is a minimum and cuts nothing off: 7 in two digits gives "07", while 2024 in two
// digits stays "2024".
void AppendNumber(CString& text, int value, int digits)
{
    text.AppendFormat(u"%0*d", digits, value);
}

// Maps 0 to 23 onto a clock of 12 hours without a zero: 0 gives 11 % 12 + 1 = 12, 12 gives 23 % 12
// + 1 = 12, and 13 gives 24 % 12 + 1 = 1.
int ClockHour(const SYSTEMTIME& fields)
{
    return (fields.wHour + 11) % 12 + 1;
}

const CString& HalfOfDay(const SYSTEMTIME& fields, const LocaleInfo& locale)
{
    return fields.wHour < 12 ? locale.am : locale.pm;
}

/// Writes a run of `count` equal letters of a locale's pattern.
void AppendPatternField(CString& text, char16_t letter, int count, const SYSTEMTIME& fields, const LocaleInfo& locale)
{
    // Longer runs of a number's letter write no more than two digits, so "HHH" reads like "HH".
    // For days and months, three letters mean the short name and four or more the full one.
    const int digits = std::min(count, 2);
    switch (letter) {
    case u'd':
        if (count <= 2)
            return AppendNumber(text, fields.wDay, digits);
        return text.Append((count == 3 ? locale.shortDayNames : locale.dayNames).at(fields.wDayOfWeek));
    case u'M':
        if (count <= 2)
            return AppendNumber(text, fields.wMonth, digits);
        return text.Append((count == 3 ? locale.shortMonthNames : locale.monthNamesInDate).at(fields.wMonth - 1));
    // For 2005, "y" gives 5, "yy" gives 05, and three or more letters give 2005.
    case u'y': return count <= 2 ? AppendNumber(text, fields.wYear % 100, digits) : AppendNumber(text, fields.wYear, 4);
    case u'H': return AppendNumber(text, fields.wHour, digits);
    case u'h': return AppendNumber(text, ClockHour(fields), digits);
    case u'm': return AppendNumber(text, fields.wMinute, digits);
    case u's': return AppendNumber(text, fields.wSecond, digits);
    case u't': return text.Append(HalfOfDay(fields, locale));
    // Separators such as a dot, a slash or a blank arrive here too and are copied as often as they
    // stood.
    default: return text.Append(CString(letter, count));
    }
}

/// The text of "%" and a letter; false for a letter that means nothing.
bool AppendConversion(CString& text, char16_t letter, bool padded, const SYSTEMTIME& fields, const LocaleInfo& locale)
{
    // With "#" the width drops to 1, so March is "3" instead of "03".
    const auto number = [&](int value, int digits) { AppendNumber(text, value, padded ? digits : 1); };
    const auto pattern = [&](const CString& of) { text += FormatByLocalePattern(fields, of, locale); };
    // The "#" has a second meaning for "%c" and "%x": it selects the long date pattern. It changes
    // nothing for "%X".
    const CString& datePattern = padded ? locale.shortDatePattern : locale.longDatePattern;
    switch (letter) {
    case u'Y': number(fields.wYear, 4); break;
    case u'y': number(fields.wYear % 100, 2); break;
    case u'm': number(fields.wMonth, 2); break;
    case u'd': number(fields.wDay, 2); break;
    // The fields hold no day of the year, so a date is built from them to work it out: 1 February
    // gives "032".
    case u'j': number(COleDateTime(fields).GetDayOfYear(), 3); break;
    case u'w': number(fields.wDayOfWeek, 1); break;
    case u'H': number(fields.wHour, 2); break;
    case u'I': number(ClockHour(fields), 2); break;
    case u'M': number(fields.wMinute, 2); break;
    case u'S': number(fields.wSecond, 2); break;
    case u'A': text += locale.dayNames[fields.wDayOfWeek]; break;
    case u'a': text += locale.shortDayNames[fields.wDayOfWeek]; break;
    case u'B': text += locale.monthNames[fields.wMonth - 1]; break;
    case u'b': text += locale.shortMonthNames[fields.wMonth - 1]; break;
    case u'p': text += HalfOfDay(fields, locale); break;
    case u'c': pattern(datePattern + u' ' + locale.timePattern); break;
    case u'x': pattern(datePattern); break;
    case u'X': pattern(locale.timePattern); break;
    case u'%': text += u'%'; break;
    default: return false;
    }
    return true;
}

}  // namespace

CString FormatByLocalePattern(const SYSTEMTIME& fields, std::u16string_view pattern, const LocaleInfo& locale)
{
    CString text;
    bool quoted = false;
    for (size_t at = 0; at < pattern.size();) {
        const char16_t unit = pattern[at];
        // A run that reaches the end of the pattern finds no other character, and the limit turns
        // that into the pattern's size.
        const size_t runEnd = std::min(pattern.find_first_not_of(unit, at), pattern.size());
        const int count = static_cast<int>(runEnd - at);
        if (unit == u'\'') {
            // Each pair of quotes writes one quote, and an odd one left over opens or closes
            // quoted text. At nine, "h 'o''clock'" gives "9 o'clock": the first quote opens, the
            // pair writes a quote and the last closes.
            text += CString(unit, count / 2);
            quoted ^= count % 2 != 0;
        } else if (quoted) {
            text += CString(unit, count);
        } else {
            AppendPatternField(text, unit, count, fields, locale);
        }
        at = runEnd;
    }
    return text;
}

bool VarBstrFromDate(DATE date, LCID locale, uint32_t flags, CString* text)
{
    SYSTEMTIME fields;
    if (!VariantTimeToSystemTime(date, &fields))
        return false;
    // 30 December 1899 is serial number 0, so a date there is taken for a time of day alone: 0.5
    // gives only noon, without a date. The flags come before this rule, and the date flag before
    // the time flag.
    const bool isDayZero = fields.wYear == 1899 && fields.wMonth == 12 && fields.wDay == 30;
    const bool isMidnight = fields.wHour == 0 && fields.wMinute == 0 && fields.wSecond == 0;

    const LocaleInfo& info = GetLocale(locale);
    CString pattern;
    if (flags & VAR_DATEVALUEONLY)
        pattern = info.shortDatePattern;
    else if ((flags & VAR_TIMEVALUEONLY) || isDayZero)
        pattern = info.timePattern;
    else
        pattern = isMidnight ? info.shortDatePattern : info.shortDatePattern + u' ' + info.timePattern;
    *text = FormatByLocalePattern(fields, pattern, info);
    return true;
}

CString COleDateTime::Format(uint32_t flags, LCID locale) const
{
    CString text;
    // A null date skips the conversion and returns the text still empty.
    if (!IsNull() && !(IsValid() && VarBstrFromDate(m_dt, locale, flags, &text)))
        return kInvalidDateText;
    return text;
}

CString COleDateTime::Format(std::u16string_view pattern, LCID locale) const
{
    if (IsNull())
        return {};
    SYSTEMTIME fields;
    if (!GetAsSystemTime(fields))
        return kInvalidDateText;

    const LocaleInfo& info = GetLocale(locale);
    CString text;
    for (size_t at = 0; at < pattern.size(); ++at) {
        // "%#" puts the letter two places after the percent sign instead of one.
        const bool padded = !pattern.substr(at).starts_with(u"%#");
        const size_t letter = at + (padded ? 1 : 2);
        // If no known letter follows, only the percent sign is copied and the loop goes on with
        // the next character. So "%q" and a "%" at the very end come out unchanged.
        if (pattern[at] == u'%' && letter < pattern.size() &&
            AppendConversion(text, pattern[letter], padded, fields, info))
            at = letter;
        else
            text += pattern[at];
    }
    return text;
}

}  // namespace velto
