// dui tests - support
// TestPlatform: CTestPlatform, an IDUIPlatformIF without a window system.
//
// It keeps one table of controls and one of dialogs (both under one lock, so any thread may call
// it), records every call as a text line or only counts them, answers message boxes and choosers
// from scripted queues, blocks ShowDialog until some thread calls EndDialog, and answers 600 by
// 600 for every client size. Unknown handles get the platform's values for none. The value of a
// "Password" control never appears in the call record.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "DUIPlatformIF.h"
#include "QDDateTime.h"

// Every operation of the platform, in the order of the interface; each has one call counter.
#define QD_TEST_PLATFORM_OPERATIONS(X) \
    X(CreatePlatformControl) X(DestroyPlatformControl) X(ShowDialog) X(SetDialogCaption) X(ResizeDialog) \
    X(EndDialog) X(LockDialog) X(UnlockDialog) X(MoveControl) X(SetCaption) X(SetPrefix) X(SetSuffix) \
    X(SetImage) X(SetSystemImage) X(SetAnimation) X(SetValueString) X(GetValueString) X(SetValueLong) \
    X(GetValueLong) X(SetDateTime) X(GetDateTime) X(SetState) X(GetState) X(SetEnabled) X(IsEnabled) \
    X(SetVisible) X(IsVisible) X(SetFocus) X(IsFocus) X(ClearEnumList) X(SetRange) X(SetDropDownHeight) \
    X(GetClientSize) X(ShowErrorMessageBox) X(ShowConfirmMessageBox) X(Show3StateConfirmMessageBox) \
    X(ShowInformationMessageBox) X(ShowInformationConfirmMessageBox) X(ShowWarningConfirmMessageBox) \
    X(ShowWarningYesNoMessageBox) X(ShowWarningMessageBox) X(CompareFilePath) X(ShowOpenFolderDialog) \
    X(ShowSaveOpenFileDialog) X(AddColumn) X(Sort) X(InsertString) X(RemoveAt) X(AddItemString) X(RemoveAll) \
    X(GetCount) X(SelectItem) X(UpSelected) X(DownSelected) X(ClearSelected) X(GetSelectedIndex) \
    X(GetSelectedCount) X(PostControlEvent) X(DUIEventCallback)

class CTestPlatform : public IDUIPlatformIF
{
public:
    // All the platform knows of one control, as GetControl hands it out.
    struct Control
    {
        std::string strType;
        DUI_PLATFORM_CONTROL hParent = 0;
        int eAlign = 0;
        int nX = 0, nY = 0, nWidth = 0, nHeight = 0;
        IDUICtrlEventIF* pEventIF = nullptr;
        std::string strCaption, strShortcut, strPrefix, strSuffix, strValue;
        long lValue = 0;
        CQDDateTime dateTime;
        bool bHasDateTime = false;
        int nState = 0;
        bool bEnabled = true;
        bool bVisible = true;
        bool bFocus = false;
        long lMin = 0, lMax = 0;
        int nDropDownHeight = 0;
        int nSystemImage = -1;
        std::string strImage;
        std::vector<std::string> entries;
        // Texts of a list row's further columns by (row, column); column 0 is the entry itself.
        // They do not move with inserted, removed or swapped rows.
        std::map<std::pair<int, int>, std::string> cells;
        std::vector<int> selected;
        std::vector<std::pair<std::string, int>> columns;
    };
    // A message box that was shown (parent 0: over the main window).
    struct MessageBox
    {
        std::string strKind;
        DUI_PLATFORM_CONTROL hParent = 0;
        std::string strMessage, strTitle;
    };

    CTestPlatform() = default;

