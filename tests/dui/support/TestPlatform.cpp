// dui tests - support
// TestPlatform: the window-less platform of the dialog framework tests.
#include "TestPlatform.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <set>
#include <sstream>

#include "DUICtrlEventIF.h"
#include "QDException.h"
#include "QDStream.h"

namespace
{
// Whether a platform makes native controls of the type.
bool IsControlType(const char* szControlType)
{
    static const std::set<std::string> kNames = {
        "Static", "MultiLineStatic", "Progress", "Edit", "ReadOnlyEdit", "EditNoTextDisable",
        "ReadOnlyEditNoTextDisable", "MultiLineReadOnlyEdit", "Password", "Spin", "IPv4Address",
        "IPv4AddressNoTextDisable", "Date", "Time", "DateTime", "TimeWithoutSec", "DropDown", "DropDownList",
        "CheckBox", "3State", "Button", "DefaultButton", "CancelButton", "RadioButton", "RadioButtonSet",
        "ListBox", "MultiSelectListBox", "ListView", "MultiSelectListView", "SortableListView",
        "MultiSelectSortableListView", "CommonNameSortableListView", "Image", "Panel_Pane", "Panel_CtrlGroup",
        "GroupBox", "GroupBox_with_Check", "Static_Caption", "Static_Prefix", "Static_Suffix", "First_RadioButton"};
    return szControlType != nullptr && kNames.count(szControlType) != 0;
}

std::string Text(const char* sz)
{
    return sz == nullptr ? std::string() : std::string(sz);
}

// An argument as the call record shows it: a text as itself (null: the empty text), anything else
// in its stream form.
std::string Arg(const char* sz)
{
    return Text(sz);
}
template <class T> const T& Arg(const T& value)
{
    return value;
}

// A value set on a control; a password control's is recorded masked.
struct SValueArg
{
    const char* szValue;
    bool bSecret;
};
std::ostream& operator<<(std::ostream& out, const SValueArg& value)
{
    return out << (value.bSecret ? std::string("[<Secret>]") : Text(value.szValue));
}

// A list selects one entry at most; -1: none.
int SelectedOf(const CTestPlatform::Control& control)
{
    return control.selected.empty() ? -1 : control.selected.front();
}
void Select(CTestPlatform::Control& control, int nIndex)
{
    control.selected.clear();
    if (nIndex >= 0)
        control.selected.push_back(nIndex);
}

bool IsRow(const CTestPlatform::Control& control, int nRow)
{
    return nRow >= 0 && nRow < static_cast<int>(control.entries.size());
}
} // namespace

// ---- helpers ----

template <class... TArgs> void CTestPlatform::Note(const char* szOperation, const TArgs&... args)
{
    ++m_Counts[szOperation];
    if (!m_bRecord)
        return;
    std::ostringstream out;
    out << szOperation << "(";
    const char* szSeparator = "";
    ((out << szSeparator << Arg(args), szSeparator = ","), ...);
    out << ")";
    m_Calls.push_back(out.str());
}

CTestPlatform::Control* CTestPlatform::Find(DUI_PLATFORM_CONTROL hControl)
{
    auto it = m_Controls.find(hControl);
    return it == m_Controls.end() ? nullptr : &it->second;
}

DUI_PLATFORM_CONTROL CTestPlatform::NewHandle()
{
    const DUI_PLATFORM_CONTROL h = m_hNext;
    m_hNext += HANDLE_STEP;
    return h;
}

DUI_PLATFORM_CONTROL CTestPlatform::BoxParent(DUI_PLATFORM_CONTROL hDialogParent) const
{
    return m_Dialogs.count(hDialogParent) != 0 ? hDialogParent : 0;
}

void CTestPlatform::ShowAlert(const char* szKind, DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                              const char* szTitle)
{
    Note(szKind, hDialogParent, szMessage, szTitle);
    m_MessageBoxes.push_back({szKind, BoxParent(hDialogParent), Text(szMessage), Text(szTitle)});
}

bool CTestPlatform::ShowConfirm(const char* szKind, DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                                const char* szTitle)
{
    ShowAlert(szKind, hDialogParent, szMessage, szTitle);
    if (m_ConfirmAnswers.empty())
        return false;
    const bool bAnswer = m_ConfirmAnswers.front();
    m_ConfirmAnswers.pop_front();
    return bAnswer;
}

