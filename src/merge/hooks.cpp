// What CMergeQuestionnaire does for a host that overrides nothing.

#include "merge/merge_questionnaire.h"
#include "model/question.h"
#include "routing/filtre.h"
#include "screens/dom_element.h"
#include "screens/ecran.h"

namespace velto {

void CMergeQuestionnaire::HandleMergeScreens(CQuestionnaire&, const CQuestionnaire&, QuestionMapping&,
                                             const ResourceMap&, bool)
{}

// The chapter import ignores this result: once the chapter's root is missing from the module, it
// stops whatever the host answers.
bool CMergeQuestionnaire::HandleQuestionNotFoundInSource(const CString&)
{
    return false;
}

// Called also when the target has a question of that shortcut but of another type. The check that
// calls it fails in either case, so this is a notice and not a decision.
void CMergeQuestionnaire::HandleQuestionNotFoundInTarget(const CString&) {}

void CMergeQuestionnaire::HandleQuestionIncompatibleType(const CString&) {}

// The chapter import ends with an error after this call, whatever is returned.
bool CMergeQuestionnaire::HandleQuestionAlreadyDefined(const CQuestion&)
{
    return false;
}

// Before this call the import has filled `previous` with copies of the questions as they were
// before their update. Clearing the list drops those copies, so nothing is left from which to
// restore the old state; an override can take them over instead.
void CMergeQuestionnaire::HandleQuestionsActionDone(CObArray&, Owned<CQuestion>& previous, CDWordArray&)
{
    previous.clear();
}

// Likewise for the routings: no earlier state is kept.
void CMergeQuestionnaire::HandleRoutingsActionDone(CObArray&, Owned<CFiltre>& previous, CDWordArray&)
{
    previous.clear();
}

void CMergeQuestionnaire::HandleScreensActionDone(CObArray&, Owned<CEcran>& previous, CDWordArray&)
{
    previous.clear();
}

void CMergeQuestionnaire::HandleDOMScreensActionDone(const CQuestionnaire&, CObArray&, Owned<CDOMElement>& previous,
                                                     CDWordArray&)
{
    previous.clear();
}

// Answering false makes the chapter import return as refused, before it has changed the target.
bool CMergeQuestionnaire::HandleImportValidation(const CQuestionnaire&, IdList&, IdList&, IdList&,
                                                 const CQuestionnaire&, IdList&, IdList&, IdList&, CWnd*)
{
    return true;
}

void CMergeQuestionnaire::HandleAddLanguage(const CLanguage&) {}

void CMergeQuestionnaire::HandleAddVersion(const CVersion&) {}

void CMergeQuestionnaire::HandleAddTag(const CSurveyTag&) {}

void CMergeQuestionnaire::HandleAddRouting(const CFiltre&, const CQuestionnaire&) {}

void CMergeQuestionnaire::HandleAddResource(const CMediaResource&) {}

void CMergeQuestionnaire::HandleUpdateResource(const CMediaResource&) {}

void CMergeQuestionnaire::HandleRoutingUpdated(const CString&, const CString&) {}

void CMergeQuestionnaire::HandleRoutingAdded(const CString&) {}

void CMergeQuestionnaire::HandleRoutingDeleted(const CString&) {}

void CMergeQuestionnaire::HandleUpdateMessage(const CLanguage&, int, const CString&) {}

void CMergeQuestionnaire::HandleQuestionDeleted(const CString&) {}

}  // namespace velto
