// dui tests - support
// TestPlatform: the window-less platform of the dialog framework tests.
#include "TestPlatform.h"

#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>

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
// Whether the n bytes at a and b are the same, for short texts: words that may overlap instead of
// a call.
bool SameBytes(const char* a, const char* b, size_t n)
{
    // The words are read through memcpy because a and b may lie at any address and a cast pointer
    // would break the alignment and aliasing rules. With a fixed size a compiler makes one plain
    // load of it.
    const auto word = [](const char* p) {
        uint64_t w;
        std::memcpy(&w, p, sizeof w);
        return w;
    };
    const auto half = [](const char* p) {
        uint32_t w;
        std::memcpy(&w, p, sizeof w);
        return w;
    };
    if (n >= 8)
    {
        // The loop stops before the last word, which the return compares counted back from the
        // end. For n = 13 the loop compares bytes 0 to 7 and the return bytes 5 to 12, so bytes 5
        // to 7 are compared twice and nothing past the text is read. For n = 8 the loop does not
        // run at all.
        for (size_t i = 0; i + 8 < n; i += 8)
            if (word(a + i) != word(b + i))
                return false;
        return word(a + n - 8) == word(b + n - 8);
    }
    // Two half words cover 4 to 7 bytes: for n = 6 they are bytes 0 to 3 and 2 to 5.
    if (n >= 4)
        return half(a) == half(b) && half(a + n - 4) == half(b + n - 4);
    // Three single looks cover 1 to 3 bytes. For n = 3 the places are 0, 1 and 2, for n = 2 they
    // are 0, 1 and 1, and for n = 1 all of them are 0. Zero bytes count as the same and neither
    // pointer is read.
    return n == 0 || (a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1]);
}

// Copies n bytes (at most 16) of a short text the same way, without a call.
void CopyShort(char* pTo, const char* pFrom, size_t n)
{
    if (n >= 8)
    {
        // Both words are loaded before either is stored. They meet or overlap for 8 to 16 bytes:
        // for n = 11 they are bytes 0 to 7 and 3 to 10. From 17 bytes on a gap would stay uncopied
        // between them, so callers must keep to the limit of 16.
        uint64_t first, last;
        std::memcpy(&first, pFrom, sizeof first);
        std::memcpy(&last, pFrom + n - 8, sizeof last);
        std::memcpy(pTo, &first, sizeof first);
        std::memcpy(pTo + n - 8, &last, sizeof last);
    }
    else if (n >= 4)
    {
        uint32_t first, last;
        std::memcpy(&first, pFrom, sizeof first);
        std::memcpy(&last, pFrom + n - 4, sizeof last);
        std::memcpy(pTo, &first, sizeof first);
        std::memcpy(pTo + n - 4, &last, sizeof last);
    }
    else if (n > 0)
    {
        // For 1 to 3 bytes the first, middle and last byte are the whole text. With n = 0 nothing
        // is touched, so pFrom may then be null, which CText::Assign relies on for a null text.
        pTo[0] = pFrom[0];
        pTo[n / 2] = pFrom[n / 2];
        pTo[n - 1] = pFrom[n - 1];
    }
}

// A cheap hash of a control type name: its length, its first two bytes and its last four (two of
// a shorter name); the last four tell apart "Static_Prefix" and "Static_Suffix".
struct TypeNameHash
{
    constexpr size_t operator()(std::string_view name) const
    {
        // Names shorter than two bytes are told apart by length alone, since the reads below need
        // at least two bytes. Different names may still give the same hash, so Find compares the
        // whole text afterwards.
        const size_t n = name.size();
        if (n < 2)
            return n;
        // The step through unsigned char keeps a byte of 0x80 or more from being sign-extended
        // over the other parts of the hash.
        const auto at = [&](size_t i) { return static_cast<uint64_t>(static_cast<unsigned char>(name[i])); };
        const uint64_t nHead = n ^ (at(0) << 8) ^ (at(1) << 16);
        if (n < 4)
            return static_cast<size_t>(nHead ^ (at(n - 2) << 24) ^ (at(n - 1) << 32));
        // The last four bytes are packed into 32 bits and moved above the length and the first two
        // bytes. "Static_Prefix" and "Static_Suffix" share the length 13 and the start "St", but
        // end in "efix" and "ffix", so their hashes differ in this part.
        return static_cast<size_t>(nHead ^ ((at(n - 4) | at(n - 3) << 8 | at(n - 2) << 16 | at(n - 1) << 24) << 24));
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

// The names above in one flat table with open addressing, each in the slot its hash gives (the
// multiplier is chosen so, and the table checks it when it is compiled): a lookup reads one entry.
class CControlTypeSet
{
public:
    constexpr CControlTypeSet()
    {
        for (size_t n = 0; n < std::size(kControlTypeNames); ++n)
        {
            // A taken slot sends the name on to the next free one, so the constructor ends with
            // every name stored even when two of them collide. The static_assert on EachNameAtHome
            // then refuses such a table, because Find does not probe any further.
            size_t i = IndexOf(kControlTypeNames[n]);
            while (!m_Names[i].empty())
                i = (i + 1) & kMask;
            m_Names[i] = kControlTypeNames[n];
            m_Places[i] = static_cast<uint8_t>(n);
        }
    }
    // The name's place in kControlTypeNames; -1 for a name that makes no control.
    int Find(std::string_view name) const
    {
        // An empty name has to be turned away here. Unused slots hold an empty name and place 0,
        // so a match on one of them would report "Static".
        if (name.empty())
            return -1;
        // One slot decides the answer. The lengths are compared first, so SameBytes gets two texts
        // of equal length and does not read past the end of either.
        const size_t i = IndexOf(name);
        if (m_Names[i].size() == name.size() && SameBytes(m_Names[i].data(), name.data(), name.size()))
            return m_Places[i];
        return -1;
    }
    // Whether every name lies in its own slot, which Find alone looks at.
    constexpr bool EachNameAtHome() const
    {
        for (const std::string_view& name : kControlTypeNames)
            if (m_Names[IndexOf(name)] != name)
                return false;
        return true;
    }

private:
    // The mask must fit the shift in IndexOf: a 64-bit product shifted right by 57 leaves seven
    // bits, the values 0 to 127. A table of another size needs both changed together.
    static constexpr size_t kMask = 127;
    // The top seven bits of the mixed hash, so every byte the hash takes counts.
    static constexpr size_t IndexOf(std::string_view name)
    {
        // The multiplication wraps modulo 2^64, which is well defined for unsigned values. It
        // carries the low bits of the hash up into the top bits, the only ones kept. The
        // multiplier belongs to the present list of names, and a changed list may need another
        // one.
        return static_cast<size_t>((static_cast<uint64_t>(TypeNameHash()(name)) * 0x9E3779B97F4A7DEFull) >> 57);
    }
    // With 41 names this is 82 against 128 slots. The free slots also guarantee that the
    // constructor's search for one comes to an end.
    static_assert(std::size(kControlTypeNames) * 2 <= kMask + 1, "the table stays at most half full");
    std::string_view m_Names[kMask + 1] = {};
    // The place of the name in the slot with the same index. An unused slot holds 0 here, which is
    // also the place of "Static", so a place counts only after its name has matched.
    uint8_t m_Places[kMask + 1] = {};
};
// Built by the compiler, so lookups need no start-up code and no lock.
constexpr CControlTypeSet kControlTypes;
static_assert(kControlTypes.EachNameAtHome(),
              "a type name shares its slot with another: choose another multiplier for IndexOf");

constexpr int PlaceOfType(std::string_view name)
{
    // A plain walk that the compiler can evaluate. CControlTypeSet::Find cannot serve for this,
    // since it is not constexpr and compares through memcpy.
    for (size_t i = 0; i < std::size(kControlTypeNames); ++i)
        if (kControlTypeNames[i] == name)
            return static_cast<int>(i);
    return -1;
}
// A control's type is kept as its place in kControlTypeNames, so the check for a password control
// in SetValueString is one comparison of numbers. The place is worked out from the name, so it
// follows when the list is reordered.
constexpr int kPasswordType = PlaceOfType("Password");
static_assert(kPasswordType >= 0, "a password control has a type name");
static_assert(std::size(kControlTypeNames) <= 256, "a type's place fits in a byte");

std::string Text(const char* sz)
{
    // Building a std::string from a null pointer is undefined, so null becomes the empty text
    // here. Texts for dialogs, message boxes, columns and cells go through this.
    return sz == nullptr ? std::string() : std::string(sz);
}

// "a,b,c" of the arguments, in their stream form.
template <class... TArgs> std::string Args(const TArgs&... args)
{
    std::ostringstream out;
    // The separator is empty before the first argument and a comma after it, so "a", 5 and true
    // give "a,5,1". No arguments at all give the empty text.
    const char* szSeparator = "";
    ((out << szSeparator << args, szSeparator = ","), ...);
    return out.str();
}

// An argument as the call record shows it: a text as itself (null: the empty text), anything else
// in its stream form.
std::string Arg(const char* sz)
{
    // This overload turns a null text into an empty one before it reaches the stream. Streaming a
    // null const char* is not allowed, and libstdc++ would mark the stream bad and lose the
    // arguments after it.
    return Text(sz);
}
template <class T> const T& Arg(const T& value)
{
    // Passes a reference through, so the argument must outlive the use. In Keep it does, since the
    // tuple lives until Args has returned.
    return value;
}

// The arguments of a call as its record shows them. Copies, not references: a call that is only
// counted then keeps them in registers, where references would need them in memory.
#define QD_TEST_ARGS(...) std::make_tuple(__VA_ARGS__)

// A value set on a control; a password control's is recorded masked.
struct SValueArg
{
    // Borrowed from the caller and read only while the call is being recorded.
    const char* szValue;
    bool bSecret;
};
std::ostream& operator<<(std::ostream& out, const SValueArg& value)
{
    // The mask has a fixed text, so the record does not give away the length of the value either.
    return out << (value.bSecret ? std::string("[<Secret>]") : Text(value.szValue));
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
    // The copy is made before the lock is released, so a test can walk the result while other
    // threads go on calling the platform.
    return m_Calls;
}

int CTestPlatform::CountOf(const std::string& strOperation)
{
    TLock lock(m_Lock);
    // Looks through the operation names one by one. A name that is no operation gives 0, the same
    // as an operation that was not called, so a misspelt name in a test does not show up as an
    // error.
    for (int i = 0; i < static_cast<int>(EOperation::Count); ++i)
        if (strOperation == Name(static_cast<EOperation>(i)))
            return m_Counts[i];
    return 0;
}

void CTestPlatform::ClearCalls()
{
    TLock lock(m_Lock);
    // Record, counts and message boxes go together. Controls, dialogs and the queued answers stay,
    // so a test may queue its answers first and clear the calls afterwards.
    m_Calls.clear();
    std::fill(std::begin(m_Counts), std::end(m_Counts), 0);
    m_MessageBoxes.clear();
}

void CTestPlatform::QueueConfirmAnswer(bool bAnswer)
{
    TLock lock(m_Lock);
    // Answers are used in the order they were queued, one for each box shown through ShowConfirm.
    // All the yes/no kinds of box share this queue, so the order of the boxes matters and not
    // their kind.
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
    // The folder chooser and the file chooser take their answers from this same queue, whichever
    // is called first.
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
    // For an unknown handle out stays as it was, so the caller has to look at the result before
    // using it. Otherwise out becomes a full copy that later changes to the control do not reach.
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
        // A parent of 0 means controls of any parent. The type must match a whole name: "ListView"
        // does not find a "SortableListView".
        if (kControlTypeNames[control.nType] == strType && (hParent == 0 || control.hParent == hParent))
            handles.push_back(h);
    });
    return handles;
}

