// QDStdShare tests
// DateTimeTest: CQDDateTime text and octet forms, packing, ordering and local-time arithmetic (time zone pinned).
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "QDDateTime.h"
#include "support/FileTestSupport.h"

namespace
{
// Central European time with its daylight-saving rules; needs no zone database.
constexpr const char* kZone = "CET-1CEST,M3.5.0,M10.5.0/3";

// Fixture for tests that run with the time zone pinned. The zone is one hour ahead of UTC in
// winter and two in summer, changing on the last Sundays of March and October, and the expected
// values of the local-time tests depend on that.
class DateTimeTest : public ::testing::Test
{
protected:
    // Members are initialised before the constructor body runs, so tzset already finds the pinned
    // TZ value.
    DateTimeTest() : m_Zone("TZ", kZone) { tzset(); }
    ~DateTimeTest() override { tzset(); }
    CScopedEnv m_Zone;
};

// Hands the fields on without checking them; values too large for their place are cut, as the
// packing test shows.
CQDDateTime Make(int y, int mo, int d, int h, int mi, int s, int ms)
{
    CQDDateTime value;
    value.Set(y, mo, d, h, mi, s, ms);
    return value;
}

// Returning the seven fields as one vector lets a single comparison check them all and print them
// on failure.
std::vector<int> Fields(const CQDDateTime& value)
{
    int y, mo, d, h, mi, s, ms;
    value.Get(&y, &mo, &d, &h, &mi, &s, &ms);
    return {y, mo, d, h, mi, s, ms};
}

// Copies the used octets, so the result stays valid after a temporary array from ToBinary is gone.
std::vector<unsigned char> Bytes(const CQDByteArray& binary)
{
    const unsigned char* data = binary.GetData();
    return std::vector<unsigned char>(data, data + binary.GetSize());
}

TEST_F(DateTimeTest, TextForms)
{
    // ToString leaves out the 120 milliseconds; they appear only in GetTimeMsString. The length 19
    // is 10 for the date, 1 for the space and 8 for the time.
    CQDDateTime value = Make(2009, 5, 7, 9, 5, 0, 120);
    EXPECT_STREQ(value.ToString().GetBuffer(), "2009/05/07 09:05:00");
    EXPECT_EQ(value.GetStringLength(), 19);
    EXPECT_STREQ(value.GetTimeMsString().GetBuffer(), "09:05:00.120");
    EXPECT_STREQ(value.GetHourMinuteString().GetBuffer(), "09:05");
    EXPECT_STREQ(value.GetTimeZoneString().GetBuffer(), "");

    struct Row
    {
        // Minutes from UTC: 540 / 60 gives +09:00, and -150 is 2 hours 30 minutes written as
        // -02:30. Offset 0 still prints +00:00, which keeps it apart from a value without a zone.
        int offset;
        const char* text;
    } zones[] = {{540, "2009/05/07 09:05:00+09:00"}, {-150, "2009/05/07 09:05:00-02:30"}, {0, "2009/05/07 09:05:00+00:00"}};
    for (const Row& row : zones)
    {
        SCOPED_TRACE(row.offset);
        // Each row starts from a fresh copy, so no zone carries over from the row before.
        CQDDateTime zoned = value;
        zoned.SetTimeZone(row.offset);
        EXPECT_STREQ(zoned.ToString().GetBuffer(), row.text);
    }

    CQDDateTime timeOnly = Make(1970, 1, 1, 7, 30, 0, 0);
    // The time-only flag reduces the text to hour and minute, without date or seconds.
    timeOnly.SetTimeOnly(true);
    EXPECT_STREQ(timeOnly.ToString().GetBuffer(), "07:30");
    EXPECT_STREQ(Make(5, 1, 2, 3, 4, 5, 6).ToString().GetBuffer(), "05/01/02 03:04:05");
}

// The second argument is a minimum width: 5 at width 3 becomes "005", while 12345 at width 2 keeps
// all its digits.
TEST(DateTimeZeroPadTest, PadsButNeverCuts)
{
    EXPECT_STREQ(CQDDateTime::ZeroPad(5, 3).GetBuffer(), "005");
    EXPECT_STREQ(CQDDateTime::ZeroPad(12345, 2).GetBuffer(), "12345");
    EXPECT_STREQ(CQDDateTime::ZeroPad(0, 0).GetBuffer(), "0");
}

// A text that FromString takes, with the state expected afterwards. The field zone counts only
// when hasZone is true.
struct AcceptCase
{
    const char* name;
    const char* text;
    std::vector<int> fields;
    bool timeOnly;
    bool hasZone;
    int zone;
};

class DateTimeFromStringTest : public ::testing::TestWithParam<AcceptCase>
{
};

TEST_P(DateTimeFromStringTest, Accepts)
{
    const AcceptCase& c = GetParam();
    CQDDateTime value;
    // Ends the test for a refused text, as the comparisons below would then only describe an unset
    // value.
    ASSERT_TRUE(value.FromString(c.text));
    EXPECT_EQ(Fields(value), c.fields);
    EXPECT_EQ(value.IsTimeOnly(), c.timeOnly);
    EXPECT_EQ(value.HasTimeZone(), c.hasZone);
    if (c.hasZone)
    {
        EXPECT_EQ(value.GetTimeZone(), c.zone);
    }
}

// Zones become signed minutes: -02:30 is -(2 * 60 + 30) = -150, and the largest accepted, -14:59,
// is -(14 * 60 + 59) = -899. A zone with hour 15, minute 60 or no sign does not refuse the text;
// the date and time are taken and no zone is set. The day is not tied to the month, so February 31
// passes. The short form sets the date to 1970/01/01 and raises the time-only flag.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateTimeFromStringTest,
    ::testing::Values(
        AcceptCase{"Seconds", "2009/05/07 09:05:00", {2009, 5, 7, 9, 5, 0, 0}, false, false, 0},
        AcceptCase{"Milliseconds", "2009/05/07 09:05:00.120", {2009, 5, 7, 9, 5, 0, 120}, false, false, 0},
        AcceptCase{"Zone", "2009/05/07 09:05:00+09:00", {2009, 5, 7, 9, 5, 0, 0}, false, true, 540},
        AcceptCase{"MillisecondsAndNegativeZone", "2009/05/07 09:05:00.120-02:30", {2009, 5, 7, 9, 5, 0, 120}, false, true, -150},
        AcceptCase{"HourMinute", "07:30", {1970, 1, 1, 7, 30, 0, 0}, true, false, 0},
        AcceptCase{"ZoneHoursAbove14ReadAsNoZone", "2009/05/07 09:05:00+15:00", {2009, 5, 7, 9, 5, 0, 0}, false, false, 0},
        AcceptCase{"ZoneWithoutSignReadAsNoZone", "2009/05/07 09:05:00X09:00", {2009, 5, 7, 9, 5, 0, 0}, false, false, 0},
        AcceptCase{"ZoneMinutesAbove59ReadAsNoZone", "2009/05/07 09:05:00+09:60", {2009, 5, 7, 9, 5, 0, 0}, false, false, 0},
        AcceptCase{"LargestZone", "2009/05/07 09:05:00-14:59", {2009, 5, 7, 9, 5, 0, 0}, false, true, -899},
        AcceptCase{"DayNotTiedToMonth", "2009/02/31 00:00:00", {2009, 2, 31, 0, 0, 0, 0}, false, false, 0},
        AcceptCase{"EndOfDay", "2038/12/31 23:59:59.999", {2038, 12, 31, 23, 59, 59, 999}, false, false, 0}),
    [](const ::testing::TestParamInfo<AcceptCase>& info) { return std::string(info.param.name); });

