// QDStdShare - base library
// QDString: storage, comparison, search, substrings, trimming, numbers and hexadecimal text.
#include "QDString.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "QDException.h"
#include "QDHexDigit.h"
#include "QDStream.h"

namespace
{
constexpr int kBlockStep = 64;                 // storage grows in steps of this many bytes
constexpr int kAllocateFailureLine = 1516;     // line value reported by a failed Allocate
constexpr long long kBlockHeader = 8;          // the largest capacity leaves room for this much

// Zero and the other control bytes count as blanks here, so trimming removes them too. Bytes from
// 0x80 up do not, which keeps the pieces of a multi-byte UTF-8 character from being cut off. The
// parameter is unsigned because a signed char above 0x7F would be negative and pass the first
// test.
bool IsSpaceByte(unsigned char c) { return c <= 0x20 || c == 0x7F; }

bool IsNumberByte(char c) { return (c >= '0' && c <= '9') || c == ',' || c == '.'; }

// A word read or written at any alignment.
template <class TWord>
TWord LoadWord(const char* p)
{
    TWord word;
    std::memcpy(&word, p, sizeof(word));
    return word;
}

template <class TWord>
void StoreWord(char* p, TWord word)
{
    std::memcpy(p, &word, sizeof(word));
}

// Whether a byte of the word is zero.
template <class TWord>
bool HasZeroByte(TWord word)
{
    constexpr TWord kOnes = static_cast<TWord>(~TWord{0}) / 0xFF;
    // Subtracting one from a zero byte borrows and sets its top bit; the mask with ~word drops
    // bytes whose top bit was set before. With 32 bits, 0x61006263 - 0x01010101 is 0x5FFF6162, and
    // the masks leave 0x00800000, so the answer is yes. A borrow may also mark a byte above the
    // zero one, so the result tells whether there is a zero, not where.
    return ((word - kOnes) & ~word & (kOnes << 7)) != 0;
}

// Copies n bytes (at most 32) in overlapping moves of fixed sizes, all loaded before any is
// stored: a text that fits in the object is copied without a call. Returns whether one of the
// bytes is zero, read from the loaded words, so the copy need not be scanned again.
bool CopyShort(char* dst, const char* src, int n)
{
    // The last two words are addressed from the end, so they overlap the first two unless n is 32.
    // For n = 20 the loads cover bytes 0-7, 8-15, 4-11 and 12-19. More than 32 bytes would leave a
    // gap in the middle that is neither copied nor tested.
    if (n >= 16)
    {
        const auto head = LoadWord<uint64_t>(src), middle = LoadWord<uint64_t>(src + 8);
        const auto tail = LoadWord<uint64_t>(src + n - 16), last = LoadWord<uint64_t>(src + n - 8);
        StoreWord(dst, head);
        StoreWord(dst + 8, middle);
        StoreWord(dst + n - 16, tail);
        StoreWord(dst + n - 8, last);
        return HasZeroByte(head) || HasZeroByte(middle) || HasZeroByte(tail) || HasZeroByte(last);
    }
    if (n >= 8)
    {
        const auto head = LoadWord<uint64_t>(src), tail = LoadWord<uint64_t>(src + n - 8);
        StoreWord(dst, head);
        StoreWord(dst + n - 8, tail);
        return HasZeroByte(head) || HasZeroByte(tail);
    }
    if (n >= 4)
    {
        const auto head = LoadWord<uint32_t>(src), tail = LoadWord<uint32_t>(src + n - 4);
        StoreWord(dst, head);
        StoreWord(dst + n - 4, tail);
        return HasZeroByte(head) || HasZeroByte(tail);
    }
    // One to three bytes are covered by the same three indexes: n = 1 uses 0, 0, 0; n = 2 uses 0,
    // 1, 1; n = 3 uses 0, 1, 2.
    if (n > 0)
    {
        const char first = src[0], middle = src[n / 2], last = src[n - 1];
        dst[0] = first;
        dst[n / 2] = middle;
        dst[n - 1] = last;
        return first == 0 || middle == 0 || last == 0;
    }
    return false;
}

// How many of the first n bytes are ASCII characters (1 to 0x7F), a word at a time.
int AsciiRun(const unsigned char* text, long long n)
{
    constexpr uint64_t kOnes = ~uint64_t{0} / 0xFF;
    long long run = 0;
    for (; run + 8 <= n; run += 8)
    {
        const uint64_t word = LoadWord<uint64_t>(reinterpret_cast<const char*>(text + run));
        // The word itself shows bytes from 0x80 up and the subtraction shows zero bytes, so one
        // test catches both ends of the ASCII range. It does not say which byte failed; the byte
        // loop below finds that, and also handles the last bytes that do not fill a word.
        if (((word | ((word - kOnes) & ~word)) & (kOnes << 7)) != 0)
            break;
    }
    while (run < n && text[run] != 0 && text[run] < 0x80)
        ++run;
    return static_cast<int>(run);
}

int32_t ClampToInt32(long long v)
{
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}
}  // namespace

// ---- construction -------------------------------------------------------------------------------

CQDString::CQDString(char ch, int charset) : CQDString(charset)
{
    if (ch != 0)
        SetData(&ch, 1, QD_CHARSET_NONE);
}

CQDString::CQDString(const void* data, int bytes, int charset) : CQDString(charset)
{
    // SetData on a string of that charset; a new string's storage holds nothing the data may share.
    if (bytes >= 1 && data != nullptr)
        StoreText(static_cast<const char*>(data), bytes, true);
}

CQDString::CQDString(const CQDString& other) : CQDString(QD_CHARSET_UTF8)
{
    // What assigning the other to a new UTF-8 string gives: with a block and a charset of its own,
    // the other's charset and its text up to the first zero unit.
    if (other.m_nCapacity == 0 || other.m_eCharset == QD_CHARSET_NONE)
    {
        *this = other;
        return;
    }
    m_eCharset = other.m_eCharset;
    // The unit size must be set before StoreText, which uses it for the room it asks for, the scan
    // for a zero unit and the width of the terminator.
    SetCharSize(CharSizeOf(m_eCharset));
    if (other.m_nLength >= 1)
        StoreText(other.Text(), other.m_nLength, !CopiesWhole(other));
}

CQDString::CQDString(CQDString&& other) : CQDString(QD_CHARSET_UTF8)
{
    // The block can move only if a copy would give the same text. Otherwise this is a plain copy
    // and the other string keeps its contents, so a caller must not count on the source being
    // empty afterwards.
    if (other.m_nCapacity == 0 || other.m_eCharset == QD_CHARSET_NONE || !IsWholeText(other))
    {
        *this = static_cast<const CQDString&>(other);
        return;
    }
    m_eCharset = other.m_eCharset;
    SetCharSize(other.CharSize());
    TakeStorage(other);
}