bool CTestPlatform::IsDialog(DUI_PLATFORM_CONTROL hDialog)
{
    TLock lock(m_Lock);
    // A dialog is known from before its OnCreated until ShowDialog is about to return, which
    // includes the time between EndDialog and the waking of the thread that showed it.
    return m_Dialogs.count(hDialog) != 0;
}

std::string CTestPlatform::GetDialogCaption(DUI_PLATFORM_CONTROL hDialog)
{
    TLock lock(m_Lock);
    auto it = m_Dialogs.find(hDialog);
    // An unknown dialog and one without a caption both give the empty text; IsDialog tells them
    // apart.
    return it == m_Dialogs.end() ? std::string() : it->second.strCaption;
}

DUI_PLATFORM_CONTROL CTestPlatform::WaitForOpenDialog(int nTimeoutMs)
{
    std::unique_lock<CCallLock> lock(m_Lock);
    DUI_PLATFORM_CONTROL hFound = 0;
    // The condition is looked at on entry, at each notification and once more at the timeout, so a
    // dialog that is already open is found without waiting. With several open, the last one in the
    // map's order is returned. After the timeout the result is 0. ShowDialog blocks its own
    // thread, so this is meant to be called from another.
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
        // The handler is fetched under the lock but called after it is released, because a handler
        // normally calls back into the platform, and those calls take the same lock. The platform
        // does not own the handler, so it must stay alive until the call returns.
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
    // The table has the order of QD_TEST_PLATFORM_OPERATIONS, and the enum value is its index, so
    // both must list the operations in the same order. The names are static and may be kept.
    return kNames[static_cast<int>(eOperation)];
}

// Inline where it is called: a short text is copied without a call.
QD_ALWAYS_INLINE inline void CTestPlatform::CText::Assign(const char* szText)
{
    const size_t nLength = szText == nullptr ? 0 : std::strlen(szText);
    // A text too long for the object itself, or an object that now owns a heap text, takes the
    // slower way, as memory has to be freed or allocated there.
    if (nLength > INLINE_CAPACITY || IsHeap())
    {
        AssignApart(szText, nLength);
        return;
    }
    CopyShort(m_Bytes, szText, nLength);
    m_Bytes[nLength] = '\0';
    // The tag byte holds the room left and not the length, so the length is INLINE_CAPACITY minus
    // the tag. An inline text that fills the room has the tag 0.
    m_Bytes[TAG] = static_cast<char>(INLINE_CAPACITY - nLength);
}

void CTestPlatform::CText::AssignApart(const char* szText, size_t nLength)
{
    // The old heap text is freed before the new one is copied, so szText must not point into this
    // object's own text.
    Release();
    // Without this the object would still count as a heap text, and Assign, called below for a
    // short text, would come straight back here without end.
    MakeEmpty();
    if (nLength <= INLINE_CAPACITY)
    {
        Assign(szText);
        return;
    }
    char* pText = new char[nLength + 1];
    // The terminating zero is copied along. szText is not null at this point: a null text has
    // length 0 and has left through the short branch above.
    std::memcpy(pText, szText, nLength + 1);
    const uint32_t nStored = static_cast<uint32_t>(nLength);
    // A heap text is stored as its pointer, followed by its length in 32 bits, with HEAP_TAG in
    // the tag byte. The bytes have no alignment of their own for a pointer, hence memcpy.
    std::memcpy(m_Bytes, &pText, sizeof pText);
    std::memcpy(m_Bytes + sizeof pText, &nStored, sizeof nStored);
    m_Bytes[TAG] = static_cast<char>(HEAP_TAG);
}

CTestPlatform::CEntryPool::~CEntryPool()
{
    // Blocks waiting here hold no live texts, since ReleaseBlock clears a list before it gives its
    // block back. Just the raw memory is left to free.
    for (SEntryBlock* pBlock : m_Free)
        ::operator delete(pBlock);
}

