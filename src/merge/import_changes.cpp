// Bringing an edited module back into the chapter of the questionnaire that holds it.
//
// Questions are matched by shortcut: those the chapter has are updated in place and keep their ids, response-table
// numbers and answers; the others are added, and the chapter's questions that the module lacks are deleted. A question
// of the module whose shortcut begins with "-" stands for a question of the target and is never imported.

#include <algorithm>
#include <optional>
#include <set>

#include "foundation/static_tools.h"
#include "merge/id_counters.h"
#include "merge/merge_questionnaire.h"
#include "merge/question_list_model.h"
#include "merge/screen_copies.h"
#include "model/language.h"
#include "model/modalite.h"
#include "model/question.h"
#include "model/survey_tag.h"
#include "model/tree_position.h"
#include "questionnaire/questionnaire.h"
#include "screens/dom_element.h"

namespace velto {
namespace {

using IdMap = CMergeQuestionnaire::IdMap;
using IdSet = CMergeQuestionnaire::IdSet;

/// What the captions of a copy must become in the target.
struct LanguageRules {
    int32_t targetDefault = 0;
    int32_t moduleDefault = 0;
    IdSet targetLanguages;
    /// The target's languages that the module lacks.
    IdSet targetOnly;
    bool mergeLanguages = false;
};

/// An empty caption in the target's default language takes the one in the module's default language.
template <class Item>
void FillDefaultLanguage(Item& item, const LanguageRules& rules)
{
    if (rules.targetDefault == rules.moduleDefault)
        return;
    if (item.GetLocalisedLongCaption(rules.targetDefault).IsEmpty())
        item.SetLocalisedLongCaption(rules.targetDefault, item.GetLocalisedLongCaption(rules.moduleDefault));
    if (item.GetLocalisedShortCaption(rules.targetDefault).IsEmpty())
        item.SetLocalisedShortCaption(rules.targetDefault, item.GetLocalisedShortCaption(rules.moduleDefault));
}

/// The captions of a new question or response: filled in the default language, and emptied in the languages that the
/// target does not have unless the languages are merged.
template <class Item>
void AdaptNewCaptions(Item& item, const LanguageRules& rules)
{
    FillDefaultLanguage(item, rules);
    if (rules.mergeLanguages)
        return;
    std::vector<int32_t> languages;
    CStringArray longTexts;
    CStringArray shortTexts;
    item.GetAllLocalisedTexts(languages, longTexts, shortTexts);
    for (const int32_t language : languages) {
        if (!rules.targetLanguages.contains(language)) {
            item.SetLocalisedLongCaption(language, CString());
            item.SetLocalisedShortCaption(language, CString());
        }
    }
}

/// The captions of an updated question or response: the target's own translations that the module cannot hold stay.
template <class Item>
void AdaptUpdatedCaptions(Item& item, const Item& existing, const LanguageRules& rules)
{
    FillDefaultLanguage(item, rules);
    for (const int32_t language : rules.targetOnly) {
        if (const CString& text = existing.GetLocalisedLongCaption(language); !text.IsEmpty())
            item.SetLocalisedLongCaption(language, text);
        if (const CString& text = existing.GetLocalisedShortCaption(language); !text.IsEmpty())
            item.SetLocalisedShortCaption(language, text);
    }
}

/// The tags of the target that the module does not know stay on the copy, negated until the tag map turns them back.
template <class Item>
void KeepUnspecifiedTags(Item& item, const Item& existing, const IdSet& unspecified)
{
    std::vector<int32_t> tags = item.GetTags();
    for (const int32_t tag : existing.GetTags()) {
        if (unspecified.contains(tag))
            tags.push_back(-tag);
    }
    item.SetTags(tags);
}

/// Response ids joined by ";", each replaced by its counterpart where it has one.
CString MapResponseIds(const CString& ids, const IdMap& responses)
{
    if (ids.IsEmpty())
        return ids;
    CStringArray parts;
    CStaticTools::LireChaineSeparateurString(ids, u';', parts);
    CString result;
    for (size_t index = 0; index < parts.size(); ++index) {
        const auto mapped = responses.find(CStaticTools::ToLong(parts[index]));
        if (index > 0)
            result += u';';
        result += mapped == responses.end() ? parts[index] : Formatted(u"%ld", mapped->second);
    }
    return result;
}

}  // namespace

// ---- Small questionnaire operations of the import ----

bool CMergeQuestionnaire::IsShortcutForExistingQuestion(const CString& shortcut, CString& existing)
{
    if (shortcut.Left(1) != u"-")
        return false;
    existing = shortcut.Mid(1);
    return true;
}

bool CMergeQuestionnaire::IsInsertAuthorised(const CQuestionnaire& target, const CQuestionnaire& source,
                                             IdMap& questionIds)
{
    for (int index = 0; index < source.GetNbreQuestion(); ++index) {
        const CQuestion& reference = source.GetQuestion(index);
        CString existing;
        if (!IsShortcutForExistingQuestion(reference.GetShortcut(), existing))
            continue;
        int found = 0;
        const bool authorised = target.FindQuestionByShortcut(existing, found, false) &&
                                target.GetQuestion(found).GetTypeElement() == reference.GetTypeElement() &&
                                (reference.GetTypeElement() == ElementKind::Chapter ||
                                 target.GetQuestion(found).GetTypeQuestion() == reference.GetTypeQuestion());
        if (!authorised) {
            HandleQuestionNotFoundInTarget(existing);
            return false;
        }
        questionIds[reference.GetCodeQuestion()] = target.GetQuestion(found).GetCodeQuestion();
    }
    return true;
}

CMergeQuestionnaire::IdSet CMergeQuestionnaire::GetQuestionnaireLanguages(const CQuestionnaire& questionnaire)
{
    IdSet languages;
    for (int index = 0; index < questionnaire.GetLanguageCount(); ++index)
        languages.insert(static_cast<int32_t>(questionnaire.GetLanguage(index).GetId()));
    return languages;
}

CMergeQuestionnaire::IdSet CMergeQuestionnaire::GetUnspecifiedTags(const CQuestionnaire& questionnaire,
                                                                   const CQuestionnaire& other)
{
    std::set<CString> names;
    for (int index = 0; index < other.GetTagCount(); ++index)
        names.insert(other.GetTag(index).GetName());
    IdSet tags;
    for (int index = 0; index < questionnaire.GetTagCount(); ++index) {
        if (!names.contains(questionnaire.GetTag(index).GetName()))
            tags.insert(questionnaire.GetTag(index).GetId());
    }
    return tags;
}

// ---- The import ----

class CMergeQuestionnaire::ModuleImport {
public:
    struct Request {
        const CQuestionnaire& base;
        CQuestionnaire& target;
        bool treeMode;
        int chapter;
        const CQuestionnaire& module;
        const CString& moduleName;
        CDWordArray& treeIndexes;
        CDWordArray& treeLevels;
        Owned<CTreePosition>& treePositions;
        CObArray& actions;
        bool keepMissing;
        bool underParent;
        bool mergeLanguages;
        QuestionMapping& mapping;
        ResourceMap& resources;
    };

