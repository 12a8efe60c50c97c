#pragma once

#include <cstdint>

namespace velto {

/// What a token is. The comment names the enumeration (script/keyword_ids.h) of the ids that go with a type.
enum class TokenType : int32_t {
    Parenthesis = 0,  ///< BracketId
    Comparison = 1,   ///< ComparisonId
    Operator = 2,     ///< OperatorId
    Number = 3,
    Boolean = 4,
    Question = 5,
    Unresolved = 6,  ///< A question reference that the dialect refused.
    Response = 7,
    Date = 8,
    NumberSet = 9,
    Index = 10,     ///< A square bracket (BracketId); once compiled, the access to an array element.
    Accessor = 11,  ///< The access to a dictionary member.
    String = 12,
    Function = 13,  ///< FunctionId
    Logic = 14,     ///< LogicId
    DynamicNumber = 15,
    DynamicDate = 16,
    DynamicString = 17,
    Null = 18,
    Comma = 19,
    Loop = 20,      ///< LoopId
    Variable = 21,  ///< ScopeId
    LoopStart = 22,
    Jump = 23,  ///< JumpId
    ResponseCount = 24,
    QuestionValue = 26,
    QuestionEntryCode = 27,
    Comment = 28,  ///< Only a colour: the token of a comment is an end of line.
    Dot = 29,
    QuestionObject = 30,
    Property = 31,     ///< PropertyId
    Declaration = 32,  ///< DeclarationId; the id of a type word is the ObjectType that it declares.
    Assignment = 33,
    Condition = 34,  ///< ConditionId
    Method = 35,     ///< MethodId
    EndOfLine = 36,
    MethodOrFunction = 37,    ///< A method after a dot, a built-in function elsewhere.
    PropertyOrFunction = 38,  ///< A property after a dot, a built-in function elsewhere.
    Modifier = 39,            ///< A method that changes its object; ModifierId.
    StringSet = 40,
    DateSet = 41,
    Colon = 42,
    Procedure = 43,  ///< ProcedureId
    Browser = 44,
    CurrentQmc = 45,
    CurrentQmp = 46,
    Assert = 48,
    Interview = 49,
    Theme = 50,
    Survey = 51,
    ReservedObject = 53,  ///< An object constant that no dialect of the library registers.
    CustomObject1 = 55,
    CustomObject2 = 56,
    CustomObject3 = 57,
    Placeholder = 58,   ///< Stands for a parameter, or for a variable of the defining script or of a module.
    UserFunction = 59,  ///< ScopeId
    Definition = 60,    ///< DefinitionId
    JsonArray = 61,
    JsonDictionary = 62,
    Message = 63,
    SettableProperty = 64,
    ImportFile = 65,
};

}  // namespace velto
