// Window side: the configuration dialogs as the core shows them, over the core owner and two devices
// of the loopback simulator (standard ports, inside a private network namespace). The device
// settings of a device open as a tree sheet on the main window, the first leaf shown; a name that
// fails its data type keeps its pane; the new name typed with key events is sent on OK, the device
// restarts, is polled, and holds the name, and so does its row. The single-pane windows: the device
// state's one button, the size of a window with and without buttons, and a pane name without a pane.
#import <AppKit/AppKit.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#import "DUIBasicPlatformMac.h"
#include "DUIControlIF.h"
#include "DUIManager.h"
#include "DUINode.h"
#include "DUIPane.h"
#include "DevSimulator.h"
#import "QDAlertWindow.h"
#import "QDCfgDUIDialog.h"
#import "QDCfgDUIDialogControl.h"
#import "QDCfgDUIDialogController.h"
#include "QDNIFInfoIF.h"
#include "QDCfgDUIDialogLogics.h"
#import "QDCfgDUITreeDialogController.h"
#import "QDConfigHandle.h"
#include "QDConfigManagerMac.h"
#import "QDConfigNIFList.h"
#import "QDDUIControlMap.h"
#import "QDDUIPaneViewController.h"
#import "QDDUIView.h"
#include "QDException.h"
#import "QDMainWindowController.h"
#import "QDNotificationNames.h"
#include "QDRegisterBuiltInModules.h"
#import "QDSheetLayer.h"
#import "QDStringBridge.h"
#import "support/ControlsBundle.h"
#import "support/CoreOwnerSupport.h"
#import "support/DialogWindowSupport.h"
#import "support/ListChoice.h"
#import "support/SimulatedDevices.h"
#import "support/WindowTestSupport.h"

namespace
{

// The devices' MAC texts as the records keep them.
const char* const kOpenMAC = "020000770011";
const char* const kSecondMAC = "020000770012";
const char* const kDeviceNamePath = "QDPC.01_0020.DeviceName";
// A watchdog only: device exchanges with the shipped time-outs, a restart and the polling after it.
constexpr double kDeviceSeconds = 120;

// Two devices without a password at the archive's ports, restarting quickly.
const char* const kTwoDevices =
    "<DeviceSimulator block=\"127.77.0.0/24\" qdpcPort=\"3289\" snmpPort=\"161\" slpPort=\"427\">"
    "<Device address=\"127.77.0.11\" mac=\"02:00:00:77:00:11\" name=\"first.quindara.invalid\" rebootDelayMs=\"1500\"/>"
    "<Device address=\"127.77.0.12\" mac=\"02:00:00:77:00:12\" name=\"second.quindara.invalid\""
    " rebootDelayMs=\"1500\"/></DeviceSimulator>";

// The user's options in the test's private home: the search covers the two devices' addresses and
// their subnet (where the polling finds a restarted device), and the polling waits 1 s per step.
void SeedProfile()
{
    const char* szHome = std::getenv("HOME");
    ASSERT_NE(szHome, nullptr);
    const std::string strConfig = std::string(szHome) + "/.config";
    const std::string strProfile = strConfig + "/Quindara Config V4";
    ::mkdir(strConfig.c_str(), 0700);
    ::mkdir(strProfile.c_str(), 0700);
    std::ofstream(strProfile + "/OptionSettings.xml")
        << "<?xml version=\"1.0\" encoding=\"utf-8\"?><Options xmlns=\"QuindaraConfig-4.0.1\"><Probe>"
           "<ExtendSearch value=\"1\"/><IPRangeSearch value=\"true\"/><AddressList><Address networkAddress=\"127.77.0.0\""
           " subnetMask=\"255.255.255.0\"/></AddressList><IPRangeList><IPAddrRange startAddr=\"127.77.0.11\""
           " endAddr=\"127.77.0.12\"/></IPRangeList></Probe><Timeout><RebootFirstwait value=\"1000\"/>"
           "<RebootSecondwait value=\"1000\"/><RebootUnder15 value=\"1000\"/><RebootUnder30 value=\"1000\"/>"
           "<RebootUnder60 value=\"1000\"/><RebootOver60 value=\"1000\"/></Timeout></Options>";
}

// A text of a row of the device list, "" when the device has no row.
std::string RowText(QDConfigNIFList* list, const char* szMAC, NSString* column)
{
    std::string text;
    [list LockContents];
    const int index = [list FindNIFIndexWithMACAddress:[NSString stringWithUTF8String:szMAC]];
    if (index != kQDNIFListNoSelection && index >= 0 && index < static_cast<int>([[list GetContents] count]))
        text = Text([[[list GetContents] objectAtIndex:static_cast<NSUInteger>(index)] objectForKey:column]);
    [list UnlockContents];
    return text;
}

// The device name that the device of a row answers (what the row shows once it is refreshed); ""
// when the device has no row.
std::string RowDeviceName(QDConfigNIFList* list, const char* szMAC)
{
    std::string name;
    [list LockContents];
    const int index = [list FindNIFIndexWithMACAddress:[NSString stringWithUTF8String:szMAC]];
    if (index != kQDNIFListNoSelection && index >= 0 && index < static_cast<int>([[list GetContents] count]))
    {
        auto* pInfo = static_cast<IQDNIFInfoIF*>(
            [[[[list GetContents] objectAtIndex:static_cast<NSUInteger>(index)] objectForKey:NIFInfoObject] pointerValue]);
        if (pInfo != nullptr)
            name = pInfo->GetValueString("General_DeviceName", false).GetBuffer();
    }
    [list UnlockContents];
    return name;
}

// The core's work on a thread of its own, as the window side's notification tasks run it.
class CCoreThread
{
public:
    explicit CCoreThread(std::function<void()> body)
        : m_Body(std::move(body))
        , m_Thread([this] {
              NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
              m_Body();
              [pool release];
              m_bDone = true;
          })
    {
    }
    ~CCoreThread() { m_Thread.join(); }
    bool IsDone() const { return m_bDone; }

private:
    std::function<void()> m_Body;
    std::atomic<bool> m_bDone{false};
    std::thread m_Thread;
};

// What the window of a dialog showed as its sheet began.
struct SSheetStart
{
    std::string strDialog;
    std::string strOKTitle;
    std::string strCancelTitle;
    bool bOKEnabled = false;
    bool bOKHidden = false;
    bool bCancelHidden = false;
    bool bHelpHidden = false;
};

} // namespace

