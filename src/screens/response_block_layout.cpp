/*
 * Lays out a response block as a grid of panes and gives each pane a virtual element that the
 * interview and the page builder can use. PrepareBlock drives it: it gathers the contents, has
 * PanePlacer decide which cell holds what, turns rows and columns into pixel rectangles,
 * translates captions and lastly builds the elements. Each step reads what earlier ones left in
 * the panes, so their order matters. The loop item codes stored on a pane are the key to its entry
 * position in the entry map. The same path serves a preview, where the interview pointer is null.
 */
#include <algorithm>

#include "interview/masque_saisie.h"
#include "model/question.h"
#include "platform/numbers.h"
#include "questionnaire/questionnaire.h"
#include "screens/ecran.h"

namespace velto {
namespace {

using Contents = CResponseBlockPane::Contents;
using Item = CResponseBlockPane::Item;
using ResponseGrid = CResponseBlockPane::ResponseGrid;

// Sizes in pixels. The two defaults apply to a row or column that no style sizes, while
// kEntryFieldRowHeight is a minimum that also raises rows styled lower.
constexpr int kDefaultRowHeight = 27;
constexpr int kEntryFieldRowHeight = 31;
constexpr int kDefaultColumnWidth = 200;

/// The number of rows and of columns that the panes span.
std::pair<int, int> GridSizeOf(const PaneList& panes)
{
    int rows = 0;
    int columns = 0;
    // Rows and columns count from 0, so the highest index plus one is the count; an empty list
    // gives 0 by 0.
    for (const auto& pane : panes) {
        rows = std::max(rows, pane->GetRow() + 1);
        columns = std::max(columns, pane->GetCol() + 1);
    }
    return {rows, columns};
}

/// The screen's check-box size as an even number of pixels.
int CheckBoxDiameter(const CElement& block)
{
    const CEcran* screen = block.GetAdrEcran();
    // Dividing before doubling keeps the result even: a size of 410 gives 13 and then 26, where
    // doubling first would give 27.
    return 2 * ((screen ? screen->GetCheckBoxSize() : CEcran::kDefaultCheckBoxSize) / 30);
}

/// Decides where the responses, the loop items and the headers of a block go.
class PanePlacer {
public:
    // Keeps references to the block and the contents, so both must outlive the placer. Vertical
    // loop items become rows, horizontal ones columns.
    PanePlacer(const CElement& block, const Contents& contents, int32_t languageId)
        : m_block(block),
          m_contents(contents),
          m_rowItems(contents.vertical.items),
          m_columnItems(contents.horizontal.items),
          m_languageId(languageId)
    {}

    /// A pane for every cell of the grid, row by row.
    PaneList Place()
    {
        const bool vertical = m_contents.vertical.question != nullptr;
        const bool horizontal = m_contents.horizontal.question != nullptr;
        // A modality block repeats one control per response for each loop item, and needs m_grid
        // to know where a response stands within such a group. The other branches put a single
        // control in each cell and leave m_grid empty, so their methods must not read it.
        if (CResponseBlockPane::IsModalityResponseBlock(*m_contents.question, m_block)) {
            m_grid = CResponseBlockPane::FindSimpleResponseBlockSize(m_block, CountOf(m_contents.responses));
            if (vertical)
                horizontal ? PrepareDoubleLoop() : PrepareVerticalLoop();
            else
                horizontal ? PrepareHorizontalLoop() : PrepareSimpleBlock();
        } else if (vertical) {
            horizontal ? PrepareOneControlDoubleLoop() : PrepareOneControlVerticalLoop();
        } else {
            horizontal ? PrepareOneControlHorizontalLoop() : PrepareOneControlSimpleBlock();
        }
        return FillGaps();
    }

private:
    void PrepareSimpleBlock() { AddResponseControls(0, 0, nullptr, nullptr, true); }

