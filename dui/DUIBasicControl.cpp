// dui - dialog framework
// DUIBasicControl: creation, forwarding to the platform, the enabled rule of choice controls,
// events, and the value conversions by control type.
#include "DUIBasicControl.h"

#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "DUIDataType.h"
#include "DUIEnumList.h"
#include "DUIEventThread.h"
#include "DUIIOData.h"
#include "DUIManager.h"
#include "DUINode.h"
#include "DUIPane.h"
#include "DUIPathRule.h"
#include "DUIPlatformEntry.h"
#include "DUIPlatformIF.h"
#include "DUIXmlTag.h"
#include "QDDateTime.h"
#include "QDException.h"
#include "QDFileStream.h"
#include "QDIconvWrapper.h"
#include "QDLocalizeUtility.h"
#include "QDVariant.h"
#include "QDXmlElement.h"

namespace
{
// Carries a control from creation to destruction and passes its calls to the platform under the
// control's type name and handle. Create stores the surrounding objects, derives the value kind
// from the node's type, gets rectangles from the layout parent and makes the platform control. The
// value kind then steers SetValue and GetValue, which convert between variants and what the
// platform control shows. For enumerations, a table links list positions to entries, and any other
// change of the list drops it. Platform events leave through FireEvent to the pane's event thread,
// and changed data comes back in through OnIODataChanged.
constexpr const char* kModule = "QDDUICtrl";
constexpr const char* kFile = "DUIBasicControl";

// The byte-order mark of a little-endian UTF-16 text file.
constexpr unsigned char kUtf16LeMark[2] = {0xFF, 0xFE};

// The text in UTF-8, zero-terminated: its own bytes when it is UTF-8 already, else those of its
// converted copy, which strHold then keeps.
const char* Utf8Text(const CQDString& str, CQDString& strHold)
{
    // The pointer is good only while both str and strHold live and stay unchanged, so strHold must
    // be declared by the caller next to the use.
    if (str.GetCharset() == QD_CHARSET_UTF8)
        return str.GetBuffer();
    strHold = str.Convert(QD_CHARSET_UTF8);
    return strHold.GetBuffer();
}

} // namespace

// The flag decides whether CreateMainControl shows the node's text as the control's caption or as
// its value.
CDUIBasicControl::CDUIBasicControl(bool bTextAsCaption) : m_bTextAsCaption(bTextAsCaption) {}

CDUIBasicControl::~CDUIBasicControl() = default;

// Maps a type name to the way its value is exchanged and to whether it is a choice control. A name
// outside the table counts as plain text without a choice, so new platform types work as text
// until they get a row here.
CDUIBasicControl::STypeTraits CDUIBasicControl::TypeTraitsOf(const CQDString& strType)
{
    static const struct
    {
        std::string_view type;
        STypeTraits traits;
    } kTypes[] = {{"Spin", {EValueKind::Long, false}},
                  {"Progress", {EValueKind::Long, false}},
                  {"Date", {EValueKind::DateTime, false}},
                  {"Time", {EValueKind::DateTime, false}},
                  {"DateTime", {EValueKind::DateTime, false}},
                  {"TimeWithoutSec", {EValueKind::DateTime, false}},
                  {"CheckBox", {EValueKind::Check, false}},
                  {"RadioButton", {EValueKind::Check, false}},
                  {"3State", {EValueKind::ThreeState, false}},
                  {"DropDownList", {EValueKind::DropDown, true}},
                  {"RadioButtonSet", {EValueKind::Text, true}},
                  {"Image", {EValueKind::Image, false}},
                  {"Animation", {EValueKind::Animation, false}}};
    // Type names of one-byte units are compared by length first.
    const bool bBytes = strType.GetCharSize() == 1;
    // For wider units the view stays empty and unused; the loop then compares through the string's
    // own operator, which needs the table's names zero-terminated, as literals are.
    const std::string_view name(strType.GetBuffer(), bBytes ? static_cast<size_t>(strType.GetLength()) : 0);
    for (const auto& type : kTypes)
        if (bBytes ? name == type.type : strType == type.type.data())
            return type.traits;
    return {EValueKind::Text, false};
}

DUI_LAYOUT_RECTS CDUIBasicControl::GetLayoutRects() { return m_LayoutInfo; }

// Counts entries from 0, including those without a caption, so the result is a place in the
// enumeration and not in the shown list. The first of equal values wins, and -1 means not found.
// The caller must pass a list that is not null.
int CDUIBasicControl::EnumPositionOf(CDUIEnumList* pEnum, const CQDString& strValue)
{
    int nPosition = 0;
    for (auto it = pEnum->Begin(); !it.IsEnd(); it.Next(), ++nPosition)
        if (it.Get()->GetValue() == strValue)
            return nPosition;
    return -1;
}

int CDUIBasicControl::EnumPositionOf(CDUIEnumList* pEnum, const CQDVariant& value)
{
    // A string value is compared as it is held where its copy would be the same text: UTF-8
    // without a zero byte, which a copy would end at.
    if (value.GetType() == QD_VT_STRING)
    {
        const CQDString& strHeld = value.GetString();
        if (strHeld.GetCharset() == QD_CHARSET_UTF8 &&
            std::memchr(strHeld.GetBuffer(), 0, static_cast<size_t>(strHeld.GetLength())) == nullptr)
            return EnumPositionOf(pEnum, strHeld);
    }
    // Values of other types and texts in other charsets are compared through their text form.
    return EnumPositionOf(pEnum, value.ToString(""));
}

