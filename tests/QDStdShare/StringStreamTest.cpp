// Tests of CQDStringStream: a stream over one CQDString that ignores its open flag.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "QDStringStream.h"

namespace
{
// Takes GetSize bytes instead of reading up to a terminator, so a zero inside the text is kept and
// compared.
std::string Text(CQDStringStream& stream)
{
    return std::string(stream.GetString().GetBuffer(), static_cast<size_t>(stream.GetSize()));
}

struct SOpenCase
{
    const char* szName;
    int nMode;
    bool bKeepsText;
};

class StringStreamOpen : public ::testing::TestWithParam<SOpenCase>
{
};

// The position is moved to 2 before Open. Reading 'a' and not 'c' afterwards shows that Open goes
// back to the start.
TEST_P(StringStreamOpen, EmptiesOnlyForWriteModes)
{
    const SOpenCase& c = GetParam();
    CQDStringStream stream;
    stream.SetString("abc");
    stream.Seek(2);
    stream.Open(c.nMode);
    EXPECT_TRUE(stream.IsOpen());
    EXPECT_EQ(Text(stream), c.bKeepsText ? "abc" : "");
    char buffer[4] = {};
    EXPECT_EQ(stream.Read(buffer, 1), c.bKeepsText ? 1 : 0);
    if (c.bKeepsText)
    {
        EXPECT_EQ(buffer[0], 'a');
    }
}

// Only modes 1 and 4 empty the text. Values outside the named modes, such as 7 and -1, keep it and
// still open the stream.
INSTANTIATE_TEST_SUITE_P(Cases, StringStreamOpen,
                         ::testing::Values(SOpenCase{"Read", 0, true}, SOpenCase{"Write", 1, false},
                                           SOpenCase{"Append", 2, true}, SOpenCase{"ReadWrite", 3, true},
                                           SOpenCase{"CreateReadWrite", 4, false}, SOpenCase{"Seven", 7, true},
                                           SOpenCase{"Negative", -1, true}),
                         [](const ::testing::TestParamInfo<SOpenCase>& info) { return std::string(info.param.szName); });

// A read gives at most what is left: 2 of 3 bytes, then 1 although 5 are asked for, then 0 at the
// end.
TEST(StringStream, ReadsInPartsUpToTheEnd)
{
    CQDStringStream stream;
    stream.SetString("xyz");
    stream.Open(0);
    char buffer[8] = {};
    EXPECT_EQ(stream.Read(buffer, 2), 2);
    EXPECT_EQ(std::string(buffer, 2), "xy");
    EXPECT_EQ(stream.Read(buffer, 5), 1);
    EXPECT_EQ(buffer[0], 'z');
    EXPECT_EQ(stream.Read(buffer, 5), 0);
}

TEST(StringStream, WorksWhileClosed)
{
    CQDStringStream stream;
    stream.Write("ab", 2);
    // The explicit length carries the zero byte through, so the size is 2 + 3 = 5.
    stream.Write(std::string("c\0d", 3).data(), 3);
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_EQ(stream.GetSize(), 5);
    EXPECT_EQ(Text(stream), std::string("abc\0d", 5));
    char buffer[8] = {};
    // All 5 bytes can be read without a Seek: writing appends to the text and leaves the read
    // position at 0.
    EXPECT_EQ(stream.Read(buffer, 8), 5);
    stream.Seek(10);
    EXPECT_EQ(stream.Read(buffer, 8), 0);
}

TEST(StringStream, PositionsOutsideTheTextReadNothing)
{
    CQDStringStream stream;
    stream.SetString("abc");
    char buffer[8] = {};
    stream.Seek(-2);
    EXPECT_EQ(stream.Read(buffer, 8), 0);
    stream.Seek(1);
    // A negative length and a null buffer read nothing and do not move the position, so the last
    // read still gives the 2 bytes from position 1.
    EXPECT_EQ(stream.Read(buffer, -1), 0);
    EXPECT_EQ(stream.Read(nullptr, 2), 0);
    EXPECT_EQ(stream.Read(buffer, 8), 2);
}

TEST(StringStream, WriteKeepsTheCharsetAndDoesNotConvert)
{
    CQDStringStream stream;
    // The charset is set on the string inside the stream. Write and SetString both take raw bytes
    // and leave that tag as it is.
    stream.GetString().SetCharset(44);
    stream.Write("\x82\xa0", 2);
    EXPECT_EQ(stream.GetString().GetCharset(), 44);
    EXPECT_EQ(Text(stream), "\x82\xa0");
    stream.SetString("plain");
    EXPECT_EQ(stream.GetString().GetCharset(), 44);
    stream.SetString(nullptr);
    EXPECT_EQ(stream.GetSize(), 0);
}

TEST(StringStream, RemoveAndCloseKeepFlagAndPosition)
{
    CQDStringStream stream;
    stream.SetString("abcdef");
    stream.Open(0);
    stream.Seek(2);
    stream.Close();
    char buffer[2];
    // Close leaves the position at 2, so the next read gives 'c'. Remove, further down, empties
    // the text but leaves the stream open.
    EXPECT_EQ(stream.Read(buffer, 1), 1);
    EXPECT_EQ(buffer[0], 'c');
    stream.Open(0);
    stream.Remove();
    EXPECT_TRUE(stream.IsOpen());
    EXPECT_EQ(stream.GetSize(), 0);
}

TEST(StringStream, Names)
{
    CQDStringStream stream;
    EXPECT_EQ(stream.GetClassName(), "CQDStringStream");
    EXPECT_STREQ(stream.GetTypeName(), "CQDStringStream");
}
} // namespace
