// dui tests - support
// TestPlatform: the window-less platform of the dialog framework tests.
#include "TestPlatform.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string_view>
#include <iterator>

#include "DUICtrlEventIF.h"
#include "QDException.h"
#include "QDStream.h"

namespace
{
// A cheap hash of a control type name: its length and its first two and last two bytes.
struct TypeNameHash
{
    size_t operator()(std::string_view name) const
    {
        if (name.size() < 2)
            return name.size();
        const auto at = [&](size_t i) { return static_cast<uint64_t>(static_cast<unsigned char>(name[i])); };
        return static_cast<size_t>(name.size() ^ (at(0) << 8) ^ (at(1) << 16) ^ (at(name.size() - 2) << 24) ^
                                   (at(name.size() - 1) << 32));
    }
};

// The control type names a platform makes native controls for.
constexpr std::string_view kControlTypeNames[] = {"Static",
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

// The names above in one flat table with open addressing: a lookup reads one or two adjacent
// entries instead of following hash-set nodes.
class CControlTypeSet
{
public:
    CControlTypeSet()
    {
        for (const std::string_view& name : kControlTypeNames)
        {
            size_t i = IndexOf(name);
            while (!m_Names[i].empty())
                i = (i + 1) & kMask;
            m_Names[i] = name;
            m_Places[i] = static_cast<uint8_t>(&name - kControlTypeNames);
        }
    }
    // The name's place in kControlTypeNames; -1 for a name that makes no control.
    int Find(std::string_view name) const
    {
        if (name.empty())
            return -1;
        for (size_t i = IndexOf(name); !m_Names[i].empty(); i = (i + 1) & kMask)
            if (m_Names[i] == name)
                return m_Places[i];
        return -1;
    }

private:
    static constexpr size_t kMask = 127;
    // The top seven bits of the mixed hash, so every byte the hash takes counts.
    static size_t IndexOf(std::string_view name)
    {
        return static_cast<size_t>((static_cast<uint64_t>(TypeNameHash()(name)) * 0x9E3779B97F4A7C15ull) >> 57);
    }
    static_assert(std::size(kControlTypeNames) * 2 <= kMask + 1, "the table stays at most half full");
    std::string_view m_Names[kMask + 1];
    uint8_t m_Places[kMask + 1] = {};
};
const CControlTypeSet kControlTypes;

constexpr int PlaceOfType(std::string_view name)
{
    for (size_t i = 0; i < std::size(kControlTypeNames); ++i)
        if (kControlTypeNames[i] == name)
            return static_cast<int>(i);
    return -1;
}
constexpr int kPasswordType = PlaceOfType("Password");
static_assert(kPasswordType >= 0, "a password control has a type name");
static_assert(std::size(kControlTypeNames) <= 256, "a type's place fits in a byte");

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

// What formats the argument text of a call, used only while calls are recorded.
#define QD_TEST_ARGS(...) [&] { return Args(__VA_ARGS__); }

// A value of a password control is recorded masked.
template <class TRecord> std::string Shown(const TRecord* pControl, const char* szValue)
{
    if (pControl != nullptr && pControl->nType == kPasswordType)
        return "[<Secret>]";
    return Text(szValue);
}
} // namespace

// ---- test controls ----

void CTestPlatform::SetRecordCalls(bool bRecord)
{
    TLock lock(m_Lock);
    m_bRecord = bRecord;
}

std::vector<std::string> CTestPlatform::GetCalls()
{
    TLock lock(m_Lock);
    return m_Calls;
}

int CTestPlatform::CountOf(const std::string& strOperation)
{
    TLock lock(m_Lock);
    for (int i = 0; i < static_cast<int>(EOperation::Count); ++i)
        if (strOperation == Name(static_cast<EOperation>(i)))
            return m_Counts[i];
    return 0;
}

void CTestPlatform::ClearCalls()
{
    TLock lock(m_Lock);
    m_Calls.clear();
    std::fill(std::begin(m_Counts), std::end(m_Counts), 0);
    m_MessageBoxes.clear();
}

void CTestPlatform::QueueConfirmAnswer(bool bAnswer)
{
    TLock lock(m_Lock);
    m_ConfirmAnswers.push_back(bAnswer);
}

void CTestPlatform::Queue3StateAnswer(int nAnswer)
{
    TLock lock(m_Lock);
    m_3StateAnswers.push_back(nAnswer);
}

void CTestPlatform::QueueChooserAnswer(const std::string& strPath)
{
    TLock lock(m_Lock);
    m_ChooserAnswers.push_back(strPath);
}

std::vector<CTestPlatform::MessageBox> CTestPlatform::GetMessageBoxes()
{
    TLock lock(m_Lock);
    return m_MessageBoxes;
}

bool CTestPlatform::GetControl(DUI_PLATFORM_CONTROL hControl, Control& out)
{
    TLock lock(m_Lock);
    Record* pControl = Find(hControl);
    if (pControl == nullptr)
        return false;
    pControl->CopyTo(out);
    return true;
}

std::vector<DUI_PLATFORM_CONTROL> CTestPlatform::FindControls(const std::string& strType, DUI_PLATFORM_CONTROL hParent)
{
    TLock lock(m_Lock);
    std::vector<DUI_PLATFORM_CONTROL> handles;
    ForEachControl([&](DUI_PLATFORM_CONTROL h, const Record& control) {
        if (kControlTypeNames[control.nType] == strType && (hParent == 0 || control.hParent == hParent))
            handles.push_back(h);
    });
    return handles;
}

bool CTestPlatform::IsDialog(DUI_PLATFORM_CONTROL hDialog)
{
    TLock lock(m_Lock);
    return m_Dialogs.count(hDialog) != 0;
}

std::string CTestPlatform::GetDialogCaption(DUI_PLATFORM_CONTROL hDialog)
{
    TLock lock(m_Lock);
    auto it = m_Dialogs.find(hDialog);
    return it == m_Dialogs.end() ? std::string() : it->second.strCaption;
}

DUI_PLATFORM_CONTROL CTestPlatform::WaitForOpenDialog(int nTimeoutMs)
{
    std::unique_lock<CSpinLock> lock(m_Lock);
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
        TLock lock(m_Lock);
        Record* pControl = Find(hControl);
        if (pControl == nullptr || pControl->pEventIF == nullptr)
            return false;
        pEventIF = pControl->pEventIF;
    }
    return pEventIF->OnPlatformEvent(hControl, szEventName);
}

