#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/guid.h"
#include "foundation/objet.h"
#include "interview/caption_scripts.h"
#include "interview/entry_error.h"
#include "interview/entry_list.h"
#include "interview/fraud_detection_state.h"
#include "interview/interview_codes.h"
#include "interview/key_in_session.h"
#include "interview/masque_modality.h"
#include "interview/outside_text.h"
#include "model/reponse.h"
#include "platform/collections.h"
#include "platform/database/work_mark.h"
#include "platform/ole_date_time.h"
#include "platform/string.h"

namespace velto {

class CDOMElement;
class CEcran;
class CEcranVirtual;
class CElement;
class CFile;
class CFiltre;
class CInternetOptions;
class CInternetPageState;
class CMarkup;
class CMasqueAjaxImpact;
class CMasqueLanguage;
class CMasqueLanguageContext;
class CMemFile;
class CPrecompiledScript;
class CQuestion;
class CQuestionnaire;
class CQuota;
class CSemiOpen;
class CSemiOpenCodes;
class CToken;
class CTokenRunValue;
class CWnd;
struct ItemSummary;
struct ScriptFault;
enum class ScriptDialect;

/// One interview ("masque de saisie", input mask) of one questionnaire, which must outlive it.
///
/// The questionnaire's tree is expanded into a flat array of answer entries, depth first, with every loop repeated for
/// each iteration. A position is an index into that array; -1 lies before the interview and the entry count after it.
/// These two name no entry and lie in no loop. Access to an entry at a position outside the array throws
/// CInvalidArgException, whereas lookups answer -1, null or false.
///
/// Pointers to an evaluation cache, an impact recorder, page errors or a page state may be null. One thread uses an
/// interview at a time, and it never changes its questionnaire. A host derives from it to fill the empty virtuals.
class CMasqueSaisie : public CObjet {
public:
    using CMasqueEntryError = velto::CMasqueEntryError;
    using TranslateContext = velto::TranslateContext;
    using ForcedCompletionState = velto::ForcedCompletionState;
    using MaskExternalCallType = velto::MaskExternalCallType;
    using PreviousEntries = std::map<CString, CString>;
    using SemiOpens = std::vector<std::unique_ptr<CSemiOpen>>;

    /// The respondent's UTC offset before it is known.
    static constexpr int kUnknownUTCOffset = std::numeric_limits<int>::min();

    /// Has no entries until Creer.
    explicit CMasqueSaisie(const CQuestionnaire* questionnaire = nullptr);
    CMasqueSaisie(const CMasqueSaisie& other);
    CMasqueSaisie& operator=(const CMasqueSaisie&) = delete;
    ~CMasqueSaisie() override;

    static const CRuntimeClass kRuntimeClass;
    const CRuntimeClass* GetRuntimeClass() const override { return &kRuntimeClass; }

    // ---- Creation ----

    /// "Create": builds the entries. The seed drives every rotation; `rotate` applies those of the chapters.
    bool Creer(int32_t seed, int32_t id, bool rotate);
    /// The same for an interview that has been used.
    bool CreateNew(int32_t seed, int32_t id, bool rotate);
    bool IsCreated() const { return m_created; }
    const CQuestionnaire* GetQuestionnaire() const { return m_questionnaire; }
    /// The semi-open answers follow to the questions of the same ids.
    void SetQuestionnaire(const CQuestionnaire* questionnaire);

    // ---- Identity ----

    int32_t GetSeed() const { return m_seed; }
    void SetSeed(int32_t value) { m_seed = value; }
    /// The interview's id.
    int32_t GetLastId() const { return m_interviewId; }
    void SetLastId(int32_t value) { m_interviewId = value; }
    /// The key that a store gave the interview's new row, and the key that the write was given before it: a rollback
    /// of that write, the store's own or the host's, takes the key back, since the database may give it to another
    /// interview.
    const CUndoable<int32_t>& GetGivenKey() const { return m_givenKey; }
    void SetGivenKey(int32_t before, int32_t given, CWorkMark work)
    {
        m_givenKey.Set(before);
        m_givenKey.Set(given, std::move(work));
    }
    /// Notes the semi-open answers and the codes by which the entries name them as they were before a write that `work`
    /// marks, with what the write made of them: a rollback that takes the write's rows back, the host's as well as the
    /// store's own, puts them back as it happens, so that nothing that reads the interview afterwards, its next write
    /// and its file among them, names rows that are gone or that another interview's answer took since.
    void NoteCodesOfAWrite(std::shared_ptr<const CSemiOpenCodes> codes, CWorkMark work);
    /// Puts back the codes of every noted write that a rollback took back, the latest first.
    void PutBackCodesOfATakenBackWrite();
    /// Whether a noted write may still be taken back by a rollback.
    bool HasCodesThatARollbackMayPutBack() const;
    /// While a store writes the interview, a rollback that takes an earlier write back leaves the codes to the store,
    /// which puts back those of its own write first.
    void HoldCodesWhileWriting(bool held) { m_codesHeld = held; }
    /// The values of a stored interview that a store's read into this object left unread, for want of their key: such a
    /// value reads as no answer, so a write of this object over that interview would replace values that it never held.
    /// Creer forgets them, and each read notes them anew.
    struct ValuesUnreadForWantOfKey {
        int32_t interview = 0;  ///< The stored interview that the read was of.
        /// The questions whose answers were left unread, by id, with whether they are under the anonymity key rather
        /// than the data key.
        std::map<int32_t, bool> questions;
        bool address = false;  ///< The IP address, under the anonymity key.
        /// The read failed after it had made the object anew, so that none of the stored values may be in it.
        bool whole = false;
    };
    const ValuesUnreadForWantOfKey& GetValuesUnreadForWantOfKey() const { return m_unreadForWantOfKey; }
    void SetValuesUnreadForWantOfKey(ValuesUnreadForWantOfKey unread) { m_unreadForWantOfKey = std::move(unread); }
    const CGuid& GetGUID() const { return m_guid; }
    void SetGUID(const CGuid& value) { m_guid = value; }
    int32_t GetQuestionnaireRevision() const { return m_questionnaireRevision; }
    void SetQuestionnaireRevision(int32_t value) { m_questionnaireRevision = value; }
    /// Counts the changes of the interview.
    int GetRevisionIncrement() const { return m_revisionIncrement; }
    void IncrementRevision() { ++m_revisionIncrement; }
    /// The folder of the interview files. It is stored with a separator at its end, unless it is empty.
    const CString& GetDirectory() const { return m_directory; }
    void SetDirectory(const CString& folder);
    const CString& GetLastError() const { return m_lastError; }
    void SetLastError(const CString& error) { m_lastError = error; }

    // ---- Presentation ----

    /// Setting the language leaves the error language alone.
    int32_t GetLanguageId() const { return m_languageId; }
    void SetLanguageId(int32_t value) { m_languageId = value; }
    /// The string table's block of answer errors.
    int16_t GetErrorLanguage() const { return m_errorLanguage; }
    void SetErrorLanguage(int16_t value) { m_errorLanguage = value; }
    int32_t GetCharset() const { return m_charset; }
    void SetCharset(int32_t value) { m_charset = value; }
    /// The scenario; -1 for none.
    int32_t GetVersionId() const { return m_versionId; }
    void SetVersionId(int32_t value) { m_versionId = value; }
    /// The index of the active screen group.
    int32_t GetGroup() const { return m_group; }
    void SetGroup(int32_t value) { m_group = value; }
    InterviewMode GetMode() const { return m_mode; }
    void SetMode(InterviewMode value) { m_mode = value; }
    const CString& GetResourcePath() const { return m_resourcePath; }
    void SetResourcePath(const CString& value) { m_resourcePath = value; }
    const CString& GetResourcePathForCaption() const { return m_resourcePathForCaption; }
    void SetResourcePathForCaption(const CString& value) { m_resourcePathForCaption = value; }
    bool IsEnforceMandatoryQuestions() const { return m_enforceMandatoryQuestions; }
    void SetEnforceMandatoryQuestions(bool value) { m_enforceMandatoryQuestions = value; }
    /// SQL query routings may run.
    bool IsExecQuery() const { return m_execQuery; }
    void SetExecQuery(bool value) { m_execQuery = value; }
    /// The values posted earlier, by form input name.
    const PreviousEntries& GetPreviousEntries() const { return m_previousEntries; }
    void SetPreviousEntries(const PreviousEntries& value) { m_previousEntries = value; }
    bool IsPreviousEntryFor(const CString& name, CString& value) const;

    // ---- What the host knows of the respondent and the interviewer. None of these texts is the author's. ----

    int32_t GetAgentId() const { return m_agentId; }
    void SetAgentId(int32_t value) { m_agentId = value; }
    const CString& GetAgentName() const { return m_agentName; }
    void SetAgentName(const CString& value) { m_agentName = value; }
    const CString& GetPassword() const { return m_password; }
    void SetPassword(const CString& value) { m_password = value; }
    int32_t GetPanelId() const { return m_panelId; }
    void SetPanelId(int32_t value) { m_panelId = value; }
    int32_t GetPanelSurveyId() const { return m_panelSurveyId; }
    void SetPanelSurveyId(int32_t value) { m_panelSurveyId = value; }
    int32_t GetListId() const { return m_listId; }
    void SetListId(int32_t value) { m_listId = value; }
    const CString& GetBroker() const { return m_broker; }
    const CString& GetBrokerPanelId() const { return m_brokerPanelId; }
    void SetBrokerId(const CString& broker, const CString& panelId);
    int32_t GetCallId() const { return m_callId; }
    void SetCallId(int32_t value) { m_callId = value; }
    int GetCallCount() const { return m_callCount; }
    void SetCallCount(int value) { m_callCount = value; }
    const CString& GetCallInfo() const { return m_callInfo; }
    void SetCallInfo(const CString& value) { m_callInfo = value; }
    const CString& GetIVRNumber() const { return m_ivrNumber; }
    void SetIVRNumber(const CString& value) { m_ivrNumber = value; }
    const CString& GetIPAddress() const { return m_ipAddress; }
    void SetIPAddress(const CString& value) { m_ipAddress = value; }
    const CString& GetDeviceId() const { return m_deviceId; }
    void SetDeviceId(const CString& value) { m_deviceId = value; }
    double GetLatitude() const { return m_latitude; }
    void SetLatitude(double value) { m_latitude = value; }
    double GetLongitude() const { return m_longitude; }
    void SetLongitude(double value) { m_longitude = value; }
    const CString& GetBrowser() const { return m_browser; }
    void SetBrowser(const CString& value) { m_browser = value; }
    const CString& GetWebIdentity() const { return m_webIdentity; }
    void SetWebIdentity(const CString& value) { m_webIdentity = value; }
    const CString& GetWebCapabilities() const { return m_webCapabilities; }
    void SetWebCapabilities(const CString& value) { m_webCapabilities = value; }
    const CString& GetWebResolution() const { return m_webResolution; }
    /// Also takes the two resolutions from the text.
    void SetWebResolution(const CString& text);
    void ParseWebResolution();
    int32_t GetResolutionX() const { return m_resolutionX; }
    void SetResolutionX(int32_t value) { m_resolutionX = value; }
    int32_t GetResolutionY() const { return m_resolutionY; }
    void SetResolutionY(int32_t value) { m_resolutionY = value; }

