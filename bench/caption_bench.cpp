#include <benchmark/benchmark.h>

#include "interview/masque_saisie.h"
#include "support/interview_walker.h"
#include "support/survey_builder.h"

namespace velto {
namespace {

/// The caption of a page as a survey writes one: an answer piped in, and a script that picks its words by another.
void Caption(benchmark::State& state)
{
    SurveyBuilder survey;
    survey.Open(u"FirstName");
    survey.Numeric(u"Age", 0, 120);
    survey.Single(u"Region", {u"North", u"South", u"East", u"West"})
        .SetLongCaption(
            SurveyBuilder::kEnglish,
            u"Thank you, ??FirstName??. {% If Age >= 18 Then %}Where do you live{% Else %}Where do your parents live"
            u"{% EndIf %}, {%= FirstName %}?");
    InterviewWalker walk(survey.Prepare());
    walk.Store(u"FirstName", u"Ann");
    walk.Store(u"Age", u"42");
    const int position = walk.Position(u"Region");
    const CString caption =
        walk.Interview().GetQuestionParNroReponse(position)->GetLongCaption(SurveyBuilder::kEnglish);

    for ([[maybe_unused]] const auto iteration : state) {
        const CString text = walk.Interview().Translate(caption, {.position = position, .target = TextTarget::Html});
        if (text != u"Thank you, Ann. Where do you live, Ann?")
            return state.SkipWithError("the caption is translated wrongly");
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(Caption);

}  // namespace
}  // namespace velto
