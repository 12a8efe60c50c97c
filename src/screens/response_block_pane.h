#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/objet.h"
#include "interview/outside_text.h"
#include "model/modalite.h"
#include "platform/collections.h"
#include "platform/geometry.h"
#include "screens/screen_element_type.h"
#include "screens/text_alignment.h"

namespace velto {

class CEcranVirtual;
class CElement;
class CMasqueSaisie;
class CPolice;
class CQuestion;
class CQuestionnaire;
class CResponseBlockPane;

using PaneList = std::vector<std::unique_ptr<CResponseBlockPane>>;

enum class PaneType : int16_t { Cell = 0, ColumnHeader = 1, RowHeader = 2, Filler = 3 };

/// What the index of a style setting means. The numbers are part of the stored keys.
enum class PaneStyleKind : int32_t {
    Zone = 0,      ///< A PaneStyleZone.
    Row = 1,       ///< A row number, or kLastPaneLine.
    Column = 2,    ///< A column number, or kLastPaneLine.
    Response = 3,  ///< A response code.
};

enum PaneStyleZone : int32_t {
    kAllPanes = 0,
    kOddRowCells = 1,
    kOddColumnCells = 2,
    kColumnHeaders = 3,
    kOddColumnHeaders = 4,
    kRowHeaders = 5,
    kOddRowHeaders = 6,
};

inline constexpr int32_t kLastPaneLine = -1;

/// One cell of a laid-out response block. It owns a copy of its response, and the virtual screen element through which
/// the interview and the page builder treat it like any other element. The static operations are the layout.
class CResponseBlockPane : public CObjet {
public:
    /// A response or a loop item as the block shows it.
    struct Item {
        std::unique_ptr<CModalite> response;
        CMixedText typedCaption;  ///< What a respondent typed in the place of its caption, if anything.
        int line = 0;             ///< For a loop item, the place of its code among the loop's codes.
    };
    using Items = std::vector<Item>;
    /// The entry position of each cell, by horizontal and vertical item code.
    using EntryMap = std::map<std::pair<int32_t, int32_t>, int>;

    /// A loop that is spread along one side of the block. Without one, the only code is 0.
    struct Loop {
        const CQuestion* question = nullptr;
        std::vector<int32_t> codes;
        Items items;
        /// The entry position of each item, in an interview.
        std::vector<int> entries;
    };

    /// What a block shows, in display order.
    struct Contents {
        const CQuestion* question = nullptr;  ///< Null when the questionnaire does not know it.
        Items responses;
        Loop vertical;
        Loop horizontal;
        EntryMap entries;
    };

    /// Where each response stands in the grid of one loop item.
    struct ResponseGrid {
        std::vector<int> rows;
        std::vector<int> columns;
        int rowCount = 0;
        int columnCount = 0;
    };

    CResponseBlockPane();
    ~CResponseBlockPane() override;

    int GetRow() const { return m_row; }
    void SetRow(int value) { m_row = value; }
    int GetCol() const { return m_column; }
    void SetCol(int value) { m_column = value; }
    PaneType GetType() const { return m_type; }
    void SetType(PaneType value) { m_type = value; }
    /// The codes of the loop items of the pane's row and column; 0 outside loops.
    int32_t GetVertLoopItemId() const { return m_verticalItem; }
    void SetVertLoopItemId(int32_t value) { m_verticalItem = value; }
    int32_t GetHorzLoopItemId() const { return m_horizontalItem; }
    void SetHorzLoopItemId(int32_t value) { m_horizontalItem = value; }
    bool IsControlVisible() const { return m_controlVisible; }
    void SetControlVisible(bool on) { m_controlVisible = on; }
    bool IsTextVisible() const { return m_textVisible; }
    void SetTextVisible(bool on) { m_textVisible = on; }
    const CString& GetText() const { return m_text.Text(); }
    void SetText(const CString& text) { m_text = CMixedText(text); }
    /// For a caption that a respondent may have typed, and that is still to be translated.
    void SetText(CMixedText text) { m_text = std::move(text); }
    /// In pixels from the top left of the block.
    const CRect& GetRect() const { return m_rect; }
    void SetRect(const CRect& rect) { m_rect = rect; }
    int GetControlDiameter() const { return m_controlDiameter; }
    void SetControlDiameter(int value) { m_controlDiameter = value; }
    TextAlignment GetAlignment() const { return m_alignment; }
    void SetAlignment(TextAlignment value) { m_alignment = value; }
    /// Null for a pane without a response.
    const CModalite* GetModality() const { return m_response.get(); }
    /// Keeps a copy, which belongs to the same question.
    void SetModality(const CModalite* response);
    /// Null until the layout has made it.
    const CElement* GetElement() const { return m_element.get(); }
    CElement* GetAdrElement() { return m_element.get(); }