    // ---- test controls ----
    // true: every call is kept as a text line (GetCalls); false: calls are only counted.
    void SetRecordCalls(bool bRecord);
    std::vector<std::string> GetCalls();
    int CountOf(const std::string& strOperation);
    void ClearCalls();
    // Answers for the next confirm boxes (every bool-answering kind shares one queue; empty: false),
    // the three-state box (empty: -1) and the choosers (empty: the empty path).
    void QueueConfirmAnswer(bool bAnswer);
    void Queue3StateAnswer(int nAnswer);
    void QueueChooserAnswer(const std::string& strPath);
    std::vector<MessageBox> GetMessageBoxes();
    // A copy of the control's record; false for an unknown handle.
    bool GetControl(DUI_PLATFORM_CONTROL hControl, Control& out);
    // The handles of the controls of a type, in creation order (under the parent when it is not 0).
    std::vector<DUI_PLATFORM_CONTROL> FindControls(const std::string& strType, DUI_PLATFORM_CONTROL hParent = 0);
    bool IsDialog(DUI_PLATFORM_CONTROL hDialog);
    std::string GetDialogCaption(DUI_PLATFORM_CONTROL hDialog);
    // Waits until a dialog is open (its OnCreated and OnFirstActive have run, so a user could see
    // it) and not yet ended; the newest such dialog's handle, 0 after the time-out.
    DUI_PLATFORM_CONTROL WaitForOpenDialog(int nTimeoutMs);
    // A user action on the control: OnPlatformEvent of its event interface (false when unknown).
    bool RaiseUserEvent(DUI_PLATFORM_CONTROL hControl, const char* szEventName);

    // ---- IDUIPlatformIF ----
    DUI_PLATFORM_CONTROL CreatePlatformControl(const char* szControlType, DUI_PLATFORM_CONTROL hParent, int eAlign,
                                               int nX, int nY, int nWidth, int nHeight,
                                               IDUICtrlEventIF* pEventIF) override;
    void DestroyPlatformControl(const char* szControlType, DUI_PLATFORM_CONTROL hControl) override;
    int ShowDialog(DUI_PLATFORM_CONTROL hDialogParent, IDUICtrlEventIF* pEventIF) override;
    void SetDialogCaption(DUI_PLATFORM_CONTROL hDialog, const char* szCaption) override;
    void ResizeDialog(DUI_PLATFORM_CONTROL hDialog, int nCanvasWidth, int nCanvasHeight) override;
    void EndDialog(DUI_PLATFORM_CONTROL hDialog, int nResult) override;
    void LockDialog(DUI_PLATFORM_CONTROL hDialog) override;
    void UnlockDialog(DUI_PLATFORM_CONTROL hDialog) override;
    void MoveControl(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nX, int nY, int nWidth,
                     int nHeight) override;
    void SetCaption(const char* szControlType, DUI_PLATFORM_CONTROL hControl, const char* szCaption,
                    const char* szShortcut, int nRow, int nColumn) override;
    void SetPrefix(const char* szControlType, DUI_PLATFORM_CONTROL hControl, const char* szPrefix, int nRow,
                   int nColumn) override;
    void SetSuffix(const char* szControlType, DUI_PLATFORM_CONTROL hControl, const char* szSuffix, int nRow,
                   int nColumn) override;
    void SetImage(const char* szControlType, DUI_PLATFORM_CONTROL hControl, IQDStream* pImageData, int nRow,
                  int nColumn) override;
    void SetSystemImage(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int eSystemImageType) override;
    void SetAnimation(const char* szControlType, DUI_PLATFORM_CONTROL hControl, IQDStream* pImageData, int nRow,
                      int nColumn) override;
    void SetValueString(const char* szControlType, DUI_PLATFORM_CONTROL hControl, const char* szValue, int nRow,
                        int nColumn) override;
    void GetValueString(const char* szControlType, DUI_PLATFORM_CONTROL hControl, CQDString* pValue, int nRow,
                        int nColumn) override;
    void SetValueLong(const char* szControlType, DUI_PLATFORM_CONTROL hControl, long lValue, int nRow,
                      int nColumn) override;
    long GetValueLong(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nRow, int nColumn) override;
    void SetDateTime(const char* szControlType, DUI_PLATFORM_CONTROL hControl, CQDDateTime* pValue, int nRow,
                     int nColumn) override;
    void GetDateTime(const char* szControlType, DUI_PLATFORM_CONTROL hControl, CQDDateTime* pValue, int nRow,
                     int nColumn) override;
    void SetState(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nState, int nRow,
                  int nColumn) override;
    int GetState(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nRow, int nColumn) override;
    void SetEnabled(const char* szControlType, DUI_PLATFORM_CONTROL hControl, bool bValue, int nRow,
                    int nColumn) override;
    bool IsEnabled(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nRow, int nColumn) override;
    void SetVisible(const char* szControlType, DUI_PLATFORM_CONTROL hControl, bool bValue, int nRow,
                    int nColumn) override;
    bool IsVisible(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nRow, int nColumn) override;
    bool SetFocus(const char* szControlType, DUI_PLATFORM_CONTROL hControl) override;
    bool IsFocus(const char* szControlType, DUI_PLATFORM_CONTROL hControl) override;
    void ClearEnumList(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nRow, int nColumn) override;
    void SetRange(const char* szControlType, DUI_PLATFORM_CONTROL hControl, long lMin, long lMax, int nRow,
                  int nColumn) override;
    void SetDropDownHeight(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nItemCount, int nRow,
                           int nColumn) override;
    void GetClientSize(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int* pnWidth, int* pnHeight,
                       int nRow, int nColumn) override;
    void ShowErrorMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage, const char* szTitle,
                             bool bForce) override;
    bool ShowConfirmMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                               const char* szTitle) override;
    int Show3StateConfirmMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                                    const char* szTitle) override;
    void ShowInformationMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                                   const char* szTitle) override;
    bool ShowInformationConfirmMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                                          const char* szTitle) override;
    bool ShowWarningConfirmMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                                      const char* szTitle) override;
    bool ShowWarningYesNoMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                                    const char* szTitle) override;
    void ShowWarningMessageBox(DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage, const char* szTitle,
                               bool bForce) override;
    int CompareFilePath(const char* szFilePath1, const char* szFilePath2) override;
    CQDString ShowOpenFolderDialog(DUI_PLATFORM_CONTROL hDialogParent, const char* szTitle,
                                   const char* szDefPath) override;
    CQDString ShowSaveOpenFileDialog(DUI_PLATFORM_CONTROL hDialogParent, const char* szTitle, const char* szDefPath,
                                     const DUI_FILE_TYPE_LIST& types, bool bOpen) override;
    void AddColumn(const char* szControlType, DUI_PLATFORM_CONTROL hControl, const char* szCaption,
                   int nWidth) override;
    void Sort(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nColumn, int eOrder) override;
    void InsertString(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nIndex,
                      const char* szValue) override;
    void RemoveAt(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nIndex) override;
    void AddItemString(const char* szControlType, DUI_PLATFORM_CONTROL hControl, const char* szValue) override;
    void RemoveAll(const char* szControlType, DUI_PLATFORM_CONTROL hControl) override;
    int GetCount(const char* szControlType, DUI_PLATFORM_CONTROL hControl) override;
    void SelectItem(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nIndex) override;
    void UpSelected(const char* szControlType, DUI_PLATFORM_CONTROL hControl) override;
    void DownSelected(const char* szControlType, DUI_PLATFORM_CONTROL hControl) override;
    void ClearSelected(const char* szControlType, DUI_PLATFORM_CONTROL hControl) override;
    int GetSelectedIndex(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nIndex) override;
    int GetSelectedCount(const char* szControlType, DUI_PLATFORM_CONTROL hControl) override;
    void PostControlEvent(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nEventId,
                          void* pParam) override;
    void DUIEventCallback(DUI_PLATFORM_CONTROL hControl, const char* szEventName, void* pParam) override;

