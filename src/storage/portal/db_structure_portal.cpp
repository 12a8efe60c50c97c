/*
 * Runs the portal store's operations under a name and a questionnaire, so that a database error
 * can be reported against both. Read goes through Run to Attempt, and Write through WriteAll to
 * AttemptWriting; both turn steps that have no result into work that gives true. The full save and
 * the hard delete are built on these, while the saving of routings goes straight to SaveFiltres.
 */
#include "storage/portal/db_structure_portal.h"

#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "storage/portal/portal_rows.h"
#include "storage/portal/stored_procedures.h"

namespace velto {
namespace {

/// Questions and routings know their questionnaire only as const, but whoever saves them is its editor.
CQuestionnaire* Editable(const CQuestionnaire* questionnaire)
{
    // Null stays null. Writing through the result is defined only if the object itself was not
    // created const.
    return const_cast<CQuestionnaire*>(questionnaire);
}

}  // namespace

bool CDBStructurePortal::Run(std::u16string_view operation, const CQuestionnaire* questionnaire, const Work& work)
{
    const CString name = u"CDBStructurePortal::" + CString(operation);
    // The connection is fetched inside the lambda, so that failing to get one falls under Attempt
    // too.
    return Attempt({name, Editable(questionnaire)}, [&] { return work(GetConnection()); });
}

bool CDBStructurePortal::Read(std::u16string_view operation, const CQuestionnaire* questionnaire, const Steps& steps)
{
    return Run(operation, questionnaire, [&](const ConnectionPtr& connection) {
        steps(connection);
        return true;
    });
}

bool CDBStructurePortal::Write(std::u16string_view operation, const CQuestionnaire* questionnaire, const Steps& steps)
{
    return WriteAll(operation, questionnaire, [&](const ConnectionPtr& connection) {
        steps(connection);
        return true;
    });
}

bool CDBStructurePortal::WriteAll(std::u16string_view operation, const CQuestionnaire* questionnaire, const Work& work)
{
    const CString name = u"CDBStructurePortal::" + CString(operation);
    return AttemptWriting({name, Editable(questionnaire)}, [&] { return work(GetConnection()); });
}

bool CDBStructurePortal::Fail(CQuestionnaire& questionnaire, const CString& error)
{
    SetLastError(error);
    questionnaire.SetLastError(error);
    return false;
}

bool CDBStructurePortal::DoSaveQuestionnaire(CQuestionnaire* questionnaire)
{
    CQuestionnaire& survey = *questionnaire;
    const int32_t userId = survey.GetContextUserId();
    return WriteAll(u"DoSaveQuestionnaire", questionnaire, [&](const ConnectionPtr&) {
        // The chain stops at the first step that gives false, and WriteAll then keeps nothing of
        // the earlier ones. Write would not do here, as it drops the result of its steps.
        if (!(SaveSurvey(survey, userId) && SaveLanguages(survey) && SaveQuestionClasses(survey) &&
              SaveVersions(survey) && SaveTags(survey, userId) && WriteUpdateQuestionnaire() &&
              SaveAllDOMElements(survey, userId) && SaveAllResources(survey, userId) && SaveTags(survey, userId)))
            return false;
        std::vector<CQuestion*> questions = ListOf(survey, survey.GetNbreQuestion(), &CQuestionnaire::GetAdrQuestion);
        // SaveModalities takes responses of a single question, hence one call for each, after all
        // the questions are saved. The loop ends at the first question whose responses fail, and
        // gives true when there are no questions.
        return SaveQuestions(questions, userId) && std::ranges::all_of(questions, [&](CQuestion* question) {
                   return SaveModalities(ListOf(*question, question->GetNbreModalite(), &CQuestion::GetAdrModalite),
                                         userId);
               });
    });
}

bool CDBStructurePortal::DoSaveFilters(CQuestionnaire* questionnaire)
{
    return SaveFiltres(ListOf(*questionnaire, questionnaire->GetNbreFiltre(), &CQuestionnaire::GetAdrFiltre),
                       questionnaire->GetContextUserId());
}

bool CDBStructurePortal::HardDeleteSurvey(CQuestionnaire& questionnaire)
{
    return Write(u"HardDeleteSurvey", &questionnaire, [&](const ConnectionPtr& connection) {
        HardDeleteSurveyRows(connection, questionnaire.GetId(), false);
    });
}

}  // namespace velto
