// QDConfig - configuration
// QDCfgDUIDialogLogicsBase: CQDCfgDUIDialogLogicsBase, the generic logic of one application dialog,
// and QDCFG_EXEC_MODE, the execution mode of the device operation a dialog is shown for.
//
// A logic is bound once to its dialog name and manager (Setup). For each showing the window side
// hands it the dialog window and the framework's default layout (SetupInfos), which the logic
// completes from the layout constants of the definitions ("qdcfg:..." entries of the layout
// header, of a pane group or pane element); then the logic builds the dialog's controls as their
// root layout parent (GenerateDUI) and ends the showing (EndDialog). The per-dialog choices
// (buttons, dialog manager, button handlers) belong to a subclass.
#pragma once

#include <atomic>
#include <cstdint>

#include "DUILayoutIF.h"
#include "DUIPlatformIF.h"
#include "DUIShowingEnd.h"
#include "QDString.h"
#include "QDThreadSync.h"

class CDUIManager;
class CDUIPane;
class CDUIPaneGroup;
class CQDCfgManagerBase;
class CQDCfgNIFInfo;
class CQDXmlElement;
class EQDException;

// The device operation for which a dialog is shown.
enum QDCFG_EXEC_MODE : int
{
    QDCFG_EXEC_NONE = 0,                // no operation (initial value)
    QDCFG_EXEC_SEND_SETTING = 1,        // send the device settings
    QDCFG_EXEC_FACT_RESET_1 = 2,        // factory reset, reset command 1
    QDCFG_EXEC_FACT_RESET_2 = 3,        // factory reset, reset command 2
    QDCFG_EXEC_BUILTIN_COMMAND = 4,     // built-in device command
    QDCFG_EXEC_DEVICE_SETTING = 5,      // open the device settings (read the details)
    QDCFG_EXEC_STATUS_LIST = 6,         // device status list
    QDCFG_EXEC_RESET_SCAN_FOLDER = 7,   // reset of the scan folder
    QDCFG_EXEC_PECULIAR_OPERATION = 8,  // peculiar operation
};

// Bits of the button flags that the window side reads (GetCreateButtonFlag).
constexpr unsigned long QDCFG_BUTTON_OK = 0x01;
constexpr unsigned long QDCFG_BUTTON_CANCEL = 0x02;
constexpr unsigned long QDCFG_BUTTON_HELP = 0x04;
constexpr unsigned long QDCFG_BUTTON_MODIFY_PASSWORD = 0x10;

class CQDCfgDUIDialogLogicsBase : public IDUILayoutIF
{
public:
    CQDCfgDUIDialogLogicsBase();
    CQDCfgDUIDialogLogicsBase(const CQDCfgDUIDialogLogicsBase&) = delete;
    CQDCfgDUIDialogLogicsBase& operator=(const CQDCfgDUIDialogLogicsBase&) = delete;
    ~CQDCfgDUIDialogLogicsBase() override;

    // ---- IDUILayoutIF ----
    // The panel of a tree dialog, else the dialog window.
    DUI_PLATFORM_CONTROL GetPlatformHandle() override;
    DUI_PLATFORM_CONTROL GetDialogHandle() override;
    // The control takes the whole client area; the other rectangles stay empty.
    void CalcChildLayout(CQDXmlElement* pNodeElement, CQDXmlElement* pLayoutElement, bool bHasCaption,
                         bool bHasPrefix, bool bHasSuffix, DUI_LAYOUT_RECTS& rects) override;
    void AddChild(IDUIControlIF* pChild) override;
    // Tree dialogs: the panel's size at 0, 0; other dialogs: the pane rectangle.
    void GetClientRect(int& nX, int& nY, int& nWidth, int& nHeight) override;
    // The dialog's metrics, overridden by the layout constants of the control's own element.
    void GetControlLayoutInfo(CQDXmlElement* pNodeElement, CQDXmlElement* pLayoutElement,
                              DUI_CTRL_BASIC_LAYOUT_INFO& info) override;
    void GetLayoutInfo(DUI_CTRL_BASIC_LAYOUT_INFO& info) override;
    void ExtendForChild(CQDXmlElement* pNodeElement, CQDXmlElement* pLayoutElement,
                        const DUI_LAYOUT_RECTS& rects) override;
    // Ends the showing: the platform dialog returns the result, the controls are destroyed. While
    // the window side generates the controls, the end waits until they are all there.
    void EndDialog(int nResult) override;
    void SetDialogCaption(const char* szCaption) override;