    ModuleImport(CMergeQuestionnaire& merge, const Request& request) : m_merge(merge), m_request(request) {}

    int Run()
    {
        if (!FindChapters())
            return MergeResult::RootNotInSource;
        ReadLanguagesAndTags();
        if (!PrepareCopies())
            return MergeResult::QuestionAlreadyDefined;
        ListDeletedQuestions();

        CQuestionnaire snapshot;
        snapshot = m_request.base;
        std::vector<int> failedResources;
        std::vector<int> errorCodes;
        snapshot.PrepareExtensions(false, failedResources, errorCodes);

        if (!m_merge.HandleImportValidation(m_request.base, m_deletedQuestions, m_deletedResponses,
                                            m_questionsOfDeletedResponses, m_request.module, m_newQuestions,
                                            m_addedResponses, m_questionsOfAddedResponses, nullptr))
            return MergeResult::Refused;
        if (!MergeSharedLists())
            return MergeResult::ResourceNotFound;

        PlaceQuestions();
        m_merge.HandleQuestionsActionDone(m_request.actions, m_previous, m_previousIndexes);
        if (&m_request.base == &m_request.target)
            RemoveDeletedQuestions();
        m_request.target.SetCodeModaliteMax(m_responseCounter);
        m_request.target.SetCodeQuestionMax(m_questionCounter);
        MapQuestionsAndLinks();

        // The base has changed by now in an import into itself; the snapshot still shows the chapter as it was.
        m_merge.UpdateSubSurveyRoutings(snapshot, &m_request.target, m_request.module, m_request.moduleName,
                                        m_request.chapter, m_baseDescendants, m_moduleRoot, m_moduleDescendants,
                                        m_request.keepMissing, m_request.mapping, m_responses, m_versions, snapshot,
                                        m_request.actions);
        if (m_request.target.GetMajorVersion() < 6)
            m_merge.UpdateScreensV5(snapshot, &m_request.target, m_request.module, m_request.chapter, m_baseDescendants,
                                    m_skipped, m_moduleRoot, m_moduleDescendants, m_responses, m_request.resources,
                                    m_request.actions);
        else
            m_merge.UpdateScreensV6(snapshot, &m_request.target, m_request.module, m_request.chapter, m_baseDescendants,
                                    m_request.mapping, m_skipped, m_request.resources, m_request.actions);
        SetMergingPages();
        return MergeResult::Done;
    }

private:
    /// A question of the module that is imported, and what it became.
    struct Prepared {
        int moduleIndex = -1;
        std::unique_ptr<CQuestion> copy;
        /// The base's question that an update replaces.
        const CQuestion* existing = nullptr;
        /// The target's question once it is placed.
        CQuestion* placed = nullptr;
        bool isNew = false;
    };

