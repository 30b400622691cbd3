// QDStdShare - base library tests
// QDBase64Encode / QDBase64Decode: RFC 4648 vectors, MIME line breaks, invalid text, stream handling.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "QDBase64.h"
#include "QDStream.h"
#include "QDStringStream.h"
#include "support/FamilyExceptionCapture.h"

namespace
{

// A stream over a std::string that records how it was opened and written.
class CRecordingStream : public IQDStream
{
public:
    explicit CRecordingStream(std::string content = std::string()) : m_strContent(std::move(content)) {}

    CQDString GetClassName() const override { return CQDString("CRecordingStream"); }
    // Write mode drops the old content, while read mode only rewinds. The tests rely on this to
    // tell whether an output was opened or merely appended to.
    void Open(int mode) override
    {
        m_bOpen = true;
        m_nLastMode = mode;
        ++m_nOpens;
        m_nReadPos = 0;
        if (mode == QD_STREAM_MODE_WRITE)
            m_strContent.clear();
    }
    bool IsOpen() const override { return m_bOpen; }
    void Close() override
    {
        m_bOpen = false;
        ++m_nCloses;
    }
    int Read(void* buffer, int length) override
    {
        // With 4 bytes of content, position 3 and length 10 this gives 1. At the end, or after a
        // Seek past it, the result is zero or negative and Read reports 0.
        const int n = std::min<int>(length, static_cast<int>(m_strContent.size()) - m_nReadPos);
        if (n <= 0)
            return 0;
        m_strContent.copy(static_cast<char*>(buffer), static_cast<size_t>(n), static_cast<size_t>(m_nReadPos));
        m_nReadPos += n;
        return n;
    }
    // Appends whatever the open state is, so text written without a preceding Open stays visible
    // behind the old content.
    void Write(const void* data, int length) override
    {
        ++m_nWrites;
        m_strContent.append(static_cast<const char*>(data), static_cast<size_t>(length));
    }
    void Flush() override {}
    void Seek(int position) override { m_nReadPos = position; }
    int GetSize() override { return static_cast<int>(m_strContent.size()); }
    void Remove() override { m_strContent.clear(); }
    const char* GetTypeName() const override { return "Recording"; }

    std::string m_strContent;
    bool m_bOpen = false;
    // Stays -1 until the first Open.
    int m_nLastMode = -1;
    int m_nOpens = 0;
    int m_nCloses = 0;
    int m_nWrites = 0;
    int m_nReadPos = 0;
};

// Both streams start closed, so the encoder has to open them itself.
std::string Encode(const std::string& input)
{
    CRecordingStream in(input);
    CRecordingStream out;
    QDBase64Encode(&in, &out);
    return out.m_strContent;
}

// The decoded bytes, or "<false>" when the decoder refused the text.
std::string Decode(const std::string& text)
{
    CRecordingStream in(text);
    CRecordingStream out("untouched");
    // The marker text shows whether a refusing decoder touched its output: opening it for writing
    // would clear the marker, and appending would lengthen it. On success the opening removes it,
    // so only the decoded bytes are returned.
    if (!QDBase64Decode(&in, &out))
        return out.m_strContent == "untouched" ? "<false>" : "<false, out written>";
    return out.m_strContent;
}

} // namespace

