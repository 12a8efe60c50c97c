/*
 * Reads and writes ZIP archives held wholly in memory, with minizip doing the format work through
 * callbacks into a MemoryStream. A reader lists the entries once on opening and notes where each
 * lies, so that Unzip can jump to one by index and check it before handing out its bytes. A writer
 * appends entries to a growing buffer, and only closing the handle adds the directory that makes
 * the buffer a complete archive. After a failure in the middle of an entry, or after finishing,
 * the writer's handle is null and later calls fail.
 */
#include "platform/zip.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <algorithm>
#include <ctime>
#include <mutex>
#include <new>
#include <string>
#include <utility>

#include "platform/collections.h"
#include "platform/crypto.h"
#include "platform/encoding.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/time_zone.h"

namespace velto {

namespace {

constexpr int kCompressionLevel = 8;
constexpr size_t kChunkSize = 64 * 1024;
// The format stores the length of a name in 16 bits.
constexpr size_t kLongestName = 0xFFFF;
// From this size on, an entry's length no longer fits the format's 32-bit fields.
constexpr uint64_t kZip64Threshold = 0xFFFFFFFF;
constexpr uLong kEncryptedFlag = 1;
constexpr uLong kUtf8NameFlag = 1 << 11;
constexpr uLong kMadeOnUnix = 3 << 8;
// The upper 16 bits hold the Unix mode, here a plain file with rw-r--r--. Folders also carry the
// MS-DOS directory bit in the low part.
constexpr uLong kFileAttributes = 0100644UL << 16;
constexpr uLong kFolderAttributes = 040755UL << 16 | 0x10;

/// Memory that minizip takes for a file: it reads `input` or writes `output`.
struct MemoryStream {
    ByteView input;
    CByteArray output;
    size_t position = 0;

    zlib_filefunc64_def Functions()
    {
        // The callbacks find the stream through `opaque`, so it must not move while a handle is
        // open. The path is ignored, and closing frees nothing because the struct owns its memory.
        return {
            .zopen64_file = [](void* self, const void*, int) { return self; },
            .zread_file = [](void* self, void*, void* buffer, uLong size) { return Of(self).Read(buffer, size); },
            .zwrite_file = [](void* self, void*, const void* bytes, uLong size) { return Of(self).Write(bytes, size); },
            .ztell64_file = [](void* self, void*) -> ZPOS64_T { return Of(self).position; },
            .zseek64_file = [](void* self, void*, ZPOS64_T offset, int from) { return Of(self).Seek(offset, from); },
            .zclose_file = [](void*, void*) { return 0; },
            .zerror_file = [](void*, void*) { return 0; },
            .opaque = this,
        };
    }

    static MemoryStream& Of(void* self) { return *static_cast<MemoryStream*>(self); }

    uLong Read(void* buffer, uLong size)
    {
        // The copy is cut short at the end of the input: with 10 bytes left, a request for 64
        // gives 10, and the next gives 0. It needs a position no greater than the size, which Seek
        // ensures.
        const size_t copied = AsChars(input).copy(static_cast<char*>(buffer), size, position);
        position += copied;
        return copied;
    }

    uLong Write(const void* bytes, uLong size)
    {
        try {
            // Never shrinks, because minizip goes back to fill in an entry's header. Writing 12
            // bytes at 14 into 100 leaves 100; writing them at 95 makes 107.
            output.resize(std::max(output.size(), position + size));
        } catch (const std::bad_alloc&) {
            // An exception must not pass through minizip's C code, so lack of memory is reported
            // as a short write.
            return 0;
        }
        std::copy_n(static_cast<const uint8_t*>(bytes), size, output.data() + position);
        position += size;
        return size;
    }