    bool FindChapters()
    {
        const CQuestionnaire& base = m_request.base;
        const CQuestion& root = base.GetQuestion(m_request.chapter);
        if (!m_request.module.FindQuestionByShortcut(root.GetShortcut(), m_moduleRoot, false)) {
            m_merge.HandleQuestionNotFoundInSource(root.GetShortcut());
            return false;
        }
        m_targetRootIndent = root.GetIndent();
        m_moduleRootIndent = m_request.module.GetQuestion(m_moduleRoot).GetIndent();
        m_moduleDescendants = m_request.module.DonnerNbreSousQuestion(m_moduleRoot);
        m_baseDescendants = base.DonnerNbreSousQuestion(m_request.chapter);
        const IdCounters counters = CountersFor(m_request.target);
        m_questionCounter = counters.question;
        m_responseCounter = counters.response;
        return true;
    }

    void ReadLanguagesAndTags()
    {
        m_languages.targetDefault = m_request.target.GetDefaultLanguageId();
        m_languages.moduleDefault = m_request.module.GetDefaultLanguageId();
        m_languages.targetLanguages = GetQuestionnaireLanguages(m_request.target);
        m_languages.mergeLanguages = m_request.mergeLanguages;
        const IdSet moduleLanguages = GetQuestionnaireLanguages(m_request.module);
        for (const int32_t language : m_languages.targetLanguages) {
            if (!moduleLanguages.contains(language))
                m_languages.targetOnly.insert(language);
        }
        m_unspecifiedTags = GetUnspecifiedTags(m_request.target, m_request.module);
    }

    bool InBaseChapter(int index) const
    {
        return index >= m_request.chapter && index <= m_request.chapter + m_baseDescendants;
    }

