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
        // The low byte comes first and the high byte of an ASCII character is zero, so "ab"
        // becomes the bytes 61 00 62 00.
        out += ch;
        out += '\0';
    }
    return out;
}

CQDString Text(const std::string& bytes, int charset)
{
    // The size is passed explicitly because UTF-16 text is full of zero bytes that would otherwise
    // end it. Of the charset numbers in these tests, 0 is ASCII, 1 Latin-1, 44 Shift_JIS, 77 UTF-8
    // and 86 UTF-16LE.
    return CQDString(bytes.data(), static_cast<int>(bytes.size()), charset);
}

// A charset of the table that this C library does not offer.
const int kUnofferedCharset = 91;
} // namespace

TEST(StringConvertTest, CharLengthCountsUtf16Units)
{
    // Some literals are split before "b" because b is a hex digit and would be read as part of the
    // escape. The four-byte UTF-8 character needs two UTF-16 units, so with the "a" before it the
    // length is 3.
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
        // A negative count in the table stands for the overload without a count, which runs to the
        // end of the text; it is not passed on as a value here.
        const CQDString part = row.count < 0 ? text.MidChar(row.first) : text.MidChar(row.first, row.count);
        // Positions count characters, so taking one from position 1 of the accented text yields
        // both bytes C3 A9, never half a character.
        EXPECT_EQ(row.result, BytesOf(part));
        EXPECT_EQ(row.charset, part.GetCharset());
    }
}

TEST(StringConvertTest, CountingOnTheBytesGivesWhatTheConversionGives)
{
    // UTF-8 and ASCII text is counted on its own bytes; every cut must still be the one the
    // round trip through UTF-16 makes, also where that drops or shortens something.
    const struct
    {
        const char* label;
        std::string bytes;
        int charset;
    } rows[] = {
        {"ASCII in UTF-8", "192.168.0.1", 77},
        {"two- and three-byte characters", "a\xC3\xA9\xE2\x82\xAC" "b", 77},
        {"outside the basic plane", "a\xF0\x9F\x98\x80" "b\xF4\x8F\xBF\xBF", 77},
        {"stray continuation byte", "a\x80" "bc", 77},
        {"overlong form", "a\xC0\xAF" "b", 77},
        {"encoded surrogate", "a\xED\xA0\x80" "b", 77},
        {"above U+10FFFF", "a\xF4\x90\x80\x80" "b", 77},
        {"lead byte F5", "a\xF5\x80\x80\x80", 77},
        {"cut sequence at the end", "ab\xE2\x82", 77},
        {"cut sequence inside", "a\xE2\x82" "bc", 77},
        {"byte-order mark first", "\xEF\xBB\xBF" "ab", 77},
        {"byte-order mark inside", "a\xEF\xBB\xBF" "b", 77},
        {"reversed mark and U+FFFF", "a\xEF\xBF\xBE" "b\xEF\xBF\xBF", 77},
        {"ASCII charset", "abc", 0},
        {"ASCII charset with a high byte", "a\xE9" "bc", 0},
        {"Latin-1", "caf\xE9", 1},
        {"empty", "", 77},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.label);
        const CQDString text = Text(row.bytes, row.charset);
        const CQDString wide = text.Convert(QD_CHARSET_UTF16, true);
        // The UTF-16 form is the yardstick for everything below, so the row stops here if the
        // conversion did not succeed.
        ASSERT_EQ(QD_CHARSET_UTF16, wide.GetCharset());
        EXPECT_EQ(wide.GetCharLength(), text.GetCharLength());
        // In these charsets a text never has more UTF-16 units than bytes, so this bound reaches
        // past the end in each row. For "abc" it is 5, and start and count both run from -1 to 5,
        // which makes 49 cuts including negative arguments.
        const int end = static_cast<int>(row.bytes.size()) + 2;
        for (int first = -1; first <= end; ++first)
        {
            for (int count = -1; count <= end; ++count)
            {
                SCOPED_TRACE(std::to_string(first) + ", " + std::to_string(count));
                const CQDString expected = wide.MidChar(first, count).Convert(row.charset, true);
                const CQDString part = text.MidChar(first, count);
                EXPECT_EQ(BytesOf(expected), BytesOf(part));
                EXPECT_EQ(expected.GetCharset(), part.GetCharset());
                // Even the capacity has to match, so counting on the bytes must size its result as
                // the round trip does.
                EXPECT_EQ(expected.GetCapacity(), part.GetCapacity());
            }
        }
        // GetLength counts bytes, at least as many as there are units, so as a count it always
        // reaches the end, like the overload without one.
        EXPECT_EQ(BytesOf(wide.MidChar(2, wide.GetLength()).Convert(row.charset, true)), BytesOf(text.MidChar(2)));
    }
}

