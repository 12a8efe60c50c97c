/*
 * Checks the HTML that a response block produces as a grid, a list or a single control per cell.
 * Each test configures a block, renders the page and compares exact fragments or, for accessible
 * names, the parsed elements. Where answers are involved, Start() comes before Enter(), and the
 * entered value must reappear in the markup. Options are changed between calls to Html(), so one
 * survey can be rendered in several forms.
 */
#include <set>

#include "page_fixture.h"

namespace velto {
namespace {

using testing::AllOf;

class ResponseBlockMarkup : public PageTest {
protected:
    // Each call creates a screen of its own, so a test that needs several blocks on one page must
    // add them to a shared screen instead.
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
    // The expected shares fit 600 for the caption column against the 200 that the last test shows
    // for a cell with no width set: 600 / 800 is 75%, leaving 25% for the answer.
    block.SetRBColumnWidth(PaneStyleKind::Column, 0, 600);
    block.SetRBStyleErrorControl(PaneStyleKind::Zone, kAllPanes, true);
    block.SetRBStyleBold(PaneStyleKind::Zone, kColumnHeaders, true);
    // This style and class must merge with what the block writes itself, since a repeated
    // attribute would be invalid. Bold comes first in the one style attribute, velto-response
    // follows in the one class attribute, and the ITEMNO mark becomes 3, giving c3.
    block.SetRBStyleTD(PaneStyleKind::Zone, kColumnHeaders, u"style=\"margin:0\" class=\"c??ITEMNO??\"");
    options.SetErrorControlTD(u"class=\"wrong\"");
    Start();
    Enter(u"Like:1", u"1");
    // Question 3 is the Milk row. Error marking covers all panes, yet the class wrong is expected
    // on cell cpt3_3 while the Tea cell, cpt1_3, keeps its plain class.
    Refuse(3, u"No");

    EXPECT_THAT(Html(),
                AllOf(Holds(u"<table ><tr  class=\"velto-grid-header\"><td width=\"75%\""),
                      Holds(u"<td width=\"25%\" style=\"FONT-WEIGHT: bold;margin:0\"  class=\"c3 velto-response\" "
                            u"id=\"col1_3\">Yes</td>\r\n</tr>"
                            u"<tr  class=\"velto-grid-row velto-question-1\" role=\"radiogroup\" "
                            u"aria-labelledby=\"qLbl1\">"
                            u"<td  class=\"velto-question-label\" id=\"qLbl1\">Tea</td>\r\n"
                            u"<td  class=\"velto-response\" id=\"cpt1_3\">"
                            u"<input type=\"radio\" name=\"U1\" value=\"3\"  checked=\"checked\" "
                            u"aria-labelledby=\"qLbl1 col1_3\" /></td>\r\n</tr>"),
                      Holds(u"<td  class=\"wrong velto-response\" id=\"cpt3_3\">"), Holds(u"new Question(3,")));

