/*
 * Checks the lists of responses that scripts get from a question, whether all, available or
 * chosen, down to parents, loop rows and cached copies. The fixture makes First and Food, tests
 * add tags, rules or a loop to them, and Start then makes the interview. ExpectAt reads the lists
 * from the place of one entry, on which paging and skips depend.
 */
#include "interview-script/scripted_interview.h"
#include "model/survey_tag.h"
#include "web-pages/internet_page_state.h"

namespace velto {
namespace {

// Fruit cannot be chosen and acts as the header of apple and pear, which are indented below it.
// The caption of bread pipes the answer of First.
class ResponsesInScripts : public ScriptedInterview {
protected:
    ResponsesInScripts()
    {
        food.GetAdrModalite(0)->SetSelectable(false);
        food.GetAdrModalite(1)->SetIndent(2);
        food.GetAdrModalite(2)->SetIndent(2);
        food.GetAdrModalite(3)->SetEntryCode(u"77");
        food.GetAdrModalite(3)->SetValue(2.5);
    }

    int32_t AddTag(const CString& name)
    {
        auto tag = std::make_unique<CSurveyTag>();
        tag->SetCaption(name);
        return survey.Get().GetTag(survey.Get().AddTag(std::move(tag))).GetId();
    }

    // The rule starts at First, ahead of the question it acts on, and stores the response by id,
    // so the position is converted.
    void Ignore(const CQuestion& question, int position)
    {
        survey.Routing(RoutingType::IgnoreResponses, first, nullptr, &question)
            .SetIgnoredReponses(IntegerText(ResponseId(question, position)));
    }

