#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/string.h"

namespace velto {

/// What the directory of an archive says about one entry.
struct ZipEntry {
    CString name;       ///< With its folders and separators as stored. Not to be trusted as a path.
    uint64_t size = 0;  ///< The unpacked size that the archive declares. Not to be trusted either.
};

/// An open zip archive. Survives any bytes; used by one thread at a time.
class CZipReader {
public:
    /// Null when the file cannot be read or is no zip archive.
    static std::unique_ptr<CZipReader> OpenFile(const CString& path);

    /// Null when the bytes are no zip archive. They are not copied and must outlive the reader.
    static std::unique_ptr<CZipReader> OpenMemory(std::span<const uint8_t> image);

    ~CZipReader();

    /// The entries in archive order; a position in this list is the index that the other operations take.
    const std::vector<ZipEntry>& GetEntries() const { return m_entries; }

    /// The index of the first entry of that name, whatever its case and kind of separator; -1 when there is none.
    int FindEntry(const CString& name) const;

    /// The bytes of an entry; nothing when there is no such entry or it is damaged. Memory grows with the bytes really
    /// unpacked, and never beyond the declared size.
    std::optional<std::vector<uint8_t>> Unzip(int index);

    /// Creates or replaces the file, whose folder must exist. A damaged entry writes nothing.
    bool UnzipToFile(int index, const CString& path);

private:
    struct Archive;

    CZipReader();
    bool Open(std::span<const uint8_t> image);

    std::unique_ptr<Archive> m_archive;
    std::vector<ZipEntry> m_entries;
};

/// Builds a zip archive in memory. Entries are deflated; their names are stored in UTF-8, with "/" for "\".
/// Nothing can be added once the archive is finished.
class CZipWriter {
public:
    CZipWriter();
    ~CZipWriter();

    bool AddBytes(const CString& name, std::span<const uint8_t> bytes);
    bool AddFile(const CString& name, const CString& sourcePath);
    bool AddFolder(const CString& name);

    /// Ends the archive and hands out its bytes; nothing when that fails or was done before.
    std::optional<std::vector<uint8_t>> Finish();

    /// Ends the archive and creates or replaces the file with it.
    bool FinishToFile(const CString& path);

private:
    struct Archive;

    std::unique_ptr<Archive> m_archive;
};

}  // namespace velto