// ---- helpers ----

const char* CTestPlatform::Name(EOperation eOperation)
{
    static const char* const kNames[] = {
#define QD_TEST_PLATFORM_NAME(name) #name,
        QD_TEST_PLATFORM_OPERATIONS(QD_TEST_PLATFORM_NAME)
#undef QD_TEST_PLATFORM_NAME
    };
    return kNames[static_cast<int>(eOperation)];
}

CTestPlatform::Record* CTestPlatform::Find(DUI_PLATFORM_CONTROL hControl)
{
    Slot* pSlot = FindSlot(hControl);
    return pSlot == nullptr ? nullptr : &*pSlot->record;
}

void CTestPlatform::CText::Assign(const char* szText)
{
    const size_t nLength = szText == nullptr ? 0 : std::strlen(szText);
    Release();
    if (nLength <= INLINE_CAPACITY)
    {
        if (nLength != 0)
            std::memcpy(m_Bytes, szText, nLength);
        m_Bytes[nLength] = '\0';
        m_Bytes[TAG] = static_cast<char>(INLINE_CAPACITY - nLength);
        return;
    }
    char* pText = new char[nLength + 1];
    std::memcpy(pText, szText, nLength + 1);
    const uint32_t nStored = static_cast<uint32_t>(nLength);
    std::memcpy(m_Bytes, &pText, sizeof pText);
    std::memcpy(m_Bytes + sizeof pText, &nStored, sizeof nStored);
    m_Bytes[TAG] = static_cast<char>(HEAP_TAG);
}

CTestPlatform::Record::Record() = default;

void CTestPlatform::Record::CopyTo(Control& out) const
{
    out.strType = std::string(kControlTypeNames[nType]);
    out.hParent = hParent;
    out.eAlign = eAlign;
    out.nX = nX;
    out.nY = nY;
    out.nWidth = nWidth;
    out.nHeight = nHeight;
    out.pEventIF = pEventIF;
    out.strCaption = strCaption.Str();
    out.strShortcut = strShortcut.Str();
    out.strPrefix = strPrefix.Str();
    out.strSuffix = strSuffix.Str();
    out.strValue = strValue.Str();
    out.lValue = lValue;
    out.nState = nState;
    out.bEnabled = bEnabled;
    out.bVisible = bVisible;
    out.bFocus = bFocus;
    out.lMin = lMin;
    out.lMax = lMax;
    out.nDropDownHeight = nDropDownHeight;
    out.nSystemImage = nSystemImage;
    out.entries.clear();
    for (const CText& entry : entries)
        out.entries.push_back(entry.Str());
    out.selected.clear();
    if (nSelected >= 0)
        out.selected.push_back(nSelected);
    const Extra none;
    const Extra& extra = pExtra != nullptr ? *pExtra : none;
    out.strImage = extra.strImage;
    out.dateTime = extra.dateTime;
    out.bHasDateTime = extra.bHasDateTime;
    out.cells = extra.cells;
    out.columns = extra.columns;
}

