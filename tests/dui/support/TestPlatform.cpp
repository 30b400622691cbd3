// dui tests - support
// TestPlatform: the window-less platform of the dialog framework tests.
#include "TestPlatform.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <sstream>
#include <string_view>
#include <unordered_set>

#include "DUICtrlEventIF.h"
#include "QDException.h"
#include "QDStream.h"

namespace
{
// The control type names a platform makes native controls for.
const std::unordered_set<std::string_view> kControlTypes = {"Static",
                                             "MultiLineStatic",
                                             "Progress",
                                             "Edit",
                                             "ReadOnlyEdit",
                                             "EditNoTextDisable",
                                             "ReadOnlyEditNoTextDisable",
                                             "MultiLineReadOnlyEdit",
                                             "Password",
                                             "Spin",
                                             "IPv4Address",
                                             "IPv4AddressNoTextDisable",
                                             "Date",
                                             "Time",
                                             "DateTime",
                                             "TimeWithoutSec",
                                             "DropDown",
                                             "DropDownList",
                                             "CheckBox",
                                             "3State",
                                             "Button",
                                             "DefaultButton",
                                             "CancelButton",
                                             "RadioButton",
                                             "RadioButtonSet",
                                             "ListBox",
                                             "MultiSelectListBox",
                                             "ListView",
                                             "MultiSelectListView",
                                             "SortableListView",
                                             "MultiSelectSortableListView",
                                             "CommonNameSortableListView",
                                             "Image",
                                             "Panel_Pane",
                                             "Panel_CtrlGroup",
                                             "GroupBox",
                                             "GroupBox_with_Check",
                                             "Static_Caption",
                                             "Static_Prefix",
                                             "Static_Suffix",
                                             "First_RadioButton"};

std::string Text(const char* sz)
{
    return sz == nullptr ? std::string() : std::string(sz);
}

// "a,b,c" of the arguments, in their stream form.
template <class... TArgs> std::string Args(const TArgs&... args)
{
    std::ostringstream out;
    const char* szSeparator = "";
    ((out << szSeparator << args, szSeparator = ","), ...);
    return out.str();
}

// The argument text of a recorded call; nothing is formatted while calls are only counted.
#define QD_TEST_ARGS(...) (m_bRecord.load() ? Args(__VA_ARGS__) : std::string())

// A value of a password control is recorded masked.
std::string Shown(const CTestPlatform::Control* pControl, const char* szValue)
{
    if (pControl != nullptr && pControl->strType == "Password")
        return "[<Secret>]";
    return Text(szValue);
}
} // namespace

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
    auto it = m_Counts.find(strOperation);
    return it == m_Counts.end() ? 0 : it->second;
}

void CTestPlatform::ClearCalls()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Calls.clear();
    m_CountByText.clear();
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
    Control* pControl = Find(hControl);
    if (pControl == nullptr)
        return false;
    out = *pControl;
    return true;
}

std::vector<DUI_PLATFORM_CONTROL> CTestPlatform::FindControls(const std::string& strType, DUI_PLATFORM_CONTROL hParent)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<DUI_PLATFORM_CONTROL> handles;
    for (const auto& entry : m_Controls)
        if (entry.second.strType == strType && (hParent == 0 || entry.second.hParent == hParent))
            handles.push_back(entry.first);
    // In the order they were made.
    std::sort(handles.begin(), handles.end());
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
        for (const auto& entry : m_Dialogs)
            if (entry.second.bShown && !entry.second.bEnded)
                hFound = entry.first;
        return hFound != 0;
    });
    return hFound;
}

bool CTestPlatform::RaiseUserEvent(DUI_PLATFORM_CONTROL hControl, const char* szEventName)
{
    IDUICtrlEventIF* pEventIF = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        Control* pControl = Find(hControl);
        if (pControl == nullptr || pControl->pEventIF == nullptr)
            return false;
        pEventIF = pControl->pEventIF;
    }
    return pEventIF->OnPlatformEvent(hControl, szEventName);
}

// ---- helpers ----

