/*
 * Checks dates, locales and variants, mostly by turning a result into text and comparing it with a
 * table. A COleDateTime holds days since 1899-12-30 as a double, and Text gives an invalid date a
 * word of its own, so one table can hold both good and refused input. Parsing and formatting
 * follow a locale identifier, and calls without one use the British default that the locale test
 * confirms. SetUserDefaultLCID is called only with identifiers it must refuse, so that default
 * stays put for the other tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "platform/locale.h"
#include "platform/ole_date_time.h"
#include "platform/ole_variant.h"
#include "platform/time_zone.h"
#include "support/printers.h"

namespace velto {
namespace {

CString Text(const COleDateTime& date)
{
    return date.IsValid() ? date.Format(u"%Y-%m-%d %H:%M:%S") : CString(u"refused");
}

TEST(DateTime, SplitsSerialNumbersRoundedToTheSecond)
{
    // Before day zero the whole part counts days back while the fraction still runs forward from
    // midnight: -1.25 is day -1 at a quarter of the day, 06:00 on the 29th. Rounding may carry
    // into the next day, so 44196.9999999 becomes midnight of 44197, and 2958465.9999999 is
    // invalid because the carry passes the last day of 9999.
    const std::pair<double, CString> cases[] = {
        {0, u"1899-12-30 00:00:00"},
        {-1.25, u"1899-12-29 06:00:00"},
        {-1.9999999, u"1899-12-30 00:00:00"},
        {44196.9999999, u"2021-01-01 00:00:00"},
        {-657434, u"0100-01-01 00:00:00"},
        {2958465.5, u"9999-12-31 12:00:00"},
        {2958465.9999999, u"Invalid DateTime"},
        {-999999.99, u"Invalid DateTime"},
        {NAN, u"Invalid DateTime"},
    };
    for (const auto& [serial, text] : cases)
        EXPECT_EQ(Text(COleDateTime(serial)), text) << serial;
    EXPECT_EQ(COleDateTime(1899, 12, 29, 6, 0, 0).m_dt, -1.25);
    EXPECT_FALSE(COleDateTime(1900, 2, 29, 0, 0, 0).IsValid());
    EXPECT_EQ(COleDateTime(2020, 12, 31, 5, 0, 0).GetDayOfYear(), 366);
    EXPECT_EQ(COleDateTime(2021, 7, 4, 5, 0, 0).GetDayOfWeek(), 1);
}

TEST(DateTime, CountsLinearlyAcrossDayZero)
{
    EXPECT_EQ((COleDateTime(0.25) - COleDateTimeSpan(1.0)).m_dt, -1.25);
    // Taking a tiny span from zero must not end in day -1 with a fraction of a whole day.
    EXPECT_EQ((COleDateTime(0.0) - COleDateTimeSpan(1e-20)).m_dt, 0);
    // -1.25 stands 0.75 days before zero, so the distance to 1.0 is 1.75 days, or 42 hours;
    // subtracting the raw numbers would give 2.25 days.
    EXPECT_EQ((COleDateTime(1.0) - COleDateTime(-1.25)).GetTotalHours(), 42);
    // 06:00 comes before 18:00 on the same day, though -1.25 is the larger number.
    EXPECT_LT(COleDateTime(-1.25), COleDateTime(-1.75));
    EXPECT_TRUE((COleDateTime::Null() + COleDateTimeSpan(1.0)).IsNull());
}

TEST(DateTime, ReadsWhatPeopleWrite)
{
    // The locale sets the order of day, month and year, but 25 can be no month, so 25/12/49 is
    // read day first even under 1033. The two-digit year 49 becomes 2049 and 50 becomes 1950. A
    // missing day becomes 1, and a missing date becomes day zero.
    const struct {
        CString text;
        LCID locale;
        CString expected;
        uint32_t flags = 0;
    } cases[] = {
        {u"3/4/2021", 2057, u"2021-04-03 00:00:00"},
        {u"3/4/2021", 1033, u"2021-03-04 00:00:00"},
        {u"25/12/49", 1033, u"2049-12-25 00:00:00"},
        {u"3.4.50 7:08", 1031, u"1950-04-03 07:08:00"},
        {u"21/3/4", 1041, u"2021-03-04 00:00:00"},
        {u"2021-03-04T05:06:07", 2057, u"2021-03-04 05:06:07"},
        {u"Thursday, March 4, 2021 12:30 am", 2057, u"2021-03-04 00:30:00"},
        {u"4 FÉVR. 2021", 1036, u"2021-02-04 00:00:00"},
        {u"04-Mar-21 3pm", 1036, u"2021-03-04 15:00:00"},
        {u"May 2021", 2057, u"2021-05-01 00:00:00"},
        {u" 1:15 PM ", 2057, u"1899-12-30 13:15:00"},
        {u"10.30", 1035, u"1899-12-30 10:30:00", VAR_TIMEVALUEONLY},
        {u"3/4/2021 10:30", 2057, u"1899-12-30 10:30:00", VAR_TIMEVALUEONLY},
        {u"3/4/2021 10:30", 2057, u"2021-04-03 00:00:00", VAR_DATEVALUEONLY},
    };
    for (const auto& test : cases) {
        COleDateTime date;
        date.ParseDateTime(test.text, test.flags, test.locale);
        EXPECT_EQ(Text(date), test.expected) << test.text;
    }
    for (const CString text : {u"", u"42", u"31/02", u"31/02/21", u"29/02/2021", u"13/13/2021", u"24:00", u"10:60",
                               u"PM", u"1/2/3/4", u"1//2", u"-1/2", u"3/4/2021 x", u"May", u"10:", u"1/1/99999999999"})
        EXPECT_FALSE(COleDateTime().ParseDateTime(text)) << text;
}

TEST(DateTime, FormatsByLocaleAndByPattern)
{
    const COleDateTime date(2021, 9, 4, 15, 6, 7);
    EXPECT_EQ(date.Format(), u"04/09/2021 15:06:07");
    EXPECT_EQ(date.Format(0, 1033), u"9/4/2021 3:06:07 PM");
    EXPECT_EQ(date.Format(VAR_DATEVALUEONLY, 1031), u"04.09.2021");
    // Midnight is left out after a date, and the date is left out on day zero.
    EXPECT_EQ(COleDateTime(44000.0).Format(), u"18/06/2020");
    EXPECT_EQ(COleDateTime(0.0).Format(), u"00:00:00");
    // The # drops a leading zero; an unknown letter and a lone % at the end are copied as they
    // stand.
    EXPECT_EQ(date.Format(u"%a %#d %b %y, %#I%p %% %q %"), u"Sat 4 Sep 21, 3PM % %q %");
    EXPECT_EQ(date.Format(u"%A %B", 1036), u"samedi septembre");
    EXPECT_EQ(COleDateTime::Null().Format(u"%Y"), u"");
}

TEST(DateTime, EveryLocaleReadsBackWhatItWrites)
{
    for (const LCID locale : SupportedLocales()) {
        // The year 120 must not be read back as a two-digit one, midnight leaves only a date to
        // read, and 0.5 leaves only a time.
        for (const COleDateTime& date : {COleDateTime(2021, 3, 4, 17, 6, 7), COleDateTime(120, 11, 2, 0, 0, 1),
                                         COleDateTime(1999, 12, 1, 0, 0, 0), COleDateTime(0.5)}) {
            COleDateTime read;
            read.ParseDateTime(date.Format(0, locale), 0, locale);
            EXPECT_EQ(Text(read), Text(date)) << locale << " " << date.Format(0, locale);
        }
    }
}

TEST(Locale, DescribesKnownIdentifiersOnly)
{
    const LocaleInfo& british = GetLocale(LOCALE_USER_DEFAULT);
    EXPECT_EQ(british.shortDatePattern, u"dd/MM/yyyy");
    EXPECT_EQ(british.isoCountry, u"GB");
    EXPECT_EQ(GetLocale(1033).shortDatePattern, u"M/d/yyyy");
    EXPECT_EQ(GetLocale(1036).decimalSeparator, u',');
    EXPECT_EQ(GetLocale(1031).thousandsSeparator, u'.');
    EXPECT_NE(FindLocale(1034), nullptr);
    for (const LCID unknown : {0x03FFu, 0xF409u, 0xFFFFFFFFu}) {
        EXPECT_EQ(FindLocale(unknown), nullptr) << unknown;
        EXPECT_FALSE(SetUserDefaultLCID(unknown));
    }
    EXPECT_EQ(LocaleNameToLCID(u"FR-fr"), 1036u);
    EXPECT_EQ(LocaleNameToLCID(u"zh-CN"), 2052u);
    EXPECT_EQ(LocaleNameToLCID(u"es-ES"), 3082u);
    EXPECT_EQ(LocaleNameToLCID(u"nb-NO"), 1044u);
    EXPECT_EQ(LocaleNameToLCID(u"fr-JP"), 0u);
    // The search works only while SupportedLocales() is in ascending order.
    for (const LCID common : {1025u, 1028u, 1033u, 1044u, 2052u, 3082u})
        EXPECT_TRUE(std::ranges::binary_search(SupportedLocales(), common)) << common;
}

TEST(Locale, IsDescribedWhileAnotherThreadReadsTheMachineZone)
{
    // The first date format that ICU makes reads the zone through the C library, as every local time does.
    std::atomic<bool> described = false;
    // The destructor joins this thread, so described must be set on the way out. The checks below
    // are EXPECTs, which go on after a failure; a failing ASSERT would return early and leave the
    // join waiting forever.
    const std::jthread clock([&] {
        while (!described)
            UtcOffsetAt(CTime::GetCurrentTime());
    });
    EXPECT_EQ(GetLocale(1036).shortDatePattern, u"dd/MM/yyyy");
    EXPECT_EQ(GetLocale(1033).timePattern, u"h:mm:ss tt");
    described = true;
}

TEST(Variant, KeepsItsType)
{
    EXPECT_NE(COleVariant(int16_t{1}), COleVariant(1));
    EXPECT_EQ(COleVariant(u"text").GetType(), VT_BSTR);
    EXPECT_EQ(COleVariant(true).GetInteger(), -1);
    EXPECT_EQ(COleVariant::OfType(VT_R8), COleVariant(0.0));
    EXPECT_EQ(COleVariant::Decimal(u"-.500").GetText(), u"-0.5");
    EXPECT_EQ(COleVariant::Decimal(u"100.00").GetDouble(), 100);
    EXPECT_TRUE(COleVariant::Null().GetDate().IsNull());
}

}  // namespace
}  // namespace velto
