/*
 * Loads a table of time zones and a map from Windows zone names, and answers questions about IDs,
 * numbers and UTC offsets. Both tables come from an embedded zip archive, which the one shared
 * Registry unpacks on first use, or from files loaded later. CTimeTools forwards its lookups to
 * that Registry, which guards its maps with a mutex. ZoneRules::Find turns a zone number into a
 * pointer to the boost rules, and the other ZoneRules methods compute from it without the lock.
 * Zones have to be loaded before the Windows map, whose IDs are resolved to zone numbers as it is
 * read.
 */
#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/date_time/local_time/local_time_types.hpp>
#include <boost/date_time/local_time/tz_database.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include "foundation/time_tools.h"
#include "foundation/zone_rules.h"
#include "platform/encoding.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/resources.h"
#include "platform/zip.h"

namespace velto {

struct ZoneRules::Zone {
    // Null when the database has no rules for the ID. ZoneOf hands out no such entry, so the
    // ZoneRules methods dereference this unchecked.
    boost::local_time::time_zone_ptr data;
};

namespace {

constexpr std::string_view kArchive = "time_zones.zip";
constexpr const char16_t* kZoneMember = u"TimeTools_date_time_zonespec.csv";
constexpr const char16_t* kZoneFile = u"date_time_zonespec.csv";
constexpr const char16_t* kWindowsMapFile = u"WindowsToIANA.csv";
// The row that FindWindowsZone falls back to when a Windows zone has none for the territory asked
// for.
constexpr const char* kDefaultTerritory = "001";

std::vector<std::string> Pieces(const std::string& text, const char* separators)
{
    // Adjacent separators are not merged, so a CR LF pair yields an empty piece between two lines.
    // Callers have to skip such pieces.
    std::vector<std::string> pieces;
    boost::algorithm::split(pieces, text, boost::is_any_of(separators));
    return pieces;
}

std::string LowerCase(const std::string& text)
{
    // The classic locale keeps the keys of m_numbers the same whatever the global locale is.
    return boost::algorithm::to_lower_copy(text, std::locale::classic());
}

/// The first field of a line of the zone table, quoted or not.
std::optional<std::string> ZoneIdOf(const std::string& line)
{
    // A quoted field ends at the next quote and a bare one at the first comma: a line that begins
    // "Europe/Paris","CET" gives Europe/Paris. An empty line has no comma and gives nothing, which
    // is how LoadZones passes over blank pieces.
    const size_t start = line.starts_with('"') ? 1 : 0;
    const size_t end = line.find(start ? '"' : ',', start);
    return end == std::string::npos ? std::nullopt : std::optional(line.substr(start, end - start));
}

struct EmbeddedTables {
    std::string zones;
    std::string windowsMap;
};

std::optional<EmbeddedTables> UnpackTables()
{
    const std::string_view image = EmbeddedResource(kArchive);
    const auto archive = CZipReader::OpenMemory({reinterpret_cast<const uint8_t*>(image.data()), image.size()});
    if (!archive)
        return std::nullopt;
    const auto zones = archive->Unzip(archive->FindEntry(kZoneMember));
    const auto windowsMap = archive->Unzip(archive->FindEntry(kWindowsMapFile));
    // One table without the other counts as failure, so a caller gets both or nothing.
    if (!zones || !windowsMap)
        return std::nullopt;
    return EmbeddedTables{{zones->begin(), zones->end()}, {windowsMap->begin(), windowsMap->end()}};
}

/// Where zone numbers, IDs and rules meet. It starts with the library's own tables, and nothing is ever removed.
class Registry {
public:
    static Registry& Instance()
    {
        // Constructed on the first call, which C++ makes thread-safe, so the embedded tables are
        // unpacked then and not at program start.
        static Registry registry;
        return registry;
    }

    bool Load(const EmbeddedTables& tables)
    {
        // The zones go first because LoadWindowsMap looks up their numbers. If they fail, the
        // Windows map is left as it was.
        if (!LoadZones(tables.zones))
            return false;
        LoadWindowsMap(tables.windowsMap);
        return true;
    }

    bool LoadZones(const std::string& table)
    {
        // Boost's load_from_stream takes each line for a zone, so the line of column headings is
        // cut off here. A table without a line end has no rows.
        const size_t headerEnd = table.find('\n');
        const std::string rows = headerEnd == std::string::npos ? std::string() : table.substr(headerEnd + 1);
        const std::scoped_lock lock(m_mutex);
        // Boost throws on a row with the wrong number of fields. The IDs and numbers are touched
        // only after the whole table has parsed.
        try {
            std::istringstream stream(rows);
            m_database.load_from_stream(stream);
        } catch (const std::exception&) {
            return false;
        }
        int number = 0;
        for (const std::string& line : Pieces(rows, "\r\n")) {
            if (const std::optional<std::string> id = ZoneIdOf(line)) {
                // Numbers count from 1 in table order and restart with each load, so a zone's
                // number depends on its row. If an ID occurs twice, both numbers lead to it, but
                // Find gives the later one.
                m_ids[++number] = *id;
                m_numbers[LowerCase(*id)] = number;
            }
        }
        return true;
    }

