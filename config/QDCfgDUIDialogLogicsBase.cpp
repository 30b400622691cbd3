// QDConfig - configuration
// QDCfgDUIDialogLogicsBase: binding, one showing, panes, message boxes, buttons and the end of a
// dialog. The layout constants and the button layout are in QDCfgDUIDialogLogicsBaseLayout.cpp.
#include "QDCfgDUIDialogLogicsBase.h"

#include <cstdint>

#include "DUIEventThread.h"
#include "DUIManager.h"
#include "DUIControlIF.h"
#include "DUINode.h"
#include "DUIPane.h"
#include "DUIPaneGroup.h"
#include "QDCfgManagerBase.h"
#include "QDException.h"
#include "QDThreadLock.h"

namespace
{
// Carries a dialog from its binding through one showing to its end, independent of the window
// system, which is reached through the platform interface. Setup and SetOwner bind it, SetupInfos
// computes layout, captions and buttons for a new window, GenerateDUI creates the controls, and
// EndDialog closes the window and destroys them. An end requested during generation is held in
// m_End and carried out once generation has finished. The shown pane is shared state: checks,
// value reads and pane changes work on it, and do nothing much when there is none. Derived classes
// steer all this through virtual choices and event hooks.
const char* const kModule = "QDConfig";
const char* const kFile = "QDCfgDUIDialogLogicsBase";

// A text argument for the platform: never null.
const char* Text(const char* sz) { return sz != nullptr ? sz : ""; }
} // namespace

CQDCfgDUIDialogLogicsBase::CQDCfgDUIDialogLogicsBase()
    : m_pParentDialogLogics(nullptr)
    , m_pNIFInfo(nullptr)
    , m_bSendError(false)
    , m_eMode(QDCFG_EXEC_NONE)
    , m_pConfigManager(nullptr)
    , m_pUseDUIManager(nullptr)
    , m_pRootPaneGroup(nullptr)
    , m_pPane(nullptr)
    , m_pPlatformIF(nullptr)
    , m_hDialogHandle(0)
    , m_hPanelHandle(0)
    , m_hOKButtonHandle(0)
    , m_hCancelButtonHandle(0)
    , m_nTreeSeparatorWidth(0)
    , m_nButtonSeparatorWidth(0)
    , m_nButtonSeparatorHeight(0)
    , m_nButtonWidth(0)
    , m_nButtonHeight(0)
    , m_nCanvasWidth(0)
    , m_nCanvasHeight(0)
    , m_stLayoutTreeView{}
    , m_stLayoutPane{}
    , m_stLayoutBtnOK{}
    , m_stLayoutBtnCancel{}
    , m_stLayoutBtnHelp{}
    , m_stLayoutBtnModifyPassword{}
    , m_bUseTree(false)
    , m_bOnPanel(false)
    , m_dwCreateButtonFlag(0)
    , m_bUseCaption(true)
    , m_pNowPane(nullptr)
    , m_bShow(false)
{
    // Gives the accessors usable layout defaults even before the first SetupInfos, which fills the
    // structure again.
    InitDUICtrlBasicLayoutInfo(m_stBasicLayoutInfo);
}

CQDCfgDUIDialogLogicsBase::~CQDCfgDUIDialogLogicsBase() = default;

// ---- binding ----------------------------------------------------------------------------------

void CQDCfgDUIDialogLogicsBase::Setup(const char* szDialogName, CQDCfgManagerBase* pConfigManager,
                                      IDUIPlatformIF* pPlatformIF, CQDCfgDUIDialogLogicsBase* pParentDialogLogics)
{
    // Binds the logic to a dialog name and its surroundings. The record and mode are left alone,
    // as SetOwner sets those separately.
    QD_WRAP_BEGIN
    m_pParentDialogLogics = pParentDialogLogics;
    // The name is more than a label: SetupInfos uses it to find the pane or pane group and to
    // build the caption's string id.
    m_strPaneName = Text(szDialogName);
    m_pConfigManager = pConfigManager;
    m_pPlatformIF = pPlatformIF;
    // Handles of an earlier window must not be reused, so they are cleared until the new window
    // supplies its own.
    m_hDialogHandle = 0;
    m_hPanelHandle = 0;
    m_hOKButtonHandle = 0;
    m_hCancelButtonHandle = 0;
    QD_WRAP_END(kModule, kFile)
}

