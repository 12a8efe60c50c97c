#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "model/modalite_work.h"
#include "platform/string.h"

namespace velto {

class CQuestionnaire;

/// What a setting of a customisable questionnaire chooses. Hosts see the numbers.
enum class DynamicSettingsType : int32_t {
    Text = 0,       ///< A text for each language, which takes the place of the setting's markers.
    Responses = 1,  ///< A list of responses.
    Resource = 2,   ///< A resource file, or a sub-questionnaire.
    Selector = 3,   ///< Whether a scenario, and the objects that name the setting, are kept.
    Action = 4,     ///< Changes to questions, made when a condition holds.
};

/// Where a response list or a resource comes from. Hosts see the numbers.
enum class SettingSource : int32_t { None = 0, CsvFile = 1, Database = 2, QuestionnaireFile = 3 };

/// Changes to the question of one shortcut.
struct CSurveyAction {
    static constexpr char16_t kControl[] = u"qmc";
    static constexpr char16_t kControlProperties[] = u"qmcProperties";
    static constexpr char16_t kRotationType[] = u"randomisationType";
    static constexpr char16_t kRotationSeed[] = u"randomisationSeed";

    CString question;
    std::map<CString, CString> properties;

    bool operator==(const CSurveyAction&) const = default;
};

/// Texts that do not start with a digit come first, the others by their leading number; then by text, ignoring case.
struct OptionOrder {
    bool operator()(const CString& left, const CString& right) const;
};

/// One choice that a template offers, with the value chosen for it.
struct CDynamicSettings {
    /// Falls back on the default language, then on the lowest language id.
    CString GetTextForLanguage(int32_t languageId, int32_t defaultLanguageId) const;
    /// The text of the lowest language id; empty without any.
    CString GetFirstText() const { return texts.empty() ? CString() : texts.begin()->second; }

    static constexpr int32_t kNoOrder = -1;

    DynamicSettingsType type = DynamicSettingsType::Text;
    CString id;  ///< The key. Its case never matters.
    CString wizardText;
    CString resourceType;
    CString wizardPrompt;
    int32_t wizardOrder = kNoOrder;
    CString condition;         ///< A script, which finds the chosen values in the dictionary "wizard".
    CString impactedScenario;  ///< The short caption of a version.
    bool removeScenario = false;
    std::vector<CSurveyAction> actions;
    SettingSource sourceKind = SettingSource::None;
    CString source;  ///< A path or a connection text.
    CString sourceQuery;
    std::set<CString, OptionOrder> options;
    CQuestionnaire* subQuestionnaire = nullptr;  ///< Not owned.
    int32_t questionId = 0;                      ///< The question that declares the sub-questionnaire.
    std::map<int32_t, CString> texts;            ///< By language id.
    std::vector<CModaliteWork> responses;
};

using SettingList = std::vector<CDynamicSettings>;

/// The first setting of that key, and of that type when one is given; null when there is none.
const CDynamicSettings* FindSetting(const SettingList& settings, std::u16string_view key,
                                    std::optional<DynamicSettingsType> type = std::nullopt);

}  // namespace velto
