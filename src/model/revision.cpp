/*
 * Records which questions, responses and routings a revision touched, and converts those lists to
 * and from text and archives. The Modify methods keep an id from being listed twice, and
 * MergeRevision goes through them. Questions and responses are plain vectors, while routings sit
 * in an undoable holder, so they are read with Get and changed through Edit or Set.
 */
#include "model/revision.h"

#include <cmath>

#include "foundation/archive_version.h"
#include "model/memory_usage.h"
#include "platform/date_archive.h"

namespace velto {
namespace {

void AddOnce(std::vector<int32_t>& ids, int32_t id)
{
    if (IndexOf(ids, id) < 0)
        ids.push_back(id);
}

// Takes the list by value, so dropping -1 leaves the revision's own list intact.
CString ListText(std::vector<int32_t> ids)
{
    std::erase(ids, -1);
    CString text;
    CStaticTools::WriteTokensLong(text, u';', ids);
    return text;
}

/// A database rounds a date to the second.
bool IsSameMoment(const COleDateTime& left, const COleDateTime& right)
{
    // `m_dt` counts days, so the limit is half a second: 0.4 s apart is the same moment, 0.6 s is
    // not. Two null dates match; a null and a valid one do not.
    if (left.IsValid() && right.IsValid())
        return std::abs(left.m_dt - right.m_dt) < 0.5 / kSecondsPerDay;
    return left.IsNull() && right.IsNull();
}

}  // namespace

const CRuntimeClass CRevision::kRuntimeClass = CRuntimeClass::Of<CRevision, CObjet>("CRevision");

CRevision::CRevision(int32_t id, const CString& author, const COleDateTime& date, const CString& designVersion)
    : m_id(id), m_author(author), m_date(date), m_designVersion(designVersion)
{}

// The lists are compared in order, so the same ids added in another sequence make two revisions
// differ. Author, description and design version do not count.
bool CRevision::operator==(const CRevision& other) const
{
    return m_id == other.m_id && IsSameMoment(m_date, other.m_date) && m_questions == other.m_questions &&
           m_responses == other.m_responses && m_routings.Get() == other.m_routings.Get();
}

// Only ids are taken over; this revision keeps its own id, author, date and description.
void CRevision::MergeRevision(const CRevision& other)
{
    for (const int32_t id : other.m_questions)
        ModifyQuestion(id);
    for (const int32_t id : other.m_responses)
        ModifyModality(id);
    for (const int32_t id : other.m_routings.Get())
        ModifyRouting(id);
}

void CRevision::ModifyQuestion(int32_t id)
{
    AddOnce(m_questions, id);
}

void CRevision::ModifyModality(int32_t id)
{
    AddOnce(m_responses, id);
}

void CRevision::ModifyRouting(int32_t id)
{
    if (!IsRoutingModified(id))
        m_routings.Edit().push_back(id);
}

void CRevision::ModifyRouting(int32_t id, const CWorkMark& given)
{
    // An id that is already listed is not tied to `given`, so a rollback of that work leaves it on
    // the list.
    if (IsRoutingModified(id))
        return;
    std::vector<int32_t> ids = m_routings.Get();
    ids.push_back(id);
    m_routings.Set(std::move(ids), given);
}

bool CRevision::IsQuestionModified(int32_t id) const
{
    return IndexOf(m_questions, id) >= 0;
}

bool CRevision::IsModalityModified(int32_t id) const
{
    return IndexOf(m_responses, id) >= 0;
}

bool CRevision::IsRoutingModified(int32_t id) const
{
    return IndexOf(m_routings.Get(), id) >= 0;
}

CString CRevision::GetQuestionsAsString() const
{
    return ListText(m_questions);
}

CString CRevision::GetModalitiesAsString() const
{
    return ListText(m_responses);
}

CString CRevision::GetRoutingsAsString() const
{
    return ListText(m_routings.Get());
}

void CRevision::SetQuestionsFromString(const CString& text)
{
    CStaticTools::FindTokensLong(text, u';', m_questions);
}

void CRevision::SetModalitiesFromString(const CString& text)
{
    CStaticTools::FindTokensLong(text, u';', m_responses);
}

void CRevision::SetRoutingsFromString(const CString& text)
{
    // Parsed into a local list first, because the holder takes its new value through Set.
    std::vector<int32_t> ids;
    CStaticTools::FindTokensLong(text, u';', ids);
    m_routings.Set(std::move(ids));
}

void CRevision::Serialize(CArchiveVersion& archive)
{
    // Transfer serves both directions and needs a plain vector, so the routings pass through a
    // copy that is put back only on loading. The order of the fields is the archive format.
    std::vector<int32_t> routings = m_routings.Get();
    archive.Transfer(m_id, m_description, m_author, m_date, m_questions, m_responses, routings);
    if (!archive.IsStoring())
        m_routings.Set(std::move(routings));
    // Archives before 505 lack this field; loading one leaves the member as it was.
    if (archive.GetVersion() >= 505)
        archive.Transfer(m_designVersion);
}

uint32_t CRevision::CalculateMemoryUsage(bool withoutSelf) const
{
    return EstimateMemory(*this, withoutSelf, m_description, m_author, m_designVersion, m_questions, m_responses,
                          m_routings.Get());
}

}  // namespace velto
