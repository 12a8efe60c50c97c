// The language's entry points for running a script, and the base behaviour of what the evaluator asks a dialect.

#include <algorithm>
#include <new>
#include <stdexcept>

#include "script/call.h"
#include "script/evaluator.h"
#include "script/precompiled_function.h"
#include "script/precompiled_module.h"
#include "script/run_budget.h"

namespace velto {
namespace {

using Values = CPrecompiledScript::CGlobalValues;

/// Lets a record work on a slot table that its caller made, for as long as this lives.
class CLentSlots {
public:
    CLentSlots(SlotList& own, SlotList& lent) : m_own(own), m_lent(lent) { m_own.swap(m_lent); }
    CLentSlots(const CLentSlots&) = delete;
    CLentSlots& operator=(const CLentSlots&) = delete;
    ~CLentSlots() { m_own.swap(m_lent); }

private:
    SlotList& m_own;
    SlotList& m_lent;
};

bool StartModulesOf(CVeltoLanguage& language, const CPrecompiledScript& script, Values& run, int& error);

/// Gives the module its values and runs its global code, unless the run has started it already. The modules that it
/// can name start first, since that code may read their variables.
bool StartModule(CVeltoLanguage& language, const CPrecompiledModule& module, Values& run, int& error)
{
    if (run.modules.contains(&module))
        return true;
    if (!StartModulesOf(language, module, run, error))
        return false;
    Values& globals = run.modules[&module];
    globals.Allocate(module);
    return CEvaluator(language, run, globals, error, 0).RunStack();
}

/// Starts the modules that the script can name, in the order in which they were defined rather than that of their
/// names: a module's global code may read those defined before it, the ones that it imports included.
[[gnu::hot]] bool StartModulesOf(CVeltoLanguage& language, const CPrecompiledScript& script, Values& run, int& error)
{
    // Most scripts have neither modules nor functions.
    if (script.GetModuleTable().empty() && script.GetModules().empty() && script.GetFunctions().empty())
        return true;
    const CPrecompiledScript::Modules& owned = script.GetModules();
    const auto isOwned = [&](const CPrecompiledModule* module) {
        return std::ranges::any_of(owned, [&](const auto& own) { return own.get() == module; });
    };
    // A module entered from outside was compiled elsewhere, so it cannot name the modules of this script.
    for (const auto& entry : script.GetModuleTable()) {
        if (!isOwned(entry.second) && !StartModule(language, *entry.second, run, error))
            return false;
    }
    for (const auto& module : owned) {
        if (!StartModule(language, *module, run, error))
            return false;
    }
    // A function that imports a file owns the file's modules. They live for the whole run, as the script's do, and
    // can name none of the script's modules, so they start last.
    for (const auto& function : script.GetFunctions()) {
        for (const auto& module : function->GetModules()) {
            if (!StartModule(language, *module, run, error))
                return false;
        }
    }
    return true;
}

}  // namespace

[[gnu::hot]] bool CVeltoLanguage::Run(const CPrecompiledScript& script, CTokenRunValue& result, int& error,
                                      int runContext)
{
    m_runContext = runContext;
    if (script.GetTokenCount() == 0)
        return false;
    try {
        const CRunBudget::Scope budget;
        const CBorrowedValues storage;
        Values& values = storage.Get();
        if (!AllocateValuesAndModules(script, values, error) || !CEvaluator(*this, values, values, error, 0).RunStack())
            return false;
        result.Copy(*values.slots.back());
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
}

bool CVeltoLanguage::RunToken(const CPrecompiledScript& script, SlotList& slots, Values& globals, int& index,
                              int& error, int64_t& steps, int depth)
{
    Values* frame = &globals;
    for (auto& module : globals.modules) {
        if (module.second.script == &script)
            frame = &module.second;
    }
    if (frame->script != &script)
        frame->Allocate(script);
    if (!IsValidIndex(script.GetTokens(), index) || CountOf(slots) < script.GetTokenCount())
        return false;
    const CLentSlots lent(frame->slots, slots);
    try {
        return CEvaluator(*this, globals, *frame, error, depth).RunToken(index, steps);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
}

bool CVeltoLanguage::AllocateValuesAndModules(const CPrecompiledScript& script, Values& values, int& error)
{
    values.Release();
    values.Allocate(script);
    return StartModulesOf(*this, script, values, error);
}

void CVeltoLanguage::DereferenceValues(const CPrecompiledScript&, Values& values)
{
    values.Dereference();
}

void CVeltoLanguage::CopyRunValue(CTokenRunValue& target, const CTokenRunValue& source)
{
    target.Copy(source);
}

bool CVeltoLanguage::Compares(ComparisonId id, const CTokenRunValue& left, const CTokenRunValue& right)
{
    switch (id) {
    case ComparisonId::Equal:
    case ComparisonId::HasAllAndNoOther: return left == right;
    case ComparisonId::NotEqual: return !(left == right);
    case ComparisonId::Less: return left < right;
    case ComparisonId::LessOrEqual: return left <= right;
    case ComparisonId::Greater: return right < left;
    case ComparisonId::GreaterOrEqual: return right <= left;
    case ComparisonId::Has: return left.Has(right);
    case ComparisonId::HasNone: return left.HasNone(right);
    case ComparisonId::HasAll: return left.HasAll(right);
    case ComparisonId::HasAndNoOther: return left.HasAndNoOther(right);
    case ComparisonId::IsIncludedIn: return left.IsIncludedIn(right);
    }
    return false;
}

[[gnu::hot]] void CVeltoLanguage::RunComparator(int index, const TokenList& tokens, SlotList& slots)
{
    const CToken& token = *tokens[index];
    const bool holds =
        Compares(token.GetId<ComparisonId>(), *slots[token.GetParameter(0)], *slots[token.GetParameter(1)]);
    slots[index]->SetValue(holds ? 1.0 : 0.0);
}

void CVeltoLanguage::RunStringSet(const CToken& token, CTokenRunValue& result)
{
    if (const CTokenRunValue* constant = token.GetConstant())
        return result.Copy(*constant);
    CStringArray texts;
    CheckStringSet(token.GetString(), texts);
    result.SetValue(texts);
}

bool CVeltoLanguage::RunProcedure(int index, const TokenList& tokens, SlotList& slots)
{
    CCall call(this, index, tokens, slots);
    if (call.GetId<ProcedureId>() != ProcedureId::SetMaxRun)
        return false;
    const double limit = call.Number(0);
    if (limit == kNoRunLimit || limit > 0)
        m_runLimit = TruncateTo<int64_t>(limit);
    return true;
}

CString CVeltoLanguage::GetRunValueAsString(const CToken&, const CTokenRunValue& value)
{
    return value.GetValueAsString(GetLanguageID());
}

CString CVeltoLanguage::RunObjectType(ValueType type, int16_t dimension)
{
    // In the order of ValueType.
    constexpr const char16_t* kNames[] = {u"number",     u"string",  u"date", u"variant",
                                          u"dictionary", u"boolean", u"null"};
    if (dimension == kArray)
        return u"array";
    return dimension == kScalar && CTokenRunValue::IsBasicType(type) ? kNames[static_cast<int>(type)] : u"unknown";
}

void CVeltoLanguage::RunResponse(int index, const TokenList&, SlotList& slots)
{
    slots[index]->SetRunError();
}

void CVeltoLanguage::RunResponseCount(int index, const TokenList&, SlotList& slots)
{
    slots[index]->SetRunError();
}

void CVeltoLanguage::RunQuestionValue(int index, const TokenList&, SlotList& slots)
{
    slots[index]->SetRunError();
}

void CVeltoLanguage::RunQuestionEntryCode(int index, const TokenList&, SlotList& slots)
{
    slots[index]->SetRunError();
}

bool CVeltoLanguage::RunQuestionObject(const CToken&, CTokenRunValue&)
{
    return false;
}

bool CVeltoLanguage::RunDynamicNumber(const CToken&, CTokenRunValue&)
{
    return false;
}

bool CVeltoLanguage::RunDynamicString(const CToken&, CTokenRunValue&)
{
    return false;
}

bool CVeltoLanguage::RunDynamicDate(const CToken&, CTokenRunValue&)
{
    return false;
}

bool CVeltoLanguage::RunCustomObject(const CToken&, CTokenRunValue&, const TokenList&)
{
    return false;
}

}  // namespace velto
