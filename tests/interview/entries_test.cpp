/*
 * Builds small surveys and checks the entries that an interview makes of them: their layout,
 * states, searches, names as position strings and the progress read from them. Two kinds of change
 * recur: an entry list that grows or is reordered, and a questionnaire edited after an interview
 * has used it. Lookups made afterwards must agree with the current data, which the last tests
 * check by comparing the lookup by question with the search by question index. The larger cases
 * draw their surveys and steps from fixed seeds, so a failure can be repeated.
 */
#include <gtest/gtest.h>

#include <functional>
#include <latch>
#include <random>
#include <thread>

#include "foundation/static_tools.h"
#include "interview/entry_list.h"
#include "platform/numbers.h"
#include "support/archives.h"
#include "support/interview_walker.h"
#include "support/printers.h"
#include "support/survey_builder.h"
#include "support/temporary_folder.h"

namespace velto {
namespace {

/// The entries of the interview and the state of each.
CString LayoutAndStates(InterviewWalker& walk)
{
    // Comparing two of these texts shows a mere change of state as well, which the layout alone
    // would miss.
    CString text = walk.Layout();
    for (int position = 0; position < walk->GetNbreReponse(); ++position)
        text.AppendFormat(u" %d", static_cast<int>(walk->GetReponse(position).GetTypeReponse()));
    return text;
}

/// 0 A, 1 Outer, 2 B, 3 Inner, 4 C, 5 Inner, 6 C, 7 Outer, 8 B, 9 Inner, 10 C, 11 Inner, 12 C, 13 D.
class NestedLoops : public testing::Test {
protected:
    NestedLoops()
    {
        a = &survey.Numeric(u"A");
        survey.BeginLoop(u"Outer", LoopType::Table, {u"x", u"y"});
        b = &survey.Numeric(u"B");
        survey.BeginLoop(u"Inner", LoopType::Table, {u"p", u"q"});
        c = &survey.Numeric(u"C");
        survey.End();
        survey.End();
        survey.Numeric(u"D");
    }

