#pragma once

#include <compare>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "platform/locale.h"
#include "platform/string.h"

namespace velto {

/// A date serial number: days since 1899-12-30, with the time of day as the fraction. Before that day the fraction
/// still runs forwards: -1.25 is 1899-12-29 06:00.
using DATE = double;

inline constexpr int kSecondsPerDay = 86400;
inline constexpr int kMillisecondsPerDay = kSecondsPerDay * 1000;

/// A date and time as calendar fields.
struct SYSTEMTIME {
    uint16_t wYear = 0;
    uint16_t wMonth = 0;
    uint16_t wDayOfWeek = 0;  ///< 0 is Sunday.
    uint16_t wDay = 0;
    uint16_t wHour = 0;
    uint16_t wMinute = 0;
    uint16_t wSecond = 0;
    uint16_t wMilliseconds = 0;

    bool operator==(const SYSTEMTIME&) const = default;
};

/// A date and time as a database holds it.
struct TIMESTAMP_STRUCT {
    int16_t year = 0;
    uint16_t month = 0;
    uint16_t day = 0;
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    uint32_t fraction = 0;  ///< Nanoseconds.

    bool operator==(const TIMESTAMP_STRUCT&) const = default;
};

/// An instant: seconds since 1970-01-01 UTC.
class CTime {
public:
    constexpr CTime(int64_t seconds = 0) : m_seconds(seconds) {}
    static CTime GetCurrentTime();
    constexpr int64_t GetTime() const { return m_seconds; }
    auto operator<=>(const CTime&) const = default;

private:
    int64_t m_seconds;
};

/// Flags of the conversions between dates and texts; 0 takes both parts.
inline constexpr uint32_t VAR_TIMEVALUEONLY = 1;
inline constexpr uint32_t VAR_DATEVALUEONLY = 2;

/// Splits a date, rounded to the second. False outside the years 100 to 9999.
bool VariantTimeToSystemTime(DATE date, SYSTEMTIME* fields);

/// Joins the fields, without the milliseconds. False when they name no time of the years 100 to 9999.
bool SystemTimeToVariantTime(const SYSTEMTIME* fields, DATE* date);

/// Reads a date, a time or both as people write them in that locale: numbers in the locale's order (another order
/// when that one is impossible), ISO order, month names, AM and PM. A missing year is the current one and a two-digit
/// year lies in 1950 to 2049. A flag drops the other part. `date` is written only on success.
bool VarDateFromStr(std::u16string_view text, LCID locale, uint32_t flags, DATE* date);

/// The locale's short date and its time with seconds, which VarDateFromStr reads back. Without a flag, midnight is
/// left out, and so is the day 1899-12-30. False outside the years 100 to 9999.
bool VarBstrFromDate(DATE date, LCID locale, uint32_t flags, CString* text);

/// Writes the fields by one of the patterns of LocaleInfo.
CString FormatByLocalePattern(const SYSTEMTIME& fields, std::u16string_view pattern, const LocaleInfo& locale);

/// A length of time, in days.
class COleDateTimeSpan {
public:
    enum DateTimeSpanStatus : int32_t { valid = 0, invalid = 1, null = 2 };

    constexpr COleDateTimeSpan() = default;
    constexpr explicit COleDateTimeSpan(double days) : m_span(days) {}
    constexpr COleDateTimeSpan(int32_t days, int hours, int minutes, int seconds)
        : m_span(days + hours / 24.0 + minutes / 1440.0 + seconds / double{kSecondsPerDay})
    {}

    DateTimeSpanStatus GetStatus() const { return m_status; }
    void SetStatus(DateTimeSpanStatus status) { m_status = status; }

    /// Whole units, truncated after half a second has been added away from zero.
    double GetTotalDays() const { return WholeUnits(1); }
    double GetTotalHours() const { return WholeUnits(24); }
    double GetTotalMinutes() const { return WholeUnits(1440); }
    double GetTotalSeconds() const { return WholeUnits(kSecondsPerDay); }

    COleDateTimeSpan operator-() const;

