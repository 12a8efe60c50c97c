// Makes the saves of a process fail on demand, as a full disk, a failing disk or a process out of descriptors would,
// without any change to the process: it is loaded with LD_PRELOAD. VELTO_DISK_FAULTS names a control file, which
// holds one or more lines, each one of the steps below, alone or followed by a number N:
//
//   open      an interview file cannot be opened for writing, nor a ".velto-*.tmp" file made: no descriptor is left
//   write     a write to the save journal or to a ".velto-*.tmp" file finds the disk full
//   sync      a flush of the save journal, of an interview file or of a ".velto-*.tmp" file fails
//   wrote     a flush of the save journal fails, though it did put on disk what it covered, as a disk that fails
//             partway may leave it; it fails so even where "sync" would let it through or fail it alone
//   allocate  the space for an interview file's new content cannot be had: the disk is full
//   tear      a write of an interview file stops halfway, as a failing disk would leave it
//   rename    a ".velto-*.tmp" file cannot be put in place
//   database  a write to the results database in the data folder or to its journal finds the disk full, or a flush of
//             either fails
//   mark      the mark of an interview stored in the results database cannot be made: no descriptor is left
//
// Alone, the step fails every time; with N, only the N-th time that the step is taken after the control file got that
// text, each line counting for itself. A line "wait STEP N MS" holds the N-th taking of the step for MS milliseconds
// before it is taken (a flush before it starts), failing or not by the other lines, so that a test can order the saves
// of two threads. Any other content, or no file, lets everything through. The file is read at each step.
//
// VELTO_DISK_FAULTS_FLUSHED may name a folder in which each save journal is kept as a power loss would leave it, under
// the journal's name after "flushed-": what the flushes that succeeded covered. The bytes of a write that a failed
// flush covered stay as they were on disk until they are written again, as a system that drops what it could not
// write leaves them; a later flush does not write them.

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace {

enum class Step { None, Open, Write, Sync, Wrote, Allocate, Tear, Rename, Database, Mark };

/// The files whose steps can fail, by the descriptors that are open on them.
enum class Kind : uint8_t { Other, Temporary, Journal, Interview, Database, Mark };

template <class Function>
Function* Next(const char* name)
{
    return reinterpret_cast<Function*>(::dlsym(RTLD_NEXT, name));
}

using OpenFunction = int(const char*, int, ...);
using WriteFunction = ssize_t(int, const void*, size_t);
using WriteAtFunction = ssize_t(int, const void*, size_t, off_t);
using SyncFunction = int(int);
using AllocateFunction = int(int, int, off_t, off_t);
using RenameFunction = int(const char*, const char*);
using CloseFunction = int(int);

constexpr int kDescriptors = 1 << 16;
std::atomic<Kind> g_kinds[kDescriptors];

Kind KindOf(const char* path)
{
    const std::string_view text = path ? path : "";
    const size_t slash = text.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? text : text.substr(slash + 1);
    if (name.starts_with(".velto-") && name.ends_with(".tmp"))
        return Kind::Temporary;
    if (name.starts_with("save-journal-"))
        return Kind::Journal;
    if (name.starts_with("Intvw") && name.find('.') == std::string_view::npos)
        return Kind::Interview;
    if (name.starts_with("Intvw") && name.ends_with(".stored"))
        return Kind::Mark;
    if (name == "results.db" || name == "results.db-journal")
        return Kind::Database;
    return Kind::Other;
}

Kind KindOf(int descriptor)
{
    return descriptor >= 0 && descriptor < kDescriptors ? g_kinds[descriptor].load() : Kind::Other;
}

/// Whether this taking of the step fails, by the control file.
bool Fails(Step step)
{
    static std::mutex lock;
    static std::string last;
    static std::vector<int> taken;
    const char* control = std::getenv("VELTO_DISK_FAULTS");
    if (!control)
        return false;
    static OpenFunction* const open = Next<OpenFunction>("open");
    const int descriptor = open(control, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    char text[256] = {};
    const ssize_t size = ::read(descriptor, text, sizeof text - 1);
    Next<CloseFunction>("close")(descriptor);
    const std::string_view content(text, size > 0 ? static_cast<size_t>(size) : 0);

    bool fails = false;
    int wait = 0;
    {
        const std::lock_guard guard(lock);
        if (content != last) {
            last = content;
            taken.clear();
        }
        size_t index = 0;
        for (size_t begin = 0; begin < last.size(); ++index) {
            const size_t stop = std::min(last.find('\n', begin), last.size());
            std::string line = last.substr(begin, stop - begin);
            begin = stop + 1;
            const bool waits = line.starts_with("wait ");
            if (waits)
                line.erase(0, 5);
            for (const auto& [name, value] :
                 {std::pair{"open", Step::Open}, std::pair{"write", Step::Write}, std::pair{"sync", Step::Sync},
                  std::pair{"wrote", Step::Wrote}, std::pair{"allocate", Step::Allocate}, std::pair{"tear", Step::Tear},
                  std::pair{"rename", Step::Rename}, std::pair{"database", Step::Database},
                  std::pair{"mark", Step::Mark}}) {
                if (value != step || !line.starts_with(name))
                    continue;
                taken.resize(std::max(taken.size(), index + 1));
                char* rest = nullptr;
                const long nth = std::strtol(line.c_str() + std::strlen(name), &rest, 10);
                const bool now = ++taken[index] == nth || nth <= 0;
                if (waits)
                    wait = now ? std::atoi(rest) : wait;
                else
                    fails = now || fails;
            }
        }
    }
    if (wait > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    return fails;
}

/// Byte ranges of a file, [first, second).
using Ranges = std::vector<std::pair<uint64_t, uint64_t>>;

void Remove(Ranges& ranges, uint64_t begin, uint64_t end)
{
    Ranges kept;
    for (const auto& [from, to] : ranges) {
        if (from < begin)
            kept.emplace_back(from, std::min(to, begin));
        if (to > end)
            kept.emplace_back(std::max(from, end), to);
    }
    ranges = std::move(kept);
}

/// What a power loss would leave of the save journals: for each, the writes since its last flush, and those that a
/// failed flush dropped.
struct Journal {
    Ranges written;
    Ranges dropped;
};

const char* FlushedFolder()
{
    static const char* const folder = std::getenv("VELTO_DISK_FAULTS_FLUSHED");
    return folder;
}

std::mutex g_journalLock;
std::map<std::string, Journal> g_journals;
std::string g_journalPaths[kDescriptors];

std::string ReadAt(int descriptor)
{
    std::string content;
    char buffer[1 << 16];
    for (ssize_t size; (size = ::pread(descriptor, buffer, sizeof buffer, static_cast<off_t>(content.size()))) > 0;)
        content.append(buffer, static_cast<size_t>(size));
    return content;
}

void NoteJournalWrite(int descriptor, uint64_t offset, size_t size)
{
    if (!FlushedFolder() || descriptor < 0 || descriptor >= kDescriptors)
        return;
    const std::lock_guard guard(g_journalLock);
    Journal& journal = g_journals[g_journalPaths[descriptor]];
    journal.written.emplace_back(offset, offset + size);
    Remove(journal.dropped, offset, offset + size);
}

/// What a flush of a journal covers: the writes since the last one, and the content as the flush starts.
struct Flush {
    Ranges covered;
    std::string content;
};

Flush BeginJournalFlush(int descriptor)
{
    if (!FlushedFolder() || descriptor < 0 || descriptor >= kDescriptors)
        return {};
    const std::lock_guard guard(g_journalLock);
    return {std::exchange(g_journals[g_journalPaths[descriptor]].written, {}), ReadAt(descriptor)};
}

/// After a flush of a journal: one that failed drops what it covered, one that succeeded puts the journal on disk but
/// for what was dropped before.
void EndJournalFlush(int descriptor, Flush flush, bool flushed)
{
    if (!FlushedFolder() || descriptor < 0 || descriptor >= kDescriptors)
        return;
    const std::lock_guard guard(g_journalLock);
    const std::string& path = g_journalPaths[descriptor];
    Journal& journal = g_journals[path];
    if (!flushed) {
        journal.dropped.insert(journal.dropped.end(), flush.covered.begin(), flush.covered.end());
        return;
    }
    const std::string image = std::string(FlushedFolder()) + "/flushed-" +
                              path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    static OpenFunction* const open = Next<OpenFunction>("open");
    std::string old;
    if (const int file = open(image.c_str(), O_RDONLY | O_CLOEXEC); file >= 0) {
        old = ReadAt(file);
        Next<CloseFunction>("close")(file);
    }
    std::string& content = flush.content;
    for (const auto& [from, to] : journal.dropped) {
        for (uint64_t at = from; at < to && at < content.size(); ++at)
            content[at] = at < old.size() ? old[at] : '\0';
    }
    const int file = open(image.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file >= 0) {
        static WriteFunction* const write = Next<WriteFunction>("write");
        write(file, content.data(), content.size());
        Next<CloseFunction>("close")(file);
    }
}

int OpenWithFaults(OpenFunction* open, const char* path, int flags, mode_t mode)
{
    const Kind kind = KindOf(path);
    const bool writing = (flags & (O_WRONLY | O_RDWR)) != 0;
    if (((kind == Kind::Temporary && (flags & O_CREAT)) || (kind == Kind::Interview && writing)) && Fails(Step::Open)) {
        errno = EMFILE;
        return -1;
    }
    if (kind == Kind::Mark && (flags & O_CREAT) && Fails(Step::Mark)) {
        errno = EMFILE;
        return -1;
    }
    const int descriptor = open(path, flags, mode);
    if (descriptor >= 0 && descriptor < kDescriptors) {
        g_kinds[descriptor] = kind;
        if (kind == Kind::Journal && FlushedFolder()) {
            const std::lock_guard guard(g_journalLock);
            g_journalPaths[descriptor] = path;
        }
    }
    return descriptor;
}

mode_t ModeOf(int flags, va_list arguments)
{
    return (flags & (O_CREAT | O_TMPFILE)) ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

/// The disk is full for the journal's and the temporary files' writes.
bool WriteFails(int descriptor)
{
    const Kind kind = KindOf(descriptor);
    return ((kind == Kind::Journal || kind == Kind::Temporary) && Fails(Step::Write)) ||
           (kind == Kind::Database && Fails(Step::Database));
}

ssize_t WriteAt(WriteAtFunction* next, int descriptor, const void* bytes, size_t size, off_t offset)
{
    if (WriteFails(descriptor)) {
        errno = ENOSPC;
        return -1;
    }
    if (KindOf(descriptor) == Kind::Interview && size > 1 && Fails(Step::Tear)) {
        next(descriptor, bytes, size / 2, offset);
        errno = EIO;
        return -1;
    }
    const ssize_t written = next(descriptor, bytes, size, offset);
    if (written > 0 && KindOf(descriptor) == Kind::Journal)
        NoteJournalWrite(descriptor, static_cast<uint64_t>(offset), static_cast<size_t>(written));
    return written;
}

int SyncWithFaults(SyncFunction* next, int descriptor)
{
    const Kind kind = KindOf(descriptor);
    const bool fails = kind == Kind::Database                      ? Fails(Step::Database)
                       : kind != Kind::Other && kind != Kind::Mark ? Fails(Step::Sync)
                                                                   : false;
    const bool wrote = kind == Kind::Journal && Fails(Step::Wrote);
    Flush flush = kind == Kind::Journal ? BeginJournalFlush(descriptor) : Flush{};
    const int result = fails && !wrote ? -1 : next(descriptor);
    if (kind == Kind::Journal)
        EndJournalFlush(descriptor, std::move(flush), result == 0);
    if (result != 0 || wrote) {
        errno = EIO;
        return -1;
    }
    return result;
}

int AllocateWithFaults(AllocateFunction* next, int descriptor, int mode, off_t offset, off_t length)
{
    if (KindOf(descriptor) == Kind::Interview && Fails(Step::Allocate)) {
        errno = ENOSPC;
        return -1;
    }
    return next(descriptor, mode, offset, length);
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...)
{
    static OpenFunction* const next = Next<OpenFunction>("open");
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    return OpenWithFaults(next, path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    static OpenFunction* const next = Next<OpenFunction>("open64");
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    return OpenWithFaults(next, path, flags, mode);
}

ssize_t write(int descriptor, const void* bytes, size_t size)
{
    static WriteFunction* const next = Next<WriteFunction>("write");
    if (WriteFails(descriptor)) {
        errno = ENOSPC;
        return -1;
    }
    return next(descriptor, bytes, size);
}

ssize_t pwrite(int descriptor, const void* bytes, size_t size, off_t offset)
{
    static WriteAtFunction* const next = Next<WriteAtFunction>("pwrite");
    return WriteAt(next, descriptor, bytes, size, offset);
}

ssize_t pwrite64(int descriptor, const void* bytes, size_t size, off_t offset)
{
    static WriteAtFunction* const next = Next<WriteAtFunction>("pwrite64");
    return WriteAt(next, descriptor, bytes, size, offset);
}

int fsync(int descriptor)
{
    static SyncFunction* const next = Next<SyncFunction>("fsync");
    return SyncWithFaults(next, descriptor);
}

int fdatasync(int descriptor)
{
    static SyncFunction* const next = Next<SyncFunction>("fdatasync");
    return SyncWithFaults(next, descriptor);
}

int fallocate(int descriptor, int mode, off_t offset, off_t length)
{
    static AllocateFunction* const next = Next<AllocateFunction>("fallocate");
    return AllocateWithFaults(next, descriptor, mode, offset, length);
}

int fallocate64(int descriptor, int mode, off_t offset, off_t length)
{
    static AllocateFunction* const next = Next<AllocateFunction>("fallocate64");
    return AllocateWithFaults(next, descriptor, mode, offset, length);
}

int close(int descriptor)
{
    static CloseFunction* const next = Next<CloseFunction>("close");
    if (descriptor >= 0 && descriptor < kDescriptors)
        g_kinds[descriptor] = Kind::Other;
    return next(descriptor);
}

int rename(const char* from, const char* to)
{
    static RenameFunction* const next = Next<RenameFunction>("rename");
    if (KindOf(from) == Kind::Temporary && Fails(Step::Rename)) {
        errno = EIO;
        return -1;
    }
    return next(from, to);
}

}  // extern "C"
