// The entries that a DOM page shows, and the questions that can change it while it is shown.

#include <algorithm>

#include "design-packages/qmc_control.h"
#include "interview/masque_saisie.h"
#include "model/modalite.h"
#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "routing/filtre.h"
#include "screens/dom_element.h"

namespace velto {
namespace {

void AddSemiOpenQuestions(const CQuestion& question, std::set<int32_t>& questionIds)
{
    for (int index = 0; question.EstAModalite() && index < question.GetNbreModalite(); ++index) {
        if (const int32_t id = question.GetModalite(index).GetSemiOpenQuestionID(); id > 0)
            questionIds.insert(id);
    }
}

/// Adds, for each of the questions, its entries in the iterations of `origins`.
void AddRelatedEntries(const CMasqueSaisie& interview, const std::set<int32_t>& questionIds,
                       const std::set<int>& origins, std::set<int>& entries)
{
    for (const int32_t id : questionIds) {
        const CQuestion* question = nullptr;
        if (!interview.GetQuestionnaire()->FindQuestionById(id, question))
            continue;
        for (const int origin : origins) {
            if (const int related = interview.FindRelatedEntry(origin, *question, false); related != -1)
                entries.insert(related);
        }
    }
}

/// Adds the entries that a control shows beside those of its element.
void AddEntriesOfControl(const CDOMElement& element, const CQmcControl& control, const CMasqueSaisie& interview,
                         const std::set<int>& own, std::set<int>& entries)
{
    const CQuestionnaire& questionnaire = *interview.GetQuestionnaire();
    const int position = element.GetPositionSaisie();
    const int shown = position == -1 ? -1 : interview.GetReponse(position).GetNroQuestion();

    std::set<int32_t> questionIds;
    control.GetQuestionsInProperties(element.GetExtensionProperties(), questionIds);
    if (shown != -1)
        AddSemiOpenQuestions(questionnaire.GetQuestion(shown), questionIds);
    if (const CQuestion* question = nullptr; questionnaire.FindQuestionById(element.GetQuestionId(), question))
        AddSemiOpenQuestions(*question, questionIds);
    AddRelatedEntries(interview, questionIds, own, entries);

    if (std::vector<int> loops;
        control.IsManageSemiOpen() && shown != -1 && questionnaire.IsQuestionInLoop(shown, loops)) {
        std::set<int32_t> itemQuestionIds;
        AddSemiOpenQuestions(questionnaire.GetQuestion(loops.front()), itemQuestionIds);
        AddRelatedEntries(interview, itemQuestionIds, {position}, entries);
    }
}

/// Adds the questions among `entries` at which a live routing starts.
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
        if (std::ranges::any_of(routings, &CFiltre::IsDuring))
            questionIds.insert(id);
    }
}

}  // namespace

void CDOMElement::FindEntryPositions(std::set<int>& entries, const CMasqueSaisie& interview) const
{
    std::set<int> own(m_masqueResponses.begin(), m_masqueResponses.end());
    if (GetPositionSaisie() != -1)
        own.insert(GetPositionSaisie());
    if (const CQmcControl* control = GetQMCControl(*interview.GetQuestionnaire()))
        AddEntriesOfControl(*this, *control, interview, own, entries);
    entries.merge(own);
    for (const CDOMElement* child : m_children)
        child->FindEntryPositions(entries, interview);
}

void CDOMElement::FindLiveRoutingTriggers(std::set<int32_t>& questionIds, const CMasqueSaisie* interview,
                                          const std::vector<int>& entries) const
{
    if (!interview)
        return;
    AddRoutingTriggers(*interview, entries, questionIds);

    std::vector<const CDOMElement*> elements;
    GetAllSubElements(elements);
    for (const CDOMElement* element : elements) {
        const CQuestion* question = nullptr;
        if (element->GetType() != Type::Caption || !element->IsLiveCaption() ||
            !interview->GetQuestionnaire()->FindQuestionById(element->GetQuestionId(), question))
            continue;
        bool found = false;
        interview->FindQuestionDependenciesInCaption(question->GetLongCaption(interview->GetLanguageId()),
                                                     element->GetPositionSaisie(), questionIds, found);
    }
}

}  // namespace velto
