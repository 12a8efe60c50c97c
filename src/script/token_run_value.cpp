/*
 * Holds the values of a running script: scalars, texts, objects, arrays and dictionaries. An array
 * keeps its numbers compactly in m_numbers or has one child value per element; a dictionary has
 * its children in m_members. Copies go down through the children under a NestingGuard, while
 * deletion works through a list instead of recursion. Changes of content are counted against
 * CRunBudget, and m_charge remembers what a value has charged, so that its destructor can give it
 * back.
 */
#include "script/token_run_value.h"

#include <algorithm>
#include <utility>

#include "platform/ole_date_time.h"
#include "script/nesting_guard.h"
#include "script/run_budget.h"

namespace velto {

CTokenRunValue::CTokenRunValue(const CTokenRunValue& source)
    : m_type(source.m_type),
      m_dimension(source.m_dimension),
      m_isCompact(source.m_isCompact),
      m_number(source.m_number),
      m_text(source.m_text),
      m_origins(source.m_origins),
      m_numbers(source.m_numbers),
      m_object(source.m_object),
      m_owner(source.m_owner)
{
    CRunBudget::CountTexts(m_text.GetLength());
    CRunBudget::CountNumbers(CountOf(m_numbers));
    CRunBudget::CountValues(CountOf(source.m_elements) + source.GetKeyCount());
    if (!source.HasChildren()) {
        Settle();
        return;
    }
    // Each level of children calls this constructor again, so the guard bounds the recursion. A
    // value that lies too deep becomes a run error instead of exhausting the stack.
    const NestingGuard nesting;
    if (nesting.IsTooDeep()) {
        SetRunError();
        return;
    }
    CRunBudget::Reservation made = ReserveElements(source.m_elements.size());
    m_elements.reserve(source.m_elements.size());
    for (const Element& element : source.m_elements)
        m_elements.push_back({element.position, std::make_unique<CTokenRunValue>(*element.value)});
    // The reservation covers the elements only while they are being made.
    made.Resize(0);
    if (source.m_members) {
        for (const auto& [key, member] : *source.m_members)
            SetPropertyAdr(key, std::make_unique<CTokenRunValue>(*member));
        if (m_members)
            CopyKeyOrigins(*source.m_members);
    }
    Settle();
}

CTokenRunValue::CTokenRunValue(CTokenRunValue&& source) noexcept
{
    // The source is left with the contents of a new value.
    Swap(source);
}

CTokenRunValue& CTokenRunValue::operator=(const CTokenRunValue& source)
{
    // The copy is complete before anything changes, so an exception leaves this value as it was,
    // and the source may be this value or one of its children. The old contents go with `copy`.
    CTokenRunValue copy(source);
    Swap(copy);
    return *this;
}

CTokenRunValue& CTokenRunValue::operator=(CTokenRunValue&& source) noexcept
{
    // Swapping directly with the source would leave the old contents alive there; this way they go
    // with `taken`.
    CTokenRunValue taken(std::move(source));
    Swap(taken);
    return *this;
}

[[gnu::hot]] CTokenRunValue::~CTokenRunValue()
{
    // Children are taken apart here, before the members' own destructors could descend into them
    // recursively.
    if (HasChildren())
        DropContents();
    if (m_charge != 0)
        CRunBudget::Charge(-m_charge);
}

void CTokenRunValue::OnTextChange()
{
    CRunBudget::CountTexts(m_text.GetLength());
    Settle();
}

// Only the difference reaches the budget: going from 100 bytes to 160 charges 60, and from 160 to
// 40 charges -120.
void CTokenRunValue::Recharge(int64_t bytes)
{
    const int64_t added = bytes - m_charge;
    m_charge = bytes;
    CRunBudget::Charge(added);
}

// The charge goes with the contents it was made for. The reference count stays, because it counts
// the holders of this object and not of its contents.
void CTokenRunValue::Swap(CTokenRunValue& other) noexcept
{
    std::swap(m_type, other.m_type);
    std::swap(m_dimension, other.m_dimension);
    std::swap(m_isCompact, other.m_isCompact);
    std::swap(m_isTextList, other.m_isTextList);
    std::swap(m_number, other.m_number);
    m_text.Units().swap(other.m_text.Units());
    m_origins.swap(other.m_origins);
    m_numbers.swap(other.m_numbers);
    m_elements.swap(other.m_elements);
    m_members.swap(other.m_members);
    std::swap(m_object, other.m_object);
    m_owner.swap(other.m_owner);
    std::swap(m_charge, other.m_charge);
}

void CTokenRunValue::MoveChildrenTo(std::vector<Handle>& children)
{
    for (Element& element : m_elements)
        children.push_back(std::move(element.value));
    m_elements.clear();
    if (m_members) {
        for (auto& member : *m_members)
            children.push_back(std::move(member.second));
        m_members.reset();
    }
}

[[gnu::hot]] void CTokenRunValue::DropContents()
{
    m_numbers.clear();
    m_isCompact = false;
    m_isTextList = false;
    if (!HasChildren())
        return;

    // Without recursion, since nothing bounds the depth of what a script has built.
    std::vector<Handle> pending;
    MoveChildrenTo(pending);
    while (!pending.empty()) {
        // Taken out of the list before its children are added, since adding may move the list's
        // storage.
        const Handle child = std::move(pending.back());
        pending.pop_back();
        // For [[1, 2], 3] the inner array hands 1 and 2 to the list and is then deleted without
        // children, so deletion never nests deeper. A child that is also held elsewhere keeps its
        // children.
        if (child && child->m_referenceCount == 1)
            child->MoveChildrenTo(pending);
    }
    Settle();
}

// Clearing keeps the capacity of the buffers, so a value that is filled again can do without new
// allocations.
[[gnu::hot]] void CTokenRunValue::Reinitialize()
{
    m_type = ValueType::Unset;
    m_dimension = kScalar;
    m_number = 0;
    m_text.Empty();
    m_origins.clear();
    m_object = nullptr;
    m_owner.reset();
    DropContents();
}

void CTokenRunValue::RecycleContents()
{
    Reinitialize();
    // One buffer above the limit is enough to replace the value by a new one, which frees them
    // all.
    if (std::max({m_text.Units().capacity(), m_numbers.capacity(), m_elements.capacity(), m_origins.capacity()}) >
        kLargestKeptBuffer)
        *this = CTokenRunValue();
}

// False means that the object is gone and must not be touched again. The object has to come from
// new.
bool CTokenRunValue::DecrementReference()
{
    if (--m_referenceCount > 0)
        return true;
    delete this;
    return false;
}

void CTokenRunValue::TransformNullIntoDictionary()
{
    if (m_type == ValueType::Null || m_type == ValueType::Unset)
        Become(ValueType::Dictionary, kScalar);
}

void CTokenRunValue::TransformNullIntoVariantArray()
{
    if (m_type == ValueType::Null || m_type == ValueType::Unset)
        Become(ValueType::Variant, kArray);
}

CTokenRunValue::Handle CTokenRunValue::NewCopy(const CTokenRunValue& source)
{
    Handle copy = std::make_unique<CTokenRunValue>();
    copy->Copy(source);
    return copy;
}

// Expects a new or reinitialized value, since only the fields that the source's type uses are
// written. A boolean becomes 0 or 1, so 5 is copied as 1. Objects are not cloned: both values then
// refer to the same one and share its owner.
[[gnu::hot]] void CTokenRunValue::CopyScalar(const CTokenRunValue& source)
{
    m_type = source.m_type;
    switch (source.m_type) {
    case ValueType::Number:
    case ValueType::Date:
    case ValueType::Question: m_number = source.m_number; break;
    case ValueType::String: {
        const size_t units = m_text.Units().capacity();
        m_text = source.m_text;
        // The value was reinitialized, or is new: it has no origins of its own.
        if (!source.m_origins.empty()) [[unlikely]] {
            m_origins = source.m_origins;
            Settle();
        }
        SettleText(units);
        break;
    }
    case ValueType::Dictionary: CopyDictionary(source); break;
    case ValueType::Boolean: m_number = source.m_number != 0 ? 1 : 0; break;
    case ValueType::Qmc:
    case ValueType::Qmp:
    case ValueType::MethodResult:
    case ValueType::HostReference:
        m_object = source.m_object;
        m_owner = source.m_owner;
        break;
    default: break;
    }
}

// `copyOne` fills each new element from its counterpart, which lets both Copy methods share this
// code. Compact numbers have no children and need neither it nor the guard. When nesting is too
// deep, the value at this level becomes a run error.
template <class CopyOne>
void CTokenRunValue::CopyArray(const CTokenRunValue& source, CopyOne copyOne)
{
    m_type = source.m_type;
    m_dimension = source.m_dimension;
    m_isCompact = source.m_isCompact;
    if (m_isCompact) {
        CRunBudget::CountNumbers(CountOf(source.m_numbers));
        m_numbers = source.m_numbers;
        return Settle();
    }
    const NestingGuard nesting;
    if (nesting.IsTooDeep())
        return SetRunError();
    CRunBudget::CountValues(CountOf(source.m_elements));
    CRunBudget::Reservation made = ReserveElements(source.m_elements.size());
    m_elements.reserve(source.m_elements.size());
    for (const Element& element : source.m_elements) {
        m_elements.push_back({element.position, std::make_unique<CTokenRunValue>()});
        copyOne(*m_elements.back().value, *element.value);
    }
    made.Resize(0);
    Settle();
}

[[gnu::hot]] void CTokenRunValue::Copy(const CTokenRunValue& source)
{
    // Assigning one number to another needs no change of type or buffers.
    if (IsPlainNumber() && source.IsPlainNumber() && !HasChildren()) {
        m_number = source.m_number;
        return;
    }
    if (&source == this)
        return;
    const auto fill = [&source](CTokenRunValue& target) {
        if (source.IsArray())
            target.CopyArray(source, [](CTokenRunValue& to, const CTokenRunValue& from) { to.Copy(from); });
        else
            target.CopyScalar(source);
    };
    // Without children neither value can lie inside the other, so this one is filled in place and
    // keeps its buffers. The same value was ruled out above, as Reinitialize would wipe the
    // source.
    if (!HasChildren() && !source.HasChildren()) {
        Reinitialize();
        fill(*this);
        return;
    }
    // Either value may lie inside the other, so this one changes only once the copy is whole.
    CTokenRunValue copy;
    fill(copy);
    Swap(copy);
}

// For objects and arrays of them: `clone` makes the object for each leaf, which takes over nothing
// else but the type. A number or text in the source is not copied.
void CTokenRunValue::Copy(const CTokenRunValue& source, CloneFunction clone)
{
    if (&source == this)
        return;
    CTokenRunValue copy;
    if (source.IsArray())
        copy.CopyArray(source, [clone](CTokenRunValue& to, const CTokenRunValue& from) { to.Copy(from, clone); });
    else
        copy.SetValue(source.m_type, clone(source.m_object));
    Swap(copy);
}

void CTokenRunValue::CopyDictionary(const CTokenRunValue& source)
{
    const NestingGuard nesting;
    if (nesting.IsTooDeep())
        return SetRunError();
    // The members are built aside, so this value changes only once they are complete. They arrive
    // in the source's key order, which makes the end the right hint for each insertion.
    std::unique_ptr<Members> members;
    CRunBudget::CountValues(source.GetKeyCount());
    if (source.m_members) {
        members = std::make_unique<Members>();
        for (const auto& [key, member] : *source.m_members) {
            const auto added = members->emplace_hint(members->end(), key, NewCopy(*member));
            members->keyBytes += TextBytes(added->first);
        }
    }
    Become(source.m_type, source.m_dimension);
    m_members = std::move(members);
    if (m_members)
        CopyKeyOrigins(*source.m_members);
    Settle();
}

void CTokenRunValue::SetValue(CString text)
{
    Become(ValueType::String, kScalar);
    const size_t units = m_text.Units().capacity();
    m_text = std::move(text);
    SettleText(units);
}

void CTokenRunValue::SetText(std::u16string_view text)
{
    const size_t units = m_text.Units().capacity();
    // Assigned before Become, while a view into this value's own contents is still valid.
    m_text.Units().assign(text);
    Become(ValueType::String, kScalar);
    SettleText(units);
}

void CTokenRunValue::SetValue(const COleDateTime& date)
{
    SetDate(date.m_dt);
}

void CTokenRunValue::SetRunNull()
{
    Reinitialize();
    m_type = ValueType::Null;
}

void CTokenRunValue::SetValue(const std::vector<double>& numbers)
{
    Become(ValueType::Number, kArray);
    CRunBudget::CountNumbers(CountOf(numbers));
    m_numbers = numbers;
    // Marks that the elements are plain numbers in m_numbers and that m_elements is not used.
    m_isCompact = true;
    Settle();
}

[[gnu::hot]] void CTokenRunValue::SetValue(const std::vector<int32_t>& numbers)
{
    Become(ValueType::Number, kArray);
    CRunBudget::CountNumbers(CountOf(numbers));
    m_numbers.assign(numbers.begin(), numbers.end());
    m_isCompact = true;
    Settle();
}

void CTokenRunValue::SetNumbers(ValueType type, std::vector<double> numbers)
{
    Become(type, kArray);
    CRunBudget::CountNumbers(CountOf(numbers));
    m_numbers = std::move(numbers);
    m_isCompact = true;
    Settle();
}

// Expects a compact array, as neither the type nor the flag is set here. `numbers` must not point
// into m_numbers, which may move as it grows. A sum of exactly kMaxElementCount is still accepted;
// beyond it the value becomes a run error.
void CTokenRunValue::AppendNumbers(std::span<const double> numbers)
{
    if (CountOf(m_numbers) + CountOf(numbers) > kMaxElementCount)
        return SetRunError();
    m_numbers.insert(m_numbers.end(), numbers.begin(), numbers.end());
    Settle();
}

void CTokenRunValue::SetValue(const CStringArray& texts)
{
    CRunBudget::Reservation made = ReserveElements(texts.size());
    std::vector<Handle> elements;
    elements.reserve(texts.size());
    for (const CString& text : texts)
        elements.emplace_back(std::make_unique<CTokenRunValue>())->SetText(text);
    made.Resize(0);
    SetValue(std::move(elements));
    // Set afterwards, because taking over the elements makes the type Variant.
    m_type = ValueType::String;
    m_isTextList = true;
}

void CTokenRunValue::SetValue(std::vector<Handle> elements)
{
    Become(ValueType::Variant, kArray);
    ResetArray(std::move(elements));
}

void CTokenRunValue::SetValue(ValueType type, const CObjet* object)
{
    // A value that already holds the object stays as it is, including its type. Otherwise the
    // owner is kept only for the same address; any other object gets none, and the caller has to
    // keep it alive.
    const bool holdsIt =
        object && object == m_object && !IsArray() && !IsBasicType(m_type) && m_type != ValueType::RunError;
    if (!holdsIt)
        SetValue(type, object == m_object ? m_owner : nullptr, object);
}

void CTokenRunValue::SetValue(ValueType type, std::shared_ptr<const CObjet> object)
{
    // Read before the move, which leaves `object` null.
    const CObjet* address = object.get();
    SetValue(type, std::move(object), address);
}

void CTokenRunValue::SetValue(ValueType type, std::shared_ptr<const CObjet> owner, const CObjet* object)
{
    Become(type, kScalar);
    m_owner = std::move(owner);
    m_object = object;
}

// A scalar is seen as one number and a compact array directly; only an array with child values is
// copied into `buffer`. The view holds only while this value and `buffer` stay unchanged.
[[gnu::hot]] CTokenRunValue::Numbers CTokenRunValue::ViewNumbers(std::vector<double>& buffer) const
{
    if (!IsArray())
        return {&m_number, 1};
    if (m_isCompact)
        return m_numbers;
    GetValue(buffer);
    return buffer;
}

void CTokenRunValue::GetValue(std::vector<double>& numbers) const
{
    CRunBudget::CountNumbers(GetArraySize());
    numbers.clear();
    if (!IsArray()) {
        numbers.push_back(m_number);
    } else if (m_isCompact) {
        numbers = m_numbers;
    } else {
        // Takes each element's number without converting it, whatever the element's type.
        for (const Element& element : m_elements)
            numbers.push_back(element.value->m_number);
    }
}

std::vector<double> CTokenRunValue::GetNumbers() const
{
    std::vector<double> numbers;
    GetValue(numbers);
    return numbers;
}

COleDateTime CTokenRunValue::GetRunDateValue() const
{
    // A date is kept as the day number of COleDateTime, which SetDate receives from m_dt.
    return COleDateTime(m_number);
}

COleDateTime CTokenRunValue::GetValueAsDate() const
{
    return GetRunDateValue();
}

}  // namespace velto
