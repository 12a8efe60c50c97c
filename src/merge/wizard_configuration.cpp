// The two JSON forms of settings: the object inside a template's marker, and the configuration document.

#include <utility>

#include "merge/json_members.h"
#include "merge/merge_questionnaire_interactive.h"
#include "platform/locale.h"
#include "platform/numbers.h"

namespace velto {
namespace {

using Json = CTokenRunValue;
using Type = DynamicSettingsType;

/// The key of the settings that no marker names.
constexpr char16_t kInternalKey[] = u"__internal";

// The type names accepted in a template marker. GetDynamicSettingsFromJSON compares against them
// exactly, and a name not listed here leaves the setting's type unchanged.
constexpr std::pair<std::u16string_view, Type> kTypeNames[] = {
    {u"text", Type::Text},         {u"responses", Type::Responses}, {u"resource", Type::Resource},
    {u"selector", Type::Selector}, {u"action", Type::Action},
};

// Accepts two spellings of a member. If both are present, the first one given wins; null means
// that neither is.
const Json* FindEither(const Json& object, std::u16string_view key, std::u16string_view otherSpelling)
{
    const Json* member = object.FindProperty(key);
    return member ? member : object.FindProperty(otherSpelling);
}

Json::ValueList ElementsOf(const Json& object, std::u16string_view key)
{
    return JsonElements(object.FindProperty(key));
}

/// An absent member leaves the text as it is.
bool ReadText(const Json& object, std::u16string_view key, CString& text)
{
    const Json* member = object.FindProperty(key);
    if (member)
        text = JsonText(member);
    return member != nullptr;
}

/// 0 for an unknown name.
int32_t LanguageIdOf(const CString& localeName)
{
    return static_cast<int32_t>(LocaleNameToLCID(localeName));
}

/// Reads an object of locale names and texts.
CaptionMap TextsByLanguage(const Json* object)
{
    CStringArray names;
    if (object)
        object->GetKeys(names);
    CaptionMap texts;
    for (const CString& name : names) {
        // Names that the platform does not know give 0 and are left out. "fr-FR" gives 1036, and
        // two names for the same language leave the later text.
        if (const int32_t language = LanguageIdOf(name))
            texts[language] = JsonText(object->FindProperty(name));
    }
    return texts;
}

// Calls visit once for each translation whose language is known, in document order. A repeated
// language is visited again, so a visitor that stores by language keeps the last text.
template <class Visit>
void ForEachTranslation(const Json& object, Visit visit)
{
    for (const Json* translation : ElementsOf(object, u"translations")) {
        if (const int32_t language = LanguageIdOf(JsonText(translation->FindProperty(u"language"))))
            visit(language, *translation);
    }
}

// Appends a setting and returns it for filling in. Callers finish with the reference before
// another setting is added, since growth of the list may move its elements.
CDynamicSettings& AddSetting(SettingList& settings, Type type, const CString& key)
{
    CDynamicSettings& setting = settings.emplace_back();
    setting.type = type;
    setting.id = key;
    return setting;
}

void ReadVariableResponse(const Json& object, CDynamicSettings& setting)
{
    const Json* captions = object.FindProperty(u"caption");
    // Checked before the response is appended, so an entry without a caption leaves no blank
    // response behind.
    if (!captions)
        return;
    CModaliteWork& response = setting.responses.emplace_back();
    for (const auto& [language, caption] : TextsByLanguage(captions))
        response.SetLocalisedLongCaption(language, caption);
    response.SetEntryCode(JsonText(FindEither(object, u"entryCode", u"entry_code")));
    for (const auto& [language, path] : TextsByLanguage(object.FindProperty(u"resource")))
        response.SetResourcePath(language, path);
}

void ReadVariable(const Json& variable, SettingList& settings)
{
    const Json* key = variable.FindProperty(u"key");
    const Json* value = variable.FindProperty(u"value");
    if (!key || !value)
        return;
    // The shape of the value decides the kind of setting. {"en-US":"Paris"} has a key, so it
    // becomes a text with Paris under 1033, or a resource if the type says so. A value without
    // keys, such as an array, is read as a list of responses.
    if (value->GetKeyCount() > 0) {
        const bool isResource = JsonText(variable.FindProperty(u"type")) == u"resource";
        AddSetting(settings, isResource ? Type::Resource : Type::Text, JsonText(key)).texts = TextsByLanguage(value);
        return;
    }
    // Added before the list is read, so a variable with an empty list still produces a setting
    // with no responses.
    CDynamicSettings& setting = AddSetting(settings, Type::Responses, JsonText(key));
    for (const Json* response : JsonElements(value))
        ReadVariableResponse(*response, setting);
}

// Turns a scenario into a selector setting that has a fixed outcome instead of a condition to work
// out. A scenario without a name is ignored.
void ReadScenario(const Json& scenario, SettingList& settings)
{
    const Json* name = scenario.FindProperty(u"name");
    if (!name)
        return;
    const Json* keep = FindEither(scenario, u"keepItems", u"keep_items");
    CDynamicSettings& setting = AddSetting(settings, Type::Selector, kInternalKey);
    setting.impactedScenario = JsonText(name);
    // Conditions are kept as text, so the flag is written as a word. A missing flag counts as
    // False, the same as zero.
    setting.condition = keep && keep->GetValue() != 0 ? u"True" : u"False";
    setting.removeScenario = true;
}

// Reads a response of the listOfResponsesKeys form, where each translation holds its own text and
// file, whereas ReadVariableResponse finds them in separate objects keyed by locale.
CModaliteWork ReadListedResponse(const Json& object)
{
    CModaliteWork response;
    response.SetEntryCode(JsonText(object.FindProperty(u"entryCode")));
    response.SetUserData(JsonText(FindEither(object, u"userData", u"userdata")));
    ForEachTranslation(object, [&](int32_t language, const Json& translation) {
        response.SetLocalisedLongCaption(language, JsonText(translation.FindProperty(u"text")));
        // A path is set only if the translation has one, while the caption is set for every known
        // language.
        if (CString path; ReadText(translation, u"resourceUrl", path))
            response.SetResourcePath(language, path);
    });
    return response;
}

void ReadWizardFields(const Json& object, CDynamicSettings& setting)
{
    // Options are read only along with a wizard text; without that member they are ignored.
    if (ReadText(object, u"wizardText", setting.wizardText)) {
        for (const Json* option : ElementsOf(object, u"options"))
            setting.options.insert(JsonText(option));
    }
    ReadText(object, u"wizardPrompt", setting.wizardPrompt);
    if (const Json* order = object.FindProperty(u"wizardOrder"))
        setting.wizardOrder = TruncateTo<int32_t>(order->GetValue());
}

}  // namespace

// Adds the settings of a configuration document to the list. All three readers run on the same
// document, and each takes only the members it knows, so one document may mix the forms. False
// means that the text is not readable JSON, in which case the list is unchanged.
bool CMergeQuestionnaireInteractive::ParseInteractiveConfigurationFile(const CString& text, SettingList& settings)
{
    const std::optional<Json> document = ParsedJson(text);
    if (!document)
        return false;
    ParseKRNInteractiveConfigurationFile(*document, settings);
    ParseInteractiveConfigurationFileForTranslationKeys(*document, settings);
    ParseInteractiveConfigurationFileForListOfReponses(*document, settings);
    return true;
}

void CMergeQuestionnaireInteractive::ParseKRNInteractiveConfigurationFile(const Json& document, SettingList& settings)
{
    for (const Json* variable : ElementsOf(document, u"variables"))
        ReadVariable(*variable, settings);
    for (const Json* scenario : JsonElements(FindEither(document, u"interactiveScenarios", u"interactive_scenarios")))
        ReadScenario(*scenario, settings);
    if (const Json* actions = document.FindProperty(u"actions")) {
        // All actions of the document share this one setting, and ReadActions keeps them in their
        // written order.
        CDynamicSettings& setting = AddSetting(settings, Type::Action, kInternalKey);
        // Nothing is read from the document as a condition for these actions, so a constant stands
        // in for ApplyCustomisableActions to evaluate.
        setting.condition = u"true";
        ReadActions(setting, *actions);
    }
}

void CMergeQuestionnaireInteractive::ParseInteractiveConfigurationFileForTranslationKeys(const Json& document,
                                                                                         SettingList& settings)
{
    for (const Json* entry : ElementsOf(document, u"translationKeys")) {
        CString key;
        // An entry without a key is skipped before a setting is added, as no marker could refer to
        // it.
        if (!ReadText(*entry, u"key", key))
            continue;
        CDynamicSettings& setting = AddSetting(settings, Type::Text, key);
        ForEachTranslation(*entry, [&](int32_t language, const Json& translation) {
            setting.texts[language] = JsonText(translation.FindProperty(u"text"));
        });
    }
}

void CMergeQuestionnaireInteractive::ParseInteractiveConfigurationFileForListOfReponses(const Json& document,
                                                                                        SettingList& settings)
{
    for (const Json* entry : ElementsOf(document, u"listOfResponsesKeys")) {
        CString key;
        if (!ReadText(*entry, u"key", key))
            continue;
        // The setting is added even if no responses follow, so its key is known and stands for an
        // empty list.
        CDynamicSettings& setting = AddSetting(settings, Type::Responses, key);
        for (const Json* response : ElementsOf(*entry, u"responses"))
            setting.responses.push_back(ReadListedResponse(*response));
    }
}

// Fills a setting from the object in a template's marker. An object without a type returns true
// with the setting untouched. False is returned only for a missing id, and by then the type may
// already be set.
bool CMergeQuestionnaireInteractive::GetDynamicSettingsFromJSON(CDynamicSettings& setting, const Json& object)
{
    CString typeName;
    if (!ReadText(object, u"type", typeName))
        return true;
    for (const auto& [name, type] : kTypeNames) {
        if (typeName == name)
            setting.type = type;
    }
    // Actions may go without an id because they are applied by their type, in
    // ApplyCustomisableActions, and not looked up by key.
    if (!ReadText(object, u"id", setting.id) && setting.type != Type::Action)
        return false;

    ReadWizardFields(object, setting);
    if (setting.type == Type::Selector || setting.type == Type::Action)
        ReadText(object, u"condition", setting.condition);
    // The removal flag is read only when a scenario is named, since it has no meaning without one.
    if (setting.type == Type::Selector && ReadText(object, u"impactedScenario", setting.impactedScenario)) {
        if (const Json* remove = object.FindProperty(u"removeScenario"))
            setting.removeScenario = remove->GetValue() != 0;
    }
    if (setting.type == Type::Resource)
        ReadText(object, u"resourceType", setting.resourceType);
    // A list of actions on a setting of another type is ignored.
    if (const Json* actions = object.FindProperty(u"actions"); actions && setting.type == Type::Action)
        ReadActions(setting, *actions);
    return true;
}

void CMergeQuestionnaireInteractive::ReadActions(CDynamicSettings& setting, const Json& actions)
{
    for (const Json* object : JsonElements(&actions)) {
        // Every element adds an action, even one that names no question or property.
        CSurveyAction& action = setting.actions.emplace_back();
        ReadText(*object, u"question", action.question);
        ReadActionProperties(action, *object);
    }
}

void CMergeQuestionnaireInteractive::ReadActionProperties(CSurveyAction& action, const Json& object)
{
    // Only these four names are copied; other members are ignored. An absent one gets no entry in
    // the map, so ApplyCustomisableAction leaves that aspect of the question alone. Values stay as
    // text here and are evaluated, or parsed as JSON for the control properties, only when the
    // action is applied.
    for (const char16_t* name : {CSurveyAction::kControl, CSurveyAction::kControlProperties,
                                 CSurveyAction::kRotationType, CSurveyAction::kRotationSeed}) {
        if (const Json* value = object.FindProperty(name))
            action.properties[name] = JsonText(value);
    }
}

}  // namespace velto