CQDString CTestPlatform::TakeChooserAnswer()
{
    if (m_ChooserAnswers.empty())
        return CQDString();
    const std::string strPath = m_ChooserAnswers.front();
    m_ChooserAnswers.pop_front();
    return CQDString(strPath.c_str());
}

// ---- test controls ----

void CTestPlatform::SetRecordCalls(bool bRecord)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_bRecord = bRecord;
}

std::vector<std::string> CTestPlatform::GetCalls()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Calls;
}

int CTestPlatform::CountOf(const std::string& strOperation)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto it = m_Counts.find(std::string_view(strOperation));
    return it == m_Counts.end() ? 0 : it->second;
}

void CTestPlatform::ClearCalls()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Calls.clear();
    m_Counts.clear();
    m_MessageBoxes.clear();
}

void CTestPlatform::QueueConfirmAnswer(bool bAnswer)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_ConfirmAnswers.push_back(bAnswer);
}

void CTestPlatform::Queue3StateAnswer(int nAnswer)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_3StateAnswers.push_back(nAnswer);
}

void CTestPlatform::QueueChooserAnswer(const std::string& strPath)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_ChooserAnswers.push_back(strPath);
}

std::vector<CTestPlatform::MessageBox> CTestPlatform::GetMessageBoxes()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_MessageBoxes;
}

bool CTestPlatform::GetControl(DUI_PLATFORM_CONTROL hControl, Control& out)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    const Control* pControl = Find(hControl);
    if (pControl == nullptr)
        return false;
    out = *pControl;
    return true;
}

std::vector<DUI_PLATFORM_CONTROL> CTestPlatform::FindControls(const std::string& strType, DUI_PLATFORM_CONTROL hParent)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<DUI_PLATFORM_CONTROL> handles;
    for (const auto& [h, control] : m_Controls)
        if (control.strType == strType && (hParent == 0 || control.hParent == hParent))
            handles.push_back(h);
    return handles;
}

bool CTestPlatform::IsDialog(DUI_PLATFORM_CONTROL hDialog)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Dialogs.count(hDialog) != 0;
}

std::string CTestPlatform::GetDialogCaption(DUI_PLATFORM_CONTROL hDialog)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto it = m_Dialogs.find(hDialog);
    return it == m_Dialogs.end() ? std::string() : it->second.strCaption;
}

DUI_PLATFORM_CONTROL CTestPlatform::WaitForOpenDialog(int nTimeoutMs)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    DUI_PLATFORM_CONTROL hFound = 0;
    m_DialogChanged.wait_for(lock, std::chrono::milliseconds(nTimeoutMs), [&] {
        for (const auto& [h, dialog] : m_Dialogs)
            if (dialog.bShown && !dialog.bEnded)
                hFound = h;
        return hFound != 0;
    });
    return hFound;
}

bool CTestPlatform::RaiseUserEvent(DUI_PLATFORM_CONTROL hControl, const char* szEventName)
{
    IDUICtrlEventIF* pEventIF = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        const Control* pControl = Find(hControl);
        if (pControl == nullptr || pControl->pEventIF == nullptr)
            return false;
        pEventIF = pControl->pEventIF;
    }
    return pEventIF->OnPlatformEvent(hControl, szEventName);
}

// ---- controls and dialog windows ----

DUI_PLATFORM_CONTROL CTestPlatform::CreatePlatformControl(const char* szControlType, DUI_PLATFORM_CONTROL hParent,
                                                          int eAlign, int nX, int nY, int nWidth, int nHeight,
                                                          IDUICtrlEventIF* pEventIF)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("CreatePlatformControl", szControlType, hParent, eAlign, nX, nY, nWidth, nHeight);
    if (!IsControlType(szControlType))
        return 0;
    const DUI_PLATFORM_CONTROL h = NewHandle();
    Control& control = m_Controls[h];
    control.strType = szControlType;
    control.hParent = hParent;
    control.eAlign = eAlign;
    control.nX = nX;
    control.nY = nY;
    control.nWidth = nWidth;
    control.nHeight = nHeight;
    control.pEventIF = pEventIF;
    return h;
}

void CTestPlatform::DestroyPlatformControl(const char* szControlType, DUI_PLATFORM_CONTROL hControl)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("DestroyPlatformControl", szControlType, hControl);
    m_Controls.erase(hControl);
}

