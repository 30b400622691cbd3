// Window side: the core owner over the built resources, its main frame and the device table model
// as the core drives them, and an exception of the core shown as an alert.
#import <AppKit/AppKit.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "QDCfgMainFrameMac.h"
#import "QDConfigHandle.h"
#include "QDConfigManagerMac.h"
#import "QDConfigNIFList.h"
#include "QDException.h"
#include "QDNIFListColumnList.h"
#import "QDNotificationNames.h"
#import "support/CoreOwnerSupport.h"
#import "support/DialogWindowSupport.h"
#import "support/WindowTestSupport.h"

namespace
{

class ConfigCore : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
        StartTestApplication();
        s_Handle = NewTestConfigHandle();
        [pool release];
    }
    static void TearDownTestSuite()
    {
        [s_Handle Terminate];
        [s_Handle release];
        s_Handle = nil;
    }
    void SetUp() override
    {
        m_Pool = [[NSAutoreleasePool alloc] init];
        ASSERT_NE(s_Handle, nil) << "the core owner did not start";
        m_List = [s_Handle GetNIFList];
        ASSERT_NE(m_List, nil);
        m_pFrame = static_cast<IQDCfgWindowIF*>(Manager()->GetMainWindow());
        ASSERT_NE(m_pFrame, nullptr);
        [m_List ClearNIFList];
        [m_List DeleteAllFilter];
        m_Recorder = [[QDNotificationCounter alloc]
            initWithNames:[NSArray arrayWithObjects:QDNIFListUpdatedNotification, QDNIFListProbeStatusUpdatedNotification,
                                                    QDNIFListFilterUpdatedNotification, QDMyDeviceMenuUpdatedNotification,
                                                    QDNIFListControlUpdatedNotification, QDReceiveProgressRequestNotification,
                                                    QDReceiveProgressCompletedNotification, nil]];
    }
    void TearDown() override
    {
        [m_Recorder release];
        [m_List ClearNIFList];
        [m_Pool release];
    }
    static CQDConfigManagerMac* Manager() { return [s_Handle GetConfigManager]; }
    CQDCfgMainFrame* Frame() { return dynamic_cast<CQDCfgMainFrame*>(m_pFrame); }
    NSDictionary* Row(int index) { return [[m_List GetContents] objectAtIndex:index]; }
    std::string RowText(int index, NSString* key) { return Text([Row(index) objectForKey:key]); }
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (int i = 0; i < [m_List Total]; ++i)
            names.push_back(RowText(i, @"General_DeviceName"));
        return names;
    }

    static QDConfigHandle* s_Handle;
    QDConfigNIFList* m_List = nil;
    IQDCfgWindowIF* m_pFrame = nullptr;
    QDNotificationCounter* m_Recorder = nil;
    NSAutoreleasePool* m_Pool = nil;
};
QDConfigHandle* ConfigCore::s_Handle = nil;

TEST_F(ConfigCore, RowsAreKeptByMACAddress)
{
    CFakeNIFInfo a("02:00:00:00:00:0a", "alpha");
    CFakeNIFInfo b("02:00:00:00:00:0b", "bravo", 3);
    CFakeNIFInfo c("02:00:00:00:00:0c", "charlie");
    CFakeNIFInfo blank("", "no MAC");
    m_pFrame->InsertNIFInfo(-1, &a, false);
    m_pFrame->InsertNIFInfo(7, &b, false);
    m_pFrame->InsertNIFInfo(0, &c, false);
    m_pFrame->InsertNIFInfo(-1, &blank, false);
    EXPECT_EQ((std::vector<std::string>{"charlie", "alpha", "bravo"}), Names()) << "-1 and past the end append";
    EXPECT_EQ(4, [m_Recorder CountOf:QDNIFListUpdatedNotification]);

    // The same MAC updates its row, which keeps its item id.
    a.Set("General_DeviceName", "alpha two");
    m_pFrame->InsertNIFInfo(-1, &a, false);
    ASSERT_EQ(3, [m_List Total]);
    EXPECT_EQ("alpha two", RowText(1, @"General_DeviceName"));
    EXPECT_EQ(1, [[Row(1) objectForKey:NIFListItemID] intValue]);
    EXPECT_EQ("02:00:00:00:00:0b", RowText(2, @"MACAddress"));
    EXPECT_NE([Row(2) objectForKey:NIFStateIcon], nil);
    EXPECT_NE([Row(2) objectForKey:NIFStateIcon], [Row(0) objectForKey:NIFStateIcon]) << "state 3 against 0";

    // The icon follows the record's state, whatever state is given.
    b.SetState(0);
    m_pFrame->SetNIFIcon(&b, 5);
    EXPECT_EQ([Row(2) objectForKey:NIFStateIcon], [Row(0) objectForKey:NIFStateIcon]);

    m_pFrame->RemoveNIFInfo(&c);
    EXPECT_EQ((std::vector<std::string>{"alpha two", "bravo"}), Names());
    m_pFrame->RemoveNIFInfo(&blank);
    EXPECT_EQ(2, [m_List Total]);
}

