// The portal keeps the link between a response and its semi-open question in both directions.

#include "questionnaire/question_helpers.h"

namespace velto {
namespace {

constexpr int32_t kNotSemiOpen = -1;
constexpr char16_t kAdvice[] = u"Please update the survey structure before importing it.";

/// These two give the reason for a refusal, or an empty text.
CString LinkSemiOpenQuestions(CQuestionnaire& questionnaire, const CQuestion& item)
{
    for (int index = 0; index < item.GetNbreModalite(); ++index) {
        const CModalite& response = item.GetModalite(index);
        // An id of 0 or less means that the response has no semi-open question.
        if (response.GetSemiOpenQuestionID() <= 0)
            continue;
        CQuestion* semiOpen = nullptr;
        if (!questionnaire.FindQuestionById(response.GetSemiOpenQuestionID(), semiOpen))
            return u"Cannot resolve semi-open question from a response";
        // The question gets the code of the response that names it. If several responses name the
        // same question, the last one visited stays.
        semiOpen->SetSemiOpenResponseId(response.GetCode());
    }
    return {};
}

CString CheckSemiOpenPosition(const CQuestionnaire& questionnaire, int index)
{
    const CQuestion& item = questionnaire.GetQuestion(index);
    // The position matters only when the item just before is a sibling. If that item is deleted or
    // on another level, nothing more is checked.
    if (item.GetSemiOpenResponseId() == kNotSemiOpen || index == 0 ||
        questionnaire.GetPreviousSiblingQuestion(index) != index - 1)
        return {};
    CModalite* response = nullptr;
    if (!questionnaire.FindModaliteById(item.GetSemiOpenResponseId(), response))
        return u"Cannot resolve response from a semi-open question reference";

    const CQuestion& previous = questionnaire.GetQuestion(index - 1);
    // In a run of semi-open questions, only the first has to follow the loop; the others may
    // follow one another.
    if (previous.GetSemiOpenResponseId() != kNotSemiOpen)
        return {};
    if (!previous.IsLoop())
        return Formatted(
            u"Invalid position, question: `%s`, should not be inserted between any semi-open questions.\n%s",
            previous.GetShortcut(), kAdvice);
    // Being a loop is not enough: it must be the very one that owns the response.
    if (response->GetQuestion() != &previous)
        return Formatted(
            u"Invalid structure, question: `%s`, should not be inserted before semi-open question: `%s`.\n%s",
            previous.GetShortcut(), item.GetShortcut(), kAdvice);
    return {};
}

}  // namespace

bool CQuestionnaire::UpgradeForPortal()
{
    for (int index = 0; index < GetNbreQuestion(); ++index) {
        // An item's responses are linked before its position is checked, so by the time a
        // semi-open question is reached, the items before it have written their links. The first
        // refusal ends the pass, and links made up to then stay.
        CString refusal = LinkSemiOpenQuestions(*this, GetQuestion(index));
        if (refusal.IsEmpty())
            refusal = CheckSemiOpenPosition(*this, index);
        if (!refusal.IsEmpty()) {
            SetLastError(refusal);
            return false;
        }
    }
    return true;
}

}  // namespace velto
