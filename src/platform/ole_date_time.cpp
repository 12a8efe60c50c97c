/*
 * Converts between serial dates, calendar fields and Unix milliseconds, and does arithmetic on
 * dates. Split takes a date apart, rounding once, and Join builds one from a day and a time of
 * day. Below 0 the serial number does not rise steadily with time, so sums, differences and
 * comparisons go through ToLinear, and sums come back through FromLinear. A null or invalid date
 * can still hold a number that would split, so the status is checked first.
 */
#include "platform/ole_date_time.h"

#include <chrono>
#include <cmath>

#include "platform/time_zone.h"

namespace velto {
namespace {

constexpr int kFirstYear = 100;
constexpr int kLastYear = 9999;
constexpr int64_t kFirstDay = -657434;
constexpr int64_t kLastDay = 2958465;
constexpr int64_t kUnixEpochDay = 25569;

bool IsInRange(DATE date)
{
    // The lower limit is a day early because a negative date subtracts its fraction: -657434.75 is
    // 18:00 on the first day. A NaN fails both comparisons.
    return date > kFirstDay - 1 && date < kLastDay + 1;
}

/// A day number and the time of that day.
struct DayAndTime {
    int64_t day = 0;
    int64_t milliseconds = 0;
};

/// Rounds the time to a multiple of `step` milliseconds, which may carry into the next day.
bool Split(DATE date, int step, DayAndTime& parts)
{
    if (!IsInRange(date))
        return false;
    // Truncated, not floored: -1.25 is day -1 and a fraction of 0.25, thus 06:00.
    const double day = std::trunc(date);
    const int stepsPerDay = kMillisecondsPerDay / step;
    // `step` has to divide a day evenly. Rounding can give a full day: with a step of 1000,
    // 1.999999 becomes 86400 steps, which the next line turns into day 2 at 00:00.
    const int64_t milliseconds = std::llround(std::fabs(date - day) * stepsPerDay) * step;
    parts = {static_cast<int64_t>(day) + milliseconds / kMillisecondsPerDay, milliseconds % kMillisecondsPerDay};
    // With a step of 1000 the last half second of 9999 rounds into the year 10000 and is refused.
    return parts.day <= kLastDay;
}

DATE Join(DayAndTime parts)
{
    const double day = static_cast<double>(parts.day);
    const double fraction = static_cast<double>(parts.milliseconds) / kMillisecondsPerDay;
    return day < 0 ? day - fraction : day + fraction;
}

bool SplitIntoFields(DATE date, int step, SYSTEMTIME& fields)
{
    DayAndTime parts;
    if (!Split(date, step, parts))
        return false;
    const std::chrono::sys_days day{std::chrono::days(parts.day - kUnixEpochDay)};
    const std::chrono::year_month_day calendar(day);
    const int64_t seconds = parts.milliseconds / 1000;
    fields.wYear = static_cast<uint16_t>(static_cast<int>(calendar.year()));
    fields.wMonth = static_cast<uint16_t>(static_cast<unsigned>(calendar.month()));
    fields.wDay = static_cast<uint16_t>(static_cast<unsigned>(calendar.day()));
    fields.wDayOfWeek = static_cast<uint16_t>(std::chrono::weekday(day).c_encoding());
    fields.wHour = static_cast<uint16_t>(seconds / 3600);
    fields.wMinute = static_cast<uint16_t>(seconds / 60 % 60);
    fields.wSecond = static_cast<uint16_t>(seconds % 60);
    fields.wMilliseconds = static_cast<uint16_t>(parts.milliseconds % 1000);
    return true;
}

/// Days on a straight line, on which the fraction of a negative day counts backwards too.
double ToLinear(DATE date)
{
    const double day = std::trunc(date);
    // -1.25 becomes -0.75, a quarter after -1. Between -1 and 0 the day is 0, so -0.25 and 0.25
    // both become 0.25.
    return day + std::fabs(date - day);
}

DATE FromLinear(double days)
{
    if (days >= 0)
        return days;
    // -0.75 has the floor -1 and the fraction 0.25, which gives -1.25. For -1e-20 the fraction
    // rounds to 1 and the result is 0.
    const double day = std::floor(days);
    const DATE date = day - (days - day);
    // A fraction that rounds up to 1 would otherwise name the day before.
    return date <= day - 1 ? day + 1 : date;
}

/// The status of a result: null before invalid before valid.
int32_t WorseStatus(int32_t a, int32_t b)
{
    if (a == COleDateTime::null || b == COleDateTime::null)
        return COleDateTime::null;
    return a == COleDateTime::valid && b == COleDateTime::valid ? COleDateTime::valid : COleDateTime::invalid;
}

int FieldOf(const COleDateTime& date, uint16_t SYSTEMTIME::*field)
{
    SYSTEMTIME fields;
    // The whole date is split for one field, so the getters agree after a carry: 1.999999 has hour
    // 0 and the day of 2.0.
    return date.GetAsSystemTime(fields) ? fields.*field : COleDateTime::error;
}

}  // namespace

CTime CTime::GetCurrentTime()
{
    return UnixMillisecondsNow() / 1000;
}

bool VariantTimeToSystemTime(DATE date, SYSTEMTIME* fields)
{
    return SplitIntoFields(date, 1000, *fields);
}

bool SystemTimeToVariantTime(const SYSTEMTIME* fields, DATE* date)
{
    const COleDateTime joined(*fields);
    if (joined.IsValid())
        *date = joined.m_dt;
    return joined.IsValid();
}

COleDateTimeSpan COleDateTimeSpan::operator-() const
{
    COleDateTimeSpan negated = *this;
    negated.m_span = -m_span;
    return negated;
}

double COleDateTimeSpan::WholeUnits(int unitsPerDay) const
{
    // Half a second makes up for inexact fractions: 0.0416666 days is 3599.994 seconds, yet counts
    // as 1 hour. copysign does the same for negative spans.
    return std::trunc((m_span + std::copysign(0.5 / kSecondsPerDay, m_span)) * unitsPerDay);
}

COleDateTime::COleDateTime(const SYSTEMTIME& fields)
    : COleDateTime(fields.wYear, fields.wMonth, fields.wDay, fields.wHour, fields.wMinute, fields.wSecond)
{}

COleDateTime::COleDateTime(int year, int month, int day, int hour, int minute, int second)
{
    SetDateTime(year, month, day, hour, minute, second);
}

COleDateTime COleDateTime::GetCurrentTime()
{
    return LocalTimeOf(CTime::GetCurrentTime());
}

COleDateTime COleDateTime::FromUnixMilliseconds(int64_t milliseconds)
{
    DayAndTime parts{milliseconds / kMillisecondsPerDay + kUnixEpochDay, milliseconds % kMillisecondsPerDay};
    // Division truncates towards zero, so a time before 1970 can leave a negative rest: -1 becomes
    // day 25568 at 86399999 milliseconds.
    if (parts.milliseconds < 0)
        parts = {parts.day - 1, parts.milliseconds + kMillisecondsPerDay};
    return parts.day >= kFirstDay && parts.day <= kLastDay ? COleDateTime(Join(parts)) : Invalid();
}

bool COleDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second)
{
    const auto within = [](int value, int first, int last) { return value >= first && value <= last; };
    *this = Invalid();
    // Checked before the conversion, because chrono's month and day do not keep values beyond a
    // small unsigned range.
    if (!within(year, kFirstYear, kLastYear) || !within(month, 1, 12) || !within(day, 1, 31) || !within(hour, 0, 23) ||
        !within(minute, 0, 59) || !within(second, 0, 59))
        return false;
    const std::chrono::year_month_day calendar = std::chrono::year(year) / month / day;
    // Catches days that the month lacks, such as 30 February.
    if (!calendar.ok())
        return false;
    const int64_t days = std::chrono::sys_days(calendar).time_since_epoch().count();
    *this = COleDateTime(Join({days + kUnixEpochDay, ((hour * 60 + minute) * 60 + second) * int64_t{1000}}));
    return true;
}

