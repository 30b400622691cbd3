// dui - dialog script extensions
// DUIScriptStringFunctions: decimal and hexadecimal texts, comparison, search, replacement,
// tokens and bit reversal for dialog scripts.
#include "DUIScriptStringFunctions.h"

#include <cstddef>
#include <cstring>
#include <string>

#include "QDByteArray.h"
#include "QDScriptParams.h"

namespace
{
// Answers script calls on texts and bits through handlers that share no state and ignore the
// extend object, the object name and the user pointer. A handler checks its argument count first,
// then reads its arguments and leaves the answer in the return value of the parameters. Hex dump,
// token split and bit reversal do their work in plain functions that take ordinary values, so they
// also run without a script call. The bind function at the end ties the script names to the
// handlers and has to run before a table knows them.
constexpr int kBitsPerByte = 8;
constexpr int kMaxInvertBytes = 4;
constexpr int kUTF16UnitSize = 2;

// The text as a run of units: UTF-16 units when it converts, else its bytes (unit size 1).
struct SUnits
{
    // At points into this string, so its pointers are good only as long as the SUnits object
    // lives.
    CQDString strData;
    int nUnitSize = 1;

    explicit SUnits(const CQDString& strText)
    {
        CQDString wide = strText.Convert(QD_CHARSET_UTF16, true);
        // The charset of the result tells whether the conversion worked. If it did not, the
        // original bytes are kept, and a multi-byte character then counts as several units.
        if (wide.GetCharset() == QD_CHARSET_UTF16)
        {
            strData = wide;
            nUnitSize = kUTF16UnitSize;
        }
        else
        {
            strData = strText;
        }
    }
    // The division drops an incomplete last unit: 7 bytes of UTF-16 count as 3 units. A character
    // outside the basic plane counts as two.
    int GetCount() const { return strData.GetLength() / nUnitSize; }
    const char* At(int nUnit) const { return strData.GetBuffer() + static_cast<ptrdiff_t>(nUnit) * nUnitSize; }
};
} // namespace

CQDString DUIHexDumpString(const CQDByteArray& data, uint32_t nCount)
{
    uint32_t nBytes = static_cast<uint32_t>(data.GetSize());
    if (nCount < nBytes)
        nBytes = nCount;
    CQDString strPairs;
    strPairs.BinaryToHexString(data.GetData(), static_cast<int>(nBytes), false);
    std::string text;
    // Two digits and a space for each byte; the last byte needs no space, so the text never
    // outgrows this.
    text.reserve(static_cast<size_t>(nBytes) * 3);
    const char* pPairs = strPairs.GetBuffer();
    for (uint32_t i = 0; i < nBytes; ++i)
    {
        if (i > 0)
            text.push_back(' ');
        // The pairs stand without gaps, so byte i starts at 2 * i: "0aff" becomes "0a ff".
        text.append(pPairs + 2 * static_cast<size_t>(i), 2);
    }
    return CQDString(text.c_str());
}

CQDString DUIGetTokenString(const CQDString& strText, const CQDString& strDelimiter, int nIndex)
{
    const SUnits text(strText);
    const int nCount = text.GetCount();
    if (nCount == 0)
        return CQDString(DUI_SCRIPT_NULL_TOKEN);

    // The delimiter matches only when it is exactly one unit of the text's form.
    CQDString strDelimiterUnits = text.nUnitSize == kUTF16UnitSize ? strDelimiter.Convert(QD_CHARSET_UTF16, true)
                                                                   : strDelimiter;
    // With UTF-16 text, ";" is 2 bytes and can match, while ";;" is 4 bytes and an empty delimiter
    // 0, so neither is ever compared.
    const bool bCanMatch = strDelimiterUnits.GetLength() == text.nUnitSize &&
                           (text.nUnitSize == 1 || strDelimiterUnits.GetCharset() == QD_CHARSET_UTF16);

    int nTokenStart = 0;
    int nTokenEnd = nCount;
    int nPassed = 0;
    // For "a;b;c" and index 1, the delimiter at 1 moves the start to 2 and nPassed to 1. The one
    // at 3 then finds nPassed equal to the index and ends the token there, which gives "b".
    for (int i = 0; i < nCount; ++i)
    {
        if (!bCanMatch || std::memcmp(text.At(i), strDelimiterUnits.GetBuffer(), text.nUnitSize) != 0)
            continue;
        // A negative index never equals nPassed, so the start moves behind every delimiter and the
        // end stays at the end of the text.
        if (nPassed == nIndex)
        {
            nTokenEnd = i;
            break;
        }
        nTokenStart = i + 1;
        ++nPassed;
    }
    // "a;b" with index 2 passes one delimiter only and gives the null token. "a;" with index 1
    // passes this test and gives an empty token.
    if (nPassed < nIndex)
        return CQDString(DUI_SCRIPT_NULL_TOKEN);
    const int nBytes = (nTokenEnd - nTokenStart) * text.nUnitSize;
    if (text.nUnitSize == 1)
        return CQDString(text.At(nTokenStart), nBytes, strText.GetCharset());
    return CQDString(text.At(nTokenStart), nBytes, QD_CHARSET_UTF16).Convert(strText.GetCharset(), true);
}