void CQDCfgDUIDialogLogicsBase::SetOKButtonHandle(DUI_PLATFORM_CONTROL hButton) { m_hOKButtonHandle = hButton; }
DUI_PLATFORM_CONTROL CQDCfgDUIDialogLogicsBase::GetOKButtonHandle() { return m_hOKButtonHandle; }
void CQDCfgDUIDialogLogicsBase::SetCancelButtonHandle(DUI_PLATFORM_CONTROL hButton) { m_hCancelButtonHandle = hButton; }
DUI_PLATFORM_CONTROL CQDCfgDUIDialogLogicsBase::GetCancelButtonHandle() { return m_hCancelButtonHandle; }
void CQDCfgDUIDialogLogicsBase::SetPanelHandle(DUI_PLATFORM_CONTROL hPanel) { m_hPanelHandle = hPanel; }

// Has to precede SetupInfos when the choice of manager depends on the record, because
// GetUseDUIManager is asked there.
void CQDCfgDUIDialogLogicsBase::SetOwner(CQDCfgNIFInfo* pNIFInfo, QDCFG_EXEC_MODE eMode)
{
    m_pNIFInfo = pNIFInfo;
    m_eMode = eMode;
}

void CQDCfgDUIDialogLogicsBase::SetParentPane(CQDCfgDUIDialogLogicsBase* pParentDialogLogics)
{
    m_pParentDialogLogics = pParentDialogLogics;
}

// ---- one showing ------------------------------------------------------------------------------