// ---- storage ------------------------------------------------------------------------------------

void CQDString::WriteTerminator(int at)
{
    // One-byte units, nearly every string: a store in place of a call.
    if (CharSize() == 1)
        m_pText[at] = 0;
    else
        std::memset(m_pText + at, 0, static_cast<size_t>(CharSize()));
}

// Puts the string into its starting state: no heap block, empty text, capacity 0. Capacity 0 means
// that no block was ever asked for, a state that assignment, searching and IsNumeric tell apart
// from an empty text with storage. The charset and unit size stay as they are.
void CQDString::ResetToLocal()
{
    if (m_pText != m_szLocal)
        std::free(m_pText);
    m_pText = m_szLocal;
    // The four zero bytes let the empty local buffer be read as terminated text even with units
    // wider than one byte.
    std::memset(m_szLocal, 0, 4);
    m_nLength = 0;
    m_nCapacity = 0;
    SetWhole(true);
    SetAscii(true);
}

// Makes room for need bytes, terminator included. With keepText the old bytes survive; without it
// they may be dropped, and are dropped whenever the capacity has to grow. It does not write a
// terminator in new storage, so the callers do that after it returns. The failure exception is
// thrown as a pointer, so it has to be caught as one.
void CQDString::Reserve(long long need, bool keepText)
{
    if (m_nCapacity >= need)
    {
        // Capacity can be 64 while the text still sits in the smaller local buffer, so enough
        // capacity alone does not prove there is room. A heap block has its full capacity; a local
        // text has kLocalBytes.
        if (m_pText != m_szLocal || need <= kLocalBytes)
            return;
        // The text outgrows the local buffer within the capacity it has: it moves to a heap block
        // of that capacity, unchanged.
        void* p = std::malloc(static_cast<size_t>(m_nCapacity));
        if (p == nullptr)
            throw new EQDMemoryAllocException("QDStd", "QDString", kAllocateFailureLine);
        std::memcpy(p, m_szLocal, static_cast<size_t>(kLocalBytes));
        m_pText = static_cast<char*>(p);
        return;
    }
    // Rounds up to a multiple of 64: a need of 70 gives (70 + 63) / 64 * 64 = 128. The sum is made
    // in 64 bits, so a need near the 32-bit limit reaches the check below without wrapping.
    const long long capacity = (need + kBlockStep - 1) / kBlockStep * kBlockStep;
    if (!keepText)
        ResetToLocal();
    if (capacity > INT32_MAX - kBlockHeader)
        throw new EQDMemoryAllocException("QDStd", "QDString", kAllocateFailureLine);
    if (m_nCapacity == 0 && need <= kLocalBytes)
    {
        // A first block for a short text: the local buffer serves, the text is still empty.
        m_nCapacity = static_cast<int32_t>(capacity);
        return;
    }
    void* p = std::malloc(static_cast<size_t>(capacity));
    if (p == nullptr)
        throw new EQDMemoryAllocException("QDStd", "QDString", kAllocateFailureLine);
    // The copy is made before the old block is freed, and a failed allocation above throws before
    // either, so with keepText the old text is still intact after a failure. The old terminator is
    // not copied.
    if (keepText && m_nLength > 0)
        std::memcpy(p, m_pText, static_cast<size_t>(m_nLength));
    if (m_pText != m_szLocal)
        std::free(m_pText);
    m_pText = static_cast<char*>(p);
    m_nCapacity = static_cast<int32_t>(capacity);
    if (!keepText)
        m_nLength = 0;
}

void CQDString::Allocate(int bytes)
{
    if (bytes < 0)
        bytes = 0;
    const long long need = static_cast<long long>(bytes) + CharSize();
    // Must be read before Reserve changes the capacity. Only grown storage gets an empty text
    // here; if the capacity was already enough, the old text and length stay until the caller
    // overwrites them.
    const bool fresh = m_nCapacity < need;
    Reserve(need, false);
    if (fresh)
        WriteTerminator(0);
}

// Empties the text but keeps the storage for the next one, unlike Free, which gives a heap block
// back. With capacity 0 the text is empty already and there is nothing to write.
void CQDString::Clear()
{
    if (m_nCapacity == 0)
        return;
    m_nLength = 0;
    SetWhole(true);
    SetAscii(true);
    WriteTerminator(0);
}

void CQDString::Free() { ResetToLocal(); }

void CQDString::Empty() { Clear(); }

// Relabels the text: the bytes stay as they are and nothing is converted. What changes is the unit
// size, and with it what the flags may claim and how wide the terminator must be.
void CQDString::SetCharset(int charset)
{
    if (charset == m_eCharset)
        return;
    m_eCharset = charset;
    // The unit size is kept apart from the charset, so this still reads the old one although
    // m_eCharset has just changed.
    const int oldSize = CharSize();
    SetCharSize(CharSizeOf(charset));
    // Bytes without a zero hold no zero 16-bit unit either; the other way round nothing is known.
    if (oldSize == 2 && CharSize() != 2)
        SetWhole(false);
    if (CharSize() != 1)
        SetAscii(false);
    // A wider terminator must still fit behind the text.
    if (m_nCapacity != 0 && CharSize() > oldSize)
    {
        Reserve(static_cast<long long>(m_nLength) + CharSize(), true);
        WriteTerminator(m_nLength);
    }
}

void CQDString::SetData(const void* data, int bytes, int charset)
{
    // The source may lie inside this string's own storage: copy it out before the storage moves.
    const char* src = static_cast<const char*>(data);
    // The copy made by SetOwnData lies outside this storage, so when it calls back into SetData
    // this test fails and the store goes ahead; the recursion is one level deep.
    if (src != nullptr && bytes >= 1 && src >= m_pText && src < m_pText + GetStorageBytes())
        return SetOwnData(src, bytes, charset);
    // Comes before the empty check, so setting an empty text still changes the charset.
    // QD_CHARSET_NONE means keep the current one.
    if (charset != QD_CHARSET_NONE && charset != m_eCharset)
        SetCharset(charset);
    if (bytes < 1 || src == nullptr)
        return Clear();
    StoreText(src, bytes, true);
}

void CQDString::SetOwnData(const char* src, int bytes, int charset)
{
    // Before the charset, which may move the storage for a wider terminator.
    const std::vector<char> alias(src, src + bytes);
    SetData(alias.data(), bytes, charset);
}


