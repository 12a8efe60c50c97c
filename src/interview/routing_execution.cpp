// Which routings run at a position, and which action each of them takes.

#include <optional>
#include <utility>
#include <vector>

#include "interview-script/masque_language_context.h"
#include "interview/masque_saisie.h"
#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "routing/filtre.h"
#include "web-pages/masque_ajax_impact.h"

namespace velto {
namespace {

/// The routings that decide which entries are asked.
constexpr RoutingType kSkipOnlyTypes[] = {
    RoutingType::GoTo,           RoutingType::DoNotAsk,      RoutingType::GoToWithoutSaving,
    RoutingType::OrderQuestions, RoutingType::ChangeVersion, RoutingType::Invisible,
    RoutingType::GoBack,         RoutingType::AskOnlyIf,     RoutingType::SetValueAndSkip,
    RoutingType::GoToIncomplete, RoutingType::RunScript,
};

/// An entry that was skipped, or has not been answered yet, has nothing for its routings to react to.
bool AcceptsRoutings(const CReponse& entry, RoutingTiming timing)
{
    if (entry.IsSkippedByRouting())
        return false;
    if (entry.GetTypeReponse() == EntryState::ToAsk)
        return timing == RoutingTiming::Before || timing == RoutingTiming::During || timing == RoutingTiming::OnError;
    return entry.GetTypeReponse() != EntryState::ReadOnly || !entry.GetReponse().IsEmpty();
}

}  // namespace

bool IsRoutingDueAt(const CFiltre& routing, RoutingTiming timing)
{
    switch (timing) {
    case RoutingTiming::Before: return routing.IsBefore();
    case RoutingTiming::During: return routing.IsDuring();
    case RoutingTiming::After: return routing.IsAfter();
    case RoutingTiming::Edit: return routing.IsEdits();
    case RoutingTiming::OnError: return routing.IsOnError();
    }
    return true;
}

std::vector<const CFiltre*> CMasqueSaisie::GetRoutingList(int32_t startQuestionId) const
{
    std::vector<const CFiltre*> routings;
    m_questionnaire->GetRoutingsForQuestion(startQuestionId, routings);
    return routings;
}

std::vector<const CFiltre*> CMasqueSaisie::GetRoutingsOfEntry(int position) const
{
    std::vector<const CFiltre*> routings;
    AppendRoutingsOfEntry(position, routings);
    return routings;
}

void CMasqueSaisie::AppendRoutingsOfEntry(int position, std::vector<const CFiltre*>& routings) const
{
    if (const CQuestion* question = GetQuestionParNroReponse(position)) {
        m_questionnaire->GetRoutingsForQuestion(kStartAtEveryQuestion, routings);
        m_questionnaire->GetRoutingsForQuestionAt(m_entries[position].GetNroQuestion(), question->GetCodeQuestion(),
                                                  routings);
    }
}

bool CMasqueSaisie::IntegrerFiltre(int position, bool execute, RoutingTiming timing, bool skipOnly,
                                   CMasqueLanguageContext* cache, CMasqueAjaxImpact* impact)
{
    const RoutingRun run{position, timing, skipOnly, execute, cache, impact};
    if (position == -1)
        return RunRoutings(GetRoutingList(kNoStartQuestion), run);
    if (position >= GetNbreReponse())
        return RunRoutings(GetRoutingList(kStartAtEnd), run);
    if (!GetQuestionParNroReponse(position))
        return false;
    std::vector<const CFiltre*> routings = std::exchange(m_entryRoutings, {});
    routings.clear();
    AppendRoutingsOfEntry(position, routings);
    const bool succeeded = RunRoutings(routings, run);
    m_entryRoutings = std::move(routings);
    return succeeded;
}

void CMasqueSaisie::OnRestartInterview()
{
    CMasqueLanguageContext cache;
    // Each one runs at the position that the one before it left.
    for (const CFiltre* routing : GetRoutingList(kStartAtRestart))
        RunRoutings({routing}, {m_position, RoutingTiming::After, false, true, &cache, nullptr});
}

void CMasqueSaisie::RunRoutingsAfterPage(int position, RoutingTiming timing, bool execute,
                                         CMasqueLanguageContext* cache, CMasqueAjaxImpact* impact)
{
    RunRoutings(GetRoutingList(kStartAfterEachPage), {position, timing, false, execute, cache, impact});
}

void CMasqueSaisie::RunRoutingsFromAToB(int first, int last, bool during, std::set<int>& executed,
                                        CMasqueAjaxImpact* impact)
{
    if (first >= last)
        return;
    const RoutingTiming timing = during ? RoutingTiming::During : RoutingTiming::After;
    for (int position = first; position <= last && m_entries.Contains(position); ++position) {
        if (position != last && !executed.contains(position)) {
            CheckIterationSkip(position, impact);
            IntegrerFiltre(position, true, timing, false, nullptr, impact);
            executed.insert(position);
        }
        if (m_entries[position].EstTypeReponseARemplir())
            DoODBCImport(position);
        DoIVRCheck(position);
        CheckIterationSkip(position, impact);
    }
}

void CMasqueSaisie::IntegrerMisesAJour(int position)
{
    std::optional<CMasqueLanguageContext> cache;
    for (const CFiltre* routing : GetRoutingsOfEntry(position)) {
        const RoutingType type = routing->GetTypeFiltre();
        if (!routing->IsBefore() || (type != RoutingType::SetValue && type != RoutingType::SetValueAndSkip))
            continue;
        if (!cache)
            cache.emplace();
        if (m_showing)
            m_showing->updates.emplace_back(position, routing);
        GiveUpdate(position, *routing, ConditionHolds(position, *routing, &*cache), *cache);
    }
}

void CMasqueSaisie::GiveUpdate(int position, const CFiltre& routing, bool holds, CMasqueLanguageContext& cache)
{
    ValueGiven* record = nullptr;
    if (m_showing) {
        record = &m_showing->values[{position, routing.GetCodeFiltre()}];
        *record = {holds};
    }
    const struct Giving {
        ShowingRuns* showing;
        ValueGiven* outer;
        ~Giving()
        {
            if (showing)
                showing->giving = outer;
        }
    } giving{m_showing, m_showing ? std::exchange(m_showing->giving, record) : nullptr};
    IntegrerSpecifierValeur(position, routing, holds, &cache, nullptr);
}

void CMasqueSaisie::ReadUpdatesAgain(int last, CMasqueLanguageContext& cache, std::map<int, CString>& written)
{
    // What a reload's preparation gives before the Before routings of the entries shown read it: the value routings of
    // the entries after the position, in their order, whatever else their entries hold. As for the Before routings,
    // one whose condition gives what it gave is not worked out again, so that one that counts does not count twice.
    const auto note = [&](int target) { written.try_emplace(target, GetReponse(target).GetReponse()); };
    for (const auto& [position, routing] : m_showing->updates) {
        if (position <= m_position || position > last)
            continue;
        int target = -1;
        const bool settable = FindTargetResponseFromQuestionID(routing->GetCodeQuestionArrivee(), position, target);
        const bool holds = ConditionHolds(position, *routing, &cache);
        const ValueGiven& given = m_showing->values[{position, routing->GetCodeFiltre()}];
        if (holds == given.holds) {
            if (settable && given.value && given.target == target && GetReponse(target).GetReponse() != given.left) {
                note(target);
                SetQuestionValueFromToken(position, target, *given.value, &cache, nullptr);
            }
            continue;
        }
        if (settable)
            note(target);
        GiveUpdate(position, *routing, holds, cache);
    }
}

bool CMasqueSaisie::RunRoutings(const std::vector<const CFiltre*>& routings, RoutingRun run)
{
    std::optional<CMasqueLanguageContext> ownCache;
    bool succeeded = true;
    for (const CFiltre* routing : routings) {
        if (!IsRoutingExecuted(run.position, run.timing, run.skipOnly, *routing, run.impact))
            continue;
        if (!run.cache)
            run.cache = &ownCache.emplace();
        if (!EvaluateRouting(run.position, run.timing, run.skipOnly, run.execute, *routing, run.impact, run.cache))
            succeeded = false;
    }
    return succeeded;
}

bool CMasqueSaisie::IsRoutingExecuted(int position, RoutingTiming timing, bool skipOnly, const CFiltre& routing,
                                      const CMasqueAjaxImpact* impact) const
{
    const RoutingType type = routing.GetTypeFiltre();
    if (!IsRoutingDueAt(routing, timing))
        return false;
    if (!impact && (type == RoutingType::Message || type == RoutingType::IgnoreResponses))
        return false;
    if (skipOnly && IndexOf(kSkipOnlyTypes, type) < 0)
        return false;
    if (!CQuestionnaire::IsInScenario(routing.GetVersions(), m_versionId))
        return false;
    if (position == -1 || position >= GetNbreReponse())
        return true;

    const int32_t start = routing.GetCodeQuestionDepart();
    const bool whateverTheEntry = routing.IsEvenWhenSkipped() || start == kStartAtRestart || start == kStartAtEnd;
    return (whateverTheEntry || AcceptsRoutings(m_entries[position], timing)) && GetQuestionParNroReponse(position);
}

void CMasqueSaisie::ReadBeforeRoutingsAgain(int position, CMasqueLanguageContext& cache,
                                            std::map<int, CString>& written)
{
    // What a reload would change, and nothing else: the skips and jumps, the completion that a routing marks and
    // undoes, and a value that the routing's condition now gives otherwise. A value routing whose condition gives what
    // it gave has done its work for this showing, and one that counts must not count again; but a reload runs it before
    // the routings after it, which read what it gives, and a later routing that changed the same answer may no longer
    // run, its entry skipped since. So where its answer is no longer as it left it, it gives it again the value that
    // it gave, without working it out again.
    const struct Reading {
        bool& reading;
        ~Reading() { reading = false; }
    } reading{m_showing->reading = true};
    const auto note = [&](int target) { written.try_emplace(target, GetReponse(target).GetReponse()); };
    for (const CFiltre* routing : GetRoutingsOfEntry(position)) {
        if (!IsRoutingExecuted(position, RoutingTiming::Before, false, *routing, nullptr))
            continue;
        const RoutingType type = routing->GetTypeFiltre();
        if (type == RoutingType::SetValue || type == RoutingType::SetValueAndSkip) {
            int target = -1;
            const bool settable = FindTargetResponseFromQuestionID(routing->GetCodeQuestionArrivee(), position, target);
            const auto set = m_showing->values.find({position, routing->GetCodeFiltre()});
            if (set != m_showing->values.end() && set->second.holds == ConditionHolds(position, *routing, &cache)) {
                const ValueGiven& given = set->second;
                if (settable && given.value && given.target == target &&
                    GetReponse(target).GetReponse() != given.left) {
                    note(target);
                    SetQuestionValueFromToken(position, target, *given.value, &cache, nullptr);
                }
                continue;
            }
            if (settable)
                note(target);
            EvaluateRouting(position, RoutingTiming::Before, false, false, *routing, nullptr, &cache);
        } else if (type == RoutingType::Complete || IndexOf(kSkipOnlyTypes, type) >= 0) {
            EvaluateRouting(position, RoutingTiming::Before, true, false, *routing, nullptr, &cache);
        }
    }
}

bool CMasqueSaisie::ConditionHolds(int position, const CFiltre& routing, CMasqueLanguageContext* cache) const
{
    const CConditionVirtual* condition = routing.GetConditionObject();
    return condition && condition->EvaluateCondition(*this, position, cache, routing);
}

bool CMasqueSaisie::EvaluateRouting(int position, RoutingTiming timing, bool skipOnly, bool execute,
                                    const CFiltre& routing, CMasqueAjaxImpact* impact, CMasqueLanguageContext* cache)
{
    const int64_t start = GetCurrentCycle();
    const bool live = routing.IsDuring() || timing == RoutingTiming::Edit;
    const RoutingRun run{position, timing, skipOnly, execute, cache, live ? impact : nullptr};

    bool succeeded = true;
    const bool holds = ConditionHolds(position, routing, cache);
    // What the value routings of a screen shown have given, for the Before routings of its entries read again.
    const RoutingType type = routing.GetTypeFiltre();
    ValueGiven* given = nullptr;
    if (m_showing && timing == RoutingTiming::Before &&
        (type == RoutingType::SetValue || type == RoutingType::SetValueAndSkip)) {
        given = &m_showing->values[{position, routing.GetCodeFiltre()}];
        *given = {holds};
    }
    const struct Giving {
        ShowingRuns* showing;
        ValueGiven* outer;
        ~Giving()
        {
            if (showing)
                showing->giving = outer;
        }
    } giving{m_showing, m_showing ? std::exchange(m_showing->giving, given) : nullptr};
    if (holds)
        succeeded = TakeAction(routing, run);
    else
        TakeContraryAction(routing, run);
    LogDurationRouting(routing, GetCurrentCycle() - start);
    return succeeded;
}

bool CMasqueSaisie::TakeAction(const CFiltre& routing, const RoutingRun& run)
{
    const auto [position, timing, skipOnly, execute, cache, impact] = run;
    const bool inclusive = timing == RoutingTiming::Before;
    switch (routing.GetTypeFiltre()) {
    case RoutingType::GoTo: IntegrerFiltreAllerA(position, routing, impact, inclusive); break;
    case RoutingType::GoToWithoutSaving:
        IntegrerFiltreAllerA(position, routing, impact, inclusive);
        // An interview read again from where it was stored keeps the completion that it was stored with. The skips of
        // a screen read again as it is shown are the only Before routings read for their skips, and a jump taken there
        // is taken for the first time, since its entry is skipped after it: the interview ends without being saved.
        if (!skipOnly || timing == RoutingTiming::Before)
            IntegrerFiltreNoSave(position, routing);
        break;
    case RoutingType::GoToIncomplete:
        IntegrerFiltreAllerA(position, routing, impact, inclusive);
        IntegrerFiltreMakeIncomplete(position, routing);
        break;
    case RoutingType::GoBack: IntegrerFiltreGoBackTo(position, routing, impact, inclusive); break;
    case RoutingType::Complete: IntegrerFiltreMarkAsComplete(position, routing); break;
    case RoutingType::DoNotAsk: IntegrerFiltreNePasPoser(position, routing, impact); break;
    case RoutingType::Invisible: IntegrerFiltreMakeInvisible(position, routing, impact); break;
    case RoutingType::AskOnlyIf: EnleverFiltre(position, routing.GetCodeFiltre(), impact); break;
    case RoutingType::SetValue: IntegrerSpecifierValeur(position, routing, true, cache, impact); break;
    case RoutingType::SetValueAndSkip:
        if (!skipOnly)
            IntegrerSpecifierValeur(position, routing, true, cache, impact);
        break;
    case RoutingType::RunScript: IntegrerRunVeltoScript(position, routing, skipOnly, cache, impact); break;
    case RoutingType::WebService: IntegrerQueryWebService(position, routing, skipOnly, cache, impact); break;
    case RoutingType::PredictiveCall: IntegrerTriggerPredictive(position, routing, impact); break;
    case RoutingType::Message:
        if (impact)
            ReportMessage(position, routing, *impact);
        break;
    case RoutingType::IgnoreResponses:
        if (impact)
            ReportIgnoredResponses(position, routing, true, *impact);
        break;
    case RoutingType::CustomLiveAction:
        if (impact)
            RunRoutingCustomAjaxResponse(position, routing, impact);
        break;
    default: return !execute || TakeOutsideAction(routing, run);
    }
    return true;
}

bool CMasqueSaisie::TakeOutsideAction(const CFiltre& routing, const RoutingRun& run)
{
    switch (routing.GetTypeFiltre()) {
    case RoutingType::Query: return IntegrerStartQuery(run.position, routing, run.impact);
    case RoutingType::StartProgram: IntegrerStartProgram(run.position, routing, run.impact); break;
    case RoutingType::ChangeLanguage: IntegrerFiltreLanguage(run.position, routing, run.impact); break;
    case RoutingType::SendMail: IntegrerFiltreEmail(run.position, routing, run.impact); break;
    case RoutingType::OrderQuestions: IntegrerFiltreOrder(run.position, routing, run.cache, run.impact); break;
    case RoutingType::OrderResponses: IntegrerFiltreResponseOrder(run.position, routing, run.cache, run.impact); break;
    case RoutingType::ChangeVersion: IntegrerFiltreVersion(run.position, routing, run.impact); break;
    case RoutingType::ConjointCard: IntegrerNextConjointCard(run.position, routing, run.impact); break;
    case RoutingType::StartRecording: IntegrerStartRecording(run.position, routing, run.impact); break;
    case RoutingType::StopRecording: IntegrerStopRecording(run.position, routing.GetValueIfTrue(), run.impact); break;
    case RoutingType::ChangeScreenGroup: EvaluateScreenGroup(0, run.impact); break;
    default: break;
    }
    return true;
}

void CMasqueSaisie::TakeContraryAction(const CFiltre& routing, const RoutingRun& run)
{
    switch (routing.GetTypeFiltre()) {
    case RoutingType::GoTo:
    case RoutingType::GoToWithoutSaving:
    case RoutingType::GoToIncomplete:
    case RoutingType::GoBack:
    case RoutingType::Complete:
    case RoutingType::DoNotAsk:
    case RoutingType::Invisible: EnleverFiltre(run.position, routing.GetCodeFiltre(), run.impact); break;
    case RoutingType::AskOnlyIf: IntegrerFiltreNePasPoser(run.position, routing, run.impact); break;
    case RoutingType::SetValue: IntegrerSpecifierValeur(run.position, routing, false, run.cache, run.impact); break;
    case RoutingType::SetValueAndSkip:
        EnleverFiltre(run.position, routing.GetCodeFiltre(), run.impact);
        if (!run.skipOnly)
            IntegrerSpecifierValeur(run.position, routing, false, run.cache, run.impact);
        break;
    case RoutingType::RunScript: RemoveImpactFromVeltoScript(run.position, routing, run.cache, run.impact); break;
    case RoutingType::IgnoreResponses:
        if (run.impact)
            ReportIgnoredResponses(run.position, routing, false, *run.impact);
        break;
    default: break;
    }
}

}  // namespace velto