// QDSheetWatcher: as each sheet begins, notes what the buttons of each settings window not seen
// before show (the new one, whose sheet this is).
@interface QDSheetWatcher : NSObject
{
@public
    QDMainWindowController* m_objMain;
    // The windows' controllers seen; retained.
    NSMutableArray* m_objSeen;
    std::vector<SSheetStart>* m_pStarts;
}
- (void)SheetBegins:(NSNotification*)notification;
@end

@implementation QDSheetWatcher
- (void)dealloc
{
    [m_objSeen release];
    [super dealloc];
}
- (void)SheetBegins:(NSNotification*)notification
{
    if (m_objSeen == nil)
        m_objSeen = [[NSMutableArray alloc] init];
    NSEnumerator* controllers = [[m_objMain GetChildDialogControllerMap] objectEnumerator];
    for (id controller = [controllers nextObject]; controller != nil; controller = [controllers nextObject])
    {
        if (![controller isKindOfClass:[QDCfgDUIDialogController class]] || [m_objSeen containsObject:controller])
            continue;
        [m_objSeen addObject:controller];
        SSheetStart start;
        start.strDialog = [controller GetDialogLogics]->GetPaneName().GetBuffer();
        start.strOKTitle = Text([[controller GetOKButton] title]);
        start.strCancelTitle = Text([[controller GetCancelButton] title]);
        start.bOKEnabled = [[controller GetOKButton] isEnabled];
        start.bOKHidden = [[controller GetOKButton] isHidden];
        start.bCancelHidden = [[controller GetCancelButton] isHidden];
        start.bHelpHidden = [[controller GetOtherButton] isHidden];
        m_pStarts->push_back(start);
    }
}
@end

// QDMessageRecorder: the application delegate of the test: the main frame gives it the core's error
// and warning messages while no main window controller takes them.
@interface QDMessageRecorder : NSObject
{
@public
    NSLock* m_objLock;
    NSMutableArray* m_objMessages;
}
- (void)ShowErrorMessage:(NSString*)message titile:(NSString*)title;
- (void)ShowWarningMessage:(NSString*)message titile:(NSString*)title;
- (std::vector<std::string>)Messages;
- (void)Clear;
@end

