// dui - dialog framework
// DUIPlatformIF: IDUIPlatformIF, the only road from the dialog framework to the window system.
//
// The window side implements it once; the controls, containers, dialogs, the factory and the
// dialog logics of the configuration side call it. Handles are made by the platform and only
// stored and handed back by the framework. Text arguments are UTF-8 and a null text counts as the
// empty text. No operation throws; an unknown handle does nothing and answers the value for none
// (0 for GetCount and CreatePlatformControl; -1 for GetValueLong, GetState, GetSelectedIndex and
// GetSelectedCount; false for the bool queries; an unchanged output for GetValueString and
// GetDateTime; an empty path for the choosers).
//
// The platform is called from worker threads (event threads, the dialog manager's thread, the
// configuration task threads): it accepts every operation on any thread, keeps its handle tables
// safe against concurrent use and brings visible changes onto the window thread itself. ShowDialog,
// the message boxes and the choosers block the calling worker thread until the user answered.
//
// No operation of the framework hands the value of a "Password" control to a trace, and an
// implementation traces no such value either.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "QDString.h"

class CQDDateTime;
class IQDStream;
class IDUICtrlEventIF;

// The opaque handle of a native control or dialog window; 0 means none. Never dereferenced.
using DUI_PLATFORM_CONTROL = uintptr_t;

// One entry of a file chooser's type list: a description and a pattern such as "*.csv".
using DUI_FILE_TYPE = std::pair<CQDString, CQDString>;
// The file-type list of the file chooser, in order; an empty list restricts nothing.
using DUI_FILE_TYPE_LIST = std::vector<DUI_FILE_TYPE>;

// Check states of SetState / GetState.
enum DUI_CHECK_STATE : int
{
    DUI_CHECK_OFF = 0,
    DUI_CHECK_ON = 1,
    DUI_CHECK_MIXED = 2,
};

// Text alignment of a new control; any other value keeps the platform's natural alignment.
enum DUI_TEXT_ALIGN : int
{
    DUI_ALIGN_LEFT = 0,
    DUI_ALIGN_CENTER = 1,
    DUI_ALIGN_RIGHT = 2,
};

// The event id that PostControlEvent hands back: the bound value changed and is shown again.
constexpr int DUI_EVENT_IODATA_CHANGED = 2;

// IDUIPlatformIF: the window-system bridge (59 operations, in this order). "Posts an update" in
// a comment means the platform brings the change onto the screen on the window thread.
class IDUIPlatformIF
{
public:
    virtual ~IDUIPlatformIF() = default;

    // ---- controls and dialog windows ----
    // The native control for the type name inside the parent at the rectangle; its events go to
    // pEventIF. 0 when no native control exists for the type name or it cannot be made.
    virtual DUI_PLATFORM_CONTROL CreatePlatformControl(const char* szControlType, DUI_PLATFORM_CONTROL hParent,
                                                       int eAlign, int nX, int nY, int nWidth, int nHeight,
                                                       IDUICtrlEventIF* pEventIF) = 0;
    virtual void DestroyPlatformControl(const char* szControlType, DUI_PLATFORM_CONTROL hControl) = 0;
    // A modal dialog over the parent: calls pEventIF->OnCreated(hDialog) while it is built and
    // OnFirstActive(hDialog) once; blocks the calling worker thread until EndDialog for it and
    // returns the result given there.
    virtual int ShowDialog(DUI_PLATFORM_CONTROL hDialogParent, IDUICtrlEventIF* pEventIF) = 0;
    virtual void SetDialogCaption(DUI_PLATFORM_CONTROL hDialog, const char* szCaption) = 0;
    // The content size of the dialog window.
    virtual void ResizeDialog(DUI_PLATFORM_CONTROL hDialog, int nCanvasWidth, int nCanvasHeight) = 0;
    // Closes the dialog, makes its ShowDialog return nResult and forgets the handle.
    virtual void EndDialog(DUI_PLATFORM_CONTROL hDialog, int nResult) = 0;
    virtual void LockDialog(DUI_PLATFORM_CONTROL hDialog) = 0;
    virtual void UnlockDialog(DUI_PLATFORM_CONTROL hDialog) = 0;
    virtual void MoveControl(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nX, int nY, int nWidth,
                             int nHeight) = 0;

