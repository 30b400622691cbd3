// Window side: the application's panels as a person sees them: the start-up panel's climbing bar
// and its end, the version panel opening each legal text as a sheet with its buttons disabled
// meanwhile, and the input-name sheet with a refused name's alert on it.
#import <AppKit/AppKit.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#import "QDAlertWindow.h"
#import "QDApplicationVersionPanelController.h"
#import "QDInputNamePanelController.h"
#import "QDLicenseTextPanelController.h"
#import "QDNotificationNames.h"
#import "QDSheetLayer.h"
#import "QDStartUpPanel.h"
#import "QDWindow.h"
#import "support/DialogWindowSupport.h"
#import "support/WindowTestSupport.h"

namespace
{


const std::string kResources = std::string(QD_TEST_BINARY_DIR) + "/Resources/Settings/Resources/Default/";

NSImage* ProductImage()
{
    NSData* bytes = [NSData dataWithContentsOfFile:[NSString stringWithUTF8String:(kResources + "qdres001.dat").c_str()]];
    return bytes != nil ? [[[NSImage alloc] initWithData:bytes] autorelease] : nil;
}

// The region of the window's content on the screen is not of one colour.
bool ShowsSomething(const std::string& png, NSWindow* window)
{
    return MeasureRegion(png, ScreenRectOfView([window contentView])).deviation > 0.01;
}

class Panels : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
        StartTestApplication();
        [pool release];
    }
    void SetUp() override { m_Pool = [[NSAutoreleasePool alloc] init]; }
    void TearDown() override { [m_Pool release]; }

    NSAutoreleasePool* m_Pool = nil;
};

TEST_F(Panels, TheStartUpBarClimbsToEightyAndIsFilledWhenHidden)
{
    QDStartUpPanelController* controller = [QDStartUpPanelController SharedStartUpPanelController];
    ASSERT_EQ(controller, [QDStartUpPanelController SharedStartUpPanelController]);
    NSProgressIndicator* bar = [controller GetProgressIndicator];
    NSTextField* label = [controller GetMessageField];
    ASSERT_NE(bar, nil);

    // A longer label pushes the bar's left edge to the right; its right edge stays.
    const NSRect barBefore = [bar frame];
    [controller SetupStartUpPanelWithLabel:@"Initializing the device search and the dialogs" image:ProductImage()];
    const NSRect barAfter = [bar frame];
    EXPECT_GT(NSMinX(barAfter), NSMinX(barBefore));
    EXPECT_DOUBLE_EQ(NSMaxX(barAfter), NSMaxX(barBefore));
    EXPECT_LT(NSMaxX([label frame]), NSMinX(barAfter)) << "the bar stays beside the label";
    [controller SetupStartUpPanelWithLabel:@"Initializing" image:ProductImage()];
    EXPECT_EQ("Initializing", Text([label stringValue]));
    EXPECT_DOUBLE_EQ(NSMaxX([bar frame]), NSMaxX(barBefore));

    [bar setDoubleValue:0];
    const auto start = std::chrono::steady_clock::now();
    [controller ShowStartUpPanel];
    NSWindow* panel = [controller window];
    EXPECT_TRUE([panel isVisible]);
    EXPECT_TRUE([panel canBecomeKeyWindow]);
    // The bar climbs by 5 a step to 80 and stays there.
    double last = [bar doubleValue];
    int nSteps = 0;
    ASSERT_TRUE(RunMainLoopUntil([&] {
        if ([bar doubleValue] != last)
        {
            EXPECT_DOUBLE_EQ([bar doubleValue], last + 5);
            last = [bar doubleValue];
            ++nSteps;
        }
        return last >= 80;
    }));
    EXPECT_EQ(16, nSteps);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500)) << "16 steps of 0.1 s";
    const std::string shot = ScreenshotOfWindows("startup-panel");
    EXPECT_TRUE(ShowsSomething(shot, panel));
    // No further step comes once the climb has ended.
    RunMainLoopUntil([] { return false; }, NSDefaultRunLoopMode, 0.3);
    EXPECT_DOUBLE_EQ(80, [bar doubleValue]);

    // Hidden from the initialise task's thread: full first, the panel gone half a second later.
    std::chrono::steady_clock::duration hideTook{};
    ASSERT_TRUE(RunOnWorkerWhileMainRuns([&] {
        const auto hideStart = std::chrono::steady_clock::now();
        [controller StopAction:nil];
        hideTook = std::chrono::steady_clock::now() - hideStart;
    }));
    EXPECT_DOUBLE_EQ(100, [bar doubleValue]);
    EXPECT_FALSE([panel isVisible]);
    EXPECT_GE(hideTook, std::chrono::milliseconds(500));

    // A bar already full does not wait.
    ASSERT_TRUE(RunOnWorkerWhileMainRuns([&] {
        const auto hideStart = std::chrono::steady_clock::now();
        [controller StopAction:nil];
        hideTook = std::chrono::steady_clock::now() - hideStart;
    }));
    EXPECT_LT(hideTook, std::chrono::milliseconds(500));
}

