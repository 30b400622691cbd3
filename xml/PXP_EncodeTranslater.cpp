// xml - XML documents
// PXP_EncodeTranslater: converts UTF-16 (LE, BE), Shift_JIS and EUC-JP input to UTF-8.
#include "PXP_EncodeTranslater.h"

#include <cstring>

#include "PXP_JisTable.h"

namespace
{
// Decodes text in two steps: BytesToUnits picks the decoder for the encoding and fills an array of
// 16-bit units, and UnitsToUtf8 encodes those units. EUC-JP characters are first turned into
// Shift_JIS codes, so both Japanese encodings share one table lookup. TranslateBlock works on
// pieces of a stream: it may consume less than it was given, and the caller has to present the
// remaining bytes again at the front of the next block and set bFinal on the last one. Translate
// and the functions ending in ToUnits take whole zero-terminated texts instead.
constexpr unsigned char EUC_SS2 = 0x8E;  // single shift 2: halfwidth katakana follows
constexpr unsigned char EUC_SS3 = 0x8F;  // single shift 3: a JIS X 0212 character (two bytes) follows
constexpr unsigned short HALFWIDTH_KATAKANA_FIRST = 0xFF61;
constexpr unsigned short NEC_ROMAN_SMALL_FIRST = 0x2170;  // 0xFA40-0xFA49

// Accepts leads up to 0xFC, more than ShiftJisCharToUnicode can map, so that an unmapped pair is
// still consumed as two bytes and its trail is not read as a character of its own.
bool IsSjisLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
// Single shift 2 counts as a lead because it and its katakana byte form a pair. Single shift 3 is
// left out, as it needs three bytes.
bool IsEucPairLead(unsigned char b) { return b == EUC_SS2 || (b >= 0xA1 && b <= 0xFE); }
bool IsHighSurrogate(unsigned short u) { return u >= 0xD800 && u <= 0xDBFF; }

int Utf16ToUnitsCore(bool bigEndian, const unsigned char* bytes, int length, bool bFinal,
                     unsigned short* units, int* pConsumed, bool* pbZero)
{
    int n = 0;
    int i = 0;
    *pbZero = false;
    // Needs two whole bytes per unit. An odd last byte stays unconsumed for the next block, or is
    // dropped when the block is final.
    while (i + 1 < length)
    {
        unsigned short u = bigEndian ? static_cast<unsigned short>((bytes[i] << 8) | bytes[i + 1])
                                     : static_cast<unsigned short>(bytes[i] | (bytes[i + 1] << 8));
        // A zero unit ends the text: it is consumed and flagged but not stored.
        if (u == 0)
        {
            *pbZero = true;
            *pConsumed = i + 2;
            return n;
        }
        // A high surrogate at the end waits for its partner in the next block.
        if (IsHighSurrogate(u) && i + 3 >= length && !bFinal)
            break;
        units[n++] = u;
        i += 2;
    }
    *pConsumed = bFinal ? length : i;
    return n;
}

int SjisToUnitsCore(const unsigned char* bytes, int length, bool bFinal, unsigned short* units,
                    int* pConsumed, bool* pbZero)
{
    int n = 0;
    int i = 0;
    *pbZero = false;
    while (i < length)
    {
        unsigned char b = bytes[i];
        if (b == 0)
        {
            *pbZero = true;
            *pConsumed = i + 1;
            return n;
        }
        if (IsSjisLead(b))
        {
            // A lead byte at the end waits for its trail in the next block. In the final block no
            // trail can follow, so it becomes one unmapped character.
            if (i + 1 >= length)
            {
                if (!bFinal)
                    break;
                units[n++] = PXP_NO_CHARACTER;
                ++i;
                continue;
            }
            // A zero in the trail position still ends the text, so it is not swallowed as half of
            // a pair. The broken lead leaves one unmapped character before the end.
            if (bytes[i + 1] == 0)
            {
                units[n++] = PXP_NO_CHARACTER;
                *pbZero = true;
                *pConsumed = i + 2;
                return n;
            }
            units[n++] = PXP_EncodeTranslater::ShiftJisCharToUnicode(static_cast<unsigned short>((b << 8) | bytes[i + 1]));
            i += 2;
        }
        else
        {
            units[n++] = PXP_EncodeTranslater::ShiftJisCharToUnicode(b);
            ++i;
        }
    }
    *pConsumed = i;
    return n;
}

int EucToUnitsCore(const unsigned char* bytes, int length, bool bFinal, unsigned short* units, int* pConsumed,
                   bool* pbZero)
{
    int n = 0;
    int i = 0;
    *pbZero = false;
    while (i < length)
    {
        unsigned char b = bytes[i];
        if (b == 0)
        {
            *pbZero = true;
            *pConsumed = i + 1;
            return n;
        }
        // Length of the whole character, judged by its first byte alone.
        int need = b == EUC_SS3 ? 3 : IsEucPairLead(b) ? 2 : 1;
        if (i + need > length && !bFinal)
            break;
        // Falls below need only in the final block, where the text breaks off inside a character.
        int avail = length - i < need ? length - i : need;
        // Looks for a zero among the trailing bytes, so that a broken character cannot hide the
        // end of the text.
        for (int k = 1; k < avail; ++k)
        {
            if (bytes[i + k] == 0)
            {
                units[n++] = PXP_NO_CHARACTER;
                *pbZero = true;
                *pConsumed = i + k + 1;
                return n;
            }
        }
        // Three-byte characters have no mapping here, but all their bytes are consumed, so each
        // gives one unmapped character and the next one is read from its proper start.
        if (need == 3 || avail < need)
            units[n++] = PXP_NO_CHARACTER;
        else
        {
            unsigned short code = need == 2 ? static_cast<unsigned short>((b << 8) | bytes[i + 1]) : b;
            unsigned short sjis = PXP_EncodeTranslater::EucJpToShiftJis(code);
            units[n++] = sjis == PXP_NO_CHARACTER ? PXP_NO_CHARACTER : PXP_EncodeTranslater::ShiftJisCharToUnicode(sjis);
        }
        i += avail;
    }
    *pConsumed = i;
    return n;
}

// Returns the length in bytes without the terminator. The input must really end in a zero byte, or
// in a zero pair for 16-bit units, since nothing else stops the loop.
int ZeroTerminatedLength(const unsigned char* bytes, bool units16)
{
    int n = 0;
    if (units16)
    {
        // Steps by pairs, so a zero byte in half of a unit, as in 0x41 0x00, does not end the
        // text.
        while (bytes[n] != 0 || bytes[n + 1] != 0)
            n += 2;
    }
    else
    {
        while (bytes[n] != 0)
            ++n;
    }
    return n;
}

// Converts as a final block, so a character cut off by the terminator is not held back. The units
// array needs one place more than the units decoded, for the closing zero.
int ZeroTerminatedStep(int kind, unsigned short* units, const unsigned char* bytes)
{
    bool units16 = kind == PXP_ENCODING_UTF16LE || kind == PXP_ENCODING_UTF16BE;
    int consumed = 0;
    bool zero = false;
    int n = PXP_EncodeTranslater::BytesToUnits(kind, bytes, ZeroTerminatedLength(bytes, units16), true, units,
                                               &consumed, &zero);
    units[n] = 0;
    return n;
}
}  // namespace

