// dui - dialog script extensions
// DUIScriptStringFunctions: the string and bit functions of dialog scripts (ConvertToString,
// GetHexDumpString, CompareString, FindString, ReplaceSpecifiedString, GetTokenString,
// InvertBitStream). They need no target and ignore the object part of the name.
#pragma once

#include <cstdint>

#include "DUIScriptFunctionSupport.h"

class CDUIScriptFunctionTable;
class CQDByteArray;

// Binds the seven handlers.
void DUIBindStringFunctions(CDUIScriptFunctionTable& table);

// The token a GetTokenString index past the last delimiter gives.
constexpr const char* DUI_SCRIPT_NULL_TOKEN = "#NULL#";

// Lower-case byte pairs joined by single spaces, of the first min(size, nCount) bytes.
CQDString DUIHexDumpString(const CQDByteArray& data, uint32_t nCount);
// Token nIndex (from 0) of the text split at a one-character delimiter, counted in UTF-16 units;
// "#NULL#" past the last token and for an empty text. A delimiter that is not exactly one
// character never matches, and a negative index gives the part behind the last delimiter.
CQDString DUIGetTokenString(const CQDString& strText, const CQDString& strDelimiter, int nIndex);
// The lowest 8 x nBytes bits of the value in reverse order. Counts above 4 work on all 32 bits;
// 0 or below give 0.
uint32_t DUIInvertBitStream(uint32_t ulValue, int nBytes);

void DUIScriptConvertToString(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params,
                              void* pUser);
void DUIScriptGetHexDumpString(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params,
                               void* pUser);
void DUIScriptCompareString(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params,
                            void* pUser);
// A negative start searches from byte 0.
void DUIScriptFindString(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params,
                         void* pUser);
void DUIScriptReplaceSpecifiedString(CDUIScriptExtend* pExtend, const CQDString& strObject,
                                     CQDScriptParams& params, void* pUser);
void DUIScriptGetTokenString(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params,
                             void* pUser);
void DUIScriptInvertBitStream(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params,
                              void* pUser);