    bool InModuleChapter(int index) const
    {
        return index >= m_moduleRoot && index <= m_moduleRoot + m_moduleDescendants;
    }

    bool PrepareCopies()
    {
        const CQuestionnaire& module = m_request.module;
        for (int index = m_moduleRoot; index <= m_moduleRoot + m_moduleDescendants; ++index) {
            const CQuestion& question = module.GetQuestion(index);
            CString existing;
            if (IsShortcutForExistingQuestion(question.GetShortcut(), existing)) {
                m_skipped.insert(question.GetCodeQuestion());
                continue;
            }
            int baseIndex = 0;
            if (!m_request.base.FindQuestionByShortcut(question.GetShortcut(), baseIndex, false)) {
                PrepareNewQuestion(index);
            } else if (!InBaseChapter(baseIndex)) {
                m_merge.HandleQuestionAlreadyDefined(question);
                return false;
            } else {
                PrepareUpdate(index, m_request.base.GetQuestion(baseIndex));
            }
        }
        return true;
    }

    int16_t IndentOf(const CQuestion& question) const
    {
        return static_cast<int16_t>(question.GetIndent() - m_moduleRootIndent + m_targetRootIndent);
    }

    /// A response that has no counterpart in the target gets the next id.
    void AddResponse(CModalite& response, const CQuestion& question)
    {
        const int32_t moduleId = response.GetCode();
        response.SetCode(++m_responseCounter);
        m_responses[moduleId] = m_responseCounter;
        m_addedResponses.push_back(moduleId);
        m_questionsOfAddedResponses.push_back(question.GetCodeQuestion());
    }

    void PrepareNewQuestion(int index)
    {
        const CQuestion& question = m_request.module.GetQuestion(index);
        auto copy = std::make_unique<CQuestion>(question);
        copy->SetCodeQuestion(++m_questionCounter);
        copy->SetIndent(IndentOf(question));
        AdaptNewCaptions(*copy, m_languages);
        for (int position = 0; position < copy->GetNbreModalite(); ++position) {
            CModalite& response = *copy->GetAdrModalite(position);
            const int32_t moduleId = response.GetCode();
            response.SetCode(++m_responseCounter);
            m_responses[moduleId] = m_responseCounter;
            AdaptNewCaptions(response, m_languages);
        }
        m_newQuestions.push_back(question.GetCodeQuestion());
        m_prepared.push_back({index, std::move(copy), nullptr, nullptr, true});
    }

    void PrepareUpdate(int index, const CQuestion& existing)
    {
        const CQuestion& question = m_request.module.GetQuestion(index);
        auto copy = std::make_unique<CQuestion>(question);
        copy->SetQuestionnaire(existing.GetQuestionnaire());
        copy->SetCodeQuestion(existing.GetCodeQuestion());
        copy->SetCodeQuestionSource(existing.GetCodeQuestionSource());
        copy->SetNroTableReponse(existing.GetNroTableReponse());
        copy->SetNroTableReponseBoucle(existing.GetNroTableReponseBoucle());
        copy->SetNroTableReponseReference(existing.GetNroTableReponseReference());
        copy->SetAdditionalTables(existing.GetAdditionalTables());
        copy->SetCodeBoucleSource(existing.GetCodeBoucleSource());
        copy->SetIncrementQuestionID(existing.GetIncrementQuestionID());
        copy->SetIndent(IndentOf(question));
        AdaptUpdatedCaptions(*copy, existing, m_languages);
        KeepUnspecifiedTags(*copy, existing, m_unspecifiedTags);
        MatchResponses(*copy, question, existing);
        m_prepared.push_back({index, std::move(copy), &existing, nullptr, false});
    }

