/*
 * Tests the wizard on templates whose settings stand as marks inside the survey's texts: ## for a
 * text, @@ for a list of responses, && for a condition that keeps an item, ~~ for a file or a
 * further survey. Detect collects the settings, the test puts its choices into them, and Apply
 * writes the finished survey to m_result, so the calls must come in that order. Results are
 * compared as texts or by walking an interview.
 */
#include <gmock/gmock.h>

#include <random>

#include "platform/markup.h"
#include "support/interview_walker.h"
#include "support/temporary_folder.h"
#include "wizard_fixture.h"

namespace velto::wizard_test {
namespace {

// m_settings is both what Detect fills and where a test puts its choices, and repeated calls of
// Apply write to the same m_result.
class ClassicTemplate : public testing::Test {
protected:
    bool Detect() { return m_wizard.IsCustomisableQuestionnaire(m_survey.Get(), m_settings, m_subQuestionnaires); }

    bool Apply(const CString& resourceFolder = {})
    {
        return m_wizard.ApplyCustomisableSettings(m_survey.Get(), m_result, m_settings, resourceFolder, true, false);
    }

    // A failed save is recorded with EXPECT, as ASSERT cannot leave a function that returns a
    // value.
    CString SaveAsXml(SurveyBuilder& survey, std::u16string_view name) const
    {
        CMarkup xml;
        survey.Get().GetQuestionsAsXML(xml, true, true);
        EXPECT_TRUE(xml.Save(m_folder.PathOf(name)));
        return m_folder.PathOf(name);
    }

    // The fields between the bars are a name, the kind, the wizard's question and the path. The
    // file need not exist, which one test uses.
    CString Declaration(std::u16string_view file) const
    {
        return u"~~Pick|survey|Which?|" + m_folder.PathOf(file) + u"~~";
    }

    // Gives the same answer throughout and returns the questions asked. A later walk on m_result
    // relies on the preparation done here.
    CString Route(const CString& answer)
    {
        m_result.PrepareSurveyForCollection(false);
        return InterviewWalker(m_result).Finish(answer);
    }

