/*
 * Reads and writes files through POSIX descriptors, in memory, or through a temporary file that
 * replaces its target. CFile owns one descriptor, -1 when closed, and turns a failed system call
 * into a CFileException by way of errno. CMemFile overrides the same operations on a string and a
 * position, so ReadToEnd, which is built on GetLength and Read, serves both. CReplacementFile
 * takes ordinary writes into a new file in the target's folder and must be ended with Commit;
 * otherwise its destructor deletes that file.
 */
#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "platform/encoding.h"
#include "platform/path.h"

namespace velto {
namespace {

constexpr mode_t kNewFilePermissions = 0666;

int OpenFlags(CFile::Mode mode)
{
    switch (mode) {
    case CFile::Mode::ReadWrite: return O_RDWR;
    case CFile::Mode::Create: return O_RDWR | O_CREAT | O_TRUNC;
    case CFile::Mode::CreateNew: return O_RDWR | O_CREAT | O_EXCL;
    case CFile::Mode::Append: return O_WRONLY | O_CREAT | O_APPEND;
    default: return O_RDONLY;
    }
}

/// Gives -1 and sets errno on failure. The system would open a folder for reading, and fail only at the first read.
int OpenDescriptor(const std::string& path, CFile::Mode mode)
{
    const int descriptor = TEMP_FAILURE_RETRY(open(path.c_str(), OpenFlags(mode) | O_CLOEXEC, kNewFilePermissions));
    struct stat status = {};
    if (descriptor >= 0 && fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode)) {
        close(descriptor);
        // Set after close, which may change errno itself; the callers read the reason from there.
        errno = EISDIR;
        return -1;
    }
    return descriptor;
}

/// A file that is to be created is missing only when its folder is, and a missing folder is a wrong path.
CFileException OpenError(int systemError, const CString& path, CFile::Mode mode)
{
    const bool creates = mode != CFile::Mode::Read && mode != CFile::Mode::ReadWrite;
    if (creates && systemError == ENOENT)
        return CFileException(CFileException::Cause::BadPath, path, systemError);
    return CFileException::FromSystemError(systemError, path);
}

/// A link is to keep leading to the file, not to be replaced by it.
CString WithoutLinks(const CString& path)
{
    std::error_code error;
    const std::filesystem::path native = NativePath(path);
    if (!std::filesystem::is_symlink(native, error))
        return path;
    const std::filesystem::path target = std::filesystem::canonical(native, error);
    return error ? path : FromUtf8(target.native());
}

/// The name has nothing of the target's, so that nobody who looks for such files picks up half a one.
CString NextTemporaryPath(const CString& folder)
{
    static std::atomic<uint32_t> counter;
    return JoinPath(folder, Formatted(u".velto-%d-%u.tmp", getpid(), ++counter));
}

/// Whether the name is one that NextTemporaryPath gives.
bool IsTemporaryName(std::string_view name)
{
    constexpr std::string_view kPrefix = ".velto-";
    constexpr std::string_view kSuffix = ".tmp";
    if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix))
        return false;
    // No end of the prefix is also a beginning of the suffix, so the two cannot overlap and the
    // length does not go below zero. For ".velto-812-3.tmp" this is "812-3", which is cut at the
    // dash into two runs of digits.
    const std::string_view numbers = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    const size_t dash = numbers.find('-');
    const auto digits = [](std::string_view text) {
        return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    return dash != std::string_view::npos && digits(numbers.substr(0, dash)) && digits(numbers.substr(dash + 1));
}

/// Makes a rename last. Some file systems cannot do this, and the file is in place either way.
void FlushFolder(const CString& folder)
{
    const int descriptor = open(folder.IsEmpty() ? "." : NativePath(folder).c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor >= 0) {
        fsync(descriptor);
        close(descriptor);
    }
}

}  // namespace

CFile::CFile(const CString& path, Mode mode)
{
    CFileException error;
    if (!Open(path, mode, &error))
        throw error;
}

CFile::~CFile()
{
    if (m_descriptor >= 0)
        close(m_descriptor);
}

bool CFile::Open(const CString& path, Mode mode, CFileException* error)
{
    // The descriptor is forgotten whether or not close succeeds, and the result is dropped. Call
    // Close first to learn of a failure.
    if (m_descriptor >= 0)
        close(std::exchange(m_descriptor, -1));
    m_path = path;
    m_descriptor = OpenDescriptor(NativePath(path), mode);
    if (m_descriptor < 0 && error)
        *error = OpenError(errno, path, mode);
    return m_descriptor >= 0;
}

void CFile::ThrowLastError() const
{
    throw CFileException::FromSystemError(errno, m_path);
}

size_t CFile::Read(void* buffer, size_t size)
{
    size_t done = 0;
    while (done < size) {
        // A read may give fewer bytes than asked for, from a pipe for example, so only a count of
        // 0 means the end. TEMP_FAILURE_RETRY repeats a call that a signal interrupted.
        const ssize_t count = TEMP_FAILURE_RETRY(read(m_descriptor, static_cast<char*>(buffer) + done, size - done));
        if (count < 0)
            ThrowLastError();
        if (count == 0)
            break;
        done += static_cast<size_t>(count);
    }
    return done;
}

void CFile::Write(const void* bytes, size_t size)
{
    for (size_t done = 0; done < size;) {
        const char* rest = static_cast<const char*>(bytes) + done;
        const ssize_t count = TEMP_FAILURE_RETRY(write(m_descriptor, rest, size - done));
        if (count < 0)
            ThrowLastError();
        done += static_cast<size_t>(count);
    }
}

