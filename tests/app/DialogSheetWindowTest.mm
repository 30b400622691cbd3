// Window side: the dialog framework's dialogs as sheets over the main window: a worker shows a
// dialog and waits, a nested alert on it, the answers, the sheets' notifications, early ends and
// second requests, and the messages of the main window on the window that owns them.
#import <AppKit/AppKit.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#import "QDAlertWindow.h"
#import "QDDUIBlockView.h"
#import "QDDUIControlMap.h"
#import "QDDUIDialogController.h"
#import "QDDUIModalModel.h"
#import "QDDUIPlatformAlert.h"
#import "QDDUIPlatformDialog.h"
#import "QDMainWindowController.h"
#import "QDNotificationNames.h"
#import "QDSheetLayer.h"
#import "QDWindow.h"
#import "support/ControlsBundle.h"
#import "support/DialogWindowSupport.h"
#import "support/ListChoice.h"
#import "support/WindowTestSupport.h"

// QDEndingDialogEvents: records what a dialog reports, as the recorder does, and ends the dialog with
// the result when it reports the chosen event (the framework may end a dialog that early).
@interface QDEndingDialogEvents : QDRecordingControlEvents
{
@public
    // "InitDialog" or "FirstActive"; nil ends nothing.
    NSString* m_objEndOn;
    int m_nResult;
}
@end

@implementation QDEndingDialogEvents

- (void)dealloc
{
    [m_objEndOn release];
    [super dealloc];
}

- (void)EndIfChosen:(NSString*)name dialog:(id)dialog
{
    if ([m_objEndOn isEqualToString:name])
        [(QDDUIPlatformDialog*)dialog EndDialogWithResult:m_nResult];
}

- (void)OnInitDialog:(id)dialog
{
    [super OnInitDialog:dialog];
    [self EndIfChosen:@"InitDialog" dialog:dialog];
}

- (void)OnFirstActive:(id)dialog
{
    [super OnFirstActive:dialog];
    [self EndIfChosen:@"FirstActive" dialog:dialog];
}

@end

// QDRacingEnder: observes the show requests of dialogs and hands each to a thread of its own that
// ends the dialog with the next result at once, racing with the requester on its way to the wait.
@interface QDRacingEnder : NSObject
{
@public
    NSCondition* m_objCondition;
    QDDUIPlatformDialog* m_objPending;
    int m_nNextResult;
    BOOL m_bStop;
}
- (void)ShowRequested:(NSNotification*)notification;
- (void)Run:(id)argument;
@end

@implementation QDRacingEnder

- (id)init
{
    self = [super init];
    if (self == nil)
        return nil;
    m_objCondition = [[NSCondition alloc] init];
    [[NSNotificationCenter defaultCenter] addObserver:self selector:@selector(ShowRequested:)
                                                 name:QDDUIShowDialogRequestNotification object:nil];
    return self;
}

- (void)dealloc
{
    [[NSNotificationCenter defaultCenter] removeObserver:self];
    [m_objCondition release];
    [super dealloc];
}

- (void)ShowRequested:(NSNotification*)notification
{
    [m_objCondition lock];
    m_objPending = [[[notification userInfo] objectForKey:DUIDialog] retain];
    [m_objCondition signal];
    [m_objCondition unlock];
}

- (void)Run:(id)argument
{
    for (;;)
    {
        NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
        [m_objCondition lock];
        while (m_objPending == nil && !m_bStop)
            [m_objCondition wait];
        QDDUIPlatformDialog* dialog = m_objPending;
        m_objPending = nil;
        const BOOL bStop = m_bStop;
        const int nResult = m_nNextResult++;
        [m_objCondition unlock];
        [dialog EndDialogWithResult:nResult];
        [dialog release];
        [pool release];
        if (bStop)
            return;
    }
}

@end