void CTestPlatform::Note(const char* szOperation, const std::string& strArguments)
{
    // The address stands for the text only while it still holds it.
    auto known = m_CountByText.find(szOperation);
    if (known == m_CountByText.end() || known->second->first != szOperation)
        known = m_CountByText.insert_or_assign(szOperation, m_Counts.try_emplace(szOperation).first).first;
    ++known->second->second;
    if (m_bRecord)
        m_Calls.push_back(std::string(szOperation) + "(" + strArguments + ")");
}

CTestPlatform::Control* CTestPlatform::Find(DUI_PLATFORM_CONTROL hControl)
{
    auto it = m_Controls.find(hControl);
    return it == m_Controls.end() ? nullptr : &it->second;
}

DUI_PLATFORM_CONTROL CTestPlatform::BoxParent(DUI_PLATFORM_CONTROL hDialogParent) const
{
    return m_Dialogs.count(hDialogParent) != 0 ? hDialogParent : 0;
}

DUI_PLATFORM_CONTROL CTestPlatform::NewHandle()
{
    DUI_PLATFORM_CONTROL h = m_hNext;
    m_hNext += 0x10;
    return h;
}

void CTestPlatform::ShowAlert(const char* szKind, DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                              const char* szTitle)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note(szKind, QD_TEST_ARGS(hDialogParent, Text(szMessage), Text(szTitle)));
    m_MessageBoxes.push_back({szKind, BoxParent(hDialogParent), Text(szMessage), Text(szTitle)});
}

bool CTestPlatform::ShowConfirm(const char* szKind, DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                                const char* szTitle)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note(szKind, QD_TEST_ARGS(hDialogParent, Text(szMessage), Text(szTitle)));
    m_MessageBoxes.push_back({szKind, BoxParent(hDialogParent), Text(szMessage), Text(szTitle)});
    if (m_ConfirmAnswers.empty())
        return false;
    bool bAnswer = m_ConfirmAnswers.front();
    m_ConfirmAnswers.pop_front();
    return bAnswer;
}

// ---- controls and dialog windows ----

DUI_PLATFORM_CONTROL CTestPlatform::CreatePlatformControl(const char* szControlType, DUI_PLATFORM_CONTROL hParent,
                                                          int eAlign, int nX, int nY, int nWidth, int nHeight,
                                                          IDUICtrlEventIF* pEventIF)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("CreatePlatformControl", QD_TEST_ARGS(Text(szControlType), hParent, eAlign, nX, nY, nWidth, nHeight));
    if (kControlTypes.count(std::string_view(szControlType != nullptr ? szControlType : "")) == 0)
        return 0;
    DUI_PLATFORM_CONTROL h = NewHandle();
    Control& control = m_Controls[h];
    control.strType = Text(szControlType);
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
    Note("DestroyPlatformControl", QD_TEST_ARGS(Text(szControlType), hControl));
    m_Controls.erase(hControl);
}

int CTestPlatform::ShowDialog(DUI_PLATFORM_CONTROL hDialogParent, IDUICtrlEventIF* pEventIF)
{
    DUI_PLATFORM_CONTROL hDialog = 0;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        Note("ShowDialog", QD_TEST_ARGS(hDialogParent));
        hDialog = NewHandle();
        Dialog& dialog = m_Dialogs[hDialog];
        dialog.hParent = hDialogParent;
        dialog.pEventIF = pEventIF;
    }
    if (pEventIF != nullptr)
    {
        pEventIF->OnCreated(hDialog);
        pEventIF->OnFirstActive(hDialog);
    }
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Dialogs[hDialog].bShown = true;
    m_DialogChanged.notify_all();
    m_DialogChanged.wait(lock, [&] { return m_Dialogs[hDialog].bEnded; });
    int nResult = m_Dialogs[hDialog].nResult;
    m_Dialogs.erase(hDialog);
    return nResult;
}

void CTestPlatform::SetDialogCaption(DUI_PLATFORM_CONTROL hDialog, const char* szCaption)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("SetDialogCaption", QD_TEST_ARGS(hDialog, Text(szCaption)));
    auto it = m_Dialogs.find(hDialog);
    if (it != m_Dialogs.end())
        it->second.strCaption = Text(szCaption);
}