int CTestPlatform::ShowDialog(DUI_PLATFORM_CONTROL hDialogParent, IDUICtrlEventIF* pEventIF)
{
    DUI_PLATFORM_CONTROL hDialog = 0;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        Note("ShowDialog", hDialogParent);
        hDialog = NewHandle();
        Dialog& dialog = m_Dialogs[hDialog];
        dialog.hParent = hDialogParent;
        dialog.pEventIF = pEventIF;
    }
    // Outside the lock: the dialog's handlers call the platform.
    if (pEventIF != nullptr)
    {
        pEventIF->OnCreated(hDialog);
        pEventIF->OnFirstActive(hDialog);
    }
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Dialogs[hDialog].bShown = true;
    m_DialogChanged.notify_all();
    m_DialogChanged.wait(lock, [&] { return m_Dialogs[hDialog].bEnded; });
    const int nResult = m_Dialogs[hDialog].nResult;
    m_Dialogs.erase(hDialog);
    return nResult;
}

void CTestPlatform::SetDialogCaption(DUI_PLATFORM_CONTROL hDialog, const char* szCaption)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("SetDialogCaption", hDialog, szCaption);
    auto it = m_Dialogs.find(hDialog);
    if (it != m_Dialogs.end())
        it->second.strCaption = Text(szCaption);
}

void CTestPlatform::ResizeDialog(DUI_PLATFORM_CONTROL hDialog, int nCanvasWidth, int nCanvasHeight)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("ResizeDialog", hDialog, nCanvasWidth, nCanvasHeight);
    auto it = m_Dialogs.find(hDialog);
    if (it != m_Dialogs.end())
    {
        it->second.nWidth = nCanvasWidth;
        it->second.nHeight = nCanvasHeight;
    }
}

void CTestPlatform::EndDialog(DUI_PLATFORM_CONTROL hDialog, int nResult)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("EndDialog", hDialog, nResult);
    auto it = m_Dialogs.find(hDialog);
    if (it == m_Dialogs.end() || it->second.bEnded)
        return;
    it->second.bEnded = true;
    it->second.nResult = nResult;
    m_DialogChanged.notify_all();
}

void CTestPlatform::LockDialog(DUI_PLATFORM_CONTROL hDialog)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("LockDialog", hDialog);
    auto it = m_Dialogs.find(hDialog);
    if (it != m_Dialogs.end())
        it->second.bLocked = true;
}

void CTestPlatform::UnlockDialog(DUI_PLATFORM_CONTROL hDialog)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("UnlockDialog", hDialog);
    auto it = m_Dialogs.find(hDialog);
    if (it != m_Dialogs.end())
        it->second.bLocked = false;
}

void CTestPlatform::MoveControl(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nX, int nY, int nWidth,
                                int nHeight)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("MoveControl", szControlType, hControl, nX, nY, nWidth, nHeight);
    if (Control* pControl = Find(hControl))
    {
        pControl->nX = nX;
        pControl->nY = nY;
        pControl->nWidth = nWidth;
        pControl->nHeight = nHeight;
    }
}

// ---- texts, images and values ----

void CTestPlatform::SetCaption(const char* szControlType, DUI_PLATFORM_CONTROL hControl, const char* szCaption,
                               const char* szShortcut, int nRow, int nColumn)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("SetCaption", szControlType, hControl, szCaption, szShortcut, nRow, nColumn);
    if (Control* pControl = Find(hControl))
    {
        pControl->strCaption = Text(szCaption);
        pControl->strShortcut = Text(szShortcut);
    }
}

void CTestPlatform::SetPrefix(const char* szControlType, DUI_PLATFORM_CONTROL hControl, const char* szPrefix, int nRow,
                              int nColumn)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("SetPrefix", szControlType, hControl, szPrefix, nRow, nColumn);
    if (Control* pControl = Find(hControl))
        pControl->strPrefix = Text(szPrefix);
}

void CTestPlatform::SetSuffix(const char* szControlType, DUI_PLATFORM_CONTROL hControl, const char* szSuffix, int nRow,
                              int nColumn)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("SetSuffix", szControlType, hControl, szSuffix, nRow, nColumn);
    if (Control* pControl = Find(hControl))
        pControl->strSuffix = Text(szSuffix);
}

