// Interviews in memory and in files, their quotas, and the saves that the library leaves to its host.

#include <algorithm>

#include "interview/masque_saisie.h"
#include "platform/crypto.h"
#include "platform/encoding.h"
#include "velto_host.h"
#include "web-server/server_codes.h"
#include "web_exchange.h"

namespace velto::host {
namespace {

constexpr std::chrono::seconds kSweepInterval{1};

HostInterview& AsHost(CHttpMasqueSaisie& interview)
{
    // Every interview of this host comes from CreateMasque or LoadMasque.
    return static_cast<HostInterview&>(interview);
}

bool EndedWithoutSaving(const CMasqueSaisie& interview)
{
    return interview.IsCompleted() && interview.GetCompletionState() == ForcedCompletionState::NoSave;
}

/// What the file keeps of an interview that a routing ended without saving: none of the respondent's answers and
/// nothing that tells who the respondent is, only its outcome, its times, its language and its place, which show its
/// end page again. Null, with the reason, when the record cannot be made.
std::unique_ptr<HostInterview> OutcomeOnly(const HostInterview& interview, CString& error)
{
    auto kept = std::make_unique<HostInterview>(interview.GetSurvey(), interview.GetSeed());
    kept->SetCurrentUTCOffset(interview.GetCurrentUTCOffset());
    kept->SetStartTimeUTC(interview.GetStartTimeUTC());
    if (!kept->Creer(interview.GetSeed(), interview.GetLastId(), true)) {
        error = kept->GetLastError();
        return nullptr;
    }
    kept->SetGUID(interview.GetGUID());
    // Past its last entry, where its end page is translated.
    kept->SetReponseActive(interview.GetReponseActive());
    kept->SetStartTimeUTCOffset(interview.GetStartTimeUTCOffset());
    kept->SetEndTimeUTC(interview.GetEndTimeUTC());
    kept->SetEndTimeUTCOffset(interview.GetEndTimeUTCOffset());
    kept->SetLanguageId(interview.GetLanguageId());
    kept->SetErrorLanguage(interview.GetErrorLanguage());
    kept->SetCharset(interview.GetCharset());
    kept->SetCompleted(true);
    kept->SetCompletionState(ForcedCompletionState::NoSave);
    kept->SetMainInterviewCode(interview.GetMainInterviewCode());
    kept->SetSecondaryInterviewCode(interview.GetSecondaryInterviewCode());
    return kept;
}

}  // namespace

std::string VeltoHost::NewSessionOwner()
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::array<uint8_t, 24> bytes{};
    if (!FillRandom(bytes))
        return {};
    std::string owner;
    for (const uint8_t byte : bytes) {
        owner += kDigits[byte >> 4];
        owner += kDigits[byte & 15];
    }
    return owner;
}

int32_t VeltoHost::GetNewInterviewNumber()
{
    return m_files.NewNumber();
}

WebInterviewPtr VeltoHost::CreateMasque(const CHttpQuestionnaireVirtual& questionnaire, int32_t number, CreationKind)
{
    auto interview = std::make_shared<HostInterview>(static_cast<const HostSurvey&>(questionnaire), number);
    interview->SetPassword(m_ticket.For(number));
    // The browser that starts the interview holds its session.
    interview->SetSessionOwner(NewSessionOwner());
    if (t_request)
        t_request->created = interview;
    return interview;
}

bool VeltoHost::HandOut(int32_t number, const HostInterviewPtr& interview, CLockedMasqueVirtualPtr& holder,
                        bool withoutRequest, CString* error)
{
    holder.SetMasque(interview);
    if (!holder.Lock(u"VeltoHost::HandOut", __LINE__, static_cast<uint32_t>(m_settings.lockTimeout.count()))) {
        holder.SetMasque(nullptr);
        if (error)
            *error = u"another request has held the interview for too long";
        return false;
    }
    if (!m_cache.Holds(number, interview.get())) {
        // It was saved and dropped while this request waited; the caller looks again.
        holder.SetMasque(nullptr);
        return false;
    }
    m_cache.MarkUsed(number, withoutRequest);
    return true;
}

bool VeltoHost::FindMasqueInCache(int32_t surveyId, int32_t interviewId, CLockedMasqueVirtualPtr& interview,
                                  CString* error, bool)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::optional<InterviewCache::Cached> cached = m_cache.Find(interviewId);
        if (!cached || cached->surveyId != surveyId)
            return false;
        CString busy;
        if (HandOut(interviewId, cached->interview, interview, false, &busy))
            return true;
        if (!busy.IsEmpty()) {
            if (error)
                *error = busy;
            return false;
        }
    }
    return false;
}

