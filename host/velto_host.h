#pragma once

#include <condition_variable>
#include <iosfwd>
#include <mutex>
#include <string>
#include <thread>

#include "host_keys.h"
#include "http_server.h"
#include "interview_cache.h"
#include "interview_files.h"
#include "result_database.h"
#include "settings.h"
#include "static_files.h"
#include "survey_catalog.h"
#include "web-server/http_masque_server_virtual.h"

namespace velto::host {

class HostRequest;
class HostResponse;

/// The web host: it hands the library each request for "cgi-bin/VeltoExt.dll", keeps the interviews in memory and in
/// files, counts the quotas and serves the pages' static files.
///
/// Every interview is one object, found by its number and handed out locked. An interview that no request has used
/// for the idle time is saved and dropped. The host saves wherever the library leaves it to: at the first screen, at
/// a quota stop, at completion and after a web-service answer. Each finished interview also goes to the results
/// database, after its file is saved and without keeping the respondent waiting. Any number of threads may call Serve.
class VeltoHost final : public CHttpMasqueServerVirtual {
public:
    /// The library's coder keys must be those of `keys` already.
    VeltoHost(const Settings& settings, const HostKeys& keys);
    ~VeltoHost();

    /// Loads the surveys, finds their interviews and counts their quotas. False, with the reason, when the host
    /// cannot serve them.
    bool Open(std::string& error);
    const SurveyCatalog& GetCatalog() const { return m_catalog; }
    const ResultDatabase& GetResults() const { return m_results; }

    HttpResponse Serve(const HttpRequest& request, const std::string& peer);
    /// Saves every interview in memory. For the end, once no request runs any more.
    void SaveAll();
    /// Writes the file of an interview to `out` as XML, answers to anonymous questions included, without opening the
    /// host: nothing of the data folder is written, so a host may be serving it. False, with the reason, when the
    /// interview or its survey cannot be read.
    bool PrintInterview(int32_t number, std::ostream& out, std::string& error);

    // ---- What the library asks of its host ----

    bool GetQuestionnaireByName(const CString& name, CLockedHttpQuestionnairePtr& questionnaire, int& reason,
                                bool flag) override;
    bool GetQuestionnaireById(int32_t surveyId, CLockedHttpQuestionnairePtr& questionnaire, int& reason) override;
    CString GetBaseURL(CHttpInputVirtual& request) override;
    bool ParseSurveyId(const CString& text, int32_t* surveyId) override;
    bool ParseInterviewId(const CString& text, int32_t* interviewId) override;
    int32_t GetNewInterviewNumber() override;
    WebInterviewPtr CreateMasque(const CHttpQuestionnaireVirtual& questionnaire, int32_t number,
                                 CreationKind kind) override;
    bool FindMasqueInCache(int32_t surveyId, int32_t interviewId, CLockedMasqueVirtualPtr& interview, CString* error,
                           bool opening) override;
    bool LoadMasque(const CHttpQuestionnaireVirtual* questionnaire, int32_t interviewId, const CString& interviewText,
                    CLockedMasqueVirtualPtr& interview, CString* error, bool* restarted) override;
    bool SaveMasque(const WebInterviewPtr& interview, bool created) override;
    void OnInterviewNotInCache(CHttpInputVirtual& request, CHttpOutputVirtual& response, int32_t surveyId,
                               int32_t interviewId, CString increment) override;
    bool ShouldRestartFinishedInterview(const CHttpMasqueSaisie& interview) override;

    void ShowOfflinePage(CHttpInputVirtual& request, CHttpOutputVirtual& response,
                         const CHttpQuestionnaireVirtual& questionnaire) override;
    void ShowInterviewErrorPage(CHttpInputVirtual& request, CHttpOutputVirtual& response,
                                const CHttpQuestionnaireVirtual& questionnaire, int code,
                                const WebInterviewPtr& interview, const CString& errorPage) override;
    void LogError(const CString& context, std::u16string_view format,
                  std::initializer_list<FormatArgument> arguments) override;

