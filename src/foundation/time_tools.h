#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/ole_date_time.h"
#include "platform/string.h"

namespace velto {

enum class HWND : uint64_t;
struct TIME_DYNAMIC_ZONE_INFORMATION;

/// The clock, and conversions between local time, UTC and the numbered zones of the zone table. Thread-safe.
///
/// The `_system` forms use the machine's clock. The `_server` forms correct it by the shift against another machine
/// that SetSyncData has measured; the plain forms are the former until its first call and the latter ever after.
///
/// A conversion gives the null date for a null date. For a date that it cannot convert, it gives that date back when
/// `keep` is set and else the invalid date. Offsets are in seconds, local minus UTC.
class CTimeTools {
public:
    CTimeTools() = delete;

    static constexpr COleDateTime m_odtInvalid = COleDateTime::Invalid();
    static constexpr COleDateTime m_odtNull = COleDateTime::Null();
    static constexpr int invalid_tz = -1;
    static constexpr int local_tz = 0;
    /// One second, in days.
    static constexpr double ONETHOUSANDMILLISECONDS = 1.0 / kSecondsPerDay;

    enum DISPLAY_FORMAT : uint32_t {
        df_long = 1,  ///< The long date, and the time with seconds.
        df_date = 2,
        df_time = 4,
        df_utc_offset = 8,
        df_iso = 16,  ///< ISO 8601 with milliseconds, and the offset unless it is 0.
        df_no_date_today = 32,
        df_show_null = 64,
        df_show_error = 128,
        df_default = df_date | df_time | df_no_date_today,
        df_log = df_date | df_time | df_show_null | df_show_error,
    };
    friend constexpr DISPLAY_FORMAT operator|(DISPLAY_FORMAT a, DISPLAY_FORMAT b)
    {
        return static_cast<DISPLAY_FORMAT>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
    }

    enum class RoundColeDateTimePrecision { Day = 0, Hour = 1, Minute = 2, Second = 3 };

    /// The sign is in the hours alone.
    struct TIME_ZONE_OFFSET {
        int16_t hours = 0;
        uint16_t minutes = 0;
        uint16_t seconds = 0;
    };

    /// A stretch of local time with one offset.
    struct TIME_OFFSET_RANGE {
        COleDateTime start;
        COleDateTime end;
        int offset = 0;  ///< Minutes.
    };

    // The current time. Local dates have whole seconds, all the others milliseconds.
    static COleDateTime GetCurrentTimeUTC();
    static COleDateTime GetCurrentTimeUTC_system();
    static COleDateTime GetCurrentTimeUTC_server();
    static COleDateTime GetCurrentTimeLocal();
    static COleDateTime GetCurrentTimeLocal_system();
    static COleDateTime GetCurrentTimeLocal_server();
    static COleDateTime GetCurrentTimeTz(int zone);
    static COleDateTime GetCurrentTimeTz_system(int zone);
    static COleDateTime GetCurrentTimeTz_server(int zone);
    /// These leave the day of the week as it is.
    static void GetCurrentSystemTimeUTC(SYSTEMTIME& now);
    static void GetCurrentSystemTimeUTC_system(SYSTEMTIME& now);
    static void GetCurrentSystemTimeUTC_server(SYSTEMTIME& now);
    static void GetCurrentSystemTimeLocal(SYSTEMTIME& now);
    static void GetCurrentSystemTimeLocal_system(SYSTEMTIME& now);
    static void GetCurrentSystemTimeLocal_server(SYSTEMTIME& now);
    static CString GetCurrentTimeUTCAsText(bool withDate);
    static CString GetCurrentTimeLocalAsText(bool withDate);

    // Between the machine's zone and UTC, rounded to the second.
    static COleDateTime DateTimeLocalToUTC(const COleDateTime& date, bool keep = false);
    static COleDateTime DateTimeLocalToUTC_system(const COleDateTime& date, bool keep = false);
    static COleDateTime DateTimeLocalToUTC_server(const COleDateTime& date, bool keep = false);
    static COleDateTime DateTimeUTCToLocal(const COleDateTime& date, bool keep = false);
    static COleDateTime DateTimeUTCToLocal_system(const COleDateTime& date, bool keep = false);
    static COleDateTime DateTimeUTCToLocal_server(const COleDateTime& date, bool keep = false);
    static COleDateTime DateTimeUTCToDisplay(const COleDateTime& date);
    static COleDateTime DateTimeDisplayToUTC(const COleDateTime& date);

    static COleDateTime DateTimeLocalToUTC_offset(const COleDateTime& date, int offset, bool keep = false);
    static COleDateTime DateTimeUTCToLocal_offset(const COleDateTime& date, int offset, bool keep = false);

    // Between a numbered zone and UTC. A local time that is skipped or occurs twice gives the invalid date. The
    // `_system` and `_server` forms throw std::out_of_range outside the years 1400 to 9999.
    static COleDateTime DateTimeFromTzToUTC(const COleDateTime& date, int zone, bool keep = false);
    static COleDateTime DateTimeFromTzToUTC_system(const COleDateTime& date, int zone, bool keep = false);
    static COleDateTime DateTimeFromTzToUTC_server(const COleDateTime& date, int zone, bool keep = false);
    static COleDateTime DateTimeFromUTCToTz(const COleDateTime& date, int zone, bool keep = false);
    static COleDateTime DateTimeFromUTCToTz_system(const COleDateTime& date, int zone, bool keep = false);
    static COleDateTime DateTimeFromUTCToTz_server(const COleDateTime& date, int zone, bool keep = false);
    static COleDateTime DateTimeFromTzToTz(const COleDateTime& date, int from, int to, bool keep = false);

