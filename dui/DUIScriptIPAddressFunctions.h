// dui - dialog script extensions
// DUIScriptIPAddressFunctions: the IP address functions of dialog scripts (IPv4ConvertStringToULong,
// IPv4ConvertULongToString, IPv6ConvertBinaryToString, IPv6ConvertStringToBinary,
// IPv6ConvertStringToPrefix). Each takes exactly one argument; none needs a target.
#pragma once

#include <cstdint>

#include "DUIScriptFunctionSupport.h"

class CDUIScriptFunctionTable;
class CQDByteArray;

// Binds the five handlers.
void DUIBindIPAddressFunctions(CDUIScriptFunctionTable& table);

// The number of a dotted text as scripts read it: the text is cut at its first three "." and
// each part counts as its decimal value (0 when empty or not a number), most significant first.
// Nothing else is checked, so a part above 255 carries into the next one.
uint32_t DUIScriptIPv4Value(const CQDString& strText);
// The 16 bytes of an IPv6 text into out, empty when it is none. As scripts read it, a text of
// 2 to 45 characters (before any "/") with fewer than eight groups and no "::" is filled with
// zero groups at its end ("1:2" is 1:2::).
void DUIScriptIPv6Bytes(const CQDString& strText, CQDByteArray& out);
// The prefix length written after the first "/", 0 without one or when it is not a number.
int DUIScriptIPv6Prefix(const CQDString& strText);

void DUIScriptIPv4ConvertStringToULong(CDUIScriptExtend* pExtend, const CQDString& strObject,
                                       CQDScriptParams& params, void* pUser);
void DUIScriptIPv4ConvertULongToString(CDUIScriptExtend* pExtend, const CQDString& strObject,
                                       CQDScriptParams& params, void* pUser);
void DUIScriptIPv6ConvertBinaryToString(CDUIScriptExtend* pExtend, const CQDString& strObject,
                                        CQDScriptParams& params, void* pUser);
void DUIScriptIPv6ConvertStringToBinary(CDUIScriptExtend* pExtend, const CQDString& strObject,
                                        CQDScriptParams& params, void* pUser);
void DUIScriptIPv6ConvertStringToPrefix(CDUIScriptExtend* pExtend, const CQDString& strObject,
                                        CQDScriptParams& params, void* pUser);
