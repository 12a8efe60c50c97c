/*
 * Checks how the references in routings are translated when these are copied from a source survey
 * to a target: questions in scripts, response ids, condition leaves, versions, and start and end
 * questions. The fixture builds both surveys and the mapping from source to target index that the
 * calls share. The codes of the copies overlap with those of other source questions, so a
 * reference replaced twice would end at the wrong question.
 */
#include <memory>
#include <vector>

#include "merge_fixture.h"
#include "routing/filtre.h"

namespace velto::merge_test {
namespace {

/// A source of three questions, whose copies in the target take the shortcuts of the next ones: Q1 becomes Q2 and Q2
/// becomes Q3. The third has no copy.
class ScriptTranslation : public testing::Test {
protected:
    ScriptTranslation()
    {
        target.Single(u"Q1", {u"Own"});
        target.Single(u"Q2", {u"A", u"B", u"C"});
        target.Single(u"Q3", {u"A", u"B", u"C"});
        source.Single(u"Q1", {u"A", u"B", u"C"});
        source.Single(u"Q2", {u"A", u"B", u"C"});
        source.Numeric(u"Lost");
    }

    // missing reports a reference to a source question that has no copy; the translated text is
    // returned either way.
    CString Translate(const CString& script, bool& missing)
    {
        return Merger::TranslateFilterCondition(script, target.Get(), source.Get(), mapping, missing);
    }

    const CQuestion& Target(int index) { return target.Get().GetQuestion(index); }
    const CQuestion& Source(int index) { return source.Get().GetQuestion(index); }

    SurveyBuilder target;
    SurveyBuilder source;
    // Indexed by source question: 0 goes to target index 1, 1 goes to 2, and -1 marks the question
    // without a copy.
    const CMergeQuestionnaire::QuestionMapping mapping{1, 2, -1};
};

TEST_F(ScriptTranslation, FollowsEveryReferenceFormOnceAndFlagsTheLostOnes)
{
    const struct {
        CString script, translated;
        bool missing;
    } cases[] = {
        {u"??1?? + %%2%% + ^1^.Value + $$2$$", u"??2?? + %%3%% + ^2^.Value + $$3$$", false},
        {u"\"Q1\" + \"Q2:x\" + \"Q11\" + Q1", u"\"Q2\" + \"Q3:x\" + \"Q11\" + Q1", false},
        {u"??3?? = ^1^", u"??3?? = ^2^", true},
        {u"??9?? + ??abc??", u"??9?? + ??abc??", false},
        {u"a ?? 1", u"a ?? 1", false},
        {u"\"unclosed Q1", u"\"unclosed Q1", false},
    };
    // Question 3 exists in the source but has no copy, so it is flagged and left as written; 9
    // names no source question and is left without a flag. Shortcuts are replaced only inside
    // closed quotes and as whole names, hence Q11 stays.
    for (const auto& [script, translated, missing] : cases) {
        bool found = false;
        EXPECT_EQ(Translate(script, found), translated);
        EXPECT_EQ(found, missing) << script;
    }
}

TEST_F(ScriptTranslation, MapsResponsesByPositionAndKeepsTheSpecialCodes)
{
    const CString ids = Formatted(u"%d;-1;%d;-3", ResponseId(Source(0), 2), ResponseId(Source(1), 1));
    // The response of the other question is dropped, while the negative codes stay. The overload
    // with an id map keeps only ids it finds there, so its -1 goes.
    EXPECT_EQ(Merger::TransformFilterCodeItems(ids, Source(0), Target(1)),
              Formatted(u"%d;-1;-3", ResponseId(Target(1), 2)));
    EXPECT_EQ(Merger::TransformFilterCodeItems(u"4;-1;5", CMergeQuestionnaire::IdMap{{4, 40}, {5, 50}}), u"40;50");
}

TEST_F(ScriptTranslation, LeavesALeafWithoutACopyUnchangedAndFailsTheRouting)
{
    CFiltre routing;
    routing.SetTypeFiltre(RoutingType::SetValueAndSkip);
    routing.SetConditionObject(
        Block(BlockLogicType::Or, Has(Source(0), {3}), NumericTest(Source(2), ConditionType::Less, 5)));
    routing.SetValueIfTrue(u"??1??");
    // A failure is not rolled back: the first leaf already points to the copy, while the value is
    // still untranslated, which the next step relies on.
    EXPECT_FALSE(Merger::UpdateAllScripts(&routing, target.Get(), source.Get(), mapping, {}));
    const auto leaves = routing.GetConditionObject()->GetLeaves();
    EXPECT_EQ(leaves[0]->GetQuestionId(), Target(1).GetCodeQuestion());
    EXPECT_EQ(leaves[0]->GetResponseIds(), (std::vector<int32_t>{ResponseId(Target(1), 3)}));
    EXPECT_EQ(leaves[1]->GetQuestionId(), Source(2).GetCodeQuestion());
    EXPECT_EQ(routing.GetValueIfTrue(), u"??1??");

    routing.SetConditionObject(nullptr);
    routing.SetValueIfFalse(u"??2??");
    EXPECT_TRUE(Merger::UpdateAllScripts(&routing, target.Get(), source.Get(), mapping, {}));
    EXPECT_EQ(routing.GetValueIfTrue() + routing.GetValueIfFalse(), u"??2????3??");

    routing.SetTypeFiltre(RoutingType::ChangeVersion);
    routing.SetVersionId(7);
    EXPECT_TRUE(Merger::UpdateAllScripts(&routing, target.Get(), source.Get(), mapping, {{7, 2}}));
    EXPECT_EQ(routing.GetVersionId(), 2);
    // A version that the map does not hold is kept and is no failure.
    EXPECT_TRUE(Merger::UpdateAllScripts(&routing, target.Get(), source.Get(), mapping, {}));
    EXPECT_EQ(routing.GetVersionId(), 2);
}

TEST_F(ScriptTranslation, SkipsRoutingsWithoutAStartAndOrdersTheOthersAfterTheTargets)
{
    target.Routing(RoutingType::GoBack, kStartAtRestart);
    source.Routing(RoutingType::GoBack, kStartAtRestart);
    source.Routing(RoutingType::DoNotAsk, Source(2), nullptr, &Source(0));
    source.Routing(RoutingType::GoTo, Source(0), nullptr, &Source(2));
    source.Routing(RoutingType::WebService, Source(1)).SetCodeQuestionArrivee(0);
    // The DoNotAsk starts at the question without a copy and is skipped, which leaves 1 + 3 = 4
    // routings. A lost end question does not drop the GoTo; its end becomes -1.
    Merger().AddRoutings(target.Get(), source.Get(), mapping, {});

    const CQuestionnaire& merged = target.Get();
    ASSERT_EQ(merged.GetNbreFiltre(), 4);
    EXPECT_EQ(merged.GetFiltre(1).GetCodeQuestionDepart(), kStartAtRestart);
    EXPECT_EQ(merged.GetFiltre(1).GetRoutingOrder(), 1);
    EXPECT_EQ(merged.GetFiltre(2).GetCodeQuestionDepart(), Target(1).GetCodeQuestion());
    EXPECT_EQ(merged.GetFiltre(2).GetCodeQuestionArrivee(), -1);
    EXPECT_EQ(merged.GetFiltre(2).GetCodeFiltre(), 3);
    EXPECT_EQ(merged.GetFiltre(3).GetCodeQuestionArrivee(), -1) << "a web service that writes its answer nowhere";
}

}  // namespace
}  // namespace velto::merge_test