void CQDCfgDUIDialogLogicsBase::SetupInfos(DUI_PLATFORM_CONTROL hDialog, const DUI_CTRL_BASIC_LAYOUT_INFO& layoutInfo)
{
    // Resets what the last showing left, then settles manager, caption, layout constants, panes,
    // buttons and canvas size in that order. Later steps read what earlier ones set, so the order
    // matters.
    QD_WRAP_BEGIN
    CDUIManager* pOwnManager = m_pConfigManager != nullptr ? m_pConfigManager->GetDUIManager() : nullptr;
    m_pUseDUIManager = GetUseDUIManager();
    // The null test keeps two missing managers from counting as the same one.
    const bool bOwnManager = m_pUseDUIManager != nullptr && m_pUseDUIManager == pOwnManager;
    // Only the configuration's own manager is refreshed; a manager belonging to a device record
    // keeps its data as it is.
    if (bOwnManager)
        m_pUseDUIManager->RefreshIOData(nullptr);

    // Without this reset, the end of the previous showing would still be recorded when the new one
    // starts.
    m_End.Reset();
    m_bShow = true;
    {
        CQDThreadLock lock(&m_ProgressUpdageSync);
        lock.Lock();
        // Opens progress again after DestroyDUI closed it, under the same lock, because progress
        // arrives on other threads.
        m_bProgressClosed = false;
    }
    // Set before SetCaption below, which addresses the window through this handle.
    m_hDialogHandle = hDialog;
    // At most one of group and pane is set again below; GenerateDUI, DestroyDUI and OnCancel tell
    // a tree dialog from a plain one by that.
    m_pRootPaneGroup = nullptr;
    m_pPane = nullptr;
    m_pNowPane = nullptr;
    m_nTreeSeparatorWidth = m_nButtonSeparatorWidth = m_nButtonSeparatorHeight = 0;
    m_nButtonWidth = m_nButtonHeight = m_nCanvasWidth = m_nCanvasHeight = 0;
    m_bUseTree = m_bOnPanel = m_bSendError = false;
    m_stLayoutTreeView = m_stLayoutPane = m_stLayoutBtnOK = m_stLayoutBtnCancel = _DUI_LAYOUT_INFO{};
    m_stLayoutBtnHelp = m_stLayoutBtnModifyPassword = _DUI_LAYOUT_INFO{};

    // The caller's metrics; the proportions and placement are the framework's defaults.
    InitDUICtrlBasicLayoutInfo(m_stBasicLayoutInfo);
    // Only the metrics listed here are taken from the caller; fields not copied keep the defaults
    // just set.
    m_stBasicLayoutInfo.nBorderWidth = layoutInfo.nBorderWidth;
    m_stBasicLayoutInfo.nBorderHeight = layoutInfo.nBorderHeight;
    m_stBasicLayoutInfo.nTextHeight = layoutInfo.nTextHeight;
    m_stBasicLayoutInfo.nDialogBorderWidth = layoutInfo.nDialogBorderWidth;
    m_stBasicLayoutInfo.nDialogBorderHeight = layoutInfo.nDialogBorderHeight;
    m_stBasicLayoutInfo.nPaneWidth = layoutInfo.nPaneWidth;
    m_stBasicLayoutInfo.nPaneHeight = layoutInfo.nPaneHeight;
    m_stBasicLayoutInfo.nControlHeight = layoutInfo.nControlHeight;
    m_stBasicLayoutInfo.nControlSeparatorWidth = layoutInfo.nControlSeparatorWidth;
    m_stBasicLayoutInfo.nControlSeparatorHeight = layoutInfo.nControlSeparatorHeight;
    // Fixed at 6, whatever the caller passed in this field.
    m_stBasicLayoutInfo.nDefaultControlBorder = 6;

    if (m_bUseCaption)
    {
        // For DLG_SHOW_STATE the id is DLG_SHOW_STATE.Caption. Getting the id itself back means
        // there is no such text, and the application's caption takes its place.
        CQDString strID = m_strPaneName;
        strID += ".Caption";
        CQDString strCaption = LookupString(strID.GetBuffer());
        if (strCaption == strID)
            strCaption = m_pConfigManager != nullptr ? m_pConfigManager->GetAppCaption() : CQDString();
        m_strDialogCaption = strCaption;
        SetCaption(m_strDialogCaption.GetBuffer());
    }

    m_dwCreateButtonFlag = 0;
    // The application's general constants are loaded first, so that the more specific ones loaded
    // below can override them.
    LoadDialogLayout(nullptr, pOwnManager);
    m_bUseTree = IsUseTreeDialog();
    if (m_bUseTree)
    {
        m_bOnPanel = true;
        if (bOwnManager)
        {
            // In the application's own manager the dialog is just one group below the root, found
            // by the dialog name.
            m_pRootPaneGroup = m_pUseDUIManager->GetRootPaneGroup()->FindPaneGroup(m_strPaneName.GetBuffer());
            if (m_pRootPaneGroup != nullptr)
                LoadDialogLayout(m_pRootPaneGroup->GetUIInfo(), nullptr);
        }
        else if (m_pUseDUIManager != nullptr)
        {
            // In a device's manager the whole root group is the dialog. The application's pane of
            // the same name lends only its layout and is not stored as the dialog's pane.
            m_pRootPaneGroup = m_pUseDUIManager->GetRootPaneGroup();
            CDUIPane* pOwnPane = pOwnManager != nullptr ? pOwnManager->GetPane(m_strPaneName.GetBuffer()) : nullptr;
            if (pOwnPane != nullptr)
                LoadDialogLayout(pOwnPane->GetUIInfo(), nullptr);
            // The device's own constants win over the application's.
            LoadDialogLayout(nullptr, m_pUseDUIManager);
        }
        m_stLayoutTreeView.nX = m_stBasicLayoutInfo.nDialogBorderWidth;
        m_stLayoutTreeView.nY = m_stBasicLayoutInfo.nDialogBorderHeight;
        m_stLayoutTreeView.nHeight = m_stBasicLayoutInfo.nPaneHeight;
        // The tree width and separator come from the layout loaded above. With a border of 10, a
        // tree of 150 and a separator of 5, the pane starts at 165. The sum is made in 64 bits so
        // that it cannot overflow before Saturate.
        m_stLayoutPane.nX = Saturate(int64_t{m_stBasicLayoutInfo.nDialogBorderWidth} + m_stLayoutTreeView.nWidth +
                                     m_nTreeSeparatorWidth);
        m_stLayoutPane.nY = m_stBasicLayoutInfo.nDialogBorderHeight;
        // Tree dialogs get both buttons without IsUseOKButton or IsUseCancelButton being asked.
        m_dwCreateButtonFlag |= QDCFG_BUTTON_OK | QDCFG_BUTTON_CANCEL;
        if (IsUseHelpButton())
            m_dwCreateButtonFlag |= QDCFG_BUTTON_HELP;
    }
    else
    {
        m_bOnPanel = false;
        CDUIManager* pPaneManager = bOwnManager ? pOwnManager : m_pUseDUIManager;
        m_pPane = pPaneManager != nullptr ? pPaneManager->GetPane(m_strPaneName.GetBuffer()) : nullptr;
        if (m_pPane != nullptr)
            LoadDialogLayout(m_pPane->GetUIInfo(), nullptr);
        m_stLayoutPane.nX = m_stBasicLayoutInfo.nDialogBorderWidth;
        m_stLayoutPane.nY = m_stBasicLayoutInfo.nDialogBorderHeight;
        if (IsUseOKButton())
            m_dwCreateButtonFlag |= QDCFG_BUTTON_OK;
        if (IsUseCancelButton())
            m_dwCreateButtonFlag |= QDCFG_BUTTON_CANCEL;
        if (IsUseModifyPasswordButton())
            m_dwCreateButtonFlag |= QDCFG_BUTTON_MODIFY_PASSWORD;
        // A plain dialog shows its single pane from the start. A tree dialog has no shown pane
        // until SelectPane is called.
        m_pNowPane = m_pPane;
    }
    m_stLayoutPane.nWidth = m_stBasicLayoutInfo.nPaneWidth;
    m_stLayoutPane.nHeight = m_stBasicLayoutInfo.nPaneHeight;

    // Each lookup delivers the caption and its shortcut together; the choice of string id is left
    // to the derived class.
    m_strBtnOKCaption = LookupString(GetOKButtonCaptionID(), &m_strBtnOKShortcut);
    m_strBtnCancelCaption = LookupString(GetCancelButtonCaptionID(), &m_strBtnCancelShortcut);

    LayoutButtons();

    // With a border of 10, a pane of 400, a tree of 150 and a separator of 5 the width is 20 + 400
    // + 155 = 575, which leaves the same border on the right as on the left.
    int64_t nWidth = 2 * int64_t{m_stBasicLayoutInfo.nDialogBorderWidth} + m_stLayoutPane.nWidth;
    if (m_bUseTree)
        nWidth += int64_t{m_stLayoutTreeView.nWidth} + m_nTreeSeparatorWidth;
    const int64_t nHeight = int64_t{m_stLayoutPane.nHeight} + m_nButtonSeparatorHeight + m_nButtonHeight +
                            2 * int64_t{m_stBasicLayoutInfo.nDialogBorderHeight};
    // An empty or unusable size gets a canvas that can still be shown.
    m_nCanvasWidth = nWidth < 1 ? 200 : Saturate(nWidth);
    // Each direction falls back on its own: a height of 0 becomes 100 while a valid width is kept.
    m_nCanvasHeight = nHeight < 1 ? 100 : Saturate(nHeight);
    QD_WRAP_END(kModule, kFile)
}

