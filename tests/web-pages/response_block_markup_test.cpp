#include "page_fixture.h"

namespace velto {
namespace {

using testing::AllOf;

class ResponseBlockMarkup : public PageTest {
protected:
    CElement& Block(const CQuestion& question)
    {
        return SurveyBuilder::Element(survey.Screen({}), Type::ResponseBlock, &question);
    }
};

TEST_F(ResponseBlockMarkup, AGridHasHeadersAndMarksTheRowInError)
{
    survey.BeginLoop(u"Rows", LoopType::Table, {u"Tea", u"Milk"});
    CElement& block = Block(survey.Single(u"Like", {u"Yes"}));
    survey.End();
    block.SetRBVerticalLoop(1);
    block.SetRBShowResponseCaptionInHeader(true);
    block.SetRBWidthInPercent(true);
    block.SetRBColumnWidth(PaneStyleKind::Column, 0, 600);
    block.SetRBStyleErrorControl(PaneStyleKind::Zone, kAllPanes, true);
    block.SetRBStyleBold(PaneStyleKind::Zone, kColumnHeaders, true);
    block.SetRBStyleTD(PaneStyleKind::Zone, kColumnHeaders, u"style=\"margin:0\" class=\"c??ITEMNO??\"");
    options.SetErrorControlTD(u"class=\"wrong\"");
    Start();
    Enter(u"Like:1", u"1");
    Refuse(3, u"No");

    EXPECT_THAT(Html(),
                AllOf(Holds(u"<table ><tr  class=\"velto-grid-header\"><td width=\"75%\""),
                      Holds(u"<td width=\"25%\" style=\"FONT-WEIGHT: bold;margin:0\"  class=\"c3 velto-response\" "
                            u"id=\"col1_3\">Yes</td>\r\n</tr>"
                            u"<tr  class=\"velto-grid-row velto-question-1\">"
                            u"<td  class=\"velto-question-label\" id=\"qLbl1\">Tea</td>\r\n"
                            u"<td  class=\"velto-response\" id=\"cpt1_3\">"
                            u"<input type=\"radio\" name=\"U1\" value=\"3\"  checked=\"checked\" /></td>\r\n</tr>"),
                      Holds(u"<td  class=\"wrong velto-response\" id=\"cpt3_3\">"), Holds(u"new Question(3,")));

    options.SetPageLayout(Options::PageLayout::Fixed);
    EXPECT_THAT(Html(), AllOf(Holds(u"<tr style=\"height:27px\" "), Holds(u"HEIGHT: 81px;\"><table ")));
    UseTemplate();
    EXPECT_THAT(Html(), Holds(u"value=\"3\"  id=\"velto-input3_3\" />"
                              u"<label for=\"velto-input3_3\" class=\"velto-radio\"></label></td>"));
}

TEST_F(ResponseBlockMarkup, OneColumnMayBeAList)
{
    CQuestion& order = survey.Multiple(u"Order", {});
    order.SetClasse(true);
    survey.Response(order, u"None").SetExclusive(true);
    CElement& block = Block(order);
    block.SetRBHtmlType(CElement::Markup::List);
    block.SetRBStyleBackColor(PaneStyleKind::Zone, kAllPanes, RGB(255, 0, 0));
    Start();
    Enter(u"Order", u"1");

    EXPECT_THAT(Html(), Holds(u"<div ><ul><li style=\"list-style: none;background-color:#ff0000; \">"
                              u"<input type=\"hidden\"  name=\"M0 1\" value=\"1\"  /><input type=\"checkbox\" "
                              u"name=\"chkM0 1\"  checked=\"checked\" class=\"velto-exclusive\" />"
                              u"<span id=\"cpt0_1\">None</span></li>\r\n</ul></div>"));
}

TEST_F(ResponseBlockMarkup, ACellMayHoldOneControl)
{
    survey.BeginLoop(u"Rows", LoopType::Table, {u"Tea", u"Milk"});
    CElement& block = Block(survey.Numeric(u"Cups"));
    survey.End();
    block.SetRBVerticalLoop(1);
    block.SetRBStyleInputType(PaneStyleKind::Zone, kAllPanes, u"number");
    block.SetRBStyleInControl(PaneStyleKind::Row, kLastPaneLine, u"id=\"n??RESPONSENO??\"");
    Start();
    Enter(u"Cups:2", u"4");

    EXPECT_THAT(Html(), Holds(u"Milk</td>\r\n<td ><input type=\"number\" name=\"C3\" size=\"40\" value=\"4\" "
                              u"id=\"n3\" />\r\n</td>"));
}

}  // namespace
}  // namespace velto
