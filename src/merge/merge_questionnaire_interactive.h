#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "merge/dynamic_settings.h"
#include "merge/merge_questionnaire.h"

namespace velto {

class CMediaResource;
class CQuestion;
class CTokenRunValue;

/// The wizard that makes a new survey from a customisable template. A host finds the template's settings or reads them
/// from a configuration, has their values chosen, and applies them. The host owns the list of settings; the object
/// keeps nothing between calls. merge/setting_markers.h tells how a template marks its settings.
///
/// A condition, query or file that fails is passed over without a report.
class CMergeQuestionnaireInteractive : public CMergeQuestionnaire {
public:
    using DynamicSettingsType = velto::DynamicSettingsType;
    using CDynamicSettings = velto::CDynamicSettings;
    using CSurveyAction = velto::CSurveyAction;
    using QuestionnaireList = std::vector<std::unique_ptr<CQuestionnaire>>;

    /// Appends the settings of a JSON text. False, with nothing appended, when it does not parse.
    bool ParseInteractiveConfigurationFile(const CString& text, SettingList& settings);
    /// Appends the settings that a template declares. Those of a classic template may point into `subQuestionnaires`,
    /// which receives the files that it names.
    bool IsCustomisableQuestionnaire(const CQuestionnaire& source, SettingList& settings,
                                     QuestionnaireList& subQuestionnaires);
    /// Adds to `usage[i]` the indexes of the questions whose texts name setting i by its key.
    void FindTokenUsage(const CQuestionnaire& survey, const SettingList& settings, std::vector<std::set<int>>& usage);
    /// Appends the rows of each database setting's query to its responses: caption, entry code, resource path. The
    /// query is not run when a chosen value could change what it, or the connection text, means.
    void RunFileAndDBCustomisableSettings(SettingList& settings, int32_t languageId);
    /// Overwrites `target` with the customised template. Chosen files are copied into `resourceFolder`, which ends with
    /// a separator, unless it is empty. Only classic templates merge sub-questionnaires, and only those with DOM pages
    /// can keep the body of a marker that names no setting. False leaves the target untouched.
    bool ApplyCustomisableSettings(const CQuestionnaire& source, CQuestionnaire& target, const SettingList& settings,
                                   const CString& resourceFolder, bool mergeSubQuestionnaires, bool keepUnmatched);

    /// Replaces each "##" marker by its setting's text, unescaped.
    CString ApplyCaptionDynamicSettings(const CString& text, const SettingList& settings);
    /// Replaces each pair of `marker`, with all that stands between them.
    void ReplaceMarker(CString& text, const CString& marker, const CString& replacement);

protected:
    using VersionIds = std::set<int32_t>;

    /// For a host that can fetch packages: adds the question control of that name to the survey's resources and gives
    /// its index, or -1.
    virtual int AddQMCToSurvey(CQuestionnaire& survey, const CString& name);

    // ---- The JSON forms ----

    static void ParseKRNInteractiveConfigurationFile(const CTokenRunValue& document, SettingList& settings);
    static void ParseInteractiveConfigurationFileForTranslationKeys(const CTokenRunValue& document,
                                                                    SettingList& settings);
    static void ParseInteractiveConfigurationFileForListOfReponses(const CTokenRunValue& document,
                                                                   SettingList& settings);
    /// False when the object lacks the key that its type needs. One without a type changes nothing.
    static bool GetDynamicSettingsFromJSON(CDynamicSettings& setting, const CTokenRunValue& object);
    static void ReadActions(CDynamicSettings& setting, const CTokenRunValue& actions);
    static void ReadActionProperties(CSurveyAction& action, const CTokenRunValue& object);

    // ---- Detection ----

    /// True when the list is not empty afterwards. False at once for a marker that is not closed in its own text.
    static bool IsCustomisableQuestionnaireV5(const CQuestionnaire& source, SettingList& settings,
                                              QuestionnaireList& subQuestionnaires);
    /// True when a setting was appended. Sorts and renumbers the whole list by wizard order.
    static bool IsCustomisableQuestionnaireV6(const CQuestionnaire& source, SettingList& settings);
    /// Splits "key=value;value|message|resource type|prompt". Appends the values.
    static void GetKeywordValuesAndMessage(const CString& body, CString& key, CStringArray& values, CString& message,
                                           CString& resourceType, CString& prompt);

    // ---- Markers and scripts of templates with DOM pages ----

    /// What a marker that names a resource setting does to the text before it.
    enum class ResourceMarker { Append, ReplaceStart };

    /// Replaces the markers by the chosen values. False when the text holds none.
    static bool ApplyTextSettings(CString& text, int32_t languageId, int32_t defaultLanguageId,
                                  const SettingList& settings, bool keepUnmatched,
                                  ResourceMarker resourceMarker = ResourceMarker::Append);
    /// Finds the first marker that names a setting of that type.
    static bool IsTextCustomisableType(const CString& text, DynamicSettingsType type, CDynamicSettings& found,
                                       const SettingList& settings);
    /// Running a script prepares the survey anew, which sorts its routings and replaces the implicit ones. A condition
    /// that fails is false, and an expression that fails is its own value.
    static bool EvaluateSettingCondition(const CDynamicSettings& setting, CQuestionnaire& survey,
                                         const SettingList& settings);
    static CString EvaluateSettingStringValue(const CString& expression, CQuestionnaire& survey,
                                              const SettingList& settings);

