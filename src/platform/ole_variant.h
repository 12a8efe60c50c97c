#pragma once

#include <cstdint>
#include <utility>
#include <variant>
#include <vector>

#include "platform/ole_date_time.h"
#include "platform/string.h"

namespace velto {

/// The type of a variant. The numbers are stored in property lists.
using VARTYPE = uint16_t;

inline constexpr VARTYPE VT_EMPTY = 0;
inline constexpr VARTYPE VT_NULL = 1;
inline constexpr VARTYPE VT_I2 = 2;
inline constexpr VARTYPE VT_I4 = 3;
inline constexpr VARTYPE VT_R4 = 4;
inline constexpr VARTYPE VT_R8 = 5;
inline constexpr VARTYPE VT_CY = 6;
inline constexpr VARTYPE VT_DATE = 7;
inline constexpr VARTYPE VT_BSTR = 8;
inline constexpr VARTYPE VT_ERROR = 10;
inline constexpr VARTYPE VT_BOOL = 11;
inline constexpr VARTYPE VT_DECIMAL = 14;
inline constexpr VARTYPE VT_UI1 = 17;
inline constexpr VARTYPE VT_I8 = 20;
inline constexpr VARTYPE VT_INT = 22;
inline constexpr VARTYPE VT_ARRAY = 0x2000;
inline constexpr VARTYPE VT_BYREF = 0x4000;

inline constexpr VARTYPE kVariantBytes = VT_ARRAY | VT_UI1;
/// A zero-terminated text in the ANSI code page. The variant holds its own copy of the bytes.
inline constexpr VARTYPE kVariantNarrowText = VT_BYREF | VT_UI1;

/// A value that remembers its type: a field of a database row, or a typed property.
class COleVariant {
public:
    using Bytes = std::vector<uint8_t>;

    COleVariant() = default;
    COleVariant(bool value) : m_type(VT_BOOL), m_value(int64_t{value ? -1 : 0}) {}
    COleVariant(uint8_t value) : m_type(VT_UI1), m_value(int64_t{value}) {}
    COleVariant(int16_t value) : m_type(VT_I2), m_value(int64_t{value}) {}
    /// The type may also be VT_INT or VT_ERROR.
    COleVariant(int32_t value, VARTYPE type = VT_I4) : m_type(type), m_value(int64_t{value}) {}
    COleVariant(int64_t value) : m_type(VT_I8), m_value(value) {}
    COleVariant(float value) : m_type(VT_R4), m_value(double{value}) {}
    /// The type may also be VT_DATE or VT_CY.
    COleVariant(double value, VARTYPE type = VT_R8) : m_type(type), m_value(value) {}
    COleVariant(CString text) : m_type(VT_BSTR), m_value(std::move(text)) {}
    COleVariant(const char16_t* text) : COleVariant(CString(text)) {}
    /// VT_DATE with the date's serial number, whatever its status.
    COleVariant(const COleDateTime& date) : COleVariant(date.m_dt, VT_DATE) {}
    /// The type may also be kVariantNarrowText.
    COleVariant(Bytes bytes, VARTYPE type = kVariantBytes) : m_type(type), m_value(std::move(bytes)) {}
    /// Any other pointer would become a boolean.
    COleVariant(const void*) = delete;

    static COleVariant Null() { return OfType(VT_NULL); }
    /// The zero, or the empty text or array, of any type.
    static COleVariant OfType(VARTYPE type);
    /// A VT_DECIMAL from its digits in English notation; zeros at the end of the fraction are dropped.
    static COleVariant Decimal(const CString& digits);

    VARTYPE GetType() const { return m_type; }
    bool IsNullOrEmpty() const { return m_type == VT_EMPTY || m_type == VT_NULL; }
    void Clear() { *this = COleVariant(); }

    /// The value of a whole-number type; -1 or 0 for a boolean; 0 for any other type.
    int64_t GetInteger() const;
    /// The value of any numeric type, the serial number of a date; 0 for any other type.
    double GetDouble() const;
    bool GetBool() const { return GetDouble() != 0; }
    /// A valid date for VT_DATE, a null one for VT_EMPTY and VT_NULL, else an invalid one.
    COleDateTime GetDate() const;
    /// The text of a VT_BSTR, the digits of a VT_DECIMAL; empty for any other type.
    const CString& GetText() const;
    /// Empty unless the type is kVariantBytes or kVariantNarrowText.
    const Bytes& GetBytes() const;

    /// Equal variants have the same type and the same value.
    bool operator==(const COleVariant& other) const;

private:
    VARTYPE m_type = VT_EMPTY;
    std::variant<int64_t, double, CString, Bytes> m_value;
};

}  // namespace velto