    // ---- Times ----

    const COleDateTime& GetStartTimeUTC() const { return m_startTime; }
    void SetStartTimeUTC(const COleDateTime& value) { m_startTime = value; }
    int GetStartTimeUTCOffset() const { return m_startTimeOffset; }
    void SetStartTimeUTCOffset(int value) { m_startTimeOffset = value; }
    /// The local time at which it was taken.
    COleDateTime GetStartTime() const;
    void SetStartTime(const COleDateTime& local);
    /// A time that is not valid sets the offset alone.
    void SetStartTime(const COleDateTime& utc, int offset);
    const COleDateTime& GetEndTimeUTC() const { return m_endTime; }
    void SetEndTimeUTC(const COleDateTime& value) { m_endTime = value; }
    int GetEndTimeUTCOffset() const { return m_endTimeOffset; }
    void SetEndTimeUTCOffset(int value) { m_endTimeOffset = value; }
    COleDateTime GetEndTime() const;
    void SetEndTime(const COleDateTime& local);
    void SetEndTime(const COleDateTime& utc, int offset);
    /// Of the respondent's clock.
    int GetCurrentUTCOffset() const { return m_currentUTCOffset; }
    void SetCurrentUTCOffset(int value) { m_currentUTCOffset = value; }

    // ---- Outcome ----

    bool IsCompleted() const { return m_completed; }
    void SetCompleted(bool value) { m_completed = value; }
    ForcedCompletionState GetCompletionState() const { return m_completionState; }
    void SetCompletionState(ForcedCompletionState value) { m_completionState = value; }
    bool IsMarkAsIncomplete() const { return m_completionState == ForcedCompletionState::Incomplete; }
    bool IsMarkedAsComplete() const { return m_completionState == ForcedCompletionState::Complete; }
    bool IsForcedIncomplete() const
    {
        return IsMarkAsIncomplete() || m_completionState == ForcedCompletionState::NoSave;
    }
    /// The exit codes.
    int16_t GetMainInterviewCode() const { return m_mainInterviewCode; }
    void SetMainInterviewCode(int16_t value) { m_mainInterviewCode = value; }
    int32_t GetSecondaryInterviewCode() const { return m_secondaryInterviewCode; }
    void SetSecondaryInterviewCode(int32_t value) { m_secondaryInterviewCode = value; }
    bool IsSaveInterview() const { return m_saveInterview; }
    void SetSaveInterview(bool value) { m_saveInterview = value; }
    bool IsModified() const { return m_modified; }
    void SetModified(bool value) { m_modified = value; }

    // ---- Quota ----

    bool HasQuota() const { return m_quota != nullptr; }
    /// Both create an empty quota on first use.
    const CQuota& GetQuota() const;
    CQuota& GetQuota();
    /// Takes a copy, and completes it from the questionnaire.
    void SetQuota(const CQuota& quota);
    bool IsQuotaModified() const { return m_quotaModified; }
    void SetQuotaModified(bool value) { m_quotaModified = value; }
    const CByteArray& GetQuotaCategory() const { return m_quotaCategory; }
    void SetQuotaCategory(const CByteArray& value) { m_quotaCategory = value; }
    virtual bool IsStoreQuotasInDat() const;

    // ---- Input statistics and fraud ----

    int32_t GetKeyStrokeCount() const { return m_keyStrokeCount; }
    void SetKeyStrokeCount(int32_t value) { m_keyStrokeCount = value; }
    int GetClickCount() const { return m_clickCount; }
    void SetClickCount(int value) { m_clickCount = value; }
    double GetSpeed() const { return m_speed; }
    void SetSpeed(double value) { m_speed = value; }
    double GetDuration() const { return m_duration; }
    void SetDuration(double value) { m_duration = value; }
    /// -1 until the interview is verified.
    int32_t GetErrorsOnVerifyCount() const { return m_errorsOnVerifyCount; }
    void SetErrorsOnVerifyCount(int32_t value) { m_errorsOnVerifyCount = value; }
    void StartVerification() { m_errorsOnVerifyCount = 0; }
    /// These two also add to the keying record.
    void AddStrokeCount(int32_t count);
    void AddErrorsOnVerifyCount(int32_t count);
    /// The keying record alone holds this count.
    int32_t GetZevErrorsOnVerifyCount() const { return m_keyInSession.GetZevErrorsOnVerifyCount(); }
    void SetZevErrorsOnVerifyCount(int32_t count) { m_keyInSession.SetZevErrorsOnVerifyCount(count); }
    void AddZevErrorsOnVerifyCount(int32_t count) { m_keyInSession.AddZevErrorsOnVerifyCount(count); }

    const CKeyInSession& GetKeyInSession() const { return m_keyInSession; }
    void SetKeyInSession(const CKeyInSession& value) { m_keyInSession = value; }
    CKeyInSession* GetAdrKeyInSession() { return &m_keyInSession; }
    void StartKeyInSession(KeyInReason reason);
    void EndKeyInSession();
    /// The questions answered, and the same with every chosen response counted.
    int32_t GetQuestionCount() const;
    int32_t GetEntryPositionCount() const;

    /// Setting keeps the interview's own straightlining coefficients.
    const CFraudDetectionState& GetFraud() const { return m_fraud; }
    void SetFraud(const CFraudDetectionState& value) { m_fraud = value; }
    CFraudDetectionState* GetAdrFraud() { return &m_fraud; }
    CString GetFraudInformationAsJson() const { return m_fraud.ToJSON(); }
    void SetFraudInformationFromJson(const CString& json) { m_fraud.FromJSON(json); }
    void SetStraightliningInterviewCoefficient(int32_t questionId, double value)
    {
        m_fraud.SetStraightliningInterviewCoefficient(questionId, value);
    }
    /// The effort that the answers took: seconds, and actions per minute. The second form keeps the four results.
    void EvaluateClicksAndKeyStroke(int32_t& keystrokes, int& clicks, double& duration, double& speed) const;
    void EvaluateClicksAndKeyStroke();
    virtual double GetInterviewDurationMedian() const { return m_fraud.GetInterviewDurationMedian(); }
    virtual double GetInterviewSpeedMedian() const { return m_fraud.GetInterviewSpeedMedian(); }
    virtual bool IsSpeeder() const { return m_mainInterviewCode == kSpeederCode; }
    virtual bool IsStraightliner() const { return m_mainInterviewCode == kStraightlinerCode; }
    virtual int16_t GetSpeederBehaviour() const { return kDefaultFraudBehaviour; }
    virtual int16_t GetStraightliningBehaviour() const { return kDefaultFraudBehaviour; }

    // ---- Entries ("réponses") ----

    int GetNbreReponse() const { return m_entries.GetCount(); }
    const CReponse& GetReponse(int position) const { return m_entries[position]; }
    /// For changing an entry now: do not keep the pointer while routings run, nor change the entry's question.
    CReponse* GetAdrReponse(int position) const { return &m_entries.Edit(position); }
    /// Gives the position of the new entry, which must have its question already.
    int AddReponse(std::unique_ptr<CReponse> entry) { return m_entries.Add(std::move(entry)); }
    /// The current position.
    int GetReponseActive() const { return m_position; }
    /// Changes with every call of SetReponseActive, which jumps back use too, so that a caller can tell a jump that
    /// left the position where it stood.
    uint32_t GetPositionMoves() const { return m_positionMoves; }
    /// Counts as a move even to where the position already stands, so that a walk whose routing calls it goes on from
    /// there.
    void SetReponseActive(int value)
    {
        m_position = value;
        ++m_positionMoves;
    }

    /// The question of an entry; null for an entry without one and for any position outside the array.
    const CQuestion* GetQuestionParNroReponse(int position) const;
    /// The position of the last descendant, or of the entry itself. Inside the array, whatever count a file held.
    int GetSubTreeEnd(int position) const;
    /// -1 at the top level and outside the array.
    int GetParentEntry(int position) const;
    /// Both throw before the first entry and after the last. The second is null unless the entry is waiting to be
    /// asked.
    const CQuestion* GetCurrentQuestion() const;
    const CQuestion* GetQuestionActive() const;

    /// "Find question id": the first entry of the question met from `start` on, or -1. Start -1 is the end at which the
    /// search begins; any other start outside the array is position 0.
    int TrouverCodeQuestion(int32_t questionId, SearchDirection direction, int start) const;
    /// Appends the positions of all entries of a question, in ascending order.
    void DonnerNroSaisieParCodeQuestion(int32_t questionId, std::vector<int>& positions) const;
    /// The iteration entry that lies `iteration` iterations after the one at `position`; false past the last.
    bool DonnerPositionItemBoucle(int position, int iteration, int& found) const;
    /// Append the iteration entries around a position, innermost first. The first counts the entry itself too.
    bool IsResponseLoopOrInsideLoop(int position, std::vector<int>& loops) const;
    bool IsResponseInsideLoop(int position, std::vector<int>& loops) const;
    /// The question's entry in the same loop iteration as `position`, or -1. Where they share no iteration, `strict`
    /// refuses a question that lies in a loop.
    int FindRelatedEntry(int position, const CQuestion& question, bool strict) const;
    /// The same for the question at `index` of the list. Unless `inLoop`, the caller knows that it lies in no loop.
    int FindRelatedEntry(int position, int index, bool inLoop, bool strict) const;
    /// The position from which an interrupted interview resumes.
    int GetLastCompletedResponse() const;

    // ---- Moving forward. `executed` holds the positions whose After routings have run in this walk. ----

