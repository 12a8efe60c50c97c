/*
 * Plays the same random steps on two equal questionnaires, one through the model and one directly
 * on its list, and compares them after every step. Appending, moving, reassigning and reindenting
 * are mixed. The model has to be told of each change made to a question, through Append,
 * Reassigned or Reindented. Until ApplyTo puts the model's order into its questionnaire, positions
 * are compared through the model only; after it the two questionnaires must read the same.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "merge/question_list_model.h"
#include "model/question.h"
#include "questionnaire/questionnaire.h"
#include "support/printers.h"

namespace velto {
namespace {

/// Shortcut, id, indent, deleted mark and flag of each question, in list order.
CString Describe(const CQuestionnaire& questionnaire)
{
    // A deleted and flagged question s3 with id 7 and indent 2 appears as "s3/7/2~*".
    CString text;
    for (int index = 0; index < questionnaire.GetNbreQuestion(); ++index) {
        const CQuestion& question = questionnaire.GetQuestion(index);
        text += Formatted(u"%s/%d/%d%s%s ", question.GetShortcut(), question.GetCodeQuestion(), question.GetIndent(),
                          question.IsDeleted() ? u"~" : u"", question.IsCurrentlyMoving() ? u"*" : u"");
    }
    return text;
}

/// A question drawn from few shortcuts, ids and indents, so that lookups meet repeats and moves meet every kind of
/// neighbour.
std::unique_ptr<CQuestion> RandomQuestion(std::mt19937& random)
{
    auto question = std::make_unique<CQuestion>();
    // Twelve values for a list that starts with twenty questions make repeated shortcuts certain,
    // and the same goes for the ids.
    question->SetShortcut(Formatted(u"s%d", static_cast<int>(random() % 12)));
    question->SetCodeQuestion(static_cast<int32_t>(random() % 12));
    question->SetIndent(static_cast<int16_t>(random() % 4));
    question->SetDeleted(random() % 4 == 0);
    question->SetCurrentlyMoving(random() % 3 == 0);
    return question;
}

// The list that moves one question at a time is the reference: the model must give the same positions, lookups,
// order and flags, whatever the repeats of shortcuts and ids and whatever the indents.
TEST(QuestionListModel, PlaysMovesAsTheListDoes)
{
    // The seed fixes the whole sequence of steps, so a failing run can be repeated from the seed
    // in its message.
    for (unsigned seed = 1; seed <= 60; ++seed) {
        std::mt19937 random(seed);
        CQuestionnaire modelled;
        CQuestionnaire moved;
        for (int index = 0; index < 20; ++index) {
            auto question = RandomQuestion(random);
            // The copy has to be made first, because the next line moves the question away.
            moved.AddQuestion(std::make_unique<CQuestion>(*question));
            modelled.AddQuestion(std::move(question));
        }
        QuestionListModel model(modelled);
        for (int step = 0; step < 150; ++step) {
            // No step shortens the list, so the size is at least 20 and the remainder is never
            // taken by zero.
            const int size = moved.GetNbreQuestion();
            const int at = static_cast<int>(random() % static_cast<unsigned>(size));
            switch (random() % 5) {
            case 0: {
                auto question = RandomQuestion(random);
                moved.AddQuestion(std::make_unique<CQuestion>(*question));
                // The model is given the question as it is stored in the questionnaire, found
                // through the index that AddQuestion returns.
                model.Append(*modelled.GetAdrQuestion(modelled.AddQuestion(std::move(question))));
                break;
            }
            case 1:
            case 2: {
                // The target position counts in the list after the removal. Moving from 2 to 5
                // among six questions takes the third out and puts it back at the very end, at
                // position 5.
                const int to = static_cast<int>(random() % static_cast<unsigned>(size));
                model.Move(at, to);
                moved.InsertQuestion(to, moved.RemoveQuestion(at));
                break;
            }
            case 3: {
                const auto other = RandomQuestion(random);
                *moved.GetAdrQuestion(at) = *other;
                // The question is overwritten in place, which can change its shortcut, id, indent
                // and flag at once, so the model must be told afterwards.
                CQuestion& question = model.QuestionAt(at);
                question = *other;
                model.Reassigned(question);
                break;
            }
            default: {
                const auto indent = static_cast<int16_t>(random() % 4);
                moved.GetAdrQuestion(at)->SetIndent(indent);
                CQuestion& question = model.QuestionAt(at);
                question.SetIndent(indent);
                // A new indent can change how many descendants this question and those before it
                // have.
                model.Reindented(question);
            }
            }
            ASSERT_EQ(model.Size(), moved.GetNbreQuestion());
            // After a move this is whichever question now stands at that position, not necessarily
            // the one that was moved.
            const CQuestion& probe = moved.GetQuestion(at);
            int found = -1;
            // When several questions share a shortcut or an id, the model must pick the same one
            // as the list does; a failed search counts as -1.
            EXPECT_EQ(model.FindByShortcut(probe.GetShortcut()),
                      moved.FindQuestionByShortcut(probe.GetShortcut(), found, false) ? found : -1);
            EXPECT_EQ(model.FindById(probe.GetCodeQuestion()),
                      moved.FindQuestionById(probe.GetCodeQuestion(), found) ? found : -1);
            EXPECT_EQ(model.DescendantCount(at), moved.DonnerNbreSousQuestion(at)) << seed << " " << step;
            EXPECT_EQ(model.PositionOf(model.QuestionAt(at)), at);
            EXPECT_EQ(model.IsFlagged(model.QuestionAt(at)), probe.IsCurrentlyMoving()) << seed << " " << step;
        }
        model.ApplyTo(modelled);
        ASSERT_EQ(Describe(modelled), Describe(moved)) << "seed " << seed;
        // Once the order is applied, the model must still be usable: its positions have to agree
        // with the reordered questionnaire.
        for (int index = 0; index < modelled.GetNbreQuestion(); ++index)
            EXPECT_EQ(model.PositionOf(modelled.GetQuestion(index)), index);
    }
}

}  // namespace
}  // namespace velto
