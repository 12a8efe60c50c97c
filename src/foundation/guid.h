#pragma once

#include <compare>
#include <cstdint>

#include "platform/string.h"
#include "platform/uuid.h"

namespace velto {

class CArchive;

/// A GUID with the text forms of the library's files and stores. The registry form is the bare form (8-4-4-4-12
/// upper-case hexadecimal digits) in braces. A text that does not parse leaves the value as it was, which for a
/// constructor is null. The `const char16_t*` forms take the bare form only; all others take both.
class CGuid {
public:
    CGuid() = default;
    CGuid(const GUID& guid) : m_guid(guid) {}
    explicit CGuid(const CString& text) { Convert(text, m_guid); }
    explicit CGuid(const char16_t* text) { Convert(text, m_guid); }
    explicit CGuid(char16_t* text) { Convert(text, m_guid); }

    CGuid& operator=(const CString& text);
    CGuid& operator=(const char16_t* text);
    CGuid& operator=(char16_t* text);

    operator GUID&() { return m_guid; }
    operator const GUID&() const { return m_guid; }
    explicit operator GUID*() { return &m_guid; }
    explicit operator const GUID*() const { return &m_guid; }

    /// The registry form.
    CString ToString() const;
    operator CString() const { return ToString(); }

    auto operator<=>(const CGuid&) const = default;
    bool operator==(const CGuid&) const = default;
    bool operator==(const GUID& guid) const { return m_guid == guid; }
    bool IsNull() const { return m_guid == GUID(); }

    /// A 16-bit hash.
    static int32_t HashKey(const GUID& guid) { return HashGuid(guid); }
    /// The HashKey of this value.
    int32_t HasKey() const { return HashKey(m_guid); }

    /// A new GUID, as a value or in the registry form.
    static bool Create(GUID& guid);
    static bool Create(CString& text);

    static bool Convert(const GUID& guid, CString& text);
    static bool Convert(const CString& text, GUID& guid);
    static bool Convert(char16_t* text, GUID& guid);
    static bool Convert(const char16_t* text, GUID& guid);

    /// The Access literal: {guid {...}}.
    CString ToAccessDB() const;
    void FromAccessDB(const CString& text);

    /// The SQL Server literal: {guid'...'}.
    CString ToSqlDB() const;
    void FromSqlDB(const CString& text);

    /// The ProgID of the class with this id. Linux registers no classes: the text is emptied and the result is 0.
    int ProgID(CString& progId) const;

private:
    GUID m_guid;
};

/// A GUID is archived as the text of its registry form. A text that does not parse makes a GUID null and leaves a
/// CGuid as it was.
CArchive& operator<<(CArchive& archive, const GUID& guid);
CArchive& operator<<(CArchive& archive, const CGuid& guid);
CArchive& operator>>(CArchive& archive, GUID& guid);
CArchive& operator>>(CArchive& archive, CGuid& guid);

}  // namespace velto
