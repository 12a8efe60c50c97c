#pragma once

#include <algorithm>
#include <cstdint>

#include "model/question.h"
#include "questionnaire/questionnaire.h"

// Small steps over the question list that several of the questionnaire's procedures share.

namespace velto {

/// The own and the linked responses, deleted ones included, as far as a maximum number of responses can count them.
inline int16_t ResponseCountOf(const CQuestion& question)
{
    return static_cast<int16_t>(std::min<int>(question.GetNbreModaliteIncludingLinkedQuestions(), INT16_MAX));
}

/// Visits the own responses of a question, deleted ones included.
template <class Visit>
void ForEachResponse(CQuestion& question, Visit visit)
{
    for (int index = 0; index < question.GetNbreModalite(); ++index)
        visit(*question.GetAdrModalite(index));
}

/// The nearest item before or after `index` that is not deleted, whatever its level; -1 for none.
inline int PreviousLiveQuestion(const CQuestionnaire& questionnaire, int index)
{
    do {
        --index;
    } while (index >= 0 && questionnaire.GetQuestion(index).IsDeleted());
    return index;
}

inline int NextLiveQuestion(const CQuestionnaire& questionnaire, int index)
{
    while (++index < questionnaire.GetNbreQuestion()) {
        if (!questionnaire.GetQuestion(index).IsDeleted())
            return index;
    }
    return -1;
}

/// The index of a question of the list. Unlike a search by id, it costs nothing after the list has changed.
inline int IndexOfQuestion(const CQuestionnaire& questionnaire, const CQuestion& question)
{
    int index = 0;
    questionnaire.FindQuestionByAdr(&question, index);
    return index;
}

}  // namespace velto