    /// "Advance" to the next entry to ask; false at the end. Without `run` no routing runs.
    bool Avancer(std::set<int>& executed, CMasqueAjaxImpact* impact, bool run);
    bool AvancerUpTo(int target, std::set<int>& executed, CMasqueAjaxImpact* impact);
    /// A prepared copy of the screen or page at or after the current position. At the end of the interview the end
    /// routings run and the answer is false.
    bool GetActiveScreen(std::shared_ptr<CEcranVirtual>& screen, CMasqueAjaxImpact* impact,
                         const EntryErrorList* errors, bool forDisplay, bool run);
    /// The same for hosts of classic screens. With DOM pages it moves alike but leaves `screen` alone.
    bool AvancerEcran(std::unique_ptr<CEcran>& screen, CMasqueAjaxImpact* impact, const EntryErrorList* errors,
                      bool forDisplay);

    /// The entry is visible and waiting to be asked.
    bool IsStoppableOnPosition(int position) const;
    /// The current entry is one to ask, and has a classic screen or a page, as the questionnaire is laid out.
    bool IsAtScreen() const;
    /// The one walk of both layouts from the current entry to the next one with a screen; false at the end, or when
    /// the routings keep jumping back. Without `run` no routing runs, and the end routings only with `endRoutings`.
    bool WalkToScreen(CMasqueAjaxImpact* impact, bool run, bool endRoutings);
    /// The questionnaire's index of the entry's classic screen in the active group. The second also needs a stoppable
    /// position.
    bool GetScreenForPosition(int position, int& screen) const;
    bool EstEcranPourPosition(int position, int& screen) const;
    /// The questionnaire's own page of an entry, or null.
    const CDOMElement* GetPage(int position) const;
    const CDOMElement* GetPageActive() const { return GetPage(m_position); }

    /// Skips the iterations of the table loop at `position` whose items are filtered out, and gives the others back.
    void CheckIterationSkip(int position, CMasqueAjaxImpact* impact);
    /// A blocking message routing of the entry fires.
    bool CheckBlockedByMessage(int position) const;
    /// Brings every skip in line with answers that were loaded from outside.
    void ApplySkipRoutings();

    // ---- Moving back. The answers passed are to be asked again; no routing is undone. ----

    /// "Go back" to the nearest entry before `from` that opened a screen.
    bool Reculer(int from);
    bool ReculerUpTo(int target);
    /// To the entry that opened the target's screen.
    void ReculerUpToExactly(int target);
    /// To the nearest entry before `position` that may be asked.
    bool MoveBackForEntry(int position);
    /// Replays the interview from its start, with routings, up to the target's screen.
    void Reposition(int target);

    // ---- Running routings ("filtres") ----
    // `execute` allows the actions that reach outside the entries; `skipOnly` runs only the routings that decide which
    // entries are asked.

    /// Runs the routings of a position. False when a query failed, or the entry has no question.
    bool IntegrerFiltre(int position, bool execute, RoutingTiming timing, bool skipOnly, CMasqueLanguageContext* cache,
                        CMasqueAjaxImpact* impact);
    bool IsRoutingExecuted(int position, RoutingTiming timing, bool skipOnly, const CFiltre& routing,
                           const CMasqueAjaxImpact* impact) const;
    /// Takes the routing's action when its condition holds, and undoes it otherwise.
    bool EvaluateRouting(int position, RoutingTiming timing, bool skipOnly, bool execute, const CFiltre& routing,
                         CMasqueAjaxImpact* impact, CMasqueLanguageContext* cache);
    void OnRestartInterview();
    void RunRoutingsAfterPage(int position, RoutingTiming timing, bool execute, CMasqueLanguageContext* cache,
                              CMasqueAjaxImpact* impact);
    /// The During or After routings of the entries of a posted page, from `first` up to but not including `last`.
    void RunRoutingsFromAToB(int first, int last, bool during, std::set<int>& executed, CMasqueAjaxImpact* impact);

    // ---- Routing actions. A skip marks its entries with the origin and the routing id, by which it is undone. ----

    /// "Go to". Forward it skips the entries in between, and `from` too when inclusive. Backward it moves the position.
    void AllerA(int from, int to, int32_t routingId, CMasqueAjaxImpact* impact, bool inclusive);
    /// "Do not ask" an entry and its sub-tree. For a loop, a routing skips every iteration from the target on.
    void NePasPoser(int origin, int target, int32_t routingId, CMasqueAjaxImpact* impact);
    /// The same, but the answers are kept.
    void MakeInvisible(int origin, int target, int32_t routingId, CMasqueAjaxImpact* impact);
    /// The entry was skipped from before `position`, or by the scenario.
    bool IsSkippedByPreviousRouting(int position, const CReponse& entry) const;

    virtual void IntegrerFiltreLanguage(int position, const CFiltre& routing, CMasqueAjaxImpact* impact);
    void IntegrerFiltreVersion(int position, const CFiltre& routing, CMasqueAjaxImpact* impact);
    /// Changes the scenario, skips the entries outside it and gives back those inside.
    void SetAndImpactVersion(int position, int32_t versionId, CMasqueAjaxImpact* impact);
    void EvaluateScreenGroup(int position, CMasqueAjaxImpact* impact);
    virtual void IntegrerRunVeltoScript(int position, const CFiltre& routing, bool skipOnly,
                                        CMasqueLanguageContext* cache, CMasqueAjaxImpact* impact);
    void IntegrerNextConjointCard(int position, const CFiltre& routing, CMasqueAjaxImpact* impact);

    /// Reorders the children of an entry. The value numbers them from 1; those it does not name come last.
    void DoChangeQuestionOrderFromTokenValue(int position, const CTokenRunValue& order, CMasqueAjaxImpact* impact);
    /// Moves an entry with its sub-tree, or a loop with all its iterations, behind another. Gives its new position; -1
    /// when either has no question.
    int SetNextQuestion(int anchor, int moved);

    // ---- Positions as texts that outlive changes to the questionnaire: "Q5:2:B" ----

    /// Empty when the position cannot be named.
    CString GetPositionAsString(int position) const;
    CString GetCurrentPositionAsString() const { return GetPositionAsString(m_position); }
    /// -1 when the text names none, or an iteration that does not hold the item named.
    int GetPositionFromString(const CString& text) const;
    /// Moves without running routings.
    void SetCurrentPositionFromString(const CString& text);
    /// The same for a respondent's own link: it may take the interview back to any question asked, and forward no
    /// further than the first entry still to be asked; a link that goes further leaves the position as it is.
    void MoveAsRespondentTo(const CString& text);
    /// The first visible entry that has never been answered, or whose value only a page that was not committed gave;
    /// the entry count when there is none.
    int GetFirstEntryToAsk() const;
    /// A page that moved the interview on has made answers of the values that it gave these entries.
    void CommitPageValues(const std::set<int>& positions);
    /// The breadcrumb of the current position: "Chapter1 - Brands(Brand A) - Q3(Yes)". It holds answers, unescaped.
    CString GetQuestionPosition() const;
    /// The chapter menu, as a JavaScript literal that is not strict JSON.
    CString GetChaptersToJson(int position) const;

    // ---- What a host may tell or do ----

    virtual CString GetSurveyName() const;
    virtual CString GetSurveyFileName() const;
    virtual CString GetApplicationName() const { return u"unknown"; }
    virtual CString GetGotoURL(int position) const;
    virtual CString GetExtraHeader() const { return {}; }
    virtual bool IsTest() const { return false; }
    virtual bool IsUsingPostRedirectGet() const { return false; }
    virtual void VerifyPassword() {}
    /// The interview's full log, which a host may keep. This default keeps nothing; once it has been called, the
    /// library builds no more lines for this interview, so that no request pays for text that nobody reads. An
    /// override therefore does not call it.
    virtual void WriteToFullLog(const CString& /*title*/, const CString& /*text*/) const
    {
        m_isFullLogUnheard.store(true, std::memory_order_relaxed);
    }
    /// Whether the default WriteToFullLog has been called, so that a line given to it is lost anyway.
    bool IsFullLogUnheard() const { return m_isFullLogUnheard.load(std::memory_order_relaxed); }
    /// A clock of the host's choice, by which every routing run is timed.
    virtual int64_t GetCurrentCycle() const { return 0; }
    virtual void LogDurationRouting(const CFiltre& /*routing*/, int64_t /*cycles*/) {}
    virtual void OnUnmarkCompletionState(ForcedCompletionState /*previous*/) {}
    virtual void IntegrerFiltreEmail(int /*position*/, const CFiltre& /*routing*/, CMasqueAjaxImpact* /*impact*/) {}
    virtual void IntegrerTriggerPredictive(int /*position*/, const CFiltre& /*routing*/, CMasqueAjaxImpact* /*impact*/)
    {}
    void IntegrerFiltreCharset(int /*position*/, const CFiltre& /*routing*/, CMasqueAjaxImpact* /*impact*/) {}

    // ---- Reports to an attached debugger (debugger_messages.h); without one they do nothing ----

    CWnd* GetDebugWindow() const { return m_debugWindow; }
    void SetDebugWindow(CWnd* window);
    virtual void SendScriptErrorToDebug(const CString& script, int error, int start, int length) const;
    virtual void SendInlineScriptErrorToDebug(const CString& caption, int error, int start, int length, int position,
                                              const CInternetPageState* state) const;
    /// A script of a routing that does not compile. Goes on to SendScriptErrorToDebug; a host that tells the author
    /// which routing may take it here.
    virtual void SendRoutingScriptErrorToDebug(const CFiltre& routing, const CString& script, int error, int start,
                                               int length) const;
    /// Called when a script of the routing did not compile, with what its getter compiles with: compiles it again for
    /// the compiler's error, since the routing keeps none, and reports it. A blank text is no script and is not told.
    void ReportRoutingScriptFault(const CFiltre& routing, const CString& script, ScriptDialect dialect,
                                  bool needsValue) const;
    /// A routing's debug point: the routing's address, a DebugBranch, and the interview's address.
    virtual void SendDebugScriptToDebug(const int64_t& routing, const int64_t& branch, const int64_t& interview) const;
    virtual void SendShortcutErrorInScriptToDebug(const CString& text, const CString& detail) const;
    virtual void SendShortcutErrorInCaptionToDebug(const CString& name) const;
    virtual void SendMissingPropertyToDebug(const CString& name) const;
    virtual void SendMissingContentToDebug(const CString& name) const;
    virtual void SendInfiniteLoopToDebug(const CString& text) const;
    virtual void SendInfiniteLoopToLog(const TranslateContext& /*context*/) const {}
    virtual void SendScriptRunTimeErrorToDebug(const CString& text, int error) const;
    virtual void SendInvalidLanguage(const CString& text) const;
    virtual void SendInvalidVersion(const CString& text) const;
    virtual void SendInvalidQuotaString(const CString& text) const;
    virtual void SendODBCErrorStartQueryToDebug(const CString& error, const CString& query) const;
    virtual void SendODBCErrorImportToDebug(const CString& error, const CString& query) const;
    virtual void SendForcedCompletionError(ForcedCompletionState current, ForcedCompletionState wanted) const;
    /// For the Assert object of scripts.
    virtual void RunAssert(const CToken& method, bool passed, const CString& message) const;
    virtual void AddAssertContext(const CTokenRunValue* /*value*/, const CString& /*name*/) const {}
    virtual void ResetAssertContext() const {}

