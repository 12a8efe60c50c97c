// Copying the classic screens and the DOM pages of inserted questions, pointed at the target's ids and resources.

#include <algorithm>

#include "design-packages/qmc_control.h"
#include "design-packages/qmx_object.h"
#include "design-packages/qmx_page.h"
#include "foundation/static_tools.h"
#include "merge/merge_questionnaire.h"
#include "merge/screen_copies.h"
#include "model/media_resource.h"
#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "screens/dom_element.h"
#include "screens/ecran.h"
#include "screens/element.h"
#include "screens/generation_settings.h"
#include "screens/screen_group.h"

namespace velto {

// ---- Shared with the screen update of an import ----

int screen_copies::MappedResource(int sourceIndex, const CMergeQuestionnaire::ResourceMap& resources)
{
    // The map leads from a resource's index in the source to its index in the target. The result
    // -1 covers two cases that callers treat alike: there was no resource, or it was not taken.
    // With a map of 3 to 8, 3 gives 8 and 4 gives -1.
    if (sourceIndex == -1)
        return -1;
    const auto mapped = resources.find(sourceIndex);
    return mapped == resources.end() ? -1 : mapped->second;
}

// Works for classic screens and DOM elements alike. The questionnaire must be the one that the
// screen belongs to, and the ids must be ids of its questions, not positions. An empty set is
// answered without collecting what the screen shows.
bool screen_copies::ShowsAny(const CEcranVirtual& screen, const CQuestionnaire& questionnaire,
                             const CMergeQuestionnaire::IdSet& ids)
{
    if (ids.empty())
        return false;
    std::set<int32_t> shown;
    screen.GetUsedQuestionIDs(shown, questionnaire);
    return std::ranges::any_of(shown, [&](int32_t id) { return ids.contains(id); });
}

// Marks elements as deleted instead of taking them out, so the indexes of the others hold. If a
// screen shows questions 4 and 5, taking off 4 leaves it in use, and taking off both deletes it.
void screen_copies::TakeQuestionsOff(CEcran& screen, const CMergeQuestionnaire::IdSet& questionIds,
                                     const CQuestionnaire& questionnaire)
{
    bool lostElement = false;
    for (const auto& element : screen.GetElements()) {
        if (!element->EstSupprime() && questionIds.contains(element->GetCodeQuestion())) {
            element->SetSupprime(true);
            lostElement = true;
        }
    }
    // A screen that lost nothing here is left alone, even if it shows no question at all;
    // otherwise pure text screens would be deleted.
    if (!lostElement)
        return;
    // Asked again after the marking, because the answer has to reflect what is left.
    std::set<int32_t> stillShown;
    screen.GetUsedQuestionIDs(stillShown, questionnaire);
    if (stillShown.empty())
        screen.SetDeleted(true);
}

// Takes ownership of the screen and gives its index in the target. Elements with an id below 1 get
// fresh ids above the target's highest: with a highest id of 40, two such elements become 41 and
// 42. An element that already has an id keeps it, so a copy from another survey must have its ids
// reset first.
int screen_copies::AddScreen(CQuestionnaire& target, std::unique_ptr<CEcran> screen)
{
    int32_t highest = target.GetCodeElementMax();
    for (int index = 0; index < screen->GetNbreElement(); ++index) {
        CElement& element = *screen->GetAdrElement(index);
        if (element.GetCodeElement() < 1)
            element.SetCodeElement(++highest);
    }
    // Stored before the next screen is added, which would otherwise hand out the same ids again.
    target.SetCodeElementMax(highest);
    return target.AddEcran(std::move(screen));
}

// Brings over the settings and the name of the group but none of its screens; callers add those
// themselves. Gives the index of the new group.
int screen_copies::CopyGroup(CQuestionnaire& target, const CScreenGroup& sourceGroup)
{
    auto settings = std::make_unique<CGenerationSettings>();
    settings->CopySettings(sourceGroup.GetSettings());
    settings->SetTemplateName(sourceGroup.GetName());
    return target.AddScreenGroupFromSettings(std::move(settings), true);
}

// Prefers a group of the same name. Without one, a target that has no groups receives a copy of
// the source group, and a target that has some offers its first. The result is -1 when there is no
// group and no source group to copy, so a caller that passes null must be ready for it.
int screen_copies::GroupFor(CQuestionnaire& target, const CString& name, const CScreenGroup* sourceGroup)
{
    if (int index = 0; target.FindScreenGroupByName(name, index))
        return index;
    if (target.GetScreenGroupCount() == 0 && sourceGroup)
        return CopyGroup(target, *sourceGroup);
    return target.GetScreenGroupCount() == 0 ? -1 : 0;
}

int screen_copies::GroupFor(CQuestionnaire& target, const CScreenGroup& sourceGroup)
{
    return GroupFor(target, sourceGroup.GetName(), &sourceGroup);
}

namespace {

/// The target question that a source question became, or null.
const CQuestion* Counterpart(int32_t sourceId, const CQuestionnaire& target, const CQuestionnaire& source,
                             const CMergeQuestionnaire::QuestionMapping& mapping, bool& known)
{
    // The mapping is read by the question's position in the source and gives its position in the
    // target, negative for a question that was not taken. A null result has two meanings that
    // `known` separates: false means that the source has no such question, true that it has one
    // which did not come along. A mapping of {4, -1} sends the first question to position 4 and
    // gives null with `known` true for the second.
    int index = 0;
    known = source.FindQuestionById(sourceId, index);
    if (!known || index >= CountOf(mapping) || mapping[index] < 0)
        return nullptr;
    return &target.GetQuestion(mapping[index]);
}

/// The response at the same place among the response ids of the target question; 0 when it has none there.
int32_t ResponseAtSamePlace(int32_t responseId, const CQuestion& sourceQuestion, const CQuestion& targetQuestion)
{
    CDWordArray sourceIds;
    CDWordArray targetIds;
    sourceQuestion.DonnerCodeModalites(sourceIds, true);
    targetQuestion.DonnerCodeModalites(targetIds, true);
    // The place is what links the two questions, since their response ids may differ. With source
    // ids 1, 2, 5 and target ids 11, 12, 15, response 5 stands at place 2 and becomes 15. Were the
    // target to end at 12, the result would be 0.
    const int position = IndexOf(sourceIds, static_cast<uint32_t>(responseId));
    return position >= 0 && position < CountOf(targetIds) ? static_cast<int32_t>(targetIds[position]) : 0;
}

}  // namespace

// ---- Classic screens ----

void CMergeQuestionnaire::ResetIDs(CEcran* screen)
{
    // An element id of 0 makes AddScreen give it a new one, so the copy cannot bring ids that the
    // target already uses.
    screen->SetCodeEcran(0);
    for (int index = 0; index < screen->GetNbreElement(); ++index)
        screen->GetAdrElement(index)->SetCodeElement(0);
}

// Turns a copy that still speaks of the source's questions, responses and resources into one that
// speaks of the target's. The questions and resources must have been inserted before, as the
// mappings point at them. It must run once for each copy: a second run would take target ids for
// source ids and translate them again.
void CMergeQuestionnaire::UpdateScreenResource(CEcran* screen, const CQuestionnaire& target,
                                               const CQuestionnaire& source, const QuestionMapping& mapping,
                                               const ResourceMap& resources)
{
    screen->SetCodeEcran(0);
    // A resource that was not taken leaves the screen with -1, that is, with none.
    if (screen->GetResource() != -1)
        screen->SetResource(screen_copies::MappedResource(screen->GetResource(), resources));
    if (screen->GetToolboxResource() != -1)
        screen->SetToolboxResource(screen_copies::MappedResource(screen->GetToolboxResource(), resources));

    for (int index = 0; index < screen->GetNbreElement(); ++index) {
        CElement& element = *screen->GetAdrElement(index);
        element.SetCodeElement(0);
        if (element.GetCodeQuestion() > 0) {
            bool known = false;
            const CQuestion* counterpart = Counterpart(element.GetCodeQuestion(), target, source, mapping, known);
            // The element itself stays, cut off from question and response. That happens both for
            // a question that was not taken and for one that the source does not have.
            if (!counterpart) {
                element.SetCodeQuestion(0);
                element.SetCodeModalite(0);
            } else {
                const CQuestion* own = nullptr;
                source.FindQuestionById(element.GetCodeQuestion(), own);
                // The response is translated while the element still has the source's question id,
                // which the lookup above relies on; the question id changes last. A response
                // without a partner becomes 0.
                if (element.GetCodeModalite() > 0)
                    element.SetCodeModalite(ResponseAtSamePlace(element.GetCodeModalite(), *own, *counterpart));
                element.SetCodeQuestion(counterpart->GetCodeQuestion());
            }
        }
        if (element.GetResource() == -1)
            continue;
        element.SetResource(screen_copies::MappedResource(element.GetResource(), resources));
        // Tested a second time because the translation itself can give -1, which must not be used
        // as an index.
        if (element.GetResource() == -1)
            continue;
        // From here on the index is one of the target's, so the resource is fetched there.
        const std::shared_ptr<CMediaResource> resource = target.GetAdrResource(element.GetResource());
        if (resource->GetType() != ResourceType::Control || !resource->GetAdrControl())
            continue;
        PropertyMap properties;
        // The element keeps its control's settings as one string, which has to be split by the
        // control's definitions before single values can be translated.
        resource->GetAdrControl()->PropertiesToMap(element.GetMMInControl(), properties);
        // Written back only when a value was handled, so the string of a control without question
        // or file properties keeps its exact form.
        if (UpdateQMXQuestionAndFileProperties(resource->GetAdrControl(), properties, target, source, mapping,
                                               resources))
            element.SetMMInControl(CQmcControl::PropertiesToString(properties));
    }
}

// The package's definitions tell which properties hold a question id or a resource id as text; the
// values of other types are not touched. The result is true as soon as one value was translated or
// emptied, even if the new text equals the old.
bool CMergeQuestionnaire::UpdateQMXQuestionAndFileProperties(const CQmxObject* package, PropertyMap& properties,
                                                             const CQuestionnaire& target, const CQuestionnaire& source,
                                                             const QuestionMapping& mapping,
                                                             const ResourceMap& resources)
{
    using PropertyType = CQmxObject::cptPropertyType;
    bool changed = false;
    for (const CQmxObject::CQmxProperty& definition : package->GetProperties()) {
        const PropertyType type = definition.GetType();
        if (type != PropertyType::Question && type != PropertyType::File)
            continue;
        CString& value = properties[definition.GetID()];
        if (value.IsEmpty())
            continue;
        const int32_t id = CStaticTools::ToLong(value);
        if (type == PropertyType::Question) {
            bool known = false;
            const CQuestion* counterpart = Counterpart(id, target, source, mapping, known);
            // An id that the source does not know is left as it stands, while a known question
            // that was not taken empties the value.
            if (!known)
                continue;
            value = counterpart ? Formatted(u"%ld", counterpart->GetCodeQuestion()) : CString();
        } else {
            int index = 0;
            // Two steps are needed because properties name resources by id and the map works by
            // index. If id 12 stands at index 3 and the map sends 3 to 8, the value becomes the id
            // of the target's resource 8. Unlike with questions, an id that the source does not
            // know empties the value too.
            const int mapped =
                source.FindResourceById(id, index) ? screen_copies::MappedResource(index, resources) : -1;
            value = mapped == -1 ? CString() : Formatted(u"%ld", target.GetResource(mapped).GetId());
        }
        changed = true;
    }
    return changed;
}

// Copies the screens that are neither deleted nor show a skipped question, and tells whether there
// was at least one. AddScreens uses that answer to decide whether it must look for another group.
bool CMergeQuestionnaire::CopyWholeScreenGroup(CQuestionnaire& target, CScreenGroup* targetGroup,
                                               const CQuestionnaire& source, const CScreenGroup& sourceGroup,
                                               int targetGroupIndex, const QuestionMapping& mapping,
                                               const ResourceMap& resources, const IdSet& skipped)
{
    bool copied = false;
    for (size_t position = 0; position < sourceGroup.GetScreensCount(); ++position) {
        // The group lists its screens by their index in the survey, so a position in the group has
        // to be translated first.
        const CEcran& screen = source.GetEcran(sourceGroup.GetScreenIndex(position));
        if (screen.IsDeleted() || screen_copies::ShowsAny(screen, source, skipped))
            continue;
        // The screen's own flag tells: a default caption falls back to the custom text when the screen shows a
        // question that the source lacks, and then the two compare equal.
        const bool defaultCaption = screen.IsUseDefaultCaption();
        auto copy = std::make_unique<CEcran>(screen);
        ResetIDs(copy.get());
        UpdateScreenResource(copy.get(), target, source, mapping, resources);
        // The default caption is worked out from the target, which makes sense only after the
        // elements point at the target's questions.
        if (defaultCaption)
            copy->SetCaption(copy->GetDefaultCaption(target), false);
        // The link between screen and group is kept on both sides: the screen has the group's
        // index and the group has the screen's. Setting just one would leave them in disagreement.
        copy->SetGroup(targetGroupIndex);
        targetGroup->AddScreen(screen_copies::AddScreen(target, std::move(copy)));
        copied = true;
    }
    return copied;
}

// The source's version picks the way: below 500 nothing is copied, from 500 to 599 classic screens
// go into groups, and from 600 on the DOM pages are copied and groups play no part.
void CMergeQuestionnaire::AddScreens(CQuestionnaire& target, const CQuestionnaire& source,
                                     const QuestionMapping& mapping, const ResourceMap& resources, const IdSet& skipped,
                                     bool createGroups)
{
    if (source.GetVersion() < 500)
        return;
    if (source.GetVersion() >= 600) {
        AddDOMScreens(target, source, mapping, resources, skipped);
        return;
    }
    // Settled before the loop, because the first group copied makes the count positive. In a
    // target without groups, a source with three of them thus gets all three created, not just the
    // first.
    createGroups = createGroups || target.GetScreenGroupCount() == 0;
    bool copied = false;
    for (int index = 0; index < source.GetScreenGroupCount(); ++index) {
        const CScreenGroup& sourceGroup = source.GetScreenGroup(index);
        int targetIndex = 0;
        if (!target.FindScreenGroupByName(sourceGroup.GetName(), targetIndex)) {
            if (!createGroups)
                continue;
            targetIndex = screen_copies::CopyGroup(target, sourceGroup);
        }
        // The call stands on the left of the || so that it runs for each group. With `copied`
        // first, the groups after the first success would be passed over.
        copied = CopyWholeScreenGroup(target, target.GetAdrScreenGroup(targetIndex), source, sourceGroup, targetIndex,
                                      mapping, resources, skipped) ||
                 copied;
    }
    if (copied || source.GetScreenGroupCount() == 0)
        return;

    // No group matched: everything goes into the target group that stands where the source's largest one does.
    int largest = 0;
    for (int index = 1; index < source.GetScreenGroupCount(); ++index) {
        // Among groups of equal size the first wins: sizes 3, 7 and 7 give index 1.
        if (source.GetScreenGroup(index).GetScreensCount() > source.GetScreenGroup(largest).GetScreensCount())
            largest = index;
    }
    int targetIndex = largest;
    // The source can have more groups than the target, so the index may point past the target's
    // last group.
    if (targetIndex >= target.GetScreenGroupCount())
        targetIndex = screen_copies::GroupFor(target, CString(), &source.GetScreenGroup(largest));
    for (int index = 0; index < source.GetScreenGroupCount(); ++index) {
        if (CopyWholeScreenGroup(target, target.GetAdrScreenGroup(targetIndex), source, source.GetScreenGroup(index),
                                 targetIndex, mapping, resources, skipped))
            break;
    }
}

// ---- DOM pages ----

namespace {

/// A control or page template of a copied element, pointed at the target's resource. Gives the target resource, or
/// null when the element has none or it was not taken.
std::shared_ptr<CMediaResource> TranslatePackage(int32_t& id, bool& inPortal, bool control,
                                                 const CQuestionnaire& target, const CQuestionnaire& source,
                                                 const CMergeQuestionnaire::ResourceMap& resources)
{
    // Changes id and flag in place, and the caller writes both into the copy, so they must agree
    // on return. An id that is not positive stands for no package and is left as it is.
    if (id <= 0)
        return nullptr;
    int index = -1;
    // Portal ids of controls and of page templates are looked up separately, which is why the
    // caller has to say which kind it wants.
    const bool found = !inPortal ? source.FindResourceById(id, index)
                       : control ? source.FindResourceControlByPortalId(id, index)
                                 : source.FindResourcePageTemplateByPortalId(id, index);
    const int mapped = found ? screen_copies::MappedResource(index, resources) : -1;
    if (mapped == -1) {
        id = -1;
        return nullptr;
    }
    std::shared_ptr<CMediaResource> resource = target.GetAdrResource(mapped);
    id = resource->GetId();
    if (inPortal) {
        // A portal reference stays one only if the target's resource has a portal id. Otherwise
        // the resource's own id is used and the flag is cleared: for a resource with id 9 and
        // portal id 0, the result is 9 with the flag false.
        if (resource->GetPortalId() >= 1)
            id = resource->GetPortalId();
        else
            inPortal = false;
    }
    return resource;
}

}  // namespace

// Copies one element and, by recursion, the children below it, and gives the copy, which the
// target owns. Ids of questions, controls, templates and their properties are translated on the
// way, so questions and resources must already be in the target.
CDOMElement* CMergeQuestionnaire::ImportDOMScreen(const CDOMElement& element, CQuestionnaire& target,
                                                  const CQuestionnaire& source, const QuestionMapping& mapping,
                                                  const ResourceMap& resources, const IdSet& skipped)
{
    auto copy = std::make_unique<CDOMElement>();
    copy->CopyProperties(element);
    copy->SetId(0);
    if (element.GetQuestionId() > 0) {
        bool known = false;
        const CQuestion* counterpart = Counterpart(element.GetQuestionId(), target, source, mapping, known);
        // An id that the source does not know stays as copied; a known question that was not taken
        // becomes -1. Classic screens differ here, where both cases end as 0.
        if (known)
            copy->SetQuestionId(counterpart ? counterpart->GetCodeQuestion() : -1);
    }

    int32_t controlId = element.GetControlId();
    bool controlInPortal = element.IsControlInPortal();
    if (controlId > 0) {
        const auto resource = TranslatePackage(controlId, controlInPortal, true, target, source, resources);
        // Stored even when no resource was found, since id and flag then say that the control is
        // gone.
        copy->SetControlId(controlId);
        copy->SetControlInPortal(controlInPortal);
        if (resource && resource->GetAdrControl()) {
            PropertyMap properties = copy->GetExtensionProperties();
            UpdateQMXQuestionAndFileProperties(resource->GetAdrControl(), properties, target, source, mapping,
                                               resources);
            copy->SetExtensionProperties(properties);
        }
    }
    int32_t pageId = element.GetPageTemplateId();
    bool pageInPortal = element.IsPageInPortal();
    if (pageId > 0) {
        const auto resource = TranslatePackage(pageId, pageInPortal, false, target, source, resources);
        copy->SetPageTemplateId(pageId);
        copy->SetPageInPortal(pageInPortal);
        if (resource && resource->GetPage()) {
            // Read from the copy and not from the source element, so that what the control's part
            // has just translated is kept.
            PropertyMap properties = copy->GetExtensionProperties();
            UpdateQMXQuestionAndFileProperties(resource->GetPage(), properties, target, source, mapping, resources);
            copy->SetExtensionProperties(properties);
        }
    }

    // Appended before its children are made, because they are attached to the element that the
    // target now holds. The pointer stays in use throughout the recursion below.
    CDOMElement* added = target.GetAdrDOMElement(target.AppendDOMElement(std::move(copy)));
    for (const CDOMElement* child : element.GetChildren()) {
        // A copy does not carry the deleted flag, so a deleted child would come back to life. The page of a reference
        // stays with the question that it stands for, which has its own.
        if (child->IsDeleted() || screen_copies::ShowsAny(*child, source, skipped))
            continue;
        added->RawAdoptChild(-1, ImportDOMScreen(*child, target, source, mapping, resources, skipped));
    }
    return added;
}

// Works in two passes. Merging pages are made up of pages of questions, which they look up in the
// target, so the ordinary pages have to be there first.
void CMergeQuestionnaire::AddDOMScreens(CQuestionnaire& target, const CQuestionnaire& source,
                                        const QuestionMapping& mapping, const ResourceMap& resources,
                                        const IdSet& skipped)
{
    using Type = CDOMElement::Type;
    for (int index = 0; index < source.GetDOMElementCount(); ++index) {
        const CDOMElement& element = source.GetDOMElement(index);
        // Only whole pages start a copy; the elements inside them come along through the
        // recursion. A page that shows a skipped question is left out entirely.
        if (element.GetType() == Type::Page && !element.IsDeleted() &&
            !screen_copies::ShowsAny(element, source, skipped))
            ImportDOMScreen(element, target, source, mapping, resources, skipped);
    }
    for (int index = 0; index < source.GetDOMElementCount(); ++index) {
        const CDOMElement& element = source.GetDOMElement(index);
        if (element.GetType() != Type::MergingPage || element.IsDeleted() ||
            screen_copies::ShowsAny(element, source, skipped))
            continue;
        auto copy = std::make_unique<CDOMElement>();
        copy->CopyProperties(element);
        CDOMElement* merging = target.GetAdrDOMElement(target.AppendDOMElement(std::move(copy)));
        // The children are not copied a second time. Each one leads through its question to the
        // page that stands for that question in the target, and that page is attached instead.
        for (const CDOMElement* child : element.GetChildren()) {
            bool known = false;
            const CQuestion* counterpart = Counterpart(child->GetQuestionId(), target, source, mapping, known);
            CDOMElement* page = nullptr;
            // A child is passed over when its question was not taken or has no page in the target.
            if (!counterpart || !target.FindDOMElementPageByQuestionId(counterpart->GetCodeQuestion(), page))
                continue;
            merging->RawAdoptChild(-1, page);
            CQuestion* question = nullptr;
            target.FindQuestionById(counterpart->GetCodeQuestion(), question);
            // The question records the merging page as well, so both directions of the link have
            // to be set together. The id is read from the element after it was appended to the
            // target.
            question->SetMergingPageElementId(merging->GetId());
        }
    }
}

}  // namespace velto