CTestPlatform::Slot* CTestPlatform::FindSlot(DUI_PLATFORM_CONTROL hControl, Block** pBlock)
{
    // Handles below the first slot's belong to controls whose blocks are gone.
    if (hControl < m_hFirstSlot || (hControl - m_hFirstSlot) % HANDLE_STEP != 0)
        return nullptr;
    const size_t nIndex = (hControl - m_hFirstSlot) / HANDLE_STEP;
    if (nIndex >= GetSlotCount())
        return nullptr;
    Block& block = m_Blocks[nIndex / SLOTS_PER_BLOCK];
    if (block.pSlots == nullptr || !block.pSlots[nIndex % SLOTS_PER_BLOCK].record)
        return nullptr;
    if (pBlock != nullptr)
        *pBlock = &block;
    return &block.pSlots[nIndex % SLOTS_PER_BLOCK];
}

void CTestPlatform::Keep(EOperation eOperation, const std::string& strArguments)
{
    m_Calls.push_back(std::string(Name(eOperation)) + "(" + strArguments + ")");
}

DUI_PLATFORM_CONTROL CTestPlatform::BoxParent(DUI_PLATFORM_CONTROL hDialogParent) const
{
    return m_Dialogs.count(hDialogParent) != 0 ? hDialogParent : 0;
}

void CTestPlatform::DropFreeBlocks()
{
    while (m_nFreeBlocks < m_Blocks.size() && m_Blocks[m_nFreeBlocks].pSlots == nullptr)
        ++m_nFreeBlocks;
    if (m_nFreeBlocks == 0 || m_nFreeBlocks * 2 < m_Blocks.size())
        return;
    m_Blocks.erase(m_Blocks.begin(), m_Blocks.begin() + static_cast<std::ptrdiff_t>(m_nFreeBlocks));
    m_hFirstSlot += m_nFreeBlocks * SLOTS_PER_BLOCK * HANDLE_STEP;
    m_nFreeBlocks = 0;
}

void CTestPlatform::AddBlock()
{
    // The block before is full now: without live controls it goes.
    if (!m_Blocks.empty() && m_Blocks.back().nLive == 0)
        m_Blocks.back().pSlots.reset();
    // The slots start empty; nothing else of the block needs setting.
    m_Blocks.push_back(Block{std::unique_ptr<Slot[]>(new Slot[SLOTS_PER_BLOCK]), 0});
    DropFreeBlocks();
}

void CTestPlatform::ShowAlert(EOperation eKind, DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                              const char* szTitle)
{
    TLock lock(m_Lock);
    Note(eKind, QD_TEST_ARGS(hDialogParent, Text(szMessage), Text(szTitle)));
    m_MessageBoxes.push_back({Name(eKind), BoxParent(hDialogParent), Text(szMessage), Text(szTitle)});
}

bool CTestPlatform::ShowConfirm(EOperation eKind, DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                                const char* szTitle)
{
    TLock lock(m_Lock);
    Note(eKind, QD_TEST_ARGS(hDialogParent, Text(szMessage), Text(szTitle)));
    m_MessageBoxes.push_back({Name(eKind), BoxParent(hDialogParent), Text(szMessage), Text(szTitle)});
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
    TLock lock(m_Lock);
    Note(EOperation::CreatePlatformControl, QD_TEST_ARGS(Text(szControlType), hParent, eAlign, nX, nY, nWidth, nHeight));
    const int nType = kControlTypes.Find(szControlType != nullptr ? szControlType : "");
    if (nType < 0)
        return 0;
    DUI_PLATFORM_CONTROL h = NewHandle();
    const size_t nIndex = (h - m_hFirstSlot) / HANDLE_STEP;
    Block& block = m_Blocks[nIndex / SLOTS_PER_BLOCK];
    ++block.nLive;
    Record& control = block.pSlots[nIndex % SLOTS_PER_BLOCK].record.emplace();
    control.nType = static_cast<uint8_t>(nType);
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
    TLock lock(m_Lock);
    Note(EOperation::DestroyPlatformControl, QD_TEST_ARGS(Text(szControlType), hControl));
    Block* pBlock = nullptr;
    Slot* pSlot = FindSlot(hControl, &pBlock);
    if (pSlot == nullptr)
        return;
    pSlot->record.reset();
    // A full block without live controls goes.
    const bool bFull = pBlock != &m_Blocks.back() || GetSlotCount() % SLOTS_PER_BLOCK == 0;
    if (--pBlock->nLive == 0 && bFull)
    {
        pBlock->pSlots.reset();
        DropFreeBlocks();
    }
}