    // ---- binding and one showing ----
    // Binds the logic to its dialog name, manager, platform and parent logic (may be null) and
    // forgets the platform handles. Called once.
    virtual void Setup(const char* szDialogName, CQDCfgManagerBase* pConfigManager, IDUIPlatformIF* pPlatformIF,
                       CQDCfgDUIDialogLogicsBase* pParentDialogLogics);
    virtual void SetOKButtonHandle(DUI_PLATFORM_CONTROL hButton);
    virtual DUI_PLATFORM_CONTROL GetOKButtonHandle();
    virtual void SetCancelButtonHandle(DUI_PLATFORM_CONTROL hButton);
    virtual DUI_PLATFORM_CONTROL GetCancelButtonHandle();
    virtual void SetPanelHandle(DUI_PLATFORM_CONTROL hPanel);
    // The device record (may be null) and mode of the next showings.
    virtual void SetOwner(CQDCfgNIFInfo* pNIFInfo, QDCFG_EXEC_MODE eMode);
    // Prepares one showing in the dialog window from the window side's default metrics: dialog
    // manager, caption, panes, metrics, button flags, captions and rectangles, canvas size.
    virtual void SetupInfos(DUI_PLATFORM_CONTROL hDialog, const DUI_CTRL_BASIC_LAYOUT_INFO& layoutInfo);
    // Builds the controls of the pane group or pane of this showing, with this logic as root;
    // nothing once the showing has ended. An end that arrives meanwhile is carried out afterwards.
    virtual void GenerateDUI();
    // Destroys the controls of this showing.
    virtual void DestroyDUI();
    virtual void SetParentPane(CQDCfgDUIDialogLogicsBase* pParentDialogLogics);
    // Shows another pane of a tree dialog; false (the old pane stays) when the shown pane's check fails.
    virtual bool SelectPane(CDUIPane* pPane);
    virtual void GetNowPaneValues();
    virtual bool IsModifyNowPane();
    // The check of the shown pane (true without one); its result is kept for GetErrorControlName
    // and GetErrorMessage.
    virtual bool CheckNowPane(bool bShowMessageBox);
    virtual void SetDialogVisible(bool bVisible);
    virtual bool IsDialogVisible();

    // ---- message boxes over the dialog ----
    virtual void ShowMessage(const char* szText, const char* szCaption);
    virtual bool ShowConfirmMessage(const char* szText, const char* szCaption);
    virtual int Show3StateConfirmMessage(const char* szText, const char* szCaption);
    virtual bool ShowWarningYesNoMessage(const char* szText, const char* szCaption);
    virtual bool ShowWarningConfirmMessage(const char* szText, const char* szCaption);
    void ShowWarningMessage(const char* szText, const char* szCaption);

