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
    options.SetResponseSkin(u"round");
    EXPECT_THAT(Html(), Holds(u"name=\"U1\" value=\"3\"  checked=\"checked\" class=\"velto-skin\" />"));
    options.SetHtmlType(Options::HtmlType::Html);
    EXPECT_THAT(Html(), Holds(u"name=\"U1\" value=\"3\"  checked=\"checked\"isCustomCtrl=\"1\" ModalityID=\"3\" />"));
    options.SetResponseSkin({});
    options.SetHtmlType(Options::HtmlType::XhtmlTransitional);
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

TEST_F(ResponseBlockMarkup, EachKindOfControlFillsItsCellWithTheAnswer)
{
    CEcran& screen = survey.Screen({});
    SurveyBuilder::Element(screen, Type::ResponseBlock, &survey.Open(u"Why"));
    SurveyBuilder::Element(screen, Type::ResponseBlock, &survey.Date(u"Day")).SetRBHtmlType(CElement::Markup::List);
    SurveyBuilder::Element(screen, Type::ResponseBlock, &survey.Single(u"Pick", {u"A", u"B"}))
        .SetRBControlType(CElement::ControlType::DropDown);
    Start();
    Enter(u"Why", u"<b>\"?");
    Enter(u"Day", u"03/04/2020");
    Enter(u"Pick", u"2");

    EXPECT_THAT(
        Html(),
        AllOf(Holds(u"<td width=\"200\" ><input type=\"text\" name=\"S0\" size=\"40\" "
                    u"value=\"&lt;b&gt;&#34;&#63;\" />\r\n</td>"),
              Holds(u"<ul><li style=\"list-style: none;\"><input type=\"text\" name=\"D1\" "
                    u"value=\"03/04/2020\" /><input name=\"btnD1\" type=\"button\" value=\"...\" />\r\n</li>"),
              Holds(u"<td width=\"200\" ><select name=\"B2\" >\r\n<option value=\"0\">Specify"),
              Holds(u"<option selected=\"selected\" value=\"2\">                                       B</option>"),
              Holds(u"(0,'Why','Why',eQuestionType.open,false,false)"),
              Holds(u"(1,'Day','Day',eQuestionType.date,false,false)"),
              Holds(u"(2,'Pick','Pick',eQuestionType.single,false,false)")));
}

}  // namespace
}  // namespace velto