// The common end of the paths that replace the text. It expects at least one byte, a source
// outside this string's storage, and the charset already set. The text ends at the first zero unit
// if bScan is set; a caller that passes false promises that there is none, since the whole flag is
// set below without a check.
void CQDString::StoreText(const char* src, int bytes, bool bScan)
{
    const long long need = static_cast<long long>(bytes) + CharSize();
    if (m_nCapacity == 0 && need <= kLocalBytes)
        m_nCapacity = kBlockStep;  // a first block for a short text: the object holds it
    else if (need > GetStorageBytes() || need > m_nCapacity)
        Allocate(bytes);
    int length = bytes;
    // ASCII bytes hold no zero: such a text needs no other scan.
    const bool ascii = CharSize() == 1 && AsciiRun(reinterpret_cast<const unsigned char*>(src), bytes) == bytes;
    if (m_pText == m_szLocal)
    {
        // Bytes without a zero hold no zero unit of any size: most short texts are not scanned.
        if (CopyShort(m_pText, src, bytes) && bScan)
            length = ScanLength(src, bytes, CharSize());
    }
    else
    {
        std::memcpy(m_pText, src, static_cast<size_t>(bytes));
        if (bScan && !ascii)
            length = ScanLength(src, bytes, CharSize());
    }
    // Written behind the copied bytes, not at the text's end. For the five bytes 'a' 'b' 0 'c' 'd'
    // the length becomes 2, the zero found there ends the text, and this terminator goes to offset
    // 5.
    WriteTerminator(bytes);
    m_nLength = length;
    SetWhole(true);
    // The flag errs to the cautious side. If a zero cut the text short, it is false even when the
    // kept part is ASCII; later calls then count the slow way with the same result.
    SetAscii(ascii);
}

// Returns the length in bytes up to the first zero unit. Sixteen-bit units are tested as aligned
// pairs: 41 00 00 42 has no zero unit and gives 4, while 41 00 00 00 42 00 gives 2. An odd byte at
// the end is kept if no zero unit comes before it: five bytes without one give 5. Other unit sizes
// end at the first zero byte.
int CQDString::ScanLength(const char* text, int bytes, int charSize)
{
    if (charSize == 2)
    {
        const int units = bytes / 2;
        int length = 0;
        while (length < units && (text[2 * length] != 0 || text[2 * length + 1] != 0))
            ++length;
        return length == units ? bytes : 2 * length;
    }
    const void* zero = std::memchr(text, 0, static_cast<size_t>(bytes));
    return zero == nullptr ? bytes : static_cast<int>(static_cast<const char*>(zero) - text);
}

void CQDString::Assign(const void* data, int bytes, const char* charsetName)
{
    int charset = QD_CHARSET_NONE;
    // A null or empty name keeps the charset the string has.
    if (charsetName != nullptr && charsetName[0] != 0)
        charset = CQDIconvWrapper::GetCharsetFromName(charsetName);
    SetData(data, bytes, charset);
}

void CQDString::Append(const void* data, int bytes)
{
    if (bytes < 1 || data == nullptr)
        return;
    const char* src = static_cast<const char*>(data);
    // Unlike SetData, appending does not stop at a zero: the bytes go in whole and the length
    // counts them, so the whole flag has to be dropped if one is zero. Once the flag is gone there
    // is nothing left to protect and the scan is skipped.
    AppendText(src, bytes, IsWhole() && std::memchr(src, 0, static_cast<size_t>(bytes)) == nullptr);
}

void CQDString::AppendText(const char* src, int bytes, bool bNoZero)
{
    std::vector<char> alias;
    // Appending a string to itself, or a part of its own buffer, would read freed memory if
    // Reserve moved the block. The bytes are set aside first, and the vector outlives the copy
    // below.
    if (src >= m_pText && src < m_pText + GetStorageBytes())
    {
        alias.assign(src, src + bytes);
        src = alias.data();
    }
    const int length = m_nLength;
    if (m_nCapacity == 0)
        Allocate(bytes);
    else
        Reserve(static_cast<long long>(length) + bytes + CharSize(), true);
    std::memcpy(m_pText + length, src, static_cast<size_t>(bytes));
    m_nLength = length + bytes;
    // Nonzero bytes make no zero unit, however they pair with the bytes before them.
    if (!bNoZero)
        SetWhole(false);
    // Only the new bytes are scanned; the flag already vouches for the ones before them. This
    // keeps building a text piece by piece from rescanning it at each step.
    SetAscii(IsAscii() && CharSize() == 1 &&
             AsciiRun(reinterpret_cast<const unsigned char*>(m_pText + length), bytes) == bytes);
    WriteTerminator(length + bytes);
}

// ---- assignment ---------------------------------------------------------------------------------

CQDString& CQDString::operator=(const CQDString& other)
{
    if (this == &other)
        return *this;
    if (other.m_nCapacity != 0)
    {
        // SetData of the other's text and charset; two strings never share storage, and the other's
        // flag may spare the scan.
        if (other.m_eCharset != QD_CHARSET_NONE && other.m_eCharset != m_eCharset)
            SetCharset(other.m_eCharset);
        if (other.m_nLength < 1)
            Clear();
        else
            StoreText(other.Text(), other.m_nLength, !CopiesWhole(other));
    }
    else
    {
        // The other never had a block, so its charset is taken over as it is, even
        // QD_CHARSET_NONE. In the branch above, QD_CHARSET_NONE leaves this string's charset
        // alone.
        Clear();
        SetCharset(other.m_eCharset);
    }
    return *this;
}

bool CQDString::IsWholeText(const CQDString& other)
{
    // The length a copy's SetData finds: up to the first zero 16-bit unit, else the first zero byte;
    // an odd length of 16-bit units is never the whole.
    const int bytes = other.GetLength();
    if (other.CharSize() == 2 && bytes % 2 != 0)
        return false;
    return other.IsWhole() || ScanLength(other.Text(), bytes, other.CharSize()) == bytes;
}

CQDString& CQDString::operator=(CQDString&& other)
{
    if (this == &other)
        return *this;
    // A copy takes the other's charset and text; where that is exactly the other's block, the
    // block itself moves over.
    if (other.m_nCapacity == 0 || other.m_eCharset == QD_CHARSET_NONE || !IsWholeText(other))
        return *this = static_cast<const CQDString&>(other);
    // These are set directly, without SetCharset: that would adjust flags and terminator for the
    // old text, which TakeStorage is about to drop.
    m_eCharset = other.m_eCharset;
    SetCharSize(other.CharSize());
    TakeStorage(other);
    return *this;
}

