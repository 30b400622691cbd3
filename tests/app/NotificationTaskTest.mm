// Window side: notification tasks and the notification names.
#import <Foundation/Foundation.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "QDException.h"
#import "QDNotificationNames.h"
#import "QDNotificationTask.h"

// What the observers of a test saw, in order.
class CTaskLog
{
public:
    struct SEntry
    {
        std::string strWhat;
        id objSender;
        NSDictionary* objInfo;
        NSThread* objThread;
    };

    void Add(const std::string& what, id sender = nil, NSDictionary* info = nil)
    {
        std::lock_guard<std::mutex> hold(m_Mutex);
        m_Entries.push_back(SEntry{what, sender, info, [NSThread currentThread]});
        m_Changed.notify_all();
    }
    // Waits until an entry of the text is there; false after the time-out.
    bool WaitFor(const std::string& what)
    {
        std::unique_lock<std::mutex> hold(m_Mutex);
        return m_Changed.wait_for(hold, std::chrono::seconds(30), [&] {
            for (const SEntry& entry : m_Entries)
                if (entry.strWhat == what)
                    return true;
            return false;
        });
    }
    std::vector<SEntry> Entries()
    {
        std::lock_guard<std::mutex> hold(m_Mutex);
        return m_Entries;
    }
    std::vector<std::string> Texts()
    {
        std::vector<std::string> texts;
        for (const SEntry& entry : Entries())
            texts.push_back(entry.strWhat);
        return texts;
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::vector<SEntry> m_Entries;
};

// Records each notification as "<tag>:<name>" with its sender and user info. A user-info value
// under "Throw" makes it raise that kind of exception afterwards.
@interface QDTaskTestObserver : NSObject
{
@public
    CTaskLog* m_pLog;
    NSString* m_objTag;
}
- (void)Observe:(NSNotification*)notification;
@end

@implementation QDTaskTestObserver
- (void)Observe:(NSNotification*)notification
{
    m_pLog->Add(std::string([m_objTag UTF8String]) + ":" + [[notification name] UTF8String], [notification object],
                [notification userInfo]);
    NSString* kind = [[notification userInfo] objectForKey:@"Throw"];
    if ([kind isEqualToString:@"family"])
        QD_THROW(EQDInvalidParamException, "test", "NotificationTaskTest");
    if ([kind isEqualToString:@"std"])
        throw std::runtime_error("observer failed");
    if ([kind isEqualToString:@"objc"])
        [NSException raise:NSInternalInconsistencyException format:@"observer failed"];
}
@end

// A task that notes when it is destroyed: its thread holds it until the thread ends.
@interface QDTrackedNotificationTask : QDNotificationTask
{
@public
    CTaskLog* m_pLog;
}
@end

@implementation QDTrackedNotificationTask
- (void)dealloc
{
    m_pLog->Add("dealloc");
    [super dealloc];
}
@end

namespace
{

NSString* const kFirst = @"QDTaskTestFirstNotification";
NSString* const kSecond = @"QDTaskTestSecondNotification";

class NotificationTaskTest : public ::testing::Test
{
protected:
    void SetUp() override { m_objPool = [[NSAutoreleasePool alloc] init]; }
    void TearDown() override
    {
        for (QDTaskTestObserver* observer : m_Observers)
        {
            [[NSNotificationCenter defaultCenter] removeObserver:observer];
            [observer release];
        }
        [m_objPool release];
    }
    void Observe(NSString* tag, NSString* name)
    {
        QDTaskTestObserver* observer = [[QDTaskTestObserver alloc] init];
        observer->m_pLog = &m_Log;
        observer->m_objTag = tag;
        [[NSNotificationCenter defaultCenter] addObserver:observer selector:@selector(Observe:) name:name object:nil];
        m_Observers.push_back(observer);
    }
    QDTrackedNotificationTask* MakeTask()
    {
        QDTrackedNotificationTask* task = [[QDTrackedNotificationTask alloc] init];
        task->m_pLog = &m_Log;
        return task;
    }