private:
    static constexpr DUI_PLATFORM_CONTROL FIRST_HANDLE = 0x1000;
    static constexpr DUI_PLATFORM_CONTROL HANDLE_STEP = 0x10;

    struct Dialog
    {
        DUI_PLATFORM_CONTROL hParent = 0;
        IDUICtrlEventIF* pEventIF = nullptr;
        std::string strCaption;
        int nWidth = 0, nHeight = 0;
        bool bLocked = false;
        bool bShown = false;
        bool bEnded = false;
        int nResult = 0;
    };

    enum class EOperation
    {
#define QD_TEST_PLATFORM_ENUM(name) name,
        QD_TEST_PLATFORM_OPERATIONS(QD_TEST_PLATFORM_ENUM)
#undef QD_TEST_PLATFORM_ENUM
        Count
    };
    static const char* Name(EOperation eOperation);

    // A lock for the short sections of every call: one atomic exchange when it is free; a thread
    // that finds it held gives way until it is free.
    class CSpinLock
    {
    public:
        void lock()
        {
            while (m_bHeld.exchange(true, std::memory_order_acquire))
                while (m_bHeld.load(std::memory_order_relaxed))
                    std::this_thread::yield();
        }
        bool try_lock() { return !m_bHeld.exchange(true, std::memory_order_acquire); }
        void unlock() { m_bHeld.store(false, std::memory_order_release); }

    private:
        std::atomic<bool> m_bHeld{false};
    };
    using TLock = std::lock_guard<CSpinLock>;

    // A text of a control in 16 bytes: up to 15 bytes in place (the last byte holds 15 minus the
    // length, so a 15-byte text ends on it as on its terminator), a longer one in a heap block.
    class CText
    {
    public:
        CText() { MakeEmpty(); }
        explicit CText(const char* szText) : CText() { Assign(szText); }
        CText(CText&& other) noexcept { Take(other); }
        CText& operator=(CText&& other) noexcept
        {
            if (this != &other)
            {
                Release();
                Take(other);
            }
            return *this;
        }
        CText(const CText&) = delete;
        CText& operator=(const CText&) = delete;
        ~CText() { Release(); }

        // A null text is the empty text.
        void Assign(const char* szText);
        void Clear()
        {
            Release();
            MakeEmpty();
        }
        const char* CStr() const { return IsHeap() ? HeapText() : m_Bytes; }
        std::string_view View() const
        {
            if (IsHeap())
            {
                uint32_t nLength;
                std::memcpy(&nLength, m_Bytes + sizeof(char*), sizeof nLength);
                return std::string_view(HeapText(), nLength);
            }
            return std::string_view(m_Bytes, INLINE_CAPACITY - static_cast<unsigned char>(m_Bytes[TAG]));
        }
        std::string Str() const { return std::string(View()); }

    private:
        static constexpr size_t INLINE_CAPACITY = 15;
        static constexpr size_t TAG = 15;
        static constexpr unsigned char HEAP_TAG = 0x80;

        bool IsHeap() const { return static_cast<unsigned char>(m_Bytes[TAG]) == HEAP_TAG; }
        char* HeapText() const
        {
            char* pText;
            std::memcpy(&pText, m_Bytes, sizeof pText);
            return pText;
        }
        void MakeEmpty()
        {
            m_Bytes[0] = '\0';
            m_Bytes[TAG] = static_cast<char>(INLINE_CAPACITY);
        }
        void Release()
        {
            if (IsHeap())
                delete[] HeapText();
        }
        void Take(CText& other)
        {
            std::memcpy(m_Bytes, other.m_Bytes, sizeof m_Bytes);
            other.MakeEmpty();
        }

        alignas(char*) char m_Bytes[16];
    };

    // What the platform keeps of a control (GetControl hands out the whole Control): what most
    // controls have or the dialogs set on every control in place, the rest made on first use.
    struct Record
    {
        // A control's values that only some controls ever get.
        struct Extra
        {
            std::string strImage;
            CQDDateTime dateTime;
            bool bHasDateTime = false;
            std::map<std::pair<int, int>, std::string> cells;
            std::vector<std::pair<std::string, int>> columns;
        };

        DUI_PLATFORM_CONTROL hParent = 0;
        IDUICtrlEventIF* pEventIF = nullptr;
        long lValue = 0;
        long lMin = 0, lMax = 0;
        int eAlign = 0;
        int nX = 0, nY = 0, nWidth = 0, nHeight = 0;
        int nState = 0;
        int nDropDownHeight = 0;
        int nSystemImage = -1;
        // The selected entry (a list selects one at most); -1: none.
        int nSelected = -1;
        // The type's place in the platform's table of control type names.
        uint8_t nType = 0;
        bool bEnabled = true;
        bool bVisible = true;
        bool bFocus = false;
        CText strCaption, strShortcut, strPrefix, strSuffix, strValue;
        std::vector<CText> entries;
        std::unique_ptr<Extra> pExtra;

        Record();
        Extra& GetExtra()
        {
            if (pExtra == nullptr)
                pExtra = std::make_unique<Extra>();
            return *pExtra;
        }
        // The whole record as a test reads it.
        void CopyTo(Control& out) const;
    };
    // The control of one handle, from its creation to its destruction.
    struct Slot
    {
        std::optional<Record> record;
    };
    // The slots of SLOTS_PER_BLOCK handles in a row; freed (null) once every handle of it is given
    // out and none of them is a live control.
    struct Block
    {
        std::unique_ptr<Slot[]> pSlots;
        size_t nLive = 0;
    };
    static constexpr size_t SLOTS_PER_BLOCK = 64;
    // The room a list's entries get at once.
    static constexpr size_t ENTRY_ROOM = 8;

    // Counts the call and, when recording, keeps "Operation(arguments)" with the arguments that
    // fnArgs formats (nothing is formatted while calls are only counted). Called with the lock held.
    template <class TArgs>
    void Note(EOperation eOperation, const TArgs& fnArgs)
    {
        ++m_Counts[static_cast<int>(eOperation)];
        if (m_bRecord)
            Keep(eOperation, fnArgs());
    }
    void Keep(EOperation eOperation, const std::string& strArguments);
    // The control of a handle, or null. Called with the lock held.
    Record* Find(DUI_PLATFORM_CONTROL hControl);
    // The number of slots of the handles given out.
    size_t GetSlotCount() const { return (m_hNext - m_hFirstSlot) / HANDLE_STEP; }
    // The slot of a live control's handle, or null; with its block when pBlock is given.
    Slot* FindSlot(DUI_PLATFORM_CONTROL hControl, Block** pBlock = nullptr);
    // fn(handle, control) for every live control, in the order they were made.
    template <class TFn>
    void ForEachControl(TFn fn)
    {
        const size_t nSlots = GetSlotCount();
        for (size_t i = 0; i < nSlots; ++i)
        {
            const Block& block = m_Blocks[i / SLOTS_PER_BLOCK];
            if (block.pSlots == nullptr)
            {
                i += SLOTS_PER_BLOCK - 1;
                continue;
            }
            Slot& slot = block.pSlots[i % SLOTS_PER_BLOCK];
            if (slot.record)
                fn(m_hFirstSlot + i * HANDLE_STEP, *slot.record);
        }
    }
    // A known dialog stays the parent, anything else becomes 0 (the main window).
    DUI_PLATFORM_CONTROL BoxParent(DUI_PLATFORM_CONTROL hDialogParent) const;
    bool ShowConfirm(EOperation eKind, DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                     const char* szTitle);
    void ShowAlert(EOperation eKind, DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                   const char* szTitle);
    DUI_PLATFORM_CONTROL NewHandle()
    {
        // Every handle has its slot, also a dialog's.
        if (GetSlotCount() / SLOTS_PER_BLOCK >= m_Blocks.size())
            AddBlock();
        const DUI_PLATFORM_CONTROL h = m_hNext;
        m_hNext += HANDLE_STEP;
        return h;
    }
    // Adds the block of the next handles.
    void AddBlock();
    // Forgets the freed blocks at the front once they are at least half of all.
    void DropFreeBlocks();
    // Notes the call and, for a known handle, changes its control.
    template <class TArgs, class TFn>
    void Change(EOperation eOperation, const TArgs& fnArgs, DUI_PLATFORM_CONTROL hControl, TFn fn)
    {
        TLock lock(m_Lock);
        Note(eOperation, fnArgs);
        if (Record* pControl = Find(hControl))
            fn(*pControl);
    }
    // Notes the call and answers from the control of a known handle, else none.
    template <class T, class TArgs, class TFn>
    T Query(EOperation eOperation, const TArgs& fnArgs, DUI_PLATFORM_CONTROL hControl, T none, TFn fn)
    {
        TLock lock(m_Lock);
        Note(eOperation, fnArgs);
        Record* pControl = Find(hControl);
        return pControl == nullptr ? none : fn(*pControl);
    }

    CSpinLock m_Lock;
    std::condition_variable_any m_DialogChanged;
    // Block i holds the controls of the handles from m_hFirstSlot + i * SLOTS_PER_BLOCK *
    // HANDLE_STEP on, for every handle given out since then (a dialog's is never live). The slots
    // never move; the first m_nFreeBlocks blocks are freed ones, dropped once they are half of all.
    std::vector<Block> m_Blocks;
    size_t m_nFreeBlocks = 0;
    DUI_PLATFORM_CONTROL m_hFirstSlot = FIRST_HANDLE;
    std::map<DUI_PLATFORM_CONTROL, Dialog> m_Dialogs;
    DUI_PLATFORM_CONTROL m_hNext = FIRST_HANDLE;
    bool m_bRecord = true;
    std::vector<std::string> m_Calls;
    int m_Counts[static_cast<int>(EOperation::Count)] = {};
    std::deque<bool> m_ConfirmAnswers;
    std::deque<int> m_3StateAnswers;
    std::deque<std::string> m_ChooserAnswers;
    std::vector<MessageBox> m_MessageBoxes;
};