void CTestPlatform::ResizeDialog(DUI_PLATFORM_CONTROL hDialog, int nCanvasWidth, int nCanvasHeight)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("ResizeDialog", QD_TEST_ARGS(hDialog, nCanvasWidth, nCanvasHeight));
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
    Note("EndDialog", QD_TEST_ARGS(hDialog, nResult));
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
    Note("LockDialog", QD_TEST_ARGS(hDialog));
    auto it = m_Dialogs.find(hDialog);
    if (it != m_Dialogs.end())
        it->second.bLocked = true;
}

void CTestPlatform::UnlockDialog(DUI_PLATFORM_CONTROL hDialog)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("UnlockDialog", QD_TEST_ARGS(hDialog));
    auto it = m_Dialogs.find(hDialog);
    if (it != m_Dialogs.end())
        it->second.bLocked = false;
}

void CTestPlatform::MoveControl(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nX, int nY, int nWidth,
                                int nHeight)
{
    Change("MoveControl", QD_TEST_ARGS(Text(szControlType), hControl, nX, nY, nWidth, nHeight), hControl, [&](Control& c) {
        c.nX = nX;
        c.nY = nY;
        c.nWidth = nWidth;
        c.nHeight = nHeight;
    });
}

// ---- texts, images and values ----

void CTestPlatform::SetCaption(const char* szControlType, DUI_PLATFORM_CONTROL hControl, const char* szCaption,
                               const char* szShortcut, int nRow, int nColumn)
{
    Change("SetCaption", QD_TEST_ARGS(Text(szControlType), hControl, Text(szCaption), Text(szShortcut), nRow, nColumn),
           hControl, [&](Control& c) {
               c.strCaption = Text(szCaption);
               c.strShortcut = Text(szShortcut);
           });
}

void CTestPlatform::SetPrefix(const char* szControlType, DUI_PLATFORM_CONTROL hControl, const char* szPrefix, int nRow,
                              int nColumn)
{
    Change("SetPrefix", QD_TEST_ARGS(Text(szControlType), hControl, Text(szPrefix), nRow, nColumn), hControl,
           [&](Control& c) { c.strPrefix = Text(szPrefix); });
}

void CTestPlatform::SetSuffix(const char* szControlType, DUI_PLATFORM_CONTROL hControl, const char* szSuffix, int nRow,
                              int nColumn)
{
    Change("SetSuffix", QD_TEST_ARGS(Text(szControlType), hControl, Text(szSuffix), nRow, nColumn), hControl,
           [&](Control& c) { c.strSuffix = Text(szSuffix); });
}

void CTestPlatform::SetImage(const char* szControlType, DUI_PLATFORM_CONTROL hControl, IQDStream* pImageData, int nRow,
                             int nColumn)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("SetImage", QD_TEST_ARGS(Text(szControlType), hControl, nRow, nColumn));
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
    Change("SetSystemImage", QD_TEST_ARGS(Text(szControlType), hControl, eSystemImageType), hControl,
           [&](Control& c) { c.nSystemImage = eSystemImageType; });
}

void CTestPlatform::SetAnimation(const char* szControlType, DUI_PLATFORM_CONTROL hControl, IQDStream*, int nRow,
                                 int nColumn)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("SetAnimation", QD_TEST_ARGS(Text(szControlType), hControl, nRow, nColumn));
}

void CTestPlatform::SetValueString(const char* szControlType, DUI_PLATFORM_CONTROL hControl, const char* szValue,
                                   int nRow, int nColumn)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Control* pControl = Find(hControl);
    Note("SetValueString", QD_TEST_ARGS(Text(szControlType), hControl, Shown(pControl, szValue), nRow, nColumn));
    if (pControl == nullptr)
        return;
    pControl->strValue = Text(szValue);
    // A value for a row of a list goes to that row's cell.
    if (nRow >= 0 && nRow < static_cast<int>(pControl->entries.size()))
    {
        if (nColumn <= 0)
            pControl->entries[nRow] = Text(szValue);
        else
            pControl->cells[{nRow, nColumn}] = Text(szValue);
    }
}

