/*
 * Turns the panes of a laid-out response block into one table or one list. GetResponseBlockCode
 * looks up the question, builds the outer attributes and hands over to a BlockWriter, which serves
 * one call and walks the panes once, in their order. Each pane's styles and author attributes are
 * gathered in a StyledPane, then its content is written according to the pane's type. Writing the
 * content also completes the pane's id, cell and row attributes, so the enclosing tag is put
 * together last. The page is handed to the question handlers on the way, so a call can change the
 * page as well as return text.
 */
#include "web-pages/response_block_markup.h"

#include <algorithm>

#include "model/question.h"
#include "platform/display_dc.h"
#include "platform/numbers.h"
#include "screens/element.h"
#include "screens/html_drawer.h"
#include "web-pages/field_names.h"
#include "web-pages/inline_styles.h"
#include "web-pages/input_controls.h"
#include "web-pages/question_handlers.h"
#include "web-pages/response_inputs.h"

namespace velto {
namespace {

// In pixels. Rows are given a height only in the fixed layout, and there none falls below this
// one.
constexpr int kMinimumRowHeight = 22;

/// A pane with what the block's styles give it, on its way to a table cell or a list item.
struct StyledPane {
    // Refers into the block's pane list, so a StyledPane must not outlive the block.
    const CResponseBlockPane& pane;
    // Stays -1 for a pane without an element, which also keeps that pane out of the error marking.
    int entry = -1;
    // Stays -1 for a pane without a modality; GetColumnHeader then marks the pane's row as the
    // header of the grid.
    int32_t responseCode = -1;

    CPolice font = {};
    COLORREF backColour = CElement::kNoColour;
    COLORREF foreColour = 0;
    TextAlignment alignment = TextAlignment::Left;
    CString labelStyle = {};  ///< All of the above that differs from the block.

    CMixedText authorStyle = {};
    CMixedText cell = {};  ///< Attributes, like the next two.
    CMixedText row = {};
    CMixedText id = {};
    ControlTexts texts = {};
    CString inputType = {};
    bool showsErrors = false;
};

// The panes have to come sorted by row. The last one is read for the highest row and column,
// GetTableRow gathers a row from neighbouring panes, and FindWidth stops at the first pane below
// row 0.
class BlockWriter {
public:
    // Members are initialised in the order of their declarations, and several read earlier ones:
    // m_isList needs m_lastColumn, and FindWidth needs m_panes. Moving a declaration can therefore
    // make one of them read a member that has no value yet.
    BlockWriter(PageRecord& page, const CElement& block, const CQuestion& question)
        : m_page(page),
          m_block(block),
          m_question(question),
          m_panes(block.GetPanes()),
          m_lastRow(m_panes.empty() ? 0 : m_panes.back()->GetRow()),
          m_lastColumn(m_panes.empty() ? 0 : m_panes.back()->GetCol()),
          m_isList(m_lastColumn == 0 && block.GetRBHtmlType() == CElement::Markup::List),
          m_hasResponseInputs(CResponseBlockPane::IsModalityResponseBlock(question, block)),
          m_percentBase(block.IsRBWidthInPercent() ? FindWidth() : 0)
    {
        FindHeadingIds();
    }

