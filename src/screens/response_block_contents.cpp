/*
 * Works out what a question grid shows: its responses, the items of the loops spread over rows and
 * columns, and the interview entry behind each cell. A preview fills the grid from the
 * questionnaire alone. A live interview goes through a one-time worker that orders the responses,
 * prepares the two loops, visits the cells and then lists the responses, in that order, because
 * each step reads what the earlier ones left. Visiting runs Before routings, so the interview can
 * change during the search and the cached map of cells is dropped when that may have happened.
 * Code 0 stands for an absent loop throughout, which lets a grid with one loop or none take the
 * same path as a full one.
 */
#include <algorithm>
#include <optional>
#include <set>
#include <unordered_map>

#include "foundation/static_tools.h"
#include "interview-script/masque_language_context.h"
#include "interview/masque_saisie.h"
#include "model/question.h"
#include "platform/numbers.h"
#include "questionnaire/questionnaire.h"
#include "routing/filtre.h"
#include "routing/routing_codes.h"
#include "screens/ecran_virtual.h"
#include "screens/element.h"

namespace velto {
namespace {

using Contents = CResponseBlockPane::Contents;
using EntryMap = CResponseBlockPane::EntryMap;
using Item = CResponseBlockPane::Item;
using Items = CResponseBlockPane::Items;
using Loop = CResponseBlockPane::Loop;

int32_t DefaultLanguageOf(const CQuestion& question)
{
    return question.GetQuestionnaire()->GetDefaultLanguageId();
}

// The item holds its own copy of the response, so changing its captions or code leaves the
// question untouched. A typed caption replaces the captions of the copy and is stored under the
// default language alone.
Item MakeItem(const CModalite& response, const CQuestion& question, const CMixedText& typedCaption = {})
{
    Item item{std::make_unique<CModalite>(response), typedCaption};
    item.response->SetQuestion(&question);
    if (!typedCaption.IsEmpty()) {
        item.response->DeleteAllCaptions();
        item.response->SetLongCaption(DefaultLanguageOf(question), typedCaption.Text());
    }
    return item;
}

/// The item of a counter loop that has no response to name it.
Item MakeNumberedItem(int32_t number, const CQuestion& loop)
{
    Item item = MakeItem(CModalite(), loop);
    // Number 3 gives code 3 and the caption "3".
    item.response->SetCode(number);
    item.response->SetLongCaption(DefaultLanguageOf(loop), IntegerText(number));
    return item;
}

Items AllResponsesOf(const CQuestion& question)
{
    std::vector<std::unique_ptr<CModalite>> copies;
    question.DonnerModalites(copies, true);
    Items items;
    for (auto& copy : copies)
        items.push_back({std::move(copy), {}});
    return items;
}

/// The question indexes of the block's two loops; -1 for none.
struct LoopIndexes {
    // Turns the two loop levels of the block into question indexes. One loop cannot run both ways:
    // when both levels lead to the same question, the rows keep it and the columns have none.
    LoopIndexes(const CElement& block, const CQuestionnaire& questionnaire)
    {
        const int32_t id = block.GetCodeQuestion();
        CResponseBlockPane::FindLoopForTable(questionnaire, id, block.GetRBVerticalLoop(), vertical);
        CResponseBlockPane::FindLoopForTable(questionnaire, id, block.GetRBHorizontalLoop(), horizontal);
        if (horizontal == vertical)
            horizontal = -1;
    }

