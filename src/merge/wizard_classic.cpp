// Making a survey from a template with classic screens.

#include <algorithm>
#include <memory>
#include <ranges>
#include <utility>
#include <vector>

#include "merge/chosen_objects.h"
#include "merge/merge_questionnaire_interactive.h"
#include "merge/screen_copies.h"
#include "merge/setting_markers.h"
#include "model/media_resource.h"
#include "model/question.h"
#include "platform/markup.h"
#include "platform/path.h"
#include "questionnaire/questionnaire.h"
#include "routing/filtre.h"
#include "screens/ecran.h"

namespace velto {
namespace {

// Builds a customised survey from a template in passes that must keep their order.
// Sub-questionnaires are customised into surveys of their own, then the template is exported as
// XML, its text markers are filled in and the result is read into the target. ClassicCustomisation
// next works on the target's objects: it drops questions, responses and routings whose keep
// condition fails, expands placeholder responses and swaps resource files. Last, the customised
// sub-questionnaires are merged at the questions that declared them. Markers inside captions,
// shortcuts, descriptions and resource names link these objects to the settings by key.
CString ChosenText(const CString& markerBody, const SettingList& settings)
{
    const CDynamicSettings* setting = FindSetting(settings, TextKeyOf(markerBody));
    // A marker without a setting yields an empty text, so the marker vanishes from the result
    // rather than showing up in the survey.
    return setting ? setting->GetFirstText() : CString();
}

/// What a key of a keep condition stands for; none when it names no setting.
std::optional<CString> TestedValue(const CString& key, const SettingList& settings)
{
    // A leading # asks for the number of chosen responses: with three of them, #brands gives "3",
    // while brands gives the setting's text.
    const bool countsResponses = key.StartsWith(u"#");
    const CDynamicSettings* setting = FindSetting(settings, countsResponses ? key.Mid(1) : key);
    if (!setting)
        return std::nullopt;
    return countsResponses ? Formatted(u"%d", CountOf(setting->responses))
                           : setting->GetTextForLanguage(kNoLanguage, kNoLanguage);
}

/// Text settings may stand in any text, so they are written into the XML of the whole template.
bool CopyWithChosenTexts(const CQuestionnaire& source, CQuestionnaire& target, const SettingList& settings)
{
    const CSurveyText exported(source);
    // Two stray marks would swallow all that lies between them, and the rest may well be readable.
    bool swallowsElements = false;
    const CString text = ReplaceMarkers(exported.Text(), kTextMarker, [&](CString& result, const Marker& marker) {
        // The replacement runs on to the end whatever is found here, so the finding is collected
        // in a flag and tested before the text is parsed.
        swallowsElements |= exported.LeavesItsElement(marker);
        // The text lands inside XML, where a choice such as "A & B" would make the document
        // unreadable if it were not escaped for the place of its marker.
        result += exported.Escape(ChosenText(exported.ReadBody(marker), settings), marker);
    });
    if (swallowsElements) {
        target.SetLastError(u"The marks of a text setting close in another element than the one in which they open");
        return false;
    }
    CMarkup xml;
    // A read that fails leaves the target as it was, with the reason.
    return xml.SetDoc(text) && target.FromXML(xml);
}

/// The XML leaves out deleted resources. This gives the template's index of each one that it holds.
std::vector<int> ExportedResourcesOf(const CQuestionnaire& source)
{
    std::vector<int> indexes;
    // With resources 0, 1 and 2 of which 1 is deleted, the result is {0, 2}: resource 1 of the
    // target is then resource 2 of the template, the number that the setting's key is made from.
    for (int index = 0; index < source.GetResourceCount(); ++index) {
        if (!source.GetResource(index).IsDeleted())
            indexes.push_back(index);
    }
    return indexes;
}

/// Removes a question and its descendants, with the routings that name them (in list order) and their share of the
/// screens.
void RemoveQuestionTree(CQuestionnaire& survey, int root, const std::vector<int>& routings)
{
    // Descendants directly follow their question, so a root at 4 with two of them covers the
    // indexes 4 to 6.
    const int last = root + survey.DonnerNbreSousQuestion(root);
    // The screens are searched by question id, and the ids have to be gathered while the questions
    // still exist.
    std::set<int32_t> ids;
    for (int index = root; index <= last; ++index)
        ids.insert(survey.GetQuestion(index).GetCodeQuestion());

    // Backwards, so that removing one routing does not shift the indexes still to come. This needs
    // the list to be in ascending order.
    for (auto index = routings.rbegin(); index != routings.rend(); ++index)
        survey.RemoveRouting(*index);
    for (int index = 0; index < survey.GetNbreEcran(); ++index)
        screen_copies::TakeQuestionsOff(*survey.GetAdrEcran(index), ids, survey);
    // From the last descendant up to the root, which keeps the remaining indexes of the range
    // valid.
    for (int index = last; index >= root; --index)
        survey.RemoveQuestion(index);
    // A later question may still point at one of those that are gone.
    survey.PrepareLinks();
}

// Gives the index of a resource for the file. Responses that choose files of the same name share
// one resource, as the survey is searched before anything is loaded.
int ProvideResource(CQuestionnaire& survey, const CString& path)
{
    if (const int existing = FindResourceOfSameFileName(survey, path); existing >= 0)
        return existing;
    const auto resource = std::make_shared<CMediaResource>();
    resource->SetName(ResourceNameOf(path));
    LoadChosenFile(*resource, path, CString());
    return survey.AddResource(resource);
}

// A question id alone does not prove the origin, since another questionnaire may use the same
// number. The path in the question's caption, read in the default language, must also equal the
// setting's source. A setting without a source is declared by no questionnaire.
bool Declares(const CQuestionnaire& questionnaire, const CDynamicSettings& setting)
{
    const CQuestion* question = nullptr;
    return !setting.source.IsEmpty() && questionnaire.FindQuestionById(setting.questionId, question) &&
           SubQuestionnairePathOf(question->GetLongCaption(questionnaire.GetDefaultLanguageId())) == setting.source;
}

/// The list also holds what sub-questionnaires declare, whose question ids mean nothing in the template.
bool IsDeclaredBySubQuestionnaire(const CDynamicSettings& setting, const CQuestionnaire& source,
                                  const SettingList& settings)
{
    // The template is asked first, so a setting that it declares itself is never attributed to a
    // sub-questionnaire.
    return !Declares(source, setting) && std::ranges::any_of(settings, [&](const CDynamicSettings& other) {
        return other.subQuestionnaire && Declares(*other.subQuestionnaire, setting);
    });
}

}  // namespace

/// The changes that are made object by object, once the target holds the template with its texts filled in.
class CMergeQuestionnaireInteractive::ClassicCustomisation {
public:
    // Notes which questions allow all their responses, for GrowMaximums. This has to happen before
    // any response is removed or inserted: a multiple question with 5 responses and a maximum of 5
    // is noted, one with a maximum of 3 is not.
    ClassicCustomisation(CQuestionnaire& target, const SettingList& settings, int32_t languageId)
        : m_target(target), m_settings(settings), m_languageId(languageId)
    {
        for (int index = 0; index < target.GetNbreQuestion(); ++index) {
            const CQuestion& question = target.GetQuestion(index);
            CDWordArray responseIds;
            question.DonnerCodeModalites(responseIds, true);
            if ((question.EstCommeUneMultiple() || question.IsLoop()) &&
                CountOf(responseIds) == question.GetNbMaxReponse())
                m_allowingAllResponses.insert(question.GetCodeQuestion());
        }
    }

