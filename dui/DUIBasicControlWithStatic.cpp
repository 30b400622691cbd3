// dui - dialog framework
// DUIBasicControlWithStatic: the caption, prefix and suffix labels of a control.
#include "DUIBasicControlWithStatic.h"

#include "DUINode.h"
#include "DUIPlatformIF.h"
#include "QDException.h"

namespace
{
// Both names go to QD_WRAP_END in the wrapped methods below; the module name matches the one the
// base class documents for its EQDException objects.
constexpr const char* kModule = "QDDUICtrl";
constexpr const char* kFile = "DUIBasicControlWithStatic";

// A label's type name accompanies its handle in each platform call, so creation, text, state
// changes and destruction must all use the same name for the same label.
constexpr const char* kCaptionType = "Static_Caption";
constexpr const char* kPrefixType = "Static_Prefix";
constexpr const char* kSuffixType = "Static_Suffix";
} // namespace

CDUIBasicControlWithStatic::CDUIBasicControlWithStatic(bool bTextAsCaption) : CDUIBasicControl(bTextAsCaption) {}

// Calls fn with type name and handle for each label that exists, in the order caption, prefix,
// suffix. A zero handle means no label: with only m_hSuffix set, fn runs once, with
// "Static_Suffix".
template <class TFn>
void CDUIBasicControlWithStatic::ForEachLabel(TFn fn)
{
    const struct
    {
        const char* szType;
        // Points at the member, so the loop tests and passes the handle's current value.
        DUI_PLATFORM_CONTROL* phLabel;
    } labels[] = {{kCaptionType, &m_hCaption}, {kPrefixType, &m_hPrefix}, {kSuffixType, &m_hSuffix}};
    for (const auto& label : labels)
        if (*label.phLabel != 0)
            fn(label.szType, *label.phLabel);
}

// The resolved text decides: an empty one means no label, and so does a node not yet attached.
bool CDUIBasicControlWithStatic::HasCaption() { return m_pNode != nullptr && m_pNode->GetCaptionResolved().GetLength() > 0; }
bool CDUIBasicControlWithStatic::HasPrefix() { return m_pNode != nullptr && m_pNode->GetPrefixResolved().GetLength() > 0; }
bool CDUIBasicControlWithStatic::HasSuffix() { return m_pNode != nullptr && m_pNode->GetSuffixResolved().GetLength() > 0; }

// Returns 0 without a platform. nRect indexes m_LayoutInfo.rects, so the parent must have placed
// the labels before this runs.
DUI_PLATFORM_CONTROL CDUIBasicControlWithStatic::CreateLabel(const char* szType, int eAlign, int nRect)
{
    if (m_pPlatform == nullptr)
        return 0;
    const _DUI_LAYOUT_INFO& rect = m_LayoutInfo.rects[nRect];
    return m_pPlatform->CreatePlatformControl(szType, m_pParent != nullptr ? m_pParent->GetPlatformHandle() : 0,
                                              eAlign, rect.nX, rect.nY, rect.nWidth, rect.nHeight, this);
}

void CDUIBasicControlWithStatic::CreateCaption()
{
    QD_WRAP_BEGIN
    if (m_pNode == nullptr)
        return;
    // The handle has to be stored before SetCaption runs, because SetCaption does nothing while
    // m_hCaption is 0.
    m_hCaption = CreateLabel(kCaptionType, m_pNode->GetCaptionAlign(), DUI_RECT_CAPTION);
    SetCaption(m_pNode->GetCaptionResolved().GetBuffer(), m_pNode->GetCaptionShortcut().GetBuffer(), 0, 0);
    QD_WRAP_END(kModule, kFile)
}

// hLabel refers to m_hPrefix or m_hSuffix, so the new handle lands directly in the member that
// ForEachLabel reads later.
void CDUIBasicControlWithStatic::CreateTextLabel(const char* szType, int eAlign, int nRect, const CQDString& strText,
                                                 DUI_PLATFORM_CONTROL& hLabel, TLabelText pfnSetText)
{
    hLabel = CreateLabel(szType, eAlign, nRect);
    // A nonzero handle also proves that m_pPlatform is set, since CreateLabel gives 0 without one.
    if (hLabel != 0)
        (m_pPlatform->*pfnSetText)(szType, hLabel, strText.GetBuffer(), 0, 0);
}

void CDUIBasicControlWithStatic::CreatePrefix()
{
    QD_WRAP_BEGIN
    if (m_pNode != nullptr)
        CreateTextLabel(kPrefixType, m_pNode->GetPrefixAlign(), DUI_RECT_PREFIX, m_pNode->GetPrefixResolved(), m_hPrefix,
                        &IDUIPlatformIF::SetPrefix);
    QD_WRAP_END(kModule, kFile)
}

void CDUIBasicControlWithStatic::CreateSuffix()
{
    QD_WRAP_BEGIN
    if (m_pNode != nullptr)
        CreateTextLabel(kSuffixType, m_pNode->GetSuffixAlign(), DUI_RECT_SUFFIX, m_pNode->GetSuffixResolved(), m_hSuffix,
                        &IDUIPlatformIF::SetSuffix);
    QD_WRAP_END(kModule, kFile)
}

// Addresses the caption label, not the main control; without that label the text is dropped.
void CDUIBasicControlWithStatic::SetCaption(const char* szCaption, const char* szShortcut, int nRow, int nColumn)
{
    QD_WRAP_BEGIN
    if (m_hCaption != 0 && m_pPlatform != nullptr)
        m_pPlatform->SetCaption(kCaptionType, m_hCaption, szCaption, szShortcut, nRow, nColumn);
    QD_WRAP_END(kModule, kFile)
}

void CDUIBasicControlWithStatic::SetEnabled(bool bEnabled)
{
    QD_WRAP_BEGIN
    if (m_pPlatform != nullptr)
        ForEachLabel([&](const char* szType, DUI_PLATFORM_CONTROL hLabel) {
            m_pPlatform->SetEnabled(szType, hLabel, bEnabled, 0, 0);
        });
    // Stands outside the platform check, so the base class gets the new state even when there are
    // no labels to change.
    CDUIBasicControl::SetEnabled(bEnabled);
    QD_WRAP_END(kModule, kFile)
}

void CDUIBasicControlWithStatic::SetVisible(bool bVisible)
{
    QD_WRAP_BEGIN
    if (m_pPlatform != nullptr)
        ForEachLabel([&](const char* szType, DUI_PLATFORM_CONTROL hLabel) {
            m_pPlatform->SetVisible(szType, hLabel, bVisible, 0, 0);
        });
    // As in SetEnabled, the base call does not depend on a platform or on labels.
    CDUIBasicControl::SetVisible(bVisible);
    QD_WRAP_END(kModule, kFile)
}

void CDUIBasicControlWithStatic::DestroyLabels()
{
    QD_WRAP_BEGIN
    if (m_pPlatform != nullptr)
        ForEachLabel([&](const char* szType, DUI_PLATFORM_CONTROL hLabel) {
            m_pPlatform->DestroyPlatformControl(szType, hLabel);
        });
    // Clearing the handles makes a repeated call harmless and keeps SetCaption, SetEnabled and
    // SetVisible from passing destroyed labels to the platform.
    m_hCaption = m_hPrefix = m_hSuffix = 0;
    QD_WRAP_END(kModule, kFile)
}
