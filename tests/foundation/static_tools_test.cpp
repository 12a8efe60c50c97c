/*
 * Runs the helpers of CStaticTools over tables of texts and expected results: numbers, variants,
 * separated lists, passwords, versions, file names and string resources. Many helpers fill an
 * output argument and report success separately, so the tests give that argument a recognisable
 * value first and check what a failure leaves in it. Where two readers of a list exist, random
 * texts compare one with the other.
 */
#include "foundation/static_tools.h"

#include <cmath>
#include <optional>
#include <random>

#include "platform/ole_variant.h"
#include "support/printers.h"
#include "support/temporary_folder.h"

namespace velto {
namespace {

using Tools = CStaticTools;

TEST(NumberTexts, ReadWholeNumbersStrictly)
{
    // Blanks and tabs around a number are allowed but a line feed is not, and zero may not carry a
    // sign. A number one past either end of the int32_t range is refused, and a refused text
    // leaves 99 in place.
    const std::pair<CString, std::optional<int32_t>> cases[] = {
        {u" 12\t", 12}, {u"-5", -5},  {u"+5", 5},  {u"007", 7}, {u"0", 0},           {u"-2147483648", INT32_MIN},
        {u"12a", {}},   {u"", {}},    {u"+0", {}}, {u"-0", {}}, {u"2147483648", {}}, {u"-2147483649", {}},
        {u"\n1", {}},   {u"1.0", {}},
    };
    for (const auto& [text, expected] : cases) {
        int32_t value = 99;
        EXPECT_EQ(Tools::EstLong(text, value), expected.has_value()) << text;
        EXPECT_EQ(value, expected.value_or(99)) << text;
    }
    // These converters report no failure: the short falls to 0, -2 wraps to its unsigned pattern,
    // and numbers that are too large stop at the maximum.
    EXPECT_EQ(Tools::ToShort(u"32768"), 0);
    EXPECT_EQ(Tools::ToDWORD(u"-2"), 0xFFFFFFFEu);
    EXPECT_EQ(Tools::ToDWORD(u"4294967296"), 0xFFFFFFFFu);
    EXPECT_EQ(Tools::ToLongPtr(u"99999999999999999999"), INT64_MAX);
}

TEST(NumberTexts, ReadDoubles)
{
    // Unlike the whole numbers, a refused text can still change the value: 1.5 x is not accepted
    // but leaves 1.5, and 1,5 leaves the 1 before the comma. Only the blank text keeps 99. The
    // last number is 2^53 + 1, which a double cannot hold, so it becomes 2^53.
    const struct {
        CString text;
        bool accepted;
        double value;
    } cases[] = {
        {u"\n 1.5  ", true, 1.5},   {u"-0.0", true, 0},     {u"1e3", true, 1000},
        {u"-INF", true, -HUGE_VAL}, {u"1.5 x", false, 1.5}, {u".0", false, 0},
        {u"+0", false, 0},          {u"nan", false, 0},     {u"1,5", false, 1},
        {u" ", false, 99},          {u"007", true, 7},      {u"9007199254740993", true, 9007199254740992.0},
    };
    for (const auto& [text, accepted, expected] : cases) {
        double value = 99;
        EXPECT_EQ(Tools::EstDouble(text, value, true), accepted) << text;
        EXPECT_EQ(value, expected) << text;
    }
    // Here the part that was read is thrown away, and a refused text gives 0.
    EXPECT_EQ(Tools::ToDouble(u"1.5 x", true), 0);
}

TEST(NumberTexts, FindIntervals)
{
    const auto interval = [](const CString& text) {
        double low = 0;
        double high = 0;
        return Tools::IsInterval(text, low, high) ? Formatted(u"%g %g", low, high) : u"none";
    };
    EXPECT_EQ(interval(u"10;20"), u"10 20");
    EXPECT_EQ(interval(u"from -3 to 4.5"), u"-3 4.5");
    // A hyphen right before a digit belongs to the number, so the upper bound is -5.
    EXPECT_EQ(interval(u"1-5"), u"1 -5");
    // A lone number serves as both bounds.
    EXPECT_EQ(interval(u"5 or more..."), u"5 5");
    EXPECT_EQ(interval(u"a-b"), u"none");
}

TEST(NumberTexts, WriteAndCompareDoubles)
{
    EXPECT_EQ(Tools::ToStringForPrint(0.1, true), u"0.1");
    EXPECT_EQ(Tools::ToStringForPrint(1.0 / 3, true), u"0.3333333333333333");
    // This sum differs from 0.3 only in the 17th digit, which must therefore be written, whereas
    // 0.1 stays short.
    EXPECT_EQ(Tools::ToStringForPrint(0.1 + 0.2, true), u"0.30000000000000004");
    EXPECT_EQ(Tools::DoubleToEnglish(u"01.50"), u"1.5");
    EXPECT_EQ(Tools::DoubleToLocale(u"1.250", 1036), u"1,250");
    // Locale 0 also drops the trailing zero that locale 1036 keeps; a text that is no number
    // passes unchanged.
    EXPECT_EQ(Tools::DoubleToLocale(u"1.250", 0), u"1.25");
    EXPECT_EQ(Tools::DoubleToLocale(u"n.a.", 1036), u"n.a.");

    EXPECT_TRUE(Tools::DoublesEqual(0.0, -0.0));
    // Just above 1 in size, neighbouring doubles lie 2^-52 apart, so the tolerance is four steps
    // and the fifth is too many.
    EXPECT_TRUE(Tools::DoublesEqual(-1, -1 - 4 * 0x1p-52));
    EXPECT_FALSE(Tools::DoublesEqual(-1, -1 - 5 * 0x1p-52));
    EXPECT_FALSE(Tools::DoublesEqual(std::nan(""), std::nan("")));
}

TEST(VariantTexts, ReadByTypeAndWriteBack)
{
    // An empty written means that the text is refused: 1e39 exceeds a float, 40000 a short, and
    // February has no 30th. Dates count days from 30 December 1899, so noon on 1 January 1900 is
    // 2.5. The word no reads as true, and VT_NULL takes any text but writes none.
    const struct {
        CString text;
        VARTYPE type;
        std::optional<CString> written;
    } cases[] = {
        {u"0", VT_R4, u"0"},
        {u"-2.5", VT_R4, u"-2.5"},
        {u"1e39", VT_R4, {}},
        {u"40000", VT_I2, {}},
        {u" 7", VT_INT, u"7"},
        {u"no", VT_BOOL, u"1"},
        {u"2.5", VT_DATE, u"2.5"},
        {u"1900-01-01T12", VT_DATE, u"2.5"},
        {u"2021-02-30", VT_DATE, {}},
        {u"x", VT_NULL, u""},
        {u"1", VT_I8, {}},
    };
    for (const auto& [text, type, written] : cases) {
        COleVariant value;
        EXPECT_EQ(Tools::IsVariant(text, true, type, value), written.has_value()) << text;
        // The type is set even when the text is refused.
        EXPECT_EQ(value.GetType(), type) << text;
        if (written) {
            EXPECT_EQ(Tools::VariantToString(value, true), *written);
        }
    }
    // This conversion has no range check: 65537 - 65536 leaves 1.
    EXPECT_EQ(Tools::StringToVariant(u"65537", VT_I2, true), COleVariant(int16_t{1}));
}

TEST(VariantTexts, TellNoBytesFromNoValue)
{
    COleVariant value;
    // The flag decides whether an empty array stays a byte value without bytes or becomes no value
    // at all.
    Tools::ByteArrayToVariant({}, value, true);
    EXPECT_EQ(value.GetType(), kVariantBytes);
    Tools::ByteArrayToVariant({}, value, false);
    EXPECT_EQ(value.GetType(), VT_EMPTY);
    CByteArray bytes = {1};
    Tools::VariantToByteArray(value, bytes);
    EXPECT_TRUE(bytes.empty());
}

TEST(SeparatedLists, SkipWhatDoesNotConvert)
{
    // The 9 must be gone afterwards, since the reader replaces the contents instead of adding to
    // them.
    CDWordArray codes = {9};
    Tools::LireChaineSeparateurLong(u"1|| -1 |x|", u'|', codes);
    EXPECT_EQ(codes, (CDWordArray{1, 0xFFFFFFFF}));
    std::set<int64_t> ids;
    Tools::FindTokensLong(u"5000000000;2;2", u';', ids);
    EXPECT_EQ(ids, (std::set<int64_t>{2, 5000000000}));

    CStringArray items = {u"|a||b|"};
    // The text to split is itself an element of the array being filled, so it must not be lost
    // before it has been read. This reader keeps empty items, except one after the last separator;
    // the next reader drops them all.
    Tools::LireChaineSeparateurString(items[0], u'|', items);
    EXPECT_EQ(items, (CStringArray{u"", u"a", u"", u"b"}));
    Tools::ReadStringSeparatorString(u"|a||b|", u'|', items);
    EXPECT_EQ(items, (CStringArray{u"a", u"b"}));

    std::vector<int64_t> numbers;
    Tools::ConvertStringArrayToLongArray({u"7", u"x"}, numbers);
    // The text x is not skipped here but becomes the largest int32_t, so both arrays keep the same
    // length.
    EXPECT_EQ(numbers, (std::vector<int64_t>{7, 2147483647}));
}

TEST(SeparatedLists, ReadStoredCodesAndAnyOtherTextAlike)
{
    const std::pair<CString, std::vector<int32_t>> cases[] = {
        {u"2;5", {2, 5}},       {u";2;;0015;", {2, 15}},     {u"1234567890;7", {1234567890, 7}},
        {u"2147483648;7", {7}}, {u" 3;-4;x;5 ", {3, -4, 5}}, {u"", {}},
    };
    std::vector<int32_t> codes = {9};
    for (const auto& [text, expected] : cases) {
        Tools::FindTokensLong(text, u';', codes);
        EXPECT_EQ(codes, expected) << text;
    }

    // Stored codes have their own quick reader, which must read every text as the general reader of the same items
    // does: long runs of digits, leading zeros, signs, blanks, and separators that are digits or signs themselves.
    std::mt19937 random(11);
    const std::u16string_view units = u"0123456789;,-+ \tx";
    for (int round = 0; round < 20000; ++round) {
        std::u16string text(random() % 16, u' ');
        for (char16_t& unit : text)
            unit = units[random() % units.size()];
        // Picks one of 9 ; , - + from the units, so a digit or a sign can also be the separator.
        const char16_t separator = units[9 + random() % 5];
        std::vector<int32_t> general = {9};
        // The codes of the previous round are still in the vector, so a reader that failed to
        // clear it would be noticed.
        Tools::FindTokensLong(text, separator, codes);
        Tools::ReadStringSeparatorVectorLong(text, separator, general);
        ASSERT_EQ(codes, general) << CString(text) << " split at " << CString(std::u16string(1, separator));
    }
}

TEST(SeparatedLists, KeepTheirStoredForms)
{
    CString text = u"old";
    Tools::EcrireChaineSeparateurLong(text, u'|', {1, 0xFFFFFFFF});
    EXPECT_EQ(text, u"1|4294967295");
    // This writer ends with a separator; the list writer below leaves it out when its flag is
    // true.
    Tools::WriteStringSeparatorArrayLong(text, u'|', std::vector{1, -2});
    EXPECT_EQ(text, u"1|-2|");
    Tools::WriteStringSeparatorListLong(text, u'|', std::list{1, 2}, true);
    EXPECT_EQ(text, u"1|2");
    // A separator inside an item is removed, so a|b cannot turn into two items when read again.
    Tools::WriteTokensString(text, u'|', {u"a|b", u"", u"c"});
    EXPECT_EQ(text, u"ab||c");
    Tools::WriteTokensInt(text, u'|', {});
    EXPECT_EQ(text, u"");
}

TEST(SeparatedLists, CompareInBothDirections)
{
    // Sizes must agree and each element must occur in the other list, but how often does not
    // matter. In the second check 1 and 1 are both found in the other list, and only the way back,
    // with 2, shows the difference.
    EXPECT_TRUE(Tools::ListsAreEqual(std::list{1, 1, 2}, {2, 2, 1}));
    EXPECT_FALSE(Tools::ListsAreEqual(std::list{1, 1}, {1, 2}));
    EXPECT_FALSE(Tools::ListsAreEqual(std::list{1, 1}, {1}));
}

TEST(TextTools, ReplaceWithoutRegardToCase)
{
    CString text = u"aAa Été aa";
    // Matching runs from the left and never rereads what it inserted, or the new aa would match
    // again without end. An empty search text changes nothing.
    Tools::ReplaceCaseInsensitive(text, u"AA", u"[aa]");
    Tools::ReplaceCaseInsensitive(text, u"", u"x");
    EXPECT_EQ(text, u"[aa]a Été [aa]");
}

TEST(TextTools, HideEveryPassword)
{
    // A value may hold semicolons inside braces or quotes, where a doubled closing mark counts as
    // a character. An open brace hides all that follows, and an empty password gets the same five
    // stars, so the length never shows.
    const std::pair<CString, CString> cases[] = {
        {u"UID=a;PWD=x;pwd=y", u"UID=a;PWD=*****;pwd=*****"},
        {u"PASSWORD = {a;}};b};Server=s", u"PASSWORD =*****;Server=s"},
        {u"Password=\"a;\"\";b\";Pwd='c;d';X=1", u"Password=*****;Pwd=*****;X=1"},
        {u"Database Password=x;PWD={open;end", u"Database Password=*****;PWD=*****"},
        {u"DSN=passwords;PWD=", u"DSN=passwords;PWD=*****"},
    };
    for (const auto& [connection, shown] : cases)
        EXPECT_EQ(Tools::RemovePasswordFromDSN(connection), shown);
}

TEST(TextTools, CompareVersions)
{
    // The result is 1 when the second version is newer and -1 when the first is. Parts compare as
    // numbers, so 10 beats 6. With true the third part is ignored and may be missing; -2 reports a
    // text with too few or too many parts.
    EXPECT_EQ(Tools::CompareVersionStrings(u"5.6.1", u"5.10.0", false), 1);
    EXPECT_EQ(Tools::CompareVersionStrings(u"5.6.2", u"5.6.1", false), -1);
    EXPECT_EQ(Tools::CompareVersionStrings(u"5.6.2", u"5.6.1", true), 0);
    EXPECT_EQ(Tools::CompareVersionStrings(u"5.7", u"5.6.3", true), -1);
    EXPECT_EQ(Tools::CompareVersionStrings(u"5.6", u"5.6.3", false), -2);
    EXPECT_EQ(Tools::CompareVersionStrings(u"5.6", u"5.6.3.1", true), -2);
}

TEST(TextTools, MeasureEditDistance)
{
    // The first pair needs the full form of the distance: ca becomes ac by a swap and then abc by
    // an insertion between the swapped letters, two steps in all.
    const std::tuple<CString, CString, int> cases[] = {
        {u"ca", u"abc", 2},         {u"abc", u"acb", 1},       {u"", u"abc", 3},
        {u"kitten", u"sitting", 3}, {u"a cat", u"an abct", 3},
    };
    for (const auto& [left, right, distance] : cases) {
        EXPECT_EQ(Tools::DamerauLevenshteinDistance(left, right), distance) << left;
        EXPECT_EQ(Tools::DamerauLevenshteinDistance(right, left), distance) << left;
    }
}

TEST(FileTools, WriteSizesWithThreeDigits)
{
    // Digits are cut and not rounded: 1340 / 1024 = 1.308 gives 1.30. Since 1024000 / 1024 = 1000
    // would need four digits, the next unit is used and gives 0.97 MB.
    const std::pair<uint32_t, CString> cases[] = {
        {1023, u"1023 bytes"}, {1340, u"1.30 KB"},    {23506, u"22.9 KB"},
        {512000, u"500 KB"},   {1024000, u"0.97 MB"}, {0xFFFFFFFF, u"3.99 GB"},
    };
    for (const auto& [count, text] : cases)
        EXPECT_EQ(Tools::FormatBytes(count), text);
}

TEST(FileTools, StoreAFileBelowOneNewFolder)
{
    const TemporaryFolder folder;
    // The slash, colon, question mark and the trailing dots and blanks are removed, so the name
    // cannot leave its folder. One missing folder is created, but two levels, as in c/d below, are
    // a failure, and so is a size of zero.
    EXPECT_TRUE(Tools::StoreFileOnDisk(folder.PathOf(u"a/") + Tools::GetValidFileName(u"../b:?.txt. ."), 2, "xy"));
    EXPECT_EQ(folder.Read(u"a/..b.txt"), "xy");
    EXPECT_FALSE(Tools::StoreFileOnDisk(folder.PathOf(u"c/d/e"), 2, "xy"));
    EXPECT_FALSE(Tools::StoreFileOnDisk(folder.PathOf(u"empty"), 0, ""));
}

TEST(StringTable, HasNoFallBackToAnotherLanguage)
{
    EXPECT_EQ(Tools::InlineFormat(107, 3, 4711), u"Unknown modality 3 in question ID 4711");
    EXPECT_EQ(Tools::LoadStringForLanguage(101, kLanguageEnglish), u"Unknown error");
    // The French table lacks this entry and gives an empty text, not the English one.
    EXPECT_EQ(Tools::LoadStringForLanguage(101, kLanguageFrench), u"");
    EXPECT_EQ(Tools::InlineFormat(109), u"");
}

}  // namespace
}  // namespace velto
