#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "foundation/text_origin.h"
#include "platform/collections.h"
#include "platform/string.h"
#include "script/run_budget.h"
#include "script/value_type.h"

namespace velto {

class CDataObject;
class CMarkup;
class CObjet;
class COleDateTime;

/// The value of a script expression: a scalar, an array, a dictionary, an object of a dialect, or one of the markers
/// unset, null and run error.
///
/// An array is held either compactly, as plain numbers, or as one value for each element. Elements and dictionary
/// members live on the heap and are reference counted, so that whoever points at one can outlive its container.
/// A value belongs to one thread; a value that nobody changes may be read and copied by several.
class CTokenRunValue {
public:
    using ValueType = velto::ValueType;
    class CMethodResult;  ///< See script/method_result.h.

    /// A number that is missing: "DK" and "NR" in scripts.
    static constexpr double kEmpty = -999999.99;
    /// The number of a question that has no readable answer. In arithmetic it prevails over kEmpty.
    static constexpr double kNotAsked = -888888.88;
    /// What GetMin gives for a value without a number; GetMax gives its negative.
    static constexpr double kNoExtreme = 1e77;

    /// The most that one value may hold, far beyond what any questionnaire needs: they keep a script from taking all
    /// the memory of the process. An operation whose result would pass them gives a run error instead, and finds that
    /// out before it builds the result. Texts are measured in UTF-16 units, at every depth of an array or dictionary.
    static constexpr int64_t kMaxTextLength = int64_t{64} << 20;
    /// Elements and dictionary members, at every depth, and the numbers of compact arrays.
    static constexpr int64_t kMaxElementCount = int64_t{16} << 20;

    /// What a value holds, as the limits above measure it.
    struct Extent {
        int64_t elements = 0;
        int64_t units = 0;

        Extent& operator+=(const Extent& other)
        {
            elements += other.elements;
            units += other.units;
            return *this;
        }
        bool IsWithinLimits() const { return elements <= kMaxElementCount && units <= kMaxTextLength; }
    };

    /// Gives up one reference to a value on the heap.
    struct Release {
        Release() = default;
        Release(std::default_delete<CTokenRunValue>) {}
        void operator()(CTokenRunValue* value) const { value->DecrementReference(); }
    };
    /// Holds one reference. The result of std::make_unique converts to it.
    using Handle = std::unique_ptr<CTokenRunValue, Release>;
    using ValueList = std::vector<const CTokenRunValue*>;
    using CloneFunction = std::shared_ptr<const CObjet> (*)(const CObjet*);

    // Construction and copying

    /// An unset scalar.
    CTokenRunValue() = default;
    /// Copy construction and assignment duplicate everything, elements and members deeply. Unlike Copy they keep an
    /// object of any kind. The reference count and the referenced flag always stay the target's own.
    CTokenRunValue(const CTokenRunValue& source);
    CTokenRunValue(CTokenRunValue&& source) noexcept;
    CTokenRunValue& operator=(const CTokenRunValue& source);
    CTokenRunValue& operator=(CTokenRunValue&& source) noexcept;
    ~CTokenRunValue();

    /// The deep copy of the language: a scalar takes only what its type carries. A question keeps its number; of the
    /// objects only controls, page templates, host references and method results are kept. The source may lie inside
    /// this value.
    void Copy(const CTokenRunValue& source);
    /// The deep copy of objects: each scalar takes the source's type and a clone of its object, and nothing else.
    void Copy(const CTokenRunValue& source, CloneFunction clone);
    /// Takes the source's type and dimension and replaces the members by copies of its members.
    void CopyDictionary(const CTokenRunValue& source);
    /// A new value made by Copy.
    static Handle NewCopy(const CTokenRunValue& source);