void CTestPlatform::SetImage(const char* szControlType, DUI_PLATFORM_CONTROL hControl, IQDStream* pImageData, int nRow,
                             int nColumn)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("SetImage", szControlType, hControl, nRow, nColumn);
    Control* pControl = Find(hControl);
    if (pControl == nullptr || pImageData == nullptr)
        return;
    // The whole stream, wherever it is positioned; a stream that cannot be read changes nothing.
    try
    {
        const bool bOpened = !pImageData->IsOpen();
        if (bOpened)
            pImageData->Open(0);
        const int nSize = pImageData->GetSize();
        std::string strBytes(static_cast<size_t>(nSize > 0 ? nSize : 0), '\0');
        pImageData->Seek(0);
        const int nRead = nSize > 0 ? pImageData->Read(&strBytes[0], nSize) : 0;
        if (bOpened)
            pImageData->Close();
        if (nRead > 0)
        {
            strBytes.resize(static_cast<size_t>(nRead));
            pControl->strImage = strBytes;
        }
    }
    catch (EQDException* pEx)
    {
        pEx->Delete();
    }
}

void CTestPlatform::SetSystemImage(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int eSystemImageType)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("SetSystemImage", szControlType, hControl, eSystemImageType);
    if (Control* pControl = Find(hControl))
        pControl->nSystemImage = eSystemImageType;
}

void CTestPlatform::SetAnimation(const char* szControlType, DUI_PLATFORM_CONTROL hControl, IQDStream*, int nRow,
                                 int nColumn)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("SetAnimation", szControlType, hControl, nRow, nColumn);
}

void CTestPlatform::SetValueString(const char* szControlType, DUI_PLATFORM_CONTROL hControl, const char* szValue,
                                   int nRow, int nColumn)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Control* pControl = Find(hControl);
    Note("SetValueString", szControlType, hControl,
         SValueArg{szValue, pControl != nullptr && pControl->strType == "Password"}, nRow, nColumn);
    if (pControl == nullptr)
        return;
    pControl->strValue = Text(szValue);
    // A value for a row of a list goes to that row's entry (column 0) or cell.
    if (IsRow(*pControl, nRow))
    {
        if (nColumn <= 0)
            pControl->entries[static_cast<size_t>(nRow)] = Text(szValue);
        else
            pControl->cells[{nRow, nColumn}] = Text(szValue);
    }
}

void CTestPlatform::GetValueString(const char* szControlType, DUI_PLATFORM_CONTROL hControl, CQDString* pValue,
                                   int nRow, int nColumn)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("GetValueString", szControlType, hControl, nRow, nColumn);
    const Control* pControl = Find(hControl);
    if (pControl == nullptr || pValue == nullptr)
        return;
    if (!IsRow(*pControl, nRow))
        *pValue = pControl->strValue.c_str();
    else if (nColumn <= 0)
        *pValue = pControl->entries[static_cast<size_t>(nRow)].c_str();
    else
    {
        auto cell = pControl->cells.find({nRow, nColumn});
        *pValue = cell == pControl->cells.end() ? "" : cell->second.c_str();
    }
}

void CTestPlatform::SetValueLong(const char* szControlType, DUI_PLATFORM_CONTROL hControl, long lValue, int nRow,
                                 int nColumn)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("SetValueLong", szControlType, hControl, lValue, nRow, nColumn);
    if (Control* pControl = Find(hControl))
        pControl->lValue = lValue;
}

long CTestPlatform::GetValueLong(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nRow, int nColumn)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("GetValueLong", szControlType, hControl, nRow, nColumn);
    const Control* pControl = Find(hControl);
    return pControl == nullptr ? -1L : pControl->lValue;
}

void CTestPlatform::SetDateTime(const char* szControlType, DUI_PLATFORM_CONTROL hControl, CQDDateTime* pValue, int nRow,
                                int nColumn)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("SetDateTime", szControlType, hControl, nRow, nColumn);
    Control* pControl = Find(hControl);
    if (pControl == nullptr || pValue == nullptr)
        return;
    int y, mo, d, h, mi, s;
    pValue->Get(&y, &mo, &d, &h, &mi, &s);
    pControl->dateTime.Clear();
    pControl->dateTime.Set(y, mo, d, h, mi, s, 0);
    pControl->bHasDateTime = true;
}

