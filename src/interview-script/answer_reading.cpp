#include "interview-script/answer_reading.h"

#include <algorithm>

#include "foundation/static_tools.h"
#include "interview/masque_saisie.h"
#include "interview/outside_text.h"
#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "script/token_run_value.h"

namespace velto {

double NumberOfAnswer(const CString& text)
{
    double number = 0;
    return CStaticTools::EstDouble(text, number, true) ? number : kEmptyNumber;
}

[[gnu::hot]] bool SetTypedAnswer(CTokenRunValue& value, const CQuestion& question, const CString& text)
{
    if (question.EstNumeriqueLibre()) {
        value.SetValue(NumberOfAnswer(text));
    } else if (question.EstDate()) {
        value.SetDate(NumberOfAnswer(text));
    } else if (!question.EstOuverte()) {
        return false;
    } else if (question.IsTableau()) {
        CStringArray texts;
        CStaticTools::LireChaineSeparateurString(text, u'|', texts);
        value.SetValue(texts, TextOrigin::Outside);
    } else {
        value.SetOutsideText(text);
    }
    return true;
}

[[gnu::hot]] void SetPositions(CTokenRunValue& value, const std::vector<int32_t>& positions, bool asArray)
{
    if (asArray)
        value.SetValue(positions);
    else
        value.SetValue(positions.empty() ? kEmptyNumber : positions.front());
}

CStringArray EntryCodesOf(const CQuestion& question)
{
    CStringArray codes;
    question.GetStandardEntryCodes(codes, {}, {}, true);
    return codes;
}

CString EntryCodeAt(const CStringArray& codes, int32_t position)
{
    return position >= 1 && position <= CountOf(codes) ? codes[position - 1] : CString();
}

std::vector<int> EntriesOfQuestion(const CMasqueSaisie& interview, int question)
{
    std::vector<int> entries;
    if (question >= 0)
        interview.DonnerNroSaisieParCodeQuestion(interview.GetQuestionnaire()->GetQuestion(question).GetCodeQuestion(),
                                                 entries);
    return entries;
}

}  // namespace velto