    void PrepareHorizontalLoop()
    {
        // With captions in the header, the responses are named once in the leftmost
        // m_grid.columnCount columns and the controls hide their own text. Two response columns
        // then put the items at columns 2, 4 and 6; without the header they start at 0, 2 and 4.
        const bool header = m_block.IsRBShowResponseCaptionInHeader();
        if (header) {
            AddTopLeft(PaneType::RowHeader);
            AddResponseHeaders(PaneType::RowHeader, 1, 0);
        }
        int column = header ? m_grid.columnCount : 0;
        for (const Item& item : m_columnItems) {
            AddText(PaneType::ColumnHeader, 0, column, CaptionOf(item));
            AddResponseControls(1, column, nullptr, &item, !header);
            column += m_grid.columnCount;
        }
    }

    void PrepareVerticalLoop()
    {
        // The same plan turned on its side: response captions take the top m_grid.rowCount rows
        // from column 1 on, and the items follow below. With two response rows the items start at
        // rows 2, 4 and 6.
        const bool header = m_block.IsRBShowResponseCaptionInHeader();
        if (header) {
            AddTopLeft(PaneType::ColumnHeader);
            AddResponseHeaders(PaneType::ColumnHeader, 0, 1);
        }
        int row = header ? m_grid.rowCount : 0;
        for (const Item& item : m_rowItems) {
            // The code on the header makes HasLoopItem true, so that TranslateCaptions and
            // CreateVirtualElements look up the item's own entry for it.
            AddText(PaneType::RowHeader, row, 0, CaptionOf(item)).SetVertLoopItemId(CodeOf(&item));
            AddResponseControls(row, 1, &item, nullptr, !header);
            row += m_grid.rowCount;
        }
    }

    void PrepareDoubleLoop()
    {
        // No header names the responses here, so each control keeps its own text visible.
        AddDoubleLoop(m_grid.rowCount, m_grid.columnCount,
                      [this](int row, int column, const Item& rowItem, const Item& columnItem) {
                          AddResponseControls(row, column, &rowItem, &columnItem, true);
                      });
    }

    void PrepareOneControlSimpleBlock() { AddControl(0, 0, nullptr, nullptr, true); }

    void PrepareOneControlHorizontalLoop()
    {
        int column = 0;
        for (const Item& item : m_columnItems) {
            AddText(PaneType::RowHeader, 0, column, CaptionOf(item)).SetHorzLoopItemId(CodeOf(&item));
            AddControl(1, column++, nullptr, &item, false);
        }
    }

    void PrepareOneControlVerticalLoop()
    {
        int row = 0;
        for (const Item& item : m_rowItems) {
            AddText(PaneType::RowHeader, row, 0, CaptionOf(item)).SetVertLoopItemId(CodeOf(&item));
            AddControl(row++, 1, &item, nullptr, false);
        }
    }

    void PrepareOneControlDoubleLoop()
    {
        AddDoubleLoop(1, 1, [this](int row, int column, const Item& rowItem, const Item& columnItem) {
            AddControl(row, column, &rowItem, &columnItem, true);
        });
    }

    /// The headers of both loops, and for each pair of items a group of that many rows and columns.
    template <class AddGroup>
    void AddDoubleLoop(int rows, int columns, AddGroup addGroup)
    {
        // Row 0 and column 0 belong to the headers, which is why groups start at 1. With groups of
        // 2 rows and 3 columns, the second row item and the third column item meet at row 1 + 1 *
        // 2 = 3 and column 1 + 2 * 3 = 7. A caption stands only in the first line of its group;
        // FillGaps supplies empty headers for the rest.
        AddTopLeft(PaneType::RowHeader);
        for (int across = 0; across < CountOf(m_columnItems); ++across)
            AddText(PaneType::ColumnHeader, 0, 1 + across * columns, CaptionOf(At(m_columnItems, across)));
        for (int down = 0; down < CountOf(m_rowItems); ++down) {
            const Item& rowItem = At(m_rowItems, down);
            AddText(PaneType::RowHeader, 1 + down * rows, 0, CaptionOf(rowItem));
            for (int across = 0; across < CountOf(m_columnItems); ++across)
                addGroup(1 + down * rows, 1 + across * columns, rowItem, At(m_columnItems, across));
        }
    }

    void AddTopLeft(PaneType type) { AddText(type, 0, 0, CMixedText(m_block.GetRBTopLeft())); }

