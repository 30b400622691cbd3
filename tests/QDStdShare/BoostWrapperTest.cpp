// QDStdShare tests
// BoostWrapperTest: whole-text regular-expression matches through libQDBoost, and the absent library.
#include <gtest/gtest.h>

#include <string>

#include "QDBoostWrapper.h"

namespace
{
// Checks regular-expression matching through the wrapper's static calls. A pattern has to cover
// the whole text, and null arguments, malformed patterns, a runaway match and an absent library
// all count as no match. A table of labelled cases drives one parameterized test, and the special
// situations have tests of their own. The static calls use a replaceable instance, so the test
// that swaps it must put the old one back.
const char kHex8[] = "[0-9A-Fa-f]{8}";

// The dotted-quad pattern of the script built-in "IsIPv4String".
const char kIPv4[] =
    "((25[0-5]|2[0-4][0-9]|1[0-9][0-9]|0[1-9][0-9]|[1-9][0-9]|00[0-9]|0[0-9]|[0-9])\\.){3}"
    "(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|0[1-9][0-9]|[1-9][0-9]|00[0-9]|0[0-9]|[0-9])";

// The IPv6address rule of RFC 3986, written with non-capturing groups.
std::string IPv6Pattern()
{
    const std::string h16 = "[0-9A-Fa-f]{1,4}";
    const std::string dec = "(?:25[0-5]|2[0-4][0-9]|1[0-9]{2}|[1-9]?[0-9])";
    // The last 32 bits of an address: two hexadecimal groups or a dotted quad.
    const std::string ls32 = "(?:" + h16 + ":" + h16 + "|" + dec + "(?:\\." + dec + "){3})";
    const std::string g = "(?:" + h16 + ":)";
    // The first alternative is the full form with eight groups. Each of the others fixes what
    // follows "::" and limits what precedes it, so that at most seven groups are written out.
    // "2001:db8::ff00:42:8329" fits the sixth, with two groups before and three after; "::1" needs
    // the eighth, because ls32 would want two groups.
    return "(?:" + g + "{6}" + ls32 +
           "|::" + g + "{5}" + ls32 +
           "|(?:" + h16 + ")?::" + g + "{4}" + ls32 +
           "|(?:" + g + "{0,1}" + h16 + ")?::" + g + "{3}" + ls32 +
           "|(?:" + g + "{0,2}" + h16 + ")?::" + g + "{2}" + ls32 +
           "|(?:" + g + "{0,3}" + h16 + ")?::" + g + ls32 +
           "|(?:" + g + "{0,4}" + h16 + ")?::" + ls32 +
           "|(?:" + g + "{0,5}" + h16 + ")?::" + h16 +
           "|(?:" + g + "{0,6}" + h16 + ")?::)";
}

struct SMatchCase
{
    // Becomes part of the test name, so it must be unique and made of letters and digits only.
    const char* label;
    // Owns its text, since IPv6Pattern returns a temporary string.
    std::string pattern;
    const char* text;
    bool match;
};

class BoostRegexMatchTest : public testing::TestWithParam<SMatchCase>
{
};
} // namespace

TEST(BoostWrapperTest, LibraryIsFoundInTheApplicationsLibraryFolder)
{
    EXPECT_TRUE(CQDBoostWrapper::IsLoaded());
}