std::string CFile::ReadToEnd()
{
    // The length is only a first guess: a file can grow, and a pipe has none.
    std::string bytes(GetLength() + 1, '\0');
    // The extra byte reveals the end in one round: a file of 10 bytes gets a buffer of 11, Read
    // gives 10, and the loop is skipped. It also keeps the buffer from being empty, which doubling
    // could not enlarge. Reading starts at the current position.
    size_t size = Read(bytes.data(), bytes.size());
    while (size == bytes.size()) {
        bytes.resize(size * 2);
        size += Read(bytes.data() + size, bytes.size() - size);
    }
    bytes.resize(size);
    return bytes;
}

uint64_t CFile::Seek(int64_t offset, Origin origin)
{
    const int whence = origin == Origin::Begin ? SEEK_SET : origin == Origin::Current ? SEEK_CUR : SEEK_END;
    const off_t position = lseek(m_descriptor, offset, whence);
    if (position < 0)
        ThrowLastError();
    return static_cast<uint64_t>(position);
}

uint64_t CFile::GetPosition() const
{
    const off_t position = lseek(m_descriptor, 0, SEEK_CUR);
    if (position < 0)
        ThrowLastError();
    return static_cast<uint64_t>(position);
}

uint64_t CFile::GetLength() const
{
    struct stat status = {};
    if (fstat(m_descriptor, &status) != 0)
        ThrowLastError();
    return static_cast<uint64_t>(status.st_size);
}

void CFile::SetLength(uint64_t length)
{
    if (ftruncate(m_descriptor, static_cast<off_t>(length)) != 0)
        ThrowLastError();
}

void CFile::Flush()
{
    if (fsync(m_descriptor) != 0)
        ThrowLastError();
}

void CFile::Close()
{
    // The descriptor is given up before the result is known. After a failure the destructor
    // therefore does not close the same number again, which another file may have received by
    // then.
    if (m_descriptor >= 0 && close(std::exchange(m_descriptor, -1)) != 0)
        ThrowLastError();
}

std::string CMemFile::Detach()
{
    m_position = 0;
    return std::exchange(m_bytes, {});
}

size_t CMemFile::Read(void* buffer, size_t size)
{
    // Seek may leave the position past the end, where string::copy would throw.
    if (m_position >= m_bytes.size())
        return 0;
    const size_t count = m_bytes.copy(static_cast<char*>(buffer), size, m_position);
    m_position += count;
    return count;
}

void CMemFile::Write(const void* bytes, size_t size)
{
    if (size == 0)
        return;
    // The gap left by a seek past the end is filled with zeros, as in a file on disk.
    if (m_position > m_bytes.size())
        m_bytes.resize(m_position);
    // Overwrites what lies under the new bytes and appends the rest: 4 bytes written at position 4
    // of 6 replace 2 and make the length 8.
    m_bytes.replace(m_position, size, static_cast<const char*>(bytes), size);
    m_position += size;
}

uint64_t CMemFile::Seek(int64_t offset, Origin origin)
{
    const size_t start = origin == Origin::Begin ? 0 : origin == Origin::Current ? m_position : m_bytes.size();
    int64_t position = 0;
    // The sum must fit a signed 64-bit value and not be negative, so neither an overflow nor a
    // place before the start is accepted. The old position stays when this throws.
    if (__builtin_add_overflow(start, offset, &position) || position < 0)
        throw CFileException(CFileException::Cause::BadSeek);
    m_position = static_cast<size_t>(position);
    return m_position;
}

void CMemFile::SetLength(uint64_t length)
{
    m_bytes.resize(length);
    m_position = std::min(m_position, m_bytes.size());
}

CReplacementFile::CReplacementFile(const CString& targetPath) : m_targetPath(WithoutLinks(targetPath))
{
    const std::string target = NativePath(m_targetPath);
    struct stat status = {};
    const bool exists = stat(target.c_str(), &status) == 0;
    // A rename would get round the protection of a read-only file.
    if (exists && access(target.c_str(), W_OK) != 0)
        throw CFileException::FromSystemError(errno, m_targetPath);

    // A file left by an earlier process with the same number may hold the name. Each try takes the
    // next counter value, so the loop moves on. Open without an error argument leaves the reason
    // in errno.
    while (!Open(NextTemporaryPath(FolderOf(m_targetPath)), Mode::CreateNew)) {
        if (errno != EEXIST)
            throw OpenError(errno, m_targetPath, Mode::CreateNew);
    }
    // Set on the descriptor after creation, so the umask does not reduce it. Only the permission
    // bits are carried over, not set-user-ID and the like.
    if (exists)
        fchmod(GetDescriptor(), status.st_mode & ACCESSPERMS);
}

CReplacementFile::~CReplacementFile()
{
    // This also cleans up after a Commit that threw. The name goes first; the base destructor then
    // closes the descriptor if it is still open.
    if (!m_committed)
        unlink(NativePath(GetFilePath()).c_str());
}

int CReplacementFile::RemoveLeftovers(const CString& folder)
{
    std::error_code error;
    int removed = 0;
    for (const std::filesystem::directory_entry& entry :
         std::filesystem::directory_iterator(NativePath(folder), error)) {
        if (IsTemporaryName(entry.path().filename().native()) && entry.is_regular_file(error) &&
            std::filesystem::remove(entry.path(), error))
            ++removed;
    }
    return removed;
}

void CReplacementFile::Commit()
{
    // The content must be on the disk before the target's name points to it, or a crash after the
    // rename could leave the target empty or cut short. Closing before the rename means that a
    // failure there leaves the target alone too.
    Flush();
    Close();
    if (rename(NativePath(GetFilePath()).c_str(), NativePath(m_targetPath).c_str()) != 0)
        throw CFileException::FromSystemError(errno, m_targetPath);
    m_committed = true;
    FlushFolder(FolderOf(m_targetPath));
}

}  // namespace velto