uint32_t DUIInvertBitStream(uint32_t ulValue, int nBytes)
{
    if (nBytes <= 0)
        return 0;
    // Keeps the width at 32 or less; shifting a 32-bit value by 32 or more is undefined.
    if (nBytes > kMaxInvertBytes)
        nBytes = kMaxInvertBytes;
    const int nWidth = kBitsPerByte * nBytes;
    uint32_t ulResult = 0;
    for (int i = 0; i < nWidth; ++i)
    {
        // Bit i lands at nWidth - 1 - i, and bits above the width are dropped: 0x0106 with one
        // byte gives 0x60.
        if ((ulValue >> i) & 1U)
            ulResult |= 1U << (nWidth - 1 - i);
    }
    return ulResult;
}

void DUIScriptConvertToString(CDUIScriptExtend*, const CQDString&, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        DUICheckParamCount(params, 1, 1, __LINE__);
        CQDString strText;
        strText.SetLong(DUIParamInt(params, 0));
        params.GetReturnValue().SetString(strText);
    DUI_SCRIPT_END
}

void DUIScriptGetHexDumpString(CDUIScriptExtend*, const CQDString&, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        const int nArgs = DUICheckParamCount(params, 1, 2, __LINE__);
        const CQDByteArray data = DUIParam(params, 0).ToBinary(nullptr, 0);
        // Without a second argument the limit is the largest count, so the dump covers all the
        // data.
        const uint32_t nCount = nArgs == 2 ? DUIParam(params, 1).ToUInt(0) : UINT32_MAX;
        params.GetReturnValue().SetString(DUIHexDumpString(data, nCount));
    DUI_SCRIPT_END
}

void DUIScriptCompareString(CDUIScriptExtend*, const CQDString&, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        DUICheckParamCount(params, 2, 2, __LINE__);
        params.GetReturnValue().SetInt(DUIParamString(params, 0).Compare(DUIParamString(params, 1)));
    DUI_SCRIPT_END
}

void DUIScriptFindString(CDUIScriptExtend*, const CQDString&, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        const int nArgs = DUICheckParamCount(params, 2, 3, __LINE__);
        int nStart = nArgs == 3 ? DUIParamInt(params, 2) : 0;
        if (nStart < 0)
            nStart = 0;
        params.GetReturnValue().SetInt(DUIParamString(params, 0).Find(DUIParamString(params, 1), nStart));
    DUI_SCRIPT_END
}

void DUIScriptReplaceSpecifiedString(CDUIScriptExtend*, const CQDString&, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        DUICheckParamCount(params, 3, 3, __LINE__);
        CQDString strText = DUIParamString(params, 0);
        // An empty text skips the replacement and is returned as it is.
        if (strText.GetLength() > 0)
            strText.Replace(DUIParamString(params, 1).GetBuffer(), DUIParamString(params, 2).GetBuffer());
        params.GetReturnValue().SetString(strText);
    DUI_SCRIPT_END
}

void DUIScriptGetTokenString(CDUIScriptExtend*, const CQDString&, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        DUICheckParamCount(params, 3, 3, __LINE__);
        params.GetReturnValue().SetString(
            DUIGetTokenString(DUIParamString(params, 0), DUIParamString(params, 1), DUIParamInt(params, 2)));
    DUI_SCRIPT_END
}

void DUIScriptInvertBitStream(CDUIScriptExtend*, const CQDString&, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        DUICheckParamCount(params, 2, 2, __LINE__);
        params.GetReturnValue().SetULong(DUIInvertBitStream(DUIParam(params, 0).ToULong(0), DUIParamInt(params, 1)));
    DUI_SCRIPT_END
}

void DUIBindStringFunctions(CDUIScriptFunctionTable& table)
{
    table.Bind("ConvertToString", &DUIScriptConvertToString);
    table.Bind("GetHexDumpString", &DUIScriptGetHexDumpString);
    table.Bind("CompareString", &DUIScriptCompareString);
    table.Bind("FindString", &DUIScriptFindString);
    table.Bind("ReplaceSpecifiedString", &DUIScriptReplaceSpecifiedString);
    table.Bind("GetTokenString", &DUIScriptGetTokenString);
    table.Bind("InvertBitStream", &DUIScriptInvertBitStream);
}
