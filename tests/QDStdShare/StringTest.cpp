// Tests of CQDString: storage, comparison, search, substrings, numbers, hexadecimal text, trimming.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "QDString.h"

namespace
{
// Builds the text from the stored length, so bytes behind an inner zero take part in comparisons.
std::string Bytes(const CQDString& s) { return std::string(s.GetBuffer(), static_cast<size_t>(s.GetLength())); }

// Without a block, both buffer getters still give a readable, terminated empty text, never null. A
// new string has charset 77.
TEST(StringStorage, NeverHeldText)
{
    CQDString s;
    EXPECT_EQ(s.GetLength(), 0);
    EXPECT_STREQ(s.GetBuffer(), "");
    EXPECT_EQ(s.GetWBuffer()[0], 0);
    EXPECT_EQ(s.GetCapacity(), 0);
    EXPECT_TRUE(s == "");
    EXPECT_TRUE(s < CQDString("a"));
    EXPECT_EQ(s.GetCharset(), 77);
}

// The terminator counts towards the block: 63 characters need 64 bytes and fit, while 64
// characters need 65 and take the next step, 128. Assigning an empty text keeps the block; only
// Free gives it up.
TEST(StringStorage, GrowsInSixtyFourByteStepsAndNeverShrinks)
{
    CQDString s;
    s = std::string(63, 'x').c_str();
    EXPECT_EQ(s.GetCapacity(), 64);
    s += 'y';
    EXPECT_EQ(s.GetLength(), 64);
    EXPECT_EQ(s.GetCapacity(), 128);
    EXPECT_EQ(Bytes(s), std::string(63, 'x') + "y");
    s = "";
    EXPECT_EQ(s.GetLength(), 0);
    EXPECT_EQ(s.GetCapacity(), 128);
    s.Free();
    EXPECT_EQ(s.GetCapacity(), 0);
}

TEST(StringStorage, SetDataCutsAtZeroAppendKeepsZeros)
{
    const char abc[] = {'a', 0, 'b'};
    CQDString s;
    s.SetData(abc, 3);
    EXPECT_EQ(s.GetLength(), 1);
    CQDString t("x");
    t.Append(abc, 3);
    // Append takes all 3 bytes, so the length is 1 + 3 = 4. GetAt gives 0 at the length and at a
    // negative index instead of reading outside the text.
    EXPECT_EQ(t.GetLength(), 4);
    EXPECT_EQ(t.GetAt(3), 'b');
    EXPECT_EQ(t.GetAt(4), 0);
    EXPECT_EQ(t.GetAt(-1), 0);
    // A copy goes through SetData and is cut at the zero as well.
    CQDString copy(t);
    // The text is x, a, zero, b, so the copy keeps "xa".
    EXPECT_EQ(copy.GetLength(), 2);
}

// Texts of every length around the object's own buffer, with the zero at every place (or none)
// and bytes beside it that look like zeros to a word-wise scan (0x01 behind it, 0x80 and 0xFF):
// made from bytes, a text holds exactly the bytes before its first zero; moved, a text holding a
// zero gives what its copy gives.
TEST(StringStorage, TextsOfEveryShortLengthCutAtTheirFirstZero)
{
    // A zero position of -1 means that the text has no zero, and the whole of it is expected.
    for (int n = 1; n <= 40; ++n)
        for (int zero = -1; zero < n; ++zero)
        {
            SCOPED_TRACE("length " + std::to_string(n) + ", zero at " + std::to_string(zero));
            // None of the filler bytes is zero: they repeat 0x01, 0xFF and 0x80 + i, and i stays
            // below 40.
            std::string bytes;
            for (int i = 0; i < n; ++i)
                bytes += static_cast<char>(i == zero ? 0 : i % 3 == 0 ? 0x01 : i % 3 == 1 ? 0xFF : 0x80 + i);
            const std::string expected = bytes.substr(0, zero < 0 ? bytes.size() : static_cast<size_t>(zero));
            const CQDString made(bytes.data(), n, QD_CHARSET_UTF8);
            EXPECT_EQ(Bytes(made), expected);
            EXPECT_EQ(made.GetBuffer()[made.GetLength()], 0);
            // Append keeps inner zeros, so held can contain one, which a string made from bytes
            // cannot.
            CQDString held("x");
            held.Append(bytes.data(), n);
            // The copy is made first because the move takes the text out of held.
            const CQDString copy(held);
            CQDString moved;
            moved = std::move(held);
            EXPECT_EQ(Bytes(moved), Bytes(copy));
            EXPECT_EQ(moved.GetCapacity(), copy.GetCapacity());
        }
}

TEST(StringStorage, AppendAndAssignFromOwnTextAreSafe)
{
    CQDString s(std::string(60, 'a').c_str());
    s += s;  // the block moves while the source is the old block
    EXPECT_EQ(Bytes(s), std::string(120, 'a'));
    // The source starts at 100 of 120 bytes, so 20 are added. The next line drops the first 10 of
    // 140. Both read from the text they are changing.
    s += s.GetBuffer() + 100;
    EXPECT_EQ(s.GetLength(), 140);
    s = s.GetBuffer() + 10;
    EXPECT_EQ(Bytes(s), std::string(130, 'a'));
    const CQDString& same = s;  // a self-assignment, as through an alias
    s = same;
    EXPECT_EQ(s.GetLength(), 130);
}

TEST(StringStorage, ShortTextOutgrowingTheObjectKeepsTextAndCapacity)
{
    // A short text lies in the object; growing within the block's capacity keeps every byte, and
    // so does an Allocate that the capacity already covers.
    CQDString s("0123456789");
    EXPECT_EQ(s.GetCapacity(), 64);
    // 10 + 26 = 36 characters and the terminator still fit into the 64 bytes.
    s += "abcdefghijklmnopqrstuvwxyz";
    EXPECT_EQ(Bytes(s), "0123456789abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(s.GetCapacity(), 64);
    CQDString t("short");
    t.Allocate(50);
    EXPECT_EQ(Bytes(t), "short");
    // 64 characters need a 65th byte for the terminator, hence the step to 128.
    t.Allocate(64);  // past the capacity: a new block, the text is gone
    EXPECT_EQ(t.GetLength(), 0);
    EXPECT_EQ(t.GetCapacity(), 128);
    // The source inside the string's own short text.
    CQDString u("abcdef");
    u = u.GetBuffer() + 2;
    EXPECT_EQ(Bytes(u), "cdef");
    // The source is "def", the tail of "cdef", and must be taken in full before the growing text
    // overwrites its terminator.
    u += u.GetBuffer() + 1;
    EXPECT_EQ(Bytes(u), "cdefdef");
    // A wider terminator behind a short text that then no longer fits in the object.
    CQDString v(std::string(18, 'q').c_str());
    v.SetCharset(87);
    // The checks run only where charset 87 has a 4-byte unit. Then 18 bytes of text need 22 with
    // the terminator, and all four terminator bytes must be zero.
    if (v.GetCharSize() == 4)
    {
        EXPECT_EQ(Bytes(v), std::string(18, 'q'));
        EXPECT_EQ(std::memcmp(v.GetBuffer() + 18, "\0\0\0\0", 4), 0);
    }
}

TEST(StringStorage, MovedShortTextLeavesTheOtherWithoutBlock)
{
    CQDString a("name");
    CQDString b(std::move(a));
    EXPECT_EQ(Bytes(b), "name");
    EXPECT_EQ(b.GetCapacity(), 64);
    EXPECT_EQ(a.GetCapacity(), 0);
    EXPECT_STREQ(a.GetBuffer(), "");
    // The target's own text needed a 128-byte block. A capacity of 64 after the move shows that
    // the target takes over the source's capacity as well as its text.
    CQDString c(std::string(100, 'z').c_str());
    c = std::move(b);
    EXPECT_EQ(Bytes(c), "name");
    EXPECT_EQ(c.GetCapacity(), 64);
    // A string that was moved from has no block but can be assigned to again.
    a = "again";
    EXPECT_EQ(Bytes(a), "again");
    CQDString wide(84);
    if (wide.GetCharSize() == 2)
    {
        const unsigned short text[] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0};
        wide = text;
        CQDString moved(std::move(wide));
        // GetLength counts bytes, so 8 units give 16. Unit 8 is the terminator, which has to move
        // along with the text.
        EXPECT_EQ(moved.GetLength(), 16);
        EXPECT_EQ(moved.GetWBuffer()[7], 'h');
        EXPECT_EQ(moved.GetWBuffer()[8], 0);
    }
}

// Assigning another string takes over its charset even when that string is empty. Assigning plain
// bytes leaves the charset alone.
TEST(StringStorage, AssignmentTakesCharsetOfOtherString)
{
    CQDString ascii("abc", 0);
    CQDString s;
    s = ascii;
    EXPECT_EQ(s.GetCharset(), 0);
    s = "xyz";  // bytes keep the current tag
    EXPECT_EQ(s.GetCharset(), 0);
    CQDString empty(5);
    s = empty;
    EXPECT_EQ(s.GetCharset(), 5);
    EXPECT_EQ(s.GetLength(), 0);
}

TEST(StringStorage, ConstructionGivesWhatAssigningToANewStringGives)
{
    // Sources of every kind a copy or a move treats apart: no block, an emptied block, a zero inside
    // the text, untagged text, 16-bit units, a text on the heap.
    static const char withZero[] = {'a', 'b', 0, 'c'};
    static const unsigned short wideText[] = {'w', 'i', 'd', 'e', 0};
    struct SourceCase
    {
        const char* name;
        CQDString (*make)();
    };
    // Each entry is a function and not a string, so every use gets a new source in exactly the
    // state described. A stored string would have to be copied, and copying is what is being
    // tested.
    const SourceCase sources[] = {
        {"no block", [] { return CQDString(5); }},
        {"emptied", [] { CQDString s("abc"); s.Empty(); return s; }},
        {"zero inside", [] { CQDString s("x"); s.Append(withZero, 4); return s; }},
        {"untagged", [] { CQDString s("abc"); s.SetCharset(QD_CHARSET_NONE); return s; }},
        {"wide", [] { CQDString s(84); s = wideText; return s; }},
        {"long", [] { return CQDString(std::string(100, 'l').c_str(), 0); }},
        {"short", [] { return CQDString("short"); }},
    };
    // Compares everything visible from outside, including the terminator, of which only as many
    // bytes are checked as the charset's unit has.
    const auto expectSame = [](const CQDString& a, const CQDString& b) {
        EXPECT_EQ(a.GetCharset(), b.GetCharset());
        EXPECT_EQ(a.GetCharSize(), b.GetCharSize());
        EXPECT_EQ(a.GetCapacity(), b.GetCapacity());
        EXPECT_EQ(Bytes(a), Bytes(b));
        EXPECT_EQ(std::memcmp(a.GetBuffer() + a.GetLength(), "\0\0", static_cast<size_t>(a.GetCharSize())), 0);
    };
    for (const SourceCase& c : sources)
    {
        SCOPED_TRACE(c.name);
        const CQDString source = c.make();
        CQDString assigned;
        assigned = source;
        expectSame(CQDString(source), assigned);
        // A move uses up its source, so move assignment and move construction each get their own.
        CQDString fromA = c.make();
        CQDString fromB = c.make();
        CQDString moveAssigned;
        moveAssigned = std::move(fromA);
        const CQDString moveConstructed(std::move(fromB));
        expectSame(moveConstructed, moveAssigned);
        // The two sources must also be left in the same state.
        expectSame(fromB, fromA);
    }
    // From bytes: the charset given, cut at the first zero.
    expectSame(CQDString(withZero, 4, 0), [&] { CQDString s(0); s.SetData(withZero, 4, 0); return s; }());
    expectSame(CQDString("text", 84), [] { CQDString s(84); s.SetData("text", 4); return s; }());
}

// However a text came to hold a zero unit (raw bytes appended, another string appended, a new
// tag, a part of it), a copy, an assignment and a move give what SetData of its bytes gives.
TEST(StringStorage, CopiesEndAtTheFirstZeroUnitHoweverTheTextWasWritten)
{
    static const char withZero[] = {'a', 0, 'b'};
    static const unsigned short wideText[] = {'A', 'B', 0};
    struct SourceCase
    {
        const char* name;
        CQDString (*make)();
    };
    const SourceCase sources[] = {
        {"raw zero appended", [] { CQDString s("x"); s.Append(withZero, 3); return s; }},
        {"string with a zero appended",
         [] {
             CQDString held("x");
             held.Append(withZero, 3);
             CQDString s("y");
             s += held;
             return s;
         }},
        {"zero appended, then text", [] { CQDString s("x"); s.Append(withZero, 3); s += "tail"; s += 'c'; return s; }},
        {"16-bit units retagged as bytes",
         [] {
             // Two-byte units hold zero bytes: with the low byte first, 'A' and 'B' are A, 0, B,
             // 0. Once tagged as bytes, the same text ends at its first zero and a copy is just
             // "A".
             CQDString s(84);
             s = wideText;
             s.SetCharset(QD_CHARSET_UTF8);
             return s;
         }},
        {"part of bytes with a zero", [] { CQDString s("x"); s.Append(withZero, 3); return s.Mid(1); }},
        {"16-bit units from an odd byte",
         [] {
             CQDString s(84);
             // Read in pairs, these bytes hold no zero unit: (a,0), (0,b), (c,0). From byte 1 the
             // pairs shift to (0,0), (b,c), so the part begins with a zero unit.
             const char bytes[] = {'a', 0, 0, 'b', 'c', 0};
             s.Append(bytes, 6);
             return s.Mid(1);
         }},
        {"plain", [] { return CQDString("plain text"); }},
    };
    for (const SourceCase& c : sources)
    {
        SCOPED_TRACE(c.name);
        const CQDString source = c.make();
        // The reference result: SetData scans all the source's bytes under the same charset and
        // cuts them at the first zero unit.
        CQDString scanned(source.GetCharset());
        scanned.SetData(source.GetBuffer(), source.GetLength());
        const CQDString copy(source);
        EXPECT_EQ(Bytes(copy), Bytes(scanned));
        CQDString assigned("old");
        assigned = source;
        EXPECT_EQ(Bytes(assigned), Bytes(scanned));
        CQDString moved;
        moved = c.make();
        EXPECT_EQ(Bytes(moved), Bytes(scanned));
        // What was copied holds no zero any more: its own copy is the same again.
        EXPECT_EQ(Bytes(CQDString(copy)), Bytes(scanned));
    }
}

TEST(StringStorage, SetDataFromOwnTextUnderAWiderCharset)
{
    // A new tag with a wider terminator moves the text to a larger block before the bytes are
    // taken: they must be taken from the text, not from the block it left.
    CQDString s(std::string(63, 'w').c_str());
    // 63 bytes and a one-byte terminator fill the block exactly, so a two-byte terminator needs 65
    // and forces the move.
    ASSERT_EQ(s.GetCapacity(), 64);
    s.SetData(s.GetBuffer(), 62, 84);
    EXPECT_EQ(s.GetCharset(), 84);
    EXPECT_EQ(Bytes(s), std::string(62, 'w'));
}

struct CompareCase
{
    const char* a;
    const char* b;
    int sign;
    bool noCase;
};

// Each pair runs through the overload for plain text and the one for CQDString, which must agree.
// Results are reduced to their sign, as the table does not fix the size of the difference.
TEST(StringCompare, SignsTable)
{
    const CompareCase cases[] = {
        {"abc", "abd", -1, false}, {"ab", "abc", -1, false}, {"abc", "ab", 1, false}, {"", "", 0, false},
        {"", "a", -1, false},      {"a", "", 1, false},      {"ABC", "abc", 0, true}, {"ABC", "abc", -1, false},
        {"\xC3\x89", "\xC3\xA9", -1, true},  // accented letters do not fold
        {"\xFF", "a", 1, false},             // unsigned byte order
    };
    for (const auto& c : cases)
    {
        CQDString a(c.a);
        const int r = c.noCase ? a.CompareNoCase(c.b) : a.Compare(c.b);
        const int sign = (r > 0) - (r < 0);
        EXPECT_EQ(sign, c.sign) << c.a << " vs " << c.b;
        const int r2 = c.noCase ? a.CompareNoCase(CQDString(c.b)) : a.Compare(CQDString(c.b));
        EXPECT_EQ((r2 > 0) - (r2 < 0), c.sign) << c.a << " vs string " << c.b;
    }
    EXPECT_EQ(CQDString("ab").Compare("abc"), -1);
    EXPECT_TRUE("abc" < CQDString("abd"));
    EXPECT_TRUE(CQDString("abd") > "abc");
    EXPECT_TRUE("b" >= CQDString("b"));
}

// A unit is folded only when one of its two bytes is zero; the other one is then the letter, so
// either byte order works without being told which it is.
TEST(StringCompare, SixteenBitUnitsFoldInEitherByteOrder)
{
    const unsigned char le[] = {'a', 0, 'B', 0};
    const unsigned char be[] = {0, 'A', 0, 'b'};
    CQDString s;
    unsigned char unit[2];
    s.ToUpperUnit(unit, le, 2);
    EXPECT_EQ(unit[0], 'A');
    // Skips the first unit, leaving {0, 'b'}, whose letter is the second byte.
    s.ToUpperUnit(unit, be + 2, 2);
    EXPECT_EQ(unit[1], 'B');
    const unsigned char both[] = {'a', 'b'};
    s.ToUpperUnit(unit, both, 2);
    EXPECT_EQ(unit[0], 'a');  // two non-zero bytes: no folding
}

// A start below 0 counts as 0, and an empty or null search text is never found. ReverseFind's
// second argument is a limit the match must start before: with "bc" at 1 and 4, a limit of 4 gives
// 1, and a limit past the end gives 4.
TEST(StringSearch, FindAndReverseFind)
{
    CQDString s("abcabc");
    EXPECT_EQ(s.Find("bc", 2), 4);
    EXPECT_EQ(s.Find("bc", 0), 1);
    EXPECT_EQ(s.Find("bc", 6), -1);
    EXPECT_EQ(s.Find("", 0), -1);
    EXPECT_EQ(s.Find(static_cast<const char*>(nullptr), 0), -1);
    EXPECT_EQ(s.Find('c', 3), 5);
    EXPECT_EQ(s.Find('\0', 0), -1);
    EXPECT_EQ(s.Find(CQDString("ca"), 0), 2);
    EXPECT_EQ(s.Find("bc", -5), 1);
    EXPECT_EQ(s.ReverseFind("bc"), 4);
    EXPECT_EQ(s.ReverseFind("bc", 4), 1);
    EXPECT_EQ(s.ReverseFind("a"), 3);
    EXPECT_EQ(s.ReverseFind("a", 3), 0);
    EXPECT_EQ(s.ReverseFind("bc", 100), 4);
    EXPECT_EQ(s.ReverseFind('a', 1), 0);
    EXPECT_EQ(CQDString().Find("a", 0), -1);
    EXPECT_EQ(CQDString().ReverseFind("a"), -1);
    // This holds where the low byte comes first in memory: 0x6261 is stored as 61 62. The search
    // goes by byte offset, so the match from 1 onwards is at 3.
    const unsigned short w[] = {0x6261, 0};  // the bytes "ab" in memory
    EXPECT_EQ(s.Find(w, 1), 3);
    EXPECT_EQ(s.Find(static_cast<unsigned short>(0x6362), 0), 1);  // "bc"
}

// A count that is too large is cut to what is left. A start at the length or below 0 gives a new
// default string with charset 77, while a count of 0 at a valid start gives an empty one that
// keeps the source's charset.
TEST(StringSubstrings, MidTable)
{
    CQDString hello("hello", 0);
    EXPECT_EQ(Bytes(hello.Mid(1, 100)), "ello");
    EXPECT_EQ(hello.Mid(1, 100).GetCharset(), 0);
    EXPECT_EQ(Bytes(hello.Mid(2)), "llo");
    CQDString past = hello.Mid(5, 1);
    EXPECT_EQ(past.GetLength(), 0);
    EXPECT_EQ(past.GetCharset(), 77);
    EXPECT_EQ(hello.Mid(-1, 2).GetCharset(), 77);
    CQDString none = hello.Mid(1, 0);
    EXPECT_EQ(none.GetLength(), 0);
    EXPECT_EQ(none.GetCharset(), 0);
}

TEST(StringSubstrings, CharactersWithoutConverterAreBytes)
{
    // With no converter the character operations work on the bytes, and never loop.
    CQDString s("abc");
    // This result is checked only while no converter is ready; the 16-bit checks below depend on
    // the unit size instead.
    if (!CQDIconvWrapper::IsReady())
    {
        EXPECT_EQ(s.GetCharLength(), 3);
        EXPECT_EQ(Bytes(s.MidChar(1, 1)), "b");
    }
    CQDString wide(84);
    const unsigned short text[] = {'a', 'b', 'c', 0};
    wide = text;
    if (wide.GetCharSize() == 2)
    {
        // Three 2-byte units count as 3 characters, while the length of one character taken out is
        // given in bytes, 2.
        EXPECT_EQ(wide.GetCharLength(), 3);
        EXPECT_EQ(wide.MidChar(1, 1).GetLength(), 2);
    }
}

TEST(StringReplace, LeftToRightWithoutOverlap)
{
    CQDString s("a.b.c");
    EXPECT_EQ(s.Replace(".", "::"), 2);
    EXPECT_EQ(Bytes(s), "a::b::c");
    // The first two letters are replaced and the search goes on behind them, where a single "a" is
    // left: one replacement, "ba".
    CQDString t("aaa");
    EXPECT_EQ(t.Replace("aa", "b"), 1);
    EXPECT_EQ(Bytes(t), "ba");
    CQDString u("abc");
    // An empty search text replaces nothing, while a null replacement deletes each match.
    EXPECT_EQ(u.Replace("", "x"), 0);
    EXPECT_EQ(u.Replace("b", nullptr), 1);
    EXPECT_EQ(Bytes(u), "ac");
}

// A sign is accepted only once and only in front, and commas and a point may appear among the
// digits. Exponents and leading spaces are refused.
TEST(StringNumbers, IsNumericTable)
{
    const std::pair<const char*, bool> cases[] = {{"12.5", true}, {"-3", true}, {"1,000", true}, {"+7", true},
                                                  {"3-", false},  {"1e5", false}, {" 1", false}, {"--1", false}};
    for (const auto& c : cases)
        EXPECT_EQ(CQDString(c.first).IsNumeric(), c.second) << c.first;
    EXPECT_FALSE(CQDString().IsNumeric());
}

// The default is returned when the text is empty or not numeric as a whole, so "12abc" gives 7 and
// not 12. "1,5" is numeric but is read only up to the comma, and a lone "-" gives 0, not the
// default. Values too large for the type stop at its limit.
TEST(StringNumbers, ConversionsTable)
{
    EXPECT_EQ(CQDString("12abc").ToLong(7), 7);
    EXPECT_EQ(CQDString("1,5").ToLong(7), 1);
    EXPECT_EQ(CQDString("1.5").ToLong(), 1);
    EXPECT_DOUBLE_EQ(CQDString("1.5").ToDouble(), 1.5);
    EXPECT_EQ(CQDString("-").ToLong(9), 0);
    EXPECT_EQ(CQDString("").ToLong(9), 9);
    EXPECT_EQ(CQDString("-42").ToInt(), -42);
    EXPECT_EQ(CQDString("99999999999").ToLong(), INT32_MAX);
    EXPECT_EQ(CQDString("4294967295").ToULong(), 4294967295u);
    EXPECT_EQ(CQDString("-9223372036854775808").ToInt64(), INT64_MIN);
    EXPECT_EQ(CQDString("18446744073709551615").ToUInt64(), UINT64_MAX);
    EXPECT_TRUE(CQDString("TRUE").ToBool(false));
    EXPECT_FALSE(CQDString("False").ToBool(true));
    EXPECT_TRUE(CQDString("2").ToBool(false));
    EXPECT_FALSE(CQDString("x").ToBool(false));
    EXPECT_TRUE(CQDString("x").ToBool(true));
    EXPECT_FALSE(CQDString("0").ToBool(true));
    EXPECT_TRUE(CQDString().ToBool(true));
}

TEST(StringNumbers, SettersTable)
{
    // Whole numbers get ".0", and large ones are written out in full instead of with an exponent.
    const std::pair<double, const char*> doubles[] = {
        {1.5, "1.5"}, {2, "2.0"}, {100, "100.0"}, {0.125, "0.125"}, {-3.25, "-3.25"}, {1e20, "100000000000000000000.0"}};
    for (const auto& d : doubles)
    {
        CQDString s;
        s.SetDouble(d.first);
        EXPECT_EQ(Bytes(s), d.second);
    }
    CQDString s("old", 0);
    s.SetLong(-5);
    EXPECT_EQ(Bytes(s), "-5");
    // The setters replace the text but keep the charset the string had.
    EXPECT_EQ(s.GetCharset(), 0);
    s.SetULong(4000000000u);
    EXPECT_EQ(Bytes(s), "4000000000");
    s.SetInt64(INT64_MIN);
    EXPECT_EQ(Bytes(s), "-9223372036854775808");
    s.SetUInt64(UINT64_MAX);
    EXPECT_EQ(Bytes(s), "18446744073709551615");
    s.SetBool(true);
    EXPECT_EQ(Bytes(s), "true");
}

// The result is the number of bytes written, or 0 on a bad digit. Bytes decoded before the bad
// digit stay in the buffer: "12G4" leaves 0x12. With an odd number of digits the first stands
// alone, so "0x1A2" gives 01 A2. Only a lower-case "0x" is skipped as a prefix, and output stops
// at the buffer's size.
TEST(StringHex, HexStringToBinaryTable)
{
    struct Case
    {
        const char* text;
        int result;
        unsigned char expect[4];
    } cases[] = {
        {"0x1A2", 2, {0x01, 0xA2, 0, 0}}, {"0x", 0, {0, 0, 0, 0}},        {"12G4", 0, {0x12, 0, 0, 0}},
        {"0X12", 0, {0, 0, 0, 0}},         {"0aFF", 2, {0x0A, 0xFF, 0, 0}}, {"0102030405", 4, {1, 2, 3, 4}},
        {"f", 1, {0x0F, 0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        // Filled with 9 so that the zeros expected behind the result prove that the call clears
        // the whole buffer.
        unsigned char out[4] = {9, 9, 9, 9};
        EXPECT_EQ(CQDString(c.text).HexStringToBinary(out, 4), c.result) << c.text;
        EXPECT_EQ(0, std::memcmp(out, c.expect, 4)) << c.text;
    }
}

TEST(StringHex, ULongAndByte)
{
    uint32_t v = 7;
    EXPECT_TRUE(CQDString("1A").HexStringToULong(&v));
    EXPECT_EQ(v, 0x1Au);
    // Only the first eight digits are used; the rest is ignored and the call still succeeds. A
    // failed conversion sets the value to 0 instead of leaving the old one.
    EXPECT_TRUE(CQDString("123456789A").HexStringToULong(&v));
    EXPECT_EQ(v, 0x12345678u);
    EXPECT_FALSE(CQDString("zz").HexStringToULong(&v));
    EXPECT_EQ(v, 0u);
    unsigned char b = 0;
    EXPECT_TRUE(CQDString("7f").HexStringToByte(&b));
    EXPECT_EQ(b, 0x7F);

    const unsigned char bytes[] = {0x0A, 0xFF};
    CQDString s;
    s.BinaryToHexString(bytes, 2, true);
    EXPECT_EQ(Bytes(s), "0AFF");
    s.BinaryToHexString(bytes, 2, false);
    EXPECT_EQ(Bytes(s), "0aff");
    s.BinaryToHexString(bytes, 0, false);  // nothing to write: a native string keeps its text
    EXPECT_EQ(Bytes(s), "0aff");
    // The second argument selects the byte order of the text: 2 writes the high byte first, 1 the
    // low byte first, so 0x1234 becomes "34120000". All four bytes are written either way.
    s.ULongToHexString(0x1234, 2, true);
    EXPECT_EQ(Bytes(s), "00001234");
    s.ULongToHexString(0x1234, 1, true);
    EXPECT_EQ(Bytes(s), "34120000");
    s.ByteToHexString(0xB, false);
    EXPECT_EQ(Bytes(s), "0b");
}

TEST(StringTrim, Table)
{
    CQDString s("  a b \t");
    s.Trim();
    EXPECT_EQ(Bytes(s), "a b");
    CQDString spaces("   ");
    spaces.TrimRight();
    EXPECT_EQ(spaces.GetLength(), 0);
    CQDString spaces2("   ");
    spaces2.Trim();
    EXPECT_EQ(spaces2.GetLength(), 0);
    // Bytes from 0x80 up must stay. Compared as signed characters they would be negative, fall
    // below the space and be trimmed.
    CQDString high("\x80x\xFF");
    high.Trim();
    EXPECT_EQ(Bytes(high), "\x80x\xFF");
    // Control characters are trimmed like spaces, and 0x7F counts as one of them.
    CQDString del("\x7F\x01z");
    del.TrimLeft();
    EXPECT_EQ(Bytes(del), "z");
}

// The result has charset 77 whatever the source had. Only ASCII letters change; the two bytes of
// an accented letter pass through as they are.
TEST(StringCase, FoldsAsciiIntoUtf8)
{
    CQDString s("abC1", 0);
    CQDString up = s.ToUpper();
    EXPECT_EQ(Bytes(up), "ABC1");
    EXPECT_EQ(up.GetCharset(), 77);
    EXPECT_EQ(Bytes(s.ToLower()), "abc1");
    EXPECT_EQ(Bytes(CQDString("\xC3\xA9").ToUpper()), "\xC3\xA9");
}

// Lengths leave out the terminator, and a null text has length 0. GetWStrLength counts 16-bit
// units, not bytes.
TEST(StringStatics, Lengths)
{
    EXPECT_EQ(CQDString::GetStrLength(nullptr), 0);
    EXPECT_EQ(CQDString::GetStrLength("abc"), 3);
    const unsigned short w[] = {1, 2, 0};
    EXPECT_EQ(CQDString::GetWStrLength(w), 2);
    EXPECT_EQ(CQDString::GetTextLength("abcd", 77), 4);
    EXPECT_EQ(CQDString::ToUpperChar('q'), 'Q');
    EXPECT_EQ(CQDString::ToLowerChar('Q'), 'q');
    EXPECT_EQ(CQDString().WriteTo(nullptr), 0);
}
}  // namespace
