// xml tests
// PXPEncodingTest: the decoders on their vectors and against the C library's iconv, and encoded
// documents read whole, one byte at a time and in blocks that split characters.
#include <gtest/gtest.h>
#include <iconv.h>

#include <memory>
#include <string>
#include <vector>

#include "PXP_EncodeTranslater.h"
#include "support/PXPTestSupport.h"

namespace
{
// Converts with the C library; empty when the input has no mapping.
std::string Iconv(const std::string& from, const std::string& to, const std::string& bytes)
{
    // iconv_open takes the target charset first, the reverse of this function's parameter order.
    iconv_t cd = iconv_open(to.c_str(), from.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::string();
    // Four output bytes per input byte leave room for growth; two input bytes get a buffer of 16.
    std::string out(bytes.size() * 4 + 8, '\0');
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* o = &out[0];
    size_t outLeft = out.size();
    size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    // Input left over counts as a failure too, so callers see either a full conversion or an empty
    // string.
    if (r == static_cast<size_t>(-1) || inLeft != 0)
        return std::string();
    // The length comes from the bytes used, not from a terminator, so the zero bytes of UTF-16
    // output survive.
    out.resize(out.size() - outLeft);
    return out;
}

// Runs the decoder on a zero-terminated copy of the bytes. Two zeros are appended because a UTF-16
// source ends with a whole zero unit. The output gets three bytes per source byte, as a single
// half-width katakana byte such as A1 grows to EF BD A1. It is filled with 0xCC, so the end of the
// result comes from a zero the decoder itself wrote.
std::string Translate(int kind, const std::string& bytes)
{
    PXP_EncodeTranslater translater;
    translater.SetEncodingKind(kind);
    std::string src = bytes + std::string(2, '\0');
    std::vector<unsigned char> dst(bytes.size() * 3 + 8, 0xCC);
    translater.Translate(reinterpret_cast<const unsigned char*>(src.data()), dst.data());
    return std::string(reinterpret_cast<const char*>(dst.data()));
}

struct VectorCase
{
    const char* name;
    int kind;
    // A std::string rather than a char pointer, because UTF-16 input may contain zero bytes; such
    // rows pass their length explicitly.
    std::string input;
    std::string utf8;
};

// gtest prints a parameter through this operator, so a failure shows the case name instead of raw
// bytes.
std::ostream& operator<<(std::ostream& os, const VectorCase& c) { return os << c.name; }

// U+FFFE in UTF-8, which the decoders write for a character that has no mapping.
const char* const kNoChar = "\xEF\xBF\xBE";

// Besides plain mappings, the rows fix how much input a bad sequence uses up. Shift_JIS 82 20 is
// consumed as a pair and gives one no-character mark, the three EUC-JP bytes 8F B0 A1 also give
// one, but a lone A0 takes just itself, so the x after each survives. In UTF-16LE, 3D D8 00 DE is
// the pair D83D DE00, which is U+1F600, while a lone low surrogate DC00 is encoded as three bytes
// instead of being replaced.
const std::vector<VectorCase> kVectors = {
    {"SjisAscii", PXP_ENCODING_SHIFT_JIS, "A\\~", "A\\~"},
    {"SjisHiragana", PXP_ENCODING_SHIFT_JIS, "\x82\xA0", "\xE3\x81\x82"},
    {"SjisHalfwidth", PXP_ENCODING_SHIFT_JIS, "\xA1\xDF", "\xEF\xBD\xA1\xEF\xBE\x9F"},
    {"SjisCircledOne", PXP_ENCODING_SHIFT_JIS, "\x87\x40", "\xE2\x91\xA0"},
    {"SjisRomanOne", PXP_ENCODING_SHIFT_JIS, "\x87\x54", "\xE2\x85\xA0"},
    {"SjisNecIntersection", PXP_ENCODING_SHIFT_JIS, "\x87\x9B\x87\x9C", "\xE2\x8B\x82\xE2\x8B\x83"},
    {"SjisNecGap", PXP_ENCODING_SHIFT_JIS, "\x87\x5E", kNoChar},
    {"SjisSmallRomanOne", PXP_ENCODING_SHIFT_JIS, "\xFA\x40\xFA\x49", "\xE2\x85\xB0\xE2\x85\xB9"},
    {"SjisLastJis", PXP_ENCODING_SHIFT_JIS, "\xEA\xA4", "\xE7\x86\x99"},
    {"SjisAfterLastJis", PXP_ENCODING_SHIFT_JIS, "\xEA\xA5", kNoChar},
    {"SjisFullwidthReverseSolidus", PXP_ENCODING_SHIFT_JIS, "\x81\x5F", "\xEF\xBC\xBC"},
    {"SjisWaveDash", PXP_ENCODING_SHIFT_JIS, "\x81\x60", "\xE3\x80\x9C"},
    {"SjisNotSign", PXP_ENCODING_SHIFT_JIS, "\x81\xCA", "\xC2\xAC"},
    {"SjisSingleNoChar", PXP_ENCODING_SHIFT_JIS, "\x80\xA0\xFD", std::string(kNoChar) + kNoChar + kNoChar},
    {"SjisBadTrailConsumed", PXP_ENCODING_SHIFT_JIS, "\x82\x20x", std::string(kNoChar) + "x"},
    {"SjisUserDefinedRow", PXP_ENCODING_SHIFT_JIS, "\xF0\x40", kNoChar},
    {"EucHiragana", PXP_ENCODING_EUC_JP, "\xA4\xA2", "\xE3\x81\x82"},
    {"EucHalfwidth", PXP_ENCODING_EUC_JP, "\x8E\xB1", "\xEF\xBD\xB1"},
    {"EucNecRow", PXP_ENCODING_EUC_JP, "\xAD\xA1", "\xE2\x91\xA0"},
    {"EucJisX0212", PXP_ENCODING_EUC_JP, "\x8F\xB0\xA1x", std::string(kNoChar) + "x"},
    {"EucBadSs2", PXP_ENCODING_EUC_JP, "\x8E\xE0", kNoChar},
    {"EucLoneHighByte", PXP_ENCODING_EUC_JP, "\xA0x", std::string(kNoChar) + "x"},
    {"Utf16LEAscii", PXP_ENCODING_UTF16LE, std::string("A\0\xE9\0", 4), "A\xC3\xA9"},
    {"Utf16LESurrogatePair", PXP_ENCODING_UTF16LE, std::string("\x3D\xD8\x00\xDE", 4), "\xF0\x9F\x98\x80"},
    {"Utf16LELoneLowSurrogate", PXP_ENCODING_UTF16LE, std::string("\x00\xDC", 2), "\xED\xB0\x80"},
    {"Utf16LEFffe", PXP_ENCODING_UTF16LE, "\xFE\xFF", kNoChar},
    {"Utf16BEThreeByte", PXP_ENCODING_UTF16BE, "\x30\x42", "\xE3\x81\x82"},
    {"Utf16BESurrogatePair", PXP_ENCODING_UTF16BE, "\xD8\x3D\xDE\x00", "\xF0\x9F\x98\x80"},
};

class PXPVectorTest : public ::testing::TestWithParam<VectorCase>
{
};

TEST_P(PXPVectorTest, Translate) { EXPECT_EQ(Translate(GetParam().kind, GetParam().input), GetParam().utf8); }

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Vectors, PXPVectorTest, ::testing::ValuesIn(kVectors),
                         [](const auto& info) { return std::string(info.param.name); });

// A kind that needs no conversion must leave the destination alone: had the source been copied,
// the 'a' would have replaced the 'k'.
TEST(PXPDecoderTest, UnconvertedKindsWriteNothing)
{
    PXP_EncodeTranslater translater;
    unsigned char dst[4] = {'k', 'e', 'e', 'p'};
    const unsigned char src[] = {'a', 0, 0};
    translater.SetEncodingKind(PXP_ENCODING_UTF8);
    translater.Translate(src, dst);
    translater.SetEncodingKind(PXP_ENCODING_UNKNOWN);
    translater.Translate(src, dst);
    EXPECT_EQ(dst[0], 'k');
}

TEST(PXPDecoderTest, ShiftJisTableAgreesWithIconv)
{
    int jis = 0;
    for (int lead = 0x81; lead <= 0xEA; ++lead)
    {
        // A0 to DF are not lead bytes in this range; A1 to DF stand for half-width katakana by
        // themselves.
        if (lead > 0x9F && lead < 0xE0)
            continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail)
        {
            // 7F is not a valid trail byte in Shift_JIS.
            if (trail == 0x7F)
                continue;
            std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
            unsigned short unit = PXP_EncodeTranslater::ShiftJisCharToUnicode(static_cast<unsigned short>(lead << 8 | trail));
            std::string expected;
            // Row 87 holds the NEC special characters, which plain SHIFT_JIS lacks, so CP932 is
            // the reference here. The codes 879B and 879C are fixed by hand to U+22C2 and U+22C3.
            if (lead == 0x87)
            {
                int code = lead << 8 | trail;
                expected = code == 0x879B ? "\x22\xC2" : code == 0x879C ? "\x22\xC3" : Iconv("CP932", "UTF-16BE", bytes);
            }
            else
            {
                expected = Iconv("SHIFT_JIS", "UTF-16BE", bytes);
                // Counts the characters the library could map, leaving out row 87.
                jis += expected.empty() ? 0 : 1;
            }
            // UTF-16BE puts the high byte first, so 82 A0 converts to 30 42 and is joined to
            // 0x3042. The casts to unsigned char keep bytes from 80 up from being sign-extended
            // into the result. An empty conversion means that the table must hold the no-character
            // value.
            unsigned short want = expected.size() == 2
                                      ? static_cast<unsigned short>(static_cast<unsigned char>(expected[0]) << 8 |
                                                                    static_cast<unsigned char>(expected[1]))
                                      : PXP_NO_CHARACTER;
            // An ASSERT ends the test at the first difference, which avoids thousands of messages
            // when the table is shifted.
            ASSERT_EQ(unit, want) << std::hex << lead << trail;
        }
    }
    // The size of JIS X 0208. It shows that the library really mapped the set, so the agreement
    // above was not just blanks compared with blanks.
    EXPECT_EQ(jis, 6879);
}

