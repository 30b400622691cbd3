// QDApp - window side
// DUIBasicPlatformMac: CDUIBasicPlatformMac, the dialog framework's platform on GNUstep: dialogs,
// message boxes and file panels.
#import "DUIBasicPlatformMac.h"

#include <mutex>

#include "DUIBasicPlatformMacFrame.h"
#import "QDDUIControlEventIF.h"
#import "QDDUIControlMap.h"
#import "QDDUIDialogController.h"
#import "QDDUIDialogMap.h"
#import "QDDUIPlatformDialog.h"
#import "QDStringBridge.h"

using namespace QDPlatformFrame;

namespace
{

// The main window dialog's controller. It is set and cleared on the main thread while workers
// read it for their message boxes: a reader retains it under the lock, and the dialog clears it
// before the controller goes.
struct SMainWindowDialogController
{
    std::mutex lock;
    QDDUIDialogController* objController = nil;
};

SMainWindowDialogController& MainWindowDialogController()
{
    static SMainWindowDialogController s_main;
    return s_main;
}

// The main window dialog's controller, retained and autoreleased; nil when there is none.
QDDUIDialogController* RetainedMainWindowDialogController()
{
    SMainWindowDialogController& main = MainWindowDialogController();
    std::lock_guard<std::mutex> guard(main.lock);
    return [[main.objController retain] autorelease];
}

NSValue* KeyOf(DUI_PLATFORM_CONTROL hHandle)
{
    return [QDDUIControlMap KeyForHandle:Pointer(hHandle)];
}

// The file name extensions of the patterns of the list (the part after the last "." of a pattern's
// last path component), each once, in the order of their first pattern. A pattern without one, or
// whose extension is the wildcard ("*", "*.*"), restricts nothing and gives none.
NSArray* FileTypeExtensions(const DUI_FILE_TYPE_LIST& types)
{
    NSMutableArray* extensions = [NSMutableArray array];
    for (const DUI_FILE_TYPE& type : types)
    {
        NSString* extension = [[ToNSString(type.second) lastPathComponent] pathExtension];
        if ([extension length] == 0 || [extension isEqualToString:@"*"] || [extensions containsObject:extension])
            continue;
        [extensions addObject:extension];
    }
    return extensions;
}

// A path argument: nil for a null or empty one.
NSString* PathOf(const char* szPath)
{
    return szPath != nullptr && *szPath != '\0' ? TextOf(szPath) : nil;
}

} // namespace

int CDUIBasicPlatformMac::ShowDialog(DUI_PLATFORM_CONTROL hDialogParent, IDUICtrlEventIF* pEventIF)
{
    return RunOperation("CDUIBasicPlatformMac::ShowDialog()", -1, [&](int& nResult) {
        QD_PLATFORM_TRACE("ShowDialog hDialogParent=%p pEventIF=%p", Pointer(hDialogParent),
                          static_cast<void*>(pEventIF));
        QDDUIControlEventIF* events = [[[QDDUIControlEventIF alloc] InitWithEventIF:pEventIF] autorelease];
        QDDUIPlatformDialog* dialog =
            [[[QDDUIPlatformDialog alloc] InitWithParent:hDialogParent != 0 ? KeyOf(hDialogParent) : nil
                                                 eventIF:events] autorelease];
        if (dialog != nil)
            nResult = ShowPlatformDialog(dialog);
    });
}

void CDUIBasicPlatformMac::SetDialogCaption(DUI_PLATFORM_CONTROL hDialog, const char* szCaption)
{
    RunOperation("CDUIBasicPlatformMac::SetDialogCaption()", [&] {
        QD_PLATFORM_TRACE("SetDialogCaption hDialog=%p szCaption=<%zu bytes>", Pointer(hDialog), Length(szCaption));
        [DialogOf(hDialog) SetDialogCaption:TextOf(szCaption)];
    });
}

void CDUIBasicPlatformMac::ResizeDialog(DUI_PLATFORM_CONTROL hDialog, int nCanvasWidth, int nCanvasHeight)
{
    RunOperation("CDUIBasicPlatformMac::ResizeDialog()", [&] {
        QD_PLATFORM_TRACE("ResizeDialog hDialog=%p nCanvasWidth=%d nCanvasHeight=%d", Pointer(hDialog), nCanvasWidth,
                          nCanvasHeight);
        [DialogOf(hDialog) ResizeDialogWithSize:NSMakeSize(nCanvasWidth, nCanvasHeight)];
    });
}

void CDUIBasicPlatformMac::EndDialog(DUI_PLATFORM_CONTROL hDialog, int nResult)
{
    RunOperation("CDUIBasicPlatformMac::EndDialog()", [&] {
        QD_PLATFORM_TRACE("EndDialog hDialog=%p nResult=%d", Pointer(hDialog), nResult);
        if (hDialog == 0)
            return;
        // Taken out before it ends: the thread that waits for it may show it again at once.
        QDDUIPlatformDialog* dialog = [m_objDialogMap TakeDialogForKey:KeyOf(hDialog)];
        [dialog EndDialogWithResult:nResult];
    });
}

