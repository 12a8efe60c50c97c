/*
 * Declares the array members of the script language and runs many of them.
 * AddArrayMethodsAndProperties fills the keyword table, where a row links a name and its parameter
 * types to an id and, for some, to a run function. Run functions wrap their slots in a CCall, in
 * which call[0] is the array and later numbers are the arguments, and leave the outcome in
 * call.Result(). RunModifier handles members that change an array and first ties the slot to the
 * variable behind it, so that the change reaches that variable. Indexes count from 0 inside the
 * code, whereas IndexOf gives scripts positions from 1.
 */
#include <algorithm>
#include <cmath>
#include <numeric>

#include "script/conversions.h"
#include "script/shared_builtins.h"
#include "script/traced_text.h"
#include "script/value_sets.h"
#include "script/velto_language.h"

namespace velto {
namespace {

using Object = ObjectType;
using Takes = ParameterCode;
using Id = MethodId;
using Items = CTokenRunValue::Items;

constexpr double kEmpty = CTokenRunValue::kEmpty;

// Turns an index into a script position: 0 becomes 1, 4 becomes 5, and -1, a miss, becomes the
// empty number.
double PositionOrEmpty(int index)
{
    return index < 0 ? kEmpty : index + 1;
}

// Gives the index of the first match, or -1. Numbers and dates are compared as plain numbers;
// other elements go through IsEqual, where the optional second argument decides about upper and
// lower case.
int FindElement(CCall& call)
{
    const CTokenRunValue& array = call[0];
    if (array.IsNumberLike())
        return IndexOf(array.GetNumbers(), call.Number(1));
    CTokenRunValue text;
    // In an array of texts the sought value is turned into text first, so that text is compared
    // with text whatever was passed. Other arrays compare with the value as it came.
    const bool ofTexts = array.GetRunType() == ValueType::String;
    if (ofTexts)
        text.SetValue(call.Text(1));
    const CTokenRunValue& sought = ofTexts ? text : call[1];
    const bool caseSensitive = call.Flag(2);
    const Items items(array);
    const auto found = std::find_if(items.begin(), items.end(),
                                    [&](const CTokenRunValue* item) { return item->IsEqual(sought, caseSensitive); });
    return found == items.end() ? -1 : static_cast<int>(found - items.begin());
}

// Single values and number arrays hand over their numbers directly. In an array of another type
// each element is converted by itself, so that a mixed array can be summed or averaged too.
std::vector<double> NumbersToSummarize(const CTokenRunValue& value)
{
    std::vector<double> numbers;
    if (!value.IsArray() || value.GetRunType() == ValueType::Number) {
        value.GetAllValues(numbers);
    } else {
        for (const CTokenRunValue* item : Items(value))
            numbers.push_back(NumberOf(*item));
    }
    return numbers;
}

// Takes the root of the mean square less the squared mean, dividing by the full count. For 2, 4, 6
// that is 56 / 3 - 16 = 2.667, with the root 1.633. No numbers give 0, which avoids a division by
// zero.
double StandardDeviation(const Moments& moments)
{
    if (moments.count == 0)
        return 0;
    // Rounding can take the variance of equal numbers below 0.
    return std::sqrt(std::max(moments.sumOfSquares / moments.count - moments.Mean() * moments.Mean(), 0.0));
}

/// What a call of "Min", "Max", "IndexOfMin" or "IndexOfMax" asks for.
struct Ranking {
    // Counts from 1 and must not be 0, since RankElements subtracts 1 from it without a sign.
    size_t rank;
    // True counts from the greatest value down, false from the least up.
    bool greatest;
    // True asks for where the value stands in the array, false for the value itself.
    bool wantsPosition;
};

// Ranks numbers and dates without making an element object for each. A rank beyond the available
// numbers leaves the outcome empty. A value keeps the type of the array, so the least of some
// dates is a date, while a position is a plain number.
void RankNumbers(CCall& call, const Ranking& ranking)
{
    const RankedNumbers ranked(call[0]);
    double outcome = kEmpty;
    if (ranked.HasRank(ranking.rank)) {
        const size_t index = ranked.IndexOfRank(ranking.rank, ranking.greatest);
        outcome = ranking.wantsPosition ? ranked.positions[index] : ranked.numbers[index];
    }
    call.Result().SetScalar(ranking.wantsPosition ? ValueType::Number : call[0].GetRunType(), outcome);
}

void RankElements(CCall& call, const Ranking& ranking)
{
    const Items items(call[0]);
    const CTokenRunValue::ValueList& elements = items.List();
    // Indexes are sorted in place of the elements, so the array stays as it is and the original
    // position of each rank is still known. A value that is not an array gets an empty order, and
    // any rank then misses.
    std::vector<int> order(call[0].IsArray() ? elements.size() : 0);
    std::iota(order.begin(), order.end(), 0);
    // Stable, so equal elements stay in array order: with equal extremes, rank 1 picks the first
    // of them for the least and the last of them for the greatest.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return CTokenRunValue::CompareTokenRunValue(elements[a], elements[b]); });
    // With 5 elements, rank 2 reads order[1] for the least and order[3] for the greatest; rank 6
    // gives -1. The size test must come first, because it also keeps an empty order from being
    // read.
    const int index =
        ranking.rank > order.size() ? -1 : order[ranking.greatest ? order.size() - ranking.rank : ranking.rank - 1];

    if (ranking.wantsPosition) {
        call.Result().SetValue(PositionOrEmpty(index));
    } else if (index >= 0) {
        call.CopyToResult(*elements[index]);
        call.ResultOriginsAreExact();
    } else {
        // A miss gives a null that still carries the type the script was compiled for, unless that
        // type is Variant.
        call.Result().SetRunNull();
        if (call.Token().GetValueType() != ValueType::Variant)
            call.Result().SetRunType(call.Token().GetValueType());
    }
}

/// Numbers and dates are sorted into the result, which is the object only when that is a variable.
void Sort(CCall& call, bool descending)
{
    CTokenRunValue& array = call[0];
    // Texts, mixed arrays and single values are sorted in the object itself, and the result then
    // refers to that object.
    if (!array.IsArray() || !array.IsNumberLike()) {
        array.Sort(descending);
        return call.AliasResult(0);
    }
    // Sorting works on this copy, so the object changes only if the result shares its slot, which
    // RunModifier arranges for a variable.
    std::vector<double> numbers = array.GetNumbers();
    std::stable_sort(numbers.begin(), numbers.end());
    if (descending)
        std::reverse(numbers.begin(), numbers.end());
    call.Result().SetNumbers(array.GetRunType(), std::move(numbers));
}

// Applies the modifiers that edit the object in place. False means that the id is not one of them;
// Sort, SortDesc and Shuffle are handled before RunModifier gets here.
bool ChangeArray(CCall& call)
{
    CTokenRunValue& array = call[0];
    // Read from the declared dimension of the last argument, not from its value at run time. It
    // tells the edit whether that argument is an array or a single element.
    const bool spread = call.TokenOf(call.Count() - 1).GetValueDimension() == kArray;
    // The adding cases go through this so that a null variable first becomes an array that can
    // take elements. The removing cases use `array` directly and do not turn a null into an array.
    const auto growable = [&array]() -> CTokenRunValue& {
        array.TransformNullIntoVariantArray();
        return array;
    };
    switch (call.GetId<ModifierId>()) {
    case ModifierId::Insert:
    case ModifierId::Push: growable().Push(call[1], spread); return true;
    case ModifierId::InsertAt: growable().InsertAt(array, call[1], call[2], spread); return true;
    case ModifierId::SetAt: growable().SetAt(array, call[1], call[2], spread); return true;
    case ModifierId::Merge: growable().Merge(array, call[1], spread); return true;
    case ModifierId::Remove: array.Remove(array, call[1], spread); return true;
    case ModifierId::RemoveAt: array.RemoveAt(array, call[1]); return true;
    case ModifierId::RemoveDuplicates: array.RemoveDuplicates(); return true;
    default: return false;
    }
}

}  // namespace

void SelectRandom(CCall& call, int count)
{
    // The draw is over positions, not values, so equal elements are drawn independently of each
    // other. The result is a copy narrowed to the drawn positions, and the object keeps its
    // elements.
    const std::vector<int> selected = DrawOrdinals(call[0].GetArraySize(), count);
    call.CopyToResult(call[0]);
    call.Result().SelectSubValues(selected);
    call.ResultOriginsAreExact();
}

void Shuffle(CCall& call, int32_t seed)
{
    // For a variable, RunModifier has made the result and the object one value, and the shuffle
    // then changes the variable itself. Otherwise a copy is shuffled and the object keeps its
    // order.
    if (&call.Result() != &call[0])
        call.CopyToResult(call[0]);
    call.Result().Shuffle(seed);
    call.ResultOriginsAreExact();
}

void Join(CCall& call)
{
    // The separator is ";" unless one is passed, so 1, 2, 3 become "1;2;3". A passed separator
    // brings its own origins, which are traced along with those of the pieces.
    const CString separator = call.Has(1) ? call.Text(1) : CString(u';');
    const TextOrigins separatorOrigins = call.Has(1) ? call.Origins(1) : TextOrigins();
    TracedText joined;
    bool fits = true;
    const auto append = [&](const CString& piece, const TextOrigins& origins) {
        // A separator goes in once there is text before it. The 64-bit type keeps the length sum
        // on the next line from overflowing when the pieces are long.
        const int64_t between = joined.text.IsEmpty() ? 0 : separator.GetLength();
        // Once a piece does not fit, `fits` stays false and later pieces are dropped too, even
        // short ones that would still have room.
        fits = fits && joined.text.GetLength() + between + piece.GetLength() <= CTokenRunValue::kMaxTextLength;
        if (!fits)
            return;
        if (!joined.text.IsEmpty())
            joined.Append(separator, separatorOrigins);
        joined.Append(piece, origins);
    };
    const CTokenRunValue& array = call[0];
    if (array.IsNumberLike()) {
        // Numbers and dates are formatted from their stored form and have no text origins to pass
        // on.
        for (const double number : array.GetNumbers())
            append(CTokenRunValue::GetValueAsString(array.GetRunType(), number, 0), {});
    } else if (array.IsArray()) {
        TextOrigins origins;
        for (const CTokenRunValue* item : Items(array)) {
            // The same list is reused for each element, so it must be emptied or a piece would
            // also carry the origins of those before it.
            origins.clear();
            const CString piece = item->GetValueAsString(call.LanguageId(), origins);
            append(piece, origins);
        }
    }
    // Text over the limit gives a run error, not a shortened text that a script could mistake for
    // the whole.
    if (!fits)
        return call.Result().SetRunError();
    SetTracedResult(call, std::move(joined));
}

void CVeltoLanguage::AddArrayMethodsAndProperties(CKeywordMap& keywords)
{
    using Change = ModifierId;
    // Rows that share a name are overloads that differ in object or parameter types. The modifier
    // rows name no run function, which is why RunModifier dispatches them by id; a new one needs a
    // branch there or a case in ChangeArray, or the call reports false.
    constexpr TokenType kMethod = TokenType::Method;
    constexpr TokenType kFunction = TokenType::Function;
    constexpr TokenType kEither = TokenType::MethodOrFunction;
    constexpr TokenType kModifier = TokenType::Modifier;
    constexpr Object kAny = Object::AnyArray;
    constexpr Object kBasic = Object::BasicArrayOrVariant;
    constexpr Object kNumbers = Object::NumberArrayOrVariant;
    constexpr Object kVariants = Object::VariantOrVariantArray;
    constexpr Object kSelf = Object::SameAsObject;
    constexpr RunFunction kRank = RunMethodIndexOfMinMax;
    // clang-format off
    static constexpr KeywordRow kRows[] = {
        {u"Avg", kEither, Id::Avg, kNumbers, {}, Object::Number, RunMethodNumberArray},
        {u"Avg", kEither, Id::Avg},
        {u"Count", TokenType::Property, PropertyId::Count, kAny, {}, Object::Number, RunPropertyArray},
        {u"IndexOf", kMethod, Id::IndexOf, Object::NumberArray, {Takes::Number}, Object::Number, RunMethodArray},
        {u"IndexOf", kMethod, Id::IndexOf, Object::DateArray, {Takes::Date}, Object::Number, RunMethodArray},
        {u"IndexOf", kMethod, Id::IndexOf, Object::StringArray,
         {Takes::String, Takes::OptionalBoolean}, Object::Number, RunMethodArray},
        {u"IndexOf", kMethod, Id::IndexOf, Object::VariantArray,
         {Takes::String, Takes::OptionalBoolean}, Object::Number, RunMethodArray},
        {u"IndexOf", kMethod, Id::IndexOf, Object::VariantArray,
         {Takes::Variant, Takes::OptionalBoolean}, Object::Number, RunMethodArray},
        {u"IndexOf", kMethod, Id::IndexOf, Object::Variant,
         {Takes::String, Takes::OptionalBoolean}, Object::Number, RunPolymorphMethodVariant},
        {u"IndexOf", kMethod, Id::IndexOf, Object::Variant,
         {Takes::Variant}, Object::Number, RunPolymorphMethodVariant},
        {u"IndexOfMax", kEither, Id::IndexOfMax, kBasic, {Takes::OptionalNumber}, Object::Number, kRank},
        {u"IndexOfMax", kFunction, Id::IndexOfMax, Object::None,
         {Takes::NumberArray, Takes::OptionalNumber}, Object::Number},
        {u"IndexOfMin", kEither, Id::IndexOfMin, kBasic, {Takes::OptionalNumber}, Object::Number, kRank},
        {u"IndexOfMin", kFunction, Id::IndexOfMin, Object::None,
         {Takes::NumberArray, Takes::OptionalNumber}, Object::Number},
        {u"Insert", kModifier, Change::Insert, kAny, {Takes::ElementOfObject}, kSelf},
        {u"Insert", kModifier, Change::Insert, kAny, {Takes::SameAsObject}, kSelf},
        {u"Insert", kModifier, Change::Insert, kVariants, {Takes::Variant}, kSelf},
        {u"InsertAt", kModifier, Change::InsertAt, kAny, {Takes::Number, Takes::ElementOfObject}, kSelf},
        {u"InsertAt", kModifier, Change::InsertAt, kAny, {Takes::Number, Takes::SameAsObject}, kSelf},
        {u"InsertAt", kModifier, Change::InsertAt, kVariants, {Takes::Number, Takes::Variant}, kSelf},
        {u"Join", kMethod, Id::Join, Object::AnyArrayOrVariant, {Takes::OptionalString}, Object::String},
        {u"LoadJSON", kMethod, Id::LoadJSON, kVariants, {Takes::String}, Object::MethodResult, RunMethodVariant},
        {u"Max", kEither, Id::Max, kBasic, {Takes::OptionalNumber}, Object::ElementOfObject, kRank},
        {u"Max", kEither, Id::Max},
        {u"Merge", kModifier, Change::Merge, kAny, {Takes::ElementOfObject}, kSelf},
        {u"Merge", kModifier, Change::Merge, kAny, {Takes::SameAsObject}, kSelf},
        {u"Merge", kModifier, Change::Merge, kVariants, {Takes::Variant}, kSelf},
        {u"Min", kEither, Id::Min, kBasic, {Takes::OptionalNumber}, Object::ElementOfObject, kRank},
        {u"Min", kEither, Id::Min},
        {u"Push", kModifier, Change::Push, kAny, {Takes::ElementOfObject}, kSelf},
        {u"Push", kModifier, Change::Push, kVariants, {Takes::Variant}, kSelf},
        {u"Remove", kModifier, Change::Remove, kAny, {Takes::ElementOfObject}, kSelf},
        {u"Remove", kModifier, Change::Remove, kAny, {Takes::SameAsObject}, kSelf},
        {u"Remove", kModifier, Change::Remove, kVariants, {Takes::Variant}, kSelf},
        {u"RemoveAt", kModifier, Change::RemoveAt, kAny, {Takes::Number}, kSelf},
        {u"RemoveAt", kModifier, Change::RemoveAt, kVariants, {Takes::Number}, kSelf},
        {u"RemoveDuplicates", kModifier, Change::RemoveDuplicates, Object::AnyArrayOrVariant, {}, kSelf},
        {u"SelectRandom", kEither, Id::SelectRandom, kAny, {Takes::OptionalNumber}, kSelf},
        {u"SelectRandom", kFunction, Id::SelectRandom},
        {u"SetAt", kModifier, Change::SetAt, kAny, {Takes::Number, Takes::ElementOfObject}, kSelf},
        {u"SetAt", kModifier, Change::SetAt, kAny, {Takes::Number, Takes::SameAsObject}, kSelf},
        {u"SetAt", kModifier, Change::SetAt, kVariants, {Takes::Number, Takes::Variant}, kSelf},
        {u"Shuffle", kModifier, Change::Shuffle, kAny, {Takes::OptionalNumber}, kSelf},
        {u"Sort", kModifier, Change::Sort, kBasic, {}, kSelf},
        {u"SortDesc", kModifier, Change::SortDesc, kBasic, {}, kSelf},
        {u"StdDev", kMethod, Id::StdDev, kNumbers, {}, Object::Number, RunMethodNumberArray},
        {u"StdDevEst", kMethod, Id::StdDevEst, kNumbers, {}, Object::Number, RunMethodNumberArray},
        {u"Sum", kEither, Id::Sum, kNumbers, {}, Object::Number, RunMethodNumberArray},
        {u"Sum", kEither, Id::Sum},
    };
    // clang-format on
    keywords.AddKeywords(kRows);
}

bool CVeltoLanguage::RunModifier(int index, const TokenList& tokens, SlotList& slots, int& error)
{
    const CToken& token = *tokens[index];
    // Must run before the CCall is made. It puts the variable's value in this token's own slot, so
    // that an edit of the result is an edit of the variable. A token without a variable keeps its
    // own slot.
    if (int variable = 0; token.IsLinkedToVariable(variable) && IsValidIndex(slots, variable))
        slots[index] = slots[variable];
    // A token with its own run function is passed on to it, after the link to the variable has
    // been made.
    if (const RunFunction run = token.GetRunFunction())
        return run(this, index, tokens, slots, error);

    CCall call(this, index, tokens, slots);
    // Sort and Shuffle set their own result, since they may write to a copy. The edits in
    // ChangeArray work on the object, so the result is made to refer to it afterwards.
    const ModifierId id = call.GetId<ModifierId>();
    if (id == ModifierId::Sort || id == ModifierId::SortDesc)
        Sort(call, id == ModifierId::SortDesc);
    else if (id == ModifierId::Shuffle)
        Shuffle(call, call.Has(1) ? call.Seed(call.Integer(1)) : call.Seed());
    else if (ChangeArray(call))
        call.AliasResult(0);
    else
        return false;
    return true;
}

bool CVeltoLanguage::RunMethodArray(CVeltoLanguage* language, int index, const TokenList& tokens, SlotList& slots, int&)
{
    CCall call(language, index, tokens, slots);
    if (call.GetId<Id>() != Id::IndexOf)
        return false;
    // A match at index 2 gives the script 3, and no match gives the empty number, not 0 or -1.
    call.Result().SetValue(PositionOrEmpty(FindElement(call)));
    return true;
}

bool CVeltoLanguage::RunMethodNumberArray(CVeltoLanguage* language, int index, const TokenList& tokens, SlotList& slots,
                                          int&)
{
    CCall call(language, index, tokens, slots);
    const Moments moments(NumbersToSummarize(call[0]));
    // Held as a double so that count / (count - 1) below is not a whole-number division, which
    // would turn 3 / 2 into 1.
    const double count = moments.count;
    const Id id = call.GetId<Id>();
    // StdDevEst scales the full-count deviation to a divisor of count - 1. For 2, 4, 6 that is
    // 1.633 * sqrt(3 / 2) = 2. Fewer than 2 numbers give 0, because the divisor would be 0 for a
    // single one.
    if (id == Id::Avg)
        call.Result().SetValue(moments.Mean());
    else if (id == Id::Sum)
        call.Result().SetValue(moments.sum);
    else if (id == Id::StdDev)
        call.Result().SetValue(StandardDeviation(moments));
    else if (id == Id::StdDevEst)
        call.Result().SetValue(count < 2 ? 0 : StandardDeviation(moments) * std::sqrt(count / (count - 1)));
    return true;
}

bool CVeltoLanguage::RunMethodIndexOfMinMax(CVeltoLanguage* language, int index, const TokenList& tokens,
                                            SlotList& slots, int&)
{
    CCall call(language, index, tokens, slots);
    const Id id = call.GetId<Id>();
    // A missing rank means 1, and 0 or a negative one is raised to 1. That has to happen before
    // the cast, which would turn -1 into a huge unsigned number.
    const Ranking ranking = {
        .rank = static_cast<size_t>(call.Has(1) ? std::max(call.Integer(1), 1) : 1),
        .greatest = id == Id::Max || id == Id::IndexOfMax,
        .wantsPosition = id == Id::IndexOfMin || id == Id::IndexOfMax,
    };
    // Numbers and dates take the numeric path; texts and mixed values need the element comparison.
    if (call[0].IsNumberLike())
        RankNumbers(call, ranking);
    else
        RankElements(call, ranking);
    return true;
}

bool CVeltoLanguage::RunPropertyArray(CVeltoLanguage* language, int index, const TokenList& tokens, SlotList& slots,
                                      int&)
{
    CCall call(language, index, tokens, slots);
    // Count is the one property served here; another id is reported as not handled.
    if (call.GetId<PropertyId>() != PropertyId::Count)
        return false;
    call.Result().SetValue(call[0].GetArraySize());
    return true;
}

}  // namespace velto
