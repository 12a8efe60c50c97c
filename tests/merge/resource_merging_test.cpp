#include <memory>
#include <string>

#include "merge_fixture.h"
#include "model/media_resource.h"
#include "support/temporary_folder.h"

namespace velto::merge_test {
namespace {

using namespace std::string_literals;

TEST(MergeTextFiles, AreReadInEitherEncodingAndRefusedWhenBinary)
{
    const TemporaryFolder folder;
    const std::string japanese = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";  // three characters of three bytes
    std::string longJapanese;
    for (int i = 0; i < 20; ++i)
        longJapanese += japanese;
    const struct {
        std::string bytes;
        bool read;
        CString text;
    } cases[] = {
        {"caf\xC3\xA9", true, u"caf\u00E9"},
        {"\xFF\xFE"
         "A\0B\0"s,
         true, u"AB"},
        {"\xFF\xFE"
         "A\0\0\0B\0"s,
         true, u"A"},
        {"abcd\0efgh\x01"s, true, u"abcd"},  // ten bytes are never too few
        {longJapanese, true, u"\u65E5\u672C\u8A9E\u65E5"},
        {"abcde\0"s + std::string(94, 'x'), false, u"abcde"},
    };
    for (const auto& [bytes, read, text] : cases) {
        CString result;
        CString error;
        EXPECT_EQ(CMergeQuestionnaire::ReadTextFile(folder.Write(u"file.txt", bytes), result, error), read) << bytes;
        if (read)
            EXPECT_EQ(result.Left(text.GetLength()), text);
        else
            EXPECT_EQ(error, u"Error converting file to string (may contain binary data)");
    }
    CString result;
    CString error;
    EXPECT_FALSE(CMergeQuestionnaire::ReadTextFile(folder.PathOf(u"missing.txt"), result, error));
    EXPECT_FALSE(error.IsEmpty());
}

TEST(MergeResourceCodes, FollowTheHighestCode)
{
    CQuestionnaire questionnaire;
    EXPECT_EQ(Merger::FindUniqueResourceCode(questionnaire), 1);
    for (const int code : {3, 7, 0}) {
        auto resource = std::make_shared<CMediaResource>();
        resource->SetCode(code);
        questionnaire.AddResource(resource);
    }
    EXPECT_EQ(Merger::FindUniqueResourceCode(questionnaire), 8);
}

}  // namespace
}  // namespace velto::merge_test
