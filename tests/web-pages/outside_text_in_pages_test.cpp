#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <random>
#include <span>

#include "foundation/json_parser.h"
#include "page_fixture.h"
#include "platform/numbers.h"
#include "support/memory_host.h"
#include "web-server/isapi_parameter.h"

namespace velto {
namespace {

using testing::AllOf;
using testing::Contains;
using testing::Not;
using testing::Pair;

const CString kAttacks[] = {
    u"\"><img src=x onerror=alert(1)>",
    u"</textarea></script>",
    u"{% Write(\"x\") %}",
    u"!!1+1!!",
    u"??Q1??",
    u"<velto-foot>",
    u"a&amp;b",
    u"a\\",
    u";alert(1)//\\",
    u"a\rb",
    u"');alert(1);//",
    u"<!--<script>",
    u"Good!! Thanks!! \u00E9 100%",
    u"x class= style=",
};

/// The script without its comments and with every string emptied; a string that its line does not close stays.
CString CodeOf(std::u16string_view script)
{
    CString code;
    for (size_t index = 0; index < script.size(); ++index) {
        const char16_t unit = script[index];
        code += unit;
        if (script.substr(index).starts_with(u"//")) {
            index = std::min(script.find(u'\n', index), script.size());
        } else if (unit == u'\'' || unit == u'"') {
            size_t end = index + 1;
            while (end < script.size() && script[end] != unit && script[end] != u'\r' && script[end] != u'\n')
                end += script[end] == u'\\' ? 2 : 1;
            if (end < script.size() && script[end] == unit)
                index = end;
        }
    }
    return code;
}

/// All that a browser would run.
CStringArray CodeIn(const ParsedPage& page)
{
    CStringArray code;
    for (const auto& element : page.Elements()) {
        if (element.tag == u"script" || element.Has(u"onclick"))
            code.push_back(CodeOf(element.tag == u"script" ? element.text : element[u"onclick"]));
    }
    return code;
}

/// A text as a browser reads it from a page, where a CR, alone or before an LF, is one line break.
CString AsRead(CString text)
{
    text.Replace(u"\r\n", u"\n");
    text.Replace(u"\r", u"\n");
    return text;
}

int CountTexts(const ParsedPage& page, const CString& text)
{
    return static_cast<int>(std::ranges::count_if(
        page.Elements(), [&](const auto& element) { return AsRead(Trimmed(element.text)) == AsRead(text); }));
}

/// The values of the inputs that show an answer again: the lines, the text area, the semi-open text, and the inputs of
/// response blocks.
CStringArray AnswerFields(const ParsedPage& page)
{
    CStringArray values;
    for (const auto& [name, value] : page.FormFields()) {
        if (name == u"S1" || name == u"S3" || name == u"O2")
            values.push_back(AsRead(value));
    }
    return values;
}

/// The answer of Q1 is shown again and piped into every kind of text of the second screen.
class OutsideTextInPages : public PageTest {
protected:
    OutsideTextInPages()
    {
        survey.Screen({&survey.Open(u"Q1")});
        CQuestion& line = survey.Open(u"Line");
        line.SetLongCaption(SurveyBuilder::kEnglish, u"<b>??Q1?\?</b>");
        CQuestion& brand = survey.Single(u"Brand", {u"<i>??Q1?\?</i>"});
        brand.SetSemiOuverte(true);
        screen = &survey.Screen({&line});
        lineQuestion = &line;
        CQuestion& area = survey.Open(u"Area");
        CElement& areaInput = SurveyBuilder::Element(*screen, Type::Open, &area);
        areaInput.SetEditHeight(3);
        // Attributes without quotes of the area's line and control, and of every cell below.
        areaInput.SetHTMLLine(u"title=??Q1??");
        areaInput.SetHTMLControl(u" title=??Q1??");
        for (const Type type : {Type::ComboBox, Type::ListBox, Type::SemiOpen, Type::ResponseBlock})
            SurveyBuilder::Element(*screen, type, &brand);
        // Attributes without quotes of the cells and the inputs of the last block.
        CElement& block = *screen->GetAdrElement(screen->GetNbreElement() - 1);
        block.SetRBStyleTD(PaneStyleKind::Zone, kAllPanes, u"title=??Q1??");
        block.SetRBStyleInControl(PaneStyleKind::Zone, kAllPanes, u"title=??Q1??");
        SurveyBuilder::Element(*screen, Type::ResponseBlock, &area);
        SurveyBuilder::Element(*screen, Type::ResponseBlock, &line).SetRBHtmlType(CElement::Markup::List);
        CElement& broadcast = SurveyBuilder::Element(*screen, Type::Broadcast, &line);
        broadcast.SetDynamicCaption(false);
        broadcast.SetLibelle(u"??Q1??");
        SurveyBuilder::Element(*screen, Type::SelectSound, &line)
            .SetMMInControl(u"CAPType = \"1\" CAPUser = \"??Q1??\" ");

        // Scripts of the author's that hold the answer twice on one line.
        const CString script = u"var first='??Q1?\?', last='??Q1?\?';";
        CElement& movie = SurveyBuilder::Element(*screen, Type::Caption);
        auto flash = std::make_shared<CMediaResource>();
        flash->SetType(ResourceType::Flash);
        flash->SetPath(u"a.swf");
        flash->SetStoredOutside(true);
        movie.SetResource(survey.Get().AddResource(flash));
        movie.SetMMInControl(u"title=\"??Q1??\"");
        movie.SetMMAfter(script);
        options.SetMainJavaScript(script);

        options.SetUsedInLocal(true);
        options.SetResponseSkin(u"??Q1??");
        options.SetDefaultTD(u"title=??Q1?? class=\"own\"");
        options.SetTableTag(u"title=??Q1??");
        options.SetHeaderColumn(true);
        options.SetHeaderColumnTD(u"title=??Q1??");
        options.SetAfterContent(u"<u>??Q1?\?</u>");
        options.SetErrorDisplayType(Options::ErrorDisplayType::AllInAlert);
    }

    CString PageAfter(const CString& answer)
    {
        Start().Answer(answer);
        Enter(u"Line", answer);
        Enter(u"Area", answer);
        CMasqueSaisie& interview = walk->Interview();
        const CQuestion* brand = interview.GetQuestionParNroReponse(walk->Position(u"Brand"));
        bool changed = false;
        walk->Entry(u"Brand").SetReponse(IntegerText(-interview.AddSemiOpen(brand, answer)), changed);

        CString message;
        interview.WriteErrorMessage(MessageCode::AnswerExpected, message, 1, *interview.GetQuestionParNroReponse(1));
        errors.clear();
        Refuse(1, errorMessage.IsEmpty() ? message : errorMessage);
        return Html();
    }

    void ExpectAnswersToStayText()
    {
        const ParsedPage harmless(PageAfter(u"harmless"));
        ASSERT_EQ(CountTexts(harmless, u"harmless"), 9);
        ASSERT_EQ(AnswerFields(harmless).size(), 5);
        for (const CString& attack : kAttacks) {
            SCOPED_TRACE(attack);
            const ParsedPage page(PageAfter(attack));
            EXPECT_EQ(page.Outline(), harmless.Outline());
            EXPECT_EQ(CodeIn(page), CodeIn(harmless));
            EXPECT_EQ(CountTexts(page, attack), CountTexts(harmless, u"harmless"));
            EXPECT_EQ(AnswerFields(page), CStringArray(AnswerFields(harmless).size(), AsRead(attack)));
            for (const auto& element : page.Elements()) {
                if (element.Has(u"title")) {
                    EXPECT_EQ(AsRead(element[u"title"]), AsRead(attack)) << element.tag;
                }
            }
        }
    }

    /// The page of PageAfter, posted back with `answer` typed into the lines and the text areas, and shown again.
    CString PostedBack(const CString& answer)
    {
        ParsedPage::Fields fields = ParsedPage(PageAfter(u"harmless")).FormFields();
        for (auto& [name, value] : fields) {
            if (name == u"S1" || name == u"S3")
                value = answer;
        }
        CIsapiParameter parameters(false);
        parameters.Parse(EncodeForm(fields));
        std::unique_ptr<CEcran> shown;
        walk->Interview().AvancerEcran(shown, nullptr, nullptr, true);
        NavigationAction action = NavigationAction::Stay;
        CStringArray routingErrors;
        std::set<int> entries;
        std::set<int> routed;
        bool movedBack = false;
        errors.clear();
        Options::ReadEntryFromWeb(parameters, shown.get(), walk->Interview(), action, routingErrors, errors, entries,
                                  routed, movedBack, nullptr);
        for (const CString name : {u"Line", u"Area"})
            walk->Entry(name).SetTypeReponse(EntryState::AskAgain);
        return Html();
    }