// The buffer is obtained with realloc, so it has to be returned with free.
PXP_EncodeTranslater::~PXP_EncodeTranslater() { std::free(m_pUnits); }

void PXP_EncodeTranslater::SetEncodingKind(int kind) { m_nKind = kind; }

int PXP_EncodeTranslater::BytesToUnits(int kind, const unsigned char* bytes, int length, bool bFinal,
                                       unsigned short* units, int* pConsumed, bool* pbZero)
{
    switch (kind)
    {
    case PXP_ENCODING_UTF16LE:
        return Utf16ToUnitsCore(false, bytes, length, bFinal, units, pConsumed, pbZero);
    case PXP_ENCODING_UTF16BE:
        return Utf16ToUnitsCore(true, bytes, length, bFinal, units, pConsumed, pbZero);
    case PXP_ENCODING_SHIFT_JIS:
        return SjisToUnitsCore(bytes, length, bFinal, units, pConsumed, pbZero);
    case PXP_ENCODING_EUC_JP:
        return EucToUnitsCore(bytes, length, bFinal, units, pConsumed, pbZero);
    // UTF-8 and unknown kinds land here: nothing is consumed and no unit is written.
    default:
        *pConsumed = 0;
        *pbZero = false;
        return 0;
    }
}

// Writes no terminator and returns the number of bytes. A unit takes up to three bytes and a
// joined pair four, so three bytes per unit are enough room.
int PXP_EncodeTranslater::UnitsToUtf8(const unsigned short* units, int count, unsigned char* out)
{
    unsigned char* o = out;
    for (int i = 0; i < count; ++i)
    {
        unsigned int cp = units[i];
        // The pair 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The increment
        // inside the expression consumes the second unit.
        if (IsHighSurrogate(units[i]))
        {
            // Joined with the next unit whatever it is; a high surrogate at the very end has no character.
            if (i + 1 < count)
                cp = 0x10000 + ((cp & 0x3FF) << 10) + (units[++i] & 0x3FF);
            else
                cp = PXP_NO_CHARACTER;
        }
        // The size of the value decides the number of bytes: 0x3042 lies below 0x10000 and becomes
        // the three bytes E3 81 82.
        if (cp < 0x80)
            *o++ = static_cast<unsigned char>(cp);
        else if (cp < 0x800)
        {
            *o++ = static_cast<unsigned char>(0xC0 | (cp >> 6));
            *o++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        }
        else if (cp < 0x10000)
        {
            *o++ = static_cast<unsigned char>(0xE0 | (cp >> 12));
            *o++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
            *o++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        }
        else
        {
            *o++ = static_cast<unsigned char>(0xF0 | (cp >> 18));
            *o++ = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
            *o++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
            *o++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        }
    }
    return static_cast<int>(o - out);
}