    void LoadWindowsMap(const std::string& table)
    {
        const std::scoped_lock lock(m_mutex);
        for (const std::string& line : Pieces(table, "\r\n")) {
            const std::vector<std::string> fields = Pieces(line, "\t");
            // A row is key name, territory and a list of IDs, separated by tabs. Rows with another
            // number of fields, blank ones included, are skipped.
            if (fields.size() == 3)
                m_windowsMap[fields[0]][fields[1]] = FirstKnown(fields[2]);
        }
    }

    int Find(const std::string& id)
    {
        const std::scoped_lock lock(m_mutex);
        const auto found = m_numbers.find(LowerCase(id));
        return found == m_numbers.end() ? CTimeTools::invalid_tz : found->second;
    }

    int FindWindowsZone(const std::string& keyName, const std::string& territory)
    {
        const std::scoped_lock lock(m_mutex);
        const auto territories = m_windowsMap.find(keyName);
        if (territories == m_windowsMap.end())
            return CTimeTools::invalid_tz;
        // The fallback applies only when the territory has no row. Key names and territories are
        // matched exactly, unlike zone IDs, which ignore case.
        auto found = territories->second.find(territory);
        if (found == territories->second.end())
            found = territories->second.find(kDefaultTerritory);
        return found == territories->second.end() ? CTimeTools::invalid_tz : found->second;
    }

    std::optional<std::string> IdOf(int zone)
    {
        const std::scoped_lock lock(m_mutex);
        const auto found = m_ids.find(zone);
        return found == m_ids.end() ? std::nullopt : std::optional(found->second);
    }

    std::map<int, std::string> Ids()
    {
        const std::scoped_lock lock(m_mutex);
        return m_ids;
    }

    // Builds the rules of a zone on first request and caches them, even a null result, so that the
    // database is searched once for each number. The pointer outlives the lock: std::map does not
    // move its elements, and no entry is erased.
    const ZoneRules::Zone* ZoneOf(int zone)
    {
        const std::scoped_lock lock(m_mutex);
        auto cached = m_cache.find(zone);
        if (cached == m_cache.end()) {
            // IdOf takes the mutex again on the same thread, which a plain std::mutex would not
            // allow.
            const std::optional<std::string> id = IdOf(zone);
            if (!id)
                return nullptr;
            cached = m_cache.emplace(zone, ZoneRules::Zone{m_database.time_zone_from_region(*id)}).first;
        }
        return cached->second.data ? &cached->second : nullptr;
    }

private:
    Registry()
    {
        // If the archive cannot be unpacked, the registry starts empty and lookups find nothing
        // until a table is loaded.
        if (const std::optional<EmbeddedTables> tables = UnpackTables())
            Load(*tables);
    }

    int FirstKnown(const std::string& ids)
    {
        // The whole text is tried first, then its pieces in order, and the first ID with a number
        // wins. For "A/One A/Two" with only A/Two in the table, the result is the number of A/Two;
        // with neither, it is invalid_tz.
        int zone = Find(ids);
        for (const std::string& id : Pieces(ids, " ")) {
            if (zone == CTimeTools::invalid_tz)
                zone = Find(id);
        }
        return zone;
    }

