/*
 * Pins down how a media resource is written to and read from an archive, a disk folder and XML.
 * Logo builds the sample, Store turns a resource into archive bytes and Load turns bytes back into
 * one. A folder given to Store is searched for the file to embed, while a folder given to Load
 * receives the embedded file. Stored bytes are compared as hex, so the order and width of the
 * fields count.
 */
#include "model/media_resource.h"

#include <filesystem>

#include "model/sample_questions.h"
#include "platform/encoding.h"
#include "platform/file_system.h"
#include "platform/markup.h"
#include "support/archives.h"
#include "support/temporary_folder.h"

namespace velto {
namespace {

constexpr uint32_t kChecksumOfAbc = 0x352441C2;

/// A resource in an archive of version 402, up to its file name.
const std::string kHead = "05000000 FFFEFF00 0000 00000000 00000000";

// The checksum 1 does not belong to the bytes abc, so a test can tell a checksum that was passed
// on from one computed from the content. The path mixes both separators, and its file name is x.
CMediaResource Logo()
{
    CMediaResource resource;
    resource.SetId(5);
    resource.SetPath(u"C:\\media/old\\x");
    resource.SetFile({'a', 'b', 'c'});
    resource.SetCheckSum(1);
    return resource;
}

std::string Store(CMediaResource resource, const CString& directory, int32_t version = 402)
{
    return StoredBytes(version, [&](CArchiveVersion& archive) { resource.Serialize(archive, directory); });
}

// The path starts as "before", which lets a test see whether loading replaced it.
CMediaResource Load(const std::string& bytes, const CString& directory, int32_t version = 402)
{
    CMediaResource resource;
    resource.SetPath(u"before");
    LoadBytes(bytes, version, [&](CArchiveVersion& archive) { resource.Serialize(archive, directory); });
    return resource;
}

TEST(MediaResource, KnowsItsKindFileNameAndVersions)
{
    // The dot is required and letter case is ignored, whereas the URL check below does heed case.
    const std::pair<CString, ResourceType> extensions[] = {
        {u".jpg", ResourceType::Image},   {u".JPG", ResourceType::Image},        {u"jpg", ResourceType::Unknown},
        {u".qmc", ResourceType::Control}, {u".qmp", ResourceType::PageTemplate}, {u".txt", ResourceType::Unknown},
    };
    for (const auto& [extension, type] : extensions)
        EXPECT_EQ(CMediaResource::GetResourceTypeFromExtension(extension), type) << extension;

    EXPECT_TRUE(CMediaResource::IsValidURL(u"ftp://host/a"));
    EXPECT_FALSE(CMediaResource::IsValidURL(u"HTTP://host/a"));

    CMediaResource resource;
    EXPECT_TRUE(resource.AddToVersion(3) && !resource.AddToVersion(3));
    EXPECT_TRUE(resource.RemoveFromVersion(3) && !resource.RemoveFromVersion(3));
    for (const auto& [path, name] :
         {std::pair<CString, CString>{u"a/b\\c", u"c"}, {u"a\\b/c", u"c"}, {u"c", u"c"}, {u"C:x.png", u"x.png"}}) {
        resource.SetPath(path);
        EXPECT_EQ(resource.GetFileName(), name) << path;
    }
}

TEST(MediaResource, StoresTheFileOfTheFolderOrElseItsBytes)
{
    const TemporaryFolder folder;
    const std::string named = kHead + "FFFEFF01 'x' 00";
    // The folder has no x yet, so the three bytes in memory are stored with a computed checksum.
    EXPECT_EQ(Hex(Store(Logo(), folder.Path())), Hex(Bytes(named + "C2412435 03000000 'abc'")));
    // Without resources the given checksum 1 stays and the length is zero.
    EXPECT_EQ(Hex(Store(Logo(), CMediaResource::kNoResources)), Hex(Bytes(named + "01000000 00000000")));
    // Once the folder holds x, its single byte replaces abc, and checksum and length follow it.
    folder.Write(u"x", "a");
    EXPECT_EQ(Hex(Store(Logo(), folder.Path())), Hex(Bytes(named + "43BEB7E8 01000000 'a'")));
}

TEST(MediaResource, RestoresItsFileAndTheFieldsOfItsVersion)
{
    const TemporaryFolder folder;
    CMediaResource logo = Logo();
    logo.SetLanguageID(kFrench);
    logo.AddToVersion(2);
    logo.SetPortalId(8);
    logo.SetIsSystem(true);
    for (const int32_t version : {501, 502, 504, 600, 601}) {
        const CMediaResource loaded = Load(Store(logo, {}, version), folder.Path(), version);
        EXPECT_EQ(loaded.GetPath(), folder.PathOf(u"x"));
        EXPECT_EQ(folder.Read(u"x"), "abc");
        EXPECT_EQ(loaded.GetCheckSum(), kChecksumOfAbc);
        // From here on two truth values are compared, so a field must be there from its version on
        // and missing before it.
        EXPECT_EQ(loaded.GetLanguageID() == kFrench, version >= 502);
        EXPECT_EQ(loaded.GetVersions().size() == 1, version >= 504);
        EXPECT_EQ(loaded.GetPortalId() == 8, version >= 600);
        EXPECT_EQ(loaded.GetIsSystem(), version >= 601);
    }
    EXPECT_EQ(Load(Store(logo, {}), {}).GetPath(), u"x");

    // A resource stored outside keeps its full path and brings no bytes, even when a folder is
    // given.
    logo.SetStoredOutside(true);
    const CMediaResource outside = Load(Store(logo, {}), folder.Path());
    EXPECT_TRUE(outside.IsStoredOutside());
    EXPECT_EQ(outside.GetPath(), logo.GetPath());
    EXPECT_EQ(outside.GetFile(), nullptr);
}

TEST(MediaResource, TrustsNeitherTheNameNorTheContentOfAnArchive)
{
    // The part after the last separator counts as the name, so ..\..\x is written as x. A last
    // part of .. names no file: nothing is written and the path stays, yet the three bytes still
    // reach memory.
    const struct {
        const char* tail;
        CString writtenFile;
        int size;
    } cases[] = {
        {"07 '..\\..\\x' C2412435 03000000 'abc'", u"x", 3},
        {"04 'a/..' C2412435 03000000 'abc'", u"", 3},
        {"02 '..' 00000000 00000000", u"", 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.tail);
        const TemporaryFolder folder;
        const CMediaResource loaded = Load(Bytes(kHead + row.tail), folder.Path());
        EXPECT_EQ(loaded.GetPath(), row.writtenFile.IsEmpty() ? CString(u"before") : folder.PathOf(row.writtenFile));
        EXPECT_EQ(ListFolder(folder.Path()).size(), row.writtenFile.IsEmpty() ? 0U : 1U);
        EXPECT_EQ(loaded.GetFileSize(), row.size);
    }
    // A content that its checksum does not match, or that is cut short, is a damaged archive.
    for (const char* tail : {"01 'x' C2412435 03000000 'abd'", "01 'x' C2412435 FFFFFF7F 'abc'"}) {
        // The first tail carries the checksum of abc over the bytes abd; the second announces
        // 0x7FFFFFFF bytes and supplies three.
        SCOPED_TRACE(tail);
        const TemporaryFolder folder;
        EXPECT_THROW(Load(Bytes(kHead + tail), folder.Path()), CArchiveException);
        EXPECT_TRUE(ListFolder(folder.Path()).empty());
    }
}

TEST(MediaResource, MovesBetweenMemoryAndDisk)
{
    const TemporaryFolder folder;
    CMediaResource logo = Logo();
    EXPECT_TRUE(logo.SaveMemoryToDisk(folder.PathOf(u"a/b")));
    EXPECT_EQ(folder.Read(u"a/b/x"), "abc");
    EXPECT_FALSE(logo.SaveMemoryToDisk(folder.PathOf(u"a/b/x")));

    // Saving did not redirect the path, so there is still no file to read, and the failed read
    // keeps the old three bytes.
    EXPECT_FALSE(logo.ReadToMemory());
    EXPECT_EQ(logo.GetFileSize(), 3);
    logo.SetPath(folder.Write(u"y", "longer"));
    EXPECT_TRUE(logo.ReadToMemory());
    EXPECT_EQ(logo.GetFileSize(), 6);
}

TEST(MediaResource, SavesWithoutAFolderIntoTheCurrentOne)
{
    const TemporaryFolder folder;
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(ToUtf8(folder.Path()));
    const bool saved = Logo().SaveMemoryToDisk({});
    // The current folder belongs to the whole process, so it is put back before the checks.
    std::filesystem::current_path(previous);
    EXPECT_TRUE(saved);
    EXPECT_EQ(folder.Read(u"x"), "abc");
}

TEST(MediaResource, SaysWhenItsBytesCouldNotBeWritten)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no device that is always full";
    CMediaResource logo = Logo();
    // Folder and name give /dev/full, which opens but refuses data. Three bytes may wait in a
    // buffer, so the error can surface as late as the flush.
    logo.SetPath(u"full");
    EXPECT_FALSE(logo.SaveMemoryToDisk(u"/dev"));
}

TEST_F(ModelInQuestionnaire, ResourcesTravelThroughXmlWithoutTheirBytes)
{
    CMediaResource logo = Logo();
    logo.SetType(CMediaResource::GetResourceTypeFromExtension(u".MP3"));
    // This value does not fit a signed 32-bit integer, so the text form has to keep it unsigned.
    logo.SetCheckSum(0xF0000001);
    CMarkup xml;
    xml.AddElem(u"Resources");
    xml.IntoElem();
    logo.ToXML(xml, m_questionnaire);
    xml.OutOfElem();
    // FromXML looks for the next child, so the position goes back before the first one. The second
    // call then finds none and returns false.
    xml.ResetChildPos();

    ASSERT_TRUE(CMediaResource::FromXML(xml, &m_questionnaire));
    EXPECT_FALSE(CMediaResource::FromXML(xml, &m_questionnaire));
    const CMediaResource& read = m_questionnaire.GetResource(0);
    // The id 5 of the written resource arrives as the portal id.
    EXPECT_EQ(read.GetPortalId(), 5);
    EXPECT_EQ(read.GetType(), ResourceType::Sound);
    EXPECT_EQ(read.GetCheckSum(), 0xF0000001);
    EXPECT_EQ(read.GetPath(), logo.GetPath());
    EXPECT_EQ(read.GetFileSize(), 0);
}

}  // namespace
}  // namespace velto