CTestPlatform::SEntryBlock* CTestPlatform::CEntryPool::Take(uint32_t nRoom)
{
    SEntryBlock* pBlock = nullptr;
    // Blocks of the usual size are reused, the one given back last coming first, as it is the
    // likeliest to be still in the cache. Larger ones, made when a list grows, are allocated each
    // time.
    if (nRoom == ENTRY_ROOM && !m_Free.empty())
    {
        pBlock = m_Free.back();
        m_Free.pop_back();
        // The next list's block has been out of use since the last lists went: its room is asked
        // for now, so its first entries need not wait for it.
        if (!m_Free.empty())
            for (size_t nOffset = 0; nOffset < sizeof(SEntryBlock) + ENTRY_ROOM * sizeof(CText); nOffset += 64)
                __builtin_prefetch(reinterpret_cast<const char*>(m_Free.back()) + nOffset, 1);
    }
    else
        pBlock = static_cast<SEntryBlock*>(::operator new(sizeof(SEntryBlock) + nRoom * sizeof(CText)));
    // A reused block still carries the header of its last list, so all three fields are set anew.
    // The room for the texts stays raw: an entry has to be constructed in it before it is used.
    pBlock->nCount = 0;
    pBlock->nRoom = nRoom;
    pBlock->bApart = false;
    return pBlock;
}

void CTestPlatform::CEntryPool::Give(SEntryBlock* pBlock)
{
    // The block's room decides, and it must be the value Take wrote: standard blocks are kept for
    // the next list, others are freed at once.
    if (pBlock->nRoom == ENTRY_ROOM)
        m_Free.push_back(pBlock);
    else
        ::operator delete(pBlock);
}

void CTestPlatform::CEntryList::Insert(CEntryPool& pool, size_t nAt, const char* szText)
{
    // The new text is added at the end and then turned into place: "x" put at 1 into a, b, c gives
    // a, b, c, x and then a, x, b, c. The iterators are taken after PushBack, because growing
    // moves the entries to another block. nAt may be at most the old size.
    PushBack(pool, szText);
    std::rotate(begin() + nAt, end() - 1, end());
}

void CTestPlatform::CEntryList::Grow(CEntryPool& pool)
{
    // Room for a typical list at once, then twice as much each time.
    SEntryBlock* pGrown = pool.Take(m_pBlock == nullptr ? ENTRY_ROOM : 2 * m_pBlock->nRoom);
    CText* pTo = pGrown->Texts();
    // The entries are moved, so a heap text changes its owner without being copied. The target is
    // raw memory, which is why each one is constructed there with placement new instead of being
    // assigned.
    for (CText& entry : *this)
        new (pTo++) CText(std::move(entry));
    // The count and the mark for heap texts are read from the old block, so both must be taken
    // over before Release lets that block go.
    pGrown->nCount = static_cast<uint32_t>(size());
    pGrown->bApart = m_pBlock != nullptr && m_pBlock->bApart;
    Release(&pool);
    m_pBlock = pGrown;
}

void CTestPlatform::CEntryList::Erase(size_t nAt)
{
    CText* pTexts = begin();
    // Erasing at 1 from a, b, c, d moves c and d one place down; the fourth object is then left
    // over and is destroyed. nAt must be below the count, which RemoveAt checks. bApart is not
    // worked out again, so it may stay set with no heap text left, which costs no more than a walk
    // in DropTexts.
    std::move(pTexts + nAt + 1, end(), pTexts + nAt);
    pTexts[--m_pBlock->nCount].~CText();
}

void CTestPlatform::CEntryList::DropTexts()
{
    // Inline texts own nothing, so forgetting them by setting the count to 0 is enough. The walk
    // is needed only when an entry may own heap memory, so whatever stores a long text in the list
    // must set bApart, or its memory would leak here.
    if (m_pBlock->bApart)
        for (CText& entry : *this)
            entry.~CText();
    m_pBlock->nCount = 0;
    m_pBlock->bApart = false;
}

void CTestPlatform::CEntryList::ReleaseBlock(CEntryPool* pPool)
{
    // The texts must end before the block leaves the list, as neither the pool nor operator delete
    // runs their destructors.
    Clear();
    if (pPool != nullptr)
        pPool->Give(m_pBlock);
    else
        ::operator delete(m_pBlock);
    m_pBlock = nullptr;
}

// nTypeOf is a place in kControlTypeNames, which CopyTo turns back into the name. A new control is
// enabled and visible and does not have the focus.
CTestPlatform::Record::Record(uint8_t nTypeOf, DUI_PLATFORM_CONTROL hParentOf, int eAlignOf, int nXOf, int nYOf,
                              int nWidthOf, int nHeightOf, IDUICtrlEventIF* pEventIFOf)
    : nType(nTypeOf),
      bEnabled(true),
      bVisible(true),
      bFocus(false),
      nSpareBits(0),
      eAlign(eAlignOf),
      hParent(hParentOf),
      pEventIF(pEventIFOf),
      nX(nXOf),
      nY(nYOf),
      nWidth(nWidthOf),
      nHeight(nHeightOf)
{
}

CTestPlatform::Record::Extra::~Extra() = default;

void CTestPlatform::SetRareTextApart(Record& control, std::string Record::Extra::*pText, const char* szText)
{
    // A control that is given an empty or null text does not get the extra parts just to hold it.
    // If the parts exist, the text is cleared there, so an earlier one does not survive. pText
    // chooses which string of Extra is meant.
    if (szText != nullptr && *szText != '\0')
        MoreOf(control).GetExtra().*pText = szText;
    else if (control.pMore != nullptr && control.pMore->pExtra != nullptr)
        (control.pMore->pExtra.get()->*pText).clear();
}

void CTestPlatform::MakeMore(Record& control)
{
    // The part belongs to the control from here on, until EndApart gives it back to the pool.
    control.pMore = m_MorePool.Take();
}

void CTestPlatform::EndApart(Record& control)
{
    if (control.pMore != nullptr)
    {
        // The entry list goes first, because its block returns to a pool of its own, and that can
        // no longer be done once the part holding the list has been given away.
        control.pMore->entries.Release(&m_EntryPool);
        m_MorePool.Give(control.pMore);
        control.pMore = nullptr;
    }
    control.~Record();
}

CTestPlatform::CMorePool::~CMorePool() = default;

void CTestPlatform::CMorePool::AddRoom()
{
    // The links of the free list are built inside the free rooms themselves, so the list needs no
    // memory of its own. The blocks own the room, and parts handed out stay at their address when
    // more blocks are added.
    m_Blocks.emplace_back(new SRoom[ROOM_PER_BLOCK]);
    // The first room on top, so the parts are taken in the order of their addresses.
    for (size_t i = ROOM_PER_BLOCK; i-- > 0;)
        m_pFree = new (static_cast<void*>(m_Blocks.back()[i].bytes)) SFree{m_pFree};
}

void CTestPlatform::CText::FreeApart()
{
    // Matches the new char[] in AssignApart and may be called only while the object holds a heap
    // text.
    delete[] HeapText();
}

