// The pass over a list of tokens, and the operands of expressions: constants, groups, indices, members and calls.

#include <algorithm>
#include <iterator>

#include "script/call_resolver.h"
#include "script/stack_compiler.h"
#include "script/token_run_value.h"

namespace velto {
namespace {

/// A token whose type alone tells the type of its value.
struct SimpleValue {
    TokenType token;
    ValueType type;
    // An entry that leaves this out describes a scalar; the sets and the JSON array name kArray.
    int16_t dimension = kScalar;
};

// TakeWhereValueIsExpected searches this table before its switch, so an entry added here takes
// precedence over a case for the same token type there.
constexpr SimpleValue kSimpleValues[] = {
    {TokenType::Number, ValueType::Number},
    {TokenType::String, ValueType::String},
    {TokenType::Boolean, ValueType::Boolean},
    {TokenType::Date, ValueType::Date},
    {TokenType::Null, ValueType::Null},
    {TokenType::NumberSet, ValueType::Number, kArray},
    {TokenType::StringSet, ValueType::String, kArray},
    {TokenType::DateSet, ValueType::Date, kArray},
    {TokenType::JsonArray, ValueType::Variant, kArray},
    {TokenType::JsonDictionary, ValueType::Dictionary},
    {TokenType::DynamicNumber, ValueType::Number},
    {TokenType::DynamicString, ValueType::String},
    {TokenType::DynamicDate, ValueType::Date},
    {TokenType::Response, ValueType::Number},
    {TokenType::ResponseCount, ValueType::Number},
    {TokenType::QuestionValue, ValueType::Number},
    {TokenType::Browser, ValueType::Browser},
    {TokenType::Assert, ValueType::Assert},
    {TokenType::Interview, ValueType::Interview},
    {TokenType::Theme, ValueType::Theme},
    {TokenType::Survey, ValueType::Survey},
    {TokenType::ReservedObject, ValueType::HostObject},
    {TokenType::Message, ValueType::Message},
};

/// What is an error after a value. Stored scripts rely on every other stray token being passed over.
constexpr TokenType kRefusedAfterValue[] = {
    TokenType::Question,       TokenType::Response,
    TokenType::Date,           TokenType::NumberSet,
    TokenType::String,         TokenType::Function,
    TokenType::DynamicNumber,  TokenType::DynamicDate,
    TokenType::DynamicString,  TokenType::Loop,
    TokenType::Variable,       TokenType::Jump,
    TokenType::QuestionObject, TokenType::QuestionEntryCode,
    TokenType::Assignment,     TokenType::Condition,
    TokenType::Procedure,      TokenType::Browser,
    TokenType::CurrentQmc,     TokenType::UserFunction,
};

// True when the token had a homonym to become. The callers then take the token again from the
// start, so it is judged by its new type.
bool SwitchToHomonym(CToken& token)
{
    const bool hasOne = token.GetHomonym() != nullptr;
    token.ApplyHomonym();
    return hasOne;
}

}  // namespace

// One pass from left to right. `list.expectsValue` tells whether the next token must begin a value
// or follow one, and the handlers flip it: in `1 + 2` the numbers arrive in the first state and
// the operator in the second.
bool CStackCompiler::CreateStack(List& list)
{
    // Steps back over ends of lines and tokens that stay off the stack. With a range of 0 to 6
    // whose tokens 4 and 5 are ends of lines, lastCode becomes 3; with no code at all it ends at
    // list.index - 1.
    list.lastCode = list.end - 1;
    while (list.lastCode >= list.index &&
           (!Token(list.lastCode).IsAddToStack() || Token(list.lastCode).GetType() == TokenType::EndOfLine))
        --list.lastCode;

    // A handler may move list.index forward over what it has consumed. It must leave it on the
    // last consumed token, such as a closing parenthesis, because the increment here steps past
    // that one.
    for (; list.index < list.end; ++list.index) {
        CToken& token = Token(list.index);
        if (!token.IsAddToStack())
            continue;
        // An end of line goes to its own handler in both states, before expectsValue is looked at.
        const bool taken = token.GetType() == TokenType::EndOfLine ? TakeEndOfLine(list, token)
                           : list.expectsValue                     ? TakeWhereValueIsExpected(list, token)
                                                                   : TakeWhereOperatorIsExpected(list, token);
        if (!taken)
            return false;
    }
    return FinishList(list);
}

// Pending operators are reduced first, so that the size read below for the jump targets is the one
// the compilation has after that reduction.
bool CStackCompiler::FinishList(List& list)
{
    if (!ReduceOperators(list, kLogic))
        return false;

    // A condition still open here ends with the list. Its jump is the one of the "else" branch if
    // there is one, otherwise that of the condition itself, and it gets the same target as the
    // other jumps to the end.
    if (list.condition)
        list.jumpsToEnd.push_back(list.openElse ? list.openElse : list.condition);
    for (CToken* jump : list.jumpsToEnd)
        jump->AddParameter(m_compilation.GetSize());

    // An empty list is no error at this point; a caller that needs a value counts the operands
    // itself, as CompileValue does.
    if (!list.resolveObjects || list.operands.IsEmpty())
        return true;
    // Only the top operand is treated, and any below it stay as they are. It is taken off first
    // because the token pushed back may be a different one.
    CToken* value = &list.operands.Pop();
    if (!m_language.ReplaceObjectByProperty(value, m_compilation))
        return false;
    list.operands.Push(*value);
    return true;
}

// Compiles a nested range in a variable scope of its own, which lasts until this method returns.
// `opener` only says where to report that the nesting is too deep.
bool CStackCompiler::CompileInner(List& list, const CToken& opener)
{
    // Groups and indices come back here through CreateStack, so nesting in the script becomes
    // recursion in the compiler. This bound keeps it from using up the call stack.
    if (m_depth >= kMaxScriptNesting)
        return Fail(ScriptError::InvalidExpression, opener);
    const CVariableTable::Scope scope(m_variables);
    ++m_depth;
    const bool compiled = CreateStack(list);
    // Counted back before the result is looked at, so a failed range leaves the depth as it found
    // it.
    --m_depth;
    return compiled;
}

// Compiles a range that must give exactly one value and returns its token, or null. An index such
// as `a[]` leaves no operand and fails with `error`, as does a range that leaves two or more.
CToken* CStackCompiler::CompileValue(Range range, bool resolveObjects, const CToken& owner, int error)
{
    COperandStack operands;
    List list(range, operands);
    list.nested = true;
    list.resolveObjects = resolveObjects;
    // The count is tested before Top is read, since an empty range has no top operand.
    const bool compiled =
        CompileInner(list, owner) && (operands.GetCount() == 1 ? RequireValue(operands.Top()) : Fail(error, owner));
    return compiled ? &operands.Top() : nullptr;
}

bool CStackCompiler::TakeWhereValueIsExpected(List& list, CToken& token)
{
    const auto* simple = std::ranges::find(kSimpleValues, token.GetType(), &SimpleValue::token);
    if (simple != std::end(kSimpleValues))
        return TakeValue(list, token, simple->type, simple->dimension);

    switch (token.GetType()) {
    case TokenType::Parenthesis: return TakeGroup(list, token);
    case TokenType::Comparison:
    case TokenType::Operator:
    case TokenType::Index:
    case TokenType::Logic:
    case TokenType::Dot:
    case TokenType::Assignment: return Fail(ScriptError::UnexpectedOperator, token);
    case TokenType::Comma:
    case TokenType::Colon: return Fail(ScriptError::UnexpectedValue, token);
    case TokenType::Question:
    case TokenType::QuestionEntryCode: return TakeQuestion(list, token);
    case TokenType::CurrentQmc:
        return m_language.IsCurrentQMC() ? TakeValue(list, token, ValueType::Qmc, kScalar)
                                         : Fail(ScriptError::NoCurrentPackage, token);
    case TokenType::CurrentQmp:
        return m_language.IsCurrentQMP() ? TakeValue(list, token, ValueType::Qmp, kScalar)
                                         : Fail(ScriptError::NoCurrentPackage, token);
    // A word that can be a method or a function has no object before it here, so it becomes a
    // function. TakeWhereOperatorIsExpected settles the same word the other way after a dot.
    case TokenType::MethodOrFunction:
    case TokenType::PropertyOrFunction: token.SetType(TokenType::Function); [[fallthrough]];
    case TokenType::Function:
    case TokenType::Procedure: return TakeFunction(list, token);
    case TokenType::UserFunction: return TakeUserFunction(list, token);
    case TokenType::QuestionObject:
        m_language.ReduceDynamicQuestion(token);
        token.SetValueType(ValueType::Question);
        TakeExtensibleValue(list, token);
        return true;
    case TokenType::CustomObject1:
    case TokenType::CustomObject2:
    case TokenType::CustomObject3:
        if (!m_language.ReduceCustomObject(token, m_compilation))
            return FailUnlessReported(ScriptError::DotNeedsObject, token);
        TakeExtensibleValue(list, token);
        return true;
    // The module name before a function of that module. It gets no place yet and expectsValue
    // stays true, so the function name arrives in this same state, and TakeUserFunction then pops
    // the module.
    case TokenType::Definition: list.operands.Push(token); return true;
    // A member name without a dot gets a second chance, first under another name, then as its
    // homonym. The token is then taken again, and only when neither applies is it an error.
    case TokenType::Property:
    case TokenType::Method:
        return RenameMemberWord(token) || SwitchToHomonym(token) ? TakeWhereValueIsExpected(list, token)
                                                                 : Fail(ScriptError::MemberNeedsDot, token);
    case TokenType::Variable: return TakeVariable(list, token);
    case TokenType::Declaration: return TakeDeclaration(list, token);
    case TokenType::Jump: return TakeJump(list, token);
    case TokenType::Condition: return TakeConditionWord(list, token);
    case TokenType::Loop: return TakeLoopWord(list, token);
    // A token with no homonym is passed over without an operand, and the list goes on expecting a
    // value.
    default: return !SwitchToHomonym(token) || TakeWhereValueIsExpected(list, token);
    }
}

bool CStackCompiler::TakeWhereOperatorIsExpected(List& list, CToken& token)
{
    switch (token.GetType()) {
    case TokenType::Parenthesis: return Fail(ScriptError::UnexpectedParenthesis, token);
    case TokenType::Operator: {
        const auto id = token.GetId<OperatorId>();
        // These three bind tighter than addition; every other operator id is taken as additive.
        const bool tight = id == OperatorId::Multiply || id == OperatorId::Divide || id == OperatorId::Modulo;
        return TakeOperator(list, token, tight ? kMultiplicative : kAdditive);
    }
    case TokenType::Comparison: return TakeOperator(list, token, kComparison);
    case TokenType::Logic: return TakeOperator(list, token, kLogic);
    // A minus sign can arrive as part of the number: `5 -3` may be the tokens 5 and -3. A negative
    // number after a value is therefore not refused as a stray value, while the 3 of `5 3` is.
    case TokenType::Number:
        return token.GetValue() < 0 ? TakeNegativeNumber(list, token) : Fail(ScriptError::UnexpectedValue, token);
    case TokenType::Index: return TakeIndex(list, token);
    case TokenType::Comma:
    case TokenType::Colon: return TakeSeparator(list, token);
    // The dot waits on the operand stack as a marker for TakeMember. It gets no place, so
    // RequireValue refuses it wherever it is mistaken for a value, and expectsValue stays false
    // because member names are taken in this state.
    case TokenType::Dot:
        if (list.operands.IsEmpty())
            return Fail(ScriptError::DotNeedsObject, token);
        token.SetResult(ValueType::RunError, kScalar);
        list.operands.Push(token);
        return true;
    case TokenType::Property:
    case TokenType::PropertyOrFunction:
    case TokenType::SettableProperty: return TakeMember(list, token, true);
    case TokenType::MethodOrFunction: token.SetType(TokenType::Method); [[fallthrough]];
    case TokenType::Method:
    case TokenType::Modifier: return TakeMember(list, token, false);
    default: break;
    }

    if (SwitchToHomonym(token))
        return TakeWhereOperatorIsExpected(list, token);
    if (token.GetType() == TokenType::Declaration)
        return Fail(ScriptError::UnexpectedDeclaration, token);
    return IndexOf(kRefusedAfterValue, token.GetType()) < 0 || Fail(ScriptError::UnexpectedValue, token);
}

// The token needs its type and its place before ReduceUnary, because a function waiting without
// parentheses, as in `f 3`, is resolved with this value at once.
bool CStackCompiler::TakeValue(List& list, CToken& token, ValueType type, int16_t dimension)
{
    token.SetResult(type, dimension);
    PlaceAndPush(list.operands, token);
    list.expectsValue = false;
    return ReduceUnary(list, list.operands);
}

// For values that a dot or an index may extend. A waiting function must not take them yet: in `f
// a.b` the argument is `a.b`, not `a`. The flag leaves the call to ReduceBareArgument.
void CStackCompiler::TakeExtensibleValue(List& list, CToken& token)
{
    PlaceAndPush(list.operands, token);
    list.expectsValue = false;
    list.hasBareArgument = list.function != nullptr;
}

bool CStackCompiler::TakeQuestion(List& list, CToken& token)
{
    int16_t dimension = kScalar;
    ValueType type = ValueType::Unset;
    return m_language.ReduceQuestion(token, dimension, type) ? TakeValue(list, token, type, dimension)
                                                             : Fail(ScriptError::UnknownDynamicQuestion, token);
}

// Compiles the group on an operand stack of its own. If a function waits in the outer list, these
// operands are its arguments, so `f(1, 2)` and `(1 + 2)` take the same path.
bool CStackCompiler::TakeGroup(List& list, CToken& parenthesis)
{
    if (parenthesis.GetId<BracketId>() == BracketId::Close)
        return Fail(ScriptError::UnexpectedParenthesis, parenthesis);
    const auto close = FindSubList(list, TokenType::Parenthesis, BracketId::Open, BracketId::Close);
    if (!close)
        return Fail(ScriptError::MissingParenthesis, parenthesis);

    COperandStack operands;
    // The range leaves out both parentheses and its end is exclusive: with the opening one at 4
    // and the closing one at 9, tokens 5 to 8 are compiled.
    List group({list.index + 1, *close}, operands);
    group.nested = true;
    if (!CompileInner(group, parenthesis) || !ReduceUnary(list, operands))
        return false;
    // Checked after the call is reduced, as several operands are fine as arguments but not as a
    // value: `(1, 2)` with no function before it fails here.
    if (operands.GetCount() > 1)
        return Fail(ScriptError::InvalidExpression, parenthesis);
    // A group that leaves nothing pushes nothing, and the list goes on expecting a value.
    if (!operands.IsEmpty()) {
        list.operands.Push(operands.Top());
        list.expectsValue = false;
    }
    list.index = *close;
    return true;
}

bool CStackCompiler::TakeIndex(List& list, CToken& bracket)
{
    if (bracket.GetId<BracketId>() == BracketId::Close)
        return Fail(ScriptError::UnexpectedBracket, bracket);
    const auto close = FindSubList(list, TokenType::Index, BracketId::Open, BracketId::Close);
    if (!close)
        return Fail(ScriptError::MissingBracket, bracket);

    CToken* index = CompileValue({list.index + 1, *close}, true, bracket);
    if (!index)
        return false;
    // ReduceIndice expects the index on top and the indexed value right under it.
    list.operands.Push(*index);
    list.index = *close;
    if (!ReduceIndice(list, bracket))
        return false;
    // Only a bracket that ReduceIndice turned into an accessor, one with a string key, can start a
    // dictionary assignment here. list.index already stands on the closing bracket, from where the
    // look ahead starts.
    return bracket.GetType() != TokenType::Accessor || !IsAssignmentNext(list) || AssignDictionaryMember(list);
}

// Pops the index and the indexed value and pushes the bracket as their result. The type of the
// index picks the meaning: a string is a key, a number is a position.
bool CStackCompiler::ReduceIndice(List& list, CToken& bracket)
{
    if (list.operands.GetCount() < 2)
        return Fail(ScriptError::ValueExpected, bracket);
    const CToken& index = list.operands.Pop();
    const CToken& indexed = list.operands.Pop();
    const ValueType type = indexed.GetValueType();

    if (index.IsScalar(ValueType::String)) {
        if (type != ValueType::Dictionary && type != ValueType::Variant)
            return Fail(ScriptError::AccessorNeedsDictionary, bracket);
        bracket.SetType(TokenType::Accessor);
        // The type of a dictionary member is not known while compiling, so the result is a
        // variant.
        bracket.SetResult(ValueType::Variant);
    } else if (!index.IsScalar(ValueType::Number)) {
        return Fail(ScriptError::InvalidIndex, bracket);
    } else if (indexed.GetValueDimension() > kScalar) {
        // Each index takes off one dimension: with a two-dimensional `a`, `a[1]` is still an array
        // and `a[1][2]` is a scalar.
        bracket.SetResult(type, static_cast<int16_t>(indexed.GetValueDimension() - 1));
        if (type == ValueType::Question)
            bracket.SetQuestion(indexed.GetQuestion());
    } else if (type == ValueType::Variant) {
        bracket.SetResult(ValueType::Variant);
    } else {
        return Fail(ScriptError::IndexNeedsArray, bracket);
    }

    // The places of the operands, the indexed value first and the index second; code that reads
    // these parameters depends on that order.
    bracket.AddParameter(indexed.GetOrder());
    bracket.AddParameter(index.GetOrder());
    PlaceAndPush(list.operands, bracket);
    // The index was already checked by CompileValue, so only the indexed operand still needs it. A
    // dot left on the stack is refused here.
    return RequireValue(indexed);
}

// Expects the object and then the dot on top of the stack, and pops both. A property becomes a
// value straight away; a method becomes the waiting function of the list and gets its arguments
// later.
bool CStackCompiler::TakeMember(List& list, CToken& member, bool isProperty)
{
    if (list.operands.GetCount() < 2)
        return Fail(ScriptError::DotNeedsObject, member);
    if (list.operands.Pop().GetType() != TokenType::Dot)
        return Fail(ScriptError::MemberNeedsDot, member);
    const CToken& object = list.operands.Pop();

    int error = ScriptError::None;
    // The language may give a precise error; the general one is used only when it gives none.
    if (isProperty ? !m_language.ReduceProperty(object, member, error)
                   : !m_language.ReduceMethod(object, member, error))
        return Fail(error != ScriptError::None ? error : ScriptError::UnsupportedMember, member);
    if (!RequireValue(object))
        return false;

    if (!isProperty) {
        if (member.GetType() != TokenType::Modifier)
            member.SetType(TokenType::Method);
        // The arguments must arrive as values. Without this, the parenthesis after the method name
        // would be refused as unexpected.
        list.expectsValue = true;
        return TakeFunction(list, member);
    }
    // A settable property keeps that type only as the target of an assignment. When it is merely
    // read, it becomes a plain property below.
    if (member.GetType() == TokenType::SettableProperty && IsAssignmentNext(list))
        return AssignProperty(list, member);
    member.SetType(TokenType::Property);
    PlaceAndPush(list.operands, member);
    return true;
}

// Only remembers the call; ReduceUnary resolves it once its arguments are compiled. A list holds
// one waiting function, so `f g 3` is ambiguous, while in `f(g(3))` the inner call has a list of
// its own.
bool CStackCompiler::TakeFunction(List& list, CToken& call)
{
    if (list.function)
        return Fail(ScriptError::AmbiguousSyntax, call);
    list.function = &call;
    list.functionOnThisLine = true;
    return true;
}

bool CStackCompiler::TakeUserFunction(List& list, CToken& call)
{
    if (!TakeFunction(list, call))
        return false;
    if (call.GetId<ScopeId>() == ScopeId::Script)
        return true;
    if (list.operands.IsEmpty() || list.operands.Top().GetType() != TokenType::Definition)
        return Fail(ScriptError::ModuleExpected, call);
    CToken& module = list.operands.Pop();
    Place(module);
    // The module takes the first parameter of the call, which is why the evaluator starts the
    // arguments at 1 for functions outside the script scope.
    call.AddParameter(module.GetOrder());
    return true;
}

// Resolves the waiting function with `arguments`, or does nothing when none waits.
bool CStackCompiler::ReduceUnary(List& list, COperandStack& arguments)
{
    if (!list.function)
        return true;
    CToken& call = *list.function;
    list.function = nullptr;
    list.functionOnThisLine = false;

    // Copied beforehand, because resolving the call changes the stack and the checks below need
    // the operands as they were given.
    const TokenList given = arguments.GetTokens();
    if (call.GetType() == TokenType::Loop
            ? !ReduceOldFor(call, arguments)
            : !CCallResolver(m_language, m_compilation, call, arguments).Resolve(m_script))
        return FailUnlessReported(ScriptError::InvalidExpression, call);
    // Drops any fault noted on the way to a successful call, so that FailUnlessReported does not
    // report it for a later error.
    m_fault = {};

    // A call that takes any value must not have taken a separator or a dot for one.
    if (!given.empty() && !RequireValue(*given.back()))
        return false;
    // Separators may stand between arguments, an exemption that the check of the last token above
    // does not make.
    return std::ranges::all_of(given,
                               [&](const CToken* token) { return token->IsSeparator() || RequireValue(*token); });
}

bool CStackCompiler::ReduceBareArgument(List& list)
{
    if (!list.hasBareArgument)
        return true;
    list.hasBareArgument = false;

    // The argument moves to a stack of its own, so the call cannot take operands that lie below
    // it.
    COperandStack argument;
    argument.Push(list.operands.Pop());
    if (!ReduceUnary(list, argument))
        return false;
    // A call that leaves no result puts the list back to expecting a value.
    if (argument.IsEmpty())
        list.expectsValue = true;
    else
        list.operands.Push(argument.Top());
    return true;
}

// Searches from the token after the current one, and gives list.end when the rest of the list has
// no end of line.
int CStackCompiler::FindEndOfLine(const List& list) const
{
    int index = list.index + 1;
    while (index < list.end && Token(index).GetType() != TokenType::EndOfLine)
        ++index;
    return index;
}

// Placing comes first, as whoever takes the operand refers to it by the order that Place gives.
void CStackCompiler::PlaceAndPush(COperandStack& operands, CToken& token)
{
    Place(token);
    operands.Push(token);
}

// A negative order means that the token was never placed, so no slot will hold its value.
bool CStackCompiler::RequireValue(const CToken& operand)
{
    return operand.GetOrder() >= 0 || Fail(ScriptError::InvalidExpression, operand);
}

// Keeps a fault that has both a code and a length. A code without a length is reported again at
// `token`, and `code` serves only when there is none. The result is false in each case, so callers
// can return it directly.
bool CStackCompiler::FailUnlessReported(int code, const CToken& token)
{
    const bool hasCode = m_fault.code != ScriptError::None;
    if (!hasCode || m_fault.length == 0)
        Fail(hasCode ? m_fault.code : code, token);
    return false;
}

}  // namespace velto
