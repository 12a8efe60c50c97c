/*
 * Checks how a quota tree works together with the questionnaire it belongs to. One half turns an
 * interview into a category, the set of answers that decides which lines it counts for, from
 * passed questions, a look ahead or an old category string. The other half compares tree and
 * questionnaire: describing tokens, listing issues per node and taking over changes. The fixture
 * builds both sides so that their question and answer codes agree.
 */
#include "interview-script/masque_language.h"
#include "model/modalite.h"
#include "questionnaire/check_result.h"
#include "quota_trees.h"
#include "support/interview_walker.h"
#include "support/survey_builder.h"

namespace velto {
namespace {

using Category = CQuota::Category;

/// The questionnaire of the tree, and a third question that the tree does not use.
class QuotaSurvey : public testing::Test, protected GenderAndAge {
protected:
    SurveyBuilder survey;
    // Members are built in the order of their declaration, which gives gender and age the codes 1
    // and 2 that the tree uses. Answer codes run on through the questionnaire: Man 1, Woman 2, A 3
    // and B 4.
    CQuestion& genderQuestion = survey.Single(u"Gender", {u"Man", u"Woman"});
    CQuestion& ageQuestion = survey.Numeric(u"Age");
    CQuestion& brandQuestion = survey.Multiple(u"Brand", {u"A", u"B"});
};

TEST_F(QuotaSurvey, TheCategoryHoldsTheQuestionsThatWerePassed)
{
    survey.Routing(RoutingType::DoNotAsk, genderQuestion, Has(genderQuestion, {2}), &ageQuestion);
    const CQuestionnaire& questionnaire = survey.Prepare();
    const auto categoryAfter = [&](const CStringArray& answers) {
        InterviewWalker walk(questionnaire);
        for (const CString& answer : answers)
            walk.Answer(answer);
        // Starts out filled, so that answers left over from before would show up in the
        // comparison.
        Category category = ManAged(99);
        EXPECT_TRUE(quota.GetCategoryForInterview(walk.Interview(), category, false));
        return category;
    };
    EXPECT_EQ(categoryAfter({}), Category());
    // Age has not been passed yet and is therefore absent, which differs from a question that was
    // passed without an answer.
    EXPECT_EQ(categoryAfter({u"1"}), (Category{{{kGenderId, {kManCode}}}, {}}));
    EXPECT_EQ(categoryAfter({u"1", u"35"}), (Category{{{kGenderId, {kManCode}}}, {{kAgeId, 3}}}));
    // The routing skips age for women. It counts as passed and is entered with -1 among the coded
    // answers, not among the ranges.
    EXPECT_EQ(categoryAfter({u"2"}), (Category{{{kGenderId, {kWomanCode}}, {kAgeId, {-1}}}, {}}));

    // Without classic screens there is no screen to look ahead to.
    Category category = ManAged(99);
    // The call fails, and it still has to clear the category that was passed in.
    EXPECT_FALSE(quota.GetCategoryForInterview(InterviewWalker(questionnaire).Interview(), category, true));
    EXPECT_EQ(category, Category());
}

TEST_F(QuotaSurvey, LookingAheadPassesTheQuestionsThatRoutingsWillSkip)
{
    survey.Routing(RoutingType::DoNotAsk, genderQuestion, Has(genderQuestion, {2}), &ageQuestion);
    survey.Screens();
    InterviewWalker walk(survey.Prepare());
    walk.Next();
    // Stores the answer without moving on, so the routing has not yet acted on age when the
    // category is asked for.
    walk.Store(u"Gender", u"2");
    Category category;
    EXPECT_TRUE(quota.GetCategoryForInterview(walk.Interview(), category, true));
    EXPECT_EQ(category, (Category{{{kGenderId, {kWomanCode}}, {kAgeId, {-1}}}, {}}));
    // Looking ahead works out that age will be skipped but must leave the state of the interview
    // as it was.
    EXPECT_EQ(walk.State(u"Age"), EntryState::ToAsk);
}

TEST_F(QuotaSurvey, AnOldCategoryStringIsCompletedFromTheInterview)
{
    const int32_t brandId = brandQuestion.GetCodeQuestion();
    AddQuestion(quota, woman, brandId, QuotaType::ClosedMultiple);
    InterviewWalker walk(survey.Prepare());
    walk.Answer(u"2");
    CMasqueLanguage language(walk.Interview(), walk->GetReponseActive(), 0, nullptr, nullptr);
    const struct {
        const char16_t* text;
        std::vector<int32_t> brands;
    } cases[] = {{u" Brand : 2,9;Age:1;Nothing:1", {4}}, {u"Brand:*;", {-1, 3, 4}}, {u"Brand", {}}};
    for (const auto& c : cases) {
        Category category;
        std::vector<int32_t> targets;
        quota.GetCategoryAndTargetForOldString(survey.Get(), language, c.text, category, targets);
        EXPECT_EQ(targets, std::vector{brandId});
        // Gender does not occur in the strings. It is filled in from the answer that the interview
        // already holds.
        EXPECT_EQ(category, (Category{{{kGenderId, {kWomanCode}}, {brandId, c.brands}}, {}})) << CString(c.text);
    }
}

TEST_F(QuotaSurvey, TokensAreDescribedWithTheLinesAboveThem)
{
    const int lost = AddLine(quota, gender, 99, 0, 0);
    // A line is followed by the lines above it, nearest first, and a semicolon parts the tokens.
    // The line with the unknown code 99 and the token 999 are left out without a gap.
    EXPECT_EQ(quota.GetDescriptionTokens({0, lost, young, 999, woman}, survey.Get(), SurveyBuilder::kFrench),
              u"(Survey Target); Age (" + survey.Get().GetRANGECaption(18, 35) + u"), Gender (Man); Gender (Woman)");
}

TEST_F(QuotaSurvey, VerificationFilesIssuesUnderTheirNodes)
{
    quota.FindResponse(otherAge)->SetMinimumTargetEmpty();
    quota.UpdateCountsAndPercentages();
    QuotaIssues issues;
    EXPECT_TRUE(quota.Verify(survey.Get(), issues));

    // Added as single choice while the questionnaire has multiple choice, and without lines for A
    // and B. That gives the changed type and the missing codes 3 and 4.
    const int brand = AddQuestion(quota, 0, brandQuestion.GetCodeQuestion());
    // Removes the no-answer line, which has no maximum. What is left can take at most the 150 of
    // the line added next, below the 200 that the survey needs, and code -1 is now missing too.
    quota.RemoveResponse(quota.GetQuestion(1)->GetResponse(0)->GetToken());
    const int unknown = AddLine(quota, brand, 99, 160, 150);
    const int gone = AddQuestion(quota, woman, 77);
    quota.SetAllocationForFaceAgent(4, Allocation(150, 140), true, true);
    // An unlimited agent lifts the sum of the allocated maximums above the survey's own maximum.
    quota.SetAllocationForWebAgent(5, Allocation(0, CQuotaConstants::kUnlimited), true, true);
    quota.UpdateCountsAndPercentages();
    EXPECT_FALSE(quota.Verify(survey.Get(), issues));
    using enum CQuotaIssue::QuotaIssue;
    // Issues are filed by token. A node also counts its direct children with issues: the survey
    // has 2, gender and brand, and the question 77 is reported upwards through woman and gender.
    const QuotaIssues expected{
        {0,
         {{ChildrenHaveIssues, 2},
          {RootQuestionCapacityTooLow, brand},
          {AllocatedMaximumAboveMaximum, 0},
          {FaceAgentMinimumAboveMaximum, 4}}},
        {gender, {{SiblingCapacityTooLow, brand}, {ChildrenHaveIssues, 1}}},
        {woman, {{ChildrenHaveIssues, 1}}},
        {gone, {{UnknownQuestion, 77}}},
        {brand,
         {{QuestionTypeChanged, 0},
          {ChildrenHaveIssues, 1},
          {MissingResponse, 3},
          {MissingResponse, 4},
          {MissingResponse, -1}}},
        {unknown, {{UnknownResponse, 99}, {RootQuestionCapacityTooLow, brand}, {MaximumBelowMinimum, 0}}},
    };
    EXPECT_EQ(issues, expected);
}

TEST_F(QuotaSurvey, AChangedQuestionnaireIsReportedAndThenFollowed)
{
    // The fixture sets no captions, so they have to come from the questionnaire.
    quota.FillMissingInfo(survey.Get());
    EXPECT_EQ(quota.FindResponse(man)->GetResponseShortCaption(), u"Man");
    CQuestionnaireCompatibilityCheckResultList findings;
    EXPECT_TRUE(quota.IsQuestionnaireCompatible(survey.Get(), findings));

    // From here on both sides drift apart: the questionnaire gets a new answer, another question
    // type and an import name, the tree a line and a question that the questionnaire does not
    // know.
    const int32_t added = survey.Response(genderQuestion, u"Neither").GetCode();
    genderQuestion.SetMultiple(true);
    ageQuestion.SetChaineImportation(u"age");
    AddLine(quota, gender, 99, 0, 0);
    AddQuestion(quota, 0, 77);
    EXPECT_FALSE(quota.IsQuestionnaireCompatible(survey.Get(), findings));
    std::vector<int> types;
    for (const auto& finding : findings)
        types.push_back(static_cast<int>(finding.GetCheckResultType()));
    EXPECT_EQ(types, (std::vector{25, 3, 4, 26, 1}));

    bool changed = false, differs = false, error = false;
    CString questionLog, responseLog;
    // Differences that the tree can follow are taken over, as the checks below show for the type,
    // the new answer and the import name. Unknown questions and answers go into the logs and make
    // the call fail.
    EXPECT_FALSE(quota.VerifyInternal(survey.Get(), changed, differs, error, questionLog, responseLog));
    EXPECT_TRUE(changed && differs && error);
    EXPECT_EQ(questionLog, u"contains unknown question 77\n");
    EXPECT_EQ(responseLog, u"contains unknown responses 99 for question 1");
    EXPECT_EQ(quota.GetQuestion(0)->GetQuestionType(), QuotaType::ClosedMultiple);
    EXPECT_NE(quota.GetQuestion(0)->FindResponseByCode(added), nullptr);
    // The name was set in lower case, so the lookup has to ignore case.
    EXPECT_TRUE(quota.IsContainsImport(u"AGE"));
}

}  // namespace
}  // namespace velto