@implementation QDMessageRecorder
- (id)init
{
    self = [super init];
    m_objLock = [[NSLock alloc] init];
    m_objMessages = [[NSMutableArray alloc] init];
    return self;
}
- (void)dealloc
{
    [m_objLock release];
    [m_objMessages release];
    [super dealloc];
}
- (void)Add:(NSString*)message title:(NSString*)title
{
    [m_objLock lock];
    [m_objMessages addObject:[NSString stringWithFormat:@"%@|%@", message, title]];
    [m_objLock unlock];
}
- (void)ShowErrorMessage:(NSString*)message titile:(NSString*)title
{
    [self Add:message title:title];
}
- (void)ShowWarningMessage:(NSString*)message titile:(NSString*)title
{
    [self Add:message title:title];
}
- (void)Clear
{
    [m_objLock lock];
    [m_objMessages removeAllObjects];
    [m_objLock unlock];
}
- (std::vector<std::string>)Messages
{
    std::vector<std::string> messages;
    [m_objLock lock];
    for (NSUInteger i = 0; i < [m_objMessages count]; ++i)
        messages.push_back(Text([m_objMessages objectAtIndex:i]));
    [m_objLock unlock];
    return messages;
}
@end

namespace
{

class SettingsDialogNetns : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!CDevSimulator::IsLoopbackOnly())
            GTEST_SKIP() << "not in a loopback-only namespace";
        m_Pool = [[NSAutoreleasePool alloc] init];
        StartTestApplication();
        QDRegisterBuiltInModules();
        try
        {
            m_pDevices = std::make_unique<CSimulatedDevices>(kTwoDevices);
        }
        catch (EQDException* pException)
        {
            const std::string strMessage = pException->GetMessage().GetBuffer();
            pException->Delete();
            FAIL() << "the simulator did not start: " << strMessage;
        }
        SeedProfile();
        m_Messages = [[QDMessageRecorder alloc] init];
        [NSApp setDelegate:m_Messages];
        m_Handle = NewTestConfigHandle();
        ASSERT_NE(m_Handle, nil);
        m_pPlatform = dynamic_cast<CDUIBasicPlatformMac*>([m_Handle GetConfigManager]->GetPlatformIF());
        ASSERT_NE(m_pPlatform, nullptr);
        m_Main = [[QDMainWindowController alloc] initWithWindowNibName:@"MainWindow"];
        [m_Main SetDUIControlMap:m_pPlatform->GetControlMap()];
        NSWindow* window = [m_Main window];
        [window setFrameOrigin:NSMakePoint(40, 40)];
        [window makeKeyAndOrderFront:nil];
        ASSERT_TRUE(DispatchEventsUntil([window] { return [window isKeyWindow] != NO; }));
        m_Watcher = [[QDSheetWatcher alloc] init];
        m_Watcher->m_objMain = m_Main;
        m_Watcher->m_pStarts = &m_Starts;
        [[NSNotificationCenter defaultCenter] addObserver:m_Watcher selector:@selector(SheetBegins:)
                                                     name:NSWindowWillBeginSheetNotification object:nil];
        m_Requests = [[QDNotificationRecorder alloc]
            InitObserving:[NSArray arrayWithObjects:QDSwitchPaneRequestNotification, QDPaneSheetWillCloseNotification, nil]];
    }
    void TearDown() override
    {
        [[NSNotificationCenter defaultCenter] removeObserver:m_Watcher];
        [m_Watcher release];
        [m_Requests release];
        // Whatever a failed test left open is closed as at shut-down, the core's threads running on.
        if (m_Handle != nil)
        {
            CCoreThread closer([this] { [m_Handle GetConfigManager]->CloseAll(); });
            DispatchEventsUntil([&] { return closer.IsDone(); }, kDeviceSeconds);
        }
        m_pUser.reset();
        [[m_Main window] orderOut:nil];
        [m_Handle Terminate];
        [m_Handle release];
        [m_Main close];
        [m_Main release];
        m_pDevices.reset();
        [NSApp setDelegate:nil];
        for (const std::string& message : [m_Messages Messages])
            ADD_FAILURE() << "the core's message: " << message;
        [m_Messages release];
        [m_Pool release];
    }

    CQDConfigManagerMac* Manager() { return [m_Handle GetConfigManager]; }
    QDConfigNIFList* List() { return [m_Handle GetNIFList]; }

    // A search that lists both devices, then ends.
    bool SearchBoth()
    {
        CCoreThread search([this] { Manager()->Reprobe(); });
        const bool bListed = DispatchEventsUntil(
            [&] {
                return search.IsDone() && !RowText(List(), kOpenMAC, @"MACAddress").empty() &&
                       !RowText(List(), kSecondMAC, @"MACAddress").empty();
            },
            kDeviceSeconds);
        CCoreThread stop([this] { Manager()->StopProbe(); });
        const bool bStopped = DispatchEventsUntil([&] { return stop.IsDone(); }, kDeviceSeconds);
        // TODO: the search reports EQDInvalidParamException from CQDDeviceManager::OnDoneGetListInfo
        // for replies whose record has not read its list information; only the dialogs' messages
        // count here until the search's are gone.
        [m_Messages Clear];
        return bStopped && bListed;
    }

    // The shown settings window of the logic's dialog, key and at rest; nil when there is none.
    QDCfgDUIDialogController* ShownController(const char* szDialog)
    {
        NSEnumerator* controllers = [[m_Main GetChildDialogControllerMap] objectEnumerator];
        for (id controller = [controllers nextObject]; controller != nil; controller = [controllers nextObject])
        {
            if ([controller isKindOfClass:[QDCfgDUIDialogController class]] && [[controller window] isVisible] &&
                [controller GetDialogLogics]->GetPaneName() == CQDString(szDialog))
                return controller;
        }
        return nil;
    }
    QDCfgDUIDialogController* WaitShown(const char* szDialog)
    {
        QDCfgDUIDialogController* controller = nil;
        DispatchEventsUntil(
            [&] {
                controller = ShownController(szDialog);
                return controller != nil && [[controller window] isKeyWindow];
            },
            kDeviceSeconds);
        return controller;
    }
    // The alert shown over the window, once it is key.
    QDAlertWindow* WaitAlertOn(NSWindow* window)
    {
        NSWindow* alert = nil;
        DispatchEventsUntil(
            [&] {
                alert = [QDSheetLayer AttachedSheetOfWindow:window];
                return [alert isKindOfClass:[QDAlertWindow class]] && [alert isKeyWindow];
            },
            kDeviceSeconds);
        return [alert isKindOfClass:[QDAlertWindow class]] ? (QDAlertWindow*)alert : nil;
    }

    // The view of a node of a pane of the settings dialog.
    NSView* NodeView(CQDCfgDUIDialogLogicsBase* pLogics, const char* szPane, const char* szNode)
    {
        CDUIPane* pPane = pLogics->GetDUIManager()->GetPane(szPane);
        CDUINode* pNode = pPane != nullptr ? pPane->GetNode(szNode) : nullptr;
        if (pNode == nullptr || pNode->GetControl() == nullptr)
            return nil;
        const DUI_PLATFORM_CONTROL hControl = pNode->GetControl()->GetPlatformControl();
        return [[m_pPlatform->GetControlMap() ControlForHandle:reinterpret_cast<const void*>(hControl)] GetView];
    }
    // The outline entry of the pane.
    static NSDictionary* EntryOf(NSOutlineView* outline, NSString* name)
    {
        for (NSInteger row = 0; row < [outline numberOfRows]; ++row)
        {
            NSDictionary* item = [outline itemAtRow:row];
            if ([[item objectForKey:DUIName] isEqualToString:name])
                return item;
        }
        return nil;
    }
    static void ClickRow(NSOutlineView* outline, NSDictionary* item)
    {
        // The part of the row in sight: the caption column may be wider than the outline's view.
        const NSRect rect = NSIntersectionRect([outline rectOfRow:[outline rowForItem:item]], [outline visibleRect]);
        NSWindow* window = [outline window];
        PostClick(window, [[window contentView] convertPoint:NSMakePoint(NSMidX(rect), NSMidY(rect)) fromView:outline]);
        HandlePostedEvents();
    }
    // Types the text into the field as a person does: a click into it (which selects its text) and
    // one key press per character.
    static void TypeInto(NSTextField* field, NSString* text)
    {
        ClickView(field);
        [field selectText:nil];
        for (NSUInteger i = 0; i < [text length]; ++i)
            PostKey([field window], [text substringWithRange:NSMakeRange(i, 1)]);
        HandlePostedEvents();
    }
    // The shown pane's key is the entry's.
    static bool Shows(QDCfgDUIDialogController* controller, NSDictionary* entry)
    {
        return [[controller GetSelectionPaneControlKey] isEqual:[entry objectForKey:DUIPlatformControl]];
    }

    std::unique_ptr<CSimulatedDevices> m_pDevices;
    std::unique_ptr<CCoreThread> m_pUser;
    QDConfigHandle* m_Handle = nil;
    CDUIBasicPlatformMac* m_pPlatform = nullptr;
    QDMainWindowController* m_Main = nil;
    QDSheetWatcher* m_Watcher = nil;
    std::vector<SSheetStart> m_Starts;
    QDNotificationRecorder* m_Requests = nil;
    QDMessageRecorder* m_Messages = nil;
    NSAutoreleasePool* m_Pool = nil;
};

