/*
 * Converts dates between local time, UTC and the numbered zones, and also splits, joins, rounds
 * and repacks them. The conversions rest on a few helpers that take the server shift as an
 * argument: the `_system` forms pass 0, the `_server` forms the current shift, and the plain forms
 * choose by IsServerTime. Failures pass through Unconverted, which applies the rule for null dates
 * and for `keep`. Arithmetic on zones is done in Unix seconds or milliseconds, while the part
 * functions work directly on the OLE day number.
 */
#include <cmath>
#include <exception>

#include "foundation/time_tools.h"
#include "foundation/zone_rules.h"
#include "platform/exception.h"
#include "platform/numbers.h"
#include "platform/time_zone.h"

namespace velto {
namespace {

constexpr int kSecondsPerHour = 3600;

/// What a conversion answers for a date that it cannot convert.
COleDateTime Unconverted(const COleDateTime& date, bool keep)
{
    // Tested first, so that a null date stays null whatever `keep` says.
    if (date.IsNull())
        return CTimeTools::m_odtNull;
    return keep ? date : CTimeTools::m_odtInvalid;
}

// A readable date can still lead to an invalid result; the answer then falls back on the input as
// if it had not been readable.
COleDateTime ConvertedOr(const COleDateTime& result, const COleDateTime& date, bool keep)
{
    return result.IsValid() ? result : Unconverted(date, keep);
}

COleDateTime Moved(const COleDateTime& date, double seconds)
{
    // OLE dates count days, so 5400 seconds become a span of 0.0625.
    return date + COleDateTimeSpan(seconds / kSecondsPerDay);
}

COleDateTime FromUnixSeconds(int64_t seconds)
{
    return COleDateTime::FromUnixMilliseconds(seconds * 1000);
}

COleDateTime LocalToUtc(const COleDateTime& date, int shift, bool keep)
{
    const std::optional<int64_t> local = SystemSecondsOf(date);
    if (!local)
        return Unconverted(date, keep);
    // The offset is looked up for the local time as given, before the shift comes off. With an
    // offset of 7200 and a shift of 5, 12:00:00 becomes 09:59:55.
    return ConvertedOr(FromUnixSeconds(*local - UtcOffsetAtLocalTime(*local) - shift), date, keep);
}

COleDateTime UtcToLocal(const COleDateTime& date, int shift, bool keep)
{
    const std::optional<int64_t> utc = SystemSecondsOf(date);
    // The inverse of LocalToUtc, so the shift goes back on before the zone is applied: 09:59:55
    // plus 5 is 10:00:00, which is 12:00:00 local.
    return utc ? ConvertedOr(LocalTimeOf(*utc + shift), date, keep) : Unconverted(date, keep);
}

COleDateTime ZoneToUtc(const COleDateTime& date, int zone, int shift, bool keep)
{
    if (zone == CTimeTools::local_tz)
        return LocalToUtc(date, shift, keep);
    const std::optional<ZoneRules> rules = ZoneRules::Find(zone);
    int64_t local = 0;
    if (!rules || !date.GetAsUnixMilliseconds(local))
        return Unconverted(date, keep);
    // There is no value for a local time that is skipped or occurs twice. Such a time gives the
    // invalid date even when `keep` is set.
    const std::optional<int64_t> utc = rules->ToUtc(local);
    return utc ? COleDateTime::FromUnixMilliseconds(*utc - shift * int64_t{1000}) : CTimeTools::m_odtInvalid;
}

COleDateTime UtcToZone(const COleDateTime& date, int zone, int shift, bool keep)
{
    if (zone == CTimeTools::local_tz)
        return UtcToLocal(date, shift, keep);
    const std::optional<ZoneRules> rules = ZoneRules::Find(zone);
    int64_t utc = 0;
    if (!rules || !date.GetAsUnixMilliseconds(utc))
        return Unconverted(date, keep);
    // All terms are milliseconds: 10:00:00 with an offset of 3,600,000 and a shift of 5 seconds
    // gives 11:00:05.
    return COleDateTime::FromUnixMilliseconds(utc + rules->OffsetAt(utc) + shift * int64_t{1000});
}

int OffsetMinutesAt(const COleDateTime& localTime)
{
    const std::optional<int64_t> local = SystemSecondsOf(localTime);
    // Rounds to the nearest minute, as the ranges count in minutes: 1172 seconds are 19.53 minutes
    // and give 20. An unreadable date counts as 0.
    return local ? TruncateTo(std::round(UtcOffsetAtLocalTime(*local) / 60.0)) : 0;
}

}  // namespace

COleDateTime CTimeTools::DateTimeLocalToUTC(const COleDateTime& date, bool keep)
{
    return IsServerTime() ? DateTimeLocalToUTC_server(date, keep) : DateTimeLocalToUTC_system(date, keep);
}

COleDateTime CTimeTools::DateTimeLocalToUTC_system(const COleDateTime& date, bool keep)
{
    return LocalToUtc(date, 0, keep);
}

COleDateTime CTimeTools::DateTimeLocalToUTC_server(const COleDateTime& date, bool keep)
{
    return LocalToUtc(date, GetUTCShift_sec(), keep);
}

COleDateTime CTimeTools::DateTimeUTCToLocal(const COleDateTime& date, bool keep)
{
    return IsServerTime() ? DateTimeUTCToLocal_server(date, keep) : DateTimeUTCToLocal_system(date, keep);
}

COleDateTime CTimeTools::DateTimeUTCToLocal_system(const COleDateTime& date, bool keep)
{
    return UtcToLocal(date, 0, keep);
}

COleDateTime CTimeTools::DateTimeUTCToLocal_server(const COleDateTime& date, bool keep)
{
    return UtcToLocal(date, GetUTCShift_sec(), keep);
}

COleDateTime CTimeTools::DateTimeUTCToDisplay(const COleDateTime& date)
{
    // With `keep` set, a valid date that cannot be converted is shown unchanged instead of turning
    // invalid.
    return date.IsValid() ? DateTimeUTCToLocal(date, true) : date;
}

COleDateTime CTimeTools::DateTimeDisplayToUTC(const COleDateTime& date)
{
    return date.IsValid() ? DateTimeLocalToUTC(date, true) : date;
}

COleDateTime CTimeTools::DateTimeLocalToUTC_offset(const COleDateTime& date, int offset, bool keep)
{
    // Negated as a double, because the lowest int has no positive counterpart in int.
    return ConvertedOr(Moved(date, -static_cast<double>(offset)), date, keep);
}

COleDateTime CTimeTools::DateTimeUTCToLocal_offset(const COleDateTime& date, int offset, bool keep)
{
    return ConvertedOr(Moved(date, offset), date, keep);
}

COleDateTime CTimeTools::DateTimeFromTzToUTC(const COleDateTime& date, int zone, bool keep)
{
    // The zone rules throw for years outside their range. The plain form turns that into the usual
    // answer, while the `_system` and `_server` forms let it through.
    try {
        return ZoneToUtc(date, zone, IsServerTime() ? GetUTCShift_sec() : 0, keep);
    } catch (const std::exception&) {
        return Unconverted(date, keep);
    }
}

COleDateTime CTimeTools::DateTimeFromTzToUTC_system(const COleDateTime& date, int zone, bool keep)
{
    return ZoneToUtc(date, zone, 0, keep);
}

COleDateTime CTimeTools::DateTimeFromTzToUTC_server(const COleDateTime& date, int zone, bool keep)
{
    return ZoneToUtc(date, zone, GetUTCShift_sec(), keep);
}

COleDateTime CTimeTools::DateTimeFromUTCToTz(const COleDateTime& date, int zone, bool keep)
{
    try {
        return UtcToZone(date, zone, IsServerTime() ? GetUTCShift_sec() : 0, keep);
    } catch (const std::exception&) {
        return Unconverted(date, keep);
    }
}

COleDateTime CTimeTools::DateTimeFromUTCToTz_system(const COleDateTime& date, int zone, bool keep)
{
    return UtcToZone(date, zone, 0, keep);
}

COleDateTime CTimeTools::DateTimeFromUTCToTz_server(const COleDateTime& date, int zone, bool keep)
{
    return UtcToZone(date, zone, GetUTCShift_sec(), keep);
}

COleDateTime CTimeTools::DateTimeFromTzToTz(const COleDateTime& date, int from, int to, bool keep)
{
    // Returns before any check, so an invalid date or an unknown zone number passes through here
    // too.
    if (from == to)
        return date;
    try {
        // Neither step may keep its input: a date that one zone cannot convert must not pass as a time of the other.
        const COleDateTime utc = DateTimeFromTzToUTC_system(date, from, false);
        return ConvertedOr(DateTimeFromUTCToTz_system(utc, to, false), date, keep);
    } catch (const std::exception&) {
        return Unconverted(date, keep);
    }
}

COleDateTime CTimeTools::CombineDateTimeParts(const COleDateTime& date, const COleDateTime& time)
{
    // Before 30 December 1899 the day number is negative, but its fraction still counts forward
    // from midnight. Day -2 at 06:00 is therefore -2.25; adding 0.25 to -2 would give -1.75, which
    // is 18:00 a day later.
    const double magnitude = std::fabs(GetDatePart(date).m_dt) + GetTimePart(time).m_dt;
    return COleDateTime(date.m_dt < 0 ? -magnitude : magnitude);
}

COleDateTime CTimeTools::GetDatePart(const COleDateTime& date)
{
    // Cuts towards zero because of that encoding: -2.25 belongs to day -2, where rounding down
    // would give -3.
    return COleDateTime(std::trunc(date.m_dt));
}

COleDateTime CTimeTools::GetTimePart(const COleDateTime& date)
{
    return COleDateTime(std::fabs(date.m_dt - std::trunc(date.m_dt)));
}

void CTimeTools::GetUTCOffsetRanges(const COleDateTime& from, const COleDateTime& to,
                                    std::vector<TIME_OFFSET_RANGE>& ranges)
{
    TIME_OFFSET_RANGE range{from, to, OffsetMinutesAt(from)};
    int64_t first = 0;
    int64_t last = 0;
    // Stays 0 when either end cannot be read, which leaves one range over the whole span. A last
    // part of less than an hour is not probed.
    const int hours = from.GetAsUnixMilliseconds(first) && to.GetAsUnixMilliseconds(last)
                          ? TruncateTo((to - from).GetTotalHours())
                          : 0;
    // The 64-bit counter keeps the product below from overflowing, which in int would happen from
    // 597 hours on.
    for (int64_t hour = 1; hour <= hours; ++hour) {
        const COleDateTime point = COleDateTime::FromUnixMilliseconds(first + hour * kSecondsPerHour * 1000);
        const int offset = OffsetMinutesAt(point);
        if (offset != range.offset) {
            // Closes the open range at the probe that first shows the new offset, so borders lie
            // whole hours after `from`, not at the exact moment of the change.
            ranges.push_back({range.start, point, range.offset});
            range = {point, to, offset};
        }
    }
    ranges.push_back(range);
}

COleDateTime CTimeTools::RoundCOleDateTime(const COleDateTime& date, RoundColeDateTimePrecision precision)
{
    int64_t unit = 1;
    switch (precision) {
    case RoundColeDateTimePrecision::Day: unit = kMillisecondsPerDay; break;
    case RoundColeDateTimePrecision::Hour: unit = kSecondsPerHour * 1000; break;
    case RoundColeDateTimePrecision::Minute: unit = 60 * 1000; break;
    case RoundColeDateTimePrecision::Second: unit = 1000; break;
    }
    int64_t milliseconds = 0;
    if (!date.GetAsUnixMilliseconds(milliseconds))
        return date;
    // Before 1970 the count is negative and so is its remainder; adding the unit makes the excess
    // count from the unit below. For -300 and a unit of 1000 it is 700, which rounds up to 0.
    const int64_t excess = (milliseconds % unit + unit) % unit;
    return COleDateTime::FromUnixMilliseconds(milliseconds - excess + (excess * 2 >= unit ? unit : 0));
}

double CTimeTools::RoundCOleDateTimeRounder(double value, int decimals)
{
    constexpr int kMaxDecimals = 4;
    constexpr double kFactors[] = {1e-4, 1e-3, 1e-2, 1e-1, 1, 1e1, 1e2, 1e3, 1e4};
    // Must come before the lookup, as it keeps the index within 0 to 8.
    if (decimals < -kMaxDecimals || decimals > kMaxDecimals)
        ThrowInvalidArgument();
    const double factor = kFactors[decimals + kMaxDecimals];
    // Halves go up, also below zero: with 0 decimals, 2.5 gives 3 and -2.5 gives -2. With -2
    // decimals, 1234 becomes 12.34, then 12, then 1200.
    return std::floor(value * factor + 0.5) / factor;
}

bool CTimeTools::SystemTimeToVariantTimeWithMilliseconds(SYSTEMTIME fields, double* date)
{
    int64_t milliseconds = 0;
    // On this path the output is not written.
    if (!COleDateTime(fields).GetAsUnixMilliseconds(milliseconds))
        return false;
    const COleDateTime joined = COleDateTime::FromUnixMilliseconds(milliseconds + fields.wMilliseconds);
    *date = joined.m_dt;
    return joined.IsValid();
}

bool CTimeTools::VariantTimeToSystemTimeWithMilliseconds(double date, SYSTEMTIME* fields)
{
    return COleDateTime(date).GetAsPreciseSystemTime(*fields);
}

TIMESTAMP_STRUCT CTimeTools::SystemTimeToTimeStamp(const SYSTEMTIME& fields)
{
    // ODBC counts the fraction in billionths of a second, so 250 milliseconds become 250,000,000.
    return {.year = static_cast<int16_t>(fields.wYear),
            .month = fields.wMonth,
            .day = fields.wDay,
            .hour = fields.wHour,
            .minute = fields.wMinute,
            .second = fields.wSecond,
            .fraction = fields.wMilliseconds * 1'000'000u};
}

SYSTEMTIME CTimeTools::TimeStampToSystemTime(const TIMESTAMP_STRUCT& stamp)
{
    // Anything finer than a millisecond is cut off: a fraction of 1,999,999 gives 1.
    return {.wYear = static_cast<uint16_t>(stamp.year),
            .wMonth = stamp.month,
            .wDayOfWeek = 0,
            .wDay = stamp.day,
            .wHour = stamp.hour,
            .wMinute = stamp.minute,
            .wSecond = stamp.second,
            .wMilliseconds = static_cast<uint16_t>(stamp.fraction / 1'000'000)};
}

COleDateTime CTimeTools::InitializeDateTimeStatus(COleDateTime::DateTimeStatus status)
{
    return COleDateTime(0, status);
}

}  // namespace velto
