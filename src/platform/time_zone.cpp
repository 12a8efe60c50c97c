#include "platform/time_zone.h"

#include <sys/stat.h>
#include <unicode/basictz.h>
#include <unicode/dtrule.h>
#include <unicode/locid.h>
#include <unicode/tzrule.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <memory>
#include <mutex>
#include <string>

namespace velto {
namespace {

constexpr int kMillisecondsPerMinute = 60000;
constexpr int kFirstSystemYear = 1601;
constexpr int kLastWeek = 5;

/// Both the C library and ICU keep the machine's zone in global variables.
std::mutex g_zoneMutex;

constexpr int kNoZoneReading = std::numeric_limits<int>::min();
std::atomic<int> g_offsetOfLastReading = kNoZoneReading;

/// tzset while TZ is unset looks at the machine's zone file at every call, which the host makes several times for each
/// page: it is called again at once when TZ has changed, and otherwise once a second at most, which follows a change
/// of the machine's zone as soon as anyone needs. Under the zone lock.
void FollowZone()
{
    using Clock = std::chrono::steady_clock;
    constexpr Clock::duration kZoneLookInterval = std::chrono::seconds(1);
    static bool looked = false;
    static bool tzWasSet = false;
    static std::string lastTz;
    static Clock::time_point lastLook;
    const char* tz = std::getenv("TZ");
    const bool sameTz = tz ? tzWasSet && lastTz == tz : !tzWasSet;
    const Clock::time_point now = Clock::now();
    if (looked && sameTz && now - lastLook < kZoneLookInterval)
        return;
    tzset();
    looked = true;
    tzWasSet = tz != nullptr;
    lastTz = tz ? tz : "";
    lastLook = now;
}

std::tm LocalFields(CTime instant)
{
    // The calendar repeats after 400 years, and the zone data carries today's rules on for ever.
    constexpr int64_t kCalendarCycle = int64_t{146097} * kSecondsPerDay;
    std::time_t seconds = instant.GetTime();
    if (seconds < 0)
        seconds = seconds % kCalendarCycle + 2 * kCalendarCycle;

    const std::scoped_lock lock(g_zoneMutex);
    FollowZone();
    std::tm fields{};
    return localtime_r(&seconds, &fields) ? fields : std::tm{};
}

constexpr const char* kMachineZoneFile = "/etc/localtime";
constexpr const char* kZoneDataFolder = "/usr/share/zoneinfo";

/// What a zone file was when it was last read: a file that was replaced or rewritten differs.
struct ZoneFileState {
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    int64_t modified = 0;  ///< In nanoseconds.
    off_t size = 0;

