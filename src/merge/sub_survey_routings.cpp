// The routings that belong to a module, and the removal of a whole module.
//
// A module owns the routings of its questions and the routings at a special start position whose description carries
// its marker, "/****Module NAME TEXT*/". The text tells the module's own routings apart from each other.

#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "foundation/static_tools.h"
#include "merge/merge_questionnaire.h"
#include "merge/reference_translator.h"
#include "merge/screen_copies.h"
#include "model/question.h"
#include "platform/markup.h"
#include "questionnaire/questionnaire.h"
#include "routing/filtre.h"
#include "screens/dom_element.h"
#include "screens/ecran.h"

namespace velto {
namespace {

constexpr std::u16string_view kModuleMarker = u"/****Module ";

CString ExchangeText(const CFiltre& routing, const CQuestionnaire& questionnaire)
{
    CMarkup xml;
    routing.ToXMLForExchange(xml, questionnaire);
    return xml.GetDoc();
}

bool ParseModuleMarker(const CFiltre& routing, CString& moduleName, CString& routingText)
{
    moduleName.Empty();
    routingText.Empty();
    const CString& description = routing.GetDescription();
    const int start = description.Find(kModuleMarker);
    if (start < 0)
        return false;
    const int textStart = start + static_cast<int>(kModuleMarker.size());
    const int end = description.Find(u"*/", textStart);
    if (end < 0)
        return false;
    const CString moduleText = description.Mid(textStart, end - textStart);
    const int blank = moduleText.Find(u' ');
    if (blank < 0) {
        moduleName = moduleText;
    } else {
        moduleName = moduleText.Left(blank);
        routingText = moduleText.Mid(blank + 1);
    }
    return true;
}

bool BelongsToModule(const CFiltre& routing, const CString& moduleName, CString& routingText)
{
    CString name;
    return ParseModuleMarker(routing, name, routingText) && name == moduleName;
}

}  // namespace

bool CMergeQuestionnaire::ParseRoutingDescription(const CFiltre& routing, CString& moduleName, CString& routingText)
{
    return ParseModuleMarker(routing, moduleName, routingText);
}

// ---- Bringing a module's routings up to date ----

/// One run of UpdateSubSurveyRoutings: the routings of the target that the module's routings may replace, and the
/// changes handed to the host at the end.
class CMergeQuestionnaire::ModuleRoutingUpdate {
public:
    struct Scope {
        const CQuestionnaire& base;
        CQuestionnaire& target;
        const CQuestionnaire& module;
        const CString& moduleName;
        int chapter;
        int descendants;
        int moduleRoot;
        int moduleDescendants;
        bool keepMissing;
        const QuestionMapping& mapping;
        const IdMap& responses;
        const IdMap& versions;
        const CQuestionnaire& snapshot;
    };

    ModuleRoutingUpdate(CMergeQuestionnaire& merge, const Scope& scope)
        : m_merge(merge), m_scope(scope), m_translator(scope.target, scope.module, scope.mapping)
    {}