    int vertical = -1;
    int horizontal = -1;
};

// The single code 0 makes a walk over rows and columns still pass once through the missing
// dimension, and it equals the 0 that ItemAround gives without a loop. There is no question and
// there are no items.
Loop NoLoop()
{
    Loop loop;
    loop.codes = {0};
    return loop;
}

// Lists a loop without an interview, so no link, filter or limit on visible items applies. For a
// counter loop the codes are 1, 2, 3 and so on, whatever responses the question has.
Loop PreviewLoop(int loopIndex, const CQuestionnaire& questionnaire)
{
    if (loopIndex == -1)
        return NoLoop();
    Loop loop;
    const CQuestion& question = questionnaire.GetQuestion(loopIndex);
    loop.question = &question;
    loop.items = AllResponsesOf(question);
    if (!question.EstNumeriqueLibre()) {
        for (const Item& item : loop.items)
            loop.codes.push_back(item.response->GetCode());
        return loop;
    }
    // Listed responses name the first iterations and numbered items fill the rest. With a maximum
    // of 5 and 2 listed responses, the codes are 1 to 5 and the items numbered 3, 4 and 5 are
    // added.
    const int count = std::max<int>(question.GetNbMaxReponse(), CountOf(loop.items));
    for (int32_t number = 1; number <= count; ++number) {
        loop.codes.push_back(number);
        if (CountOf(loop.items) < number)
            loop.items.push_back(MakeNumberedItem(number, question));
    }
    return loop;
}

/// A parent stands before its children; a damaged interview that says otherwise must not make a walk endless.
int ParentOf(const CMasqueSaisie& interview, int entry)
{
    // Each step up thus gives a smaller entry number or -1, so climbing must end.
    const int parent = interview.GetReponse(entry).GetReponseSource();
    return parent < entry ? parent : -1;
}

// The position just after an entry and all that is counted below it: entry 10 with 4 below gives
// 15. For the last entries this can equal the number of entries, so it is a bound and not
// necessarily an entry.
int EndOfSubTree(const CMasqueSaisie& interview, int entry)
{
    return entry + 1 + interview.GetReponse(entry).GetNbSousReponse();
}

/// The first iteration of the loop around an entry.
int FindFirstIteration(const CMasqueSaisie& interview, const CQuestion& loop, int entry)
{
    // The step to the parent also runs after the loop has been found, so the search starts from
    // the parent of the iteration. From an entry in iteration 9 whose parent is 3, it looks
    // forward from 3 and finds the first sibling iteration. An entry outside the loop climbs to
    // the top and the search starts at 0.
    for (bool leftLoop = false; !leftLoop && entry >= 1; entry = ParentOf(interview, entry))
        leftLoop = interview.GetQuestionParNroReponse(entry) == &loop;
    return interview.TrouverCodeQuestion(loop.GetCodeQuestion(), SearchDirection::Forward, std::max(entry, 0));
}

/// A question's responses, and what the links and filters of its entries have done to them.
struct FilteredResponses {
    // Four lists that run in parallel: one index means the same response in each. They must keep
    // equal lengths, as callers use an index from one list to read another.
    explicit FilteredResponses(const CQuestion& question)
    {
        question.GetAdrModalities(responses, false);
        removed.resize(responses.size());
        typedCaptions.resize(responses.size());
        selectable.resize(responses.size());
    }

    // Can be called for several entries on the same lists; a block does so for each cell that has
    // an entry, and reads the result after the last one.
    void Apply(const CMasqueSaisie& interview, int entry)
    {
        interview.ImpactLinks(entry, responses, removed, typedCaptions, selectable);
    }

