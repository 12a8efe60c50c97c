// Makes the saves of a process fail on demand, as a full disk, a failing disk or a process out of descriptors would,
// without any change to the process: it is loaded with LD_PRELOAD. VELTO_DISK_FAULTS names a control file, which
// holds one of the steps below, alone or followed by a number N:
//
//   open      an interview file cannot be opened for writing, nor a ".velto-*.tmp" file made: no descriptor is left
//   write     a write to the save journal or to a ".velto-*.tmp" file finds the disk full
//   sync      a flush of the save journal, of an interview file or of a ".velto-*.tmp" file fails
//   allocate  the space for an interview file's new content cannot be had: the disk is full
//   tear      a write of an interview file stops halfway, as a failing disk would leave it
//   rename    a ".velto-*.tmp" file cannot be put in place
//
// Alone, the step fails every time; with N, only the N-th time that the step is taken after the control file got that
// text. Any other content, or no file, lets everything through. The file is read at each step.

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

namespace {

enum class Step { None, Open, Write, Sync, Allocate, Tear, Rename };

/// The files whose steps can fail, by the descriptors that are open on them.
enum class Kind : uint8_t { Other, Temporary, Journal, Interview };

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
    static int taken = 0;
    const char* control = std::getenv("VELTO_DISK_FAULTS");
    if (!control)
        return false;
    static OpenFunction* const open = Next<OpenFunction>("open");
    const int descriptor = open(control, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    char word[32] = {};
    const ssize_t size = ::read(descriptor, word, sizeof word - 1);
    Next<CloseFunction>("close")(descriptor);
    const std::string text(word, size > 0 ? static_cast<size_t>(size) : 0);

    Step named = Step::None;
    size_t length = 0;
    for (const auto& [name, value] :
         {std::pair{"open", Step::Open}, std::pair{"write", Step::Write}, std::pair{"sync", Step::Sync},
          std::pair{"allocate", Step::Allocate}, std::pair{"tear", Step::Tear}, std::pair{"rename", Step::Rename}}) {
        if (text.starts_with(name)) {
            named = value;
            length = std::strlen(name);
        }
    }
    const std::lock_guard guard(lock);
    if (text != last) {
        last = text;
        taken = 0;
    }
    if (named != step)
        return false;
    const int nth = std::atoi(text.c_str() + length);
    return ++taken == nth || nth <= 0;
}

int OpenWithFaults(OpenFunction* open, const char* path, int flags, mode_t mode)
{
    const Kind kind = KindOf(path);
    const bool writing = (flags & (O_WRONLY | O_RDWR)) != 0;
    if (((kind == Kind::Temporary && (flags & O_CREAT)) || (kind == Kind::Interview && writing)) && Fails(Step::Open)) {
        errno = EMFILE;
        return -1;
    }
    const int descriptor = open(path, flags, mode);
    if (descriptor >= 0 && descriptor < kDescriptors)
        g_kinds[descriptor] = kind;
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
    return (kind == Kind::Journal || kind == Kind::Temporary) && Fails(Step::Write);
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
    return next(descriptor, bytes, size, offset);
}

int SyncWithFaults(SyncFunction* next, int descriptor)
{
    if (KindOf(descriptor) != Kind::Other && Fails(Step::Sync)) {
        errno = EIO;
        return -1;
    }
    return next(descriptor);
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
