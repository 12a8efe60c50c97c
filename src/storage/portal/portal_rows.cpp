/*
 * Derives all the forms of a save's stamp from one reading of the clock, local or UTC, so that
 * they agree with each other, and opens record sets for adding.
 */
#include "storage/portal/portal_rows.h"

#include "foundation/time_tools.h"

namespace velto {
namespace {

SaveStamp StampAt(int32_t userId, const SYSTEMTIME& time)
{
    return {userId, time, CTimeTools::SystemTimeToTimeStamp(time), COleDateTime(time)};
}

}  // namespace

SaveStamp SaveStamp::Local(int32_t userId)
{
    SYSTEMTIME now;
    CTimeTools::GetCurrentSystemTimeLocal(now);
    return StampAt(userId, now);
}

SaveStamp SaveStamp::Utc(int32_t userId)
{
    SYSTEMTIME now;
    CTimeTools::GetCurrentSystemTimeUTC(now);
    return StampAt(userId, now);
}

void OpenForAdding(CTableRecord& rows, const ConnectionPtr& connection, LockType lock)
{
    // No row meets this condition, so the record set opens empty.
    rows.m_strFilter = u"1 <> 1";
    rows.ADOOpen(connection, lock, CursorType::ForwardOnly, true, false);
}

SYSTEMTIME ModelTime(const TIMESTAMP_STRUCT& stamp)
{
    return CTimeTools::TimeStampToSystemTime(stamp);
}

}  // namespace velto
