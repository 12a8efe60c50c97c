/*
 * Checks the time zone table, the conversion, formatting and rounding of dates, and the notices
 * sent when the clock or the zone changes. Loaded tables, the server's shift and environment
 * variables belong to the whole process, so tests that alter them for good run their body in a
 * child process through ExpectInOwnProcess. A MachineZone sets the zone of the machine, by name or
 * by the path of a file that ZoneFile builds byte by byte. Notices come as callbacks or as
 * messages, and the messages are counted while DispatchMessages runs the queue.
 */
#include "foundation/time_tools.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/encoding.h"
#include "platform/exception.h"
#include "platform/file_system.h"
#include "platform/time_zone.h"
#include "platform/wnd.h"
#include "support/machine_zone.h"
#include "support/printers.h"
#include "support/temporary_folder.h"

namespace velto {
namespace {

using namespace std::chrono_literals;
using Time = CTimeTools;

// Must agree with the rows of the zone table, which KeepTheirNumbers compares by number and by
// name.
constexpr int kNewYork = 132;
constexpr int kParis = 311;
// Lies above WM_USER (1024), so it cannot be mistaken for a system message such as WM_TIMECHANGE.
constexpr uint32_t kMessage = 2000;

CString Iso(const COleDateTime& date)
{
    // With these two flags a failed or null date becomes "(error)" or "(null)", so a test can
    // compare every outcome as text.
    return Time::Format(date, Time::df_iso | Time::df_show_error | Time::df_show_null);
}

COleDateTime At(int year, int month, int day, int hour, int minute = 0)
{
    return COleDateTime(year, month, day, hour, minute, 0);
}

/// A change of the offset that a zone file holds.
struct Transition {
    // Stored in four bytes, which the first version of the format reads as signed, so the moment
    // must lie before the end of that range in January 2038.
    uint32_t at;  ///< In seconds from 1970.
    int32_t offsetSeconds;
};

/// A zone file of one offset, or of two with a transition between them, in the first version of the format.
std::string ZoneFile(int32_t offsetSeconds, std::optional<Transition> transition = std::nullopt)
{
    std::string bytes = "TZif";
    bytes.append(16, '\0');  // the version and the reserved bytes
    // Numbers in a zone file have their highest byte first, whatever the machine's own order:
    // 10800 (0x2A30) becomes 00 00 2A 30.
    const auto append = [&bytes](uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += static_cast<char>(value >> shift);
    };
    // Indicators of UT and of standard time, leap seconds, transitions, local time types, abbreviation bytes.
    const uint32_t transitions = transition ? 1 : 0;
    // The counts fix the length of each block that follows, so they must match what is appended
    // below: with a transition there is one time, one type index and two types, without it no time
    // and one type.
    for (const uint32_t count : {0u, 0u, 0u, transitions, transitions + 1, 4u})
        append(count);
    // All transition times come before all type indices in the format; with a single transition
    // that is simply one time and then one index. Index 1 is the second type, since types count
    // from 0.
    if (transition) {
        append(transition->at);
        bytes += '\1';  // to the second type
    }
    const auto appendType = [&](int32_t offset) {
        append(static_cast<uint32_t>(offset));
        bytes.append(2, '\0');  // not daylight time; the abbreviation at 0
    };
    appendType(offsetSeconds);
    if (transition)
        appendType(transition->offsetSeconds);
    // The length 4 takes in the terminating zero, which the count of abbreviation bytes above
    // includes.
    bytes.append("ZZZ", 4);
    return bytes;
}

/// Handles messages until one is posted to the calling thread, and answers how many there were.
int ThreadPostsWithin(std::chrono::milliseconds wait)
{
    int posts = 0;
    const auto end = std::chrono::steady_clock::now() + wait;
    // Waiting in slices of 100 ms ends the loop soon after the first post. Messages with another
    // number are handled but do not end it. A second post is counted only if the same slice
    // handles it, so a caller that must rule out later ones has to wait again.
    while (posts == 0 && std::chrono::steady_clock::now() < end)
        DispatchMessages(100ms, [&posts](const MSG& message) { posts += message.message == kMessage; });
    return posts;
}

/// For what changes the process for good.
void ExpectInOwnProcess(void (*body)())
{
    // In this style the child starts the test program afresh and runs up to this statement,
    // instead of forking a process that may already have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Failed expectations in the child are not seen by the parent, so they travel as the exit
    // code: HasFailure() gives 1 and the parent's check for 0 fails. _Exit leaves without running
    // static destructors. The body is a plain function pointer, so the lambdas passed here can
    // capture nothing.
    EXPECT_EXIT((body(), std::_Exit(testing::Test::HasFailure())), testing::ExitedWithCode(0), "");
}

TEST(TimeZones, KeepTheirNumbers)
{
    const std::pair<int, CString> zones[] = {{1, u"Africa/Abidjan"},
                                             {kNewYork, u"America/New_York"},
                                             {156, u"America/St_Johns"},
                                             {287, u"Europe/Berlin"},
                                             {kParis, u"Europe/Paris"}};
    const TemporaryFolder folder;
    ASSERT_TRUE(Time::LoadTimeZonesFromResources(folder.Path()));
    EXPECT_EQ(ListFolder(folder.Path()).size(), 1u);
    for (const auto& [number, id] : zones) {
        // The names are looked up in capitals and still found, while GetTimeZoneName gives back
        // the usual spelling.
        EXPECT_EQ(Time::FindTimeZone(ToUpper(id)), number);
        EXPECT_EQ(Time::GetTimeZoneName(number), id);
    }
    for (const auto& [number, id] : Time::GetTimeZoneMap())
        EXPECT_TRUE(Time::GetCurrentTimeTz(number).IsValid()) << id;
    EXPECT_EQ(Time::FindTimeZone(u"Europe/Atlantis"), Time::invalid_tz);
    EXPECT_FALSE(Time::IsValidTimeZone(Time::local_tz, false));
    EXPECT_FALSE(Time::LoadTimeZoneMappingFromFile(folder.PathOf(u"missing")));
    // A row with too few columns makes the whole load fail; the header line alone is not what is
    // refused.
    EXPECT_FALSE(Time::LoadTimeZonesFromFile(folder.Write(u"short.csv", "header\nA/B,1,2\n")));
}

TEST(TimeZones, LoadTheLibrarysTablesWithoutWritingAFile)
{
    ExpectInOwnProcess([] {
        const TemporaryFolder folder;
        // Sends temporary files to the watched folder, so one left behind by the load would show
        // up in the listing.
        setenv("TMPDIR", ToUtf8(folder.Path()).c_str(), 1);
        EXPECT_TRUE(Time::LoadTimeZonesFromResources());
        EXPECT_TRUE(ListFolder(folder.Path()).empty());
    });
}

TEST(TimeZones, LoadFromAHostsOwnFiles)
{
    ExpectInOwnProcess([] {
        const TemporaryFolder folder;
        const MachineZone zone("Europe/Berlin");
        Time::UpdateTimeZoneInfo();
        EXPECT_EQ(Time::GetCurrentTz(), 287);
        // The header line is skipped and the first row becomes number 1, in place of
        // Africa/Abidjan.
        EXPECT_TRUE(Time::LoadTimeZonesFromFile(folder.Write(u"z", "header\nOwn/Zone,O,O,,,-03:30:00,,,,,\n")));
        // Berlin's Windows name is mapped to two zones. No/Such is not in the table and is passed
        // over, so the current zone turns from 287 into 1, the number of Own/Zone.
        EXPECT_TRUE(
            Time::LoadTimeZoneMappingFromFile(folder.Write(u"m", "W. Europe Standard Time\tGB\tNo/Such Own/Zone\n")));
        EXPECT_EQ(Time::GetCurrentTz(), 1);
        // Loading a file of one zone leaves the higher numbers with their names.
        EXPECT_EQ(Time::GetTimeZoneName(kParis), u"Europe/Paris");
    });
}

TEST(TimeTools, ConvertsBetweenZones)
{
    const COleDateTime noon = At(2021, 7, 1, 12);
    // In July Paris is two hours ahead of UTC and New York four behind: 12:00 becomes 10:00 and
    // then 06:00.
    EXPECT_EQ(Iso(Time::DateTimeFromTzToUTC(noon, kParis)), u"2021-07-01T10:00:00.000");
    EXPECT_EQ(Iso(Time::DateTimeFromTzToTz(noon, kParis, kNewYork)), u"2021-07-01T06:00:00.000");
    EXPECT_EQ(Iso(Time::DateTimeFromUTCToTz(At(2021, 1, 1, 12), 156)), u"2021-01-01T08:30:00.000");
    // 01:00 UTC is the very moment at which Paris leaves summer time, so the new offset of one
    // hour already counts.
    EXPECT_EQ(Iso(Time::DateTimeFromUTCToTz(At(2021, 10, 31, 1), kParis)), u"2021-10-31T02:00:00.000");

    // Santiago lies in the south and puts its clocks back at midnight.
    const int santiago = Time::FindTimeZone(u"America/Santiago");
    // The clocks go back at 03:00 UTC. Half an hour before, the offset is -3 hours, half an hour
    // after it is -4, and both moments read 23:30 on the 6th.
    EXPECT_EQ(Iso(Time::DateTimeFromUTCToTz(At(2024, 4, 7, 2, 30), santiago)), u"2024-04-06T23:30:00.000");
    EXPECT_EQ(Iso(Time::DateTimeFromUTCToTz(At(2024, 4, 7, 3, 30), santiago)), u"2024-04-06T23:30:00.000");

    // The first time is skipped in Paris when the clocks go forward, the second occurs twice. The
    // conversion to UTC answers an error, the one between zones hands the date back unchanged.
    for (const COleDateTime& unclear : {At(2021, 3, 28, 2, 30), At(2021, 10, 31, 2, 30)}) {
        EXPECT_EQ(Iso(Time::DateTimeFromTzToUTC(unclear, kParis, true)), u"(error)");
        EXPECT_EQ(Time::DateTimeFromTzToTz(unclear, kParis, kNewYork, true), unclear);
    }
    // For an unknown zone the last argument decides: true gives the date back as it came, false
    // gives an error.
    EXPECT_EQ(Time::DateTimeFromTzToUTC(noon, 9999, true), noon);
    EXPECT_EQ(Time::DateTimeFromTzToTz(noon, 9999, kParis, true), noon);
    EXPECT_EQ(Iso(Time::DateTimeFromTzToTz(noon, kParis, 9999, false)), u"(error)");
    EXPECT_EQ(Iso(Time::DateTimeFromTzToTz(At(1500, 1, 1, 0), Time::local_tz, kParis, false)), u"(error)");
    EXPECT_EQ(Iso(Time::DateTimeFromTzToUTC(noon, Time::invalid_tz, false)), u"(error)");
    EXPECT_EQ(Iso(Time::DateTimeFromUTCToTz(Time::m_odtNull, kParis, false)), u"(null)");
    // The variant ending in _system throws for a year this early, while the plain one turns the
    // same input into an error date.
    EXPECT_THROW(Time::DateTimeFromTzToUTC_system(At(1300, 1, 1, 0), kParis), std::out_of_range);
    EXPECT_EQ(Iso(Time::DateTimeFromTzToUTC(At(1300, 1, 1, 0), kParis)), u"(error)");
}

TEST(TimeTools, FollowsTheMachinesZone)
{
    {
        const MachineZone zone("Asia/Tokyo");
        EXPECT_EQ(Time::UpdateTimeZoneInfo(), TIME_ZONE_ID_UNKNOWN);
        // The offset must stay 9 * 3600 = 32400 seconds however often it is asked for.
        for (int call = 0; call < 10000; ++call)
            ASSERT_EQ(Time::GetCurrentUTCOffsetLocal(), 32400);
        EXPECT_TRUE(Time::GetCurrentTimeLocalAsText(true).EndsWith(u"+9:00:00"));
        // 0.25 is 06:00 on 1899-12-30, and nine hours earlier lies before day zero. There the
        // fraction still counts forward within the day, so the result is stored as -1.875 and not
        // as -0.125.
        EXPECT_EQ(Iso(Time::DateTimeLocalToUTC(COleDateTime(0.25))), u"1899-12-29T21:00:00.000");
    }
    const MachineZone zone("America/New_York");
    std::vector<Time::TIME_OFFSET_RANGE> ranges;
    Time::GetUTCOffsetRanges(At(2021, 1, 1, 0), At(2022, 1, 1, 0), ranges);
    // Adds its two ranges behind the three of the first call, as the vector is not cleared.
    // Offsets are in minutes here: -300 is five hours behind UTC.
    Time::GetUTCOffsetRanges(At(2021, 11, 7, 1, 30), At(2021, 11, 7, 2, 30), ranges);
    CString listed;
    for (const auto& range : ranges)
        listed.AppendFormat(u"%d to %s; ", range.offset, range.end.Format(u"%m-%d %H:%M"));
    EXPECT_EQ(listed, u"-300 to 03-14 02:00; -240 to 11-07 02:00; -300 to 01-01 00:00; "
                      u"-240 to 11-07 02:30; -300 to 11-07 02:30; ");

    TIME_DYNAMIC_ZONE_INFORMATION rules;
    GetDynamicTimeZoneInformation(rules);
    // In the rules, M3.2.0 is the second Sunday of March and M11.1.0 the first Sunday of November.
    EXPECT_EQ(Time::FormatToPosixTimeString(rules),
              u"Eastern Standard Time-5:0Eastern Daylight Time1:0,M3.2.0/02:00:00,M11.1.0/02:00:00");
}

TEST(TimeTools, FollowsAServersClockOnceSynchronised)
{
    ExpectInOwnProcess([] {
        const MachineZone zone("Asia/Tokyo");
        Time::SetTimeSyncChangeNotifier(HWND{}, GetCurrentThreadId(), kMessage);
        Time::SetUTCShift_sec(3600);
        // A text this short is ignored, so the shift set before it has no effect yet and Tokyo
        // stays at 32400.
        Time::SetSyncData(u"too short");
        EXPECT_EQ(Time::GetCurrentUTCOffsetLocal(), 32400);

        // Long enough to count as synchronised although it holds no date: the shift now applies,
        // 32400 + 3600 = 36000, but no message is posted.
        Time::SetSyncData(u"this is no date at all");
        EXPECT_EQ(DispatchMessages(), 0);
        EXPECT_EQ(Time::GetCurrentUTCOffsetLocal(), 36000);
        // Zone 1 is at UTC itself, so only the shift remains, with its sign reversed.
        EXPECT_EQ(Time::GetCurrentUTCOffsetTz(1), -3600);
        EXPECT_EQ(Time::DateTimeLocalToUTC(At(2021, 7, 1, 12)), At(2021, 7, 1, 2));
        EXPECT_EQ(Time::DateTimeUTCToLocal(At(2021, 7, 1, 2)), At(2021, 7, 1, 12));
        EXPECT_EQ(Iso(Time::DateTimeLocalToUTC(At(1500, 1, 1, 0))), u"(error)");

        Time::SetSyncData(u"2021-03-04T05:06:07+03600");
        EXPECT_EQ(DispatchMessages(), 1);
        // Compared up to the minute only, which leaves the seconds free to differ.
        EXPECT_TRUE(Time::GetSyncData().StartsWith(u"2021-03-04T05:06:"));
    });
}

TEST(TimeTools, FormatsForDisplay)
{
    const COleDateTime date(2021, 3, 4, 5, 6, 7);
    EXPECT_EQ(Time::Format(date), u"04/03/2021 05:06");
    // A date of today is shown by its time alone.
    EXPECT_EQ(Time::Format(Time::CombineDateTimeParts(Time::GetCurrentTimeLocal(), date)), u"05:06");
    // The second argument is an offset in seconds that is added to the date: 19800 is 5:30 hours,
    // so 05:06:07 becomes 10:36:07.
    EXPECT_EQ(Time::Format(date, 19800, Time::df_iso), u"2021-03-04T10:36:07.000+05:30");
    EXPECT_EQ(Time::Format(date, -1800, Time::df_log | Time::df_long | Time::df_utc_offset),
              u"4 March 2021 04:36:07 (UTC -00:30)");
    EXPECT_EQ(Time::Format(Time::m_odtNull), u"");
}

TEST(TimeTools, RoundsByTheNextSmallerField)
{
    using Precision = Time::RoundColeDateTimePrecision;
    // Only the field just below the precision decides: 29 seconds round down whatever the
    // milliseconds, and hour 11 rounds the day down even at 11:59:59.6. Rounding up carries on, as
    // from 23:59:59.5 into February. The dates of 1850 have negative serials. Precision 4 leaves
    // the date as it is, milliseconds included.
    const struct {
        SYSTEMTIME fields;
        Precision precision;
        CString expected;
    } cases[] = {
        {{2021, 1, 0, 31, 10, 29, 30, 0}, Precision::Minute, u"2021-01-31T10:30:00.000"},
        {{2021, 1, 0, 31, 10, 29, 29, 600}, Precision::Minute, u"2021-01-31T10:29:00.000"},
        {{2021, 1, 0, 31, 23, 59, 59, 500}, Precision::Second, u"2021-02-01T00:00:00.000"},
        {{1850, 1, 0, 31, 11, 59, 59, 600}, Precision::Day, u"1850-01-31T00:00:00.000"},
        {{1850, 1, 0, 31, 11, 59, 59, 600}, static_cast<Precision>(4), u"1850-01-31T11:59:59.600"},
    };
    for (const auto& test : cases) {
        double serial = 0;
        ASSERT_TRUE(Time::SystemTimeToVariantTimeWithMilliseconds(test.fields, &serial));
        EXPECT_EQ(Iso(Time::RoundCOleDateTime(COleDateTime(serial), test.precision)), test.expected);
    }
    EXPECT_THROW(Time::RoundCOleDateTimeRounder(1, 5), CInvalidArgException);
}

TEST(TimeTools, TellsOfANewShiftTheWindowRatherThanTheThread)
{
    ExpectInOwnProcess([] {
        struct CountingWindow : CWnd {
            LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override
            {
                received += message == kMessage;
                return CWnd::WindowProc(message, wParam, lParam);
            }
            int received = 0;
        } window;
        // Both a window and a thread are given, and the window takes precedence: it receives the
        // one message and the thread none.
        Time::SetTimeSyncChangeNotifier(window.GetSafeHwnd(), GetCurrentThreadId(), kMessage);
        Time::NotifyTimeSyncChanged();
        int toThread = 0;
        DispatchMessages({}, [&toThread](const MSG&) { ++toThread; });
        EXPECT_EQ(window.received, 1);
        EXPECT_EQ(toThread, 0);

        // Message number 0 switches the notice off, even with a window given.
        Time::SetTimeSyncChangeNotifier(window.GetSafeHwnd(), 0, 0);
        Time::NotifyTimeSyncChanged();
        EXPECT_EQ(DispatchMessages(), 0);
    });
}

TEST(TimeTools, ReportsABurstOfSystemTimeChangesOnce)
{
    static int callbacks;
    // A static keeps its value when the test is repeated in the same process, so it is set back
    // here.
    callbacks = 0;
    const uint32_t thread = GetCurrentThreadId();
    // Without a window or a thread there is nowhere to post, and the call answers false.
    EXPECT_FALSE(Time::SetSystemTimeChangedMonitor(HWND{}, 0, kMessage));
    Time::SetSystemTimeChangedMonitor([] { ++callbacks; });
    Time::SetSystemTimeChangedMonitor(HWND{}, thread, kMessage);
    for (int i = 0; i < 3; ++i)
        BroadcastMessage(WM_TIMECHANGE);

    int posts = 0;
    // Goes on until 700 ms pass without a message, so that a second report arriving late would
    // still be counted.
    while (DispatchMessages(700ms, [&posts](const MSG& message) { posts += message.message == kMessage; }) > 0) {
    }
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(posts, 1);

    // This test shares its process with others, so both monitors are taken off again: the callback
    // by null, the message by number 0. The next broadcast must then reach neither.
    Time::SetSystemTimeChangedMonitor(nullptr);
    Time::SetSystemTimeChangedMonitor(HWND{}, thread, 0);
    BroadcastMessage(WM_TIMECHANGE);
    EXPECT_EQ(DispatchMessages(), 0);
}

TEST(TimeTools, HearOfAReplacedZoneFileAndOfANewZoneOfTheProcess)
{
    ExpectInOwnProcess([] {
        static int callbacks;
        const TemporaryFolder folder;
        const CString file = folder.Write(u"zone", ZoneFile(3 * 3600));
        // The leading colon makes the C library take the rest of TZ as the path of a zone file.
        const MachineZone zone((":" + ToUtf8(file)).c_str());
        Time::UpdateTimeZoneInfo();
        EXPECT_TRUE(Time::GetCurrentTimeLocalAsText(false).EndsWith(u"+3:00:00"));
        Time::SetSystemTimeChangedMonitor([] { ++callbacks; });
        Time::SetSystemTimeChangedMonitor(HWND{}, GetCurrentThreadId(), kMessage);

        // As the system replaces its own zone file.
        const CString next = folder.Write(u"next", ZoneFile(5 * 3600 + 1800));
        // Renaming swaps the whole file in one step, so a reader finds either the old zone or the
        // new one, never half a file.
        ASSERT_EQ(std::rename(ToUtf8(next).c_str(), ToUtf8(file).c_str()), 0);
        EXPECT_EQ(ThreadPostsWithin(5s), 1);
        EXPECT_EQ(callbacks, 1);
        EXPECT_TRUE(Time::GetCurrentTimeLocalAsText(false).EndsWith(u"+5:30:00"));
        EXPECT_EQ(Time::GetCurrentUTCOffsetLocal(), 5 * 3600 + 1800);

        // Here the variable itself changes, not the file, and no call tells the library of it: the
        // monitor has to notice by itself.
        setenv("TZ", (":" + ToUtf8(folder.Write(u"west", ZoneFile(-4 * 3600)))).c_str(), 1);
        EXPECT_EQ(ThreadPostsWithin(5s), 1);
        EXPECT_EQ(callbacks, 2);
        EXPECT_TRUE(Time::GetCurrentTimeLocalAsText(false).EndsWith(u"-4:00:00"));
    });
}

TEST(TimeTools, ReadTheZoneFileOfTheProcessAgainOnlyOnceItHasChanged)
{
    ExpectInOwnProcess([] {
        const TemporaryFolder folder;
        const CString file = folder.Write(u"zone", ZoneFile(3 * 3600));
        const MachineZone zone((":" + ToUtf8(file)).c_str());
        // Copied into a string, because the pointer from getenv may not outlast a change of the
        // environment.
        const std::string given = std::getenv("TZ");
        Time::UpdateTimeZoneInfo();
        std::atomic<bool> done = false;
        std::atomic<int> otherTexts = 0;
        // Reads TZ without pause while the zone is updated 1000 times, so a value swapped in even
        // briefly can be caught. The flag and the counter are atomic because both threads use
        // them.
        std::thread host([&] {
            while (!done)
                otherTexts += given != std::getenv("TZ");
        });
        for (int reading = 0; reading < 1000; ++reading)
            Time::UpdateTimeZoneInfo();
        done = true;
        host.join();
        EXPECT_EQ(otherTexts, 0) << "another thread reads TZ as it was set";

        // Rewritten in place, as an editor may do. The C library tells a file by its time to the second.
        const std::filesystem::path path = ToUtf8(file);
        // The transition lies one second after the start of 1970, so the second offset, -2 hours,
        // is the one in force now.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << ZoneFile(-3600, Transition{1, -2 * 3600});
        // Both writes may fall within the same second; ten seconds more make the file's time
        // differ for certain.
        std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + 10s);
        Time::UpdateTimeZoneInfo();
        EXPECT_TRUE(Time::GetCurrentTimeLocalAsText(false).EndsWith(u"-2:00:00"));
    });
}

TEST(TimeTools, HearOfTheOffsetThatTheZoneChangesAtATransition)
{
    ExpectInOwnProcess([] {
        static int callbacks;
        const TemporaryFolder folder;
        // Leaves two seconds to set up the monitors and to see the first offset before the zone
        // changes.
        const auto soon = static_cast<uint32_t>(std::time(nullptr) + 2);
        const CString file = folder.Write(u"zone", ZoneFile(3600, Transition{soon, 2 * 3600}));
        const MachineZone zone((":" + ToUtf8(file)).c_str());
        Time::UpdateTimeZoneInfo();
        EXPECT_TRUE(Time::GetCurrentTimeLocalAsText(false).EndsWith(u"+1:00:00"));
        Time::SetSystemTimeChangedMonitor([] { ++callbacks; });
        Time::SetSystemTimeChangedMonitor(HWND{}, GetCurrentThreadId(), kMessage);

        EXPECT_EQ(ThreadPostsWithin(6s), 1);
        EXPECT_EQ(callbacks, 1);
        EXPECT_TRUE(Time::GetCurrentTimeLocalAsText(false).EndsWith(u"+2:00:00"));
        // ThreadPostsWithin stops at the first post, so a repeated notice would show only in this
        // further wait.
        EXPECT_EQ(ThreadPostsWithin(2s), 0) << "told once";
    });
}

}  // namespace
}  // namespace velto
