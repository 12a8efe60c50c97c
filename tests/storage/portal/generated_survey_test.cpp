#include "support/generated_survey.h"

#include <algorithm>
#include <random>

#include "model/question.h"
#include "platform/encoding.h"
#include "questionnaire/questionnaire.h"
#include "storage/portal/portal_fixture.h"

namespace velto {
namespace {

using PortalGenerated = PortalTest;
INSTANTIATE_TEST_SUITE_P(On, PortalGenerated, EachEngine(), EngineName);

TEST_P(PortalGenerated, ReadsBackEqualWhatItSaved)
{
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE(seed);
        const std::unique_ptr<CQuestionnaire> original = GeneratedSurvey(seed);
        ASSERT_NO_FATAL_FAILURE(Save(*original));
        EXPECT_EQ(ToUtf8(LiveRowsBelowDeletedOnes(original->GetId())), "");
        const auto read = Load(original->GetId());
        // The portal keeps DOM pages only, a read leaves out the items that are deleted, and what stood below one
        // reads back below its nearest live ancestor.
        ASSERT_EQ(
            ToUtf8(FieldsOf(*read, {.screens = false, .hiddenElements = true})),
            ToUtf8(FieldsOf(
                *original,
                {.deleted = Deleted::LeftOut, .screens = false, .hiddenElements = true, .indentBelowDeleted = false})));
    }
}

// The deleted items of a generated survey, saved live and then deleted and brought back one by one, each by a save of
// some items or of its place alone, in a drawn order: after every save no live row stands below a deleted one, which
// the portal application would not show, and the survey reads back as a whole save gives it.
TEST_P(PortalGenerated, KeepsNoLiveRowBelowADeletedOneWhicheverItemsASaveWrites)
{
    struct Item {
        CQuestion* question;
        CModalite* response;  ///< Null for the question itself.

        void SetDeleted(bool deleted) const
        {
            if (response)
                response->SetDeleted(deleted);
            else
                question->SetDeleted(deleted);
        }
    };
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE(seed);
        const std::unique_ptr<CQuestionnaire> survey = GeneratedSurvey(seed);
        std::vector<Item> deleted;
        for (int index = 0; index < survey->GetNbreQuestion(); ++index) {
            CQuestion& question = *survey->GetAdrQuestion(index);
            if (question.IsDeleted())
                deleted.push_back({&question, nullptr});
            for (int at = 0; at < question.GetNbreModalite(); ++at) {
                if (question.GetAdrModalite(at)->IsDeleted())
                    deleted.push_back({&question, question.GetAdrModalite(at)});
            }
        }
        const CString whole = FieldsOf(
            *survey,
            {.deleted = Deleted::LeftOut, .screens = false, .hiddenElements = true, .indentBelowDeleted = false});
        for (const Item& item : deleted)
            item.SetDeleted(false);
        const CString live = FieldsOf(*survey, {.deleted = Deleted::LeftOut, .screens = false, .hiddenElements = true});
        ASSERT_NO_FATAL_FAILURE(Save(*survey));

        std::mt19937 draw(seed);
        const auto saveEach = [&](bool deleting) {
            std::ranges::shuffle(deleted, draw);
            for (size_t i = 0; i < deleted.size(); ++i) {
                const Item& item = deleted[i];
                item.SetDeleted(deleting);
                const int how = std::uniform_int_distribution(0, 2)(draw);
                bool saved = false;
                if (!item.response) {
                    // Some of the time with the question after it in the list, saved as it is.
                    std::vector<CQuestion*> some{item.question};
                    if (int index; survey->FindQuestionById(item.question->GetCodeQuestion(), index) &&
                                   index + 1 < survey->GetNbreQuestion())
                        some.push_back(survey->GetAdrQuestion(index + 1));
                    saved = how == 0   ? m_store.SaveQuestion(*item.question, 1)
                            : how == 1 ? m_store.SaveQuestions(some, 1)
                                       : m_store.SaveQuestionLocation(*item.question, 1);
                } else {
                    // Some of the time with the question's first response, saved as it is.
                    std::vector<CModalite*> some{item.response};
                    if (item.question->GetAdrModalite(0) != item.response)
                        some.push_back(item.question->GetAdrModalite(0));
                    saved = how == 0   ? m_store.SaveModalite(*item.response, 1)
                            : how == 1 ? m_store.SaveModalities(some, 1)
                                       : m_store.SaveModaliteLocation(*item.response, 1);
                }
                ASSERT_TRUE(saved) << ToUtf8(survey->GetLastError());
                ASSERT_EQ(ToUtf8(LiveRowsBelowDeletedOnes(survey->GetId())), "") << i << " " << how;
            }
        };
        ASSERT_NO_FATAL_FAILURE(saveEach(true));
        const auto read = Load(survey->GetId());
        ASSERT_EQ(ToUtf8(FieldsOf(*read, {.screens = false, .hiddenElements = true})), ToUtf8(whole));
        ASSERT_NO_FATAL_FAILURE(saveEach(false));
        const auto back = Load(survey->GetId());
        ASSERT_EQ(ToUtf8(FieldsOf(*back, {.screens = false, .hiddenElements = true})), ToUtf8(live));
    }
}

}  // namespace
}  // namespace velto