void CTestPlatform::GetValueString(const char* szControlType, DUI_PLATFORM_CONTROL hControl, CQDString* pValue,
                                   int nRow, int nColumn)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("GetValueString", QD_TEST_ARGS(Text(szControlType), hControl, nRow, nColumn));
    Control* pControl = Find(hControl);
    if (pControl == nullptr || pValue == nullptr)
        return;
    if (nRow >= 0 && nRow < static_cast<int>(pControl->entries.size()))
    {
        auto cell = pControl->cells.find({nRow, nColumn});
        *pValue = nColumn <= 0 ? pControl->entries[nRow].c_str()
                               : (cell != pControl->cells.end() ? cell->second.c_str() : "");
        return;
    }
    *pValue = pControl->strValue.c_str();
}

void CTestPlatform::SetValueLong(const char* szControlType, DUI_PLATFORM_CONTROL hControl, long lValue, int nRow,
                                 int nColumn)
{
    Change("SetValueLong", QD_TEST_ARGS(Text(szControlType), hControl, lValue, nRow, nColumn), hControl,
           [&](Control& c) { c.lValue = lValue; });
}

long CTestPlatform::GetValueLong(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nRow, int nColumn)
{
    return Query("GetValueLong", QD_TEST_ARGS(Text(szControlType), hControl, nRow, nColumn), hControl, -1L,
                 [](Control& c) { return c.lValue; });
}

void CTestPlatform::SetDateTime(const char* szControlType, DUI_PLATFORM_CONTROL hControl, CQDDateTime* pValue, int nRow,
                                int nColumn)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("SetDateTime", QD_TEST_ARGS(Text(szControlType), hControl, nRow, nColumn));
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
    Note("GetDateTime", QD_TEST_ARGS(Text(szControlType), hControl, nRow, nColumn));
    Control* pControl = Find(hControl);
    if (pControl != nullptr && pValue != nullptr && pControl->bHasDateTime)
        *pValue = pControl->dateTime;
}

void CTestPlatform::SetState(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nState, int nRow,
                             int nColumn)
{
    Change("SetState", QD_TEST_ARGS(Text(szControlType), hControl, nState, nRow, nColumn), hControl, [&](Control& c) {
        c.nState = (nState == DUI_CHECK_OFF || nState == DUI_CHECK_ON) ? nState : DUI_CHECK_MIXED;
    });
}

int CTestPlatform::GetState(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nRow, int nColumn)
{
    return Query("GetState", QD_TEST_ARGS(Text(szControlType), hControl, nRow, nColumn), hControl, -1,
                 [](Control& c) { return c.nState; });
}

// ---- enabled, visible, focus, entries and size ----

void CTestPlatform::SetEnabled(const char* szControlType, DUI_PLATFORM_CONTROL hControl, bool bValue, int nRow,
                               int nColumn)
{
    Change("SetEnabled", QD_TEST_ARGS(Text(szControlType), hControl, bValue, nRow, nColumn), hControl,
           [&](Control& c) { c.bEnabled = bValue; });
}

bool CTestPlatform::IsEnabled(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nRow, int nColumn)
{
    return Query("IsEnabled", QD_TEST_ARGS(Text(szControlType), hControl, nRow, nColumn), hControl, false,
                 [](Control& c) { return c.bEnabled; });
}

void CTestPlatform::SetVisible(const char* szControlType, DUI_PLATFORM_CONTROL hControl, bool bValue, int nRow,
                               int nColumn)
{
    Change("SetVisible", QD_TEST_ARGS(Text(szControlType), hControl, bValue, nRow, nColumn), hControl,
           [&](Control& c) { c.bVisible = bValue; });
}

bool CTestPlatform::IsVisible(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nRow, int nColumn)
{
    return Query("IsVisible", QD_TEST_ARGS(Text(szControlType), hControl, nRow, nColumn), hControl, false,
                 [](Control& c) { return c.bVisible; });
}

