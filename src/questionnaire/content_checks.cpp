// The narrow checks that hosts call one by one: shortcuts and loops, languages, tags, versions and resources.

#include <algorithm>
#include <set>

#include "foundation/crc32.h"
#include "model/language.h"
#include "model/media_resource.h"
#include "model/survey_tag.h"
#include "model/version.h"
#include "platform/file_system.h"
#include "platform/locale.h"
#include "questionnaire/check_helpers.h"
#include "questionnaire/question_helpers.h"
#include "questionnaire/text_helpers.h"

namespace velto {
namespace {

/// Calls `report` for each tag that the survey lacks, and once more when any tag is listed twice.
template <class Report>
void CheckTagList(const std::vector<int32_t>& tags, const std::set<int32_t>& known, FindingType unknown,
                  FindingType repeated, Report report)
{
    // Goes by list entry, so an unknown tag listed twice is reported twice as unknown, besides the
    // one report of the repetition.
    for (const int32_t tag : tags) {
        if (!known.contains(tag))
            report(unknown);
    }
    // A set drops duplicates: the list 4, 4, 7 has three entries but a set of two, so it is
    // reported. More duplicates still give one report.
    if (std::set(tags.begin(), tags.end()).size() < tags.size())
        report(repeated);
}

// A file that is missing or cannot be read counts as changed. A readable file without a known
// checksum counts as unchanged, because there is nothing to compare it with.
bool IsUnchanged(const CMediaResource& resource, const std::map<int32_t, uint32_t>& knownChecksums)
{
    uint32_t checksum = 0;
    if (!FileExists(resource.GetPath()) || CCrc32::FileCrc32Win32(resource.GetPath(), checksum) != CCrc32::kSuccess)
        return false;
    const auto known = knownChecksums.find(resource.GetId());
    return known == knownChecksums.end() || known->second == checksum;
}

}  // namespace

bool CQuestionnaire::CheckStructure(CheckResults& results) const
{
    const CCheckReport report(results);
    // Worked out once for the whole list and read by question index in the loop.
    const std::vector<bool> visible = InheritedVisibility(*this);
    std::set<CString> shortcuts;
    bool anythingShown = false;
    for (int index = 0; index < GetNbreQuestion(); ++index) {
        const CQuestion& item = GetQuestion(index);
        // A missing shortcut is kept out of the set, so two items without one are not also
        // reported as repeated.
        if (item.GetShortcut().IsEmpty())
            results.Add(FindingType::ShortcutMissing);
        else if (!shortcuts.insert(item.GetShortcut()).second)
            results.Add(FindingType::ShortcutRepeated, -1, item.GetShortcut());
        // A chapter needs EstArret besides being visible, while a visible question or loop is
        // enough by itself. One such item settles it for the questionnaire.
        if (visible[index] && (item.IsChapter() ? item.EstArret() : item.IsQuestion() || item.IsLoop()))
            anythingShown = true;
        if (item.IsLoop() && QuestionsInside(*this, index).empty())
            results.Add(FindingType::LoopWithoutQuestion, -1, item.GetShortcut());
    }
    // Also reported for a questionnaire without questions, since the loop then never sets the
    // flag.
    if (!anythingShown)
        results.Add(FindingType::NothingVisible);
    return report.IsClean();
}

bool CQuestionnaire::CheckLanguages(CheckResults& results) const
{
    const CCheckReport report(results);
    for (const auto& language : m_languages) {
        if (!FindLocale(language->GetId()))
            results.Add(FindingType::LanguageUnknown, static_cast<int32_t>(language->GetId()));
    }
    // Its findings go into the same results, so its return value is not used here.
    CheckTranslations(results);
    return report.IsClean();
}

bool CQuestionnaire::CheckTranslations(CheckResults& results) const
{
    const CCheckReport report(results);
    // Starts with the languages of the questionnaire and takes in each missing one as it is
    // reported. An insertion that succeeds therefore means a language neither known nor reported
    // yet, and ten texts in one missing language give one finding.
    std::set<int32_t> knownOrReported = LanguageIdsOf(*this);
    const auto checkLanguage = [&](int32_t id) {
        if (knownOrReported.insert(id).second)
            results.Add(FindingType::TranslationWithoutLanguage, id);
    };
    const auto checkTexts = [&](const auto& item) {
        std::vector<int32_t> languages;
        CStringArray longTexts;
        CStringArray shortTexts;
        item.GetAllLocalisedTexts(languages, longTexts, shortTexts);
        std::ranges::for_each(languages, checkLanguage);
    };

    // Stops at the first question that leaves the report unclean, so a language missing only
    // further down is not listed. The test stands at the head of the loop: the responses of that
    // question are still checked.
    for (int index = 0; index < GetNbreQuestion() && report.IsClean(); ++index) {
        checkTexts(GetQuestion(index));
        ForEachResponse(*GetAdrQuestion(index), checkTexts);
    }
    // Runs even if the loop above stopped early. A message has no language field; its language is
    // worked out from its key.
    for (const auto& message : m_errorMessages)
        checkLanguage(LanguageOfMessageKey(message.first));
    return report.IsClean();
}

bool CQuestionnaire::CheckTags(CheckResults& results) const
{
    CCheckReport report(results);
    // Filled completely before the questions are looked at, because their tags are tested against
    // the whole set.
    std::set<int32_t> known;
    for (const auto& tag : m_tags) {
        known.insert(tag->GetId());
        // A name of exactly kLongestName characters still passes.
        if (tag->GetName().GetLength() > kLongestName)
            results.Add(FindingType::TagCaptionTooLong, tag->GetId(), tag->GetName());
    }
    for (const auto& question : m_questions) {
        CheckTagList(question->GetTags(), known, FindingType::QuestionTagUnknown, FindingType::QuestionTagRepeated,
                     [&](FindingType type) { report.Add(type, *question); });
        // A response does not identify its question, so these findings carry the question's code
        // and shortcut along with the response code and its caption in the default language.
        ForEachResponse(*question, [&](const CModalite& response) {
            CheckTagList(response.GetTags(), known, FindingType::ResponseTagUnknown, FindingType::ResponseTagRepeated,
                         [&](FindingType type) {
                             results.Add(type, response.GetCode(), response.GetLongCaption(m_defaultLanguageId),
                                         question->GetCodeQuestion(), question->GetShortcut());
                         });
        });
    }
    return report.IsClean();
}

bool CQuestionnaire::CheckVersions(CheckResults& results) const
{
    const CCheckReport report(results);
    for (const auto& version : m_versions) {
        if (version->GetName().GetLength() > kLongestName)
            results.Add(FindingType::VersionCaptionTooLong, version->GetId(), version->GetName());
    }
    return report.IsClean();
}

bool CQuestionnaire::CheckResources(const std::map<int32_t, uint32_t>& knownChecksums,
                                    std::vector<int32_t>& changedIds) const
{
    // Ids from an earlier call must not remain, because the return value is read from this list:
    // true means that no resource counts as changed.
    changedIds.clear();
    for (const auto& resource : m_resources) {
        if (!IsUnchanged(*resource, knownChecksums))
            changedIds.push_back(resource->GetId());
    }
    return changedIds.empty();
}

}  // namespace velto
