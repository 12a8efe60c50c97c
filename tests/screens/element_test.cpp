/*
 * Checks that a screen element copies its looks without its ties to a screen, that it measures and
 * sorts itself in twips and pixels, and that it reports the interview entries and questions its
 * control touches. The first two tests work on elements alone, without an interview. The last one
 * needs a survey prepared and walked to its first question, because entry positions exist only in
 * a running interview.
 */
#include "screens/element.h"

#include <gtest/gtest.h>

#include "design-packages/qmc_control.h"
#include "platform/numbers.h"
#include "screens/ecran.h"
#include "support/interview_walker.h"
#include "support/package_builder.h"
#include "support/printers.h"
#include "support/survey_builder.h"

namespace velto {
namespace {

using enum ScreenElementType;

// Copy construction and assignment differ in what they carry. A copy takes the id of its source,
// whereas an assignment leaves the target its own id, name, deleted flag and items.
TEST(ScreenElement, ACopyAndAnAssignmentTakeTheLooksButNotTheScreenOrTheItems)
{
    CEcran screen;
    CElement source;
    source.SetId(7);
    source.SetName(u"block");
    source.SetCodeQuestion(3);
    source.SetLibelle(u"caption");
    source.SetOriginalLibelle(u"??Q??");
    source.SetCouleurFond(RGB(1, 2, 3));
    source.SetRBColumns(4);
    source.SetPositionSaisie(9);
    source.SetEcran(&screen);
    source.AddItem(std::make_unique<CModaliteItem>());

    const CElement copy(source);
    EXPECT_EQ(copy.GetId(), 7);
    EXPECT_EQ(copy.GetLibelle(), u"caption");
    EXPECT_EQ(copy.GetPositionSaisie(), 9);
    EXPECT_EQ(copy.GetRBColumns(), 4);
    EXPECT_EQ(copy.GetAdrEcran(), nullptr);
    EXPECT_EQ(copy.GetItemCount(), 0);
    // The original caption is left out of the copy too, although the caption itself is taken.
    EXPECT_EQ(copy.GetOriginalLibelle(), u"");

    CElement target;
    target.SetId(8);
    target.SetName(u"own");
    target.SetDeleted(true);
    target.AddItem(std::make_unique<CModaliteItem>());
    target.AddItem(std::make_unique<CModaliteItem>());
    target = source;
    EXPECT_EQ(target.GetId(), 8);
    EXPECT_EQ(target.GetName(), u"own");
    EXPECT_TRUE(target.IsDeleted());
    EXPECT_EQ(target.GetItemCount(), 2);
    EXPECT_EQ(target.GetCodeQuestion(), 3);
    EXPECT_EQ(target.GetCouleurFond(), RGB(1, 2, 3));
    EXPECT_EQ(target.GetRBColumns(), 4);
    EXPECT_EQ(target.GetAdrEcran(), nullptr);
    // Items count from 0, so with two items the index 2 is the first one past the end.
    EXPECT_THROW(target.GetItem(2), CInvalidArgException);
}

// One pixel is 15 twips and fractions are cut off, so a height of 400 gives 26 pixels and one of
// 14 gives 0. The normal bottom is top plus height for a caption, 600 + 400, but a combo box and a
// semi-open field count 300 whatever their own height, hence 900.
TEST(ScreenElement, MeasuresInTwipsAndPixels)
{
    const struct {
        ScreenElementType type;
        CRectDouble position;
        double normalBottom;
        int pixels;
    } cases[] = {
        {Caption, {0, 600, 100, 400}, 1000, 26},
        {ComboBox, {0, 600, 100, 120}, 900, 8},
        {SemiOpen, {0, 600, 100, 14}, 900, 0},
    };
    const CQuestionnaire questionnaire;
    for (const auto& test : cases) {
        CElement element;
        element.SetType(test.type);
        element.SetPosition(test.position);
        EXPECT_EQ(element.GetNormalStateBottom(), test.normalBottom);
        EXPECT_EQ(element.GetRealHeight(questionnaire, nullptr, nullptr), test.pixels);
    }

    CElement first;
    CElement second;
    // Two elements at the same place must not sort before each other in either direction, as a
    // sort requires of its comparison.
    EXPECT_FALSE(CElement::SortByPosition(&first, &second) || CElement::SortByPosition(&second, &first));
    second.SetPosition({-5, 1, 0, 0});
    // The top is compared first: 0 goes before 1 although the other element lies further left.
    // With equal tops the left decides, so -5 goes before 10.
    EXPECT_TRUE(CElement::SortByPosition(&first, &second));
    first.SetPosition({10, 1, 0, 0});
    EXPECT_TRUE(CElement::SortByPosition(&second, &first));
}

TEST(ScreenElement, ItsQuestionControlAddsTheEntriesOfTheQuestionsThatItNames)
{
    SurveyBuilder survey;
    const CQuestion& named = survey.Open(u"Named");
    CQuestion& loop = survey.BeginLoop(u"Loop", LoopType::Table, {u"a", u"b"});
    survey.SemiOpen(loop, u"Other", u"LoopText");
    CQuestion& choice = survey.Single(u"Choice", {u"A"});
    survey.SemiOpen(choice, u"Other", u"Typed");
    survey.End();
    PackageBuilder::Control("C").Property("other", "question", "").AddTo(survey.Get());
    PackageBuilder::Control("S")
        .Info("<constraints><constraint on='questions' manageSemiOpen='true'/></constraints>")
        .AddTo(survey.Get());
    InterviewWalker walk(survey.Prepare());
    walk.Next();

    CElement element;
    element.SetType(OptionButton);
    element.SetCodeQuestion(choice.GetCodeQuestion());
    element.SetMMInControl(CQmcControl::PropertiesToString({{u"other", IntegerText(named.GetCodeQuestion())}}));
    const std::set<int32_t> used{named.GetCodeQuestion(), choice.GetCodeQuestion()};
    const int entry = walk.Position(u"Choice:2");
    // The resource is the index of a control in the order of adding: 0 is C, 1 is S, and 2 and -1
    // name none, which leaves the element its own entry. C adds the question that its property
    // names. S adds the typed texts of the choice and of the loop around it, but these do not
    // count as used questions. Without an entry position nothing is found, while the used
    // questions stay the same.
    const struct {
        int position;
        int resource;
        std::set<int> entries;
        std::set<int32_t> questions;
    } cases[] = {
        {entry, 0, {walk.Position(u"Named"), entry, walk.Position(u"Typed:2")}, used},
        {-1, 0, {}, used},
        {entry, 1, {entry, walk.Position(u"Typed:2"), walk.Position(u"LoopText:2")}, {choice.GetCodeQuestion()}},
        {entry, 2, {entry}, {choice.GetCodeQuestion()}},
        {entry, -1, {entry}, {choice.GetCodeQuestion()}},
    };
    for (const auto& test : cases) {
        element.SetPositionSaisie(test.position);
        element.SetResource(test.resource);
        std::set<int> entries;
        element.FindEntryPositions(entries, walk.Interview());
        EXPECT_EQ(entries, test.entries) << test.position << ' ' << test.resource;
        std::set<int32_t> questions;
        element.GetUsedQuestionIDs(questions, survey.Get());
        EXPECT_EQ(questions, test.questions) << test.resource;
    }
}

}  // namespace
}  // namespace velto
