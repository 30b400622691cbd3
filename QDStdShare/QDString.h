// QDStdShare - base library
// QDString: the text type of the application.
//
// A CQDString holds the raw bytes of its text in one charset together with that charset's id
// (QD_CHARSET) and unit size. Assigning or appending never converts; conversion happens only on
// request through CQDIconvWrapper. Lengths and positions are in bytes, except in the operations
// named ...Char, which count UTF-16 units. Storage grows in 64-byte steps and never shrinks;
// a short text lies in the object itself, without a heap block.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "QDIconvWrapper.h"

class IQDStream;

class CQDString
{
public:
    explicit CQDString(int charset = QD_CHARSET_UTF8)
        : m_pText(m_szLocal), m_szLocal{},
          m_nCharInfo(static_cast<uint8_t>((CharSizeOf(charset) & kCharSizeBits) | kWholeText | kAsciiText)), m_nLength(0),
          m_nCapacity(0), m_eCharset(charset)
    {
    }
    // Inline so that the length of a literal is known where it is written.
    CQDString(const char* text, int charset = QD_CHARSET_UTF8) : CQDString(charset)
    {
        if (text != nullptr && text[0] != 0)
            StoreText(text, static_cast<int>(std::strlen(text)), false);
    }
    CQDString(char ch, int charset = QD_CHARSET_UTF8);
    CQDString(const void* data, int bytes, int charset = QD_CHARSET_UTF8);
    CQDString(const CQDString& other);
    // Takes the other's storage where that gives what a copy gives; the other is left empty.
    CQDString(CQDString&& other);
    ~CQDString();

    int GetLength() const;
    // Whether every byte of the text is known to be ASCII other than zero (false: not known).
    bool IsAscii() const { return (m_nCharInfo & kAsciiText) != 0; }
    // Characters, counted as UTF-16 units.
    int GetCharLength() const;
    int GetCharset() const;
    // Re-tags the text without converting it.
    void SetCharset(int charset);
    // A new string with the text converted to the target charset; this string is unchanged.
    CQDString Convert(int charset, bool discard = false) const;
    CQDString Convert(const char* charsetName, bool discard = false) const;
    // Replaces the text; the length ends at the first zero unit. Charset -2 keeps the current one.
    void SetData(const void* data, int bytes, int charset = QD_CHARSET_NONE);
    // SetData with the charset given by its converter name (unknown or empty: keep the current one).
    void Assign(const void* data, int bytes, const char* charsetName);
    // Appends raw bytes, zero bytes included.
    void Append(const void* data, int bytes);
    int GetCharSize() const;

    CQDString& operator=(const CQDString& other);
    // As the copy, taking the other's storage where that gives the same; the other is left empty.
    CQDString& operator=(CQDString&& other);
    CQDString& operator=(const char* text);
    CQDString& operator=(const unsigned short* text);
    CQDString& operator=(char ch);
    CQDString& operator+=(const char* text);
    CQDString& operator+=(const unsigned short* text);
    CQDString& operator+=(const CQDString& other);
    CQDString& operator+=(char ch);

    // The byte at pos, 0 outside the text.
    char GetAt(int pos) const;
    const char* GetBuffer() const;
    const unsigned short* GetWBuffer() const;

    // Unit by unit in memcmp order; only the sign is meaningful.
    int Compare(const CQDString& other) const;
    int Compare(const char* text) const;
    int Compare(const unsigned short* text) const;
    // As Compare with ASCII letters folded.
    int CompareNoCase(const CQDString& other) const;
    int CompareNoCase(const char* text) const;
    int CompareNoCase(const unsigned short* text) const;

    CQDString Mid(int first) const;
    CQDString Mid(int first, int count) const;
    CQDString MidChar(int first) const;
    CQDString MidChar(int first, int count) const;

    // Byte positions, or -1.
    int Find(const CQDString& pattern, int start = 0) const;
    int Find(const char* pattern, int start = 0) const;
    int Find(char pattern, int start = 0) const;
    int Find(const unsigned short* pattern, int start = 0) const;
    int Find(unsigned short pattern, int start = 0) const;
    // The last match ending at or before start (negative start: the end of the string), or -1.
    int ReverseFind(const char* pattern, int start = -1) const;
    int ReverseFind(char pattern, int start = -1) const;
    int ReverseFind(const unsigned short* pattern, int start = -1) const;
    int ReverseFind(unsigned short pattern, int start = -1) const;

    void Empty();
    bool IsNumeric() const;

    int32_t ToLong(int32_t def = 0) const;
    int ToInt(int def = 0) const;
    uint32_t ToULong(uint32_t def = 0) const;
    int64_t ToInt64(int64_t def = 0) const;
    uint64_t ToUInt64(uint64_t def = 0) const;
    bool ToBool(bool def = false) const;
    double ToDouble(double def = 0.0) const;