    long Seek(ZPOS64_T offset, int from)
    {
        const size_t size = std::max(input.size(), output.size());
        const size_t origin = from == ZLIB_FILEFUNC_SEEK_SET ? 0 : from == ZLIB_FILEFUNC_SEEK_CUR ? position : size;
        // A step back arrives as a large unsigned offset and wraps round.
        const size_t target = origin + offset;
        // Refuses a place past the end and also one before the start, which has wrapped to a huge
        // number. From 100, a step of -30 wraps to 70 and is accepted.
        if (target > size)
            return -1;
        position = target;
        return 0;
    }
};

/// Older tools write names in their ANSI code page.
CString DecodeName(std::string_view name)
{
    // Plain ASCII is valid UTF-8 and reads the same either way, so the choice matters only for
    // other characters.
    return IsValidUtf8(name) ? FromUtf8(name) : FromWindows1252(name);
}

zip_fileinfo EntryInfo(std::time_t modified, uLong attributes)
{
    std::tm local{};
    {
        // The first local time of the process reads the machine's zone into the C library's globals.
        const std::scoped_lock zone(MachineZoneMutex());
        localtime_r(&modified, &local);
    }
    zip_fileinfo info{};
    // The format's dates begin in 1980.
    info.tmz_date.tm_year = std::max(local.tm_year + 1900, 1980);
    // Both structures count months from 0, so nothing is added.
    info.tmz_date.tm_mon = local.tm_mon;
    info.tmz_date.tm_mday = local.tm_mday;
    info.tmz_date.tm_hour = local.tm_hour;
    info.tmz_date.tm_min = local.tm_min;
    info.tmz_date.tm_sec = local.tm_sec;
    info.external_fa = attributes;
    return info;
}

}  // namespace

// The order of the members matters: they are destroyed from the last to the first, so the handle
// closes while the stream and the bytes under it still exist.
struct CZipReader::Archive {
    std::string fileBytes;
    MemoryStream stream;
    std::unique_ptr<void, decltype(&unzClose)> handle{nullptr, unzClose};
    std::vector<unz64_file_pos> positions;
};

CZipReader::CZipReader() : m_archive(std::make_unique<Archive>()) {}

CZipReader::~CZipReader() = default;

std::unique_ptr<CZipReader> CZipReader::OpenFile(const CString& path)
{
    std::optional<std::string> bytes = ReadFileBytes(path);
    if (!bytes)
        return nullptr;
    std::unique_ptr<CZipReader> reader(new CZipReader());
    // Moved to their final place before Open looks at them, since moving a short string afterwards
    // could leave the stream pointing at the old place.
    reader->m_archive->fileBytes = std::move(*bytes);
    return reader->Open(AsBytes(reader->m_archive->fileBytes)) ? std::move(reader) : nullptr;
}

std::unique_ptr<CZipReader> CZipReader::OpenMemory(std::span<const uint8_t> image)
{
    // The reader works on the caller's bytes and keeps no copy, so the image must outlive it.
    std::unique_ptr<CZipReader> reader(new CZipReader());
    return reader->Open(image) ? std::move(reader) : nullptr;
}

bool CZipReader::Open(std::span<const uint8_t> image)
{
    // minizip does not open an archive without entries, which is nothing but its closing record.
    constexpr size_t kClosingRecordSize = 22;
    // The length is given because the text contains zeros. After the signature these cover the
    // disk numbers and entry counts. The handle stays null in this case, which does no harm, as
    // without entries Unzip accepts no index.
    if (image.size() == kClosingRecordSize)
        return AsChars(image).starts_with(std::string_view("PK\5\6\0\0\0\0\0\0\0\0", 12));

    m_archive->stream.input = image;
    zlib_filefunc64_def functions = m_archive->stream.Functions();
    // minizip copies the function table, so a local one is enough.
    m_archive->handle.reset(unzOpen2_64("", &functions));
    unzFile handle = m_archive->handle.get();
    unz_global_info64 directory{};
    if (!handle || unzGetGlobalInfo64(handle, &directory) != UNZ_OK)
        return false;

    // As long as the longest possible name, so none is cut off, and reused for each entry.
    std::string name(kLongestName, '\0');
    // Positions and entries grow in step, so one index serves both lists. A failure part way
    // leaves them uneven, but then the callers discard the reader.
    for (uint64_t index = 0; index < directory.number_entry; ++index) {
        unz_file_info64 info{};
        if ((index == 0 ? unzGoToFirstFile(handle) : unzGoToNextFile(handle)) != UNZ_OK ||
            unzGetCurrentFileInfo64(handle, &info, name.data(), name.size(), nullptr, 0, nullptr, 0) != UNZ_OK ||
            unzGetFilePos64(handle, &m_archive->positions.emplace_back()) != UNZ_OK)
            return false;
        // The recorded length bounds the name, since the buffer may still hold the tail of a
        // longer one before it. The size is what the directory claims, not yet checked against the
        // data.
        m_entries.push_back({DecodeName(std::string_view(name).substr(0, info.size_filename)), info.uncompressed_size});
    }
    return true;
}

int CZipReader::FindEntry(const CString& name) const
{
    // Either kind of slash and either case will match. When several entries match, the first in
    // the archive wins; -1 means none.
    const CString sought = WithForwardSlashes(name);
    for (int index = 0; index < CountOf(m_entries); ++index) {
        if (EqualsNoCase(WithForwardSlashes(m_entries[index].name), sought))
            return index;
    }
    return -1;
}

std::optional<std::vector<uint8_t>> CZipReader::Unzip(int index)
{
    unzFile handle = m_archive->handle.get();
    unz_file_info64 info{};
    // The index is checked first, before it is used on the positions. Encrypted entries and
    // methods other than stored and deflated are refused before any data is read.
    if (!IsValidIndex(m_entries, index) || unzGoToFilePos64(handle, &m_archive->positions[index]) != UNZ_OK ||
        unzGetCurrentFileInfo64(handle, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
        (info.flag & kEncryptedFlag) || (info.compression_method != 0 && info.compression_method != Z_DEFLATED) ||
        unzOpenCurrentFile(handle) != UNZ_OK)
        return std::nullopt;

    CByteArray bytes;
    CByteArray chunk(kChunkSize);
    int count = 0;
    // A count of 0 ends the entry and a negative one is an error, told apart below. An entry of
    // 150,000 bytes arrives as 65,536, 65,536 and 18,928.
    while ((count = unzReadCurrentFile(handle, chunk.data(), kChunkSize)) > 0)
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + count);
    unzCloseCurrentFile(handle);
    // minizip itself checks the CRC only when the entry is as long as it says.
    if (count < 0 || Crc32(bytes) != info.crc)
        return std::nullopt;
    return bytes;
}

bool CZipReader::UnzipToFile(int index, const CString& path)
{
    // The entry is unpacked and checked in memory first, so a damaged one never touches the file
    // at the path.
    const std::optional<CByteArray> bytes = Unzip(index);
    return bytes && ReplaceFileBytes(path, AsChars(*bytes));
}

struct CZipWriter::Archive {
    // Releases minizip's state when a writer is dropped unfinished. The stream is still alive
    // here, as members are destroyed after this body.
    ~Archive() { Close(); }

