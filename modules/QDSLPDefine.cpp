// modules - module drivers
// QDSLPDefine: the module tag and the reading helpers that the SLP definition classes share.
#include "QDSLPDefine.h"

#include "QDDefineError.h"
#include "QDException.h"
#include "QDXmlElement.h"
#include "QDXmlNodeList.h"
#include "TQDXmlNodeIterator.h"

// Checks definition nodes as they are read from XML: the node type is tested before the cast, so
// callers can pass the result straight to the attribute and child readers. Failures carry the file
// name handed in by the caller, so the error points to the class that was loading.
CQDXmlElement* QDSLPDefineElement(IQDXmlNode* pNode, const char* file)
{
    if (pNode == nullptr || pNode->GetNodeType() != QD_XML_ELEMENT_NODE)
        QD_THROW(EQDInvalidParamException, QDSLP_MODULE, file);
    return static_cast<CQDXmlElement*>(pNode);
}

CQDString QDSLPRequireAttribute(CQDXmlElement* pElement, const char* attribute, const char* file, int line)
{
    CQDString value = pElement->GetAttribute(attribute);
    if (value.GetLength() == 0)
        QDThrowDefineError(QDSLP_MODULE, file, line, pElement, attribute);
    return value;
}

void QDSLPForEachChildElement(CQDXmlElement* pElement, const char* name, const std::function<void(IQDXmlNode*)>& action)
{
    if (pElement->GetChildNodes() == nullptr)
        return;
    for (CQDXmlNodeIterator it = pElement->GetChildNodes()->Begin(); !it.IsEnd(); it.Next())
    {
        IQDXmlNode* pChild = it.Get();
        // The type test comes first, so a name is compared only for elements; a null name lets
        // each of them through.
        if (pChild->GetNodeType() == QD_XML_ELEMENT_NODE && (name == nullptr || pChild->GetNodeName().Compare(name) == 0))
            action(pChild);
    }
}
