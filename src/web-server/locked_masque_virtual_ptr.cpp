/*
 * Counts nested locks on one interview, so that its mutex is taken by the first Lock and given
 * back by the last Unlock. The count is above zero only while an interview is held, which lets
 * ShareLocksOf go without a null check. Assignment, SetMasque and the destructor call UnlockAll
 * before the interview changes, because Unlock acts on the one held at that moment.
 */
#include "web-server/locked_masque_virtual_ptr.h"

namespace velto {
namespace {

// Hosts' logs know a lock that ends with its holder by these two.
constexpr std::u16string_view kDestructor = u"CLockedMasqueVirtualPtr::~CLockedMasqueVirtualPtr";
constexpr int32_t kDestructorLine = 396;

template <class... Arguments>
void Log(const CHttpMasqueSaisie& interview, std::u16string_view format, const Arguments&... arguments)
{
    // Every request locks and unlocks its interview several times: where nobody keeps the lines, none is made.
    if (!interview.IsFullLogUnheard())
        interview.WriteToFullLog(Formatted(format, interview.GetSeed(), arguments...), {});
}

}  // namespace

CLockedMasqueVirtualPtr::CLockedMasqueVirtualPtr(const CLockedMasqueVirtualPtr& other) : m_interview(other.m_interview)
{
    ShareLocksOf(other);
}

CLockedMasqueVirtualPtr& CLockedMasqueVirtualPtr::operator=(const CLockedMasqueVirtualPtr& other)
{
    // Without this test, a self-assignment would drop its own locks and then find a count of 0 to
    // share.
    if (this != &other) {
        UnlockAll(u"CLockedMasqueVirtualPtr::operator=", __LINE__);
        m_interview = other.m_interview;
        ShareLocksOf(other);
    }
    return *this;
}

CLockedMasqueVirtualPtr::~CLockedMasqueVirtualPtr()
{
    UnlockAll(kDestructor, kDestructorLine);
}

void CLockedMasqueVirtualPtr::SetMasque(WebInterviewPtr interview)
{
    if (interview != m_interview)
        UnlockAll(u"CLockedMasqueVirtualPtr::SetMasque", __LINE__);
    m_interview = std::move(interview);
}

bool CLockedMasqueVirtualPtr::Lock(std::u16string_view caller, int32_t line, uint32_t milliseconds)
{
    if (!m_interview)
        return false;
    if (m_lockCount > 0) {
        // The increment is an argument of a function, not of a macro, so it happens even when Log
        // writes nothing. The timeout plays no part in a nested lock.
        Log(*m_interview, u"Lock masque seed:%ld - current nr of locks after new lock:%ld (%s,%ld)", ++m_lockCount,
            caller, line);
    } else if (m_interview->Lock(milliseconds)) {
        m_lockCount = 1;
        Log(*m_interview, u"Lock masque seed:%ld - first lock success (%s,%ld)", caller, line);
    } else {
        Log(*m_interview, u"Lock masque seed:%ld - first lock failed (%s,%ld)", caller, line);
    }
    return m_lockCount > 0;
}

void CLockedMasqueVirtualPtr::Unlock(std::u16string_view caller, int32_t line)
{
    if (!m_interview)
        return;
    if (m_lockCount == 0)
        return Log(*m_interview, u"Unlock masque seed:%ld - Unlocking already unlocked masque (%s,%ld)", caller, line);

    Log(*m_interview, u"Unlock masque seed:%ld - current nr of locks before unlock: %ld (%s,%ld)", m_lockCount, caller,
        line);
    if (--m_lockCount > 0)
        return;
    if (m_interview->Unlock()) {
        Log(*m_interview, u"Unlock masque seed:%ld - unlock last lock success (%s,%ld)", caller, line);
    } else {
        // The mutex is still held, so the count says so again and a later Unlock can retry.
        m_lockCount = 1;
        Log(*m_interview, u"Unlock masque seed:%ld - unlock last lock failed (%s,%ld)", caller, line);
    }
}

void CLockedMasqueVirtualPtr::UnlockAll(std::u16string_view caller, int32_t line)
{
    // The number of passes is fixed beforehand, since Unlock changes the count and puts it back to
    // 1 when the last release fails. From 3, it makes three calls at most.
    for (int locks = m_lockCount; locks > 0; --locks)
        Unlock(caller, line);
    // A count left by a failed release must not pass to the next interview.
    m_lockCount = 0;
}

void CLockedMasqueVirtualPtr::ShareLocksOf(const CLockedMasqueVirtualPtr& other)
{
    // One lock on the mutex stands for the whole count: a copy of a holder with 3 nested locks
    // locks once and needs three Unlock calls. If the lock fails, the count stays at 0.
    if (other.m_lockCount > 0 && m_interview->Lock(CHttpMasqueSaisie::kWaitForever))
        m_lockCount = other.m_lockCount;
}

}  // namespace velto