void CTestPlatform::GetDateTime(const char* szControlType, DUI_PLATFORM_CONTROL hControl, CQDDateTime* pValue, int nRow,
                                int nColumn)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("GetDateTime", szControlType, hControl, nRow, nColumn);
    const Control* pControl = Find(hControl);
    if (pControl != nullptr && pValue != nullptr && pControl->bHasDateTime)
        *pValue = pControl->dateTime;
}

void CTestPlatform::SetState(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nState, int nRow,
                             int nColumn)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("SetState", szControlType, hControl, nState, nRow, nColumn);
    if (Control* pControl = Find(hControl))
        pControl->nState = (nState == DUI_CHECK_OFF || nState == DUI_CHECK_ON) ? nState : DUI_CHECK_MIXED;
}

int CTestPlatform::GetState(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nRow, int nColumn)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("GetState", szControlType, hControl, nRow, nColumn);
    const Control* pControl = Find(hControl);
    return pControl == nullptr ? -1 : pControl->nState;
}

// ---- enabled, visible, focus, entries and size ----

void CTestPlatform::SetEnabled(const char* szControlType, DUI_PLATFORM_CONTROL hControl, bool bValue, int nRow,
                               int nColumn)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("SetEnabled", szControlType, hControl, bValue, nRow, nColumn);
    if (Control* pControl = Find(hControl))
        pControl->bEnabled = bValue;
}

bool CTestPlatform::IsEnabled(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nRow, int nColumn)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("IsEnabled", szControlType, hControl, nRow, nColumn);
    const Control* pControl = Find(hControl);
    return pControl != nullptr && pControl->bEnabled;
}

void CTestPlatform::SetVisible(const char* szControlType, DUI_PLATFORM_CONTROL hControl, bool bValue, int nRow,
                               int nColumn)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("SetVisible", szControlType, hControl, bValue, nRow, nColumn);
    if (Control* pControl = Find(hControl))
        pControl->bVisible = bValue;
}

bool CTestPlatform::IsVisible(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nRow, int nColumn)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("IsVisible", szControlType, hControl, nRow, nColumn);
    const Control* pControl = Find(hControl);
    return pControl != nullptr && pControl->bVisible;
}

bool CTestPlatform::SetFocus(const char* szControlType, DUI_PLATFORM_CONTROL hControl)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("SetFocus", szControlType, hControl);
    if (Find(hControl) == nullptr)
        return false;
    for (auto& [h, control] : m_Controls)
        control.bFocus = h == hControl;
    return true;
}

bool CTestPlatform::IsFocus(const char* szControlType, DUI_PLATFORM_CONTROL hControl)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("IsFocus", szControlType, hControl);
    const Control* pControl = Find(hControl);
    return pControl != nullptr && pControl->bFocus;
}

void CTestPlatform::ClearEnumList(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nRow, int nColumn)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("ClearEnumList", szControlType, hControl, nRow, nColumn);
    if (Control* pControl = Find(hControl))
    {
        pControl->entries.clear();
        Select(*pControl, -1);
    }
}

void CTestPlatform::SetRange(const char* szControlType, DUI_PLATFORM_CONTROL hControl, long lMin, long lMax, int nRow,
                             int nColumn)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("SetRange", szControlType, hControl, lMin, lMax, nRow, nColumn);
    if (Control* pControl = Find(hControl))
    {
        pControl->lMin = lMin;
        pControl->lMax = lMax;
    }
}

void CTestPlatform::SetDropDownHeight(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nItemCount,
                                      int nRow, int nColumn)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("SetDropDownHeight", szControlType, hControl, nItemCount, nRow, nColumn);
    if (Control* pControl = Find(hControl))
        pControl->nDropDownHeight = nItemCount;
}

void CTestPlatform::GetClientSize(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int* pnWidth, int* pnHeight,
                                  int nRow, int nColumn)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("GetClientSize", szControlType, hControl, nRow, nColumn);
    if (pnWidth != nullptr)
        *pnWidth = 600;
    if (pnHeight != nullptr)
        *pnHeight = 600;
}

// ---- message boxes ----

void CTestPlatform::ShowErrorMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage, const char* szTitle,
                                        bool)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    ShowAlert("ShowErrorMessageBox", hDialogParent, szMessage, szTitle);
}

bool CTestPlatform::ShowConfirmMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                                          const char* szTitle)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return ShowConfirm("ShowConfirmMessageBox", hDialogParent, szMessage, szTitle);
}