// Creates the controls of the group or of the single pane. Since an event during creation may call
// EndDialog, the work is bracketed by m_End, so controls are not destroyed while they are still
// being built.
void CQDCfgDUIDialogLogicsBase::GenerateDUI()
{
    QD_WRAP_BEGIN
    if (m_pUseDUIManager == nullptr)
        return;
    // A refusal means that nothing is generated, and FinishGeneration must not be called either.
    if (!m_End.BeginGeneration())
        return;
    try
    {
        if (m_pRootPaneGroup != nullptr)
            m_pUseDUIManager->GeneratePaneGroup(this, m_pRootPaneGroup->GetName().GetBuffer());
        else if (m_pPane != nullptr)
        {
            // The pane is made visible only after it has been generated. For a group, visibility
            // is left to SelectPane.
            m_pUseDUIManager->GeneratePane(this, m_pPane->GetName().GetBuffer(), false);
            m_pUseDUIManager->SetPaneVisible(m_pPane->GetName().GetBuffer(), true);
        }
    }
    catch (...)
    {
        // The generation's own failure is the one reported; an end that came meanwhile still ends.
        QD_SILENT_BEGIN
        FinishGeneration();
        QD_SILENT_END
        throw;
    }
    FinishGeneration();
    QD_WRAP_END(kModule, kFile)
}

// Runs after success and failure alike. When an end was held back, m_End hands over the result of
// that request, so the window closes with the value the caller of EndDialog gave.
void CQDCfgDUIDialogLogicsBase::FinishGeneration()
{
    int nResult = 0;
    if (m_End.FinishGeneration(nResult))
        CarryOutEnd(nResult);
}

void CQDCfgDUIDialogLogicsBase::DestroyDUI()
{
    QD_WRAP_BEGIN
    {
        // Progress arrives on the operations' threads: one under way finishes first, and none
        // reaches a control from here on.
        CQDThreadLock lock(&m_ProgressUpdageSync);
        lock.Lock();
        m_bProgressClosed = true;
    }
    // Runs after the lock has been released, so a progress call waiting for it can go on and find
    // progress closed. The group and pane pointers stay set until the next SetupInfos.
    if (m_pRootPaneGroup != nullptr)
        m_pRootPaneGroup->Terminate();
    else if (m_pPane != nullptr)
        m_pPane->DestroyControls();
    QD_WRAP_END(kModule, kFile)
}

