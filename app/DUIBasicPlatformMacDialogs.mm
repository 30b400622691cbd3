// QDApp - window side
// DUIBasicPlatformMac: CDUIBasicPlatformMac, the dialog framework's platform on GNUstep: dialogs,
// message boxes and file panels.
#import "DUIBasicPlatformMac.h"

#include <atomic>

#include "DUIBasicPlatformMacFrame.h"
#import "QDDUIControlMap.h"
#import "QDDUIDialogMap.h"

using namespace QDPlatformFrame;

namespace
{

std::atomic<QDDUIDialogController*>& MainWindowDialogController()
{
    static std::atomic<QDDUIDialogController*> s_objController{nil};
    return s_objController;
}

} // namespace

// TODO: dialogs, message boxes and panels are shown through the platform dialog and its window
// controller, which the dialog windows' code brings; until then nothing is shown and each answers
// its value for none.

int CDUIBasicPlatformMac::ShowDialog(DUI_PLATFORM_CONTROL hDialogParent, IDUICtrlEventIF* pEventIF)
{
    return RunOperation("CDUIBasicPlatformMac::ShowDialog()", -1, [&](int&) {
        QD_PLATFORM_TRACE("ShowDialog hDialogParent=%p pEventIF=%p", Pointer(hDialogParent),
                          static_cast<void*>(pEventIF));
    });
}

void CDUIBasicPlatformMac::SetDialogCaption(DUI_PLATFORM_CONTROL hDialog, const char* szCaption)
{
    RunOperation("CDUIBasicPlatformMac::SetDialogCaption()", [&] {
        QD_PLATFORM_TRACE("SetDialogCaption hDialog=%p szCaption=<%zu bytes>", Pointer(hDialog), Length(szCaption));
    });
}

void CDUIBasicPlatformMac::ResizeDialog(DUI_PLATFORM_CONTROL hDialog, int nCanvasWidth, int nCanvasHeight)
{
    RunOperation("CDUIBasicPlatformMac::ResizeDialog()", [&] {
        QD_PLATFORM_TRACE("ResizeDialog hDialog=%p nCanvasWidth=%d nCanvasHeight=%d", Pointer(hDialog), nCanvasWidth,
                          nCanvasHeight);
    });
}

void CDUIBasicPlatformMac::EndDialog(DUI_PLATFORM_CONTROL hDialog, int nResult)
{
    RunOperation("CDUIBasicPlatformMac::EndDialog()", [&] {
        QD_PLATFORM_TRACE("EndDialog hDialog=%p nResult=%d", Pointer(hDialog), nResult);
    });
}

void CDUIBasicPlatformMac::LockDialog(DUI_PLATFORM_CONTROL hDialog)
{
    RunOperation("CDUIBasicPlatformMac::LockDialog()",
                 [&] { QD_PLATFORM_TRACE("LockDialog hDialog=%p", Pointer(hDialog)); });
}

void CDUIBasicPlatformMac::UnlockDialog(DUI_PLATFORM_CONTROL hDialog)
{
    RunOperation("CDUIBasicPlatformMac::UnlockDialog()",
                 [&] { QD_PLATFORM_TRACE("UnlockDialog hDialog=%p", Pointer(hDialog)); });
}

void CDUIBasicPlatformMac::ShowErrorMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                                               const char* szTitle, bool bForce)
{
    RunOperation("CDUIBasicPlatformMac::ShowErrorMessageBox()", [&] {
        QD_PLATFORM_TRACE("ShowErrorMessageBox hDialogParent=%p szMessage=<%zu bytes> szTitle=<%zu bytes> bForce=%d",
                          Pointer(hDialogParent), Length(szMessage), Length(szTitle), bForce ? 1 : 0);
    });
}

