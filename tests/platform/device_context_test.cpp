/*
 * Checks text measuring, both with fixed metrics and with the fonts of the machine. Measure
 * selects a font into a fresh CDisplayDC and returns the extent of a text, and the display tests
 * all go through it. For an unknown face the tests compare two sizes instead of expecting exact
 * numbers.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <thread>
#include <vector>

#include "platform/display_dc.h"
#include "platform/encoding.h"
#include "support/temporary_folder.h"

namespace velto {
namespace {

CSize Measure(std::u16string_view face, int height, std::u16string_view text)
{
    LOGFONTW font{.lfHeight = height};
    face.copy(font.lfFaceName, kFaceNameSize);
    CDisplayDC dc;
    dc.SelectObject(CFont(font));
    return dc.GetTextExtent(text);
}

TEST(DeviceContext, CountsASurrogatePairAsOneCharacter)
{
    // Three characters of 10 by 16: the letter, the pair, and the lone half, which counts as one
    // too.
    EXPECT_EQ(CFixedMetricsDC().GetTextExtent(u"a😀\xD800"), CSize(30, 16));
}

TEST(DisplayDC, MeasuresWithTheFontAskedFor)
{
    EXPECT_EQ(Measure(u"Arial", -16, u"Hi"), CSize(12 + 4, 17));
    EXPECT_EQ(Measure(u"Courier New", -20, u"iW").cx, 24);
    EXPECT_NEAR(Measure(u"Arial", 40, u"x").cy, 40, 1);

    const CSize small = Measure(u"No Such Face", -13, u"Text 漢");
    const CSize large = Measure(u"No Such Face", -26, u"Text 漢");
    EXPECT_GT(large.cx, small.cx);
    EXPECT_GT(large.cy, small.cy);
}

TEST(DisplayDC, FollowsTheSizeAloneOnAMachineWithoutFonts)
{
    // The faces found are kept for the whole process, so the measuring is done in a new one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            CSize size;
            {
                const TemporaryFolder folder;
                const CString configuration = folder.Write(u"fonts.conf", "<fontconfig></fontconfig>");
                setenv("FONTCONFIG_FILE", ToUtf8(configuration).c_str(), 1);
                size = Measure(u"Arial", -16, u"Hi漢");
            }
            std::fprintf(stderr, "measured %dx%d", size.cx, size.cy);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "measured 32x18");
}

TEST(DisplayDC, GivesTheSameMeasuresOnEveryThread)
{
    const auto measure = [] { return Measure(u"Times New Roman", -13, u"Ωμέγα Жук €"); };
    std::vector<CSize> sizes(4);
    {
        // Leaving this block joins the threads, so each size is written before the comparison
        // reads it.
        std::vector<std::jthread> threads;
        for (CSize& size : sizes)
            threads.emplace_back([&] { size = measure(); });
    }
    EXPECT_EQ(sizes, std::vector<CSize>(4, measure()));
}

}  // namespace
}  // namespace velto
