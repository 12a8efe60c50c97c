// What screens, their elements and their groups ask of an interview.

#include <algorithm>

#include "design-packages/qmc_control.h"
#include "interview-script/masque_language.h"
#include "interview-script/masque_language_context.h"
#include "interview/masque_saisie.h"
#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "routing/filtre.h"
#include "screens/ecran.h"
#include "screens/screen_group.h"
#include "script/precompiled_script.h"

namespace velto {

void CElementVirtual::AddRelatedEntries(std::set<int>& entries, const std::set<int32_t>& questionIds,
                                        const CMasqueSaisie& interview)
{
    std::set<int> related;
    for (const int32_t id : questionIds) {
        const CQuestion* question = nullptr;
        if (!interview.GetQuestionnaire()->FindQuestionById(id, question))
            continue;
        for (const int entry : entries)
            related.insert(interview.FindRelatedEntry(entry, *question, false));
    }
    related.erase(-1);
    entries.merge(related);
}

void CElementVirtual::GetLoopSemiOpenQuestionIDs(std::set<int32_t>& ids, const CMasqueSaisie& interview) const
{
    const CQuestionnaire& questionnaire = *interview.GetQuestionnaire();
    const int questionIndex = interview.GetReponse(GetPositionSaisie()).GetNroQuestion();
    if (std::vector<int> loops; questionIndex != -1 && questionnaire.IsQuestionInLoop(questionIndex, loops))
        questionnaire.GetQuestion(loops.front()).GetSemiOpenQuestionIDs(ids);
}

void CElement::FindEntryPositions(std::set<int>& entries, const CMasqueSaisie& interview) const
{
    if (GetPositionSaisie() == -1)
        return;

    std::set<int> own;
    if (GetType() != ScreenElementType::ResponseBlock) {
        own.insert(GetPositionSaisie());
    } else {
        for (const auto& pane : GetPanes()) {
            if (const CElement* element = pane->GetElement())
                element->FindEntryPositions(own, interview);
        }
    }

    const CQuestionnaire& questionnaire = *interview.GetQuestionnaire();
    if (const CQmcControl* control = GetQMCControl(questionnaire)) {
        std::set<int32_t> questionIds;
        control->GetQuestionsInProperties(GetMMInControl(), questionIds);
        if (const CQuestion* question = nullptr; questionnaire.FindQuestionById(GetCodeQuestion(), question))
            question->GetSemiOpenQuestionIDs(questionIds);
        if (control->IsManageSemiOpen())
            GetLoopSemiOpenQuestionIDs(questionIds, interview);
        AddRelatedEntries(own, questionIds, interview);
    }
    entries.merge(own);
}

void CEcranVirtual::FindDuringRoutingStarts(std::set<int32_t>& questionIds, const CMasqueSaisie& interview,
                                            const std::vector<int>& entries)
{
    const CQuestionnaire& questionnaire = *interview.GetQuestionnaire();
    for (const int entry : entries) {
        const int questionIndex = interview.GetReponse(entry).GetNroQuestion();
        if (questionIndex == -1)
            continue;
        const int32_t id = questionnaire.GetQuestion(questionIndex).GetCodeQuestion();
        std::vector<const CFiltre*> routings;
        questionnaire.GetRoutingsForQuestion(id, routings);
        if (std::ranges::any_of(routings, &CFiltre::IsDuring))
            questionIds.insert(id);
    }
}

void CEcran::FindLiveRoutingTriggers(std::set<int32_t>& questionIds, const CMasqueSaisie* interview,
                                     const std::vector<int>& entries) const
{
    if (!interview)
        return;
    FindDuringRoutingStarts(questionIds, *interview, entries);
    bool found = false;
    for (const auto& element : m_elements) {
        if (element->GetType() == ScreenElementType::Caption && element->IsCaptionUpdate())
            interview->FindQuestionDependenciesInCaption(element->GetOriginalLibelle(), element->GetPositionSaisie(),
                                                         questionIds, found);
    }
}

bool CScreenGroup::IsGroupActive(CMasqueSaisie& interview) const
{
    const CString condition = GetActivityCondition();
    if (condition.IsEmpty())
        return true;

    const int position = interview.GetReponseActive();
    const CQuestion* question = interview.GetQuestionParNroReponse(position);
    CPrecompiledScript script;
    int error = 0;
    int start = 0;
    int length = 0;
    if (!CFiltre::GetCompiledStackFromExpression(condition, script, *interview.GetQuestionnaire(),
                                                 question ? question->GetCodeQuestion() : -1, true, true, error, start,
                                                 length)) {
        if (interview.GetDebugWindow())
            interview.SendScriptErrorToDebug(condition, error, start, length);
        return false;
    }

    CMasqueLanguageContext cache;
    CTokenRunValue value;
    if (!CMasqueLanguage(interview, position, position, &cache, nullptr).Run(script, value, error, 0)) {
        if (interview.GetDebugWindow())
            interview.SendScriptRunTimeErrorToDebug(condition, error);
        return false;
    }
    return (value.IsPlainNumber() || value.IsPlainBoolean()) && value.GetNumber() != 0;
}

}  // namespace velto
