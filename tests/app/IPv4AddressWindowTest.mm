// Controls bundle: the IPv4 address control, its four octet fields typed into with posted keys, its
// edit filter and the reading of address texts.
#import <AppKit/AppKit.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#import "support/ControlsBundle.h"
#import "support/WindowTestSupport.h"

// What the tests call of the bundle's address view and octet cell.
@protocol QDIPTextFieldViewCalls
- (NSMatrix*)ContentMatrix;
- (NSString*)StringValue;
@end

@protocol QDLimitTextFieldCellCalls
- (void)SetMaxLength:(int)maxLength;
- (void)SetInputCharacterSet:(NSCharacterSet*)characterSet;
- (BOOL)textView:(NSTextView*)textView shouldChangeTextInRange:(NSRange)range replacementString:(NSString*)replacement;
@end

namespace
{

NSString* Ns(const char* text)
{
    return [NSString stringWithUTF8String:text];
}

NSString* Key(unichar key)
{
    return [NSString stringWithCharacters:&key length:1];
}

class IPv4AddressTest : public ControlWindowTest
{
protected:
    // A control of the type with its view built and placed in a new window.
    QDControl MakePlaced(NSString* type = @"IPv4Address")
    {
        if (m_objWindow == nil)
            OpenWindow(NSMakeSize(400, 160));
        QDControl control = MakeControl(type, NSMakeRect(20, 20 + 50 * static_cast<CGFloat>(m_nPlaced++), 100, 22), nil, m_objEvents);
        [control BuildView];
        Place(control);
        return control;
    }

    static NSMatrix* Matrix(QDControl control) { return [(id<QDIPTextFieldViewCalls>)[control GetView] ContentMatrix]; }
    static std::string Shown(QDControl control) { return Text([(id<QDIPTextFieldViewCalls>)[control GetView] StringValue]); }

    // Clicks into the field (0 to 3) and selects its whole text.
    void EditField(QDControl control, int column)
    {
        NSMatrix* matrix = Matrix(control);
        ClickOn(matrix, [matrix cellFrameAtRow:0 column:column]);
        ASSERT_NE([matrix currentEditor], nil);
        ASSERT_EQ([matrix selectedColumn], column);
        [[matrix currentEditor] selectAll:nil];
    }

    static std::string Edited(QDControl control) { return Text([[Matrix(control) currentEditor] string]); }

