#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

#include "web-server/http_masque_server_virtual.h"

namespace velto {

struct MemoryRequest {
    /// Both URL-encoded, unless the body is JSON.
    CString query;
    CString body = {};
    std::map<CString, CString> headers = {};
    bool noPause = false;
};

struct MemoryReply {
    /// How often the library answered; 0 for an action that it does not know.
    int answers = 0;
    /// The query of the address; empty unless the answer is a redirect.
    CString redirect;
    CHttpOutputVirtual::OutputFormat format = CHttpOutputVirtual::OutputFormat::Html;
    CString body;
};

/// The smallest web host: it serves one survey as "Demo", and its cache is its only store. The "Intvw" value is the
/// bare interview number, and an interview's error page reads "Error 116". Any number of threads may send requests.
class MemoryHost : public CHttpMasqueServerVirtual {
public:
    static constexpr const char16_t* kBaseUrl = u"http://host/";

    /// Serves a prepared copy.
    explicit MemoryHost(const CQuestionnaire& questionnaire);
    virtual ~MemoryHost() = default;

    MemoryReply Send(const MemoryRequest& request);
    /// The same, and then the requests to which the answers redirect.
    MemoryReply Follow(const MemoryRequest& request);

    const CHttpQuestionnaireVirtual& GetSurvey() const { return *m_survey; }
    /// Null until it has been saved. It is not locked.
    WebInterviewPtr GetInterview(int32_t number = 1) const;
    void Forget(int32_t number);
    /// Puts in the place of the interview a new one read from its interview file, as a host that had dropped it from
    /// memory would. Throws when the file cannot be written or read.
    void Reload(int32_t number = 1);
    /// "context: line" for each call of LogError.
    CStringArray GetLog() const;

    // Set these between requests.
    bool savesFail = false;
    bool quotaIsFull = false;
    /// The interviews are then found only by LoadMasque.
    bool cacheIsCold = false;

    bool GetQuestionnaireByName(const CString& name, CLockedHttpQuestionnairePtr& questionnaire, int& reason,
                                bool flag) override;
    bool GetQuestionnaireById(int32_t surveyId, CLockedHttpQuestionnairePtr& questionnaire, int& reason) override;
    CString GetBaseURL(CHttpInputVirtual& /*request*/) override { return kBaseUrl; }
    bool ParseSurveyId(const CString& text, int32_t* surveyId) override;
    bool ParseInterviewId(const CString& text, int32_t* interviewId) override;
    int32_t GetNewInterviewNumber() override { return ++m_lastNumber; }
    WebInterviewPtr CreateMasque(const CHttpQuestionnaireVirtual& questionnaire, int32_t number,
                                 CreationKind kind) override;
    bool FindMasqueInCache(int32_t surveyId, int32_t interviewId, CLockedMasqueVirtualPtr& interview, CString* error,
                           bool opening) override;
    bool LoadMasque(const CHttpQuestionnaireVirtual* questionnaire, int32_t interviewId, const CString& interviewText,
                    CLockedMasqueVirtualPtr& interview, CString* error, bool* restarted) override;
    bool SaveMasque(const WebInterviewPtr& interview, bool created) override;
    void OnInterviewNotInCache(CHttpInputVirtual& request, CHttpOutputVirtual& response, int32_t surveyId,
                               int32_t interviewId, CString increment) override;
    void ShowOfflinePage(CHttpInputVirtual& request, CHttpOutputVirtual& response,
                         const CHttpQuestionnaireVirtual& questionnaire) override;
    void ShowInterviewErrorPage(CHttpInputVirtual& request, CHttpOutputVirtual& response,
                                const CHttpQuestionnaireVirtual& questionnaire, int code,
                                const WebInterviewPtr& interview, const CString& errorPage) override;
    void LogError(const CString& context, std::u16string_view format,
                  std::initializer_list<FormatArgument> arguments) override;
    void PrepareQuotaCheck(const WebInterviewPtr& /*interview*/) override {}
    bool CheckQuota(const WebInterviewPtr& interview, CString& quotaText) override;

private:
    bool HandOut(int32_t number, CLockedMasqueVirtualPtr& interview) const;

    std::unique_ptr<CHttpQuestionnaireVirtual> m_survey;
    std::atomic<int32_t> m_lastNumber = 0;
    mutable std::mutex m_lock;
    std::map<int32_t, WebInterviewPtr> m_interviews;
    CStringArray m_log;
};

/// The body of a form with these fields.
CString EncodeForm(const std::vector<std::pair<CString, CString>>& fields);

}  // namespace velto