    // ---- texts, images and values ----
    // Posts an update; the shortcut text may be ignored.
    virtual void SetCaption(const char* szControlType, DUI_PLATFORM_CONTROL hControl, const char* szCaption,
                            const char* szShortcut, int nRow, int nColumn) = 0;
    // Posts an update.
    virtual void SetPrefix(const char* szControlType, DUI_PLATFORM_CONTROL hControl, const char* szPrefix, int nRow,
                           int nColumn) = 0;
    // Posts an update.
    virtual void SetSuffix(const char* szControlType, DUI_PLATFORM_CONTROL hControl, const char* szSuffix, int nRow,
                           int nColumn) = 0;
    // Reads the whole stream as an image file; an empty stream changes nothing. Posts an update.
    virtual void SetImage(const char* szControlType, DUI_PLATFORM_CONTROL hControl, IQDStream* pImageData, int nRow,
                          int nColumn) = 0;
    virtual void SetSystemImage(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int eSystemImageType) = 0;
    virtual void SetAnimation(const char* szControlType, DUI_PLATFORM_CONTROL hControl, IQDStream* pImageData,
                              int nRow, int nColumn) = 0;
    // Posts an update.
    virtual void SetValueString(const char* szControlType, DUI_PLATFORM_CONTROL hControl, const char* szValue,
                                int nRow, int nColumn) = 0;
    // Assigns the shown text; an unknown handle or a control without text leaves *pValue as it was.
    virtual void GetValueString(const char* szControlType, DUI_PLATFORM_CONTROL hControl, CQDString* pValue,
                                int nRow, int nColumn) = 0;
    // Posts an update.
    virtual void SetValueLong(const char* szControlType, DUI_PLATFORM_CONTROL hControl, long lValue, int nRow,
                              int nColumn) = 0;
    // -1 for an unknown handle.
    virtual long GetValueLong(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nRow, int nColumn) = 0;
    // Year to second of the value. Posts an update.
    virtual void SetDateTime(const char* szControlType, DUI_PLATFORM_CONTROL hControl, CQDDateTime* pValue,
                             int nRow, int nColumn) = 0;
    // Assigns the shown year to second; an unknown handle leaves *pValue as it was.
    virtual void GetDateTime(const char* szControlType, DUI_PLATFORM_CONTROL hControl, CQDDateTime* pValue,
                             int nRow, int nColumn) = 0;
    // 0 off, 1 on, any other value mixed. Posts an update.
    virtual void SetState(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nState, int nRow,
                          int nColumn) = 0;
    // 0, 1 or 2; -1 for an unknown handle.
    virtual int GetState(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nRow, int nColumn) = 0;

    // ---- enabled, visible, focus, entries and size ----
    // Posts an update.
    virtual void SetEnabled(const char* szControlType, DUI_PLATFORM_CONTROL hControl, bool bValue, int nRow,
                            int nColumn) = 0;
    virtual bool IsEnabled(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nRow, int nColumn) = 0;
    // Posts an update.
    virtual void SetVisible(const char* szControlType, DUI_PLATFORM_CONTROL hControl, bool bValue, int nRow,
                            int nColumn) = 0;
    virtual bool IsVisible(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nRow, int nColumn) = 0;
    // True when the control took the keyboard focus.
    virtual bool SetFocus(const char* szControlType, DUI_PLATFORM_CONTROL hControl) = 0;
    virtual bool IsFocus(const char* szControlType, DUI_PLATFORM_CONTROL hControl) = 0;
    // Removes every entry of a choice control. Posts an update.
    virtual void ClearEnumList(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nRow, int nColumn) = 0;
    virtual void SetRange(const char* szControlType, DUI_PLATFORM_CONTROL hControl, long lMin, long lMax, int nRow,
                          int nColumn) = 0;
    virtual void SetDropDownHeight(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nItemCount,
                                   int nRow, int nColumn) = 0;
    virtual void GetClientSize(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int* pnWidth,
                               int* pnHeight, int nRow, int nColumn) = 0;

