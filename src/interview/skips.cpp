// The routing actions that decide which entries are asked, and their undo.

#include <algorithm>

#include "foundation/static_tools.h"
#include "interview/masque_saisie.h"
#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "quota/quota.h"
#include "routing/filtre.h"
#include "web-pages/masque_ajax_impact.h"

namespace velto {

// Tells whether an entry is already skipped by something that takes precedence over a routing at
// `position`: the scenario, or a routing from an earlier entry. For position 5, a mark from entry
// 3 holds, while one from 5 or 8 may be replaced.
bool CMasqueSaisie::IsSkippedByPreviousRouting(int position, const CReponse& entry) const
{
    return entry.GetFilteringResponse() == kSkippedByScenario ||
           (entry.IsSkippedByRouting() && entry.GetFilteringResponse() < position);
}

bool CMasqueSaisie::SkipEntry(SkipKind kind, int origin, int position, int32_t routingId, CMasqueAjaxImpact* impact)
{
    const CReponse& entry = m_entries[position];
    if (IsSkippedByPreviousRouting(origin, entry))
        return false;

    // Taken before the edit, because the change counter and the return value both compare with it.
    const EntryState before = entry.GetTypeReponse();
    if (entry.EstTypeReponseModifiable()) {
        const CQuestion* question = GetQuestionParNroReponse(position);
        // A quota goes on counting the answer of a question that is no longer asked.
        const bool keepAnswer = kind == SkipKind::Invisible ||
                                (m_quota && question && m_quota->IsContainsQuestion(question->GetCodeQuestion()));
        m_entries.Edit(position).SetTypeReponse(keepAnswer ? EntryState::Hidden : EntryState::Skipped);
    }
    if (impact && (kind != SkipKind::DoNotAsk || entry.EstTypeReponseModifiable()))
        impact->AddHideQuestion(position);
    // Compared before SetSkipMarks overwrites the marks. A skip that is applied again with the
    // same origin, routing and state leaves the counter alone.
    if (entry.GetFilteringResponse() != origin || entry.GetFiltreID() != routingId || entry.GetTypeReponse() != before)
        ++m_skipChanges;
    m_entries.SetSkipMarks(position, origin, routingId);
    return entry.GetTypeReponse() != before;
}

bool CMasqueSaisie::SkipBlock(SkipKind kind, int origin, int target, int32_t routingId, CMasqueAjaxImpact* impact)
{
    const CQuestion* question = GetQuestionParNroReponse(target);
    // A routing on a loop skips the iterations from the target to the last one, while kNoRouting
    // skips only the target's own. With iterations at 10, 13 and 16 of three entries each, that is
    // 10 to 18 or 10 to 12.
    const bool wholeLoop = question && question->IsLoop() && routingId != kNoRouting;
    const int last = GetSubTreeEnd(wholeLoop ? GetIterationsFrom(target).back() : target);
    bool changed = false;
    // The |= calls SkipEntry for each entry of the block; a short-circuit || would stop at the
    // first change.
    for (int position = target; position <= last; ++position)
        changed |= SkipEntry(kind, origin, position, routingId, impact);
    return changed;
}

// Brings one entry back into the interview: a Hidden one, whose answer was kept, becomes AskAgain,
// any other skipped one ToAsk. It does not look at who set the marks, so callers pick the entries
// by their marks first.
void CMasqueSaisie::RemoveSkip(int position, CMasqueAjaxImpact* impact)
{
    CReponse& entry = m_entries.Edit(position);
    // Counted before the state and the marks are cleared, since both tests would fail afterwards.
    if (entry.EstTypeReponseSautee() || entry.IsSkippedByRouting())
        ++m_skipChanges;
    if (entry.EstTypeReponseSautee())
        entry.SetTypeReponse(entry.GetTypeReponse() == EntryState::Hidden ? EntryState::AskAgain : EntryState::ToAsk);
    if (impact)
        impact->AddShowQuestion(position);
    m_entries.SetSkipMarks(position, -1, kNoRouting);
}

void CMasqueSaisie::NePasPoser(int origin, int target, int32_t routingId, CMasqueAjaxImpact* impact)
{
    const CQuestion* question = GetQuestionParNroReponse(target);
    // Skipping an iteration without a routing does not mark the interview as modified.
    const bool idleIteration = question && question->IsLoop() && routingId == kNoRouting;
    if (SkipBlock(SkipKind::DoNotAsk, origin, target, routingId, impact) && !idleIteration)
        m_modified = true;
}

void CMasqueSaisie::MakeInvisible(int origin, int target, int32_t routingId, CMasqueAjaxImpact* impact)
{
    SkipBlock(SkipKind::Invisible, origin, target, routingId, impact);
}

// Jumps from one entry to another. Forward, the entries between are skipped: from 3 to 7 these are
// 4, 5 and 6, and 3 as well when inclusive. Otherwise, also when both are equal, the modifiable
// entries from the target up to the start are asked again, except those that the scenario or a
// routing before the target skips.
void CMasqueSaisie::AllerA(int from, int to, int32_t routingId, CMasqueAjaxImpact* impact, bool inclusive)
{
    if (from < to) {
        for (int position = std::max(inclusive ? from : from + 1, 0); position < to; ++position)
            SkipEntry(SkipKind::GoTo, from, position, routingId, impact);
        return;
    }
    if (to >= GetNbreReponse())
        return;
    for (int position = std::min(from, GetNbreReponse() - 1); position >= to; --position) {
        CReponse& entry = m_entries.Edit(position);
        if (entry.EstTypeReponseModifiable() && !IsSkippedByPreviousRouting(to, entry))
            entry.SetTypeReponse(EntryState::AskAgain);
    }
    // The entry before the target becomes the active one; for a jump to entry 0 that is -1.
    SetReponseActive(to - 1);
}

void CMasqueSaisie::IntegrerFiltreAllerA(int position, const CFiltre& routing, CMasqueAjaxImpact* impact,
                                         bool inclusive)
{
    const int32_t targetId = routing.GetCodeQuestionArrivee();
    // Searching from the enclosing iteration finds its own entry of the target question and passes
    // over those of earlier iterations. The target may still lie before `position`, and AllerA
    // then goes back.
    const int searchStart = std::max(FindIterationAbove(position), 0);
    // Id -1 means the end of the interview, so all that follows is skipped. A target question
    // without an entry leaves the interview as it is.
    const int target = targetId == -1 ? GetNbreReponse() : m_entries.FindFrom(targetId, searchStart);
    if (target != -1)
        AllerA(position, target, routing.GetCodeFiltre(), impact, inclusive);
}

void CMasqueSaisie::IntegrerFiltreGoBackTo(int position, const CFiltre& routing, CMasqueAjaxImpact* impact,
                                           bool inclusive)
{
    const int32_t targetId = routing.GetCodeQuestionArrivee();
    const int target = targetId == -1 ? GetNbreReponse() : m_entries.FindUpTo(targetId, position);
    if (target != -1)
        AllerA(position, target, routing.GetCodeFiltre(), impact, inclusive);
}

/// The question's entries in the very iteration of the routing; without any, all of its entries.
std::vector<int> CMasqueSaisie::FindSkipTargets(int position, int32_t questionId) const
{
    std::vector<int> targets;
    if (questionId == -1)
        return targets;

    const int iteration = FindIterationAtOrAbove(position);
    const int last = iteration == -1 ? GetNbreReponse() - 1 : GetSubTreeEnd(iteration);
    for (int target = m_entries.FindFrom(questionId, iteration + 1); target != -1 && target <= last;
         target = m_entries.FindFrom(questionId, target + 1)) {
        // Entries in a loop nested inside this iteration have a nearer iteration above them and
        // are left out.
        if (FindIterationAbove(target) == iteration)
            targets.push_back(target);
    }
    if (targets.empty())
        m_entries.FindAll(questionId, targets);
    return targets;
}

void CMasqueSaisie::IntegrerFiltreNePasPoser(int position, const CFiltre& routing, CMasqueAjaxImpact* impact)
{
    for (const int target : FindSkipTargets(position, routing.GetCodeQuestionArrivee()))
        NePasPoser(position, target, routing.GetCodeFiltre(), impact);
}

void CMasqueSaisie::IntegrerFiltreMakeInvisible(int position, const CFiltre& routing, CMasqueAjaxImpact* impact)
{
    for (const int target : FindSkipTargets(position, routing.GetCodeQuestionArrivee()))
        MakeInvisible(position, target, routing.GetCodeFiltre(), impact);
}

void CMasqueSaisie::EnleverFiltre(int position, int32_t routingId, CMasqueAjaxImpact* impact)
{
    for (const int skipped : m_entries.FindMarked(position, routingId))
        RemoveSkip(skipped, impact);

    // The completion state is undone only if this very routing at this position has set it.
    if (m_completionPosition != position || m_completionRoutingId != routingId)
        return;
    m_completionPosition = -1;
    m_completionRoutingId = -1;
    m_mainInterviewCode = 0;
    m_secondaryInterviewCode = 0;
    OnUnmarkCompletionState(std::exchange(m_completionState, ForcedCompletionState::None));
}

// Records the completion state that a routing forces, together with its origin, by which
// EnleverFiltre recognises it. An earlier entry has precedence: if one at 4 has set a state, a
// different state from 9 is reported as an error and refused, while one from 2 or 4 replaces it.
bool CMasqueSaisie::ForceCompletion(int position, const CFiltre& routing, ForcedCompletionState state)
{
    if (m_completionState == state)
        return false;
    // A routing without a start question runs at position -1, before every entry, so only its id tells that it has
    // set the state.
    const bool recorded = m_completionPosition != -1 || m_completionRoutingId != -1;
    if (recorded && m_completionPosition < position) {
        SendForcedCompletionError(m_completionState, state);
        return false;
    }

    m_completionPosition = position;
    m_completionRoutingId = routing.GetCodeFiltre();
    m_completionState = state;
    if (state != ForcedCompletionState::Complete) {
        m_mainInterviewCode = static_cast<int16_t>(CStaticTools::ToLong(routing.GetValueIfTrue()));
        m_secondaryInterviewCode = CStaticTools::ToLong(routing.GetValueIfFalse());
    }
    return true;
}

bool CMasqueSaisie::IntegrerFiltreNoSave(int position, const CFiltre& routing)
{
    return ForceCompletion(position, routing, ForcedCompletionState::NoSave);
}

bool CMasqueSaisie::IntegrerFiltreMakeIncomplete(int position, const CFiltre& routing)
{
    return ForceCompletion(position, routing, ForcedCompletionState::Incomplete);
}

bool CMasqueSaisie::IntegrerFiltreMarkAsComplete(int position, const CFiltre& routing)
{
    return ForceCompletion(position, routing, ForcedCompletionState::Complete);
}

void CMasqueSaisie::IntegrerFiltreVersion(int position, const CFiltre& routing, CMasqueAjaxImpact* impact)
{
    if (routing.GetVersionId() != m_versionId)
        SetAndImpactVersion(position, routing.GetVersionId(), impact);
}

void CMasqueSaisie::SetAndImpactVersion(int /*position*/, int32_t versionId, CMasqueAjaxImpact* impact)
{
    m_versionId = versionId;
    if (impact)
        impact->AddSetScenario(versionId);

    for (int position = 0; position < GetNbreReponse(); ++position) {
        const CReponse& entry = m_entries[position];
        if (IsResponseSkippedByVersion(position)) {
            // The scenario's mark serves both as origin and as routing id, which tells these skips
            // from those of routings when the version changes again. Entries already skipped along
            // with their parent are met again here, and SkipEntry returns at their mark.
            NePasPoser(kSkippedByScenario, position, kSkippedByScenario, impact);
        } else if (entry.GetFilteringResponse() == kSkippedByScenario && entry.GetFiltreID() == kSkippedByScenario) {
            // Unlike the undo of a routing, this does not bring a kept answer back.
            if (entry.EstTypeReponseSautee())
                m_entries.Edit(position).SetTypeReponse(EntryState::ToAsk);
            // The entry is in no skipped state by now, so RemoveSkip leaves the state alone,
            // reports the question as shown and clears the marks.
            RemoveSkip(position, impact);
        }
    }
}

bool CMasqueSaisie::IsResponseSkippedByVersion(int position) const
{
    // An entry goes with its ancestors: one question on the way up that is outside the version is
    // enough. Entries without a question decide nothing.
    for (; position != -1; position = GetParentEntry(position)) {
        const CQuestion* question = GetQuestionParNroReponse(position);
        if (question && !CQuestionnaire::IsInScenario(question->GetVersions(), m_versionId))
            return true;
    }
    return false;
}

}  // namespace velto
