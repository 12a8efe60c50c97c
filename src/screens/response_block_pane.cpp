/*
 * Works out how one pane of a response block looks and where its control and text go. The three
 * Apply methods share ForEachStyle, which walks the block's settings that reach the pane from
 * general to specific, so that a later setting usually replaces an earlier one. GetControlRect and
 * GetTextRect divide the pane's rectangle, so the layout must have set that rectangle and the
 * control's diameter first.
 */
#include "screens/response_block_pane.h"

#include "screens/element.h"

namespace velto {
namespace {

constexpr int kPaneInset = 2;
constexpr int kTextIndent = 10;

/// Replaces a value by a style's setting, unless the style leaves it unset.
template <class T>
void Override(T& value, const T& setting, const T& unset = T())
{
    // For a bool the default unset value is false, so a later style can turn such a setting on but
    // not off again.
    if (setting != unset)
        value = setting;
}

}  // namespace

CResponseBlockPane::CResponseBlockPane() = default;
CResponseBlockPane::~CResponseBlockPane() = default;

void CResponseBlockPane::SetModality(const CModalite* response)
{
    // The copy is complete before m_response is replaced, so a caller may pass the pane's own
    // response. Null clears it.
    auto copy = response ? std::make_unique<CModalite>(*response) : nullptr;
    if (copy)
        copy->SetQuestion(response->GetQuestion());
    m_response = std::move(copy);
}

template <class Apply>
void CResponseBlockPane::ForEachStyle(bool lastRow, bool lastColumn, Apply apply) const
{
    const auto applyIf = [&](bool reaches, PaneStyleKind kind, int32_t index) {
        if (reaches)
            apply(kind, index);
    };
    // Numbers count from 0 and include header lines, so the first row below a single header row is
    // odd.
    const bool oddRow = (m_row & 1) != 0;
    const bool oddColumn = (m_column & 1) != 0;
    const bool body = m_type == PaneType::Cell || m_type == PaneType::Filler;
    const bool columnHeader = m_type == PaneType::ColumnHeader;
    const bool rowHeader = m_type == PaneType::RowHeader;

    using enum PaneStyleKind;
    // The order of these calls is the precedence: column settings beat row settings, and the
    // response beats both. A cell at row 3, column 2 with response 5, in the last row, gets
    // kAllPanes, kOddRowCells, row 3, kLastPaneLine for rows, column 2 and response 5.
    apply(Zone, kAllPanes);
    applyIf(body && oddRow, Zone, kOddRowCells);
    applyIf(body && oddColumn, Zone, kOddColumnCells);
    applyIf(columnHeader, Zone, kColumnHeaders);
    applyIf(columnHeader && oddColumn, Zone, kOddColumnHeaders);
    applyIf(rowHeader, Zone, kRowHeaders);
    applyIf(rowHeader && oddRow, Zone, kOddRowHeaders);
    apply(Row, m_row);
    applyIf(lastRow, Row, kLastPaneLine);
    apply(Column, m_column);
    applyIf(lastColumn, Column, kLastPaneLine);
    if (m_response)
        apply(Response, m_response->GetCode());
}

void CResponseBlockPane::ApplyPaneSettings(const CElement& block, bool lastRow, bool lastColumn, CPolice& font,
                                           COLORREF& backColour, COLORREF& foreColour, TextAlignment& alignment) const
{
    font = block.GetPolice();
    backColour = CElement::kNoColour;
    foreColour = block.GetCouleurAvant();
    alignment = TextAlignment::Left;
    if (!block.HasStyles())
        return;

    ForEachStyle(lastRow, lastColumn, [&](PaneStyleKind kind, int32_t index) {
        if (const CString name = block.GetRBStyleFont(kind, index); !name.IsEmpty())
            font.SetNom(name);
        if (const double size = block.GetRBStyleSize(kind, index); size != 0)
            font.SetTaille(size);
        // Bold, italic and underline add up: once the block's font or a general style turns one
        // on, a more specific style cannot remove it.
        font.SetGras(font.EstGras() || block.IsRBStyleBold(kind, index));
        font.SetItalique(font.EstItalique() || block.IsRBStyleItalic(kind, index));
        font.SetSouligne(font.EstSouligne() || block.IsRBStyleUnderline(kind, index));
        Override(backColour, block.GetRBStyleBackColor(kind, index), CElement::kNoColour);
        Override(foreColour, block.GetRBStyleForeColor(kind, index), CElement::kNoColour);
        Override(alignment, block.GetRBStyleAlignment(kind, index), TextAlignment::Unset);
    });
}

void CResponseBlockPane::ApplyPaneInternetSettings(const CElement& block, bool lastRow, bool lastColumn, CString& style,
                                                   CString& cell, CString& row, CString& inControl, CString& inputType,
                                                   bool& errorControl) const
{
    if (!block.HasStyles())
        return;
    ForEachStyle(lastRow, lastColumn, [&](PaneStyleKind kind, int32_t index) {
        Override(style, block.GetRBStyleStyle(kind, index));
        Override(cell, block.GetRBStyleTD(kind, index));
        Override(row, block.GetRBStyleTR(kind, index));
        Override(inControl, block.GetRBStyleInControl(kind, index));
        Override(inputType, block.GetRBStyleInputType(kind, index));
        Override(errorControl, block.IsRBStyleErrorControl(kind, index));
    });
}

void CResponseBlockPane::ApplyPaneHeightWidth(const CElement& block, int& rowHeight, int& columnWidth) const
{
    if (!block.HasStyles())
        return;
    // Both flags are false, so settings stored under kLastPaneLine do not take part in sizing.
    ForEachStyle(false, false, [&](PaneStyleKind kind, int32_t index) {
        Override(rowHeight, block.GetRBRowHeight(kind, index), CElement::kNoSize);
        Override(columnWidth, block.GetRBColumnWidth(kind, index), CElement::kNoSize);
    });
}

void CResponseBlockPane::GetControlRect(CRect& rect) const
{
    rect = m_rect;
    rect.DeflateRect(kPaneInset, kPaneInset, kPaneInset, kPaneInset);
    if (!m_controlVisible)
        return;

    // Measured before rect shrinks to the control. A 200 by 27 pane with a diameter of 16 leaves
    // 180 by 7 spare, so a centred control moves 90 right and 3 down. Only a control without text
    // follows the alignment; with text it stays at the left. A control taller than the inset pane
    // gives a negative spare height and moves up.
    const int64_t spareWidth = int64_t{rect.Width()} - m_controlDiameter;
    const int64_t spareHeight = int64_t{rect.Height()} - m_controlDiameter;
    int64_t indent = 0;
    if (m_text.IsEmpty() && m_alignment == TextAlignment::Centre)
        indent = spareWidth / 2;
    else if (m_text.IsEmpty() && m_alignment == TextAlignment::Right)
        indent = spareWidth;
    rect = CRect(rect.TopLeft(), CSize(m_controlDiameter, m_controlDiameter));
    rect.OffsetRect(static_cast<int32_t>(indent), static_cast<int32_t>(spareHeight / 2));
}

void CResponseBlockPane::GetTextRect(CRect& rect) const
{
    rect = m_rect;
    rect.DeflateRect(kTextIndent, kPaneInset, kTextIndent, kPaneInset);
    // Only the left side gives way: with a diameter of 16, text starts 10 + 16 + 2 = 28 pixels
    // from the pane's left edge.
    if (m_controlVisible)
        rect.DeflateRect(m_controlDiameter + kPaneInset, 0, 0, 0);
}

}  // namespace velto
