#include <random>

#include "platform/encoding.h"
#include "platform/markup.h"
#include "storage/questionnaire-file/file_fixture.h"
#include "support/generated_survey.h"

namespace velto {
namespace {

/// The file names the files of the resources, keeps classic screens only, and keeps no deleted flag of a response:
/// every response reads back live.
CString FileFieldsOf(const CQuestionnaire& questionnaire)
{
    return FieldsOf(questionnaire,
                    {.resourceBytes = false, .deletedResponses = DeletedResponses::Live, .pages = false});
}

TEST(GeneratedQuestionnaires, ReadBackEqualFromAQuestionnaireFile)
{
    for (uint32_t seed = 1; seed <= 50; ++seed) {
        SCOPED_TRACE(seed);
        const std::unique_ptr<CQuestionnaire> original = GeneratedSurvey(seed);
        TestQuestionnaireFile file;
        ASSERT_NO_FATAL_FAILURE(Save(*original, file));
        const auto read = ReadWhole(file.Path());
        ASSERT_EQ(ToUtf8(FileFieldsOf(*read)), ToUtf8(FileFieldsOf(*original)));
    }
}

CString XmlOf(const CQuestionnaire& questionnaire)
{
    CMarkup xml;
    questionnaire.GetQuestionsAsXML(xml, true, true);
    return xml.GetDoc();
}

TEST(GeneratedQuestionnaires, NeverReadACutOrDamagedQuestionnaireFileAsWhole)
{
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE(seed);
        const std::unique_ptr<CQuestionnaire> original = GeneratedSurvey(seed);
        TestQuestionnaireFile file;
        ASSERT_NO_FATAL_FAILURE(Save(*original, file));
        const std::string bytes = file.Folder().Read(u"survey.zev");
        const auto bystander = [] {
            SurveyBuilder survey;
            survey.Single(u"Kept", {u"a", u"b"});
            return survey.Release();
        };
        const CString kept = XmlOf(*bystander());
        // A changed byte may fall in a text, which then reads as another text: a damaged file is only checked when it
        // is refused.
        const auto expect = [&](const std::string& damaged, bool cut) {
            const auto read = bystander();
            const CString path = file.Folder().Write(u"damaged/survey.zev", damaged);
            if (!read->Read(path, true, true, true, false, true, DataBaseType::QuestionnaireFile, kEnglish, true)) {
                ASSERT_FALSE(read->GetLastError().IsEmpty());
                ASSERT_EQ(XmlOf(*read), kept);
            } else if (cut) {
                ASSERT_EQ(ToUtf8(FileFieldsOf(*read)), ToUtf8(FileFieldsOf(*original)));
            }
        };
        for (size_t size = 0; size < bytes.size(); size += 1 + bytes.size() / 40) {
            SCOPED_TRACE(size);
            ASSERT_NO_FATAL_FAILURE(expect(bytes.substr(0, size), true));
        }
        std::mt19937 random(seed);
        for (int damage = 0; damage < 40; ++damage) {
            SCOPED_TRACE(damage);
            std::string damaged = bytes;
            damaged[random() % damaged.size()] = static_cast<char>(random());
            ASSERT_NO_FATAL_FAILURE(expect(damaged, false));
        }
    }
}

}  // namespace
}  // namespace velto
