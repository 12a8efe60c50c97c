#include <filesystem>
#include <random>
#include <vector>

#include "platform/encoding.h"
#include "platform/markup.h"
#include "routing/filtre.h"
#include "screens/ecran.h"
#include "storage/questionnaire-file/file_fixture.h"
#include "support/embedded_documents.h"
#include "support/generated_survey.h"
#include "web-pages/internet_options.h"

namespace velto {
namespace {

/// The file names the files of the resources, keeps classic screens only, and marks the rows of deleted responses,
/// which a read leaves out.
CString FileFieldsOf(const CQuestionnaire& questionnaire)
{
    return FieldsOf(questionnaire, {.resourceBytes = false, .deleted = Deleted::LeftOut, .pages = false});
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

std::unique_ptr<CQuestionnaire> Bystander()
{
    SurveyBuilder survey;
    survey.Single(u"Kept", {u"a", u"b"});
    return survey.Release();
}

/// Reads the file into a questionnaire that held another: refused with a reason and that questionnaire as it was, or,
/// for a file that is only cut, the whole of the original. A changed byte may fall in a text, which then reads as
/// another text: a damaged file is only checked when it is refused.
void ExpectWholeOrUnchanged(const CString& path, const CQuestionnaire& original, bool cut)
{
    const auto read = Bystander();
    if (!read->Read(path, true, true, true, false, true, DataBaseType::QuestionnaireFile, kEnglish, true)) {
        ASSERT_FALSE(read->GetLastError().IsEmpty());
        static const CString kept = XmlOf(*Bystander());
        ASSERT_EQ(XmlOf(*read), kept);
    } else if (cut) {
        ASSERT_EQ(ToUtf8(FileFieldsOf(*read)), ToUtf8(FileFieldsOf(original)));
    }
}

TEST(GeneratedQuestionnaires, NeverReadACutOrDamagedQuestionnaireFileAsWhole)
{
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE(seed);
        const std::unique_ptr<CQuestionnaire> original = GeneratedSurvey(seed);
        TestQuestionnaireFile file;
        ASSERT_NO_FATAL_FAILURE(Save(*original, file));
        const std::string bytes = file.Folder().Read(u"survey.zev");
        for (size_t size = 0; size < bytes.size(); size += 1 + bytes.size() / 40) {
            SCOPED_TRACE(size);
            ASSERT_NO_FATAL_FAILURE(ExpectWholeOrUnchanged(
                file.Folder().Write(u"damaged/survey.zev", bytes.substr(0, size)), *original, true));
        }
        std::mt19937 random(seed);
        for (int damage = 0; damage < 40; ++damage) {
            SCOPED_TRACE(damage);
            std::string damaged = bytes;
            damaged[random() % damaged.size()] = static_cast<char>(random());
            ASSERT_NO_FATAL_FAILURE(
                ExpectWholeOrUnchanged(file.Folder().Write(u"damaged/survey.zev", damaged), *original, false));
        }
    }
}

CString SqlText(const CString& text)
{
    CString quoted = text;
    quoted.Replace(u"'", u"''");
    return u"'" + quoted + u"'";
}

/// A column of one row that holds an XML document, and what the reason of a read that refuses it names.
struct EmbeddedColumn {
    std::u16string_view field;
    CString text;
    CString update;  ///< Up to the new value: "UPDATE Ecran SET HelpText=".
    CString row;     ///< " WHERE CodeEcran=3", or empty.
    CString reason;
};

std::vector<EmbeddedColumn> EmbeddedColumnsOf(const CQuestionnaire& document)
{
    std::vector<EmbeddedColumn> columns = {{u"web options", document.GetInternetOptions().BuildThemeAndQmxProperties(),
                                            u"UPDATE InternetSettings SET QmxPropertiesAsXML=", u"",
                                            u"The column QmxPropertiesAsXML of the web settings cannot be read: "}};
    for (int index = 0; index < document.GetNbreEcran(); ++index) {
        const CEcran& screen = document.GetEcran(index);
        columns.push_back(
            {u"screen", screen.GetThemeAndQmpAsString(), u"UPDATE Ecran SET HelpText=",
             Formatted(u" WHERE CodeEcran=%ld", screen.GetCodeEcran()),
             Formatted(u"The column HelpText of the screen %ld cannot be read: ", screen.GetCodeEcran())});
    }
    for (int index = 0; index < document.GetNbreFiltre(); ++index) {
        const CFiltre& routing = document.GetFiltre(index);
        const CString row = Formatted(u" WHERE CodeFiltre=%ld", routing.GetCodeFiltre());
        CString valueTrue;
        CString valueFalse;
        routing.ToCommonString(valueTrue, valueFalse);
        if (routing.GetTypeFiltre() == RoutingType::WebService)
            columns.push_back({u"web service", valueTrue, u"UPDATE Filtre SET SpecifierValeur=", row,
                               Formatted(u"The column SpecifierValeur of the routing %ld cannot be read: ",
                                         routing.GetCodeFiltre())});
        ConditionType type{};
        CString condition;
        CString values;
        routing.GetStoredCondition(type, condition, values, document);
        if (type == ConditionType::Block)
            columns.push_back(
                {u"condition", condition, u"UPDATE Filtre SET Condition=", row,
                 Formatted(u"The column Condition of the routing %ld cannot be read: ", routing.GetCodeFiltre())});
    }
    std::erase_if(columns, [](const EmbeddedColumn& column) { return column.text.IsEmpty(); });
    return columns;
}

TEST(GeneratedQuestionnaires, NeverReadACutOrDamagedDocumentInAColumnOfAQuestionnaireFileAsWhole)
{
    int fields = 0;
    int refused = 0;
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        const std::unique_ptr<CQuestionnaire> original = SurveyWithEmbeddedDocuments(seed);
        TestQuestionnaireFile file;
        ASSERT_NO_FATAL_FAILURE(Save(*original, file));
        std::mt19937 random(seed);
        for (const EmbeddedColumn& column : EmbeddedColumnsOf(*original)) {
            SCOPED_TRACE(ToUtf8(column.update + column.row));
            ++fields;
            // A condition block is also damaged so that it stays XML, but not as any writer gives it.
            const int changes = column.field == u"condition" ? 7 : 4;
            for (int change = 0; change < changes; ++change) {
                const bool cut = change % 2 == 0 && change < 4;
                const bool wellFormed = change >= 4;
                const CString changed = wellFormed ? DrawnBlockDamage(random, column.text)
                                        : cut      ? DrawnCut(random, column.text)
                                                   : DrawnDamage(random, column.text);
                SCOPED_TRACE(ToUtf8(changed));
                file.Query(column.update + SqlText(changed) + column.row);
                const auto read = Bystander();
                if (!read->Read(file.Path(), true, true, true, false, true, DataBaseType::QuestionnaireFile, kEnglish,
                                true)) {
                    ++refused;
                    ASSERT_TRUE(read->GetLastError().Contains(column.reason)) << ToUtf8(read->GetLastError());
                    static const CString kept = XmlOf(*Bystander());
                    ASSERT_EQ(XmlOf(*read), kept);
                } else if (wellFormed) {
                    FAIL() << "read as whole although no writer gives it";
                } else if (cut) {
                    ASSERT_EQ(ToUtf8(EmbeddedValuesOf(*read, column.field)),
                              ToUtf8(EmbeddedValuesOf(*original, column.field)));
                } else {
                    CMarkup xml;
                    ASSERT_TRUE(xml.SetDoc(changed)) << "read as whole although it is not XML";
                }
            }
            file.Query(column.update + SqlText(column.text) + column.row);
        }
        // Each field back as it was, the file reads whole.
        const auto read = ReadWhole(file.Path());
        for (const char16_t* field : {u"web options", u"screen", u"web service", u"condition"})
            EXPECT_EQ(ToUtf8(EmbeddedValuesOf(*read, field)), ToUtf8(EmbeddedValuesOf(*original, field)));
    }
    EXPECT_GT(fields, 25);
    EXPECT_GT(refused, fields * 3);
}

TEST(GeneratedQuestionnaires, ReadEveryPrefixOfASmallQuestionnaireFileWholeOrNotAtAll)
{
    constexpr uint32_t kSeed = 1;
    const std::unique_ptr<CQuestionnaire> original = GeneratedSurvey(kSeed, true);
    TestQuestionnaireFile file;
    ASSERT_NO_FATAL_FAILURE(Save(*original, file));
    const std::string bytes = file.Folder().Read(u"survey.zev");
    ASSERT_GT(bytes.size(), 100U);
    const size_t pageSize = (static_cast<uint8_t>(bytes[16]) << 8) | static_cast<uint8_t>(bytes[17]);
    ASSERT_EQ(bytes.size() % pageSize, 0U);
    // The engine refuses, as it opens it, a file shorter than the pages that its header counts, but reads on in one
    // that ends inside its last page, and one cut inside its first page has no header or a header of its own. Every
    // length of those two pages; in each page between, where a cut can only change how many pages the file holds,
    // the lengths beside its two ends and one drawn inside it, since every length of each would take the suite half
    // a minute. Cutting one file shorter and shorter spares writing each prefix.
    const CString path = file.Folder().Write(u"cut/survey.zev", bytes);
    std::mt19937 random(kSeed);
    size_t drawn = bytes.size();
    for (size_t size = bytes.size(); size-- > 0;) {
        if (size % pageSize == pageSize - 1)
            drawn = size - random() % pageSize;
        const size_t inPage = size % pageSize;
        if (size >= pageSize && size < bytes.size() - pageSize && size != drawn && inPage > 1 && inPage < pageSize - 1)
            continue;
        SCOPED_TRACE(size);
        std::filesystem::resize_file(ToUtf8(path), size);
        ASSERT_NO_FATAL_FAILURE(ExpectWholeOrUnchanged(path, *original, true));
    }
}

}  // namespace
}  // namespace velto
