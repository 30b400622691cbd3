// QDStdShare tests
// IconvWrapperTest: the charset table, unit sizes, system charset, conversion rules and the absent library.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "QDDefaultCharsetConverter.h"
#include "QDIconvWrapper.h"
#include "QDString.h"
#include "support/CharsetTestSupport.h"
#include "support/FamilyExceptionCapture.h"

namespace
{
// "ISO-2022-CN-EXT" in the charset table.
constexpr int kIso2022CnExt = 59;

// Passes the string's own size, so zero bytes inside the input, as in UTF-16 text, reach the
// converter instead of ending it early.
CQDString ConvertText(int from, const std::string& bytes, int to, bool discard)
{
    return CQDIconvWrapper::Convert(from, bytes.data(), static_cast<int>(bytes.size()), to, discard);
}
} // namespace

TEST(IconvWrapperTest, GlobalConverterIsReady)
{
    EXPECT_TRUE(CQDIconvWrapper::IsReady());
}

// Walks the ids from 0 to QD_CHARSET_LAST inclusive and looks each name up again. If two ids
// shared one name, the lookup could return only one of them and the other would fail here.
TEST(IconvWrapperTest, EveryIdAndItsNameAgreeBothWays)
{
    for (int id = 0; id <= QD_CHARSET_LAST; ++id)
    {
        const CQDString name = CQDIconvWrapper::GetCharsetName(id);
        SCOPED_TRACE(name.GetBuffer());
        // Stops the test at the first id without a name, since the round trip below means nothing
        // for an empty name.
        ASSERT_GT(name.GetLength(), 0) << "id " << id;
        EXPECT_EQ(QD_CHARSET_UTF8, name.GetCharset());
        EXPECT_EQ(id, CQDIconvWrapper::GetCharsetFromName(name.GetBuffer()));
    }
}

TEST(IconvWrapperTest, NameTableEdges)
{
    // Id 114 still has a name and 115 has none, which pins the upper end of the table. Ids outside
    // it answer with an empty text, which EXPECT_STREQ would tell apart from a null buffer.
    const struct
    {
        int id;
        const char* name;
    } rows[] = {
        {0, "ASCII"}, {44, "SHIFT_JIS"}, {77, "UTF-8"}, {84, "UTF-16"}, {111, "Shift_JISX0213"},
        {114, "RISCOS-LATIN1"}, {115, ""}, {-2, ""}, {1000, ""},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.id);
        EXPECT_STREQ(row.name, CQDIconvWrapper::GetCharsetName(row.id).GetBuffer());
    }
    // The symbolic system id has to give the same name as the concrete id it stands for, whatever
    // locale the test machine runs in.
    EXPECT_EQ(CQDIconvWrapper::GetCharsetName(CQDIconvWrapper::GetSystemCharset()),
              CQDIconvWrapper::GetCharsetName(QD_CHARSET_SYSTEM));
}

TEST(IconvWrapperTest, NameLookupIsExact)
{
    // Matching is by exact spelling, including case and spaces: "SHIFT_JIS" gives 44 but
    // "Shift_JIS" gives -2, although the table does hold the mixed-case "Shift_JISX0213". Empty
    // and null names give -2 as well.
    const struct
    {
        const char* name;
        int id;
    } rows[] = {
        {"UTF-8", 77}, {"utf-8", -2}, {"UTF8", -2}, {"Shift_JIS", -2}, {"SHIFT_JIS", 44},
        {"Shift_JISX0213", 111}, {" ASCII", -2}, {"", -2}, {nullptr, -2},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name != nullptr ? row.name : "(null)");
        EXPECT_EQ(row.id, CQDIconvWrapper::GetCharsetFromName(row.name));
    }
    // "MBCS" follows the current system charset instead of having a fixed id, so it is compared
    // with GetSystemCharset and not with a number.
    EXPECT_EQ(CQDIconvWrapper::GetSystemCharset(), CQDIconvWrapper::GetCharsetFromName("MBCS"));
}

