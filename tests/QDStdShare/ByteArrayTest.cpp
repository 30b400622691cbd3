// Tests of CQDByteArray: fixed capacity, range checks on every offset and length, copies,
// comparison and reading a whole stream.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "QDByteArray.h"
#include "QDMemoryStream.h"
#include "support/FamilyExceptionCapture.h"

namespace
{
// Runs CQDByteArray through direct calls and tables of cases, checking the bytes, the size and the
// capacity after each step. Filled builds an array with a chosen capacity, and Used turns its used
// bytes back into a string for comparison. Refused calls are recognised by the name of the
// exception they throw, and several tests then check that the array kept its old state. The stream
// tests at the end feed the array from memory streams, two of them subclassed to give short reads
// or to fail.
const char* const kInvalidParam = "EQDInvalidParamException";

// Passing the size explicitly keeps embedded zero bytes in the result. The null check is needed
// because an array without storage returns a null pointer.
std::string Used(const CQDByteArray& a)
{
    const unsigned char* p = a.GetData();
    return p == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(a.GetSize()));
}

// Allocate comes before Write so that the capacity can be larger than the data. The bytes must fit
// into the capacity, otherwise Write throws out of this helper.
CQDByteArray Filled(const std::string& bytes, int capacity)
{
    CQDByteArray a;
    a.Allocate(capacity);
    a.Write(0, bytes.data(), static_cast<int>(bytes.size()));
    return a;
}

TEST(ByteArray, NewArrayHasNoStorage)
{
    CQDByteArray a;
    EXPECT_EQ(a.GetSize(), 0);
    EXPECT_EQ(a.GetCapacity(), 0);
    EXPECT_EQ(a.GetData(), nullptr);
    // Without storage the range is not checked and the result is null. Once storage exists, the
    // same kind of range throws, as the read cases below show.
    EXPECT_EQ(a.GetPointer(5, 10), nullptr);
    EXPECT_EQ(a.GetStringLength(0), 0);
    char dst[4];
    // Zero bytes at offset 0 end exactly at size 0, so the read is in range; one byte would end
    // past it.
    EXPECT_EQ(ThrownName([&] { a.Read(0, dst, 0); }), "");
    EXPECT_EQ(ThrownName([&] { a.Read(0, dst, 1); }), kInvalidParam);
}

TEST(ByteArray, FirstAppendSizesTheArrayAndNothingGrowsIt)
{
    CQDByteArray a;
    a.Append("hello", 5);
    EXPECT_EQ(a.GetCapacity(), 5);
    EXPECT_EQ(a.GetSize(), 5);
    // The array is full at 5 of 5 bytes, so one more byte would end at 6. The holder is kept
    // because module and file are checked besides the name.
    TQDExceptionHolder ex = CatchFamily([&] { a.Append("!", 1); });
    // Stops the test here when nothing was thrown, since the next lines dereference the holder.
    ASSERT_TRUE(ex);
    EXPECT_STREQ(ex->GetName().GetBuffer(), kInvalidParam);
    EXPECT_STREQ(ex->GetModule().GetBuffer(), "QDStd");
    EXPECT_STREQ(ex->GetFile().GetBuffer(), "QDByteArray");
    EXPECT_EQ(Used(a), "hello");
    EXPECT_EQ(a.GetCapacity(), 5);
}

// One write on the prepared array. nSizeAfter is checked for refused writes too, where it stays
// 10. szName becomes part of the test name, so it must be unique within the table and hold only
// letters, digits or underscores.
struct SWriteCase
{
    const char* szName;
    int nOffset;
    int nLength;
    bool bThrows;
    int nSizeAfter;
};

class ByteArrayWrite : public ::testing::TestWithParam<SWriteCase>
{
};

// A 16-byte array holding 10 bytes.
TEST_P(ByteArrayWrite, ChecksTheRangeAgainstTheCapacity)
{
    const SWriteCase& c = GetParam();
    CQDByteArray a = Filled("0123456789", 16);
    // Covers the accepted lengths, which go up to 4. The INT_MAX row depends on Write refusing the
    // range before it touches the source, as only 64 bytes exist here.
    const std::string data(64, 'w');
    const std::string thrown = ThrownName([&] { a.Write(c.nOffset, data.data(), c.nLength); });
    EXPECT_EQ(thrown, c.bThrows ? kInvalidParam : "");
    EXPECT_EQ(a.GetSize(), c.nSizeAfter);
    EXPECT_EQ(a.GetCapacity(), 16);
    if (c.bThrows)
    {
        EXPECT_EQ(Used(a), "0123456789");
    }
}

