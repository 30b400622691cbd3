// Tests of CQDMemoryStream: the block chain, the mode rules, reads across blocks and seeks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "QDMemoryStream.h"
#include "support/FamilyExceptionCapture.h"

namespace
{
// Exercises CQDMemoryStream as a chain of memory blocks that is written at its end and read from a
// separate position. Open takes a mode: 0 reads, 1 writes afresh, 2 appends, 3 reads and appends,
// 4 starts afresh for both. Read, Write and Seek need an open stream, but the data outlives Close.
// Pattern supplies bytes that repeat after 251, not 256, so a slip by one whole default block
// changes what is read. ExpectMemoryError runs a call and compares the name, path and code of the
// error it raises.
std::string Pattern(int length, int start = 0)
{
    std::string bytes;
    for (int i = 0; i < length; ++i)
        bytes += static_cast<char>((start + i) % 251);
    return bytes;
}

void WriteText(CQDMemoryStream& stream, const std::string& bytes)
{
    stream.Write(bytes.data(), static_cast<int>(bytes.size()));
}

// The string is cut to the count that Read reports, so a short read gives a shorter string and the
// end of the data gives an empty one.
std::string ReadText(CQDMemoryStream& stream, int length)
{
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    const int got = stream.Read(buffer.data(), length);
    return std::string(buffer.data(), static_cast<size_t>(got));
}

void ExpectMemoryError(const char* exception, const std::function<void()>& fn)
{
    SPathError error = CatchPathError(fn);
    EXPECT_EQ(error.strName, exception);
    EXPECT_EQ(error.strPath, "Memory");
    EXPECT_EQ(error.nCode, 0);
}

TEST(MemoryStream, NewStreamIsClosedAndEmpty)
{
    CQDMemoryStream stream;
    stream.SetName("named");
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_EQ(stream.GetSize(), 0);
    EXPECT_EQ(stream.GetAllocatedSize(), 0);
    char buffer[4];
    ExpectMemoryError("EQDOpenException", [&] { stream.Read(buffer, 4); });
    ExpectMemoryError("EQDOpenException", [&] { stream.Write("x", 1); });
    ExpectMemoryError("EQDOpenException", [&] { stream.Seek(0); });
    EXPECT_EQ(stream.GetClassName(), "CQDMemoryStream");
    EXPECT_STREQ(stream.GetTypeName(), "Memory");
}

TEST(MemoryStream, FirstLargeWriteMakesOneExactBlock)
{
    CQDMemoryStream stream;
    stream.Open(4);
    const std::string data = Pattern(300);
    WriteText(stream, data);
    EXPECT_EQ(stream.GetSize(), 300);
    // 300 bytes are more than the default block of 256, so the block is sized to the write and has
    // no room to spare.
    EXPECT_EQ(stream.GetAllocatedSize(), 300);
    EXPECT_EQ(ReadText(stream, 1000), data);
}

TEST(MemoryStream, WritesFillTheLastBlockThenAddOne)
{
    CQDMemoryStream stream;
    stream.Open(4);
    const std::string data = Pattern(300);
    // The first 100 bytes take a block of 256. The other 200 fill its remaining 156 bytes and put
    // 44 into a second block, which makes 512 allocated.
    WriteText(stream, data.substr(0, 100));
    WriteText(stream, data.substr(100));
    EXPECT_EQ(stream.GetSize(), 300);
    EXPECT_EQ(stream.GetAllocatedSize(), 512);
    EXPECT_EQ(ReadText(stream, 150), data.substr(0, 150));
    EXPECT_EQ(ReadText(stream, 1000), data.substr(150));
    EXPECT_EQ(ReadText(stream, 10), "");
}

TEST(MemoryStream, BlockSizeAppliesToNewBlocks)
{
    CQDMemoryStream stream;
    stream.SetBlockSize(16);
    stream.Open(4);
    WriteText(stream, "0123456789");
    // Six of the 16 bytes are still free, so abcdef completes the first block and ghij starts a
    // second.
    WriteText(stream, "abcdefghij");
    EXPECT_EQ(stream.GetAllocatedSize(), 32);
    EXPECT_EQ(ReadText(stream, 100), "0123456789abcdefghij");
}

TEST(MemoryStream, ReadWithoutBlocksFailsButAnEmptyBlockReadsNothing)
{
    CQDMemoryStream stream;
    // Opening in mode 0 allocates nothing, and reading with no block at all is an error. The
    // zero-length write further down still allocates a block, after which a read simply returns 0.
    stream.Open(0);
    char buffer[4];
    ExpectMemoryError("EQDIOException", [&] { stream.Read(buffer, 4); });
    stream.Open(4);
    stream.Write("", 0);
    EXPECT_EQ(stream.GetAllocatedSize(), 256);
    EXPECT_EQ(stream.Read(buffer, 4), 0);
}

TEST(MemoryStream, ReopeningKeepsOrDiscardsByMode)
{
    CQDMemoryStream stream;
    stream.Open(1);
    WriteText(stream, "hello");
    stream.Close();
    stream.Open(0);
    EXPECT_EQ(ReadText(stream, 10), "hello");
    stream.Open(2);
    WriteText(stream, " world");
    stream.Open(3);
    EXPECT_EQ(ReadText(stream, 20), "hello world");
    // Mode 1 drops the old blocks on opening, before anything is written.
    stream.Open(1);
    EXPECT_EQ(stream.GetSize(), 0);
    EXPECT_EQ(stream.GetAllocatedSize(), 0);
}

// One reopening mode with its expected outcome. szRead is abc where the write is refused, abcde
// where it appends, and de where opening discarded the old bytes.
struct SModeCase
{
    const char* szName;
    int nMode;
    bool bWrite;
    const char* szRead;   // what Seek(0) and a read return afterwards; null: both are refused
};

class MemoryStreamModes : public ::testing::TestWithParam<SModeCase>
{
};

// A stream holding "abc" reopened in each mode, then "de" written and the whole read back.
TEST_P(MemoryStreamModes, AllowOrRefuseReadSeekAndWrite)
{
    const SModeCase& c = GetParam();
    CQDMemoryStream stream;
    stream.Open(4);
    WriteText(stream, "abc");
    stream.Open(c.nMode);
    if (c.bWrite)
        WriteText(stream, "de");
    else
        ExpectMemoryError("EQDIOException", [&] { stream.Write("de", 2); });
    if (c.szRead != nullptr)
    {
        stream.Seek(0);
        EXPECT_EQ(ReadText(stream, 16), c.szRead);
    }
    else
    {
        char buffer[8];
        ExpectMemoryError("EQDIOException", [&] { stream.Seek(0); });
        ExpectMemoryError("EQDIOException", [&] { stream.Read(buffer, 8); });
    }
}

// The last argument names each test after szName, so the names must be unique and made of
// characters gtest accepts, such as letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, MemoryStreamModes,
                         ::testing::Values(SModeCase{"Read", 0, false, "abc"}, SModeCase{"Write", 1, true, nullptr},
                                           SModeCase{"Append", 2, true, nullptr},
                                           SModeCase{"ReadAppend", 3, true, "abcde"},
                                           SModeCase{"CreateReadWrite", 4, true, "de"}),
                         [](const ::testing::TestParamInfo<SModeCase>& info) { return std::string(info.param.szName); });