TEST(IconvWrapperTest, UnitSizesAreMeasured)
{
    // A size of 1 is both a real answer and the fallback when nothing could be measured, so a
    // caller cannot tell the two apart. UTF-16 gives 2 because the mark its converter writes first
    // is not counted as part of the unit.
    const struct
    {
        const char* label;
        int id;
        int size;
    } rows[] = {
        {"ASCII", 0, 1},
        {"UTF-8", 77, 1},
        {"SHIFT_JIS", 44, 1},
        {"UTF-16 without its byte-order mark", 84, 2},
        {"UTF-16BE", 85, 2},
        {"UTF-16LE", 86, 2},
        {"UCS-2", 78, 2},
        {"UCS-4", 81, 4},
        {"UTF-32LE", 89, 4},
        // Mark and unit take eight bytes, more than the measuring buffer holds: no size.
        {"UTF-32", 87, 1},
        // Not offered by this C library: no size.
        {"C99", 91, 1},
        {"outside the table", 500, 1},
        {"no charset", -2, 1},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(row.size, CQDIconvWrapper::GetCharSize(row.id));
    }
    EXPECT_EQ(CQDIconvWrapper::GetCharSize(CQDIconvWrapper::GetSystemCharset()),
              CQDIconvWrapper::GetCharSize(QD_CHARSET_SYSTEM));
}

// One conversion with its expected result. A failed conversion is expected as empty output with
// charset -2, which differs from a successful empty result, where the charset is that of the
// target.
struct SConvertCase
{
    const char* label;
    int from;
    // Held as std::string because some inputs contain zero bytes; those rows give an explicit
    // length, since a plain literal would stop at the first zero.
    std::string input;
    int to;
    // When true, input that is invalid, incomplete or has no counterpart in the target is skipped;
    // when false, it fails the whole conversion.
    bool discard;
    std::string output;
    // The charset id the result must carry. It is the target, except for a copy between equal
    // names, which keeps the source id, and for a failure, which gives -2.
    int charset;
};

class IconvConvertTest : public testing::TestWithParam<SConvertCase>
{
};

// Checks bytes and charset tag separately, because a result can have the right bytes under the
// wrong id, and later conversions start from that id.
TEST_P(IconvConvertTest, Converts)
{
    const SConvertCase& c = GetParam();
    const CQDString result = ConvertText(c.from, c.input, c.to, c.discard);
    EXPECT_EQ(c.output, BytesOf(result));
    EXPECT_EQ(c.charset, result.GetCharset());
}

// Literals are split after some hex escapes because an escape takes in each hex digit that
// follows: "\xFF" "b" is two bytes, "\xFFb" is one escape. The output limit is six bytes per input
// byte, so "a" to charset 87 fails: mark and unit need eight. In the last row "a", zero, "b" would
// fill six bytes of UTF-16LE, but the text ends at the zero unit and keeps only the two bytes of
// "a".
INSTANTIATE_TEST_SUITE_P(
    Cases, IconvConvertTest,
    testing::Values(
        SConvertCase{"NoBytesGiveEmptyTextOfTheTarget", 0, "", 84, false, "", 84},
        SConvertCase{"SameNameCopiesUnderTheSource", 77, "a\xFF", 77, false, "a\xFF", 77},
        SConvertCase{"Utf8ToLatin1", 77, "caf\xC3\xA9", 1, false, "caf\xE9", 1},
        SConvertCase{"Latin1ToUtf8", 1, "caf\xE9", 77, false, "caf\xC3\xA9", 77},
        SConvertCase{"Utf8ToUtf16LosesTheMark", 77, "a\xC3\xA9", 84, false, std::string("a\0\xE9\0", 4), 84},
        SConvertCase{"Utf16BackToUtf8", 84, std::string("a\0\xE9\0", 4), 77, false, "a\xC3\xA9", 77},
        SConvertCase{"Utf8ToUtf16BE", 77, "a", 85, false, std::string("\0a", 2), 85},
        SConvertCase{"MarkDroppedForSingleByteTarget", 1, "\xFE\xFF" "ab", 18, false, "ab", 18},
        SConvertCase{"TildeAndBackslashToShiftJis", 77, "a~b\\c", 44, false, "a\x7E" "b\x5C" "c", 44},
        SConvertCase{"TildeAndBackslashFromShiftJis", 44, "a\x7E" "b\x5C" "c", 77, false, "a~b\\c", 77},
        SConvertCase{"KanjiToShiftJis", 77, "\xE6\x97\xA5~", 44, false, "\x93\xFA\x7E", 44},
        SConvertCase{"KanjiFromShiftJis", 44, "\x93\xFA\x5C", 77, false, "\xE6\x97\xA5\\", 77},
        SConvertCase{"TildeToCp932", 77, "a~b\\c", 45, false, "a~b\\c", 45},
        SConvertCase{"OutputBeyondSixBytesPerInputByteFails", 0, "a", 87, false, "", -2},
        SConvertCase{"InvalidInputFails", 77, "a\xFF" "b", 86, false, "", -2},
        SConvertCase{"InvalidInputDiscarded", 77, "a\xFF" "b", 86, true, std::string("a\0b\0", 4), 86},
        SConvertCase{"UnconvertibleFails", 77, "a\xC3\xA9" "b", 0, false, "", -2},
        SConvertCase{"UnconvertibleDiscarded", 77, "a\xC3\xA9" "b", 0, true, "ab", 0},
        SConvertCase{"IncompleteEndFails", 77, "a\xE6\x97", 86, false, "", -2},
        SConvertCase{"IncompleteEndDiscarded", 77, "a\xE6\x97", 86, true, std::string("a\0", 2), 86},
        SConvertCase{"UnknownIdFails", 77, "a", 300, false, "", -2},
        SConvertCase{"NoCharsetFails", -2, "a", 77, false, "", -2},
        SConvertCase{"CharsetTheLibraryLacksFails", 77, "a", 91, false, "", -2},
        SConvertCase{"StatefulTargetEndsInItsInitialState", 77, "\xE6\x97\xA5", 46, false, "\x1B$BF|\x1B(B", 46},
        SConvertCase{"ResultEndsAtTheFirstZeroUnit", 77, std::string("a\0b", 3), 86, false, std::string("a\0", 2), 86}),
    [](const testing::TestParamInfo<SConvertCase>& info) { return std::string(info.param.label); });

