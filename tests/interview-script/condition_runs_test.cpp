/*
 * Checks that a script condition gives the same outcome through its precompiled shortcut as
 * through the walk of its token stack. The fixture declares a survey, and a seeded generator draws
 * condition texts and answers for it. Each text is compiled twice, and SetShortcut(nullptr) leaves
 * one copy with only the walk. Both copies then run at every entry of an interview, and their
 * success, error, result type, dimension and value are compared. The other tests pin down which
 * texts get a shortcut at all, and repeat the comparison for chosen texts, run limits and an
 * interview of a shorter survey.
 */
#include <gmock/gmock.h>

#include <random>

#include "interview-script/condition_shortcut.h"
#include "interview-script/masque_language.h"
#include "interview/masque_saisie.h"
#include "model/question.h"
#include "platform/numbers.h"
#include "script/script_error.h"
#include "support/interview_walker.h"
#include "support/printers.h"
#include "support/survey_builder.h"

namespace velto {
namespace {

/// Conditions that compare questions' values with numbers and sets run without the walk of their stacks. Each drawn
/// condition is compiled twice, and one copy loses its shortcut: at every entry of every drawn interview both must
/// give the same, to the type of the result.
class ConditionRuns : public testing::Test {
protected:
    // Declares choice, numeric, open and date questions, some of them inside a table, an iteration
    // and a counter loop. Operand spells these names again, so the two lists must be kept in step:
    // Condition draws again without a word when a text does not compile, and a question misspelled
    // there could drop out of the test unseen.
    ConditionRuns()
    {
        survey.Multiple(u"Brands", {u"a", u"b", u"c", u"d", u"e", u"f"});
        survey.Single(u"Region", {u"n", u"s", u"e", u"w", u"c"});
        survey.SemiOpen(survey.Single(u"Shop", {u"one", u"two"}), u"Elsewhere", u"ShopOther");
        survey.Numeric(u"Age", 0, 120);
        survey.Open(u"Nick");
        survey.BeginLoop(u"Visits", LoopType::Table, {u"v1", u"v2", u"v3"});
        survey.Numeric(u"Spent", -100, 1000);
        survey.Multiple(u"Paid", {u"cash", u"card", u"other"});
        survey.End();
        survey.BeginLoop(u"Trips", LoopType::Iteration, {u"t1", u"t2"});
        survey.Single(u"Mode", {u"car", u"train"});
        survey.End();
        survey.BeginCounterLoop(u"Kids", 3);
        survey.Numeric(u"KidAge", 0, 30);
        survey.End();
        survey.Date(u"Visit");
    }

    // The error code and its place are dropped, because Condition needs only to know whether to
    // draw again. Compiling takes the questionnaire alone; an interview comes in when the script
    // runs.
    static bool Compiles(const CQuestionnaire& questionnaire, const CString& text, CPrecompiledScript& script)
    {
        int error = 0;
        int start = 0;
        int length = 0;
        return CMasqueLanguage(questionnaire, 0)
            .Compile(text, ScriptMode::ByShortcut, script, false, error, start, length);
    }

    /// A comparison that compiles, or "And" and "Or" over drawn conditions.
    static CString Condition(const CQuestionnaire& questionnaire, std::mt19937& draw, int depth)
    {
        // Depth 0 always ends the recursion, and above it one draw in three ends it early, so the
        // trees differ in shape. From depth 3 a text holds at most 2 * 2 * 2 = 8 comparisons.
        if (depth == 0 || draw() % 3 == 0) {
            static constexpr const char16_t* kComparisons[] = {u"=",
                                                               u"<>",
                                                               u"<",
                                                               u"<=",
                                                               u">",
                                                               u">=",
                                                               u"Has",
                                                               u"HasNone",
                                                               u"HasAll",
                                                               u"HasAndNoOther",
                                                               u"HasAllAndNoOther",
                                                               u"IsIncludedIn"};
            // Operands and comparison are drawn without regard to each other, so a pair may not
            // compile and is thrown away. Nothing limits the number of tries: the loop ends
            // because pairs such as ^Age^ >= 18 do compile.
            for (;;) {
                // C++ does not fix the order in which the operands of + are evaluated, so another
                // compiler may draw other texts from the same seed. The text that a failure prints
                // is what identifies the condition.
                const CString comparison =
                    Operand(draw) + u" " + kComparisons[draw() % std::size(kComparisons)] + u" " + Operand(draw);
                if (CPrecompiledScript script; Compiles(questionnaire, comparison, script))
                    return comparison;
            }
        }
        const CString joined = Condition(questionnaire, draw, depth - 1) + (draw() % 2 ? u" And " : u" Or ") +
                               Condition(questionnaire, draw, depth - 1);
        // Half of the joined texts get brackets, so that both explicit grouping and the precedence
        // of the operators are tried. With "A Or B" as the left half, the next level up gives
        // either "(A Or B) And C" or "A Or B And C".
        return draw() % 2 ? u"(" + joined + u")" : joined;
    }

