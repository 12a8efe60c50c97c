#pragma once

#include <cstdint>
#include <map>
#include <string_view>

#include "platform/collections.h"
#include "platform/string.h"

namespace velto {

class COleDateTime;
class COleVariant;
class CTime;

/// A bag of named settings. Every value is kept as a text in English notation and converted when it is read; a value
/// set from a variant also has its type remembered.
class CPropertyList {
public:
    /// Orders names by the case rule that its list has at the moment.
    struct CompareCString {
        using is_transparent = void;
        bool operator()(std::u16string_view left, std::u16string_view right) const
        {
            return list && list->m_ignoreCase ? CompareNoCase(left, right) < 0 : left < right;
        }

        const CPropertyList* list = nullptr;
    };
    using ValueMap = std::map<CString, CString, CompareCString>;

    CPropertyList() = default;
    CPropertyList(const CString& text, bool ignoreCase);
    /// A copy goes through the text form. Assignment keeps the types of names that `other` has no type for.
    CPropertyList(const CPropertyList& other);
    CPropertyList& operator=(const CPropertyList& other);
    virtual ~CPropertyList() = default;

    /// Names and values are compared with case, whatever the case rules of the lists.
    bool operator==(const CPropertyList& other) const { return m_values == other.m_values && m_types == other.m_types; }

    bool IsIgnoreCase() const { return m_ignoreCase; }
    /// Only for an empty list: the names are not sorted again.
    void SetIgnoreCase(bool ignoreCase) { m_ignoreCase = ignoreCase; }
    const ValueMap& GetMap() const { return m_values; }
    int64_t GetCount() const { return static_cast<int64_t>(m_values.size()); }
    bool HasProperty(std::u16string_view name) const { return m_values.contains(name); }

    /// False when the name is missing or its text does not convert. These then empty or zero `value`...
    bool GetProperty(std::u16string_view name, CString& value) const;
    bool GetProperty(std::u16string_view name, uint8_t& value) const;
    bool GetProperty(std::u16string_view name, uint32_t& value) const;
    bool GetProperty(std::u16string_view name, CTime& value) const;
    bool GetProperty(std::u16string_view name, COleDateTime& value, bool fromUtc) const;
    bool GetProperty(std::u16string_view name, COleVariant& value) const;
    bool GetPropertyType(std::u16string_view name, uint16_t& type) const;
    /// ...and these leave it alone, except that a double takes whatever number its text starts with.
    bool GetProperty(std::u16string_view name, int16_t& value) const;
    bool GetProperty(std::u16string_view name, int32_t& value) const;
    bool GetProperty(std::u16string_view name, int64_t& value) const;
    bool GetProperty(std::u16string_view name, double& value) const;
    bool GetProperty(std::u16string_view name, bool& value) const;

    /// These give `fallback` when the name is missing or its text does not convert.
    CString GetPropertyString(std::u16string_view name, const CString& fallback = {}) const;
    int16_t GetPropertyShort(std::u16string_view name, int16_t fallback) const;
    int32_t GetPropertyLong(std::u16string_view name, int32_t fallback) const;
    int64_t GetPropertyLongPtr(std::u16string_view name, int64_t fallback) const;
    uint32_t GetPropertyDWORD(std::u16string_view name, uint32_t fallback) const;
    double GetPropertyDouble(std::u16string_view name, double fallback) const;
    /// Only 0 and 1 convert.
    bool GetPropertyBool(std::u16string_view name, bool fallback) const;
    COleVariant GetPropertyVariant(std::u16string_view name, const COleVariant& fallback) const;
    COleDateTime GetPropertyDateTime(std::u16string_view name, const COleDateTime& fallback) const;
    /// Falls back on the null date.
    COleDateTime GetPropertyDateTime(std::u16string_view name) const;

    void SetProperty(const CString& name, const CString& value);
    void SetProperty(const CString& name, const char16_t* value) { SetProperty(name, CString(value)); }
    void SetProperty(const CString& name, bool value) { SetProperty(name, value ? 1 : 0); }
    void SetProperty(const CString& name, int32_t value) { SetProperty(name, int64_t{value}); }
    void SetProperty(const CString& name, uint32_t value) { SetProperty(name, int64_t{value}); }
    void SetProperty(const CString& name, int64_t value);
    void SetProperty(const CString& name, double value);
    void SetProperty(const CString& name, const CTime& value);
    void SetProperty(const CString& name, const COleDateTime& value, bool toUtc);
    void SetProperty(const CString& name, const COleVariant& value);
    void RemoveProperty(const CString& name);

    void GetNamesAndValues(CStringArray& names, CStringArray& values) const;
    /// Replaces the values and keeps the types. Throws CInvalidArgException at the first value without a name.
    void SetNamesAndValues(const CStringArray& names, const CStringArray& values);
    /// Replaces the values and forgets the types.
    void SetFromMap(const std::map<CString, CString>& values);
    /// Takes over the values of `other`: new names only with `addMissing`, empty values only with `copyEmpty`.
    void Update(const CPropertyList& other, bool addMissing, bool copyEmpty);

    /// The stored form: `name = "value" ` for each value, then `name[T] = "type" ` for each type.
    CString GetString() const;
    /// Replaces the values and adds to the types. A text that breaks off gives the entries before the break.
    void SetString(const CString& text);
    /// The short form, without types: `count:12,shown:true,title:"a, b"`.
    CString GetStringAsCSV() const;
    void SetStringFromCSV(const CString& text);

    /// Estimates in bytes.
    uint32_t GetSize() const;
    uint32_t CalculateMemoryUsage(bool withoutSelf) const;

private:
    const CString* FindValue(std::u16string_view name) const;

    bool m_ignoreCase = false;
    ValueMap m_values{CompareCString{this}};
    std::map<CString, int32_t, CompareCString> m_types{CompareCString{this}};
};

}  // namespace velto
