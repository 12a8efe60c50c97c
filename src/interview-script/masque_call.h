#pragma once

#include <cmath>
#include <vector>

#include "interview-script/masque_language.h"
#include "script/call.h"

namespace velto {

class CReponse;

/// The nearest whole number, halves away from zero.
inline int32_t RoundToInteger(double number)
{
    return TruncateTo(std::round(number));
}

/// A call of a word of the interview dialect, which runs over an interview.
class CMasqueCall : public CCall {
public:
    using CCall::CCall;

    CMasqueLanguage& Dialect() const { return static_cast<CMasqueLanguage&>(Language()); }
    /// Throws the invalid-argument exception in a dialect that only compiles.
    const CMasqueSaisie& Interview() const { return Dialect().Interview(); }
    const CQuestionnaire& Questionnaire() const { return *Dialect().GetQuestionnaire(); }

    /// The entry that a question operand names; -1 for any number outside the entries.
    int Entry(int operand);
    /// That entry itself, or null.
    const CReponse* Answer(int operand);
    /// The entries that the elements of a question array name, without those that name none or have no question.
    std::vector<int> Entries(int operand);
    /// The index of that entry's question, or without an entry the one that the operand was compiled for; else -1.
    int QuestionIndex(int operand) { return QuestionIndexOfEntry(operand, Entry(operand)); }
    /// The same, for the entry that Entry gave for the operand.
    int QuestionIndexOfEntry(int operand, int entry);
    /// Null where QuestionIndex is -1.
    const CQuestion* Question(int operand);
    /// Whether the operand is a question's name or "CurrentQuestion", rather than a question that was computed.
    bool IsNamedQuestion(int operand) const { return TokenOf(operand).GetType() == TokenType::QuestionObject; }
    /// The object that an operand holds; null when it holds none of this class.
    template <class Class>
    const Class* Object(int operand)
    {
        return dynamic_cast<const Class*>((*this)[operand].GetRunObject());
    }
    /// The text of an operand that the call may leave out.
    CString OptionalText(int operand) { return Has(operand) ? Text(operand) : CString(); }
    /// The ids of the tags that a text or a text array names. Unknown names are left out.
    std::vector<int32_t> TagIds(int operand);

    void ReturnQuestion(int entry) const { Result().SetScalar(ValueType::Question, entry); }
    void ReturnQuestions(const std::vector<int>& entries) const
    {
        Result().SetNumbers(ValueType::Question, std::vector<double>(entries.begin(), entries.end()));
    }
    /// For a text that the survey's author did not write (see interview/outside_text.h).
    void ReturnOutsideText(const CString& text) const { Result().SetOutsideText(text); }
};

}  // namespace velto