    // Adds the height of each fixed-layout row to `height`, which the caller has set to 0; a list
    // leaves it alone.
    CString Write(const CString& attributes, int& height)
    {
        CString html = Formatted(m_isList ? u"<div %s><ul>" : u"<table %s>", attributes);
        // The list branch advances `next` by one pane, while GetTableRow moves it past a whole
        // row.
        for (size_t next = 0; next < m_panes.size();)
            html += m_isList ? GetPaneLICode(*m_panes[next++]) : GetTableRow(next, height);
        return std::move(html) + (m_isList ? u"</ul></div>" : u"</table>");
    }

private:
    /// A grid's input is named by the label of its row and the heading of its column, so that a reader can tell the
    /// rows apart; a caption with a blank in its id cannot be named.
    void FindHeadingIds()
    {
        // With both vectors left empty, RowLabelOf finds no label and the inputs fall back to
        // their own captions.
        if (m_isList || !m_hasResponseInputs || m_page.IsHtml())
            return;
        m_rowLabels.resize(static_cast<size_t>(std::max(m_lastRow, 0)) + 1);
        m_columnHeadings.resize(static_cast<size_t>(std::max(m_lastColumn, 0)) + 1);
        const int blockEntry = m_block.GetPositionSaisie();
        for (const auto& pane : m_panes) {
            // A negative row or column becomes a huge index through the cast, and the size checks
            // below reject it.
            const auto row = static_cast<size_t>(pane->GetRow());
            const auto column = static_cast<size_t>(pane->GetCol());
            // These ids have to equal the ones that GetRowHeader and GetColumnHeader write, or
            // aria-labelledby would point at nothing. A row label for entry 12 is qLbl12; in a
            // block without an entry, question code 40 and response 3 give the heading col40_3.
            if (pane->GetType() == PaneType::RowHeader && pane->GetElement() && row < m_rowLabels.size())
                m_rowLabels[row] = {pane->GetElement()->GetPositionSaisie(),
                                    Formatted(u"qLbl%d", pane->GetElement()->GetPositionSaisie())};
            else if (pane->GetType() == PaneType::ColumnHeader && pane->GetModality() &&
                     column < m_columnHeadings.size())
                m_columnHeadings[column] =
                    Formatted(u"col%d_%d", blockEntry == -1 ? m_block.GetCodeQuestion() : blockEntry,
                              pane->GetModality()->GetCode());
        }
    }

    // The entry is kept beside the id so that the label is used only for inputs that answer the
    // same entry.
    struct RowLabel {
        int entry = -1;
        CString id;
    };

    // Gives a shared empty label with entry -1 when no labels were collected, so callers need no
    // check of their own.
    const RowLabel& RowLabelOf(const CResponseBlockPane& pane) const
    {
        static const RowLabel kNone;
        const auto row = static_cast<size_t>(pane.GetRow());
        return row < m_rowLabels.size() ? m_rowLabels[row] : kNone;
    }

    /// The row's label and what names the column: its heading, else the input's own caption.
    CString GetNameAttribute(const StyledPane& styled, const ResponseInput& input) const
    {
        // An input whose entry is not that of the row's label must not borrow the label; its own
        // caption has to do.
        const RowLabel& row = RowLabelOf(styled.pane);
        if (row.entry != styled.entry)
            return input.GetNameAttribute();
        const auto column = static_cast<size_t>(styled.pane.GetCol());
        return input.GetNameAttribute(row.id, column < m_columnHeadings.size() ? m_columnHeadings[column] : CString());
    }

    /// The inputs of a row that all answer the question of its label form a group named by it.
    CString GetRowGroupAttributes(size_t first, size_t end) const
    {
        const RowLabel& row = RowLabelOf(*m_panes[first]);
        if (row.id.IsEmpty())
            return {};
        bool hasInput = false;
        for (size_t index = first; index < end; ++index) {
            // Headers and incomplete cells neither make nor break the group.
            const CResponseBlockPane& pane = *m_panes[index];
            if (pane.GetType() != PaneType::Cell || !pane.GetElement() || !pane.GetModality())
                continue;
            // One input of another entry is enough to drop the group, since the label would then
            // cover an input that it does not belong to.
            if (pane.GetElement()->GetPositionSaisie() != row.entry)
                return {};
            hasInput = true;
        }
        if (!hasInput)
            return {};
        // The role follows the kind of input that GetResponseInput chooses by the same test: check
        // boxes form a group, radio buttons a radiogroup.
        return GetHTMLAttr(u"role", m_question.EstCommeUneMultiple() ? u"group" : u"radiogroup") +
               GetHTMLAttr(u"aria-labelledby", row.id);
    }

    // Takes the furthest right edge among the panes of the first row. A result of 0 sends
    // GetWidthAttribute back to pixels.
    int FindWidth() const
    {
        int width = 0;
        for (size_t index = 0; index < m_panes.size() && m_panes[index]->GetRow() <= 0; ++index)
            width = std::max(width, m_panes[index]->GetRect().right);
        return width;
    }

