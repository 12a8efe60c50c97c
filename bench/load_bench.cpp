/*
 * Times the reading of a survey from XML text together with its preparation for collection, at
 * three sizes. The text is written once from the standard survey, and each pass parses it anew
 * into an empty questionnaire.
 */
#include <benchmark/benchmark.h>

#include "platform/markup.h"
#include "support/standard_survey.h"

namespace velto {
namespace {

CString StandardSurveyXml(int size)
{
    CMarkup xml;
    MakeStandardSurvey(size)->GetQuestionsAsXML(xml, true, true);
    return xml.GetDoc();
}

void Load(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    const CString text = StandardSurveyXml(size);
    for ([[maybe_unused]] const auto iteration : state) {
        CMarkup xml(text);
        CQuestionnaire questionnaire;
        if (!questionnaire.FromXML(xml))
            return state.SkipWithError("the survey cannot be read");
        questionnaire.PrepareSurveyForCollection(true);
        // The standard survey has a routing for every fifth question: size 100 must give 100
        // questions, 100 screens and 20 routings.
        if (questionnaire.GetNbreQuestion() != size || questionnaire.GetNbreEcran() != size ||
            questionnaire.GetNbreFiltre() != size / 5)
            return state.SkipWithError("the survey is incomplete");
    }
    state.SetItemsProcessed(state.iterations() * size);
}

BENCHMARK(Load)->Arg(100)->Arg(1000)->Arg(10'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velto
