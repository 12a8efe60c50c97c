#include "page_fixture.h"

namespace velto {
namespace {

using testing::AllOf;
using testing::Not;

class ElementMarkup : public PageTest {
protected:
    CElement& Add(Type type, const CQuestion& question, int32_t responseCode = 0)
    {
        return SurveyBuilder::Element(screen, type, &question, responseCode);
    }
    CMediaResource& Show(CElement& element, ResourceType type, const CString& path)
    {
        const auto resource = std::make_shared<CMediaResource>();
        resource->SetType(type);
        resource->SetName(u"A&B");
        resource->SetPath(path);
        resource->SetStoredOutside(true);
        element.SetResource(survey.Get().AddResource(resource));
        return *resource;
    }

    CEcran& screen = survey.Screen({});
};

TEST_F(ElementMarkup, ShowsTheAnswersOfEveryKindOfInputInEveryLayout)
{
    const CStringArray three = {u"A", u"B", u"C"};
    const auto addEach = [&](Type type, const CQuestion& question) {
        for (int position = 1; position <= 3; ++position)
            Add(type, question, ResponseId(question, position));
    };
    addEach(Type::OptionButton, survey.Single(u"Single", three));
    addEach(Type::CheckBox, survey.Multiple(u"Multiple", three));
    Add(Type::ListBox, survey.Multiple(u"List", three));
    Add(Type::ComboBox, survey.Single(u"DropDown", three));
    CQuestion& ranking = survey.Multiple(u"Ranking", three);
    ranking.SetClasse(true);
    addEach(Type::Ranking, ranking);
    Add(Type::Numeric, survey.Numeric(u"Number"));
    Add(Type::Gauge, survey.Numeric(u"Gauge"));
    Add(Type::Open, survey.Open(u"Text"));
    Add(Type::Date, survey.Date(u"Day"));
    survey.BeginLoop(u"Rows", LoopType::Table, three);
    Add(Type::ResponseBlock, survey.Single(u"Grid", three)).SetRBVerticalLoop(1);
    survey.End();

    Start();
    const std::pair<CString, CString> answers[] = {{u"Single", u"2"},   {u"Multiple", u"1;3"}, {u"List", u"2;3"},
                                                   {u"DropDown", u"3"}, {u"Ranking", u"3;1"},  {u"Number", u"42"},
                                                   {u"Gauge", u"7"},    {u"Text", u"Hi"},      {u"Day", u"03/04/2020"},
                                                   {u"Grid:1", u"3"},   {u"Grid:2", u"1"},     {u"Grid:3", u"2"}};
    for (const auto& [name, answer] : answers)
        Enter(name, answer);
    const ParsedPage::Fields shown = {{u"U0", u"2"},          {u"M1 4", u"on"}, {u"M1 6", u"on"}, {u"L2", u"8"},
                                      {u"L2", u"9"},          {u"B3", u"12"},   {u"R4 13", u"2"}, {u"R4 14", u""},
                                      {u"R4 15", u"1"},       {u"C5", u"42"},   {u"C6", u"7"},    {u"S7", u"Hi"},
                                      {u"D8", u"03/04/2020"}, {u"U10", u"21"},  {u"U12", u"19"},  {u"U14", u"20"}};

    for (const bool inTemplate : {false, true}) {
        if (inTemplate)
            UseTemplate();
        for (const auto layout : {Options::PageLayout::Table, Options::PageLayout::Fixed, Options::PageLayout::Flow}) {
            options.SetPageLayout(layout);
            const CString html = Html();
            EXPECT_EQ(ParsedPage(html).FormFields(), shown);
            EXPECT_THAT(html, Not(Holds(u"??")));
        }
    }
}

// The page script finds a cell by the classes that the page gives it, so the author's class in any form must join them.
TEST_F(ElementMarkup, AnAuthorsClassInAnyFormJoinsThePagesOwn)
{
    CQuestion& cups = survey.Numeric(u"Cups");
    Add(Type::Caption, cups).SetHTMLCell(u"class='intro'");
    Add(Type::Numeric, cups).SetHTMLCell(u"class=note");
    CElement& live = SurveyBuilder::Element(screen, Type::Caption);
    live.SetLibelle(u"About ??Cups??");
    live.SetCaptionUpdate(true);
    live.SetHTMLCell(u"CLASS = 'live-note' id=\"n\"");
    survey.BeginLoop(u"Rows", LoopType::Table, {u"Tea", u"Milk"});
    CElement& block = Add(Type::ResponseBlock, survey.Single(u"Like", {u"Yes", u"No"}));
    survey.End();
    block.SetRBVerticalLoop(1);
    block.SetRBStyleTD(PaneStyleKind::Zone, kAllPanes, u"class='c'");
    Start();

    std::vector<CString> classes;
    for (const ParsedPage::Element& cell : ParsedPage(Html()).All(u"td"))
        classes.push_back(cell[u"class"]);
    EXPECT_THAT(classes,
                testing::IsSupersetOf<CString>({u"intro velto-caption0 velto-question-label velto-question-0",
                                                u"note velto-control velto-question-0", u"live-note velto-live0_1",
                                                u"c velto-question-label", u"c velto-response"}));
}

// The browser drops the line break right after the start tag of a text area: without one of the page's own there, an
// answer that begins with a line break would lose one each time that it is shown.
TEST_F(ElementMarkup, ATextAreaKeepsTheLineBreaksThatItsAnswerBeginsWith)
{
    Add(Type::Open, survey.Open(u"Text")).SetEditHeight(3);
    Start();
    for (const CString answer : {u"\r\nsecond", u"\n\nthird", u"plain"}) {
        Enter(u"Text", answer);
        EXPECT_THAT(Html(), Holds(u"cols=\"40\">\r\n" + answer + u"</textarea>"));
    }
}

TEST_F(ElementMarkup, ResponsesFollowTheHtmlTypeTheSkinAndTheFrame)
{
    CQuestion& order = survey.Multiple(u"Order", {u"A"});
    order.SetClasse(true);
    survey.Response(order, u"None").SetExclusive(true);
    Add(Type::CheckBox, order, 1).SetHTMLControl(u"class=\"own\" tabindex=\"1\"");
    Add(Type::OptionButton, order, 2);
    Start();
    Enter(u"Order", u"1");

    EXPECT_THAT(Html(), AllOf(Holds(u"<td  class=\"velto-response velto-question-0\" width=\"640\"> "
                                    u"<input type=\"hidden\" name=\"M0 1\" value=\"1\" /><input type=\"checkbox\" "
                                    u"name=\"chkM0 1\" checked=\"checked\" tabindex=\"1\" aria-labelledby=\"cpt0_1\" "
                                    u"class=\"own\" />"
                                    u"<span id=\"cpt0_1\">A</span></td>"),
                              Holds(u"name=\"chkM0 2\" aria-labelledby=\"cpt0_2\" class=\"velto-exclusive\" />")));

    options.SetHtmlType(Options::HtmlType::Html);
    options.SetResponseSkin(u"round");
    EXPECT_THAT(Html(), Holds(u"<table><tr valign=\"middle\"><td><input type=\"hidden\" name=\"M0 2\" value=\"\" "
                              u"ModalityID=\"2\" /><input type=\"checkbox\" name=\"chkM0 2\" isExclu=\"1\"  "
                              u"isCustomCtrl=\"1\" /></td><td><span id=\"cpt0 2\">None</span></td></tr></table>"));

    options.SetResponseSkin({});
    options.SetGenerateVeltoScript(false);
    UseTemplate();
    EXPECT_THAT(
        Html(),
        Holds(u"> <input type=\"checkbox\" name=\"M0 2\" isExclu=\"1\"  id=\"velto-input0_2\" />"
              u"<label for=\"velto-input0_2\" class=\"velto-checkbox\"></label>"
              u"<label id=\"velto-label0_2\" for=\"velto-input0_2\" class=\"velto-response-label\">None</label></td>"));
}

TEST_F(ElementMarkup, WritesEachOtherKind)
{
    CQuestion& question = survey.Date(u"Q");
    question.SetBorneMax(COleDateTime(2020, 4, 3, 0, 0, 0).m_dt);
    question.SetHierarchicalSeparator(u'/');
    CElement& element = Add(Type::None, question, -1);
    element.SetDynamicCaption(false);
    element.SetLibelle(u"\"l&#39;\"");
    element.SetEditWidth(12);
    element.SetEditHeight(3);
    element.SetMMInControl(u"CAPType = \"2\" CAPUrl = \"host\" CAPUser = \"o'k\" CAPPwd = \"p\" CAPPort = \"21\" ");

    const struct {
        Type type;
        CString html;
        bool onlyInLocal = false;
    } cases[] = {
        {Type::Caption,
         u"class=\"velto-caption0 velto-question-label velto-question-0\" width=\"640\"> \"l&#39;\"\r\n"},
        {Type::Open, u"<textarea name=\"S0\" rows=\"3\" cols=\"12\">\r\n</textarea>\r\n"},
        {Type::SemiOpen, u"<input type=\"text\" name=\"O0\" size=\"12\" value=\"\" />\r\n"},
        {Type::Date, u"name=\"D0\" size=\"12\" value=\"\" />\r\n"},
        {Type::Date, u"eQuestionType.date,false,false,null,'03/04/2020')"},
        {Type::Time, u"<input type=\"text\" name=\"T0\" size=\"12\" value=\"\" />\r\n"},
        {Type::Time, u"eQuestionType.date,false,false,null,'03/04/2020')"},
        {Type::Gauge, u"<p>\r\n<input type=\"hidden\" name=\"C0\" value=\""},
        {Type::Gauge, u"</form>\r\n\"l&#39;\"\r\n\r\n\t</body>"},
        {Type::ExclusiveCheckBox,
         u"<input type=\"checkbox\" name=\"M0 -1\" aria-labelledby=\"cpt0_-1\" class=\"velto-exclusive\" />"},
        {Type::ResponseFilter, u"<input type=\"text\" size=\"12\" id=\"filter0\" />\r\n"},
        {Type::HierarchicalFilter, u"<select name=\"H0\" id=\"filter0\" level=\"3\" separator=\"/\" >\r\n"
                                   u"<option value=\"0\">Specify----&gt;</option>\r\n\r\n</select></td>"},
        {Type::Recording, u"<a href=\"#\" class=\"velto_recording\" data-pos=\"0\"></a>\r\n", true},
        {Type::Broadcast,
         u"<div name=\"Recording0\" onClick=\"window.navigate('admsg_Action=StartStopBroadcast&"
         u"Filename=\\u0022l\\u0027\\u0022');\" >\"l&#39;\"</div>\r\n",
         true},
        {Type::SelectVideo, u"SelectFile&Mode=1&Position=0&Type=2&url=host&user=o\\'k&pwd=p&port=21');", true},
    };
    for (const auto& row : cases) {
        element.SetType(row.type);
        options.SetUsedInLocal(false);
        EXPECT_EQ(Html().Contains(row.html), !row.onlyInLocal) << row.html;
        options.SetUsedInLocal(true);
        EXPECT_THAT(Html(), Holds(row.html));
    }
}

TEST_F(ElementMarkup, ShowsMediaBehindTheCaption)
{
    CElement& caption = Add(Type::Caption, survey.Open(u"It's"));
    const struct {
        ResourceType type;
        CString path, html;
    } cases[] = {
        {ResourceType::Image, u"a.png", u"It's<img src=\"a.png\" alt=\"A&amp;B\" HEIGHT=\"0\" />\r\n"},
        {ResourceType::Sound, u"a.WAV",
         u"<object data=\"a.WAV\" HEIGHT=\"0\"><param name=\"src\" value=\"a.WAV\" /><param name=\"type\" "
         u"value=\"audio/x-wav\" /><param name=\"autostart\" value=\"false\" /><a href=\"a.WAV\">A&B</a></object>"},
        {ResourceType::Video, u"a.mp4", u"<object data=\"a.mp4\" HEIGHT=\"0\" width=\"200\">"},
        {ResourceType::WebFile, u"a.css", u"> It's\r\n</td>"},
        {ResourceType::Flash, u"l'a.swf", u"<div id=\"flashObj1\" HEIGHT=\"0\" ></div>"},
        {ResourceType::Flash, u"l'a.swf",
         u"var strShortcut='It\\'s';\r\n\t\t  \r\n\t\t  VeltoFlashUtil.createFlash('flashObj1' , strShortcut, "
         u"'l\\'a.swf', nWidth, nHeight,additionalFlashVars,"},
    };
    for (const auto& row : cases) {
        Show(caption, row.type, row.path).SetInControl(u"HEIGHT=\"??RESPONSENO??\"");
        EXPECT_THAT(Html(), Holds(row.html));
    }
    options.SetGenerateVeltoScript(false);
    EXPECT_THAT(Html(), Holds(u"<param name=\"movie\" value=\"l'a.swf\" /><a href=\"#\">A&B</a></object>"));
    caption.SetResource(99);
    EXPECT_THAT(Html(), Holds(u"> It's\r\n</td>"));
}

TEST_F(ElementMarkup, AQuestionControlReplacesTheInputUnlessItFails)
{
    CElement& input = Add(Type::Numeric, survey.Numeric(u"Age"));
    CElement& option = Add(Type::OptionButton, survey.Single(u"Sex", {u"M"}), 1);
    CElement& none = Add(Type::ExclusiveCheckBox, survey.Multiple(u"Pets", {u"Cat"}), -1);
    PackageBuilder::Control("Slider")
        .Output("main")
        .Html("[{%= CurrentQuestion.InputName() %}]")
        .Content("dynamic", "javascript", "foot", "foot.js", "slide()")
        .AddTo(survey.Get());
    PackageBuilder::Control("Broken").Output("first", "1 +* (").Html("no").Output("last").AddTo(survey.Get());

    // The handler of an input is given before its media are drawn, that of a response option after them.
    for (CElement* element : {&input, &option, &none})
        element->SetResource(0);
    EXPECT_THAT(Html(), AllOf(Holds(u"> [C0]\r\n</td>"), Holds(u">slide()</script>"), Holds(u"new Question(0,"),
                              Not(Holds(u"name=\"C0\"")), Not(Holds(u"new Question(1,")), Holds(u"new Question(2,")));
    input.SetResource(1);
    option.SetResource(1);
    EXPECT_THAT(Html(), AllOf(Holds(u"> <input type=\"text\" name=\"C0\" size=\"40\" value=\"\" />\r\n</td>"),
                              Holds(u"name=\"U1\" value=\"1\""), Holds(u"new Question(1,")));
}

// Live routing sends the new text of each live caption under the number that the page gave it.
TEST_F(ElementMarkup, NumbersTheLiveCaptionsAsLiveRoutingUpdatesThem)
{
    Add(Type::Open, survey.Open(u"Name"));
    const auto addLive = [&](const CString& caption, double left, double top) -> CElement& {
        CElement& element = SurveyBuilder::Element(screen, Type::Caption);
        element.SetLibelle(caption);
        element.SetCaptionUpdate(true);
        element.SetPosition({left, top, 2000, 300});
        return element;
    };
    // On one line, the right one a little higher; above them one that a question control takes the place of.
    addLive(u"left", 0, 2000);
    addLive(u"right ??Name??", 3000, 1950);
    addLive(u"replaced", 0, 1000).SetResource(0);
    PackageBuilder::Control("Slider").Output("main").Html("[slider]").AddTo(survey.Get());
    Start();
    Enter(u"Name", u"Al");

    const CString html = Html();
    std::vector<std::pair<CString, CString>> classesAndTexts;
    for (const ParsedPage::Element& cell : ParsedPage(html).All(u"td")) {
        if (cell[u"class"].StartsWith(u"velto-live"))
            classesAndTexts.emplace_back(cell[u"class"], CString(cell.text).Trim());
    }
    EXPECT_EQ(classesAndTexts,
              (std::vector<std::pair<CString, CString>>{{u"velto-live0_2", u"left"}, {u"velto-live0_3", u"right Al"}}));
    EXPECT_THAT(html, Holds(u"[slider]"));
    std::unique_ptr<CEcran> shown;
    ASSERT_TRUE(walk->Interview().AvancerEcran(shown, nullptr, nullptr, true));
    CStringArray statements;
    walk->Interview().RunLiveLabels(*shown, statements, walk->Interview().GetReponseActive());
    EXPECT_EQ(statements, (CStringArray{u"QuestionHandler.UpdateLiveCaption(\"velto-live0_1\",\"replaced\");",
                                        u"QuestionHandler.UpdateLiveCaption(\"velto-live0_2\",\"left\");",
                                        u"QuestionHandler.UpdateLiveCaption(\"velto-live0_3\",\"right Al\");"}));
}

TEST_F(ElementMarkup, AFlashControlGetsItsPropertiesAndHidesTheInput)
{
    survey.BeginLoop(u"Rows", LoopType::Table, {u"Tea", u"Milk"});
    CElement& input = Add(Type::Numeric, survey.Numeric(u"Cups"));
    survey.End();
    Add(Type::Open, survey.Open(u"Note"));
    screen.SetSubFormType(SubFormType::Vertical);
    PackageBuilder::Control("Dial")
        .File("Config.xml", R"(<control version="1"><info><name>Dial</name></info><properties>
            <property id="veltowidth" type="string"><value>!!2*40!!</value></property>
            <property id="VeltoHeight" type="string"><value>-5</value></property>
            <property id="entry" type="string"><value>??RESPONSENO??0</value></property>
            <property id="unit" type="string"><value>cups</value></property>
            <property id="note" type="string"><value>??Note??</value></property></properties></control>)")
        .AddTo(survey.Get());
    input.SetResource(0);
    input.SetMMInControl(u"<control><property><name>unit</name><value>12\"</value></property></control>");
    // An answer that a value pipes is escaped once, for the script's string.
    Start();
    Enter(u"Note", u"a\"</script>\\\r\nb");

    EXPECT_THAT(Html(), AllOf(Holds(u"value=\"\" style=\"visibility:hidden\" /><div id=\"flashObj2\"  ></div>"),
                              Holds(u"additionalFlashVars={entry:\"30\",unit:encodeURIComponent(\"12\\\"\"),"
                                    u"note:encodeURIComponent(\"a\\\"\\u003C/script>\\\\  b\")};"),
                              Holds(u"nWidth=80;\r\n\t\t  var nHeight=20;\r\n\t\t  var strShortcut='Cups';"),
                              Holds(u"strShortcut='Cups#index:1';")));
}

TEST(InvisibleAttributes, GoIntoTheStyleAttributeAndPassOverValues)
{
    const std::pair<CString, CString> cases[] = {
        {u" style = \"color:red\"", u" style = \"visibility:hidden;color:red\""},
        {u" class=\"mystyle\"", u" class=\"mystyle\" style=\"visibility:hidden\""},
        {u" value=\"style=\" id=\"a\"", u" value=\"style=\" id=\"a\" style=\"visibility:hidden\""},
        {u" title='style=\"' style=\"\"", u" title='style=\"' style=\"visibility:hidden;\""},
        {u" style=", u" style= style=\"visibility:hidden\""},
        {u" style=color:red id=\"b\"", u" style=visibility:hidden;color:red id=\"b\""},
        {u" data-style=\"a\"", u" data-style=\"a\" style=\"visibility:hidden\""},
        {u" value=\"a style=\" style = 'color:red' id=\"b\"",
         u" value=\"a style=\" style = 'visibility:hidden;color:red' id=\"b\""},
    };
    for (auto [attributes, hidden] : cases) {
        CInternetOptions::AddInvisibleInAttributes(attributes);
        EXPECT_EQ(attributes, hidden);
    }
}

}  // namespace
}  // namespace velto