    // These initialisers run before the constructor's body, which already uses food. Their order
    // also puts First ahead of Food in the survey.
    CQuestion& first = survey.Numeric(u"First");
    CQuestion& food = survey.Multiple(u"Food", {u"Fruit", u"apple", u"pear", u"bread ??First??", u"milk"});
};

TEST_F(ResponsesInScripts, ComeAsAllAvailableOrChosen)
{
    const int32_t sweet = AddTag(u"sweet");
    food.GetAdrModalite(1)->SetTags({AddTag(u"red"), sweet});
    food.GetAdrModalite(2)->SetTags({sweet});
    Ignore(food, 5);
    survey.SemiOpen(food, u"other", u"Which");
    Start({{u"First", u"3"}, {u"Food", u"4;3"}});
    // Food was answered 4;3, so pear has rank 2, and 12303 reads as selected 1, rank 2, order 3,
    // ignored 0 and id 3. The first answer adds position 4, entry code 77 and factor 2.5 to 83.5.
    // AvailableAnswers places the header Fruit before pear although it was not chosen.
    ExpectAt(u"Food",
             {
                 {u"Food.Responses.Caption", u"Fruit;apple;pear;bread 3;milk;other"},
                 {u"Food.AvailableResponses.Index", u"1;2;3;4;6"},
                 {u"Food.Answers.Index", u"4;3"},
                 {u"Food.AvailableAnswers.Caption", u"bread 3;Fruit;pear"},
                 {u"Food.Answers[1] + Food.Answers[1].EntryCode + Food.Answers[1].Factor", u"83.5"},
                 {u"Dim r = Food.Responses[3]\n\"\" + r.IsSelected + r.Rank + r.Order + r.IsIgnored + r.Id", u"12303"},
                 {u"Food.Responses[5].IsIgnored And Food.Responses[5].Order = DK", u"1"},
                 {u"Food.Responses[9].Caption + Food.Responses[9].Index", u"0"},
                 {u"Food.Responses[1].IsHeader And Food.Responses[6].IsOpen", u"true"},
                 {u"Food.Responses[6].OpenQuestion.Shortcut", u"Which"},
                 {u"Food.Responses.Roots.Index", u"1;4;5;6"},
                 {u"Food.Responses[1].Children.Caption", u"apple;pear"},
                 {u"Food.Responses.Tags", u"red;sweet"},
                 {u"Food.Responses.FilterByTag(\"sweet\").Index", u"2;3"},
                 {u"Food.Responses[3].InputValue(\"Ranking\") + Food.Responses[2].InputValue(\"ranking\") + "
                  u"Food.Responses[2].InputValue()",
                  u"22"},
             });
}

TEST_F(ResponsesInScripts, KeepTheirParentAfterTheirListIsGone)
{
    Start();
    // The list is made inside Pick and only one response leaves it, yet pear must still reach
    // Fruit and, through it, apple.
    ExpectAt(u"Food", {{u"Function Pick(q As Question) As Response\nReturn q.Responses[3]\nEndFunction\n"
                        u"Dim r = Pick(Food)\nDim other = Pick(Food)\nr.Parent.Caption + r.Parent.Children[1].Caption",
                        u"Fruitapple"}});
}

TEST_F(ResponsesInScripts, OfALoopAreThoseOfTheCurrentPageThatHaveSomethingToShow)
{
    // Two rows show at a time, so from Cell:3 the current page is c and d.
    survey.BeginLoop(u"Rows", LoopType::Table, {u"a", u"b", u"c", u"d", u"e"}).SetMaxVisibleResponses(u"2");
    survey.Numeric(u"Cell");
    survey.End();
    Start();
    ExpectAt(u"Cell:3", {{u"Rows.AvailableAnswers.Caption", u"c;d"}});

    const std::vector<int> skipper = {walk->Position(u"First")};
    // With row b skipped by First, a and c fill the first page together. Read from First, outside
    // the loop, the paging does not apply.
    Interview().NePasPoser(skipper.front(), walk->Position(u"Cell:2"), 1, nullptr);
    ExpectAt(u"Cell:3", {{u"Rows.AvailableAnswers.Caption", u"a;c"}});
    ExpectAt(u"First", {{u"Rows.AvailableAnswers.Caption", u"a;c;d;e"}});

    // First is now on the page being built, so the skip it caused does not count and all five rows
    // come back.
    const CInternetPageState page(nullptr, &skipper, nullptr, nullptr, nullptr, nullptr, nullptr);
    ExpectAt(u"First", {{u"Rows.AvailableAnswers.Count", u"5"}}, &page);
}

TEST_F(ResponsesInScripts, AreCachedAsIndependentCopiesUntilTheirQuestionChanges)
{
    Start();
    const int entry = walk->Position(u"Food");
    ResponseItems built;
    Interview().CreateResponsesArray(entry, built, false, true, -1, -1);
    CMasqueLanguageContext cache;
    cache.SetCachedResponses(entry, built);
    cache.SetCachedAvailableResponses(entry, true, built);
    // Changing the original after it was cached shows whether the cache holds copies: the rank
    // found must still be 0.
    built[1]->SetRank(9);

    ResponseItems found;
    EXPECT_FALSE(cache.FindCachedAvailableResponses(entry, false, found));
    ASSERT_TRUE(cache.FindCachedResponses(entry, found));
    EXPECT_EQ(found[1]->GetRank(), 0);
    // Parent and children in the copies have to lead to other copies, not back to the items in
    // built.
    EXPECT_EQ(found[1]->GetParent(), found[0].get());
    EXPECT_EQ(found[0]->GetChildren().back(), found[2]);

    // Entry 0 is First, so the lists of Food at entry 1 stay. Removing entry 1 then drops both
    // kinds of list.
    cache.RemoveQuestionValue(Interview(), 0);
    EXPECT_TRUE(cache.FindCachedAvailableResponses(entry, true, found));
    cache.RemoveQuestionValue(Interview(), 1);
    EXPECT_FALSE(cache.FindCachedResponses(entry, found) || cache.FindCachedAvailableResponses(entry, true, found));
}

}  // namespace
}  // namespace velto