// The comparison is exact, including upper and lower case. Without an element the answer is false
// whatever the text, and strHold has to last until strcmp is done.
bool CDUIBasicControl::AttributeIs(CQDXmlElement* pElement, const char* szName, const char* szText)
{
    if (pElement == nullptr)
        return false;
    CQDString strHold;
    return std::strcmp(DUIAttributeText(pElement, szName, strHold), szText) == 0;
}

// Null when the node, its data or the enumeration is absent; SelectItemByValue and
// ReadSelectedItem then take the plain list position as the value.
CDUIEnumList* CDUIBasicControl::NodeEnumList() const
{
    CDUIIOData* pIOData = m_pNode != nullptr ? m_pNode->GetIOData() : nullptr;
    return pIOData != nullptr ? pIOData->GetEnumList() : nullptr;
}

DUI_PLATFORM_CONTROL CDUIBasicControl::DialogHandle()
{
    return m_pParent != nullptr ? m_pParent->GetDialogHandle() : 0;
}

// Such a control is kept apart by SetEnabled and IsEnabled: the state asked for is held in
// m_bEnabled, not passed on.
bool CDUIBasicControl::IsEmptyChoice() { return m_bChoice && GetCount() == 0; }

// A count of 0 switches the mapping off, so both translation methods then return positions as they
// are. This has to run whenever the list is changed by hand, or old positions would point to the
// wrong entries.
void CDUIBasicControl::ForgetShownEntries()
{
    m_nShownEntries = 0;
    m_EnumPositions.clear();
}

// Turns a place in the shown list into a place in the enumeration. With captions A, empty, C the
// table is 0, 2, so list position 1 gives entry 2. An empty table with a count above 0 means that
// no entry was left out and the places agree.
int CDUIBasicControl::ShownEntryAt(int nListPosition) const
{
    if (m_nShownEntries == 0)
        return nListPosition;
    if (nListPosition < 0 || nListPosition >= m_nShownEntries)
        return -1;
    return m_EnumPositions.empty() ? nListPosition : m_EnumPositions[static_cast<size_t>(nListPosition)];
}

// The way back of ShownEntryAt: with the table 0, 2, entry 2 gives list position 1, and entry 1,
// which is not shown, gives -1. A negative entry passes through, so a failed search stays a failed
// search.
int CDUIBasicControl::ListPositionOf(int nEntry) const
{
    if (m_nShownEntries == 0 || nEntry < 0)
        return nEntry;
    if (m_EnumPositions.empty())
        return nEntry < m_nShownEntries ? nEntry : -1;
    for (size_t i = 0; i < m_EnumPositions.size(); ++i)
        if (m_EnumPositions[i] == nEntry)
            return static_cast<int>(i);
    return -1;
}

// ---- creation and destruction -------------------------------------------------------------------

bool CDUIBasicControl::Create(CDUIManager* pManager, IDUIPlatformIF* pPlatform, CDUIPane* pPane,
                              IDUILayoutIF* pParent, CDUINode* pNode)
{
    QD_WRAP_BEGIN
    Attach(pManager, pPlatform, pPane, pParent, pNode);
    // Attach has to come first, since the layout and creation steps read the parent, platform and
    // node it stores.
    return CreateWithLayout(pNode != nullptr ? pNode->GetLayoutInfo() : nullptr);
    QD_WRAP_END(kModule, kFile)
}

void CDUIBasicControl::Attach(CDUIManager* pManager, IDUIPlatformIF* pPlatform, CDUIPane* pPane,
                              IDUILayoutIF* pParent, CDUINode* pNode)
{
    m_pManager = pManager;
    m_pPlatform = pPlatform;
    m_pPane = pPane;
    m_pParent = pParent;
    m_pNode = pNode;
    // The traits are read from the node's text: bytes of the copy, read back right after they are
    // stored, would wait for the stores.
    const CQDString& strType = pNode != nullptr ? pNode->GetType() : CQDString::GetEmpty();
    const STypeTraits traits = TypeTraitsOf(strType);
    m_eValueKind = traits.eKind;
    m_bChoice = traits.bChoice;
    m_strType = strType;
}

// The three questions are asked before the layout, because CalcChildLayout sets room aside only
// for the labels it is told about. The result is that of the main control; the suffix is made even
// if that one failed.
bool CDUIBasicControl::CreateWithLayout(CQDXmlElement* pLayoutElement)
{
    const bool bCaption = HasCaption();
    const bool bPrefix = HasPrefix();
    const bool bSuffix = HasSuffix();
    // Without a parent the rectangles stay all zero, and a repeated call does not see old ones.
    m_LayoutInfo = DUI_LAYOUT_RECTS{};
    if (m_pParent != nullptr)
        m_pParent->CalcChildLayout(m_pNode != nullptr ? m_pNode->GetUIInfo() : nullptr, pLayoutElement, bCaption,
                                   bPrefix, bSuffix, m_LayoutInfo);
    if (bCaption)
        CreateCaption();
    if (bPrefix)
        CreatePrefix();
    const bool bCreated = CreateMainControl();
    if (bSuffix)
        CreateSuffix();
    return bCreated;
}

