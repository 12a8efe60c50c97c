// Finding the settings that a template declares.

#include <algorithm>
#include <iterator>

#include "merge/json_members.h"
#include "merge/merge_questionnaire_interactive.h"
#include "merge/setting_markers.h"
#include "model/media_resource.h"
#include "model/question.h"
#include "platform/file_system.h"
#include "platform/markup.h"
#include "platform/path.h"
#include "questionnaire/questionnaire.h"
#include "storage/db_structure_virtual.h"

namespace velto {
namespace {

using Type = DynamicSettingsType;

constexpr MarkerKind kEscapedKeepConditionMarker{u"&amp;&amp;", u"&amp;&amp;"};

/// A setting may be declared many times, usually in full only once.
void KeepLongerTexts(CDynamicSettings& setting, const CDynamicSettings& repeat)
{
    if (repeat.wizardText.GetLength() > setting.wizardText.GetLength())
        setting.wizardText = repeat.wizardText;
    if (repeat.wizardPrompt.GetLength() > setting.wizardPrompt.GetLength())
        setting.wizardPrompt = repeat.wizardPrompt;
}

/// Adds what a further declaration tells to every setting of its key. False when there is none.
bool CompleteSettings(SettingList& settings, const CDynamicSettings& repeat)
{
    bool found = false;
    for (CDynamicSettings& setting : settings) {
        if (!EqualsNoCase(setting.id, repeat.id))
            continue;
        KeepLongerTexts(setting, repeat);
        setting.options.insert(repeat.options.begin(), repeat.options.end());
        found = true;
    }
    return found;
}

/// A setting whose message, resource type and prompt are the parts of a body from `firstPart` on.
CDynamicSettings DeclaredSetting(Type type, const CString& key, const CString& body, int firstPart)
{
    CDynamicSettings setting;
    setting.type = type;
    setting.id = key;
    setting.wizardText = PartOf(body, firstPart);
    setting.resourceType = PartOf(body, firstPart + 1);
    setting.wizardPrompt = PartOf(body, firstPart + 2);
    return setting;
}

CDynamicSettings DeclaredResponseList(const CString& body)
{
    CDynamicSettings setting = DeclaredSetting(Type::Responses, PartOf(body, 0), body, 1);
    const CString kind = PartOf(body, 4);
    if (EqualsNoCase(kind, u"csv"))
        setting.sourceKind = SettingSource::CsvFile;
    else if (EqualsNoCase(kind, u"database"))
        setting.sourceKind = SettingSource::Database;
    setting.source = PartOf(body, 5);
    setting.sourceQuery = PartOf(body, 6);
    return setting;
}

CString FirstBodyIn(const CString& text, MarkerKind kind)
{
    return FindMarker(text, kind).value_or(Marker()).body;
}

/// None for a file of another kind.
std::optional<bool> ReadQuestionnaireFile(const CString& path, int32_t languageId, CQuestionnaire& questionnaire)
{
    const CString extension = ToLower(ExtensionOf(path));
    if (extension == u".qex")
        return questionnaire.ReadFromExchangeFormat(path, CString());
    if (extension == u".zev")
        return questionnaire.Read(path, true, true, true, true, true, DataBaseType::QuestionnaireFile, languageId,
                                  true);
    if (extension != u".xml")
        return std::nullopt;
    CString text;
    CString error;
    CMarkup xml;
    return CMergeQuestionnaire::ReadTextFile(path, text, error) && xml.SetDoc(text) && questionnaire.FromXML(xml);
}

/// True when the setting is a new one.
bool AddOrComplete(SettingList& settings, const CDynamicSettings& declared)
{
    const bool isKeylessAction = declared.type == Type::Action && declared.id.IsEmpty();
    const auto known = std::ranges::find_if(settings, [&](const CDynamicSettings& setting) {
        return EqualsNoCase(setting.id, declared.id) &&
               (!isKeylessAction || (setting.type == Type::Action && setting.condition == declared.condition &&
                                     setting.actions == declared.actions));
    });
    if (known == settings.end()) {
        settings.push_back(declared);
        return true;
    }
    KeepLongerTexts(*known, declared);
    if (declared.options.size() > known->options.size())
        known->options = declared.options;
    return false;
}

/// Settings that share an order share a rank. Those without an order come last, each with a rank of its own.
void RenumberWizardOrder(SettingList& settings)
{
    std::ranges::stable_sort(settings, {}, [](const CDynamicSettings& setting) {
        return std::pair(setting.wizardOrder == CDynamicSettings::kNoOrder, setting.wizardOrder);
    });
    int32_t rank = -1;
    int32_t previous = CDynamicSettings::kNoOrder;
    for (CDynamicSettings& setting : settings) {
        if (setting.wizardOrder == CDynamicSettings::kNoOrder || setting.wizardOrder != previous)
            ++rank;
        previous = std::exchange(setting.wizardOrder, rank);
    }
}

}  // namespace

/// The search through a classic template and the sub-questionnaires that it names.
class CMergeQuestionnaireInteractive::ClassicDetection {
public:
    ClassicDetection(SettingList& settings, QuestionnaireList& subQuestionnaires)
        : m_settings(settings), m_subQuestionnaires(subQuestionnaires)
    {}