    /// Which script of a routing a debug point is for.
    enum class DebugBranch : int64_t { Condition = 0, IfTrue = 1, IfFalse = 2 };
    /// SendDebugScriptToDebug, with the routing's position as the current one for the time of the call.
    void SendRoutingDebugPoint(int position, const CFiltre& routing, DebugBranch branch) const;

protected:
    /// Appends the entries of some questions, by index, under a parent entry.
    bool CreerMasque(const CDWordArray& questions, int parent, bool visible, bool rotate);

    /// The moves without routings. The first moves its argument; the second the current position, if it finds a screen.
    bool SoftForward(int& position);
    bool SoftAvancerEcran(std::unique_ptr<CEcran>& screen, int position);
    void SoftReposition(int target);
    void RemoveSkipIteration(int origin, int iteration);
    void DoIVRCheck(int position);

    /// "Remove routing": undoes its skips and its forced completion.
    void EnleverFiltre(int position, int32_t routingId, CMasqueAjaxImpact* impact);
    /// "Updates": applies the entry's value routings before it is displayed.
    void IntegrerMisesAJour(int position);

    void IntegrerFiltreAllerA(int position, const CFiltre& routing, CMasqueAjaxImpact* impact, bool inclusive);
    void IntegrerFiltreGoBackTo(int position, const CFiltre& routing, CMasqueAjaxImpact* impact, bool inclusive);
    void IntegrerFiltreNePasPoser(int position, const CFiltre& routing, CMasqueAjaxImpact* impact);
    void IntegrerFiltreMakeInvisible(int position, const CFiltre& routing, CMasqueAjaxImpact* impact);
    /// True when the completion state changed. The routing at the earliest position holds it.
    virtual bool IntegrerFiltreNoSave(int position, const CFiltre& routing);
    virtual bool IntegrerFiltreMakeIncomplete(int position, const CFiltre& routing);
    virtual bool IntegrerFiltreMarkAsComplete(int position, const CFiltre& routing);
    bool IsResponseSkippedByVersion(int position) const;
    /// "Specify value".
    void IntegrerSpecifierValeur(int position, const CFiltre& routing, bool ifTrue, CMasqueLanguageContext* cache,
                                 CMasqueAjaxImpact* impact);
    /// The entry that a routing at `position` means by a question. False also for one that cannot take a value.
    bool FindTargetResponseFromQuestionID(int32_t questionId, int position, int& target) const;
    void FindImpactFromVeltoScript(int position, const CFiltre& routing, std::set<int>& entries) const;
    void RemoveSelectedImpact(const std::set<int>& entries, int position, const CFiltre& routing,
                              CMasqueLanguageContext* cache, CMasqueAjaxImpact* impact);
    void RemoveImpactFromVeltoScript(int position, const CFiltre& routing, CMasqueLanguageContext* cache,
                                     CMasqueAjaxImpact* impact);
    bool RunRoutingCustomAjaxResponse(int position, const CFiltre& routing, CMasqueAjaxImpact* impact);
    void IntegrerFiltreOrder(int position, const CFiltre& routing, CMasqueLanguageContext* cache,
                             CMasqueAjaxImpact* impact);
    void IntegrerFiltreResponseOrder(int position, const CFiltre& routing, CMasqueLanguageContext* cache,
                                     CMasqueAjaxImpact* impact);

    /// The share of the entries under a chapter that are answered.
    double GetChapterPercentageDone(int position) const;

private:
    static constexpr int16_t kDefaultFraudBehaviour = 2;

    enum class SkipKind { GoTo, DoNotAsk, Invisible };
    /// The arguments that stay the same for every routing of one run.
    struct RoutingRun {
        int position;
        RoutingTiming timing;
        bool skipOnly;
        bool execute;
        CMasqueLanguageContext* cache;
        CMasqueAjaxImpact* impact;
    };

    int AppendEntry(int questionIndex, int32_t questionId, int parent, bool visible);
    bool AppendEntriesOf(int questionIndex, int parent, bool visible, bool rotate);
    void LinkToSource(int position, const ItemSummary& item);
    void SetUpIterations(int loopIndex, const std::vector<int>& iterations);
    void SetUpTableIterations(const CQuestion& loop, const std::vector<int>& iterations);

    /// The iteration entry around `position` of the innermost of some loop questions that it lies in; -1 for none.
    int FindSharedIteration(int position, const std::vector<int>& loops) const;
    /// The iteration entry at or above a position, and the one strictly above it; -1 for none.
    int FindIterationAtOrAbove(int position) const;
    int FindIterationAbove(int position) const;
    /// The iteration entry at `position` and those that follow it in its loop.
    std::vector<int> GetIterationsFrom(int position) const;
    /// The next entry of a question after `position`, else the last one up to it; -1 for none.
    int FindNextOrPreviousEntry(int32_t questionId, int position) const;
    /// The question of an entry that counts as keyed in, else null.
    const CQuestion* GetAnsweredQuestion(int position) const;

    void ArriveAt(int position, CMasqueAjaxImpact* impact);
    /// The walk of GetActiveScreen up to its screen, and the screen's copy, without the routings run on display.
    bool FindScreenFromPosition(std::shared_ptr<CEcranVirtual>& screen, CMasqueAjaxImpact* impact,
                                const EntryErrorList* errors, bool forDisplay, bool run);
    std::unique_ptr<CEcran> CopyPreparedScreen(CMasqueAjaxImpact* impact, const EntryErrorList* errors,
                                               bool forDisplay);
    std::unique_ptr<CDOMElement> CopyPreparedPage(CMasqueAjaxImpact* impact, const EntryErrorList* errors,
                                                  bool forDisplay);
    void RunEndRoutings();
    /// Reads again, as a reload would run them on what the screen holds now, the value routings that the preparation
    /// applies to the entries after the position up to `last`, and then, when `shown` is given, the Before routings of
    /// the entries shown, as often as a reading changes what the next one reads.
    void SettleShowing(int last, const std::set<int>* shown);
    /// Reads again the Before routings of an entry that this showing has run: its skips, jumps and completion, each
    /// value routing whose condition no longer gives the value that it gave, and the value that one whose condition
    /// gives it still gave, where a later routing has changed it since. Notes in `written` the answer that each entry
    /// that it gives a value had before the first such value of the reading.
    void ReadBeforeRoutingsAgain(int position, CMasqueLanguageContext& cache, std::map<int, CString>& written);
    /// What a value routing did when the Before routings of its entry last ran it in a showing.
    struct ValueGiven {
        bool holds = false;
        /// The entry that it gave a value, and its answer as the routing left it; -1 when it gave none.
        int target = -1;
        CString left;
        std::shared_ptr<const CTokenRunValue> value;
    };
    /// The entries whose value routings, imports and Before routings one showing of a screen has run.
    struct ShowingRuns {
        std::set<int> updated;
        std::set<int> imported;
        std::set<int> routed;
        /// What the value routings that this showing ran gave last, by position and routing id.
        std::map<std::pair<int, int32_t>, ValueGiven> values;
        /// The record of the value routing that is running, which the value it gives fills in; null otherwise.
        ValueGiven* giving = nullptr;
        /// The value routings that the preparations of the screen applied, in order; what each gave last is among
        /// `values`, whether a preparation or the Before routings of its entry ran it last.
        std::vector<std::pair<int, const CFiltre*>> updates;
        /// The Before routings of the entries shown run after each preparation, and the walk settles the screen once
        /// they have: a preparation leaves its value routings to that.
        bool routedAfter = false;
        /// While the Before routings of an entry are read again.
        bool reading = false;
    };
    /// Reads again the value routings that this showing's preparations applied to the entries after the position up to
    /// `last`, in their order: one whose condition now gives otherwise gives the other value, and one whose condition
    /// gives what it gave gives the value it gave again where its answer is no longer as it left it. Notes in `written`
    /// as ReadBeforeRoutingsAgain does.
    void ReadUpdatesAgain(int last, CMasqueLanguageContext& cache, std::map<int, CString>& written);
    /// Applies a value routing as a preparation does, and notes in the showing what it gave.
    void GiveUpdate(int position, const CFiltre& routing, bool holds, CMasqueLanguageContext& cache);
    /// While the Before routings of an entry shown are read again, a script routing acts on its skips and jumps alone.
    bool IsReadingAgain() const { return m_showing && m_showing->reading; }
    void AskAgain(int position);
    void RewindUpTo(int target);
    void AcceptAnswers(const std::set<int>& positions);
    void StepBackFromEnd();
    /// False when nothing can be shown: a host then asks each entry on its own.
    bool HasScreensOrPages() const;
    std::unique_ptr<CEcranVirtual> SoftFindScreen(int position);

    /// The routings of every question, then those of the entry's own.
    std::vector<const CFiltre*> GetRoutingsOfEntry(int position) const;
    /// The same, appended.
    void AppendRoutingsOfEntry(int position, std::vector<const CFiltre*>& routings) const;
    std::vector<const CFiltre*> GetRoutingList(int32_t startQuestionId) const;
    bool RunRoutings(const std::vector<const CFiltre*>& routings, RoutingRun run);
    bool ConditionHolds(int position, const CFiltre& routing, CMasqueLanguageContext* cache) const;
    bool TakeAction(const CFiltre& routing, const RoutingRun& run);
    bool TakeOutsideAction(const CFiltre& routing, const RoutingRun& run);
    void TakeContraryAction(const CFiltre& routing, const RoutingRun& run);
    void ReportMessage(int position, const CFiltre& routing, CMasqueAjaxImpact& impact) const;
    void ReportIgnoredResponses(int position, const CFiltre& routing, bool holds, CMasqueAjaxImpact& impact) const;
    bool RunValueScript(int position, const CFiltre& routing, bool ifTrue, CMasqueLanguageContext* cache,
                        CTokenRunValue& value) const;

