/*
 * Runs caption colour texts through one parser and checks both the success flag and the number,
 * which holds red in its low byte.
 */
#include <gtest/gtest.h>

#include "screens/html_drawer.h"
#include "support/printers.h"

namespace velto {
namespace {

TEST(CaptionColours, AreReadWithRedInTheLowByte)
{
    // Preset in the output: a rejected text must leave it there.
    constexpr uint32_t kUnread = 0xDEADBEEF;
    const struct {
        CString text;
        // The text #ABC counts as 000ABC: red 00, green 0A, blue BC.
        uint32_t colour;
    } cases[] = {
        {u"rED", 0x0000FF},
        {u"AliceBlue", 0xFFF8F0},
        {u"YellowGreen", 0x32CD9A},
        {u"Green", 0x008000},
        {u"#FF8000", 0x0080FF},
        {u"#ABC", 0xBC0A00},
        {u"#1234567", 0x563412},
        {u"RGB(255,128,0)", 0x0080FF},
        {u"rgba(256,1,2,3)", 0x020100},
        {u"rgb(1,2)", kUnread},
        {u"rgb(1,2,3", kUnread},
        {u"LightGrey", kUnread},
        {u"zzz", kUnread},
        {u"", kUnread},
    };
    for (const auto& test : cases) {
        uint32_t colour = kUnread;
        EXPECT_EQ(CHTMLDrawer::GetColorFromString(test.text, colour), test.colour != kUnread) << test.text;
        EXPECT_EQ(colour, test.colour) << test.text;
    }
}

}  // namespace
}  // namespace velto