    /// Makes the value unset and releases all that it holds.
    void Reinitialize();
    /// Reinitialize for a value that is put by for later use: it keeps only small buffers.
    void Recycle()
    {
        // Most values of a run are scalars that hold nothing on the heap beyond a small text. Few ever hold outside
        // text: one that has held some goes the longer way, which drops its origins, so the others need not.
        const bool holdsMore = HasChildren() || m_owner || m_origins.capacity() != 0 ||
                               m_text.Units().capacity() > kLargestKeptBuffer ||
                               m_numbers.capacity() > kLargestKeptBuffer || m_elements.capacity() > kLargestKeptBuffer;
        if (holdsMore) [[unlikely]]
            return RecycleContents();
        m_type = ValueType::Unset;
        m_dimension = kScalar;
        m_isCompact = false;
        m_isTextList = false;
        m_number = 0;
        m_text.Empty();
        m_numbers.clear();
        m_object = nullptr;
    }
    /// These two act on a null or unset value only.
    void TransformNullIntoDictionary();
    void TransformNullIntoVariantArray();

    // Reference counting

    void IncrementReference()
    {
        ++m_referenceCount;
        m_isReferenced = true;
    }
    /// False when that was the last reference: the value is then deleted.
    bool DecrementReference();
    /// Whether IncrementReference was ever called.
    bool IsReference() const { return m_isReferenced; }

    // Setters. Each sets the type and the dimension and drops earlier elements and members. The number, the text and
    // the object are independent: a setter leaves alone those that it does not name. A text that a setter takes is the
    // author's unless the setter says otherwise, and every setter drops the origins of the text that was there.

    void SetValue(double number) { SetScalar(ValueType::Number, number); }
    void SetValue(CString text);
    void SetValue(const COleDateTime& date);
    void SetBoolean(bool value) { SetScalar(ValueType::Boolean, value ? 1 : 0); }
    void SetDate(double date) { SetScalar(ValueType::Date, date); }
    /// A scalar of any type that is held as a number.
    void SetScalar(ValueType type, double number)
    {
        Become(type, kScalar);
        m_number = number;
    }
    /// SetValue for a text that is only borrowed; it reuses the value's buffer.
    void SetText(std::u16string_view text);
    void SetRunNull();
    void SetRunError() { Become(ValueType::RunError, kScalar); }

    /// Compact number arrays.
    void SetValue(const std::vector<double>& numbers);
    void SetValue(const std::vector<int32_t>& numbers);
    /// A compact array of numbers, dates, booleans or questions.
    void SetNumbers(ValueType type, std::vector<double> numbers);
    /// A string array.
    void SetValue(const CStringArray& texts);
    /// A variant array of these elements.
    void SetValue(std::vector<Handle> elements);

    /// An object that the value borrows; null gives an object value without an object. Nothing changes when the value
    /// already holds this very object.
    void SetValue(ValueType type, const CObjet* object);
    /// An object that the value owns, alone or with others.
    void SetValue(ValueType type, std::shared_ptr<const CObjet> object);
    /// An object that lives as long as `owner` does.
    void SetValue(ValueType type, std::shared_ptr<const CObjet> owner, const CObjet* object);
    /// An array of objects: borrowed for raw pointers, shared for shared pointers.
    template <class Pointer>
    void SetValue(ValueType type, const std::vector<Pointer>& objects)
    {
        std::vector<Handle> elements;
        for (const Pointer& object : objects)
            elements.emplace_back(std::make_unique<CTokenRunValue>())->SetValue(type, object);
        SetValue(std::move(elements));
        m_type = type;
    }

    /// These three set one field and nothing else.
    void SetRunType(ValueType type) { m_type = type; }
    void SetRunDimension(int16_t dimension) { m_dimension = dimension; }
    void SetRunStringValue(std::u16string_view text)
    {
        const size_t units = m_text.Units().capacity();
        m_text.Units().assign(text);
        m_origins.clear();
        SettleText(units);
    }
    /// The same with the origins of the units, for a value whose type shows its text: a question, say.
    void SetRunStringValue(std::u16string_view text, TextOrigins origins);

    // Origins of text. A value's own text has one origin for each unit, or none while all its units are the author's;
    // elements and members have their own. Comparisons, sorting and set tests do not look at them.