    /// Both are true when a state changed.
    bool SkipEntry(SkipKind kind, int origin, int position, int32_t routingId, CMasqueAjaxImpact* impact);
    bool SkipBlock(SkipKind kind, int origin, int target, int32_t routingId, CMasqueAjaxImpact* impact);
    void RemoveSkip(int position, CMasqueAjaxImpact* impact);
    std::vector<int> FindSkipTargets(int position, int32_t questionId) const;
    bool ForceCompletion(int position, const CFiltre& routing, ForcedCompletionState state);
    int GetDefaultScreenGroup() const;

    void MoveEntries(const CEntryList::PositionMap& moves);
    void ReorderIterations(int first);
    void GrowSubTrees(int parent, int count);

    // ---- Checking answers ("est ... ok") ----
    // True when the answer is acceptable, as any is for a skipped entry. A refusal sets `error` and runs the entry's
    // on-error routings. `confirm` means that the respondent moves on: without it, a missing answer gives no error.

public:
    using ErrorPtr = std::unique_ptr<CMasqueEntryError>;

    bool EstReponseModaliteOk(int position, const CDWordArray& codes, bool confirm, ErrorPtr& error,
                              GridPlace grid = GridPlace::None);
    /// This form knows no grid, whatever it is told.
    bool EstReponseModaliteOk(int position, const std::vector<int32_t>& codes, bool confirm, ErrorPtr& error,
                              GridPlace grid = GridPlace::None);
    bool EstReponseNumeriqueOk(int position, const CString& text, bool confirm, ErrorPtr& error);
    bool EstReponseDateOk(int position, const CString& text, bool confirm, ErrorPtr& error);
    bool EstReponseOuverteOk(int position, const CString& text, bool confirm, ErrorPtr& error);
    /// Takes one rank text for each response of the question, and gives the response ids in the order of their ranks.
    bool EstReponseRangOk(int position, const CStringArray& ranks, std::vector<int32_t>& codes, bool confirm,
                          ErrorPtr& error);
    /// Gives the id of the response whose long caption is exactly that text.
    bool IsResponseByNameOK(int position, const CString& caption, std::vector<int32_t>& codes, ErrorPtr& error);
    /// Appends an error for each message routing of the entry that fires.
    bool IsValidityFilterOK(int position, RoutingTiming timing, EntryErrorList& errors);
    void StorePreviousClosedEntries(int position, const CDWordArray& codes);

    // ---- Messages, by MessageCode: the questionnaire's own or the standard one, translated for GetPageTarget ----

    void CreateError(ErrorPtr& error, int32_t code, int position, const CQuestion& question, const CString& first,
                     const CString& second) const;
    /// "%q" and "%0" stand for the question's caption, "%1" and "%2" for the arguments, which are the author's.
    void WriteErrorMessage(int32_t code, CString& text, int position, const CQuestion& question) const;
    void WriteErrorMessage(int32_t code, CString& text, int position, const CQuestion& question,
                           const CString& first) const;
    void WriteErrorMessage(int32_t code, CString& text, int position, const CQuestion& question, const CString& first,
                           const CString& second) const;
    /// The message of a closed entry that holds no choice, in the words of its place in a grid.
    static MessageCode::Code MissingChoiceCode(bool multiple, GridPlace grid);
    /// A page text; "%0" stands for the argument.
    void WriteMessage(int32_t code, CString& text) const;
    void WriteMessage(int32_t code, CString& text, const CString& argument) const;
    /// The name by which scripts know a message; empty when it has none.
    static CString FromErrorCodeToKey(int16_t code);
    void SetCurrentErrorLanguage(int32_t languageId);

    // ---- Storing answers ("stocker"). Each runs its check first and gives that check's result. ----

    /// Drops "don't know" from several codes. A refused answer is stored too, to be asked again.
    bool StockerReponseModalite(int position, bool confirm, CDWordArray& codes, ErrorPtr& error,
                                GridPlace grid = GridPlace::None);
    bool StockerReponseModalite(int position, bool confirm, const std::vector<int32_t>& codes, ErrorPtr& error);
    bool StockerReponseNumerique(int position, const CString& text, bool confirm, ErrorPtr& error);
    /// A number as the respondent typed it, read by the separators of the interview language
    /// (CStaticTools::TypedNumberToEnglish). A text of another form is refused as not numeric and stores nothing.
    bool StoreTypedNumber(int position, const CString& typed, bool confirm, ErrorPtr& error);
    bool StockerReponseDate(int position, const CString& text, bool confirm, ErrorPtr& error);
    bool StockerReponseOuverte(int position, const CString& text, bool confirm, ErrorPtr& error);
    /// For an entry that takes no answer: only its state changes.
    void StockerAutreReponse(int position, bool confirm);
    /// Applies the answer of a loop's entry to the iterations.
    void StockerBoucle(const CQuestion& loop, int position);
    /// Sets an answer, unchecked, from the value of a script that ran at `fromPosition`.
    void SetQuestionValueFromToken(int fromPosition, int position, const CTokenRunValue& value,
                                   CMasqueLanguageContext* cache, CMasqueAjaxImpact* impact);
    bool SetValueFromScript(int position, const CString& script);
    /// The distinct response ids that a value names, by positions from 1 or by entry codes.
    std::vector<int32_t> GetResponseCodesFromToken(const CTokenRunValue& value, const CQuestion& question) const;
    /// Shares the time spent on a page among its entries.
    void AllocateDuration(COleDateTimeSpan span, const std::set<int>& positions);

    // ---- Texts typed for "other". An answer names one by its negated id. ----

    const SemiOpens& GetSemiOpens() const { return m_semiOpens; }
    SemiOpens& GetSemiOpens() { return m_semiOpens; }
    /// Both give the text's id. The second adds the text only when neither the question nor the interview has it.
    int32_t AddSemiOpen(const CQuestion* question, const CString& text);
    int32_t GetSemiOpenCode(const CQuestion* question, const CString& text);
    /// Refills the list with copies of this interview's texts for the question.
    void GetQuestionSemiOpens(const CQuestion* question, SemiOpens& copies) const;
    /// The text that an answer code names, in the interview language: this interview's own before the question's.
    std::optional<CString> FindSemiOpenText(const CQuestion& question, int32_t code) const;
    /// Puts the ids that the store gave in the place of the temporary ones.
    void ImpactSaveSemiOpen();
    void SortSemiOpens(SemiOpens& semiOpens) const;
    /// Makes every code of a typed text kSemiOpenCode.
    void TransformSemiOpenResponses(CDWordArray& codes) const;

    // ---- Reading answers ----

    /// The first readable answer of a question, by its index, in export form.
    bool GetReponseQuestionAsString(int questionIndex, CString& text) const;
    /// As the inputs of a page show them.
    CString GetDateValueFromEntry(int position) const;
    CString GetTimeValueFromEntry(int position) const;
    CString GetNumericValueFromEntry(int position, bool useNoAnswerText) const;
    /// kEmptyNumber without an answer.
    void GetNumericResponse(int position, double& value) const;
    void GetClosedResponse(int position, std::vector<int32_t>& codes) const;
    /// The response ids that a script sees as the answer. False, with `codes` untouched, when there is none.
    bool GetQuestionObjectValue(std::vector<int32_t>& codes, int questionIndex, int position, int referencePosition,
                                bool insideLoop, bool& isList, const CEcranVirtual* screen) const;
    /// "Give the answer in clear", as a respondent would read it. The second form tells what was typed from captions.
    CString DonnerReponseClair(int position) const;
    CMixedText GetMixedClearAnswer(int position) const;

    // ---- The answers of loops. Lists are appended to. ----

    /// "Give all answers of the loop": the items of the iterations that are not skipped.
    void DonnerTouteReponseBoucle(int position, CDWordArray& codes) const;
    void GetAllResponsesForLoop(int position, std::vector<int32_t>& codes) const;
    /// The same, with the iterations' positions. One that was skipped from an allowed position counts too.
    void GetLoopAllResponseIds(int position, std::vector<int32_t>& codes, std::vector<int>* entries,
                               const std::set<int>* allowedRoutingPositions) const;
    /// The entry of the first iteration.
    int GetFirstLoopItemResponse(int position) const;
    void GetChildResponses(int position, std::vector<int>& children) const;
    /// A question's entry in the iterations of some items, the innermost loop first; or -1.
    int FindLoopResponse(int questionIndex, const CDWordArray& itemCodes,
                         const std::vector<int>& loopQuestionIndexes) const;
    /// The same, but an item that no iteration has takes a free one. The path of loop indexes and item ids begins with
    /// the outermost loop.
    int FindAndPrepareResponse(int questionIndex, const std::vector<std::pair<int, int32_t>>& path);
    int FindAndPrepareResponse(int questionIndex, const CDWordArray& itemCodes, const CDWordArray& loopQuestionIndexes);
    /// Refills `entries` with the iterations that are shown together with the one at `position`.
    void FindAvailableLoopAnswers(int position, std::vector<int>& entries, const CEcranVirtual* screen) const;

    // ---- Response lists ----

    using Responses = std::vector<const CModalite*>;
    using ResponseSummaries = std::vector<ResponseSummary>;