int CTestPlatform::Show3StateConfirmMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                                               const char* szTitle)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    ShowAlert("Show3StateConfirmMessageBox", hDialogParent, szMessage, szTitle);
    if (m_3StateAnswers.empty())
        return -1;
    const int nAnswer = m_3StateAnswers.front();
    m_3StateAnswers.pop_front();
    return nAnswer;
}

void CTestPlatform::ShowInformationMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                                              const char* szTitle)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    ShowAlert("ShowInformationMessageBox", hDialogParent, szMessage, szTitle);
}

bool CTestPlatform::ShowInformationConfirmMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                                                     const char* szTitle)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Dialogs.count(hDialogParent) == 0)
    {
        // Only over a known dialog: nothing is shown and no answer is used.
        Note("ShowInformationConfirmMessageBox", hDialogParent, szMessage, szTitle);
        return false;
    }
    return ShowConfirm("ShowInformationConfirmMessageBox", hDialogParent, szMessage, szTitle);
}

bool CTestPlatform::ShowWarningConfirmMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                                                 const char* szTitle)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return ShowConfirm("ShowWarningConfirmMessageBox", hDialogParent, szMessage, szTitle);
}

bool CTestPlatform::ShowWarningYesNoMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                                               const char* szTitle)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return ShowConfirm("ShowWarningYesNoMessageBox", hDialogParent, szMessage, szTitle);
}

void CTestPlatform::ShowWarningMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                                          const char* szTitle, bool)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    ShowAlert("ShowWarningMessageBox", hDialogParent, szMessage, szTitle);
}

// ---- files ----

int CTestPlatform::CompareFilePath(const char* szFilePath1, const char* szFilePath2)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("CompareFilePath", szFilePath1, szFilePath2);
    return std::strcmp(szFilePath1 == nullptr ? "" : szFilePath1, szFilePath2 == nullptr ? "" : szFilePath2);
}

CQDString CTestPlatform::ShowOpenFolderDialog(DUI_PLATFORM_CONTROL hDialogParent, const char* szTitle,
                                              const char* szDefPath)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("ShowOpenFolderDialog", hDialogParent, szTitle, szDefPath);
    return TakeChooserAnswer();
}

CQDString CTestPlatform::ShowSaveOpenFileDialog(DUI_PLATFORM_CONTROL hDialogParent, const char* szTitle,
                                                const char* szDefPath, const DUI_FILE_TYPE_LIST& types, bool bOpen)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::string strTypes;
    for (const DUI_FILE_TYPE& type : types)
        strTypes += std::string(strTypes.empty() ? "" : "|") + type.first.GetBuffer() + ":" + type.second.GetBuffer();
    Note("ShowSaveOpenFileDialog", hDialogParent, szTitle, szDefPath, strTypes, bOpen);
    return TakeChooserAnswer();
}

// ---- lists ----

void CTestPlatform::AddColumn(const char* szControlType, DUI_PLATFORM_CONTROL hControl, const char* szCaption,
                              int nWidth)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("AddColumn", szControlType, hControl, szCaption, nWidth);
    if (Control* pControl = Find(hControl))
        pControl->columns.emplace_back(Text(szCaption), nWidth);
}

void CTestPlatform::Sort(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nColumn, int eOrder)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("Sort", szControlType, hControl, nColumn, eOrder);
    Control* pControl = Find(hControl);
    if (pControl == nullptr || eOrder == 0)
        return;
    // Order 1 is ascending, any other descending; the entries are sorted, their cells stay.
    std::vector<std::string>& entries = pControl->entries;
    if (eOrder == 1)
        std::stable_sort(entries.begin(), entries.end());
    else
        std::stable_sort(entries.begin(), entries.end(), std::greater<std::string>());
}

void CTestPlatform::InsertString(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nIndex,
                                 const char* szValue)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("InsertString", szControlType, hControl, nIndex, szValue);
    Control* pControl = Find(hControl);
    if (pControl == nullptr)
        return;
    std::vector<std::string>& entries = pControl->entries;
    const int nAt = std::clamp(nIndex, 0, static_cast<int>(entries.size()));
    entries.insert(entries.begin() + nAt, Text(szValue));
}

