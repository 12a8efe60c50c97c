#include <gtest/gtest.h>

#include "foundation/static_tools.h"
#include "platform/ole_date_time.h"
#include "support/machine_zone.h"
#include "support/printers.h"

namespace velto {
namespace {

TEST(DateTexts, ReadsIsoDatesIntoUtc)
{
    const std::pair<CString, CString> cases[] = {
        {u"2021", u"2021-01-01T00:00:00.000"},
        {u"2021-03-04T05", u"2021-03-04T05:00:00.000"},
        {u"2021-03-04T05:06:07.5Z", u"2021-03-04T05:06:07.500"},
        {u"2021-03-04T05:06:07.12345+02:00", u"2021-03-04T03:06:07.123"},
        {u"1899-12-28T23:00:00-02:30", u"1899-12-29T01:30:00.000"},
        {u"2021-02-30", u"(invalid)"},
        {u"2021-03-04T24:00:00", u"(invalid)"},
        {u"(null)", u"(null)"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(CStaticTools::ToString(CStaticTools::ToDateTime(text), true), expected);

    COleDateTime date;
    EXPECT_TRUE(CStaticTools::IsDateTime(u"2021-02-30", date));
    for (const CString text : {u"202", u"2021/03/04", u"2021-13-01", u"2021-3", u"2021-03-04T05:06:07+02"})
        EXPECT_FALSE(CStaticTools::IsDateTime(text, date)) << text;
}

TEST(DateTexts, WritesWholeSecondsWithoutLosingAMillisecond)
{
    for (int minute = 0; minute < 1440; ++minute) {
        const COleDateTime date(2021, 7, 1, minute / 60, minute % 60, minute % 59);
        ASSERT_EQ(CStaticTools::ToString(date, true), CStaticTools::ToString(date, false) + u".000");
    }
    EXPECT_EQ(CStaticTools::ToString(COleDateTime(44196.999999999), true), u"2021-01-01T00:00:00.000");
}

TEST(DateTexts, ReadsByAFormat)
{
    // The expected text holds the date, the time, the weekday, the day of the year and the unread rest.
    const struct {
        const char16_t* text;
        const char16_t* format;
        CString expected;
    } cases[] = {
        {u"4/7/2021 on", u"%#d/%#m/%Y", u"2021-7-4 0:0 0 184  on"},
        {u"12:30 AM", u"%I:%M %p", u"1900-1-0 0:30 0 0 "},
        {u"68/1/2 01:15:00PM", u"%D %r", u"2068-1-2 13:15 1 1 "},
        {u"March 5 69", u"%b %e %Ey", u"1969-3-5 0:0 3 63 "},
        {u"2020 61", u"%Y %j", u"2020-3-1 0:0 0 60 "},
        {u"1905 Jan 1 Fri", u"%C%y %B %d %a", u"1905-1-1 0:0 5 0 "},
        {u"452021", u"%d%m%Y", u"2021-5-4 0:0 2 123 "},
        {u"86400", u"%s", u"1970-1-2 9:0 5 1 "},
        {u"32", u"%d", u"refused"},
        {u"march", u"%B", u"refused"},
        {u"+0100", u"%z", u"refused"},
        {u"1", u"%Ed", u"refused"},
        {u"1", u"%", u"refused"},
    };
    const MachineZone zone("Asia/Tokyo");
    for (const auto& test : cases) {
        std::tm at{};
        const char16_t* rest = CStaticTools::ReadDateByFormat(test.text, test.format, at);
        EXPECT_EQ(rest ? Formatted(u"%d-%d-%d %d:%d %d %d %s", at.tm_year + 1900, at.tm_mon + 1, at.tm_mday, at.tm_hour,
                                   at.tm_min, at.tm_wday, at.tm_yday, rest)
                       : CString(u"refused"),
                  test.expected);
    }
}

TEST(DateTexts, ConvertsThroughTheMachinesZoneAndLocale)
{
    const MachineZone zone("Asia/Tokyo");
    const COleDateTime local(2021, 1, 1, 9, 0, 0);
    EXPECT_EQ(CStaticTools::GetTimeShiftUTC(), -540);
    EXPECT_EQ(CStaticTools::LocalTimeToUTC(local), COleDateTime(2021, 1, 1, 0, 0, 0));
    EXPECT_EQ(CStaticTools::COleDateTimeToCTime(local).GetTime(), 1609459200);
    EXPECT_EQ(CStaticTools::CTimeToCOleDateTime(1609459200), local);
    EXPECT_TRUE(CStaticTools::CTimeToCOleDateTime(0).IsNull());
    EXPECT_NEAR(CStaticTools::DiffCOleDateTimeInSeconds(COleDateTime(2021, 1, 2, 9, 0, 10), local), 10, 1e-4);
    EXPECT_EQ(CStaticTools::CompareCOleDateTimes(COleDateTime::Null(), local), -1);
    EXPECT_EQ(CStaticTools::LocalDateToUDF(u"3/4/2021"), u"2021-04-03");
    EXPECT_EQ(CStaticTools::UDFToLocalDate(u"2021-04-03"), u"03/04/2021");
    EXPECT_EQ(CStaticTools::UDFToLocalDate(u"10:30"), u"INVALID DATE");
}

}  // namespace
}  // namespace velto