    // Draws one side of a comparison. Kinds 0 to 4, half of the draws, name a question, written
    // either as ^Age^ or as Age.Value. Kind 9 gives CurrentQuestion.Value one time in four, which
    // is one operand in forty, and the remaining draws give a constant.
    static CString Operand(std::mt19937& draw)
    {
        static constexpr const char16_t* kQuestions[] = {u"Brands", u"Region", u"Shop", u"Age",   u"Nick",
                                                         u"Visits", u"Spent",  u"Paid", u"Trips", u"Mode",
                                                         u"Kids",   u"KidAge", u"Visit"};
        // The constants reach past the plain cases: 0 and 18 are no choice of any question here,
        // 2.5 is not whole, {} holds nothing and {1;2;3;4;5;6} covers all the choices of Brands.
        static constexpr const char16_t* kConstants[] = {
            u"0",    u"1",    u"2",  u"5",     u"18",  u"-1", u"-3",
            u"2.5",  u"DK",   u"NR", u"{2;5}", u"{1}", u"{}", u"{1;2;3;4;5;6}",
            u"{-1}", u"{0;3}"};
        const int kind = static_cast<int>(draw() % 10);
        if (kind < 5) {
            const CString name = kQuestions[draw() % std::size(kQuestions)];
            return draw() % 2 ? u"^" + name + u"^" : name + u".Value";
        }
        // Now and then an operand that the shortcut does not take, so that both kinds of run meet in one survey.
        if (kind == 9 && draw() % 4 == 0)
            return u"CurrentQuestion.Value";
        return kConstants[draw() % std::size(kConstants)];
    }

    /// An answer for the entry, or none, don't know or a skip.
    static void Answer(InterviewWalker& walk, int position, std::mt19937& draw)
    {
        CMasqueSaisie& interview = walk.Interview();
        const CQuestion* question = interview.GetQuestionParNroReponse(position);
        if (!question || !question->IsQuestion())
            return;
        // Of six equal draws one leaves the entry as it is, one skips it, one is for don't know
        // and three store an answer. Only a question with choices takes the -1 of case 2, so the
        // others stay without an answer in two draws of six.
        switch (draw() % 6) {
        case 0: return;
        case 1: interview.GetAdrReponse(position)->SetTypeReponse(EntryState::Skipped); return;
        case 2:
            if (question->EstAModalite())
                StoreAnswer(interview, position, u"-1");
            return;
        default: break;
        }
        CString text;
        if (question->EstAModalite()) {
            const int count = question->GetNbreModalite();
            // This position counts choices from 1 and hides the parameter of the same name, the
            // entry's position, until the loop ends.
            for (int position = 1; position <= count; ++position) {
                if (draw() % 3 == 0)
                    text += (text.IsEmpty() ? u"" : u";") + IntegerText(position);
            }
            // Each choice is taken one time in three, so it can happen that none is. One is then
            // drawn from 1 to count; count is the divisor and must not be zero, which holds while
            // every question with choices declares some.
            if (text.IsEmpty())
                text = IntegerText(1 + static_cast<int>(draw() % count));
            // Keeps the first choice only, so that "2;4" becomes "2". Cutting at one character
            // works as long as a question with a single answer has fewer than ten choices.
            if (!question->EstMultiple())
                text = text.Left(1);
            // The text behind the colon replaces the choices drawn above, in a third of the
            // answers to semi-open questions.
            if (question->EstSemiOuverte() && draw() % 3 == 0)
                text = u":somewhere";
        } else if (question->EstNumeriqueLibre()) {
            // Several of these meet the constants of Operand on the mark or just beside it: 18
            // equals one, 17 falls right below it, and 2.5 is there as a constant too.
            static constexpr const char16_t* kNumbers[] = {u"0", u"1", u"5", u"17", u"18", u"42", u"2.5", u"120"};
            text = kNumbers[draw() % std::size(kNumbers)];
        } else if (question->EstDate()) {
            // As the interview keeps a date: its serial number.
            bool changed = false;
            // The value is set on the entry itself and not through StoreAnswer, so the entry has
            // to be marked as answered in a step of its own. One serial number is whole and the
            // other ends in a half, so comparisons meet both.
            interview.GetAdrReponse(position)->SetReponse(draw() % 2 ? u"36526" : u"45000.5", changed);
            interview.GetAdrReponse(position)->SetTypeReponse(EntryState::Answered);
            return;
        } else {
            text = draw() % 2 ? u"Ann" : u"5";
        }
        StoreAnswer(interview, position, text);
    }

