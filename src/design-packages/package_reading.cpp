/*
 * Loads controls and pages from an archive file, an archive image in memory or a folder. The
 * configuration is read first, since the outputs it describes decide which entries are looked for.
 * Texts then go into m_files, which has one map from file name to text for each content mode,
 * while other contents are written to disk if extraction is asked for. Modules are compiled last,
 * from the cached texts, and only after everything before has succeeded.
 */
#include "design-packages/qmc_control.h"
#include "design-packages/qmx_archive.h"
#include "design-packages/qmx_page.h"
#include "platform/file_system.h"
#include "platform/path.h"

namespace velto {
namespace {

using enum QmcErrorType;
using ContentMode = CQmxObject::ContentMode;
using ContentType = CQmxObject::ContentType;

/// The first result of `step` that is not a success.
template <class Items, class Step>
QmcErrorType FirstFailure(const Items& items, Step step)
{
    // The items after a failure are not visited, so the order of the items decides which fault is
    // reported.
    for (const auto& item : items) {
        if (const QmcErrorType result = step(item); result != Success)
            return result;
    }
    return Success;
}

QmcErrorType ReportCorrupt(const CString& entryName, CString& error)
{
    error.Format(u"'%s' is corrupt", entryName);
    return CannotUnzip;
}

/// Packages are made where names have no case, so a step that is not found as written is matched without it.
CString LocateFile(const CString& folder, const CString& relativePath)
{
    // Without a folder the search starts in the current one, as ListFolder needs a path to list.
    CString path = folder.IsEmpty() ? CString(u".") : folder;
    int next = 0;
    for (CString step = relativePath.Tokenize(u"/\\", next); next >= 0; step = relativePath.Tokenize(u"/\\", next)) {
        // The name as written is tried first, so an exact match wins over one that differs in
        // case. If nothing matches, the step stays as written and the caller's attempt to read the
        // path fails.
        if (!GetFileStatus(WithTrailingSeparator(path) + step)) {
            for (const FolderEntry& entry : ListFolder(path)) {
                if (EqualsNoCase(entry.name, step))
                    step = entry.name;
            }
        }
        path = WithTrailingSeparator(path) + step;
    }
    return path;
}

bool ReadConfiguration(const CString& folder, CString& text)
{
    return CQmxObject::ReadTextFileFromDirectory(LocateFile(folder, CQmxArchive::kConfigurationName), text);
}

/// Whether the text of the content itself, and not its address, goes into pages or scripts.
bool IsNeededAsText(const CQmxObject::CQmxContent& content)
{
    // Pages and scripts are needed as text in any mode. Style sheets, JavaScript and plain texts
    // are needed only when dynamic.
    switch (content.type) {
    case ContentType::Html:
    case ContentType::Vsx: return true;
    case ContentType::Css:
    case ContentType::JavaScript:
    case ContentType::Text: return content.mode == ContentMode::Dynamic;
    default: return false;
    }
}

}  // namespace

// `mode` decides the name of the entry in the archive and `cache` the map that receives its text.
// They differ when a script stored under another mode is also kept among the modules.
QmcErrorType CQmxObject::CacheEntry(CQmxArchive& archive, const CString& fileName, ContentMode mode, ContentMode cache,
                                    CString& error)
{
    const CString name = CQmxArchive::EntryName(fileName, mode);
    const int entry = archive.FindEntry(name, error);
    if (entry == CQmxArchive::kNoEntry)
        return MissingContent;
    CString text;
    if (!archive.UnzipTextFileIntoMemory(entry, text))
        return ReportCorrupt(name, error);
    // A file that several outputs share is stored once, as a later reading replaces the text under
    // the same name.
    At(m_files, static_cast<int>(cache))[fileName] = std::move(text);
    return Success;
}

// Checks that the archive has an entry for each content of the output. Texts are cached only when
// nothing is extracted, because ExtractContent otherwise does the caching itself.
QmcErrorType CQmxObject::ReadDynamicContent(const CQmxOutput& output, CQmxArchive& archive, bool extract,
                                            CString& error)
{
    return FirstFailure(output.GetContents(), [&](const CQmxContent& content) {
        if (archive.FindEntry(CQmxArchive::EntryName(content.fileName, content.mode), error) == CQmxArchive::kNoEntry)
            return MissingContent;
        QmcErrorType result = Success;
        if (!extract && content.mode == ContentMode::Dynamic)
            result = CacheEntry(archive, content.fileName, content.mode, ContentMode::Dynamic, error);
        // A dynamic script lands in two maps: under Dynamic from the step above, and under
        // Modules, where CompileModules looks for it.
        if (!extract && content.type == ContentType::Vsx && result == Success)
            result = CacheEntry(archive, content.fileName, content.mode, ContentMode::Modules, error);
        return result;
    });
}

QmcErrorType CQmxObject::ReadDynamicContent(CQmxArchive& archive, bool extract, CString& error)
{
    return FirstFailure(m_outputs,
                        [&](const CQmxOutput& output) { return ReadDynamicContent(output, archive, extract, error); });
}

QmcErrorType CQmxObject::ExtractAllFiles(const CString& folder, CQmxArchive& archive, CString& error)
{
    const auto extract = [&](const CQmxContent& content) { return ExtractContent(content, folder, archive, error); };
    return FirstFailure(m_outputs,
                        [&](const CQmxOutput& output) { return FirstFailure(output.GetContents(), extract); });
}

// Puts one content where it will be used: dynamic texts and modules in memory, anything else in a
// file below the folder.
QmcErrorType CQmxObject::ExtractContent(const CQmxContent& content, const CString& folder, CQmxArchive& archive,
                                        CString& error)
{
    if (content.mode == ContentMode::Dynamic || content.mode == ContentMode::Modules)
        return CacheEntry(archive, content.fileName, content.mode, content.mode, error);

    // The name comes from the package, so it is checked before it becomes part of a path on disk.
    if (!IsContainedPath(content.fileName))
        return MissingContent;
    CString target = WithTrailingSeparator(folder);
    // Static files get a subfolder named after the package: with folder `out`, package `Slider`
    // and file `a.png`, the target is `out/Slider/a.png`. Files of other modes go directly into
    // the folder.
    if (content.mode == ContentMode::Static && !GetName().IsEmpty()) {
        target += GetName();
        // The package name is checked before CreateFolders runs, so a rejected name creates no
        // folder.
        if (!IsContainedPath(GetName()) || !CreateFolders(target))
            return MissingContent;
    }
    const CString name = CQmxArchive::EntryName(content.fileName, content.mode);
    // The index is not tested here, because ReadArchive runs ReadDynamicContent first, and that
    // has already found an entry for each content. Keep that order.
    const int entry = archive.FindEntry(name, error);
    if (!archive.UnzipFileIntoPath(entry, WithTrailingSeparator(target) + content.fileName))
        return ReportCorrupt(name, error);
    return Success;
}

// Stops at the first file that cannot be read, so after a false result the cache may hold only
// some of the texts. With `read` false nothing is loaded, and the result is true only if no file
// is needed.
bool CQmxObject::ReadCachedTextFiles(const CString& folder, bool read)
{
    for (const CQmxOutput& output : m_outputs) {
        const CString& master = output.GetMasterPage();
        if (!master.IsEmpty() && !ReadCachedFile(folder, master, ContentMode::Dynamic, read))
            return false;
        if (!ReadCachedContents(output, folder, read))
            return false;
    }
    return true;
}

bool CQmxObject::ReadCachedContents(const CQmxOutput& output, const CString& folder, bool read)
{
    for (const CQmxContent& content : output.GetContents()) {
        if (IsNeededAsText(content) && !ReadCachedFile(folder, content.fileName, content.mode, read))
            return false;
    }
    return true;
}

bool CQmxObject::ReadCachedFile(const CString& folder, const CString& fileName, ContentMode mode, bool read)
{
    const auto cache = static_cast<int>(mode);
    CString text;
    // The tests run from left to right, so the disk is not touched until the mode has a map and
    // the name has passed its check.
    if (!read || !IsValidIndex(m_files, cache) || !IsContainedPath(fileName) ||
        !ReadTextFileFromDirectory(LocateFile(folder, CQmxArchive::EntryName(fileName, mode)), text))
        return false;
    At(m_files, cache)[fileName] = std::move(text);
    return true;
}

// `text` is changed only when the file is found.
bool CQmxObject::GetCachedFile(const CString& fileName, ContentMode mode, CString& text) const
{
    const auto cache = static_cast<int>(mode);
    if (!IsValidIndex(m_files, cache))
        return false;
    const auto found = At(m_files, cache).find(fileName);
    if (found == At(m_files, cache).end())
        return false;
    text = found->second;
    return true;
}

// The file name is set before the archive is opened, so it is there even if opening fails.
QmcErrorType CQmcControl::Read(const CString& path, bool extract, const CString& folder, CString& error)
{
    SetFileName(FileNameOf(path));
    CQmxArchive archive;
    const QmcErrorType opened = archive.OpenQMX(path);
    return opened == Success ? ReadArchive(archive, extract, folder, error) : opened;
}

// Differs from Read only in the source of the archive; `path` gives the file name and is not
// opened.
QmcErrorType CQmcControl::ReadFromMemory(const CString& path, const uint8_t* bytes, int32_t length, bool extract,
                                         const CString& folder, CString& error)
{
    SetFileName(FileNameOf(path));
    CQmxArchive archive;
    const QmcErrorType opened = archive.OpenImage(bytes, length);
    return opened == Success ? ReadArchive(archive, extract, folder, error) : opened;
}

QmcErrorType CQmcControl::ReadArchive(CQmxArchive& archive, bool extract, const CString& folder, CString& error)
{
    // The old form is handled apart: it has a single Flash entry, and neither contents nor modules
    // are read for it.
    if (archive.IsOldForm())
        return ReadFlashArchive(archive, extract, folder);
    if (!ReadXMLInfo(archive.GetConfiguration()))
        return InvalidConfiguration;
    // With `extract` set, this pass only confirms that the entries exist, so a missing one is
    // reported before the first file is written.
    QmcErrorType result = ReadDynamicContent(archive, extract, error);
    if (result == Success && extract)
        result = ExtractAllFiles(folder, archive, error);
    if (result == Success)
        CompileModules();
    return result;
}

QmcErrorType CQmcControl::ReadFlashArchive(CQmxArchive& archive, bool extract, const CString& folder)
{
    const int flash = archive.GetFlashEntry();
    if (flash == CQmxArchive::kNoEntry || archive.GetConfiguration().IsEmpty())
        return MissingContent;
    const CString& name = archive.GetEntryName(flash);
    // The Flash file is written before the configuration is parsed, so it stays on disk even when
    // the result is InvalidConfiguration.
    if (extract && !(IsContainedPath(name) && archive.UnzipFileIntoPath(flash, WithTrailingSeparator(folder) + name)))
        return CannotWriteFlash;
    const bool valid = ReadXMLInfo(archive.GetConfiguration());
    // Set after ReadXMLInfo, so that nothing read from the configuration can replace it.
    SetQMCVersion(kFlashFormat);
    return valid ? Success : InvalidConfiguration;
}

QmcErrorType CQmcControl::ReadFromDirectory(const CString& folder)
{
    CString configuration;
    if (!ReadConfiguration(folder, configuration))
        return MissingContent;
    if (!ReadXMLInfo(configuration))
        return InvalidConfiguration;
    if (!ReadCachedTextFiles(folder, true))
        return CannotReadFile;
    CompileModules();
    return Success;
}

// Unlike the reading in CQmxObject, this one passes over master pages and loads only the contents.
bool CQmcControl::ReadCachedTextFiles(const CString& folder, bool read)
{
    for (const CQmxOutput& output : GetOutputs()) {
        if (!ReadCachedContents(output, folder, read))
            return false;
    }
    return true;
}

QmcErrorType CQmxPage::Read(const CString& path, bool extract, const CString& folder, CString& error)
{
    SetFileName(FileNameOf(path));
    CQmxArchive archive;
    const QmcErrorType opened = archive.OpenQMX(path);
    return opened == Success ? ReadArchive(archive, extract, folder, error) : opened;
}

QmcErrorType CQmxPage::ReadFromMemory(const CString& path, const uint8_t* bytes, int32_t length, bool extract,
                                      const CString& folder, CString& error)
{
    SetFileName(FileNameOf(path));
    CQmxArchive archive;
    const QmcErrorType opened = archive.OpenImage(bytes, length);
    return opened == Success ? ReadArchive(archive, extract, folder, error) : opened;
}

// Differs from the reading of a control in that each output's master page is cached and checked
// before any contents are extracted.
QmcErrorType CQmxPage::ReadArchive(CQmxArchive& archive, bool extract, const CString& folder, CString& error)
{
    if (!ReadXMLInfo(archive.GetConfiguration()))
        return InvalidConfiguration;
    // From a file, each output is finished before the next: its master page, then its contents.
    QmcErrorType result = FirstFailure(GetOutputs(), [&](const CQmxOutput& output) {
        if (const QmcErrorType master = ReadMasterPage(output, archive, error); master != Success)
            return master;
        if (!archive.IsImage())
            return ReadDynamicContent(output, archive, extract, error);
        // An image reports a fault in any content before one in the master page of a later output.
        return &output == &GetOutput(0) ? ReadDynamicContent(archive, extract, error) : Success;
    });
    if (result == Success && extract)
        result = ExtractAllFiles(folder, archive, error);
    if (result == Success)
        CompileModules();
    return result;
}

// The master page is cached even when files are extracted, since its text is needed here for the
// check. An output that names none passes.
QmcErrorType CQmxPage::ReadMasterPage(const CQmxOutput& output, CQmxArchive& archive, CString& error)
{
    const CString& name = output.GetMasterPage();
    if (name.IsEmpty())
        return Success;
    const QmcErrorType result = CacheEntry(archive, name, ContentMode::Dynamic, ContentMode::Dynamic, error);
    CString master;
    // The outcome of CheckMasterFile is handed on, so a page without its head tag gives NoHeadTag,
    // for instance.
    return result == Success && GetCachedFile(name, ContentMode::Dynamic, master) ? CheckMasterFile(master) : result;
}

QmcErrorType CQmxPage::ReadFromDirectory(const CString& folder, CString& error)
{
    CString configuration;
    if (!ReadConfiguration(folder, configuration))
        return MissingContent;
    if (!ReadXMLInfo(configuration))
        return InvalidConfiguration;

    // A failure is held back until the loop below has looked at the master pages, so that a
    // missing one can be reported by name and output.
    const bool allRead = ReadCachedTextFiles(folder, true);
    for (const CQmxOutput& output : GetOutputs()) {
        const CString& name = output.GetMasterPage();
        // The reading stopped at its first failure, which need not have been a master page.
        if (!allRead && ReadCachedFile(folder, name, ContentMode::Dynamic, true))
            continue;
        CString master;
        if (!GetCachedFile(name, ContentMode::Dynamic, master)) {
            error.Format(u"The master page '%s' is missing for the '%s' output", name, output.GetID());
            return CannotReadFile;
        }
        // The first page that lacks a tag ends the reading with the error for that tag.
        if (const QmcErrorType result = CheckMasterFile(master); result != Success)
            return result;
    }
    // The master pages could be read, so some other content is at fault, and `error` gets no text
    // for it.
    if (!allRead)
        return CannotReadFile;
    CompileModules();
    return Success;
}

}  // namespace velto