    CEcran* screen = nullptr;
    CQuestion* lineQuestion = nullptr;
    CString errorMessage;  ///< In place of the interview's own message, when not empty.
};

TEST_F(OutsideTextInPages, StaysTextInTheClassicFrame)
{
    ExpectAnswersToStayText();
}

TEST_F(OutsideTextInPages, StaysTextInAPageTemplate)
{
    UseTemplate();
    ExpectAnswersToStayText();
}

TEST_F(OutsideTextInPages, ComesBackAsTypedFromAPostedPage)
{
    for (const CString& attack : kAttacks) {
        SCOPED_TRACE(attack);
        const ParsedPage page(PostedBack(attack));
        EXPECT_EQ(walk->Entry(u"Line").GetReponse(), attack);
        EXPECT_EQ(walk->Entry(u"Area").GetReponse(), attack);
        for (const auto& [name, value] : page.FormFields()) {
            if (name == u"S1" || name == u"S3") {
                EXPECT_EQ(AsRead(value), AsRead(attack)) << name;
            }
        }
    }
}

TEST_F(OutsideTextInPages, IsNotEvaluatedAfterAScriptHasWrittenIt)
{
    SurveyBuilder::Element(*screen, Type::Caption).SetLibelle(u"<s>{% Write(Q1.Value) %}</s>");
    EXPECT_EQ(ParsedPage(PageAfter(u"!!1+1!!")).All(u"s").at(0).text, u"!!1+1!!");
}

TEST_F(OutsideTextInPages, IsAnAddressInTheContentOfAMetaTagOnlyWhereItRefreshes)
{
    SurveyBuilder::Element(*screen, Type::Caption)
        .SetLibelle(u"<meta id=\"d\" name=\"description\" content=\"5; ??Q1??\">"
                    u"<meta id=\"a\" content=\"0; url=??Q1??\" http-equiv=Refresh>"
                    u"<meta id=\"b\" content='0;??Q1?\?' HTTP-EQUIV=\"REFRESH\">"
                    u"<meta id=\"c\" http-equiv='refresh' content=1,??Q1?\?>"
                    u"<meta id=\"e\" http-equiv=\"content-language\" content=\"5; ??Q1??\">"
                    // An http-equiv that the answer fills, or that a reference spells, and one after a quoted value
                    // that holds what looks like another.
                    u"<meta id=\"f\" http-equiv=\"??Q1??\" content=\"0; url=??Q1??\">"
                    u"<meta id=\"g\" http-equiv=\"&#82;efresh\" content=\"0; url=??Q1??\">"
                    u"<meta id=\"h\" name='x http-equiv=y' http-equiv=refresh content=\"0; url=??Q1??\">");
    const ParsedPage page(PageAfter(u"javascript:alert(1)"));
    std::map<CString, CString> contents;
    for (const auto& element : page.All(u"meta")) {
        if (element.Has(u"id"))
            contents[element[u"id"]] = element[u"content"];
    }
    EXPECT_EQ(contents, (std::map<CString, CString>{{u"a", u"0; url=javascript%3Aalert%281%29"},
                                                    {u"b", u"0;javascript%3Aalert%281%29"},
                                                    {u"c", u"1,javascript%3Aalert%281%29"},
                                                    {u"d", u"5; javascript:alert(1)"},
                                                    {u"e", u"5; javascript:alert(1)"},
                                                    {u"f", u"0; url=javascript%3Aalert%281%29"},
                                                    {u"g", u"0; url=javascript%3Aalert%281%29"},
                                                    {u"h", u"0; url=javascript%3Aalert%281%29"}}));
}

TEST_F(OutsideTextInPages, StaysInTheAuthorsTagThatTheTextsAroundAnElementSplit)
{
    const struct {
        CString before;
        CString caption;
        CString after;
    } captions[] = {
        {u"<span id=\"s1\" title=", u"??Q1??", u">x</span>"},
        {u"<span id=\"s2\" title=", u"", u"??Q1?? >x</span>"},
        {u"<a id=\"s3\" href=", u"", u"??Q1??>x</a>"},
        {u"<a id=\"s4\" title=\"", u"y", u"??Q1??\" href='??Q1??'>x</a>"},
        {u"<script>var s4 = \"", u"??Q1??", u"\";</script>"},
    };
    for (const auto& [before, caption, after] : captions) {
        CElement& element = SurveyBuilder::Element(*screen, Type::Caption);
        element.SetHTMLBefore(before);
        element.SetLibelle(caption);
        element.SetHTMLAfter(after);
    }
    // The attributes of a picture's tag.
    auto picture = std::make_shared<CMediaResource>();
    picture->SetType(ResourceType::Image);
    picture->SetPath(u"a.png");
    picture->SetStoredOutside(true);
    CElement& shown = SurveyBuilder::Element(*screen, Type::Caption);
    shown.SetResource(survey.Get().AddResource(picture));
    shown.SetMMInControl(u"id=\"s5\" title=??Q1??");
    // The attributes of a question control's picture, one of which is a script.
    PackageBuilder::Control("Pictured")
        .Output("main")
        .Content("share", "image", "placeholder", "a.png", "png",
                 "<attribute name='id'><value>s6</value></attribute>"
                 "<attribute name='onload'><value>s='??Q1??'</value></attribute>")
        .AddTo(survey.Get());
    SurveyBuilder::Element(*screen, Type::Caption)
        .SetResource(static_cast<int>(survey.Get().AccessResources().size()) - 1);
    const ParsedPage harmless(PageAfter(u"harmless"));
    for (const CString& attack :
         {CString(u"javascript:alert(1)"), CString(u"x onclick=alert(1)"), kAttacks[0], kAttacks[7], kAttacks[8]}) {
        SCOPED_TRACE(attack);
        const ParsedPage page(PageAfter(attack));
        EXPECT_EQ(page.Outline(), harmless.Outline());
        EXPECT_EQ(CodeIn(page), CodeIn(harmless));
        for (const auto& element : page.Elements()) {
            if (element[u"id"] == u"s6")
                EXPECT_EQ(CodeOf(element[u"onload"]), u"s='") << ToUtf8(element[u"onload"]);
            if (element[u"id"] == u"s1" || element[u"id"] == u"s2" || element[u"id"] == u"s5")
                EXPECT_EQ(AsRead(element[u"title"]), AsRead(attack)) << element[u"id"];
            if (element.Has(u"href"))
                EXPECT_FALSE(StartsWithNoCase(element[u"href"], u"javascript:")) << element[u"id"];
        }
        const auto s4 =
            std::ranges::find_if(page.Elements(), [](const auto& element) { return element[u"id"] == u"s4"; });
        ASSERT_NE(s4, page.Elements().end());
        EXPECT_EQ(AsRead((*s4)[u"title"]), u"y" + AsRead(attack));
    }
}

TEST_F(OutsideTextInPages, StaysInTheAuthorsTagThatTheSectionsOfThePageSplit)
{
    const struct {
        CString header;
        CString beforeError;
        CString betweenErrors;
        CString afterError;
    } frames[] = {
        // The header opens a value that the text before the errors fills, and these texts open a value, a handler's
        // string and an address that the text between the messages fills after the message.
        {u"<span id=\"h1\" title=", u"??Q1??>h</span><span id=\"e1\" title=", u"??Q1??", u">e</span>"},
        {u"", u"<b id=\"e2\" onclick=\"s='", u"??Q1??", u"'\">e</b>"},
        {u"", u"<a id=\"e3\" href=", u"??Q1??", u">e</a>"},
    };
    options.SetErrorDisplayType(Options::ErrorDisplayType::AllInPage);
    errorMessage = u"m";
    for (const auto& [header, beforeError, betweenErrors, afterError] : frames) {
        SCOPED_TRACE(ToUtf8(beforeError));
        options.SetHeader(header);
        options.SetBeforeError(beforeError);
        options.SetBetweenError(betweenErrors);
        options.SetAfterError(afterError);
        const ParsedPage harmless(PageAfter(u"harmless"));
        for (const CString& attack :
             {CString(u"javascript:alert(1)"), CString(u"x onclick=alert(1)"), kAttacks[0], kAttacks[10]}) {
            SCOPED_TRACE(attack);
            const ParsedPage page(PageAfter(attack));
            EXPECT_EQ(page.Outline(), harmless.Outline());
            std::map<CString, CString> read;
            for (const auto& element : page.Elements()) {
                if (element[u"id"] == u"h1" || element[u"id"] == u"e1")
                    read[element[u"id"]] = AsRead(element[u"title"]);
                // The line end after the message leaves the string open, and so its content is read as code too.
                if (element[u"id"] == u"e2") {
                    EXPECT_EQ(CodeOf(element[u"onclick"]).Find(u'('), -1) << ToUtf8(element[u"onclick"]);
                }
                if (element.Has(u"href")) {
                    EXPECT_FALSE(StartsWithNoCase(element[u"href"], u"javascript:")) << element[u"id"];
                }
            }
            if (!header.IsEmpty()) {
                EXPECT_EQ(read, (std::map<CString, CString>{{u"h1", AsRead(attack)}, {u"e1", u"m" + AsRead(attack)}}));
            }
        }
    }
}

TEST_F(OutsideTextInPages, KeepsAMessageInTheValueWithoutQuotesThatTheTextsAroundTheErrorsOpen)
{
    // The message of the answer error quotes the question's caption, which shows the answer.
    options.SetErrorDisplayType(Options::ErrorDisplayType::AllInPage);
    options.SetBeforeError(u"<span id=\"e\" title=");
    options.SetBetweenError(u"-");
    options.SetAfterError(u">e</span>");
    const ParsedPage harmless(PageAfter(u"harmless"));
    for (const CString& attack : {CString(u"x onclick=alert(1)"), kAttacks[0]}) {
        SCOPED_TRACE(attack);
        const ParsedPage page(PageAfter(attack));
        EXPECT_EQ(page.Outline(), harmless.Outline());
        const auto shown =
            std::ranges::find_if(page.Elements(), [](const auto& element) { return element[u"id"] == u"e"; });
        ASSERT_NE(shown, page.Elements().end());
        EXPECT_EQ(shown->attributes.size(), 2U);
        EXPECT_THAT(shown->attributes.at(u"title"), Holds(attack));
    }
    // A message that begins with a blank or ">" begins the value all the same, and the text between ends it.
    for (const CString message : {u" onclick=alert(1)", u">x onclick=alert(1)"}) {
        SCOPED_TRACE(message);
        errorMessage = message;
        const ParsedPage page(PageAfter(u"harmless"));
        EXPECT_EQ(page.Outline(), harmless.Outline());
        const auto shown =
            std::ranges::find_if(page.Elements(), [](const auto& element) { return element[u"id"] == u"e"; });
        ASSERT_NE(shown, page.Elements().end());
        EXPECT_EQ(shown->attributes.size(), 2U);
        EXPECT_EQ(shown->attributes.at(u"title"), message + u"-");
    }
}

/// Every tag with the names of its attributes, where a name that outside text made of references counts as any name.
CString ShapeOf(const ParsedPage& page)
{
    CString shape;
    for (const auto& element : page.Elements()) {
        shape += u'<' + element.tag;
        for (const auto& [name, value] : element.attributes) {
            const bool isOwn = std::ranges::all_of(name.Units(), [](char16_t unit) { return IsAsciiLetter(unit); });
            shape += isOwn ? u' ' + name : CString(u" *");
        }
        shape += u'>';
    }
    return shape;
}

TEST_F(OutsideTextInPages, StaysInTheAuthorsMarkupWhereverTheSectionsOfThePageCutIt)
{
    // Shapes of the author's markup, with the answer at the marker, and the header and the texts around the error
    // messages, which the page writes one after another with a line end or the message between them. A shape is cut
    // only where that leaves it the markup that it was, marked by a broken bar: a line end there is a blank.
    constexpr char16_t kMarker = u'\u00A4';
    constexpr char16_t kCut = u'\u00A6';
    const CString shapes[] = {
        u"\u00A6<span id=\"g\" title=\u00A6\u00A4\u00A6>x</span>\u00A6",
        u"\u00A6<span id=\"g\" title='\u00A6a\u00A4b\u00A6'>x</span>\u00A6",
        u"\u00A6<a id=\"g\" href=\u00A6\u00A4\u00A6>x</a>\u00A6",
        u"\u00A6<a id=\"g\" href=\"https://panel.example/?q=\u00A6\u00A4\u00A6\">x</a>\u00A6",
        u"\u00A6<b id=\"g\" onclick=\"s='\u00A6\u00A4\u00A6'\">x</b>\u00A6",
        u"\u00A6<script>var g = \"\u00A6\u00A4\u00A6\";</script>\u00A6",
        u"\u00A6<span id=\"g\" \u00A6\u00A4\u00A6>x</span>\u00A6",
        u"\u00A6<style>#g::after { content: \"\u00A6\u00A4\u00A6\" }</style>\u00A6",
        u"\u00A6<!-- \u00A6\u00A4\u00A6 --><p id=\"g\">x</p>\u00A6",
    };
    const std::function<void(const CString&)> sections[] = {
        [&](const CString& text) { options.SetHeader(text); },
        [&](const CString& text) { options.SetBeforeError(text); },
        [&](const CString& text) { options.SetBetweenError(text); },
        [&](const CString& text) { options.SetAfterError(text); },
    };
    const CString pieces[] = {u"\"",
                              u"'",
                              u"<",
                              u">",
                              u"=",
                              u" ",
                              u"\\",
                              u"&",
                              u"javascript:",
                              u"alert(1)",
                              u" onclick=alert(1)",
                              u"</script>",
                              u"<!--",
                              u"-->",
                              u"{%",
                              u"??",
                              u"x"};
    options.SetErrorDisplayType(Options::ErrorDisplayType::AllInPage);
    errorMessage = u"m";
    // `prepare` is called once the sections hold their parts.
    const auto drawn = [&](std::span<const CString> shapes,
                           std::span<const std::function<void(const CString&)>> sections, int seed, int draws,
                           const std::function<void(int)>& prepare) {
        std::mt19937 random(seed);
        for (int draw = 0; draw < draws; ++draw) {
            const CString& shape = shapes[random() % shapes.size()];
            // The shape is cut at a mark before the marker and at one after it, and its three parts go to sections
            // that follow one another.
            std::vector<int> before;
            std::vector<int> after;
            CString markup;
            for (const char16_t unit : shape.Units()) {
                if (unit != kCut)
                    markup += unit;
                else
                    (markup.Contains(kMarker) ? after : before).push_back(markup.GetLength());
            }
            const int first = before[random() % before.size()];
            const int last = after[random() % after.size()];
            CString parts[] = {markup.Left(first), markup.Mid(first, last - first), markup.Mid(last)};
            parts[1].Replace(CString(kMarker), u"??Q1??");
            const size_t start = random() % (std::size(sections) - 2);
            for (const auto& set : sections)
                set(u"");
            for (size_t index = 0; index < 3; ++index)
                sections[start + index](parts[index]);
            prepare(draw);
            CString answer;
            for (int count = 1 + static_cast<int>(random() % 3); count > 0; --count)
                answer += pieces[random() % std::size(pieces)];
            const ParsedPage harmless(PageAfter(u"x"));
            const CString html = PageAfter(answer);
            SCOPED_TRACE(ToUtf8(u"seed " + IntegerText(seed) + u", draw " + IntegerText(draw) + u": " + markup +
                                u" with " + answer));
            const ParsedPage page(html);
            EXPECT_EQ(ShapeOf(page), ShapeOf(harmless));
            for (const CString& code : CodeIn(page))
                EXPECT_EQ(code.Find(u"alert("), -1) << ToUtf8(code);
            for (const auto& element : page.Elements()) {
                if (element.Has(u"href")) {
                    EXPECT_FALSE(StartsWithNoCase(Trimmed(element[u"href"]), u"javascript:"));
                }
            }
            // The page's own, after the body tag, holds no marker that the answer made.
            for (const std::u16string_view made : {u"{%", u"??"})
                EXPECT_EQ(html.Find(made, html.Find(u"<body")), -1) << ToUtf8(made);
        }
    };
    drawn(shapes, sections, 4343, 240, [](int) {});

    // The head and the header, with the end of the head and the body tag between them: cut only inside a script, a
    // style sheet or a comment, which hold that markup as it is, and with the answer bare in a script too.
    const CString inCode[] = {
        u"<script>var g = \"\u00A6\u00A4\u00A6\";</script>\u00A6",
        u"<script>var g = \u00A6\u00A4\u00A6;</script>\u00A6",
        u"<style>#g::after { content: \"\u00A6\u00A4\u00A6\" }</style>\u00A6",
        u"<!-- \u00A6\u00A4\u00A6 --><p id=\"g\">x</p>\u00A6",
    };
    const std::function<void(const CString&)> fromTheHead[] = {
        [&](const CString& text) { options.SetHeadTag(text); },
        [&](const CString& text) { options.SetHeader(text); },
        [&](const CString& text) { options.SetBeforeError(text); },
    };
    drawn(inCode, fromTheHead, 4344, 60, [](int) {});
    options.SetHeadTag({});

    // A page template: the text after the content and its master page after the questions, which follow one another
    // with a line end between them. The rows, which stand before the text after the content, are escaped before they
    // are joined.
    std::vector<CString> withCode(std::begin(shapes), std::end(shapes));
    withCode.push_back(u"\u00A6<script>var g = \u00A6\u00A4\u00A6;</script>\u00A6");
    CString master;
    const std::function<void(const CString&)> inTheTemplate[] = {
        [&](const CString& text) { options.SetAfterContent(text); },
        [&](const CString& text) { master = text; },
        [&](const CString& text) { master += text; },
    };
    drawn(withCode, inTheTemplate, 4345, 60, [&](int draw) {
        const std::string name = "Frame" + std::to_string(draw);
        PackageBuilder::Page(name)
            .Master("main",
                    ToUtf8(u"<velto-head/><velto-form><velto-questions/>" + master + u"</velto-form><velto-foot/>"))
            .AddTo(survey.Get());
        options.SetMainQmp(FromUtf8(name));
    });
}

TEST_F(OutsideTextInPages, IsReadWithoutTheCaptionOfAnElementThatShowsNone)
{
    // The input stands between the texts, in the author's comment; its caption, which would end the script, is not on
    // the page.
    CElement& input = SurveyBuilder::Element(*screen, Type::Open, lineQuestion);
    input.SetHTMLBefore(u"<script>/*");
    input.SetLibelle(u"</script>");
    input.SetHTMLAfter(u"*/ var n = ??Q1??;</script>");
    const ParsedPage page(PageAfter(u"alert(1)"));
    const auto script = std::ranges::find_if(page.Elements(), [](const auto& element) {
        return element.tag == u"script" && element.text.Contains(u"var n");
    });
    ASSERT_NE(script, page.Elements().end());
    EXPECT_EQ(CodeOf(script->text).Find(u'('), -1) << ToUtf8(script->text);
}

TEST_F(OutsideTextInPages, IsCodeInTheScriptThatStartsAMovieAsInTheAuthorsOwn)
{
    // The text after a movie is written in the script that starts it, where the answer stands as code.
    for (int index = 0; index < screen->GetNbreElement(); ++index) {
        if (CElement& element = *screen->GetAdrElement(index); !element.GetMMAfter().IsEmpty())
            element.SetMMAfter(u"var n = ??Q1??;");
    }
    options.SetMainJavaScript(u"var k = ??Q1??;");
    const ParsedPage page(PageAfter(u"alert(1)"));
    CStringArray code;
    for (const CString& script : CodeIn(page)) {
        for (const std::u16string_view start : {u"var k =", u"var n ="}) {
            if (const int found = script.Find(start); found >= 0)
                code.push_back(script.Mid(found, script.Find(u';', found) + 1 - found));
        }
    }
    EXPECT_EQ(code, (CStringArray{u"var n = alert\\u00281\\u0029;", u"var k = alert\\u00281\\u0029;"}));
}

/// The keys and values of the action texts that the controls of the page send to the desktop program showing it.
std::vector<CStringArray> HostActions(const ParsedPage& page)
{
    std::vector<CStringArray> actions;
    for (const auto& element : page.Elements()) {
        const CString script = element[u"onclick"];
        constexpr std::u16string_view kOpening = u"window.navigate('";
        if (!script.View().starts_with(kOpening))
            continue;
        CString action;
        for (size_t at = kOpening.size(); at < script.View().size() && script[static_cast<int>(at)] != u'\'';) {
            const std::u16string_view rest = script.View().substr(at);
            if (rest.starts_with(u"\\u") && rest.size() >= 6) {
                action += static_cast<char16_t>(std::stoi(ToUtf8(CString(rest.substr(2, 4))), nullptr, 16));
                at += 6;
            } else if (rest.starts_with(u"\\") && rest.size() >= 2) {
                action += rest[1];
                at += 2;
            } else {
                action += rest[0];
                ++at;
            }
        }
        CStringArray pairs;
        for (int start = 0; start <= action.GetLength();) {
            const int end = action.Find(u'&', start) < 0 ? action.GetLength() : action.Find(u'&', start);
            pairs.push_back(action.Mid(start, end - start));
            start = end + 1;
        }
        actions.push_back(pairs);
    }
    return actions;
}

TEST_F(OutsideTextInPages, AddsNoParameterToWhatAControlAsksTheDesktopProgram)
{
    SurveyBuilder::Element(*screen, Type::SelectPicture, lineQuestion)
        .SetMMInControl(u"CAPType = \"2\" CAPUrl = \"ftp://??Q1??\" CAPUser = \"u-??Q1??\" CAPPwd = \"{??Q1??\" "
                        u"CAPPort = \"21\"");
    const CString html = PageAfter(u"=x&Mode=9&pwd=y%41\\'");
    const CString encoded = u"%3Dx%26Mode%3D9%26pwd%3Dy%2541%5C%27";
    EXPECT_EQ(HostActions(ParsedPage(html)),
              (std::vector<CStringArray>{
                  {u"admsg_Action=StartStopBroadcast", u"Filename=" + encoded},
                  {u"admsg_Action=SelectFile", u"Mode=2", u"Position=1", u"Type=1", u"user=" + encoded, u"pwd="},
                  {u"admsg_Action=SelectFile", u"Mode=0", u"Position=1", u"Type=2", u"url=ftp://" + encoded,
                   u"user=u-" + encoded, u"pwd={" + encoded, u"port=21"},
              }));
    // The brace before the encoded answer opens no script block for a later pass over the page.
    EXPECT_THAT(html, Not(Holds(u"{%")));
}

TEST_F(OutsideTextInPages, RunsTheScriptOfABroadcastsCaptionOnceForThePage)
{
    // The script reports one error each time it runs; a caption of the same text shows how often that is for a page.
    const CString script = u"{% Interview.SetLanguage(\"xx\") %}??Q1??";
    CElement& broadcast = *screen->GetAdrElement(screen->GetNbreElement() - 3);
    ASSERT_EQ(broadcast.GetType(), Type::Broadcast);
    // Each page comes from an interview of its own.
    CString html;
    const auto errorsOfPage = [&] {
        html = PageAfter(u"=x&Mode=9");
        return walk->Interview().GetErrors().size();
    };
    broadcast.SetLibelle(u"??Q1??");
    SurveyBuilder::Element(*screen, Type::Caption).SetLibelle(script);
    const size_t ofCaption = errorsOfPage();
    screen->GetAdrElement(screen->GetNbreElement() - 1)->SetLibelle(u"??Q1??");
    broadcast.SetLibelle(script);
    EXPECT_EQ(errorsOfPage(), ofCaption);
    EXPECT_GT(ofCaption, 0U);
    // The file name is the caption as the script left it, with the answer encoded.
    EXPECT_EQ(HostActions(ParsedPage(html)).at(0).at(1), u"Filename=%3Dx%26Mode%3D9");
}

TEST_F(OutsideTextInPages, IsNoCodeBetweenTheAuthorsMarkers)
{
    screen->GetAdrElement(0)->SetErrorControl(true);
    screen->GetAdrElement(1)->SetErrorControl(true);
    options.SetErrorControlBefore(u"Wrong!!");
    options.SetErrorControlAfter(u"Again!!");
    const ParsedPage page(PageAfter(u"1+1"));
    EXPECT_THAT(page.FormFields(), Contains(Pair(u"S1", u"1+1")));
    EXPECT_EQ(page.All(u"b").at(0).text, u"1+1");
}

TEST_F(OutsideTextInPages, LeavesTheAuthorsFinishedTextsAsTheyAre)
{
    SurveyBuilder::Element(*screen, Type::Caption).SetLibelle(u"Really??");
    options.SetMainJavaScript(u"var set = !!window.a;");
    options.SetFooter(u"Thanks!!");
    EXPECT_THAT(PageAfter(u"x"), AllOf(Holds(u"> Really??\r\n"), Holds(u"Thanks!!\r\n"), Holds(u"set = !!window.a;"),
                                       Not(Holds(u"&#33;"))));
}

/// What a browser makes of the bytes that percent escapes spell, the rest taken as it is.
CString PercentDecoded(const CString& text)
{
    std::string bytes;
    const std::string utf8 = ToUtf8(text);
    for (size_t at = 0; at < utf8.size(); ++at) {
        if (utf8[at] == '%' && at + 2 < utf8.size() && std::isxdigit(static_cast<unsigned char>(utf8[at + 1])) &&
            std::isxdigit(static_cast<unsigned char>(utf8[at + 2]))) {
            bytes += static_cast<char>(std::stoi(utf8.substr(at + 1, 2), nullptr, 16));
            at += 2;
        } else {
            bytes += utf8[at];
        }
    }
    return FromUtf8(bytes);
}

/// An address as a browser reads its scheme: without the blanks and controls before it, nor its tabs and line breaks.
CString AsAddress(CString address)
{
    int start = 0;
    while (start < address.GetLength() && address[start] <= u' ')
        ++start;
    address = address.Mid(start);
    for (const CString blank : {u"\t", u"\n", u"\r"})
        address.Replace(blank, u"");
    return address;
}

/// The code that following a link runs, without its strings; nothing for an address that runs none.
CString CodeOfAddress(const CString& href)
{
    const CString address = AsAddress(href);
    return StartsWithNoCase(address, u"javascript:") ? CodeOf(PercentDecoded(address.Mid(11))) : CString();
}

TEST_F(OutsideTextInPages, RunsOnlyTheAuthorsCodeInAnAddressWhoseSchemeReferencesSpell)
{
    SurveyBuilder::Element(*screen, Type::Caption)
        .SetLibelle(u"<a id=\"r1\" href=\"javascript&#58;go('??Q1??')\">x</a>"
                    u"<a id=\"r2\" href=\"java&Tab;script&colon;go('??Q1??')\">x</a>"
                    u"<a id=\"r3\" href='&#x6A;ava&#10;script&#x3a;go(\"??Q1??\")'>x</a>"
                    u"<a id=\"r4\" href=\" &#x20;javascript&#x3A;go('??Q1??')\">x</a>");
    const auto codes = [](const ParsedPage& page) {
        std::map<CString, CString> code;
        for (const auto& element : page.All(u"a")) {
            if (element[u"id"].View().starts_with(u"r"))
                code[element[u"id"]] = CodeOfAddress(element[u"href"]);
        }
        return code;
    };
    const std::map<CString, CString> harmless = codes(ParsedPage(PageAfter(u"harmless")));
    ASSERT_EQ(harmless.size(), 4);
    EXPECT_EQ(harmless.at(u"r3"), u"go(\")");
    for (const CString attack : {u"');alert(1)//", u"\");alert(1)//", u"%27);alert(1)//"}) {
        EXPECT_EQ(codes(ParsedPage(PageAfter(attack))), harmless) << ToUtf8(attack);
    }
}

TEST_F(OutsideTextInPages, FormsNoSchemeOfAnotherAddressThanOneOnTheWeb)
{
    SurveyBuilder::Element(*screen, Type::Caption)
        .SetLibelle(u"<a id=\"f1\" href=\"??Q1??:alert(1)\">x</a>"
                    u"<a id=\"f2\" href=\"java??Q1??:alert(1)\">x</a>"
                    u"<a id=\"f3\" href=??Q1??&#58;alert(1)>x</a>"
                    u"<a id=\"f4\" href=\"??Q1??script&colon;alert(1)\">x</a>"
                    u"<iframe id=\"f5\" src=\" ??Q1??:text/html,<b>x</b>\"></iframe>");
    for (const CString attack : {u"javascript", u"script", u"JAVA", u"data", u"java.x", u"x"}) {
        SCOPED_TRACE(attack);
        const ParsedPage page(PageAfter(attack));
        for (const auto& element : page.Elements()) {
            if (!element[u"id"].View().starts_with(u"f") || element[u"id"].GetLength() != 2)
                continue;
            // A scheme is made of letters, digits, "+", "-" and "." up to a colon.
            const CString address = AsAddress(element.Has(u"href") ? element[u"href"] : element[u"src"]);
            const int colon = address.Find(u':');
            const bool hasScheme =
                colon > 0 && std::ranges::all_of(address.Left(colon).View(), [](char16_t unit) {
                    return IsAsciiLetter(unit) || IsAsciiDigit(unit) || unit == u'+' || unit == u'-' || unit == u'.';
                });
            EXPECT_FALSE(hasScheme) << ToUtf8(address);
            EXPECT_EQ(PercentDecoded(address).Find(attack), element[u"id"] == u"f2" ? 4 : 0) << ToUtf8(address);
        }
    }
    // An address on the web that an answer helps to name still opens.
    const ParsedPage web(PageAfter(u"https"));
    const auto first =
        std::ranges::find_if(web.Elements(), [](const auto& element) { return element[u"id"] == u"f1"; });
    ASSERT_NE(first, web.Elements().end());
    EXPECT_EQ((*first)[u"href"], u"https:alert(1)");
}

TEST_F(OutsideTextInPages, IsCodeInAScriptThatAnEscapedCommentKeepsOpen)
{
    // Inside "<!--" a script's "<script>" begins a stretch that the next "</script>" ends in place of the block, as
    // when the script writes another: a browser runs what follows as the same script.
    SurveyBuilder::Element(*screen, Type::Caption)
        .SetLibelle(u"<script><!--\r\ndocument.write(\"<script src=a.js></script>\");\r\nvar n = ??Q1??;\r\n"
                    u"//--></script>"
                    u"<script><!-- <SCRIPT>//</script>\r\nvar m = ??Q1??;\r\n--></script>"
                    // After "-->", or an escaped stretch that it ends at once, the end tag ends the block.
                    u"<script><!--></script><p id=\"e1\">??Q1??</p>"
                    u"<script><!-- var a; --></script><p id=\"e2\">??Q1??</p>");
    const CString html = PageAfter(u"alert(1)<b>");
    CStringArray code;
    for (const std::u16string_view start : {u"var n =", u"var m ="}) {
        if (const int found = html.Find(start); found >= 0)
            code.push_back(html.Mid(found, html.Find(u';', found) + 1 - found));
    }
    EXPECT_EQ(code, (CStringArray{u"var n = alert\\u00281\\u0029\\u003cb\\u003e;",
                                  u"var m = alert\\u00281\\u0029\\u003cb\\u003e;"}));
    const ParsedPage page(html);
    for (const auto& element : page.All(u"p")) {
        if (element.Has(u"id"))
            EXPECT_EQ(element.text, u"alert(1)<b>") << element[u"id"];
    }
}

TEST_F(OutsideTextInPages, StaysInAValueWithoutQuotesThatAnErrorMessageFills)
{
    SurveyBuilder::Element(*screen, Type::Caption)
        .SetLibelle(u"<span id=\"m1\" title={%:= Interview.Errors[1].Message %}>x</span>"
                    u"<span id=\"m2\" title={%= Interview.Errors[1].Message %} class=k>x</span>");
    const ParsedPage harmless(PageAfter(u"harmless"));
    for (const CString attack : {CString(u"x onclick=alert(1)"), CString(u"a\tb\nc>d"), kAttacks[0]}) {
        SCOPED_TRACE(attack);
        const ParsedPage page(PageAfter(attack));
        EXPECT_EQ(page.Outline(), harmless.Outline());
        for (const auto& element : page.All(u"span")) {
            if (element[u"id"] == u"m1" || element[u"id"] == u"m2")
                EXPECT_TRUE(AsRead(element[u"title"]).Contains(AsRead(attack))) << ToUtf8(element[u"title"]);
        }
    }
}

TEST_F(OutsideTextInPages, IsTextInThePageOfADataAddressThatTheAuthorWrote)
{
    SurveyBuilder::Element(*screen, Type::Caption)
        .SetLibelle(u"<iframe id=\"d1\" src=\"data:text/html,<p title='??Q1??'>??Q1??</p>"
                    u"<script>var s = '??Q1??';</script>\"></iframe>"
                    u"<iframe id=\"d2\" src='DATA:text/html;charset=utf-8,%3Cb%3E??Q1??%3C/b%3E'></iframe>"
                    u"<a id=\"d3\" href='data:image/svg+xml,&lt;svg&gt;&lt;a href=&quot;??Q1??&quot;/&gt;'>x</a>"
                    // The type and the comma as references, and tabs and line breaks, which the address drops.
                    u"<iframe id=\"d4\" src=\"data:text&sol;html&#44;<p>??Q1??</p>\"></iframe>"
                    u"<iframe id=\"d5\" src=\"data:text/ht&Tab;ml,<p>??Q1??</p>\"></iframe>"
                    u"<iframe id=\"d6\" src=\"data:text/html,<scr&NewLine;ipt>var a='??Q1??', b='??Q1??';</script>\">"
                    u"</iframe>");
    const auto framed = [](const ParsedPage& page) {
        std::map<CString, CString> pages;
        for (const auto& element : page.Elements()) {
            const CString address = AsAddress(element.Has(u"src") ? element[u"src"] : element[u"href"]);
            if (element[u"id"].View().starts_with(u"d"))
                pages[element[u"id"]] = PercentDecoded(address.Mid(address.Find(u',') + 1));
        }
        return pages;
    };
    const std::map<CString, CString> harmless = framed(ParsedPage(PageAfter(u"harmless")));
    ASSERT_EQ(harmless.size(), 6);
    for (const CString attack : {kAttacks[0], CString(u"javascript:alert(1)"), CString(u"</script><script>alert(1)//"),
                                 CString(u";alert(1)//\\"), CString(u"\U0001F600<b>")}) {
        SCOPED_TRACE(attack);
        for (const auto& [id, inner] : framed(ParsedPage(PageAfter(attack)))) {
            const ParsedPage page(inner);
            const ParsedPage before(harmless.at(id));
            EXPECT_EQ(page.Outline(), before.Outline()) << ToUtf8(inner);
            EXPECT_EQ(CodeIn(page), CodeIn(before)) << ToUtf8(inner);
            for (const auto& element : page.Elements()) {
                if (element.Has(u"href"))
                    EXPECT_FALSE(StartsWithNoCase(AsAddress(element[u"href"]), u"javascript:")) << ToUtf8(inner);
                if (element.tag == u"p" || element.tag == u"b")
                    EXPECT_EQ(element.text, attack);
            }
        }
    }
}

TEST_F(OutsideTextInPages, CannotGiveTheBase64ContentOfADataAddress)
{
    // No escape keeps an answer text in base64: the content that it is put into does not decode.
    SurveyBuilder::Element(*screen, Type::Caption)
        .SetLibelle(u"<iframe id=\"b1\" src=\"data:text/html;base64,PHA+??Q1??\"></iframe>");
    const CString src = ParsedPage(PageAfter(u"PHNjcmlwdD5hbGVydCgxKTwvc2NyaXB0Pg")).All(u"iframe").back()[u"src"];
    const CString content = PercentDecoded(src.Mid(src.Find(u',') + 1));
    EXPECT_FALSE(std::ranges::all_of(content.View(), [](char16_t unit) {
        return IsAsciiLetter(unit) || IsAsciiDigit(unit) || unit == u'+' || unit == u'/' || unit == u'=';
    })) << ToUtf8(content);
}

TEST_F(OutsideTextInPages, IsTextInThePageThatAFrameHoldsInItsSource)
{
    // The frame's page is the value with its references decoded: what lands there is escaped for its place in that
    // page, and then once more for the value.
    SurveyBuilder::Element(*screen, Type::Caption)
        .SetLibelle(u"<iframe id=\"s1\" srcdoc=\"<a href='??Q1??'>x</a><a href='java&amp;#58;??Q1??'>x</a>"
                    u"<p title=??Q1??>??Q1??</p><script>var s = '??Q1??';</script>\"></iframe>"
                    u"<iframe id=\"s2\" srcdoc='&lt;a href=&quot;??Q1??&quot; "
                    u"onclick=&quot;go(&#39;??Q1??&#39;)&quot;&gt;x&lt;/a&gt;'>"
                    u"</iframe>");
    const auto framed = [](const ParsedPage& page) {
        std::map<CString, CString> pages;
        for (const auto& element : page.All(u"iframe")) {
            if (element[u"id"].View().starts_with(u"s"))
                pages[element[u"id"]] = element[u"srcdoc"];
        }
        return pages;
    };
    const std::map<CString, CString> harmless = framed(ParsedPage(PageAfter(u"harmless")));
    ASSERT_EQ(harmless.size(), 2);
    for (const CString attack : {CString(u"javascript:alert(1)"), CString(u" JavaScript&#58;alert(1)"), kAttacks[0],
                                 CString(u"</script><script>alert(1)//"), CString(u"1);alert(2")}) {
        SCOPED_TRACE(attack);
        const ParsedPage outer(PageAfter(attack));
        for (const auto& [id, inner] : framed(outer)) {
            const ParsedPage page(inner);
            const ParsedPage before(harmless.at(id));
            EXPECT_EQ(page.Outline(), before.Outline()) << ToUtf8(inner);
            EXPECT_EQ(CodeIn(page), CodeIn(before)) << ToUtf8(inner);
            for (const auto& element : page.Elements()) {
                if (element.Has(u"href"))
                    EXPECT_FALSE(StartsWithNoCase(AsAddress(element[u"href"]), u"javascript:")) << ToUtf8(inner);
                if (element.tag == u"p") {
                    EXPECT_EQ(element.text, attack);
                    EXPECT_EQ(element[u"title"], attack);
                }
            }
        }
    }
}

TEST_F(OutsideTextInPages, AddsNoAttributeNorSchemeWhereAMessageLandsInATag)
{
    // The message is HTML already and holds the respondent's characters: written raw in a tag, they stay one name that
    // does nothing, and form no scheme with the author's colon. Here it is the question's caption, the answer alone.
    lineQuestion->SetLongCaption(SurveyBuilder::kEnglish, u"??Q1??");
    survey.Get().SetCustomErrorMessage(SurveyBuilder::kEnglish, MessageCode::AnswerExpected, u"%q");
    SurveyBuilder::Element(*screen, Type::Caption)
        .SetLibelle(u"<p id=\"g1\" {%= Interview.Errors[1].Message %}>x</p>"
                    u"<p id=\"g2\" {%:= Interview.Errors[1].Message %} class=k>x</p>"
                    u"<a id=\"g3\" href=\"{%:= Interview.Errors[1].Message %}:alert(1)\">x</a>"
                    u"<a id=\"g4\" href='{%= Interview.Errors[1].Message %}&#58;alert(1)'>x</a>"
                    u"<a id=\"g5\" href=\"{%= Interview.Errors[1].Message %}\">x</a>");
    const auto shape = [](const ParsedPage& page) {
        std::map<CString, std::pair<size_t, CString>> shapes;
        for (const auto& element : page.Elements()) {
            if (element[u"id"].View().starts_with(u"g"))
                shapes[element[u"id"]] = {element.attributes.size(), element.Has(u"class") ? element[u"class"] : u""};
        }
        return shapes;
    };
    const ParsedPage harmless(PageAfter(u"harmless"));
    ASSERT_EQ(shape(harmless).size(), 5);
    for (const CString attack :
         {CString(u"x onclick=alert(1) y"), CString(u"x/onclick=alert(1)"), kAttacks[0], CString(u"javascript"),
          CString(u"JAVA\tscript"), CString(u"data"), CString(u"javascript:alert(1)")}) {
        SCOPED_TRACE(attack);
        const ParsedPage page(PageAfter(attack));
        EXPECT_EQ(shape(page), shape(harmless));
        EXPECT_EQ(CodeIn(page), CodeIn(harmless));
        for (const auto& element : page.Elements()) {
            if (!element[u"id"].View().starts_with(u"g"))
                continue;
            for (const auto& [name, value] : element.attributes)
                EXPECT_FALSE(name.View().starts_with(u"on")) << ToUtf8(name);
            if (!element.Has(u"href"))
                continue;
            // A scheme is made of letters, digits, "+", "-" and "." up to a colon.
            const CString address = AsAddress(element[u"href"]);
            const int colon = address.Find(u':');
            EXPECT_FALSE(colon > 0 && std::ranges::all_of(address.Left(colon).View(),
                                                          [](char16_t unit) {
                                                              return IsAsciiLetter(unit) || IsAsciiDigit(unit) ||
                                                                     unit == u'+' || unit == u'-' || unit == u'.';
                                                          }))
                << ToUtf8(address);
        }
    }
}

TEST_F(OutsideTextInPages, IsNoCodeWhereAMessageStandsInTheStringOfAHandler)
{
    // The message is HTML already and holds the respondent's characters, whose quotes it has as references: a
    // handler's value decodes them before it runs. Here it is the question's caption, the answer alone.
    lineQuestion->SetLongCaption(SurveyBuilder::kEnglish, u"??Q1??");
    survey.Get().SetCustomErrorMessage(SurveyBuilder::kEnglish, MessageCode::AnswerExpected, u"%q");
    SurveyBuilder::Element(*screen, Type::Caption)
        .SetLibelle(u"<b id=\"m1\" onclick=\"s='{%= Interview.Errors[1].Message %}'\">x</b>"
                    u"<b id=\"m2\" onclick='s=\"{%:= Interview.Errors[1].Message %}\"'>x</b>"
                    u"<b id=\"m3\" style=\"--m: '{%= Interview.Errors[1].Message %}'\">x</b>");
    const ParsedPage harmless(PageAfter(u"harmless"));
    for (const CString attack :
         {CString(u"');alert(1)//"), CString(u"\");alert(1)//"), CString(u"&#39;);alert(1)//"), kAttacks[0]}) {
        SCOPED_TRACE(attack);
        const ParsedPage page(PageAfter(attack));
        EXPECT_EQ(page.Outline(), harmless.Outline());
        // The page's own alert shows the messages in a string.
        for (const CString& code : CodeIn(page))
            EXPECT_EQ(code.Find(u"alert(1)"), -1) << ToUtf8(code);
        for (const auto& element : page.All(u"b")) {
            if (element[u"id"] == u"m3")
                EXPECT_EQ(element[u"style"].Find(u"';"), -1) << ToUtf8(element[u"style"]);
        }
    }
}

/// The value of a string of a script, its quotes taken off.
CString ScriptString(std::u16string_view literal)
{
    CString value;
    for (size_t at = 1; at + 1 < literal.size(); ++at) {
        if (literal[at] != u'\\') {
            value += literal[at];
        } else if (literal[at + 1] == u'u' && at + 5 < literal.size()) {
            value += static_cast<char16_t>(std::stoi(ToUtf8(CString(literal.substr(at + 2, 4))), nullptr, 16));
            at += 5;
        } else {
            value += literal[++at] == u'n' ? u'\n' : literal[at];
        }
    }
    return value;
}

TEST_F(OutsideTextInPages, IsNoCodeWhereTextThatIsHtmlAlreadyStandsBareInAScriptAStyleOrAHandler)
{
    // A message is HTML already, and so is an answer that "Write" lets through: to a script or a style sheet either is
    // text, bare or inside the author's string. Here the message is the question's caption, the answer alone.
    lineQuestion->SetLongCaption(SurveyBuilder::kEnglish, u"??Q1??");
    survey.Get().SetCustomErrorMessage(SurveyBuilder::kEnglish, MessageCode::AnswerExpected, u"%q");
    SurveyBuilder::Element(*screen, Type::Caption)
        .SetLibelle(u"<script id=\"c1\">var m1 = {%= Interview.Errors[1].Message %};</script>"
                    u"<script id=\"c2\">var m2 = {%:= Interview.Errors[1].Message %}, v = {%:= Q1.Value %};\n"
                    u"var s = '{%:= Q1.Value %}';</script>"
                    u"<b id=\"c3\" onclick=\"go({%= Interview.Errors[1].Message %})\">x</b>"
                    u"<b id=\"c4\" onclick={%:= Q1.Value %}>x</b>"
                    u"<style id=\"c5\">#c5 { color: {%= Interview.Errors[1].Message %} }</style>");
    const auto text = [](const ParsedPage& page, std::u16string_view id) {
        for (const auto& element : page.Elements()) {
            if (element[u"id"] == id)
                return element.text;
        }
        return CString();
    };
    const auto punctuation = [](const CString& style) {
        return std::ranges::count_if(style.Units(), [](char16_t unit) { return unit == u';' || unit == u'{'; });
    };
    const ParsedPage harmless(PageAfter(u"harmless"));
    for (const CString attack : {CString(u"1;alert(1)"), CString(u"');alert(1)//"), CString(u"*/alert(1)/*"),
                                 CString(u"1</script><script>alert(1)</script>"), CString(u"x onclick=alert(1)"),
                                 CString(u"red;} p { color: red"), kAttacks[0], kAttacks[10]}) {
        SCOPED_TRACE(attack);
        const ParsedPage page(PageAfter(attack));
        EXPECT_EQ(page.Outline(), harmless.Outline());
        for (const CString& code : CodeIn(page))
            EXPECT_EQ(code.Find(u"alert(1)"), -1) << ToUtf8(code);
        // The author's string holds the answer as it was typed.
        const CString script = text(page, u"c2");
        const int start = script.Find(u"var s = ") + 8;
        EXPECT_EQ(ScriptString(script.View().substr(start, script.ReverseFind(u';') - start)), attack);
        // The style sheet has the author's declarations alone.
        EXPECT_EQ(punctuation(text(page, u"c5")), punctuation(text(harmless, u"c5"))) << ToUtf8(text(page, u"c5"));
    }
}

TEST_F(OutsideTextInPages, GivesTheScriptTheJsonOfAQuestionAsCodeWhoseStringsHoldTheAnswer)
{
    // The JSON that "Write" puts into a script block or a handler is the author's code, and the answer in it comes back
    // as typed.
    SurveyBuilder::Element(*screen, Type::Caption)
        .SetLibelle(u"<script id=\"j1\">var q = {%:= Line.ToString() %};</script>"
                    u"<b id=\"j2\" onclick='q = {%:= Line.ToString() %}'>x</b>"
                    u"<b id=\"j3\" onclick=\"q = {%:= Line.ToString() %}\">x</b>");
    const ParsedPage harmless(PageAfter(u"harmless"));
    for (const CString& attack : kAttacks) {
        SCOPED_TRACE(attack);
        const ParsedPage page(PageAfter(attack));
        EXPECT_EQ(page.Outline(), harmless.Outline());
        int read = 0;
        for (const auto& element : page.Elements()) {
            const CString& id = element[u"id"];
            if (!id.View().starts_with(u"j"))
                continue;
            const CString code = id == u"j1" ? element.text : element[u"onclick"];
            const int start = code.Find(u" = ") + 3;
            const int end = code.ReverseFind(u'}') + 1;
            CDataObject parsed;
            ASSERT_TRUE(CJSONParser().Parse(code.Mid(start, end - start), parsed)) << ToUtf8(code);
            EXPECT_EQ(parsed[u"inputValue"].GetString({}), attack) << ToUtf8(id);
            EXPECT_EQ(parsed[u"shortcut"].GetString({}), u"Line");
            ++read;
        }
        EXPECT_EQ(read, 3);
    }
}

TEST_F(OutsideTextInPages, IsCodeInTheScriptAndTheStyleSheetOfADesignPackageAsInTheAuthorsOwn)
{
    // The page writes the files in blocks of their own, where a script or a style sheet reads the answers in them.
    PackageBuilder::Control("Slider")
        .Output("main")
        .Html("[slider]")
        .Content("dynamic", "javascript", "foot", "foot.js", "var n = {%= Q1.Value %};\nvar s = '{%= Q1.Value %}';")
        .Content("dynamic", "css", "foot", "foot.css", "#x { color: {%= Q1.Value %} }")
        .AddTo(survey.Get());
    screen->GetAdrElement(0)->SetResource(static_cast<int>(survey.Get().AccessResources().size()) - 1);
    const auto block = [](const ParsedPage& page, std::u16string_view tag, std::u16string_view start) {
        for (const auto& element : page.All(tag)) {
            if (element.text.View().starts_with(start))
                return element.text;
        }
        return CString();
    };
    const auto punctuation = [](const CString& style) {
        return std::ranges::count_if(style.Units(), [](char16_t unit) { return unit == u';' || unit == u'{'; });
    };
    const ParsedPage harmless(PageAfter(u"harmless"));
    ASSERT_THAT(block(harmless, u"script", u"var n"), Holds(u"'harmless'"));
    for (const CString attack : {CString(u"1;alert(1)//"), CString(u"');alert(1)//"), CString(u"red;} p { color: red"),
                                 kAttacks[0], kAttacks[1], kAttacks[9]}) {
        SCOPED_TRACE(attack);
        const ParsedPage page(PageAfter(attack));
        EXPECT_EQ(page.Outline(), harmless.Outline());
        const CString script = block(page, u"script", u"var n");
        EXPECT_EQ(CodeOf(script).Find(u"alert(1)"), -1) << ToUtf8(script);
        const int start = script.Find(u"var s = ") + 8;
        EXPECT_EQ(ScriptString(script.View().substr(start, script.ReverseFind(u';') - start)), attack);
        const CString style = block(page, u"style", u"#x");
        EXPECT_EQ(punctuation(style), punctuation(block(harmless, u"style", u"#x"))) << ToUtf8(style);
    }
}

TEST_F(OutsideTextInPages, GivesTheSkinTheAnswerInItsStringAndNoMarkerInTheHead)
{
    options.SetResponseSkin(u"s-??Q1??");
    for (const bool withTemplate : {false, true}) {
        if (withTemplate)
            UseTemplate();
        for (const CString attack : {u"{% Write(\"x\") %}", u"??Q1??", u"!!1+1!!", u"a{", u"%}\\\"'</script>"}) {
            SCOPED_TRACE(ToUtf8(attack) + (withTemplate ? " in a page template" : ""));
            const CString html = PageAfter(attack);
            constexpr std::u16string_view kStatement = u"VeltoScript.skinName=";
            const int start = html.Find(kStatement) + CountOf(kStatement);
            ASSERT_GE(start, CountOf(kStatement));
            const CString literal = html.Mid(start, html.Find(u";\r\n", start) - start);
            EXPECT_EQ(ScriptString(literal.View()), u"s-" + attack) << ToUtf8(literal);
            for (const std::u16string_view made : {u"{%", u"%}", u"??", u"!!", u"</"})
                EXPECT_EQ(literal.Find(made), -1) << ToUtf8(literal);
        }
    }
}

TEST_F(OutsideTextInPages, IsReadWhereItLandsAfterTheMarkupThatThePageWritesBetweenTheSections)
{
    // An answer escaped for a script, or for a handler, whose value the browser decodes first.
    const auto asCode = [](const CString& answer) {
        CString code;
        for (const char16_t unit : answer.Units())
            code += IsAsciiLetter(unit) || IsAsciiDigit(unit) ? CString(unit) : Formatted(u"\\u%04x", unit);
        return code;
    };
    const struct {
        const char* name;
        std::function<void()> set;
        bool inTemplate;
    } frames[] = {
        // The text before the content opens a text area that the rows end, with their own.
        {"rows",
         [&] {
             options.SetBeforeContent(u"<textarea id=\"t\">");
             options.SetAfterContent(u"<b id=\"b\" onclick=\"s='??Q1??'\">x</b>");
         },
         true},
        // The header opens a script in which the form and the buttons stand, whose properties hold the answer; and
        // the text after the content opens one in which the buttons below stand.
        {"buttons above",
         [&] {
             options.SetButtonsPosition(Options::ButtonsPosition::Top);
             options.SetHeader(u"<script>var h = \"");
             options.SetBeforeContent(u"\";</script>");
             options.SetNextProperties(u"value=\"??Q1??\"");
         },
         false},
        {"buttons below",
         [&] {
             options.SetButtonsPosition(Options::ButtonsPosition::Bottom);
             options.SetAfterContent(u"<script>var f = \"");
             options.SetFooter(u"\";</script>");
             options.SetNextProperties(u"value=\"??Q1??\"");
         },
         false},
    };
    options.SetErrorDisplayType(Options::ErrorDisplayType::AllInPage);
    errorMessage = u"m";
    for (const auto& [name, set, inTemplate] : frames) {
        options.SetAfterContent(u"");
        set();
        for (const bool withTemplate : {false, true}) {
            if (withTemplate && !inTemplate)
                continue;
            options.SetMainQmp(u"");
            if (withTemplate)
                UseTemplate();
            for (const CString attack : {u"');alert(1)//", u"alert(1)"}) {
                SCOPED_TRACE(ToUtf8(attack) + " after the " + name + (withTemplate ? " in a page template" : ""));
                const CString html = PageAfter(attack);
                for (const CString& code : CodeIn(ParsedPage(html)))
                    EXPECT_EQ(code.Find(u"alert(1)"), -1) << ToUtf8(code);
                EXPECT_THAT(html,
                            Holds(CString(name == std::string_view("rows") ? u"s='" : u"value=\"") + asCode(attack)));
            }
        }
    }
}

TEST_F(OutsideTextInPages, IsReadInTheTextsBeforeAndAfterTheContentAsOne)
{
    // A style sheet that the text before the content opens and the text after it ends, with the rows between.
    options.SetBeforeContent(u"<style>#t::after { content: '");
    options.SetAfterContent(u"??Q1??' }</style>");
    for (const bool withTemplate : {false, true}) {
        if (withTemplate)
            UseTemplate();
        SCOPED_TRACE(withTemplate ? "in a page template" : "in the options' own frame");
        const CString html = PageAfter(u"');alert(1)//");
        EXPECT_THAT(html, AllOf(Holds(u"alert\\0000281\\000029"), Not(Holds(u"');alert"))));
    }
}

TEST_F(OutsideTextInPages, IsSafeInANoscriptElementWhetherTheBrowserRunsScriptsOrNot)
{
    // A browser that runs scripts reads the element's content as raw text up to "</noscript>", wherever that stands,
    // and after it the author's handler is live; one that runs none reads the content as markup.
    SurveyBuilder::Element(*screen, Type::Caption)
        .SetLibelle(u"<noscript><p id=\"n1\" title=\"</noscript><img src=x onerror=go(??Q1??)>\">x</p></noscript>"
                    u"<noscript><p id=\"n2\" title=??Q1??>x</p><p id=\"n3\">??Q1??</p></noscript>"
                    // A page that a frame holds runs no scripts where the outer page runs none.
                    u"<iframe srcdoc=\"<noscript><p id=n4 title=??Q1??>x</p></noscript>\"></iframe>");
    const ParsedPage harmless(PageAfter(u"harmless"));
    for (const CString attack :
         {CString(u"1);alert(2"), CString(u"x onclick=alert(1)"), kAttacks[0], CString(u"</noscript><b>")}) {
        SCOPED_TRACE(attack);
        const CString html = PageAfter(attack);
        // With scripts: the handler's code.
        const int start = html.Find(u"onerror=go(") + 11;
        ASSERT_GT(start, 11);
        const CString code = html.Mid(start, html.Find(u")>\">x</p>", start) - start);
        EXPECT_TRUE(std::ranges::all_of(code.Units(), [](char16_t unit) {
            return IsAsciiLetter(unit) || IsAsciiDigit(unit) || unit == u'\\';
        })) << ToUtf8(code);
        // Without: the markup that the element holds.
        const ParsedPage page(html);
        EXPECT_EQ(page.Outline(), harmless.Outline());
        for (const auto& element : page.All(u"p")) {
            if (element[u"id"] == u"n2")
                EXPECT_EQ(element[u"title"], attack);
            if (element[u"id"] == u"n3")
                EXPECT_EQ(element.text, attack);
        }
        const ParsedPage framed(page.All(u"iframe").at(0)[u"srcdoc"]);
        EXPECT_EQ(framed.Outline(), ParsedPage(harmless.All(u"iframe").at(0)[u"srcdoc"]).Outline());
        EXPECT_EQ(framed.All(u"p").at(0)[u"title"], attack);
    }
}

TEST_F(OutsideTextInPages, IsReadInSvgAndMathMlAsABrowserReadsTheirElements)
{
    // Inside SVG or MathML a title, a text area, a frame or a style is an element as any other, whose content is
    // markup: the links there are live, and so are the addresses that an animation gives a link.
    SurveyBuilder::Element(*screen, Type::Caption)
        .SetLibelle(u"<svg><title><a id=\"v1\" href=\"??Q1??\">x</a></title>"
                    u"<textarea><a id=\"v2\" href='??Q1?\?'>x</a></textarea>"
                    u"<iframe><image id=\"v3\" href=??Q1?? /></iframe>"
                    u"<style><use id=\"v4\" xlink:href=\"??Q1??\"/></style>"
                    u"<a><animate id=\"v5\" attributeName=\"href\" values=\"https://panel.example/; ??Q1??\"/>"
                    u"<set id=\"v6\" attributeName=\"xlink:href\" to=\"??Q1??\"/></a></svg>"
                    u"<math><annotation-xml><xmp><a id=\"v7\" href=\"??Q1??\">x</a></xmp></annotation-xml></math>");
    // The tag of each, read on its own, since the page parser of these tests takes a title or a text area for text.
    const auto addresses = [](const CString& html) {
        CStringArray found;
        for (int id = 1; id <= 7; ++id) {
            const int start = html.Find(Formatted(u"id=\"v%d\"", id));
            if (start < 0)
                continue;
            const ParsedPage tag(u"<x " + html.Mid(start, html.Find(u'>', start) + 1 - start));
            const ParsedPage::Element& element = tag.Elements().at(0);
            for (const CString name : {u"href", u"xlink:href", u"to"}) {
                if (element.Has(name))
                    found.push_back(element[name]);
            }
            // The values of an animation are a list that ";" divides.
            const CString values = element[u"values"];
            for (int first = 0; first >= 0 && element.Has(u"values");) {
                const int end = values.Find(u';', first);
                found.push_back(values.Mid(first, end < 0 ? values.GetLength() - first : end - first));
                first = end < 0 ? end : end + 1;
            }
        }
        return found;
    };
    const std::size_t count = addresses(PageAfter(u"harmless")).size();
    ASSERT_EQ(count, 8);
    for (const CString& attack :
         {CString(u"javascript:alert(1)"), CString(u" JavaScript&#58;alert(1)"), CString(u"x;javascript:alert(1)"),
          CString(u"data:text/html,<script>alert(1)</script>")}) {
        SCOPED_TRACE(attack);
        const CStringArray found = addresses(PageAfter(attack));
        EXPECT_EQ(found.size(), count);
        for (const CString& value : found) {
            const CString read = AsAddress(value);
            EXPECT_FALSE(StartsWithNoCase(read, u"javascript:") || StartsWithNoCase(read, u"data:")) << ToUtf8(value);
        }
    }
}

TEST_F(OutsideTextInPages, IsReadWhereItLandsInTheWholePageThatTheMasterPageAndTheFrameAssemble)
{
    // A script that one text of the author's opens and another ends, with what the page writes between them: the text
    // after the content and the master page after the questions, and the head and the header of the options' frame.
    const auto expectNoCode = [&](const char* where) {
        SCOPED_TRACE(where);
        const ParsedPage harmless(PageAfter(u"harmless"));
        for (const CString& attack : {CString(u"alert(1)"), CString(u"1;alert(1)//"), CString(u"1</script><b>")}) {
            SCOPED_TRACE(attack);
            const ParsedPage page(PageAfter(attack));
            EXPECT_EQ(page.Outline(), harmless.Outline());
            for (const CString& code : CodeIn(page))
                EXPECT_EQ(code.Find(u"alert(1)"), -1) << ToUtf8(code);
        }
    };
    options.SetHeadTag(u"<script id=\"h\">var h = ");
    options.SetHeader(u"{%= Q1.Value %};</script>");
    expectNoCode("in the head and the header");

    options.SetHeadTag({});
    options.SetHeader({});
    options.SetAfterContent(u"<script id=\"t\">var x = ");
    PackageBuilder::Page("Frame")
        .Master("main",
                "<velto-head/><velto-form><velto-questions/>{%= Q1.Value %};</script></velto-form><velto-foot/>")
        .AddTo(survey.Get());
    options.SetMainQmp(u"frame");
    expectNoCode("in the text after the content and the master page");
    // The form block is read where it stands in the page as well.
    PageAfter(u"alert(1)");
    const CInternetOptions::RenderedScreen rendered = Rendered();
    EXPECT_THAT(rendered.Form, AllOf(Holds(u"var x = "), Holds(u"alert\\u00281\\u0029;</script>")));
    EXPECT_THAT(rendered.Html, Holds(rendered.Form));
}

}  // namespace
}  // namespace velto
