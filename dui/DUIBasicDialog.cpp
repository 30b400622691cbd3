// dui - dialog framework
// DUIBasicDialog: showing a pane as a modal dialog, its window size and the dialog's ends.
#include "DUIBasicDialog.h"

#include <cstdint>
#include <limits>

#include "DUIEventThread.h"
#include "DUIPane.h"
#include "DUIPlatformEntry.h"
#include "DUIPlatformIF.h"
#include "QDException.h"
#include "QDTrace.h"

namespace
{
// Runs one pane as a modal window. Modal passes this object to the platform and blocks in
// ShowDialog; OnCreated then takes the owner's settings, generates the pane and sizes the window.
// The settings must be in m_stLayoutInfo before the pane is generated, because the dialog answers
// the pane's layout questions from it. Modal and EndDialog share m_End with OnCreated, so that an
// end arriving during the build is kept and carried out afterwards.
constexpr const char* kModule = "QDDUICtrl";
constexpr const char* kFile = "DUIBasicDialog";

// Clamps to the int range instead of overflowing. Callers widen to 64 bits first: a border of
// 2000000000 counted twice makes 4000000000, which comes back as 2147483647 with a 32-bit int.
int Saturate(int64_t nValue)
{
    if (nValue > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (nValue < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(nValue);
}
} // namespace

CDUIBasicDialog::CDUIBasicDialog(CDUIManager* pManager, IDUIPlatformIF* pPlatform, IDUILayoutIF* pOwnerIF,
                                 CDUIPane* pPane)
    : m_pManager(pManager), m_pPlatform(pPlatform), m_pOwnerIF(pOwnerIF), m_pPane(pPane)
{
}

CDUIBasicDialog::~CDUIBasicDialog() = default;

int CDUIBasicDialog::Modal()
{
    QD_WRAP_BEGIN
    QD_TRACE_SCOPE(kModule, kFile, "int CDUIBasicDialog::Modal( void )");
    if (m_pPlatform == nullptr || m_pPane == nullptr)
    {
        TraceWarning(kModule, kFile, __LINE__, "no platform or pane: the dialog is not shown");
        return 0;
    }
    // Until the window is built and its controls generated, an end waits: the window side makes
    // them on its own thread while scripts and operations may end the dialog from theirs.
    m_End.BeginGeneration();
    const int nResult =
        m_pPlatform->ShowDialog(m_pOwnerIF != nullptr ? m_pOwnerIF->GetDialogHandle() : 0, this);
    // Runs before the handle is looked at, so the pane's controls are also dropped when no window
    // came up.
    m_pPane->DestroyControls();
    // A platform that showed nothing may answer anything; that is no end code of the dialog.
    if (m_hDialog == 0)
    {
        TraceWarning(kModule, kFile, __LINE__, "the dialog \"%s\" was not shown (platform answer %d)",
                     m_pPane->GetName().GetBuffer(), nResult);
        return 0;
    }
    return nResult;
    QD_WRAP_END(kModule, kFile)
}

void CDUIBasicDialog::OnCreated(DUI_PLATFORM_CONTROL hDialog)
{
    DUIGuardPlatformEntry(kFile, __LINE__, "CDUIBasicDialog::OnCreated", [&] {
        // Stored ahead of the checks: Modal takes a handle other than 0 as the sign that the
        // window existed, and CarryOutEnd needs it even when nothing is generated.
        m_hDialog = hDialog;
        // A dialog ended before its window was there shows nothing.
        if (m_pPlatform == nullptr || m_pPane == nullptr || m_End.IsEnded())
            return;
        m_pPlatform->SetDialogCaption(hDialog, m_pPane->GetCaptionResolved().GetBuffer());
        // Without an owner the settings keep their initial values, and the sizes below are worked
        // out from those.
        if (m_pOwnerIF != nullptr)
            m_pOwnerIF->GetControlLayoutInfo(m_pPane->GetUIInfo(), m_pPane->GetLayoutInfo(), m_stLayoutInfo);
        // The border counts on both sides: a border of 10 and a pane width of 300 give 320.
        m_nWidth = Saturate(2 * int64_t{m_stLayoutInfo.nDialogBorderWidth} + m_stLayoutInfo.nPaneWidth);
        m_nHeight = Saturate(2 * int64_t{m_stLayoutInfo.nDialogBorderHeight} + m_stLayoutInfo.nPaneHeight);
        m_pPane->Generate(m_pManager, this, nullptr);
        m_pPane->SetVisible(true, nullptr);
        if (m_stLayoutInfo.bAutoPaneHeight)
        {
            int nContentWidth = 0;
            int nContentHeight = 0;
            // Can only be asked after Generate. A content height of 0 or less keeps the height
            // worked out from nPaneHeight.
            m_pPane->GetContentSize(nContentWidth, nContentHeight);
            if (nContentHeight > 0)
                m_nHeight = Saturate(int64_t{nContentHeight} + m_stLayoutInfo.nDialogBorderHeight);
        }
        m_pPlatform->ResizeDialog(hDialog, m_nWidth, m_nHeight);
    });
    // An end that came meanwhile is carried out now that the controls are all there.
    int nResult = 0;
    // Stands outside the guarded block, so it is also reached after an early return or a failure
    // in there, and a waiting end is not lost.
    if (m_End.FinishGeneration(nResult))
        DUIGuardPlatformEntry(kFile, __LINE__, "CDUIBasicDialog::OnCreated", [&] { CarryOutEnd(nResult); });
}

void CDUIBasicDialog::OnFirstActive(DUI_PLATFORM_CONTROL)
{
    // The event is only queued here; a pane without an event thread gets none.
    DUIGuardPlatformEntry(kFile, __LINE__, "CDUIBasicDialog::OnFirstActive", [&] {
        if (m_pPane != nullptr && m_pPane->GetEventThread() != nullptr)
            m_pPane->GetEventThread()->PostDUIEvent(m_pPane, "FirstActive", nullptr, 0);
    });
}

// The dialog has no columns of its own to sort, so any two items count as equal.
int CDUIBasicDialog::CompareItems(int, bool, const char*, const char*) { return 0; }

void CDUIBasicDialog::SetDialogCaption(const char* szCaption)
{
    QD_WRAP_BEGIN
    if (m_pPlatform != nullptr)
        m_pPlatform->SetDialogCaption(m_hDialog, szCaption);
    QD_WRAP_END(kModule, kFile)
}

// When RequestEnd answers false, nothing happens here; an end held back during generation is
// picked up by OnCreated through FinishGeneration.
void CDUIBasicDialog::EndDialog(int nResult)
{
    QD_WRAP_BEGIN
    if (m_End.RequestEnd(nResult))
        CarryOutEnd(nResult);
    QD_WRAP_END(kModule, kFile)
}

void CDUIBasicDialog::CarryOutEnd(int nResult)
{
    if (m_pPlatform != nullptr)
        m_pPlatform->EndDialog(m_hDialog, nResult);
}

void CDUIBasicDialog::CalcChildLayout(CQDXmlElement*, CQDXmlElement*, bool, bool, bool, DUI_LAYOUT_RECTS& rects)
{
    // Resets what the caller passed in, so no label keeps an old rectangle.
    rects = DUI_LAYOUT_RECTS{};
    _DUI_LAYOUT_INFO& control = rects.rects[DUI_RECT_CONTROL];
    int nX = 0, nY = 0, nWidth = 0, nHeight = 0;
    GetClientRect(nX, nY, nWidth, nHeight);
    control = {nX, nY, nWidth, nHeight};
}

// Answers from the settings, not from the window: the height stays nPaneHeight even when OnCreated
// sized the window by its content.
void CDUIBasicDialog::GetClientRect(int& nX, int& nY, int& nWidth, int& nHeight)
{
    nX = m_stLayoutInfo.nDialogBorderWidth;
    nY = m_stLayoutInfo.nDialogBorderHeight;
    nWidth = m_stLayoutInfo.nPaneWidth;
    nHeight = m_stLayoutInfo.nPaneHeight;
}

void CDUIBasicDialog::GetControlLayoutInfo(CQDXmlElement* pNodeElement, CQDXmlElement* pLayoutElement,
                                           DUI_CTRL_BASIC_LAYOUT_INFO& info)
{
    // Without an owner, info stays as the caller filled it.
    if (m_pOwnerIF != nullptr)
        m_pOwnerIF->GetControlLayoutInfo(pNodeElement, pLayoutElement, info);
}

void CDUIBasicDialog::GetLayoutInfo(DUI_CTRL_BASIC_LAYOUT_INFO& info) { info = m_stLayoutInfo; }

void CDUIBasicDialog::PostNodeEvent(CDUINode* pNode, const char* szEventName, CQDScriptParams* pParams,
                                    DUI_PLATFORM_CONTROL hControl)
{
    if (pNode != nullptr && pNode->GetEventThread() != nullptr)
        pNode->GetEventThread()->PostDUIEvent(pNode, CQDString(szEventName != nullptr ? szEventName : ""), pParams,
                                              hControl);
}