    bool HexStringToULong(uint32_t* out) const;
    bool HexStringToByte(unsigned char* out) const;
    // Bytes written into out[0..size-1], 0 on a character that is not a hex digit. The digits are
    // read from the text's bytes as they are: no charset conversion.
    int HexStringToBinary(unsigned char* out, int size) const;

    // order 1: least significant byte first; anything else: most significant first.
    void ULongToHexString(uint32_t value, int order = 2, bool upper = true);
    void ByteToHexString(unsigned char value, bool upper = true);
    void BinaryToHexString(const unsigned char* data, int bytes, bool upper = true);

    void SetLong(int32_t value);
    void SetULong(uint32_t value);
    void SetInt64(int64_t value);
    void SetUInt64(uint64_t value);
    void SetDouble(double value);
    void SetBool(bool value);

    void TrimLeft();
    void TrimRight();
    void Trim();

    // New UTF-8 strings with ASCII letters folded.
    CQDString ToLower() const;
    CQDString ToUpper() const;

    // Replaces every match from the left; returns the count.
    int Replace(const char* find, const char* with);
    // Writes the text bytes to the stream; returns the number of bytes written (0 for an empty string).
    int WriteTo(IQDStream* stream) const;

    // Makes room for bytes of text plus a terminator unit; the text is lost when the block moves.
    void Allocate(int bytes);
    void Clear();
    void Free();

    void ToUpperUnit(unsigned char* dst, const void* src, int size) const;
    bool HexStringToBinaryRight(unsigned char* out, unsigned char* work, int size) const;

    static int GetStrLength(const char* text) { return text == nullptr ? 0 : static_cast<int>(std::strlen(text)); }
    static int GetWStrLength(const unsigned short* text);
    static char ToUpperChar(char ch);
    static char ToLowerChar(char ch);
    static int GetSystemCharset();
    // One empty text for all who hand out a reference to a text they may not hold.
    static const CQDString& GetEmpty();
    // Length in units of a zero-terminated text of that charset.
    static int GetTextLength(const void* text, int charset);

    // Capacity of the storage block (0 without one).
    int GetCapacity() const;

private:
    // Text of up to this many bytes, terminator included, is held in the object itself.
    static constexpr int kLocalBytes = 19;
    static constexpr int kCharSizeBits = 0x0F;
    static constexpr int kWholeText = 0x10;
    static constexpr int kAsciiText = 0x20;

    char* Text() const { return m_pText; }
    // Bytes the text storage holds now: the local buffer or the heap block.
    int GetStorageBytes() const { return m_pText == m_szLocal ? kLocalBytes : m_nCapacity; }
    void WriteTerminator(int at);
    // Replaces the text with bytes (at least one) as SetData does once the charset is set. Without
    // bScan the caller knows that no zero unit lies in them, and the length is bytes.
    void StoreText(const char* src, int bytes, bool bScan);
    // SetData from bytes inside this string's storage: they are copied out first.
    void SetOwnData(const char* src, int bytes, int charset);
    // Append of bytes that do not lie in this string's storage; bNoZero: none of them is zero.
    void AppendText(const char* src, int bytes, bool bNoZero);
    // The length SetData gives bytes of text in units of charSize: up to the first zero unit.
    static int ScanLength(const char* text, int bytes, int charSize);
    // Whether a copy of other, made in this string's unit size, may take its length unscanned.
    bool CopiesWhole(const CQDString& other) const
    {
        return other.IsWhole() && (CharSize() == 2) == (other.CharSize() == 2);
    }
    // The parts of m_nCharInfo.
    int CharSize() const { return m_nCharInfo & kCharSizeBits; }
    void SetCharSize(int size)
    {
        m_nCharInfo = static_cast<uint8_t>((m_nCharInfo & ~kCharSizeBits) | (size & kCharSizeBits));
    }
    bool IsWhole() const { return (m_nCharInfo & kWholeText) != 0; }
    void SetWhole(bool bWhole)
    {
        m_nCharInfo = static_cast<uint8_t>(bWhole ? m_nCharInfo | kWholeText : m_nCharInfo & ~kWholeText);
    }
    void SetAscii(bool bAscii)
    {
        m_nCharInfo = static_cast<uint8_t>(bAscii ? m_nCharInfo | kAsciiText : m_nCharInfo & ~kAsciiText);
    }
    // Makes room for need bytes. With a block too small, a new one of need rounded up to the next
    // step replaces it, keeping the text when keepText is set and emptying the string otherwise.
    // Within the block's capacity the text always stays.
    void Reserve(long long need, bool keepText);
    // Takes the other's text, capacity and storage; the other is left without a block.
    void TakeStorage(CQDString& other);
    // Back to the state of a string that never held text: no block, an empty zero-terminated text.
    void ResetToLocal();
    bool IsNativeCharset() const;
    // Whether a copy of other would hold exactly its text: its length ends at no zero unit.
    static bool IsWholeText(const CQDString& other);
    static int CharSizeOf(int charset)
    {
        return charset == QD_CHARSET_UTF8 ? 1 : CQDIconvWrapper::GetCharSize(charset);
    }
    bool CanConvert() const;
    // MidChar counted on the text's own bytes where its charset allows; false leaves it to the
    // conversion through UTF-16.
    bool MidCharInPlace(int first, int count, CQDString& part) const;
    // Steps over the character at pos when it converts to UTF-16 and back unchanged (ASCII, and
    // well-formed UTF-8 apart from the byte-order marks when bUtf8), adding its UTF-16 units.
    static bool AdvancePlainChar(const unsigned char* text, int length, bool bUtf8, int& pos, long long& units);
    int CompareBytes(const void* data, int bytes, bool noCase) const;
    int FindBytes(const void* pattern, int bytes, int start) const;
    int ReverseFindBytes(const void* pattern, int bytes, int start) const;
    // This string's text in a native charset, for reading numbers and hex text.
    CQDString AsReadable(int nativeCharset) const;
    // Sets this string's text from native text, converting back to this string's charset.
    void AssignFromNative(const char* text);
    // Applies a transformation to the UTF-8 form of this string and stores the result back.
    template <class TFn>
    void TransformNative(TFn fn);
    // Reads a number from the text when it is numeric, else gives def.
    template <class T, class TRead>
    T ReadNumber(T def, TRead read) const;