// IsShowing turns false at once, even if the window stays a little longer because generation is
// still running.
void CQDCfgDUIDialogLogicsBase::EndDialog(int nResult)
{
    QD_WRAP_BEGIN
    m_bShow = false;
    // True means that the end may be carried out now; otherwise FinishGeneration does it later.
    if (m_End.RequestEnd(nResult))
        CarryOutEnd(nResult);
    QD_WRAP_END(kModule, kFile)
}

// Reached from EndDialog or from FinishGeneration. The second path does not pass through a derived
// EndDialog again.
void CQDCfgDUIDialogLogicsBase::CarryOutEnd(int nResult)
{
    QD_WRAP_BEGIN
    if (m_pPlatformIF != nullptr)
        m_pPlatformIF->EndDialog(m_hDialogHandle, nResult);
    // Cleared before the controls go, so that later checks and value reads no longer find a shown
    // pane.
    m_pNowPane = nullptr;
    DestroyDUI();
    QD_WRAP_END(kModule, kFile)
}

// ---- panes ------------------------------------------------------------------------------------

bool CQDCfgDUIDialogLogicsBase::SelectPane(CDUIPane* pPane)
{
    // Moves from the shown pane to another. The members change only after the check has passed, so
    // a refused move leaves the old pane visible and current. A null pane hides the old one and
    // shows none.
    QD_WRAP_BEGIN
    if (pPane == m_pNowPane)
        return true;
    if (m_pNowPane != nullptr)
    {
        // Because every pane is checked when it is left, OK needs to check only the one shown
        // last.
        if (!CheckNowPane(true))
            return false;
        if (m_pUseDUIManager != nullptr)
            m_pUseDUIManager->SetPaneVisible(m_pNowPane->GetName().GetBuffer(), false);
    }
    m_pNowPane = pPane;
    if (m_pNowPane != nullptr && m_pUseDUIManager != nullptr)
        m_pUseDUIManager->SetPaneVisible(m_pNowPane->GetName().GetBuffer(), true);
    return true;
    QD_WRAP_END(kModule, kFile)
}

void CQDCfgDUIDialogLogicsBase::GetNowPaneValues()
{
    QD_WRAP_BEGIN
    if (m_pNowPane != nullptr && m_pUseDUIManager != nullptr)
        m_pUseDUIManager->GetControlValues(m_pNowPane->GetName().GetBuffer());
    QD_WRAP_END(kModule, kFile)
}

bool CQDCfgDUIDialogLogicsBase::IsModifyNowPane()
{
    // No shown pane counts as not modified, so cancel then asks no question on its account.
    QD_WRAP_BEGIN
    if (m_pNowPane == nullptr || m_pUseDUIManager == nullptr)
        return false;
    return m_pUseDUIManager->IsModifyPane(m_pNowPane->GetName().GetBuffer());
    QD_WRAP_END(kModule, kFile)
}

bool CQDCfgDUIDialogLogicsBase::CheckNowPane(bool bShowMessageBox)
{
    // No shown pane counts as valid, so a tree dialog in which nothing was selected can still be
    // confirmed.
    QD_WRAP_BEGIN
    if (m_pNowPane == nullptr || m_pUseDUIManager == nullptr)
        return true;
    // Emptied first, so that the error accessors do not report the failure of an earlier check
    // after a successful one.
    m_strErrorControlName.Empty();
    m_strErrorMessage.Empty();
    return m_pUseDUIManager->CheckPane(m_pNowPane->GetName().GetBuffer(), m_strErrorControlName, m_strErrorMessage,
                                       bShowMessageBox);
    QD_WRAP_END(kModule, kFile)
}

void CQDCfgDUIDialogLogicsBase::SetDialogVisible(bool bVisible)
{
    QD_WRAP_BEGIN
    if (m_pPlatformIF != nullptr)
        m_pPlatformIF->SetVisible(nullptr, m_hDialogHandle, bVisible, 0, 0);
    QD_WRAP_END(kModule, kFile)
}

bool CQDCfgDUIDialogLogicsBase::IsDialogVisible()
{
    QD_WRAP_BEGIN
    return m_pPlatformIF != nullptr && m_pPlatformIF->IsVisible(nullptr, m_hDialogHandle, 0, 0);
    QD_WRAP_END(kModule, kFile)
}

// ---- message boxes ----------------------------------------------------------------------------

void CQDCfgDUIDialogLogicsBase::ShowMessage(const char* szText, const char* szCaption)
{
    QD_WRAP_BEGIN
    if (m_pPlatformIF != nullptr)
        m_pPlatformIF->ShowErrorMessageBox(m_hDialogHandle, Text(szText), Text(szCaption), false);
    QD_WRAP_END(kModule, kFile)
}