namespace
{

// A worker thread of the dialog framework: runs the body with an autorelease pool and tells when it
// is done.
class CWorker
{
public:
    explicit CWorker(const std::function<void()>& body)
        : m_Body(body)
        , m_Thread([this] {
              NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
              m_Body();
              [pool release];
              m_bDone = true;
          })
    {
    }
    ~CWorker()
    {
        if (m_Thread.joinable())
            m_Thread.join();
    }
    bool IsDone() const { return m_bDone; }
    // Dispatches events until the body is done; false when it is not within the time-out.
    bool Finish()
    {
        const bool bDone = DispatchEventsUntil([this] { return IsDone(); });
        if (bDone)
            m_Thread.join();
        return bDone;
    }

private:
    std::function<void()> m_Body;
    std::atomic<bool> m_bDone{false};
    std::thread m_Thread;
};

class DialogSheetTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        m_objControlMap = [[QDDUIControlMap alloc] init];
        m_objMain = [[QDMainWindowController alloc] initWithWindowNibName:@"MainWindow"];
        [m_objMain SetDUIControlMap:m_objControlMap];
        m_objMainWindow = [m_objMain window];
        [m_objMainWindow setFrameOrigin:NSMakePoint(100, 120)];
        [m_objMainWindow makeKeyAndOrderFront:nil];
        ASSERT_TRUE(DispatchEventsUntil([this] { return [m_objMainWindow isKeyWindow] != NO; }));
        m_objSheets = [[QDNotificationRecorder alloc]
            InitObserving:[NSArray arrayWithObjects:NSWindowWillBeginSheetNotification, NSWindowDidEndSheetNotification,
                                                    QDDUIShowDialogRequestNotification,
                                                    QDDUICloseDialogRequestNotification, nil]];
    }

    void TearDown() override
    {
        [m_objSheets release];
        [m_objMainWindow orderOut:nil];
        [m_objMain close];
        [m_objMain release];
        [m_objControlMap release];
        ControlTest::TearDown();
    }

    // A platform dialog of the main window with a settings pane whose controls report to the
    // recorder.
    QDDUIPlatformDialog* MakeDialog(SSettingsPane* pane)
    {
        QDDUIPlatformDialog* dialog = [[[QDDUIPlatformDialog alloc] InitWithParent:nil eventIF:m_objEvents] autorelease];
        *pane = AddSettingsPane(m_objControlMap, dialog, m_objEvents);
        return dialog;
    }

    NSWindow* DialogWindow(QDDUIPlatformDialog* dialog) { return [[dialog GetDUIDialogController] window]; }

    // Waits until a sheet is shown on the window; the sheet.
    NSWindow* WaitForSheetOn(NSWindow* window)
    {
        NSWindow* sheet = nil;
        DispatchEventsUntil([&] {
            sheet = [QDSheetLayer AttachedSheetOfWindow:window];
            return sheet != nil && [sheet isKeyWindow];
        });
        return sheet;
    }

    QDDUIControlMap* m_objControlMap = nil;
    QDMainWindowController* m_objMain = nil;
    NSWindow* m_objMainWindow = nil;
    QDNotificationRecorder* m_objSheets = nil;
};

