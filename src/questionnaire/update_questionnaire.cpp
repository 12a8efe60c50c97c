/*
 * Brings a target questionnaire in line with a source, matching objects by id and not by their
 * place in a list. For each kind of object, one step handles what the source lacks, and a later
 * one overwrites or adds what the source has. Languages are removed outright, but all other
 * objects are only flagged as deleted and stay in the target. Most kinds share one generic list
 * description, while questions and responses have steps of their own because a new one must be
 * inserted at the right place in its tree. The properties and id counters follow when all lists
 * are done.
 */
#include "questionnaire/update_questionnaire.h"

#include <unordered_map>

#include "model/language.h"
#include "model/media_resource.h"
#include "model/question_class.h"
#include "model/survey_tag.h"
#include "model/version.h"
#include "questionnaire/question_helpers.h"
#include "questionnaire/text_helpers.h"
#include "routing/filtre.h"
#include "screens/dom_element.h"

namespace velto {
namespace {

/// One of a questionnaire's lists. `Pointer` is what its accessor hands out.
template <class Item, class Pointer = Item*>
struct List {
    // The three accessors are all that tells one kind of object from another, so a new kind needs
    // only one more constant below.
    int (CQuestionnaire::*count)() const;
    Pointer (CQuestionnaire::*at)(int) const;
    int32_t (Item::*id)() const;

    std::vector<Item*> Of(const CQuestionnaire* questionnaire) const
    {
        // A snapshot of borrowed pointers; the questionnaire goes on owning the objects. Adding to
        // the questionnaire while walking the snapshot does not disturb the walk.
        std::vector<Item*> items;
        for (int index = 0; index < (questionnaire->*count)(); ++index)
            items.push_back(std::to_address((questionnaire->*at)(index)));
        return items;
    }

    /// Taken once for each step: an index of the questionnaire would catch up after every object that is overwritten.
    std::unordered_map<int32_t, Item*> ById(const CQuestionnaire* questionnaire) const
    {
        std::unordered_map<int32_t, Item*> items;
        // If two objects share an id, the first one in the list wins.
        for (Item* item : Of(questionnaire))
            items.try_emplace((item->*id)(), item);
        return items;
    }

    /// Gives the objects that it has flagged.
    std::vector<Item*> FlagMissing(const CQuestionnaire* source, CQuestionnaire* target) const
    {
        // A source object that is itself flagged as deleted still counts as present. Its flag
        // reaches the target when the object is assigned.
        const auto present = ById(source);
        std::vector<Item*> missing = Of(target);
        std::erase_if(missing, [&](const Item* item) { return present.contains((item->*id)()); });
        for (Item* item : missing)
            item->SetDeleted(true);
        return missing;
    }