    bool Run(const CQuestionnaire& source)
    {
        const CSurveyText xml(source);
        if (!FindTexts(xml) || !FindOptionsInKeepConditions(xml))
            return false;
        FindResponseLists(source);
        FindSubQuestionnaires(source);
        FindResources(source);
        return !m_settings.empty();
    }

private:
    bool FindTexts(const CSurveyText& xml)
    {
        for (const Marker& marker : FindMarkers(xml.Text(), kTextMarker)) {
            if (xml.SpansMarkup(marker))
                return false;
            if (marker.body.IsEmpty())
                continue;
            CDynamicSettings declared;
            CStringArray values;
            GetKeywordValuesAndMessage(xml.ReadBody(marker), declared.id, values, declared.wizardText,
                                       declared.resourceType, declared.wizardPrompt);
            declared.options.insert(values.begin(), values.end());
            if (!CompleteSettings(m_settings, declared))
                m_settings.push_back(std::move(declared));
        }
        return true;
    }

    bool FindOptionsInKeepConditions(const CSurveyText& xml)
    {
        // Captions stand in CDATA sections, where their ampersands are not escaped.
        std::vector<Marker> markers = FindMarkers(xml.Text(), kEscapedKeepConditionMarker);
        std::ranges::move(xml.FindMarkersInCData(kKeepConditionMarker), std::back_inserter(markers));
        std::ranges::stable_sort(markers, {}, &Marker::start);
        for (const Marker& marker : markers) {
            if (xml.SpansMarkup(marker))
                return false;
            CStringArray keys;
            std::vector<CStringArray> values;
            AnalyseConditionalToken(xml.ReadBody(marker), keys, values);
            for (size_t index = 0; index < keys.size(); ++index) {
                CDynamicSettings tested;
                tested.id = keys[index];
                tested.options.insert(values[index].begin(), values[index].end());
                CompleteSettings(m_settings, tested);
            }
        }
        return true;
    }

    void FindResponseLists(const CQuestionnaire& source)
    {
        std::set<CString, LessNoCase> known;
        for (const CDynamicSettings& setting : m_settings)
            known.insert(setting.id);
        for (int index = 0; index < source.GetNbreQuestion(); ++index) {
            const CQuestion& question = source.GetQuestion(index);
            for (int response = 0; response < question.GetNbreModalite(); ++response) {
                const CString& caption = question.GetModalite(response).GetLongCaption(source.GetDefaultLanguageId());
                const CString body = FirstBodyIn(caption, kPlaceholderMarker);
                if (!body.IsEmpty() && known.insert(body).second)
                    m_settings.push_back(DeclaredResponseList(body));
            }
        }
    }