// Takes over the other's text and leaves the other empty. The callers set the charset and unit
// size first and rule out self-assignment; with the same object on both sides the opening reset
// would destroy the text.
void CQDString::TakeStorage(CQDString& other)
{
    ResetToLocal();
    // A local text lies inside the other object, so its bytes are copied; taking the pointer would
    // tie this string to the other's lifetime. A heap block changes owner by its pointer.
    if (other.m_pText == other.m_szLocal)
        std::memcpy(m_szLocal, other.m_szLocal, static_cast<size_t>(kLocalBytes));
    else
        m_pText = other.m_pText;
    m_nLength = other.m_nLength;
    m_nCapacity = other.m_nCapacity;
    SetWhole(other.IsWhole());
    SetAscii(other.IsAscii());
    // Must come before the reset, which frees whatever m_pText points to outside the local buffer.
    // Without it the block that now belongs to this string would be freed.
    other.m_pText = other.m_szLocal;
    other.ResetToLocal();
}

CQDString& CQDString::operator=(const char* text)
{
    // The length of a zero-terminated text ends before its first zero: no unit of it is zero.
    const int bytes = GetStrLength(text);
    if (bytes < 1)
        Clear();
    else if (text >= m_pText && text < m_pText + GetStorageBytes())
        SetData(text, bytes, QD_CHARSET_NONE);
    else
        StoreText(text, bytes, false);
    return *this;
}

CQDString& CQDString::operator=(const unsigned short* text)
{
    if (text == nullptr)
        Clear();
    else
        SetData(text, 2 * GetWStrLength(text), QD_CHARSET_NONE);
    return *this;
}

CQDString& CQDString::operator=(char ch)
{
    if (ch == 0)
        Clear();
    else
        SetData(&ch, 1, QD_CHARSET_NONE);
    return *this;
}

CQDString& CQDString::operator+=(const char* text)
{
    const int bytes = GetStrLength(text);
    if (bytes >= 1)
        AppendText(text, bytes, true);
    return *this;
}

CQDString& CQDString::operator+=(const unsigned short* text)
{
    if (text != nullptr)
        Append(text, 2 * GetWStrLength(text));
    return *this;
}

CQDString& CQDString::operator+=(const CQDString& other)
{
    // The other's flag in one-byte units says that none of its bytes is zero.
    if (other.m_nCapacity != 0 && other.GetLength() >= 1)
        AppendText(other.Text(), other.GetLength(), other.IsWhole() && other.CharSize() != 2);
    return *this;
}

CQDString& CQDString::operator+=(char ch)
{
    if (ch != 0)
        AppendText(&ch, 1, true);
    return *this;
}

// ---- access -------------------------------------------------------------------------------------

// ---- comparison ---------------------------------------------------------------------------------

void CQDString::ToUpperUnit(unsigned char* dst, const void* src, int size) const
{
    std::memcpy(dst, src, static_cast<size_t>(size));
    int nonZero = 0;
    int at = -1;
    for (int i = 0; i < size; ++i)
    {
        if (dst[i] != 0)
        {
            ++nonZero;
            at = i;
        }
    }
    if (nonZero != 1)
        return;
    if (at == 0 || (dst[0] == 0 && at == size - 1))
    {
        if (dst[at] >= 'a' && dst[at] <= 'z')
            dst[at] = static_cast<unsigned char>(dst[at] - 0x20);
    }
}

// Gives a negative, zero or positive result; its size means nothing. The order is that of the
// bytes in memory, not of character values: in little-endian UTF-16, U+0100 (00 01) sorts before
// 'A' (41 00). Empty sides are settled first, before data is read.
int CQDString::CompareBytes(const void* data, int bytes, bool noCase) const
{
    const int b = GetLength();
    if (bytes == 0)
        return b > 0 ? 1 : 0;
    if (b == 0)
        return -1;
    const unsigned char* mine = reinterpret_cast<const unsigned char*>(Text());
    const unsigned char* theirs = static_cast<const unsigned char*>(data);
    const int unit = CharSize();
    if (!noCase && unit > 0)
    {
        // Unit by unit in one call: the first differing byte decides either way.
        const int shorter = b < bytes ? b : bytes;
        // Only whole units are compared. With 16-bit units and a shorter side of 5 bytes that is
        // 4; what is left over counts through the lengths alone. When the common part is equal the
        // longer text is greater: "abc" against "abcd" gives 3 - 4 = -1.
        const int whole = shorter - shorter % unit;
        const int r = std::memcmp(mine, theirs, static_cast<size_t>(whole));
        return r != 0 ? r : b - bytes;
    }
    int pos = 0;
    unsigned char ua[8];
    unsigned char ub[8];
    while (b - pos >= unit && bytes - pos >= unit)
    {
        int r;
        if (noCase)
        {
            ToUpperUnit(ua, mine + pos, unit);
            ToUpperUnit(ub, theirs + pos, unit);
            r = std::memcmp(ua, ub, static_cast<size_t>(unit));
        }
        else
        {
            r = std::memcmp(mine + pos, theirs + pos, static_cast<size_t>(unit));
        }
        if (r != 0)
            return r;
        pos += unit;
    }
    return (b - pos) - (bytes - pos);
}

int CQDString::Compare(const CQDString& other) const
{
    return CompareBytes(other.GetBuffer(), other.GetLength(), false);
}

int CQDString::Compare(const char* text) const
{
    return CompareBytes(text, GetStrLength(text), false);
}

int CQDString::Compare(const unsigned short* text) const
{
    return CompareBytes(text, 2 * GetWStrLength(text), false);
}

int CQDString::CompareNoCase(const CQDString& other) const
{
    return CompareBytes(other.GetBuffer(), other.GetLength(), true);
}

int CQDString::CompareNoCase(const char* text) const
{
    return CompareBytes(text, GetStrLength(text), true);
}

int CQDString::CompareNoCase(const unsigned short* text) const
{
    return CompareBytes(text, 2 * GetWStrLength(text), true);
}

// ---- substrings ---------------------------------------------------------------------------------

CQDString CQDString::Mid(int first, int count) const
{
    const int length = GetLength();
    if (first < 0 || first >= length)
        return CQDString(QD_CHARSET_UTF8);
    CQDString result(m_eCharset);
    if (count < 1)
        return result;
    // Compared by subtraction because first + count could overflow when a caller passes a very
    // large count to mean the rest.
    if (count > length - first)
        count = length - first;
    result.SetData(Text() + first, count, m_eCharset);
    return result;
}

CQDString CQDString::Mid(int first) const { return Mid(first, GetLength() - first); }

bool CQDString::CanConvert() const { return CQDIconvWrapper::IsReady(); }

