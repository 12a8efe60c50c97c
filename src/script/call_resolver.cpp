/*
 * Reduces a call whose arguments lie on the operand stack: it settles the meaning, takes the
 * arguments off and puts the call in their place. Resolve branches on the token type; methods,
 * modifiers and procedures go straight to the language, while built-in words are matched against
 * their prototypes or, where they have none, against the rules written out here. Those rules pop
 * from the top, so they meet the last argument first and a separator before each earlier one.
 */
#include "script/call_resolver.h"

#include <vector>

#include "script/precompiled_function.h"
#include "script/precompiled_module.h"

namespace velto {

bool CCallResolver::Resolve(const CPrecompiledScript& script)
{
    switch (m_call.GetType()) {
    case TokenType::Method: return m_language.ReduceUnaryMethod(m_call, m_arguments, m_compilation);
    case TokenType::Modifier: return m_language.ReduceUnaryModifier(m_call, m_arguments, m_compilation);
    case TokenType::UserFunction: return ResolveUserFunction(script);
    case TokenType::Procedure:
        if (!m_language.ReduceProcedure(m_call, m_arguments, m_compilation))
            return false;
        // Not PlaceCall: a procedure leaves no value, so it must not be pushed as an operand.
        m_compilation.AddToFinalStack(m_call);
        return true;
    default: return ResolveBuiltin();
    }
}

bool CCallResolver::PlaceCall()
{
    m_compilation.AddToFinalStack(m_call);
    m_arguments.Push(m_call);
    return true;
}

bool CCallResolver::ResolveUserFunction(const CPrecompiledScript& script)
{
    const CPrecompiledFunction* function = nullptr;
    // For a function of a module, parameter 0 must already be set: it is the position of the token
    // whose text names the module.
    if (m_call.GetId<ScopeId>() == ScopeId::Script)
        function = script.GetDefinedFunction(m_call.GetString());
    else if (const auto* module = script.FindModule(m_compilation.GetToken(m_call.GetParameter(0)).GetString()))
        function = module->FindExportedFunction(m_call.GetString());
    // A later module of the same name may have replaced the one that the tokenizer saw.
    if (!function)
        return m_compilation.Fail(ScriptError::UnknownModuleMember, m_call);

    m_call.SetCalledFunction(function);
    // There is one prototype and no homonym to prefer, so a single attempt with implicit
    // properties allowed takes the place of the two rounds in MatchHomonyms.
    return m_language.ReducePrototypeAndSetReturn(function->GetPrototype(), function->GetReturnType(), m_call, nullptr,
                                                  m_arguments, m_compilation, true) &&
           PlaceCall();
}

bool CCallResolver::ResolveBuiltin()
{
    const bool matched = m_call.GetReturnType() != ObjectType::None && MatchHomonyms(nullptr);
    m_call.SetType(TokenType::Function);
    if (matched)
        return PlaceCall();
    // Read again, because matching may have moved the call to another meaning: a word whose last
    // homonym has no return type also comes to the fixed rules.
    if (m_call.GetReturnType() == ObjectType::None)
        return ApplyFixedRules() && PlaceCall();
    // No attempt was made when every meaning needs an object.
    if (m_compilation.GetFault().code == ScriptError::None)
        m_compilation.Fail(ScriptError::MemberNeedsDot, m_call);
    return false;
}

bool CCallResolver::MatchHomonyms(const CToken* object)
{
    // Keeps the first meaning, since ApplyHomonym changes the call itself and the second round has
    // to start from the beginning.
    const CKeyword first = m_call;
    // With meanings A and B the order is A, B, then A and B with implicit properties, so a plain
    // match of B wins over a match of A that needs them.
    for (const bool allowImplicitProperties : {false, true}) {
        for (m_call.RevertToFirstHomonym(first);; m_call.ApplyHomonym()) {
            // A meaning that cannot apply is skipped without an attempt, so it leaves the fault
            // untouched.
            const bool isCandidate = m_call.GetReturnType() != ObjectType::None &&
                                     (object || m_call.GetTargetObjectType() == ObjectType::None);
            if (isCandidate &&
                m_language.ReducePrototypeAndSetReturn(m_call.GetPrototype(), m_call.GetReturnType(), m_call, object,
                                                       m_arguments, m_compilation, allowImplicitProperties))
                return true;
            if (!m_call.GetHomonym())
                break;
        }
    }
    return false;
}

bool CCallResolver::ApplyFixedRules()
{
    if (m_arguments.IsEmpty())
        return m_compilation.Fail(ScriptError::ValueExpected, m_call);
    // Pop throws on an empty stack, hence the check above.
    const CToken& last = m_arguments.Pop();

    switch (m_call.GetId<FunctionId>()) {
    case FunctionId::AnyNumbers:
    case FunctionId::Avg:
    case FunctionId::Sum:
        m_call.AddParameter(last.GetOrder());
        m_call.SetResult(ValueType::Number);
        return RequireNumbers(last);
    case FunctionId::Shuffle:
        m_call.AddParameter(last.GetOrder());
        m_call.SetResultLike(last);
        return last.GetValueDimension() > kScalar || m_compilation.Fail(ScriptError::ArrayExpected, last);
    case FunctionId::On: return ReduceOn(last);
    case FunctionId::Min:
    case FunctionId::Max: return ReduceMinMax(last);
    case FunctionId::SelectRandom: return ReduceSelectRandom(last);
    default: return true;
    }
}

// Expects a selector and one or more values of one type. For 2, "a", "b" the last value "b" is
// already popped, "a" has to be like it, and 2, which empties the stack, is taken as the selector.
bool CCallResolver::ReduceOn(const CToken& last)
{
    std::vector<const CToken*> reversed = {&last};
    do {
        const CToken* argument = PopEarlierArgument();
        if (!argument)
            return false;
        const bool isSelector = m_arguments.IsEmpty();
        const ValueType type = argument->GetValueType();
        if (isSelector && type != ValueType::Number && type != ValueType::Boolean)
            return m_compilation.Fail(ScriptError::NumberExpected, *argument);
        if (!isSelector && !argument->HasResultLike(last))
            return m_compilation.Fail(ScriptError::MixedParameterTypes, *argument);
        reversed.push_back(argument);
    } while (!m_arguments.IsEmpty());

    // Taken from the back, the arguments become parameters in source order again.
    for (; !reversed.empty(); reversed.pop_back())
        m_call.AddParameter(reversed.back()->GetOrder());
    m_call.SetResultLike(last);
    return true;
}

// Accepts one or more arguments. For 3, 7, 5 it collects 5, 7, 3, checking each as it arrives, and
// adds parameters only once the stack is empty and all have passed.
bool CCallResolver::ReduceMinMax(const CToken& last)
{
    std::vector<const CToken*> reversed = {&last};
    while (RequireNumbers(*reversed.back())) {
        if (m_arguments.IsEmpty()) {
            for (; !reversed.empty(); reversed.pop_back())
                m_call.AddParameter(reversed.back()->GetOrder());
            m_call.SetResult(ValueType::Number);
            return true;
        }
        // Null means that PopEarlierArgument has already recorded the error.
        if (!reversed.emplace_back(PopEarlierArgument()))
            break;
    }
    return false;
}

bool CCallResolver::ReduceSelectRandom(const CToken& last)
{
    // Checked only when a comma and a value can still be beneath, so that a lone argument is
    // reported as a missing parameter and not as a wrong type.
    if (m_arguments.GetCount() >= 2 && !RequireNumbers(last))
        return false;
    const CToken* items = PopEarlierArgument();
    if (!items)
        return false;
    m_call.AddParameter(items->GetOrder());
    m_call.AddParameter(last.GetOrder());
    m_call.SetResultLike(*items);
    return true;
}

const CToken* CCallResolver::PopEarlierArgument()
{
    // The count of 2 covers the comma and the value, so neither Pop can throw. A colon in place of
    // the comma is refused.
    if (m_arguments.GetCount() >= 2 && m_arguments.Pop().GetType() == TokenType::Comma)
        return &m_arguments.Pop();
    m_compilation.Fail(ScriptError::MissingParameter, m_call);
    return nullptr;
}

bool CCallResolver::RequireNumbers(const CToken& argument) const
{
    // Looks at the value type alone, so an array of numbers passes as a single number does.
    return argument.GetValueType() == ValueType::Number || m_compilation.Fail(ScriptError::NumberExpected, argument);
}

}  // namespace velto