    // ---- Scenarios and selectors ----

    /// Excluded: the selector's condition does not hold, so the version's objects go. Removed: the version itself goes.
    static void FindExcludedAndRemovedScenarios(CQuestionnaire& survey, const SettingList& settings,
                                                VersionIds& excluded, VersionIds& removed);
    static void RemoveScenario(CQuestionnaire& survey, const VersionIds& versionIds);
    /// Whether the text names a selector whose condition holds.
    static bool IsObjectRemovedBySetting(const CString& text, CQuestionnaire& survey, const SettingList& settings);
    /// How many responses can be chosen together.
    static int16_t GetMaximumResponses(const CQuestion* question);
    static bool IsRecursivelyLinkedTo(const CQuestion& question, int32_t sourceId, const CQuestionnaire& questionnaire);

    // ---- Applying settings to a template with DOM pages ----

    bool ApplyCustomisableSettingsV6(const CQuestionnaire& source, CQuestionnaire& target, const SettingList& settings,
                                     const CString& resourceFolder, bool mergeSubQuestionnaires, bool keepUnmatched);
    void ApplyCustomisableSettingsToQuestions(CQuestionnaire& target, const SettingList& settings,
                                              const VersionIds& excluded, const CString& resourceFolder,
                                              bool keepUnmatched);
    /// Replaces a placeholder response by those of the setting, and gives their number.
    int ApplyCustomisableResponses(CQuestionnaire& target, int questionIndex, int responseIndex,
                                   const CDynamicSettings& setting, bool allowsAllResponses, int32_t languageId,
                                   const CString& resourceFolder);
    static void ApplyCustomisableSettingsToRoutings(CQuestionnaire& target, const SettingList& settings,
                                                    const VersionIds& excluded, bool keepUnmatched);
    void ApplyCustomisableSettingsToResources(CQuestionnaire& target, const SettingList& settings,
                                              const VersionIds& excluded, const CString& resourceFolder,
                                              bool keepUnmatched);
    static void ApplyCustomisableSettingsToScreens(CQuestionnaire& target, const SettingList& settings,
                                                   bool keepUnmatched);
    static void ApplyCustomisableSettingsToInternetOptions(CQuestionnaire& target, const SettingList& settings,
                                                           bool keepUnmatched);
    void ApplyCustomisableActions(CQuestionnaire& target, const SettingList& settings);
    void ApplyCustomisableAction(const CSurveyAction& action, CQuestionnaire& target, const SettingList& settings);
    /// Makes the resource stand for a chosen file or address.
    static void PrepareResourceFromPath(CMediaResource* resource, int32_t languageId, const CString& path, int32_t code,
                                        const CString& resourceFolder);

    // ---- Applying settings to a classic template ----

    bool ApplyCustomisableSettingsV5(const CQuestionnaire& source, CQuestionnaire& target, const SettingList& settings,
                                     const CString& resourceFolder, bool mergeSubQuestionnaires);
    /// Decides the text's first keep condition, and takes it out of the text when it holds.
    static bool IsObjectKeptByCustomisableSettings(CString& text, const SettingList& settings);
    /// Splits "key=value;value,key=value". Appends each key with its values.
    static void AnalyseConditionalToken(const CString& body, CStringArray& keys, std::vector<CStringArray>& values);

private:
    class ClassicDetection;
    class ClassicCustomisation;
    class TextFiller;

    /// IsTextCustomisableType without the copy; null for none.
    static const CDynamicSettings* FindMarkedSetting(const CString& text, DynamicSettingsType type,
                                                     const SettingList& settings);
    /// Whether an object goes, for one of its versions or for a selector in its text.
    static bool IsObjectRemoved(const CDWordArray& versions, const CString& text, CQuestionnaire& survey,
                                const SettingList& settings, const VersionIds& excluded);
    static bool AllowsAllResponses(const CQuestion& question);
    void CustomiseResponses(CQuestionnaire& target, int questionIndex, const SettingList& settings,
                            const VersionIds& excluded, const CString& resourceFolder, bool keepUnmatched);
    /// Replaces a placeholder response by those of the setting, and gives their number. No maximum changes.
    int InsertChosenResponses(CQuestionnaire& target, CQuestion& question, int responseIndex,
                              const CDynamicSettings& setting, int32_t languageId, const CString& resourceFolder);
    /// The index of the resource for a chosen response, added with its translations if need be; -1 for none.
    int ProvideResponseResource(CQuestionnaire& target, const CModaliteWork& response, int32_t languageId,
                                const CString& resourceFolder);
    /// One resource for each language of the setting. The first takes the place of `placeholder`, unless that is null.
    void AddChosenResources(CQuestionnaire& target, const CDynamicSettings& setting, CMediaResource* placeholder,
                            const CString& resourceFolder);
    static int AddChosenResource(CQuestionnaire& target, int32_t languageId, const CString& path, int32_t code,
                                 const CString& resourceFolder);
    void ApplyControlAction(const CQuestion& question, const CString& expression, CQuestionnaire& target,
                            const SettingList& settings);
    static void ApplyControlPropertiesAction(const CQuestion& question, const CString& json, CQuestionnaire& target,
                                             const SettingList& settings);
    /// Puts the setting's customised sub-questionnaire behind the question that declares it.
    void MergeSubQuestionnaire(CQuestionnaire& target, const CDynamicSettings& setting,
                               const CQuestionnaire& customised, int32_t languageId);
};

}  // namespace velto