    // A fixed layout needs explicit heights: the heading and two rows at 27px each make the 81px
    // of the container.
    options.SetPageLayout(Options::PageLayout::Fixed);
    EXPECT_THAT(Html(), AllOf(Holds(u"<tr style=\"height:27px\" "), Holds(u"HEIGHT: 81px;\"><table ")));
    options.SetResponseSkin(u"round");
    EXPECT_THAT(Html(), Holds(u"name=\"U1\" value=\"3\"  checked=\"checked\" aria-labelledby=\"qLbl1 col1_3\" "
                              u"class=\"velto-skin\" />"));
    // The skin is still set here, but in this HTML type it shows as the isCustomCtrl and
    // ModalityID attributes instead of the velto-skin class.
    options.SetHtmlType(Options::HtmlType::Html);
    EXPECT_THAT(Html(), Holds(u"name=\"U1\" value=\"3\"  checked=\"checked\" isCustomCtrl=\"1\" ModalityID=\"3\" />"));
    options.SetResponseSkin({});
    options.SetHtmlType(Options::HtmlType::XhtmlTransitional);
    UseTemplate();
    EXPECT_THAT(Html(), Holds(u"value=\"3\"  id=\"velto-input3_3\" aria-labelledby=\"qLbl3 col1_3\" />"
                              u"<label for=\"velto-input3_3\" class=\"velto-radio\"></label></td>"));
}

// A reader that meets a grid's input hears its row's statement and its column's answer, with the caption in each
// cell or in a heading, on a classic page or in a frame, with a skin or without one.
TEST_F(ResponseBlockMarkup, NamesEachInputOfAGridByItsRowAndItsColumn)
{
    survey.BeginLoop(u"Rows", LoopType::Table, {u"Tea", u"Milk"});
    CElement& block = Block(survey.Single(u"Like", {u"Yes", u"No"}));
    survey.End();
    block.SetRBVerticalLoop(1);
    block.SetRBColumns(2);
    // Two rows by two answers give four pairs, and the same four must come out of all eight
    // combinations of page, heading and skin.
    const std::set<std::pair<CString, CString>> expected = {
        {u"Tea", u"Yes"}, {u"Tea", u"No"}, {u"Milk", u"Yes"}, {u"Milk", u"No"}};
    // The false pass has to run first, because UseTemplate() is not undone inside the loop.
    for (const bool inTemplate : {false, true}) {
        if (inTemplate)
            UseTemplate();
        for (const bool inHeader : {false, true}) {
            for (const CString skin : {u"", u"round"}) {
                SCOPED_TRACE(testing::Message() << inTemplate << inHeader << skin);
                block.SetRBShowResponseCaptionInHeader(inHeader);
                options.SetResponseSkin(skin);
                // Dropping the walk keeps the next Html() call from continuing one begun under the
                // previous combination's settings.
                walk.reset();
                const ParsedPage page(Html());
                std::map<CString, CString> textOf;
                for (const ParsedPage::Element& element : page.Elements()) {
                    // Captions are trimmed so that layout spaces don't affect the comparison. If
                    // an id occurs twice, emplace keeps the text of its first element.
                    if (element.Has(u"id"))
                        textOf.emplace(element[u"id"], CString(element.text).Trim());
                }
                std::set<std::pair<CString, CString>> names;
                std::set<CString> groups;
                for (const ParsedPage::Element& radio : page.All(u"input")) {
                    if (radio[u"type"] != u"radio")
                        continue;
                    CStringArray ids;
                    const CString named = radio[u"aria-labelledby"];
                    // Tokenize moves start past each id and makes it negative when none is left,
                    // which ends the loop. The empty token returned at that point is skipped, so
                    // "qLbl1 col1_3" gives two ids.
                    for (int start = 0; start >= 0;) {
                        if (CString id = named.Tokenize(u" ", start); !id.IsEmpty())
                            ids.push_back(id);
                    }
                    // The assertion stops the test before ids[0] and ids[1] could be read out of
                    // range.
                    ASSERT_EQ(ids.size(), 2U) << radio[u"name"];
                    // Order matters: the row's id comes first, then the answer's. An id that
                    // matches no element yields an empty text, so a dangling reference makes the
                    // comparison with expected fail.
                    names.emplace(textOf[ids[0]], textOf[ids[1]]);
                }
                for (const ParsedPage::Element& row : page.All(u"tr")) {
                    if (row[u"role"] == u"radiogroup")
                        groups.insert(textOf[row[u"aria-labelledby"]]);
                }
                EXPECT_EQ(names, expected);
                EXPECT_EQ(groups, (std::set<CString>{u"Tea", u"Milk"}));
            }
        }
    }
}

TEST_F(ResponseBlockMarkup, OneColumnMayBeAList)
{
    CQuestion& order = survey.Multiple(u"Order", {});
    order.SetClasse(true);
    // The question starts with no responses, so None becomes number 1, the value entered below.
    survey.Response(order, u"None").SetExclusive(true);
    CElement& block = Block(order);
    block.SetRBHtmlType(CElement::Markup::List);
    // A list has no table cells, so the colour is expected on the li element, with RGB(255, 0, 0)
    // written as #ff0000.
    block.SetRBStyleBackColor(PaneStyleKind::Zone, kAllPanes, RGB(255, 0, 0));
    Start();
    Enter(u"Order", u"1");

    EXPECT_THAT(Html(),
                Holds(u"<div ><ul><li style=\"list-style: none;background-color:#ff0000; \">"
                      u"<input type=\"hidden\"  name=\"M0 1\" value=\"1\"  /><input type=\"checkbox\" "
                      u"name=\"chkM0 1\"  checked=\"checked\" aria-labelledby=\"cpt0_1\" class=\"velto-exclusive\" />"
                      u"<span id=\"cpt0_1\">None</span></li>\r\n</ul></div>"));
}

TEST_F(ResponseBlockMarkup, ACellMayHoldOneControl)
{
    survey.BeginLoop(u"Rows", LoopType::Table, {u"Tea", u"Milk"});
    CElement& block = Block(survey.Numeric(u"Cups"));
    survey.End();
    block.SetRBVerticalLoop(1);
    block.SetRBStyleInputType(PaneStyleKind::Zone, kAllPanes, u"number");
    // The attribute is aimed at the last row, Milk, where the RESPONSENO mark becomes 3 and the
    // input gets the id n3.
    block.SetRBStyleInControl(PaneStyleKind::Row, kLastPaneLine, u"id=\"n??RESPONSENO??\"");
    Start();
    Enter(u"Cups:2", u"4");

    EXPECT_THAT(Html(), Holds(u"Milk</td>\r\n<td ><input type=\"number\" name=\"C3\" size=\"40\" value=\"4\" "
                              u"id=\"n3\" />\r\n</td>"));
}

TEST_F(ResponseBlockMarkup, EachKindOfControlFillsItsCellWithTheAnswer)
{
    // The three blocks share this screen, so one rendering covers them all. Creation order shows
    // in the control names S0, D1 and B2 and in the question numbers 0, 1 and 2.
    CEcran& screen = survey.Screen({});
    SurveyBuilder::Element(screen, Type::ResponseBlock, &survey.Open(u"Why"));
    SurveyBuilder::Element(screen, Type::ResponseBlock, &survey.Date(u"Day")).SetRBHtmlType(CElement::Markup::List);
    SurveyBuilder::Element(screen, Type::ResponseBlock, &survey.Single(u"Pick", {u"A", u"B"}))
        .SetRBControlType(CElement::ControlType::DropDown);
    Start();
    // These characters would break the value attribute or the markup if written raw, so the angle
    // brackets, the quote and the question mark must all come back as entities.
    Enter(u"Why", u"<b>\"?");
    Enter(u"Day", u"03/04/2020");
    // The list opens with an entry of value 0, so the selected mark must be on the option whose
    // value is 2, not on the first one.
    Enter(u"Pick", u"2");

    EXPECT_THAT(
        Html(),
        AllOf(Holds(u"<td width=\"200\" ><input type=\"text\" name=\"S0\" size=\"40\" "
                    u"value=\"&lt;b&gt;&#34;&#63;\" />\r\n</td>"),
              Holds(u"<ul><li style=\"list-style: none;\"><input type=\"text\" name=\"D1\" size=\"40\" "
                    u"value=\"03/04/2020\" />\r\n</li>"),
              Holds(u"<td width=\"200\" ><select name=\"B2\" >\r\n<option value=\"0\">Specify"),
              Holds(u"<option selected=\"selected\" value=\"2\">                                       B</option>"),
              Holds(u"(0,'Why','Why',eQuestionType.open,false,false)"),
              Holds(u"(1,'Day','Day',eQuestionType.date,false,false)"),
              Holds(u"(2,'Pick','Pick',eQuestionType.single,false,false)")));
}

}  // namespace
}  // namespace velto