class DateTimeRefuseTest : public ::testing::TestWithParam<const char*>
{
};

TEST_P(DateTimeRefuseTest, RefusesAndLeavesTheValueUnchanged)
{
    // Starting from distinct fields and a zone makes a parse that stored something before refusing
    // show up.
    CQDDateTime value = Make(2001, 2, 3, 4, 5, 6, 7);
    value.SetTimeZone(60);
    const CQDDateTime before = value;
    EXPECT_FALSE(value.FromString(GetParam()));
    EXPECT_EQ(value.GetValue(), before.GetValue());
    EXPECT_TRUE(value.IsEqual(before));
    // Checked separately because IsEqual ignores the time-only flag.
    EXPECT_FALSE(value.IsTimeOnly());
}

// Covers values just outside each range, wrong separators, a date with no seconds and an hour of
// one digit. Malformed milliseconds such as ".12x" refuse the whole text, unlike a malformed zone,
// which is merely ignored. Null is refused like any other bad text.
INSTANTIATE_TEST_SUITE_P(Cases, DateTimeRefuseTest,
                         ::testing::Values("1969/12/31 23:59:59", "2009/13/01 00:00:00", "2009/00/01 00:00:00",
                                           "2009/05/00 00:00:00", "2009/05/32 00:00:00", "2009/05/07 24:00:00",
                                           "2009/05/07 09:60:00", "2009/05/07 09:05:60", "2009/05/07 09:05:00,120",
                                           "2009/05/07 09:05:00.12x", "2009-05-07 09:05:00", "2009/05/07T09:05:00",
                                           "2009/05/07 09:05", "24:00", "07:60", "ab:cd", "7:30", "", nullptr));