    /// Empty, or exactly one for each unit of GetRunStringValue().
    const TextOrigins& GetTextOrigins() const { return m_origins; }
    /// A string whose units have these origins. Origins that do not fit the text make all of it outside text, unless
    /// they are all the author's.
    void SetValue(CString text, TextOrigins origins);
    /// A string whose every unit is of `origin`. An empty text carries nothing.
    void SetOutsideText(std::u16string_view text, TextOrigin origin = TextOrigin::Outside);
    /// A string array whose elements are wholly of `origin`.
    void SetValue(const CStringArray& texts, TextOrigin origin);
    /// Whether a unit of a text anywhere in the value, at any depth, is not the author's.
    bool HoldsOutsideText() const { return !m_origins.empty() || (HasChildren() && ChildrenHoldOutsideText()); }
    /// Whether the value has a text of its own, or elements or members that may hold one.
    bool MayHoldText() const
    {
        // A number, the commonest result, has neither.
        if (m_type == ValueType::Number && m_dimension == kScalar)
            return false;
        return HasChildren() || (ShowsOwnText() && !m_text.IsEmpty());
    }
    /// Whether a unit of a text anywhere in the value, at any depth, is outside text that a caption, a property or a
    /// theme value piped.
    bool HoldsPipedText() const;
    /// Makes every author's unit of every text in the value, at any depth and dictionary keys included, outside text
    /// of `origin`. For a result that mixes its inputs so that no unit can be traced back to one of them.
    void MarkAllOutside(TextOrigin origin = TextOrigin::Outside);

    // Getters

    ValueType GetRunType() const { return m_type; }
    /// Above 1 for the answers of a question in nested loops.
    int16_t GetRunDimension() const { return m_dimension; }
    /// The number of a number, a date, a boolean or a question.
    double GetValue() const { return m_number; }
    /// Replaces `numbers` by a scalar's number, or by the number of each element without descending further.
    void GetValue(std::vector<double>& numbers) const;
    std::vector<double> GetNumbers() const;
    const CString& GetRunStringValue() const { return m_text; }
    COleDateTime GetRunDateValue() const;
    COleDateTime GetValueAsDate() const;
    const CObjet* GetRunObject() const { return m_object; }
    /// Null for a borrowed object.
    std::shared_ptr<const CObjet> GetSharedObject() const { return m_owner; }

    bool IsArray() const { return m_dimension > kScalar; }
    bool IsPlain(ValueType type) const { return m_dimension == kScalar && m_type == type; }
    bool IsPlainNumber() const { return IsPlain(ValueType::Number); }
    bool IsPlainString() const { return IsPlain(ValueType::String); }
    bool IsPlainDate() const { return IsPlain(ValueType::Date); }
    bool IsPlainBoolean() const { return IsPlain(ValueType::Boolean); }
    bool IsPlainNumberOrBoolean() const { return IsPlainNumber() || IsPlainBoolean(); }
    /// A number or a date, or an array of either.
    bool IsNumberLike() const { return m_type == ValueType::Number || m_type == ValueType::Date; }
    /// True for the types of the base language, up to null.
    static bool IsBasicType(ValueType type) { return type >= ValueType::Number && type <= ValueType::Null; }

    // Elements. Positions count from 0, and may have gaps where CreateSubValue left them.

    int GetArraySize() const { return m_isCompact ? CountOf(m_numbers) : CountOf(m_elements); }
    /// An array held as plain numbers.
    bool IsCompact() const { return m_isCompact; }
    /// The numbers of a compact array.
    std::span<const double> GetCompactNumbers() const { return m_numbers; }
    /// Appends to a compact array in place. Past the size limit the value becomes a run error.
    void AppendNumbers(std::span<const double> numbers);
    /// The element at the position, which is created unset when there is none.
    CTokenRunValue* CreateSubValue(int position);
    /// Appends an element. The type and the dimension are the caller's business.
    void AddToArray(Handle element);
    /// Appends the positions that hold an element.
    void GetIndexesInArray(std::vector<int>& positions) const;
    /// Points `result` at the element when it exists as a value of its own, and says so in `isElement`. Otherwise
    /// writes the number of a compact array, or what stands for a missing element, into `*result` unless that is null.
    void RunIndice(int position, CTokenRunValue*& result, bool& isElement) const;

