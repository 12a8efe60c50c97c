/*
 * Saves test pages as numbered files for a later check, and does nothing unless the environment
 * names a folder.
 */
#include "support/kept_pages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <string>

#include "platform/encoding.h"

namespace velto {

void KeepPage(const CString& html)
{
    // Read once, at the first call; later changes to the variable have no effect.
    static const char* const folder = std::getenv("VELTO_PAGE_FOLDER");
    if (!folder || !*folder)
        return;
    static std::mutex lock;
    static std::map<std::string, int> counts;
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "outside";
    for (char& letter : name) {
        // Names of parameterised tests contain slashes, which would otherwise be taken for
        // folders.
        if (letter == '/')
            letter = '_';
    }
    const std::lock_guard guard(lock);
    // The count is kept under the name without its number.
    name += "." + std::to_string(++counts[name]) + ".html";
    std::ofstream(std::string(folder) + "/" + name, std::ios::binary) << ToUtf8(html);
}

}  // namespace velto