    SurveyBuilder survey;
    // Set while the survey is filled; a test can still edit these questions before it calls
    // Prepare, as the one that renames A does.
    CQuestion* a;
    CQuestion* b;
    CQuestion* c;
};

TEST_F(NestedLoops, AreLaidOutDepthFirst)
{
    InterviewWalker walk(survey.Prepare());
    EXPECT_EQ(walk.Layout(), u"A Outer B:1 Inner:1 C:1:1 Inner:1 C:1:2 Outer B:2 Inner:2 C:2:1 Inner:2 C:2:2 D");
    // Entry 7 is the second Outer iteration; its five sub-entries are 8 to 12, nested Inner and C
    // entries included.
    EXPECT_EQ(walk->GetReponse(7).GetNbSousReponse(), 5);
    EXPECT_EQ(walk->GetReponse(11).GetReponseSource(), 7);

    int found = 0;
    // Iterations are counted from 0, so index 1 from entry 1 is the second Outer entry, at 7.
    EXPECT_TRUE(walk->DonnerPositionItemBoucle(1, 1, found));
    EXPECT_EQ(found, 7);
    // The Inner entries lie at 3, 5, 9 and 11. Counting on past the enclosing iteration would
    // reach 11 for index 3, so the search has to stop where the first Outer iteration ends.
    EXPECT_FALSE(walk->DonnerPositionItemBoucle(3, 3, found)) << "the same loop, but of another outer iteration";

    std::vector<int> loops;
    // Positions run from 0 to 13, so these two lie just outside on either side.
    EXPECT_FALSE(walk->IsResponseInsideLoop(-1, loops) || walk->IsResponseInsideLoop(14, loops));
    EXPECT_TRUE(walk->IsResponseInsideLoop(12, loops));
    // The enclosing loops come innermost first: Inner at 11, then Outer at 7.
    EXPECT_EQ(loops, (std::vector{11, 7}));
    EXPECT_THROW(walk->GetReponse(14), CInvalidArgException);
    EXPECT_THROW(walk->GetCurrentQuestion(), CInvalidArgException);
}

TEST_F(NestedLoops, SearchesRestartAtTheFirstEntryWhenTheirStartIsOutside)
{
    using enum SearchDirection;
    InterviewWalker walk(survey.Prepare());
    // A start inside the list is itself searched: forward from 6 finds 6. A start of 14, one past
    // the end, is replaced by 0, so going backward from it still finds A at 0 but no C. Backward
    // from -1 is the exception: it begins at the last entry and gives 12. FromStart ignores its
    // start of 9.
    const struct {
        const CQuestion* question;
        SearchDirection direction;
        int start;
        int expected;
    } cases[] = {
        {c, Forward, -1, 4}, {c, Forward, 6, 6},   {c, Forward, 13, -1},  {c, Forward, 14, 4},  {c, Backward, -1, 12},
        {c, Backward, 9, 6}, {c, Backward, 3, -1}, {c, Backward, 14, -1}, {a, Backward, 14, 0}, {c, FromStart, 9, 4},
    };
    for (const auto& [question, direction, start, expected] : cases)
        EXPECT_EQ(walk->TrouverCodeQuestion(question->GetCodeQuestion(), direction, start), expected) << start;
}

TEST_F(NestedLoops, RelatedEntriesShareTheInnermostCommonIteration)
{
    InterviewWalker walk(survey.Prepare());
    // Entry 12 is in the second Outer iteration, so its B is 8 and not 2. The other way round, B
    // at 8 leads to the first C of the same Outer iteration, 10, and Inner at 11 leads to its own
    // C, 12.
    EXPECT_EQ(walk->FindRelatedEntry(12, *b, true), 8);
    EXPECT_EQ(walk->FindRelatedEntry(8, *c, true), 10);
    EXPECT_EQ(walk->FindRelatedEntry(11, *c, true), 12);
    EXPECT_EQ(walk->FindRelatedEntry(12, *a, true), 0);
    // D is outside both loops. With the last argument true, a C inside loops that D does not share
    // is no match; with false the first C of the interview, 4, is given.
    EXPECT_EQ(walk->FindRelatedEntry(13, *c, true), -1);
    EXPECT_EQ(walk->FindRelatedEntry(13, *c, false), 4);
}

TEST_F(NestedLoops, PositionStringsNameEveryQuestionEntry)
{
    // The shortcut itself contains the separator of position strings, so reading A:1 back must
    // find the question and not take the 1 for an item.
    a->SetShortcut(u"A:1");
    InterviewWalker walk(survey.Prepare());
    // The layout writes entries 9 and 11 alike, as Inner:2, and one text cannot lead back to both;
    // 9, the first of them, is in the list and 11 is not.
    for (const int position : {0, 2, 4, 6, 8, 9, 10, 12, 13})
        EXPECT_EQ(walk->GetPositionFromString(walk->GetPositionAsString(position)), position);
    EXPECT_EQ(walk->GetPositionFromString(u"Nothing:1"), -1);
    EXPECT_EQ(walk->GetPositionFromString(u""), -1);
    EXPECT_EQ(walk->GetPositionAsString(14), u"");

    walk.Store(10, u"7");
    // The path describes the active entry, so position 10 is made active first. Its loops appear
    // with the caption of their item, y and p, and the question with its stored answer.
    walk->SetReponseActive(10);
    EXPECT_EQ(walk->GetQuestionPosition(), u"Outer(y) - Inner(p) - C(7)");
}

// An item that none of its loop's iterations holds names no entry: read as the end of the items named, it had given
// the first iteration, of that loop or of every loop outside the items that were read.
TEST_F(NestedLoops, APositionStringWithAnItemOfNoIterationNamesNothing)
{
    InterviewWalker walk(survey.Prepare());
    // Wrong items are tried in both the outer and the inner place: past the last item, zero,
    // blank, empty and not a number.
    for (const CString text : {u"B:3", u"B:x", u"B:", u"C:3:1", u"C:1:9", u"C: :1", u"C:2:0"})
        EXPECT_EQ(walk->GetPositionFromString(text), -1) << ToUtf8(text);
    // Fewer items than loops name the first iteration of the loops left out.
    EXPECT_EQ(walk->GetPositionFromString(u"C:2"), 6);
    // Items are matched from the innermost loop outwards. C:2 above is therefore the second Inner
    // item under the first Outer one, entry 6 and not 10; with no item at all, both loops take
    // their first iteration, entry 4.
    EXPECT_EQ(walk->GetPositionFromString(u"C"), 4);
}

TEST(InterviewEntries, AnIterationWithoutItemKeepsItsPlaceInAPositionString)
{
    SurveyBuilder survey;
    survey.BeginLoop(u"Pick", LoopType::Iteration, {u"x", u"y"});
    survey.Numeric(u"N");
    InterviewWalker walk(survey.Prepare());
    // Answering the loop with 2 makes its first iteration the one of y, so N:2 follows. After N,
    // the second iteration at entry 2 waits without an item, and its name shows a blank in the
    // item's place.
    EXPECT_EQ(walk.Answer(u"2"), u"N:2");
    EXPECT_EQ(walk.Answer(u"1"), u"Pick: ");
    EXPECT_EQ(walk->GetPositionFromString(u"Pick: "), 2);
    EXPECT_EQ(walk->GetPositionFromString(u"Pick:2"), 0);
    // Without a separator the name stands for the first iteration, here the one that holds item 2;
    // with a blank item it stands for the iteration that has none.
    EXPECT_EQ(walk->GetPositionFromString(u"Pick"), 0);
    // An item of the loop that no iteration holds, and a code that is none of its items.
    EXPECT_EQ(walk->GetPositionFromString(u"Pick:1"), -1);
    EXPECT_EQ(walk->GetPositionFromString(u"Pick:9"), -1);
}

TEST(InterviewEntries, APositionStringNamesOnlyIterationsThatExistAndChangesNothing)
{
    SurveyBuilder survey;
    survey.BeginCounterLoop(u"Count", 3);
    survey.Open(u"Why");
    survey.End();
    survey.BeginLoop(u"Pre", LoopType::Preliminary, {u"A", u"B", u"C"});
    survey.Open(u"InPre");
    survey.End();
    InterviewWalker walk(survey.Prepare());
    // One of three counter iterations is used and one Pre item is chosen. The entries of the other
    // iterations exist already, but the layout gives them no item.
    walk.Store(u"Count", u"1");
    walk.Store(u"Pre", u"1");
    const CString before = LayoutAndStates(walk);
    ASSERT_EQ(walk.Layout(), u"Count Why:1 Count Why Count Why Pre InPre:1 Pre InPre Pre InPre");

    // A text that comes with a request must not make the iterations that it names.
    for (const CString text : {u"Why:-40", u"Why:2", u"InPre:3", u"InPre:2"})
        EXPECT_EQ(walk->GetPositionFromString(text), -1) << ToUtf8(text);
    // Three is within the loop's maximum but above the stored answer of 1. Moving there has to
    // leave the layout, the states and the counter's own answer as they are.
    walk->SetCurrentPositionFromString(u"Why:3");
    EXPECT_EQ(LayoutAndStates(walk), before);
    EXPECT_EQ(walk->GetNumericValueFromEntry(0, false), u"1");

    // The iterations in use can still be named: Why at entry 1, and InPre at 7, just after the
    // first Pre entry at 6.
    EXPECT_EQ(walk->GetPositionFromString(u"Why:1"), 1);
    EXPECT_EQ(walk->GetPositionFromString(u"InPre:1"), 7);
}

/// A generated survey of loops of every kind, some nested in a table loop, with their items partly answered.
struct GeneratedLoops {
    explicit GeneratedLoops(uint32_t seed) : random(seed)
    {
        // One to three blocks; the count is drawn once, in the loop head, before the first block
        // is built.
        for (int block = 0, count = 1 + Pick(3); block < count; ++block) {
            const CString name = Formatted(u"L%d", block);
            switch (Pick(5)) {
            // A plain question has no loop around it: `continue` goes to the next block and so
            // passes over the inner question and the End call that belong to a BeginLoop.
            case 0: survey.Numeric(name); continue;
            case 1: survey.BeginLoop(name, LoopType::Table, Items(1 + Pick(3))); break;
            case 2: survey.BeginCounterLoop(name, static_cast<int16_t>(1 + Pick(3))); break;
            case 3: survey.BeginLoop(name, LoopType::Preliminary, Items(1 + Pick(4))); break;
            default: survey.BeginLoop(name, LoopType::Iteration, Items(1 + Pick(3))); break;
            }
            survey.Numeric(name + u"Q");
            // About half of the loops also hold a table loop, which gives position strings with
            // two items.
            if (Pick(2) == 0) {
                survey.BeginLoop(name + u"In", LoopType::Table, Items(1 + Pick(2)));
                survey.Numeric(name + u"InQ");
                survey.End();
            }
            survey.End();
        }
    }