bool VeltoHost::LoadMasque(const CHttpQuestionnaireVirtual* questionnaire, int32_t interviewId,
                           const CString& interviewText, CLockedMasqueVirtualPtr& interview, CString* error, bool*)
{
    const auto* survey = dynamic_cast<const HostSurvey*>(questionnaire);
    // An interview is handed out only for its own survey. A web-service answer comes without an "Intvw" text.
    if (!survey || m_files.SurveyOf(interviewId) != survey->GetHostId() ||
        (!interviewText.IsEmpty() && m_ticket.Read(interviewText) != interviewId))
        return false;
    const bool withoutRequest = interviewText.IsEmpty();

    for (int attempt = 0; attempt < 3; ++attempt) {
        if (const std::optional<InterviewCache::Cached> cached = m_cache.Find(interviewId)) {
            CString busy;
            if (HandOut(interviewId, cached->interview, interview, withoutRequest, &busy))
                return true;
            if (!busy.IsEmpty()) {
                if (error)
                    *error = busy;
                return false;
            }
            continue;
        }

        // Locked before it is known to anyone, so that a request that finds it waits until it is read.
        auto loaded = std::make_shared<HostInterview>(*survey, interviewId);
        interview.SetMasque(loaded);
        interview.Lock(u"VeltoHost::LoadMasque", __LINE__, CHttpMasqueSaisie::kWaitForever);
        if (m_cache.Insert(interviewId, survey->GetHostId(), loaded) != loaded) {
            interview.SetMasque(nullptr);
            continue;
        }
        CString reason;
        if (!ReadRecord(*loaded, reason)) {
            m_cache.Remove(interviewId, loaded.get());
            interview.SetMasque(nullptr);
            if (error)
                *error = reason;
            return false;
        }
        m_cache.MarkUsed(interviewId, withoutRequest);
        return true;
    }
    return false;
}

bool VeltoHost::SaveMasque(const WebInterviewPtr& interview, bool created)
{
    HostInterview& saved = AsHost(*interview);
    const HostSurvey& survey = saved.GetSurvey();
    const int32_t number = saved.GetSeed();
    const bool held = m_cache.Holds(number, &saved);
    // A failed save puts the file's record in the place of the object, which the failed request may still hold with
    // what the file does not: that object is never written.
    if (!created && !held) {
        interview->SetLastError(u"the interview was taken back to its last save");
        return false;
    }
    // Nothing that comes after an interview's end changes its file or its results.
    if (saved.IsEndOnDisk()) {
        m_cache.MarkSaved(number, &saved);
        return true;
    }
    CString error;
    std::unique_ptr<HostInterview> outcome;
    if ((EndedWithoutSaving(saved) && !(outcome = OutcomeOnly(saved, error))) ||
        !m_files.Write(outcome ? *outcome : saved, survey, created, error)) {
        interview->SetLastError(error);
        // A request's save: its answer becomes error 116, and the interview must not go on from what it did not
        // save. The sweep's own saves keep what only a web-service answer brought, to try again.
        if (held && t_request)
            TakeBackToItsFile(std::static_pointer_cast<HostInterview>(interview));
        return false;
    }
    saved.SetEndOnDisk(saved.HasEnded());
    if (created) {
        m_files.Register(number, survey.GetHostId());
        m_cache.Insert(number, survey.GetHostId(), std::static_pointer_cast<HostInterview>(interview));
    }
    m_cache.MarkSaved(number, &saved);
    if (outcome && t_request) {
        auto& ended = t_request->endedWithoutSaving;
        const auto kept = std::static_pointer_cast<HostInterview>(interview);
        if (std::find(ended.begin(), ended.end(), kept) == ended.end())
            ended.push_back(kept);
    }
    if (saved.IsCompleted())
        m_results.Saved(survey.GetHostId(), number);
    return true;
}

bool VeltoHost::ReadRecord(HostInterview& interview, CString& error) const
{
    const int32_t number = interview.GetSeed();
    if (!m_files.Read(interview, interview.GetSurvey(), number, error))
        return false;
    interview.SetPassword(m_ticket.For(number));
    interview.SetEndOnDisk(interview.HasEnded());
    return true;
}

void VeltoHost::TakeBackToItsFile(const HostInterviewPtr& interview)
{
    const int32_t number = interview->GetSeed();
    auto fresh = std::make_shared<HostInterview>(interview->GetSurvey(), number);
    CString error;
    if (!ReadRecord(*fresh, error)) {
        // The next request reads the file.
        m_cache.Remove(number, interview.get());
        return;
    }
    // The browser that holds the session keeps it.
    fresh->SetSessionOwner(interview->GetSessionOwner());
    m_cache.Replace(number, interview.get(), fresh);
}

