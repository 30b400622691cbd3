// QDStdShare - base library tests
// CQDARC4: the argument and key checks, and that the output buffer passes through unchanged.
#include <gtest/gtest.h>

#include <vector>

#include "QDARC4.h"
#include "support/FamilyExceptionCapture.h"

namespace
{
// Checks that CQDARC4 refuses a missing key and bad arguments with the same exception, and that an
// accepted Crypt call leaves the output buffer as it was. Each refused call runs inside
// CatchFamily, and ExpectNullObject compares the name, module and file of what it caught.
const unsigned char kKey[32] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                                17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};

void ExpectNullObject(const TQDExceptionHolder& ex, const char* what)
{
    // Stops this helper when nothing was caught, so the lines below do not dereference an empty
    // holder. The calling test still goes on.
    ASSERT_TRUE(ex) << what;
    EXPECT_STREQ(ex->GetName().GetBuffer(), "EQDNullObjectException") << what;
    EXPECT_STREQ(ex->GetModule().GetBuffer(), "QDMDQDPCEncrypt") << what;
    EXPECT_STREQ(ex->GetFile().GetBuffer(), "QDARC4") << what;
}
} // namespace

TEST(ARC4Test, CryptLeavesOutputAsTheCallerFilledIt)
{
    CQDARC4 stage;
    stage.SetKey(kKey, sizeof(kKey));
    const std::vector<unsigned char> payload = {0x00, 0x41, 0xFF, 0x10, 0x20};
    std::vector<unsigned char> out = payload;
    stage.Crypt(payload.data(), out.data(), static_cast<int>(out.size()));
    // This alone would also hold if Crypt copied its input, since out began as the payload; the
    // 0xCC buffer below tells the two apart.
    EXPECT_EQ(out, payload);

    // Whatever the input, the output buffer is not written.
    std::vector<unsigned char> untouched(5, 0xCC);
    stage.Crypt(payload.data(), untouched.data(), static_cast<int>(untouched.size()));
    EXPECT_EQ(untouched, std::vector<unsigned char>(5, 0xCC));
}

TEST(ARC4Test, CryptBeforeSetKeyFails)
{
    CQDARC4 stage;
    unsigned char in[4] = {1, 2, 3, 4};
    unsigned char out[4] = {};
    ExpectNullObject(CatchFamily([&] { stage.Crypt(in, out, 4); }), "no key");

    // A refused key does not count as set.
    ExpectNullObject(CatchFamily([&] { stage.SetKey(kKey, 0); }), "empty key");
    ExpectNullObject(CatchFamily([&] { stage.Crypt(in, out, 4); }), "still no key");
}

TEST(ARC4Test, InvalidArguments)
{
    CQDARC4 stage;
    ExpectNullObject(CatchFamily([&] { stage.SetKey(nullptr, 32); }), "null key");
    ExpectNullObject(CatchFamily([&] { stage.SetKey(kKey, -1); }), "negative key length");
    // A valid key is needed here: without one every row would raise the same exception for the
    // missing key, and the argument checks would go untested.
    stage.SetKey(kKey, sizeof(kKey));

    unsigned char buffer[4] = {};
    struct Row
    {
        const char* name;
        const unsigned char* in;
        unsigned char* out;
        int length;
    } rows[] = {
        {"null in", nullptr, buffer, 4},
        {"null out", buffer, nullptr, 4},
        {"zero length", buffer, buffer, 0},
        {"negative length", buffer, buffer, -4},
    };
    for (const Row& row : rows)
        ExpectNullObject(CatchFamily([&] { stage.Crypt(row.in, row.out, row.length); }), row.name);
}
