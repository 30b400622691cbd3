// QDStdShare - base library
// QDString: the text type of the application.
//
// A CQDString holds the raw bytes of its text in one charset together with that charset's id
// (QD_CHARSET) and unit size. Assigning or appending never converts; conversion happens only on
// request through CQDIconvWrapper. Lengths and positions are in bytes, except in the operations
// named ...Char, which count UTF-16 units. Storage grows in 64-byte steps and never shrinks.
#pragma once

#include <cstdint>

#include "QDIconvWrapper.h"

class IQDStream;

class CQDString
{
public:
    explicit CQDString(int charset = QD_CHARSET_UTF8);
    CQDString(const char* text, int charset = QD_CHARSET_UTF8);
    CQDString(char ch, int charset = QD_CHARSET_UTF8);
    CQDString(const void* data, int bytes, int charset = QD_CHARSET_UTF8);
    CQDString(const CQDString& other);
    // Takes the other's storage where that gives what a copy gives; the other is left empty.
    CQDString(CQDString&& other);
    virtual ~CQDString();

    virtual int GetLength() const;
    // Characters, counted as UTF-16 units.
    virtual int GetCharLength() const;
    virtual int GetCharset() const;
    // Re-tags the text without converting it.
    virtual void SetCharset(int charset);
    // A new string with the text converted to the target charset; this string is unchanged.
    virtual CQDString Convert(int charset, bool discard = false) const;
    virtual CQDString Convert(const char* charsetName, bool discard = false) const;
    // Replaces the text; the length ends at the first zero unit. Charset -2 keeps the current one.
    virtual void SetData(const void* data, int bytes, int charset = QD_CHARSET_NONE);
    // SetData with the charset given by its converter name (unknown or empty: keep the current one).
    virtual void Assign(const void* data, int bytes, const char* charsetName);
    // Appends raw bytes, zero bytes included.
    virtual void Append(const void* data, int bytes);
    virtual int GetCharSize() const;

    virtual CQDString& operator=(const CQDString& other);
    // As the copy, taking the other's storage where that gives the same; the other is left empty.
    CQDString& operator=(CQDString&& other);
    virtual CQDString& operator=(const char* text);
    virtual CQDString& operator=(const unsigned short* text);
    virtual CQDString& operator=(char ch);
    virtual CQDString& operator+=(const char* text);
    virtual CQDString& operator+=(const unsigned short* text);
    virtual CQDString& operator+=(const CQDString& other);
    virtual CQDString& operator+=(char ch);

    // The byte at pos, 0 outside the text.
    virtual char GetAt(int pos) const;
    virtual const char* GetBuffer() const;
    virtual const unsigned short* GetWBuffer() const;

    // Unit by unit in memcmp order; only the sign is meaningful.
    virtual int Compare(const CQDString& other) const;
    virtual int Compare(const char* text) const;
    virtual int Compare(const unsigned short* text) const;
    // As Compare with ASCII letters folded.
    virtual int CompareNoCase(const CQDString& other) const;
    virtual int CompareNoCase(const char* text) const;
    virtual int CompareNoCase(const unsigned short* text) const;

    virtual CQDString Mid(int first) const;
    virtual CQDString Mid(int first, int count) const;
    virtual CQDString MidChar(int first) const;
    virtual CQDString MidChar(int first, int count) const;

    // Byte positions, or -1.
    virtual int Find(const CQDString& pattern, int start = 0) const;
    virtual int Find(const char* pattern, int start = 0) const;
    virtual int Find(char pattern, int start = 0) const;
    virtual int Find(const unsigned short* pattern, int start = 0) const;
    virtual int Find(unsigned short pattern, int start = 0) const;
    // The last match ending at or before start (negative start: the end of the string), or -1.
    virtual int ReverseFind(const char* pattern, int start = -1) const;
    virtual int ReverseFind(char pattern, int start = -1) const;
    virtual int ReverseFind(const unsigned short* pattern, int start = -1) const;
    virtual int ReverseFind(unsigned short pattern, int start = -1) const;