    void AddResponseHeaders(PaneType type, int top, int left)
    {
        // The lists in m_grid run parallel to the responses, so one index serves them all. Setting
        // the response on a header lets the styles for that response code reach it.
        for (size_t index = 0; index < m_contents.responses.size(); ++index) {
            const Item& item = m_contents.responses[index];
            AddText(type, top + m_grid.rows[index], left + m_grid.columns[index], CaptionOf(item))
                .SetModality(item.response.get());
        }
    }

    void AddResponseControls(int top, int left, const Item* rowItem, const Item* columnItem, bool textVisible)
    {
        // The top and left arguments are the corner of one item's group, and m_grid gives the
        // offsets within it. The caption is stored even when textVisible is false; only the flag
        // hides it.
        for (size_t index = 0; index < m_contents.responses.size(); ++index) {
            const Item& item = m_contents.responses[index];
            CResponseBlockPane& pane =
                AddControl(top + m_grid.rows[index], left + m_grid.columns[index], rowItem, columnItem, textVisible);
            pane.SetText(CaptionOf(item));
            // The response set here later sends the pane to MakeResponseControl instead of
            // MakeCellControl.
            pane.SetModality(item.response.get());
            pane.SetControlDiameter(CheckBoxDiameter(m_block));
        }
    }

    CResponseBlockPane& AddControl(int row, int column, const Item* rowItem, const Item* columnItem, bool textVisible)
    {
        // The pane lives on the heap, so this reference stays valid when m_panes grows and moves
        // its pointers. A null item gives code 0, which stands for "no loop on this side" in the
        // entry map.
        CResponseBlockPane& pane = *m_panes.emplace_back(MakePane(PaneType::Cell, row, column));
        pane.SetVertLoopItemId(CodeOf(rowItem));
        pane.SetHorzLoopItemId(CodeOf(columnItem));
        pane.SetTextVisible(textVisible);
        return pane;
    }

    CResponseBlockPane& AddText(PaneType type, int row, int column, CMixedText text)
    {
        CResponseBlockPane& pane = *m_panes.emplace_back(MakePane(type, row, column));
        pane.SetText(std::move(text));
        return pane;
    }

    /// Of two panes in one cell, the first stays.
    PaneList FillGaps()
    {
        const auto [rows, columns] = GridSizeOf(m_panes);
        PaneList grid(static_cast<size_t>(rows) * static_cast<size_t>(columns));
        for (auto& pane : m_panes) {
            // Cells are numbered row by row: with 4 columns, the pane at row 2, column 1 goes to
            // index 9. The product is formed in 64 bits so that it cannot overflow an int.
            if (auto& cell = At(grid, int64_t{pane->GetRow()} * columns + pane->GetCol()); !cell)
                cell = std::move(pane);
        }
        auto cell = grid.begin();
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column, ++cell) {
                // A gap in column 0 becomes a row header, even in row 0; other gaps become column
                // headers in row 0 and fillers below. Afterwards no cell is null and the last pane
                // is the bottom right one, which ApplyLooks relies on.
                const PaneType inner = row == 0 ? PaneType::ColumnHeader : PaneType::Filler;
                if (!*cell)
                    *cell = MakePane(column == 0 ? PaneType::RowHeader : inner, row, column);
            }
        }
        return grid;
    }

    static std::unique_ptr<CResponseBlockPane> MakePane(PaneType type, int row, int column)
    {
        auto pane = std::make_unique<CResponseBlockPane>();
        pane->SetType(type);
        pane->SetRow(row);
        pane->SetCol(column);
        // GetTextRect reserves room for a control only where this is true, so headers and fillers
        // keep that width for text.
        pane->SetControlVisible(type == PaneType::Cell);
        return pane;
    }

    static int32_t CodeOf(const Item* item) { return item ? item->response->GetCode() : 0; }

    CMixedText CaptionOf(const Item& item) const
    {
        // A caption typed by a respondent wins over the response's own, and only the latter
        // depends on the language.
        return item.typedCaption.IsEmpty() ? CMixedText(item.response->GetLongCaption(m_languageId))
                                           : item.typedCaption;
    }

