#include <algorithm>
#include <array>

#include "foundation/static_tools.h"
#include "foundation/time_tools.h"
#include "platform/numbers.h"
#include "storage/ado_recordset.h"

namespace velto {
namespace {

constexpr uint8_t kNullByte = 0x83;
constexpr uint32_t kNanosecondsPerTick = 100;

/// Reads "2021-07-01 10:00:00.1234567" as far as it goes. The fraction counts ticks.
TIMESTAMP_STRUCT ParseTimeStamp(std::u16string_view text)
{
    constexpr std::u16string_view kSeparators = u"-- ::.";
    std::array<int32_t, 7> fields = {};
    for (size_t i = 0; i < fields.size(); ++i) {
        const auto field = ScanInt32(text);
        fields[i] = field.value;
        text.remove_prefix(field.length);
        if (field.length == 0 || i == kSeparators.size() || !text.starts_with(kSeparators[i]))
            break;
        text.remove_prefix(1);
    }
    const auto word = [&](size_t i) { return static_cast<uint16_t>(fields[i]); };
    return {static_cast<int16_t>(fields[0]),
            word(1),
            word(2),
            word(3),
            word(4),
            word(5),
            static_cast<uint32_t>(fields[6]) * kNanosecondsPerTick};
}

TIMESTAMP_STRUCT ToTimeStamp(const COleVariant& value)
{
    SYSTEMTIME fields;
    if (value.GetType() == VT_DATE && CTimeTools::VariantTimeToSystemTimeWithMilliseconds(value.GetDouble(), &fields))
        return CTimeTools::SystemTimeToTimeStamp(fields);
    return value.GetType() == VT_BSTR ? ParseTimeStamp(value.GetText()) : TIMESTAMP_STRUCT();
}

COleVariant FromTimeStamp(const TIMESTAMP_STRUCT& stamp)
{
    if (CTimeTools::TimeStampToSystemTime(stamp) == SYSTEMTIME())
        return COleVariant::Null();
    return Formatted(u"%04d-%02d-%02d %02d:%02d:%02d.%07u", stamp.year, stamp.month, stamp.day, stamp.hour,
                     stamp.minute, stamp.second, stamp.fraction / kNanosecondsPerTick);
}

}  // namespace

bool CADORecordset::ADOIsFieldNull(const void* member, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(member);
    return std::all_of(bytes, bytes + size, [](uint8_t byte) { return byte == kNullByte; });
}

void CADORecordset::ADOSetFieldNull(void* member, size_t size)
{
    std::fill_n(static_cast<uint8_t*>(member), size, kNullByte);
}

void CADORecordset::ADO_VariantWrite(std::u16string_view column, const COleVariant& value)
{
    if (m_bInsertPending)
        CreateInsertParameter(column, value);
    else
        Rows().SetValue(column, value);
}

void CADORecordset::ADO_Variant(bool write, std::u16string_view column, COleVariant& member)
{
    if (write)
        ADO_VariantWrite(column, member);
    else
        ADO_VariantRead(column, member);
}

template <class Number>
void CADORecordset::ExchangeNumber(bool write, std::u16string_view column, Number& member, DataType type)
{
    if (write) {
        ADO_VariantWrite(column, IsNull(member) ? COleVariant::Null() : COleVariant(member));
        return;
    }
    const COleVariant& value = Rows().GetValue(column);
    if (value.GetType() == VT_NULL)
        SetNull(member);
    else
        member = static_cast<Number>(ConvertToColumnType(value, type).GetDouble());
}

void CADORecordset::ADO_Long(bool write, std::u16string_view column, int32_t& member)
{
    ExchangeNumber(write, column, member, DataType::Integer);
}

void CADORecordset::ADO_Short(bool write, std::u16string_view column, int16_t& member)
{
    ExchangeNumber(write, column, member, DataType::SmallInt);
}

void CADORecordset::ADO_Double(bool write, std::u16string_view column, double& member)
{
    ExchangeNumber(write, column, member, DataType::Double);
}

void CADORecordset::ADO_Single(bool write, std::u16string_view column, float& member)
{
    ExchangeNumber(write, column, member, DataType::Single);
}

void CADORecordset::ADO_Int(bool write, std::u16string_view column, int& member)
{
    if (write)
        ADO_VariantWrite(column, static_cast<int16_t>(member));
    else
        member = static_cast<int16_t>(Rows().GetValue(column).GetInteger());
}

void CADORecordset::ADO_Bool(bool write, std::u16string_view column, int& member)
{
    if (write)
        ADO_Int(true, column, member);
    else if (const COleVariant& value = Rows().GetValue(column); value.GetType() != VT_NULL)
        member = value.GetBool();
}

void CADORecordset::ADO_Bool(bool write, std::u16string_view column, bool& member)
{
    int number = member;
    ADO_Bool(write, column, number);
    member = number != 0;
}

void CADORecordset::ADO_Counter(bool write, std::u16string_view column, int32_t& member)
{
    if (write)
        return;
    const COleVariant& value = Rows().GetValue(column);
    member = value.GetType() == VT_EMPTY ? -1 : static_cast<int32_t>(value.GetInteger());
}

void CADORecordset::ADO_Date(bool write, std::u16string_view column, COleDateTime& member)
{
    if (write)
        ADO_VariantWrite(column, member.IsValid() ? COleVariant(member) : COleVariant::Null());
    else if (const COleVariant& value = Rows().GetValue(column); value.GetType() == VT_DATE)
        member = value.GetDate();
    else
        member.SetStatus(COleDateTime::null);
}

void CADORecordset::ADO_Date(bool write, std::u16string_view column, CTime& member)
{
    if (write) {
        ADO_VariantWrite(column, CStaticTools::CTimeToCOleDateTime(member));
        return;
    }
    const COleVariant& value = Rows().GetValue(column);
    member = value.GetType() == VT_DATE && value.GetDouble() != 0 ? CStaticTools::COleDateTimeToCTime(value.GetDate())
                                                                  : CTime();
}

void CADORecordset::ADO_Date(bool write, std::u16string_view column, TIMESTAMP_STRUCT& member)
{
    if (write)
        ADO_VariantWrite(column, FromTimeStamp(member));
    else
        member = ToTimeStamp(Rows().GetValue(column));
}

void CADORecordset::ADO_Text(bool write, std::u16string_view column, CString& member, DataType /*type*/)
{
    ADO_Text_Ex(write, column, member, false);
}

void CADORecordset::ADO_Text_Ex(bool write, std::u16string_view column, CString& member, bool emptyAsNull)
{
    if (write)
        ADO_VariantWrite(column, emptyAsNull && member.IsEmpty() ? COleVariant::Null() : COleVariant(member));
    else
        member = CStaticTools::VariantToString(Rows().GetValue(column), false);
}

void CADORecordset::ADO_UnicodeText(bool write, std::u16string_view column, CString& member)
{
    if (write) {
        ADO_VariantWrite(column, member);
        return;
    }
    member.Empty();
    for (const char16_t unit : Rows().GetValue(column).GetText()) {
        if (unit < 0x100)
            member += unit;
        else
            member.AppendFormat(u"&#%d;", int{unit});
    }
}

void CADORecordset::ADO_Binary(bool write, std::u16string_view column, CByteArray& member)
{
    if (write)
        ADO_VariantWrite(column, member);
    else
        CStaticTools::VariantToByteArray(Rows().GetValue(column), member);
}

double CADORecordset::GetVariantAsDouble(const COleVariant& value)
{
    const VARTYPE type = value.GetType();
    return type == VT_I2 || type == VT_I4 || type == VT_R4 || type == VT_R8 ? value.GetDouble() : 0;
}

}  // namespace velto
