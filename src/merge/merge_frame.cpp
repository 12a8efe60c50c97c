// The entry points of a merge, and the languages, versions and tags that every merge brings over first.

#include <memory>
#include <set>

#include "merge/merge_questionnaire.h"
#include "model/language.h"
#include "model/media_resource.h"
#include "model/question.h"
#include "model/survey_tag.h"
#include "model/version.h"
#include "questionnaire/questionnaire.h"

namespace velto {

void CMergeQuestionnaire::Merge(CQuestionnaire& target, const CQuestionnaire& source, bool screens, int position)
{
    MergeLanguages(target, source);
    IdMap versions;
    MergeVersions(target, source, versions);
    IdMap tags;
    MergeTags(target, source, tags);
    ResourceMap resources;
    AddResources(target, source, CString(), resources, versions, false, nullptr);

    const int targetCount = target.GetNbreQuestion();
    AddQuestions(target, source, tags, versions, resources, position);
    target.PrepareLinks();

    QuestionMapping mapping(static_cast<size_t>(source.GetNbreQuestion()));
    for (int index = 0; index < source.GetNbreQuestion(); ++index)
        mapping[static_cast<size_t>(index)] = position == -1 ? targetCount + index : position + 1 + index;
    AddRoutings(target, source, mapping, versions);
    HandleMergeScreens(target, source, mapping, resources, screens);
}

bool CMergeQuestionnaire::MergeStructure(CQuestionnaire& target, const CQuestionnaire& pattern,
                                         std::map<int, int>& parameters, std::map<int, int>& existing)
{
    QuestionMapping mapping;
    MergeQuestionStructure(target, pattern, parameters, existing, mapping);
    target.PrepareLinks();
    AddRoutings(target, pattern, mapping, IdMap());
    return true;
}

int CMergeQuestionnaire::InsertFullQuestionnaire(CQuestionnaire& target, const CQuestionnaire& source, const CString&,
                                                 int position, int16_t level, IdMap& questionIds,
                                                 const CString& extractionFolder, bool mergeLanguages,
                                                 const CString& duplicateNames, QuestionMapping& mapping,
                                                 ResourceMap& resources)
{
    IdSet present;
    for (const auto& [sourceId, targetId] : questionIds)
        present.insert(sourceId);

    if (mergeLanguages)
        MergeLanguages(target, source);
    IdMap tags;
    MergeTags(target, source, tags);
    IdMap versions;
    MergeVersions(target, source, versions);

    resources.clear();
    const int firstAdded = target.GetResourceCount();
    if (!AddResources(target, source, duplicateNames, resources, versions, true, nullptr))
        return MergeResult::ResourceNotFound;
    for (int index = firstAdded; index < target.GetResourceCount(); ++index)
        target.GetAdrResource(index)->PrepareQmxObjectFromMemory(extractionFolder, nullptr);

    InsertQuestions(target, source, position, level, questionIds, resources, tags, versions, mergeLanguages);
    target.PrepareLinks();

    mapping.assign(static_cast<size_t>(source.GetNbreQuestion()), -1);
    for (int index = 0; index < source.GetNbreQuestion(); ++index) {
        const auto found = questionIds.find(source.GetQuestion(index).GetCodeQuestion());
        int targetIndex = 0;
        if (found != questionIds.end() && target.FindQuestionById(found->second, targetIndex))
            mapping[static_cast<size_t>(index)] = targetIndex;
    }
    AddRoutings(target, source, mapping, versions);
    AddScreens(target, source, mapping, resources, present, false);
    return MergeResult::Done;
}

void CMergeQuestionnaire::MergeLanguages(CQuestionnaire& target, const CQuestionnaire& source)
{
    for (int index = 0; index < source.GetLanguageCount(); ++index) {
        const CLanguage& language = source.GetLanguage(index);
        int found = 0;
        if (target.FindLanguageById(static_cast<int32_t>(language.GetId()), found))
            continue;
        // Only the first language of an empty target may bring its default flag.
        auto added = target.GetLanguageCount() == 0 ? std::make_unique<CLanguage>(language)
                                                    : std::make_unique<CLanguage>(language.GetId());
        const int addedIndex = target.AddLanguage(std::move(added));
        HandleAddLanguage(target.GetLanguage(addedIndex));
    }
}

namespace {

/// Maps each source item to the target's item of the same name, and adds a copy under a new id where the target has
/// none. `find` looks a name up in the target, `add` adds a copy there and gives back what it added.
template <class Item, class Find, class Add>
void MergeNamedItems(int count, const Item& (*sourceItem)(const CQuestionnaire&, int), const CQuestionnaire& source,
                     Find find, Add add, CMergeQuestionnaire::IdMap& ids)
{
    for (int index = 0; index < count; ++index) {
        const Item& item = sourceItem(source, index);
        if (const Item* existing = find(item)) {
            ids[item.GetId()] = existing->GetId();
            continue;
        }
        auto copy = std::make_unique<Item>(item);
        copy->SetId(0);
        ids[item.GetId()] = add(std::move(copy)).GetId();
    }
}

}  // namespace

void CMergeQuestionnaire::MergeVersions(CQuestionnaire& target, const CQuestionnaire& source, IdMap& versions)
{
    MergeNamedItems<CVersion>(
        source.GetVersionCount(), [](const CQuestionnaire& q, int i) -> const CVersion& { return q.GetVersion(i); },
        source,
        [&](const CVersion& version) -> const CVersion* {
            int found = 0;
            return target.FindVersionByShortCaption(version.GetShortCaption(), found) ? &target.GetVersion(found)
                                                                                      : nullptr;
        },
        [&](std::unique_ptr<CVersion> copy) -> const CVersion& {
            const CVersion& added = target.GetVersion(target.AddVersion(std::move(copy)));
            HandleAddVersion(added);
            return added;
        },
        versions);
}

void CMergeQuestionnaire::MergeTags(CQuestionnaire& target, const CQuestionnaire& source, IdMap& tags)
{
    MergeNamedItems<CSurveyTag>(
        source.GetTagCount(), [](const CQuestionnaire& q, int i) -> const CSurveyTag& { return q.GetTag(i); }, source,
        [&](const CSurveyTag& tag) -> const CSurveyTag* {
            int found = 0;
            return target.FindTagByName(tag.GetCaption(), found) ? &target.GetTag(found) : nullptr;
        },
        [&](std::unique_ptr<CSurveyTag> copy) -> const CSurveyTag& {
            const CSurveyTag& added = target.GetTag(target.AddTag(std::move(copy)));
            HandleAddTag(added);
            return added;
        },
        tags);
}

void CMergeQuestionnaire::TranslateTagsOrVersions(IdList& ids, const IdMap& map)
{
    IdList translated;
    translated.reserve(ids.size());
    for (const int32_t id : ids) {
        if (const auto found = map.find(id); found != map.end())
            translated.push_back(found->second);
    }
    ids = std::move(translated);
}

CDWordArray CMergeQuestionnaire::TranslateVersionList(const CDWordArray& versions, const IdMap& map)
{
    CDWordArray translated;
    for (const uint32_t id : versions) {
        if (const auto found = map.find(static_cast<int32_t>(id)); found != map.end())
            translated.push_back(static_cast<uint32_t>(found->second));
    }
    return translated;
}

}  // namespace velto
