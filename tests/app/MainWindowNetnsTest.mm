// Window side: the main window over the real core owner, searching the five demo devices of the
// loopback simulator inside a private network namespace, driven by events posted to the
// application: the list shows the devices, Refresh waits 3 s after a search, header clicks sort,
// fixed columns stay, the buttons follow the selection, requests run in order on the controller's
// task, the mouse help keeps the last area's text, and the receive-progress sheet locks the list.
#import <AppKit/AppKit.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DevSimulator.h"
#import "QDCfgDUIDialogController.h"
#include "QDCfgDUIDialogLogicsBase.h"
#include "QDConfigManagerMac.h"
#import "QDConfigHandle.h"
#import "QDConfigNIFList.h"
#import "QDMainWindowController.h"
#import "QDNIFListViewController.h"
#import "QDNotificationNames.h"
#import "QDReceiveProgressController.h"
#include "QDRegisterBuiltInModules.h"
#import "QDNotificationTask.h"
#import "QDSheetLayer.h"
#import "support/CoreOwnerSupport.h"
#import "support/SimulatedDevices.h"
#import "support/WindowTestSupport.h"

// Records requests as the controller's observers see them: the name, whether the controller was
// the object (its own copy from its task) and the thread.
@interface QDRequestRecorder : NSObject
{
@public
    id m_objController;
    NSMutableArray* m_objEntries;
    NSLock* m_objLock;
}
- (id)initWithController:(id)controller names:(NSArray*)names;
- (void)Stop;
// The names of the controller's own copies, in order, with their threads.
- (NSArray*)OwnCopies;
- (int)CountFromOthersOf:(NSString*)name;
- (void)Clear;
@end

@implementation QDRequestRecorder

- (id)initWithController:(id)controller names:(NSArray*)names
{
    self = [super init];
    m_objController = controller;
    m_objEntries = [[NSMutableArray alloc] init];
    m_objLock = [[NSLock alloc] init];
    NSEnumerator* walk = [names objectEnumerator];
    for (NSString* name = [walk nextObject]; name != nil; name = [walk nextObject])
        [[NSNotificationCenter defaultCenter] addObserver:self selector:@selector(Record:) name:name object:nil];
    return self;
}

- (void)dealloc
{
    [self Stop];
    [m_objEntries release];
    [m_objLock release];
    [super dealloc];
}

- (void)Stop
{
    [[NSNotificationCenter defaultCenter] removeObserver:self];
}

- (void)Record:(NSNotification*)notification
{
    [m_objLock lock];
    [m_objEntries addObject:[NSArray arrayWithObjects:[notification name], [NSNumber numberWithBool:[notification object] == m_objController],
                                                      [NSValue valueWithPointer:[NSThread currentThread]], nil]];
    [m_objLock unlock];
}

- (NSArray*)OwnCopies
{
    NSMutableArray* own = [NSMutableArray array];
    [m_objLock lock];
    NSEnumerator* walk = [m_objEntries objectEnumerator];
    for (NSArray* entry = [walk nextObject]; entry != nil; entry = [walk nextObject])
        if ([[entry objectAtIndex:1] boolValue])
            [own addObject:entry];
    [m_objLock unlock];
    return own;
}

- (int)CountFromOthersOf:(NSString*)name
{
    int count = 0;
    [m_objLock lock];
    NSEnumerator* walk = [m_objEntries objectEnumerator];
    for (NSArray* entry = [walk nextObject]; entry != nil; entry = [walk nextObject])
        if (![[entry objectAtIndex:1] boolValue] && [[entry objectAtIndex:0] isEqualToString:name])
            ++count;
    [m_objLock unlock];
    return count;
}

- (void)Clear
{
    [m_objLock lock];
    [m_objEntries removeAllObjects];
    [m_objLock unlock];
}

@end

