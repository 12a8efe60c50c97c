// The two alphabets in which keywords describe their parameters and results: parameter codes and object types.

#include <algorithm>

#include "script/token_run_value.h"
#include "script/velto_language.h"

namespace velto {
namespace {

using Object = ObjectType;
using Code = ParameterCode;

// Ties an object type to the code that stands for it in a prototype. An optional code of None
// means that the type has no optional form.
struct ParameterKind {
    Object type;
    Code code;
    Code optionalCode = Code::None;
    bool isDeclarable = true;  ///< A user function may have a parameter of that type.
};

// Searched by code, by type and by optional code, and the first match wins, so a type or code
// should stand in one row only. The row for AnyValue has the type None and must stay undeclarable:
// otherwise GetParameterFromType would turn an unknown type into a parameter that takes anything.
constexpr ParameterKind kParameterKinds[] = {
    {Object::Number, Code::Number, Code::OptionalNumber},
    {Object::String, Code::String, Code::OptionalString},
    {Object::Date, Code::Date},
    {Object::Question, Code::Question, Code::OptionalQuestion},
    {Object::NumberArray, Code::NumberArray, Code::OptionalNumberArray},
    {Object::StringArray, Code::StringArray, Code::OptionalStringArray},
    {Object::QuestionArray, Code::QuestionArray},
    {Object::Variant, Code::Variant, Code::OptionalVariant},
    {Object::Boolean, Code::Boolean, Code::OptionalBoolean},
    {Object::Dictionary, Code::Dictionary},
    {Object::HttpResponse, Code::HttpResponse},
    {Object::Custom1, Code::Custom1, Code::OptionalCustom1},
    {Object::Custom2, Code::Custom2},
    {Object::Custom3, Code::Custom3},
    {Object::None, Code::AnyValue, Code::OptionalAnyValue, false},
    {Object::AnyArray, Code::AnyArray, Code::None, false},
    {Object::Response, Code::Response, Code::None, false},
    {Object::ResponseArray, Code::ResponseArray, Code::None, false},
    {Object::Custom4, Code::Custom4, Code::None, false},
    {Object::Custom5, Code::Custom5, Code::None, false},
    {Object::Custom6, Code::Custom6, Code::OptionalCustom6, false},
    {Object::Custom7, Code::Custom7, Code::None, false},
    {Object::Custom8, Code::Custom8, Code::None, false},
    {Object::Custom9, Code::Custom9, Code::None, false},
};

/// The object types that match the scalars, and the arrays, of exactly one value type.
struct ExactTypes {
    ValueType value;
    Object scalar;
    Object array = Object::None;
    bool isDeducible = false;  ///< GetObjectTypeFromValueTypeAndDimension gives them.
};

// A value type without an array form keeps None there. An array of dictionaries thus has no exact
// type, yet still passes as AnyArray, which looks at the dimension alone.
constexpr ExactTypes kExactTypes[] = {
    {ValueType::Number, Object::Number, Object::NumberArray, true},
    {ValueType::String, Object::String, Object::StringArray, true},
    {ValueType::Date, Object::Date, Object::DateArray, true},
    {ValueType::Variant, Object::Variant, Object::VariantArray, true},
    {ValueType::Question, Object::Question, Object::QuestionArray, true},
    {ValueType::Response, Object::Response, Object::ResponseArray, true},
    {ValueType::Browser, Object::Browser, Object::None, true},
    {ValueType::Qmc, Object::Qmc, Object::None, true},
    {ValueType::QmxContent, Object::QmxContent, Object::QmxContentArray, true},
    {ValueType::QmxProperty, Object::QmxProperty, Object::QmxPropertyArray, true},
    {ValueType::Interview, Object::Interview, Object::None, true},
    {ValueType::Assert, Object::Assert, Object::None, true},
    {ValueType::Survey, Object::Survey, Object::None, true},
    {ValueType::Dictionary, Object::Dictionary},
    {ValueType::Boolean, Object::Boolean},
    {ValueType::Qmp, Object::Qmp},
    {ValueType::Theme, Object::Theme},
    {ValueType::HostObject, Object::HostObject},
    {ValueType::HostReference, Object::HostReference},
    {ValueType::Language, Object::Language},
    {ValueType::EntryError, Object::EntryError, Object::EntryErrorArray},
    {ValueType::MethodResult, Object::MethodResult},
    {ValueType::Message, Object::Message},
    {ValueType::HttpResponse, Object::HttpResponse},
    {ValueType::Custom1, Object::Custom1, Object::Custom1Array},
    {ValueType::Custom2, Object::Custom2, Object::Custom2Array},
    {ValueType::Custom3, Object::Custom3, Object::Custom3Array},
    {ValueType::Custom4, Object::Custom4, Object::Custom4Array},
    {ValueType::Custom5, Object::Custom5, Object::Custom5Array},
    {ValueType::Custom6, Object::Custom6, Object::Custom6Array},
    {ValueType::Custom7, Object::Custom7, Object::Custom7Array},
    {ValueType::Custom8, Object::Custom8, Object::Custom8Array},
    {ValueType::Custom9, Object::Custom9, Object::Custom9Array},
};

// Finds the one object type for a value type and dimension: Number with kArray gives NumberArray.
// The result is None for a type without a row, for a dimension other than scalar or array and, if
// only deducible rows count, for types such as Boolean.
Object ExactObjectType(ValueType type, int16_t dimension, bool deducibleOnly)
{
    const ExactTypes* row = std::ranges::find(kExactTypes, type, &ExactTypes::value);
    if (row == std::end(kExactTypes) || (deducibleOnly && !row->isDeducible))
        return Object::None;
    return dimension == kScalar ? row->scalar : dimension == kArray ? row->array : Object::None;
}

struct TypeWord {
    std::u16string_view name;
    Object type;
};

// Type names that hold in every dialect. "array" means an array of variants; it works as a return
// type but not as a parameter type, because VariantArray has no row among the parameter kinds.
constexpr TypeWord kTypeWords[] = {
    {u"number", Object::Number},           {u"string", Object::String},           {u"date", Object::Date},
    {u"numberarray", Object::NumberArray}, {u"stringarray", Object::StringArray}, {u"dictionary", Object::Dictionary},
    {u"array", Object::VariantArray},      {u"boolean", Object::Boolean},         {u"variant", Object::Variant},
};

Object TypeOfWord(const CString& name)
{
    for (const TypeWord& word : kTypeWords) {
        if (EqualsNoCase(word.name, name))
            return word.type;
    }
    return Object::None;
}

}  // namespace

// Two codes depend on the object: for an array of numbers, ElementOfObject gives Number and
// SameAsObject gives NumberArray. Without an object they find no row and give None, which no token
// matches.
ObjectType CVeltoLanguage::GetTypeFromParameter(ParameterCode code, const CToken* object)
{
    if (object && code == Code::ElementOfObject)
        return GetObjectTypeFromValueTypeAndDimension(object->GetValueType(), kScalar);
    if (object && code == Code::SameAsObject)
        return GetObjectTypeFromValueTypeAndDimension(object->GetValueType(), object->GetValueDimension());
    for (const ParameterKind& kind : kParameterKinds) {
        // The test for None is needed because rows without an optional form hold None there; the
        // first of them, Date, would otherwise be the answer.
        if (code != Code::None && (code == kind.code || code == kind.optionalCode))
            return kind.type;
    }
    return Object::None;
}

// Gives the required form of the code, never the optional one, and None for a type that a user
// function may not declare.
ParameterCode CVeltoLanguage::GetParameterFromType(ObjectType type)
{
    const ParameterKind* kind = std::ranges::find(kParameterKinds, type, &ParameterKind::type);
    return kind != std::end(kParameterKinds) && kind->isDeclarable ? kind->code : Code::None;
}

bool CVeltoLanguage::IsParameterOptional(ParameterCode code)
{
    // None is excluded first, since it would match any row that has no optional form.
    return code != Code::None &&
           std::ranges::find(kParameterKinds, code, &ParameterKind::optionalCode) != std::end(kParameterKinds);
}

ObjectType CVeltoLanguage::GetObjectTypeFromValueTypeAndDimension(ValueType type, int16_t dimension)
{
    // Restricted to deducible rows: a Boolean or a dictionary gives None here, although
    // IsObjectOfVeltoObjectType recognises both.
    return ExactObjectType(type, dimension, true);
}

// The central type test, used to bind members to objects and to match arguments. Combined targets
// are spelled out as cases; all others must equal the token's exact type.
bool CVeltoLanguage::IsObjectOfVeltoObjectType(const CToken& token, ObjectType type)
{
    const Object exact = ExactObjectType(token.GetValueType(), token.GetValueDimension(), false);
    const bool isArray = token.GetValueDimension() == kArray;
    // True for a single variant only; an array of variants has the exact type VariantArray.
    const bool isVariant = exact == Object::Variant;
    switch (type) {
    // Must not fall to the default: a token without an exact type also has None, and the two would
    // compare equal.
    case Object::None: return false;
    case Object::AnyValue: return true;
    case Object::AnyArray: return isArray;
    case Object::AnyArrayOrVariant: return isVariant || isArray;
    case Object::BasicArrayOrVariant:
        return isVariant || (isArray && CTokenRunValue::IsBasicType(token.GetValueType()));
    case Object::NumberArrayOrVariant:
        // An array of variants is let through, since its elements may be numbers; an array of
        // strings is not.
        return isVariant || exact == Object::NumberArray || exact == Object::VariantArray;
    case Object::VariantOrVariantArray: return isVariant || exact == Object::VariantArray;
    case Object::DictionaryOrVariant: return isVariant || exact == Object::Dictionary;
    case Object::StringOrVariant: return isVariant || exact == Object::String;
    case Object::NumberOrVariant: return isVariant || exact == Object::Number;
    case Object::DateOrVariant: return isVariant || exact == Object::Date;
    case Object::QmcOrQmp: return exact == Object::Qmc || exact == Object::Qmp;
    // No row gives Generic as an exact type, so a member without a target never matches here.
    // ReduceProperty and ReduceMethod deal with it before they bind.
    default: return exact == type;
    }
}

// Tries the common words first, then the dialect's own type names. An unknown name leaves both
// outputs unchanged, whereas a known type that cannot be declared sets the code to None and
// returns false.
bool CVeltoLanguage::IsValidParameterType(const CString& typeName, ParameterCode& code, bool& byValue) const
{
    Object type = TypeOfWord(typeName);
    if (type == Object::None) {
        // Find gives only the first meaning of a name, so a type name must be registered as a
        // declaration before any homonym.
        const CKeyword* word = GetKeywordMap().Find(typeName);
        if (!word || word->GetType() != TokenType::Declaration)
            return false;
        // The id of a declaration that names a type is its ObjectType number.
        type = word->GetId<Object>();
    }
    code = GetParameterFromType(type);
    // Only single numbers, strings and dates are by value; arrays, variants and dictionaries are
    // not.
    byValue = type == Object::Number || type == Object::String || type == Object::Date;
    return code != Code::None;
}

// Knows the common words only and does not look into the dialect's keywords, unlike the test for
// parameters. On failure the type keeps the value it had.
bool CVeltoLanguage::IsValidReturnType(const CString& typeName, ObjectType& type) const
{
    const Object named = TypeOfWord(typeName);
    if (named != Object::None)
        type = named;
    return named != Object::None;
}

}  // namespace velto