TEST_F(DialogSheetTest, AWorkerGetsTheAnswersOfADialogSheetAndOfTheAlertsNestedOnIt)
{
    SSettingsPane pane;
    QDDUIPlatformDialog* dialog = MakeDialog(&pane);
    std::atomic<int> nResult{0};
    CWorker shower([&] { nResult = [dialog ShowDialog]; });
    NSWindow* sheet = WaitForSheetOn(m_objMainWindow);
    ASSERT_NE(sheet, nil);
    EXPECT_EQ(sheet, DialogWindow(dialog));
    EXPECT_FALSE(shower.IsDone());
    EXPECT_EQ(Events(), (SControlEvents{Event("InitDialog", dialog), Event("FirstActive", dialog)}));
    ScreenshotOfWindows("dialog-over-main-window");

    QDDUIDialogController* controller = [dialog GetDUIDialogController];
    struct SAlertCase
    {
        const char* szName;
        bool bConfirm;
        bool bCritical;
        bool bAnswerOK;
    };
    const SAlertCase cases[] = {
        {"confirmation answered with Cancel", true, false, false},
        {"confirmation answered with OK", true, false, true},
        {"warning confirmation answered with OK", true, true, true},
        {"warning with its one button", false, true, true},
    };
    int nAlerts = 0;
    for (const SAlertCase& alertCase : cases)
    {
        SCOPED_TRACE(alertCase.szName);
        std::atomic<bool> bAnswer{false};
        CWorker asker([&] {
            if (!alertCase.bConfirm)
                [controller ShowWarningMessage:@"The device did not answer." titile:@"Warning"];
            else if (alertCase.bCritical)
                bAnswer = [controller ShowConfirmWarningMessage:@"Reset the device to its factory settings?" titile:@"Reset"];
            else
                bAnswer = [controller ShowConfirmInformationMessage:@"Send the settings to the device?" titile:@"Send"];
        });
        // Kept for the checks after its end, when the alert object lets it go.
        QDAlertWindow* alert = [[(QDAlertWindow*)WaitForSheetOn(sheet) retain] autorelease];
        ASSERT_TRUE([alert isKindOfClass:[QDAlertWindow class]]);
        ++nAlerts;
        EXPECT_EQ([alert GetCancelButton] != nil, alertCase.bConfirm);
        EXPECT_EQ([QDSheetLayer AttachedSheetOfWindow:m_objMainWindow], sheet);
        if (nAlerts == 1)
            ScreenshotOfWindows("alert-on-dialog-sheet");
        EXPECT_FALSE(asker.IsDone());
        ClickView(alertCase.bAnswerOK ? [alert GetOKButton] : [alert GetCancelButton]);
        ASSERT_TRUE(asker.Finish());
        EXPECT_EQ(bAnswer.load(), alertCase.bConfirm && alertCase.bAnswerOK);
        EXPECT_FALSE([alert isVisible]);
        EXPECT_EQ([QDSheetLayer AttachedSheetOfWindow:sheet], nil);
        EXPECT_TRUE(DispatchEventsUntil([sheet] { return [sheet isKeyWindow] != NO; }));
    }

    // The dialog's own OK button reports its click; the framework ends the dialog from its thread.
    [m_objEvents Clear];
    ClickView([controller GetOKButton]);
    EXPECT_EQ(Events(), (SControlEvents{Event("Click", pane.okButton)}));
    EXPECT_FALSE(shower.IsDone());
    CWorker ender([dialog] { [dialog EndDialogWithResult:1]; });
    ASSERT_TRUE(shower.Finish());
    ASSERT_TRUE(ender.Finish());
    EXPECT_EQ(nResult.load(), 1);
    EXPECT_FALSE([sheet isVisible]);
    EXPECT_EQ([QDSheetLayer AttachedSheetOfWindow:m_objMainWindow], nil);
    EXPECT_EQ([[m_objMain GetChildDialogControllerMap] count], 0u);

    // Each sheet told its parent once that it began and once that it ended.
    EXPECT_EQ([m_objSheets CountOf:NSWindowWillBeginSheetNotification object:m_objMainWindow], 1);
    EXPECT_EQ([m_objSheets CountOf:NSWindowDidEndSheetNotification object:m_objMainWindow], 1);
    EXPECT_EQ([m_objSheets CountOf:NSWindowWillBeginSheetNotification object:sheet], nAlerts);
    EXPECT_EQ([m_objSheets CountOf:NSWindowDidEndSheetNotification object:sheet], nAlerts);
    EXPECT_EQ([m_objSheets CountOf:NSWindowWillBeginSheetNotification object:nil], 1 + nAlerts);
    EXPECT_EQ([m_objSheets CountOf:NSWindowDidEndSheetNotification object:nil], 1 + nAlerts);
}

