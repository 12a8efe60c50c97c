/*
 * Wraps system calls, std::filesystem and the classes of platform/file.h into operations on whole
 * files and folders that report failure by their result. System calls and std::filesystem yield an
 * errno value, 0 for success, which Succeeded turns into that result. Operations built on CFile
 * run inside Attempt, which does the same with a caught CFileException. The caller's error object
 * is left as it was on success.
 */
#include "platform/file_system.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/encoding.h"
#include "platform/file.h"
#include "platform/path.h"

namespace velto {
namespace {

namespace fs = std::filesystem;

/// Turns a value of errno, or 0, into the result of an operation.
bool Succeeded(int systemError, const CString& path, CFileException* error)
{
    if (systemError != 0 && error)
        *error = CFileException::FromSystemError(systemError, path);
    return systemError == 0;
}

int ErrorOf(int systemCallResult)
{
    return systemCallResult == 0 ? 0 : errno;
}

template <class Operation>
bool Attempt(CFileException* error, Operation operation)
{
    try {
        operation();
        return true;
    } catch (const CFileException& failure) {
        if (error)
            *error = failure;
        return false;
    }
}

int RenameWithoutReplacing(const char* from, const char* to)
{
    const int systemError = ErrorOf(renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE));
    if (systemError != EINVAL && systemError != ENOSYS)
        return systemError;
    // Network file systems lack that flag, but a link refuses an existing name just as atomically.
    return link(from, to) == 0 ? ErrorOf(unlink(from)) : errno;
}

bool MatchesPattern(const CString& name, std::u16string_view pattern)
{
    CString glob = ToLower(pattern);
    // An opening bracket would start a character set, so it becomes a set that holds just itself:
    // "a[1]*" turns into "a[[]1]*". FNM_NOESCAPE makes the backslash an ordinary character as
    // well. Names that begin with a dot match "*" too.
    glob.Replace(u"[", u"[[]");
    return fnmatch(ToUtf8(glob).c_str(), ToUtf8(ToLower(name)).c_str(), FNM_NOESCAPE) == 0;
}

}  // namespace

std::optional<CFileStatus> GetFileStatus(const CString& path)
{
    struct stat status = {};
    // Any failure gives nothing, not only a missing file: a link that leads nowhere, or a parent
    // folder that may not be searched, looks the same to the caller.
    if (stat(NativePath(path).c_str(), &status) != 0)
        return std::nullopt;
    return CFileStatus{static_cast<uint64_t>(status.st_size), status.st_mtime, S_ISDIR(status.st_mode)};
}

bool FileExists(const CString& path)
{
    const std::optional<CFileStatus> status = GetFileStatus(path);
    return status && !status->isFolder;
}

bool FolderExists(const CString& path)
{
    const std::optional<CFileStatus> status = GetFileStatus(path);
    return status && status->isFolder;
}

std::optional<std::string> ReadFileBytes(const CString& path, CFileException* error)
{
    std::optional<std::string> bytes;
    // The assignment comes last, so a failure to open or read leaves `bytes` without a value. An
    // empty file gives an empty string instead.
    Attempt(error, [&] { bytes = CFile(path, CFile::Mode::Read).ReadToEnd(); });
    return bytes;
}

bool WriteFileBytes(const CString& path, std::string_view bytes, CFileException* error)
{
    return Attempt(error, [&] {
        CFile file(path, CFile::Mode::Create);
        file.Write(bytes);
        // The destructor would close the file too, but silently, and an error reported only at
        // closing would pass for success.
        file.Close();
    });
}

bool ReplaceFileBytes(const CString& path, std::string_view bytes, CFileException* error)
{
    return Attempt(error, [&] {
        CReplacementFile file(path);
        file.Write(bytes);
        file.Commit();
    });
}

bool RenameFile(const CString& from, const CString& to, IfExists ifExists, CFileException* error)
{
    const std::string source = NativePath(from);
    const std::string target = NativePath(to);
    const int systemError = ifExists == IfExists::Replace ? ErrorOf(rename(source.c_str(), target.c_str()))
                                                          : RenameWithoutReplacing(source.c_str(), target.c_str());
    // A rename cannot cross file systems. The source is removed only after the copy succeeded; if
    // that removal fails, the result is false and both files exist.
    if (systemError == EXDEV)
        return CopyFile(from, to, ifExists, error) && RemoveFile(from, error);
    // EEXIST is about the target, so the message has to name the file that is in the way.
    return Succeeded(systemError, systemError == EEXIST ? to : from, error);
}

bool CopyFile(const CString& from, const CString& to, IfExists ifExists, CFileException* error)
{
    std::error_code failure;
    const auto options = ifExists == IfExists::Replace ? fs::copy_options::overwrite_existing : fs::copy_options::none;
    fs::copy_file(NativePath(from), NativePath(to), options, failure);
    // The error code does not say which of the two paths failed. If the source is still there the
    // target is named, as when it already exists under IfExists::Fail.
    return Succeeded(failure.value(), failure && FileExists(from) ? to : from, error);
}

bool RemoveFile(const CString& path, CFileException* error)
{
    return Succeeded(ErrorOf(unlink(NativePath(path).c_str())), path, error);
}

bool CreateFolder(const CString& path, CFileException* error)
{
    const int systemError = ErrorOf(mkdir(NativePath(path).c_str(), ACCESSPERMS));
    // The folder is looked for after mkdir, not before, so one that another process makes at the
    // same moment counts as success. A file of that name is still a failure.
    return (systemError != 0 && FolderExists(path)) || Succeeded(systemError, path, error);
}

bool CreateFolders(const CString& path, CFileException* error)
{
    std::error_code failure;
    // The return value is false for a folder that existed already, so only `failure` can decide.
    fs::create_directories(NativePath(path), failure);
    return Succeeded(failure.value(), path, error);
}

bool RemoveFolderTree(const CString& path, CFileException* error)
{
    std::error_code failure;
    fs::remove_all(NativePath(path), failure);
    return Succeeded(failure.value(), path, error);
}

std::vector<FolderEntry> ListFolder(const CString& path, std::u16string_view pattern)
{
    std::vector<FolderEntry> entries;
    std::error_code failure;
    for (fs::directory_iterator entry(NativePath(path), failure), end; entry != end; entry.increment(failure)) {
        CString name = FromUtf8(entry->path().filename().native());
        if (MatchesPattern(name, pattern))
            entries.push_back({std::move(name), entry->is_directory(failure), entry->is_symlink(failure)});
    }
    std::ranges::sort(entries, {}, &FolderEntry::name);
    return entries;
}

CString TemporaryFolderPath()
{
    std::error_code failure;
    const fs::path folder = fs::temp_directory_path(failure);
    return failure ? u"/tmp/" : WithTrailingSeparator(FromUtf8(folder.native()));
}

std::optional<CString> CreateTemporaryFolder(std::u16string_view namePrefix, CFileException* error)
{
    const CString pattern = TemporaryFolderPath() + namePrefix + u"XXXXXX";
    // mkdtemp overwrites the six X in this buffer, so it needs a string that can be modified, and
    // `path` holds the real name afterwards. An error names the pattern with its X instead.
    std::string path = NativePath(pattern);
    if (!Succeeded(mkdtemp(path.data()) ? 0 : errno, pattern, error))
        return std::nullopt;
    return FromUtf8(path);
}

CString AbsolutePath(const CString& path)
{
    std::error_code failure;
    return CanonicalPath(JoinPath(FromUtf8(fs::current_path(failure).native()), path));
}

}  // namespace velto
