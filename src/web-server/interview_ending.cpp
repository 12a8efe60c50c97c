// The ways in which an interview stops: completed, out of screens, or over its quota.

#include "foundation/time_tools.h"
#include "interview/entry_error.h"
#include "web-pages/internet_options.h"
#include "web-server/exchange.h"

namespace velto {
namespace {

// Runs the routings timed After, with the number of responses as the position. Both callers set
// the end time and settle the main code first, so a routing that reads them finds the final
// values.
void RunEndRoutings(CMasqueSaisie& interview)
{
    interview.IntegrerFiltre(interview.GetNbreReponse(), true, RoutingTiming::After, false, nullptr, nullptr);
}

/// For a survey that has no out-of-quota page of its own.
CString BuildQuotaPage(const CHttpMasqueSaisie& interview, int position, const CString& message)
{
    const CInternetOptions& options = interview.GetQuestionnaire()->GetInternetOptions();
    const auto translated = [&](const CString& text) { return interview.TranslateExitPage(text, position); };

    CString page = u"<html><head><title>Pallax for Velto</title>\r\n";
    // A charset of -1 means that none is set, and the page then declares none.
    if (interview.GetCharset() != -1)
        page.AppendFormat(u"<meta http-equiv=\"Content-Type\" content=\"text/html;charset=%s\">\r\n",
                          CInternetOptions::GetCharsetString(interview.GetCharset()));
    // The body tag below calls LoadFormVelto on load, so the page defines it as an empty function;
    // without it that call would fail in the browser.
    page += u"<script language=\"JavaScript1.1\" type=\"text/javascript\">function LoadFormVelto(){}</script>\r\n"
            u"</head>\r\n";
    // The author's attributes are translated in the tag, where an answer in them is escaped as an attribute.
    page += translated(Formatted(u"<body %s onLoad=\"LoadFormVelto();\">\r\n", options.GetBodyTag()));
    page += translated(options.GetHeader());
    // The three error pieces and the message go in untranslated, unlike the body tag, the header
    // and the footer.
    page += options.GetBeforeError();
    page += options.GetBetweenError().IsEmpty() ? CString(u"<p>") : options.GetBetweenError();
    page += options.GetAfterError();
    page += message;
    page += translated(options.GetFooter());
    return page + u"</body></html>";
}

}  // namespace

// True lets the interview go on. False means that it was stopped and the request answered, so the
// caller must send nothing more.
bool CHttpMasqueServerVirtual::VerifyQuota(CHttpInputVirtual& request, CHttpOutputVirtual& response,
                                           const WebInterviewPtr& interview, int position, OutputFormat format)
{
    PrepareQuotaCheck(interview);
    CString quotaText;
    if (CheckQuota(interview, quotaText)) {
        // An interview that was over quota before and now passes goes back to in progress; any
        // other code is kept.
        if (interview->GetMainInterviewCode() == kQuotaFullCode)
            interview->SetMainInterviewCode(kInProgressCode);
        return true;
    }

    interview->SetEndTime(CTimeTools::GetCurrentTimeLocal());
    // The code is set before the routings run and the exit page is translated, since either may
    // depend on it.
    interview->SetMainInterviewCode(kQuotaFullCode);
    RunEndRoutings(*interview);
    AnswerQuotaStop(request, response, interview, position, format, quotaText);
    return false;
}

void CHttpMasqueServerVirtual::AnswerQuotaStop(CHttpInputVirtual& request, CHttpOutputVirtual& response,
                                               const WebInterviewPtr& interview, int position, OutputFormat format,
                                               const CString& quotaText)
{
    const CString page =
        interview->TranslateExitPage(interview->GetQuestionnaire()->GetInternetOptions().GetOutOfQuotaPage(), position);
    // The test is on the translated text, so a survey page that comes out empty also falls back to
    // the built-in message.
    if (!page.IsEmpty()) {
        Exchange(*this, request, response, interview, format).AnswerExitPage(page);
    } else {
        CString message;
        interview->WriteMessage(MessageCode::QuotaClosed, message, quotaText);
        if (format == OutputFormat::Html)
            response.ShowHTMLPage(BuildQuotaPage(*interview, position, message));
        else
            ShowJsonFinalPage(response, interview, message);
    }
    // The interview is released after either kind of answer.
    interview->SetInUse(false);
}

// True means that the caller has nothing left to show, even when the save failed. False means that
// an active screen was found, and the caller goes on with `screen`.
bool CHttpMasqueServerVirtual::IsPastEndOfInterview(CHttpInputVirtual& request, CHttpOutputVirtual& response,
                                                    const WebInterviewPtr& interview, OutputFormat format,
                                                    std::shared_ptr<CEcranVirtual>& screen, bool forDisplay)
{
    if (interview->GetActiveScreen(screen, nullptr, nullptr, forDisplay, true))
        return false;

    Exchange exchange(*this, request, response, interview, format);
    const CString page = interview->GenerateFinalPage();
    // The final page tells the respondent that the answers are kept, so it shows only once they are.
    if (interview->IsInUse()) {
        // An interview that is no longer in use skips this block and just gets its page again. The
        // flag is cleared before the save, so the interview is saved as released.
        interview->SetInUse(false);
        if (!exchange.Save(u"CHttpMasqueServerVirtual::IsPastEndOfInterview"))
            return true;
    }
    exchange.AnswerExitPage(page);
    return true;
}

void CHttpMasqueServerVirtual::OnCompletedInterview(CHttpInputVirtual& /*request*/, CHttpOutputVirtual& response,
                                                    const WebInterviewPtr& interview, bool& done, OutputFormat format)
{
    done = true;
    interview->SetEndTime(CTimeTools::GetCurrentTimeUTC(), interview->GetCurrentUTCOffset());
    // Without a forced state, or when marked as complete, the interview gets both the completed
    // flag and the completed code. A forced incomplete one gets the flag but keeps its code, and
    // any other forced state changes neither.
    if (interview->GetCompletionState() == ForcedCompletionState::None || interview->IsMarkedAsComplete()) {
        interview->SetCompleted(true);
        interview->SetMainInterviewCode(kCompletedCode);
    } else if (interview->IsForcedIncomplete()) {
        interview->SetCompleted(true);
    }
    interview->EvaluateClicksAndKeyStroke();
    CheckSpeederAndStraightliner(interview);
    RunEndRoutings(*interview);

    // Generated after the routings, so that the page can show what they changed.
    const CString page = interview->GenerateFinalPage();
    // For HTML the page is only stored as the cached screen, and nothing is sent here; JSON is
    // answered at once.
    if (format == OutputFormat::Html)
        interview->SetCachedScreen(page, {});
    else
        ShowJsonFinalPage(response, interview, page);
    OnInterviewTerminated();
    interview->SetInUse(false);
}

}  // namespace velto