// The end of the write, offset plus length, may reach 16 but not pass it: 12 + 4 = 16 is accepted,
// 13 + 4 = 17 throws. An empty write is checked as well, so offset 16 passes and 20 throws. Size
// only rises: 10 + 4 gives 14, while 2 + 3 = 5 leaves it at 10. INT_MAX + 1 does not fit an int,
// so the range check must not rely on a plain int sum.
INSTANTIATE_TEST_SUITE_P(
    Cases, ByteArrayWrite,
    ::testing::Values(SWriteCase{"InsideRaisesSize", 10, 4, false, 14},
                      SWriteCase{"EndingAtCapacity", 12, 4, false, 16},
                      SWriteCase{"InsideUsedKeepsSize", 2, 3, false, 10},
                      SWriteCase{"PastCapacity", 13, 4, true, 10},
                      SWriteCase{"EmptyPastCapacity", 20, 0, true, 10},
                      SWriteCase{"EmptyAtCapacity", 16, 0, false, 10},
                      SWriteCase{"NegativeOffset", -1, 4, true, 10},
                      SWriteCase{"NegativeLength", 0, -1, true, 10},
                      SWriteCase{"OffsetPlusLengthOverflows", INT_MAX, 1, true, 10},
                      SWriteCase{"HugeLength", 1, INT_MAX, true, 10}),
    [](const ::testing::TestParamInfo<SWriteCase>& info) { return std::string(info.param.szName); });

// With 2 bytes used, writing 2 bytes at offset 4 sets the size to 4 + 2 = 6. Bytes 2 and 3 thereby
// join the used range although neither write touched them.
TEST(ByteArray, WriteKeepsBytesBetweenOldSizeAndOffset)
{
    CQDByteArray a = Filled("ab", 8);
    a.Write(4, "xy", 2);
    EXPECT_EQ(a.GetSize(), 6);
    EXPECT_EQ(std::memcmp(a.GetData(), "ab", 2), 0);
    EXPECT_EQ(std::memcmp(a.GetData() + 4, "xy", 2), 0);
}

TEST(ByteArray, WriteRefusesNullData)
{
    CQDByteArray a;
    EXPECT_EQ(ThrownName([&] { a.Write(0, nullptr, 3); }), kInvalidParam);
    // The null pointer is refused before any storage is allocated for the 3 bytes.
    EXPECT_EQ(a.GetCapacity(), 0);
}

// One read on the prepared array. A length of -1 stands for everything from the offset to the end
// of the used bytes.
struct SReadCase
{
    const char* szName;
    int nOffset;
    int nLength;
    const char* szExpected;   // null: the read throws
};

class ByteArrayRead : public ::testing::TestWithParam<SReadCase>
{
};

// A 16-byte array holding 10 bytes: reads are checked against the size, not the capacity.
TEST_P(ByteArrayRead, ChecksTheRangeAgainstTheSize)
{
    const SReadCase& c = GetParam();
    CQDByteArray a = Filled("0123456789", 16);
    // The zero fill terminates the text, because the comparison below reads dst as a C string. At
    // most 10 of the 32 bytes get overwritten.
    std::vector<char> dst(32, '\0');
    const std::string thrown = ThrownName([&] { a.Read(c.nOffset, dst.data(), c.nLength); });
    // GetPointer gets the same offset and length, which holds it to the same range rule as Read.
    const std::string pointerThrown = ThrownName([&] { a.GetPointer(c.nOffset, c.nLength); });
    if (c.szExpected == nullptr)
    {
        EXPECT_EQ(thrown, kInvalidParam);
        EXPECT_EQ(pointerThrown, kInvalidParam);
        // Leaves early because szExpected is null here and must not reach the string comparison.
        return;
    }
    EXPECT_EQ(thrown, "");
    EXPECT_EQ(pointerThrown, "");
    EXPECT_EQ(std::string(dst.data()), c.szExpected);
}

// From offset 2, length -1 yields 10 - 2 = 8 bytes; from offset 10 it yields none and is still
// valid. 2 + 9 = 11 passes the size and throws, and so does 8 + 4 = 12 although it lies within the
// capacity of 16. Of the negative lengths tried, -1 is accepted and -2 is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, ByteArrayRead,
    ::testing::Values(SReadCase{"ToTheEnd", 2, -1, "23456789"},
                      SReadCase{"Inside", 3, 4, "3456"},
                      SReadCase{"EmptyAtTheEnd", 10, -1, ""},
                      SReadCase{"PastTheSize", 2, 9, nullptr},
                      SReadCase{"IntoUnusedCapacity", 8, 4, nullptr},
                      SReadCase{"OffsetPastTheSize", 11, -1, nullptr},
                      SReadCase{"NegativeOffset", -1, 2, nullptr},
                      SReadCase{"LengthBelowMinusOne", 0, -2, nullptr},
                      SReadCase{"OffsetPlusLengthOverflows", 5, INT_MAX, nullptr},
                      SReadCase{"HugeOffset", INT_MAX, 1, nullptr}),
    [](const ::testing::TestParamInfo<SReadCase>& info) { return std::string(info.param.szName); });

