#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "platform/encoding.h"
#include "platform/file_system.h"
#include "platform/path.h"

namespace velto {

namespace {

constexpr std::u16string_view kBlanks = u" \t";

/// Takes the argument at the front of `rest`.
CString TakeArgument(std::u16string_view& rest)
{
    CString argument;
    bool inQuotes = false;
    while (!rest.empty() && (inQuotes || kBlanks.find(rest.front()) == kBlanks.npos)) {
        const size_t backslashes = std::min(rest.find_first_not_of(u'\\'), rest.size());
        if (backslashes > 0) {
            rest.remove_prefix(backslashes);
            const bool beforeQuote = rest.starts_with(u'"');
            argument.Units().append(beforeQuote ? backslashes / 2 : backslashes, u'\\');
            if (!beforeQuote || backslashes % 2 == 0)
                continue;
            argument += u'"';
        } else if (inQuotes && rest.starts_with(u"\"\"")) {
            argument += u'"';
            rest.remove_prefix(1);
        } else if (rest.front() == u'"') {
            inQuotes = !inQuotes;
        } else {
            argument += rest.front();
        }
        rest.remove_prefix(1);
    }
    return argument;
}

/// How a program starts: in its folder, with default signal handling and only the standard streams.
class CSpawnSettings {
public:
    explicit CSpawnSettings(const CString& directory)
    {
        sigset_t signals;
        posix_spawnattr_init(&m_attributes);
        sigemptyset(&signals);
        posix_spawnattr_setsigmask(&m_attributes, &signals);
        sigfillset(&signals);
        posix_spawnattr_setsigdefault(&m_attributes, &signals);
        posix_spawnattr_setflags(&m_attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

        posix_spawn_file_actions_init(&m_actions);
        m_isValid = posix_spawn_file_actions_addclosefrom_np(&m_actions, STDERR_FILENO + 1) == 0 &&
                    (directory.IsEmpty() ||
                     posix_spawn_file_actions_addchdir_np(&m_actions, NativePath(directory).c_str()) == 0);
    }
    CSpawnSettings(const CSpawnSettings&) = delete;
    CSpawnSettings& operator=(const CSpawnSettings&) = delete;

    ~CSpawnSettings()
    {
        posix_spawn_file_actions_destroy(&m_actions);
        posix_spawnattr_destroy(&m_attributes);
    }

    /// Unlike execvp, this never hands a file that is no program to the shell.
    bool Spawn(char* const* words) const
    {
        return m_isValid && posix_spawnp(nullptr, words[0], &m_actions, &m_attributes, words, environ) == 0;
    }

private:
    posix_spawnattr_t m_attributes;
    posix_spawn_file_actions_t m_actions;
    bool m_isValid = false;
};

/// Starts the program from a go-between that ends at once, so that the host is left with no child to wait for.
/// The outcome comes through a pipe, since a host may collect or ignore the exit status of any child.
bool SpawnDetached(const CSpawnSettings& settings, char* const* words)
{
    int outcome[2];
    if (pipe2(outcome, O_CLOEXEC) != 0)
        return false;
    bool started = false;
    const pid_t goBetween = fork();
    if (goBetween == 0) {
        started = settings.Spawn(words);
        _exit(write(outcome[1], &started, sizeof started) < 0);
    }
    close(outcome[1]);
    if (goBetween > 0) {
        TEMP_FAILURE_RETRY(read(outcome[0], &started, sizeof started));
        TEMP_FAILURE_RETRY(waitpid(goBetween, nullptr, 0));
    }
    close(outcome[0]);
    return started;
}

}  // namespace

std::vector<CString> SplitProgramArguments(std::u16string_view parameters)
{
    std::vector<CString> arguments;
    for (size_t start = 0; (start = parameters.find_first_not_of(kBlanks)) != parameters.npos;) {
        parameters.remove_prefix(start);
        arguments.push_back(TakeArgument(parameters));
    }
    return arguments;
}

bool StartProgram(const CString& program, const std::vector<CString>& arguments, const CString& directory)
{
    // A relative path is meant from here, not from the program's own working folder.
    std::vector<std::string> words = {
        NativePath(std::ranges::any_of(program, IsPathSeparator) ? AbsolutePath(program) : program)};
    for (const CString& argument : arguments) {
        if (argument.Contains(u'\0'))
            return false;
        words.push_back(ToUtf8(argument));
    }
    std::vector<char*> pointers;
    for (std::string& word : words)
        pointers.push_back(word.data());
    pointers.push_back(nullptr);
    return SpawnDetached(CSpawnSettings(directory), pointers.data());
}

}  // namespace velto
