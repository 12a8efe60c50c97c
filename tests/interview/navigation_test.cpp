#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <latch>
#include <thread>

#include "routing/value_scripts.h"
#include "screens/dom_element.h"
#include "screens/ecran.h"
#include "support/interview_walker.h"
#include "support/printers.h"
#include "support/standard_survey.h"
#include "support/survey_builder.h"

namespace velto {
namespace {

/// The name of the entry that opens the next screen; empty at the end.
CString Show(InterviewWalker& walk)
{
    std::shared_ptr<CEcranVirtual> screen;
    return walk->GetActiveScreen(screen, nullptr, nullptr, true, true) ? walk.Current() : CString();
}

/// Shows and answers screens until the end, and lists them.
CString AnswerScreens(InterviewWalker& walk, const std::map<CString, CString>& answers)
{
    CString names;
    for (CString name = Show(walk); !name.IsEmpty(); name = Show(walk)) {
        const auto answer = answers.find(name);
        walk.Store(walk->GetReponseActive(), answer == answers.end() ? u"1" : answer->second);
        names += name + u' ';
    }
    return names.TrimRight();
}

/// The parameter chooses DOM pages instead of classic screens.
class Navigation : public testing::TestWithParam<bool> {
protected:
    const CQuestionnaire& Prepare()
    {
        if (GetParam())
            survey.Pages();
        else
            survey.Screens();
        return survey.Prepare();
    }

    void AddTour()
    {
        survey.BeginChapter(u"Intro");
        CQuestion& user = survey.Single(u"User", {u"Yes", u"No"});
        CQuestion& age = survey.Numeric(u"Age");
        survey.End();
        survey.BeginLoop(u"Brands", LoopType::Preliminary, {u"A", u"B", u"C", u"D"});
        CQuestion& known = survey.Single(u"Known", {u"Well", u"Hardly"});
        CQuestion& aspects = survey.BeginLoop(u"Aspects", LoopType::Table, {u"Price", u"Taste"});
        survey.Numeric(u"Score");
        survey.End();
        survey.End();
        CQuestion& last = survey.Numeric(u"Last");
        survey.Routing(RoutingType::GoTo, user, Has(user, {2}), &last);
        survey.Routing(RoutingType::DoNotAsk, known, Has(known, {2}), &aspects);
        survey.Routing(RoutingType::DoNotAsk, age, NumericTest(age, ConditionType::Less, 0), &last);
    }