    virtual void Empty();
    virtual bool IsNumeric() const;

    virtual int32_t ToLong(int32_t def = 0) const;
    virtual int ToInt(int def = 0) const;
    virtual uint32_t ToULong(uint32_t def = 0) const;
    virtual int64_t ToInt64(int64_t def = 0) const;
    virtual uint64_t ToUInt64(uint64_t def = 0) const;
    virtual bool ToBool(bool def = false) const;
    virtual double ToDouble(double def = 0.0) const;

    virtual bool HexStringToULong(uint32_t* out) const;
    virtual bool HexStringToByte(unsigned char* out) const;
    // Bytes written into out[0..size-1], 0 on a character that is not a hex digit.
    virtual int HexStringToBinary(unsigned char* out, int size) const;

    // order 1: least significant byte first; anything else: most significant first.
    virtual void ULongToHexString(uint32_t value, int order = 2, bool upper = true);
    virtual void ByteToHexString(unsigned char value, bool upper = true);
    virtual void BinaryToHexString(const unsigned char* data, int bytes, bool upper = true);

    virtual void SetLong(int32_t value);
    virtual void SetULong(uint32_t value);
    virtual void SetInt64(int64_t value);
    virtual void SetUInt64(uint64_t value);
    virtual void SetDouble(double value);
    virtual void SetBool(bool value);

    virtual void TrimLeft();
    virtual void TrimRight();
    virtual void Trim();

    // New UTF-8 strings with ASCII letters folded.
    virtual CQDString ToLower() const;
    virtual CQDString ToUpper() const;

    // Replaces every match from the left; returns the count.
    virtual int Replace(const char* find, const char* with);
    // Writes the text bytes to the stream; returns the number of bytes written (0 for an empty string).
    virtual int WriteTo(IQDStream* stream) const;

    // Makes room for bytes of text plus a terminator unit; the text is lost when the block moves.
    virtual void Allocate(int bytes);
    virtual void Clear();
    virtual void Free();

    virtual void ToUpperUnit(unsigned char* dst, const void* src, int size) const;
    virtual bool HexStringToBinaryRight(unsigned char* out, unsigned char* work, int size) const;

    static int GetStrLength(const char* text);
    static int GetWStrLength(const unsigned short* text);
    static char ToUpperChar(char ch);
    static char ToLowerChar(char ch);
    static int GetSystemCharset();
    // Length in units of a zero-terminated text of that charset.
    static int GetTextLength(const void* text, int charset);

    // Capacity of the storage block (0 without one).
    int GetCapacity() const;

private:
    struct Block
    {
        int32_t nLength;
        int32_t nCapacity;
        // text follows
    };

    char* Text() const;
    void SetLengthRaw(int length);
    void WriteTerminator(int at);
    bool IsNativeCharset() const;
    // Whether a copy of other would hold exactly its text: its length ends at no zero unit.
    static bool IsWholeText(const CQDString& other);
    bool CanConvert() const;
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

    int m_eCharset;
    int m_nCharSize;
    Block* m_pBuffer;
};

bool operator==(const CQDString& a, const CQDString& b);
bool operator!=(const CQDString& a, const CQDString& b);
bool operator<(const CQDString& a, const CQDString& b);
bool operator<=(const CQDString& a, const CQDString& b);
bool operator>(const CQDString& a, const CQDString& b);
bool operator>=(const CQDString& a, const CQDString& b);
bool operator==(const CQDString& a, const char* b);
bool operator!=(const CQDString& a, const char* b);
bool operator<(const CQDString& a, const char* b);
bool operator<=(const CQDString& a, const char* b);
bool operator>(const CQDString& a, const char* b);
bool operator>=(const CQDString& a, const char* b);
bool operator==(const char* a, const CQDString& b);
bool operator!=(const char* a, const CQDString& b);
bool operator<(const char* a, const CQDString& b);
bool operator<=(const char* a, const CQDString& b);
bool operator>(const char* a, const CQDString& b);
bool operator>=(const char* a, const CQDString& b);
