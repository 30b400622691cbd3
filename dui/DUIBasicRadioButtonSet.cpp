// dui - dialog framework
// DUIBasicRadioButtonSet: the buttons of a set, their layout, and the set's value.
#include "DUIBasicRadioButtonSet.h"

#include <new>
#include <string>

#include "DUIEnumList.h"
#include "DUIIOData.h"
#include "DUINode.h"
#include "DUIPlatformIF.h"
#include "QDException.h"
#include "QDVariant.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"

namespace
{
// Shows a choice as a group of radio buttons inside one platform control. Create settles the
// button count and direction before the layout is worked out, because a stacked set asks for more
// height; CreateMainControl then divides the control's rectangle among the buttons. m_Buttons
// follows the order of the enum list, so a position in one is a position in the other. SetValue
// and GetValue rely on this to turn values into button states and back.
constexpr const char* kModule = "QDDUICtrl";
constexpr const char* kFile = "DUIBasicRadioButtonSet";

// The button at position 0 gets this type, the others the plain one. Each record keeps its type
// because the later platform calls need it along with the handle.
constexpr const char* kFirstButtonType = "First_RadioButton";
constexpr const char* kButtonType = "RadioButton";

} // namespace

CDUIBasicRadioButtonSet::CDUIBasicRadioButtonSet() : CDUIBasicControlWithStatic(false) {}

CDUIBasicRadioButtonSet::~CDUIBasicRadioButtonSet() = default;

bool CDUIBasicRadioButtonSet::IsTopBottom()
{
    QD_WRAP_BEGIN
    return AttributeIs(m_pNode != nullptr ? m_pNode->GetUIInfo() : nullptr, "orient", "TopBottom");
    QD_WRAP_END(kModule, kFile)
}

// A count of 1 or more is taken as settled; otherwise the enum list is asked again. Without a list
// the answer is 0.
int CDUIBasicRadioButtonSet::GetButtonCount()
{
    QD_WRAP_BEGIN
    if (m_nButtonCount >= 1)
        return m_nButtonCount;
    CDUIEnumList* pEnum = NodeEnumList();
    const int nCount = pEnum != nullptr ? pEnum->GetCount() : 0;
    return nCount > 0 ? nCount : 0;
    QD_WRAP_END(kModule, kFile)
}

bool CDUIBasicRadioButtonSet::Create(CDUIManager* pManager, IDUIPlatformIF* pPlatform, CDUIPane* pPane,
                                     IDUILayoutIF* pParent, CDUINode* pNode)
{
    // Attach has to come first: the count and the direction are both read from the attached node.
    QD_WRAP_BEGIN
    Attach(pManager, pPlatform, pPane, pParent, pNode);
    m_nButtonCount = GetButtonCount();
    m_bTopBottom = IsTopBottom();
    CQDXmlElement* pLayout = pNode != nullptr ? pNode->GetLayoutInfo() : nullptr;
    if (!m_bTopBottom)
        return CreateWithLayout(pLayout);
    // A stacked set is as many rows high as it has buttons unless its layout says otherwise; the
    // node's own document is not changed.
    CQDXmlDocument scratch;
    // Without a layout element an empty one is made, so the height can be added either way. The
    // copy belongs to scratch, a local, and must not be used after Create returns.
    CQDXmlElement* pCopy = pLayout != nullptr ? static_cast<CQDXmlElement*>(scratch.ImportNode(pLayout))
                                              : scratch.CreateElement("UILayoutInfo");
    scratch.AppendChild(pCopy);
    // Each button counts for 100 percent, so four stacked buttons give "400". A height already in
    // the layout is kept.
    if (pCopy->GetChildElement("ControlHeightPer") == nullptr)
    {
        CQDXmlElement* pHeight = scratch.CreateElement("ControlHeightPer");
        pCopy->AppendChild(pHeight);
        pHeight->SetAttribute("value", std::to_string(int64_t{m_nButtonCount} * 100).c_str());
    }
    return CreateWithLayout(pCopy);
    QD_WRAP_END(kModule, kFile)
}

// The buttons are children of the set's own platform control, so that control has to exist first.
bool CDUIBasicRadioButtonSet::CreateMainControl()
{
    QD_WRAP_BEGIN
    const bool bCreated = CDUIBasicControl::CreateMainControl();
    if (bCreated)
        CreateButtons();
    return bCreated;
    QD_WRAP_END(kModule, kFile)
}