    /// A value taken item by item: a scalar itself, an array's elements, or temporaries of the array's type for the
    /// numbers of a compact array. It is valid until the value changes.
    class Items {
    public:
        explicit Items(const CTokenRunValue& value);
        Items(const Items&) = delete;
        Items& operator=(const Items&) = delete;

        const ValueList& List() const { return m_items; }
        ValueList::const_iterator begin() const { return m_items.begin(); }
        ValueList::const_iterator end() const { return m_items.end(); }

    private:
        CRunBudget::Reservation m_memory;
        std::vector<CTokenRunValue> m_temporaries;
        ValueList m_items;
    };
    Items PrepareValuesForOperation() const { return Items(*this); }

    // Flattening. These append to the list, and all but the first descend into nested arrays.

    /// The elements; none for a scalar or a compact array.
    void GetAllValues(ValueList& elements) const;
    /// Scalars of type number, and every number of a compact array.
    void GetAllValues(std::vector<double>& numbers) const;
    /// Scalars of type string.
    void GetAllValues(CStringArray& texts) const;
    /// The same as values, which hold the origins of their texts.
    void GetAllTextValues(ValueList& texts) const;
    /// The object of every scalar, null where it has none.
    void GetAllValues(std::vector<const CObjet*>& objects) const;
    /// The elements, members and text units of the value at every depth. The count stops soon after it passes a limit.
    Extent GetExtent() const;
    /// The extremes leave out kEmpty and kNotAsked.
    double GetMin() const;
    double GetMax() const;

    // Dictionary members. Keys are compared with case and kept in ordinal order. The value's type is not looked at.

    int GetKeyCount() const { return m_members ? CountOf(*m_members) : 0; }
    bool ContainsKey(std::u16string_view key) const { return FindProperty(key) != nullptr; }
    /// The member itself, or null.
    CTokenRunValue* FindProperty(std::u16string_view key) const;
    /// Points `result` at the member. Without one it answers false and makes `*result` null, unless there is none.
    bool GetProperty(std::u16string_view key, CTokenRunValue*& result) const;
    /// Stores a copy of `value`, which may lie inside this value.
    void SetProperty(const CString& key, const CTokenRunValue& value);
    void SetPropertyAdr(const CString& key, Handle value);
    /// The same for a key whose units have these origins. A key that is there already keeps its outside units.
    void SetPropertyAdr(const CString& key, const TextOrigins& keyOrigins, Handle value);
    /// The origins of a member's key: empty while it is wholly the author's, or there is no such member.
    const TextOrigins& GetKeyOrigins(std::u16string_view key) const;
    void RemoveKey(std::u16string_view key);
    void DeleteAllKeys()
    {
        m_members.reset();
        Settle();
    }
    /// These two append, in key order.
    void GetKeys(CStringArray& keys) const;
    void GetKeyValues(ValueList& values) const;

    // Arithmetic. Each writes its result into this value, which may be one of the operands.

    /// Sum, concatenation, date shift or union.
    void Add(const CTokenRunValue& a, const CTokenRunValue& b);
    /// Difference of numbers, dates or sets.
    void Substract(const CTokenRunValue& a, const CTokenRunValue& b);
    void Multiply(const CTokenRunValue& a, const CTokenRunValue& b);
    void Divide(const CTokenRunValue& a, const CTokenRunValue& b);
    void Modulo(const CTokenRunValue& a, const CTokenRunValue& b);
    void Intersect(const CTokenRunValue& a, const CTokenRunValue& b);

