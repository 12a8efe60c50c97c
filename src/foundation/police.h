#pragma once

#include <cstdint>
#include <memory>

#include "platform/string.h"

namespace velto {

class CArchiveVersion;
class CDC;
class CFont;
class CMarkup;
struct LOGFONTW;

/// "Font": the description of a font, by value.
class CPolice {
public:
    CPolice() = default;
    CPolice(const CString& name, double size, bool bold, bool italic, bool underline, int16_t charSet);
    CPolice(const CPolice&) = default;
    CPolice& operator=(const CPolice&) = default;
    virtual ~CPolice() = default;

    bool operator==(const CPolice&) const = default;

    /// The face name.
    const CString& GetNom() const { return m_name; }
    void SetNom(const CString& name) { m_name = name; }
    /// The size in points.
    double GetTaille() const { return m_size; }
    void SetTaille(double size) { m_size = size; }
    /// Bold.
    bool EstGras() const { return m_bold; }
    void SetGras(bool bold) { m_bold = bold; }
    /// Italic.
    bool EstItalique() const { return m_italic; }
    void SetItalique(bool italic) { m_italic = italic; }
    /// Underlined.
    bool EstSouligne() const { return m_underline; }
    void SetSouligne(bool underline) { m_underline = underline; }
    int16_t GetCharSet() const { return m_charSet; }
    void SetCharSet(int16_t charSet) { m_charSet = charSet; }

    /// The face name is cut to the 31 units that the record holds.
    void ToLogFont(LOGFONTW& record) const;
    void FromLogFont(const LOGFONTW& record);
    /// "Give font": this font at the resolution of the device.
    std::unique_ptr<CFont> DonnerFont(CDC* device) const;

    /// Adds a "Font" element after the current one. The XML form has no character set.
    void Export(CMarkup& xml) const;
    /// Reads the next "Font" child of the current element; false, with nothing changed, when there is none.
    bool Import(CMarkup& xml);
    void Serialize(CArchiveVersion& archive);

private:
    CString m_name = u"Times New Roman";
    double m_size = 10.0;
    bool m_bold = false;
    bool m_italic = false;
    bool m_underline = false;
    int16_t m_charSet = 0;
};

}  // namespace velto
