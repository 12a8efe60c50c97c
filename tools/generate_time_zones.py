#!/usr/bin/env python3
"""Writes resources/time_zones.zip from the machine's tzdata and ICU.

The archive holds the zone table, in the format of boost.date_time, and the map from Windows zone names to zone IDs.
A zone's number is its line in the table and is stored by hosts, so the zones of the existing archive keep their lines
and new ones go to the end. The table holds today's rules only.
"""

import ctypes
import ctypes.util
import re
import zipfile
from pathlib import Path

ZONEINFO = Path("/usr/share/zoneinfo")
ARCHIVE = Path(__file__).resolve().parent.parent / "resources" / "time_zones.zip"
ZONE_TABLE = "TimeTools_date_time_zonespec.csv"
WINDOWS_MAP = "WindowsToIANA.csv"

COLUMNS = ["ID", "STD ABBR", "STD NAME", "DST ABBR", "DST NAME", "GMT offset", "DST adjustment",
           "DST Start Date rule", "Start time", "DST End date rule", "End time"]
FIXED_NUMBERS = {"Africa/Abidjan": 1, "America/New_York": 132, "America/St_Johns": 156, "Europe/Berlin": 287,
                 "Europe/Paris": 311}
ZONES_WITHOUT_COUNTRY = ([f"Etc/GMT{-hours:+d}" for hours in range(-12, 15) if hours] +
                         ["Etc/GMT", "Etc/UTC", "EST5EDT", "CST6CDT", "MST7MDT", "PST8PDT"])
LONG_NAMES = {("EST", "EDT"): "Eastern", ("CST", "CDT"): "Central", ("MST", "MDT"): "Mountain",
              ("PST", "PDT"): "Pacific"}

NAME = r"(<[^>]+>|[A-Za-z]+)"
TIME = r"([-+]?[\d:]+)"
POSIX_RULE = re.compile(rf"{NAME}{TIME}(?:{NAME}{TIME}?,([^,/]+)(?:/{TIME})?,([^,/]+)(?:/{TIME})?)?")


def seconds(text):
    total = sum(int(part) * unit for part, unit in zip(text.lstrip("+-").split(":"), (3600, 60, 1)))
    return -total if text.startswith("-") else total


def duration(total):
    return f"{'-' if total < 0 else '+'}{abs(total) // 3600:02}:{abs(total) // 60 % 60:02}:{abs(total) % 60:02}"


def change(day, time):
    month, week, weekday = day[1:].split(".")
    return [f"{-1 if week == '5' else week};{weekday};{month}", duration(seconds(time or "2"))]


def fixed_row(zone, name, offset):
    return [zone, name, name, "", "", duration(offset), duration(0), "", "", "", duration(0)]


def zone_row(zone):
    """The last line of a compiled zone file is the POSIX rule that holds from its last listed change on."""
    rule = (ZONEINFO / zone).read_bytes().split(b"\n")[-2].decode()
    standard, west, daylight, daylight_west, start, start_time, end, end_time = POSIX_RULE.fullmatch(rule).groups()
    standard, offset = standard.strip("<>"), -seconds(west)
    if not daylight:
        return fixed_row(zone, standard, offset)
    daylight = daylight.strip("<>")
    saving = -seconds(daylight_west) - offset if daylight_west else 3600
    if not start.startswith("M"):  # Daylight time all year.
        return fixed_row(zone, daylight, offset + saving)
    start, end = change(start, start_time), change(end, end_time)
    if saving < 0:  # Ireland calls its summer time standard.
        standard, daylight, offset, saving, start, end = daylight, standard, offset + saving, -saving, end, start
    region = LONG_NAMES.get((standard, daylight)) if zone != "America/Havana" else None
    names = (f"{region} Standard Time", f"{region} Daylight Time") if region else (standard, daylight)
    return [zone, standard, names[0], daylight, names[1], duration(offset), duration(saving), *start, *end]


def numbered_zones():
    lines = (ZONEINFO / "zone.tab").read_text().splitlines()
    known = sorted(line.split("\t")[2] for line in lines if not line.startswith("#")) + ZONES_WITHOUT_COUNTRY
    if ARCHIVE.exists():
        rows = zipfile.ZipFile(ARCHIVE).read(ZONE_TABLE).decode().splitlines()[1:]
        zones = [row.split('"')[1] for row in rows]
        return zones + [zone for zone in known if zone not in zones]
    zones = [zone for zone in known if zone not in FIXED_NUMBERS]
    for zone, number in FIXED_NUMBERS.items():
        zones.insert(number - 1, zone)
    return zones


def icu_windows_zones():
    """Yields (Windows name, territory, zone IDs) from ICU's resource bundle."""
    library = ctypes.util.find_library("icuuc")
    icu, version = ctypes.CDLL(library), library.split(".so.")[1]
    status = ctypes.c_int(0)

    def call(name, result, *arguments):
        function = getattr(icu, f"{name}_{version}")
        function.restype = result
        value = function(*arguments, ctypes.byref(status))
        if status.value > 0:
            raise RuntimeError(f"{name} failed with ICU error {status.value}")
        return ctypes.c_void_p(value) if result is ctypes.c_void_p else value

    def children(bundle):
        for index in range(call("ures_getSize", ctypes.c_int, bundle)):
            child = call("ures_getByIndex", ctypes.c_void_p, bundle, index, None)
            yield call("ures_getKey", ctypes.c_char_p, child).decode(), child

    root = call("ures_openDirect", ctypes.c_void_p, None, b"windowsZones")
    for name, territories in children(call("ures_getByKey", ctypes.c_void_p, root, b"mapTimezones", None)):
        for territory, entry in children(territories):
            length = ctypes.c_int(0)
            text = call("ures_getString", ctypes.c_void_p, entry, ctypes.byref(length))
            yield name, territory, ctypes.string_at(text, 2 * length.value).decode("utf-16").split()


def windows_rows(zones):
    """ICU keeps names that tzdata has since replaced, such as Asia/Calcutta."""
    lines = (line.split() for line in (ZONEINFO / "tzdata.zi").read_text().splitlines())
    links = {words[2]: words[1] for words in lines if words[0] == "L"}
    for name, territory, ids in icu_windows_zones():
        ours = dict.fromkeys(zone if zone in zones else links.get(zone) for zone in ids)
        if listed := [zone for zone in ours if zone in zones]:
            yield [name, territory, " ".join(listed)]


def main():
    zones = numbered_zones()
    members = {
        ZONE_TABLE: [",".join(f'"{field}"' for field in row) for row in [COLUMNS, *map(zone_row, zones)]],
        WINDOWS_MAP: ["\t".join(row) for row in windows_rows(zones)],
    }
    with zipfile.ZipFile(ARCHIVE, "w") as archive:
        for name, lines in members.items():
            # A bare ZipInfo has a fixed date, so the same data gives the same bytes.
            archive.writestr(zipfile.ZipInfo(name), "".join(line + "\r\n" for line in lines), zipfile.ZIP_DEFLATED)


if __name__ == "__main__":
    main()
