/*
 * Finds the answer entries and question ids that classic screens depend on, and decides whether a
 * screen group applies to an interview. An element first gathers its own entry, or those of its
 * panes when it is a response block, then widens them with the entries of the questions that its
 * control refers to. The free functions add to sets that the caller owns and never clear them, so
 * results from several elements or screens can pile up in one set. The group test takes its script
 * text from GetActivityCondition, compiles it, then runs it at the active answer.
 */
#include "screens/screen_entries.h"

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

void AddRelatedEntries(const CMasqueSaisie& interview, const std::set<int32_t>& questionIds,
                       const std::set<int>& origins, std::set<int>& entries)
{
    // An id that the questionnaire does not know is skipped, so a stale reference in a control's
    // properties adds nothing.
    for (const int32_t id : questionIds) {
        const CQuestion* question = nullptr;
        if (!interview.GetQuestionnaire()->FindQuestionById(id, question))
            continue;
        for (const int origin : origins) {
            // FindRelatedEntry answers -1 when the question has no entry for that origin. With 2
            // questions and 3 origins there are 6 lookups, and the set folds equal results into
            // one.
            if (const int related = interview.FindRelatedEntry(origin, *question, false); related != -1)
                entries.insert(related);
        }
    }
}

void AddLoopSemiOpenQuestions(const CMasqueSaisie& interview, int entry, std::set<int32_t>& questionIds)
{
    const CQuestionnaire& questionnaire = *interview.GetQuestionnaire();
    const int questionIndex = interview.GetReponse(entry).GetNroQuestion();
    // The index test comes first because an entry without a question has -1 here. loops.front()
    // relies on a true result leaving at least one loop in the list.
    if (std::vector<int> loops; questionIndex != -1 && questionnaire.IsQuestionInLoop(questionIndex, loops))
        questionnaire.GetQuestion(loops.front()).GetSemiOpenQuestionIDs(questionIds);
}

void AddRoutingTriggers(const CMasqueSaisie& interview, const std::vector<int>& entries, std::set<int32_t>& questionIds)
{
    const CQuestionnaire& questionnaire = *interview.GetQuestionnaire();
    for (const int entry : entries) {
        const int question = interview.GetReponse(entry).GetNroQuestion();
        if (question == -1)
            continue;
        const int32_t id = questionnaire.GetQuestion(question).GetCodeQuestion();
        std::vector<const CFiltre*> routings;
        questionnaire.GetRoutingsForQuestion(id, routings);
        // One routing of the "during" kind is enough to add the question, whatever its other
        // routings are.
        if (std::ranges::any_of(routings, &CFiltre::IsDuring))
            questionIds.insert(id);
    }
}

void CElement::FindEntryPositions(std::set<int>& entries, const CMasqueSaisie& interview) const
{
    if (GetPositionSaisie() == -1)
        return;

    // Kept apart from `entries`, which may already hold entries of other elements. Those must not
    // serve as origins for this element's control.
    std::set<int> own;
    if (GetType() != ScreenElementType::ResponseBlock) {
        own.insert(GetPositionSaisie());
    } else {
        // Each pane's element runs this same method, so its related entries land in `own` too and
        // become origins for the block's control below.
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
            AddLoopSemiOpenQuestions(interview, GetPositionSaisie(), questionIds);
        // This must come before the merge, which moves nodes out of `own` and would leave few or
        // no origins.
        AddRelatedEntries(interview, questionIds, own, entries);
    }
    entries.merge(own);
}

void CEcran::FindLiveRoutingTriggers(std::set<int32_t>& questionIds, const CMasqueSaisie* interview,
                                     const std::vector<int>& entries) const
{
    if (!interview)
        return;
    AddRoutingTriggers(*interview, entries, questionIds);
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

    // The script is compiled for the question at the active answer, or for -1 when there is none
    // there.
    const int position = interview.GetReponseActive();
    const CQuestion* question = interview.GetQuestionParNroReponse(position);
    CPrecompiledScript script;
    int error = 0;
    int start = 0;
    int length = 0;
    if (!CFiltre::GetCompiledStackFromExpression(condition, script, *interview.GetQuestionnaire(),
                                                 question ? question->GetCodeQuestion() : -1, false, true, error, start,
                                                 length)) {
        // A condition that does not compile makes the group inactive. The details are sent out
        // when a debug window is open.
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
    // A text or other non-numeric result counts as inactive: 2 or true activates the group, 0 or
    // false does not.
    return value.IsPlainNumberOrBoolean() && value.GetValue() != 0;
}

}  // namespace velto
