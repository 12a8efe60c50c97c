// The elements and the members of a value: access, flattening and extremes.

#include <algorithm>
#include <utility>

#include "platform/numbers.h"
#include "script/nesting_guard.h"
#include "script/run_budget.h"
#include "script/token_run_value.h"

namespace velto {
namespace {

// Both markers are ordinary doubles, so code that computes with the numbers must leave them out
// itself, as GetMin and GetMax do.
bool IsMissing(double number)
{
    return number == CTokenRunValue::kEmpty || number == CTokenRunValue::kNotAsked;
}

/// The number that stands for an element that a compact array lacks.
double MissingNumber(ValueType type)
{
    constexpr double kNoEntry = -1;
    return type == ValueType::Question ? kNoEntry : CTokenRunValue::kEmpty;
}

// Turns `element` into what reading a gap in an array gives: a marker number, a null for a Variant
// array, or otherwise a bare value of the type with one dimension less. The dimension does not
// fall below 0.
void SetMissingElement(CTokenRunValue& element, ValueType type, int16_t arrayDimension)
{
    element.Reinitialize();
    if (type == ValueType::Number || type == ValueType::Date || type == ValueType::Question) {
        element.SetScalar(type, MissingNumber(type));
    } else if (type == ValueType::Variant) {
        element.SetRunNull();
    } else {
        element.SetRunType(type);
        element.SetRunDimension(static_cast<int16_t>(std::max(arrayDimension - 1, 0)));
    }
}

}  // namespace

// Changes a compact array, which keeps bare doubles in m_numbers, into one with a value object for
// each element. Methods that add or hand out single elements call it first. It does nothing when
// the array is not compact.
void CTokenRunValue::MakeSubValues()
{
    if (!m_isCompact)
        return;
    const ValueType type = m_type == ValueType::Date || m_type == ValueType::Boolean ? m_type : ValueType::Number;
    // Counts the memory before it is taken. The reservation is given back just before ResetArray,
    // which settles the value with its new elements.
    CRunBudget::Reservation made = ReserveElements(m_numbers.size());
    std::vector<Handle> elements;
    elements.reserve(m_numbers.size());
    for (const double number : m_numbers)
        elements.emplace_back(std::make_unique<CTokenRunValue>())->SetScalar(type, number);
    made.Resize(0);
    ResetArray(std::move(elements));
}

// Takes over the handles and numbers them from 0 without gaps. The compact numbers are dropped
// here, so MakeSubValues has to read them before this call. The type of the value stays as it was.
void CTokenRunValue::ResetArray(std::vector<Handle> elements)
{
    CRunBudget::CountValues(CountOf(elements));
    m_numbers.clear();
    m_isCompact = false;
    m_isTextList = false;
    m_elements.clear();
    m_elements.reserve(elements.size());
    for (Handle& element : elements)
        m_elements.push_back({m_elements.size(), std::move(element)});
    Settle();
}

// Closes the gaps from the index `first` on; it expects the elements before it to be numbered
// already. With positions 0, 1, 3, 4 and `first` 2 they become 0, 1, 2, 3.
void CTokenRunValue::RenumberElements(size_t first)
{
    for (size_t index = first; index < m_elements.size(); ++index)
        m_elements[index].position = index;
}

// Elements are sorted by position but may have gaps, so a position need not be an index. Without
// gaps the first test hits at once. With positions 0, 1, 5 a request for 5 needs the binary
// search, and one for 3 lands on 5 and gives null. The array goes on owning the result.
CTokenRunValue* CTokenRunValue::FindElement(size_t position) const
{
    if (position < m_elements.size() && m_elements[position].position == position)
        return m_elements[position].value.get();
    const auto found = std::ranges::lower_bound(m_elements, position, {}, &Element::position);
    return found != m_elements.end() && found->position == position ? found->value.get() : nullptr;
}

// Gives the element at `position` and makes an empty one if there is none. Inserting at the lower
// bound keeps the positions sorted, which FindElement relies on. Gaps are not filled: position 9
// in an empty array makes one element.
CTokenRunValue* CTokenRunValue::CreateSubValue(int position)
{
    MakeSubValues();
    // The caller may put anything into the element, so the array can no longer be taken for a list
    // of texts.
    m_isTextList = false;
    const auto key = static_cast<size_t>(position);
    auto place = std::ranges::lower_bound(m_elements, key, {}, &Element::position);
    if (place == m_elements.end() || place->position != key)
        place = m_elements.insert(place, {key, std::make_unique<CTokenRunValue>()});
    CTokenRunValue* element = place->value.get();
    Settle();
    return element;
}

// The new position follows the last one and not the size: after positions 0 and 5 comes 6. The
// size, here 2, would break the sorting.
void CTokenRunValue::AddToArray(Handle element)
{
    MakeSubValues();
    m_isTextList = false;
    m_elements.push_back({m_elements.empty() ? 0 : m_elements.back().position + 1, std::move(element)});
    Settle();
}

void CTokenRunValue::GetIndexesInArray(std::vector<int>& positions) const
{
    for (int index = 0; index < GetArraySize(); ++index)
        positions.push_back(m_isCompact ? index : static_cast<int>(m_elements[index].position));
}

// `result` works both ways. For a stored element it is pointed at that element and `isElement`
// becomes true. Otherwise the object it already points to is overwritten, and a null `result` is
// left alone. In a compact array `isElement` stays false even for a number that exists, as there
// is no object to point to.
void CTokenRunValue::RunIndice(int position, CTokenRunValue*& result, bool& isElement) const
{
    CTokenRunValue* element = m_isCompact ? nullptr : FindElement(static_cast<size_t>(position));
    isElement = element != nullptr;
    if (element) {
        result = element;
    } else if (result && m_isCompact) {
        // Type and number are read before Reinitialize, so they would survive even if `result`
        // were this very value.
        const ValueType type = m_type;
        const double number = IsValidIndex(m_numbers, position) ? m_numbers[position] : MissingNumber(type);
        result->Reinitialize();
        result->SetScalar(type, number);
    } else if (result) {
        SetMissingElement(*result, m_type, m_dimension);
    }
}

// Lists the items of one level: a scalar is its own single item, and nested arrays stay whole. The
// pointers lead into `value` or into m_temporaries, so they last no longer than these do.
CTokenRunValue::Items::Items(const CTokenRunValue& value)
{
    if (!value.IsArray()) {
        m_items.push_back(&value);
    } else if (value.m_isCompact) {
        CRunBudget::CountValues(CountOf(value.m_numbers));
        m_memory.Resize(static_cast<int64_t>(value.m_numbers.size() * (sizeof(CTokenRunValue) + sizeof(void*))));
        // The reserve is essential: m_items points into m_temporaries, and a reallocation while
        // filling it would leave those pointers dangling.
        m_temporaries.reserve(value.m_numbers.size());
        for (const double number : value.m_numbers) {
            m_temporaries.emplace_back().SetScalar(value.m_type, number);
            m_items.push_back(&m_temporaries.back());
        }
    } else {
        CRunBudget::CountNumbers(CountOf(value.m_elements));
        value.GetAllValues(m_items);
    }
}

// Walks nested arrays depth first and calls `visit` for each scalar and each compact array, so a
// visitor must handle both. What lies beyond the nesting limit is skipped without notice. Naming
// Value in the recursion keeps a const walk const, since the handles give access to non-const
// values.
template <class Value, class Visit>
void CTokenRunValue::VisitLeaves(Value& value, const Visit& visit)
{
    if (!value.IsArray() || value.m_isCompact) {
        CRunBudget::CountNumbers(CountOf(value.m_numbers));
        return visit(value);
    }
    const NestingGuard nesting;
    if (nesting.IsTooDeep())
        return;
    CRunBudget::CountNumbers(CountOf(value.m_elements));
    for (const Element& element : value.m_elements)
        VisitLeaves<Value>(*element.value, visit);
}

CTokenRunValue::Extent CTokenRunValue::GetExtent() const
{
    Extent extent;
    AddExtent(extent);
    return extent;
}

// Adds text lengths and element counts, but does not count the value itself. A dictionary with the
// key "ab" and a compact array of two numbers gives 2 units and 3 elements. Once past the limits
// it enters no further child, so the totals are then only a lower bound.
void CTokenRunValue::AddExtent(Extent& extent) const
{
    extent.units += m_text.GetLength();
    extent.elements += m_isCompact ? CountOf(m_numbers) : 0;
    const NestingGuard nesting;
    if (nesting.IsTooDeep())
        return;
    const auto addChild = [&extent](const CTokenRunValue& child) {
        ++extent.elements;
        if (extent.IsWithinLimits())
            child.AddExtent(extent);
    };
    for (const Element& element : m_elements)
        addChild(*element.value);
    if (m_members) {
        for (const auto& [key, member] : *m_members) {
            extent.units += key.GetLength();
            addChild(*member);
        }
    }
}

// Direct elements only, unlike the overloads below that go through VisitLeaves. The pointers stay
// owned by this value.
void CTokenRunValue::GetAllValues(ValueList& elements) const
{
    for (const Element& element : m_elements)
        elements.push_back(element.value.get());
}

void CTokenRunValue::GetAllValues(std::vector<double>& numbers) const
{
    VisitLeaves(*this, [&](const CTokenRunValue& leaf) {
        // An array among the leaves is a compact one, and its numbers are taken whatever its type;
        // a scalar must be a Number.
        if (leaf.IsArray())
            numbers.insert(numbers.end(), leaf.m_numbers.begin(), leaf.m_numbers.end());
        else if (leaf.m_type == ValueType::Number)
            numbers.push_back(leaf.m_number);
    });
}

void CTokenRunValue::GetAllValues(CStringArray& texts) const
{
    VisitLeaves(*this, [&](const CTokenRunValue& leaf) {
        if (leaf.IsPlainString()) {
            CRunBudget::CountTexts(leaf.m_text.GetLength());
            texts.push_back(leaf.m_text);
        }
    });
}

// Gives pointers to the leaves instead of copies, so they must not outlive this value.
void CTokenRunValue::GetAllTextValues(ValueList& texts) const
{
    VisitLeaves(*this, [&](const CTokenRunValue& leaf) {
        if (leaf.IsPlainString()) {
            CRunBudget::CountTexts(leaf.m_text.GetLength());
            texts.push_back(&leaf);
        }
    });
}

void CTokenRunValue::GetAllValues(std::vector<const CObjet*>& objects) const
{
    VisitLeaves(*this, [&](const CTokenRunValue& leaf) {
        if (!leaf.IsArray())
            objects.push_back(leaf.m_object);
    });
}

// Without any number the result is kNoExtreme, and for GetMax it is -kNoExtreme; callers have to
// expect these. A NaN does not replace the extreme, since no comparison with it is true.
double CTokenRunValue::GetMin() const
{
    double least = kNoExtreme;
    std::vector<double> unused;
    VisitLeaves(*this, [&](const CTokenRunValue& leaf) {
        for (const double number : leaf.ViewNumbers(unused))
            least = IsMissing(number) ? least : std::min(least, number);
    });
    return least;
}

double CTokenRunValue::GetMax() const
{
    double greatest = -kNoExtreme;
    std::vector<double> unused;
    VisitLeaves(*this, [&](const CTokenRunValue& leaf) {
        for (const double number : leaf.ViewNumbers(unused))
            greatest = IsMissing(number) ? greatest : std::max(greatest, number);
    });
    return greatest;
}

// Takes each number as a position in `codes`, counted from 1, and replaces it in place. With codes
// 10, 20, 30 a 2 becomes 20, while 0 and 4 stay as they are. A second call would take the codes
// for positions.
void CTokenRunValue::TransformIntoCodes(const std::vector<int32_t>& codes)
{
    const auto transform = [&codes](double& number) {
        const int32_t position = TruncateTo(number);
        if (position >= 1 && position <= CountOf(codes))
            number = codes[position - 1];
    };
    VisitLeaves(*this, [&](CTokenRunValue& leaf) {
        if (leaf.IsPlainNumber())
            transform(leaf.m_number);
        else if (leaf.m_type == ValueType::Number)
            std::ranges::for_each(leaf.m_numbers, transform);
    });
}

CTokenRunValue* CTokenRunValue::FindProperty(std::u16string_view key) const
{
    if (!m_members)
        return nullptr;
    const auto found = m_members->find(key);
    return found == m_members->end() ? nullptr : found->second.get();
}

// Like RunIndice, points `result` at the member if there is one. If not, the object that `result`
// points to is set to null, so it must not be a value still needed.
bool CTokenRunValue::GetProperty(std::u16string_view key, CTokenRunValue*& result) const
{
    if (CTokenRunValue* member = FindProperty(key)) {
        result = member;
        return true;
    }
    if (result)
        result->SetRunNull();
    return false;
}

void CTokenRunValue::SetProperty(const CString& key, const CTokenRunValue& value)
{
    SetPropertyAdr(key, NewCopy(value));
}

// Takes over `value` and replaces a member that has the same key. The key's bytes are added only
// for a new key, or a replacement would count them twice.
void CTokenRunValue::SetPropertyAdr(const CString& key, Handle value)
{
    if (!m_members)
        m_members = std::make_unique<Members>();
    const auto [place, isNew] = m_members->try_emplace(key);
    if (isNew)
        m_members->keyBytes += TextBytes(place->first);
    place->second = std::move(value);
    Settle();
}

void CTokenRunValue::SetPropertyAdr(const CString& key, const TextOrigins& keyOrigins, Handle value)
{
    // Has to come first, as it creates m_members, which the next lines use. Origins recorded
    // earlier for the key are kept, even though the value is replaced.
    SetPropertyAdr(key, std::move(value));
    if (HasOutsideUnits(keyOrigins) && !m_members->keyOrigins.contains(key))
        SetKeyOrigins(key, FitOrigins(keyOrigins, key.GetLength()));
}

const TextOrigins& CTokenRunValue::GetKeyOrigins(std::u16string_view key) const
{
    // Being static, it lets the method return a reference when nothing is recorded.
    static const TextOrigins kNone;
    if (!m_members || m_members->keyOrigins.empty())
        return kNone;
    const auto found = m_members->keyOrigins.find(key);
    return found == m_members->keyOrigins.end() ? kNone : found->second;
}

/// What a key's origins take on the heap, beyond the key itself.
static int64_t KeyOriginBytes(const CString& key, const TextOrigins& origins)
{
    constexpr int64_t kAllocationBytes = 16;
    constexpr int64_t kNodeBytes = sizeof(std::pair<const CString, TextOrigins>) + 4 * sizeof(void*) + kAllocationBytes;
    return kNodeBytes + CTokenRunValue::TextBytes(key) + static_cast<int64_t>(origins.capacity()) + kAllocationBytes;
}

// Replaces the origins of a key; empty ones just remove the entry. m_members must exist.
void CTokenRunValue::SetKeyOrigins(const CString& key, TextOrigins origins)
{
    auto& keyOrigins = m_members->keyOrigins;
    if (const auto found = keyOrigins.find(key); found != keyOrigins.end()) {
        // Takes off what was added for this entry. Both sums measure the stored key and origins,
        // so that they cancel out.
        m_members->keyBytes -= KeyOriginBytes(found->first, found->second);
        keyOrigins.erase(found);
    }
    if (!origins.empty()) {
        const auto added = keyOrigins.emplace(key, std::move(origins)).first;
        m_members->keyBytes += KeyOriginBytes(added->first, added->second);
    }
    Settle();
}

// `source` must belong to another value: SetKeyOrigins erases and adds entries, which would
// disturb this loop over its own map.
void CTokenRunValue::CopyKeyOrigins(const Members& source)
{
    for (const auto& [key, origins] : source.keyOrigins)
        SetKeyOrigins(key, origins);
}

void CTokenRunValue::RemoveKey(std::u16string_view key)
{
    if (!m_members)
        return;
    if (const auto found = m_members->find(key); found != m_members->end()) {
        // Has to come before the erase below, which destroys the key that is passed here.
        if (m_members->keyOrigins.contains(key))
            SetKeyOrigins(found->first, {});
        m_members->keyBytes -= TextBytes(found->first);
        m_members->erase(found);
        Settle();
    }
}

void CTokenRunValue::GetKeys(CStringArray& keys) const
{
    if (!m_members)
        return;
    for (const auto& member : *m_members)
        keys.push_back(member.first);
}

// Walks the map in the same order as GetKeys, so the two lists match index by index as long as no
// member is added or removed between the calls.
void CTokenRunValue::GetKeyValues(ValueList& values) const
{
    if (!m_members)
        return;
    for (const auto& member : *m_members)
        values.push_back(member.second.get());
}

}  // namespace velto
