// Window side: the background view and the blocking view, drawn and driven in a real window.
#import <AppKit/AppKit.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#import "QDBackgroundView.h"
#import "QDDUIBlockView.h"
#import "support/WindowTestSupport.h"

// A content view that counts the input reaching it, directly or up the responder chain, and paints
// itself white.
@interface QDInputCountingView : NSView
{
@public
    int m_nMouseDowns;
    int m_nRightMouseDowns;
    int m_nOtherMouseDowns;
    int m_nScrolls;
    int m_nKeys;
}
@end

@implementation QDInputCountingView
- (BOOL)acceptsFirstResponder
{
    return YES;
}
- (void)drawRect:(NSRect)rect
{
    [[NSColor whiteColor] set];
    NSRectFill([self bounds]);
}
- (void)mouseDown:(NSEvent*)event
{
    ++m_nMouseDowns;
}
- (void)rightMouseDown:(NSEvent*)event
{
    ++m_nRightMouseDowns;
}
- (void)otherMouseDown:(NSEvent*)event
{
    ++m_nOtherMouseDowns;
}
- (void)scrollWheel:(NSEvent*)event
{
    ++m_nScrolls;
}
- (void)keyDown:(NSEvent*)event
{
    ++m_nKeys;
}
@end

// The target of a button: counts its actions.
@interface QDActionCounter : NSObject
{
@public
    int m_nActions;
}
- (void)Act:(id)sender;
@end

@implementation QDActionCounter
- (void)Act:(id)sender
{
    ++m_nActions;
}
@end

namespace
{

// The colour of a measured region as 0-255 components, for messages.
std::string Describe(const SRegionStats& stats)
{
    return "deviation " + std::to_string(stats.deviation) + " rgb " + std::to_string(stats.red) + " " +
           std::to_string(stats.green) + " " + std::to_string(stats.blue);
}

// Whether the region is uniform in the colour (components from 0 to 1).
::testing::AssertionResult IsUniform(const SRegionStats& stats, double red, double green, double blue)
{
    const double tolerance = 0.02;
    if (stats.deviation == 0 && std::abs(stats.red - red) < tolerance && std::abs(stats.green - green) < tolerance &&
        std::abs(stats.blue - blue) < tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Describe(stats);
}

SScreenRect Inset(const SScreenRect& rect, int by)
{
    return SScreenRect{rect.x + by, rect.y + by, rect.width - 2 * by, rect.height - 2 * by};
}

// A 10 x 10 image: its left half opaque green, its right half fully transparent.
NSImage* HalfGreenImage()
{
    NSBitmapImageRep* bitmap = [[NSBitmapImageRep alloc] initWithBitmapDataPlanes:NULL pixelsWide:10 pixelsHigh:10
                                                                    bitsPerSample:8 samplesPerPixel:4 hasAlpha:YES
                                                                         isPlanar:NO colorSpaceName:NSDeviceRGBColorSpace
                                                                      bytesPerRow:40 bitsPerPixel:32];
    unsigned char* pixels = [bitmap bitmapData];
    for (int row = 0; row < 10; ++row)
    {
        for (int column = 0; column < 10; ++column)
        {
            unsigned char* pixel = pixels + row * 40 + column * 4;
            const bool bLeft = column < 5;
            pixel[0] = 0;
            pixel[1] = bLeft ? 255 : 0;
            pixel[2] = 0;
            pixel[3] = bLeft ? 255 : 0;
        }
    }
    NSImage* image = [[[NSImage alloc] initWithSize:NSMakeSize(10, 10)] autorelease];
    [image addRepresentation:bitmap];
    [bitmap release];
    return image;
}

class WindowTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartTestApplication(); }
    void SetUp() override { m_objPool = [[NSAutoreleasePool alloc] init]; }
    void TearDown() override
    {
        [m_objWindow close];
        [m_objWindow release];
        [m_objPool release];
    }

    NSWindow* m_objWindow = nil;
    NSAutoreleasePool* m_objPool = nil;
};

using BackgroundViewTest = WindowTest;

