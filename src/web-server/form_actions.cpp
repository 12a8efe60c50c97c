// The way in for every request, and the actions of forms and links.

#include "foundation/static_tools.h"
#include "foundation/time_tools.h"
#include "interview/entry_error.h"
#include "model/question.h"
#include "platform/encoding.h"
#include "web-server/browser_identity.h"
#include "web-server/exchange.h"
#include "web-server/interview_request.h"

namespace velto {

using QuotaMoment = CQuotaConstants::InterviewQuotaType;

/// One request of a form action. Each public operation is the handler of an action.
class CHttpMasqueServerVirtual::FormRequest : private InterviewRequest {
public:
    FormRequest(CHttpMasqueServerVirtual& server, CHttpInputVirtual& request, CHttpOutputVirtual& response,
                OutputFormat format, bool noPause)
        : InterviewRequest(server, request, response, format),
          m_parameters(request.GetRequestParameters()),
          m_noPause(noPause)
    {}

    void StartSurvey()
    {
        CString name;
        if (!m_server.GetSurveyFromParams(m_parameters, &name, nullptr)) {
            Refuse(ServerError::NoQuestionnaire);
            return;
        }
        m_server.AddURLToParams(m_request);
        WebInterviewPtr interview;
        m_server.CreateNewInterview(m_request, m_response, name, CreationKind::StartSurvey, interview);
    }

    void MultiSession() { m_known = m_server.MultiSessionActionHandler(m_parameters, m_request, m_response); }

    /// False when the action is left to the host after all.
    bool IsKnown() const { return m_known; }

    void DoInterview()
    {
        if (!ReadAddress() || !DecodeIncrement() || !ParseIds())
            return;
        const bool cached = FindInCache();
        if (cached && !CheckIncrement(false))
            return;
        if (!m_interview.IsValid())
            return AnswerNotInCache();
        if (m_interview->IsBlockMultipleSessions() && PauseOtherSession(m_noPause))
            return;
        if (cached && m_interview->ShowCachedScreen(m_response))
            m_server.CheckIfStillNeeded(m_interview);
        else
            m_server.OnRestartAfterShortInactivity(m_request, m_response, m_interview, true);
    }

    void SetIdentity()
    {
        if (!ReadAddress() || !ParseIds() || !OpenOrRefuse(u"CVeltoExtension::ProcessRequest(SetIdentity)"))
            return;
        // An identity page posted again after the end would otherwise replace the identity that was kept.
        if (MakeExchange().AnswerIfEnded())
            return;
        if (m_interview->GetWebIdentity().IsEmpty())
            return m_server.ShowFirstScreen(m_request, m_response, m_interview);

        CLockedHttpQuestionnairePtr questionnaire;
        if (!FindQuestionnaire(questionnaire))
            return;
        m_parameters = UnpackStartParameters(m_parameters);
        StoreClientAddress(m_request, *m_interview.Get());
        StoreBrowserIdentity(m_parameters, *m_interview.Get());
        m_interview->IncrementRevision();
        if (questionnaire->IsOnLine())
            Resume();
        else
            m_server.ShowOfflinePage(m_request, m_response, *questionnaire);
    }

    void CommitScreen()
    {
        if (!ReadAddressOfPage() || !DecodeIncrement() || !ParseIdsAndPosition() ||
            !OpenAt(m_position, kCommitContext) || !CheckIncrement(false))
            return;
        if (IsFromOtherSession() && PauseOtherSession(false))
            return;
        Exchange exchange = MakeExchange();
        if (exchange.AnswerIfEnded())
            return;
        if (m_interview->IsCompletedOrScreenOut())
            return exchange.AnswerAlreadyCompleted();

        m_interview->SetModified(true);
        m_interview->IncrementRevision();
        m_server.ResetTestAndSimulateParameters(m_interview, m_parameters);
        m_server.UpdateInterviewQuota(m_interview, QuotaMoment::EveryPage);
        if (!exchange.ReturnToPostedPage(m_position))
            return;
        m_interview->UnlockSession();
        m_server.NextPage(m_request, m_response, m_interview, m_position, m_parameters, m_format);
    }

