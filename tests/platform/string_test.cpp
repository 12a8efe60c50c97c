/*
 * Pins down the strings, formatting, number scanning, encodings and indexed lists of the platform
 * layer with literal inputs and results. Ranges are clamped, numbers saturate and unconvertible
 * characters are replaced, whereas a bad single position or index throws CInvalidArgException.
 * Tests that yield text mostly hand pairs of actual and expected values to ExpectTexts.
 */
#include "platform/string.h"

#include <cmath>
#include <limits>
#include <unordered_map>

#include "platform/collections.h"
#include "platform/encoding.h"
#include "platform/numbers.h"
#include "support/printers.h"

namespace velto {
namespace {

// The pairs are computed before the call, so a failure names the line in this loop and the two
// texts, not the line of the case.
void ExpectTexts(std::initializer_list<std::pair<CString, CString>> cases)
{
    for (const auto& [actual, expected] : cases)
        EXPECT_EQ(actual, expected);
}

TEST(String, ClampsPositionsAndCounts)
{
    const CString text = u"abcde";
    ExpectTexts({
        {text.Left(-1), u""},
        {text.Left(9), u"abcde"},
        {text.Right(2), u"de"},
        {text.Right(9), u"abcde"},
        {text.Mid(-3, 2), u"ab"},
        {text.Mid(3, std::numeric_limits<int>::max()), u"de"},
        {text.Mid(9), u""},
    });
    // Unlike Mid, Find does not clamp a negative start to 0, or it would find the a there.
    EXPECT_EQ(text.Find(u'a', -1), -1);
    EXPECT_EQ(text.Find(u"de", 9), -1);
}

TEST(String, ChecksSingleUnits)
{
    CString text = u"ab";
    // Reading at the length gives the terminator, but writing there is refused, as the last check
    // shows.
    EXPECT_EQ(text[2], u'\0');
    EXPECT_THROW(text.GetAt(3), CInvalidArgException);
    EXPECT_THROW(text.GetAt(-1), CInvalidArgException);
    EXPECT_THROW(text.SetAt(2, u'c'), CInvalidArgException);
}

TEST(String, MayBeEditedWithItself)
{
    CString text = u"aba";
    // The replacement is the string being edited. Both a's must become the old text: aba, b, aba
    // makes abababa.
    EXPECT_EQ(text.Replace(u"a", text), 2);
    EXPECT_EQ(text, u"abababa");
    text.Format(u"<%s>", text);
    // Both arguments must still read the text as it was before the append, hence three equal parts
    // and not more.
    text.AppendFormat(u"%s%s", text, text);
    EXPECT_EQ(text, u"<abababa><abababa><abababa>");
}

TEST(String, TokenizesAndTrims)
{
    const CString text = u";a;;b";
    int position = 0;
    // Leading and doubled separators yield no empty tokens. The end shows as an empty result with
    // the position at -1.
    EXPECT_EQ(text.Tokenize(u";", position), u"a");
    EXPECT_EQ(text.Tokenize(u";", position), u"b");
    EXPECT_EQ(text.Tokenize(u";", position), u"");
    EXPECT_EQ(position, -1);
    ExpectTexts({
        {CString(u"\t a b\r\n\u00A0").Trim(), u"a b"},
        {CString(u"..").Trim(u'.'), u""},
        {Trimmed(u"  "), u""},
    });
}

TEST(String, OrdersByUnitsAndMapsCaseOneToOne)
{
    EXPECT_LT(CString(u"Z"), u"a");
    // U+10000 starts with the surrogate 0xD800, which sorts below 0xFFFD although the code point
    // is higher.
    EXPECT_LT(CString(u"\U00010000"), u"\uFFFD");
    // The underscore, 0x5F, lies between A, 0x41, and a, 0x61, so -1 shows that letters are
    // compared in lower case.
    EXPECT_EQ(CompareNoCase(u"_", u"A"), -1);
    EXPECT_EQ(CompareNoCase(u"ÉTÉs", u"été"), 1);
    // A mapping must keep the length, so ß stays, since its capital form SS takes two units.
    EXPECT_EQ(ToUpper(u"straße µ ÿ ı ς"), u"STRAßE µ Ÿ ı Σ");
    EXPECT_EQ(FindNoCase(u"un Été", u"éTÉ"), 3);

    // Hash and equality have to ignore case alike, or equal keys would fall into different
    // buckets.
    const std::unordered_map<CString, int, HashNoCase, EqualNoCase> index = {{u"Âge", 1}};
    EXPECT_TRUE(index.contains(std::u16string_view(u"âGE")));
}

TEST(StringFormat, WritesIntegersInTheirOwnWidth)
{
    // The length modifier sets the width: l means 32 bits, so 0xFFFFFFFF prints as -1, and hh cuts
    // 257 to 1. Without a modifier the argument keeps its own width, which lets %d print 2 to the
    // power 40.
    ExpectTexts({
        {Formatted(u"%u %lu %ld", -1, -1, 0xFFFFFFFFu), u"4294967295 4294967295 -1"},
        {Formatted(u"%hd %hu %hhu", 65535, -1, 257), u"-1 65535 1"},
        {Formatted(u"%lld %d", INT64_MIN, size_t{1} << 40), u"-9223372036854775808 1099511627776"},
        {Formatted(u"%02x %04lX %#x", 10, 0xBEEF, 255), u"0a BEEF 0xff"},
        {Formatted(u"%+06d|%-4d|%.2hu|%0*d|%5.3d", -42, 7, 5, 3, 9, 1), u"-00042|7   |05|009|  001"},
    });
}

TEST(StringFormat, WritesDoublesAsPrintfDoes)
{
    // The star takes its precision, 0, from the arguments, and 2.5 then rounds to the even 2. A
    // negative NaN loses its sign, a negative zero keeps it.
    ExpectTexts({
        {Formatted(u"%.15g %.15g %.15g", 0.1 + 0.2, 1e15, -999999.99), u"0.3 1e+15 -999999.99"},
        {Formatted(u"%g %G %.2e", 0.00001, 1e-10, 12345.0), u"1e-05 1E-10 1.23e+04"},
        {Formatted(u"%lf %.*lf %08.2f", 1.5, 0, 2.5, -3.14159), u"1.500000 2 -0003.14"},
        {Formatted(u"%g %g %g", -0.0, -HUGE_VAL, -std::nan("")), u"-0 -inf nan"},
        {DoubleText(-0.0), u"-0"},
        {DoubleText(2147483647), u"2147483647"},
        {DoubleText(1234, 2), u"1.2e+03"},
    });
    // 1e308 has 309 digits before the point; with the point and 100 decimals that makes 410.
    EXPECT_EQ(Formatted(u"%.100f", 1e308).GetLength(), 410);
}

TEST(StringFormat, SurvivesFormatsThatDoNotFitTheirArguments)
{
    // The argument's type wins over the conversion letter, and a missing argument writes nothing.
    // Unknown conversions are copied and consume no argument, so %d still gets the 1.
    ExpectTexts({
        {Formatted(u"%*s|%-3s|%.2s|%c|100%%", 3, u"a", u"b", u"xyz", u'é'), u"  a|b  |xy|é|100%"},
        {Formatted(u"%d %s %s %g", u"text", 12, 1.5, 3), u"text 12 1.5 3"},
        {Formatted(u"%s,%s", u"only"), u"only,"},
        {Formatted(u"%q %n %d 5%", 1), u"%q %n 1 5%"},
    });
}

TEST(Numbers, ScanIntegersAndSaturate)
{
    EXPECT_EQ(LeadingInt32(u" \n-12abc"), -12);
    EXPECT_EQ(LeadingInt32(u"99999999999999999999999"), INT32_MAX);
    EXPECT_EQ(LeadingInt32(u"-2147483649"), INT32_MIN);
    EXPECT_FALSE(ScanInt32(u"-2147483648").outOfRange);
    EXPECT_TRUE(ScanInt32(u"2147483648").outOfRange);
    // A sign without digits consumes nothing, not even the space before it.
    EXPECT_EQ(ScanInt32(u" -").length, 0u);
    EXPECT_EQ(ScanInt64(u"0xfF", 16).value, 255);
}

TEST(Numbers, ScanDoublesUpToTheFirstStrayUnit)
{
    // The length counts leading space and sign, so 7 units of the first text are used. An exponent
    // without digits is left unread, and overflow or underflow still consumes the whole number.
    const struct {
        const char16_t* text;
        double value;
        size_t length;
    } cases[] = {
        {u" +1.5e3x", 1500, 7},  {u"1e", 1, 1},     {u"-.5", -0.5, 3}, {u"5.", 5, 2},  {u"1,5", 1, 1},
        {u"1e999", HUGE_VAL, 5}, {u"1e-999", 0, 6}, {u".", 0, 0},      {u"nan", 0, 0}, {u"0x10", 0, 1},
    };
    for (const auto& [text, value, length] : cases) {
        EXPECT_EQ(ScanDouble(text).value, value) << CString(text);
        EXPECT_EQ(ScanDouble(text).length, length) << CString(text);
    }
}

TEST(Numbers, TruncateEveryDouble)
{
    EXPECT_EQ(TruncateTo(-2.9), -2);
    EXPECT_EQ(TruncateTo(1e300), INT32_MAX);
    EXPECT_EQ(TruncateTo(std::nan("")), 0);
    // This is 2 to the power 63, one more than INT64_MAX, and casting it directly would be
    // undefined.
    EXPECT_EQ(TruncateTo<int64_t>(9223372036854775808.0), INT64_MAX);
    EXPECT_EQ(TruncateTo<uint32_t>(-1), 0u);
}

TEST(Encoding, ReplacesWhatCannotBeConverted)
{
    EXPECT_EQ(ToUtf8(u"é\U0001F600"), "\xC3\xA9\xF0\x9F\x98\x80");
    // A lone surrogate becomes U+FFFD. The a stands in its own literal because after \xBD it would
    // be read as another hex digit.
    EXPECT_EQ(ToUtf8(CString(char16_t{0xD800}) + u"a"), "\xEF\xBF\xBD" + std::string("a"));
    EXPECT_EQ(ToUtf8({}), "");
    EXPECT_EQ(FromUtf8("\xF0\x9F\x98\x80\xFFz\xE2\x82"), u"\U0001F600\uFFFDz\uFFFD");
    EXPECT_EQ(FromUtf8(std::string("a\0b", 3)).GetLength(), 3);
    EXPECT_TRUE(IsValidUtf8("\xC3\xA9"));
    // C0 80 is an overlong form of zero, which UTF-8 forbids.
    EXPECT_FALSE(IsValidUtf8("abc\xC0\x80"));
    EXPECT_EQ(ToWindows1252(u"€œЖ"), "\x80\x9C?");
}

TEST(Encoding, KeepsEveryWindows1252Byte)
{
    // Windows-1252 leaves a few codes, such as 0x81, without a character; these must survive the
    // round trip too.
    std::string bytes;
    for (int code = 0; code < 256; ++code)
        bytes += static_cast<char>(code);
    EXPECT_EQ(ToWindows1252(FromWindows1252(bytes)), bytes);
}

TEST(Encoding, LetsAByteOrderMarkDecide)
{
    // The first three spell the euro sign in UTF-8 and both UTF-16 byte orders after a mark. The
    // last has no mark, so the given encoding applies.
    for (const std::string_view bytes : {"\xEF\xBB\xBF\xE2\x82\xAC", "\xFF\xFE\xAC\x20", "\xFE\xFF\x20\xAC", "\x80"})
        EXPECT_EQ(DecodeText(bytes, TextEncoding::Windows1252), u"€");
}

TEST(Collections, CheckTheirIndexes)
{
    CDWordArray items = {1};
    // Inserting beyond the end fills the gap with 0.
    InsertAt(items, 2, 7);
    EXPECT_EQ(items, (CDWordArray{1, 0, 7}));
    EXPECT_THROW(At(items, -1), CInvalidArgException);
    EXPECT_THROW(At(items, 3), CInvalidArgException);
    EXPECT_THROW(RemoveAt(items, 2, 2), CInvalidArgException);
}

}  // namespace
}  // namespace velto
