/*
 * Copies quotas, changes their settings, works out the root's targets and what is left to do, and
 * keeps the agents' allocations. Copying and assigning share CopyValuesOf, which merges
 * allocations and ends by rebuilding the lookup caches. Targets are held as a count, a percentage
 * or both, and the getters derive the absent form on request without storing it. Removing an agent
 * starts at the root and goes down through every question and line.
 */
#include "quota/quota.h"

#include <algorithm>

#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "quota/tree_walk.h"

namespace velto {
namespace {

/// An agent that `source` knows without an allocation keeps the one it has.
void MergeAllocations(QuotaAllocations& target, const QuotaAllocations& source)
{
    // Agents are added or overwritten but not dropped. If the target has A for agent 1 and B for
    // agent 2, and the source has nothing for 1 and C for 3, the result is A, B and C. The two
    // totals are replaced in any case.
    for (const auto& [agent, allocation] : source.agents) {
        std::optional<CQuotaAllocation>& entry = target.agents[agent];
        if (allocation)
            entry = allocation;
    }
    target.minimumTotal = source.minimumTotal;
    target.maximumTotal = source.maximumTotal;
}

void SetAllocation(QuotaAllocations& allocations, int32_t agent, const CQuotaAllocation& allocation, bool targets,
                   bool counts)
{
    // Has to be asked before the next line, where Find makes the missing allocation and the agent
    // would no longer look new.
    const bool isNew = !allocations.Find(agent);
    allocations.Find(agent, true)->Update(allocation, targets || isNew, counts || isNew);
}

void AppendAgents(const QuotaAllocations& allocations, std::vector<int32_t>& agents)
{
    // Reads the keys alone, so agents registered without an allocation are listed too.
    for (const auto& [agent, allocation] : allocations.agents)
        agents.push_back(agent);
}

}  // namespace

CQuota::CQuota()
{
    SetMinimumTarget(0);
    SetMaximumTargetPercentage(100.0);
}

// The pending changes are copied here and not in CopyValuesOf, because assignment uses that method
// too and must keep its own.
CQuota::CQuota(const CQuota& other) : CQuotaQuestionSet(other), CQuotaCell(other), m_pending(other.m_pending)
{
    CopyValuesOf(other);
}

CQuota& CQuota::operator=(const CQuota& other)
{
    if (this != &other) {
        // The nodes have to be replaced first, since CopyValuesOf ends with RefreshCache and the
        // caches hold pointers to nodes. The cell base is not assigned as a whole, because that
        // would bypass the merging of allocations.
        CQuotaQuestionSet::operator=(other);
        CopyValuesOf(other);
    }
    return *this;
}

CQuota::~CQuota() = default;

void CQuota::CopyValuesOf(const CQuota& other)
{
    m_minimum = other.m_minimum;
    m_maximum = other.m_maximum;
    m_counts = other.m_counts;
    MergeAllocations(m_face, other.m_face);
    MergeAllocations(m_web, other.m_web);
    m_lineState = other.m_lineState;
    m_lastResponseToken = other.m_lastResponseToken;
    m_lastQuestionToken = other.m_lastQuestionToken;
    m_revision = other.m_revision;
    m_settings = other.m_settings;
    m_completed = other.m_completed;
    m_trackChanges = other.m_trackChanges;
    m_structureToken = other.m_structureToken;
    m_lineStatesLocked = false;
    m_derivationLocked = false;
    RefreshCache();
}

void CQuota::FillMissingInfo(const CQuestionnaire& questionnaire)
{
    ForEachNode(*this, [&](CQuotaQuestion& question) {
        const CQuestion* surveyQuestion = nullptr;
        if (questionnaire.FindQuestionById(question.GetCodeQuestion(), surveyQuestion))
            question.FillMissingInfo(*surveyQuestion);
    });
}

void CQuota::SetIncludeRunning(bool include)
{
    // There is no test for an equal value, so setting the same one again is noted as a change too.
    // The setters below work alike.
    m_settings.includeRunning = include;
    NoteSettingsChange();
}

void CQuota::SetSingleTarget(bool single)
{
    m_settings.singleTarget = single;
    NoteSettingsChange();
}

void CQuota::SetInterviewQuotaType(CQuotaConstants::InterviewQuotaType type)
{
    m_settings.interviewQuotaType = type;
    NoteSettingsChange();
}

void CQuota::SetShowQuotaInVeltoClient(bool show)
{
    m_settings.showInClient = show;
    NoteSettingsChange();
}

void CQuota::SetSaveRunningCounts(bool save)
{
    m_settings.saveRunningCounts = save;
    NoteSettingsChange();
}

void CQuota::SetDefaultAllowOverQuota(CQuotaConstants::AllowOverQuotaType allow)
{
    m_settings.defaultAllowOverQuota = allow;
    NoteSettingsChange();
}

int CQuota::GetMaximumTargetCount(bool resolve) const
{
    if (!resolve || m_maximum.count >= 0)
        return m_maximum.count;
    // The percentage is taken of the survey's minimum: a minimum of 200 at 120 percent gives 240.
    if (m_maximum.percentage >= 0)
        return TruncateTo(m_minimum.count * m_maximum.percentage * 0.01);
    return QuotaTarget::kNotDerived;
}

double CQuota::GetMaximumTargetPercentage(bool resolve) const
{
    if (!resolve || m_maximum.percentage >= 0)
        return m_maximum.percentage;
    // A minimum below 1 is no base for a percentage, so the result is "not derived" instead of a
    // division by zero.
    if (m_maximum.count < 0 || m_minimum.count < 1)
        return QuotaTarget::kNotDerived;
    return PercentageFromCount(m_minimum.count, m_maximum.count);
}

int CQuota::GetObservedCount() const
{
    return LimitedCount(m_counts.Observed(IsIncludeRunning()));
}

int CQuota::GetMissingCount(bool useMaximum) const
{
    // With a target of 100, 70 observed and 12 available contacts, 30 are to do and 18 are
    // missing. With 40 contacts the difference is -10, which gives 0.
    const int64_t toDo = GetToDoCountMinimum(useMaximum);
    return toDo < 1 ? 0 : std::max(0, LimitedCount(toDo - m_counts.available));
}

int CQuota::GetToDoCountMinimum(bool useMaximum) const
{
    // The flag picks the target; "Minimum" in the name refers to the smaller remainder, since
    // running interviews may be subtracted as well. The 64-bit target keeps the subtraction from
    // overflowing an int before LimitedCount.
    const int64_t target = useMaximum ? GetMaximumTargetCount(true) : GetMinimumTarget();
    return LimitedCount(target - m_counts.Observed(IsIncludeRunning()));
}

int CQuota::GetToDoCountMaximum(bool useMaximum) const
{
    const int64_t target = useMaximum ? GetMaximumTargetCount(true) : GetMinimumTarget();
    return LimitedCount(target - m_counts.completed);
}

void CQuota::SetAllocationForFaceAgent(int32_t agent, const CQuotaAllocation& allocation, bool targets, bool counts)
{
    SetAllocation(m_face, agent, allocation, targets, counts);
}

void CQuota::SetAllocationForWebAgent(int32_t agent, const CQuotaAllocation& allocation, bool targets, bool counts)
{
    SetAllocation(m_web, agent, allocation, targets, counts);
}

void CQuota::GetFaceAllocationAgents(std::vector<int32_t>& agents) const
{
    AppendAgents(m_face, agents);
}

void CQuota::GetWebAllocationAgents(std::vector<int32_t>& agents) const
{
    AppendAgents(m_web, agents);
}

void CQuota::RemoveFaceAllocationAgent(int32_t agent)
{
    m_face.Remove(agent);
    for (const auto& question : m_questions)
        RemoveFaceAllocationAgent_Question(question.get(), agent);
}

void CQuota::RemoveFaceAllocationAgent_Question(CQuotaQuestion* question, int32_t agent)
{
    for (const auto& line : question->m_responses)
        RemoveFaceAllocationAgent_Response(line.get(), agent);
}

void CQuota::RemoveFaceAllocationAgent_Response(CQuotaResponse* line, int32_t agent)
{
    // The walk covers the line, its members and the lines of its sub-questions, so the callers
    // above need to loop over direct lines only.
    ForEachNode(*line, [agent](CQuotaResponse& each) { each.m_face.Remove(agent); });
}

void CQuota::RemoveWebAllocationAgent(int32_t agent)
{
    m_web.Remove(agent);
    for (const auto& question : m_questions)
        RemoveWebAllocationAgent_Question(question.get(), agent);
}

void CQuota::RemoveWebAllocationAgent_Question(CQuotaQuestion* question, int32_t agent)
{
    for (const auto& line : question->m_responses)
        RemoveWebAllocationAgent_Response(line.get(), agent);
}

void CQuota::RemoveWebAllocationAgent_Response(CQuotaResponse* line, int32_t agent)
{
    ForEachNode(*line, [agent](CQuotaResponse& each) { each.m_web.Remove(agent); });
}

CQuotaConstants::QuotaQuestionType CQuota::GetQuotaQuestionTypeFromSurveyQuestion(const CQuestion* question)
{
    using Type = CQuotaConstants::QuotaQuestionType;
    // A null question is treated as Unset and ends up Unusable, so callers need no test of their
    // own.
    switch (question ? question->GetTypeQuestion() : QuestionType::Unset) {
    case QuestionType::Closed:
        // Tested before EstMultiple, so a semi-open question is unusable whether it takes one
        // answer or several.
        if (question->EstSemiOuverte())
            return Type::Unusable;
        return question->EstMultiple() ? Type::ClosedMultiple : Type::ClosedSingle;
    case QuestionType::OldNumeric:
    case QuestionType::Numeric:
    case QuestionType::ClosedValues:
    case QuestionType::ClosedRanges: return Type::Numeric;
    default: return Type::Unusable;
    }
}

}  // namespace velto