TEST_F(ConfigCore, TheSelectionFollowsItsDevice)
{
    // The model shows the manager's columns, so that the sort compares what it shows.
    m_pFrame->ResetColumnList(*Manager()->GetNIFListColumns(), -1, true);
    CFakeNIFInfo a("02:00:00:00:00:0a", "alpha");
    CFakeNIFInfo b("02:00:00:00:00:0b", "bravo");
    CFakeNIFInfo c("02:00:00:00:00:0c", "charlie");
    CFakeNIFInfo d("02:00:00:00:00:0d", "delta");
    for (CFakeNIFInfo* pRecord : {&a, &b, &c})
        m_pFrame->InsertNIFInfo(-1, pRecord, false);
    EXPECT_EQ(nullptr, m_pFrame->GetSelectedNIFInfo());
    [m_List SetSelectionAtIndex:1];
    EXPECT_EQ(&b, m_pFrame->GetSelectedNIFInfo());

    m_pFrame->InsertNIFInfo(0, &d, false);
    EXPECT_EQ(2, [m_List GetSelectionIndex]);
    EXPECT_EQ(&b, m_pFrame->GetSelectedNIFInfo()) << "an insertion above moves the selection with its row";
    m_pFrame->RemoveNIFInfo(&d);
    EXPECT_EQ(&b, m_pFrame->GetSelectedNIFInfo()) << "so does a removal above";
    m_pFrame->RemoveNIFInfo(&c);
    EXPECT_EQ(&b, m_pFrame->GetSelectedNIFInfo()) << "and one below leaves it";
    m_pFrame->InsertNIFInfo(-1, &c, false);
    m_pFrame->InsertNIFInfo(-1, &d, false);

    [m_Recorder Clear];
    [m_List SortNIFListWithIdentifier:@"General_DeviceName" isAscend:false];
    EXPECT_EQ((std::vector<std::string>{"delta", "charlie", "bravo", "alpha"}), Names());
    EXPECT_EQ(2, [m_List GetSelectionIndex]);
    EXPECT_EQ(&b, m_pFrame->GetSelectedNIFInfo()) << "the sort keeps the selected device";
    EXPECT_EQ(nil, [Row(2) objectForKey:@"IsSelection"]);
    EXPECT_EQ(1, [m_Recorder CountOf:QDNIFListUpdatedNotification]);
    [m_List SortNIFListWithIdentifier:@"General_DeviceName" isAscend:true];
    EXPECT_EQ((std::vector<std::string>{"alpha", "bravo", "charlie", "delta"}), Names());
    EXPECT_EQ(&b, m_pFrame->GetSelectedNIFInfo());
    // A data name that no shown column has leaves the rows as they are.
    [m_List SortNIFListWithIdentifier:@"NoSuchColumn" isAscend:false];
    EXPECT_EQ((std::vector<std::string>{"alpha", "bravo", "charlie", "delta"}), Names());

    m_pFrame->RemoveNIFInfo(&b);
    EXPECT_FALSE([m_List HasSelection]) << "removing the selected row clears the selection";
    EXPECT_EQ(nullptr, m_pFrame->GetSelectedNIFInfo());
    for (int index : {-1, 3})
    {
        [m_List SetSelectionAtIndex:0];
        [m_List SetSelectionAtIndex:index];
        EXPECT_EQ(kQDNIFListNoSelection, [m_List GetSelectionIndex]) << index;
    }
}