// Counts in UTF-16 units, so a character above U+FFFF takes two. UTF-16 text is cut directly,
// other text on its bytes where MidCharInPlace can do it, and the rest by way of UTF-16 and back.
// The last step calls this method on the UTF-16 copy, which takes the first branch, so it does not
// recurse further.
CQDString CQDString::MidChar(int first, int count) const
{
    if (m_eCharset == QD_CHARSET_UTF16 || m_eCharset == QD_CHARSET_UTF16BE || m_eCharset == QD_CHARSET_UTF16LE)
    {
        // Multiplied in 64 bits and then capped: a huge count would otherwise wrap to a negative
        // one and give an empty part instead of the rest.
        const long long from = static_cast<long long>(first) * CharSize();
        const long long n = static_cast<long long>(count) * CharSize();
        return Mid(static_cast<int>(from > INT32_MAX ? INT32_MAX : from), static_cast<int>(n > INT32_MAX ? INT32_MAX : n));
    }
    // Without a converter there is nothing to count in; work on the bytes as they are.
    if (!CanConvert())
        return Mid(first, count);
    CQDString part(m_eCharset);
    if (MidCharInPlace(first, count, part))
        return part;
    CQDString wide = Convert(QD_CHARSET_UTF16, true);
    // A result in another charset is taken as a failed conversion, and the numbers are then
    // applied to bytes.
    if (wide.GetCharset() != QD_CHARSET_UTF16)
        return Mid(first, count);
    return wide.MidChar(first, count).Convert(m_eCharset, true);
}

// The count is in bytes, which is never less than the characters left, so it serves as an upper
// bound that the cut trims to the real end.
CQDString CQDString::MidChar(int first) const { return MidChar(first, GetLength() - first); }

int CQDString::GetCharLength() const
{
    if (m_eCharset == QD_CHARSET_UTF16 || m_eCharset == QD_CHARSET_UTF16BE || m_eCharset == QD_CHARSET_UTF16LE)
        return CharSize() > 0 ? GetLength() / CharSize() : GetLength();
    if (!CanConvert())
        return GetLength();
    const unsigned char* text = reinterpret_cast<const unsigned char*>(Text());
    const bool bUtf8 = m_eCharset == QD_CHARSET_UTF8;
    if ((bUtf8 || m_eCharset == QD_CHARSET_ASCII) && IsAscii())
        return m_nLength;
    if (bUtf8 || m_eCharset == QD_CHARSET_ASCII)
    {
        long long units = 0;
        int pos = 0;
        do
        {
            const int run = AsciiRun(text + pos, m_nLength - pos);
            pos += run;
            units += run;
        } while (pos < m_nLength && AdvancePlainChar(text, m_nLength, bUtf8, pos, units));
        // The count holds only if the walk reached the end. If it stopped early, it is dropped and
        // the whole text is counted after conversion.
        if (pos == m_nLength)
            return static_cast<int>(units);
    }
    CQDString wide = Convert(QD_CHARSET_UTF16, true);
    if (wide.GetCharset() != QD_CHARSET_UTF16)
        return GetLength();
    return wide.GetCharLength();
}

// The return value tells whether the question was settled here. True means part holds the answer,
// which may be empty; false means part was not touched and the caller has to convert.
bool CQDString::MidCharInPlace(int first, int count, CQDString& part) const
{
    // UTF-8 and ASCII text whose characters all come back unchanged from UTF-16: the characters
    // are counted on the bytes, as UTF-16 units, and the part is a copy of its bytes. Anything
    // else up to the end of the part (and a part that would split a surrogate pair) is left to
    // the conversion.
    const bool bUtf8 = m_eCharset == QD_CHARSET_UTF8;
    if (!bUtf8 && m_eCharset != QD_CHARSET_ASCII)
        return false;
    if (first < 0 || count < 1)
        return true;
    if (IsAscii())
    {
        // One byte per character.
        if (first < m_nLength)
            part.StoreText(Text() + first, std::min(count, m_nLength - first), false);
        return true;
    }
    const unsigned char* text = reinterpret_cast<const unsigned char*>(Text());
    long long units = 0;
    int pos = 0;
    while (units < first)
    {
        const int run = AsciiRun(text + pos, std::min<long long>(first - units, m_nLength - pos));
        pos += run;
        units += run;
        // Without this exit the call below would step over the first character of the part. With
        // the bytes 61 C3 A9 62 and first = 1, the run stops at offset 1, just where the part
        // begins.
        if (units == first)
            break;
        // The text ended before the part begins: the answer is an empty part, and no conversion
        // could change that.
        if (pos == m_nLength)
            return true;
        if (!AdvancePlainChar(text, m_nLength, bUtf8, pos, units))
            return false;
    }
    // A four-byte character counts as two units, so the walk can jump from first - 1 to first + 1.
    // The part would then start in the middle of a surrogate pair, which has no bytes of its own
    // in UTF-8.
    if (units != first)
        return false;
    const int start = pos;
    const long long end = static_cast<long long>(first) + count;
    while (units < end && pos < m_nLength)
    {
        const int run = AsciiRun(text + pos, std::min<long long>(end - units, m_nLength - pos));
        pos += run;
        units += run;
        if (units < end && pos < m_nLength && !AdvancePlainChar(text, m_nLength, bUtf8, pos, units))
            return false;
    }
    if (units > end)
        return false;
    // No scan for zeros is needed: both AsciiRun and AdvancePlainChar refuse a zero byte, so the
    // bytes walked over hold none.
    if (pos > start)
        part.StoreText(Text() + start, pos - start, false);
    return true;
}

// Steps over one well-formed character and adds the UTF-16 units it takes. On false neither pos
// nor units has changed, so the callers can tell where the walk stopped.
bool CQDString::AdvancePlainChar(const unsigned char* text, int length, bool bUtf8, int& pos, long long& units)
{
    const unsigned char lead = text[pos];
    if (lead != 0 && lead < 0x80)
    {
        ++pos;
        ++units;
        return true;
    }
    // Leads below C2 are zero, stray continuation bytes or overlong two-byte forms; leads above F4
    // would pass U+10FFFF. Outside UTF-8 a byte that is not ASCII ends the walk.
    if (!bUtf8 || lead < 0xC2 || lead > 0xF4)
        return false;
    const int size = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (length - pos < size)
        return false;
    // The second byte's range narrows after E0, ED, F0 and F4: no overlong form, no surrogate,
    // nothing above U+10FFFF.
    const unsigned char second = text[pos + 1];
    const unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    if (second < low || second > high)
        return false;
    for (int i = 2; i < size; ++i)
    {
        if ((text[pos + i] & 0xC0) != 0x80)
            return false;
    }
    // U+FEFF, U+FFFE and U+FFFF read as byte-order marks where a UTF-16 part begins with them.
    if (lead == 0xEF && ((second == 0xBB && text[pos + 2] == 0xBF) || (second == 0xBF && text[pos + 2] >= 0xBE)))
        return false;
    pos += size;
    // Characters above U+FFFF are the four-byte ones and need a surrogate pair. E2 82 AC adds 3
    // bytes and 1 unit, F0 9F 98 80 adds 4 bytes and 2 units.
    units += size == 4 ? 2 : 1;
    return true;
}