    CMasqueSaisie::Responses responses;
    std::vector<bool> removed;
    std::vector<CMixedText> typedCaptions;
    std::vector<bool> selectable;
};

// Pairs the codes of the loop with its iterations in the interview, taking name and typed caption
// from the response that has the code. Items and entries grow together, one for one.
void AddListedItems(Loop& loop, const CMasqueSaisie& interview, int entry)
{
    FilteredResponses list(*loop.question);
    list.Apply(interview, entry);
    // Where two responses share a code, the first one is kept.
    std::unordered_map<int32_t, size_t> indexByCode;
    for (size_t index = 0; index < list.responses.size(); ++index)
        indexByCode.emplace(list.responses[index]->GetCode(), index);

    for (int line = 0; line < CountOf(loop.codes); ++line) {
        const auto found = indexByCode.find(At(loop.codes, line));
        if (found == indexByCode.end())
            continue;
        loop.items.push_back(
            MakeItem(*list.responses[found->second], *loop.question, list.typedCaptions[found->second]));
        loop.items.back().line = line;
        loop.entries.push_back(entry);
        // Iterations follow one another, so the end of one is where the next may start. Anything
        // but the same loop there means that no iteration is left.
        entry = EndOfSubTree(interview, entry);
        if (interview.GetQuestionParNroReponse(entry) != loop.question)
            break;
    }
}

// A counter loop is matched by position, not by code. Responses of the question lend their
// captions to the first iterations, and further ones are named by their number.
void AddCountedItems(Loop& loop, const CMasqueSaisie& interview, int entry)
{
    CMasqueSaisie::Responses names;
    loop.question->GetAdrModalities(names, false);
    for (int line = 0; line < CountOf(loop.codes); ++line) {
        Item item = IsValidIndex(names, line) ? MakeItem(*At(names, line), *loop.question)
                                              : MakeNumberedItem(line + 1, *loop.question);
        // Replaces the code that a listed response brought along. Responses with codes 10 and 20
        // in a loop of three give items with codes 1, 2 and 3.
        item.response->SetCode(line + 1);
        item.line = line;
        loop.items.push_back(std::move(item));
        loop.entries.push_back(entry);
        entry = EndOfSubTree(interview, entry);
    }
}

/// The item of a loop in which an entry lies: 0 without a loop, nothing when the entry is outside it.
std::optional<int32_t> ItemAround(const CMasqueSaisie& interview, int entry, const CQuestion* loop)
{
    if (!loop)
        return 0;
    // Starts at the parent, so the entry itself is not tested, and stops at the nearest iteration
    // of the loop.
    while ((entry = ParentOf(interview, entry)) >= 0) {
        if (interview.GetQuestionParNroReponse(entry) == loop)
            return interview.GetReponse(entry).GetReponseAModalite();
    }
    return std::nullopt;
}

/// The first entry of the question for each pair of items, from `start` to the end of the iteration of the other loops.
EntryMap IndexCells(const CMasqueSaisie& interview, const CQuestion& question, int start,
                    const CQuestion* horizontalLoop, const CQuestion* verticalLoop)
{
    int end = interview.GetNbreReponse();
    std::vector<int> loops;
    interview.IsResponseInsideLoop(start, loops);
    for (const int iteration : loops) {
        const CQuestion* loop = interview.GetQuestionParNroReponse(iteration);
        // A loop around the block that is not spread over the grid confines the search to its
        // current iteration; otherwise cells could be taken from another one. An iteration at
        // entry 20 with 9 below it ends the search at 30.
        if (loop != horizontalLoop && loop != verticalLoop)
            end = std::min(EndOfSubTree(interview, iteration), interview.GetNbreReponse());
    }

    EntryMap cells;
    for (int entry = std::max(start, 0); entry < end; ++entry) {
        // Jumps straight to the next entry of the question; the step of the enclosing for then
        // moves past it.
        entry = interview.TrouverCodeQuestion(question.GetCodeQuestion(), SearchDirection::Forward, entry);
        if (entry == -1 || entry >= end)
            break;
        const std::optional<int32_t> column = ItemAround(interview, entry, horizontalLoop);
        const std::optional<int32_t> row = ItemAround(interview, entry, verticalLoop);
        // An entry outside one of the loops belongs to no cell. For a repeated pair, emplace keeps
        // the entry found first.
        if (column && row)
            cells.emplace(std::pair(*column, *row), entry);
        // Without loops the only possible pair is (0, 0), so the first entry settles it.
        if (!horizontalLoop && !verticalLoop)
            break;
    }
    return cells;
}

/// Whether routings run before the entry is asked: its question's own, or those of every question.
bool HasBeforeRoutings(const CMasqueSaisie& interview, int entry)
{
    const CQuestion* question = interview.GetQuestionParNroReponse(entry);
    if (!question)
        return false;
    std::vector<const CFiltre*> routings;
    interview.GetQuestionnaire()->GetRoutingsForQuestion(kStartAtEveryQuestion, routings);
    interview.GetQuestionnaire()->GetRoutingsForQuestion(question->GetCodeQuestion(), routings);
    return std::ranges::any_of(routings, &CFiltre::IsBefore);
}

/// The rows or the columns of a block that have an entry to ask, up to a limit.
class UsedLines {
public:
    /// A limit below 1 is none.
    explicit UsedLines(int32_t limit) : m_limit(limit) {}

    bool IsEmpty() const { return m_lines.empty(); }
    bool IsFull() const { return m_limit >= 1 && CountOf(m_lines) >= m_limit; }
    void Use(int line)
    {
        if (!IsFull())
            m_lines.insert(line);
    }
    // Removes items only. The codes and entries of the loop stay complete, so their positions no
    // longer match those of the items.
    void DropOthers(Items& items) const
    {
        std::erase_if(items, [this](const Item& item) { return !m_lines.contains(item.line); });
    }

private:
    int32_t m_limit;
    std::set<int> m_lines;
};

/// Finds what a block shows in an interview, and runs the Before routings of the iterations that it meets.
class LiveContents {
public:
    LiveContents(const CElement& block, const CQuestion& question, CMasqueSaisie& interview)
        : m_block(block), m_question(question), m_interview(interview), m_responses(question)
    {
        m_contents.question = &question;
    }

