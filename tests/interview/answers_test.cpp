/*
 * Checks how an interview judges, stores and exports answers, and which messages it gives for
 * those it refuses. Each test builds a survey, prepares it and opens an InterviewWalker on it;
 * "walk->" reaches the interview itself, while "walk." uses the helpers of the walker. The Est...
 * checks only judge an answer, whereas the Stocker... methods judge it and also change the entry.
 * Many tests are tables whose rows share one interview, so a row can depend on what the rows above
 * it have stored. Responses are given by id, and ids run on through the whole survey in the order
 * in which the responses are made.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/markup.h"
#include "platform/numbers.h"
#include "script/token_run_value.h"
#include "script/velto_language.h"
#include "support/interview_walker.h"
#include "support/printers.h"
#include "support/survey_builder.h"

namespace velto {
namespace {

using ErrorPtr = CMasqueSaisie::ErrorPtr;
using Codes = std::vector<int32_t>;

// Both are negative, which keeps them apart from the message codes expected in the tables below.
constexpr int kAccepted = -1;
constexpr int kRefusedSilently = -2;

/// The error code of a check, or one of the two above.
template <class Check>
int Outcome(Check check)
{
    ErrorPtr error;
    const bool accepted = check(error);
    // An error counts even if the check returned true, so kAccepted means both a true result and
    // no error.
    return error ? error->GetCode() : accepted ? kAccepted : kRefusedSilently;
}

TEST(AnswerChecks, JudgeChoices)
{
    SurveyBuilder survey;
    // The ids are 1 and 2 here and 3 to 6 in Many, while GetAdrModalite counts from 0 within its
    // question.
    survey.Single(u"One", {u"A", u"Header"}).GetAdrModalite(1)->SetSelectable(false);
    CQuestion& many = survey.Multiple(u"Many", {u"C", u"D", u"E", u"None"});
    // Exactly two responses are wanted, but the exclusive None (6) is enough alone: {6} is
    // accepted where {3} gives 26.
    many.SetNbMinReponse(2);
    many.SetNbMaxReponse(2);
    many.SetSemiOpenMandatory(true);
    many.GetAdrModalite(3)->SetExclusive(true);
    InterviewWalker walk(survey.Prepare());

    // An id that belongs to no response, such as 99, is not refused, and a 0 is ignored, so {0, 6}
    // passes like {6}. A semi-open answer has a negative code: -100001 counts as the second
    // response beside 3, and as another response beside the exclusive 6. An empty answer has its
    // own codes inside a grid, and without confirm it is refused with no error at all.
    const struct {
        int position;
        Codes codes;
        int outcome;
        bool confirm = true;
        GridPlace grid = GridPlace::None;
    } cases[] = {
        {0, {1}, kAccepted},   {0, {99}, kAccepted},
        {0, {}, 27},           {0, {}, 30, true, GridPlace::Column},
        {0, {-1}, 2},          {0, {}, kRefusedSilently, false},
        {0, {1, 2}, 3},        {0, {2}, 9},
        {1, {}, 28},           {1, {}, 31, true, GridPlace::Row},
        {1, {3}, 26},          {1, {6}, kAccepted},
        {1, {3, 6}, 65},       {1, {0, 6}, kAccepted},
        {1, {6, -100001}, 65}, {1, {3, 4, 5}, 8},
        {1, {3, -3}, 20},      {1, {3, -100001}, kAccepted},
    };
    for (const auto& each : cases) {
        const CDWordArray codes(each.codes.begin(), each.codes.end());
        const auto check = [&](ErrorPtr& error) {
            return walk->EstReponseModaliteOk(each.position, codes, each.confirm, error, each.grid);
        };
        EXPECT_EQ(Outcome(check), each.outcome) << testing::PrintToString(each.codes);
    }
    // The keys join a letter and the position, as in M1 for Many at position 1. The value is not
    // simply the last refusal: {3, -3} is refused after {3, 4, 5} and leaves it in place.
    EXPECT_EQ(walk->GetPreviousEntries(), (CMasqueSaisie::PreviousEntries{{u"M1", u"3,4,5"}, {u"U0", u"2"}}));
    ErrorPtr error;
    // The survey has only positions 0 and 1, and a position beyond them throws instead of
    // returning an error.
    EXPECT_THROW(walk->EstReponseModaliteOk(2, Codes{}, true, error), CInvalidArgException);
}

TEST(AnswerChecks, JudgeAndStoreNumbersAndDates)
{
    SurveyBuilder survey;
    // The three numeric questions differ in their bounds because the message does: 5 when both are
    // set, 6 for a lower one alone and 7 for an upper one alone.
    survey.Numeric(u"Whole", 1, 10).SetNREntry(u"dk");
    survey.Numeric(u"UpTo", kEmptyNumber, 10).SetNbreDecimal(2);
    survey.Numeric(u"From", 1);
    survey.Date(u"Day").SetBorneMax(COleDateTime(2020, 3, 4, 0, 0, 0).m_dt);
    survey.Date(u"Time", DateType::TimeOnly);
    InterviewWalker walk(survey.Prepare());

    // A comma is read as a decimal point, and "3,0" passes as a whole number where "3,5" does not.
    // The upper bound tolerates a rounding error, so 10.000000000000002 passes where 10.01 fails.
    // Dates are typed with the day first and stored as a day number, 43894 for 4 March 2020; a
    // time is a fraction of a day, so 18:00 is 0.75.
    const struct {
        int position;
        CString text;
        int outcome;
        CString stored = {};
    } cases[] = {
        {0, u"", 2},
        {0, u"3,5", 21},
        {0, u"abc", 4},
        {0, u"11", 5},
        {0, u"dk", kAccepted},
        {0, u"3,0", kAccepted, u"3.0"},
        {1, u"", 2},
        {1, u"10.01", 7},
        {2, u"0", 6},
        {1, u"10.000000000000002", kAccepted, u"10.000000000000002"},
        {3, u"", 2},
        {3, u"05/03/2020", 7},
        {3, u"soon", 22},
        {3, u"04/03/2020", kAccepted, u"43894"},
        {4, u"25:00", 23},
        {4, u"18:00", kAccepted, u"0.75"},
        // A respondent's number is finite, whatever bounds the question has.
        {2, u"inf", 4},
        {2, u"Infinity", 4},
        {2, u"1e400", 4},
        {2, u"nan", 4},
        {1, u"-1e400", 4, u"10.000000000000002"},
        {1, u"-inf", 4, u"10.000000000000002"},
    };
    // The rows run in order over one interview. A refused number leaves the answer before it,
    // which is why the last two rows still find 10.000000000000002.
    for (const auto& each : cases) {
        const auto store = [&](ErrorPtr& error) {
            // Positions 0 to 2 are the numeric questions, 3 and 4 the date and the time.
            return each.position < 3 ? walk->StockerReponseNumerique(each.position, each.text, true, error)
                                     : walk->StockerReponseDate(each.position, each.text, true, error);
        };
        EXPECT_EQ(Outcome(store), each.outcome) << testing::PrintToString(each.text);
        EXPECT_EQ(walk->GetReponse(each.position).GetReponse(), each.stored);
    }
    // The last refused text is kept, even though a valid date was stored after it.
    EXPECT_EQ(walk->GetPreviousEntries().at(u"D3"), u"soon");
    EXPECT_EQ(walk->GetDateValueFromEntry(3) + u" " + walk->GetTimeValueFromEntry(4), u"04/03/2020 18:00");
    CString exported;
    EXPECT_TRUE(walk->GetReponseQuestionAsString(3, exported));
    // The export puts the month first, unlike the text that the respondent typed.
    EXPECT_EQ(exported, u"03/04/2020 00:00:00");

    // A caption shows a date as the respondent typed it; a query keeps the number that it can compare with.
    EXPECT_EQ(walk->Translate(u"??Day?? ??Time??", {.position = 4}), u"04/03/2020 18:00:00");
    EXPECT_EQ(walk->Translate(u"d = ??Day??", {.position = 4, .target = TextTarget::Sql}), u"d = 43894");
    // Every value tried at position 2 was refused, so there is no answer to export.
    EXPECT_FALSE(walk->GetReponseQuestionAsString(2, exported));
}

TEST(AnswerChecks, JudgeRanks)
{
    SurveyBuilder survey;
    survey.Multiple(u"Q", {u"A", u"B", u"C"});
    InterviewWalker walk(survey.Prepare());
    // Each text is the rank given to the response at the same index. Ranks must lie from 1 to the
    // number of responses (13), leave no gap (14) and not repeat (15); a blank leaves the response
    // unranked, and spaces around a rank do not matter.
    const std::pair<CStringArray, int> cases[] = {
        {{u"1", u"", u"3"}, 14}, {{u"1", u"1"}, 15}, {{u"0"}, 13}, {{u"4"}, 13}, {{u"2", u"", u" 1"}, kAccepted}};
    Codes codes;
    for (const auto& each : cases) {
        EXPECT_EQ(Outcome([&](ErrorPtr& error) { return walk->EstReponseRangOk(0, each.first, codes, true, error); }),
                  each.second);
    }
    // Left by the last row, the accepted one: C has rank 1 and A rank 2, so the ids come out by
    // rank and not by position.
    EXPECT_EQ(codes, (Codes{3, 1}));
}

TEST(AnswerChecks, SeeEachEditOfAPreparedQuestionnaire)
{
    // Response ids follow the order in which the responses are made: Plain 1 to 3, Source 4 to 6, Linked 7 and 8.
    // Linked lists the responses of Source before its own, and hides those below another.
    using Edit = std::function<void(CQuestionnaire&, CQuestion&)>;
    // Gives a reference into the question itself, so an edit changes the prepared questionnaire in
    // place.
    const auto response = [](CQuestion& question, int index) -> CModalite& { return *question.GetAdrModalite(index); };
    // Where {3} turns from 9 to accepted after a deletion or a removal, the reason is that 3 then
    // belongs to no response, and such an id is let through. The rows with 50 and 60 go the other
    // way: the id is unknown at first, and then belongs to a response that cannot be selected.
    const struct {
        const char16_t* edited;
        const char16_t* checked;
        Codes answer;
        int before;
        int after;
        Edit edit;
    } cases[] = {
        {u"Plain", u"Plain", {2}, kAccepted, 9, [&](auto&, auto& q) { response(q, 1).SetSelectable(false); }},
        {u"Plain",
         u"Plain",
         {1, 2},
         kAccepted,
         MessageCode::ExclusiveWithOthers,
         [&](auto&, auto& q) { response(q, 1).SetExclusive(true); }},
        {u"Plain", u"Plain", {3}, 9, kAccepted, [&](auto&, auto& q) { response(q, 2).SetDeleted(true); }},
        {u"Plain", u"Plain", {50}, kAccepted, 9, [&](auto&, auto& q) { response(q, 2).SetCode(50); }},
        {u"Plain", u"Plain", {3}, 9, kAccepted, [](auto&, auto& q) { q.RemoveModalite(2); }},
        {u"Plain",
         u"Plain",
         {60},
         kAccepted,
         9,
         [](auto&, auto& q) {
             // Ownership of the new response passes to the question.
             auto added = std::make_unique<CModalite>();
             added->SetCode(60);
             added->SetSelectable(false);
             q.AddModalite(std::move(added));
         }},
        {u"Plain",
         u"Plain",
         {3},
         9,
         kAccepted,
         [&](auto&, auto& q) {
             // The copy comes from the first response, which can be selected, and still has its id
             // 1. It must take id 3 before it replaces the third, or 3 would no longer belong to
             // any response.
             CModalite replacement(q.GetModalite(0));
             replacement.SetCode(3);
             response(q, 2) = replacement;
         }},
        {u"Plain",
         u"Plain",
         {3},
         9,
         kAccepted,
         [&](auto& questionnaire, auto& q) {
             // The edit is made on a copy, and reaches the questionnaire only through
             // UpdateQuestion.
             CQuestion edited(q);
             response(edited, 2).SetSelectable(true);
             q.UpdateQuestion(edited, &questionnaire);
         }},
        {u"Plain",
         u"Plain",
         {3},
         9,
         kAccepted,
         [&](auto&, auto& q) {
             CMarkup xml;
             // The element holds nothing but an id, and the response read from it can be selected.
             // A failed ASSERT here leaves only this lambda, so the check after the edit still
             // runs.
             ASSERT_TRUE(xml.SetDoc(u"<Modality ID=\"3\"/>") && xml.FindElem());
             response(q, 2).FromXML(xml, SurveyBuilder::kEnglish);
         }},
        {u"Linked", u"Linked", {8}, kAccepted, 9, [&](auto&, auto& q) { response(q, 1).SetIndent(2); }},
        {u"Source", u"Linked", {6}, 9, kAccepted, [](auto&, auto& q) { q.InsertModalite(0, q.RemoveModalite(2)); }},
        {u"Source", u"Linked", {4}, kAccepted, 9, [&](auto&, auto& q) { response(q, 0).SetSemiOpen(true); }},
    };
    for (const auto& each : cases) {
        // A new survey for each case, since the edits change it and would otherwise add up.
        SurveyBuilder survey;
        survey.Multiple(u"Plain", {u"A", u"B", u"C"}).GetAdrModalite(2)->SetSelectable(false);
        CQuestion& source = survey.Multiple(u"Source", {u"A", u"B", u"C"});
        // The indent puts C below B, so Linked hides id 6 until one of the cases moves C to the
        // top, where nothing stands above it.
        source.GetAdrModalite(2)->SetIndent(2);
        // Naming the question is not enough to keep id 4 out of Linked: it is still accepted there
        // until the last case also marks the response as semi-open.
        source.GetAdrModalite(0)->SetSemiOpenQuestionID(survey.Open(u"Why").GetCodeQuestion());
        CQuestion& linked = survey.Multiple(u"Linked", {u"O", u"P"});
        linked.SetTypeLiaison(LinkType::TopLevelAll);
        linked.SetCodeQuestionSource(source.GetCodeQuestion());
        CQuestionnaire& questionnaire = survey.Prepare();

        const CDWordArray codes(each.answer.begin(), each.answer.end());
        // Opens a new interview at each call but does not prepare the questionnaire again, so the
        // second result shows whether the edit alone was enough.
        const auto outcome = [&] {
            InterviewWalker walk(questionnaire);
            return Outcome([&](ErrorPtr& error) {
                return walk->EstReponseModaliteOk(walk.Position(each.checked), codes, true, error);
            });
        };
        EXPECT_EQ(outcome(), each.before) << &each - cases;
        int index = 0;
        // The question to edit can differ from the one to check: an edit of Source must show in
        // Linked.
        ASSERT_TRUE(questionnaire.FindQuestionByShortcut(each.edited, index, false));
        each.edit(questionnaire, *questionnaire.GetAdrQuestion(index));
        EXPECT_EQ(outcome(), each.after) << &each - cases;
    }
}

TEST(AnswerErrors, FillTheirMessagesAndRunTheErrorRoutings)
{
    SurveyBuilder survey;
    CQuestion& age = survey.Numeric(u"Age", 1, 10);
    survey.Single(u"Brand", {u"A"});
    CQuestion& flag = survey.Numeric(u"Flag");
    // This routing is set to run on an error and not after the answer, so refusing 11 for Age is
    // what puts 5 into Flag.
    CFiltre& onError = survey.Routing(RoutingType::SetValue, age, nullptr, &flag);
    onError.SetValueIfTrue(u"5");
    onError.SetAfter(false);
    onError.SetOnError(true);
    CFiltre& message = survey.Routing(RoutingType::Message, age);
    message.SetMessage(SurveyBuilder::kEnglish, u"Seed \"??SEED??\"");
    // The message mixes scripts between "{%=" and "%}" with %q for the question and %1 for the
    // refused text.
    survey.Get().SetCustomErrorMessage(SurveyBuilder::kEnglish, 9, u"{%= 1 %} %q: %1 {%= 2 %}");
    InterviewWalker walk(survey.Prepare());

    ErrorPtr error;
    EXPECT_FALSE(walk->StockerReponseNumerique(0, u"11", true, error));
    EXPECT_EQ(error->ToJson(),
              uR"({"fromQuestion":0,"message":"Response to question 'Age' must be between 1 and 10.","id":5,)"
              uR"("key":"expected_0_between_1_2","blocking":true})");
    EXPECT_EQ(walk.Entry(u"Flag").GetReponse(), u"5");

    Codes codes;
    // The typed text looks like a script and a placeholder itself. It goes into the message with
    // those characters as entities, so only the parts written by the author are evaluated, to 1
    // and 2.
    EXPECT_FALSE(walk->IsResponseByNameOK(1, u"<!!1+1!!%2", codes, error));
    EXPECT_EQ(error->GetMessage(), u"1 Brand: &lt;&#33;&#33;1+1&#33;&#33;&#37;2 2");

    EntryErrorList errors;
    EXPECT_TRUE(walk->IsValidityFilterOK(0, RoutingTiming::Before, errors));
    // The result is false although the message is not blocking, so a caller has to read the errors
    // to tell the two cases apart.
    EXPECT_FALSE(walk->IsValidityFilterOK(0, RoutingTiming::After, errors));
    // A moment that is none of those of a routing selects none.
    for (const int16_t unknown : {-1, 5, 9})
        EXPECT_TRUE(walk->IsValidityFilterOK(0, static_cast<RoutingTiming>(unknown), errors)) << unknown;
    // Still one error: neither the check before the question nor the unknown moments added any. It
    // is an ASSERT because the next line reads the first element.
    ASSERT_EQ(errors.size(), 1U);
    EXPECT_EQ(errors[0]->ToJson(), uR"({"fromQuestion":0,"message":"Seed \"1\"","id":0,"blocking":false})");

    CString text;
    walk->SetCurrentErrorLanguage(SurveyBuilder::kFrench);
    walk->WriteMessage(MessageCode::QuotaClosed, text, u"X");
    EXPECT_TRUE(text.Contains(u"<b>X</b>"));
    EXPECT_EQ(CMasqueSaisie::FromErrorCodeToKey(64) + CMasqueSaisie::FromErrorCodeToKey(66), u"custom_message_20");
    EXPECT_EQ(CMasqueSaisie::FromErrorCodeToKey(MessageCode::ExclusiveWithOthers),
              u"unexpected_0_1_answer_with_others");
}

// The message for an exclusive response beside others refines that for a response that cannot be given, and a survey
// whose author wrote a text for the older one, in a language that the table may not have, keeps that text for both.
TEST(AnswerErrors, KeepTheAuthorsTextForAnExclusiveResponseBesideOthers)
{
    constexpr int32_t kPolish = 1045;
    SurveyBuilder survey;
    CQuestion& question = survey.Multiple(u"Q", {u"A"});
    survey.Response(question, u"Nic").SetExclusive(true);
    survey.Language(kPolish);
    // Polish has a text for the older code alone, French has one for each code and English has
    // none, which gives the three sources of a message: the fallback, the exact text and the
    // built-in one.
    survey.Get().SetCustomErrorMessage(kPolish, MessageCode::UnexpectedAnswer, u"Nie: '%1' w '%q'.");
    survey.Get().SetCustomErrorMessage(SurveyBuilder::kFrench, MessageCode::UnexpectedAnswer, u"Non : '%1'.");
    survey.Get().SetCustomErrorMessage(SurveyBuilder::kFrench, MessageCode::ExclusiveWithOthers, u"Seul : '%1'.");
    InterviewWalker walk(survey.Prepare());
    const std::pair<int32_t, CString> cases[] = {
        {kPolish, u"Nie: 'Nic' w 'Q'."},
        {SurveyBuilder::kFrench, u"Seul : 'Nic'."},
        {SurveyBuilder::kEnglish, u"You cannot give response 'Nic' together with other responses to question 'Q'."},
    };
    for (const auto& [language, message] : cases) {
        walk->SetLanguageId(language);
        walk->SetCurrentErrorLanguage(language);
        ErrorPtr error;
        EXPECT_FALSE(
            walk->StockerReponseModalite(0, true, Codes{ResponseId(question, 1), ResponseId(question, 2)}, error));
        // The lines below read the error, so the test must stop here if there is none.
        ASSERT_TRUE(error) << language;
        EXPECT_EQ(error->GetCode(), MessageCode::ExclusiveWithOthers);
        EXPECT_EQ(error->GetMessage(), message) << language;
    }
    // The fallback happens on reading only: the custom text of the newer code stays empty and is
    // not filled with a copy of the older one.
    EXPECT_EQ(survey.Get().GetErrorMessage(kPolish, MessageCode::ExclusiveWithOthers), u"Nie: '%1' w '%q'.");
    EXPECT_EQ(survey.Get().GetCustomErrorMessage(kPolish, MessageCode::ExclusiveWithOthers), u"");
}

TEST(AnswerStorage, KeepsARefusedChoiceToAskAgain)
{
    SurveyBuilder survey;
    survey.Multiple(u"Q", {u"A", u"B"}).SetNbMaxReponse(1);
    InterviewWalker walk(survey.Prepare());
    ErrorPtr error;
    // Unlike a refused number, a refused choice is stored, in the order given, and the entry is
    // marked to be asked again.
    EXPECT_FALSE(walk->StockerReponseModalite(0, true, Codes{2, 1}, error));
    EXPECT_EQ(walk.Entry(u"Q").GetReponse(), u"2;1");
    EXPECT_EQ(walk.State(u"Q"), EntryState::AskAgain);
    // The -1 is dropped beside a real response and does not count towards the maximum of 1.
    EXPECT_TRUE(walk->StockerReponseModalite(0, true, Codes{-1, 2}, error));
    EXPECT_EQ(walk.Entry(u"Q").GetReponse(), u"2");
    EXPECT_EQ(walk.State(u"Q"), EntryState::Answered);
}

/// The number of entries of "In" that are left to ask.
int AskedIterations(InterviewWalker& walk)
{
    int count = 0;
    for (int position = 0; position < walk->GetNbreReponse(); ++position) {
        // Each iteration has its own entry for "In", so this counts iterations and not questions.
        if (walk->GetQuestionParNroReponse(position)->GetShortcut() == u"In")
            count += walk->GetReponse(position).EstTypeReponseARemplir();
    }
    return count;
}

TEST(AnswerStorage, SpreadsAnswersAndScriptValuesOverTheIterationsOfLoops)
{
    for (const LoopType type : {LoopType::Counter, LoopType::Preliminary}) {
        SurveyBuilder survey;
        const bool counter = type == LoopType::Counter;
        counter ? survey.BeginCounterLoop(u"Loop", 3) : survey.BeginLoop(u"Loop", type, {u"A", u"B", u"C"});
        survey.Open(u"In");
        survey.End();
        InterviewWalker walk(survey.Prepare());

        // One iteration in both cases: the counter is answered with the number 1, the list with
        // its item 2.
        walk.Store(0, counter ? u"1" : u"2");
        EXPECT_EQ(AskedIterations(walk), 1);
        // The same script call means two things: a count of 2 for the counter, and the third and
        // first items, in that order, for the list.
        ASSERT_TRUE(walk->SetValueFromScript(0, counter ? u"2" : u"{3;1}"));
        EXPECT_EQ(AskedIterations(walk), 2);
        Codes items;
        // Entries alternate between Loop and In, so 4 is the Loop entry of the third iteration,
        // which is not in use yet.
        walk->GetAllResponsesForLoop(4, items);
        EXPECT_EQ(items, counter ? (Codes{1, 2}) : (Codes{3, 1}));
        // Looks for item 1. In the counter loop it is the first iteration, whose In is entry 1;
        // after {3;1} it is the second, whose In is entry 3.
        EXPECT_EQ(walk->FindLoopResponse(1, {1}, {0}), counter ? 1 : 3);

        // The item asked for is not among the two in use, so a third iteration is opened for it
        // and its In, entry 5, is returned.
        EXPECT_EQ(walk->FindAndPrepareResponse(1, {{0, counter ? 3 : 2}}), 5);
        EXPECT_EQ(AskedIterations(walk), 3);
        // No item has the number 9, and so no entry can be prepared.
        EXPECT_EQ(walk->FindAndPrepareResponse(1, {{0, 9}}), -1);
    }
}

TEST(AnswerStorage, CountsTheIterationsOfACounterLoopTypedWithADecimalComma)
{
    SurveyBuilder survey;
    survey.BeginCounterLoop(u"Loop", 3);
    survey.Open(u"In");
    survey.End();
    InterviewWalker walk(survey.Prepare());
    const struct {
        CString typed;
        int asked;
    } cases[] = {{u"2,0", 2}, {u"3,00", 3}, {u"0,0", 0}, {u"1.0", 1}};
    // One interview takes all the rows, so the number of open iterations has to fall as well as
    // rise: 2, 3, 0, 1.
    for (const auto& [typed, asked] : cases) {
        walk.Store(0, typed);
        EXPECT_EQ(AskedIterations(walk), asked) << ToUtf8(typed);
        EXPECT_EQ(walk->GetNumericValueFromEntry(0, false), IntegerText(asked)) << ToUtf8(typed);
    }
}

TEST(AnswerStorage, EndsAnIterationLoopWithoutAnAnswerOrWithoutItemsLeft)
{
    SurveyBuilder survey;
    CQuestion& loop = survey.BeginLoop(u"Loop", LoopType::Iteration, {u"A", u"B"});
    // The loop may run three times but has only two items, so it is the items that run out first.
    loop.SetNbMaxReponse(3);
    loop.SetNonReponse(true);
    survey.Open(u"In");
    survey.End();
    InterviewWalker walk(survey.Prepare());

    // Answering that there is no answer ends the loop at once, and a later answer opens it again.
    walk.Store(0, u"-1");
    EXPECT_EQ(AskedIterations(walk), 0);
    walk.Store(0, u"2");
    EXPECT_EQ(AskedIterations(walk), 3);
    // Entry 2 is the Loop entry of the second iteration, and B was already taken in the first.
    EXPECT_FALSE(StoreAnswer(walk.Interview(), 2, u"2"));
    walk.Store(2, u"1");
    EXPECT_EQ(AskedIterations(walk), 2);
    // With A and B both used, the third iteration has nothing left to offer and is skipped.
    EXPECT_EQ(walk->GetReponse(4).GetTypeReponse(), EntryState::Skipped);
}

TEST(AnswerStorage, TakesResponsesFromScriptsByPositionOrEntryCode)
{
    SurveyBuilder survey;
    // Takes id 1, so that the responses of Q have ids 2 and 3 and a position cannot be mistaken
    // for an id.
    survey.Single(u"Before", {u"X"});
    CQuestion& question = survey.Multiple(u"Q", {u"A", u"B"});
    question.GetAdrModalite(0)->SetEntryCode(u"7");
    question.GetAdrModalite(1)->SetEntryCode(u"8");
    question.SetNonReponse(true);
    InterviewWalker walk(survey.Prepare());

    // "9" is the entry code of "don't know".
    const std::pair<CString, CString> cases[] = {
        {u"1.9", u"2"}, {u"0.5", u""}, {u"DK", u"-1"}, {u"{\"8\";\"7\"}", u"3;2"}, {u"\"9\"", u""}};
    // A number is a position and loses its decimals: 1.9 gives the first response, id 2, and 0.5
    // gives none. A string is an entry code, so "8" and "7" give 3 and 2. The call returns true
    // even when nothing is left to store, and false only for a script such as "1 +" that cannot be
    // read.
    for (const auto& [script, stored] : cases) {
        EXPECT_TRUE(walk->SetValueFromScript(1, script));
        EXPECT_EQ(walk.Entry(u"Q").GetReponse(), stored) << testing::PrintToString(script);
    }
    EXPECT_EQ(walk.State(u"Q"), EntryState::AskAgain);
    EXPECT_FALSE(walk->SetValueFromScript(1, u"1 +"));

    CTokenRunValue mixed;
    CString error;
    ASSERT_TRUE(CVeltoLanguage::FromJSON(&mixed, uR"([2, "7", 1])", false, true, error));
    // 2 is the second response, id 3; "7" is the entry code of the first, id 2; the final 1 means
    // that same response again and is not repeated.
    EXPECT_EQ(walk->GetResponseCodesFromToken(mixed, question), (Codes{3, 2}));
}

TEST(SemiOpenAnswers, AreReusedAndKeepTheirStoredIdsOverSaves)
{
    SurveyBuilder survey;
    CQuestion& question = survey.Multiple(u"Q", {u"A", u"B", u"C", u"D"});
    question.SetSemiOuverte(true);
    auto kept = std::make_unique<CSemiOpen>();
    kept->SetCode(200000);
    kept->SetLocalisedLongCaption(SurveyBuilder::kEnglish, u"Kept");
    question.AddSemiOpen(std::move(kept));
    InterviewWalker walk(survey.Prepare());

    // Texts are compared without regard to case: "KEPT" finds the existing entry, and "New" reuses
    // the one just made for "new".
    EXPECT_EQ(walk->GetSemiOpenCode(&question, u"KEPT"), 200000);
    EXPECT_EQ(walk->GetSemiOpenCode(&question, u"new"), 100001);
    EXPECT_EQ(walk->GetSemiOpenCode(&question, u"New"), 100001);
    ErrorPtr error;
    // Answers hold the negated codes. No entry has the code 100007.
    ASSERT_TRUE(walk->StockerReponseModalite(0, true, Codes{1, -200000, -100001, -100007}, error));

    // Sets up an entry whose stored code, 100001, is no longer its current one, 300000.
    walk->GetSemiOpens()[0]->SetCodeInDB(100001);
    walk->GetSemiOpens()[0]->SetCode(300000);
    // Saving twice must change nothing more: -100001 becomes -300000 once, the known -200000
    // stays, and the code without an entry becomes -3.
    for (int save = 0; save < 2; ++save) {
        walk->ImpactSaveSemiOpen();
        EXPECT_EQ(walk.Entry(u"Q").GetReponse(), u"1;-200000;-300000;-3");
    }
}

TEST(PageDuration, IsSharedInWholeSecondsByOldFormats)
{
    for (const int minor : {5, 6}) {
        SurveyBuilder survey;
        for (const CString name : {u"A", u"B", u"C"})
            survey.Open(name);
        survey.Get().SetMinorVersion(minor);
        InterviewWalker walk(survey.Prepare());
        walk->AllocateDuration(COleDateTimeSpan(0, 0, 0, 10), {0, 1, 2});
        // Ten seconds over three questions: format 5 gives whole seconds, 3 for C and 4 for A,
        // which takes the one left over, while format 6 divides exactly.
        EXPECT_NEAR(walk.Entry(u"A").GetDuration(), minor == 5 ? 4 : 10 / 3.0, 1e-9);
        EXPECT_NEAR(walk.Entry(u"C").GetDuration(), minor == 5 ? 3 : 10 / 3.0, 1e-9);
    }
}

}  // namespace
}  // namespace velto
