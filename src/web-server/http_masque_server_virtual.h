#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <set>
#include <string_view>

#include "foundation/qor_crypto.h"
#include "interview/entry_error_list.h"
#include "platform/string.h"
#include "quota/quota_constants.h"
#include "web-server/http_input_virtual.h"
#include "web-server/http_masque_saisie.h"
#include "web-server/http_output_virtual.h"
#include "web-server/http_questionnaire_virtual.h"
#include "web-server/isapi_parameter.h"
#include "web-server/locked_masque_virtual_ptr.h"
#include "web-server/server_codes.h"

namespace velto {

class CDataObject;

/// Turns HTTP requests into the steps of web interviews. A host derives from it, supplies the questionnaires, the
/// cache and the store of interviews, the quota counts and the log, and hands each request to ExecuteAction.
///
/// Requests run on several threads at once, so every operation must allow that. One that takes an interview is called
/// with that interview locked, except while a new one is being filled, before its first save. Where a result means
/// "answered", the operation has written the response and the library writes no other.
///
/// The object takes the Qor key in force when it is made.
class CHttpMasqueServerVirtual {
public:
    using OutputFormat = CHttpOutputVirtual::OutputFormat;

    // ---- The host's questionnaires ----

    /// Both fill the holder, or else give a reason from 101 on. The library passes false for the flag.
    virtual bool GetQuestionnaireByName(const CString& name, CLockedHttpQuestionnairePtr& questionnaire, int& reason,
                                        bool flag) = 0;
    virtual bool GetQuestionnaireById(int32_t surveyId, CLockedHttpQuestionnairePtr& questionnaire, int& reason) = 0;
    /// The library does not call it.
    virtual bool OpenQuestionnaireUsingDatabase(const CString& name, CLockedHttpQuestionnairePtr& questionnaire,
                                                int& reason, bool flag);

    // ---- The host's addresses ----

    /// Ends with a slash.
    virtual CString GetBaseURL(CHttpInputVirtual& request) = 0;
    /// The "Survey" and "Intvw" values. These are the only check of a request's right to an interview.
    virtual bool ParseSurveyId(const CString& text, int32_t* surveyId) = 0;
    virtual bool ParseInterviewId(const CString& text, int32_t* interviewId) = 0;
    /// The survey that a start request names: by default its "Survey" parameter, and no id. The id may be null.
    virtual bool GetSurveyFromParams(const CIsapiParameter& parameters, CString* name, int32_t* surveyId);
    /// Adds "fullurl", whose query the identity page carries along, unless the request has it.
    virtual void AddURLToParams(CHttpInputVirtual& request);
    /// The library does not call it.
    virtual bool UsePostRedirectGet() { return true; }

    // ---- The host's interviews ----

    /// Above 0, or none is left.
    virtual int32_t GetNewInterviewNumber() = 0;
    /// A new object, with its password set. The library creates its entries.
    virtual WebInterviewPtr CreateMasque(const CHttpQuestionnaireVirtual& questionnaire, int32_t number,
                                         CreationKind kind) = 0;
    /// True with the interview in the holder, locked. After false, an error text fails an attempt to open the
    /// interview, and one that was put in the holder all the same is shown anew by DoInterview. `opening` is true when
    /// LoadMasque would be tried next.
    virtual bool FindMasqueInCache(int32_t surveyId, int32_t interviewId, CLockedMasqueVirtualPtr& interview,
                                   CString* error, bool opening) = 0;
    /// Puts a stored interview in the holder, locked. `restarted` tells that the host has run its restart routings.
    /// The delivery of an asynchronous web-service answer comes here directly, with an empty "Intvw" text and two null
    /// pointers, and needs the cached object when there is one.
    virtual bool LoadMasque(const CHttpQuestionnaireVirtual* questionnaire, int32_t interviewId,
                            const CString& interviewText, CLockedMasqueVirtualPtr& interview, CString* error,
                            bool* restarted) = 0;
    /// A failure leaves its reason in the interview's last error. A JSON start saves twice with `created`. The library
    /// does not save at the first HTML screen, at a quota stop, at completion or after a web-service answer.
    virtual bool SaveMasque(const WebInterviewPtr& interview, bool created) = 0;
    /// The library does not call it.
    virtual bool RemoveMasqueFromCache(int32_t /*surveyId*/, int32_t /*interviewId*/) { return false; }
    /// After a cached page was replayed.
    virtual void CheckIfStillNeeded(const WebInterviewPtr& /*interview*/) {}
    /// Must answer the request, as a rule by OpenMasque and OnRestartAfterShortInactivity.
    virtual void OnInterviewNotInCache(CHttpInputVirtual& request, CHttpOutputVirtual& response, int32_t surveyId,
                                       int32_t interviewId, CString increment) = 0;
    /// The seconds after which an interview that is loaded counts as restarted.
    virtual int GetInactivityForRestartThreshold() const { return 60; }
    /// Whether a completed interview that is shown anew begins again.
    virtual bool ShouldRestartFinishedInterview(const CHttpMasqueSaisie& /*interview*/) { return true; }