    // Good for one call, since the contents are moved out at the end. The response list must come
    // last because visiting the cells decides which responses are removed or recaptioned.
    Contents Find(const CEcranVirtual* screen)
    {
        std::vector<int> order;
        m_interview.EvaluateResponseOrder(m_question, m_responses.responses, order, m_block.GetPositionSaisie(),
                                          nullptr);
        PrepareLoops(screen);
        FindCells();
        ListResponses(order);
        return std::move(m_contents);
    }

private:
    /// The outer loop comes first, since its routings may decide the items of the inner one.
    void PrepareLoops(const CEcranVirtual* screen)
    {
        const auto prepare = [&](Loop& loop, int index) {
            loop = CResponseBlockPane::PrepareLoopItems(index, m_interview, m_block, screen);
            for (const int iteration : loop.entries)
                RunBeforeRoutings(iteration);
        };
        const LoopIndexes indexes(m_block, *m_interview.GetQuestionnaire());
        // The loop with the smaller question index is taken as the outer one. With rows at index 7
        // and columns at 4, the columns are prepared first. An absent loop has -1, goes first and
        // has no routings to run.
        if (indexes.vertical >= indexes.horizontal) {
            prepare(m_contents.horizontal, indexes.horizontal);
            prepare(m_contents.vertical, indexes.vertical);
        } else {
            prepare(m_contents.vertical, indexes.vertical);
            prepare(m_contents.horizontal, indexes.horizontal);
        }
    }

    void RunBeforeRoutings(int iteration)
    {
        CMasqueLanguageContext cache;
        m_interview.IntegrerFiltre(iteration, true, RoutingTiming::Before, false, &cache, nullptr);
        // Remembered so that VisitCell does not run the routings of this iteration again.
        m_visitedIterations.insert(iteration);

        // A routing that ran may have moved the entries of later cells.
        if (HasBeforeRoutings(m_interview, iteration))
            m_cells.reset();
    }

    // The text is taken by value because the translation rewrites it in place; the stored setting
    // must stay as it was.
    int32_t ReadNumber(CString text) const
    {
        m_interview.TraduireLibelle(text, m_interview.GetReponseActive(), 0, -1, nullptr, nullptr);
        return CStaticTools::ToLong(text);
    }

    // Combines the limit of the block with that of the loop's question, where 0 means no limit: 5
    // and 3 give 3, 0 and 3 give 3, 5 and 0 give 5.
    int32_t LowerLimit(int32_t limit, const Loop& loop) const
    {
        const int32_t own = loop.question ? ReadNumber(loop.question->GetMaxVisibleResponses()) : 0;
        if (own == 0)
            return limit;
        return limit == 0 ? own : std::min(limit, own);
    }

    void FindCells()
    {
        Loop& vertical = m_contents.vertical;
        Loop& horizontal = m_contents.horizontal;
        const int32_t maxRows = ReadNumber(m_block.GetRBMaxVertItems());
        const int32_t maxColumns = ReadNumber(m_block.GetRBMaxHorzItems());
        UsedLines rows(LowerLimit(maxRows, vertical));
        UsedLines columns(LowerLimit(maxColumns, horizontal));

        // A full set of rows ends the walk between rows, so the last row is still visited to its
        // end and the rows after it get no entries. Full columns do not shorten a row: the
        // remaining cells are still recorded and their routings run.
        for (int row = 0; row < CountOf(vertical.codes) && !rows.IsFull(); ++row) {
            for (int column = 0; column < CountOf(horizontal.codes); ++column) {
                const int entry = VisitCell(At(horizontal.codes, column), At(vertical.codes, row));
                // A cell without an entry, or with a skipped one, does not make its row or column
                // count as used.
                if (entry != -1 && !m_interview.GetReponse(entry).EstTypeReponseSautee()) {
                    rows.Use(row);
                    columns.Use(column);
                }
            }
        }
        // When no cell has anything to ask, all items stay, so the grid keeps its headings.
        if (!rows.IsEmpty()) {
            rows.DropOthers(vertical.items);
            columns.DropOthers(horizontal.items);
        }
    }