// The type "Empty" takes its room in the layout but has no platform control: it succeeds with the
// handle left at 0. For other types a handle of 0 is a failure. A control without a node, or with
// no text, is left as the platform made it.
bool CDUIBasicControl::CreateMainControl()
{
    QD_WRAP_BEGIN
    if (IsType("Empty"))
        return true;
    if (m_pPlatform == nullptr)
        return false;
    const _DUI_LAYOUT_INFO& rect = m_LayoutInfo.rects[DUI_RECT_CONTROL];
    m_hControl = m_pPlatform->CreatePlatformControl(
        Type(), m_pParent != nullptr ? m_pParent->GetPlatformHandle() : 0,
        m_pNode != nullptr ? m_pNode->GetTextAlign() : DUI_ALIGN_LEFT, rect.nX, rect.nY, rect.nWidth, rect.nHeight,
        this);
    if (m_hControl == 0)
        return false;
    if (m_pNode == nullptr)
        return true;
    CQDString strHold;
    const char* szText = Utf8Text(m_pNode->GetTextResolved(), strHold);
    if (*szText == '\0')
        return true;
    // A caption also carries the shortcut, which a value has no place for.
    if (m_bTextAsCaption)
    {
        CQDString strShortcutHold;
        m_pPlatform->SetCaption(Type(), m_hControl, szText, Utf8Text(m_pNode->GetCaptionShortcut(), strShortcutHold),
                                0, 0);
    }
    else
        m_pPlatform->SetValueString(Type(), m_hControl, szText, 0, 0);
    return true;
    QD_WRAP_END(kModule, kFile)
}

// The base control has no labels, so no room is asked for them. A class that answers true here
// must also supply the matching Create method and release what it made in DestroyLabels.
bool CDUIBasicControl::HasCaption() { return false; }
bool CDUIBasicControl::HasPrefix() { return false; }
bool CDUIBasicControl::HasSuffix() { return false; }
void CDUIBasicControl::CreateCaption() {}
void CDUIBasicControl::CreatePrefix() {}
void CDUIBasicControl::CreateSuffix() {}
void CDUIBasicControl::DestroyLabels() {}

// Labels go first, since a container's group box sits inside the panel that is removed next. The
// object deletes itself, so it must have been made with new, and the caller's pointer is dead
// after the call.
void CDUIBasicControl::Destroy()
{
    QD_WRAP_BEGIN
    DestroyLabels();
    if (m_hControl != 0)
    {
        if (m_pPlatform != nullptr)
            m_pPlatform->DestroyPlatformControl(Type(), m_hControl);
        m_hControl = 0;
    }
    delete this;
    QD_WRAP_END(kModule, kFile)
}

// ---- forwarding -------------------------------------------------------------------------------

void CDUIBasicControl::SetListItems(CDUITable*) {}
void CDUIBasicControl::SelectGroup(const char*) {}
// Only recorded: no platform call is made, and IsActive combines it with the other two flags.
void CDUIBasicControl::SetActive(bool bActive) { m_bActive = bActive; }

// The usual pattern of the forwarding methods: without a platform control the call does nothing,
// and a query gives a fixed answer instead.
void CDUIBasicControl::SetCaption(const char* szCaption, const char* szShortcut, int nRow, int nColumn)
{
    QD_WRAP_BEGIN
    if (HasPlatformControl())
        m_pPlatform->SetCaption(Type(), m_hControl, szCaption, szShortcut, nRow, nColumn);
    QD_WRAP_END(kModule, kFile)
}

void CDUIBasicControl::SetImage(IQDStream* pImageData, int nRow, int nColumn)
{
    QD_WRAP_BEGIN
    if (HasPlatformControl())
        m_pPlatform->SetImage(Type(), m_hControl, pImageData, nRow, nColumn);
    QD_WRAP_END(kModule, kFile)
}

void CDUIBasicControl::SetSystemImage(int eSystemImageType)
{
    QD_WRAP_BEGIN
    if (HasPlatformControl())
        m_pPlatform->SetSystemImage(Type(), m_hControl, eSystemImageType);
    QD_WRAP_END(kModule, kFile)
}

void CDUIBasicControl::SetAnimation(IQDStream* pImageData, int nRow, int nColumn)
{
    QD_WRAP_BEGIN
    if (HasPlatformControl())
        m_pPlatform->SetAnimation(Type(), m_hControl, pImageData, nRow, nColumn);
    QD_WRAP_END(kModule, kFile)
}

void CDUIBasicControl::Sort(int nColumn, int eOrder)
{
    QD_WRAP_BEGIN
    if (HasPlatformControl())
        m_pPlatform->Sort(Type(), m_hControl, nColumn, eOrder);
    QD_WRAP_END(kModule, kFile)
}

// The index is a place in the shown list, not in the enumeration; SelectItemByValue translates
// before it calls this and passes -1 when there is no such entry.
void CDUIBasicControl::SelectItem(int nIndex)
{
    QD_WRAP_BEGIN
    if (HasPlatformControl())
        m_pPlatform->SelectItem(Type(), m_hControl, nIndex);
    QD_WRAP_END(kModule, kFile)
}