    /// Responses of the same entry code keep the target's ids, and so the answers stored under them.
    void MatchResponses(CQuestion& copy, const CQuestion& question, const CQuestion& existing)
    {
        std::map<int, int> matches;
        std::vector<bool> used(static_cast<size_t>(existing.GetNbreModalite()), false);
        if (copy.EstAModalite() && existing.EstAModalite())
            MatchResponsesByCode(&copy, existing, matches, used);
        // Only the first of two responses with the same code takes the existing one's id; the ids must stay unique.
        std::vector<bool> claimed(used.size(), false);
        for (int position = 0; position < copy.GetNbreModalite(); ++position) {
            CModalite& response = *copy.GetAdrModalite(position);
            const auto match = matches.find(position);
            if (match == matches.end() || match->second < 0 || match->second >= CountOf(claimed) ||
                claimed[static_cast<size_t>(match->second)]) {
                AddResponse(response, question);
                continue;
            }
            claimed[static_cast<size_t>(match->second)] = true;
            const CModalite& counterpart = existing.GetModalite(match->second);
            m_responses[response.GetCode()] = counterpart.GetCode();
            response.SetCode(counterpart.GetCode());
            AdaptUpdatedCaptions(response, counterpart, m_languages);
            KeepUnspecifiedTags(response, counterpart, m_unspecifiedTags);
        }
        for (int position = 0; position < existing.GetNbreModalite(); ++position) {
            if (!claimed[static_cast<size_t>(position)]) {
                m_deletedResponses.push_back(existing.GetModalite(position).GetCode());
                m_questionsOfDeletedResponses.push_back(existing.GetCodeQuestion());
            }
        }
    }

    void ListDeletedQuestions()
    {
        if (m_request.keepMissing)
            return;
        const CQuestionnaire& base = m_request.base;
        for (int index = m_request.chapter; index <= m_request.chapter + m_baseDescendants; ++index) {
            const CQuestion& question = base.GetQuestion(index);
            int moduleIndex = 0;
            if (!m_request.module.FindQuestionByShortcut(question.GetShortcut(), moduleIndex, false) ||
                !InModuleChapter(moduleIndex)) {
                m_deletedQuestions.push_back(question.GetCodeQuestion());
                m_deletedObjects.push_back(&question);
            }
        }
    }

    bool MergeSharedLists()
    {
        CQuestionnaire& target = m_request.target;
        const CQuestionnaire& module = m_request.module;
        if (m_request.mergeLanguages)
            m_merge.MergeLanguages(target, module);
        for (const int32_t special : {-2, -1, -3})
            m_responses[special] = special;
        m_merge.MergeTags(target, module, m_tags);
        for (const int32_t tag : m_unspecifiedTags)
            m_tags[-tag] = tag;
        m_merge.MergeVersions(target, module, m_versions);
        IdSet needed;
        IdentifyNecessaryResources(module, m_moduleRoot, m_moduleRoot + m_moduleDescendants, m_request.moduleName,
                                   m_skipped, needed);
        return m_merge.AddResources(target, module, CString(), m_request.resources, m_versions, true, &needed);
    }

    template <class Item>
    void TranslateTagsAndVersions(Item& item) const
    {
        std::vector<int32_t> ids = item.GetTags();
        TranslateTagsOrVersions(ids, m_tags);
        item.SetTags(ids);
        CStaticTools::CDWordArrayToVectorLong(item.GetVersions(), ids);
        TranslateTagsOrVersions(ids, m_versions);
        CDWordArray translated;
        CStaticTools::VectorLongToCDWordArray(ids, translated);
        item.SetVersions(translated);
    }

    void TreatResponses(CQuestion& question)
    {
        for (int position = 0; position < question.GetNbreModalite(); ++position) {
            CModalite& response = *question.GetAdrModalite(position);
            if (response.GetResource() >= 0)
                response.SetResource(screen_copies::MappedResource(response.GetResource(), m_request.resources));
            TranslateTagsAndVersions(response);
            if (response.GetSemiOpenQuestionID() > 0)
                m_semiOpenResponses.push_back(&response);
        }
    }

