/*
 * Records the effects of routings as a list of actions and thins that list before it is turned
 * into script or JSON. Effects tied to an entry mostly pass through AddIfShown, which tests the
 * entry against m_shown; the others go straight to Add, and both append to m_actions. The order of
 * that list is the order of the output, so it has to survive the thinning. RemoveSuperfluousCalls
 * does the thinning with the key from SubjectOf, and both output methods call it before they read
 * the list.
 */
#include "web-pages/masque_ajax_impact.h"

#include <algorithm>
#include <optional>
#include <tuple>

#include "interview/masque_modality.h"
#include "model/question_codes.h"

namespace velto {
namespace {

using ActionType = CMasqueAjaxImpact::ActionType;
using Action = CMasqueAjaxImpact::StructAction;

/// Of the actions with one subject, only the last counts.
using Subject = std::tuple<ActionType, int, CString, std::vector<int>>;

// Actions with equal keys replace each other. Fields that a type does not use get fixed values, so
// that they cannot make two keys differ.
std::optional<Subject> SubjectOf(const Action& action)
{
    switch (action.type) {
    case ActionType::ShowQuestion:
    // Both types share one key, so that showing entry 3 and then hiding it leaves only the hiding.
    case ActionType::HideQuestion: return Subject(ActionType::ShowQuestion, action.entry, {}, {});
    case ActionType::SetValueNumeric:
    case ActionType::SetValueClosed:
    case ActionType::SetValueOpen:
    case ActionType::SetValueDateTime: return Subject(action.type, action.entry, {}, {});
    case ActionType::Message:
    // The key is the text without the entry, so the same message raised by two entries appears
    // once.
    case ActionType::CustomEvent: return Subject(action.type, -1, action.text, {});
    case ActionType::ChangeQuestionsOrder: return Subject(action.type, -1, {}, action.order);
    // The order is part of the key: only a repeat of the same order is dropped, and different
    // orders for one entry are all kept.
    case ActionType::ChangeResponsesOrder: return Subject(action.type, action.entry, {}, action.order);
    case ActionType::LiveCaption:
    // No key means that the action is kept, however often it occurs.
    case ActionType::IgnoreResponses: return std::nullopt;
    // One action per type remains, whatever its values: languages 2 and then 3 leave only 3.
    default: return Subject(action.type, -1, {}, {});
    }
}

}  // namespace

// The reference points into m_actions, so it must be filled in before the next Add, which may move
// the elements.
Action& CMasqueAjaxImpact::Add(ActionType type, int entry)
{
    Action& action = m_actions.emplace_back();
    action.type = type;
    action.entry = entry;
    return action;
}

// Callers must test the result before they fill in values, because nothing is recorded for an
// entry that is not shown.
Action* CMasqueAjaxImpact::AddIfShown(ActionType type, int entry)
{
    return m_shown.contains(entry) ? &Add(type, entry) : nullptr;
}

void CMasqueAjaxImpact::AddShowQuestion(int entry)
{
    AddIfShown(ActionType::ShowQuestion, entry);
}

void CMasqueAjaxImpact::AddHideQuestion(int entry)
{
    AddIfShown(ActionType::HideQuestion, entry);
}

void CMasqueAjaxImpact::AddSetValueNumeric(int entry, double value)
{
    if (Action* action = AddIfShown(ActionType::SetValueNumeric, entry)) {
        action->number = value;
        action->noAnswer = value == kEmptyNumber;
    }
}

void CMasqueAjaxImpact::AddSetValueClosed(int entry, const std::vector<int32_t>& responseIds)
{
    if (Action* action = AddIfShown(ActionType::SetValueClosed, entry))
        action->responseIds = responseIds;
}

void CMasqueAjaxImpact::AddSetValueOpen(int entry, const CString& text)
{
    if (Action* action = AddIfShown(ActionType::SetValueOpen, entry))
        action->text = text;
}

void CMasqueAjaxImpact::AddSetValueDateTime(int entry, const COleDateTime& value)
{
    if (Action* action = AddIfShown(ActionType::SetValueDateTime, entry))
        action->dateTime = value;
}

void CMasqueAjaxImpact::AddSetValueDateTimeNR(int entry)
{
    if (Action* action = AddIfShown(ActionType::SetValueDateTime, entry))
        action->noAnswer = true;
}

void CMasqueAjaxImpact::AddMessage(int entry, const CString& message, bool blocking)
{
    if (Action* action = AddIfShown(ActionType::Message, entry)) {
        action->text = message;
        action->blocking = blocking;
    }
}

void CMasqueAjaxImpact::AddChangeResponsesOrder(int entry, const std::vector<int>& responseIds)
{
    if (Action* action = AddIfShown(ActionType::ChangeResponsesOrder, entry))
        action->order = responseIds;
}

void CMasqueAjaxImpact::AddCustomEvent(int entry, const CString& json)
{
    if (Action* action = AddIfShown(ActionType::CustomEvent, entry))
        action->text = json;
}

void CMasqueAjaxImpact::AddChangeQuestionsOrder(int parent, const std::vector<int>& order)
{
    std::vector<int> shown = order;
    // With entries 4 and 9 shown, the order 9, 7, 4 becomes 9, 4. If nothing is left, no action is
    // recorded.
    std::erase_if(shown, [this](int entry) { return !m_shown.contains(entry); });
    if (!shown.empty())
        Add(ActionType::ChangeQuestionsOrder, parent).order = std::move(shown);
}

void CMasqueAjaxImpact::AddIgnoreResponses(int entry, const std::vector<std::shared_ptr<CMasqueModality>>& responses)
{
    Action& action = Add(ActionType::IgnoreResponses, entry);
    // The pointers are followed without a test, so none may be null.
    for (const auto& response : responses)
        action.responseIds.push_back(response->GetCode());
}

void CMasqueAjaxImpact::AddLiveCaption(const CString& selector, const CString& caption)
{
    Action& action = Add(ActionType::LiveCaption);
    action.selector = selector;
    action.text = caption;
}

void CMasqueAjaxImpact::AddExecuteSQLQuery(const CString& error)
{
    Action& action = Add(ActionType::ExecuteSQLQuery);
    action.text = error;
    // The flag is derived from the text, so the two cannot disagree.
    action.error = !error.IsEmpty();
}

void CMasqueAjaxImpact::AddSetLanguage(int languageId)
{
    Add(ActionType::SetLanguage).numberValue = languageId;
}

void CMasqueAjaxImpact::AddSetScenario(int versionId)
{
    Add(ActionType::SetScenario).numberValue = versionId;
}

void CMasqueAjaxImpact::AddSetScreenGroup(int group)
{
    Add(ActionType::SetScreenGroup).numberValue = group;
}

void CMasqueAjaxImpact::AddSetNextConjointCard()
{
    Add(ActionType::SetNextConjointCard);
}

void CMasqueAjaxImpact::AddStartRecording()
{
    Add(ActionType::StartRecording);
}

void CMasqueAjaxImpact::AddStopRecording()
{
    Add(ActionType::StopRecording);
}

void CMasqueAjaxImpact::AddStartProgram()
{
    Add(ActionType::StartProgram);
}

void CMasqueAjaxImpact::AddSendEmail()
{
    Add(ActionType::SendEmail);
}

void CMasqueAjaxImpact::AddStartPredictive()
{
    Add(ActionType::StartPredictive);
}

void CMasqueAjaxImpact::RemoveSuperfluousCalls()
{
    std::set<Subject> seen;
    std::vector<Action> kept;
    // Walks from the end, so that the first action met for a key is the latest one and wins.
    for (auto action = m_actions.rbegin(); action != m_actions.rend(); ++action) {
        std::optional<Subject> subject = SubjectOf(*action);
        // The test for a missing key must come first, since the right side reads the key. An
        // insert that fails means that a later action has the same key.
        if (!subject || seen.insert(std::move(*subject)).second)
            kept.push_back(std::move(*action));
    }
    // The walk collected the actions backwards; this restores their order.
    std::ranges::reverse(kept);
    m_actions = std::move(kept);
}

}  // namespace velto
