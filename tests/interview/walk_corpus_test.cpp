// Generated surveys walked on classic screens and on DOM pages: both show the same screens in the same order, store the
// same interview and end alike, a reload after any step shows the screen it showed, leaves the interview as it was and
// runs what its entries run on display once each, and a skip from the start acts as one from before every entry. A
// failure names its seed, which draws the same survey again. VELTO_WALK_SEEDS=FIRST-LAST walks those seeds instead,
// for a longer run.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <tuple>

#include "support/walk_corpus.h"

namespace velto {
namespace {

/// The seeds walked: 2,500, and under the sanitizers, whose unoptimised builds walk many times slower, the first 300.
std::pair<uint32_t, uint32_t> Seeds()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    std::pair<uint32_t, uint32_t> seeds{1, 300};
#else
    std::pair<uint32_t, uint32_t> seeds{1, 2500};
#endif
    if (const char* const range = std::getenv("VELTO_WALK_SEEDS")) {
        unsigned first = 0;
        unsigned last = 0;
        const int read = std::sscanf(range, "%u-%u", &first, &last);
        if (read >= 1 && first >= 1)
            seeds = {first, read == 2 && last >= first ? last : first};
    }
    return seeds;
}

TEST(WalkCorpus, ClassicScreensAndPagesWalkAlike)
{
    const auto [first, last] = Seeds();
    const int surveys = static_cast<int>(last - first + 1);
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
    for (uint32_t seed = first; seed <= last; ++seed) {
        const WalkReport report = check(seed, true);
        cut += report.cut;
        screens += report.screens;
        counted += report.counted;
    }
    // Seeds of longer runs that drew a shape seldom drawn, and found a fault with it, drawn as they were then, or as
    // they are now.
    for (const uint32_t seed : {140968U, 227777U})
        check(seed, false);
    for (const uint32_t seed : {4686U, 26415U, 36113U})
        check(seed, true);
    EXPECT_EQ(failures, 0) << "seeds" << failed;
    // A walk cut short proves little, and a corpus of walks that hardly move proves nothing; a few seeds walked again
    // prove what they prove.
    if (surveys < 100)
        return;
    EXPECT_LT(cut, surveys / 10);
    EXPECT_GT(screens, surveys * 3);
    EXPECT_GT(counted, surveys / 10) << "reloads counted on a later entry of the screen";
}

// Surveys drawn with loops inside loops, loops of up to three questions, chapters that routings start at and skip,
// flags and counters inside loops, and screens of several questions that run across chapters, loops and iterations.
TEST(WalkCorpus, LoopsInsideLoopsAndChaptersWalkAlike)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    auto [first, last] = std::pair<uint32_t, uint32_t>{1, 100};
#else
    auto [first, last] = std::pair<uint32_t, uint32_t>{1, 800};
#endif
    if (std::getenv("VELTO_WALK_SEEDS"))
        std::tie(first, last) = Seeds();
    const int surveys = static_cast<int>(last - first + 1);
    int failures = 0;
    int cut = 0;
    int screens = 0;
    std::string failed;
    const auto check = [&](uint32_t seed) {
        WalkChoices choices(seed);
        const WalkReport report = CheckWalks(choices, true, true);
        if (!report.fault.empty() && ++failures <= 3)
            ADD_FAILURE() << "seed " << seed << ": " << report.fault;
        if (!report.fault.empty())
            failed += ' ' + std::to_string(seed);
        return report;
    };
    for (uint32_t seed = first; seed <= last; ++seed) {
        const WalkReport report = check(seed);
        cut += report.cut;
        screens += report.screens;
    }
    // A value routing between the questions of a screen that decides on what a later one sets; two routings of a
    // screen that give its first question two values, where the walk moves on from it as it is shown; a screen of a
    // question asked again after a jump back, with a loop that asks for an item each iteration whose first iteration
    // is answered; and a screen of such a loop with a later question of the iteration of the loop that holds both.
    for (const uint32_t seed : {826U, 10425U, 33960U, 50917U})
        check(seed);
    EXPECT_EQ(failures, 0) << "seeds" << failed;
    if (surveys < 100)
        return;
    EXPECT_LT(cut, surveys / 10);
    EXPECT_GT(screens, surveys * 3);
}

// Over those, and over the smaller surveys without loops inside loops, which walk four times as fast: chapters that
// pause, rotations with the interview's own seed, links of questions and table loops, table loops with more iterations
// than items, "don't know" and answers left empty, pages refused once, scenarios and a second group of screens.
TEST(WalkCorpus, PausesRotationsLinksAndRefusedPagesWalkAlike)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    std::pair<uint32_t, uint32_t> seeds{1, 100};
    std::pair<uint32_t, uint32_t> smaller{1, 200};
#else
    std::pair<uint32_t, uint32_t> seeds{1, 500};
    std::pair<uint32_t, uint32_t> smaller{1, 1000};
#endif
    if (std::getenv("VELTO_WALK_SEEDS"))
        seeds = smaller = Seeds();
    const int surveys = static_cast<int>(seeds.second - seeds.first + smaller.second - smaller.first + 2);
    int failures = 0;
    int cut = 0;
    int screens = 0;
    std::string failed;
    const auto check = [&](uint32_t seed, bool loopShapes) {
        WalkChoices choices(seed);
        WalkReport report;
        try {
            report = CheckWalks(choices, true, loopShapes, true);
        } catch (const std::exception& error) {
            report.fault = std::string("the walk throws: ") + error.what();
        }
        if (!report.fault.empty() && ++failures <= 3)
            ADD_FAILURE() << "seed " << seed << (loopShapes ? "" : " without loop shapes") << ": " << report.fault;
        if (!report.fault.empty())
            failed += ' ' + std::to_string(seed) + (loopShapes ? "" : "s");
        cut += report.cut;
        screens += report.screens;
    };
    for (uint32_t seed = seeds.first; seed <= seeds.second; ++seed)
        check(seed, true);
    for (uint32_t seed = smaller.first; seed <= smaller.second; ++seed)
        check(seed, false);
    // A page refused where it is shown again after a jump back, with the answer that it had.
    check(119259, false);
    EXPECT_EQ(failures, 0) << "seeds (s for those without loop shapes)" << failed;
    if (surveys < 100)
        return;
    EXPECT_LT(cut, surveys / 10);
    EXPECT_GT(screens, surveys * 3);
}

}  // namespace
}  // namespace velto
