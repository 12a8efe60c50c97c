// The screens and pages of a chapter after an import: unchanged ones stay with their ids, changed and new ones are
// copied from the module, and those that no longer show anything of it are marked deleted. A screen or page that
// also shows questions outside the chapter loses only the chapter's share, and keeps theirs.

#include <algorithm>
#include <deque>
#include <map>

#include "design-packages/qmc_control.h"
#include "merge/merge_questionnaire.h"
#include "merge/screen_copies.h"
#include "model/media_resource.h"
#include "model/question.h"
#include "platform/markup.h"
#include "questionnaire/questionnaire.h"
#include "screens/dom_element.h"
#include "screens/ecran.h"
#include "screens/element.h"
#include "screens/screen_group.h"

namespace velto {
namespace {

using IdSet = CMergeQuestionnaire::IdSet;

/// Tells the screens or pages of the target that the import may replace.
class ChapterQuestions {
public:
    // The chapter is read from the base, at positions chapter to chapter + descendants. The target
    // must already have its questions updated, since a base question whose id it lacks counts as
    // removed. A question that the module lacks but the target still has is in neither set.
    ChapterQuestions(const CQuestionnaire& base, const CQuestionnaire& target, const CQuestionnaire& module,
                     int chapter, int descendants)
    {
        for (int index = chapter; index <= chapter + descendants && index < base.GetNbreQuestion(); ++index) {
            const CQuestion& question = base.GetQuestion(index);
            int found = 0;
            if (module.FindQuestionByShortcut(question.GetShortcut(), found, false))
                m_kept.insert(question.GetCodeQuestion());
            if (!target.FindQuestionById(question.GetCodeQuestion(), found))
                m_gone.insert(question.GetCodeQuestion());
        }
    }

    /// It shows a question of the chapter that the module still has, or shows only questions that the import removed.
    bool IsCandidate(const CEcranVirtual& screen, const CQuestionnaire& target) const
    {
        const std::set<int32_t> shown = Shown(screen, target);
        if (std::ranges::any_of(shown, [&](int32_t id) { return m_kept.contains(id); }))
            return true;
        // The test for an empty set is needed because all_of is true of one: without it, a screen
        // that shows no question would count as a candidate.
        return !shown.empty() && std::ranges::all_of(shown, [&](int32_t id) { return m_gone.contains(id); });
    }

    /// Whether the import decides where the question is shown: it is one of the chapter that the module still has or
    /// that the import removed. A question outside the chapter, or one of it that was kept though the module lacks
    /// it, keeps its place on a screen or page that the import replaces.
    bool IsImported(int32_t id) const { return m_kept.contains(id) || m_gone.contains(id); }

    bool ShowsOthers(const CEcranVirtual& screen, const CQuestionnaire& target) const
    {
        // One question that the import does not place is enough, and then the screen may not be
        // deleted as a whole.
        return std::ranges::any_of(Shown(screen, target), [&](int32_t id) { return !IsImported(id); });
    }

