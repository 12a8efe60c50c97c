/*
 * Checks CInternetTheme as a table of text properties reached by id or by name, with its copy
 * rules, its conversion of colours between text and number, and its XML form. Colours are numbers
 * with red in the lowest byte, then green and blue, and an opacity in percent in the highest.
 */
#include "web-pages/internet_theme.h"

#include <gtest/gtest.h>

#include "platform/markup.h"
#include "support/printers.h"

namespace velto {
namespace {

using PropId = CInternetTheme::PropId;

TEST(Theme, FindsPropertiesByNameWithoutCase)
{
    CInternetTheme theme;
    EXPECT_TRUE(theme.SetPropValue(u"primarycolor", u"7"));
    EXPECT_EQ(theme.GetPropValue(PropId::PrimaryColor), u"7");
    EXPECT_EQ(CInternetTheme::PropIdToAttributeName(PropId::AdditionalCSS), u"AdditionalCSS");
    EXPECT_TRUE(CInternetTheme::IsPropertyColor(u"SuccessColor"));
    EXPECT_FALSE(CInternetTheme::IsPropertyColor(u"VPadding"));

    const CInternetTheme before = theme;
    // The name has to match in full: the beginning of PrimaryColor finds nothing.
    EXPECT_FALSE(theme.SetPropValue(u"Primary", u"8"));
    // Ids on both sides of the valid range are ignored when written and give an empty text when
    // read. The comparison with the copy shows that no other property was hit.
    for (const PropId unknown : {PropId{-1}, PropId{25}}) {
        theme.SetPropValue(unknown, u"9");
        EXPECT_EQ(theme.GetPropValue(unknown), u"");
    }
    EXPECT_TRUE(theme == before);
}

TEST(Theme, CopyIsNotTheSameLibraryEntry)
{
    CInternetTheme entry;
    entry.SetId(4);
    entry.SetPropValue(PropId::BaseFS, u"9px");
    CInternetTheme other;
    other.SetId(5);
    other = entry;

    // A copy starts with the id -1, and assignment leaves the target's own id, here 5. Equality
    // ignores the id, so the two still compare equal.
    EXPECT_EQ(CInternetTheme(entry).GetId(), -1);
    EXPECT_EQ(other.GetId(), 5);
    EXPECT_TRUE(other == entry);
}

TEST(Theme, ReadsAndWritesColours)
{
    // A single number is taken as it is, opacity included. In a list, 0.5 becomes 50 percent,
    // 0x32, and a missing opacity 100 percent, 0x64, if opacity is asked for; otherwise that byte
    // is 0. Fractions are cut off, not rounded: 0.29 times 100 falls just below 29 and gives 28,
    // and 1.9 gives 1. Of 257 the low byte remains, 1.
    const struct {
        CString text;
        bool withOpacity, isColour;
        uint32_t colour;
    } cases[] = {
        {u"1694498815", false, true, 0x64FFFFFF}, {u"255,0,0", false, true, 0xFF},
        {u"255,0,0", true, true, 0x640000FF},     {u"0,0,255,0.5", true, true, 0x32FF0000},
        {u"0,0,255,0.5", false, true, 0xFF0000},  {u"0,0,0,0.29", true, true, 28u << 24},
        {u"257,1.9,0", false, true, 0x0101},      {u"1,2", true, false, 0},
        {u"1,2,3,{% x %}", true, false, 0},
    };
    for (const auto& test : cases) {
        // Starts at a value that no case expects, since text that is no colour must still set the
        // result to 0.
        uint32_t colour = 99;
        EXPECT_EQ(CInternetTheme::IsStringColour(test.text, colour, test.withOpacity), test.isColour) << test.text;
        EXPECT_EQ(colour, test.colour) << test.text;
    }

    EXPECT_EQ(CInternetTheme::GetPropColor(0x64FFFFFF), u"255,255,255,1");
    EXPECT_EQ(CInternetTheme::GetPropColor(0x32030201), u"1,2,3,0.5");
    // The opacity is divided by 100 without a limit, so 255 gives 2.55.
    EXPECT_EQ(CInternetTheme::GetPropColor(0xFF000000), u"0,0,0,2.55");
    EXPECT_EQ(CInternetTheme::GetPropColor(0), u"0,0,0,0");
}

TEST(Theme, XmlHasItsOwnDefaultForTheSmallFont)
{
    CMarkup written;
    CInternetTheme().ToXML(written);
    CString name, value;
    EXPECT_EQ(written.GetAttrib(u"SmallFS"), u"0.85rem");
    // Index 1 asks for a second attribute: SmallFS is the only one that a default theme writes. It
    // differs in spelling from what a reader assumes when it is absent, "0.85rem" against
    // ".85rem".
    EXPECT_FALSE(written.GetNthAttrib(1, name, value));

    CInternetTheme theme;
    theme.SetPropValue(PropId::BaseFS, u"9px");
    CMarkup bare(u"<Root><Theme/></Root>");
    theme.FromXML(bare);
    EXPECT_EQ(theme.GetPropValue(PropId::SmallFS), u".85rem");
    // A missing attribute resets the property, so the 9px set before does not survive.
    EXPECT_EQ(theme.GetPropValue(PropId::BaseFS), u"16px");
}

}  // namespace
}  // namespace velto