namespace
{

std::string Text(NSString* text) { return text != nil ? [text UTF8String] : "<nil>"; }


// The MAC and name texts of the model's rows, in row order.
std::vector<std::pair<std::string, std::string>> Rows(QDConfigNIFList* list)
{
    std::vector<std::pair<std::string, std::string>> rows;
    [list LockContents];
    NSEnumerator* walk = [[list GetContents] objectEnumerator];
    for (NSDictionary* row = [walk nextObject]; row != nil; row = [walk nextObject])
        rows.emplace_back(RecordMAC(Text([row objectForKey:@"MACAddress"])), Text([row objectForKey:@"General_DeviceName"]));
    [list UnlockContents];
    return rows;
}

// Where a rectangle of a view lies in its window's content view.
NSPoint WindowPoint(NSView* view, NSPoint point) { return [view convertPoint:point toView:nil]; }

NSPoint Centre(NSRect rect) { return NSMakePoint(NSMidX(rect), NSMidY(rect)); }

class MainWindowNetns : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!CDevSimulator::IsLoopbackOnly())
            return;
        s_Pool = [[NSAutoreleasePool alloc] init];
        StartTestApplication();
        QDRegisterBuiltInModules();
        s_pDevices = new CSimulatedDevices(CSimulatedDevices::DemoDevicesText());
        SeedDemoProfile();
        s_Handle = NewTestConfigHandle();
        if (s_Handle == nil)
            return;
        s_Menu = [[NSMenu alloc] initWithTitle:@"Device"];
        [s_Menu addItemWithTitle:@"Device Settings" action:NULL keyEquivalent:@""];
        s_Controller = [[QDMainWindowController alloc] initWithWindowNibName:@"MainWindow"];
        if (![s_Controller SetupWithConfigHandle:s_Handle contextMenu:s_Menu options:[NSDictionary dictionary]])
            return;
        NSWindow* window = [s_Controller window];
        [window setFrameOrigin:NSMakePoint(40, 60)];
        [s_Controller showWindow:nil];
        [window makeKeyAndOrderFront:nil];
        s_bReady = RunMainLoopUntil([window] { return [window isKeyWindow] != NO; });
    }
    static void TearDownTestSuite()
    {
        [s_Handle Terminate];
        [[s_Controller window] orderOut:nil];
        [s_Controller release];
        [s_Menu release];
        [s_Handle release];
        delete s_pDevices;
        s_pDevices = nullptr;
        [s_Pool release];
    }
    void SetUp() override
    {
        if (!CDevSimulator::IsLoopbackOnly())
            GTEST_SKIP() << "not in a loopback-only namespace";
        ASSERT_TRUE(s_bReady) << "the main window did not come up";
    }

    // The device operation a request started ends: each of its dialogs, as it shows, is ended by its
    // logic (on a thread of its own, as the core ends its dialogs), until no device is being set.
    static void EndDeviceOperation()
    {
        std::vector<std::unique_ptr<std::thread>> enders;
        NSMutableSet* ended = [NSMutableSet set];
        const bool bEnded = RunMainLoopUntil(
            [&] {
                NSEnumerator* walk = [[s_Controller GetChildDialogControllerMap] objectEnumerator];
                for (id controller = [walk nextObject]; controller != nil; controller = [walk nextObject])
                {
                    if (![controller isKindOfClass:[QDCfgDUIDialogController class]] || [ended containsObject:controller])
                        continue;
                    [ended addObject:controller];
                    CQDCfgDUIDialogLogicsBase* pLogics = [controller GetDialogLogics];
                    enders.push_back(std::make_unique<std::thread>([pLogics] { pLogics->EndDialog(0); }));
                }
                return [s_Handle GetConfigManager]->GetSettingNIFInfo() == nullptr &&
                       [QDSheetLayer AttachedSheetOfWindow:Window()] == nil;
            },
            NSDefaultRunLoopMode, 120);
        for (auto& ender : enders)
            ender->join();
        EXPECT_TRUE(bEnded) << "the device operation ends";
    }

    static QDNIFListViewController* Pane() { return [s_Controller GetNIFListViewController]; }
    static NSTableView* Table() { return [Pane() GetTableView]; }
    static QDConfigNIFList* Model() { return [s_Handle GetNIFList]; }
    static NSWindow* Window() { return [s_Controller window]; }

    // The first search, as the application's start-up asks for it; waits for the five rows.
    static bool SearchOnce()
    {
        if (!s_bSearched)
        {
            s_bSearched = true;
            [[NSNotificationCenter defaultCenter] postNotificationName:QDReprobeRequestNotification object:nil];
        }
        return WaitForFiveRows();
    }

    // Waits for the five rows and the search's end as the status bar shows it: the window's last
    // updates of the search are then in, so a click that follows is not undone by one of them. A
    // device whose list information a loaded machine lost in the first search comes with a second
    // one, as the user's Refresh would bring it.
    static bool WaitForFiveRows()
    {
        auto five = [] {
            return [Table() numberOfRows] == 5 && [Model() GetProbeStatusFlag] &&
                   Text([[Pane() GetStatusLabel2] stringValue]) == "Search finished.";
        };
        if (RunMainLoopUntil(five, NSDefaultRunLoopMode, 60))
            return true;
        [[NSNotificationCenter defaultCenter] postNotificationName:QDNIFListRefreshActionRequestNotification object:nil];
        return RunMainLoopUntil(five, NSDefaultRunLoopMode, 120);
    }

    // Clicks a table column's header as a person does.
    static void ClickHeader(NSInteger column)
    {
        NSTableHeaderView* header = [Table() headerView];
        PostClick(Window(), WindowPoint(header, Centre([header headerRectOfColumn:column])));
        HandlePostedEvents();
    }

    static NSInteger ColumnIndex(NSString* identifier) { return [Table() columnWithIdentifier:identifier]; }

    static inline NSAutoreleasePool* s_Pool = nil;
    static inline CSimulatedDevices* s_pDevices = nullptr;
    static inline QDConfigHandle* s_Handle = nil;
    static inline NSMenu* s_Menu = nil;
    static inline QDMainWindowController* s_Controller = nil;
    static inline bool s_bReady = false;
    static inline bool s_bSearched = false;
};

