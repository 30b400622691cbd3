// Test helpers of the protocol modules' definition and packet tests.
#include "ModuleTestSupport.h"

#include "QDDefineFormatException.h"
#include "QDException.h"
#include "QDStringStream.h"
#include "QDXmlElement.h"

// Parses XML text into a document the test owns, and runs actions while turning a thrown
// EQDException into a string that can be compared. The exceptions are caught as pointers, so other
// thrown types pass through to the test. Elements from Root belong to the document and must not
// outlive it.
CQDXmlElement* SModuleTestDocument::Root() const { return pDocument->GetDocumentElement(); }

SModuleTestDocument ModuleParse(const std::string& text)
{
    SModuleTestDocument result{std::make_unique<CQDXmlDocument>()};
    CQDStringStream stream;
    stream.SetString(text.c_str());
    result.pDocument->Parse(&stream);
    return result;
}

std::string ModuleDefineErrorAttribute(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (EQDException* pEx)
    {
        // Set up first so that it covers both returns; the result string is copied before the
        // holder goes out of scope.
        TQDExceptionHolder holder(pEx);
        if (auto* define = dynamic_cast<EQDDefineFormatException*>(pEx))
            return define->GetAttributeName().GetBuffer();
        return std::string("<other: ") + pEx->GetName().GetBuffer() + ">";
    }
    return "";
}

std::string ModuleExceptionName(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (EQDException* pEx)
    {
        TQDExceptionHolder holder(pEx);
        return pEx->GetName().GetBuffer();
    }
    return "";
}

std::string ModuleExceptionText(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (EQDException* pEx)
    {
        TQDExceptionHolder holder(pEx);
        std::string text = pEx->GetName().GetBuffer();
        // Only an error result adds protocol and code, as in "SNMP 3003"; other exceptions give
        // the bare name.
        if (auto* result = dynamic_cast<EQDErrorResultException*>(pEx))
            text += std::string(" ") + result->GetProtocolName().GetBuffer() + " " + std::to_string(result->GetResultCode());
        return text;
    }
    return "";
}