bool CTestPlatform::SetFocus(const char* szControlType, DUI_PLATFORM_CONTROL hControl)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("SetFocus", QD_TEST_ARGS(Text(szControlType), hControl));
    if (Find(hControl) == nullptr)
        return false;
    for (auto& entry : m_Controls)
        entry.second.bFocus = entry.first == hControl;
    return true;
}

bool CTestPlatform::IsFocus(const char* szControlType, DUI_PLATFORM_CONTROL hControl)
{
    return Query("IsFocus", QD_TEST_ARGS(Text(szControlType), hControl), hControl, false, [](Control& c) { return c.bFocus; });
}

void CTestPlatform::ClearEnumList(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nRow, int nColumn)
{
    Change("ClearEnumList", QD_TEST_ARGS(Text(szControlType), hControl, nRow, nColumn), hControl, [&](Control& c) {
        c.entries.clear();
        c.selected.clear();
    });
}

void CTestPlatform::SetRange(const char* szControlType, DUI_PLATFORM_CONTROL hControl, long lMin, long lMax, int nRow,
                             int nColumn)
{
    Change("SetRange", QD_TEST_ARGS(Text(szControlType), hControl, lMin, lMax, nRow, nColumn), hControl, [&](Control& c) {
        c.lMin = lMin;
        c.lMax = lMax;
    });
}

void CTestPlatform::SetDropDownHeight(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nItemCount,
                                      int nRow, int nColumn)
{
    Change("SetDropDownHeight", QD_TEST_ARGS(Text(szControlType), hControl, nItemCount, nRow, nColumn), hControl,
           [&](Control& c) { c.nDropDownHeight = nItemCount; });
}

void CTestPlatform::GetClientSize(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int* pnWidth, int* pnHeight,
                                  int nRow, int nColumn)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("GetClientSize", QD_TEST_ARGS(Text(szControlType), hControl, nRow, nColumn));
    if (pnWidth != nullptr)
        *pnWidth = 600;
    if (pnHeight != nullptr)
        *pnHeight = 600;
}

// ---- message boxes ----

void CTestPlatform::ShowErrorMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage, const char* szTitle,
                                        bool)
{
    ShowAlert("ShowErrorMessageBox", hDialogParent, szMessage, szTitle);
}

bool CTestPlatform::ShowConfirmMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                                          const char* szTitle)
{
    return ShowConfirm("ShowConfirmMessageBox", hDialogParent, szMessage, szTitle);
}

int CTestPlatform::Show3StateConfirmMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                                               const char* szTitle)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("Show3StateConfirmMessageBox", QD_TEST_ARGS(hDialogParent, Text(szMessage), Text(szTitle)));
    m_MessageBoxes.push_back({"Show3StateConfirmMessageBox", BoxParent(hDialogParent), Text(szMessage), Text(szTitle)});
    if (m_3StateAnswers.empty())
        return -1;
    int nAnswer = m_3StateAnswers.front();
    m_3StateAnswers.pop_front();
    return nAnswer;
}

void CTestPlatform::ShowInformationMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                                              const char* szTitle)
{
    ShowAlert("ShowInformationMessageBox", hDialogParent, szMessage, szTitle);
}

bool CTestPlatform::ShowInformationConfirmMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                                                     const char* szTitle)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Dialogs.count(hDialogParent) == 0)
        {
            // Only over a known dialog: nothing is shown and no answer is used.
            Note("ShowInformationConfirmMessageBox", QD_TEST_ARGS(hDialogParent, Text(szMessage), Text(szTitle)));
            return false;
        }
    }
    return ShowConfirm("ShowInformationConfirmMessageBox", hDialogParent, szMessage, szTitle);
}

bool CTestPlatform::ShowWarningConfirmMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                                                 const char* szTitle)
{
    return ShowConfirm("ShowWarningConfirmMessageBox", hDialogParent, szMessage, szTitle);
}