    // ---- buttons, controls and the window ----
    virtual void EnableButton(bool bEnable);
    virtual void EnableCancelButton(bool bEnable);
    // Enables or disables the control of the named node of the shown pane (else of the pane).
    virtual void SetControlEnabled(const char* szNodeName, bool bEnable);
    virtual bool IsShowVersionDialog() = 0;
    virtual void SetCaption(const char* szCaption);
    // Accessors.
    virtual CQDCfgDUIDialogLogicsBase* GetParentPane();
    virtual DUI_PLATFORM_CONTROL GetDialog();
    virtual CQDCfgNIFInfo* GetNIFInfo();
    virtual QDCFG_EXEC_MODE GetMode();
    virtual const CQDString& GetPaneName();
    virtual CQDCfgManagerBase* GetConfigManager();
    virtual CDUIManager* GetDUIManager();
    virtual CDUIPaneGroup* GetRootPaneGroup();
    virtual CDUIPane* GetPane();
    virtual CDUIPane* GetNowPane();
    virtual const CQDString& GetDialogCaption();
    virtual const DUI_CTRL_BASIC_LAYOUT_INFO& GetBasicLayoutInfo();
    virtual int GetTreeSeparatorWidth();
    virtual int GetButtonSeparatorWidth();
    virtual int GetButtonSeparatorHeight();
    virtual int GetButtonWidth();
    virtual int GetButtonHeight();
    virtual int GetCanvasWidth();
    virtual int GetCanvasHeight();
    virtual const CQDString& GetBtnOKCaption();
    virtual const CQDString& GetBtnOKShortcut();
    virtual const CQDString& GetBtnCancelCaption();
    virtual const CQDString& GetBtnCancelShortcut();
    virtual const CQDString& GetBtnHelpCaption();
    virtual const CQDString& GetBtnHelpShortcut();
    virtual const CQDString& GetBtnModifyPasswordCaption();
    virtual const CQDString& GetBtnModifyPasswordShortcut();
    virtual const CQDString& GetErrorControlName();
    virtual const CQDString& GetErrorMessage();
    virtual const _DUI_LAYOUT_INFO& GetLayoutTreeView();
    virtual const _DUI_LAYOUT_INFO& GetLayoutPane();
    virtual const _DUI_LAYOUT_INFO& GetLayoutBtnOK();
    virtual const _DUI_LAYOUT_INFO& GetLayoutBtnCancel();
    virtual const _DUI_LAYOUT_INFO& GetLayoutBtnHelp();
    virtual const _DUI_LAYOUT_INFO& GetLayoutBtnModifyPassword();
    virtual bool IsUseTree();
    virtual bool IsOnPanel();
    virtual bool IsShowing();
    virtual unsigned long GetCreateButtonFlag();
    virtual void SetCreateButtonFlag(unsigned long dwFlag);
    virtual void SetUseCaption(bool bUseCaption);
    virtual void LockDialog();
    virtual void UnlockDialog();

    // ---- event hooks: nothing here ----
    virtual void OnActive();
    virtual void OnOK();
    // True when the request was handled or the dialog ended.
    virtual bool OnCancel();
    virtual void OnHelp();
    virtual void OnModifyPassword();
    virtual void OnLoginResult(CQDCfgNIFInfo* pNIFInfo, bool bOK);
    virtual void OnLoginError(CQDCfgNIFInfo* pNIFInfo, EQDException* pException);
    virtual void OnChangePasswordError(CQDCfgNIFInfo* pNIFInfo, EQDException* pException);
    virtual void UpdateGetProgress(CQDCfgNIFInfo* pNIFInfo, const char* szEventName, long lValue);
    virtual void OnSetDetailEnd(CQDCfgNIFInfo* pNIFInfo);
    virtual void UpdateSendProgress(CQDCfgNIFInfo* pNIFInfo, const char* szEventName, long lValue);
    virtual void OnSetDetailError(CQDCfgNIFInfo* pNIFInfo);
    virtual void OnFactResetEnd(CQDCfgNIFInfo* pNIFInfo);
    virtual void OnFactResetError(CQDCfgNIFInfo* pNIFInfo);

    // ---- layout constants ----
    // Reads the dialog constants (tree width, separators, button size, text height) and then the
    // control constants from the child entries of the element, or from the dialog manager's
    // layout header when no element is given.
    virtual void LoadDialogLayout(CQDXmlElement* pElement, CDUIManager* pManager);
    // Reads the control constants of the same source into the record.
    virtual void LoadControlLayout(CQDXmlElement* pElement, CDUIManager* pManager,
                                   DUI_CTRL_BASIC_LAYOUT_INFO& info);
    // 0x01 when "width" was read, plus 0x10 when "height" was.
    virtual int GetLayoutSize(CQDXmlElement* pElement, CDUIManager* pManager, const char* szName, int& nWidth,
                              int& nHeight);
    virtual bool GetLayoutValue(CQDXmlElement* pElement, CDUIManager* pManager, const char* szName, int& nValue);
    virtual bool GetLayoutAutoHeight(CQDXmlElement* pElement, CDUIManager* pManager, const char* szName,
                                     bool& bValue);
    // Places the buttons of the flags right-aligned under the pane, OK first.
    virtual void LayoutButtons();

