// CoreModule - core communication library
// DefinitionReader: the event loop, attribute walk and number rules shared by the behaviours' definition readers.
#include "VLProtocol/DefinitionReader.h"

#include <cerrno>
#include <cstdlib>

#include "PXP_Parser.h"
#include "VLLog/VLLog.h"
#include "VLProtocol/PacketFormatPXPInputStream.h"
#include "VLProtocol/ProtocolBehavior.h"
#include "VLSDK/VLResultCode.h"

namespace vlq
{

// Drives a pull parser through one protocol element and hands what it finds to callbacks, so a
// behaviour supplies names and rules but no event loop. ReadProtocolDefinitions finds the first
// start tag and passes the parser to the behaviour, which can run ReadDefinitionElement from there
// and walk a tag's attributes with ForEachAttribute inside the start handler. The parser is shared
// state: depth is counted from the events taken here, so a handler that took events itself would
// upset the count.
uint32_t ReadDefinitionElement(PXP_Parser& parser, const DefinitionStartHandler& onStart,
                               const DefinitionEndHandler& onEnd)
{
    int nDepth = 0;
    for (;;)
    {
        switch (parser.Next())
        {
        case PXP_EVENT_ERROR:
            CVLLog::Error("%s:%x PXP:%?i", "ParseXMLElement", VL_E_DEFINITION_XML, parser.GetErrorCode());
            return VL_E_DEFINITION_XML;
        case PXP_EVENT_DECLARATION:
            CVLLog::Error("%s:%x UNEXPECTED START DOC!", "ParseXMLElement", VL_E_DEFINITION);
            return VL_E_DEFINITION;
        case PXP_EVENT_END_DOCUMENT:
            CVLLog::Error("%s:%x UNEXPECTED END DOC!", "ParseXMLElement", VL_E_DEFINITION);
            return VL_E_DEFINITION;
        case PXP_EVENT_START_TAG:
        {
            ++nDepth;
            const std::string strName = parser.GetName() != nullptr ? parser.GetName() : "";
            const uint32_t nResult = onStart(strName, nDepth);
            if (nResult == VL_E_DEFINITION)
                CVLLog::Error("%s:%x %s ON LEVEL%?i IS UNKNOWN ELEMENT!", "ParseXMLElement", nResult, strName, nDepth);
            if (nResult != VL_OK)
                return nResult;
            break;
        }
        case PXP_EVENT_END_TAG:
            // At depth 0 no child is open, so this end tag closes the protocol's element itself
            // and the reading is complete.
            if (nDepth == 0)
                return VL_OK;
            // Runs before the decrement so that the handler gets the same depth that onStart had
            // for this element.
            onEnd(nDepth);
            --nDepth;
            break;
        default:
            break;
        }
    }
}

uint32_t ForEachAttribute(PXP_Parser& parser, const char* szOperation,
                          const std::function<bool(const std::string& strName, const std::string& strValue)>& visit)
{
    const int nCount = parser.GetAttributeCount();
    for (int i = 0; i < nCount; ++i)
    {
        const char* szName = parser.GetAttributeName(i);
        const char* szValue = parser.GetAttributeValue(i);
        const std::string strName = szName != nullptr ? szName : "";
        const std::string strValue = szValue != nullptr ? szValue : "";
        if (!visit(strName, strValue))
        {
            CVLLog::Error("%s:%x NAME:%s, VALUE:%s", szOperation, VL_E_DEFINITION, strName, strValue);
            return VL_E_DEFINITION;
        }
    }
    return VL_OK;
}

bool RequireAttribute(bool bPresent, const char* szOperation, const char* szMissing)
{
    if (!bPresent)
        CVLLog::Error("%s:%x %s", szOperation, VL_E_DEFINITION, szMissing);
    return bPresent;
}

bool ParseDefinitionNumber(const std::string& strText, int nBase, uint32_t nMax, uint32_t& nValue)
{
    if (strText.empty())
    {
        nValue = 0;
        return true;
    }
    // Refused up front because strtoll turns "-0" into 0, which the range test below would let
    // through.
    if (strText.find('-') != std::string::npos)
        return false;
    // strtoll sets errno on overflow but does not clear it on success, so a stale value would
    // refuse a good number.
    errno = 0;
    char* pEnd = nullptr;
    const long long nRead = std::strtoll(strText.c_str(), &pEnd, nBase);
    // In base 16 "1F" gives 31, while "1G" stops at the G, short of the end, and is refused. A
    // refusal leaves nValue as it was.
    if (errno != 0 || pEnd != strText.c_str() + strText.size() || nRead < 0 ||
        static_cast<unsigned long long>(nRead) > nMax)
        return false;
    nValue = static_cast<uint32_t>(nRead);
    return true;
}

uint32_t ReadProtocolDefinitions(IProtocolBehavior& behavior, const std::string& strXml)
{
    PXP_Parser parser;
    CPacketFormatPXPInputStream stream(strXml);
    if (!parser.Initialize(&PXP_DEFAULT_LIMITS) || !parser.SetInputStream(&stream))
        return VL_E_DEFINITION_XML;
    for (;;)
    {
        // A declaration before the first element is passed over here, while ReadDefinitionElement,
        // which starts inside an element, treats one as an error.
        const int nEvent = parser.Next();
        if (nEvent == PXP_EVENT_START_TAG)
            return behavior.ParseXMLElement(parser);
        if (nEvent == PXP_EVENT_ERROR || nEvent == PXP_EVENT_END_DOCUMENT)
            return VL_E_DEFINITION_XML;
    }
}

} // namespace vlq