// The text carries neither a zone nor a time-only mark, so both flags and the offset 60 survive
// the parse. A reused object therefore brings its old flags along, and only a new one starts
// without them.
TEST_F(DateTimeTest, LongFormsKeepFlagsTheyDoNotSet)
{
    CQDDateTime value;
    value.SetTimeOnly(true);
    value.SetTimeZone(60);
    ASSERT_TRUE(value.FromString("2009/05/07 09:05:00"));
    EXPECT_TRUE(value.IsTimeOnly());
    EXPECT_TRUE(value.HasTimeZone());
    EXPECT_EQ(value.GetTimeZone(), 60);
}

// The text has no milliseconds, so 345 comes back as 0. The offset -570 is written as -09:30 and
// returns unchanged.
TEST_F(DateTimeTest, ToStringReadsBackToTheSameFields)
{
    CQDDateTime value = Make(2024, 2, 29, 23, 59, 58, 345);
    value.SetTimeZone(-570);
    CQDDateTime read;
    ASSERT_TRUE(read.FromString(value.ToString().GetBuffer()));
    EXPECT_EQ(Fields(read), (std::vector<int>{2024, 2, 29, 23, 59, 58, 0}));
    EXPECT_EQ(read.GetTimeZone(), -570);
}

TEST_F(DateTimeTest, OctetForms)
{
    CQDDateTime value = Make(2009, 5, 7, 9, 5, 0, 120);
    // The year comes first as two octets, high one leading: 2009 is 0x07D9. The last octet holds
    // tenths of a second, 120 / 100 = 1, so the remaining 20 milliseconds are lost.
    const std::vector<unsigned char> local = {0x07, 0xD9, 0x05, 0x07, 0x09, 0x05, 0x00, 0x01};
    EXPECT_EQ(Bytes(value.ToBinary()), local);

    value.SetTimeZone(-150);
    std::vector<unsigned char> zoned = local;
    // A zone appends three octets: the sign character '-' (0x2D), 2 hours and 30 minutes (0x1E),
    // the last two without a sign of their own.
    zoned.insert(zoned.end(), {0x2D, 0x02, 0x1E});
    EXPECT_EQ(Bytes(value.ToBinary()), zoned);

    value.SetTimeZone(540);
    EXPECT_EQ(Bytes(value.ToBinary()).back(), 0x00);
    EXPECT_EQ(Bytes(value.ToBinary())[8], '+');
    EXPECT_EQ(Bytes(value.ToBinary())[9], 9);

    CQDDateTime timeOnly;
    ASSERT_TRUE(timeOnly.FromString("07:30"));
    // A time-only value shrinks to two octets, hour 7 and minute 30.
    EXPECT_EQ(Bytes(timeOnly.ToBinary()), (std::vector<unsigned char>{0x07, 0x1E}));
}

