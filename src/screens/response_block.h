#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "foundation/objet.h"
#include "foundation/property_list.h"
#include "platform/collections.h"
#include "platform/geometry.h"
#include "screens/response_block_pane.h"
#include "screens/text_alignment.h"

namespace velto {

/// The settings by which a screen element shows a whole question as a grid, and the panes of its last layout.
/// A setting that has its default value is not stored.
class CResponseBlock : public CObjet {
public:
    // The numbers of these codes are stored.
    enum class ControlType : int16_t { Usual = 0, DropDown = 1, Ranking = 2 };
    enum class Markup : int16_t { Table = 0, List = 1 };
    using StyleKind = PaneStyleKind;

    static constexpr int kNoSize = -1;
    static constexpr COLORREF kNoColour = 0xFF000000;

    CResponseBlock() = default;
    /// Copying leaves the panes out.
    CResponseBlock(const CResponseBlock& source);
    CResponseBlock& operator=(const CResponseBlock& source);

    int32_t GetId() const { return m_id; }
    void SetId(int32_t value) { m_id = value; }
    const CString& GetName() const { return m_name; }
    void SetName(const CString& text) { m_name = text; }
    bool IsDeleted() const { return m_deleted; }
    void SetDeleted(bool on) { m_deleted = on; }

    // Panes, row by row. An index outside the list throws CInvalidArgException.
    const PaneList& GetPanes() const { return m_panes; }
    int GetPaneCount() const { return CountOf(m_panes); }
    const CResponseBlockPane& GetPane(int index) const { return *At(m_panes, index); }
    CResponseBlockPane* GetAdrPane(int index) { return At(m_panes, index).get(); }
    /// Gives the index of the new pane.
    int AddPane(std::unique_ptr<CResponseBlockPane> pane);
    void DeleteAllPanes() { m_panes.clear(); }

    /// All settings in the text form of CPropertyList.
    CString GetResponseBlockAsString() const { return m_settings.GetString(); }
    void SetResponseBlockFromString(const CString& text) { m_settings.SetString(text); }
    bool HasSettings() const { return m_settings.GetCount() > 0; }
    /// False only when no pane has a style, which spares a layout its many lookups.
    bool HasStyles() const;

    // Settings of the whole block.
    ControlType GetRBControlType() const;
    void SetRBControlType(ControlType value);
    /// The size of the response grid; 0 leaves a dimension to be computed.
    int GetRBColumns() const;
    void SetRBColumns(int value);
    int GetRBRows() const;
    void SetRBRows(int value);
    /// The grid is filled row by row.
    bool IsRBHorizontalFirst() const;
    void SetRBHorizontalFirst(bool value);
    /// The enclosing loop that is spread across the columns or down the rows: 1 is the innermost, 0 none.
    int16_t GetRBHorizontalLoop() const;
    void SetRBHorizontalLoop(int16_t value);
    int16_t GetRBVerticalLoop() const;
    void SetRBVerticalLoop(int16_t value);
    Markup GetRBHtmlType() const;
    void SetRBHtmlType(Markup value);
    /// The most loop items shown, as a text that is translated and read as a number; 0 or empty for no limit.
    CString GetRBMaxHorzItems() const;
    void SetRBMaxHorzItems(const CString& value);
    CString GetRBMaxVertItems() const;
    void SetRBMaxVertItems(const CString& value);
    /// The response captions stand once in a header instead of beside each control.
    bool IsRBShowResponseCaptionInHeader() const;
    void SetRBShowResponseCaptionInHeader(bool value);
    bool IsRBWidthInPercent() const;
    void SetRBWidthInPercent(bool value);
    CString GetRBTableTag() const;
    void SetRBTableTag(const CString& value);
    /// The text of the top-left cell.
    CString GetRBTopLeft() const;
    void SetRBTopLeft(const CString& value);

    // Styles of the panes that a kind and an index select. Sizes are in pixels. What is not set reads as kNoSize,
    // kNoColour, TextAlignment::Unset, 0, false or the empty text.
    int GetRBColumnWidth(StyleKind kind, int32_t index) const;
    void SetRBColumnWidth(StyleKind kind, int32_t index, int value);
    int GetRBRowHeight(StyleKind kind, int32_t index) const;
    void SetRBRowHeight(StyleKind kind, int32_t index, int value);
    TextAlignment GetRBStyleAlignment(StyleKind kind, int32_t index) const;
    void SetRBStyleAlignment(StyleKind kind, int32_t index, TextAlignment value);
    COLORREF GetRBStyleBackColor(StyleKind kind, int32_t index) const;
    void SetRBStyleBackColor(StyleKind kind, int32_t index, COLORREF value);
    COLORREF GetRBStyleForeColor(StyleKind kind, int32_t index) const;
    void SetRBStyleForeColor(StyleKind kind, int32_t index, COLORREF value);
    CString GetRBStyleFont(StyleKind kind, int32_t index) const;
    void SetRBStyleFont(StyleKind kind, int32_t index, const CString& value);
    double GetRBStyleSize(StyleKind kind, int32_t index) const;
    void SetRBStyleSize(StyleKind kind, int32_t index, double value);
    bool IsRBStyleBold(StyleKind kind, int32_t index) const;
    void SetRBStyleBold(StyleKind kind, int32_t index, bool value);
    bool IsRBStyleItalic(StyleKind kind, int32_t index) const;
    void SetRBStyleItalic(StyleKind kind, int32_t index, bool value);
    bool IsRBStyleUnderline(StyleKind kind, int32_t index) const;
    void SetRBStyleUnderline(StyleKind kind, int32_t index, bool value);
    bool IsRBStyleErrorControl(StyleKind kind, int32_t index) const;
    void SetRBStyleErrorControl(StyleKind kind, int32_t index, bool value);
    CString GetRBStyleStyle(StyleKind kind, int32_t index) const;
    void SetRBStyleStyle(StyleKind kind, int32_t index, const CString& value);
    CString GetRBStyleTD(StyleKind kind, int32_t index) const;
    void SetRBStyleTD(StyleKind kind, int32_t index, const CString& value);
    CString GetRBStyleTR(StyleKind kind, int32_t index) const;
    void SetRBStyleTR(StyleKind kind, int32_t index, const CString& value);
    CString GetRBStyleInControl(StyleKind kind, int32_t index) const;
    void SetRBStyleInControl(StyleKind kind, int32_t index, const CString& value);
    CString GetRBStyleInputType(StyleKind kind, int32_t index) const;
    void SetRBStyleInputType(StyleKind kind, int32_t index, const CString& value);

protected:
    /// The key of a style setting, such as "Bold1_3".
    static CString GetRBStyleProperty(StyleKind kind, int32_t index, std::u16string_view name);
    void CopySettings(const CResponseBlock& source);

private:
    int32_t m_id = -1;
    CString m_name;
    bool m_deleted = false;
    CPropertyList m_settings;
    PaneList m_panes;
};

}  // namespace velto