    /// Writes the panes from `next` on that share its row, and moves past them.
    CString GetTableRow(size_t& next, int& blockHeight)
    {
        CString cells;
        CString attributes;
        int height = kMinimumRowHeight;
        const size_t first = next;
        for (const int row = m_panes[next]->GetRow(); next < m_panes.size() && m_panes[next]->GetRow() == row; ++next) {
            StyledPane styled = ApplyStyles(*m_panes[next]);
            // Has to run before styled.row is read, because writing the cell can add classes and
            // error attributes to it.
            cells += GetPaneCellCode(styled);
            // The row has a single set of attributes: the last pane that brings some replaces
            // those of the panes before it.
            if (!styled.row.IsEmpty())
                attributes = styled.row.Text();
            if (m_page.IsFixedLayout())
                height = std::max(height, Measure(styled));
        }
        // `next` now stands on the first pane of the following row, or at the end, and so closes
        // the range.
        attributes += GetRowGroupAttributes(first, next);
        if (!m_page.IsFixedLayout())
            return Formatted(u"<tr %s>%s</tr>", attributes, cells);
        // The sum is formed as a double, so it cannot overflow an int before it is converted back.
        blockHeight = TruncateTo(static_cast<double>(blockHeight) + height);
        return Formatted(u"<tr style=\"height:%dpx\" %s>%s</tr>", height, attributes, cells);
    }

    // Takes the larger of the laid-out height and the height the text needs in the pane's font, so
    // a long caption makes its row grow.
    int Measure(const StyledPane& styled)
    {
        const CRect& rect = styled.pane.GetRect();
        return std::max(rect.Height(), CHTMLDrawer().FindHeight(&m_display, styled.pane.GetText(), styled.font, rect));
    }

    StyledPane ApplyStyles(const CResponseBlockPane& pane) const
    {
        StyledPane styled{pane};
        if (pane.GetElement())
            styled.entry = pane.GetElement()->GetPositionSaisie();
        if (pane.GetModality())
            styled.responseCode = pane.GetModality()->GetCode();

        const bool lastRow = pane.GetRow() == m_lastRow;
        const bool lastColumn = pane.GetCol() == m_lastColumn;
        pane.ApplyPaneSettings(m_block, lastRow, lastColumn, styled.font, styled.backColour, styled.foreColour,
                               styled.alignment);
        // Stands between two steps that depend on it: ApplyPaneSettings may have given the pane a
        // colour of its own, which wins, and GetGeneratedStyle writes whatever is set by then.
        if (styled.backColour == CElement::kNoColour && !m_block.IsTransparent() && m_block.IsGenerateHTMLFont())
            styled.backColour = m_block.GetCouleurFond();
        styled.labelStyle = GetGeneratedStyle(styled);

        CString style;
        CString cell;
        CString row;
        CString inControl;
        pane.ApplyPaneInternetSettings(m_block, lastRow, lastColumn, style, cell, row, inControl, styled.inputType,
                                       styled.showsErrors);
        styled.authorStyle = CMixedText(std::move(style));
        styled.cell = CMixedText(std::move(cell));
        styled.row = CMixedText(std::move(row));
        styled.texts = ControlTexts::Of(m_block);
        // The pane's text for the inside of the control replaces the block's as a whole; an empty
        // one leaves the block's in force.
        if (!inControl.IsEmpty())
            styled.texts.inControl = CMixedText(std::move(inControl));
        return styled;
    }

    // The text colour is written only where it differs from the block's. A background is written
    // whenever there is one, even if ApplyStyles took it over from the block.
    CString GetGeneratedStyle(const StyledPane& styled) const
    {
        CString fore;
        if (styled.foreColour != m_block.GetCouleurAvant())
            fore.Format(u"COLOR:#%s;", ColorToHTML(styled.foreColour));
        CString back;
        if (styled.backColour != CElement::kNoColour)
            back.Format(u"background-color:#%s;%s", ColorToHTML(styled.backColour), m_isList ? u" " : u"");
        return (m_isList ? u"list-style: none;" + back + fore : fore + back) +
               GetFontDifferences(styled.font, m_block.GetPolice()) + GetAlignmentStyle(styled.alignment);
    }