TEST(ByteArray, ReadRefusesNullDestination)
{
    CQDByteArray a = Filled("abc", 3);
    EXPECT_EQ(ThrownName([&] { a.Read(0, nullptr, 1); }), kInvalidParam);
}

TEST(ByteArray, SizeNeverExceedsCapacity)
{
    CQDByteArray a = Filled("abcd", 8);
    // SetSize may go up to the capacity without any write, exposing bytes that were allocated but
    // not used.
    a.SetSize(8);
    EXPECT_EQ(a.GetSize(), 8);
    a.SetSize(2);
    EXPECT_EQ(Used(a), "ab");
    EXPECT_EQ(ThrownName([&] { a.SetSize(9); }), kInvalidParam);
    EXPECT_EQ(ThrownName([&] { a.SetSize(-1); }), kInvalidParam);
    EXPECT_EQ(a.GetSize(), 2);
    CQDByteArray empty;
    // An unallocated array has capacity 0, so even size 1 is too large.
    EXPECT_EQ(ThrownName([&] { empty.SetSize(1); }), kInvalidParam);
}

TEST(ByteArray, AllocateKeepsDataOnlyForTheSameCapacity)
{
    CQDByteArray a = Filled("abcd", 16);
    unsigned char* storage = a.GetData();
    // Asking for the current capacity returns the same storage with its data, so pointers taken
    // earlier still match. The change to 32 below drops the content and resets the size to 0.
    EXPECT_EQ(a.Allocate(16), storage);
    EXPECT_EQ(Used(a), "abcd");
    a.Allocate(32);
    EXPECT_EQ(a.GetCapacity(), 32);
    EXPECT_EQ(a.GetSize(), 0);
    EXPECT_EQ(ThrownName([&] { a.Allocate(-1); }), kInvalidParam);
    EXPECT_EQ(a.GetCapacity(), 32);
}

TEST(ByteArray, ClearZeroesTheWholeCapacity)
{
    CQDByteArray a = Filled("abcdefgh", 16);
    a.Clear();
    EXPECT_EQ(a.GetSize(), 0);
    EXPECT_EQ(a.GetCapacity(), 16);
    // Used sees only bytes below the size, so the size is raised to 16 to expose the whole storage
    // after Clear.
    a.SetSize(16);
    EXPECT_EQ(Used(a), std::string(16, '\0'));
}

TEST(ByteArray, AssignCopiesTheWholeCapacity)
{
    CQDByteArray source = Filled("abcdefgh", 8);
    // Only the size shrinks; bytes 3 to 7 remain in storage. Raising the size of the copy to 8
    // later shows that they were copied as well.
    source.SetSize(3);
    CQDByteArray copy(source);
    EXPECT_EQ(copy.GetCapacity(), 8);
    EXPECT_EQ(copy.GetSize(), 3);
    EXPECT_NE(copy.GetData(), source.GetData());
    copy.SetSize(8);
    EXPECT_EQ(Used(copy), "abcdefgh");

    CQDByteArray empty;
    copy = empty;
    EXPECT_EQ(copy.GetCapacity(), 0);
    EXPECT_EQ(copy.GetData(), nullptr);

    // Assigning through this reference is a self-assignment, which must not lose the content
    // before copying it.
    CQDByteArray& self = source;
    source = self;
    EXPECT_EQ(Used(source), "abc");
}

struct SEqualCase
{
    const char* szName;
    std::string strArray;   // used bytes
    int nCapacity;          // 0: no storage
    std::string strData;
    bool bEqual;
};

class ByteArrayEqual : public ::testing::TestWithParam<SEqualCase>
{
};

TEST_P(ByteArrayEqual, ComparesUsedBytes)
{
    const SEqualCase& c = GetParam();
    CQDByteArray a;
    // Capacity 0 leaves the array without storage, which separates the row BothEmpty from
    // AllocatedButEmpty.
    if (c.nCapacity > 0)
        a = Filled(c.strArray, c.nCapacity);
    EXPECT_EQ(a.IsEqual(c.strData.data(), static_cast<int>(c.strData.size())), c.bEqual);
    CQDByteArray b;
    // The 7 spare bytes give this array a different capacity from the other one, so equality has
    // to rest on the used bytes alone.
    if (!c.strData.empty())
        b = Filled(c.strData, static_cast<int>(c.strData.size()) + 7);
    EXPECT_EQ(a == b, c.bEqual);
    EXPECT_EQ(a != b, !c.bEqual);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ByteArrayEqual,
    ::testing::Values(SEqualCase{"BothEmpty", "", 0, "", true},
                      SEqualCase{"AllocatedButEmpty", "", 4, "", true},
                      SEqualCase{"NonEmptyAgainstNothing", "ab", 4, "", false},
                      SEqualCase{"SameBytesOtherCapacity", "abc", 3, "abc", true},
                      SEqualCase{"DifferentByte", "abc", 3, "abd", false},
                      SEqualCase{"Prefix", "abc", 3, "ab", false}),
    [](const ::testing::TestParamInfo<SEqualCase>& info) { return std::string(info.param.szName); });

