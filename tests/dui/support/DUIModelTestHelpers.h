// dui tests - support
// DUIModelTestHelpers: definition documents from text and exceptions caught as family pointers.
#pragma once

#include <string>
#include <vector>

#include "QDException.h"
#include "QDStringStream.h"
#include "QDVariant.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"
#include "TestValueProvider.h"

// Parses the text into the document and returns its document element.
inline CQDXmlElement* DUIParseDocument(CQDXmlDocument& document, const std::string& strText)
{
    CQDStringStream stream;
    stream.GetString() = CQDString(strText.data(), static_cast<int>(strText.size()), QD_CHARSET_UTF8);
    document.Parse(&stream);
    return document.GetDocumentElement();
}

// A string value and a 32-bit number value.
inline CQDVariant DUIText(const char* szText)
{
    CQDVariant value;
    value.SetString(CQDString(szText));
    return value;
}

inline CQDVariant DUINumber(int32_t n)
{
    CQDVariant value;
    value.SetLong(n);
    return value;
}

// The calls of one kind ("Get", "Set", "In") the provider recorded, without the kind word.
inline std::vector<std::string> DUIProviderCalls(const CTestValueProvider& provider, const std::string& strKind)
{
    std::vector<std::string> calls;
    for (const std::string& strCall : provider.Calls())
        if (strCall.compare(0, strKind.size() + 1, strKind + " ") == 0)
            calls.push_back(strCall.substr(strKind.size() + 1));
    return calls;
}
