#include "foundation/guid.h"

#include <random>

#include "platform/archive.h"
#include "platform/file.h"
#include "support/printers.h"

namespace velto {
namespace {

constexpr const char16_t* kBare = u"0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9";
constexpr const char16_t* kRegistry = u"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}";

TEST(Guid, ReadsAndWritesItsTextForms)
{
    const CGuid guid(kBare);
    EXPECT_EQ(guid, (GUID{0x0A1B2C3D, 0x4E5F, 0x6071, {0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9}}));
    EXPECT_EQ(guid.ToString(), kRegistry);
    EXPECT_EQ(guid.ToAccessDB(), u"{guid {0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}}");
    EXPECT_EQ(guid.ToSqlDB(), u"{guid'0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9'}");

    CGuid fromAccess;
    CGuid fromSql;
    fromAccess.FromAccessDB(guid.ToAccessDB());
    fromSql.FromSqlDB(guid.ToSqlDB());
    EXPECT_EQ(fromAccess, guid);
    EXPECT_EQ(fromSql, guid);
    EXPECT_EQ(CGuid(CString(kRegistry)), guid);
    EXPECT_TRUE(CGuid(kRegistry).IsNull());
}

TEST(Guid, KeepsItsValueWhenATextDoesNotParse)
{
    CGuid guid(kBare);
    for (const CString text :
         {u"", u"{", u"11111111-1111-1111-1111-11111111111", u"11111111-1111-1111-1111-11111111111g",
          u"11111111+1111-1111-1111-111111111111", u"11111111-1111-1111-1111-1111111111111"}) {
        guid = text;
        guid.FromAccessDB(text);
        guid.FromSqlDB(text);
        EXPECT_EQ(guid.ToString(), kRegistry) << text;
    }
}

TEST(Guid, WritesEveryValueInItsFixedLayoutOfCapitalHexadecimalDigits)
{
    std::mt19937 random(1712);
    std::uniform_int_distribution<uint32_t> draw;
    for (int i = 0; i < 2000; ++i) {
        GUID guid{draw(random), static_cast<uint16_t>(draw(random)), static_cast<uint16_t>(draw(random)), {}};
        for (uint8_t& byte : guid.Data4)
            byte = static_cast<uint8_t>(draw(random));
        if (i < 2)
            guid = i == 0 ? GUID{} : GUID{0xFFFFFFFF, 0xFFFF, 0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
        const auto& tail = guid.Data4;
        const CString expected =
            Formatted(u"{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.Data1, guid.Data2, guid.Data3,
                      tail[0], tail[1], tail[2], tail[3], tail[4], tail[5], tail[6], tail[7]);
        ASSERT_EQ(CGuid(guid).ToString(), expected) << i;
        ASSERT_EQ(CGuid(expected), CGuid(guid)) << i;
    }
}

TEST(Guid, NewOnesDifferAndAreOrderedAsTheirTexts)
{
    for (int i = 0; i < 50; ++i) {
        CGuid first;
        CString second;
        ASSERT_TRUE(CGuid::Create(first) && CGuid::Create(second));
        EXPECT_EQ(second[15], u'4');
        EXPECT_NE(first, CGuid(second));
        EXPECT_EQ(first < CGuid(second), first.ToString() < second);
    }
}

TEST(Guid, IsArchivedAsItsRegistryForm)
{
    CMemFile file;
    CArchive out(&file, CArchive::Mode::Store);
    out << CGuid(kBare) << CString(kBare) << CString(u"bad") << CString(u"bad");
    out.Close();

    file.SeekToBegin();
    CArchive in(&file, CArchive::Mode::Load);
    CString text;
    CGuid kept;
    GUID cleared{1};
    in >> text >> kept >> kept >> cleared;
    EXPECT_EQ(text, kRegistry);
    EXPECT_EQ(kept.ToString(), kRegistry);
    EXPECT_EQ(cleared, GUID());
}

}  // namespace
}  // namespace velto
