#include "design-packages/qmx_archive.h"

#include <chrono>
#include <thread>

#include "platform/crypto.h"
#include "platform/encoding.h"
#include "platform/file_system.h"
#include "platform/path.h"

namespace velto {
namespace {

constexpr int kWriteAttempts = 10;
constexpr std::chrono::milliseconds kWaitAfterFailedWrite{500};

/// What a text may lack, beyond half its bytes, when a zero character has ended it.
constexpr int64_t kLengthTolerance = 20;

/// A text of a package, with a byte-order mark or without. Packages saved in the code page are common, and the same
/// bytes must give the same text from an archive file, from memory and from a folder: so unmarked bytes are UTF-8
/// only when they are valid UTF-8.
CString DecodeWhole(std::string_view bytes)
{
    if (bytes.starts_with("\xFF\xFE"))
        return FromUtf16Le(bytes.substr(2));
    if (bytes.starts_with("\xEF\xBB"))
        return FromUtf8(bytes.substr(bytes.starts_with("\xEF\xBB\xBF") ? 3 : 2));
    return IsValidUtf8(bytes.substr(0, bytes.find('\0'))) ? FromUtf8(bytes) : FromWindows1252(bytes);
}

/// True when the text held a zero character.
bool CutAtZero(CString& text)
{
    const int zero = text.Find(u'\0');
    if (zero >= 0)
        text.Truncate(zero);
    return zero >= 0;
}

bool UnzipText(CZipReader& zip, int entry, CString& text)
{
    const auto bytes = zip.Unzip(entry);
    if (!bytes)
        return false;
    text = DecodeWhole(AsChars(*bytes));
    CutAtZero(text);
    return true;
}

/// The replacement is atomic, so a web server that has the old file open goes on reading it.
bool AttemptUnzipFileIntoPath(std::string_view bytes, const CString& path)
{
    const CString folder = FolderOf(path);
    return (folder.IsEmpty() || CreateFolders(folder)) && ReplaceFileBytes(path, bytes);
}

}  // namespace

CString CQmxArchive::EntryName(const CString& fileName, CQmxObject::ContentMode mode)
{
    return u"resources/" + CQmxObject::GetModeAsString(mode) + u'/' + fileName;
}

QmcErrorType CQmxArchive::OpenQMX(const CString& path)
{
    m_zip = CZipReader::OpenFile(path);
    return ReadDirectory();
}

QmcErrorType CQmxArchive::OpenImage(const uint8_t* bytes, int32_t length)
{
    m_isImage = true;
    if (bytes && length > 0)
        m_zip = CZipReader::OpenMemory({bytes, static_cast<size_t>(length)});
    return ReadDirectory();
}

QmcErrorType CQmxArchive::ReadDirectory()
{
    if (!m_zip)
        return QmcErrorType::CannotUnzip;

    int configuration = kNoEntry;
    for (int entry = 0; entry < CountOf(m_zip->GetEntries()); ++entry) {
        const CString name = WithForwardSlashes(GetEntryName(entry));
        m_entries[name] = entry;
        if (EqualsNoCase(name, kConfigurationName)) {
            m_isOldForm = false;
            configuration = entry;
        } else if (EndsWithNoCase(name, u".xml") && m_isOldForm && (m_isImage || !name.Contains(u'/'))) {
            configuration = entry;
        } else if (EndsWithNoCase(name, u".swf")) {
            m_flashEntry = entry;
        }
    }
    return UnzipText(*m_zip, configuration, m_configuration) ? QmcErrorType::Success : QmcErrorType::NoConfiguration;
}

int CQmxArchive::FindEntry(const CString& name, CString& error) const
{
    if (const auto found = m_entries.find(name); found != m_entries.end())
        return found->second;
    error.Format(u"'%s' is missing", name);
    return kNoEntry;
}

bool CQmxArchive::UnzipTextFileIntoMemory(int entry, CString& text)
{
    return UnzipText(*m_zip, entry, text);
}

bool CQmxArchive::UnzipFileIntoPath(int entry, const CString& path)
{
    const auto bytes = m_zip->Unzip(entry);
    for (int attempt = 0; bytes && attempt < kWriteAttempts; ++attempt) {
        if (AttemptUnzipFileIntoPath(AsChars(*bytes), path))
            return true;
        std::this_thread::sleep_for(kWaitAfterFailedWrite);
    }
    return false;
}

bool CQmxObject::ReadTextFileFromDirectory(const CString& path, CString& text)
{
    const auto bytes = ReadFileBytes(path);
    if (!bytes)
        return false;
    text = DecodeWhole(*bytes);
    return !CutAtZero(text) || text.GetLength() >= static_cast<int64_t>(bytes->size() / 2) - kLengthTolerance;
}

CString CQmxObject::DecodeFromUTF8(const CString& text)
{
    return FromUtf8(ToWindows1252(text));
}

}  // namespace velto
