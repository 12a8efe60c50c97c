/*
 * Times one evaluation of a routing's condition, which joins tests on a multiple choice, a number
 * and a single choice with And. The survey is built and answered once, before the loop, so that a
 * pass holds only the evaluation and its cache.
 */
#include <benchmark/benchmark.h>

#include "interview-script/masque_language_context.h"
#include "support/interview_walker.h"
#include "support/survey_builder.h"

namespace velto {
namespace {

void Condition(benchmark::State& state)
{
    SurveyBuilder survey;
    survey.Multiple(u"Brands", {u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h"});
    survey.Numeric(u"Age", 0, 100);
    const CQuestion& region = survey.Single(u"Region", {u"a", u"b", u"c", u"d", u"e"});
    const CFiltre& routing =
        survey.Routing(RoutingType::GoTo, region, ScriptTest(u"^1^ Has {5} And ^2^ >= 18 And ^3^ <> 1"));

    InterviewWalker walk(survey.Prepare());
    // With these answers all three tests hold (5 is among 2;5, 42 >= 18, 2 <> 1), so no false test
    // could end the And early.
    walk.Store(u"Brands", u"2;5");
    walk.Store(u"Age", u"42");
    walk.Store(u"Region", u"2");
    const int position = walk.Position(u"Region");

    for ([[maybe_unused]] const auto iteration : state) {
        // A new cache each time, as each run of routings has.
        CMasqueLanguageContext cache;
        if (!routing.GetConditionObject()->EvaluateCondition(walk.Interview(), position, &cache, routing))
            return state.SkipWithError("the condition does not hold");
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(Condition);

}  // namespace
}  // namespace velto
