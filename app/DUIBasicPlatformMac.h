// QDApp - window side
// DUIBasicPlatformMac: CDUIBasicPlatformMac, the dialog framework's platform on GNUstep.
#pragma once

#import <Foundation/Foundation.h>

#include <memory>

#include "DUIPlatformIF.h"
#import "QDDUIControlProtocols.h"

@class QDDUIControlMap;
@class QDDUIDialogController;
@class QDDUIDialogMap;
@class QDDUIPlatformDialog;

// CDUIBasicPlatformMac: the one IDUIPlatformIF of the application. The framework's handles are the
// addresses of the Cocoa objects: a platform control (made by the shared QDDUIPlatformControlFactory
// and kept in the control map) or a platform dialog (kept in the dialog map while it is shown). An
// operation turns the handle back into its object and forwards to the object's method; a handle in
// neither map finds nothing, and the operation then does nothing and answers the interface's value
// for none. The operations that change what a control shows post QDDUIChangeNotification (object
// nil, userInfo DUIControlKey: the NSValue of the handle) on the calling thread, so that the pane
// views redraw the control on the main thread; the bridge itself touches no view. Dialogs, message
// boxes and file panels are shown as sheets by the objects of the dialog windows, the calling
// worker thread waiting for the user.
//
// Every operation runs in an autorelease pool of its own and lets no exception out (an EQDException
// is traced and released with Delete). With tracing on, each writes one line naming its arguments:
// handles as pointers, texts (values, captions, messages, paths) only by their length, so that no
// value of a "Password" control reaches the trace; type and event names are written as they are.
// Any thread may call it; ShowDialog and the message boxes and panels that show something wait for
// the main thread and must not be called on it.
class CDUIBasicPlatformMac : public IDUIPlatformIF
{
public:
    // Both maps empty.
    CDUIBasicPlatformMac();
    // Releases both maps, and with them every control and dialog still registered.
    ~CDUIBasicPlatformMac() override;
    CDUIBasicPlatformMac(const CDUIBasicPlatformMac&) = delete;
    CDUIBasicPlatformMac& operator=(const CDUIBasicPlatformMac&) = delete;