CQDString CQDString::Convert(int charset, bool discard) const
{
    return CQDIconvWrapper::Convert(m_eCharset, GetBuffer(), GetLength(), charset, discard);
}

CQDString CQDString::Convert(const char* charsetName, bool discard) const
{
    return Convert(CQDIconvWrapper::GetCharsetFromName(charsetName), discard);
}

// ---- search -------------------------------------------------------------------------------------

int CQDString::FindBytes(const void* pattern, int bytes, int start) const
{
    const int length = GetLength();
    if (m_nCapacity == 0 || bytes < 1 || pattern == nullptr)
        return -1;
    if (start < 0)
        start = 0;
    // Keeps the pattern inside the rest of the text, so last below is not before the first
    // candidate and the length given to memchr is at least 1.
    if (start >= length || bytes > length - start)
        return -1;
    // Candidates are the places of the pattern's first byte; the rest is compared there only.
    const char first = *static_cast<const char*>(pattern);
    const char* text = Text();
    // The last place where the pattern still fits. Looking for "abac" in "ababac" makes it offset
    // 2: offset 0 fails on the rest, memchr then goes from 1 to 2, and the match there is
    // returned.
    const char* last = text + (length - bytes);
    for (const char* p = text + start; p <= last;)
    {
        p = static_cast<const char*>(std::memchr(p, first, static_cast<size_t>(last - p) + 1));
        if (p == nullptr)
            return -1;
        if (bytes == 1 || std::memcmp(p + 1, static_cast<const char*>(pattern) + 1, static_cast<size_t>(bytes) - 1) == 0)
            return static_cast<int>(p - text);
        ++p;
    }
    return -1;
}

int CQDString::ReverseFindBytes(const void* pattern, int bytes, int start) const
{
    const int length = GetLength();
    if (m_nCapacity == 0 || bytes < 1 || pattern == nullptr)
        return -1;
    // start is the end of the searched part, not the first place tried: a match must finish at or
    // before it. In "a/b/c" a '/' is found at 3 with start -1, and at 1 with start 3, because
    // offset 3 is then outside. A negative start means the whole text.
    int limit = (start >= 0) ? (start > length ? length : start) : length;
    for (int p = limit - bytes; p >= 0; --p)
    {
        if (std::memcmp(Text() + p, pattern, static_cast<size_t>(bytes)) == 0)
            return p;
    }
    return -1;
}

int CQDString::Find(const CQDString& pattern, int start) const
{
    return FindBytes(pattern.GetBuffer(), pattern.GetLength(), start);
}

int CQDString::Find(const char* pattern, int start) const
{
    return FindBytes(pattern, GetStrLength(pattern), start);
}

int CQDString::Find(char pattern, int start) const
{
    // A zero is the terminator, not a character to look for. Without this test it would match a
    // zero byte inside 16-bit text.
    return pattern == 0 ? -1 : FindBytes(&pattern, 1, start);
}

int CQDString::Find(const unsigned short* pattern, int start) const
{
    return FindBytes(pattern, 2 * GetWStrLength(pattern), start);
}

int CQDString::Find(unsigned short pattern, int start) const
{
    return pattern == 0 ? -1 : FindBytes(&pattern, 2, start);
}

int CQDString::ReverseFind(const char* pattern, int start) const
{
    return ReverseFindBytes(pattern, GetStrLength(pattern), start);
}

int CQDString::ReverseFind(char pattern, int start) const
{
    return pattern == 0 ? -1 : ReverseFindBytes(&pattern, 1, start);
}

int CQDString::ReverseFind(const unsigned short* pattern, int start) const
{
    return ReverseFindBytes(pattern, 2 * GetWStrLength(pattern), start);
}

int CQDString::ReverseFind(unsigned short pattern, int start) const
{
    return pattern == 0 ? -1 : ReverseFindBytes(&pattern, 2, start);
}

int CQDString::Replace(const char* find, const char* with)
{
    const int findBytes = GetStrLength(find);
    // Nothing to replace leaves the string untouched. An empty pattern has to stop here as well,
    // since it could not move the search forward.
    if (findBytes == 0 || FindBytes(find, findBytes, 0) < 0)
        return 0;
    CQDString copy(*this);
    // Copying a string whose charset is QD_CHARSET_NONE gives a UTF-8 one, so the label is put
    // back; the parts cut from the copy then carry this string's charset.
    copy.SetCharset(m_eCharset);
    Empty();
    int count = 0;
    int a = 0;
    int p;
    while ((p = copy.FindBytes(find, findBytes, a)) >= 0)
    {
        *this += copy.Mid(a, p - a);
        *this += with;
        ++count;
        // The search goes on behind the match in the untouched copy, so a replacement that
        // contains the pattern is not replaced again and the loop ends. For "a-b-c" with "-" to
        // "+", a takes the values 0, 2 and 4, and the tail "c" is added after the loop.
        a = p + findBytes;
    }
    *this += copy.Mid(a);
    return count;
}

// ---- native-charset helpers ---------------------------------------------------------------------

bool CQDString::IsNativeCharset() const
{
    return m_eCharset == QD_CHARSET_ASCII || m_eCharset == QD_CHARSET_UTF8;
}

// Gives text whose ASCII characters are single bytes, for code that reads digits and letters.
// ASCII and UTF-8 already are that; without a converter the bytes come back as they are.
CQDString CQDString::AsReadable(int nativeCharset) const
{
    if (IsNativeCharset() || !CanConvert())
        return *this;
    return Convert(nativeCharset, true);
}

// The reverse of AsReadable: text comes in as UTF-8, of which ASCII is a part, and is stored in
// the charset this string has, which stays the same.
void CQDString::AssignFromNative(const char* text)
{
    if (IsNativeCharset() || !CanConvert())
    {
        *this = text;
        return;
    }
    CQDString utf8(text, QD_CHARSET_UTF8);
    *this = utf8.Convert(m_eCharset, true);
}

template <class TFn>
void CQDString::TransformNative(TFn fn)
{
    if (IsNativeCharset() || !CanConvert())
    {
        fn(*this);
        return;
    }
    CQDString utf8 = Convert(QD_CHARSET_UTF8, true);
    fn(utf8);
    *this = utf8.Convert(m_eCharset, true);
}

// ---- numbers ------------------------------------------------------------------------------------

bool CQDString::IsNumeric() const
{
    if (m_nCapacity == 0)
        return false;
    const CQDString text = AsReadable(QD_CHARSET_ASCII);
    const char* p = text.GetBuffer();
    for (int i = 0; p[i] != 0; ++i)
    {
        if (IsNumberByte(p[i]))
            continue;
        if (i == 0 && (p[i] == '+' || p[i] == '-'))
            continue;
        return false;
    }
    return true;
}