void CDUIBasicControl::UpSelected()
{
    QD_WRAP_BEGIN
    if (HasPlatformControl())
        m_pPlatform->UpSelected(Type(), m_hControl);
    QD_WRAP_END(kModule, kFile)
}

void CDUIBasicControl::DownSelected()
{
    QD_WRAP_BEGIN
    if (HasPlatformControl())
        m_pPlatform->DownSelected(Type(), m_hControl);
    QD_WRAP_END(kModule, kFile)
}

void CDUIBasicControl::ClearSelected()
{
    QD_WRAP_BEGIN
    if (HasPlatformControl())
        m_pPlatform->ClearSelected(Type(), m_hControl);
    QD_WRAP_END(kModule, kFile)
}

// Answers 0 without a platform control, which makes FindItem end at once and a choice control
// count as empty.
int CDUIBasicControl::GetCount()
{
    QD_WRAP_BEGIN
    return HasPlatformControl() ? m_pPlatform->GetCount(Type(), m_hControl) : 0;
    QD_WRAP_END(kModule, kFile)
}

int CDUIBasicControl::GetSelectedIndex(int nIndex)
{
    QD_WRAP_BEGIN
    return HasPlatformControl() ? m_pPlatform->GetSelectedIndex(Type(), m_hControl, nIndex) : -1;
    QD_WRAP_END(kModule, kFile)
}

// Without a platform control the answer is -1, which differs from a control where nothing is
// selected.
int CDUIBasicControl::GetSelectedCount()
{
    QD_WRAP_BEGIN
    return HasPlatformControl() ? m_pPlatform->GetSelectedCount(Type(), m_hControl) : -1;
    QD_WRAP_END(kModule, kFile)
}

bool CDUIBasicControl::IsFocus()
{
    QD_WRAP_BEGIN
    return HasPlatformControl() && m_pPlatform->IsFocus(Type(), m_hControl);
    QD_WRAP_END(kModule, kFile)
}

bool CDUIBasicControl::SetFocus()
{
    QD_WRAP_BEGIN
    return HasPlatformControl() && m_pPlatform->SetFocus(Type(), m_hControl);
    QD_WRAP_END(kModule, kFile)
}

void CDUIBasicControl::PostPlatformEvent(int nEventId, void* pParam)
{
    QD_WRAP_BEGIN
    if (HasPlatformControl())
        m_pPlatform->PostControlEvent(Type(), m_hControl, nEventId, pParam);
    QD_WRAP_END(kModule, kFile)
}

// ---- message boxes, choosers and the dialog ---------------------------------------------------

void CDUIBasicControl::ShowErrorMessageBox(const char* szMessage, const char* szTitle)
{
    // Needs the platform but not this control's handle, so message boxes also work from a control
    // of type "Empty".
    QD_WRAP_BEGIN
    if (m_pPlatform != nullptr)
        m_pPlatform->ShowErrorMessageBox(DialogHandle(), szMessage, szTitle, false);
    QD_WRAP_END(kModule, kFile)
}

void CDUIBasicControl::ShowWarningMessageBox(const char* szMessage, const char* szTitle)
{
    QD_WRAP_BEGIN
    if (m_pPlatform != nullptr)
        m_pPlatform->ShowWarningMessageBox(DialogHandle(), szMessage, szTitle, false);
    QD_WRAP_END(kModule, kFile)
}

void CDUIBasicControl::ShowInformationMessageBox(const char* szMessage, const char* szTitle)
{
    QD_WRAP_BEGIN
    if (m_pPlatform != nullptr)
        m_pPlatform->ShowInformationMessageBox(DialogHandle(), szMessage, szTitle);
    QD_WRAP_END(kModule, kFile)
}

// Without a platform the question counts as not confirmed.
bool CDUIBasicControl::ShowConfirmMessageBox(const char* szMessage, const char* szTitle)
{
    QD_WRAP_BEGIN
    return m_pPlatform != nullptr && m_pPlatform->ShowConfirmMessageBox(DialogHandle(), szMessage, szTitle);
    QD_WRAP_END(kModule, kFile)
}

bool CDUIBasicControl::ShowInformationConfirmMessageBox(const char* szMessage, const char* szTitle)
{
    QD_WRAP_BEGIN
    return m_pPlatform != nullptr &&
           m_pPlatform->ShowInformationConfirmMessageBox(DialogHandle(), szMessage, szTitle);
    QD_WRAP_END(kModule, kFile)
}

bool CDUIBasicControl::ShowWarningConfirmMessageBox(const char* szMessage, const char* szTitle)
{
    QD_WRAP_BEGIN
    return m_pPlatform != nullptr && m_pPlatform->ShowWarningConfirmMessageBox(DialogHandle(), szMessage, szTitle);
    QD_WRAP_END(kModule, kFile)
}

// An empty path is returned when there is no platform to ask.
CQDString CDUIBasicControl::ShowOpenFolderDialog(const char* szTitle, const char* szDefPath)
{
    QD_WRAP_BEGIN
    if (m_pPlatform == nullptr)
        return CQDString("");
    return m_pPlatform->ShowOpenFolderDialog(DialogHandle(), szTitle, szDefPath);
    QD_WRAP_END(kModule, kFile)
}