TEST_F(DialogSheetTest, ASecondRequestWhileTheDialogShowsAnswersMinusOneAndPostsNothing)
{
    SSettingsPane pane;
    QDDUIPlatformDialog* dialog = MakeDialog(&pane);
    std::atomic<int> nResult{0};
    CWorker shower([&] { nResult = [dialog ShowDialog]; });
    ASSERT_NE(WaitForSheetOn(m_objMainWindow), nil);
    std::atomic<int> nSecond{0};
    CWorker second([&] { nSecond = [dialog ShowDialog]; });
    ASSERT_TRUE(second.Finish());
    EXPECT_EQ(nSecond.load(), -1);
    EXPECT_EQ([m_objSheets CountOf:QDDUIShowDialogRequestNotification object:nil], 1);
    // The framework still learns of the dialog first.
    EXPECT_EQ(Events(), (SControlEvents{Event("InitDialog", dialog), Event("FirstActive", dialog), Event("InitDialog", dialog)}));
    CWorker ender([dialog] { [dialog EndDialogWithResult:4]; });
    ASSERT_TRUE(shower.Finish());
    ASSERT_TRUE(ender.Finish());
    EXPECT_EQ(nResult.load(), 4);

    // Shown again: a new window, and its first activation is reported again.
    [m_objEvents Clear];
    QDDUIDialogController* first = [[[dialog GetDUIDialogController] retain] autorelease];
    CWorker again([&] { nResult = [dialog ShowDialog]; });
    NSWindow* sheet = WaitForSheetOn(m_objMainWindow);
    ASSERT_NE(sheet, nil);
    EXPECT_NE([dialog GetDUIDialogController], first);
    EXPECT_EQ(Events(), (SControlEvents{Event("InitDialog", dialog), Event("FirstActive", dialog)}));
    CWorker secondEnder([dialog] { [dialog EndDialogWithResult:7]; });
    ASSERT_TRUE(again.Finish());
    ASSERT_TRUE(secondEnder.Finish());
    EXPECT_EQ(nResult.load(), 7);
    EXPECT_FALSE([sheet isVisible]);
}

TEST_F(DialogSheetTest, AnEndBeforeTheWindowIsUpOrBeforeTheWorkerWaitsIsKept)
{
    struct SEarlyCase
    {
        const char* szName;
        NSString* objEndOn;
        // Whether the window came up before the end.
        bool bShown;
    };
    const SEarlyCase cases[] = {
        {"ended while the framework learns of it", @"InitDialog", false},
        {"ended at its first activation, before the worker waits", @"FirstActive", true},
    };
    for (const SEarlyCase& early : cases)
    {
        SCOPED_TRACE(early.szName);
        QDEndingDialogEvents* events = [[[QDEndingDialogEvents alloc] init] autorelease];
        events->m_objEndOn = [early.objEndOn retain];
        events->m_nResult = 3;
        QDDUIPlatformDialog* dialog = [[[QDDUIPlatformDialog alloc] InitWithParent:nil eventIF:events] autorelease];
        AddSettingsPane(m_objControlMap, dialog, events);
        std::atomic<int> nResult{0};
        CWorker shower([&] { nResult = [dialog ShowDialog]; });
        ASSERT_TRUE(shower.Finish());
        EXPECT_EQ(nResult.load(), 3);
        EXPECT_EQ([dialog GetDUIDialogController] != nil, early.bShown);
        EXPECT_FALSE([DialogWindow(dialog) isVisible]);
        EXPECT_EQ([QDSheetLayer AttachedSheetOfWindow:m_objMainWindow], nil);
        EXPECT_EQ([[m_objMain GetChildDialogControllerMap] count], 0u);
        EXPECT_FALSE([[dialog GetDUIModalModel] IsModal]);
    }
}

