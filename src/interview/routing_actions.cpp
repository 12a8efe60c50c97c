// The routing actions that run a script, change the presentation or talk to a live page.

#include "interview-script/masque_language.h"
#include "interview-script/masque_rw_language.h"
#include "interview/masque_saisie.h"
#include "interview/translate_context.h"
#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "routing/filtre.h"
#include "routing/script_dialect.h"
#include "screens/screen_group.h"
#include "web-pages/masque_ajax_impact.h"

namespace velto {
namespace {

bool IsForMode(const CGenerationSettings& settings, InterviewMode mode)
{
    switch (mode) {
    case InterviewMode::Web: return settings.IsInternetScreens();
    case InterviewMode::Windows: return settings.IsWindowsScreens();
    case InterviewMode::WindowsCE: return settings.IsWindowsCEScreens();
    }
    return false;
}

/// The index of the first screen group that is not deleted and that `accept` takes, or -1.
template <class Accept>
int FindScreenGroup(const CQuestionnaire& questionnaire, Accept accept)
{
    for (int index = 0; index < questionnaire.GetScreenGroupCount(); ++index) {
        const CScreenGroup& group = questionnaire.GetScreenGroup(index);
        if (!group.IsDeleted() && accept(group))
            return index;
    }
    return -1;
}

}  // namespace

void CMasqueSaisie::IntegrerFiltreLanguage(int /*position*/, const CFiltre& routing, CMasqueAjaxImpact* impact)
{
    if (routing.GetLanguageId() == m_languageId)
        return;
    m_languageId = routing.GetLanguageId();
    SetCurrentErrorLanguage(m_languageId);
    if (impact)
        impact->AddSetLanguage(m_languageId);
}

void CMasqueSaisie::EvaluateScreenGroup(int /*position*/, CMasqueAjaxImpact* impact)
{
    int group =
        FindScreenGroup(*m_questionnaire, [this](const CScreenGroup& each) { return each.IsGroupActive(*this); });
    if (group == -1)
        group = GetDefaultScreenGroup();
    if (impact && group != m_group)
        impact->AddSetScreenGroup(group);
    m_group = group;
}

int CMasqueSaisie::GetDefaultScreenGroup() const
{
    const auto fitsMode = [this](const CScreenGroup& group) { return IsForMode(group.GetSettings(), m_mode); };
    return std::max(FindScreenGroup(*m_questionnaire, fitsMode), 0);
}

bool CMasqueSaisie::FindTargetResponseFromQuestionID(int32_t questionId, int position, int& target) const
{
    const CQuestion* question = nullptr;
    if (!m_questionnaire->FindQuestionById(questionId, question))
        return false;

    target = -1;
    // From inside such a loop, its answer is the one that its first iteration was asked for.
    if (question->Is(LoopType::Preliminary) || question->Is(LoopType::Counter)) {
        for (int loop = FindIterationAbove(position); loop != -1; loop = FindIterationAbove(loop)) {
            if (GetQuestionParNroReponse(loop) == question)
                target = TrouverCodeQuestion(questionId, SearchDirection::Forward, GetParentEntry(loop));
        }
    }
    if (target == -1)
        target = FindNextOrPreviousEntry(questionId, position);
    if (target == -1)
        return false;
    const EntryState state = m_entries[target].GetTypeReponse();
    return state != EntryState::Skipped && state != EntryState::ReadOnly;
}

bool CMasqueSaisie::RunValueScript(int position, const CFiltre& routing, bool ifTrue, CMasqueLanguageContext* cache,
                                   CTokenRunValue& value) const
{
    const CPrecompiledScript* script = nullptr;
    const bool compiled = ifTrue ? routing.GetValueTrueSafeCompiledStack(script, *m_questionnaire)
                                 : routing.GetValueFalseSafeCompiledStack(script, *m_questionnaire);
    if (!compiled) {
        ReportRoutingScriptFault(routing, ifTrue ? routing.GetValueIfTrue() : routing.GetValueIfFalse(),
                                 ScriptDialect::Interview, true);
        return false;
    }

    CMasqueLanguage language(*this, position, routing.GetCodeFiltre(), cache, nullptr);
    int error = 0;
    if (language.Run(*script, value, error, 0))
        return true;
    SendScriptRunTimeErrorToDebug({}, error);
    return false;
}

void CMasqueSaisie::IntegrerSpecifierValeur(int position, const CFiltre& routing, bool ifTrue,
                                            CMasqueLanguageContext* cache, CMasqueAjaxImpact* impact)
{
    // Taken here, so that a value that the live routings of the target give in turn is not taken for this one's.
    ValueGiven* given = m_showing ? std::exchange(m_showing->giving, nullptr) : nullptr;
    int target = -1;
    if (!FindTargetResponseFromQuestionID(routing.GetCodeQuestionArrivee(), position, target))
        return;
    if (ifTrue ? routing.IsDebugIfTrue() : routing.IsDebugIfFalse())
        SendRoutingDebugPoint(position, routing, ifTrue ? DebugBranch::IfTrue : DebugBranch::IfFalse);

    CTokenRunValue value;
    if (!RunValueScript(position, routing, ifTrue, cache, value))
        return;
    SetQuestionValueFromToken(position, target, value, cache, impact);
    if (given) {
        given->target = target;
        given->left = GetReponse(target).GetReponse();
        given->value = std::make_shared<const CTokenRunValue>(std::move(value));
    }
}

void CMasqueSaisie::IntegrerRunVeltoScript(int position, const CFiltre& routing, bool skipOnly,
                                           CMasqueLanguageContext* cache, CMasqueAjaxImpact* impact)
{
    // A script read again as its screen is shown has already run for this showing, and reported what it reports:
    // only its skips and jumps are read on what the screen holds now.
    const bool again = IsReadingAgain();
    const CPrecompiledScript* script = nullptr;
    if (!routing.GetRWVeltoScriptCompiledStack(script, *m_questionnaire)) {
        if (!again)
            ReportRoutingScriptFault(routing, routing.GetValueIfTrue(), ScriptDialect::ReadWrite, false);
        return;
    }
    std::set<int> skippedBefore;
    FindImpactFromVeltoScript(position, routing, skippedBefore);
    if (routing.IsDebugIfTrue() && !again)
        SendRoutingDebugPoint(position, routing, DebugBranch::IfTrue);

    CMasqueRWLanguage language(*this, position, routing.GetCodeFiltre(), cache, skipOnly, impact);
    if (again)
        language.KeepToSkipsAndJumps();
    CTokenRunValue result;
    int error = 0;
    if (!language.Run(*script, result, error, 0)) {
        if (!again)
            SendScriptRunTimeErrorToDebug({}, error);
        return;
    }

    // By moving entries or changing the scenario, the script may have put another's skip at one of these positions.
    std::erase_if(skippedBefore, [&](int entry) {
        return language.GetImpactedResponses().contains(entry) ||
               m_entries[entry].GetFiltreID() != routing.GetCodeFiltre();
    });
    RemoveSelectedImpact(skippedBefore, position, routing, cache, impact);
}

void CMasqueSaisie::FindImpactFromVeltoScript(int position, const CFiltre& routing, std::set<int>& entries) const
{
    const CPrecompiledScript* script = nullptr;
    if (!routing.GetRWVeltoScriptCompiledStack(script, *m_questionnaire) || !script->IsCallingSkip())
        return;
    const std::vector<int> marked = m_entries.FindMarked(position, routing.GetCodeFiltre());
    entries.insert(marked.begin(), marked.end());
}

void CMasqueSaisie::RemoveSelectedImpact(const std::set<int>& entries, int /*position*/, const CFiltre& /*routing*/,
                                         CMasqueLanguageContext* /*cache*/, CMasqueAjaxImpact* impact)
{
    for (const int entry : entries)
        RemoveSkip(entry, impact);
}

void CMasqueSaisie::RemoveImpactFromVeltoScript(int position, const CFiltre& routing, CMasqueLanguageContext* cache,
                                                CMasqueAjaxImpact* impact)
{
    std::set<int> skipped;
    FindImpactFromVeltoScript(position, routing, skipped);
    RemoveSelectedImpact(skipped, position, routing, cache, impact);
}

void CMasqueSaisie::ReportMessage(int position, const CFiltre& routing, CMasqueAjaxImpact& impact) const
{
    const CString message =
        Translate(routing.GetMessageW(m_languageId), {.position = position, .target = GetPageTarget()});
    impact.AddMessage(position, message, routing.EstBloquant());
}

void CMasqueSaisie::ReportIgnoredResponses(int position, const CFiltre& routing, bool holds,
                                           CMasqueAjaxImpact& impact) const
{
    int target = position;
    const bool ownQuestion = holds && routing.GetCodeQuestionDepart() == routing.GetCodeQuestionArrivee();
    if (!ownQuestion && !FindTargetResponseFromQuestionID(routing.GetCodeQuestionArrivee(), position, target))
        return;
    if (!m_entries.Contains(target))
        return;
    std::vector<std::shared_ptr<CMasqueModality>> responses;
    CreateResponsesArray(target, responses, true, true, -1, -1);
    impact.AddIgnoreResponses(target, responses);
}

bool CMasqueSaisie::RunRoutingCustomAjaxResponse(int position, const CFiltre& routing, CMasqueAjaxImpact* impact)
{
    if (impact) {
        const TranslateContext context{.position = position, .target = TextTarget::JsonString};
        impact->AddCustomEvent(position, Translate(routing.GetMessageW(m_languageId), context));
    }
    return false;
}

}  // namespace velto