bool CQDCfgDUIDialogLogicsBase::ShowConfirmMessage(const char* szText, const char* szCaption)
{
    // Without a platform the answer is no, so an action that needs consent, such as sending the
    // settings, does not start.
    QD_WRAP_BEGIN
    return m_pPlatformIF != nullptr && m_pPlatformIF->ShowConfirmMessageBox(m_hDialogHandle, Text(szText), Text(szCaption));
    QD_WRAP_END(kModule, kFile)
}

int CQDCfgDUIDialogLogicsBase::Show3StateConfirmMessage(const char* szText, const char* szCaption)
{
    // The value -1 stands for a question that could not be asked; other results are the platform's
    // own.
    QD_WRAP_BEGIN
    return m_pPlatformIF != nullptr ? m_pPlatformIF->Show3StateConfirmMessageBox(m_hDialogHandle, Text(szText),
                                                                                 Text(szCaption))
                                    : -1;
    QD_WRAP_END(kModule, kFile)
}

bool CQDCfgDUIDialogLogicsBase::ShowWarningYesNoMessage(const char* szText, const char* szCaption)
{
    QD_WRAP_BEGIN
    return m_pPlatformIF != nullptr &&
           m_pPlatformIF->ShowWarningYesNoMessageBox(m_hDialogHandle, Text(szText), Text(szCaption));
    QD_WRAP_END(kModule, kFile)
}

bool CQDCfgDUIDialogLogicsBase::ShowWarningConfirmMessage(const char* szText, const char* szCaption)
{
    // As with the other questions, a missing platform counts as a refusal; the options dialog then
    // keeps its old log size.
    QD_WRAP_BEGIN
    return m_pPlatformIF != nullptr &&
           m_pPlatformIF->ShowWarningConfirmMessageBox(m_hDialogHandle, Text(szText), Text(szCaption));
    QD_WRAP_END(kModule, kFile)
}

void CQDCfgDUIDialogLogicsBase::ShowWarningMessage(const char* szText, const char* szCaption)
{
    QD_WRAP_BEGIN
    if (m_pPlatformIF != nullptr)
        m_pPlatformIF->ShowWarningMessageBox(m_hDialogHandle, Text(szText), Text(szCaption), false);
    QD_WRAP_END(kModule, kFile)
}

// ---- buttons, controls and the window ---------------------------------------------------------

void CQDCfgDUIDialogLogicsBase::EnableButton(bool bEnable)
{
    // Acts on the OK button alone; cancel has its own method, so a dialog can block OK and still
    // be cancelled.
    QD_WRAP_BEGIN
    if (m_pPlatformIF != nullptr)
        m_pPlatformIF->SetEnabled("Button", m_hOKButtonHandle, bEnable, 0, 0);
    QD_WRAP_END(kModule, kFile)
}

void CQDCfgDUIDialogLogicsBase::EnableCancelButton(bool bEnable)
{
    QD_WRAP_BEGIN
    if (m_pPlatformIF != nullptr)
        m_pPlatformIF->SetEnabled("Button", m_hCancelButtonHandle, bEnable, 0, 0);
    QD_WRAP_END(kModule, kFile)
}

void CQDCfgDUIDialogLogicsBase::SetControlEnabled(const char* szNodeName, bool bEnable)
{
    // The shown pane is searched first and the dialog's single pane second, which still finds the
    // node after the shown pane has been cleared. An unknown name or a node without a control is
    // ignored.
    QD_WRAP_BEGIN
    CDUINode* pNode = m_pNowPane != nullptr ? m_pNowPane->GetNode(szNodeName) : nullptr;
    if (pNode == nullptr && m_pPane != nullptr)
        pNode = m_pPane->GetNode(szNodeName);
    if (pNode != nullptr && pNode->GetControl() != nullptr)
        pNode->GetControl()->SetEnabled(bEnable);
    QD_WRAP_END(kModule, kFile)
}

void CQDCfgDUIDialogLogicsBase::SetCaption(const char* szCaption)
{
    // Changes the window only. The caption used for message boxes is m_strDialogCaption, which
    // SetupInfos stores before calling this.
    QD_WRAP_BEGIN
    if (m_pPlatformIF != nullptr)
        m_pPlatformIF->SetDialogCaption(m_hDialogHandle, Text(szCaption));
    QD_WRAP_END(kModule, kFile)
}