    // Only the cells of row 0 get a width; the rows below follow the columns that these set.
    CString GetWidthAttribute(const CResponseBlockPane& pane) const
    {
        if (pane.GetRow() != 0)
            return {};
        const int width = pane.GetRect().Width();
        // Covers both a block measured in pixels and a first row without any width, which could
        // not be divided by.
        if (m_percentBase < 1)
            return GetHTMLAttr(u"width", width);
        // Adding 0.5 before the truncation rounds to the nearest percent. With a base of 300, a
        // width of 200 gives 67.17 and so 67%, and a width of 100 gives 33.83 and so 33%.
        return Formatted(u" width=\"%d%%\"", TruncateTo(static_cast<double>(width) / m_percentBase * 100 + 0.5));
    }

    CString GetPaneCellCode(StyledPane& styled)
    {
        // Comes before the style is extracted, so that a style among the error attributes is
        // treated like the author's. The error texts replace all the control's texts, including
        // what the pane had set.
        if (styled.showsErrors && styled.entry >= 0 && m_page.entriesInError.contains(styled.entry)) {
            AppendWord(styled.row, m_page.options.GetErrorControlTR());
            AppendWord(styled.cell, m_page.options.GetErrorControlTD());
            styled.texts = ControlTexts::ForError(m_page.options);
        }
        ExtractStyleAttributeFromTD(styled.cell, styled.authorStyle);
        // Kept in a variable because GetContent changes styled.cell and styled.id, and C++ does
        // not fix the order in which the arguments below are evaluated.
        const CString content = GetContent(styled);
        return Formatted(u"<td%s%s %s%s>%s</td>\r\n", GetWidthAttribute(styled.pane),
                         GetStyleAttribute(styled.labelStyle + styled.authorStyle.Text()), styled.cell.Text(),
                         styled.id.Text(), content);
    }

    // Widths, row attributes and the marking of errors are applied on the table's path only.
    CString GetPaneLICode(const CResponseBlockPane& pane)
    {
        StyledPane styled = ApplyStyles(pane);
        const CString content = GetContent(styled);
        return Formatted(u"<li%s%s%s>%s</li>\r\n", GetStyleAttribute(styled.labelStyle + styled.authorStyle.Text()),
                         styled.cell.Text(), styled.id.Text(), content);
    }

    /// Also completes the pane's attributes.
    CString GetContent(StyledPane& styled)
    {
        switch (styled.pane.GetType()) {
        // The choice is fixed for the whole block, so its cells do not mix response inputs with
        // other controls.
        case PaneType::Cell: return m_hasResponseInputs ? GetResponseCell(styled) : GetControlCell(styled);
        case PaneType::ColumnHeader: return GetColumnHeader(styled);
        case PaneType::RowHeader: return GetRowHeader(styled);
        default: return {};
        }
    }

    /// A list item keeps the attributes of its cell as the author wrote them.
    void TranslateAttributes(StyledPane& styled, int entry, int32_t responseCode) const
    {
        styled.id = Finished(m_page.TranslateAttributes(styled.id, entry, responseCode));
        if (!m_isList)
            styled.cell = Finished(m_page.TranslateAttributes(styled.cell, entry, responseCode));
    }

    CString GetColumnHeader(StyledPane& styled) const
    {
        // Here the id holds a blank, which would separate two ids in aria-labelledby;
        // FindHeadingIds collects nothing under the same two conditions.
        const bool withBlank = m_isList || m_page.IsHtml();
        styled.id =
            Join(GetHTMLAttr(u"id", withBlank ? u"col??RESPONSENO?? ??ITEMNO??" : u"col??RESPONSENO??_??ITEMNO??"));
        if (!m_isList) {
            AddClasses(styled.cell, u"velto-response");
            if (styled.responseCode == -1)
                AddClasses(styled.row, u"velto-grid-header");
        }
        // The same fallback as in FindHeadingIds. Both have to change together, or the ids no
        // longer match.
        const int entry = m_block.GetPositionSaisie();
        TranslateAttributes(styled, entry == -1 ? m_block.GetCodeQuestion() : entry, styled.responseCode);
        return styled.pane.GetText();
    }

