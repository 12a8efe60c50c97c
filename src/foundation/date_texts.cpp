#include <cmath>

#include "foundation/static_tools.h"
#include "platform/exception.h"
#include "platform/ole_date_time.h"
#include "platform/time_zone.h"

namespace velto {
namespace {

constexpr std::u16string_view kNullText = u"(null)";
constexpr std::u16string_view kNoDateText = u"INVALID DATE";

/// Takes the pieces of an ISO 8601 text from its start.
class IsoReader {
public:
    explicit IsoReader(std::u16string_view text) : m_text(text.substr(0, text.find(u'\0'))) {}

    bool AtEnd() const { return m_text.empty(); }

    bool Take(char16_t unit)
    {
        if (!m_text.starts_with(unit))
            return false;
        m_text.remove_prefix(1);
        return true;
    }

    bool TakeDigits(int count, int& value)
    {
        int number = 0;
        for (; count > 0; --count) {
            if (AtEnd() || !IsAsciiDigit(m_text.front()))
                return false;
            number = number * 10 + (m_text.front() - u'0');
            m_text.remove_prefix(1);
        }
        value = number;
        return true;
    }

    int TakeMilliseconds()
    {
        int milliseconds = 0;
        int digit = 0;
        for (int weight = 100; TakeDigits(1, digit); weight /= 10)
            milliseconds += digit * weight;
        return milliseconds;
    }

private:
    std::u16string_view m_text;
};

/// Rounds to the second first; a date that cannot be moved stays as it is.
COleDateTime MovedBySeconds(const COleDateTime& date, int seconds)
{
    const std::optional<int64_t> start = SystemSecondsOf(date);
    const COleDateTime moved = start ? COleDateTime::FromUnixMilliseconds((*start + seconds) * 1000) : date;
    return moved.IsValid() ? moved : date;
}

}  // namespace

bool CStaticTools::__parse_ymdhms(std::u16string_view text, int& year, int& month, int& day, int& hour, int& minute,
                                  int& second, int& milliseconds, char16_t& zoneSign, int& zoneHours, int& zoneMinutes)
{
    year = hour = minute = second = milliseconds = zoneHours = zoneMinutes = 0;
    month = day = 1;
    zoneSign = u'Z';

    IsoReader reader(text);
    if (!reader.TakeDigits(4, year))
        return false;
    const struct {
        char16_t separator;
        int& value;
        int first;
        int last;
    } fields[] = {
        {u'-', month, 1, 12}, {u'-', day, 1, 31}, {u'T', hour, 0, 99}, {u':', minute, 0, 99}, {u':', second, 0, 99},
    };
    for (const auto& field : fields) {
        if (reader.AtEnd())
            return true;
        if (!reader.Take(field.separator) || !reader.TakeDigits(2, field.value) || field.value < field.first ||
            field.value > field.last)
            return false;
    }
    if (reader.Take(u'.'))
        milliseconds = reader.TakeMilliseconds();
    if (reader.AtEnd() || reader.Take(u'Z'))
        return true;

    if (reader.Take(u'+'))
        zoneSign = u'+';
    else if (reader.Take(u'-'))
        zoneSign = u'-';
    else
        return false;
    return reader.TakeDigits(2, zoneHours) && reader.Take(u':') && reader.TakeDigits(2, zoneMinutes);
}

bool CStaticTools::__parse_ymdhms(std::u16string_view text, int& year, int& month, int& day, int& hour, int& minute,
                                  int& second, char16_t& zoneSign, int& zoneHours, int& zoneMinutes)
{
    int milliseconds = 0;
    return __parse_ymdhms(text, year, month, day, hour, minute, second, milliseconds, zoneSign, zoneHours, zoneMinutes);
}

bool CStaticTools::wfc_parse_iso_8601_string(std::u16string_view text, COleDateTime& date)
{
    date = COleDateTime();
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, milliseconds = 0;
    int zoneHours = 0, zoneMinutes = 0;
    char16_t zoneSign = 0;
    if (!__parse_ymdhms(text, year, month, day, hour, minute, second, milliseconds, zoneSign, zoneHours, zoneMinutes))
        return false;

    date.SetDateTime(year, month, day, hour, minute, second);
    const int64_t offset = (zoneHours * 60 + zoneMinutes) * int64_t{60000} * (zoneSign == u'-' ? -1 : 1);
    if (int64_t local = 0; date.GetAsUnixMilliseconds(local))
        date = COleDateTime::FromUnixMilliseconds(local - offset + milliseconds);
    return true;
}

bool CStaticTools::IsDateTime(std::u16string_view text, COleDateTime& date)
{
    return wfc_parse_iso_8601_string(text, date);
}

COleDateTime CStaticTools::ToDateTime(std::u16string_view text)
{
    if (text == kNullText)
        return COleDateTime::Null();
    COleDateTime date;
    return IsDateTime(text, date) ? date : COleDateTime::Invalid();
}

CString CStaticTools::ToString(const COleDateTime& date, bool withMilliseconds)
{
    if (date.IsNull())
        return kNullText;
    SYSTEMTIME at;
    if (!(withMilliseconds ? date.GetAsPreciseSystemTime(at) : date.GetAsSystemTime(at)))
        return u"(invalid)";
    CString text =
        Formatted(u"%04d-%02d-%02dT%02d:%02d:%02d", at.wYear, at.wMonth, at.wDay, at.wHour, at.wMinute, at.wSecond);
    if (withMilliseconds)
        text.AppendFormat(u".%03d", at.wMilliseconds);
    return text;
}

CString CStaticTools::LocalDateToUDF(std::u16string_view text)
{
    COleDateTime date;
    return date.ParseDateTime(text, VAR_DATEVALUEONLY) && date.m_dt > 0 ? date.Format(u"%Y-%m-%d")
                                                                        : CString(kNoDateText);
}

CString CStaticTools::UDFToLocalDate(std::u16string_view text)
{
    COleDateTime date;
    return date.ParseDateTime(text, VAR_DATEVALUEONLY) && date.m_dt > 0 ? date.Format(VAR_DATEVALUEONLY)
                                                                        : CString(kNoDateText);
}

COleDateTime CStaticTools::LocalTimeToUTC(const COleDateTime& date)
{
    return MovedBySeconds(date, -UtcOffsetAt(CTime::GetCurrentTime()));
}

COleDateTime CStaticTools::UTCToLocalTime(const COleDateTime& date)
{
    return MovedBySeconds(date, UtcOffsetAt(CTime::GetCurrentTime()));
}

int32_t CStaticTools::GetTimeShiftUTC()
{
    return -UtcOffsetAt(CTime::GetCurrentTime()) / 60;
}

COleDateTime CStaticTools::AddMilliSec(const COleDateTime& date, int32_t milliseconds)
{
    const COleDateTimeSpan span(static_cast<double>(milliseconds) / kMillisecondsPerDay);
    return COleDateTime((COleDateTime(date.m_dt) + span).m_dt, date.GetStatus());
}

double CStaticTools::DiffCOleDateTimeInSeconds(const COleDateTime& left, const COleDateTime& right)
{
    const double days = (COleDateTime(left.m_dt) - COleDateTime(right.m_dt)).m_span;
    return (days - std::trunc(days)) * kSecondsPerDay;
}

int CStaticTools::CompareCOleDateTimes(const COleDateTime& left, const COleDateTime& right)
{
    if (!left.IsValid() || !right.IsValid())
        return int{left.IsValid()} - int{right.IsValid()};
    return int{left > right} - int{left < right};
}

CTime CStaticTools::COleDateTimeToCTime(const COleDateTime& date)
{
    const std::optional<int64_t> local = SystemSecondsOf(date);
    if (!local || *local < 0)
        return 0;
    const int64_t instant = *local - UtcOffsetAtLocalTime(*local);
    if (instant < 0)
        ThrowInvalidArgument();
    return instant;
}

COleDateTime CStaticTools::CTimeToCOleDateTime(const CTime& time)
{
    return time == 0 || time == -1 ? COleDateTime::Null() : LocalTimeOf(time);
}

}  // namespace velto
