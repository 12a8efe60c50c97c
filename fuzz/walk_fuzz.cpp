// Draws a survey and its respondent's answers from the input, walks it on classic screens and on DOM pages, and
// aborts, telling why, when the walks differ, when a second request for the screen gives another, or when the start
// routings act otherwise than at a first question that nobody sees. The input's bytes are the generator's choices,
// one a byte, and a seed drawn from them makes the choices that follow.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "support/walk_corpus.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    velto::WalkChoices choices(data, size);
    // Half the surveys are drawn with loops inside loops and the other shapes that go with them, and half of those,
    // the inputs of an even length, also with pauses, rotations, links, refused pages and scenarios, which are drawn
    // after everything else and take no choice of their own, so that an input draws the rest as it did before.
    const bool loopShapes = choices.Chance(50);
    const bool otherShapes = loopShapes && size % 2 == 0;
    const velto::WalkReport report = velto::CheckWalks(choices, true, loopShapes, otherShapes);
    if (!report.fault.empty()) {
        std::fprintf(stderr, "%s\n", report.fault.c_str());
        std::abort();
    }
    return 0;
}