    /// Appends the entry's items; false when its question has no responses. With `visibleOnly` the list becomes the
    /// items shown, in their order. The question `noLinkQuestionId` is left unfiltered and the entry
    /// `naturalOrderPosition` unrotated; -1 names none.
    bool CreateResponsesArray(int position, ResponseItems& items, bool visibleOnly, bool keepHeaders,
                              int32_t noLinkQuestionId, int naturalOrderPosition) const;
    /// Sets the items' selection and ranks from the answer, or else from the values posted earlier.
    void ReadDataForResponsesArray(int position, const ResponseItems& items, int referencePosition, bool insideLoop,
                                   const CEcranVirtual* screen) const;
    /// Applies the entry's link and all other filters. The three lists grow to one item for each response: whether it
    /// is hidden, the typed text that replaces its caption, and whether it may be chosen although it is a header.
    void ImpactLinks(int position, const Responses& responses, std::vector<bool>& inactive,
                     std::vector<CMixedText>& captions, std::vector<bool>& selectable) const;
    /// The same, for the summaries of the responses, which spares reading the responses themselves.
    void ImpactLinks(int position, const ResponseSummaries& responses, std::vector<bool>& inactive,
                     std::vector<CMixedText>& captions, std::vector<bool>& selectable) const;
    /// Refills a combo box.
    void FindComboAvailableModalities(const CQuestion& question, CElement* list, const CReponse& entry) const;
    /// Numbers the responses from 1, unless one of them has an entry code.
    static void GenerateDefaultEntryCodes(const std::vector<std::unique_ptr<CModalite>>& responses);
    bool FindModality(int32_t code, const CDWordArray& codes, int& index) const;
    /// Between response ids and places in the question's full list: indexes count from 0, positions from 1.
    void TransformReponseCodeIntoOrder(const CQuestion& question, const std::vector<int32_t>& codes,
                                       std::vector<int>& indexes) const;
    bool TransformReponseCodeIntoOrder(const CQuestion& question, int32_t code, int& index) const;
    void TransformReponseOrderIntoCode(const CQuestion& question, const std::vector<double>& positions,
                                       std::vector<int32_t>& codes) const;

    // ---- Orders. An order holds each index of a response list once, and follows from the seed and the answers. ----

    /// "Carry out the rotation", with the thread's generator.
    void EffectuerRotation(RotationType kind, int seed, int32_t id, CDWordArray& items) const;
    /// The order that a routing gives, or else that of the question's rotation.
    void EvaluateResponseOrder(const CQuestion& question, const Responses& responses, std::vector<int>& order,
                               int position, CMasqueAjaxImpact* impact) const;
    /// Refills `items` with those of a table loop, one for each iteration.
    void FindQuestionTableOrder(int position, const CQuestion& loop, Responses& items) const;

protected:
    void SetReponseTypeForDKNAOnInternetParams(int position);
    void GetClosedAttributes(int position, int32_t code, bool& multiple, bool& ordered, bool& exclusive,
                             bool& pendingSemiOpen, bool& other) const;

    /// "Is linked to": the entry's chain of links leads to the question of the other.
    bool EstReponseLieeA(int entry, int linked) const;
    void ImpactIgnoreResponseRoutings(int position, const ResponseSummaries& responses,
                                      std::vector<bool>& inactive) const;
    void GetIgnoredResponseVector(const CFiltre& routing, std::set<int32_t>& codes, const ResponseSummaries& responses,
                                  int entry, CMasqueLanguageContext& cache) const;
    void ImpactScenarioOnResponses(const ResponseSummaries& responses, std::vector<bool>& inactive) const;
    void ImpactSemiOpens(int position, const ResponseSummaries& responses, std::vector<bool>& inactive,
                         std::vector<CMixedText>& captions) const;
    void ImpactSelectRoots(int position, const ResponseSummaries& responses, std::vector<bool>& inactive,
                           std::vector<bool>& selectable) const;
    static void ReactivateExclusiveResponses(const ResponseSummaries& responses, std::vector<bool>& inactive);
    static void ReactivateParentOfActiveResponses(const ResponseSummaries& responses, std::vector<bool>& inactive);
    static void DeactivateParentOfInactiveResponses(const ResponseSummaries& responses, std::vector<bool>& inactive);
    static void ReactiveateOwnResponses(const CQuestion& question, const ResponseSummaries& responses,
                                        std::vector<bool>& inactive);

    bool EvaluateResponseOrderThroughRouting(const CQuestion& question, const Responses& responses,
                                             std::vector<int>& order, int position, CMasqueAjaxImpact* impact) const;
    void EvaluateResponseOrderThroughRotation(const CQuestion& question, const Responses& responses,
                                              std::vector<int>& order, int position, CMasqueAjaxImpact* impact) const;
    /// `group` is 0 for the top level, and counts the blocks of sub-responses from 1.
    void EvaluateResponseRotationOnSameLevel(const CQuestion& question, const Responses& responses,
                                             std::vector<int>& order, int position, int group) const;
    void SelectItemsWithIndent(const Responses& responses, int level, int offset, Responses& selected,
                               std::vector<int>& positions, std::vector<int>& childCounts) const;
    /// By translated caption; the indexes follow their responses. Draws from the thread's generator.
    void QuickSortModalites(Responses& responses, CDWordArray& indexes, int position) const;

private:
    struct Refusal;
    class RoutingInProgress;

    bool IsAnswerMandatory(const CQuestion& question) const;
    /// Each gives nothing for an answer that passes. The first may put "don't know" in the place of no code.
    std::optional<Refusal> CheckChoiceCount(const CQuestion& question, CDWordArray& codes, bool confirm,
                                            GridPlace grid) const;
    std::optional<Refusal> CheckAvailability(int position, const CQuestion& question, const CDWordArray& codes) const;
    std::optional<Refusal> CheckNumber(const CQuestion& question, CString text, bool confirm) const;
    std::optional<Refusal> CheckDate(const CQuestion& question, const CString& text, bool confirm) const;
    /// Make the error and run the on-error routings; the second also remembers the text. Always false.
    bool Refuse(int position, const Refusal& refusal, bool confirm, ErrorPtr& error);
    bool RefuseText(int position, const CString& text, const Refusal& refusal, bool confirm, ErrorPtr& error);
    CString FinishMessage(CMixedText text, int position) const;
    void StorePreviousEntry(int position, const CString& text);
    CMixedText GetMessageText(int32_t code) const;
    CString ComposeErrorMessage(int32_t code, int position, const CQuestion& question, const CMixedText* first,
                                const CMixedText* second) const;

    bool CanStoreAnswer(int position) const;
    void NoteQuotaAnswer(const CQuestion& question);
    void StoreIterationLoop(const CQuestion& loop, int position);
    /// Gives an iteration its item and makes it askable; kDontKnowCode empties and skips it.
    void StoreIterationItem(int iteration, int32_t code);
    void StoreScriptAnswer(int position, const CQuestion& question, const CTokenRunValue& value,
                           CMasqueAjaxImpact* impact);
    /// Gives the entry that was written.
    int StoreScriptLoopAnswer(int fromPosition, int position, const CQuestion& loop, const CTokenRunValue& value,
                              CMasqueAjaxImpact* impact);
    void StoreScriptIterations(int fromPosition, int position, const CQuestion& loop, const std::vector<int32_t>& codes,
                               CMasqueAjaxImpact* impact);

    CMixedText GetChosenCaptions(int position, const CQuestion& question) const;

    void ApplyLink(int position, const ResponseSummaries& responses, std::vector<bool>& inactive) const;
    /// The answer of an entry, or of all iterations of a loop; and those of the entries before `end` that are linked to
    /// it.
    void AppendLinkedAnswer(int position, std::vector<int32_t>& codes) const;
    void AppendAnswersLinkedTo(int source, int end, std::vector<int32_t>& codes) const;
    /// The entry at which an ignore-responses routing is evaluated for the list of `position`; -1 for none.
    int FindIgnoreRoutingEntry(const CFiltre& routing, int position) const;
    bool IsSkippedByOtherQuestion(int position) const;
    /// EvaluateCondition, timed for the host.
    bool EvaluateTimedCondition(const CFiltre& routing, int entry, CMasqueLanguageContext& cache) const;
    int GetLocalisedResource(int resource) const;
    ResponseItems MakeResponseItems(int position, const CQuestion& question, const Responses& responses) const;
    void FilterResponseItems(int position, const Responses& responses, const ResponseItems& items) const;
    void AddComboSemiOpens(const CQuestion& question, CElement& list, const CReponse& entry) const;
    /// The response ids that an order routing puts first; none when it does not apply.
    std::vector<int32_t> RunOrderRouting(const CFiltre& routing, const CQuestion& question, int position,
                                         CMasqueLanguageContext& cache) const;

    /// The routings whose evaluation is building a response list now, each with that list's entry.
    mutable std::vector<std::pair<const CFiltre*, int>> m_routingsInProgress;

    /// The lists that checking an answer to a closed question fills, kept so that they need not come from the heap on
    /// every page. A check that runs while another is under way finds them taken and makes its own.
    struct AvailabilityLists {
        ResponseSummaries responses;
        std::vector<bool> inactive;
        std::vector<CMixedText> captions;
        std::vector<bool> selectable;
        /// A response code and the response's place in `responses`, sorted.
        using Place = std::pair<int32_t, size_t>;
        std::vector<Place> places;
    };
    mutable AvailabilityLists m_availabilityLists;

    // ---- Translation: resolves {% scripts %}, then !!expressions!!, then ??names?? ----

public:
    /// A marker that fails is reported to the debugger and gives nothing; one that is not closed stays.
    CString Translate(const CString& text, const TranslateContext& context) const;
    /// "Translate the caption", in place.
    void TraduireLibelle(CString& text, int position, int32_t nesting, int32_t responseCode, CPropertyList* properties,
                         const CInternetPageState* pageState, TextTarget target = TextTarget::Plain) const;
    /// For a text that holds outside text already, or whose result is to be examined. CMixedText::Escaped completes it.
    CMixedText TranslateMixed(CMixedText text, const TranslateContext& context) const;
    /// The arguments that a program routing passes for its parameters text at the entry: the author's in number and
    /// order, each answer inside the argument where its marker stands, whatever it holds, and empty where it is.
    CStringArray TranslateProgramArguments(CString parameters, int position) const;
    /// The target of messages and captions: HTML unless the interview runs on classic screens of a desktop host.
    TextTarget GetPageTarget() const;
    /// Splits a caption into the text before its first block, one script for all blocks and the literals between them,
    /// and the text after the last. `positions` maps the caption to the script. False without a block, or with one that
    /// is not closed.
    static bool AddInLineScriptWriteEncodedRaw(const CString& caption, CString& head, CString& script, CString& tail,
                                               std::map<int, int>& positions);
    /// The caption position of a script position.
    static int AdjustInLineScriptStart(int scriptPosition, const std::map<int, int>& positions);
    /// The value of an expression as text; empty when it fails.
    CString EvaluateCode(const CString& expression, int position) const;

protected:
    /// One pass each, in place.
    void TraduireInline(CString& text, int position, int32_t nesting, const CInternetPageState* pageState) const;
    void TraduireDynamic(CString& text, int position, int32_t nesting, const CInternetPageState* pageState) const;
    void TraduireStatic(CString& text, int position, int32_t responseCode, CPropertyList* properties, int32_t nesting,
                        const CInternetPageState* pageState) const;
    void ReplaceString(CString& text, const CString& find, const CString& replacement) const;

