// Whether each routing has what it needs to run, and whether its scripts compile.

#include "foundation/static_tools.h"
#include "model/media_resource.h"
#include "questionnaire/check_helpers.h"
#include "routing/filtre.h"
#include "routing/script_dialect.h"
#include "script/velto_language.h"

namespace velto {
namespace {

/// These three give None for a sound test.
FindingType CheckClosedTest(const CCondition& leaf)
{
    // The type is judged before the responses, so a test of a wrong type gives that finding alone.
    if (!TestsResponses(AsClosedTest(leaf.GetConditionType())))
        return FindingType::ConditionTypeInvalid;
    return leaf.GetResponseIds().empty() ? FindingType::ConditionWithoutResponse : FindingType::None;
}

FindingType CheckNumericTest(const CCondition& leaf)
{
    const ConditionType type = AsNumericTest(leaf.GetConditionType());
    // This test compares with no number, so it passes before the values are looked at.
    if (type == ConditionType::DontKnow)
        return FindingType::None;
    if (!TestsOneValue(type) && !TestsInterval(type))
        return FindingType::ConditionTypeInvalid;
    // The upper value matters to an interval only. Both must be known to be present before they
    // are compared below: from 10 to nothing is a missing value, from 10 to 5 is reversed, and
    // from 5 to 5 is sound.
    if (leaf.GetValueMin() == kEmptyNumber || (TestsInterval(type) && leaf.GetValueMax() == kEmptyNumber))
        return FindingType::ConditionValueMissing;
    return TestsInterval(type) && leaf.GetValueMax() < leaf.GetValueMin() ? FindingType::ConditionValuesReversed
                                                                          : FindingType::None;
}

FindingType CheckAnswerTest(const CCondition& leaf, const CQuestion* question)
{
    if (!question)
        return FindingType::ConditionTypeInvalid;
    // Fits every kind of question, so it is accepted before the kind is looked at, but it still
    // needs a question.
    if (leaf.GetConditionType() == ConditionType::NotAsked)
        return FindingType::None;
    if (question->EstAModalite())
        return CheckClosedTest(leaf);
    // A question that is neither closed nor free numeric admits no other test than the one
    // accepted above.
    return question->EstNumeriqueLibre() ? CheckNumericTest(leaf) : FindingType::ConditionTypeInvalid;
}

// Checks one routing and adds what it finds to the shared results. It keeps references only, so
// the questionnaire, the routing and the results must outlive it. Most failures do not end the
// check, so one routing can give several findings.
class RoutingCheck {
public:
    RoutingCheck(const CQuestionnaire& questionnaire, const CFiltre& routing, CQuestionnaire::CheckResults& results)
        : m_questionnaire(questionnaire), m_routing(routing), m_results(results)
    {}

    void Run()
    {
        const int32_t startId = m_routing.GetCodeQuestionDepart();
        // The chain stops at the first part that fails: without a start question the condition is
        // not looked at, and a null condition never reaches VerifyRoutingCondition. A special
        // start skips all of it and leaves m_start at -1. This has to come before CheckTarget,
        // which reads m_start.
        if (!IsSpecialStartQuestion(startId) &&
            Require(m_questionnaire.FindQuestionById(startId, m_start), FindingType::RoutingStartMissing) &&
            Require(m_routing.GetConditionObject(), FindingType::ConditionTypeInvalid)) {
            m_questionnaire.VerifyRoutingCondition(m_routing.GetConditionObject(), m_results, startId, m_start,
                                                   m_routing.GetCodeFiltre(), m_routing.GetName());
        }
        // One of the four moments is enough.
        Require(m_routing.IsBefore() || m_routing.IsDuring() || m_routing.IsAfter() || m_routing.IsEdits(),
                FindingType::RoutingNeverRuns);
        CheckTarget();
        CheckSettings();
    }

private:
    // Gives back the condition it was handed, so that calls can be chained with && and later ones
    // depend on earlier ones.
    bool Require(bool holds, FindingType otherwise)
    {
        if (!holds)
            m_results.Add(otherwise, m_routing.GetCodeFiltre(), m_routing.GetName());
        return holds;
    }

    void RequireText(const CString& text, FindingType otherwise) { Require(!text.IsEmpty(), otherwise); }

    /// -1, and a finding, when there is none.
    int RequireTarget()
    {
        int target = -1;
        Require(m_questionnaire.FindQuestionById(m_routing.GetCodeQuestionArrivee(), target),
                FindingType::RoutingTargetMissing);
        return target;
    }