    const CElement& m_block;
    const Contents& m_contents;
    const CResponseBlockPane::Items& m_rowItems;
    const CResponseBlockPane::Items& m_columnItems;
    int32_t m_languageId;
    ResponseGrid m_grid;
    // In the order of placing, until FillGaps moves them to their cells.
    PaneList m_panes;
};

/// The running sums of sizes, from 0.
std::vector<int> EdgesOf(const std::vector<int>& sizes, int whenUnset, int least)
{
    // The result has one entry more than sizes, so line i runs from edge i to edge i + 1. An unset
    // size and 40, with 27 for unset, give 0, 27, 67; a least of 31 turns that into 0, 31, 71. The
    // sum is formed in double, where it cannot overflow as an int could.
    std::vector<int> edges{0};
    for (const int size : sizes) {
        const double used = std::max(size == CElement::kNoSize ? whenUnset : size, least);
        edges.push_back(TruncateTo(edges.back() + used));
    }
    return edges;
}

void ApplyLooks(CElement& element, const CResponseBlockPane& pane, const CElement& block, bool forDisplay)
{
    // Without forDisplay these starting values go to the element as they are, so it gets a default
    // font and an unset alignment.
    CPolice font;
    COLORREF backColour = 0;
    COLORREF foreColour = 0;
    TextAlignment alignment = TextAlignment::Unset;
    if (forDisplay) {
        // The panes are stored row by row, so the last one holds the highest row and column, and
        // comparing with it tells whether the last-line styles apply. The panes must already have
        // been added to the block.
        const CResponseBlockPane& last = *block.GetPanes().back();
        pane.ApplyPaneSettings(block, pane.GetRow() == last.GetRow(), pane.GetCol() == last.GetCol(), font, backColour,
                               foreColour, alignment);
    }
    element.GetAdrPosition()->FromRect(pane.GetRect());
    element.SetLibelle(pane.GetText());
    element.SetPolice(font);
    element.SetTransparent(backColour == CElement::kNoColour);
    if (!element.IsTransparent())
        element.SetCouleurFond(backColour);
    element.SetCouleurAvant(foreColour);
    element.SetAlignment(alignment);
}

void MakeResponseControl(CElement& control, const CModalite& response, const CQuestion& question,
                         ScreenElementType typical, const CMasqueSaisie* interview)
{
    using enum ScreenElementType;
    control.SetCodeModalite(response.GetCode());
    // A single choice is the starting point, and only a multiple question changes it. In a
    // ranking, an exclusive response becomes ExclusiveCheckBox and the others Ranking. Elsewhere a
    // non-exclusive response becomes CheckBox, while an exclusive one stays OptionButton although
    // its selection type is Multiple.
    control.SetType(OptionButton);
    if (question.EstCommeUneMultiple()) {
        control.SetTypeSelection(SelectionType::Multiple);
        if (typical == Ranking)
            control.SetType(response.IsExclusive() ? ExclusiveCheckBox : Ranking);
        else if (!response.IsExclusive())
            control.SetType(CheckBox);
    }

    int rank = 0;
    // The position is read back from the control, so it must have been set before this call. The
    // rank stays 0 for a response that the answer does not hold, and the control then gets no
    // value.
    control.SetChecked(
        CResponseBlockPane::IsControlChecked(interview, control.GetPositionSaisie(), response.GetCode(), rank));
    if (rank != 0)
        control.SetValeur(IntegerText(rank));
}

void AddAllResponses(CElement& list, const CQuestion& question)
{
    std::vector<std::unique_ptr<CModalite>> responses;
    question.DonnerModalites(responses, true);
    // AddItem gives the index of the new entry, by which the item is fetched again to tie it to
    // the question.
    for (const auto& response : responses)
        list.GetAdrItem(list.AddItem(std::make_unique<CModaliteItem>(*response)))->SetQuestion(&question);
}

