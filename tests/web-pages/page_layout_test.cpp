/*
 * Checks how three elements, two captions side by side and a numeric input below them, are turned
 * into HTML by the table, fixed and flow layouts. The fixture sets positions in units of which 15
 * make a pixel, and an assumed page width of 800. The tests change options between renderings of
 * one interview, so a setting stays in force until the test changes it again. The last test covers
 * the texts that a refused answer puts round its input.
 */
#include "page_fixture.h"

namespace velto {
namespace {

using testing::AllOf;
using testing::Not;

/// A line of the captions "a" and "b", above a numeric input.
class PageLayouts : public PageTest {
protected:
    PageLayouts()
    {
        first.SetPosition({150, 300, 1500, 300});
        first.SetLibelle(u"a");
        second.SetPosition({1650, 300, 4500, 300});
        second.SetLibelle(u"b");
        second.SetAlignment(TextAlignment::Right);
        input.SetPosition({0, 900, 3000, 450});
        options.SetAssumedPageWidth(800);
    }

    CQuestion& age = survey.Numeric(u"Age");
    CEcran& screen = survey.Screen({});
    CElement& first = SurveyBuilder::Element(screen, Type::Caption);
    CElement& second = SurveyBuilder::Element(screen, Type::Caption);
    CElement& input = SurveyBuilder::Element(screen, Type::Numeric, &age);
};

TEST_F(PageLayouts, TableSharesColumnsAndWidths)
{
    // The captions reach from 150 to 6150, so their widths of 1500 and 4500 are 25% and 75% of the
    // page: 200 and 600 of 800 pixels. The input, alone in its row, spans both columns.
    options.SetHeaderColumn(true);
    options.SetHeaderColumnText(u"!!1+1!!");
    first.SetHTMLLine(u"id=\"line\"");
    // The author's class comes before the generated ones and the author's style after the
    // generated font, so that in a browser the author's style wins.
    input.SetHTMLCell(u"class=\"own\" style=\"margin:0\" id=\"cell\"");
    input.SetGenerateHTMLFont(true);
    input.SetPolice({u"Arial", 12.5, true, false, false, 0});

    EXPECT_THAT(Html(),
                Holds(u"\t<tr id=\"line\">\r\n\t\t<td > 2</td>\r\n"
                      u"\t\t<td  width=\"200\"> a\r\n</td>\r\n"
                      u"\t\t<td  align=\"right\" width=\"600\"> b\r\n</td>\r\n\t</tr>\r\n"
                      u"\t<tr >\r\n\t\t<td > &nbsp;</td>\r\n"
                      u"\t\t<td id=\"cell\"  class=\"own velto-control velto-question-0\" colspan=\"2\" "
                      u"width=\"800\" style=\"FONT-FAMILY: Arial;FONT-SIZE: 12px;FONT-WEIGHT: bold;"
                      u"COLOR: #000000;margin:0\"> <input type=\"text\" name=\"C0\" size=\"40\" value=\"\" />"));

    options.SetPageUnit(Options::PageUnit::Percent);
    EXPECT_THAT(Html(), Holds(u"width=\"25%\"> a"));
    // Without a page width there is nothing to take shares of, and the widths are left out.
    options.SetAssumedPageWidth(0);
    EXPECT_THAT(Html(), Holds(u"<td  > a"));
}

TEST_F(PageLayouts, FixedPlacesBlocksBelowTheErrorsAndButtonsBelowTheBlocks)
{
    options.SetPageLayout(Options::PageLayout::Fixed);
    // The left edge is 150/15 plus the margin 10, which is 20; the top is 300/15 plus 20, which is
    // 40.
    options.SetLeftMargin(10);
    options.SetTopMargin(20);
    options.SetButtonsOffsetX(7);
    EXPECT_THAT(
        Html(),
        AllOf(Holds(u"<div  style=\"POSITION: absolute; LEFT: 20px; TOP: 40px; WIDTH: 100px; HEIGHT: 20px;\">a"),
              Holds(u"HEIGHT: 20px;TEXT-ALIGN: right;\">b"),
              Holds(u"<span style=\"POSITION: absolute; TOP: 120px; LEFT: 7px\">")));

    Refuse(0, u"No");
    options.SetErrorFixedShift(2);
    // Shares are rounded half up: 20 of 800 is 2.5%, shown as 3%, and 100 of 800 is 12.5%, shown
    // as 13%.
    options.SetPageUnit(Options::PageUnit::Percent);
    EXPECT_THAT(Html(), Holds(u"LEFT: 3%; TOP: 60px; WIDTH: 13%; HEIGHT: 20px;\">a"));
    options.SetAssumedPageWidth(0);
    EXPECT_THAT(Html(), Holds(u"<div  style=\"\">a"));
}

TEST_F(PageLayouts, FlowWrapsEachLineInItsTag)
{
    options.SetPageLayout(Options::PageLayout::Flow);
    first.SetHTMLLine(u"id=\"line\"");
    first.SetHTMLCell(u"style=\"margin:0\"");
    // The captions share a top position and so form one line inside one tag, which takes the first
    // caption's attributes for line and cell.
    const std::pair<Options::FlowTag, CString> cases[] = {
        {Options::FlowTag::None, u"<form>a\r\n\r\nb\r\n\r\n<input"},
        {Options::FlowTag::LineBreak, u"b\r\n\r\n<br/><input"},
        {Options::FlowTag::Paragraph, u"<p id=\"line\" style=\"margin:0\">a\r\n\r\nb\r\n\r\n</p><p "},
        {Options::FlowTag::Span, u"</span><span  class=\"velto-control velto-question-0\"><input"},
        {Options::FlowTag::Div, u"b\r\n\r\n</div><div "},
        {Options::FlowTag::Table, u"b\r\n</td>\r\n\t</tr>\r\n</table>\r\n<table "},
    };
    for (const auto& [tag, html] : cases) {
        options.SetFlowTag(tag);
        EXPECT_THAT(Html(), Holds(html));
    }
}

TEST_F(PageLayouts, ARefusedAnswerTakesTheErrorTexts)
{
    input.SetHTMLLine(u"id=\"line\"");
    input.SetHTMLBefore(u"[own]");
    options.SetErrorControlTR(u"bgcolor=\"red\"");
    options.SetErrorControlTD(u"class=\"wrong\"");
    options.SetErrorControlBefore(u"[entry ??RESPONSENO??]");
    options.SetErrorControlInControl(u"autofocus");
    Refuse(0, u"No");
    EXPECT_THAT(Html(), AllOf(Holds(u"[own]"), Not(Holds(u"wrong"))));

    // An element takes the error texts once this is switched on. The text before the input then
    // replaces the author's own, while the row's attributes are joined.
    input.SetErrorControl(true);
    EXPECT_THAT(Html(),
                AllOf(Holds(u"<tr id=\"line\" bgcolor=\"red\">"), Holds(u"class=\"wrong velto-control "),
                      Holds(u"> [entry 0]<input type=\"text\" name=\"C0\" size=\"40\" value=\"\" autofocus />")));
}

}  // namespace
}  // namespace velto