    // Recursive because ZoneOf calls IdOf, and LoadWindowsMap reaches Find through FirstKnown,
    // while already holding it.
    std::recursive_mutex m_mutex;
    boost::local_time::tz_database m_database;
    std::map<int, std::string> m_ids;
    std::map<std::string, int> m_numbers;  ///< By lower-case ID.
    std::map<int, ZoneRules::Zone> m_cache;
    // Windows key name, then territory, then zone number.
    std::map<std::string, std::map<std::string, int>> m_windowsMap;
};

int64_t MillisecondsOf(const boost::posix_time::ptime& time)
{
    // No zone is applied: a local clock reading gives local milliseconds, comparable only with
    // other values on the same clock.
    return (time - boost::posix_time::ptime(boost::gregorian::date(1970, 1, 1))).total_milliseconds();
}

}  // namespace

std::optional<ZoneRules> ZoneRules::Find(int zone)
{
    const Zone* found = Registry::Instance().ZoneOf(zone);
    return found ? std::optional(ZoneRules(*found)) : std::nullopt;
}

// The two instants of change are compared here, since boost's local_date_time is an hour out in the zones that
// change at midnight.
bool ZoneRules::IsDaylightTimeAt(int64_t utc) const
{
    const auto& data = *m_zone->data;
    // All comparisons below are made on the zone's standard clock, including the choice of the
    // year whose rules apply.
    const int64_t standardTime = utc + data.base_utc_offset().total_milliseconds();
    const int yearNumber = COleDateTime::FromUnixMilliseconds(standardTime).GetYear();
    // Boost throws for a year outside 1400 to 9999. This comes before the has_dst test, so it also
    // holds for zones without daylight time.
    const boost::gregorian::greg_year year(static_cast<unsigned short>(yearNumber));
    if (!data.has_dst())
        return false;
    const int64_t start = MillisecondsOf(data.dst_local_start_time(year));
    // Boost gives the end on the daylight clock, so the daylight offset is taken off to match
    // standardTime. An end at 02:00 daylight time with a one-hour offset becomes 01:00.
    const int64_t end = MillisecondsOf(data.dst_local_end_time(year)) - data.dst_offset().total_milliseconds();
    // The start belongs to daylight time and the end does not. Where daylight time spans the new
    // year, as from October to April, start is after end and the test becomes "after the start or
    // before the end".
    return start < end ? standardTime >= start && standardTime < end : standardTime >= start || standardTime < end;
}

int64_t ZoneRules::OffsetAt(int64_t utc) const
{
    const auto& data = *m_zone->data;
    const int64_t daylight = IsDaylightTimeAt(utc) ? data.dst_offset().total_milliseconds() : 0;
    return data.base_utc_offset().total_milliseconds() + daylight;
}

std::optional<int64_t> ZoneRules::ToUtc(int64_t local) const
{
    // Reads the local time both ways and accepts it only if exactly one reading agrees with the
    // rules. With a base of -5 hours and a change at 02:00, 02:30 in the skipped spring hour fits
    // neither reading, and 01:30 in the repeated autumn hour fits both. Each gives nothing.
    const int64_t ifStandard = local - m_zone->data->base_utc_offset().total_milliseconds();
    const int64_t ifDaylight = ifStandard - m_zone->data->dst_offset().total_milliseconds();
    const bool isStandard = !IsDaylightTimeAt(ifStandard);
    if (isStandard == IsDaylightTimeAt(ifDaylight))
        return std::nullopt;
    return isStandard ? ifStandard : ifDaylight;
}

bool CTimeTools::LoadTimeZonesFromResources(const CString& folder)
{
    const std::optional<EmbeddedTables> tables = UnpackTables();
    if (!tables)
        return false;
    if (folder.IsEmpty())
        return Registry::Instance().Load(*tables);

    const CString zoneFile = JoinPath(folder, kZoneFile);
    const CString mapFile = JoinPath(folder, kWindowsMapFile);
    // Each step runs only if the one before succeeded, so nothing is loaded unless both files were
    // written, and the map is read after the zones it refers to.
    const bool loaded = ReplaceFileBytes(zoneFile, tables->zones) && ReplaceFileBytes(mapFile, tables->windowsMap) &&
                        LoadTimeZonesFromFile(zoneFile) && LoadTimeZoneMappingFromFile(mapFile);
    // Runs whether or not the loading worked.
    RemoveFile(zoneFile);
    return loaded;
}

bool CTimeTools::LoadTimeZonesFromFile(const CString& path)
{
    const std::optional<std::string> table = ReadFileBytes(path);
    return table && Registry::Instance().LoadZones(*table);
}

bool CTimeTools::LoadTimeZoneMappingFromFile(const CString& path)
{
    const std::optional<std::string> table = ReadFileBytes(path);
    if (table)
        Registry::Instance().LoadWindowsMap(*table);
    // Tells only whether the file could be read; rows that do not fit are skipped silently.
    return table.has_value();
}

int CTimeTools::FindTimeZone(const CString& id)
{
    return Registry::Instance().Find(CStringToStdString(id));
}

CString CTimeTools::GetTimeZoneName(int zone)
{
    return FromWindows1252(Registry::Instance().IdOf(zone).value_or(""));
}

std::map<int, std::string> CTimeTools::GetTimeZoneMap()
{
    return Registry::Instance().Ids();
}

bool CTimeTools::IsValidTimeZone(int zone, bool localCounts)
{
    // The local zone has no entry in the registry, so the caller decides whether it counts.
    return zone == local_tz ? localCounts : Registry::Instance().IdOf(zone).has_value();
}

int CTimeTools::GetCurrentTz()
{
    const CString& country = GetLocale(LOCALE_USER_DEFAULT).isoCountry;
    return Registry::Instance().FindWindowsZone(CStringToStdString(LocalZoneKeyName()), CStringToStdString(country));
}

std::string CTimeTools::CStringToStdString(const CString& text)
{
    return ToWindows1252(text);
}

}  // namespace velto