TEST(MemoryStream, ReadAppendModeReadsFromTheStartAndAppendsAtTheEnd)
{
    CQDMemoryStream stream;
    stream.Open(1);
    WriteText(stream, "abc");
    stream.Open(3);
    EXPECT_EQ(ReadText(stream, 2), "ab");
    // The write goes to the end and leaves the read position at 2, so the next read continues with
    // c and then reaches XY.
    WriteText(stream, "XY");
    EXPECT_EQ(ReadText(stream, 10), "cXY");
}

TEST(MemoryStream, InvalidModeRaisesOpenException)
{
    for (int mode : {5, -1})
    {
        CQDMemoryStream stream;
        ExpectMemoryError("EQDOpenException", [&] { stream.Open(mode); });
        EXPECT_FALSE(stream.IsOpen());
    }
}

TEST(MemoryStream, SeekBoundsAndBlockBoundaries)
{
    CQDMemoryStream stream;
    stream.Open(4);
    const std::string data = Pattern(512);
    WriteText(stream, data.substr(0, 256));
    WriteText(stream, data.substr(256));
    ASSERT_EQ(stream.GetAllocatedSize(), 512);

    // Offset 256 is the first byte of the second block. The read from 250 then takes 6 bytes from
    // the first block and 4 from the second.
    stream.Seek(256);
    EXPECT_EQ(ReadText(stream, 10), data.substr(256, 10));
    stream.Seek(250);
    EXPECT_EQ(ReadText(stream, 10), data.substr(250, 10));
    // The size itself is a valid offset at which nothing is left to read; 513 is the first one
    // refused.
    stream.Seek(512);
    EXPECT_EQ(ReadText(stream, 10), "");
    ExpectMemoryError("EQDIOException", [&] { stream.Seek(513); });
    ExpectMemoryError("EQDIOException", [&] { stream.Seek(-1); });
    // A failed seek leaves the read position alone.
    stream.Seek(100);
    ExpectMemoryError("EQDIOException", [&] { stream.Seek(1000); });
    EXPECT_EQ(ReadText(stream, 3), data.substr(100, 3));

    CQDMemoryStream empty;
    empty.Open(0);
    empty.Seek(0);
    ExpectMemoryError("EQDIOException", [&] { empty.Seek(1); });
}