    using Numbers = std::span<const double>;
    using NumberSetFunction = void (*)(CTokenRunValue& result, Numbers a, Numbers b, ValueType type);
    using ValueSetFunction = void (*)(CTokenRunValue& result, const ValueList& a, const ValueList& b, ValueType type);
    /// Runs the function that suits the operands, of which at least one is an array.
    void PerformOperationOnArrays(const CTokenRunValue& a, const CTokenRunValue& b, NumberSetFunction onNumbers,
                                  ValueSetFunction onValues);
    /// The union of numbers keeps the repeats of b, that of values drops them.
    static void AddArraysOnDouble(CTokenRunValue& result, Numbers a, Numbers b, ValueType type);
    static void AddArrays(CTokenRunValue& result, const ValueList& a, const ValueList& b, ValueType type);
    static void SubstractArraysOnDouble(CTokenRunValue& result, Numbers a, Numbers b, ValueType type);
    static void SubstractArrays(CTokenRunValue& result, const ValueList& a, const ValueList& b, ValueType type);
    /// The intersection of numbers keeps an item of a once, that of values once for each match in b.
    static void IntersectArraysOnDouble(CTokenRunValue& result, Numbers a, Numbers b, ValueType type);
    static void IntersectArrays(CTokenRunValue& result, const ValueList& a, const ValueList& b, ValueType type);

    // Comparisons and set tests

    /// Arrays are equal as sets, dates within half a second. Run errors, unset values and objects equal nothing.
    bool IsEqual(const CTokenRunValue& other, bool caseSensitive) const;
    bool operator==(const CTokenRunValue& other) const { return IsEqual(other, true); }
    /// On number and date arrays both of these mean inclusion.
    bool operator<(const CTokenRunValue& other) const;
    bool operator<=(const CTokenRunValue& other) const;
    /// The strict order in which arrays are sorted. A compact array counts as having no elements.
    static bool CompareTokenRunValue(const CTokenRunValue* a, const CTokenRunValue* b);
    static bool CompareTokenRunValueDescending(const CTokenRunValue* a, const CTokenRunValue* b);

    bool Has(const CTokenRunValue& other) const;
    bool HasAll(const CTokenRunValue& other) const { return other.IsIncludedIn(*this); }
    bool HasNone(const CTokenRunValue& other) const;
    bool HasAndNoOther(const CTokenRunValue& other) const;
    bool IsIncludedIn(const CTokenRunValue& other) const;
    bool IsNumberInSet(double number) const;
    /// The position, from 1, of the first number that rounds as `sought` does; 0 when there is none.
    int FindIndexIn(const CTokenRunValue& sought) const;

    // Array methods. `source` is normally this value, and so may `value` be. A `position` counts from 1 and is rounded.
    // With `spread` the elements of `value` are taken one by one; number, date and string arrays always do so.

    void Push(const CTokenRunValue& value, bool spread);
    void InsertAt(const CTokenRunValue& source, const CTokenRunValue& position, const CTokenRunValue& value,
                  bool spread);
    void SetAt(const CTokenRunValue& source, const CTokenRunValue& position, const CTokenRunValue& value, bool spread);
    void Remove(const CTokenRunValue& source, const CTokenRunValue& value, bool spread);
    void RemoveAt(const CTokenRunValue& source, const CTokenRunValue& position);
    /// Appends what is not there yet.
    void Merge(const CTokenRunValue& source, const CTokenRunValue& value, bool spread);
    void RemoveDuplicates();
    /// Leaves a compact array as it is.
    void Sort(bool descending);
    /// Seeds the thread's generator and draws the order from it.
    void Shuffle(int32_t seed);
    /// Keeps the elements of these ordinals, from 0, in their present order.
    void SelectSubValues(const std::vector<int>& ordinals);
    /// Replaces each number from 1 to the count of codes, at any depth, by the code of that position.
    void TransformIntoCodes(const std::vector<int32_t>& codes);
    /// The integer that a number stands for as a position: 1.4 gives 1 and 1.5 gives 2.
    static int32_t IntegerKey(double number);

    // Text, JSON and XML