void CTestPlatform::Record::CopyTo(Control& out) const
{
    // Empty parts stand in for those the control never needed, so every field of out is written
    // and shows its default where nothing was set. Nothing left in out from an earlier control
    // remains.
    const SMore noMore;
    const SMore& more = pMore != nullptr ? *pMore : noMore;
    const Extra none;
    const Extra& extra = more.pExtra != nullptr ? *more.pExtra : none;
    out.strType = std::string(kControlTypeNames[nType]);
    out.hParent = hParent;
    out.eAlign = eAlign;
    out.nX = nX;
    out.nY = nY;
    out.nWidth = nWidth;
    out.nHeight = nHeight;
    out.pEventIF = pEventIF;
    out.strCaption = strCaption.Str();
    out.strShortcut = extra.strShortcut;
    out.strPrefix = extra.strPrefix;
    out.strSuffix = more.strSuffix.Str();
    out.strValue = more.strValue.Str();
    out.lValue = more.lValue;
    out.nState = nState;
    out.bEnabled = bEnabled;
    out.bVisible = bVisible;
    out.bFocus = bFocus;
    out.lMin = extra.lMin;
    out.lMax = extra.lMax;
    out.nDropDownHeight = more.nDropDownHeight;
    out.nSystemImage = extra.nSystemImage;
    out.entries.clear();
    for (const CText& entry : more.entries)
        out.entries.push_back(entry.Str());
    out.selected.clear();
    // The record holds one selected index at most, with -1 for none, so the list handed to the
    // test has one element or is empty.
    if (more.nSelected >= 0)
        out.selected.push_back(more.nSelected);
    out.strImage = extra.strImage;
    out.dateTime = extra.dateTime;
    out.bHasDateTime = extra.bHasDateTime;
    out.cells = extra.cells;
    out.columns = extra.columns;
}

CTestPlatform::Block& CTestPlatform::Block::operator=(Block&& other) noexcept
{
    if (this != &other)
    {
        // The records in the old slots must end before their room is replaced, since the slots are
        // raw bytes and freeing them runs no record's destructor.
        Empty();
        pSlots = std::move(other.pSlots);
        // The count of live records moves along with the slots. Were the bits left in other, its
        // destructor would try to end records that now belong to this block.
        nLive = std::exchange(other.nLive, 0);
    }
    return *this;
}

CTestPlatform::Block::~Block()
{
    Empty();
}

void CTestPlatform::Block::Empty()
{
    // Each set bit of nLive is a slot with a record. The lowest bit is used and then cleared by
    // nLive & (nLive - 1): binary 10100 ends the record in slot 2, becomes 10000, ends the one in
    // slot 4 and becomes 0. Slots without a record are not touched.
    for (; nLive != 0; nLive &= nLive - 1)
        At(static_cast<size_t>(__builtin_ctzll(nLive))).~Record();
}

namespace
{
#if defined(QD_THREAD_SANITIZER)
// ThreadSanitizer does not know the ordering that membarrier gives and would report races that are
// none. With this set CanBarrierAll answers false, the lock has no maker, and LockAside works with
// the spin lock alone.
#define QD_TEST_PLATFORM_PLAIN_LOCK 1
#endif

// Registers the process for expedited barriers once; false where the kernel has none.
bool CanBarrierAll()
{
#if defined(QD_TEST_PLATFORM_PLAIN_LOCK) || !defined(__NR_membarrier)
    return false;
#else
    static const bool bCan = [] {
        const long nCommands = syscall(__NR_membarrier, MEMBARRIER_CMD_QUERY, 0);
        // The query returns a bit mask, or -1 on failure. In -1 every bit is set, so the test for
        // a positive value has to come before the test of the bit. The registration is part of the
        // condition because Linux refuses the private expedited command to a process that has not
        // registered.
        return nCommands > 0 && (nCommands & MEMBARRIER_CMD_PRIVATE_EXPEDITED) != 0 &&
               syscall(__NR_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0) == 0;
    }();
    return bCan;
#endif
}
} // namespace

CTestPlatform::CCallLock::CCallLock()
    : m_pMaker(CanBarrierAll() ? ThreadMark() : nullptr)
{
}

void CTestPlatform::CCallLock::LockAside()
{
    // Taking the spin lock first lets one thread at a time deal with the maker, so m_bOthersIn has
    // a single writer and does not need to be a count.
    m_Spin.lock();
    // The maker comes here only when another thread was in; it then holds the spin lock alone.
    if (m_pMaker != nullptr && m_pMaker != ThreadMark())
    {
        // A relaxed store is enough, because the barrier after it provides the order. The cost
        // lies on this side on purpose: the system call is paid by the rarer visitors, not by the
        // maker on each of its calls.
        m_bOthersIn.store(true, std::memory_order_relaxed);
#if defined(__NR_membarrier)
        // Every running thread passes a full barrier: the maker's store that it is in is seen
        // below, or its next look sees this thread in.
        syscall(__NR_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0);
#endif
        // The acquire load pairs with the maker's leaving, so that what it changed under the lock
        // is visible here once it is seen to be out.
        for (int nLooks = 0; m_bMakerIn.load(std::memory_order_acquire); ++nLooks)
            CSpinLock::Backoff(nLooks);
    }
    // Written while the lock is held, and cleared again by UnlockAside before it is given up.
    m_bAside = true;
}

void CTestPlatform::CCallLock::UnlockAside()
{
    m_bAside = false;
    if (m_pMaker != nullptr && m_pMaker != ThreadMark())
        m_bOthersIn.store(false, std::memory_order_release);
    m_Spin.unlock();
}

void CTestPlatform::CSpinLock::Wait()
{
    // A holder keeps the lock for a few dozen instructions: a waiter watches it with a pause
    // between looks (which leaves the core to a sibling thread and the bus quiet) and gives way to
    // the scheduler only when it stays held longer, as it does when its holder was preempted.
    for (int nLooks = 0;; ++nLooks)
    {
        // The plain look comes first, because each exchange writes to the cache line and takes it
        // away from the holder. The exchange returns the old value: false means this thread took
        // the lock, true that another was quicker between the two steps.
        if (!m_bHeld.load(std::memory_order_relaxed) && !m_bHeld.exchange(true, std::memory_order_acquire))
            return;
        Backoff(nLooks);
    }
}

template <class TArgs> void CTestPlatform::Keep(EOperation eOperation, const TArgs& args)
{
    // The stored arguments are turned into text only here, so a call that is merely counted pays
    // nothing for it. Arg sees to null texts and Args joins the results.
    KeepCall(eOperation, std::apply([](const auto&... arg) { return Args(Arg(arg)...); }, args));
}

void CTestPlatform::KeepCall(EOperation eOperation, const std::string& strArguments)
{
    // A call is kept as one line such as "SetFocus(Button,64)", with no spaces after the commas;
    // tests compare against this form.
    m_Calls.push_back(std::string(Name(eOperation)) + "(" + strArguments + ")");
}

DUI_PLATFORM_CONTROL CTestPlatform::BoxParent(DUI_PLATFORM_CONTROL hDialogParent) const
{
    // Reports 0 for a parent that is no dialog at this moment, so the list of boxes names only
    // dialogs known when the box was shown. It reads m_Dialogs and so has to be called with the
    // lock held.
    return m_Dialogs.count(hDialogParent) != 0 ? hDialogParent : 0;
}

void CTestPlatform::FreeBlock(Block& block)
{
    // The slots are kept for reuse, but the entry stays in m_Blocks with a null pSlots, which
    // DropFreeBlocks looks for. Taking the entry out at once would shift the blocks behind it, and
    // handles are turned into block numbers by their distance from m_hFirstSlot.
    m_SpareSlots.push_back(std::move(block.pSlots));
}

void CTestPlatform::DropFreeBlocks()
{
    // Counts the freed blocks at the front only, and goes on from the count of the last time. A
    // freed block behind a used one has to wait until those before it are gone.
    while (m_nFreeBlocks < m_Blocks.size() && m_Blocks[m_nFreeBlocks].pSlots == nullptr)
        ++m_nFreeBlocks;
    // The front is cut off once it makes up at least half of the list: of 10 blocks, 4 free ones
    // stay (8 < 10) and 5 are removed. So the cost of moving the remaining blocks is spread over
    // many freed ones.
    if (m_nFreeBlocks == 0 || m_nFreeBlocks * 2 < m_Blocks.size())
        return;
    m_Blocks.erase(m_Blocks.begin(), m_Blocks.begin() + static_cast<std::ptrdiff_t>(m_nFreeBlocks));
    // The first handle moves on by exactly the handles of the removed blocks, so every remaining
    // control is still found under its old handle.
    m_hFirstSlot += m_nFreeBlocks * SLOTS_PER_BLOCK * HANDLE_STEP;
    m_nFreeBlocks = 0;
}

