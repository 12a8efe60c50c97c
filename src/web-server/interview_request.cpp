/*
 * Carries out the opening checks of a request one by one, each returning false when the request
 * cannot go on. ReadAddress keeps the texts, ParseIds turns them into ids, and only then can Open,
 * OpenAt or FindInCache look for the interview. DecodeIncrement must run before AnswerNotInCache
 * if the host is to get the increment.
 */
#include "web-server/interview_request.h"

#include <stdexcept>

#include "platform/numbers.h"
#include "web-server/exchange.h"

namespace velto {

bool CHttpMasqueServerVirtual::InterviewRequest::Refuse(ServerError::Code code)
{
    m_response.ShowGeneralError(m_format, code);
    return false;
}

bool CHttpMasqueServerVirtual::InterviewRequest::ReadAddress(const CString& surveyText, const CString& interviewText)
{
    m_surveyText = surveyText;
    m_interviewText = interviewText;
    return (!surveyText.IsEmpty() && !interviewText.IsEmpty()) || Refuse(ServerError::ParameterMissing);
}

bool CHttpMasqueServerVirtual::InterviewRequest::DecodeIncrement(const CString& qor)
{
    try {
        // A bad value that throws a std::logic_error, such as std::invalid_argument or
        // std::out_of_range, is refused; other exceptions pass to the caller.
        m_increment = IntegerText(m_server.m_qorCrypto.Decrypt(qor));
        return true;
    } catch (const std::logic_error&) {
        return Refuse(ServerError::IncorrectParameter);
    }
}

bool CHttpMasqueServerVirtual::InterviewRequest::ParseIds()
{
    return (m_server.ParseSurveyId(m_surveyText, &m_surveyId) &&
            m_server.ParseInterviewId(m_interviewText, &m_interviewId)) ||
           Refuse(ServerError::ExpectedInput);
}

bool CHttpMasqueServerVirtual::InterviewRequest::Open(const CString& logContext)
{
    bool unused = false;
    CString error;
    // OpenMasque can succeed with an empty holder, so the holder is tested before it is used.
    if (m_server.OpenMasque(m_surveyId, m_interviewId, m_interviewText, m_interview, unused, &error) &&
        m_interview.IsValid() && m_interview->IsCreated())
        return true;
    m_server.LogError(logContext, u"Error while looking for interview %ld: %s", {m_interviewId, error});
    return false;
}

bool CHttpMasqueServerVirtual::InterviewRequest::OpenAt(int32_t position, const CString& logContext)
{
    // IsEntry dereferences the interview, so it must stay behind a successful Open.
    return (Open(logContext) && IsEntry(*m_interview.Get(), position)) || Refuse(ServerError::IncorrectParameter);
}

bool CHttpMasqueServerVirtual::InterviewRequest::FindInCache()
{
    CString error;
    return m_server.FindMasqueInCache(m_surveyId, m_interviewId, m_interview, &error, false) && m_interview.IsValid();
}

void CHttpMasqueServerVirtual::InterviewRequest::AnswerNotInCache()
{
    m_server.OnInterviewNotInCache(m_request, m_response, m_surveyId, m_interviewId, m_increment);
}

}  // namespace velto
