/*
 * Checks how a CPropertyList turns named values into text and back, and how typed reads behave
 * when the text does not fit. Values are kept as text; a variant also gets a type entry under its
 * name with [T] added. Lists are built from the long quoted form, the short comma form or single
 * setters, and most checks compare the text that the list writes afterwards.
 */
#include "foundation/property_list.h"

#include <optional>
#include <random>
#include <string>
#include <utility>

#include "platform/encoding.h"
#include "platform/ole_variant.h"
#include "support/printers.h"

namespace velto {
namespace {

TEST(PropertyList, KeepsValuesAndTypesInItsText)
{
    CPropertyList list;
    list.SetProperty(u"b", u"\"q\"\r\n\\ = x");
    list.SetProperty(u"a", COleVariant(2.5));
    // Entries come out sorted by name, all values before the types, with quotes, line ends and
    // backslashes escaped. The type 5 is VT_R8, the variant type of a double.
    const CString text = uR"(a = "2.5" b = "\"q\"\r\n\\ = x" a[T] = "5" )";
    EXPECT_EQ(list.GetString(), text);

    const CPropertyList read(text, false);
    EXPECT_EQ(read, list);
    EXPECT_EQ(read.GetPropertyVariant(u"a", {}), COleVariant(2.5));
    // A plain text has no type entry, so no variant can be rebuilt from b and the default 1 comes
    // back.
    EXPECT_EQ(read.GetPropertyVariant(u"b", 1), COleVariant(1));
}

TEST(PropertyList, ReadsWhatItCanOfAnyText)
{
    // An unknown escape such as \x vanishes whole, and the later of two equal names wins. Reading
    // stops at a value without quotes, which loses c as well, and a value that is never closed is
    // dropped. In the last case character 1 ends a name, character 2 ends a value and character 3
    // stands for a carriage return.
    const std::pair<CString, CString> cases[] = {
        {uR"( a =  "1\x2"b="3" b="4")", u"a:12,b:4"},
        {uR"(a = "1" b = 2 c = "3")", u"a:1"},
        {uR"(a = "1" b = "open\)", u"a:1"},
        {uR"(a[T] = "3")", u"a[T]:3"},
        {u" a\001x\003y\002b\001\002", uR"( a:"x\ry",b:"")"},
    };
    for (const auto& [text, entries] : cases)
        EXPECT_EQ(CPropertyList(text, false).GetStringAsCSV(), entries);
}

TEST(PropertyList, ReadsTheShortForm)
{
    CPropertyList list;
    // The number loses its leading zero, junk after a closing quote is ignored, and the entry
    // whose quote stays open is dropped. The blank inside x y is kept, which makes the writer add
    // quotes.
    list.SetStringFromCSV(uR"( n : 012 ,t:true, s: "a, b:c" junk,u:x y,open:"z)");
    EXPECT_EQ(list.GetStringAsCSV(), uR"(n:12,s:"a, b:c",t:true,u:"x y")");
}

TEST(PropertyList, FallsBackOnWhatDoesNotConvert)
{
    const CPropertyList list(uR"(zero="0" two="2" big="40000" text="1x")", false);
    // The text 0 is a real false, so the default true must not replace it.
    EXPECT_FALSE(list.GetPropertyBool(u"zero", true));
    EXPECT_FALSE(list.GetPropertyBool(u"two", false));
    EXPECT_EQ(list.GetPropertyShort(u"big", 7), 7);
    EXPECT_EQ(list.GetPropertyDouble(u"text", 7), 7);
    // The list was built with false as its second argument and tells upper from lower case, so TWO
    // is not found.
    EXPECT_EQ(list.GetPropertyLong(u"TWO", 7), 7);

    int32_t kept = 7;
    uint32_t zeroed = 7;
    // On failure a signed target keeps its old value, while an unsigned one is set to zero.
    EXPECT_FALSE(list.GetProperty(u"text", kept) || list.GetProperty(u"text", zeroed));
    EXPECT_EQ(kept, 7);
    // A short that its text cannot give stays as it was rather than wrapping round.
    int16_t shortKept = 7;
    EXPECT_FALSE(list.GetProperty(u"big", shortKept));
    EXPECT_EQ(shortKept, 7);
    EXPECT_EQ(zeroed, 0u);
}

TEST(PropertyList, ReadsABytePastItsRangeAsNoNumber)
{
    const CPropertyList list(uR"(low="0" high="255" over="256" wide="300" negative="-1" text="x")", false);
    const std::pair<const char16_t*, std::optional<uint8_t>> cases[] = {
        {u"low", 0},
        {u"high", 255},
        {u"over", std::nullopt},
        {u"wide", std::nullopt},
        {u"negative", std::nullopt},
        {u"text", std::nullopt},
        {u"absent", std::nullopt},
    };
    for (const auto& [name, expected] : cases) {
        uint8_t value = 7;
        EXPECT_EQ(list.GetProperty(name, value), expected.has_value()) << ToUtf8(name);
        // A failed read leaves 0 and not the earlier 7, even when the name is absent.
        EXPECT_EQ(value, expected.value_or(0)) << ToUtf8(name);
    }
}

TEST(PropertyList, ReadsANarrowNumberOnlyWhenItsTypeHoldsIt)
{
    // Numbers of every width, those at the edges of a byte and a short among them.
    std::mt19937 random(47);
    std::uniform_int_distribution<int> bits(0, 32);
    for (int draw = 0; draw < 2000; ++draw) {
        // Drawing the width first makes small numbers as frequent as large ones. A width of 8
        // gives -256 to 256, around the limits of a byte, and a width of 32 goes past the int32_t
        // range.
        const int width = bits(random);
        const int64_t span = int64_t{1} << width;
        const int64_t number = std::uniform_int_distribution<int64_t>(-span, span)(random);
        const CPropertyList list(Formatted(u"n=\"%s\"", FromUtf8(std::to_string(number))), false);
        const bool isWhole = std::in_range<int32_t>(number);
        uint8_t byte = 7;
        int16_t shortValue = 7;
        int32_t whole = 7;
        ASSERT_EQ(list.GetProperty(u"n", whole), isWhole) << number;
        ASSERT_EQ(list.GetProperty(u"n", byte), std::in_range<uint8_t>(number)) << number;
        ASSERT_EQ(byte, std::in_range<uint8_t>(number) ? number : 0) << number;
        ASSERT_EQ(list.GetProperty(u"n", shortValue), std::in_range<int16_t>(number)) << number;
        ASSERT_EQ(shortValue, std::in_range<int16_t>(number) ? number : 7) << number;
    }
}

TEST(PropertyList, StoresDatesAndTimes)
{
    // A date is stored as day, month, year, hour, minute and second without separators; null and
    // invalid dates have the marks 0 and i.
    const std::pair<COleDateTime, CString> cases[] = {{COleDateTime(2021, 3, 4, 5, 6, 7), u"04032021050607"},
                                                      {COleDateTime::Null(), u"0"},
                                                      {COleDateTime::Invalid(), u"i"}};
    CPropertyList list;
    for (const auto& [date, text] : cases) {
        list.SetProperty(u"d", date, false);
        EXPECT_EQ(list.GetPropertyString(u"d"), text);
        // The default is a real date, so returning it for a stored null or invalid date would fail
        // here.
        EXPECT_EQ(list.GetPropertyDateTime(u"d", COleDateTime(1.0)), date);
    }
    // Twelve digits lack only the seconds, which become zero; four digits are too few and give a
    // null date.
    list.SetProperty(u"d", u"040320210506");
    EXPECT_EQ(list.GetPropertyDateTime(u"d"), COleDateTime(2021, 3, 4, 5, 6, 0));
    list.SetProperty(u"d", u"2021");
    EXPECT_TRUE(list.GetPropertyDateTime(u"d").IsNull());

    CTime time;
    // This time lies beyond the largest signed 32-bit number, 2147483647, so it must pass through
    // the list unshortened.
    list.SetProperty(u"t", CTime(3'000'000'000));
    EXPECT_TRUE(list.GetProperty(u"t", time));
    EXPECT_EQ(time.GetTime(), 3'000'000'000);
}

TEST(PropertyList, CopiesKeepTheirOwnCaseRule)
{
    auto original = std::make_unique<CPropertyList>(u"", true);
    // With true the list ignores case: the second setter changes the value under NAME but keeps
    // the first spelling, Name.
    original->SetProperty(u"Name", 1);
    original->SetProperty(u"NAME", COleVariant(2));
    const CPropertyList copy = *original;
    CPropertyList assigned(uR"(Z="1" Z[T]="2" a="1" a[T]="2")", false);
    assigned = *original;
    // Destroying the source first shows that neither copy refers back to it.
    original.reset();

    EXPECT_EQ(copy.GetString(), uR"(Name = "2" Name[T] = "3" )");
    // Assignment replaces the values but leaves type entries the source lacks, here those of a and
    // Z. The order a, Name, Z shows that sorting follows the new case rule too, since by character
    // code the capitals would come first.
    EXPECT_EQ(assigned.GetString(), uR"(Name = "2" a[T] = "2" Name[T] = "3" Z[T] = "2" )");
    EXPECT_EQ(assigned.GetPropertyLong(u"name", 0), 2);
}

TEST(PropertyList, UpdatesByItsTwoFlags)
{
    const auto updated = [](bool addMissing, bool copyEmpty) {
        CPropertyList list(uR"(a="1" b="1")", false);
        // The first flag lets c in although the target lacks it; the second lets the empty b
        // overwrite the 1.
        list.Update(CPropertyList(uR"(a="2" b="" c="2")", false), addMissing, copyEmpty);
        return list.GetStringAsCSV();
    };
    EXPECT_EQ(updated(true, false), u"a:2,b:1,c:2");
    EXPECT_EQ(updated(false, true), u"a:2,b:\"\"");
    // One name against two values is refused with an exception.
    EXPECT_THROW(CPropertyList().SetNamesAndValues({u"a"}, {u"1", u"2"}), CInvalidArgException);
}

}  // namespace
}  // namespace velto