TEST_F(Panels, TheVersionPanelShowsEachLegalTextWithItsButtonsDisabled)
{
    QDApplicationVersionPanelController* controller =
        [QDApplicationVersionPanelController SharedApplicationVersionPanelController];
    const std::string strTrademark = kResources + "CP.txt";
    const std::string strLicense = kResources + "LA.txt";
    [controller SetupTrademarkName:@"Legal Notices..." licenseName:@"License..." okName:@"Close"
                     trademarkPath:[NSString stringWithUTF8String:strTrademark.c_str()]
                       licensePath:[NSString stringWithUTF8String:strLicense.c_str()]
                             image:ProductImage()];
    [controller SetVersionText:@"Version 4.0.1"];
    [controller ShowApplicationVersionPanel];
    NSWindow* panel = [controller window];
    ASSERT_TRUE([panel isVisible]);
    NSButton* trademark = [controller GetTrademarkButton];
    NSButton* license = [controller GetLicenseButton];
    EXPECT_EQ("Legal Notices...", Text([trademark title]));
    EXPECT_EQ("License...", Text([license title]));
    EXPECT_EQ("Version 4.0.1", Text([[controller GetVersionField] stringValue]));
    EXPECT_TRUE(ShowsSomething(ScreenshotOfWindows("version-panel"), panel));

    QDLicenseTextPanelController* text = [QDLicenseTextPanelController SharedLicenseTextPanelController];
    NSWindow* sheet = [text window];
    const struct
    {
        const char* szName;
        NSButton* button;
        std::string strPath;
    } kCases[] = {{"legal notice", trademark, strTrademark}, {"licence", license, strLicense}};
    for (const auto& legal : kCases)
    {
        SCOPED_TRACE(legal.szName);
        ClickView(legal.button);
        EXPECT_FALSE([trademark isEnabled]);
        EXPECT_FALSE([license isEnabled]);
        ASSERT_TRUE(RunMainLoopUntil([&] { return [QDSheetLayer AttachedSheetOfWindow:panel] == sheet; }));
        NSString* file = [NSString stringWithContentsOfFile:[NSString stringWithUTF8String:legal.strPath.c_str()]
                                                   encoding:NSUTF8StringEncoding error:NULL];
        ASSERT_NE(file, nil);
        EXPECT_EQ("\n" + Text(file), Text([[text GetTextView] string]));
        EXPECT_EQ("Close", Text([[text GetOKButton] title]));
        EXPECT_FALSE([trademark isEnabled]) << "disabled while the text shows";
        if (legal.button == trademark)
        {
            EXPECT_TRUE(ShowsSomething(ScreenshotOfWindows("version-panel-legal-text"), sheet));
        }
        ClickView([text GetOKButton]);
        EXPECT_EQ(nil, [QDSheetLayer AttachedSheetOfWindow:panel]);
        EXPECT_FALSE([sheet isVisible]);
        EXPECT_TRUE([trademark isEnabled]);
        EXPECT_TRUE([license isEnabled]);
    }

    // A click on the image closes the panel.
    ClickView([controller GetImageView]);
    EXPECT_FALSE([panel isVisible]);
}

} // namespace

// Answers QDCheckNameRequestNotification as the application delegate does: names other than "bad"
// are accepted. Keeps the user info of every QDInputNameCompletedNotification.
@interface QDNameChecker : NSObject
{
@public
    int m_nChecks;
    NSMutableArray* m_objEnds;
}
- (void)Check:(NSNotification*)notification;
- (void)Ended:(NSNotification*)notification;
@end

@implementation QDNameChecker
- (id)init
{
    self = [super init];
    m_objEnds = [[NSMutableArray alloc] init];
    return self;
}
- (void)dealloc
{
    [[NSNotificationCenter defaultCenter] removeObserver:self];
    [m_objEnds release];
    [super dealloc];
}
- (void)Ended:(NSNotification*)notification
{
    [m_objEnds addObject:[notification userInfo]];
}
- (void)Check:(NSNotification*)notification
{
    ++m_nChecks;
    NSString* name = [[notification userInfo] objectForKey:StringValue];
    const BOOL bValid = ![name isEqualToString:@"bad"];
    NSMutableDictionary* info = [NSMutableDictionary dictionaryWithObject:[NSNumber numberWithBool:bValid] forKey:Result];
    if (!bValid)
        [info setObject:@"A group of this name already exists." forKey:StringValue];
    [[NSNotificationCenter defaultCenter] postNotificationName:QDCheckNameCompletedNotification object:self
                                                      userInfo:info];
}
@end

