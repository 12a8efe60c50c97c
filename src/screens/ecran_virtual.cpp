/*
 * Lists the shortcuts of the questions that a screen names through GetUsedQuestionIDs, which
 * either kind of screen supplies.
 */
#include "screens/ecran_virtual.h"

#include "model/question.h"
#include "questionnaire/questionnaire.h"

namespace velto {

std::optional<CString> CEcranVirtual::JoinUsedShortcuts(const CQuestionnaire& questionnaire) const
{
    std::set<int32_t> ids;
    GetUsedQuestionIDs(ids, questionnaire);
    // Sorted by index, not id: ids 3 and 8 at indexes 5 and 2 come out as 8, 3.
    std::set<int> indexes;
    for (const int32_t id : ids) {
        int index = -1;
        if (!questionnaire.FindQuestionById(id, index))
            return std::nullopt;
        indexes.insert(index);
    }

    CString shortcuts;
    for (const int index : indexes) {
        if (index != *indexes.begin())
            shortcuts += u", ";
        shortcuts += questionnaire.GetQuestion(index).GetShortcut();
    }
    return shortcuts;
}

}  // namespace velto
