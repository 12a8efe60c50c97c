// Action settings: changes to the control and the response order of named questions.

#include "foundation/static_tools.h"
#include "merge/json_members.h"
#include "merge/merge_questionnaire_interactive.h"
#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "screens/dom_element.h"

namespace velto {
namespace {

// Applies the action settings to a finished survey: each setting whose condition holds has its
// actions carried out one by one, and each action changes one question, found by its shortcut. An
// action's properties are name and value pairs. Values are expressions evaluated against the
// survey and the settings at the moment of use, except the control properties, which are JSON with
// expressions inside. Whatever cannot be resolved, such as an unknown question, a missing control
// or a rotation type out of range, is passed over without an error.
bool IsRotationType(int32_t number)
{
    return number >= static_cast<int32_t>(RotationType::None) &&
           number <= static_cast<int32_t>(RotationType::Alphabetical);
}

}  // namespace

// Returns -1, which is no valid index, so a control name that the survey does not hold makes
// ApplyControlAction leave the question's control as it is.
int CMergeQuestionnaireInteractive::AddQMCToSurvey(CQuestionnaire& /*survey*/, const CString& /*name*/)
{
    return -1;
}

void CMergeQuestionnaireInteractive::ApplyCustomisableActions(CQuestionnaire& target, const SettingList& settings)
{
    for (const CDynamicSettings& setting : settings) {
        if (setting.type != DynamicSettingsType::Action || !EvaluateSettingCondition(setting, target, settings))
            continue;
        for (const CSurveyAction& action : setting.actions)
            ApplyCustomisableAction(action, target, settings);
    }
}

void CMergeQuestionnaireInteractive::ApplyCustomisableAction(const CSurveyAction& action, CQuestionnaire& target,
                                                             const SettingList& settings)
{
    int index = 0;
    if (!target.FindQuestionByShortcut(action.question, index, false))
        return;
    CQuestion& question = *target.GetAdrQuestion(index);

    // Shared by the rotation branches: evaluateNumber fills it, and the && makes sure that it is
    // read only after a successful conversion.
    int32_t number = 0;
    const auto evaluateNumber = [&](const CString& expression) {
        return CStaticTools::EstLong(EvaluateSettingStringValue(expression, target, settings), number);
    };
    for (const auto& [name, value] : action.properties) {
        if (name == CSurveyAction::kControl)
            ApplyControlAction(question, value, target, settings);
        else if (name == CSurveyAction::kControlProperties)
            ApplyControlPropertiesAction(question, value, target, settings);
        else if (name == CSurveyAction::kRotationType && evaluateNumber(value) && IsRotationType(number))
            question.SetOrdreReponse(static_cast<RotationType>(number));
        else if (name == CSurveyAction::kRotationSeed && evaluateNumber(value))
            question.SetRotationSeed(number);
    }
}

void CMergeQuestionnaireInteractive::ApplyControlAction(const CQuestion& question, const CString& expression,
                                                        CQuestionnaire& target, const SettingList& settings)
{
    const CString name = EvaluateSettingStringValue(expression, target, settings);
    CDOMElement* control = target.FindControlDOMElementForQuestion(question);
    if (!control)
        return;
    // Stays -1 unless the name is found or added, and the index check below then stops the change.
    int resource = -1;
    if (!target.FindQmcByName(resource, name))
        resource = AddQMCToSurvey(target, name);
    if (!IsValidIndex(target.AccessResources(), resource))
        return;
    control->SetControlId(target.GetResource(resource).GetId());
    // Read as a portal id, the number would name another package or none.
    control->SetControlInPortal(false);
}

// Expects a list such as [{"name":"rows","value":"3"}], which sets the extension property rows to
// the evaluated 3. The name is taken literally; only the value is evaluated. An entry that lacks
// either is skipped and the others still apply.
void CMergeQuestionnaireInteractive::ApplyControlPropertiesAction(const CQuestion& question, const CString& json,
                                                                  CQuestionnaire& target, const SettingList& settings)
{
    // Kept in a local for the whole loop, because the elements visited are pointers into this
    // document.
    const std::optional<CTokenRunValue> properties = ParsedJson(json);
    CDOMElement* control = target.FindControlDOMElementForQuestion(question);
    if (!properties || !control)
        return;
    for (const CTokenRunValue* property : JsonElements(&*properties)) {
        const CTokenRunValue* name = property->FindProperty(u"name");
        const CTokenRunValue* value = property->FindProperty(u"value");
        if (name && value)
            control->SetExtensionProperty(JsonText(name),
                                          EvaluateSettingStringValue(JsonText(value), target, settings));
    }
}

}  // namespace velto