CQDString CDUIBasicControl::ShowSaveOpenFileDialog(const char* szTitle, const char* szDefPath,
                                                   const DUI_FILE_TYPE_LIST& types, bool bOpen)
{
    QD_WRAP_BEGIN
    if (m_pPlatform == nullptr)
        return CQDString("");
    return m_pPlatform->ShowSaveOpenFileDialog(DialogHandle(), szTitle, szDefPath, types, bOpen);
    QD_WRAP_END(kModule, kFile)
}

// Goes up through the layout parents; a container passes it on through this same method. Without a
// parent the call has no effect.
void CDUIBasicControl::EndDialog(int nResult)
{
    QD_WRAP_BEGIN
    if (m_pParent != nullptr)
        m_pParent->EndDialog(nResult);
    QD_WRAP_END(kModule, kFile)
}

void CDUIBasicControl::SetDialogCaption(const char* szCaption)
{
    QD_WRAP_BEGIN
    if (m_pParent != nullptr)
        m_pParent->SetDialogCaption(szCaption);
    QD_WRAP_END(kModule, kFile)
}

// ---- enabled, visible and active state ----------------------------------------------------------

void CDUIBasicControl::SetEnabled(bool bEnabled)
{
    QD_WRAP_BEGIN
    m_bEnabled = bEnabled;
    if (!HasPlatformControl() || IsEmptyChoice())
        return;
    m_pPlatform->SetEnabled(Type(), m_hControl, bEnabled, 0, 0);
    QD_WRAP_END(kModule, kFile)
}

// For an empty choice control this is the state that was asked for, not the one on screen;
// IsControlEnabled gives the platform's answer in that case too.
bool CDUIBasicControl::IsEnabled()
{
    QD_WRAP_BEGIN
    if (!HasPlatformControl() || IsEmptyChoice())
        return m_bEnabled;
    return m_pPlatform->IsEnabled(Type(), m_hControl, 0, 0);
    QD_WRAP_END(kModule, kFile)
}

bool CDUIBasicControl::IsControlEnabled()
{
    QD_WRAP_BEGIN
    return HasPlatformControl() ? m_pPlatform->IsEnabled(Type(), m_hControl, 0, 0) : m_bEnabled;
    QD_WRAP_END(kModule, kFile)
}

void CDUIBasicControl::SetVisible(bool bVisible)
{
    QD_WRAP_BEGIN
    m_bVisible = bVisible;
    if (HasPlatformControl())
        m_pPlatform->SetVisible(Type(), m_hControl, bVisible, 0, 0);
    QD_WRAP_END(kModule, kFile)
}

// The platform's answer may differ from m_bVisible, which holds the last state asked for and is
// what IsActive uses.
bool CDUIBasicControl::IsVisible()
{
    QD_WRAP_BEGIN
    return HasPlatformControl() ? m_pPlatform->IsVisible(Type(), m_hControl, 0, 0) : m_bVisible;
    QD_WRAP_END(kModule, kFile)
}

bool CDUIBasicControl::IsActive() { return m_bActive && m_bVisible && m_bEnabled; }

// ---- entries ----------------------------------------------------------------------------------

void CDUIBasicControl::AddItem(CQDVariant* pValue)
{
    QD_WRAP_BEGIN
    if (!HasPlatformControl())
        return;
    // The new text belongs to no entry of the enumeration, so the table would no longer match the
    // list.
    ForgetShownEntries();
    const CQDString strValue = pValue != nullptr ? pValue->ToString("") : CQDString();
    CQDString strHold;
    m_pPlatform->AddItemString(Type(), m_hControl, Utf8Text(strValue, strHold));
    // A count of 1 means the list was empty until now. The drop-down list was held disabled for
    // that reason and gets back the state kept in m_bEnabled.
    if (m_eValueKind == EValueKind::DropDown && GetCount() == 1)
        m_pPlatform->SetEnabled(Type(), m_hControl, m_bEnabled, 0, 0);
    QD_WRAP_END(kModule, kFile)
}

void CDUIBasicControl::InsertItem(int nIndex, CQDVariant* pValue)
{
    QD_WRAP_BEGIN
    if (!HasPlatformControl())
        return;
    ForgetShownEntries();
    const CQDString strValue = pValue != nullptr ? pValue->ToString("") : CQDString();
    CQDString strHold;
    m_pPlatform->InsertString(Type(), m_hControl, nIndex, Utf8Text(strValue, strHold));
    // As in AddItem, the first entry ends the disabled state of an empty drop-down list.
    if (m_eValueKind == EValueKind::DropDown && GetCount() == 1)
        m_pPlatform->SetEnabled(Type(), m_hControl, m_bEnabled, 0, 0);
    QD_WRAP_END(kModule, kFile)
}

void CDUIBasicControl::RemoveAt(int nIndex)
{
    QD_WRAP_BEGIN
    if (!HasPlatformControl())
        return;
    ForgetShownEntries();
    m_pPlatform->RemoveAt(Type(), m_hControl, nIndex);
    // m_bEnabled is left alone, so the state returns with the next entry.
    if (m_eValueKind == EValueKind::DropDown && GetCount() == 0)
        m_pPlatform->SetEnabled(Type(), m_hControl, false, 0, 0);
    QD_WRAP_END(kModule, kFile)
}