TEST_F(MainWindowNetns, TheFirstSearchListsTheFiveSimulatedDevicesAndHoldsRefreshThreeSeconds)
{
    NSDate* before = [NSDate date];
    [[NSNotificationCenter defaultCenter] postNotificationName:QDReprobeRequestNotification object:nil];
    s_bSearched = true;
    // The search clears the model's search status: Refresh is disabled and its re-enable is due
    // 3.0 s after the status arrived.
    ASSERT_TRUE(RunMainLoopUntil([] { return [Pane() GetEnableRefreshButtonTimer] != nil; }));
    NSDate* after = [NSDate date];
    NSTimer* timer = [Pane() GetEnableRefreshButtonTimer];
    EXPECT_FALSE([[Pane() GetRefreshBtn] isEnabled]);
    EXPECT_FALSE([s_Controller IsRefreshActionEnabled]);
    EXPECT_GE([[timer fireDate] timeIntervalSinceDate:before], 3.0 - 1e-3);
    EXPECT_LE([[timer fireDate] timeIntervalSinceDate:after], 3.0 + 1e-3);

    ASSERT_TRUE(WaitForFiveRows()) << [Table() numberOfRows] << " rows: " << ::testing::PrintToString(Rows(Model()));
    std::map<std::string, std::string> expected;
    CDevSimulator& simulator = s_pDevices->Simulator();
    for (size_t i = 0; i < simulator.Count(); ++i)
        expected[RecordMAC(simulator.Device(i).MAC())] = simulator.Device(i).Config().m_strName;
    std::map<std::string, std::string> listed;
    for (const auto& row : Rows(Model()))
        EXPECT_TRUE(listed.insert(row).second) << row.first << " is listed twice";
    std::vector<std::string> expectedMACs, listedMACs;
    for (const auto& device : expected)
        expectedMACs.push_back(device.first);
    for (const auto& row : listed)
        listedMACs.push_back(row.first);
    EXPECT_EQ(expectedMACs, listedMACs);
    // The names the devices report, the sleeping device's own among them.
    for (const auto& device : expected)
        EXPECT_EQ(device.second, listed[device.first]) << device.first;
    EXPECT_EQ("Search finished.", Text([[Pane() GetStatusLabel2] stringValue])) << "the window strings' APPSTATE_ALREADY";

    // As a person sees it: five rows of text in the table, nothing below them. The rows' last
    // changes may still be on their way to the screen: the screen is looked at until it shows them.
    std::string shot, fault;
    const auto ShowsFiveRows = [&] {
        [Window() display];
        HandlePostedEvents();
        shot = CXvfbSession::Shared().Screenshot("five-devices");
        NSTableView* table = Table();
        const NSRect rows = NSUnionRect([table rectOfRow:0], [table rectOfRow:4]);
        const SScreenRect rowsOnScreen = ScreenRectOfView(table, rows);
        for (int i = 0; i < 5; ++i)
        {
            // Past the icon column: the texts of the row.
            NSRect texts = [table rectOfRow:i];
            texts.origin.x += [[[table tableColumns] objectAtIndex:0] width] + 4;
            texts.size.width = std::min<CGFloat>(NSWidth(texts) - texts.origin.x, [[table enclosingScrollView] documentVisibleRect].size.width - texts.origin.x);
            if (!(MeasureRegion(shot, ScreenRectOfView(table, texts)).deviation > 0.01))
            {
                fault = "row " + std::to_string(i) + " is blank";
                return false;
            }
        }
        const SScreenRect clip = ScreenRectOfView([[table enclosingScrollView] contentView]);
        const int below = rowsOnScreen.y + rowsOnScreen.height + 2;
        const SScreenRect empty = {clip.x + 2, below, clip.width - 4, clip.y + clip.height - below - 2};
        if (empty.height <= 20 || !(MeasureRegion(shot, empty).deviation < 1e-6))
        {
            fault = "the area below the fifth row is not uniform";
            return false;
        }
        return true;
    };
    EXPECT_TRUE(RunMainLoopUntil(ShowsFiveRows)) << fault << "; " << [Table() numberOfRows]
                                                 << " rows: " << ::testing::PrintToString(Rows(Model()));
    std::printf("screenshot: %s\n", shot.c_str());
}

