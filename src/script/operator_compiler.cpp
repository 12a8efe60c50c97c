// The operators of two operands: their precedence and their type rules.

#include <algorithm>
#include <utility>

#include "script/stack_compiler.h"
#include "script/token_run_value.h"

namespace velto {
namespace {

// Each operator has its own error for operands that do not fit; any other id falls through to
// UnexpectedOperator.
int ErrorOfOperator(OperatorId id)
{
    switch (id) {
    case OperatorId::Add: return ScriptError::CannotAdd;
    case OperatorId::Subtract: return ScriptError::CannotSubtract;
    case OperatorId::Multiply: return ScriptError::CannotMultiply;
    case OperatorId::Divide: return ScriptError::CannotDivide;
    case OperatorId::Intersect: return ScriptError::CannotIntersect;
    case OperatorId::Modulo: return ScriptError::CannotApplyModulo;
    }
    return ScriptError::UnexpectedOperator;
}

/// ValueType::Unset when the operator does not apply.
ValueType ScalarResult(OperatorId id, ValueType left, ValueType right)
{
    using enum ValueType;
    const bool adds = id == OperatorId::Add;
    const bool subtracts = id == OperatorId::Subtract;
    // Tested first, so a Variant on either side gives Variant for every operator, even beside a
    // type that would otherwise be refused.
    if (left == Variant || right == Variant)
        return Variant;
    if (left == Number && right == Number)
        return id == OperatorId::Intersect ? Unset : Number;
    // Only the right side needs a test, because SetResultOfOperator has already settled a scalar
    // String on the left. Number + String gives String.
    if (adds && right == String)
        return String;
    // A number moves a date from either side when added, but can only be subtracted from the date:
    // Number - Date stays Unset.
    if ((left == Date && right == Number && (adds || subtracts)) || (left == Number && right == Date && adds))
        return Date;
    return left == Date && right == Date && subtracts ? Number : Unset;
}

// Types an operator of which at least one operand is an array. Only add, subtract and intersect
// work on arrays; false leaves the result of the token unset here, and ReduceOperator reports the
// error.
bool SetResultOfSetOperator(CToken& token, const CToken& left, const CToken& right)
{
    using enum ValueType;
    constexpr ValueType kItemTypes[] = {Number, String, Date, Variant, Boolean};
    constexpr OperatorId kSetOperators[] = {OperatorId::Add, OperatorId::Subtract, OperatorId::Intersect};
    const ValueType leftType = left.GetValueType();
    const ValueType rightType = right.GetValueType();
    if (IndexOf(kItemTypes, leftType) < 0 || IndexOf(kItemTypes, rightType) < 0 ||
        IndexOf(kSetOperators, token.GetId<OperatorId>()) < 0)
        return false;

    // Equal item types give an array even if one side is a scalar: a Number array + Number is a
    // Number array. With one Variant, the result has the dimension of the left side if that is the
    // Variant, and is a scalar otherwise.
    if (leftType == rightType)
        token.SetResult(leftType, kArray);
    else if (leftType == Variant || rightType == Variant)
        token.SetResult(Variant, leftType == Variant ? left.GetValueDimension() : kScalar);
    else
        return false;
    return true;
}

bool SetResultOfOperator(CToken& token, const CToken& left, const CToken& right)
{
    const int16_t dimension = std::max(left.GetValueDimension(), right.GetValueDimension());
    const auto id = token.GetId<OperatorId>();
    if (dimension > kArray)
        return false;
    // This must come before the array case: a scalar String + a String array is a String, while
    // the same operands the other way round make a String array.
    if (left.IsScalar(ValueType::String)) {
        token.SetResult(ValueType::String);
        return id == OperatorId::Add;
    }
    if (dimension == kArray)
        return SetResultOfSetOperator(token, left, right);
    token.SetResult(ScalarResult(id, left.GetValueType(), right.GetValueType()));
    return token.GetValueType() != ValueType::Unset;
}

// Symmetric in its operands, and looks at types and dimensions only. More than one dimension is
// never comparable.
bool AreComparable(const CToken& left, const CToken& right)
{
    const int16_t dimension = std::max(left.GetValueDimension(), right.GetValueDimension());
    const ValueType leftType = left.GetValueType();
    const ValueType rightType = right.GetValueType();
    if (dimension > kArray)
        return false;
    if ((left.IsScalar(ValueType::Variant) && CTokenRunValue::IsBasicType(rightType)) ||
        (right.IsScalar(ValueType::Variant) && CTokenRunValue::IsBasicType(leftType)))
        return true;
    // Two scalars need the same type, except that Number and Boolean mix.
    if (dimension == kScalar)
        return leftType == rightType || (left.IsScalarNumberOrBoolean() && right.IsScalarNumberOrBoolean());

    // At least one side is an array here. A Number array compares with a Number or a Variant
    // array, but not with a String; Date and Boolean arrays do not compare even with their own
    // type.
    constexpr ValueType kItemTypes[] = {ValueType::Number, ValueType::String, ValueType::Variant};
    return IndexOf(kItemTypes, leftType) >= 0 && IndexOf(kItemTypes, rightType) >= 0 &&
           (leftType == rightType || leftType == ValueType::Variant || rightType == ValueType::Variant);
}

}  // namespace

// Reducing up to the operator's own level first makes equal levels group from the left. In 10 - 4
// - 3 the second minus makes the first one take 10 and 4, which also frees the single slot of that
// level.
bool CStackCompiler::TakeOperator(List& list, CToken& token, Level level)
{
    if (!ReduceOperators(list, level))
        return false;
    list.operators[level] = &token;
    list.expectsValue = true;
    return true;
}

/// The tokenizer reads "x -1" as a variable and a negative number.
bool CStackCompiler::TakeNegativeNumber(List& list, CToken& number)
{
    CToken& minus = m_compilation.NewToken({TokenType::Operator, OperatorId::Subtract}, number);
    // The minus sign moves into the operator, so the number must lose it. "x -1 * 2" becomes x -
    // (1 * 2): with x = 10 that is 8.
    number.SetValue(-number.GetValue());
    return TakeOperator(list, minus, kAdditive) && TakeValue(list, number, ValueType::Number, kScalar);
}

bool CStackCompiler::TakeSeparator(List& list, CToken& separator)
{
    // Finishes the expression before the separator, so that its operators cannot take operands
    // from behind it.
    if (!ReduceOperators(list, kLogic))
        return false;
    // A procedure has left no value to separate.
    if (!list.operands.IsEmpty() && list.operands.Top().IsSeparator())
        return Fail(ScriptError::UnexpectedValue, separator);
    separator.SetResult(ValueType::RunError, kArray);
    list.operands.Push(separator);
    list.expectsValue = true;
    return true;
}

// Turns the waiting operators up to `level` into postfix order, tightest first. In 2 + 3 * 4 the
// multiplication takes 3 and 4 and pushes itself as one operand, which the addition then takes
// with 2.
bool CStackCompiler::ReduceOperators(List& list, Level level)
{
    if (!ReduceBareArgument(list))
        return false;
    for (int current = kMultiplicative; current <= level; ++current) {
        // Emptying the slot as it is read keeps an operator from being reduced twice.
        CToken* token = std::exchange(At(list.operators, current), nullptr);
        if (!token)
            continue;
        if (list.operands.GetCount() < 2)
            return Fail(ScriptError::ValueExpected, *token);

        // The right operand was pushed last, so it comes off first.
        CToken* right = &list.operands.Pop();
        CToken* left = &list.operands.Pop();
        // The operator and comparator cases may point left and right at another token, a property
        // that stands in for an object; logic takes the operands as they are.
        const bool typed = current == kLogic        ? ReduceLogic(*token, *left, *right)
                           : current == kComparison ? ReduceComparator(*token, left, right)
                                                    : ReduceOperator(*token, left, right);
        if (!typed || !RequireValue(*left) || !RequireValue(*right))
            return false;
        // The orders are read only now, so that they are those of the replaced operands. Left goes
        // before right because subtraction and division depend on it.
        token->AddParameter(left->GetOrder());
        token->AddParameter(right->GetOrder());
        PlaceAndPush(list.operands, *token);
    }
    return true;
}

bool CStackCompiler::ReduceOperator(CToken& token, CToken*& left, CToken*& right)
{
    // A failed replacement has recorded its own fault, so only a type mismatch needs one here.
    return m_language.ReplaceObjectByProperty(left, m_compilation) &&
           m_language.ReplaceObjectByProperty(right, m_compilation) &&
           (SetResultOfOperator(token, *left, *right) || Fail(ErrorOfOperator(token.GetId<OperatorId>()), token));
}

bool CStackCompiler::ReduceComparator(CToken& token, CToken*& left, CToken*& right)
{
    // A refusal may come with a fault, from a replaced object, or without one, from the type
    // check. CannotCompare fills in only for the latter.
    if (!m_language.IsCanCompare(token, left, right, m_compilation))
        return FailUnlessReported(ScriptError::CannotCompare, token);
    // A comparison that is accepted leaves no fault behind, even if one was recorded while it was
    // tried.
    m_fault = {};
    token.SetResult(ValueType::Number);
    return true;
}

bool CStackCompiler::ReduceLogic(CToken& token, const CToken& left, const CToken& right)
{
    if (!left.IsScalarNumberOrBoolean() || !right.IsScalarNumberOrBoolean())
        return Fail(ScriptError::CannotApplyLogic, token);
    // One Boolean is enough to make the result Boolean; two Numbers give a Number.
    const bool isBoolean = left.IsScalar(ValueType::Boolean) || right.IsScalar(ValueType::Boolean);
    token.SetResult(isBoolean ? ValueType::Boolean : ValueType::Number);
    return true;
}

// Both pointers are references, so a replacement made here reaches the caller even when the types
// then turn out not to compare.
bool CVeltoLanguage::IsCanCompare(CToken& comparator, CToken*& left, CToken*& right, CCompilation& compilation) const
{
    if (!ReplaceObjectByProperty(left, compilation) || !ReplaceObjectByProperty(right, compilation) ||
        !AreComparable(*left, *right))
        return false;
    comparator.SetResult(ValueType::Number);
    return true;
}

bool CVeltoLanguage::IsValueTypeObject(const CToken& token)
{
    constexpr ValueType kObjects[] = {ValueType::Question, ValueType::Response, ValueType::Browser, ValueType::Qmc,
                                      ValueType::QmxContent};
    return IndexOf(kObjects, token.GetValueType()) >= 0;
}

// Leaves an operand that is no object untouched and succeeds. On failure the operand still points
// at the object, which is where the fault is placed.
bool CVeltoLanguage::ReplaceObjectByProperty(CToken*& operand, CCompilation& compilation) const
{
    if (!IsValueTypeObject(*operand))
        return true;
    if (CToken* property = AddImplicitObjectProperty(*operand, compilation)) {
        operand = property;
        return true;
    }
    // A more exact fault from the attempt is kept; UnsupportedMember is used only when there is
    // none.
    const int code = compilation.GetFault().code;
    return compilation.Fail(code != ScriptError::None ? code : ScriptError::UnsupportedMember, *operand);
}

}  // namespace velto
