#include "web-server/exchange.h"

#include "interview/entry_error.h"
#include "web-pages/internet_options.h"

namespace velto {

CHttpMasqueServerVirtual::Exchange::Exchange(CHttpMasqueServerVirtual& server, CHttpInputVirtual& request,
                                             CHttpOutputVirtual& response, const WebInterviewPtr& interview,
                                             OutputFormat format, const CIsapiParameter* parameters)
    : m_server(server),
      m_request(request),
      m_response(response),
      m_interview(interview),
      m_format(format),
      m_parameters(parameters ? *parameters : request.GetRequestParameters())
{}

void CHttpMasqueServerVirtual::Exchange::AnswerError(int code)
{
    if (m_format == OutputFormat::Html)
        m_server.ShowInterviewErrorPage(m_request, m_response, m_interview->GetHttpQuestionnaire(), code, m_interview,
                                        m_parameters.Get(u"ErrorPage"));
    else
        m_response.ShowGeneralError(m_format, static_cast<uint32_t>(code));
}

bool CHttpMasqueServerVirtual::Exchange::Save(const CString& context)
{
    if (m_server.SaveMasque(m_interview, false))
        return true;
    m_server.LogError(context, u"Cannot Save Interview %ld. Error: %s",
                      {m_interview->GetSeed(), m_interview->GetLastError()});
    AnswerError(ServerError::SaveFailed);
    return false;
}

std::shared_ptr<CEcranVirtual> CHttpMasqueServerVirtual::Exchange::FindScreen(CMasqueAjaxImpact* impact,
                                                                              const EntryErrorList* errors)
{
    std::shared_ptr<CEcranVirtual> screen;
    return m_interview->GetActiveScreen(screen, impact, errors, true, true) ? screen : nullptr;
}

void CHttpMasqueServerVirtual::Exchange::AnswerScreen(CEcranVirtual* screen, const EntryErrorList& errors,
                                                      HeartBeatKind heartBeat)
{
    if (m_format == OutputFormat::Html)
        m_server.ShowScreen(m_request, m_response, m_interview, screen, errors, true, nullptr);
    else
        m_server.ShowScreenInJson(m_request, m_response, m_interview, screen, errors);
    m_server.SendInterviewHeartBeat(*m_interview, heartBeat, &m_response);
}

void CHttpMasqueServerVirtual::Exchange::AnswerExitPage(const CString& page)
{
    if (m_format == OutputFormat::Html)
        m_server.PrepareMasqueCache(m_request, m_response, m_interview, page);
    else
        m_server.ShowJsonFinalPage(m_response, m_interview, page);
}

void CHttpMasqueServerVirtual::Exchange::AnswerAlreadyCompleted()
{
    AnswerExitPage(m_interview->GenerateAlreadyCompletedPage());
    m_interview->SetInUse(false);
}

bool CHttpMasqueServerVirtual::Exchange::AnswerIfEnded()
{
    if (m_interview->IsStoppedByQuota()) {
        // The quota is asked only for the text of its message; whatever it answers now, the stop stands.
        CString quotaText;
        if (m_interview->GetQuestionnaire()->GetInternetOptions().GetOutOfQuotaPage().IsEmpty()) {
            m_server.PrepareQuotaCheck(m_interview);
            m_server.CheckQuota(m_interview, quotaText);
        }
        m_server.AnswerQuotaStop(m_request, m_response, m_interview, m_interview->GetReponseActive(), m_format,
                                 quotaText);
        return true;
    }
    if (!m_interview->IsCompleted())
        return false;
    AnswerExitPage(m_interview->GenerateEndedPage());
    m_interview->SetInUse(false);
    return true;
}

bool CHttpMasqueServerVirtual::Exchange::RefuseIfBlocked()
{
    if (!m_interview->IsAllowBlocked() || !m_interview->IsBlocked())
        return false;
    AnswerAlreadyCompleted();
    return true;
}

bool CHttpMasqueServerVirtual::Exchange::VerifyQuota(int position)
{
    return m_server.VerifyQuota(m_request, m_response, m_interview, position, m_format);
}

bool CHttpMasqueServerVirtual::Exchange::ReturnToPostedPage(int position)
{
    const int active = m_interview->GetReponseActive();
    if (active == position)
        return true;
    if (active < position) {
        // A form of a page that the interview has been taken back from, as by a link in another window, or that it
        // has never reached: it is not the page that the interview shows, and reading it as that page would move
        // the interview on past questions that nobody answered. The browser gets the page that the interview shows.
        if (const std::shared_ptr<CEcranVirtual> screen = FindScreen()) {
            if (Save(u"CHttpMasqueServerVirtual::CommitScreen"))
                AnswerScreen(screen.get(), {}, HeartBeatKind::Forward);
        } else {
            AnswerError(ServerError::NoScreen);
        }
        return false;
    }
    if (!VerifyQuota(position))
        return false;
    m_interview->ReculerUpTo(position);
    return true;
}

}  // namespace velto
