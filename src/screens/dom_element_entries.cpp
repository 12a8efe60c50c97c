// The entries that a DOM page shows, and the questions that can change it while it is shown.

#include "design-packages/qmc_control.h"
#include "interview/masque_saisie.h"
#include "model/modalite.h"
#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "screens/dom_element.h"
#include "screens/screen_entries.h"

namespace velto {
namespace {

void AddSemiOpenQuestions(const CQuestion& question, std::set<int32_t>& questionIds)
{
    if (question.EstAModalite())
        question.GetSemiOpenQuestionIDs(questionIds);
}

/// Adds the entries that a control shows beside those of its element.
void AddEntriesOfControl(const CDOMElement& element, const CQmcControl& control, const CMasqueSaisie& interview,
                         const std::set<int>& own, std::set<int>& entries)
{
    const CQuestionnaire& questionnaire = *interview.GetQuestionnaire();
    const int position = element.GetPositionSaisie();
    // The entry's question can differ from the one the element names, so both are considered
    // below. Without a bound entry, GetReponse must not be called with -1.
    const int shown = position == -1 ? -1 : interview.GetReponse(position).GetNroQuestion();

    std::set<int32_t> questionIds;
    control.GetQuestionsInProperties(element.GetExtensionProperties(), questionIds);
    if (shown != -1)
        AddSemiOpenQuestions(questionnaire.GetQuestion(shown), questionIds);
    // An id that the questionnaire does not hold adds nothing. If this is the question already
    // handled above, the set absorbs the duplicates.
    if (const CQuestion* question = nullptr; questionnaire.FindQuestionById(element.GetQuestionId(), question))
        AddSemiOpenQuestions(*question, questionIds);
    AddRelatedEntries(interview, questionIds, own, entries);

    if (control.IsManageSemiOpen() && position != -1) {
        std::set<int32_t> itemQuestionIds;
        AddLoopSemiOpenQuestions(interview, position, itemQuestionIds);
        // Passes the element's bound entry alone. With position 4 and further entries 5 and 6, the
        // earlier call gets {4, 5, 6} and this one {4}.
        AddRelatedEntries(interview, itemQuestionIds, {position}, entries);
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
    // Has to follow the control's step, which still reads `own`, because merge moves nodes out of
    // it. If `entries` already holds 5, merging {4, 5, 6} moves 4 and 6.
    entries.merge(own);
    for (const CDOMElement* child : m_children)
        child->FindEntryPositions(entries, interview);
}

// Combines the routing triggers of the given entries with the questions that live captions below
// this element depend on. Its own caption is not examined, since the walk covers descendants only.
// Without an interview the set stays as it was.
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
        // The text searched is the question's long caption in the interview's language, not the
        // element's own captions. Dependencies land in `questionIds`, so the flag is not read.
        bool found = false;
        interview->FindQuestionDependenciesInCaption(question->GetLongCaption(interview->GetLanguageId()),
                                                     element->GetPositionSaisie(), questionIds, found);
    }
}

}  // namespace velto
