// Operations on all of an interview's data at once.

#include <tuple>

#include "interview/masque_saisie.h"
#include "model/memory_usage.h"
#include "model/question.h"
#include "model/semi_open.h"
#include "questionnaire/questionnaire.h"
#include "quota/quota.h"

namespace velto {

// The method is const because only the semi-open passed in changes, not the interview. A question
// that is already attached is kept. With no questionnaire, or when the id is not found, the
// semi-open stays without a question, so callers must still expect a null GetQuestion().
void CMasqueSaisie::AttachQuestion(CSemiOpen& semiOpen) const
{
    const CQuestion* question = nullptr;
    if (!semiOpen.GetQuestion() && m_questionnaire &&
        m_questionnaire->FindQuestionById(semiOpen.GetCodeQuestion(), question))
        semiOpen.SetQuestion(question);
}

// Fields are copied by name in three lists, and the quota, semi-opens, questionnaire and entries
// each get their own step. A member that is named in none of these keeps the value it had in this
// object, so a new field has to be added here if copies are to carry it.
void CMasqueSaisie::Copy(const CMasqueSaisie& other)
{
    // Copying onto itself has to stop here, because the steps below empty m_entries and
    // m_semiOpens before they read the other object's.
    if (&other == this)
        return;
    // One list serves both sides: the lambda is called once with this object, giving references to
    // assign to, and once with the const source. The two sides therefore cannot differ in order or
    // length.
    const auto copy = [&](auto fieldsOf) { fieldsOf(*this) = fieldsOf(other); };
    copy([](auto& i) {
        return std::tie(i.m_position, i.m_lastSemiOpenCode, i.m_created, i.m_seed, i.m_interviewId, i.m_givenKey,
                        i.m_unreadForWantOfKey, i.m_codesOfWrites, i.m_guid, i.m_questionnaireRevision,
                        i.m_revisionIncrement, i.m_directory, i.m_languageId, i.m_errorLanguage, i.m_charset,
                        i.m_versionId, i.m_group, i.m_mode, i.m_enforceMandatoryQuestions, i.m_execQuery,
                        i.m_externalCalls, i.m_debugWindow);
    });
    copy([](auto& i) {
        return std::tie(i.m_agentId, i.m_agentName, i.m_password, i.m_panelId, i.m_panelSurveyId, i.m_listId,
                        i.m_broker, i.m_brokerPanelId, i.m_callId, i.m_callCount, i.m_callInfo, i.m_ivrNumber,
                        i.m_ipAddress, i.m_deviceId, i.m_latitude, i.m_longitude, i.m_browser, i.m_webIdentity,
                        i.m_webCapabilities, i.m_webResolution, i.m_resolutionX, i.m_resolutionY);
    });
    copy([](auto& i) {
        return std::tie(i.m_startTime, i.m_endTime, i.m_startTimeOffset, i.m_endTimeOffset, i.m_currentUTCOffset,
                        i.m_completed, i.m_completionState, i.m_completionPosition, i.m_completionRoutingId,
                        i.m_mainInterviewCode, i.m_secondaryInterviewCode, i.m_saveInterview, i.m_modified,
                        i.m_quotaModified, i.m_quotaCategory, i.m_keyStrokeCount, i.m_clickCount, i.m_speed,
                        i.m_duration, i.m_errorsOnVerifyCount, i.m_keyInSession, i.m_fraud);
    });

    // The quota is assigned by value, so the two interviews do not share one. If the source has
    // none, the old one must go, or the copy would keep a quota that its source lacks.
    if (other.m_quota)
        GetQuota() = *other.m_quota;
    else
        m_quota.reset();

    m_entries.Clear();
    m_semiOpens.clear();
    CSemiOpen::CopyArray(m_semiOpens, other.m_semiOpens);
    SetQuestionnaire(other.m_questionnaire);
    // Entries refer to each other by position, as parent and as link source, so they are copied
    // one by one in ascending order into the emptied list. Each is a new object, independent of
    // the source's.
    for (int position = 0; position < other.GetNbreReponse(); ++position)
        AddReponse(std::make_unique<CReponse>(other.GetReponse(position)));
    // The copy's codes are put back with the original's.
    for (const CodesOfAWrite& write : m_codesOfWrites)
        write.work.WhenUndone(PutBackWhenUndone());
}

// Gives an estimate built from fixed allowances and the estimates of the parts. The withoutSelf
// flag concerns this object alone; entries and semi-opens are asked for their full size.
uint32_t CMasqueSaisie::CalculateMemoryUsage(bool withoutSelf) const
{
    constexpr uint32_t kListSize = 8;
    constexpr uint32_t kTrailerSize = 4;

    uint32_t bytes = EstimateMemory(*this, withoutSelf, m_ipAddress, m_broker, m_brokerPanelId, m_callInfo, m_agentName,
                                    m_password, m_browser, m_ivrNumber, m_lastError, m_resourcePath, m_webIdentity,
                                    m_webResolution, m_webCapabilities);
    bytes += kListSize;
    // Each entry counts one byte beyond its own estimate: three entries of 40 bytes add 3 * 41 =
    // 123.
    for (int position = 0; position < GetNbreReponse(); ++position)
        bytes += 1 + m_entries[position].CalculateMemoryUsage(false);
    bytes += kListSize;
    for (const auto& semiOpen : m_semiOpens)
        bytes += 1 + semiOpen->CalculateMemoryUsage(false);

    CStringArray names;
    for (const Recording& recording : m_recordings)
        names.push_back(recording.name);
    return bytes + CStaticTools::CalculateMemoryUsage(names, true) + static_cast<uint32_t>(m_recordings.capacity()) +
           kTrailerSize;
}

void CMasqueSaisie::UncodeUnicodeStrings()
{
    for (int position = 0; position < GetNbreReponse(); ++position) {
        const CQuestion* question = GetQuestionParNroReponse(position);
        if (!question || !question->EstOuverte())
            continue;
        // The entry is opened for editing after the checks, so entries of closed questions, or
        // without a question, are left untouched.
        CReponse& entry = m_entries.Edit(position);
        entry.SetReponse(CStaticTools::CStringFromHTMLCompatibleText(entry.GetReponse()), m_modified);
    }
}

}  // namespace velto
