/*
 * Computes CRC-32 values of memory, files and texts through the platform's Crc32, and turns file
 * failures into numeric codes. Files are read in blocks, each continuing from the checksum of the
 * one before, so memory use does not grow with the file.
 */
#include "foundation/crc32.h"

#include "platform/crypto.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/path.h"

namespace velto {

namespace {

constexpr size_t kBlockSize = 64 * 1024;

uint32_t OpenErrorCode(const CString& path)
{
    if (GetFileStatus(path))
        return CCrc32::kAccessDenied;
    const CString folder = FolderOf(path);
    // A path without a folder part, such as "a.txt", counts as a missing file, not a missing
    // folder.
    return folder.IsEmpty() || FolderExists(folder) ? CCrc32::kFileNotFound : CCrc32::kPathNotFound;
}

}  // namespace

uint32_t CCrc32::CalcCrc32(const void* bytes, size_t length)
{
    return Crc32({static_cast<const uint8_t*>(bytes), length});
}

uint32_t CCrc32::FileCrc32Win32(const CString& path, uint32_t& crc)
{
    crc = 0;
    CFile file;
    if (!file.Open(path, CFile::Mode::Read))
        return OpenErrorCode(path);
    try {
        CByteArray block(kBlockSize);
        while (const size_t count = file.Read(block.data(), block.size()))
            crc = Crc32({block.data(), count}, crc);
    } catch (const CFileException&) {
        // The checksum of the blocks read before the failure stays in crc.
        return kReadFault;
    }
    return kSuccess;
}

uint32_t CCrc32::FileCrc32Filemap(const CString& path, uint32_t& crc)
{
    // A mapping would gain nothing here, and would crash the host if the file shrank under it.
    return FileCrc32Win32(path, crc);
}

uint32_t CCrc32::FileCrc32Streams(const CString&, uint32_t&)
{
    return kNotSupported;
}

uint32_t CCrc32::StringCrc32(std::u16string_view text, uint32_t& crc)
{
    // Without a NUL, find returns npos and the whole text is kept.
    text = text.substr(0, text.find(u'\0'));
    crc = Crc32(CByteArray(text.begin(), text.end()));
    return kSuccess;
}

}  // namespace velto