TEST_F(ConfigCore, FiltersPostOncePerChange)
{
    struct SStep
    {
        const char* szName;
        std::function<void()> fnStep;
        int nPosts;
        std::vector<int> ids;
        int nSelected;
    };
    const int kNone = kQDNIFListNoSelection;
    const std::vector<SStep> steps = {
        {"add", [&] { m_pFrame->AddFilter("All", 1); }, 1, {1}, kNone},
        {"add", [&] { m_pFrame->AddFilter("Group", 3); }, 1, {1, 3}, kNone},
        {"insert before 3", [&] { m_pFrame->InsertFilter("Found", 2, 3); }, 1, {1, 2, 3}, kNone},
        {"insert before none", [&] { m_pFrame->InsertFilter("Lost", 9, 42); }, 0, {1, 2, 3}, kNone},
        {"select", [&] { m_pFrame->SelectFilter(3); }, 1, {1, 2, 3}, 3},
        {"delete unknown", [&] { m_pFrame->DeleteFilter(42); }, 0, {1, 2, 3}, 3},
        {"delete other", [&] { m_pFrame->DeleteFilter(2); }, 1, {1, 3}, 3},
        {"delete selected", [&] { m_pFrame->DeleteFilter(3); }, 1, {1}, kNone},
        {"select unknown", [&] { m_pFrame->SelectFilter(77); }, 1, {1}, 77},
        {"delete all", [&] { m_pFrame->DeleteAllFilter(); }, 1, {}, kNone},
    };
    for (const SStep& step : steps)
    {
        [m_Recorder Clear];
        step.fnStep();
        EXPECT_EQ(step.nPosts, [m_Recorder CountOf:QDNIFListFilterUpdatedNotification]) << step.szName;
        std::vector<int> ids;
        NSEnumerator* walk = [[m_List GetFilterList] objectEnumerator];
        NSDictionary* entry = nil;
        while ((entry = [walk nextObject]) != nil)
            ids.push_back([[entry objectForKey:FilterID] intValue]);
        EXPECT_EQ(step.ids, ids) << step.szName;
        EXPECT_EQ(step.nSelected, [m_List GetSelectionFilterID]) << step.szName;
    }
}

// The My Devices menus: the items posted and the states of 2031 and 2041.
struct SGroupCase
{
    const char* szName;
    int nGroups;
    int nRegistered;
    bool bSelection;
    std::vector<int> itemIDs;
    bool bAddNewEnabled;
    bool bRemoveAllEnabled;
};

TEST_F(ConfigCore, GroupMenusAndTheirPlaceholders)
{
    CFakeNIFInfo a("02:00:00:00:00:0a", "alpha");
    m_pFrame->InsertNIFInfo(-1, &a, false);
    std::vector<int> nineteen;
    for (int i = 0; i < 19; ++i)
        nineteen.push_back(3000 + i);
    std::vector<int> nineteenAndPlaceholder = nineteen;
    nineteenAndPlaceholder.push_back(2042);
    const std::vector<SGroupCase> cases = {
        {"empty map", 0, 0, true, {2032, 2042}, true, false},
        {"empty map, no selection", 0, 0, false, {2032, 2042}, false, false},
        {"19 groups, none holds it", 19, 0, true, nineteenAndPlaceholder, false, false},
        {"19 groups, one holds it", 19, 1, true, nineteen, true, true},
        {"19 groups, one holds it, no selection", 19, 1, false, nineteen, false, false},
    };
    for (const SGroupCase& c : cases)
    {
        [m_List SetSelectionAtIndex:c.bSelection ? 0 : -1];
        QDCFG_GROUP_MENU_MAP groups;
        for (int i = 0; i < c.nGroups; ++i)
            groups[i] = QDCFG_GROUP_MENU_INFO{CQDString(("group " + std::to_string(i)).c_str()), 3000 + i, i < c.nRegistered};
        [m_Recorder Clear];
        m_pFrame->SetGroupList(groups, true);
        NSArray* items = [[m_Recorder LastInfoOf:QDMyDeviceMenuUpdatedNotification] objectForKey:MyDeviceMenuInfo];
        std::vector<int> ids;
        for (NSUInteger i = 0; i < [items count]; ++i)
            ids.push_back([[[items objectAtIndex:i] objectForKey:MyDeviceMenuID] intValue]);
        EXPECT_EQ(c.itemIDs, ids) << c.szName;
        if (c.nGroups == 0)
        {
            EXPECT_EQ(Text([s_Handle GetStringResourceWithName:"OPT_PROBE_COM.val_NONE.Text"]),
                      Text([[items objectAtIndex:0] objectForKey:MyDeviceGroupName]));
        }
        EXPECT_EQ(c.bAddNewEnabled, [s_Handle IsMenuEnabled:2031]) << c.szName;
        EXPECT_EQ(c.bRemoveAllEnabled, [s_Handle IsMenuEnabled:2041]) << c.szName;
        EXPECT_EQ(2, [m_Recorder CountOf:QDNIFListControlUpdatedNotification]) << c.szName;
    }
    // With no device selected, every menu update leaves the group menus with their placeholders.
    [m_List SetSelectionAtIndex:-1];
    [m_Recorder Clear];
    Manager()->UpdateMenus();
    NSArray* items = [[m_Recorder LastInfoOf:QDMyDeviceMenuUpdatedNotification] objectForKey:MyDeviceMenuInfo];
    ASSERT_EQ(2u, [items count]);
    EXPECT_EQ(2032, [[[items objectAtIndex:0] objectForKey:MyDeviceMenuID] intValue]);
    EXPECT_EQ(2042, [[[items objectAtIndex:1] objectForKey:MyDeviceMenuID] intValue]);
}

