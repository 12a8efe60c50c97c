#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/string.h"

namespace velto {

/// The IEEE CRC-32 of memory, files and texts. The file and text forms return 0 or one of the error codes below, which
/// have the numbers that Windows hosts know.
class CCrc32 {
public:
    static constexpr uint32_t kSuccess = 0;
    static constexpr uint32_t kFileNotFound = 2;
    static constexpr uint32_t kPathNotFound = 3;
    static constexpr uint32_t kAccessDenied = 5;
    static constexpr uint32_t kReadFault = 30;
    static constexpr uint32_t kNotSupported = 50;

    CCrc32() = delete;

    static uint32_t CalcCrc32(const void* bytes, size_t length);

    /// `crc` covers what was read: it is 0 for a file that cannot be opened.
    static uint32_t FileCrc32Win32(const CString& path, uint32_t& crc);
    static uint32_t FileCrc32Filemap(const CString& path, uint32_t& crc);

    /// Always kNotSupported; `crc` is left alone.
    static uint32_t FileCrc32Streams(const CString& path, uint32_t& crc);

    /// Covers the low byte of each character before the first NUL.
    static uint32_t StringCrc32(std::u16string_view text, uint32_t& crc);
};

}  // namespace velto