    void CheckTarget()
    {
        switch (m_routing.GetTypeFiltre()) {
        case RoutingType::GoTo:
        case RoutingType::GoToWithoutSaving:
        case RoutingType::GoToIncomplete:
        case RoutingType::GoBack:
        case RoutingType::StartRecording:
            // For these types a target of -1 means that none is wanted, which is sound. Any other
            // id is checked like the targets of the types below, which must have one.
            if (m_routing.GetCodeQuestionArrivee() == -1)
                break;
            [[fallthrough]];
        case RoutingType::DoNotAsk:
        case RoutingType::Invisible:
        case RoutingType::AskOnlyIf:
            // A jump may leave loops but not enter one that the start question is outside of.
            Require(m_questionnaire.IsGotoOK(m_start, RequireTarget()), FindingType::RoutingTargetInOtherLoop);
            break;
        case RoutingType::SetValue:
        case RoutingType::SetValueAndSkip:
            // The kind of the target is judged only when it was found, so a missing target gives
            // one finding and not two.
            if (const int index = RequireTarget(); index >= 0) {
                const CQuestion& target = m_questionnaire.GetQuestion(index);
                // Loops of other types than these two are accepted as targets.
                Require(!target.IsChapter() && !target.Is(LoopType::Table) && !target.Is(LoopType::Iteration),
                        FindingType::RoutingTargetTakesNoValue);
            }
            break;
        case RoutingType::IgnoreResponses:
        case RoutingType::OrderQuestions:
        case RoutingType::OrderResponses: RequireTarget(); break;
        default: break;
        }
    }

    void CheckSettings()
    {
        const RoutingType type = m_routing.GetTypeFiltre();
        const int32_t language = m_questionnaire.GetDefaultLanguageId();
        // Receives the positions of the language and version lookups, of which only the success
        // counts.
        int index = 0;
        // GetValueIfTrue holds something different for each type: a result code, a script, a
        // database, a program or a prefix. A type must therefore be checked by its own case and
        // not by whether the text is filled.
        switch (type) {
        case RoutingType::GoToWithoutSaving:
        case RoutingType::GoToIncomplete: return CheckResultCode();
        case RoutingType::Message:
        case RoutingType::CustomLiveAction:
            return RequireText(m_routing.GetLocalisedMessage(language), FindingType::RoutingMessageMissing);
        case RoutingType::IgnoreResponses:
            // The responses to ignore come either from a list picked in the interface or from a
            // script, and only the one in use is checked.
            if (m_routing.IsIgnoreResponseByGUI())
                return RequireText(m_routing.GetIgnoredReponses(), FindingType::RoutingIgnoredResponsesMissing);
            return CheckScript();
        case RoutingType::SetValue:
        case RoutingType::SetValueAndSkip:
        case RoutingType::OrderQuestions:
        case RoutingType::OrderResponses: return CheckScript();
        case RoutingType::Query:
            // Both texts are checked whatever the first gives, so a query that lacks both gets two
            // findings.
            RequireText(m_routing.GetValueIfTrue(), FindingType::RoutingDatabaseMissing);
            return RequireText(m_routing.GetValueIfFalse(), FindingType::RoutingQueryMissing);
        case RoutingType::StartProgram:
            return RequireText(m_routing.GetValueIfTrue(), FindingType::RoutingProgramMissing);
        case RoutingType::StartRecording:
            return RequireText(m_routing.GetValueIfTrue(), FindingType::RoutingPrefixMissing);
        case RoutingType::SendMail:
            RequireText(m_routing.GetLocalisedMailField(language, CFiltre::RoutingCaptionType::To),
                        FindingType::RoutingMailToMissing);
            return RequireText(m_routing.GetLocalisedMailField(language, CFiltre::RoutingCaptionType::From),
                               FindingType::RoutingMailFromMissing);
        case RoutingType::ChangeLanguage:
            Require(m_questionnaire.FindLanguageById(m_routing.GetLanguageId(), index),
                    FindingType::RoutingLanguageMissing);
            break;
        case RoutingType::ChangeVersion:
            Require(m_questionnaire.FindVersionById(m_routing.GetVersionId(), index),
                    FindingType::RoutingVersionMissing);
            break;
        // Types with no settings of their own pass as long as they lie between GoTo and Complete.
        // A new type numbered outside that range would be reported here until it gets a case or
        // the bounds move.
        default: Require(type >= RoutingType::GoTo && type <= RoutingType::Complete, FindingType::RoutingTypeInvalid);
        }
    }

