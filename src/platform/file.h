#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/exception.h"
#include "platform/string.h"

namespace velto {

/// An open file, without buffering. Everything but Open reports failure by throwing CFileException.
/// Whole files and folders are handled in platform/file_system.h.
class CFile {
public:
    enum class Mode {
        Read,       ///< The file must exist.
        ReadWrite,  ///< The file must exist.
        Create,     ///< Created or emptied; may be read back.
        CreateNew,  ///< As Create, but the file must not exist.
        Append,     ///< Created when missing; every write goes to the end.
    };
    enum class Origin { Begin, Current, End };

    CFile() = default;
    CFile(const CString& path, Mode mode);
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    virtual ~CFile();

    /// On failure the object is closed and `error`, when given, says why.
    bool Open(const CString& path, Mode mode, CFileException* error = nullptr);
    const CString& GetFilePath() const { return m_path; }

    /// Gives the number of bytes read, which is below `size` only at the end of the file.
    virtual size_t Read(void* buffer, size_t size);
    virtual void Write(const void* bytes, size_t size);
    void Write(std::string_view bytes) { Write(bytes.data(), bytes.size()); }
    std::string ReadToEnd();

    /// Gives the new position.
    virtual uint64_t Seek(int64_t offset, Origin origin);
    void SeekToBegin() { Seek(0, Origin::Begin); }
    uint64_t SeekToEnd() { return Seek(0, Origin::End); }
    virtual uint64_t GetPosition() const;
    virtual uint64_t GetLength() const;
    /// Cuts the file, or extends it with zeros.
    virtual void SetLength(uint64_t length);

    /// Returns once what was written is on the disk.
    virtual void Flush();
    /// Does nothing on a closed file. The destructor closes too, but cannot report a failure.
    virtual void Close();

protected:
    int GetDescriptor() const { return m_descriptor; }

private:
    [[noreturn]] void ThrowLastError() const;

    int m_descriptor = -1;
    CString m_path;
};

/// A file held in memory. It is always open, and keeps its bytes when closed.
class CMemFile : public CFile {
public:
    CMemFile() = default;
    /// The position is at the start of `bytes`.
    explicit CMemFile(std::string bytes) : m_bytes(std::move(bytes)) {}

    const std::string& GetBytes() const { return m_bytes; }
    /// Hands the bytes over and leaves the file empty.
    std::string Detach();

    using CFile::Write;
    size_t Read(void* buffer, size_t size) override;
    void Write(const void* bytes, size_t size) override;
    uint64_t Seek(int64_t offset, Origin origin) override;
    uint64_t GetPosition() const override { return m_position; }
    uint64_t GetLength() const override { return m_bytes.size(); }
    void SetLength(uint64_t length) override;
    void Flush() override {}

private:
    std::string m_bytes;
    size_t m_position = 0;
};

/// The next content of a file. It is written beside its target and takes the target's place in Commit, so a reader, or
/// a restart after a crash, finds all of the old content or all of the new. Without Commit the target stays as it was.
class CReplacementFile : public CFile {
public:
    /// Throws CFileException when nothing can be written in the target's folder.
    explicit CReplacementFile(const CString& targetPath);
    ~CReplacementFile() override;

    /// Flushes and closes the file, and renames it. The target keeps its permissions.
    void Commit();

    /// Removes what replacements in the folder left when their process ended before Commit. Only for a folder in
    /// which no other process is replacing a file. Gives the number of files removed.
    static int RemoveLeftovers(const CString& folder);

private:
    CString m_targetPath;
    bool m_committed = false;
};

}  // namespace velto