void CDUIBasicRadioButtonSet::CreateButtons()
{
    QD_WRAP_BEGIN
    CDUIEnumList* pEnum = NodeEnumList();
    if (pEnum == nullptr || !HasPlatformControl())
        return;
    // Starts from an empty list, so a repeated call does not add to old records.
    m_Buttons.clear();
    const size_t nRecords = m_nButtonCount > 0 ? static_cast<size_t>(m_nButtonCount) : 0;
    try
    {
        // Reserving everything up front lets the clean-up after a failure fill in records without
        // needing memory.
        m_Buttons.reserve(nRecords);
    }
    catch (const std::bad_alloc&)
    {
        // Thrown as a pointer, so a handler has to catch it as a pointer.
        throw new EQDMemoryAllocException(kModule, kFile, __LINE__);
    }
    const _DUI_LAYOUT_INFO& rect = m_LayoutInfo.rects[DUI_RECT_CONTROL];
    // Keeps the division below valid when there are no buttons.
    const int nDivisor = m_nButtonCount > 0 ? m_nButtonCount : 1;
    // Buttons side by side share the width and keep the full height; stacked ones do the reverse.
    // A width of 302 for four buttons gives 75 each, and the 2 left over stay unused.
    const int nWidth = m_bTopBottom ? rect.nWidth : rect.nWidth / nDivisor;
    const int nHeight = m_bTopBottom ? rect.nHeight / nDivisor : rect.nHeight;
    // Positions start at 0 and not at the rectangle's origin, since the buttons are placed inside
    // the set's own control.
    int64_t nX = 0;
    int64_t nY = 0;
    const int eAlign = m_pNode->GetTextAlign();
    // Each record is made with its type as its button is made; those past the entries stay without
    // a type, a platform control or an entry, also when the platform fails on a button.
    try
    {
        int i = 0;
        // Stops at the end of the list or at the settled count, whichever comes first, so the
        // reserved room is not exceeded.
        for (auto it = pEnum->Begin(); !it.IsEnd() && i < m_nButtonCount; it.Next(), ++i)
        {
            // Each type's text is made from its own constant, whose length is then known here.
            DUI_RADIO_BUTTON& button =
                m_Buttons.emplace_back(DUI_RADIO_BUTTON{i == 0 ? CQDString(kFirstButtonType) : CQDString(kButtonType)});
            // The platform reads the type name from the constant: the record's copy was written just
            // now, and reading it back at once waits for its stores.
            const char* szType = i == 0 ? kFirstButtonType : kButtonType;
            // The handle goes into the record before the caption is set; if that call throws,
            // DestroyLabels can still find the button.
            button.hButton = m_pPlatform->CreatePlatformControl(szType, m_hControl, eAlign, static_cast<int>(nX),
                                                                static_cast<int>(nY), nWidth, nHeight, this);
            // Points at the list's own entry; the record does not copy it.
            button.pEnumValue = it.Get();
            m_pPlatform->SetCaption(szType, button.hButton, it.Get()->GetCaption().GetBuffer(),
                                    it.Get()->GetShortcut().GetBuffer(), 0, 0);
            if (m_bTopBottom)
                nY += nHeight;
            else
                nX += nWidth;
        }
    }
    catch (...)
    {
        // The list is brought to its full length on failure too, then the same exception goes on.
        AddEmptyButtons(nRecords);
        throw;
    }
    AddEmptyButtons(nRecords);
    QD_WRAP_END(kModule, kFile)
}

void CDUIBasicRadioButtonSet::SetValue(CQDVariant* pValue, int, int)
{
    QD_WRAP_BEGIN
    if (pValue == nullptr || m_pPlatform == nullptr)
        return;
    CDUIEnumList* pEnum = NodeEnumList();
    // With an enum list the value is looked up among its entries; without one it is itself the
    // position, counted from 0.
    const int nSelected = pEnum != nullptr ? EnumPositionOf(pEnum, *pValue) : pValue->ToInt(0);
    const size_t nButtons = m_Buttons.size();
    // Goes over all buttons, so the old choice is switched off as well. With three buttons,
    // position 5 leaves none on and moves no focus.
    for (size_t i = 0; i < nButtons; ++i)
    {
        const DUI_RADIO_BUTTON& button = m_Buttons[i];
        if (button.hButton == 0)
            continue;
        const int nState = static_cast<int>(i) == nSelected ? DUI_CHECK_ON : DUI_CHECK_OFF;
        // A button that already has the wanted state is not set again.
        if (m_pPlatform->GetState(button.strType.GetBuffer(), button.hButton, 0, 0) != nState)
            m_pPlatform->SetState(button.strType.GetBuffer(), button.hButton, nState, 0, 0);
    }
    // Showing a value also moves the focus to the selected button.
    if (nSelected >= 0 && static_cast<size_t>(nSelected) < nButtons && m_Buttons[nSelected].hButton != 0)
        m_pPlatform->SetFocus(m_Buttons[nSelected].strType.GetBuffer(), m_Buttons[nSelected].hButton);
    QD_WRAP_END(kModule, kFile)
}

