// Conditions and loops, which become jumps.

#include "script/stack_compiler.h"

namespace velto {
namespace {

void SetTargets(const TokenList& jumps, int target)
{
    for (CToken* jump : jumps)
        jump->AddParameter(target);
}

/// ScriptError::None when the aggregate loop can gather values of the item's type.
int CheckAggregateItem(LoopId id, const CToken& item)
{
    const bool isScalar = item.GetValueDimension() == kScalar;
    const bool isNumbers = item.GetValueType() == ValueType::Number && item.GetValueDimension() <= kArray;
    if (id == LoopId::ForSum)
        return isNumbers || (isScalar && item.GetValueType() != ValueType::Date) ? ScriptError::None
                                                                                 : ScriptError::CannotAdd;
    if (id == LoopId::ForSet)
        return isNumbers ? ScriptError::None : ScriptError::CannotAdd;
    return isNumbers && isScalar ? ScriptError::None : ScriptError::CannotCompare;
}

}  // namespace

void CStackCompiler::PlaceJump(CToken& token, JumpId id, std::initializer_list<int> parameters)
{
    token.SetType(TokenType::Jump);
    token.SetValue(id);
    for (const int parameter : parameters)
        token.AddParameter(parameter);
    Place(token);
}

CToken* CStackCompiler::CompileCondition(Range range, const CToken& owner)
{
    CToken* condition = CompileValue(range, true, owner);
    const bool usable =
        condition && (condition->IsScalarNumberOrBoolean() || Fail(ScriptError::BooleanExpected, *condition));
    return usable ? condition : nullptr;
}

bool CStackCompiler::TakeConditionWord(List& list, CToken& token)
{
    if (list.function)
        return Fail(ScriptError::AmbiguousSyntax, token);
    switch (token.GetId<ConditionId>()) {
    case ConditionId::If: return ReduceIf(list, token);
    case ConditionId::Else:
    case ConditionId::ElseIf: return TakeElse(list, token);
    default: return Fail(ScriptError::IfSyntax, token);
    }
}

// c1, If (to L1 when 0), A, ElseIf (to END), L1: c2, Then (to L2 when 0), B, Else (to END), L2: C, END
bool CStackCompiler::ReduceIf(List& list, CToken& token)
{
    const auto then = FindTokenType(list, TokenType::Condition, ConditionId::Then);
    if (!then)
        return Fail(ScriptError::IfSyntax, token);
    const CToken* condition = CompileCondition({list.index + 1, *then}, token);
    if (!condition)
        return false;
    PlaceJump(token, JumpId::IfZero, {condition->GetOrder()});

    list.index = *then;
    const auto endIf = FindSubList(list, TokenType::Condition, ConditionId::If, ConditionId::EndIf);
    if (!endIf)
        return Fail(ScriptError::MissingEndIf, token);

    COperandStack operands;
    List body({*then + 1, *endIf}, operands);
    body.condition = &token;
    body.loop = list.loop;
    if (!CompileInner(body, token))
        return false;
    while (!operands.IsEmpty()) {
        const CToken& left = operands.Pop();
        if (!m_language.IsUsableAsProcedure(left))
            return Fail(ScriptError::UnexpectedValue, left);
    }
    list.index = *endIf;
    return true;
}

bool CStackCompiler::TakeElse(List& list, CToken& token)
{
    if (!list.condition || !list.operands.IsEmpty())
        return Fail(ScriptError::UnexpectedValue, token);
    if (list.openElse)
        return Fail(ScriptError::ElseAlreadyFound, token);

    const bool isLastBranch = token.GetId<ConditionId>() == ConditionId::Else;
    PlaceJump(token, JumpId::Always);
    list.condition->AddParameter(m_compilation.GetSize());
    ++m_branch;
    if (isLastBranch) {
        list.openElse = &token;
        return true;
    }

    list.jumpsToEnd.push_back(&token);
    const auto then = FindTokenType(list, TokenType::Condition, ConditionId::Then);
    if (!then)
        return Fail(ScriptError::IfSyntax, *list.condition);
    list.condition = &Token(*then);
    const CToken* condition = CompileValue({list.index + 1, *then}, true, *list.condition);
    if (!condition)
        return false;
    // Unlike "If", this takes no boolean.
    if (!condition->IsScalar(ValueType::Number))
        return Fail(ScriptError::NumberExpected, *condition);
    PlaceJump(*list.condition, JumpId::IfZero, {condition->GetOrder()});
    list.index = *then;
    return true;
}

bool CStackCompiler::TakeLoopWord(List& list, CToken& token)
{
    if (list.function)
        return Fail(ScriptError::AmbiguousSyntax, token);
    const auto id = token.GetId<LoopId>();
    switch (id) {
    case LoopId::ForSum:
    case LoopId::ForSet:
    case LoopId::ForMax:
    case LoopId::ForMin: return AnalyseOldFor(list, token) && TakeFunction(list, token);
    case LoopId::For: return ReduceFor(list, token);
    case LoopId::While: return ReduceWhile(list, token);
    case LoopId::Break:
    case LoopId::Continue:
        if (!list.loop)
            return Fail(id == LoopId::Break ? ScriptError::BreakSyntax : ScriptError::ForSyntax, token);
        (id == LoopId::Break ? list.loop->breaks : list.loop->continues).push_back(&token);
        PlaceJump(token, JumpId::Always);
        return true;
    case LoopId::Next:
    case LoopId::To: return Fail(ScriptError::ForSyntax, token);
    default: return Fail(ScriptError::WhileSyntax, token);
    }
}

bool CStackCompiler::CompileLoopBody(Range range, const CToken& owner, LoopJumps& jumps)
{
    COperandStack dropped;
    List body(range, dropped);
    body.loop = &jumps;
    return CompileInner(body, owner);
}

// START: condition, While (to EXIT when 0), body, EndWhile (to START), EXIT
bool CStackCompiler::ReduceWhile(List& list, CToken& token)
{
    const int endOfLine = FindEndOfLine(list);
    if (endOfLine == list.end)
        return Fail(ScriptError::WhileSyntax, token);
    const int start = m_compilation.GetSize();
    const CToken* condition = CompileCondition({list.index + 1, endOfLine}, token);
    if (!condition)
        return false;

    list.index = endOfLine;
    const auto endWhile = FindSubList(list, TokenType::Loop, LoopId::While, LoopId::EndWhile);
    if (!endWhile)
        return Fail(ScriptError::ForSyntax, token);
    PlaceJump(token, JumpId::IfZero, {condition->GetOrder()});

    LoopJumps jumps;
    if (!CompileLoopBody({endOfLine + 1, *endWhile}, token, jumps))
        return false;
    SetTargets(jumps.continues, m_compilation.GetSize());
    PlaceJump(Token(*endWhile), JumpId::Always, {start});
    jumps.breaks.push_back(&token);
    SetTargets(jumps.breaks, m_compilation.GetSize());
    list.index = *endWhile;
    return true;
}

// start, limit, assignment, TEST: test (to EXIT past the limit), body, Next (increment), jump to TEST, EXIT
bool CStackCompiler::ReduceFor(List& list, CToken& token)
{
    const CToken* counter = Ahead(list);
    CToken* test = nullptr;
    if (!CompileForHead(list, token, test))
        return false;

    const auto next = FindSubList(list, TokenType::Loop, LoopId::For, LoopId::Next);
    if (!next)
        return Fail(ScriptError::ForSyntax, token);
    const Range body = {list.index + 1, *next};
    list.index = *next;
    const int last = FindEndOfLine(list) - 1;
    const bool namesCounter = last == *next + 1 && Token(last).GetType() == TokenType::Variable &&
                              Token(last).GetString() == counter->GetString();
    if (last != *next && !namesCounter)
        return Fail(ScriptError::ForSyntax, token);

    LoopJumps jumps;
    if (!CompileLoopBody(body, token, jumps))
        return false;
    SetTargets(jumps.continues, m_compilation.GetSize());
    PlaceJump(Token(*next), JumpId::Increment, {test->GetParameter(0)});
    PlaceJump(m_compilation.NewToken({}, Token(*next)), JumpId::Always, {test->GetOrder()});
    jumps.breaks.push_back(test);
    SetTargets(jumps.breaks, m_compilation.GetSize());
    list.index = last;
    return true;
}

/// Compiles "For counter = start To limit" up to the test, and moves to the end of that line.
bool CStackCompiler::CompileForHead(List& list, CToken& token, CToken*& test)
{
    const CToken* counter = Ahead(list);
    if (!counter || counter->GetType() != TokenType::Variable)
        return Fail(ScriptError::ForSyntax, token);
    const CVariablePosition* variable = m_variables.Find(counter->GetString());
    if (!variable)
        return Fail(ScriptError::UndefinedVariable, *counter);
    CToken& declaration = m_compilation.GetToken(variable->position);
    if (!Ahead(list, 3) || !Ahead(list, 2)->Is(TokenType::Comparison, ComparisonId::Equal))
        return Fail(ScriptError::ForSyntax, token);
    list.index += 2;
    CToken& assignment = m_compilation.NewToken({TokenType::Assignment, AssignmentId::Copy}, Token(list.index));

    const auto compileBound = [&](int end, int countError) -> CToken* {
        CToken* bound = CompileValue({list.index + 1, end}, true, token, countError);
        list.index = end;
        const bool usable = bound && (bound->IsScalar(ValueType::Number) || Fail(ScriptError::NumberExpected, *bound));
        return usable ? bound : nullptr;
    };
    const auto to = FindTokenType(list, TokenType::Loop, LoopId::To);
    if (!to)
        return Fail(ScriptError::ForSyntax, token);
    CToken* start = compileBound(*to, ScriptError::InvalidExpression);
    if (!start)
        return false;
    const int endOfLine = FindEndOfLine(list);
    if (endOfLine == list.end)
        return Fail(ScriptError::ForSyntax, token);
    const CToken* limit = compileBound(endOfLine, ScriptError::ForSyntax);
    if (!limit || !CheckAffectation(assignment, declaration, start))
        return false;

    assignment.AddParameter(declaration.GetOrder());
    assignment.AddParameter(start->GetOrder());
    Place(assignment);
    test = &m_compilation.NewToken({}, token);
    PlaceJump(*test, JumpId::ForTest, {declaration.GetOrder(), limit->GetOrder()});
    return true;
}

/// Makes the name in `ForSum("I", ...)` the declaration of the counter, which is then the first token of the group.
bool CStackCompiler::AnalyseOldFor(List& list, CToken& token)
{
    int index = list.index;
    const auto nextOfType = [&](TokenType type) -> CToken* {
        do {
            ++index;
        } while (index < list.end && Token(index).GetType() == TokenType::EndOfLine);
        return index < list.end && Token(index).GetType() == type ? &Token(index) : nullptr;
    };

    const CToken* parenthesis = nextOfType(TokenType::Parenthesis);
    CToken* counter = nextOfType(TokenType::String);
    if (!parenthesis || parenthesis->GetId<BracketId>() != BracketId::Open || !counter)
        return Fail(ScriptError::VariableNameExpected, token);
    if (!CVeltoLanguage::IsValidVariableName(counter->GetString()))
        return Fail(ScriptError::InvalidVariableName, *counter);
    if (m_variables.Find(counter->GetString()))
        return Fail(ScriptError::VariableAlreadyDefined, *counter);
    CToken* comma = nextOfType(TokenType::Comma);
    if (!comma)
        return Fail(ScriptError::MissingParameter, *counter);

    counter->SetType(TokenType::Declaration);
    counter->SetValue(DeclarationId::Counter);
    counter->SetResult(ValueType::Number);
    comma->SetAddToStack(false);
    token.SetString(ToUpper(counter->GetString()));
    m_variables.Set(token.GetString(), {m_compilation.GetSize(), CVariablePosition::Kind::Local});
    return true;
}

// counter, limit, loop start, HEAD: head (to EXIT past the limit), item, loop word (to HEAD), EXIT
bool CStackCompiler::ReduceOldFor(CToken& token, COperandStack& operands)
{
    if (operands.GetCount() < 3)
        return Fail(ScriptError::MissingParameter, token);
    const CToken& item = operands.Pop();
    const CToken& separator = operands.Pop();
    const CToken& limit = operands.Pop();
    const auto id = token.GetId<LoopId>();
    if (const int error = CheckAggregateItem(id, item); error != ScriptError::None)
        return Fail(error, token);
    if (separator.GetType() != TokenType::Comma)
        return Fail(ScriptError::MissingParameter, separator);
    if (!limit.IsScalar(ValueType::Number))
        return Fail(ScriptError::NumberExpected, separator);

    constexpr int kFirstCount = 1;
    const int counter = m_variables.Find(token.GetString())->position;
    CToken& start = m_compilation.NewToken({TokenType::LoopStart, kFirstCount}, token);
    CToken& head = m_compilation.NewToken({TokenType::Jump, JumpId::AggregateHead}, token);
    m_compilation.InsertInFinalStack(limit.GetOrder() + 1, start);
    m_compilation.InsertInFinalStack(start.GetOrder() + 1, head);
    PlaceAndPush(operands, token);

    token.SetResult(item.GetValueType(), id == LoopId::ForSet ? kArray : item.GetValueDimension());
    token.AddParameter(item.GetOrder());
    token.AddParameter(head.GetOrder());
    start.AddParameter(counter);
    start.AddParameter(token.GetOrder());
    head.SetString(token.GetString());
    head.AddParameter(counter);
    head.AddParameter(limit.GetOrder());
    head.AddParameter(token.GetOrder() + 1);
    return true;
}

}  // namespace velto