int CTestPlatform::ShowDialog(DUI_PLATFORM_CONTROL hDialogParent, IDUICtrlEventIF* pEventIF)
{
    DUI_PLATFORM_CONTROL hDialog = 0;
    {
        TLock lock(m_Lock);
        Note(EOperation::ShowDialog, QD_TEST_ARGS(hDialogParent));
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
    std::unique_lock<CSpinLock> lock(m_Lock);
    m_Dialogs[hDialog].bShown = true;
    m_DialogChanged.notify_all();
    m_DialogChanged.wait(lock, [&] { return m_Dialogs[hDialog].bEnded; });
    int nResult = m_Dialogs[hDialog].nResult;
    m_Dialogs.erase(hDialog);
    return nResult;
}

void CTestPlatform::SetDialogCaption(DUI_PLATFORM_CONTROL hDialog, const char* szCaption)
{
    TLock lock(m_Lock);
    Note(EOperation::SetDialogCaption, QD_TEST_ARGS(hDialog, Text(szCaption)));
    auto it = m_Dialogs.find(hDialog);
    if (it != m_Dialogs.end())
        it->second.strCaption = Text(szCaption);
}

void CTestPlatform::ResizeDialog(DUI_PLATFORM_CONTROL hDialog, int nCanvasWidth, int nCanvasHeight)
{
    TLock lock(m_Lock);
    Note(EOperation::ResizeDialog, QD_TEST_ARGS(hDialog, nCanvasWidth, nCanvasHeight));
    auto it = m_Dialogs.find(hDialog);
    if (it != m_Dialogs.end())
    {
        it->second.nWidth = nCanvasWidth;
        it->second.nHeight = nCanvasHeight;
    }
}

void CTestPlatform::EndDialog(DUI_PLATFORM_CONTROL hDialog, int nResult)
{
    TLock lock(m_Lock);
    Note(EOperation::EndDialog, QD_TEST_ARGS(hDialog, nResult));
    auto it = m_Dialogs.find(hDialog);
    if (it == m_Dialogs.end() || it->second.bEnded)
        return;
    it->second.bEnded = true;
    it->second.nResult = nResult;
    m_DialogChanged.notify_all();
}

void CTestPlatform::LockDialog(DUI_PLATFORM_CONTROL hDialog)
{
    TLock lock(m_Lock);
    Note(EOperation::LockDialog, QD_TEST_ARGS(hDialog));
    auto it = m_Dialogs.find(hDialog);
    if (it != m_Dialogs.end())
        it->second.bLocked = true;
}

void CTestPlatform::UnlockDialog(DUI_PLATFORM_CONTROL hDialog)
{
    TLock lock(m_Lock);
    Note(EOperation::UnlockDialog, QD_TEST_ARGS(hDialog));
    auto it = m_Dialogs.find(hDialog);
    if (it != m_Dialogs.end())
        it->second.bLocked = false;
}

void CTestPlatform::MoveControl(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nX, int nY, int nWidth,
                                int nHeight)
{
    Change(EOperation::MoveControl, QD_TEST_ARGS(Text(szControlType), hControl, nX, nY, nWidth, nHeight), hControl, [&](Record& c) {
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
    Change(EOperation::SetCaption, QD_TEST_ARGS(Text(szControlType), hControl, Text(szCaption), Text(szShortcut), nRow, nColumn),
           hControl, [&](Record& c) {
               c.strCaption.Assign(szCaption);
               c.strShortcut.Assign(szShortcut);
           });
}

void CTestPlatform::SetPrefix(const char* szControlType, DUI_PLATFORM_CONTROL hControl, const char* szPrefix, int nRow,
                              int nColumn)
{
    Change(EOperation::SetPrefix, QD_TEST_ARGS(Text(szControlType), hControl, Text(szPrefix), nRow, nColumn), hControl,
           [&](Record& c) { c.strPrefix.Assign(szPrefix); });
}

void CTestPlatform::SetSuffix(const char* szControlType, DUI_PLATFORM_CONTROL hControl, const char* szSuffix, int nRow,
                              int nColumn)
{
    Change(EOperation::SetSuffix, QD_TEST_ARGS(Text(szControlType), hControl, Text(szSuffix), nRow, nColumn), hControl,
           [&](Record& c) { c.strSuffix.Assign(szSuffix); });
}

void CTestPlatform::SetImage(const char* szControlType, DUI_PLATFORM_CONTROL hControl, IQDStream* pImageData, int nRow,
                             int nColumn)
{
    TLock lock(m_Lock);
    Note(EOperation::SetImage, QD_TEST_ARGS(Text(szControlType), hControl, nRow, nColumn));
    Record* pControl = Find(hControl);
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
            pControl->GetExtra().strImage = strBytes;
        }
    }
    catch (EQDException* pEx)
    {
        pEx->Delete();
    }
}

void CTestPlatform::SetSystemImage(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int eSystemImageType)
{
    Change(EOperation::SetSystemImage, QD_TEST_ARGS(Text(szControlType), hControl, eSystemImageType), hControl,
           [&](Record& c) { c.nSystemImage = eSystemImageType; });
}

void CTestPlatform::SetAnimation(const char* szControlType, DUI_PLATFORM_CONTROL hControl, IQDStream*, int nRow,
                                 int nColumn)
{
    TLock lock(m_Lock);
    Note(EOperation::SetAnimation, QD_TEST_ARGS(Text(szControlType), hControl, nRow, nColumn));
}

void CTestPlatform::SetValueString(const char* szControlType, DUI_PLATFORM_CONTROL hControl, const char* szValue,
                                   int nRow, int nColumn)
{
    TLock lock(m_Lock);
    Record* pControl = Find(hControl);
    Note(EOperation::SetValueString, QD_TEST_ARGS(Text(szControlType), hControl, Shown(pControl, szValue), nRow, nColumn));
    if (pControl == nullptr)
        return;
    pControl->strValue.Assign(szValue);
    // A value for a row of a list goes to that row's cell.
    if (nRow >= 0 && nRow < static_cast<int>(pControl->entries.size()))
    {
        if (nColumn <= 0)
            pControl->entries[nRow].Assign(szValue);
        else
            pControl->GetExtra().cells[{nRow, nColumn}] = Text(szValue);
    }
}

void CTestPlatform::GetValueString(const char* szControlType, DUI_PLATFORM_CONTROL hControl, CQDString* pValue,
                                   int nRow, int nColumn)
{
    TLock lock(m_Lock);
    Note(EOperation::GetValueString, QD_TEST_ARGS(Text(szControlType), hControl, nRow, nColumn));
    Record* pControl = Find(hControl);
    if (pControl == nullptr || pValue == nullptr)
        return;
    if (nRow >= 0 && nRow < static_cast<int>(pControl->entries.size()))
    {
        const char* szCell = "";
        if (nColumn > 0 && pControl->pExtra != nullptr)
        {
            auto cell = pControl->pExtra->cells.find({nRow, nColumn});
            if (cell != pControl->pExtra->cells.end())
                szCell = cell->second.c_str();
        }
        *pValue = nColumn <= 0 ? pControl->entries[nRow].CStr() : szCell;
        return;
    }
    *pValue = pControl->strValue.CStr();
}

void CTestPlatform::SetValueLong(const char* szControlType, DUI_PLATFORM_CONTROL hControl, long lValue, int nRow,
                                 int nColumn)
{
    Change(EOperation::SetValueLong, QD_TEST_ARGS(Text(szControlType), hControl, lValue, nRow, nColumn), hControl,
           [&](Record& c) { c.lValue = lValue; });
}

long CTestPlatform::GetValueLong(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nRow, int nColumn)
{
    return Query(EOperation::GetValueLong, QD_TEST_ARGS(Text(szControlType), hControl, nRow, nColumn), hControl, -1L,
                 [](Record& c) { return c.lValue; });
}

void CTestPlatform::SetDateTime(const char* szControlType, DUI_PLATFORM_CONTROL hControl, CQDDateTime* pValue, int nRow,
                                int nColumn)
{
    TLock lock(m_Lock);
    Note(EOperation::SetDateTime, QD_TEST_ARGS(Text(szControlType), hControl, nRow, nColumn));
    Record* pControl = Find(hControl);
    if (pControl == nullptr || pValue == nullptr)
        return;
    int y, mo, d, h, mi, s;
    pValue->Get(&y, &mo, &d, &h, &mi, &s);
    Record::Extra& extra = pControl->GetExtra();
    extra.dateTime.Clear();
    extra.dateTime.Set(y, mo, d, h, mi, s, 0);
    extra.bHasDateTime = true;
}

void CTestPlatform::GetDateTime(const char* szControlType, DUI_PLATFORM_CONTROL hControl, CQDDateTime* pValue, int nRow,
                                int nColumn)
{
    TLock lock(m_Lock);
    Note(EOperation::GetDateTime, QD_TEST_ARGS(Text(szControlType), hControl, nRow, nColumn));
    Record* pControl = Find(hControl);
    if (pControl != nullptr && pValue != nullptr && pControl->pExtra != nullptr && pControl->pExtra->bHasDateTime)
        *pValue = pControl->pExtra->dateTime;
}

void CTestPlatform::SetState(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nState, int nRow,
                             int nColumn)
{
    Change(EOperation::SetState, QD_TEST_ARGS(Text(szControlType), hControl, nState, nRow, nColumn), hControl, [&](Record& c) {
        c.nState = (nState == DUI_CHECK_OFF || nState == DUI_CHECK_ON) ? nState : DUI_CHECK_MIXED;
    });
}

int CTestPlatform::GetState(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nRow, int nColumn)
{
    return Query(EOperation::GetState, QD_TEST_ARGS(Text(szControlType), hControl, nRow, nColumn), hControl, -1,
                 [](Record& c) { return c.nState; });
}

// ---- enabled, visible, focus, entries and size ----

void CTestPlatform::SetEnabled(const char* szControlType, DUI_PLATFORM_CONTROL hControl, bool bValue, int nRow,
                               int nColumn)
{
    Change(EOperation::SetEnabled, QD_TEST_ARGS(Text(szControlType), hControl, bValue, nRow, nColumn), hControl,
           [&](Record& c) { c.bEnabled = bValue; });
}

bool CTestPlatform::IsEnabled(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nRow, int nColumn)
{
    return Query(EOperation::IsEnabled, QD_TEST_ARGS(Text(szControlType), hControl, nRow, nColumn), hControl, false,
                 [](Record& c) { return c.bEnabled; });
}

void CTestPlatform::SetVisible(const char* szControlType, DUI_PLATFORM_CONTROL hControl, bool bValue, int nRow,
                               int nColumn)
{
    Change(EOperation::SetVisible, QD_TEST_ARGS(Text(szControlType), hControl, bValue, nRow, nColumn), hControl,
           [&](Record& c) { c.bVisible = bValue; });
}

bool CTestPlatform::IsVisible(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nRow, int nColumn)
{
    return Query(EOperation::IsVisible, QD_TEST_ARGS(Text(szControlType), hControl, nRow, nColumn), hControl, false,
                 [](Record& c) { return c.bVisible; });
}

bool CTestPlatform::SetFocus(const char* szControlType, DUI_PLATFORM_CONTROL hControl)
{
    TLock lock(m_Lock);
    Note(EOperation::SetFocus, QD_TEST_ARGS(Text(szControlType), hControl));
    if (Find(hControl) == nullptr)
        return false;
    ForEachControl([&](DUI_PLATFORM_CONTROL h, Record& control) { control.bFocus = h == hControl; });
    return true;
}

bool CTestPlatform::IsFocus(const char* szControlType, DUI_PLATFORM_CONTROL hControl)
{
    return Query(EOperation::IsFocus, QD_TEST_ARGS(Text(szControlType), hControl), hControl, false, [](Record& c) { return c.bFocus; });
}

void CTestPlatform::ClearEnumList(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nRow, int nColumn)
{
    Change(EOperation::ClearEnumList, QD_TEST_ARGS(Text(szControlType), hControl, nRow, nColumn), hControl, [&](Record& c) {
        c.entries.clear();
        c.nSelected = -1;
    });
}

void CTestPlatform::SetRange(const char* szControlType, DUI_PLATFORM_CONTROL hControl, long lMin, long lMax, int nRow,
                             int nColumn)
{
    Change(EOperation::SetRange, QD_TEST_ARGS(Text(szControlType), hControl, lMin, lMax, nRow, nColumn), hControl, [&](Record& c) {
        c.lMin = lMin;
        c.lMax = lMax;
    });
}

void CTestPlatform::SetDropDownHeight(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nItemCount,
                                      int nRow, int nColumn)
{
    Change(EOperation::SetDropDownHeight, QD_TEST_ARGS(Text(szControlType), hControl, nItemCount, nRow, nColumn), hControl,
           [&](Record& c) { c.nDropDownHeight = nItemCount; });
}

void CTestPlatform::GetClientSize(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int* pnWidth, int* pnHeight,
                                  int nRow, int nColumn)
{
    TLock lock(m_Lock);
    Note(EOperation::GetClientSize, QD_TEST_ARGS(Text(szControlType), hControl, nRow, nColumn));
    if (pnWidth != nullptr)
        *pnWidth = 600;
    if (pnHeight != nullptr)
        *pnHeight = 600;
}

// ---- message boxes ----

void CTestPlatform::ShowErrorMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage, const char* szTitle,
                                        bool)
{
    ShowAlert(EOperation::ShowErrorMessageBox, hDialogParent, szMessage, szTitle);
}