void CQDCfgDUIDialogLogicsBase::LockDialog()
{
    // No lock state is kept here, so a caller whose dialog goes on must call UnlockDialog itself,
    // as OnOK does after a refusal.
    QD_WRAP_BEGIN
    if (m_pPlatformIF != nullptr)
        m_pPlatformIF->LockDialog(m_hDialogHandle);
    QD_WRAP_END(kModule, kFile)
}

void CQDCfgDUIDialogLogicsBase::UnlockDialog()
{
    QD_WRAP_BEGIN
    if (m_pPlatformIF != nullptr)
        m_pPlatformIF->UnlockDialog(m_hDialogHandle);
    QD_WRAP_END(kModule, kFile)
}

CQDString CQDCfgDUIDialogLogicsBase::LookupString(const char* szID, CQDString* pShortcut)
{
    // Emptied before the lookup, so a text found without a manager does not keep the shortcut of
    // an earlier one.
    if (pShortcut != nullptr)
        pShortcut->Empty();
    // Without a manager the id serves as its own text, and a null id gives an empty string.
    if (m_pConfigManager == nullptr)
        return CQDString(Text(szID));
    return m_pConfigManager->GetString(Text(szID), pShortcut);
}

// ---- accessors --------------------------------------------------------------------------------

CQDCfgDUIDialogLogicsBase* CQDCfgDUIDialogLogicsBase::GetParentPane() { return m_pParentDialogLogics; }
DUI_PLATFORM_CONTROL CQDCfgDUIDialogLogicsBase::GetDialog() { return m_hDialogHandle; }
CQDCfgNIFInfo* CQDCfgDUIDialogLogicsBase::GetNIFInfo() { return m_pNIFInfo; }
QDCFG_EXEC_MODE CQDCfgDUIDialogLogicsBase::GetMode() { return m_eMode; }
const CQDString& CQDCfgDUIDialogLogicsBase::GetPaneName() { return m_strPaneName; }
CQDCfgManagerBase* CQDCfgDUIDialogLogicsBase::GetConfigManager() { return m_pConfigManager; }
// The manager chosen by the last SetupInfos, which may be a device record's; null before the first
// showing.
CDUIManager* CQDCfgDUIDialogLogicsBase::GetDUIManager() { return m_pUseDUIManager; }
CDUIPaneGroup* CQDCfgDUIDialogLogicsBase::GetRootPaneGroup() { return m_pRootPaneGroup; }
CDUIPane* CQDCfgDUIDialogLogicsBase::GetPane() { return m_pPane; }
CDUIPane* CQDCfgDUIDialogLogicsBase::GetNowPane() { return m_pNowPane; }
// Returned by reference, like the other strings and layouts here, so the content changes under the
// caller at the next showing.
const CQDString& CQDCfgDUIDialogLogicsBase::GetDialogCaption() { return m_strDialogCaption; }
const DUI_CTRL_BASIC_LAYOUT_INFO& CQDCfgDUIDialogLogicsBase::GetBasicLayoutInfo() { return m_stBasicLayoutInfo; }
int CQDCfgDUIDialogLogicsBase::GetTreeSeparatorWidth() { return m_nTreeSeparatorWidth; }
int CQDCfgDUIDialogLogicsBase::GetButtonSeparatorWidth() { return m_nButtonSeparatorWidth; }
int CQDCfgDUIDialogLogicsBase::GetButtonSeparatorHeight() { return m_nButtonSeparatorHeight; }
int CQDCfgDUIDialogLogicsBase::GetButtonWidth() { return m_nButtonWidth; }
int CQDCfgDUIDialogLogicsBase::GetButtonHeight() { return m_nButtonHeight; }
int CQDCfgDUIDialogLogicsBase::GetCanvasWidth() { return m_nCanvasWidth; }
int CQDCfgDUIDialogLogicsBase::GetCanvasHeight() { return m_nCanvasHeight; }
const CQDString& CQDCfgDUIDialogLogicsBase::GetBtnOKCaption() { return m_strBtnOKCaption; }
const CQDString& CQDCfgDUIDialogLogicsBase::GetBtnOKShortcut() { return m_strBtnOKShortcut; }
const CQDString& CQDCfgDUIDialogLogicsBase::GetBtnCancelCaption() { return m_strBtnCancelCaption; }
const CQDString& CQDCfgDUIDialogLogicsBase::GetBtnCancelShortcut() { return m_strBtnCancelShortcut; }
const CQDString& CQDCfgDUIDialogLogicsBase::GetBtnHelpCaption() { return m_strBtnHelpCaption; }
const CQDString& CQDCfgDUIDialogLogicsBase::GetBtnHelpShortcut() { return m_strBtnHelpShortcut; }
const CQDString& CQDCfgDUIDialogLogicsBase::GetBtnModifyPasswordCaption() { return m_strBtnModifyPasswordCaption; }
const CQDString& CQDCfgDUIDialogLogicsBase::GetBtnModifyPasswordShortcut() { return m_strBtnModifyPasswordShortcut; }
const CQDString& CQDCfgDUIDialogLogicsBase::GetErrorControlName() { return m_strErrorControlName; }
const CQDString& CQDCfgDUIDialogLogicsBase::GetErrorMessage() { return m_strErrorMessage; }
const _DUI_LAYOUT_INFO& CQDCfgDUIDialogLogicsBase::GetLayoutTreeView() { return m_stLayoutTreeView; }
const _DUI_LAYOUT_INFO& CQDCfgDUIDialogLogicsBase::GetLayoutPane() { return m_stLayoutPane; }
const _DUI_LAYOUT_INFO& CQDCfgDUIDialogLogicsBase::GetLayoutBtnOK() { return m_stLayoutBtnOK; }
const _DUI_LAYOUT_INFO& CQDCfgDUIDialogLogicsBase::GetLayoutBtnCancel() { return m_stLayoutBtnCancel; }
const _DUI_LAYOUT_INFO& CQDCfgDUIDialogLogicsBase::GetLayoutBtnHelp() { return m_stLayoutBtnHelp; }
const _DUI_LAYOUT_INFO& CQDCfgDUIDialogLogicsBase::GetLayoutBtnModifyPassword() { return m_stLayoutBtnModifyPassword; }
bool CQDCfgDUIDialogLogicsBase::IsUseTree() { return m_bUseTree; }
bool CQDCfgDUIDialogLogicsBase::IsOnPanel() { return m_bOnPanel; }
// Tells whether a showing was prepared and no end requested yet, not whether the window is
// visible; IsDialogVisible asks the platform for that.
bool CQDCfgDUIDialogLogicsBase::IsShowing() { return m_bShow; }
unsigned long CQDCfgDUIDialogLogicsBase::GetCreateButtonFlag() { return m_dwCreateButtonFlag; }
// SetupInfos computes the flags anew from 0, so a value set before it is lost.
void CQDCfgDUIDialogLogicsBase::SetCreateButtonFlag(unsigned long dwFlag) { m_dwCreateButtonFlag = dwFlag; }
// Not reset between showings. It must be set before SetupInfos, which leaves both caption and
// window title alone when it is false.
void CQDCfgDUIDialogLogicsBase::SetUseCaption(bool bUseCaption) { m_bUseCaption = bUseCaption; }

