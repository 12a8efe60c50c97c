// Makes the saves of a process fail on demand, as a full disk or a process out of descriptors would, without any
// change to the process: it is loaded with LD_PRELOAD. VELTO_DISK_FAULTS names a control file. While that file holds
// one of the words below, every replacement of a file (the ".velto-*.tmp" file that is written and renamed into
// place) fails at that step:
//
//   open     the temporary file cannot be made: no descriptor is left
//   write    the disk is full
//   sync     the data does not reach the disk
//   rename   the file cannot be put in place
//
// Any other content, or no file, lets every save through. The file is read at the start of each save.

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

namespace {

enum class Fault { None, Open, Write, Sync, Rename };

template <class Function>
Function* Next(const char* name)
{
    return reinterpret_cast<Function*>(::dlsym(RTLD_NEXT, name));
}

using OpenFunction = int(const char*, int, ...);
using WriteFunction = ssize_t(int, const void*, size_t);
using SyncFunction = int(int);
using RenameFunction = int(const char*, const char*);
using CloseFunction = int(int);

/// A save runs on one thread, from the opening of its temporary file to its rename.
thread_local Fault t_fault = Fault::None;
thread_local int t_descriptor = -1;

bool IsTemporary(const char* path)
{
    const std::string_view text = path ? path : "";
    const size_t slash = text.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? text : text.substr(slash + 1);
    return name.starts_with(".velto-") && name.ends_with(".tmp");
}

Fault ReadControl()
{
    const char* control = std::getenv("VELTO_DISK_FAULTS");
    if (!control)
        return Fault::None;
    static OpenFunction* const open = Next<OpenFunction>("open");
    const int descriptor = open(control, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return Fault::None;
    char word[16] = {};
    const ssize_t size = ::read(descriptor, word, sizeof word - 1);
    ::close(descriptor);
    const std::string_view text(word, size > 0 ? static_cast<size_t>(size) : 0);
    for (const auto& [name, fault] : {std::pair{"open", Fault::Open}, std::pair{"write", Fault::Write},
                                      std::pair{"sync", Fault::Sync}, std::pair{"rename", Fault::Rename}}) {
        if (text.starts_with(name))
            return fault;
    }
    return Fault::None;
}

int OpenWithFaults(OpenFunction* open, const char* path, int flags, mode_t mode)
{
    if ((flags & O_CREAT) && IsTemporary(path)) {
        t_fault = ReadControl();
        if (t_fault == Fault::Open) {
            t_fault = Fault::None;
            errno = EMFILE;
            return -1;
        }
        t_descriptor = open(path, flags, mode);
        return t_descriptor;
    }
    return open(path, flags, mode);
}

mode_t ModeOf(int flags, va_list arguments)
{
    return (flags & (O_CREAT | O_TMPFILE)) ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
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
    if (t_fault == Fault::Write && descriptor == t_descriptor) {
        errno = ENOSPC;
        return -1;
    }
    return next(descriptor, bytes, size);
}

int fsync(int descriptor)
{
    static SyncFunction* const next = Next<SyncFunction>("fsync");
    if (t_fault == Fault::Sync && descriptor == t_descriptor) {
        errno = EIO;
        return -1;
    }
    return next(descriptor);
}

int close(int descriptor)
{
    static CloseFunction* const next = Next<CloseFunction>("close");
    if (descriptor == t_descriptor)
        t_descriptor = -1;
    return next(descriptor);
}

int rename(const char* from, const char* to)
{
    static RenameFunction* const next = Next<RenameFunction>("rename");
    if (IsTemporary(from) && std::exchange(t_fault, Fault::None) == Fault::Rename) {
        errno = EIO;
        return -1;
    }
    return next(from, to);
}

}  // extern "C"
