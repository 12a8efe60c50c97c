/*
 * Derives the names of form fields from an entry's question and the type of its control. One form
 * names the field that holds a whole answer, the other the field of a single response, which for
 * multiple and ranking controls also carries the response code.
 */
#include "interview/masque_saisie.h"
#include "model/question.h"
#include "platform/numbers.h"
#include "web-pages/internet_options.h"

// The name of a form field is a letter for its kind and the position of its entry.

namespace velto {

namespace {

/// The letter of the field that holds a whole answer; 0 for a question that takes none.
char16_t FieldLetter(const CQuestion& question, const CString& controlType)
{
    if (question.EstAModalite()) {
        // A list is one field whatever the question allows, so this is asked before single or
        // multiple.
        if (controlType == u"list")
            return u'L';
        return question.EstCommeUneMultiple() ? u'M' : u'U';
    }
    if (question.EstNumeriqueLibre())
        return u'C';
    if (question.EstOuverte())
        return u'S';
    if (!question.EstDate())
        return 0;

    // The control type outranks the question's own date type. A DateAndTime question at entry 12
    // gives "D12" for a "date" control, "T12" for a "time" control and "D12" for any other.
    if (controlType == u"date")
        return u'D';
    if (controlType == u"time" || question.GetDateType() == DateType::TimeOnly)
        return u'T';
    return question.GetDateType() == DateType::DateAndTime || question.GetDateType() == DateType::DateOnly ? u'D' : 0;
}

}  // namespace

CString CInternetOptions::GetInputName(int entry, const CMasqueSaisie& interview, const CString& controlType)
{
    const CQuestion* question = interview.GetQuestionParNroReponse(entry);
    const char16_t letter = question ? FieldLetter(*question, controlType) : 0;
    return letter ? letter + IntegerText(entry) : CString();
}

CString CInternetOptions::GetInputName(int entry, const CMasqueSaisie& interview, int32_t responseCode,
                                       const CString& controlType)
{
    const CQuestion* question = interview.GetQuestionParNroReponse(entry);
    if (!question)
        return {};
    CString single;
    CString multiple;
    CString ranking;
    GetInputNamePrefixesForClosed(entry, single, multiple, ranking);
    // Asked before the kind of question, so a ranking control on a multiple question gets "R12 3",
    // not "M12 3". Single responses share "U12", as radio buttons must to exclude one another.
    if (controlType == u"ranking")
        return ranking + IntegerText(responseCode);
    return question->EstCommeUneMultiple() ? multiple + IntegerText(responseCode) : single;
}

void CInternetOptions::GetInputNamePrefixesForClosed(int entry, CString& single, CString& multiple, CString& ranking)
{
    single.Format(u"U%d", entry);
    // The blank parts position from code; without it, entry 1 with code 23 and entry 12 with code
    // 3 would both be "M123".
    multiple.Format(u"M%d ", entry);
    ranking.Format(u"R%d ", entry);
}

}  // namespace velto
