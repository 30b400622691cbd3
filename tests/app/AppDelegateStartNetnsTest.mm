// Window side: the application's start and quit as its delegate runs them over the real core,
// inside a private network namespace: the start-up panel shows while the core initialises, its bar
// climbs to 80 and is filled before the panel goes, at least the manager's two seconds after it was
// asked for; Quit is disabled meanwhile, and its key does nothing then; the main window comes with
// exactly one first search; Quit by its key equivalent then stops the core once and gives the
// single-instance lock up. The application object stands in for GNUstep's only where that would
// end the process.
#import <AppKit/AppKit.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DevSimulator.h"
#include "QDAppStaticInit.h"
#include "QDCfgManagerBase.h"
#include "QDCfgProcessCheck.h"
#import "QDConfigApplication.h"
#import "QDConfigHandle.h"
#import "QDConfigMacAppDelegate.h"
#import "QDConfigNIFList.h"
#import "QDMainWindowController.h"
#import "QDNibBuilders.h"
#import "QDNotificationNames.h"
#include "QDProcessUtility.h"
#import "QDStartUpPanel.h"
#import "support/DialogWindowSupport.h"
#import "support/SimulatedDevices.h"
#import "support/TraceCapture.h"
#import "support/WindowTestSupport.h"

using Clock = std::chrono::steady_clock;

// The program's application object, but for the reply to a quit: GNUstep's posts the
// will-terminate notification and ends the process; this one posts it and counts.
@interface QDQuitCountingApplication : QDConfigApplication
{
@public
    int m_nTerminateReplies;
}
@end

@implementation QDQuitCountingApplication
- (void)replyToApplicationShouldTerminate:(BOOL)shouldTerminate
{
    if (!shouldTerminate)
        return;
    ++m_nTerminateReplies;
    [[NSNotificationCenter defaultCenter] postNotificationName:NSApplicationWillTerminateNotification object:self];
}
@end

// When the start-up panel's requests and the first searches were posted.
struct SStartTimes
{
    std::vector<Clock::time_point> shown;
    std::vector<Clock::time_point> hidden;
    std::vector<Clock::time_point> reprobes;
};

// Records SStartTimes, on whichever thread the requests are posted.
@interface QDStartRecorder : NSObject
{
    NSLock* m_objLock;
    SStartTimes* m_pTimes;
}
- (void)Stop;
// The first searches asked for by others than the main window controller.
- (size_t)ReprobeCount;
// The times of the panel's show (YES) or hide requests.
- (std::vector<Clock::time_point>)Requests:(bool)bShown;
@end

@implementation QDStartRecorder

- (id)init
{
    self = [super init];
    m_objLock = [[NSLock alloc] init];
    m_pTimes = new SStartTimes;
    NSNotificationCenter* center = [NSNotificationCenter defaultCenter];
    [center addObserver:self selector:@selector(Record:) name:QDShowStartUpPanelRequestNotification object:nil];
    [center addObserver:self selector:@selector(Record:) name:QDHideStartUpPanelRequestNotification object:nil];
    [center addObserver:self selector:@selector(Record:) name:QDReprobeRequestNotification object:nil];
    return self;
}

- (void)dealloc
{
    [self Stop];
    [m_objLock release];
    delete m_pTimes;
    [super dealloc];
}

- (void)Stop
{
    [[NSNotificationCenter defaultCenter] removeObserver:self];
}

- (void)Record:(NSNotification*)notification
{
    const Clock::time_point now = Clock::now();
    NSString* name = [notification name];
    [m_objLock lock];
    if ([name isEqualToString:QDShowStartUpPanelRequestNotification])
        m_pTimes->shown.push_back(now);
    else if ([name isEqualToString:QDHideStartUpPanelRequestNotification])
        m_pTimes->hidden.push_back(now);
    // The main window controller queues its own copy of the request; only the others count.
    else if (![[notification object] isKindOfClass:[QDMainWindowController class]])
        m_pTimes->reprobes.push_back(now);
    [m_objLock unlock];
}

- (size_t)ReprobeCount
{
    [m_objLock lock];
    const size_t count = m_pTimes->reprobes.size();
    [m_objLock unlock];
    return count;
}

- (std::vector<Clock::time_point>)Requests:(bool)bShown
{
    [m_objLock lock];
    std::vector<Clock::time_point> times = bShown ? m_pTimes->shown : m_pTimes->hidden;
    [m_objLock unlock];
    return times;
}

@end