void CDUIBasicControl::RemoveAll()
{
    QD_WRAP_BEGIN
    if (!HasPlatformControl())
        return;
    ForgetShownEntries();
    m_pPlatform->RemoveAll(Type(), m_hControl);
    if (m_eValueKind == EValueKind::DropDown)
        m_pPlatform->SetEnabled(Type(), m_hControl, false, 0, 0);
    QD_WRAP_END(kModule, kFile)
}

// Replaces the shown list by the captions of an enumeration. For captions A, empty, C the list
// shows A and C; the empty one makes the table start with 0, and C adds 2. If no caption is empty,
// the table stays empty and the count alone says that places agree.
void CDUIBasicControl::SetEnumList(CDUIEnumList* pEnumList)
{
    QD_WRAP_BEGIN
    if (!HasPlatformControl())
        return;
    ForgetShownEntries();
    m_pPlatform->ClearEnumList(Type(), m_hControl, 0, 0);
    const bool bDropDown = m_eValueKind == EValueKind::DropDown;
    // A null or empty enumeration still clears the old list, and a drop-down list is then
    // disabled.
    if (pEnumList == nullptr || pEnumList->GetCount() == 0)
    {
        if (bDropDown)
            m_pPlatform->SetEnabled(Type(), m_hControl, false, 0, 0);
        return;
    }
    // An entry without a caption is not shown, so list positions are mapped to the entries shown;
    // the table of positions is made only once an entry is left out.
    std::vector<int> positions;
    int nShown = 0;
    CQDString strHold;
    int nPosition = 0;
    for (auto it = pEnumList->Begin(); !it.IsEnd(); it.Next(), ++nPosition)
    {
        const CQDString& strCaption = it.Get()->GetCaption();
        if (strCaption.GetLength() == 0)
        {
            // On the first entry left out, the places of those already shown are written down
            // afterwards; until then they were equal to the list positions.
            if (positions.empty())
                for (int nEntry = 0; nEntry < nShown; ++nEntry)
                    positions.push_back(nEntry);
            continue;
        }
        m_pPlatform->AddItemString(Type(), m_hControl, Utf8Text(strCaption, strHold));
        // The two numbers differ from the first omission on, so each later shown entry is
        // recorded, and none before it.
        if (nShown != nPosition)
            positions.push_back(nPosition);
        ++nShown;
    }
    // Swapped in only after the loop, so the table and the count change together once the list is
    // filled.
    m_EnumPositions.swap(positions);
    m_nShownEntries = nShown;
    SetDropDownHeight(pEnumList->GetCount());
    // The list can still be empty here if no entry had a caption; it then stays disabled.
    if (bDropDown)
        m_pPlatform->SetEnabled(Type(), m_hControl, GetCount() != 0 ? m_bEnabled : false, 0, 0);
    QD_WRAP_END(kModule, kFile)
}

// The value of MaxItemNum in the node's layout replaces the count and is no upper limit: with a
// value of 10, both 40 and 3 entries give 10. Without the element or its value the given count is
// used.
void CDUIBasicControl::SetDropDownHeight(int nItemCount)
{
    QD_WRAP_BEGIN
    if (!HasPlatformControl())
        return;
    int nCount = nItemCount;
    CQDXmlElement* pLayout = m_pNode != nullptr ? m_pNode->GetLayoutInfo() : nullptr;
    if (CQDXmlElement* pMax = pLayout != nullptr ? pLayout->GetChildElement("MaxItemNum") : nullptr)
        nCount = pMax->GetAttributeInt("value", nItemCount);
    m_pPlatform->SetDropDownHeight(Type(), m_hControl, nCount, 0, 0);
    QD_WRAP_END(kModule, kFile)
}

// Has an effect for Spin and Progress alone, so UpdateFromIOData can call it without looking at
// the type.
void CDUIBasicControl::SetRange(long lMin, long lMax)
{
    QD_WRAP_BEGIN
    if (HasPlatformControl() && m_eValueKind == EValueKind::Long)
        m_pPlatform->SetRange(Type(), m_hControl, lMin, lMax, 0, 0);
    QD_WRAP_END(kModule, kFile)
}

// Reads row after row through GetValue and compares the text form, so the cost grows with the
// number of rows. Null is searched as an empty text; the first match wins, and -1 means none.
int CDUIBasicControl::FindItem(const char* szText, int nColumn)
{
    const CQDString strText(szText != nullptr ? szText : "");
    const int nCount = GetCount();
    for (int nRow = 0; nRow < nCount; ++nRow)
    {
        CQDVariant value;
        GetValue(&value, nRow, nColumn);
        if (value.ToString("") == strText)
            return nRow;
    }
    return -1;
}

// ---- values -----------------------------------------------------------------------------------

void CDUIBasicControl::UpdateFromIOData(CDUIIOData* pIOData)
{
    QD_WRAP_BEGIN
    if (pIOData == nullptr)
        return;
    // The range is set before the value, so that the value meets its new limits and not those of
    // the data shown before.
    if (CDUIDataType* pDataType = pIOData->GetDataType())
        SetRange(pDataType->GetMinValue(), pDataType->GetMaxValue());
    SetValue(pIOData, 0, 0);
    QD_WRAP_END(kModule, kFile)
}

void CDUIBasicControl::ReadToIOData(CDUIIOData* pIOData)
{
    QD_WRAP_BEGIN
    if (pIOData != nullptr)
        GetValue(pIOData, 0, 0);
    QD_WRAP_END(kModule, kFile)
}