TEST(PXPDecoderTest, EucJpAgreesWithIconvOnJisX0208)
{
    // A1 is row 1 and F4 is row 84, the last row of JIS X 0208; each row has 94 cells, A1 to FE.
    for (int hi = 0xA1; hi <= 0xF4; ++hi)
    {
        for (int lo = 0xA1; lo <= 0xFE; ++lo)
        {
            std::string bytes{static_cast<char>(hi), static_cast<char>(lo)};
            std::string expected = Iconv("EUC-JP", "UTF-8", bytes);
            if (hi == 0xAD)
                continue;  // the NEC row follows the Shift_JIS table, not plain EUC-JP
            EXPECT_EQ(Translate(PXP_ENCODING_EUC_JP, bytes), expected.empty() ? kNoChar : expected)
                << std::hex << hi << lo;
        }
    }
}

// ---- encoded documents --------------------------------------------------------------------------

const std::string kBody = "<r a=\"\xE3\x81\x82\xEF\xBD\xB1\">x\xE6\xBC\xA2\xE5\xAD\x97y</r>";

// A failed conversion gives an empty string, so a charset the C library does not know shows up as
// a failing document case, not as an error here.
std::string Encode(const std::string& charset, const std::string& utf8) { return Iconv("UTF-8", charset, utf8); }

