/*
 * Helpers for the wizard tests: they make settings with chosen values, find and list what a survey
 * holds, and open some of the wizard's inner steps to direct calls. Choices go in as English texts
 * and responses are read back in English, joined by bars, so a test can compare a whole list with
 * one text.
 */
#pragma once

#include <gtest/gtest.h>

#include "merge/merge_questionnaire_interactive.h"
#include "model/media_resource.h"
#include "module_fixture.h"
#include "support/printers.h"
#include "support/survey_builder.h"

namespace velto::wizard_test {

inline constexpr int32_t kEnglish = SurveyBuilder::kEnglish;
inline constexpr int32_t kFrench = SurveyBuilder::kFrench;

/// The wizard as a host that derives from it sees it.
class Wizard : public CMergeQuestionnaireInteractive {
public:
    using CMergeQuestionnaireInteractive::ApplyTextSettings;
    using CMergeQuestionnaireInteractive::EvaluateSettingCondition;
    using CMergeQuestionnaireInteractive::EvaluateSettingStringValue;
    using CMergeQuestionnaireInteractive::IsObjectKeptByCustomisableSettings;
};

inline CDynamicSettings TextSetting(const CString& key, const CString& text)
{
    CDynamicSettings setting;
    setting.id = key;
    setting.texts[kEnglish] = text;
    return setting;
}

// A file is chosen as a text setting whose text is the path; just the type differs.
inline CDynamicSettings FileSetting(const CString& key, const CString& path)
{
    CDynamicSettings setting = TextSetting(key, path);
    setting.type = DynamicSettingsType::Resource;
    return setting;
}

// Adds to the responses already chosen, so a second call extends the list.
inline void ChooseResponses(CDynamicSettings& setting, const CStringArray& captions)
{
    for (const CString& caption : captions)
        setting.responses.emplace_back().SetLocalisedLongCaption(kEnglish, caption);
}

inline CDynamicSettings ListSetting(const CString& key, const CStringArray& captions)
{
    CDynamicSettings setting;
    setting.type = DynamicSettingsType::Responses;
    setting.id = key;
    ChooseResponses(setting, captions);
    return setting;
}

// Returns a reference into the list, so a test can set its choice directly. An unknown key gives
// an index equal to the size, which is left to At.
inline CDynamicSettings& Setting(SettingList& settings, const CString& key)
{
    return At(settings, std::ranges::find(settings, key, &CDynamicSettings::id) - settings.begin());
}

/// The items' texts, joined by "|".
template <class Items, class TextOf = std::identity>
CString Listed(const Items& items, TextOf textOf = {})
{
    // Each item brings its own bar and Mid(1) drops the first, so an empty list gives an empty
    // text. Through std::invoke, textOf may be a member pointer or a lambda.
    CString list;
    for (const auto& item : items)
        list += u'|' + CString(std::invoke(textOf, item));
    return list.Mid(1);
}

inline CQuestion& Question(const CQuestionnaire& survey, const CString& shortcut)
{
    int index = 0;
    survey.FindQuestionByShortcut(shortcut, index, false);
    return *survey.GetAdrQuestion(index);
}

inline CString ResponsesOf(const CQuestion& question)
{
    std::vector<const CModalite*> responses;
    question.GetAdrModalities(responses, false);
    return Listed(responses, [](const CModalite* response) { return response->GetLongCaption(kEnglish); });
}

inline CMediaResource& AddResource(CQuestionnaire& survey, const CString& name, const CString& path)
{
    // The local pointer ends with the function, so the returned reference relies on the survey to
    // hold the resource.
    const auto resource = std::make_shared<CMediaResource>();
    resource->SetName(name);
    resource->SetPath(path);
    survey.AddResource(resource);
    return *resource;
}

inline std::string BytesOf(const CMediaResource& resource)
{
    // A string lets a test compare the bytes with a literal.
    return {resource.GetFileBytes().begin(), resource.GetFileBytes().end()};
}

/// Fails the test for every finding of the structure, routing and page checks, and for every repeated id.
using module_test::ExpectSoundStructure;

}  // namespace velto::wizard_test
