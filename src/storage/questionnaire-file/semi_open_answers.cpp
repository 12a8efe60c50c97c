/*
 * Loads and saves the answers to semi-open questions, which are kept in a table chosen by survey.
 * Reading hangs the answers on their questions; saving edits or adds a row per answer and gives a
 * new answer the id of its row. An answer carries two codes, and MayHaveRow judges from both
 * whether a row can exist.
 */
#include <algorithm>

#include "model/question.h"
#include "storage/db_structure_ado.h"
#include "storage/questionnaire-file/file_rows.h"
#include "storage/questionnaire-file/tbl_semi_open_odbc.h"

namespace velto {
namespace {

template <class Row, class Link>
void LinkCodingColumns(Row& row, Link link)
{
    using S = CSemiOpen;
    link(row.m_Confirmed, &S::GetState, &S::SetState);
    link(row.m_AgentId, &S::GetAgentId, &S::SetAgentId);
    link(row.m_LanguageId, &S::GetLanguageId, &S::SetLanguageId);
}

std::unique_ptr<CSemiOpen> AnswerFromRow(const CTblSemiOpenOdbc& row, const CQuestion& question, int32_t languageId)
{
    auto answer = std::make_unique<CSemiOpen>();
    answer->SetQuestion(&question);
    LinkCodingColumns(row, IntoObject<CSemiOpen>{*answer});
    // Both codes take the row's id, so that MayHaveRow accepts the answer when it is saved again.
    answer->SetCode(row.m_SemiOpenID);
    answer->SetCodeInDB(row.m_SemiOpenID);
    answer->SetCodeQuestion(row.m_QuestionID);
    answer->SetLongCaption(languageId, row.m_Caption);
    answer->SetTimeCreated(row.m_DateCreation);
    // A column without a value leaves what the new answer started with.
    answer->SetCodeInto(ValueOr(row.m_CodeInto, answer->GetCodeInto()));
    return answer;
}

// An answer read from row 57 has 57 as both codes and passes; one with code -3 does not. True is
// no proof, so SaveAnswer still searches for the row.
bool MayHaveRow(const CSemiOpen* answer)
{
    return answer->GetCodeInDB() != 0 && answer->GetCode() > 0;
}

void SaveAnswer(CSemiOpen& answer, CTblSemiOpenOdbc& row)
{
    // The search is skipped when no row can exist. If a row was expected but is gone, the answer
    // is added again.
    const bool isNew = !MayHaveRow(&answer) || !row.FindById(answer.GetCode());
    if (isNew) {
        row.ADOAddNew();
        row.m_QuestionID = answer.GetCodeQuestion();
        row.m_DateCreation = answer.GetTimeCreated();
    } else {
        row.ADOEdit();
    }
    LinkCodingColumns(row, IntoRow<CSemiOpen>{answer});
    // A server would refuse the whole interview for a typed answer that is too long for the column.
    row.m_Caption = FittedToColumn(answer.GetLongCaption(answer.GetLanguageId()), CTblSemiOpenOdbc::kLongestCaption);
    row.m_CodeInto = answer.GetCodeInto();
    UpdateAndReload(row);
    if (isNew) {
        // The interview still knows the answer by its former code.
        answer.SetCodeInDB(answer.GetCode());
        // The former code has to be kept before this line replaces it. Code -3 stored as row 58
        // ends with -3 as the code in the database and 58 as the code, so a second save looks for
        // row 58.
        answer.SetCode(row.m_SemiOpenID);
    }
}

}  // namespace

bool CDBStructureAdo::LireModalitesSemiOuvertes(CQuestionnaire& questionnaire)
{
    // Clearing comes first and outside Attempt, so a repeated reading does not double the answers
    // and a failed one leaves none from before.
    for (int index = 0; index < questionnaire.GetNbreQuestion(); ++index)
        questionnaire.GetAdrQuestion(index)->SetSemiOpens({});
    return Attempt({u"CDBStructureAdo::LireModalitesSemiOuvertes", &questionnaire}, [&] {
        // The table comes with the response tables.
        OpenCatalog();
        // Without the table there are no answers to read, which counts as success.
        if (!IsExistingTable(CTblSemiOpenOdbc::GetTableName(m_surveyId, IsSqlServerSingle())))
            return true;
        CTblSemiOpenOdbc row(questionnaire.GetVersion(), m_surveyId, IsSqlServerSingle());
        row.ForEachRow(m_connection, [&] {
            if (CQuestion* question = nullptr; questionnaire.FindQuestionById(row.m_QuestionID, question))
                question->AddSemiOpen(AnswerFromRow(row, *question, questionnaire.GetDefaultLanguageId()));
        });
        return true;
    });
}

bool CDBStructureAdo::SaveSemiOpenResponses(const std::vector<CSemiOpen*>& semiOpens,
                                            const CQuestionnaire& questionnaire)
{
    if (semiOpens.empty())
        return true;
    return AttemptWriting({u"CDBStructureAdo::SaveSemiOpenResponses"}, [&] {
        CTblSemiOpenOdbc row(questionnaire.GetVersion(), m_surveyId, IsSqlServerSingle());
        // An interview only adds answers, and must not pay for all those of the survey.
        if (std::ranges::none_of(semiOpens, MayHaveRow))
            row.m_strFilter = u"1 <> 1";
        row.ADOOpen(m_connection);
        for (CSemiOpen* answer : semiOpens) {
            const CQuestion* question = nullptr;
            // An answer to a question that the questionnaire lacks is passed over without making
            // the save fail.
            if (!questionnaire.FindQuestionById(answer->GetCodeQuestion(), question))
                continue;
            answer->SetQuestion(question);
            SaveAnswer(*answer, row);
        }
    });
}

}  // namespace velto
