#pragma once

#include <cstdint>
#include <utility>

#include "foundation/objet.h"
#include "interview/entry_error_list.h"
#include "platform/string.h"

namespace velto {

/// The codes of answer errors and page texts. Questionnaires store their custom messages under these numbers, and the
/// string table holds the standard ones at (language block + 10) * 100 + code.
namespace MessageCode {
enum Code : int16_t {
    Routing = 0,  ///< The text is a message routing's own.
    CannotCreateTable = 1,
    AnswerExpected = 2,
    OnlyOneAnswer = 3,
    NotNumeric = 4,
    NotBetween = 5,
    BelowMinimum = 6,
    AboveMaximum = 7,
    TooManyAnswers = 8,
    UnexpectedAnswer = 9,
    NotLoaded = 10,
    WrongPassword = 11,
    Specify = 12,
    RankOutOfRange = 13,
    RankMissing = 14,
    RankRepeated = 15,
    Other = 16,
    New = 17,
    OtherSpecify = 18,
    DontKnow = 19,
    SemiOpenExpected = 20,
    NoDecimals = 21,
    DateExpected = 22,
    TimeExpected = 23,
    QuotaClosed = 24,
    CalendarButton = 25,
    TooFewAnswers = 26,
    SingleExpected = 27,
    MultipleExpected = 28,
    SingleExpectedInRow = 29,
    SingleExpectedInColumn = 30,
    MultipleExpectedInRow = 31,
    MultipleExpectedInColumn = 32,
    OpenExpected = 33,
    PageIncomplete = 34,
    ContinueLeftOff = 35,
    Next = 36,
    Previous = 37,
    StartSurvey = 38,
    Submit = 39,
    PictureSee = 40,
    PictureEnlarge = 41,
    PictureClose = 42,
    PercentCompleted = 43,
    RetrievingInterview = 44,
    FirstCustom = 45,  ///< From here on only the questionnaire gives a text.
    LastCustom = 64,
    ExclusiveWithOthers = 65,  ///< An exclusive response chosen together with others.
    Last = ExclusiveWithOthers,
};
}  // namespace MessageCode

/// Where a closed question stands on its page, which words the error for a missing answer.
enum class GridPlace : int16_t { None = 0, Row = 1, Column = 2 };

/// Why the answer of one entry was refused.
class CMasqueEntryError : public CObjet {
public:
    CMasqueEntryError() = default;
    CMasqueEntryError(int position, CString message, int16_t code, bool blocking = true)
        : m_position(position), m_message(std::move(message)), m_code(code), m_blocking(blocking)
    {}

    int GetPosition() const { return m_position; }
    void SetPosition(int position) { m_position = position; }
    /// Translated, and ready for the interview's kind of page.
    const CString& GetMessage() const { return m_message; }
    void SetMessage(CString message) { m_message = std::move(message); }
    /// A MessageCode.
    int16_t GetCode() const { return m_code; }
    void SetCode(int16_t code) { m_code = code; }
    /// The respondent cannot move on.
    bool IsBlocking() const { return m_blocking; }
    void SetBlocking(bool blocking) { m_blocking = blocking; }

    CString ToJson() const;

private:
    int m_position = -1;
    CString m_message;
    int16_t m_code = MessageCode::Routing;
    bool m_blocking = true;
};

}  // namespace velto