bool PXP_EncodeTranslater::TranslateBlock(const unsigned char* src, int length, bool bFinal, unsigned char* dst,
                                          int* pOutLength, int* pConsumed, bool* pbZero)
{
    *pOutLength = 0;
    *pConsumed = 0;
    *pbZero = false;
    // True with no output and nothing consumed means that there was nothing to convert, so the
    // caller has to handle UTF-8 input itself. False is returned only when memory runs out.
    if (m_nKind == PXP_ENCODING_UTF8 || m_nKind == PXP_ENCODING_UNKNOWN || length <= 0)
        return true;
    // No decoder yields more than one unit per input byte, so length + 1 places suffice. The
    // buffer only grows and is kept for later blocks. For dst, three bytes per input byte are
    // enough, as one halfwidth katakana byte becomes three.
    if (m_nUnitCapacity < length + 1)
    {
        // The result goes to a local first, because a failed realloc leaves the old buffer valid
        // and still owned by the object.
        auto* p = static_cast<unsigned short*>(std::realloc(m_pUnits, sizeof(unsigned short) * (length + 1)));
        if (p == nullptr)
            return false;
        m_pUnits = p;
        m_nUnitCapacity = length + 1;
    }
    int n = BytesToUnits(m_nKind, src, length, bFinal, m_pUnits, pConsumed, pbZero);
    *pOutLength = UnitsToUtf8(m_pUnits, n, dst);
    return true;
}

void PXP_EncodeTranslater::Translate(const unsigned char* src, unsigned char* dst)
{
    // Returns without touching dst, not even to terminate it.
    if (m_nKind == PXP_ENCODING_UTF8 || m_nKind == PXP_ENCODING_UNKNOWN)
        return;
    bool units16 = m_nKind == PXP_ENCODING_UTF16LE || m_nKind == PXP_ENCODING_UTF16BE;
    int length = ZeroTerminatedLength(src, units16);
    int outLength = 0;
    int consumed = 0;
    bool zero = false;
    // If memory runs out, dst becomes an empty string, as no error is returned.
    if (!TranslateBlock(src, length, true, dst, &outLength, &consumed, &zero))
        outLength = 0;
    dst[outLength] = 0;
}

// The encoding is fixed by the function called, here and in the next three, and m_nKind plays no
// part. Each returns the unit count without the closing zero.
int PXP_EncodeTranslater::Utf16LEToUnits(unsigned short* units, const unsigned char* bytes)
{
    return ZeroTerminatedStep(PXP_ENCODING_UTF16LE, units, bytes);
}

int PXP_EncodeTranslater::Utf16BEToUnits(unsigned short* units, const unsigned char* bytes)
{
    return ZeroTerminatedStep(PXP_ENCODING_UTF16BE, units, bytes);
}