TEST_F(ConfigCore, ProgressSortInfoAndProbeStatus)
{
    Frame()->ShowRecvProgressDialog();
    Frame()->ShowRecvProgressDialog();
    Frame()->HideRecvProgressDialog();
    Frame()->HideRecvProgressDialog();
    EXPECT_EQ(1, [m_Recorder CountOf:QDReceiveProgressRequestNotification]);
    EXPECT_EQ(1, [m_Recorder CountOf:QDReceiveProgressCompletedNotification]);

    m_pFrame->ResetColumnList(*Manager()->GetNIFListColumns(), -1, true);
    int nColumn = 5;
    bool bAscending = false;
    m_pFrame->GetColumnSortInfo(nColumn, bAscending);
    EXPECT_EQ(-1, nColumn);
    EXPECT_TRUE(bAscending);
    [[[m_List GetColumnList] objectAtIndex:2] setObject:[NSNumber numberWithInt:1] forKey:SortTag];
    m_pFrame->GetColumnSortInfo(nColumn, bAscending);
    EXPECT_EQ(2, nColumn);
    EXPECT_FALSE(bAscending);

    [m_Recorder Clear];
    CFakeNIFInfo a("02:00:00:00:00:0a", "alpha");
    [m_List SetProbeStatusFlag:false];
    m_pFrame->InsertNIFInfo(-1, &a, true);
    EXPECT_EQ((std::vector<std::string>{"QDNIFListUpdatedNotification", "QDNIFListProbeStatusUpdatedNotification"}),
              [m_Recorder Names]);
    EXPECT_TRUE([m_List GetProbeStatusFlag]);
}

TEST_F(ConfigCore, StringsAndResources)
{
    NSString* text = [s_Handle GetStringResourceWithName:"NO_SUCH_STRING_ID"];
    EXPECT_EQ("NO_SUCH_STRING_ID", Text(text)) << "an unknown id is its own text";
    EXPECT_NE(nil, [s_Handle GetImageResourceWithName:"qdres021.dat"]);
    EXPECT_EQ(nil, [s_Handle GetImageResourceWithName:"no-such-file.dat"]);
    EXPECT_FALSE([s_Handle IsMenuEnabled:123456]) << "a menu id never set";
    // A null message shows nothing and returns at once.
    CQDConfigManagerMac::ShowNativeErrorMessageDialog(nullptr);
    CQDConfigManagerMac::ShowNativeWarningMessageDialog(nullptr);
    EXPECT_EQ(nil, [NSApp modalWindow]);
}

// An exception that a manager operation reports appears as an alert with its message; the caller
// keeps the exception and does not wait. The alert runs modal on the main thread; a timer of the
// modal loop plays the user who looks at it and presses OK.
TEST_F(ConfigCore, AnExceptionIsShownAsAnAlert)
{
    auto* pException = new EQDInvalidParamException("QDConfig", "ConfigCoreWindowTest", __LINE__);
    const std::string strMessage = pException->GetMessage().GetBuffer();
    std::atomic<bool> bReported{false};
    std::atomic<bool> bSecondReturned{false};
    std::string strShot;
    std::vector<std::string> texts;
    bool bPressed = false;
    // A person answers the alert once it is the key window (and wakes the modal loop after it).
    QDModalPerson* person = StartModalPerson([&](NSWindow* alert) {
        // A second exception while the first shows is only traced.
        std::thread second([&] {
            NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
            auto* pSecond = new EQDInvalidParamException("QDConfig", "ConfigCoreWindowTest", __LINE__);
            m_pFrame->OnException(pSecond);
            pSecond->Delete();
            bSecondReturned = true;
            [pool release];
        });
        second.join();
        [alert display];
        strShot = CXvfbSession::Shared().Screenshot("exception-alert");
        NSButton* ok = TextsAndOKButtonOf(alert, texts);
        if (ok != nil)
        {
            [ok performClick:nil];
            bPressed = true;
        }
        else
            [NSApp abortModal];
        return true;
    });
    std::thread reporter([&] {
        NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
        m_pFrame->OnException(pException);
        bReported = true;
        [pool release];
    });
    reporter.join();
    EXPECT_TRUE(bReported) << "the caller does not wait for the user";
    EXPECT_TRUE(RunMainLoopUntil([&] { return bPressed || bSecondReturned.load(); }));
    HandlePostedEvents();
    [person Stop];
    EXPECT_TRUE(bSecondReturned);
    EXPECT_TRUE(bPressed) << "the alert has its OK button";
    EXPECT_NE(std::find(texts.begin(), texts.end(), strMessage), texts.end()) << "the alert shows " << strMessage;
    pException->Delete();
    std::printf("screenshot: %s\n", strShot.c_str());
}

} // namespace
