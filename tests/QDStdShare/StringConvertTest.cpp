// QDStdShare tests
// StringConvertTest: the CQDString operations that go through the charset converter.
#include <gtest/gtest.h>

#include <string>

#include "QDIconvWrapper.h"
#include "QDString.h"
#include "support/CharsetTestSupport.h"

namespace
{
// ASCII text as UTF-16LE bytes.
std::string Wide(const std::string& ascii)
{
    std::string out;
    for (char ch : ascii)
    {
        out += ch;
        out += '\0';
    }
    return out;
}

CQDString Text(const std::string& bytes, int charset)
{
    return CQDString(bytes.data(), static_cast<int>(bytes.size()), charset);
}

// A charset of the table that this C library does not offer.
const int kUnofferedCharset = 91;
} // namespace

TEST(StringConvertTest, CharLengthCountsUtf16Units)
{
    const struct
    {
        const char* label;
        std::string bytes;
        int charset;
        int length;
    } rows[] = {
        {"ASCII in UTF-8", "abc", 77, 3},
        {"accented letter in UTF-8", "a\xC3\xA9" "b", 77, 3},
        {"outside the basic plane counts twice", "a\xF0\x9F\x98\x80", 77, 3},
        {"Shift_JIS kanji", "\x93\xFA\x96\x7B", 44, 2},
        {"UTF-16LE by unit size", Wide("abcd"), 86, 4},
        {"Latin-1", "caf\xE9", 1, 4},
        {"empty", "", 77, 0},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(row.length, Text(row.bytes, row.charset).GetCharLength());
    }
}

TEST(StringConvertTest, MidCharCutsByCharactersAndKeepsTheCharset)
{
    const struct
    {
        const char* label;
        std::string bytes;
        int charset;
        int first;
        int count;
        std::string result;
    } rows[] = {
        {"accented letter in UTF-8", "a\xC3\xA9" "b", 77, 1, 1, "\xC3\xA9"},
        {"rest of UTF-8 text", "a\xC3\xA9" "b", 77, 1, -1, "\xC3\xA9" "b"},
        {"count beyond the end", "a\xC3\xA9" "b", 77, 2, 10, "b"},
        {"Shift_JIS kanji", "\x93\xFA\x96\x7B", 44, 1, 1, "\x96\x7B"},
        {"UTF-16LE units", Wide("abcd"), 86, 1, 2, Wide("bc")},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.label);
        const CQDString text = Text(row.bytes, row.charset);
        const CQDString part = row.count < 0 ? text.MidChar(row.first) : text.MidChar(row.first, row.count);
        EXPECT_EQ(row.result, BytesOf(part));
        EXPECT_EQ(row.charset, part.GetCharset());
    }
}

TEST(StringConvertTest, ConvertByNameAndAssignByName)
{
    const CQDString text("caf\xC3\xA9", 77);
    const CQDString latin = text.Convert("ISO-8859-1");
    EXPECT_EQ("caf\xE9", BytesOf(latin));
    EXPECT_EQ(1, latin.GetCharset());
    EXPECT_EQ(-2, text.Convert("iso-8859-1").GetCharset());

    CQDString assigned;
    assigned.Assign("\x93\xFA", 2, "SHIFT_JIS");
    EXPECT_EQ(44, assigned.GetCharset());
    assigned.Assign("ab", 2, "NoSuchName");
    EXPECT_EQ(44, assigned.GetCharset());
    EXPECT_EQ("ab", BytesOf(assigned));
}

TEST(StringConvertTest, TrimsWideTextThroughUtf8)
{
    CQDString text = Text(Wide("  a b \t"), 86);
    text.Trim();
    EXPECT_EQ(Wide("a b"), BytesOf(text));
    EXPECT_EQ(86, text.GetCharset());

    CQDString left = Text(Wide(" x "), 86);
    left.TrimLeft();
    EXPECT_EQ(Wide("x "), BytesOf(left));
}

TEST(StringConvertTest, NumbersAndHexInWideText)
{
    EXPECT_EQ(1234, Text(Wide("1234"), 86).ToLong());
    EXPECT_EQ(7, Text(Wide("12x"), 86).ToLong(7));
    EXPECT_TRUE(Text(Wide("TRUE"), 86).ToBool());

    // Hex digits are the text's bytes as they are, never converted: the zero byte of the first
    // UTF-16 unit ends them before a pair is complete.
    unsigned char bytes[2] = {0xEE, 0xEE};
    EXPECT_EQ(0, Text(Wide("0A1b"), 86).HexStringToBinary(bytes, 2));
    EXPECT_EQ(0, bytes[0]);
    EXPECT_EQ(0, bytes[1]);

    CQDString number = Text(Wide("x"), 86);
    number.SetLong(-42);
    EXPECT_EQ(Wide("-42"), BytesOf(number));
    EXPECT_EQ(86, number.GetCharset());

    CQDString hex(QD_CHARSET_UTF16LE);
    const unsigned char data[] = {0x0A, 0xFF};
    hex.BinaryToHexString(data, 2, true);
    EXPECT_EQ(Wide("0AFF"), BytesOf(hex));
}

TEST(StringConvertTest, ShiftJisNumbersAndTrim)
{
    CQDString text = Text(" 12 ", 44);
    text.Trim();
    EXPECT_EQ("12", BytesOf(text));
    EXPECT_EQ(12, text.ToInt());
}

TEST(StringConvertTest, ConversionThatCannotBeDoneEmptiesTheString)
{
    CQDString text = Text("12", kUnofferedCharset);
    EXPECT_EQ(0, text.ToLong(0));
    text.SetLong(5);
    EXPECT_EQ(0, text.GetLength());
    EXPECT_EQ(-2, text.GetCharset());
}

TEST(StringConvertTest, AbsentConverterWorksOnTheBytes)
{
    CQDIconvWrapper absent(AbsentIconvLibrary());
    CScopedIconvInstance scope(&absent);

    const CQDString utf8("a\xC3\xA9" "b", 77);
    EXPECT_EQ(4, utf8.GetCharLength());
    EXPECT_EQ("\xC3", BytesOf(utf8.MidChar(1, 1)));
    EXPECT_EQ("a\xC3\xA9" "b", BytesOf(utf8.Convert(84)));

    CQDString latin = Text(" 12 ", 1);
    latin.Trim();
    EXPECT_EQ("12", BytesOf(latin));
    EXPECT_EQ(12, latin.ToLong());
    latin.SetLong(7);
    EXPECT_EQ("7", BytesOf(latin));
    EXPECT_EQ(1, latin.GetCharset());
}
