// dui tests - support
// TestPlatform: CTestPlatform, an IDUIPlatformIF without a window system.
//
// It keeps one table of controls and one of dialogs (both under one mutex, so any thread may call
// it), records every call as a text line or only counts them, answers message boxes and choosers
// from scripted queues, blocks ShowDialog until some thread calls EndDialog, and answers 600 by
// 600 for every client size. Unknown handles get the platform's values for none. The value of a
// "Password" control never appears in the call record.
#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "DUIPlatformIF.h"
#include "QDDateTime.h"

class CTestPlatform : public IDUIPlatformIF
{
public:
    // All the platform knows of one control, as GetControl hands it out.
    struct Control
    {
        std::string strType;
        DUI_PLATFORM_CONTROL hParent = 0;
        int eAlign = 0;
        int nX = 0, nY = 0, nWidth = 0, nHeight = 0;
        IDUICtrlEventIF* pEventIF = nullptr;
        std::string strCaption, strShortcut, strPrefix, strSuffix, strValue;
        long lValue = 0;
        CQDDateTime dateTime;
        bool bHasDateTime = false;
        int nState = 0;
        bool bEnabled = true;
        bool bVisible = true;
        bool bFocus = false;
        long lMin = 0, lMax = 0;
        int nDropDownHeight = 0;
        int nSystemImage = -1;
        std::string strImage;
        std::vector<std::string> entries;
        // Texts of a list row's further columns by (row, column); column 0 is the entry itself.
        // They do not move with inserted, removed or swapped rows.
        std::map<std::pair<int, int>, std::string> cells;
        std::vector<int> selected;
        std::vector<std::pair<std::string, int>> columns;
    };
    // A message box that was shown (parent 0: over the main window).
    struct MessageBox
    {
        std::string strKind;
        DUI_PLATFORM_CONTROL hParent = 0;
        std::string strMessage, strTitle;
    };

    CTestPlatform() = default;

    // ---- test controls ----
    // true: every call is kept as a text line (GetCalls); false: calls are only counted.
    void SetRecordCalls(bool bRecord);
    std::vector<std::string> GetCalls();
    int CountOf(const std::string& strOperation);
    void ClearCalls();
    // Answers for the next confirm boxes (every bool-answering kind shares one queue; empty: false),
    // the three-state box (empty: -1) and the choosers (empty: the empty path).
    void QueueConfirmAnswer(bool bAnswer);
    void Queue3StateAnswer(int nAnswer);
    void QueueChooserAnswer(const std::string& strPath);
    std::vector<MessageBox> GetMessageBoxes();
    // A copy of the control's record; false for an unknown handle.
    bool GetControl(DUI_PLATFORM_CONTROL hControl, Control& out);
    // The handles of the controls of a type, in creation order (under the parent when it is not 0).
    std::vector<DUI_PLATFORM_CONTROL> FindControls(const std::string& strType, DUI_PLATFORM_CONTROL hParent = 0);
    bool IsDialog(DUI_PLATFORM_CONTROL hDialog);
    std::string GetDialogCaption(DUI_PLATFORM_CONTROL hDialog);
    // Waits until a dialog is open (its OnCreated and OnFirstActive have run, so a user could see
    // it) and not yet ended; the newest such dialog's handle, 0 after the time-out.
    DUI_PLATFORM_CONTROL WaitForOpenDialog(int nTimeoutMs);
    // A user action on the control: OnPlatformEvent of its event interface (false when unknown).
    bool RaiseUserEvent(DUI_PLATFORM_CONTROL hControl, const char* szEventName);

    // ---- IDUIPlatformIF ----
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
    void GetClientSize(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int* pnWidth, int* pnHeight,
                       int nRow, int nColumn) override;
    void ShowErrorMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage, const char* szTitle,
                             bool bForce) override;
    bool ShowConfirmMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                               const char* szTitle) override;
    int Show3StateConfirmMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                                    const char* szTitle) override;
    void ShowInformationMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                                   const char* szTitle) override;
    bool ShowInformationConfirmMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                                          const char* szTitle) override;
    bool ShowWarningConfirmMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                                      const char* szTitle) override;
    bool ShowWarningYesNoMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                                    const char* szTitle) override;
    void ShowWarningMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage, const char* szTitle,
                               bool bForce) override;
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
    void PostControlEvent(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nEventId,
                          void* pParam) override;
    void DUIEventCallback(DUI_PLATFORM_CONTROL hControl, const char* szEventName, void* pParam) override;

private:
    static constexpr DUI_PLATFORM_CONTROL FIRST_HANDLE = 0x1000;
    static constexpr DUI_PLATFORM_CONTROL HANDLE_STEP = 0x10;

    struct Dialog
    {
        DUI_PLATFORM_CONTROL hParent = 0;
        IDUICtrlEventIF* pEventIF = nullptr;
        std::string strCaption;
        int nWidth = 0, nHeight = 0;
        bool bLocked = false;
        bool bShown = false;
        bool bEnded = false;
        int nResult = 0;
    };

    // The helpers below are called with m_Mutex held.

    // Counts the call and, when recording, keeps "Operation(arguments)" with the arguments in
    // their stream form (a null text as the empty one).
    template <class... TArgs> void Note(const char* szOperation, const TArgs&... args);
    // The control of a handle, or null.
    Control* Find(DUI_PLATFORM_CONTROL hControl);
    // The next handle; controls and dialogs share one sequence.
    DUI_PLATFORM_CONTROL NewHandle();
    // A known dialog stays the parent, anything else becomes 0 (the main window).
    DUI_PLATFORM_CONTROL BoxParent(DUI_PLATFORM_CONTROL hDialogParent) const;
    void ShowAlert(const char* szKind, DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                   const char* szTitle);
    bool ShowConfirm(const char* szKind, DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                     const char* szTitle);
    // The next scripted chooser answer, the empty path when none is queued.
    CQDString TakeChooserAnswer();

    std::mutex m_Mutex;
    std::condition_variable m_DialogChanged;
    // By handle, which is also the order the controls were made in.
    std::map<DUI_PLATFORM_CONTROL, Control> m_Controls;
    std::map<DUI_PLATFORM_CONTROL, Dialog> m_Dialogs;
    DUI_PLATFORM_CONTROL m_hNext = FIRST_HANDLE;
    bool m_bRecord = true;
    std::vector<std::string> m_Calls;
    // By the operation's name; the names are literals, which live as long as the program.
    std::unordered_map<std::string_view, int> m_Counts;
    std::deque<bool> m_ConfirmAnswers;
    std::deque<int> m_3StateAnswers;
    std::deque<std::string> m_ChooserAnswers;
    std::vector<MessageBox> m_MessageBoxes;
};
