#include <algorithm>
#include <limits>
#include <stdexcept>

#include "foundation/coder_keys.h"
#include "foundation/crypter.h"
#include "foundation/qor_crypto.h"
#include "platform/crypto.h"
#include "support/printers.h"

namespace velto {
namespace {

constexpr uint64_t kLargestNumber = (uint64_t{1} << 40) - 1;

TEST(InterviewKey, MatchesAKeyComputedWithAnotherRc2)
{
    EXPECT_EQ(CCrypter::CodeNumber16(987654321, 1234), u"4F32USUBEUTR1HGA");
    EXPECT_EQ(CCrypter::CodeNumber16(int64_t{987654321}, 1234 + 12960), u"4F32USUBEUTR1HGA");
    int64_t number = 0;
    EXPECT_TRUE(CCrypter::DecodeNumber16(u"4F32USUBEUTR1HGA", number));
    EXPECT_EQ(number, 987654321);
}

TEST(InterviewKey, DecodesOnlyUnderItsOwnBaseText)
{
    EXPECT_FALSE(SetInterviewKeyBase("too short"));
    for (const uint64_t number : {uint64_t{0}, kLargestNumber}) {
        const CString key = CCrypter::CodeNumber16(number, 12959);
        uint64_t decoded = 1;
        EXPECT_TRUE(CCrypter::DecodeNumber16(key, decoded));
        EXPECT_EQ(decoded, number);
        ASSERT_TRUE(SetInterviewKeyBase("0123456789abcdef"));
        EXPECT_FALSE(CCrypter::DecodeNumber16(key, decoded));
        SetInterviewKeyBase(kDefaultInterviewKeyBase);
    }
}

TEST(InterviewKey, RefusesNumbersOutOfRangeAndDamagedKeys)
{
    EXPECT_EQ(CCrypter::CodeNumber16(kLargestNumber + 1, 0), u"");
    EXPECT_EQ(CCrypter::CodeNumber16(-1, 0), u"");
    EXPECT_EQ(CCrypter::CodeNumber16((int64_t{1} << 32) + 5, 0), u"");

    const CString keys[] = {u"4F32USUBEUTR1HGB", u"4F32USUBEUTR1HG",  u"4F32USUBEUTR1HGA0",
                            u"4f32usubeutr1hga", u"4F3ZZZZZZZZZZZZZ", CCrypter::CodeNumber16(kLargestNumber, 0)};
    for (const CString& key : keys) {
        int32_t number = -5;
        EXPECT_FALSE(CCrypter::DecodeNumber16(key, number)) << key;
        EXPECT_EQ(number, -5);
    }
}

TEST(InterviewKey, LetterKeysAreStillDecodedAndChecked)
{
    for (const int32_t number : {0, 25, 26, 123456, 11881375}) {
        const CString key = CCrypter::CodeNumber16_old(number, static_cast<uint32_t>(number));
        EXPECT_TRUE(std::ranges::all_of(key, IsAsciiLetter)) << key;
        int32_t decoded = -1;
        EXPECT_TRUE(CCrypter::DecodeNumber16(key, decoded));
        EXPECT_EQ(decoded, number);
    }
    EXPECT_EQ(CCrypter::CodeNumber16_old(11881376, 1), u"");

    const CString key = CCrypter::CodeNumber16_old(123456, 9);
    for (int place = 0; place < key.GetLength(); ++place) {
        CString damaged = key;
        damaged.SetAt(place, key[place] == u'A' ? u'B' : u'A');
        int32_t decoded = 0;
        EXPECT_TRUE(!CCrypter::DecodeNumber16(damaged, decoded) || decoded == 123456) << damaged;
    }
}

TEST(Base36, CodesGroupsOfEightBytesWithinTheBuffer)
{
    const uint8_t bytes[9] = {0x10, 0x05};
    EXPECT_EQ(CCrypter::EncodeBase36(bytes, 8), u"00000000000100");
    EXPECT_EQ(CCrypter::EncodeBase36(bytes, 9), u"");

    CByteArray buffer(9, 0);
    EXPECT_EQ(CCrypter::DecodeBase36(u"00000000000100", buffer.data(), 9), 8);
    EXPECT_EQ(buffer, CByteArray(bytes, bytes + 9));
    EXPECT_EQ(CCrypter::DecodeBase36(u"03W5E11264SGSG", buffer.data(), 9), 9);
    EXPECT_EQ(buffer, (CByteArray{1, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(CCrypter::DecodeBase36(u"", buffer.data(), 9), 0);
    EXPECT_EQ(CCrypter::DecodeBase36(u"00000000000100", buffer.data(), 8), -1);
    EXPECT_EQ(CCrypter::DecodeBase36(CString(u'0', 28), buffer.data(), 9), -1);
}

TEST(QorCoder, GivesTextsThatCanStandInAUrl)
{
    const qor::Crypto coder;
    EXPECT_EQ(coder.Encrypt(-1234), u"W1ReR1s=");
    for (const int number : {0, 1, -1, 999999999, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
        const CString text = coder.Encrypt(number);
        EXPECT_EQ(text.FindOneOf(u"+/\r\n"), -1);
        EXPECT_EQ(coder.Decrypt(text), number);
    }
}

TEST(QorCoder, RefusesTextsThatHoldNoNumber)
{
    // Under a key of zero bytes a coded text is plain Base64.
    ASSERT_TRUE(SetQorKey(std::string(kQorKeyLength, '\0')));
    const qor::Crypto coder;
    SetQorKey(kDefaultQorKey);
    const auto decrypt = [&](const std::string& text) { return coder.Decrypt(FromUtf8(Base64Encode(AsBytes(text)))); };

    EXPECT_EQ(decrypt(""), -1);
    EXPECT_EQ(decrypt(" +12x"), 12);
    EXPECT_THROW(decrypt("x"), std::invalid_argument);
    EXPECT_THROW(decrypt("2147483648"), std::out_of_range);
    EXPECT_THROW(decrypt(std::string(33, '0')), std::invalid_argument);
    EXPECT_THROW(coder.Decrypt(u"!!"), std::invalid_argument);
}

}  // namespace
}  // namespace velto
