/*
 * Checks path arithmetic, files and folders, with forward and backward slashes both taken as
 * separators. The disk tests make a TemporaryFolder of their own, write files by name, act on them
 * through full paths and read the bytes back. Open and the whole-file functions report failure by
 * returning false, some with a CFileException to fill in, while seeking and constructing a
 * CReplacementFile throw. A replacement reaches its target only on commit, so its tests look at
 * the folder's listing as well as at the contents.
 */
#include "platform/file.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/collections.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/text_file.h"
#include "support/printers.h"
#include "support/temporary_folder.h"

namespace velto {
namespace {

using Cause = CFileException::Cause;

CStringArray NamesIn(const CString& folder, std::u16string_view pattern = u"*")
{
    CStringArray names;
    for (const FolderEntry& entry : ListFolder(folder, pattern))
        names.push_back(entry.name);
    return names;
}

TEST(Path, SplitsAtBothSeparators)
{
    const struct {
        CString path, folder, title, extension;
    } cases[] = {
        {u"a/b\\c.tar.gz", u"a/b", u"c.tar", u".gz"},
        {u"C:\\x.txt", u"C:\\", u"x", u".txt"},
        {u"/x", u"/", u"x", u""},
        {u"a.d/", u"a.d", u"", u""},
        {u"x.y", u"", u"x", u".y"},
    };
    for (const auto& [path, folder, title, extension] : cases) {
        EXPECT_EQ(FolderOf(path), folder);
        EXPECT_EQ(FileTitleOf(path), title);
        EXPECT_EQ(ExtensionOf(path), extension);
    }
}

TEST(Path, ResolvesAndRelatesWithoutTheDisk)
{
    EXPECT_EQ(CanonicalPath(JoinPath(u"/a/b", u"..\\.\\c//d.png")), u"/a/c/d.png");
    // A .. above the root is dropped, while a relative path keeps those it cannot resolve.
    EXPECT_EQ(CanonicalPath(u"/../a"), u"/a");
    EXPECT_EQ(CanonicalPath(u"a/../../b"), u"../b");
    EXPECT_EQ(JoinPath(u"/a", u"/b"), u"/b");
    EXPECT_EQ(RelativePath(u"/a/b/", u"/a/b/c.png"), u"./c.png");
    // Folders are compared by whole names, so /a/b is no beginning of /a/bc.
    EXPECT_EQ(RelativePath(u"/a/b", u"/a/bc/d.png"), u"../bc/d.png");
    EXPECT_FALSE(RelativePath(u"C:\\a", u"D:\\a\\b"));
    EXPECT_FALSE(RelativePath(u"", u"a"));
}

TEST(Path, KnowsWhatLeavesAFolder)
{
    // Only a name of exactly two dots climbs; ..b is an ordinary name.
    EXPECT_TRUE(IsContainedPath(u"a/..b/c"));
    for (const CString path : {u"", u".", u"/etc", u"\\x", u"C:x", u"a\\..\\..\\b"})
        EXPECT_FALSE(IsContainedPath(path)) << path;
}

TEST(File, BehavesAlikeOnDiskAndInMemory)
{
    const TemporaryFolder folder;
    CFile onDisk(folder.Path() + u"\\é.bin", CFile::Mode::Create);
    CMemFile inMemory;
    for (CFile* file : std::initializer_list<CFile*>{&onDisk, &inMemory}) {
        file->Write("abcd");
        // Writing goes over what is there: from position 3, XY replaces d and makes abcXY. One
        // past the end is position 6, so Z leaves a gap at 5 that reads as zero, and the length
        // becomes 7.
        file->Seek(-1, CFile::Origin::Current);
        file->Write("XY");
        file->Seek(1, CFile::Origin::End);
        file->Write("Z");
        file->SeekToBegin();
        EXPECT_EQ(file->ReadToEnd(), std::string("abcXY\0Z", 7));
        file->SetLength(2);
        EXPECT_EQ(file->GetLength(), 2u);
        EXPECT_THROW(file->Seek(-1, CFile::Origin::Begin), CFileException);
    }
    // The file is still open here, so what was written must be visible to other readers without a
    // close.
    EXPECT_EQ(folder.Read(u"é.bin"), "ab");
}

TEST(File, SaysWhyItFails)
{
    const TemporaryFolder folder;
    const CString existing = folder.Write(u"a", "x");
    CFile file;
    CFileException error;
    EXPECT_FALSE(file.Open(folder.PathOf(u"missing"), CFile::Mode::Read, &error));
    EXPECT_EQ(error.GetErrorMessage(), folder.PathOf(u"missing") + u" was not found.");
    // A file to be created is never the one missing: its folder is.
    const CString unplaced = folder.PathOf(u"missing/new");
    EXPECT_FALSE(file.Open(unplaced, CFile::Mode::Create, &error));
    EXPECT_EQ(error.GetErrorMessage(), unplaced + u" contains an incorrect path.");
    try {
        CReplacementFile replacement(unplaced);
        ADD_FAILURE();
    } catch (const CFileException& thrown) {
        EXPECT_EQ(thrown.GetCause(), Cause::BadPath);
    }
    EXPECT_FALSE(file.Open(folder.Path(), CFile::Mode::Read));
    EXPECT_FALSE(file.Open(existing, CFile::Mode::CreateNew));
    // A system call would stop at the zero character and open the existing file, so the path has
    // to be refused as a whole.
    EXPECT_FALSE(file.Open(existing + u'\0' + u".dat", CFile::Mode::Read));
    // This Linux device can be opened, but a write to it fails for lack of space.
    EXPECT_FALSE(WriteFileBytes(u"/dev/full", "x", &error));
    EXPECT_EQ(error.GetCause(), Cause::DiskFull);
}

TEST(ReplacementFile, ChangesItsTargetOnlyOnCommit)
{
    const TemporaryFolder folder;
    const CString path = folder.Write(u"data", "old");
    // A mode narrower than the usual default lets the check below show that the new file takes
    // over the mode of the old one.
    chmod(NativePath(path).c_str(), 0600);
    // The temporary is destroyed at the end of this statement without a commit.
    CReplacementFile(path).Write("abandoned");
    EXPECT_EQ(folder.Read(u"data"), "old");

    EXPECT_TRUE(ReplaceFileBytes(path, "new"));
    EXPECT_EQ(folder.Read(u"data"), "new");
    EXPECT_EQ(NamesIn(folder.Path()), CStringArray{u"data"});
    struct stat status = {};
    stat(NativePath(path).c_str(), &status);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_FALSE(ReplaceFileBytes(folder.PathOf(u"missing/data"), "x"));
}

TEST(ReplacementFile, RemovesOnlyWhatReplacementsLeft)
{
    const TemporaryFolder folder;
    // Only the first two names have the full form: .velto-, digits, a dash, digits and .tmp. The
    // others depart from it and must stay.
    for (const std::u16string_view name :
         {u".velto-12-3.tmp", u".velto-1-99999.tmp", u"data", u".velto-12-3.tmp.keep", u"velto-12-3.tmp",
          u".velto-12.tmp", u".velto--3.tmp", u".velto-a-3.tmp", u".velto-12-3.tm"})
        folder.Write(name, "x");
    EXPECT_EQ(CReplacementFile::RemoveLeftovers(folder.Path()), 2);
    EXPECT_EQ(NamesIn(folder.Path()), (CStringArray{u".velto--3.tmp", u".velto-12-3.tm", u".velto-12-3.tmp.keep",
                                                    u".velto-12.tmp", u".velto-a-3.tmp", u"data", u"velto-12-3.tmp"}));
}

TEST(FileSystem, OverwritesOnlyWhenAsked)
{
    const TemporaryFolder folder;
    const CString first = folder.Write(u"first", "1");
    const CString second = folder.Write(u"second", "2");
    EXPECT_FALSE(RenameFile(first, second, IfExists::Fail));
    EXPECT_FALSE(CopyFile(first, second, IfExists::Fail));
    // Copying a file onto itself is refused even with Replace, and its contents must survive the
    // attempt.
    EXPECT_FALSE(CopyFile(second, second, IfExists::Replace));
    EXPECT_EQ(folder.Read(u"second"), "2");

    EXPECT_TRUE(RenameFile(first, second, IfExists::Replace));
    EXPECT_EQ(folder.Read(u"second"), "1");
    EXPECT_FALSE(RemoveFile(first));
}

TEST(FileSystem, ListsAndRemovesFoldersWithoutFollowingLinks)
{
    const TemporaryFolder folder;
    folder.Write(u"tree/b[1].DAT", "");
    folder.Write(u"tree/a.dat", "");
    folder.Write(u"kept/file", "");
    // The target is relative to the folder that holds the link, so this leads to the folder named
    // kept.
    ASSERT_EQ(symlink("../kept", NativePath(folder.PathOf(u"tree/link")).c_str()), 0);

    // Patterns ignore case, and square brackets in them are plain characters.
    EXPECT_EQ(NamesIn(folder.PathOf(u"tree"), u"*.dat"), (CStringArray{u"a.dat", u"b[1].DAT"}));
    EXPECT_EQ(NamesIn(folder.PathOf(u"tree"), u"?[1]*"), CStringArray{u"b[1].DAT"});
    EXPECT_TRUE(RemoveFolderTree(folder.PathOf(u"tree")));
    EXPECT_TRUE(FileExists(folder.PathOf(u"kept/file")));
    EXPECT_TRUE(NamesIn(folder.PathOf(u"tree")).empty());
}

TEST(TextFile, ReadsBackLinesWithEitherEnd)
{
    const TemporaryFolder folder;
    CTextFile file;
    ASSERT_TRUE(file.Open(folder.Write(u"lines", "é\r\n\n"), CFile::Mode::Append));
    file.WriteString(u"last");
    // Opening the same object again must first put out what it still holds, or the last line would
    // be missing.
    ASSERT_TRUE(file.Open(folder.PathOf(u"lines"), CFile::Mode::Read));

    CStringArray lines;
    // An empty line does not end the loop, and the final line counts though nothing ends it.
    for (CString line; file.ReadString(line);)
        lines.push_back(line);
    EXPECT_EQ(lines, (CStringArray{u"é", u"", u"last"}));
}

}  // namespace
}  // namespace velto