    bool operator==(const ZoneFileState&) const = default;
};

/// The C library reads the zone file again at tzset when the machine's file has changed, but when TZ names a file,
/// only when TZ changes. TZ is then given for a moment another spelling of the same file, so that a zone file that
/// was replaced is read; whoever reads TZ meanwhile finds the same zone. Since other threads of the host may read TZ
/// as a text, or set it, that is done only when the file has changed since it was last read. Called under the zone
/// lock.
void ReadZoneFileAgain()
{
    static std::optional<ZoneFileState> lastRead;
    const char* tz = std::getenv("TZ");
    const std::optional<std::string> file = ZoneFileInForce();
    struct stat status {};
    if (tz && file && stat(file->c_str(), &status) == 0) {
        constexpr int64_t kNanosecondsPerSecond = 1'000'000'000;
        const ZoneFileState state{*file, status.st_dev, status.st_ino,
                                  status.st_mtim.tv_sec * kNanosecondsPerSecond + status.st_mtim.tv_nsec,
                                  status.st_size};
        if (state != lastRead) {
            const std::string given = tz;
            const std::string name = given.starts_with(':') ? given.substr(1) : given;
            const std::string spelling = (name.starts_with('/') ? "/" : "./") + name;
            setenv("TZ", spelling.c_str(), 1);
            tzset();
            // A zone that the host has set meanwhile stays.
            if (const char* now = std::getenv("TZ"); now && spelling == now)
                setenv("TZ", given.c_str(), 1);
            lastRead = state;
        }
    }
    tzset();
}

CString TextOf(const icu::UnicodeString& text)
{
    return CString(text.getBuffer(), text.length());
}

CString NameOf(const icu::TimeZone& zone, bool daylight)
{
    icu::UnicodeString name;
    return TextOf(zone.getDisplayName(daylight, icu::TimeZone::LONG, icu::Locale::getEnglish(), name));
}

SYSTEMTIME StartOf(const icu::AnnualTimeZoneRule& annual)
{
    const icu::DateTimeRule& rule = *annual.getRule();
    const int seconds = rule.getRuleMillisInDay() / 1000;
    SYSTEMTIME start;
    start.wMonth = static_cast<uint16_t>(rule.getRuleMonth() + 1);
    start.wDay = static_cast<uint16_t>(rule.getRuleWeekInMonth() < 0 ? kLastWeek : rule.getRuleWeekInMonth());
    start.wDayOfWeek = static_cast<uint16_t>(rule.getRuleDayOfWeek() - UCAL_SUNDAY);
    start.wHour = static_cast<uint16_t>(seconds / 3600);
    start.wMinute = static_cast<uint16_t>(seconds / 60 % 60);
    start.wSecond = static_cast<uint16_t>(seconds % 60);
    return start;
}

/// Fills in the daylight saving time of the zone; false when it has none.
bool ReadDaylightRules(const icu::TimeZone& host, UDate now, TIME_DYNAMIC_ZONE_INFORMATION& zone)
{
    const auto* basic = dynamic_cast<const icu::BasicTimeZone*>(&host);
    if (!basic)
        return false;
    icu::InitialTimeZoneRule* initial = nullptr;
    icu::AnnualTimeZoneRule* standard = nullptr;
    icu::AnnualTimeZoneRule* daylight = nullptr;
    UErrorCode status = U_ZERO_ERROR;
    basic->getSimpleRulesNear(now, initial, standard, daylight, status);
    const std::unique_ptr<icu::TimeZoneRule> owners[] = {std::unique_ptr<icu::TimeZoneRule>(initial),
                                                         std::unique_ptr<icu::TimeZoneRule>(standard),
                                                         std::unique_ptr<icu::TimeZoneRule>(daylight)};
    if (!standard || !daylight)
        return false;
    zone.StandardDate = StartOf(*standard);
    zone.DaylightDate = StartOf(*daylight);
    zone.DaylightBias = -daylight->getDSTSavings() / kMillisecondsPerMinute;
    return true;
}

}  // namespace

std::optional<int64_t> SystemSecondsOf(const COleDateTime& date)
{
    SYSTEMTIME fields;
    int64_t milliseconds = 0;
    if (!date.GetAsSystemTime(fields) || fields.wYear < kFirstSystemYear ||
        !COleDateTime(fields).GetAsUnixMilliseconds(milliseconds))
        return std::nullopt;
    return milliseconds / 1000;
}

int64_t UnixMillisecondsNow()
{
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::floor<std::chrono::milliseconds>(sinceEpoch).count();
}

int UtcOffsetAt(CTime instant)
{
    return static_cast<int>(LocalFields(instant).tm_gmtoff);
}

bool IsDaylightTimeAt(CTime instant)
{
    return LocalFields(instant).tm_isdst > 0;
}

COleDateTime LocalTimeOf(CTime instant)
{
    constexpr int64_t kBeyondAnyDate = int64_t{1} << 40;
    const int64_t seconds = std::clamp(instant.GetTime(), -kBeyondAnyDate, kBeyondAnyDate);
    return COleDateTime::FromUnixMilliseconds((seconds + UtcOffsetAt(seconds)) * 1000);
}

int UtcOffsetAtLocalTime(int64_t localSeconds)
{
    const int before = UtcOffsetAt(localSeconds - kSecondsPerDay);
    const int after = UtcOffsetAt(localSeconds + kSecondsPerDay);
    return before == after || UtcOffsetAt(localSeconds - before) == before ? before : after;
}

std::optional<std::string> ZoneFileInForce()
{
    const char* tz = std::getenv("TZ");
    if (!tz)
        return kMachineZoneFile;
    const std::string name = tz[0] == ':' ? tz + 1 : tz;
    if (name.empty())
        return std::nullopt;
    if (name.starts_with('/'))
        return name;
    const char* folder = std::getenv("TZDIR");
    return std::string(folder && *folder ? folder : kZoneDataFolder) + "/" + name;
}

std::optional<int> OffsetOfLastZoneReading()
{
    const int offset = g_offsetOfLastReading;
    return offset == kNoZoneReading ? std::nullopt : std::optional(offset);
}

std::mutex& MachineZoneMutex()
{
    return g_zoneMutex;
}

uint32_t GetDynamicTimeZoneInformation(TIME_DYNAMIC_ZONE_INFORMATION& zone)
{
    std::unique_ptr<icu::TimeZone> host;
    {
        const std::scoped_lock lock(g_zoneMutex);
        ReadZoneFileAgain();
        host.reset(icu::TimeZone::detectHostTimeZone());
    }
    zone = {};
    icu::UnicodeString id;
    icu::UnicodeString keyName;
    UErrorCode status = U_ZERO_ERROR;
    zone.TimeZoneKeyName = TextOf(icu::TimeZone::getWindowsID(host->getID(id), keyName, status));
    zone.StandardName = NameOf(*host, false);
    zone.DaylightName = NameOf(*host, true);

    // The offset in force is the C library's, which every conversion uses; ICU's data may be older.
    const CTime now = CTime::GetCurrentTime();
    const UDate icuNow = static_cast<UDate>(now.GetTime()) * 1000;
    const int offset = UtcOffsetAt(now);
    g_offsetOfLastReading = offset;
    zone.Bias = -offset / 60;
    if (!ReadDaylightRules(*host, icuNow, zone))
        return TIME_ZONE_ID_UNKNOWN;
    int32_t standardOffset = 0;
    int32_t daylightOffset = 0;
    status = U_ZERO_ERROR;
    host->getOffset(icuNow, false, standardOffset, daylightOffset, status);
    if (daylightOffset == 0)
        return TIME_ZONE_ID_STANDARD;
    zone.Bias -= zone.DaylightBias;
    return TIME_ZONE_ID_DAYLIGHT;
}

}  // namespace velto