bool CTestPlatform::ShowConfirmMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                                          const char* szTitle)
{
    return ShowConfirm(EOperation::ShowConfirmMessageBox, hDialogParent, szMessage, szTitle);
}

int CTestPlatform::Show3StateConfirmMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                                               const char* szTitle)
{
    TLock lock(m_Lock);
    Note(EOperation::Show3StateConfirmMessageBox, QD_TEST_ARGS(hDialogParent, Text(szMessage), Text(szTitle)));
    m_MessageBoxes.push_back({Name(EOperation::Show3StateConfirmMessageBox), BoxParent(hDialogParent), Text(szMessage), Text(szTitle)});
    if (m_3StateAnswers.empty())
        return -1;
    int nAnswer = m_3StateAnswers.front();
    m_3StateAnswers.pop_front();
    return nAnswer;
}

void CTestPlatform::ShowInformationMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                                              const char* szTitle)
{
    ShowAlert(EOperation::ShowInformationMessageBox, hDialogParent, szMessage, szTitle);
}

bool CTestPlatform::ShowInformationConfirmMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                                                     const char* szTitle)
{
    {
        TLock lock(m_Lock);
        if (m_Dialogs.count(hDialogParent) == 0)
        {
            // Only over a known dialog: nothing is shown and no answer is used.
            Note(EOperation::ShowInformationConfirmMessageBox, QD_TEST_ARGS(hDialogParent, Text(szMessage), Text(szTitle)));
            return false;
        }
    }
    return ShowConfirm(EOperation::ShowInformationConfirmMessageBox, hDialogParent, szMessage, szTitle);
}