    // ---- IDUIPlatformIF, in its order ----
    DUI_PLATFORM_CONTROL CreatePlatformControl(const char* szControlType, DUI_PLATFORM_CONTROL hParent, int eAlign,
                                               int nX, int nY, int nWidth, int nHeight,
                                               IDUICtrlEventIF* pEventIF) override;
    void DestroyPlatformControl(const char* szControlType, DUI_PLATFORM_CONTROL hControl) override;
    int ShowDialog(DUI_PLATFORM_CONTROL hDialogParent, IDUICtrlEventIF* pEventIF) override;
    void SetDialogCaption(DUI_PLATFORM_CONTROL hDialog, const char* szCaption) override;
    void ResizeDialog(DUI_PLATFORM_CONTROL hDialog, int nCanvasWidth, int nCanvasHeight) override;
    void EndDialog(DUI_PLATFORM_CONTROL hDialog, int nResult) override;
    void LockDialog(DUI_PLATFORM_CONTROL hDialog) override;
    void UnlockDialog(DUI_PLATFORM_CONTROL hDialog) override;
    void MoveControl(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nX, int nY, int nWidth,
                     int nHeight) override;
    void SetCaption(const char* szControlType, DUI_PLATFORM_CONTROL hControl, const char* szCaption,
                    const char* szShortcut, int nRow, int nColumn) override;
    void SetPrefix(const char* szControlType, DUI_PLATFORM_CONTROL hControl, const char* szPrefix, int nRow,
                   int nColumn) override;
    void SetSuffix(const char* szControlType, DUI_PLATFORM_CONTROL hControl, const char* szSuffix, int nRow,
                   int nColumn) override;
    void SetImage(const char* szControlType, DUI_PLATFORM_CONTROL hControl, IQDStream* pImageData, int nRow,
                  int nColumn) override;
    void SetSystemImage(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int eSystemImageType) override;
    void SetAnimation(const char* szControlType, DUI_PLATFORM_CONTROL hControl, IQDStream* pImageData, int nRow,
                      int nColumn) override;
    void SetValueString(const char* szControlType, DUI_PLATFORM_CONTROL hControl, const char* szValue, int nRow,
                        int nColumn) override;
    void GetValueString(const char* szControlType, DUI_PLATFORM_CONTROL hControl, CQDString* pValue, int nRow,
                        int nColumn) override;
    void SetValueLong(const char* szControlType, DUI_PLATFORM_CONTROL hControl, long lValue, int nRow,
                      int nColumn) override;
    long GetValueLong(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nRow, int nColumn) override;
    void SetDateTime(const char* szControlType, DUI_PLATFORM_CONTROL hControl, CQDDateTime* pValue, int nRow,
                     int nColumn) override;
    void GetDateTime(const char* szControlType, DUI_PLATFORM_CONTROL hControl, CQDDateTime* pValue, int nRow,
                     int nColumn) override;
    void SetState(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nState, int nRow,
                  int nColumn) override;
    int GetState(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nRow, int nColumn) override;
    void SetEnabled(const char* szControlType, DUI_PLATFORM_CONTROL hControl, bool bValue, int nRow,
                    int nColumn) override;
    bool IsEnabled(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nRow, int nColumn) override;
    void SetVisible(const char* szControlType, DUI_PLATFORM_CONTROL hControl, bool bValue, int nRow,
                    int nColumn) override;
    bool IsVisible(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nRow, int nColumn) override;
    bool SetFocus(const char* szControlType, DUI_PLATFORM_CONTROL hControl) override;
    bool IsFocus(const char* szControlType, DUI_PLATFORM_CONTROL hControl) override;
    void ClearEnumList(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nRow, int nColumn) override;
    void SetRange(const char* szControlType, DUI_PLATFORM_CONTROL hControl, long lMin, long lMax, int nRow,
                  int nColumn) override;
    void SetDropDownHeight(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nItemCount, int nRow,
                           int nColumn) override;
    // 600 by 600 for every control, known or not.
    void GetClientSize(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int* pnWidth, int* pnHeight,
                       int nRow, int nColumn) override;
    void ShowErrorMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage, const char* szTitle,
                             bool bForce) override;
    bool ShowConfirmMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                               const char* szTitle) override;
    // Shows nothing: -1.
    int Show3StateConfirmMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                                    const char* szTitle) override;
    void ShowInformationMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                                   const char* szTitle) override;
    bool ShowInformationConfirmMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                                          const char* szTitle) override;
    bool ShowWarningConfirmMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                                      const char* szTitle) override;
    // Shows nothing: false.
    bool ShowWarningYesNoMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                                    const char* szTitle) override;
    void ShowWarningMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage, const char* szTitle,
                               bool bForce) override;
    // The bytes compared exactly (a null path as the empty one): -1, 0 or 1.
    int CompareFilePath(const char* szFilePath1, const char* szFilePath2) override;
    CQDString ShowOpenFolderDialog(DUI_PLATFORM_CONTROL hDialogParent, const char* szTitle,
                                   const char* szDefPath) override;
    CQDString ShowSaveOpenFileDialog(DUI_PLATFORM_CONTROL hDialogParent, const char* szTitle, const char* szDefPath,
                                     const DUI_FILE_TYPE_LIST& types, bool bOpen) override;
    void AddColumn(const char* szControlType, DUI_PLATFORM_CONTROL hControl, const char* szCaption,
                   int nWidth) override;
    void Sort(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nColumn, int eOrder) override;
    void InsertString(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nIndex,
                      const char* szValue) override;
    void RemoveAt(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nIndex) override;
    void AddItemString(const char* szControlType, DUI_PLATFORM_CONTROL hControl, const char* szValue) override;
    void RemoveAll(const char* szControlType, DUI_PLATFORM_CONTROL hControl) override;
    int GetCount(const char* szControlType, DUI_PLATFORM_CONTROL hControl) override;
    void SelectItem(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nIndex) override;
    void UpSelected(const char* szControlType, DUI_PLATFORM_CONTROL hControl) override;
    void DownSelected(const char* szControlType, DUI_PLATFORM_CONTROL hControl) override;
    void ClearSelected(const char* szControlType, DUI_PLATFORM_CONTROL hControl) override;
    int GetSelectedIndex(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nIndex) override;
    int GetSelectedCount(const char* szControlType, DUI_PLATFORM_CONTROL hControl) override;
    // The control's event object calls the framework's OnIODataChanged at once, on this thread.
    void PostControlEvent(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nEventId,
                          void* pParam) override;
    // Only traced.
    void DUIEventCallback(DUI_PLATFORM_CONTROL hControl, const char* szEventName, void* pParam) override;

    // ---- the window side's own ----
    // The map of every platform control; the dialog windows are built from it.
    virtual QDDUIControlMap* GetControlMap();
    // The map of the platform dialogs being shown.
    virtual QDDUIDialogMap* GetDialogMap();
    // Registers the dialog under its handle, then shows it (its ShowDialog), waiting until it ends:
    // the result given to EndDialog, or -1 when that dialog is being shown already (it then stays
    // registered).
    virtual int ShowPlatformDialog(QDDUIPlatformDialog* objPlatformDialog);
    // Registers a platform control made elsewhere (a dialog window's own button) under its handle.
    virtual void AddPlatformControl(id<QDDUIPlatformControlIFProtocol> objControl);
    virtual void RemovePlatformControl(id<QDDUIPlatformControlIFProtocol> objControl);

    // The window controller of the dialog serving as the application's main window, not retained;
    // message boxes and panels whose parent dialog gives no window controller are shown on it.
    static void SetMainWindowDialogController(QDDUIDialogController* objController);
    static QDDUIDialogController* GetMainWindowDialogController();

private:
    // The control or, else, the platform dialog of the handle; nil for any other handle (0 too).
    id ObjectOf(DUI_PLATFORM_CONTROL hHandle);
    // The platform dialog of the handle, retained and autoreleased; nil when the map has none.
    QDDUIPlatformDialog* DialogOf(DUI_PLATFORM_CONTROL hDialog);
    // The window controller that shows the message boxes and panels over the dialog of the handle:
    // the dialog's own, else the main window dialog's; nil when there is neither.
    QDDUIDialogController* WindowControllerFor(DUI_PLATFORM_CONTROL hDialogParent);

    // The change notification of the control of the handle, made at its first change and posted
    // again at each later one (retained and autoreleased); ForgetChange lets it go.
    NSNotification* ChangeNotificationOf(DUI_PLATFORM_CONTROL hControl);
    void ForgetChange(DUI_PLATFORM_CONTROL hControl);
    // Posts the control's change notification, on this thread.
    void PostChange(DUI_PLATFORM_CONTROL hControl);

    struct SChangeNotifications;

    QDDUIControlMap* m_objControlMap;
    QDDUIDialogMap* m_objDialogMap;
    std::unique_ptr<SChangeNotifications> m_pChanges;
};