template <class T, class TRead>
T CQDString::ReadNumber(T def, TRead read) const
{
    if (GetLength() < 1 || !IsNumeric())
        return def;
    const CQDString text = AsReadable(QD_CHARSET_ASCII);
    return read(text.GetBuffer());
}

int32_t CQDString::ToLong(int32_t def) const
{
    // Read in 64 bits and then limited, so the result does not depend on the width of long:
    // "3000000000" gives 2147483647.
    return ReadNumber(def, [](const char* p) { return ClampToInt32(std::strtoll(p, nullptr, 10)); });
}

int CQDString::ToInt(int def) const { return ToLong(def); }

uint32_t CQDString::ToULong(uint32_t def) const
{
    // A 32-bit strtoul: out-of-range text gives the limit; a leading '-' negates modulo 2^32.
    return ReadNumber(def, [](const char* p) -> uint32_t {
        // strtoull would negate in 64 bits and the limit below would then swallow the value: "-2"
        // would give 4294967295. The signed read keeps -2, and the cast turns it into 4294967294.
        if (p[0] == '-')
        {
            const long long s = std::strtoll(p, nullptr, 10);
            return s < -static_cast<long long>(UINT32_MAX) ? UINT32_MAX : static_cast<uint32_t>(s);
        }
        const unsigned long long v = std::strtoull(p, nullptr, 10);
        return v > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(v);
    });
}

int64_t CQDString::ToInt64(int64_t def) const
{
    return ReadNumber(def, [](const char* p) { return static_cast<int64_t>(std::strtoll(p, nullptr, 10)); });
}

uint64_t CQDString::ToUInt64(uint64_t def) const
{
    // An unsigned read, so values above 2^63 survive.
    return ReadNumber(def, [](const char* p) -> uint64_t {
        if (p[0] == '-')
            return static_cast<uint64_t>(std::strtoll(p, nullptr, 10));
        return std::strtoull(p, nullptr, 10);
    });
}

double CQDString::ToDouble(double def) const
{
    return ReadNumber(def, [](const char* p) { return std::strtod(p, nullptr); });
}

bool CQDString::ToBool(bool def) const
{
    if (GetLength() == 0)
        return def;
    const CQDString text = AsReadable(QD_CHARSET_ASCII);
    if (text.CompareNoCase("true") == 0)
        return true;
    if (text.CompareNoCase("false") == 0)
        return false;
    // Other text is read as a number, with nonzero as true. "2" is true and "0" is false; "yes" is
    // not numeric, so def comes back by way of 1 or 0.
    return ToLong(def ? 1 : 0) != 0;
}

void CQDString::SetLong(int32_t value) { AssignFromNative(std::to_string(value).c_str()); }

void CQDString::SetULong(uint32_t value) { AssignFromNative(std::to_string(value).c_str()); }

void CQDString::SetInt64(int64_t value) { AssignFromNative(std::to_string(value).c_str()); }

void CQDString::SetUInt64(uint64_t value) { AssignFromNative(std::to_string(value).c_str()); }

void CQDString::SetDouble(double value)
{
    // The first call only measures, because %f writes the whole integer part and a large value can
    // need some hundreds of characters. The extra byte in the buffer is for the terminator.
    const int n = std::snprintf(nullptr, 0, "%f", value);
    std::vector<char> buf(static_cast<size_t>(n > 0 ? n : 0) + 1);
    std::snprintf(buf.data(), buf.size(), "%f", value);
    std::string text(buf.data());
    const size_t dot = text.find('.');
    if (dot != std::string::npos)
    {
        // Trailing zeros go, but one digit stays behind the point: 2.5 is printed as "2.500000"
        // and becomes "2.5", 3 becomes "3.0". Text without a point, such as an infinity, is left
        // alone.
        while (text.size() > dot + 2 && text.back() == '0')
            text.pop_back();
    }
    AssignFromNative(text.c_str());
}

void CQDString::SetBool(bool value) { AssignFromNative(value ? "true" : "false"); }

// ---- hexadecimal text ---------------------------------------------------------------------------

int CQDString::HexStringToBinary(unsigned char* out, int size) const
{
    if (out == nullptr || size < 1)
        return 0;
    std::memset(out, 0, static_cast<size_t>(size));
    // The digits are the text's own bytes, whatever its charset: reading them converts nothing.
    const char* p = GetBuffer();
    int n = GetLength();
    if (n > 1 && p[0] == '0' && p[1] == 'x')
    {
        p += 2;
        n -= 2;
    }
    std::string digits;
    // An odd number of digits gets a leading zero, so that the pairs line up from the right:
    // "0x123" is read as 01 23, not as 12 3.
    if (n % 2 != 0)
        digits.push_back('0');
    digits.append(p, static_cast<size_t>(n));
    int written = 0;
    for (size_t i = 0; i + 1 < digits.size() && written < size; i += 2)
    {
        if (digits[i] == 0 || digits[i + 1] == 0)
            break;
        const int hi = QDHexDigitValue(static_cast<unsigned char>(digits[i]));
        const int lo = QDHexDigitValue(static_cast<unsigned char>(digits[i + 1]));
        if (hi < 0 || lo < 0)
            return 0;
        out[written++] = static_cast<unsigned char>((hi << 4) | lo);
    }
    return written;
}

bool CQDString::HexStringToBinaryRight(unsigned char* out, unsigned char* work, int size) const
{
    if (out == nullptr || work == nullptr || size < 1)
        return false;
    std::memset(out, 0, static_cast<size_t>(size));
    const int n = HexStringToBinary(work, size);
    if (n < 1)
        return false;
    // Moves the value to the right end of the cleared field, as a big-endian number needs: "1F"
    // with size 4 gives 00 00 00 1F. work is scratch space of size bytes and must not overlap out,
    // because the length is known only after decoding.
    std::memcpy(out + (size - n), work, static_cast<size_t>(n));
    return true;
}

bool CQDString::HexStringToULong(uint32_t* out) const
{
    if (out == nullptr)
        return false;
    *out = 0;
    unsigned char field[4];
    unsigned char work[4];
    // The field is read with the highest byte first: "1234" fills it with 00 00 12 34, which gives
    // 0x1234. Since *out was cleared before, a failure leaves 0 there.
    if (!HexStringToBinaryRight(field, work, 4))
        return false;
    *out = (static_cast<uint32_t>(field[0]) << 24) | (static_cast<uint32_t>(field[1]) << 16) |
           (static_cast<uint32_t>(field[2]) << 8) | field[3];
    return true;
}

