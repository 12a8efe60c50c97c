/*
 * Times the interview engine by itself, with neither a host nor a store. Walk answers the standard
 * survey from end to end and also reports the heap that one interview takes. GiveUp times the
 * opposite: a search for a screen that must end without finding one.
 */
#include <benchmark/benchmark.h>
#include <malloc.h>

#include "interview/masque_saisie.h"
#include "screens/ecran_virtual.h"
#include "support/standard_survey.h"
#include "support/survey_builder.h"

namespace velto {
namespace {

size_t HeapInUse()
{
    const struct mallinfo2 heap = mallinfo2();
    // The first figure covers blocks inside malloc's arenas, the second those it maps on their
    // own, as it does with large ones. Either alone would miss part of a big interview.
    return heap.uordblks + heap.hblkhd;
}

double MeasureInterview(const CQuestionnaire& survey, const std::vector<StandardAnswer>& answers)
{
    const size_t before = HeapInUse();
    const auto interview = std::make_unique<CMasqueSaisie>(&survey);
    AnswerStandardSurvey(*interview, answers);
    // The interview is still alive here, so its memory is counted. Both figures become double
    // before the subtraction, since a fall in the heap would wrap round in size_t.
    return static_cast<double>(HeapInUse()) - static_cast<double>(before);
}

void Walk(benchmark::State& state)
{
    const std::unique_ptr<CQuestionnaire> survey = MakeStandardSurvey(static_cast<int>(state.range(0)));
    const std::vector<StandardAnswer> answers = StandardAnswersTo(*survey);

    for ([[maybe_unused]] const auto iteration : state) {
        CMasqueSaisie interview(survey.get());
        std::set<int> executed;
        // A pass is good when all answers are taken and Avancer then returns false, with nothing
        // left to move on to.
        if (!AnswerStandardSurvey(interview, answers) || interview.Avancer(executed, nullptr, true))
            return state.SkipWithError("the interview does not ask and accept every question once");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    // Measured last, when the questionnaire's own caches are full.
    state.counters["bytes_per_interview"] = MeasureInterview(*survey, answers);
}

BENCHMARK(Walk)->Arg(100)->Arg(1'000)->Arg(10'000);

/// The walk to the next screen, or page, from a last question that has none and whose routing jumps back to it: it
/// gives up after as many steps on pages as on screens.
void GiveUp(benchmark::State& state)
{
    SurveyBuilder survey;
    for (int number = 1; number <= state.range(0); ++number)
        survey.Numeric(Formatted(u"Q%d", number));
    const bool pages = state.range(1) != 0;
    if (pages)
        survey.Pages();
    else
        survey.Screens();
    // Added after the pages or screens are made, so that it lies on none of them.
    CQuestion& unseen = survey.Numeric(u"Unseen");
    survey.Routing(RoutingType::GoTo, unseen, nullptr, &unseen).SetEvenWhenSkipped(true);
    const CQuestionnaire& questionnaire = survey.Prepare();

    for ([[maybe_unused]] const auto iteration : state) {
        CMasqueSaisie interview(&questionnaire);
        interview.Creer(1, 1, true);
        // Starts from the last entry, Unseen, so that the walk meets its routing at once.
        interview.SetReponseActive(interview.GetNbreReponse() - 1);
        std::shared_ptr<CEcranVirtual> screen;
        // False is the result wanted here: a screen found would mean that the case no longer
        // measures giving up.
        if (interview.GetActiveScreen(screen, nullptr, nullptr, true, true))
            return state.SkipWithError("the walk found a screen");
    }
    // An item is one abandoned walk, not one question as in Walk.
    state.SetItemsProcessed(state.iterations());
}

// The second argument chooses the layout: 0 for screens, 1 for pages. The same 10,000 questions in
// both let the two times be set side by side.
BENCHMARK(GiveUp)
    ->ArgNames({"questions", "pages"})
    ->Args({10'000, 0})
    ->Args({10'000, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velto