TEST_F(DialogSheetTest, MessagesGoOnTheWindowThatOwnsThemAndAreDroppedForASheetNoDialogOwns)
{
    // No sheet: on the main window.
    CWorker onMain([&] { [m_objMain ShowErrorMessage:@"The search failed." titile:@"Error"]; });
    QDAlertWindow* alert = [[(QDAlertWindow*)WaitForSheetOn(m_objMainWindow) retain] autorelease];
    ASSERT_TRUE([alert isKindOfClass:[QDAlertWindow class]]);
    EXPECT_EQ(Text([[alert GetMessageField] stringValue]), "The search failed.");
    EXPECT_EQ([alert GetCancelButton], nil);
    ClickView([alert GetOKButton]);
    ASSERT_TRUE(onMain.Finish());

    // A dialog shows: on the dialog's window.
    SSettingsPane pane;
    QDDUIPlatformDialog* dialog = MakeDialog(&pane);
    CWorker shower([&] { [dialog ShowDialog]; });
    NSWindow* sheet = WaitForSheetOn(m_objMainWindow);
    ASSERT_NE(sheet, nil);
    std::atomic<bool> bAnswer{false};
    CWorker onDialog([&] { bAnswer = [m_objMain ShowConfirmInformationMessage:@"Close the dialog?" titile:@"Close"]; });
    alert = [[(QDAlertWindow*)WaitForSheetOn(sheet) retain] autorelease];
    ASSERT_TRUE([alert isKindOfClass:[QDAlertWindow class]]);
    EXPECT_EQ([QDSheetLayer AttachedSheetOfWindow:m_objMainWindow], sheet);
    ClickView([alert GetOKButton]);
    ASSERT_TRUE(onDialog.Finish());
    EXPECT_TRUE(bAnswer.load());
    CWorker ender([dialog] { [dialog EndDialogWithResult:0]; });
    ASSERT_TRUE(shower.Finish());
    ASSERT_TRUE(ender.Finish());

    // A sheet that no dialog owns: nothing is shown, the confirmation answers NO at once.
    NSWindow* foreign = [[[QDWindow alloc] initWithContentRect:NSMakeRect(0, 0, 300, 80) styleMask:NSTitledWindowMask
                                                       backing:NSBackingStoreBuffered defer:YES] autorelease];
    [QDSheetLayer BeginSheet:foreign modalForWindow:m_objMainWindow modalDelegate:nil didEndSelector:NULL contextInfo:NULL];
    bAnswer = true;
    CWorker dropped([&] {
        [m_objMain ShowWarningMessage:@"Not shown." titile:@"Warning"];
        bAnswer = [m_objMain ShowConfirmInformationMessage:@"Not shown either." titile:@"Confirm"];
    });
    ASSERT_TRUE(dropped.Finish());
    EXPECT_FALSE(bAnswer.load());
    EXPECT_EQ([QDSheetLayer AttachedSheetOfWindow:foreign], nil);
    EXPECT_EQ(VisibleWindowOfClass([QDAlertWindow class]), nil);
    [QDSheetLayer EndSheet:foreign];
    [foreign orderOut:nil];
}

TEST_F(DialogSheetTest, AnAlertWithoutAWindowControllerRunsApplicationModalAndAnswersAtOnce)
{
    QDDUIPlatformAlert* alert = [[[QDDUIPlatformAlert alloc] init] autorelease];
    [alert SetOKCaption:@"Yes" cancelCaption:@"No"];
    struct SModalCase
    {
        const char* szName;
        bool bFromWorker;
        bool bAnswerOK;
    };
    const SModalCase cases[] = {
        {"from a worker, answered with the default button", true, true},
        {"from a worker, answered with Cancel", true, false},
        {"on the main thread, answered with the default button", false, true},
    };
    for (const SModalCase& modalCase : cases)
    {
        SCOPED_TRACE(modalCase.szName);
        std::string strCaptions;
        QDModalPerson* person = StartModalPerson([&](NSWindow* window) {
            QDAlertWindow* modal = (QDAlertWindow*)window;
            if (![modal isKindOfClass:[QDAlertWindow class]])
                return false;
            strCaptions = Text([[modal GetOKButton] title]) + "/" + Text([[modal GetCancelButton] title]);
            NSButton* button = modalCase.bAnswerOK ? [modal GetOKButton] : [modal GetCancelButton];
            const NSRect bounds = [button bounds];
            PostClick(modal, [[modal contentView] convertPoint:NSMakePoint(NSMidX(bounds), NSMidY(bounds)) fromView:button]);
            return true;
        });
        std::atomic<bool> bAnswer{!modalCase.bAnswerOK};
        if (modalCase.bFromWorker)
        {
            CWorker asker([&] { bAnswer = [alert ShowConfirmInformationMessage:@"Search again?" titile:@"Search" windowController:nil]; });
            ASSERT_TRUE(asker.Finish());
        }
        else
        {
            bAnswer = [alert ShowConfirmInformationMessage:@"Search again?" titile:@"Search" windowController:m_objMain];
        }
        [person Stop];
        EXPECT_EQ(bAnswer.load(), modalCase.bAnswerOK);
        EXPECT_EQ(strCaptions, "Yes/No");
        EXPECT_FALSE([[alert valueForKey:@"m_objDUIModalModel"] IsModal]);
        EXPECT_EQ(VisibleWindowOfClass([QDAlertWindow class]), nil);
    }
}