TEST(Base64Test, EncodeVectors)
{
    // Even empty input yields a line break. Leftover bytes decide the padding: "foob" is one full
    // group plus one byte, which gives two characters and two pads.
    struct Row
    {
        const char* input;
        const char* text;
    } rows[] = {
        {"", "\r\n"},
        {"a", "YQ==\r\n"},
        {"ab", "YWI=\r\n"},
        {"abc", "YWJj\r\n"},
        {"f", "Zg==\r\n"},
        {"fo", "Zm8=\r\n"},
        {"foo", "Zm9v\r\n"},
        {"foob", "Zm9vYg==\r\n"},
        {"fooba", "Zm9vYmE=\r\n"},
        {"foobar", "Zm9vYmFy\r\n"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Encode(row.input), row.text) << '"' << row.input << '"';
    // The length is passed because the data starts with a zero byte. The 24 bits split into 0, 15,
    // 63 and 62, so the last two characters of the alphabet are covered as well.
    EXPECT_EQ(Encode(std::string("\x00\xFF\xFE", 3)), "AP/+\r\n");
}

TEST(Base64Test, EncodeLineBreaks)
{
    // Only the length of this string is used, to check that 19 groups of 4 characters fill a line
    // of 76.
    const std::string line(76, 'Y'); // 57 bytes "a" encode to 19 groups "YWFh"
    std::string full;
    for (int i = 0; i < 19; ++i)
        full += "YWFh";
    ASSERT_EQ(full.size(), line.size());

    // 56 bytes are 18 groups (72 characters) plus two bytes, which become "YWE=". At 57 bytes the
    // full line gets its break, and the empty remainder still gets the closing one, hence two in a
    // row.
    struct Row
    {
        const char* name;
        size_t bytes;
        std::string text;
    } rows[] = {
        {"56 bytes: one padded line", 56, full.substr(0, 72) + "YWE=\r\n"},
        {"57 bytes: a full line, its break, then the final one", 57, full + "\r\n\r\n"},
        {"58 bytes: the last byte on a second line", 58, full + "\r\nYQ==\r\n"},
        {"114 bytes: two full lines", 114, full + "\r\n" + full + "\r\n\r\n"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Encode(std::string(row.bytes, 'a')), row.text) << row.name;
}

TEST(Base64Test, DecodeVectors)
{
    // Line ends may fall inside a group, and missing pads are accepted. A padded group ends the
    // decoding, so what follows it is neither decoded nor checked, even when it is invalid.
    struct Row
    {
        const char* name;
        std::string text;
        std::string bytes;
    } rows[] = {
        {"full group", "YWJj", "abc"},
        {"line ends skipped", "YW\r\nJj\r\n", "abc"},
        {"two pads", "YQ==", "a"},
        {"one pad", "YWI=", "ab"},
        {"unpadded last group of three", "YWI", "ab"},
        {"unpadded last group of two", "YQ", "a"},
        {"several groups", "Zm9vYmFy", "foobar"},
        {"encoder output", "Zm9vYg==\r\n", "foob"},
        {"A decodes as zero bits", "AAAA", std::string(3, '\0')},
        {"stops after the padded group", "YQ==!!!!", "a"},
        {"padded group ends the data", "YQ==YWJj", "a"},
        {"empty", "", ""},
        {"line ends only", "\r\n\r\n", ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Decode(row.text), row.bytes) << row.name;
}

TEST(Base64Test, DecodeRejectsInvalidText)
{
    // One leftover character carries only 6 bits, less than a byte, so "YWJjY" is refused although
    // its first group is valid. The expected "<false>" also demands that "abc" was not written
    // before the refusal. The zero-byte row passes its length, as the literal would otherwise end
    // at that byte.
    struct Row
    {
        const char* name;
        std::string text;
    } rows[] = {
        {"space inside", "YW Jj"},
        {"bad character", "YW*j"},
        {"URL-safe alphabet", "YW-_"},
        {"lone last character", "YWJjY"},
        {"zero byte", std::string("YW\0j", 4)},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Decode(row.text), "<false>") << row.name;
}

// A null output is accepted by the decoder, which then only answers whether the text is valid; a
// null input is an error, as the NullStreams test shows.
TEST(Base64Test, DecodeWithoutOutputOnlyValidates)
{
    CRecordingStream valid("YWJj");
    EXPECT_TRUE(QDBase64Decode(&valid, nullptr));
    CRecordingStream invalid("YW Jj");
    EXPECT_FALSE(QDBase64Decode(&invalid, nullptr));
}

TEST(Base64Test, RoundTripAllByteValues)
{
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    // Sizes 0 to 3 cover each remainder of a three-byte group, 57 and 58 lie on either side of the
    // line break, and 256 takes in all byte values.
    for (size_t n : {0u, 1u, 2u, 3u, 57u, 58u, 200u, 256u})
        EXPECT_EQ(Decode(Encode(all.substr(0, n))), all.substr(0, n)) << n << " bytes";
}

TEST(Base64Test, StreamHandling)
{
    // A closed input is opened for reading and closed again; a closed output is opened for
    // writing (replacing its content), written once and closed.
    CRecordingStream in("abc");
    CRecordingStream out("old content");
    QDBase64Encode(&in, &out);
    EXPECT_FALSE(in.IsOpen());
    EXPECT_EQ(in.m_nLastMode, QD_STREAM_MODE_READ);
    EXPECT_FALSE(out.IsOpen());
    EXPECT_EQ(out.m_nLastMode, QD_STREAM_MODE_WRITE);
    EXPECT_EQ(out.m_nWrites, 1);
    EXPECT_EQ(out.m_strContent, "YWJj\r\n");

    // An open output is appended to and stays open.
    CRecordingStream in2("YWJj");
    CRecordingStream open("prefix:");
    // Set directly instead of through Open, so that the prefix is kept and m_nOpens stays 0 unless
    // the decoder opens the stream itself.
    open.m_bOpen = true;
    EXPECT_TRUE(QDBase64Decode(&in2, &open));
    EXPECT_TRUE(open.IsOpen());
    EXPECT_EQ(open.m_nOpens, 0);
    EXPECT_EQ(open.m_nWrites, 1);
    EXPECT_EQ(open.m_strContent, "prefix:abc");
}

TEST(Base64Test, WorksWithStringStreams)
{
    CQDStringStream in;
    in.SetString("password");
    CQDStringStream out;
    QDBase64Encode(&in, &out);
    // Eight bytes make two full groups and two bytes over, hence the single pad.
    EXPECT_STREQ(out.GetString().GetBuffer(), "cGFzc3dvcmQ=\r\n");
}

TEST(Base64Test, NullStreams)
{
    CRecordingStream stream("abc");
    struct Row
    {
        const char* name;
        std::function<void()> call;
    } rows[] = {
        {"encode, null in", [&] { QDBase64Encode(nullptr, &stream); }},
        {"encode, null out", [&] { QDBase64Encode(&stream, nullptr); }},
        {"decode, null in", [&] { QDBase64Decode(nullptr, &stream); }},
    };
    for (const Row& row : rows)
    {
        TQDExceptionHolder ex = CatchFamily(row.call);
        ASSERT_TRUE(ex) << row.name;
        EXPECT_STREQ(ex->GetName().GetBuffer(), "EQDInvalidParamException") << row.name;
        EXPECT_STREQ(ex->GetModule().GetBuffer(), "QDMIME") << row.name;
        EXPECT_STREQ(ex->GetFile().GetBuffer(), "QDBase64") << row.name;
    }
    // The stream was the output in two of the rows, so opening it for writing before the null
    // check would have emptied it.
    EXPECT_EQ(stream.m_strContent, "abc");
}