    void CustomiseQuestions()
    {
        // The index advances only past a question that is kept. After a removal the next question
        // has moved to the same index.
        for (int index = 0; index < m_target.GetNbreQuestion();) {
            CQuestion& question = *m_target.GetAdrQuestion(index);
            // Works on a copy, from which the check cuts the condition marker; the shortened
            // shortcut is written back below.
            CString shortcut = question.GetShortcut();
            if (!IsObjectKeptByCustomisableSettings(shortcut, m_settings)) {
                // Not only the routings of the questions go, but also those of others that lead to or test them.
                const int last = index + m_target.DonnerNbreSousQuestion(index);
                RemoveQuestionTree(m_target, index, FindRoutingsNamingQuestions(m_target, index, last));
                continue;
            }
            question.SetShortcut(shortcut);
            // Selection comes before the placeholders: a placeholder whose own condition fails is
            // dropped unexpanded, and the captions of inserted responses are not searched for
            // conditions.
            SelectResponses(question);
            ReplacePlaceholders(index);
            ++index;
        }
    }

    void SelectRoutings()
    {
        // Backwards, because a removal shifts only the routings behind it, which have already been
        // checked.
        for (int index = m_target.GetNbreFiltre() - 1; index >= 0; --index) {
            CFiltre& routing = *m_target.GetAdrFiltre(index);
            if (CString text = routing.GetDescription(); IsObjectKeptByCustomisableSettings(text, m_settings))
                routing.SetDescription(text);
            else
                m_target.RemoveRouting(index);
        }
    }

