// dui - dialog framework
// DUIBasicDialog: CDUIBasicDialog, a modal dialog of a pane that exists while it runs.
#pragma once

#include "DUICtrlEventIF.h"
#include "DUILayoutIF.h"
#include "DUIShowingEnd.h"
#include "QDString.h"

class CDUIManager;
class CDUINode;
class CDUIPane;
class CQDScriptParams;
class IDUIPlatformIF;

// CDUIBasicDialog: Modal shows the window through the platform and blocks the calling worker
// thread until the dialog ends. When the window exists (OnCreated) the dialog takes its settings
// from its owner, generates its pane inside itself with an event thread of the pane's own, sizes
// the window (with the pane's content height when bAutoPaneHeight is set) and titles it. It is the
// layout parent of its pane. Nothing that fails in OnCreated or OnFirstActive reaches the window
// system; a window that was never created ends Modal with 0. An end that comes (from any thread)
// before the window is built and its pane generated is carried out once they are; a dialog ended
// before its window exists generates nothing.
class CDUIBasicDialog : public IDUICtrlEventIF, public IDUILayoutIF
{
public:
    CDUIBasicDialog(CDUIManager* pManager, IDUIPlatformIF* pPlatform, IDUILayoutIF* pOwnerIF, CDUIPane* pPane);
    CDUIBasicDialog(const CDUIBasicDialog&) = delete;
    CDUIBasicDialog& operator=(const CDUIBasicDialog&) = delete;
    ~CDUIBasicDialog() override;

    // ---- IDUICtrlEventIF ----
    void OnCreated(DUI_PLATFORM_CONTROL hDialog) override;
    // Posts "FirstActive" for the pane.
    void OnFirstActive(DUI_PLATFORM_CONTROL hDialog) override;
    int CompareItems(int nColumn, bool bAscending, const char* szText1, const char* szText2) override;

    // Shows the dialog and blocks until it ends; the end code, 0 when the window was never made.
    // The pane's controls and event thread are gone when it returns.
    virtual int Modal();

    // ---- IDUILayoutIF ----
    void SetDialogCaption(const char* szCaption) override;
    DUI_PLATFORM_CONTROL GetPlatformHandle() override { return m_hDialog; }
    DUI_PLATFORM_CONTROL GetDialogHandle() override { return m_hDialog; }
    // The pane takes the client rectangle; labels get none.
    void CalcChildLayout(CQDXmlElement* pNodeElement, CQDXmlElement* pLayoutElement, bool bHasCaption, bool bHasPrefix,
                         bool bHasSuffix, DUI_LAYOUT_RECTS& rects) override;
    // (nDialogBorderWidth, nDialogBorderHeight, nPaneWidth, nPaneHeight).
    void GetClientRect(int& nX, int& nY, int& nWidth, int& nHeight) override;
    void GetControlLayoutInfo(CQDXmlElement* pNodeElement, CQDXmlElement* pLayoutElement,
                              DUI_CTRL_BASIC_LAYOUT_INFO& info) override;
    void GetLayoutInfo(DUI_CTRL_BASIC_LAYOUT_INFO& info) override;
    // Ends the dialog with the result; while the window side builds the window and its controls,
    // the end waits until they are all there.
    void EndDialog(int nResult) override;

    // Queues the event of the node on its event thread.
    virtual void PostNodeEvent(CDUINode* pNode, const char* szEventName, CQDScriptParams* pParams,
                               DUI_PLATFORM_CONTROL hControl);

    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }

private:
    // The platform's end of the dialog window.
    void CarryOutEnd(int nResult);

    CDUIManager* m_pManager;
    IDUIPlatformIF* m_pPlatform;
    IDUILayoutIF* m_pOwnerIF;
    CDUIPane* m_pPane;
    DUI_PLATFORM_CONTROL m_hDialog = 0;
    int m_nWidth = 200;
    int m_nHeight = 100;
    DUI_CTRL_BASIC_LAYOUT_INFO m_stLayoutInfo{};
    CDUIShowingEnd m_End;
};