    SurveyBuilder survey;
};

TEST_P(Navigation, FollowsLoopsAndRoutingsAndUndoesThemOnAnotherAnswer)
{
    AddTour();
    InterviewWalker walk(Prepare());
    EXPECT_EQ(AnswerScreens(walk, {{u"User", u"2"}}), u"User Last");

    walk.BackTo(u"User");
    EXPECT_EQ(AnswerScreens(walk, {{u"Brands", u"2;4"}, {u"Known:2", u"2"}}),
              u"User Age Brands Known:2 Known:4 Score:4:1 Score:4:2 Last");

    walk.BackTo(u"Known:2");
    EXPECT_EQ(walk.State(u"Score:4:1"), EntryState::AskAgain);
    EXPECT_EQ(AnswerScreens(walk, {{u"Known:4", u"2"}}), u"Known:2 Score:2:1 Score:2:2 Known:4 Last");
}

TEST_P(Navigation, RepositionsOnAnEarlierScreen)
{
    AddTour();
    InterviewWalker walk(Prepare());
    AnswerScreens(walk, {{u"Brands", u"2;4"}});

    walk->SetCurrentPositionFromString(u"Score:4:1");
    EXPECT_EQ(walk.Current(), u"Score:4:1");
    EXPECT_EQ(walk.State(u"Known:4"), EntryState::Answered);
    EXPECT_EQ(walk.State(u"Score:4:1"), EntryState::AskAgain);

    walk->ReculerUpToExactly(walk.Position(u"Known:2"));
    EXPECT_EQ(walk.Current(), u"Known:2");
    EXPECT_EQ(walk.State(u"Known:4"), EntryState::AskAgain);

    walk->Reposition(walk.Position(u"Age"));
    EXPECT_EQ(walk.Current(), u"Age");
    EXPECT_EQ(walk.State(u"User"), EntryState::Answered);
}

TEST_P(Navigation, ReplayRunsTheRoutingsOfChangedAnswers)
{
    AddTour();
    InterviewWalker walk(Prepare());
    AnswerScreens(walk, {});
    walk.Store(u"User", u"2");
    walk->Reposition(walk.Position(u"Last"));
    EXPECT_EQ(walk.Current(), u"Last");
    EXPECT_EQ(walk.State(u"Age"), EntryState::Skipped);
}

TEST_P(Navigation, GivesUpOnARoutingThatKeepsJumpingBackOverEntriesWithoutScreens)
{
    survey.Numeric(u"First");
    Prepare();
    CQuestion& unseen = survey.Numeric(u"Unseen");
    survey.Routing(RoutingType::GoBack, unseen, nullptr, &unseen).SetEvenWhenSkipped(true);
    survey.Routing(RoutingType::Complete, kStartAtEnd);
    InterviewWalker walk(survey.Prepare());
    walk.Answer(u"1");

    std::unique_ptr<CEcran> screen;
    EXPECT_FALSE(walk->AvancerEcran(screen, nullptr, nullptr, false));
    EXPECT_FALSE(walk->IsMarkedAsComplete());
}

TEST_P(Navigation, GivesUpOnTheNextScreenWhenRoutingsKeepJumpingBackToEntriesWithoutOne)
{
    // The jump goes back to the entry of the routing itself, or to an earlier one; neither has a screen.
    for (const bool toItself : {true, false}) {
        SCOPED_TRACE(toItself);
        survey = SurveyBuilder();
        survey.Numeric(u"First");
        Prepare();
        CQuestion& earlier = survey.Numeric(u"Earlier");
        CQuestion& unseen = survey.Numeric(u"Unseen");
        // Even when skipped, so that it runs on an entry still to be asked.
        survey.Routing(RoutingType::GoTo, unseen, nullptr, toItself ? &unseen : &earlier).SetEvenWhenSkipped(true);
        survey.Routing(RoutingType::Complete, kStartAtEnd);
        InterviewWalker walk(survey.Prepare());
        walk.Answer(u"1");

        EXPECT_EQ(Show(walk), u"");
        EXPECT_FALSE(walk->IsMarkedAsComplete());
    }
}

// A loop that asks for an item each iteration, inside a loop of items: each screen of its question shows the
// iteration that the walk stands on, a reload shows it again, and posting what the screen shows moves on.
TEST_P(Navigation, ShowsTheIterationItStandsOnOfALoopInsideAnother)
{
    survey.BeginLoop(u"Brand", LoopType::Table, {u"A", u"B"});
    survey.BeginLoop(u"Pick", LoopType::Iteration, {u"X", u"Y"});
    survey.Numeric(u"Score");
    survey.End();
    survey.End();
    survey.Numeric(u"Last");
    InterviewWalker walk(Prepare());
    CString posted;
    for (int step = 0; step < 12; ++step) {
        std::shared_ptr<CEcranVirtual> screen;
        if (!walk->GetActiveScreen(screen, nullptr, nullptr, true, true))
            break;
        std::set<int> shown;
        screen->FindEntryPositions(shown, walk.Interview());
        int position = walk->GetReponseActive();
        EXPECT_EQ(shown, std::set<int>{position}) << walk.Current();
        Show(walk);
        EXPECT_EQ(walk->GetReponseActive(), position) << "reload";
        // As a post of the screen: the entry that it shows gets an answer, and Pick the items in turn.
        ASSERT_FALSE(shown.empty());
        position = *shown.begin();
        const bool secondPick = walk->GetCurrentQuestion()->GetShortcut() == u"Pick" &&
                                walk->GetReponse(position).GetReponseSource() != position - 1;
        walk.Store(position, secondPick ? u"2" : u"1");
        posted += walk.Name(position) + u' ';
    }
    EXPECT_EQ(posted.TrimRight(), u"Pick:1:1 Score:1:1 Pick:2:1 Score:1:2 Pick:1:2 Score:2:1 Pick:2:2 Score:2:2 Last");
}

/// Shows and answers screens, at most `most`, each with the answer that `answer` gives for the entry at the position,
/// and lists them as the position and the entries shown, "Rating[Rating Pick:1]"; "(end)" at the end, "(none)" when
/// there is no screen before it.
CString WalkScreens(InterviewWalker& walk, const std::function<CString(const CString&)>& answer, int most = 20)
{
    CString walked;
    for (int step = 0; step < most; ++step) {
        std::shared_ptr<CEcranVirtual> screen;
        if (!walk->GetActiveScreen(screen, nullptr, nullptr, true, true))
            return walked + (walk->GetReponseActive() >= walk->GetNbreReponse() ? u"(end)" : u"(none)");
        std::set<int> shown;
        screen->FindEntryPositions(shown, walk.Interview());
        const CString name = walk.Current();
        walked += name + u'[';
        for (const int position : shown)
            walked += walk.Name(position) + (position == *shown.rbegin() ? u"" : u" ");
        walked += u"] ";
        walk.Store(walk->GetReponseActive(), answer(name));
    }
    return walked;
}

// A question that a Before routing of its own sends back to itself shares its screen with a loop that asks for an
// item each iteration: asked again, it is shown with the iteration that follows it, answered, as when it was first
// shown, and not with the next one to ask, which took the screen over the entries between them and applied the value
// routing there before its time. Here that routing turns the jump on again while the rating is 7: run as the walk
// arrives at it, it sends the walk back once, and the rating is asked again and answered 3; run before its time, it
// sent the walk back for good, and no screen was shown.
TEST_P(Navigation, AsksAgainAQuestionThatItsJumpBackSendsToWithTheIterationAfterIt)
{
    CQuestion& flag = survey.Numeric(u"Flag");
    CQuestion& rating = survey.Numeric(u"Rating");
    CQuestion& pick = survey.BeginLoop(u"Pick", LoopType::Iteration, {u"A", u"B"});
    CQuestion& why = survey.Numeric(u"Why");
    survey.End();
    CQuestion& last = survey.Numeric(u"Last");
    CFiltre* routings[] = {
        &survey.Routing(RoutingType::GoTo, rating, NumericTest(flag, ConditionType::Equal, 1), &rating),
        &survey.Routing(RoutingType::SetValue, rating, nullptr, &flag),
        &survey.Routing(RoutingType::SetValue, why, NumericTest(rating, ConditionType::Equal, 7), &flag)};
    routings[1]->SetValueIfTrue(u"2");
    routings[2]->SetValueIfTrue(u"1");
    for (CFiltre* routing : routings) {
        routing->SetBefore(true);
        routing->SetAfter(false);
    }
    for (const std::vector<const CQuestion*>& questions : {std::vector<const CQuestion*>{&rating, &pick}, {&last}}) {
        if (GetParam())
            survey.Page(questions);
        else
            survey.Screen(questions);
    }
    InterviewWalker walk(survey.Prepare());
    walk.Store(u"Flag", u"1");
    int ratings = 0;
    int picks = 0;
    const CString walked = WalkScreens(walk, [&](const CString& name) {
        if (name == u"Rating")
            return CString(ratings++ == 0 ? u"7" : u"3");
        return name == u"Last" ? CString(u"1") : CString(picks++ == 0 ? u"1" : u"-1");
    });
    EXPECT_EQ(walked, u"Rating[Rating Pick: ] Pick: [Rating Pick: ] Rating[Rating Pick:1] Pick: [Rating Pick: ] "
                      u"Last[Last] (end)");
}

// A loop that asks for an item each iteration shares a screen with a later question of the iteration of a table loop
// that holds both. Shown with that question, it stands for its iteration in the same iteration of the table loop, and
// not for the one in the next, which took the screen over the next iteration's entry and applied its value routing
// before its go-to back, written first, had read the value. Each iteration of the table loop goes back once.
TEST_P(Navigation, ShowsALoopOfItemsWithALaterQuestionInTheIterationThatHoldsBoth)
{
    CQuestion& start = survey.Numeric(u"Start");
    CQuestion& brand = survey.BeginLoop(u"Brand", LoopType::Table, {u"A", u"B"});
    CQuestion& pick = survey.BeginLoop(u"Pick", LoopType::Iteration, {u"X"});
    CQuestion& seen = survey.Numeric(u"Seen");
    survey.End();
    CQuestion& score = survey.Numeric(u"Score");
    survey.End();
    CQuestion& last = survey.Numeric(u"Last");
    CFiltre* routings[] = {
        &survey.Routing(RoutingType::GoTo, brand, NumericTest(seen, ConditionType::Equal, 1), &start),
        &survey.Routing(RoutingType::SetValue, brand, nullptr, &seen)};
    routings[1]->SetValueIfTrue(u"2");
    for (CFiltre* routing : routings) {
        routing->SetBefore(true);
        routing->SetAfter(false);
    }
    for (const std::vector<const CQuestion*>& questions :
         {std::vector<const CQuestion*>{&start}, {&pick, &score}, {&last}}) {
        if (GetParam())
            survey.Page(questions);
        else
            survey.Screen(questions);
    }
    InterviewWalker walk(survey.Prepare());
    for (int position = 0; position < walk->GetNbreReponse(); ++position) {
        if (walk->GetQuestionParNroReponse(position) == &seen)
            walk.Store(position, u"1");
    }
    EXPECT_EQ(WalkScreens(walk, [](const CString&) { return CString(u"1"); }),
              u"Start[Start] Start[Start] Pick: :1[Pick: :1 Score:1] Score:1[Pick:1:1 Score:1] Start[Start] "
              u"Pick:1:1[Pick:1:1 Score:1] Score:1[Pick:1:1 Score:1] Pick: :2[Pick: :2 Score:2] "
              u"Score:2[Pick:1:2 Score:2] Last[Last] (end)");
}

// A routing that jumps back on arrival at an entry takes the walk to its target, and the screen shown is the one
// there, found again alike by a reload.
TEST_P(Navigation, ShowsWhereARoutingOnArrivalJumpsBack)
{
    CQuestion& first = survey.Numeric(u"A");
    CQuestion& second = survey.Numeric(u"B");
    CQuestion& third = survey.Numeric(u"C");
    survey.Numeric(u"D");
    CFiltre& back = survey.Routing(RoutingType::GoTo, third, NumericTest(second, ConditionType::Equal, 1), &first);
    back.SetBefore(true);
    back.SetAfter(false);
    InterviewWalker walk(Prepare());
    EXPECT_EQ(Show(walk), u"A");
    walk.Store(u"A", u"1");
    EXPECT_EQ(Show(walk), u"B");
    walk.Store(u"B", u"1");
    for (int reload = 0; reload < 2; ++reload) {
        EXPECT_EQ(Show(walk), u"A") << reload;
        EXPECT_EQ(walk.State(u"A"), EntryState::AskAgain) << reload;
    }
    walk.Store(u"A", u"1");
    EXPECT_EQ(Show(walk), u"B");
    walk.Store(u"B", u"2");
    EXPECT_EQ(Show(walk), u"C");
    EXPECT_EQ(Show(walk), u"C");
}

// The same jump back, taken by a walk that only finds the next screen and runs no routing as it is shown: it arrives
// where the jump goes too, and stops on nothing that the jump has left behind.
TEST_P(Navigation, StopsWhereARoutingOnArrivalJumpsBackWhenTheScreenIsOnlyFound)
{
    CQuestion& first = survey.Numeric(u"A");
    CQuestion& second = survey.Numeric(u"B");
    CQuestion& third = survey.Numeric(u"C");
    survey.Numeric(u"D");
    CFiltre& back = survey.Routing(RoutingType::GoTo, third, NumericTest(second, ConditionType::Equal, 1), &first);
    back.SetBefore(true);
    back.SetAfter(false);
    const CQuestionnaire& questionnaire = Prepare();
    const std::function<bool(CMasqueSaisie&)> finds[] = {
        [](CMasqueSaisie& interview) {
            std::unique_ptr<CEcran> screen;
            return interview.AvancerEcran(screen, nullptr, nullptr, false);
        },
        [](CMasqueSaisie& interview) {
            std::shared_ptr<CEcranVirtual> screen;
            return interview.GetActiveScreen(screen, nullptr, nullptr, false, true);
        },
    };
    for (const auto& find : finds) {
        InterviewWalker walk(questionnaire);
        EXPECT_EQ(Show(walk), u"A");
        walk.Store(u"A", u"1");
        EXPECT_EQ(Show(walk), u"B");
        walk.Store(u"B", u"1");
        EXPECT_TRUE(find(walk.Interview()));
        EXPECT_EQ(walk.Current(), u"A");
        EXPECT_EQ(walk.State(u"C"), EntryState::AskAgain);
    }
}

// A routing on arrival that takes out its own entry as the screen is shown, once a value set on arrival lets it: the
// walk goes on to the next screen, which a reload shows again.
TEST_P(Navigation, GoesOnWhenARoutingTakesOutTheEntryShown)
{
    survey.Numeric(u"A");
    CQuestion& second = survey.Numeric(u"B");
    survey.Numeric(u"C");
    CFiltre& skip =
        survey.Routing(RoutingType::DoNotAsk, second, NumericTest(second, ConditionType::Equal, 2), &second);
    CFiltre& value = survey.Routing(RoutingType::SetValue, second, nullptr, &second);
    value.SetValueIfTrue(u"2");
    for (CFiltre* routing : {&skip, &value}) {
        routing->SetBefore(true);
        routing->SetAfter(false);
    }
    InterviewWalker walk(Prepare());
    EXPECT_EQ(Show(walk), u"A");
    walk.Store(u"A", u"1");
    for (int reload = 0; reload < 2; ++reload)
        EXPECT_EQ(Show(walk), u"C") << reload;
    EXPECT_EQ(walk.State(u"B"), EntryState::Skipped);
}

// An end routing that jumps back takes the walk on to the screen at its target, which a reload shows again: the
// interview has not ended.
TEST_P(Navigation, GoesOnWhereAnEndRoutingJumpsBack)
{
    survey.Numeric(u"A");
    CQuestion& second = survey.Numeric(u"B");
    survey.Routing(RoutingType::GoBack, kStartAtEnd, NumericTest(second, ConditionType::Equal, 1), &second);
    InterviewWalker walk(Prepare());
    EXPECT_EQ(Show(walk), u"A");
    walk.Store(u"A", u"1");
    EXPECT_EQ(Show(walk), u"B");
    walk.Store(u"B", u"1");
    for (int reload = 0; reload < 2; ++reload)
        EXPECT_EQ(Show(walk), u"B") << reload;
    walk.Store(u"B", u"2");
    EXPECT_EQ(Show(walk), u"");
    EXPECT_EQ(walk->GetReponseActive(), walk->GetNbreReponse());
}

// A walk that gives up on a routing that keeps jumping back on arrival has not reached the end, and runs no end
// routing.
TEST_P(Navigation, RunsNoEndRoutingOnAWalkThatGivesUp)
{
    survey.Numeric(u"A");
    CQuestion& looping = survey.Numeric(u"B");
    survey.Numeric(u"C");
    CFiltre& back = survey.Routing(RoutingType::GoBack, looping, nullptr, &looping);
    back.SetBefore(true);
    back.SetAfter(false);
    survey.Routing(RoutingType::Complete, kStartAtEnd);
    InterviewWalker walk(Prepare());
    EXPECT_EQ(Show(walk), u"A");
    walk.Store(u"A", u"1");
    EXPECT_EQ(Show(walk), u"");
    EXPECT_FALSE(walk->IsMarkedAsComplete());
}

// The walk that reaches the end runs the end routings once, beside one that ends the interview there: a routing at
// the end that counts, calls out or imports does so once for each request that finds the interview at its end.
TEST_P(Navigation, RunsTheEndRoutingsOnceOnReachingTheEnd)
{
    for (const RoutingType ending :
         {RoutingType::SetValue, RoutingType::Complete, RoutingType::GoToIncomplete, RoutingType::GoToWithoutSaving}) {
        SurveyBuilder built;
        CQuestion& counted = built.Numeric(u"A");
        built.Routing(RoutingType::SetValue, kStartAtEnd, nullptr, &counted)
            .SetValueIfTrue(Formatted(u"^%d^ + 1", counted.GetCodeQuestion()));
        if (ending != RoutingType::SetValue)
            built.Routing(ending, kStartAtEnd);
        if (GetParam())
            built.Pages();
        else
            built.Screens();
        InterviewWalker walk(built.Prepare());
        EXPECT_EQ(Show(walk), u"A");
        walk.Store(u"A", u"1");
        EXPECT_EQ(Show(walk), u"");
        EXPECT_EQ(walk->GetReponse(0).GetReponse(), u"2") << static_cast<int>(ending);
        EXPECT_EQ(Show(walk), u"");
        EXPECT_EQ(walk->GetReponse(0).GetReponse(), u"3") << static_cast<int>(ending);
    }
}

// A Before routing of a later question of the screen, run as the screen is shown, may answer an earlier one of it:
// the screen shown is the one that a reload shows, with the same entries.
TEST_P(Navigation, ShowsAScreenAsAReloadShowsItWhenARoutingOfItAnswersOneOfItsQuestions)
{
    CQuestion& first = survey.Numeric(u"A");
    CQuestion& filled = survey.Numeric(u"B");
    CQuestion& last = survey.Numeric(u"C");
    CFiltre& routing = survey.Routing(RoutingType::SetValue, last, nullptr, &filled);
    routing.SetBefore(true);
    routing.SetAfter(false);
    routing.SetValueIfTrue(u"7");
    if (GetParam())
        survey.Page({&first, &filled, &last});
    else
        survey.Screen({&first, &filled, &last});
    InterviewWalker walk(survey.Prepare());
    CString shown[2];
    for (CString& entries : shown) {
        std::shared_ptr<CEcranVirtual> screen;
        ASSERT_TRUE(walk->GetActiveScreen(screen, nullptr, nullptr, true, true));
        std::set<int> positions;
        screen->FindEntryPositions(positions, walk.Interview());
        entries = Formatted(u"%d:", walk->GetReponseActive());
        for (const int position : positions)
            entries += Formatted(u" %d", position);
    }
    EXPECT_EQ(shown[1], shown[0]);
    EXPECT_EQ(walk->GetReponse(1).GetReponse(), u"7");
}

// A Before routing of a later question of the screen, run as the screen is shown, may change what a Before routing
// of an earlier one decides: here B hides itself, after which A's routing holds. A go-to then leaves A for C, and a
// go-back to A sends the walk back to A for good, so that it gives up. The first request shows what a reload shows.
TEST_P(Navigation, ShowsAScreenAsAReloadShowsItWhenARoutingOfItChangesWhatAnEarlierOneDecides)
{
    const struct {
        RoutingType type;
        const char16_t* target;
        const char16_t* shown;
    } cases[] = {
        {RoutingType::GoTo, u"C", u"0 1 2 at 2"},
        {RoutingType::GoBack, u"A", u"no screen at -1"},
    };
    for (const auto& each : cases) {
        SurveyBuilder built;
        CQuestion& first = built.Numeric(u"A");
        CQuestion& hidden = built.Numeric(u"B");
        CQuestion& last = built.Numeric(u"C");
        CQuestion& target = each.target == CString(u"A") ? first : last;
        CFiltre& hide = built.Routing(RoutingType::Invisible, hidden, nullptr, &hidden);
        CFiltre& jump = built.Routing(each.type, first, NumericTest(hidden, ConditionType::Less, 7), &target);
        for (CFiltre* routing : {&hide, &jump}) {
            routing->SetBefore(true);
            routing->SetAfter(false);
        }
        if (GetParam())
            built.Page({&first, &hidden, &last});
        else
            built.Screen({&first, &hidden, &last});
        InterviewWalker walk(built.Prepare());
        for (const char* request : {"first", "reload"}) {
            std::shared_ptr<CEcranVirtual> screen;
            CString entries = u"no screen";
            if (walk->GetActiveScreen(screen, nullptr, nullptr, true, true)) {
                std::set<int> positions;
                screen->FindEntryPositions(positions, walk.Interview());
                entries.Empty();
                for (const int position : positions)
                    entries += Formatted(entries.IsEmpty() ? u"%d" : u" %d", position);
            }
            EXPECT_EQ(entries + Formatted(u" at %d", walk->GetReponseActive()), CString(each.shown))
                << "go to " << CString(each.target) << ", " << request;
        }
    }
}

// A Before routing that counts does so as the walk arrives at its entry and again as the screen is shown, and one of
// a later question of the screen as the screen is prepared and again as it is shown; a reload or a return arrives at
// no entry. A screen that its own routings change, here D's answering C, is prepared again and still shown once.
TEST_P(Navigation, CountsTheBeforeRoutingsOfAScreenOnceForEachTimeThatItIsShownOrArrivedAt)
{
    for (const bool answering : {false, true}) {
        SurveyBuilder built;
        CQuestion& first = built.Numeric(u"A");
        CQuestion& opening = built.Numeric(u"B");
        CQuestion& later = built.Numeric(u"C");
        CQuestion& last = built.Numeric(u"D");
        std::vector<CFiltre*> routings;
        if (answering) {
            routings.push_back(&built.Routing(RoutingType::SetValue, last, nullptr, &later));
            routings.back()->SetValueIfTrue(u"7");
        }
        for (CQuestion* counting : {&first, &later}) {
            CQuestion& counted = built.Numeric(u"N" + counting->GetShortcut());
            routings.push_back(&built.Routing(RoutingType::SetValue, *counting, nullptr, &counted));
            routings.back()->SetValueIfTrue(Formatted(u"^%d^ + 1", counted.GetCodeQuestion()));
        }
        for (CFiltre* routing : routings) {
            routing->SetBefore(true);
            routing->SetAfter(false);
        }
        if (GetParam()) {
            built.Page({&opening, &later, &last});
            built.Pages();
        } else {
            built.Screen({&opening, &later, &last});
            built.Screens();
        }
        InterviewWalker walk(built.Prepare());
        walk.Store(u"NA", u"0");
        walk.Store(u"NC", u"0");
        const struct {
            const char* request;
            const char16_t* shown;
            const char16_t* counts;
        } steps[] = {
            {"first", u"A", u"2 0"},  {"reload", u"A", u"3 0"}, {"next", u"B", u"3 2"},
            {"reload", u"B", u"3 4"}, {"back", u"A", u"4 4"},   {"next", u"B", u"4 6"},
        };
        for (const auto& step : steps) {
            if (step.request == std::string_view("next"))
                walk.Store(u"A", u"1");
            else if (step.request == std::string_view("back"))
                walk.BackTo(u"A");
            EXPECT_EQ(Show(walk), step.shown) << step.request;
            EXPECT_EQ(walk.Entry(u"NA").GetReponse() + u' ' + walk.Entry(u"NC").GetReponse(), step.counts)
                << step.request << " to " << CString(step.shown) << (answering ? ", D answering C" : "");
            // On a classic screen C, once answered, is passed over, and its routing runs only as the screen is
            // prepared.
            if (answering && step.shown == CString(u"B"))
                break;
        }
    }
}

// The skips of an earlier question's Before routing are read again on what the later ones changed, while its routing
// that counts does so once for each showing, as before: twice on the way to the screen, once for a reload.
TEST_P(Navigation, ReadsTheSkipsOfAScreenAgainAndCountsOnceForEachShowing)
{
    CQuestion& first = survey.Numeric(u"A");
    CQuestion& hidden = survey.Numeric(u"B");
    CQuestion& skipped = survey.Numeric(u"C");
    CQuestion& counted = survey.Numeric(u"N");
    CFiltre& hide = survey.Routing(RoutingType::Invisible, hidden, nullptr, &hidden);
    CFiltre& skip = survey.Routing(RoutingType::DoNotAsk, first, NumericTest(hidden, ConditionType::Less, 7), &skipped);
    CFiltre& count = survey.Routing(RoutingType::SetValue, first, nullptr, &counted);
    count.SetValueIfTrue(Formatted(u"^%d^ + 1", counted.GetCodeQuestion()));
    for (CFiltre* routing : {&hide, &skip, &count}) {
        routing->SetBefore(true);
        routing->SetAfter(false);
    }
    if (GetParam())
        survey.Page({&first, &hidden, &skipped});
    else
        survey.Screen({&first, &hidden, &skipped});
    InterviewWalker walk(survey.Prepare());
    walk.Store(u"N", u"0");
    for (const CString counts : {u"2", u"3"}) {
        EXPECT_EQ(Show(walk), u"A");
        EXPECT_EQ(walk.State(u"C"), EntryState::Skipped);
        EXPECT_EQ(walk.Entry(u"N").GetReponse(), counts);
    }
}

// A go-to that ends the interview as it jumps, taken on the screen's skips read again once B has hid itself, ends it
// as the same go-to does when it holds from the first: the first request is the only one to take it, since A is then
// skipped.
TEST_P(Navigation, EndsTheInterviewAsAJumpTakenOnReadingTheSkipsOfAScreenAgainSays)
{
    const struct {
        RoutingType type;
        ForcedCompletionState ends;
    } cases[] = {
        {RoutingType::GoToWithoutSaving, ForcedCompletionState::NoSave},
        {RoutingType::GoToIncomplete, ForcedCompletionState::Incomplete},
    };
    for (const auto& each : cases) {
        for (const bool settled : {true, false}) {
            SurveyBuilder built;
            CQuestion& first = built.Numeric(u"A");
            CQuestion& hidden = built.Numeric(u"B");
            CQuestion& target = built.Numeric(u"C");
            CQuestion& next = built.Numeric(u"D");
            CFiltre& hide = built.Routing(RoutingType::Invisible, hidden, nullptr, &hidden);
            CFiltre& jump = built.Routing(each.type, first,
                                          settled ? NumericTest(hidden, ConditionType::Less, 7) : nullptr, &target);
            for (CFiltre* routing : {&hide, &jump}) {
                routing->SetBefore(true);
                routing->SetAfter(false);
            }
            if (GetParam())
                built.Page({&first, &hidden, &target}), built.Page({&next});
            else
                built.Screen({&first, &hidden, &target}), built.Screen({&next});
            InterviewWalker walk(built.Prepare());
            for (const char* request : {"first", "reload"}) {
                EXPECT_EQ(Show(walk), u"C") << static_cast<int>(each.type) << ", " << request;
                EXPECT_EQ(walk->GetCompletionState(), each.ends) << static_cast<int>(each.type) << ", " << request;
            }
        }
    }
}

// The screen of A, B and D is prepared with the value routings of every entry up to D, C's among them, which answers B
// as the screen is first shown: a classic screen prepared again leaves the answered B out, and a reload must show
// what the first request showed.
TEST_P(Navigation, ShowsAScreenAsAReloadShowsItWhenAnEntryBetweenItsQuestionsAnswersOne)
{
    CQuestion& first = survey.Numeric(u"A");
    CQuestion& answered = survey.Numeric(u"B");
    CQuestion& between = survey.Multiple(u"C", {u"Yes", u"No"});
    CQuestion& last = survey.Single(u"D", {u"Yes", u"No"});
    CFiltre& set = survey.Routing(RoutingType::SetValue, between, nullptr, &answered);
    set.SetValueIfTrue(u"9");
    set.SetBefore(true);
    set.SetAfter(false);
    if (GetParam())
        survey.Page({&first, &answered, &last});
    else
        survey.Screen({&first, &answered, &last});
    InterviewWalker walk(survey.Prepare());
    std::set<int> shown[2];
    for (std::set<int>& entries : shown) {
        std::shared_ptr<CEcranVirtual> screen;
        ASSERT_TRUE(walk->GetActiveScreen(screen, nullptr, nullptr, true, true));
        screen->FindEntryPositions(entries, walk.Interview());
        EXPECT_EQ(walk.Current(), u"A");
    }
    EXPECT_EQ(shown[0], shown[1]);
    EXPECT_EQ(walk.Entry(u"B").GetReponse(), u"9");
}

// Between the questions A and D of a screen, B sets X when Y is below 5; C, after it, sets Y to 3, or D does as the
// screen is shown. A reload finds Y set, so B sets X: the first request sets it too.
TEST_P(Navigation, SetsAsAReloadDoesWhenAnEntryBetweenItsQuestionsDecidesOnWhatALaterOneSets)
{
    for (const bool byShown : {false, true}) {
        SCOPED_TRACE(byShown ? "set by D" : "set by C");
        survey = SurveyBuilder();
        CQuestion& first = survey.Numeric(u"A");
        CQuestion& setsX = survey.Numeric(u"B");
        CQuestion& between = survey.Numeric(u"C");
        CQuestion& last = survey.Numeric(u"D");
        CQuestion& x = survey.Numeric(u"X");
        CQuestion& y = survey.Numeric(u"Y");
        CFiltre& onY = survey.Routing(RoutingType::SetValue, setsX, NumericTest(y, ConditionType::Less, 5), &x);
        onY.SetValueIfTrue(u"8");
        CFiltre& three = survey.Routing(RoutingType::SetValue, byShown ? last : between, nullptr, &y);
        three.SetValueIfTrue(u"3");
        for (CFiltre* routing : {&onY, &three}) {
            routing->SetBefore(true);
            routing->SetAfter(false);
        }
        if (GetParam())
            survey.Page({&first, &last});
        else
            survey.Screen({&first, &last});
        InterviewWalker walk(survey.Prepare());
        for (int reload = 0; reload < 2; ++reload) {
            EXPECT_EQ(Show(walk), u"A") << reload;
            EXPECT_EQ(walk.Entry(u"Y").GetReponse(), u"3") << reload;
            EXPECT_EQ(walk.Entry(u"X").GetReponse(), u"8") << reload;
        }
    }
}

// Between the questions A and Z of a screen, each of B1 to B5 sets a value when the one that the next sets is below 5,
// and B6 sets the last: each decides on what a later one sets. A reload finds them all set, and the first request sets
// them alike. So it is when the six routings are all A's, in the same order: the screen has two entries, and each
// routing takes a reading of its own.
TEST_P(Navigation, SetsAsAReloadDoesWhenEntriesBetweenItsQuestionsDecideInTurnOnWhatLaterOnesSet)
{
    constexpr int kChain = 6;
    for (const bool allOnA : {false, true}) {
        SCOPED_TRACE(allOnA ? "all on A" : "between");
        survey = SurveyBuilder();
        CQuestion& first = survey.Numeric(u"A");
        std::vector<CQuestion*> setters;
        for (int index = 1; index <= kChain; ++index)
            setters.push_back(allOnA ? &first : &survey.Numeric(Formatted(u"B%d", index)));
        CQuestion& last = survey.Numeric(u"Z");
        std::vector<CQuestion*> values;
        for (int index = 1; index <= kChain; ++index)
            values.push_back(&survey.Numeric(Formatted(u"V%d", index)));
        for (int index = 0; index < kChain; ++index) {
            CFiltre& routing =
                index + 1 < kChain
                    ? survey.Routing(RoutingType::SetValue, *setters[index],
                                     NumericTest(*values[index + 1], ConditionType::Less, 5), values[index])
                    : survey.Routing(RoutingType::SetValue, *setters[index], nullptr, values[index]);
            routing.SetValueIfTrue(u"1");
            routing.SetBefore(true);
            routing.SetAfter(false);
        }
        if (GetParam())
            survey.Page({&first, &last});
        else
            survey.Screen({&first, &last});
        InterviewWalker walk(survey.Prepare());
        for (int reload = 0; reload < 2; ++reload) {
            EXPECT_EQ(Show(walk), u"A") << reload;
            for (int index = 1; index <= kChain; ++index)
                EXPECT_EQ(walk.Entry(Formatted(u"V%d", index)).GetReponse(), u"1") << reload << " V" << index;
        }
    }
}

// Once B has hidden itself, the skips of the screen are read again, and A's routing then holds: the routing that
// marks the interview complete, or sets a value, does on the first request what a reload does.
TEST_P(Navigation, MarksAndSetsAsAReloadDoesWhenARoutingOfTheScreenChangesWhatAnEarlierOneDecides)
{
    const struct {
        RoutingType type;
        ForcedCompletionState ends;
        const char16_t* value;
    } cases[] = {
        {RoutingType::Complete, ForcedCompletionState::Complete, u""},
        {RoutingType::SetValue, ForcedCompletionState::None, u"5"},
        {RoutingType::SetValueAndSkip, ForcedCompletionState::None, u"5"},
    };
    for (const auto& each : cases) {
        SurveyBuilder built;
        CQuestion& first = built.Numeric(u"A");
        CQuestion& hidden = built.Numeric(u"B");
        CQuestion& last = built.Numeric(u"C");
        CQuestion& set = built.Numeric(u"N");
        CFiltre& hide = built.Routing(RoutingType::Invisible, hidden, nullptr, &hidden);
        CFiltre& act = built.Routing(each.type, first, NumericTest(hidden, ConditionType::Less, 7),
                                     each.type == RoutingType::Complete ? nullptr : &set);
        act.SetValueIfTrue(u"5");
        for (CFiltre* routing : {&hide, &act}) {
            routing->SetBefore(true);
            routing->SetAfter(false);
        }
        if (GetParam())
            built.Page({&first, &hidden, &last});
        else
            built.Screen({&first, &hidden, &last});
        InterviewWalker walk(built.Prepare());
        for (const char* request : {"first", "reload"}) {
            EXPECT_EQ(Show(walk), u"A") << static_cast<int>(each.type) << ", " << request;
            EXPECT_EQ(walk->GetCompletionState(), each.ends) << static_cast<int>(each.type) << ", " << request;
            EXPECT_EQ(walk.Entry(u"N").GetReponse(), CString(each.value))
                << static_cast<int>(each.type) << ", " << request;
        }
    }
}

// A go-to from A to C taken as the screen is shown, once B has hidden itself, walks on to C, which the showing has
// prepared and shown already: it is not shown a second time. C's value routing counts as the screen is prepared for A,
// as the walk arrives at C and as it is shown, its script as the walk arrives and as it is shown; a go-to that holds
// from the first arrives at C at once. A script read again for its skips counts nothing and reports nothing again.
TEST_P(Navigation, CountsOnceForTheShowingOfAScreenThatAJumpForwardOfItsOwnWalksOnTo)
{
    const struct {
        bool whileShown;
        const char16_t* counts[2];
    } cases[] = {
        {true, {u"3 2 2", u"4 3 3"}},
        {false, {u"2 2 2", u"3 3 3"}},
    };
    for (const auto& each : cases) {
        SurveyBuilder built;
        CQuestion& first = built.Numeric(u"A");
        CQuestion& hidden = built.Numeric(u"B");
        CQuestion& last = built.Numeric(u"C");
        CQuestion& counted = built.Numeric(u"N");
        built.Numeric(u"S");
        CFiltre& hide = built.Routing(RoutingType::Invisible, hidden, nullptr, &hidden);
        CFiltre& jump = built.Routing(RoutingType::GoTo, first,
                                      each.whileShown ? NumericTest(hidden, ConditionType::Less, 7) : nullptr, &last);
        CFiltre& count = built.Routing(RoutingType::SetValue, last, nullptr, &counted);
        count.SetValueIfTrue(Formatted(u"^%d^ + 1", counted.GetCodeQuestion()));
        // Its error on an unknown language tells each time that it runs.
        CFiltre& script = built.Routing(RoutingType::RunScript, last, nullptr, nullptr);
        script.SetValueIfTrue(TranslatedScript(u"S.SetValue(S.Value + 1)\nInterview.SetLanguage(\"xx\")",
                                               ScriptMode::ByShortcut, ScriptDialect::ReadWrite, built.Get(), -1));
        for (CFiltre* routing : {&hide, &jump, &count, &script}) {
            routing->SetBefore(true);
            routing->SetAfter(false);
        }
        if (GetParam())
            built.Page({&first, &hidden, &last});
        else
            built.Screen({&first, &hidden, &last});
        InterviewWalker walk(built.Prepare());
        walk.Store(u"N", u"0");
        walk.Store(u"S", u"0");
        for (const char16_t* counts : each.counts) {
            EXPECT_EQ(Show(walk), u"C");
            EXPECT_EQ(walk.Entry(u"N").GetReponse() + u' ' + walk.Entry(u"S").GetReponse() +
                          Formatted(u" %d", static_cast<int>(walk->GetErrors().size())),
                      counts)
                << (each.whileShown ? "taken as shown" : "taken on arrival");
        }
    }
}

// A script of A skips C once B has hidden itself; as the skips of the screen are read again it skips C, and what else
// it does, count and change the language, it has done once for the showing.
TEST_P(Navigation, ReadsAScriptAgainForItsSkipsAlone)
{
    CQuestion& first = survey.Numeric(u"A");
    CQuestion& hidden = survey.Numeric(u"B");
    CQuestion& skipped = survey.Numeric(u"C");
    survey.Numeric(u"N");
    CFiltre& hide = survey.Routing(RoutingType::Invisible, hidden, nullptr, &hidden);
    CFiltre& script = survey.Routing(RoutingType::RunScript, first, nullptr, nullptr);
    script.SetValueIfTrue(TranslatedScript(u"N.SetValue(N.Value + 1)\nInterview.SetLanguage(\"xx\")\nIf B.Value < 7 "
                                           u"Then\nC.Skip()\nEndIf",
                                           ScriptMode::ByShortcut, ScriptDialect::ReadWrite, survey.Get(), -1));
    for (CFiltre* routing : {&hide, &script}) {
        routing->SetBefore(true);
        routing->SetAfter(false);
    }
    if (GetParam())
        survey.Page({&first, &hidden, &skipped});
    else
        survey.Screen({&first, &hidden, &skipped});
    InterviewWalker walk(survey.Prepare());
    walk.Store(u"N", u"0");
    for (const auto& [counts, errors] : {std::pair{u"2", 2U}, std::pair{u"3", 3U}}) {
        EXPECT_EQ(Show(walk), u"A");
        EXPECT_EQ(walk.State(u"C"), EntryState::Skipped);
        EXPECT_EQ(walk.Entry(u"N").GetReponse(), counts);
        EXPECT_EQ(walk->GetErrors().size(), errors);
    }
}

// A's routing sets N to 1 and B's to 3 as the screen is shown, after which B hides itself: a reload runs B's routings
// no longer, and leaves N at 1. The first request leaves it so too.
TEST_P(Navigation, GivesAgainAValueThatARoutingOfTheScreenChangedBeforeItsEntryWasHidden)
{
    CQuestion& first = survey.Numeric(u"A");
    CQuestion& hidden = survey.Numeric(u"B");
    CQuestion& set = survey.Numeric(u"N");
    CFiltre& one = survey.Routing(RoutingType::SetValue, first, nullptr, &set);
    one.SetValueIfTrue(u"1");
    CFiltre& three = survey.Routing(RoutingType::SetValue, hidden, nullptr, &set);
    three.SetValueIfTrue(u"3");
    CFiltre& hide = survey.Routing(RoutingType::Invisible, hidden, nullptr, &hidden);
    for (CFiltre* routing : {&one, &three, &hide}) {
        routing->SetBefore(true);
        routing->SetAfter(false);
    }
    if (GetParam())
        survey.Page({&first, &hidden});
    else
        survey.Screen({&first, &hidden});
    InterviewWalker walk(survey.Prepare());
    for (const char* request : {"first", "reload"}) {
        EXPECT_EQ(Show(walk), u"A") << request;
        EXPECT_EQ(walk.Entry(u"N").GetReponse(), u"1") << request;
    }
}

// B's routings set X to 4, ask A only while X is 4, and set X to 3, so that as the screen is shown A is asked. Read
// again for its skips, B's routing that asks A only if reads what the first of them gave, as a reload does: A stays on
// the screen, and its routing counts 2 as the walk arrives and the screen is shown, and 1 more for the reload.
TEST_P(Navigation, ReadsTheSkipsOfAScreenAgainOnTheValuesThatItsRoutingsGaveInTheirOrder)
{
    CQuestion& first = survey.Numeric(u"A");
    CQuestion& second = survey.Numeric(u"B");
    CQuestion& value = survey.Numeric(u"X");
    CQuestion& counted = survey.Numeric(u"K");
    CFiltre& count = survey.Routing(RoutingType::SetValue, first, nullptr, &counted);
    count.SetValueIfTrue(Formatted(u"^%d^ + 1", counted.GetCodeQuestion()));
    CFiltre& four = survey.Routing(RoutingType::SetValue, second, nullptr, &value);
    four.SetValueIfTrue(u"4");
    CFiltre& askIf =
        survey.Routing(RoutingType::AskOnlyIf, second, NumericTest(value, ConditionType::Equal, 4), &first);
    CFiltre& three = survey.Routing(RoutingType::SetValue, second, nullptr, &value);
    three.SetValueIfTrue(u"3");
    for (CFiltre* routing : {&count, &four, &askIf, &three}) {
        routing->SetBefore(true);
        routing->SetAfter(false);
    }
    if (GetParam())
        survey.Page({&first, &second});
    else
        survey.Screen({&first, &second});
    InterviewWalker walk(survey.Prepare());
    walk.Store(u"K", u"0");
    for (const auto& [request, counts] : {std::pair{"first", u"2"}, std::pair{"reload", u"3"}}) {
        EXPECT_EQ(Show(walk), u"A") << request;
        EXPECT_FALSE(walk.Entry(u"A").IsSkippedByRouting()) << request;
        EXPECT_EQ(walk.Entry(u"K").GetReponse(), counts) << request;
        EXPECT_EQ(walk.Entry(u"X").GetReponse(), u"3") << request;
    }
}

// A's first routing skips D while N is 1; N is given by a routing after it, which a later routing of the screen undoes
// or outdoes. Reading the screen's routings again gives N the value that a reload gives it, and only the next reading
// lets the skip read it: the reading goes on while it changes a value, as it does while it changes a skip.
TEST_P(Navigation, ReadsTheSkipsOfAScreenAgainAfterAReadingHasChangedAValueAlone)
{
    // The value given again: A sets N to 1 and B to 3, and B then hides itself, so that a reload leaves N at 1; but
    // each request prepares the screen with B's value routing, hidden or not, before A's skip reads N, so the skip
    // reads 3 and D is asked. The value given anew: A sets N to 1 when Q, answered before, is not asked and to 7
    // otherwise, and B then skips Q.
    for (const bool givenAgain : {true, false}) {
        SurveyBuilder shape;
        CQuestion& first = shape.Numeric(u"A");
        CQuestion& second = shape.Numeric(u"B");
        CQuestion& value = shape.Numeric(u"N");
        CQuestion& skipped = shape.Numeric(u"D");
        CQuestion& later = shape.Single(u"Q", {u"Yes", u"No"});
        std::vector<CFiltre*> routings;
        routings.push_back(
            &shape.Routing(RoutingType::DoNotAsk, first, NumericTest(value, ConditionType::Equal, 1), &skipped));
        if (givenAgain) {
            routings.push_back(&shape.Routing(RoutingType::SetValue, first, nullptr, &value));
            routings.back()->SetValueIfTrue(u"1");
            routings.push_back(&shape.Routing(RoutingType::SetValue, second, nullptr, &value));
            routings.back()->SetValueIfTrue(u"3");
            routings.push_back(&shape.Routing(RoutingType::Invisible, second, nullptr, &second));
        } else {
            routings.push_back(&shape.Routing(RoutingType::SetValue, first, Has(later, {kNotAskedCode}), &value));
            routings.back()->SetValueIfTrue(u"1");
            routings.back()->SetValueIfFalse(u"7");
            routings.push_back(&shape.Routing(RoutingType::DoNotAsk, second, nullptr, &later));
        }
        for (CFiltre* routing : routings) {
            routing->SetBefore(true);
            routing->SetAfter(false);
        }
        if (GetParam())
            shape.Page({&first, &second});
        else
            shape.Screen({&first, &second});
        InterviewWalker walk(shape.Prepare());
        walk.Store(u"Q", u"1");
        for (const char* request : {"first", "reload"}) {
            SCOPED_TRACE(testing::Message() << request << (givenAgain ? ", given again" : ", given anew"));
            EXPECT_EQ(Show(walk), u"A");
            EXPECT_EQ(walk.Entry(u"N").GetReponse(), u"1");
            EXPECT_EQ(walk.Entry(u"D").IsSkippedByRouting(), !givenAgain);
        }
    }
}

// B asks D only while A is 5, then gives A 7; D gives A 5. Every request gives them in that order, so D's 5 is the last
// and stands, and B reads it: D is asked. As the screen is first prepared A gets its value and is passed over, and the
// walk's arrival at B gives A 7 once more, after D's 5; the first request must still leave what a reload leaves.
TEST_P(Navigation, LeavesTheValueOfTheLastRoutingOfTheScreenThatGivesIt)
{
    CQuestion& first = survey.Numeric(u"A");
    CQuestion& second = survey.Numeric(u"B");
    CQuestion& last = survey.Numeric(u"D");
    CFiltre& askIf = survey.Routing(RoutingType::AskOnlyIf, second, NumericTest(first, ConditionType::Equal, 5), &last);
    CFiltre& seven = survey.Routing(RoutingType::SetValueAndSkip, second, nullptr, &first);
    seven.SetValueIfTrue(u"7");
    CFiltre& five = survey.Routing(RoutingType::SetValue, last, nullptr, &first);
    five.SetValueIfTrue(u"5");
    for (CFiltre* routing : {&askIf, &seven, &five}) {
        routing->SetBefore(true);
        routing->SetAfter(false);
    }
    if (GetParam())
        survey.Page({&first, &second, &last});
    else
        survey.Screen({&first, &second, &last});
    InterviewWalker walk(survey.Prepare());
    for (const char* request : {"first", "reload"}) {
        SCOPED_TRACE(request);
        EXPECT_EQ(Show(walk), u"B");
        EXPECT_EQ(walk.Entry(u"A").GetReponse(), u"5");
        EXPECT_EQ(walk.State(u"D"), EntryState::ToAsk);
    }
}

// The items of Kind are those that Had leaves unanswered, in each item of Brand, and Score, on a screen of its own,
// answers Had with the first item as the walk arrives. The screen prepared where the walk stopped finds that its
// iteration is no longer one to ask, and the walk goes on to the next, on the first request as on a reload.
TEST_P(Navigation, LeavesAnIterationThatTheLinkOfItsLoopTakesOutAsTheWalkArrives)
{
    CQuestion& had = survey.Single(u"Had", {u"X", u"Y", u"Z"});
    survey.BeginLoop(u"Brand", LoopType::Table, {u"A", u"B"});
    CQuestion& kind = survey.BeginLoop(u"Kind", LoopType::Table, {});
    kind.SetTypeLiaison(LinkType::NotAnswered);
    kind.SetCodeQuestionSource(had.GetCodeQuestion());
    kind.SetNbMaxReponse(3);
    CQuestion& score = survey.Numeric(u"Score");
    survey.End();
    survey.End();
    survey.Numeric(u"Last");
    CFiltre& answer = survey.Routing(RoutingType::SetValue, score, nullptr, &had);
    answer.SetValueIfTrue(Formatted(u"%d", ResponseId(had, 1)));
    answer.SetBefore(true);
    answer.SetAfter(false);
    InterviewWalker walk(Prepare());
    walk.Store(u"Had", u"2");
    for (const char* request : {"first", "reload"}) {
        EXPECT_EQ(Show(walk), u"Score:1:2") << request;
        EXPECT_EQ(walk.State(u"Score:1:1"), EntryState::Skipped) << request;
    }
}

INSTANTIATE_TEST_SUITE_P(ScreensAndPages, Navigation, testing::Bool());

/// The names of the screens that the walk shows, each answered with "1", up to the end or the tenth.
CString ShowScreensOf(const CQuestionnaire& questionnaire, const std::map<CString, CString>& answersBefore)
{
    InterviewWalker walk(questionnaire);
    CString names = Show(walk);
    for (const auto& [name, answer] : answersBefore)
        walk.Store(name, answer);
    for (int screen = 0; screen < 10; ++screen) {
        const CString name = Show(walk);
        names += u' ' + (name.IsEmpty() ? CString(u"(end)") : name);
        if (name.IsEmpty())
            break;
        walk.Store(walk->GetReponseActive(), u"1");
    }
    return names;
}

/// Classic screens and pages walk alike: a survey whose questions have a screen, or a page, only where `shown` says.
class BothWalks : public testing::Test {
protected:
    CQuestion& Question(const CString& name, bool shown)
    {
        CQuestion& question = survey.Numeric(name, 0, 100);
        if (shown)
            withScreens.push_back(&question);
        return question;
    }
    CString Walk(bool pages, const std::map<CString, CString>& answersBefore)
    {
        for (const CQuestion* question : withScreens) {
            if (pages)
                survey.Page({question});
            else
                survey.Screen({question});
        }
        return ShowScreensOf(survey.Prepare(), answersBefore);
    }
    /// The walk over classic screens, after checking that pages take the same.
    CString WalkBoth(const std::function<void()>& build, const std::map<CString, CString>& answersBefore)
    {
        CString walks[2];
        for (const bool pages : {false, true}) {
            survey = SurveyBuilder();
            withScreens.clear();
            build();
            walks[pages] = Walk(pages, answersBefore);
        }
        EXPECT_EQ(walks[true], walks[false]);
        return walks[false];
    }

