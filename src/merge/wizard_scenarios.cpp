// Selectors: which scenarios and objects a new survey keeps.

#include <algorithm>

#include "merge/merge_questionnaire_interactive.h"
#include "model/media_resource.h"
#include "model/version.h"
#include "questionnaire/question_helpers.h"
#include "routing/filtre.h"

namespace velto {
namespace {

// The returned predicate keeps a reference to the set, so it must be used up while the set is
// alive; both uses below end within the calling function. The cast brings the unsigned ids of a
// version array to the signed ids of the set.
auto IsIn(const std::set<int32_t>& versionIds)
{
    return [&versionIds](uint32_t id) { return versionIds.contains(static_cast<int32_t>(id)); };
}

template <class Object>
void TakeOutOfVersions(Object& object, const std::set<int32_t>& versionIds)
{
    // The edit is made on a copy, and the setter runs only when at least one id was taken out, so
    // objects outside the scenarios are left untouched.
    CDWordArray versions = object.GetVersions();
    if (std::erase_if(versions, IsIn(versionIds)) > 0)
        object.SetVersions(versions);
}

}  // namespace

void CMergeQuestionnaireInteractive::FindExcludedAndRemovedScenarios(CQuestionnaire& survey,
                                                                     const SettingList& settings, VersionIds& excluded,
                                                                     VersionIds& removed)
{
    for (const CDynamicSettings& setting : settings) {
        int index = 0;
        if (setting.type != DynamicSettingsType::Selector || setting.impactedScenario.IsEmpty() ||
            !survey.FindVersionByShortCaption(setting.impactedScenario, index))
            continue;
        // The id is kept rather than the index, because an index loses its meaning once versions
        // are removed.
        const int32_t id = survey.GetVersion(index).GetId();
        // The two tests are independent, so a scenario can land in both sets, in one or in
        // neither. A condition whose script fails counts as false and therefore excludes the
        // scenario.
        if (!EvaluateSettingCondition(setting, survey, settings))
            excluded.insert(id);
        if (setting.removeScenario)
            removed.insert(id);
    }
}

void CMergeQuestionnaireInteractive::RemoveScenario(CQuestionnaire& survey, const VersionIds& versionIds)
{
    for (const int32_t id : versionIds) {
        // The index is looked up afresh for each id, since an earlier removal may have shifted it.
        // An id without a version is skipped here but still taken out of the objects below.
        if (int index = 0; survey.FindVersionById(id, index))
            survey.RemoveVersion(index);
    }
    for (int index = 0; index < survey.GetNbreQuestion(); ++index) {
        CQuestion& question = *survey.GetAdrQuestion(index);
        TakeOutOfVersions(question, versionIds);
        ForEachResponse(question, [&](CModalite& response) { TakeOutOfVersions(response, versionIds); });
    }
    for (int index = 0; index < survey.GetNbreFiltre(); ++index)
        TakeOutOfVersions(*survey.GetAdrFiltre(index), versionIds);
    for (const auto& resource : survey.AccessResources())
        TakeOutOfVersions(*resource, versionIds);
}

bool CMergeQuestionnaireInteractive::IsObjectRemovedBySetting(const CString& text, CQuestionnaire& survey,
                                                              const SettingList& settings)
{
    const CDynamicSettings* selector = FindMarkedSetting(text, DynamicSettingsType::Selector, settings);
    // The sense is the reverse of that for scenarios: here a true condition removes the object,
    // while there a false one excludes the scenario.
    return selector && EvaluateSettingCondition(*selector, survey, settings);
}

bool CMergeQuestionnaireInteractive::IsObjectRemoved(const CDWordArray& versions, const CString& text,
                                                     CQuestionnaire& survey, const SettingList& settings,
                                                     const VersionIds& excluded)
{
    // One excluded scenario is enough, even if the object also belongs to others: versions 1 and 2
    // with 2 excluded give true. An empty version list never matches, which leaves the decision to
    // a selector marker in the text.
    return std::ranges::any_of(versions, IsIn(excluded)) || IsObjectRemovedBySetting(text, survey, settings);
}

}  // namespace velto
