// Window side: the main window over the real core owner lists a block of 250 simulated devices
// (standard ports, broadcast and the demo profile's subnet, inside a private network namespace):
// every device arrives as a row of the table, each once.
#import <AppKit/AppKit.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "DevSimulator.h"
#import "QDConfigHandle.h"
#import "QDConfigNIFList.h"
#import "QDMainWindowController.h"
#import "QDNIFListViewController.h"
#import "QDNotificationNames.h"
#include "QDRegisterBuiltInModules.h"
#import "support/CoreOwnerSupport.h"
#import "support/SimulatedDevices.h"
#import "support/WindowTestSupport.h"

namespace
{

constexpr int kDevices = 250;


TEST(MainWindowBlockNetns, AllRowsOfA250DeviceBlockArriveEachOnce)
{
    if (!CDevSimulator::IsLoopbackOnly())
        GTEST_SKIP() << "not in a loopback-only namespace";
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    StartTestApplication();
    QDRegisterBuiltInModules();
    CSimulatedDevices devices("<DeviceSimulator block=\"127.77.0.0/24\" qdpcPort=\"3289\" snmpPort=\"161\" slpPort=\"427\">"
                              "<Device first=\"127.77.0.1\" count=\"" + std::to_string(kDevices) +
                              "\" mac=\"02:00:00:78:00:01\" name=\"block.quindara.invalid\"/></DeviceSimulator>");
    SeedDemoProfile();
    QDConfigHandle* handle = NewTestConfigHandle();
    ASSERT_NE(handle, nil);
    NSMenu* menu = [[NSMenu alloc] initWithTitle:@"Device"];
    QDMainWindowController* controller = [[QDMainWindowController alloc] initWithWindowNibName:@"MainWindow"];
    ASSERT_TRUE([controller SetupWithConfigHandle:handle contextMenu:menu options:[NSDictionary dictionary]]);
    [controller showWindow:nil];
    NSTableView* table = [[controller GetNIFListViewController] GetTableView];

    [[NSNotificationCenter defaultCenter] postNotificationName:QDReprobeRequestNotification object:nil];
    EXPECT_TRUE(RunMainLoopUntil([table] { return [table numberOfRows] >= kDevices; }, NSDefaultRunLoopMode, 240))
        << [table numberOfRows] << " rows";

    std::set<std::string> expected;
    for (size_t i = 0; i < devices.Simulator().Count(); ++i)
        expected.insert(RecordMAC(devices.Simulator().Device(i).MAC()));
    std::multiset<std::string> listed;
    QDConfigNIFList* list = [handle GetNIFList];
    [list LockContents];
    NSEnumerator* walk = [[list GetContents] objectEnumerator];
    for (NSDictionary* row = [walk nextObject]; row != nil; row = [walk nextObject])
        listed.insert(RecordMAC([[row objectForKey:@"MACAddress"] UTF8String]));
    [list UnlockContents];
    EXPECT_EQ(static_cast<size_t>(kDevices), expected.size());
    EXPECT_EQ(std::multiset<std::string>(expected.begin(), expected.end()), listed) << "every device, each once";
    EXPECT_EQ(kDevices, [table numberOfRows]);

    [handle Terminate];
    [[controller window] orderOut:nil];
    [controller release];
    [menu release];
    [handle release];
    [pool release];
}

} // namespace