    // Relies on the target's resources standing in the order of templateIndexes. The loop ends at
    // the shorter of the two, so resources beyond the template's own are not touched.
    void ReplaceResourceFiles(const std::vector<int>& templateIndexes, const CString& resourceFolder)
    {
        const int32_t languageId = m_target.GetDefaultLanguageId();
        for (int index = 0; index < std::min(CountOf(templateIndexes), m_target.GetResourceCount()); ++index) {
            CMediaResource& resource = *m_target.GetAdrResource(index);
            const CDynamicSettings* setting =
                FindSetting(m_settings, ResourceKeyOf(At(templateIndexes, index)), DynamicSettingsType::Resource);
            // Two things are required: a resource setting for the template's index and a file
            // marker in the resource's name. Otherwise the resource stays as it was copied.
            if (!setting || !FindMarker(resource.GetName(), kFileMarker))
                continue;
            const CString path = setting->GetTextForLanguage(languageId, languageId);
            resource.SetName(FileNameOf(path));
            // Without a chosen path there is no file to load, so the resource is only read to
            // memory.
            if (path.IsEmpty())
                resource.ReadToMemory();
            else
                LoadChosenFile(resource, path, resourceFolder);
        }
    }

private:
    void SelectResponses(CQuestion& question)
    {
        // As with the questions, a removal brings the next response to the same index, so only a
        // kept one moves the loop on.
        for (int index = 0; index < question.GetNbreModalite();) {
            CModalite& response = *question.GetAdrModalite(index);
            CString caption = response.GetLongCaption(m_languageId);
            if (!IsObjectKeptByCustomisableSettings(caption, m_settings)) {
                question.RemoveModalite(index);
                continue;
            }
            response.SetLongCaption(m_languageId, caption);
            ++index;
        }
    }

    // Puts the chosen responses of a list where its placeholder response stood. With A,
    // placeholder, B and the choices X and Y, the placeholder at 1 is removed, X goes to 1 and Y
    // to 2, and the loop resumes at 3 with B. Inserted responses are therefore not searched for
    // placeholders themselves.
    void ReplacePlaceholders(int questionIndex)
    {
        CQuestion& question = *m_target.GetAdrQuestion(questionIndex);
        for (int index = 0; index < question.GetNbreModalite();) {
            const auto marker =
                FindMarker(question.GetModalite(index).GetLongCaption(m_languageId), kPlaceholderMarker);
            const CDynamicSettings* list = marker ? FindSetting(m_settings, PartOf(marker->body, 0)) : nullptr;
            // A placeholder that names no setting stays as an ordinary response.
            if (!list) {
                ++index;
                continue;
            }
            question.RemoveModalite(index);
            for (const CModaliteWork& chosen : list->responses) {
                CModalite& response = InsertChosenResponse(m_target, question, index++, chosen);
                if (const CString& path = chosen.GetResourcePath(m_languageId); !path.IsEmpty())
                    response.SetResource(ProvideResource(m_target, path));
            }
            // One response went and as many came as were chosen: three choices raise the maximum
            // by 2, and an empty list lowers it by 1.
            GrowMaximums(questionIndex, CountOf(list->responses) - 1);
        }
    }

    /// A question that allowed every response still does, and so do those that take their responses from it.
    void GrowMaximums(int questionIndex, int growth)
    {
        const int32_t sourceId = m_target.GetQuestion(questionIndex).GetCodeQuestion();
        // Starts at the question itself, so questions that take their responses from it are
        // reached only if they come after it.
        for (int index = questionIndex; index < m_target.GetNbreQuestion(); ++index) {
            CQuestion& question = *m_target.GetAdrQuestion(index);
            if ((index == questionIndex || question.GetCodeQuestionSource() == sourceId) &&
                m_allowingAllResponses.contains(question.GetCodeQuestion())) {
                // Computed as int and limited before narrowing: 32760 plus 10 becomes 32767
                // instead of wrapping to a negative number.
                const int maximum = std::clamp<int>(question.GetNbMaxReponse() + growth, 0, INT16_MAX);
                question.SetNbMaxReponse(static_cast<int16_t>(maximum));
            }
        }
    }