    void PlaceQuestions()
    {
        CQuestionnaire& target = m_request.target;
        // Every question is put in the target before any is moved to the chapter, so that no lookup follows a move.
        // Under its parent a new question goes at once: the descendants of that parent must not yet count the new
        // questions that follow it, which are still to come at the end. Those moves are played on a model of the
        // list, which is then rearranged once.
        const bool underParent = m_request.underParent && !m_request.treeMode;
        std::optional<QuestionListModel> model;
        if (underParent)
            model.emplace(target);
        // Each change to a question makes the next lookup catch up with the list from there on, so the questions to
        // update are found first.
        std::vector<Found> existingQuestions;
        if (!model)
            existingQuestions = FindExistingQuestions();
        for (size_t step = 0; step < m_prepared.size(); ++step) {
            Prepared& prepared = m_prepared[step];
            CQuestion& copy = *prepared.copy;
            TranslateTagsAndVersions(copy);
            if (prepared.isNew) {
                TreatResponses(copy);
                const int index = target.AddQuestion(std::move(prepared.copy));
                prepared.placed = target.GetAdrQuestion(index);
                auto position = std::make_unique<CTreePosition>();
                position->SetChildOf(CTreePosition::kSetAside);
                position->SetItemData(index);
                m_request.treePositions.push_back(std::move(position));
                if (model) {
                    model->Append(*prepared.placed);
                    PlaceUnderParent(*model, prepared, index);
                }
                continue;
            }
            Found found;
            if (model) {
                found.index =
                    IntoItself() ? model->PositionOf(*prepared.existing) : model->FindById(copy.GetCodeQuestion());
                found.question = found.index < 0 ? nullptr : &model->QuestionAt(found.index);
            } else {
                found = existingQuestions[step];
            }
            CQuestion* existing = found.question;
            const int index = found.index;
            if (!existing)
                continue;
            m_previous.push_back(std::make_unique<CQuestion>(*existing));
            // The moves so far have marked the list's questions in the model only.
            if (model)
                m_previous.back()->SetCurrentlyMoving(model->IsFlagged(*existing));
            m_previousIndexes.push_back(static_cast<uint32_t>(index));
            *existing = copy;
            if (model)
                model->Reassigned(*existing);
            TreatResponses(*existing);
            prepared.copy.reset();
            prepared.placed = existing;
        }
        // A question that the host's tree does not hold is dropped.
        std::erase_if(m_prepared, [](const Prepared& prepared) { return !prepared.placed; });

        if (m_request.treeMode) {
            for (const Prepared& prepared : m_prepared) {
                int index = 0;
                target.FindQuestionByAdr(prepared.placed, index);
                m_request.treeIndexes.push_back(static_cast<uint32_t>(index));
                m_request.treeLevels.push_back(
                    static_cast<uint32_t>(prepared.placed->GetIndent() - m_targetRootIndent));
            }
        } else if (model) {
            model->ApplyTo(target);
        } else {
            std::vector<CQuestion*> run;
            for (const Prepared& prepared : m_prepared)
                run.push_back(prepared.placed);
            target.MoveQuestions(m_request.chapter, run);
        }
    }

    struct Found {
        CQuestion* question = nullptr;
        int index = -1;
    };

    /// Whether the chapter is brought up to date in the questionnaire that holds it, so that the base's questions are
    /// the target's own.
    bool IntoItself() const { return &m_request.base == &m_request.target; }

    /// The target's question for each prepared update, as the list stands. In the base itself that is the very
    /// question that the update was prepared from, whatever other question may share its id.
    std::vector<Found> FindExistingQuestions() const
    {
        const CQuestionnaire& target = m_request.target;
        std::vector<Found> found(m_prepared.size());
        for (size_t step = 0; step < m_prepared.size(); ++step) {
            const Prepared& prepared = m_prepared[step];
            Found& entry = found[step];
            const bool located =
                !prepared.isNew &&
                (IntoItself() ? target.FindQuestionByAdr(prepared.existing, entry.index)
                              : target.FindQuestionById(prepared.copy->GetCodeQuestion(), entry.index));
            entry = located ? Found{target.GetAdrQuestion(entry.index), entry.index} : Found();
        }
        return found;
    }