    void CheckResultCode()
    {
        // Starts outside the accepted range, so that a text which sets no number is reported like
        // a bad one. Both 0 and kHighestResultCode are accepted.
        int32_t code = -1;
        CStaticTools::EstLong(m_routing.GetValueIfTrue(), code);
        Require(code >= 0 && code <= kHighestResultCode, FindingType::RoutingResultCodeInvalid);
    }

    void CheckScript()
    {
        // Checked as a plain script and not as a condition, so what it returns does not matter,
        // only whether it compiles.
        m_questionnaire.VerifyScript(m_routing.GetValueIfTrue(), false, false, m_results,
                                     m_routing.GetCodeQuestionDepart(), m_routing.GetCodeFiltre());
    }

    const CQuestionnaire& m_questionnaire;
    const CFiltre& m_routing;
    CQuestionnaire::CheckResults& m_results;
    // The position of the start question, set by Run; -1 before that and for a special start.
    int m_start = -1;
};

}  // namespace

bool CQuestionnaire::CheckRoutings(CheckResults& results) const
{
    // Made before the first finding is added, and asked at the end for the return value.
    const CCheckReport report(results);
    std::vector<int> failedResources;
    std::vector<int> errorCodes;
    PrepareExtensions(false, failedResources, errorCodes);
    // These findings carry the id and name of the resource, where those of the routings carry the
    // id of the routing.
    for (const int index : failedResources)
        results.Add(FindingType::ExtensionDoesNotCompile, GetResource(index).GetId(), GetResource(index).GetName());

    for (const auto& routing : m_routings) {
        // A deleted routing stays in the list but gives no findings.
        if (!routing->IsDeleted())
            RoutingCheck(*this, *routing, results).Run();
    }
    return report.IsClean();
}

bool CQuestionnaire::VerifyRoutingCondition(const CConditionVirtual* condition, CheckResults& results,
                                            int32_t startQuestionId, int startIndex, int32_t routingId,
                                            const CString& routingName) const
{
    const CCheckReport report(results);
    // Each leaf is judged on its own; how the leaves are combined plays no part. The condition
    // must not be null.
    for (const CCondition* leaf : condition->GetLeaves()) {
        if (leaf->GetConditionType() == ConditionType::Always)
            continue;
        // The old number of a closed question's script counts as a script for every kind of question.
        if (AsClosedTest(leaf->GetConditionType()) == ConditionType::Script) {
            // Here the script must give a single number or boolean, since it decides whether the
            // routing applies.
            VerifyScript(leaf->GetScript(), true, false, results, startQuestionId, routingId);
            continue;
        }
        // A leaf that names no question of its own tests the start question. With a start index of
        // -1 there is none, and CheckAnswerTest reports a null question as an invalid type.
        const CQuestion* question = startIndex == -1 ? nullptr : &GetQuestion(startIndex);
        if (leaf->GetQuestionId() > 0)
            FindQuestionById(leaf->GetQuestionId(), question);
        if (const FindingType finding = CheckAnswerTest(*leaf, question); finding != FindingType::None)
            results.Add(finding, routingId, routingName);
    }
    return report.IsClean();
}

bool CQuestionnaire::VerifyScript(const CString& script, bool asCondition, bool allowArray, CheckResults& results,
                                  int32_t startQuestionId, int32_t routingId) const
{
    const CCheckReport report(results);
    CPrecompiledScript compiled;
    std::unique_ptr<CToken> result;
    int error = 0;
    int position = 0;
    int length = 0;
    // Only the outcome, the error number and the result token are used; the compiled script is
    // dropped at the end of the call.
    if (!MakeCompiler(ScriptDialect::Interview, *this, startQuestionId)
             ->VerifyScript(script, ScriptMode::ById, compiled, error, position, length, result)) {
        // A failure with no error number means, for a condition, that there is nothing to
        // evaluate. For other scripts it adds no finding.
        if (error != 0)
            results.Add(FindingType::RoutingScriptError, routingId).SetScriptError(error);
        else if (asCondition)
            results.Add(FindingType::ConditionEmpty, routingId);
    } else if (asCondition && !allowArray && result->GetValueDimension() != kScalar) {
        // The dimension comes before the type, so an array of texts gives this finding only. The
        // result token is read for conditions alone.
        results.Add(FindingType::ConditionIsArray, routingId);
    } else if (asCondition && result->GetValueType() != ValueType::Number &&
               result->GetValueType() != ValueType::Boolean) {
        // Both numbers and booleans serve as a condition; any other type of value ends here.
        results.Add(FindingType::ConditionNotNumber, routingId);
    }
    return report.IsClean();
}

}  // namespace velto
