/*
 * Times the save of the standard survey to a questionnaire file and the reading of that file, at
 * three sizes. Both cases work on a file of their own and count questions as items, so that the
 * rates of the sizes can be compared.
 */
#include <benchmark/benchmark.h>

#include "support/questionnaire_file.h"
#include "support/standard_survey.h"

namespace velto {
namespace {

/// The first save of the standard survey, into an empty file.
void SaveFile(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    const auto questionnaire = MakeStandardSurvey(size);
    TestQuestionnaireFile file;
    for ([[maybe_unused]] const auto iteration : state) {
        state.PauseTiming();
        // Made anew before each save, with the clock stopped; otherwise the second pass would save
        // over the rows of the first.
        file.Store().CreateDatabase(0);
        state.ResumeTiming();
        if (!questionnaire->SaveToZevFormat(file.Path(), DataBaseType::QuestionnaireFile))
            return state.SkipWithError("the survey cannot be saved");
    }
    // Looks at the last save, outside the measured time. The standard survey has one screen for
    // each question, so size 100 must give the text 100.
    if (file.Query(u"SELECT COUNT(*) FROM Ecran") != Formatted(u"%d", size))
        return state.SkipWithError("the file is incomplete");
    state.SetItemsProcessed(state.iterations() * size);
}

void ReadFile(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    const TestQuestionnaireFile file;
    // The survey lives just for this statement, so the reads below have nothing but the file to
    // draw on.
    MakeStandardSurvey(size)->SaveToZevFormat(file.Path(), DataBaseType::QuestionnaireFile);
    for ([[maybe_unused]] const auto iteration : state) {
        CQuestionnaire questionnaire;
        if (!questionnaire.Read(file.Path(), true, true, true, false, true, DataBaseType::QuestionnaireFile, 0, true))
            return state.SkipWithError("the survey cannot be read");
        // For size 1000 this asks for 1000 questions, 1000 screens and 200 routings.
        if (questionnaire.GetNbreQuestion() != size || questionnaire.GetNbreEcran() != size ||
            questionnaire.GetNbreFiltre() != size / 5)
            return state.SkipWithError("the survey is incomplete");
    }
    state.SetItemsProcessed(state.iterations() * size);
}

BENCHMARK(SaveFile)->Arg(100)->Arg(1000)->Arg(10'000)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadFile)->Arg(100)->Arg(1000)->Arg(10'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velto