TEST_F(DialogSheetTest, TheBlockedWindowTakesNoClicksAndEndingASheetEndsTheSheetsOnIt)
{
    SSettingsPane pane;
    QDDUIPlatformDialog* dialog = MakeDialog(&pane);
    CWorker shower([&] { [dialog ShowDialog]; });
    NSWindow* sheet = WaitForSheetOn(m_objMainWindow);
    ASSERT_NE(sheet, nil);
    // A click into the main window reaches the block view, and the sheet takes the keys again.
    NSView* content = [m_objMainWindow contentView];
    NSView* hit = [content hitTest:NSMakePoint(40, 40)];
    EXPECT_TRUE([hit isKindOfClass:[QDDUIBlockView class]]);
    PostClick(m_objMainWindow, NSMakePoint(40, 40));
    HandlePostedEvents();
    EXPECT_TRUE(DispatchEventsUntil([sheet] { return [sheet isKeyWindow] != NO; }));

    // The framework ends the dialog while an alert is open on it: the alert ends as given up.
    std::atomic<bool> bAnswer{true};
    QDDUIDialogController* controller = [dialog GetDUIDialogController];
    CWorker asker([&] { bAnswer = [controller ShowConfirmWarningMessage:@"Overwrite the file?" titile:@"Save"]; });
    QDAlertWindow* alert = [[(QDAlertWindow*)WaitForSheetOn(sheet) retain] autorelease];
    ASSERT_TRUE([alert isKindOfClass:[QDAlertWindow class]]);
    CWorker ender([dialog] { [dialog EndDialogWithResult:2]; });
    ASSERT_TRUE(asker.Finish());
    ASSERT_TRUE(shower.Finish());
    ASSERT_TRUE(ender.Finish());
    EXPECT_FALSE(bAnswer.load());
    EXPECT_FALSE([alert isVisible]);
    EXPECT_FALSE([sheet isVisible]);
    EXPECT_FALSE([[content hitTest:NSMakePoint(40, 40)] isKindOfClass:[QDDUIBlockView class]]);
    EXPECT_EQ([m_objSheets CountOf:NSWindowWillBeginSheetNotification object:sheet], 1);
    EXPECT_EQ([m_objSheets CountOf:NSWindowDidEndSheetNotification object:sheet], 1);
}