void CTestPlatform::AddBlock()
{
    // The block before is full now: without live controls it goes.
    if (!m_Blocks.empty() && m_Blocks.back().nLive == 0)
        FreeBlock(m_Blocks.back());
    // The slots are raw room; a record is made in one when its control is.
    std::unique_ptr<SSlot[]> pSlots;
    if (!m_SpareSlots.empty())
    {
        pSlots = std::move(m_SpareSlots.back());
        m_SpareSlots.pop_back();
    }
    else
        pSlots.reset(new SSlot[SLOTS_PER_BLOCK]);
    m_Blocks.emplace_back(std::move(pSlots));
    DropFreeBlocks();
}

void CTestPlatform::ShowAlert(EOperation eKind, DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                              const char* szTitle)
{
    TLock lock(m_Lock);
    Note(eKind, hDialogParent, szMessage, szTitle);
    // The box is kept whether or not calls are being recorded, and nothing waits: an alert returns
    // to the caller at once.
    m_MessageBoxes.push_back({Name(eKind), BoxParent(hDialogParent), Text(szMessage), Text(szTitle)});
}

bool CTestPlatform::ShowConfirm(EOperation eKind, DUI_PLATFORM_CONTROL hDialogParent, const char* szMessage,
                                const char* szTitle)
{
    TLock lock(m_Lock);
    Note(eKind, hDialogParent, szMessage, szTitle);
    m_MessageBoxes.push_back({Name(eKind), BoxParent(hDialogParent), Text(szMessage), Text(szTitle)});
    // Without a queued answer the box is declined, so a test that forgot to queue one goes on with
    // false instead of hanging.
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
    Note(EOperation::CreatePlatformControl, szControlType, hParent, eAlign, nX, nY, nWidth, nHeight);
    // A null type is caught before strlen. For an unknown type the call has been noted, but no
    // handle is used up and the caller gets 0, which is no control's handle.
    const int nType =
        szControlType != nullptr ? kControlTypes.Find(std::string_view(szControlType, std::strlen(szControlType))) : -1;
    if (nType < 0)
        return 0;
    // The handle is taken before the slot is worked out, because a new handle can bring in a new
    // block, which may move the blocks and advance m_hFirstSlot. A reference to a block taken
    // earlier could then be dangling.
    const DUI_PLATFORM_CONTROL h = NewHandle();
    // The distance from the first handle, divided by the step, gives a running slot number. With
    // 64 slots to a block, number 130 would be slot 2 of block 2.
    const size_t nIndex = (h - m_hFirstSlot) / HANDLE_STEP;
    Block& block = m_Blocks[nIndex / SLOTS_PER_BLOCK];
    const size_t nSlot = nIndex % SLOTS_PER_BLOCK;
    new (block.pSlots[nSlot].bytes)
        Record(static_cast<uint8_t>(nType), hParent, eAlign, nX, nY, nWidth, nHeight, pEventIF);
    // The bit makes the slot count as live, so it is set only after the record has been built
    // there.
    block.nLive |= uint64_t(1) << nSlot;
    // The next control's record goes to the slot beside this one: its room is asked for now.
    if (nSlot + 1 < SLOTS_PER_BLOCK)
        __builtin_prefetch(block.pSlots[nSlot + 1].bytes, 1);
    return h;
}

void CTestPlatform::DestroyPlatformControl(const char* szControlType, DUI_PLATFORM_CONTROL hControl)
{
    TLock lock(m_Lock);
    Note(EOperation::DestroyPlatformControl, szControlType, hControl);
    Record* pControl = Find(hControl);
    // A handle that is unknown or already destroyed is noted and otherwise ignored.
    if (pControl == nullptr)
        return;
    const size_t nIndex = (hControl - m_hFirstSlot) / HANDLE_STEP;
    Block& block = m_Blocks[nIndex / SLOTS_PER_BLOCK];
    // A record with neither a further part nor a heap caption owns nothing that must be freed, so
    // its destructor is left out and clearing the bit below is enough.
    if (pControl->pMore != nullptr || pControl->strCaption.IsApart())
        EndApart(*pControl);
    block.nLive &= ~(uint64_t(1) << (nIndex % SLOTS_PER_BLOCK));
    // A full block without live controls goes.
    if (block.nLive == 0 && (&block != &m_Blocks.back() || GetSlotCount() % SLOTS_PER_BLOCK == 0))
        FreeEmptyBlock(block);
}

void CTestPlatform::FreeEmptyBlock(Block& block)
{
    FreeBlock(block);
    DropFreeBlocks();
}

int CTestPlatform::ShowDialog(DUI_PLATFORM_CONTROL hDialogParent, IDUICtrlEventIF* pEventIF)
{
    DUI_PLATFORM_CONTROL hDialog = 0;
    {
        TLock lock(m_Lock);
        Note(EOperation::ShowDialog, hDialogParent);
        // Dialogs and controls draw their handles from the same row, so one number does not mean
        // both. No record is made in the dialog's slot: its data is in m_Dialogs, and control
        // calls do not find it.
        hDialog = NewHandle();
        Dialog& dialog = m_Dialogs[hDialog];
        dialog.hParent = hDialogParent;
        dialog.pEventIF = pEventIF;
    }
    if (pEventIF != nullptr)
    {
        // The handlers run without the lock because they build the dialog's controls through this
        // platform. The dialog is already known by then, so they may also set its caption or size,
        // or even end it.
        pEventIF->OnCreated(hDialog);
        pEventIF->OnFirstActive(hDialog);
    }
    std::unique_lock<CCallLock> lock(m_Lock);
    // From here on WaitForOpenDialog can see the dialog, that is, only after both handlers have
    // finished and the content is there.
    m_Dialogs[hDialog].bShown = true;
    m_DialogChanged.notify_all();
    // The thread sleeps until EndDialog is called for this dialog. If a handler has already ended
    // it, the condition holds at once and there is no wait. The entry is looked up again each
    // time, as other dialogs may come and go meanwhile.
    m_DialogChanged.wait(lock, [&] { return m_Dialogs[hDialog].bEnded; });
    // The result has to be read before the entry is erased. After that the handle is no longer a
    // dialog and further calls with it change nothing.
    int nResult = m_Dialogs[hDialog].nResult;
    m_Dialogs.erase(hDialog);
    return nResult;
}

void CTestPlatform::SetDialogCaption(DUI_PLATFORM_CONTROL hDialog, const char* szCaption)
{
    TLock lock(m_Lock);
    Note(EOperation::SetDialogCaption, hDialog, szCaption);
    auto it = m_Dialogs.find(hDialog);
    if (it != m_Dialogs.end())
        it->second.strCaption = Text(szCaption);
}

void CTestPlatform::ResizeDialog(DUI_PLATFORM_CONTROL hDialog, int nCanvasWidth, int nCanvasHeight)
{
    TLock lock(m_Lock);
    Note(EOperation::ResizeDialog, hDialog, nCanvasWidth, nCanvasHeight);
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
    Note(EOperation::EndDialog, hDialog, nResult);
    auto it = m_Dialogs.find(hDialog);
    // The first call decides the result; a second one for the same dialog is noted but does not
    // overwrite it.
    if (it == m_Dialogs.end() || it->second.bEnded)
        return;
    it->second.bEnded = true;
    it->second.nResult = nResult;
    // All waiting threads are woken, because nested dialogs and WaitForOpenDialog share this one
    // condition. Each checks its own and goes back to sleep if it is not meant.
    m_DialogChanged.notify_all();
}

void CTestPlatform::LockDialog(DUI_PLATFORM_CONTROL hDialog)
{
    TLock lock(m_Lock);
    Note(EOperation::LockDialog, hDialog);
    auto it = m_Dialogs.find(hDialog);
    if (it != m_Dialogs.end())
        it->second.bLocked = true;
}