    // The sequence of mt19937 is fixed by the standard, and a plain remainder keeps it so;
    // std::uniform_int_distribution may differ between libraries, and a seed would then build
    // different surveys. `count` must be above zero, since it is the divisor.
    int Pick(int count) { return static_cast<int>(random() % static_cast<uint32_t>(count)); }
    CStringArray Items(int count)
    {
        CStringArray items;
        for (int item = 1; item <= count; ++item)
            items.push_back(Formatted(u"item %d", item));
        return items;
    }

    /// Answers some loops, so that some of their iterations hold an item and others none. An iteration loop refuses
    /// an item that an earlier iteration holds, and keeps none.
    void Answer(InterviewWalker& walk)
    {
        // The number of entries is read again at each pass, so the loop stays in step should an
        // answer change it.
        for (int position = 0; position < walk->GetNbreReponse(); ++position) {
            const CQuestion& question = *walk->GetQuestionParNroReponse(position);
            const int items = question.GetNbreModalite();
            // The draw stands first in the condition, so one number is used up for each entry
            // whatever its state. About a third of the entries are passed over by chance, and
            // those in a state other than ToAsk by rule.
            if (Pick(3) == 0 || walk->GetReponse(position).GetTypeReponse() != EntryState::ToAsk)
                continue;
            // A counter gets a number from 1 to its maximum of iterations, the other two kinds an
            // item from 1 to their number of items. Table loops and plain questions get no answer
            // here.
            if (question.Is(LoopType::Counter))
                walk.Store(position, IntegerText(1 + Pick(question.GetNbMaxReponse())));
            else if (question.Is(LoopType::Preliminary) || question.Is(LoopType::Iteration))
                StoreAnswer(walk.Interview(), position, IntegerText(1 + Pick(items)));
        }
    }

