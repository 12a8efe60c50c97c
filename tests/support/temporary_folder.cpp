/*
 * Creates a uniquely owned folder for a test, resolves names inside it, and removes the whole tree
 * on destruction.
 */
#include "support/temporary_folder.h"

#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/path.h"

namespace velto {

TemporaryFolder::TemporaryFolder() : m_path(CreateTemporaryFolder(u"velto-test-").value()) {}

TemporaryFolder::~TemporaryFolder()
{
    RemoveFolderTree(m_path);
}

CString TemporaryFolder::PathOf(std::u16string_view name) const
{
    return JoinPath(m_path, name);
}

CString TemporaryFolder::Write(std::u16string_view name, std::string_view bytes) const
{
    CString path = PathOf(name);
    // A name such as "a/b.txt" needs its folder "a" before the file can be created in it.
    CreateFolders(FolderOf(path));
    CFile(path, CFile::Mode::Create).Write(bytes);
    return path;
}

std::string TemporaryFolder::Read(std::u16string_view name) const
{
    return CFile(PathOf(name), CFile::Mode::Read).ReadToEnd();
}

}  // namespace velto
