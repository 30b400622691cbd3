// dui tests - support
// DUIModelTestHelpers: definition documents from text and exceptions caught as family pointers.
#pragma once

#include <memory>
#include <string>

#include "QDException.h"
#include "QDStringStream.h"
#include "QDVariant.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"

// Parses the text into the document and returns its document element.
inline CQDXmlElement* DUIParseDocument(CQDXmlDocument& document, const std::string& strText)
{
    CQDStringStream stream;
    stream.GetString() = CQDString(strText.data(), static_cast<int>(strText.size()));
    document.Parse(&stream);
    return document.GetDocumentElement();
}

// Runs fn; the family exception it raised when that is an E (held until the holder goes), else null.
template <class E, class TFn>
std::unique_ptr<E, QDExceptionDeleter> DUICatch(TFn fn)
{
    try
    {
        fn();
    }
    catch (EQDException* pEx)
    {
        if (E* pTyped = dynamic_cast<E*>(pEx))
            return std::unique_ptr<E, QDExceptionDeleter>(pTyped);
        pEx->Delete();
    }
    return nullptr;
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