namespace
{

namespace fs = std::filesystem;

// Generous bounds on a loaded machine under the sanitizers; only a hang reaches them.
constexpr double kStartSeconds = 180;

// The item of the main menu whose action is the selector, searched through the submenus.
NSMenuItem* FindItem(NSMenu* menu, SEL action)
{
    for (NSInteger i = 0; i < [menu numberOfItems]; ++i)
    {
        NSMenuItem* item = [menu itemAtIndex:i];
        if ([item action] != NULL && sel_isEqual([item action], action))
            return item;
        if ([item submenu] != nil)
        {
            NSMenuItem* found = FindItem([item submenu], action);
            if (found != nil)
                return found;
        }
    }
    return nil;
}

// Presses the key with the command modifier in the window, as a person does, and has the
// application handle it.
void PressCommandKey(NSWindow* window, NSString* key)
{
    for (NSEventType type : {NSKeyDown, NSKeyUp})
    {
        [NSApp postEvent:[NSEvent keyEventWithType:type location:NSZeroPoint modifierFlags:NSCommandKeyMask timestamp:0
                                      windowNumber:[window windowNumber] context:nil characters:key
                       charactersIgnoringModifiers:key isARepeat:NO keyCode:0]
                 atStart:NO];
    }
    HandlePostedEvents();
}

class AppDelegateStartNetns : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!CDevSimulator::IsLoopbackOnly())
            GTEST_SKIP() << "not in a loopback-only namespace";
        m_Pool = [[NSAutoreleasePool alloc] init];
        // As the program's main does, with the application object that counts its quit replies.
        QDAppStaticInit();
        CXvfbSession::Shared();
        [[NSUserDefaults standardUserDefaults]
            registerDefaults:[NSDictionary dictionaryWithObjectsAndKeys:[NSNumber numberWithBool:YES], @"GSSuppressAppIcon",
                                                                        @"NSMacintoshInterfaceStyle",
                                                                        @"NSInterfaceStyleDefault", nil]];
        ASSERT_EQ(NSApp, nil) << "one start per process";
        [QDQuitCountingApplication sharedApplication];
        // This user's runs lock in the private run folder of the test's home.
        const std::string strRun = std::string(std::getenv("HOME")) + "/run";
        ::mkdir(strRun.c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", strRun.c_str(), 1);
        std::string strError;
        m_pDevices = CSimulatedDevices::StartDemo(strError);
        ASSERT_NE(m_pDevices, nullptr) << "the simulator did not start: " << strError;
        SeedDemoProfile();
        m_Recorder = [[QDStartRecorder alloc] init];
        m_Delegate = [[QDConfigMacAppDelegate alloc] init];
        [QDNibBuilders LoadNibNamed:@"MainMenu" owner:m_Delegate];
        [NSApp setDelegate:m_Delegate];
    }
    void TearDown() override
    {
        if (m_Pool == nil)
            return;
        [[[QDStartUpPanelController SharedStartUpPanelController] window] orderOut:nil];
        [NSApp setDelegate:nil];
        [m_Delegate release];
        [m_Recorder release];
        m_pDevices.reset();
        [m_Pool release];
    }

    std::unique_ptr<CSimulatedDevices> m_pDevices;
    QDStartRecorder* m_Recorder = nil;
    QDConfigMacAppDelegate* m_Delegate = nil;
    NSAutoreleasePool* m_Pool = nil;
};

