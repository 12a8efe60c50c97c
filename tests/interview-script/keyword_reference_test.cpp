/*
 * Checks the Markdown reference of script keywords that KeywordReference generates. One test
 * compares it byte for byte with the published docs/keywords.md, the other looks for sample rows
 * under the headings of the dialects.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "keyword_reference.h"
#include "platform/encoding.h"
#include "platform/file_system.h"
#include "support/source_tree.h"

namespace velto {
namespace {

TEST(KeywordReference, PublishedReferenceIsThatOfTheKeywordTables)
{
    const std::string reference = KeywordReference();
    const std::string path = SourceTreePath("docs/keywords.md");
    // A file that cannot be read counts as empty text, so a missing reference fails like an
    // outdated one.
    if (ReadFileBytes(FromUtf8(path)).value_or("") == reference)
        return;
    // Binary mode keeps the line ends as generated, as the comparison is of bytes.
    std::ofstream("keywords.md", std::ios::binary) << reference;
    ADD_FAILURE() << path << " is out of date. Write it again with build/release/bin/velto-keywords docs/keywords.md; "
                  << "the reference that the tables give is also in keywords.md in the folder of the test.";
}

TEST(KeywordReference, ListsEachDialectsOwnWordsUnderIt)
{
    const std::string reference = KeywordReference();
    const auto section = [&](const std::string& title) {
        const size_t start = reference.find("\n## " + title + "\n");
        EXPECT_NE(start, std::string::npos) << title;
        // Searching from start + 1 passes over the section's own heading. For the last section
        // find gives npos, and substr then runs to the end.
        return reference.substr(start, reference.find("\n## ", start + 1) - start);
    };
    EXPECT_NE(section("VeltoScript").find("| `And`, `Et` | logical operator |"), std::string::npos);
    EXPECT_NE(section("Routing scripts").find("`.SkipAndKeepData`"), std::string::npos);
    EXPECT_EQ(section("Interview scripts").find("`.SkipAndKeepData`"), std::string::npos);
    // Words common to the dialects stand under VeltoScript and are not repeated here.
    EXPECT_EQ(section("Interview scripts").find("`And`"), std::string::npos);
    // A property that takes its type from the question stands among the question's members, not as a function.
    const std::string interview = section("Interview scripts");
    const size_t value = interview.find("| `.Value` | property |  | depends on the question |");
    ASSERT_NE(value, std::string::npos);
    EXPECT_LT(interview.find("### Members of Question\n"), value);
    EXPECT_EQ(interview.find("| `Value` |"), std::string::npos);
    EXPECT_NE(section("Web-service scripts").find("| `CurrentHttpResponse` | the answer of the web service |"),
              std::string::npos);
    EXPECT_EQ(reference.find("this reference lacks"), std::string::npos);
}

}  // namespace
}  // namespace velto