    /// The display text. Locale 0 gives the fixed formats.
    CString GetValueAsString(int32_t locale) const;
    /// The display text of a number or a date; empty for kEmpty and for any other type.
    static CString GetValueAsString(ValueType type, double number, int32_t locale);
    /// The display text, and the origins of its units.
    CString GetValueAsString(int32_t locale, TextOrigins& origins) const;
    /// Appends the display text in the fixed formats.
    void AppendText(CString& text) const { AppendTextOf<false>(text, nullptr, 0); }
    /// The same, with `origins` describing `text` before and after.
    void AppendText(CString& text, TextOrigins& origins) const { AppendText(text, &origins, 0); }
    /// The JSON of the language, which ParseJSON reads: dates stand between "#", and a string escapes only its quotes
    /// and the backslashes that would swallow one.
    CString GetJSONValue() const;
    /// Reads an array or an object into an unset value. On failure `errorPosition` is the index of the fault, and the
    /// value holds what was built before it.
    bool ParseJSON(const CString& text, int& errorPosition);
    /// The same for a text whose units have these origins: each text that is read, a key included, keeps those of the
    /// units that it was read from.
    bool ParseJSON(const CString& text, const TextOrigins& origins, int& errorPosition);
    /// A JSON null gives an unset value.
    void FromCDataObject(const CDataObject& data);
    /// Makes the value a dictionary of the elements at the reader's current level. False, with only some of them
    /// read, when they would pass the size limits.
    bool FromXML(CMarkup& reader);
    /// The same, with every name, attribute and content that is read of this origin.
    bool FromXML(CMarkup& reader, TextOrigin origin);

    /// The heap memory that a text takes beyond the buffer inside it, as the run's memory counts it.
    static int64_t TextBytes(const CString& text)
    {
        const size_t kInlineUnits = std::u16string().capacity();
        const size_t units = text.Units().capacity();
        return units > kInlineUnits ? static_cast<int64_t>((units + 1) * sizeof(char16_t)) + kAllocationBytes : 0;
    }

protected:
    /// Turns a compact array into one value for each element.
    void MakeSubValues();
    /// Replaces the elements, at consecutive positions.
    void ResetArray(std::vector<Handle> elements);

    int16_t GetTypeOrder() const;
    int16_t GetSubTypeOrder() const;
    static bool IsElementAInB(Numbers a, Numbers b);
    static bool IsSetIncludedIn(Numbers a, Numbers b);
    static bool IsSetEqual(Numbers a, Numbers b);

private:
    struct Element {
        size_t position;
        Handle value;
    };
    /// What the allocator adds to each block.
    static constexpr int64_t kAllocationBytes = 16;
    /// The members, with the heap memory that their keys take.
    struct Members : std::map<CString, Handle, std::less<>> {
        int64_t keyBytes = 0;
        /// The origins of the keys that are not wholly the author's.
        std::map<CString, TextOrigins, std::less<>> keyOrigins;
    };
    enum class Placement { Insert, Overwrite };
    /// The largest buffer that Recycle keeps.
    static constexpr size_t kLargestKeptBuffer = 64;

    void RecycleContents();

    void Become(ValueType type, int16_t dimension)
    {
        if (m_dimension != kScalar || m_type == ValueType::Dictionary)
            DropContents();
        m_type = type;
        m_dimension = dimension;
        m_origins.clear();
    }
    void DropContents();
    void Swap(CTokenRunValue& other) noexcept;
    void CopyScalar(const CTokenRunValue& source);
    template <class CopyOne>
    void CopyArray(const CTokenRunValue& source, CopyOne copyOne);
    /// Calls `visit` with every scalar and every compact array inside `value`, in order.
    template <class Value, class Visit>
    static void VisitLeaves(Value& value, const Visit& visit);