bool CTestPlatform::ShowWarningConfirmMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                                                 const char* szTitle)
{
    return ShowConfirm(EOperation::ShowWarningConfirmMessageBox, hDialogParent, szMessage, szTitle);
}

bool CTestPlatform::ShowWarningYesNoMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                                               const char* szTitle)
{
    return ShowConfirm(EOperation::ShowWarningYesNoMessageBox, hDialogParent, szMessage, szTitle);
}

void CTestPlatform::ShowWarningMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                                          const char* szTitle, bool)
{
    ShowAlert(EOperation::ShowWarningMessageBox, hDialogParent, szMessage, szTitle);
}

// ---- files ----

int CTestPlatform::CompareFilePath(const char* szFilePath1, const char* szFilePath2)
{
    TLock lock(m_Lock);
    Note(EOperation::CompareFilePath, QD_TEST_ARGS(Text(szFilePath1), Text(szFilePath2)));
    return std::strcmp(szFilePath1 == nullptr ? "" : szFilePath1, szFilePath2 == nullptr ? "" : szFilePath2);
}

CQDString CTestPlatform::ShowOpenFolderDialog(DUI_PLATFORM_CONTROL hDialogParent, const char* szTitle,
                                              const char* szDefPath)
{
    TLock lock(m_Lock);
    Note(EOperation::ShowOpenFolderDialog, QD_TEST_ARGS(hDialogParent, Text(szTitle), Text(szDefPath)));
    if (m_ChooserAnswers.empty())
        return CQDString();
    std::string strPath = m_ChooserAnswers.front();
    m_ChooserAnswers.pop_front();
    return CQDString(strPath.c_str());
}