void CDUIBasicRadioButtonSet::GetValue(CQDVariant* pValue, int, int)
{
    QD_WRAP_BEGIN
    if (pValue == nullptr)
        return;
    int nSelected = -1;
    const size_t nButtons = m_Buttons.size();
    // The first button found on decides and ends the loop; records without a platform control are
    // passed over.
    for (size_t i = 0; i < nButtons && nSelected < 0 && m_pPlatform != nullptr; ++i)
        if (m_Buttons[i].hButton != 0 &&
            m_pPlatform->GetState(m_Buttons[i].strType.GetBuffer(), m_Buttons[i].hButton, 0, 0) == DUI_CHECK_ON)
            nSelected = static_cast<int>(i);
    CDUIEnumList* pEnum = NodeEnumList();
    // With no button on, the result depends on the list: the number -1 without one, an empty value
    // with one.
    if (pEnum == nullptr)
        pValue->SetInt(nSelected);
    else if (nSelected < 0)
        pValue->SetEmpty();
    else
        pValue->SetString(pEnum->GetAt(nSelected)->GetValue());
    QD_WRAP_END(kModule, kFile)
}

bool CDUIBasicRadioButtonSet::SetFocus()
{
    QD_WRAP_BEGIN
    if (m_pPlatform == nullptr || m_Buttons.empty())
        return false;
    // The first button is the fallback when none is on.
    const DUI_RADIO_BUTTON* pTarget = &m_Buttons.front();
    for (const DUI_RADIO_BUTTON& button : m_Buttons)
    {
        if (button.hButton != 0 &&
            m_pPlatform->GetState(button.strType.GetBuffer(), button.hButton, 0, 0) == DUI_CHECK_ON)
        {
            pTarget = &button;
            break;
        }
    }
    return m_pPlatform->SetFocus(pTarget->strType.GetBuffer(), pTarget->hButton);
    QD_WRAP_END(kModule, kFile)
}

template <class TFn>
void CDUIBasicRadioButtonSet::ForEachOwnControl(TFn fn)
{
    // Visits the set's control before its buttons and passes over missing ones. The labels are
    // left out, because the base class handles them.
    if (m_hControl != 0)
        fn(Type(), m_hControl);
    for (const DUI_RADIO_BUTTON& button : m_Buttons)
        if (button.hButton != 0)
            fn(button.strType.GetBuffer(), button.hButton);
}

void CDUIBasicRadioButtonSet::AddEmptyButtons(size_t nRecords)
{
    // Room for nRecords was reserved, so this takes no memory.
    while (m_Buttons.size() < nRecords)
        m_Buttons.push_back(DUI_RADIO_BUTTON{CQDString()});
}

void CDUIBasicRadioButtonSet::SetEnabled(bool bEnabled)
{
    // The buttons are platform controls of their own, so each is switched here; the base class
    // call then covers the labels.
    QD_WRAP_BEGIN
    if (m_pPlatform != nullptr)
        ForEachOwnControl([&](const char* szType, DUI_PLATFORM_CONTROL h) {
            m_pPlatform->SetEnabled(szType, h, bEnabled, 0, 0);
        });
    CDUIBasicControlWithStatic::SetEnabled(bEnabled);
    QD_WRAP_END(kModule, kFile)
}

void CDUIBasicRadioButtonSet::SetVisible(bool bVisible)
{
    // Works as SetEnabled does: own controls first, then the base class for the labels.
    QD_WRAP_BEGIN
    if (m_pPlatform != nullptr)
        ForEachOwnControl([&](const char* szType, DUI_PLATFORM_CONTROL h) {
            m_pPlatform->SetVisible(szType, h, bVisible, 0, 0);
        });
    CDUIBasicControlWithStatic::SetVisible(bVisible);
    QD_WRAP_END(kModule, kFile)
}

void CDUIBasicRadioButtonSet::DestroyLabels()
{
    QD_WRAP_BEGIN
    CDUIBasicControlWithStatic::DestroyLabels();
    if (m_pPlatform != nullptr)
        for (const DUI_RADIO_BUTTON& button : m_Buttons)
            if (button.hButton != 0)
                m_pPlatform->DestroyPlatformControl(button.strType.GetBuffer(), button.hButton);
    // Drops the destroyed handles, so later value, focus or state calls find no buttons instead of
    // using them.
    m_Buttons.clear();
    QD_WRAP_END(kModule, kFile)
}