    void EvaluateRouting()
    {
        if (ReadAddressOfPage() && ParseIdsAndPosition() && OpenAt(m_position, kCommitContext))
            m_server.DoEvaluateRouting(m_request, m_response, m_interview, m_position);
    }

    void DoLiveRouting()
    {
        if (ReadAddressOfPage() && DecodeIncrement() && ParseIdsAndPosition() &&
            OpenAt(m_position, u"CVeltoExtension::ProcessRequest(DoLiveRouting)") && CheckIncrement(true))
            m_server.DoLiveRouting(m_request, m_response, m_interview, m_position);
    }

    void GetChapters()
    {
        if (!ReadAddressOfPage() || !ParseIdsAndPosition())
            return;
        if (Open(kCommitContext))
            m_server.DoGetChapters(m_request, m_response, m_interview, m_position);
        else
            m_response.RunJavaScript(u";");
    }

    void GoTo()
    {
        if (!ReadAddress() || !ParseIds())
            return;
        const CString& shortcut = m_parameters.Get(u"shortcut");
        if (!ParsePosition() && shortcut.IsEmpty())
            Refuse(ServerError::ParameterMissing);
        else if (OpenOrRefuse(kCommitContext) && !MakeExchange().AnswerIfEnded())
            m_server.DoGoto(m_request, m_response, m_interview, FindGoToTarget(shortcut), shortcut);
    }

private:
    bool ReadAddress()
    {
        return InterviewRequest::ReadAddress(m_parameters.Get(u"Survey"), m_parameters.Get(u"Intvw"));
    }
    bool ReadAddressOfPage()
    {
        return ReadAddress() && (!m_parameters.Get(u"Position").IsEmpty() || Refuse(ServerError::ParameterMissing));
    }
    bool DecodeIncrement() { return InterviewRequest::DecodeIncrement(m_parameters.Get(u"Qor")); }
    bool ParsePosition() { return CStaticTools::EstLong(m_parameters.Get(u"Position"), m_position); }
    bool ParseIdsAndPosition() { return ParseIds() && (ParsePosition() || Refuse(ServerError::IncorrectParameter)); }
    bool OpenOrRefuse(const CString& logContext) { return Open(logContext) || Refuse(ServerError::IncorrectParameter); }
    bool CheckIncrement(bool liveRouting)
    {
        return m_server.CheckMasqueIncrement(m_request, m_response, m_interview, m_increment, liveRouting);
    }
    Exchange MakeExchange() { return Exchange(m_server, m_request, m_response, m_interview, m_format, &m_parameters); }

    bool IsFromOtherSession() const
    {
        const CString& token = m_parameters.Get(u"sessionToken");
        return m_interview->IsBlockMultipleSessions() && !token.IsEmpty() &&
               !m_interview->CheckSessionToken(ToUtf8(token));
    }

    bool PauseOtherSession(bool noPause)
    {
        const CString& allow = m_parameters.Get(u"AllowMultiSession");
        return m_server.MultiSessionHandling(m_interview, m_request, m_response, noPause,
                                             allow.IsEmpty() || allow == u"true");
    }

    bool FindQuestionnaire(CLockedHttpQuestionnairePtr& questionnaire)
    {
        int reason = 0;
        if (m_server.GetQuestionnaireById(m_surveyId, questionnaire, reason))
            return true;
        m_server.LogError(u"CHttpMasqueServerVirtual::ExecuteAction",
                          u"Could not get questionnaire for RDQ survey %ld (%ld).", {m_surveyId, reason});
        return Refuse(ServerError::NoQuestionnaire);
    }

