// Test helpers of the QDPC definition and packet tests.
#include "QDPCTestSupport.h"

#include "QDDefineFormatException.h"
#include "QDException.h"
#include "QDStringStream.h"
#include "QDXmlElement.h"

// Gives tests a parsed document to keep and reports the EQDException an action throws as a plain
// string, empty when there is none. Exceptions of other types are not caught and reach the test.
CQDXmlElement* SQDPCTestDocument::Root() const { return pDocument->GetDocumentElement(); }

SQDPCTestDocument QDPCParse(const std::string& text)
{
    SQDPCTestDocument result{std::make_unique<CQDXmlDocument>()};
    CQDStringStream stream;
    stream.SetString(text.c_str());
    result.pDocument->Parse(&stream);
    return result;
}

std::string QDPCDefineErrorAttribute(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (EQDException* pEx)
    {
        TQDExceptionHolder holder(pEx);
        // The catch is by base pointer, so the run-time type decides between the attribute name
        // and the "<other: ...>" form.
        if (auto* define = dynamic_cast<EQDDefineFormatException*>(pEx))
            return define->GetAttributeName().GetBuffer();
        return std::string("<other: ") + pEx->GetName().GetBuffer() + ">";
    }
    return "";
}

std::string QDPCExceptionName(const std::function<void()>& action)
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
