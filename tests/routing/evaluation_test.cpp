/*
 * Evaluates routing conditions against simulated interviews and pins down when they hold, when
 * they give false and when they throw. A fixture builds a small survey; a test adds routings or
 * loose conditions, prepares the survey, lays an InterviewWalker over it and stores answers. The
 * Holds overloads then evaluate a condition at the position of a named entry. Several tests go on
 * to edit, export, archive or recompile the survey and evaluate again, so that a result kept from
 * an earlier preparation would show.
 */
#include <gmock/gmock.h>

#include <thread>

#include "interview/debugger_messages.h"
#include "model/media_resource.h"
#include "platform/markup.h"
#include "platform/wnd.h"
#include "support/archives.h"
#include "support/interview_walker.h"
#include "support/printers.h"
#include "support/survey_builder.h"

namespace velto {
namespace {

using Type = ConditionType;

// The survey is declared first because the question references point into it. Age and Brand get
// the codes 1 and 2, on which scripts below rely when they write ^1^ and ^2^. Shops has two
// responses, which gives Spent the entries Spent:1 and Spent:2.
class ConditionsOnInterviews : public testing::Test {
protected:
    ConditionsOnInterviews() { survey.End(); }

    static bool Holds(const CFiltre& routing, InterviewWalker& walk, const CString& entry)
    {
        return routing.GetConditionObject()->EvaluateCondition(walk.Interview(), walk.Position(entry), nullptr,
                                                               routing);
    }

    // Puts a loose condition into a temporary routing, which owns it until the evaluation is over.
    // A condition therefore serves for one call, and the tests build a new one each time.
    static bool Holds(std::unique_ptr<CConditionVirtual> condition, InterviewWalker& walk,
                      const CString& entry = u"Age")
    {
        CFiltre routing;
        routing.SetConditionObject(std::move(condition));
        return Holds(routing, walk, entry);
    }