TEST(ByteArray, StringLengthStopsAtZeroOrTheEnd)
{
    // The length 5 is given explicitly, since a string built from the bare literal would end at
    // the first zero. From offset 3 no zero follows, so the count stops at the end: 5 - 3 = 2.
    CQDByteArray zero = Filled(std::string("ab\0cd", 5), 5);
    EXPECT_EQ(zero.GetStringLength(0), 2);
    EXPECT_EQ(zero.GetStringLength(3), 2);
    EXPECT_EQ(zero.GetStringLength(5), 0);
    CQDByteArray plain = Filled("abc", 8);
    EXPECT_EQ(plain.GetStringLength(0), 3);
    // The offset is limited by the size 3, not by the capacity 8.
    EXPECT_EQ(ThrownName([&] { plain.GetStringLength(4); }), kInvalidParam);
    EXPECT_EQ(ThrownName([&] { plain.GetStringLength(-1); }), kInvalidParam);
}

// A stream that arrives closed is opened for the read and closed again afterwards. The capacity
// becomes 10, the stream's full length.
TEST(ByteArray, ReadFromStreamOpensAndClosesAClosedStream)
{
    CQDMemoryStream stream;
    stream.Open(4);
    stream.Write("0123456789", 10);
    stream.Close();

    CQDByteArray a;
    a.ReadFromStream(&stream);
    EXPECT_EQ(Used(a), "0123456789");
    EXPECT_EQ(a.GetCapacity(), 10);
    EXPECT_FALSE(stream.IsOpen());
}

// Storage is sized for the whole stream, 10 bytes, although only 10 - 3 = 7 are read from position
// 3. A stream that was already open stays open for its owner.
TEST(ByteArray, ReadFromStreamReadsFromTheCurrentPositionOfAnOpenStream)
{
    CQDMemoryStream stream;
    stream.Open(4);
    stream.Write("0123456789", 10);
    stream.Seek(3);
    CQDByteArray a;
    a.ReadFromStream(&stream);
    EXPECT_EQ(a.GetCapacity(), 10);
    EXPECT_EQ(Used(a), "3456789");
    EXPECT_TRUE(stream.IsOpen());
}

// A stream that hands out its bytes a few at a time, as transports do.
class CTrickleStream : public CQDMemoryStream
{
public:
    // Requests below 3 pass through unchanged and larger ones are cut to 3, so 10 bytes arrive as
    // 3, 3, 3 and 1.
    int Read(void* buffer, int length) override { return CQDMemoryStream::Read(buffer, length < 3 ? length : 3); }
};

// ReadFromStream has to keep reading until the data ends; a single call would deliver only "012".
TEST(ByteArray, ReadFromStreamCollectsPartialReads)
{
    CTrickleStream stream;
    stream.Open(4);
    stream.Write("0123456789", 10);
    stream.Seek(0);
    CQDByteArray a;
    a.ReadFromStream(&stream);
    EXPECT_EQ(Used(a), "0123456789");
}

// A stream whose reads fail, to see the error pass and the stream closed again.
class CFailingStream : public CQDMemoryStream
{
public:
    int Read(void*, int) override { QD_THROW_ARGS(EQDIOException, "QDStd", "Test", "failing", 5); }
};

TEST(ByteArray, ReadFromStreamErrors)
{
    CQDByteArray a;
    EXPECT_EQ(ThrownName([&] { a.ReadFromStream(nullptr); }), kInvalidParam);

    CFailingStream failing;
    failing.Open(4);
    failing.Write("abc", 3);
    // Closing first makes ReadFromStream open the stream itself, so it must also close it when
    // Read throws.
    failing.Close();
    SPathError error = CatchPathError([&] { a.ReadFromStream(&failing); });
    EXPECT_EQ(error.strName, "EQDIOException");
    EXPECT_EQ(error.strPath, "failing");
    EXPECT_FALSE(failing.IsOpen());

    // A stream that was never opened and holds nothing is not an error: the array ends up with
    // size 0 and the stream closed.
    CQDMemoryStream empty;
    a.ReadFromStream(&empty);
    EXPECT_EQ(a.GetSize(), 0);
    EXPECT_FALSE(empty.IsOpen());
}
} // namespace
