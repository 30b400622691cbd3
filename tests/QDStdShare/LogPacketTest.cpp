// Tests of CQDLogPacket: record layout, validation of received records and the typed readers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "QDLogPacket.h"

namespace
{
// Uses the stored length, so a zero byte inside the text would show up in a comparison instead of
// cutting it short.
std::string Text(const CQDString& s) { return std::string(s.GetBuffer(), static_cast<size_t>(s.GetLength())); }

TEST(LogPacketLayout, TextRecordMatchesVector)
{
    CQDLogPacket p;
    ASSERT_TRUE(p.Build(7, 0x0102030405060708ull, 0x11223344, 0x55667788, "abc", nullptr, 0xBEEF, 5, "hello"));
    // 30 fixed bytes, 3 for "abc" and 5 for "hello" make 38.
    ASSERT_EQ(p.GetTotalLength(), 38);
    const unsigned char* b = p.GetBuffer();
    // Numbers are stored low byte first. In order: type (2 bytes), total (4), time stamp (8),
    // flags (2), two numbers (4 each), a length byte and "abc", a length byte of 0 for the missing
    // second text, the value (2) and the payload length (2). The payload therefore starts at
    // offset 33.
    const unsigned char head[] = {7, 0, 38, 0, 0, 0, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0, 0x44, 0x33, 0x22, 0x11,
                                  0x88, 0x77, 0x66, 0x55, 3, 'a', 'b', 'c', 0, 0xEF, 0xBE, 5, 0};
    EXPECT_EQ(0, std::memcmp(b, head, sizeof head));
    EXPECT_EQ(0, std::memcmp(b + 33, "hello", 5));
    EXPECT_EQ(p.GetValue(), 0xBEEF);
    EXPECT_EQ(p.GetNumber1(), 0x11223344u);
    EXPECT_EQ(Text(p.GetText1()), "abc");
    EXPECT_EQ(p.GetText2Length(), 0);
    EXPECT_EQ(p.GetPayloadLength(), 5);
    CQDString text;
    EXPECT_TRUE(p.ReadText(&text));
    EXPECT_EQ(Text(text), "hello");
    uint16_t word = 0;
    // The five-byte payload is not a word, so the typed reader refuses it instead of reading its
    // first two bytes.
    EXPECT_FALSE(p.ReadWord(&word));
}

TEST(LogPacketLayout, TimeStampIsTheDateTimeValue)
{
    CQDDateTime stamp;
    stamp.Set(2011, 6, 30, 14, 3, 7, 250);
    CQDLogPacket p;
    ASSERT_TRUE(p.Build(7, stamp, 0, 0, nullptr, nullptr, 0, 1, "x"));
    // Low byte first: 0x1C52 is 7250, which is 7 seconds and 250 milliseconds together; then come
    // minute 3, hour 14, day 30, month 6 and the year 0x07DB, 2011.
    const unsigned char expect[] = {0x52, 0x1C, 0x03, 0x0E, 0x1E, 0x06, 0xDB, 0x07};
    EXPECT_EQ(0, std::memcmp(p.GetBuffer() + 6, expect, 8));
    EXPECT_EQ(p.GetTimeStamp().GetValue(), stamp.GetValue());
}

TEST(LogPacketLayout, LongTextIsCutAndSecondBuildRefused)
{
    const std::string long300(300, 'q');
    CQDLogPacket p;
    ASSERT_TRUE(p.Build(9, 0, 1, 2, long300.c_str(), "t2", 3, 0, nullptr));
    // The length of a text is stored in one byte, so the 300 characters are cut to 255 and the
    // record is still built.
    EXPECT_EQ(p.GetText1Length(), 255);
    EXPECT_EQ(p.GetTotalLength(), 30 + 255 + 2);
    EXPECT_EQ(p.GetPayload(), nullptr);
    // A packet that holds a record refuses another Build and keeps the first one, hence type 9
    // below.
    EXPECT_FALSE(p.Build(7, 0, 0, 0, nullptr, nullptr, 0, 1, "y"));
    EXPECT_EQ(p.GetType(), 9);
    EXPECT_FALSE(CQDLogPacket().Build(7, 0, 0, 0, nullptr, nullptr, 0, 3, nullptr));
    // A payload too long for its two-byte length field is refused, not cut like a text. The source
    // here has only 300 characters, so the refusal has to come before any copying.
    EXPECT_FALSE(CQDLogPacket().Build(7, 0, 0, 0, nullptr, nullptr, 0, 70000, long300.c_str()));
}

TEST(LogPacketValidate, ReceivedBuffersTable)
{
    CQDLogPacket good;
    ASSERT_TRUE(good.Build(7, 0, 0, 0, "a", "b", 0, 2, "zz"));
    // A valid record of 34 bytes, 30 fixed and 1 + 1 + 2 variable; the damaged variants below each
    // change one byte of a copy.
    std::vector<unsigned char> bytes(good.GetBuffer(), good.GetBuffer() + good.GetTotalLength());

    struct Case
    {
        const char* name;
        std::vector<unsigned char> data;
        int length;
        bool accepted;
    };
    std::vector<unsigned char> wrongTotal = bytes;
    // Offset 2 is the low byte of the total, which now says 99 while 34 bytes are passed in.
    wrongTotal[2] = 99;
    std::vector<unsigned char> wrongSum = bytes;
    // Offset 30 is the low byte of the payload length: it claims 9 bytes where only 2 follow.
    wrongSum[bytes.size() - 4] = 9;  // P no longer matches the total
    std::vector<unsigned char> raw(16, 0);
    raw[0] = 3;
    raw[2] = 16;
    // Sets flag 0, which marks a raw record: the 16-byte head alone is then valid, without
    // numbers, texts or value.
    raw[14] = 1;
    // Its total field agrees with the 5 bytes passed in, so only the minimum head size can refuse
    // it.
    std::vector<unsigned char> tiny = {1, 0, 5, 0, 0};
    const Case cases[] = {
        {"valid", bytes, static_cast<int>(bytes.size()), true},
        {"length differs from total", bytes, static_cast<int>(bytes.size()) - 1, false},
        {"total field wrong", wrongTotal, static_cast<int>(bytes.size()), false},
        {"fields do not add up", wrongSum, static_cast<int>(bytes.size()), false},
        {"raw head only", raw, 16, true},
        {"shorter than the head", tiny, 5, false},
    };
    for (const auto& c : cases)
    {
        CQDLogPacket p;
        EXPECT_EQ(p.CopyFrom(c.length, c.data.data()), c.accepted) << c.name;
        // A refused copy leaves the packet without a buffer, so no unchecked bytes can be read
        // from it.
        EXPECT_EQ(p.GetBuffer() != nullptr, c.accepted) << c.name;
    }
    CQDLogPacket r;
    ASSERT_TRUE(r.CopyFrom(16, raw.data()));
    EXPECT_TRUE(r.IsRaw());
    EXPECT_EQ(r.GetType(), 3);
    // A raw record has no such field, and the getter answers 0 instead of reading past the 16
    // bytes.
    EXPECT_EQ(r.GetNumber1(), 0u);
    EXPECT_EQ(r.GetPayloadLength(), 0);
    EXPECT_EQ(r.GetBodySize(), 0);
}

TEST(LogPacketReaders, TypedPayloads)
{
    CQDLogPacket four;
    ASSERT_TRUE(four.BuildFourTexts(0, 1, 2, "h1", "h2", 3, "one", "two", "three", ""));
    CQDString a, b, c, d;
    ASSERT_TRUE(four.ReadFourTexts(&a, &b, &c, &d));
    EXPECT_EQ(Text(a) + Text(b) + Text(c) + "|" + Text(d), "onetwothree|");
    // The first text must not be empty, whereas the record above was built with an empty fourth
    // one.
    EXPECT_FALSE(CQDLogPacket().BuildFourTexts(0, 0, 0, nullptr, nullptr, 0, "", "x", "y", nullptr));

    CQDLogPacket tagged;
    ASSERT_TRUE(tagged.BuildTaggedText(5, 0, 0, 0, nullptr, nullptr, 0, 0xA1, 0xB2, "first", "second"));
    uint8_t t1 = 0, t2 = 0;
    ASSERT_TRUE(tagged.ReadTaggedTexts(&t1, &t2, &a, &b));
    EXPECT_EQ(t1, 0xA1);
    EXPECT_EQ(t2, 0xB2);
    EXPECT_EQ(Text(a), "first");
    EXPECT_EQ(Text(b), "second");

    CQDLogPacket data;
    // Starts with a zero byte, so the data survives only if its stored length is used and not a
    // terminator.
    const unsigned char bin[] = {0, 1, 2};
    ASSERT_TRUE(data.BuildTaggedData(5, 0, 0, 0, nullptr, nullptr, 0, 7, 8, bin, 3));
    const unsigned char* p = nullptr;
    int n = 0;
    ASSERT_TRUE(data.ReadTaggedData(&t1, &t2, &p, &n));
    EXPECT_EQ(n, 3);
    EXPECT_EQ(0, std::memcmp(p, bin, 3));

    CQDLogPacket emptyTagged;
    ASSERT_TRUE(emptyTagged.Build(5, 0, 0, 0, nullptr, nullptr, 0, 0, nullptr));
    // Null is accepted for results the caller does not want. An empty payload reads as zero bytes
    // of data, but the text reader below refuses it.
    EXPECT_TRUE(emptyTagged.ReadTaggedData(nullptr, nullptr, nullptr, &n));
    EXPECT_EQ(n, 0);
    EXPECT_FALSE(emptyTagged.ReadTaggedText(&t1, &t2, &a));

    // A length prefix pointing past the payload is refused.
    const unsigned char bad[] = {1, 2, 200, 0, 'x'};
    CQDLogPacket lying;
    ASSERT_TRUE(lying.Build(5, 0, 0, 0, nullptr, nullptr, 0, 5, bad));
    EXPECT_FALSE(lying.ReadTaggedData(&t1, &t2, &p, &n));

    CQDLogPacket word;
    ASSERT_TRUE(word.BuildWord(0x1234));
    uint16_t w = 0;
    ASSERT_TRUE(word.ReadWord(&w));
    EXPECT_EQ(w, 0x1234);

    CQDLogPacket bare;
    ASSERT_TRUE(bare.BuildBareText("only"));
    ASSERT_TRUE(bare.ReadBareText(&a));
    EXPECT_EQ(Text(a), "only");
    // The bare form takes no time stamp, and the field reads as 0.
    EXPECT_EQ(bare.GetTimeStamp().GetValue(), 0u);
}

TEST(LogPacketOwnership, AttachDetachCopyAndFlags)
{
    CQDLogPacket src;
    ASSERT_TRUE(src.BuildText(0, 0, 0, nullptr, nullptr, 0, "abc"));
    CQDLogPacket copy(src);
    EXPECT_EQ(copy.GetTotalLength(), src.GetTotalLength());
    // The copy has a buffer of its own; sharing one would have both packets release the same
    // memory.
    EXPECT_NE(copy.GetBuffer(), src.GetBuffer());
    EXPECT_EQ(CQDLogPacket(CQDLogPacket()).GetBuffer(), nullptr);

    // Read before Detach, because afterwards the packet no longer holds a record to ask.
    const int total = src.GetTotalLength();
    unsigned char* buffer = src.Detach();
    EXPECT_EQ(src.GetBuffer(), nullptr);
    CQDLogPacket taker;
    // From here on the taker owns the buffer, so the test does not delete it.
    ASSERT_TRUE(taker.Attach(total, buffer));
    EXPECT_FALSE(taker.Attach(total, buffer));  // already holds a record; the caller keeps it
    unsigned char* junk = new unsigned char[4]{0, 0, 0, 0};
    CQDLogPacket refusing;
    EXPECT_FALSE(refusing.Attach(4, junk));
    // A refused Attach leaves the buffer with the caller, who has to release it.
    delete[] junk;

    EXPECT_TRUE(taker.SetFlag(3, true));
    EXPECT_TRUE(taker.IsFlagSet(3));
    // The flag field has 16 bits, numbered 0 to 15, so 16 is out of range and reads as not set.
    EXPECT_FALSE(taker.IsFlagSet(16));
    // Flag 0 is the raw mark, so setting it changes how the whole record is read from then on.
    EXPECT_TRUE(taker.SetFlag(0, true));
    EXPECT_TRUE(taker.IsRaw());
    EXPECT_EQ(taker.GetValue(), 0);
}
}  // namespace
