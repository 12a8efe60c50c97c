/*
 * Gives five cards a number, then walks the yes/no questions that a conjoint routing picks among
 * them. The Table loop collects the numbers, the Iteration loop takes its items from that loop,
 * and the routing text names by id the answer it reads and the hidden results it fills.
 */
#include <gtest/gtest.h>

#include "support/interview_walker.h"
#include "support/printers.h"
#include "support/survey_builder.h"

namespace velto {
namespace {

TEST(ConjointCards, EachAnswerSettlesTheCardsFarFromItAndTheMedianOfTheRestComesNext)
{
    SurveyBuilder survey;
    CQuestion& cards = survey.BeginLoop(u"Cards", LoopType::Table, {u"a", u"b", u"c", u"d", u"e"});
    CQuestion& assumed = survey.Numeric(u"Assumed");
    CQuestion& average = survey.Numeric(u"Average");
    CQuestion& count = survey.Numeric(u"Count");
    average.SetVisible(false);
    count.SetVisible(false);
    survey.End();
    CQuestion& shown = survey.BeginLoop(u"Shown", LoopType::Iteration, {});
    shown.SetTypeLiaison(LinkType::All);
    shown.SetCodeQuestionSource(cards.GetCodeQuestion());
    shown.SetNbMaxReponse(5);
    CQuestion& select = survey.Single(u"Select", {u"Yes", u"No"});
    CFiltre& routing = survey.Routing(RoutingType::ConjointCard, shown);
    routing.SetBefore(true);
    routing.SetAfter(false);
    routing.SetValueIfTrue(Formatted(u"Select = \"%d\" Assumed = \"%d\" Average = \"%d\" Count = \"%d\"",
                                     select.GetCodeQuestion(), assumed.GetCodeQuestion(), average.GetCodeQuestion(),
                                     count.GetCodeQuestion()));

    InterviewWalker walk(survey.Prepare());
    for (const char16_t* value : {u"20", u"10", u"6", u"7", u"12"})
        walk.Answer(value);
    // Sorted, the numbers are 6, 7, 10, 12 and 20; the median, 10, belongs to card 2.
    ASSERT_EQ(walk.Current(), u"Select:2");
    // Taking 10 settles 6 but not 7; refusing 12 settles 20.
    ASSERT_EQ(walk.Answer(u"1"), u"Select:5");
    // With 7, 12 and 20 left, the median is 12, card 5; once that is refused, only 7, card 4,
    // remains.
    ASSERT_EQ(walk.Answer(u"2"), u"Select:4");
    EXPECT_EQ(walk.Answer(u"1"), u"");
    // Card 3 was never shown but counts as taken, 1; card 1 counts as refused, 0.
    EXPECT_EQ(walk.Entry(u"Average:3").GetReponse(), u"1");
    EXPECT_EQ(walk.Entry(u"Average:1").GetReponse(), u"0");
    EXPECT_EQ(walk.Entry(u"Count:1").GetReponse(), u"1");
}

}  // namespace
}  // namespace velto