void MakeCellControl(CElement& control, const CQuestion& question, ScreenElementType typical,
                     const CMasqueSaisie* interview)
{
    using enum ScreenElementType;
    // The element keeps the type it was created with.
    if (typical == Caption)
        return;
    control.SetType(typical);
    // Overrides the transparency that ApplyLooks has set. A preview has no answers to narrow the
    // list by, so it gets the question's responses directly; in an interview
    // FindComboAvailableModalities handles the list below.
    if (typical == ComboBox) {
        control.SetTransparent(false);
        if (!interview)
            AddAllResponses(control, question);
    }

    const int position = control.GetPositionSaisie();
    // Position -1 means that the entry map has nothing for this pair of loop items, and the
    // control then stays without a value.
    if (!interview || position == -1)
        return;
    const CReponse& entry = interview->GetReponse(position);
    if (typical == ComboBox)
        interview->FindComboAvailableModalities(question, &control, entry);
    else if (typical == Numeric)
        control.SetValeur(interview->GetNumericValueFromEntry(position, true));
    else if (!entry.EstTypeReponseSautee())
        control.SetValeur(entry.GetReponse());
}

}  // namespace

CSize CResponseBlockPane::PrepareBlock(CElement* block, const CQuestionnaire& questionnaire, CMasqueSaisie* interview,
                                       bool forDisplay, const CEcranVirtual* screen)
{
    // The old panes go first, so the early returns below leave a block without panes rather than
    // with outdated ones.
    block->DeleteAllPanes();
    if (interview && block->GetPositionSaisie() == -1)
        return {};
    const int32_t languageId = interview ? interview->GetLanguageId() : questionnaire.GetDefaultLanguageId();
    const Contents contents =
        interview ? FindPanesForEntry(*block, *interview, screen) : FindPanesForTest(*block, questionnaire);
    if (!contents.question)
        return {};

    // Place returns its list by value, so the list outlives the temporary placer. The block takes
    // over each pane.
    for (auto& pane : PanePlacer(*block, contents, languageId).Place())
        block->AddPane(std::move(pane));
    // Rectangles depend on styles and the control type, not on caption length, so they can be set
    // before translation. CreateVirtualElements passes both rectangle and text on to the elements
    // and therefore comes last.
    const CSize size = AdjustPanesForWeb(*block, block->GetPanes(), GetTypicalControlType(*contents.question, *block));
    if (forDisplay && interview)
        TranslateCaptions(block->GetPanes(), *interview, contents.entries, block->GetPositionSaisie());
    CreateVirtualElements(*block, interview, contents, forDisplay);
    return size;
}

ResponseGrid CResponseBlockPane::FindSimpleResponseBlockSize(const CElement& block, int responseCount)
{
    // Only the length of the lines that are filled matters; 0 stands for "as long as it takes".
    const bool rowFirst = block.IsRBHorizontalFirst();
    int lineLength = rowFirst ? block.GetRBColumns() : block.GetRBRows();
    const int lineCount = rowFirst ? block.GetRBRows() : block.GetRBColumns();
    // With only a line count, the length is the number of responses divided by it, rounded up: 7
    // responses in 3 lines give 6 / 3 + 1 = 3, so lines of 3, 3 and 1. With neither set,
    // everything goes in one line.
    if (lineLength == 0)
        lineLength = lineCount == 0 ? INT32_MAX : (responseCount - 1) / lineCount + 1;
    // A negative setting could give a length of 0 or less, which the division and remainder below
    // cannot use.
    lineLength = std::max(lineLength, 1);

    ResponseGrid grid;
    for (int index = 0; index < responseCount; ++index) {
        const int line = index / lineLength;
        const int place = index % lineLength;
        grid.rowCount = std::max(grid.rowCount, grid.rows.emplace_back(rowFirst ? line : place) + 1);
        grid.columnCount = std::max(grid.columnCount, grid.columns.emplace_back(rowFirst ? place : line) + 1);
    }
    return grid;
}

