#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "quota/quota.h"
#include "web-server/http_questionnaire_virtual.h"

namespace velto {
class CMasqueSaisie;
class CQuestion;
}  // namespace velto

namespace velto::host {

struct Settings;

/// The quota of one survey and its counts, which every interview of the survey shares. One lock guards both: a test
/// and the count that follows it are one step for the other respondents. The save of the complete between them is
/// made outside the lock, so that the completes of many respondents share one flush: a complete counts for the tests
/// of the others from its test on, and is counted once its save is on disk.
class SurveyQuota {
public:
    /// Held across a test and a count. It may be taken again on the same thread.
    std::unique_lock<std::recursive_mutex> Lock() { return std::unique_lock(m_lock); }

    bool HasQuota() const { return m_quota != nullptr; }
    void Set(std::unique_ptr<CQuota> quota);
    /// Whether a cell that the interview falls into has reached its maximum with the completes counted. `cells` names
    /// those cells.
    bool IsFull(const CMasqueSaisie& interview, CString* cells);
    /// Counts a completed interview, once whatever the number of calls.
    void CountComplete(const CMasqueSaisie& interview);

    /// The test of a complete, under `lock` taken once: whether a cell that the interview falls into has reached its
    /// maximum, the completes whose saves are under way counted too. While those alone fill it, it waits for them to
    /// end, since one that fails frees its place.
    bool IsFullForComplete(std::unique_lock<std::recursive_mutex>& lock, const CMasqueSaisie& interview);
    /// Under the lock, after that test: the save of the complete begins, and it counts for that test until it ends.
    void BeginCount(const CMasqueSaisie& interview);
    /// The save begun has ended: the complete is counted when it is on disk, and its place is free again otherwise.
    void EndCount(int32_t number, bool saved);

private:
    std::recursive_mutex m_lock;
    std::condition_variable_any m_countEnded;
    std::unique_ptr<CQuota> m_quota;
    std::set<int32_t> m_counted;
    /// The completes whose saves are under way, by interview.
    std::map<int32_t, CQuota::Category> m_counting;
};

/// A survey that the host serves, prepared for collection. It lives as long as the host.
class HostSurvey final : public CHttpQuestionnaireVirtual {
public:
    HostSurvey(CHttpMasqueServerVirtual* server, int32_t id, CString name, const Settings& settings);

    int32_t GetHostId() const { return m_id; }
    CString GetSurveyUrlValue() const override { return m_name; }
    const CString& GetSurveyName() const override { return m_name; }
    /// GoTo, "FromQuestion" and "FromStart" may move a respondent about.
    bool AllowsNavigation() const { return m_navigable; }
    const std::string& GetBaseUrl() const { return m_baseUrl; }
    /// The longest web-service response body that its interviews keep whole.
    size_t GetRecordedBodyLimit() const { return m_recordedBodyLimit; }
    /// Where its interview files are.
    const std::filesystem::path& GetInterviewFolder() const { return m_interviewFolder; }
    SurveyQuota& GetHostQuota() const { return m_quota; }
    /// Logs a script of a caption that does not compile, once for each question, error and place, since every
    /// respondent meets it again. The question is null for a caption that belongs to none. Any thread may call it.
    void LogCaptionScriptError(const CQuestion* question, int error, int start) const;
    /// The same for an expression between "!!" or another script of a text that does not compile, with its text.
    void LogScriptError(const CQuestion* question, const CString& script, int error, int start) const;
    /// The same for a name between "??" that is no question, keyword or property, and so shows nothing.
    void LogUnknownName(const CQuestion* question, const CString& name) const;
    /// The same for a script of a routing, with the routing's start question: null for a routing that starts at none.
    void LogRoutingScriptError(const CQuestion* question, int32_t routing, const CString& script, int error,
                               int start) const;

private:
    const int32_t m_id;
    const CString m_name;
    const bool m_navigable;
    const std::string m_baseUrl;
    const size_t m_recordedBodyLimit;
    const std::filesystem::path m_interviewFolder;
    mutable SurveyQuota m_quota;
    /// Logs a fault of the texts of a question, or of a page when it is null, unless it was logged already.
    void LogTextFault(const CQuestion* question, const CString& fault) const;

    mutable std::mutex m_loggedLock;
    mutable std::set<std::string> m_loggedFaults;
};

/// The surveys of the surveys folder, by name. The names are those of the files, and only letters, digits, "-" and
/// "_" make one, so that a name is safe in an address. A name that a request gives is only ever looked up here.
///
/// A survey keeps its number for as long as the data folder lives, also when other surveys come and go, because the
/// tables of its results carry it. The data folder lists the numbers given, and none is given twice.
class SurveyCatalog {
public:
    /// Loads and prepares every survey of the folder. A survey that cannot be read, or whose design packages or quota
    /// cannot, is left out with its reason, and the others are served. False, with the reason, when the folder
    /// cannot be read, when a file's name cannot be a survey's, when two files hold surveys of one name, or when the
    /// folder holds surveys and none can be served.
    bool Load(CHttpMasqueServerVirtual& server, const Settings& settings, std::string& error);

    const HostSurvey* Find(const CString& name) const;
    const HostSurvey* Find(int32_t id) const;
    const std::vector<std::unique_ptr<HostSurvey>>& All() const { return m_surveys; }
    /// For each survey file that is not served, the file and the reason.
    const std::vector<std::string>& LeftOut() const { return m_leftOut; }

    /// One survey file, read and prepared as the host serves it, with the resources of its packages written to
    /// `resourceFolder`. Null, with the reason, when the survey cannot be served.
    static std::unique_ptr<HostSurvey> LoadSurvey(CHttpMasqueServerVirtual& server, const Settings& settings,
                                                  const std::filesystem::path& path, int32_t number,
                                                  const CString& resourceFolder, std::string& error);

private:
    std::vector<std::unique_ptr<HostSurvey>> m_surveys;
    std::vector<std::string> m_leftOut;
    std::map<CString, const HostSurvey*> m_byName;
    std::map<int32_t, const HostSurvey*> m_byId;
};

}  // namespace velto::host
