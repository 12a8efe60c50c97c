/*
 * Keeps named properties as texts and converts them on access. Setters format a value and store it
 * through the text overload of SetProperty; getters look the text up with FindValue and parse it
 * each time with the readers of CStaticTools. A second map, m_types, holds the variant types,
 * which only the variant overloads need to restore a value. The GetProperty functions report
 * success, and the GetPropertyXxx ones that take a fallback return it instead. Names are compared
 * by a rule that depends on m_ignoreCase.
 */
#include "foundation/property_list.h"

#include <utility>

#include "foundation/static_tools.h"
#include "platform/numbers.h"
#include "platform/ole_date_time.h"
#include "platform/ole_variant.h"

namespace velto {
namespace {

constexpr std::u16string_view kNullDate = u"0";
constexpr std::u16string_view kInvalidDate = u"i";
// Two digits each for day and month, four for the year and two each for hours, minutes and seconds
// make 14.
constexpr int kDateLength = 14;
constexpr int kDateLengthWithoutSeconds = 12;

// The fixed sizes of the memory estimates.
constexpr uint32_t kListSize = 64;
constexpr uint32_t kEntrySize = 32;
constexpr uint32_t kTypeSize = 4;

/// Day, month, year, hours, minutes and seconds, without separators.
CString DateText(const COleDateTime& date)
{
    SYSTEMTIME at;
    if (!date.GetAsSystemTime(at))
        return kInvalidDate;
    // 5 March 2024, 14:07:09 becomes "05032024140709".
    return Formatted(u"%02d%02d%04d%02d%02d%02d", at.wDay, at.wMonth, at.wYear, at.wHour, at.wMinute, at.wSecond);
}

bool ReadDateText(const CString& text, COleDateTime& date)
{
    // The length alone decides whether the text is taken for a date. Fields that are no numbers
    // read as 0 and the result is still true, so the status of the date has to tell whether it
    // exists.
    if (text.GetLength() == kDateLength || text.GetLength() == kDateLengthWithoutSeconds) {
        const auto field = [&](int first, int count) { return CStaticTools::ToLong(text.Mid(first, count)); };
        date.SetDateTime(field(4, 4), field(2, 2), field(0, 2), field(8, 2), field(10, 2), field(12, 2));
        return true;
    }
    // "0" and "i" are proper stored values for a null and an invalid date and give true; other
    // texts also give an invalid date, but with false.
    date = text == kNullDate ? COleDateTime::Null() : COleDateTime::Invalid();
    return text == kNullDate || text == kInvalidDate;
}

template <class Value>
Value PropertyOr(const CPropertyList& list, std::u16string_view name, const Value& fallback)
{
    // The read goes into a local value, so whatever a failed read leaves there never reaches the
    // caller.
    Value value{};
    return list.GetProperty(name, value) ? value : fallback;
}

/// For the numbers that are read as 32 bits: one that the narrower type cannot hold is no number of that type, as one
/// that 32 bits cannot hold is no whole number, rather than wrapping round.
template <class Value>
bool ReadWithinRange(const CPropertyList& list, std::u16string_view name, Value& value)
{
    int32_t number = 0;
    if (!list.GetProperty(name, number) || !std::in_range<Value>(number))
        return false;
    value = static_cast<Value>(number);
    return true;
}

}  // namespace

// The flag has to be set before the text is read, because the order of the names depends on it.
CPropertyList::CPropertyList(const CString& text, bool ignoreCase) : m_ignoreCase(ignoreCase)
{
    SetString(text);
}

// Goes through the text form rather than copying the maps: a copied map would bring along a
// comparator that points to the other list.
CPropertyList::CPropertyList(const CPropertyList& other) : CPropertyList(other.GetString(), other.m_ignoreCase) {}

CPropertyList& CPropertyList::operator=(const CPropertyList& other)
{
    if (this == &other)
        return *this;
    // The flag changes before the map is rebuilt, as the comparator refers to this list. When case
    // no longer counts, names that differ only in case fall together, and the first in the old
    // order keeps its type.
    if (std::exchange(m_ignoreCase, other.m_ignoreCase) != other.m_ignoreCase) {
        // The types stay, and have to be sorted by the new rule.
        m_types = decltype(m_types)(m_types.begin(), m_types.end(), CompareCString{this});
    }
    SetString(other.GetString());
    return *this;
}

const CString* CPropertyList::FindValue(std::u16string_view name) const
{
    const auto found = m_values.find(name);
    return found == m_values.end() ? nullptr : &found->second;
}

bool CPropertyList::GetProperty(std::u16string_view name, CString& value) const
{
    const CString* text = FindValue(name);
    // A missing name and an empty value both give an empty text; only the result tells them apart.
    value = text ? *text : CString();
    return text != nullptr;
}

bool CPropertyList::GetProperty(std::u16string_view name, uint8_t& value) const
{
    // Unlike the 16-bit overload below, this one gives 0 on failure: "300" yields false and 0,
    // whereas there the caller's value stays.
    value = 0;
    return ReadWithinRange(*this, name, value);
}

bool CPropertyList::GetProperty(std::u16string_view name, int16_t& value) const
{
    return ReadWithinRange(*this, name, value);
}

bool CPropertyList::GetProperty(std::u16string_view name, bool& value) const
{
    int32_t number = 0;
    if (!GetProperty(name, number))
        return false;
    // Any number other than 0 is true here, while GetPropertyBool accepts only 0 and 1.
    value = number != 0;
    return true;
}

bool CPropertyList::GetProperty(std::u16string_view name, int32_t& value) const
{
    const CString* text = FindValue(name);
    return text && CStaticTools::EstLong(*text, value);
}

bool CPropertyList::GetProperty(std::u16string_view name, uint32_t& value) const
{
    value = 0;
    const CString* text = FindValue(name);
    // EstDWORD limits rather than fails, so "5000000000" gives 4294967295 and true.
    return text && CStaticTools::EstDWORD(*text, value);
}

bool CPropertyList::GetProperty(std::u16string_view name, int64_t& value) const
{
    const CString* text = FindValue(name);
    return text && CStaticTools::IsLongPtr(*text, value);
}

bool CPropertyList::GetProperty(std::u16string_view name, double& value) const
{
    const CString* text = FindValue(name);
    // A failed read may still have changed the value, so it means something only when the result
    // is true.
    return text && CStaticTools::EstDouble(*text, value, true);
}

bool CPropertyList::GetProperty(std::u16string_view name, CTime& value) const
{
    // Times are written unsigned, so those from 2038 on lie beyond the signed range.
    int64_t seconds = 0;
    const bool isTime =
        GetProperty(name, seconds) && (std::in_range<int32_t>(seconds) || std::in_range<uint32_t>(seconds));
    // A number outside both 32-bit ranges is no time and gives 0 with false.
    value = isTime ? seconds : 0;
    return isTime;
}

bool CPropertyList::GetProperty(std::u16string_view name, COleDateTime& value, bool fromUtc) const
{
    value = COleDateTime();
    const CString* text = FindValue(name);
    // A stored "i" passes this test, so true can come with an invalid date.
    if (!text || !ReadDateText(*text, value))
        return false;
    if (fromUtc)
        value = CStaticTools::UTCToLocalTime(value);
    return true;
}

bool CPropertyList::GetProperty(std::u16string_view name, COleVariant& value) const
{
    VARTYPE type = VT_EMPTY;
    // Needs a recorded type as well as a text: a property that was set only as plain text gives an
    // empty variant and false.
    const CString* text = GetPropertyType(name, type) ? FindValue(name) : nullptr;
    value = text ? CStaticTools::StringToVariant(*text, type, true) : COleVariant();
    return text != nullptr;
}

bool CPropertyList::GetPropertyType(std::u16string_view name, uint16_t& type) const
{
    const auto found = m_types.find(name);
    type = found == m_types.end() ? VT_EMPTY : static_cast<VARTYPE>(found->second);
    return found != m_types.end();
}

CString CPropertyList::GetPropertyString(std::u16string_view name, const CString& fallback) const
{
    const CString* text = FindValue(name);
    return text ? *text : fallback;
}

int16_t CPropertyList::GetPropertyShort(std::u16string_view name, int16_t fallback) const
{
    const int32_t number = GetPropertyLong(name, fallback);
    // The value is read as 32 bits first, so "70000" arrives here and gives the fallback instead
    // of wrapping to 4464.
    return std::in_range<int16_t>(number) ? static_cast<int16_t>(number) : fallback;
}

int32_t CPropertyList::GetPropertyLong(std::u16string_view name, int32_t fallback) const
{
    return PropertyOr(*this, name, fallback);
}

int64_t CPropertyList::GetPropertyLongPtr(std::u16string_view name, int64_t fallback) const
{
    return PropertyOr(*this, name, fallback);
}

uint32_t CPropertyList::GetPropertyDWORD(std::u16string_view name, uint32_t fallback) const
{
    return PropertyOr(*this, name, fallback);
}

double CPropertyList::GetPropertyDouble(std::u16string_view name, double fallback) const
{
    return PropertyOr(*this, name, fallback);
}

bool CPropertyList::GetPropertyBool(std::u16string_view name, bool fallback) const
{
    const int32_t number = GetPropertyLong(name, fallback);
    // A missing property arrives as the fallback, converted to 0 or 1, and passes through. "2" is
    // neither and gives the fallback, although the bool overload of GetProperty reads it as true.
    return number == 0 || number == 1 ? number == 1 : fallback;
}

COleVariant CPropertyList::GetPropertyVariant(std::u16string_view name, const COleVariant& fallback) const
{
    return PropertyOr(*this, name, fallback);
}

COleDateTime CPropertyList::GetPropertyDateTime(std::u16string_view name, const COleDateTime& fallback) const
{
    COleDateTime date;
    // The fallback is for missing or unreadable texts. A stored "0" or "i" is returned as a null
    // or invalid date.
    return GetProperty(name, date, false) ? date : fallback;
}

COleDateTime CPropertyList::GetPropertyDateTime(std::u16string_view name) const
{
    return GetPropertyDateTime(name, COleDateTime::Null());
}

void CPropertyList::SetProperty(const CString& name, const CString& value)
{
    // An existing key keeps its spelling: when case is ignored, setting "NAME" after "Name"
    // changes the value under "Name". A type recorded for the name stays as well.
    m_values.insert_or_assign(name, value);
}

void CPropertyList::SetProperty(const CString& name, int64_t value)
{
    SetProperty(name, IntegerText(value));
}

void CPropertyList::SetProperty(const CString& name, double value)
{
    SetProperty(name, DoubleText(value));
}

void CPropertyList::SetProperty(const CString& name, const CTime& value)
{
    // Written unsigned, so a time such as 2200000000 keeps its value, which the CTime getter
    // accepts.
    SetProperty(name, static_cast<uint32_t>(value.GetTime()));
}

void CPropertyList::SetProperty(const CString& name, const COleDateTime& value, bool toUtc)
{
    // The invalid status is tested first, since the next test would take it for null. A date of
    // exactly 0, midnight of 30 December 1899, is also stored as "0" and comes back as null. Only
    // real dates are moved to UTC.
    if (value.GetStatus() == COleDateTime::invalid)
        SetProperty(name, CString(kInvalidDate));
    else if (!value.IsValid() || value.m_dt == 0)
        SetProperty(name, CString(kNullDate));
    else
        SetProperty(name, DateText(toUtc ? CStaticTools::LocalTimeToUTC(value) : value));
}

void CPropertyList::SetProperty(const CString& name, const COleVariant& value)
{
    // The text overload does not touch m_types, so the type is recorded here for the variant
    // getter.
    m_types[name] = value.GetType();
    SetProperty(name, CStaticTools::VariantToString(value, true));
}

void CPropertyList::RemoveProperty(const CString& name)
{
    // The name may be the key of the value, so that goes last.
    m_types.erase(name);
    m_values.erase(name);
}

void CPropertyList::GetNamesAndValues(CStringArray& names, CStringArray& values) const
{
    names.clear();
    values.clear();
    // One pass fills both arrays, so the same index belongs to the same property.
    for (const auto& [name, value] : m_values) {
        names.push_back(name);
        values.push_back(value);
    }
}

void CPropertyList::SetNamesAndValues(const CStringArray& names, const CStringArray& values)
{
    // The recorded types stay, whereas SetFromMap drops them. The values set the count: surplus
    // names are ignored, and of several equal names the last one wins.
    m_values.clear();
    for (size_t i = 0; i < values.size(); ++i)
        SetProperty(At(names, i), values[i]);
}

void CPropertyList::SetFromMap(const std::map<CString, CString>& values)
{
    m_values.clear();
    m_types.clear();
    for (const auto& [name, value] : values)
        SetProperty(name, value);
}

void CPropertyList::Update(const CPropertyList& other, bool addMissing, bool copyEmpty)
{
    for (const auto& [name, value] : other.m_values) {
        // An empty value in the other list leaves the value here as it is, and its type is not
        // taken over either.
        if (value.IsEmpty() && !copyEmpty)
            continue;
        if (addMissing || HasProperty(name))
            SetProperty(name, value);
        if (const auto type = other.m_types.find(name); type != other.m_types.end())
            m_types[name] = type->second;
    }
}

uint32_t CPropertyList::GetSize() const
{
    uint32_t size = kListSize;
    // Only the units of the texts count, at two bytes each: a list holding just "ab" with the
    // value "xyz" gives 64 + 4 + 6 = 74. A recorded type for "ab" adds 4 + 4.
    for (const auto& [name, value] : m_values)
        size += CStaticTools::CalculateMemoryUsage(name, true) + CStaticTools::CalculateMemoryUsage(value, true);
    for (const auto& [name, type] : m_types)
        size += CStaticTools::CalculateMemoryUsage(name, true) + kTypeSize;
    return size;
}

uint32_t CPropertyList::CalculateMemoryUsage(bool withoutSelf) const
{
    const auto entries = static_cast<uint32_t>(m_values.size() + m_types.size());
    // A typed property counts as two entries, one in each map. The subtraction cannot go below
    // zero, because GetSize starts from kListSize: the 74 above become 74 + 32 = 106, or 42
    // without the list itself.
    return GetSize() + entries * kEntrySize - (withoutSelf ? kListSize : 0);
}

}  // namespace velto