TEST_F(DialogSheetTest, ADialogOfADialogOpensOnItsParentsWindow)
{
    SSettingsPane outerPane;
    QDDUIPlatformDialog* outer = MakeDialog(&outerPane);
    std::atomic<int> nOuter{0};
    CWorker outerShower([&] { nOuter = [outer ShowDialog]; });
    NSWindow* outerSheet = WaitForSheetOn(m_objMainWindow);
    ASSERT_NE(outerSheet, nil);

    QDDUIPlatformDialog* inner = [[[QDDUIPlatformDialog alloc] InitWithParent:[QDDUIControlMap KeyForHandle:outer]
                                                                      eventIF:m_objEvents] autorelease];
    QDControl pane = AddControl(m_objControlMap, @"Panel_Pane", inner, NSMakeRect(0, 0, 600, 60), @"Inner", m_objEvents);
    AddControl(m_objControlMap, @"Static", pane, NSMakeRect(10, 10, 300, 20), @"The device restarts after sending.", m_objEvents);
    QDControl row = AddControl(m_objControlMap, @"Panel_CtrlGroup", pane, NSMakeRect(0, 40, 600, 30), nil, m_objEvents);
    QDControl ok = AddControl(m_objControlMap, @"DefaultButton", row, NSMakeRect(500, 0, 90, 24), @"Restart", m_objEvents);
    [inner SetDialogCaption:@"Restart"];
    std::atomic<int> nInner{0};
    CWorker innerShower([&] { nInner = [inner ShowDialog]; });
    NSWindow* innerSheet = WaitForSheetOn(outerSheet);
    ASSERT_EQ(innerSheet, DialogWindow(inner));
    EXPECT_EQ(Text([innerSheet title]), "Restart");
    EXPECT_EQ([QDSheetLayer ParentWindowOfSheet:innerSheet], outerSheet);
    EXPECT_EQ([[m_objMain GetChildDialogControllerMap] count], 2u);
    ScreenshotOfWindows("dialog-on-a-dialog");

    [m_objEvents Clear];
    ClickView([[inner GetDUIDialogController] GetOKButton]);
    EXPECT_EQ(Events(), (SControlEvents{Event("Click", ok)}));
    CWorker innerEnder([inner] { [inner EndDialogWithResult:5]; });
    ASSERT_TRUE(innerShower.Finish());
    ASSERT_TRUE(innerEnder.Finish());
    EXPECT_EQ(nInner.load(), 5);
    EXPECT_TRUE(DispatchEventsUntil([outerSheet] { return [outerSheet isKeyWindow] != NO; }));
    EXPECT_FALSE(outerShower.IsDone());
    CWorker outerEnder([outer] { [outer EndDialogWithResult:1]; });
    ASSERT_TRUE(outerShower.Finish());
    ASSERT_TRUE(outerEnder.Finish());
    EXPECT_EQ(nOuter.load(), 1);
    EXPECT_EQ([[m_objMain GetChildDialogControllerMap] count], 0u);
}

TEST_F(DialogSheetTest, EndingADialogNeverShownNeitherHangsNorShowsAnything)
{
    SSettingsPane pane;
    QDDUIPlatformDialog* dialog = MakeDialog(&pane);
    CWorker ender([dialog] { [dialog EndDialogWithResult:5]; });
    ASSERT_TRUE(ender.Finish());
    EXPECT_EQ([dialog GetDUIDialogController], nil);
    EXPECT_EQ([[dialog GetDUIModalModel] GetReturn], 5);
    EXPECT_FALSE([[dialog GetDUIModalModel] IsModal]);
    // Its next showing waits for an end of its own.
    std::atomic<int> nResult{0};
    CWorker shower([&] { nResult = [dialog ShowDialog]; });
    ASSERT_NE(WaitForSheetOn(m_objMainWindow), nil);
    EXPECT_FALSE(shower.IsDone());
    CWorker closer([dialog] { [dialog EndDialogWithResult:6]; });
    ASSERT_TRUE(shower.Finish());
    ASSERT_TRUE(closer.Finish());
    EXPECT_EQ(nResult.load(), 6);
}

// The hand-off alone, without windows: the end comes from another thread as soon as the show request
// is posted, racing with the requester on its way to the wait.
TEST(ModalHandOffTest, NoEndOfAShowingIsLostIn1000Races)
{
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    QDRacingEnder* ender = [[[QDRacingEnder alloc] init] autorelease];
    ender->m_nNextResult = 1;
    [NSThread detachNewThreadSelector:@selector(Run:) toTarget:ender withObject:nil];
    QDDUIPlatformDialog* dialog = [[[QDDUIPlatformDialog alloc] InitWithParent:nil eventIF:nil] autorelease];
    constexpr int kRounds = 1000;
    std::atomic<int> nLost{0};
    std::thread requester([&] {
        for (int i = 1; i <= kRounds; ++i)
        {
            NSAutoreleasePool* round = [[NSAutoreleasePool alloc] init];
            if ([dialog ShowDialog] != i)
                ++nLost;
            [round release];
        }
    });
    requester.join();
    EXPECT_EQ(nLost.load(), 0);
    EXPECT_FALSE([[dialog GetDUIModalModel] IsModal]);
    [[NSNotificationCenter defaultCenter] removeObserver:ender];
    [ender->m_objCondition lock];
    ender->m_bStop = YES;
    [ender->m_objCondition signal];
    [ender->m_objCondition unlock];
    [pool release];
}

} // namespace
