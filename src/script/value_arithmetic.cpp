/*
 * Computes the operators of scripts: arithmetic, the joining of texts and the set operations on
 * arrays. The methods store the outcome in the value they are called on, which may also be an
 * operand, so the old content must not be overwritten while it is still needed. Scalar arithmetic
 * goes through Compute, which keeps missing operands out of it. Arrays go through
 * PerformOperationOnArrays, which brings both sides to a comparable form and picks a function for
 * numbers or one for values. Unsuitable operands and results beyond the size limits give run
 * errors.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "script/conversions.h"
#include "script/run_budget.h"
#include "script/token_run_value.h"
#include "script/value_sets.h"

namespace velto {
namespace {

using Handle = CTokenRunValue::Handle;
constexpr double kEmpty = CTokenRunValue::kEmpty;
constexpr double kNotAsked = CTokenRunValue::kNotAsked;

/// A missing operand is passed on instead of being computed with.
template <class Operation>
double Compute(double a, double b, Operation operation)
{
    // Tested first, so kNotAsked wins when the other operand is kEmpty.
    if (a == kNotAsked || b == kNotAsked)
        return kNotAsked;
    if (a == kEmpty || b == kEmpty)
        return kEmpty;
    return operation(a, b);
}

double Quotient(double a, double b)
{
    // A zero divisor of either sign gives kEmpty instead of an infinity or a NaN.
    return b == 0 ? kEmpty : a / b;
}

double Remainder(double a, double b)
{
    // The divisor loses its fraction below, so anything between -1 and 1 would become zero: 7 and
    // 0.5 give kEmpty.
    if (std::abs(b) < 1)
        return kEmpty;
    constexpr double kIntegerLimit = 2147483648.0;
    // Within the limit both casts fit, and -2147483648 % -1, which would overflow, cannot arise.
    // Fractions are cut towards zero and the sign follows `a`: -7.9 and 3 give -7 % 3 = -1.
    if (std::abs(a) < kIntegerLimit && std::abs(b) < kIntegerLimit)
        return static_cast<int32_t>(a) % static_cast<int32_t>(b);
    // Adding 0 turns a negative zero into a plain one.
    return std::fmod(std::trunc(a), std::trunc(b)) + 0.0;
}

double Operand(const CTokenRunValue& value)
{
    return value.IsPlainNumber() ? value.GetValue() : NumberOf(value);
}

// Days are added on the linear scale, because a date below zero stores its time of day as a
// distance away from zero. One day after -1.25 is -0.75 + 1 = 0.25, where plain addition would
// give -0.25.
double ShiftedDate(const CTokenRunValue& date, double days)
{
    return FromLinearDays(ToLinearDays(date.GetValue()) + days);
}

bool EitherIsRunError(const CTokenRunValue& a, const CTokenRunValue& b)
{
    return a.GetRunType() == ValueType::RunError || b.GetRunType() == ValueType::RunError;
}

bool EitherIsNested(const CTokenRunValue& a, const CTokenRunValue& b)
{
    return a.GetRunDimension() > kArray || b.GetRunDimension() > kArray;
}

bool IsHeldAsNumbers(ValueType type)
{
    return type == ValueType::Number || type == ValueType::Date || type == ValueType::Boolean;
}

// The array keeps the scalar's type, so that two scalars of one type count as arrays of one type.
CTokenRunValue ArrayOf(const CTokenRunValue& scalar)
{
    CTokenRunValue array;
    array.AddToArray(CTokenRunValue::NewCopy(scalar));
    array.SetRunType(scalar.GetRunType());
    array.SetRunDimension(kArray);
    return array;
}

/// The scalar as it takes part in an operation with an array of that type.
CTokenRunValue AsElementOf(ValueType arrayType, const CTokenRunValue& scalar)
{
    CTokenRunValue element;
    // For an array of any other type the scalar is copied with its own type, which may then differ
    // from the array's.
    if (arrayType == ValueType::Number)
        element.SetValue(NumberOf(scalar));
    else if (arrayType == ValueType::String) {
        TextOrigins origins;
        CString text = scalar.GetValueAsString(0, origins);
        element.SetValue(std::move(text), std::move(origins));
    } else
        element.Copy(scalar);
    return element;
}

void StoreValues(CTokenRunValue& result, std::vector<Handle> values, ValueType type)
{
    result.SetValue(std::move(values));
    result.SetRunType(type);
}

/// Appends the numbers of `from` that are, or are not, among `others`.
void AppendFiltered(std::vector<double>& to, CTokenRunValue::Numbers from, CTokenRunValue::Numbers others, bool among)
{
    // Each number of `from` is judged on its own, so its order and its repeats are kept.
    NumberSearch search(others);
    for (const double number : from) {
        if (search.Contains(number) == among)
            to.push_back(number);
    }
}

}  // namespace

// Before day zero the fraction is still the time since the start of the day: -1.25 is day -1 plus
// 0.25, and 2 * -1 + 1.25 = -0.75.
double ToLinearDays(double date)
{
    return date > -kHalfSecond ? date : 2 * std::ceil(date) - date;
}

// The inverse: -0.75 gives 2 * -1 + 0.75 = -1.25. Without the tolerance, a sum that rounding left
// a hair below zero would turn into nearly -2.
double FromLinearDays(double days)
{
    return days > -kHalfSecond ? days : 2 * std::floor(days) - days;
}

void CTokenRunValue::Concatenate(const CTokenRunValue& a, const CTokenRunValue& b)
{
    // The display text of an array is built before it can be measured; it is bounded by what the array holds.
    const auto length = [](const CTokenRunValue& operand) -> int64_t {
        // Operands other than plain strings count as 0 here, which is why the length is checked
        // again after the joining.
        return operand.IsPlainString() ? operand.m_text.GetLength() : 0;
    };
    if (length(a) + length(b) > kMaxTextLength)
        return SetRunError();
    // Each unit keeps the origin that it had in its operand. The author's texts, which are most, need not be followed.
    if (a.HoldsOutsideText() || b.HoldsOutsideText()) [[unlikely]]
        return ConcatenateWithOrigins(a, b);
    const size_t units = m_text.Units().capacity();
    if (this == &a && IsPlainString()) {
        b.AppendText(m_text);
    } else if (this == &a || this == &b) {
        // The result is itself an operand, so both texts are made before m_text is replaced.
        // Emptying it first would lose one of them.
        m_text = a.GetValueAsString(0) + b.GetValueAsString(0);
    } else {
        m_text.Empty();
        a.AppendText(m_text);
        b.AppendText(m_text);
    }
    if (m_text.GetLength() > kMaxTextLength) {
        m_text = CString();
        SetRunError();
    } else {
        Become(ValueType::String, kScalar);
    }
    SettleText(units);
}

// Joins into locals, so the result may be an operand here as well.
void CTokenRunValue::ConcatenateWithOrigins(const CTokenRunValue& a, const CTokenRunValue& b)
{
    TextOrigins origins;
    CString text;
    a.AppendText(text, origins);
    b.AppendText(text, origins);
    if (text.GetLength() > kMaxTextLength)
        return SetRunError();
    SetValue(std::move(text), std::move(origins));
}

// The order of the cases decides mixed operands. Unset adds nothing: the other operand is copied,
// even a run error. A plain string on the left turns the right side into text, even a nested
// array, whereas a string to the right of a flat array is added to that array as an element.
void CTokenRunValue::Add(const CTokenRunValue& a, const CTokenRunValue& b)
{
    if (a.IsPlainNumber() && b.IsPlainNumber())
        SetValue(Compute(a.m_number, b.m_number, std::plus()));
    else if (a.m_type == ValueType::Unset)
        Copy(b);
    else if (b.m_type == ValueType::Unset)
        Copy(a);
    else if (EitherIsRunError(a, b) || (!a.IsPlainString() && EitherIsNested(a, b)))
        SetRunError();
    else if (a.IsPlainString() || (!a.IsArray() && b.IsPlainString()))
        Concatenate(a, b);
    else if (a.IsArray() || b.IsArray())
        PerformOperationOnArrays(a, b, AddArraysOnDouble, AddArrays);
    else if (a.IsPlainDate() && b.IsPlainNumberOrBoolean())
        SetDate(ShiftedDate(a, b.m_number));
    else if (a.IsPlainNumberOrBoolean() && b.IsPlainDate())
        SetDate(ShiftedDate(b, a.m_number));
    else
        SetValue(Compute(NumberOf(a), NumberOf(b), std::plus()));
}

// Two dates give the days between them on the linear scale: 0.25 less -1.25 is 0.25 + 0.75 = 1.
void CTokenRunValue::Substract(const CTokenRunValue& a, const CTokenRunValue& b)
{
    if (EitherIsRunError(a, b) || EitherIsNested(a, b))
        SetRunError();
    else if (a.IsArray() || b.IsArray())
        PerformOperationOnArrays(a, b, SubstractArraysOnDouble, SubstractArrays);
    else if (a.IsPlainDate() && b.IsPlainNumber())
        SetDate(ShiftedDate(a, -b.m_number));
    else if (a.IsPlainDate() && b.IsPlainDate())
        SetValue(ToLinearDays(a.m_number) - ToLinearDays(b.m_number));
    else
        SetValue(Compute(Operand(a), Operand(b), std::minus()));
}

void CTokenRunValue::Multiply(const CTokenRunValue& a, const CTokenRunValue& b)
{
    SetValue(Compute(Operand(a), Operand(b), std::multiplies()));
}

void CTokenRunValue::Divide(const CTokenRunValue& a, const CTokenRunValue& b)
{
    SetValue(Compute(Operand(a), Operand(b), Quotient));
}

// Takes plain numbers only, while Multiply and Divide convert their operands with NumberOf.
void CTokenRunValue::Modulo(const CTokenRunValue& a, const CTokenRunValue& b)
{
    if (a.IsPlainNumber() && b.IsPlainNumber())
        SetValue(Compute(a.m_number, b.m_number, Remainder));
    else
        SetRunError();
}

// Two scalars are wrapped as arrays of one element each, so their result has the same form as that
// of arrays.
void CTokenRunValue::Intersect(const CTokenRunValue& a, const CTokenRunValue& b)
{
    if (EitherIsRunError(a, b) || EitherIsNested(a, b))
        SetRunError();
    else if (a.IsArray() || b.IsArray())
        PerformOperationOnArrays(a, b, IntersectArraysOnDouble, IntersectArrays);
    else
        PerformOperationOnArrays(ArrayOf(a), ArrayOf(b), IntersectArraysOnDouble, IntersectArrays);
}

// Runs `onNumbers` when both sides have one type that is held as numbers, and `onValues`
// otherwise. A scalar is first fitted to the type of the array beside it.
void CTokenRunValue::PerformOperationOnArrays(const CTokenRunValue& a, const CTokenRunValue& b,
                                              NumberSetFunction onNumbers, ValueSetFunction onValues)
{
    const bool bothArrays = a.IsArray() && b.IsArray();
    // Beside an array of another type, the items of a compact array are plain numbers.
    const auto prepare = [bothArrays](const CTokenRunValue& operand, const CTokenRunValue& other,
                                      CTokenRunValue& converted) -> const CTokenRunValue& {
        if (!operand.IsArray())
            converted = AsElementOf(other.m_type, operand);
        else if (bothArrays && operand.m_isCompact && operand.m_type != other.m_type)
            converted.SetValue(operand.m_numbers);
        else
            return operand;
        return converted;
    };
    // `prepare` may return references to these two, so they must live until the operation is done.
    CTokenRunValue convertedA;
    CTokenRunValue convertedB;
    const CTokenRunValue& left = prepare(a, b, convertedA);
    const CTokenRunValue& right = prepare(b, a, convertedB);

    // Two arrays are compared by their original types. After the conversion a compact date array
    // and a compact number array would both pass for numbers.
    const bool sameType = bothArrays ? a.m_type == b.m_type : left.m_type == right.m_type;
    if (sameType && IsHeldAsNumbers(left.m_type)) {
        std::vector<double> leftBuffer;
        std::vector<double> rightBuffer;
        // `*this` may be an operand whose numbers are viewed here, so the functions fill a vector
        // of their own before they store it.
        onNumbers(*this, left.ViewNumbers(leftBuffer), right.ViewNumbers(rightBuffer), left.m_type);
    } else {
        // Two arrays of one type keep that type. Beside a scalar only a string array does, since
        // the scalar has been made a string; the rest become Variant.
        const bool keepsType = sameType && (bothArrays || left.m_type == ValueType::String);
        onValues(*this, Items(left).List(), Items(right).List(), keepsType ? left.m_type : ValueType::Variant);
    }
}

void CTokenRunValue::AddArraysOnDouble(CTokenRunValue& result, Numbers a, Numbers b, ValueType type)
{
    std::vector<double> numbers;
    // Repeats of a in b are left out, so two operands that pass the limit together may still give a result within it.
    if (a.size() + b.size() <= kMaxElementCount)
        numbers.reserve(a.size() + b.size());
    numbers.assign(a.begin(), a.end());
    // Only `a` is searched, so repeats within `b` survive: {1} and {2, 2} give {1, 2, 2}.
    AppendFiltered(numbers, b, a, false);
    if (CountOf(numbers) > kMaxElementCount)
        return result.SetRunError();
    result.SetNumbers(type, std::move(numbers));
}

void CTokenRunValue::SubstractArraysOnDouble(CTokenRunValue& result, Numbers a, Numbers b, ValueType type)
{
    std::vector<double> numbers;
    AppendFiltered(numbers, a, b, false);
    result.SetNumbers(type, std::move(numbers));
}

// Follows the order and the repeats of `a`, however often `b` holds a number: {1, 2, 2} and {2}
// give {2, 2}.
void CTokenRunValue::IntersectArraysOnDouble(CTokenRunValue& result, Numbers a, Numbers b, ValueType type)
{
    std::vector<double> numbers;
    AppendFiltered(numbers, a, b, true);
    result.SetNumbers(type, std::move(numbers));
}

void CTokenRunValue::AddArrays(CTokenRunValue& result, const ValueList& a, const ValueList& b, ValueType type)
{
    std::vector<Handle> values;
    Extent extent;
    // Adds the element and what it holds to a running total before it is copied, so that too large
    // a result stops early.
    const auto fits = [&extent](const CTokenRunValue& value) {
        extent.elements += 1;
        value.AddExtent(extent);
        return extent.IsWithinLimits();
    };
    for (const CTokenRunValue* value : a) {
        if (!fits(*value))
            return result.SetRunError();
        values.push_back(NewCopy(*value));
    }
    ValueSearch present(a);
    for (const CTokenRunValue* value : b) {
        if (!present.Contains(*value)) {
            if (!fits(*value))
                return result.SetRunError();
            // Made known to the search at once, so that a repeat within `b` is left out.
            present.Add(*value);
            values.push_back(NewCopy(*value));
        }
    }
    // Stored only now, as the lists point to elements of the operands, one of which may be
    // `result`.
    StoreValues(result, std::move(values), type);
}

// An element of `a` with a match in `b` goes, together with its repeats.
void CTokenRunValue::SubstractArrays(CTokenRunValue& result, const ValueList& a, const ValueList& b, ValueType type)
{
    std::vector<Handle> values;
    ValueSearch unwanted(b);
    for (const CTokenRunValue* value : a) {
        if (!unwanted.Contains(*value))
            values.push_back(NewCopy(*value));
    }
    StoreValues(result, std::move(values), type);
}

// Gives a copy for each matching pair, in the order of `a`: an element that `a` holds once and `b`
// twice appears twice.
void CTokenRunValue::IntersectArrays(CTokenRunValue& result, const ValueList& a, const ValueList& b, ValueType type)
{
    std::vector<Handle> values;
    ValueSearch wanted(b);
    for (const CTokenRunValue* value : a) {
        for (size_t matches = wanted.Count(*value); matches > 0; --matches)
            values.push_back(NewCopy(*value));
    }
    StoreValues(result, std::move(values), type);
}

}  // namespace velto
