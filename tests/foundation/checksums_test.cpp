/*
 * Compares the checksum and keyed digest functions with known values. The CRC tests run the same
 * algorithm over memory, wide texts and files, and check the status codes for files that cannot be
 * read. The HMAC test feeds a table of keys and texts through the digest and its conversion to
 * hexadecimal.
 */
#include <string>

#include "foundation/crc32.h"
#include "foundation/encryption.h"
#include "foundation/hmac_sha1.h"
#include "support/printers.h"
#include "support/temporary_folder.h"

namespace velto {
namespace {

TEST(Crc32, IsTheStandardOneForMemoryTextsAndFiles)
{
    // CBF43926 is the usual check value of CRC-32 for these nine digits.
    EXPECT_EQ(CCrc32::CalcCrc32("123456789", 9), 0xCBF43926);
    EXPECT_EQ(CCrc32::CalcCrc32(nullptr, 0), 0U);
    uint32_t crc = 0;
    // The escape takes four digits, so the text is U+0131 followed by 23456789. The low byte of
    // U+0131 is 0x31, the digit 1, so the equal result shows that only the low byte of each
    // character counts.
    CCrc32::StringCrc32(u"\u013123456789", crc);
    EXPECT_EQ(crc, 0xCBF43926);

    const TemporaryFolder folder;
    // The odd length leaves a partial last block for a reader that works in blocks of even size.
    const std::string large(200001, 'x');
    EXPECT_EQ(CCrc32::FileCrc32Win32(folder.Write(u"large", large), crc), CCrc32::kSuccess);
    EXPECT_EQ(crc, CCrc32::CalcCrc32(large.data(), large.size()));
    EXPECT_EQ(CCrc32::FileCrc32Filemap(folder.PathOf(u"none"), crc), CCrc32::kFileNotFound);
    // A failure resets the value, which still held the checksum of the large file.
    EXPECT_EQ(crc, 0U);
    EXPECT_EQ(CCrc32::FileCrc32Win32(folder.PathOf(u"no/file"), crc), CCrc32::kPathNotFound);
    EXPECT_NE(CCrc32::FileCrc32Win32(folder.Path(), crc), CCrc32::kSuccess);
}

TEST(HmacSha1, GivesThePublishedDigestsAndTakesLongTexts)
{
    const struct {
        std::string key;
        std::string text;
        CString digest;
    } cases[] = {
        {std::string(20, '\x0B'), "Hi There", u"b617318655057264e28bc0b6fb378c8ef146be00"},
        {"Jefe", "what do ya want for nothing?", u"effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {std::string(20, '\xAA'), std::string(50, '\xDD'), u"125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
        {"\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19",
         std::string(50, '\xCD'), u"4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
        {std::string(20, '\x0C'), "Test With Truncation", u"4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
        {std::string(80, '\xAA'), "Test Using Larger Than Block-Size Key - Hash Key First",
         u"aa4ae5e15272d00e95705637ce8a3b55ed402112"},
        {std::string(80, '\xAA'), "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
         u"e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
        // A key of one block is used as it stands; one byte more and it is hashed first.
        {std::string(64, 'k'), "x", u"2c31eadf68d9ba971ad29339d28ce725b03c11f6"},
        {std::string(65, 'k'), "x", u"7209aca75ec680871725fd309aa689746677dbd4"},
        {"", "", u"fbdb1d1b18aa6c08324b7d64b71fb76370690e1d"},
        {"key", std::string(5000, 'a'), u"51eae3dd67215c6b8d9dc7457b3c39fa2c2984ce"},
    };
    for (const auto& [key, text, expected] : cases) {
        uint8_t digest[CHMAC_SHA1::kDigestLength];
        // The text comes before the key, and a new object for each row keeps one digest from
        // affecting the next.
        CHMAC_SHA1().HMAC_SHA1(AsBytes(text).data(), CountOf(text), AsBytes(key).data(), CountOf(key), digest);
        CString hex;
        CEncryption::ByteArrayToHexString(digest, hex);
        EXPECT_EQ(hex, expected);
    }
}

}  // namespace
}  // namespace velto