void VeltoHost::KeepOnlyItsOutcome(const HostInterviewPtr& interview)
{
    const int32_t number = interview->GetSeed();
    CLockedMasqueVirtualPtr holder;
    holder.SetMasque(interview);
    const bool locked =
        holder.Lock(u"VeltoHost::KeepOnlyItsOutcome", __LINE__, static_cast<uint32_t>(m_settings.lockTimeout.count()));
    if (locked && !m_cache.Holds(number, interview.get()))
        return;
    CString error;
    // The page that waits for the browser's redirect stays: it is the one that the respondent was meant to see.
    if (locked && ReadRecord(*interview, error))
        return;
    if (locked)
        LogError(u"VeltoHost::KeepOnlyItsOutcome", u"%s", {error});
    // The next request reads the file.
    m_cache.Remove(number, interview.get());
}

void VeltoHost::OnInterviewNotInCache(CHttpInputVirtual& request, CHttpOutputVirtual& response, int32_t surveyId,
                                      int32_t interviewId, CString)
{
    CLockedMasqueVirtualPtr interview;
    CString error;
    bool unused = false;
    if (OpenMasque(surveyId, interviewId, request.GetRequestParameters().Get(u"Intvw"), interview, unused, &error) &&
        interview.IsValid() && interview->IsCreated())
        return OnRestartAfterShortInactivity(request, response, interview, true);
    LogError(u"VeltoHost::OnInterviewNotInCache", u"Cannot open interview %ld: %s", {interviewId, error});
    response.ShowGeneralErrorPage(ServerError::IncorrectParameter, {});
}

bool VeltoHost::ShouldRestartFinishedInterview(const CHttpMasqueSaisie&)
{
    // A refresh of the final page must not open the interview again.
    return false;
}

bool VeltoHost::CheckMasqueIncrement(CHttpInputVirtual& request, CHttpOutputVirtual& response,
                                     CLockedMasqueVirtualPtr& interview, const CString& increment, bool liveRouting)
{
    if (EqualsNoCase(request.GetRequestParameters().Get(u"Action"), u"DoInterview") ||
        increment == FromUtf8(std::to_string(interview->GetRevisionIncrement())))
        return true;
    // A page posted twice, or an old one: nothing of it is stored, and the browser sees where the interview is.
    if (liveRouting)
        response.ShowGeneralErrorInJson(ServerError::IncorrectParameter, {});
    else
        response.Redirect(GetBaseURL(request) + kExtensionPath + u"?" +
                          interview->GetDoInterviewQuery(request, response));
    return false;
}

bool VeltoHost::SaveOrAnswer(CHttpOutputVirtual& response, const WebInterviewPtr& interview, OutputFormat format,
                             const CString& context)
{
    if (SaveMasque(interview, false))
        return true;
    LogError(context, u"Cannot Save Interview %ld. Error: %s", {interview->GetSeed(), interview->GetLastError()});
    if (format == OutputFormat::Html)
        AnswerInterviewError(response, interview->GetHttpQuestionnaire(), ServerError::SaveFailed, interview, {});
    else
        response.ShowGeneralError(format, ServerError::SaveFailed);
    return false;
}

void VeltoHost::SendInterviewHeartBeat(const CHttpMasqueSaisie& interview, HeartBeatKind kind,
                                       CHttpOutputVirtual* response)
{
    // The library does not save at the first screen, which is where the browser's identity is stored: the host saves
    // then, while the answer can still become error 116.
    if (kind != HeartBeatKind::FirstScreen || !response)
        return;
    const std::optional<InterviewCache::Cached> cached = m_cache.Find(interview.GetSeed());
    if (cached && cached->interview.get() == &interview)
        SaveOrAnswer(*response, cached->interview, OutputFormat::Html, u"VeltoHost::SendInterviewHeartBeat");
}

void VeltoHost::PrepareQuotaCheck(const WebInterviewPtr&) {}

bool VeltoHost::CheckQuota(const WebInterviewPtr& interview, CString& quotaText)
{
    return !AsHost(*interview).GetSurvey().GetHostQuota().IsFull(*interview, &quotaText);
}

bool VeltoHost::VerifyQuota(CHttpInputVirtual& request, CHttpOutputVirtual& response, const WebInterviewPtr& interview,
                            int position, OutputFormat format)
{
    if (CHttpMasqueServerVirtual::VerifyQuota(request, response, interview, position, format))
        return true;
    SaveOrAnswer(response, interview, format, u"VeltoHost::VerifyQuota");
    return false;
}