// Null leaves the control as it is. The conversions have defaults, so a value that does not fit
// the kind becomes 0 or an unchecked box.
void CDUIBasicControl::SetValue(CQDVariant* pValue, int nRow, int nColumn)
{
    QD_WRAP_BEGIN
    if (!HasPlatformControl() || pValue == nullptr)
        return;
    switch (m_eValueKind)
    {
    case EValueKind::Long:
        m_pPlatform->SetValueLong(Type(), m_hControl, pValue->ToLong(0), nRow, nColumn);
        break;
    case EValueKind::DateTime:
    {
        // The local copy lives only until the end of this case, and the platform gets its address
        // just for the call.
        CQDDateTime dateTime = pValue->ToDateTime();
        m_pPlatform->SetDateTime(Type(), m_hControl, &dateTime, nRow, nColumn);
        break;
    }
    case EValueKind::Check:
        m_pPlatform->SetState(Type(), m_hControl, pValue->ToBool(false) ? DUI_CHECK_ON : DUI_CHECK_OFF, nRow, nColumn);
        break;
    case EValueKind::ThreeState:
        // The number goes through as it is, since a bool could not carry the third state.
        m_pPlatform->SetState(Type(), m_hControl, pValue->ToInt(0), nRow, nColumn);
        break;
    case EValueKind::DropDown:
        SelectItemByValue(pValue, nRow, nColumn);
        break;
    case EValueKind::Image:
    case EValueKind::Animation:
    {
        // The manager opens only names below the application's folders (its path rule).
        if (m_pManager == nullptr)
            break;
        // The value's text is first looked up through the manager, and the result is the name
        // under which the image is opened.
        const CQDString strName = m_pManager->GetText(pValue->ToString("").GetBuffer(), nullptr, nullptr);
        IQDStream* pStream = m_pManager->GetImageStream(strName.GetBuffer());
        // If there is no such image, the control keeps the picture it shows.
        if (pStream == nullptr)
            break;
        if (m_eValueKind == EValueKind::Image)
            m_pPlatform->SetImage(Type(), m_hControl, pStream, nRow, nColumn);
        else
            m_pPlatform->SetAnimation(Type(), m_hControl, pStream, nRow, nColumn);
        break;
    }
    case EValueKind::Text:
    {
        CQDString strHold;
        // The temporary text from ToString lives until the end of this statement, so the pointer
        // into it holds for the call.
        m_pPlatform->SetValueString(Type(), m_hControl, Utf8Text(pValue->ToString(""), strHold), nRow, nColumn);
        break;
    }
    }
    QD_WRAP_END(kModule, kFile)
}

void CDUIBasicControl::GetValue(CQDVariant* pValue, int nRow, int nColumn)
{
    QD_WRAP_BEGIN
    if (pValue == nullptr)
        return;
    CQDString strText("");
    if (HasPlatformControl())
        m_pPlatform->GetValueString(Type(), m_hControl, &strText, nRow, nColumn);
    // The text is stored for each kind first, and the switch then replaces it with the typed
    // value. Without a platform control the variant ends up as an empty text.
    pValue->SetString(strText);
    if (!HasPlatformControl())
        return;
    switch (m_eValueKind)
    {
    case EValueKind::Long:
        // Narrowed to 32 bits before it is stored.
        pValue->SetLong(static_cast<int32_t>(m_pPlatform->GetValueLong(Type(), m_hControl, nRow, nColumn)));
        break;
    case EValueKind::DateTime:
    {
        CQDDateTime dateTime;
        m_pPlatform->GetDateTime(Type(), m_hControl, &dateTime, nRow, nColumn);
        pValue->SetDateTime(dateTime);
        break;
    }
    case EValueKind::Check:
    case EValueKind::ThreeState:
        // Both kinds return the platform's state number, so a check box gives an int here although
        // SetValue reads its value as a bool.
        pValue->SetInt(m_pPlatform->GetState(Type(), m_hControl, nRow, nColumn));
        break;
    case EValueKind::DropDown:
        ReadSelectedItem(pValue, nRow, nColumn);
        break;
    default:
    {
        CQDString strAgain("");
        m_pPlatform->GetValueString(Type(), m_hControl, &strAgain, nRow, nColumn);
        pValue->SetString(strAgain);
        break;
    }
    }
    QD_WRAP_END(kModule, kFile)
}

// With an enumeration the value is searched among its entries and the entry turned into a list
// position: with captions A, empty, C, the value of C selects position 1. A value that is unknown,
// or whose entry has no caption, ends in SelectItem(-1). Without an enumeration the value itself
// is the position.
void CDUIBasicControl::SelectItemByValue(CQDVariant* pValue, int, int)
{
    if (!HasPlatformControl() || pValue == nullptr)
        return;
    CDUIEnumList* pEnum = NodeEnumList();
    // The list shows only the entries with a caption: the entry's place among them.
    SelectItem(pEnum != nullptr ? ListPositionOf(EnumPositionOf(pEnum, *pValue)) : pValue->ToInt(0));
}

