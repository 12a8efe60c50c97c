/*
 * Checks how a questionnaire numbers, flags, moves and removes the items of its lists. Tests of
 * question edits build a small survey with SurveyBuilder, change it, and read back the order or
 * the moving flags as a string of one-letter shortcuts. Edits to a whole run are compared with the
 * same edits made one by one on a second, equal survey, so the single edits define what the bulk
 * ones must do. Reading the flags also clears them, so each reading reports what was flagged since
 * the one before.
 */
#include <gmock/gmock.h>

#include "model/language.h"
#include "model/media_resource.h"
#include "model/revision.h"
#include "model/survey_tag.h"
#include "model/version.h"
#include "screens/dom_element.h"
#include "support/printers.h"
#include "support/survey_builder.h"

namespace velto {
namespace {

using testing::ElementsAre;

// Sets the id before the object joins a list, so that a test can tell whether the list keeps that
// id or gives out another.
template <class Object>
std::unique_ptr<Object> WithId(int32_t id)
{
    auto object = std::make_unique<Object>();
    object->SetId(id);
    return object;
}

/// The shortcuts of the questions that are flagged as moving, which are then unflagged.
CString TakeMoving(const CQuestionnaire& questionnaire)
{
    CString shortcuts;
    for (int index = 0; index < questionnaire.GetNbreQuestion(); ++index) {
        // The questionnaire is const, but the questions it hands out here can be changed, which is
        // what lets the flags be cleared. A second call straight after the first gives an empty
        // string.
        CQuestion& question = *questionnaire.GetAdrQuestion(index);
        if (question.IsCurrentlyMoving())
            shortcuts += question.GetShortcut();
        question.SetCurrentlyMoving(false);
    }
    return shortcuts;
}

TEST(Questionnaire, StartsAsAnEmptyClassicDocument)
{
    CQuestionnaire questionnaire;
    EXPECT_EQ(questionnaire.GetVersion(), 506);
    EXPECT_FALSE(questionnaire.IsUsingDOMScreens());
    EXPECT_EQ(questionnaire.GetCreatedAt().GetStatus(), COleDateTime::null);
    EXPECT_EQ(questionnaire.GetLastStructureUpdate().GetStatus(), COleDateTime::valid);
    EXPECT_EQ(questionnaire.GetQuestionTypeDefaultControlId(1), -1);
    // In an empty list, index 0 makes the reading of a question throw, while the removal of a
    // routing reports null.
    EXPECT_THROW(questionnaire.GetQuestion(0), CInvalidArgException);
    EXPECT_EQ(questionnaire.RemoveRouting(0), nullptr);

    // The file version follows from both numbers: 6 and 0 give 6 * 100 + 0 = 600.
    questionnaire.SetMajorVersion(6);
    questionnaire.SetMinorVersion(0);
    questionnaire.SetNewestFileVersion();
    EXPECT_EQ(questionnaire.GetVersion(), 600);
}

TEST(QuestionnaireLists, NumberEachKindByItsOwnRule)
{
    CQuestionnaire q;
    q.SetCodeQuestionMax(41);
    // Appending numbers the question from the stored maximum, 41 + 1 = 42. Adding one that already
    // carries 100 leaves that maximum at 42, so the maximum need not be the highest id in the
    // list.
    EXPECT_EQ(q.GetQuestion(q.AppendQuestion(std::make_unique<CQuestion>())).GetCodeQuestion(), 42);
    auto numbered = std::make_unique<CQuestion>();
    numbered->SetCodeQuestion(100);
    q.AddQuestion(std::move(numbered));
    EXPECT_EQ(q.GetCodeQuestionMax(), 42);

    std::vector<int32_t> tags;
    std::vector<int32_t> versions;
    // The ids cover a first use, a lower one, none at all and a duplicate. Both lists replace 0 by
    // one above the highest, 7 + 1 = 8. They differ on the second 3: a tag is renumbered to 9, a
    // version keeps its 3.
    for (const int32_t id : {7, 3, 0, 3}) {
        tags.push_back(q.GetTag(q.AddTag(WithId<CSurveyTag>(id))).GetId());
        versions.push_back(q.GetVersion(q.AddVersion(WithId<CVersion>(id))).GetId());
    }
    EXPECT_THAT(tags, ElementsAre(7, 3, 8, 9));
    EXPECT_THAT(versions, ElementsAre(7, 3, 8, 3));

    q.AddResource(WithId<CMediaResource>(5));
    q.AddResource(WithId<CMediaResource>(6));
    // A resource from the portal whose id is taken gets the next free one, 6 + 1 = 7, and its code
    // is set to the same number.
    const CMediaResource& clash = q.GetResource(q.AddResourceFromPortal(WithId<CMediaResource>(5)));
    EXPECT_EQ(std::pair(clash.GetId(), clash.GetCode()), std::pair(7, 7));
    EXPECT_EQ(q.GetResourceIdMax(), 7);

    // Adding an element keeps its id, even 0. Appending one ignores the id it brings, here 3, and
    // gives one above the highest, 12 + 1 = 13.
    EXPECT_EQ(q.GetDOMElement(q.AddDOMElement(WithId<CDOMElement>(0))).GetId(), 0);
    q.AddDOMElement(WithId<CDOMElement>(12));
    EXPECT_EQ(q.GetDOMElement(q.AppendDOMElement(WithId<CDOMElement>(3))).GetId(), 13);

    q.AddRevision(WithId<CRevision>(4));
    EXPECT_EQ(q.GetRevisionID(), 4);
}

TEST(QuestionnaireLists, FlagTheNeighboursOfAQuestionThatComesOrGoes)
{
    SurveyBuilder survey;
    survey.BeginChapter(u"C");
    survey.Open(u"a");
    survey.BeginChapter(u"b");
    survey.Open(u"c");
    survey.End();
    survey.Open(u"d").SetDeleted(true);
    survey.Open(u"X");
    survey.Open(u"e");
    survey.End();
    survey.Open(u"f");
    CQuestionnaire& questionnaire = survey.Prepare();

    // The list is C a b c d X e f, so index 5 is X. Its removal flags b with its child c, the
    // deleted d and the following e, but not a, the parent C, or f outside the chapter. It also
    // undoes the preparation for entry.
    std::unique_ptr<CQuestion> removed = questionnaire.RemoveQuestion(5);
    EXPECT_EQ(TakeMoving(questionnaire), u"bcde");
    EXPECT_FALSE(questionnaire.IsEntryPrepared());

    // X comes back between a and b. The result is the last index of the grown list, 7, and not the
    // place of insertion. This time a and X itself are flagged as well.
    EXPECT_EQ(questionnaire.InsertQuestion(2, std::move(removed)), 7);
    EXPECT_EQ(TakeMoving(questionnaire), u"aXbcde");
}

TEST(QuestionnaireLists, FlagTheSameNeighboursForARunAsForItsQuestionsOneByOne)
{
    const auto build = [](SurveyBuilder& survey) {
        survey.BeginChapter(u"A");
        survey.Open(u"b");
        survey.BeginChapter(u"c");
        survey.Open(u"d");
        survey.End();
        survey.Open(u"e").SetDeleted(true);
        survey.Open(u"f");
        survey.End();
        survey.Open(u"g");
        TakeMoving(survey.Get());
    };
    // Makes new questions on each call, since inserting takes them over. Their indents 3, 2 and 4
    // go up and down, so that the run changes level within itself, and their flags start cleared
    // so that insertion alone can set them.
    const auto run = [] {
        std::vector<std::unique_ptr<CQuestion>> questions;
        for (const auto& [shortcut, indent] : {std::pair{u"X", 3}, std::pair{u"Y", 2}, std::pair{u"Z", 4}}) {
            auto question = std::make_unique<CQuestion>();
            question->SetShortcut(shortcut);
            question->SetIndent(static_cast<int16_t>(indent));
            question->SetCurrentlyMoving(false);
            questions.push_back(std::move(question));
        }
        return questions;
    };
    // In the list A b c d e f g these places are the very front, the inside of chapter c, the spot
    // after the deleted e, and the end. The last index is 9 for each place, as 7 + 3 questions
    // make 10.
    for (const int position : {0, 3, 5, 7}) {
        SurveyBuilder together;
        build(together);
        EXPECT_EQ(together.Get().InsertQuestions(position, run()), 9);
        SurveyBuilder alone;
        build(alone);
        // The index grows with each question, so that the run keeps its order. With a fixed index
        // it would end up reversed.
        int index = position;
        for (auto& question : run())
            alone.Get().InsertQuestion(index++, std::move(question));
        EXPECT_EQ(TakeMoving(together.Get()), TakeMoving(alone.Get())) << position;
    }
}

/// The shortcuts of the questions in their order.
CString Shortcuts(const CQuestionnaire& questionnaire)
{
    CString shortcuts;
    for (int index = 0; index < questionnaire.GetNbreQuestion(); ++index)
        shortcuts += questionnaire.GetQuestion(index).GetShortcut();
    return shortcuts;
}

TEST(QuestionnaireLists, MoveARunAsItsQuestionsMovedOneByOne)
{
    const auto build = [](SurveyBuilder& survey) {
        survey.Open(u"a");
        survey.BeginChapter(u"B");
        survey.Open(u"c");
        survey.BeginChapter(u"D");
        survey.Open(u"e");
        survey.Open(u"f").SetDeleted(true);
        survey.End();
        survey.Open(u"g").SetDeleted(true);
        survey.Open(u"h");
        survey.BeginChapter(u"I");
        survey.Open(u"j");
        survey.End();
        survey.Open(u"k");
        survey.End();
        survey.Open(u"l");
        TakeMoving(survey.Get());
    };
    struct Case {
        int place;
        const char16_t* run;
    };
    // Runs that stand in place, that reverse, that pull questions out of deeper or shallower levels, that reach
    // past the chapter, and ones that start before the place or name a question twice.
    for (const auto& [place, run] : {Case{2, u"cDe"}, Case{2, u"kjIhg"}, Case{3, u"hfe"}, Case{0, u"lkB"},
                                     Case{4, u"jl"}, Case{11, u"l"}, Case{5, u"ace"}, Case{6, u"hkh"}, Case{1, u""}}) {
        // Takes the run as addresses and not as indexes, because an index goes stale as soon as
        // the first question moves. Passing false lets the search find the deleted f and g too.
        const auto named = [&](const CQuestionnaire& questionnaire) {
            std::vector<CQuestion*> questions;
            for (const char16_t* shortcut = run; *shortcut; ++shortcut) {
                int index = 0;
                EXPECT_TRUE(questionnaire.FindQuestionByShortcut(CString(shortcut, 1), index, false));
                questions.push_back(questionnaire.GetAdrQuestion(index));
            }
            return questions;
        };
        SurveyBuilder together;
        build(together);
        together.Get().MoveQuestions(place, named(together.Get()));
        SurveyBuilder alone;
        build(alone);
        int to = place;
        for (CQuestion* question : named(alone.Get())) {
            int from = 0;
            // The position is looked up anew for each question, since the moves before it have
            // shifted the list.
            alone.Get().FindQuestionByAdr(question, from);
            // A question that already stands in its place is left alone, as removing and inserting
            // it would flag its neighbours.
            if (from != to)
                alone.Get().InsertQuestion(to, alone.Get().RemoveQuestion(from));
            ++to;
        }
        EXPECT_EQ(Shortcuts(together.Get()), Shortcuts(alone.Get())) << place << " " << CString(run);
        EXPECT_EQ(TakeMoving(together.Get()), TakeMoving(alone.Get())) << place << " " << CString(run);
        // The lookup by id must follow the move as well: an index kept from before would still
        // give the old positions.
        for (int index = 0; index < together.Get().GetNbreQuestion(); ++index) {
            int found = -1;
            EXPECT_TRUE(together.Get().FindQuestionById(together.Get().GetQuestion(index).GetCodeQuestion(), found));
            EXPECT_EQ(found, index);
        }
    }
}

TEST(QuestionnaireLists, RemoveQuestionsAsIfOneByOneFromTheLast)
{
    const auto build = [](SurveyBuilder& survey) {
        survey.BeginChapter(u"A");
        survey.Open(u"b");
        survey.BeginChapter(u"C");
        survey.Open(u"d");
        survey.Open(u"e").SetDeleted(true);
        survey.End();
        survey.Open(u"f").SetDeleted(true);
        survey.Open(u"g");
        survey.End();
        survey.Open(u"h");
        TakeMoving(survey.Get());
    };
    // The sets include an empty one, unsorted indexes, an index named twice, a chapter with all
    // its children, and the whole list.
    for (const std::vector<int>& indexes :
         {std::vector<int>{}, {0}, {7}, {1, 6}, {3, 2, 5}, {2, 3, 4, 5, 6}, {1, 1, 4}, {0, 1, 2, 3, 4, 5, 6, 7}}) {
        SurveyBuilder together;
        build(together);
        CString gone;
        // A star marks a question that was itself flagged when it left, for instance as the
        // neighbour of one removed before it.
        for (const auto& question : together.Get().RemoveQuestions(indexes))
            gone += question->GetShortcut() + (question->IsCurrentlyMoving() ? u"*" : u"");
        SurveyBuilder alone;
        build(alone);
        std::vector<int> descending = indexes;
        std::ranges::sort(descending, std::greater<>());
        // Going from the last index down keeps the remaining indexes valid. Duplicates must go
        // after the sort, as std::unique drops only adjacent ones: {1, 1, 4} becomes 4, 1.
        descending.erase(std::unique(descending.begin(), descending.end()), descending.end());
        CString goneAlone;
        for (const int index : descending) {
            const auto question = alone.Get().RemoveQuestion(index);
            // Removal runs backwards, so each question is put in front to give the list order in
            // which RemoveQuestions returns them.
            goneAlone.Insert(0, question->GetShortcut() + (question->IsCurrentlyMoving() ? u"*" : u""));
        }
        EXPECT_EQ(gone, goneAlone) << testing::PrintToString(indexes);
        EXPECT_EQ(Shortcuts(together.Get()), Shortcuts(alone.Get())) << testing::PrintToString(indexes);
        EXPECT_EQ(TakeMoving(together.Get()), TakeMoving(alone.Get())) << testing::PrintToString(indexes);
    }
    SurveyBuilder survey;
    build(survey);
    // The list has 8 questions, so 8 is the first index past its end.
    EXPECT_THROW(survey.Get().RemoveQuestions({8}), CInvalidArgException);
}

TEST(QuestionnaireLists, ForgetRoutingsThatAreGone)
{
    SurveyBuilder survey;
    CQuestion& question = survey.Single(u"Q", {u"a"});
    survey.SemiOpen(question, u"Other", u"Text");
    CFiltre& first = survey.Routing(RoutingType::Message, question);
    CQuestionnaire& questionnaire = survey.Prepare();
    const auto filed = [&] {
        std::vector<const CFiltre*> routings;
        questionnaire.GetRoutingsForQuestion(1, routings);
        return routings.size();
    };
    // One is the message routing, the other the implicit routing that preparation made for the
    // semi-open response.
    ASSERT_EQ(filed(), 2U);

    // The start is changed after the routing was filed under question 1. Removal must still take
    // it out of there, where a search by its present start, 2, would miss it.
    first.SetCodeQuestionDepart(2);
    questionnaire.RemoveRouting(0);
    EXPECT_EQ(filed(), 1U);

    questionnaire.DeleteAllArrays();
    EXPECT_EQ(filed(), 0U);
    EXPECT_FALSE(questionnaire.IsEntryPrepared());
    EXPECT_FALSE(questionnaire.IsImplicitRoutingsPrepared());
}

TEST(QuestionnaireLists, KeepTheOtherRoutingsOfEachStartQuestionInOrderWhenOneGoes)
{
    SurveyBuilder survey;
    const CQuestion& a = survey.Numeric(u"A");
    const CQuestion& b = survey.Numeric(u"B");
    // Adding the routings in turn interleaves those of A and B in the list, so a removal shifts
    // routings of both.
    for (int round = 0; round < 3; ++round) {
        survey.Routing(RoutingType::Message, a);
        survey.Routing(RoutingType::Message, b);
    }
    CQuestionnaire& questionnaire = survey.Prepare();
    const auto filed = [&](const CQuestion& start) {
        std::vector<const CFiltre*> routings;
        questionnaire.GetRoutingsForQuestion(start.GetCodeQuestion(), routings);
        std::vector<int32_t> ids;
        for (const CFiltre* routing : routings)
            ids.push_back(routing->GetCodeFiltre());
        return ids;
    };
    const std::vector<int32_t> ofA = filed(a);
    const std::vector<int32_t> ofB = filed(b);
    ASSERT_EQ(ofA.size(), 3U);
    ASSERT_EQ(ofB.size(), 3U);

    int index = 0;
    // Finds the list position of A's middle routing. The loop has no bound and relies on the id
    // being in the list, which holds because it was just read from there.
    while (questionnaire.GetAdrFiltre(index)->GetCodeFiltre() != ofA[1])
        ++index;
    questionnaire.RemoveRouting(index);
    EXPECT_EQ(filed(a), (std::vector<int32_t>{ofA[0], ofA[2]}));
    EXPECT_EQ(filed(b), ofB);
    // C joins after the preparation, so nothing is filed for it, and the answer must be empty.
    EXPECT_TRUE(filed(survey.Numeric(u"C")).empty());
}

}  // namespace
}  // namespace velto
