/*
 * Checks the grid that a response block builds for a question: the order of its cells, the loops
 * along its sides, the styles, and the link from each cell to an interview entry. A block is made
 * from a short list of settings, prepared, and then compared as a one-line picture of its panes.
 * Without an interview the block is a preview; with one it also needs a starting entry, and it
 * then drops, limits and checks cells by the state of the interview.
 */
#include <gtest/gtest.h>

#include "support/interview_walker.h"
#include "support/printers.h"
#include "support/survey_builder.h"

namespace velto {
namespace {

/// The grid row by row. A control is "o", or "x" when it is checked, with its text when that is visible.
CString Picture(const CElement& block)
{
    // Relies on the panes coming row by row, since column 0 is what starts a new row.
    CString picture;
    for (const auto& pane : block.GetPanes()) {
        // A first pane without any text leaves the picture empty, and the separator of the next
        // pane still has to appear. That is why a grid with an empty corner starts with a bar, as
        // in |y|n.
        if (!picture.IsEmpty() || pane->GetCol() > 0)
            picture += pane->GetCol() == 0 ? u" / " : u"|";
        if (pane->IsControlVisible())
            picture += pane->GetElement()->EstChecked() ? u"x" : u"o";
        if (pane->IsTextVisible())
            picture += pane->GetText();
    }
    return picture;
}

CElement BlockFor(const CQuestion& question, const CString& settings)
{
    CPropertyList list;
    // The tests write settings as name:value pairs, and the property list turns them into the text
    // that the block reads.
    list.SetStringFromCSV(settings);
    CElement block;
    block.SetType(ScreenElementType::ResponseBlock);
    block.SetCodeQuestion(question.GetCodeQuestion());
    block.SetResponseBlockFromString(list.GetString());
    return block;
}

TEST(ResponseBlock, FillsItsGridByRowsOrByColumns)
{
    SurveyBuilder survey;
    const CQuestion& question = survey.Single(u"Q", {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8"});
    // Without a setting there is one column, and 0 columns means as many as needed: all 8 in one
    // row, or 4 when 2 rows are asked for. Unless the rows are filled first, cells run down the
    // columns, so 3 columns give 3 rows and the last place stays empty.
    const std::pair<CString, CString> cases[] = {
        {u"HorzFirst:1", u"o1 / o2 / o3 / o4 / o5 / o6 / o7 / o8"},
        {u"Columns:0,HorzFirst:1", u"o1|o2|o3|o4|o5|o6|o7|o8"},
        {u"Columns:0,Rows:2,HorzFirst:1", u"o1|o2|o3|o4 / o5|o6|o7|o8"},
        {u"Columns:3", u"o1|o4|o7 / o2|o5|o8 / o3|o6|"},
        {u"Rows:3", u"o1|o4|o7 / o2|o5|o8 / o3|o6|"},
    };
    for (const auto& [settings, picture] : cases) {
        CElement block = BlockFor(question, settings);
        block.PrepareBlock(survey.Get(), nullptr, true, nullptr);
        EXPECT_EQ(Picture(block), picture) << settings;
    }

    CElement block = BlockFor(question, u"Columns:3,HorzFirst:1");
    // Three columns of 200 pixels and three rows of 27 make up the 600 by 81.
    EXPECT_EQ(block.PrepareBlock(survey.Get(), nullptr, true, nullptr), CSize(600, 81));
    EXPECT_EQ(Picture(block), u"o1|o2|o3 / o4|o5|o6 / o7|o8|");
    // Eight responses leave the ninth place of the grid without a cell, and a filler pane takes
    // it.
    EXPECT_EQ(block.GetPane(8).GetType(), PaneType::Filler);
    // Pane 4 is the middle one. Panes are laid out in pixels but elements hold twips, so 200 and
    // 27 pixels become 3000 and 405.
    EXPECT_EQ(block.GetPane(4).GetElement()->GetPosition(), CRectDouble(3000, 405, 3000, 405));
    EXPECT_EQ(block.GetPane(4).GetControlDiameter(), 12);
}

TEST(ResponseBlock, SpreadsLoopsAlongItsSides)
{
    SurveyBuilder survey;
    survey.BeginLoop(u"Outer", LoopType::Table, {u"A", u"B"});
    survey.BeginCounterLoop(u"Inner", 2);
    const CQuestion& closed = survey.Single(u"Closed", {u"y", u"n"});
    const CQuestion& number = survey.Numeric(u"Number");
    // Loops are numbered from the question outwards, so 1 is Inner and 2 is Outer. A number beyond
    // the loops there are, such as 3, is ignored. When both sides name the same loop, the vertical
    // one keeps it. A side caption stands only in the first row of its iteration, and the rows
    // below it have an empty pane there.
    const struct {
        const CQuestion& question;
        CString settings, picture;
    } cases[] = {
        {closed, u"HorzLoop:2", u"A|B / oy|oy / on|on"},
        {closed, u"HorzLoop:2,CaptionInHeader:1,TopLeft:\"T\"", u"T|A|B / y|o|o / n|o|o"},
        {closed, u"VertLoop:2,HorzLoop:2,Columns:2,CaptionInHeader:1", u"|y|n / A|o|o / B|o|o"},
        {closed, u"VertLoop:1,HorzLoop:2", u"|A|B / 1|oy|oy / |on|on / 2|oy|oy / |on|on"},
        {closed, u"VertLoop:3,ControlType:1", u"o"},
        {number, u"HorzLoop:1", u"1|2 / o|o"},
        {number, u"VertLoop:2", u"A|o / B|o"},
        {number, u"VertLoop:2,HorzLoop:1", u"|1|2 / A|o|o / B|o|o"},
        {closed, u"VertLoop:2,HorzLoop:2", u"A|oy / |on / B|oy / |on"},
    };
    for (const auto& each : cases) {
        CElement block = BlockFor(each.question, each.settings);
        block.PrepareBlock(survey.Get(), nullptr, true, nullptr);
        EXPECT_EQ(Picture(block), each.picture) << each.settings;
    }
    // The height can be asked of a block that has not been prepared before.
    EXPECT_EQ(BlockFor(number, u"VertLoop:2").GetRealHeight(survey.Get(), nullptr, nullptr), 62);

    // A preview numbers the cells row by row from the question's id.
    CElement block = BlockFor(number, u"VertLoop:2,HorzLoop:1");
    block.PrepareBlock(survey.Get(), nullptr, true, nullptr);
    std::vector<int> entries;
    for (const auto& pane : block.GetPanes()) {
        // Captions and corners have no entry, so only cells are collected.
        if (pane->GetType() == PaneType::Cell)
            entries.push_back(pane->GetElement()->GetPositionSaisie());
    }
    const int id = number.GetCodeQuestion();
    EXPECT_EQ(entries, (std::vector{id, id + 1, id + 2, id + 3}));
}

TEST(ResponseBlock, StoresNoSettingThatHasItsDefault)
{
    using enum PaneStyleKind;
    CElement block;
    // 0 columns is a real setting and is stored, as the default is 1.
    block.SetRBColumns(0);
    block.SetRBStyleSize(Row, 2, 9.5);
    // Colour 0 is black and therefore stored too; only kNoColour means that there is none.
    block.SetRBStyleBackColor(Zone, kAllPanes, 0);
    // The names carry the kind and the index of the style, as in Size1_2 for Row and 2. They come
    // out in alphabetical order, not in the order of setting.
    EXPECT_EQ(block.GetResponseBlockAsString(), u"BackColor0_0 = \"0\" Columns = \"0\" Size1_2 = \"9.5\" ");
    // Going back to the default removes the entry from the text, and the getters then answer with
    // the default.
    block.SetRBColumns(1);
    block.SetRBStyleSize(Row, 2, 0.0);
    block.SetRBStyleBackColor(Zone, kAllPanes, CElement::kNoColour);
    EXPECT_EQ(block.GetResponseBlockAsString(), u"");
    EXPECT_EQ(block.GetRBColumns(), 1);
    EXPECT_EQ(block.GetRBStyleBackColor(Zone, kAllPanes), CElement::kNoColour);
}

TEST(ResponseBlock, TheMoreSpecificStyleWins)
{
    using enum PaneStyleKind;
    SurveyBuilder survey;
    const CQuestion& question = survey.Single(u"Q", {u"a", u"b", u"c", u"d"});
    CElement block = BlockFor(question, u"");
    // From weak to strong, the order is all panes, odd rows, a given row, a response. Rows count
    // from 0, so rows 1 and 3 are the odd ones. Row 3 is odd and last, and the rule for the last
    // line wins with 3; row 2 gets 4 from its response.
    block.SetRBStyleForeColor(Zone, kAllPanes, 1);
    block.SetRBStyleForeColor(Zone, kOddRowCells, 2);
    block.SetRBStyleForeColor(Row, kLastPaneLine, 3);
    block.SetRBStyleForeColor(Response, ResponseId(question, 3), 4);
    block.SetRBStyleBackColor(Row, 1, 5);
    block.SetRBRowHeight(Zone, kOddRowCells, 10);
    block.SetRBColumnWidth(Response, ResponseId(question, 1), 30);

    // The odd rows are 10 high and the others keep 27, which gives 27 + 10 + 27 + 10 = 74. The
    // width set for one response counts for the whole column.
    EXPECT_EQ(block.PrepareBlock(survey.Get(), nullptr, true, nullptr), CSize(30, 74));
    const COLORREF expected[] = {1, 2, 4, 3};
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(block.GetPane(row).GetElement()->GetCouleurAvant(), expected[row]);
        // Only row 1 has a back colour, so it alone is not transparent.
        EXPECT_EQ(block.GetPane(row).GetElement()->IsTransparent(), row != 1);
    }

    CResponseBlockPane pane;
    pane.SetRect({0, 0, 30, 20});
    pane.SetControlDiameter(12);
    pane.SetAlignment(TextAlignment::Right);
    CRect rect;
    pane.GetControlRect(rect);
    // The control is centred vertically, (20 - 12) / 2 = 4, and keeps 2 pixels from the right
    // edge, so it ends at 28.
    EXPECT_EQ(rect, CRect(16, 4, 28, 16));
}

TEST(ResponseBlock, ALiveGridDropsSkippedRowsObeysItsLimitAndChecksTheAnswer)
{
    SurveyBuilder survey;
    CQuestion& loop = survey.BeginLoop(u"Brand", LoopType::Table, {u"A", u"B", u"C", u"D"});
    const CQuestion& question = survey.Multiple(u"Q", {u"y", u"n"});
    survey.End();
    const CQuestionnaire& questionnaire = survey.Prepare();
    InterviewWalker walk(questionnaire);
    walk.Next();
    // The order of the answer matters below: response 2 was given before response 1.
    walk.Store(u"Q:3", u"2;1");
    walk.Entry(u"Q:2").SetTypeReponse(EntryState::Skipped);

    CElement block = BlockFor(question, u"VertLoop:1,Columns:2,MaxVert:\"!!1+1!!\"");
    // With an interview but no starting entry there is nothing to show, and the size is empty.
    EXPECT_EQ(block.PrepareBlock(questionnaire, &walk.Interview(), true, nullptr), CSize());
    block.SetPositionSaisie(walk.Position(u"Q:1"));
    block.PrepareBlock(questionnaire, &walk.Interview(), true, nullptr);
    // B is skipped and does not count towards the limit, which the script in MaxVert sets to 2. C
    // therefore takes the second row and D falls away.
    EXPECT_EQ(Picture(block), u"A|oy|on / C|xy|xn");
    // Pane 4 is y in the row of C. Response 1 stands second in the answer 2;1, so its control
    // holds 2.
    EXPECT_EQ(block.GetPane(4).GetElement()->GetValeur(), u"2");
    std::set<int> entries;
    block.FindEntryPositions(entries, walk.Interview());
    // Only rows that are shown report their entries, so the skipped B and the cut D are absent.
    EXPECT_EQ(entries, (std::set{walk.Position(u"Q:1"), walk.Position(u"Q:3")}));

    // The loop's own limit applies as well, and the smaller of the two decides.
    loop.SetMaxVisibleResponses(u"1");
    block.PrepareBlock(questionnaire, &walk.Interview(), true, nullptr);
    EXPECT_EQ(Picture(block), u"A|oy|on");
}

TEST(ResponseBlock, EachCellOfADoubleLoopHasItsOwnEntry)
{
    SurveyBuilder survey;
    survey.BeginLoop(u"Outer", LoopType::Table, {u"A", u"B"});
    survey.BeginLoop(u"Inner", LoopType::Table, {u"a", u"b"});
    const CQuestion& question = survey.Numeric(u"Q");
    InterviewWalker walk(survey.Prepare());
    walk.Next();

    // Returns the names of the cell entries in grid order, for a block that starts at the named
    // entry.
    const auto cellsOf = [&](const CString& settings, const CString& first) {
        CElement block = BlockFor(question, settings);
        block.SetPositionSaisie(walk.Position(first));
        block.PrepareBlock(survey.Get(), &walk.Interview(), true, nullptr);
        CString names;
        for (const auto& pane : block.GetPanes()) {
            if (pane->GetType() == PaneType::Cell)
                names += walk.Name(pane->GetElement()->GetPositionSaisie()) + u' ';
        }
        return names;
    };
    const auto name = [&](int index) { return walk.Name(index) + u' '; };
    // The entries of Q are 2 and 4 for the first outer iteration, 7 and 9 for the second. With the
    // outer loop across, a row takes one from each, hence 2, 7, 4, 9.
    EXPECT_EQ(cellsOf(u"VertLoop:1,HorzLoop:2", walk.Name(2)), name(2) + name(7) + name(4) + name(9));
    // A loop that is not on a side stays at the iteration of the starting entry, here the second
    // outer one. The last case starts at the second inner iteration, and the one before it is not
    // fetched.
    EXPECT_EQ(cellsOf(u"VertLoop:1", walk.Name(7)), name(7) + name(9));
    EXPECT_EQ(cellsOf(u"VertLoop:1", walk.Name(4)), name(4));
}

TEST(ResponseBlock, FindsItsCellsAgainWhenARoutingOfEveryQuestionMovesThem)
{
    SurveyBuilder survey;
    survey.BeginLoop(u"Outer", LoopType::Table, {u"A", u"B"});
    CQuestion& inner = survey.BeginLoop(u"Inner", LoopType::Table, {u"a", u"b"});
    const CQuestion& question = survey.Numeric(u"Q");
    survey.Numeric(u"Other");
    // Each entry turns the questions of the next inner iteration round.
    CFiltre& routing = survey.Routing(RoutingType::OrderQuestions, kStartAtEveryQuestion, nullptr, &inner);
    routing.SetValueIfTrue(u"{2; 1}");
    routing.SetBefore(true);
    routing.SetAfter(false);
    InterviewWalker walk(survey.Prepare());
    walk.Next();

    CElement block = BlockFor(question, u"VertLoop:2,HorzLoop:1");
    block.SetPositionSaisie(walk->GetReponseActive());
    block.PrepareBlock(survey.Get(), &walk.Interview(), true, nullptr);
    CString names;
    for (const auto& pane : block.GetPanes()) {
        if (pane->GetType() == PaneType::Cell)
            names += walk.Name(pane->GetElement()->GetPositionSaisie()) + u' ';
    }
    EXPECT_EQ(names, u"Q:1:1 Q:1:2 Q:2:1 Q:2:2 ");
}

TEST(ResponseBlock, ATypedResponseCaptionIsEscapedAndNeverRun)
{
    SurveyBuilder survey;
    CQuestion& source = survey.Multiple(u"Source", {u"!!1+1!!", u"hidden"});
    survey.SemiOpen(source, u"Other", u"Text");
    CQuestion& linked = survey.Single(u"Linked", {});
    // The linked question shows the responses chosen in its source, so the one named hidden gets
    // no pane.
    linked.SetTypeLiaison(LinkType::Answered);
    linked.SetCodeQuestionSource(source.GetCodeQuestion());
    InterviewWalker walk(survey.Prepare());
    walk.Answer(u"1;3");
    walk.Answer(u"<b>!!2+2!!");

    CElement block = BlockFor(linked, u"");
    block.SetPositionSaisie(walk.Position(u"Linked"));
    block.PrepareBlock(survey.Get(), &walk.Interview(), true, nullptr);
    // The caption from the survey is run as a script and shows 2. The text typed by the respondent
    // has the same marks but appears escaped, with its formula not worked out.
    EXPECT_EQ(Picture(block), u"o2 / o" + EscapeOutsideText(u"<b>!!2+2!!", TextTarget::Html));
}

}  // namespace
}  // namespace velto
