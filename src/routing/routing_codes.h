#pragma once

#include <cstdint>

// The numbers of these codes are stored in archives, XML and databases. A stored number that has no name here is kept.

namespace velto {

/// What a routing does. The comments name what the value-if-true and value-if-false texts hold.
enum class RoutingType : int16_t {
    Unset = -1,
    GoTo = 0,
    DoNotAsk = 1,
    Message = 2,
    GoToWithoutSaving = 3,  ///< Result code, sub-result code.
    IgnoreResponses = 4,    ///< A script that gives the responses, unless they are listed.
    SetValue = 5,           ///< Value script, value script for a condition that does not hold.
    Query = 6,              ///< Database, SQL query.
    StartProgram = 7,       ///< Path, parameters.
    ChangeLanguage = 8,
    ChangeCharset = 9,
    SendMail = 10,
    OrderQuestions = 11,  ///< Order script.
    ChangeVersion = 12,
    Invisible = 13,  ///< Skips the target and keeps its answer.
    PredictiveCall = 14,
    GoBack = 15,
    ConjointCard = 16,     ///< Conjoint settings.
    AskOnlyIf = 17,        ///< Asks the target only while the condition holds.
    SetValueAndSkip = 18,  ///< As SetValue, but not on live pages.
    StartRecording = 19,   ///< File prefix.
    StopRecording = 20,    ///< Recording text.
    ChangeScreenGroup = 21,
    GoToIncomplete = 22,  ///< Result code, sub-result code.
    OrderResponses = 23,  ///< Order script.
    RunScript = 24,       ///< Read-write script.
    WebService = 25,      ///< Script for success, script for an error.
    CustomLiveAction = 26,
    SetQmxProperties = 27,  ///< Property script.
    Complete = 28,
};

/// The result code of a routing that ends an interview is from 0 to this.
inline constexpr int32_t kHighestResultCode = 21;

/// Start question ids that name no question but a special list of routings.
inline constexpr int32_t kNoStartQuestion = -1;
inline constexpr int32_t kStartAtEveryQuestion = -2;
inline constexpr int32_t kStartAtRestart = -3;
inline constexpr int32_t kStartAtEnd = -4;
inline constexpr int32_t kStartAfterEachPage = -5;

constexpr bool IsSpecialStartQuestion(int32_t id)
{
    return id >= kStartAfterEachPage && id <= kNoStartQuestion;
}

/// What a leaf of a condition tree tests. Older files hold other numbers, which CFiltre converts.
enum class ConditionType : int16_t {
    Unset = -1,
    Always = 10,
    Script = 11,
    Has = 12,
    HasNone = 13,
    HasAll = 14,
    HasAndNoOther = 15,
    HasAllAndNoOther = 16,
    Less = 17,
    LessOrEqual = 18,
    Greater = 19,
    GreaterOrEqual = 20,
    Equal = 21,
    NotEqual = 22,
    Between = 23,  ///< Both bounds included.
    Outside = 24,
    DontKnow = 25,
    NotAsked = 26,
    Block = 27,  ///< Only in stored forms: a block, not a leaf.
};

constexpr bool TestsResponses(ConditionType type)
{
    return type >= ConditionType::Has && type <= ConditionType::HasAllAndNoOther;
}
constexpr bool TestsOneValue(ConditionType type)
{
    return type >= ConditionType::Less && type <= ConditionType::NotEqual;
}
constexpr bool TestsInterval(ConditionType type)
{
    return type == ConditionType::Between || type == ConditionType::Outside;
}

/// Below 10 the oldest files have one numbering for closed questions and another for numeric ones. These give the
/// present type of such a number and leave any other alone.
constexpr ConditionType AsClosedTest(ConditionType type)
{
    const int code = static_cast<int>(type);
    if (code >= 0 && code <= 4)
        return static_cast<ConditionType>(static_cast<int>(ConditionType::Has) + code);
    return code == 5 ? ConditionType::Script : type;
}
constexpr ConditionType AsNumericTest(ConditionType type)
{
    const int code = static_cast<int>(type);
    if (code >= 0 && code <= 8)
        return static_cast<ConditionType>(static_cast<int>(ConditionType::Less) + code);
    return code == 9 ? ConditionType::Script : type;
}

/// Any number but And counts as Or.
enum class BlockLogicType : int32_t { And = 0, Or = 1 };

/// In the response list of a condition: the question has no answer. See also kDontKnowCode and kSemiOpenCode.
inline constexpr int32_t kNotAskedCode = -2;

}  // namespace velto