// A charset whose C library converter reads or writes out of bounds is refused both ways with
// the family's exception, before any converter is opened; texts in it still hold their bytes.
TEST(IconvWrapperTest, RefusedCharsetsRaiseInsteadOfConverting)
{
    // The rows below use this input only up to its first zero byte; if it has none, substr takes
    // the whole of it.
    const std::string crash = SlpValuesCrashInput();
    // The first row asks for discarding, which shows that skipping bad input does not get past the
    // refusal. The message names the direction: "from" when the refused charset is the source,
    // "to" when it is the target.
    const struct
    {
        const char* label;
        int from;
        std::string input;
        int to;
        bool discard;
        const char* message;
    } rows[] = {
        {"the fuzz finding", kIso2022CnExt, crash.substr(0, crash.find('\0')), QD_CHARSET_ASCII, true,
         "EQDUnsupportedException: Method Name=Convert from ISO-2022-CN-EXT"},
        {"into it", QD_CHARSET_UTF8, "\xE4\xB8\x80", kIso2022CnExt, false,
         "EQDUnsupportedException: Method Name=Convert to ISO-2022-CN-EXT"},
        {"into UTF-16", kIso2022CnExt, "ab", QD_CHARSET_UTF16, false,
         "EQDUnsupportedException: Method Name=Convert from ISO-2022-CN-EXT"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.label);
        TQDExceptionHolder refused = CatchFamily([&] { ConvertText(row.from, row.input, row.to, row.discard); });
        // Has to be an ASSERT, because the lines below dereference the exception and it is null
        // when nothing was thrown.
        ASSERT_NE(refused, nullptr);
        EXPECT_NE(dynamic_cast<EQDUnsupportedException*>(refused.get()), nullptr);
        EXPECT_EQ(std::string(row.message), BytesOf(refused->GetMessage()));
        EXPECT_EQ("QDIconvWrapper", BytesOf(refused->GetFile()));
    }
    // No bytes and a copy between equal names open no converter and need none.
    EXPECT_EQ(kIso2022CnExt, ConvertText(QD_CHARSET_UTF8, "", kIso2022CnExt, false).GetCharset());
    // The bytes come back unchanged because source and target have the same name, so the refusal
    // is not reached.
    EXPECT_EQ("ab", BytesOf(ConvertText(kIso2022CnExt, "ab", kIso2022CnExt, false)));
    // Asking for the unit size of a refused charset does not throw; it gives the fallback of 1.
    EXPECT_EQ(1, CQDIconvWrapper::GetCharSize(kIso2022CnExt));

    // Hex digits are read from the bytes: no conversion, so nothing to refuse.
    const CQDString hex("0x1A2", kIso2022CnExt);
    unsigned char bytes[4] = {};
    // An odd number of digits puts the first one in a byte of its own: after the "0x" prefix,
    // "1A2" is read as 01 A2, so two of the four bytes are filled.
    EXPECT_EQ(2, hex.HexStringToBinary(bytes, 4));
    EXPECT_EQ(0x01, bytes[0]);
    EXPECT_EQ(0xA2, bytes[1]);
    uint32_t number = 0;
    EXPECT_TRUE(hex.HexStringToULong(&number));
    EXPECT_EQ(0x1A2u, number);
    // Reading a number converts, and is refused.
    EXPECT_NE(CatchFamily([&] { hex.ToLong(); }), nullptr);
}