    CQuestionnaire& m_target;
    // Held by reference, like the target, so both must outlive this object.
    const SettingList& m_settings;
    // The language in which response captions are searched for conditions and placeholders.
    int32_t m_languageId;
    std::set<int32_t> m_allowingAllResponses;  ///< Question ids.
};

bool CMergeQuestionnaireInteractive::ApplyCustomisableSettingsV5(const CQuestionnaire& source, CQuestionnaire& target,
                                                                 const SettingList& settings,
                                                                 const CString& resourceFolder,
                                                                 bool mergeSubQuestionnaires)
{
    // The sub-questionnaires are customised first, so that one that cannot be fails the whole with the target as it
    // was, rather than leave the survey without its questions.
    std::vector<std::pair<const CDynamicSettings*, std::unique_ptr<CQuestionnaire>>> customisedSubQuestionnaires;
    for (const CDynamicSettings& setting : settings) {
        // Only resource settings that carry a sub-questionnaire count, and not those declared
        // inside another sub-questionnaire, whose question ids would hit unrelated questions of
        // the target.
        if (!mergeSubQuestionnaires || setting.type != DynamicSettingsType::Resource || !setting.subQuestionnaire ||
            IsDeclaredBySubQuestionnaire(setting, source, settings))
            continue;
        // The survey lives on the heap, so this reference and the pointer stay good while the
        // vector grows.
        CQuestionnaire& customised =
            *customisedSubQuestionnaires.emplace_back(&setting, std::make_unique<CQuestionnaire>()).second;
        if (!ApplyCustomisableSettings(*setting.subQuestionnaire, customised, settings, resourceFolder, false, false)) {
            // The reason is copied to the target, because the customised survey that holds it is
            // destroyed on return.
            target.SetLastError(Formatted(u"The questionnaire of the setting %s cannot be customised: %s", setting.id,
                                          customised.GetLastError()));
            return false;
        }
    }

    const int32_t languageId = source.GetDefaultLanguageId();
    const std::vector<int> exportedResources = ExportedResourcesOf(source);
    if (!CopyWithChosenTexts(source, target, settings))
        return false;

    // Created only now, since its constructor reads the questions that the copy has just put into
    // the target.
    ClassicCustomisation customisation(target, settings, languageId);
    customisation.CustomiseQuestions();
    customisation.SelectRoutings();
    customisation.ReplaceResourceFiles(exportedResources, resourceFolder);

    // Merged after the passes above, so their questions, already customised, do not go through
    // them again.
    for (const auto& [setting, customised] : customisedSubQuestionnaires)
        MergeSubQuestionnaire(target, *setting, *customised, languageId);
    return true;
}

void CMergeQuestionnaireInteractive::MergeSubQuestionnaire(CQuestionnaire& target, const CDynamicSettings& setting,
                                                           const CQuestionnaire& customised, int32_t languageId)
{
    int index = 0;
    // Looked up by id, as removals may have changed the indexes. If the declaring question was
    // itself dropped, nothing is merged.
    if (!target.FindQuestionById(setting.questionId, index))
        return;
    CQuestion& question = *target.GetAdrQuestion(index);
    CString caption = question.GetLongCaption(languageId);
    // Cuts the file marker together with the path inside it, which would otherwise be shown to
    // respondents as part of the caption.
    ReplaceMarker(caption, kFileMarker.opening, CString());
    question.SetLongCaption(languageId, caption);
    Merge(target, customised, false, index);
}

// Fills in the text markers of a single text. Unlike CopyWithChosenTexts it does no escaping, so
// the result is plain text and not fit for pasting into XML.
CString CMergeQuestionnaireInteractive::ApplyCaptionDynamicSettings(const CString& text, const SettingList& settings)
{
    return ReplaceMarkers(text, kTextMarker,
                          [&](CString& result, const Marker& marker) { result += ChosenText(marker.body, settings); });
}

// Here the same mark opens and closes, and everything from the first to the second is replaced:
// with ## as the mark and X as the replacement, "a##b##c" becomes "aXc".
void CMergeQuestionnaireInteractive::ReplaceMarker(CString& text, const CString& marker, const CString& replacement)
{
    text = ReplaceMarkers(text, {marker, marker}, [&](CString& result, const Marker&) { result += replacement; });
}

// Tells whether an object stays, and if so cuts the condition out of the text; on false the text
// is unchanged. All keys must match, each with any one of its values: "#brands=2;3,country=FR"
// keeps the object when two or three brands are chosen and the country is FR.
bool CMergeQuestionnaireInteractive::IsObjectKeptByCustomisableSettings(CString& text, const SettingList& settings)
{
    const std::optional<Marker> condition = FindMarker(text, kKeepConditionMarker);
    if (!condition)
        return true;
    CStringArray keys;
    std::vector<CStringArray> values;
    AnalyseConditionalToken(condition->body, keys, values);
    for (size_t index = 0; index < keys.size(); ++index) {
        const std::optional<CString> value = TestedValue(keys[index], settings);
        // A key that names no setting has no value to test and does not remove the object.
        if (value && IndexOf(values[index], *value) < 0)
            return false;
    }
    text.Delete(condition->start, condition->end - condition->start);
    return true;
}

// Splits a condition into two parallel lists, where values[i] belongs to keys[i]. Both grow
// together or not at all, which the caller's shared index depends on.
void CMergeQuestionnaireInteractive::AnalyseConditionalToken(const CString& body, CStringArray& keys,
                                                             std::vector<CStringArray>& values)
{
    for (const CString& item : SplitFields(body, u',')) {
        const CStringArray sides = SplitFields(item, u'=');
        // Exactly one equals sign is needed: "a" has one side and "a=b=c" three, and both are
        // skipped as if not written.
        CStringArray listed = sides.size() == 2 ? SplitFields(sides[1], u';') : CStringArray();
        if (listed.empty())
            continue;
        keys.push_back(sides[0]);
        values.push_back(std::move(listed));
    }
}

}  // namespace velto
