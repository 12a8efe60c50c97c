#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/exception.h"
#include "platform/string.h"

// Whole files and folders, by path. Nothing here throws: an operation gives false or nothing when it fails, and then
// sets `error` if the caller passed one.

namespace velto {

struct CFileStatus {
    uint64_t size = 0;
    int64_t modificationTime = 0;  ///< Seconds since 1970, UTC.
    bool isFolder = false;
};

/// These three follow symbolic links. A folder is not a file.
std::optional<CFileStatus> GetFileStatus(const CString& path);
bool FileExists(const CString& path);
bool FolderExists(const CString& path);

std::optional<std::string> ReadFileBytes(const CString& path, CFileException* error = nullptr);
/// Creates or empties the file, and writes it in place.
bool WriteFileBytes(const CString& path, std::string_view bytes, CFileException* error = nullptr);
/// Creates or replaces the file atomically (see CReplacementFile).
bool ReplaceFileBytes(const CString& path, std::string_view bytes, CFileException* error = nullptr);

enum class IfExists { Fail, Replace };

/// With IfExists::Fail an existing target is never lost, not even to another process that renames at the same moment.
bool RenameFile(const CString& from, const CString& to, IfExists ifExists, CFileException* error = nullptr);
bool CopyFile(const CString& from, const CString& to, IfExists ifExists, CFileException* error = nullptr);
/// A missing file is a failure.
bool RemoveFile(const CString& path, CFileException* error = nullptr);

/// True also when the folder was there already. CreateFolder needs the parent to exist; CreateFolders makes it.
bool CreateFolder(const CString& path, CFileException* error = nullptr);
bool CreateFolders(const CString& path, CFileException* error = nullptr);
/// Removes a folder with all that it holds, without following symbolic links. True also when it was missing.
bool RemoveFolderTree(const CString& path, CFileException* error = nullptr);

struct FolderEntry {
    CString name;
    bool isFolder = false;  ///< For a link: whether it leads to a folder.
    bool isLink = false;
};

/// The entries in the order of their names; none for a folder that cannot be read. In `pattern`, "*" and "?" are
/// wildcards and case does not matter.
std::vector<FolderEntry> ListFolder(const CString& path, std::u16string_view pattern = u"*");

/// The folder for temporary files, with a trailing separator.
CString TemporaryFolderPath();
/// Creates a private folder with a new name inside the folder for temporary files. The caller removes it.
std::optional<CString> CreateTemporaryFolder(std::u16string_view namePrefix, CFileException* error = nullptr);
/// The canonical form of `path`, taken from the working folder when it is relative.
CString AbsolutePath(const CString& path);

}  // namespace velto