// Characters of a text that was ASCII are counted on its bytes; every change that brings other
// bytes in must count them again.
TEST(StringConvertTest, TextThatStopsBeingAsciiIsCountedAgain)
{
    // Two bytes but one character, so a count still taken from the bytes would be one too high:
    // "abc" with this appended has 5 bytes and 4 characters.
    const std::string kUmlaut = "\xC3\xA4";
    const CQDString umlauts(kUmlaut.c_str());
    struct Row
    {
        const char* label;
        // A plain function pointer is enough because the lambdas in the rows capture nothing. The
        // second argument supplies the non-ASCII text.
        void (*change)(CQDString& text, const CQDString& other);
    };
    const Row rows[] = {
        {"append", [](CQDString& t, const CQDString& o) { t += o; }},
        {"append bytes", [](CQDString& t, const CQDString& o) { t.Append(o.GetBuffer(), o.GetLength()); }},
        {"copy", [](CQDString& t, const CQDString& o) { t = o; }},
        {"move", [](CQDString& t, const CQDString& o) { t = CQDString(o); }},
        {"set data", [](CQDString& t, const CQDString& o) { t.SetData(o.GetBuffer(), o.GetLength()); }},
        {"zero-terminated text", [](CQDString& t, const CQDString& o) { t = o.GetBuffer(); }},
        {"replace", [](CQDString& t, const CQDString& o) { t.Replace("b", o.GetBuffer()); }},
        {"cleared, then appended", [](CQDString& t, const CQDString& o) { t.Clear(); t += o; }},
        {"a long text appended", [](CQDString& t, const CQDString& o) {
             // The text grows from 3 to 23 bytes in single steps and stays ASCII until the last
             // append.
             for (int i = 0; i < 20; ++i)
                 t += "x";
             t += o;
         }},
        {"latin-1 bytes", [](CQDString& t, const CQDString&) { t.Assign("caf\xE9", 4, "ISO-8859-1"); }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.label);
        CQDString text("abc");
        // These two checks also make the string work out its state before the change; without them
        // an outdated answer kept from earlier could go unnoticed.
        ASSERT_TRUE(text.IsAscii());
        ASSERT_EQ(3, text.GetCharLength());
        row.change(text, umlauts);
        EXPECT_FALSE(text.IsAscii());
        const CQDString wide = text.Convert(QD_CHARSET_UTF16, true);
        ASSERT_EQ(QD_CHARSET_UTF16, wide.GetCharset());
        EXPECT_EQ(wide.GetCharLength(), text.GetCharLength());
        for (int first = 0; first <= text.GetLength(); ++first)
        {
            SCOPED_TRACE(first);
            // The cut is converted back to the charset the text has now, since the Latin-1 row
            // changes it.
            EXPECT_EQ(BytesOf(wide.MidChar(first, 2).Convert(text.GetCharset(), true)), BytesOf(text.MidChar(first, 2)));
        }
    }
    // And the other way round: a text made ASCII again counts on its bytes with the same result.
    CQDString text(umlauts);
    text = "plain";
    EXPECT_TRUE(text.IsAscii());
    EXPECT_EQ(5, text.GetCharLength());
    // Only three characters are left from position 2, so the count of 10 is cut down. A start
    // right at the end gives an empty string, not an error.
    EXPECT_EQ("ain", BytesOf(text.MidChar(2, 10)));
    EXPECT_EQ("", BytesOf(text.MidChar(5, 1)));
}

TEST(StringConvertTest, ZeroByteInsideEndsTheCountedText)
{
    // The UTF-16 form ends at its first zero unit, so characters behind an appended zero byte
    // are neither counted nor cut out.
    CQDString text("ab");
    // The explicit length carries the zero byte and the two letters behind it into the string: 2 +
    // 3 = 5 bytes, of which two characters count.
    text.Append("\0cd", 3);
    ASSERT_EQ(5, text.GetLength());
    EXPECT_EQ(2, text.GetCharLength());
    EXPECT_EQ("b", BytesOf(text.MidChar(1, 3)));
    // Byte 3 is "c", but it lies behind the zero byte and so cannot be cut out.
    EXPECT_EQ("", BytesOf(text.MidChar(3, 1)));
}

