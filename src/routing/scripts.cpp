/*
 * Compiles the scripts of a routing on first use and keeps the results until PrepareCache drops
 * them. The getters for conditions and values each pick a text, a dialect and a cache slot, and
 * hand them to GetPrecompiledStack, which does the locking and compiling. The scripts they give
 * out stay owned by the cache, so they may be used only until the slot is cleared. Two functions
 * work outside the caches: one compiles a free expression and the other looks for the fault in a
 * text. The module search goes through the same getters and so fills the slots as it runs.
 */
#include "questionnaire/questionnaire.h"
#include "routing/filtre.h"
#include "routing/value_scripts.h"
#include "script/compilation.h"
#include "script/precompiled_module.h"
#include "script/velto_language.h"

namespace velto {
namespace {

// Passed as `needsValue`, which is negated on its way to Compile, since the compiler's parameter
// says whether a value may be missing.
constexpr bool kNeedsValue = true;
constexpr bool kMayLeaveNoValue = false;

}  // namespace

// Takes ownership of the new script and deletes the old one at once, so a pointer read from the
// cache earlier must no longer be in use. The release half of the exchange publishes a finished
// script to other threads; the acquire half makes the old one's contents visible before it is
// deleted.
void CScriptCache::Set(std::unique_ptr<CPrecompiledScript> script) noexcept
{
    delete m_script.exchange(script.release(), std::memory_order_acq_rel);
}

void CScriptCache::Clear() noexcept
{
    Set(nullptr);
}

// Translation and the module search both rely on this table. A type that falls to the default has
// neither text treated as a script, so a new type with scripts needs a row here. SetValue, for
// example, gives true for both texts in the Interview dialect.
ValueScripts ValueScriptsOf(const CFiltre& routing)
{
    switch (routing.GetTypeFiltre()) {
    // The value is a script here only when the ignored responses are not set through the GUI.
    case RoutingType::IgnoreResponses: return {!routing.IsIgnoreResponseByGUI(), false, ScriptDialect::Interview};
    case RoutingType::OrderQuestions:
    case RoutingType::OrderResponses: return {true, false, ScriptDialect::Interview};
    case RoutingType::SetValue:
    case RoutingType::SetValueAndSkip: return {true, true, ScriptDialect::Interview};
    case RoutingType::RunScript: return {true, false, ScriptDialect::ReadWrite};
    case RoutingType::WebService: return {true, true, ScriptDialect::WebService};
    case RoutingType::SetQmxProperties: return {true, false, ScriptDialect::Qmx};
    default: return {};
    }
}

// Gives an empty string when there is no condition or when the root of the tree is not a single
// leaf.
CString CFiltre::GetCondition() const
{
    const CCondition* leaf = m_condition ? m_condition->AsLeaf() : nullptr;
    return leaf ? leaf->GetScript() : CString();
}

// Replaces the whole condition tree, blocks included, with one script leaf.
void CFiltre::SetCondition(const CString& script)
{
    auto leaf = std::make_unique<CCondition>();
    leaf->SetConditionType(ConditionType::Script);
    leaf->SetScript(script);
    m_condition = std::move(leaf);
}

// Gives the cached script, compiling it first if the slot is empty. The text, dialect and
// `needsValue` matter only for that first compilation: a filled slot is returned without comparing
// them. On failure `script` is not assigned and the slot stays empty, so the next call compiles
// again.
[[gnu::hot]] bool CFiltre::GetPrecompiledStack(const CPrecompiledScript*& script, const CQuestionnaire& questionnaire,
                                               const CString& text, ScriptDialect dialect, bool needsValue,
                                               CScriptCache& cache) const
{
    // Once the slot is filled, callers get through without taking the lock.
    if (!cache.Get()) {
        const std::lock_guard lock(m_cacheLock);
        // Another thread may have filled the slot while this one waited for the lock. Without the
        // second look its script would be replaced, and so deleted, while already in use.
        if (!cache.Get()) {
            auto compiled = std::make_unique<CPrecompiledScript>();
            int error = 0;
            int position = 0;
            int length = 0;
            if (!MakeCompiler(dialect, questionnaire, m_rule.startQuestionId)
                     ->Compile(text, *compiled, !needsValue, error, position, length))
                return false;
            cache.Set(std::move(compiled));
        }
    }
    script = cache.Get();
    return true;
}

// The leaf has its own slot but borrows the routing's lock and start question, so `routing` must
// be the one that the leaf belongs to.
[[gnu::hot]] bool CCondition::GetPrecompiledScript(const CPrecompiledScript*& script,
                                                   const CQuestionnaire& questionnaire, const CFiltre& routing) const
{
    return routing.GetPrecompiledStack(script, questionnaire, m_script, ScriptDialect::Interview, kNeedsValue,
                                       m_compiled);
}

// Compiles the same text as the leaf's GetPrecompiledScript but lets it end without a value. The
// two results differ in that rule and therefore sit in separate slots.
bool CFiltre::GetConditionSafeCompiledStack(const CPrecompiledScript*& script,
                                            const CQuestionnaire& questionnaire) const
{
    const CCondition* leaf = m_condition ? m_condition->AsLeaf() : nullptr;
    return leaf && GetPrecompiledStack(script, questionnaire, leaf->GetScript(), ScriptDialect::Interview,
                                       kMayLeaveNoValue, m_compiledCondition);
}

bool CFiltre::GetValueTrueSafeCompiledStack(const CPrecompiledScript*& script,
                                            const CQuestionnaire& questionnaire) const
{
    return GetPrecompiledStack(script, questionnaire, m_rule.valueIfTrue, ScriptDialect::Interview, kNeedsValue,
                               m_compiledIfTrue);
}

bool CFiltre::GetValueFalseSafeCompiledStack(const CPrecompiledScript*& script,
                                             const CQuestionnaire& questionnaire) const
{
    return GetPrecompiledStack(script, questionnaire, m_rule.valueIfFalse, ScriptDialect::Interview, kNeedsValue,
                               m_compiledIfFalse);
}

// Shares its slot with the other getters of the value if true. Whichever runs first fixes the
// dialect of the compiled script, so callers have to choose the getter that fits the routing type.
bool CFiltre::GetRWVeltoScriptCompiledStack(const CPrecompiledScript*& script,
                                            const CQuestionnaire& questionnaire) const
{
    return GetPrecompiledStack(script, questionnaire, m_rule.valueIfTrue, ScriptDialect::ReadWrite, kMayLeaveNoValue,
                               m_compiledIfTrue);
}

bool CFiltre::GetWebServiceCompiledStack(const CPrecompiledScript*& script, const CQuestionnaire& questionnaire) const
{
    return GetPrecompiledStack(script, questionnaire, m_rule.valueIfTrue, ScriptDialect::WebService, kMayLeaveNoValue,
                               m_compiledIfTrue);
}

// The value if false holds the script for the error case of a web service.
bool CFiltre::GetWebServiceOnErrorCompiledStack(const CPrecompiledScript*& script,
                                                const CQuestionnaire& questionnaire) const
{
    return GetPrecompiledStack(script, questionnaire, m_rule.valueIfFalse, ScriptDialect::WebService, kMayLeaveNoValue,
                               m_compiledIfFalse);
}

bool CFiltre::GetQMXPropertiesStack(const CPrecompiledScript*& script, const CQuestionnaire& questionnaire) const
{
    return GetPrecompiledStack(script, questionnaire, m_rule.valueIfTrue, ScriptDialect::Qmx, kMayLeaveNoValue,
                               m_compiledIfTrue);
}

// Has to run after a text or the start question changes, because a filled slot is not checked
// against them. Scripts given out before the call are deleted by it.
void CFiltre::PrepareCache(const CQuestionnaire& questionnaire) const
{
    // The same lock guards compilation, so no slot is filled halfway through the clearing.
    const std::lock_guard lock(m_cacheLock);
    m_compiledCondition.Clear();
    m_compiledIfTrue.Clear();
    m_compiledIfFalse.Clear();
    if (!m_condition)
        return;
    for (const CCondition* leaf : m_condition->GetLeaves()) {
        leaf->m_compiled.Clear();
        leaf->NoteQuestionPlace(questionnaire);
    }
}

// Leaves the caches alone: the caller supplies the script object to fill and receives the position
// of an error, which the cached getters discard.
bool CFiltre::GetCompiledStackFromExpression(const CString& expression, CPrecompiledScript& script,
                                             const CQuestionnaire& questionnaire, int32_t questionId, bool byShortcut,
                                             bool needsValue, int& error, int& errorStart, int& errorLength)
{
    const ScriptMode mode = byShortcut ? ScriptMode::ByShortcut : ScriptMode::ById;
    return MakeCompiler(ScriptDialect::Interview, questionnaire, questionId)
        ->Compile(expression, mode, script, !needsValue, error, errorStart, errorLength);
}

// Changes `text` to shortcuts when it can be translated, and the fault's start and length then
// refer to that changed text, not to the one passed in.
ScriptFault CFiltre::FindScriptFault(const CQuestionnaire& questionnaire, CString& text, ScriptDialect dialect,
                                     bool needsValue) const
{
    // `text` is captured by reference, so a call after the translation compiles the translated
    // form. The compiled script is thrown away; only the fault counts.
    const auto faultIn = [&](ScriptMode mode) {
        CPrecompiledScript compiled;
        ScriptFault fault;
        MakeCompiler(dialect, questionnaire, m_rule.startQuestionId)
            ->Compile(text, mode, compiled, !needsValue, fault.code, fault.start, fault.length);
        return fault;
    };
    if (TryTranslateScript(text, ScriptMode::ById, dialect, questionnaire, m_rule.startQuestionId))
        return faultIn(ScriptMode::ByShortcut);
    // A text that cannot be read at all stays as its author wrote it, with shortcuts, where reading it for ids failed;
    // and it may as well be one kept with ids. Read in the wrong form it fails at its first name, so the form that gets
    // further is its own and names the character that fails.
    const ScriptFault byId = faultIn(ScriptMode::ById);
    const ScriptFault byShortcut = faultIn(ScriptMode::ByShortcut);
    // If reading by id fails at character 4 and by shortcut at 19, the shortcut fault is returned.
    // With both at 4, or with no fault by shortcut, the result by id stands.
    return byShortcut.code != ScriptError::None && byShortcut.start > byId.start ? byShortcut : byId;
}

// Adds to `modules` without emptying it, so one set can collect over several routings and a module
// used twice appears once. A script that does not compile adds nothing.
void CFiltre::FindUsedModulesInScript(const CQuestionnaire& questionnaire, std::set<int>& modules) const
{
    const auto addModulesOf = [&](auto getScript) {
        const CPrecompiledScript* script = nullptr;
        if (!(this->*getScript)(script, questionnaire))
            return;
        for (const auto& named : script->GetModuleTable()) {
            // A module that the script defines itself comes from no resource.
            if (named.second->GetIdentifier() >= 0)
                modules.insert(named.second->GetIdentifier());
        }
    };

    const CCondition* leaf = m_condition ? m_condition->AsLeaf() : nullptr;
    // The type is checked here because GetConditionSafeCompiledStack compiles the leaf's text
    // whatever its type.
    if (leaf && leaf->GetConditionType() == ConditionType::Script)
        addModulesOf(&CFiltre::GetConditionSafeCompiledStack);

    const ValueScripts scripts = ValueScriptsOf(*this);
    // Interview is also the dialect reported for a routing without value scripts, so that case has
    // to ask the flags. The other dialects each come from a single routing type.
    switch (scripts.dialect) {
    case ScriptDialect::Interview:
        if (scripts.ifTrue)
            addModulesOf(&CFiltre::GetValueTrueSafeCompiledStack);
        if (scripts.ifFalse)
            addModulesOf(&CFiltre::GetValueFalseSafeCompiledStack);
        break;
    case ScriptDialect::ReadWrite:
        addModulesOf(&CFiltre::GetRWVeltoScriptCompiledStack);
        addModulesOf(&CFiltre::GetValueFalseSafeCompiledStack);
        break;
    case ScriptDialect::WebService:
        addModulesOf(&CFiltre::GetWebServiceCompiledStack);
        addModulesOf(&CFiltre::GetWebServiceOnErrorCompiledStack);
        break;
    case ScriptDialect::Qmx: addModulesOf(&CFiltre::GetQMXPropertiesStack); break;
    }
}

}  // namespace velto
