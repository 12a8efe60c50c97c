#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

namespace velto {

/// The choices that draw a survey: from a seed, or from bytes and then from a seed that the bytes give.
class WalkChoices {
public:
    explicit WalkChoices(uint32_t seed) : m_random(seed) {}
    WalkChoices(const uint8_t* data, size_t size);

    /// From 0 to count - 1.
    int Pick(int count);
    bool Chance(int percent) { return Pick(100) < percent; }

private:
    const uint8_t* m_data = nullptr;
    size_t m_left = 0;
    std::mt19937 m_random;
};

/// What the walks of one generated survey did, and the first way in which they disagreed.
struct WalkReport {
    /// Empty when the walks agree; else what differed, with the survey and both walks.
    std::string fault;
    /// Screens shown by the walk over classic screens.
    int screens = 0;
    /// The respondent kept going round a jump back, and the walks were cut at the same screen.
    bool cut = false;
    /// Reloads of a screen of several questions at which the Before routings of a later one were counted.
    int counted = 0;
};

/// Draws a survey of chapters, loops of each kind, questions with and without a screen, routings of each timing that
/// skip, jump forward and back, set values and end the interview, with start and end routings and a respondent's
/// answers; then walks it on classic screens and on DOM pages, and again on screens and pages of several questions
/// where the survey draws them. Both walks must show the same screens in the same order, store the same answers and
/// states and end alike, and a second request for the screen after each step must give the same screen at the same
/// position and leave the interview as it was, but for what counts; on screens of several questions a Before routing
/// that counts by a value must count on that request once as the screen is prepared, for a question after the
/// position, and once as it is shown, and one that counts by a script once as it is shown. A survey with start routings
/// is walked a third time with those routings at a first question that nobody sees, and must walk as the first: a skip
/// from the start is a skip from before every entry. Without `shownRoutings` the survey is drawn as it was before the
/// routings of shown questions that decide on what a later question of their screen changes, and before the script
/// counters. With `loopShapes` it also draws loops inside loops, routings that start at chapters and skip them, flags
/// and counters inside loops, and screens of several questions across chapters, loops and iterations.
/// With `otherShapes` it draws, over those, chapters that pause, rotations of responses, chapters and table loops
/// with the interview's own seed, links of questions and table loops to earlier answers, table loops with more
/// iterations than items, "don't know" answered and tested, pages refused once before they are answered, scenarios
/// and a second group of classic screens; each showing then also names the order of its responses, and a refused page
/// must leave the interview as it was and be shown again as it was.
WalkReport CheckWalks(WalkChoices& choices, bool shownRoutings = true, bool loopShapes = false,
                      bool otherShapes = false);

}  // namespace velto