struct DocumentCase
{
    const char* name;
    std::string bytes;
    // The expected GetEncodingKind: 0 for UTF-8, 1 for UTF-16LE, 2 for UTF-16BE, 3 for Shift_JIS
    // and 4 for EUC-JP.
    int kind;
    std::vector<std::string> events;
};

std::ostream& operator<<(std::ostream& os, const DocumentCase& c) { return os << c.name; }

// Builds the event list shared by the documents, which differ just in the declaration event. Null
// stands for a document without a declaration; otherwise the name is expected in the document's
// own spelling, so "utf-16" stays in lower case.
std::vector<std::string> Expected(const char* encoding)
{
    std::vector<std::string> events;
    if (encoding != nullptr)
        events.push_back(std::string("X:1.0,") + encoding);
    for (const char* e : {"S:r", "T:x\xE6\xBC\xA2\xE5\xAD\x97y", "E:r", "END"})
        events.push_back(e);
    return events;
}

std::vector<DocumentCase> DocumentCases()
{
    auto decl = [](const char* enc) { return std::string("<?xml version=\"1.0\" encoding=\"") + enc + "\"?>"; };
    const std::string bomLE = "\xFF\xFE";
    const std::string bomBE = "\xFE\xFF";
    // UTF-16 cases encode the declaration together with the body, so the parser has to recognise
    // the byte order before it can read the encoding name. Shift_JIS and EUC-JP cases keep the
    // declaration as plain ASCII, which has the same bytes in both charsets, and convert just the
    // body.
    return {
        {"Utf16LEBomDeclared", bomLE + Encode("UTF-16LE", decl("UTF-16") + kBody), 1, Expected("UTF-16")},
        {"Utf16LEBomNoDeclaration", bomLE + Encode("UTF-16LE", kBody), 1, Expected(nullptr)},
        {"Utf16LENoBom", Encode("UTF-16LE", decl("UTF-16LE") + kBody), 1, Expected("UTF-16LE")},
        {"Utf16BENoBom", Encode("UTF-16BE", decl("UTF-16BE") + kBody), 2, Expected("UTF-16BE")},
        {"Utf16BEBom", bomBE + Encode("UTF-16BE", decl("utf-16") + kBody), 2, Expected("utf-16")},
        {"ShiftJis", decl("Shift_JIS") + Encode("SHIFT_JIS", kBody), 3, Expected("Shift_JIS")},
        {"EucJp", decl("euc-jp") + Encode("EUC-JP", kBody), 4, Expected("euc-jp")},
        {"Utf8Declared", decl("UTF-8") + kBody, 0, Expected("UTF-8")},
        {"Utf8Bom", "\xEF\xBB\xBF" + kBody, 0, Expected(nullptr)},
    };
}