bool COleDateTime::GetAsSystemTime(SYSTEMTIME& fields) const
{
    return IsValid() && VariantTimeToSystemTime(m_dt, &fields);
}

bool COleDateTime::GetAsPreciseSystemTime(SYSTEMTIME& fields) const
{
    return IsValid() && SplitIntoFields(m_dt, 1, fields);
}

bool COleDateTime::GetAsUnixMilliseconds(int64_t& milliseconds) const
{
    DayAndTime parts;
    if (!IsValid() || !Split(m_dt, 1, parts))
        return false;
    milliseconds = (parts.day - kUnixEpochDay) * kMillisecondsPerDay + parts.milliseconds;
    return true;
}

int COleDateTime::GetYear() const
{
    return FieldOf(*this, &SYSTEMTIME::wYear);
}

int COleDateTime::GetMonth() const
{
    return FieldOf(*this, &SYSTEMTIME::wMonth);
}

int COleDateTime::GetDay() const
{
    return FieldOf(*this, &SYSTEMTIME::wDay);
}

int COleDateTime::GetHour() const
{
    return FieldOf(*this, &SYSTEMTIME::wHour);
}

int COleDateTime::GetMinute() const
{
    return FieldOf(*this, &SYSTEMTIME::wMinute);
}

int COleDateTime::GetSecond() const
{
    return FieldOf(*this, &SYSTEMTIME::wSecond);
}

