// The methods that change an array. Each reads all that it needs of its argument before it changes anything, so the
// argument may be the array itself or one of its elements.

#include <algorithm>
#include <bit>
#include <iterator>
#include <limits>
#include <utility>

#include "platform/random.h"
#include "script/run_budget.h"
#include "script/token_run_value.h"
#include "script/value_sets.h"

namespace velto {
namespace {

using Handle = CTokenRunValue::Handle;

/// A string for each text of the value, at any depth, with the origins of its units.
std::vector<Handle> TextElements(const CTokenRunValue& value)
{
    CTokenRunValue::ValueList texts;
    value.GetAllTextValues(texts);
    std::vector<Handle> elements;
    elements.reserve(texts.size());
    for (const CTokenRunValue* text : texts)
        elements.emplace_back(std::make_unique<CTokenRunValue>())
            ->SetValue(text->GetRunStringValue(), text->GetTextOrigins());
    return elements;
}

/// A copy of the value, or with `spread` a copy of each of its elements.
std::vector<Handle> CopiedElements(const CTokenRunValue& value, bool spread)
{
    // With `spread` a scalar yields no copies, so a caller that wants the scalar itself has to
    // clear the flag, as Remove does.
    std::vector<Handle> copies;
    if (!spread) {
        copies.push_back(CTokenRunValue::NewCopy(value));
    } else if (value.IsArray()) {
        CTokenRunValue::ValueList elements;
        value.GetAllValues(elements);
        for (const CTokenRunValue* element : elements)
            copies.push_back(CTokenRunValue::NewCopy(*element));
        // An array held as plain numbers lists no elements, so its numbers are wrapped one by one.
        if (elements.empty()) {
            for (const double number : value.GetNumbers())
                copies.emplace_back(std::make_unique<CTokenRunValue>())->SetValue(number);
        }
    }
    return copies;
}

/// The index before which a script position inserts; it is kept between the ends.
size_t PlaceIndex(int32_t position, size_t count)
{
    // Positions count from one: among three elements, 2 gives index 1, 0 gives 0 and 9 gives 3.
    // The test for less than one keeps negative numbers out of the unsigned cast.
    return position < 1 ? 0 : std::min(static_cast<size_t>(position - 1), count);
}

// `index` must not exceed the size, or the unsigned difference wraps round. Overwriting continues
// past the end by appending: {x, y} at index 3 of {a, b, c, d} replaces d with x and adds y.
template <class Item>
void PlaceItems(std::vector<Item>& items, size_t index, std::vector<Item> added, bool overwrite)
{
    const size_t overwritten = overwrite ? std::min(added.size(), items.size() - index) : 0;
    std::move(added.begin(), added.begin() + overwritten, items.begin() + index);
    items.insert(items.begin() + index + overwritten, std::make_move_iterator(added.begin() + overwritten),
                 std::make_move_iterator(added.end()));
}

// Repeats already in `numbers` stay, those among the candidates are dropped: {1, 1} and {2, 2, 1}
// give {1, 1, 2}.
std::vector<double> WithNewNumbers(std::vector<double> numbers, const std::vector<double>& candidates)
{
    NumberSearch present(numbers);
    for (const double number : candidates) {
        if (!present.Contains(number)) {
            numbers.push_back(number);
            // push_back may move the vector's storage, so the search is given the grown vector
            // each time.
            present.Extend(numbers);
        }
    }
    return numbers;
}

/// Whether `target` stays within the size limits once `value` is put in, as one element or with `spread` element by
/// element. A short scalar is measured against the count of the target's elements alone, so that a loop of pushes
/// stays linear; anything larger against all that the target holds.
bool CanTake(const CTokenRunValue& target, const CTokenRunValue& value, bool spread)
{
    constexpr int64_t kShortText = 64;
    // Arrays of numbers and of texts take an array item by item even without `spread`.
    const bool spreads =
        value.IsArray() && (spread || target.IsNumberLike() || target.GetRunType() == ValueType::String);
    CTokenRunValue::Extent extent = value.GetExtent();
    // The value becomes an element itself, in addition to what it holds.
    if (!spreads)
        extent.elements += 1;
    if (extent.elements <= 1 && extent.units <= kShortText)
        extent.elements += target.GetArraySize();
    else
        extent += target.GetExtent();
    // The placement is not known here, so an overwrite is measured as if it inserted.
    return extent.IsWithinLimits();
}

}  // namespace

// Number arrays are changed in m_numbers, all others in m_elements. The limit is checked before
// either is touched.
void CTokenRunValue::Place(const CTokenRunValue& source, int32_t position, const CTokenRunValue& value, bool spread,
                           Placement placement)
{
    const bool overwrite = placement == Placement::Overwrite;
    if (!CanTake(source, value, spread))
        return SetRunError();
    if (source.IsNumberLike()) {
        // Copied out first, since `value` may be this array, which SetNumbers is about to change.
        std::vector<double> added = value.GetNumbers();
        if (&source != this || !m_isCompact)
            SetNumbers(source.m_type, source.GetNumbers());
        PlaceItems(m_numbers, PlaceIndex(position, m_numbers.size()), std::move(added), overwrite);
        return Settle();
    }

    const bool ofTexts = source.m_type == ValueType::String;
    // Number and text arrays are taken over from `source`. For other types the change applies to
    // the elements that this value holds already.
    if (!ofTexts && !IsArray())
        return;
    std::vector<Handle> values = ofTexts ? TextElements(value) : CopiedElements(value, spread);
    if (ofTexts && (&source != this || !m_isTextList)) {
        // The new list is complete before SetValue replaces the old one, so `source` may be this
        // value.
        SetValue(TextElements(source));
        m_type = ValueType::String;
        m_isTextList = true;
    }
    MakeSubValues();
    // Positions can have gaps, such as 0, 1, 4. As long as they ascend from zero or more, a last
    // position of size - 1 shows that there are none.
    if (!m_elements.empty() && m_elements.back().position != m_elements.size() - 1)
        RenumberElements();

    const size_t index = PlaceIndex(position, m_elements.size());
    std::vector<Element> added;
    for (Handle& element : values)
        added.push_back({index + added.size(), std::move(element)});
    PlaceItems(m_elements, index, std::move(added), overwrite);
    // Overwritten elements keep their places and appended ones follow on, so their positions are
    // right already. An insertion shifts whatever stands behind it.
    if (!overwrite)
        RenumberElements(index);
    Settle();
}

void CTokenRunValue::Push(const CTokenRunValue& value, bool spread)
{
    // PlaceIndex brings the largest position down to the end of the array.
    Place(*this, std::numeric_limits<int32_t>::max(), value, spread, Placement::Insert);
}

void CTokenRunValue::InsertAt(const CTokenRunValue& source, const CTokenRunValue& position, const CTokenRunValue& value,
                              bool spread)
{
    Place(source, IntegerKey(position.m_number), value, spread, Placement::Insert);
}

// A position behind the end appends and leaves no gap: setting position 9 of three elements makes
// a fourth.
void CTokenRunValue::SetAt(const CTokenRunValue& source, const CTokenRunValue& position, const CTokenRunValue& value,
                           bool spread)
{
    Place(source, IntegerKey(position.m_number), value, spread, Placement::Overwrite);
}

// Asks `drop` once for each element, in order, before it removes anything. SelectSubValues relies
// on this to count the calls, and RemoveDuplicates to compare with elements that still exist.
void CTokenRunValue::RemoveElementsIf(const std::function<bool(const CTokenRunValue&)>& drop)
{
    MakeSubValues();
    std::vector<bool> dropped;
    for (const Element& element : m_elements)
        dropped.push_back(drop(*element.value));
    // When nothing is dropped the positions stay as they are, gaps included.
    if (std::find(dropped.begin(), dropped.end(), true) == dropped.end())
        return;
    for (size_t index = 0; index < dropped.size(); ++index) {
        if (dropped[index])
            m_elements[index].value.reset();
    }
    std::erase_if(m_elements, [](const Element& element) { return !element.value; });
    RenumberElements();
    Settle();
}

void CTokenRunValue::Remove(const CTokenRunValue& source, const CTokenRunValue& value, bool spread)
{
    if (!source.IsArray())
        return;
    if (source.IsNumberLike())
        return SubstractArraysOnDouble(*this, source.GetNumbers(), value.GetNumbers(), source.m_type);
    // The copies last until the removal is over, even if `value` is this array or one of its
    // elements.
    const std::vector<Handle> copies = CopiedElements(value, spread && value.IsArray());
    ValueSearch unwanted;
    for (const Handle& copy : copies)
        unwanted.Add(*copy);
    RemoveElementsIf([&](const CTokenRunValue& element) { return unwanted.Contains(element); });
}

void CTokenRunValue::RemoveAt(const CTokenRunValue& source, const CTokenRunValue& position)
{
    if (!source.IsArray())
        return;
    // Read before the array changes, as `position` may be one of its elements.
    const int32_t removed = IntegerKey(position.m_number);
    if (source.IsNumberLike() && (&source != this || !m_isCompact))
        SetNumbers(source.m_type, source.GetNumbers());
    // A position out of range removes nothing, though the numbers of another source have been
    // taken over by now.
    if (removed < 1 || removed > GetArraySize())
        return;
    if (m_isCompact) {
        m_numbers.erase(m_numbers.begin() + (removed - 1));
    } else {
        m_elements.erase(m_elements.begin() + (removed - 1));
        RenumberElements();
    }
    Settle();
}

void CTokenRunValue::Merge(const CTokenRunValue& source, const CTokenRunValue& value, bool spread)
{
    if (!source.IsArray())
        return;
    // What is there already is not added again, so only the new elements count against the limits.
    if (source.IsNumberLike()) {
        std::vector<double> merged = WithNewNumbers(source.GetNumbers(), value.GetNumbers());
        if (CountOf(merged) > kMaxElementCount)
            return SetRunError();
        return SetNumbers(source.m_type, std::move(merged));
    }
    // Copied before MakeSubValues changes how this array is held, since `value` may be this array.
    std::vector<Handle> candidates = CopiedElements(value, spread);
    MakeSubValues();
    ValueList elements;
    GetAllValues(elements);
    ValueSearch present(std::move(elements));
    Extent extent = GetExtent();
    for (Handle& candidate : candidates) {
        if (!present.Contains(*candidate)) {
            ++extent.elements;
            candidate->AddExtent(extent);
            // Going over the limit halfway gives a run error in place of a partly merged array.
            if (!extent.IsWithinLimits())
                return SetRunError();
            // Must come before the move, which leaves `candidate` null.
            present.Add(*candidate);
            AddToArray(std::move(candidate));
        }
    }
}

// The first of several equal elements stays: {3, 1, 3} becomes {3, 1}.
void CTokenRunValue::RemoveDuplicates()
{
    if (IsNumberLike())
        return SetNumbers(m_type, WithNewNumbers({}, GetNumbers()));
    ValueSearch kept;
    RemoveElementsIf([&](const CTokenRunValue& element) {
        if (kept.Contains(element))
            return true;
        kept.Add(element);
        return false;
    });
}

void CTokenRunValue::Sort(bool descending)
{
    const auto before = descending ? CompareTokenRunValueDescending : CompareTokenRunValue;
    // Charged before the sorting starts, as the count times its bit width: 8 elements cost 8 * 4 =
    // 32.
    CRunBudget::CountValues(CountOf(m_elements) * std::bit_width(m_elements.size()));
    // Equal elements keep their order in both directions, because descending has a comparison of
    // its own instead of a reversed result.
    std::stable_sort(m_elements.begin(), m_elements.end(),
                     [before](const Element& a, const Element& b) { return before(a.value.get(), b.value.get()); });
    RenumberElements();
}

void CTokenRunValue::Shuffle(int32_t seed)
{
    MakeSubValues();
    if (m_elements.size() == 1)
        return;

    // Stored interviews rebuild their orders from the seed, so even the draws that are dropped must stay.
    SRand(static_cast<uint32_t>(seed) + 23);
    Rand();
    // Seed 4 drops 5 % 11 + 2 = 7 draws. The sum is unsigned so that the largest seed cannot
    // overflow. The remainder may be negative: seed -5 gives -4 + 2 = -2, and the loop drops none.
    for (int dropped = static_cast<int32_t>(static_cast<uint32_t>(seed) + 1) % 11 + 2; dropped > 0; --dropped)
        Rand();

    std::vector<Handle> shuffled;
    // The handles are moved out, so each ordinal has to come just once; a repeat would yield an
    // empty handle.
    for (const int ordinal : DrawOrdinals(CountOf(m_elements), CountOf(m_elements)))
        shuffled.push_back(std::move(m_elements[ordinal].value));
    ResetArray(std::move(shuffled));
}

// Ordinals count from zero. Their order and repeats have no effect, and those out of range are
// ignored: {3, 1, 1, 9} on five elements keeps the second and the fourth, in that order.
void CTokenRunValue::SelectSubValues(const std::vector<int>& ordinals)
{
    std::vector<bool> selected(GetArraySize());
    for (const int ordinal : ordinals) {
        if (IsValidIndex(selected, ordinal))
            selected[ordinal] = true;
    }
    size_t ordinal = 0;
    RemoveElementsIf([&](const CTokenRunValue&) { return !selected[ordinal++]; });
    // Closes gaps in the positions even when all elements were selected, a case in which
    // RemoveElementsIf returns early.
    RenumberElements();
}

}  // namespace velto
