// QDStdShare tests
// GUIDUtilityTest: GUID creation, text form and parsing.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "QDGUIDUtility.h"

namespace
{
// The lower-case form with braces, which is also what FormatGUIDString returns when both flags are
// false.
constexpr const char* kText = "{6ba7b810-9dad-11d1-80b4-00c04fd430c8}";

// Compares the whole structure with a zeroed one, so a single leftover byte in any field makes it
// false.
bool IsZero(const QD_GUID& guid)
{
    static const QD_GUID zero{};
    return std::memcmp(&guid, &zero, sizeof(zero)) == 0;
}

TEST(GUIDUtilityTest, ParsesGroupsInTextOrder)
{
    QD_GUID guid;
    ASSERT_TRUE(CQDGUIDUtility::ParseGUIDString(kText, &guid));
    // The first three groups are read as numbers, whatever the byte order of the machine. The last
    // two groups are stored byte by byte in text order, so 80b4 fills the first two bytes of
    // bData4.
    EXPECT_EQ(guid.ulData1, 0x6ba7b810u);
    EXPECT_EQ(guid.usData2, 0x9dad);
    EXPECT_EQ(guid.usData3, 0x11d1);
    const uint8_t last[8] = {0x80, 0xb4, 0x00, 0xc0, 0x4f, 0xd4, 0x30, 0xc8};
    EXPECT_EQ(std::memcmp(guid.bData4, last, sizeof(last)), 0);
}

// One text and whether the parser must accept it; the name becomes part of the test name.
struct ParseCase
{
    const char* name;
    const char* text;
    bool accepted;
};

class ParseGUIDTest : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(ParseGUIDTest, AcceptsOnlyTheTwoForms)
{
    const ParseCase& c = GetParam();
    QD_GUID guid;
    // The 0xAB fill makes sure that a zero GUID after a refusal was written by the parser and
    // wasn't there by chance.
    std::memset(&guid, 0xAB, sizeof(guid));
    EXPECT_EQ(CQDGUIDUtility::ParseGUIDString(c.text, &guid), c.accepted);
    if (!c.accepted)
    {
        EXPECT_TRUE(IsZero(guid));
    }
    else
    {
        EXPECT_EQ(guid.ulData1, 0x6ba7b810u);
    }
}

// The refused texts each break one rule. BracesOn36 has the bare length of 36 only because two
// digits gave way to braces, and OneBrace has the braced length of 38 without the closing brace.
// HexPrefix and DashAsDigit keep the right length and would pass a lenient number reader that
// accepts "0x" or stops at the dash.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseGUIDTest,
    ::testing::Values(ParseCase{"Braced", "{6ba7b810-9dad-11d1-80b4-00c04fd430c8}", true},
                      ParseCase{"Bare", "6ba7b810-9dad-11d1-80b4-00c04fd430c8", true},
                      ParseCase{"UpperCase", "{6BA7B810-9DAD-11D1-80B4-00C04FD430C8}", true},
                      ParseCase{"Length37", "6ba7b810-9dad-11d1-80b4-00c04fd430c8a", false},
                      ParseCase{"BracesOn36", "{ba7b810-9dad-11d1-80b4-00c04fd430c}", false},
                      ParseCase{"OneBrace", "{6ba7b810-9dad-11d1-80b4-00c04fd430c8a", false},
                      ParseCase{"DashMoved", "6ba7b81-09dad-11d1-80b4-00c04fd430c8", false},
                      ParseCase{"NotHex", "6ba7b810-9dad-11d1-80b4-00c04fd430cg", false},
                      ParseCase{"DashAsDigit", "6ba7b810-9dad-11d1-80b4-00c04fd430-8", false},
                      ParseCase{"HexPrefix", "0xa7b810-9dad-11d1-80b4-00c04fd430c8", false},
                      ParseCase{"Empty", "", false},
                      ParseCase{"Null", nullptr, false}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

// The second argument selects upper case and the third leaves out the braces. The GUID is parsed
// from upper-case text but printed in lower case first, so letter case comes from the flag and
// isn't remembered.
TEST(GUIDUtilityTest, FormatIsTheInverseOfParse)
{
    QD_GUID guid;
    ASSERT_TRUE(CQDGUIDUtility::ParseGUIDString("{6BA7B810-9DAD-11D1-80B4-00C04FD430C8}", &guid));
    EXPECT_STREQ(CQDGUIDUtility::FormatGUIDString(guid, false, false).GetBuffer(), kText);
    EXPECT_STREQ(CQDGUIDUtility::FormatGUIDString(guid, false, true).GetBuffer(),
                 "6ba7b810-9dad-11d1-80b4-00c04fd430c8");
    EXPECT_STREQ(CQDGUIDUtility::FormatGUIDString(guid, true, false).GetBuffer(),
                 "{6BA7B810-9DAD-11D1-80B4-00C04FD430C8}");
    EXPECT_STREQ(CQDGUIDUtility::FormatGUIDString(guid, true, true).GetBuffer(),
                 "6BA7B810-9DAD-11D1-80B4-00C04FD430C8");
}

TEST(GUIDUtilityTest, CreatedGUIDsAreRandomVersion4AndDistinct)
{
    const CQDString first = CQDGUIDUtility::CreateGUIDString(false, false);
    const CQDString second = CQDGUIDUtility::CreateGUIDString(false, false);
    ASSERT_EQ(first.GetLength(), CQDGUIDUtility::GUID_BRACED_TEXT_LENGTH);
    EXPECT_NE(first, second);
    QD_GUID parsed;
    ASSERT_TRUE(CQDGUIDUtility::ParseGUIDString(first.GetBuffer(), &parsed));
    // The version is the top four bits of the third group: a group such as 4abc shifted right by
    // 12 gives 4.
    EXPECT_EQ(parsed.usData3 >> 12, 4) << "version nibble";
    // The mask 0xC0 keeps the two highest bits, which must be 10, so the byte lies between 0x80
    // and 0xBF.
    EXPECT_EQ(parsed.bData4[0] & 0xC0, 0x80) << "variant bits";
    const std::string text = first.GetBuffer();
    // The cast matters because isupper is undefined for negative char values.
    for (char ch : text)
        EXPECT_FALSE(std::isupper(static_cast<unsigned char>(ch))) << text;

    const CQDString upper = CQDGUIDUtility::CreateGUIDString(true, true);
    EXPECT_EQ(upper.GetLength(), CQDGUIDUtility::GUID_TEXT_LENGTH);
    EXPECT_NE(upper.GetAt(0), '{');

    QD_GUID created;
    // CreateGUID returns the pointer it was given, so null comes back as null instead of being
    // written through.
    EXPECT_EQ(CQDGUIDUtility::CreateGUID(&created), &created);
    EXPECT_EQ(CQDGUIDUtility::CreateGUID(nullptr), nullptr);
}
}  // namespace