    /// Gives the cell's entry, or -1.
    int VisitCell(int32_t horizontalCode, int32_t verticalCode)
    {
        const CQuestion* horizontalLoop = m_contents.horizontal.question;
        const CQuestion* verticalLoop = m_contents.vertical.question;
        // Built on first use and again after a routing has cleared it, so that a cell is looked up
        // in the current state of the interview.
        if (!m_cells)
            m_cells = IndexCells(m_interview, m_question, m_block.GetPositionSaisie(), horizontalLoop, verticalLoop);
        const int entry = CResponseBlockPane::ReadEntryMap(*m_cells, horizontalCode, verticalCode);
        // Recorded even when it is -1, so a visited cell without an entry can be told from a row
        // that was not visited.
        m_contents.entries[{horizontalCode, verticalCode}] = entry;
        if (entry == -1)
            return entry;

        std::vector<int> iterations;
        m_interview.IsResponseInsideLoop(entry, iterations);
        for (const int iteration : iterations) {
            const CQuestion* loop = m_interview.GetQuestionParNroReponse(iteration);
            const int32_t code = m_interview.GetReponse(iteration).GetReponseAModalite();
            // Only the iterations of this row and column count. Other loops around the entry are
            // not spread by the block, and their routings are not run here.
            const bool ofCell =
                (loop == verticalLoop && code == verticalCode) || (loop == horizontalLoop && code == horizontalCode);
            if (ofCell && !m_visitedIterations.contains(iteration))
                RunBeforeRoutings(iteration);
        }
        // Comes after the routings, as these may change what the links and filters depend on.
        m_responses.Apply(m_interview, entry);
        return entry;
    }

    // The order holds indexes into the response lists, so each one selects the response, its
    // removal mark and its typed caption together.
    void ListResponses(const std::vector<int>& order)
    {
        for (const int index : order) {
            if (!At(m_responses.removed, index))
                m_contents.responses.push_back(
                    MakeItem(*At(m_responses.responses, index), m_question, At(m_responses.typedCaptions, index)));
        }
        // A block is never left empty by its links.
        if (m_contents.responses.empty())
            m_contents.responses = AllResponsesOf(m_question);
    }