    CTaskLog m_Log;
    std::vector<QDTaskTestObserver*> m_Observers;
    NSAutoreleasePool* m_objPool = nil;
};

TEST_F(NotificationTaskTest, PostsInQueueOrderOnItsOwnThreadWithSenderAndUserInfo)
{
    Observe(@"a", kFirst);
    Observe(@"b", kFirst);
    Observe(@"a", kSecond);
    NSObject* sender = [[[NSObject alloc] init] autorelease];
    NSDictionary* info = [NSDictionary dictionaryWithObject:@"value" forKey:@"key"];
    QDTrackedNotificationTask* task = MakeTask();
    ASSERT_NE(task, nil);
    [task PostRequestName:kFirst object:sender userInfo:info];
    [task PostRequestName:kSecond object:nil userInfo:nil];
    [task PostRequestName:kFirst object:nil userInfo:nil];
    [task Stop];
    [task release];
    ASSERT_TRUE(m_Log.WaitFor("dealloc"));

    const std::vector<CTaskLog::SEntry> entries = m_Log.Entries();
    ASSERT_EQ(entries.size(), 6u);
    // Every observer of an item before any of the next; the order of two observers of one name is
    // the centre's.
    const std::string first = std::string([kFirst UTF8String]);
    const std::string second = std::string([kSecond UTF8String]);
    const std::vector<std::vector<std::string>> items = {{"a:" + first, "b:" + first}, {"a:" + second},
                                                        {"a:" + first, "b:" + first}};
    size_t at = 0;
    for (const std::vector<std::string>& item : items)
    {
        std::vector<std::string> got;
        for (size_t i = 0; i < item.size(); ++i)
            got.push_back(entries[at + i].strWhat);
        EXPECT_TRUE(std::is_permutation(got.begin(), got.end(), item.begin())) << "item at " << at;
        at += item.size();
    }
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(entries[i].objSender, sender);
        EXPECT_EQ(entries[i].objInfo, info);
    }
    for (size_t i = 2; i < 5; ++i)
    {
        EXPECT_EQ(entries[i].objSender, nil) << i;
        EXPECT_EQ(entries[i].objInfo, nil) << i;
    }
    for (const CTaskLog::SEntry& entry : entries)
    {
        EXPECT_EQ(entry.objThread, entries[0].objThread);
        EXPECT_NE(entry.objThread, [NSThread mainThread]);
    }
}

TEST_F(NotificationTaskTest, AReleasedTaskPostsWhatCameBeforeItsStopItemAndNothingAfter)
{
    Observe(@"a", kFirst);
    Observe(@"a", kSecond);
    QDTrackedNotificationTask* task = MakeTask();
    ASSERT_NE(task, nil);
    std::vector<std::string> expected;
    for (int i = 0; i < 100; ++i)
    {
        NSString* name = i % 2 == 0 ? kFirst : kSecond;
        [task PostRequestName:name object:[NSNumber numberWithInt:i] userInfo:nil];
        expected.push_back(std::string("a:") + [name UTF8String]);
    }
    [task Stop];
    [task PostRequestName:kFirst object:nil userInfo:nil];
    [task release];
    ASSERT_TRUE(m_Log.WaitFor("dealloc"));

    expected.push_back("dealloc");
    EXPECT_EQ(m_Log.Texts(), expected);
    const std::vector<CTaskLog::SEntry> entries = m_Log.Entries();
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ([entries[i].objSender intValue], i);
}

TEST_F(NotificationTaskTest, AnExceptionOfAnObserverEndsThereAndTheTaskGoesOn)
{
    Observe(@"a", kFirst);
    QDTrackedNotificationTask* task = MakeTask();
    ASSERT_NE(task, nil);
    for (NSString* kind : {@"family", @"std", @"objc"})
        [task PostRequestName:kFirst object:nil userInfo:[NSDictionary dictionaryWithObject:kind forKey:@"Throw"]];
    [task PostRequestName:kFirst object:nil userInfo:nil];
    [task Stop];
    [task release];
    ASSERT_TRUE(m_Log.WaitFor("dealloc"));
    const std::string first = std::string("a:") + [kFirst UTF8String];
    EXPECT_EQ(m_Log.Texts(), (std::vector<std::string>{first, first, first, first, "dealloc"}));
}

struct SNamedString
{
    NSString* objConstant;
    const char* szText;
};

TEST(NotificationNamesTest, EveryNameAndKeyIsItsOwnText)
{
    const SNamedString names[] = {
        {QDPostCallbackRequestNotification, "QDPostCallbackRequestNotification"},
        {QDDispatchCallbackRequestNotification, "QDDispatchCallbackRequestNotification"},
        {QDSwitchPaneRequestNotification, "QDSwitchPaneRequestNotification"},
        {QDSwitchPaneCompletedNotification, "QDSwitchPaneCompletedNotification"},
        {QDReprobeRequestNotification, "QDReprobeRequestNotification"},
        {QDReceiveProgressRequestNotification, "QDReceiveProgressRequestNotification"},
        {QDReceiveProgressCompletedNotification, "QDReceiveProgressCompletedNotification"},
        {QDDeviceSettingRequestNotification, "QDDeviceSettingRequestNotification"},
        {QDLaunchBrowserRequestNotification, "QDLaunchBrowserRequestNotification"},
        {QDShowStatusRequestNotification, "QDShowStatusRequestNotification"},
        {QDOptionSettingRequestNotification, "QDOptionSettingRequestNotification"},
        {QDPaneSheetWillCloseNotification, "QDPaneSheetWillCloseNotification"},
        {QDShowHelpRequestNotification, "QDShowHelpRequestNotification"},
        {QDShowHomepageRequestNotification, "QDShowHomepageRequestNotification"},
        {QDShowVersionRequestNotification, "QDShowVersionRequestNotification"},
        {QDNIFListRefreshActionRequestNotification, "QDNIFListRefreshActionRequestNotification"},
        {QDNIFListColumnUpdatedNotification, "QDNIFListColumnUpdatedNotification"},
        {QDNIFListSelectionChangedNotification, "QDNIFListSelectionChangedNotification"},
        {QDNIFListUpdatedNotification, "QDNIFListUpdatedNotification"},
        {QDNIFListControlUpdatedNotification, "QDNIFListControlUpdatedNotification"},
        {QDNIFListProbeStatusUpdatedNotification, "QDNIFListProbeStatusUpdatedNotification"},
        {QDNIFListFilterUpdatedNotification, "QDNIFListFilterUpdatedNotification"},
        {QDNIFListFilterSelectionChangedNotification, "QDNIFListFilterSelectionChangedNotification"},
        {QDMyDeviceMenuUpdatedNotification, "QDMyDeviceMenuUpdatedNotification"},
        {QDMyAddNewGroupRequestNotification, "QDMyAddNewGroupRequestNotification"},
        {QDMyAddGroupRequestNotification, "QDMyAddGroupRequestNotification"},
        {QDMyDeleteAllGroupsRequestNotification, "QDMyDeleteAllGroupsRequestNotification"},
        {QDMyDeleteGroupRequestNotification, "QDMyDeleteGroupRequestNotification"},
        {QDShowStartUpPanelRequestNotification, "QDShowStartUpPanelRequestNotification"},
        {QDHideStartUpPanelRequestNotification, "QDHideStartUpPanelRequestNotification"},
        {QDMainWindowSetupCompletedNotification, "QDMainWindowSetupCompletedNotification"},
        {QDMainWindowCloseRequestNotification, "QDMainWindowCloseRequestNotification"},
        {QDOKButtonActionNotification, "QDOKButtonActionNotification"},
        {QDCancelButtonActionNotification, "QDCancelButtonActionNotification"},
        {QDHelpButtonActionNotification, "QDHelpButtonActionNotification"},
        {QDOperationHelpUpdatedNotification, "QDOperationHelpUpdatedNotification"},
        {QDInputNameRequestNotification, "QDInputNameRequestNotification"},
        {QDInputNameCompletedNotification, "QDInputNameCompletedNotification"},
        {QDCheckNameRequestNotification, "QDCheckNameRequestNotification"},
        {QDCheckNameCompletedNotification, "QDCheckNameCompletedNotification"},
        {QDDUIChangeNotification, "QDDUIChangeNotification"},
        {QDDUIShowDialogRequestNotification, "QDDUIShowDialogRequestNotification"},
        {QDDUICloseDialogRequestNotification, "QDDUICloseDialogRequestNotification"},
    };
    const SNamedString keys[] = {
        {PropertyName, "PropertyName"},
        {Caption, "Caption"},
        {Width, "Width"},
        {SortTag, "SortTag"},
        {FixedFlag, "FixedFlag"},
        {NIFListSelectionIndex, "NIFListSelectionIndex"},
        {NIFStateIcon, "NIFStateIcon"},
        {NIFInfoObject, "NIFInfoObject"},
        {NIFListItemID, "NIFListItemID"},
        {FilterName, "FilterName"},
        {FilterID, "FilterID"},
        {MyDeviceMenuInfo, "MyDeviceMenuInfo"},
        {MyDeviceGroupName, "MyDeviceGroupName"},
        {MyDeviceMenuID, "MyDeviceMenuID"},
        {MyDeviceRegisterdFlag, "MyDeviceRegisterdFlag"},
        {DUIName, "DUIName"},
        {DUICaption, "DUICaption"},
        {DUIGroupFlag, "DUIGroupFlag"},
        {DUIPlatformControl, "DUIPlatformControl"},
        {DUIPaneGroup, "DUIPaneGroup"},
        {Result, "Result"},
        {TaskObject, "TaskObject"},
        {StringValue, "StringValue"},
        {StringID, "StringID"},
        {DUIDialog, "DUIDialog"},
        {DUITitle, "DUITitle"},
        {DUIMessage, "DUIMessage"},
        {DUIWindowController, "DUIWindowController"},
        {DUIDirectoryPath, "DUIDirectoryPath"},
        {DUIFileTypeList, "DUIFileTypeList"},
        {DUIControlKey, "DUIControlKey"},
    };
    for (const SNamedString& row : names)
        EXPECT_STREQ([row.objConstant UTF8String], row.szText);
    for (const SNamedString& row : keys)
        EXPECT_STREQ([row.objConstant UTF8String], row.szText);
}

} // namespace