TEST_F(MainWindowNetns, HeaderClicksSortAscendingDescendingAscendingAndTheSelectionFollowsItsDevice)
{
    ASSERT_TRUE(SearchOnce());
    const NSInteger nameColumn = ColumnIndex(@"General_DeviceName");
    ASSERT_GT(nameColumn, 0);
    NSTableColumn* column = [[Table() tableColumns] objectAtIndex:nameColumn];
    // A device in the middle, selected as a person does: clicked again when the click came while
    // the search's last row updates were being drawn and did not take.
    for (int nClick = 0; nClick < 3 && [Table() selectedRow] != 2; ++nClick)
    {
        PostClick(Window(), WindowPoint(Table(), Centre([Table() frameOfCellAtColumn:nameColumn row:2])));
        HandlePostedEvents();
    }
    ASSERT_EQ(2, [Table() selectedRow]);
    const std::string selectedMAC = Rows(Model())[2].first;

    auto names = [] {
        std::vector<std::string> result;
        for (const auto& row : Rows(Model()))
            result.push_back(row.second);
        return result;
    };
    const struct
    {
        NSInteger nTag;
        bool bAscending;
    } clicks[] = {{1, true}, {0, false}, {1, true}};
    for (const auto& click : clicks)
    {
        ClickHeader(nameColumn);
        EXPECT_EQ(click.nTag, [[column headerCell] tag]);
        std::vector<std::string> sorted = names();
        if (click.bAscending)
            std::sort(sorted.begin(), sorted.end());
        else
            std::sort(sorted.rbegin(), sorted.rend());
        EXPECT_EQ(sorted, names()) << (click.bAscending ? "ascending" : "descending");
        ASSERT_GE([Table() selectedRow], 0);
        const NSInteger selected = [Table() selectedRow];
        EXPECT_EQ(selectedMAC, Rows(Model())[selected].first) << "the selection follows its device";
        EXPECT_EQ([Model() GetSelectionIndex], [Table() selectedRow]);
    }
    [Table() display];
    [[Table() headerView] display];
    std::printf("screenshot: %s\n", CXvfbSession::Shared().Screenshot("sorted-by-name").c_str());

    // The icon column sorts nothing and keeps the name column's state.
    const std::vector<std::string> order = names();
    ClickHeader(0);
    EXPECT_EQ(order, names());
    EXPECT_EQ(1, [[column headerCell] tag]);
    EXPECT_EQ(-1, [[[[Table() tableColumns] objectAtIndex:0] headerCell] tag]);
}