    /// Goes on with an interview whose respondent has come back.
    void Resume()
    {
        Exchange exchange = MakeExchange();
        if (m_interview->IsCompletedOrScreenOut())
            return exchange.AnswerAlreadyCompleted();

        m_interview->SetModified(true);
        if (m_parameters.Get(u"FromStart") == u"1")
            m_interview->ReculerUpToExactly(0);
        else if (const CString& question = m_parameters.Get(u"FromQuestion"); !question.IsEmpty())
            m_interview->MoveAsRespondentTo(question);
        if (exchange.RefuseIfBlocked())
            return;

        m_server.UpdateInterviewQuota(m_interview, QuotaMoment::AtIdentityPage);
        if (!exchange.VerifyQuota(m_interview->GetReponseActive()))
            return;
        m_interview->OnRestartInterview();
        std::shared_ptr<CEcranVirtual> screen;
        if (m_server.IsPastEndOfInterview(m_request, m_response, m_interview, m_format, screen, true))
            return;
        m_interview->SetEndTime(CTimeTools::GetCurrentTimeUTC(), m_interview->GetCurrentUTCOffset());
        if (exchange.Save(u"CHttpMasqueServerVirtual::ExecuteAction(SetIdentity 2)"))
            m_server.ShowScreen(m_request, m_response, m_interview, screen.get(), {}, true, nullptr);
    }

    /// The position counts only while it still holds the question that the link was made for.
    int FindGoToTarget(const CString& shortcut) const
    {
        if (const CQuestion* question = m_interview->GetQuestionParNroReponse(m_position);
            question && question->GetShortcut() == shortcut)
            return m_position;

        const CQuestionnaire& questionnaire = *m_interview->GetQuestionnaire();
        const int current = m_interview->GetReponseActive();
        int index = -1;
        if (!questionnaire.FindQuestionByShortcut(shortcut, index, false))
            return current;
        const int related = m_interview->FindRelatedEntry(current, questionnaire.GetQuestion(index), false);
        return related == -1 ? current : related;
    }

    /// A copy, which the host's hooks cannot change under the handler.
    CIsapiParameter m_parameters;
    const bool m_noPause;
    int32_t m_position = -1;
    bool m_known = true;
};

bool CHttpMasqueServerVirtual::ExecuteAction(CHttpInputVirtual& request, CString& action, CHttpOutputVirtual& response,
                                             bool noPause)
{
    static constexpr struct {
        std::u16string_view name;
        void (FormRequest::*handle)();
        OutputFormat format;
    } kActions[] = {
        {u"StartSurvey", &FormRequest::StartSurvey, OutputFormat::Html},
        {u"MultiSession", &FormRequest::MultiSession, OutputFormat::Html},
        {u"DoInterview", &FormRequest::DoInterview, OutputFormat::Html},
        {u"SetIdentity", &FormRequest::SetIdentity, OutputFormat::Html},
        {u"CommitScreen", &FormRequest::CommitScreen, OutputFormat::Html},
        {u"EvaluateRouting", &FormRequest::EvaluateRouting, OutputFormat::JavaScript},
        {u"DoLiveRouting", &FormRequest::DoLiveRouting, OutputFormat::Json},
        {u"getChapters", &FormRequest::GetChapters, OutputFormat::JavaScript},
        {u"GoTo", &FormRequest::GoTo, OutputFormat::Html},
    };

    CIsapiParameter& parameters = request.GetRequestParameters();
    if (EqualsNoCase(action, u"CommitScreen") && !parameters.Get(u"veltoidentity").IsEmpty()) {
        action = u"SetIdentity";
        parameters.GetMap()[u"Action"] = action;
    }
    if (action.IsEmpty() || request.GetRequestHeader(u"Accept") == u"application/json")
        return ExecuteJsonAction(request, response);

    for (const auto& known : kActions) {
        if (EqualsNoCase(action, known.name)) {
            FormRequest handler(*this, request, response, known.format, noPause);
            (handler.*known.handle)();
            return handler.IsKnown();
        }
    }
    return false;
}

}  // namespace velto