    SurveyBuilder m_survey;
    Wizard m_wizard;
    SettingList m_settings;
    Wizard::QuestionnaireList m_subQuestionnaires;
    CQuestionnaire m_result;
    TemporaryFolder m_folder;
};

TEST_F(ClassicTemplate, WithEveryKindOfMarkerBecomesASurveyThatInterviewsRouteThrough)
{
    SurveyBuilder module;
    CQuestion& used = module.Single(u"Used", {u"Yes", u"No"});
    used.SetLongCaption(kEnglish, u"##brand##, ##place|Where?##");
    module.Routing(RoutingType::DoNotAsk, used, Has(used, {2}), &module.Open(u"Why"));
    SaveAsXml(module, u"module.XML");

    // The list mark is one of five responses. Three chosen ones take its place, so there are
    // seven, and the maximum of 5 must rise to 7 with them.
    CQuestion& colours = m_survey.Multiple(u"Colours", {u"A", u"@@colours|Colours|||CSV|c.csv@@", u"B", u"C", u"D"});
    colours.SetNbMaxReponse(5);
    colours.SetLongCaption(kEnglish, u"About ##brand=Acme##" + Declaration(u"module.XML"));
    // Kept when brand is Best. Another brand is chosen below, so the chapter goes, and with it
    // Inside, its screen and the routing that tests it.
    CQuestion& chapter = m_survey.BeginChapter(u"Gone&&brand=Best&&");
    CQuestion& inside = m_survey.Open(u"Inside");
    m_survey.End();
    // The # tests how many responses were chosen for colours, and three are. X needs Rome and
    // goes; Y needs Oslo and stays.
    CQuestion& last = m_survey.Single(u"Last&&#colours=3&&", {u"X&&place=Rome&&", u"Y&&place=Oslo&&", u"Z"});
    // B is the third response here and the fifth once the list is filled in, so the condition must
    // follow the response and not its number. BRAND belongs to the same setting as brand.
    m_survey.Routing(RoutingType::DoNotAsk, colours, Has(colours, {3}), &last)
        .SetDescription(u"##BRAND=R&D|Choose the brand##&&place=Oslo&&");
    m_survey.Routing(RoutingType::DoNotAsk, colours, nullptr, &chapter);
    // This routing has no condition and would keep Last from being asked at all, so a walk that
    // reaches Last shows that it was dropped.
    m_survey.Routing(RoutingType::DoNotAsk, colours, nullptr, &last).SetDescription(u"&&place=Rome&&");
    m_survey
        .Routing(RoutingType::DoNotAsk, colours, ScriptTest(Formatted(u"^%d^ = 1", inside.GetCodeQuestion())), &last)
        .SetDescription(u"tests Inside");
    m_survey.BlockScreen({&colours});
    m_survey.BlockScreen({&inside});
    m_survey.BlockScreen({&last});
    m_survey.Screen({});
    AddResource(m_survey.Get(), u"~~Old~~", u"old.png").SetDeleted(true);
    AddResource(m_survey.Get(), u"~~Logo|image~~", u"template.png");

    ASSERT_TRUE(Detect());
    // The choices below go by this order: 0 is brand, 1 colours, 2 place and 5 the image Logo.
    ASSERT_EQ(Listed(m_settings, &CDynamicSettings::id), u"brand|colours|place|ResSurvey_1|Res_0|Res_1");
    EXPECT_EQ(Listed(m_settings[0].options), u"Acme|Best|R&D");
    EXPECT_EQ(m_settings[0].wizardText, u"Choose the brand");
    EXPECT_EQ(m_settings[1].sourceKind, SettingSource::CsvFile);
    m_settings[0].texts[kEnglish] = u"R&D <b>";
    // One chosen text looks like the list mark itself; it must stay text and not be filled in
    // again.
    ChooseResponses(m_settings[1], {u"Red", u"@@colours@@", u"Blue"});
    m_settings[1].responses[0].SetResourcePath(kEnglish, m_folder.Write(u"red.png", "red"));
    m_settings[2].texts[kEnglish] = u"Oslo";
    m_settings[5].texts[kEnglish] = m_folder.Write(u"logo.png", "logo");
    ASSERT_TRUE(Apply());

    const CQuestion& first = m_result.GetQuestion(0);
    EXPECT_EQ(first.GetLongCaption(kEnglish), u"About R&D <b>");
    EXPECT_EQ(Question(m_result, u"Used").GetLongCaption(kEnglish), u"R&D <b>, Oslo");
    EXPECT_EQ(m_result.GetFiltre(0).GetDescription(), u"R&D <b>");
    EXPECT_EQ(ResponsesOf(first), u"A|Red|@@colours@@|Blue|B|C|D");
    EXPECT_EQ(first.GetNbMaxReponse(), 7);
    EXPECT_EQ(ResponsesOf(Question(m_result, u"Last")), u"Y|Z");
    EXPECT_EQ(module_test::LiveRoutings(m_result).Find(u"tests Inside"), -1) << "it tested a question that is gone";
    // The setting is named Res_1, but its picture is resource 0 of the result, as the deleted
    // resource ahead of it no longer counts.
    EXPECT_EQ(BytesOf(m_result.GetResource(0)), "logo");
    EXPECT_EQ(BytesOf(m_result.GetResource(first.GetModalite(1).GetResource())), "red");
    EXPECT_EQ(
        Listed(std::vector{0, 1, 2, 3}, [&](int i) { return m_result.GetEcran(i).IsDeleted() ? u"gone" : u"live"; }),
        u"live|gone|live|live");
    ExpectSoundStructure(m_result);

    EXPECT_EQ(Route(u"1"), u"Colours Used Why Last");
    InterviewWalker walk(m_result);
    // 5 picks B, which skips Last, and 2 at Used skips Why, so Used is the one question left.
    walk.Answer(u"5");
    EXPECT_EQ(walk.Finish(u"2"), u"Used");
}

TEST_F(ClassicTemplate, AnyChosenTextReadsBackUnchanged)
{
    CQuestion& question = m_survey.Open(u"Q##R&D|a > b##");
    // The characters around the mark join with the choice: choosing ] gives ]]>, which ends a
    // section of character data although neither part holds it alone.
    question.SetLongCaption(kEnglish, u"]##R&D##>");
    m_survey.Routing(RoutingType::Message, question).SetDescription(u"(##R&D##)");
    ASSERT_TRUE(Detect());
    ASSERT_EQ(Listed(m_settings, &CDynamicSettings::wizardText), u"a > b");

    for (const CString text : {u"]]>", u"]", u"]>", u"\" Extra=\"&amp;\r\n", u"</Desc><Desc>", u""}) {
        m_settings[0].texts[kEnglish] = text;
        ASSERT_TRUE(Apply());
        EXPECT_EQ(m_result.GetQuestion(0).GetShortcut(), u"Q" + text);
        EXPECT_EQ(m_result.GetQuestion(0).GetLongCaption(kEnglish), u"]" + text + u">");
        EXPECT_EQ(m_result.GetFiltre(0).GetDescription(), u"(" + text + u")");
    }
}

// A chosen text goes in as text wherever its marker stands: in an attribute, an element, a section of character data,
// or the document that a screen's overrides keep inside a text of the template's XML.
TEST_F(ClassicTemplate, AChosenTextThatMarkupMustEscapeReadsBackInEveryPlace)
{
    // The setting t stands in seven places, each with different characters around it, so a failure
    // shows which place it was.
    CQuestion& question = m_survey.Single(u"Q##t##", {u"(##t##)", u"B"});
    question.SetLongCaption(kEnglish, u"<b>##t##</b>");
    m_survey.Routing(RoutingType::Message, question).SetDescription(u"[##t##]");
    CEcran& screen = m_survey.Screen({&question});
    screen.SetQmpProperty(u"title", u"{##t##}", false);
    screen.SetThemeProperty(CInternetTheme::PropId::FontFamily, u"f##t##", false);
    m_survey.Get().GetInternetOptions().SetQmpProperty(u"banner", u"<##t##>");
    ASSERT_TRUE(Detect());
    ASSERT_EQ(Listed(m_settings, &CDynamicSettings::id), u"t");

    // Two entries already look escaped and must come back as typed, not decoded once more.
    std::vector<CString> texts = {
        u"a<b",    u"&", u"&amp;", u"&lt;", u"\"'", u"]]>", u"<x/>", u"</value>", u"\u00e9\u4e2d\U0001F600",
        u" a  b ", u""};
    // And texts drawn from the same pieces, seeds 1 to 100.
    static const char16_t* const kPieces[] = {u"a",          u"<",  u">",   u"&",         u"&amp;", u"&#38;",
                                              u"\"",         u"'",  u"]]>", u"<![CDATA[", u"]",     u"\u00e9",
                                              u"\U0001F600", u"\n", u"\t",  u"##"};
    // Each text has one to six pieces, and a seed gives the same text on every run, so a failure
    // can be repeated. The piece ## puts marks into the choice, where they must stay plain text.
    for (uint32_t seed = 1; seed <= 100; ++seed) {
        std::mt19937 random(seed);
        CString& text = texts.emplace_back();
        for (auto count = 1 + random() % 6; count > 0; --count)
            text += kPieces[random() % std::size(kPieces)];
    }
    for (const CString& text : texts) {
        SCOPED_TRACE(ToUtf8(text));
        m_settings[0].texts[kEnglish] = text;
        ASSERT_TRUE(Apply()) << ToUtf8(m_result.GetLastError());
        const CQuestion& read = m_result.GetQuestion(0);
        CString title;
        CString font;
        const CEcran& readScreen = m_result.GetEcran(0);
        EXPECT_TRUE(readScreen.IsQmpPropertyDefined(u"title", title));
        EXPECT_TRUE(readScreen.IsThemePropertyDefined(CInternetTheme::PropId::FontFamily, font));
        const auto& options = m_result.GetInternetOptions().GetQMPValues();
        // A missing banner reads as none, which cannot equal the expected text, since that begins
        // with an angle bracket.
        const auto banner = options.find(u"banner");
        EXPECT_EQ(std::vector<CString>({read.GetShortcut(), read.GetModalite(0).GetLongCaption(kEnglish),
                                        read.GetLongCaption(kEnglish), m_result.GetFiltre(0).GetDescription(), title,
                                        font, banner == options.end() ? CString(u"none") : banner->second}),
                  std::vector<CString>({u"Q" + text, u"(" + text + u")", u"<b>" + text + u"</b>", u"[" + text + u"]",
                                        u"{" + text + u"}", u"f" + text, u"<" + text + u">"}));
    }
}

TEST_F(ClassicTemplate, OffersTheValuesThatKeepConditionsTest)
{
    // A semicolon splits values and a comma splits conditions, so M;R&D gives two values, and the
    // single & does not end the mark. The expected list is alphabetical, though S stands first
    // here.
    CQuestion& question = m_survey.Single(u"Q&&size=S&&", {u"A&&size=M;R&D&&", u"B"});
    question.SetLongCaption(kEnglish, u"##size##");
    m_survey.Routing(RoutingType::Message, question).SetDescription(u"&&size=XL,unknown=1&&");
    ASSERT_TRUE(Detect());
    EXPECT_EQ(Listed(m_settings[0].options), u"M|R&D|S|XL");
}

TEST_F(ClassicTemplate, AMarkerThatIsNotClosedInItsOwnTextIsRefused)
{
    // The open mark here and the one in Q2## would make a pair if the texts were read as one run.
    // The setting found in good order stays listed, but Apply fails too and leaves m_result empty.
    m_survey.Open(u"Q1").SetLongCaption(kEnglish, u"##good## and ##");
    m_survey.Open(u"Q2##");
    EXPECT_FALSE(Detect());
    EXPECT_EQ(Listed(m_settings, &CDynamicSettings::id), u"good");
    EXPECT_FALSE(Apply());
    EXPECT_EQ(m_result.GetNbreQuestion(), 0);
}

// A screen's page-template values stand in the template's XML as a document inside a text. Marks that open in one
// of its values and close in the next would take the values between them with the marker.
TEST_F(ClassicTemplate, IsRefusedWithTheTargetAsItWasWhenItsXmlOrThatOfASubQuestionnaireCannotBeReadBack)
{
    // a opens a mark that c closes, with the whole of b between them, so b is the value to look
    // for at the end.
    const auto straddle = [](CEcran& screen) {
        screen.SetQmpProperty(u"a", u"##brand", false);
        screen.SetQmpProperty(u"b", u"kept", false);
        screen.SetQmpProperty(u"c", u"x##", false);
    };
    SurveyBuilder module;
    CQuestion& used = module.Single(u"Used", {u"Yes", u"No"});
    straddle(module.Screen({&used}));
    SaveAsXml(module, u"module.xml");
    CQuestion& first = m_survey.Single(u"First", {u"A", u"B"});
    first.SetLongCaption(kEnglish, u"##brand##" + Declaration(u"module.xml"));
    CEcran& screen = m_survey.Screen({&first});
    SurveyBuilder kept;
    kept.Open(u"Kept");
    const auto shortcuts = [](const CQuestionnaire& survey) {
        CString text;
        for (int index = 0; index < survey.GetNbreQuestion(); ++index)
            text += survey.GetQuestion(index).GetShortcut() + u" ";
        return text;
    };

    const std::string swallows = "The marks of a text setting close in another element than the one in which they open";
    // The first round fails in the module and names its setting, the second in the template
    // itself. The end of the round moves the split mark from one to the other.
    for (const std::string& reason :
         {"The questionnaire of the setting ResSurvey_1 cannot be customised: " + swallows, swallows}) {
        // The module's file changes between the rounds, so both lists are emptied and filled anew.
        // Detect accepts the split mark; Apply is what refuses it.
        m_settings.clear();
        m_subQuestionnaires.clear();
        ASSERT_TRUE(Detect());
        Setting(m_settings, u"brand").texts[kEnglish] = u"Acme";
        // The target holds a survey beforehand, so its question Kept shows that a failed Apply
        // changes nothing there.
        m_result = kept.Get();
        EXPECT_FALSE(Apply());
        EXPECT_THAT(ToUtf8(m_result.GetLastError()), testing::HasSubstr(reason));
        EXPECT_EQ(shortcuts(m_result), u"Kept ");
        // And now in the template's own screen as well, with the module's marks closed where they open.
        straddle(screen);
        module.Get().GetAdrEcran(0)->SetQmpProperty(u"c", u"x", false);
        module.Get().GetAdrEcran(0)->SetQmpProperty(u"a", u"##brand##", false);
        SaveAsXml(module, u"module.xml");
    }
    // With each mark closed in its own value the same template goes through, and Used follows
    // First.
    screen.SetQmpProperty(u"c", u"x", false);
    screen.SetQmpProperty(u"a", u"##brand##", false);
    m_settings.clear();
    m_subQuestionnaires.clear();
    ASSERT_TRUE(Detect());
    Setting(m_settings, u"brand").texts[kEnglish] = u"Acme";
    ASSERT_TRUE(Apply()) << ToUtf8(m_result.GetLastError());
    EXPECT_EQ(shortcuts(m_result), u"First Used ");
    CString between;
    EXPECT_TRUE(m_result.GetEcran(0).IsQmpPropertyDefined(u"b", between));
    EXPECT_EQ(between, u"kept");
}

TEST_F(ClassicTemplate, OnlyItsOwnReadableSubQuestionnairesAreMerged)
{
    SurveyBuilder inner;
    // inner.qex and outer.xml declare each other, so detection has to end although the files form
    // a circle. Outer is merged after Second, but Inner is not.
    inner.Open(u"Inner").SetLongCaption(kEnglish, Declaration(u"outer.xml"));
    ASSERT_TRUE(inner.Get().SaveToExchangeFormat(m_folder.PathOf(u"inner.qex"), u"", -1));
    SurveyBuilder outer;
    outer.Open(u"Outer").SetLongCaption(kEnglish, Declaration(u"inner.qex"));
    SaveAsXml(outer, u"outer.xml");
    m_survey.Open(u"First").SetLongCaption(kEnglish, u"~~no|file|named~~");
    m_survey.Open(u"Second").SetLongCaption(kEnglish, Declaration(u"outer.xml"));
    m_survey.Open(u"Third").SetLongCaption(kEnglish, Declaration(u"missing.zev"));
    m_survey.Open(u"Fourth").SetLongCaption(kEnglish, Declaration(u"other.txt"));

    ASSERT_TRUE(Detect());
    const auto state = [](const CDynamicSettings& s) {
        return Formatted(u"%d,%d,%d", s.questionId, s.sourceKind, s.subQuestionnaire != nullptr);
    };
    // The entries of Third and Fourth end in 0, as no survey was read for them; both stay in the
    // result as ordinary questions.
    EXPECT_EQ(Listed(m_settings, state), u"1,0,0|1,3,1|2,3,1|3,0,0|4,3,0");
    ASSERT_TRUE(Apply());
    EXPECT_EQ(Route(u"x"), u"First Second Outer Third Fourth");
}

}  // namespace
}  // namespace velto::wizard_test
