// The actions of clients that exchange JSON. They carry no increment and no session token.

#include "foundation/data_object.h"
#include "foundation/json_parser.h"
#include "foundation/static_tools.h"
#include "web-server/exchange.h"
#include "web-server/interview_request.h"

namespace velto {

/// One request of a JSON action. Each public operation is the handler of an action.
class CHttpMasqueServerVirtual::JsonRequest : private InterviewRequest {
public:
    /// The body must be an object.
    JsonRequest(CHttpMasqueServerVirtual& server, CHttpInputVirtual& request, CHttpOutputVirtual& response,
                const CDataObject& body)
        : InterviewRequest(server, request, response, OutputFormat::Json), m_body(body)
    {}

    // The survey is checked first because Start reads it without a test of its own.
    void StartSurvey()
    {
        if (RequireSurvey())
            Start(CreationKind::StartSurvey);
    }

    void DoExternalPanel()
    {
        if (!RequireSurvey())
            return;
        const CIsapiParameter& parameters = m_request.GetRequestParameters();
        // These two come from the parameters of the request, not from the JSON body, and an empty
        // value counts as missing.
        if (parameters.Get(u"Broker").IsEmpty() || parameters.Get(u"BrokerPanelId").IsEmpty())
            Refuse(ServerError::ParameterMissing);
        else
            Start(CreationKind::ExternalPanel);
    }

    void NextPage() { CommitPage(false); }
    void PreviousPage() { CommitPage(true); }

private:
    // Marks a missing position, so a client that sends the number -1 is answered as if it had sent
    // none.
    static constexpr int32_t kNoPosition = -1;

    /// Null for one that is absent.
    const CDataObject& Member(const CString& name) const
    {
        // Static because Member returns a reference, which must stay valid after the call.
        static const CDataObject kAbsent;
        return m_body.HasKey(name) ? m_body.FindKey(name)->second : kAbsent;
    }

    bool RequireSurvey() { return m_body.HasKey(u"survey") || Refuse(ServerError::NoQuestionnaire); }

    void Start(CreationKind kind)
    {
        WebInterviewPtr interview;
        m_server.CreateNewInterviewInJson(m_request, m_response, Member(u"survey").GetString(), kind, interview,
                                          m_body);
    }

    bool ReadAddressOfPage(int32_t& position)
    {
        if (!m_body.HasKey(u"survey"))
            return Refuse(ServerError::ParameterMissing);
        const CDataObject& value = Member(u"position");
        // The position may be a number or a string of digits. A string such as "12" is converted
        // by the next test, and one such as "abc" is refused as incorrect. An absent position
        // keeps the default and is refused below as missing.
        position = value.GetInt(kNoPosition);
        if (value.GetDataType() == CDataObject::Type::String && !CStaticTools::EstLong(value.GetString(), position))
            return Refuse(ServerError::IncorrectParameter);
        if (position == kNoPosition)
            return Refuse(ServerError::ParameterMissing);
        return ReadAddress(Member(u"survey").GetString(), Member(u"interview").GetString());
    }

    void CommitPage(bool previous)
    {
        int32_t position = kNoPosition;
        // The order matters: each step runs only if the one before it succeeded, and the interview
        // is opened last, once its address and position have been read. Nothing is answered here
        // on failure, so the steps must have done it.
        if (!ReadAddressOfPage(position) || !ParseIds() || !OpenAt(position, kCommitContext))
            return;
        Exchange exchange(m_server, m_request, m_response, m_interview, m_format);
        if (exchange.AnswerIfEnded())
            return;
        // Runs before the completion test, which therefore sees the interview as the quota update
        // leaves it.
        m_server.UpdateInterviewQuota(m_interview, CQuotaConstants::InterviewQuotaType::EveryPage);
        if (m_interview->IsCompletedOrScreenOut())
            return exchange.AnswerAlreadyCompleted();
        if (!exchange.ReturnToPostedPage(position))
            return;

        CIsapiParameter fields;
        GetParamsFromBodyInJson(fields, m_body, m_interview->GetLanguageId());
        // Written straight into the map, so it replaces a "Previous" field from the body. Storing
        // it under a free name would give Previous_1 instead.
        if (previous)
            fields.GetMap()[u"Previous"] = u"1";
        m_server.NextPage(m_request, m_response, m_interview, position, fields, m_format);
    }

    // Only a reference, so the body must outlive the request object.
    const CDataObject& m_body;
};

// True means that the action was recognised or the body could not be parsed, and the request has
// been dealt with. False means that no handler ran and nothing was written to the response.
bool CHttpMasqueServerVirtual::ExecuteJsonAction(CHttpInputVirtual& request, CHttpOutputVirtual& response)
{
    // A new action needs a row here and a public handler without arguments in JsonRequest. Names
    // are matched without regard to case.
    static constexpr struct {
        std::u16string_view name;
        void (JsonRequest::*handle)();
    } kActions[] = {
        {u"StartSurvey", &JsonRequest::StartSurvey},
        {u"DoExternalPanel", &JsonRequest::DoExternalPanel},
        {u"NextPage", &JsonRequest::NextPage},
        {u"PreviousPage", &JsonRequest::PreviousPage},
    };

    CDataObject body;
    if (!CJSONParser().Parse(request.GetBody(), body)) {
        response.ShowGeneralErrorInJson(ServerError::IncorrectParameter, {});
        return true;
    }
    if (!body.HasKey(u"action"))
        return false;

    for (const auto& known : kActions) {
        if (EqualsNoCase(body[u"action"].GetString(), known.name)) {
            JsonRequest handler(*this, request, response, body);
            (handler.*known.handle)();
            return true;
        }
    }
    return false;
}

}  // namespace velto
