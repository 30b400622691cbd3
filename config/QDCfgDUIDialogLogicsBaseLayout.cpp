// QDConfig - configuration
// QDCfgDUIDialogLogicsBaseLayout: the layout parent side of a dialog logic, the layout constants
// of the definitions and the button layout.
#include <cstdint>

#include "DUIManager.h"
#include "QDCfgDUIDialogLogicsBase.h"
#include "QDException.h"
#include "QDXmlElement.h"
#include "QDXmlNode.h"

namespace
{
// Both names are passed to QD_WRAP_END by the wrapped methods below; kFile holds the class name.
const char* const kModule = "QDConfig";
const char* const kFile = "QDCfgDUIDialogLogicsBase";

// Text height used when the definitions give none.
constexpr int kDefaultTextHeight = 16;

// The integer attribute when present: true and the value (0 for a text that is not a number).
bool ReadIntAttribute(CQDXmlElement* pEntry, const char* szAttribute, int& nValue)
{
    // A missing entry or attribute returns before nValue is written, so a caller's preset value
    // survives. The loaders below rely on this and mostly ignore the result.
    if (pEntry == nullptr || pEntry->GetAttributeNode(szAttribute) == nullptr)
        return false;
    nValue = pEntry->GetAttributeInt(szAttribute, 0);
    return true;
}
} // namespace

// Callers add in 64 bits and clamp only the finished sum, so an oversized layout constant cannot
// overflow an int on the way. For example, 2147483647 + 16 comes back as 2147483647.
int CQDCfgDUIDialogLogicsBase::Saturate(int64_t n)
{
    if (n > INT32_MAX)
        return INT32_MAX;
    if (n < INT32_MIN)
        return INT32_MIN;
    return static_cast<int>(n);
}

// ---- IDUILayoutIF -----------------------------------------------------------------------------

DUI_PLATFORM_CONTROL CQDCfgDUIDialogLogicsBase::GetPlatformHandle()
{
    // load() gives both branches of the conditional the same type, since only the dialog handle is
    // atomic.
    return m_bOnPanel ? m_hPanelHandle : m_hDialogHandle.load();
}

DUI_PLATFORM_CONTROL CQDCfgDUIDialogLogicsBase::GetDialogHandle() { return m_hDialogHandle; }

// Caption, prefix and suffix flags are ignored here. The record is cleared first so that no
// rectangle from an earlier use survives beside the control's.
void CQDCfgDUIDialogLogicsBase::CalcChildLayout(CQDXmlElement*, CQDXmlElement*, bool, bool, bool,
                                                DUI_LAYOUT_RECTS& rects)
{
    QD_WRAP_BEGIN
    rects = DUI_LAYOUT_RECTS{};
    _DUI_LAYOUT_INFO& control = rects.rects[DUI_RECT_CONTROL];
    GetClientRect(control.nX, control.nY, control.nWidth, control.nHeight);
    QD_WRAP_END(kModule, kFile)
}

// The root keeps no list of its children, and a child's rectangles do not change the pane size
// (ExtendForChild is empty too).
void CQDCfgDUIDialogLogicsBase::AddChild(IDUIControlIF*) {}

void CQDCfgDUIDialogLogicsBase::ExtendForChild(CQDXmlElement*, CQDXmlElement*, const DUI_LAYOUT_RECTS&) {}

// A caption passed in through the layout interface is ignored; m_strDialogCaption stays as it is.
void CQDCfgDUIDialogLogicsBase::SetDialogCaption(const char*) {}

void CQDCfgDUIDialogLogicsBase::GetClientRect(int& nX, int& nY, int& nWidth, int& nHeight)
{
    QD_WRAP_BEGIN
    if (m_bOnPanel)
    {
        // The panel is the parent window here, so positions start at its own origin and not at the
        // pane's place in the dialog.
        nX = 0;
        nY = 0;
        // A platform that does not know the panel leaves the pane's size.
        nWidth = m_stLayoutPane.nWidth;
        nHeight = m_stLayoutPane.nHeight;
        if (m_pPlatformIF != nullptr)
            m_pPlatformIF->GetClientSize("Panel_Pane", m_hPanelHandle, &nWidth, &nHeight, 0, 0);
        return;
    }
    nX = m_stLayoutPane.nX;
    nY = m_stLayoutPane.nY;
    nWidth = m_stLayoutPane.nWidth;
    nHeight = m_stLayoutPane.nHeight;
    QD_WRAP_END(kModule, kFile)
}