TEST_F(BackgroundViewTest, DrawsItsColourItsBorderOnlyWithTheFlagAndItsImageOverTheColour)
{
    m_objWindow = MakeTestWindow(NSMakeRect(100, 100, 600, 200));
    QDInputCountingView* content = [[[QDInputCountingView alloc] initWithFrame:NSMakeRect(0, 0, 600, 200)] autorelease];
    [m_objWindow setContentView:content];
    NSView* views[5];
    for (int i = 0; i < 5; ++i)
    {
        QDBackgroundView* view = [[[QDBackgroundView alloc] initWithFrame:NSMakeRect(20 + i * 115, 50, 100, 100)] autorelease];
        [content addSubview:view];
        views[i] = view;
    }
    QDBackgroundView* noBorder = (QDBackgroundView*)views[0];
    QDBackgroundView* border = (QDBackgroundView*)views[1];
    QDBackgroundView* imageOverColour = (QDBackgroundView*)views[2];
    QDBackgroundView* nothing = (QDBackgroundView*)views[3];
    QDBackgroundView* imageOnly = (QDBackgroundView*)views[4];
    NSColor* blue = [NSColor blueColor];
    for (QDBackgroundView* view : {noBorder, border, imageOverColour})
        [view SetColor:[NSColor redColor]];
    [noBorder SetLineColor:blue];
    [border SetLineColor:blue];
    [border SetLineBorder:YES];
    [imageOverColour SetLineColor:blue];
    [imageOverColour SetImage:HalfGreenImage()];
    [imageOnly SetImage:HalfGreenImage()];
    [nothing SetLineColor:blue];
    [nothing SetLineBorder:YES];

    EXPECT_TRUE([noBorder isOpaque]);
    EXPECT_TRUE([imageOnly isOpaque]);
    EXPECT_FALSE([nothing isOpaque]);
    EXPECT_EQ([border LineColor], blue);
    EXPECT_TRUE([border HasLineBorder]);

    [m_objWindow display];
    const std::string shot = CXvfbSession::Shared().Screenshot("background-views");

    // Only the views draw: the screen around the window and the window around the views are uniform.
    const SScreenRect window = ScreenRectOfView(content);
    EXPECT_TRUE(IsUniform(MeasureRegion(shot, SScreenRect{0, 0, 1024, window.y}), 0, 0, 0));
    EXPECT_TRUE(IsUniform(MeasureRegion(shot, SScreenRect{window.x, window.y, window.width, 40}), 1, 1, 1));

    EXPECT_TRUE(IsUniform(MeasureRegion(shot, ScreenRectOfView(noBorder)), 1, 0, 0)) << "no border without the flag";

    const SScreenRect framed = ScreenRectOfView(border);
    EXPECT_TRUE(IsUniform(MeasureRegion(shot, Inset(framed, 1)), 1, 0, 0)) << "fill inside the border";
    for (const SScreenRect& edge : {SScreenRect{framed.x, framed.y, framed.width, 1},
                                    SScreenRect{framed.x, framed.y + framed.height - 1, framed.width, 1},
                                    SScreenRect{framed.x, framed.y, 1, framed.height},
                                    SScreenRect{framed.x + framed.width - 1, framed.y, 1, framed.height}})
        EXPECT_TRUE(IsUniform(MeasureRegion(shot, edge), 0, 0, 1)) << "border at " << edge.x << "," << edge.y;

    // The image, scaled into the bounds, over the colour: its transparent half shows the colour.
    const SScreenRect overColour = ScreenRectOfView(imageOverColour);
    EXPECT_TRUE(IsUniform(MeasureRegion(shot, SScreenRect{overColour.x, overColour.y, 45, overColour.height}), 0, 1, 0));
    EXPECT_TRUE(IsUniform(MeasureRegion(shot, SScreenRect{overColour.x + 55, overColour.y, 45, overColour.height}), 1, 0, 0));

    EXPECT_TRUE(IsUniform(MeasureRegion(shot, ScreenRectOfView(nothing)), 1, 1, 1)) << "a border needs a colour";

    const SScreenRect alone = ScreenRectOfView(imageOnly);
    EXPECT_TRUE(IsUniform(MeasureRegion(shot, SScreenRect{alone.x, alone.y, 45, alone.height}), 0, 1, 0));
    EXPECT_TRUE(IsUniform(MeasureRegion(shot, SScreenRect{alone.x + 55, alone.y, 45, alone.height}), 1, 1, 1));
}

