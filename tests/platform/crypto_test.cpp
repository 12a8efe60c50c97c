/*
 * Compares digests with published test vectors, written in Base64, and fixes which departures from
 * strict Base64 the decoder accepts.
 */
#include "platform/crypto.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

TEST(Crypto, HashesGiveThePublishedDigests)
{
    EXPECT_EQ(Base64Encode(Sha1(AsBytes("abc"))), "qZk+NkcGgWq6PiVxeFDCbJzQ2J0=");
    EXPECT_EQ(Base64Encode(Sha256(AsBytes("abc"))), "ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0=");
    EXPECT_EQ(Base64Encode(HmacSha256(AsBytes("Jefe"), AsBytes("what do ya want for nothing?"))),
              "W9zBRr9gdU5qBCQmCJV1x1oAPwidJzmDnexYuWTsOEM=");
}

TEST(Crypto, Base64ForgivesOnlyLayoutAndMissingPadding)
{
    for (const char* text : {"YWJjZA==", "YWJj\r\nZA==\r\n", " YWJjZA"})
        EXPECT_EQ(Base64Decode(text), (CByteArray{'a', 'b', 'c', 'd'})) << text;
    // Refused are a lone digit, which holds only six bits, data after padding, a character of the
    // URL alphabet, surplus padding and bytes outside ASCII.
    for (const char* text : {"Y", "YQ==YQ==", "YW-j", "YQ===", "\xC3\xA9"})
        EXPECT_FALSE(Base64Decode(text)) << text;
}

}  // namespace
}  // namespace velto