TEST_F(DateTimeTest, FromBinaryReadsEachForm)
{
    const unsigned char zoned[] = {0x07, 0xD9, 0x05, 0x07, 0x09, 0x05, 0x00, 0x01, 0x2D, 0x02, 0x1E};
    CQDDateTime value;
    value.FromBinary(zoned, QD_DATETIME_BINARY_ZONED);
    // The tenths octet 1 comes back as 100 milliseconds.
    EXPECT_EQ(Fields(value), (std::vector<int>{2009, 5, 7, 9, 5, 0, 100}));
    EXPECT_TRUE(value.HasTimeZone());
    EXPECT_EQ(value.GetTimeZone(), -150);

    CQDDateTime local;
    // The type argument decides how much is read: from the same buffer the local form takes the
    // first 8 octets and leaves the zone octets alone.
    local.FromBinary(zoned, QD_DATETIME_BINARY_LOCAL);
    EXPECT_EQ(Fields(local), (std::vector<int>{2009, 5, 7, 9, 5, 0, 100}));
    EXPECT_FALSE(local.HasTimeZone());

    const unsigned char time[] = {23, 59};
    CQDDateTime timeOnly;
    timeOnly.FromBinary(time, QD_DATETIME_BINARY_TIME_ONLY);
    EXPECT_TRUE(timeOnly.IsTimeOnly());
    // With no date in the octets, the date becomes 1970/01/01, as it does for the short text form.
    EXPECT_EQ(Fields(timeOnly), (std::vector<int>{1970, 1, 1, 23, 59, 0, 0}));

    // What ToBinary writes, FromBinary reads back (deci-seconds only).
    CQDDateTime source = Make(2030, 12, 31, 23, 59, 59, 987);
    // 345 minutes is 5 hours 45, so the minute octet is checked with a value other than 0 or 30.
    source.SetTimeZone(345);
    CQDByteArray binary = source.ToBinary();
    CQDDateTime back;
    // The octet count doubles as the type argument, so whatever ToBinary produced can be passed on
    // with its own size.
    back.FromBinary(binary.GetData(), binary.GetSize());
    EXPECT_EQ(Fields(back), (std::vector<int>{2030, 12, 31, 23, 59, 59, 900}));
    EXPECT_EQ(back.GetTimeZone(), 345);
}

// Octets that FromBinary must ignore, with the type that selects how they are read.
struct BadOctets
{
    const char* name;
    std::vector<unsigned char> bytes;
    int type;
};

class DateTimeBadOctetsTest : public ::testing::TestWithParam<BadOctets>
{
};

TEST_P(DateTimeBadOctetsTest, ChangeNothing)
{
    const BadOctets& c = GetParam();
    // The start value has no zone and is not time-only, so a flag raised before the octets were
    // found bad would be seen below.
    CQDDateTime value = Make(2001, 2, 3, 4, 5, 6, 700);
    const CQDDateTime before = value;
    // Bad octets are not reported in any way visible here; a caller can only notice that the value
    // did not change.
    value.FromBinary(c.bytes.data(), c.type);
    EXPECT_EQ(value.GetValue(), before.GetValue());
    EXPECT_FALSE(value.HasTimeZone());
    EXPECT_FALSE(value.IsTimeOnly());
}

// Base octets: 2009-05-07 09:05:00.1 +02:30.
#define QD_OCTETS(month, day, hour, minute, second, deci, dir, zh, zm) \
    std::vector<unsigned char> { 0x07, 0xD9, month, day, hour, minute, second, deci, dir, zh, zm }

// Each row spoils one thing and keeps the rest valid, so a failure points to a single check.
// Tenths may go up to 9. An offset of 15 hours is 900 minutes, one more than the accepted 899.
// 0x07B1 is 1969, just before the first accepted year. The local rows also carry zone octets,
// which that form does not read.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateTimeBadOctetsTest,
    ::testing::Values(BadOctets{"DeciSeconds10", QD_OCTETS(5, 7, 9, 5, 0, 10, '+', 2, 30), QD_DATETIME_BINARY_LOCAL},
                      BadOctets{"Second60", QD_OCTETS(5, 7, 9, 5, 60, 1, '+', 2, 30), QD_DATETIME_BINARY_LOCAL},
                      BadOctets{"Month0", QD_OCTETS(0, 7, 9, 5, 0, 1, '+', 2, 30), QD_DATETIME_BINARY_LOCAL},
                      BadOctets{"Month13", QD_OCTETS(13, 7, 9, 5, 0, 1, '+', 2, 30), QD_DATETIME_BINARY_LOCAL},
                      BadOctets{"Day32", QD_OCTETS(5, 32, 9, 5, 0, 1, '+', 2, 30), QD_DATETIME_BINARY_LOCAL},
                      BadOctets{"Hour24", QD_OCTETS(5, 7, 24, 5, 0, 1, '+', 2, 30), QD_DATETIME_BINARY_LOCAL},
                      BadOctets{"Year1969", (std::vector<unsigned char>{0x07, 0xB1, 1, 1, 0, 0, 0, 0}), QD_DATETIME_BINARY_LOCAL},
                      BadOctets{"Direction", QD_OCTETS(5, 7, 9, 5, 0, 1, 'x', 2, 30), QD_DATETIME_BINARY_ZONED},
                      BadOctets{"Offset900", QD_OCTETS(5, 7, 9, 5, 0, 1, '-', 15, 0), QD_DATETIME_BINARY_ZONED},
                      BadOctets{"UnknownType", QD_OCTETS(5, 7, 9, 5, 0, 1, '+', 2, 30), 5},
                      BadOctets{"TimeOnlyHour24", (std::vector<unsigned char>{24, 0}), QD_DATETIME_BINARY_TIME_ONLY},
                      BadOctets{"TimeOnlyMinute60", (std::vector<unsigned char>{7, 60}), QD_DATETIME_BINARY_TIME_ONLY}),
    [](const ::testing::TestParamInfo<BadOctets>& info) { return std::string(info.param.name); });