    /// The lists that controls ask for by marker.
    CString GetLabelsAsXML(int position) const;
    CString GetResourcesAsXML(int position) const;
    CString GetSemiopensAsXML(const CQuestion& question) const;
    CString GetSubQuestionsAsXML(int position) const;

private:
    class TranslationLevel;

    CMixedText TranslateInline(CMixedText text, TranslateContext context) const;
    CMixedText TranslateDynamic(CMixedText text, TranslateContext context) const;
    CMixedText TranslateStatic(CMixedText text, TranslateContext context) const;
    CMixedText EvaluateMarkedExpression(const CString& expression, TranslateContext& context) const;
    /// The caption script compiled for the language's context, kept for the next translation; null when it does not
    /// compile, with the fault.
    std::shared_ptr<const CPrecompiledScript> CompileCaptionScript(CMasqueLanguage& language, const CString& script,
                                                                   bool emptyAllowed, ScriptFault& fault) const;
    /// `target` is the one of the whole text, which decides how a date answer reads.
    CMixedText ResolveName(const CString& name, const TranslateContext& context, TextTarget target) const;
    CMixedText GetMixedAnswerForCaption(int position, TextTarget target) const;
    bool ResolveKeyword(const CString& name, const TranslateContext& context, CMixedText& value) const;
    CMixedText GetMixedLabelsAsXML(int position) const;
    CMixedText GetMixedSemiopensAsXML(const CQuestion& question) const;

    /// The passes that are under way inside one another, whatever counter each began with.
    mutable int m_translationDepth = 0;
    /// The nesting ran away: nothing is translated until the work is back in the outermost text.
    mutable bool m_translationAbandoned = false;
    mutable CCaptionScripts m_captionScripts;
    /// Set by the default WriteToFullLog. Lines are written while the interview's lock is taken and while it is
    /// waited for, on any thread.
    mutable std::atomic<bool> m_isFullLogUnheard = false;

    // ---- Resources. A host that serves them from elsewhere overrides the virtuals. ----

public:
    virtual CString GetResourceUrl(int resource) const;
    /// The physical folder, which an attached debugger may rewrite.
    virtual void RetrieveResourcePath(const CInternetOptions* options, CString& path) const;
    /// Set the two resource paths before a page or a screen is prepared.
    virtual void UpdateResourcePath();
    virtual void UpdateResourcePath(const CDOMElement* page);
    virtual void UpdateResourcePath(const CEcran* screen);

protected:
    /// Makes the marker of the resources' URL that of their folder.
    void TransformResourceURLIntoPath(CString& text) const;
    /// Gives the elements whose resource is chosen by an expression that resource.
    void LinkDynamicResources(CEcran* screen) const;

    // ---- Screens ----

public:
    /// Binds the elements of the caller's copy of a screen to their entries, marks where the interview stops and runs
    /// the entries' imports. `forDisplay` also applies their value routings and translates the texts. A screen with
    /// questions needs a current position of at least 0.
    void PrepareScreenForDisplay(CEcran* screen, CMasqueAjaxImpact* impact, const EntryErrorList* errors,
                                 bool forDisplay);
    /// The same for the CloneTree() of a page, whose texts are translated only when it is rendered.
    void PreparePageForDisplay(CDOMElement* page, CMasqueAjaxImpact* impact, const EntryErrorList* errors,
                               bool forDisplay);
    /// A prepared copy of the active group's screen for a question, by its index; null when there is none.
    std::unique_ptr<CEcran> CreateScreenForQuestion(int questionIndex);
    /// "Prepare screen": drops from a prepared classic screen what is not asked, and fills in the answers.
    /// `multipleAsCheckBox` makes check boxes of the exclusive responses of multiple questions.
    void PreparerEcran(CEcran* screen, bool removeDisabled, bool multipleAsCheckBox) const;
    void FillElementWithResponse(CElement* element) const;
    /// The place of a response in an entry's answer, from 1; 0 when it is not there. The answer of a preliminary loop
    /// is that of all its iterations, and any typed text stands for kSemiOpenCode.
    int GetRankInAnswer(int position, int32_t responseCode) const;
    /// Whether a screen of these questions shows the entry: it is not skipped, or was skipped by a routing of one of
    /// them, which the respondent can still undo.
    bool IsShownAmong(const CReponse& entry, const std::vector<int>& questionIndexes) const;

    /// Adds the ids of the questions that a caption's markers read, and raises `found` when there is one.
    void FindQuestionDependenciesInCaption(CString caption, int position, std::set<int32_t>& questionIds,
                                           bool& found) const;
    /// Translate the live captions anew, as actions or as JavaScript statements. `position` serves for a caption
    /// without an entry, and names the captions of a classic screen, which keep the numbers that the screen's
    /// preparation gave them.
    void RunLiveLabels(const CDOMElement& page, CMasqueAjaxImpact& impact, int position) const;
    void RunLiveLabels(const CEcran& screen, CMasqueAjaxImpact& impact, int position) const;
    void RunLiveLabels(const CEcran& screen, CStringArray& statements, int position) const;

protected:
    /// Rotates the responses of the questions by giving their controls each other's places.
    void DoResponseRotationForScreenPreQMC(CEcran& screen, const std::vector<int>& questionIndexes) const;
    /// The caption element that goes with a response's control. A miss leaves `index` at the number of elements.
    static bool FindRelatedCaptionCtrl(const CEcran& screen, const CElement& control, int& index);
    /// "Carry out the sub-form": repeats the screen's band for the iterations of a loop, and appends the entries of the
    /// copies to `positions`.
    void EffectuerSousFormulaire(CEcran& screen, std::vector<int>& positions, const std::vector<int>& questionIndexes,
                                 bool forDisplay);

private:
    class ScreenEntryFinder;

    void RotateResponseControls(CEcran& screen, const CQuestion& question) const;
    /// Runs what precedes the display of these entries. The first of them from `stopFrom` on gets the stop mark.
    void OpenShownEntries(const std::set<int>& shown, int stopFrom, bool forDisplay);

    // ---- The interview file. An operation that answers false has set the last error. ----

public:
    using CObjet::Serialize;
    /// Writes in the questionnaire's format, and reads any. A damaged record throws, and the interview keeps what was
    /// read. A record that stops between two values after its entries, or whose quota is unreadable, only sets the last
    /// error.
    void Serialize(CArchiveVersion& archive) override;
    /// "Intvw12" in the interview's folder while it is in progress, "Intvw12.dat" after that. Number 0 means the seed.
    virtual CString GetFileName(bool withExtension, int32_t number, bool forRdq) const;
    /// Replaces the file without extension, atomically.
    virtual bool Save(int32_t number);
    virtual bool SaveToFile(CFile& file);
    /// The memory file may be left longer than the record.
    bool SaveToMemoryFile(CMemFile& memory);
    /// "Read" the file "PIntvw-a-b-c", or "Intvw12", of the interview's folder.
    virtual bool Lire(int32_t a, int32_t b, int32_t c, bool withExtension);
    virtual bool Lire(int32_t number, bool withExtension);
    virtual bool Read(const CString& path);
    virtual bool ReadFromFile(CFile& file);
    /// Never overwrites a completed interview.
    bool RenameAsCompleted(int32_t number, bool forRdq);
    bool DeleteFile(int32_t number, bool withExtension);

    /// Takes over the record of an interview of another copy of the questionnaire. Throws as Serialize does.
    void UpdateQuestionnaire(const CMasqueSaisie& other);
    /// Takes all but the last error, the resource paths, the posted values, the running recordings and the
    /// straightlining coefficients.
    void Copy(const CMasqueSaisie& other);
    uint32_t CalculateMemoryUsage(bool withoutSelf) const;
    /// Decodes the character references that older data has in its open answers.
    void UncodeUnicodeStrings();

private:
    class RecordFormat;

    void SetLastError(const CException& error);
    const std::shared_ptr<const std::function<void()>>& PutBackWhenUndone();
    /// The operation's result; false, with the last error, when it throws.
    template <class Operation>
    bool Attempt(Operation operation);

    // ---- Exchange as XML and as property lists ----

public:
    /// Adds an "Interview" element. `anonymise` leaves out what was answered to anonymous questions.
    void ToXml(CMarkup& xml, bool anonymise) const;
    /// Builds the interview anew from the current element. What cannot be placed is appended to `errors`.
    bool FromXml(CMarkup& xml, EntryErrorList& errors);

    /// The answers of the questions that are tied to a panel or a web link, by their import keys. Refused values are
    /// dropped.
    void GetPanelData(CPropertyList& list) const;
    void SetPanelData(const CPropertyList& list);
    void SetImportedDataWeb(const CPropertyList& list);
    /// Adds, by position, the paths of the open answers that begin with "lurl:". They are the respondent's text: the
    /// host must confine them to its capture folder.
    void FindLocalFilesToUpload(std::map<int, CString>& files) const;

protected:
    /// The entries from `first` to `last`, both included, as children of the current element.
    void SubInterviewToXML(CMarkup& xml, int first, int last, bool anonymise) const;
    /// The answers among the children of the current element, in the iterations of some items, the innermost loop
    /// first. Raises `found` when there is one.
    bool SubInterviewFromXML(CMarkup& xml, const CDWordArray& items, const CDWordArray& loops, EntryErrorList& errors,
                             bool& found);
    void GetData(CPropertyList& list, std::initializer_list<ImportType> origins) const;
    void SetData(const CPropertyList& list, std::initializer_list<ImportType> origins);

private:
    class XmlAnswerReader;

    void HeaderToXML(CMarkup& xml) const;
    /// Gives the position that follows the loop.
    int LoopToXML(CMarkup& xml, int position, int last, bool anonymise) const;
    /// Creates the entries too, and gives the position string.
    CString HeaderFromXML(CMarkup& xml);
    void SemiOpensFromXML(CMarkup& xml);
    /// Gives the answer its question, where the questionnaire has it.
    void AttachQuestion(CSemiOpen& semiOpen) const;
    /// Both are true when the value was taken.
    bool ImportValue(int position, const CQuestion& question, const CPropertyList& list, const CString& key);
    bool ImportClosedValue(int position, const CQuestion& question, const CString& value);
    void RunRoutingsAfterImport(int position);

