// Finding an interview again, and going on with it after a pause.

#include "foundation/time_tools.h"
#include "interview/entry_error.h"
#include "web-server/exchange.h"

namespace velto {

bool CHttpMasqueServerVirtual::OpenMasque(int32_t surveyId, int32_t interviewId, const CString& interviewText,
                                          CLockedMasqueVirtualPtr& interview, bool& /*unused*/, CString* error)
{
    CString cacheError;
    if (FindMasqueInCache(surveyId, interviewId, interview, &cacheError, true)) {
        if (interview.IsValid() && interview->GetWebIdentity().IsEmpty())
            interview->SetFirstScreen(true);
        return true;
    }
    if (!cacheError.IsEmpty()) {
        if (error)
            *error = cacheError;
        return false;
    }

    CLockedHttpQuestionnairePtr questionnaire;
    int reason = 0;
    bool restarted = false;
    if (!GetQuestionnaireById(surveyId, questionnaire, reason) ||
        !LoadMasque(questionnaire.Get(), interviewId, interviewText, interview, error, &restarted))
        return false;
    if (!restarted && interview.IsValid())
        CheckIfInterviewShouldBeRestarted(interview, &restarted);
    return true;
}

void CHttpMasqueServerVirtual::CheckIfInterviewShouldBeRestarted(const WebInterviewPtr& interview, bool* restarted)
{
    // The end time of an interview that has ended is the time of its end, unless the host begins it anew.
    if (interview->HasEnded() && !(interview->IsCompleted() && ShouldRestartFinishedInterview(*interview)))
        return;
    const COleDateTime now = CTimeTools::GetCurrentTimeUTC();
    const int threshold = GetInactivityForRestartThreshold();
    // There is no end time before the first page is posted.
    const COleDateTime& idleSince =
        interview->GetEndTimeUTC().IsValid() ? interview->GetEndTimeUTC() : interview->GetStartTimeUTC();
    if ((now - idleSince).GetTotalSeconds() < threshold)
        return;
    // The time of a page runs from the end time, and the pause is not to count for more than the threshold.
    interview->SetEndTime(now - COleDateTimeSpan(0, 0, 0, threshold), interview->GetCurrentUTCOffset());
    interview->OnRestartInterview();
    if (restarted)
        *restarted = true;
}

void CHttpMasqueServerVirtual::OnRestartAfterShortInactivity(CHttpInputVirtual& request, CHttpOutputVirtual& response,
                                                             const WebInterviewPtr& interview, bool keepModified)
{
    if (interview->IsCompleted() && interview->GetNbreReponse() > 0 && ShouldRestartFinishedInterview(*interview)) {
        interview->SetCompleted(false);
        interview->ReculerUpToExactly(0);
    }
    if (!keepModified)
        interview->SetModified(false);
    if (Exchange(*this, request, response, interview, OutputFormat::Html).AnswerIfEnded())
        return;
    std::shared_ptr<CEcranVirtual> screen;
    if (!IsPastEndOfInterview(request, response, interview, OutputFormat::Html, screen, true))
        ShowScreen(request, response, interview, screen.get(), {}, false, nullptr);
}

}  // namespace velto