    void Run(CObArray& actions)
    {
        CQuestionnaire& target = m_scope.target;
        target.PrepareSurveyForCollection(true);
        target.DefragmentRoutingsOrder();
        SortOutTargetRoutings();
        FileRemovalsByStart();
        for (int index = 0; index < m_scope.module.GetNbreFiltre(); ++index) {
            const CFiltre& routing = m_scope.module.GetFiltre(index);
            if (routing.IsDeleted() || routing.IsImplicit())
                continue;
            if (routing.GetCodeQuestionDepart() < 0)
                TakeModuleRouting(routing);
            else
                TakeQuestionRouting(routing);
        }
        DeleteReplacedRoutings();
        target.SortRoutings();
        target.DefragmentRoutingsOrder();
        m_merge.HandleRoutingsActionDone(actions, m_previous, m_indexes);
    }

private:
    void SortOutTargetRoutings()
    {
        const CQuestionnaire& target = m_scope.target;
        for (int index = 0; index < target.GetNbreFiltre(); ++index) {
            CFiltre* routing = target.GetAdrFiltre(index);
            const int32_t start = routing->GetCodeQuestionDepart();
            if (IsSpecialStartQuestion(start)) {
                CString text;
                if (BelongsToModule(*routing, m_scope.moduleName, text)) {
                    m_firstOrder.try_emplace(start, routing->GetRoutingOrder());
                    m_moduleRoutings[text] = index;
                    m_removals.push_back(index);
                } else {
                    m_others.emplace(start, routing);
                }
                continue;
            }
            int baseIndex = 0;
            if (!m_scope.base.FindQuestionById(start, baseIndex)) {
                if (!m_scope.keepMissing)
                    m_removals.push_back(index);
                continue;
            }
            if (baseIndex < m_scope.chapter || baseIndex > m_scope.chapter + m_scope.descendants)
                continue;
            int moduleIndex = 0;
            const CString& shortcut = m_scope.base.GetQuestion(baseIndex).GetShortcut();
            if (m_scope.module.FindQuestionByShortcut(shortcut, moduleIndex, false) || !m_scope.keepMissing)
                m_removals.push_back(index);
        }
    }

    /// The removals that a routing of a question may take over, by start question, in the order of the removals.
    /// Nothing but a takeover changes whether a routing of the target is deleted or implicit, or where it starts.
    void FileRemovalsByStart()
    {
        for (const int index : m_removals) {
            const CFiltre& routing = m_scope.target.GetFiltre(index);
            if (!routing.IsDeleted() && !routing.IsImplicit())
                m_removalsByStart[routing.GetCodeQuestionDepart()].push_back(index);
        }
    }

    /// The first removal not yet taken over whose routing starts at the question; -1 when none.
    int FirstRemovalStartingAt(int32_t questionId)
    {
        const auto filed = m_removalsByStart.find(questionId);
        if (filed == m_removalsByStart.end())
            return -1;
        std::deque<int>& removals = filed->second;
        while (!removals.empty() && m_taken.contains(removals.front()))
            removals.pop_front();
        return removals.empty() ? -1 : removals.front();
    }

    /// The target question that a question of the module became, or null.
    const CQuestion* Counterpart(int32_t moduleQuestionId, int* moduleIndex = nullptr) const
    {
        int index = 0;
        if (!m_scope.module.FindQuestionById(moduleQuestionId, index))
            return nullptr;
        if (moduleIndex)
            *moduleIndex = index;
        const int targetIndex = index < CountOf(m_scope.mapping) ? m_scope.mapping[index] : -1;
        return targetIndex < 0 ? nullptr : &m_scope.target.GetQuestion(targetIndex);
    }

    static bool HasTargetQuestion(const CFiltre& routing)
    {
        // A web service writes its answer into a question, though the routing does not need one to run.
        return (CFiltre::IsArrivalQuestionNeeded(routing.GetTypeFiltre()) ||
                routing.GetTypeFiltre() == RoutingType::WebService) &&
               routing.GetCodeQuestionArrivee() > 0;
    }

    /// Points the copy at the target question of the routing's own target. False when that question has no
    /// counterpart.
    bool TranslateTargetQuestion(const CFiltre& routing, CFiltre& copy) const
    {
        const CQuestion* counterpart = Counterpart(routing.GetCodeQuestionArrivee());
        if (!counterpart)
            return false;
        copy.SetCodeQuestionArrivee(counterpart->GetCodeQuestion());
        const CQuestion* own = nullptr;
        if (m_scope.module.FindQuestionById(routing.GetCodeQuestionArrivee(), own) && own->EstAModalite())
            copy.SetIgnoredReponses(TransformFilterCodeItems(routing.GetIgnoredReponses(), m_scope.responses));
        return true;
    }