    /// A new question, just appended at `index`, goes behind the last descendant of its parent.
    void PlaceUnderParent(QuestionListModel& list, const Prepared& prepared, int index)
    {
        const CQuestionnaire& module = m_request.module;
        const int parent = module.GetParentQuestion(prepared.moduleIndex);
        const int targetParent = parent < 0 ? -1 : list.FindByShortcut(module.GetQuestion(parent).GetShortcut());
        // A module may repeat a shortcut, so the first question with its parent's shortcut may be the new question
        // itself, which cannot stand for its own parent. No question before it has that shortcut then.
        if (targetParent < 0 || targetParent == index)
            return;
        const int descendants = list.DescendantCount(targetParent);
        const bool inside = index > targetParent && index <= targetParent + descendants;
        const int16_t indent = static_cast<int16_t>(list.QuestionAt(targetParent).GetIndent() + 1);
        if (const int to = targetParent + descendants + (inside ? 0 : 1); to != index)
            list.Move(index, to);
        prepared.placed->SetIndent(indent);
        list.Reindented(*prepared.placed);
    }

    /// The chapter's own questions that the module lacks go, and no other question that may share an id with one.
    void RemoveDeletedQuestions()
    {
        CQuestionnaire& target = m_request.target;
        std::vector<int> indexes;
        for (const CQuestion* question : m_deletedObjects) {
            if (int index = 0; target.FindQuestionByAdr(question, index))
                indexes.push_back(index);
        }
        target.RemoveQuestions(std::move(indexes));
    }

    void MapQuestionsAndLinks()
    {
        const CQuestionnaire& module = m_request.module;
        const CQuestionnaire& target = m_request.target;
        QuestionMapping& mapping = m_request.mapping;
        mapping.assign(static_cast<size_t>(module.GetNbreQuestion()), -1);
        for (int index = 0; index < module.GetNbreQuestion(); ++index) {
            CString shortcut = module.GetQuestion(index).GetShortcut();
            IsShortcutForExistingQuestion(shortcut, shortcut);
            if (int found = 0; target.FindQuestionByShortcut(shortcut, found, false))
                mapping[static_cast<size_t>(index)] = found;
        }

        const auto counterpartId = [&](int32_t moduleId, int32_t& targetId) {
            int index = 0;
            if (!module.FindQuestionById(moduleId, index))
                return false;
            const int mapped = mapping[static_cast<size_t>(index)];
            targetId = mapped < 0 ? -1 : target.GetQuestion(mapped).GetCodeQuestion();
            return true;
        };
        // Only what this import copied is rewritten; a reference stands for a question that keeps its own links.
        for (const Prepared& prepared : m_prepared) {
            CQuestion& question = *prepared.placed;
            const CQuestion& original = module.GetQuestion(prepared.moduleIndex);
            if (int32_t source = -1; original.GetTypeLiaison() != LinkType::None &&
                                     counterpartId(original.GetCodeQuestionSource(), source)) {
                if (source < 0)
                    question.SetTypeLiaison(LinkType::None);
                else
                    question.SetCodeQuestionSource(source);
            }
            question.SetLinkedModalities(MapResponseIds(question.GetLinkedModalities(), m_responses));
            if (const auto mapped = m_responses.find(question.GetSemiOpenResponseId()); mapped != m_responses.end())
                question.SetSemiOpenResponseId(mapped->second);
        }
        for (CModalite* response : m_semiOpenResponses) {
            int32_t question = -1;
            counterpartId(response->GetSemiOpenQuestionID(), question);
            response->SetSemiOpenQuestionID(question);
        }
    }