namespace
{

TEST_F(Panels, TheInputNameSheetKeepsARefusedNameWithItsAlert)
{
    NSWindow* main = MakeTestWindow(NSMakeRect(100, 100, 600, 400));
    QDInputNamePanelController* controller = [QDInputNamePanelController SharedInputNamePanelController];
    NSWindow* sheet = [controller window];
    QDNameChecker* checker = [[[QDNameChecker alloc] init] autorelease];
    [[NSNotificationCenter defaultCenter] addObserver:checker selector:@selector(Check:)
                                                 name:QDCheckNameRequestNotification object:controller];
    [[NSNotificationCenter defaultCenter] addObserver:checker selector:@selector(Ended:)
                                                 name:QDInputNameCompletedNotification object:controller];
    NSMutableArray* ends = checker->m_objEnds;

    // A check answer while no name sheet shows changes nothing.
    [[NSNotificationCenter defaultCenter]
        postNotificationName:QDCheckNameCompletedNotification object:checker
                    userInfo:[NSDictionary dictionaryWithObject:[NSNumber numberWithBool:YES] forKey:Result]];
    EXPECT_EQ(0u, [ends count]);

    [controller ShowInputNamePanel:main message:@"Group name:" okName:@"OK" cancelName:@"Cancel"];
    ASSERT_EQ(sheet, [QDSheetLayer AttachedSheetOfWindow:main]);
    EXPECT_EQ("Group name:", Text([[controller GetMessageField] stringValue]));
    EXPECT_EQ("", Text([[controller GetNameField] stringValue]));
    EXPECT_TRUE(ShowsSomething(ScreenshotOfWindows("input-name"), sheet));

    // A refused name: the sheet stays, with the message as an alert sheet on it.
    [[controller GetNameField] setStringValue:@"bad"];
    ClickView([controller GetOKButton]);
    EXPECT_EQ(1, checker->m_nChecks);
    QDAlertWindow* alert = nil;
    ASSERT_TRUE(RunMainLoopUntil([&] {
        alert = (QDAlertWindow*)[QDSheetLayer AttachedSheetOfWindow:sheet];
        return alert != nil;
    }));
    ASSERT_TRUE([alert isKindOfClass:[QDAlertWindow class]]);
    EXPECT_EQ("A group of this name already exists.", Text([[alert GetMessageField] stringValue]));
    EXPECT_EQ("OK", Text([[alert GetOKButton] title]));
    EXPECT_EQ(nil, [alert GetCancelButton]);
    EXPECT_TRUE([sheet isVisible]);
    const std::string shot = ScreenshotOfWindows("input-name-refused");
    EXPECT_TRUE(ShowsSomething(shot, sheet));
    ClickView([alert GetOKButton]);
    EXPECT_EQ(nil, [QDSheetLayer AttachedSheetOfWindow:sheet]);
    EXPECT_EQ(sheet, [QDSheetLayer AttachedSheetOfWindow:main]);
    EXPECT_EQ(0u, [ends count]);

    // An accepted name ends the sheet with 1 and the name.
    [[controller GetNameField] setStringValue:@"Office"];
    ClickView([controller GetOKButton]);
    EXPECT_EQ(nil, [QDSheetLayer AttachedSheetOfWindow:main]);
    EXPECT_FALSE([sheet isVisible]);
    ASSERT_EQ(1u, [ends count]);
    EXPECT_EQ(1, [[[ends objectAtIndex:0] objectForKey:Result] intValue]);
    EXPECT_EQ("Office", Text([[ends objectAtIndex:0] objectForKey:StringValue]));

    // Cancel ends it with 0 and no name, whatever the field holds.
    [controller ShowInputNamePanel:main message:@"Group name:" okName:@"OK" cancelName:@"Cancel"];
    [[controller GetNameField] setStringValue:@"Lab"];
    ClickView([controller GetCancelButton]);
    EXPECT_FALSE([sheet isVisible]);
    ASSERT_EQ(2u, [ends count]);
    EXPECT_EQ(0, [[[ends objectAtIndex:1] objectForKey:Result] intValue]);
    EXPECT_EQ(nil, [[ends objectAtIndex:1] objectForKey:StringValue]);
    EXPECT_EQ(2, checker->m_nChecks) << "Cancel checks nothing";
    [main release];
}

} // namespace