    std::unique_ptr<CFiltre> CopyOf(const CFiltre& routing) const
    {
        auto copy = std::make_unique<CFiltre>(routing);
        std::vector<int32_t> versions;
        CStaticTools::CDWordArrayToVectorLong(routing.GetVersions(), versions);
        TranslateTagsOrVersions(versions, m_scope.versions);
        CDWordArray translated;
        CStaticTools::VectorLongToCDWordArray(versions, translated);
        copy->SetVersions(translated);
        return copy;
    }

    void TakeModuleRouting(const CFiltre& routing)
    {
        CString text;
        if (!BelongsToModule(routing, m_scope.moduleName, text))
            return;
        std::unique_ptr<CFiltre> copy = CopyOf(routing);
        // As a question's routing, one whose target question has no counterpart is left out: the module's id would
        // name another question of the target.
        if (HasTargetQuestion(routing) && !TranslateTargetQuestion(routing, *copy))
            return;
        if (!m_translator.UpdateAllScripts(*copy, m_scope.versions))
            return;

        const int32_t start = routing.GetCodeQuestionDepart();
        auto first = m_firstOrder.find(start);
        if (first == m_firstOrder.end())
            first = m_firstOrder.emplace(start, FindRoutingOrder(start, m_scope.target)).first;
        const int order = first->second + m_placed[start]++;

        if (const auto existing = m_moduleRoutings.find(text); existing != m_moduleRoutings.end()) {
            const int index = existing->second;
            // A second routing of the module with the same text is a routing of its own.
            m_moduleRoutings.erase(existing);
            CFiltre& replaced = TakeOver(index, *copy);
            replaced.SetRoutingOrder(order);
            replaced.SetCurrentlyMoving(true);
            return;
        }
        copy->SetRoutingOrder(order);
        copy->SetCurrentlyMoving(true);
        Add(std::move(copy));
        for (auto [other, end] = m_others.equal_range(start); other != end; ++other) {
            if (other->second->GetRoutingOrder() >= order) {
                other->second->SetRoutingOrder(other->second->GetRoutingOrder() + 1);
                other->second->SetCurrentlyMoving(true);
            }
        }
    }

    void TakeQuestionRouting(const CFiltre& routing)
    {
        int moduleIndex = 0;
        const CQuestion* start = Counterpart(routing.GetCodeQuestionDepart(), &moduleIndex);
        if (!start || moduleIndex < m_scope.moduleRoot || moduleIndex > m_scope.moduleRoot + m_scope.moduleDescendants)
            return;
        // A reference stands for a question outside the chapter, whose routings no import takes over: each import
        // would add its routings once more.
        CString named;
        if (IsShortcutForExistingQuestion(m_scope.module.GetQuestion(moduleIndex).GetShortcut(), named))
            return;
        std::unique_ptr<CFiltre> copy = CopyOf(routing);
        copy->SetCodeQuestionDepart(start->GetCodeQuestion());
        if (m_scope.module.GetQuestion(moduleIndex).EstAModalite())
            copy->SetModalites(TransformFilterCodeItems(routing.GetModalites(), m_scope.responses));
        if (HasTargetQuestion(routing) && !TranslateTargetQuestion(routing, *copy))
            return;
        if (!m_translator.UpdateAllScripts(*copy, m_scope.versions))
            return;

        if (const int existing = FirstRemovalStartingAt(start->GetCodeQuestion()); existing >= 0)
            TakeOver(existing, *copy);
        else
            Add(std::move(copy));
    }

    /// The target routing at `index` becomes the copy, under its own id.
    CFiltre& TakeOver(int index, const CFiltre& copy)
    {
        CFiltre& routing = *m_scope.target.GetAdrFiltre(index);
        const CString before = ExchangeText(routing, m_scope.snapshot);
        m_previous.push_back(std::make_unique<CFiltre>(routing));
        m_indexes.push_back(static_cast<uint32_t>(index));
        const int32_t id = routing.GetCodeFiltre();
        routing = copy;
        routing.SetCodeFiltre(id);
        m_taken.insert(index);
        if (const CString after = ExchangeText(routing, m_scope.target); after != before)
            m_merge.HandleRoutingUpdated(before, after);
        return routing;
    }

