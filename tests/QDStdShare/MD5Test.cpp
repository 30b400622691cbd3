// QDStdShare - base library tests
// CQDMD5 and the shared one-shot digest: the RFC 1321 test suite, empty input, reuse and bad arguments.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "QDMD5.h"
#include "VLMD5Digest.h"
#include "support/FamilyExceptionCapture.h"

namespace
{

// Checks MD5 digests made by the CQDMD5 object and by the one-shot vlq::MD5Digest against one
// table of known messages. Hex turns the sixteen raw bytes into lower-case text that compares
// directly with the table. The two interfaces differ on empty input: the object gives the digest
// of the empty message, while the function returns 0 and writes nothing. Errors of the object
// arrive as exceptions, which CatchFamily hands back for inspection.
std::string Hex(const unsigned char* digest)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < 16; ++i)
    {
        // The high half of the byte comes first: 0xd4 gives 13 and then 4, the characters d and 4.
        text += digits[digest[i] >> 4];
        text += digits[digest[i] & 0x0F];
    }
    return text;
}

struct SuiteRow
{
    const char* message;
    const char* digest;
};

// The test suite of RFC 1321, appendix A.5.
const SuiteRow kSuite[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

} // namespace

TEST(MD5Test, RFC1321Suite)
{
    for (const SuiteRow& row : kSuite)
    {
        CQDMD5 md5;
        EXPECT_TRUE(md5.Compute(row.message, static_cast<int>(std::strlen(row.message))));
        EXPECT_EQ(Hex(md5.GetDigest()), row.digest) << '"' << row.message << '"';
        EXPECT_EQ(md5.GetDigestSize(), 16);
    }
}

TEST(MD5Test, SharedDigestRoutine)
{
    for (const SuiteRow& row : kSuite)
    {
        const int length = static_cast<int>(std::strlen(row.message));
        // A zero length makes the function return 0, as checked below, so the row with the empty
        // message has no digest to compare here.
        if (length == 0)
            continue;
        unsigned char digest[16] = {};
        EXPECT_EQ(vlq::MD5Digest(reinterpret_cast<const unsigned char*>(row.message), digest, length), 1);
        EXPECT_EQ(Hex(digest), row.digest) << '"' << row.message << '"';
    }

    // Nothing to digest: 0, and the buffer is left as it was.
    unsigned char digest[16];
    // The 0xAA fill makes a stray write visible, even one that only zeroes the buffer.
    std::memset(digest, 0xAA, sizeof(digest));
    const unsigned char data[3] = {'a', 'b', 'c'};
    EXPECT_EQ(vlq::MD5Digest(data, digest, 0), 0);
    EXPECT_EQ(vlq::MD5Digest(data, digest, -1), 0);
    EXPECT_EQ(vlq::MD5Digest(nullptr, digest, 3), 0);
    EXPECT_EQ(vlq::MD5Digest(data, nullptr, 3), 0);
    for (unsigned char byte : digest)
        EXPECT_EQ(byte, 0xAA);
}

// An empty password digests to the MD5 of nothing, never to zeros or to the previous digest.
TEST(MD5Test, EmptyInputAfterEarlierDigestGivesEmptyMessageDigest)
{
    CQDMD5 md5;
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(md5.GetDigest()[i], 0);
    ASSERT_TRUE(md5.Compute("secret", 6));
    EXPECT_TRUE(md5.Compute("", 0));
    EXPECT_EQ(Hex(md5.GetDigest()), "d41d8cd98f00b204e9800998ecf8427e");
    // Null data is accepted as long as the length is 0; with a length of 4 it raises an exception,
    // as the next test shows.
    EXPECT_TRUE(md5.Compute(nullptr, 0));
    EXPECT_EQ(Hex(md5.GetDigest()), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(MD5Test, InvalidArgumentsLeaveNoStaleDigest)
{
    struct Row
    {
        const char* name;
        const void* data;
        int length;
    } rows[] = {
        {"null data with a length", nullptr, 4},
        {"negative length", "abc", -1},
    };
    for (const Row& row : rows)
    {
        CQDMD5 md5;
        // A valid digest is computed first, so the zeros expected after the failing call prove
        // that the old result was wiped.
        ASSERT_TRUE(md5.Compute("abc", 3));
        TQDExceptionHolder ex = CatchFamily([&] { md5.Compute(row.data, row.length); });
        ASSERT_TRUE(ex) << row.name;
        EXPECT_STREQ(ex->GetName().GetBuffer(), "EQDInvalidParamException") << row.name;
        EXPECT_STREQ(ex->GetModule().GetBuffer(), "QDMDQDPCEncrypt") << row.name;
        EXPECT_STREQ(ex->GetFile().GetBuffer(), "QDMD5") << row.name;
        EXPECT_EQ(Hex(md5.GetDigest()), "00000000000000000000000000000000") << row.name;
    }
}

TEST(MD5Test, BinaryDataWithZeroBytes)
{
    const unsigned char data[4] = {0x00, 0x01, 0x00, 0xFF};
    CQDMD5 withZeros;
    withZeros.Compute(data, 4);
    CQDMD5 prefix;
    prefix.Compute(data, 1);
    // Both inputs begin with the same zero byte. If the data were read as a C string instead of by
    // its length, both would stop there and the digests would be equal.
    EXPECT_NE(Hex(withZeros.GetDigest()), Hex(prefix.GetDigest()));
    EXPECT_EQ(Hex(prefix.GetDigest()), "93b885adfe0da089cdf634904fd59f71"); // MD5 of one zero byte
}