#undef QD_OCTETS

// Null octets are ignored in the same way as bad ones, without an exception.
TEST_F(DateTimeTest, NullOctetsChangeNothing)
{
    CQDDateTime value = Make(2001, 2, 3, 4, 5, 6, 700);
    value.FromBinary(nullptr, QD_DATETIME_BINARY_LOCAL);
    EXPECT_EQ(Fields(value), (std::vector<int>{2001, 2, 3, 4, 5, 6, 700}));
}

TEST_F(DateTimeTest, PackedWordsAndFieldWidths)
{
    CQDDateTime value = Make(2009, 5, 7, 9, 5, 0, 120);
    // From the top: 16 bits of year, 8 each for month, day, hour and minute, then 16 bits holding
    // seconds * 1000 + milliseconds. Here that is 0x07D9, 05, 07, 09, 05 and 0x0078 = 120. The
    // largest regular value, 59999, fits the low 16 bits.
    EXPECT_EQ(value.GetValue(), 0x07D9050709050078ull);
    CQDDateTime copy;
    copy.SetValue(value.GetValue());
    EXPECT_EQ(Fields(copy), Fields(value));

    // Oversized fields lose their high bits instead of being refused. Year 70000 becomes 70000 -
    // 65536 = 4464 and month 300 becomes 44. Second 70 is stored as 70000 milliseconds, cut to
    // 4464, and reads back as 4.
    CQDDateTime cut = Make(70000, 300, 2, 3, 4, 70, 0);
    EXPECT_EQ(cut.GetYear(), 70000 & 0xFFFF);
    EXPECT_EQ(cut.GetMonth(), 300 & 0xFF);
    EXPECT_EQ(cut.GetSecond(), (70000 & 0xFFFF) / 1000);

    // Changing just the hour also resets the milliseconds, here from 120 to 0; SetMinute below
    // does the same to 456.
    value.SetHour(10);
    EXPECT_EQ(Fields(value), (std::vector<int>{2009, 5, 7, 10, 5, 0, 0}));
    value.SetTime(1, 2, 3, 456);
    value.SetMinute(30);
    EXPECT_EQ(Fields(value), (std::vector<int>{2009, 5, 7, 1, 30, 3, 0}));
    value.SetMonth(12);
    // SetDate replaces year, month and day together, which overrides the month set just before,
    // and leaves the time alone.
    value.SetDate(2010, 1, 2);
    EXPECT_EQ(Fields(value), (std::vector<int>{2010, 1, 2, 1, 30, 3, 0}));
    value.Clear();
    EXPECT_EQ(value.GetValue(), 0u);
}

TEST_F(DateTimeTest, EqualityLooksAtZonesOrderingDoesNot)
{
    const CQDDateTime plain = Make(2009, 5, 7, 9, 5, 0, 0);
    CQDDateTime zoned = plain;
    // Offset 0 is still a zone, so this value differs from one that has none although both hold
    // the same date and time.
    zoned.SetTimeZone(0);
    EXPECT_FALSE(plain == zoned);
    EXPECT_TRUE(plain != zoned);
    EXPECT_FALSE(plain.IsEqual(zoned));

    CQDDateTime a;
    a.SetValue(plain.GetValue());
    EXPECT_TRUE(a == plain);
    EXPECT_TRUE(a.IsEqual(plain));

    CQDDateTime other = plain;
    other.SetTimeZone(60);
    CQDDateTime otherZone = plain;
    otherZone.SetTimeZone(-60);
    EXPECT_FALSE(other == otherZone);

    CQDDateTime timeOnly = plain;
    timeOnly.SetTimeOnly(true);
    EXPECT_FALSE(timeOnly == plain);
    // IsEqual passes over the time-only flag that operator== takes into account.
    EXPECT_TRUE(timeOnly.IsEqual(plain));

    // One millisecond later in the stored fields. The offset of -600 minutes plays no part,
    // because ordering compares the fields as they stand and does not convert to a common zone.
    CQDDateTime later = Make(2009, 5, 7, 9, 5, 0, 1);
    later.SetTimeZone(-600);
    EXPECT_TRUE(plain < later);
    EXPECT_TRUE(plain <= later);
    EXPECT_TRUE(later > zoned);
    EXPECT_TRUE(later >= later);
    // These two are unequal, yet neither sorts before the other. Code that sorts values or uses
    // them as ordered keys would treat them as equivalent.
    EXPECT_FALSE(zoned < plain);
}