    // ---- The host's pages and log ----

    virtual void ShowOfflinePage(CHttpInputVirtual& request, CHttpOutputVirtual& response,
                                 const CHttpQuestionnaireVirtual& questionnaire) = 0;
    /// The code is a ServerError from 114 to 125. The interview may be null. `errorPage` comes from the request.
    virtual void ShowInterviewErrorPage(CHttpInputVirtual& request, CHttpOutputVirtual& response,
                                        const CHttpQuestionnaireVirtual& questionnaire, int code,
                                        const WebInterviewPtr& interview, const CString& errorPage) = 0;
    /// The line is CString::FormatList(format, arguments).
    virtual void LogError(const CString& context, std::u16string_view format,
                          std::initializer_list<FormatArgument> arguments) = 0;

    // ---- Hooks at the start of an interview, in the order of their calls ----

    /// True means answered.
    virtual bool IsRestartUsingCookie(CHttpInputVirtual& request, CHttpOutputVirtual& response, const CString& name,
                                      const CHttpQuestionnaireVirtual& questionnaire);
    /// The default takes the broker, the address and the browser from the request. For both, false means answered.
    virtual bool SetMasqueFields(CHttpInputVirtual& request, CHttpOutputVirtual& response,
                                 const CHttpQuestionnaireVirtual& questionnaire, const WebInterviewPtr& interview,
                                 CreationKind kind);
    virtual bool RequestPanelData(CHttpInputVirtual& request, CHttpOutputVirtual& response,
                                  const CHttpQuestionnaireVirtual& questionnaire, const WebInterviewPtr& interview);
    virtual void LogCreateMessage(const WebInterviewPtr& /*interview*/, const CPropertyList& /*parameters*/) {}
    virtual void LogStartMessage(const WebInterviewPtr& /*interview*/) {}
    /// Only where the web options use cookies.
    virtual void CreateCookie(CHttpOutputVirtual& /*response*/, const CHttpQuestionnaireVirtual& /*questionnaire*/,
                              const WebInterviewPtr& /*interview*/)
    {}

    // ---- Hooks for each page ----

    /// `increment` is the revision increment of the page that was posted, in decimal; "-1" when the request has none.
    /// False means answered.
    virtual bool CheckMasqueIncrement(CHttpInputVirtual& request, CHttpOutputVirtual& response,
                                      CLockedMasqueVirtualPtr& interview, const CString& increment, bool liveRouting);
    virtual void ResetTestAndSimulateParameters(const WebInterviewPtr& /*interview*/,
                                                const CIsapiParameter& /*parameters*/)
    {}
    /// True when the host has moved the interview on by itself.
    virtual bool ShouldPositionBeChanged(CHttpMasqueSaisie& /*interview*/, std::set<int>& /*routedEntries*/)
    {
        return false;
    }
    /// These two follow a step forward that found a screen. True sends the final page in its place.
    virtual void CheckMissingData(const CHttpMasqueSaisie& /*interview*/) {}
    virtual bool IsInterviewAbandonedByGenerator(const CHttpMasqueSaisie& /*interview*/) { return false; }
    /// May append hidden fields.
    virtual void AddFieldsToForm(CString& /*form*/, const CHttpMasqueSaisie& /*interview*/) {}
    /// For classic screens only.
    virtual void AddScriptsToHtml(const WebInterviewPtr& /*interview*/, CString& /*page*/,
                                  const CString& /*surveyValue*/, const CString& /*interviewValue*/)
    {}
    /// After a screen was sent.
    virtual void SendInterviewHeartBeat(const CHttpMasqueSaisie& /*interview*/, HeartBeatKind /*kind*/,
                                        CHttpOutputVirtual* /*response*/)
    {}

    // ---- Quotas ----

