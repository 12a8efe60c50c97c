#pragma once

#include <cstdint>
#include <optional>

namespace velto {

/// The offsets of one zone of the zone table. Times are milliseconds since 1970-01-01 00:00, offsets milliseconds,
/// local minus UTC. Outside the years 1400 to 9999 every question throws std::out_of_range. Thread-safe.
class ZoneRules {
public:
    struct Zone;

    /// Nothing for a number that names no zone, or a zone without data.
    static std::optional<ZoneRules> Find(int zone);

    bool IsDaylightTimeAt(int64_t utc) const;
    int64_t OffsetAt(int64_t utc) const;
    /// Nothing for a local time that is skipped or occurs twice.
    std::optional<int64_t> ToUtc(int64_t local) const;

private:
    explicit ZoneRules(const Zone& zone) : m_zone(&zone) {}

    const Zone* m_zone;  ///< Zones are never removed from the table.
};

}  // namespace velto
