/*
 * Lets routing scripts change the interview they run in: set values, skip questions, jump, reorder
 * entries, and switch language or scenario. The keyword map leads each writing method to one of
 * three static run functions, which read the operands, set the result and call the member that
 * does the work on m_writableInterview. Skips and jumps are also recorded in m_impactedResponses,
 * and reordering clears the response lists kept in the context. At compile time a separate search
 * marks the scripts that can reach a skip or a jump, through their own tokens, called functions or
 * modules.
 */
#include "interview-script/masque_rw_language.h"

#include <algorithm>

#include "interview-script/masque_call.h"
#include "interview-script/masque_language_context.h"
#include "interview/masque_saisie.h"
#include "model/language.h"
#include "model/question.h"
#include "model/version.h"
#include "platform/encoding.h"
#include "questionnaire/questionnaire.h"
#include "script/precompiled_function.h"
#include "script/precompiled_module.h"

namespace velto {
namespace {

using Id = MasqueMethodId;
using Object = ObjectType;
using Takes = ParameterCode;

constexpr TokenType kMethod = TokenType::Method;

// These methods give back the question they are called on, which ReduceUnaryMethod relies on.
// SetNextQuestion is kept out of this list because its result is another number.
constexpr Id kMethodsOfQuestion[] = {Id::SetValue, Id::Skip, Id::SkipAndKeepData, Id::ChangeSubQuestionsOrder};
constexpr Id kOtherWriteMethods[] = {Id::SetNextQuestion, Id::GoTo, Id::SetLanguage, Id::SetScenario, Id::SetPosition};
// GoTo counts as skipping because it passes over the entries between the current one and its
// target.
constexpr Id kSkippingMethods[] = {Id::Skip, Id::SkipAndKeepData, Id::GoTo};

/// The function that a token calls, or null. The compiler asks about a script before it has compiled the script's
/// functions, whose tokens still stand as they were written.
const CPrecompiledFunction* FindCalledFunction(const CPrecompiledScript& script, int index)
{
    const CToken& token = *script.GetTokens()[index];
    // Anything but a user function, or a call that is already resolved, needs no search by name.
    if (token.GetType() != TokenType::UserFunction || token.GetCalledFunction())
        return token.GetCalledFunction();
    if (token.GetId<ScopeId>() == ScopeId::Script)
        return script.GetDefinedFunction(token.GetString());
    // A function of a module is written right after the module's name, so the token before it says
    // where to look. At index 0 there is no such token.
    const CPrecompiledModule* module =
        index > 0 ? script.FindModule(script.GetTokens()[index - 1]->GetString()) : nullptr;
    return module ? module->FindExportedFunction(token.GetString()) : nullptr;
}

}  // namespace

constinit CSharedKeywordMap CMasqueRWLanguage::m_pMapMasqueRWKeywords(&CMasqueRWLanguage::PrepareMasqueRWKeywords);

// The same interview is held twice: the base class takes it for reading, and m_writableInterview
// is the way to change it.
CMasqueRWLanguage::CMasqueRWLanguage(CMasqueSaisie& interview, int position, int32_t routingId,
                                     CMasqueLanguageContext* context, bool skipOnly, CMasqueAjaxImpact* impact)
    : CMasqueLanguage(interview, position, routingId, context, nullptr),
      m_writableInterview(&interview),
      m_skipOnly(skipOnly),
      m_impact(impact)
{}

CMasqueRWLanguage::CMasqueRWLanguage(const CQuestionnaire& questionnaire, int32_t questionId)
    : CMasqueLanguage(questionnaire, questionId)
{}

// Keywords and compilation

void CMasqueRWLanguage::AddSetValueMethods(CKeywordMap& keywords)
{
    // SetValue gets one row for each type of value it accepts. All five lead to the same run
    // function, which passes the value on with its type.
    for (const Takes value : {Takes::Number, Takes::NumberArray, Takes::String, Takes::Date, Takes::Variant}) {
        const KeywordRow row = {u"SetValue", kMethod,          Id::SetValue,       Object::Question,
                                {value},     Object::Question, RunMethodQuestionRW};
        keywords.AddKeywords({&row, 1});
    }
}

void CMasqueRWLanguage::PrepareMasqueRWKeywords(CKeywordMap& keywords)
{
    constexpr Object kOne = Object::Question;
    constexpr Object kList = Object::QuestionArray;
    constexpr Object kInterview = Object::Interview;
    static constexpr KeywordRow kRows[] = {
        {u"EndOfSurvey", TokenType::QuestionObject, QuestionObjectId::EndOfSurvey},
        {u"Skip", kMethod, Id::Skip, kOne, {}, kOne, RunMethodQuestionRW},
        {u"Skip", kMethod, Id::Skip, kList, {}, kOne, RunMethodQuestionArrayRW},
        {u"SkipAndKeepData", kMethod, Id::SkipAndKeepData, kOne, {}, kOne, RunMethodQuestionRW},
        {u"SkipAndKeepData", kMethod, Id::SkipAndKeepData, kList, {}, kOne, RunMethodQuestionArrayRW},
        {u"ChangeSubQuestionsOrder",
         kMethod,
         Id::ChangeSubQuestionsOrder,
         kOne,
         {Takes::NumberArray},
         kOne,
         RunMethodQuestionRW},
        {u"SetNextQuestion", kMethod, Id::SetNextQuestion, kOne, {Takes::Question}, kOne, RunMethodQuestionRW},
        {u"GoTo", kMethod, Id::GoTo, kInterview, {Takes::Question}, kInterview, RunMethodInterviewRW},
        {u"SetPosition", kMethod, Id::SetPosition, kInterview, {Takes::Question}, kInterview, RunMethodInterviewRW},
        {u"SetLanguage", kMethod, Id::SetLanguage, kInterview, {Takes::String}, kInterview, RunMethodInterviewRW},
        {u"SetScenario", kMethod, Id::SetScenario, kInterview, {Takes::String}, kInterview, RunMethodInterviewRW},
    };
    keywords = m_pMapMasqueKeywords.Get();
    // The rows are added after the base map has been copied in, as that assignment replaces the
    // whole content. Skip and SkipAndKeepData have two rows each, for one question and for a list,
    // with different run functions.
    AddSetValueMethods(keywords);
    keywords.AddKeywords(kRows);
}

const CKeywordMap& CMasqueRWLanguage::GetKeywordMap() const
{
    return m_pMapMasqueRWKeywords.Get();
}

void CMasqueRWLanguage::FreeKeywords()
{
    m_pMapMasqueRWKeywords.Free();
}

bool CMasqueRWLanguage::IsUsableAsProcedure(const CToken& token) const
{
    const bool isMethod = token.GetType() == kMethod || token.GetType() == TokenType::MethodOrFunction;
    // The id is read as a method id whatever the token is, so it counts only together with
    // isMethod.
    const auto id = token.GetId<Id>();
    return CMasqueLanguage::IsUsableAsProcedure(token) ||
           (isMethod && (IndexOf(kMethodsOfQuestion, id) >= 0 || IndexOf(kOtherWriteMethods, id) >= 0));
}

bool CMasqueRWLanguage::ReduceUnaryMethod(CToken& method, COperandStack& operands, CCompilation& compilation) const
{
    if (!CMasqueLanguage::ReduceUnaryMethod(method, operands, compilation))
        return false;
    // Gives the call the question of its first operand, so that calls can be chained. In
    // Q1.SetValue(2).Skip(), the operand of Skip is the SetValue token, which by then carries Q1.
    if (IndexOf(kMethodsOfQuestion, method.GetId<Id>()) >= 0)
        method.SetQuestion(compilation.GetToken(method.GetParameter(0)).GetQuestion());
    return true;
}

bool CMasqueRWLanguage::IsScriptUsingUnauthorisedModules(const CPrecompiledScript&, const CPrecompiledScript&,
                                                         ScriptFault&, VisitedScripts&)
{
    return false;
}

void CMasqueRWLanguage::FindScriptOptimisationInformation(CPrecompiledScript& script)
{
    // Every run begins with the statements of the script's modules, and of those that its functions own.
    const auto moduleSkips = [](const auto& module) { return module.second->IsCallingSkip(); };
    // One set serves the whole search, so a function reached by several paths is scanned once.
    ExaminedScripts examined;
    script.SetCallingSkip(IsCallingSkip(script, examined) ||
                          std::ranges::any_of(script.GetModuleTable(), moduleSkips) ||
                          IsFunctionModuleCallingSkip(script, examined));
}

bool CMasqueRWLanguage::IsFunctionModuleCallingSkip(const CPrecompiledScript& script, ExaminedScripts& examined)
{
    // Modules owned by a function are searched token by token here, whereas those in the script's
    // module table already carry their answer.
    const auto moduleSkips = [&](const auto& module) { return IsUncompiledModuleCallingSkip(*module, examined); };
    return std::ranges::any_of(script.GetFunctions(), [&](const auto& function) {
        return std::ranges::any_of(function->GetModules(), moduleSkips);
    });
}

bool CMasqueRWLanguage::IsUncompiledModuleCallingSkip(const CPrecompiledScript& module, ExaminedScripts& examined)
{
    const auto entrySkips = [](const auto& entry) { return entry.second->IsCallingSkip(); };
    const auto ownedSkips = [&](const auto& owned) { return IsUncompiledModuleCallingSkip(*owned, examined); };
    // The cases run from the module's own tokens to its table, the modules it owns and those of
    // its functions. The first skip found ends the search.
    return IsCallingSkip(module, examined) || std::ranges::any_of(module.GetModuleTable(), entrySkips) ||
           std::ranges::any_of(module.GetModules(), ownedSkips) || IsFunctionModuleCallingSkip(module, examined);
}

bool CMasqueRWLanguage::IsCallingSkip(const CPrecompiledScript& script, ExaminedScripts& examined)
{
    // Marked before the scan, so that functions calling each other do not recurse for ever.
    examined.insert(&script);
    for (int index = 0; index < script.GetTokenCount(); ++index) {
        const CToken& token = *script.GetTokens()[index];
        if ((token.GetType() == kMethod && IndexOf(kSkippingMethods, token.GetId<Id>()) >= 0) ||
            IsFunctionCallingSkip(script, index, examined))
            return true;
    }
    return false;
}

bool CMasqueRWLanguage::IsFunctionCallingSkip(const CPrecompiledScript& script, int index, ExaminedScripts& examined)
{
    const CPrecompiledFunction* function = FindCalledFunction(script, index);
    // An examined function may count as not skipping without losing a skip. If its scan had found
    // one, the whole search would have ended with true; if its scan is still running, it will find
    // the skip itself.
    if (!function || examined.contains(function))
        return false;
    // The stored answer is used when there is one; otherwise the function's tokens are scanned
    // now.
    return function->HasOptimisationInformation() ? function->IsCallingSkip() : IsCallingSkip(*function, examined);
}

// Running

bool CMasqueRWLanguage::RunMethodQuestionRW(CVeltoLanguage* language, int index, const TokenList& tokens,
                                            SlotList& slots, int&)
{
    CMasqueCall call(language, index, tokens, slots);
    auto* writer = dynamic_cast<CMasqueRWLanguage*>(language);
    const int entry = call.Entry(0);
    // Nothing is written when the script runs in a dialect without write access, for which the
    // cast gives null, or when the entry has no question.
    const bool acts = writer && call.Interview().GetQuestionParNroReponse(entry);
    const auto id = call.GetId<Id>();
    // The result is set before the test below, so the script gets one even when nothing is done:
    // -1 for SetNextQuestion, otherwise the question the method was called on.
    call.ReturnQuestion(id == Id::SetNextQuestion ? -1 : call.Integer(0));
    if (!acts)
        return true;

    switch (id) {
    case Id::SetValue: writer->SetValue(entry, call[1]); break;
    case Id::Skip: writer->Skip(entry); break;
    case Id::SkipAndKeepData: writer->SkipAndKeepData(entry); break;
    case Id::ChangeSubQuestionsOrder: writer->ChangeSubQuestionsOrder(entry, call[1]); break;
    // Only SetNextQuestion gets here. Its result replaces the -1 set above.
    default: call.ReturnQuestion(writer->SetNextQuestion(entry, call.Entry(1)));
    }
    return true;
}

bool CMasqueRWLanguage::RunMethodQuestionArrayRW(CVeltoLanguage* language, int index, const TokenList& tokens,
                                                 SlotList& slots, int&)
{
    CMasqueCall call(language, index, tokens, slots);
    if (auto* writer = dynamic_cast<CMasqueRWLanguage*>(language)) {
        for (const int entry : call.Entries(0)) {
            if (call.GetId<Id>() == Id::Skip)
                writer->Skip(entry);
            else
                writer->SkipAndKeepData(entry);
        }
    }
    // The result carries the numbers of the list the method was called on, whether or not anything
    // was skipped.
    call.Result().SetNumbers(ValueType::Question, call[0].GetNumbers());
    return true;
}

bool CMasqueRWLanguage::RunMethodInterviewRW(CVeltoLanguage* language, int index, const TokenList& tokens,
                                             SlotList& slots, int&)
{
    CMasqueCall call(language, index, tokens, slots);
    const auto id = call.GetId<Id>();
    if (id == Id::SetLanguage || id == Id::SetScenario)
        call.Result().SetValue(ValueType::Interview, nullptr);
    auto* writer = dynamic_cast<CMasqueRWLanguage*>(language);
    if (!writer)
        return true;

    switch (id) {
    case Id::SetLanguage:
        // With m_skipsAndJumps set, changes of language and scenario are passed over without an
        // error, while SetPosition and GoTo still act.
        if (!writer->m_skipsAndJumps)
            writer->SetLanguage(call.Text(1));
        break;
    case Id::SetScenario:
        if (!writer->m_skipsAndJumps)
            writer->SetScenario(call.Text(1));
        break;
    case Id::SetPosition: writer->SetPosition(call.Entry(1)); break;
    case Id::GoTo:
        // The end of the survey is a marker and not an entry, so the raw number is compared before
        // any conversion. It becomes the position after the last entry: with 20 entries the target
        // is 20, and entries up to 19 can be noted as skipped.
        writer->GoTo(call.Integer(1) == kEndOfSurveyEntry ? call.Interview().GetNbreReponse() : call.Entry(1));
        break;
    default: return false;
    }
    return true;
}

void CMasqueRWLanguage::SetValue(int entry, const CTokenRunValue& value)
{
    // In skip-only mode the value is ignored, while skips and jumps still take effect.
    if (!m_skipOnly)
        m_writableInterview->SetQuestionValueFromToken(GetCurrentEntry(), entry, value, GetContext(), m_impact);
}

void CMasqueRWLanguage::Skip(int entry)
{
    m_writableInterview->NePasPoser(GetCurrentEntry(), entry, GetRoutingId(), m_impact);
    // Has to come after the skip, because NoteImpacted looks for the marks that the answers bear
    // by then.
    NoteImpacted(entry);
}

void CMasqueRWLanguage::SkipAndKeepData(int entry)
{
    m_writableInterview->MakeInvisible(GetCurrentEntry(), entry, GetRoutingId(), m_impact);
    NoteImpacted(entry);
}

void CMasqueRWLanguage::GoTo(int target)
{
    if (target < 0)
        return;
    m_writableInterview->AllerA(GetCurrentEntry(), target, GetRoutingId(), m_impact, false);
    // Covers the entries strictly between here and the target: from entry 5 to target 9 it looks
    // at 6, 7 and 8. A jump backwards or to the next entry gives an empty range.
    NoteImpacted(GetCurrentEntry() + 1, target);
}

void CMasqueRWLanguage::NoteImpacted(int first, int end)
{
    for (int entry = first; entry < end; ++entry) {
        const CReponse& answer = Interview().GetReponse(entry);
        // An entry is recorded only if its filter mark names both the current entry and this
        // routing, so entries skipped by another routing are left out.
        if (answer.GetFilteringResponse() == GetCurrentEntry() && answer.GetFiltreID() == GetRoutingId())
            m_impactedResponses.insert(entry);
    }
}

void CMasqueRWLanguage::NoteImpacted(int entry)
{
    const CMasqueSaisie& interview = Interview();
    const CQuestion& question = *interview.GetQuestionParNroReponse(entry);
    // A loop question is followed through all its iterations, and at least once even if its
    // maximum is 0. Other questions have a single pass.
    const int iterations = question.IsLoop() ? std::max<int>(question.GetNbMaxReponse(), 1) : 1;
    for (int iteration = 0; iteration < iterations; ++iteration) {
        // An iteration without a position is passed over. The subtree end is inclusive and the
        // range is not, hence the + 1: a subtree from 10 to 14 gives the range 10 to 15, which
        // looks at 10 through 14.
        if (int first = 0; interview.DonnerPositionItemBoucle(entry, iteration, first))
            NoteImpacted(first, interview.GetSubTreeEnd(first) + 1);
    }
}

void CMasqueRWLanguage::ChangeSubQuestionsOrder(int entry, const CTokenRunValue& order)
{
    m_writableInterview->DoChangeQuestionOrderFromTokenValue(entry, order, nullptr);
    // Stored response lists are keyed by entry position, so after a reordering they could be found
    // under the wrong entry.
    ForgetPositions();
}

int CMasqueRWLanguage::SetNextQuestion(int entry, int next)
{
    if (!Interview().GetQuestionParNroReponse(next))
        return -1;
    std::vector<int> iterations;
    std::vector<int> iterationsOfNext;
    Interview().IsResponseInsideLoop(entry, iterations);
    Interview().IsResponseInsideLoop(next, iterationsOfNext);
    // Both entries must lie in the same iterations of the same depth. Lists {2} and {3} refuse the
    // move with -1, as do {2} and {2, 1}; two empty lists let it go on.
    if (iterations != iterationsOfNext)
        return -1;
    const int moved = m_writableInterview->SetNextQuestion(entry, next);
    ForgetPositions();
    return moved;
}

void CMasqueRWLanguage::ForgetPositions()
{
    // There may be no context, and then nothing is stored that could be out of date.
    if (CMasqueLanguageContext* context = GetContext())
        context->RemoveCachedResponses();
}

void CMasqueRWLanguage::SetPosition(int entry)
{
    if (entry < 0)
        return;
    m_writableInterview->SetReponseActive(entry);
    // An entry that was already answered is marked to be asked again. Entries in other states keep
    // theirs.
    if (Interview().GetReponse(entry).GetTypeReponse() == EntryState::Answered)
        m_writableInterview->GetAdrReponse(entry)->SetTypeReponse(EntryState::AskAgain);
}

void CMasqueRWLanguage::SetLanguage(const CString& name)
{
    const CQuestionnaire& questionnaire = *GetQuestionnaire();
    for (int index = 0; index < questionnaire.GetLanguageCount(); ++index) {
        const CLanguage& language = questionnaire.GetLanguage(index);
        // Either name will do, in any case, and the first language that matches wins. The IETF
        // name is converted from UTF-8 before the comparison.
        if (EqualsNoCase(language.GetAbbreviation(), name) || EqualsNoCase(FromUtf8(language.GetIETFName()), name)) {
            m_writableInterview->SetLanguageId(static_cast<int32_t>(language.GetId()));
            return m_writableInterview->SetCurrentErrorLanguage(static_cast<int32_t>(language.GetId()));
        }
    }
    // Reached only when no language matches: the name is reported and the current language stays.
    Interview().SendInvalidLanguage(name);
}

void CMasqueRWLanguage::SetScenario(const CString& name)
{
    const CQuestionnaire& questionnaire = *GetQuestionnaire();
    for (int index = 0; index < questionnaire.GetVersionCount(); ++index) {
        const CVersion& version = questionnaire.GetVersion(index);
        // Scenarios are the questionnaire's versions, matched by short caption without regard to
        // case. The first match is applied, and an unknown name is only reported.
        if (EqualsNoCase(version.GetShortCaption(), name))
            return m_writableInterview->SetAndImpactVersion(GetCurrentEntry(), version.GetId(), m_impact);
    }
    Interview().SendInvalidVersion(name);
}

}  // namespace velto
