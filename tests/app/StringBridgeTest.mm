// Window side: the conversions between CQDString and NSString.
#import <Foundation/Foundation.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#import "QDStringBridge.h"

namespace
{

struct SToNSStringCase
{
    const char* szName;
    std::function<CQDString()> make;
    // The text the NSString holds, as UTF-8.
    const char* szExpected;
};

CQDString Bytes(const char* bytes, int length, int charset) { return CQDString(bytes, length, charset); }

class ToNSStringTest : public ::testing::TestWithParam<SToNSStringCase>
{
};

TEST_P(ToNSStringTest, GivesTheTextOrTheEmptyStringNeverNil)
{
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    NSString* text = ToNSString(GetParam().make());
    ASSERT_NE(text, nil);
    EXPECT_STREQ([text UTF8String], GetParam().szExpected);
    [pool release];
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ToNSStringTest,
    ::testing::Values(
        SToNSStringCase{"Ascii", [] { return CQDString("Quindara"); }, "Quindara"},
        SToNSStringCase{"Empty", [] { return CQDString(); }, ""},
        SToNSStringCase{"Utf8", [] { return CQDString("\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x96\xA8"); },
                        "\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x96\xA8"},
        SToNSStringCase{"InvalidUtf8", [] { return Bytes("ab\xC3\x28", 4, QD_CHARSET_UTF8); }, ""},
        SToNSStringCase{"CutSequence", [] { return Bytes("ab\xE6\x97", 4, QD_CHARSET_UTF8); }, ""},
        SToNSStringCase{"OverlongNul", [] { return Bytes("a\xC0\x80", 3, QD_CHARSET_UTF8); }, ""},
        // The text ends at its first zero byte, as everywhere in the core.
        SToNSStringCase{"NulInside",
                        [] {
                            CQDString text("ab");
                            text.Append("\0cd", 3);
                            return text;
                        },
                        "ab"},
        SToNSStringCase{"Utf16LE", [] { return Bytes("\xE5\x65\x2C\x67", 4, QD_CHARSET_UTF16LE); },
                        "\xE6\x97\xA5\xE6\x9C\xAC"},
        SToNSStringCase{"Utf16",
                        [] {
                            CQDString text(QD_CHARSET_UTF16);
                            const unsigned short units[] = {0x65E5, 0x672C, 0};
                            text = units;
                            return text;
                        },
                        "\xE6\x97\xA5\xE6\x9C\xAC"},
        SToNSStringCase{"ShiftJis", [] { return Bytes("\x93\xFA\x96\x7B\x8C\xEA", 6, QD_CHARSET_SHIFT_JIS); },
                        "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"},
        SToNSStringCase{"ShiftJisCutCharacter", [] { return Bytes("\x93\xFA\x96", 3, QD_CHARSET_SHIFT_JIS); }, ""}),
    [](const ::testing::TestParamInfo<SToNSStringCase>& info) { return std::string(info.param.szName); });

TEST(FromNSStringTest, GivesUtf8AndEmptyForNil)
{
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    const CQDString none = FromNSString(nil);
    EXPECT_EQ(none.GetLength(), 0);
    EXPECT_EQ(none.GetCharset(), QD_CHARSET_UTF8);

    NSString* text = [NSString stringWithUTF8String:"Ger\xC3\xA4t \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x96\xA8"];
    const CQDString converted = FromNSString(text);
    EXPECT_EQ(converted.GetCharset(), QD_CHARSET_UTF8);
    EXPECT_EQ(std::string(converted.GetBuffer(), converted.GetLength()),
              "Ger\xC3\xA4t \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x96\xA8");
    EXPECT_TRUE([ToNSString(converted) isEqualToString:text]);
    [pool release];
}

} // namespace