void CResponseBlockPane::FindSizeOfRowsAndCols(const CElement& block, const PaneList& panes, std::vector<int>& rowEdges,
                                               std::vector<int>& columnEdges, ScreenElementType controlType)
{
    const auto [rows, columns] = GridSizeOf(panes);
    // The largest setting among the panes of a line decides its size. kNoSize marks a line that no
    // style sizes, and must compare below real sizes for std::max to work.
    std::vector<int> heights(static_cast<size_t>(rows), CElement::kNoSize);
    std::vector<int> widths(static_cast<size_t>(columns), CElement::kNoSize);
    bool hasCell = false;
    for (const auto& pane : panes) {
        int height = CElement::kNoSize;
        int width = CElement::kNoSize;
        pane->ApplyPaneHeightWidth(block, height, width);
        At(heights, pane->GetRow()) = std::max(At(heights, pane->GetRow()), height);
        At(widths, pane->GetCol()) = std::max(At(widths, pane->GetCol()), width);
        hasCell = hasCell || pane->GetType() == PaneType::Cell;
    }

    using enum ScreenElementType;
    // The entry-field minimum holds for all rows of such a block, header rows included, but not
    // when the block has no cell.
    const bool entryFields = hasCell && (controlType == Numeric || controlType == Open || controlType == ComboBox);
    rowEdges = EdgesOf(heights, kDefaultRowHeight, entryFields ? kEntryFieldRowHeight : 0);
    columnEdges = EdgesOf(widths, kDefaultColumnWidth, 0);
}

CSize CResponseBlockPane::AdjustPanesForWeb(const CElement& block, const PaneList& panes, ScreenElementType controlType)
{
    std::vector<int> rows;
    std::vector<int> columns;
    FindSizeOfRowsAndCols(block, panes, rows, columns, controlType);
    // Neighbouring panes share an edge, so no gap arises between them. The extra edge at the end
    // of each list makes the + 1 valid in the last row and column, and is also the block's size;
    // without panes it is 0.
    for (const auto& pane : panes)
        pane->SetRect({At(columns, pane->m_column), At(rows, pane->m_row), At(columns, pane->m_column + 1),
                       At(rows, pane->m_row + 1)});
    return {columns.back(), rows.back()};
}

void CResponseBlockPane::TranslateCaptions(const PaneList& panes, const CMasqueSaisie& interview,
                                           const EntryMap& entries, int blockEntry)
{
    const TextTarget target = interview.GetPageTarget();
    for (const auto& pane : panes) {
        if (pane->m_text.IsEmpty())
            continue;
        // A cell uses its own entry even when that is -1. A header uses its item's entry only from
        // 1 up: mapped to 12 it is translated at 12, mapped to -1 at blockEntry.
        const int mapped = ReadEntryMap(entries, pane->m_horizontalItem, pane->m_verticalItem);
        const bool ownEntry = pane->m_type == PaneType::Cell || (pane->HasLoopItem() && mapped >= 1);
        const TranslateContext context{.position = ownEntry ? mapped : blockEntry, .target = target};
        // The escaped text replaces the caption, so a second run would work on text already
        // escaped. PrepareBlock builds new panes on each call, which prevents that.
        pane->SetText(interview.TranslateMixed(pane->m_text, context).Escaped(target));
    }
}

void CResponseBlockPane::CreateVirtualElements(CElement& block, const CMasqueSaisie* interview,
                                               const Contents& contents, bool forDisplay)
{
    const ScreenElementType typical = GetTypicalControlType(*contents.question, block);
    for (const auto& pane : block.GetPanes()) {
        pane->m_element = std::make_unique<CElement>();
        CElement& element = *pane->m_element;
        element.SetEcran(block.GetAdrEcran());
        // A filler gets an element too, but no rectangle, text or style from its pane.
        if (pane->m_type != PaneType::Filler)
            ApplyLooks(element, *pane, block, forDisplay);
        // Must come before the control is made, because MakeResponseControl and MakeCellControl
        // read the position from the element.
        if (pane->m_type == PaneType::Cell || pane->HasLoopItem())
            element.SetPositionSaisie(ReadEntryMap(contents.entries, pane->m_horizontalItem, pane->m_verticalItem));
        // Headers end here even when they carry a response, so they never become a control.
        if (pane->m_type != PaneType::Cell) {
            element.SetType(ScreenElementType::Caption);
            continue;
        }

        element.SetCodeQuestion(block.GetCodeQuestion());
        element.SetShowEntryCode(false);
        if (pane->m_response)
            MakeResponseControl(element, *pane->m_response, *contents.question, typical, interview);
        else
            MakeCellControl(element, *contents.question, typical, interview);
    }
}

}  // namespace velto
