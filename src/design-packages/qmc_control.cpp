#include "design-packages/qmc_control.h"

#include "model/question.h"
#include "questionnaire/questionnaire.h"

namespace velto {

bool CQmcControl::IsQuestionCompatible(int32_t questionId, const CQuestionnaire& questionnaire) const
{
    int index = 0;
    if (questionId < 0 || !questionnaire.FindQuestionById(questionId, index))
        return IsApplyToChapter();

    std::vector<int> loops;
    const bool inLoop = questionnaire.IsQuestionInLoop(index, loops);
    if (inLoop ? CountOf(loops) < GetRequireLoopDepth() : IsApplyRequireParentLoop())
        return false;

    const CQuestion& question = questionnaire.GetQuestion(index);
    if (question.IsChapter())
        return IsApplyToChapter();
    if (question.EstNumeriqueLibre())
        return IsApplyToNumeric();
    if (question.EstOuverte())
        return IsApplyToOpen();
    if (question.EstDate())
        return IsApplyToDate();
    if (!question.EstAModalite())
        return false;
    return question.EstCommeUneMultiple() ? IsApplyToMultiple() : IsApplyToSingle();
}

bool CQmcControl::IsControlCompatible(ScreenElementType type) const
{
    using enum ScreenElementType;
    switch (type) {
    case Caption: return IsChildOfLabel();
    case OptionButton:
    case CheckBox:
    case ExclusiveCheckBox: return IsChildOfCheckBox();
    case Numeric:
    case Open:
    case Ranking:
    case Gauge:
    case Date:
    case Time:
    case ChosenResponse: return IsChildOfEdit();
    case SemiOpen: return IsChildOfSemiOpen();
    case ComboBox:
    case ListBox:
    case ResponseBlock: return IsChildOfBlock();
    default: return false;
    }
}

}  // namespace velto