// ---- event hooks ------------------------------------------------------------------------------

void CQDCfgDUIDialogLogicsBase::OnActive() {}
// The hooks do nothing by default, so a derived class overrides only the events its dialogs react
// to.
void CQDCfgDUIDialogLogicsBase::OnOK() {}
// Agrees to the cancel but does not end the dialog; an override has to call EndDialog itself.
bool CQDCfgDUIDialogLogicsBase::OnCancel() { return true; }
void CQDCfgDUIDialogLogicsBase::OnHelp() {}
void CQDCfgDUIDialogLogicsBase::OnModifyPassword() {}
void CQDCfgDUIDialogLogicsBase::OnLoginResult(CQDCfgNIFInfo*, bool) {}
void CQDCfgDUIDialogLogicsBase::OnLoginError(CQDCfgNIFInfo*, EQDException*) {}
void CQDCfgDUIDialogLogicsBase::OnChangePasswordError(CQDCfgNIFInfo*, EQDException*) {}
void CQDCfgDUIDialogLogicsBase::UpdateGetProgress(CQDCfgNIFInfo*, const char*, long) {}
void CQDCfgDUIDialogLogicsBase::OnSetDetailEnd(CQDCfgNIFInfo*) {}
void CQDCfgDUIDialogLogicsBase::UpdateSendProgress(CQDCfgNIFInfo*, const char*, long) {}
void CQDCfgDUIDialogLogicsBase::OnSetDetailError(CQDCfgNIFInfo*) {}
void CQDCfgDUIDialogLogicsBase::OnFactResetEnd(CQDCfgNIFInfo*) {}
void CQDCfgDUIDialogLogicsBase::OnFactResetError(CQDCfgNIFInfo*) {}
