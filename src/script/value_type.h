#pragma once

#include <cstdint>

namespace velto {

/// The kind of a script value. For an array, the kind of its elements.
enum class ValueType : int32_t {
    Number = 0,
    String = 1,
    Date = 2,
    Variant = 3,  ///< An array of it holds elements of any kind; a scalar of it carries no value.
    Dictionary = 4,
    Boolean = 5,
    Null = 6,

    // Objects of the dialects.
    Question = 7,  ///< Its number is a position among the interview's entries.
    Response = 8,
    Browser = 9,
    Qmc = 10,  ///< A question control of a design package.
    Qmp = 11,  ///< A page template of a design package.
    QmxContent = 12,
    QmxProperty = 13,
    Interview = 14,
    Theme = 15,
    Unset = 17,       ///< No value yet; for a token, no type yet.
    HostObject = 18,  ///< An object constant of a host's own dialect.
    Language = 19,
    EntryError = 20,
    Assert = 21,
    MethodResult = 22,
    Survey = 23,
    HostReference = 24,  ///< An object of a host's own dialect, which copies of the value share.
    Message = 25,
    HttpResponse = 27,

    // Left to the dialects of hosts.
    Custom1 = 28,
    Custom2 = 29,
    Custom3 = 30,
    Custom4 = 31,
    Custom5 = 32,
    Custom6 = 33,
    Custom7 = 34,
    Custom8 = 35,
    Custom9 = 36,

    RunError = 37,  ///< The result of a failed operation. The compiler also marks separators with it.
    Quota = 38,
};

/// The dimensions of a value.
inline constexpr int16_t kScalar = 0;
inline constexpr int16_t kArray = 1;

/// A value type together with a dimension, or a family of such pairs: what a member applies to and what it returns.
enum class ObjectType : uint32_t {
    None = 0,  ///< As a target: a plain function. As a return type: no result. As a parameter's type: not checked.
    Number = 1,
    String = 2,
    Date = 3,
    Question = 4,
    Response = 5,
    NumberArray = 6,
    StringArray = 7,
    DateArray = 8,
    ResponseArray = 9,
    QuestionArray = 10,
    Browser = 11,
    Qmc = 12,
    QmxContent = 13,
    QmxContentArray = 14,
    QmxProperty = 15,
    QmxPropertyArray = 16,
    Assert = 17,
    Interview = 18,
    HostReference = 19,
    HostObject = 20,
    Language = 21,
    EntryError = 22,
    EntryErrorArray = 23,
    Theme = 24,
    Qmp = 25,
    Variant = 26,
    Boolean = 27,
    SameAsObject = 28,  ///< Return type only: the type and dimension of the value before the dot.
    AnyValue = 29,
    AnyArray = 30,
    QmcOrQmp = 31,
    Dictionary = 32,
    VariantArray = 33,
    DictionaryOrVariant = 34,
    AnyArrayOrVariant = 36,
    MethodResult = 37,
    StringOrVariant = 38,
    NumberOrVariant = 39,
    DateOrVariant = 40,
    NumberArrayOrVariant = 41,  ///< A number array, a scalar variant or a variant array.
    BasicArrayOrVariant = 42,
    ElementOfObject = 43,  ///< Return type only: a scalar of the type of the value before the dot.
    VariantOrVariantArray = 44,
    Survey = 45,
    LanguageArray = 46,  ///< Return type only.
    Message = 47,
    Quota = 48,  ///< Return type only.
    HttpResponse = 51,
    Custom1 = 52,
    Custom1Array = 53,
    Custom2 = 54,
    Custom2Array = 55,
    Custom3 = 56,
    Custom3Array = 57,
    Custom4 = 58,
    Custom4Array = 59,
    Custom5 = 60,
    Custom5Array = 61,
    Custom6 = 62,
    Custom6Array = 63,
    Custom7 = 64,
    Custom7Array = 65,
    Custom8 = 66,
    Custom8Array = 67,
    Custom9 = 68,
    Custom9Array = 69,
    Generic = 0xFFFFFFFF,  ///< Target only: a statement word, or an entry whose arguments the compiler tests itself.
};

/// What one parameter of a function accepts. A prototype is a text with one such code unit for each parameter.
enum class ParameterCode : char16_t {
    None = 0,
    Number = 1,
    OptionalNumber = 2,
    String = 3,
    OptionalString = 4,
    Date = 5,
    AnyArray = 6,
    NumberArray = 7,
    StringArray = 8,
    ElementOfObject = 9,  ///< A scalar of the type of the value before the dot.
    SameAsObject = 10,    ///< The type and dimension of the value before the dot.
    HttpResponse = 11,
    Custom1 = 12,
    Custom2 = 13,
    Repeat = 14,  ///< The code before it, for every remaining argument.
    AnyValue = 15,
    Question = 16,
    OptionalQuestion = 17,
    OptionalStringArray = 18,
    OptionalAnyValue = 19,
    OptionalNumberArray = 20,
    Variant = 21,
    Boolean = 22,
    OptionalBoolean = 23,
    OptionalCustom1 = 24,
    Custom3 = 25,
    QuestionArray = 26,
    OptionalVariant = 27,
    Custom4 = 28,
    Custom5 = 29,
    Custom6 = 30,
    Custom7 = 31,
    Custom8 = 32,
    Custom9 = 33,
    OptionalCustom6 = 34,
    Dictionary = 35,
    Response = 36,
    ResponseArray = 37,
};

}  // namespace velto
