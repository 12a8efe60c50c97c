/*
 * Checks how a parameter line is split into arguments and how programs are started, using small
 * scripts written into a temporary folder. StartProgram returns without waiting for the program to
 * end, so a test that needs its output waits for a file to appear.
 */
#include "platform/process.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>
#include <utility>

#include "platform/collections.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "support/printers.h"
#include "support/temporary_folder.h"

namespace velto {
namespace {

CString WriteExecutable(const TemporaryFolder& folder, std::string_view content)
{
    const CString path = folder.Write(u"program", content);
    chmod(NativePath(path).c_str(), S_IRWXU);
    return path;
}

TEST(Process, SplitsParametersByTheWindowsRules)
{
    // Before a quote, each two backslashes make one, and an odd one left over makes the quote a
    // plain character: three give a backslash and a quote, while four give two backslashes and the
    // quote opens or closes quoting. Elsewhere backslashes stand for themselves. A doubled quote
    // inside quotes gives one quote and the quoting goes on.
    const std::pair<CString, CStringArray> cases[] = {
        {u" \t", {}},
        {uR"( "a b c"  d "" e)", {u"a b c", u"d", u"", u"e"}},
        {uR"("ab\"c" "\\" d\)", {u"ab\"c", u"\\", u"d\\"}},
        {uR"(a\\\b d"e f"g h)", {uR"(a\\\b)", u"de fg", u"h"}},
        {uR"(a\\\"b c)", {uR"(a\"b)", u"c"}},
        {uR"(a\\\\"b c" d)", {uR"(a\\b c)", u"d"}},
        {uR"(a"b"" c d)", {u"ab\" c d"}},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(SplitProgramArguments(text), expected) << text;
}

TEST(Process, PassesArgumentsUntouchedAndLeavesNoChild)
{
    const TemporaryFolder folder;
    // The rename makes out appear only once it is complete, so the test cannot read half of it.
    const CString program = WriteExecutable(folder, "#!/bin/sh\nprintf '[%s]' \"$@\" > part && mv part out\n");
    ASSERT_TRUE(StartProgram(program, {u"a b", u"$(id); *", u"", u"é"}, folder.Path()));
    // -1 means that this process has no child to wait for, even if the script is still running.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);

    for (int attempt = 0; attempt < 3000 && !FileExists(folder.PathOf(u"out")); ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(folder.Read(u"out"), "[a b][$(id); *][][é]");
}

TEST(Process, StartsOnlyPrograms)
{
    const TemporaryFolder folder;
    EXPECT_TRUE(StartProgram(u"true", {}, {}));
    EXPECT_FALSE(StartProgram(u"", {}, {}));
    EXPECT_FALSE(StartProgram(folder.PathOf(u"missing"), {}, {}));
    // The system does not execute a text without a #! line, but a shell or execvp would run it as
    // a script.
    EXPECT_FALSE(StartProgram(WriteExecutable(folder, "echo a text that only a shell would run\n"), {}, {}));
}

}  // namespace
}  // namespace velto
