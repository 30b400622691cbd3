// modules - module drivers
// QDPCFieldDefinition: helpers shared by the readers of the QDPC definitions.
#include "QDPCFieldDefinition.h"

#include "QDDefineError.h"
#include "QDXmlElement.h"

// Turns one definition XML node into a checked element, attribute text or format error, so that
// both definition readers reject bad input alike.
void QDPCThrowDefineError(const char* file, int line, const CQDXmlElement* pElement, const char* attribute)
{
    QDThrowDefineError("QDMDQDPC", file, line, pElement, attribute);
}

CQDString QDPCAttribute(const CQDXmlElement* pElement, const char* name)
{
    return const_cast<CQDXmlElement*>(pElement)->GetAttribute(name);
}

CQDXmlElement* QDPCChildElement(IQDXmlNode* pNode, const char* name)
{
    if (pNode == nullptr || pNode->GetNodeType() != QD_XML_ELEMENT_NODE || pNode->GetNodeName().Compare(name) != 0)
        return nullptr;
    // The downcast relies on the node type test above, which must run first.
    return static_cast<CQDXmlElement*>(pNode);
}