bool CTestPlatform::ShowWarningYesNoMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                                               const char* szTitle)
{
    return ShowConfirm("ShowWarningYesNoMessageBox", hDialogParent, szMessage, szTitle);
}

void CTestPlatform::ShowWarningMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                                          const char* szTitle, bool)
{
    ShowAlert("ShowWarningMessageBox", hDialogParent, szMessage, szTitle);
}

// ---- files ----

int CTestPlatform::CompareFilePath(const char* szFilePath1, const char* szFilePath2)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("CompareFilePath", QD_TEST_ARGS(Text(szFilePath1), Text(szFilePath2)));
    return std::strcmp(szFilePath1 == nullptr ? "" : szFilePath1, szFilePath2 == nullptr ? "" : szFilePath2);
}

CQDString CTestPlatform::ShowOpenFolderDialog(DUI_PLATFORM_CONTROL hDialogParent, const char* szTitle,
                                              const char* szDefPath)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("ShowOpenFolderDialog", QD_TEST_ARGS(hDialogParent, Text(szTitle), Text(szDefPath)));
    if (m_ChooserAnswers.empty())
        return CQDString();
    std::string strPath = m_ChooserAnswers.front();
    m_ChooserAnswers.pop_front();
    return CQDString(strPath.c_str());
}

CQDString CTestPlatform::ShowSaveOpenFileDialog(DUI_PLATFORM_CONTROL hDialogParent, const char* szTitle,
                                                const char* szDefPath, const DUI_FILE_TYPE_LIST& types, bool bOpen)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::string strTypes;
    for (const DUI_FILE_TYPE& type : types)
        strTypes += std::string(strTypes.empty() ? "" : "|") + type.first.GetBuffer() + ":" + type.second.GetBuffer();
    Note("ShowSaveOpenFileDialog", QD_TEST_ARGS(hDialogParent, Text(szTitle), Text(szDefPath), strTypes, bOpen));
    if (m_ChooserAnswers.empty())
        return CQDString();
    std::string strPath = m_ChooserAnswers.front();
    m_ChooserAnswers.pop_front();
    return CQDString(strPath.c_str());
}

// ---- lists ----

void CTestPlatform::AddColumn(const char* szControlType, DUI_PLATFORM_CONTROL hControl, const char* szCaption,
                              int nWidth)
{
    Change("AddColumn", QD_TEST_ARGS(Text(szControlType), hControl, Text(szCaption), nWidth), hControl,
           [&](Control& c) { c.columns.emplace_back(Text(szCaption), nWidth); });
}

void CTestPlatform::Sort(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nColumn, int eOrder)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("Sort", QD_TEST_ARGS(Text(szControlType), hControl, nColumn, eOrder));
    Control* pControl = Find(hControl);
    if (pControl == nullptr || eOrder == 0)
        return;
    if (eOrder == 1)
        std::stable_sort(pControl->entries.begin(), pControl->entries.end());
    else
        std::stable_sort(pControl->entries.begin(), pControl->entries.end(), std::greater<std::string>());
}

void CTestPlatform::InsertString(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nIndex,
                                 const char* szValue)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("InsertString", QD_TEST_ARGS(Text(szControlType), hControl, nIndex, Text(szValue)));
    Control* pControl = Find(hControl);
    if (pControl == nullptr)
        return;
    const int nCount = static_cast<int>(pControl->entries.size());
    const int nAt = nIndex < 0 ? 0 : std::min(nIndex, nCount);
    pControl->entries.insert(pControl->entries.begin() + nAt, Text(szValue));
}

void CTestPlatform::RemoveAt(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nIndex)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("RemoveAt", QD_TEST_ARGS(Text(szControlType), hControl, nIndex));
    Control* pControl = Find(hControl);
    if (pControl == nullptr || nIndex < 0 || nIndex >= static_cast<int>(pControl->entries.size()))
        return;
    pControl->entries.erase(pControl->entries.begin() + nIndex);
    pControl->selected.erase(std::remove(pControl->selected.begin(), pControl->selected.end(), nIndex),
                             pControl->selected.end());
    for (int& nSelected : pControl->selected)
        if (nSelected > nIndex)
            --nSelected;
}

