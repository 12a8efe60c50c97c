#pragma once

#include <cstdint>

// The numbers of all these codes are stored in archives, XML and databases. A stored number that has no name here is
// kept as it is.

namespace velto {

enum class ElementKind : int16_t {
    Unset = -1,
    Chapter = 0,
    Question = 1,
    Loop = 2,
};

/// The type of an element of the kind Question.
enum class QuestionType : int16_t {
    Unset = -1,
    Closed = 1,
    OldNumeric = 2,  ///< Only quotas still know it.
    Date = 3,
    Open = 4,
    Numeric = 5,
    ClosedValues = 6,  ///< Closed, with responses that carry numbers.
    ClosedRanges = 7,  ///< Treated like ClosedValues.
    ClosedOther = 8,
};

/// The type of an element of the kind Loop. It shares its stored field with QuestionType.
enum class LoopType : int16_t {
    Unset = -1,
    Table = 1,        ///< One iteration for each response.
    Iteration = 2,    ///< Each iteration begins with the choice of one response.
    Preliminary = 3,  ///< The responses to iterate over are chosen first.
    Counter = 4,      ///< The number of iterations is asked first.
};

enum class DateType : int16_t {
    DateAndTime = 0,
    DateOnly = 1,
    TimeOnly = 2,
};

/// Which responses of its source a linked question shows. The types from 9 on look at top-level responses only.
enum class LinkType : int16_t {
    None = 0,
    All = 1,
    Answered = 2,
    NotAnswered = 3,
    AnsweredAnywhere = 4,  ///< At the source, or at any earlier question linked to it.
    NotYetChosen = 5,      ///< Links an iteration of an iteration loop to the one before it.
    AnsweredAndExclusive = 6,
    NotAnsweredAndExclusive = 7,
    AnsweredAnywhereAndExclusive = 8,
    TopLevelAll = 9,
    TopLevelAnswered = 10,
    TopLevelNotAnswered = 11,
    TopLevelAnsweredAnywhere = 12,
    TopLevelAnsweredAndExclusive = 13,
    TopLevelNotAnsweredAndExclusive = 14,
    TopLevelAnsweredAnywhereAndExclusive = 15,
};

/// The order in which a question's responses, or a chapter's children, are presented.
enum class RotationType : int16_t {
    None = 0,
    Random = 1,
    Circular = 2,
    Reversed = 3,  ///< In one interview out of two.
    Alphabetical = 4,
};

/// How one response takes part in its question's rotation.
enum class RotationBehaviour : int16_t {
    Rotates = 0,
    Fixed = 1,
    FollowsPrevious = 2,
};

/// Where an answer comes from when the respondent does not give it.
enum class ImportType : int16_t {
    None = 0,
    Panel = 1,  ///< Filled from a panel and from a web link alike.
    Database = 2,
    PanelOnly = 3,
    WebParameter = 5,
    WebStartData = 6,       ///< Filled from the data that a web interview starts with.
    WebStartDataOther = 7,  ///< Treated like WebStartData.
    AllWebParameters = 8,   ///< Every parameter, as one JSON object.
};

/// How an imported text names the responses of a closed question.
enum class ClosedImportType : int16_t {
    ByCaption = 0,
    ByPosition = 1,
    ByEntryCode = 2,
};

/// A chapter that a design program presents as one item.
enum class BundleType : int16_t {
    None = 0,
    Plain = 1,
    OfLoop = 2,       ///< Its default control goes to the first question of the loop inside it.
    OfQuestions = 3,  ///< Its default control goes to its own first question.
};

/// Every value but None anonymises the answer.
enum class AnonymityType : int32_t { None = 0, Anonymous = 1 };

// Settings that only the design programs interpret.
enum class HierarchicalType : int32_t { None = 0 };
enum class HierarchicalDisplay : int32_t { Default = 0 };
enum class StraightliningType : int32_t { None = 0 };
enum class LinkedVisibility : int32_t { Default = 0, Visible = 1, Hidden = 2 };

/// The empty number: a bound, factor or answer that has no value.
inline constexpr double kEmptyNumber = -999999.99;

/// Stands in an answer for "don't know".
inline constexpr int32_t kDontKnowCode = -1;
/// What an answer reads as when it is not one response id.
inline constexpr int32_t kNoResponseCode = -2;
/// Stands in an answer for the semi-open response. Codes below it name one typed text each.
inline constexpr int32_t kSemiOpenCode = -3;

}  // namespace velto