void CQDCfgDUIDialogLogicsBase::GetControlLayoutInfo(CQDXmlElement* pNodeElement, CQDXmlElement*,
                                                     DUI_CTRL_BASIC_LAYOUT_INFO& info)
{
    QD_WRAP_BEGIN
    info = m_stBasicLayoutInfo;
    // The null manager limits the lookup to the control's own element; the layout header is not
    // consulted again for a single control.
    LoadControlLayout(pNodeElement, nullptr, info);
    QD_WRAP_END(kModule, kFile)
}

void CQDCfgDUIDialogLogicsBase::GetLayoutInfo(DUI_CTRL_BASIC_LAYOUT_INFO& info) { info = m_stBasicLayoutInfo; }

// ---- layout constants -------------------------------------------------------------------------

CQDXmlElement* CQDCfgDUIDialogLogicsBase::FindLayoutEntry(CQDXmlElement* pElement, CDUIManager* pManager,
                                                          const char* szName)
{
    // A given element is the only source: when it lacks the entry the result is null, even if the
    // manager's header has one.
    if (pElement != nullptr)
        return pElement->GetChildElement(szName);
    if (pManager == nullptr)
        return nullptr;
    IQDXmlNode* pNode = pManager->GetUIInfoHeader(szName);
    // The node type must be checked before the downcast, because the header lookup returns a
    // general node.
    if (pNode == nullptr || pNode->GetNodeType() != QD_XML_ELEMENT_NODE)
        return nullptr;
    return static_cast<CQDXmlElement*>(pNode);
}

// Width and height are read independently, so an entry with only one of them leaves the other
// argument unchanged. Both present give 0x11.
int CQDCfgDUIDialogLogicsBase::GetLayoutSize(CQDXmlElement* pElement, CDUIManager* pManager, const char* szName,
                                             int& nWidth, int& nHeight)
{
    QD_WRAP_BEGIN
    CQDXmlElement* pEntry = FindLayoutEntry(pElement, pManager, szName);
    int nFound = 0;
    if (ReadIntAttribute(pEntry, "width", nWidth))
        nFound |= 0x01;
    if (ReadIntAttribute(pEntry, "height", nHeight))
        nFound |= 0x10;
    return nFound;
    QD_WRAP_END(kModule, kFile)
}

bool CQDCfgDUIDialogLogicsBase::GetLayoutValue(CQDXmlElement* pElement, CDUIManager* pManager, const char* szName,
                                               int& nValue)
{
    QD_WRAP_BEGIN
    return ReadIntAttribute(FindLayoutEntry(pElement, pManager, szName), "value", nValue);
    QD_WRAP_END(kModule, kFile)
}

bool CQDCfgDUIDialogLogicsBase::GetLayoutAutoHeight(CQDXmlElement* pElement, CDUIManager* pManager,
                                                    const char* szName, bool& bValue)
{
    QD_WRAP_BEGIN
    CQDXmlElement* pEntry = FindLayoutEntry(pElement, pManager, szName);
    if (pEntry == nullptr || pEntry->GetAttributeNode("autoHeight") == nullptr)
        return false;
    // The current value is handed over as the default for the conversion.
    bValue = pEntry->GetAttributeBool("autoHeight", bValue);
    return true;
    QD_WRAP_END(kModule, kFile)
}

// Constants the source does not give keep the values the members had before the call, so default
// metrics must be in place first.
void CQDCfgDUIDialogLogicsBase::LoadDialogLayout(CQDXmlElement* pElement, CDUIManager* pManager)
{
    QD_WRAP_BEGIN
    GetLayoutValue(pElement, pManager, "qdcfg:TreeWidth", m_stLayoutTreeView.nWidth);
    GetLayoutValue(pElement, pManager, "qdcfg:TreeSeparatorWidth", m_nTreeSeparatorWidth);
    GetLayoutSize(pElement, pManager, "qdcfg:ButtonSeparator", m_nButtonSeparatorWidth, m_nButtonSeparatorHeight);
    GetLayoutSize(pElement, pManager, "qdcfg:ButtonSize", m_nButtonWidth, m_nButtonHeight);
    GetLayoutValue(pElement, pManager, "qdcfg:FontHeight", m_stBasicLayoutInfo.nTextHeight);
    // Covers a missing height that was never preset as well as zero, negative or non-numeric text.
    // It must come before LoadControlLayout, which may derive the control height from the text
    // height.
    if (m_stBasicLayoutInfo.nTextHeight < 1)
        m_stBasicLayoutInfo.nTextHeight = kDefaultTextHeight;
    LoadControlLayout(pElement, pManager, m_stBasicLayoutInfo);
    QD_WRAP_END(kModule, kFile)
}