// The length of 5 is ignored when the data pointer is null. The result is an empty text under the
// target id, as for an input of no bytes, and not a failure with -2.
TEST(IconvWrapperTest, NullDataConvertsLikeNoBytes)
{
    const CQDString result = CQDIconvWrapper::Convert(77, nullptr, 5, 84, false);
    EXPECT_EQ(0, result.GetLength());
    EXPECT_EQ(84, result.GetCharset());
}

TEST(IconvWrapperTest, ConvertsFromSeveralThreadsAtOnce)
{
    // Mixes two-byte characters with tilde and backslash, which the Shift_JIS rows above cover on
    // their own, so each round trip runs through both kinds.
    const std::string text = "\xE6\x97\xA5\xE6\x9C\xAC a~b\\c";
    std::vector<std::thread> threads;
    // One counter per thread. Each thread writes only its own element, so the counters need no
    // lock.
    std::vector<int> failures(4, 0);
    for (size_t t = 0; t < failures.size(); ++t)
    {
        // The index is captured by value because the loop changes it while the thread is already
        // running. The rest is captured by reference and outlives the threads, which are joined
        // before the function ends.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i)
            {
                const CQDString sjis = ConvertText(77, text, 44, false);
                // Takes its source charset from the tag the first conversion left on the text, so
                // a wrong tag would also show up as a failure.
                const CQDString back = sjis.Convert(77);
                if (BytesOf(back) != text)
                    ++failures[t];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // The counters are read only after the joins, when no thread can still be writing them.
    for (int f : failures)
        EXPECT_EQ(0, f);
}

TEST(IconvWrapperTest, AbsentLibraryKeepsBytesAndAnswersNothing)
{
    CQDIconvWrapper absent(AbsentIconvLibrary());
    // Puts the local converter behind the static calls for the rest of the test. It is declared
    // after the converter, so it is destroyed first and never refers to a dead object.
    CScopedIconvInstance scope(&absent);

    EXPECT_FALSE(CQDIconvWrapper::IsReady());
    for (int id : {0, 77, 84, 87, -1})
    {
        SCOPED_TRACE(id);
        EXPECT_EQ(1, CQDIconvWrapper::GetCharSize(id));
        EXPECT_EQ(0, CQDIconvWrapper::GetCharsetName(id).GetLength());
    }
    EXPECT_EQ(-2, CQDIconvWrapper::GetSystemCharset());
    EXPECT_EQ(-2, CQDIconvWrapper::GetCharsetFromName("UTF-8"));
    EXPECT_EQ(-2, CQDIconvWrapper::GetCharsetFromName("MBCS"));

    // With no library the text keeps its bytes and its source id 77, although 44 was asked for.
    // This differs from a failed conversion with the library present, which gives empty text and
    // -2.
    const CQDString kept = ConvertText(77, "a~\xC3\xA9", 44, false);
    EXPECT_EQ("a~\xC3\xA9", BytesOf(kept));
    EXPECT_EQ(77, kept.GetCharset());
    EXPECT_EQ(0, ConvertText(77, "", 84, false).GetLength());
}

TEST(IconvWrapperTest, SystemCharsetComesFromTheLocaleCodeset)
{
    const struct
    {
        const char* locale;
        int charset;
        const char* name;
    } rows[] = {
        {"C.UTF-8", 77, "UTF-8"},
        {"C", 0, "ASCII"},
        {"POSIX", 0, "ASCII"},
        // A locale that is not installed counts as "C".
        {"xx_XX.NOSUCHCODESET", 0, "ASCII"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.locale);
        // The locale has to be in place before the converter below is built, as the system charset
        // is taken from it. Each row builds a new converter, so no answer carries over from the
        // row before.
        CScopedLocaleEnv env(row.locale);
        CQDIconvWrapper converter;
        CScopedIconvInstance scope(&converter);
        EXPECT_EQ(row.charset, CQDIconvWrapper::GetSystemCharset());
        EXPECT_EQ(row.charset, CQDIconvWrapper::GetCharsetFromName("MBCS"));
        EXPECT_STREQ(row.name, CQDIconvWrapper::GetCharsetName(QD_CHARSET_SYSTEM).GetBuffer());
    }
}

TEST(IconvWrapperTest, SystemCharsetIdConvertsLikeItsTarget)
{
    // Fixes the system charset to UTF-8, so the expected bytes do not depend on the machine
    // running the test.
    CScopedLocaleEnv env("C.UTF-8");
    CQDIconvWrapper converter;
    CScopedIconvInstance scope(&converter);

    const CQDString toSystem = ConvertText(1, "caf\xE9", QD_CHARSET_SYSTEM, false);
    EXPECT_EQ("caf\xC3\xA9", BytesOf(toSystem));
    // The result keeps the symbolic system id and is not retagged with the concrete id 77.
    EXPECT_EQ(QD_CHARSET_SYSTEM, toSystem.GetCharset());
    // The system charset and UTF-8 share their name: a copy under the source id.
    const CQDString same = ConvertText(QD_CHARSET_SYSTEM, "a\xFF", 77, false);
    // FF is never valid in UTF-8, so its survival shows that the bytes were copied and not
    // converted.
    EXPECT_EQ("a\xFF", BytesOf(same));
    EXPECT_EQ(QD_CHARSET_SYSTEM, same.GetCharset());
}

TEST(DefaultCharsetConverterTest, ToInternalReadsTheBytesAsSystemText)
{
    CScopedLocaleEnv env("C.UTF-8");
    CQDIconvWrapper converter;
    CScopedIconvInstance scope(&converter);
    CQDDefaultCharsetConverter& def = CQDDefaultCharsetConverter::GetInstance();

    // The tag says Latin-1, but the bytes are taken as UTF-8, the system charset here.
    const CQDString utf8 = def.ToInternal(CQDString("caf\xC3\xA9", 1));
    // Had the Latin-1 tag been followed, C3 and A9 would each have become a character of their
    // own, giving C3 83 C2 A9 in place of C3 A9.
    EXPECT_EQ("caf\xC3\xA9", BytesOf(utf8));
    EXPECT_EQ(77, utf8.GetCharset());
}

// The C and POSIX locales name ASCII; their texts are read and written as UTF-8, so that a
// non-ASCII cell of a file is neither emptied on reading nor on writing.
TEST(DefaultCharsetConverterTest, TheAsciiOfTheCLocaleCountsAsUtf8)
{
    for (const char* locale : {"C", "POSIX"})
    {
        SCOPED_TRACE(locale);
        CScopedLocaleEnv env(locale);
        CQDIconvWrapper converter;
        CScopedIconvInstance scope(&converter);
        // The wrapper itself still reports ASCII here. Treating it as UTF-8 is a rule of the
        // default converter alone, so code that calls the wrapper directly does not get it.
        ASSERT_EQ(0, CQDIconvWrapper::GetSystemCharset());
        CQDDefaultCharsetConverter& def = CQDDefaultCharsetConverter::GetInstance();

        const CQDString read = def.ToInternal(CQDString("M\xC3\xBCller", 77));
        // A plain conversion between UTF-8 and ASCII would fail at the two bytes C3 BC and give an
        // empty text, as the "UnconvertibleFails" row does.
        EXPECT_EQ("M\xC3\xBCller", BytesOf(read));
        EXPECT_EQ(77, read.GetCharset());
        const CQDString written = def.ToSystem(CQDString("M\xC3\xBCller", 77));
        EXPECT_EQ("M\xC3\xBCller", BytesOf(written));
        const CQDString latin(std::string("caf\xE9").data(), 4, 1);
        // The Latin-1 tag still counts on the way out: E9 becomes C3 A9.
        EXPECT_EQ("caf\xC3\xA9", BytesOf(def.ToSystem(latin)));
        EXPECT_EQ("abc", BytesOf(def.ToInternal(CQDString("abc", 1))));
    }
}

// The counterpart of ToInternal, which ignores the tag: here the tag names the source charset, so
// the single byte E9 is read as Latin-1.
TEST(DefaultCharsetConverterTest, ToSystemConvertsFromTheTextsOwnCharset)
{
    CScopedLocaleEnv env("C.UTF-8");
    CQDIconvWrapper converter;
    CScopedIconvInstance scope(&converter);
    CQDDefaultCharsetConverter& def = CQDDefaultCharsetConverter::GetInstance();

    const CQDString latin(std::string("caf\xE9").data(), 4, 1);
    const CQDString system = def.ToSystem(latin);
    EXPECT_EQ("caf\xC3\xA9", BytesOf(system));
    // The tag is the concrete id 77, whereas converting to QD_CHARSET_SYSTEM through the wrapper
    // leaves the symbolic id on the result.
    EXPECT_EQ(77, system.GetCharset());
}