void VeltoHost::OnCompletedInterview(CHttpInputVirtual& request, CHttpOutputVirtual& response,
                                     const WebInterviewPtr& interview, bool& done, OutputFormat format)
{
    SurveyQuota& quota = AsHost(*interview).GetSurvey().GetHostQuota();
    if (!quota.HasQuota()) {
        CHttpMasqueServerVirtual::OnCompletedInterview(request, response, interview, done, format);
        if (!SaveOrAnswer(response, interview, format, u"VeltoHost::OnCompletedInterview"))
            done = false;
        return;
    }
    // One step for all respondents of the survey: the test and the completion, whose count then stands for the tests
    // of the others until its save has ended. The save itself runs outside the lock, beside those of the others.
    std::unique_lock lock = quota.Lock();
    if (quota.IsFullForComplete(lock, *interview)) {
        // Another respondent has filled the cell since this one's last page.
        lock.unlock();
        done = false;
        VerifyQuota(request, response, interview, interview->GetReponseActive(), format);
        return;
    }
    CHttpMasqueServerVirtual::OnCompletedInterview(request, response, interview, done, format);
    const int32_t number = interview->GetSeed();
    if (interview->IsCompleted() && !interview->IsForcedIncomplete())
        quota.BeginCount(*interview);
    lock.unlock();
    // Whatever the save does, its count ends, so that no test waits for it for ever.
    struct CountEnding {
        SurveyQuota& quota;
        int32_t number;
        bool saved = false;
        ~CountEnding() { quota.EndCount(number, saved); }
    } ending{quota, number};
    ending.saved = SaveOrAnswer(response, interview, format, u"VeltoHost::OnCompletedInterview");
    if (!ending.saved)
        done = false;
}

void VeltoHost::RebuildQuotaCounts()
{
    for (const auto& survey : m_catalog.All()) {
        SurveyQuota& quota = survey->GetHostQuota();
        if (!quota.HasQuota())
            continue;
        for (const int32_t number : m_files.NumbersOf(survey->GetHostId())) {
            HostInterview interview(*survey, number);
            CString error;
            if (!m_files.Read(interview, *survey, number, error))
                LogError(u"VeltoHost::RebuildQuotaCounts", u"%s", {error});
            else if (interview.IsCompleted() && !interview.IsForcedIncomplete())
                quota.CountComplete(interview);
        }
    }
}

void VeltoHost::SweepLoop()
{
    std::unique_lock lock(m_sweepLock);
    while (!m_sweepWake.wait_for(lock, kSweepInterval, [this] { return m_stopSweeping; })) {
        lock.unlock();
        Sweep(false);
        lock.lock();
    }
}

void VeltoHost::Sweep(bool all)
{
    for (const InterviewCache::Cached& cached : m_cache.All()) {
        CLockedMasqueVirtualPtr holder;
        holder.SetMasque(cached.interview);
        // A busy interview is looked at again at the next sweep, except at the end.
        const uint32_t wait = all ? static_cast<uint32_t>(m_settings.lockTimeout.count()) : 0;
        if (!holder.Lock(u"VeltoHost::Sweep", __LINE__, wait))
            continue;
        const std::optional<InterviewCache::State> state = m_cache.StateOf(cached.number, cached.interview.get());
        if (!state)
            continue;
        // A save that is on disk in the journal alone: its file is written again, and read from memory until then.
        m_files.WriteAgain(cached.number);
        const bool idle = all || state->idle >= m_settings.idleTimeout;
        if (!state->pendingSave && !idle)
            continue;
        if ((state->pendingSave || state->usedSinceSave) && !SaveMasque(holder, false)) {
            LogError(u"VeltoHost::Sweep", u"Cannot Save Interview %ld. Error: %s",
                     {cached.number, cached.interview->GetLastError()});
            continue;
        }
        if (idle && !m_files.IsUnwritten(cached.number))
            m_cache.Remove(cached.number, cached.interview.get());
    }
    // One that left memory after a failed save waits too: it is written under a lock that any request for it meets.
    for (const int32_t number : m_files.UnwrittenNumbers()) {
        const HostSurvey* survey = m_catalog.Find(m_files.SurveyOf(number));
        if (!survey || m_cache.Find(number))
            continue;
        auto standIn = std::make_shared<HostInterview>(*survey, number);
        CLockedMasqueVirtualPtr holder;
        holder.SetMasque(standIn);
        holder.Lock(u"VeltoHost::Sweep", __LINE__, CHttpMasqueSaisie::kWaitForever);
        if (m_cache.Insert(number, survey->GetHostId(), standIn) != standIn)
            continue;
        m_files.WriteAgain(number);
        m_cache.Remove(number, standIn.get());
    }
    m_files.Checkpoint();
}

void VeltoHost::SaveAll()
{
    Sweep(true);
}

}  // namespace velto::host
