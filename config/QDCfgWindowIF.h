// config - configuration manager
// QDCfgWindowIF: IQDCfgWindowIF, the main window as the configuration manager and its device
// operations see it: device list, menus, messages, dialogs and the callback road.
#pragma once

#include <map>
#include <vector>

#include "QDString.h"

class CQDCfgDUIDialogLogicsBase;
class CQDNIFListColumnList;
class EQDException;
class IQDNIFInfoIF;

// One entry of the My Devices group menus (SetGroupList): the group's name, its menu id, and
// whether the selected device belongs to it.
struct QDCFG_GROUP_MENU_INFO
{
    CQDString strGroupName;
    int nMenuID = 0;
    bool bRegistered = false;
};
// The group menu entries in menu order.
using QDCFG_GROUP_MENU_MAP = std::map<int, QDCFG_GROUP_MENU_INFO>;

// IQDCfgWindowIF: implemented by the window side. It is called from the manager thread, from the
// task threads that run the device operations and callbacks, from the records' threads and from
// the window thread, so an implementation takes care of its own thread safety. Texts are UTF-8.
// The first 29 operations are pure; the last seven have default bodies.
class IQDCfgWindowIF
{
public:
    virtual ~IQDCfgWindowIF() = default;

    virtual void ClearNIFList() = 0;
    // The row selected in the device list, or null.
    virtual IQDNIFInfoIF* GetSelectedNIFInfo() = 0;
    // The rows selected in the device list (a window that selects single rows adds nothing).
    virtual void GetSelectedNIFInfoList(std::vector<IQDNIFInfoIF*>& rows) = 0;
    virtual void SetCursorWait() = 0;
    virtual void SetCursorNormal() = 0;
    // Arranges that the manager's DispatchCallback is called once, later, on another thread.
    virtual void PostCallback() = 0;
    virtual void CloseMainWindow() = 0;
    // A yes/no question; true for yes.
    virtual bool ShowQuestionMessage(const char* szTitle, const char* szMessage) = 0;
    virtual void ShowWarningMessage(const char* szTitle, const char* szMessage, bool bShowForce) = 0;
    virtual void ShowErrorMessage(const char* szTitle, const char* szMessage, bool bShowForce) = 0;
    // A yes/no/cancel question; the window's answer code.
    virtual int Show3StateQuestionMessage(const char* szTitle, const char* szMessage) = 0;
    // File and folder choosers: the chosen path into strPath; non-zero when one was chosen.
    virtual int ShowOpenFileDialog(const char* szTitle, CQDString& strPath) = 0;
    virtual int ShowSaveFileDialog(const char* szTitle, CQDString& strPath) = 0;
    virtual int ShowOpenFolderDialog(const char* szTitle, CQDString& strPath) = 0;
    // Shows the dialog of the logic and blocks the calling thread until the logic ends it; the
    // dialog's result (1 done, 0 stopped by the user, -1 failed or not shown).
    virtual int ShowDialog(CQDCfgDUIDialogLogicsBase* pDialogLogics) = 0;
    virtual int ShowPacDialog() = 0;
    // An exception caught by an operation; it stays the caller's, who releases it afterwards.
    virtual void OnException(EQDException* pException) = 0;
    virtual void SetTitleText(const char* szText) = 0;
    virtual void SetMenuEnabled(int nMenuID, bool bEnabled, bool bFlag) = 0;
    virtual void CheckRadioMenuItem(int nFirstID, int nLastID, int nCheckID) = 0;
    virtual void CheckToolbarButton(int nButtonID, bool bChecked) = 0;
    // Copies the widths the window shows into the columns of the list.
    virtual void GetColumnListWidth(CQDNIFListColumnList& columns) = 0;
    // The sorted column's index (-1 for none) and its direction.
    virtual void GetColumnSortInfo(int& nColumn, bool& bAscending) = 0;
    virtual void ResetColumnList(CQDNIFListColumnList& columns, int nSortColumn, bool bAscending) = 0;
    virtual void InsertNIFInfo(int nIndex, IQDNIFInfoIF* pNIFInfo, bool bProbeStatus) = 0;
    virtual void RefreshNIFInfo(IQDNIFInfoIF* pNIFInfo) = 0;
    virtual void RemoveNIFInfo(IQDNIFInfoIF* pNIFInfo) = 0;
    virtual void SetNIFIcon(IQDNIFInfoIF* pNIFInfo, int nState) = 0;
    // false when a search starts, true when the list information of a found device arrives.
    virtual void SetStatusBarProbeStatus(bool bStatus) = 0;

    // The window lays itself out right to left (the manager asks for it for Arabic).
    virtual void SetRightToLeft(bool bRightToLeft) { (void)bRightToLeft; }
    virtual bool AddFilter(const char* szName, int nFilterID)
    {
        (void)szName;
        (void)nFilterID;
        return false;
    }
    virtual bool InsertFilter(const char* szName, int nFilterID, int nInsertBeforeID)
    {
        (void)szName;
        (void)nFilterID;
        (void)nInsertBeforeID;
        return false;
    }
    virtual bool DeleteFilter(int nFilterID)
    {
        (void)nFilterID;
        return false;
    }
    virtual bool DeleteAllFilter() { return false; }
    virtual void SelectFilter(int nFilterID) { (void)nFilterID; }
    virtual void SetGroupList(const QDCFG_GROUP_MENU_MAP& groups, bool bFlag)
    {
        (void)groups;
        (void)bFlag;
    }
};
