#include "platform/database/schema.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "platform/database/database_error.h"
#include "platform/numbers.h"
#include "platform/uuid.h"

namespace velto {
namespace {

[[noreturn]] void ThrowMismatch()
{
    throw CDatabaseError(CDatabaseError::Code::TypeMismatch, u"The value does not fit the type of its column.");
}

bool HoldsText(const COleVariant& value)
{
    return value.GetType() == VT_BSTR || value.GetType() == VT_DECIMAL;
}

double ToNumber(const COleVariant& value)
{
    if (value.GetType() == kVariantBytes)
        ThrowMismatch();
    if (!HoldsText(value))
        return value.GetDouble();

    const std::u16string_view text = TrimmedView(value.GetText());
    if (text == u"NaN")
        return std::numeric_limits<double>::quiet_NaN();
    if (text == u"Infinity" || text == u"-Infinity")
        return text.starts_with(u'-') ? -HUGE_VAL : HUGE_VAL;
    const auto number = ScanDouble(text);
    if (text.empty() || number.length != text.size())
        ThrowMismatch();
    return number.value;
}

template <class Integer>
Integer ToInteger(const COleVariant& value)
{
    const double number = std::nearbyint(ToNumber(value));
    if (!(number >= static_cast<double>(std::numeric_limits<Integer>::min()) &&
          number <= static_cast<double>(std::numeric_limits<Integer>::max())))
        ThrowMismatch();
    return TruncateTo<Integer>(number);
}

int64_t ToBigInt(const COleVariant& value)
{
    if (value.GetType() == VT_I8)
        return value.GetInteger();
    const auto number = ScanInt64(value.GetText());
    const bool isWholeText = number.length > 0 && number.length == value.GetText().View().size() && !number.outOfRange;
    return isWholeText ? number.value : ToInteger<int64_t>(value);
}

/// Reads "2021-07-01", with or without "10:00:00" and a fraction. A zone after it is ignored.
DATE ParseSqlDate(std::u16string_view text)
{
    std::array<int, 6> fields = {};
    size_t count = 0;
    while (count < fields.size() && !text.empty() && IsAsciiDigit(text.front())) {
        const auto field = ScanInt32(text);
        fields[count++] = field.value;
        text.remove_prefix(field.length);
        if (count < fields.size() && !text.empty())
            text.remove_prefix(1);
    }
    const COleDateTime seconds(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]);
    if (!seconds.IsValid())
        ThrowMismatch();
    // A date holds whole milliseconds, and a finer part is cut, not rounded: 23:59:59.9999 stays in its day.
    int milliseconds = 0;
    if (text.starts_with(u'.')) {
        text.remove_prefix(1);
        for (int digit = 0; digit < 3; ++digit) {
            const bool isDigit = !text.empty() && IsAsciiDigit(text.front());
            milliseconds = milliseconds * 10 + (isDigit ? text.front() - u'0' : 0);
            text.remove_prefix(isDigit ? 1 : 0);
        }
    }
    if (milliseconds == 0)
        return seconds.m_dt;
    return (seconds + COleDateTimeSpan(static_cast<double>(milliseconds) / kMillisecondsPerDay)).m_dt;
}

COleVariant ToDate(const COleVariant& value)
{
    return {ParseSqlDate(HoldsText(value) ? value.GetText() : SqlDateText(ToNumber(value))), VT_DATE};
}

COleVariant ToGuid(const COleVariant& value)
{
    CString text = value.GetText();
    if (value.GetType() == VT_BSTR && text.IsEmpty())
        return COleVariant::Null();
    const auto guid = ParseBareGuid(text.Trim(u"{}"));
    if (!guid)
        ThrowMismatch();
    return u'{' + FormatBareGuid(*guid) + u'}';
}

CString ToText(const COleVariant& value)
{
    if (HoldsText(value))
        return value.GetText();
    return value.GetType() == VT_DATE ? SqlDateText(value.GetDouble()) : DoubleText(ToNumber(value));
}

COleVariant ToBytes(const COleVariant& value)
{
    const bool isEmptyText = value.GetType() == VT_BSTR && value.GetText().IsEmpty();
    if (value.GetType() != kVariantBytes && !isEmptyText)
        ThrowMismatch();
    return value.GetBytes();
}

}  // namespace

int FindColumn(const std::vector<ColumnDefinition>& columns, std::u16string_view name)
{
    for (int i = 0; i < CountOf(columns); ++i) {
        if (EqualsNoCase(columns[i].name, name))
            return i;
    }
    return -1;
}

COleVariant ConvertToColumnType(const COleVariant& value, DataType type)
{
    if (value.IsNullOrEmpty())
        return COleVariant::Null();
    switch (type) {
    case DataType::Unknown: break;
    case DataType::Boolean: return ToNumber(value) != 0;
    case DataType::SmallInt: return ToInteger<int16_t>(value);
    case DataType::Integer: return ToInteger<int32_t>(value);
    case DataType::BigInt: return ToBigInt(value);
    case DataType::Single: return static_cast<float>(ToNumber(value));
    case DataType::Double: return ToNumber(value);
    case DataType::Date:
    case DataType::TimeStamp: return ToDate(value);
    case DataType::Guid: return ToGuid(value);
    case DataType::VarChar:
    case DataType::VarWChar:
    case DataType::LongVarWChar: return ToText(value);
    case DataType::VarBinary:
    case DataType::LongVarBinary: return ToBytes(value);
    }
    return value;
}

CString SqlDateText(DATE date)
{
    // A finer part than the millisecond is cut, as ParseSqlDate cuts it, so that the last instant of a day stays in
    // that day whether a time is bound or written as text. A number holds a whole millisecond only to within about a
    // step of its own, which is more than half a microsecond in this century and forty at the end of the range; so a
    // time less than two steps below a whole millisecond is that millisecond, and a time read back is written back the
    // same.
    const double magnitude = std::fabs(date);
    const double step = std::nextafter(magnitude, std::numeric_limits<double>::infinity()) - magnitude;
    const double tolerance = std::max(0.0005, 2 * step * kMillisecondsPerDay);
    double day = std::trunc(date);
    double milliseconds = std::floor(std::fabs(date - day) * kMillisecondsPerDay + tolerance);
    if (milliseconds >= kMillisecondsPerDay) {
        // The next day, also before 1899, whose days count their times forwards from their starts.
        day += 1;
        milliseconds = 0;
    }
    const double cut = milliseconds / kMillisecondsPerDay;
    SYSTEMTIME fields;
    if (!COleDateTime(day < 0 ? day - cut : day + cut).GetAsPreciseSystemTime(fields))
        ThrowMismatch();
    return Formatted(u"%04d-%02d-%02d %02d:%02d:%02d.%03d", fields.wYear, fields.wMonth, fields.wDay, fields.wHour,
                     fields.wMinute, fields.wSecond, fields.wMilliseconds);
}

}  // namespace velto