void CTestPlatform::AddItemString(const char* szControlType, DUI_PLATFORM_CONTROL hControl, const char* szValue)
{
    Change("AddItemString", QD_TEST_ARGS(Text(szControlType), hControl, Text(szValue)), hControl,
           [&](Control& c) { c.entries.push_back(Text(szValue)); });
}

void CTestPlatform::RemoveAll(const char* szControlType, DUI_PLATFORM_CONTROL hControl)
{
    Change("RemoveAll", QD_TEST_ARGS(Text(szControlType), hControl), hControl, [&](Control& c) {
        c.entries.clear();
        c.cells.clear();
        c.selected.clear();
    });
}

int CTestPlatform::GetCount(const char* szControlType, DUI_PLATFORM_CONTROL hControl)
{
    return Query("GetCount", QD_TEST_ARGS(Text(szControlType), hControl), hControl, 0,
                 [](Control& c) { return static_cast<int>(c.entries.size()); });
}

void CTestPlatform::SelectItem(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nIndex)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("SelectItem", QD_TEST_ARGS(Text(szControlType), hControl, nIndex));
    Control* pControl = Find(hControl);
    if (pControl == nullptr)
        return;
    pControl->selected.clear();
    if (nIndex >= 0 && nIndex < static_cast<int>(pControl->entries.size()))
        pControl->selected.push_back(nIndex);
}

void CTestPlatform::UpSelected(const char* szControlType, DUI_PLATFORM_CONTROL hControl)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("UpSelected", QD_TEST_ARGS(Text(szControlType), hControl));
    Control* pControl = Find(hControl);
    if (pControl == nullptr || pControl->selected.size() != 1 || pControl->selected[0] <= 0)
        return;
    int& nAt = pControl->selected[0];
    std::swap(pControl->entries[nAt], pControl->entries[nAt - 1]);
    --nAt;
}

void CTestPlatform::DownSelected(const char* szControlType, DUI_PLATFORM_CONTROL hControl)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("DownSelected", QD_TEST_ARGS(Text(szControlType), hControl));
    Control* pControl = Find(hControl);
    if (pControl == nullptr || pControl->selected.size() != 1 ||
        pControl->selected[0] + 1 >= static_cast<int>(pControl->entries.size()))
        return;
    int& nAt = pControl->selected[0];
    std::swap(pControl->entries[nAt], pControl->entries[nAt + 1]);
    ++nAt;
}

void CTestPlatform::ClearSelected(const char* szControlType, DUI_PLATFORM_CONTROL hControl)
{
    Change("ClearSelected", QD_TEST_ARGS(Text(szControlType), hControl), hControl, [&](Control& c) { c.selected.clear(); });
}

int CTestPlatform::GetSelectedIndex(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nIndex)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Note("GetSelectedIndex", QD_TEST_ARGS(Text(szControlType), hControl, nIndex));
    Control* pControl = Find(hControl);
    if (pControl == nullptr || nIndex < 0 || nIndex >= static_cast<int>(pControl->selected.size()))
        return -1;
    std::vector<int> sorted = pControl->selected;
    std::sort(sorted.begin(), sorted.end());
    return sorted[static_cast<size_t>(nIndex)];
}

int CTestPlatform::GetSelectedCount(const char* szControlType, DUI_PLATFORM_CONTROL hControl)
{
    return Query("GetSelectedCount", QD_TEST_ARGS(Text(szControlType), hControl), hControl, -1,
                 [](Control& c) { return static_cast<int>(c.selected.size()); });
}

// ---- events ----

void CTestPlatform::PostControlEvent(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nEventId,
                                     void* pParam)
{
    IDUICtrlEventIF* pEventIF = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        Note("PostControlEvent", QD_TEST_ARGS(Text(szControlType), hControl, nEventId));
        Control* pControl = Find(hControl);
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
    Note("DUIEventCallback", QD_TEST_ARGS(hControl, Text(szEventName)));
}
