#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>

#include "interview/masque_saisie_error_storing.h"
#include "platform/ole_date_time.h"
#include "platform/string.h"

namespace velto {

class CHttpInputVirtual;
class CHttpMasqueServerVirtual;
class CHttpOutputVirtual;
class CHttpQuestionnaireVirtual;
class CPropertyList;

/// The interview of a web session, with the state of the browser session and the page that waits to be replayed. The
/// host derives its own class and owns the objects. Whoever works on one holds its lock, through a
/// CLockedMasqueVirtualPtr.
///
/// Its seed is the interview number, and its password the "Intvw" value of its forms.
class CHttpMasqueSaisie : public CMasqueSaisieErrorStoring {
public:
    /// The wait for the lock of a new interview, and the wait that the log names when that fails.
    static constexpr int m_nInterviewLockTimout_ms = 100;
    static constexpr int m_nLockTimeout_ms = 3000;
    /// A lock time-out that never runs out.
    static constexpr uint32_t kWaitForever = 0xFFFFFFFF;

    CHttpMasqueSaisie(const CHttpQuestionnaireVirtual* questionnaire, int32_t number);
    /// The copy has a lock of its own and no cached page.
    CHttpMasqueSaisie(const CHttpMasqueSaisie& other);

    const CHttpQuestionnaireVirtual& GetHttpQuestionnaire() const;

    // ---- What the host supplies or may replace ----

    /// Names the interview in log lines.
    virtual CString GetLogDescription() const = 0;
    /// The query of the interview's own address, without the "?": the action "DoInterview", "Survey" and "Intvw".
    virtual CString GetDoInterviewQuery(CHttpInputVirtual& request, CHttpOutputVirtual& response) const = 0;
    /// Called for every screen that is shown.
    virtual void AddAttemptForScreen() {}
    /// Moves on to the next position with a screen; true when there is none, or the interview is completed.
    virtual bool IsCompletedOrScreenOut();
    virtual CString GenerateAlreadyCompletedPage() const;
    virtual CString GenerateFinalPage() const;
    /// Completed, or stopped by a full quota. Such an interview answers every later request with the page of its end,
    /// and nothing of it changes any more.
    bool HasEnded() const { return IsCompleted() || IsStoppedByQuota(); }
    bool IsStoppedByQuota() const;
    /// What a completed interview shows when it is opened again: the end page of an end that a routing made
    /// incomplete or unsaved, else the survey's page for completed interviews, or the final page where it has none.
    virtual CString GenerateEndedPage() const;
    /// Deletes the object unless it is in use. Never for one that a smart pointer owns.
    virtual bool DeletePointer();

    /// Does nothing: the host saves, in SaveMasque.
    bool Save(int32_t /*number*/) override { return true; }

    // ---- Pages and parameters ----

    /// Translates a page of the web options that is shown in the place of a screen.
    CString TranslateExitPage(const CString& page, int position) const;
    /// With the password in the place of "%1".
    CString GeneratePausePage() const;
    /// Stores the values in the questions that take their answers from web parameters.
    void UpdateImportedWebParameters(const CPropertyList& parameters);

    // ---- The browser session ----

    /// A browser shows the interview, or is about to fetch its cached page.
    bool IsInUse() const { return m_session.inUse || HasCachedScreen(); }
    bool IsInUseInSpiteOfCache() const { return m_session.inUse; }
    void SetInUse(bool value) { m_session.inUse = value; }
    bool IsFirstScreen() const { return m_session.firstScreen; }
    void SetFirstScreen(bool value) { m_session.firstScreen = value; }
    bool IsLoadBalancer() const { return m_session.loadBalancer; }
    void SetLoadBalancer(bool value) { m_session.loadBalancer = value; }
    /// Counts only where the questionnaire allows blocking.
    bool IsBlocked() const { return m_session.blocked; }
    void SetBlocked(bool value) { m_session.blocked = value; }
    bool IsAllowBlocked() const;

    bool IsBlockMultipleSessions() const;
    /// A browser has fetched the current page and not posted it yet.
    bool IsSessionLocked() const { return m_session.locked; }
    void LockSession() { m_session.locked = true; }
    void UnlockSession() { m_session.locked = false; }
    /// Makes a new token, which the form of the next screen carries.
    void SetSessionToken();
    std::string GetSessionToken() const { return m_session.token; }
    bool CheckSessionToken(const std::string& token) const { return token == m_session.token; }
    void ReleaseSession() { m_session.token.clear(); }

    // ---- The page that waits for the request after a redirect ----

    bool HasCachedScreen() const { return m_cachedScreen.time > 0; }
    void SetCachedScreen(const CString& page, const std::string& header);
    void ClearCachedScreen() { m_cachedScreen = {}; }
    /// Sends the page unless it is older than ten seconds, and forgets it either way.
    bool ShowCachedScreen(CHttpOutputVirtual& response);

    // ---- Settings of the process ----

    /// In minutes, at least 1. The library only keeps it. To be set before any request is served.
    static void SetTimeout(int minutes);
    static const COleDateTimeSpan& GetTimeout() { return m_dtsInterviewTimeOut; }
    /// The server through which asynchronous web-service calls deliver their answers; with null they are dropped.
    /// It waits for the deliveries under way, so the former server may be destroyed afterwards.
    static void SetServer(CHttpMasqueServerVirtual* server);

    std::recursive_timed_mutex* GetMutex() { return &m_mutex; }

protected:
    /// A thread may lock repeatedly. Unlock fails on a thread that has not.
    bool Lock(uint32_t milliseconds);
    bool Unlock();

    /// Returns at once. A thread of its own makes the call, and hands the answer to whichever object the server's
    /// LoadMasque gives for this interview by then. Nothing is saved.
    void RunAsynchronousWebService(const CFiltre& routing, int position, const CString& url, const CString& body,
                                   const Headers& headers, const CString& surveyName) override;

    static int m_nInterviewTimeOut_m;
    static COleDateTimeSpan m_dtsInterviewTimeOut;

private:
    friend class CLockedMasqueVirtualPtr;

    struct Session {
        bool loadBalancer = false;
        bool inUse = true;
        bool firstScreen = true;
        bool blocked = false;
        bool locked = false;
        std::string token;
    };

    struct CachedScreen {
        CString page;
        std::string header;
        uint64_t time = 0;  ///< A tick count; 0 while there is no page.
    };

    struct AsynchronousCall;

    static void threadRunAsynchronousWebService(std::unique_ptr<AsynchronousCall> call);
    static void QueryAsynchronousWebServiceCallBack(int status, const Headers& headers, const CString& body,
                                                    void* call);
    void ApplyWebServiceAnswer(const AsynchronousCall& call, int status, const Headers& headers, const CString& body);

    static std::shared_mutex m_serverLock;
    static CHttpMasqueServerVirtual* m_pServer;

    Session m_session;
    CachedScreen m_cachedScreen;
    std::recursive_timed_mutex m_mutex;
    /// The thread that holds the mutex through Lock, and how often.
    std::atomic<std::thread::id> m_lockOwner;
    int m_lockDepth = 0;
};

using WebInterviewPtr = std::shared_ptr<CHttpMasqueSaisie>;

}  // namespace velto