void CTestPlatform::RemoveAt(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nIndex)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("RemoveAt", szControlType, hControl, nIndex);
    Control* pControl = Find(hControl);
    if (pControl == nullptr || !IsRow(*pControl, nIndex))
        return;
    pControl->entries.erase(pControl->entries.begin() + nIndex);
    const int nSelected = SelectedOf(*pControl);
    if (nSelected == nIndex)
        Select(*pControl, -1);
    else if (nSelected > nIndex)
        Select(*pControl, nSelected - 1);
}

void CTestPlatform::AddItemString(const char* szControlType, DUI_PLATFORM_CONTROL hControl, const char* szValue)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("AddItemString", szControlType, hControl, szValue);
    if (Control* pControl = Find(hControl))
        pControl->entries.push_back(Text(szValue));
}

void CTestPlatform::RemoveAll(const char* szControlType, DUI_PLATFORM_CONTROL hControl)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("RemoveAll", szControlType, hControl);
    if (Control* pControl = Find(hControl))
    {
        pControl->entries.clear();
        pControl->cells.clear();
        Select(*pControl, -1);
    }
}

int CTestPlatform::GetCount(const char* szControlType, DUI_PLATFORM_CONTROL hControl)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("GetCount", szControlType, hControl);
    const Control* pControl = Find(hControl);
    return pControl == nullptr ? 0 : static_cast<int>(pControl->entries.size());
}

void CTestPlatform::SelectItem(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nIndex)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("SelectItem", szControlType, hControl, nIndex);
    // Only an entry can be selected; any other index selects none.
    if (Control* pControl = Find(hControl))
        Select(*pControl, IsRow(*pControl, nIndex) ? nIndex : -1);
}

void CTestPlatform::UpSelected(const char* szControlType, DUI_PLATFORM_CONTROL hControl)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("UpSelected", szControlType, hControl);
    Control* pControl = Find(hControl);
    if (pControl == nullptr)
        return;
    const int nAt = SelectedOf(*pControl);
    if (nAt <= 0)
        return;
    std::swap(pControl->entries[static_cast<size_t>(nAt)], pControl->entries[static_cast<size_t>(nAt - 1)]);
    Select(*pControl, nAt - 1);
}

void CTestPlatform::DownSelected(const char* szControlType, DUI_PLATFORM_CONTROL hControl)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("DownSelected", szControlType, hControl);
    Control* pControl = Find(hControl);
    if (pControl == nullptr)
        return;
    const int nAt = SelectedOf(*pControl);
    if (nAt < 0 || !IsRow(*pControl, nAt + 1))
        return;
    std::swap(pControl->entries[static_cast<size_t>(nAt)], pControl->entries[static_cast<size_t>(nAt + 1)]);
    Select(*pControl, nAt + 1);
}

void CTestPlatform::ClearSelected(const char* szControlType, DUI_PLATFORM_CONTROL hControl)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("ClearSelected", szControlType, hControl);
    if (Control* pControl = Find(hControl))
        Select(*pControl, -1);
}

int CTestPlatform::GetSelectedIndex(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nIndex)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("GetSelectedIndex", szControlType, hControl, nIndex);
    const Control* pControl = Find(hControl);
    // One entry at most is selected.
    if (pControl == nullptr || nIndex != 0)
        return -1;
    return SelectedOf(*pControl);
}

int CTestPlatform::GetSelectedCount(const char* szControlType, DUI_PLATFORM_CONTROL hControl)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("GetSelectedCount", szControlType, hControl);
    const Control* pControl = Find(hControl);
    if (pControl == nullptr)
        return -1;
    return static_cast<int>(pControl->selected.size());
}

// ---- events ----

void CTestPlatform::PostControlEvent(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nEventId,
                                     void* pParam)
{
    IDUICtrlEventIF* pEventIF = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        Note("PostControlEvent", szControlType, hControl, nEventId);
        const Control* pControl = Find(hControl);
        if (pControl == nullptr)
            return;
        pEventIF = pControl->pEventIF;
    }
    // On the calling thread, outside the lock, so the handler may call the platform again.
    if (pEventIF != nullptr)
        pEventIF->OnIODataChanged(hControl, nEventId, pParam);
}

void CTestPlatform::DUIEventCallback(DUI_PLATFORM_CONTROL hControl, const char* szEventName, void*)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("DUIEventCallback", hControl, szEventName);
}