TEST(StringConvertTest, ConvertByNameAndAssignByName)
{
    const CQDString text("caf\xC3\xA9", 77);
    const CQDString latin = text.Convert("ISO-8859-1");
    EXPECT_EQ("caf\xE9", BytesOf(latin));
    EXPECT_EQ(1, latin.GetCharset());
    // Charset names are matched with case. For an unknown name the result carries -2 instead of a
    // charset from the table.
    EXPECT_EQ(-2, text.Convert("iso-8859-1").GetCharset());

    CQDString assigned;
    assigned.Assign("\x93\xFA", 2, "SHIFT_JIS");
    EXPECT_EQ(44, assigned.GetCharset());
    // An unknown name does not stop the assignment: the bytes are replaced, while the charset
    // stays at 44 from the call before.
    assigned.Assign("ab", 2, "NoSuchName");
    EXPECT_EQ(44, assigned.GetCharset());
    EXPECT_EQ("ab", BytesOf(assigned));
}

TEST(StringConvertTest, TrimsWideTextThroughUtf8)
{
    CQDString text = Text(Wide("  a b \t"), 86);
    text.Trim();
    // The blanks are two-byte units here, so they have to go as whole units; the one between the
    // letters stays, and the result is back in the original charset.
    EXPECT_EQ(Wide("a b"), BytesOf(text));
    EXPECT_EQ(86, text.GetCharset());

    CQDString left = Text(Wide(" x "), 86);
    left.TrimLeft();
    EXPECT_EQ(Wide("x "), BytesOf(left));
}

TEST(StringConvertTest, NumbersAndHexInWideText)
{
    EXPECT_EQ(1234, Text(Wide("1234"), 86).ToLong());
    // Text that is not a number as a whole gives the default passed in, not the 12 it begins with.
    EXPECT_EQ(7, Text(Wide("12x"), 86).ToLong(7));
    EXPECT_TRUE(Text(Wide("TRUE"), 86).ToBool());

    // Hex digits are the text's bytes as they are, never converted: the zero byte of the first
    // UTF-16 unit ends them before a pair is complete.
    unsigned char bytes[2] = {0xEE, 0xEE};
    // The buffer was filled with 0xEE so that the checks below can tell zeroed bytes from
    // untouched ones: nothing is decoded, yet both are cleared.
    EXPECT_EQ(0, Text(Wide("0A1b"), 86).HexStringToBinary(bytes, 2));
    EXPECT_EQ(0, bytes[0]);
    EXPECT_EQ(0, bytes[1]);

    CQDString number = Text(Wide("x"), 86);
    // SetLong replaces the old content and writes in the charset the string already has, here
    // three characters in six bytes.
    number.SetLong(-42);
    EXPECT_EQ(Wide("-42"), BytesOf(number));
    EXPECT_EQ(86, number.GetCharset());

    CQDString hex(QD_CHARSET_UTF16LE);
    const unsigned char data[] = {0x0A, 0xFF};
    // Each data byte gives two digits and each digit one UTF-16 unit, so 2 bytes of data become 8
    // bytes of text.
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
    // The digits cannot be read without a conversion, so the default of 0 comes back although the
    // bytes spell "12".
    EXPECT_EQ(0, text.ToLong(0));
    text.SetLong(5);
    // A number that cannot be written in the string's charset leaves neither the old text nor
    // unconverted digits behind, only an empty string marked -2.
    EXPECT_EQ(0, text.GetLength());
    EXPECT_EQ(-2, text.GetCharset());
}

TEST(StringConvertTest, AbsentConverterWorksOnTheBytes)
{
    // The wrapper is declared before the scope that points to it, because locals are destroyed in
    // reverse order and it must outlive that scope.
    CQDIconvWrapper absent(AbsentIconvLibrary());
    CScopedIconvInstance scope(&absent);

    const CQDString utf8("a\xC3\xA9" "b", 77);
    // Without a converter each byte counts as a character: 4 here instead of 3, and the cut below
    // splits the accented letter after its first byte.
    EXPECT_EQ(4, utf8.GetCharLength());
    EXPECT_EQ("\xC3", BytesOf(utf8.MidChar(1, 1)));
    EXPECT_EQ("a\xC3\xA9" "b", BytesOf(utf8.Convert(84)));

    CQDString latin = Text(" 12 ", 1);
    latin.Trim();
    EXPECT_EQ("12", BytesOf(latin));
    EXPECT_EQ(12, latin.ToLong());
    // Unlike the charset that cannot be converted above, a missing converter keeps number handling
    // at work: the digits are written as plain bytes and the charset stays 1.
    latin.SetLong(7);
    EXPECT_EQ("7", BytesOf(latin));
    EXPECT_EQ(1, latin.GetCharset());
}
