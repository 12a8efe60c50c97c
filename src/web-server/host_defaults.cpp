// What the hooks do that a host does not replace.

#include "web-server/browser_identity.h"
#include "web-server/http_masque_server_virtual.h"

namespace velto {

bool CHttpMasqueServerVirtual::OpenQuestionnaireUsingDatabase(const CString&, CLockedHttpQuestionnairePtr&, int&, bool)
{
    return false;
}

bool CHttpMasqueServerVirtual::IsRestartUsingCookie(CHttpInputVirtual&, CHttpOutputVirtual&, const CString&,
                                                    const CHttpQuestionnaireVirtual&)
{
    return false;
}

bool CHttpMasqueServerVirtual::SetMasqueFields(CHttpInputVirtual& request, CHttpOutputVirtual&,
                                               const CHttpQuestionnaireVirtual&, const WebInterviewPtr& interview,
                                               CreationKind kind)
{
    interview->SetMainInterviewCode(kInProgressCode);
    if (kind == CreationKind::ExternalPanel) {
        const CIsapiParameter& parameters = request.GetRequestParameters();
        interview->SetBrokerId(parameters.Get(u"Broker"), parameters.Get(u"BrokerPanelId"));
    }
    StoreClientAddress(request, *interview);
    if (const CString userAgent = request.GetRequestHeader(u"USER-AGENT"); !userAgent.IsEmpty())
        interview->SetBrowser(FindBrowserName(userAgent));
    interview->SetMode(InterviewMode::Web);
    return true;
}

bool CHttpMasqueServerVirtual::RequestPanelData(CHttpInputVirtual&, CHttpOutputVirtual&,
                                                const CHttpQuestionnaireVirtual&, const WebInterviewPtr&)
{
    return true;
}

bool CHttpMasqueServerVirtual::CheckMasqueIncrement(CHttpInputVirtual&, CHttpOutputVirtual&, CLockedMasqueVirtualPtr&,
                                                    const CString&, bool)
{
    return true;
}

}  // namespace velto