    // The block's styles for this pane, from the most general to the most specific.

    /// Starts from the element's font and fore colour, no back colour and left alignment.
    void ApplyPaneSettings(const CElement& block, bool lastRow, bool lastColumn, CPolice& font, COLORREF& backColour,
                           COLORREF& foreColour, TextAlignment& alignment) const;
    /// These two start from the values passed in.
    void ApplyPaneInternetSettings(const CElement& block, bool lastRow, bool lastColumn, CString& style, CString& cell,
                                   CString& row, CString& inControl, CString& inputType, bool& errorControl) const;
    void ApplyPaneHeightWidth(const CElement& block, int& rowHeight, int& columnWidth) const;

    void GetControlRect(CRect& rect) const;
    void GetTextRect(CRect& rect) const;

    // Contents.

    static ScreenElementType GetTypicalControlType(const CQuestion& question, const CElement& block);
    /// One control for each response, rather than one for each cell.
    static bool IsModalityResponseBlock(const CQuestion& question, const CElement& block);
    /// The question index of the loop at a level around a question, 1 being the innermost; -1 when there is none.
    static void FindLoopForTable(const CQuestionnaire& questionnaire, int32_t questionId, int level, int& loopIndex);
    /// For a preview, with made-up entry positions.
    static Contents FindPanesForTest(const CElement& block, const CQuestionnaire& questionnaire);
    /// Runs the Before routings of the loop items. A screen limits the items to those that it shows.
    static Contents FindPanesForEntry(const CElement& block, CMasqueSaisie& interview, const CEcranVirtual* screen);
    static Loop PrepareLoopItems(int loopIndex, const CMasqueSaisie& interview, const CElement& block,
                                 const CEcranVirtual* screen);
    /// The first entry of the question from `start` on that lies in those items of the two loops; -1 for none.
    static int FindResponseForLoopTable(const CMasqueSaisie& interview, const CQuestion& question, int start,
                                        int32_t horizontalCode, const CQuestion* horizontalLoop, int32_t verticalCode,
                                        const CQuestion* verticalLoop);
    /// -1 for a pair that the map does not have.
    static int ReadEntryMap(const EntryMap& entries, int32_t horizontalCode, int32_t verticalCode);
    /// Whether the answer holds the response. Its rank counts from 1, and is 0 when it does not.
    static bool IsControlChecked(const CMasqueSaisie* interview, int entry, int32_t responseCode, int& rank);

    // Layout.

    /// Replaces the block's panes and gives its size in pixels. Without an interview it is a preview. Styles are
    /// applied and captions translated only `forDisplay`.
    static CSize PrepareBlock(CElement* block, const CQuestionnaire& questionnaire, CMasqueSaisie* interview,
                              bool forDisplay, const CEcranVirtual* screen);
    static ResponseGrid FindSimpleResponseBlockSize(const CElement& block, int responseCount);
    /// Each list of edges starts with 0.
    static void FindSizeOfRowsAndCols(const CElement& block, const PaneList& panes, std::vector<int>& rowEdges,
                                      std::vector<int>& columnEdges, ScreenElementType controlType);

protected:
    static CSize AdjustPanesForWeb(const CElement& block, const PaneList& panes, ScreenElementType controlType);
    static void TranslateCaptions(const PaneList& panes, const CMasqueSaisie& interview, const EntryMap& entries,
                                  int blockEntry);
    static void CreateVirtualElements(CElement& block, const CMasqueSaisie* interview, const Contents& contents,
                                      bool forDisplay);

private:
    /// Calls `apply(kind, index)` for each style that reaches this pane, the one that wins last.
    template <class Apply>
    void ForEachStyle(bool lastRow, bool lastColumn, Apply apply) const;
    bool HasLoopItem() const { return m_horizontalItem != 0 || m_verticalItem != 0; }

    int m_row = 0;
    int m_column = 0;
    PaneType m_type = PaneType::Cell;
    int32_t m_verticalItem = 0;
    int32_t m_horizontalItem = 0;
    bool m_controlVisible = true;
    bool m_textVisible = true;
    CMixedText m_text;
    CRect m_rect;
    int m_controlDiameter = 1;
    TextAlignment m_alignment = TextAlignment::Left;
    std::unique_ptr<CModalite> m_response;
    std::unique_ptr<CElement> m_element;
};

}  // namespace velto