    std::mt19937 random;
    SurveyBuilder survey;
};

// Every position string of an entry, and the same string with one item changed, names the entry whose string it is,
// or nothing; reading it changes no entry.
TEST(InterviewEntries, APositionStringNamesTheEntryWhoseStringItIsOrNothing)
{
    // Item numbers up to 4, the most that a generated loop has, are mixed with texts that a
    // lenient reader might take for an item.
    const CString kItems[] = {u"1", u"2", u"3", u"4", u"0", u"-1", u" ", u"", u"x", u"1.5"};
    for (uint32_t seed = 1; seed <= 400; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        GeneratedLoops generated(seed);
        InterviewWalker walk(generated.survey.Prepare());
        generated.Answer(walk);
        const CString before = LayoutAndStates(walk);
        for (int position = 0; position < walk->GetNbreReponse(); ++position) {
            const CString text = walk->GetPositionAsString(position);
            // An entry without a position string has nothing to read back.
            if (text.IsEmpty())
                continue;
            // Texts are compared and not positions, because two entries can share one text, as the
            // Inner:2 entries of the nested loops do.
            EXPECT_EQ(walk->GetPositionAsString(walk->GetPositionFromString(text)), text);
            CStringArray pieces;
            // The ':' added at the end closes the last piece. Piece 0 is the shortcut and stays;
            // the pieces after it are changed one at a time, each time in a new copy.
            CStaticTools::LireChaineSeparateurString(text + u':', u':', pieces);
            for (size_t piece = 1; piece < pieces.size(); ++piece) {
                CStringArray changed = pieces;
                // The draw continues the sequence that built the survey, so the changes repeat
                // with the seed too. It may put the same item back, which the check below allows
                // for.
                changed[piece] = kItems[generated.Pick(static_cast<int>(std::size(kItems)))];
                CString mutated = changed.front();
                for (size_t other = 1; other < changed.size(); ++other)
                    mutated += u':' + changed[other];
                const int found = walk->GetPositionFromString(mutated);
                // Finding nothing is a valid result. If an entry is found, its own text must equal
                // the changed one to the letter, so 1.5 may not be read as 1, nor an empty item as
                // a blank one.
                if (found != -1) {
                    EXPECT_EQ(walk->GetPositionAsString(found), mutated) << ToUtf8(text);
                }
            }
        }
        // The snapshot was taken after the answers were stored, so a difference here can only come
        // from reading the strings.
        EXPECT_EQ(LayoutAndStates(walk), before);
    }
}

TEST(InterviewEntries, ATableLoopLeavesItsSpareIterationsOut)
{
    SurveyBuilder survey;
    // Three iterations are allowed for two items. Table and N alternate at entries 0 to 5, so the
    // N at 5 belongs to the spare iteration and begins as skipped.
    survey.BeginLoop(u"Table", LoopType::Table, {u"x", u"y"}).SetNbMaxReponse(3);
    survey.Numeric(u"N");
    survey.End();
    survey.BeginChapter(u"Hidden").SetVisible(false);
    survey.Numeric(u"Inside");
    InterviewWalker walk(survey.Prepare());
    EXPECT_EQ(walk->GetReponse(1).GetTypeReponse(), EntryState::ToAsk);
    EXPECT_EQ(walk->GetReponse(5).GetTypeReponse(), EntryState::Skipped);
    // Neither the spare N nor Inside is asked, the latter because its chapter is invisible.
    EXPECT_EQ(walk.Finish(u"1"), u"N:1 N:2");
}

TEST(InterviewEntries, ResumeAtTheFirstEntryThatWasNotSeen)
{
    SurveyBuilder survey;
    CQuestion& age = survey.Numeric(u"Age");
    survey.Open(u"Remark");
    survey.Multiple(u"Last", {u"x", u"y"});
    // The message blocks for an age above 99, so having an answer is not enough to make Age
    // complete.
    survey.Routing(RoutingType::Message, age, NumericTest(age, ConditionType::Greater, 99)).SetBloquant(true);
    InterviewWalker walk(survey.Prepare());

    walk.Store(u"Age", u"100");
    // With 100 the message holds the interview at Age, entry 0; with 30 it can go on to Remark,
    // entry 1.
    EXPECT_EQ(walk->GetLastCompletedResponse(), 0);
    walk.Store(u"Age", u"30");
    EXPECT_EQ(walk->GetLastCompletedResponse(), 1);
    // Remark still has no text, but a duration marks it as seen, which is enough to pass it.
    walk.Entry(u"Remark").SetDuration(2);
    EXPECT_EQ(walk->GetLastCompletedResponse(), 2);
    walk.Store(u"Last", u"1;2");
    // Three is one past the last entry: nothing is left to resume at.
    EXPECT_EQ(walk->GetLastCompletedResponse(), 3);
    EXPECT_EQ(walk->GetQuestionCount(), 2);
    EXPECT_EQ(walk->GetEntryPositionCount(), 3);
}

TEST(InterviewEntries, AReusedInterviewForgetsItsRespondent)
{
    SurveyBuilder survey;
    CQuestion& first = survey.Numeric(u"A");
    survey.Numeric(u"B");
    survey.Routing(RoutingType::GoToIncomplete, first, NumericTest(first, ConditionType::Equal, 1))
        .SetValueIfTrue(u"4");
    InterviewWalker walk(survey.Prepare());
    // The answer 1 triggers the jump to incomplete, so the object enters the next interview with
    // that state, and with the previous entries and external calls set below.
    walk.Finish(u"1");
    walk->SetPreviousEntries({{u"S1", u"1"}});
    // Taken before the calls are set, as the text to compare with. The ASSERT_NE below proves that
    // the calls were really stored; otherwise the check after CreateNew could pass with nothing to
    // forget.
    const CString noCalls = walk->GetExternalCallsAsJson();
    walk->SetExternalCallsFromJson(uR"([{"type":1,"input":["GET","http://host/a"],"output":["200"]}])");
    ASSERT_NE(walk->GetExternalCallsAsJson(), noCalls);

    ASSERT_TRUE(walk->CreateNew(2, 7, true));
    EXPECT_TRUE(walk->GetPreviousEntries().empty());
    EXPECT_EQ(walk->GetExternalCallsAsJson(), noCalls);
    EXPECT_FALSE(walk->IsForcedIncomplete());
    EXPECT_EQ(walk->GetMainInterviewCode(), 0);
    // With 2 the jump does not fire, and B has to be reached after A; the forced end of the first
    // respondent must not cut this walk short.
    EXPECT_EQ(walk.Finish(u"2"), u"A B");
}

TEST(InterviewEntries, ChapterMenuShowsProgress)
{
    SurveyBuilder survey;
    // The caption contains quotes, which have to come out escaped in the JSON text.
    survey.BeginChapter(u"One").SetLongCaption(SurveyBuilder::kEnglish, u"\"1\"");
    for (const char16_t* shortcut : {u"A", u"B", u"C"})
        survey.Numeric(shortcut);
    survey.End();
    survey.BeginChapter(u"Empty");
    // An interview that was constructed but not yet created lists no chapters, although the
    // questionnaire has two.
    EXPECT_EQ(CMasqueSaisie(&survey.Prepare()).GetChaptersToJson(0), u"{intvwId:\"EPUZBALnh\", chapters: []}");

    InterviewWalker walk(survey.Get());
    walk.Answer(u"1");
    walk.Answer(u"1");
    // Two of the three questions in One are answered, and 2/3 is rounded to 67. Position 3 is C,
    // inside One, which makes One the current chapter. A chapter without questions counts as fully
    // done, and one without a caption shows its shortcut.
    EXPECT_EQ(
        walk->GetChaptersToJson(3),
        u"{intvwId:\"EPUZBALnh\", chapters: [{ done: 67, shortcut:\"One\", caption: \"\\\"1\\\"\", current: true},"
        u"{ done: 100, shortcut:\"Empty\", caption: \"Empty\"}]}");
}

TEST(InterviewEntries, WebResolutionGivesBothSizes)
{
    CMasqueSaisie interview;
    interview.SetWebResolution(u"depth:24,screen-width:1280,screen-height:1024");
    EXPECT_EQ(std::pair(interview.GetResolutionX(), interview.GetResolutionY()), std::pair(1280, 1024));
    // This text gives no height. Both sizes then read as 0, so neither the lone width nor the
    // earlier 1280 and 1024 are kept.
    interview.SetWebResolution(u"screen-width=1280");
    EXPECT_EQ(std::pair(interview.GetResolutionX(), interview.GetResolutionY()), std::pair(0, 0));
}

/// The entries' names, each marked "-" when invisible, "#" when a structure entry, "=" when read-only, and "@" with
/// the position of its linked entry when it has a link.
CString DescribeEntries(InterviewWalker& walk)
{
    CString described;
    for (int position = 0; position < walk->GetNbreReponse(); ++position) {
        const CReponse& entry = walk->GetReponse(position);
        described += walk.Name(position);
        // The marks are added in a fixed order with the link last, so an invisible read-only entry
        // reads Count-=; the expected texts of the cases depend on that order.
        if (!entry.EstVisible())
            described += u"-";
        if (entry.GetTypeReponse() == EntryState::Structure)
            described += u"#";
        if (entry.GetTypeReponse() == EntryState::ReadOnly)
            described += u"=";
        if (entry.GetTypeLiaison() != LinkType::None)
            described.AppendFormat(u"@%d", entry.GetLiaisonReponse());
        described += u" ";
    }
    // The blank after the last entry is cut, so an expected text can end with a name.
    return described.TrimRight();
}

CQuestion Hidden(const CQuestion& question)
{
    // The question passed in keeps its visibility; the cases below use the copy to replace or
    // update a question as a whole.
    CQuestion copy(question);
    copy.SetVisible(false);
    return copy;
}

TEST(InterviewEntries, FollowEveryEditOfWhatCreationReadsOfAPreparedQuestionnaire)
{
    // Ids 1 to 8 in this order: Part, A, B, C, Brand, Liked, Count, N.
    enum Item { Part, A, B, C, Brand, Liked, Count, N };
    // The order of these calls gives the ids 1 to 8 and the indexes 0 to 7 that `Item` names, so a
    // question added here needs its enumerator at the same place.
    const auto build = [](SurveyBuilder& survey) {
        CQuestion& part = survey.BeginChapter(u"Part");
        part.SetOrdreReponse(RotationType::Circular);
        part.SetRotationSeed(3);  // With the interview's seed 1, a turn by 4 places, which moves three by one.
        survey.Numeric(u"A");
        survey.Numeric(u"B");
        survey.Numeric(u"C");
        survey.End();
        const CQuestion& brand = survey.Single(u"Brand", {u"x", u"y"});
        // Liked has no items of its own. Its link to Brand shows as @4, the position of Brand's
        // entry, and becomes @-1 once Brand has another id.
        CQuestion& liked = survey.Multiple(u"Liked", {});
        liked.SetTypeLiaison(LinkType::All);
        liked.SetCodeQuestionSource(brand.GetCodeQuestion());
        survey.BeginCounterLoop(u"Count", 2);
        survey.Numeric(u"N");
        survey.End();
    };
    // The first case also serves as the text expected before an edit, so it has to stay first.
    // Some results build on the rotated order B C A: link source 3 is the id of B, which then
    // stands at entry 1. Rotation seed 2 gives A B C, the same text as no rotation. As an
    // iteration loop, Count links its second iteration to the first, at entry 6.
    const struct {
        const char* edit;
        std::function<void(CQuestion&)> apply;
        Item item;
        CString expected;
    } cases[] = {
        {"nothing", [](CQuestion&) {}, Part, u"Part# B C A Brand Liked@4 Count N Count= N"},
        {"visible", [](CQuestion& q) { q.SetVisible(false); }, Brand, u"Part# B C A Brand- Liked@4 Count N Count= N"},
        {"pause", [](CQuestion& q) { q.SetArret(true); }, Part, u"Part B C A Brand Liked@4 Count N Count= N"},
        {"id", [](CQuestion& q) { q.SetCodeQuestion(50); }, Brand, u"Part# B C A Brand Liked@-1 Count N Count= N"},
        {"link", [](CQuestion& q) { q.SetTypeLiaison(LinkType::None); }, Liked,
         u"Part# B C A Brand Liked Count N Count= N"},
        {"link source", [](CQuestion& q) { q.SetCodeQuestionSource(3); }, Liked,
         u"Part# B C A Brand Liked@1 Count N Count= N"},
        {"kind", [](CQuestion& q) { q.SetTypeElement(ElementKind::Question); }, Count,
         u"Part# B C A Brand Liked@4 Count N"},
        {"loop type", [](CQuestion& q) { q.SetTypeQuestion(LoopType::Iteration); }, Count,
         u"Part# B C A Brand Liked@4 Count:  N Count: @6 N"},
        {"iterations", [](CQuestion& q) { q.SetNbMaxReponse(3); }, Count,
         u"Part# B C A Brand Liked@4 Count N Count= N Count= N"},
        {"rotation", [](CQuestion& q) { q.SetOrdreReponse(RotationType::None); }, Part,
         u"Part# A B C Brand Liked@4 Count N Count= N"},
        {"rotation seed", [](CQuestion& q) { q.SetRotationSeed(2); }, Part,
         u"Part# A B C Brand Liked@4 Count N Count= N"},
        {"assignment", [](CQuestion& q) { q = Hidden(q); }, Brand, u"Part# B C A Brand- Liked@4 Count N Count= N"},
        {"update", [](CQuestion& q) { q.UpdateQuestion(Hidden(q), nullptr); }, Count,
         u"Part# B C A Brand Liked@4 Count- N- Count-= N-"},
        {"archive",
         [](CQuestion& q) {
             // The hidden copy is archived and read back into the question itself, so the edit
             // arrives through loading and not through a setter.
             CQuestion hidden = Hidden(q);
             RoundTrip(hidden, q, 505);
         },
         Brand, u"Part# B C A Brand- Liked@4 Count N Count= N"},
    };
    for (const auto& test : cases) {
        SurveyBuilder survey;
        build(survey);
        CQuestionnaire& questionnaire = survey.Prepare();
        InterviewWalker before(questionnaire);
        EXPECT_EQ(DescribeEntries(before), cases[0].expected);

        // The edit comes after Prepare and after an interview was created, and the questionnaire
        // is not prepared again. If creation relied on something kept from the first interview,
        // the second would still show the old entries.
        test.apply(*questionnaire.GetAdrQuestion(test.item));
        InterviewWalker after(questionnaire);
        EXPECT_EQ(DescribeEntries(after), test.expected) << test.edit;
    }
}

TEST(InterviewEntries, KeepTheirAddressesAndValuesAsTheListGrowsAndIsReordered)
{
    // Enough entries to fill several blocks of the list's storage, the last one only in part.
    constexpr int kCount = 3'000;
    CEntryList entries;
    std::vector<const CReponse*> addresses;
    for (int position = 0; position < kCount; ++position) {
        int added = 0;
        // Entries come in by both ways in turn: at even positions the list makes them, at odd ones
        // it takes over an existing object.
        if (position % 2 == 0) {
            added = entries.Add();
            entries.Edit(added).SetNroQuestion(position);
        } else {
            auto entry = std::make_unique<CReponse>();
            entry->SetNroQuestion(position);
            entry->SetReponseSource(position - 1);
            added = entries.Add(std::move(entry));
        }
        ASSERT_EQ(added, position);
        addresses.push_back(&entries[position]);
    }
    // This second pass runs once the list is full: the address noted when an entry was added must
    // still be its address, or a reference taken early would dangle as the list grows.
    for (int position = 0; position < kCount; ++position) {
        ASSERT_EQ(&entries[position], addresses[position]) << position;
        ASSERT_EQ(entries[position].GetNroQuestion(), position);
        ASSERT_EQ(entries[position].GetReponseSource(), position % 2 == 0 ? -1 : position - 1);
    }

    // The two pairs swap entries 1 and 2999. The objects stay where they are in memory and take
    // their values along to the new positions. Their sources, 0 and 2998, name entries that did
    // not move, so these numbers stay the same.
    entries.Reorder({{1, kCount - 1}, {kCount - 1, 1}});
    EXPECT_EQ(&entries[1], addresses[kCount - 1]);
    EXPECT_EQ(&entries[kCount - 1], addresses[1]);
    EXPECT_EQ(entries[kCount - 1].GetReponseSource(), 0);
    EXPECT_EQ(entries[1].GetReponseSource(), kCount - 2);

    // Position 0 held question 0 until now; after Clear a new entry there has to start from the
    // default of -1 and show nothing of the old one.
    entries.Clear();
    EXPECT_EQ(entries.GetCount(), 0);
    EXPECT_EQ(entries.Add(), 0);
    EXPECT_EQ(entries[0].GetNroQuestion(), -1);
}

TEST(InterviewEntries, FindTheEntriesOfAQuestionAndTheirMarksHoweverTheyWereAddedOrMoved)
{
    SurveyBuilder survey;
    const int32_t a = survey.Numeric(u"A").GetCodeQuestion();
    const int32_t b = survey.Numeric(u"B").GetCodeQuestion();
    CEntryList entries;
    entries.SetQuestionnaire(&survey.Prepare());
    // FindAll gives its result through the vector, so a new, empty one is used for each query.
    const auto positionsOf = [&entries](int32_t id) {
        std::vector<int> positions;
        entries.FindAll(id, positions);
        return positions;
    };
    using Positions = std::vector<int>;

    // 0 A, 1 B, 2 A whose question is set after it was added, 3 B added whole, 4 A, 5 of no question.
    entries.AddOf(0);
    entries.AddOf(1);
    // An index filled at the moment of Add would miss this entry, as its question arrives through
    // Edit afterwards.
    entries.Edit(entries.Add()).SetNroQuestion(0);
    auto whole = std::make_unique<CReponse>();
    whole->SetNroQuestion(1);
    entries.Add(std::move(whole));
    entries.AddOf(0);
    // The survey has the questions 0 and 1, so index 2 names none for now; the second
    // questionnaire below gives it one.
    entries.AddOf(2);
    // A mark is the pair of a filtering entry and a filter id, here 1 and 9, and FindMarked looks
    // for both together.
    entries.Edit(4).SetFilteringResponse(1);
    entries.Edit(4).SetFiltreID(9);
    EXPECT_EQ(positionsOf(a), (Positions{0, 2, 4}));
    EXPECT_EQ(positionsOf(b), (Positions{1, 3}));
    EXPECT_EQ(entries.FindMarked(1, 9), Positions{4});

    // Entries added after the first lookups, one of them with its marks.
    entries.AddOf(1);
    auto marked = std::make_unique<CReponse>();
    marked->SetNroQuestion(0);
    marked->SetFilteringResponse(1);
    marked->SetFiltreID(9);
    entries.Add(std::move(marked));
    // B now stands at 1, 3 and 6, and A at 0, 2, 4 and 7. FindFrom gives the nearest match going
    // forward from its start, FindUpTo the nearest going back.
    EXPECT_EQ(entries.FindFrom(b, 4), 6);
    EXPECT_EQ(entries.FindUpTo(a, 6), 4);
    EXPECT_EQ(entries.FindFrom(a, 5), 7);
    EXPECT_EQ(entries.FindMarked(1, 9), (Positions{4, 7}));

    // Two swaps, 0 with 6 and 1 with 4. The entries of A at 0, 2, 4 and 7 go to 6, 2, 1 and 7, and
    // are given in ascending order. The marked entries, now at 1 and 7, named entry 1 as their
    // filtering entry; that one has moved to 4, so their marks must follow it and are found under
    // 4.
    entries.Reorder({{0, 6}, {6, 0}, {1, 4}, {4, 1}});
    EXPECT_EQ(positionsOf(a), (Positions{1, 2, 6, 7}));
    EXPECT_EQ(positionsOf(b), (Positions{0, 3, 4}));
    EXPECT_EQ(entries.FindMarked(4, 9), (Positions{1, 7}));

    // The same questions under other ids, and a third one for the entry that had none.
    SurveyBuilder edited;
    // Entries hold the index of their question and not its id. With the two ids exchanged, b
    // therefore leads to the entries that a led to before, and a to those of b.
    edited.Numeric(u"A").SetCodeQuestion(b);
    edited.Numeric(u"B").SetCodeQuestion(a);
    const int32_t c = edited.Numeric(u"C").GetCodeQuestion();
    entries.SetQuestionnaire(&edited.Prepare());
    EXPECT_EQ(positionsOf(b), (Positions{1, 2, 6, 7}));
    EXPECT_EQ(positionsOf(a), (Positions{0, 3, 4}));
    EXPECT_EQ(positionsOf(c), Positions{5});

    // The old positions and marks must not turn up after Clear: c is found at 0 alone, and the
    // marks of the removed entries are gone.
    entries.Clear();
    entries.AddOf(2);
    EXPECT_EQ(positionsOf(c), Positions{0});
    EXPECT_TRUE(entries.FindMarked(4, 9).empty());
}

/// A chapter "Part" of numeric questions in random order, a loop "Loop" of two items around "Inner", then "Last".
void BuildRotatedChapterAndLoop(SurveyBuilder& survey, const CStringArray& names)
{
    // In random order, the place of a question's entry depends on the seed of the interview, while
    // its index in the questionnaire stays. `names` sets those indexes, so a reversed list gives
    // the same shortcuts other indexes.
    survey.BeginChapter(u"Part").SetOrdreReponse(RotationType::Random);
    for (const CString& name : names)
        survey.Numeric(name);
    survey.End();
    survey.BeginLoop(u"Loop", LoopType::Table, {u"x", u"y"});
    survey.Numeric(u"Inner");
    survey.End();
    survey.Numeric(u"Last");
}

/// The entry that a question stands for is what a search of the entries gives at that moment, however often the same
/// question was asked for before: through new interviews in the same object, whose rotation puts the questions in
/// other places, another questionnaire, new ids and loops, and answers stored in between.
TEST(InterviewEntries, RelatedEntriesFollowEveryChangeOfTheEntriesAndTheQuestionnaire)
{
    const auto build = [](SurveyBuilder& survey, bool reversed) {
        BuildRotatedChapterAndLoop(
            survey, reversed ? CStringArray{u"E", u"D", u"C", u"B", u"A"} : CStringArray{u"A", u"B", u"C", u"D", u"E"});
    };
    SurveyBuilder first;
    build(first, false);
    SurveyBuilder second;
    build(second, true);
    CQuestionnaire* questionnaires[] = {&first.Prepare(), &second.Prepare()};

    for (const uint32_t seed : {1U, 2U, 3U, 4U}) {
        std::mt19937 random(seed);
        const auto below = [&random](int bound) { return static_cast<int>(random() % static_cast<uint32_t>(bound)); };
        CQuestionnaire* questionnaire = questionnaires[0];
        CMasqueSaisieErrorStoring interview(questionnaire);
        ASSERT_TRUE(interview.Creer(1, 1, true));
        // New ids start above the small ones of the builder. The questionnaires live on from seed
        // to seed while this begins at 100 again, so an id can come up that another question still
        // has; the expected value therefore asks FindQuestionById which question the id stands
        // for.
        int32_t nextId = 100;
        for (int step = 0; step < 300; ++step) {
            const int count = questionnaire->GetNbreQuestion();
            // Values 4 to 7 take the default branch, so about half of the steps are lookups, mixed
            // with the changes. Without lookups in between, the interview would hold no earlier
            // result that a change could make stale.
            switch (below(8)) {
            case 0: ASSERT_TRUE(interview.Creer(below(1000), 1, true)); break;
            case 1:
                // The draw may give the questionnaire already in use, so setting the same one
                // again is covered too.
                questionnaire = questionnaires[below(2)];
                interview.SetQuestionnaire(questionnaire);
                ASSERT_TRUE(interview.Creer(below(1000), 1, true));
                break;
            case 2: questionnaire->GetAdrQuestion(below(count))->SetCodeQuestion(nextId++); break;
            case 3: {
                // Chapter and loop entries can be drawn as well; the step then stores nothing.
                const int position = below(interview.GetNbreReponse());
                if (interview.GetQuestionParNroReponse(position)->Is(QuestionType::Numeric))
                    StoreAnswer(interview, position, IntegerText(below(50)));
                break;
            }
            default: {
                const CQuestion& question = questionnaire->GetQuestion(below(count));
                // Ranges from -1 to one past the last entry, so positions outside the list are
                // compared too.
                const int position = below(interview.GetNbreReponse() + 2) - 1;
                const bool strict = below(2) == 0;
                int index = 0;
                // The expected entry comes from the overload that takes a question index and
                // searches; the one under test takes the question itself. An id that the
                // questionnaire does not find must give -1.
                const int expected = questionnaire->FindQuestionById(question.GetCodeQuestion(), index)
                                         ? interview.FindRelatedEntry(position, index, true, strict)
                                         : -1;
                ASSERT_EQ(interview.FindRelatedEntry(position, question, strict), expected)
                    << "seed " << seed << ", step " << step << ", " << question.GetShortcut();
            }
            }
        }
    }
}

/// Every question of the interview's questionnaire, asked for from every position, strictly and not, gives what a
/// search of the entries gives.
void ExpectRelatedEntriesAsSearched(const CMasqueSaisie& interview, const CString& label)
{
    // ASSERT_EQ needs a function that returns nothing, and a failure leaves this helper but not
    // the test that called it. Besides comparing, the calls make the interview look up its
    // questions from all positions, so a test can use the helper to have them looked up before it
    // changes something.
    const CQuestionnaire& questionnaire = *interview.GetQuestionnaire();
    for (int index = 0; index < questionnaire.GetNbreQuestion(); ++index) {
        const CQuestion& question = questionnaire.GetQuestion(index);
        int found = 0;
        const bool known = questionnaire.FindQuestionById(question.GetCodeQuestion(), found);
        for (int position = -1; position <= interview.GetNbreReponse(); ++position) {
            for (const bool strict : {false, true}) {
                const int expected = known ? interview.FindRelatedEntry(position, found, true, strict) : -1;
                ASSERT_EQ(interview.FindRelatedEntry(position, question, strict), expected)
                    << label << ": " << question.GetShortcut() << " from " << position << (strict ? ", strict" : "");
            }
        }
    }
}

/// Replaces the entries of `interview` by those of a file of another interview of `questionnaire`, created from `seed`.
void ReadInto(CMasqueSaisie& interview, const CQuestionnaire& questionnaire, const TemporaryFolder& folder,
              int32_t seed = 9)
{
    // The file comes from a separate interview, number 2, with its own seed for the rotation and
    // an answer in the last entry, so its entries can be in another order than those `interview`
    // holds.
    CMasqueSaisieErrorStoring written(&questionnaire);
    ASSERT_TRUE(written.Creer(seed, 2, true));
    StoreAnswer(written, written.GetNbreReponse() - 1, u"3");
    written.SetDirectory(folder.Path());
    ASSERT_TRUE(written.Save(2));
    // With the same questionnaire the setter is skipped, so reading the file is the one change
    // that the lookups have to notice.
    if (interview.GetQuestionnaire() != &questionnaire)
        interview.SetQuestionnaire(&questionnaire);
    interview.SetDirectory(folder.Path());
    ASSERT_TRUE(interview.Lire(2, false));
    ExpectRelatedEntriesAsSearched(interview, u"read from seed " + IntegerText(seed));
}

/// A question that the interview has looked up already changes place, id, loop or questionnaire, or the interview
/// takes other entries, by every public way there is; the next lookup gives what a search gives.
TEST(InterviewEntries, RelatedEntriesFollowEveryWayAQuestionOrTheEntriesCanChange)
{
    const auto build = [](SurveyBuilder& survey, bool reversed) {
        BuildRotatedChapterAndLoop(survey, reversed ? CStringArray{u"C", u"B", u"A"} : CStringArray{u"A", u"B", u"C"});
    };
    // The order of the members matters: they are destroyed from last to first, so both interviews
    // go before the surveys whose questionnaires they use.
    struct Fixture {
        SurveyBuilder survey;
        SurveyBuilder other;
        CMasqueSaisieErrorStoring interview{nullptr};
        std::unique_ptr<CMasqueSaisie> copy;
        int IndexOf(const CString& shortcut)
        {
            // The shortcut is looked up anew at each call, because an edit can shift the indexes.
            int index = 0;
            EXPECT_TRUE(survey.Get().FindQuestionByShortcut(shortcut, index, false)) << shortcut;
            return index;
        }
        CQuestion& Question(const CString& shortcut) { return *survey.Get().GetAdrQuestion(IndexOf(shortcut)); }
    };
    const TemporaryFolder folder;
    const struct {
        const char16_t* edit;
        std::function<void(Fixture&)> apply;
    } cases[] = {
        {u"a chapter around it becomes a loop",
         [](Fixture& f) { f.Question(u"Part").SetTypeElement(ElementKind::Loop); }},
        {u"the question after a loop goes into it", [](Fixture& f) { f.Question(u"Last").SetIndent(2); }},
        {u"a question of a loop comes out of it", [](Fixture& f) { f.Question(u"Inner").SetIndent(1); }},
        {u"the loop around a question becomes a chapter",
         [](Fixture& f) { f.Question(u"Loop").SetTypeElement(ElementKind::Chapter); }},
        {u"a question is marked deleted", [](Fixture& f) { f.Question(u"B").SetDeleted(true); }},
        {u"two questions swap ids",
         [](Fixture& f) {
             // Both ids are read before the first one is written; between the two setters the
             // questions share an id.
             CQuestion& a = f.Question(u"A");
             CQuestion& b = f.Question(u"B");
             const int32_t aId = a.GetCodeQuestion();
             const int32_t bId = b.GetCodeQuestion();
             b.SetCodeQuestion(aId);
             a.SetCodeQuestion(bId);
         }},
        {u"a question is removed and another takes its id and shortcut",
         [](Fixture& f) {
             const int32_t id = f.Question(u"B").GetCodeQuestion();
             // `removed` lives to the end of the lambda, so the copy made from it is sure to lie
             // at another address, although it has the same id and shortcut. The index of Last is
             // asked for after the removal, as that has shifted it.
             const std::unique_ptr<CQuestion> removed = f.survey.Get().RemoveQuestion(f.IndexOf(u"B"));
             auto added = std::make_unique<CQuestion>(*removed);
             added->SetCodeQuestion(id);
             f.survey.Get().InsertQuestion(f.IndexOf(u"Last"), std::move(added));
         }},
        {u"the questionnaire is assigned another in place", [](Fixture& f) { f.survey.Get() = f.other.Get(); }},
        {u"the interview moves to another questionnaire",
         [](Fixture& f) {
             f.interview.SetQuestionnaire(&f.other.Get());
             ASSERT_TRUE(f.interview.Creer(5, 1, true));
         }},
        {u"the interview is read from the file of an interview of another questionnaire",
         [&folder](Fixture& f) { ReadInto(f.interview, f.other.Get(), folder); }},
        {u"the interview is read from the file of another interview of its questionnaire",
         [&folder](Fixture& f) {
             // Three questions have just six orders, so a single file could hold the order already
             // in use. Eight seeds, 20 to 27, make a change of places likely, and ReadInto
             // compares after each.
             for (int attempt = 0; attempt < 8; ++attempt)
                 ReadInto(f.interview, f.survey.Get(), folder, 20 + attempt);
         }},
        {u"the interview is created again",
         [](Fixture& f) {
             // The same object is created again with seeds 2 to 9 and compared after each, with no
             // setter call in between that could announce the change.
             for (int32_t seed = 2; seed < 10; ++seed) {
                 ASSERT_TRUE(f.interview.Creer(seed, 1, true));
                 ExpectRelatedEntriesAsSearched(f.interview, u"seed " + IntegerText(seed));
             }
         }},
        {u"a copy of the interview moves to another questionnaire",
         [](Fixture& f) {
             // The copy is compared before it moves, which shows that it works with what it took
             // over, and again afterwards with its new questionnaire and entries.
             f.copy = std::make_unique<CMasqueSaisie>(f.interview);
             ExpectRelatedEntriesAsSearched(*f.copy, u"copy");
             f.copy->SetQuestionnaire(&f.other.Get());
             ASSERT_TRUE(f.copy->Creer(3, 1, true));
             ExpectRelatedEntriesAsSearched(*f.copy, u"moved copy");
         }},
        {u"the language and the mode change",
         [](Fixture& f) {
             f.interview.SetLanguageId(f.interview.GetLanguageId() + 1);
             f.interview.SetMode(InterviewMode::Windows);
         }},
    };
    for (const auto& test : cases) {
        // A new fixture for each case keeps its edit from reaching the next.
        Fixture f;
        build(f.survey, false);
        build(f.other, true);
        f.survey.Prepare();
        f.other.Prepare();
        f.interview.SetQuestionnaire(&f.survey.Get());
        ASSERT_TRUE(f.interview.Creer(1, 1, true));
        StoreAnswer(f.interview, f.interview.GetNbreReponse() - 1, u"4");
        // More than a check of the start, this makes the interview look up the questions before
        // the edit. Without it, the lookups after the edit would be the first ones, and no stale
        // result could show.
        ExpectRelatedEntriesAsSearched(f.interview, CString(u"before ") + test.edit);
        test.apply(f);
        // In the case of the copy, this compares the original once more, which the copy's move to
        // another questionnaire must not have disturbed.
        ExpectRelatedEntriesAsSearched(f.interview, test.edit);
    }
}

/// Interviews on several threads share one questionnaire whose indexes its first lookups bring up to date.
TEST(InterviewEntries, RelatedEntriesOfInterviewsOnSeveralThreadsFollowTheirOwnEntries)
{
    SurveyBuilder survey;
    survey.BeginChapter(u"Part").SetOrdreReponse(RotationType::Random);
    for (const char16_t* name : {u"A", u"B", u"C", u"D"})
        survey.Numeric(name);
    survey.End();
    survey.Numeric(u"Last");
    CQuestionnaire& questionnaire = survey.Prepare();
    CQuestion& last = *questionnaire.GetAdrQuestion(questionnaire.GetNbreQuestion() - 1);
    // Changing an id after Prepare leaves the questionnaire with an index that is out of date, so
    // the threads meet in the work of renewing it.
    last.SetCodeQuestion(last.GetCodeQuestion() + 100);

    constexpr int kThreads = 4;
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
        // `thread` is captured by value, as the loop variable changes while the threads run. The
        // rest is shared by reference and has to outlive the joins below.
        threads.emplace_back([&, thread] {
            CMasqueSaisieErrorStoring interview(&questionnaire);
            // The interviews are built before this point, so the first lookups of the threads
            // start close together. It also comes before the first ASSERT, so a failed assertion
            // cannot leave the other threads waiting.
            start.arrive_and_wait();
            for (int32_t seed = 1; seed <= 20; ++seed) {
                // No seed is used twice: thread 3 has 7 in its first round, thread 0 has 8 in its
                // second. The interviews thus tend to differ in their order, and an entry taken
                // from another thread's interview can show up in the comparison.
                ASSERT_TRUE(interview.Creer(seed * kThreads + thread, 1, true));
                ExpectRelatedEntriesAsSearched(interview, u"seed " + IntegerText(seed * kThreads + thread));
            }
        });
    }
    // The threads are joined before the latch and the survey go out of scope; destroying a
    // std::thread that is still joinable would end the program.
    for (std::thread& thread : threads)
        thread.join();
}

}  // namespace
}  // namespace velto