    /// What GetNumbers gives, without a copy where the numbers lie together; otherwise they go into `buffer`.
    Numbers ViewNumbers(std::vector<double>& buffer) const;
    CTokenRunValue* FindElement(size_t position) const;
    bool HasChildren() const { return !m_elements.empty() || m_members; }
    bool ChildrenHoldOutsideText() const;
    /// Records the origins of a key of the members, which must be there.
    void SetKeyOrigins(const CString& key, TextOrigins origins);
    /// Copies the key origins of the source's members, which this value's members must hold.
    void CopyKeyOrigins(const Members& source);
    /// Whether the display text of the value is its own text, whose origins it keeps.
    bool ShowsOwnText() const
    {
        return m_dimension == kScalar &&
               (m_type == ValueType::String || m_type == ValueType::Question || m_type == ValueType::Response);
    }
    void MoveChildrenTo(std::vector<Handle>& children);
    void RenumberElements(size_t first = 0);
    /// Removes the elements for which `drop`, asked once for each in order, is true.
    void RemoveElementsIf(const std::function<bool(const CTokenRunValue&)>& drop);
    void Place(const CTokenRunValue& source, int32_t position, const CTokenRunValue& value, bool spread,
               Placement placement);
    /// Below, at or above 0 as `a` sorts before, with or after `b`.
    static int SortOrder(const CTokenRunValue& a, const CTokenRunValue& b);
    void Concatenate(const CTokenRunValue& a, const CTokenRunValue& b);
    [[gnu::noinline]] void ConcatenateWithOrigins(const CTokenRunValue& a, const CTokenRunValue& b);
    void AddExtent(Extent& extent) const;
    /// The heap memory that the value itself takes, without that of its elements and members.
    int64_t HeapBytes() const
    {
        const int64_t text = TextBytes(m_text) + OriginBytes();
        // An element or a member is a value on the heap; a member also takes the node of its map.
        constexpr int64_t kValueBytes = sizeof(CTokenRunValue) + kAllocationBytes;
        constexpr int64_t kNodeBytes = sizeof(Members::value_type) + 4 * sizeof(void*) + kAllocationBytes;
        const int64_t members = m_members ? m_members->keyBytes + (kNodeBytes + kValueBytes) * CountOf(*m_members) : 0;
        const auto buffers = m_numbers.capacity() * sizeof(double) + m_elements.capacity() * sizeof(Element);
        return text + static_cast<int64_t>(buffers) + kValueBytes * CountOf(m_elements) + members;
    }
    int64_t OriginBytes() const
    {
        const size_t capacity = m_origins.capacity();
        return capacity > 0 ? static_cast<int64_t>(capacity * sizeof(TextOrigin)) + kAllocationBytes : 0;
    }
    /// Brings what the run budget counts for this value up to date. It may throw CRunBudget::Exceeded.
    void Settle()
    {
        if (const int64_t bytes = HeapBytes(); bytes != m_charge) [[unlikely]]
            Recharge(bytes);
    }
    void Recharge(int64_t bytes);
    /// Counts elements that are about to be made on the heap, so that the budget can stop a run before they are.
    static CRunBudget::Reservation ReserveElements(size_t count)
    {
        return CRunBudget::Reservation(static_cast<int64_t>(count * (sizeof(CTokenRunValue) + sizeof(Element))));
    }
    /// Settle after a change of the text alone, and count the work of a long text. Nothing of it costs more than
    /// a test while the text is short and keeps its buffer.
    void SettleText(size_t unitsBefore)
    {
        const std::u16string& units = m_text.Units();
        if (units.size() > CRunBudget::kFreeUnits || units.capacity() != unitsBefore) [[unlikely]]
            OnTextChange();
    }
    void OnTextChange();
    /// `origins`, which may be null, describes `text` before and after.
    void AppendText(CString& text, TextOrigins* origins, int32_t locale) const;
    template <bool kTracksOrigins>
    void AppendTextOf(CString& text, TextOrigins* origins, int32_t locale) const;
    void AppendJSON(CString& json, TextOrigins* origins) const;

    ValueType m_type = ValueType::Unset;
    int16_t m_dimension = kScalar;
    bool m_isCompact = false;
    bool m_isReferenced = false;
    int32_t m_referenceCount = 1;
    bool m_isTextList = false;  ///< The elements were made from plain texts, so more can be added in place.
    double m_number = 0;
    CString m_text;
    TextOrigins m_origins;  ///< Of m_text.
    std::vector<double> m_numbers;
    std::vector<Element> m_elements;  ///< In ascending order of position.
    std::unique_ptr<Members> m_members;
    const CObjet* m_object = nullptr;
    std::shared_ptr<const CObjet> m_owner;
    /// What the run budget counts for the value: HeapBytes as it was when the value was last settled.
    int64_t m_charge = 0;
};

}  // namespace velto
