// The markers in the texts of a template with DOM pages.

#include <algorithm>

#include "merge/json_members.h"
#include "merge/merge_questionnaire_interactive.h"
#include "merge/setting_markers.h"
#include "model/media_resource.h"
#include "model/question.h"
#include "platform/path.h"
#include "questionnaire/questionnaire.h"

namespace velto {
namespace {

using Type = DynamicSettingsType;

/// How a page names a chosen file: the interview puts in the place of the survey's resources.
CString AddressOf(const CString& chosenPath)
{
    return CMediaResource::IsValidURL(chosenPath) ? chosenPath : u"??ResPath??" + FileNameOf(chosenPath);
}

/// Response lists have a second kind of marker; the one that opens first counts.
std::optional<Marker> FindMarkerFor(Type type, const CString& text, int from)
{
    const int braces = text.Find(kSettingMarker.opening, from);
    const int brackets = type == Type::Responses ? text.Find(kResponseListMarker.opening, from) : -1;
    // Find gives -1 for no match, so a missing brace marker must not count as the earlier one.
    // With brackets at 4 and braces at 12 or -1 the brackets win; with braces at 2 they do not.
    const bool bracketsFirst = brackets >= 0 && (braces < 0 || brackets < braces);
    return FindMarker(text, bracketsFirst ? kResponseListMarker : kSettingMarker, from);
}

template <class Object>
void AppendCaptions(const Object& object, CStringArray& texts)
{
    std::vector<int32_t> languages;
    CStringArray longTexts;
    CStringArray shortTexts;
    object.GetAllLocalisedTexts(languages, longTexts, shortTexts);
    texts.insert(texts.end(), longTexts.begin(), longTexts.end());
    texts.insert(texts.end(), shortTexts.begin(), shortTexts.end());
}

CStringArray TextsOf(const CQuestion& question)
{
    CStringArray texts{question.GetShortcut()};
    AppendCaptions(question, texts);
    // The captions of the responses count as texts of their question, so a marker in a response is
    // reported under the question's index.
    for (int index = 0; index < question.GetNbreModalite(); ++index)
        AppendCaptions(question.GetModalite(index), texts);
    return texts;
}

bool IsUsedIn(const CStringArray& texts, const CDynamicSettings& setting)
{
    if (setting.type != Type::Text && setting.type != Type::Responses)
        return false;
    const MarkerKind kind = setting.type == Type::Text ? kSettingMarker : kResponseListMarker;
    // This is a plain search for the id between the marker's opening and closing, so a marker
    // whose body is a JSON object is not counted as a use.
    const CString token = kind.opening + setting.id + kind.closing;
    return std::ranges::any_of(texts, [&](const CString& text) { return text.Contains(token); });
}

}  // namespace

const CDynamicSettings* CMergeQuestionnaireInteractive::FindMarkedSetting(const CString& text, Type type,
                                                                          const SettingList& settings)
{
    // Each search resumes at the end of the previous marker, which lets the loop pass markers that
    // name nothing suitable.
    for (auto marker = FindMarkerFor(type, text, 0); marker; marker = FindMarkerFor(type, text, marker->end)) {
        CDynamicSettings named;
        // A body that does not parse as JSON is taken as the id itself. A body that parses but
        // does not describe a setting is skipped, and the search goes on with the next marker.
        if (const std::optional<CTokenRunValue> object = ParsedJson(marker->body); !object)
            named.id = marker->body;
        else if (!GetDynamicSettingsFromJSON(named, *object))
            continue;
        if (const CDynamicSettings* setting = FindSetting(settings, named.id, type))
            return setting;
    }
    return nullptr;
}

bool CMergeQuestionnaireInteractive::IsTextCustomisableType(const CString& text, Type type, CDynamicSettings& found,
                                                            const SettingList& settings)
{
    const CDynamicSettings* setting = FindMarkedSetting(text, type, settings);
    // The caller's object is overwritten only on success and keeps its former content otherwise.
    if (setting)
        found = *setting;
    return setting != nullptr;
}

bool CMergeQuestionnaireInteractive::ApplyTextSettings(CString& text, int32_t languageId, int32_t defaultLanguageId,
                                                       const SettingList& settings, bool keepUnmatched,
                                                       ResourceMarker resourceMarker)
{
    // False means that the text is unchanged and need not be stored. Once a marker is found the
    // result is true, even if the marker is replaced by nothing.
    if (!FindMarker(text, kSettingMarker))
        return false;
    text = ReplaceMarkers(text, kSettingMarker, [&](CString& result, const Marker& marker) {
        const std::optional<CTokenRunValue> object = ParsedJson(marker.body);
        CDynamicSettings declared;
        // Returning without adding to the result drops the marker from the text, whatever
        // keepUnmatched says. This happens to JSON that does not describe a setting or declares
        // one that is not a text.
        if (object && (!GetDynamicSettingsFromJSON(declared, *object) || declared.type != Type::Text))
            return;

        const CDynamicSettings* setting = FindSetting(settings, object ? declared.id : marker.body);
        // A JSON marker has already declared itself a text above, so the type of the found setting
        // matters only for a bare id.
        if (setting && (object || setting->type == Type::Text)) {
            result += setting->GetTextForLanguage(languageId, defaultLanguageId);
        } else if (setting && setting->type == Type::Resource) {
            if (resourceMarker == ResourceMarker::ReplaceStart)
                result.Empty();
            result += AddressOf(setting->GetTextForLanguage(languageId, defaultLanguageId));
        } else if (keepUnmatched) {
            // Only the body stays, without the marker's opening and closing. This also covers a
            // bare id whose setting is neither a text nor a resource; without the option such
            // markers vanish.
            result += marker.body;
        }
    });
    return true;
}

void CMergeQuestionnaireInteractive::FindTokenUsage(const CQuestionnaire& survey, const SettingList& settings,
                                                    std::vector<std::set<int>>& usage)
{
    // The slots run parallel to the settings. Sets already in the caller's vector are added to,
    // not emptied.
    usage.resize(settings.size());
    for (int question = 0; question < survey.GetNbreQuestion(); ++question) {
        // The texts are gathered once per question and then searched for every setting.
        const CStringArray texts = TextsOf(survey.GetQuestion(question));
        for (size_t setting = 0; setting < settings.size(); ++setting) {
            if (IsUsedIn(texts, settings[setting]))
                usage[setting].insert(question);
        }
    }
}

}  // namespace velto
