#include "screens/html_drawer.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/display_dc.h"
#include "support/printers.h"

namespace velto {
namespace {

/// Lists what is drawn as "text@left,top".
class RecordingDC : public CFixedMetricsDC {
public:
    void DrawText(std::u16string_view text, const CRect& rect) override
    {
        drawn.AppendFormat(u"[%s@%d,%d]", text, rect.left, rect.top);
    }

    // Grows with each call and is not cleared between two drawings on the same device.
    CString drawn;
};

CHTMLDrawer::Atoms Parse(const CString& html)
{
    CHTMLDrawer::Atoms atoms;
    CHTMLDrawer().ParseHTMLText(html, CHTMLFont(), atoms);
    return atoms;
}

TEST(HtmlDrawer, CutsTheTextIntoRunsOfOneFont)
{
    const auto runs = Parse(u"a<B>b</b>c<font size=+2 color=red face=\"A B\">d<span style=\"color: #00FF00; x\">e"
                            u"</span></font></font><ul>f<y");
    ASSERT_EQ(runs.size(), 6u);
    EXPECT_TRUE(runs[1].GetHTMLFont().EstGras());
    EXPECT_FALSE(runs[2].GetHTMLFont().EstGras());
    // The start counts units in the HTML with its tags, not in the visible text: a is at 0, b at 4
    // and c at 9.
    EXPECT_EQ(runs[2].GetStart(), 9);
    EXPECT_EQ(runs[3].GetHTMLFont().GetTaille(), 15);
    EXPECT_EQ(runs[3].GetHTMLFont().GetNom(), u"A B");
    EXPECT_EQ(runs[3].GetHTMLFont().GetColor(), RGB(255, 0, 0));
    EXPECT_EQ(runs[4].GetHTMLFont().GetColor(), RGB(0, 255, 0));
    // The surplus closing font tag is ignored and the size returns to the base of 10. The ul tag
    // underlines here, and the tag left open at the end stays as text.
    EXPECT_EQ(runs[5].GetHTMLFont().GetTaille(), 10);
    EXPECT_TRUE(runs[5].GetHTMLFont().EstSouligne());
    EXPECT_EQ(runs[5].GetText(), u"f<y");
    // The last tag has an unclosed quote and still ends at its bracket.
    EXPECT_EQ(CHTMLDrawer().RemoveTags(u"a&amp;b<br />c<font a=\" b=>"), u"a&b\r\nc");
}

TEST(HtmlDrawer, WrapsIntoTheWidth)
{
    // Lines lie 17 pixels apart, one more than their height, so n lines take 17n - 1: 33 for two
    // and 84 for five. The box has no height. A single line is centred on it, which gives -8,
    // while the longer texts start at its top. An empty line is drawn as one space, and a width of
    // 0 still puts one letter on each line.
    const struct {
        CString html;
        int width;
        int height;
        CString drawn;
    } cases[] = {
        {u"", 100, 0, u""},
        {u"short", 100, 16, u"[short@0,-8]"},
        {u"aaaa bbbb cccc", 100, 33, u"[aaaa bbbb@0,0][cccc@0,17]"},
        {u"abcdefghijklmnop", 100, 33, u"[abcdefghij@0,0][klmnop@0,17]"},
        {u"aaaa <b>bbbbbbb</b>", 100, 33, u"[aaaa @0,0][bbbbbbb@0,17]"},
        {u"a<br><br>b", 100, 50, u"[a@0,0][ @0,17][b@0,34]"},
        {u"abcde", 0, 84, u"[a@0,0][b@0,17][c@0,34][d@0,51][e@0,68]"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.html);
        RecordingDC device;
        const CRect rect(0, 0, each.width, 0);
        CHTMLDrawer().DrawHTMLText(&device, each.html, CPolice(), 0, rect, TextAlignment::Left);
        EXPECT_EQ(device.drawn, each.drawn);
        EXPECT_EQ(CHTMLDrawer().FindHeight(&device, each.html, CPolice(), rect), each.height);
    }
}

// A word wider than its box is cut into pieces that each fit, however its letters fall against the edge; only a single
// letter may be wider than the box.
TEST(HtmlDrawer, CutsAWordWiderThanItsBoxIntoPiecesThatFit)
{
    // The fixed seed gives the same words and widths on each run.
    std::mt19937 random(16);
    for (int round = 0; round < 300; ++round) {
        // Some letters are emoji, two units each, which no cut may part.
        CString word;
        for (int letter = 0, letters = static_cast<int>(1 + random() % 40); letter < letters; ++letter)
            word += random() % 3 ? u"x" : u"\U0001F600";
        const int width = static_cast<int>(random() % 160);
        SCOPED_TRACE(testing::Message() << word.GetLength() << " letters in " << width);
        struct PieceDC : CFixedMetricsDC {
            void DrawText(std::u16string_view text, const CRect& rect) override
            {
                pieces.emplace_back(CString(text), rect.left + GetTextExtent(text).cx);
            }
            std::vector<std::pair<CString, int>> pieces;
        } device;
        CHTMLDrawer().DrawHTMLText(&device, word, CPolice(), 0, CRect(0, 0, width, 0), TextAlignment::Left);
        CString joined;
        for (const auto& [text, right] : device.pieces) {
            joined += text;
            EXPECT_FALSE(IsLowSurrogate(text[0]) || IsHighSurrogate(text[text.GetLength() - 1])) << text;
            // One letter is a single unit, or two when it starts with a high surrogate. Such a
            // piece cannot be cut further and may stick out.
            if (text.GetLength() > (IsHighSurrogate(text[0]) ? 2 : 1))
                EXPECT_LE(right, width) << text;
        }
        // Joined in drawing order the pieces must give the word back, so no letter is lost or
        // drawn twice.
        EXPECT_EQ(joined, word);
    }
}

TEST(HtmlDrawer, AlignsEachLineAndCentresTheWhole)
{
    RecordingDC device;
    device.SetTextColor(7);
    const CRect rect(0, 0, 100, 53);
    CHTMLDrawer().DrawHTMLText(&device, u"a<i>b</i><br>cccc", CPolice(), 0, rect, TextAlignment::Right);
    CHTMLDrawer().DrawHTMLText(&device, u"dd", CPolice(), 0, rect, TextAlignment::Centre);
    // Right alignment leaves one pixel free: two letters start at 100 - 20 - 1 = 79. Two lines
    // take 33 of the 53 pixels and start at 10, one line starts at 18.
    EXPECT_EQ(device.drawn, u"[a@79,10][b@89,10][cccc@59,27][dd@40,18]");
    // Drawing must leave the text colour of the device as it found it.
    EXPECT_EQ(device.GetTextColor(), 7u);
}

TEST(HtmlDrawer, ALargerRealFontIsTaller)
{
    CDisplayDC display;
    const CRect rect(0, 0, 500, 0);
    EXPECT_GT(CHTMLDrawer().FindHeight(&display, u"<font size=7>Text", CPolice(), rect),
              CHTMLDrawer().FindHeight(&display, u"Text", CPolice(), rect));
}

}  // namespace
}  // namespace velto