    virtual void UpdateInterviewQuota(const WebInterviewPtr& /*interview*/,
                                      CQuotaConstants::InterviewQuotaType /*moment*/)
    {}
    virtual void PrepareQuotaCheck(const WebInterviewPtr& interview) = 0;
    /// True when the interview may go on. Otherwise `quotaText` goes into the message of the page, as the author's.
    virtual bool CheckQuota(const WebInterviewPtr& interview, CString& quotaText) = 0;
    /// Asks the two above. False means that the interview was stopped, and answered with the out-of-quota page.
    virtual bool VerifyQuota(CHttpInputVirtual& request, CHttpOutputVirtual& response, const WebInterviewPtr& interview,
                             int position, OutputFormat format);

    // ---- Completion ----

    /// Closes an interview whose last page was posted. In JSON it must answer. In HTML the caller then redirects to
    /// the final page, unless `done` was cleared, which means answered.
    virtual void OnCompletedInterview(CHttpInputVirtual& request, CHttpOutputVirtual& response,
                                      const WebInterviewPtr& interview, bool& done, OutputFormat format);
    virtual void CheckSpeederAndStraightliner(const WebInterviewPtr& /*interview*/) {}
    virtual void OnInterviewTerminated() {}

protected:
    CHttpMasqueServerVirtual() = default;
    CHttpMasqueServerVirtual(const CHttpMasqueServerVirtual&) = default;
    CHttpMasqueServerVirtual& operator=(const CHttpMasqueServerVirtual&) = default;
    ~CHttpMasqueServerVirtual() = default;

    // ---- Requests ----

    /// Answers a request, given the value of its "Action" parameter. An empty action, or an "Accept" header of exactly
    /// "application/json", selects the JSON actions. False, with nothing answered, for an action that is not known.
    /// `noPause` lets a DoInterview go on although another session holds the interview.
    bool ExecuteAction(CHttpInputVirtual& request, CString& action, CHttpOutputVirtual& response, bool noPause);
    bool ExecuteJsonAction(CHttpInputVirtual& request, CHttpOutputVirtual& response);

    // ---- Starting and resuming. All but OpenMasque and the restart check answer the request. ----

    /// `interview` receives the new interview, unless the caller brings an object of its own.
    void CreateNewInterview(CHttpInputVirtual& request, CHttpOutputVirtual& response, const CString& surveyName,
                            CreationKind kind, WebInterviewPtr& interview);
    void CreateNewInterviewInJson(CHttpInputVirtual& request, CHttpOutputVirtual& response, const CString& surveyName,
                                  CreationKind kind, WebInterviewPtr& interview, const CDataObject& body);
    /// Sends the page that posts the browser's identity back.
    void ReadWebIdentity(CHttpInputVirtual& request, CHttpOutputVirtual& response, const WebInterviewPtr& interview,
                         bool throughCache, const CString& fullUrl);
    void ShowFirstScreen(CHttpInputVirtual& request, CHttpOutputVirtual& response, const WebInterviewPtr& interview);
    /// From the cache, or else from the store. `error` may be null.
    bool OpenMasque(int32_t surveyId, int32_t interviewId, const CString& interviewText,
                    CLockedMasqueVirtualPtr& interview, bool& unused, CString* error);
    /// Runs the restart routings of an interview that has been idle for long. `restarted` may be null.
    void CheckIfInterviewShouldBeRestarted(const WebInterviewPtr& interview, bool* restarted);
    /// Shows the current screen anew, without a redirect.
    void OnRestartAfterShortInactivity(CHttpInputVirtual& request, CHttpOutputVirtual& response,
                                       const WebInterviewPtr& interview, bool keepModified);

    // ---- Moving. Each answers the request. ----

    /// Reads the posted page, which is the interview's current one, and does what its button asks.
    void NextPage(CHttpInputVirtual& request, CHttpOutputVirtual& response, const WebInterviewPtr& interview,
                  int32_t position, const CIsapiParameter& parameters, OutputFormat format);
    /// The shortcut serves when the target is no entry.
    void DoGoto(CHttpInputVirtual& request, CHttpOutputVirtual& response, const WebInterviewPtr& interview,
                int32_t target, const CString& shortcut);
    /// Answers, with the final page, only when true. Otherwise `screen` is the current one.
    bool IsPastEndOfInterview(CHttpInputVirtual& request, CHttpOutputVirtual& response,
                              const WebInterviewPtr& interview, OutputFormat format,
                              std::shared_ptr<CEcranVirtual>& screen, bool forDisplay);

