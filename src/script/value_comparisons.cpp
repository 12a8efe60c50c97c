/*
 * Decides how two script values relate: whether they are equal, whether the items of one occur in
 * the other, and which sorts first. Equality and inclusion treat an array as a set, so order and
 * repeats do not count. Number sets go through ViewNumbers and a number search; most other arrays
 * are split into Items, whose comparison can lead back into IsEqual for nested arrays. The
 * relational operators mean inclusion once a number array takes part, so sorting has SortOrder and
 * its two wrappers instead. CRunBudget is charged for the longer scans, and NestingGuard bounds
 * the recursion.
 */
#include <algorithm>
#include <cmath>

#include "platform/numbers.h"
#include "script/conversions.h"
#include "script/nesting_guard.h"
#include "script/run_budget.h"
#include "script/token_run_value.h"
#include "script/value_sets.h"

namespace velto {
namespace {

using Items = CTokenRunValue::Items;

/// The groups in which scalars are sorted.
enum TypeOrder : int16_t { kNullOrder, kNumericOrder, kStringOrder, kDictionaryOrder, kOtherOrder };

// Gives 0 when neither is less than the other, which includes any pair with a NaN.
template <class Number>
int ThreeWay(Number a, Number b)
{
    return a < b ? -1 : b < a ? 1 : 0;
}

bool IsComparable(const CTokenRunValue& value)
{
    return value.GetRunType() != ValueType::RunError && value.GetRunDimension() <= kArray;
}

// Values of different types have no order, so `<` between a number and a text is false both ways
// round.
bool CanBeOrdered(const CTokenRunValue& a, const CTokenRunValue& b)
{
    return a.GetRunType() == b.GetRunType() && IsComparable(a) && IsComparable(b);
}

bool AreNumberSets(const CTokenRunValue& a, const CTokenRunValue& b)
{
    return a.IsNumberLike() && a.GetRunType() == b.GetRunType();
}

bool IsVariantArray(const CTokenRunValue& value)
{
    return value.IsArray() && value.GetRunType() == ValueType::Variant;
}

bool EqualTexts(const CString& a, const CString& b, bool caseSensitive)
{
    return caseSensitive ? a == b : EqualsNoCase(a, b);
}

// Reduces a value to the sorted set of its texts, so that two sets can be compared with ==.
// Lowering the case must come before the sort, or "A" and "a" might not end up side by side for
// std::unique. Without case, "b", "A", "a" become "a", "b". Leaves that are not plain strings are
// left out.
CStringArray DistinctTexts(const CTokenRunValue& value, bool caseSensitive)
{
    CStringArray texts;
    value.GetAllValues(texts);
    CRunBudget::CountValues(CountOf(texts));
    if (!caseSensitive)
        std::ranges::for_each(texts, [](CString& text) { text.MakeLower(); });
    std::sort(texts.begin(), texts.end());
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    return texts;
}

bool EqualScalars(const CTokenRunValue& a, const CTokenRunValue& b, bool caseSensitive)
{
    // Only the type of `a` is looked at, so the caller must have made sure that both types are the
    // same.
    switch (a.GetRunType()) {
    case ValueType::Number: return a.GetValue() == b.GetValue();
    case ValueType::String: return EqualTexts(a.GetRunStringValue(), b.GetRunStringValue(), caseSensitive);
    // A time of day is a binary fraction, so one moment reached in two ways can differ slightly;
    // hence a tolerance and not ==.
    case ValueType::Date: return std::abs(a.GetValue() - b.GetValue()) < kHalfSecond;
    case ValueType::Dictionary: return EqualTexts(a.GetValueAsString(0), b.GetValueAsString(0), caseSensitive);
    case ValueType::Boolean: return (a.GetValue() != 0) == (b.GetValue() != 0);
    case ValueType::Null: return true;
    default: return false;
    }
}

/// Whether every item of each has an equal item in the other. No pair is compared twice, or the work would double
/// with each level of nesting.
bool EqualItems(const CTokenRunValue& a, const CTokenRunValue& b, bool caseSensitive)
{
    const NestingGuard nesting;
    if (nesting.IsTooDeep())
        return false;
    const Items left(a);
    const Items right(b);
    const auto isText = [](const CTokenRunValue* item) { return item->IsPlainString(); };
    if (std::all_of(left.begin(), left.end(), isText) && std::all_of(right.begin(), right.end(), isText))
        return DistinctTexts(a, caseSensitive) == DistinctTexts(b, caseSensitive);

    // Marks the items on the right that have found an equal on the left. Two empty lists do not
    // get here: all_of holds for both, and their empty text sets are equal.
    std::vector<bool> matched(right.List().size());
    for (const CTokenRunValue* item : left) {
        CRunBudget::Work(CRunBudget::kComparisonWork * CountOf(matched));
        bool found = false;
        for (size_t index = 0; index < matched.size(); ++index) {
            // Until `found`, even a matched item is compared, because this left item needs a
            // partner of its own; after that only unmatched ones are. For 1, 1 against 1, 2 both
            // left items find the 1, but the 2 stays unmatched and the result is false.
            if ((!found || !matched[index]) && item->IsEqual(*right.List()[index], caseSensitive))
                matched[index] = found = true;
        }
        if (!found)
            return false;
    }
    return std::find(matched.begin(), matched.end(), false) == matched.end();
}

/// Whether some item of `a` is, or is not, among the items of `b`.
bool AnyItem(const CTokenRunValue& a, const CTokenRunValue& b, bool among)
{
    // With no items in `a` the answer is false for either `among`, so an empty array has nothing
    // in common with `b` and yet is included in it.
    const Items sought(a);
    const Items searched(b);
    ValueSearch search(searched.List());
    return std::any_of(sought.begin(), sought.end(),
                       [&](const CTokenRunValue* item) { return search.Contains(*item) == among; });
}

}  // namespace

[[gnu::hot]] bool CTokenRunValue::IsElementAInB(Numbers a, Numbers b)
{
    // The sets of conditions are a few numbers. A search would scan these too, so they are compared directly.
    constexpr size_t kMostComparisons = 64;
    // 8 by 8 makes 64 and is scanned directly; 8 by 9 makes 72 and builds a search.
    if (a.size() * b.size() <= kMostComparisons)
        return std::ranges::any_of(a, [b](double number) { return std::ranges::find(b, number) != b.end(); });
    NumberSearch search(b);
    return std::ranges::any_of(a, [&](double number) { return search.Contains(number); });
}

bool CTokenRunValue::IsSetIncludedIn(Numbers a, Numbers b)
{
    NumberSearch search(b);
    return std::ranges::all_of(a, [&](double number) { return search.Contains(number); });
}

// Inclusion both ways ignores repeats: 1, 1, 2 equals 2, 1.
bool CTokenRunValue::IsSetEqual(Numbers a, Numbers b)
{
    return IsSetIncludedIn(a, b) && IsSetIncludedIn(b, a);
}

[[gnu::hot]] bool CTokenRunValue::IsEqual(const CTokenRunValue& other, bool caseSensitive) const
{
    if (!IsComparable(*this) || !IsComparable(other))
        return false;
    if (m_type != other.m_type) {
        // A Boolean equals a Number with the same stored number. EqualScalars could not tell, as
        // it expects one type.
        if (IsPlainNumberOrBoolean() && other.IsPlainNumberOrBoolean())
            return m_number == other.m_number;
        return (IsVariantArray(*this) || IsVariantArray(other)) && IsBasicType(m_type) && IsBasicType(other.m_type) &&
               EqualItems(*this, other, caseSensitive);
    }
    if (!IsArray() && !other.IsArray())
        return EqualScalars(*this, other, caseSensitive);
    // Also covers a single text against an array: "a" equals an array of "a" and "a".
    if (m_type == ValueType::String)
        return DistinctTexts(*this, caseSensitive) == DistinctTexts(other, caseSensitive);
    if (m_type != ValueType::Number)
        return EqualItems(*this, other, caseSensitive);
    // Both views are in use at once, so each gets a buffer of its own.
    std::vector<double> buffers[2];
    return IsSetEqual(ViewNumbers(buffers[0]), other.ViewNumbers(buffers[1]));
}

// With a number array on either side this means inclusion, so it is true for two equal sets. It is
// therefore no strict ordering for std::sort; CompareTokenRunValue serves that purpose.
bool CTokenRunValue::operator<(const CTokenRunValue& other) const
{
    if (!CanBeOrdered(*this, other))
        return false;
    if (!IsNumberLike())
        return CompareTokenRunValue(this, &other);
    if (IsArray() || other.IsArray())
        return IsIncludedIn(other);
    // In an OLE date before day zero the fraction still counts forward from midnight: -1.75 is
    // later than -1.25, though the smaller number.
    if (m_type == ValueType::Date)
        return ToLinearDays(m_number) < ToLinearDays(other.m_number);
    return m_number < other.m_number;
}

[[gnu::hot]] bool CTokenRunValue::operator<=(const CTokenRunValue& other) const
{
    if (IsPlainNumber() && other.IsPlainNumber())
        return m_number <= other.m_number;
    if (!CanBeOrdered(*this, other))
        return false;
    if (IsNumberLike() && (IsArray() || other.IsArray()))
        return IsIncludedIn(other);
    return *this < other || *this == other;
}

int16_t CTokenRunValue::GetTypeOrder() const
{
    switch (m_type) {
    case ValueType::Null: return kNullOrder;
    case ValueType::Boolean:
    case ValueType::Number:
    case ValueType::Date: return kNumericOrder;
    case ValueType::String: return kStringOrder;
    case ValueType::Dictionary: return kDictionaryOrder;
    default: return kOtherOrder;
    }
}

// Gives 0, 1 or 2 by the place in kOrder. Any other type gives 3, because find then returns the
// end.
int16_t CTokenRunValue::GetSubTypeOrder() const
{
    constexpr ValueType kOrder[] = {ValueType::Boolean, ValueType::Number, ValueType::Date};
    return static_cast<int16_t>(std::ranges::find(kOrder, m_type) - kOrder);
}

int CTokenRunValue::SortOrder(const CTokenRunValue& a, const CTokenRunValue& b)
{
    if (a.m_dimension != b.m_dimension || a.m_dimension > kArray)
        return ThreeWay(a.m_dimension, b.m_dimension);
    if (a.IsArray()) {
        const NestingGuard nesting;
        // Beyond the nesting limit no elements are compared, and the sizes alone decide.
        const size_t common = nesting.IsTooDeep() ? 0 : std::min(a.m_elements.size(), b.m_elements.size());
        for (size_t index = 0; index < common; ++index) {
            if (const int order = SortOrder(*a.m_elements[index].value, *b.m_elements[index].value))
                return order;
        }
        return ThreeWay(a.m_elements.size(), b.m_elements.size());
    }
    if (const int order = ThreeWay(a.GetTypeOrder(), b.GetTypeOrder()))
        return order;
    switch (a.GetTypeOrder()) {
    case kNumericOrder:
        // Booleans, numbers and dates are sorted together by their number, and only a tie looks at
        // the type: a Boolean 1 comes before a Number 1, but after a Number 0.
        return a.m_number == b.m_number ? ThreeWay(a.GetSubTypeOrder(), b.GetSubTypeOrder())
                                        : ThreeWay(a.m_number, b.m_number);
    case kStringOrder: return a.m_text.Compare(b.m_text);
    case kDictionaryOrder: return a.GetValueAsString(0).Compare(b.GetValueAsString(0));
    default: return 0;
    }
}

bool CTokenRunValue::CompareTokenRunValue(const CTokenRunValue* a, const CTokenRunValue* b)
{
    return SortOrder(*a, *b) < 0;
}

// Swaps the arguments rather than negating the result: a negation would be true for ties, which
// std::sort does not permit.
bool CTokenRunValue::CompareTokenRunValueDescending(const CTokenRunValue* a, const CTokenRunValue* b)
{
    return CompareTokenRunValue(b, a);
}

[[gnu::hot]] bool CTokenRunValue::Has(const CTokenRunValue& other) const
{
    if (IsPlainNumber() && other.m_type == ValueType::Number)
        return other.IsNumberInSet(m_number);
    return !HasNone(other);
}

[[gnu::hot]] bool CTokenRunValue::HasNone(const CTokenRunValue& other) const
{
    if (!AreNumberSets(*this, other))
        return !AnyItem(*this, other, true);
    std::vector<double> buffers[2];
    return !IsElementAInB(ViewNumbers(buffers[0]), other.ViewNumbers(buffers[1]));
}

// Inclusion alone would accept an empty array, so that is ruled out first.
bool CTokenRunValue::HasAndNoOther(const CTokenRunValue& other) const
{
    return (!IsArray() || GetArraySize() > 0) && IsIncludedIn(other);
}

bool CTokenRunValue::IsIncludedIn(const CTokenRunValue& other) const
{
    if (!AreNumberSets(*this, other))
        return !AnyItem(*this, other, false);
    std::vector<double> buffers[2];
    return IsSetIncludedIn(ViewNumbers(buffers[0]), other.ViewNumbers(buffers[1]));
}

// Searches nested arrays too, charging the budget at each array. Beyond the nesting limit the
// number counts as not found.
bool CTokenRunValue::IsNumberInSet(double number) const
{
    if (m_type != ValueType::Number)
        return false;
    if (!IsArray())
        return m_number == number;
    CRunBudget::CountNumbers(GetArraySize());
    if (m_isCompact)
        return std::ranges::find(m_numbers, number) != m_numbers.end();
    const NestingGuard nesting;
    return !nesting.IsTooDeep() &&
           std::ranges::any_of(m_elements, [&](const Element& each) { return each.value->IsNumberInSet(number); });
}

// Rounds a positive half upwards: 2.4 becomes 2 and 2.5 becomes 3.
int32_t CTokenRunValue::IntegerKey(double number)
{
    return TruncateTo(number + 0.5);
}

// Gives a position counted from 1, or 0 when nothing matches or `sought` is not a plain number.
// Both sides are rounded by IntegerKey: sought 7 in 4, 7.2, 9 gives 2. The first match wins.
int CTokenRunValue::FindIndexIn(const CTokenRunValue& sought) const
{
    if (!sought.IsPlainNumber())
        return 0;
    std::vector<double> buffer;
    const Numbers numbers = ViewNumbers(buffer);
    CRunBudget::CountNumbers(CountOf(numbers));
    const auto found = std::ranges::find(numbers, IntegerKey(sought.m_number), IntegerKey);
    return found == numbers.end() ? 0 : static_cast<int>(found - numbers.begin()) + 1;
}

}  // namespace velto