    // ---- External calls ----

public:
    /// Takes the answer of an entry from a database, when its question asks for that. False when the query failed.
    virtual bool DoODBCImport(int position);
    /// The calls made so far, with their responses.
    CString GetExternalCallsAsJson() const;
    void SetExternalCallsFromJson(const CString& json);
    /// Recordings are not stored: this restarts those that the routings before the current position left running.
    void ReenableRecordings();
    /// The longest response body, in bytes of UTF-8, that the interview keeps of a web-service call. The routing gets
    /// the whole body; a longer one is kept cut, and the call is then made again rather than replayed.
    static constexpr size_t kDefaultRecordedBodyLimit = 64 * 1024;
    void SetRecordedBodyLimit(size_t bytes) { m_recordedBodyLimit = bytes; }

protected:
    /// Names and values, in their order on the wire.
    using Headers = std::vector<std::pair<CString, CString>>;
    /// Texts in UTF-8.
    using CallTexts = std::vector<std::string>;

    /// A request and its response, kept so that a replay does not repeat the call. The request holds no credentials.
    struct ExternalCall {
        MaskExternalCallType kind = MaskExternalCallType::Query;
        CallTexts input;
        CallTexts output;
    };

    struct Recording {
        CString name;
        int endPosition = 0;
    };

    virtual void IntegrerQueryWebService(int position, const CFiltre& routing, bool skipOnly,
                                         CMasqueLanguageContext* cache, CMasqueAjaxImpact* impact);
    /// Both take the translated request, send it and apply the response. The second waits too, unless it is overridden.
    virtual void RunSynchronousWebService(const CFiltre& routing, int position, const CString& url, const CString& body,
                                          const Headers& headers, const CString& surveyName,
                                          CMasqueLanguageContext* cache, CMasqueAjaxImpact* impact);
    virtual void RunAsynchronousWebService(const CFiltre& routing, int position, const CString& url,
                                           const CString& body, const Headers& headers, const CString& surveyName);
    virtual void LogStartToWebServiceCall(const CString& /*surveyName*/, int32_t /*seed*/, const CString& /*url*/,
                                          bool /*wait*/)
    {}
    virtual void LogResultToWebServiceCall(const CString& /*surveyName*/, int32_t /*seed*/, int /*status*/,
                                           const CString& /*text*/)
    {}
    static void QueryWebServiceCallBack(int status, const Headers& responseHeaders, const CString& body,
                                        void* callContext);
    /// A response as it is kept: the status, the body, then the name and the value of each header.
    static CallTexts MakeWebServiceOutput(int status, const Headers& responseHeaders, const CString& body);
    /// Stores the body in the routing's target, or runs its success or error script.
    void RunWebServiceResult(const CFiltre& routing, int position, CMasqueLanguageContext* cache,
                             CMasqueAjaxImpact* impact, const CallTexts& output);

    /// Adding replaces the response of an equal request. A search that fails leaves its last argument alone.
    void AddWebService(const CString& method, const CString& url, const CString& body, const Headers& headers,
                       const CallTexts& output);
    bool FindRunWebService(const CString& method, const CString& url, const CString& body, const Headers& headers,
                           CallTexts& output) const;
    void AddRunQuery(const CString& connection, const CString& query, const CallTexts& values);
    bool FindRunQuery(const CString& connection, const CString& query, CallTexts& values) const;
    bool FindExternalCall(MaskExternalCallType kind, const CallTexts& input, CallTexts& output) const;

    virtual bool IntegrerStartQuery(int position, const CFiltre& routing, CMasqueAjaxImpact* impact);
    virtual void IntegrerStartProgram(int position, const CFiltre& routing, CMasqueAjaxImpact* impact);
    /// True when a recording was started.
    virtual bool IntegrerStartRecording(int position, const CFiltre& routing, CMasqueAjaxImpact* impact);
    /// Stops the latest recording when none has that name. Always true.
    virtual bool IntegrerStopRecording(int position, const CString& name, CMasqueAjaxImpact* impact);
    /// Stops the recordings whose end the interview has passed.
    void CheckRecordings();

private:
    struct WebServiceCall;
    struct DatabaseRequest;

    /// A request as it may be kept: credentials give way to their digest, and connection passwords are masked.
    static CallTexts WithoutCredentials(MaskExternalCallType kind, CallTexts input);
    /// The index of the record of a request, or -1. A web-service request finds its record whether it is cut or not.
    int IndexOfExternalCall(MaskExternalCallType kind, const CallTexts& input) const;
    void AddExternalCall(MaskExternalCallType kind, const CallTexts& input, const CallTexts& output);
    void RunWebServiceScript(const CFiltre& routing, int position, CMasqueLanguageContext* cache,
                             CMasqueAjaxImpact* impact, const CallTexts& output);
    /// Translates the text of a path, a connection or program parameters, in which resources are files.
    CMixedText TranslateWithResourcePaths(CString text, int position, TextTarget target) const;
    DatabaseRequest MakeDatabaseRequest(int position, const CString& connection, TextTarget connectionTarget,
                                        const CString& query) const;
    /// DoODBCImport for an entry whose question does take its answer from a database.
    bool ImportFromDatabase(int position, const CQuestion& question);
    /// Logs the query, and keeps the values when it succeeds.
    bool RunImportQuery(int position, const CQuestion& question, const DatabaseRequest& request, CallTexts& values);

    // ---- State ----

private:
    friend class CMasqueSaisieErrorStoring;

    const CQuestionnaire* m_questionnaire = nullptr;
    CEntryList m_entries;
    /// The entries that questions outside every loop stand for, which are the same wherever a script names them from
    /// for as long as the entries and the places of the questionnaire's questions stay as they are: the scripts of a
    /// page name the same few questions over and over.
    struct RelatedEntries {
        /// A page names few questions; beyond these the others are looked up each time.
        static constexpr size_t kKept = 32;
        const CQuestionnaire* questionnaire = nullptr;
        uint64_t places = 0;
        uint64_t entries = 0;
        std::vector<std::pair<const CQuestion*, int>> found;
    };
    mutable RelatedEntries m_relatedEntries;
    /// Mutable for SendRoutingDebugPoint alone.
    mutable int m_position = -1;
    /// Counts the moves made by SetReponseActive, which jumps back use too; only a change of it means anything.
    uint32_t m_positionMoves = 0;
    /// Counts the entries that a routing skipped or brought back; only a change of it means anything.
    uint32_t m_skipChanges = 0;
    /// While GetActiveScreen shows a screen, what that showing has run; null otherwise.
    ShowingRuns* m_showing = nullptr;
    SemiOpens m_semiOpens;
    int32_t m_lastSemiOpenCode = kSemiOpenCodeBase;
    bool m_created = false;

    int32_t m_seed = 0;
    int32_t m_interviewId = 0;
    CUndoable<int32_t> m_givenKey;
    ValuesUnreadForWantOfKey m_unreadForWantOfKey;
    struct CodesOfAWrite {
        std::shared_ptr<const CSemiOpenCodes> codes;
        CWorkMark work;
    };
    std::vector<CodesOfAWrite> m_codesOfWrites;  ///< The oldest first.
    /// What a rollback of a noted write runs; made with the first note, and not copied, as it names this interview.
    std::shared_ptr<const std::function<void()>> m_putBackWhenUndone;
    bool m_codesHeld = false;
    CGuid m_guid;
    int32_t m_questionnaireRevision = 0;
    int m_revisionIncrement = 0;
    CString m_directory;
    CString m_lastError;

    int32_t m_languageId = 0;
    int16_t m_errorLanguage = 0;
    int32_t m_charset = -1;
    int32_t m_versionId = -1;
    int32_t m_group = 0;
    InterviewMode m_mode = InterviewMode::Web;
    CString m_resourcePath;
    CString m_resourcePathForCaption;
    bool m_enforceMandatoryQuestions = true;
    bool m_execQuery = true;
    PreviousEntries m_previousEntries;

    int32_t m_agentId = 0;
    CString m_agentName;
    CString m_password;
    int32_t m_panelId = -1;
    int32_t m_panelSurveyId = 0;
    int32_t m_listId = -1;
    CString m_broker;
    CString m_brokerPanelId;
    int32_t m_callId = 0;
    int m_callCount = 0;
    CString m_callInfo;
    CString m_ivrNumber;
    CString m_ipAddress;
    CString m_deviceId;
    double m_latitude = 0;
    double m_longitude = 0;
    CString m_browser;
    CString m_webIdentity;
    CString m_webCapabilities;
    CString m_webResolution;
    int32_t m_resolutionX = 0;
    int32_t m_resolutionY = 0;

    COleDateTime m_startTime;
    COleDateTime m_endTime;
    int m_startTimeOffset = 0;
    int m_endTimeOffset = 0;
    int m_currentUTCOffset = kUnknownUTCOffset;

    bool m_completed = false;
    ForcedCompletionState m_completionState = ForcedCompletionState::None;
    /// The routing that forced the completion state.
    int m_completionPosition = -1;
    int32_t m_completionRoutingId = -1;
    int16_t m_mainInterviewCode = 0;
    int32_t m_secondaryInterviewCode = 0;
    bool m_saveInterview = true;
    bool m_modified = false;

    mutable std::unique_ptr<CQuota> m_quota;
    bool m_quotaModified = false;
    CByteArray m_quotaCategory;

    int32_t m_keyStrokeCount = 0;
    int m_clickCount = 0;
    double m_speed = 0;
    double m_duration = 0;
    int32_t m_errorsOnVerifyCount = -1;
    CKeyInSession m_keyInSession;
    CFraudDetectionState m_fraud;

    /// Lists that each page fills, kept so that they need not come from the heap every time. An operation that runs
    /// while another is using them finds them taken and makes its own.
    struct ClosedAnswerLists {
        /// The codes as posted, as checked and as stored.
        CDWordArray posted;
        CDWordArray checked;
        std::vector<int32_t> stored;
    };
    ClosedAnswerLists m_closedAnswerLists;
    /// The routings that an entry runs.
    std::vector<const CFiltre*> m_entryRoutings;

    std::vector<ExternalCall> m_externalCalls;
    size_t m_recordedBodyLimit = kDefaultRecordedBodyLimit;
    /// In the order in which they were started.
    std::vector<Recording> m_recordings;
    CWnd* m_debugWindow = nullptr;
};

}  // namespace velto
