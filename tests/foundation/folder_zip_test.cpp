#include "foundation/folder_zip.h"

#include <gmock/gmock.h>
#include <unistd.h>

#include "platform/collections.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/zip.h"
#include "support/printers.h"
#include "support/temporary_folder.h"

namespace velto {
namespace {

using testing::UnorderedElementsAre;

CStringArray ZippedNames(const CString& root, const CString& relativePath)
{
    CZipWriter writer;
    EXPECT_TRUE(AddFolderContent(writer, root, relativePath));
    const CByteArray image = writer.Finish().value();
    const auto reader = CZipReader::OpenMemory(image);
    CStringArray names;
    for (const ZipEntry& entry : reader->GetEntries())
        names.push_back(entry.name);
    return names;
}

TEST(FolderZip, AddsTheTreeUnderRelativeNamesWithoutFollowingFolderLinks)
{
    const TemporaryFolder folder;
    folder.Write(u"top.txt", "1");
    folder.Write(u"a/b/été.txt", "2");
    CreateFolder(folder.PathOf(u"empty"));
    ASSERT_EQ(symlink("..", NativePath(folder.PathOf(u"a/up")).c_str()), 0);

    EXPECT_THAT(ZippedNames(folder.Path(), {}),
                UnorderedElementsAre(u"top.txt", u"a/", u"a/b/", u"a/b/été.txt", u"empty/"));
    EXPECT_THAT(ZippedNames(folder.Path(), u"a\\b"), UnorderedElementsAre(u"a/b/", u"a/b/été.txt"));
    EXPECT_THAT(ZippedNames(folder.PathOf(u"empty"), {}), testing::IsEmpty());
}

TEST(FolderZip, FailsOnWhatItCannotRead)
{
    const TemporaryFolder folder;
    CZipWriter writer;
    EXPECT_FALSE(AddFolderContent(writer, folder.PathOf(u"missing")));
    ASSERT_EQ(symlink("missing", NativePath(folder.PathOf(u"dangling")).c_str()), 0);
    EXPECT_FALSE(AddFolderContent(writer, folder.Path()));
}

}  // namespace
}  // namespace velto