    // ---- Requests from a page that stays in the browser. The position must be an entry for the first two. ----

    void DoEvaluateRouting(CHttpInputVirtual& request, CHttpOutputVirtual& response, const WebInterviewPtr& interview,
                           int32_t position);
    void DoLiveRouting(CHttpInputVirtual& request, CHttpOutputVirtual& response, const WebInterviewPtr& interview,
                       int32_t position);
    void DoGetChapters(CHttpInputVirtual& request, CHttpOutputVirtual& response, const WebInterviewPtr& interview,
                       int32_t position);
    /// Reports as shown the entries of the page that are not skipped and that a live routing could have hidden.
    static void ShowAllQuestionsDependentOnLiveRouting(const std::set<int>& pageEntries,
                                                       const WebInterviewPtr& interview, CMasqueAjaxImpact& impact);

    // ---- Answers ----

    /// `previous`, which may be null, holds posted values that a classic screen shows in the place of the answers.
    void ShowScreen(CHttpInputVirtual& request, CHttpOutputVirtual& response, const WebInterviewPtr& interview,
                    CEcranVirtual* screen, const EntryErrorList& errors, bool postRedirectGet,
                    const CIsapiParameter* previous);
    void ShowScreenInJson(CHttpInputVirtual& request, CHttpOutputVirtual& response, const WebInterviewPtr& interview,
                          CEcranVirtual* screen, const EntryErrorList& errors);
    /// Stores the page in the interview, and redirects to the DoInterview request that replays it.
    void PrepareMasqueCache(CHttpInputVirtual& request, CHttpOutputVirtual& response, const WebInterviewPtr& interview,
                            const CString& page);
    void ShowJsonFinalPage(CHttpOutputVirtual& response, const WebInterviewPtr& interview, const CString& page);
    void ShowErrorQuestionnaireUnavailable(CHttpInputVirtual& request, CHttpOutputVirtual& response,
                                           const CString& surveyName, int code, const CString& errorPage,
                                           const CString& identifier);

    // ---- Request texts ----

    /// Stores each member of an object: a string as it is, anything else as JSON, but a number with a fraction with the
    /// decimal mark of the language, by which the page's reader reads numbers. A string is what a respondent typed.
    static void GetParamsFromBodyInJson(CIsapiParameter& parameters, const CDataObject& body, int32_t languageId);
    /// What a member of a request names as text: a string as it is, anything else but null as JSON.
    static CString TextOfMember(const CDataObject& body, const CString& name);
    /// The text when it is one of "EN", "FR", "DE", "IT", "SP", "NL", "DA" and "NO"; else empty. The last two forms
    /// read the member "lang" and the parameter "Lang", in any case.
    static CString FindLanguagePrefix(const CString& text);
    static CString FindLanguagePrefix(const CDataObject& body);
    static CString FindLanguagePrefix(const CIsapiParameter& parameters);
    static CString HTMLEncode(const CString& text) { return CHttpOutputVirtual::MakeHTMLProof(text); }
    /// Keeps letters and digits, and writes white space as "+". Only characters above U+00FF are escaped as UTF-8.
    static CString URLEncode(std::u16string_view text);

private:
    // The long procedures, and the steps that they share.
    class Exchange;
    class InterviewRequest;
    class FormRequest;
    class JsonRequest;
    class InterviewStart;
    class PageCommit;
    class LiveRequest;

    /// Gives the session lock to this request when it is free. True means answered, by the redirect to the pause page.
    bool MultiSessionHandling(CLockedMasqueVirtualPtr& interview, CHttpInputVirtual& request,
                              CHttpOutputVirtual& response, bool noPause, bool allowPause);
    void RedirectToPausePage(CLockedMasqueVirtualPtr& interview, CHttpInputVirtual& request,
                             CHttpOutputVirtual& response);
    bool MultiSessionActionHandler(const CIsapiParameter& parameters, CHttpInputVirtual& request,
                                   CHttpOutputVirtual& response);
    void ShowMultiSessionPausePage(CLockedMasqueVirtualPtr& interview, CHttpOutputVirtual& response) const;
    /// The survey's out-of-quota page, or else the message that names the full quota.
    void AnswerQuotaStop(CHttpInputVirtual& request, CHttpOutputVirtual& response, const WebInterviewPtr& interview,
                         int position, OutputFormat format, const CString& quotaText);

    qor::Crypto m_qorCrypto;
};

}  // namespace velto
