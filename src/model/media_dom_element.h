#pragma once

#include <cstdint>

#include "foundation/objet.h"
#include "model/audit_stamps.h"
#include "platform/string.h"

namespace velto {

class CDOMElement;

/// The placement of a CMedia inside a DOM element, which owns the record.
class CMediaDOMElement : public CObjet, public CDeletableStamps<COleDateTime> {
public:
    /// The unit of the width. Only the portal interprets the stored number.
    enum class Unit : int32_t { Default = 0 };

    int32_t GetId() const { return m_id; }
    void SetId(int32_t value) { m_id = value; }
    CDOMElement* GetElement() const { return m_element; }
    void SetElement(CDOMElement* value) { m_element = value; }
    int32_t GetMediaId() const { return m_mediaId; }
    void SetMediaId(int32_t value) { m_mediaId = value; }
    int32_t GetMarginLeft() const { return m_marginLeft; }
    void SetMarginLeft(int32_t value) { m_marginLeft = value; }
    int32_t GetMarginRight() const { return m_marginRight; }
    void SetMarginRight(int32_t value) { m_marginRight = value; }
    int32_t GetMarginTop() const { return m_marginTop; }
    void SetMarginTop(int32_t value) { m_marginTop = value; }
    int32_t GetMarginBottom() const { return m_marginBottom; }
    void SetMarginBottom(int32_t value) { m_marginBottom = value; }
    double GetWidth() const { return m_width; }
    void SetWidth(double value) { m_width = value; }
    Unit GetWidthUnit() const { return m_widthUnit; }
    void SetWidthUnit(Unit value) { m_widthUnit = value; }
    bool IsHorizontal() const { return m_horizontal; }
    void SetHorizontal(bool value) { m_horizontal = value; }
    bool IsHidden() const { return m_hidden; }
    void SetHidden(bool value) { m_hidden = value; }
    const CString& GetCustomProperties() const { return m_customProperties; }
    void SetCustomProperties(const CString& value) { m_customProperties = value; }

    // CSS values
    const CString& GetMinHeight() const { return m_minHeight; }
    void SetMinHeight(const CString& value) { m_minHeight = value; }
    const CString& GetMaxHeight() const { return m_maxHeight; }
    void SetMaxHeight(const CString& value) { m_maxHeight = value; }
    const CString& GetOverflow() const { return m_overflow; }
    void SetOverflow(const CString& value) { m_overflow = value; }
    const CString& GetStyle() const { return m_style; }
    void SetStyle(const CString& value) { m_style = value; }

private:
    int32_t m_id = -1;
    CDOMElement* m_element = nullptr;
    int32_t m_mediaId = -1;
    int32_t m_marginLeft = 0;
    int32_t m_marginRight = 0;
    int32_t m_marginTop = 0;
    int32_t m_marginBottom = 0;
    double m_width = 100;
    Unit m_widthUnit = Unit::Default;
    bool m_horizontal = false;
    bool m_hidden = false;
    CString m_customProperties;
    CString m_minHeight = u"initial";
    CString m_maxHeight = u"initial";
    CString m_overflow;
    CString m_style;
};

}  // namespace velto