    // ---- the per-dialog choices ----
    virtual CDUIManager* GetUseDUIManager() = 0;
    virtual const char* GetOKButtonCaptionID() = 0;
    virtual const char* GetCancelButtonCaptionID() = 0;
    virtual bool IsUseTreeDialog() = 0;
    virtual bool IsUseHelpButton() = 0;
    virtual bool IsUseCancelButton() = 0;
    virtual bool IsUseOKButton() = 0;
    virtual bool IsUseModifyPasswordButton() = 0;

protected:
    // The value clamped to the range of int.
    static int Saturate(int64_t n);
    // The text of a string id through the manager (the id itself without a manager).
    CQDString LookupString(const char* szID, CQDString* pShortcut = nullptr);
    // The entry of that name: a child of the element, else (no element) the manager's header entry.
    CQDXmlElement* FindLayoutEntry(CQDXmlElement* pElement, CDUIManager* pManager, const char* szName);

    CQDCfgDUIDialogLogicsBase* m_pParentDialogLogics;
    CQDCfgNIFInfo* m_pNIFInfo;
    bool m_bSendError;
    QDCFG_EXEC_MODE m_eMode;
    CQDString m_strPaneName;
    CQDCfgManagerBase* m_pConfigManager;
    CDUIManager* m_pUseDUIManager;
    CDUIPaneGroup* m_pRootPaneGroup;
    CDUIPane* m_pPane;
    IDUIPlatformIF* m_pPlatformIF;
    // Set by the window side as it shows the dialog, read by the operations' threads for their
    // message boxes.
    std::atomic<DUI_PLATFORM_CONTROL> m_hDialogHandle;
    DUI_PLATFORM_CONTROL m_hPanelHandle;
    DUI_PLATFORM_CONTROL m_hOKButtonHandle;
    DUI_PLATFORM_CONTROL m_hCancelButtonHandle;
    CQDString m_strDialogCaption;
    DUI_CTRL_BASIC_LAYOUT_INFO m_stBasicLayoutInfo;
    int m_nTreeSeparatorWidth;
    int m_nButtonSeparatorWidth;
    int m_nButtonSeparatorHeight;
    int m_nButtonWidth;
    int m_nButtonHeight;
    int m_nCanvasWidth;
    int m_nCanvasHeight;
    CQDString m_strBtnOKCaption;
    CQDString m_strBtnOKShortcut;
    CQDString m_strBtnCancelCaption;
    CQDString m_strBtnCancelShortcut;
    CQDString m_strBtnHelpCaption;
    CQDString m_strBtnHelpShortcut;
    CQDString m_strBtnModifyPasswordCaption;
    CQDString m_strBtnModifyPasswordShortcut;
    _DUI_LAYOUT_INFO m_stLayoutTreeView;
    _DUI_LAYOUT_INFO m_stLayoutPane;
    _DUI_LAYOUT_INFO m_stLayoutBtnOK;
    _DUI_LAYOUT_INFO m_stLayoutBtnCancel;
    _DUI_LAYOUT_INFO m_stLayoutBtnHelp;
    _DUI_LAYOUT_INFO m_stLayoutBtnModifyPassword;
    bool m_bUseTree;
    bool m_bOnPanel;
    unsigned long m_dwCreateButtonFlag;
    bool m_bUseCaption;
    CDUIPane* m_pNowPane;
    // Read by the operations' threads while the window side shows and ends the dialog.
    std::atomic<bool> m_bShow;
    CQDString m_strErrorControlName;
    CQDString m_strErrorMessage;
    CQDThreadSync m_ProgressUpdageSync;
    // Set under m_ProgressUpdageSync once the controls are being destroyed; cleared for a new showing.
    bool m_bProgressClosed = false;

private:
    // The platform's end and the destruction of the controls.
    void CarryOutEnd(int nResult);
    // Generation is over: an end that arrived meanwhile is carried out now.
    void FinishGeneration();

    // The end of a showing against its generation: the window side generates on its thread while
    // operations' threads end the dialog.
    CDUIShowingEnd m_End;
};
