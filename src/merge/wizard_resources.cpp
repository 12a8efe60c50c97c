// Customising the resources of a template with DOM pages.

#include "merge/chosen_objects.h"
#include "merge/wizard_text_filler.h"
#include "model/language.h"
#include "model/media_resource.h"
#include "platform/path.h"
#include "questionnaire/question_helpers.h"

namespace velto {
namespace {

/// Responses name their resources by index, so they must follow the shift.
void RemoveResourceAndItsUses(CQuestionnaire& survey, int resource)
{
    survey.RemoveResource(resource);
    for (int index = 0; index < survey.GetNbreQuestion(); ++index) {
        ForEachResponse(*survey.GetAdrQuestion(index), [resource](CModalite& response) {
            if (response.GetResource() >= resource)
                response.SetResource(response.GetResource() == resource ? -1 : response.GetResource() - 1);
        });
    }
}

}  // namespace

void CMergeQuestionnaireInteractive::PrepareResourceFromPath(CMediaResource* resource, int32_t languageId,
                                                             const CString& path, int32_t code,
                                                             const CString& resourceFolder)
{
    resource->SetType(CMediaResource::GetResourceTypeFromExtension(ExtensionOf(path)));
    resource->SetName(ResourceNameOf(path));
    resource->SetCode(code);
    resource->SetLanguageID(languageId);
    // The template's own bytes must not be saved under the name of the chosen file.
    resource->SetFile({});
    resource->SetStoredOutside(CMediaResource::IsValidURL(path));
    if (resource->IsStoredOutside())
        resource->SetPath(path);
    else
        LoadChosenFile(*resource, path, resourceFolder);
}

int CMergeQuestionnaireInteractive::AddChosenResource(CQuestionnaire& target, int32_t languageId, const CString& path,
                                                      int32_t code, const CString& resourceFolder)
{
    const auto resource = std::make_shared<CMediaResource>();
    PrepareResourceFromPath(resource.get(), languageId, path, code, resourceFolder);
    return target.AddResource(resource);
}

void CMergeQuestionnaireInteractive::AddChosenResources(CQuestionnaire& target, const CDynamicSettings& setting,
                                                        CMediaResource* placeholder, const CString& resourceFolder)
{
    const int32_t code = setting.texts.size() > 1 ? FindUniqueResourceCode(target) : 0;
    for (const auto& [languageId, path] : setting.texts) {
        if (placeholder)
            PrepareResourceFromPath(std::exchange(placeholder, nullptr), languageId, path, code, resourceFolder);
        else
            AddChosenResource(target, languageId, path, code, resourceFolder);
    }
}

int CMergeQuestionnaireInteractive::ProvideResponseResource(CQuestionnaire& target, const CModaliteWork& response,
                                                            int32_t languageId, const CString& resourceFolder)
{
    const CString& path =
        response.GetResourcePath(response.GetResourcePath(languageId).IsEmpty() ? kNoLanguage : languageId);
    if (!IsUsableResourcePath(path))
        return -1;
    if (const int existing = FindResourceOfSameFileName(target, path); existing >= 0)
        return existing;

    const int added = AddChosenResource(target, languageId, path, 0, resourceFolder);
    CMediaResource& first = *target.GetAdrResource(added);
    for (int index = 0; index < target.GetLanguageCount(); ++index) {
        const auto otherId = static_cast<int32_t>(target.GetLanguage(index).GetId());
        const CString& otherPath = response.GetResourcePath(otherId);
        if (otherPath.IsEmpty() || otherPath == path)
            continue;
        if (first.GetCode() == 0)
            first.SetCode(FindUniqueResourceCode(target));
        AddChosenResource(target, otherId, otherPath, first.GetCode(), resourceFolder);
    }
    return added;
}

void CMergeQuestionnaireInteractive::ApplyCustomisableSettingsToResources(CQuestionnaire& target,
                                                                          const SettingList& settings,
                                                                          const VersionIds& excluded,
                                                                          const CString& resourceFolder,
                                                                          bool keepUnmatched)
{
    const TextFiller filler(target, settings, keepUnmatched, ResourceMarker::ReplaceStart);
    std::set<CString> usedKeys;
    // What is added here is no placeholder, even when the name of its file looks like one: that would never end.
    int placeholderEnd = target.GetResourceCount();
    for (int index = 0; index < target.GetResourceCount();) {
        CMediaResource& resource = *target.GetAdrResource(index);
        if (index < placeholderEnd) {
            if (IsObjectRemoved(resource.GetVersions(), resource.GetName(), target, settings, excluded)) {
                RemoveResourceAndItsUses(target, index);
                --placeholderEnd;
                continue;
            }
            const auto* setting = FindMarkedSetting(resource.GetName(), DynamicSettingsType::Resource, settings);
            if (setting && !setting->texts.empty()) {
                AddChosenResources(target, *setting, &resource, resourceFolder);
                usedKeys.insert(setting->id);
            }
        }
        filler.Fill(resource, &CMediaResource::GetName, &CMediaResource::SetName);
        filler.Fill(resource, &CMediaResource::GetPath, &CMediaResource::SetPath);
        ++index;
    }

    for (const CDynamicSettings& setting : settings) {
        if (setting.type == DynamicSettingsType::Resource && !usedKeys.contains(setting.id))
            AddChosenResources(target, setting, nullptr, resourceFolder);
    }
}

}  // namespace velto