    int m_nPlaced = 0;
};

TEST_F(IPv4AddressTest, ANewControlShowsZerosAndTakesItsValueOnlyFromACommittedField)
{
    QDControl control = MakePlaced();
    ASSERT_TRUE([[control GetView] isKindOfClass:[ControlsBundle() classNamed:@"QDIPTextFieldView"]]);
    EXPECT_EQ(Shown(control), "0.0.0.0");
    EXPECT_EQ(Text([control GetValueStringWithRow:0 column:0]), "");
    // Four fields, tags 1 to 4 from the left, a view around the matrix with its margins.
    NSMatrix* matrix = Matrix(control);
    ASSERT_EQ([matrix numberOfColumns], 4);
    for (int column = 0; column < 4; ++column)
        EXPECT_EQ([[matrix cellAtRow:0 column:column] tag], column + 1);
    EXPECT_EQ(NSWidth([[control GetView] frame]), NSWidth([matrix frame]) + 4);
    EXPECT_EQ(NSHeight([[control GetView] frame]), NSHeight([matrix frame]) + 6);

    EditField(control, 0);
    Type(@"\t");
    EXPECT_EQ(Text([control GetValueStringWithRow:0 column:0]), "0.0.0.0");
    EXPECT_EQ(Events(), SControlEvents{Event("Changed", control)});
}

TEST_F(IPv4AddressTest, AnAddressTextFillsTheFieldsOnlyWhenFourNumbersLeadIt)
{
    struct SCase
    {
        const char* szText;
        const char* szShown;
    };
    const SCase cases[] = {
        {"192.168.0.1", "192.168.0.1"},
        {"10.0.0", "9.8.7.6"},
        {"1..2.3.4", "1.2.3.4"},
        {"1.2.3.4.5", "1.2.3.4"},
        {" 1.2.3.4", "9.8.7.6"},
        {".1.2.3.4", "1.2.3.4"},
        {"1.2.3.4 trailing", "1.2.3.4"},
        {"1 .2.3.4", "9.8.7.6"},
        // Signs are read and nothing is range-checked.
        {"-1.+2.300.4", "-1.2.300.4"},
        {"a.b.c.d", "9.8.7.6"},
        {"", "9.8.7.6"},
    };
    QDControl control = MakePlaced();
    for (const SCase& row : cases)
    {
        [control SetValueString:@"9.8.7.6" row:0 column:0];
        [control UpdateUISettings];
        [control SetValueString:Ns(row.szText) row:0 column:0];
        [control UpdateUISettings];
        EXPECT_EQ(Shown(control), row.szShown) << "'" << row.szText << "'";
    }
    // The text value is read at build as well.
    QDControl built = MakeControl(@"IPv4Address", NSMakeRect(0, 0, 100, 22));
    [built SetValueString:@"172.16.5.4" row:0 column:0];
    [built BuildView];
    EXPECT_EQ(Shown(built), "172.16.5.4");
}

TEST_F(IPv4AddressTest, AFieldTakesUpToThreeDigitsOfAtMost255)
{
    QDControl control = MakePlaced();
    EditField(control, 0);
    for (NSString* key : {@"2", @"5", @"6"})
        Type(key);
    EXPECT_EQ(Edited(control), "255") << "256 became 255 and the key was dropped";
    Type(@"1");
    EXPECT_EQ(Edited(control), "255") << "a fourth digit";
    for (NSString* key : {@"x", @" ", @"-", @"."})
        Type(key);
    EXPECT_EQ(Edited(control), "255") << "no other character";

    [[Matrix(control) currentEditor] selectAll:nil];
    Type(@"2");
    EXPECT_EQ(Edited(control), "2");
    // Pasting a digit and a letter is refused as a whole; two digits are taken.
    NSTextView* editor = (NSTextView*)[Matrix(control) currentEditor];
    NSPasteboard* pasteboard = [NSPasteboard generalPasteboard];
    for (const char* pasted : {"1a", "10"})
    {
        [pasteboard declareTypes:[NSArray arrayWithObject:NSStringPboardType] owner:nil];
        [pasteboard setString:Ns(pasted) forType:NSStringPboardType];
        [editor paste:nil];
        if (std::string(pasted) == "1a")
        {
            EXPECT_EQ(Edited(control), "2");
        }
    }
    EXPECT_EQ(Edited(control), "210");
    Type(@"\t");
    EXPECT_EQ(Text([control GetValueStringWithRow:0 column:0]), "210.0.0.0");
}

TEST_F(IPv4AddressTest, TheEditFilterOfACellFollowsItsLimits)
{
    // The cell's own entry point, with limits other than the address control's.
    Class cellClass = [ControlsBundle() classNamed:@"QDLimitTextFieldCell"];
    ASSERT_NE(cellClass, Nil);
    NSTextView* editor = [[[NSTextView alloc] initWithFrame:NSMakeRect(0, 0, 100, 20)] autorelease];
    struct SCase
    {
        const char* szName;
        int nMaxLength;
        const char* szCharacters;  // nullptr: any
        const char* szCurrent;
        NSRange range;
        const char* szReplacement;
        bool bAccepted;
        const char* szAfter;  // the editor's text afterwards
    };
    const SCase cases[] = {
        {"a digit at the end", 3, "0123456789", "12", {2, 0}, "5", true, "12"},
        {"a digit over the limit", 3, "0123456789", "123", {3, 0}, "4", false, "123"},
        {"replacing keeps the length", 3, "0123456789", "123", {0, 1}, "2", true, "123"},
        {"a character outside the set", 3, "0123456789", "1", {1, 0}, "a", false, "1"},
        {"a digit and a letter at once", 3, "0123456789", "", {0, 0}, "1a", false, ""},
        {"the not-found location", 3, "0123456789", "1", {NSNotFound, 0}, "2", false, "1"},
        {"the 32-bit not-found location", 3, "0123456789", "1", {0x7FFFFFFF, 0}, "2", false, "1"},
        {"a range past the end", 3, "0123456789", "1", {1, 5}, "2", false, "1"},
        {"deleting everything", 3, "0123456789", "255", {0, 3}, "", true, "255"},
        {"above 255", 3, "0123456789", "25", {2, 0}, "6", false, "255"},
        {"no limit and any character", 0, nullptr, "abc", {3, 0}, "defgh", true, "abc"},
        {"below 0", 0, nullptr, "", {0, 0}, "-3", false, "0"},
        {"white space before the number", 0, nullptr, " 2", {2, 0}, "56", false, "255"},
        {"a number beyond 32 bits", 0, nullptr, "", {0, 0}, "99999999999", false, "255"},
        {"text without digits", 0, nullptr, "", {0, 0}, "x", true, ""},
    };
    for (const SCase& row : cases)
    {
        id<QDLimitTextFieldCellCalls> cell = [[[cellClass alloc] initTextCell:@""] autorelease];
        [cell SetMaxLength:row.nMaxLength];
        [cell SetInputCharacterSet:row.szCharacters != nullptr
                                       ? [NSCharacterSet characterSetWithCharactersInString:Ns(row.szCharacters)]
                                       : nil];
        [editor setString:Ns(row.szCurrent)];
        const BOOL bAccepted = [cell textView:editor shouldChangeTextInRange:row.range replacementString:Ns(row.szReplacement)];
        EXPECT_EQ(bAccepted != NO, row.bAccepted) << row.szName;
        EXPECT_EQ(Text([editor string]), row.szAfter) << row.szName;
    }
}

TEST_F(IPv4AddressTest, ArrowsAtTheEndsOfAFieldMoveToTheNextField)
{
    QDControl control = MakePlaced();
    NSMatrix* matrix = Matrix(control);
    [control SetValueString:@"10.20.30.40" row:0 column:0];
    [control UpdateUISettings];
    [m_objEvents Clear];
    EditField(control, 1);
    NSTextView* editor = (NSTextView*)[matrix currentEditor];
    [editor setSelectedRange:NSMakeRange(1, 0)];
    Type(Key(NSRightArrowFunctionKey));
    EXPECT_EQ([matrix selectedColumn], 1) << "inside the text the caret moves";
    Type(@"5");
    EXPECT_EQ(Edited(control), "205");
    Type(Key(NSRightArrowFunctionKey));
    EXPECT_EQ([matrix selectedColumn], 2) << "from the end of field 2 to field 3";
    ASSERT_NE([matrix currentEditor], nil);
    EXPECT_EQ(Edited(control), "30");
    // Leaving the field committed it.
    EXPECT_EQ(Text([control GetValueStringWithRow:0 column:0]), "10.205.30.40");
    EXPECT_EQ(Events(), SControlEvents{Event("Changed", control)});
    [m_objEvents Clear];

    EditField(control, 3);
    editor = (NSTextView*)[matrix currentEditor];
    [editor setSelectedRange:NSMakeRange(2, 0)];
    Type(Key(NSRightArrowFunctionKey));
    EXPECT_EQ([matrix selectedColumn], 3) << "field 4 is the last";
    [editor setSelectedRange:NSMakeRange(0, 0)];
    Type(Key(NSLeftArrowFunctionKey));
    EXPECT_EQ([matrix selectedColumn], 2) << "from the start of field 4 to field 3";
    EditField(control, 0);
    [(NSTextView*)[matrix currentEditor] setSelectedRange:NSMakeRange(0, 0)];
    Type(Key(NSLeftArrowFunctionKey));
    EXPECT_EQ([matrix selectedColumn], 0) << "field 1 is the first";
    EXPECT_TRUE(Events().empty()) << "moving without typing changes nothing";
}

TEST_F(IPv4AddressTest, EachCommittedChangeReportsOnceWithTheWholeAddress)
{
    QDControl control = MakePlaced();
    [control SetValueString:@"10.0.0.1" row:0 column:0];
    [control UpdateUISettings];
    [m_objEvents Clear];
    EditField(control, 3);
    Type(@"7");
    EXPECT_TRUE(Events().empty()) << "nothing while typing";
    Type(@"\t");
    EXPECT_EQ(Text([control GetValueStringWithRow:0 column:0]), "10.0.0.7");
    EXPECT_EQ(Events(), SControlEvents{Event("Changed", control)});

    // Leaving a field unchanged reports nothing; the next change once more.
    [m_objEvents Clear];
    EditField(control, 1);
    Type(@"\t");
    EXPECT_TRUE(Events().empty());
    EditField(control, 2);
    Type(@"3");
    Type(@"\r");
    EXPECT_EQ(Text([control GetValueStringWithRow:0 column:0]), "10.0.3.7");
    EXPECT_EQ(Events(), SControlEvents{Event("Changed", control)});

    // Clicking elsewhere ends the edit too.
    QDControl other = MakePlaced(@"Edit");
    [m_objEvents Clear];
    EditField(control, 0);
    Type(@"1");
    ClickOn([other GetView]);
    EXPECT_EQ(Text([control GetValueStringWithRow:0 column:0]), "1.0.3.7");
    EXPECT_EQ(Events(), SControlEvents{Event("Changed", control)});
}

TEST_F(IPv4AddressTest, DisabledFieldsLoseTheBezelAndTheNoTextDisableOnesTheirDigits)
{
    QDControl plain = MakePlaced(@"IPv4Address");
    QDControl noText = MakePlaced(@"IPv4AddressNoTextDisable");
    QDControl enabled = MakePlaced(@"IPv4Address");
    for (QDControl control : {plain, noText, enabled})
    {
        [control SetValueString:@"192.168.100.200" row:0 column:0];
        [control SetEnabled:control == enabled row:0 column:0];
        [control UpdateUISettings];
    }
    [m_objWindow display];
    const std::string shot = CXvfbSession::Shared().Screenshot("ipv4-disabled");
    const SScreenRect noTextRect = ScreenRectOfView([noText GetView]);
    EXPECT_LT(MeasureRegion(shot, noTextRect).deviation, 1e-6) << "a white box, no bezel, no digits";
    const SScreenRect plainRect = ScreenRectOfView([plain GetView]);
    const SScreenRect plainInside{plainRect.x + 3, plainRect.y + 3, plainRect.width - 6, plainRect.height - 6};
    EXPECT_GT(MeasureRegion(shot, plainInside).deviation, 0) << "digits in the disabled colour";
    const SScreenRect plainEdge{plainRect.x, plainRect.y, plainRect.width, 1};
    EXPECT_LT(MeasureRegion(shot, plainEdge).deviation, 1e-6) << "no bezel";
    const SScreenRect enabledRect = ScreenRectOfView([enabled GetView]);
    const SScreenRect enabledEdge{enabledRect.x, enabledRect.y, enabledRect.width, 1};
    EXPECT_LT(MeasureRegion(shot, enabledEdge).red, 1.0) << "the bezel";

    // Disabled fields take no typing; enabling them again shows the digits.
    ClickOn(Matrix(noText), [Matrix(noText) cellFrameAtRow:0 column:0]);
    EXPECT_EQ([Matrix(noText) currentEditor], nil);
    [noText SetEnabled:YES row:0 column:0];
    [noText UpdateUISettings];
    [m_objWindow display];
    EXPECT_GT(MeasureRegion(CXvfbSession::Shared().Screenshot("ipv4-enabled-again"), noTextRect).deviation, 0);
}

} // namespace
