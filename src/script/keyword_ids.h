#pragma once

#include <cstdint>

// The ids that tell apart the operations of one token type. A dialect names its own functions and members in
// enumerations of its own, over the same numbers.

namespace velto {

enum class BracketId : int16_t { Open = 0, Close = 1 };

enum class ComparisonId : int16_t {
    Equal = 0,
    NotEqual = 1,
    Less = 2,
    LessOrEqual = 3,
    Greater = 4,
    GreaterOrEqual = 5,
    Has = 6,
    HasNone = 7,
    HasAllAndNoOther = 8,
    HasAll = 9,
    HasAndNoOther = 10,
    IsIncludedIn = 11,
};

enum class OperatorId : int16_t { Add = 0, Subtract = 1, Multiply = 2, Divide = 3, Intersect = 4, Modulo = 5 };

enum class LogicId : int16_t { And = 0, Or = 1 };

/// Only the first four reach a compiled stack, with the parameters (item, loop head).
enum class LoopId : int16_t {
    ForSum = 0,
    ForSet = 1,
    ForMax = 2,
    ForMin = 3,
    For = 4,
    Next = 5,
    To = 6,
    Exit = 7,
    Break = 8,
    Continue = 9,
    While = 10,
    EndWhile = 11,
};

/// The comments give the parameters. A target is the index of the token that runs next.
enum class JumpId : int16_t {
    AggregateHead = 0,  ///< counter, limit, exit target
    ForTest = 1,        ///< counter, limit, exit target
    Increment = 2,      ///< counter
    Always = 3,         ///< target
    IfZero = 4,         ///< condition, target
    Return = 5,         ///< value
    Result = 6,         ///< Holds the returned value as the last token of a stack; does nothing.
    Goto = 7,           ///< Never compiled.
    Label = 8,
    GotoTarget = 9,  ///< target (the token behind the label); no parameter when no such label follows
};

/// Where a variable or a user function is defined.
enum class ScopeId : int16_t { Script = -3, Module = -4 };

/// The parameters of an assignment are (variable, value).
enum class AssignmentId : int16_t {
    Plain = 0,  ///< The variable shares a value that is an element or a member.
    Copy = 1,   ///< The start of a "For" loop, whose counter must never be shared.
};

enum class DeclarationId : int16_t { Dim = -1, As = -2, Counter = -5, ExportedDim = -6 };

enum class ConditionId : int16_t { If = 0, EndIf = 1, Then = 2, Else = 3, ElseIf = 4, End = 5 };

enum class DefinitionId : int16_t {
    Function = 0,
    Module = 1,  ///< Also the name of a module before "::".
    Export = 3,
    EndFunction = 4,
    EndModule = 5,
    Import = 6,
};

enum class ProcedureId : int16_t { SetMaxRun = 2 };

/// Ids from 201 up are shared with the method or property of the same name.
enum class FunctionId : int16_t {
    Size = 0,
    AnyNumbers = 1,  ///< For a dialect's function of one number or number array, registered without a prototype.
    Not = 2,
    Int = 5,
    WeekDay = 7,
    WeekDayAsString = 15,
    MonthAsString = 16,
    CvDkNa = 19,
    Len = 21,
    GetParameter = 24,
    Val = 25,
    On = 26,
    Mid = 28,
    InStr = 31,
    UCase = 33,
    LCase = 34,
    Range = 35,
    CDate = 37,
    ReadTextFile = 44,
    Khi2 = 50,
    Normal = 51,
    NormalInv = 52,
    Student = 53,
    FindIndexIn = 57,
    TrueRandom = 62,
    Abs = 201,
    Pow = 202,
    Replace = 203,
    IsDate = 204,
    IsEmail = 205,
    IsUKPostcode = 206,
    Format = 207,
    Avg = 208,
    Sum = 209,
    Min = 210,
    Max = 211,
    IndexOfMin = 212,
    IndexOfMax = 213,
    Shuffle = 214,
    SelectRandom = 215,
    Month = 401,
    Year = 402,
    Day = 403,
    Hour = 404,
    Minute = 405,
    Second = 406,
};

enum class MethodId : int16_t {
    ToString = 0,
    TypeOf = 1,
    ToInt = 5,
    Round = 6,
    Ceil = 7,
    Floor = 8,
    ToSeconds = 9,
    ToMinutes = 10,
    ToHours = 11,
    ToDays = 12,
    ToUpperCase = 13,
    ToLowerCase = 14,
    IndexOf = 15,
    SubString = 16,
    Left = 17,
    Right = 18,
    Split = 19,
    Trim = 20,
    IsMatch = 21,
    ToNumber = 22,
    IsNumber = 23,
    StdDev = 24,
    ToDate = 26,
    ToRGB = 30,
    ToRGBA = 31,
    ToHexa = 32,
    Join = 33,
    SplitToNumbers = 42,
    StdDevEst = 43,
    ToAscii = 53,
    ToNumberArray = 54,
    ToVariant = 55,
    InnerTypeOf = 56,
    ToStringArray = 57,
    Log = 63,
    Log10 = 64,
    Collate = 65,
    DLdistance = 66,
    CollateAny = 67,
    LoadJSON = 69,
    ContainsKey = 70,
    ToBoolean = 71,
    ToDictionary = 72,
    LoadXML = 73,
    ToArray = 74,
    ToIsoString = 79,
    ReplaceRegexp = 80,
    Abs = 201,
    Pow = 202,
    Replace = 203,
    IsDate = 204,
    IsEmail = 205,
    IsUKPostcode = 206,
    Format = 207,
    Avg = 208,
    Sum = 209,
    Min = 210,
    Max = 211,
    IndexOfMin = 212,
    IndexOfMax = 213,
    SelectRandom = 215,
};

enum class PropertyId : int16_t {
    Count = 8,
    Length = 9,
    DayOfWeek = 10,
    DayOfYear = 11,
    Keys = 125,
    Values = 126,
    ErrorCode = 127,
    ErrorMessage = 128,
    Success = 129,
    Month = 401,
    Year = 402,
    Day = 403,
    Hour = 404,
    Minute = 405,
    Second = 406,
};

enum class ModifierId : int16_t {
    Insert = 0,
    InsertAt = 1,
    Push = 2,
    Remove = 3,
    RemoveAt = 4,
    Merge = 5,
    SetAt = 6,
    Sort = 7,
    SortDesc = 8,
    Shuffle = 9,
    Set = 10,
    Clear = 11,
    RemoveKey = 12,
    RemoveDuplicates = 16,
};

}  // namespace velto