using BlockViewTest = WindowTest;

TEST_F(BlockViewTest, SwallowsClicksScrollsAndKeysThatOtherwiseReachTheViewsBelow)
{
    m_objWindow = MakeTestWindow(NSMakeRect(100, 350, 400, 150));
    QDInputCountingView* content = [[[QDInputCountingView alloc] initWithFrame:NSMakeRect(0, 0, 400, 150)] autorelease];
    [m_objWindow setContentView:content];
    QDActionCounter* counter = [[[QDActionCounter alloc] init] autorelease];
    NSButton* button = [[[NSButton alloc] initWithFrame:NSMakeRect(20, 60, 120, 30)] autorelease];
    [button setTitle:@"Press"];
    [button setTarget:counter];
    [button setAction:@selector(Act:)];
    [content addSubview:button];
    NSTextField* field = [[[NSTextField alloc] initWithFrame:NSMakeRect(180, 60, 180, 24)] autorelease];
    [field setEditable:YES];
    [content addSubview:field];
    const NSPoint onButton = NSMakePoint(80, 75);
    const NSPoint onContent = NSMakePoint(300, 20);

    const NSPoint onField = NSMakePoint(270, 72);
    // Clicks of the three buttons, a scroll, and a key press to the responder.
    auto post = [&](NSResponder* keyTarget) {
        PostClick(m_objWindow, onButton);
        PostClick(m_objWindow, onContent);
        PostClick(m_objWindow, onContent, EMouseButton::Right);
        PostClick(m_objWindow, onContent, EMouseButton::Other);
        PostScroll(m_objWindow, onContent, 1);
        HandlePostedEvents();
        [m_objWindow makeFirstResponder:keyTarget];
        PostKey(m_objWindow, @"k");
        HandlePostedEvents();
    };
    // The button's actions, then the content's left, right and other presses, scrolls and keys.
    auto counts = [&] {
        return std::vector<int>{counter->m_nActions,       content->m_nMouseDowns, content->m_nRightMouseDowns,
                                content->m_nOtherMouseDowns, content->m_nScrolls,    content->m_nKeys};
    };
    const std::vector<int> once = {1, 1, 1, 1, 1, 1};
    // What each of them does without the blocking view; a click into the field starts its editing.
    post(content);
    ASSERT_EQ(counts(), once);
    PostClick(m_objWindow, onField);
    PostKey(m_objWindow, @"a");
    HandlePostedEvents();
    ASSERT_TRUE([[[field currentEditor] string] isEqualToString:@"a"]) << [[field stringValue] UTF8String];
    [m_objWindow makeFirstResponder:content];
    [m_objWindow display];
    const std::string before = CXvfbSession::Shared().Screenshot("controls");

    // Over the whole content, and the first responder: nothing reaches the views below it or the
    // responders after it.
    QDDUIBlockView* block = [[[QDDUIBlockView alloc] initWithFrame:[content bounds]] autorelease];
    [content addSubview:block];
    [m_objWindow display];
    post(block);
    PostClick(m_objWindow, onField);
    PostKey(m_objWindow, @"b");
    HandlePostedEvents();
    EXPECT_EQ([m_objWindow firstResponder], block);
    EXPECT_EQ(counts(), once);
    EXPECT_TRUE([[field stringValue] isEqualToString:@"a"]) << [[field stringValue] UTF8String];

    // It draws nothing: the button looks as it did.
    [m_objWindow display];
    const std::string after = CXvfbSession::Shared().Screenshot("controls-blocked");
    const SRegionStats buttonBefore = MeasureRegion(before, ScreenRectOfView(button));
    const SRegionStats buttonAfter = MeasureRegion(after, ScreenRectOfView(button));
    EXPECT_GT(buttonBefore.deviation, 0) << "the button is drawn";
    EXPECT_EQ(Describe(buttonAfter), Describe(buttonBefore));
}

} // namespace