    const CElement& m_block;
    const CQuestion& m_question;
    CMasqueSaisie& m_interview;
    FilteredResponses m_responses;
    Contents m_contents;
    std::set<int> m_visitedIterations;
    // Empty means that the cells must be indexed again before the next lookup.
    std::optional<EntryMap> m_cells;
};

}  // namespace

// The control type set on the block is only a wish, followed when the question suits it. A
// drop-down wanted for a question with multiple answers falls through to option buttons, and a
// wish for a ranking has no effect on a date.
ScreenElementType CResponseBlockPane::GetTypicalControlType(const CQuestion& question, const CElement& block)
{
    using enum ScreenElementType;
    const CElement::ControlType wanted = block.GetRBControlType();
    if (wanted == CElement::ControlType::DropDown && question.EstAModalite() && !question.EstMultiple())
        return ComboBox;
    if (wanted == CElement::ControlType::Ranking && question.EstCommeUneMultiple())
        return Ranking;
    if (question.EstAModalite())
        return OptionButton;
    if (question.EstNumeriqueLibre())
        return Numeric;
    if (question.EstOuverte())
        return Open;
    return question.EstDate() ? Date : Caption;
}

// A drop-down gives false although its question has responses, since it is one control and not one
// for each response.
bool CResponseBlockPane::IsModalityResponseBlock(const CQuestion& question, const CElement& block)
{
    const ScreenElementType type = GetTypicalControlType(question, block);
    return type == ScreenElementType::OptionButton || type == ScreenElementType::Ranking;
}

void CResponseBlockPane::FindLoopForTable(const CQuestionnaire& questionnaire, int32_t questionId, int level,
                                          int& loopIndex)
{
    // Stays -1 for level 0, an unknown question, a question outside loops or a level deeper than
    // the nesting. With loops {7, 3}, level 1 gives 7, level 2 gives 3 and level 3 gives -1.
    loopIndex = -1;
    int questionIndex = -1;
    std::vector<int> loops;
    if (level > 0 && questionnaire.FindQuestionById(questionId, questionIndex) &&
        questionnaire.IsQuestionInLoop(questionIndex, loops) && level <= CountOf(loops))
        loopIndex = At(loops, level - 1);
}

// The column code comes first in the key, as in each place that fills the map. A lookup adds
// nothing to it.
int CResponseBlockPane::ReadEntryMap(const EntryMap& entries, int32_t horizontalCode, int32_t verticalCode)
{
    const auto found = entries.find({horizontalCode, verticalCode});
    return found == entries.end() ? -1 : found->second;
}

Contents CResponseBlockPane::FindPanesForTest(const CElement& block, const CQuestionnaire& questionnaire)
{
    Contents contents;
    if (!questionnaire.FindQuestionById(block.GetCodeQuestion(), contents.question))
        return contents;
    contents.responses = AllResponsesOf(*contents.question);
    const LoopIndexes indexes(block, questionnaire);
    contents.vertical = PreviewLoop(indexes.vertical, questionnaire);
    contents.horizontal = PreviewLoop(indexes.horizontal, questionnaire);

    // Made-up entry numbers that differ from cell to cell, counted row by row from the question's
    // code. For code 100 and a grid of 2 by 2, the first row gets 100 and 101, the second 102 and
    // 103. Counting unsigned keeps the increment defined at the upper end.
    auto entry = static_cast<uint32_t>(block.GetCodeQuestion());
    for (const int32_t row : contents.vertical.codes) {
        for (const int32_t column : contents.horizontal.codes)
            contents.entries[{column, row}] = static_cast<int>(entry++);
    }
    return contents;
}

// Needs a changeable interview because Before routings run during the search. An unknown question
// gives empty contents and leaves the interview alone.
Contents CResponseBlockPane::FindPanesForEntry(const CElement& block, CMasqueSaisie& interview,
                                               const CEcranVirtual* screen)
{
    const CQuestion* question = nullptr;
    if (!interview.GetQuestionnaire()->FindQuestionById(block.GetCodeQuestion(), question))
        return {};
    return LiveContents(block, *question, interview).Find(screen);
}

Loop CResponseBlockPane::PrepareLoopItems(int loopIndex, const CMasqueSaisie& interview, const CElement& block,
                                          const CEcranVirtual* screen)
{
    if (loopIndex == -1)
        return NoLoop();
    Loop loop;
    loop.question = &interview.GetQuestionnaire()->GetQuestion(loopIndex);
    const int first = FindFirstIteration(interview, *loop.question, block.GetPositionSaisie());
    // The loop then has its question but no codes, unlike NoLoop with its single 0, so FindCells
    // has no cell to visit.
    if (first == -1)
        return loop;

    std::set<int> shown;
    if (screen)
        screen->FindEntryPositions(shown, interview);
    // Without a screen a null set is passed rather than an empty one, which keeps "no restriction"
    // apart from "nothing shown".
    interview.GetLoopAllResponseIds(first, loop.codes, nullptr, screen ? &shown : nullptr);
    if (loop.question->EstNumeriqueLibre())
        AddCountedItems(loop, interview, first);
    else
        AddListedItems(loop, interview, first);
    return loop;
}

// Indexes all cells again on each call, so a caller that needs many of them does better to keep a
// map and use ReadEntryMap. The code given for an absent loop is ignored and read as 0, the key
// used by IndexCells.
int CResponseBlockPane::FindResponseForLoopTable(const CMasqueSaisie& interview, const CQuestion& question, int start,
                                                 int32_t horizontalCode, const CQuestion* horizontalLoop,
                                                 int32_t verticalCode, const CQuestion* verticalLoop)
{
    return ReadEntryMap(IndexCells(interview, question, start, horizontalLoop, verticalLoop),
                        horizontalLoop ? horizontalCode : 0, verticalLoop ? verticalCode : 0);
}

bool CResponseBlockPane::IsControlChecked(const CMasqueSaisie* interview, int entry, int32_t responseCode, int& rank)
{
    rank = 0;
    // The order matters: the interview and the entry are tested before the entry is read. A
    // skipped entry counts as unchecked, whatever answer it may still hold, and the rank is then
    // 0.
    if (!interview || entry == -1 || interview->GetReponse(entry).EstTypeReponseSautee() ||
        !interview->GetQuestionParNroReponse(entry))
        return false;
    rank = interview->GetRankInAnswer(entry, responseCode);
    return rank != 0;
}

}  // namespace velto