    // Filled by the constructor. Each test calls Prepare for the questionnaire before it compiles
    // or runs anything.
    SurveyBuilder survey;
};

/// Runs the script with its shortcut and without it, each in a dialect of its own that first runs `before` (when
/// given), at every entry of the interview, and expects the same of both: whether it ran, the error and the result.
void ExpectRunsAsTheWalk(const CQuestionnaire& compiledFor, const CMasqueSaisie& interview, const CString& text,
                         const CString& before = {})
{
    CPrecompiledScript quick;
    CPrecompiledScript walked;
    CPrecompiledScript first;
    int error = 0;
    int start = 0;
    int length = 0;
    for (CPrecompiledScript* script : {&quick, &walked}) {
        // A failed ASSERT returns from this helper only. The test is marked as failed, but its
        // caller goes on with the next text.
        ASSERT_TRUE(
            CMasqueLanguage(compiledFor, 0).Compile(text, ScriptMode::ByShortcut, *script, false, error, start, length))
            << text;
    }
    // Both copies come from the same text, so the lost shortcut is the only difference between
    // them.
    walked.SetShortcut(nullptr);
    if (!before.IsEmpty()) {
        ASSERT_TRUE(
            CMasqueLanguage(compiledFor, 0).Compile(before, ScriptMode::ByShortcut, first, true, error, start, length))
            << before;
    }
    for (int entry = 0; entry < interview.GetNbreReponse(); ++entry) {
        // Index 0 is the run with the shortcut, index 1 the walk.
        CTokenRunValue results[2];
        int errors[2] = {};
        bool ran[2] = {};
        for (const int run : {0, 1}) {
            // A run limit stays in the dialect whose script set it. Each run therefore gets a new
            // dialect, and `before` must run in that same one to have an effect on the condition.
            CMasqueLanguage dialect(interview, entry, 0, nullptr, nullptr);
            if (!before.IsEmpty()) {
                CTokenRunValue ignored;
                int ignoredError = 0;
                // The result and the error of `before` do not matter here, only the state that it
                // leaves in the dialect.
                dialect.Run(first, ignored, ignoredError, 0);
            }
            ran[run] = dialect.Run(run == 0 ? quick : walked, results[run], errors[run], 0);
        }
        ASSERT_EQ(ran[0], ran[1]) << text << " at entry " << entry;
        ASSERT_EQ(errors[0], errors[1]) << text << " at entry " << entry;
        ASSERT_EQ(results[0].GetRunType(), results[1].GetRunType()) << text << " at entry " << entry;
        ASSERT_EQ(results[0].GetRunDimension(), results[1].GetRunDimension()) << text << " at entry " << entry;
        ASSERT_EQ(results[0].GetValue(), results[1].GetValue()) << text << " at entry " << entry;
        ASSERT_EQ(results[0].GetValueAsString(SurveyBuilder::kEnglish),
                  results[1].GetValueAsString(SurveyBuilder::kEnglish))
            << text << " at entry " << entry;
    }
}

TEST_F(ConditionRuns, GiveWhatTheWalkOfTheirStacksGives)
{
    const CQuestionnaire& questionnaire = survey.Prepare();
    int shortcuts = 0;
    int runs = 0;
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        // The answers and then the conditions are drawn from this one generator. A change to the
        // number of draws in Answer therefore changes the conditions that a seed gives as well.
        std::mt19937 draw(seed);
        InterviewWalker walk(questionnaire, static_cast<int32_t>(seed));
        for (int position = 0; position < walk->GetNbreReponse(); ++position)
            Answer(walk, position, draw);

        for (int drawn = 0; drawn < 20; ++drawn) {
            const CString text = Condition(questionnaire, draw, 3);
            CPrecompiledScript quick;
            CPrecompiledScript walked;
            // Condition tries out single comparisons only. This also checks that And, Or and
            // brackets over texts that compile give a text that compiles.
            ASSERT_TRUE(Compiles(questionnaire, text, quick)) << text;
            ASSERT_TRUE(Compiles(questionnaire, text, walked)) << text;
            walked.SetShortcut(nullptr);
            // Adds 1 for each condition that got a shortcut. Without one both copies would walk,
            // and their agreement would show nothing, which is why a floor is set on the count
            // below.
            shortcuts += quick.GetShortcut() != nullptr;

            for (int entry = 0; entry < walk->GetNbreReponse(); ++entry) {
                CTokenRunValue quickly;
                CTokenRunValue walking;
                int quickError = 0;
                int walkError = 0;
                const bool ran =
                    CMasqueLanguage(walk.Interview(), entry, 0, nullptr, nullptr).Run(quick, quickly, quickError, 0);
                ASSERT_EQ(
                    ran,
                    CMasqueLanguage(walk.Interview(), entry, 0, nullptr, nullptr).Run(walked, walking, walkError, 0))
                    << text << " at " << walk.Name(entry) << ", seed " << seed;
                ASSERT_EQ(quickError, walkError) << text;
                ASSERT_EQ(quickly.GetRunType(), walking.GetRunType()) << text << " at " << walk.Name(entry);
                ASSERT_EQ(quickly.GetRunDimension(), walking.GetRunDimension()) << text;
                ASSERT_EQ(quickly.GetValue(), walking.GetValue())
                    << text << " at " << walk.Name(entry) << ", seed " << seed;
                ++runs;
            }
        }
    }
    // Most drawn conditions are of the kind that takes the shortcut.
    EXPECT_GT(shortcuts, 300);
    // Thirty seeds with 20 conditions make 600 conditions, so passing 5000 runs takes more than
    // eight entries to an interview on average. An interview that lost its loops or ended early
    // would show here.
    EXPECT_GT(runs, 5000);
}

TEST_F(ConditionRuns, LeaveTheWalkToWhatTheShortcutCannotRun)
{
    const CQuestionnaire& questionnaire = survey.Prepare();
    // Reports a text that does not compile. Otherwise a typing error in a text that is expected to
    // have no shortcut could pass for a refusal.
    const auto shortcut = [&](const CString& text) {
        CPrecompiledScript script;
        EXPECT_TRUE(Compiles(questionnaire, text, script)) << text;
        return script.GetShortcut() != nullptr;
    };
    // The accepted shape is a comparison between questions and constants, with the constant on
    // either side and both spellings of a value, joined by And, Or and brackets.
    EXPECT_TRUE(shortcut(u"^Brands^ Has {5} And ^Age^ >= 18 And ^Region^ <> 1"));
    EXPECT_TRUE(shortcut(u"18 <= Age Or (Region.Value = Shop.Value And Brands.Value HasNone {2})"));
    // Each text leaves that shape in its own way: no comparison, arithmetic, CurrentQuestion, Not,
    // a text constant, a property of a value, or a statement ahead of the condition.
    for (const CString text :
         {u"Age.Value", u"Age.Value + 1 > 18", u"CurrentQuestion.Value > 1", u"Not (Age.Value > 1)",
          u"Nick.Value = \"Ann\"", u"Brands.Value.Count > 1", u"SetMaxRun(2)\nAge.Value > 1"})
        EXPECT_FALSE(shortcut(text)) << text;

    // A run limit shorter than the stack leaves the run to the walk, which stops at the limit.
    InterviewWalker walk(questionnaire);
    walk.Store(u"Age", u"42");
    CPrecompiledScript script;
    int error = 0;
    int start = 0;
    int length = 0;
    ASSERT_TRUE(
        CMasqueLanguage(questionnaire, 0)
            .Compile(u"^Age^ >= 18 And ^Age^ < 50", ScriptMode::ByShortcut, script, false, error, start, length));
    ASSERT_NE(script.GetShortcut(), nullptr);
    // Kept for all three runs below, because the limit set in the second must still hold in the
    // third.
    CMasqueLanguage dialect(walk.Interview(), 0, 0, nullptr, nullptr);
    CTokenRunValue result;
    ASSERT_TRUE(dialect.Run(script, result, error, 0));
    // 42 is at least 18 and below 50, so both halves hold and the condition gives 1.
    EXPECT_EQ(result.GetValue(), 1);
    // The limit outlasts the run that sets it.
    CPrecompiledScript limiting;
    ASSERT_TRUE(CMasqueLanguage(questionnaire, 0)
                    .Compile(u"SetMaxRun(3)", ScriptMode::ByShortcut, limiting, true, error, start, length));
    dialect.Run(limiting, result, error, 0);
    // The script still has its shortcut and the answer is the same, yet the run now fails: Run has
    // to heed the limit before it takes the shortcut.
    EXPECT_FALSE(dialect.Run(script, result, error, 0));
    EXPECT_EQ(error, ScriptError::InfiniteLoop);
}

// These checks state no expected values, only that both ways agree, on answers that stay the same
// for all the texts.
TEST_F(ConditionRuns, GiveWhatTheWalkGivesAtTheirEdges)
{
    const CQuestionnaire& questionnaire = survey.Prepare();
    InterviewWalker walk(questionnaire);
    walk.Store(u"Brands", u"2;5");
    walk.Store(u"Region", u"3");
    walk.Store(u"Age", u"42");
    // An open answer that also reads as a number, for the comparison of ^Nick^ with itself.
    walk.Store(u"Nick", u"5");

    // Properties other than the answer's value, beside it, in the shape that the shortcut takes.
    for (const CString text :
         {u"Age.HasDK = 0", u"Age.HasAnswered = 1 And ^Age^ > 18", u"Brands.AllValues Has {5}",
          u"^Age^ = Age.HasDK Or ^Region^ = 3", u"{2;5;2} = ^Brands^ And {1;1} IsIncludedIn Brands.Value",
          u"1 = 1 And 2 < 1", u"^Nick^ = ^Nick^ And ^Kids^ >= ^Age^", u"^Age^ = ^Age^ And (^Region^ > 2 Or 1 > 2)"})
        ExpectRunsAsTheWalk(questionnaire, walk.Interview(), text);

    // A condition of more comparisons than the shortcut takes, each nested in the one before, and one whose module
    // shortens the run limit before the condition runs.
    CString longest = u"^Age^ > 0";
    // Each round puts a comparison in front and wraps the rest in brackets, which makes 40
    // comparisons in all. After two rounds the text is "^Age^ > 2 Or (^Age^ > 1 And (^Age^ > 0))".
    for (int count = 1; count < 40; ++count)
        longest = (count % 3 ? u"^Age^ > " : u"^Region^ = ") + IntegerText(count) + (count % 2 ? u" And (" : u" Or (") +
                  longest + u")";
    ExpectRunsAsTheWalk(questionnaire, walk.Interview(), longest);
    ExpectRunsAsTheWalk(questionnaire, walk.Interview(),
                        u"Module Limits\nSetMaxRun(2)\nEndModule\n^Age^ >= 18 And ^Region^ <> 1");

    // A run limit that the stack just fits, and one that it passes by a token.
    const CString text = u"^Age^ >= 18 And ^Region^ <> 1";
    // Compiled here only for its token count; ExpectRunsAsTheWalk compiles copies of its own.
    CPrecompiledScript script;
    ASSERT_TRUE(Compiles(questionnaire, text, script));
    ASSERT_NE(script.GetShortcut(), nullptr);
    // For a stack of n tokens the limits are n - 1, n and n + 1. A shortcut that counted one token
    // more or less than the walk would differ from it at one of them.
    for (const int limit : {script.GetTokenCount() - 1, script.GetTokenCount(), script.GetTokenCount() + 1})
        ExpectRunsAsTheWalk(questionnaire, walk.Interview(), text, u"SetMaxRun(" + IntegerText(limit) + u")");

    // Compiled for this survey and run on an interview of a shorter one, which has no question past the third.
    SurveyBuilder shorter;
    // The two surveys part at the third question, which is Age here and Shop in the longer one.
    // Kids has no counterpart here at all.
    shorter.Multiple(u"Brands", {u"a", u"b"});
    shorter.Single(u"Region", {u"n", u"s", u"e"});
    shorter.Numeric(u"Age", 0, 120);
    const CQuestionnaire& other = shorter.Prepare();
    InterviewWalker otherWalk(other);
    otherWalk.Store(u"Brands", u"1");
    otherWalk.Store(u"Region", u"3");
    for (const CString text : {u"^Region^ = 3 And ^Age^ < 50", u"^Kids^ > 1 Or ^Region^ = 3", u"^Brands^ Has {1}"})
        ExpectRunsAsTheWalk(questionnaire, otherWalk.Interview(), text);
}

}  // namespace
}  // namespace velto