    // ---- message boxes: over the dialog, or over the main window for a 0 or unknown parent ----
    // bForce has no effect.
    virtual void ShowErrorMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage, const char* szTitle,
                                     bool bForce) = 0;
    // True when the user accepted.
    virtual bool ShowConfirmMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                                       const char* szTitle) = 0;
    // The chosen button; the codes are the implementation's.
    virtual int Show3StateConfirmMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                                            const char* szTitle) = 0;
    virtual void ShowInformationMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                                           const char* szTitle) = 0;
    // Shown only over a known dialog: a 0 or unknown parent shows nothing and answers false.
    virtual bool ShowInformationConfirmMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                                                  const char* szTitle) = 0;
    virtual bool ShowWarningConfirmMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                                              const char* szTitle) = 0;
    // True for yes.
    virtual bool ShowWarningYesNoMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                                            const char* szTitle) = 0;
    virtual void ShowWarningMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                                       const char* szTitle, bool bForce) = 0;

    // ---- files ----
    // Negative, 0 or positive. The bytes are compared exactly: on this system's file systems
    // two paths that differ in letter case name two different files.
    virtual int CompareFilePath(const char* szFilePath1, const char* szFilePath2) = 0;
    // The chosen folder, empty when cancelled.
    virtual CQDString ShowOpenFolderDialog(DUI_PLATFORM_CONTROL hDialogParent, const char* szTitle,
                                           const char* szDefPath) = 0;
    // Open panel with bOpen, else save panel, restricted to the extensions of the list; the chosen
    // path, empty when cancelled.
    virtual CQDString ShowSaveOpenFileDialog(DUI_PLATFORM_CONTROL hDialogParent, const char* szTitle,
                                             const char* szDefPath, const DUI_FILE_TYPE_LIST& types,
                                             bool bOpen) = 0;

    // ---- lists ----
    virtual void AddColumn(const char* szControlType, DUI_PLATFORM_CONTROL hControl, const char* szCaption,
                           int nWidth) = 0;
    // eOrder 1 ascending, 0 nothing, any other value descending.
    virtual void Sort(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nColumn, int eOrder) = 0;
    // Inserts before position nIndex. Posts an update.
    virtual void InsertString(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nIndex,
                              const char* szValue) = 0;
    // A negative index does nothing. Posts an update.
    virtual void RemoveAt(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nIndex) = 0;
    // Posts an update.
    virtual void AddItemString(const char* szControlType, DUI_PLATFORM_CONTROL hControl, const char* szValue) = 0;
    // Posts an update.
    virtual void RemoveAll(const char* szControlType, DUI_PLATFORM_CONTROL hControl) = 0;
    // 0 for an unknown handle.
    virtual int GetCount(const char* szControlType, DUI_PLATFORM_CONTROL hControl) = 0;
    // Posts an update.
    virtual void SelectItem(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nIndex) = 0;
    // Posts an update.
    virtual void UpSelected(const char* szControlType, DUI_PLATFORM_CONTROL hControl) = 0;
    // Posts an update.
    virtual void DownSelected(const char* szControlType, DUI_PLATFORM_CONTROL hControl) = 0;
    // Posts an update.
    virtual void ClearSelected(const char* szControlType, DUI_PLATFORM_CONTROL hControl) = 0;
    // The index of the nIndex-th selected entry; -1 when none or for an unknown handle.
    virtual int GetSelectedIndex(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nIndex) = 0;
    // -1 for an unknown handle.
    virtual int GetSelectedCount(const char* szControlType, DUI_PLATFORM_CONTROL hControl) = 0;

    // ---- events ----
    // Calls OnIODataChanged(hControl, nEventId, pParam) of the control's event interface (it may do
    // so on the calling thread). Unknown handle: nothing.
    virtual void PostControlEvent(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nEventId,
                                  void* pParam) = 0;
    // The hook after the event thread has run the action of an event.
    virtual void DUIEventCallback(DUI_PLATFORM_CONTROL hControl, const char* szEventName, void* pParam) = 0;
};
