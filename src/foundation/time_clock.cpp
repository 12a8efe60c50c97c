/*
 * Reads the clock as UTC, as local time or in a numbered zone, and holds the two values that
 * correct it towards another machine's clock: a shift in seconds and a flag that server time is in
 * use. The plain getters test the flag and hand over to the `_server` or `_system` form.
 * SetSyncData measures the shift from a text in the layout that GetSyncData writes, then raises
 * the flag. The machine's zone is cached behind a lock until UpdateTimeZoneInfo reads it again.
 */
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include "foundation/static_tools.h"
#include "foundation/time_tools.h"
#include "foundation/zone_rules.h"
#include "platform/numbers.h"
#include "platform/time_zone.h"

namespace velto {
namespace {

// Only SetSyncData writes this, and it never goes back to false.
std::atomic<bool> g_receivedServerUTC = false;
std::atomic<int> g_utcShift = 0;

/// The machine's zone as it was last read.
struct LocalZone {
    TIME_DYNAMIC_ZONE_INFORMATION rules;
    uint32_t timeInForce = TIME_ZONE_ID_UNKNOWN;

    // Windows counts the bias in minutes as UTC minus local time, hence the sign. With a Bias of
    // -60 and a DaylightBias of -60 in force, the offset is -60 * -120 = 7200 seconds.
    int Offset() const { return -60 * (rules.Bias + (timeInForce == TIME_ZONE_ID_DAYLIGHT ? rules.DaylightBias : 0)); }
};

enum class Reading { Stored, Fresh };

// Asks the system on the first call and on a Fresh one, else answers from the cache. The result is
// a copy made under the lock, so a refresh on another thread cannot change it in the caller's
// hands.
LocalZone GetLocalZone(Reading reading)
{
    static std::mutex mutex;
    static std::optional<LocalZone> stored;

    const std::scoped_lock lock(mutex);
    if (!stored || reading == Reading::Fresh) {
        stored.emplace();
        stored->timeInForce = GetDynamicTimeZoneInformation(stored->rules);
    }
    return *stored;
}

int64_t ServerNow()
{
    // The 64-bit factor matters: in int, the product would overflow for a shift beyond 2,147,483
    // seconds, almost 25 days.
    return UnixMillisecondsNow() - g_utcShift * int64_t{1000};
}

// Gives a count that shows local time when it is split into fields as if it were UTC: at 10:00 UTC
// with an offset of 7200 seconds, the fields read 12:00.
int64_t LocalNow()
{
    const int64_t now = UnixMillisecondsNow();
    return now + UtcOffsetAt(now / 1000) * int64_t{1000};
}

void WriteFields(int64_t milliseconds, SYSTEMTIME& fields)
{
    const uint16_t dayOfWeek = fields.wDayOfWeek;
    COleDateTime::FromUnixMilliseconds(milliseconds).GetAsPreciseSystemTime(fields);
    fields.wDayOfWeek = dayOfWeek;
}

COleDateTime TimeInZone(int zone, int64_t utc)
{
    if (zone == CTimeTools::local_tz)
        return CTimeTools::GetCurrentTimeLocal();
    const std::optional<ZoneRules> rules = ZoneRules::Find(zone);
    // OffsetAt takes and gives milliseconds, so its result adds straight to the time.
    return rules ? COleDateTime::FromUnixMilliseconds(utc + rules->OffsetAt(utc)) : CTimeTools::m_odtInvalid;
}

/// The offset of a numbered zone now, less the shift; 0 for a zone without data.
int CurrentOffsetOfZone(int zone, int shift)
{
    const std::optional<ZoneRules> rules = ZoneRules::Find(zone);
    if (!rules)
        return 0;
    // Zone offsets are whole seconds.
    const int64_t seconds = rules->OffsetAt(UnixMillisecondsNow()) / 1000 - shift;
    // The shift may be any int, and 3600 less -2147483648, for one, no longer fits in int.
    return static_cast<int>(std::clamp<int64_t>(seconds, INT32_MIN, INT32_MAX));
}

/// A shift may be any number, so the sum saturates.
int WithShift(int offset)
{
    // Adding in double, which holds every int exactly, avoids an overflow before the result is cut
    // back to int.
    return TruncateTo(static_cast<double>(offset) + g_utcShift);
}

CString ClockText(const SYSTEMTIME& at, bool withDate)
{
    const CString date = withDate ? Formatted(u"%04hu-%02hu-%02hu ", at.wYear, at.wMonth, at.wDay) : CString();
    return date + Formatted(u"%02hu:%02hu:%02hu.%03hu", at.wHour, at.wMinute, at.wSecond, at.wMilliseconds);
}

}  // namespace

bool CTimeTools::IsServerTime()
{
    return g_receivedServerUTC;
}

COleDateTime CTimeTools::GetCurrentTimeUTC()
{
    return IsServerTime() ? GetCurrentTimeUTC_server() : GetCurrentTimeUTC_system();
}

COleDateTime CTimeTools::GetCurrentTimeUTC_system()
{
    return COleDateTime::FromUnixMilliseconds(UnixMillisecondsNow());
}

COleDateTime CTimeTools::GetCurrentTimeUTC_server()
{
    return COleDateTime::FromUnixMilliseconds(ServerNow());
}

COleDateTime CTimeTools::GetCurrentTimeLocal()
{
    return IsServerTime() ? GetCurrentTimeLocal_server() : GetCurrentTimeLocal_system();
}

COleDateTime CTimeTools::GetCurrentTimeLocal_system()
{
    return COleDateTime::GetCurrentTime();
}

COleDateTime CTimeTools::GetCurrentTimeLocal_server()
{
    // Serves as a plain subtraction of seconds, with no zone involved: on a machine 5 seconds
    // ahead, 12:00:05 becomes 12:00:00.
    return DateTimeLocalToUTC_offset(GetCurrentTimeLocal_system(), g_utcShift);
}

COleDateTime CTimeTools::GetCurrentTimeTz(int zone)
{
    return IsServerTime() ? GetCurrentTimeTz_server(zone) : GetCurrentTimeTz_system(zone);
}

COleDateTime CTimeTools::GetCurrentTimeTz_system(int zone)
{
    return TimeInZone(zone, UnixMillisecondsNow());
}

COleDateTime CTimeTools::GetCurrentTimeTz_server(int zone)
{
    return TimeInZone(zone, ServerNow());
}

void CTimeTools::GetCurrentSystemTimeUTC(SYSTEMTIME& now)
{
    IsServerTime() ? GetCurrentSystemTimeUTC_server(now) : GetCurrentSystemTimeUTC_system(now);
}

void CTimeTools::GetCurrentSystemTimeUTC_system(SYSTEMTIME& now)
{
    WriteFields(UnixMillisecondsNow(), now);
}

void CTimeTools::GetCurrentSystemTimeUTC_server(SYSTEMTIME& now)
{
    WriteFields(ServerNow(), now);
}

void CTimeTools::GetCurrentSystemTimeLocal(SYSTEMTIME& now)
{
    IsServerTime() ? GetCurrentSystemTimeLocal_server(now) : GetCurrentSystemTimeLocal_system(now);
}

void CTimeTools::GetCurrentSystemTimeLocal_system(SYSTEMTIME& now)
{
    WriteFields(LocalNow(), now);
}

void CTimeTools::GetCurrentSystemTimeLocal_server(SYSTEMTIME& now)
{
    WriteFields(LocalNow() - g_utcShift * int64_t{1000}, now);
}

CString CTimeTools::GetCurrentTimeUTCAsText(bool withDate)
{
    SYSTEMTIME now;
    GetCurrentSystemTimeUTC(now);
    return ClockText(now, withDate);
}

CString CTimeTools::GetCurrentTimeLocalAsText(bool withDate)
{
    SYSTEMTIME now;
    GetCurrentSystemTimeLocal(now);
    const int seconds = GetLocalZone(Reading::Stored).Offset();
    TIME_ZONE_OFFSET offset;
    FillTimeZoneOffset(offset, IsServerTime() ? WithShift(seconds) : seconds);
    return ClockText(now, withDate) + Formatted(u"%+02hd:%02hu:%02hu", offset.hours, offset.minutes, offset.seconds);
}

int CTimeTools::GetCurrentUTCOffsetLocal()
{
    return IsServerTime() ? GetCurrentUTCOffsetLocal_server() : GetCurrentUTCOffsetLocal_system();
}

int CTimeTools::GetCurrentUTCOffsetLocal_system()
{
    return UtcOffsetAt(CTime::GetCurrentTime());
}

int CTimeTools::GetCurrentUTCOffsetLocal_server()
{
    return WithShift(GetCurrentUTCOffsetLocal_system());
}

int CTimeTools::GetCurrentUTCOffsetTz(int zone)
{
    return IsServerTime() ? GetCurrentUTCOffsetTz_server(zone) : GetCurrentUTCOffsetTz_system(zone);
}

int CTimeTools::GetCurrentUTCOffsetTz_system(int zone)
{
    return IsValidTimeZone(zone, false) ? CurrentOffsetOfZone(zone, 0) : GetCurrentUTCOffsetLocal_system();
}

int CTimeTools::GetCurrentUTCOffsetTz_server(int zone)
{
    return IsValidTimeZone(zone, false) ? CurrentOffsetOfZone(zone, g_utcShift) : GetCurrentUTCOffsetLocal_server();
}

bool CTimeTools::GetDSTCurrentTimeTz(int zone)
{
    if (zone == local_tz)
        return IsDaylightTimeAt(CTime::GetCurrentTime());
    const std::optional<ZoneRules> rules = ZoneRules::Find(zone);
    return rules && rules->IsDaylightTimeAt(IsServerTime() ? ServerNow() : UnixMillisecondsNow());
}

uint32_t CTimeTools::UpdateTimeZoneInfo()
{
    return GetLocalZone(Reading::Fresh).timeInForce;
}

CString CTimeTools::LocalZoneKeyName()
{
    return GetLocalZone(Reading::Stored).rules.TimeZoneKeyName;
}

int CTimeTools::GetUTCShift_sec()
{
    return g_utcShift;
}

void CTimeTools::SetUTCShift_sec(int shift)
{
    // Sends no notification, unlike SetSyncData when it changes the shift.
    g_utcShift = shift;
    UpdateTimeZoneInfo();
}

CString CTimeTools::GetSyncData()
{
    // This is the plain clock, so a machine that was itself synchronised passes on the server's
    // time and not its own.
    const COleDateTime now = GetCurrentTimeUTC();
    return Formatted(u"%04ld-%02ld-%02ldT%02ld:%02ld:%02ld%+06d", now.GetYear(), now.GetMonth(), now.GetDay(),
                     now.GetHour(), now.GetMinute(), now.GetSecond(), GetCurrentUTCOffsetLocal());
}

void CTimeTools::SetSyncData(const CString& text)
{
    // What follows the seconds, such as the offset that GetSyncData appends, is not read.
    constexpr int kDateAndTimeLength = 19;
    if (text.GetLength() < kDateAndTimeLength)
        return;
    // Taken before the text is parsed, so that the parsing does not add to the shift.
    const int64_t now = UnixMillisecondsNow();
    const auto field = [&text](int first, int count) { return CStaticTools::ToInt(text.Mid(first, count)); };
    const COleDateTime server(field(0, 4), field(5, 2), field(8, 2), field(11, 2), field(14, 2), field(17, 2));

    bool changed = false;
    // If the fields make no valid date, the old shift stays, but the switch to server time below
    // still happens.
    if (int64_t serverNow = 0; server.GetAsUnixMilliseconds(serverNow)) {
        // At 12:00:05.400 on this machine, a text of 12:00:00 gives 5400 / 1000 = 5.4, stored as
        // 5.
        const int shift = TruncateTo(std::round(static_cast<double>(now - serverNow) / 1000));
        changed = g_utcShift.exchange(shift) != shift;
    }
    // Raised after the shift is stored, so a thread that sees the flag also finds the shift of
    // this call.
    g_receivedServerUTC = true;
    UpdateTimeZoneInfo();
    // Comes last, so that receivers find shift, flag and zone up to date. A call that measures the
    // shift already stored notifies nobody, even if it is the one that turns server time on.
    if (changed)
        NotifyTimeSyncChanged();
}

// The remainders lose their sign before they are stored: -12600 seconds give -3 hours, 30 minutes
// and 0 seconds.
void CTimeTools::FillTimeZoneOffset(TIME_ZONE_OFFSET& offset, int seconds)
{
    offset.hours = static_cast<int16_t>(seconds / 3600);
    offset.minutes = static_cast<uint16_t>(std::abs(seconds % 3600) / 60);
    offset.seconds = static_cast<uint16_t>(std::abs(seconds % 60));
}

}  // namespace velto
