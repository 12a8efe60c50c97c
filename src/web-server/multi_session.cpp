// Keeping a second browser out of an interview that another one has open.

#include "web-server/exchange.h"
#include "web-server/interview_request.h"

namespace velto {

// Returns true only after it has answered with the redirect to the pause page; on false the
// response is untouched.
bool CHttpMasqueServerVirtual::MultiSessionHandling(CLockedMasqueVirtualPtr& interview, CHttpInputVirtual& request,
                                                    CHttpOutputVirtual& response, bool noPause, bool allowPause)
{
    // The first request to arrive takes the session lock and goes on as usual.
    if (!interview->IsSessionLocked()) {
        interview->LockSession();
        return false;
    }
    // The session is already locked here, and the request goes on without changing that.
    if (noPause || !allowPause)
        return false;
    RedirectToPausePage(interview, request, response);
    return true;
}

void CHttpMasqueServerVirtual::RedirectToPausePage(CLockedMasqueVirtualPtr& interview, CHttpInputVirtual& request,
                                                   CHttpOutputVirtual& response)
{
    CString query = interview->GetDoInterviewQuery(request, response);
    // The pause address is the interview's own query under another action name, so its other
    // parameters are carried over.
    query.Replace(u"DoInterview", u"MultiSession");
    response.Redirect(ExtensionUrl(GetBaseURL(request), query));
}

bool CHttpMasqueServerVirtual::MultiSessionActionHandler(const CIsapiParameter& parameters, CHttpInputVirtual& request,
                                                         CHttpOutputVirtual& response)
{
    InterviewRequest checks(*this, request, response, OutputFormat::Html);
    if (checks.ReadAddress(parameters.Get(u"Survey"), parameters.Get(u"Intvw")) &&
        checks.DecodeIncrement(parameters.Get(u"Qor")) && checks.ParseIds()) {
        // The pause page needs no more than an interview, so one that is in the holder is enough
        // even when FindInCache returns false.
        if (checks.FindInCache() || checks.Interview().IsValid())
            ShowMultiSessionPausePage(checks.Interview(), response);
        else
            checks.AnswerNotInCache();
    }
    // True is returned whatever the checks gave, also when the address could not be read.
    return true;
}

void CHttpMasqueServerVirtual::ShowMultiSessionPausePage(CLockedMasqueVirtualPtr& interview,
                                                         CHttpOutputVirtual& response) const
{
    response.ShowHTMLPage(interview->GeneratePausePage());
}

}  // namespace velto
