#pragma once

#include <memory>

#include "web-server/http_masque_server_virtual.h"

namespace velto {

/// The server's work on one request for an interview that is locked: the steps that several actions share, and the
/// answers that differ only by the request's format. It borrows all that it is given.
class CHttpMasqueServerVirtual::Exchange {
public:
    /// The parameters name the "ErrorPage". By default they are the request's.
    Exchange(CHttpMasqueServerVirtual& server, CHttpInputVirtual& request, CHttpOutputVirtual& response,
             const WebInterviewPtr& interview, OutputFormat format, const CIsapiParameter* parameters = nullptr);

    void AnswerError(int code);
    /// A failure is logged and answered.
    bool Save(const CString& context);

    /// The current screen, prepared for display; null when the interview has none left.
    std::shared_ptr<CEcranVirtual> FindScreen(CMasqueAjaxImpact* impact = nullptr,
                                              const EntryErrorList* errors = nullptr);
    void AnswerScreen(CEcranVirtual* screen, const EntryErrorList& errors, HeartBeatKind heartBeat);
    /// A page that takes the place of a screen.
    void AnswerExitPage(const CString& page);
    void AnswerAlreadyCompleted();
    /// True when the interview has ended, and the request was answered with the page of its end, which leaves the
    /// interview as it is.
    bool AnswerIfEnded();
    /// True when the interview is blocked, and was answered as completed.
    bool RefuseIfBlocked();

    /// False when a quota stopped the interview, and the request was answered.
    bool VerifyQuota(int position);
    /// Goes back when the page posted lies before the current one. False as for VerifyQuota, and when the page posted
    /// lies past the current one, which has then been answered with the current page.
    bool ReturnToPostedPage(int position);

protected:
    CHttpMasqueServerVirtual& m_server;
    CHttpInputVirtual& m_request;
    CHttpOutputVirtual& m_response;
    const WebInterviewPtr& m_interview;
    const OutputFormat m_format;
    const CIsapiParameter& m_parameters;
};

/// Whether a position names an entry of the interview.
inline bool IsEntry(const CMasqueSaisie& interview, int position)
{
    return position >= 0 && position < interview.GetNbreReponse();
}

/// The address of a request with that query.
inline CString ExtensionUrl(const CString& baseUrl, const CString& query)
{
    return baseUrl + kExtensionPath + u'?' + query;
}

}  // namespace velto
