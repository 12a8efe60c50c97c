// The lines of a classic screen as table rows, as positioned blocks or as flowing text.

#include "web-pages/page_rows.h"

#include <algorithm>

#include "platform/numbers.h"
#include "screens/ecran.h"
#include "web-pages/element_items.h"
#include "web-pages/inline_styles.h"

namespace velto {
namespace {

using FlowTag = CInternetOptions::FlowTag;
using PageLayout = CInternetOptions::PageLayout;
using PageUnit = CInternetOptions::PageUnit;

/// One element of a row, with finished texts.
struct Cell {
    // Borrowed from the screen. The writers go back to it for position and alignment.
    const CElement* element;
    CString attributes;
    CString style;
    CString html;
};

// Filled completely before anything is written, because the writers need the number of cells, the
// place of the next element and the greatest forced height.
struct Row {
    // Taken from the line's first element.
    CString attributes;
    std::vector<Cell> cells;
    CString headerText;
    CString headerCell;   ///< The attributes of the header column's cell.
    CString defaultCell;  ///< Those of the only cell of an empty row.
    // The greatest height among the row's items; 0 leaves each element its own height.
    int forcedHeight = 0;
    // Keeps the row out of a paragraph or span in the flow layout.
    bool hasResponseBlock = false;
};

// A response block is left out even when its entry is in error, so it keeps its own texts and
// attributes.
bool ShowsError(const PageRecord& page, const CElement& element)
{
    return element.IsErrorControl() && element.GetType() != ScreenElementType::ResponseBlock &&
           page.entriesInError.contains(element.GetPositionSaisie());
}

CMixedText GetCellAttributes(const CInternetOptions& options, const CElement& element)
{
    // The element's own attributes come before the default ones. An HTML parser keeps the first of
    // two attributes with the same name, so the element's value wins over the default.
    CMixedText attributes = Finished(element.GetHTMLCell());
    AppendAll(attributes, attributes.IsEmpty() ? u"" : u" ", options.GetDefaultTD());
    // Any other alignment adds no attribute here.
    if (element.GetAlignment() == TextAlignment::Right)
        attributes.Append(GetHTMLAttr(u"align", u"right"));
    else if (element.GetAlignment() == TextAlignment::Centre)
        attributes.Append(GetHTMLAttr(u"align", u"center"));
    return attributes;
}

// Turns one element into a finished cell and updates what the row shares. The order matters: the
// error texts replace the element's before the item is written, and the style is taken from the
// cell's attributes before these are translated.
void AddCell(PageRecord& page, const CElement& element, Row& row)
{
    const CInternetOptions& options = page.options;
    ElementItem item{element, ControlTexts::Of(element), PrepareScreen_GetHtmlStyleOfElement(element),
                     GetCellAttributes(options, element)};
    CMixedText rowAttributes(element.GetHTMLLine());
    // For an element in error the row and cell attributes are added to, but the texts around and
    // inside the control are replaced as a whole.
    if (ShowsError(page, element)) {
        AppendWord(rowAttributes, options.GetErrorControlTR());
        AppendWord(item.cell, options.GetErrorControlTD());
        item.texts = ControlTexts::ForError(options);
    }
    // Only the first element of a line decides the row's attributes, those for an error included.
    if (row.cells.empty())
        row.attributes = rowAttributes.Text();

    // The height, style and cell are read from the item after this call. Keep that order, as this
    // function itself never sets the height.
    CString html = WriteItem(page, item);
    // The gauge's text goes to the end of the body, which the footer section writes, so the rows
    // must be made before the footer.
    if (element.GetType() == ScreenElementType::Gauge)
        page.endOfBody += element.GetLibelle() + u"\r\n";
    row.hasResponseBlock |= element.GetType() == ScreenElementType::ResponseBlock;
    row.forcedHeight = std::max(row.forcedHeight, item.height);

    const int entry = element.GetPositionSaisie();
    CMixedText style(item.style);
    // The writers put the cell's style into a style attribute of their own beside the other
    // attributes, so it is kept apart from them here.
    ExtractStyleAttributeFromTD(item.cell, style);
    CMixedText attributes(page.TranslateAttributes(item.cell, entry, element.GetCodeModalite()));
    // A control at entry 12 gets the classes "velto-control velto-question-12".
    if (CountsAsControl(element.GetType()))
        AddClasses(attributes, Formatted(u"velto-control velto-question-%d", entry));
    row.cells.push_back({&element, attributes.Text(), style.Text(), std::move(html)});
}

/// Percentages need a page width to refer to.
bool IsInPercent(const CInternetOptions& options)
{
    // The test for 0 also guards the divisions by the page width in the callers.
    return options.GetPageUnit() == PageUnit::Percent && options.GetAssumedPageWidth() != 0;
}

// Gives a whole width attribute, or nothing when widths are switched off or a percentage has no
// page width to refer to.
CString GetFormattedWidth(const CInternetOptions& options, int pixels)
{
    if (!options.IsGenerateWidth())
        return {};
    if (options.GetPageUnit() == PageUnit::Pixels)
        return Formatted(u"width=\"%d\"", pixels);
    if (!IsInPercent(options))
        return {};
    // Adding 0.5 before the cut rounds to the nearest percent: 600 pixels of 900 are 66.67, which
    // becomes 67.
    return Formatted(u"width=\"%d%%\"",
                     TruncateTo(static_cast<double>(pixels) / options.GetAssumedPageWidth() * 100.0 + 0.5));
}

/// Shares the page width among the cells, each of which reaches up to the next element.
std::vector<int> GetCellWidths(const CInternetOptions& options, const std::vector<Cell>& cells)
{
    // Elements at 0, 1500 and 3000 twips, the last 1000 wide, give 1500, 1500 and 1000, in total
    // 4000. On a page of 800 pixels the cells get 300, 300 and 200.
    std::vector<double> twips;
    double total = 0;
    for (size_t index = 0; index < cells.size(); ++index) {
        const CRectDouble& own = cells[index].element->GetPosition();
        const bool isLast = index + 1 == cells.size();
        // A gap between two elements belongs to the left one. The last has no neighbour to reach
        // up to, so its own width counts.
        twips.push_back(isLast ? own.GetWidth() : cells[index + 1].element->GetPosition().GetLeft() - own.GetLeft());
        total += TruncateTo(twips.back());
    }
    std::vector<int> pixels;
    // A total of 0 is replaced by 1, so that elements without any width do not cause a division by
    // zero.
    for (const double width : twips)
        pixels.push_back(TruncateTo(width / (total == 0 ? 1 : total) * options.GetAssumedPageWidth()));
    return pixels;
}

/// "Write the start of the table".
void EcrireTableauDebut(CString& html, const PageRecord& page)
{
    // The author's attributes are translated in the tag, where an answer in them is escaped as an attribute.
    html += page.Translate(Formatted(u"<table %s border=\"0\" cellpadding=\"0\" cellspacing=\"0\" width=\"100%%\">\r\n",
                                     page.options.GetTableTag()),
                           WithPageState::No);
}

/// "Write the end of the table".
void EcrireTableauFin(CString& html)
{
    html += u"</table>\r\n";
}

/// "Write a row of the table". The last cell takes the columns that do not share out evenly.
void EcrireTableauLigne(CString& html, const CInternetOptions& options, const Row& row, int columnCount)
{
    html.AppendFormat(u"\t<tr %s>\r\n", row.attributes);
    // The header column is written for each row, with a blank where there is no text, so that the
    // cells after it stay in the same columns.
    if (options.IsHeaderColumn())
        html.AppendFormat(u"\t\t<td %s> %s</td>\r\n", row.headerCell,
                          row.headerText.IsEmpty() ? CString(u"&nbsp;") : row.headerText);
    // An empty line still gets one cell of the full page width. The loop below then has nothing to
    // do, so its division by the number of cells is not reached.
    if (row.cells.empty())
        html.AppendFormat(u"\t\t<td %s %s> &nbsp;</td>\r\n", row.defaultCell,
                          GetFormattedWidth(options, options.GetAssumedPageWidth()));

    const std::vector<int> widths = GetCellWidths(options, row.cells);
    const int count = CountOf(row.cells);
    for (int index = 0; index < count; ++index) {
        const Cell& cell = At(row.cells, index);
        // Seven columns over three cells give spans of 2, 2 and 3. Because the column count is
        // that of the longest line, a cell gets at least one column.
        const int span = columnCount / count + (index == count - 1 ? columnCount % count : 0);
        CString attributes = cell.attributes;
        // A span that the author's attributes already name is left alone, as is a width in the
        // next test.
        if (span >= 2 && !attributes.Contains(u"colspan"))
            attributes += GetHTMLAttr(u"colspan", span);
        if (!attributes.Contains(u"width"))
            attributes += u" " + GetFormattedWidth(options, At(widths, index));
        html.AppendFormat(u"\t\t<td %s%s> %s</td>\r\n", attributes, GetStyleAttribute(cell.style), cell.html);
    }
    html += u"\t</tr>\r\n";
}

/// In pixels from the top left of the page.
struct Box {
    int64_t left;
    int64_t top;
    int64_t width;
    int64_t height;
};

// Converts the element's twips to pixels and adds the page's offsets. The offsets move the box but
// do not change its size.
Box PlaceElement(const PageRecord& page, const CElement& element, int forcedHeight)
{
    constexpr double kScale = CRectDouble::kTwipsPerPixel;
    const CRectDouble& twips = element.GetPosition();
    const int64_t left = twips.GetLeftInPixels();
    const int64_t top = twips.GetTopInPixels();
    // The far edge is cut to whole pixels as a position, and the width is the difference of the
    // edges. A left of 10.6 pixels and a width of 20.6 give a right edge of 31, so rounding does
    // not build up from one element to the next.
    const int64_t right = TruncateTo(twips.GetLeft() / kScale + twips.GetWidth() / kScale);
    const int64_t bottom = TruncateTo(twips.GetTop() / kScale + twips.GetHeight() / kScale);
    return {left + page.offsetX, top + page.offsetY, right - left, forcedHeight != 0 ? forcedHeight : bottom - top};
}

// In percent only the left and the width are relative. The top and the height stay in pixels,
// since the page width says nothing about them.
CString GetPositionStyle(const CInternetOptions& options, const Box& box)
{
    if (options.GetPageUnit() == PageUnit::Pixels)
        return Formatted(u"POSITION: absolute; LEFT: %dpx; TOP: %dpx; WIDTH: %dpx; HEIGHT: %dpx;", box.left, box.top,
                         box.width, box.height);
    if (!IsInPercent(options))
        return {};
    // Rounds to the nearest percent, like the table widths: 300 pixels of 900 give 33.
    const auto percent = [&](int64_t pixels) {
        return TruncateTo(static_cast<double>(pixels) * (1.0 / options.GetAssumedPageWidth()) * 100.0 + 0.5);
    };
    return Formatted(u"POSITION: absolute; LEFT: %d%%; TOP: %dpx; WIDTH: %d%%; HEIGHT: %dpx;", percent(box.left),
                     box.top, percent(box.width), box.height);
}

// Each cell becomes a positioned block of its own. The row's attributes and its header column are
// not written in this layout.
void WriteLineFixedLayout(CString& html, PageRecord& page, const Row& row)
{
    for (const Cell& cell : row.cells) {
        // One forced height holds for all cells of the line, not just for the item that asked for
        // it.
        const Box box = PlaceElement(page, *cell.element, row.forcedHeight);
        html.AppendFormat(u"<div %s style=\"%s%s%s\">%s</div>\r\n", cell.attributes,
                          GetPositionStyle(page.options, box), GetAlignmentStyle(cell.element->GetAlignment()),
                          cell.style, cell.html);
        // The box already includes the offsets, so this is a position on the page. A top of 100
        // and a height of 30 raise it to at least 130, and buttons at the bottom are placed below
        // it.
        page.lowestBottom = std::max(page.lowestBottom, box.top + box.height);
    }
}

/// The one wrapper of a flowing row stands in for the row and for its first cell.
CString GetWrapperAttributes(const Row& row)
{
    CString attributes = row.attributes.IsEmpty() ? CString() : u" " + row.attributes;
    // A line without elements has no first cell to read, so the row's attributes stand alone.
    if (row.cells.empty())
        return attributes;
    const Cell& first = row.cells.front();
    attributes += GetStyleAttribute(first.style);
    return first.attributes.IsEmpty() ? attributes : attributes + u" " + first.attributes;
}

void WriteLineFlowLayout(CString& html, const PageRecord& page, const Row& row, int columnCount)
{
    CString items;
    for (const Cell& cell : row.cells)
        items += cell.html + u"\r\n";
    // A function rather than a value, so that the wrapper is built only for the tags that use it.
    const auto wrapped = [&](std::u16string_view tag) { return GetTag(tag, GetWrapperAttributes(row), items, false); };

    switch (page.options.GetFlowTag()) {
    case FlowTag::None: return html.Append(items);
    case FlowTag::LineBreak: return html.Append(items + u"<br/>");
    // Neither of these two may hold the table of a response block.
    case FlowTag::Paragraph: return html.Append(row.hasResponseBlock ? items : wrapped(u"p"));
    case FlowTag::Span: return html.Append(row.hasResponseBlock ? items : wrapped(u"span"));
    // A div may hold a table, so a response block needs no exception here.
    case FlowTag::Div: return html.Append(wrapped(u"div"));
    // Each line becomes a table of its own, but its spans still follow the longest line of the
    // whole screen.
    case FlowTag::Table:
        EcrireTableauDebut(html, page);
        EcrireTableauLigne(html, page.options, row, columnCount);
        return EcrireTableauFin(html);
    }
}

}  // namespace

// Fills a row from the line's elements, then hands it to the writer of the layout. Adding the
// cells also changes the page record, so each line should be made once and in order.
CString PrepareScreen_GetRow(PageRecord& page, const CDWordArray& line, bool isFirst, int columnCount)
{
    const CInternetOptions& options = page.options;
    Row row;
    // The header column's text appears beside the first line; later lines leave it empty.
    if (isFirst)
        row.headerText = page.Translate(options.GetHeaderColumnText());
    for (const uint32_t index : line)
        AddCell(page, page.screen.GetElement(static_cast<int>(index)), row);
    row.headerCell = page.TranslateAttributes(CMixedText(options.GetHeaderColumnTD()));
    row.defaultCell = page.TranslateAttributes(CMixedText(options.GetDefaultTD()));

    CString html;
    switch (options.GetPageLayout()) {
    case PageLayout::Table: EcrireTableauLigne(html, options, row, columnCount); break;
    case PageLayout::Fixed: WriteLineFixedLayout(html, page, row); break;
    case PageLayout::Flow: WriteLineFlowLayout(html, page, row, columnCount); break;
    }
    return html;
}

CString GetAllRows(PageRecord& page)
{
    std::vector<CDWordArray> lines;
    // Without an interview there are no lines, and the table layout yields an empty table.
    if (page.interview)
        page.screen.TrouverLignes(lines);
    // Starts at 1, so the count is usable even when the lines hold no elements.
    int columnCount = 1;
    for (const CDWordArray& line : lines)
        columnCount = std::max(columnCount, CountOf(line));

    CString html;
    const bool isTable = page.options.GetPageLayout() == PageLayout::Table;
    if (isTable)
        EcrireTableauDebut(html, page);
    // The left offset is set, but the top margin is added, because the error messages have already
    // moved the top offset. The body section must therefore be prepared before the rows.
    if (page.IsFixedLayout()) {
        page.offsetX = page.options.GetLeftMargin();
        page.offsetY += page.options.GetTopMargin();
    }
    // The first line is known by its address, so the loop has to go by reference; a copy would
    // never match.
    for (const CDWordArray& line : lines)
        html += PrepareScreen_GetRow(page, line, &line == &lines.front(), columnCount);
    if (isTable)
        EcrireTableauFin(html);
    return html;
}

}  // namespace velto