// The tuple holds the document, the source's bytes per read (0 for whole reads) and the parser's
// block size. Nine documents, two read sizes and three block sizes make 54 tests.
class PXPDocumentEncodingTest : public ::testing::TestWithParam<std::tuple<DocumentCase, int, int>>
{
};

TEST_P(PXPDocumentEncodingTest, Events)
{
    const DocumentCase& c = std::get<0>(GetParam());
    PXP_Limits limits = PXP_DEFAULT_LIMITS;
    limits.nReadSize = std::get<2>(GetParam());
    std::vector<std::string> events = RecordEvents(c.bytes, std::get<1>(GetParam()), limits);
    // The attribute value is checked through the parser directly below; here the event order.
    EXPECT_EQ(events, c.events);

    auto parser = std::make_unique<PXP_Parser>();
    // A second source over the same bytes, because this parser has to start again from the
    // beginning.
    CTestByteSource source(c.bytes, std::get<1>(GetParam()));
    ASSERT_TRUE(parser->Initialize(&limits));
    ASSERT_TRUE(parser->SetInputStream(&source));
    int event;
    // Skips what comes before the root element, such as the declaration. Stopping on an error as
    // well keeps a broken document from looping here, and the ASSERT below tells the two outcomes
    // apart.
    while ((event = parser->Next()) != PXP_EVENT_START_TAG && event != PXP_EVENT_ERROR)
    {
    }
    ASSERT_EQ(event, PXP_EVENT_START_TAG);
    // One hiragana and one half-width katakana: the value must be the same UTF-8 whatever charset
    // the document came in.
    EXPECT_STREQ(parser->GetAttributeValue(0), "\xE3\x81\x82\xEF\xBD\xB1");
    EXPECT_EQ(parser->GetEncodingKind(), c.kind);
}