// The reverse of SelectItemByValue: the selected position becomes the entry's value or, without an
// enumeration, is stored as a number, where -1 stands for no selection.
void CDUIBasicControl::ReadSelectedItem(CQDVariant* pValue, int, int)
{
    if (pValue == nullptr)
        return;
    const int nPosition = GetSelectedIndex(0);
    CDUIEnumList* pEnum = NodeEnumList();
    if (pEnum == nullptr)
    {
        pValue->SetInt(nPosition);
        return;
    }
    // Has to be tested before the translation, since a negative position belongs to no entry. The
    // variant becomes empty and loses the text GetValue had put there.
    if (nPosition < 0)
    {
        pValue->SetEmpty();
        return;
    }
    // A position past the enumeration's entries makes the list raise EQDInvalidParamException.
    pValue->SetString(pEnum->GetAt(ShownEntryAt(nPosition))->GetValue());
}

// Shows a UTF-16 little-endian text file as the control's value. The name is checked before the
// manager turns it into a path in the language folders, and a name that fails the check leaves the
// control unchanged.
void CDUIBasicControl::LoadTextFile(CQDVariant* pFileName, int nRow, int nColumn)
{
    QD_WRAP_BEGIN
    if (!HasPlatformControl() || pFileName == nullptr || m_pManager == nullptr)
        return;
    const CQDString strName = pFileName->ToString("");
    // Names from definitions and scripts stay below the language folders.
    if (!DUIIsSafeRelativeName(strName))
        return;
    const CQDString strPath = m_pManager->GetPathInfo()->GetLocalizedPath(strName.GetBuffer());
    CQDFileStream stream;
    stream.SetName(strPath.GetBuffer());
    stream.Open(0);
    const int nSize = stream.GetSize();
    // An empty file gives an empty buffer, and the read is then skipped.
    std::vector<unsigned char> bytes(nSize > 0 ? static_cast<size_t>(nSize) : 0);
    const int nRead = bytes.empty() ? 0 : stream.Read(bytes.data(), nSize);
    stream.Close();
    size_t nStart = 0;
    // The mark is optional: without it the text starts at byte 0 and is still taken as
    // little-endian UTF-16.
    if (nRead >= 2 && bytes[0] == kUtf16LeMark[0] && bytes[1] == kUtf16LeMark[1])
        nStart = 2;
    // The text ends at the end of the file or at its first zero character.
    size_t nEnd = nStart;
    // Steps by whole 16-bit units and stops only where both bytes are 0, because a Latin letter
    // such as A is stored as 41 00. The bytes FF FE 41 00 42 00 00 00 give start 2 and end 6, the
    // text AB. A single byte left over at the end is not used.
    while (nEnd + 1 < static_cast<size_t>(nRead) && (bytes[nEnd] != 0 || bytes[nEnd + 1] != 0))
        nEnd += 2;
    const CQDString strText =
        nEnd > nStart ? CQDString(bytes.data() + nStart, static_cast<int>(nEnd - nStart), QD_CHARSET_UTF16LE)
                      : CQDString(QD_CHARSET_UTF16LE);
    CQDString strHold;
    m_pPlatform->SetValueString(Type(), m_hControl, Utf8Text(strText, strHold), nRow, nColumn);
    QD_WRAP_END(kModule, kFile)
}

// ---- events -----------------------------------------------------------------------------------

void CDUIBasicControl::FireEvent(const CQDString& strEventName, CQDScriptParams* pInitParam,
                                 DUI_PLATFORM_CONTROL hControl)
{
    QD_WRAP_BEGIN
    CDUIEventThread* pThread = m_pPane != nullptr ? m_pPane->GetEventThread() : nullptr;
    // Without a pane, an event thread or a node the event is dropped without a message.
    if (pThread != nullptr && m_pNode != nullptr)
        pThread->PostDUIEvent(m_pNode, strEventName, pInitParam, hControl);
    QD_WRAP_END(kModule, kFile)
}

// True means that FireEvent returned normally, not that a handler exists or has run. A control
// without a manager takes no events.
bool CDUIBasicControl::OnPlatformEvent(DUI_PLATFORM_CONTROL hControl, const char* szEventName)
{
    if (m_pManager == nullptr)
        return false;
    bool bTaken = false;
    DUIGuardPlatformEntry(kFile, __LINE__, "CDUIBasicControl::OnPlatformEvent", [&] {
        FireEvent(CQDString(szEventName != nullptr ? szEventName : ""), nullptr, hControl);
        // Set as the last step, so the answer stays false if FireEvent throws and the guard keeps
        // the exception from going further.
        bTaken = true;
    });
    return bTaken;
}

void CDUIBasicControl::OnIODataChanged(DUI_PLATFORM_CONTROL, int nEventId, void*)
{
    DUIGuardPlatformEntry(kFile, __LINE__, "CDUIBasicControl::OnIODataChanged", [&] {
        CDUIIOData* pIOData = m_pNode != nullptr ? m_pNode->GetIOData() : nullptr;
        // Other event numbers are ignored. The value shown is the node's current one, not
        // something carried in the event's parameter.
        if (nEventId != DUI_EVENT_IODATA_CHANGED || pIOData == nullptr)
            return;
        // Showing a changed value is no change by the user.
        const bool bModified = pIOData->IsModify();
        UpdateFromIOData(pIOData);
        // The mark is cleared only if it was not set before, so a change the user made earlier
        // still counts as one after the display was refreshed.
        if (!bModified)
            pIOData->ResetModify();
    });
}
