// Controls bundle: date and time pickers stepped and typed into with posted keys and clicks,
// progress bars and images in a window, and a pane of the value controls on the screen.
#import <AppKit/AppKit.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#import "support/ControlsBundle.h"
#import "support/WindowTestSupport.h"

// What the tests call of the bundle's date picker.
@protocol QDDatePickerCalls
- (NSString*)DisplayedText;
@end

namespace
{

NSString* Key(unichar key)
{
    return [NSString stringWithCharacters:&key length:1];
}

struct SDateTime
{
    int32_t nYear, nMonth, nDay, nHour, nMinute, nSecond;

    bool operator==(const SDateTime& other) const
    {
        return nYear == other.nYear && nMonth == other.nMonth && nDay == other.nDay && nHour == other.nHour &&
               nMinute == other.nMinute && nSecond == other.nSecond;
    }
};

void PrintTo(const SDateTime& value, std::ostream* stream)
{
    *stream << value.nYear << "-" << value.nMonth << "-" << value.nDay << " " << value.nHour << ":" << value.nMinute << ":"
            << value.nSecond;
}

void SetDateTime(QDControl control, const SDateTime& value)
{
    [control SetYear:value.nYear month:value.nMonth day:value.nDay hour:value.nHour minute:value.nMinute
              second:value.nSecond row:0 column:0];
}

SDateTime GetDateTime(QDControl control)
{
    SDateTime value{-1, -1, -1, -1, -1, -1};
    [control GetYear:&value.nYear month:&value.nMonth day:&value.nDay hour:&value.nHour minute:&value.nMinute
              second:&value.nSecond row:0 column:0];
    return value;
}

std::string Displayed(QDControl control)
{
    return Text([(id<QDDatePickerCalls>)[control GetView] DisplayedText]);
}

// The default time zone for one test.
class CTimeZoneForTest
{
public:
    explicit CTimeZoneForTest(NSString* name)
        : m_objPrevious([[NSTimeZone defaultTimeZone] retain])
    {
        [NSTimeZone setDefaultTimeZone:[NSTimeZone timeZoneWithName:name]];
    }
    ~CTimeZoneForTest()
    {
        [NSTimeZone setDefaultTimeZone:m_objPrevious];
        [m_objPrevious release];
    }

private:
    NSTimeZone* m_objPrevious;
};

const SDateTime kEndOfMay{2009, 5, 31, 23, 59, 0};

using ValueControlsTest = ControlWindowTest;

TEST_F(ValueControlsTest, APickerShowsTheElementsOfItsType)
{
    struct SCase
    {
        NSString* objType;
        NSUInteger nElements;
        const char* szShown;
    };
    const SCase cases[] = {
        {@"Date", 0x00E0, "2009-05-31"},
        {@"Time", 0x000E, "23:59:00"},
        {@"TimeWithoutSec", 0x000C, "23:59"},
        {@"DateTime", 0x00EE, "2009-05-31 23:59:00"},
    };
    for (const SCase& row : cases)
    {
        QDControl control = MakeControl(row.objType, NSMakeRect(10, 10, 200, 24), nil, m_objEvents);
        SetDateTime(control, kEndOfMay);
        [control BuildView];
        NSDatePicker* picker = (NSDatePicker*)[control GetView];
        ASSERT_TRUE([picker isKindOfClass:[NSDatePicker class]]) << Text(row.objType);
        EXPECT_EQ([picker datePickerElements], row.nElements) << Text(row.objType);
        EXPECT_EQ([picker datePickerStyle], 0u);
        EXPECT_TRUE([picker isBezeled] && [picker drawsBackground]);
        EXPECT_EQ(Displayed(control), row.szShown) << Text(row.objType);
    }
    EXPECT_TRUE(Events().empty());
}

TEST_F(ValueControlsTest, ADateAndTimeRoundTripsThroughThePickerInTheLocalTimeZone)
{
    CTimeZoneForTest berlin(@"Europe/Berlin");
    QDControl control = MakeBuiltControl(@"DateTime", NSMakeRect(10, 10, 200, 24), nil, m_objEvents);
    SetDateTime(control, kEndOfMay);
    EXPECT_NE([[(NSDatePicker*)[control GetView] dateValue] timeIntervalSince1970], 1243807140) << "not before the update";
    [control UpdateUISettings];
    // 23:59 of summer time in Berlin is 21:59 UTC.
    EXPECT_EQ([[(NSDatePicker*)[control GetView] dateValue] timeIntervalSince1970], 1243807140);
    EXPECT_EQ(Displayed(control), "2009-05-31 23:59:00");
    EXPECT_EQ(GetDateTime(control), kEndOfMay);

    // Null outputs are skipped, the others written.
    int32_t year = 0;
    int32_t day = 0;
    int32_t second = -1;
    [control GetYear:&year month:nullptr day:&day hour:nullptr minute:nullptr second:&second row:0 column:0];
    EXPECT_EQ(year, 2009);
    EXPECT_EQ(day, 31);
    EXPECT_EQ(second, 0);
    EXPECT_TRUE(Events().empty()) << "setting the date reports nothing";
}

TEST_F(ValueControlsTest, NumbersThatFormNoDateLeaveThePickersDate)
{
    // A new control holds zeros, which GNUstep's calendar would never turn into a date.
    QDControl control = MakeBuiltControl(@"DateTime", NSMakeRect(10, 10, 200, 24));
    NSDatePicker* picker = (NSDatePicker*)[control GetView];
    NSDate* initial = [[[picker dateValue] retain] autorelease];
    ASSERT_NE(initial, nil) << "a new picker shows the present moment";
    const SDateTime invalid[] = {{0, 0, 0, 0, 0, 0},     {1, 1, 1, 0, 0, 0},      {2009, 2, 29, 0, 0, 0},
                                 {2009, 13, 1, 0, 0, 0}, {2009, 4, 31, 0, 0, 0},  {2009, 1, 1, 24, 0, 0},
                                 {2009, 1, 1, 0, 60, 0}, {2009, 1, 1, 0, 0, -1},  {INT32_MAX, 1, 1, 0, 0, 0},
                                 {999, 12, 31, 0, 0, 0}, {10000, 1, 1, 0, 0, 0}, {-5, 1, 1, 0, 0, 0}};
    for (const SDateTime& value : invalid)
    {
        SetDateTime(control, value);
        [control UpdateUISettings];
        EXPECT_TRUE([[picker dateValue] isEqualToDate:initial]) << ::testing::PrintToString(value);
        EXPECT_EQ(GetDateTime(control), value) << "the model keeps what it was given";
    }
    const SDateTime leapDay{2008, 2, 29, 12, 0, 0};
    SetDateTime(control, leapDay);
    [control UpdateUISettings];
    EXPECT_EQ(Displayed(control), "2008-02-29 12:00:00");
}

TEST_F(ValueControlsTest, KeysAndTheStepperChangeTheDateAndEachChangeIsReportedAsLostFocus)
{
    CTimeZoneForTest tokyo(@"Asia/Tokyo");
    OpenWindow(NSMakeSize(300, 80));
    QDControl control = MakeControl(@"DateTime", NSMakeRect(20, 30, 220, 24), nil, m_objEvents);
    SetDateTime(control, SDateTime{1970, 1, 31, 10, 30, 15});
    [control BuildView];
    Place(control);
    NSDatePicker* picker = (NSDatePicker*)[control GetView];
    const NSRect bounds = [picker bounds];

    // A click on the year picks it; Down steps it to 1969, which the model keeps as 1970.
    ClickOn(picker, NSMakeRect(6, 0, 4, NSHeight(bounds)));
    EXPECT_EQ([m_objWindow firstResponder], picker);
    Type(Key(NSDownArrowFunctionKey));
    EXPECT_EQ(Displayed(control), "1969-01-31 10:30:15");
    EXPECT_EQ(GetDateTime(control), (SDateTime{1970, 1, 31, 10, 30, 15}));
    EXPECT_EQ(Events(), SControlEvents{Event("LostFocus", control)});

    // The month: typed as two digits; then stepped past December by the stepper's upper half,
    // wrapping without touching the year. 31 January in February becomes the 28th.
    [m_objEvents Clear];
    Type(Key(NSRightArrowFunctionKey));
    Type(@"1");
    EXPECT_TRUE(Events().empty()) << "one digit of two waits for the next";
    Type(@"2");
    EXPECT_EQ(Displayed(control), "1969-12-31 10:30:15");
    ClickOn(picker, NSMakeRect(NSMaxX(bounds) - 8, NSMaxY(bounds) - 6, 2, 2));
    EXPECT_EQ(Displayed(control), "1969-01-31 10:30:15");
    ClickOn(picker, NSMakeRect(NSMaxX(bounds) - 8, NSMinY(bounds) + 4, 2, 2));
    EXPECT_EQ(Displayed(control), "1969-12-31 10:30:15") << "the lower half steps back";
    Type(Key(NSLeftArrowFunctionKey));
    for (NSString* digit : {@"2", @"0", @"0", @"9"})
        Type(digit);
    Type(Key(NSRightArrowFunctionKey));
    Type(@"2");
    Type(Key(NSRightArrowFunctionKey));
    EXPECT_EQ(Displayed(control), "2009-02-28 10:30:15") << "a month typed alone is taken when the element is left";
    EXPECT_EQ(GetDateTime(control), (SDateTime{2009, 2, 28, 10, 30, 15}));
    EXPECT_EQ(Events().size(), 5u) << "month 12, January, December, the year, February";

    // A day beyond the month is dropped; the seconds wrap at 59.
    [m_objEvents Clear];
    Type(@"3");
    Type(@"0");
    EXPECT_EQ(Displayed(control), "2009-02-28 10:30:15");
    EXPECT_TRUE(Events().empty());
    for (int i = 0; i < 3; ++i)
        Type(Key(NSRightArrowFunctionKey));
    for (NSString* digit : {@"5", @"9"})
        Type(digit);
    Type(Key(NSUpArrowFunctionKey));
    EXPECT_EQ(Displayed(control), "2009-02-28 10:30:00");
    EXPECT_EQ(GetDateTime(control), (SDateTime{2009, 2, 28, 10, 30, 0}));

    // Tab goes on to the next key view; digits typed before are taken first.
    QDControl edit = MakeBuiltControl(@"Edit", NSMakeRect(20, 2, 100, 22));
    Place(edit);
    [picker setNextKeyView:[edit GetView]];
    Type(@"4");
    Type(@"\t");
    EXPECT_NE([m_objWindow firstResponder], picker);
    EXPECT_EQ(Displayed(control), "2009-02-28 10:30:04");

    // A disabled picker takes nothing.
    [m_objEvents Clear];
    [control SetEnabled:NO row:0 column:0];
    [control UpdateUISettings];
    ClickOn(picker, NSMakeRect(NSMaxX(bounds) - 8, NSMaxY(bounds) - 6, 2, 2));
    Type(Key(NSUpArrowFunctionKey));
    EXPECT_EQ(Displayed(control), "2009-02-28 10:30:04");
    EXPECT_TRUE(Events().empty());
}

// The fill of a bar at a fraction of its width, as the screen shows it.
SRegionStats BarAt(const std::string& shot, const SScreenRect& bar, double fraction)
{
    return MeasureRegion(shot, SScreenRect{bar.x + static_cast<int>(bar.width * fraction), bar.y + bar.height / 2 - 2, 1, 4});
}

bool SameColour(const SRegionStats& a, const SRegionStats& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

TEST_F(ValueControlsTest, AProgressBarShowsItsValueWithinItsRange)
{
    OpenWindow(NSMakeSize(300, 80));
    QDControl control = MakeControl(@"Progress", NSMakeRect(20, 30, 250, 20), nil, m_objEvents);
    [control SetValueLong:40 row:0 column:0];
    [control BuildView];
    Place(control);
    NSProgressIndicator* bar = (NSProgressIndicator*)[control GetView];
    ASSERT_TRUE([bar isKindOfClass:[NSProgressIndicator class]]);
    EXPECT_FALSE([bar isIndeterminate]);
    EXPECT_EQ([bar minValue], 0);
    EXPECT_EQ([bar maxValue], 100);
    EXPECT_EQ([bar doubleValue], 40);
    [m_objWindow display];
    const SScreenRect rect = ScreenRectOfView(bar);
    std::string shot = CXvfbSession::Shared().Screenshot("progress-40-of-100");
    EXPECT_FALSE(SameColour(BarAt(shot, rect, 0.3), BarAt(shot, rect, 0.5))) << "filled to 40 %";
    EXPECT_TRUE(SameColour(BarAt(shot, rect, 0.5), BarAt(shot, rect, 0.9)));

    [control SetRangeWithMin:0 max:200 row:0 column:0];
    [control UpdateUISettings];
    EXPECT_EQ([bar maxValue], 200);
    [m_objWindow display];
    shot = CXvfbSession::Shared().Screenshot("progress-40-of-200");
    EXPECT_FALSE(SameColour(BarAt(shot, rect, 0.1), BarAt(shot, rect, 0.3))) << "filled to 20 %";
    EXPECT_TRUE(SameColour(BarAt(shot, rect, 0.3), BarAt(shot, rect, 0.9)));

    // A fraction shows at build, an update takes the leading integer.
    QDControl fractional = MakeControl(@"Progress", NSMakeRect(0, 0, 100, 20));
    [fractional SetValueString:@"12.5" row:0 column:0];
    [fractional BuildView];
    EXPECT_EQ([(NSProgressIndicator*)[fractional GetView] doubleValue], 12.5);
    [fractional UpdateUISettings];
    EXPECT_EQ([(NSProgressIndicator*)[fractional GetView] doubleValue], 12);
    EXPECT_TRUE(Events().empty()) << "a progress bar reports nothing";
}

NSData* ResourceImage(const char* name)
{
    NSString* path = [NSString stringWithFormat:@"%s/Resources/Settings/Resources/Default/%s", QD_TEST_BINARY_DIR, name];
    return [NSData dataWithContentsOfFile:path];
}

TEST_F(ValueControlsTest, AnImageShowsReadableBytesOnlyAndGoesWithItsData)
{
    OpenWindow(NSMakeSize(300, 120));
    NSData* png = ResourceImage("qdres001.dat");
    ASSERT_NE(png, nil);
    QDControl control = MakeControl(@"Image", NSMakeRect(20, 20, 128, 80), nil, m_objEvents);
    [control SetImage:png row:0 column:0];
    [control BuildView];
    Place(control);
    NSImageView* view = (NSImageView*)[control GetView];
    ASSERT_TRUE([view isKindOfClass:[NSImageView class]]);
    EXPECT_NE([view image], nil);
    EXPECT_FALSE([view isEditable]);
    [m_objWindow display];
    const SScreenRect rect = ScreenRectOfView(view);
    EXPECT_GT(MeasureRegion(CXvfbSession::Shared().Screenshot("image-shown"), rect).deviation, 0);

    // Bytes that are no image, then none: nothing is shown.
    std::vector<uint8_t> noise(4096);
    uint32_t state = 12345;
    for (uint8_t& byte : noise)
    {
        state = state * 1103515245u + 12345u;
        byte = static_cast<uint8_t>(state >> 24);
    }
    [control SetImage:[NSData dataWithBytes:noise.data() length:noise.size()] row:0 column:0];
    [control UpdateUISettings];
    EXPECT_EQ([view image], nil);
    [control SetImage:png row:0 column:0];
    [control UpdateUISettings];
    ASSERT_NE([view image], nil);
    [control SetImage:nil row:0 column:0];
    [control UpdateUISettings];
    EXPECT_EQ([view image], nil);
    [m_objWindow display];
    EXPECT_LT(MeasureRegion(CXvfbSession::Shared().Screenshot("image-gone"), rect).deviation, 1e-6);
    EXPECT_TRUE(Events().empty());
}

TEST_F(ValueControlsTest, APaneOfTheValueControlsShowsEachOfThem)
{
    OpenWindow(NSMakeSize(420, 260), NSMakePoint(60, 60));
    QDControl address = MakeControl(@"IPv4Address", NSMakeRect(20, 220, 300, 22));
    [address SetValueString:@"192.168.0.1" row:0 column:0];
    QDControl date = MakeControl(@"DateTime", NSMakeRect(20, 180, 220, 24));
    SetDateTime(date, kEndOfMay);
    QDControl progress = MakeControl(@"Progress", NSMakeRect(20, 140, 300, 20));
    [progress SetValueLong:40 row:0 column:0];
    QDControl image = MakeControl(@"Image", NSMakeRect(20, 20, 160, 100));
    [image SetImage:ResourceImage("qdres001.dat") row:0 column:0];
    for (QDControl control : {address, date, progress, image})
    {
        [control BuildView];
        Place(control);
    }
    [m_objWindow display];
    const std::string shot = CXvfbSession::Shared().Screenshot("value-controls");
    for (QDControl control : {address, date, progress, image})
        EXPECT_GT(MeasureRegion(shot, ScreenRectOfView([control GetView])).deviation, 0) << Text([control GetControlType]);
}

} // namespace