TEST(MemoryStream, SeekInsideALargeLastBlockReadsOnlyUsedBytes)
{
    CQDMemoryStream stream;
    stream.Open(4);
    WriteText(stream, "0123456789");
    // The block holds 256 bytes but only 10 are used, so the read has to stop after three bytes
    // and not run on into the unused rest.
    stream.Seek(7);
    EXPECT_EQ(ReadText(stream, 100), "789");
}

TEST(MemoryStream, AllocateStartsAFreshChainWithoutReadPosition)
{
    CQDMemoryStream stream;
    stream.Open(4);
    WriteText(stream, "old");
    stream.Allocate(1000);
    EXPECT_EQ(stream.GetSize(), 0);
    EXPECT_EQ(stream.GetAllocatedSize(), 1000);
    WriteText(stream, "new");
    char buffer[8];
    // Allocate left no read position and the write did not set one, so nothing is read until
    // Seek(0) places it on the new data.
    EXPECT_EQ(stream.Read(buffer, 8), 0);
    stream.Seek(0);
    EXPECT_EQ(ReadText(stream, 8), "new");
    EXPECT_EQ(stream.GetAllocatedSize(), 1000);
}

TEST(MemoryStream, RemoveAndCloseKeepOrFreeTheData)
{
    CQDMemoryStream stream;
    stream.Open(4);
    WriteText(stream, "abc");
    stream.Close();
    EXPECT_EQ(stream.GetSize(), 3);
    stream.Remove();
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_EQ(stream.GetSize(), 0);
    EXPECT_EQ(stream.GetAllocatedSize(), 0);
}

TEST(MemoryStream, BadArgumentsAreRefused)
{
    CQDMemoryStream stream;
    stream.Open(4);
    WriteText(stream, "abc");
    ExpectMemoryError("EQDIOException", [&] { stream.Write("x", -1); });
    EXPECT_EQ(ThrownName([&] { stream.Write(nullptr, 2); }), "EQDInvalidParamException");
    EXPECT_EQ(ThrownName([&] { stream.Read(nullptr, 2); }), "EQDInvalidParamException");
    char buffer[4];
    // A negative length reads nothing, whereas the same mistake in Write raises an error.
    EXPECT_EQ(stream.Read(buffer, -3), 0);
    EXPECT_EQ(stream.GetSize(), 3);
}

TEST(MemoryStream, AssignmentCopiesTextsOnly)
{
    CQDMemoryStream source;
    source.SetName("src");
    source.SetDataType("Image");
    source.Open(4);
    WriteText(source, "content");
    CQDMemoryStream target;
    target = source;
    EXPECT_EQ(target.GetName(), "src");
    EXPECT_EQ(target.GetDataType(), "Image");
    EXPECT_FALSE(target.IsOpen());
    EXPECT_EQ(target.GetSize(), 0);
    EXPECT_EQ(source.GetSize(), 7);
}
} // namespace
