// Generated surveys walked on classic screens and on DOM pages: both show the same screens in the same order, store the
// same interview and end alike, a reload after any step shows the screen it showed, leaves the interview as it was and
// runs what its entries run on display once each, and a skip from the start acts as one from before every entry. A
// failure names its seed, which draws the same survey again.

#include <gtest/gtest.h>

#include "support/walk_corpus.h"

namespace velto {
namespace {

TEST(WalkCorpus, ClassicScreensAndPagesWalkAlike)
{
    constexpr uint32_t kSurveys = 2500;
    int failures = 0;
    int cut = 0;
    int screens = 0;
    int counted = 0;
    std::string failed;
    const auto check = [&](uint32_t seed, bool shownRoutings) {
        WalkChoices choices(seed);
        const WalkReport report = CheckWalks(choices, shownRoutings);
        if (!report.fault.empty() && ++failures <= 3)
            ADD_FAILURE() << "seed " << seed << ": " << report.fault;
        if (!report.fault.empty())
            failed += ' ' + std::to_string(seed);
        return report;
    };
    for (uint32_t seed = 1; seed <= kSurveys; ++seed) {
        const WalkReport report = check(seed, true);
        cut += report.cut;
        screens += report.screens;
        counted += report.counted;
    }
    // Seeds of longer runs that drew a shape seldom drawn, and found a fault with it, drawn as they were then.
    for (const uint32_t seed : {140968U, 227777U})
        check(seed, false);
    EXPECT_EQ(failures, 0) << "seeds" << failed;
    // A walk cut short proves little, and a corpus of walks that hardly move proves nothing.
    EXPECT_LT(cut, static_cast<int>(kSurveys / 10));
    EXPECT_GT(screens, static_cast<int>(kSurveys * 3));
    EXPECT_GT(counted, static_cast<int>(kSurveys / 10)) << "reloads counted on a later entry of the screen";
}

}  // namespace
}  // namespace velto
