#include "support/generated_survey.h"
#include "platform/encoding.h"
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

}  // namespace
}  // namespace velto