    // The results are valid whatever the status of the arguments.
    static COleDateTime CombineDateTimeParts(const COleDateTime& date, const COleDateTime& time);
    static COleDateTime GetDatePart(const COleDateTime& date);
    static COleDateTime GetTimePart(const COleDateTime& date);

    // The server forms add the shift to the local offset, but subtract it from that of a zone.
    static int GetCurrentUTCOffsetLocal();
    static int GetCurrentUTCOffsetLocal_system();
    static int GetCurrentUTCOffsetLocal_server();
    static int GetCurrentUTCOffsetTz(int zone);
    static int GetCurrentUTCOffsetTz_system(int zone);
    static int GetCurrentUTCOffsetTz_server(int zone);
    static bool GetDSTCurrentTimeTz(int zone);
    /// Appends the stretches of the machine's zone between two local times, found in steps of an hour.
    static void GetUTCOffsetRanges(const COleDateTime& from, const COleDateTime& to,
                                   std::vector<TIME_OFFSET_RANGE>& ranges);

    /// Reads the machine's zone again and answers a TIME_ZONE_ID value.
    static uint32_t UpdateTimeZoneInfo();
    /// The seconds by which this machine's clock is ahead of the server's.
    static int GetUTCShift_sec();
    /// Does not switch to server time.
    static void SetUTCShift_sec(int shift);
    /// The clock as a text for the SetSyncData of another machine.
    static CString GetSyncData();
    /// Switches to server time for good, unless the text is shorter than a date and time.
    static void SetSyncData(const CString& text);

    /// Formats the date, moved by the offset, in the user-default locale.
    static CString Format(const COleDateTime& date, int offset, DISPLAY_FORMAT flags);
    static CString Format(const COleDateTime& date, DISPLAY_FORMAT flags = df_default);
    static CString FormatUTCToDisplay(const COleDateTime& date, DISPLAY_FORMAT flags = df_default);
    /// Empty for a zone without a key name or without daylight saving time.
    static CString FormatToPosixTimeString(const TIME_DYNAMIC_ZONE_INFORMATION& zone);

    /// Rounds half up, by the next smaller field alone.
    static COleDateTime RoundCOleDateTime(const COleDateTime& date, RoundColeDateTimePrecision precision);
    /// Throws the invalid-argument exception for decimals outside -4 to 4.
    static double RoundCOleDateTimeRounder(double value, int decimals);
    static bool SystemTimeToVariantTimeWithMilliseconds(SYSTEMTIME fields, double* date);
    static bool VariantTimeToSystemTimeWithMilliseconds(double date, SYSTEMTIME* fields);
    static TIMESTAMP_STRUCT SystemTimeToTimeStamp(const SYSTEMTIME& fields);
    static SYSTEMTIME TimeStampToSystemTime(const TIMESTAMP_STRUCT& stamp);

    // The zone table. Zones are numbered from 1 in the order of their file; a load adds and overwrites.
    /// Loads the library's own tables: from memory, or by way of files in the folder when one is given.
    static bool LoadTimeZonesFromResources(const CString& folder = {});
    static bool LoadTimeZonesFromFile(const CString& path);
    /// Lines of a Windows zone name, a country and zone IDs, separated by tabs.
    static bool LoadTimeZoneMappingFromFile(const CString& path);
    /// The number of a zone ID in any letter case, or invalid_tz.
    static int FindTimeZone(const CString& id);
    static CString GetTimeZoneName(int zone);
    static std::map<int, std::string> GetTimeZoneMap();
    static bool IsValidTimeZone(int zone, bool localCounts);
    /// The number of the machine's zone in the country of the user-default locale, or invalid_tz.
    static int GetCurrentTz();

    // Notifications go to a window or to a thread; the message 0 ends them. Those of system time changes are made
    // on the thread of the first registration, which must dispatch its messages.
    /// Null removes the callback.
    static bool SetSystemTimeChangedMonitor(void (*callback)());
    /// False unless exactly one of window and thread is given.
    static bool SetSystemTimeChangedMonitor(HWND window, uint32_t thread, uint32_t message);
    /// Registers for changes of the server shift; the thread counts only when no window is given.
    static void SetTimeSyncChangeNotifier(HWND window, uint32_t thread, uint32_t message);
    static void NotifyTimeSyncChanged();

protected:
    static void FillTimeZoneOffset(TIME_ZONE_OFFSET& offset, int seconds);
    static COleDateTime InitializeDateTimeStatus(COleDateTime::DateTimeStatus status);
    static std::string CStringToStdString(const CString& text);

private:
    /// Whether SetSyncData has been called.
    static bool IsServerTime();
    /// The Windows name of the machine's zone, as UpdateTimeZoneInfo last read it.
    static CString LocalZoneKeyName();
};

}  // namespace velto