    CString GetRowHeader(StyledPane& styled) const
    {
        styled.id = Join(GetHTMLAttr(u"id", u"qLbl??RESPONSENO??"));
        if (!m_isList) {
            AddClasses(styled.cell, u"velto-question-label");
            // For entry 12 the row gets velto-grid-row and velto-question-12, passed on to the tr
            // through styled.row.
            AddClasses(styled.row, Formatted(u"velto-grid-row velto-question-%d", styled.entry));
        }
        TranslateAttributes(styled, styled.entry, styled.responseCode);
        return styled.pane.GetText();
    }

    // A pane without an element gives an empty cell. The response is passed as -1 because such a
    // control answers its entry as a whole.
    CString GetControlCell(StyledPane& styled)
    {
        const CMixedText control = styled.pane.GetElement() ? GetControl(styled) : CMixedText();
        CString content =
            m_page.Translate(control, styled.entry, -1, m_isList ? WithPageState::No : WithPageState::Yes);
        TranslateAttributes(styled, styled.entry, -1);
        return content;
    }

    // The kind depends on the question and the block, not on the pane, so each cell that has an
    // element gets the same kind of control. Besides returning the markup, each known kind passes
    // the page to its handler.
    CMixedText GetControl(const StyledPane& styled)
    {
        const InputControl control{*styled.pane.GetElement(), styled.texts, styled.inputType};
        switch (CResponseBlockPane::GetTypicalControlType(m_question, m_block)) {
        case ScreenElementType::Numeric:
            AddHandlerForNumeric(m_page, styled.entry, m_question);
            return AddNumericControl(control);
        case ScreenElementType::Open:
            AddHandlerForOpen(m_page, styled.entry, m_question);
            return AddOpenControl(control);
        case ScreenElementType::ComboBox:
            AddHandlerForSingle(m_page, styled.entry, m_question);
            return AddComboBoxControl(m_page, control);
        case ScreenElementType::Date:
            // Unlike the other handlers, this one returns text, the calendar button, which has to
            // become part of the control.
            return AddDateControl(control, AddHandlerForDate(m_page, styled.entry, m_question));
        default: return {};
        }
    }

    // An input needs both a response and an element. Where one is missing, the cell stays empty
    // but a table still gives it its class.
    CString GetResponseCell(StyledPane& styled)
    {
        CString content;
        if (styled.pane.GetModality() && styled.pane.GetElement()) {
            // Has to precede TranslateAttributes, since GetResponseInput may append the caption's
            // id to styled.id.
            content = m_page.Translate(GetResponseInput(styled), styled.entry, styled.responseCode);
            TranslateAttributes(styled, styled.entry, styled.responseCode);
        }
        if (!m_isList)
            AddClasses(styled.cell, u"velto-response");
        return content;
    }

    CMixedText GetResponseInput(StyledPane& styled)
    {
        ResponseInput input{styled.texts, Finished(styled.pane.IsTextVisible() ? styled.pane.GetText() : CString())};
        // In a table the control's attributes are translated here, for the entry alone, and their
        // class is moved to input.classes, where the skin and exclusive marks can join it. In a
        // list they wait until GetResponseCell translates the whole markup.
        if (!m_isList) {
            input.texts.inControl = Finished(m_page.TranslateAttributes(input.texts.inControl, styled.entry, -1));
            ExtractClassAttributeFromTD(input.texts.inControl, input.classes);
        }
        AddHandlerForClosed(m_page, styled.entry, m_question);

        // Computed before the tag is joined: both functions change input.texts and input.classes,
        // which are read below.
        const CMixedText start =
            m_question.EstCommeUneMultiple() ? StartCheckBox(styled, input) : StartRadio(styled, input);
        // Has to wait for the line above as well, which settles captionId and labelNamesInput.
        input.texts.inControl.Append(GetNameAttribute(styled, input));
        return input.Around(Join(start, input.texts.inControl,
                                 GetResponseIdAttribute(m_page.options, styled.responseCode),
                                 GetClassAttribute(input.classes), u" />"));
    }

