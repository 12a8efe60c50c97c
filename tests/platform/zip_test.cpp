/*
 * Writes an archive with CZipWriter and reads it back through CZipReader, then reads a small fixed
 * archive from memory after damaging it at every position. Damage may make opening or unzipping
 * fail, but must not produce different contents.
 */
#include "platform/zip.h"

#include <string>

#include "platform/crypto.h"
#include "support/printers.h"
#include "support/temporary_folder.h"

namespace velto {
namespace {

TEST(Zip, RoundTripsThroughAFile)
{
    const TemporaryFolder folder;
    CByteArray large(300000);
    ASSERT_TRUE(FillRandom(large));
    CZipWriter writer;
    ASSERT_TRUE(writer.AddBytes(u"Dossier\\été.bin", large) && writer.AddBytes(u"empty", {}));
    ASSERT_TRUE(writer.AddFile(u"copy.txt", folder.Write(u"source.txt", "text")));
    // A missing source file adds no entry, which is why three are counted below.
    EXPECT_FALSE(writer.AddFile(u"none", folder.PathOf(u"none")));
    ASSERT_TRUE(writer.FinishToFile(folder.PathOf(u"a.zip")));
    // Finishing closes the writer to further entries.
    EXPECT_FALSE(writer.AddFolder(u"late"));

    const auto reader = CZipReader::OpenFile(folder.PathOf(u"a.zip"));
    ASSERT_TRUE(reader);
    ASSERT_EQ(reader->GetEntries().size(), 3U);
    // Backslashes are stored as slashes, and FindEntry accepts either form and any case.
    EXPECT_EQ(reader->GetEntries()[0].name, u"Dossier/été.bin");
    EXPECT_TRUE(reader->UnzipToFile(2, folder.PathOf(u"out.txt")));
    EXPECT_EQ(folder.Read(u"out.txt"), "text");
    EXPECT_TRUE(reader->Unzip(reader->FindEntry(u"dossier\\ÉTÉ.bin")) == large);
    // An empty entry gives an empty array, unlike a missing entry, which gives no value.
    EXPECT_EQ(reader->Unzip(1), CByteArray());
    EXPECT_FALSE(reader->Unzip(reader->FindEntry(u"none")));
}

/// One deflated entry "data" that holds "hello hello hello", written by another tool.
CByteArray ForeignArchive()
{
    return Base64Decode("UEsDBBQAAAAIAEaFml2AiPnlCgAAABEAAAAEAAAAZGF0YctIzcnJV8hAkABQSwECFAMUAAAACABGhZpd"
                        "gIj55QoAAAARAAAABAAAAAAAAAAAAAAAgAEAAAAAZGF0YVBLBQYAAAAAAQABADIAAAAsAAAAAAA=")
        .value();
}

TEST(Zip, NeverGivesWrongBytesForADamagedArchive)
{
    const CByteArray intact = ForeignArchive();
    const ByteView text = AsBytes("hello hello hello");
    const CByteArray expected(text.begin(), text.end());
    EXPECT_EQ(CZipReader::OpenMemory(intact)->Unzip(0), expected);

    for (size_t position = 0; position < intact.size(); ++position) {
        CByteArray flipped = intact;
        flipped[position] ^= 0xFF;
        // Tries the image with one byte inverted and the image cut off before that byte.
        for (const ByteView image : {ByteView(flipped), ByteView(intact).first(position)}) {
            if (const auto reader = CZipReader::OpenMemory(image)) {
                // A refusal counts as success through value_or, so this fails just when other
                // bytes come back.
                EXPECT_EQ(reader->Unzip(0).value_or(expected), expected) << position;
            }
        }
    }
}

}  // namespace
}  // namespace velto