    SurveyBuilder survey;
    std::vector<const CQuestion*> withScreens;
};

// After a jump back, the go-to of an entry without a screen runs again and skips what it skipped before.
TEST_F(BothWalks, RunAGoToAgainAfterAJumpBackOverIt)
{
    const auto build = [&] {
        CQuestion& flag = Question(u"F", false);
        Question(u"Q0", true);
        CQuestion& from = Question(u"M", false);
        Question(u"S", true);
        CQuestion& to = Question(u"T", false);
        CQuestion& back = Question(u"J", false);
        Question(u"Z", true);
        survey.Routing(RoutingType::GoTo, from, nullptr, &to);
        survey.Routing(RoutingType::GoBack, back, NumericTest(flag, ConditionType::Equal, 1), &from);
        survey.Routing(RoutingType::SetValue, back, nullptr, &flag).SetValueIfTrue(u"2");
    };
    EXPECT_EQ(WalkBoth(build, {{u"F", u"1"}, {u"M", u"1"}, {u"T", u"1"}, {u"J", u"1"}}), u"Q0 Q0 Z (end)");
}

// An entry without a screen that counts itself up and jumps back to itself while below a limit: both walks give up
// after the same number of steps, and neither gives up on a step that arrives.
TEST_F(BothWalks, GiveUpAfterTheSameNumberOfSteps)
{
    int reached = 0;
    for (int limit = 1; limit <= 12; ++limit) {
        const auto build = [&] {
            Question(u"Q0", true);
            CQuestion& counter = Question(u"P", false);
            Question(u"Q3", true);
            survey.Routing(RoutingType::SetValue, counter, nullptr, &counter)
                .SetValueIfTrue(Formatted(u"^%d^ + 1", counter.GetCodeQuestion()));
            survey.Routing(RoutingType::GoBack, counter, NumericTest(counter, ConditionType::Less, limit), &counter);
        };
        const CString walk = WalkBoth(build, {{u"P", u"0"}});
        if (walk.Contains(u"Q3"))
            reached = limit;
    }
    EXPECT_GE(reached, 2);
    EXPECT_LT(reached, 12);
}

TEST(Walks, ArriveAtTheTargetOfAJumpBack)
{
    SurveyBuilder survey;
    const CQuestion& start = survey.Numeric(u"Start");
    const CQuestion& target = survey.Numeric(u"Target");
    const CQuestion& back = survey.Numeric(u"Back");
    survey.Numeric(u"Last");
    survey.Prepare();
    // The jump back to the entry that follows the start leaves the position where the walk began.
    const struct {
        CString from;
        const CQuestion* to;
    } cases[] = {{u"Start", &target}, {u"", &start}, {u"Target", &start}};
    for (const auto& [from, to] : cases) {
        SCOPED_TRACE(testing::PrintToString(to->GetShortcut()));
        survey.Get().DeleteRoutings();
        survey.Routing(RoutingType::GoTo, back, NumericTest(back, ConditionType::Equal, 2), to);
        InterviewWalker walk(survey.Prepare());
        walk.Finish(u"1");
        walk.Store(u"Back", u"2");
        walk->SetReponseActive(from.IsEmpty() ? -1 : walk.Position(from));

        std::set<int> executed;
        EXPECT_TRUE(walk->Avancer(executed, nullptr, true));
        EXPECT_EQ(walk.Current(), to->GetShortcut());
        EXPECT_EQ(walk.State(u"Back"), EntryState::AskAgain);
    }
}

TEST(Walks, ReplayUpToAnEntryOfAQuestionnaireWithoutScreens)
{
    SurveyBuilder survey;
    for (const CString shortcut : {u"A", u"B", u"C", u"D"})
        survey.Numeric(shortcut);
    InterviewWalker walk(survey.Prepare());
    walk.Finish(u"1");

    walk->Reposition(walk.Position(u"C"));
    EXPECT_EQ(walk.Current(), u"C");
    EXPECT_EQ(walk.State(u"B"), EntryState::Answered);
    EXPECT_EQ(walk.State(u"C"), EntryState::AskAgain);
    walk->SetCurrentPositionFromString(u"B");
    EXPECT_EQ(walk.Current(), u"B");
}

TEST(ClassicScreens, APositionStringLeadsToTheScreenThatShowsIt)
{
    SurveyBuilder survey;
    const CQuestion& a = survey.Numeric(u"A");
    survey.Numeric(u"Unshown");
    const CQuestion& c = survey.Numeric(u"C");
    const CQuestion& d = survey.Numeric(u"D");
    survey.Screen({&a});
    survey.Screen({&c, &d});
    InterviewWalker walk(survey.Prepare());
    EXPECT_EQ(AnswerScreens(walk, {}), u"A C D");

    walk->SetCurrentPositionFromString(u"D");
    EXPECT_EQ(walk.Current(), u"C");
    EXPECT_EQ(walk.State(u"A"), EntryState::Answered);
}

TEST(StandardSurvey, SkipsEveryFifthQuestionAfterTheFirstOption)
{
    const auto survey = MakeStandardSurvey(10);
    EXPECT_EQ(InterviewWalker(*survey).Finish(u"2"), u"Q1 Q2 Q3 Q4 Q5 Q6 Q7 Q8 Q9 Q10");
    EXPECT_EQ(InterviewWalker(*survey).Finish(u"1"), u"Q1 Q2 Q3 Q4 Q6 Q7 Q8 Q9");
}

TEST(StandardSurvey, IsWalkedByInterviewsOnSeveralThreadsAtOnce)
{
    // The interviews start together on a survey edited since it was prepared, so that what the questionnaire builds on
    // first use is built while other threads read it. The thread sanitizer tells whether that is safe.
    const auto survey = MakeStandardSurvey(300);
    // The answers come from the responses themselves: a lookup would build what the interviews are meant to.
    std::vector<StandardAnswer> answers;
    for (int index = 0; index < survey->GetNbreQuestion(); ++index) {
        CQuestion& question = *survey->GetAdrQuestion(index);
        // Setting a flag to the value that it has still counts as an edit of the response list.
        if (question.GetNbreModalite() > 0)
            question.GetAdrModalite(0)->SetExclusive(question.GetModalite(0).IsExclusive());
        if (!question.EstAModalite())
            answers.push_back({{}, question.EstOuverte() ? u"Because I like it" : u"42"});
        else if (question.EstMultiple())
            answers.push_back({{question.GetModalite(1).GetCode(), question.GetModalite(4).GetCode()}, {}});
        else
            answers.push_back({{question.GetModalite(1).GetCode()}, {}});
    }
    constexpr int kThreads = 4;
    std::latch start(kThreads);
    std::atomic<int> walked = 0;
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
        threads.emplace_back([&] {
            start.arrive_and_wait();
            for (int round = 0; round < 3; ++round) {
                CMasqueSaisie interview(survey.get());
                std::set<int> executed;
                if (AnswerStandardSurvey(interview, answers) && !interview.Avancer(executed, nullptr, true))
                    ++walked;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(walked, kThreads * 3);
}

}  // namespace
}  // namespace velto
