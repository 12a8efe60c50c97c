/*
 * Works out the highest question and response ids of a questionnaire by scanning its questions and
 * their responses, and can store them back as its own maxima. The chapter import takes the
 * counters without storing them first, so a refused import leaves the maxima alone.
 */
#include "merge/id_counters.h"

#include <algorithm>

#include "model/modalite.h"
#include "model/question.h"
#include "questionnaire/questionnaire.h"

namespace velto {

IdCounters CountersFor(const CQuestionnaire& target)
{
    // Starting from the stored maxima means a counter can only rise: stored 40 with 57 in use
    // gives 57, stored 60 stays 60.
    IdCounters counters{target.GetCodeQuestionMax(), target.GetCodeModaliteMax()};
    for (int index = 0; index < target.GetNbreQuestion(); ++index) {
        const CQuestion& question = target.GetQuestion(index);
        counters.question = std::max(counters.question, question.GetCodeQuestion());
        for (int position = 0; position < question.GetNbreModalite(); ++position)
            counters.response = std::max(counters.response, question.GetModalite(position).GetCode());
    }
    return counters;
}

void RaiseIdCounters(CQuestionnaire& target)
{
    const IdCounters counters = CountersFor(target);
    target.SetCodeQuestionMax(counters.question);
    target.SetCodeModaliteMax(counters.response);
}

}  // namespace velto