void CQDCfgDUIDialogLogicsBase::LoadControlLayout(CQDXmlElement* pElement, CDUIManager* pManager,
                                                  DUI_CTRL_BASIC_LAYOUT_INFO& info)
{
    QD_WRAP_BEGIN
    GetLayoutSize(pElement, pManager, "qdcfg:DialogBorder", info.nDialogBorderWidth, info.nDialogBorderHeight);
    GetLayoutSize(pElement, pManager, "qdcfg:PaneSize", info.nPaneWidth, info.nPaneHeight);
    GetLayoutAutoHeight(pElement, pManager, "qdcfg:PaneSize", info.bAutoPaneHeight);
    GetLayoutSize(pElement, pManager, "qdcfg:ControlSeparator", info.nControlSeparatorWidth,
                  info.nControlSeparatorHeight);
    // The width of a control row is the parent's to give; only the height is kept.
    int nControlWidth = 0;
    // Only the height bit counts: an entry that gives just a width returns 0x01 and the height is
    // still derived below.
    const bool bControlHeight =
        (GetLayoutSize(pElement, pManager, "qdcfg:ControlSize", nControlWidth, info.nControlHeight) & 0x10) != 0;
    GetLayoutValue(pElement, pManager, "qdcfg:DefaultControlBorder", info.nDefaultControlBorder);
    // This has to follow the read of the default border, which is part of the sum: text height 16
    // and border 8 give a control height of 24.
    if (!bControlHeight)
        info.nControlHeight = Saturate(int64_t{info.nTextHeight} + info.nDefaultControlBorder);
    QD_WRAP_END(kModule, kFile)
}

// ---- buttons ----------------------------------------------------------------------------------

void CQDCfgDUIDialogLogicsBase::LayoutButtons()
{
    QD_WRAP_BEGIN
    unsigned long dwFlags = m_dwCreateButtonFlag;
    // The version dialog keeps its Cancel flag but shows only its OK button.
    if (IsShowVersionDialog())
        dwFlags &= ~QDCFG_BUTTON_CANCEL;
    // Number of slots reserved from the right edge, not the number of buttons shown: Help or
    // Modify password reserves three whatever else is set.
    int nCount = 1;
    if ((dwFlags & (QDCFG_BUTTON_HELP | QDCFG_BUTTON_MODIFY_PASSWORD)) != 0)
        nCount = 3;
    else if ((dwFlags & QDCFG_BUTTON_OK) != 0 && (dwFlags & QDCFG_BUTTON_CANCEL) != 0)
        nCount = 2;

    // Right edge of the pane, which the last slot ends on. With border 10 and pane width 400 it is
    // 410; a tree of 150 with separator 6 moves it to 566.
    int64_t nRight = int64_t{m_stBasicLayoutInfo.nDialogBorderWidth} + m_stLayoutPane.nWidth;
    if (m_bUseTree)
        nRight += int64_t{m_stLayoutTreeView.nWidth} + m_nTreeSeparatorWidth;
    const int nY = Saturate(int64_t{m_stBasicLayoutInfo.nDialogBorderHeight} + m_stLayoutPane.nHeight +
                            m_nButtonSeparatorHeight);
    // Left edge of the first slot. With right edge 410, two buttons of width 80 and separator 8,
    // it is 410 - 8 - 160 = 242; OK takes 242 to 322 and Cancel 330 to 410.
    int64_t nX = nRight - int64_t{nCount - 1} * m_nButtonSeparatorWidth - int64_t{nCount} * m_nButtonWidth;
    const int64_t nStep = int64_t{m_nButtonWidth} + m_nButtonSeparatorWidth;
    // Captures nX by reference, so each call uses the position reached so far; all buttons share
    // nY. The rectangle of a button whose flag is clear is not touched.
    auto place = [&](_DUI_LAYOUT_INFO& rect) {
        rect = {Saturate(nX), nY, m_nButtonWidth, m_nButtonHeight};
    };
    if ((dwFlags & QDCFG_BUTTON_OK) != 0)
    {
        place(m_stLayoutBtnOK);
        nX += nStep;
    }
    if ((dwFlags & QDCFG_BUTTON_CANCEL) != 0)
    {
        place(m_stLayoutBtnCancel);
        nX += nStep;
    }
    if ((dwFlags & QDCFG_BUTTON_HELP) != 0)
    {
        // Caption and shortcut of Help and Modify password are looked up only when their flag is
        // set; those of OK and Cancel are not set in this method.
        m_strBtnHelpCaption = LookupString("BUTTON_HELP", &m_strBtnHelpShortcut);
        place(m_stLayoutBtnHelp);
    }
    if ((dwFlags & QDCFG_BUTTON_MODIFY_PASSWORD) != 0)
    {
        m_strBtnModifyPasswordCaption = LookupString("BUTTON_EDIT_DIALOG", &m_strBtnModifyPasswordShortcut);
        place(m_stLayoutBtnModifyPassword);
    }
    QD_WRAP_END(kModule, kFile)
}
