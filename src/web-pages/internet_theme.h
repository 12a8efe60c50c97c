#pragma once

#include <array>
#include <cstdint>

#include "platform/database/work_mark.h"
#include "platform/ole_date_time.h"
#include "platform/string.h"

namespace velto {

class CMarkup;

/// The look of web interview pages: 25 named texts. A colour is the decimal text of 0xAABBGGRR, where AA is the
/// opacity in percent.
///
/// The id, name, description and stamps identify an entry of the portal's theme library. They are neither copied nor
/// compared, so a copy is never the same entry.
class CInternetTheme {
public:
    enum class PropId : int16_t {
        FontFamily = 0,
        BaseFS = 1,
        LargeFS = 2,
        NormalFS = 3,
        SmallFS = 4,
        LineHeight = 5,
        BorderWidth = 6,
        BorderRadius = 7,
        HPadding = 8,
        VPadding = 9,
        WhiteColor = 10,
        BlackColor = 11,
        PrimaryColor = 12,
        PrimaryDarkColor = 13,
        PrimaryLightColor = 14,
        SecondaryColor = 15,
        SecondaryDarkColor = 16,
        SecondaryLightColor = 17,
        NeutralColor = 18,
        NeutralDarkColor = 19,
        NeutralLightColor = 20,
        ErrorColor = 21,
        SuccessColor = 22,
        AdditionalJavascript = 23,
        AdditionalCSS = 24,
    };
    /// The ids run from 0 up to this count.
    static constexpr int16_t kPropertyCount = 25;

    CInternetTheme();
    CInternetTheme(const CInternetTheme& source) : m_properties(source.m_properties) {}
    CInternetTheme& operator=(const CInternetTheme& source);
    ~CInternetTheme() = default;

    void CopyProperties(const CInternetTheme& source) { m_properties = source.m_properties; }
    bool operator==(const CInternetTheme& other) const { return m_properties == other.m_properties; }

    // An unknown id or name reads as the empty text and cannot be written. Names are compared without case.
    const CString& GetPropertyString(PropId id) const;
    void SetPropertyString(PropId id, const CString& value);
    CString GetPropValue(PropId id) const { return GetPropertyString(id); }
    void SetPropValue(PropId id, const CString& value) { SetPropertyString(id, value); }
    CString GetPropValue(const CString& name) const;
    /// False for an unknown name.
    bool SetPropValue(const CString& name, const CString& value);

    static CString PropIdToAttributeName(PropId id);
    /// False, with `id` untouched, for an unknown name.
    static bool AttributeNameToPropId(const CString& name, PropId& id);
    static bool IsPropertyColor(PropId id);
    static bool IsPropertyColor(const CString& name);
    static bool IsPropertyMultiline(PropId id);

    /// Reads one packed number, "r,g,b" or "r,g,b,a" with a as a fraction. The opacity of the last two forms is kept
    /// only `withOpacity`. False, with a colour of 0, for any other text.
    static bool IsStringColour(const CString& text, uint32_t& colour, bool withOpacity);
    /// Writes a packed colour as "r,g,b,a".
    static CString GetPropColor(uint32_t colour);

    /// Adds a "Theme" element after the current one.
    void ToXML(CMarkup& xml) const;
    /// Reads the next "Theme" child, if there is one.
    void FromXML(CMarkup& xml);

    int32_t GetId() const { return m_id.Get(); }
    void SetId(int32_t value) { m_id.Set(value); }
    /// An id that a store gave a new theme row in work that a rollback may still take back. The theme then has the id
    /// that it had before, so that it never names a row that another theme may have been given since.
    void SetGivenId(int32_t value, CWorkMark given) { m_id.Set(value, std::move(given)); }
    const CString& GetName() const { return m_name; }
    void SetName(const CString& text) { m_name = text; }
    const CString& GetDescription() const { return m_description; }
    void SetDescription(const CString& text) { m_description = text; }
    int32_t GetCreatedBy() const { return m_createdBy; }
    void SetCreatedBy(int32_t value) { m_createdBy = value; }
    const COleDateTime& GetCreatedAt() const { return m_createdAt; }
    void SetCreatedAt(const COleDateTime& time) { m_createdAt = time; }
    int32_t GetUpdatedBy() const { return m_updatedBy; }
    void SetUpdatedBy(int32_t value) { m_updatedBy = value; }
    const COleDateTime& GetUpdatedAt() const { return m_updatedAt; }
    void SetUpdatedAt(const COleDateTime& time) { m_updatedAt = time; }
    bool IsDeleted() const { return m_deleted; }
    void SetDeleted(bool on) { m_deleted = on; }
    int32_t GetDeletedBy() const { return m_deletedBy; }
    void SetDeletedBy(int32_t value) { m_deletedBy = value; }
    const COleDateTime& GetDeletedAt() const { return m_deletedAt; }
    void SetDeletedAt(const COleDateTime& time) { m_deletedAt = time; }

private:
    std::array<CString, kPropertyCount> m_properties;
    CUndoable<int32_t> m_id = -1;
    CString m_name;
    CString m_description;
    int32_t m_createdBy = 0;
    COleDateTime m_createdAt;
    int32_t m_updatedBy = 0;
    COleDateTime m_updatedAt;
    bool m_deleted = false;
    int32_t m_deletedBy = 0;
    COleDateTime m_deletedAt;
};

}  // namespace velto