TEST_F(SettingsDialogNetns, TheDeviceNameIsTypedSentAndPolledUntilTheDeviceHoldsIt)
{
    ASSERT_TRUE(SearchBoth());
    QDConfigNIFList* list = List();
    [list SetSelectionAtIndex:[list FindNIFIndexWithMACAddress:[NSString stringWithUTF8String:kOpenMAC]]];
    ASSERT_TRUE([list HasSelection]);
    m_pUser = std::make_unique<CCoreThread>([this] { Manager()->StartDeviceSetting(); });

    // The settings open as a sheet of the main window on the first leaf.
    QDCfgDUIDialogController* settings = WaitShown("DLG_DEVICE_SETTING");
    ASSERT_TRUE([settings isKindOfClass:[QDCfgDUITreeDialogController class]]);
    QDCfgDUITreeDialogController* tree = (QDCfgDUITreeDialogController*)settings;
    EXPECT_EQ([QDSheetLayer AttachedSheetOfWindow:[m_Main window]], [tree window]);
    NSOutlineView* outline = [tree GetOutlineView];
    NSDictionary* information = EntryOf(outline, @"Information");
    ASSERT_NE(information, nil);
    EXPECT_EQ([outline selectedRow], [outline rowForItem:information]);
    ASSERT_TRUE(DispatchEventsUntil([&] { return Shows(tree, information); }, kDeviceSeconds));
    EXPECT_EQ([tree GetSelectionProperty], information);
    EXPECT_EQ(Text([[tree GetOKButton] title]), Text([m_Handle GetStringResourceWithName:"BUTTON_SEND"]));
    EXPECT_FALSE([[tree GetOtherButton] isHidden]) << "Help";
    const std::string shot = ScreenshotOfWindows("device-settings-first-leaf");
    QDDUIPaneViewController* shownPane =
        [[tree GetPaneViewControllerMap] objectForKey:[information objectForKey:DUIPlatformControl]];
    ASSERT_NE(shownPane, nil);
    EXPECT_GT(MeasureRegion(shot, ScreenRectOfView([tree GetOutlineView])).deviation, 0.02) << "the outline's captions";
    EXPECT_GT(MeasureRegion(shot, ScreenRectOfView([shownPane GetContentView])).deviation, 0.02) << "the pane's controls";
    // The device's description is among the fields drawn.
    NSTextField* description = (NSTextField*)NodeView([tree GetDialogLogics], "Information", "txt_SysDescr");
    ASSERT_TRUE([description isKindOfClass:[NSTextField class]]);
    EXPECT_FALSE([description isHiddenOrHasHiddenAncestor]);
    EXPECT_FALSE(Text([description stringValue]).empty());

    // The group that holds the shown pane stays open.
    NSDictionary* group = [outline itemAtRow:0];
    ASSERT_TRUE([[group objectForKey:DUIGroupFlag] boolValue]);
    ASSERT_TRUE([tree HasChild:information parent:group]);
    [outline collapseItem:group];
    EXPECT_TRUE([outline isItemExpanded:group]);

    // A name the device's data type refuses keeps its pane when another is clicked, and the outline
    // moves back without asking a second time.
    NSDictionary* general = EntryOf(outline, @"General");
    NSDictionary* tcpip = EntryOf(outline, @"TCPIP");
    ClickRow(outline, general);
    ASSERT_TRUE(DispatchEventsUntil([&] { return Shows(tree, general); }, kDeviceSeconds));
    NSTextField* name = (NSTextField*)NodeView([tree GetDialogLogics], "General", "txt_DeviceName");
    ASSERT_TRUE([name isKindOfClass:[NSTextField class]]);
    NSString* tooLong = [@"" stringByPaddingToLength:64 withString:@"x" startingAtIndex:0];
    TypeInto(name, tooLong);
    const int nRequests = [m_Requests CountOf:QDSwitchPaneRequestNotification object:nil];
    ClickRow(outline, tcpip);
    QDAlertWindow* refusal = WaitAlertOn([tree window]);
    ASSERT_NE(refusal, nil) << "the check's message";
    ScreenshotOfWindows("device-settings-refused-name");
    [[refusal GetOKButton] performClick:nil];
    ASSERT_TRUE(DispatchEventsUntil([&] { return [outline selectedRow] == [outline rowForItem:general]; }, kDeviceSeconds));
    EXPECT_TRUE(Shows(tree, general));
    EXPECT_EQ([m_Requests CountOf:QDSwitchPaneRequestNotification object:nil], nRequests + 1);

    // The new name, typed, and OK pressed while the field is still being edited; the question
    // answered: the send-progress dialog runs, its button closes it, and the polling follows.
    TypeInto(name, @"renamed-1");
    ASSERT_NE([name currentEditor], nil) << "still being edited";
    [[tree GetOKButton] performClick:nil];
    QDAlertWindow* question = WaitAlertOn([tree window]);
    ASSERT_NE(question, nil);
    EXPECT_EQ(Text([[question GetMessageField] stringValue]), Text([m_Handle GetStringResourceWithName:"QUESTION_START_SETDETAIL"]));
    [[question GetOKButton] performClick:nil];
    QDCfgDUIDialogController* progress = WaitShown("DLG_SEND_PROGRESS");
    ASSERT_NE(progress, nil);
    ASSERT_TRUE(DispatchEventsUntil([&] { return [[progress GetOKButton] isEnabled] != NO; }, kDeviceSeconds))
        << "the sending ends";
    ScreenshotOfWindows("send-progress-ended");
    // The user reads the message while the device restarts, then closes the dialog.
    CDevSimDevice& device = m_pDevices->Simulator().Device(0);
    ASSERT_TRUE(DispatchEventsUntil([&] { return device.RebootCount() == 1 && !device.IsRebooting(); }, kDeviceSeconds));
    [[progress GetOKButton] performClick:nil];
    ASSERT_TRUE(DispatchEventsUntil([&] { return m_pUser->IsDone() && Manager()->GetSettingNIFInfo() == nullptr; },
                                    kDeviceSeconds))
        << "the operation ends";
    EXPECT_EQ(m_pDevices->Simulator().Device(0).RebootCount(), 1);
    EXPECT_EQ(m_pDevices->Simulator().Device(0).GetValue(kDeviceNamePath), "renamed-1");
    EXPECT_EQ(m_pDevices->Simulator().Device(1).GetValue(kDeviceNamePath), "second.quindara.invalid");
    // The row shows the new name once the polling has read the device again.
    ASSERT_TRUE(DispatchEventsUntil([&] { return RowText(list, kOpenMAC, @"General_DeviceName") == "renamed-1"; },
                                    kDeviceSeconds))
        << "the row shows \"" << RowText(list, kOpenMAC, @"General_DeviceName") << "\", its device answers \""
        << RowDeviceName(list, kOpenMAC) << "\"";
    EXPECT_EQ([QDSheetLayer AttachedSheetOfWindow:[m_Main window]], nil);
    EXPECT_GE([m_Requests CountOf:QDPaneSheetWillCloseNotification object:nil], 3) << "state, settings, progress";

    // Each window came up with the buttons of its dialog: the state's one, captioned as Cancel
    // and disabled; the progress's one disabled.
    const std::string cancel = Text([m_Handle GetStringResourceWithName:"BUTTON_CANCEL"]);
    bool bState = false;
    bool bProgress = false;
    for (const SSheetStart& start : m_Starts)
    {
        SCOPED_TRACE(start.strDialog);
        if (start.strDialog == "DLG_SHOW_STATE")
        {
            bState = true;
            EXPECT_EQ(start.strOKTitle, cancel);
            EXPECT_FALSE(start.bOKEnabled);
            EXPECT_FALSE(start.bOKHidden);
            EXPECT_TRUE(start.bCancelHidden);
            EXPECT_TRUE(start.bHelpHidden);
        }
        else if (start.strDialog == "DLG_SEND_PROGRESS")
        {
            bProgress = true;
            EXPECT_FALSE(start.bOKEnabled);
            EXPECT_TRUE(start.bCancelHidden);
        }
    }
    EXPECT_TRUE(bState);
    EXPECT_TRUE(bProgress);
}

