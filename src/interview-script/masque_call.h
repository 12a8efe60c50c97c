#pragma once

#include <vector>

#include "interview-script/masque_language.h"
#include "script/call.h"

namespace velto {

/// A call of a word of the interview dialect, which runs over an interview.
class CMasqueCall : public CCall {
public:
    using CCall::CCall;

    CMasqueLanguage& Dialect() const { return static_cast<CMasqueLanguage&>(Language()); }
    /// Throws the invalid-argument exception in a dialect that only compiles.
    const CMasqueSaisie& Interview() const;
    const CQuestionnaire& Questionnaire() const { return *Dialect().GetQuestionnaire(); }

    /// The entry that a question operand names; -1 for any number outside the entries.
    int Entry(int operand);
    /// The index of that entry's question, or without an entry the one that the operand was compiled for; else -1.
    int QuestionIndex(int operand);
    /// Null where QuestionIndex is -1.
    const CQuestion* Question(int operand);
    /// The object that an operand holds; null when it holds none of this class.
    template <class Class>
    const Class* Object(int operand)
    {
        return dynamic_cast<const Class*>((*this)[operand].GetRunObject());
    }

    void ReturnQuestion(int entry) const { Result().SetScalar(ValueType::Question, entry); }
    void ReturnQuestions(const std::vector<int>& entries) const
    {
        Result().SetNumbers(ValueType::Question, std::vector<double>(entries.begin(), entries.end()));
    }
};

}  // namespace velto
