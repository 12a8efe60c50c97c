// Making a new interview, and showing its first screen.

#include "foundation/property_list.h"
#include "foundation/time_tools.h"
#include "interview/entry_error.h"
#include "model/language.h"
#include "web-pages/internet_options.h"
#include "web-server/browser_identity.h"
#include "web-server/exchange.h"

namespace velto {
namespace {

constexpr const char16_t* kCreateContext = u"CHttpMasqueServerVirtual::CreateNewInterview";
/// The lines by which hosts' logs tell the two ways of starting apart.
constexpr int32_t kFormLockLine = 1167;
constexpr int32_t kJsonLockLine = 2627;

/// The last language whose abbreviation begins with the prefix, else the default one.
int32_t FindLanguage(const CQuestionnaire& questionnaire, const CString& prefix)
{
    for (int index = questionnaire.GetLanguageCount() - 1; index >= 0 && !prefix.IsEmpty(); --index) {
        const CLanguage& language = questionnaire.GetLanguage(index);
        if (language.GetAbbreviation().StartsWith(prefix))
            return static_cast<int32_t>(language.GetId());
    }
    return questionnaire.GetDefaultLanguageId();
}

void PrepareFirstScreen(CHttpMasqueServerVirtual& server, const WebInterviewPtr& interview)
{
    server.UpdateInterviewQuota(interview, CQuotaConstants::InterviewQuotaType::AtStart);
    interview->EvaluateScreenGroup(0, nullptr);
    server.LogStartMessage(interview);
}

}  // namespace

/// The steps of a start in either format. A step that is false has answered the request.
class CHttpMasqueServerVirtual::InterviewStart : public Exchange {
public:
    InterviewStart(CHttpMasqueServerVirtual& server, CHttpInputVirtual& request, CHttpOutputVirtual& response,
                   const CHttpQuestionnaireVirtual& questionnaire, WebInterviewPtr& interview, OutputFormat format)
        : Exchange(server, request, response, interview, format), m_questionnaire(questionnaire), m_made(interview)
    {}

    /// Builds the entries and fills them from the request.
    bool Create(CreationKind kind, const CString& languagePrefix)
    {
        if (!m_interview && !MakeObject(kind))
            return false;
        m_interview->VerifyPassword();
        const int32_t language = FindLanguage(m_questionnaire, languagePrefix);
        m_interview->SetLanguageId(language);
        m_interview->SetCurrentErrorLanguage(language);
        if (!m_server.SetMasqueFields(m_request, m_response, m_questionnaire, m_interview, kind) || !CreateEntries())
            return false;
        m_importedData.SetFromMap(m_parameters.GetMap());
        m_interview->SetImportedDataWeb(m_importedData);
        return m_server.RequestPanelData(m_request, m_response, m_questionnaire, m_interview);
    }

    const CPropertyList& GetImportedData() const { return m_importedData; }

    /// The first save shows the interview to other requests, so it stays locked from here to the end of the start.
    bool LockAndSave(uint32_t wait, int32_t line)
    {
        m_lock.SetMasque(m_interview);
        if (!m_lock.Lock(kCreateContext, line, wait)) {
            m_server.LogError(kCreateContext, u"(line %ld) Could not get lock for interview (%s) after %ld seconds.",
                              {line, m_interview->GetLogDescription(), CHttpMasqueSaisie::m_nLockTimeout_ms});
            return Abandon(ServerError::LockFailed);
        }
        if (!SaveAsCreated(kCreateContext))
            return false;
        m_interview->SetModified(false);
        return true;
    }

    void ShowFirstScreenInJson()
    {
        m_interview->SetCurrentUTCOffset(0);
        m_interview->SetStartTimeUTCOffset(0);
        m_interview->SetModified(true);
        StoreClientAddress(m_request, *m_interview);
        if (RefuseIfBlocked())
            return;
        PrepareFirstScreen(m_server, m_interview);
        const std::shared_ptr<CEcranVirtual> screen = FindScreen();
        if (!screen)
            return AnswerError(ServerError::NoScreen);
        if (VerifyQuota(m_interview->GetReponseActive()) &&
            SaveAsCreated(u"CHttpMasqueServerVirtual::CreateNewInterviewInJson"))
            AnswerScreen(screen.get(), {}, HeartBeatKind::FirstScreen);
    }

private:
    bool MakeObject(CreationKind kind)
    {
        const int32_t number = m_server.GetNewInterviewNumber();
        if (number <= 0)
            return Abandon(ServerError::NoInterviewNumber);
        m_made = m_server.CreateMasque(m_questionnaire, number, kind);
        if (!m_interview)
            return Abandon(ServerError::CreationFailed);
        m_interview->SetStartTime(CTimeTools::GetCurrentTimeLocal());
        return true;
    }

    bool CreateEntries()
    {
        if (m_interview->Creer(m_interview->GetSeed(), 0, true))
            return true;
        if (m_format == OutputFormat::Html)
            m_server.LogError(kCreateContext, u"Cannot create interview (%s). Error: %s",
                              {m_interview->GetLogDescription(), m_interview->GetLastError()});
        return Abandon(ServerError::CreationFailed);
    }