int COleDateTime::GetDayOfWeek() const
{
    const int fromSunday = FieldOf(*this, &SYSTEMTIME::wDayOfWeek);
    // Without the test, an error of -1 would come out as 0.
    return fromSunday == error ? error : fromSunday + 1;
}

int COleDateTime::GetDayOfYear() const
{
    SYSTEMTIME fields;
    if (!GetAsSystemTime(fields))
        return error;
    const COleDateTime day(fields.wYear, fields.wMonth, fields.wDay, 0, 0, 0);
    // Both are midnights and so whole numbers, whose plain difference is right even below 0: 1
    // February gives 31 + 1 = 32.
    return static_cast<int>(day.m_dt - COleDateTime(fields.wYear, 1, 1, 0, 0, 0).m_dt) + 1;
}

bool COleDateTime::ParseDateTime(std::u16string_view text, uint32_t flags, LCID locale)
{
    *this = Invalid();
    if (VarDateFromStr(text, locale, flags, &m_dt))
        m_status = valid;
    return IsValid();
}

COleDateTime COleDateTime::operator+(COleDateTimeSpan span) const
{
    const auto status = static_cast<DateTimeStatus>(WorseStatus(m_status, span.m_status));
    if (status != valid)
        return COleDateTime(0, status);
    // -1.25 plus 0.5 is -0.75 + 0.5 = -0.25 on the line, thus -1.75, 18:00 of the same day. Adding
    // to the serial number itself would give -0.75, a day later.
    const DATE sum = FromLinear(ToLinear(m_dt) + span.m_span);
    return COleDateTime(sum, IsInRange(sum) ? valid : invalid);
}

COleDateTimeSpan COleDateTime::operator-(const COleDateTime& other) const
{
    COleDateTimeSpan span;
    span.m_status = static_cast<COleDateTimeSpan::DateTimeSpanStatus>(WorseStatus(m_status, other.m_status));
    if (span.m_status == COleDateTimeSpan::valid)
        span.m_span = ToLinear(m_dt) - ToLinear(other.m_dt);
    return span;
}

bool COleDateTime::operator==(const COleDateTime& other) const
{
    // Two null dates are equal, and so are -0.25 and 0.25, which name the same time.
    return m_status == other.m_status && (!IsValid() || ToLinear(m_dt) == ToLinear(other.m_dt));
}

std::partial_ordering COleDateTime::operator<=>(const COleDateTime& other) const
{
    // Two null dates are equal by `==`, yet neither `<=` nor `>=` holds for them.
    if (!IsValid() || !other.IsValid())
        return std::partial_ordering::unordered;
    return ToLinear(m_dt) <=> ToLinear(other.m_dt);
}

}  // namespace velto
