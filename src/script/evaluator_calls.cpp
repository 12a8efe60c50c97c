// Calls of user functions, and the variables that functions and modules reach in other invocations.

#include <utility>

#include "script/evaluator.h"
#include "script/precompiled_function.h"
#include "script/precompiled_module.h"

namespace velto {
namespace {

constexpr int kMaxCallDepth = 100;
/// How many times the run limit the ended invocations of one run may have taken together.
constexpr int64_t kInvocationsPerLimit = 100;

constexpr size_t kMaxSpareRecords = 8;
constexpr size_t kLargestSpareRecord = 512;
thread_local std::vector<std::unique_ptr<CEvaluator::Values>> spareRecords;

}  // namespace

[[gnu::hot]] CBorrowedValues::CBorrowedValues()
{
    auto& spare = spareRecords;
    if (spare.empty()) {
        spare.reserve(kMaxSpareRecords);
        m_values = std::make_unique<CEvaluator::Values>();
    } else {
        m_values = std::move(spare.back());
        spare.pop_back();
    }
}

[[gnu::hot]] CBorrowedValues::~CBorrowedValues()
{
    auto& spare = spareRecords;
    if (spare.size() < kMaxSpareRecords && m_values->values.size() <= kLargestSpareRecord) {
        m_values->Release();
        spare.push_back(std::move(m_values));
    }
}

CEvaluator::Values* CEvaluator::FindValuesOf(const CPrecompiledModule* module) const
{
    if (!module || module == m_run.script)
        return &m_run;
    const auto found = m_run.modules.find(module);
    return found != m_run.modules.end() ? &found->second : nullptr;
}

void CEvaluator::Bind(Values& frame, int index, Variable variable)
{
    Values::Link& link = frame.ChangeLink(index);
    link.owner = variable.owner;
    link.position = variable.position;
    frame.Point(index, &variable.Value());
}

bool CEvaluator::BindModuleVariable(Values& frame, int index) const
{
    const TokenList& tokens = frame.script->GetTokens();
    const CToken& token = *tokens[index];
    if (token.GetType() != TokenType::Placeholder || token.GetParameterCount() == 0 || frame.links[index].owner)
        return true;

    const CPrecompiledModule* module = frame.script->FindModule(tokens[token.GetParameter(0)]->GetString());
    const int* position = module ? FindByName(module->GetExportedVariables(), token.GetString()) : nullptr;
    Values* values = position ? FindValuesOf(module) : nullptr;
    if (!values || !IsValidIndex(values->slots, *position))
        return false;
    Bind(frame, index, Resolve(*values, *position));
    return true;
}

void CEvaluator::BindArguments(const CToken& call, const CPrecompiledFunction& function, Values& callee)
{
    const int first = call.GetId<ScopeId>() == ScopeId::Script ? 0 : 1;
    for (int index = 0; index < function.GetParameterCount(); ++index) {
        const CPrecompiledFunction::Parameter& parameter = function.GetParameter(index);
        if (first + index >= call.GetParameterCount()) {
            if (parameter.defaultValue)
                m_language.CopyRunValue(callee.values[index], *parameter.defaultValue);
            continue;
        }
        const int argument = call.GetParameter(first + index);
        if (parameter.byValue) {
            m_language.CopyRunValue(callee.values[index], *m_slots[argument]);
        } else if (m_tokens[argument]->GetType() == TokenType::Variable) {
            Bind(callee, index, Resolve(m_frame, m_tokens[argument]->GetParameter(0)));
        } else {
            callee.Point(index, m_slots[argument]);
            callee.ChangeLink(index).isArgument = true;
        }
    }
}

bool CEvaluator::BindGlobals(const CPrecompiledFunction& function, Values& callee) const
{
    Values* home = FindValuesOf(function.GetDefiningModule());
    if (!home)
        return true;
    int index = function.GetParameterCount();
    for (const int position : function.GetGlobalPositions()) {
        if (!IsValidIndex(home->slots, position))
            return false;
        // A module variable that the defining script mentions only further down is not bound there yet.
        BindModuleVariable(*home, position);
        Bind(callee, index++, Resolve(*home, position));
    }
    return true;
}

/// A member that changes its object, such as LoadJSON, may have changed a caller's variable through a parameter of
/// another type, and an assignment to such a parameter goes into an element as it stands. When the call ends, such a
/// variable or element takes its value as an assignment of the parameter would.
bool CEvaluator::KeepDeclaredTypes(const CToken& call, const CPrecompiledFunction& function, Values& callee)
{
    const int first = call.GetId<ScopeId>() == ScopeId::Script ? 0 : 1;
    for (int index = 0; index < function.GetParameterCount(); ++index) {
        const Variable target = Resolve(callee, index);
        const CToken* argument = nullptr;
        if (target.owner != &callee) {
            argument = target.owner->script->GetTokens()[target.position];
        } else if (callee.links[index].isArgument) {
            // An element or a member, of the type that the argument has; the result of an expression is no one's.
            const int position = call.GetParameter(first + index);
            if (m_slots[position] != &m_frame.values[position])
                argument = m_tokens[position];
        }
        if (!argument)
            continue;
        const CToken& declared = *argument;
        const CToken& parameter = *callee.script->GetTokens()[index];
        const CTokenRunValue& value = target.Value();
        const bool kept =
            declared.HasResultLike(parameter) || declared.GetValueType() == ValueType::Unset ||
            declared.GetValueType() == ValueType::Variant ||
            (value.GetRunType() == declared.GetValueType() && value.GetRunDimension() == declared.GetValueDimension());
        if (kept)
            continue;
        bool allowed = true;
        const CVeltoLanguage::VariantConversion* conversion =
            CVeltoLanguage::FindAssignment(declared, parameter, allowed);
        if (!allowed || !conversion) {
            m_error = ScriptError::VariableTypeChange;
            return false;
        }
        CTokenRunValue converted;
        CVeltoLanguage::ConvertVariant(conversion->id, converted, value, &m_language);
        m_language.CopyRunValue(target.Value(), converted);
    }
    return true;
}

bool CEvaluator::RunUserFunction(int index, const CToken& call)
{
    const CPrecompiledFunction* function = call.GetCalledFunction();
    if (m_depth > kMaxCallDepth || !function)
        return false;

    const CBorrowedValues storage;
    Values& callee = storage.Get();
    callee.Allocate(*function);
    BindArguments(call, *function, callee);
    if (!BindGlobals(*function, callee) ||
        !CEvaluator(m_language, m_run, callee, m_error, m_depth + 1, m_runSteps).RunStack() ||
        !KeepDeclaredTypes(call, *function, callee))
        return false;
    // The limit holds for each invocation, and the depth is bounded, but calls that each stay below the limit could
    // still multiply without end: a function that calls itself twice, a loop that calls a loop.
    const int64_t limit = m_language.m_runLimit;
    if (limit != CVeltoLanguage::kNoRunLimit && *m_runSteps / kInvocationsPerLimit > limit) {
        m_error = ScriptError::InfiniteLoop;
        return false;
    }

    if (callee.slots.empty())
        m_slots[index]->SetRunNull();
    else
        m_language.CopyRunValue(*m_slots[index], *callee.slots.back());
    return true;
}

}  // namespace velto
