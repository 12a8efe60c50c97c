#include <benchmark/benchmark.h>
#include <malloc.h>

#include "interview/entry_error.h"
#include "interview/masque_saisie.h"
#include "interview/translate_context.h"
#include "model/question.h"
#include "support/standard_survey.h"

namespace velto {
namespace {

size_t HeapInUse()
{
    const struct mallinfo2 heap = mallinfo2();
    return heap.uordblks + heap.hblkhd;
}

bool AnswerPage(CMasqueSaisie& interview, const StandardAnswer& answer)
{
    const int position = interview.GetReponseActive();
    const CQuestion& question = *interview.GetCurrentQuestion();
    const CString caption = interview.Translate(question.GetLongCaption(interview.GetLanguageId()),
                                                {.position = position, .target = TextTarget::Html});
    if (caption.IsEmpty() || caption.Find(u"??") >= 0)
        return false;

    std::unique_ptr<CMasqueEntryError> error;
    if (question.EstAModalite())
        return interview.StockerReponseModalite(position, true, answer.responseIds, error);
    if (question.EstOuverte())
        return interview.StockerReponseOuverte(position, answer.text, true, error);
    return interview.StockerReponseNumerique(position, answer.text, true, error);
}

/// Creates the interview and answers it up to its last page. False when a page is skipped or an answer refused.
bool AnswerAllPages(CMasqueSaisie& interview, const std::vector<StandardAnswer>& answers)
{
    if (!interview.Creer(1, 1, true))
        return false;
    for (int page = 0; page < CountOf(answers); ++page) {
        std::set<int> executed;
        if (!interview.Avancer(executed, nullptr, true) || interview.GetReponseActive() != page ||
            !AnswerPage(interview, answers[page]))
            return false;
    }
    return true;
}

double MeasureInterview(const CQuestionnaire& survey, const std::vector<StandardAnswer>& answers)
{
    const size_t before = HeapInUse();
    const auto interview = std::make_unique<CMasqueSaisie>(&survey);
    AnswerAllPages(*interview, answers);
    return static_cast<double>(HeapInUse()) - static_cast<double>(before);
}

void Walk(benchmark::State& state)
{
    const std::unique_ptr<CQuestionnaire> survey = MakeStandardSurvey(static_cast<int>(state.range(0)));
    std::vector<StandardAnswer> answers;
    for (int index = 0; index < survey->GetNbreQuestion(); ++index)
        answers.push_back(StandardAnswerTo(survey->GetQuestion(index)));

    for ([[maybe_unused]] const auto iteration : state) {
        CMasqueSaisie interview(survey.get());
        std::set<int> executed;
        if (!AnswerAllPages(interview, answers) || interview.Avancer(executed, nullptr, true))
            return state.SkipWithError("the interview does not ask and accept every question once");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    // Measured last, when the questionnaire's own caches are full.
    state.counters["bytes_per_interview"] = MeasureInterview(*survey, answers);
}

BENCHMARK(Walk)->Arg(100)->Arg(1'000)->Arg(10'000);

}  // namespace
}  // namespace velto