TEST_F(SettingsDialogNetns, ASinglePaneWindowTakesItsPanesSizeAndIsLowerWithoutButtons)
{
    CQDCfgDUIDialogLogics* pLogics = Manager()->GetInputPasswordLogics();
    struct SCase
    {
        const char* szName;
        NSString* objPaneName;
        BOOL bButtons;
    };
    const SCase cases[] = {
        {"OK and Cancel", @"DLG_INPUT_PASSWORD", YES},
        {"no buttons", @"DLG_INPUT_PASSWORD", NO},
        {"a pane name without a pane", @"NO_SUCH_PANE", YES},
    };
    NSRect nibFrame = NSZeroRect;
    NSRect withButtons = NSZeroRect;
    for (const SCase& windowCase : cases)
    {
        SCOPED_TRACE(windowCase.szName);
        QDCfgDUIDialog* dialog = [[[QDCfgDUIDialog alloc] InitWithDialogLogics:pLogics configHandle:m_Handle
                                                                       paneName:windowCase.objPaneName isGroup:NO
                                                              defaultButtonName:nil hasDefaultButton:windowCase.bButtons
                                                               hasCancelButton:windowCase.bButtons hasHelpButton:NO
                                                          hasProgressIndicator:NO isMainWindow:YES] autorelease];
        std::atomic<int> nResult{0};
        auto shower = std::make_unique<CCoreThread>([&] { nResult = m_pPlatform->ShowPlatformDialog(dialog); });
        ASSERT_TRUE(DispatchEventsUntil([&] { return [[[dialog GetDUIDialogController] window] isKeyWindow] != NO; }));
        QDCfgDUIDialogController* controller = (QDCfgDUIDialogController*)[dialog GetDUIDialogController];
        NSWindow* window = [controller window];
        EXPECT_EQ(CDUIBasicPlatformMac::GetMainWindowDialogController(), controller);
        if (NSEqualRects(nibFrame, NSZeroRect))
        {
            // The nib's own window, for comparison.
            QDCfgDUIDialogController* plain = [[[QDCfgDUIDialogController alloc] InitWithWindowNibName:@"CfgDUIDialog"
                                                                                          configHandle:nil
                                                                                          dialogLogics:nullptr] autorelease];
            nibFrame = [[plain window] frame];
        }
        NSValue* paneKey = [[dialog GetPaneProperty] objectForKey:DUIPlatformControl];
        if ([windowCase.objPaneName isEqualToString:@"NO_SUCH_PANE"])
        {
            EXPECT_EQ([[dialog GetPaneProperty] count], 0u);
            EXPECT_EQ([[controller GetPaneViewControllerMap] count], 0u);
            EXPECT_EQ(NSHeight([window frame]), NSHeight(nibFrame));
            EXPECT_EQ(NSWidth([window frame]), NSWidth(nibFrame));
        }
        else
        {
            ASSERT_NE(paneKey, nil);
            EXPECT_TRUE([[controller GetSelectionPaneControlKey] isEqual:paneKey]);
            const NSSize pane = [[[[controller GetPaneViewControllerMap] objectForKey:paneKey] GetContentView] frame].size;
            const NSRect content = [window contentRectForFrameRect:[window frame]];
            EXPECT_EQ(NSWidth(content), pane.width);
            if (windowCase.bButtons)
            {
                withButtons = [window frame];
                EXPECT_EQ(NSHeight(content), pane.height + 40) << "the pane over the button row";
                ScreenshotOfWindows("password-window");
            }
            else
            {
                EXPECT_EQ(NSHeight([window frame]), NSHeight(withButtons) - 40);
                EXPECT_EQ(NSHeight([[controller GetContentView] frame]), pane.height) << "the whole pane shows";
                EXPECT_TRUE([[controller GetOKButton] isHidden]);
                ScreenshotOfWindows("password-window-without-buttons");
            }
        }
        CCoreThread ender([pLogics] { pLogics->EndDialog(5); });
        ASSERT_TRUE(DispatchEventsUntil([&] { return ender.IsDone() && shower->IsDone(); }));
        shower.reset();
        EXPECT_EQ(nResult.load(), 5);
        EXPECT_EQ(CDUIBasicPlatformMac::GetMainWindowDialogController(), nil) << "let go when closed";
    }
}

} // namespace
