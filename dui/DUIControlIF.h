// dui - dialog framework
// DUIControlIF: IDUIControlIF, a control of a generated dialog as the framework sees it.
#pragma once

#include "DUILayoutIF.h"
#include "DUIPlatformIF.h"
#include "QDString.h"

class CDUIEnumList;
class CDUIIOData;
class CDUITable;
class CQDScriptParams;
class CQDVariant;
class IQDStream;

// IDUIControlIF: one object per node of a pane, made by a factory and ended only by Destroy.
// Operations with a row and a column address a cell of a list or table control; plain controls
// get 0 and 0. Message boxes and choosers open over the control's dialog.
class IDUIControlIF
{
public:
    virtual ~IDUIControlIF() = default;

    // The layout interface of a container, else null.
    virtual IDUILayoutIF* GetLayoutIF() = 0;
    virtual DUI_LAYOUT_RECTS GetLayoutRects() = 0;
    // Range from the item's data type, then its value; null does nothing.
    virtual void UpdateFromIOData(CDUIIOData* pIOData) = 0;
    // Stores the shown value into the item; null does nothing.
    virtual void ReadToIOData(CDUIIOData* pIOData) = 0;
    // Passes the event to the platform's PostControlEvent for this control.
    virtual void PostPlatformEvent(int nEventId, void* pParam) = 0;
    // Queues the named event of the control's node on its pane's event thread.
    virtual void FireEvent(const CQDString& strEventName, CQDScriptParams* pInitParam,
                           DUI_PLATFORM_CONTROL hControl) = 0;
    virtual void SetListItems(CDUITable* pTable) = 0;
    virtual void SetEnumList(CDUIEnumList* pEnumList) = 0;
    virtual void SetDropDownHeight(int nItemCount) = 0;
    virtual void SetImage(IQDStream* pImageData, int nRow, int nColumn) = 0;
    virtual void SetSystemImage(int eSystemImageType) = 0;
    virtual void SetAnimation(IQDStream* pImageData, int nRow, int nColumn) = 0;
    virtual void SetCaption(const char* szCaption, const char* szShortcut, int nRow, int nColumn) = 0;
    // Shows the value converted by control type; callers pass an item or a plain variant.
    virtual void SetValue(CQDVariant* pValue, int nRow, int nColumn) = 0;
    // Shows the contents of the UTF-16 text file whose localized name the value holds.
    virtual void LoadTextFile(CQDVariant* pFileName, int nRow, int nColumn) = 0;
    // Reads the shown value, converted by control type.
    virtual void GetValue(CQDVariant* pValue, int nRow, int nColumn) = 0;
    virtual void SetEnabled(bool bEnabled) = 0;
    virtual bool IsEnabled() = 0;
    // The platform control's enabled state without the empty-list rule.
    virtual bool IsControlEnabled() = 0;
    virtual void SetVisible(bool bVisible) = 0;
    virtual bool IsVisible() = 0;
    virtual bool SetFocus() = 0;
    // Visible, enabled and marked active: may take the focus when its dialog first becomes active.
    virtual bool IsActive() = 0;
    // Destroys the platform controls and deletes the object.
    virtual void Destroy() = 0;
    virtual void ShowErrorMessageBox(const char* szMessage, const char* szTitle) = 0;
    virtual bool ShowConfirmMessageBox(const char* szMessage, const char* szTitle) = 0;
    virtual void ShowInformationMessageBox(const char* szMessage, const char* szTitle) = 0;
    virtual bool ShowInformationConfirmMessageBox(const char* szMessage, const char* szTitle) = 0;
    virtual bool ShowWarningConfirmMessageBox(const char* szMessage, const char* szTitle) = 0;
    virtual void ShowWarningMessageBox(const char* szMessage, const char* szTitle) = 0;
    virtual CQDString ShowOpenFolderDialog(const char* szTitle, const char* szDefPath) = 0;
    virtual CQDString ShowSaveOpenFileDialog(const char* szTitle, const char* szDefPath,
                                             const DUI_FILE_TYPE_LIST& types, bool bOpen) = 0;
    // Ends the modal dialog that holds the control (through the parent chain).
    virtual void EndDialog(int nResult) = 0;
    virtual void SetDialogCaption(const char* szCaption) = 0;
    // Selector containers: shows the child group of that name and hides the others.
    virtual void SelectGroup(const char* szName) = 0;
    virtual void SetRange(long lMin, long lMax) = 0;
    // The first row whose value text in the column equals szText, -1 when none.
    virtual int FindItem(const char* szText, int nColumn) = 0;
    virtual void Sort(int nColumn, int eOrder) = 0;
    virtual void InsertItem(int nIndex, CQDVariant* pValue) = 0;
    virtual void RemoveAt(int nIndex) = 0;
    virtual void AddItem(CQDVariant* pValue) = 0;
    virtual void RemoveAll() = 0;
    virtual int GetCount() = 0;
    virtual void SelectItem(int nIndex) = 0;
    virtual void UpSelected() = 0;
    virtual void DownSelected() = 0;
    virtual void ClearSelected() = 0;
    // The position of the nIndex-th selected entry, -1 when none.
    virtual int GetSelectedIndex(int nIndex) = 0;
    // -1 without a platform control.
    virtual int GetSelectedCount() = 0;
    // 0 before creation and after destruction.
    virtual DUI_PLATFORM_CONTROL GetPlatformControl() = 0;
};
