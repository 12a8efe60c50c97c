/*
 * Converts variants to and from text and byte arrays, and measures their data. IsVariant is the
 * checked way in: it tests that a text fits the requested type before StringToVariant converts it,
 * while dates take their own path through ReadDateVariant. StringToVariant itself tests nothing,
 * so direct callers answer for the text. VariantToString goes the other way.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/static_tools.h"
#include "platform/encoding.h"
#include "platform/numbers.h"
#include "platform/ole_variant.h"

namespace velto {
namespace {

bool ReadDateVariant(const CString& text, COleVariant& value)
{
    // A number is tried first and taken as a serial date, always in English notation. Only other
    // texts are parsed as dates.
    if (double serial = 0; CStaticTools::EstDouble(text, serial, true)) {
        value = COleVariant(serial, VT_DATE);
        return true;
    }
    COleDateTime date;
    if (!CStaticTools::IsDateTime(text, date) || date.GetStatus() == COleDateTime::invalid)
        return false;
    // A date with null status is accepted, but gives a null variant rather than a VT_DATE.
    value = date.IsNull() ? COleVariant::Null() : COleVariant(date);
    return true;
}

// Only judges the text: the parsed numbers are dropped, and StringToVariant parses again. Any text
// passes for the first four types, and types not listed are refused.
bool IsTextOfType(const CString& text, bool english, VARTYPE type)
{
    int16_t shortValue = 0;
    int32_t longValue = 0;
    double real = 0;
    switch (type) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_BSTR:
    case VT_BOOL: return true;
    case VT_I2: return CStaticTools::IsShort(text, shortValue);
    case VT_I4:
    case VT_INT: return CStaticTools::EstLong(text, longValue);
    case VT_R4:
        // A value such as 1e39 is a valid double but beyond the range of a float, so it is refused
        // before StringToVariant narrows it.
        return CStaticTools::EstDouble(text, real, english) && std::fabs(real) <= std::numeric_limits<float>::max();
    case VT_R8: return CStaticTools::EstDouble(text, real, english);
    default: return false;
    }
}

CString NarrowText(const COleVariant::Bytes& bytes)
{
    // The text ends at the first zero byte, or at the end of the bytes if there is none.
    return FromWindows1252(std::string(bytes.begin(), std::ranges::find(bytes, 0)));
}

}  // namespace

bool CStaticTools::IsVariant(const CString& text, bool english, uint16_t type, COleVariant& value)
{
    // Set before any test, so that after a refusal the caller holds a variant made by OfType and
    // not its previous value.
    value = COleVariant::OfType(type);
    if (type == VT_DATE)
        return ReadDateVariant(text, value);
    if (!IsTextOfType(text, english, type))
        return false;
    value = StringToVariant(text, type, english);
    return true;
}

COleVariant CStaticTools::StringToVariant(const CString& text, uint16_t type, bool english)
{
    switch (type) {
    // The cast keeps the low 16 bits, so 70000 would become 4464. IsVariant rules this out with
    // IsShort.
    case VT_I2: return static_cast<int16_t>(ToLong(text));
    case VT_I4:
    // The type is passed along so that VT_INT does not turn into VT_I4.
    case VT_INT: return {ToLong(text), type};
    case VT_I8: return ToLongPtr(text);
    case VT_R4: return static_cast<float>(ToDouble(text, english));
    case VT_R8:
    case VT_DATE: return {ToDouble(text, english), type};
    case VT_BSTR: return text;
    case VT_BOOL: return ToBool(text);
    default: return COleVariant::OfType(type);
    }
}

CString CStaticTools::VariantToString(const COleVariant& value, bool english)
{
    switch (value.GetType()) {
    case VT_I2:
    case VT_I4:
    case VT_INT:
    case VT_I8: return IntegerText(value.GetInteger());
    case VT_R4:
    case VT_R8:
    // A date is written as its serial number, the form that ReadDateVariant tries first.
    case VT_DATE: return ToString(value.GetDouble(), english);
    case VT_BSTR:
    case VT_DECIMAL: return value.GetText();
    case VT_BOOL: return value.GetBool() ? u"1" : u"0";
    case kVariantNarrowText: return NarrowText(value.GetBytes());
    default: return {};
    }
}

uint32_t CStaticTools::SizeofVariantData(const COleVariant& value)
{
    switch (value.GetType()) {
    case VT_I2:
    case VT_BOOL:
    case VT_UI1: return 2;
    case VT_I4:
    case VT_ERROR: return 4;
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_DECIMAL:
    case VT_I8: return 8;
    // Two bytes for each UTF-16 unit, without a terminator: "abc" counts 6.
    case VT_BSTR: return 2 * static_cast<uint32_t>(value.GetText().GetLength());
    default: return 0;
    }
}

void CStaticTools::ByteArrayToVariant(const uint8_t* bytes, uint32_t length, COleVariant& value, bool keepEmpty)
{
    // Without keepEmpty, zero bytes give a default variant; with it, they give a byte array of
    // length zero.
    value = length > 0 || keepEmpty ? COleVariant(CByteArray(bytes, bytes + length)) : COleVariant();
}

void CStaticTools::ByteArrayToVariant(const CByteArray& bytes, COleVariant& value, bool keepEmpty)
{
    ByteArrayToVariant(bytes.data(), static_cast<uint32_t>(bytes.size()), value, keepEmpty);
}

void CStaticTools::VariantToByteArray(const COleVariant& value, CByteArray& bytes)
{
    if (value.GetType() == kVariantBytes)
        bytes = value.GetBytes();
    else
        bytes.clear();
}

}  // namespace velto
