// Copying the questions of one questionnaire, with their responses, into another.

#include <memory>
#include <set>
#include <vector>

#include "foundation/property_list.h"
#include "foundation/static_tools.h"
#include "merge/id_counters.h"
#include "merge/merge_questionnaire.h"
#include "merge/unique_shortcuts.h"
#include "model/question.h"
#include "questionnaire/questionnaire.h"

namespace velto {
namespace {

/// The longest shortcut that a copy may get.
constexpr int kMaxShortcutLength = 50;
/// The first file version whose responses are numbered by the questionnaire.
constexpr int32_t kNumberedResponsesVersion = 401;

using IdMap = CMergeQuestionnaire::IdMap;

/// The imports whose parameter keys name the responses of the enclosing loop.
bool IsKeyedByLoopResponses(ImportType type)
{
    switch (type) {
    case ImportType::Panel:
    case ImportType::PanelOnly:
    case ImportType::WebParameter:
    case ImportType::WebStartData:
    case ImportType::WebStartDataOther: return true;
    default: return false;
    }
}

// With withDeleted false, the shortcuts of deleted questions count as free for a copy, as
// AddQuestions has it; InsertQuestions treats them as taken.
std::set<CString> ShortcutsOf(const CQuestionnaire& questionnaire, bool withDeleted)
{
    std::set<CString> shortcuts;
    for (int index = 0; index < questionnaire.GetNbreQuestion(); ++index) {
        const CQuestion& question = questionnaire.GetQuestion(index);
        if (withDeleted || !question.IsDeleted())
            shortcuts.insert(question.GetShortcut());
    }
    return shortcuts;
}

// A resource without an entry in the map gives -1, the value for a response without a resource, so
// no source number is carried over.
int MappedResource(int resource, const CMergeQuestionnaire::ResourceMap& resources)
{
    const auto found = resources.find(resource);
    return found != resources.end() ? found->second : -1;
}

/// The response codes of the innermost loop around a question that has responses; empty without one.
std::vector<int32_t> InnermostLoopCodes(const CQuestionnaire& questionnaire, int index)
{
    std::vector<int> loops;
    std::vector<int32_t> codes;
    if (questionnaire.IsQuestionInLoop(index, loops) && !loops.empty())
        questionnaire.GetQuestion(loops.front()).GetAllModalityCodes(codes, false);
    return codes;
}

/// Rewrites the "N<response code>" keys of an import parameter from the source loop's codes to the target loop's.
void TranslateLoopResponseKeys(CQuestion& copy, const CQuestionnaire& source, int sourceIndex,
                               const CQuestionnaire& target, int targetIndex)
{
    if (!IsKeyedByLoopResponses(copy.GetTypeImportation()))
        return;
    const std::vector<int32_t> sourceCodes = InnermostLoopCodes(source, sourceIndex);
    const std::vector<int32_t> targetCodes = InnermostLoopCodes(target, targetIndex);
    // The codes are paired by place, first with first, so both loops need the same number of
    // responses; otherwise the parameter stays as it was copied.
    if (sourceCodes.empty() || targetCodes.empty() || sourceCodes.size() != targetCodes.size())
        return;
    const CPropertyList keys(copy.GetChaineImportation(), false);
    // The new keys go into a second list while the copied one is only read. With source codes 1, 2
    // and target codes 2, 3, the value of N1 goes to N2 and that of N2 to N3; within one list, the
    // first step would overwrite N2 before it was read.
    CPropertyList rebuilt;
    for (size_t position = 0; position < sourceCodes.size(); ++position) {
        rebuilt.SetProperty(Formatted(u"N%ld", targetCodes[position]),
                            keys.GetPropertyString(Formatted(u"N%ld", sourceCodes[position])));
    }
    copy.SetChaineImportation(rebuilt.GetString());
}

// The copies are owned by unique_ptr, so moving the owners leaves the questions at their
// addresses. The later passes use these pointers to reach the copies once the target owns them.
std::vector<CQuestion*> Pointers(const std::vector<std::unique_ptr<CQuestion>>& questions)
{
    std::vector<CQuestion*> pointers;
    for (const auto& question : questions)
        pointers.push_back(question.get());
    return pointers;
}

/// Gives the copied questions the target's ids of the responses that they name: the copies' own responses, not those
/// of some unrelated question that happens to have the source's ids.
void TranslateResponseReferences(CQuestion& copy, const IdMap& responses)
{
    if (!copy.GetLinkedModalities().IsEmpty()) {
        std::vector<int32_t> ids;
        CStaticTools::FindTokensLong(copy.GetLinkedModalities(), u';', ids);
        // Each id is looked up once. With 5 mapped to 6 and 6 to 7, the list 5;6 becomes 6;7, and
        // the new 6 is not translated again. An id without an entry stays as it is.
        for (int32_t& id : ids) {
            if (const auto found = responses.find(id); found != responses.end())
                id = found->second;
        }
        CString text;
        CStaticTools::WriteTokensLong(text, u';', ids);
        copy.SetLinkedModalities(text);
    }
    if (const auto found = responses.find(copy.GetSemiOpenResponseId()); found != responses.end())
        copy.SetSemiOpenResponseId(found->second);
}

/// Gives a copied response the next response id of the target, and remembers which source id it replaces. Files of
/// older versions leave every response at 0, which names no response and so is not remembered.
void NumberResponse(CModalite& response, CQuestionnaire& target, IdMap& responseIds)
{
    // With the counter at 40, a response with code 7 becomes 41 and the map leads from 7 to 41,
    // which is why the old code is read before it is overwritten. If a source id occurs twice, the
    // map keeps the later number.
    const int32_t id = target.GetCodeModaliteMax() + 1;
    target.SetCodeModaliteMax(id);
    if (response.GetCode() > 0)
        responseIds[response.GetCode()] = id;
    response.SetCode(id);
}

// Gives the copy a text in the target's default language where it has none, taken from the
// source's default language. Long and short captions are judged separately, and a text that is
// already there stays.
template <class Object>
void FillEmptyCaptions(Object& copy, int32_t targetLanguage, int32_t sourceLanguage)
{
    if (targetLanguage == sourceLanguage)
        return;
    if (copy.GetLocalisedLongCaption(targetLanguage).IsEmpty())
        copy.SetLocalisedLongCaption(targetLanguage, CString(copy.GetLocalisedLongCaption(sourceLanguage)));
    if (copy.GetLocalisedShortCaption(targetLanguage).IsEmpty())
        copy.SetLocalisedShortCaption(targetLanguage, CString(copy.GetLocalisedShortCaption(sourceLanguage)));
}

template <class Object>
void AdaptCaptions(Object& copy, const CMergeQuestionnaire::IdSet& languages, bool mergeLanguages,
                   int32_t targetLanguage, int32_t sourceLanguage)
{
    // Filling comes before emptying, because the text that is copied may be in a language that the
    // loop below empties. If the target holds only language 1 and the source's default is 2, the
    // text of 2 is first copied to 1 and then removed from 2.
    FillEmptyCaptions(copy, targetLanguage, sourceLanguage);
    if (mergeLanguages)
        return;
    std::vector<int32_t> held;
    CStringArray longTexts;
    CStringArray shortTexts;
    copy.GetAllLocalisedTexts(held, longTexts, shortTexts);
    for (const int32_t language : held) {
        if (!languages.contains(language)) {
            copy.SetLocalisedLongCaption(language, CString());
            copy.SetLocalisedShortCaption(language, CString());
        }
    }
}

}  // namespace

template <class Object>
void CMergeQuestionnaire::TranslateTagsAndVersions(Object& copy, const IdMap& tags, const IdMap& versions)
{
    IdList copyTags = copy.GetTags();
    TranslateTagsOrVersions(copyTags, tags);
    copy.SetTags(copyTags);
    copy.SetVersions(TranslateVersionList(copy.GetVersions(), versions));
}

void CMergeQuestionnaire::AdaptCaptionLanguages(CQuestion& copy, const IdSet& languages, bool mergeLanguages,
                                                int32_t targetLanguage, int32_t sourceLanguage)
{
    AdaptCaptions(copy, languages, mergeLanguages, targetLanguage, sourceLanguage);
}

void CMergeQuestionnaire::AdaptCaptionLanguages(CModalite& copy, const IdSet& languages, bool mergeLanguages,
                                                int32_t targetLanguage, int32_t sourceLanguage)
{
    AdaptCaptions(copy, languages, mergeLanguages, targetLanguage, sourceLanguage);
}

// Copies every source question, behind position or at the end when it is -1. New ids follow the
// source order, so an id can be worked out from an index before its copy exists: with 200 as the
// highest id, source index 3 gets 204. What depends on the loops around a copy or on the complete
// response map waits until the copies are in the target.
void CMergeQuestionnaire::AddQuestions(CQuestionnaire& target, const CQuestionnaire& source, const IdMap& tags,
                                       const IdMap& versions, const ResourceMap& resources, int position)
{
    RaiseIdCounters(target);
    const int32_t highestId = target.GetCodeQuestionMax();
    const int count = source.GetNbreQuestion();
    const int32_t targetLanguage = target.GetDefaultLanguageId();
    const int32_t sourceLanguage = source.GetDefaultLanguageId();
    // Below this version the copied responses get 0 and responseIds stays empty, so
    // TranslateResponseReferences finds nothing to replace.
    const bool numberResponses = target.GetVersion() >= kNumberedResponsesVersion;
    const auto fillLongCaption = [&](auto& copy, const auto& original) {
        if (targetLanguage != sourceLanguage && copy.GetLocalisedLongCaption(targetLanguage).IsEmpty())
            copy.SetLocalisedLongCaption(targetLanguage, CString(original.GetLocalisedLongCaption(sourceLanguage)));
    };

    UniqueShortcuts shortcuts(ShortcutsOf(target, false), kMaxShortcutLength);
    // The whole run is shifted by the indent of the question that it follows: behind a question of
    // indent 2, a source question of indent 1 lands at 3. At the end of the list nothing is
    // shifted.
    const int16_t anchorIndent = position == -1 ? 0 : target.GetQuestion(position).GetIndent();
    std::vector<std::unique_ptr<CQuestion>> run;
    IdMap responseIds;
    for (int index = 0; index < count; ++index) {
        const CQuestion& original = source.GetQuestion(index);
        auto copy = std::make_unique<CQuestion>(original);
        copy->SetCodeQuestion(highestId + 1 + index);
        fillLongCaption(*copy, original);
        TranslateTagsAndVersions(*copy, tags, versions);
        copy->SetShortcut(shortcuts.Make(copy->GetShortcut()));
        if (copy->GetTypeLiaison() != LinkType::None) {
            int linked = 0;
            // The search gives an index in the source, from which the new id follows even if that
            // question comes later in the run. A link whose question is not in the source is
            // switched off, as its old id could name an unrelated question of the target.
            if (source.FindQuestionById(copy->GetCodeQuestionSource(), linked))
                copy->SetCodeQuestionSource(highestId + 1 + linked);
            else
                copy->SetTypeLiaison(LinkType::None);
        }
        copy->ResetZEVSettings();
        // The copy's element id would name an element of the target; copying the pages sets it again.
        copy->SetMergingPageElementId(-1);
        for (int r = 0; r < copy->GetNbreModalite(); ++r) {
            CModalite& response = *copy->GetAdrModalite(r);
            if (numberResponses)
                NumberResponse(response, target, responseIds);
            else
                response.SetCode(0);
            TranslateTagsAndVersions(response, tags, versions);
            fillLongCaption(response, original.GetModalite(r));
            if (response.GetResource() != -1)
                response.SetResource(MappedResource(response.GetResource(), resources));
        }
        for (int s = 0; s < copy->GetSemiOpenCount(); ++s)
            copy->GetAdrSemiOpen(s)->SetCode(0);

        if (anchorIndent != 0) {
            copy->SetIndent(static_cast<int16_t>(copy->GetIndent() + anchorIndent));
            copy->SetCurrentlyMoving(true);
        }
        run.push_back(std::move(copy));
    }

    // The pointers have to be taken before the owners are moved out of run, since a moved
    // unique_ptr is empty.
    const std::vector<CQuestion*> copies = Pointers(run);
    // Read before the copies go in, because adding them raises the question count. Appended to ten
    // questions, the run starts at index 10; behind position 4, it starts at 5.
    const int first = position == -1 ? target.GetNbreQuestion() : position + 1;
    if (position == -1) {
        for (auto& copy : run)
            target.AddQuestion(std::move(copy));
    } else {
        target.InsertQuestions(first, std::move(run));
    }
    target.SetCodeQuestionMax(highestId + count);
    // The loop around a copy can be one of the target's own, so this runs only once the copies are
    // in place and their responses have their new codes.
    for (int index = 0; index < count; ++index)
        TranslateLoopResponseKeys(*copies[static_cast<size_t>(index)], source, index, target, first + index);

    for (CQuestion* copy : copies) {
        for (int r = 0; r < copy->GetNbreModalite(); ++r) {
            CModalite& response = *copy->GetAdrModalite(r);
            if (!response.IsSemiOpen())
                continue;
            int semiOpen = 0;
            if (source.FindQuestionById(response.GetSemiOpenQuestionID(), semiOpen)) {
                response.SetSemiOpenQuestionID(highestId + 1 + semiOpen);
            } else {
                response.SetSemiOpenQuestionID(0);
                response.SetSemiOpen(false);
            }
        }
        // Waits until all copies have been numbered, so that a reference to a response of a later
        // question is found too.
        TranslateResponseReferences(*copy, responseIds);
    }
}

// Copies only the questions whose ids are missing from questionIds, and puts them side by side at
// position even if they lay apart in the source. The map is both input and output: each copy is
// entered at once, for the links of later copies and for the caller. A source id that occurs twice
// is therefore copied only once.
void CMergeQuestionnaire::InsertQuestions(CQuestionnaire& target, const CQuestionnaire& source, int position,
                                          int16_t level, IdMap& questionIds, const ResourceMap& resources,
                                          const IdMap& tags, const IdMap& versions, bool mergeLanguages)
{
    IdSet languages = GetQuestionnaireLanguages(target);
    if (mergeLanguages)
        languages.clear();
    const int32_t targetLanguage = target.GetDefaultLanguageId();
    const int32_t sourceLanguage = source.GetDefaultLanguageId();

    UniqueShortcuts shortcuts(ShortcutsOf(target, true), kMaxShortcutLength);
    std::vector<std::unique_ptr<CQuestion>> run;
    IdList inserted;
    IdMap responseIds;
    RaiseIdCounters(target);
    // Ids are counted per copy and not by source index, since skipped questions would leave gaps:
    // with 200 as the highest id and the second of three questions already paired, the copies get
    // 201 and 202.
    int32_t highestId = target.GetCodeQuestionMax();
    for (int index = 0; index < source.GetNbreQuestion(); ++index) {
        const CQuestion& original = source.GetQuestion(index);
        if (questionIds.contains(original.GetCodeQuestion()))
            continue;
        auto copy = std::make_unique<CQuestion>(original);
        copy->SetCodeQuestion(++highestId);
        target.SetCodeQuestionMax(highestId);
        questionIds[original.GetCodeQuestion()] = highestId;
        inserted.push_back(original.GetCodeQuestion());

        copy->SetShortcut(shortcuts.Make(copy->GetShortcut()));
        TranslateTagsAndVersions(*copy, tags, versions);
        AdaptCaptionLanguages(*copy, languages, mergeLanguages, targetLanguage, sourceLanguage);
        if (copy->GetTypeLiaison() != LinkType::None) {
            // The map holds the questions paired before the call and those copied so far; a link
            // to a question outside it is switched off.
            if (const auto linked = questionIds.find(copy->GetCodeQuestionSource()); linked != questionIds.end())
                copy->SetCodeQuestionSource(linked->second);
            else
                copy->SetTypeLiaison(LinkType::None);
        }
        copy->ResetZEVSettings();
        copy->SetMergingPageElementId(-1);
        for (int r = 0; r < copy->GetNbreModalite(); ++r) {
            CModalite& response = *copy->GetAdrModalite(r);
            NumberResponse(response, target, responseIds);
            TranslateTagsAndVersions(response, tags, versions);
            AdaptCaptionLanguages(response, languages, mergeLanguages, targetLanguage, sourceLanguage);
            if (response.GetResource() >= 0)
                response.SetResource(MappedResource(response.GetResource(), resources));
        }
        if (level != 0) {
            copy->SetIndent(static_cast<int16_t>(copy->GetIndent() + level));
            copy->SetCurrentlyMoving(true);
        }
        run.push_back(std::move(copy));
    }
    const std::vector<CQuestion*> copies = Pointers(run);
    if (!run.empty())
        target.InsertQuestions(position, std::move(run));

    for (CQuestion* copy : copies) {
        for (int r = 0; r < copy->GetNbreModalite(); ++r) {
            CModalite& response = *copy->GetAdrModalite(r);
            if (!response.IsSemiOpen())
                continue;
            // Looked up after the copying loop, when the map also holds semi-open questions that
            // stand later in the source than their responses.
            const auto semiOpen = questionIds.find(response.GetSemiOpenQuestionID());
            response.SetSemiOpenQuestionID(semiOpen != questionIds.end() ? semiOpen->second : -1);
        }
        TranslateResponseReferences(*copy, responseIds);
    }

    // Only the list of inserted questions has content, and it holds their source ids, not the new
    // ones.
    IdList none;
    IdList noDeletedResponses;
    IdList noQuestionsOfDeleted;
    IdList noAddedResponses;
    IdList noQuestionsOfAdded;
    HandleImportValidation(target, none, noDeletedResponses, noQuestionsOfDeleted, source, inserted, noAddedResponses,
                           noQuestionsOfAdded, nullptr);
}

}  // namespace velto
