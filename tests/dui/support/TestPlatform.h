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
#include <new>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "DUIPlatformIF.h"
#include "QDCompiler.h"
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

// What a call does only now and then (recording it, waiting for the lock) is called aside and
// keeps the caller's registers, so a call that is only counted saves and restores none of them.
#define QD_TEST_PLATFORM_ASIDE QD_NOINLINE QD_COLD QD_PRESERVE_MOST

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
    // that finds it held spins a short while, then gives way until it is free.
    class CSpinLock
    {
    public:
        void lock()
        {
            if (m_bHeld.exchange(true, std::memory_order_acquire))
                Wait();
        }
        bool try_lock() { return !m_bHeld.exchange(true, std::memory_order_acquire); }
        void unlock() { m_bHeld.store(false, std::memory_order_release); }
        // One more look at a section held by another thread: a pause, or after many looks, the
        // core given way to the scheduler.
        static void Backoff(int nLooks)
        {
            if (nLooks < SPIN_LOOKS)
                Pause();
            else
                std::this_thread::yield();
        }

    private:
        // Waits until the lock is free and takes it.
        QD_TEST_PLATFORM_ASIDE void Wait();
        // The looks with a pause before a waiter gives way: some microseconds.
        static constexpr int SPIN_LOOKS = 64;
        static void Pause()
        {
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#elif defined(__aarch64__)
            asm volatile("yield");
#endif
        }

        std::atomic<bool> m_bHeld{false};
    };
    // The lock of every call, biased to the thread that made the platform, which makes nearly
    // all calls of a test: that thread takes and gives it with a plain store and load, no atomic
    // exchange (which waits for every store before it). Any other thread takes the spin lock,
    // says it is in, and has every running thread of the process pass a memory barrier
    // (membarrier), which orders the maker's store before its load as a fence of its own would;
    // it then waits until the maker is out. Where the kernel has no such barrier, or under
    // ThreadSanitizer (which does not see it), every thread takes the spin lock.
    class CCallLock
    {
    public:
        CCallLock();
        void lock()
        {
            if (m_pMaker == ThreadMark())
            {
                m_bMakerIn.store(true, std::memory_order_relaxed);
                // The others' barrier stands for a fence here; the compiler must keep the order.
                std::atomic_signal_fence(std::memory_order_seq_cst);
                if (!m_bOthersIn.load(std::memory_order_acquire))
                    return;
                m_bMakerIn.store(false, std::memory_order_release);
            }
            LockAside();
        }
        void unlock()
        {
            if (m_bAside)
                UnlockAside();
            else
                m_bMakerIn.store(false, std::memory_order_release);
        }

    private:
        QD_TEST_PLATFORM_ASIDE void LockAside();
        QD_TEST_PLATFORM_ASIDE void UnlockAside();
        // An address of the calling thread's own, told apart from every other running thread's.
        static const void* ThreadMark()
        {
            static thread_local char t_cMark;
            return &t_cMark;
        }

        // The maker's mark, or none where the lock is not biased.
        const void* m_pMaker;
        std::atomic<bool> m_bMakerIn{false};
        // Away from m_bMakerIn: with both in one word, the maker's look right after its store
        // waited for the store, and the call took longer than with the exchange.
        alignas(64) std::atomic<bool> m_bOthersIn{false};
        // Whether the holder took the spin lock; read and written by the holder only.
        bool m_bAside = false;
        CSpinLock m_Spin;
    };
    using TLock = std::lock_guard<CCallLock>;

    // A text of a control in 16 bytes: up to 15 bytes in place (the last byte holds 15 minus the
    // length, so a 15-byte text ends on it as on its terminator), a longer one in a heap block.
    class CText
    {
    public:
        CText() { MakeEmpty(); }
        QD_ALWAYS_INLINE explicit CText(const char* szText) : CText() { Assign(szText); }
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
        // Whether the text is in a heap block.
        bool IsApart() const { return IsHeap(); }

    private:
        // Assign for a text kept apart, before or after.
        QD_TEST_PLATFORM_ASIDE void AssignApart(const char* szText, size_t nLength);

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
                FreeApart();
        }
        QD_TEST_PLATFORM_ASIDE void FreeApart();
        void Take(CText& other)
        {
            std::memcpy(m_Bytes, other.m_Bytes, sizeof m_Bytes);
            other.MakeEmpty();
        }

        alignas(char*) char m_Bytes[16];
    };

    // The entries of a list in one block: their count and room, then the texts. Blocks with room
    // for ENTRY_ROOM entries come from and go back to a CEntryPool, larger ones from the heap.
    struct alignas(CText) SEntryBlock
    {
        uint32_t nCount;
        uint32_t nRoom;
        // Whether an entry may have its text in a heap block (set when one gets there, cleared when
        // the list is emptied); without one the entries end without being read.
        bool bApart;
        CText* Texts() { return std::launder(reinterpret_cast<CText*>(this + 1)); }
    };
    // The room a list's entries get at once.
    static constexpr uint32_t ENTRY_ROOM = 8;
    // The free entry blocks of the usual room, so filling and dropping lists takes no heap block.
    class CEntryPool
    {
    public:
        CEntryPool() = default;
        CEntryPool(const CEntryPool&) = delete;
        CEntryPool& operator=(const CEntryPool&) = delete;
        ~CEntryPool();
        // An empty block with room for nRoom entries.
        SEntryBlock* Take(uint32_t nRoom);
        // Returns an empty block.
        void Give(SEntryBlock* pBlock);

    private:
        std::vector<SEntryBlock*> m_Free;
    };
    static_assert(sizeof(SEntryBlock) % alignof(CText) == 0, "the texts follow the block's head");
    // A list's entries, as a vector of CText would hold them, in a block from the pool.
    class CEntryList
    {
    public:
        CEntryList() = default;
        CEntryList(const CEntryList&) = delete;
        CEntryList& operator=(const CEntryList&) = delete;
        // Only a list the platform has not released gives its block to the heap.
        ~CEntryList() { Release(nullptr); }

        size_t size() const { return m_pBlock == nullptr ? 0 : m_pBlock->nCount; }
        CText* begin() { return m_pBlock == nullptr ? nullptr : m_pBlock->Texts(); }
        CText* end() { return begin() + size(); }
        const CText* begin() const { return const_cast<CEntryList*>(this)->begin(); }
        const CText* end() const { return begin() + size(); }
        CText& operator[](size_t i) { return begin()[i]; }
        // A new last entry.
        QD_ALWAYS_INLINE void PushBack(CEntryPool& pool, const char* szText)
        {
            if (m_pBlock == nullptr || m_pBlock->nCount == m_pBlock->nRoom)
                Grow(pool);
            const CText* pText = new (m_pBlock->Texts() + m_pBlock->nCount) CText(szText);
            m_pBlock->bApart |= pText->IsApart();
            ++m_pBlock->nCount;
        }
        // Sets the text of entry i.
        void AssignAt(size_t i, const char* szText)
        {
            CText& text = begin()[i];
            text.Assign(szText);
            m_pBlock->bApart |= text.IsApart();
        }
        // A new entry at nAt (at most size()).
        void Insert(CEntryPool& pool, size_t nAt, const char* szText);
        void Erase(size_t nAt);
        // No entries; the room stays.
        void Clear()
        {
            if (size() != 0)
                DropTexts();
        }
        // No entries and no block (a pooled block goes back to pPool when it is given).
        void Release(CEntryPool* pPool)
        {
            if (m_pBlock != nullptr)
                ReleaseBlock(pPool);
        }

    private:
        // Moves the entries to a block with more room.
        QD_TEST_PLATFORM_ASIDE void Grow(CEntryPool& pool);
        void DropTexts();
        void ReleaseBlock(CEntryPool* pPool);

        SEntryBlock* m_pBlock = nullptr;
    };

    // What the platform keeps of a control (GetControl hands out the whole Control), in one cache
    // line: what every control has or the dialogs set on nearly every one. The values of fields and
    // lists come apart on first use (SMore), and with them those only some controls ever get (Extra).
    struct alignas(64) Record
    {
        // A control's values that only some controls ever get.
        struct Extra
        {
            std::string strShortcut, strPrefix;
            long lMin = 0, lMax = 0;
            int nSystemImage = -1;
            std::string strImage;
            CQDDateTime dateTime;
            bool bHasDateTime = false;
            std::map<std::pair<int, int>, std::string> cells;
            std::vector<std::pair<std::string, int>> columns;

            ~Extra();
        };
        // The values of a field or a list, in one cache line of their own.
        struct alignas(64) SMore
        {
            long lValue = 0;
            // The selected entry (a list selects one at most); -1: none.
            int nSelected = -1;
            int nDropDownHeight = 0;
            CText strSuffix, strValue;
            CEntryList entries;
            std::unique_ptr<Extra> pExtra;

            Extra& GetExtra()
            {
                if (pExtra == nullptr)
                    pExtra = std::make_unique<Extra>();
                return *pExtra;
            }
        };

        // The type's place in the platform's table of control type names.
        uint8_t nType = 0;
        bool bEnabled : 1;
        bool bVisible : 1;
        bool bFocus : 1;
        // The rest of the flags' byte, set with them, so a record is made without reading the room
        // it is made in.
        uint8_t nSpareBits : 5;
        // DUI_CHECK_OFF, DUI_CHECK_ON or DUI_CHECK_MIXED.
        uint8_t nState = 0;
        int eAlign = 0;
        DUI_PLATFORM_CONTROL hParent = 0;
        IDUICtrlEventIF* pEventIF = nullptr;
        int nX = 0, nY = 0, nWidth = 0, nHeight = 0;
        CText strCaption;
        // Null until the control gets a value, a suffix or entries.
        SMore* pMore = nullptr;

        Record(uint8_t nTypeOf, DUI_PLATFORM_CONTROL hParentOf, int eAlignOf, int nXOf, int nYOf, int nWidthOf,
               int nHeightOf, IDUICtrlEventIF* pEventIFOf);
        // Where the platform ends with live controls, their SMore objects end here and the pool frees
        // their room. A destroyed control's record ends in EndApart, and only where it holds more
        // than itself: one without an SMore and with its caption in place has nothing to free, and
        // its room is simply taken again.
        QD_ALWAYS_INLINE ~Record()
        {
            if (pMore != nullptr)
                pMore->~SMore();
        }
        // The whole record as a test reads it.
        void CopyTo(Control& out) const;
    };
    static_assert(sizeof(Record) == 64 && sizeof(Record::SMore) == 64, "a control keeps to its cache lines");
    // The room of the SMore parts: taken and given back in the order of a stack, so the next control
    // gets the part the last one left, and freed with the platform.
    class CMorePool
    {
    public:
        CMorePool() = default;
        CMorePool(const CMorePool&) = delete;
        CMorePool& operator=(const CMorePool&) = delete;
        ~CMorePool();
        Record::SMore* Take()
        {
            if (m_pFree == nullptr)
                AddRoom();
            SFree* pFree = m_pFree;
            m_pFree = pFree->pNext;
            pFree->~SFree();
            return new (static_cast<void*>(pFree)) Record::SMore();
        }
        // Ends the part (its entries' block must have gone back to its pool) and keeps its room.
        void Give(Record::SMore* pMore)
        {
            pMore->~SMore();
            m_pFree = new (static_cast<void*>(pMore)) SFree{m_pFree};
        }

    private:
        struct SFree
        {
            SFree* pNext;
        };
        struct alignas(Record::SMore) SRoom
        {
            unsigned char bytes[sizeof(Record::SMore)];
        };
        static constexpr size_t ROOM_PER_BLOCK = 64;
        QD_TEST_PLATFORM_ASIDE void AddRoom();

        SFree* m_pFree = nullptr;
        std::vector<std::unique_ptr<SRoom[]>> m_Blocks;
    };
    // The room of one record that a control's creation fills and its destruction empties.
    struct alignas(Record) SSlot
    {
        unsigned char bytes[sizeof(Record)];
    };
    static constexpr size_t SLOTS_PER_BLOCK = 64;
    // The slots of SLOTS_PER_BLOCK handles in a row and which of them hold a live control (bit i:
    // slot i); its room goes back to the spare ones once every handle of it is given out and none
    // of them is a live control.
    struct Block
    {
        std::unique_ptr<SSlot[]> pSlots;
        uint64_t nLive = 0;

        Block() = default;
        explicit Block(std::unique_ptr<SSlot[]> pRoom) : pSlots(std::move(pRoom)) {}
        Block(Block&& other) noexcept : pSlots(std::move(other.pSlots)), nLive(std::exchange(other.nLive, 0)) {}
        Block& operator=(Block&& other) noexcept;
        ~Block();
        Record& At(size_t nSlot) { return *std::launder(reinterpret_cast<Record*>(pSlots[nSlot].bytes)); }
        bool IsLive(size_t nSlot) const { return (nLive >> nSlot & 1) != 0; }
        // Destroys the live controls' records.
        void Empty();
    };
    static_assert(SLOTS_PER_BLOCK <= 64, "a block's live controls fit in one mask");

    // Counts the call and, when recording, keeps "Operation(arguments)" (nothing is formatted while
    // calls are only counted). Called with the lock held.
    template <class... TArgs>
    void Note(EOperation eOperation, const TArgs&... args)
    {
        ++m_Counts[static_cast<int>(eOperation)];
        if (m_bRecord)
            Keep(eOperation, std::make_tuple(args...));
    }
    // Note with the arguments in a tuple.
    template <class TArgs>
    void NoteArgs(EOperation eOperation, const TArgs& args)
    {
        std::apply([&](const auto&... arg) { Note(eOperation, arg...); }, args);
    }
    // Keeps the call with its arguments in their stream form (a null text as the empty one). They
    // come in one tuple, made only where the call is kept.
    template <class TArgs> QD_TEST_PLATFORM_ASIDE void Keep(EOperation eOperation, const TArgs& args);
    void KeepCall(EOperation eOperation, const std::string& strArguments);
    // The control of a handle, or null. Called with the lock held.
    Record* Find(DUI_PLATFORM_CONTROL hControl)
    {
        // Below the first slot's handle the offset wraps round to beyond every slot.
        const DUI_PLATFORM_CONTROL nOffset = hControl - m_hFirstSlot;
        if (nOffset % HANDLE_STEP != 0 || nOffset >= m_hNext - m_hFirstSlot)
            return nullptr;
        const size_t nIndex = nOffset / HANDLE_STEP;
        Block& block = m_Blocks[nIndex / SLOTS_PER_BLOCK];
        return block.IsLive(nIndex % SLOTS_PER_BLOCK) ? &block.At(nIndex % SLOTS_PER_BLOCK) : nullptr;
    }
    // The number of slots of the handles given out.
    size_t GetSlotCount() const { return (m_hNext - m_hFirstSlot) / HANDLE_STEP; }
    // fn(handle, control) for every live control, in the order they were made.
    template <class TFn>
    void ForEachControl(TFn fn)
    {
        for (size_t b = 0; b < m_Blocks.size(); ++b)
            for (uint64_t nLive = m_Blocks[b].nLive; nLive != 0; nLive &= nLive - 1)
            {
                const size_t nSlot = static_cast<size_t>(__builtin_ctzll(nLive));
                fn(m_hFirstSlot + (b * SLOTS_PER_BLOCK + nSlot) * HANDLE_STEP, m_Blocks[b].At(nSlot));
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
    QD_TEST_PLATFORM_ASIDE void AddBlock();
    // Keeps the room of a block without live controls for a later one.
    void FreeBlock(Block& block);
    // Forgets the freed blocks at the front once they are at least half of all.
    void DropFreeBlocks();
    // The control's SMore, made on first use.
    Record::SMore& MoreOf(Record& control)
    {
        if (control.pMore == nullptr)
            MakeMore(control);
        return *control.pMore;
    }
    QD_TEST_PLATFORM_ASIDE void MakeMore(Record& control);
    // Sets a text of the control's SMore; an empty one makes no SMore.
    void SetMoreText(Record& control, CText Record::SMore::*pText, const char* szText)
    {
        if (control.pMore != nullptr || (szText != nullptr && *szText != '\0'))
            (MoreOf(control).*pText).Assign(szText);
    }
    // Sets a text kept apart; an empty one is made only where one was set before.
    void SetRareText(Record& control, std::string Record::Extra::*pText, const char* szText)
    {
        if (control.pMore != nullptr || (szText != nullptr && *szText != '\0'))
            SetRareTextApart(control, pText, szText);
    }
    QD_TEST_PLATFORM_ASIDE void SetRareTextApart(Record& control, std::string Record::Extra::*pText,
                                                 const char* szText);
    // Ends a control that holds more than its record: its SMore (and its entries' block) go back
    // to their pools, a caption in a heap block is freed.
    QD_TEST_PLATFORM_ASIDE void EndApart(Record& control);
    // Frees a block whose last live control went and drops the freed blocks at the front.
    QD_TEST_PLATFORM_ASIDE void FreeEmptyBlock(Block& block);
    // Notes the call and, for a known handle, changes its control.
    template <class TArgs, class TFn>
    void Change(EOperation eOperation, const TArgs& args, DUI_PLATFORM_CONTROL hControl, TFn fn)
    {
        TLock lock(m_Lock);
        NoteArgs(eOperation, args);
        if (Record* pControl = Find(hControl))
            fn(*pControl);
    }
    // Notes the call and answers from the control of a known handle, else none.
    template <class T, class TArgs, class TFn>
    T Query(EOperation eOperation, const TArgs& args, DUI_PLATFORM_CONTROL hControl, T none, TFn fn)
    {
        TLock lock(m_Lock);
        NoteArgs(eOperation, args);
        Record* pControl = Find(hControl);
        return pControl == nullptr ? none : fn(*pControl);
    }

    CCallLock m_Lock;
    std::condition_variable_any m_DialogChanged;
    CEntryPool m_EntryPool;
    // Before the blocks: it outlives the records whose parts it holds.
    CMorePool m_MorePool;
    // Block i holds the controls of the handles from m_hFirstSlot + i * SLOTS_PER_BLOCK *
    // HANDLE_STEP on, for every handle given out since then (a dialog's is never live). The slots
    // never move; the first m_nFreeBlocks blocks are freed ones, dropped once they are half of all.
    std::vector<Block> m_Blocks;
    // The room of freed blocks, for the next ones.
    std::vector<std::unique_ptr<SSlot[]>> m_SpareSlots;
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
