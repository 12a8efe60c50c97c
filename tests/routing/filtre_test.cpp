/*
 * Checks what a single routing does with its own data, without running an interview: copying and
 * assigning it, marking edits, keeping messages by language and building a condition from flat
 * fields. Most tests take a routing from a SurveyBuilder, because registration by id and the
 * prepared state depend on the questionnaire that owns it.
 */
#include <gmock/gmock.h>

#include "support/printers.h"
#include "support/survey_builder.h"

namespace velto {
namespace {

using testing::ElementsAre;
using Field = CFiltre::RoutingCaptionType;

constexpr int32_t kEnglish = SurveyBuilder::kEnglish;
constexpr int32_t kFrench = SurveyBuilder::kFrench;

TEST(Routing, IsCopiedDeeplyButWithoutItsQuestionnaire)
{
    SurveyBuilder survey;
    const CQuestion& question = survey.Single(u"Q", {u"a"});
    CFiltre& original = survey.Routing(RoutingType::GoTo, question, Block(BlockLogicType::Or, Has(question, {1})));
    original.SetMoved(false);
    original.SetUpdatedBy(9);
    original.SetWsHeaders({u"A", u"B"}, {u"1"});

    CFiltre copy(original);
    // The original is changed after the copy was made, so a leaf shared by both would show 1 and 5
    // in the copy.
    original.GetConditionObject()->GetLeaves().front()->AddResponseId(5);
    EXPECT_THAT(copy.GetConditionObject()->GetLeaves().front()->GetResponseIds(), ElementsAre(1));
    EXPECT_EQ(copy.GetQuestionnaire(), nullptr);
    // The flag was cleared on the original, yet a copy counts as moved, while the updater's number
    // is carried over.
    EXPECT_TRUE(copy.HasMoved());
    EXPECT_EQ(copy.GetUpdatedBy(), 9);
    CStringArray names;
    CStringArray values;
    copy.GetWsHeaders(names, values);
    // Two names were given with one value; the missing value is filled up with an empty text.
    EXPECT_THAT(values, ElementsAre(u"1", u""));

    copy.SetCodeFiltre(40);
    int index = 0;
    ASSERT_FALSE(survey.Get().FindRoutingById(40, index));
    // Assignment takes over the new code but keeps the questionnaire of the target. The code 40
    // can be found only now, because the detached copy was not registered.
    original = copy;
    EXPECT_EQ(original.GetQuestionnaire(), &survey.Get());
    EXPECT_TRUE(survey.Get().FindRoutingById(40, index));
}

TEST(Routing, MarksTheEditsThatAStoreMustSave)
{
    SurveyBuilder survey;
    CFiltre& routing = survey.Routing(RoutingType::Complete, kStartAtEnd);
    survey.Prepare();
    routing.SetMoved(false);
    routing.SetCurrentlyMoving(false);

    // Setting a value that is already there must neither mark the routing nor undo the
    // preparation; the real changes further down do both.
    routing.SetDeleted(false);
    routing.SetCodeQuestionDepart(kStartAtEnd);
    EXPECT_TRUE(!routing.HasMoved() && !routing.IsCurrentlyMoving() && survey.Get().IsEntryPrepared());
    routing.SetDeleted(true);
    routing.SetCodeQuestionDepart(kStartAtRestart);
    EXPECT_TRUE(routing.HasMoved() && routing.IsCurrentlyMoving() && !survey.Get().IsEntryPrepared());
}

TEST(Routing, KeepsOneMessageForEachLanguage)
{
    SurveyBuilder survey;
    CFiltre& mail = survey.Routing(RoutingType::SendMail, kStartAtEnd);
    // For a mail the text is taken apart into fields, so the value reads back empty and the
    // address appears as the English To field.
    mail.SetValueIfTrue(u"To = \"a@example.org\" ");
    EXPECT_EQ(mail.GetValueIfTrue(), u"");
    mail.SetLocalisedMailField(kEnglish, Field::Subject, u"Say \"hi\"");
    EXPECT_EQ(mail.GetLocalisedMailField(kEnglish, Field::To), u"a@example.org");
    EXPECT_EQ(mail.GetLocalisedMailField(kFrench, Field::To), u"");
    // A whole message falls back to English when French is missing, whereas a single field,
    // checked one line earlier, does not.
    EXPECT_EQ(mail.GetMessageW(kFrench), mail.GetLocalisedMessage(kEnglish));

    mail.SetMessage(kFrench, u"Bonjour");
    CFiltre read;
    read.SetAllMessages(kFrench, mail.GetAllMessages());
    EXPECT_EQ(read.AccessAllMessages(), mail.AccessAllMessages());
    EXPECT_EQ(read.GetLocalisedMailField(kEnglish, Field::Subject), u"Say \"hi\"");

    read.SetAllMessages(kFrench, u"A plain text");
    // A plain text belongs to the language passed with it, and an empty message leaves no entry,
    // so French alone remains.
    read.SetMessage(kEnglish, u"");
    EXPECT_THAT(read.AccessAllMessages(), ElementsAre(std::pair(kFrench, CString(u"A plain text"))));
}

TEST(Routing, IsPreparedFromItsFlatForm)
{
    SurveyBuilder survey;
    survey.Numeric(u"Age");
    survey.Single(u"Brand", {u"a", u"b"});

    CFiltre routing;
    routing.SetCodeQuestionDepart(1);
    routing.SetCodeQuestionArrivee(2);
    routing.SetTypeCondition(ConditionType::Less);
    // A number before the @ and nothing after it gives a minimum of 3 and an empty maximum.
    routing.SetModalites(u"3@");
    routing.SetIgnoredReponses(u"2;1");
    routing.Preparer(survey.Get());

    EXPECT_EQ(routing.GetConditionObject()->AsLeaf()->GetValueMin(), 3);
    EXPECT_EQ(std::pair(routing.GetBorneMin(), routing.GetBorneMax()), std::pair(3.0, kEmptyNumber));
    CDWordArray ignored;
    routing.GetIgnoredResponsesVector(ignored);
    EXPECT_THAT(ignored, ElementsAre(2, 1));
}

}  // namespace
}  // namespace velto