    bool SaveAsCreated(const CString& logContext)
    {
        if (m_server.SaveMasque(m_interview, true))
            return true;
        m_server.LogError(logContext, u"Cannot save interview (%s). Error: %s",
                          {m_interview->GetLogDescription(), m_interview->GetLastError()});
        AnswerError(ServerError::SaveFailed);
        return false;
    }

    /// Answers with an error that names no interview.
    bool Abandon(ServerError::Code code)
    {
        if (m_format == OutputFormat::Html)
            m_server.ShowInterviewErrorPage(m_request, m_response, m_questionnaire, code, nullptr,
                                            m_parameters.Get(u"ErrorPage"));
        else
            m_response.ShowGeneralErrorInJson(code, {});
        return false;
    }

    const CHttpQuestionnaireVirtual& m_questionnaire;
    /// The caller's pointer, which m_interview reads.
    WebInterviewPtr& m_made;
    CPropertyList m_importedData;
    CLockedMasqueVirtualPtr m_lock;
};

void CHttpMasqueServerVirtual::CreateNewInterview(CHttpInputVirtual& request, CHttpOutputVirtual& response,
                                                  const CString& surveyName, CreationKind kind,
                                                  WebInterviewPtr& interview)
{
    const CIsapiParameter& parameters = request.GetRequestParameters();
    CLockedHttpQuestionnairePtr questionnaire;
    if (int reason = 0; !GetQuestionnaireByName(surveyName, questionnaire, reason, false))
        return response.ShowErrorQuestionnaireUnavailable(surveyName, reason, parameters.Get(u"ErrorPage"),
                                                          parameters.Get(u"WVID"));
    if (!questionnaire->IsOnLine())
        return ShowOfflinePage(request, response, *questionnaire);
    if (kind == CreationKind::StartSurvey && IsRestartUsingCookie(request, response, surveyName, *questionnaire))
        return;

    InterviewStart start(*this, request, response, *questionnaire, interview, OutputFormat::Html);
    if (!start.Create(kind, FindLanguagePrefix(parameters)))
        return;
    LogCreateMessage(interview, start.GetImportedData());
    if (const CString& question = parameters.Get(u"FromQuestion"); !question.IsEmpty())
        interview->MoveAsRespondentTo(question);
    if (!start.LockAndSave(CHttpMasqueSaisie::m_nInterviewLockTimout_ms, kFormLockLine))
        return;
    if (parameters.Contains(u"veltoidentity"))
        ShowFirstScreen(request, response, interview);
    else
        ReadWebIdentity(request, response, interview, true, parameters.Get(u"fullurl"));
}

void CHttpMasqueServerVirtual::CreateNewInterviewInJson(CHttpInputVirtual& request, CHttpOutputVirtual& response,
                                                        const CString& surveyName, CreationKind kind,
                                                        WebInterviewPtr& interview, const CDataObject& body)
{
    CLockedHttpQuestionnairePtr questionnaire;
    if (int reason = 0; !GetQuestionnaireByName(surveyName, questionnaire, reason, false) || !questionnaire->IsOnLine())
        return response.ShowGeneralErrorInJson(ServerError::QuestionnaireUnavailable, {});

    InterviewStart start(*this, request, response, *questionnaire, interview, OutputFormat::Json);
    if (start.Create(kind, FindLanguagePrefix(body)) &&
        start.LockAndSave(CHttpMasqueSaisie::kWaitForever, kJsonLockLine))
        start.ShowFirstScreenInJson();
}

void CHttpMasqueServerVirtual::ShowFirstScreen(CHttpInputVirtual& request, CHttpOutputVirtual& response,
                                               const WebInterviewPtr& interview)
{
    if (StoreBrowserIdentity(request.GetRequestParameters(), *interview)) {
        interview->SetStartTimeUTCOffset(interview->GetCurrentUTCOffset());
        interview->IncrementRevision();
    }
    interview->SetModified(true);
    StoreClientAddress(request, *interview);
    Exchange exchange(*this, request, response, interview, OutputFormat::Html);
    if (exchange.RefuseIfBlocked())
        return;

    PrepareFirstScreen(*this, interview);
    std::shared_ptr<CEcranVirtual> screen;
    if (IsPastEndOfInterview(request, response, interview, OutputFormat::Html, screen, true) ||
        !exchange.VerifyQuota(interview->GetReponseActive()))
        return;
    const CHttpQuestionnaireVirtual& questionnaire = interview->GetHttpQuestionnaire();
    if (questionnaire.GetInternetOptions().IsUseCookies())
        CreateCookie(response, questionnaire, interview);
    exchange.AnswerScreen(screen.get(), {}, HeartBeatKind::FirstScreen);
}

void CHttpMasqueServerVirtual::ShowErrorQuestionnaireUnavailable(CHttpInputVirtual& /*request*/,
                                                                 CHttpOutputVirtual& response,
                                                                 const CString& surveyName, int code,
                                                                 const CString& errorPage, const CString& identifier)
{
    response.ShowErrorQuestionnaireUnavailable(surveyName, code, errorPage, identifier);
}

}  // namespace velto