    double m_span = 0;
    DateTimeSpanStatus m_status = valid;

private:
    double WholeUnits(int unitsPerDay) const;
};

/// A date and time of the years 100 to 9999, in no particular zone, or an invalid or a null date.
/// The default value is the valid date 0.
class COleDateTime {
public:
    /// The numbers are stored in archives.
    enum DateTimeStatus : int32_t { valid = 0, invalid = 1, null = 2 };

    /// What the field getters answer for a date that is not valid or cannot be split.
    static constexpr int error = -1;

    constexpr COleDateTime() = default;
    constexpr explicit COleDateTime(DATE date, DateTimeStatus status = valid) : m_dt(date), m_status(status) {}
    /// Invalid when the fields name no date. Milliseconds are dropped.
    explicit COleDateTime(const SYSTEMTIME& fields);
    COleDateTime(int year, int month, int day, int hour, int minute, int second);

    static constexpr COleDateTime Null() { return COleDateTime(0, null); }
    static constexpr COleDateTime Invalid() { return COleDateTime(0, invalid); }
    /// The machine's local time, in whole seconds.
    static COleDateTime GetCurrentTime();
    /// The date that lies so long after 1970-01-01 00:00; invalid outside the years 100 to 9999.
    static COleDateTime FromUnixMilliseconds(int64_t milliseconds);

    DateTimeStatus GetStatus() const { return m_status; }
    void SetStatus(DateTimeStatus status) { m_status = status; }
    bool IsValid() const { return m_status == valid; }
    bool IsNull() const { return m_status == null; }

    /// Each answers whether the date is valid afterwards. SetTime sets the day to 1899-12-30.
    bool SetDateTime(int year, int month, int day, int hour, int minute, int second);
    bool SetDate(int year, int month, int day) { return SetDateTime(year, month, day, 0, 0, 0); }
    bool SetTime(int hour, int minute, int second) { return SetDateTime(1899, 12, 30, hour, minute, second); }

    /// These split the date rounded to the second.
    bool GetAsSystemTime(SYSTEMTIME& fields) const;
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const;  ///< 1 is Sunday.
    int GetDayOfYear() const;  ///< 1 is the first of January.

    /// These round once, to the millisecond, and are false where GetAsSystemTime is.
    bool GetAsPreciseSystemTime(SYSTEMTIME& fields) const;
    bool GetAsUnixMilliseconds(int64_t& milliseconds) const;

    /// Reads the text by VarDateFromStr; the date is invalid after a failure.
    bool ParseDateTime(std::u16string_view text, uint32_t flags = 0, LCID locale = LOCALE_USER_DEFAULT);

    /// The text of VarBstrFromDate. In every Format a null date gives the empty text, and an invalid one
    /// "Invalid DateTime".
    CString Format(uint32_t flags = 0, LCID locale = LOCALE_USER_DEFAULT) const;
    /// Formats by %Y %y %m %d %j %w %H %I %M %S (after "%#", without leading zeros), %A %a %B %b %p, %c %x %X and %%,
    /// with the names of the locale. Anything else is copied.
    CString Format(std::u16string_view pattern, LCID locale = LOCALE_USER_DEFAULT) const;

    /// Arithmetic is linear across 1899-12-30. A null operand gives null, else an invalid one gives invalid.
    COleDateTime operator+(COleDateTimeSpan span) const;
    COleDateTime operator-(COleDateTimeSpan span) const { return *this + -span; }
    COleDateTime& operator+=(COleDateTimeSpan span) { return *this = *this + span; }
    COleDateTime& operator-=(COleDateTimeSpan span) { return *this = *this - span; }
    COleDateTimeSpan operator-(const COleDateTime& other) const;

    /// Equal dates have one status and, when that is valid, one value.
    bool operator==(const COleDateTime& other) const;
    /// Only valid dates are ordered.
    std::partial_ordering operator<=>(const COleDateTime& other) const;

    DATE m_dt = 0;
    DateTimeStatus m_status = valid;
};

/// What a time of that type holds before anything was put in it: a null COleDateTime, or a structure of zeros.
template <class Time>
constexpr Time NullTimeOf()
{
    if constexpr (std::is_same_v<Time, COleDateTime>)
        return COleDateTime::Null();
    else
        return {};
}

}  // namespace velto
