#include "foundation/encryption.h"

#include <numeric>

#include "support/printers.h"

namespace velto {
namespace {

CEncryptionKey CountingKey(uint8_t firstByte)
{
    CByteArray bytes(32);
    std::iota(bytes.begin(), bytes.end(), firstByte);
    return {bytes, CEncryptionKey::NoPEM};
}

CByteArray FromHex(const CString& text)
{
    CByteArray bytes;
    EXPECT_TRUE(CEncryption::HexStringToByteArray(text, bytes));
    return bytes;
}

// The cipher texts were computed with the openssl command.
TEST(Encryption, WritesATagAndAesCbcUnderAZeroIv)
{
    CEncryption encryption;
    CString hex;
    EXPECT_FALSE(encryption.EncryptInt(1, hex));
    ASSERT_TRUE(encryption.Initialize(CountingKey(0), false, true));

    EXPECT_TRUE(encryption.EncryptString(CString(u"café\0cut", 8), hex));
    EXPECT_EQ(hex, u"037e5d2e8f55ecb78759c39613a63c87e8");
    EXPECT_TRUE(encryption.EncryptLong(-2, hex));
    EXPECT_EQ(hex, u"01fea1b24a03b3ed809b1d4fc1953b6639");
    EXPECT_TRUE(encryption.EncryptInt(-2, hex));
    EXPECT_EQ(hex, u"02fea1b24a03b3ed809b1d4fc1953b6639");
    EXPECT_TRUE(encryption.EncryptDouble(1.5, hex));
    EXPECT_EQ(hex, u"04e3e4a306fd2f9f5ae63c0523b001ed2f");

    ASSERT_TRUE(encryption.Initialize(CountingKey(1), false, true));
    EXPECT_TRUE(encryption.EncryptString(u"café", hex));
    EXPECT_EQ(hex, u"03b8c74560f9951f6acd97c5d0b7ad7958");
}

TEST(Encryption, ReadsBackWhatItWroteInEveryMode)
{
    for (const bool randomIV : {false, true}) {
        for (const bool tags : {false, true}) {
            CEncryption encryption;
            ASSERT_TRUE(encryption.Initialize(CountingKey(0), randomIV, tags));
            for (const CString text : {u"", u"sixteen letters!"}) {
                CByteArray first;
                CByteArray second;
                CString read = u"unset";
                ASSERT_TRUE(encryption.EncryptString(text, first) && encryption.EncryptString(text, second));
                EXPECT_EQ(CountOf(first), tags + (randomIV ? 16 : 0) + text.GetLength() + 16);
                EXPECT_EQ(first != second, randomIV);
                EXPECT_TRUE(encryption.DecryptString(first, read));
                EXPECT_EQ(read, text);
            }
            CByteArray bytes;
            double number = 0;
            EXPECT_TRUE(encryption.EncryptDouble(-0.1, bytes) && encryption.DecryptDouble(bytes, number));
            EXPECT_EQ(number, -0.1);
        }
    }
}

TEST(Encryption, RefusesAWrongTagLengthOrPadding)
{
    CEncryption encryption;
    ASSERT_TRUE(encryption.Initialize(CountingKey(0), false, true));
    int32_t value = 9;
    for (const CString hex : {u"", u"01", u"02fea1b24a03b3ed809b1d4fc1953b6639", u"01fea1b24a03b3ed809b1d4fc1953b66",
                              u"01fea1b24a03b3ed809b1d4fc1953b6638", u"01e3e4a306fd2f9f5ae63c0523b001ed2f"})
        EXPECT_FALSE(encryption.DecryptLong(FromHex(hex), value)) << hex;
    EXPECT_EQ(value, 9);
    EXPECT_TRUE(encryption.DecryptLong(FromHex(u"01 FEA1b24a03b3ed809b1d4fc1953b6639"), value));
    EXPECT_EQ(value, -2);

    CByteArray bytes;
    EXPECT_FALSE(CEncryption::HexStringToByteArray(u"abc", bytes));
    EXPECT_FALSE(encryption.Initialize(CEncryptionKey(CByteArray(16), u""), false, true));
    EXPECT_FALSE(encryption.IsInitialized());
}

// A wrong key passes the padding of a one-block text about once in 256 keys; the text that it gives is then almost
// never UTF-8, which every text is encrypted as, so that such a key opens no text.
TEST(Encryption, OpensNoTextUnderAWrongKeyWhosePaddingHappensToCheck)
{
    CEncryption right;
    ASSERT_TRUE(right.Initialize(CountingKey(0), false, true));
    CByteArray written;
    ASSERT_TRUE(right.EncryptString(u"a@example.org", written));
    int paddingChecks = 0;
    for (uint32_t number = 1; number <= 2000; ++number) {
        CByteArray bytes(32, 0x5a);
        for (int byte = 0; byte < 4; ++byte)
            bytes[byte] = static_cast<uint8_t>(number >> (8 * byte));
        CEncryption wrong;
        ASSERT_TRUE(wrong.Initialize({bytes, CEncryptionKey::NoPEM}, false, true));
        CByteArray plain;
        paddingChecks += int{wrong.Decrypt(written, plain, 1)};
        CString text = u"unset";
        EXPECT_FALSE(wrong.DecryptString(written, text)) << number;
        EXPECT_EQ(text, u"unset");
    }
    EXPECT_GT(paddingChecks, 0);
}

TEST(EncryptionKey, ARandomIvDoesNotStayOnTheKey)
{
    CEncryptionKey key = CountingKey(0);
    CByteArray bytes;
    ASSERT_TRUE(key.Open() && key.Encrypt(AsBytes("x"), true, bytes, 0));
    ASSERT_TRUE(key.Encrypt(AsBytes("caf\xC3\xA9"), false, bytes, 0));
    EXPECT_EQ(bytes, FromHex(u"7e5d2e8f55ecb78759c39613a63c87e8"));
    EXPECT_FALSE(key.Decrypt(bytes, true, bytes, 1));
    EXPECT_FALSE(CEncryptionKey(key).IsOpened());
}

TEST(EncryptionKey, AWrappedKeyOpensOnlyWithItsPrivateKey)
{
    CString privateKey;
    CString publicKey;
    ASSERT_TRUE(CEncryptionKey::GeneratePublicPrivateKeyPairRSA(privateKey, publicKey, true));
    EXPECT_TRUE(privateKey.StartsWith(u"-----BEGIN RSA PRIVATE KEY-----\r\nMIIC"));
    EXPECT_TRUE(publicKey.StartsWith(u"-----BEGIN PUBLIC KEY-----\r\nMIGfMA0GCSqGSIb3DQEBAQUA"));
    EXPECT_TRUE(publicKey.EndsWith(u"\r\n-----END PUBLIC KEY-----"));

    CByteArray wrapped;
    ASSERT_TRUE(CountingKey(0).Export(wrapped, publicKey));
    CEncryption encryption;
    CString text;
    ASSERT_TRUE(encryption.Initialize(CEncryptionKey(wrapped, privateKey), false, true));
    EXPECT_TRUE(encryption.DecryptString(FromHex(u"037e5d2e8f55ecb78759c39613a63c87e8"), text));
    EXPECT_EQ(text, u"café");

    CEncryptionKey generated;
    CByteArray raw;
    ASSERT_TRUE(CEncryptionKey::GenerateKey(generated, privateKey));
    EXPECT_EQ(generated.GetKeySize(), 128U);
    EXPECT_TRUE(generated.Export(raw, CEncryptionKey::NoPEM));
    EXPECT_EQ(raw.size(), 32U);
    EXPECT_FALSE(generated.IsOpened());

    EXPECT_FALSE(CEncryptionKey(wrapped, publicKey).Open());
    EXPECT_FALSE(CEncryptionKey(wrapped, u"-----BEGIN").Open());
}

TEST(EncryptionKey, RsaTakesKeysWithoutMarkersAndOaepPadding)
{
    CString privateKey;
    CString publicKey;
    ASSERT_TRUE(CEncryptionKey::GeneratePublicPrivateKeyPairRSA(privateKey, publicKey, false));
    EXPECT_EQ(privateKey.Find(u"\r\n"), 64);
    CByteArray cipher;
    CByteArray plain;
    ASSERT_TRUE(CEncryptionKey::EncryptRSA(publicKey, AsBytes("secret"), cipher, true));
    EXPECT_TRUE(CEncryptionKey::DecryptRSA(privateKey, cipher, plain, true));
    EXPECT_EQ(AsChars(plain), "secret");
    EXPECT_FALSE(CEncryptionKey::EncryptRSA(publicKey, CByteArray(128), cipher, false));

    ASSERT_TRUE(CEncryptionKey::GeneratePublicPrivateKeyPairRSA(privateKey, publicKey, false));
    EXPECT_FALSE(CEncryptionKey::DecryptRSA(privateKey, cipher, plain, true));
}

}  // namespace
}  // namespace velto
