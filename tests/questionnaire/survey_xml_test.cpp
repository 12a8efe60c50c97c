/*
 * Checks that a survey survives the trip through its XML text, and that a faulty text is refused
 * without touching what the document held. Import parses a text and reads it into a document,
 * Exported writes a document out, and the round-trip tests compare two such exports. The reading
 * and refusal tests mostly take kHandWritten and swap a fragment of it, while others build a
 * survey with SurveyBuilder. The constant is shared, so a change to its IDs, counts or even its
 * line breaks reaches many tests. Refusal tests start from a survey that holds the one question
 * Kept and look for it after each failed read.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "foundation/xml_tool.h"
#include "model/language.h"
#include "model/survey_tag.h"
#include "model/version.h"
#include "platform/markup.h"
#include "screens/ecran.h"
#include "screens/screen_group.h"
#include "support/document_outlines.h"
#include "support/interview_walker.h"
#include "support/package_builder.h"
#include "web-pages/internet_options.h"
#include "web-pages/internet_theme.h"

namespace velto {
namespace {

// Tests match fragments of this text to the letter, in one case across line breaks and
// indentation. Expected counts come from it as well: six questions, three routings (one for the
// survey, two inside questions) and four screens. It ends right at the closing tag, so cutting one
// character damages that tag.
constexpr char16_t kHandWritten[] = uR"(
<Survey Version="1.0">
  <Languages><Language ID="2057" Default="1"/><Language ID="1036" IETF="fr-FR"/></Languages>
  <Versions><Version ID="4" Name="Short"><Description>Without the loop</Description></Version></Versions>
  <Tags><Tag ID="2" Name="b"/><Tag ID="7" Name="A"/></Tags>
  <Routings><Routing ID="3" StartQuestion="-4" Type="28"><Condition ConditionType="10"/></Routing></Routings>
  <Questions>
    <Question ID="1" Shortcut="Drink" ElementType="question" QuestionType="closed" Tags="7">
      <LongCaption><![CDATA[What do you drink?]]><text Lid="1036"><![CDATA[Que buvez-vous ?]]></text></LongCaption>
      <Modalities>
        <Modality ID="1"><LongCaption>Tea</LongCaption></Modality>
        <Modality ID="2"><LongCaption>Nothing</LongCaption></Modality>
        <Modality ID="3" SemiOpenQuestionID="2"><LongCaption>Other</LongCaption></Modality>
      </Modalities>
      <Routings>
        <Routing ID="1" Type="0" TargetQuestion="6"><Condition ConditionType="12" QuestionID="1" Responses="2"/></Routing>
      </Routings>
      <Questions><Question ID="2" Shortcut="Which" ElementType="question" QuestionType="open"/></Questions>
    </Question>
    <Question ID="3" Shortcut="Cups" ElementType="question" QuestionType="numeric" Min="0" Max="20">
      <Routings>
        <Routing ID="2" Type="1" TargetQuestion="6"><Condition ConditionType="11" QuestionID="3">Cups > 2</Condition></Routing>
      </Routings>
    </Question>
    <Question ID="4" Shortcut="Times" ElementType="loop" QuestionType="table">
      <Modalities>
        <Modality ID="4"><LongCaption>Morning</LongCaption></Modality>
        <Modality ID="5"><LongCaption>Evening</LongCaption></Modality>
      </Modalities>
      <Questions><Question ID="5" Shortcut="Score" ElementType="question" QuestionType="numeric"/></Questions>
    </Question>
    <Question ID="6" Shortcut="Why" ElementType="question" QuestionType="open"/>
  </Questions>
  <ErrorMessages><ErrorMessage ID="103602">Répondez</ErrorMessage></ErrorMessages>
  <ScreenGroups>
    <ScreenGroup ID="5" Name="Web">
      <Screens>
        <Screen ID="1" ForeCol="16777215"><Controls>
          <Control ID="1" Question="1" Type="18"/><Control ID="2" Question="2" Type="5"/>
        </Controls></Screen>
        <Screen ID="2" ForeCol="16777215"><Controls><Control ID="3" Question="3" Type="4"/></Controls></Screen>
        <Screen ID="3" ForeCol="16777215"><Controls><Control ID="4" Question="5" Type="4"/></Controls></Screen>
        <Screen ID="4" ForeCol="16777215"><Controls><Control ID="5" Question="6" Type="5"/></Controls></Screen>
      </Screens>
    </ScreenGroup>
  </ScreenGroups>
  <InternetOptions Name="House style"/>
</Survey>)";

// False means that the text was refused, with the reason in the document's GetLastError. Parser
// errors arrive there too, so callers need nothing from the CMarkup, which is gone on return.
bool Import(CQuestionnaire& document, const CString& text)
{
    CMarkup xml(text);
    return document.FromXML(xml);
}

// The text serves as the measure of equality between documents. Whatever the writer leaves out
// cannot show in such a comparison, so several tests also ask the getters of the document they
// read.
CString Exported(const CQuestionnaire& document, bool withRoutings = true, bool full = true)
{
    CMarkup xml;
    document.GetQuestionsAsXML(xml, withRoutings, full);
    return xml.GetDoc();
}

/// The main element as text, with the children of each name moved together and the names in the reverse order of
/// their first appearance: "<a><b/><c/><b/></a>" becomes "<a><c/><b/><b/></a>". Children of one name keep their
/// order, as do the conditions of a block, whose order is their meaning.
CString Reordered(CMarkup& xml)
{
    // Taken before IntoElem moves the position, because the closing tag and the test for a
    // condition block need it later.
    const CString tag = xml.GetTagName();
    CString text = u"<" + tag;
    CString name;
    CString value;
    for (int index = 0; xml.GetNthAttrib(index, name, value); ++index)
        text += u" " + name + u"=\"" + CXMLTool::EscapeMarkup(value) + u"\"";
    // The parser hands out attribute values and data unescaped, so both are escaped again.
    // Otherwise a condition such as a < b would break the rebuilt text.
    text += u">" + CXMLTool::EscapeMarkup(xml.GetData());

    // A vector rather than a map, since the reversal below needs the names in the order in which
    // they first appeared.
    std::vector<std::pair<CString, CString>> groups;
    xml.IntoElem();
    while (xml.FindElem()) {
        const CString child = xml.GetTagName();
        auto group = std::ranges::find(groups, child, &std::pair<CString, CString>::first);
        // In a condition block each child opens a group of its own even when its name came before.
        // Children A, B, A thus stay A, B, A, where grouping would make them A, A, B.
        if (group == groups.end() || tag == u"ConditionBlock")
            group = groups.insert(groups.end(), {child, CString()});
        // The call steps back out of whatever it enters, so the position is on the same child
        // afterwards and FindElem moves to the next sibling. It fills its own vector, which leaves
        // this iterator valid.
        group->second += Reordered(xml);
    }
    xml.OutOfElem();
    if (tag != u"ConditionBlock")
        std::ranges::reverse(groups);
    for (const auto& [child, children] : groups)
        text += children;
    return text + u"</" + tag + u">";
}

// A fresh parser stands before the root, so FindElem has to select it before the recursion can
// read a main element.
CString Reordered(const CString& document)
{
    CMarkup xml(document);
    xml.FindElem();
    return Reordered(xml);
}

TEST(SurveyXml, DefinesAWholeSurveyByHand)
{
    CQuestionnaire document;
    ASSERT_TRUE(Import(document, kHandWritten)) << document.GetLastError();
    // The digit after each name is its depth: Which and Score are nested in another question and
    // show 2, the rest show 1.
    EXPECT_EQ(OutlineOf(document), u"Drink1 Which2 Cups1 Times1 Score2 Why1");
    // Version 1.0 in the text becomes 506 in the document, and 6 is the highest question ID in the
    // text.
    EXPECT_EQ(std::tuple(document.GetVersion(), document.GetCodeQuestionMax(), document.GetCodeSettingsMax()),
              std::tuple(506, 6, 5));
    EXPECT_EQ(document.GetQuestion(0).GetLongCaption(1036), u"Que buvez-vous ?");
    // The ID in the text joins language and message number: 1036 * 100 + 2 = 103602.
    EXPECT_EQ(document.GetErrorMessage(1036, 2), u"Répondez");
    // The text lists tag 2, named b, before tag 7, named A, yet A comes first, so the index of a
    // tag is not its place in the file.
    EXPECT_EQ(document.GetTag(0).GetId(), 7);
    EXPECT_EQ(document.GetVersion(0).GetLongCaption(), u"Without the loop");
    EXPECT_EQ(document.GetInternetOptions().GetName(), u"House style");
    EXPECT_EQ(FindingsOf([&](auto& results) { return document.CheckScreenGeneration(results); }), u"");

    document.PrepareSurveyForCollection(true);
    // With 1, Which is passed over, as it belongs to response 3, and Why is asked because Cups > 2
    // does not hold. With 2, routing 1 jumps from Drink to question 6, Why. With 3, Which comes
    // up, and Cups > 2 holds, so routing 2 leaves Why out.
    EXPECT_EQ(InterviewWalker(document).Finish(u"1"), u"Drink Cups Score:1 Score:2 Why");
    EXPECT_EQ(InterviewWalker(document).Finish(u"2"), u"Drink Why");
    EXPECT_EQ(InterviewWalker(document).Finish(u"3"), u"Drink Which Cups Score:1 Score:2");

    // Written after the survey was prepared for collection and compared with a document that never
    // was, so preparing must add nothing to the text that a read would not give back.
    const CString text = Exported(document);
    // XML allows a bare > in text, as in the hand-written condition, but the writer escapes it.
    EXPECT_TRUE(text.Contains(u"Cups &gt; 2")) << text;
    CQuestionnaire again;
    ASSERT_TRUE(Import(again, text));
    EXPECT_EQ(Exported(again), text);
}

TEST(SurveyXml, WritesOnlyTheFrameWhenAskedForLeast)
{
    SurveyBuilder survey;
    survey.BeginChapter(u"C");
    // The argument opens D inside C, so what follows lands beneath D. End closes E alone, which
    // makes F its sibling. The routing gives the export something to leave out.
    survey.Routing(RoutingType::Complete, survey.BeginChapter(u"D"));
    survey.BeginChapter(u"E");
    survey.End();
    survey.BeginChapter(u"F");
    // Captions and languages would add elements of their own, so all four chapters lose theirs and
    // the frame alone remains.
    for (int index = 0; index < 4; ++index)
        survey.Get().GetAdrQuestion(index)->DeleteAllCaptions();
    survey.Get().DeleteLanguages();

    CString text = Exported(survey.Get(), false, false);
    // Line breaks and indentation go first, then attributes that merely state a default. The
    // expected text can then be compared exactly without depending on layout.
    for (const char16_t* noise :
         {u"\r", u"\n", u"\t", u"  ", u" Translated=\"0\"", u" ElementType=\"chapter\" Pause=\"0\""})
        text.Replace(noise, u"");
    text.Replace(u" />", u"/>");
    // Order counts within one parent, hence 1, 1, 1 down the chain and 2 for F. Chapters have no
    // responses, so the highest response ID is 0.
    EXPECT_EQ(text, uR"(<Survey Version="1.0" Full="1" MaxQuestionID="4" MaxResponseID="0"><Languages/><Questions>)"
                    uR"(<Question ID="1" Shortcut="C" Order="1"><Questions><Question ID="2" Shortcut="D" Order="1">)"
                    uR"(<Questions><Question ID="3" Shortcut="E" Order="1"/><Question ID="4" Shortcut="F" Order="2"/>)"
                    uR"(</Questions></Question></Questions></Question></Questions></Survey>)");
}

TEST(SurveyXml, CarriesPagesResourcesAndAwkwardCaptions)
{
    SurveyBuilder survey;
    CQuestionnaire& document = survey.Get();
    survey.Language(SurveyBuilder::kFrench);
    // The caption holds the three characters that end a CDATA section, so a writer that put it
    // into one unchanged would cut it short.
    survey.Open(u"A").SetLongCaption(SurveyBuilder::kEnglish, u"a[b[0]]>c");
    survey.Open(u"B").SetShortCaption(SurveyBuilder::kFrench, u"seulement");
    survey.Open(u"C");
    GivePages(document);
    MergePages(document, u"AB");
    // The deleted control must not travel with the survey: of the two resources added here, one
    // arrives in the copy.
    PackageBuilder::Control("Old").AddTo(document).SetDeleted(true);
    document.SetDefaultPageTemplateId(PackageBuilder::Page("Plain").AddTo(document).GetPortalId());

    CQuestionnaire read;
    ASSERT_TRUE(Import(read, Exported(document)));
    EXPECT_EQ(TreesOf(read), TreesOf(document));
    // The ID of the merging page is kept on the question while the tree holds the real parent.
    // Both have to name the same element after a read.
    EXPECT_EQ(Named(read, u"B").GetMergingPageElementId(), PageOf(read, u"B").GetParent()->GetId());
    EXPECT_EQ(Named(read, u"A").GetLongCaption(SurveyBuilder::kEnglish), u"a[b[0]]>c");
    EXPECT_EQ(Named(read, u"B").GetLocalisedShortCaption(SurveyBuilder::kFrench), u"seulement");
    EXPECT_EQ(std::pair(read.GetResourceCount(), read.GetQMPResource()), std::pair(1, 0));
    EXPECT_EQ(Exported(read), Exported(document));
}

TEST(SurveyXml, ReadOverAnotherSurveyKeepsNoneOfItsWebPageSettings)
{
    // What the other survey's settings held: a theme, a page template with a value and a default control.
    const auto used = [] {
        auto document = std::make_unique<CQuestionnaire>();
        EXPECT_TRUE(Import(*document, kHandWritten));
        CInternetOptions& options = document->GetInternetOptions();
        options.SetHeader(u"Their header");
        options.GetAdrTheme()->SetPropertyString(CInternetTheme::PropId::AdditionalCSS, u"theirs.css");
        options.SetMainQmp(u"TheirPage");
        options.GetAdrQMPValues()->emplace(u"colour", u"red");
        options.SetGenerationOptions({{u"closed", {{CInternetOptions::generateQMCName, u"TheirControl"}}}});
        return document;
    };
    // A survey written with settings of its own and without, and one by hand that names none.
    CQuestionnaire styled;
    ASSERT_TRUE(Import(styled, kHandWritten));
    styled.GetInternetOptions().SetFooter(u"Our footer");
    // The temporaries live until the end of this declaration, long enough for Exported to copy
    // them into text.
    const CString texts[] = {Exported(styled), Exported(*used()), Exported(CQuestionnaire()),
                             u"<Survey><Questions><Question ID=\"1\" Shortcut=\"A\"/></Questions></Survey>"};
    for (const CString& text : texts) {
        CQuestionnaire fresh;
        ASSERT_TRUE(Import(fresh, text));
        // A document that was never used gives the expected result, so any difference in the
        // export is something left over from the earlier survey.
        const std::unique_ptr<CQuestionnaire> over = used();
        ASSERT_TRUE(Import(*over, text));
        EXPECT_EQ(Exported(*over), Exported(fresh)) << text;
    }
    // And a read that fails keeps them.
    CString unreadable = kHandWritten;
    // The condition is a self-closing element, so renaming it leaves the XML well-formed. The read
    // fails on the meaning of the text, not in the parser.
    unreadable.Replace(u"<Condition ConditionType=\"12\"", u"<Guess");
    const std::unique_ptr<CQuestionnaire> kept = used();
    const CString before = Exported(*kept);
    EXPECT_FALSE(Import(*kept, unreadable));
    EXPECT_EQ(Exported(*kept), before);
}

TEST(SurveyXml, FillsInWhatASparseFileLeavesOut)
{
    CQuestionnaire document;
    // The gaps are deliberate: no version, no languages, elements without IDs, two questions with
    // ID 2, and a page resource 3 with no resources to match.
    ASSERT_TRUE(Import(document, uR"(<Survey><Questions>
        <Question ID="1" Shortcut="A"><DOMElement Type="5" QuestionId="-1"><Children>
            <DOMElement Type="0"/></Children></DOMElement></Question>
        <Question ID="2" Shortcut="B"><DOMElement Id="7" Type="0"/></Question>
        <Question ID="2" Shortcut="C"/>
        </Questions><Resources/><PageResource>3</PageResource></Survey>)"));
    // Without a version the document gets 604, and without languages it gets 1033. Page resource 3
    // names nothing that exists, so the default template becomes -1.
    EXPECT_EQ(std::tuple(document.GetVersion(), document.GetDefaultLanguageId(), document.GetDefaultPageTemplateId()),
              std::tuple(604, 1033, -1));
    // Each element shows as type#id(children). Elements without an ID are numbered above the
    // highest one given: 7 is taken by B, so the outer element of A gets 8 and its child 9.
    EXPECT_EQ(TreesOf(document), u"0#7()5#8(0#9())");
    // The outer element of A, 8, is taken as a merging page and its child as A's own page, so
    // question and page both point to 8.
    EXPECT_EQ(std::pair(Named(document, u"A").GetMergingPageElementId(), PageOf(document, u"A").GetUnlinkedParentId()),
              std::pair(8, 8));
    // The second question with ID 2 is not refused but gets the next code, 3.
    EXPECT_EQ(Named(document, u"C").GetCodeQuestion(), 3);

    // A wrong root element is refused, and the three questions read before stay.
    EXPECT_FALSE(Import(document, u"<Other/>"));
    EXPECT_EQ(document.GetNbreQuestion(), 3);
}

TEST(SurveyXml, ReadsTheChildrenOfEveryElementInAnyOrder)
{
    CString text = kHandWritten;
    text.Replace(u"Cups > 2</Condition>", u"Cups > 2</Condition><Name>Many</Name><Desc>Heavy drinkers</Desc>");
    // The pattern spans line breaks and indentation of kHandWritten. If that layout changes,
    // nothing is replaced and the count of four routings below fails.
    text.Replace(u"</Routing>\n      </Routings>\n    </Question>\n    <Question ID=\"4\"",
                 u"</Routing><Routing ID=\"4\" Type=\"6\"><Condition ConditionType=\"10\"/><DB>Panel</DB>"
                 u"<Query>SELECT 1</Query></Routing>\n      </Routings>\n    </Question>\n    <Question ID=\"4\"");
    CQuestionnaire classic;
    ASSERT_TRUE(Import(classic, text)) << classic.GetLastError();
    ASSERT_EQ(classic.GetNbreFiltre(), 4);
    // Many options are set so that their elements have several children with different names. An
    // element with a single kind of child has no order to change.
    CInternetOptions& options = classic.GetInternetOptions();
    options.SetPreviousProperties(u"class=back");
    options.SetNextProperties(u"class=next");
    options.SetBeforeButtons(u"<nav>");
    options.SetHeader(u"<header>");
    options.SetBeforeError(u"<em>");
    options.SetTableTag(u"<table>");
    options.SetResponseSkin(u"round");
    options.SetFinalPage(u"Thank you");
    options.SetAlreadyCompletedPage(u"Done before");
    options.SetOutOfQuotaPage(u"Full");
    options.SetMainCss(u"body {}");
    options.SetGenerationOptions({{u"Single", {{CInternetOptions::generateQMCName, u"Radio"}, {u"Columns", u"2"}}}});

    SurveyBuilder paged;
    // This reference is used again after B and C are added, so the builder has to keep references
    // to questions valid as the survey grows.
    const CQuestion& first = paged.Open(u"A");
    paged.Open(u"B");
    paged.Routing(RoutingType::GoTo, first, nullptr, &paged.Open(u"C")).SetName(u"Past B");
    GivePages(paged.Get());
    MergePages(paged.Get(), u"AB");
    paged.Get().SetDefaultPageTemplateId(PackageBuilder::Page("Plain").AddTo(paged.Get()).GetPortalId());

    // The two surveys cover different elements: the first has versions, tags, screens and exit
    // pages, the second merged pages and a page template.
    for (const CQuestionnaire* document : {&classic, &paged.Get()}) {
        const CString written = Exported(*document);
        const CString shuffled = Reordered(written);
        // Compared with a second pass rather than with the export, because Reordered also changes
        // how text is escaped. Had no element children of two names, both passes would give the
        // same text.
        ASSERT_NE(shuffled, Reordered(shuffled)) << "nothing to reorder";
        CQuestionnaire read;
        ASSERT_TRUE(Import(read, shuffled)) << read.GetLastError();
        EXPECT_EQ(Exported(read), written) << ToUtf8(shuffled);
    }
}

TEST(SurveyXml, ReadsTheExitPagesInTheOrderThatTheGuideListsThem)
{
    CQuestionnaire document;
    // The CDATA sections keep the paragraph tags as plain text, and each page must come back with
    // them, under its own getter.
    ASSERT_TRUE(Import(document, uR"(<Survey>
  <InternetOptions>
    <Exit>
      <Final><![CDATA[<p>Thank you.</p>]]></Final>
      <OutOfQuota><![CDATA[<p>We have enough answers.</p>]]></OutOfQuota>
      <Completed><![CDATA[<p>You have answered already.</p>]]></Completed>
    </Exit>
  </InternetOptions>
  <Questions><Question ID="1" Shortcut="Drink" ElementType="question" QuestionType="open"/></Questions>
</Survey>)"));
    const CInternetOptions& options = document.GetInternetOptions();
    EXPECT_EQ(options.GetFinalPage(), u"<p>Thank you.</p>");
    EXPECT_EQ(options.GetOutOfQuotaPage(), u"<p>We have enough answers.</p>");
    EXPECT_EQ(options.GetAlreadyCompletedPage(), u"<p>You have answered already.</p>");
    EXPECT_EQ(OutlineOf(document), u"Drink1");
}

TEST(SurveyXml, NamesARoutingWhoseConditionCannotBeReadAndKeepsTheDocumentAsItWas)
{
    CString text = kHandWritten;
    // The element closes itself, so the text stays well-formed and the error can name the routing,
    // 1, that is left without a condition.
    text.Replace(u"<Condition ConditionType=\"12\"", u"<Guess");
    SurveyBuilder survey;
    survey.Open(u"Kept");
    CQuestionnaire& document = survey.Get();
    EXPECT_FALSE(Import(document, text));
    EXPECT_EQ(document.GetLastError(), u"Cannot read the condition of routing 1");
    EXPECT_EQ(OutlineOf(document), u"Kept1");
    EXPECT_TRUE(Import(document, kHandWritten));
    // A read that succeeds clears the reason left by the failed one before it.
    EXPECT_EQ(document.GetLastError(), u"");
    EXPECT_EQ(std::tuple(document.GetNbreQuestion(), document.GetNbreFiltre(), document.GetNbreEcran()),
              std::tuple(6, 3, 4));
}

TEST(SurveyXml, NamesAScreenWhoseOverridesCannotBeReadAndKeepsTheDocumentAsItWas)
{
    CString text = kHandWritten;
    const CString screen = u"<Screen ID=\"2\" ForeCol=\"16777215\">";
    ASSERT_TRUE(text.Contains(screen));
    // The overrides are XML carried as escaped text inside the screen element. Damage to them
    // leaves the outer document well-formed, so the error comes from reading the screen.
    const auto withOverrides = [&](const CString& overrides) {
        CString changed = text;
        changed.Replace(screen, screen + u"<ThemeQMP>" + CXMLTool::EscapeMarkup(overrides) + u"</ThemeQMP>");
        return changed;
    };
    const CString whole = u"<ThemeQMP><Theme><property><name>BaseFS</name><value>12</value></property></Theme>"
                          u"</ThemeQMP>";
    SurveyBuilder survey;
    survey.Open(u"Kept");
    CQuestionnaire& document = survey.Get();
    // The first 40 characters end just after the < that opens the closing name tag. The second
    // case lacks its final character. The third is well-formed but has the wrong root element.
    for (const CString& damaged : {whole.Left(40), whole.Left(whole.GetLength() - 1), CString(u"<Theme/>")}) {
        SCOPED_TRACE(ToUtf8(damaged));
        EXPECT_FALSE(Import(document, withOverrides(damaged)));
        EXPECT_THAT(ToUtf8(document.GetLastError()),
                    testing::StartsWith("The overrides of the screen 2 cannot be read"));
        EXPECT_EQ(OutlineOf(document), u"Kept1");
    }
    ASSERT_TRUE(Import(document, withOverrides(whole))) << document.GetLastError();
    // Index 1 is the second screen, the one with ID 2 in the text.
    EXPECT_THAT(ToUtf8(document.GetEcran(1).GetThemeAndQmpAsString()), testing::HasSubstr("<value>12</value>"));
}

TEST(SurveyXml, RefusesANumberThatHoldsNoNumberAndTakesAnEmptyOneForNone)
{
    // Each leaves the document well-formed, and each number would otherwise read as the reader's default.
    const struct {
        const char16_t* from;
        const char16_t* to;
        // The start or middle of the expected message. It names the attribute and the element, and
        // in some rows the text that was refused.
        const char* reason;
    } damages[] = {
        {u"Min=\"0\" Max=\"20\"", u"Min=\"0\" Max=\"2O\"",
         "the attribute Max of the element Question holds no number: \"2O\""},
        {u"<Routing ID=\"2\" Type=\"1\" TargetQuestion=\"6\">", u"<Routing ID=\"2\" Type=\"1\" TargetQuestion=\"6x\">",
         "the attribute TargetQuestion of the element Routing holds no number"},
        {u"<Language ID=\"1036\"", u"<Language ID=\"10 36\"", "the attribute ID of the element Language"},
        {u"Default=\"1\"", u"Default=\"yes\"", "the attribute Default of the element Language"},
        {u"<Screen ID=\"2\" ForeCol=\"16777215\">", u"<Screen ID=\"2\" ForeCol=\"#FFFFFF\">",
         "the attribute ForeCol of the element Screen"},
        {u"<Control ID=\"3\" Question=\"3\"", u"<Control ID=\"3\" Question=\"\u0663\"",
         "the attribute Question of the element Control"},
        {u"QuestionID=\"1\" Responses=\"2\"", u"QuestionID=\"1\" Responses=\"2;x\"",
         "the attribute Responses of the element Condition holds no list of numbers: \"2;x\""},
    };
    SurveyBuilder survey;
    survey.Open(u"Kept");
    CQuestionnaire& document = survey.Get();
    for (const auto& [from, to, reason] : damages) {
        SCOPED_TRACE(ToUtf8(CString(to)));
        CString damaged = kHandWritten;
        // Exactly one match proves that the fragment still stands in kHandWritten and that a
        // single place was damaged. Without this, a changed constant would leave the text intact.
        ASSERT_EQ(damaged.Replace(from, to), 1);
        // The rows cover a letter O for a zero, trailing characters, a blank between digits, a
        // word, a colour in hexadecimal, a digit three from another script, and one bad entry in a
        // list.
        EXPECT_FALSE(Import(document, damaged));
        EXPECT_THAT(ToUtf8(document.GetLastError()), testing::StartsWith("The document is damaged: "));
        EXPECT_THAT(ToUtf8(document.GetLastError()), testing::HasSubstr(reason));
        EXPECT_EQ(OutlineOf(document), u"Kept1");
    }

    // An empty text is no value, and blanks around the digits are read past.
    CString text = kHandWritten;
    text.Replace(u"Min=\"0\" Max=\"20\"", u"Min=\"\" Max=\" 20 \"");
    ASSERT_TRUE(Import(document, text)) << document.GetLastError();
    const CQuestion& cups = Named(document, u"Cups");
    // An empty Min reads as kEmptyNumber, not as 0, so a missing bound stays distinct from a bound
    // of zero.
    EXPECT_EQ(std::pair(cups.GetBorneMin(), cups.GetBorneMax()), std::pair(kEmptyNumber, 20.0));

    // The one text that a writer gives that is no number, that of a NaN, reads as it always has.
    SurveyBuilder withNan;
    const CQuestion& count = withNan.Numeric(u"Count");
    withNan.Routing(RoutingType::DoNotAsk, count, NumericTest(count, ConditionType::Less, std::nan("")));
    const CString written = Exported(withNan.Get());
    // Makes sure that the writer really put a NaN into the text. Otherwise the import below would
    // prove nothing.
    ASSERT_TRUE(written.Contains(u"Value1=\"nan\"")) << ToUtf8(written);
    EXPECT_TRUE(Import(document, written)) << document.GetLastError();
}

TEST(SurveyXml, TakesTheVersionOfTheSurveyOnlyFromAVersionAndRefusesAnyOtherText)
{
    // 1.0 gives major version 5. A missing or empty version gives 6, and so does the higher 3.1.
    // Digits are needed on both sides of one dot, and unlike the numbers of other attributes a
    // version may not have a blank in front.
    const struct {
        const char16_t* version;
        int major;  ///< 0 when the document is refused.
    } rows[] = {
        {u"Version=\"1.0\"", 5}, {u"Version=\"2.0\"", 6},  {u"", 6},
        {u"Version=\"\"", 6},    {u"Version=\"3.1\"", 6},  {u"Version=\"1.0x\"", 0},
        {u"Version=\"1,0\"", 0}, {u"Version=\" 1.0\"", 0}, {u"Version=\"1.\"", 0},
        {u"Version=\".0\"", 0},  {u"Version=\"1..0\"", 0}, {u"Version=\"one\"", 0},
    };
    for (const auto& [version, major] : rows) {
        SCOPED_TRACE(ToUtf8(CString(version)));
        SurveyBuilder survey;
        survey.Open(u"Kept");
        CQuestionnaire& document = survey.Get();
        CString text = kHandWritten;
        // The element Versions does not match the pattern, so the attribute of the root is the one
        // place replaced. An empty replacement removes the attribute altogether.
        ASSERT_EQ(text.Replace(u"Version=\"1.0\"", version), 1);
        if (major == 0) {
            EXPECT_FALSE(Import(document, text));
            EXPECT_THAT(ToUtf8(document.GetLastError()),
                        testing::StartsWith("The document is damaged: the attribute Version of the element Survey "
                                            "holds no version: "));
            EXPECT_EQ(OutlineOf(document), u"Kept1");
        } else {
            EXPECT_TRUE(Import(document, text)) << document.GetLastError();
            EXPECT_EQ(document.GetMajorVersion(), major);
        }
    }
}

TEST(SurveyXml, ReadsNothingBesideTheSurveyButBlanksCommentsAndInstructions)
{
    // Blanks, a comment and a processing instruction are what XML itself allows after the root
    // element.
    for (const char16_t* after : {u"\r\n \t", u"<!-- written by hand -->\n", u"<?check done?>"}) {
        CQuestionnaire document;
        EXPECT_TRUE(Import(document, kHandWritten + CString(after))) << document.GetLastError();
        EXPECT_EQ(document.GetNbreQuestion(), 6);
    }
    // A comment before the root is fine, so the second row fails on its second root alone. In the
    // third, CDATA counts as text even though it looks like an element. The last loses its closing
    // character.
    const std::pair<CString, const char16_t*> refused[] = {
        {CString(kHandWritten) + u"\nQuestion 7", u"Text after the root element"},
        {u"<!-- Survey -->" + CString(kHandWritten) + u"<Survey><Questions/></Survey>",
         u"A second root element \"Survey\""},
        {CString(kHandWritten) + u"<![CDATA[<Question/>]]>", u"Text after the root element"},
        {CString(kHandWritten).Left(CString(kHandWritten).GetLength() - 1), u"Error parsing end element tag"},
    };
    // One read after the other, each with its own reason.
    SurveyBuilder survey;
    survey.Open(u"Kept");
    CQuestionnaire& document = survey.Get();
    // All rows go through one document, so a reason left from the previous read would show up as
    // the wrong message.
    for (const auto& [text, reason] : refused) {
        EXPECT_FALSE(Import(document, text));
        EXPECT_THAT(ToUtf8(document.GetLastError()),
                    testing::StartsWith("The document is not well-formed XML: " + ToUtf8(reason)));
        EXPECT_EQ(OutlineOf(document), u"Kept1");
    }
    EXPECT_TRUE(Import(document, kHandWritten));
    EXPECT_EQ(document.GetLastError(), u"");
}

TEST(SurveyXml, KeepsALinkToALaterQuestionForTheStructureCheckToReport)
{
    SurveyBuilder survey;
    // Linked comes before its source, so its source question is not yet known when a reader going
    // through the text reaches it.
    CQuestion& linked = survey.Single(u"Linked", {});
    CQuestion& source = survey.Multiple(u"Source", {u"a", u"b"});
    linked.SetTypeLiaison(LinkType::All);
    linked.SetCodeQuestionSource(source.GetCodeQuestion());

    CQuestionnaire read;
    ASSERT_TRUE(Import(read, Exported(survey.Get())));
    EXPECT_EQ(std::tuple(Named(read, u"Linked").GetTypeLiaison(), Named(read, u"Linked").GetCodeQuestionSource()),
              std::tuple(LinkType::All, source.GetCodeQuestion()));
    EXPECT_EQ(Exported(read), Exported(survey.Get()));
    // Reading keeps the link as written, and the structure check then reports it as finding 34
    // against Linked.
    const CString findings = FindingsOf([&](CQuestionnaire::CheckResults& results) {
        return read.IsQuestionnaireStructureOK(results, false, true, true, false);
    });
    EXPECT_THAT(ToUtf8(findings), testing::HasSubstr("34:Linked"));
}

TEST(SurveyXml, KeepsEachQuestionsShareOfAFreeElementOfAMergingPage)
{
    SurveyBuilder survey;
    CQuestionnaire& document = survey.Get();
    const int32_t a = survey.Open(u"A").GetCodeQuestion();
    const int32_t b = survey.Open(u"B").GetCodeQuestion();
    GivePages(document);
    CDOMElement& mergingPage = MergePages(document, u"AB");
    CDOMElement& shared = AppendElement(document, CDOMElement::Type::Container);
    // Position 1 puts the container between the pages of A and B. It has no question of its own,
    // though its captions belong to one question each.
    mergingPage.RawAdoptChild(1, &shared);
    for (const int32_t question : {a, b}) {
        CDOMElement& caption = AppendElement(document, CDOMElement::Type::Caption);
        caption.SetQuestionId(question);
        shared.RawAdoptChild(-1, &caption);
    }

    CQuestionnaire read;
    ASSERT_TRUE(Import(read, Exported(document)));
    // The trees are compared besides the exports, because an element that the writer dropped would
    // be missing from both texts alike.
    EXPECT_EQ(TreesOf(read), TreesOf(document));
    EXPECT_EQ(Exported(read), Exported(document));
}

TEST(SurveyXml, KeepsTheOrderOfAMergingPageWhereverItsFreeElementsStand)
{
    // Where the free container stands among the pages, and B's caption among the container's children.
    for (const int64_t containerAt : {0, 1, -1}) {
        for (const int64_t captionAt : {0, -1}) {
            SCOPED_TRACE(testing::Message() << containerAt << " " << captionAt);
            // Each of the six combinations gets a new survey, since adopting elements changes the
            // tree for good.
            SurveyBuilder survey;
            CQuestionnaire& document = survey.Get();
            const int32_t a = survey.Open(u"A").GetCodeQuestion();
            const int32_t b = survey.Open(u"B").GetCodeQuestion();
            GivePages(document);
            CDOMElement& mergingPage = MergePages(document, u"AB");
            CDOMElement& shared = AppendElement(document, CDOMElement::Type::Container);
            mergingPage.RawAdoptChild(containerAt, &shared);
            CDOMElement& inner = AppendElement(document, CDOMElement::Type::Container);
            shared.RawAdoptChild(-1, &inner);
            CDOMElement& ofA = AppendElement(document, CDOMElement::Type::Caption);
            ofA.SetQuestionId(a);
            // A's caption sits one level deeper than B's, so a question's elements have to find
            // their place again at different depths.
            inner.RawAdoptChild(-1, &ofA);
            shared.RawAdoptChild(-1, &AppendElement(document, CDOMElement::Type::Caption));
            CDOMElement& ofB = AppendElement(document, CDOMElement::Type::Caption);
            ofB.SetQuestionId(b);
            // At 0, B's caption stands before the inner container with A's, against the order of
            // the questions. At -1 it follows the caption that has no question.
            shared.RawAdoptChild(captionAt, &ofB);

            CQuestionnaire read;
            ASSERT_TRUE(Import(read, Exported(document)));
            EXPECT_EQ(ToUtf8(TreesOf(read)), ToUtf8(TreesOf(document)));
            EXPECT_EQ(Exported(read), Exported(document));
        }
    }
}

TEST(SurveyXml, CutsItsLongNamesBeforeAPairThatWouldNotFit)
{
    // The emoji takes two UTF-16 units, so the name is 254 + 2 = 256 long. A cut at 255 would
    // leave half of the pair, so the expected names stop at 254.
    const CString pairAt255 = CString(u'n', 254) + u"😀";
    CQuestionnaire document;
    ASSERT_TRUE(Import(document, Formatted(uR"(<Survey><Versions><Version ID="4" Name="%s"/></Versions>
        <Tags><Tag ID="2" Name="%s"/></Tags>
        <Questions><Question ID="1" Shortcut="A" ElementType="question" QuestionType="closed"><Modalities><Modality ID="1" EC="%s"><LongCaption>Tea</LongCaption></Modality></Modalities>
        </Question></Questions></Survey>)",
                                           pairAt255, pairAt255, pairAt255)));
    EXPECT_EQ(document.GetAdrVersion(0)->GetShortCaption(), CString(u'n', 254));
    EXPECT_EQ(document.GetAdrTag(0)->GetCaption(), CString(u'n', 254));
    EXPECT_EQ(Named(document, u"A").GetModalite(0).GetEntryCode(), CString(u'n', 254));
}

TEST(SurveyXml, KeepsADeletedResponseDeleted)
{
    SurveyBuilder survey;
    CQuestion& loop = survey.BeginLoop(u"L", LoopType::Table, {u"kept", u"gone"});
    survey.Open(u"S");
    survey.End();
    // One response stays undeleted so that the test would also notice a reader that marks them
    // all.
    loop.GetAdrModalite(1)->SetDeleted(true);

    CQuestionnaire read;
    ASSERT_TRUE(Import(read, Exported(survey.Get())));
    EXPECT_EQ(std::tuple(Named(read, u"L").GetModalite(0).IsDeleted(), Named(read, u"L").GetModalite(1).IsDeleted()),
              std::tuple(false, true));
}

TEST(SurveyXml, KeepsADeletedQuestionDeleted)
{
    SurveyBuilder survey;
    survey.Single(u"Kept", {u"a"});
    survey.Single(u"Gone", {u"b"}).SetDeleted(true);
    survey.BeginChapter(u"Chapter").SetDeleted(true);
    // Marked on its own besides its chapter, so the expected 1 for Inside does not show that a
    // chapter passes its mark on.
    survey.Open(u"Inside").SetDeleted(true);
    survey.End();

    CQuestionnaire read;
    ASSERT_TRUE(Import(read, Exported(survey.Get())));
    CString deleted;
    for (int index = 0; index < read.GetNbreQuestion(); ++index)
        deleted += Formatted(u"%s:%d ", read.GetQuestion(index).GetShortcut(), read.GetQuestion(index).IsDeleted());
    EXPECT_EQ(deleted, u"Kept:0 Gone:1 Chapter:1 Inside:1 ");
    EXPECT_EQ(Exported(read), Exported(survey.Get()));
}

TEST(SurveyXml, CarriesWhatAClassicScreenShowsAndTellsAgainWhetherItsCaptionIsTheDefault)
{
    SurveyBuilder survey;
    const CQuestion& age = survey.Numeric(u"Age");
    const CQuestion& comment = survey.Open(u"Comment");
    CEcran& both = survey.Screen({&age, &comment});
    // With false the screen has no caption of its own and shows the default, which joins its
    // questions as Age, Comment.
    both.SetCaption(u"", false);
    both.SetCheckBoxSize(150);
    both.SetToolboxColour(RGB(1, 2, 3));
    CString error;
    ASSERT_TRUE(
        both.SetThemeAndQmp(u"<ThemeQMP><VeltoDesignPage><property><name>Width</name><value>80%</value></property>"
                            u"</VeltoDesignPage></ThemeQMP>",
                            error));
    // True makes this the screen's own caption, yet its text equals the default for a screen with
    // Age alone. The read below can then no longer tell the two apart.
    survey.Screen({&age}).SetCaption(u"Age", true);
    const CEcran& own = survey.Get().GetEcran(1);
    // Guards the comparison below, where two empty texts would otherwise count as equal.
    ASSERT_FALSE(both.GetThemeAndQmpAsString().IsEmpty());

    CQuestionnaire read;
    ASSERT_TRUE(Import(read, Exported(survey.Get())));
    const CEcran& shown = read.GetEcran(0);
    EXPECT_EQ(std::tuple(shown.IsUseDefaultCaption(), shown.GetCaption(read), shown.GetCheckBoxSize(),
                         shown.GetToolboxColour(), shown.GetThemeAndQmpAsString()),
              std::tuple(true, CString(u"Age, Comment"), int16_t{150}, RGB(1, 2, 3), both.GetThemeAndQmpAsString()));
    // A custom caption that happens to be the default one cannot be told from it.
    EXPECT_EQ(std::tuple(own.IsUseDefaultCaption(), read.GetEcran(1).IsUseDefaultCaption()), std::tuple(false, true));
    EXPECT_EQ(Exported(read), Exported(survey.Get()));
}

}  // namespace
}  // namespace velto
