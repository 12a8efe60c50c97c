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
        const auto read = Load(original->GetId());
        // The portal keeps DOM pages only, and a read leaves out the responses that are deleted.
        ASSERT_EQ(ToUtf8(FieldsOf(*read, {.screens = false, .hiddenElements = true})),
                  ToUtf8(FieldsOf(*original, {.deleted = Deleted::LeftOut, .screens = false, .hiddenElements = true})));
    }
}

}  // namespace
}  // namespace velto
