// dui - dialog framework
// DUIBasicContainer: the panel and group box of a container, the row layout of its children,
// growth up the parent chain, and selector groups.
#include "DUIBasicContainer.h"

#include <cstdint>
#include <limits>
#include <string_view>

#include "DUINode.h"
#include "DUIPlatformIF.h"
#include "DUIXmlTag.h"
#include "QDException.h"
#include "QDThread.h"
#include "QDXmlElement.h"

namespace
{
// Makes the panel of a pane or control group and hands out places to the controls inside it.
// CreateMainControl merges the parent's layout settings with the node's own and makes the panel,
// after which children can be laid out against them. CalcChildLayout then turns a child's
// percentages into rectangles and moves the running offsets m_nNextX and m_nNextY, so the order of
// calls decides the order on screen. When m_nNextY passes the client height, ExtendForChild
// enlarges the panel and lets the parent make the same check.
constexpr const char* kModule = "QDDUICtrl";
constexpr const char* kFile = "DUIBasicContainer";

// The gap between a label and what follows it in a row.
constexpr int64_t kLabelGap = 2;

// Layout values from definitions may be anything: sums and products are taken in 64 bits and
// stored saturated.
int32_t Saturate(int64_t nValue)
{
    // Both limits are compared in 64 bits, so the final cast cannot change the value: 2147483648
    // comes out as 2147483647.
    if (nValue > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (nValue < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(nValue);
}

// a × per / 100, the product taken first.
int64_t Percent(int64_t nValue, int64_t nPercent) { return nValue * nPercent / 100; }

_DUI_LAYOUT_INFO Rect(int64_t nX, int64_t nY, int64_t nWidth, int64_t nHeight)
{
    return {Saturate(nX), Saturate(nY), Saturate(nWidth), Saturate(nHeight)};
}

// A null pointer or a control of another class gives null, which SelectGroup treats as a child
// without a matching name.
CDUINode* NodeOf(IDUIControlIF* pControl)
{
    auto* pBasic = dynamic_cast<CDUIBasicControl*>(pControl);
    return pBasic != nullptr ? pBasic->GetNode() : nullptr;
}
} // namespace

CDUIBasicContainer::CDUIBasicContainer() : CDUIBasicControl(false) { InitDUICtrlBasicLayoutInfo(m_stLayoutInfo); }

CDUIBasicContainer::~CDUIBasicContainer() = default;

// ---- the platform part --------------------------------------------------------------------------

bool CDUIBasicContainer::CreateMainControl()
{
    QD_WRAP_BEGIN
    if (m_pParent != nullptr)
        m_pParent->GetLayoutInfo(m_stLayoutInfo);
    // Read second, so that the node's own layout element wins over what was just copied from the
    // parent.
    ReadLayoutInfo(m_pNode != nullptr ? m_pNode->GetLayoutInfo() : nullptr, m_stLayoutInfo);
    CQDXmlElement* pElement = m_pNode != nullptr ? m_pNode->GetUIInfo() : nullptr;
    m_bLeftRight = AttributeIs(pElement, "orient", "LeftRight");
    const char* szPanelType = "";
    switch (m_pNode != nullptr ? m_pNode->GetKind() : DUI_NODE_KIND_NONE)
    {
    case DUI_NODE_KIND_PANE:
    case DUI_NODE_KIND_DIALOG:
        szPanelType = "Panel_Pane";
        m_eGroupKind = DUI_GROUP_PANE;
        break;
    case DUI_NODE_KIND_CTRLGROUP:
    {
        szPanelType = "Panel_CtrlGroup";
        m_strGroupBoxType = pElement != nullptr ? pElement->GetAttribute("type") : CQDString();
        static const struct
        {
            const char* szType;
            int eKind;
            const char* szBoxType;
        } kGroups[] = {{"Normal", DUI_GROUP_BOX, "GroupBox"},
                       {"Checked", DUI_GROUP_BOX_WITH_CHECK, "GroupBox_with_Check"},
                       {"None", DUI_GROUP_NONE, ""},
                       {"Selector", DUI_GROUP_SELECTOR, ""}};
        // Any other type stays the group box's platform type.
        for (const auto& group : kGroups)
            if (m_strGroupBoxType == group.szType)
            {
                // "Checked" becomes GroupBox_with_Check, while "Selector" and "None" become an
                // empty name, which keeps the group box from being made below.
                m_eGroupKind = group.eKind;
                m_strGroupBoxType = group.szBoxType;
                break;
            }
        break;
    }
    default:
        break;
    }
    if (m_pPlatform == nullptr)
        return m_hControl != 0;
    const int eAlign = m_pNode != nullptr ? m_pNode->GetTextAlign() : DUI_ALIGN_LEFT;
    const _DUI_LAYOUT_INFO& rect = m_LayoutInfo.rects[DUI_RECT_CONTROL];
    m_hControl = m_pPlatform->CreatePlatformControl(szPanelType,
                                                    m_pParent != nullptr ? m_pParent->GetPlatformHandle() : 0, eAlign,
                                                    rect.nX, rect.nY, rect.nWidth, rect.nHeight, this);
    if (m_hControl == 0)
        return false;
    // Room for the node's children, which are added as their controls are made.
    if (m_pNode != nullptr && m_pNode->GetChildCount() > 0)
        m_ChildList.reserve(static_cast<size_t>(m_pNode->GetChildCount()));
    // The type name is filled only in the control group case, which needs a node, so m_pNode is
    // used below without a test. The caption can be set only once m_hGroupBox holds the handle. A
    // box that could not be made does not fail the container.
    if (m_strGroupBoxType.GetLength() != 0)
    {
        m_hGroupBox = m_pPlatform->CreatePlatformControl(m_strGroupBoxType.GetBuffer(), m_hControl, eAlign, 0, 0,
                                                         rect.nWidth, rect.nHeight, this);
        SetCaption(m_pNode->GetCaptionResolved().GetBuffer(), m_pNode->GetCaptionShortcut().GetBuffer(), 0, 0);
    }
    return true;
    QD_WRAP_END(kModule, kFile)
}

// Destroy calls this before it removes the panel, because the group box was made inside that
// panel. Clearing the handle makes a second call return at once.
void CDUIBasicContainer::DestroyLabels()
{
    if (m_hGroupBox == 0)
        return;
    if (m_pPlatform != nullptr)
        m_pPlatform->DestroyPlatformControl(m_strGroupBoxType.GetBuffer(), m_hGroupBox);
    m_hGroupBox = 0;
}

// The group box lies inside the panel, so it stays at 0, 0 and takes only the new size, while the
// panel also takes its position in the parent.
void CDUIBasicContainer::MovePlatformControls()
{
    if (m_pPlatform == nullptr)
        return;
    const _DUI_LAYOUT_INFO& rect = m_LayoutInfo.rects[DUI_RECT_CONTROL];
    // Group panels move under the pane panel's type as well.
    if (m_hControl != 0)
        m_pPlatform->MoveControl("Panel_Pane", m_hControl, rect.nX, rect.nY, rect.nWidth, rect.nHeight);
    if (m_hGroupBox != 0)
        m_pPlatform->MoveControl(m_strGroupBoxType.GetBuffer(), m_hGroupBox, 0, 0, rect.nWidth, rect.nHeight);
}

void CDUIBasicContainer::SetCaption(const char* szCaption, const char* szShortcut, int nRow, int nColumn)
{
    if (m_hGroupBox != 0 && m_pPlatform != nullptr)
        m_pPlatform->SetCaption("Static_Caption", m_hGroupBox, szCaption, szShortcut, nRow, nColumn);
}

// The call on a child is virtual, so a nested container repeats this for its own children, and an
// empty drop-down list just remembers the state until it gets an entry.
void CDUIBasicContainer::SetEnabled(bool bEnabled)
{
    QD_WRAP_BEGIN
    CDUIBasicControl::SetEnabled(bEnabled);
    if (m_hGroupBox != 0 && m_pPlatform != nullptr)
        m_pPlatform->SetEnabled(m_strGroupBoxType.GetBuffer(), m_hGroupBox, bEnabled, 0, 0);
    for (IDUIControlIF* pChild : m_ChildList)
        pChild->SetEnabled(bEnabled);
    QD_WRAP_END(kModule, kFile)
}

// Children with other names are hidden before the wanted one is shown, so two groups do not stand
// over each other in between. The search stops at the first match in the order of AddChild.
void CDUIBasicContainer::SelectGroup(const char* szName)
{
    QD_WRAP_BEGIN
    if (m_eGroupKind != DUI_GROUP_SELECTOR)
        return;
    const CQDString strName(szName != nullptr ? szName : "");
    const bool bAny = strName.GetLength() == 0;
    if (!bAny)
        for (IDUIControlIF* pChild : m_ChildList)
        {
            CDUINode* pNode = NodeOf(pChild);
            if (pNode == nullptr || !(pNode->GetName() == strName))
                pChild->SetVisible(false);
        }
    CQDThread::Sleep(1);
    for (IDUIControlIF* pChild : m_ChildList)
    {
        CDUINode* pNode = NodeOf(pChild);
        if (bAny || (pNode != nullptr && pNode->GetName() == strName))
        {
            pChild->SetVisible(true);
            break;
        }
    }
    QD_WRAP_END(kModule, kFile)
}

// ---- the layout parent ------------------------------------------------------------------------

DUI_PLATFORM_CONTROL CDUIBasicContainer::GetDialogHandle()
{
    return m_pParent != nullptr ? m_pParent->GetPlatformHandle() : 0;
}

// Null is dropped here, so the loops over the list need no test of their own.
void CDUIBasicContainer::AddChild(IDUIControlIF* pChild)
{
    QD_WRAP_BEGIN
    if (pChild != nullptr)
        m_ChildList.push_back(pChild);
    QD_WRAP_END(kModule, kFile)
}

// The question goes up to the parent and is not answered from m_stLayoutInfo; with no parent, info
// keeps what the caller put in.
void CDUIBasicContainer::GetControlLayoutInfo(CQDXmlElement* pNodeElement, CQDXmlElement* pLayoutElement,
                                              DUI_CTRL_BASIC_LAYOUT_INFO& info)
{
    if (m_pParent != nullptr)
        m_pParent->GetControlLayoutInfo(pNodeElement, pLayoutElement, info);
}

void CDUIBasicContainer::GetLayoutInfo(DUI_CTRL_BASIC_LAYOUT_INFO& info) { info = m_stLayoutInfo; }

void CDUIBasicContainer::EndDialog(int nResult)
{
    QD_WRAP_BEGIN
    CDUIBasicControl::EndDialog(nResult);
    QD_WRAP_END(kModule, kFile)
}

void CDUIBasicContainer::SetDialogCaption(const char* szCaption)
{
    QD_WRAP_BEGIN
    CDUIBasicControl::SetDialogCaption(szCaption);
    QD_WRAP_END(kModule, kFile)
}

// A 200 by 100 panel with separators 4 and 3 gives 4, 3, 192, 94. With a frame, text height 12 and
// borders of 2, it gives 6, 18, 188, 77: the caption and one more separator go off the top, the
// border off both sides and the bottom.
void CDUIBasicContainer::GetClientRect(int& nX, int& nY, int& nWidth, int& nHeight)
{
    const DUI_CTRL_BASIC_LAYOUT_INFO& info = m_stLayoutInfo;
    const _DUI_LAYOUT_INFO& rect = m_LayoutInfo.rects[DUI_RECT_CONTROL];
    int64_t x = info.nControlSeparatorWidth;
    int64_t y = info.nControlSeparatorHeight;
    int64_t w = int64_t{rect.nWidth} - 2 * int64_t{info.nControlSeparatorWidth};
    int64_t h = int64_t{rect.nHeight} - 2 * int64_t{info.nControlSeparatorHeight};
    if (m_eGroupKind == DUI_GROUP_BOX || m_eGroupKind == DUI_GROUP_BOX_WITH_CHECK)
    {
        // A framed group lays out inside its frame, below its caption.
        x += info.nBorderWidth;
        y += int64_t{info.nTextHeight} + info.nControlSeparatorHeight;
        w -= 2 * int64_t{info.nBorderWidth};
        h -= int64_t{info.nTextHeight} + info.nControlSeparatorHeight + info.nBorderHeight;
    }
    nX = Saturate(x);
    nY = Saturate(y);
    nWidth = Saturate(w);
    nHeight = Saturate(h);
}

// Example: a client area at x 4 with width 192, a caption of 30 percent and a suffix of 10 leave
// 60 percent for the control. The caption gets x 4 and width 55, the control x 61 and width 115,
// the suffix x 178 and width 17.
void CDUIBasicContainer::CalcChildLayout(CQDXmlElement* pNodeElement, CQDXmlElement* pLayoutElement,
                                         bool bHasCaption, bool bHasPrefix, bool bHasSuffix, DUI_LAYOUT_RECTS& rects)
{
    rects = DUI_LAYOUT_RECTS{};
    // The child's own layout element overrides the container's settings in a copy.
    DUI_CTRL_BASIC_LAYOUT_INFO childInfo;
    const DUI_CTRL_BASIC_LAYOUT_INFO* pInfo = &m_stLayoutInfo;
    if (pLayoutElement != nullptr)
    {
        childInfo = m_stLayoutInfo;
        ReadLayoutInfo(pLayoutElement, childInfo);
        pInfo = &childInfo;
    }
    const DUI_CTRL_BASIC_LAYOUT_INFO& info = *pInfo;
    int nClientX = 0, nClientY = 0, nClientW = 0, nClientH = 0;
    GetClientRect(nClientX, nClientY, nClientW, nClientH);
    int64_t x = nClientX, y = nClientY, w = nClientW;
    const int64_t h = nClientH;
    const bool bSelector = m_eGroupKind == DUI_GROUP_SELECTOR;
    // Each child starts at the top again: those of a selector share one place, and those of a
    // LeftRight container stand side by side.
    if (bSelector || m_bLeftRight)
        m_nNextY = 0;
    if (bSelector || m_eGroupKind == DUI_GROUP_NONE)
    {
        // Groups without a frame use the full width, without separator margins.
        w += 2 * x;
        // Cleared only after the margin was given back to w on both sides.
        x = 0;
        y = 0;
    }
    int64_t nX = info.bUsePosition ? x + info.nXPosition : x + m_nNextX;
    int64_t nY = info.bUsePosition ? y + info.nYPosition : y + m_nNextY;
    // Only whole hundreds of the height percentage count.
    const int64_t nPercent = info.nControlHeightPer > 0 ? info.nControlHeightPer : 100;
    // With a control height of 20, a percentage of 250 counts as 2 and gives 40.
    const int64_t nHeight = int64_t{info.nControlHeight} * (nPercent / 100);
    int64_t nIndent = 0;
    // The indent moves the row right and narrows it, so later percentages are taken of what is
    // left: 10 percent of 200 moves the row by 20 and leaves 180.
    if (info.nIndentWidthPer > 0 && !info.bUsePosition)
    {
        nIndent = Percent(w, info.nIndentWidthPer);
        nX += nIndent;
        w -= nIndent;
    }
    // Only a caption can stand on top.
    static constexpr std::string_view kTopCaption = "topCaption";
    const bool bTopCaption =
        bHasCaption && pNodeElement != nullptr &&
        DUIAttributeBool(pNodeElement, kTopCaption.data(), static_cast<int>(kTopCaption.size()), false);
    const bool bCaptionBeside = bHasCaption && !bTopCaption;
    int64_t nControlPer = info.nControlWidthPer;
    // Without a width of its own the control takes what the labels leave. A caption on top uses
    // none of the row.
    if (nControlPer <= 0)
    {
        nControlPer = 100;
        if (bCaptionBeside)
            nControlPer -= info.nCaptionWidthPer;
        if (bHasPrefix)
            nControlPer -= info.nPrefixWidthPer;
        if (bHasSuffix)
            nControlPer -= info.nSuffixWidthPer;
    }
    const int64_t nLabelHeight = info.bUseCaptionHeight ? nHeight : info.nControlHeight;
    int64_t nRowHeight = nHeight;
    _DUI_LAYOUT_INFO* r = rects.rects;
    if (bHasCaption)
    {
        if (bTopCaption)
        {
            // The caption is as wide as the control below it. Moving nY down afterwards also
            // carries the prefix and suffix to the control's line.
            r[DUI_RECT_CAPTION] = Rect(nX, nY, Percent(w, nControlPer), info.nControlHeight);
            nY += info.nControlHeight;
            nRowHeight = int64_t{info.nControlHeight} + nHeight;
        }
        else
        {
            const int64_t nCaptionWidth = Percent(w, info.nCaptionWidthPer);
            r[DUI_RECT_CAPTION] = Rect(nX, nY, nCaptionWidth - kLabelGap, nLabelHeight);
            // The full share is added, not the label's shortened width; that leaves the gap before
            // the next part.
            nX += nCaptionWidth;
        }
    }
    if (bHasPrefix)
    {
        const int64_t nPrefixWidth = Percent(w, info.nPrefixWidthPer);
        r[DUI_RECT_PREFIX] = Rect(nX, nY, nPrefixWidth - kLabelGap, nLabelHeight);
        nX += nPrefixWidth;
    }
    r[DUI_RECT_CONTROL] = Rect(nX, nY, Percent(w, nControlPer), nHeight);
    if (bHasSuffix)
        r[DUI_RECT_SUFFIX] = Rect(nX + r[DUI_RECT_CONTROL].nWidth + kLabelGap, nY,
                                  Percent(w, info.nSuffixWidthPer) - kLabelGap, nLabelHeight);
    // Absent parts count as 0 because rects was cleared at the start.
    int64_t nRowWidth =
        int64_t{r[DUI_RECT_PREFIX].nWidth} + r[DUI_RECT_CONTROL].nWidth + r[DUI_RECT_SUFFIX].nWidth;
    if (bCaptionBeside)
        nRowWidth += r[DUI_RECT_CAPTION].nWidth;
    // A row of 100 in a width of 192 moves by 92 when aligned right.
    int64_t nShift = 0;
    if (info.eAlign == DUI_ALIGN_RIGHT)
        nShift = w - nRowWidth;
    else if (info.eAlign == DUI_ALIGN_CENTER)
        nShift = (w - nIndent - nRowWidth) / 2 + nIndent;
    if (nShift != 0)
        for (int i = DUI_RECT_CAPTION; i <= DUI_RECT_SUFFIX; ++i)
        {
            const bool bPresent = i == DUI_RECT_CONTROL || (i == DUI_RECT_CAPTION && bHasCaption) ||
                                  (i == DUI_RECT_PREFIX && bHasPrefix) || (i == DUI_RECT_SUFFIX && bHasSuffix);
            if (bPresent)
                r[i].nX = Saturate(int64_t{r[i].nX} + nShift);
        }
    // A child with a fixed position takes no part in the flow, so the offsets stay for the next
    // child.
    if (!info.bUsePosition)
    {
        if (m_bLeftRight)
            m_nNextX = Saturate(int64_t{m_nNextX} + info.nControlSeparatorWidth + nIndent + nRowWidth + nShift);
        m_nNextY = Saturate(int64_t{m_nNextY} + info.nControlSeparatorHeight + nRowHeight);
    }
    if (m_nNextY > h)
        ExtendForChild(pNodeElement, pLayoutElement, rects);
}

// Reached from CalcChildLayout and from a child container that has just grown. Example: client top
// 3 and height 60, a child at y 46 with height 20 and a separator of 3 need 66, so the panel grows
// by 6. The climb ends at the first container with enough room.
void CDUIBasicContainer::ExtendForChild(CQDXmlElement*, CQDXmlElement*, const DUI_LAYOUT_RECTS& rects)
{
    int nX = 0, nY = 0, nWidth = 0, nHeight = 0;
    GetClientRect(nX, nY, nWidth, nHeight);
    const _DUI_LAYOUT_INFO& child = rects.rects[DUI_RECT_CONTROL];
    // The client top is taken off because m_nNextY counts from there, while the child's y counts
    // from the panel's edge.
    const int64_t nNeed = int64_t{child.nY} + child.nHeight + m_stLayoutInfo.nControlSeparatorHeight - nY;
    if (nNeed > m_nNextY)
        m_nNextY = Saturate(nNeed);
    if (m_nNextY <= nHeight)
        return;
    _DUI_LAYOUT_INFO& own = m_LayoutInfo.rects[DUI_RECT_CONTROL];
    own.nHeight = Saturate(int64_t{own.nHeight} + m_nNextY - nHeight);
    // A height of 0 marks a label that is absent, and it must stay so.
    for (int i : {DUI_RECT_CAPTION, DUI_RECT_PREFIX, DUI_RECT_SUFFIX})
        if (m_LayoutInfo.rects[i].nHeight > 0)
            m_LayoutInfo.rects[i].nHeight = own.nHeight;
    MovePlatformControls();
    // The parent measures the control rectangle, which already holds the new height here.
    if (m_pParent != nullptr)
        m_pParent->ExtendForChild(m_pNode != nullptr ? m_pNode->GetUIInfo() : nullptr,
                                  m_pNode != nullptr ? m_pNode->GetLayoutInfo() : nullptr, m_LayoutInfo);
}