    void FindSubQuestionnaires(const CQuestionnaire& source)
    {
        for (int index = 0; index < source.GetNbreQuestion(); ++index) {
            const CQuestion& question = source.GetQuestion(index);
            const CString& caption = question.GetLongCaption(source.GetDefaultLanguageId());
            const CString path = SubQuestionnairePathOf(caption);
            if (path.IsEmpty())
                continue;
            const CString key = Formatted(u"ResSurvey_%ld", question.GetCodeQuestion());
            CDynamicSettings setting = DeclaredSetting(Type::Resource, key, FirstBodyIn(caption, kFileMarker), 0);
            setting.questionId = question.GetCodeQuestion();
            setting.source = path;
            ReadSubQuestionnaire(setting, source.GetDefaultLanguageId());
            m_settings.push_back(std::move(setting));
        }
    }

    void ReadSubQuestionnaire(CDynamicSettings& setting, int32_t languageId)
    {
        const CString file = AbsolutePath(setting.source);
        if (m_filesBeingRead.contains(file))
            return;
        auto questionnaire = std::make_unique<CQuestionnaire>();
        const std::optional<bool> wasRead = ReadQuestionnaireFile(setting.source, languageId, *questionnaire);
        if (wasRead == false)
            return;
        setting.sourceKind = SettingSource::QuestionnaireFile;
        if (!wasRead.has_value())
            return;

        setting.subQuestionnaire = m_subQuestionnaires.emplace_back(std::move(questionnaire)).get();
        m_filesBeingRead.insert(file);
        if (setting.subQuestionnaire->IsUsingDOMScreens())
            IsCustomisableQuestionnaireV6(*setting.subQuestionnaire, m_settings);
        else
            Run(*setting.subQuestionnaire);
        m_filesBeingRead.erase(file);
    }

    void FindResources(const CQuestionnaire& source)
    {
        for (int index = 0; index < source.GetResourceCount(); ++index) {
            const CMediaResource& resource = source.GetResource(index);
            const CString body = FirstBodyIn(resource.GetName(), kFileMarker);
            if (body.IsEmpty())
                continue;
            m_settings.push_back(DeclaredSetting(Type::Resource, ResourceKeyOf(index), body, 0));
            m_settings.back().texts[source.GetDefaultLanguageId()] = resource.GetPath();
        }
    }

    SettingList& m_settings;
    QuestionnaireList& m_subQuestionnaires;
    std::set<CString> m_filesBeingRead;
};

bool CMergeQuestionnaireInteractive::IsCustomisableQuestionnaire(const CQuestionnaire& source, SettingList& settings,
                                                                 QuestionnaireList& subQuestionnaires)
{
    return source.IsUsingDOMScreens() ? IsCustomisableQuestionnaireV6(source, settings)
                                      : IsCustomisableQuestionnaireV5(source, settings, subQuestionnaires);
}

bool CMergeQuestionnaireInteractive::IsCustomisableQuestionnaireV5(const CQuestionnaire& source, SettingList& settings,
                                                                   QuestionnaireList& subQuestionnaires)
{
    return ClassicDetection(settings, subQuestionnaires).Run(source);
}

bool CMergeQuestionnaireInteractive::IsCustomisableQuestionnaireV6(const CQuestionnaire& source, SettingList& settings)
{
    const CSurveyText xml(source);
    bool appended = false;
    for (const Marker& marker : FindMarkers(xml.Text(), kSettingMarker)) {
        const std::optional<CTokenRunValue> object = ParsedJson(xml.ReadBody(marker));
        if (CDynamicSettings declared; object && GetDynamicSettingsFromJSON(declared, *object))
            appended |= AddOrComplete(settings, declared);
    }
    RenumberWizardOrder(settings);
    return appended;
}

void CMergeQuestionnaireInteractive::GetKeywordValuesAndMessage(const CString& body, CString& key, CStringArray& values,
                                                                CString& message, CString& resourceType,
                                                                CString& prompt)
{
    key = TextKeyOf(body);
    const CStringArray listed = SplitFields(PartOf(body, 0).Mid(key.GetLength() + 1), u';');
    values.insert(values.end(), listed.begin(), listed.end());
    message = PartOf(body, 1);
    resourceType = PartOf(body, 2);
    prompt = PartOf(body, 3);
}

}  // namespace velto
