/*
 * Sets up an interview from its questionnaire and keeps the data around its answers: times, quota,
 * screen resolution and keying statistics. The questionnaire is held as a plain pointer and may be
 * null, so the methods that read it test it first. Times are kept as a UTC value with an offset,
 * and the local time is worked out on reading. Keying counts go both to the interview's totals and
 * to the current keying record, which StartKeyInSession resets and EndKeyInSession completes.
 */
#include "interview/masque_saisie.h"

#include "foundation/static_tools.h"
#include "foundation/time_tools.h"
#include "model/question.h"
#include "model/semi_open.h"
#include "platform/path.h"
#include "questionnaire/questionnaire.h"
#include "quota/quota.h"
#include "web-pages/internet_options.h"

namespace velto {

const CRuntimeClass CMasqueSaisie::kRuntimeClass = CRuntimeClass::Of<CMasqueSaisie, CObjet>("CMasqueSaisie");

CMasqueSaisie::CMasqueSaisie(const CQuestionnaire* questionnaire)
    : m_startTime(COleDateTime::Null()), m_endTime(COleDateTime::Null())
{
    SetQuestionnaire(questionnaire);
    // Without a questionnaire the language, revision and paths keep their member defaults.
    if (!questionnaire)
        return;
    m_languageId = questionnaire->GetDefaultLanguageId();
    SetCurrentErrorLanguage(m_languageId);
    m_questionnaireRevision = questionnaire->GetRevisionID();
    m_directory = questionnaire->GetTemporaryPath();
    m_resourcePath = questionnaire->GetInternetOptions().GetResourceLivePath();
    m_resourcePathForCaption = m_resourcePath;
}

CMasqueSaisie::CMasqueSaisie(const CMasqueSaisie& other) : CObjet(other)
{
    Copy(other);
}

// Defined here because the header only forward-declares CQuota and CSemiOpen, and destroying their
// unique_ptr members needs the complete types.
CMasqueSaisie::~CMasqueSaisie() = default;

void CMasqueSaisie::SetQuestionnaire(const CQuestionnaire* questionnaire)
{
    m_questionnaire = questionnaire;
    m_entries.SetQuestionnaire(questionnaire);
    for (const auto& semiOpen : m_semiOpens) {
        // Starts at null for each answer, so that one whose id is not found does not take the
        // question of the answer before it.
        CQuestion* question = nullptr;
        if (questionnaire)
            questionnaire->FindQuestionById(semiOpen->GetCodeQuestion(), question);
        semiOpen->SetQuestion(question);
    }
}

void CMasqueSaisie::SetDirectory(const CString& folder)
{
    m_directory = WithTrailingSeparator(folder);
}

void CMasqueSaisie::SetCurrentErrorLanguage(int32_t languageId)
{
    m_errorLanguage = CQuestionnaire::GetErrorLanguageFromLanguage(languageId);
}

bool CMasqueSaisie::IsPreviousEntryFor(const CString& name, CString& value) const
{
    const auto found = m_previousEntries.find(name);
    if (found == m_previousEntries.end())
        return false;
    value = found->second;
    return true;
}

void CMasqueSaisie::SetBrokerId(const CString& broker, const CString& panelId)
{
    m_broker = broker;
    m_brokerPanelId = panelId;
}

void CMasqueSaisie::SetWebResolution(const CString& text)
{
    m_webResolution = text;
    ParseWebResolution();
}

void CMasqueSaisie::ParseWebResolution()
{
    // An empty text keeps the resolutions already set, whereas any other text resets both first.
    // For example, "screen-width:1920,depth:24" gives 1920 and 0.
    if (m_webResolution.IsEmpty())
        return;
    m_resolutionX = 0;
    m_resolutionY = 0;

    CStringArray items;
    CStringArray parts;
    CStaticTools::LireChaineSeparateurString(m_webResolution, u',', items);
    for (const CString& item : items) {
        CStaticTools::LireChaineSeparateurString(item, u':', parts);
        if (parts.size() != 2)
            continue;
        if (parts[0] == u"screen-width")
            m_resolutionX = CStaticTools::ToLong(parts[1]);
        else if (parts[0] == u"screen-height")
            m_resolutionY = CStaticTools::ToLong(parts[1]);
    }
}

COleDateTime CMasqueSaisie::GetStartTime() const
{
    return CTimeTools::DateTimeUTCToLocal_offset(m_startTime, m_startTimeOffset);
}

void CMasqueSaisie::SetStartTime(const COleDateTime& local)
{
    m_startTime = CTimeTools::DateTimeLocalToUTC(local);
    m_startTimeOffset = CTimeTools::GetCurrentUTCOffsetLocal();
}

void CMasqueSaisie::SetStartTime(const COleDateTime& utc, int offset)
{
    if (utc.IsValid())
        m_startTime = utc;
    m_startTimeOffset = offset;
}

COleDateTime CMasqueSaisie::GetEndTime() const
{
    return CTimeTools::DateTimeUTCToLocal_offset(m_endTime, m_endTimeOffset);
}

void CMasqueSaisie::SetEndTime(const COleDateTime& local)
{
    m_endTime = CTimeTools::DateTimeLocalToUTC(local);
    m_endTimeOffset = CTimeTools::GetCurrentUTCOffsetLocal();
}

void CMasqueSaisie::SetEndTime(const COleDateTime& utc, int offset)
{
    // An invalid time keeps the earlier end, yet the offset below is still replaced.
    if (utc.IsValid())
        m_endTime = utc;
    m_endTimeOffset = offset;
}

const CQuota& CMasqueSaisie::GetQuota() const
{
    // Even a read through the const form creates the quota, after which HasQuota answers true;
    // call HasQuota first where the difference matters.
    if (!m_quota)
        m_quota = std::make_unique<CQuota>();
    return *m_quota;
}

CQuota& CMasqueSaisie::GetQuota()
{
    // The cast picks the const overload, which creates the quota; a plain call would recurse into
    // this method without end.
    std::as_const(*this).GetQuota();
    return *m_quota;
}

void CMasqueSaisie::SetQuota(const CQuota& quota)
{
    // GetQuota guarantees that m_quota exists before it is dereferenced below.
    GetQuota() = quota;
    if (m_questionnaire)
        m_quota->FillMissingInfo(*m_questionnaire);
}

bool CMasqueSaisie::IsStoreQuotasInDat() const
{
    return !m_questionnaire || m_questionnaire->GetInternetOptions().IsStoreQuotasInDat();
}

void CMasqueSaisie::AddStrokeCount(int32_t count)
{
    // The total runs on across sessions: with 120 strokes so far, a new session and 5 more give
    // 125 here and 5 in the record.
    m_keyStrokeCount += count;
    m_keyInSession.AddKeyStrokeCount(count);
}

void CMasqueSaisie::AddErrorsOnVerifyCount(int32_t count)
{
    // StartVerification must come first: the total starts at -1, so adding 2 without it would give
    // 1.
    m_errorsOnVerifyCount += count;
    m_keyInSession.AddErrorsOnVerifyCount(count);
}

void CMasqueSaisie::StartKeyInSession(KeyInReason reason)
{
    // Seed and agent are copied at this moment, so set both before starting; later changes do not
    // reach the record.
    m_keyInSession.SetSeed(m_seed);
    m_keyInSession.SetStartTime(CTimeTools::GetCurrentTimeUTC());
    m_keyInSession.SetKeyInReason(reason);
    m_keyInSession.SetKeyInAgentID(m_agentId);
    m_keyInSession.SetKeyStrokeCount(0);
    m_keyInSession.SetErrorsOnVerifyCount(0);
}

void CMasqueSaisie::EndKeyInSession()
{
    m_keyInSession.SetEndTime(CTimeTools::GetCurrentTimeUTC());
    // Both counts are taken from the interview as it stands now, so store the last answers before
    // ending the session.
    m_keyInSession.SetEntryPositionsCount(GetEntryPositionCount());
    m_keyInSession.SetQuestionCount(GetQuestionCount());
}

CString CMasqueSaisie::GetSurveyName() const
{
    return m_questionnaire ? m_questionnaire->GetSurveyName() : CString();
}

CString CMasqueSaisie::GetSurveyFileName() const
{
    return m_questionnaire ? m_questionnaire->GetSurveyFileName() : CString();
}

CString CMasqueSaisie::GetGotoURL(int position) const
{
    return Formatted(u"/design/cgi-bin/VeltoExt.dll?Action=Goto&Survey=ABC&Intvw=1&Position=%ld", position);
}

}  // namespace velto
