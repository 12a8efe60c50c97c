/*
 * Turns the operands of a script call into entries, answers, questions and tag ids. Entry checks
 * the number in a question operand against the interview's entries, and Answer and Question build
 * on its result, so their callers have only null to test for. The functions that return lists drop
 * what they can't resolve.
 */
#include "interview-script/masque_call.h"

#include "interview/masque_saisie.h"
#include "model/survey_tag.h"
#include "questionnaire/questionnaire.h"

namespace velto {
namespace {

int EntryOfNumber(const CMasqueSaisie& interview, double number)
{
    // The range is tested before the fraction is cut off, because -0.5 would otherwise become
    // entry 0. With 5 entries, 4.7 gives 4, while 5 and NaN give -1.
    return number >= 0 && number < interview.GetNbreReponse() ? TruncateTo(number) : -1;
}

}  // namespace

[[gnu::hot]] int CMasqueCall::Entry(int operand)
{
    const CTokenRunValue& value = (*this)[operand];
    return value.IsPlain(ValueType::Question) ? EntryOfNumber(Interview(), value.GetValue()) : -1;
}

const CReponse* CMasqueCall::Answer(int operand)
{
    const int entry = Entry(operand);
    return entry >= 0 ? &Interview().GetReponse(entry) : nullptr;
}

std::vector<int> CMasqueCall::Entries(int operand)
{
    std::vector<int> entries;
    for (const double number : (*this)[operand].GetNumbers()) {
        if (const int entry = EntryOfNumber(Interview(), number); Interview().GetQuestionParNroReponse(entry))
            entries.push_back(entry);
    }
    return entries;
}

[[gnu::hot]] int CMasqueCall::QuestionIndexOfEntry(int operand, int entry)
{
    return Dialect().QuestionIndexOf(entry, TokenOf(operand).GetQuestion());
}

const CQuestion* CMasqueCall::Question(int operand)
{
    const int index = QuestionIndex(operand);
    return index >= 0 ? &Questionnaire().GetQuestion(index) : nullptr;
}

std::vector<int32_t> CMasqueCall::TagIds(int operand)
{
    CStringArray names;
    (*this)[operand].GetAllValues(names);
    std::vector<int32_t> ids;
    for (const CString& name : names) {
        // The list can be shorter than the names, so the two can't be matched by position.
        if (int index = 0; Questionnaire().FindTagByName(name, index))
            ids.push_back(Questionnaire().GetTag(index).GetId());
    }
    return ids;
}

}  // namespace velto