    template <class Add>
    void AssignOrAdd(const CQuestionnaire* source, CQuestionnaire* target, Add add) const
    {
        // With ids 1, 2 and 3 in the source and 2 and 4 in the target, 2 is overwritten in place
        // and copies of 1 and 3 are added. Object 4 is left to FlagMissing. Overwriting in place
        // keeps pointers to the target's objects valid.
        const auto present = ById(target);
        for (const Item* item : Of(source)) {
            if (const auto found = present.find((item->*id)()); found != present.end())
                *found->second = *item;
            else
                (target->*add)(std::make_unique<Item>(*item));
        }
    }
};

using Q = CQuestionnaire;
constexpr List<CMediaResource, std::shared_ptr<CMediaResource>> kResources{&Q::GetResourceCount, &Q::GetAdrResource,
                                                                           &CMediaResource::GetId};
constexpr List<CQuestionClass> kClasses{&Q::GetQuestionClassCount, &Q::GetAdrQuestionClass, &CQuestionClass::GetId};
constexpr List<CSurveyTag> kTags{&Q::GetTagCount, &Q::GetAdrTag, &CSurveyTag::GetId};
constexpr List<CQuestion> kQuestions{&Q::GetNbreQuestion, &Q::GetAdrQuestion, &CQuestion::GetCodeQuestion};
constexpr List<CFiltre> kRoutings{&Q::GetNbreFiltre, &Q::GetAdrFiltre, &CFiltre::GetCodeFiltre};
constexpr List<CDOMElement> kElements{&Q::GetDOMElementCount, &Q::GetAdrDOMElement, &CDOMElement::GetId};
constexpr List<CVersion> kVersions{&Q::GetVersionCount, &Q::GetAdrVersion, &CVersion::GetId};

/// Calls visit(get, set) with the accessors of each id counter. The counters are named in code rather than in a
/// table of member pointers, which g++ 12's bounds check misreads.
template <typename Visit>
void ForEachIdCounter(Visit&& visit)
{
    // The order is free, but CopyPropertiesWithoutLoweringIds walks the counters twice and relies
    // on both walks taking the same order.
    visit(&Q::GetCodeSettingsMax, &Q::SetCodeSettingsMax);
    visit(&Q::GetCodeQuestionMax, &Q::SetCodeQuestionMax);
    visit(&Q::GetCodeModaliteMax, &Q::SetCodeModaliteMax);
    visit(&Q::GetCodeEcranMax, &Q::SetCodeEcranMax);
    visit(&Q::GetCodeVersionMax, &Q::SetCodeVersionMax);
    visit(&Q::GetCodeTagMax, &Q::SetCodeTagMax);
    visit(&Q::GetCodeElementMax, &Q::SetCodeElementMax);
    visit(&Q::GetCodeFiltreMax, &Q::SetCodeFiltreMax);
    visit(&Q::GetQuestionClassIdMax, &Q::SetQuestionClassIdMax);
    visit(&Q::GetResourceIdMax, &Q::SetResourceIdMax);
    visit(&Q::GetCodeDOMElementMax, &Q::SetCodeDOMElementMax);
}

/// The target keeps its deleted objects, so their ids must not be given out again.
void CopyPropertiesWithoutLoweringIds(const CQuestionnaire& source, CQuestionnaire& target)
{
    // The maxima are taken before the copy, which may replace the target's counters. With a
    // highest question id of 40 in the source and 55 in the target, the target ends with 55.
    std::vector<int32_t> highest;
    ForEachIdCounter([&](auto get, auto) { highest.push_back(std::max((source.*get)(), (target.*get)())); });
    target.CopyPropertiesNotArrays(source);
    auto value = highest.begin();
    ForEachIdCounter([&](auto, auto set) { (target.*set)(*value++); });
}

/// Gives the target's elements the parents and children that they have in the source. The children that only the
/// target has stay with their parent, behind the others.
void FollowFamilyLinks(const CQuestionnaire* source, CQuestionnaire* target)
{
    // Both maps are built after the elements have been assigned and added, so an element of the
    // source already has its counterpart in the target.
    const auto originals = kElements.ById(source);
    const auto counterparts = kElements.ById(target);
    // Translates a pointer into the source to the element with the same id in the target. No
    // parent, or an id that the target lacks, gives null.
    const auto counterpartOf = [&](const CDOMElement* original) -> CDOMElement* {
        const auto found = original ? counterparts.find(original->GetId()) : counterparts.end();
        return found != counterparts.end() ? found->second : nullptr;
    };

    for (CDOMElement* element : kElements.Of(target)) {
        // An element that only the target has keeps its parent, and its list is rebuilt from the
        // filter below alone.
        std::vector<CDOMElement*> children;
        if (const auto original = originals.find(element->GetId()); original != originals.end()) {
            element->SetParent(counterpartOf(original->second->GetParent()));
            // The stored id has to agree with the pointer set just before, with -1 standing for no
            // parent.
            element->SetUnlinkedParentId(element->GetParent() ? element->GetParent()->GetId() : -1);
            std::ranges::transform(original->second->GetChildren(), std::back_inserter(children), counterpartOf);
            std::erase(children, nullptr);
        }
        // Children that the source knows are left out here, since the source decides which parent
        // they belong to. Keeping them as well would list a child twice, or under two parents.
        std::ranges::copy_if(element->GetChildren(), std::back_inserter(children),
                             [&](const CDOMElement* child) { return !originals.contains(child->GetId()); });
        element->SetChildren(std::move(children));
    }
}

// The parent is compared by address, which works because the target's elements are overwritten in
// place and not replaced.
std::pair<const CDOMElement*, int32_t> PlaceOf(const CDOMElement& element)
{
    return {element.GetParent(), element.GetPosition()};
}

// Walks from `start`, which is not considered itself, to the first live response at its level or
// above. For the levels 1, 2, 2, 1, going back from index 2 gives its sibling 1, going back from
// index 1 gives its parent 0, and going forward from index 2 gives 3. Going forward from index 3
// gives -1.
int NearestResponseNotDeeper(const CQuestion& question, int start, int step)
{
    const int level = question.GetModalite(start).GetIndent();
    for (int index = start + step; index >= 0 && index < question.GetNbreModalite(); index += step) {
        if (!question.GetModalite(index).IsDeleted() && question.GetModalite(index).GetIndent() <= level)
            return index;
    }
    return -1;
}

}  // namespace

bool CUpdateQuestionnaire::Update(const CQuestionnaire* source, CQuestionnaire* target)
{
    // Nothing is to be done for one and the same object, and the link preparation is then left as
    // it is.
    if (source == target)
        return true;
    // The order matters within a kind: RemoveModalities relies on RemoveQuestions for the
    // responses of missing questions, and AddDOMElements for its part expects the elements that
    // the source lacks to be flagged already.
    for (const auto step :
         {RemoveLanguages, AddLanguages, RemoveResources, AddResources, RemoveQuestionClasses, AddQuestionClasses,
          RemoveTags, AddTags, RemoveQuestions, RemoveModalities, AddQuestionsAndModalities, RemoveRoutings,
          AddRoutings, RemoveDOMElements, AddDOMElements, RemoveVersions, AddVersions})
        step(source, target);
    CopyPropertiesWithoutLoweringIds(*source, *target);
    // An overwritten question has lost its link source.
    target->SetIsEntryPrepared(false);
    return true;
}

void CUpdateQuestionnaire::RemoveLanguages(const CQuestionnaire* source, CQuestionnaire* target)
{
    const std::set<int32_t> present = LanguageIdsOf(*source);
    // From the end, so that a removal does not shift the languages still to be looked at.
    for (int index = target->GetLanguageCount() - 1; index >= 0; --index) {
        if (!present.contains(static_cast<int32_t>(target->GetLanguage(index).GetId())))
            target->RemoveLanguage(index);
    }
}

void CUpdateQuestionnaire::AddLanguages(const CQuestionnaire* source, CQuestionnaire* target)
{
    // A language that both sides have is left untouched. Each added id joins the set at once, so a
    // language that the source lists twice is added once.
    std::set<int32_t> present = LanguageIdsOf(*target);
    for (int index = 0; index < source->GetLanguageCount(); ++index) {
        const CLanguage& language = source->GetLanguage(index);
        if (present.insert(static_cast<int32_t>(language.GetId())).second)
            target->AddLanguage(std::make_unique<CLanguage>(language));
    }
}

void CUpdateQuestionnaire::RemoveResources(const CQuestionnaire* source, CQuestionnaire* target)
{
    kResources.FlagMissing(source, target);
}

void CUpdateQuestionnaire::AddResources(const CQuestionnaire* source, CQuestionnaire* target)
{
    kResources.AssignOrAdd(source, target, &CQuestionnaire::AddResource);
}

void CUpdateQuestionnaire::RemoveQuestionClasses(const CQuestionnaire* source, CQuestionnaire* target)
{
    kClasses.FlagMissing(source, target);
}

void CUpdateQuestionnaire::AddQuestionClasses(const CQuestionnaire* source, CQuestionnaire* target)
{
    kClasses.AssignOrAdd(source, target, &CQuestionnaire::AddQuestionClass);
}

void CUpdateQuestionnaire::RemoveTags(const CQuestionnaire* source, CQuestionnaire* target)
{
    kTags.FlagMissing(source, target);
}

void CUpdateQuestionnaire::AddTags(const CQuestionnaire* source, CQuestionnaire* target)
{
    kTags.AssignOrAdd(source, target, &CQuestionnaire::AddTag);
}

void CUpdateQuestionnaire::RemoveQuestions(const CQuestionnaire* source, CQuestionnaire* target)
{
    // The responses are flagged here because RemoveModalities passes over questions that the
    // source lacks.
    for (CQuestion* question : kQuestions.FlagMissing(source, target))
        ForEachResponse(*question, [](CModalite& response) { response.SetDeleted(true); });
}

void CUpdateQuestionnaire::RemoveModalities(const CQuestionnaire* source, CQuestionnaire* target)
{
    for (CQuestion* question : kQuestions.Of(target)) {
        const CQuestion* original = nullptr;
        if (!source->FindQuestionById(question->GetCodeQuestion(), original))
            continue;
        ForEachResponse(*question, [&](CModalite& response) {
            // Looked up within the same question only, so a response that has gone to another
            // question counts as missing here. The index serves the lookup and is not used.
            if (int index = 0; !original->FindModaliteById(response.GetCode(), index))
                response.SetDeleted(true);
        });
    }
}

void CUpdateQuestionnaire::AddQuestionsAndModalities(const CQuestionnaire* source, CQuestionnaire* target)
{
    auto present = kQuestions.ById(target);
    // List order puts parents and earlier siblings first, so the question that a new one is placed
    // behind has been handled before it.
    for (int index = 0; index < source->GetNbreQuestion(); ++index) {
        const CQuestion& original = source->GetQuestion(index);
        // An unknown id creates a null entry, which marks the question as one to insert. As this
        // is a reference, the inserted question is registered as well, and a repeated id would
        // update it instead of inserting it again.
        CQuestion*& question = present[original.GetCodeQuestion()];
        if (question) {
            // The responses are left out because AddModalities matches them one by one, which
            // keeps those that only the target has.
            question->CopyPropertiesNotModalities(original);
        } else if (const int position = GetQuestionInsertionPosition(*source, *target, index); position != -1) {
            target->InsertQuestion(position, std::make_unique<CQuestion>(original));
            question = target->GetAdrQuestion(position);
        }
        // Null only when no place was found; the question is then left out together with its
        // responses.
        if (question)
            AddModalities(original, *question);
    }
}

void CUpdateQuestionnaire::AddModalities(const CQuestion& source, CQuestion& target)
{
    // Front to back for the same reason as with questions: the response that a new one follows
    // must already be in the target.
    for (int index = 0; index < source.GetNbreModalite(); ++index) {
        const CModalite& original = source.GetModalite(index);
        if (CModalite* response = nullptr; target.FindAdrModaliteById(original.GetCode(), response)) {
            *response = original;
            // Set after the assignment, so that the response refers to the question that holds it,
            // whatever the assignment has copied.
            response->SetQuestion(&target);
        } else if (const int position = GetModalityInsertionPosition(source, target, index); position != -1) {
            target.InsertModalite(position, std::make_unique<CModalite>(original));
        }
    }
}

void CUpdateQuestionnaire::RemoveRoutings(const CQuestionnaire* source, CQuestionnaire* target)
{
    kRoutings.FlagMissing(source, target);
}

void CUpdateQuestionnaire::AddRoutings(const CQuestionnaire* source, CQuestionnaire* target)
{
    kRoutings.AssignOrAdd(source, target, &CQuestionnaire::AddFiltre);
}

void CUpdateQuestionnaire::RemoveDOMElements(const CQuestionnaire* source, CQuestionnaire* target)
{
    kElements.FlagMissing(source, target);
}

void CUpdateQuestionnaire::AddDOMElements(const CQuestionnaire* source, CQuestionnaire* target)
{
    // Has to be recorded before anything is assigned, since the old parent and position are gone
    // afterwards. An element without an entry here is a new one.
    std::unordered_map<const CDOMElement*, std::pair<const CDOMElement*, int32_t>> formerPlaces;
    for (const CDOMElement* element : kElements.Of(target))
        formerPlaces.emplace(element, PlaceOf(*element));

    kElements.AssignOrAdd(source, target, &CQuestionnaire::AddDOMElement);
    // Unlike that of every other object, an element's assignment leaves its deleted flag.
    const auto counterparts = kElements.ById(target);
    // The lookup in the target finds every id, because the assignment above has added the elements
    // that were missing.
    for (const auto& [id, original] : kElements.ById(source))
        counterparts.at(id)->SetDeleted(original->IsDeleted());
    FollowFamilyLinks(source, target);

    // Compared only after the family links are set, as the parent is half of an element's place.
    // New elements and those with another parent or position are flagged, deleted ones are not.
    for (CDOMElement* element : kElements.Of(target)) {
        const auto former = formerPlaces.find(element);
        if (!element->IsDeleted() && (former == formerPlaces.end() || former->second != PlaceOf(*element)))
            element->SetCurrentlyMoving(true);
    }
}

void CUpdateQuestionnaire::RemoveVersions(const CQuestionnaire* source, CQuestionnaire* target)
{
    kVersions.FlagMissing(source, target);
}

void CUpdateQuestionnaire::AddVersions(const CQuestionnaire* source, CQuestionnaire* target)
{
    kVersions.AssignOrAdd(source, target, &CQuestionnaire::AddVersion);
}

int CUpdateQuestionnaire::GetQuestionInsertionPosition(const CQuestionnaire& source, const CQuestionnaire& target,
                                                       int index)
{
    // For a source of A, its child A1, and B, and a target of A and A1, the new B has A as its
    // previous sibling. Nothing follows A's subtree in the target, so B goes to position 2, the
    // end. A first child has no previous sibling and goes directly behind its parent.
    const int sibling = source.GetPreviousSiblingQuestion(index);
    const int anchor = sibling != -1 ? sibling : source.GetParentQuestion(index);
    if (anchor == -1)
        return 0;
    int position = 0;
    // Without the anchor there is no sensible place, and -1 tells the caller to leave the question
    // out.
    if (!target.FindQuestionById(source.GetQuestion(anchor).GetCodeQuestion(), position))
        return -1;
    if (sibling == -1)
        return position + 1;
    // Asking for the next sibling or uncle steps over all descendants of the anchor, so the new
    // question does not split a subtree.
    const int next = target.GetNextSiblingOrNextUncleQuestion(position);
    return next != -1 ? next : target.GetNbreQuestion();
}

int CUpdateQuestionnaire::GetModalityInsertionPosition(const CQuestion& source, const CQuestion& target, int index)
{
    // With the codes 1, 2 and 3 on one level in the source and 1 and 3 in the target, code 2 has
    // code 1 as its anchor. That stands at 0 in the target, the next response not deeper is code 3
    // at 1, and code 2 is inserted at 1.
    const int anchor = GetPreviousSiblingOrParentModality(source, index);
    if (anchor == -1)
        return 0;
    int position = 0;
    if (!target.FindModaliteById(source.GetModalite(anchor).GetCode(), position))
        return -1;
    const int next = GetNextSiblingOrNextUncleModality(target, position);
    return next != -1 ? next : target.GetNbreModalite();
}

int CUpdateQuestionnaire::GetPreviousSiblingOrParentModality(const CQuestion& question, int index)
{
    // Going back, the nearest response that is not deeper is a sibling if it has the same level,
    // and otherwise lies above.
    return NearestResponseNotDeeper(question, index, -1);
}

int CUpdateQuestionnaire::GetNextSiblingOrNextUncleModality(const CQuestion& question, int index)
{
    return NearestResponseNotDeeper(question, index, 1);
}

int CUpdateQuestionnaire::GetPreviousRouting(const CQuestionnaire& questionnaire, int index)
{
    // The step comes before the test, so the routing at `index` itself is never the answer. The
    // result is -1 when no live routing stands before it.
    do {
        --index;
    } while (index >= 0 && questionnaire.GetFiltre(index).IsDeleted());
    return index;
}

}  // namespace velto
