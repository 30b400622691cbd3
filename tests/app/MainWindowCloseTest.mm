// Window side: closing the main window ends the application through the main window controller:
// the core owner is terminated once, the application is asked to terminate, and the second pass
// that its delegate starts answers the pending request and changes nothing. A sheet on the window,
// or the menu state of Quit set off, keeps it open. The application's own termination is recorded
// here instead of ending the test program.
#import <AppKit/AppKit.h>

#include <gtest/gtest.h>

#include <objc/runtime.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#import "QDConfigHandle.h"
#import "QDMainWindowController.h"
#import "QDNIFListViewController.h"
#import "support/CoreOwnerSupport.h"
#import "support/WindowTestSupport.h"

namespace
{

// What the application was asked: terminate: calls, and the answers given to a pending request.
int g_nTerminateCalls = 0;
std::vector<bool> g_Replies;

// terminate: as Cocoa does it, without ending the process: the delegate is asked.
void RecordTerminate(id application, SEL selector, id sender)
{
    (void)selector;
    (void)sender;
    ++g_nTerminateCalls;
    id delegate = [application delegate];
    if ([delegate respondsToSelector:@selector(applicationShouldTerminate:)])
        [delegate applicationShouldTerminate:application];
}

void RecordReply(id application, SEL selector, BOOL shouldTerminate)
{
    (void)application;
    (void)selector;
    g_Replies.push_back(shouldTerminate != NO);
}

// The user's options file, as it stands.
std::string OptionsFile()
{
    std::ifstream file(std::string(std::getenv("HOME")) + "/.config/Quindara Config V4/OptionSettings.xml");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

// The application delegate's termination rule: the main window controller is asked, and a YES
// hands the quit to it with the delegate, to be answered later.
@interface QDTerminationDelegate : NSObject
{
@public
    QDMainWindowController* m_objController;
    // Between the two passes: the core's model and the options file.
    BOOL m_bModelGoneBeforeSecondPass;
    std::string* m_pOptionsBeforeSecondPass;
}
- (NSApplicationTerminateReply)applicationShouldTerminate:(NSApplication*)sender;
@end

@implementation QDTerminationDelegate

- (NSApplicationTerminateReply)applicationShouldTerminate:(NSApplication*)sender
{
    if (![m_objController ShouldClose])
        return NSTerminateCancel;
    m_bModelGoneBeforeSecondPass = [[m_objController GetConfigHandle] GetNIFList] == nil;
    *m_pOptionsBeforeSecondPass = OptionsFile();
    [m_objController QuitRequestWithApplicationDelegate:self];
    return NSTerminateLater;
}

@end

namespace
{

class MainWindowClose : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Pool = [[NSAutoreleasePool alloc] init];
        StartTestApplication();
        for (const auto& replaced : {std::make_pair(@selector(terminate:), reinterpret_cast<IMP>(reinterpret_cast<void (*)()>(RecordTerminate))),
                                     std::make_pair(@selector(replyToApplicationShouldTerminate:), reinterpret_cast<IMP>(reinterpret_cast<void (*)()>(RecordReply)))})
        {
            Method method = class_getInstanceMethod([NSApplication class], replaced.first);
            ASSERT_NE(method, nullptr);
            class_replaceMethod([NSApplication class], replaced.first, replaced.second, method_getTypeEncoding(method));
        }
        m_Handle = NewTestConfigHandle();
        ASSERT_NE(m_Handle, nil);
        m_Menu = [[NSMenu alloc] initWithTitle:@"Device"];
        m_Controller = [[QDMainWindowController alloc] initWithWindowNibName:@"MainWindow"];
        ASSERT_TRUE([m_Controller SetupWithConfigHandle:m_Handle contextMenu:m_Menu options:[NSDictionary dictionary]]);
        [m_Controller showWindow:nil];
        NSWindow* window = [m_Controller window];
        ASSERT_TRUE(RunMainLoopUntil([window] { return [window isVisible] != NO; }));
        m_Delegate = [[QDTerminationDelegate alloc] init];
        m_Delegate->m_objController = m_Controller;
        m_Delegate->m_pOptionsBeforeSecondPass = &m_strOptionsBetween;
        [NSApp setDelegate:m_Delegate];
    }
    void TearDown() override
    {
        [NSApp setDelegate:nil];
        [m_Handle Terminate];
        [[m_Controller window] orderOut:nil];
        [m_Controller release];
        [m_Delegate release];
        [m_Menu release];
        [m_Handle release];
        [m_Pool release];
    }

    NSAutoreleasePool* m_Pool = nil;
    QDConfigHandle* m_Handle = nil;
    NSMenu* m_Menu = nil;
    QDMainWindowController* m_Controller = nil;
    QDTerminationDelegate* m_Delegate = nil;
    std::string m_strOptionsBetween;
};

TEST_F(MainWindowClose, ClosingTheWindowTerminatesTheCoreOnceAndTheSecondPassChangesNothing)
{
    NSWindow* window = [m_Controller window];
    NSMenuItem* close = [[[NSMenuItem alloc] initWithTitle:@"Close" action:@selector(performClose:) keyEquivalent:@""] autorelease];

    // Quit switched off by the core: closing does nothing.
    [m_Handle SetMenuEnabled:NO menuID:9999];
    ASSERT_TRUE([window isKindOfClass:NSClassFromString(@"QDMainWindow")]);
    EXPECT_EQ(m_Controller, [window windowController]);
    EXPECT_FALSE([m_Controller ShouldClose]);
    EXPECT_FALSE([window validateMenuItem:close]);
    [window performClose:nil];
    EXPECT_EQ(0, g_nTerminateCalls);
    EXPECT_NE(nil, [m_Handle GetNIFList]);

    // Nor while a sheet shows.
    [m_Handle SetMenuEnabled:YES menuID:9999];
    [m_Controller ShowReceiveProgress:[NSNumber numberWithBool:YES]];
    EXPECT_FALSE([window validateMenuItem:close]);
    [window performClose:nil];
    EXPECT_EQ(0, g_nTerminateCalls);
    [m_Controller ShowReceiveProgress:[NSNumber numberWithBool:NO]];
    EXPECT_TRUE([window validateMenuItem:close]);

    // The close button: no question, the core ends, the application is asked to terminate, and the
    // delegate's pass answers the pending request.
    [window performClose:nil];
    EXPECT_EQ(1, g_nTerminateCalls);
    EXPECT_EQ(std::vector<bool>{true}, g_Replies);
    EXPECT_TRUE(m_Delegate->m_bModelGoneBeforeSecondPass) << "the first pass terminated the core";
    EXPECT_EQ(m_strOptionsBetween, OptionsFile()) << "the second pass stored nothing";
    EXPECT_EQ(nil, [m_Handle GetNIFList]);
    EXPECT_TRUE([m_Handle Terminate]) << "and may be asked again";
}

} // namespace