TEST_F(MainWindowNetns, AFixedColumnOrAMoveOntoTheIconColumnIsUndone)
{
    ASSERT_TRUE(SearchOnce());
    NSArray* before = [[[Table() tableColumns] copy] autorelease];
    ASSERT_TRUE([@"Info_ModelName" isEqual:[[before objectAtIndex:1] identifier]]) << "the fixed column comes first";
    const struct
    {
        NSInteger nFrom;
        NSInteger nTo;
    } refused[] = {{1, 3}, {3, 1}, {2, 0}};
    for (const auto& move : refused)
    {
        [Table() moveColumn:move.nFrom toColumn:move.nTo];
        ASSERT_TRUE(RunMainLoopUntil([&] { return [[Table() tableColumns] isEqualToArray:before]; }))
            << move.nFrom << " -> " << move.nTo << " is not undone";
    }
    // A free column moves, and the model takes the new order.
    NSString* moved = [[before objectAtIndex:2] identifier];
    [Table() moveColumn:2 toColumn:3];
    HandlePostedEvents();
    EXPECT_TRUE([moved isEqual:[[[Table() tableColumns] objectAtIndex:3] identifier]]);
    EXPECT_TRUE([moved isEqual:[[[Model() GetColumnList] objectAtIndex:2] objectForKey:PropertyName]]) << "the model takes the order";
    [Table() moveColumn:3 toColumn:2];
    HandlePostedEvents();
    EXPECT_TRUE([[Table() tableColumns] isEqualToArray:before]);
}

TEST_F(MainWindowNetns, WithoutASelectionDeviceSettingsAndWebBrowserAreDisabled)
{
    ASSERT_TRUE(SearchOnce());
    [Table() deselectAll:nil];
    ASSERT_TRUE(RunMainLoopUntil([] { return ![Model() HasSelection]; }));
    // Whatever the menu-state table says.
    [s_Handle SetMenuEnabled:YES menuID:2010];
    [s_Handle SetMenuEnabled:YES menuID:2020];
    [s_Controller UpdateControls];
    EXPECT_FALSE([[Pane() GetDetailBtn] isEnabled]);
    EXPECT_FALSE([[Pane() GetLaunchBrowserBtn] isEnabled]);

    // A double click on empty space posts nothing.
    QDRequestRecorder* recorder = [[QDRequestRecorder alloc] initWithController:s_Controller
                                                                          names:[NSArray arrayWithObject:QDDeviceSettingRequestNotification]];
    NSRect empty = [Table() rectOfRow:4];
    empty.origin.y += 3 * NSHeight(empty);
    PostDoubleClick(Window(), WindowPoint(Table(), Centre(empty)));
    HandlePostedEvents();
    EXPECT_EQ(0, [recorder CountFromOthersOf:QDDeviceSettingRequestNotification]);
    [recorder release];

    // With a selection, the core's menu states show.
    [Table() selectRowIndexes:[NSIndexSet indexSetWithIndex:0] byExtendingSelection:NO];
    ASSERT_TRUE(RunMainLoopUntil([] { return [Model() GetSelectionIndex] == 0; }));
    [s_Handle SetMenuEnabled:YES menuID:2010];
    [s_Controller UpdateControls];
    EXPECT_TRUE([[Pane() GetDetailBtn] isEnabled]);
}