void CTestPlatform::UnlockDialog(DUI_PLATFORM_CONTROL hDialog)
{
    TLock lock(m_Lock);
    Note(EOperation::UnlockDialog, hDialog);
    auto it = m_Dialogs.find(hDialog);
    if (it != m_Dialogs.end())
        it->second.bLocked = false;
}

void CTestPlatform::MoveControl(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nX, int nY, int nWidth,
                                int nHeight)
{
    Change(EOperation::MoveControl, QD_TEST_ARGS(szControlType, hControl, nX, nY, nWidth, nHeight), hControl,
           [&](Record& c) {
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
    Change(EOperation::SetCaption, QD_TEST_ARGS(szControlType, hControl, szCaption, szShortcut, nRow, nColumn),
           hControl, [&](Record& c) {
               // Row and column appear in the call record only; the caption stored is the one of
               // the whole control. The caption lies in the record itself, while the shortcut,
               // which few controls have, goes to the extra part.
               c.strCaption.Assign(szCaption);
               SetRareText(c, &Record::Extra::strShortcut, szShortcut);
           });
}

void CTestPlatform::SetPrefix(const char* szControlType, DUI_PLATFORM_CONTROL hControl, const char* szPrefix, int nRow,
                              int nColumn)
{
    Change(EOperation::SetPrefix, QD_TEST_ARGS(szControlType, hControl, szPrefix, nRow, nColumn), hControl,
           [&](Record& c) { SetRareText(c, &Record::Extra::strPrefix, szPrefix); });
}

void CTestPlatform::SetSuffix(const char* szControlType, DUI_PLATFORM_CONTROL hControl, const char* szSuffix, int nRow,
                              int nColumn)
{
    Change(EOperation::SetSuffix, QD_TEST_ARGS(szControlType, hControl, szSuffix, nRow, nColumn), hControl,
           [&](Record& c) { SetMoreText(c, &Record::SMore::strSuffix, szSuffix); });
}

void CTestPlatform::SetImage(const char* szControlType, DUI_PLATFORM_CONTROL hControl, IQDStream* pImageData, int nRow,
                             int nColumn)
{
    TLock lock(m_Lock);
    Note(EOperation::SetImage, szControlType, hControl, nRow, nColumn);
    Record* pControl = Find(hControl);
    if (pControl == nullptr || pImageData == nullptr)
        return;
    // The whole stream, wherever it is positioned; a stream that cannot be read changes nothing.
    try
    {
        // True when this call has to open the stream itself, and then it also closes it. A stream
        // the caller had open stays open, though its position has moved.
        const bool bOpened = !pImageData->IsOpen();
        if (bOpened)
            pImageData->Open(0);
        const int nSize = pImageData->GetSize();
        // A size of 0 or below gives an empty buffer and no read, so an earlier image remains as
        // it was.
        std::string strBytes(static_cast<size_t>(nSize > 0 ? nSize : 0), '\0');
        pImageData->Seek(0);
        const int nRead = nSize > 0 ? pImageData->Read(&strBytes[0], nSize) : 0;
        if (bOpened)
            pImageData->Close();
        if (nRead > 0)
        {
            // Read may deliver less than the announced size, so the buffer is cut to the bytes
            // that arrived and no zero bytes are left at its end.
            strBytes.resize(static_cast<size_t>(nRead));
            MoreOf(*pControl).GetExtra().strImage = strBytes;
        }
    }
    catch (EQDException* pEx)
    {
        // The exception is thrown as a pointer, so the handler has to dispose of it itself.
        pEx->Delete();
    }
}

void CTestPlatform::SetSystemImage(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int eSystemImageType)
{
    Change(EOperation::SetSystemImage, QD_TEST_ARGS(szControlType, hControl, eSystemImageType), hControl,
           [&](Record& c) { MoreOf(c).GetExtra().nSystemImage = eSystemImageType; });
}

void CTestPlatform::SetAnimation(const char* szControlType, DUI_PLATFORM_CONTROL hControl, IQDStream*, int nRow,
                                 int nColumn)
{
    TLock lock(m_Lock);
    // The stream is not read and nothing is stored on the control: a test sees an animation
    // through the call record and count alone.
    Note(EOperation::SetAnimation, szControlType, hControl, nRow, nColumn);
}

void CTestPlatform::SetValueString(const char* szControlType, DUI_PLATFORM_CONTROL hControl, const char* szValue,
                                   int nRow, int nColumn)
{
    TLock lock(m_Lock);
    // The control is looked up before the call is noted, unlike in the other methods, because its
    // type decides whether the value is masked in the record.
    Record* pControl = Find(hControl);
    Note(EOperation::SetValueString, szControlType, hControl,
         SValueArg{szValue, pControl != nullptr && pControl->nType == kPasswordType}, nRow, nColumn);
    if (pControl == nullptr)
        return;
    SetMoreText(*pControl, &Record::SMore::strValue, szValue);
    // A value for a row of a list goes to that row's cell.
    Record::SMore* pMore = pControl->pMore;
    if (pMore != nullptr && nRow >= 0 && nRow < static_cast<int>(pMore->entries.size()))
    {
        // Column 0 or below is the text of the entry itself; higher columns are kept apart under
        // their row and column. For row 2 and column 1 the text goes to cells[{2, 1}] and the
        // entry stays unchanged. A row outside the list sets the control's own value alone.
        if (nColumn <= 0)
            pMore->entries.AssignAt(static_cast<size_t>(nRow), szValue);
        else
            pMore->GetExtra().cells[{nRow, nColumn}] = Text(szValue);
    }
}

void CTestPlatform::GetValueString(const char* szControlType, DUI_PLATFORM_CONTROL hControl, CQDString* pValue,
                                   int nRow, int nColumn)
{
    TLock lock(m_Lock);
    Note(EOperation::GetValueString, szControlType, hControl, nRow, nColumn);
    Record* pControl = Find(hControl);
    if (pControl == nullptr || pValue == nullptr)
        return;
    Record::SMore* pMore = pControl->pMore;
    if (pMore == nullptr)
    {
        *pValue = "";
        return;
    }
    if (nRow >= 0 && nRow < static_cast<int>(pMore->entries.size()))
    {
        // An existing row with no text in the asked column gives the empty text and not the
        // control's value, which is used only when the row is not in the list.
        const char* szCell = "";
        if (nColumn > 0 && pMore->pExtra != nullptr)
        {
            auto cell = pMore->pExtra->cells.find({nRow, nColumn});
            if (cell != pMore->pExtra->cells.end())
                szCell = cell->second.c_str();
        }
        *pValue = nColumn <= 0 ? pMore->entries[nRow].CStr() : szCell;
        return;
    }
    *pValue = pMore->strValue.CStr();
}

void CTestPlatform::SetValueLong(const char* szControlType, DUI_PLATFORM_CONTROL hControl, long lValue, int nRow,
                                 int nColumn)
{
    Change(EOperation::SetValueLong, QD_TEST_ARGS(szControlType, hControl, lValue, nRow, nColumn), hControl,
           [&](Record& c) { MoreOf(c).lValue = lValue; });
}

long CTestPlatform::GetValueLong(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nRow, int nColumn)
{
    return Query(EOperation::GetValueLong, QD_TEST_ARGS(szControlType, hControl, nRow, nColumn), hControl, -1L,
                 [](Record& c) { return c.pMore != nullptr ? c.pMore->lValue : 0L; });
}

void CTestPlatform::SetDateTime(const char* szControlType, DUI_PLATFORM_CONTROL hControl, CQDDateTime* pValue, int nRow,
                                int nColumn)
{
    TLock lock(m_Lock);
    Note(EOperation::SetDateTime, szControlType, hControl, nRow, nColumn);
    Record* pControl = Find(hControl);
    if (pControl == nullptr || pValue == nullptr)
        return;
    // The date is carried over field by field from year to second, with 0 for the last argument of
    // Set. The flag set afterwards lets GetDateTime tell a stored date from none.
    int y, mo, d, h, mi, s;
    pValue->Get(&y, &mo, &d, &h, &mi, &s);
    Record::Extra& extra = MoreOf(*pControl).GetExtra();
    extra.dateTime.Clear();
    extra.dateTime.Set(y, mo, d, h, mi, s, 0);
    extra.bHasDateTime = true;
}

void CTestPlatform::GetDateTime(const char* szControlType, DUI_PLATFORM_CONTROL hControl, CQDDateTime* pValue, int nRow,
                                int nColumn)
{
    TLock lock(m_Lock);
    Note(EOperation::GetDateTime, szControlType, hControl, nRow, nColumn);
    Record* pControl = Find(hControl);
    if (pControl == nullptr || pValue == nullptr || pControl->pMore == nullptr)
        return;
    const Record::Extra* pExtra = pControl->pMore->pExtra.get();
    // Without a stored date the caller's value stays as it was; it is not cleared.
    if (pExtra != nullptr && pExtra->bHasDateTime)
        *pValue = pExtra->dateTime;
}

void CTestPlatform::SetState(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nState, int nRow,
                             int nColumn)
{
    Change(EOperation::SetState, QD_TEST_ARGS(szControlType, hControl, nState, nRow, nColumn), hControl,
           [&](Record& c) {
               // A value that is neither off nor on is stored as mixed, so GetState returns one of
               // three states whatever number was set, and the state fits into a byte.
               c.nState = static_cast<uint8_t>(
                   (nState == DUI_CHECK_OFF || nState == DUI_CHECK_ON) ? nState : DUI_CHECK_MIXED);
           });
}

int CTestPlatform::GetState(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nRow, int nColumn)
{
    return Query(EOperation::GetState, QD_TEST_ARGS(szControlType, hControl, nRow, nColumn), hControl, -1,
                 [](Record& c) { return static_cast<int>(c.nState); });
}

// ---- enabled, visible, focus, entries and size ----

void CTestPlatform::SetEnabled(const char* szControlType, DUI_PLATFORM_CONTROL hControl, bool bValue, int nRow,
                               int nColumn)
{
    Change(EOperation::SetEnabled, QD_TEST_ARGS(szControlType, hControl, bValue, nRow, nColumn), hControl,
           [&](Record& c) { c.bEnabled = bValue; });
}

bool CTestPlatform::IsEnabled(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nRow, int nColumn)
{
    return Query(EOperation::IsEnabled, QD_TEST_ARGS(szControlType, hControl, nRow, nColumn), hControl, false,
                 [](Record& c) { return c.bEnabled; });
}

void CTestPlatform::SetVisible(const char* szControlType, DUI_PLATFORM_CONTROL hControl, bool bValue, int nRow,
                               int nColumn)
{
    Change(EOperation::SetVisible, QD_TEST_ARGS(szControlType, hControl, bValue, nRow, nColumn), hControl,
           [&](Record& c) { c.bVisible = bValue; });
}

bool CTestPlatform::IsVisible(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nRow, int nColumn)
{
    return Query(EOperation::IsVisible, QD_TEST_ARGS(szControlType, hControl, nRow, nColumn), hControl, false,
                 [](Record& c) { return c.bVisible; });
}

bool CTestPlatform::SetFocus(const char* szControlType, DUI_PLATFORM_CONTROL hControl)
{
    TLock lock(m_Lock);
    Note(EOperation::SetFocus, szControlType, hControl);
    // An unknown handle leaves the focus where it is.
    if (Find(hControl) == nullptr)
        return false;
    // One walk gives the focus to this control and takes it from all others, so at most one
    // control has it.
    ForEachControl([&](DUI_PLATFORM_CONTROL h, Record& control) { control.bFocus = h == hControl; });
    return true;
}

bool CTestPlatform::IsFocus(const char* szControlType, DUI_PLATFORM_CONTROL hControl)
{
    return Query(EOperation::IsFocus, QD_TEST_ARGS(szControlType, hControl), hControl, false,
                 [](Record& c) { return c.bFocus; });
}

void CTestPlatform::ClearEnumList(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nRow, int nColumn)
{
    Change(EOperation::ClearEnumList, QD_TEST_ARGS(szControlType, hControl, nRow, nColumn), hControl, [&](Record& c) {
        if (c.pMore != nullptr)
        {
            c.pMore->entries.Clear();
            // An index into the emptied list would point at nothing, so the selection goes with
            // the entries.
            c.pMore->nSelected = -1;
        }
    });
}

void CTestPlatform::SetRange(const char* szControlType, DUI_PLATFORM_CONTROL hControl, long lMin, long lMax, int nRow,
                             int nColumn)
{
    Change(EOperation::SetRange, QD_TEST_ARGS(szControlType, hControl, lMin, lMax, nRow, nColumn), hControl,
           [&](Record& c) {
               Record::Extra& extra = MoreOf(c).GetExtra();
               extra.lMin = lMin;
               extra.lMax = lMax;
           });
}

void CTestPlatform::SetDropDownHeight(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nItemCount,
                                      int nRow, int nColumn)
{
    Change(EOperation::SetDropDownHeight, QD_TEST_ARGS(szControlType, hControl, nItemCount, nRow, nColumn), hControl,
           [&](Record& c) { MoreOf(c).nDropDownHeight = nItemCount; });
}

void CTestPlatform::GetClientSize(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int* pnWidth, int* pnHeight,
                                  int nRow, int nColumn)
{
    TLock lock(m_Lock);
    Note(EOperation::GetClientSize, szControlType, hControl, nRow, nColumn);
    // The size is the same for every handle, known or not, so layouts worked out from it repeat
    // exactly. Either pointer may be null when the caller needs one measure only.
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
    Note(EOperation::Show3StateConfirmMessageBox, hDialogParent, szMessage, szTitle);
    m_MessageBoxes.push_back({Name(EOperation::Show3StateConfirmMessageBox), BoxParent(hDialogParent), Text(szMessage), Text(szTitle)});
    // Without a queued answer the result is -1. These answers have their own queue, so they do not
    // mix with those of the yes/no boxes.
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
        // The lock is held in an inner scope, because ShowConfirm takes it again by itself. The
        // early return also leaves no entry in the list of message boxes.
        TLock lock(m_Lock);
        if (m_Dialogs.count(hDialogParent) == 0)
        {
            // Only over a known dialog: nothing is shown and no answer is used.
            Note(EOperation::ShowInformationConfirmMessageBox, hDialogParent, szMessage, szTitle);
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
    Note(EOperation::CompareFilePath, szFilePath1, szFilePath2);
    // The paths are compared byte by byte, so case and separators count and nothing is looked up
    // on disk. Null counts as an empty path, and the sign of the result gives the order.
    return std::strcmp(szFilePath1 == nullptr ? "" : szFilePath1, szFilePath2 == nullptr ? "" : szFilePath2);
}

CQDString CTestPlatform::ShowOpenFolderDialog(DUI_PLATFORM_CONTROL hDialogParent, const char* szTitle,
                                              const char* szDefPath)
{
    TLock lock(m_Lock);
    Note(EOperation::ShowOpenFolderDialog, hDialogParent, szTitle, szDefPath);
    // With no answer queued an empty default string is returned, and the queue is not touched.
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
    // The list is flattened to one text for the record, with a colon inside a pair and a bar
    // between pairs, as in "a:b|c:d", because a list has no stream form of its own.
    for (const DUI_FILE_TYPE& type : types)
        strTypes += std::string(strTypes.empty() ? "" : "|") + type.first.GetBuffer() + ":" + type.second.GetBuffer();
    Note(EOperation::ShowSaveOpenFileDialog, hDialogParent, szTitle, szDefPath, strTypes, bOpen);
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
    Change(EOperation::AddColumn, QD_TEST_ARGS(szControlType, hControl, szCaption, nWidth), hControl,
           [&](Record& c) { MoreOf(c).GetExtra().columns.emplace_back(Text(szCaption), nWidth); });
}

void CTestPlatform::Sort(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nColumn, int eOrder)
{
    TLock lock(m_Lock);
    Note(EOperation::Sort, szControlType, hControl, nColumn, eOrder);
    Record* pControl = Find(hControl);
    // Order 0 leaves the entries as they are, 1 sorts upwards and any other value downwards.
    if (pControl == nullptr || pControl->pMore == nullptr || eOrder == 0)
        return;
    const bool bAscending = eOrder == 1;
    CEntryList& entries = pControl->pMore->entries;
    // The sort compares bytes, so capital letters come before small ones. For the downward order
    // the operands are swapped instead of the result being negated: equal texts must compare as
    // not less both ways, or the comparison would break the rules of std::stable_sort.
    std::stable_sort(entries.begin(), entries.end(), [&](const CText& a, const CText& b) {
        return bAscending ? a.View() < b.View() : b.View() < a.View();
    });
}

void CTestPlatform::InsertString(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nIndex,
                                 const char* szValue)
{
    TLock lock(m_Lock);
    Note(EOperation::InsertString, szControlType, hControl, nIndex, szValue);
    Record* pControl = Find(hControl);
    if (pControl == nullptr)
        return;
    CEntryList& entries = MoreOf(*pControl).entries;
    const int nCount = static_cast<int>(entries.size());
    // The index is brought into range instead of being refused: in a list of 3 entries, -1 inserts
    // at the front and 10 at the end.
    const int nAt = nIndex < 0 ? 0 : std::min(nIndex, nCount);
    entries.Insert(m_EntryPool, static_cast<size_t>(nAt), szValue);
}

void CTestPlatform::RemoveAt(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nIndex)
{
    TLock lock(m_Lock);
    Note(EOperation::RemoveAt, szControlType, hControl, nIndex);
    Record* pControl = Find(hControl);
    Record::SMore* pMore = pControl != nullptr ? pControl->pMore : nullptr;
    if (pMore == nullptr || nIndex < 0 || nIndex >= static_cast<int>(pMore->entries.size()))
        return;
    pMore->entries.Erase(static_cast<size_t>(nIndex));
    // The selection follows its entry. With entry 3 selected, removing 1 makes it 2, removing 3
    // clears it, and removing 5 leaves it at 3.
    if (pMore->nSelected == nIndex)
        pMore->nSelected = -1;
    else if (pMore->nSelected > nIndex)
        --pMore->nSelected;
}

void CTestPlatform::AddItemString(const char* szControlType, DUI_PLATFORM_CONTROL hControl, const char* szValue)
{
    Change(EOperation::AddItemString, QD_TEST_ARGS(szControlType, hControl, szValue), hControl,
           [&](Record& c) { MoreOf(c).entries.PushBack(m_EntryPool, szValue); });
}

void CTestPlatform::RemoveAll(const char* szControlType, DUI_PLATFORM_CONTROL hControl)
{
    Change(EOperation::RemoveAll, QD_TEST_ARGS(szControlType, hControl), hControl, [&](Record& c) {
        if (c.pMore == nullptr)
            return;
        c.pMore->entries.Clear();
        if (c.pMore->pExtra != nullptr)
            c.pMore->pExtra->cells.clear();
        // Reset together with the entries and cells. The columns set up by AddColumn stay, so the
        // list can be filled again.
        c.pMore->nSelected = -1;
    });
}

int CTestPlatform::GetCount(const char* szControlType, DUI_PLATFORM_CONTROL hControl)
{
    return Query(EOperation::GetCount, QD_TEST_ARGS(szControlType, hControl), hControl, 0,
                 [](Record& c) { return c.pMore != nullptr ? static_cast<int>(c.pMore->entries.size()) : 0; });
}

void CTestPlatform::SelectItem(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nIndex)
{
    TLock lock(m_Lock);
    Note(EOperation::SelectItem, szControlType, hControl, nIndex);
    Record* pControl = Find(hControl);
    // Without entries nothing is or becomes selected.
    if (pControl == nullptr || pControl->pMore == nullptr)
        return;
    Record::SMore& more = *pControl->pMore;
    // An index outside the list clears the selection instead of keeping the old one, so nSelected
    // is either -1 or a valid entry.
    more.nSelected = nIndex >= 0 && nIndex < static_cast<int>(more.entries.size()) ? nIndex : -1;
}

void CTestPlatform::UpSelected(const char* szControlType, DUI_PLATFORM_CONTROL hControl)
{
    TLock lock(m_Lock);
    Note(EOperation::UpSelected, szControlType, hControl);
    Record* pControl = Find(hControl);
    // Covers both no selection (-1) and the first entry (0), which has no place above it.
    if (pControl == nullptr || pControl->pMore == nullptr || pControl->pMore->nSelected <= 0)
        return;
    Record::SMore& more = *pControl->pMore;
    int& nAt = more.nSelected;
    // The entry changes places with its neighbour and the selection moves with it, so the same
    // text stays selected and the call can be repeated up to the top.
    std::swap(more.entries[nAt], more.entries[nAt - 1]);
    --nAt;
}

void CTestPlatform::DownSelected(const char* szControlType, DUI_PLATFORM_CONTROL hControl)
{
    TLock lock(m_Lock);
    Note(EOperation::DownSelected, szControlType, hControl);
    Record* pControl = Find(hControl);
    if (pControl == nullptr || pControl->pMore == nullptr)
        return;
    Record::SMore& more = *pControl->pMore;
    // The last entry cannot go further down: with 3 entries, a selection of 2 gives 3 >= 3 and the
    // call changes nothing.
    if (more.nSelected < 0 || more.nSelected + 1 >= static_cast<int>(more.entries.size()))
        return;
    int& nAt = more.nSelected;
    std::swap(more.entries[nAt], more.entries[nAt + 1]);
    ++nAt;
}

void CTestPlatform::ClearSelected(const char* szControlType, DUI_PLATFORM_CONTROL hControl)
{
    Change(EOperation::ClearSelected, QD_TEST_ARGS(szControlType, hControl), hControl,
           [&](Record& c) {
               if (c.pMore != nullptr)
                   c.pMore->nSelected = -1;
           });
}

int CTestPlatform::GetSelectedIndex(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nIndex)
{
    TLock lock(m_Lock);
    Note(EOperation::GetSelectedIndex, szControlType, hControl, nIndex);
    Record* pControl = Find(hControl);
    // One entry at most is selected.
    if (pControl == nullptr || pControl->pMore == nullptr || nIndex != 0)
        return -1;
    return pControl->pMore->nSelected;
}

int CTestPlatform::GetSelectedCount(const char* szControlType, DUI_PLATFORM_CONTROL hControl)
{
    return Query(EOperation::GetSelectedCount, QD_TEST_ARGS(szControlType, hControl), hControl, -1,
                 [](Record& c) { return c.pMore != nullptr && c.pMore->nSelected >= 0 ? 1 : 0; });
}

// ---- events ----

void CTestPlatform::PostControlEvent(const char* szControlType, DUI_PLATFORM_CONTROL hControl, int nEventId,
                                     void* pParam)
{
    IDUICtrlEventIF* pEventIF = nullptr;
    {
        TLock lock(m_Lock);
        // pParam is left out of the record, since a pointer value would differ from run to run.
        Note(EOperation::PostControlEvent, szControlType, hControl, nEventId);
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
    // The event is recorded and not passed on to any handler; RaiseUserEvent is the way for a test
    // to reach one.
    Note(EOperation::DUIEventCallback, hControl, szEventName);
}
