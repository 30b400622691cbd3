// QDApp - window side
// QDCfgMainFrameMac: CQDCfgMainFrame, the main window and start-up panel as the core calls them.
#pragma once

#include <atomic>

#include "QDCfgSplashIF.h"
#include "QDCfgWindowIF.h"
#include "QDLockableObject.h"

// CQDCfgMainFrame: the window interface and the splash interface of the configuration manager over
// the Cocoa windows. It owns no window: each operation changes the device table model
// (QDConfigNIFList), asks the core owner or the main window controller, or posts one of the
// application's notifications (object nil, on the calling thread) that the window controllers
// observe and carry to the main thread. The manager, the device manager and the records call it
// from their own threads and from the main thread. Every operation runs in an autorelease pool of
// its own and lets nothing out: what is thrown inside gives the operation's default result.
class CQDCfgMainFrame : public CQDLockableObject, public IQDCfgWindowIF, public IQDCfgSplashIF
{
public:
    CQDCfgMainFrame();
    ~CQDCfgMainFrame() override;
    CQDCfgMainFrame(const CQDCfgMainFrame&) = delete;
    CQDCfgMainFrame& operator=(const CQDCfgMainFrame&) = delete;

    // ---- IQDCfgSplashIF: QDShowStartUpPanelRequestNotification, QDHideStartUpPanelRequestNotification
    void ShowSplash() override;
    void CloseSplash() override;

    // ---- IQDCfgWindowIF
    void ClearNIFList() override;
    // The selected row's record, read under the model's contents lock; null without a selection.
    IQDNIFInfoIF* GetSelectedNIFInfo() override;
    void GetSelectedNIFInfoList(std::vector<IQDNIFInfoIF*>& rows) override;
    void SetCursorWait() override;
    void SetCursorNormal() override;
    void PostCallback() override;
    void CloseMainWindow() override;
    bool ShowQuestionMessage(const char* szTitle, const char* szMessage) override;
    void ShowWarningMessage(const char* szTitle, const char* szMessage, bool bShowForce) override;
    void ShowErrorMessage(const char* szTitle, const char* szMessage, bool bShowForce) override;
    // Shows nothing; 2.
    int Show3StateQuestionMessage(const char* szTitle, const char* szMessage) override;
    // Show nothing; 0.
    int ShowOpenFileDialog(const char* szTitle, CQDString& strPath) override;
    int ShowSaveFileDialog(const char* szTitle, CQDString& strPath) override;
    int ShowOpenFolderDialog(const char* szTitle, CQDString& strPath) override;
    // The settings window of the logic, shown while the calling worker waits for its end: the
    // result the logic ends it with; -1 when it cannot be shown (no platform, or on the main thread).
    int ShowDialog(CQDCfgDUIDialogLogicsBase* pDialogLogics) override;
    int ShowPacDialog() override;
    // The receive-progress panel: requested once until it is completed.
    virtual void ShowRecvProgressDialog();
    virtual void HideRecvProgressDialog();
    // A trace line and an error alert with the exception's message (on the main window,
    // application-modal without one), shown on the main thread without the caller waiting; while
    // one such alert shows, later ones are only traced. The exception stays the caller's: its
    // message is copied before this returns.
    void OnException(EQDException* pException) override;
    void SetTitleText(const char* szText) override;
    // Into the core owner's menu-state table, then QDNIFListControlUpdatedNotification.
    void SetMenuEnabled(int nMenuID, bool bEnabled, bool bFlag) override;
    void CheckRadioMenuItem(int nFirstID, int nLastID, int nCheckID) override;
    void CheckToolbarButton(int nButtonID, bool bChecked) override;
    void GetColumnListWidth(CQDNIFListColumnList& columns) override;
    void GetColumnSortInfo(int& nColumn, bool& bAscending) override;
    void ResetColumnList(CQDNIFListColumnList& columns, int nSortColumn, bool bAscending) override;
    void InsertNIFInfo(int nIndex, IQDNIFInfoIF* pNIFInfo, bool bProbeStatus) override;
    void RefreshNIFInfo(IQDNIFInfoIF* pNIFInfo) override;
    void RemoveNIFInfo(IQDNIFInfoIF* pNIFInfo) override;
    void SetNIFIcon(IQDNIFInfoIF* pNIFInfo, int nState) override;
    void SetStatusBarProbeStatus(bool bStatus) override;
    bool AddFilter(const char* szName, int nFilterID) override;
    bool InsertFilter(const char* szName, int nFilterID, int nInsertBeforeID) override;
    bool DeleteFilter(int nFilterID) override;
    bool DeleteAllFilter() override;
    void SelectFilter(int nFilterID) override;
    // The My Devices menu description (QDMyDeviceMenuUpdatedNotification) and the states of the
    // items 2031 and 2041, under the frame's own lock.
    void SetGroupList(const QDCFG_GROUP_MENU_MAP& groups, bool bFlag) override;

    // The QDConfigNIFList the frame changes (not retained for the caller), null before Setup.
    virtual void* GetNIFListObject();
    // Retains the QDConfigNIFList; false for null.
    virtual bool Setup(void* pNIFList);
    // Releases the model; the operations that use it then do nothing.
    virtual void Terminate();

private:
    // The QDConfigNIFList, retained; the core owner keeps it alive until the manager has ended, so
    // a caller still running after Terminate finds it or null.
    std::atomic<void*> m_pNIFList;
    std::atomic<bool> m_bRecvProgressShowing;
};