    // The handle is cleared before the result is known, so it is closed only once; a later call
    // answers false.
    bool Close() { return handle && zipClose(std::exchange(handle, nullptr), nullptr) == ZIP_OK; }

    bool Add(const CString& name, ByteView bytes, const zip_fileinfo& info)
    {
        const std::string storedName = NativePath(name);
        // A folder has no data to compress, so it is stored.
        const int method = info.external_fa == kFolderAttributes ? 0 : Z_DEFLATED;
        // A refusal here comes before any data and leaves the handle set, so the caller may go on
        // with other entries. The ZIP64 choice is made now because the entry's header is written
        // ahead of its data. The negative window size asks for raw deflate data, as the format
        // requires.
        if (!handle || storedName.empty() || storedName.size() > kLongestName ||
            zipOpenNewFileInZip4_64(handle, storedName.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                                    kCompressionLevel, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                    kMadeOnUnix, kUtf8NameFlag, bytes.size() >= kZip64Threshold) != ZIP_OK)
            return false;
        bool written = true;
        for (size_t start = 0; written && start < bytes.size(); start += kChunkSize) {
            // minizip takes the length as an unsigned int, which a chunk always fits though a
            // whole entry might not.
            const auto size = static_cast<unsigned>(std::min(kChunkSize, bytes.size() - start));
            written = zipWriteInFileInZip(handle, bytes.data() + start, size) == ZIP_OK;
        }
        // An archive with half an entry in it must not be finished.
        if (zipCloseFileInZip(handle) != ZIP_OK || !written)
            Close();
        // Null when the entry failed and the archive was closed; from then on Add and Finish fail
        // too.
        return handle != nullptr;
    }

    MemoryStream stream;
    zipFile handle = nullptr;
};

CZipWriter::CZipWriter() : m_archive(std::make_unique<Archive>())
{
    zlib_filefunc64_def functions = m_archive->stream.Functions();
    // If this fails the handle is null, and the failure shows in the first Add or in Finish.
    m_archive->handle = zipOpen2_64("", APPEND_STATUS_CREATE, nullptr, &functions);
}

CZipWriter::~CZipWriter() = default;

bool CZipWriter::AddBytes(const CString& name, std::span<const uint8_t> bytes)
{
    return m_archive->Add(name, bytes, EntryInfo(std::time(nullptr), kFileAttributes));
}

bool CZipWriter::AddFile(const CString& name, const CString& sourcePath)
{
    const std::optional<CFileStatus> status = GetFileStatus(sourcePath);
    const std::optional<std::string> bytes = ReadFileBytes(sourcePath);
    // Nothing is added unless both the status and the content could be read. The entry carries the
    // file's own modification time.
    return status && bytes &&
           m_archive->Add(name, AsBytes(*bytes), EntryInfo(status->modificationTime, kFileAttributes));
}

bool CZipWriter::AddFolder(const CString& name)
{
    // The format marks a folder by a name that ends in a separator.
    return m_archive->Add(WithTrailingSeparator(name), {}, EntryInfo(std::time(nullptr), kFolderAttributes));
}

std::optional<std::vector<uint8_t>> CZipWriter::Finish()
{
    // Closing writes the directory at the end, so the output is complete only after it.
    if (!m_archive->Close())
        return std::nullopt;
    return std::move(m_archive->stream.output);
}

bool CZipWriter::FinishToFile(const CString& path)
{
    // Finish uses the archive up, so when writing the file fails, a second call has nothing to
    // write.
    const std::optional<CByteArray> bytes = Finish();
    return bytes && ReplaceFileBytes(path, AsChars(*bytes));
}

}  // namespace velto
