// Window side: the core owner searches the five demo devices of the loopback simulator (standard
// ports, broadcast, inside a private network namespace): the rows arrive through the callback road,
// each callback on a thread of its own; a second search lists them again once; Terminate with
// callbacks in flight returns, works once, and nothing reaches the windows afterwards.
#import <AppKit/AppKit.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "DevSimulator.h"
#import "QDConfigHandle.h"
#include "QDConfigManagerMac.h"
#import "QDConfigNIFList.h"
#import "QDNotificationNames.h"
#include "QDRegisterBuiltInModules.h"
#import "support/CoreOwnerSupport.h"
#import "support/SimulatedDevices.h"
#import "support/WindowTestSupport.h"

namespace
{

// The demo devices' MAC texts as the records keep them (twelve hexadecimal digits).
const std::vector<std::string> kMACs = {"020000770001", "020000770002", "020000770003", "020000770004",
                                        "020000770005"};

// The rows' MAC texts, sorted.
std::vector<std::string> RowMACs(QDConfigNIFList* list)
{
    std::vector<std::string> macs;
    [list LockContents];
    NSEnumerator* walk = [[list GetContents] objectEnumerator];
    NSDictionary* row = nil;
    while ((row = [walk nextObject]) != nil)
        macs.push_back([[row objectForKey:@"MACAddress"] UTF8String]);
    [list UnlockContents];
    std::sort(macs.begin(), macs.end());
    return macs;
}

// Runs the search as the window side's notification task does: on a thread of its own.
void Reprobe(QDConfigHandle* handle)
{
    std::thread user([handle] {
        NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
        [handle GetConfigManager]->Reprobe();
        [pool release];
    });
    user.join();
}

// The MAC texts joined by spaces, for failure messages.
std::string Joined(const std::vector<std::string>& macs)
{
    std::string text;
    for (const std::string& mac : macs)
        text += mac + " ";
    return text;
}

// Waits until the list holds the five devices; false after the watchdog.
bool WaitForFive(QDConfigNIFList* list)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (RowMACs(list) != kMACs)
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

class ConfigHandleNetns : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!CDevSimulator::IsLoopbackOnly())
            GTEST_SKIP() << "not in a loopback-only namespace";
        m_Pool = [[NSAutoreleasePool alloc] init];
        StartTestApplication();
        QDRegisterBuiltInModules();
        std::string strError;
        m_pDevices = CSimulatedDevices::StartDemo(strError);
        ASSERT_NE(m_pDevices, nullptr) << "the simulator did not start: " << strError;
        m_Recorder = [[QDNotificationCounter alloc]
            initWithNames:[NSArray arrayWithObjects:QDDispatchCallbackRequestNotification, QDNIFListUpdatedNotification, nil]];
        SeedDemoProfile();
        m_Handle = NewTestConfigHandle();
        ASSERT_NE(m_Handle, nil);
    }
    void TearDown() override
    {
        [m_Handle Terminate];
        [m_Handle release];
        [m_Recorder release];
        m_pDevices.reset();
        [m_Pool release];
    }

    std::unique_ptr<CSimulatedDevices> m_pDevices;
    QDNotificationCounter* m_Recorder = nil;
    QDConfigHandle* m_Handle = nil;
    NSAutoreleasePool* m_Pool = nil;
};

TEST_F(ConfigHandleNetns, TwoSearchesListTheFiveDevicesOnce)
{
    QDConfigNIFList* list = [m_Handle GetNIFList];
    Reprobe(m_Handle);
    ASSERT_TRUE(WaitForFive(list)) << Joined(RowMACs(list));
    [list LockContents];
    NSEnumerator* walk = [[list GetContents] objectEnumerator];
    NSDictionary* row = nil;
    while ((row = [walk nextObject]) != nil)
    {
        EXPECT_NE([row objectForKey:NIFStateIcon], nil);
        NSString* name = [row objectForKey:@"General_DeviceName"];
        EXPECT_TRUE([name hasSuffix:@".quindara.invalid"]) << (name != nil ? [name UTF8String] : "<none>");
        EXPECT_NE([row objectForKey:NIFInfoObject], nil);
    }
    [list UnlockContents];
    const int nDispatched = [m_Recorder CountOf:QDDispatchCallbackRequestNotification];
    EXPECT_GE(nDispatched, 5);
    EXPECT_EQ(nDispatched, [m_Recorder ThreadCountOf:QDDispatchCallbackRequestNotification])
        << "each callback runs on a thread of its own";

    Reprobe(m_Handle);
    ASSERT_TRUE(WaitForFive(list)) << "no duplicates and none missing: " << Joined(RowMACs(list));
}

TEST_F(ConfigHandleNetns, TerminateWithCallbacksInFlight)
{
    Reprobe(m_Handle);
    ASSERT_TRUE([m_Recorder WaitFor:QDNIFListUpdatedNotification count:1 seconds:60]);
    EXPECT_TRUE([m_Handle Terminate]);
    EXPECT_EQ(nil, [m_Handle GetNIFList]);
    const int nAfter = [m_Recorder CountOf:QDNIFListUpdatedNotification];
    EXPECT_TRUE([m_Handle Terminate]) << "a second call does nothing";
    // The replies still arriving reach no window.
    HandlePostedEvents();
    EXPECT_EQ(nAfter, [m_Recorder CountOf:QDNIFListUpdatedNotification]);
}

} // namespace
