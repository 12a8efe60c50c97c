#include <benchmark/benchmark.h>
#include <malloc.h>

#include "interview/masque_saisie.h"
#include "support/standard_survey.h"

namespace velto {
namespace {

size_t HeapInUse()
{
    const struct mallinfo2 heap = mallinfo2();
    return heap.uordblks + heap.hblkhd;
}

double MeasureInterview(const CQuestionnaire& survey, const std::vector<StandardAnswer>& answers)
{
    const size_t before = HeapInUse();
    const auto interview = std::make_unique<CMasqueSaisie>(&survey);
    AnswerStandardSurvey(*interview, answers);
    return static_cast<double>(HeapInUse()) - static_cast<double>(before);
}

void Walk(benchmark::State& state)
{
    const std::unique_ptr<CQuestionnaire> survey = MakeStandardSurvey(static_cast<int>(state.range(0)));
    const std::vector<StandardAnswer> answers = StandardAnswersTo(*survey);

    for ([[maybe_unused]] const auto iteration : state) {
        CMasqueSaisie interview(survey.get());
        std::set<int> executed;
        if (!AnswerStandardSurvey(interview, answers) || interview.Avancer(executed, nullptr, true))
            return state.SkipWithError("the interview does not ask and accept every question once");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    // Measured last, when the questionnaire's own caches are full.
    state.counters["bytes_per_interview"] = MeasureInterview(*survey, answers);
}

BENCHMARK(Walk)->Arg(100)->Arg(1'000)->Arg(10'000);

}  // namespace
}  // namespace velto