    /// The merging page of an imported question is the one that holds its page in the target now.
    void SetMergingPages()
    {
        const CQuestionnaire& target = m_request.target;
        for (const Prepared& prepared : m_prepared) {
            CQuestion& question = *prepared.placed;
            CDOMElement* page = nullptr;
            const CDOMElement* parent =
                target.FindDOMElementPageByQuestionId(question.GetCodeQuestion(), page) ? page->GetParent() : nullptr;
            const bool merged = parent && parent->GetType() == CDOMElement::Type::MergingPage && !parent->IsDeleted();
            question.SetMergingPageElementId(merged ? parent->GetId() : -1);
        }
    }

    CMergeQuestionnaire& m_merge;
    const Request& m_request;

    int m_moduleRoot = 0;
    int m_moduleDescendants = 0;
    int m_baseDescendants = 0;
    int16_t m_targetRootIndent = 0;
    int16_t m_moduleRootIndent = 0;
    int32_t m_questionCounter = 0;
    int32_t m_responseCounter = 0;

    LanguageRules m_languages;
    IdSet m_unspecifiedTags;
    IdSet m_skipped;
    IdMap m_responses;
    IdMap m_tags;
    IdMap m_versions;
    std::vector<Prepared> m_prepared;
    std::vector<CModalite*> m_semiOpenResponses;

    IdList m_deletedQuestions;
    /// The base's questions of that list, in its order.
    std::vector<const CQuestion*> m_deletedObjects;
    IdList m_deletedResponses;
    IdList m_questionsOfDeletedResponses;
    IdList m_newQuestions;
    IdList m_addedResponses;
    IdList m_questionsOfAddedResponses;

    Owned<CQuestion> m_previous;
    CDWordArray m_previousIndexes;
};

int CMergeQuestionnaire::DoImportChanges(const CQuestionnaire& base, CQuestionnaire* target, bool treeMode, int chapter,
                                         const CQuestionnaire& module, const CString& moduleName,
                                         CDWordArray& treeIndexes, CDWordArray& treeLevels,
                                         Owned<CTreePosition>& treePositions, CObArray& actions, bool keepMissing,
                                         bool underParent, bool mergeLanguages, QuestionMapping& mapping,
                                         ResourceMap& resources)
{
    const ModuleImport::Request request{base,        *target,     treeMode,       chapter,       module,
                                        moduleName,  treeIndexes, treeLevels,     treePositions, actions,
                                        keepMissing, underParent, mergeLanguages, mapping,       resources};
    return ModuleImport(*this, request).Run();
}

int CMergeQuestionnaire::ImportChanges(CQuestionnaire* target, int chapter, const CQuestionnaire& module,
                                       const CString& moduleName, CDWordArray& treeIndexes, CDWordArray& treeLevels,
                                       Owned<CTreePosition>& treePositions, CObArray& actions, bool keepMissing,
                                       bool underParent, bool mergeLanguages, QuestionMapping& mapping,
                                       ResourceMap& resources)
{
    return DoImportChanges(*target, target, false, chapter, module, moduleName, treeIndexes, treeLevels, treePositions,
                           actions, keepMissing, underParent, mergeLanguages, mapping, resources);
}

int CMergeQuestionnaire::ImportChangesFromTree(const CQuestionnaire& base, CQuestionnaire* target, int chapter,
                                               const CQuestionnaire& module, CDWordArray& treeIndexes,
                                               CDWordArray& treeLevels, Owned<CTreePosition>& treePositions,
                                               CObArray& actions, bool mergeLanguages)
{
    QuestionMapping mapping;
    ResourceMap resources;
    return DoImportChanges(base, target, true, chapter, module, CString(), treeIndexes, treeLevels, treePositions,
                           actions, false, false, mergeLanguages, mapping, resources);
}

}  // namespace velto