    bool CheckMasqueIncrement(CHttpInputVirtual& request, CHttpOutputVirtual& response,
                              CLockedMasqueVirtualPtr& interview, const CString& increment, bool liveRouting) override;
    void SendInterviewHeartBeat(const CHttpMasqueSaisie& interview, HeartBeatKind kind,
                                CHttpOutputVirtual* response) override;

    void PrepareQuotaCheck(const WebInterviewPtr& interview) override;
    bool CheckQuota(const WebInterviewPtr& interview, CString& quotaText) override;
    bool VerifyQuota(CHttpInputVirtual& request, CHttpOutputVirtual& response, const WebInterviewPtr& interview,
                     int position, OutputFormat format) override;
    void OnCompletedInterview(CHttpInputVirtual& request, CHttpOutputVirtual& response,
                              const WebInterviewPtr& interview, bool& done, OutputFormat format) override;

private:
    /// What the library's calls on a request's thread tell the host about that request.
    struct RequestState {
        HostInterviewPtr created;
        /// Interviews that a routing ended without saving, whose file now keeps only their outcome.
        std::vector<HostInterviewPtr> endedWithoutSaving;
    };
    static thread_local RequestState* t_request;

    HttpResponse ServeAction(const HttpRequest& http, const std::string& peer);
    CString ClientAddress(const HttpRequest& http, const std::string& peer, bool& forwarded) const;
    /// Drops the parameters that a request may not use here: an "ErrorPage" that is not configured, and the moves
    /// about a survey that does not allow them, also where the start parameters carry them.
    void ScreenParameters(CIsapiParameter& parameters, const HostSurvey* survey) const;
    CString ScreenCarriedParameters(const CString& carried, bool navigable) const;
    bool IsConfiguredErrorPage(const CString& url) const;
    /// Opens the interview that the request names, for the checks that come before the library.
    void OpenNamedInterview(const CIsapiParameter& parameters, CLockedMasqueVirtualPtr& interview);
    /// A new value for the session cookie; empty when there is no randomness, which gives no browser the session.
    static std::string NewSessionOwner();
    bool OwnsSession(const HostRequest& request, const HostInterview& interview) const;
    void GiveSessionCookie(HostResponse& response, const HostInterview& interview) const;

    bool HandOut(int32_t number, const HostInterviewPtr& interview, CLockedMasqueVirtualPtr& holder,
                 bool withoutRequest, CString* error);
    void AnswerInterviewError(CHttpOutputVirtual& response, const CHttpQuestionnaireVirtual& questionnaire, int code,
                              const WebInterviewPtr& interview, const CString& errorPage) const;
    /// Saves, or else replaces the answer by error 116.
    bool SaveOrAnswer(CHttpOutputVirtual& response, const WebInterviewPtr& interview, OutputFormat format,
                      const CString& context);
    /// Fills a new interview from its file, with what the file does not hold. False with the reason.
    bool ReadRecord(HostInterview& interview, CString& error) const;
    /// After a failed save: the interview becomes again what its file holds, so that nothing of what was not saved
    /// shows or counts, and the respondent posts the page again.
    void TakeBackToItsFile(const HostInterviewPtr& interview);
    void RebuildQuotaCounts();
    /// Reads an interview that ended without saving again from its file, once its first end page has gone out, so that
    /// memory holds no more of it than the file.
    void KeepOnlyItsOutcome(const HostInterviewPtr& interview);

    void SweepLoop();
    /// Saves what a web-service answer changed, and saves and drops the interviews that are idle, or all of them.
    void Sweep(bool all);

    const Settings& m_settings;
    const InterviewTicket m_ticket;
    CString m_serverName;
    SurveyCatalog m_catalog;
    InterviewFiles m_files;
    InterviewCache m_cache;
    StaticFiles m_staticFiles;
    std::mutex m_logLock;
    ResultDatabase m_results;

    std::mutex m_sweepLock;
    std::condition_variable m_sweepWake;
    bool m_stopSweeping = false;
    std::thread m_sweeper;
};

}  // namespace velto::host
