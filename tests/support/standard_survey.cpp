/*
 * Builds a survey that cycles through four question types and leads an interview through it with
 * fixed answers. The two halves depend on each other: the answers avoid option 1, the only one
 * that makes a routing skip a question, so the page number and the question index stay equal.
 * AnswerStandardSurvey checks this on each page and stops at the first difference.
 */
#include "support/standard_survey.h"

#include "interview/entry_error.h"
#include "interview/translate_context.h"
#include "support/survey_builder.h"

namespace velto {
namespace {

CStringArray Options(int count)
{
    CStringArray captions;
    for (int option = 1; option <= count; ++option)
        captions.push_back(Formatted(u"Option %d", option));
    return captions;
}

// The remainder picks the type: Q1 and Q5 are single choice, Q2 multiple, Q3 numeric and Q4 open.
CQuestion& AddQuestion(SurveyBuilder& survey, int number)
{
    const CString shortcut = Formatted(u"Q%d", number);
    switch (number % 4) {
    case 1: return survey.Single(shortcut, Options(5));
    case 2: return survey.Multiple(shortcut, Options(8));
    case 3: return survey.Numeric(shortcut, 0, 100);
    default: return survey.Open(shortcut);
    }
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

}  // namespace

std::unique_ptr<CQuestionnaire> MakeStandardSurvey(int size)
{
    SurveyBuilder survey;
    const CQuestion* single = nullptr;
    for (int number = 1; number <= size; ++number) {
        CQuestion& question = AddQuestion(survey, number);
        question.SetLongCaption(SurveyBuilder::kEnglish,
                                number % 10 == 0 ? Formatted(u"You answered ??Q%d??. Why is that?", number - 1)
                                                 : Formatted(u"What is your answer to question %d?", number));
        // The first routing is at Q5, when Q1 has already set the pointer. As the pointer moves
        // only below, Q5 depends on Q1 and not on itself; Q10 depends on Q9.
        if (number % 5 == 0)
            survey.Routing(RoutingType::DoNotAsk, *single, Has(*single, {1}), &question);
        if (question.EstAModalite() && !question.EstMultiple())
            single = &question;
    }
    survey.Screens();
    survey.Prepare();
    // Release empties the builder, so it comes last.
    return survey.Release();
}

// The answers must fit what MakeStandardSurvey builds: 42 lies within 0 to 100, and option 5
// exists among the eight of a multiple choice.
StandardAnswer StandardAnswerTo(const CQuestion& question)
{
    if (!question.EstAModalite())
        return {{}, question.EstOuverte() ? u"Because I like it" : u"42"};
    if (question.EstMultiple())
        return {{ResponseId(question, 2), ResponseId(question, 5)}, {}};
    return {{ResponseId(question, 2)}, {}};
}

std::vector<StandardAnswer> StandardAnswersTo(const CQuestionnaire& survey)
{
    std::vector<StandardAnswer> answers;
    for (int index = 0; index < survey.GetNbreQuestion(); ++index)
        answers.push_back(StandardAnswerTo(survey.GetQuestion(index)));
    return answers;
}

bool AnswerStandardSurvey(CMasqueSaisie& interview, const std::vector<StandardAnswer>& answers)
{
    if (!interview.Creer(1, 1, true))
        return false;
    for (int page = 0; page < CountOf(answers); ++page) {
        std::set<int> executed;
        // Had a question been skipped, the active position would be ahead of the page number, and
        // its answer would go to the wrong question.
        if (!interview.Avancer(executed, nullptr, true) || interview.GetReponseActive() != page ||
            !AnswerPage(interview, answers[page]))
            return false;
    }
    return true;
}

}  // namespace velto