// Whole reads, one byte per read, and odd block sizes that cut characters and surrogates.
INSTANTIATE_TEST_SUITE_P(Documents, PXPDocumentEncodingTest,
                         ::testing::Combine(::testing::ValuesIn(DocumentCases()), ::testing::Values(0, 1),
                                            ::testing::Values(8192, 5, 7)),
                         [](const auto& info) {
                             // Gives names such as EucJp_chunk1_block5, which stay unique over all
                             // combinations.
                             return std::string(std::get<0>(info.param).name) + "_chunk" +
                                    std::to_string(std::get<1>(info.param)) + "_block" +
                                    std::to_string(std::get<2>(info.param));
                         });

TEST(PXPEncodingTest, SurrogatePairAcrossBlocks)
{
    // "<r>" then U+1F600 whose high surrogate ends the first 5-byte block after the BOM's 12-byte head.
    std::string bytes = "\xFF\xFE" + Encode("UTF-16LE", "<r>\xF0\x9F\x98\x80\xF0\x9F\x98\x80</r>");
    // A surrogate pair takes four bytes, so blocks of 1 to 3 cannot hold a whole one, and odd
    // sizes also cut through a two-byte unit. The text must still arrive as one event.
    for (int block : {1, 2, 3, 4, 5, 6})
    {
        PXP_Limits limits = PXP_DEFAULT_LIMITS;
        limits.nReadSize = block;
        EXPECT_EQ(RecordEvents(bytes, 0, limits),
                  (std::vector<std::string>{"S:r", "T:\xF0\x9F\x98\x80\xF0\x9F\x98\x80", "E:r", "END"}))
            << block;
    }
}

struct EncodingErrorCase
{
    const char* name;
    std::string bytes;
    int error;
};

std::ostream& operator<<(std::ostream& os, const EncodingErrorCase& c) { return os << c.name; }

class PXPEncodingErrorTest : public ::testing::TestWithParam<EncodingErrorCase>
{
};

TEST_P(PXPEncodingErrorTest, Code) { EXPECT_EQ(ParseErrorCode(GetParam().bytes), GetParam().error); }

// The first two documents declare an encoding that their own bytes contradict. Undeclared
// Shift_JIS falls under XML's UTF-8 default, where the body's byte 82 cannot start a character. In
// the last two a zero unit or byte ends the input while the element is still open, so the closing
// tag after it does not count. The zeros are added as counted strings because a literal would be
// cut at the first one.
INSTANTIATE_TEST_SUITE_P(
    Documents, PXPEncodingErrorTest,
    ::testing::Values(
        EncodingErrorCase{"Utf16LEDeclaresBE",
                          "\xFF\xFE" + Encode("UTF-16LE", "<?xml version=\"1.0\" encoding=\"UTF-16BE\"?><a/>"),
                          PXP_ENCODING_DISAGREEMENT_ERROR},
        EncodingErrorCase{"Utf16DeclaresUtf8",
                          Encode("UTF-16BE", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>"),
                          PXP_ENCODING_DISAGREEMENT_ERROR},
        EncodingErrorCase{"ShiftJisUndeclared", Encode("SHIFT_JIS", kBody), PXP_SYNTAX_ERROR},
        EncodingErrorCase{"Utf16ZeroUnitEndsInput",
                          "\xFF\xFE" + Encode("UTF-16LE", "<a>x") + std::string(2, '\0') + Encode("UTF-16LE", "y</a>"),
                          PXP_SYNTAX_ERROR},
        EncodingErrorCase{"ShiftJisZeroByteEndsInput",
                          "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a>" + std::string(1, '\0') + "</a>",
                          PXP_SYNTAX_ERROR}),
    [](const auto& info) { return std::string(info.param.name); });
}  // namespace
