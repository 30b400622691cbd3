// xml - XML documents
// PXP_EncodeTranslater: converts UTF-16 (LE, BE), Shift_JIS and EUC-JP input to UTF-8.
#pragma once

#include "PXP_Object.h"

// Encoding kinds of the parser and its translator.
enum PXP_ENCODING_KIND : int
{
    PXP_ENCODING_UTF8 = 0,
    PXP_ENCODING_UTF16LE = 1,
    PXP_ENCODING_UTF16BE = 2,
    PXP_ENCODING_SHIFT_JIS = 3,
    PXP_ENCODING_EUC_JP = 4,
    PXP_ENCODING_UNKNOWN = 10,
};

// The unit given to bytes without a character.
constexpr unsigned short PXP_NO_CHARACTER = 0xFFFE;

class PXP_EncodeTranslater : public PXP_Object
{
public:
    PXP_EncodeTranslater() = default;
    ~PXP_EncodeTranslater() override;
    PXP_EncodeTranslater(const PXP_EncodeTranslater&) = delete;
    PXP_EncodeTranslater& operator=(const PXP_EncodeTranslater&) = delete;

    void SetEncodingKind(int kind);
    int GetEncodingKind() const { return m_nKind; }

    // Converts zero-terminated input (UTF-16: a zero unit) into zero-terminated UTF-8 in dst, which
    // must hold 3 bytes per input byte plus 4. Kinds 0 and 10 write nothing.
    void Translate(const unsigned char* src, unsigned char* dst);

    // The parser's block form: converts the whole characters of src[0..length) and returns the UTF-8
    // bytes written to dst (not terminated; at most 3 per input byte plus 4). *pConsumed receives the
    // bytes used: an incomplete character at the end stays unread unless bFinal is set. A zero unit
    // stops the conversion there and sets *pbZero. False when the unit buffer cannot be allocated.
    bool TranslateBlock(const unsigned char* src, int length, bool bFinal, unsigned char* dst,
                        int* pOutLength, int* pConsumed, bool* pbZero);

    // Zero-terminated steps; each returns the number of units written (a zero unit follows them).
    static int Utf16LEToUnits(unsigned short* units, const unsigned char* bytes);
    static int Utf16BEToUnits(unsigned short* units, const unsigned char* bytes);
    static int ShiftJisToUnits(unsigned short* units, const unsigned char* bytes);
    static int EucJpToUnits(unsigned short* units, const unsigned char* bytes);
    // Writes zero-terminated UTF-8; returns the bytes written before the terminator.
    static int Utf16ToUtf8(const unsigned short* units, unsigned char* out);

    // One Shift_JIS character (a byte, or lead * 256 + trail) to UTF-16; 0xFFFE without a character.
    static unsigned short ShiftJisCharToUnicode(unsigned short code);
    // One EUC-JP character (a byte, or two bytes as one code) to Shift_JIS; 0xFFFE without one.
    static unsigned short EucJpToShiftJis(unsigned short code);

    // Length-bounded forms behind the steps above. *pConsumed: bytes (or units) used; *pbZero: a
    // zero stopped the walk.
    static int BytesToUnits(int kind, const unsigned char* bytes, int length, bool bFinal,
                            unsigned short* units, int* pConsumed, bool* pbZero);
    static int UnitsToUtf8(const unsigned short* units, int count, unsigned char* out);

private:
    int m_nKind = PXP_ENCODING_UNKNOWN;
    unsigned short* m_pUnits = nullptr;
    int m_nUnitCapacity = 0;
};
