/*
 * Converts an answer entry's text to and from response ids, and carries the entry through an
 * archive whose layout depends on the record's version. The id setters first build the text and
 * then hand it to a shared helper, which compares before it moves the text in. Serialize runs the
 * same sequence for reading and writing, and leaves to its helpers the fields that need the
 * questionnaire or an older layout.
 */
#include "model/reponse.h"

#include "foundation/archive_version.h"
#include "model/memory_usage.h"
#include "model/question.h"
#include "platform/numbers.h"
#include "questionnaire/questionnaire.h"
#include "routing/filtre.h"

namespace velto {
namespace {

// The archive holds the question's id while the entry holds its index, so both directions need the
// questionnaire. An index outside the list is written as -1.
void SerializeQuestionIndex(CArchiveVersion& archive, int& index, const CQuestionnaire& questionnaire)
{
    if (archive.IsStoring()) {
        const bool known = index >= 0 && index < questionnaire.GetNbreQuestion();
        archive << (known ? questionnaire.GetQuestion(index).GetCodeQuestion() : -1);
    } else if (!questionnaire.FindQuestionById(archive.Read<int32_t>(), index)) {
        // A question that is no longer in the questionnaire leaves the entry without one, whatever
        // the failed search put into the index.
        index = -1;
    }
}

/// Older records name a routing by its position in the questionnaire.
void SerializeRoutingIndex(CArchiveVersion& archive, int32_t& routingId, const CQuestionnaire& questionnaire)
{
    int index = 0;
    if (archive.IsStoring()) {
        const bool known = routingId >= 0 && questionnaire.FindRoutingById(routingId, index);
        archive << static_cast<int16_t>(known ? index : routingId);
        return;
    }
    index = archive.Read<int16_t>();
    const bool known = index >= 0 && index < questionnaire.GetNbreFiltre();
    // A number that is no position in the list, such as -1 for none, is kept as read.
    routingId = known ? questionnaire.GetFiltre(index).GetCodeFiltre() : index;
}

/// Older records have an unused text, and whole seconds at best.
void SerializeOldDuration(CArchiveVersion& archive, double& duration)
{
    CString unused;
    // The text has to pass through the archive although nobody uses it, or the fields after it
    // would be read from the wrong place.
    archive.Transfer(unused);
    if (archive.GetVersion() < 311)
        return;
    // Fractions are lost here: 12.9 seconds are stored as 12.
    if (archive.IsStoring())
        archive << TruncateTo<int32_t>(duration);
    else
        duration = archive.Read<int32_t>();
}

/// SetReponse for a text that was made for the entry, which takes it over.
void TakeText(CString& value, CString&& text, bool& changed)
{
    if (text != value) {
        value = std::move(text);
        changed = true;
    }
}

}  // namespace

const CRuntimeClass CReponse::kRuntimeClass = CRuntimeClass::Of<CReponse, CObjet>("CReponse");

bool CReponse::operator==(const CReponse& other) const
{
    // A field added to the class must be added here too, or entries that differ only in it compare
    // equal.
    return m_nroQuestion == other.m_nroQuestion && m_state == other.m_state && m_value == other.m_value &&
           m_typeLiaison == other.m_typeLiaison && m_liaisonReponse == other.m_liaisonReponse &&
           m_reponseSource == other.m_reponseSource && m_nbSousReponse == other.m_nbSousReponse &&
           m_arret == other.m_arret && m_visible == other.m_visible &&
           m_filteringResponse == other.m_filteringResponse && m_filtreId == other.m_filtreId &&
           m_duration == other.m_duration && m_fromUncommittedPage == other.m_fromUncommittedPage;
}

void CReponse::SetReponse(const CString& value, bool& changed)
{
    if (value != m_value) {
        m_value = value;
        changed = true;
    }
}

void CReponse::SetReponseAModalite(int32_t id, bool& changed)
{
    TakeText(m_value, IntegerText(id), changed);
}

void CReponse::SetReponseAModalite(const std::vector<int32_t>& ids, bool& changed)
{
    CString text;
    CStaticTools::WriteTokensLong(text, u';', ids);
    TakeText(m_value, std::move(text), changed);
}

void CReponse::SetReponseAModalite(const CDWordArray& ids, bool& changed)
{
    // The semi-open and don't-know codes are negative.
    SetReponseAModalite(std::vector<int32_t>(ids.begin(), ids.end()), changed);
}

int32_t CReponse::GetReponseAModalite() const
{
    int32_t id = 0;
    return CStaticTools::EstLong(m_value, id) ? id : kNoResponseCode;
}

[[gnu::hot]] void CReponse::GetReponseAModalite(std::vector<int32_t>& ids) const
{
    CStaticTools::FindTokensLong(m_value, u';', ids);
}

void CReponse::GetReponseAModalite(CDWordArray& ids) const
{
    CStaticTools::LireChaineSeparateurLong(m_value, u';', ids);
}

void CReponse::Serialize(CArchiveVersion& archive, const CQuestionnaire& questionnaire)
{
    SerializeQuestionIndex(archive, m_nroQuestion, questionnaire);
    archive.Transfer(m_state, m_value, m_typeLiaison, m_liaisonReponse, m_reponseSource, m_nbSousReponse);
    archive.TransferAs<int32_t>(m_arret, m_visible);
    // From 502 on the routing's id is stored itself; earlier records hold 16-bit numbers and the
    // routing's position.
    if (archive.GetVersion() >= 502) {
        archive.Transfer(m_filteringResponse, m_filtreId);
    } else {
        archive.TransferAs<int16_t>(m_filteringResponse);
        SerializeRoutingIndex(archive, m_filtreId, questionnaire);
    }
    if (CQuestionnaire::IsCompatible506(archive.GetVersion()))
        archive.Transfer(m_duration);
    else
        SerializeOldDuration(archive, m_duration);
}

uint32_t CReponse::CalculateMemoryUsage(bool withoutSelf) const
{
    return EstimateMemory(*this, withoutSelf, m_value);
}

}  // namespace velto