bool CQDString::HexStringToByte(unsigned char* out) const { return HexStringToBinary(out, 1) > 0; }

void CQDString::BinaryToHexString(const unsigned char* data, int bytes, bool upper)
{
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string text;
    if (data != nullptr && bytes > 0)
    {
        text.reserve(static_cast<size_t>(bytes) * 2);
        for (int i = 0; i < bytes; ++i)
        {
            // The high half comes first, the order HexStringToBinary reads: 0x1F gives "1f" or,
            // with upper, "1F".
            text.push_back(digits[data[i] >> 4]);
            text.push_back(digits[data[i] & 0x0F]);
        }
    }
    if (text.empty() && IsNativeCharset())
        return;
    AssignFromNative(text.c_str());
}

void CQDString::ByteToHexString(unsigned char value, bool upper) { BinaryToHexString(&value, 1, upper); }

void CQDString::ULongToHexString(uint32_t value, int order, bool upper)
{
    unsigned char bytes[4];
    // Order 1 puts the lowest byte first: 0x12345678 becomes "78563412". Other values give
    // "12345678", the order HexStringToULong reads back. Leading zeros are kept, so there are
    // eight digits either way.
    if (order == 1)
    {
        for (int i = 0; i < 4; ++i)
            bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    }
    else
    {
        for (int i = 0; i < 4; ++i)
            bytes[i] = static_cast<unsigned char>(value >> (8 * (3 - i)));
    }
    BinaryToHexString(bytes, 4, upper);
}

// ---- trimming and case --------------------------------------------------------------------------

void CQDString::TrimLeft()
{
    TransformNative([](CQDString& s) {
        const int length = s.GetLength();
        int i = 0;
        while (i < length && IsSpaceByte(static_cast<unsigned char>(s.GetBuffer()[i])))
            ++i;
        // A text of nothing but blanks is left as it is here; TrimRight is the one that empties
        // it.
        if (i > 0 && i < length)
            s = s.Mid(i);
    });
}

void CQDString::TrimRight()
{
    TransformNative([](CQDString& s) {
        int end = s.GetLength();
        while (end > 0 && IsSpaceByte(static_cast<unsigned char>(s.GetBuffer()[end - 1])))
            --end;
        if (end == 0)
            s.Empty();
        else if (end < s.GetLength())
            s = s.Mid(0, end);
    });
}

void CQDString::Trim()
{
    // This has to run first: it empties a text made of blanks alone, which TrimLeft would leave
    // unchanged.
    TrimRight();
    TrimLeft();
}

// Changes A to Z byte by byte; the bytes of longer UTF-8 characters are from 0x80 up and pass
// through unchanged. The result is labelled UTF-8 whatever the charset here, and += leaves out
// zero bytes.
CQDString CQDString::ToLower() const
{
    CQDString result(QD_CHARSET_UTF8);
    const int length = GetLength();
    for (int i = 0; i < length; ++i)
        result += ToLowerChar(Text()[i]);
    return result;
}

CQDString CQDString::ToUpper() const
{
    CQDString result(QD_CHARSET_UTF8);
    const int length = GetLength();
    for (int i = 0; i < length; ++i)
        result += ToUpperChar(Text()[i]);
    return result;
}

int CQDString::WriteTo(IQDStream* stream) const
{
    const int length = GetLength();
    // An empty text writes nothing and gives its length; a null stream gives 0. The return value
    // after the write is the length handed over, not something the stream reported. Neither
    // terminator nor charset is written.
    if (length < 1 || stream == nullptr)
        return length < 1 ? length : 0;
    stream->Write(GetBuffer(), length);
    return length;
}

// ---- statics ------------------------------------------------------------------------------------

int CQDString::GetWStrLength(const unsigned short* text)
{
    if (text == nullptr)
        return 0;
    int n = 0;
    while (text[n] != 0)
        ++n;
    return n;
}

char CQDString::ToUpperChar(char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 0x20) : ch; }

char CQDString::ToLowerChar(char ch) { return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch + 0x20) : ch; }

int CQDString::GetSystemCharset() { return CQDIconvWrapper::GetSystemCharset(); }

const CQDString& CQDString::GetEmpty()
{
    // Created at the first call and shared afterwards, so callers can hold the reference instead
    // of a copy.
    static const CQDString s_strEmpty;
    return s_strEmpty;
}

// The result is in units of the charset: 16-bit units for a two-byte charset, bytes otherwise.
int CQDString::GetTextLength(const void* text, int charset)
{
    if (text == nullptr)
        return 0;
    if (CQDIconvWrapper::GetCharSize(charset) == 2)
        return GetWStrLength(static_cast<const unsigned short*>(text));
    return GetStrLength(static_cast<const char*>(text));
}

// ---- comparison operators -----------------------------------------------------------------------

namespace
{
// Checking the lengths first settles many unequal pairs without touching the text. Charsets are
// not compared: the same bytes under two labels are equal.
bool IsSameString(const CQDString& a, const CQDString& b)
{
    // One-byte units: equal exactly when the lengths and the bytes are.
    if (a.GetCharSize() == 1)
        return a.GetLength() == b.GetLength() &&
               std::memcmp(a.GetBuffer(), b.GetBuffer(), static_cast<size_t>(a.GetLength())) == 0;
    return a.Compare(b) == 0;
}
}  // namespace

bool operator==(const CQDString& a, const CQDString& b) { return IsSameString(a, b); }
bool operator!=(const CQDString& a, const CQDString& b) { return !IsSameString(a, b); }
bool operator<(const CQDString& a, const CQDString& b) { return a.Compare(b) < 0; }
bool operator<=(const CQDString& a, const CQDString& b) { return a.Compare(b) <= 0; }
bool operator>(const CQDString& a, const CQDString& b) { return a.Compare(b) > 0; }
bool operator>=(const CQDString& a, const CQDString& b) { return a.Compare(b) >= 0; }

bool operator<(const CQDString& a, const char* b) { return a.Compare(b) < 0; }
bool operator<=(const CQDString& a, const char* b) { return a.Compare(b) <= 0; }
bool operator>(const CQDString& a, const char* b) { return a.Compare(b) > 0; }
bool operator>=(const CQDString& a, const char* b) { return a.Compare(b) >= 0; }
// With the plain text on the left the operands are swapped, so the sign is turned round: a < b
// holds when b.Compare(a) is above 0. The equal case stays with <= and >=.
bool operator<(const char* a, const CQDString& b) { return b.Compare(a) > 0; }
bool operator<=(const char* a, const CQDString& b) { return b.Compare(a) >= 0; }
bool operator>(const char* a, const CQDString& b) { return b.Compare(a) < 0; }
bool operator>=(const char* a, const CQDString& b) { return b.Compare(a) <= 0; }