    SurveyBuilder survey;
    CQuestion& age = survey.Numeric(u"Age");
    CQuestion& brand = survey.Multiple(u"Brand", {u"a", u"b", u"c", u"d"});
    CQuestion& shops = survey.BeginLoop(u"Shops", LoopType::Table, {u"s1", u"s2"});
    CQuestion& spent = survey.Numeric(u"Spent");
};

TEST_F(ConditionsOnInterviews, TellNotAskedFromDontKnowAndFromOther)
{
    InterviewWalker walk(survey.Prepare());
    EXPECT_TRUE(Holds(Has(brand, {kNotAskedCode}), walk));
    EXPECT_FALSE(Holds(Has(brand, {kDontKnowCode}), walk));

    // Only the state changes here: an answered question without a stored response reads as don't
    // know.
    walk.Entry(u"Brand").SetTypeReponse(EntryState::Answered);
    EXPECT_TRUE(Holds(Has(brand, {kDontKnowCode}), walk));
    EXPECT_FALSE(Holds(Has(brand, {kNotAskedCode}), walk));

    bool changed = false;
    // Three codes are stored, while the test below names just 4 and kSemiOpenCode. It must hold
    // all the same, so what is stored beside 4 does not count as another response.
    walk.Entry(u"Brand").SetReponse(u"4;-5;-6", changed);
    EXPECT_TRUE(Holds(ClosedTest(brand, Type::HasAllAndNoOther, {4, kSemiOpenCode}), walk));
}

TEST_F(ConditionsOnInterviews, ReadTheirOwnIteration)
{
    InterviewWalker walk(survey.Prepare());
    walk.Store(u"Spent:1", u"5");
    walk.Store(u"Spent:2", u"50");
    // Builds the leaf on Spent and then replaces its question by kStartAtEveryQuestion, so that it
    // tests the entry at which it is evaluated.
    const auto onCurrentEntry = [&] {
        auto leaf = NumericTest(spent, Type::Greater, 10);
        leaf->SetQuestionId(kStartAtEveryQuestion);
        return leaf;
    };
    // With 5 in the first iteration and 50 in the second, a test for more than 10 may hold only at
    // Spent:2. Each of the four kinds of condition must pick that iteration.
    for (const CString entry : {u"Spent:1", u"Spent:2"}) {
        const bool isSecond = entry == u"Spent:2";
        EXPECT_EQ(Holds(NumericTest(spent, Type::Greater, 10), walk, entry), isSecond);
        EXPECT_EQ(Holds(onCurrentEntry(), walk, entry), isSecond);
        EXPECT_EQ(Holds(Has(shops, {2}), walk, entry), isSecond);
        EXPECT_EQ(Holds(ScriptTest(u"CurrentQuestion.Value > 10"), walk, entry), isSecond);
    }
}

TEST_F(ConditionsOnInterviews, DoNotHoldWhenTheyCannotBeEvaluated)
{
    InterviewWalker walk(survey.Prepare());
    // A control: scripts do evaluate here, so a false below comes from the script itself.
    EXPECT_TRUE(Holds(ScriptTest(u"True"), walk));
    for (const char16_t* script : {u"1 +", u"\"1\"", u"{1}", u"While 1\nEndWhile\n1"})
        EXPECT_FALSE(Holds(ScriptTest(script), walk));

    auto onUnknownQuestion = std::make_unique<CCondition>();
    onUnknownQuestion->SetQuestionId(99);
    EXPECT_FALSE(Holds(std::move(onUnknownQuestion), walk));
}

TEST_F(ConditionsOnInterviews, ThrowOnlyOutsideTheInterview)
{
    InterviewWalker walk(survey.Prepare());
    // Takes the entry as a number, unlike Holds, because the positions tested here lie outside the
    // list and have no name.
    const auto holds = [&](std::unique_ptr<CConditionVirtual> condition, int entry) {
        CFiltre routing;
        routing.SetConditionObject(std::move(condition));
        return routing.GetConditionObject()->EvaluateCondition(walk.Interview(), entry, nullptr, routing);
    };
    const auto always = [] {
        auto leaf = std::make_unique<CCondition>();
        leaf->SetConditionType(Type::Always);
        return leaf;
    };
    const int end = walk->GetNbreReponse();
    // Start and end routings are evaluated before the first entry and at the end.
    for (const int entry : {-1, end}) {
        EXPECT_TRUE(holds(always(), entry));
        EXPECT_TRUE(holds(Block(BlockLogicType::And), entry));
        EXPECT_TRUE(holds(Has(brand, {kNotAskedCode}), entry));
    }
    // One step beyond either accepted bound must throw. The Always leaf and the empty block need
    // no answer, so they show that the position is checked even when the result does not depend on
    // it.
    for (const int entry : {-2, end + 1}) {
        SCOPED_TRACE(entry);
        EXPECT_THROW(holds(always(), entry), CInvalidArgException);
        EXPECT_THROW(holds(Has(brand, {kNotAskedCode}), entry), CInvalidArgException);
        EXPECT_THROW(holds(ScriptTest(u"True"), entry), CInvalidArgException);
        EXPECT_THROW(holds(Block(BlockLogicType::And), entry), CInvalidArgException);
    }
}

TEST_F(ConditionsOnInterviews, AreCompiledOnceForAllThreadsAndAgainAfterAnEdit)
{
    const CFiltre& routing = survey.Routing(RoutingType::GoTo, age, ScriptTest(u"^1^ = 7"));
    const CQuestionnaire& questionnaire = survey.Prepare();
    std::vector<const CPrecompiledScript*> scripts(8);
    {
        // A jthread joins when it is destroyed, so the end of this scope waits for the eight calls
        // before the slots are compared.
        std::vector<std::jthread> threads;
        for (const CPrecompiledScript*& script : scripts) {
            // The capture binds to the slot in the vector, not to the loop variable, so it stays
            // valid after the iteration has ended.
            threads.emplace_back(
                [&] { routing.GetConditionObject()->AsLeaf()->GetPrecompiledScript(script, questionnaire, routing); });
        }
    }
    EXPECT_THAT(scripts, testing::Each(testing::AllOf(testing::NotNull(), scripts.front())));

    // The copy of Age needs a code and a shortcut of its own. Inserted in front, it shifts Age to
    // another position while ^1^ still names Age, so a script compiled against the old order must
    // not be reused.
    auto inserted = std::make_unique<CQuestion>(age);
    inserted->SetCodeQuestion(50);
    inserted->SetShortcut(u"Inserted");
    survey.Get().InsertQuestion(0, std::move(inserted));
    InterviewWalker walk(survey.Prepare());
    walk.Store(u"Age", u"7");
    EXPECT_TRUE(Holds(routing, walk, u"Age"));
}

TEST_F(ConditionsOnInterviews, FindTheirQuestionAnewAfterAnEditOfThePreparedList)
{
    CQuestion& score = survey.Numeric(u"Score");
    const CFiltre& routing = survey.Routing(RoutingType::GoTo, age, NumericTest(score, Type::Greater, 10));
    const CQuestionnaire& questionnaire = survey.Prepare();
    // Into the loop, behind Spent.
    score.SetIndent(spent.GetIndent());

    // The walker is built without another call to Prepare in this test, so the condition must
    // notice by itself that Score now lies in the loop. At Spent:1 it compares 5 with 10 and
    // fails; at Spent:2 it compares 50 and holds.
    InterviewWalker walk(questionnaire);
    walk.Store(u"Score:1", u"5");
    walk.Store(u"Score:2", u"50");
    EXPECT_FALSE(Holds(routing, walk, u"Spent:1"));
    EXPECT_TRUE(Holds(routing, walk, u"Spent:2"));
}

TEST_F(ConditionsOnInterviews, EvaluateAsBeforeAfterTheSurveyXmlAndTheArchive)
{
    // One pair of answers satisfies the four routings and another satisfies none: Age 3 with Brand
    // 2 passes 3 > 2.5 and both response tests, while Age 2 with Brand 1 fails them.
    survey.Routing(RoutingType::GoTo, age, NumericTest(age, Type::Greater, 2.5));
    survey.Routing(RoutingType::GoTo, age, Has(brand, {2}));
    survey.Routing(RoutingType::GoTo, age,
                   Block(BlockLogicType::And, ScriptTest(u"^2^ Has {2}"), ScriptTest(u"??1?? > 2.5")));
    survey.Routing(RoutingType::Complete, kStartAtEnd, Has(brand, {2, 3}));
    CQuestionnaire& original = survey.Prepare();

    CMarkup written;
    original.GetQuestionsAsXML(written, true, false);
    CMarkup xml(written.GetDoc());
    CQuestionnaire fromXml;
    ASSERT_TRUE(fromXml.FromXML(xml));
    CQuestionnaire fromArchive;
    LoadBytes(StoredBytes(0, [&](CArchiveVersion& archive) { original.Serialize(archive, {}, -1); }), 0,
              [&](CArchiveVersion& archive) { fromArchive.Serialize(archive, {}, -1); });

    for (CQuestionnaire* questionnaire : {&original, &fromXml, &fromArchive}) {
        questionnaire->PrepareSurveyForCollection(true);
        ASSERT_EQ(questionnaire->GetNbreFiltre(), 4);
        for (const bool expected : {false, true}) {
            InterviewWalker walk(*questionnaire);
            walk.Store(u"Age", expected ? u"3" : u"2");
            walk.Store(u"Brand", expected ? u"2" : u"1");
            for (int index = 0; index < questionnaire->GetNbreFiltre(); ++index)
                EXPECT_EQ(Holds(questionnaire->GetFiltre(index), walk, u"Age"), expected) << index;
        }
    }
}

TEST_F(ConditionsOnInterviews, UseAModuleThatIsCompiledOnlyAfterTheyAreLoaded)
{
    auto module = std::make_shared<CMediaResource>();
    module->SetType(ResourceType::Duz);
    module->SetPath(u"limits.duz");
    module->SetFile(CQuestionnaire::GetMemoryFromScript(u"Module Limits\nExport Dim adult = 18\nEndModule"));
    survey.Get().AddResource(module);
    const CString script = u"Import Limits\n^1^ >= Limits::adult";
    survey.Routing(RoutingType::GoTo, age, Block(BlockLogicType::And, ScriptTest(script)));
    CFiltre& setter = survey.Routing(RoutingType::SetValue, age, nullptr, &age);
    setter.SetValueIfFalse(script);
    CQuestionnaire& original = survey.Prepare();

    std::set<int> modules;
    setter.FindUsedModulesInScript(original, modules);
    EXPECT_THAT(modules, testing::ElementsAre(0));

    CQuestionnaire loaded;
    LoadBytes(StoredBytes(0, [&](CArchiveVersion& archive) { original.Serialize(archive, {}, -1); }), 0,
              [&](CArchiveVersion& archive) { loaded.Serialize(archive, {}, -1); });
    loaded.PrepareSurveyForCollection(false);
    InterviewWalker walk(loaded);
    walk.Store(u"Age", u"18");
    EXPECT_TRUE(Holds(loaded.GetFiltre(0), walk, u"Age"));

    // The modules are compiled anew, and the routings must not keep what they compiled against the former ones.
    std::vector<int> failed;
    std::vector<int> errors;
    EXPECT_TRUE(loaded.PrepareExtensions(false, failed, errors));
    // 17 lies just below the limit of 18, so a condition that merely repeated its last result
    // would still hold.
    walk.Store(u"Age", u"17");
    EXPECT_FALSE(Holds(loaded.GetFiltre(0), walk, u"Age"));
}

TEST_F(ConditionsOnInterviews, AreAnnouncedToADebuggerOnRequest)
{
    struct Debugger : CWnd {
        // The message carries the address of the point, so the point is copied while the message
        // is being handled.
        LRESULT WindowProc(uint32_t message, WPARAM first, LPARAM) override
        {
            if (message == DebugMessage::DebugPoint)
                points.push_back(*reinterpret_cast<const DebugPoint*>(first));
            return 0;
        }
        std::vector<DebugPoint> points;
    } debugger;
    CFiltre& routing = survey.Routing(RoutingType::GoTo, brand, ScriptTest(u"True"));
    InterviewWalker walk(survey.Prepare());
    walk.Interview().SetDebugWindow(&debugger);
    // The condition holds in both passes, but only the second, with the request set, may leave a
    // point.
    for (const bool requested : {false, true}) {
        routing.SetDebugCondition(requested);
        EXPECT_TRUE(Holds(routing, walk, u"Brand"));
    }

    DispatchMessages();
    EXPECT_THAT(debugger.points, testing::ElementsAre(testing::FieldsAre(reinterpret_cast<int64_t>(&routing), 0,
                                                                         walk.Position(u"Brand"))));
}

TEST_F(ConditionsOnInterviews, AreRecognisedInScriptsOfTheAssistedShape)
{
    const CQuestionnaire& questionnaire = survey.Prepare();
    // Gives "no" for a script that cannot be turned into conditions, otherwise the kind of the
    // result and the script written back from it. That text shows how the parts were merged.
    const auto recognised = [&](const CString& script) {
        std::unique_ptr<CConditionVirtual> condition;
        if (!CFiltre::IsScriptTranslatableIntoConditionBlock(script, questionnaire, -1, condition))
            return CString(u"no");
        return (condition->IsBlock() ? u"block " : u"leaf ") + questionnaire.CreateScriptFromCondition(condition.get());
    };
    EXPECT_EQ(recognised(u"^1^ >= 1 and ^1^ <= 5"), u"leaf ^1^ >= 1 and ^1^ <= 5");
    EXPECT_EQ(recognised(u"??2?? = {1;2}"), u"leaf ^2^ HasAllAndNoOther {1;2}");
    // Two tests of one question joined by "or" merge into one leaf: the quoted 3 becomes a plain
    // code and HasDK becomes DK in the list.
    EXPECT_EQ(recognised(u"^2^ Has {\"3\"} or ^2^.HasDK"), u"leaf ^2^ Has {DK;3}");
    EXPECT_EQ(recognised(u"^1^.Value <> 3 and ^2^ Has 1"), u"block (^1^ <> 3)\nAND\n(^2^ Has {1})");
    EXPECT_EQ(recognised(u"^1^ Has 3"), u"no");
    // The comparisons are plain; it is the nesting of AND, OR and AND that is refused.
    EXPECT_EQ(recognised(u"^1^ = 1 and (^1^ = 2 or (^1^ = 3 and ^1^ = 4))"), u"no");
    EXPECT_EQ(questionnaire.CreateConditionFromScript(u"^1^.HasDK"), nullptr);
}

}  // namespace
}  // namespace velto