bool CDUIBasicPlatformMac::ShowConfirmMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                                                 const char* szTitle)
{
    return RunOperation("CDUIBasicPlatformMac::ShowConfirmMessageBox()", false, [&](bool&) {
        QD_PLATFORM_TRACE("ShowConfirmMessageBox hDialogParent=%p szMessage=<%zu bytes> szTitle=<%zu bytes>",
                          Pointer(hDialogParent), Length(szMessage), Length(szTitle));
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
    });
}

bool CDUIBasicPlatformMac::ShowInformationConfirmMessageBox(DUI_PLATFORM_CONTROL hDialogParent,
                                                            const char* szMessage, const char* szTitle)
{
    return RunOperation("CDUIBasicPlatformMac::ShowInformationConfirmMessageBox()", false, [&](bool&) {
        QD_PLATFORM_TRACE("ShowInformationConfirmMessageBox hDialogParent=%p szMessage=<%zu bytes> "
                          "szTitle=<%zu bytes>",
                          Pointer(hDialogParent), Length(szMessage), Length(szTitle));
    });
}

bool CDUIBasicPlatformMac::ShowWarningConfirmMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                                                        const char* szTitle)
{
    return RunOperation("CDUIBasicPlatformMac::ShowWarningConfirmMessageBox()", false, [&](bool&) {
        QD_PLATFORM_TRACE("ShowWarningConfirmMessageBox hDialogParent=%p szMessage=<%zu bytes> szTitle=<%zu bytes>",
                          Pointer(hDialogParent), Length(szMessage), Length(szTitle));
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
    });
}

CQDString CDUIBasicPlatformMac::ShowOpenFolderDialog(DUI_PLATFORM_CONTROL hDialogParent, const char* szTitle,
                                                     const char* szDefPath)
{
    return RunOperation("CDUIBasicPlatformMac::ShowOpenFolderDialog()", CQDString(), [&](CQDString&) {
        QD_PLATFORM_TRACE("ShowOpenFolderDialog hDialogParent=%p szTitle=<%zu bytes> szDefPath=<%zu bytes>",
                          Pointer(hDialogParent), Length(szTitle), Length(szDefPath));
    });
}

CQDString CDUIBasicPlatformMac::ShowSaveOpenFileDialog(DUI_PLATFORM_CONTROL hDialogParent, const char* szTitle,
                                                       const char* szDefPath, const DUI_FILE_TYPE_LIST& types,
                                                       bool bOpen)
{
    return RunOperation("CDUIBasicPlatformMac::ShowSaveOpenFileDialog()", CQDString(), [&](CQDString&) {
        QD_PLATFORM_TRACE("ShowSaveOpenFileDialog hDialogParent=%p szTitle=<%zu bytes> szDefPath=<%zu bytes> "
                          "types=<%zu entries> bOpen=%d",
                          Pointer(hDialogParent), Length(szTitle), Length(szDefPath), types.size(), bOpen ? 1 : 0);
    });
}

int CDUIBasicPlatformMac::ShowPlatformDialog(QDDUIPlatformDialog* objPlatformDialog)
{
    return RunOperation("CDUIBasicPlatformMac::ShowPlatformDialog()", -1, [&](int&) {
        QD_PLATFORM_TRACE("ShowPlatformDialog objPlatformDialog=%p", static_cast<void*>(objPlatformDialog));
    });
}

void CDUIBasicPlatformMac::SetMainWindowDialogController(QDDUIDialogController* objController)
{
    MainWindowDialogController() = objController;
}

QDDUIDialogController* CDUIBasicPlatformMac::GetMainWindowDialogController()
{
    return MainWindowDialogController();
}

QDDUIPlatformDialog* CDUIBasicPlatformMac::DialogOf(DUI_PLATFORM_CONTROL hDialog)
{
    if (hDialog == 0)
        return nil;
    return [m_objDialogMap DialogForKey:[QDDUIControlMap KeyForHandle:Pointer(hDialog)]];
}

QDDUIDialogController* CDUIBasicPlatformMac::WindowControllerFor(DUI_PLATFORM_CONTROL hDialogParent)
{
    return GetMainWindowDialogController();
}