    void Add(std::unique_ptr<CFiltre> copy)
    {
        copy->SetCodeFiltre(0);
        const CFiltre& added = *copy;
        const int index = m_scope.target.AddFiltre(std::move(copy));
        auto placeholder = std::make_unique<CFiltre>();
        placeholder->SetDeleted(true);
        m_previous.push_back(std::move(placeholder));
        m_indexes.push_back(static_cast<uint32_t>(index));
        m_merge.HandleRoutingAdded(ExchangeText(added, m_scope.target));
    }

    void DeleteReplacedRoutings()
    {
        for (const int index : m_removals) {
            if (m_taken.contains(index))
                continue;
            CFiltre& routing = *m_scope.target.GetAdrFiltre(index);
            // Implicit routings come and go with the preparation; deleted ones went with an earlier change.
            if (routing.IsImplicit() || routing.IsDeleted())
                continue;
            m_previous.push_back(std::make_unique<CFiltre>(routing));
            m_indexes.push_back(static_cast<uint32_t>(index));
            routing.SetDeleted(true);
            m_merge.HandleRoutingDeleted(ExchangeText(*m_previous.back(), m_scope.snapshot));
        }
    }

    CMergeQuestionnaire& m_merge;
    const Scope& m_scope;
    ReferenceTranslator m_translator;
    /// Target routings to mark deleted unless a routing of the module takes them over, which puts them in m_taken.
    std::vector<int> m_removals;
    std::unordered_set<int> m_taken;
    std::unordered_map<int32_t, std::deque<int>> m_removalsByStart;
    std::map<CString, int> m_moduleRoutings;
    std::map<int, int> m_firstOrder;
    std::map<int, int> m_placed;
    std::multimap<int, CFiltre*> m_others;
    Owned<CFiltre> m_previous;
    CDWordArray m_indexes;
};

void CMergeQuestionnaire::UpdateSubSurveyRoutings(const CQuestionnaire& base, CQuestionnaire* target,
                                                  const CQuestionnaire& module, const CString& moduleName, int chapter,
                                                  int descendants, int moduleRoot, int moduleDescendants,
                                                  bool keepMissing, const QuestionMapping& mapping,
                                                  const IdMap& responses, const IdMap& versions,
                                                  const CQuestionnaire& snapshot, CObArray& actions)
{
    const ModuleRoutingUpdate::Scope scope{
        base,        *target, module,    moduleName, chapter, descendants, moduleRoot, moduleDescendants,
        keepMissing, mapping, responses, versions,   snapshot};
    ModuleRoutingUpdate(*this, scope).Run(actions);
}

// ---- Removing a module ----

void CMergeQuestionnaire::DeleteDOMElement(CQuestionnaire& questionnaire, int index)
{
    std::unique_ptr<CDOMElement> element = questionnaire.RemoveDOMElement(index);
    for (const CDOMElement* child : element->GetChildren()) {
        if (int childIndex = 0; questionnaire.FindDOMElementById(child->GetId(), childIndex))
            DeleteDOMElement(questionnaire, childIndex);
    }
}

std::vector<int> CMergeQuestionnaire::FindRoutingsNamingQuestions(const CQuestionnaire& questionnaire, int first,
                                                                  int last)
{
    const auto isGoing = [&](int32_t id) {
        int index = -1;
        return id > 0 && questionnaire.FindQuestionById(id, index) && index >= first && index <= last;
    };
    // The questionnaire is translated into itself with the questions that go mapped to none: a condition or a script
    // that names one of them cannot be translated.
    QuestionMapping remaining(static_cast<size_t>(questionnaire.GetNbreQuestion()));
    for (int index = 0; index < CountOf(remaining); ++index)
        remaining[static_cast<size_t>(index)] = index >= first && index <= last ? -1 : index;
    ReferenceTranslator translator(questionnaire, questionnaire, remaining);

    std::vector<int> naming;
    for (int index = 0; index < questionnaire.GetNbreFiltre(); ++index) {
        const CFiltre& routing = questionnaire.GetFiltre(index);
        if (isGoing(routing.GetCodeQuestionDepart()) || isGoing(routing.GetCodeQuestionArrivee())) {
            naming.push_back(index);
            continue;
        }
        CFiltre copy(routing);
        if (!translator.UpdateAllScripts(copy, {}))
            naming.push_back(index);
    }
    return naming;
}

void CMergeQuestionnaire::DeleteSubSurvey(CQuestionnaire& questionnaire, int root, const CString& moduleName)
{
    const int last = root + questionnaire.DonnerNbreSousQuestion(root);
    // Besides its own, the routings of other questions that lead to or test one of the module's go: they would be
    // left naming questions that are no more.
    const std::vector<int> naming = FindRoutingsNamingQuestions(questionnaire, root, last);
    std::set<int> owned(naming.begin(), naming.end());
    for (int index = 0; index < questionnaire.GetNbreFiltre(); ++index) {
        const CFiltre& routing = questionnaire.GetFiltre(index);
        if (CString text;
            IsSpecialStartQuestion(routing.GetCodeQuestionDepart()) && BelongsToModule(routing, moduleName, text))
            owned.insert(index);
    }
    int removedSoFar = 0;
    for (const int index : owned) {
        const int position = index - removedSoFar++;
        HandleRoutingDeleted(ExchangeText(questionnaire.GetFiltre(position), questionnaire));
        questionnaire.RemoveRouting(position);
    }

    // A classic screen loses the module's elements, as when a template drops a question, and goes once it shows
    // nothing else: left alone, it would go on showing questions that are no more.
    IdSet extent;
    for (int index = root; index <= last; ++index)
        extent.insert(questionnaire.GetQuestion(index).GetCodeQuestion());
    for (int index = 0; index < questionnaire.GetNbreEcran(); ++index)
        screen_copies::TakeQuestionsOff(*questionnaire.GetAdrEcran(index), extent, questionnaire);

    // A merging page may show questions of the module beside others: only the module's pages go, and the merging page
    // with them once it shows none. Everything is found before anything is removed, so that no lookup waits for the
    // list to be indexed again.
    std::set<const CDOMElement*> removed;
    std::vector<CDOMElement*> mergingPages;
    const auto collect = [&](const CDOMElement& element, auto& self) -> void {
        if (removed.insert(&element).second) {
            for (const CDOMElement* child : element.GetChildren())
                self(*child, self);
        }
    };
    for (int index = root; index <= last; ++index) {
        const CQuestion& question = questionnaire.GetQuestion(index);
        if (CDOMElement* merging = nullptr;
            question.GetMergingPageElementId() != -1 &&
            questionnaire.FindDOMElementById(question.GetMergingPageElementId(), merging))
            mergingPages.push_back(merging);
        CDOMElement* page = nullptr;
        if (!questionnaire.FindDOMElementPageByQuestionId(question.GetCodeQuestion(), page))
            continue;
        if (CDOMElement* parent = page->GetParent(); parent && parent->GetType() == CDOMElement::Type::MergingPage)
            mergingPages.push_back(parent);
        page->Orphan();
        collect(*page, collect);
    }
    for (const CDOMElement* merging : mergingPages) {
        if (merging->GetChildrenCount() == 0)
            collect(*merging, collect);
    }
    questionnaire.RemoveDOMElements(removed);

    for (const std::unique_ptr<CQuestion>& question : questionnaire.RemoveQuestionTree(root))
        HandleQuestionDeleted(question->GetShortcut());
}

}  // namespace velto
