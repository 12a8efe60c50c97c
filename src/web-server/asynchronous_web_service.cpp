// Web-service calls that the page does not wait for.

#include "foundation/http_client.h"
#include "platform/encoding.h"
#include "routing/filtre.h"
#include "web-server/http_masque_server_virtual.h"

namespace velto {

/// It points to nothing, because the interview may be saved and dropped before the answer arrives.
struct CHttpMasqueSaisie::AsynchronousCall {
    int32_t interviewNumber;
    int32_t routingId;
    int position;
    CString method;
    CString url;
    CString body;
    Headers headers;
    CString surveyName;
};

std::shared_mutex CHttpMasqueSaisie::m_serverLock;
CHttpMasqueServerVirtual* CHttpMasqueSaisie::m_pServer = nullptr;

void CHttpMasqueSaisie::SetServer(CHttpMasqueServerVirtual* server)
{
    const std::unique_lock lock(m_serverLock);
    m_pServer = server;
}

void CHttpMasqueSaisie::RunAsynchronousWebService(const CFiltre& routing, int position, const CString& url,
                                                  const CString& body, const Headers& headers,
                                                  const CString& surveyName)
{
    auto call = std::make_unique<AsynchronousCall>(AsynchronousCall{
        GetSeed(), routing.GetCodeFiltre(), position, routing.GetWsMethod(), url, body, headers, surveyName});
    std::thread(threadRunAsynchronousWebService, std::move(call)).detach();
}

void CHttpMasqueSaisie::threadRunAsynchronousWebService(std::unique_ptr<AsynchronousCall> call)
{
    // An exception that left this thread would end the process.
    CString failure;
    try {
        CHTTPClient client;
        client.SetHTTPStringResponseCallback(QueryAsynchronousWebServiceCallBack, call.get());
        client.Query(call->method, call->url, call->headers, call->body);
        return;
    } catch (const std::exception& error) {
        failure = FromUtf8(error.what());
    } catch (...) {
        failure = u"Unknown error";
    }

    const std::shared_lock lock(m_serverLock);
    if (m_pServer)
        m_pServer->LogError(u"CHttpMasqueSaisie::threadRunAsynchronousWebService",
                            u"Web service answer dropped for interview %ld. Error: %s",
                            {call->interviewNumber, failure});
}

void CHttpMasqueSaisie::QueryAsynchronousWebServiceCallBack(int status, const Headers& headers, const CString& body,
                                                            void* call)
{
    const AsynchronousCall& sent = *static_cast<const AsynchronousCall*>(call);
    const std::shared_lock lock(m_serverLock);
    CLockedHttpQuestionnairePtr questionnaire;
    int reason = 0;
    if (!m_pServer || !m_pServer->GetQuestionnaireByName(sent.surveyName, questionnaire, reason, false))
        return;
    CLockedMasqueVirtualPtr interview;
    if (!m_pServer->LoadMasque(questionnaire.Get(), sent.interviewNumber, {}, interview, nullptr, nullptr) ||
        !interview.IsValid())
        return;
    // What an interview stored up to its end stays as it was: an answer that comes later changes nothing in it.
    if (interview->HasEnded()) {
        m_pServer->LogError(u"CHttpMasqueSaisie::QueryAsynchronousWebServiceCallBack",
                            u"Web service answer dropped for interview %ld, which has ended", {sent.interviewNumber});
        return;
    }
    interview->ApplyWebServiceAnswer(sent, status, headers, body);
}

void CHttpMasqueSaisie::ApplyWebServiceAnswer(const AsynchronousCall& call, int status, const Headers& headers,
                                              const CString& body)
{
    LogResultToWebServiceCall(call.surveyName, call.interviewNumber, status, body);
    int routing = -1;
    if (!GetQuestionnaire()->FindRoutingById(call.routingId, routing))
        return;
    const CallTexts output = MakeWebServiceOutput(status, headers, body);
    AddWebService(call.method, call.url, call.body, call.headers, output);
    RunWebServiceResult(GetQuestionnaire()->GetFiltre(routing), call.position, nullptr, nullptr, output);
}

}  // namespace velto