    // m_szLocal or a heap block of m_nCapacity bytes; never null.
    char* m_pText;
    // Aligned for 16-bit units; zero in its first four bytes while there is no block.
    alignas(8) char m_szLocal[kLocalBytes];
    // The unit size in the low bits; kWholeText while no zero unit lies within the length, in the
    // units a copy scans by (16-bit ones at a unit size of 2, bytes otherwise): a copy then takes
    // the length as it is. kAsciiText while every byte within the length is 1 to 0x7F: character
    // positions are then byte positions. Every writer of the text keeps both flags; clear means
    // not known.
    uint8_t m_nCharInfo;
    int32_t m_nLength;
    // The capacity the block has as far as callers see it: 0 without one, else a whole number of
    // steps. The text lies in m_szLocal while it fits there, whatever this says.
    int32_t m_nCapacity;
    int m_eCharset;
};

inline CQDString::~CQDString()
{
    if (m_pText != m_szLocal)
        std::free(m_pText);
}

inline int CQDString::GetLength() const { return m_nLength; }
inline int CQDString::GetCharset() const { return m_eCharset; }
inline int CQDString::GetCharSize() const { return CharSize(); }
inline int CQDString::GetCapacity() const { return m_nCapacity; }
inline const char* CQDString::GetBuffer() const { return m_pText; }
inline const unsigned short* CQDString::GetWBuffer() const { return reinterpret_cast<const unsigned short*>(m_pText); }
inline char CQDString::GetAt(int pos) const { return pos < 0 || pos >= m_nLength ? 0 : m_pText[pos]; }

bool operator==(const CQDString& a, const CQDString& b);
bool operator!=(const CQDString& a, const CQDString& b);
bool operator<(const CQDString& a, const CQDString& b);
bool operator<=(const CQDString& a, const CQDString& b);
bool operator>(const CQDString& a, const CQDString& b);
bool operator>=(const CQDString& a, const CQDString& b);
// Whether the string holds exactly the bytes of the text, as Compare finds (a NULL text is empty).
inline bool operator==(const CQDString& a, const char* b)
{
    if (a.GetCharSize() != 1)
        return a.Compare(b) == 0;
    const char* p = a.GetBuffer();
    const int length = a.GetLength();
    if (b == nullptr)
        return length == 0;
    // Byte by byte: the text ends at its first zero, which no byte of the string may meet first.
    for (int i = 0; i < length; ++i)
    {
        if (b[i] == 0 || b[i] != p[i])
            return false;
    }
    return b[length] == 0;
}
inline bool operator!=(const CQDString& a, const char* b) { return !(a == b); }
bool operator<(const CQDString& a, const char* b);
bool operator<=(const CQDString& a, const char* b);
bool operator>(const CQDString& a, const char* b);
bool operator>=(const CQDString& a, const char* b);
inline bool operator==(const char* a, const CQDString& b) { return b == a; }
inline bool operator!=(const char* a, const CQDString& b) { return !(b == a); }
bool operator<(const char* a, const CQDString& b);
bool operator<=(const char* a, const CQDString& b);
bool operator>(const char* a, const CQDString& b);
bool operator>=(const char* a, const CQDString& b);