CQDString CTestPlatform::ShowSaveOpenFileDialog(DUI_PLATFORM_CONTROL hDialogParent, const char* szTitle,
                                                const char* szDefPath, const DUI_FILE_TYPE_LIST& types, bool bOpen)
{
    TLock lock(m_Lock);
    std::string strTypes;
    for (const DUI_FILE_TYPE& type : types)
        strTypes += std::string(strTypes.empty() ? "" : "|") + type.first.GetBuffer() + ":" + type.second.GetBuffer();
    Note(EOperation::ShowSaveOpenFileDialog, QD_TEST_ARGS(hDialogParent, Text(szTitle), Text(szDefPath), strTypes, bOpen));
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
    Change(EOperation::AddColumn, QD_TEST_ARGS(Text(szControlType), hControl, Text(szCaption), nWidth), hControl,
           [&](Record& c) { c.GetExtra().columns.emplace_back(Text(szCaption), nWidth); });
}

void CTestPlatform::Sort(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nColumn, int eOrder)
{
    TLock lock(m_Lock);
    Note(EOperation::Sort, QD_TEST_ARGS(Text(szControlType), hControl, nColumn, eOrder));
    Record* pControl = Find(hControl);
    if (pControl == nullptr || eOrder == 0)
        return;
    const bool bAscending = eOrder == 1;
    std::stable_sort(pControl->entries.begin(), pControl->entries.end(), [&](const CText& a, const CText& b) {
        return bAscending ? a.View() < b.View() : b.View() < a.View();
    });
}

void CTestPlatform::InsertString(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nIndex,
                                 const char* szValue)
{
    TLock lock(m_Lock);
    Note(EOperation::InsertString, QD_TEST_ARGS(Text(szControlType), hControl, nIndex, Text(szValue)));
    Record* pControl = Find(hControl);
    if (pControl == nullptr)
        return;
    const int nCount = static_cast<int>(pControl->entries.size());
    const int nAt = nIndex < 0 ? 0 : std::min(nIndex, nCount);
    pControl->entries.emplace(pControl->entries.begin() + nAt, szValue);
}