    static std::set<int32_t> Shown(const CEcranVirtual& screen, const CQuestionnaire& questionnaire)
    {
        std::set<int32_t> shown;
        screen.GetUsedQuestionIDs(shown, questionnaire);
        // 0 and -1 name no question. Left in, they would keep a screen of removed questions from
        // being a candidate and would make ShowsOthers true.
        shown.erase(0);
        shown.erase(-1);
        return shown;
    }

private:
    // Ids, as the base has them, of chapter questions whose shortcut the module has.
    IdSet m_kept;
    // Ids of chapter questions that are no longer in the target.
    IdSet m_gone;
};

// The text is compared as a whole to tell whether two screens are the same.
CString ExportText(const CEcran& screen, const CQuestionnaire& questionnaire)
{
    CMarkup xml;
    screen.Export(xml, questionnaire);
    return xml.GetDoc();
}

}  // namespace

// ---- Classic screens ----

void CMergeQuestionnaire::UpdateScreensV5(const CQuestionnaire& base, CQuestionnaire* target,
                                          const CQuestionnaire& module, int chapter, int descendants,
                                          const IdSet& skipped, int moduleRoot, int moduleDescendants,
                                          const IdMap& responses, const ResourceMap& resources, CObArray& actions)
{
    module.FindResourcesNewIndex();
    base.FindResourcesNewIndex();

    const ChapterQuestions chapterQuestions(base, *target, module, chapter, descendants);
    // Collected before any copy is added, so that the screens appended below are not taken for old
    // ones and deleted at the end.
    std::vector<int> candidates;
    // Candidates not yet claimed by a module screen, by screen id. Several may share one id, hence
    // the multimap.
    std::multimap<int32_t, int> candidatesById;
    for (int index = 0; index < target->GetNbreEcran(); ++index) {
        const CEcran& screen = target->GetEcran(index);
        if (!screen.IsDeleted() && chapterQuestions.IsCandidate(screen, *target)) {
            candidates.push_back(index);
            candidatesById.emplace(screen.GetCodeEcran(), index);
        }
    }
    // Target indexes that the last loop must leave alone.
    std::set<int> unchanged;
    // Exported texts by target index, so that a candidate is exported once however many module
    // screens it is compared with. They stay valid because candidates are not changed until the
    // last loop.
    std::map<int, CString> exports;
    // Made when a screen of the module first needs it.
    std::map<std::set<int32_t>, std::deque<int>> candidatesByQuestions;

    // Questions are found by shortcut: a reference stands for the target question that it names.
    QuestionMapping byShortcut(static_cast<size_t>(module.GetNbreQuestion()), -1);
    IdSet moduleChapter;
    for (int index = 0; index < module.GetNbreQuestion(); ++index) {
        CString shortcut = module.GetQuestion(index).GetShortcut();
        IsShortcutForExistingQuestion(shortcut, shortcut);
        if (int found = 0; target->FindQuestionByShortcut(shortcut, found, false))
            byShortcut[static_cast<size_t>(index)] = found;
        // Both ends belong to the range: root 5 with 3 descendants covers 5 to 8.
        if (index >= moduleRoot && index <= moduleRoot + moduleDescendants)
            moduleChapter.insert(module.GetQuestion(index).GetCodeQuestion());
    }

    // Runs in parallel with indexes: each entry is the earlier state of the screen whose target
    // index stands at the same position. Every addition to one needs an addition to the other.
    Owned<CEcran> previous;
    CDWordArray indexes;
    for (int index = 0; index < module.GetNbreEcran(); ++index) {
        const CEcran& screen = module.GetEcran(index);
        if (screen.IsDeleted() || !screen_copies::ShowsAny(screen, module, moduleChapter))
            continue;
        if (screen_copies::ShowsAny(screen, module, skipped)) {
            // Not copied, since it shows a question outside the chapter. The target screen that shows the same
            // questions is the one it was made from, and stays as it is: the chapter's share of it is the module's
            // only view of those questions.
            std::set<int32_t> named;
            for (const int32_t id : ChapterQuestions::Shown(screen, module)) {
                int moduleIndex = 0;
                const int mapped =
                    module.FindQuestionById(id, moduleIndex) ? byShortcut[static_cast<size_t>(moduleIndex)] : -1;
                // 0 is not in any candidate's set, since Shown removes it. A screen with a
                // question that the target lacks therefore matches none.
                named.insert(mapped < 0 ? 0 : target->GetQuestion(mapped).GetCodeQuestion());
            }
            // The candidates are keyed by the questions they show, in target order within one key.
            if (candidatesByQuestions.empty()) {
                for (const int candidate : candidates)
                    candidatesByQuestions[ChapterQuestions::Shown(target->GetEcran(candidate), *target)].push_back(
                        candidate);
            }
            std::deque<int>& same = candidatesByQuestions[named];
            // The comparison by export may have claimed some of these since the table was built.
            while (!same.empty() && unchanged.contains(same.front()))
                same.pop_front();
            if (same.empty())
                continue;
            unchanged.insert(same.front());
            // The claimed screen must leave the other table too, or a later module screen with the
            // same id could claim it again. Its index is searched for, as others may have that id.
            auto [match, end] = candidatesById.equal_range(target->GetEcran(same.front()).GetCodeEcran());
            while (match != end && match->second != same.front())
                ++match;
            if (match != end)
                candidatesById.erase(match);
            same.pop_front();
            continue;
        }
        // The export names questions by id, so it proves a screen unchanged only where the ids name the same
        // questions in both.
        const auto keepsIds = [&] {
            // Ids that the module does not know pass, since they name no question of it. For a
            // known one, module question 12 must be target question 12; if its counterpart has id
            // 40, equal texts would mean different questions, and the screen is copied.
            std::set<int32_t> shown;
            screen.GetUsedQuestionIDs(shown, module);
            return std::ranges::all_of(shown, [&](int32_t id) {
                int moduleIndex = 0;
                if (!module.FindQuestionById(id, moduleIndex))
                    return true;
                const int mapped = byShortcut[static_cast<size_t>(moduleIndex)];
                return mapped >= 0 && target->GetQuestion(mapped).GetCodeQuestion() == id;
            });
        };
        // A screen without an id of at least 1 cannot be traced to a candidate and is copied.
        if (screen.GetCodeEcran() >= 1 && keepsIds()) {
            const CString exported = ExportText(screen, module);
            auto [match, end] = candidatesById.equal_range(screen.GetCodeEcran());
            for (; match != end; ++match) {
                auto cached = exports.find(match->second);
                if (cached == exports.end())
                    cached = exports.emplace(match->second, ExportText(target->GetEcran(match->second), base)).first;
                if (cached->second == exported)
                    break;
            }
            // The match is taken out of the table, so two equal module screens need two equal
            // target screens; otherwise the second is copied.
            if (match != end) {
                unchanged.insert(match->second);
                candidatesById.erase(match);
                continue;
            }
        }

        auto copy = std::make_unique<CEcran>(screen);
        copy->SetCodeEcran(0);
        const CScreenGroup* sourceGroup = screen.GetGroup() >= 0 && screen.GetGroup() < module.GetScreenGroupCount()
                                              ? &module.GetScreenGroup(screen.GetGroup())
                                              : nullptr;
        // A screen without a valid group goes to the target's first group, or to none when the
        // target has no groups.
        const int group =
            sourceGroup ? screen_copies::GroupFor(*target, *sourceGroup) : (target->GetScreenGroupCount() ? 0 : -1);
        // Goes from last to first, as each removal shifts the elements behind it.
        for (int element = copy->GetNbreElement() - 1; element >= 0; --element) {
            if (copy->GetElement(element).EstSupprime())
                copy->RemoveElement(element);
        }
        // -1 means no resource and is not looked up. A resource that was not taken also ends up as
        // -1.
        if (copy->GetResource() != -1)
            copy->SetResource(screen_copies::MappedResource(copy->GetResource(), resources));
        if (copy->GetToolboxResource() != -1)
            copy->SetToolboxResource(screen_copies::MappedResource(copy->GetToolboxResource(), resources));
        for (int position = 0; position < copy->GetNbreElement(); ++position) {
            CElement& element = *copy->GetAdrElement(position);
            // Without an id, the element is numbered by AddScreen and does not keep one from the
            // module.
            element.SetCodeElement(0);
            if (element.GetCodeQuestion() > 0) {
                int moduleIndex = 0;
                const int mapped = module.FindQuestionById(element.GetCodeQuestion(), moduleIndex)
                                       ? byShortcut[static_cast<size_t>(moduleIndex)]
                                       : -1;
                if (mapped < 0) {
                    // The response goes together with its question, as it would mean nothing
                    // without it.
                    element.SetCodeQuestion(0);
                    element.SetCodeModalite(0);
                } else {
                    element.SetCodeQuestion(target->GetQuestion(mapped).GetCodeQuestion());
                    if (element.GetCodeModalite() > 0) {
                        const auto response = responses.find(element.GetCodeModalite());
                        // A response that was not mapped is cleared, while the element keeps its
                        // question.
                        element.SetCodeModalite(response == responses.end() ? 0 : response->second);
                    }
                }
            }
            if (element.GetResource() == -1)
                continue;
            element.SetResource(screen_copies::MappedResource(element.GetResource(), resources));
            // Either the element had no resource or its resource was not taken; there are then no
            // control properties to translate.
            if (element.GetResource() == -1)
                continue;
            // The element's resource index is already the target's here, so it is looked up in the
            // target.
            const std::shared_ptr<CMediaResource> resource = target->GetAdrResource(element.GetResource());
            if (resource->GetType() != ResourceType::Control || !resource->GetAdrControl())
                continue;
            PropertyMap properties;
            resource->GetAdrControl()->PropertiesToMap(element.GetMMInControl(), properties);
            // Control properties can name questions and resources of the module. They are written
            // back only when the call reports a change.
            if (UpdateQMXQuestionAndFileProperties(resource->GetAdrControl(), properties, *target, module, byShortcut,
                                                   resources))
                element.SetMMInControl(CQmcControl::PropertiesToString(properties));
        }
        copy->SetGroup(group);
        const int added = screen_copies::AddScreen(*target, std::move(copy));
        // The group lists screens by target index, which is known only once the screen has been
        // added.
        if (group >= 0)
            target->GetAdrScreenGroup(group)->AddScreen(added);
        // The earlier state of an added screen is a deleted one. The placeholder stands for it, so
        // that previous and indexes stay in step.
        auto placeholder = std::make_unique<CEcran>();
        placeholder->SetDeleted(true);
        previous.push_back(std::move(placeholder));
        indexes.push_back(static_cast<uint32_t>(added));
    }

    for (const int index : candidates) {
        if (unchanged.contains(index))
            continue;
        CEcran& screen = *target->GetAdrEcran(index);
        // All that the screen shows is the import's to place, so the whole screen goes. Its state
        // is copied before it is marked.
        if (!chapterQuestions.ShowsOthers(screen, *target)) {
            previous.push_back(std::make_unique<CEcran>(screen));
            indexes.push_back(static_cast<uint32_t>(index));
            screen.SetDeleted(true);
            continue;
        }
        // The screen also shows questions that the import does not place: only the chapter's elements go.
        std::vector<CElement*> chapterElements;
        for (const auto& element : screen.GetElements()) {
            // Elements without a question are not the chapter's and stay.
            if (!element->EstSupprime() && chapterQuestions.IsImported(element->GetCodeQuestion()))
                chapterElements.push_back(element.get());
        }
        if (chapterElements.empty())
            continue;
        // Saved before the elements are marked, so that the saved state still has them.
        previous.push_back(std::make_unique<CEcran>(screen));
        indexes.push_back(static_cast<uint32_t>(index));
        for (CElement* element : chapterElements)
            element->SetSupprime(true);
    }
    HandleScreensActionDone(actions, previous, indexes);
}

// ---- DOM pages ----

bool CMergeQuestionnaire::CompareResources(int sourceIndex, int targetIndex, const ResourceMap& resources)
{
    // -1 equals only -1. Other indexes belong to different questionnaires and are compared through
    // the map: with 3 mapped to 8, source 3 equals target 8 but not target 3.
    if (sourceIndex == -1)
        return targetIndex == -1;
    if (targetIndex == -1)
        return false;
    const auto mapped = resources.find(sourceIndex);
    return mapped != resources.end() && mapped->second == targetIndex;
}

bool CMergeQuestionnaire::IsDOMPagesEqual(const CDOMElement& sourcePage, const CDOMElement& targetPage,
                                          const ResourceMap& resources, const CQuestionnaire& source,
                                          const CQuestionnaire& target)
{
    // The number of children is compared here, before the loop, which reads both pages at the same
    // positions. Order matters: the same children in another order make the pages different.
    if (!sourcePage.IsPropertiesEqual(targetPage) ||
        !CompareResources(sourcePage.GetQMPResource(source), targetPage.GetQMPResource(target), resources) ||
        !CompareResources(sourcePage.GetControlResource(source), targetPage.GetControlResource(target), resources) ||
        sourcePage.GetChildrenCount() != targetPage.GetChildrenCount())
        return false;
    for (int index = 0; index < sourcePage.GetChildrenCount(); ++index) {
        if (!IsDOMPagesEqual(*sourcePage.GetChild(index), *targetPage.GetChild(index), resources, source, target))
            return false;
    }
    return true;
}

// Marks the element and everything below it deleted. Each state is saved before its mark is set,
// parent first, and previous and indexes grow together.
void CMergeQuestionnaire::DeleteDOMELements(int index, Owned<CDOMElement>& previous, CDWordArray& indexes,
                                            CQuestionnaire* target)
{
    CDOMElement& element = *target->GetAdrDOMElement(index);
    previous.push_back(std::make_unique<CDOMElement>(element));
    indexes.push_back(static_cast<uint32_t>(index));
    element.SetDeleted(true);
    for (const CDOMElement* child : element.GetChildren()) {
        // The recursion works with indexes in the target's list, so each child is looked up by id.
        // One that is not found there is passed over.
        if (int childIndex = 0; target->FindDOMElementById(child->GetId(), childIndex))
            DeleteDOMELements(childIndex, previous, indexes, target);
    }
}

void CMergeQuestionnaire::UpdateScreensV6(const CQuestionnaire& base, CQuestionnaire* target,
                                          const CQuestionnaire& module, int chapter, int descendants,
                                          const QuestionMapping& mapping, const IdSet& skipped,
                                          const ResourceMap& resources, CObArray& actions)
{
    const ChapterQuestions chapterQuestions(base, *target, module, chapter, descendants);
    const auto shownBy = [](const CDOMElement& page, const CQuestionnaire& questionnaire) {
        std::set<int32_t> shown;
        page.GetUsedQuestionIDs(shown, questionnaire);
        return shown;
    };
    // A page is matched by the questions of it that the import places, as the module's pages are by theirs: the
    // module shows a question outside the chapter only through a reference, which it leaves out.
    const auto importedBy = [&](const CDOMElement& page) {
        std::set<int32_t> shown = shownBy(page, *target);
        // Removes the outside questions that a merging page may also show, as well as ids that
        // name no question.
        std::erase_if(shown, [&](int32_t id) { return !chapterQuestions.IsImported(id); });
        return shown;
    };
    std::vector<int> candidates;
    std::map<std::set<int32_t>, std::deque<int>> candidatesByQuestions;
    for (int index = 0; index < target->GetDOMElementCount(); ++index) {
        const CDOMElement& page = target->GetDOMElement(index);
        // Child pages are handled through their parent and are no candidates themselves.
        if (!page.IsDeleted() && !page.GetParent() && chapterQuestions.IsCandidate(page, *target)) {
            candidates.push_back(index);
            // Pages with the same questions queue up in target order, so the first module page
            // with that set gets the one with the lowest index.
            candidatesByQuestions[importedBy(page)].push_back(index);
        }
    }
    // Candidates that a module page has taken, whether they stay or are replaced. The last loop
    // removes the others.
    std::set<int> claimed;
    const auto showsReference = [&](const CDOMElement& element) {
        return screen_copies::ShowsAny(element, module, skipped);
    };
    // The module's page as it is imported, without the pages of references, is the same as the target's.
    const auto isImportedAs = [&](const CDOMElement& page, const CDOMElement& candidate) {
        if (IsDOMPagesEqual(page, candidate, resources, module, *target))
            return true;
        std::vector<const CDOMElement*> imported;
        for (const CDOMElement* child : page.GetChildren()) {
            if (!child->IsDeleted() && !showsReference(*child))
                imported.push_back(child);
        }
        // If no child was left out, the full comparison above has already given the answer.
        // Otherwise the page itself and the remaining children are compared: of 3 children with
        // one reference, the candidate must have the other 2, in the same order.
        if (CountOf(imported) == page.GetChildrenCount() || !page.IsPropertiesEqual(candidate) ||
            !CompareResources(page.GetQMPResource(module), candidate.GetQMPResource(*target), resources) ||
            !CompareResources(page.GetControlResource(module), candidate.GetControlResource(*target), resources) ||
            CountOf(imported) != candidate.GetChildrenCount())
            return false;
        for (int position = 0; position < CountOf(imported); ++position) {
            if (!IsDOMPagesEqual(*imported[static_cast<size_t>(position)], *candidate.GetChild(position), resources,
                                 module, *target))
                return false;
        }
        return true;
    };
    // A merging page that also shows questions that the import does not place keeps their pages, and loses only
    // those of the chapter.
    const auto remove = [&](int index, Owned<CDOMElement>& previous, CDWordArray& indexes) {
        CDOMElement& page = *target->GetAdrDOMElement(index);
        const auto placed = [&](const CDOMElement* child) {
            // A deleted child counts as placed, so that it does not keep the page alive.
            return child->IsDeleted() || chapterQuestions.IsImported(child->GetQuestionId());
        };
        // A page of another type goes as a whole. So does a merging page without children, since
        // all_of is true of an empty list.
        if (page.GetType() != CDOMElement::Type::MergingPage || std::ranges::all_of(page.GetChildren(), placed)) {
            DeleteDOMELements(index, previous, indexes, target);
            return;
        }
        // Gathered first, so that the list of children is not walked while pages are detached from
        // it.
        std::vector<CDOMElement*> chapterPages;
        for (CDOMElement* child : page.GetChildren()) {
            if (!child->IsDeleted() && placed(child))
                chapterPages.push_back(child);
        }
        // Saved while the page still has its chapter pages.
        previous.push_back(std::make_unique<CDOMElement>(page));
        indexes.push_back(static_cast<uint32_t>(index));
        for (CDOMElement* child : chapterPages) {
            if (int childIndex = 0; target->FindDOMElementById(child->GetId(), childIndex))
                DeleteDOMELements(childIndex, previous, indexes, target);
            // Detached after being marked deleted, so that the page that stays holds only the
            // pages it keeps.
            child->Orphan();
        }
    };

    // The module may hold more than the chapter; the pages of its other questions are not the import's.
    IdSet moduleChapter;
    // The chapter is found by its shortcut, since its position and ids in the module may differ
    // from the base. If it is not found, the set stays empty.
    if (int root = 0; module.FindQuestionByShortcut(base.GetQuestion(chapter).GetShortcut(), root, false)) {
        for (int index = root; index <= root + module.DonnerNbreSousQuestion(root); ++index)
            moduleChapter.insert(module.GetQuestion(index).GetCodeQuestion());
    }

    Owned<CDOMElement> previous;
    CDWordArray indexes;
    // Pages are appended while the module's are read; the module's own list does not change.
    for (int index = 0; index < module.GetDOMElementCount(); ++index) {
        const CDOMElement& page = module.GetDOMElement(index);
        if (page.IsDeleted() || page.GetParent() || !screen_copies::ShowsAny(page, module, moduleChapter))
            continue;
        // The page's questions as target ids, to be compared with the keys of
        // candidatesByQuestions. References and questions without a counterpart are left out, as
        // importedBy leaves out what the import does not place.
        std::set<int32_t> wanted;
        for (const int32_t id : shownBy(page, module)) {
            int moduleIndex = 0;
            // The lookup must come before the tests on moduleIndex, which it fills in.
            if (skipped.contains(id) || !module.FindQuestionById(id, moduleIndex) || moduleIndex >= CountOf(mapping) ||
                mapping[static_cast<size_t>(moduleIndex)] < 0)
                continue;
            wanted.insert(target->GetQuestion(mapping[static_cast<size_t>(moduleIndex)]).GetCodeQuestion());
        }
        // The page shows nothing that the import places.
        if (wanted.empty())
            continue;
        if (const auto match = candidatesByQuestions.find(wanted);
            match != candidatesByQuestions.end() && !match->second.empty()) {
            const int candidate = match->second.front();
            match->second.pop_front();
            // Claimed even if it turns out to differ, because it is then removed right here and
            // must not be removed a second time by the last loop.
            claimed.insert(candidate);
            // An equal page stays with its id. A different one is taken away and the module's page
            // is imported in its place.
            if (isImportedAs(page, target->GetDOMElement(candidate)))
                continue;
            remove(candidate, previous, indexes);
        }
        // Reached for a page without a candidate as well as for one whose candidate differed.
        ImportDOMScreen(page, *target, module, mapping, resources, skipped);
    }
    for (const int candidate : candidates) {
        // No module page shows these questions any more, so the page, or the chapter's share of
        // it, goes.
        if (!claimed.contains(candidate))
            remove(candidate, previous, indexes);
    }
    HandleDOMScreensActionDone(*target, actions, previous, indexes);
}

}  // namespace velto
