#pragma once

#include <cstdint>

#include "web-server/http_masque_server_virtual.h"

namespace velto {

/// The checks with which every request for an existing interview begins. Each that fails answers with an error in the
/// request's format, except for Open. The interview stays locked for as long as this object lives.
class CHttpMasqueServerVirtual::InterviewRequest {
public:
    InterviewRequest(CHttpMasqueServerVirtual& server, CHttpInputVirtual& request, CHttpOutputVirtual& response,
                     OutputFormat format)
        : m_server(server), m_request(request), m_response(response), m_format(format)
    {}

    /// Answers with the error, and is always false.
    bool Refuse(ServerError::Code code);
    /// Takes the texts that name the interview; neither may be empty.
    bool ReadAddress(const CString& surveyText, const CString& interviewText);
    bool DecodeIncrement(const CString& qor);
    bool ParseIds();
    /// A failure is logged, and left to the caller to answer.
    bool Open(const CString& logContext);
    /// The same, but a failure is answered, as is a position that names no entry.
    bool OpenAt(int32_t position, const CString& logContext);
    /// Looks in the cache alone. The host may fill the holder although it answers false.
    bool FindInCache();
    void AnswerNotInCache();

    CLockedMasqueVirtualPtr& Interview() { return m_interview; }

protected:
    /// Hosts' logs know most actions that open an interview by this one's name.
    static constexpr const char16_t* kCommitContext = u"CVeltoExtension::ProcessRequest(CommitScreen)";

    CHttpMasqueServerVirtual& m_server;
    CHttpInputVirtual& m_request;
    CHttpOutputVirtual& m_response;
    const OutputFormat m_format;
    CString m_surveyText;
    CString m_interviewText;
    CString m_increment;
    int32_t m_surveyId = 0;
    int32_t m_interviewId = 0;
    CLockedMasqueVirtualPtr m_interview;
};

}  // namespace velto