void CTestPlatform::RemoveAt(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nIndex)
{
    TLock lock(m_Lock);
    Note(EOperation::RemoveAt, QD_TEST_ARGS(Text(szControlType), hControl, nIndex));
    Record* pControl = Find(hControl);
    if (pControl == nullptr || nIndex < 0 || nIndex >= static_cast<int>(pControl->entries.size()))
        return;
    pControl->entries.erase(pControl->entries.begin() + nIndex);
    if (pControl->nSelected == nIndex)
        pControl->nSelected = -1;
    else if (pControl->nSelected > nIndex)
        --pControl->nSelected;
}

void CTestPlatform::AddItemString(const char* szControlType, DUI_PLATFORM_CONTROL hControl, const char* szValue)
{
    Change(EOperation::AddItemString, QD_TEST_ARGS(Text(szControlType), hControl, Text(szValue)), hControl,
           [&](Record& c) {
               // Room for a typical list at once, not grown one entry at a time.
               if (c.entries.capacity() == 0)
                   c.entries.reserve(ENTRY_ROOM);
               c.entries.emplace_back(szValue);
           });
}

void CTestPlatform::RemoveAll(const char* szControlType, DUI_PLATFORM_CONTROL hControl)
{
    Change(EOperation::RemoveAll, QD_TEST_ARGS(Text(szControlType), hControl), hControl, [&](Record& c) {
        c.entries.clear();
        if (c.pExtra != nullptr)
            c.pExtra->cells.clear();
        c.nSelected = -1;
    });
}

int CTestPlatform::GetCount(const char* szControlType, DUI_PLATFORM_CONTROL hControl)
{
    return Query(EOperation::GetCount, QD_TEST_ARGS(Text(szControlType), hControl), hControl, 0,
                 [](Record& c) { return static_cast<int>(c.entries.size()); });
}

void CTestPlatform::SelectItem(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nIndex)
{
    TLock lock(m_Lock);
    Note(EOperation::SelectItem, QD_TEST_ARGS(Text(szControlType), hControl, nIndex));
    Record* pControl = Find(hControl);
    if (pControl == nullptr)
        return;
    pControl->nSelected = nIndex >= 0 && nIndex < static_cast<int>(pControl->entries.size()) ? nIndex : -1;
}

void CTestPlatform::UpSelected(const char* szControlType, DUI_PLATFORM_CONTROL hControl)
{
    TLock lock(m_Lock);
    Note(EOperation::UpSelected, QD_TEST_ARGS(Text(szControlType), hControl));
    Record* pControl = Find(hControl);
    if (pControl == nullptr || pControl->nSelected <= 0)
        return;
    int& nAt = pControl->nSelected;
    std::swap(pControl->entries[nAt], pControl->entries[nAt - 1]);
    --nAt;
}

void CTestPlatform::DownSelected(const char* szControlType, DUI_PLATFORM_CONTROL hControl)
{
    TLock lock(m_Lock);
    Note(EOperation::DownSelected, QD_TEST_ARGS(Text(szControlType), hControl));
    Record* pControl = Find(hControl);
    if (pControl == nullptr || pControl->nSelected < 0 ||
        pControl->nSelected + 1 >= static_cast<int>(pControl->entries.size()))
        return;
    int& nAt = pControl->nSelected;
    std::swap(pControl->entries[nAt], pControl->entries[nAt + 1]);
    ++nAt;
}

void CTestPlatform::ClearSelected(const char* szControlType, DUI_PLATFORM_CONTROL hControl)
{
    Change(EOperation::ClearSelected, QD_TEST_ARGS(Text(szControlType), hControl), hControl, [&](Record& c) { c.nSelected = -1; });
}

int CTestPlatform::GetSelectedIndex(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nIndex)
{
    TLock lock(m_Lock);
    Note(EOperation::GetSelectedIndex, QD_TEST_ARGS(Text(szControlType), hControl, nIndex));
    Record* pControl = Find(hControl);
    // One entry at most is selected.
    if (pControl == nullptr || nIndex != 0)
        return -1;
    return pControl->nSelected;
}

int CTestPlatform::GetSelectedCount(const char* szControlType, DUI_PLATFORM_CONTROL hControl)
{
    return Query(EOperation::GetSelectedCount, QD_TEST_ARGS(Text(szControlType), hControl), hControl, -1,
                 [](Record& c) { return c.nSelected >= 0 ? 1 : 0; });
}

// ---- events ----

void CTestPlatform::PostControlEvent(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nEventId,
                                     void* pParam)
{
    IDUICtrlEventIF* pEventIF = nullptr;
    {
        TLock lock(m_Lock);
        Note(EOperation::PostControlEvent, QD_TEST_ARGS(Text(szControlType), hControl, nEventId));
        Record* pControl = Find(hControl);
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
    TLock lock(m_Lock);
    Note(EOperation::DUIEventCallback, QD_TEST_ARGS(hControl, Text(szEventName)));
}
