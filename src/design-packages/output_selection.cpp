// Running a package: the choice of an output, whose contents then make the HTML.

#include "design-packages/qmc_control.h"
#include "design-packages/qmx_page.h"
#include "foundation/static_tools.h"
#include "interview-script/masque_language.h"
#include "interview/masque_saisie.h"
#include "model/question.h"
#include "routing/filtre.h"
#include "screens/element_virtual.h"
#include "web-pages/internet_page_state.h"

namespace velto {
namespace {

using enum QmcErrorType;

// Position -1 passes as well as the index of a reply: with 5 replies, -1 to 4 are accepted and 5
// throws.
void RequireEntry(const CMasqueSaisie& interview, int position)
{
    if (position < -1 || position >= interview.GetNbreReponse())
        ThrowInvalidArgument();
}

}  // namespace

// Gives true or false for a condition that ran, and no value for one that failed to compile or
// run, so that callers can tell a fault from a plain no. An empty condition is false without being
// compiled.
std::optional<bool> CQmxObject::EvaluateCondition(const CString& condition, const CMasqueSaisie& interview,
                                                  int position, const CInternetPageState* state, bool report)
{
    if (condition.IsEmpty())
        return false;
    // The types in a condition depend on the current question, so its compiled form cannot be kept.
    const CQuestion* question = interview.GetQuestionParNroReponse(position);
    CPrecompiledScript script;
    ScriptFault fault;
    if (!CFiltre::GetCompiledStackFromExpression(condition, script, *interview.GetQuestionnaire(),
                                                 question ? question->GetCodeQuestion() : -1, false, true, fault.code,
                                                 fault.start, fault.length))
        return std::nullopt;

    CTokenRunValue value;
    // A result that is not a plain number or Boolean counts as false, not as a fault.
    if (CMasqueLanguage(interview, position, 0, nullptr, state).Run(script, value, fault.code, 0))
        return value.IsPlainNumberOrBoolean() && value.GetValue() != 0;
    // Only a fault at run time is reported; a condition that does not compile has already returned
    // without a report.
    if (report)
        interview.SendScriptRunTimeErrorToDebug(condition, fault.code);
    return std::nullopt;
}

// A given identifier is compared with those of the outputs and no condition runs; without one, the
// first output whose condition holds wins. Callers check the range of the result, because the
// default output is returned unchecked.
std::optional<int> CQmxObject::ChooseOutput(const CString& outputId, const CMasqueSaisie& interview, int position,
                                            const CInternetPageState* conditionState) const
{
    for (int index = 0; index < GetOutputCount(); ++index) {
        const CQmxOutput& output = GetOutput(index);
        const std::optional<bool> chosen =
            outputId.IsEmpty() ? EvaluateCondition(output.GetCondition(), interview, position, conditionState, true)
                               : output.GetID() == outputId;
        // One failing condition ends the search, even if a later output would match.
        if (!chosen)
            return std::nullopt;
        if (*chosen)
            return index;
    }
    // Also reached when the given identifier matches no output.
    return m_defaultOutput;
}

// A condition that fails counts here as one that does not hold, and the search goes on. The answer
// can therefore differ from that of ChooseOutput, which stops at the fault.
int CQmcControl::FindSelectedOutput(const CMasqueSaisie& interview, int position) const
{
    RequireEntry(interview, position);
    for (int index = 0; index < GetOutputCount(); ++index) {
        if (EvaluateCondition(GetOutput(index).GetCondition(), interview, position, nullptr, false).value_or(false))
            return index;
    }
    return GetDefaultOutput();
}

// Sets `output` even when the depth is 0 for want of a valid output.
int CQmcControl::ComputeManagedLoopDepth(const CMasqueSaisie& interview, int position, int& output) const
{
    output = FindSelectedOutput(interview, position);
    if (!IsValidIndex(GetOutputs(), output))
        return 0;
    // The depth is kept as text and translated at this position before it becomes a number, so it
    // may vary with the position.
    return CStaticTools::ToLong(interview.Translate(GetOutput(output).GetManageLoopDepth(), {.position = position}));
}

// Being static, it can be called with a null control, which gives NoOutput. The position is
// checked first, so a bad one throws even then.
QmcErrorType CQmcControl::Run(const CQmcControl* control, const CString& outputId, const CMasqueSaisie& interview,
                              int position, CString& chosenOutputId, CString& head, CString& placeholder, CString& foot,
                              bool& defaultGeneration, const CInternetPageState& state)
{
    RequireEntry(interview, position);
    if (!control)
        return NoOutput;
    const std::optional<int> index = control->ChooseOutput(outputId, interview, position, nullptr);
    if (!index)
        return ConditionFailed;
    // None of the caller's texts has been touched yet, so they keep their values on this failure
    // and the ones above.
    if (!IsValidIndex(control->GetOutputs(), *index))
        return NoOutput;

    if (const CElementVirtual* element = state.GetQMCElement())
        element->SetSelectedOutput(*index);
    const CQmxOutput& output = control->GetOutput(*index);
    chosenOutputId = output.GetID();
    defaultGeneration = output.IsDefaultGeneration();
    return control->GenerateContents(output, interview, position, {head, placeholder, foot}, state);
}

QmcErrorType CQmxPage::Run(const CMasqueSaisie& interview, int& output, CString& head, CMixedText& master,
                           CString& foot, const CString& outputId, CInternetPageState& state) const
{
    const int position = interview.GetReponseActive();
    const std::optional<int> index = ChooseOutput(outputId, interview, position, &state);
    // After a failed condition the caller gets -1 with ConditionFailed, and the selection in the
    // state stays as it was.
    output = index.value_or(-1);
    if (!index)
        return ConditionFailed;
    state.SetSelectedQmpOutput(output);
    if (!IsValidIndex(GetOutputs(), output))
        return NoOutput;

    // Its outside text is escaped once the placeholders are filled, where it lands in the whole page.
    TranslateDynamicFile(GetOutput(output).GetMasterPage(), interview, position, &state, 0, master);
    // GenerateContents fills three texts, but a page hands on only the head and the foot.
    CString dropped;
    return GenerateContents(GetOutput(output), interview, position, {head, dropped, foot}, state);
}

}  // namespace velto