    /// Without a caption, the cell itself takes the caption's id.
    void TieToCaption(StyledPane& styled, ResponseInput& input, bool isRadio) const
    {
        // With the page template, a table cell goes this way even without a caption, because the
        // style sheet may need a label to draw the control in.
        if (!input.caption.IsEmpty() || (!m_isList && m_page.closedMarkup == ClosedHtmlGeneration::PageTemplate))
            return input.ImpactSkin(m_page, styled.labelStyle, isRadio);
        styled.id.Append(m_page.options.GetIdCptAttribute());
        input.MarkForSkin(m_page);
    }

    // The name holds the entry alone, so the browser lets only one of its responses be chosen; the
    // value tells which.
    CMixedText StartRadio(StyledPane& styled, ResponseInput& input) const
    {
        TieToCaption(styled, input, true);
        return Join(Formatted(u"<input type=\"radio\" name=\"%s\" value=\"%d\" %s",
                              FieldName(FieldKind::Single, styled.entry), styled.responseCode,
                              GetCheckedAttribute(*styled.pane.GetElement())));
    }

    // The response code is part of the name, so each check box is a field of its own.
    CMixedText StartCheckBox(StyledPane& styled, ResponseInput& input) const
    {
        const CElement& element = *styled.pane.GetElement();
        CString name = FieldName(FieldKind::Multiple, styled.entry, styled.responseCode);
        // The hidden twin takes the plain field name and the check box the prefixed one, so the
        // name is changed only after the twin is written. The twin also copies inControl before
        // TieToCaption can add the input's id, which would otherwise appear twice.
        if (HasOrderFields(m_page.options, m_question)) {
            input.prefix = Join(u"<input type=\"hidden\" ", input.texts.inControl, GetHTMLAttr(u"name", name),
                                GetValueAttribute(element.GetValeur()), u" ",
                                GetResponseIdAttribute(m_page.options, styled.responseCode), u" />");
            name.Insert(0, kOrderedCheckBoxPrefix);
        }
        TieToCaption(styled, input, false);
        const CString checked = GetCheckedAttribute(element);
        // In HTML the mark comes back as an attribute; otherwise this text stays empty and the
        // mark goes into input.classes. GetResponseCell has already checked that the modality
        // exists.
        const CString exclusive = styled.pane.GetModality()->IsExclusive() ? input.MarkExclusive(m_page) : CString();
        return Join(u"<input type=\"checkbox\" name=\"", name, u"\" ",
                    m_isList ? exclusive + checked : checked + exclusive);
    }

    PageRecord& m_page;
    const CElement& m_block;
    const CQuestion& m_question;
    const PaneList& m_panes;
    const int m_lastRow;
    const int m_lastColumn;
    const bool m_isList;
    const bool m_hasResponseInputs;
    const int m_percentBase;                ///< The block's width when cell widths are in percent, else 0.
    std::vector<RowLabel> m_rowLabels;      ///< By row; empty where the block names no input.
    std::vector<CString> m_columnHeadings;  ///< Their ids, by column.
    CDisplayDC m_display;
};

}  // namespace

CString GetResponseBlockCode(PageRecord& page, const CElement& block, const CString& trailer, bool visible, int& height)
{
    // Set first, so that it is also 0 when the question is unknown; the trailer is dropped in that
    // case.
    height = 0;
    const CQuestion* question = page.FindQuestion(block);
    if (!question)
        return {};
    const CString style = GetStyleAttribute(PrepareScreen_GetHtmlStyleOfElement(block));
    CString attributes = style + (style.IsEmpty() ? u"" : u" ") + block.GetRBTableTag();
    if (!visible)
        CInternetOptions::AddInvisibleInAttributes(attributes);
    return BlockWriter(page, block, *question).Write(attributes, height) + trailer;
}

}  // namespace velto
