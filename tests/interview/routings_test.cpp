/*
 * Checks what routings do to an interview: which questions are asked, how entries are marked, and
 * what is undone when the respondent goes back and answers differently. Most tests add routings to
 * the four questions of a shared fixture, prepare the survey and then let InterviewWalker answer.
 * Finish gives the same answer to the questions that are left and returns the names of those it
 * asked, so one string shows the whole route. BackTo returns to an entry, and the next answer then
 * runs its routings again.
 */
#include <gtest/gtest.h>

#include "quota/quota.h"
#include "quota/quota_question.h"
#include "support/interview_walker.h"
#include "support/printers.h"
#include "support/survey_builder.h"
#include "web-pages/masque_ajax_impact.h"

namespace velto {
namespace {

// GoogleTest creates the fixture anew for each test, so routings do not carry over. The members
// depend on their order: `survey` must come before the references to its questions. Without
// chapters or loops, A, B, C and D are entries 0 to 3, and scripts call them ^1^ to ^4^.
class InterviewRoutings : public testing::Test {
protected:
    std::unique_ptr<CCondition> Is(const CQuestion& question, double value)
    {
        return NumericTest(question, ConditionType::Equal, value);
    }

    SurveyBuilder survey;
    CQuestion& a = survey.Numeric(u"A");
    CQuestion& b = survey.Numeric(u"B");
    CQuestion& c = survey.Single(u"C", {u"x", u"y", u"z"});
    CQuestion& d = survey.Numeric(u"D");
};

TEST_F(InterviewRoutings, UndoExactlyTheirOwnSkips)
{
    survey.Routing(RoutingType::DoNotAsk, a, Is(a, 1), &c);
    survey.Routing(RoutingType::GoTo, b, Is(b, 1));
    InterviewWalker walk(survey.Prepare());
    EXPECT_EQ(walk.Finish(u"1"), u"A B");

    // Going back to B undoes its jump and brings D back, but C stays out, because the skip made
    // from A still holds. Only a new answer to A gives C back.
    walk.BackTo(u"B");
    EXPECT_EQ(walk.Finish(u"2"), u"B D");
    walk.BackTo(u"A");
    EXPECT_EQ(walk.Finish(u"2"), u"A B C D");
}

TEST_F(InterviewRoutings, UndoSkipsThatWereLoadedIntoTheEntries)
{
    const CFiltre& routing = survey.Routing(RoutingType::DoNotAsk, a, Is(a, 1), &c);
    InterviewWalker walk(survey.Prepare());
    walk.Answer(u"2");
    walk.BackTo(u"A");
    CReponse& entry = walk.Entry(u"C");
    // These marks describe a skip as made by entry 0 through the given routing, without that
    // routing having run. Answering A with 2 must recognise it as its own and undo it.
    entry.SetTypeReponse(EntryState::Skipped);
    entry.SetFilteringResponse(0);
    entry.SetFiltreID(routing.GetCodeFiltre());
    EXPECT_EQ(walk.Finish(u"2"), u"A B C D");
}

TEST_F(InterviewRoutings, KeepTheAnswerOfAQuotaQuestionOrAnInvisibleOne)
{
    survey.Routing(RoutingType::Invisible, a, Is(a, 2), &b);
    survey.Routing(RoutingType::DoNotAsk, a, Is(a, 2), &c);
    survey.Routing(RoutingType::DoNotAsk, a, Is(a, 2), &d);
    InterviewWalker walk(survey.Prepare());
    CQuotaQuestion counted;
    counted.SetCodeQuestion(c.GetCodeQuestion());
    walk->GetQuota().AddQuestion(CQuotaConstants::kRootToken, counted, false, -1, false);
    // Without this the test would go on with C as an ordinary question, and the states below would
    // say nothing about quotas.
    ASSERT_TRUE(walk->GetQuota().IsContainsQuestion(c.GetCodeQuestion()));
    walk.Finish(u"1");

    walk.BackTo(u"A");
    // The same kind of routing leaves C hidden, because a quota counts it, but D skipped. Hidden
    // entries keep their answer.
    EXPECT_EQ(walk.Answer(u"2"), u"");
    EXPECT_EQ(walk.State(u"B"), EntryState::Hidden);
    EXPECT_EQ(walk.State(u"C"), EntryState::Hidden);
    EXPECT_EQ(walk.State(u"D"), EntryState::Skipped);

    walk.BackTo(u"A");
    // C comes back with its earlier answer and is marked to be asked again, while D starts from
    // nothing.
    EXPECT_EQ(walk.Answer(u"1"), u"B");
    EXPECT_EQ(walk.State(u"C"), EntryState::AskAgain);
    EXPECT_EQ(walk.Entry(u"C").GetReponseAModalite(), ResponseId(c, 1));
    EXPECT_EQ(walk.State(u"D"), EntryState::ToAsk);
}

TEST_F(InterviewRoutings, RunOnlyAtTheirMomentAndOnEntriesThatWereAsked)
{
    CFiltre& onArrival = survey.Routing(RoutingType::GoTo, b, nullptr, &c);
    onArrival.SetAfter(false);
    onArrival.SetBefore(true);
    CFiltre& ofSkipped = survey.Routing(RoutingType::DoNotAsk, b, nullptr, &d);
    survey.Routing(RoutingType::DoNotAsk, a, nullptr, &c).SetVersions({7});
    // B is left on arrival, so its routing against D does not run, and the one against C is meant
    // for version 7 only. D is therefore still asked.
    EXPECT_EQ(InterviewWalker(survey.Prepare()).Finish(u"1"), u"A C D");
    // Now the routing at B runs although B was skipped, and D drops out. The survey is prepared
    // again after the change.
    ofSkipped.SetEvenWhenSkipped(true);
    EXPECT_EQ(InterviewWalker(survey.Prepare()).Finish(u"1"), u"A C");
}

TEST_F(InterviewRoutings, AskOnlyIfSkipsWhileItsConditionFails)
{
    survey.Routing(RoutingType::AskOnlyIf, a, Is(a, 2), &b);
    InterviewWalker walk(survey.Prepare());
    EXPECT_EQ(walk.Answer(u"1"), u"C");
    walk.BackTo(u"A");
    EXPECT_EQ(walk.Answer(u"2"), u"B");
}

TEST_F(InterviewRoutings, AJumpBackAsksAgainFromItsTarget)
{
    survey.Routing(RoutingType::GoBack, c, Has(c, {1}), &b);
    InterviewWalker walk(survey.Prepare());
    walk.Answer(u"1");
    walk.Answer(u"1");
    // The third answer is for C and meets the condition, so the walk returns to B. Finishing with
    // 2 makes the condition fail, which is what lets the walk get past C this time.
    EXPECT_EQ(walk.Answer(u"1"), u"B");
    EXPECT_EQ(walk.Finish(u"2"), u"B C D");
}

TEST_F(InterviewRoutings, InsideALoopActOnTheirOwnIteration)
{
    survey.BeginLoop(u"Table", LoopType::Table, {u"p", u"q"});
    CQuestion& e = survey.Numeric(u"E");
    CQuestion& f = survey.Numeric(u"F");
    survey.Numeric(u"G");
    CQuestion& h = survey.Numeric(u"H");
    // Two routings start inside the loop and one outside it, at D. The first two may only touch
    // the iteration in which E was answered, while the one at D takes F out of both.
    survey.Routing(RoutingType::DoNotAsk, e, Is(e, 5), &f);
    survey.Routing(RoutingType::GoTo, e, Is(e, 6), &h);
    survey.Routing(RoutingType::DoNotAsk, d, Is(d, 7), &f);
    InterviewWalker walk(survey.Prepare());
    EXPECT_EQ(walk.Finish(u"1"), u"A B C D E:1 F:1 G:1 H:1 E:2 F:2 G:2 H:2");

    walk.BackTo(u"E:2");
    // The jump passes over F:2 and G:2 and stays in the second iteration.
    EXPECT_EQ(walk.Answer(u"6"), u"H:2");
    walk.BackTo(u"E:1");
    walk.Answer(u"5");
    // The 5 given at E:1 removes only F:1. Answering E:2 with 1 this time also undoes its earlier
    // jump, so F:2 and G:2 return.
    EXPECT_EQ(walk.Finish(u"1"), u"G:1 H:1 E:2 F:2 G:2 H:2");
    walk.BackTo(u"D");
    walk.Answer(u"7");
    EXPECT_EQ(walk.Finish(u"1"), u"E:1 G:1 H:1 E:2 G:2 H:2");
}

TEST_F(InterviewRoutings, AFilteredTableLoopFollowsItsSource)
{
    CQuestion& loop = survey.BeginLoop(u"Table", LoopType::Table, {});
    loop.SetTypeLiaison(LinkType::NotAnswered);
    loop.SetCodeQuestionSource(c.GetCodeQuestion());
    // Room for all three responses of C, so that the link alone decides which iterations exist.
    loop.SetNbMaxReponse(3);
    survey.Numeric(u"E");
    InterviewWalker walk(survey.Prepare());
    // Answering C with 1 leaves iterations 2 and 3, and 3 leaves 1 and 2. The iterations keep the
    // numbers of their responses instead of being counted anew.
    EXPECT_EQ(walk.Finish(u"1"), u"A B C D E:2 E:3");
    walk.BackTo(u"C");
    EXPECT_EQ(walk.Finish(u"3"), u"C D E:1 E:2");
}

TEST_F(InterviewRoutings, TheEarliestForcedCompletionHoldsUntilItIsUndone)
{
    CFiltre& screenOut = survey.Routing(RoutingType::GoToWithoutSaving, a, Is(a, 1), &b);
    // The first value is a number and the second is not, so the checks below cover both.
    screenOut.SetValueIfTrue(u"1006");
    screenOut.SetValueIfFalse(u"two");
    survey.Routing(RoutingType::Complete, d);
    InterviewWalker walk(survey.Prepare());
    walk.Finish(u"1");
    EXPECT_EQ(walk->GetCompletionState(), ForcedCompletionState::NoSave);
    EXPECT_TRUE(walk->IsSpeeder());
    EXPECT_EQ(walk->GetSecondaryInterviewCode(), 0);

    // With 2 the condition at A fails, its result is withdrawn and the completion from D takes
    // over. The main code stays 0.
    walk.BackTo(u"A");
    walk.Finish(u"2");
    EXPECT_TRUE(walk->IsMarkedAsComplete());
    EXPECT_EQ(walk->GetMainInterviewCode(), 0);
}

TEST_F(InterviewRoutings, StartAndEndRoutingsRunOutsideTheEntries)
{
    // These routings have no entry to run from: the first two act before A, which is why A is
    // never asked, and the third acts once the entries are done.
    survey.Routing(RoutingType::GoTo, kNoStartQuestion, nullptr, &b);
    survey.Routing(RoutingType::DoNotAsk, kNoStartQuestion, nullptr, &c);
    survey.Routing(RoutingType::GoToIncomplete, kStartAtEnd);
    InterviewWalker walk(survey.Prepare());
    EXPECT_EQ(walk.Finish(u"1"), u"B D");
    EXPECT_TRUE(walk->IsMarkAsIncomplete());
    // The active position is one past the last entry, as the four entries are 0 to 3. The routing
    // at the end leaves D answered.
    EXPECT_EQ(walk->GetReponseActive(), 4);
    EXPECT_EQ(walk.State(u"D"), EntryState::Answered);

    // Stepping back from behind the last entry must make D available again.
    walk->AllerA(4, 3, 1, nullptr, false);
    EXPECT_EQ(walk.Next(), u"D");
}

// A question that a routing has taken out runs none of its own routings, and a jump back does not ask it again,
// whether the routing stands at an earlier question or at the start of the interview.
TEST(SkippedQuestions, StaySkippedFromTheStartAsFromAnEarlierQuestion)
{
    // Both starting points must give the same walk, so each message says which of them failed.
    for (const bool fromStart : {true, false}) {
        SurveyBuilder survey;
        CQuestion& first = survey.Numeric(u"A");
        CQuestion& second = survey.Numeric(u"B");
        CQuestion& skipped = survey.Single(u"C", {u"x", u"y"});
        CQuestion& last = survey.Numeric(u"D");
        survey.Routing(RoutingType::DoNotAsk, fromStart ? kNoStartQuestion : first.GetCodeQuestion(), nullptr,
                       &skipped);
        // An entry without an answer has none of the listed responses, so this condition would
        // hold at C. If a skipped question ran its routings, the interview would end up
        // incomplete.
        survey.Routing(RoutingType::GoToIncomplete, skipped, ClosedTest(skipped, ConditionType::HasNone, {1}));
        // This jump goes back over C, which must not be offered again on the way forward.
        // Answering D with 2 later stops it from repeating.
        survey.Routing(RoutingType::GoBack, kStartAtEnd, NumericTest(last, ConditionType::Equal, 1), &second);
        InterviewWalker walk(survey.Prepare());
        const char* from = fromStart ? "from the start" : "from A";
        EXPECT_EQ(walk.Next(), u"A") << from;
        EXPECT_EQ(walk.Answer(u"1"), u"B") << from;
        EXPECT_EQ(walk.Answer(u"1"), u"D") << from;
        // The end routings jump back to B, and the walk stands just before it.
        EXPECT_EQ(walk.Answer(u"1"), u"A") << from;
        EXPECT_EQ(walk.Next(), u"B") << from;
        EXPECT_EQ(walk.State(u"C"), EntryState::Skipped) << from;
        EXPECT_EQ(walk.Answer(u"1"), u"D") << from;
        EXPECT_EQ(walk.Answer(u"2"), u"") << from;
        EXPECT_FALSE(walk->IsMarkAsIncomplete()) << from;
        EXPECT_EQ(walk->GetMainInterviewCode(), 0) << from;
    }
}

// The interview keeps the state that its earliest routing gave it, and a routing without a start question comes before
// every entry.
TEST(CompletionRoutings, KeepTheStateThatAStartRoutingGave)
{
    for (const bool fromStart : {true, false}) {
        SurveyBuilder survey;
        CQuestion& first = survey.Numeric(u"A");
        survey.Numeric(u"B");
        survey.Routing(RoutingType::GoToIncomplete, fromStart ? kNoStartQuestion : first.GetCodeQuestion())
            .SetValueIfTrue(u"3");
        // It runs last and must not replace the state or the code 3 that the earlier routing has
        // set.
        survey.Routing(RoutingType::Complete, kStartAtEnd);
        InterviewWalker walk(survey.Prepare());
        const char* from = fromStart ? "from the start" : "from A";
        walk.Finish(u"1");
        EXPECT_TRUE(walk->IsMarkAsIncomplete()) << from;
        EXPECT_EQ(walk->GetMainInterviewCode(), 3) << from;
    }
}

TEST_F(InterviewRoutings, AScenarioSkipsWhatLiesOutsideIt)
{
    // B belongs to version 1 and the chapter to version 2, and A chooses between them. E has no
    // version of its own and goes with its chapter.
    b.SetVersions({1});
    survey.BeginChapter(u"Chapter").SetVersions({2});
    survey.Numeric(u"E");
    survey.Routing(RoutingType::ChangeVersion, a, Is(a, 1)).SetVersionId(1);
    survey.Routing(RoutingType::ChangeVersion, a, Is(a, 2)).SetVersionId(2);
    survey.Routing(RoutingType::ChangeLanguage, a, Is(a, 2)).SetLanguageId(SurveyBuilder::kFrench);
    InterviewWalker walk(survey.Prepare());
    EXPECT_EQ(walk.Finish(u"1"), u"A B C D");
    // Changing from version 1 to 2 has to do both at once: take out B, which was already answered,
    // and bring in E.
    walk.BackTo(u"A");
    EXPECT_EQ(walk.Finish(u"2"), u"A C D E");
    EXPECT_EQ(walk->GetErrorLanguage(), 1);
}

TEST_F(InterviewRoutings, ScriptsSetValuesAndGiveBackWhatTheyNoLongerSkip)
{
    // D is not shown, so it is missing from both routes and its value can only come from the
    // routing.
    d.SetVisible(false);
    CFiltre& value = survey.Routing(RoutingType::SetValue, a, Is(a, 1), &d);
    value.SetValueIfTrue(u"10");
    value.SetValueIfFalse(u"^1^ * 100");
    // The script skips B when A is 1 and C otherwise. The second pass needs both halves: B is
    // given back and C is taken out.
    survey.Routing(RoutingType::RunScript, a).SetValueIfTrue(u"If ^1^ = 1 Then\n^2^.Skip()\nElse\n^3^.Skip()\nEndIf");
    InterviewWalker walk(survey.Prepare());
    EXPECT_EQ(walk.Finish(u"1"), u"A C");
    EXPECT_EQ(walk.Entry(u"D").GetReponse(), u"10");
    walk.BackTo(u"A");
    EXPECT_EQ(walk.Finish(u"2"), u"A B");
    // The other value is a script as well, and A is 2 by now, so 2 * 100 gives 200.
    EXPECT_EQ(walk.Entry(u"D").GetReponse(), u"200");
}

TEST_F(InterviewRoutings, LoadedAnswersGetTheirSkipsAndNothingElse)
{
    survey.Routing(RoutingType::DoNotAsk, a, Is(a, 1), &b);
    survey.Routing(RoutingType::ChangeLanguage, a).SetLanguageId(SurveyBuilder::kFrench);
    InterviewWalker walk(survey.Prepare());
    // Storing the answer puts it in place without a walk, as the separate call below is what
    // applies the skips.
    walk.Store(u"A", u"1");
    walk->ApplySkipRoutings();
    EXPECT_EQ(walk.State(u"B"), EntryState::Skipped);
    // The routing that changes the language starts at the same answer but is no skip, so it must
    // not have run.
    EXPECT_EQ(walk->GetLanguageId(), SurveyBuilder::kEnglish);
}

TEST_F(InterviewRoutings, LiveRoutingsReportToThePageWithOutsideTextEscaped)
{
    using enum CMasqueAjaxImpact::ActionType;
    CQuestion& name = survey.Open(u"Name");
    CQuestion& next = survey.Numeric(u"Next");
    survey.Routing(RoutingType::DoNotAsk, name, nullptr, &next).SetDuring(true);
    CFiltre& message = survey.Routing(RoutingType::Message, name);
    message.SetDuring(true);
    message.SetMessage(SurveyBuilder::kEnglish, u"<i>??Name?\?</i>");
    InterviewWalker walk(survey.Prepare());
    walk.Store(u"Name", u"<b>");

    // Name and Next are entries 4 and 5, behind the four of the fixture.
    CMasqueAjaxImpact impact({4, 5});
    std::set<int> executed;
    walk->RunRoutingsFromAToB(4, 6, true, executed, &impact);
    const auto& actions = impact.GetActions();
    // Stops the test here if the number is wrong, since the lines below read both actions by
    // index.
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(std::pair(actions[0].type, actions[0].entry), std::pair(HideQuestion, 5));
    // Only the respondent's "<b>" is escaped; the "<i>" of the author's message stays markup.
    EXPECT_EQ(actions[1].text, u"<i>&lt;b&gt;</i>");
}

}  // namespace
}  // namespace velto
