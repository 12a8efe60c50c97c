/*
 * Turns dates into text for display. Format moves the date by an offset, writes it as ISO 8601 or
 * by the user's locale patterns, and appends the offset on request; the other date formatters
 * prepare their input and end in it. FormatToPosixTimeString stands apart and describes a zone's
 * daylight saving rules.
 */
#include <cstdlib>

#include "foundation/static_tools.h"
#include "foundation/time_tools.h"
#include "platform/time_zone.h"

namespace velto {
namespace {

CString LocaleText(const SYSTEMTIME& fields, bool withDate, bool withTime, bool isLong)
{
    const LocaleInfo& locale = GetLocale(LOCALE_USER_DEFAULT);
    CString pattern;
    if (withDate)
        pattern = isLong ? locale.longDatePattern : locale.shortDatePattern;
    if (withDate && withTime)
        pattern += u' ';
    if (withTime)
        pattern += isLong ? locale.timePattern : locale.shortTimePattern;
    return FormatByLocalePattern(fields, pattern, locale);
}

CString OffsetText(int minutes)
{
    // The sign is written separately because -30 / 60 is 0 and would lose it; -30 gives -00:30.
    return Formatted(u"%s%02d:%02d", minutes < 0 ? u"-" : u"+", std::abs(minutes) / 60, std::abs(minutes) % 60);
}

// In a recurring Windows rule, wDay is the week of the month, with 5 for the last, just as in
// POSIX. The last Sunday of March at 02:00 becomes ,M3.5.0/02:00:00.
CString PosixRule(const SYSTEMTIME& start)
{
    return Formatted(u",M%hu.%hu.%hu/%.2hu:%.2hu:%.2hu", start.wMonth, start.wDay, start.wDayOfWeek, start.wHour,
                     start.wMinute, start.wSecond);
}

}  // namespace

CString CTimeTools::Format(const COleDateTime& date, int offset, DISPLAY_FORMAT flags)
{
    if (date.IsNull())
        return (flags & df_show_null) ? u"(null)" : u"";
    const COleDateTime moved = DateTimeUTCToLocal_offset(date, offset);
    SYSTEMTIME fields;
    // Catches dates that were invalid on entry as well as those that the move made invalid.
    if (!moved.GetAsSystemTime(fields))
        return (flags & df_show_error) ? u"(error)" : u"";

    const bool isHiddenToday = (flags & df_no_date_today) && GetDatePart(date) == GetDatePart(GetCurrentTimeLocal());
    const bool withDate = (flags & df_date) && !isHiddenToday;
    CString text = (flags & df_iso) ? CStaticTools::ToString(moved, true)
                                    : LocaleText(fields, withDate, flags & df_time, flags & df_long);

    // Seconds are dropped from the text: 5430 gives 90 minutes and shows as +01:30.
    const int minutes = offset / 60;
    if ((flags & df_utc_offset) || ((flags & df_iso) && minutes != 0))
        text += (flags & df_long) && withDate ? Formatted(u" (UTC %s)", OffsetText(minutes)) : OffsetText(minutes);
    return text;
}

CString CTimeTools::Format(const COleDateTime& date, DISPLAY_FORMAT flags)
{
    return Format(date, 0, flags);
}

CString CTimeTools::FormatUTCToDisplay(const COleDateTime& date, DISPLAY_FORMAT flags)
{
    // Null and invalid dates come through the conversion unchanged, so the flags for them still
    // apply.
    return Format(DateTimeUTCToDisplay(date), 0, flags);
}

CString CTimeTools::FormatToPosixTimeString(const TIME_DYNAMIC_ZONE_INFORMATION& zone)
{
    // Windows marks a zone without daylight saving time by the month 0.
    if (zone.TimeZoneKeyName.IsEmpty() || zone.DaylightDate.wMonth == 0)
        return {};
    return Formatted(u"%s%ld:%ld%s%ld:%ld", zone.TimeZoneKeyName, -(zone.Bias / 60), std::abs(zone.Bias % 60),
                     zone.DaylightName, -(zone.DaylightBias / 60), std::abs(zone.DaylightBias % 60)) +
           PosixRule(zone.DaylightDate) + PosixRule(zone.StandardDate);
}

}  // namespace velto