TEST_P(BoostRegexMatchTest, MatchesTheWholeText)
{
    const SMatchCase& c = GetParam();
    EXPECT_EQ(c.match, CQDBoostWrapper::RegexMatch(c.pattern.c_str(), c.text));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BoostRegexMatchTest,
    testing::Values(
        SMatchCase{"HexEightDigits", kHex8, "0123abCD", true},
        SMatchCase{"HexSevenDigits", kHex8, "0123abC", false},
        SMatchCase{"HexNineDigitsIsAPartialMatch", kHex8, "0123abCDE", false},
        SMatchCase{"HexWithLeadingText", kHex8, "x0123abCD", false},
        SMatchCase{"HexNotADigit", kHex8, "0123abCG", false},
        SMatchCase{"IPv4Plain", kIPv4, "192.168.1.10", true},
        SMatchCase{"IPv4LeadingZeros", kIPv4, "010.001.000.009", true},
        SMatchCase{"IPv4Limits", kIPv4, "255.0.0.255", true},
        SMatchCase{"IPv4PartAbove255", kIPv4, "256.1.1.1", false},
        SMatchCase{"IPv4ThreeParts", kIPv4, "1.2.3", false},
        SMatchCase{"IPv4FiveParts", kIPv4, "1.2.3.4.5", false},
        SMatchCase{"IPv4TrailingSpace", kIPv4, "1.2.3.4 ", false},
        SMatchCase{"IPv4DotIsNotAnyCharacter", kIPv4, "1x2.3.4", false},
        SMatchCase{"IPv6Full", IPv6Pattern(), "2001:0db8:0000:0000:0000:ff00:0042:8329", true},
        SMatchCase{"IPv6Compressed", IPv6Pattern(), "2001:db8::ff00:42:8329", true},
        SMatchCase{"IPv6Loopback", IPv6Pattern(), "::1", true},
        SMatchCase{"IPv6Unspecified", IPv6Pattern(), "::", true},
        SMatchCase{"IPv6UpperCase", IPv6Pattern(), "FE80::ABCD", true},
        SMatchCase{"IPv6WithIPv4Tail", IPv6Pattern(), "::ffff:192.168.1.1", true},
        SMatchCase{"IPv6TailWithLeadingZero", IPv6Pattern(), "::ffff:192.168.01.1", false},
        SMatchCase{"IPv6TwoCompressions", IPv6Pattern(), "1::2::3", false},
        SMatchCase{"IPv6NineGroups", IPv6Pattern(), "1:2:3:4:5:6:7:8:9", false},
        SMatchCase{"IPv6FiveDigitGroup", IPv6Pattern(), "12345::1", false},
        SMatchCase{"IPv6SevenGroupsNoCompression", IPv6Pattern(), "1:2:3:4:5:6:7", false},
        SMatchCase{"IPv6ZoneSuffixIsAPartialMatch", IPv6Pattern(), "fe80::1%eth0", false},
        SMatchCase{"EmptyTextAgainstOptionalPattern", "[a-z]*", "", true},
        SMatchCase{"EmptyTextAgainstRequiredPattern", "[a-z]+", "", false},
        SMatchCase{"MalformedPatternDoesNotMatch", "([a-z", "abc", false},
        SMatchCase{"MalformedRepetitionDoesNotMatch", "a{2,1}", "aa", false}),
    [](const testing::TestParamInfo<SMatchCase>& info) { return std::string(info.param.label); });

TEST(BoostWrapperTest, NullArgumentsDoNotMatch)
{
    EXPECT_FALSE(CQDBoostWrapper::RegexMatch(nullptr, "abc"));
    EXPECT_FALSE(CQDBoostWrapper::RegexMatch(kHex8, nullptr));
}

TEST(BoostWrapperTest, RunawayMatchEndsWithoutAMatch)
{
    // Nested repetition can split 40 letters in exponentially many ways, and with no "b" in the
    // text a backtracking matcher would try them all. The call has to give up and return false.
    const std::string text(40, 'a');
    EXPECT_FALSE(CQDBoostWrapper::RegexMatch("(a*)*b", text.c_str()));
}

TEST(BoostWrapperTest, AbsentLibraryMatchesNothing)
{
    CQDBoostWrapper absent("QDNoSuchHelperLibrary");
    // The wrapper now points at a local object, so the old instance must be back before this
    // function returns. The results are kept in variables and checked after that.
    CQDBoostWrapper* previous = CQDBoostWrapper::SetInstance(&absent);
    const bool loaded = CQDBoostWrapper::IsLoaded();
    const bool matched = CQDBoostWrapper::RegexMatch(kHex8, "0123abCD");
    CQDBoostWrapper::SetInstance(previous);

    EXPECT_FALSE(loaded);
    EXPECT_FALSE(matched);
    // Shows that the restored instance still reaches the real library.
    EXPECT_TRUE(CQDBoostWrapper::RegexMatch(kHex8, "0123abCD"));
}