void CDUIBasicPlatformMac::LockDialog(DUI_PLATFORM_CONTROL hDialog)
{
    RunOperation("CDUIBasicPlatformMac::LockDialog()", [&] {
        QD_PLATFORM_TRACE("LockDialog hDialog=%p", Pointer(hDialog));
        [DialogOf(hDialog) LockDialog];
    });
}

void CDUIBasicPlatformMac::UnlockDialog(DUI_PLATFORM_CONTROL hDialog)
{
    RunOperation("CDUIBasicPlatformMac::UnlockDialog()", [&] {
        QD_PLATFORM_TRACE("UnlockDialog hDialog=%p", Pointer(hDialog));
        [DialogOf(hDialog) UnlockDialog];
    });
}

void CDUIBasicPlatformMac::ShowErrorMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                                               const char* szTitle, bool bForce)
{
    RunOperation("CDUIBasicPlatformMac::ShowErrorMessageBox()", [&] {
        QD_PLATFORM_TRACE("ShowErrorMessageBox hDialogParent=%p szMessage=<%zu bytes> szTitle=<%zu bytes> bForce=%d",
                          Pointer(hDialogParent), Length(szMessage), Length(szTitle), bForce ? 1 : 0);
        [WindowControllerFor(hDialogParent) ShowErrorMessage:TextOf(szMessage) titile:TextOf(szTitle)];
    });
}

bool CDUIBasicPlatformMac::ShowConfirmMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                                                 const char* szTitle)
{
    return RunOperation("CDUIBasicPlatformMac::ShowConfirmMessageBox()", false, [&](bool& bResult) {
        QD_PLATFORM_TRACE("ShowConfirmMessageBox hDialogParent=%p szMessage=<%zu bytes> szTitle=<%zu bytes>",
                          Pointer(hDialogParent), Length(szMessage), Length(szTitle));
        bResult = [WindowControllerFor(hDialogParent) ShowConfirmInformationMessage:TextOf(szMessage)
                                                                             titile:TextOf(szTitle)];
    });
}

int CDUIBasicPlatformMac::Show3StateConfirmMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                                                      const char* szTitle)
{
    return RunOperation("CDUIBasicPlatformMac::Show3StateConfirmMessageBox()", -1, [&](int&) {
        QD_PLATFORM_TRACE("Show3StateConfirmMessageBox hDialogParent=%p szMessage=<%zu bytes> szTitle=<%zu bytes>",
                          Pointer(hDialogParent), Length(szMessage), Length(szTitle));
    });
}

void CDUIBasicPlatformMac::ShowInformationMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                                                     const char* szTitle)
{
    RunOperation("CDUIBasicPlatformMac::ShowInformationMessageBox()", [&] {
        QD_PLATFORM_TRACE("ShowInformationMessageBox hDialogParent=%p szMessage=<%zu bytes> szTitle=<%zu bytes>",
                          Pointer(hDialogParent), Length(szMessage), Length(szTitle));
        [WindowControllerFor(hDialogParent) ShowInformationMessage:TextOf(szMessage) titile:TextOf(szTitle)];
    });
}

bool CDUIBasicPlatformMac::ShowInformationConfirmMessageBox(DUI_PLATFORM_CONTROL hDialogParent,
                                                            const char* szMessage, const char* szTitle)
{
    return RunOperation("CDUIBasicPlatformMac::ShowInformationConfirmMessageBox()", false, [&](bool& bResult) {
        QD_PLATFORM_TRACE("ShowInformationConfirmMessageBox hDialogParent=%p szMessage=<%zu bytes> "
                          "szTitle=<%zu bytes>",
                          Pointer(hDialogParent), Length(szMessage), Length(szTitle));
        // Only over the dialog's own window: the main window dialog does not stand in.
        bResult = [[DialogOf(hDialogParent) GetDUIDialogController] ShowConfirmInformationMessage:TextOf(szMessage)
                                                                                            titile:TextOf(szTitle)];
    });
}

bool CDUIBasicPlatformMac::ShowWarningConfirmMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                                                        const char* szTitle)
{
    return RunOperation("CDUIBasicPlatformMac::ShowWarningConfirmMessageBox()", false, [&](bool& bResult) {
        QD_PLATFORM_TRACE("ShowWarningConfirmMessageBox hDialogParent=%p szMessage=<%zu bytes> szTitle=<%zu bytes>",
                          Pointer(hDialogParent), Length(szMessage), Length(szTitle));
        bResult = [WindowControllerFor(hDialogParent) ShowConfirmWarningMessage:TextOf(szMessage)
                                                                         titile:TextOf(szTitle)];
    });
}