int PXP_EncodeTranslater::ShiftJisToUnits(unsigned short* units, const unsigned char* bytes)
{
    return ZeroTerminatedStep(PXP_ENCODING_SHIFT_JIS, units, bytes);
}

int PXP_EncodeTranslater::EucJpToUnits(unsigned short* units, const unsigned char* bytes)
{
    return ZeroTerminatedStep(PXP_ENCODING_EUC_JP, units, bytes);
}

// Stops at the first zero unit. The output needs up to three bytes per unit and one for the
// terminator, which the returned length leaves out.
int PXP_EncodeTranslater::Utf16ToUtf8(const unsigned short* units, unsigned char* out)
{
    int count = 0;
    while (units[count] != 0)
        ++count;
    int n = UnitsToUtf8(units, count, out);
    out[n] = 0;
    return n;
}

unsigned short PXP_EncodeTranslater::ShiftJisCharToUnicode(unsigned short code)
{
    if (code < 0x80)
        return code;
    // Single-byte katakana lie in the same order in both codes, so 0xA1 becomes 0xFF61 and 0xDF
    // becomes 0xFF9F.
    if (code >= 0xA1 && code <= 0xDF)
        return static_cast<unsigned short>(HALFWIDTH_KATAKANA_FIRST + (code - 0xA1));
    // Handled ahead of the table, whose rows end at lead 0xEA.
    if (code >= 0xFA40 && code <= 0xFA49)
        return static_cast<unsigned short>(NEC_ROMAN_SMALL_FIRST + (code - 0xFA40));
    unsigned lead = code >> 8;
    unsigned trail = code & 0xFF;
    // Leads 0x81-0x9F give rows 0-30 and 0xE0-0xEA rows 31-41, closing the gap that the
    // single-byte katakana leave. Other single bytes, such as 0x80, have lead 0 and are refused
    // here.
    int row;
    if (lead >= 0x81 && lead <= 0x9F)
        row = static_cast<int>(lead - 0x81);
    else if (lead >= 0xE0 && lead <= 0xEA)
        row = static_cast<int>(lead - 0xE0 + 31);
    else
        return PXP_NO_CHARACTER;
    // Trail 0x7F is not used, so the second range subtracts one more: 0x7E gives column 62 and
    // 0x80 column 63, up to 187 for 0xFC. Code 0x82A0 is row 1, column 95.
    int column;
    if (trail >= 0x40 && trail <= 0x7E)
        column = static_cast<int>(trail - 0x40);
    else if (trail >= 0x80 && trail <= 0xFC)
        column = static_cast<int>(trail - 0x41);
    else
        return PXP_NO_CHARACTER;
    return g_PXPJisTable[row * PXP_JIS_TRAIL_COLUMNS + column];
}

unsigned short PXP_EncodeTranslater::EucJpToShiftJis(unsigned short code)
{
    if (code < 0x80)
        return code;
    unsigned hi = code >> 8;
    unsigned lo = code & 0xFF;
    // The byte after the shift is already the Shift_JIS code of the katakana.
    if (hi == EUC_SS2)
        return lo >= 0xA1 && lo <= 0xDF ? static_cast<unsigned short>(lo) : PXP_NO_CHARACTER;
    if (hi < 0xA1 || hi > 0xFE || lo < 0xA1 || lo > 0xFE)
        return PXP_NO_CHARACTER;
    // JIS row and cell (0x21-0x7E each) to Shift_JIS lead and trail.
    unsigned j1 = hi & 0x7F;
    unsigned j2 = lo & 0x7F;
    // Two JIS rows share one lead. Rows up to 0x5E reach lead 0x9F, and the larger offset makes
    // 0x5F start at 0xE0, past the katakana bytes.
    unsigned s1 = ((j1 + 1) >> 1) + (j1 <= 0x5E ? 0x70 : 0xB0);
    // Odd rows take the lower trails and step over 0x7F from cell 0x60 on, even rows start at
    // 0x9F. So 0xA4A2 (row 0x24, cell 0x22) becomes 0x82A0, and 0xA5A2 (row 0x25) becomes 0x8341.
    unsigned s2 = (j1 & 1) ? j2 + (j2 >= 0x60 ? 0x20 : 0x1F) : j2 + 0x7E;
    return static_cast<unsigned short>((s1 << 8) | s2);
}
