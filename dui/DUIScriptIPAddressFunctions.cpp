// dui - dialog script extensions
// DUIScriptIPAddressFunctions: IPv4 texts and numbers, IPv6 texts and bytes, prefix lengths.
#include "DUIScriptIPAddressFunctions.h"

#include "QDByteArray.h"
#include "QDIPAddressText.h"
#include "QDScriptParams.h"

namespace
{
// Converts IP address texts for dialog scripts in two layers: plain functions do the parsing, and
// thin handlers check for exactly one argument, call them or the QD conversions, and store the
// result in the return value. IPv4 texts are read leniently, part by part, into a 32-bit number.
// IPv6 texts go to the library parser first and get a second try with zero groups appended. The
// handlers keep no state and use neither the provider nor the object name, and the bind function
// at the end enters them in the table.
constexpr int kIPv4Parts = 4;
constexpr uint32_t kIPv4PartBase = 256;
constexpr int kIPv6MinTextLength = 2;
constexpr int kIPv6MaxTextLength = 45;
} // namespace

uint32_t DUIScriptIPv4Value(const CQDString& strText)
{
    uint32_t ulValue = 0;
    int nStart = 0;
    for (int nPart = 0; nPart < kIPv4Parts; ++nPart)
    {
        CQDString strPart;
        // The fourth part looks for no dot and takes the whole rest of the text.
        const int nDot = nPart < kIPv4Parts - 1 && nStart >= 0 ? strText.Find('.', nStart) : -1;
        if (nStart >= 0)
            strPart = nDot >= 0 ? strText.Mid(nStart, nDot - nStart) : strText.Mid(nStart);
        nStart = nDot >= 0 ? nDot + 1 : -1;
        ulValue = ulValue * kIPv4PartBase + strPart.ToULong(0);
    }
    return ulValue;
}

// The size of out is the only sign of success, so callers must test it before they use the bytes.
void DUIScriptIPv6Bytes(const CQDString& strText, CQDByteArray& out)
{
    QDIPv6StringToBinary(strText, out);
    if (out.GetSize() > 0)
        return;
    const int nSlash = strText.Find('/', 0);
    const CQDString strAddress = nSlash >= 0 ? strText.Mid(0, nSlash) : strText;
    const int nLength = strAddress.GetLength();
    // Text that already has "::" is not filled, since an IPv6 address may contain it only once.
    // Text with a dot is left out as well. On this return out is still empty from the first try.
    if (nLength < kIPv6MinTextLength || nLength > kIPv6MaxTextLength || strAddress.Find("::", 0) >= 0 ||
        strAddress.Find('.', 0) >= 0)
        return;
    // Too few groups: the missing ones are zero groups at the end.
    CQDString strFilled = strAddress;
    strFilled += "::";
    QDIPv6StringToBinary(strFilled, out);
}

// A result of 0 can mean "/0", no slash or an unreadable number. The value is not limited to a
// range: "fe80::1/64" gives 64 and "::/200" gives 200.
int DUIScriptIPv6Prefix(const CQDString& strText)
{
    const int nSlash = strText.Find('/', 0);
    return nSlash < 0 ? 0 : strText.Mid(nSlash + 1).ToLong(0);
}

void DUIScriptIPv4ConvertStringToULong(CDUIScriptExtend*, const CQDString&, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        DUICheckParamCount(params, 1, 1, __LINE__);
        params.GetReturnValue().SetULong(DUIScriptIPv4Value(DUIParamString(params, 0)));
    DUI_SCRIPT_END
}

void DUIScriptIPv4ConvertULongToString(CDUIScriptExtend*, const CQDString&, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        DUICheckParamCount(params, 1, 1, __LINE__);
        params.GetReturnValue().SetString(QDULongToIPv4String(DUIParam(params, 0).ToULong(0)));
    // An argument that is not a number falls back to 0 before the conversion.
    DUI_SCRIPT_END
}

void DUIScriptIPv6ConvertBinaryToString(CDUIScriptExtend*, const CQDString&, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        DUICheckParamCount(params, 1, 1, __LINE__);
        CQDString strText;
        QDBinaryToIPv6String(DUIParam(params, 0).ToBinary(nullptr, 0), strText);
        params.GetReturnValue().SetString(strText);
    DUI_SCRIPT_END
}

void DUIScriptIPv6ConvertStringToBinary(CDUIScriptExtend*, const CQDString&, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        DUICheckParamCount(params, 1, 1, __LINE__);
        CQDByteArray bytes;
        DUIScriptIPv6Bytes(DUIParamString(params, 0), bytes);
        params.GetReturnValue().SetBinary(bytes);
    DUI_SCRIPT_END
}

void DUIScriptIPv6ConvertStringToPrefix(CDUIScriptExtend*, const CQDString&, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        DUICheckParamCount(params, 1, 1, __LINE__);
        params.GetReturnValue().SetInt(DUIScriptIPv6Prefix(DUIParamString(params, 0)));
    DUI_SCRIPT_END
}

void DUIBindIPAddressFunctions(CDUIScriptFunctionTable& table)
{
    table.Bind("IPv4ConvertStringToULong", &DUIScriptIPv4ConvertStringToULong);
    table.Bind("IPv4ConvertULongToString", &DUIScriptIPv4ConvertULongToString);
    table.Bind("IPv6ConvertBinaryToString", &DUIScriptIPv6ConvertBinaryToString);
    table.Bind("IPv6ConvertStringToBinary", &DUIScriptIPv6ConvertStringToBinary);
    table.Bind("IPv6ConvertStringToPrefix", &DUIScriptIPv6ConvertStringToPrefix);
}