bool CDUIBasicPlatformMac::ShowWarningYesNoMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                                                      const char* szTitle)
{
    return RunOperation("CDUIBasicPlatformMac::ShowWarningYesNoMessageBox()", false, [&](bool&) {
        QD_PLATFORM_TRACE("ShowWarningYesNoMessageBox hDialogParent=%p szMessage=<%zu bytes> szTitle=<%zu bytes>",
                          Pointer(hDialogParent), Length(szMessage), Length(szTitle));
    });
}

void CDUIBasicPlatformMac::ShowWarningMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                                                 const char* szTitle, bool bForce)
{
    RunOperation("CDUIBasicPlatformMac::ShowWarningMessageBox()", [&] {
        QD_PLATFORM_TRACE("ShowWarningMessageBox hDialogParent=%p szMessage=<%zu bytes> szTitle=<%zu bytes> "
                          "bForce=%d",
                          Pointer(hDialogParent), Length(szMessage), Length(szTitle), bForce ? 1 : 0);
        [WindowControllerFor(hDialogParent) ShowWarningMessage:TextOf(szMessage) titile:TextOf(szTitle)];
    });
}

CQDString CDUIBasicPlatformMac::ShowOpenFolderDialog(DUI_PLATFORM_CONTROL hDialogParent, const char* szTitle,
                                                     const char* szDefPath)
{
    return RunOperation("CDUIBasicPlatformMac::ShowOpenFolderDialog()", CQDString(), [&](CQDString& strResult) {
        QD_PLATFORM_TRACE("ShowOpenFolderDialog hDialogParent=%p szTitle=<%zu bytes> szDefPath=<%zu bytes>",
                          Pointer(hDialogParent), Length(szTitle), Length(szDefPath));
        // The chooser opens in the folder given; the title is not shown.
        NSString* path = [WindowControllerFor(hDialogParent) ShowChooseFolderPanelForDirectory:PathOf(szDefPath)];
        strResult = FromNSString(path);
    });
}

CQDString CDUIBasicPlatformMac::ShowSaveOpenFileDialog(DUI_PLATFORM_CONTROL hDialogParent, const char* szTitle,
                                                       const char* szDefPath, const DUI_FILE_TYPE_LIST& types,
                                                       bool bOpen)
{
    return RunOperation("CDUIBasicPlatformMac::ShowSaveOpenFileDialog()", CQDString(), [&](CQDString& strResult) {
        QD_PLATFORM_TRACE("ShowSaveOpenFileDialog hDialogParent=%p szTitle=<%zu bytes> szDefPath=<%zu bytes> "
                          "types=<%zu entries> bOpen=%d",
                          Pointer(hDialogParent), Length(szTitle), Length(szDefPath), types.size(), bOpen ? 1 : 0);
        NSString* caption = types.empty() ? nil : ToNSString(types.front().first);
        NSArray* extensions = FileTypeExtensions(types);
        if ([extensions count] == 0)
            extensions = nil;
        QDDUIDialogController* controller = WindowControllerFor(hDialogParent);
        NSString* path = bOpen ? [controller ShowOpenPanelForDirectory:PathOf(szDefPath) caption:caption
                                                                 types:extensions]
                               : [controller ShowSavePanelForDirectory:PathOf(szDefPath) caption:caption
                                                                 types:extensions];
        strResult = FromNSString(path);
    });
}

int CDUIBasicPlatformMac::ShowPlatformDialog(QDDUIPlatformDialog* objPlatformDialog)
{
    return RunOperation("CDUIBasicPlatformMac::ShowPlatformDialog()", -1, [&](int& nResult) {
        QD_PLATFORM_TRACE("ShowPlatformDialog objPlatformDialog=%p", static_cast<void*>(objPlatformDialog));
        if (objPlatformDialog == nil)
            return;
        // Registered first: the framework sets the caption and size and makes the dialog's controls
        // while the dialog starts.
        [m_objDialogMap SetDialog:objPlatformDialog forKey:[QDDUIControlMap KeyForHandle:objPlatformDialog]];
        nResult = [objPlatformDialog ShowDialog];
    });
}

void CDUIBasicPlatformMac::SetMainWindowDialogController(QDDUIDialogController* objController)
{
    SMainWindowDialogController& main = MainWindowDialogController();
    std::lock_guard<std::mutex> guard(main.lock);
    main.objController = objController;
}

QDDUIDialogController* CDUIBasicPlatformMac::GetMainWindowDialogController()
{
    SMainWindowDialogController& main = MainWindowDialogController();
    std::lock_guard<std::mutex> guard(main.lock);
    return main.objController;
}

QDDUIPlatformDialog* CDUIBasicPlatformMac::DialogOf(DUI_PLATFORM_CONTROL hDialog)
{
    return hDialog != 0 ? [m_objDialogMap DialogForKey:KeyOf(hDialog)] : nil;
}

QDDUIDialogController* CDUIBasicPlatformMac::WindowControllerFor(DUI_PLATFORM_CONTROL hDialogParent)
{
    QDDUIDialogController* controller = [DialogOf(hDialogParent) GetDUIDialogController];
    return controller != nil ? controller : RetainedMainWindowDialogController();
}
