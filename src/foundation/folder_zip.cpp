#include "foundation/folder_zip.h"

#include <filesystem>

#include "platform/encoding.h"
#include "platform/path.h"
#include "platform/zip.h"

namespace velto {

namespace {

bool AddEntry(CZipWriter& zip, const CString& root, const CString& relativePath,
              const std::filesystem::directory_entry& entry)
{
    const CString fileName = FromUtf8(entry.path().filename().native());
    // A backslash would be read as a separator, and so name some other file.
    if (fileName.Contains(u'\\'))
        return false;
    const CString name = WithTrailingSeparator(relativePath) + fileName;
    std::error_code error;
    if (entry.is_directory(error))
        return entry.is_symlink(error) || AddFolderContent(zip, root, name);
    // Reading a pipe or a device might never end.
    return entry.is_regular_file(error) && zip.AddFile(name, WithTrailingSeparator(root) + name);
}

}  // namespace

bool AddFolderContent(CZipWriter& zip, const CString& root, const CString& relativePath)
{
    std::error_code error;
    std::filesystem::directory_iterator entry(NativePath(WithTrailingSeparator(root) + relativePath), error);
    if (error || (!relativePath.IsEmpty() && !zip.AddFolder(relativePath)))
        return false;
    for (; !error && entry != end(entry); entry.increment(error)) {
        if (!AddEntry(zip, root, relativePath, *entry))
            return false;
    }
    return !error;
}

}  // namespace velto
