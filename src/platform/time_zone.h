#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "platform/ole_date_time.h"
#include "platform/string.h"

namespace velto {

// The machine's clock and zone, which the TZ variable overrides. Offsets are in seconds, local minus UTC.

/// The date in whole seconds from 1970-01-01 00:00. Nothing for one that is not valid or lies before 1601, which is
/// never converted between local time and UTC.
std::optional<int64_t> SystemSecondsOf(const COleDateTime& date);

/// The clock, in milliseconds since 1970-01-01 UTC.
int64_t UnixMillisecondsNow();

/// Instants before 1970 follow today's rules, not the local mean times of their day.
int UtcOffsetAt(CTime instant);
bool IsDaylightTimeAt(CTime instant);
/// Invalid outside the years 100 to 9999.
COleDateTime LocalTimeOf(CTime instant);

/// The offset of a local time, counted in seconds from 1970-01-01 00:00. One that occurs twice or is skipped counts
/// as daylight time.
int UtcOffsetAtLocalTime(int64_t localSeconds);

/// The rules of a zone. Biases are in minutes, UTC minus local. In the two dates the day is the week of the month
/// (5 is the last), and the month is 0 for a zone without daylight saving time.
struct TIME_DYNAMIC_ZONE_INFORMATION {
    int32_t Bias = 0;
    CString StandardName;
    SYSTEMTIME StandardDate;
    CString DaylightName;
    SYSTEMTIME DaylightDate;
    int32_t DaylightBias = 0;
    CString TimeZoneKeyName;  ///< The Windows name: "Romance Standard Time"; empty when there is none.
};

inline constexpr uint32_t TIME_ZONE_ID_UNKNOWN = 0;  ///< The zone has no daylight saving time.
inline constexpr uint32_t TIME_ZONE_ID_STANDARD = 1;
inline constexpr uint32_t TIME_ZONE_ID_DAYLIGHT = 2;

/// Reads the present rules of the machine's zone and answers which time is in force.
uint32_t GetDynamicTimeZoneInformation(TIME_DYNAMIC_ZONE_INFORMATION& zone);

/// The offset that was in force when GetDynamicTimeZoneInformation last read the zone; nothing before the first
/// reading.
std::optional<int> OffsetOfLastZoneReading();

/// The zone file that the C library reads: the one that TZ names (a name without a folder is found among the zone
/// data), else the machine's. Nothing when an empty TZ asks for UTC.
std::optional<std::string> ZoneFileInForce();

/// Held by whatever makes the C library or ICU read the machine's zone into their globals: `tzset`, and any ICU date
/// format or calendar, the first of which looks the zone up.
std::mutex& MachineZoneMutex();

}  // namespace velto
