#include "platform/encoding.h"
#include "storage/questionnaire-file/file_fixture.h"
#include "support/generated_survey.h"

namespace velto {
namespace {

TEST(GeneratedQuestionnaires, ReadBackEqualFromAQuestionnaireFile)
{
    for (uint32_t seed = 1; seed <= 50; ++seed) {
        SCOPED_TRACE(seed);
        const std::unique_ptr<CQuestionnaire> original = GeneratedSurvey(seed);
        TestQuestionnaireFile file;
        ASSERT_NO_FATAL_FAILURE(Save(*original, file));
        const auto read = ReadWhole(file.Path());
        // The file names the files of the resources, keeps classic screens only, and keeps no deleted flag of a
        // response: every response reads back live.
        ASSERT_EQ(
            ToUtf8(FieldsOf(*read, {.resourceBytes = false, .pages = false})),
            ToUtf8(FieldsOf(*original,
                            {.resourceBytes = false, .deletedResponses = DeletedResponses::Live, .pages = false})));
    }
}

}  // namespace
}  // namespace velto
