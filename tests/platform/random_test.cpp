/*
 * Checks that two threads, seeded alike, draw the same numbers without disturbing each other.
 */
#include "platform/random.h"

#include <gmock/gmock.h>

#include <barrier>
#include <thread>
#include <vector>

namespace velto {
namespace {

TEST(Random, EachThreadHasItsOwnSequence)
{
    std::barrier inStep(2);
    const auto draw = [&] {
        SRand(1);
        std::vector<int> draws;
        for (int i = 0; i < 3; ++i) {
            // Interleaves the draws, so a state shared by both threads would split the sequence.
            inStep.arrive_and_wait();
            draws.push_back(Rand());
        }
        EXPECT_THAT(draws, testing::ElementsAre(41, 18467, 6334));
    };
    const std::jthread other(draw);
    draw();
}

}  // namespace
}  // namespace velto
