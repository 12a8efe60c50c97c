/*
 * Tests the conditions of routings: how they are evaluated, read from stored numbers, checked,
 * written as script, simplified and turned into blocks for the assisted editor. The tests share a
 * fixture that builds a fresh survey with a number, a single and a multiple choice. Several of
 * them run a table of rows and print the row or its values on failure, and expected scripts are
 * compared as text on one line.
 */
#include <gmock/gmock.h>

#include "model/reponse.h"
#include "routing/script_recognition.h"
#include "support/printers.h"
#include "support/survey_builder.h"

namespace velto {
namespace {

using Type = ConditionType;

constexpr BlockLogicType kAnd = BlockLogicType::And;
constexpr BlockLogicType kOr = BlockLogicType::Or;

class Conditions : public testing::Test {
protected:
    CString ScriptOf(const std::unique_ptr<CConditionVirtual>& condition)
    {
        CString script = survey.Get().CreateScriptFromCondition(condition.get());
        script.Replace(u'\n', u' ');
        return script;
    }

    // The members are initialised in this order, so the survey exists before questions are added
    // to it and Age, Unused and Brand get the codes 1, 2 and 3. The scripts expected below contain
    // these codes, so a question added in between would change them.
    SurveyBuilder survey;
    CQuestion& age = survey.Numeric(u"Age");
    CQuestion& unused = survey.Single(u"Unused", {u"x", u"y"});
    CQuestion& brand = survey.Multiple(u"Brand", {u"a", u"b", u"c"});
};

TEST_F(Conditions, CompareSetsOfResponses)
{
    // The order here is the order of the digits. With 1 and 2 listed and 1 answered the digits are
    // 10010: one is there, not none, not both, nothing unlisted, not exactly both. An empty answer
    // passes HasAndNoOther, and an empty list passes HasAll.
    const Type types[] = {Type::Has, Type::HasNone, Type::HasAll, Type::HasAndNoOther, Type::HasAllAndNoOther};
    const struct {
        std::vector<int32_t> listed;
        std::vector<int32_t> answer;
        std::string holds;  ///< One digit for each of the types.
    } cases[] = {
        {{1, 2}, {2, 1}, "10111"}, {{1, 2}, {1}, "10010"}, {{1}, {1, 2}, "10100"},          {{1}, {3}, "01000"},
        {{}, {1}, "01100"},        {{1}, {}, "01010"},     {{4, -3}, {4, -5, -6}, "10111"}, {{}, {}, "01111"},
    };
    // Copies the row, because the next call changes the answer in place. It lets the typed texts
    // -5 and -6 count as the listed -3, which is how that row can pass HasAllAndNoOther.
    for (auto [listed, answer, expected] : cases) {
        CCondition::TranslateSemiOpenResponses(answer);
        CCondition leaf;
        leaf.SetResponseIds(listed);
        std::string holds;
        for (const Type type : types) {
            leaf.SetConditionType(type);
            holds += leaf.EvaluateClosedCondition(answer, true) ? '1' : '0';
        }
        EXPECT_EQ(holds, expected) << testing::PrintToString(listed) << testing::PrintToString(answer);
    }
}

TEST_F(Conditions, CompareNumbers)
{
    // Answers of 5 and 10 pass Between and fail Outside, so both bounds belong to the range.
    // Without a second value neither of the two holds. A skipped or read-only entry passes
    // NotAsked alone, although it has a text.
    const struct {
        CString text;
        EntryState state;
        double second;
        std::string holds;  ///< One digit for each type from Less to NotAsked; the first value is 5.
    } cases[] = {
        {u"4.5", EntryState::Answered, 10, "1100010100"},  {u"5", EntryState::Hidden, 10, "0101101000"},
        {u"10", EntryState::AskAgain, 10, "0011011000"},   {u"11", EntryState::Answered, 10, "0011010100"},
        {u"12,5", EntryState::Answered, 10, "1100010110"}, {u"7", EntryState::Answered, kEmptyNumber, "0011010000"},
        {u"7", EntryState::Skipped, 10, "0000000001"},     {u"7", EntryState::ReadOnly, 10, "0000000001"},
    };
    for (const auto& [text, state, second, expected] : cases) {
        CReponse answer;
        bool changed = false;
        answer.SetReponse(text, changed);
        // Set after the text, so the evaluation sees the state of the row whatever SetReponse did
        // to it.
        answer.SetTypeReponse(state);
        std::string holds;
        // Steps through the enumerators as numbers, so a type inserted between Less and NotAsked
        // adds a digit to the expected strings.
        for (int code = static_cast<int>(Type::Less); code <= static_cast<int>(Type::NotAsked); ++code)
            holds += NumericTest(age, static_cast<Type>(code), 5, second)->EvaluateNumericCondition(answer) ? '1' : '0';
        EXPECT_EQ(holds, expected) << text;
    }
}

TEST_F(Conditions, TakeTheNumbersOfOlderFilesByTheKindOfQuestion)
{
    // The same stored number means different types: 1 is LessOrEqual for the number question 1 and
    // HasNone for the multiple choice 3. Question 99 is not in the survey, and -1 gives Always
    // there but Unset for question 3.
    const struct {
        int32_t questionId;
        int stored;
        Type expected;
    } cases[] = {
        {1, 1, Type::LessOrEqual}, {3, 1, Type::HasNone},  {1, 5, Type::NotEqual}, {3, 5, Type::Script},
        {1, 9, Type::Script},      {99, -1, Type::Always}, {3, -1, Type::Unset},
    };
    for (const auto& [questionId, stored, expected] : cases) {
        CFiltre routing;
        routing.CreateCondition(questionId, static_cast<Type>(stored), u"", u"", survey.Get());
        EXPECT_EQ(routing.GetConditionObject()->AsLeaf()->GetConditionType(), expected) << questionId << " " << stored;
    }
}

TEST_F(Conditions, AreCheckedAgainstTheQuestionThatTheyTest)
{
    // The using declarations make these members of CFiltre public here, so the test can call them
    // directly.
    struct Checked : CFiltre {
        using CFiltre::BuildListOfModalities;
        using CFiltre::CheckCondition;
    } routing;
    // Has no responses of its own but is linked to Brand, so a response of Brand is accepted in a
    // condition on it.
    CQuestion& linked = survey.Single(u"Linked", {});
    linked.SetTypeLiaison(LinkType::All);
    linked.SetCodeQuestionSource(brand.GetCodeQuestion());
    const auto on = [](const CQuestion& question, std::unique_ptr<CCondition> leaf) {
        leaf->SetQuestionId(question.GetCodeQuestion());
        return leaf;
    };
    // Sets the ids directly, which allows rows with a response of another question or with
    // responses on a number question.
    const auto listing = [](const CQuestion& question, std::vector<int32_t> ids) {
        auto leaf = Has(question, {});
        leaf->SetResponseIds(std::move(ids));
        return leaf;
    };

    std::pair<std::unique_ptr<CCondition>, int> cases[] = {
        {on(age, ScriptTest(u"^1^ > 2")), ConditionError::None},
        {on(age, ScriptTest(u"1 +")), ConditionError::BadScript},
        {ScriptTest(u"1"), ConditionError::UnknownQuestion},
        {NumericTest(age, Type::Always), ConditionError::None},
        {Has(brand, {kDontKnowCode, kNotAskedCode, kSemiOpenCode, 3}), ConditionError::None},
        {Has(brand, {}), ConditionError::BadResponses},
        {listing(brand, {ResponseId(unused, 1)}), ConditionError::BadResponses},
        {listing(linked, {ResponseId(brand, 2)}), ConditionError::None},
        {listing(age, {1}), ConditionError::WrongKindOfQuestion},
        {NumericTest(age, Type::Less, 3), ConditionError::None},
        {NumericTest(age, Type::Less), ConditionError::MissingValue},
        {NumericTest(brand, Type::Less, 3), ConditionError::WrongKindOfQuestion},
        {NumericTest(age, Type::Between, 5, 1), ConditionError::ValuesReversed},
        {NumericTest(age, Type::DontKnow, 1), ConditionError::MissingValue},
        {NumericTest(age, Type::DontKnow, 1, 1), ConditionError::None},
        {NumericTest(age, Type::NotAsked), ConditionError::BadType},
        {NumericTest(age, static_cast<Type>(2)), ConditionError::BadType},
    };
    for (size_t row = 0; row < std::size(cases); ++row) {
        const auto& [leaf, expected] = cases[row];
        // Starts at -1 to show that CheckCondition writes a result on success too, where None is
        // expected.
        int error = -1;
        EXPECT_EQ(routing.CheckCondition(&survey.Get(), *leaf, error), expected == ConditionError::None) << row;
        EXPECT_EQ(error, expected) << row;
    }
    // Without a questionnaire even Always fails, though the same test passes in the table above.
    int error = -1;
    EXPECT_FALSE(routing.CheckCondition(nullptr, *NumericTest(age, Type::Always), error));
    EXPECT_EQ(error, ConditionError::UnknownQuestion);

    // The response of Unused is left out of the text because it does not belong to Brand. The
    // array holds unsigned values, hence the casts.
    const CDWordArray listed{static_cast<uint32_t>(ResponseId(brand, 3)), static_cast<uint32_t>(kDontKnowCode),
                             static_cast<uint32_t>(ResponseId(unused, 1)), static_cast<uint32_t>(kSemiOpenCode)};
    EXPECT_EQ(routing.BuildListOfModalities(listed, brand), u"{ 3; NR; OTHER }");
}

TEST_F(Conditions, AreShownAsScriptText)
{
    EXPECT_EQ(ScriptOf(Has(brand, {1, kDontKnowCode, 3})), u"^3^ Has {DK;1;3}");
    EXPECT_EQ(ScriptOf(Has(brand, {kNotAskedCode})), u"^3^.HasNA");
    // Not asked is no member of the braces but a test of its own: joined by or for Has, negated
    // and joined by and for HasNone, and left out for HasAndNoOther.
    EXPECT_EQ(ScriptOf(Has(brand, {kNotAskedCode, 2})), u"^3^.HasNA or ^3^ Has {2}");
    EXPECT_EQ(ScriptOf(ClosedTest(brand, Type::HasNone, {kNotAskedCode, 1})), u"(not(^3^.HasNA)) and ^3^ HasNone {1}");
    EXPECT_EQ(ScriptOf(ClosedTest(brand, Type::HasAndNoOther, {kNotAskedCode, 1})), u"^3^ HasAndNoOther {1}");
    EXPECT_EQ(ScriptOf(NumericTest(age, Type::Between, 1, 5)), u"^1^ >= 1 and ^1^ <= 5");
    EXPECT_EQ(ScriptOf(NumericTest(age, Type::Outside, 1.5, 5)), u"^1^ < 1.5 or ^1^ > 5");

    // A test on a question that the survey does not have vanishes from the script together with
    // its OR.
    auto orphan = Has(brand, {1});
    orphan->SetQuestionId(99);
    EXPECT_EQ(ScriptOf(Block(kOr, std::move(orphan), NumericTest(age, Type::DontKnow),
                             Block(kAnd, NumericTest(age, Type::Always), NumericTest(age, Type::NotEqual, 3)))),
              u"(^1^.HasDK) OR ((True) AND (^1^ <> 3))");
}

TEST_F(Conditions, AreSimplifiedByJoiningTestsOfOneQuestion)
{
    // The two bounds on Age become one range. Tests on Brand join within their own block: 1 with
    // 3;1 outside, and 2 with 1;2 inside, whose block then gives way to the single test left in
    // it. The two results on Brand stay apart.
    std::unique_ptr<CConditionVirtual> tree =
        Block(kOr, Block(kAnd, NumericTest(age, Type::LessOrEqual, 5), NumericTest(age, Type::GreaterOrEqual, 1)),
              Has(brand, {1}), Has(unused, {1}), Block(kOr, Has(brand, {2}), Has(brand, {1, 2})), Has(brand, {3, 1}));
    SimplifyBlockWithIntervalConditions(tree);
    SimplifyBlockWithClosedConditions(tree);
    EXPECT_EQ(ScriptOf(tree), u"(^1^ >= 1 and ^1^ <= 5) OR (^3^ Has {1;3}) OR (^2^ Has {1}) OR (^3^ Has {2;1})");
    EXPECT_EQ(CFiltre::CheckDepthOfBlock(tree.get(), 0), 1);
}

TEST_F(Conditions, ReachTheAssistedEditorAsABlockOfBlocks)
{
    // Sends the condition through the editor's XML and measures what comes back. A lone test and a
    // single block both return as depth 2, while a test beside a block gives 0.
    const auto depthOf = [&](const std::unique_ptr<CConditionVirtual>& condition) {
        CFiltre routing;
        int error = 0;
        routing.CreateConditionBlockFromXML(survey.Get().GetAssistedConditionAsXML(condition.get()), survey.Get(),
                                            error, error, error);
        return CFiltre::CheckDepthOfBlock(routing.GetConditionObject(), 0);
    };
    EXPECT_EQ(depthOf(Has(brand, {1})), 2);
    EXPECT_EQ(depthOf(Block(kOr, Has(brand, {1}))), 2);
    EXPECT_EQ(depthOf(Block(kOr, Block(kAnd, Has(brand, {1})))), 2);
    EXPECT_EQ(depthOf(Block(kOr, Has(brand, {1}), Block(kAnd, Has(brand, {2})))), 0);
}

}  // namespace
}  // namespace velto
