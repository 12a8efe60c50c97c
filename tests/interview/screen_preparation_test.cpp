/*
 * Checks how a screen or page design becomes the one shown in an interview: which entry each
 * element is bound to, where it stands and what its caption says, along with live captions and the
 * conditions of screen groups. The tests build a survey with SurveyBuilder, give the result of its
 * Prepare() to an InterviewWalker, bring the walk to a position and compare what comes out, often
 * as one string that lists the elements. Answers, entry states and the active position live in the
 * walk, so calls on it must come before the preparation that is to see them.
 */
#include <gtest/gtest.h>

#include "platform/random.h"
#include "screens/generation_settings.h"
#include "screens/screen_group.h"
#include "support/interview_walker.h"
#include "support/package_builder.h"
#include "support/printers.h"
#include "support/survey_builder.h"
#include "web-pages/masque_ajax_impact.h"

namespace velto {
namespace {

using enum ScreenElementType;

// The caller owns the copy, and the binding is written there alone. A test can therefore edit its
// design or the entries between two calls and prepare afresh, without traces of the earlier call.
std::unique_ptr<CEcran> Prepared(InterviewWalker& walk, const CEcran& design, bool forDisplay = true)
{
    auto screen = std::make_unique<CEcran>(design);
    walk->PrepareScreenForDisplay(screen.get(), nullptr, nullptr, forDisplay);
    return screen;
}

/// "entry@top" for each element of a type.
CString Places(const InterviewWalker& walk, const CEcran& screen, ScreenElementType type)
{
    // Elements are listed in the order the screen holds them, not from top to bottom, so a
    // response that has moved keeps its slot in the string and shows another top. An element bound
    // to no entry gives an empty name, as in "@1400".
    CString places;
    for (const auto& element : screen.GetElements()) {
        if (element->GetType() == type)
            places.AppendFormat(u"%s@%g ", walk.Name(element->GetPositionSaisie()), element->GetPosition().GetTop());
    }
    return places.TrimRight();
}

TEST(ScreenPreparation, BindsTheCurrentIterationThenTheNextEntryThenTheLast)
{
    SurveyBuilder survey;
    CQuestion& before = survey.Open(u"Before");
    survey.BeginLoop(u"Loop", LoopType::Table, {u"A", u"B"});
    CQuestion& first = survey.Open(u"First");
    CQuestion& second = survey.Open(u"Second");
    survey.End();
    CQuestion& after = survey.Open(u"After");
    const CEcran& design = survey.Screen({&before, &first, &second, &after});
    InterviewWalker walk(survey.Prepare());
    // Four answers fill Before, First:1, Second:1 and First:2, so the walk stands in the second
    // iteration with Second:2 and After still to ask.
    for (int answered = 0; answered < 4; ++answered)
        walk.Answer(u"text");
    ASSERT_EQ(walk.Current(), u"Second:2");

    // First is bound to its answered entry 2 because that belongs to the current iteration. After
    // has an entry ahead, and Before, with none there, falls back to its last one. Each question
    // takes 600 in height with its entry 300 down, hence 300, 900, 1500 and 2100.
    EXPECT_EQ(Places(walk, *Prepared(walk, design), Open), u"Before@300 First:2@900 Second:2@1500 After@2100");
    EXPECT_TRUE(walk.Entry(u"First:2").EstArret());
    EXPECT_TRUE(walk.Entry(u"Second:2").EstArret());
    EXPECT_FALSE(walk.Entry(u"After").EstArret());
    // The shared design must stay unbound, or a later preparation would start from the positions
    // of this one.
    EXPECT_EQ(design.GetElement(1).GetPositionSaisie(), -1);

    // Ahead, an answered entry is taken as one still to ask is, so that the screen reaches no further than the next
    // entry of each question; one that another screen has skipped is passed over.
    walk->SetReponseActive(0);
    walk.Entry(u"Before").SetTypeReponse(EntryState::AskAgain);
    CReponse& entry = walk.Entry(u"First:1");
    entry.SetTypeReponse(EntryState::Skipped);
    walk.Entry(u"First:2").SetTypeReponse(EntryState::ToAsk);
    // The skip now comes from Before, which this same screen shows, so First:1 keeps its place
    // instead of giving way to the next iteration.
    entry.SetFilteringResponse(walk.Position(u"Before"));
    EXPECT_EQ(Places(walk, *Prepared(walk, design), Open), u"Before@300 First:1@900 Second:1@1500 After@2100");
    // Without an origin on this screen the skip counts as foreign and First moves on to entry 2.
    // Second stays at 1, since each question looks ahead for itself.
    entry.SetFilteringResponse(-1);
    EXPECT_EQ(Places(walk, *Prepared(walk, design), Open), u"Before@300 First:2@900 Second:1@1500 After@2100");
}

TEST(ScreenPreparation, TranslatesOnlyForDisplayAndEscapesAnswers)
{
    SurveyBuilder survey;
    survey.Open(u"Name");
    CQuestion& question = survey.Single(u"Q", {u"Item ??ITEMNO??"});
    question.SetLongCaption(SurveyBuilder::kEnglish, u"<i>??Name??.</i>");
    CEcran& design = survey.Screen({&question});
    design.GetAdrElement(0)->SetCaptionUpdate(true);
    design.GetAdrElement(1)->SetHTMLAfter(u"!!2*3!!");
    design.GetAdrElement(1)->SetResource(0);
    PackageBuilder::Control("Any").Output("main").Html("x").AddTo(survey.Get());
    InterviewWalker walk(survey.Prepare());
    walk.Answer(u"<b>");

    const auto screen = walk->CreateScreenForQuestion(1);
    ASSERT_TRUE(screen);
    // The tags of the caption itself survive, while the answer put in for the marker is escaped.
    EXPECT_EQ(screen->GetElement(0).GetLibelle(), u"<i>&lt;b&gt;.</i>");
    EXPECT_EQ(screen->GetElement(0).GetOriginalLibelle(), u"<i>??Name??.</i>");
    // The marker in the response gives "Item 1", and the expression 2*3 in the HTML after it gives
    // "6"; joined they read "Item 16".
    EXPECT_EQ(screen->GetElement(1).GetLibelle() + screen->GetElement(1).GetHTMLAfter(), u"Item 16");
    EXPECT_EQ(screen->GetElement(1).GetQmcIndex(), 1);
    EXPECT_EQ(Prepared(walk, design, false)->GetElement(0).GetLibelle(), u"<i>??Name??.</i>");
    // Name stands on no screen, so there is none to create and the result is null.
    EXPECT_FALSE(walk->CreateScreenForQuestion(0));
}

TEST(ScreenPreparation, RotatesThePlacesOfResponsesWithTheirCaptions)
{
    SurveyBuilder survey;
    CQuestion& question = survey.Single(u"Q", {u"D", u"follows D", u"fixed", u"B", u"A"});
    question.SetOrdreReponse(RotationType::Alphabetical);
    question.GetAdrModalite(1)->SetRotationBehaviour(RotationBehaviour::FollowsPrevious);
    question.GetAdrModalite(2)->SetRotationBehaviour(RotationBehaviour::Fixed);
    CEcran& design = survey.Screen({&question});
    for (int response = 1; response <= 5; ++response)
        SurveyBuilder::Element(design, Caption, &question, ResponseId(question, response));
    InterviewWalker walk(survey.Prepare());
    walk.Next();

    const auto screen = Prepared(walk, design);
    // The places are 300 to 1500 in steps of 300. "fixed" keeps 900, and A, B and D share out the
    // rest in alphabetical order, with "follows D" right behind D: A 300, B 600, D 1200, "follows
    // D" 1500.
    EXPECT_EQ(Places(walk, *screen, OptionButton), u"Q@1200 Q@1500 Q@900 Q@600 Q@300");
    // The separate captions start at 1800 and must take the same permutation within their own
    // places, or texts would stand beside the wrong buttons. The leading Q@0 is the caption of the
    // question, which does not move.
    EXPECT_EQ(Places(walk, *screen, Caption), u"Q@0 Q@2700 Q@3000 Q@2400 Q@2100 Q@1800");
}

// Wherever the generator that scripts share stands.
TEST(ScreenPreparation, KeepsTheScreenOrderOfResponsesWhoseCaptionsSortAlike)
{
    SurveyBuilder survey;
    CQuestion& question = survey.Single(u"Q", {u"b", u"A", u"c", u"B", u"a", u"b"});
    question.SetOrdreReponse(RotationType::Alphabetical);
    CEcran& design = survey.Screen({&question});
    InterviewWalker walk(survey.Prepare());
    walk.Next();
    // Sorted without regard to case, the order is A, a, b, B, b, c, and equal captions keep their
    // screen order. Trying many generator states shows that ties are not broken by chance.
    for (uint32_t state = 0; state < 40; ++state) {
        SRand(state);
        EXPECT_EQ(Places(walk, *Prepared(walk, design), OptionButton), u"Q@900 Q@300 Q@1800 Q@1200 Q@600 Q@1500")
            << state;
    }
}

TEST(ScreenPreparation, RepeatsTheBandForEachIterationThatIsAsked)
{
    SurveyBuilder survey;
    survey.BeginLoop(u"Loop", LoopType::Table, {u"A", u"B", u"C", u"D"});
    CQuestion& question = survey.Open(u"Q");
    survey.End();
    CEcran& design = survey.Screen({&question});
    design.SetSubFormType(SubFormType::Vertical);
    design.GetAdrElement(0)->SetFormPosition(FormPosition::Fixed);
    SurveyBuilder::Element(design, Broadcast).SetFormPosition(FormPosition::AfterBand);
    InterviewWalker walk(survey.Prepare());
    walk.Next();
    walk.Entry(u"Q:2").SetTypeReponse(EntryState::Skipped);

    auto screen = Prepared(walk, design);
    // The skipped second iteration leaves no gap: the bands that remain follow each other 400
    // apart.
    EXPECT_EQ(Places(walk, *screen, Open), u"Q:1@300 Q:3@700 Q:4@1100");
    // Designed at 600, the element after the band is pushed down by the two added bands: 600 + 2 *
    // 400 = 1400.
    EXPECT_EQ(Places(walk, *screen, Broadcast), u"@1400");
    EXPECT_FALSE(walk.Entry(u"Q:4").EstArret());

    design.SetMaxSubForms(u"2");
    // The limit counts the iterations shown, not those passed over, so Q:3 is still the second.
    EXPECT_EQ(Places(walk, *Prepared(walk, design), Open), u"Q:1@300 Q:3@700");

    design.GetAdrElement(1)->SetFormPosition(FormPosition::Fixed);
    // A fixed element ignores the growth of the band and stays at its designed 600.
    EXPECT_EQ(Places(walk, *Prepared(walk, design), Broadcast), u"@600");

    // Counted from a later iteration, the last ones lie past the end of the interview.
    design.SetMaxSubForms(u"");
    design.GetAdrElement(1)->SetFormPosition(FormPosition::Band);
    walk->SetReponseActive(walk.Position(u"Q:3"));
    EXPECT_EQ(Places(walk, *Prepared(walk, design), Open), u"Q:3@300 Q:4@700");
}

TEST(ScreenPreparation, ShowsTheAnswersAndDropsWhatIsNotAsked)
{
    SurveyBuilder survey;
    CQuestion& gate = survey.Single(u"Gate", {u"a", u"b"});
    CQuestion& multiple = survey.Multiple(u"Multiple", {u"c", u"d"});
    multiple.SetTypeLiaison(LinkType::Answered);
    multiple.SetCodeQuestionSource(gate.GetCodeQuestion());
    multiple.SetNbMaxReponse(4);
    CQuestion& number = survey.Numeric(u"Number");
    CQuestion& skippedHere = survey.Open(u"SkippedHere");
    CQuestion& skippedBefore = survey.Open(u"SkippedBefore");
    // This skip starts at Gate, which the screen does not show, so SkippedBefore is dropped from
    // it. The next one starts at Multiple, on the screen itself, so SkippedHere stays, with an
    // empty value.
    survey.Routing(RoutingType::DoNotAsk, gate, nullptr, &skippedBefore);
    survey.Routing(RoutingType::DoNotAsk, multiple, nullptr, &skippedHere);
    survey.Prepare();
    const CEcran& design = survey.Screen({&multiple, &number, &skippedHere, &skippedBefore});
    InterviewWalker walk(survey.Prepare());
    walk.Answer(u"2");
    // The order of the codes matters: a ticked response shows its rank in the answer, so 4 (d)
    // gets 1 and 2 (b) gets 2.
    walk.Answer(u"4;2");
    walk.Store(u"Number", u"7");
    walk.Entry(u"Number").SetTypeReponse(EntryState::AskAgain);
    walk.BackTo(u"Multiple");

    const auto screen = Prepared(walk, design);
    walk->PreparerEcran(screen.get(), true, false);
    CString shown;
    for (const auto& element : screen->GetElements())
        shown.AppendFormat(u"[%s%s%s]", element->GetLibelle(), element->EstChecked() ? u"*" : u"",
                           element->GetValeur());
    // Multiple takes over from Gate only the response answered there, so b appears and a does not.
    EXPECT_EQ(shown, u"[Multiple][b*2][c][d*1][Number][7][SkippedHere][]");
}

TEST(ScreenPreparation, AControlThatManagesALoopCoversAllItsIterations)
{
    SurveyBuilder survey;
    survey.BeginLoop(u"Loop", LoopType::Table, {u"A", u"B"});
    CQuestion& question = survey.Open(u"Q");
    CQuestion& comment = survey.Open(u"Comment");
    survey.End();
    CQuestion& outside = survey.Open(u"Outside");
    survey.BeginLoop(u"Other", LoopType::Table, {u"C"});
    CQuestion& elsewhere = survey.Open(u"Elsewhere");
    survey.End();
    CDOMElement& design = survey.Page({&question});
    CDOMElement& control = *design.GetChild(0)->GetChild(1);
    // Each property holds the code of a question as text, and those questions join the entries
    // that the control covers.
    PackageBuilder grid = PackageBuilder::Control("Grid");
    grid.Output("main", {}, "manageLoopDepth=\"1\"").Html("x").Property("with", "question", "");
    grid.Property("also", "question", "");
    // A question of another loop has no entry in these iterations.
    grid.Property("far", "question", "");
    control.SetControlId(grid.AddTo(survey.Get()).GetPortalId());
    control.SetExtensionProperty(u"with", Formatted(u"%d", comment.GetCodeQuestion()));
    control.SetExtensionProperty(u"also", Formatted(u"%d", outside.GetCodeQuestion()));
    control.SetExtensionProperty(u"far", Formatted(u"%d", elsewhere.GetCodeQuestion()));
    InterviewWalker walk(survey.Prepare());
    walk.Next();

    const auto page = design.CloneTree();
    walk->PreparePageForDisplay(page.get(), nullptr, nullptr, true);
    CString covered;
    for (const int position : page->GetChild(0)->GetChild(1)->GetMasqueResponses())
        covered += walk.Name(position) + (walk->GetReponse(position).EstArret() ? u"! " : u" ");
    // Entries come iteration by iteration, and Outside, which no loop repeats, comes once at the
    // end. Only Q:1 is marked, although the control covers the other entries too.
    EXPECT_EQ(covered, u"Q:1! Comment:1 Q:2 Comment:2 Outside ");
    EXPECT_EQ(control.GetPositionSaisie(), -1);
}

TEST(ScreenPreparation, BindsItsOwnCopyOfAPageAndLeavesTheSharedOneAlone)
{
    SurveyBuilder survey;
    CQuestion& name = survey.Open(u"Name");
    const CDOMElement& design = survey.Page({&name});
    InterviewWalker walk(survey.Prepare());
    std::shared_ptr<CEcranVirtual> shown;
    // No step is taken beforehand: asking for the active screen is enough to bind the first
    // question, at position 0.
    ASSERT_TRUE(walk->GetActiveScreen(shown, nullptr, nullptr, true, true));
    const auto* page = dynamic_cast<const CDOMElement*>(shown.get());
    ASSERT_TRUE(page);
    EXPECT_NE(page, &design);
    EXPECT_EQ(page->GetChild(0)->GetChild(1)->GetPositionSaisie(), 0);
    EXPECT_EQ(design.GetChild(0)->GetChild(1)->GetPositionSaisie(), -1);
    EXPECT_TRUE(walk.Entry(u"Name").EstArret());
}

TEST(LiveCaptions, DependOnTheQuestionsThatTheirMarkersName)
{
    SurveyBuilder survey;
    for (const char16_t* shortcut : {u"Q1", u"Q2", u"Q3"})
        survey.Numeric(shortcut);
    InterviewWalker walk(survey.Prepare());
    // Names outside the questions, such as DATE, and markers left open add nothing. In the third
    // case both the condition and the output count, and the lone quotation mark between the script
    // blocks does not hide Q2.
    const std::pair<CString, std::set<int32_t>> cases[] = {
        {u"??DATE?? !!1 +!! ??Q1", {}},
        {u"!!Q1 + 1!!-!!Q2!! ??Q3??", {1, 2, 3}},
        {u"{% If Q1 > 1 Then %}\"{%= Q2 %}{% EndIf %}", {1, 2}},
        {u"{%= Q1 %} {%= Q2", {1}},
    };
    for (const auto& [caption, expected] : cases) {
        std::set<int32_t> ids;
        bool found = false;
        walk->FindQuestionDependenciesInCaption(caption, 0, ids, found);
        EXPECT_EQ(ids, expected) << caption;
        EXPECT_EQ(found, !expected.empty()) << caption;
    }
}

TEST(LiveCaptions, AreNumberedAsThePageShowsThem)
{
    SurveyBuilder survey;
    CQuestion& name = survey.Open(u"Name");
    CQuestion& echo = survey.Open(u"Echo");
    echo.SetLongCaption(SurveyBuilder::kEnglish, u"Hi ??Name??");
    CEcran& design = survey.Screen({&name, &echo});
    design.GetAdrElement(0)->SetCaptionUpdate(true);
    // This moves the caption of Name below that of Echo, so the order on the page differs from the
    // order in the element list.
    design.GetAdrElement(0)->GetAdrPosition()->SetTop(5000);
    design.GetAdrElement(2)->SetCaptionUpdate(true);
    CDOMElement& page = survey.Page({&echo});
    page.GetChild(0)->GetChild(0)->SetLiveCaption(true);
    InterviewWalker walk(survey.Prepare());
    walk.Next();
    const auto screen = Prepared(walk, design);
    // The answer is stored after the preparation, so the live text must be worked out from the
    // entries as they are now, not taken from the prepared caption.
    walk.Store(u"Name", u"Al");

    std::set<int32_t> triggers;
    screen->FindLiveRoutingTriggers(triggers, &walk.Interview(), {0, 1});
    EXPECT_EQ(triggers, std::set{name.GetCodeQuestion()});
    CStringArray statements;
    walk->RunLiveLabels(*screen, statements, 12);
    // Numbers follow the tops: Echo's caption is 1 and the lowered caption of Name is 2. The last
    // argument, 12, becomes part of each identifier.
    EXPECT_EQ(statements, (CStringArray{u"QuestionHandler.UpdateLiveCaption(\"velto-live12_1\",\"Hi Al\");",
                                        u"QuestionHandler.UpdateLiveCaption(\"velto-live12_2\",\"Name\");"}));

    CMasqueAjaxImpact impact({});
    walk->RunLiveLabels(page, impact, 1);
    ASSERT_EQ(impact.GetActions().size(), 1u);
    EXPECT_EQ(impact.GetActions()[0].selector + impact.GetActions()[0].text, u".velto-live1_1Hi Al");
}

TEST(LiveCaptions, EscapeAnswersOnlyForAWebPage)
{
    SurveyBuilder survey;
    survey.Open(u"Name");
    CQuestion& echo = survey.Open(u"Echo");
    echo.SetLongCaption(SurveyBuilder::kEnglish, u"Hi ??Name??");
    CEcran& design = survey.Screen({&echo});
    design.GetAdrElement(0)->SetCaptionUpdate(true);
    InterviewWalker walk(survey.Prepare());
    walk.Answer(u"<b>");
    const auto screen = Prepared(walk, design, false);

    // Mode and settings are read anew at each call, so one prepared screen serves all three cases.
    // A count other than one gives "none" rather than an access past the end.
    const auto liveText = [&] {
        CMasqueAjaxImpact impact({});
        walk->RunLiveLabels(*screen, impact, 1);
        return impact.GetActions().size() == 1 ? impact.GetActions()[0].text : CString(u"none");
    };
    EXPECT_EQ(liveText(), u"Hi &lt;b&gt;");
    walk->SetMode(InterviewMode::Windows);
    CGenerationSettings& settings = *survey.Get().GetAdrScreenGroup(0)->GetAdrSettings();
    settings.SetInternetScreens(true);
    EXPECT_EQ(liveText(), u"Hi &lt;b&gt;");
    // Plain text needs both the Windows mode and internet screens switched off; either one alone
    // still escapes, as the two checks before show.
    settings.SetInternetScreens(false);
    EXPECT_EQ(liveText(), u"Hi <b>");
}

TEST(ScreenGroups, AreActiveWhenTheirConditionGivesANumberOtherThanZero)
{
    SurveyBuilder survey;
    survey.Numeric(u"Age");
    CScreenGroup& group = survey.ScreenGroup(u"Group");
    InterviewWalker walk(survey.Prepare());
    walk.Answer(u"20");
    // Age is question 1 and holds 20, and both marker forms read it. An empty script sets no
    // condition, whereas a text result or a script that does not parse makes the group inactive.
    const std::pair<CString, bool> cases[] = {
        {u"", true},          {u"^1^ > 18", true},  {u"??1?? > 18", true},
        {u"^1^ > 30", false}, {u"\"text\"", false}, {u"^1^ >", false},
    };
    for (const auto& [script, active] : cases) {
        group.GetAdrSettings()->SetScripts(script);
        EXPECT_EQ(group.IsGroupActive(walk.Interview()), active) << script;
    }

    group.GetAdrSettings()->SetScripts(u"true");
    group.GetAdrSettings()->SetResolution(u"800x600");
    group.GetAdrSettings()->SetBrowser(u"B");
    walk.Interview().SetResolutionX(800);
    walk.Interview().SetResolutionY(600);
    // The script and the resolution already match, but the interview has no identity naming
    // browser B yet. All the conditions must hold together.
    EXPECT_FALSE(group.IsGroupActive(walk.Interview()));
    walk.Interview().SetWebIdentity(u"name:B");
    EXPECT_TRUE(group.IsGroupActive(walk.Interview()));
}

}  // namespace
}  // namespace velto