TEST_F(AppDelegateStartNetns, TheStartShowsThePanelSearchesOnceAndQuitStopsTheCoreOnce)
{
    NSMenuItem* quit = FindItem([NSApp mainMenu], @selector(terminate:));
    ASSERT_NE(quit, nil);
    QDStartUpPanelController* panel = [QDStartUpPanelController SharedStartUpPanelController];
    NSWindow* panelWindow = [panel window];
    const std::string strLock = GetPidFilePath(CQDCfgProcessCheck::kInstanceLockName).GetBuffer();

    [m_Delegate applicationDidFinishLaunching:nil];
    EXPECT_TRUE(IsPidFileAlive(CQDCfgProcessCheck::kInstanceLockName)) << "the boot check holds the lock";

    // While the core initialises: the panel shows, Quit is disabled (its key does nothing), the
    // bar climbs.
    ASSERT_TRUE(RunMainLoopUntil([&] { return [panelWindow isVisible] != NO; }, NSDefaultRunLoopMode, kStartSeconds));
    QDQuitCountingApplication* application = (QDQuitCountingApplication*)NSApp;
    PressCommandKey(panelWindow, @"q");
    std::vector<double> bar;
    bool bQuitEnabled = false;
    std::string strShot;
    ASSERT_TRUE(RunMainLoopUntil(
        [&] {
            if (![panelWindow isVisible])
                return true;
            const double value = [[panel GetProgressIndicator] doubleValue];
            if (bar.empty() || bar.back() != value)
                bar.push_back(value);
            // The panel as the start shows it, with the product image, once the bar has climbed.
            if (value == 80 && strShot.empty())
                strShot = ScreenshotOfWindows("start-up-panel-at-start");
            bQuitEnabled = bQuitEnabled || [NSApp validateMenuItem:quit];
            return false;
        },
        NSDefaultRunLoopMode, kStartSeconds));
    EXPECT_FALSE(bQuitEnabled) << "Quit is disabled while the core initialises";
    ASSERT_FALSE(strShot.empty()) << "the bar reached 80";
    EXPECT_GT(MeasureRegion(strShot, ScreenRectOfView([panelWindow contentView])).deviation, 0.01);
    ASSERT_GE(bar.size(), 2U);
    EXPECT_EQ(100, bar.back()) << "the bar is filled before the panel goes";
    EXPECT_EQ(80, bar[bar.size() - 2]) << "it climbs to 80 and no further on its own";
    for (size_t i = 1; i < bar.size(); ++i)
        EXPECT_LT(bar[i - 1], bar[i]) << "the bar only climbs";

    ASSERT_TRUE(RunMainLoopUntil([&] { return [m_Recorder Requests:false].size() > 0; }, NSDefaultRunLoopMode, kStartSeconds));
    const std::vector<Clock::time_point> shown = [m_Recorder Requests:true];
    const std::vector<Clock::time_point> hidden = [m_Recorder Requests:false];
    ASSERT_EQ(1U, shown.size());
    ASSERT_EQ(1U, hidden.size());
    // The manager asks the panel away no sooner than its minimum after asking for it. The times are
    // those at which the recorder saw the requests: when the delegate's handlers see them first,
    // the show is seen once the panel is up and the hide once the filled bar has been held.
    const auto up = std::chrono::duration_cast<std::chrono::milliseconds>(hidden[0] - shown[0]);
    std::printf("start-up panel asked away %lld ms after it was asked for\n", static_cast<long long>(up.count()));
    EXPECT_GE(up.count(), CQDCfgManagerBase::kSplashMinimumMs - 1);

    // The main window, then the first search once: a demo device is listed, and Quit is enabled
    // when the search is over.
    ASSERT_TRUE(RunMainLoopUntil([&] { return [m_Delegate MainWindowController] != nil; }, NSDefaultRunLoopMode,
                                 kStartSeconds));
    QDMainWindowController* controller = [m_Delegate MainWindowController];
    NSWindow* window = [controller window];
    EXPECT_TRUE([window isVisible]);
    EXPECT_EQ(0, application->m_nTerminateReplies) << "no quit was kept for after the start";
    QDConfigNIFList* list = [[m_Delegate ConfigHandle] GetNIFList];
    ASSERT_TRUE(RunMainLoopUntil([&] { return [list Total] > 0 && [NSApp validateMenuItem:quit]; },
                                 NSDefaultRunLoopMode, kStartSeconds))
        << [list Total] << " devices listed";
    EXPECT_EQ(1U, [m_Recorder ReprobeCount]) << "the first search is asked for once";

    // Quit by its key equivalent, into the main window.
    [window makeKeyAndOrderFront:nil];
    ASSERT_TRUE(RunMainLoopUntil([&] { return [window isKeyWindow] != NO; }));
    ASSERT_EQ("q", std::string([[quit keyEquivalent] UTF8String]));
    const std::string strTrace = TracedOutput([&] {
        PressCommandKey(window, @"q");
        RunMainLoopUntil([&] { return application->m_nTerminateReplies > 0; });
    });
    EXPECT_EQ(1, application->m_nTerminateReplies) << "the quit is answered once";
    size_t nStopped = 0;
    for (size_t at = strTrace.find("Terminate: the core is stopped"); at != std::string::npos;
         at = strTrace.find("Terminate: the core is stopped", at + 1))
        ++nStopped;
    EXPECT_EQ(1U, nStopped) << strTrace;
    EXPECT_EQ(nil, [m_Delegate ConfigHandle]) << "the core owner is released when the application terminates";
    EXPECT_FALSE(fs::exists(strLock)) << "the lock is given up";
    EXPECT_EQ(1U, [m_Recorder ReprobeCount]);
}

} // namespace
