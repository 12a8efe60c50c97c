/*
 * Looks up answers of one stored interview by question shortcut: it resolves the shortcuts, loads
 * the whole interview through ReadMasque into a temporary one and copies the answers out as text.
 */
#include <algorithm>
#include <map>

#include "interview/masque_saisie.h"
#include "questionnaire/questionnaire.h"
#include "storage/db_structure_ado.h"

namespace velto {

bool CDBStructureAdo::ReadInterviewResponses(const CQuestionnaire& questionnaire, int32_t key,
                                             const CStringArray& shortcuts, CStringArray& answers)
{
    std::map<size_t, int> questionOfShortcut;
    for (size_t i = 0; i < shortcuts.size(); ++i) {
        int question = 0;
        if (questionnaire.FindQuestionByShortcut(shortcuts[i], question, false) &&
            !questionnaire.IsQuestionInLoop(question))
            questionOfShortcut[i] = question;
        else
            SetLastError(Formatted(u"No Question found for %s", shortcuts[i]));
    }
    // Without a usable shortcut the interview is not loaded at all.
    if (questionOfShortcut.empty())
        return false;

    CMasqueSaisie interview(&questionnaire);
    if (!ReadMasque(interview, key, true))
        return false;
    for (const auto& [i, question] : questionOfShortcut) {
        if (CString text; interview.GetReponseQuestionAsString(question, text)) {
            // Indexes follow the shortcuts: if only the second of three has an answer, an empty
            // list grows to two items and the first stays empty.
            answers.resize(std::max(answers.size(), i + 1));
            answers[i] = text;
        }
    }
    return true;
}

}  // namespace velto