TEST_F(MainWindowNetns, RequestsRunInOrderOnTheControllersTaskAndADoubleClickAsksForDeviceSettings)
{
    ASSERT_TRUE(SearchOnce());
    NSArray* names = [NSArray arrayWithObjects:QDNIFListSelectionChangedNotification, QDShowStatusRequestNotification,
                                               QDDeviceSettingRequestNotification, nil];
    NSString* const marker = @"QDTestTaskMarker";
    QDRequestRecorder* recorder = [[QDRequestRecorder alloc] initWithController:s_Controller
                                                                          names:[names arrayByAddingObject:marker]];
    // The selection changes of the earlier steps may still wait on the controller's task (their menu
    // update waits for the main thread): a marker sent through the task after them shows they are done.
    [[s_Controller GetNotificationTask] PostRequestName:marker object:recorder userInfo:nil];
    ASSERT_TRUE(RunMainLoopUntil([&] { return [recorder CountFromOthersOf:marker] == 1; }));
    [recorder Clear];
    NSNotificationCenter* center = [NSNotificationCenter defaultCenter];
    [center postNotificationName:QDNIFListSelectionChangedNotification object:nil];
    [center postNotificationName:QDNIFListSelectionChangedNotification object:nil
                        userInfo:[NSDictionary dictionaryWithObject:[NSNumber numberWithInt:1] forKey:NIFListSelectionIndex]];
    ASSERT_TRUE(RunMainLoopUntil([&] { return [[recorder OwnCopies] count] == 2; }));

    // A double click on a device, with Device Settings enabled by the core.
    const NSInteger nameColumn = ColumnIndex(@"General_DeviceName");
    PostClick(Window(), WindowPoint(Table(), Centre([Table() frameOfCellAtColumn:nameColumn row:1])));
    HandlePostedEvents();
    ASSERT_TRUE(RunMainLoopUntil([] { return [[Pane() GetDetailBtn] isEnabled] != NO; })) << "the core enables Device Settings";
    PostDoubleClick(Window(), WindowPoint(Table(), Centre([Table() frameOfCellAtColumn:nameColumn row:1])));
    HandlePostedEvents();
    ASSERT_TRUE(RunMainLoopUntil([&] {
        NSArray* own = [recorder OwnCopies];
        return [own count] > 0 && [[[own lastObject] objectAtIndex:0] isEqualToString:QDDeviceSettingRequestNotification];
    }));
    EXPECT_EQ(1, [recorder CountFromOthersOf:QDDeviceSettingRequestNotification]) << "one request from the pane";

    NSArray* own = [recorder OwnCopies];
    NSValue* task = [[own objectAtIndex:0] objectAtIndex:2];
    EXPECT_NE([task pointerValue], [NSThread mainThread]);
    for (NSUInteger i = 0; i < [own count]; ++i)
    {
        NSArray* entry = [own objectAtIndex:i];
        EXPECT_TRUE([[entry objectAtIndex:2] isEqual:task]) << Text([entry objectAtIndex:0]) << " runs on the controller's task";
    }
    EXPECT_TRUE([[[own objectAtIndex:0] objectAtIndex:0] isEqualToString:QDNIFListSelectionChangedNotification]);
    EXPECT_TRUE([[[own objectAtIndex:1] objectAtIndex:0] isEqualToString:QDNIFListSelectionChangedNotification]);
    [recorder release];
    EndDeviceOperation();
}

TEST_F(MainWindowNetns, LeavingAnEarlierAreaKeepsTheHelpOfTheLastOneEntered)
{
    NSTextField* help = [Pane() GetStatusLabel1];
    auto event = [](NSEventType type, int nID) {
        return [NSEvent enterExitEventWithType:type location:NSZeroPoint modifierFlags:0 timestamp:0
                                  windowNumber:[Window() windowNumber] context:nil eventNumber:0 trackingNumber:nID
                                      userData:reinterpret_cast<void*>(static_cast<intptr_t>(nID))];
    };
    NSString* detailHelp = [s_Handle GetStringResourceWithName:"HELP_DEVICE_SETTING"];
    [s_Controller mouseEntered:event(NSMouseEntered, 1)];
    EXPECT_TRUE([[help stringValue] isEqualToString:[s_Handle GetStringResourceWithName:"HELP_VIEW_REFRESH"]]);
    [s_Controller mouseEntered:event(NSMouseEntered, 2)];
    [s_Controller mouseExited:event(NSMouseExited, 1)];
    EXPECT_TRUE([[help stringValue] isEqualToString:detailHelp]) << Text([help stringValue]);
    EXPECT_EQ(2, [s_Controller GetLastTrackingID]);
    [s_Controller mouseExited:event(NSMouseExited, 2)];
    EXPECT_TRUE([[help stringValue] isEqualToString:[s_Handle GetStringResourceWithName:"HELP_DEFAULT_MAC"]]);
}