TEST_F(DateTimeTest, SecondsFollowTheLocalZone)
{
    // 1970/01/01 01:00:00 CET is the epoch.
    EXPECT_EQ(Make(1970, 1, 1, 1, 0, 50, 999).ToTime(), 50);

    CQDDateTime value = Make(1970, 1, 1, 1, 0, 50, 999);
    value.SetTimeZone(540);
    // 50 - 100 would lie before the epoch, so the result stops at 0, which is 01:00:00 local time.
    // The offset 540 does not enter the calculation, and the 999 milliseconds are dropped.
    value.AddSeconds(-100);
    EXPECT_EQ(Fields(value), (std::vector<int>{1970, 1, 1, 1, 0, 0, 0}));
    EXPECT_EQ(value.GetTimeZone(), 540) << "flags stay";

    CQDDateTime forward = Make(2009, 3, 28, 12, 0, 0, 500);
    // A day is added as 86400 seconds, not as a calendar day. The clocks change during the night,
    // so noon becomes 13:00; going back by the same amount below returns to noon.
    forward.AddDays(1);
    EXPECT_EQ(Fields(forward), (std::vector<int>{2009, 3, 29, 13, 0, 0, 0})) << "clocks went forward an hour";
    forward.AddDays(-1);
    EXPECT_EQ(Fields(forward), (std::vector<int>{2009, 3, 28, 12, 0, 0, 0}));
    // 365 days of seconds, 31536000, still fit a 32-bit int. The result falls on the day summer
    // time begins in 2010, hence 13:00 again.
    forward.AddSeconds(3600 * 24 * 365);
    EXPECT_EQ(Fields(forward), (std::vector<int>{2010, 3, 28, 13, 0, 0, 0}));

    CQDDateTime farBack = Make(1971, 1, 1, 0, 0, 0, 0);
    // 100000 days are 8640000000 seconds, more than 32 bits can hold, so the product needs a wider
    // type to reach the stop at 0 correctly.
    farBack.AddDays(-100000);
    EXPECT_EQ(farBack.ToTime(), 0);

    const time_t epoch = 0;
    CQDDateTime fromTime;
    // Set beforehand to show that SetFromTime replaces date and time but keeps the flag.
    fromTime.SetTimeOnly(true);
    fromTime.SetFromTime(&epoch);
    EXPECT_EQ(Fields(fromTime), (std::vector<int>{1970, 1, 1, 1, 0, 0, 0}));
    EXPECT_TRUE(fromTime.IsTimeOnly());
}

// The result is this value minus the argument in seconds: 09:05 against 09:06 gives -60, and the
// next day gives 86400. Milliseconds are left out, so 100 against 900 gives 0, although operator==
// would call those two different.
TEST_F(DateTimeTest, CompareCountsWholeSeconds)
{
    const CQDDateTime early = Make(2009, 5, 7, 9, 5, 0, 100);
    EXPECT_EQ(early.Compare(Make(2009, 5, 7, 9, 6, 0, 0)), -60);
    EXPECT_EQ(Make(2009, 5, 8, 9, 5, 0, 0).Compare(early), 86400);
    EXPECT_EQ(early.Compare(Make(2009, 5, 7, 9, 5, 0, 900)), 0);
}

TEST_F(DateTimeTest, CurrentTimeIsNow)
{
    // Reading the clock before and after brackets the call, so the test holds even if a second
    // passes in between.
    const time_t before = time(nullptr);
    const CQDDateTime now = CQDDateTime::GetCurrentTime();
    const time_t after = time(nullptr);
    EXPECT_GE(now.ToTime(), before);
    EXPECT_LE(now.ToTime(), after);
    // Starts at -1 so that the 0 checked below must have been written by GetTime. The null
    // arguments skip the fields that are not wanted.
    int ms = -1;
    now.GetTime(nullptr, nullptr, nullptr, &ms);
    EXPECT_EQ(ms, 0);
}
}  // namespace
