#pragma once

#include <cstdint>

#include "platform/archive.h"
#include "platform/ole_date_time.h"

namespace velto {

/// A date is archived as its status in 32 bits, then its serial number.
inline CArchive& operator<<(CArchive& archive, const COleDateTime& date)
{
    return archive << static_cast<int32_t>(date.m_status) << date.m_dt;
}

/// A status that does not exist gives an invalid date.
inline CArchive& operator>>(CArchive& archive, COleDateTime& date)
{
    const auto status = archive.Read<COleDateTime::DateTimeStatus>();
    // An end of the file here lies inside a value.
    archive.CheckCount(1, sizeof(DATE));
    const bool known = status == COleDateTime::valid || status == COleDateTime::null;
    date = COleDateTime(archive.Read<DATE>(), known ? status : COleDateTime::invalid);
    return archive;
}

}  // namespace velto
