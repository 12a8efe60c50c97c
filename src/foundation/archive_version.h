#pragma once

#include <cstdint>
#include <map>

#include "platform/archive.h"
#include "platform/string.h"

namespace velto {

/// The archive of the data classes: it reaches a CObjet through Serialize(CArchiveVersion&), and tells it which format
/// is being read or written and on whose behalf. The root object sets both before its members are serialised.
class CArchiveVersion : public CArchive {
public:
    using CArchive::CArchive;

    /// Major * 100 + minor, so 506 is format 5.06; 0 until set.
    int32_t GetVersion() const { return m_version; }
    void SetVersion(int32_t version) { m_version = version; }
    CObject* GetParentObject() const { return m_parent; }
    void SetParentObject(CObject* parent) { m_parent = parent; }

    /// Reads a text and, when it was stored as UTF-16, makes one Windows-1252 character of each byte of its UTF-8 form.
    void ReadSerializedCStringAsHTMLCompatibleText(CString& text);
    /// Writes the text unchanged.
    void WriteSerializedCStringFromHTMLCompatibleText(const CString& text) { *this << text; }

protected:
    void SerializeObject(CObject& object) override;

private:
    int32_t m_version = 0;
    CObject* m_parent = nullptr;
};

// A map is a count, then each key and value in the order of the keys.

CArchive& operator<<(CArchive& archive, const std::map<int32_t, double>& numbers);
/// Adds to the entries that the map already has.
CArchive& operator>>(CArchive& archive, std::map<int32_t, double>& numbers);

CArchive& operator<<(CArchive& archive, const std::map<CString, CString>& texts);
/// Replaces the content of the map.
CArchive& operator>>(CArchive& archive, std::map<CString, CString>& texts);

CArchive& operator<<(CArchive& archive, const std::map<CString, std::map<CString, CString>>& maps);
/// Replaces the content of the map.
CArchive& operator>>(CArchive& archive, std::map<CString, std::map<CString, CString>>& maps);

}  // namespace velto
