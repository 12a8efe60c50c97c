// The members of variants, dictionaries and method results.

#include <memory>
#include <utility>

#include "script/call.h"
#include "script/method_result.h"
#include "script/traced_text.h"
#include "script/velto_language.h"

namespace velto {
namespace {

using Object = ObjectType;
using Takes = ParameterCode;
using Id = MethodId;
using CMethodResult = CTokenRunValue::CMethodResult;

// Supplies the script members of variants, dictionaries and method results: the keyword rows that
// declare them and the functions that run them. Each row ties a name and a target type to an id,
// and in nearly all cases to a run function. That function wraps its operands in a CCall, chooses
// the action by id and writes the result. Operand 0 is the value before the dot, and operand 1 is
// the first argument. The load methods change operand 0 in place and return a method result, whose
// properties a script then reads; a failed load therefore still returns true.
constexpr TokenType kMethod = TokenType::Method;
constexpr TokenType kProperty = TokenType::Property;

// Every failure gets the same code, -1, whether the text was JSON or XML, so only the message
// tells one failure from another. A success stores 0, which RunPropertyMethodResult later shows as
// the empty value.
void SetOutcome(CCall& call, bool success, CString message)
{
    constexpr int kLoadFailed = -1;
    call.Result().SetValue(ValueType::MethodResult,
                           std::make_shared<CMethodResult>(success, success ? 0 : kLoadFailed, std::move(message)));
}

// Serves LoadJSON on a dictionary and LoadXML on a dictionary or variant. JSON must hold a
// dictionary here, hence the true and false passed to FromJSON; RunMethodVariant is the looser
// counterpart for variants.
void LoadDictionary(CCall& call)
{
    CTokenRunValue& dictionary = call[0];
    CString message;
    const TextOrigins origins = call.Origins(1);
    const bool loaded = call.GetId<Id>() == Id::LoadXML
                            ? CVeltoLanguage::FromXML(&dictionary, call.Text(1), origins, message)
                            : CVeltoLanguage::FromJSON(&dictionary, call.Text(1), origins, true, false, message);
    // The two readers fail differently: FromJSON keeps what it read before the fault, while
    // FromXML leaves the old value alone. Resetting here gives both the same end, an empty
    // dictionary. A dictionary with three keys thus loses them when LoadXML gets a malformed text.
    if (!loaded) {
        dictionary.Reinitialize();
        dictionary.TransformNullIntoDictionary();
    }
    SetOutcome(call, loaded, std::move(message));
}

// The list from GetKeyValues holds plain pointers to the members, so each is copied into a value
// that the result owns. The copy goes through the language's virtual CopyRunValue, which lets a
// dialect decide how its own objects are copied. Changing an element of the result leaves the
// dictionary's member as it was, as far as that copy is deep.
std::vector<CTokenRunValue::Handle> CopiedMembers(CCall& call)
{
    CTokenRunValue::ValueList members;
    call[0].GetKeyValues(members);
    std::vector<CTokenRunValue::Handle> copies;
    for (const CTokenRunValue* member : members)
        call.Language().CopyRunValue(*copies.emplace_back(std::make_unique<CTokenRunValue>()), *member);
    return copies;
}

/// The keys of operand 0 as a string array, each with the origins of its units.
void SetKeys(CCall& call)
{
    const CTokenRunValue& dictionary = call[0];
    CStringArray keys;
    dictionary.GetKeys(keys);
    CTokenRunValue& result = call.Result();
    // The whole array is set first, as plain texts. The loop then rewrites only the elements whose
    // key has origins, so the order matters: setting the array last would replace those elements.
    result.SetValue(keys);
    for (int index = 0; index < CountOf(keys); ++index) {
        const TextOrigins& origins = dictionary.GetKeyOrigins(keys[index]);
        if (!origins.empty())
            result.CreateSubValue(index)->SetValue(keys[index], origins);
    }
}

}  // namespace

void CVeltoLanguage::AddVariantMethodsAndProperties(CKeywordMap& keywords)
{
    constexpr RunFunction kConvert = RunMethodVariantConversion;
    // A name may have several rows, one for each target type, as ToNumber has for numbers or
    // variants and for booleans. ToNumArray is a second spelling of ToNumberArray and shares its
    // id, so ConvertVariant needs no case for it.
    static constexpr KeywordRow kRows[] = {
        {u"InnerTypeOf", kMethod, Id::InnerTypeOf, Object::Variant, {}, Object::String},
        {u"LoadJSON", kMethod, Id::LoadJSON, Object::Variant, {Takes::String}, Object::MethodResult, RunMethodVariant},
        {u"ToArray", kMethod, Id::ToArray, Object::Variant, {}, Object::VariantArray, kConvert},
        {u"ToBoolean", kMethod, Id::ToBoolean, Object::Variant, {}, Object::Boolean, kConvert},
        {u"ToDate", kMethod, Id::ToDate, Object::Variant, {}, Object::Date, kConvert},
        {u"ToDictionary", kMethod, Id::ToDictionary, Object::Variant, {}, Object::Dictionary, kConvert},
        {u"ToNumber", kMethod, Id::ToNumber, Object::NumberOrVariant, {}, Object::Number, kConvert},
        {u"ToNumber", kMethod, Id::ToNumber, Object::Boolean, {}, Object::Number, kConvert},
        {u"ToNumberArray", kMethod, Id::ToNumberArray, Object::Variant, {}, Object::NumberArray, kConvert},
        {u"ToNumberArray", kMethod, Id::ToNumberArray, Object::AnyArray, {}, Object::NumberArray, kConvert},
        {u"ToNumArray", kMethod, Id::ToNumberArray, Object::Variant, {}, Object::NumberArray, kConvert},
        {u"ToStringArray", kMethod, Id::ToStringArray, Object::Variant, {}, Object::StringArray, kConvert},
        {u"ToStringArray", kMethod, Id::ToStringArray, Object::AnyArray, {}, Object::StringArray, kConvert},
        {u"ToVariant", kMethod, Id::ToVariant, Object::Number, {}, Object::Variant, kConvert},
        {u"ToVariant", kMethod, Id::ToVariant, Object::String, {}, Object::Variant, kConvert},
        {u"ToVariant", kMethod, Id::ToVariant, Object::Date, {}, Object::Variant, kConvert},
        {u"ToVariant", kMethod, Id::ToVariant, Object::NumberArray, {}, Object::Variant, kConvert},
        {u"ToVariant", kMethod, Id::ToVariant, Object::StringArray, {}, Object::Variant, kConvert},
    };
    keywords.AddKeywords(kRows);
}

void CVeltoLanguage::AddDictionaryMethodsAndProperties(CKeywordMap& keywords)
{
    constexpr TokenType kModifier = TokenType::Modifier;
    constexpr Object kTarget = Object::DictionaryOrVariant;
    constexpr RunFunction kRun = RunMethodDictionary;
    constexpr RunFunction kChange = RunModifierDictionary;
    // Most rows also accept a variant, which may hold something other than a dictionary when the
    // script runs, so the run functions have to test for that. LoadJSON is limited to Dictionary
    // because variants have their own row with other rules. Count uses RunPropertyVariant, which
    // can also count the elements of an array.
    static constexpr KeywordRow kRows[] = {
        {u"Clear", kModifier, ModifierId::Clear, kTarget, {}, Object::Dictionary, kChange},
        {u"ContainsKey", kMethod, Id::ContainsKey, kTarget, {Takes::String}, Object::Boolean, kRun},
        {u"Count", kProperty, PropertyId::Count, kTarget, {}, Object::Number, RunPropertyVariant},
        {u"Keys", kProperty, PropertyId::Keys, kTarget, {}, Object::StringArray, RunPropertyDictionary},
        {u"LoadJSON", kMethod, Id::LoadJSON, Object::Dictionary, {Takes::String}, Object::MethodResult, kRun},
        {u"LoadXML", kMethod, Id::LoadXML, kTarget, {Takes::String}, Object::MethodResult, kRun},
        {u"RemoveKey", kModifier, ModifierId::RemoveKey, kTarget, {Takes::String}, Object::Dictionary, kChange},
        {u"Set", kModifier, ModifierId::Set, kTarget, {Takes::String, Takes::AnyValue}, Object::Dictionary, kChange},
        {u"Values", kProperty, PropertyId::Values, kTarget, {}, Object::VariantArray, RunPropertyDictionary},
    };
    keywords.AddKeywords(kRows);
}

void CVeltoLanguage::AddMethodResultTypeMethodsAndProperties(CKeywordMap& keywords)
{
    constexpr RunFunction kRun = RunPropertyMethodResult;
    static constexpr KeywordRow kRows[] = {
        {u"ErrorCode", kProperty, PropertyId::ErrorCode, Object::MethodResult, {}, Object::Number, kRun},
        {u"ErrorMessage", kProperty, PropertyId::ErrorMessage, Object::MethodResult, {}, Object::String, kRun},
        {u"Success", kProperty, PropertyId::Success, Object::MethodResult, {}, Object::Boolean, kRun},
    };
    keywords.AddKeywords(kRows);
}

// Picks the run function for members whose meaning depends on what the variant holds at run time.
// IndexOf searches an array or a text; Format treats a plain date as a date and everything else as
// a number. The chosen function gets the same index, tokens and slots, so it reads the same
// operands. Another id leaves the pointer null and gives false.
bool CVeltoLanguage::RunPolymorphMethodVariant(CVeltoLanguage* language, int index, const TokenList& tokens,
                                               SlotList& slots, int& error)
{
    CCall call(language, index, tokens, slots);
    RunFunction run = nullptr;
    if (call.GetId<Id>() == Id::IndexOf)
        run = call[0].IsArray() ? RunMethodArray : RunMethodString;
    else if (call.GetId<Id>() == Id::Format)
        run = call[0].IsPlainDate() ? RunMethodDate : RunMethodNumber;
    return run && run(language, index, tokens, slots, error);
}

bool CVeltoLanguage::RunMethodVariantConversion(CVeltoLanguage* language, int index, const TokenList& tokens,
                                                SlotList& slots, int&)
{
    CCall call(language, index, tokens, slots);
    ConvertVariant(call.GetId<Id>(), call.Result(), call[0], language);
    // Each conversion copies the texts of the source with their origins, or gives no text at all.
    call.ResultOriginsAreExact();
    return true;
}

bool CVeltoLanguage::RunMethodVariant(CVeltoLanguage* language, int index, const TokenList& tokens, SlotList& slots,
                                      int&)
{
    CCall call(language, index, tokens, slots);
    if (call.GetId<Id>() == Id::LoadJSON) {
        CString message;
        // The dimension comes from the token, not from the value now held: a variable declared as
        // a variant array accepts only a JSON array, even while it is still empty. Unlike
        // LoadDictionary, a failure is not followed by a reset, so the variant keeps what FromJSON
        // read before the fault.
        const bool needArray = call.TokenOf(0).GetValueDimension() == kArray;
        const TextOrigins origins = call.Origins(1);
        const bool loaded = FromJSON(&call[0], call.Text(1), origins, false, needArray, message);
        SetOutcome(call, loaded, std::move(message));
    }
    return true;
}

bool CVeltoLanguage::RunPropertyVariant(CVeltoLanguage* language, int index, const TokenList& tokens, SlotList& slots,
                                        int&)
{
    CCall call(language, index, tokens, slots);
    // A dictionary answers with its number of keys, and any other value with its array size. With
    // {"a": 1, "b": 2} the result is 2.
    if (call.GetId<PropertyId>() == PropertyId::Count)
        call.Result().SetValue(call[0].IsPlain(ValueType::Dictionary) ? call[0].GetKeyCount() : call[0].GetArraySize());
    return true;
}

bool CVeltoLanguage::RunMethodDictionary(CVeltoLanguage* language, int index, const TokenList& tokens, SlotList& slots,
                                         int&)
{
    CCall call(language, index, tokens, slots);
    const Id id = call.GetId<Id>();
    // The type is tested before the key is looked up, so a variant that holds no dictionary
    // answers false instead of failing.
    if (id == Id::ContainsKey)
        call.Result().SetBoolean(call[0].IsPlain(ValueType::Dictionary) && call[0].ContainsKey(call.Text(1)));
    else if (id == Id::LoadJSON || id == Id::LoadXML)
        LoadDictionary(call);
    return true;
}

bool CVeltoLanguage::RunModifierDictionary(CVeltoLanguage* language, int index, const TokenList& tokens,
                                           SlotList& slots, int&)
{
    CCall call(language, index, tokens, slots);
    // Comes before the early return below, so the result is tied to operand 0 even when nothing is
    // changed.
    call.AliasResult(0);
    CTokenRunValue& dictionary = call[0];
    // An array of any kind but Dictionary is left as it is, and the script goes on without an
    // error.
    if (dictionary.IsArray() && dictionary.GetRunType() != ValueType::Dictionary)
        return true;
    const ModifierId id = call.GetId<ModifierId>();
    if (id == ModifierId::Set) {
        // Must precede the store: a variant without a value becomes a dictionary here and can then
        // take its first key. The value is copied before SetPropertyAdr is entered, so
        // d.Set("self", d) stores d as it was without the new key.
        dictionary.TransformNullIntoDictionary();
        dictionary.SetPropertyAdr(call.Text(1), call.Origins(1), CTokenRunValue::NewCopy(call[2]));
    } else if (id == ModifierId::Clear) {
        dictionary.DeleteAllKeys();
    } else if (id == ModifierId::RemoveKey) {
        dictionary.RemoveKey(call.Text(1));
    }
    return true;
}

bool CVeltoLanguage::RunPropertyDictionary(CVeltoLanguage* language, int index, const TokenList& tokens,
                                           SlotList& slots, int&)
{
    CCall call(language, index, tokens, slots);
    const PropertyId id = call.GetId<PropertyId>();
    if (id == PropertyId::Count) {
        call.Result().SetValue(call[0].GetKeyCount());
    } else if (id == PropertyId::Keys) {
        SetKeys(call);
    } else if (id == PropertyId::Values) {
        call.Result().SetValue(CopiedMembers(call));
    }
    // Holds because SetKeys carries over the origins of each key and CopiedMembers copies whole
    // values; a count has no text. A new property that builds its text in another way must not
    // reach this line.
    call.ResultOriginsAreExact();
    return true;
}

bool CVeltoLanguage::RunPropertyMethodResult(CVeltoLanguage* language, int index, const TokenList& tokens,
                                             SlotList& slots, int&)
{
    CCall call(language, index, tokens, slots);
    // Stands in when operand 0 holds no object or one of another class, since the cast then gives
    // null. It has to outlive the reference taken below, so it is a local and not a temporary.
    const CMethodResult none;
    const auto* held = dynamic_cast<const CMethodResult*>(call[0].GetRunObject());
    const CMethodResult& outcome = held ? *held : none;
    switch (call.GetId<PropertyId>()) {
    case PropertyId::ErrorCode:
        // A script sees the empty value, not 0, when there is no error: after a successful load
        // ErrorCode is empty, after a failed one it is -1.
        call.Result().SetValue(outcome.GetErrorCode() != 0 ? outcome.GetErrorCode() : CTokenRunValue::kEmpty);
        return true;
    case PropertyId::ErrorMessage: call.Result().SetValue(outcome.GetErrorMessage()); return true;
    case PropertyId::Success: call.Result().SetBoolean(outcome.IsSuccess()); return true;
    default: return false;
    }
}

}  // namespace velto
