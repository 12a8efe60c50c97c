#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>

#include "design-packages/qmx_object.h"
#include "platform/zip.h"

namespace velto {

/// The zip archive of a design package, while the package is being read.
class CQmxArchive {
public:
    static constexpr std::u16string_view kConfigurationName = u"Config.xml";
    static constexpr int kNoEntry = -1;

    /// Where a file lies in an archive or in an unpacked package.
    static CString EntryName(const CString& fileName, CQmxObject::ContentMode mode);

    /// Both find and read the configuration. The bytes must outlive the object.
    QmcErrorType OpenQMX(const CString& path);
    QmcErrorType OpenImage(const uint8_t* bytes, int32_t length);

    bool IsImage() const { return m_isImage; }
    /// The configuration came from another entry than "Config.xml".
    bool IsOldForm() const { return m_isOldForm; }
    const CString& GetConfiguration() const { return m_configuration; }
    /// The last ".swf" entry, or kNoEntry.
    int GetFlashEntry() const { return m_flashEntry; }
    const CString& GetEntryName(int entry) const { return At(m_zip->GetEntries(), entry).name; }

    /// The last entry of that name; kNoEntry, with `error` set, when there is none.
    int FindEntry(const CString& name, CString& error) const;
    /// A text without a byte-order mark is UTF-8 when it is valid as such, else Windows-1252.
    bool UnzipTextFileIntoMemory(int entry, CString& text);
    /// Creates the file's folders. A file that cannot be written is tried again for five seconds.
    bool UnzipFileIntoPath(int entry, const CString& path);

private:
    QmcErrorType ReadDirectory();

    std::unique_ptr<CZipReader> m_zip;
    std::map<CString, int, CQmxObject::CStringComparePath> m_entries;
    CString m_configuration;
    int m_flashEntry = kNoEntry;
    bool m_isImage = false;
    bool m_isOldForm = true;
};

}  // namespace velto