TEST_F(MainWindowNetns, TheContextMenuActsOnTheRowUnderTheMouse)
{
    ASSERT_TRUE(SearchOnce());
    ASSERT_EQ(s_Menu, [Table() menu]);
    [Table() selectRowIndexes:[NSIndexSet indexSetWithIndex:0] byExtendingSelection:NO];
    const NSInteger nameColumn = ColumnIndex(@"General_DeviceName");
    // A right click on another row selects it for the menu, which runs until the button is up.
    PostClick(Window(), WindowPoint(Table(), Centre([Table() frameOfCellAtColumn:nameColumn row:3])), EMouseButton::Right);
    HandlePostedEvents();
    EXPECT_FALSE([Pane() IsTrackingContextMenu]);
    EXPECT_EQ(3, [Pane() GetLastClickedRow]);
    EXPECT_EQ(3, [Table() selectedRow]);
    EXPECT_EQ(3, [Model() GetSelectionIndex]);

    // On empty space the menu acts on no device; afterwards the table's selection holds again.
    NSRect empty = [Table() rectOfRow:4];
    empty.origin.y += 3 * NSHeight(empty);
    PostClick(Window(), WindowPoint(Table(), Centre(empty)), EMouseButton::Right);
    HandlePostedEvents();
    EXPECT_EQ(-1, [Pane() GetLastClickedRow]);
    EXPECT_EQ(3, [Table() selectedRow]);
    EXPECT_EQ(3, [Model() GetSelectionIndex]);
}

TEST_F(MainWindowNetns, TheReceiveProgressSheetLocksTheListUntilItEnds)
{
    ASSERT_TRUE(SearchOnce());
    // The core asks from its threads, and waits until the sheet is up.
    ASSERT_TRUE(RunOnWorkerWhileMainRuns([] {
        [[NSNotificationCenter defaultCenter] postNotificationName:QDReceiveProgressRequestNotification object:nil];
    }));
    QDReceiveProgressController* progress = [QDReceiveProgressController SharedReceiveProgressController];
    EXPECT_EQ([progress window], [QDSheetLayer AttachedSheetOfWindow:Window()]);
    EXPECT_FALSE([Pane() IsEnabled]);
    EXPECT_FALSE([[Pane() GetRefreshBtn] isEnabled]);
    EXPECT_TRUE([[progress GetMessage] isEqualToString:[s_Handle GetStringResourceWithName:"DLG_RECV_PROGRESS.Message"]]);
    EXPECT_FALSE([s_Controller ShouldClose]) << "a sheet keeps the window open";
    [[progress window] display];
    std::printf("screenshot: %s\n", CXvfbSession::Shared().Screenshot("receive-progress").c_str());

    // A request while the sheet shows does nothing.
    QDRequestRecorder* recorder = [[QDRequestRecorder alloc] initWithController:s_Controller
                                                                          names:[NSArray arrayWithObject:QDShowStatusRequestNotification]];
    [[NSNotificationCenter defaultCenter] postNotificationName:QDShowStatusRequestNotification object:nil];
    HandlePostedEvents();
    EXPECT_EQ(0u, [[recorder OwnCopies] count]);
    [recorder release];

    ASSERT_TRUE(RunOnWorkerWhileMainRuns([] {
        [[NSNotificationCenter defaultCenter] postNotificationName:QDReceiveProgressCompletedNotification object:nil];
    }));
    EXPECT_EQ(nil, [QDSheetLayer AttachedSheetOfWindow:Window()]);
    EXPECT_FALSE([[progress window] isVisible]);
    EXPECT_TRUE([Pane() IsEnabled]);
    EXPECT_TRUE([s_Controller ShouldClose]);
}

} // namespace
