// dui - dialog definitions and data model
// DUIXmlTag: tag tests on definition nodes that read the element's own name in place.
#pragma once

#include "QDXmlElement.h"

// Whether the node is an element with exactly that tag (byte equality).
inline bool DUIIsElementTag(IQDXmlNode* pNode, const char* szTag)
{
    return pNode != nullptr && pNode->GetNodeType() == QD_XML_ELEMENT_NODE &&
           static_cast<CQDXmlElement*>(pNode)->GetTagChars().Equals(szTag);
}
