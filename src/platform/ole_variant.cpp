#include "platform/ole_variant.h"

#include "platform/numbers.h"

namespace velto {

COleVariant COleVariant::OfType(VARTYPE type)
{
    switch (type) {
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE: return {0.0, type};
    case VT_BSTR: return CString();
    case VT_DECIMAL: return Decimal(u"0");
    case kVariantBytes:
    case kVariantNarrowText: return {Bytes(), type};
    default: return {0, type};
    }
}

COleVariant COleVariant::Decimal(const CString& digits)
{
    CString text = Trimmed(digits);
    if (text.Contains(u'.') && text.FindOneOf(u"eE") < 0)
        text.TrimRight(u'0').TrimRight(u'.');
    // Some drivers leave out the zero before the point.
    const int firstDigit = text.StartsWith(u"-") ? 1 : 0;
    if (!IsAsciiDigit(text[firstDigit]))
        text.Insert(firstDigit, u'0');

    COleVariant variant(std::move(text));
    variant.m_type = VT_DECIMAL;
    return variant;
}

int64_t COleVariant::GetInteger() const
{
    const auto* integer = std::get_if<int64_t>(&m_value);
    return integer ? *integer : 0;
}

double COleVariant::GetDouble() const
{
    if (const auto* real = std::get_if<double>(&m_value))
        return *real;
    return m_type == VT_DECIMAL ? LeadingDouble(GetText()) : static_cast<double>(GetInteger());
}

COleDateTime COleVariant::GetDate() const
{
    if (m_type == VT_DATE)
        return COleDateTime(GetDouble());
    return IsNullOrEmpty() ? COleDateTime::Null() : COleDateTime::Invalid();
}

const CString& COleVariant::GetText() const
{
    static const CString kNone;
    const auto* text = std::get_if<CString>(&m_value);
    return text ? *text : kNone;
}

const COleVariant::Bytes& COleVariant::GetBytes() const
{
    static const Bytes kNone;
    const auto* bytes = std::get_if<Bytes>(&m_value);
    return bytes ? *bytes : kNone;
}

bool COleVariant::operator==(const COleVariant& other) const
{
    return m_type == other.m_type && m_value == other.m_value;
}

}  // namespace velto
