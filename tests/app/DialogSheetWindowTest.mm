// Window side: the dialog framework's dialogs as sheets over the main window: a worker shows a
// dialog and waits, a nested alert on it, the answers, the sheets' notifications, early ends and
// second requests, and the messages of the main window on the window that owns them.
#import <AppKit/AppKit.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#import "QDAlertWindow.h"
#import "QDDUIControlMap.h"
#import "QDDUIDialogController.h"
#import "QDDUIModalModel.h"
#import "QDDUIPlatformAlert.h"
#import "QDDUIPlatformDialog.h"
#import "QDMainWindowController.h"
#import "QDNotificationNames.h"
#import "QDSheetLayer.h"
#import "support/ControlsBundle.h"
#import "support/DialogWindowSupport.h"
#import "support/ListChoice.h"
#import "support/WindowTestSupport.h"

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

} // namespace
